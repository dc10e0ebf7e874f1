// The forest selection tool: hovering, clicking and rubber-band picking,
// gizmo edits with undo, drawing, the status bar and resynchronising after
// undo.
#include "forest/editor/forestSelectionTool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleCalls.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "forest/editor/forestEditorCtrl.h"
#include "forest/editor/forestUndo.h"
#include "forest/forestCell.h"
#include "forest/forestDataFile.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxStateBlock.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/gizmoProfile.h"
#include "math/viewFrustum.h"
#include "util/undo.h"

namespace
{
// Works on copies of forest items: edits go through ForestItemSelection::update, which writes to
// the forest data and keeps the item it gets back. A mouse move sets the hover item that the next
// press selects. The press also fixes the route of the drag: with a gizmo handle chosen, steps go
// to applyGizmoStep and the release submits one undo action; otherwise a rectangle grows, render2D
// gathers the items in it and the release makes them the selection. setEditor supplies the gizmo
// and setActiveForest the data, so edits need both first.
constexpr const char* kSelectionToolDoc =
    "@brief Specialized selection tool for picking individual trees in a forest.\n\nEditor use only.\n\n@internal";

bool withinStep(const Point3F& v)
{
    // Squares are compared so that the sign of a step does not matter. With an epsilon of 0.01 the
    // limit is 0.0001: a step of -0.005 gives 0.000025 and is ignored, one of 0.02 gives 0.0004
    // and counts.
    const float e = ForestSelectionTool::StepEpsilon * ForestSelectionTool::StepEpsilon;
    return v.x * v.x <= e && v.y * v.y <= e && v.z * v.z <= e;
}

float shown(float value)
{
    // Flattens noise around zero, since -0.00005 would otherwise print as "-0.00" in the status
    // bar.
    return (value > -0.0001f && value < 0.0001f) ? 0.0f : value;
}
} // namespace

// ---- The selection list -----------------------------------------------------------

void ForestItemSelection::eraseFast(std::size_t i)
{
    // Needs a valid index, hence a list that is not empty. The order of the list changes, so a
    // loop that erases must look at slot i again before it moves on.
    mItems[i] = mItems.back();
    mItems.pop_back();
}

bool ForestItemSelection::containsKey(std::uint32_t key) const
{
    // The key alone identifies an item; its transform and scale may differ from those of the copy
    // held here.
    for (const ForestItem& item : mItems)
        if (item.key == key)
            return true;
    return false;
}

void ForestItemSelection::update(std::size_t i, const MatrixF& transform, float scale)
{
    // Without forest data an edit leaves the copy as it was, so the list does not drift from a
    // forest it cannot write to.
    if (!mData)
        return;
    // The data is given the key together with the position from before the edit, so this copy has
    // to be taken before the slot is overwritten. The returned item replaces it, and the next drag
    // step builds on the new transform.
    const ForestItem old = mItems[i];
    mItems[i] = mData->updateItem(old.key, old.getPosition(), old.dataBlock, transform, scale);
}

void ForestItemSelection::offsetObject(std::size_t i, const Point3F& delta)
{
    MatrixF transform = mItems[i].transform;
    transform.setPosition(transform.getPosition() + delta);
    update(i, transform, mItems[i].scale);
}

void ForestItemSelection::scaleObject(std::size_t i, const Point3F& scale)
{
    // Items carry one scale for all axes, so z stands for the three. It is the new scale itself
    // and not a factor: passing z = 2 for an item of scale 1.5 yields 2.
    update(i, mItems[i].transform, scale.z);
}

void ForestItemSelection::rotateObject(std::size_t i, const Point3F& euler, const Point3F& centre)
{
    MatrixF rotation(true);
    rotation.set(euler);
    const MatrixF& old = mItems[i].transform;
    MatrixF transform;
    if (mItems.size() == 1)
    {
        // About the centre in the item's own frame: M x T(-l) x R x T(l).
        Point3F local = mItems[i].getPosition() - centre;
        // The inverse turns the world offset into the item's own axes. When the centre is the
        // item's own position, as applyGizmoStep passes for a single item, the offset is zero,
        // both translations drop out and the item turns in place.
        MatrixF inverse = old;
        inverse.inverse();
        inverse.mulV(local);
        MatrixF toCentre(true);
        toCentre.setPosition(-local);
        MatrixF back(true);
        back.setPosition(local);
        transform = old;
        transform.mul(toCentre);
        transform.mul(rotation);
        transform.mul(back);
    }
    else
    {
        // With several items the rotation is applied in world axes. The position is zeroed first
        // so that the product turns the orientation alone; the item's place is worked out
        // separately below.
        MatrixF turned = old;
        turned.setPosition(Point3F(0, 0, 0));
        transform.mul(rotation, turned);
        // Each drag step multiplies onto the result of the last one, so the axes are normalized
        // again to keep rounding errors from building up.
        transform.normalize();
        // The item swings around the shared centre at an unchanged distance: one that is 2 units
        // from it stays 2 units away after the turn.
        Point3F offset = mItems[i].getPosition() - centre;
        rotation.mulV(offset);
        transform.setPosition(centre + offset);
    }
    update(i, transform, mItems[i].scale);
}

Point3F forestItemSize(const ForestItem& item)
{
    // An item without a type gets a unit box, and its scale is not applied to it.
    if (!item.dataBlock)
        return Point3F(1.0f, 1.0f, 1.0f);
    // The box need not be centred on the origin: x from -1 to 3 at scale 0.5 gives a width of 2.
    const Box3F box = item.dataBlock->getObjectBox();
    return Point3F(box.maxExtents.x - box.minExtents.x, box.maxExtents.y - box.minExtents.y,
                   box.maxExtents.z - box.minExtents.z) *
           item.scale;
}

// ---- Registration -----------------------------------------------------------------

std::int32_t TypeForestSelectionToolRef = -1;

namespace
{
SimObjectRefConsoleBaseType<ForestSelectionTool> gTypeForestSelectionToolRef(&TypeForestSelectionToolRef,
                                                                             "TypeForestSelectionToolRef");
} // namespace

ConcreteClassRep<ForestSelectionTool> ForestSelectionTool::sClassRep("ForestSelectionTool",
                                                                     "TypeForestSelectionTool",
                                                                     &ForestTool::sClassRep, "", kSelectionToolDoc);

const EngineTypeInfo* ForestSelectionTool::staticGetType()
{
    // Built on the first call, which also fetches the parent's type first, so the result does not
    // depend on the order in which source files initialise their statics.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ForestSelectionTool, _Private::_ConcreteClassBase<ForestSelectionTool>>>
        sType("ForestSelectionTool", &EngineExportScope::root(), kSelectionToolDoc,
              ForestTool::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ForestSelectionTool::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(ForestSelectionTool);
ENGINE_EXPORT_STATIC_GET_TYPE(ForestSelectionTool);

ForestSelectionTool::ForestSelectionTool() = default;

ForestSelectionTool::~ForestSelectionTool()
{
    // Still set only when the tool goes away in the middle of a gizmo drag; after a release the
    // action belongs to _submitUndo.
    delete mPendingUpdate;
}

Gizmo* ForestSelectionTool::gizmo() const
{
    return mGizmo.getPointer();
}

GizmoProfile* ForestSelectionTool::profile() const
{
    return mGizmoProfile.getPointer();
}

void ForestSelectionTool::setActiveForest(Forest* forest)
{
    Parent::setActiveForest(forest);
    // Both lists hold a plain pointer to the data and own nothing. Without a forest or its data
    // they get null, which turns update and collectDragSelection into no-ops.
    mSelection.setData(forest && !forest->getData().isNull() ? forest->getData().getPointer() : nullptr);
    mDragSelection.setData(mSelection.getData());
}

void ForestSelectionTool::setEditor(ForestEditorCtrl* editor)
{
    Parent::setEditor(editor);
    // The profile is reached through the gizmo, so a null editor clears both, and the gizmo code
    // in the other methods then skips itself.
    mGizmo = editor ? editor->getGizmo() : nullptr;
    mGizmoProfile = mGizmo ? mGizmo->getProfile() : nullptr;
}

void ForestSelectionTool::selectItem(const ForestItem& item)
{
    // Keeps each key in the selection once. A duplicate would be moved twice per drag step and
    // count double in the centre.
    if (!mSelection.containsKey(item.key))
        mSelection.push_back(item);
}

// ---- Mouse ------------------------------------------------------------------------

void ForestSelectionTool::on3DMouseMove(const Editor3DMouseEvent& event)
{
    // Reset before the early return and the ray test, so that a miss or a missing forest leaves
    // nothing hovered.
    mHoverItem = ForestItem();
    Forest* forest = getActiveForest();
    if (!forest)
        return;
    // The gizmo sees the move before the next press, which asks it whether a handle is chosen.
    if (!mSelection.empty())
        if (Gizmo* g = gizmo())
            g->handleMouseMove(event);
    ForestItem found;
    RayHitInfo hit;
    // The ray test hands the item back through userData. The validity check below covers a hit
    // that did not fill it in. The ray ends 1000 times the event's vector away from the eye
    // position.
    hit.userData = &found;
    if (forest->intersectRayRendered(event.pos, event.pos + event.vec * 1000.0f, &hit) && found.isValid())
        mHoverItem = found;
}

void ForestSelectionTool::on3DMouseDown(const Editor3DMouseEvent& event)
{
    mMouseDown = true;
    Gizmo* g = gizmo();
    GizmoProfile* p = profile();
    // A chosen gizmo handle wins over picking; otherwise pressing on a handle would clear the
    // selection that is about to be edited.
    if (!mSelection.empty() && g && p && p->mode != NoneMode && g->getSelection() != -1)
    {
        mUsingGizmo = true;
        g->handleMouseDown(event);
        return;
    }
    mUsingGizmo = false;
    mDragSelection.clear();
    mDragRect = RectI(event.mousePoint, Point2I(0, 0));
    mDragStart = event.mousePoint;
    // With Ctrl held the earlier selection stays and the hovered item joins it. Without Ctrl, a
    // press on empty ground deselects everything.
    if (!(event.modifier & Editor3DMouseEvent::CtrlBits))
        mSelection.clear();
    if (mHoverItem.isValid())
        selectItem(mHoverItem);
}

void ForestSelectionTool::on3DMouseDragged(const Editor3DMouseEvent& event)
{
    // The hover copy was taken before the drag and could show an outdated place, so it is no
    // longer drawn.
    mHoverItem = ForestItem();
    if (!mUsingGizmo)
    {
        mDragging = true;
        const Point2I& p = event.mousePoint;
        // The rectangle is normalised so that the drag may run in any direction: from (100, 80) to
        // (40, 120) it starts at (40, 80) with extent 60 by 40.
        mDragRect.point.set(std::min(p.x, mDragStart.x), std::min(p.y, mDragStart.y));
        mDragRect.extent.set(std::abs(p.x - mDragStart.x), std::abs(p.y - mDragStart.y));
        return;
    }
    if (Gizmo* g = gizmo())
        g->handleMouseDrag(event);
    applyGizmoStep();
}

void ForestSelectionTool::applyGizmoStep()
{
    Gizmo* g = gizmo();
    if (!g || mSelection.empty())
        return;
    if (withinStep(g->deltaRotation) && withinStep(g->deltaPosition) && withinStep(g->deltaScale))
        return;
    // The action is created at the first step that exceeds the epsilon and must record the items
    // before the switch below changes them. Later steps find it set and add nothing, so one undo
    // returns to the state before the whole drag.
    if (!mPendingUpdate && mSelection.getData())
    {
        Forest* forest = getActiveForest();
        if (!forest || forest->getData().isNull())
            return;
        mPendingUpdate = new ForestUpdateAction(forest->getData(), getEditor());
        for (std::size_t i = 0; i < mSelection.size(); ++i)
            mPendingUpdate->addItem(mSelection[i]);
    }
    switch (g->mode)
    {
    case MoveMode:
        for (std::size_t i = 0; i < mSelection.size(); ++i)
            mSelection.offsetObject(i, g->deltaPosition);
        break;
    case RotateMode:
    {
        // The mean of the positions is taken anew at each step. Turning the items around it leaves
        // it in place, so the pivot does not wander during the drag. Two items at x = 0 and x = 10
        // turn around x = 5.
        Point3F centre(0, 0, 0);
        for (std::size_t i = 0; i < mSelection.size(); ++i)
            centre += mSelection[i].getPosition();
        centre /= float(mSelection.size());
        for (std::size_t i = 0; i < mSelection.size(); ++i)
            mSelection.rotateObject(i, g->deltaRotation, centre);
        break;
    }
    case ScaleMode:
        // Takes the gizmo's current scale, not a delta. Several items are left alone, because one
        // absolute value would make their sizes equal.
        if (mSelection.size() == 1)
            mSelection.scaleObject(0, g->scale);
        break;
    default:
        break;
    }
}

void ForestSelectionTool::on3DMouseUp(const Editor3DMouseEvent& event)
{
    if (Gizmo* g = gizmo())
        g->handleMouseUp(event);
    mMouseDown = false;
    if (mPendingUpdate)
    {
        // The member is cleared before the hand-over, since _submitUndo takes ownership and may
        // delete the action; a pointer left here would be deleted again by the destructor.
        ForestUpdateAction* action = mPendingUpdate;
        mPendingUpdate = nullptr;
        _submitUndo(action);
        return;
    }
    if (mDragging)
    {
        mDragging = false;
        // The band's result replaces the selection. It is the list that the last render2D pass
        // gathered; nothing is collected again here.
        mSelection.clear();
        for (std::size_t i = 0; i < mDragSelection.size(); ++i)
            selectItem(mDragSelection[i]);
        mDragSelection.clear();
    }
}

// ---- Rubber band ------------------------------------------------------------------

void ForestSelectionTool::collectDragSelection()
{
    mDragSelection.clear();
    ForestEditorCtrl* editor = getEditor();
    ForestData* data = mSelection.getData();
    if (!editor || !data || mDragRect.extent.x < 2 || mDragRect.extent.y < 2)
        return;
    const Point2I extent = editor->getExtent();
    // A control without area has no frustum to select in.
    if (extent.x <= 0 || extent.y <= 0)
        return;
    const ViewCameraQuery& camera = editor->getCameraQuery();
    const float W = float(extent.x);
    const float H = float(extent.y);
    // Half the height of the view at the near plane. In an orthographic view fov already is that
    // half height; otherwise it is an angle, e.g. 90 degrees with near distance 0.1 gives 0.1.
    const float h = camera.ortho ? camera.fov : std::tan(camera.fov / 2.0f) * camera.nearDist;
    const float w = (W / H) * h;
    // The rectangle is moved into the control's own coordinates, because the mapping below takes
    // pixel 0 as the control's left and top edge.
    const Point2I origin = mDragRect.point - editor->getPosition();
    const float x0 = float(origin.x);
    const float y0 = float(origin.y);
    const float x1 = x0 + float(mDragRect.extent.x);
    const float y1 = y0 + float(mDragRect.extent.y);
    // Maps pixels to the near plane, with y flipped because pixels count downwards. For an 800 by
    // 600 control with h = 0.1 and w = 0.1333, pixel (200, 150) becomes x = -0.0667 and y = 0.05.
    ViewFrustum frustum(camera.ortho, x0 * (2.0f * w / W) - w, x1 * (2.0f * w / W) - w, h - y0 * (2.0f * h / H),
                        h - y1 * (2.0f * h / H), camera.nearDist, camera.farDist, camera.cameraMatrix);

    std::vector<ForestCell*> stack;
    data->getCells(&stack);
    while (!stack.empty())
    {
        ForestCell* cell = stack.back();
        stack.pop_back();
        // Dropping a cell here also drops its whole subtree, which is what keeps the search cheap
        // in a large forest.
        if (frustum.isBoxOutside(cell->getBounds()))
            continue;
        if (!cell->isLeaf())
        {
            // A cell has up to four children, and an absent one comes back as null.
            for (std::uint32_t i = 0; i < 4; ++i)
                if (ForestCell* sub = cell->getSubCell(i))
                    stack.push_back(sub);
            continue;
        }
        for (const ForestItem& item : cell->getItems())
            if (!frustum.isBoxOutside(item.worldBox))
                mDragSelection.push_back(item);
    }
}

void ForestSelectionTool::render2D(const Point2I&, const RectI&)
{
    if (mDragging && mDragRect.extent.x > 1 && mDragRect.extent.y > 1)
        if (GFXDrawHelper* draw = guiDrawHelper())
            draw->outlineRect(mDragRect, mDragRectColor);
    // Emptied on each pass, so items leave the list when the band shrinks away from them. A band
    // under two pixels then ends with an empty list, as the next check returns before collecting.
    if (mDragging)
        mDragSelection.clear();
    if (!mDragging || mDragRect.extent.x < 2 || mDragRect.extent.y < 2)
        return;
    collectDragSelection();
}

// ---- Drawing, gizmo, status -------------------------------------------------------

void ForestSelectionTool::render3D(const RectI&)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
        return;
    GFXStateBlockSpec desc;
    desc.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    // Depth is tested but not written: nearer geometry hides the markers, and they do not hide
    // what is drawn after them.
    desc.zDefined = true;
    desc.zEnable = true;
    desc.zWriteEnable = false;
    const ColorI white(255, 255, 255, 255);
    auto mark = [&](const ForestItem& item)
    {
        draw->drawBoxCorners(desc, forestItemSize(item), item.worldBox.getCenter(), item.transform, white);
    };
    if (mHoverItem.isValid())
        mark(mHoverItem);
    if (mSelection.empty())
        return;
    Point3F centre(0, 0, 0);
    for (std::size_t i = 0; i < mSelection.size(); ++i)
    {
        mark(mSelection[i]);
        centre += mSelection[i].getPosition();
    }
    centre /= float(mSelection.size());
    Gizmo* g = gizmo();
    ForestEditorCtrl* editor = getEditor();
    if (!g || !editor)
        return;
    // A single item lends the gizmo its own axes and scale. Several have no common frame, so the
    // gizmo gets world axes and scale 1 at their mean position. Placing it at each pass lets it
    // follow the items during a drag.
    const bool single = mSelection.size() == 1;
    const float s = single ? mSelection[0].scale : 1.0f;
    g->placeAt(single ? mSelection[0].transform : MatrixF(true), centre, Point3F(s, s, s));
    g->render(editor->getCameraQuery().cameraMatrix, editor->getCameraQuery().fov);
}

void ForestSelectionTool::syncGizmo()
{
    GizmoProfile* p = profile();
    if (!p)
        return;
    // Starts from the defaults each time, so the planar handles come back once scale mode is left.
    p->flags = GizmoProfile::DefaultFlags;
    p->uniformScaleAllAxes = false;
    if (p->mode == ScaleMode)
    {
        // Scale mode drops the planar handles and couples the axes, because an item stores a
        // single scale.
        p->flags &= ~std::int32_t(GizmoProfile::PlanarHandlesOn);
        p->uniformScaleAllAxes = true;
    }
}

bool ForestSelectionTool::updateGuiInfo()
{
    SimObject* bar = Sim::lookupObject("EditorGuiStatusBar");
    if (!bar)
        return false;
    Gizmo* g = gizmo();
    GizmoProfile* p = profile();
    const GizmoMode mode = p ? p->mode : NoneMode;
    char text[256] = "Forest Editor.";
    if (mMouseDown && g && mode != NoneMode && g->getSelection() != -1)
    {
        // While a handle is held, the totals of the drag are shown and not the last step.
        Point3F v = mode == RotateMode ? g->currentRotation : mode == MoveMode ? g->totalOffset : g->scaleOffset;
        // With object alignment the value is turned by the item's rotation before it is shown.
        // Scale has no such direction and is left out.
        if (mode != ScaleMode && g->getAlignment() == Object && mSelection.size() == 1)
            mSelection[0].transform.mulV(v);
        v.set(shown(v.x), shown(v.y), shown(v.z));
        if (mode == RotateMode)
        {
            // Converts radians to degrees for display: 1.5708 is shown as 90.00.
            v *= 180.0f / 3.14159265358979323846f;
            std::snprintf(text, sizeof(text), "Delta angle ( x: %4.2f, y: %4.2f, z: %4.2f ).", double(v.x),
                          double(v.y), double(v.z));
        }
        else if (mode == MoveMode)
            std::snprintf(text, sizeof(text), "Delta position ( x: %4.2f, y: %4.2f, z: %4.2f ).", double(v.x),
                          double(v.y), double(v.z));
        else
            std::snprintf(text, sizeof(text), "Delta scale ( x: %4.2f, y: %4.2f, z: %4.2f ).", double(v.x),
                          double(v.y), double(v.z));
    }
    else if (mode == MoveMode)
        std::snprintf(text, sizeof(text), "Move selection.  SHIFT while dragging duplicates objects.");
    else if (mode == RotateMode)
        std::snprintf(text, sizeof(text), "Rotate selection.");
    else if (mode == ScaleMode)
        std::snprintf(text, sizeof(text), "Scale selection.");
    callEditorMethod(bar, "setInfo", text);
    char count[16];
    std::snprintf(count, sizeof(count), "%d", std::int32_t(mSelection.size()));
    callEditorMethod(bar, "setSelectionObjectsByCount", count);
    return true;
}

// ---- Delete and undo --------------------------------------------------------------

void ForestSelectionTool::deleteSelection()
{
    Forest* forest = getActiveForest();
    if (!forest || forest->getData().isNull())
        return;
    auto* removal = new ForestDeleteUndoAction(forest->getData(), getEditor());
    // The action must receive the items before the list is cleared. Clearing comes before the
    // hand-over, so the selection no longer holds them when _submitUndo refreshes the collision.
    for (std::size_t i = 0; i < mSelection.size(); ++i)
        removal->removeItem(mSelection[i]);
    mSelection.clear();
    _submitUndo(removal);
}

void ForestSelectionTool::afterUndo()
{
    ForestData* data = mSelection.getData();
    for (std::size_t i = 0; i < mSelection.size();)
    {
        const ForestItem& item = mSelection[i];
        const Point3F position = item.getPosition();
        ForestCell* cell = data ? data->getBucket(position) : nullptr;
        // Walks down to the leaf that covers the copy's position, where an item at that position
        // is stored. Without data the cell stays null and the copy is dropped below.
        while (cell && !cell->isLeaf())
            cell = cell->getSubCell(cell->getSubCellIndex(position));
        const ForestItem* found = nullptr;
        if (cell)
        {
            const std::vector<ForestItem>& items = cell->getItems();
            // The binary search relies on the leaf keeping its items sorted by key. It yields the
            // first key not below the wanted one, so equality still has to be checked.
            auto it = std::lower_bound(items.begin(), items.end(), item.key,
                                       [](const ForestItem& a, std::uint32_t key) { return a.key < key; });
            if (it != items.end() && it->key == item.key)
                found = &*it;
        }
        if (!found)
        {
            // The index stays put because the last item has moved into this slot: if A is gone
            // from [A, B, C], the list becomes [C, B] and C is looked at next.
            mSelection.eraseFast(i);
            continue;
        }
        // Takes over the transform and scale that the undo or redo left in the data, so the next
        // edit does not start from old values.
        mSelection[i] = *found;
        ++i;
    }
}

// ---- Script methods ---------------------------------------------------------------

ConsoleMethod(ForestSelectionTool, getSelectionCount, std::int32_t, 2, 2, "")
{
    // The bounds 2, 2 count the method name and the object id, so scripts pass no arguments of
    // their own.
    return std::int32_t(static_cast<ForestSelectionTool*>(object)->getSelectionCount());
}

ConsoleMethod(ForestSelectionTool, deleteSelection, void, 2, 2, "")
{
    static_cast<ForestSelectionTool*>(object)->deleteSelection();
}

ConsoleMethod(ForestSelectionTool, clearSelection, void, 2, 2, "")
{
    // Empties the list without touching the forest. The gizmo disappears too, as render3D stops
    // early for an empty selection.
    static_cast<ForestSelectionTool*>(object)->clearSelection();
}

ConsoleMethod(ForestSelectionTool, cutSelection, void, 2, 2, "") {}

ConsoleMethod(ForestSelectionTool, copySelection, void, 2, 2, "") {}

ConsoleMethod(ForestSelectionTool, pasteSelection, void, 2, 2, "") {}

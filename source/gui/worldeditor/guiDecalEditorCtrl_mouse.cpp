// The decal editor's mouse: the ray into the scene and the decal pick, the
// hover, clicks that select, stamp or switch the mode, gizmo drags with the
// Shift copy, and the release.
#include <cstdio>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "gui/core/guiCanvas.h"
#include "gui/worldeditor/decalEditorUndo.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/gizmoProfile.h"
#include "gui/worldeditor/guiDecalEditorCtrl.h"
#include "qnr/decal/decalData.h"
#include "qnr/decal/decalManager.h"
#include "scene/sceneContainer.h"
#include "util/undo.h"

namespace
{
// Turns mouse events into hovering, selecting, stamping and gizmo edits of decals. Moving the
// mouse stores the hovered id, and a press compares it with a fresh ray to decide between grabbing
// the gizmo, selecting, stamping and switching mode. A drag copies the gizmo's state into the
// selected instance, and the release reports the result to the scripts. New instances follow a
// fixed order: create, append to the table, select, record for undo, then raise the callback.
constexpr float kDecalRayLength = 3000.0f;
/// Terrain and static shapes: what decals are laid onto.
constexpr std::uint32_t kDecalRayMask = TerrainObjectType | StaticShapeObjectType;
/// Saved with the level, and the immortal flag scripts set.
constexpr std::uint32_t kStampFlags = SaveDecal | PermanentDecal;

void decalIdText(const DecalInstance& decal, char (&text)[16])
{
    std::snprintf(text, sizeof(text), "%d", decal.id);
}

const char* stampLookupName(const DecalInstance& decal)
{
    return decal.dataBlock ? decal.dataBlock->lookupName.c_str() : "";
}
} // namespace

// Makes two separate tests along one segment: the surface under the mouse and the decal under it.
// With position (0, 0, 10) and direction (0, 0, -1) the segment ends at (0, 0, -2990). Either
// result can be present without the other.
GuiDecalEditorCtrl::MouseRay GuiDecalEditorCtrl::castMouseRay(const Editor3DMouseEvent& event) const
{
    MouseRay ray;
    ray.start = event.pos;
    ray.end = event.pos + event.vec * kDecalRayLength;
    RayHitInfo info;
    if (gServerContainer.castRayRendered(ray.start, ray.end, kDecalRayMask, &info))
    {
        ray.hit = true;
        ray.point = info.point;
        ray.normal = info.normal;
    }
    if (gDecalManager)
        ray.picked = gDecalManager->raycast(ray.start, ray.end);
    // Only instances in the table can be kept by id.
    if (ray.picked && gDecalManager->getDecal(ray.picked->id) != ray.picked)
        ray.picked = nullptr;
    return ray;
}

void GuiDecalEditorCtrl::on3DMouseMove(const Editor3DMouseEvent& event)
{
    if (getSelectedDecal())
        if (Gizmo* gizmo = getGizmo())
            gizmo->handleMouseMove(event);
    const MouseRay ray = castMouseRay(event);
    // With no surface under the mouse the hovered id stays as it was.
    if (!ray.hit)
        return;
    if (!ray.picked)
        mHoveredId = -1;
    else if (ray.picked != getSelectedDecal())
    {
        mHoveredId = ray.picked->id;
        // A hovered id needs the clear signal just as a selected one does.
        watchManager();
    }
}

// picked must not be null; on3DMouseDown calls this only for the hovered instance under the ray.
// The hover is dropped because that instance becomes the selection.
void GuiDecalEditorCtrl::clickSelect(DecalInstance* picked)
{
    mHoveredId = -1;
    selectDecal(picked);
    char id[16];
    decalIdText(*picked, id);
    raiseCallback("onSelectInstance", {id, stampLookupName(*picked)});
}

DecalInstance* GuiDecalEditorCtrl::stamp(const Point3F& position, const Point3F& normal, DecalData* data,
                                         const char* missingUndoOrigin)
{
    if (!gDecalManager)
        return nullptr;
    DecalInstance* decal = gDecalManager->addDecalAtAngle(position, normal, 0.0f, data, 1.0f, kStampFlags);
    if (!decal)
        return nullptr;
    // Must precede selectDecal, which turns away an instance the table does not hold.
    gDecalManager->appendToTable(decal);
    selectDecal(decal);
    UndoManager* manager = undoManager(missingUndoOrigin);
    // The decal stays placed and selected, but neither an undo step nor onCreateInstance follows.
    if (!manager)
        return decal;
    auto* action = new DICreateUndoAction("Create Decal");
    action->record(this, *decal);
    manager->addAction(action);
    char id[16];
    decalIdText(*decal, id);
    raiseCallback("onCreateInstance", {id, stampLookupName(*decal)});
    return decal;
}

void GuiDecalEditorCtrl::on3DMouseDown(const Editor3DMouseEvent& event)
{
    // Allows one Shift copy for each press.
    mDragCopyDone = false;
    GuiCanvas* canvas = getRoot();
    if (!canvas || canvas->getFirstResponder() != this)
        setFirstResponder();

    const std::uint8_t clicks = event.mouseClickCount;
    const MouseRay ray = castMouseRay(event);
    DecalInstance* selected = getSelectedDecal();
    DecalInstance* hovered = getHoveredDecal();
    // A click counts as on a decal only if the ray picks the same instance the last move marked as
    // hovered.
    const bool onHovered = hovered && ray.picked == hovered;

    if (mModeName != "AddDecalMode")
    {
        Gizmo* gizmo = getGizmo();
        GizmoProfile* profile = getGizmoProfile();
        // A gizmo part under the mouse goes first, so decals behind it are not selected by the
        // press.
        if (selected && gizmo && profile && profile->mode != NoneMode && gizmo->getSelection() != Gizmo::None)
        {
            gizmo->handleMouseDown(event);
            char id[16];
            decalIdText(*selected, id);
            // Gives the scripts the transform before the drag; completeGizmoTransform sends the
            // same layout at the release.
            raiseCallback("prepGizmoTransform", {id, transformText(*selected).c_str()});
            return;
        }
        if (onHovered)
        {
            clickSelect(ray.picked);
            return;
        }
        // A double click on bare surface only switches to adding; the stamp takes a later press.
        if (ray.hit && !ray.picked && clicks >= 2)
            setMode(String("AddDecalMode"), true);
        return;
    }

    if (onHovered)
    {
        // In add mode a single click on the hovered decal does nothing, so no second one is
        // stamped over it. A double click selects it and leaves add mode.
        if (clicks >= 2)
        {
            clickSelect(ray.picked);
            setMode(String("SelectDecalMode"), true);
        }
        return;
    }
    DecalData* data = getCurrentDecalData();
    if (ray.hit && data)
        (void)stamp(ray.point, ray.normal, data, "on3DMouseDown()");
}

void GuiDecalEditorCtrl::on3DMouseDragged(const Editor3DMouseEvent& event)
{
    DecalInstance* selected = getSelectedDecal();
    if (!selected)
        return;
    if ((event.modifier & Editor3DMouseEvent::ShiftBits) && !mDragCopyDone)
    {
        // Set before the attempt, so a copy that fails is not tried again on every further drag
        // event.
        mDragCopyDone = true;
        if (gDecalManager)
            if (DecalInstance* copy = gDecalManager->addDecalAtAngle(
                    selected->position, selected->normal, 0.0f, selected->dataBlock, 1.0f, kStampFlags))
            {
                // The call above passes only position, normal and datablock from the original;
                // these three fields complete the copy.
                copy->tangent = selected->tangent;
                copy->size = selected->size;
                copy->textureRectIdx = selected->textureRectIdx;
                gDecalManager->notifyDecalModified(copy);
                gDecalManager->appendToTable(copy);
                // The rest of the drag now moves the copy, and the original stays where it was.
                selectDecal(copy);
                // A null origin keeps a missing undo manager from printing an error line.
                if (UndoManager* manager = undoManager(nullptr))
                {
                    auto* action = new DICreateUndoAction("Create Decal");
                    action->record(this, *copy);
                    manager->addAction(action);
                    char id[16];
                    decalIdText(*copy, id);
                    raiseCallback("onCreateInstance", {id, stampLookupName(*copy)});
                }
            }
        // A callback may have removed the copy.
        selected = getSelectedDecal();
        if (!selected)
            return;
    }

    Gizmo* gizmo = getGizmo();
    GizmoProfile* profile = getGizmoProfile();
    if (!gizmo || !profile || profile->mode == NoneMode || gizmo->getSelection() == Gizmo::None)
        return;
    gizmo->handleMouseDrag(event);
    switch (gizmo->mode)
    {
    case MoveMode:
        selected->position = gizmo->objectTransform.getPosition();
        break;
    case RotateMode:
        // Columns 2 and 0 are the normal and the tangent, the layout instanceTransform builds for
        // the gizmo.
        selected->normal = gizmo->objectTransform.getColumn3F(2);
        selected->tangent = gizmo->objectTransform.getColumn3F(0);
        break;
    case ScaleMode:
    {
        const float oldSize = selected->size;
        // A decal has one size, so the two axes are averaged: scales of 2 and 3 give 2.5.
        selected->size = (gizmo->scale.x + gizmo->scale.y) * 0.5f;
        mSelectedOutline.clear();
        // A size at which the decal no longer clips is refused and the former one comes back.
        if (!gDecalManager->clipDecal(selected, &mSelectedOutline))
            selected->size = oldSize;
        break;
    }
    default:
        break;
    }
    // Comes after the fields are written and before the scripts are told to read them.
    gDecalManager->notifyDecalModified(selected);
    raiseCallback("syncNodeDetails");
}

void GuiDecalEditorCtrl::on3DMouseUp(const Editor3DMouseEvent& event)
{
    DecalInstance* selected = getSelectedDecal();
    if (!selected)
        return;
    Gizmo* gizmo = getGizmo();
    if (!gizmo)
        return;
    // A release that finds the flag unset reports no transform, though the gizmo still gets the
    // event below.
    if (gizmo->dirty)
    {
        char id[16];
        decalIdText(*selected, id);
        raiseCallback("completeGizmoTransform", {id, transformText(*selected).c_str()});
        gizmo->dirty = false;
    }
    // The callback may have deleted the gizmo with the view.
    if (Gizmo* still = getGizmo())
        still->handleMouseUp(event);
}

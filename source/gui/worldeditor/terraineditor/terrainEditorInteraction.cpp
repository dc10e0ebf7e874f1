// The terrain editor's strokes: mouse press, move, drag, release and wheel,
// the repeat while the button is held, the scripted single application, the
// per-frame report and the drawing of the selection and the brush.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/sim/simEvents.h"
#include "gfx/gfxDevice.h"
#include "gui/core/guiCanvas.h"
#include "gui/worldeditor/terraineditor/terrainActions.h"
#include "gui/worldeditor/terraineditor/terrainEditor.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/platformWindow.h"

namespace
{
// Turns mouse input into terrain strokes and draws the selection and brush. A press that opens a
// stroke bumps mStrokeSequence, creates mUndoSelection, applies the current action with PhaseBegin
// and queues a timed event. That event comes back through processRepeat, which queues its
// successor and applies again, while drags move the brush and apply as well. The release bumps the
// sequence so that the pending event goes stale, applies PhaseEnd and hands over the undo records.
// processAction takes the same undo path with a single PhaseScripted call.
constexpr std::uint32_t kRepeatMs = 30;
// Two bits, 0x10 and 0x20; the press handler tests them with a plain AND, so either one alone is
// enough.
constexpr std::uint8_t kAltBits = 0x30;

// Gives null for a missing canvas or window, which onWake and onSleep take as nothing to do.
PlatformCursorController* cursorControllerOf(GuiCanvas* canvas)
{
    PlatformWindow* window = canvas ? canvas->getPlatformWindow() : nullptr;
    return window ? window->getCursorController() : nullptr;
}

// Written straight into the locked vertex buffer, so the field order has to match its
// position-colour layout: 12 bytes of floats, then 4 of packed colour.
struct SelectionVertex
{
    float x, y, z;
    std::uint32_t color;
};

// Adding 0.5 before the cut rounds to the nearest byte: 0.5 gives 128 and 1.0 gives 255. Nothing
// is clamped here, so callers must pass values from 0 to 1.
std::uint8_t channelByte(float channel)
{
    return std::uint8_t(std::int32_t(double(channel) * 255.0 + 0.5));
}
} // namespace

void TerrainProcessActionEvent::process(SimObject* object)
{
    if (auto* editor = dynamic_cast<TerrainEditor*>(object))
        editor->processRepeat(mSequence);
}

void TerrainEditor::processRepeat(std::uint32_t sequence)
{
    // A press that makes the sequence 5 queues events carrying 5; the release makes it 6, so the
    // one still pending returns here and queues no successor.
    if (sequence != mStrokeSequence)
        return;
    Sim::queueEvent(this, new TerrainProcessActionEvent(sequence), Sim::getCurrentTime() + kRepeatMs);
    // A repeat has no mouse event of its own, so the action gets the last one the view recorded.
    mCurrentAction->apply(*mBrush, getLast3DEvent(), false, PhaseUpdate);
}

void TerrainEditor::makeActive(TerrainBlock* block)
{
    // Hovering calls this on every mouse move, so the early return keeps the callback to real
    // changes.
    if (mActiveTerrain.getPointer() == block)
        return;
    // Assigned before the callback, so a script handler that asks for the active terrain already
    // gets the new block. A null block is reported as id 0.
    mActiveTerrain = block;
    char id[32];
    std::snprintf(id, sizeof(id), "%u", block ? block->getId() : 0u);
    raiseScriptCallback("onActiveTerrainChange", {id});
}

void TerrainEditor::on3DMouseDown(const Editor3DMouseEvent& event)
{
    // The cursor is hidden even when the press goes on to return early; on3DMouseUp shows it again
    // ahead of its own early return.
    GuiCanvas* canvas = getRoot();
    if (canvas)
        canvas->showCursor(false);
    if (attachedBlocks().empty())
        return;
    if (isPainting())
    {
        Point3F hitPoint;
        TerrainBlock* block = pickTerrainUnderMouse(event, hitPoint);
        if (!block)
            return;
        if (block != mActiveTerrain.getPointer())
        {
            // A paint press on another block just switches to it. No stroke, mouse lock or undo
            // selection is opened, so painting there starts with the next press.
            makeActive(block);
            mBrushWorldPos = hitPoint;
            mBrush->location().block = block;
            mBrush->moveTo(hitPoint);
            return;
        }
    }
    else if ((event.modifier & kAltBits) && std::strcmp(mCurrentAction->name(), "setHeight") == 0)
    {
        GridInfo info;
        readGridInfo(mBrush->location(), info);
        mSetHeightVal = info.height;
        // Makes the next updateGuiInfo raise onBrushChanged, through which a script can show the
        // height just picked. This press opens no stroke.
        mBrushChanged = true;
        return;
    }

    // The horizontal plane through the brush: at a height of 40 it is z - 40 = 0. It stays fixed
    // for the whole stroke, even as the ground changes.
    mMousePlane = Plane3F(0.0f, 0.0f, 1.0f, -mBrushWorldPos.z);
    mStrokeActive = true;
    mBrushFrozen = false;
    if (canvas)
        canvas->lockMouse(this);
    ++mStrokeSequence;
    // Has to exist before the first apply, because the states from before the stroke are gathered
    // in it.
    mUndoSelection = std::make_unique<Selection>();
    mCurrentAction->apply(*mBrush, event, true, PhaseBegin);
    Sim::queueEvent(this, new TerrainProcessActionEvent(mStrokeSequence), Sim::getCurrentTime() + kRepeatMs);
}

void TerrainEditor::on3DMouseMove(const Editor3DMouseEvent& event)
{
    if (attachedBlocks().empty())
        return;
    Point3F hitPoint;
    TerrainBlock* block = pickTerrainUnderMouse(event, hitPoint);
    if (!block)
    {
        mBrush->clear();
        return;
    }
    // Hovering in paint mode leaves the active block alone; there the switch takes a press.
    if (!isPainting())
        makeActive(block);
    mBrushWorldPos = hitPoint;
    // The active block, not the one hit: in paint mode the two can differ.
    mBrush->location().block = mActiveTerrain.getPointer();
    mBrush->moveTo(hitPoint);
}

void TerrainEditor::on3DMouseDragged(const Editor3DMouseEvent& event)
{
    GuiCanvas* canvas = getRoot();
    // The lock is taken when a stroke opens, so drags after a press that merely switched blocks or
    // picked a height end here.
    if (attachedBlocks().empty() || !canvas || canvas->getMouseLockControl() != this)
        return;
    // A frozen brush keeps its place, yet the action below still receives every drag event. The
    // next stroke unfreezes it.
    if (!mBrushFrozen)
    {
        Point3F hitPoint;
        if (pickTerrainUnderMouse(event, hitPoint))
        {
            mBrushWorldPos = hitPoint;
            mBrush->moveTo(hitPoint);
        }
        else
            mBrush->clear();
    }
    mCurrentAction->apply(*mBrush, event, true, PhaseUpdate);
}

void TerrainEditor::on3DMouseUp(const Editor3DMouseEvent& event)
{
    mStrokeActive = false;
    GuiCanvas* canvas = getRoot();
    if (canvas)
        canvas->showCursor(true);
    // Every release ends a running stroke, also one whose mouse lock was
    // taken away (a right click in an axis view drops it): left alone, its
    // repeat would go on editing for ever.
    if (!mUndoSelection || attachedBlocks().empty())
        return;
    if (canvas)
        canvas->unlockMouse(this);
    // Bumped before PhaseEnd, so no queued repeat can apply the action after the stroke has ended.
    ++mStrokeSequence;
    mCurrentAction->apply(*mBrush, event, false, PhaseEnd);
    finishUndoSelection();
}

void TerrainEditor::finishUndoSelection()
{
    // Moving it out leaves the member null whether or not anything is submitted, and on3DMouseUp
    // reads null as no open stroke.
    std::unique_ptr<Selection> selection = std::move(mUndoSelection);
    if (selection && !selection->empty())
        submitUndo(std::move(selection));
}

void TerrainEditor::processAction(const char* name)
{
    if (!mActiveTerrain)
    {
        Con::errorLine("TerrainEditor::%s: not attached to a terrain block!", "processAction");
        return;
    }
    // A null or empty name runs the current action; a given name is used for this call without
    // becoming current.
    TerrainAction* action = mCurrentAction;
    if (name && *name)
    {
        action = findAction(name);
        if (!action)
        {
            Con::errorLine("TerrainEditor::cProcessAction: invalid action name '%s'.", name);
            return;
        }
    }
    if (mCurrentSelection->empty() && !mProcessUsesBrush)
        return;
    mUndoSelection = std::make_unique<Selection>();
    const Editor3DMouseEvent none{};
    // The brush is itself a selection; the cast gives both branches one type.
    Selection& input = mProcessUsesBrush ? static_cast<Selection&>(*mBrush) : *mCurrentSelection;
    action->apply(input, none, true, PhaseScripted);
    finishUndoSelection();
}

bool TerrainEditor::onMouseWheelUp(const GuiInputEvent& event)
{
    const bool shift = (event.modifier & Editor3DMouseEvent::ShiftBits) != 0;
    const bool ctrl = (event.modifier & Editor3DMouseEvent::CtrlBits) != 0;
    // The pair is tested first, since with both keys down the single tests would match too.
    // Softness steps against the wheel, pressure and size with it.
    if (shift && ctrl)
        setBrushPressure(getBrushPressure() + 0.1f);
    else if (shift)
        setBrushSoftness(mBrushSoftness - 0.05f);
    else if (ctrl)
        setBrushSize(mBrushSize.x + 1, mBrushSize.y + 1);
    else
        return Parent::onMouseWheelUp(event);
    return true;
}

bool TerrainEditor::onMouseWheelDown(const GuiInputEvent& event)
{
    const bool shift = (event.modifier & Editor3DMouseEvent::ShiftBits) != 0;
    const bool ctrl = (event.modifier & Editor3DMouseEvent::CtrlBits) != 0;
    // Mirrors the upward step with the signs turned: Ctrl takes a 9 by 9 brush to 8 by 8.
    if (shift && ctrl)
        setBrushPressure(getBrushPressure() - 0.1f);
    else if (shift)
        setBrushSoftness(mBrushSoftness + 0.05f);
    else if (ctrl)
        setBrushSize(mBrushSize.x - 1, mBrushSize.y - 1);
    else
        return Parent::onMouseWheelDown(event);
    return true;
}

void TerrainEditor::updateGuiInfo()
{
    char text[128];
    // Scripts get one string of six numbers and must rely on their order: brush vertex count, its
    // lowest, average and highest height, then the selection's count and average height.
    std::snprintf(text, sizeof(text), "%d %g %g %g %d %g", std::int32_t(mBrush->size()),
                  double(mBrush->minHeight()), double(mBrush->averageHeight()), double(mBrush->maxHeight()),
                  std::int32_t(mDefaultSelection.size()), double(mDefaultSelection.averageHeight()));
    raiseScriptCallback("onGuiUpdate", {text});
    if (mBrushChanged && isMethod("onBrushChanged"))
    {
        // Cleared just when a handler exists, so an earlier change waits for one, and before the
        // call, so a change made inside the handler is reported next time.
        mBrushChanged = false;
        raiseScriptCallback("onBrushChanged");
    }
}

void TerrainEditor::renderScene(const RectI&)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || attachedBlocks().empty() || mSelectionHidden || mDefaultSelection.empty())
        return;
    const std::uint32_t count = mDefaultSelection.size();
    GFXVertexBufferRef buffer;
    buffer.allocPositionColor(device, count * 5, VolatileBuffer);
    auto* out = buffer ? static_cast<SelectionVertex*>(buffer->lock(0, count * 5)) : nullptr;
    if (!out)
        return;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const GridInfo& info = mDefaultSelection[i];
        const bool valid = isGridLocationValid(info.location);
        const float w = info.weight;
        float r = 0.0f, g = 0.0f, b = 0.0f;
        // Solid mode shows valid vertices green and others blue. Otherwise blue marks an invalid
        // location, red a weight outside 0 to 1, and the rest blend from green to red: a weight of
        // 0.25 gives red 64 and green 191.
        if (mRenderSolidBrush)
            (valid ? g : b) = 1.0f;
        else if (!valid)
            b = 1.0f;
        else if (w < 0.0f || w > 1.0f)
            r = 1.0f;
        else
        {
            r = w;
            g = 1.0f - w;
        }
        ColorI color(channelByte(r), channelByte(g), channelByte(b), 255);
        // Puts the channels into the device's order, so it must come before the colour is packed.
        GFXDevice::smGFXVertexColorSwizzle->applyInPlace(&color, 4);
        std::uint32_t packed;
        std::memcpy(&packed, &color, 4);
        static const std::int32_t corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
        for (std::uint32_t v = 0; v < 5; ++v)
        {
            GridLocation corner = info.location;
            corner.x += corners[v][0];
            corner.y += corners[v][1];
            Point3F world;
            gridPointToWorld(corner, world);
            out[i * 5 + v] = SelectionVertex{world.x, world.y, world.z, packed};
        }
    }
    buffer->unlock();
    device->useGenericShaders(GFXDevice::GSColor);
    if (mSelectionStateBlock)
        device->setStateBlock(mSelectionStateBlock);
    device->bindVertexBuffer(buffer, 0);
    // Each square owns five vertices, so square 2 starts at vertex 10. A fan of three triangles
    // uses all five, the last repeating the first corner.
    for (std::uint32_t i = 0; i < count; ++i)
        device->drawPrimitive(GFXTriangleFan, i * 5, 3);
}

void TerrainEditor::drawOverlay(const Point2I& offset, const RectI& updateRect)
{
    Parent::drawOverlay(offset, updateRect);
    renderOverlay(updateRect);
}

void TerrainEditor::renderOverlay(const RectI&)
{
    TerrainBlock* active = mActiveTerrain.getPointer();
    if (!active)
        return;
    // Set again on each draw, because setActiveTerrain changes the active block without touching
    // the brush.
    mBrush->location().block = active;
    mBrush->draw();
}

bool TerrainEditor::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // No depth test, so selected squares show through hills in front of them, and no culling, so
    // they show from below too. Without a device the reference stays empty and renderScene skips
    // it.
    if (GFXDevice* device = GFXDevice::get())
    {
        GFXStateBlockSpec spec;
        spec.blendDefined = true;
        spec.blendEnable = true;
        spec.blendSrc = GFXBlendSrcAlpha;
        spec.blendDest = GFXBlendDestAlpha;
        spec.cullDefined = true;
        spec.cullMode = GFXCullNone;
        spec.zDefined = true;
        spec.zEnable = false;
        spec.zWriteEnable = false;
        mSelectionStateBlock = device->acquireStateBlock(spec);
    }
    return true;
}

bool TerrainEditor::onWake()
{
    if (!Parent::onWake())
        return false;
    // Balanced by the pop in onSleep; a failed wake returns before the push.
    if (PlatformCursorController* controller = cursorControllerOf(getRoot()))
        controller->pushCursorShape(0);
    return true;
}

void TerrainEditor::onSleep()
{
    if (PlatformCursorController* controller = cursorControllerOf(getRoot()))
        controller->popCursor();
    Parent::onSleep();
}

void TerrainEditor::query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent&)
{
    queryArrowCursor(cursor, visible);
}

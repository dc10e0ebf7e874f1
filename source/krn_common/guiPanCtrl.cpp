// The pan control's class records and its edge rules.
#include "krn_common/guiPanCtrl.h"

#include <cstdio>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "qv/camera/cameraKRN.h"

namespace
{
constexpr const char* kGuiPanCtrlDoc =
    "@brief A layer that scrolls the game camera at its edges.\n\n@ingroup GuiCore\n";

std::int32_t gTypeGuiPanCtrlRefId = -1;
SimObjectRefConsoleBaseType<GuiPanCtrl> gTypeGuiPanCtrlRef(&gTypeGuiPanCtrlRefId, "TypeGuiPanCtrlRef");

// Two bits are set here and onMouseMove tests for a nonzero overlap, so either bit alone counts as
// Ctrl.
constexpr std::uint8_t kCtrlBits = 0x0C;
} // namespace

ConcreteClassRep<GuiPanCtrl> GuiPanCtrl::sClassRep("GuiPanCtrl", "TypeGuiPanCtrl", &GuiControl::sClassRep,
                                                   "Gui Core", kGuiPanCtrlDoc);

const EngineTypeInfo* GuiPanCtrl::staticGetType()
{
    // Built on the first call, not at program start, so static initialisation order does not
    // matter. The parent's type is fetched as an argument and so exists before this one.
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiPanCtrl, _Private::_ConcreteClassBase<GuiPanCtrl>>>
        sType("GuiPanCtrl", &EngineExportScope::root(), kGuiPanCtrlDoc, GuiControl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiPanCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiPanCtrl);

GuiPanCtrl::GuiPanCtrl()
{
    // Presses and releases fall through to the controls beneath.
    addIgnoreEvents(IgnoreMouseDown | IgnoreMouseUp | IgnoreRightMouseDown | IgnoreRightMouseUp |
                    IgnoreMiddleMouseDown | IgnoreMiddleMouseUp);
}

// Passes the scripts two texts: "1" or "0" for shown, then the edge bits in decimal. Left and top
// together are 2 + 8, sent as "10". Callers strip EdgeNone first, so scripts never see bit 1.
void GuiPanCtrl::raisePanDisplay(bool shown, std::uint32_t edges)
{
    if (!isProperlyAdded())
        return;
    // A 32-bit value has at most ten decimal digits, so sixteen characters hold it and the
    // terminator.
    char edgeText[16];
    std::snprintf(edgeText, sizeof(edgeText), "%u", edges);
    (void)ScriptCallbackCall(this, StringTable::get().insert("onMousePanDisplay"))
        .invokeWithTexts({shown ? "1" : "0", edgeText});
}

void GuiPanCtrl::onMouseMove(const GuiInputEvent& event)
{
    // Only the parent's handling depends on being visible and awake; the edge rules below run
    // either way.
    if (isVisible() && isAwake())
        Parent::onMouseMove(event);
    CameraKRN* camera = CameraKRN::current();
    if (!camera)
    {
        // Once per stretch without a camera: every move would flood the log.
        if (!mMissingCameraLogged)
            Con::errorLine("OMG, can't find a camera!");
        mMissingCameraLogged = true;
        return;
    }
    mMissingCameraLogged = false;
    if (!camera->isClientObject())
        Con::warnLine("GuiPanCtrl::onMouseMove() - game camera is not a client object.");

    // Both limits are inclusive. With an extent of 800 by 600, x from 795 up is the right edge and
    // x up to 5 the left. A control 10 pixels wide touches both at x = 5.
    const Point2I local = toLocalCoord(event.mousePoint);
    const Point2I& extent = getExtent();
    std::uint32_t edges = EdgeNone;
    if (local.x <= EdgeWidth)
        edges |= EdgeLeft;
    if (local.y <= EdgeWidth)
        edges |= EdgeTop;
    if (local.x >= extent.x - EdgeWidth)
        edges |= EdgeRight;
    if (local.y >= extent.y - EdgeWidth)
        edges |= EdgeBottom;

    // The mask starts at EdgeNone, which is 1 and not 0, so equality here means that no edge bit
    // was added.
    if (edges == EdgeNone)
    {
        if (panState == EdgeNone)
            return;
        // Only an axis whose edges were touched since the last reset is stopped; panning on the
        // other axis is left as it was.
        if (panState & (EdgeLeft | EdgeRight))
            camera->panX = false;
        if (panState & (EdgeTop | EdgeBottom))
            camera->panY = false;
        // One callback covers the whole visit. Touching left and then top leaves panState at 1 | 2
        // | 8 = 11, and the scripts get "10". It must come before the reset, which forgets those
        // edges.
        raisePanDisplay(false, panState & ~std::uint32_t(EdgeNone));
        panState = EdgeNone;
        return;
    }
    if (event.modifier & kCtrlBits)
    {
        const bool vertical = edges & (EdgeTop | EdgeBottom);
        const bool horizontal = edges & (EdgeLeft | EdgeRight);
        // A direction is written only when its axis starts panning.
        const auto startX = [&](bool positive)
        {
            if (!camera->panX)
            {
                camera->panX = true;
                camera->panXPositive = positive;
            }
            // With no top or bottom edge touched, vertical panning ends. Sliding from the top left
            // corner down the left side therefore keeps X going and stops Y.
            if (!vertical)
                camera->panY = false;
        };
        const auto startY = [&](bool positive)
        {
            if (!camera->panY)
            {
                camera->panY = true;
                camera->panYPositive = positive;
            }
            if (!horizontal)
                camera->panX = false;
        };
        // Left is tried before right and top before bottom. If both sides of an idle axis are
        // touched at once, the first sets the direction and the second finds the axis already
        // panning.
        if (edges & EdgeLeft)
            startX(false);
        if (edges & EdgeRight)
            startX(true);
        // Screen y grows downwards while the top edge pans towards positive Y, so the sign is the
        // reverse of the screen's.
        if (edges & EdgeTop)
            startY(true);
        if (edges & EdgeBottom)
            startY(false);
        // Remembered so that leaving the edges later stops these axes.
        panState |= edges;
        return;
    }
    // An edge without Ctrl stops both axes, which also ends a pan when Ctrl is let go and the
    // mouse moves on along the edge.
    camera->panX = false;
    camera->panY = false;
    panState |= edges;
    // Raised on each such move, not just the first, so script handlers must bear repeats. It
    // carries the edges touched now, while the hiding call carries the collected ones.
    raisePanDisplay(true, edges & ~std::uint32_t(EdgeNone));
}

// The events the pan control does not use go on to its parent unchanged.
void GuiPanCtrl::onMouseUp(const GuiInputEvent& event)
{
    if (GuiControl* parent = getParent())
        parent->onMouseUp(event);
}

void GuiPanCtrl::onMouseDown(const GuiInputEvent& event)
{
    if (GuiControl* parent = getParent())
        parent->onMouseDown(event);
}

void GuiPanCtrl::onMouseDragged(const GuiInputEvent& event)
{
    if (GuiControl* parent = getParent())
        parent->onMouseDragged(event);
}

void GuiPanCtrl::onRightMouseDown(const GuiInputEvent& event)
{
    if (GuiControl* parent = getParent())
        parent->onRightMouseDown(event);
}

void GuiPanCtrl::onRightMouseUp(const GuiInputEvent& event)
{
    if (GuiControl* parent = getParent())
        parent->onRightMouseUp(event);
}

void GuiPanCtrl::onRightMouseDragged(const GuiInputEvent& event)
{
    if (GuiControl* parent = getParent())
        parent->onRightMouseDragged(event);
}

void GuiPanCtrl::onMiddleMouseDown(const GuiInputEvent& event)
{
    if (GuiControl* parent = getParent())
        parent->onMiddleMouseDown(event);
}

void GuiPanCtrl::onMiddleMouseUp(const GuiInputEvent& event)
{
    if (GuiControl* parent = getParent())
        parent->onMiddleMouseUp(event);
}

void GuiPanCtrl::onMiddleMouseDragged(const GuiInputEvent& event)
{
    if (GuiControl* parent = getParent())
        parent->onMiddleMouseDragged(event);
}

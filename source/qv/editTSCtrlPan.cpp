// The editor view's screen-edge feedback for the game camera: with Ctrl a
// touched edge scrolls the camera that way; without Ctrl the scripts hear
// of the edges through "onMousePanDisplay", and again when the cursor
// leaves them.
#include "gui/worldeditor/editTSCtrl.h"

#include <cstdio>

#include "console/runtime/consoleEval.h"
#include "gui/core/guiCanvas.h"
#include "qnr/gamebase/gameConnection.h"
#include "qv/camera/cameraKRN.h"

namespace
{
void raiseMousePanDisplay(EditTSCtrl* view, bool atEdge, std::uint32_t edges)
{
    if (!view->isProperlyAdded())
        return;
    char edgeText[16];
    std::snprintf(edgeText, sizeof(edgeText), "%u", edges);
    (void)ScriptCallbackCall(view, StringTable::get().insert("onMousePanDisplay"))
        .invokeWithTexts({atEdge ? "1" : "0", edgeText});
}

/// Whether the camera is the control object of the server's connection to
/// the local client (or that object's client copy).
bool isLocalControlCamera(CameraKRN* camera)
{
    auto* connection = dynamic_cast<GameConnection*>(NetConnection::getLocalClientConnection());
    GameBase* control = connection ? connection->getControlObject() : nullptr;
    return control && (control == camera || control->getClientObject() == camera);
}
} // namespace

void EditTSCtrl::screenEdgePan(const GuiInputEvent& event)
{
    const GuiCanvas* canvas = getRoot();
    if (!mPanEnabled || (canvas && canvas->isMiddleMouseButtonDown()))
        return;
    CameraKRN* camera = getGameCamera();
    if (!camera || !isLocalControlCamera(camera))
        return;

    constexpr std::int32_t kEdgeWidth = 5;
    const Point2I local = toLocalCoord(event.mousePoint);
    const Point2I& extent = getExtent();
    std::uint32_t edges = EdgeNone;
    if (local.x <= kEdgeWidth)
        edges |= EdgeLeft;
    if (local.y <= kEdgeWidth)
        edges |= EdgeTop;
    if (local.x >= extent.x - kEdgeWidth)
        edges |= EdgeRight;
    if (local.y >= extent.y - kEdgeWidth)
        edges |= EdgeBottom;

    if (edges != EdgeNone)
    {
        if (event.modifier & Editor3DMouseEvent::CtrlBits)
        {
            // A direction is written only when its axis starts scrolling.
            const auto start = [](bool& on, bool& positive, bool direction)
            {
                if (on)
                    return;
                on = true;
                positive = direction;
            };
            if (edges & EdgeLeft)
                start(camera->panX, camera->panXPositive, false);
            if (edges & EdgeRight)
                start(camera->panX, camera->panXPositive, true);
            if (edges & EdgeTop)
                start(camera->panY, camera->panYPositive, true);
            if (edges & EdgeBottom)
                start(camera->panY, camera->panYPositive, false);
        }
        else
        {
            camera->panX = false;
            camera->panY = false;
            raiseMousePanDisplay(this, true, edges & ~std::uint32_t(EdgeNone));
        }
        mScreenEdgeState |= edges;
        return;
    }
    if (mScreenEdgeState == EdgeNone)
        return;
    if (mScreenEdgeState & (EdgeLeft | EdgeRight))
        camera->panX = false;
    if (mScreenEdgeState & (EdgeTop | EdgeBottom))
        camera->panY = false;
    raiseMousePanDisplay(this, false, mScreenEdgeState & ~std::uint32_t(EdgeNone));
    mScreenEdgeState = EdgeNone;
}

// GuiCanvas frame rendering: the per-frame paint, the window's display
// handler, one frame of the GUI into the window (offscreen canvases, clear,
// content and dialogs, tooltip timing, cursor, fences) and its present.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "core/process.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxFence.h"
#include "gfx/gfxTarget.h"
#include "gfx/screenShot.h"
#include "gfx/video/videoCapture.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiCursor.h"
#include "lighting/lightManager.h"
#include "math/mMatrix.h"
#include "qnr/level/levelInfo.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/platformWindow.h"

namespace
{
/// The n-th space-separated word of text (at most 2047 characters read).
std::string videoModeWord(const char* text, int index)
{
    // strtok writes terminators into the text it splits, so it works on a copy and the caller's
    // string stays whole. Runs of spaces count as one separator.
    char buffer[2048];
    std::snprintf(buffer, sizeof(buffer), "%s", text ? text : "");
    int word = 0;
    for (char* token = std::strtok(buffer, " "); token; token = std::strtok(nullptr, " "), ++word)
        if (word == index)
            return token;
    // An index past the last word gives an empty string, which strtol in the caller reads as 0.
    return std::string();
}

/// Keeps the window's antialiasing in line with the lighting system: off
/// under advanced lighting, as the preferences say under basic lighting.
void matchAntialiasToLighting(PlatformWindow& window)
{
    const LightManager* manager = LightManager::findActive();
    if (!manager)
        return;
    const GFXVideoMode current = window.currentVideoMode();
    const char* preference = Con::getVariableText("$pref::Video::mode");
    if (strcasecmp(manager->getId(), "ADVLM") == 0 && current.antialiasLevel > 0)
    {
        // The preference text is laid over the current mode, and the level is zeroed after that,
        // since parsing could bring the preferred level back.
        GFXVideoMode mode = current;
        mode.parseFromString(preference);
        mode.antialiasLevel = 0;
        window.setVideoMode(mode);
        Con::printLine("AntiAliasing has been disabled; it is not compatible with AdvancedLighting.");
    }
    else if (strcasecmp(manager->getId(), "BLM") == 0)
    {
        // The level is the sixth word, index 5: "1280 720 false 32 60 4" gives 4. If the window
        // runs at 0, the mode is set again with 4; once the two agree, later frames leave the
        // window alone.
        const std::string word = videoModeWord(preference, 5);
        const long level = std::strtol(word.c_str(), nullptr, 10);
        if (level != static_cast<long>(current.antialiasLevel))
        {
            GFXVideoMode mode = current;
            mode.parseFromString(preference);
            // The preference's level, also when the text names 0 and the
            // overlay keeps numbers that are not positive.
            mode.antialiasLevel = level > 0 ? static_cast<std::uint32_t>(level) : 0;
            window.setVideoMode(mode);
            Con::printLine("AntiAliasing has been enabled while running BasicLighting.");
        }
    }
}
} // namespace

// One signal serves all canvases and is built on first use. In renderFrame, true marks a frame's
// start and false its end; both exits after the true send the false, so listeners may pair them.
GuiCanvas::FrameSignal& GuiCanvas::frameSignal()
{
    static FrameSignal signal;
    return signal;
}

ColorI GuiCanvas::getCanvasClearColor()
{
    return gCanvasClearColor;
}

void GuiCanvas::setCanvasClearColor(const ColorI& color)
{
    gCanvasClearColor = color;
}

// The list holds plain pointers and owns nothing, so a canvas must leave it before it is
// destroyed. renderFrame walks it with iterators, so it must not change during that walk.
std::vector<GuiCanvas*>& GuiCanvas::offscreenCanvases()
{
    static std::vector<GuiCanvas*> canvases;
    return canvases;
}

// The canvas owns its window: the old one is deleted here and null just drops it. Passing the
// window already held returns early, since going on would delete it and then store the dead
// pointer.
void GuiCanvas::adoptPlatformWindow(PlatformWindow* window)
{
    if (mPlatformWindow == window)
        return;
    delete mPlatformWindow;
    mPlatformWindow = window;
    if (mPlatformWindow)
        mPlatformWindow->paintSignal.subscribe(
            PlatformWindow::PaintSignal::DelegateSig::fromMethod<&GuiCanvas::onWindowDisplay>(this), 0.5f);
}

void GuiCanvas::hookPaint()
{
    if (mPaintHooked)
        return;
    // After the time manager's tick (0.75): a frame shows the state its own
    // pass advanced to.
    Process::notifyProcess(Process::ProcessSignal::DelegateSig::fromMethod<&GuiCanvas::paint>(this), 0.8f);
    mPaintHooked = true;
}

// Removal works with a delegate rebuilt from the same object and method, so nothing has to be kept
// from hookPaint. Clearing the flag lets the canvas be hooked again.
void GuiCanvas::unhookPaint()
{
    if (!mPaintHooked)
        return;
    Process::processSignal().removeDelegate(
        Process::ProcessSignal::DelegateSig::fromMethod<&GuiCanvas::paint>(this));
    mPaintHooked = false;
}

void GuiCanvas::paint()
{
    resetUpdateRegions();
    GFXDevice* device = GFXDevice::get();
    // Without a window, a canvas that has a null target draws directly. This path skips
    // onWindowDisplay, so neither screenshots nor video capture run on it.
    if (mNullTarget && !mPlatformWindow && device && device->allowRender())
    {
        renderFrame(false, true);
        return;
    }
    if (!mPlatformWindow || !mPlatformWindow->isShowing() || !device || !device->allowRender())
        return;
    // The signal leads back to onWindowDisplay, which adoptPlatformWindow subscribed, along with
    // any other listener of the window.
    mPlatformWindow->paintSignal.trigger(mPlatformWindow->getId());
}

void GuiCanvas::repaint(std::int32_t elapsedMs)
{
    if (!mPlatformWindow)
        return;
    const std::uint32_t wait = elapsedMs > 0 ? static_cast<std::uint32_t>(elapsedMs) : 0;
    // A minimum gap since the last finished frame: with a wait of 100, a frame ended at 5000 and
    // the clock at 5060, 60 is below 100 and nothing is drawn. A wait of 0 never holds back.
    if (realMilliseconds() - mLastRenderMs < wait)
        return;
    resetUpdateRegions();
    onWindowDisplay(mPlatformWindow->getId());
}

void GuiCanvas::onWindowDisplay(std::uint32_t)
{
    GFXDevice* device = GFXDevice::get();
    // These are the conditions renderFrame checks again for itself; here they keep the capture
    // hooks from running when no frame can follow. A true canCurrentlyRender makes both back out.
    const bool canRender = mPlatformWindow && mPlatformWindow->isShowing() && device && device->allowRender() &&
                           !device->canCurrentlyRender();
    if (canRender)
    {
        if (gScreenShot && gScreenShot->isPending())
            gScreenShot->capture(this);
        if (VideoCapture* capture = VideoCapture::get())
            capture->onCanvasFrame(this);
    }
    renderFrame(false, true);
}

void GuiCanvas::swapBuffers()
{
    if (!mPlatformWindow || !mPlatformWindow->isShowing())
        return;
    if (GFXWindowTarget* target = mPlatformWindow->getTarget())
        (void)target->present();
}

void GuiCanvas::renderFrame(bool preRenderOnly, bool)
{
    // Every caller comes through a window, or the null device's target;
    // without one there is nothing to draw into.
    if (!mPlatformWindow && !mNullTarget)
        return;
    GFXDevice* device = GFXDevice::get();
    if (!device || (mPlatformWindow && !mPlatformWindow->isShowing()) || !device->allowRender() ||
        device->canCurrentlyRender())
        return;

    GFXWindowTarget* const frameTarget = mPlatformWindow ? mPlatformWindow->getTarget() : mNullTarget.getPointer();
    if (frameTarget)
        device->setActiveRenderTarget(frameTarget);
    // The target is read back from the device, so when the window has none of its own, whichever
    // target is already active gives the size.
    GFXTarget* target = device->getActiveRenderTarget();
    if (!target)
        return;
    const Point2I targetSize = target->getSize();
    if (targetSize.x <= 0 || targetSize.y <= 0)
        return;
    const RectI screenRect(Point2I(0, 0), targetSize);

    // Children are fitted before their pre-render work, so that work sees this frame's sizes. A
    // preRenderOnly call ends after it, before listeners are told of a frame.
    fitChildrenToWindow();
    runBeforeRender();
    if (preRenderOnly)
        return;

    frameSignal().notify(true);
    if (mPlatformWindow)
        matchAntialiasToLighting(*mPlatformWindow);
    resetUpdateRegions();

    // The cursor of the control under the mouse (or holding it), else the default.
    GuiCursor* cursor = nullptr;
    bool show = true;
    // A control holding the mouse lock decides ahead of the one under the pointer. With neither,
    // the cursor stays null and the default is taken below.
    if (GuiControl* locked = getMouseLockControl())
        locked->chooseCursor(cursor, show, mLastEvent);
    else if (GuiControl* under = getMouseControl())
        under->chooseCursor(cursor, show, mLastEvent);
    const Point2I cursorPos(static_cast<std::int32_t>(mCursorPt.x), static_cast<std::int32_t>(mCursorPt.y));
    if (!cursor)
        cursor = mDefaultCursor;

    // The cursor's old and new places are redrawn.
    if (mLastCursorEnabled && mLastCursor)
        addUpdateRegion(mLastCursorPt - mLastCursor->getHotSpot() - Point2I(2, 2),
                        mLastCursor->getExtent() + Point2I(4, 4));
    // The two-pixel margin goes on each side: a 32x32 cursor at (100, 100) with hot spot (0, 0)
    // marks 36x36 pixels from (98, 98).
    if (show && cursor)
        addUpdateRegion(cursorPos - cursor->getHotSpot() - Point2I(2, 2), cursor->getExtent() + Point2I(4, 4));
    mLastCursorEnabled = show;
    mLastCursorPt = cursorPos;
    mLastCursor = cursor;

    // The result is kept and tested after the offscreen pass, so those canvases get their turn
    // even when this scene did not begin.
    const bool began = device->beginScene();
    if (!offscreenCanvases().empty())
    {
        device->unbindShaders(true);
        device->applyPendingState(true);
        // Skipping itself keeps a listed canvas from entering its own frame again.
        for (GuiCanvas* offscreen : offscreenCanvases())
            if (offscreen != this)
                offscreen->renderFrame(false, false);
        // An offscreen canvas may leave its own target active, and the clear and drawing below
        // must reach this frame's target.
        if (frameTarget)
            device->setActiveRenderTarget(frameTarget);
    }
    if (!began)
    {
        // No scene was opened, so endScene is not called. The time of the last frame also stays as
        // it was, so repaint keeps measuring from the last completed one.
        frameSignal().notify(false);
        return;
    }

    device->setViewport(screenRect);
    device->clear(7, getCanvasClearColor(), 1.0f, 0);
    resetUpdateRegions();
    device->setWorldMatrix(MatrixF(true));
    device->setViewMatrix(MatrixF(true));
    device->setProjectionMatrix(MatrixF(true));
    // A tiled screenshot draws the GUI through the tile being captured.
    if (gScreenShot && gScreenShot->isPending())
        gScreenShot->tileGui(screenRect.extent);

    RectI updateUnion;
    takeUpdateUnion(updateUnion);
    // Cuts the union down to the screen: a union of 36x36 at (-2, -2) becomes 34x34 at (0, 0). If
    // the two do not meet, an extent comes out at zero or below and the drawing is skipped, while
    // fences and present still run.
    const std::int32_t left = std::max(updateUnion.point.x, screenRect.point.x);
    const std::int32_t top = std::max(updateUnion.point.y, screenRect.point.y);
    const std::int32_t right =
        std::min(updateUnion.point.x + updateUnion.extent.x, screenRect.point.x + screenRect.extent.x);
    const std::int32_t bottom =
        std::min(updateUnion.point.y + updateUnion.extent.y, screenRect.point.y + screenRect.extent.y);
    const RectI updateRect(left, top, right - left, bottom - top);

    if (updateRect.extent.x >= 1 && updateRect.extent.y >= 1)
    {
        for (std::uint32_t i = 0; i < size(); ++i)
        {
            auto* child = dynamic_cast<GuiControl*>(at(i));
            if (!child)
                continue;
            // Clip and state block are set again for each child, because the previous child's
            // onRender may have changed them. Later children are drawn over earlier ones.
            device->setClipRect(updateRect);
            if (GFXStateBlock* block = getDefaultStateBlock())
                device->setStateBlock(block);
            child->onRender(child->getPosition(), updateRect);
        }
        if (size() == 0)
            device->clear(1, ColorI(0, 0, 0, 0), 1.0f, 0);

        // Drawn after the children so that a tooltip covers them, and before the cursor so that
        // the cursor stays on top.
        renderTooltipTiming(cursorPos);

        device->setClipRect(updateRect);
        GFXDrawHelper* draw = device->getDrawHelper();
        draw->clearBitmapModulation();
        PlatformCursorController* controller = mPlatformWindow ? mPlatformWindow->getCursorController() : nullptr;
        // With a controller, the canvas draws its cursor only while the native one is hidden, so
        // two are not seen at once. Without a controller, having a cursor is enough.
        const bool drawCursor = controller ? (mCursorEnabled && mShowCursor && cursor &&
                                              !controller->isCursorVisible())
                                           : cursor != nullptr;
        if (drawCursor)
            cursor->render(cursorPos - cursor->getHotSpot());
    }

    if (mNumFences > 0 && !mFences.empty())
    {
        const auto count = static_cast<std::int32_t>(mFences.size());
        // The index can be out of range once the number of fences has shrunk.
        if (mNextFenceIdx < 0 || mNextFenceIdx >= count)
            mNextFenceIdx = 0;
        mFences[static_cast<std::size_t>(mNextFenceIdx)]->placeFence();
        mNextFenceIdx = (mNextFenceIdx + 1) % count;
        // The fences form a ring. With three, placing fence 0 is followed by waiting on fence 1,
        // placed two frames earlier, so the processor can run at most that far ahead. With one
        // fence it waits on the one just placed.
        mFences[static_cast<std::size_t>(mNextFenceIdx)]->waitForFence();
    }

    device->endScene();
    (void)GFXDevice::raiseDeviceEvent(GFXDevice::dePostFrame);
    swapBuffers();
    frameSignal().notify(false);
    // Taken after the present, so the gap repaint measures starts where this frame ended.
    mLastRenderMs = realMilliseconds();
}

// Follows the control under the mouse from frame to frame. A new control just starts the clock,
// and its tooltip can appear from the next frame on. With no control the hover state is left as it
// is.
void GuiCanvas::renderTooltipTiming(const Point2I& cursorPos)
{
    GuiControl* mouseControl = getMouseControl();
    if (!mouseControl)
        return;
    const std::uint32_t now = realMilliseconds();
    if (mHoverControl == mouseControl)
    {
        const auto hoverTime = static_cast<std::uint32_t>(std::max(0, mouseControl->getTipHoverTime()));
        // Waits out the hover time unless a tooltip was left a moment ago. With a hover time of
        // 1000, a tooltip left at 5000 lets the next control show its own at 5016; had it been
        // left at 1000, the wait would run its full length.
        if (!mHoverPositionSet && now - mHoverControlStart < hoverTime && now - mHoverLeftControlTime > hoverTime)
            return;
        // The position is fixed once the delegate reports a tooltip as shown. Until then it
        // follows the cursor.
        if (!mHoverPositionSet)
            mHoverPosition = cursorPos;
        mHoverPositionSet = mouseControl->mRenderTooltipDelegate(mHoverPosition, cursorPos, nullptr);
        return;
    }
    if (mHoverPositionSet)
    {
        mHoverLeftControlTime = now;
        mHoverPositionSet = false;
    }
    mHoverControl = mouseControl;
    mHoverControlStart = now;
}

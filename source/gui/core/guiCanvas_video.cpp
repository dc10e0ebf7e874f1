// The canvas's window: video modes, full screen, the window's place and
// state, coordinate conversion, the native cursor and key translation.
#include <cmath>

#include "console/console.h"
#include "console/library/webDeployment.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/util/journal/journal.h"
#include "gfx/gfxDevice.h"
#include "gui/core/guiCanvas.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/platformWindow.h"
#include "windowmanager/platformWindowManager.h"

namespace
{
// A journal replays the mode it recorded; a mode change now would differ.
bool canvasJournalBusy()
{
    return Journal::IsRecording() || Journal::IsPlaying();
}

// Prefers the device the window draws with and falls back to the global one, so a null window
// still gets a list if a device exists. Returns null when there is neither. The result points at
// the device's own list rather than a copy, so callers use it at once and don't keep it.
const Vector<GFXVideoMode>* canvasModeList(PlatformWindow* window)
{
    GFXDevice* device = window ? window->getDevice() : nullptr;
    if (!device)
        device = GFXDevice::get();
    return device ? &device->getVideoModeList() : nullptr;
}
} // namespace

// ---- Video modes --------------------------------------------------------------------

void GuiCanvas::setVideoMode(std::uint32_t width, std::uint32_t height, bool fullscreen,
                             std::uint32_t bitDepth, std::uint32_t refreshRate, std::uint32_t antialiasLevel,
                             bool border)
{
    // With no window, or while a journal records or plays, the request is dropped silently: no
    // message, no script call, and the saved preference stays as it was.
    if (!mPlatformWindow || canvasJournalBusy())
        return;

    // Starting from the current mode means that a zero bit depth, refresh rate or antialias level
    // further down keeps the value now in use.
    GFXVideoMode mode = mPlatformWindow->currentVideoMode();
    // Kept because width and height may be rewritten below, and the error line has to show what
    // the caller asked for.
    const std::uint32_t requestedWidth = width;
    const std::uint32_t requestedHeight = height;
    // A side no card shows (or a negative script value read unsigned) is
    // treated like an unlisted one, so no window or back buffer of that
    // size is ever asked for.
    if (width > kMaxVideoModeSide || height > kMaxVideoModeSide)
        width = height = 0;

    bool completed = false;
    if (const Vector<GFXVideoMode>* modes = canvasModeList(mPlatformWindow))
    {
        // One missing side is filled in from the first listed mode that matches the other side.
        // For example, 0 x 720 becomes 1280 x 720 if that is the first entry 720 high. List order
        // decides when several entries match.
        if (width == 0 && height != 0)
        {
            for (const GFXVideoMode& listed : *modes)
                if (listed.resolution.y == static_cast<std::int32_t>(height))
                {
                    width = static_cast<std::uint32_t>(listed.resolution.x);
                    completed = true;
                    break;
                }
        }
        else if (height == 0 && width != 0)
        {
            for (const GFXVideoMode& listed : *modes)
                if (listed.resolution.x == static_cast<std::int32_t>(width))
                {
                    height = static_cast<std::uint32_t>(listed.resolution.y);
                    completed = true;
                    break;
                }
        }
    }
    // Reached with a zero side when both were zero, one was over the limit, or the list had no
    // match. Both sides are then replaced together, so a given side is not mixed with a current
    // one: 0 x 721 in a 1024 x 768 window gives 1024 x 768, not 1024 x 721.
    if (width == 0 || height == 0)
    {
        width = static_cast<std::uint32_t>(mode.resolution.x);
        height = static_cast<std::uint32_t>(mode.resolution.y);
        completed = true;
    }
    // Logged for each substituted size, including one completed successfully from the list. The
    // request still goes ahead with the new size. The casts to int make a negative script value
    // print as negative again.
    if (completed)
        Con::errorLine(
            "GuiCanvas::setVideoMode(): Error - Invalid resolution of (%d, %d) - attempting (%d, %d)",
            static_cast<int>(requestedWidth), static_cast<int>(requestedHeight), static_cast<int>(width),
            static_cast<int>(height));

    mode.resolution.set(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    // A web deployment always stays windowed here, whatever the caller passes; toggleFullscreen()
    // and isFullscreen() hold to the same rule.
    mode.fullScreen = fullscreen && !getWebDeployment();
    if (bitDepth != 0)
        mode.bitDepth = bitDepth;
    if (refreshRate != 0)
        mode.refreshRate = refreshRate;
    if (antialiasLevel != 0)
        mode.antialiasLevel = antialiasLevel;

    // The window takes the new mode before the script function is called with the new height, and
    // the preference is written last. That preference stores the mode as requested here, not one
    // read back from the window.
    mPlatformWindow->setVideoModeFramed(mode, border);
    (void)Con::evaluateFormatted("loadResFittingGuis(%d);", mode.resolution.y);
    Con::setVariableText("$pref::Video::mode", mode.toString().c_str());
}

void GuiCanvas::toggleFullscreen()
{
    if (getWebDeployment() || !mPlatformWindow || canvasJournalBusy())
        return;
    const GFXVideoMode current = mPlatformWindow->currentVideoMode();
    GFXVideoMode mode = current;
    mode.fullScreen = !mode.fullScreen;
    // Going full screen takes the first listed mode at least as large as the window on both sides
    // with the same bit depth. From 1000 x 700 at 32 bits, a list of 800x600x32, 1024x768x16,
    // 1280x720x32 yields the third. If none fits, the current size is used. Going back to a window
    // skips this search and keeps the full-screen size.
    if (mode.fullScreen)
        if (const Vector<GFXVideoMode>* modes = canvasModeList(mPlatformWindow))
            for (const GFXVideoMode& listed : *modes)
                if (listed.resolution.x >= current.resolution.x &&
                    listed.resolution.y >= current.resolution.y && listed.bitDepth == current.bitDepth)
                {
                    // Copies the whole entry, so refresh rate and antialias level also come from
                    // the list; the full-screen flag must therefore be set again afterwards.
                    mode = listed;
                    mode.fullScreen = true;
                    break;
                }
    mPlatformWindow->setVideoMode(mode);
}

bool GuiCanvas::isFullscreen() const
{
    if (getWebDeployment() || !mPlatformWindow)
        return false;
    return mPlatformWindow->currentVideoMode().fullScreen;
}

String GuiCanvas::getVideoModeText() const
{
    return mPlatformWindow ? mPlatformWindow->currentVideoMode().toString() : String();
}

std::int32_t GuiCanvas::getModeCount() const
{
    // Without this check canvasModeList() would fall back to the global device, and a canvas with
    // no window would still report modes.
    if (!mPlatformWindow)
        return 0;
    const Vector<GFXVideoMode>* modes = canvasModeList(mPlatformWindow);
    return modes ? static_cast<std::int32_t>(modes->size()) : 0;
}

String GuiCanvas::getResolution(std::int32_t index) const
{
    if (!mPlatformWindow)
        return String();
    const Vector<GFXVideoMode>* modes = canvasModeList(mPlatformWindow);
    const std::int32_t count = modes ? static_cast<std::int32_t>(modes->size()) : 0;
    // Valid indices run from 0 to getModeCount() - 1. With no list or an empty one the count is 0,
    // so every index is refused and an empty string returned.
    if (index < 0 || index >= count)
    {
        Con::errorLine(
            "GuiCanvas::getResolution - You requested an out of range index of %d. Please specify an "
            "index in the range [0, %d).",
            index, count);
        return String();
    }
    return (*modes)[static_cast<std::uint32_t>(index)].toString();
}

// ---- The window's place and state -----------------------------------------------------------

Point2I GuiCanvas::clientToScreen(const Point2I& point) const
{
    // Without a window the point comes back unchanged, so client and screen coordinates coincide;
    // screenToClient() does the same.
    return mPlatformWindow ? mPlatformWindow->clientToScreen(point) : point;
}

Point2I GuiCanvas::screenToClient(const Point2I& point) const
{
    return mPlatformWindow ? mPlatformWindow->screenToClient(point) : point;
}

Point2I GuiCanvas::getWindowPosition() const
{
    // A missing window also gives (0, 0), so the result alone can't tell it from a window placed
    // at the origin.
    return mPlatformWindow ? mPlatformWindow->getWindowPosition() : Point2I(0, 0);
}

void GuiCanvas::setWindowPosition(const Point2I& position)
{
    if (mPlatformWindow)
        mPlatformWindow->moveTo(position);
}

void GuiCanvas::minimizeWindow()
{
    if (mPlatformWindow)
        mPlatformWindow->minimize();
}

void GuiCanvas::maximizeWindow()
{
    if (mPlatformWindow)
        mPlatformWindow->maximize();
}

void GuiCanvas::restoreWindow()
{
    if (mPlatformWindow)
        mPlatformWindow->restore();
}

void GuiCanvas::setWindowFocus()
{
    if (mPlatformWindow)
        mPlatformWindow->takeFocus();
}

bool GuiCanvas::isWindowMinimized() const
{
    return mPlatformWindow && mPlatformWindow->isMinimized();
}

bool GuiCanvas::isWindowMaximized() const
{
    return mPlatformWindow && mPlatformWindow->isMaximized();
}

void GuiCanvas::showWindow()
{
    if (!mPlatformWindow)
        return;
    // The window, the manager's display setting and the window's displayed flag change together,
    // and hideWindow() reverses all three. The manager may be absent, in which case only the
    // window is updated.
    mPlatformWindow->show();
    if (PlatformWindowManager* manager = PlatformWindowManager::find())
        manager->setDisplayWindow(true);
    mPlatformWindow->setDisplayed(true);
}

void GuiCanvas::hideWindow()
{
    if (!mPlatformWindow)
        return;
    mPlatformWindow->hide();
    if (PlatformWindowManager* manager = PlatformWindowManager::find())
        manager->setDisplayWindow(false);
    mPlatformWindow->setDisplayed(false);
}

void GuiCanvas::setWindowTitle(const char* title)
{
    // A null title is passed on as an empty string.
    if (mPlatformWindow)
        (void)mPlatformWindow->setTitle(title ? title : "");
}

// ---- Cursor ---------------------------------------------------------------------------------------

Point2I GuiCanvas::getCursorPos() const
{
    return mPlatformWindow ? mPlatformWindow->getCursorPosition() : Point2I(0, 0);
}

Point2I GuiCanvas::getRealCursorPos() const
{
    // Reads the canvas's own cursor point instead of asking the window, as getCursorPos() does.
    // The casts drop the fraction toward zero, so 10.9 becomes 10.
    return Point2I(static_cast<std::int32_t>(mCursorPt.x), static_cast<std::int32_t>(mCursorPt.y));
}

void GuiCanvas::setCursorPos(const Point2I& point)
{
    if (!mPlatformWindow)
    {
        Con::warnLine("GuiCanvas::setCursorPos - no window present!");
        return;
    }
    // While the mouse is locked only the canvas's own point moves and the native cursor is left
    // alone. Otherwise the native cursor is moved and mCursorPt is not written here.
    if (mPlatformWindow->isMouseLocked())
    {
        mCursorPt.set(static_cast<float>(point.x), static_cast<float>(point.y));
        return;
    }
    // The caller gives client coordinates, while the window is handed screen coordinates to place
    // the cursor.
    const Point2I screen = mPlatformWindow->clientToScreen(point);
    mPlatformWindow->setCursorPosition(screen.x, screen.y);
}

void GuiCanvas::setPlatformCursor(std::int32_t style)
{
    // Style 1 of the cursor profiles is the cross shape.
    const std::int32_t shape = style == 1 ? PlatformCursorController::curPlus : style;
    // The record holds the shape after mapping, with -1 meaning that nothing is recorded. Asking
    // for the same shape again stops here, so repeated calls don't touch the controller's stack.
    if (shape == mPlatformCursorRecord)
        return;
    // A canvas without a window keeps the record alone, as the controls
    // read it to know what shows.
    if (PlatformCursorController* controller = mPlatformWindow ? mPlatformWindow->getCursorController() : nullptr)
    {
        // The previous shape is popped before the new one is pushed, so changing shapes replaces
        // this canvas's entry instead of stacking another on top.
        if (mPlatformCursorRecord != -1)
            controller->popCursor();
        controller->pushCursorShape(static_cast<std::uint32_t>(shape));
    }
    mPlatformCursorRecord = shape;
}

void GuiCanvas::dropPlatformCursor()
{
    // Nothing is popped unless a shape is recorded, which makes a second call harmless to cursors
    // pushed by others. The record is cleared even when there is no controller to pop from.
    if (mPlatformCursorRecord == -1)
        return;
    if (PlatformCursorController* controller = mPlatformWindow ? mPlatformWindow->getCursorController() : nullptr)
        controller->popCursor();
    mPlatformCursorRecord = -1;
}

bool GuiCanvas::addPlatformCursor(const char* fileName, std::int32_t id)
{
    PlatformCursorController* controller = mPlatformWindow ? mPlatformWindow->getCursorController() : nullptr;
    // The id is checked before the cast below, since -1 would turn into 4294967295 as an unsigned
    // value.
    if (!controller || !fileName || id < 0)
        return false;
    // The controller says when the file is unusable; an id already in use
    // is refused without a line.
    return controller->addCustomCursor(fileName, static_cast<std::uint32_t>(id));
}

bool GuiCanvas::hasPlatformCursor(std::int32_t id) const
{
    PlatformCursorController* controller = mPlatformWindow ? mPlatformWindow->getCursorController() : nullptr;
    // Answers false, not an error, for a missing window or controller and for a negative id.
    return controller && id >= 0 && controller->hasCustomCursor(static_cast<std::uint32_t>(id));
}

// ---- Keys ---------------------------------------------------------------------------------------------

void GuiCanvas::enableKeyboardTranslation()
{
    if (!mPlatformWindow)
    {
        Con::warnLine("GuiCanvas::enableKeyboardTranslation - no window present!");
        return;
    }
    // Translation is switched by turning the window's text input on; disableKeyboardTranslation()
    // turns it off. It is a plain on/off setting with no count kept here, so one disable call
    // undoes several enables.
    mPlatformWindow->setTextInput(true);
}

void GuiCanvas::disableKeyboardTranslation()
{
    if (!mPlatformWindow)
    {
        Con::warnLine("GuiCanvas::disableKeyboardTranslation - no window present!");
        return;
    }
    mPlatformWindow->setTextInput(false);
}

void GuiCanvas::setNativeAcceleratorsEnabled(bool enabled)
{
    // Without a window the request is only warned about and not remembered, so it has to be made
    // again once a window exists.
    if (!mPlatformWindow)
    {
        Con::warnLine("GuiCanvas::setNativeAcceleratorsEnabled - no window present!");
        return;
    }
    mPlatformWindow->enableAccelerators(enabled);
}

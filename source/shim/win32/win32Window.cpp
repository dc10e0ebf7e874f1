/*
 * Carries the engine's window calls over to one SDL window and keeps the video mode, the frame,
 * the render target and the mouse lock in step with it. Mode changes go through setVideoMode,
 * which settles the parent and the full-screen state before it sizes the window; the sizing
 * helpers then write the size really obtained back into mVideoMode and reset the target. Most
 * calls do nothing without a window handle, and an offscreen window skips what would touch the
 * screen. Menu accelerators reach the window's table through its menu host, and
 * translateAccelerator matches key presses against that table and sends the command to the menu
 * bar.
 */
#include "shim/win32/win32Window.h"

#include "console/console.h"
#include "core/strings/stringTable.h"
#include "platform/menus/popupMenu.h"
#include "platform/platformState.h"
#include "shim/menus/nativeMenu.h"
#include "shim/sdlHeaders.h"
#include "shim/win32/win32CursorController.h"
#include "shim/win32/win32WindowManager.h"
#include "shim/win32/win32WindowProc.h"
#include "windowmanager/windowKeys.h"

namespace
{
// Engine modifier bits of a binding, as the accelerator table's flags.
constexpr std::uint8_t kBindingShift = 0x03, kBindingControl = 0x0C, kBindingAlt = 0x30;

// Left and right keys fold into one flag. Modifiers 0x05, one shift bit and one control bit, give
// VirtualKey, Shift and Control, which is 0x0D. translateAccelerator builds its flags the same
// way, so the two can be compared for equality.
std::uint8_t acceleratorFlags(std::uint8_t modifiers)
{
    std::uint8_t flags = Win32Window::Accelerator::VirtualKey;
    if (modifiers & kBindingShift)
        flags |= Win32Window::Accelerator::Shift;
    if (modifiers & kBindingControl)
        flags |= Win32Window::Accelerator::Control;
    if (modifiers & kBindingAlt)
        flags |= Win32Window::Accelerator::Alt;
    return flags;
}

// The first virtual key whose engine key code is the one asked for; 0 when
// no key produces it.
std::uint16_t virtualKeyOf(std::uint16_t keyCode)
{
    // Only the low byte of the key code takes part in the comparison.
    const std::uint8_t wanted = std::uint8_t(keyCode & 0xFF);
    for (std::uint32_t key = 0; key < 256; ++key)
        if (virtualKeyToKeyCode(key) == wanted)
            return std::uint16_t(key);
    return 0;
}

SDL_Rect workAreaOf(SDL_Window* window)
{
    // Without a window, or when SDL cannot tell the display and answers a negative index, the
    // first display is used.
    const int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_Rect work{0, 0, 0, 0};
    SDL_GetDisplayUsableBounds(index < 0 ? 0 : index, &work);
    return work;
}

SDL_Rect monitorOf(SDL_Window* window)
{
    const int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_Rect monitor{0, 0, 0, 0};
    SDL_GetDisplayBounds(index < 0 ? 0 : index, &monitor);
    return monitor;
}
} // namespace

Win32Window::Win32Window()
{
    mCursorController = new Win32CursorController(this);
}

Win32Window::~Win32Window()
{
    mAccelerators.clear();
    if (mWindowHandle)
        SDL_DestroyWindow(mWindowHandle);
    mWindowHandle = nullptr;
    if (mOwningManager)
        mOwningManager->unlinkWindow(this);
    mTarget = nullptr;
}

void* Win32Window::getNativeHandle(std::int32_t kind) const
{
    // Kind 1 answers the SDL_Window pointer, not a handle of the operating system.
    return kind == 1 ? mWindowHandle : nullptr;
}

void Win32Window::setVideoMode(const GFXVideoMode& mode)
{
    bool curtain = false;
    // The curtain is needed only when the window goes into or out of full screen. The test has to
    // run before mVideoMode takes the new mode, or the two would always be equal.
    if (mVideoMode.fullScreen != mode.fullScreen && mOwningManager)
    {
        Con::errorLine("Win32Window::setVideoMode - invoking curtain");
        mOwningManager->showCurtainWindow();
        curtain = true;
    }
    mVideoMode = mode;
    mMenuHost.setFullScreen(mode.fullScreen);
    mModeChanging = true;
    // Full screen detaches the window from its parent; windowed gives it back.
    if (mOwningManager)
    {
        // The parent has to be back before the windowed branch below runs, because
        // setClientSizeCentered asks the manager for it and places a child window at its parent's
        // origin instead of centring it.
        if (!mode.fullScreen && mSavedParent)
        {
            mOwningManager->setParentWindow(mSavedParent);
            mSavedParent = 0;
        }
        else if (mode.fullScreen && mOwningManager->getParentWindow())
        {
            mSavedParent = mOwningManager->getParentWindow();
            mOwningManager->setParentWindow(0);
        }
    }
    // An offscreen window takes the other branch even for a full-screen mode: it is only sized,
    // and mFullscreen stays false while mVideoMode still says full screen.
    if (mode.fullScreen && !mOffscreen)
    {
        if (mWindowHandle)
        {
            // The display mode is set before the switch, since it is the mode SDL uses for the
            // window once it is full screen.
            SDL_DisplayMode display{};
            const int index = SDL_GetWindowDisplayIndex(mWindowHandle);
            if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &display) == 0)
            {
                // Only the size changes; depth and refresh stay as the display has them.
                display.w = mode.resolution.x;
                display.h = mode.resolution.y;
                SDL_SetWindowDisplayMode(mWindowHandle, &display);
            }
            SDL_SetWindowFullscreen(mWindowHandle, SDL_WINDOW_FULLSCREEN);
            if (mDisplayed)
                SDL_ShowWindow(mWindowHandle);
        }
        if (mTarget)
            mTarget->resetForWindow();
        mFullscreen = true;
    }
    else
    {
        // Full screen has to be left first: SDL does not change the border of a full-screen
        // window, and the size set below is meant for the windowed form.
        if (mWindowHandle)
            SDL_SetWindowFullscreen(mWindowHandle, 0);
        if (mTarget)
            mTarget->resetForWindow();
        if (!mOffscreen && mWindowHandle)
            SDL_SetWindowBordered(mWindowHandle, mFramed ? SDL_TRUE : SDL_FALSE);
        // Sizes the window and replaces mVideoMode.resolution with the client size SDL then
        // reports, which can differ from the size asked for. The target is reset again for that
        // final size.
        setClientSizeCentered(mode.resolution);
        if (!mOffscreen && mDisplayed && mWindowHandle)
            SDL_ShowWindow(mWindowHandle);
        mFullscreen = false;
    }
    mModeChanging = false;
    // mOwningManager needs no test here, as curtain is set only when there is a manager.
    if (curtain)
        mOwningManager->hideCurtainWindow();
    if (mWindowHandle && !mOffscreen)
        SDL_RaiseWindow(mWindowHandle);
}

void Win32Window::setVideoModeFramed(const GFXVideoMode& mode, bool framed)
{
    // Stored first because setVideoMode reads it for the border and, through the centring, for
    // whether a window that is too large may shrink.
    mFramed = framed;
    setVideoMode(mode);
}

void Win32Window::setFullscreen(bool fullscreen)
{
    if (mFullscreen == fullscreen)
        return;
    // Set before the sizing below. This method changes the border, place and size; SDL's own
    // full-screen state is switched in setVideoMode.
    mFullscreen = fullscreen;
    if (fullscreen && !mOffscreen)
    {
        Con::printLine("Win32Window::setFullscreen (full) enter");
        if (mWindowHandle)
            SDL_SetWindowBordered(mWindowHandle, SDL_FALSE);
    }
    else
    {
        Con::printLine("Win32Window::setFullscreen (windowed) enter");
        if (!mOffscreen && mWindowHandle)
        {
            SDL_SetWindowBordered(mWindowHandle, mFramed ? SDL_TRUE : SDL_FALSE);
            SDL_SetWindowPosition(mWindowHandle, 0, 0);
            SDL_SetWindowSize(mWindowHandle, mVideoMode.resolution.x, mVideoMode.resolution.y);
            SDL_ShowWindow(mWindowHandle);
        }
        setClientSizeCentered(mVideoMode.resolution);
    }
    Con::printLine("Win32Window::setFullscreen exit");
}

void Win32Window::takeFocus()
{
    if (mWindowHandle)
        SDL_SetWindowInputFocus(mWindowHandle);
}

bool Win32Window::setTitle(const char* title)
{
    if (!mWindowHandle)
        return false;
    SDL_SetWindowTitle(mWindowHandle, title ? title : "");
    return true;
}

const char* Win32Window::getTitle() const
{
    if (!mWindowHandle)
        return nullptr;
    const char* title = SDL_GetWindowTitle(mWindowHandle);
    // An empty title answers null just like a missing window, so callers have to test the result
    // before printing it.
    if (!title || !*title)
        return nullptr;
    // The caption is read into 512 bytes.
    char buffer[512];
    // Copies at most 511 bytes and ends them with a zero; longer titles are cut. The string
    // table's copy is what is returned, since the buffer dies with this call.
    SDL_strlcpy(buffer, title, sizeof(buffer));
    return StringTable::get().insert(buffer);
}

void Win32Window::minimize()
{
    if (!mOffscreen && mWindowHandle)
        SDL_MinimizeWindow(mWindowHandle);
}

void Win32Window::maximize()
{
    if (!mOffscreen && mWindowHandle)
        SDL_MaximizeWindow(mWindowHandle);
}

void Win32Window::hide()
{
    if (!mOffscreen && mWindowHandle)
        SDL_HideWindow(mWindowHandle);
}

void Win32Window::show()
{
    if (!mOffscreen && mWindowHandle)
        SDL_ShowWindow(mWindowHandle);
}

void Win32Window::restore()
{
    if (!mOffscreen && mWindowHandle)
        SDL_RestoreWindow(mWindowHandle);
}

void Win32Window::resizeClientArea(const Point2I& size)
{
    // mVideoMode and the target are not touched here, unlike in setClientSizeCentered.
    if (!mWindowHandle || getClientSize() == size)
        return;
    // SDL sizes the client area; the frame follows it.
    SDL_SetWindowSize(mWindowHandle, size.x, size.y);
}

Point2I Win32Window::getClientSize() const
{
    int width = 0, height = 0;
    if (mWindowHandle)
        SDL_GetWindowSize(mWindowHandle, &width, &height);
    return Point2I(width, height);
}

void Win32Window::setWindowRect(const RectI& rect)
{
    if (!mWindowHandle)
        return;
    SDL_SetWindowPosition(mWindowHandle, rect.point.x, rect.point.y);
    SDL_SetWindowSize(mWindowHandle, rect.extent.x, rect.extent.y);
}

RectI Win32Window::getWindowRect() const
{
    int x = 0, y = 0, width = 0, height = 0;
    if (mWindowHandle)
    {
        // SDL reports the position and size of the client area, without the frame. That is why
        // clientToScreen and screenToClient can simply add or subtract this point.
        SDL_GetWindowPosition(mWindowHandle, &x, &y);
        SDL_GetWindowSize(mWindowHandle, &width, &height);
    }
    return RectI(x, y, width, height);
}

void Win32Window::moveTo(const Point2I& position)
{
    if (mWindowHandle)
        SDL_SetWindowPosition(mWindowHandle, position.x, position.y);
}

Point2I Win32Window::getWindowPosition() const
{
    return getWindowRect().point;
}

// Needs a window handle; both callers test it first.
void Win32Window::centreOnWorkArea(Point2I outer, bool shrinkAlways)
{
    const SDL_Rect work = workAreaOf(mWindowHandle);
    const SDL_Rect monitor = monitorOf(mWindowHandle);
    int x = work.w / 2 - outer.x / 2;
    int y = work.h / 2 - outer.y / 2;
    x = x > 0 ? x : 0;
    y = y > 0 ? y : 0;
    // A window a little larger than the work area ends at its edge instead.
    if (shrinkAlways || mFramed)
    {
        // With a work area 1920 wide on a monitor 1920 wide, a window of 1924 starts at x 0 and is
        // cut to 1920, as 1924 is within the monitor's width plus 4. One of 2000 is past that
        // limit and keeps its width. Height follows the same rule.
        if (x + outer.x > work.w && x + outer.x <= monitor.w + 4)
            outer.x = work.w - x;
        if (y + outer.y > work.h && y + outer.y <= monitor.h + 4)
            outer.y = work.h - y;
    }
    SDL_SetWindowSize(mWindowHandle, outer.x, outer.y);
    SDL_SetWindowPosition(mWindowHandle, x, y);
    // The size is read back rather than copied from outer, because the window system may have
    // granted another one.
    mVideoMode.resolution = getClientSize();
    if (mTarget)
        mTarget->resetForWindow();
}

void Win32Window::takeUserResize(const Point2I& size)
{
    // The size event of a mode change arrives after the change, when the
    // mode already holds that size: it changes nothing and resets nothing.
    if (mFullscreen || size.x <= 0 || size.y <= 0 || size == mVideoMode.resolution)
        return;
    // Keeping the new size makes a repeated event for it return at the test above, without a
    // second reset.
    mVideoMode.resolution = size;
    if (mTarget)
    {
        const char* title = getTitle();
        Con::warnLine("SDL window '%s' - resetting the device for its new size, %dx%d.", title ? title : "",
                      size.x, size.y);
        mTarget->resetForWindow();
    }
}

void Win32Window::centerOnMonitor()
{
    if (mWindowHandle)
        centreOnWorkArea(getWindowRect().extent, true);
}

bool Win32Window::setClientSizeCentered(const Point2I& size)
{
    if (!mWindowHandle)
        return false;
    // Id 0 means no parent. An id SDL no longer knows gives a null window, and the call then
    // centres on the work area like a window without a parent.
    const std::uint32_t parent = mOwningManager ? mOwningManager->getParentWindow() : 0;
    if (SDL_Window* parentWindow = parent ? SDL_GetWindowFromID(parent) : nullptr)
    {
        // A child window sits at its parent's origin.
        int x = 0, y = 0;
        SDL_GetWindowPosition(parentWindow, &x, &y);
        SDL_SetWindowSize(mWindowHandle, size.x, size.y);
        SDL_SetWindowPosition(mWindowHandle, x, y);
        mVideoMode.resolution = getClientSize();
        if (mTarget)
            mTarget->resetForWindow();
        return true;
    }
    centreOnWorkArea(size, false);
    return true;
}

Point2I Win32Window::clientToScreen(const Point2I& point) const
{
    const RectI rect = getWindowRect();
    return point + rect.point;
}

Point2I Win32Window::screenToClient(const Point2I& point) const
{
    const RectI rect = getWindowRect();
    return point - rect.point;
}

bool Win32Window::isShowing() const
{
    if (!mWindowHandle)
        return false;
    if (mOffscreen)
        return true;
    // A minimized window can still carry the shown flag, so both flags are tested.
    const Uint32 flags = SDL_GetWindowFlags(mWindowHandle);
    return (flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_MINIMIZED);
}

bool Win32Window::hasFocus() const
{
    // An offscreen window counts as focused at all times, whatever setNativeFocus was told.
    return mOffscreen || mNativeFocus;
}

bool Win32Window::isMinimized() const
{
    if (mOffscreen)
        return false;
    return mWindowHandle && (SDL_GetWindowFlags(mWindowHandle) & SDL_WINDOW_MINIMIZED);
}

bool Win32Window::isMaximized() const
{
    if (mOffscreen)
        return true;
    return mWindowHandle && (SDL_GetWindowFlags(mWindowHandle) & SDL_WINDOW_MAXIMIZED);
}

void Win32Window::setMinimumSize(const Point2I& size)
{
    // The base class stores the value first; applySizeLimits then reads it from the members.
    PlatformWindow::setMinimumSize(size);
    applySizeLimits();
}

void Win32Window::setSizeLocked(bool locked)
{
    PlatformWindow::setSizeLocked(locked);
    applySizeLimits();
}

void Win32Window::applySizeLimits()
{
    if (!mWindowHandle)
        return;
    Point2I smallest(0, 0);
    // One axis above zero is enough for the minimum to count. A minimum of (640, 0) reaches SDL as
    // 640 by 1, since a zero is raised to 1 below.
    if (mMinimumSize.x * mMinimumSize.x + mMinimumSize.y * mMinimumSize.y > 0)
        smallest = mMinimumSize;
    // SDL takes no zero maximum; 0 there means no limit of ours.
    Point2I largest(16384, 16384);
    // A lock overrides the minimum size: with both limits at the locked size, say 800 by 600, the
    // user has no room to resize.
    if (mSizeLocked)
        smallest = largest = mLockedSize;
    SDL_SetWindowMinimumSize(mWindowHandle, smallest.x > 0 ? smallest.x : 1, smallest.y > 0 ? smallest.y : 1);
    SDL_SetWindowMaximumSize(mWindowHandle, largest.x > 0 ? largest.x : 1, largest.y > 0 ? largest.y : 1);
}

void Win32Window::setTextInput(bool textInput)
{
    PlatformWindow::setTextInput(textInput);
    if (!mWindowHandle)
        return;
    // SDL's text input is one switch for the whole program, not one for each window, so the last
    // call decides.
    if (textInput)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void Win32Window::lockMouse(bool lock)
{
    if (mOffscreen)
        return;
    // Returns when nothing would change. A lock that was asked for but not yet taken passes both
    // tests, so a later call can complete or cancel it.
    if ((!lock && !mMouseLocked && !mMouseLockRequested) || (lock && mMouseLocked && mMouseLockRequested))
        return;
    // Without focus a lock is only remembered in mMouseLockRequested, and the pointer stays free.
    // Releasing works with or without focus.
    if (hasFocus() || !lock)
    {
        if (!lock)
        {
            mMouseLocked = false;
            mMouseLockRequested = false;
            if (mWindowHandle)
                SDL_SetWindowGrab(mWindowHandle, SDL_FALSE);
            // The pointer goes back to where the lock found it before it is shown again. The
            // queued moves are dropped after the jump, so that it is not taken for movement by the
            // user.
            setCursorPosition(mSavedCursorPos.x, mSavedCursorPos.y);
            removeQueuedMouseMoves();
            setCursorVisible(true);
            return;
        }
        mMouseLocked = true;
        // Has to be read before the pointer is centred below, or the release would put it back at
        // the centre.
        mSavedCursorPos = getCursorPosition();
        setCursorVisible(false);
        if (mWindowHandle)
            SDL_SetWindowGrab(mWindowHandle, SDL_TRUE);
        removeQueuedMouseMoves();
        const RectI rect = getWindowRect();
        // The middle of the client area: a window at (100, 50) of 800 by 600 puts the pointer at
        // (500, 350).
        setCursorPosition(rect.point.x + rect.extent.x / 2, rect.point.y + rect.extent.y / 2);
    }
    mMouseLockRequested = lock;
}

void Win32WindowMenuHost::addAccelerators(const std::vector<AcceleratorBinding>& bindings)
{
    NativeMenuHost::addAccelerators(bindings);
    // The window's own table is the one translateAccelerator searches, so a binding given only to
    // the base class would not fire from there.
    mWindow.addAccelerators(bindings);
}

void Win32WindowMenuHost::removeAccelerators(const std::vector<AcceleratorBinding>& bindings)
{
    NativeMenuHost::removeAccelerators(bindings);
    mWindow.removeAccelerators(bindings);
}

void Win32Window::addAccelerators(const std::vector<AcceleratorBinding>& bindings)
{
    for (const AcceleratorBinding& binding : bindings)
    {
        Accelerator entry;
        entry.flags = acceleratorFlags(binding.modifiers);
        entry.key = virtualKeyOf(binding.keyCode);
        // Only the low 16 bits of the command id are kept, so two ids that differ above them count
        // as the same command here and in removeAccelerators.
        entry.command = std::uint16_t(binding.commandId & 0xFFFF);
        bool placed = false;
        // A known command keeps its place in the table and takes the new keys. Its keys are not
        // compared with those of other commands; that test is for new entries only.
        for (Accelerator& existing : mAccelerators)
            if (existing.command == entry.command)
            {
                existing.flags = entry.flags;
                existing.key = entry.key;
                placed = true;
                break;
            }
        if (placed)
            continue;
        bool taken = false;
        for (const Accelerator& existing : mAccelerators)
            if (existing.flags == entry.flags && existing.key == entry.key)
                taken = true;
        if (!taken)
            mAccelerators.push_back(entry);
    }
}

void Win32Window::removeAccelerators(const std::vector<AcceleratorBinding>& bindings)
{
    for (const AcceleratorBinding& binding : bindings)
    {
        const std::uint16_t command = std::uint16_t(binding.commandId & 0xFFFF);
        // The loop stops right after erase, which moves the later entries down. A binding listed
        // twice removes up to two entries of its command.
        for (std::uint32_t i = 0; i < mAccelerators.size(); ++i)
            if (mAccelerators[i].command == command)
            {
                mAccelerators.erase(i);
                break;
            }
    }
}

bool Win32Window::translateAccelerator(std::uint32_t virtualKey, std::uint32_t windowModifiers)
{
    if (mAccelerators.empty() || !mWindowHandle || !mAcceleratorsEnabled)
        return false;
    // Built to equal a whole entry, so extra modifiers prevent a match: Control with a key is
    // stored as 0x09, and holding Shift as well gives 0x0D, which does not fire it.
    std::uint8_t held = Accelerator::VirtualKey;
    if (windowModifiers & (IM_LSHIFT | IM_RSHIFT))
        held |= Accelerator::Shift;
    if (windowModifiers & (IM_LCTRL | IM_RCTRL))
        held |= Accelerator::Control;
    if (windowModifiers & (IM_LALT | IM_RALT))
        held |= Accelerator::Alt;
    const Accelerator* match = nullptr;
    // The first match wins, so the order of the table decides if two entries share their keys.
    for (const Accelerator& entry : mAccelerators)
        if (entry.key == virtualKey && entry.flags == held)
        {
            match = &entry;
            break;
        }
    if (!match)
        return false;
    // The command goes to the menus of the menu bar, first taker wins.
    Platform::getState().nativeDialogOpen = 0;
    if (NativeMenu* bar = getMenuBar())
    {
        for (std::uint32_t i = 0; i < bar->getItemCount(); ++i)
        {
            const NativeMenuItem* item = bar->itemAt(std::int32_t(i));
            // The itemData of a menu bar item must be a PopupMenu or null, as the cast does not
            // check it.
            PopupMenu* menu = item ? static_cast<PopupMenu*>(item->itemData) : nullptr;
            if (!menu)
                continue;
            // Cleared before each menu is asked, because the flag is shared by all menus and an
            // old true would end the search after the first one.
            PopupMenu::smMenuCommandHandled = false;
            PopupMenu::popupMenuEvent().trigger(menu->getMenuTag(), match->command);
            if (PopupMenu::smMenuCommandHandled)
                break;
        }
    }
    // The press counts as used once an accelerator matched, even if there is no menu bar or no
    // menu took the command.
    return true;
}

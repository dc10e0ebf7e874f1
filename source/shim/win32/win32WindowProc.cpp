/*
 * Turns SDL events into signals and calls on the window they belong to. dispatchWindowMessage is
 * the entry: quit, display and controller events are handled first, as they concern no single
 * window, and the rest find their window by SDL id and go to a handler for their kind. Button,
 * capture and saved focus state sits in file-level variables shared by all windows.
 * clearDispatchState returns that state to its start values.
 */
#include "shim/win32/win32WindowProc.h"

#include "console/console.h"
#include "core/process.h"
#include "core/strings/unicode.h"
#include "core/util/journal/journal.h"
#include "platform/input/input.h"
#include "shim/input/sdlInput.h"
#include "shim/sdlHeaders.h"
#include "shim/win32/win32CursorController.h"
#include "shim/win32/win32Window.h"
#include "shim/win32/win32WindowManager.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/windowKeys.h"

namespace
{
// Indexed as dispatchButton numbers the buttons: 0 left, 1 right, 2 middle.
bool gButtonDown[3] = {false, false, false};
bool gCaptured = false;
// Cursor and lock state taken at focus loss and put back at the next gain. The start values,
// visible and unlocked, leave nothing to restore on the first gain.
bool gFocusSavedCursorVisible = true;
bool gFocusSavedMouseLock = false;

// Maps an SDL scancode to a Windows virtual key and a set-1 scan code. The extended flag tells
// apart keys that share both: Return and keypad Enter are 0x0D with 0x1C, and only keypad Enter is
// extended.
struct KeyEntry
{
    SDL_Scancode scancode;
    std::uint8_t virtualKey;
    std::uint8_t scanCode;
    bool extended;
};

// Keys outside the letter, digit and function-key runs, with their set-1 scan codes.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08, 0x0E, false},   {SDL_SCANCODE_TAB, 0x09, 0x0F, false},
    {SDL_SCANCODE_RETURN, 0x0D, 0x1C, false},      {SDL_SCANCODE_KP_ENTER, 0x0D, 0x1C, true},
    {SDL_SCANCODE_LSHIFT, 0x10, 0x2A, false},      {SDL_SCANCODE_RSHIFT, 0x10, 0x36, false},
    {SDL_SCANCODE_LCTRL, 0x11, 0x1D, false},       {SDL_SCANCODE_RCTRL, 0x11, 0x1D, true},
    {SDL_SCANCODE_LALT, 0x12, 0x38, false},        {SDL_SCANCODE_RALT, 0x12, 0x38, true},
    {SDL_SCANCODE_PAUSE, 0x13, 0x45, false},       {SDL_SCANCODE_CAPSLOCK, 0x14, 0x3A, false},
    {SDL_SCANCODE_ESCAPE, 0x1B, 0x01, false},      {SDL_SCANCODE_SPACE, 0x20, 0x39, false},
    {SDL_SCANCODE_PAGEUP, 0x21, 0x49, true},       {SDL_SCANCODE_PAGEDOWN, 0x22, 0x51, true},
    {SDL_SCANCODE_END, 0x23, 0x4F, true},          {SDL_SCANCODE_HOME, 0x24, 0x47, true},
    {SDL_SCANCODE_LEFT, 0x25, 0x4B, true},         {SDL_SCANCODE_UP, 0x26, 0x48, true},
    {SDL_SCANCODE_RIGHT, 0x27, 0x4D, true},        {SDL_SCANCODE_DOWN, 0x28, 0x50, true},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C, 0x37, true},  {SDL_SCANCODE_INSERT, 0x2D, 0x52, true},
    {SDL_SCANCODE_DELETE, 0x2E, 0x53, true},       {SDL_SCANCODE_HELP, 0x2F, 0x00, false},
    {SDL_SCANCODE_0, 0x30, 0x0B, false},           {SDL_SCANCODE_LGUI, 0x5B, 0x5B, true},
    {SDL_SCANCODE_RGUI, 0x5C, 0x5C, true},         {SDL_SCANCODE_APPLICATION, 0x5D, 0x5D, true},
    {SDL_SCANCODE_KP_0, 0x60, 0x52, false},        {SDL_SCANCODE_KP_MULTIPLY, 0x6A, 0x37, false},
    {SDL_SCANCODE_KP_PLUS, 0x6B, 0x4E, false},     {SDL_SCANCODE_KP_MINUS, 0x6D, 0x4A, false},
    {SDL_SCANCODE_KP_PERIOD, 0x6E, 0x53, false},   {SDL_SCANCODE_KP_DIVIDE, 0x6F, 0x35, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, 0x45, true}, {SDL_SCANCODE_SCROLLLOCK, 0x91, 0x46, false},
    {SDL_SCANCODE_SEMICOLON, 0xBA, 0x27, false},   {SDL_SCANCODE_EQUALS, 0xBB, 0x0D, false},
    {SDL_SCANCODE_COMMA, 0xBC, 0x33, false},       {SDL_SCANCODE_MINUS, 0xBD, 0x0C, false},
    {SDL_SCANCODE_PERIOD, 0xBE, 0x34, false},      {SDL_SCANCODE_SLASH, 0xBF, 0x35, false},
    {SDL_SCANCODE_GRAVE, 0xC0, 0x29, false},       {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0x1A, false},
    {SDL_SCANCODE_BACKSLASH, 0xDC, 0x2B, false},   {SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0x1B, false},
    {SDL_SCANCODE_APOSTROPHE, 0xDE, 0x28, false},  {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, 0x56, false},
};

// Set-1 scan codes of the letters A..Z and of the digits 1..9.
constexpr std::uint8_t kLetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                               0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                               0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The order matters: the text of a press leaves the queue first, then the accelerators are offered
// the key, and only a key they leave goes to translateKeyMessage together with its characters.
void dispatchKey(Win32Window& window, const SDL_KeyboardEvent& key)
{
    std::uint32_t virtualKey = 0, scanCode = 0;
    bool extended = false;
    if (!scancodeToVirtualKey(key.keysym.scancode, &virtualKey, &scanCode, &extended))
        return;
    const bool down = key.type == SDL_KEYDOWN;
    // Laid out like the lParam of a Windows key message: scan code from bit 16, extended flag at
    // bit 24, bit 30 for a repeat. Right Ctrl held down gives 0x1D << 16, 1 << 24 and 1 << 30,
    // together 0x411D0000.
    const std::uint64_t lParam = (std::uint64_t(scanCode) << 16) | (std::uint64_t(extended) << 24) |
                                 (std::uint64_t(key.repeat ? 1 : 0) << 30);
    // The characters of a press arrive as the text-input event right behind it.
    char16_t characters[64];
    std::uint32_t count = 0;
    SDL_Event next;
    // Looks at the very next queued event without removing it. Text further back may belong to a
    // later press and must not be joined to this one.
    if (down && window.isTextInput() &&
        SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
        next.type == SDL_TEXTINPUT)
    {
        // Taken even if an accelerator then claims the press; left in the queue, the text would
        // reach dispatchText and type the shortcut's character as well.
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
        // Makes sure the conversion finds an end. A UTF-8 byte yields at most one UTF-16 unit, so
        // the text of one SDL event fits in 64.
        next.text.text[sizeof(next.text.text) - 1] = '\0';
        count = utf8ToUtf16(next.text.text, characters, 64);
    }
    // A press the accelerator table takes is finished there.
    if (down && window.translateAccelerator(virtualKey, getWindowModifierState()))
        return;
    translateKeyMessage(&window, down, virtualKey, lParam, characters, count);
}

// Text an input method or a compose sequence produced, with no key press
// of its own in front of it.
void dispatchText(Win32Window& window, SDL_TextInputEvent text)
{
    if (!window.isTextInput())
        return;
    // The event was passed by value, so the terminator is written into a local copy.
    text.text[sizeof(text.text) - 1] = '\0';
    char16_t characters[64];
    const std::uint32_t count = utf8ToUtf16(text.text, characters, 64);
    raiseCharacters(&window, characters, count);
}

// The signal carries one of two things: client coordinates while the mouse is free, or, while it
// is locked, the offset from the window's centre, to which the pointer is then returned.
void dispatchMotion(Win32Window& window, const SDL_MouseMotionEvent& motion)
{
    // A window that wants the lock but lacks the focus must not pull the pointer to its centre, so
    // its motions are dropped.
    if (window.isMouseLockRequested() && !window.hasFocus())
        return;
    if (window.getCursorController())
        window.getCursorController()->refreshCursor();
    std::int32_t x = motion.x, y = motion.y;
    window.lockMouse(window.isMouseLockRequested());
    if (window.isMouseLocked())
    {
        if (window.isCursorVisible())
            window.setCursorVisible(false);
        const RectI rect = window.getWindowRect();
        const Point2I centre(rect.point.x + rect.extent.x / 2, rect.point.y + rect.extent.y / 2);
        // For a borderless 800x600 window at (100, 100) the centre is (500, 400). A motion at
        // client (410, 305) is (510, 405) on screen and goes out as (10, 5).
        const Point2I screen = window.clientToScreen(Point2I(x, y));
        if (!(screen == centre))
            window.setCursorPosition(centre.x, centre.y);
        x = screen.x - centre.x;
        y = screen.y - centre.y;
    }
    else if (auto* cursor = static_cast<Win32CursorController*>(window.getCursorController()))
        cursor->notePointerAt(window.clientToScreen(Point2I(motion.x, motion.y)));
    // Pop-up menus open at the cursor.
    if (NativeMenuHost* host = window.getMenuHost())
    {
        // Worked out from the event again, since x and y may hold an offset by now.
        const Point2I cursor = window.clientToScreen(Point2I(motion.x, motion.y));
        const Point2I origin = window.clientToScreen(Point2I(0, 0));
        host->cursorX = cursor.x;
        host->cursorY = cursor.y;
        host->clientOriginX = origin.x;
        host->clientOriginY = origin.y;
    }
    window.mouseMoveSignal.trigger(window.getId(), getWindowModifierState(), x, y, window.isMouseLocked());
}

void dispatchButton(Win32Window& window, const SDL_MouseButtonEvent& button)
{
    std::uint16_t index = 0;
    switch (button.button)
    {
    case SDL_BUTTON_LEFT:
        index = 0;
        break;
    case SDL_BUTTON_RIGHT:
        index = 1;
        break;
    case SDL_BUTTON_MIDDLE:
        index = 2;
        break;
    // Other buttons, such as side buttons, raise no signal and leave the capture state alone.
    default:
        return;
    }
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    // A press is where it happened, also when no motion came before it (the
    // pointer rested where the window opened under it).
    if (!window.isMouseLocked() && !window.isMouseLockRequested())
    {
        if (auto* cursor = static_cast<Win32CursorController*>(window.getCursorController()))
            cursor->notePointerAt(window.clientToScreen(Point2I(button.x, button.y)));
        // The button signal carries no position, so listeners are given it first. Under a lock
        // they expect offsets, and a client position would be read as a large movement.
        window.mouseMoveSignal.trigger(window.getId(), getWindowModifierState(), button.x, button.y, false);
    }
    gButtonDown[index] = down;
    // Capture starts with the first button down and ends when the last is up, so a drag that
    // leaves the window still reports its release. Left down, right down, left up keeps it; right
    // up ends it.
    if (down && !gCaptured)
    {
        SDL_CaptureMouse(SDL_TRUE);
        gCaptured = true;
    }
    if (!down && !gButtonDown[0] && !gButtonDown[1] && !gButtonDown[2] && gCaptured)
    {
        SDL_CaptureMouse(SDL_FALSE);
        gCaptured = false;
    }
    window.buttonSignal.trigger(window.getId(), getWindowModifierState(), down ? 1u : 2u, index);
}

void dispatchWindowEvent(Win32Window& window, const SDL_WindowEvent& event)
{
    switch (event.event)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // A key held while the focus changes may send its release to another window, so the key
        // state starts afresh on both gain and loss.
        resetKeyboardState();
        window.setNativeFocus(true);
        if (!gFocusSavedCursorVisible)
            window.setCursorVisible(false);
        if (gFocusSavedMouseLock)
            window.lockMouse(true);
        window.setInBackground(false);
        window.appSignal.trigger(window.getId(), AppFocusGained);
        // The devices wake after the window has told its listeners.
        Input::activate();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        resetKeyboardState();
        if (window.isMouseLocked())
        {
            window.setNativeFocus(false);
            window.lockMouse(false);
            window.lockMouse(true);
        }
        window.setNativeFocus(false);
        // The devices stop before the cursor and the window learn of the loss.
        Input::deactivate();
        // Saved before the cursor is shown, and the lock likewise before it is let go. Read any
        // later, both would look like the defaults and the next gain would restore nothing.
        gFocusSavedCursorVisible = window.isCursorVisible();
        if (!gFocusSavedCursorVisible)
            window.setCursorVisible(true);
        gFocusSavedMouseLock = window.isMouseLocked();
        if (gFocusSavedMouseLock)
            window.lockMouse(false);
        window.setInBackground(true);
        window.appSignal.trigger(window.getId(), AppFocusLost);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // Only passes the request on; the window is not closed here. During journal playback a
        // shutdown is requested as well.
        window.appSignal.trigger(window.getId(), AppCloseRequest);
        if (Journal::IsPlaying())
            Process::requestShutdown(0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    {
        // A size change from a running mode change is not a user's resize, and live sizes are
        // ignored during journal playback.
        if (window.isModeChanging() || Journal::IsPlaying())
            break;
        // The size the window has now, not the event's: an event queued
        // before a mode change (a window manager's answer to the old size)
        // can come after it, and would shrink a full-screen canvas back.
        const Point2I size = window.getClientSize();
        if (size.x <= 0 || size.y <= 0)
            break;
        window.resizeSignal.trigger(window.getId(), size.x, size.y);
        // A user's resize changes the mode as a mode change would.
        window.takeUserResize(size);
        // Motions still queued were measured against the old size.
        removeQueuedMouseMoves();
        if (window.isMouseLocked())
        {
            // The centre has moved with the size. The pointer follows, or the next motion would
            // report that shift as mouse movement.
            const RectI rect = window.getWindowRect();
            window.setCursorPosition(rect.point.x + rect.extent.x / 2, rect.point.y + rect.extent.y / 2);
        }
        break;
    }
    default:
        break;
    }
}

// The depth a window's display shows now, in whole bytes per pixel as the
// engine's video modes count it (a 24-bit desktop stored in 4 bytes is 32).
std::int32_t displayDepthOf(Win32Window& window)
{
    const int display = window.getHwnd() ? SDL_GetWindowDisplayIndex(window.getHwnd()) : -1;
    SDL_DisplayMode mode{};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return -1;
    // Rounds up to the storage size: a 15-bit desktop kept in 2 bytes gives 16.
    return std::int32_t(SDL_BYTESPERPIXEL(mode.format)) * 8;
}

// A shown window whose mode no longer matches its display's depth gets its
// device target made again.
void resetTargetsOnDepthChange(Win32WindowManager& manager)
{
    // getWindows fills a separate list, so the loop does not walk the manager's links while
    // targets are being reset.
    Vector<PlatformWindow*> windows;
    manager.getWindows(windows);
    for (PlatformWindow* each : windows)
    {
        auto* window = static_cast<Win32Window*>(each);
        if (window->isOffscreen() || !window->isShowing() || window->isModeChanging())
            continue;
        const std::int32_t depth = displayDepthOf(*window);
        // displayDepthOf returns -1 when it cannot tell, which is no reason to reset a device.
        if (depth <= 0 || depth == std::int32_t(window->currentVideoMode().bitDepth))
            continue;
        const char* title = window->getTitle();
        Con::warnLine("SDL window '%s' - resetting the device for the display's new colour depth, %d bits.",
                      title ? title : "", int(depth));
        if (GFXWindowTarget* target = window->getTarget())
            target->resetForWindow();
    }
}
} // namespace

// Letters, digits 1 to 9, function keys and keypad digits 1 to 9 are computed from runs of
// consecutive SDL scancodes; the rest are searched in kKeys. When it returns false only extended
// has been written, so callers must not read the other two.
bool scancodeToVirtualKey(std::int32_t scancode, std::uint32_t* virtualKey, std::uint32_t* scanCode,
                          bool* extended)
{
    *extended = false;
    // Virtual keys follow the alphabet but scan codes follow the keyboard's rows, hence the table.
    // Q, at index 16, gives 0x41 + 16 = 0x51 and scan code 0x10.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    {
        *virtualKey = 0x41 + (scancode - SDL_SCANCODE_A);
        *scanCode = kLetterScanCodes[scancode - SDL_SCANCODE_A];
        return true;
    }
    // SDL places 0 after 9, which does not fit this formula, so 0 has its own row in kKeys. Key 5
    // gives 0x35 and scan code 0x06.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    {
        *virtualKey = 0x31 + (scancode - SDL_SCANCODE_1);
        *scanCode = 0x02 + (scancode - SDL_SCANCODE_1);
        return true;
    }
    // The scan codes jump after F10: F10 gives 0x44 and F11 gives 0x57.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    {
        *virtualKey = 0x70 + (scancode - SDL_SCANCODE_F1);
        *scanCode = scancode <= SDL_SCANCODE_F10 ? 0x3B + (scancode - SDL_SCANCODE_F1)
                                                 : 0x57 + (scancode - SDL_SCANCODE_F11);
        return true;
    }
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
    {
        *virtualKey = 0x61 + (scancode - SDL_SCANCODE_KP_1);
        // Keypad 7 and Home share scan code 0x47; only Home, found in kKeys, is extended.
        constexpr std::uint8_t kPad[9] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        *scanCode = kPad[scancode - SDL_SCANCODE_KP_1];
        return true;
    }
    for (const KeyEntry& entry : kKeys)
        if (entry.scancode == scancode)
        {
            *virtualKey = entry.virtualKey;
            *scanCode = entry.scanCode;
            *extended = entry.extended;
            return true;
        }
    return false;
}

// Returns true on each path, for handled and ignored events alike.
bool dispatchWindowMessage(Win32WindowManager& manager, const SDL_Event& event)
{
    if (event.type == SDL_QUIT)
    {
        Process::requestShutdown(0);
        return true;
    }
    // A display added, removed or re-arranged changes the monitor list.
    if (event.type == SDL_DISPLAYEVENT)
    {
        manager.enumerateMonitors();
        resetTargetsOnDepthChange(manager);
        return true;
    }
    // Game controllers keep their slots; a new one takes the first free slot.
    if (event.type == SDL_CONTROLLERDEVICEADDED || event.type == SDL_CONTROLLERDEVICEREMOVED)
    {
        SdlInput::refreshGamepadSlots();
        return true;
    }
    // Each event type keeps its window id in its own member of the union, so the id is read by
    // type first and the window is then looked up in one place.
    std::uint32_t sdlId = 0;
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        sdlId = event.window.windowID;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        sdlId = event.key.windowID;
        break;
    case SDL_TEXTINPUT:
        sdlId = event.text.windowID;
        break;
    case SDL_MOUSEMOTION:
        sdlId = event.motion.windowID;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        sdlId = event.button.windowID;
        break;
    case SDL_MOUSEWHEEL:
        sdlId = event.wheel.windowID;
        break;
    default:
        return true;
    }
    Win32Window* window = manager.findWindowBySdlId(sdlId);
    // Offscreen windows produce no input; a gone window raises nothing.
    if (!window || window->isOffscreen())
        return true;
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        dispatchWindowEvent(*window, event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        dispatchKey(*window, event.key);
        break;
    case SDL_TEXTINPUT:
        dispatchText(*window, event.text);
        break;
    case SDL_MOUSEMOTION:
        dispatchMotion(*window, event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        dispatchButton(*window, event.button);
        break;
    case SDL_MOUSEWHEEL:
        // One notch is 120, as wheel deltas count elsewhere.
        window->wheelSignal.trigger(window->getId(), getWindowModifierState(), event.wheel.x * 120,
                                    event.wheel.y * 120);
        break;
    default:
        break;
    }
    return true;
}

void removeQueuedMouseMoves()
{
    // Drops the queued motions of all windows, not only those of the window being resized.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_FlushEvent(SDL_MOUSEMOTION);
}

bool isMouseCaptured()
{
    return gCaptured;
}

// The manager's destructor calls this while SDL's video may still be up, so that a held capture
// can be given back. A manager made later then starts with no button down and no focus state from
// an old window.
void clearDispatchState()
{
    gButtonDown[0] = gButtonDown[1] = gButtonDown[2] = false;
    // Without SDL's video there is nothing to release, but the flag below is cleared all the same.
    if (gCaptured && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_FALSE);
    gCaptured = false;
    gFocusSavedCursorVisible = true;
    gFocusSavedMouseLock = false;
    resetKeyboardState();
}

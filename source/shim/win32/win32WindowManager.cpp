/*
 * Runs windows, monitors, message boxes and the event pump on SDL's video subsystem. A single
 * manager, made by the first get() and freed by destroy(), keeps its windows in a linked list with
 * the newest at the head. SDL's video starts late: whatever needs a display goes through
 * isVideoReady, which tries the start once, picks the message box responder and fills the monitor
 * list. The process signal calls pumpMessages, which passes SDL's events to dispatchWindowMessage
 * and then triggers the windows' idle signals. On teardown, windows, cursors and dispatch state go
 * before SDL's video quits.
 */
#include "shim/win32/win32WindowManager.h"

#include <strings.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "core/process.h"
#include "gfx/gfxDevice.h"
#include "platform/dialogs/platformMessageBox.h"
#include "platform/platformAssert.h"
#include "shim/d3d9/gl/glContext.h"
#include "shim/sdlHeaders.h"
#include "shim/sdlVideoStart.h"
#include "shim/win32/win32CursorController.h"
#include "shim/win32/win32Window.h"
#include "shim/win32/win32WindowProc.h"
#include "windowmanager/splashWindow.h"

namespace
{
PlatformWindowManager* gManager = nullptr;

constexpr const char* kProductTitle = "Vorlith";

// Starts SDL's video; without a display (no driver chosen and none works)
// the offscreen driver serves, so headless runs still get windows.
bool startVideo()
{
    // Without a display server every native driver would only be probed to
    // fail (and print its complaints): a headless run goes straight to the
    // offscreen driver, unless SDL_VIDEODRIVER names one.
    const bool headless = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    if (headless && !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // SDL starts with text input on; it stays off until a window asks for
    // it (a text field takes the focus), so that plain keys are only keys.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
    {
        SDL_StopTextInput();
        return true;
    }
    // The fallback is only for runs that named no driver. When SDL_VIDEODRIVER is set and its
    // driver fails, control drops to the error line and the caller gets false.
    if (!std::getenv("SDL_VIDEODRIVER") && SDL_VideoInit("offscreen") == 0 &&
        SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
    {
        SDL_StopTextInput();
        return true;
    }
    Con::errorLine("Win32WindowManager - cannot start the video system: %s", SDL_GetError());
    return false;
}

using PumpDelegate = Process::ProcessSignal::DelegateSig;

// A real box on a real display; offscreen and dummy drivers have none, and
// boxes there take the headless answer.
Platform::NativeAnswer showSdlMessageBox(const Platform::MessageBoxRequest& request)
{
    using Platform::NativeAnswer;
    using Platform::NativeButtons;
    struct Set
    {
        NativeButtons buttons;
        NativeAnswer answers[3];
        int count;
    };
    static constexpr Set kSets[] = {
        {NativeButtons::Ok, {NativeAnswer::Ok}, 1},
        {NativeButtons::OkCancel, {NativeAnswer::Ok, NativeAnswer::Cancel}, 2},
        {NativeButtons::RetryCancel, {NativeAnswer::Retry, NativeAnswer::Cancel}, 2},
        {NativeButtons::YesNo, {NativeAnswer::Yes, NativeAnswer::No}, 2},
        {NativeButtons::YesNoCancel, {NativeAnswer::Yes, NativeAnswer::No, NativeAnswer::Cancel}, 3},
        {NativeButtons::AbortRetryIgnore,
         {NativeAnswer::Abort, NativeAnswer::Retry, NativeAnswer::Ignore},
         3},
    };
    // A layout that matches no entry keeps the first one, a single Ok button.
    const Set* set = &kSets[0];
    for (const Set& candidate : kSets)
        if (candidate.buttons == request.buttons)
            set = &candidate;
    SDL_MessageBoxButtonData buttons[3] = {};
    for (int i = 0; i < set->count; ++i)
    {
        // The button id is the index into answers, so the pressed id turns straight back into an
        // answer. For YesNo, id 0 is Yes and id 1 is No, and a pressed value of 1 returns
        // NativeAnswer::No.
        buttons[i].buttonid = i;
        buttons[i].text = Platform::getNativeAnswerName(set->answers[i]);
        if (i == request.defaultButton)
            buttons[i].flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if (request.icon == Platform::NativeIcon::Warning)
        flags = SDL_MESSAGEBOX_WARNING;
    else if (request.icon == Platform::NativeIcon::Error)
        flags = SDL_MESSAGEBOX_ERROR;
    // find() rather than get(), so a box does not create a manager just to look for an owner. The
    // owner is the newest window, as getFirstWindow returns the list head.
    PlatformWindowManager* manager = PlatformWindowManager::find();
    PlatformWindow* owner = request.hasOwner && manager ? manager->getFirstWindow() : nullptr;
    const SDL_MessageBoxData data{
        flags,         owner ? static_cast<SDL_Window*>(owner->getNativeHandle(1)) : nullptr,
        request.title, request.text,
        set->count,    buttons,
        nullptr};
    // SDL reports -1 when the box is closed without a button. That case, a failed call and an id
    // outside the set all come back as None.
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0 || pressed >= set->count)
        return NativeAnswer::None;
    return set->answers[pressed];
}

bool hasRealDisplay()
{
    // SDL gives a null name until its video is up, and that counts as no real display.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

bool isHeadlessDriver(const char* driver)
{
    return driver && (strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0);
}

// Whether the video system, once started, can be on a real display; told
// without starting it (startVideo takes the offscreen driver otherwise).
bool mayHaveRealDisplay()
{
    if (isHeadlessDriver(std::getenv("SDL_VIDEODRIVER")))
        return false;
    // Only the presence of the variables counts, not whether a display answers; hasRealDisplay
    // settles that after the start.
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}

// The first box starts the video system to learn whether it is on a real
// display; the start replaces this responder with the real box or none.
Platform::NativeAnswer showBoxOnFirstUse(const Platform::MessageBoxRequest& request)
{
    // isVideoReady replaces this responder while it starts the video, so the box that caused the
    // start is answered here and later ones go elsewhere. The cast holds because get() creates no
    // other kind of manager.
    auto* manager = static_cast<Win32WindowManager*>(PlatformWindowManager::get());
    if (!manager->isVideoReady() || !hasRealDisplay())
        return Platform::NativeAnswer::None;
    return showSdlMessageBox(request);
}
} // namespace

PlatformWindowManager* PlatformWindowManager::get()
{
    // gManager is assigned only after the constructor returns, so nothing inside the constructor
    // may call get(): it would find null and build a second manager.
    if (!gManager)
        gManager = new Win32WindowManager();
    return gManager;
}

PlatformWindowManager* PlatformWindowManager::find()
{
    return gManager;
}

void PlatformWindowManager::destroy()
{
    // The pointer stays set while the destructor runs, so code called from there still finds this
    // manager. Deleting null does nothing, so a second destroy() has no effect.
    delete gManager;
    gManager = nullptr;
}

Win32WindowManager::Win32WindowManager()
{
    // The video system starts when something first needs it (a window, a
    // monitor, the clipboard, a box): a script that opens none never loads
    // the display libraries.
    if (mayHaveRealDisplay())
        Platform::setNativeMessageBox(&showBoxOnFirstUse);
    // The lambda captures nothing and looks the manager up when it runs, which must be after this
    // constructor has returned. The destructor clears the hook.
    SdlVideoStart::gStarter = []
    { return static_cast<Win32WindowManager*>(PlatformWindowManager::get())->isVideoReady(); };
    // The destructor rebuilds this delegate from the same method and object to remove it. The two
    // must stay alike, or the signal would go on calling a deleted manager.
    Process::notifyProcess(PumpDelegate::fromMethod<&Win32WindowManager::pumpMessages>(this), 0.4f);
}

bool Win32WindowManager::isVideoReady()
{
    // After a failed start, later calls return false without another attempt or another error
    // line.
    if (mVideoTried)
        return mVideoReady;
    // Set before the work below because enumerateMonitors calls isVideoReady again. That inner
    // call has to return at the check above with the stored result, or the two would recurse
    // without end.
    mVideoTried = true;
    mVideoReady = startVideo();
    // Boxes show on a real display only; elsewhere they take the headless answer.
    Platform::setNativeMessageBox(mVideoReady && hasRealDisplay() ? &showSdlMessageBox : nullptr);
    enumerateMonitors();
    return mVideoReady;
}

std::int32_t Win32WindowManager::getMonitorCount()
{
    isVideoReady();
    return std::int32_t(mMonitors.size());
}

Win32WindowManager::~Win32WindowManager()
{
    closeSplashWindow();
    hideCurtainWindow();
    // Each delete must take the window off the list, as unlinkWindow does, for the loop to reach
    // the next head.
    while (mWindowListHead)
        delete mWindowListHead;
    Win32CursorController::releaseSharedCursors();
    Process::processSignal().removeDelegate(
        PumpDelegate::fromMethod<&Win32WindowManager::pumpMessages>(this));
    mMonitors.clear();
    // Gives back a held mouse capture, which needs SDL's video and so comes before the quit below.
    clearDispatchState();
    Platform::setNativeMessageBox(nullptr);
    SdlVideoStart::gStarter = nullptr;
    if (mVideoReady)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

RectI Win32WindowManager::getDesktopWorkArea()
{
    SDL_Rect rect{};
    // Display 0 stands for the desktop here and in the two methods below; they report failure as
    // -1, this one as a default RectI.
    if (!isVideoReady() || SDL_GetDisplayUsableBounds(0, &rect) != 0)
        return RectI();
    return RectI(rect.x, rect.y, rect.w, rect.h);
}

std::int32_t Win32WindowManager::getDesktopBitDepth()
{
    SDL_DisplayMode mode{};
    if (!isVideoReady() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return -1;
    // Counts colour bits, not storage: a desktop in SDL's RGB888 format gives 24 here although a
    // pixel takes 4 bytes, for which displayDepthOf gives 32.
    return std::int32_t(SDL_BITSPERPIXEL(mode.format));
}

Point2I Win32WindowManager::getDesktopResolution()
{
    SDL_DisplayMode mode{};
    if (!isVideoReady() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return Point2I(-1, -1);
    return Point2I(mode.w, mode.h);
}

void Win32WindowManager::enumerateMonitors()
{
    mMonitors.clear();
    if (!isVideoReady())
        return;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i)
    {
        SDL_Rect rect{};
        // A display whose bounds cannot be read still gets its entry, with a zero rectangle, so
        // that a position in mMonitors stays equal to SDL's display index.
        SDL_GetDisplayBounds(i, &rect);
        WindowMonitor monitor;
        monitor.monitor = i;
        monitor.region = RectI(rect.x, rect.y, rect.w, rect.h);
        const char* name = SDL_GetDisplayName(i);
        monitor.name = String(name ? name : "");
        mMonitors.push_back(monitor);
    }
}

std::int32_t Win32WindowManager::findMonitorByName(const char* name)
{
    isVideoReady();
    const char* text = name ? name : "";
    for (std::int32_t i = 0; i < getMonitorCount(); ++i)
    {
        const String& monitorName = mMonitors[i].name;
        // Compares only as many characters as the monitor's name has, so the text may go on behind
        // it: "Panel A left" finds a monitor named "Panel A", but "Panel" does not. The first
        // match in display order wins.
        if (std::strncmp(text, monitorName.c_str(), monitorName.length()) == 0)
            return i;
    }
    return -1;
}

String Win32WindowManager::getMonitorName(std::int32_t index)
{
    isVideoReady();
    if (index < 0 || index >= getMonitorCount())
        return String();
    return mMonitors[index].name;
}

RectI Win32WindowManager::getMonitorRect(std::int32_t index)
{
    isVideoReady();
    if (index < 0 || index >= getMonitorCount())
        return RectI();
    return mMonitors[index].region;
}

void Win32WindowManager::collectMonitorRegions(Vector<RectI>& regions)
{
    if (!isVideoReady())
        return;
    // Asks SDL directly instead of reading mMonitors and leaves out displays whose bounds fail, so
    // positions need not match monitor indices. Regions are appended to what the caller already
    // has.
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i)
    {
        SDL_Rect rect{};
        if (SDL_GetDisplayBounds(i, &rect) == 0)
            regions.push_back(RectI(rect.x, rect.y, rect.w, rect.h));
    }
}

void Win32WindowManager::setParentWindow(std::uint32_t handle)
{
    // Handle 0 clears the parent without starting the video, as the test below stops at it. A
    // rejected handle is stored as 0 too and so drops an earlier parent.
    Con::printLine("Setting parent HWND: %d", int(handle));
    // Only a window of this process can be a parent: a handle that names
    // none would leave windows attached to nothing.
    if (handle && (!isVideoReady() || !SDL_GetWindowFromID(handle)))
    {
        Con::errorLine("Win32WindowManager::setParentWindow - %d names no existing window", int(handle));
        handle = 0;
    }
    mParentWindow = handle;
}

void Win32WindowManager::showCurtainWindow()
{
    if (mCurtainWindow || !isVideoReady())
        return;
    int index = 0;
    // The curtain goes to the newest window's display, or to display 0 when there is no window or
    // SDL answers with a negative index.
    if (mWindowListHead && mWindowListHead->mWindowHandle)
        index = SDL_GetWindowDisplayIndex(mWindowListHead->mWindowHandle);
    SDL_Rect work{};
    if (SDL_GetDisplayUsableBounds(index < 0 ? 0 : index, &work) != 0)
        SDL_GetDisplayBounds(0, &work);
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    if (!mOffscreen)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    mCurtainWindow =
        SDL_CreateWindow("", work.x, work.y, work.w > 0 ? work.w : 1, work.h > 0 ? work.h : 1, flags);
    if (!mCurtainWindow)
        return;
    if (!mOffscreen)
        SDL_ShowWindow(mCurtainWindow);
}

void Win32WindowManager::hideCurtainWindow()
{
    if (mCurtainWindow)
        SDL_DestroyWindow(mCurtainWindow);
    mCurtainWindow = nullptr;
}

PlatformWindow* Win32WindowManager::createWindow(GFXDevice* device, const GFXVideoMode& mode)
{
    Win32Window* window = new Win32Window();
    window->setOffscreen(mOffscreen);
    // Ids count up from 0, so 0 is a valid id here. They are separate from SDL's window ids, which
    // findWindowBySdlId matches.
    window->mWindowId = mCurrentId++;
    window->mOwningManager = this;
    window->mNextWindow = mWindowListHead;
    // Linked before the native window exists, so on a failed creation the delete below has to take
    // the object off the list again.
    mWindowListHead = window;

    // A Direct3D 9 device draws with OpenGL into its window, so its
    // windows are OpenGL windows when the platform has OpenGL.
    if (isVideoReady() && device && device->adapterType() == Direct3D9)
        window->mWindowHandle = GLContext::createWindow(
            kProductTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, mode.resolution.x,
            mode.resolution.y, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    else if (isVideoReady())
        window->mWindowHandle =
            SDL_CreateWindow(kProductTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             mode.resolution.x, mode.resolution.y, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);

    GFXVideoMode chosen = mode;
    if (chosen.fullScreen && device)
    {
        Con::printLine(
            "%s - fullscreen video mode received, checking if resolution is supported by GFXDevice...",
            "Win32WindowManager::createWindow");
        bool supported = false;
        // Only resolution and refresh rate have to match. A request for 1920x1080 at 60 Hz turns
        // windowed if the device lists that size at 75 Hz only.
        for (const GFXVideoMode& offered : device->getVideoModeList())
            if (offered.resolution == chosen.resolution && offered.refreshRate == chosen.refreshRate)
                supported = true;
        if (supported)
            Con::printLine("%s - video mode is supported, proceeding normally.",
                           "Win32WindowManager::createWindow");
        else
        {
            Con::printLine("%s - video mode is not supported, switching to windowed.",
                           "Win32WindowManager::createWindow");
            chosen.fullScreen = false;
            // Keeps the preference in step with the switch. For 1920x1080, 32 bits, 60 Hz and
            // antialias level 0, SPC joins the parts with spaces into "1920 1080 false 32 60 0".
            Con::evaluateFormatted("$pref::Video::mode = %d SPC %d SPC %s SPC %d SPC %d SPC %d;",
                                   chosen.resolution.x, chosen.resolution.y, "\"false\"",
                                   int(chosen.bitDepth), int(chosen.refreshRate), int(chosen.antialiasLevel));
        }
    }
    window->setVideoMode(chosen);

    if (!window->mWindowHandle)
    {
        Con::errorLine("Win32WindowManager::createWindow - Could not create window!");
        delete window;
        return nullptr;
    }
    window->setDisplayed(mDisplayWindow);
    // The native window was created hidden so that its mode is set before this call shows it. The
    // splash window closes only after a real window has taken its place.
    if (!mOffscreen && mDisplayWindow)
    {
        SDL_ShowWindow(window->mWindowHandle);
        closeSplashWindow();
    }
    if (device)
    {
        window->mDevice = device;
        window->mTarget = device->allocWindowTarget(window);
        // A device that cannot draw into its window is a fatal error in every
        // build; whoever answers it may go on with a window that stays blank.
        if (window->mTarget.isNull() &&
            platformAssert(PlatformAssert::Fatal, __FILE__, __LINE__,
                           "Win32WindowManager::createWindow - failed to get a window target back from the device."))
            Platform::debugBreak();
    }
    else
        Con::warnLine("Win32WindowManager::createWindow - created a window with no device!");
    return window;
}

void Win32WindowManager::getWindows(Vector<PlatformWindow*>& windows)
{
    // Appends newest first and does not clear the caller's list.
    for (Win32Window* window = mWindowListHead; window; window = window->mNextWindow)
        windows.push_back(window);
}

PlatformWindow* Win32WindowManager::getFocusedWindow()
{
    for (Win32Window* window = mWindowListHead; window; window = window->mNextWindow)
        if (window->hasFocus())
            return window;
    return nullptr;
}

PlatformWindow* Win32WindowManager::getWindowById(std::uint32_t id)
{
    for (Win32Window* window = mWindowListHead; window; window = window->mNextWindow)
        if (window->getId() == id)
            return window;
    return nullptr;
}

PlatformWindow* Win32WindowManager::getFirstWindow()
{
    return mWindowListHead;
}

Win32Window* Win32WindowManager::findWindowBySdlId(std::uint32_t sdlId)
{
    for (Win32Window* window = mWindowListHead; window; window = window->mNextWindow)
        if (window->mWindowHandle && SDL_GetWindowID(window->mWindowHandle) == sdlId)
            return window;
    return nullptr;
}

void Win32WindowManager::unlinkWindow(Win32Window* window)
{
    // Walks the links rather than the windows, so the head is removed by the same step as any
    // other window. A window that is not on the list leaves it unchanged.
    for (Win32Window** link = &mWindowListHead; *link; link = &(*link)->mNextWindow)
        if (*link == window)
        {
            *link = window->mNextWindow;
            break;
        }
    // Because the link is cleared here, a loop over the list must read mNextWindow before it runs
    // code that may close the window.
    window->mNextWindow = nullptr;
}

void Win32WindowManager::handleCommandLine(std::int32_t argc, const char** argv)
{
    for (std::int32_t i = 1; i < argc; ++i)
    {
        if (strncasecmp(argv[i], "-window", 7) == 0)
        {
            if (i + 1 >= argc)
            {
                Con::errorLine("Command line error: -window requires an argument");
                return;
            }
            const char* value = argv[++i];
            // Leading digits only; an overflow reads as the largest value.
            const long long parsed = std::strtoll(value, nullptr, 10);
            const long long handle = parsed > INT_MAX ? INT_MAX : (parsed < INT_MIN ? INT_MIN : parsed);
            // 0 covers text without leading digits and INT_MAX covers numbers too large: "12ab"
            // goes on as 12, while "ab" and "99999999999" are refused. A refusal ends the whole
            // parse, so later options are not read.
            if (handle == 0 || handle == INT_MAX)
            {
                Con::errorLine("Command line error: -window requires a number, found [%s]", value);
                return;
            }
            Con::printLine("HWND from command line: %d", int(handle));
            // Only a window of this process can be a parent; otherwise the
            // window stays top-level.
            if (isVideoReady() && SDL_GetWindowFromID(std::uint32_t(handle)))
                mParentWindow = std::uint32_t(handle);
            else
            {
                Con::errorLine("Command line error: -window %d names no existing window", int(handle));
                mParentWindow = 0;
            }
        }
        else if (strncasecmp(argv[i], "-offscreen", 10) == 0)
            mOffscreen = true;
    }
}

void Win32WindowManager::pumpMessages()
{
    // Reads the flag instead of calling isVideoReady, so that the pump does not start the video by
    // itself.
    if (!mVideoReady)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        // A quit ends the draining; events queued behind it wait for the next pump.
        const bool quit = event.type == SDL_QUIT;
        (void)dispatchWindowMessage(*this, event);
        if (quit)
            break;
    }
    // Runs on each pump, with or without events. A window created by a handler goes to the head of
    // the list, behind this walk, and gets its first idle signal on the next pump.
    for (Win32Window* window = mWindowListHead; window;)
    {
        // A handler may close the window it is told about.
        Win32Window* next = window->mNextWindow;
        window->idleSignal.trigger();
        window = next;
    }
}

void* getFocusedNativeWindowHandle()
{
    // Creates no manager when there is none, and falls back to the newest window when no window
    // has the focus.
    PlatformWindowManager* manager = PlatformWindowManager::find();
    if (!manager)
        return nullptr;
    PlatformWindow* window = manager->getFocusedWindow();
    if (!window)
        window = manager->getFirstWindow();
    return window ? window->getNativeHandle(1) : nullptr;
}

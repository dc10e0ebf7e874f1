/*
 * Exercises the operations of single windows and of their manager: mode changes, the curtain,
 * monitors, parenting, placement, accelerators and key translation. Most tests make a window
 * without a device through makeWindow, call one operation and read the result from the window, the
 * manager or the captured log. Input and display changes are pushed as SDL events and have no
 * effect until pumpMessages runs. The key translation test stands apart, as it calls a free
 * function and needs neither window nor fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/event.h"
#include "shim/menus/nativeMenu.h"
#include "shim/sdlHeaders.h"
#include "shim/win32/win32Window.h"
#include "shim/win32/win32WindowProc.h"
#include "support/logCapture.h"
#include "windowTestSupport.h"

using test::OffscreenWindows;

namespace
{
// A null result stays null through the cast, so callers can assert on it before using the window.
Win32Window* makeWindow(Win32WindowManager* manager, const GFXVideoMode& mode = GFXVideoMode())
{
    return static_cast<Win32Window*>(manager->createWindow(nullptr, mode));
}
} // namespace

TEST_F(OffscreenWindows, CurtainCoversOnlyAChangeBetweenWindowedAndFullScreen)
{
    Win32Window* window = makeWindow(mManager);
    ASSERT_NE(window, nullptr);
    GFXVideoMode mode;
    mode.resolution.set(640, 480);
    {
        test::LogCapture log;
        // Going from windowed to windowed changes only the size, so no curtain is raised.
        window->setVideoMode(mode);
        EXPECT_FALSE(log.contains("Win32Window::setVideoMode - invoking curtain"));
    }
    mode.fullScreen = true;
    {
        test::LogCapture log;
        window->setVideoMode(mode);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Win32Window::setVideoMode - invoking curtain"));
        EXPECT_TRUE(window->isFullscreen());
        // The curtain is already down again when setVideoMode returns.
        EXPECT_EQ(mManager->getCurtainWindow(), nullptr);
    }
    mManager->showCurtainWindow();
    SDL_Window* curtain = mManager->getCurtainWindow();
    ASSERT_NE(curtain, nullptr);
    // Showing it twice keeps the same window, and the single hide below removes it: calls are not
    // counted.
    mManager->showCurtainWindow();
    EXPECT_EQ(mManager->getCurtainWindow(), curtain);
    mManager->hideCurtainWindow();
    EXPECT_EQ(mManager->getCurtainWindow(), nullptr);
}

TEST_F(OffscreenWindows, MonitorQueries)
{
    const std::int32_t count = mManager->getMonitorCount();
    ASSERT_GE(count, 1);
    // Valid indexes run from 0 to count - 1, so count is the first one past the end. It gives an
    // empty name and rectangle instead of failing, and so does -1 for the rectangle.
    EXPECT_EQ(mManager->getMonitorName(count), String());
    EXPECT_EQ(mManager->getMonitorRect(count), RectI());
    EXPECT_EQ(mManager->getMonitorRect(-1), RectI());
    Vector<RectI> regions;
    mManager->collectMonitorRegions(regions);
    ASSERT_EQ(std::int32_t(regions.size()), count);
    EXPECT_EQ(regions[0], mManager->getMonitorRect(0));

    const std::string name = mManager->getMonitorName(0).c_str();
    // A monitor matches when the text asked for starts with its name. For a monitor called "A", "A
    // and more" finds index 0 while "before A" gives -1. A driver may report an empty name; every
    // text starts with that, so any text finds monitor 0.
    EXPECT_EQ(mManager->findMonitorByName((name + " and more").c_str()), 0);
    if (!name.empty())
        EXPECT_EQ(mManager->findMonitorByName(("before " + name).c_str()), -1);
    else
        EXPECT_EQ(mManager->findMonitorByName("anything"), 0);
}

TEST_F(OffscreenWindows, ParentWindowMustBeOneOfOurs)
{
    {
        test::LogCapture log;
        mManager->setParentWindow(999999);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "Win32WindowManager::setParentWindow - 999999 names no existing window"));
        EXPECT_EQ(mManager->getParentWindow(), 0u);
    }
    Win32Window* parent = makeWindow(mManager);
    ASSERT_NE(parent, nullptr);
    // Moved to a known place so that the child's position below can be told from a default one.
    parent->moveTo(Point2I(30, 40));
    // Parents are named by SDL window id, both here and on the command line.
    const std::uint32_t parentId = SDL_GetWindowID(parent->getHwnd());
    const std::string idText = std::to_string(parentId);
    {
        test::LogCapture log;
        // The arguments point into idText, which has to outlive the call.
        std::vector<const char*> args = {"x", "-window", idText.c_str()};
        mManager->handleCommandLine(std::int32_t(args.size()), args.data());
        EXPECT_TRUE(log.contains("HWND from command line: " + idText));
        EXPECT_FALSE(log.contains(ConsoleLogEntry::Error, "names no existing window"));
        EXPECT_EQ(mManager->getParentWindow(), parentId);
    }
    // A child sits at its parent's origin.
    Win32Window* child = makeWindow(mManager);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getWindowPosition(), Point2I(30, 40));
    // Full screen detaches the window; windowed gives the parent back.
    GFXVideoMode mode;
    mode.fullScreen = true;
    child->setVideoMode(mode);
    // The parent is recorded in the manager, not just in the child: the child's switch to full
    // screen clears it there, and the switch back restores it.
    EXPECT_EQ(mManager->getParentWindow(), 0u);
    mode.fullScreen = false;
    child->setVideoMode(mode);
    EXPECT_EQ(mManager->getParentWindow(), parentId);
    test::LogCapture log;
    // Zero means no parent and is accepted, while 999999 above was refused as an unknown window.
    mManager->setParentWindow(0);
    EXPECT_TRUE(log.contains("Setting parent HWND: 0"));
}

TEST_F(OffscreenWindows, CentringResizingAndSizeLimits)
{
    Win32Window* window = makeWindow(mManager);
    ASSERT_NE(window, nullptr);
    const RectI work = mManager->getDesktopWorkArea();
    const RectI monitor = mManager->getMonitorRect(0);
    // The first case needs a work area wider than its 400 pixels to keep its size.
    ASSERT_GT(work.extent.x, 400);

    struct Case
    {
        Point2I requested;
        Point2I expected;
    };
    const Case cases[] = {
        {Point2I(400, 300), Point2I(400, 300)},
        // A little larger than the work area: it ends at the area's edge.
        {Point2I(work.extent.x + 2, 300), Point2I(work.extent.x, 300)},
        // Far larger than the monitor: it keeps its size.
        {Point2I(monitor.extent.x + 10, 300), Point2I(monitor.extent.x + 10, 300)},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(window->setClientSizeCentered(c.requested));
        EXPECT_EQ(window->getClientSize(), c.expected) << c.requested.x;
        EXPECT_EQ(window->currentVideoMode().resolution, c.expected);
        // The position comes from the requested width, not the one the window ends up with, and is
        // held at 0. With a work area 1024 wide, a request for 400 gives 512 - 200 = 312, and one
        // for 1026 gives 512 - 513 = -1, which becomes 0.
        const std::int32_t x = work.extent.x / 2 - c.requested.x / 2;
        EXPECT_EQ(window->getWindowPosition().x, x > 0 ? x : 0) << c.requested.x;
    }

    window->setWindowRect(RectI(5, 6, 300, 200));
    EXPECT_EQ(window->getWindowRect(), RectI(5, 6, 300, 200));
    window->centerOnMonitor();
    // Half of the 300x200 window is 150 by 100, taken off the middle of the work area.
    EXPECT_EQ(window->getWindowPosition(), Point2I(work.extent.x / 2 - 150, work.extent.y / 2 - 100));
    EXPECT_EQ(window->currentVideoMode().resolution, Point2I(300, 200));

    window->resizeClientArea(Point2I(640, 480));
    EXPECT_EQ(window->getClientSize(), Point2I(640, 480));
    // Resizing keeps the top left corner, so the position is still the one worked out for 300x200
    // and the window is no longer centred.
    EXPECT_EQ(window->getWindowPosition(), Point2I(work.extent.x / 2 - 150, work.extent.y / 2 - 100));

    window->setMinimumSize(Point2I(320, 240));
    EXPECT_EQ(window->getMinimumSize(), Point2I(320, 240));
    window->setSizeLocked(true);
    EXPECT_TRUE(window->isSizeLocked());
    // Locking takes the client size of that moment, here the 640x480 set by resizeClientArea.
    EXPECT_EQ(window->getLockedSize(), Point2I(640, 480));
}

TEST_F(OffscreenWindows, OffscreenWindowsAreMaximizedAndShowing)
{
    std::vector<const char*> args = {"x", "-offscreen"};
    // The option is handled before the window is made, so the window starts out offscreen.
    mManager->handleCommandLine(std::int32_t(args.size()), args.data());
    Win32Window* window = makeWindow(mManager);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isOffscreen());
    EXPECT_TRUE(window->isMaximized());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isShowing());
    EXPECT_TRUE(window->isAlive());
    EXPECT_TRUE(window->canChangeVideoMode());
    // Minimizing has no effect on an offscreen window.
    window->minimize();
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(OffscreenWindows, FullscreenFrameSwitchKeepsTheMode)
{
    Win32Window* window = makeWindow(mManager);
    ASSERT_NE(window, nullptr);
    test::LogCapture log;
    window->setFullscreen(true);
    // A repeated request logs nothing. Three calls therefore give four lines, not six, and
    // comparing the whole list also catches any extra line.
    window->setFullscreen(true);
    window->setFullscreen(false);
    std::vector<std::string> texts;
    for (const auto& line : log.lines())
        texts.push_back(line.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Win32Window::setFullscreen (full) enter", "Win32Window::setFullscreen exit",
                         "Win32Window::setFullscreen (windowed) enter", "Win32Window::setFullscreen exit"}));
    EXPECT_FALSE(window->isFullscreen());
    // setFullscreen switches the frame without touching the video mode, so the resolution is still
    // that of creation.
    EXPECT_EQ(window->currentVideoMode().resolution, Point2I(800, 600));
}

TEST_F(OffscreenWindows, FocusedNativeHandleFallsBackToTheFirstWindow)
{
    // With no window at all there is nothing to fall back to, and the handle is null.
    EXPECT_EQ(getFocusedNativeWindowHandle(), nullptr);
    Win32Window* window = makeWindow(mManager);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(getFocusedNativeWindowHandle(), window->getHwnd());
}

TEST_F(OffscreenWindows, AcceleratorTable)
{
    Win32Window* window = makeWindow(mManager);
    ASSERT_NE(window, nullptr);
    // Engine key codes: 'S' is 0x33, 'O' 0x2F; 0xFE comes from no key.
    window->addAccelerators({{1, 0x0C, 10, 0x33}, {2, 0x00, 10, 0x2F}});
    // Five requests end as three entries. Command 1 is already known, so its entry changes in
    // place from its old modifiers to Shift and keeps index 0. Command 4 asks for the same Shift+S
    // and is not added. Of 0x10005 only the low 16 bits remain, 0x10005 & 0xFFFF = 5, and its
    // unknown key is stored as 0.
    window->addAccelerators({{1, 0x03, 10, 0x33}, {4, 0x03, 10, 0x33}, {0x10005, 0x30, 10, 0xFE}});
    // Held by reference, so the removal further down shows in the same variable.
    const Vector<Win32Window::Accelerator>& table = window->getAccelerators();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].command, 1);
    EXPECT_EQ(table[0].flags, Win32Window::Accelerator::VirtualKey | Win32Window::Accelerator::Shift);
    EXPECT_EQ(table[0].key, 'S');
    EXPECT_EQ(table[1].key, 'O');
    EXPECT_EQ(table[1].flags, Win32Window::Accelerator::VirtualKey);
    EXPECT_EQ(table[2].command, 5);
    EXPECT_EQ(table[2].key, 0);
    EXPECT_EQ(table[2].flags, Win32Window::Accelerator::VirtualKey | Win32Window::Accelerator::Alt);
    // Removal goes by command alone: the zero key and modifiers do not match the entry for 'O',
    // yet it goes. Command 9 is not in the table and is ignored.
    window->removeAccelerators({{2, 0, 10, 0}, {9, 0, 10, 0}});
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].command, 5);
}

TEST_F(OffscreenWindows, AcceleratorTakesItsKeyPress)
{
    Win32Window* window = makeWindow(mManager);
    ASSERT_NE(window, nullptr);
    test::InputRecorder recorder;
    window->attachInputController(&recorder);
    const std::uint32_t sdlId = SDL_GetWindowID(window->getHwnd());
    // Only the scancode is filled in and keysym.mod stays 0, so Control counts as held only
    // because its own press is pushed before that of S.
    auto push = [sdlId](SDL_Scancode scancode, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = sdlId;
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
    };
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.windowID = sdlId;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    // Queued ahead of the keys, so the first pumpMessages gives the window focus before it handles
    // them. The focus lasts for the second case.
    SDL_PushEvent(&focus);
    // This entry is Control+S, the combination pressed below.
    window->addAccelerators({{7, 0x0C, 10, 0x33}});

    struct Case
    {
        bool enabled;
        std::size_t events;
    };
    for (const Case c : {Case{true, 3u}, Case{false, 4u}})
    {
        window->enableAccelerators(c.enabled);
        // The recorder keeps adding, so events of the previous case would be counted again.
        recorder.events.clear();
        push(SDL_SCANCODE_LCTRL, true);
        push(SDL_SCANCODE_S, true);
        push(SDL_SCANCODE_S, false);
        push(SDL_SCANCODE_LCTRL, false);
        mManager->pumpMessages();
        // Control's press and release, and S's release; S's press only
        // when the table is off.
        EXPECT_EQ(recorder.events.size(), c.events) << c.enabled;
        // The total alone does not say which event was taken, so the presses of S are counted by
        // themselves.
        std::size_t sPresses = 0;
        for (const InputEventInfo& event : recorder.events)
            if (event.objInst == 0x33 && event.action == SI_MAKE)
                ++sPresses;
        EXPECT_EQ(sPresses, c.enabled ? 0u : 1u);
    }
}

TEST(WindowKeys, ScancodesBecomeVirtualKeysScanCodesAndTheExtendedBit)
{
    struct Case
    {
        SDL_Scancode scancode;
        std::uint32_t virtualKey;
        std::uint32_t scanCode;
        bool extended;
    };
    // All three outputs are needed to tell keys apart. The two Shift keys share virtual key 0x10
    // and differ in scan code, 0x36 and 0x2A, while the two Enter keys share both numbers and
    // differ only in the extended bit.
    const Case cases[] = {
        {SDL_SCANCODE_RSHIFT, 0x10, 0x36, false},  {SDL_SCANCODE_LSHIFT, 0x10, 0x2A, false},
        {SDL_SCANCODE_KP_ENTER, 0x0D, 0x1C, true}, {SDL_SCANCODE_RETURN, 0x0D, 0x1C, false},
        {SDL_SCANCODE_RALT, 0x12, 0x38, true},     {SDL_SCANCODE_A, 0x41, 0x1E, false},
        {SDL_SCANCODE_KP_7, 0x67, 0x47, false},    {SDL_SCANCODE_F11, 0x7A, 0x57, false},
    };
    for (const Case& c : cases)
    {
        // Reset on each pass, so a value left over from the previous key cannot satisfy the
        // checks.
        std::uint32_t virtualKey = 0, scanCode = 0;
        bool extended = false;
        ASSERT_TRUE(scancodeToVirtualKey(c.scancode, &virtualKey, &scanCode, &extended)) << c.scancode;
        EXPECT_EQ(virtualKey, c.virtualKey) << c.scancode;
        EXPECT_EQ(scanCode, c.scanCode) << c.scancode;
        EXPECT_EQ(extended, c.extended) << c.scancode;
    }
    std::uint32_t virtualKey = 0, scanCode = 0;
    bool extended = false;
    // A real scancode without a counterpart is refused, and so are numbers outside SDL's range,
    // below zero or beyond its 512 scancodes.
    EXPECT_FALSE(scancodeToVirtualKey(SDL_SCANCODE_AUDIOPLAY, &virtualKey, &scanCode, &extended));
    EXPECT_FALSE(scancodeToVirtualKey(-5, &virtualKey, &scanCode, &extended));
    EXPECT_FALSE(scancodeToVirtualKey(100000, &virtualKey, &scanCode, &extended));
}

TEST_F(OffscreenWindows, DisplayEventsRebuildTheMonitorList)
{
    const std::int32_t count = mManager->getMonitorCount();
    SDL_Event event{};
    event.type = SDL_DISPLAYEVENT;
    event.display.event = SDL_DISPLAYEVENT_CONNECTED;
    SDL_PushEvent(&event);
    mManager->pumpMessages();
    // No display was really added, so a proper rebuild gives the same count. Appending to the old
    // list would turn 1 into 2.
    EXPECT_EQ(mManager->getMonitorCount(), count);
}

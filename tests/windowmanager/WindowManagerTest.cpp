/*
 * Drives the window manager through the OffscreenWindows fixture, which brings up a console and a
 * manager over SDL's offscreen driver before each test and destroys both afterwards. The tests
 * create windows with or without a test device, act on them directly or by pushing SDL events and
 * pumping messages, then read back window state and captured console lines. A log capture has to
 * exist before the action whose lines it checks. The message box tests install a responder that
 * samples the window while the box is up and passes the samples out through gDuringBox.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "console/runtime/consoleVariables.h"
#include "platform/dialogs/platformMessageBox.h"
#include "shim/sdlHeaders.h"
#include "shim/win32/win32CursorController.h"
#include "shim/win32/win32Window.h"
#include "support/fatalRecorder.h"
#include "support/logCapture.h"
#include "windowTestSupport.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/splashWindow.h"

using test::OffscreenWindows;

TEST_F(OffscreenWindows, CreatesAnOffscreenSizedWindowWithTheProductTitle)
{
    test::LogCapture log;
    PlatformWindow* window = mManager->createWindow(nullptr, GFXVideoMode());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getClientSize(), Point2I(800, 600));
    EXPECT_STREQ(window->getTitle(), "Vorlith");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Win32WindowManager::createWindow - created a window with no device!"));
    // New windows go to the front of the manager's list, so the second becomes the first while id
    // 0 still finds the older one. Closing the second puts the older back at the front.
    PlatformWindow* second = mManager->createWindow(nullptr, GFXVideoMode());
    EXPECT_EQ(mManager->getFirstWindow(), second);
    EXPECT_EQ(mManager->getWindowById(0), window);
    second->close();
    EXPECT_EQ(mManager->getFirstWindow(), window);
}

TEST_F(OffscreenWindows, FullScreenModeTheDeviceLacksBecomesWindowed)
{
    GFXVideoMode offered;
    offered.resolution.set(640, 480);
    offered.refreshRate = 75;
    offered.fullScreen = true;
    test::TestDevice device({offered});
    GFXVideoMode wanted = offered;
    // Only the refresh rate differs from the offered mode, 60 against 75, and that alone is enough
    // for full screen to be refused.
    wanted.refreshRate = 60;
    test::LogCapture log;
    PlatformWindow* window = mManager->createWindow(&device, wanted);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isFullscreen());
    EXPECT_NE(window->getTarget(), nullptr);
    EXPECT_TRUE(log.contains(
        "Win32WindowManager::createWindow - video mode is not supported, switching to windowed."));
    // The stored mode keeps the requested size, depth and 60 Hz; only the full-screen field has
    // turned to false.
    EXPECT_STREQ(Con::getVariableText("$pref::Video::mode"), "640 480 false 32 60 0");
}

namespace
{
// Behaves as TestDevice except that it hands back no target, which drives createWindow into its
// fatal error.
class DeviceWithoutWindowTargets : public test::TestDevice
{
public:
    GFXWindowTarget* allocWindowTarget(PlatformWindow*) override { return nullptr; }
};
} // namespace

TEST_F(OffscreenWindows, NoWindowTargetFromTheDeviceIsAFatalError)
{
    // Must be in place before createWindow: it keeps the fatal message for reading and lets the
    // run go on. The window is still returned, with a null target.
    const test::FatalRecorder fatal;
    DeviceWithoutWindowTargets device;
    PlatformWindow* window = mManager->createWindow(&device, GFXVideoMode());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getTarget(), nullptr);
    ASSERT_EQ(test::FatalRecorder::messages().size(), 1u);
    EXPECT_EQ(test::FatalRecorder::messages()[0],
              "Win32WindowManager::createWindow - failed to get a window target back from the device.");
    // Closed while the local device still exists; TearDown destroys the manager only after the
    // test body's locals are gone.
    window->close();
}

TEST_F(OffscreenWindows, CommandLineOptions)
{
    struct Case
    {
        std::vector<const char*> args;
        const char* error;
        // Tells whether parsing got as far as -offscreen.
        bool offscreen;
    };
    // A value of -window that is no usable number (zero, text, or 99999999999, which exceeds 32
    // bits) stops parsing, so a later -offscreen is not applied. In the fourth case -offscreen
    // came first and stays in force. The last shows that "-windowX" is taken as -window, that case
    // is ignored, and that a well-formed id naming no window is reported without stopping the
    // parse.
    const Case cases[] = {
        {{"x", "-window", "0", "-offscreen"},
         "Command line error: -window requires a number, found [0]",
         false},
        {{"x", "-window", "abc", "-offscreen"},
         "Command line error: -window requires a number, found [abc]",
         false},
        {{"x", "-window", "99999999999", "-offscreen"},
         "Command line error: -window requires a number, found [99999999999]",
         false},
        {{"x", "-offscreen", "-window"}, "Command line error: -window requires an argument", true},
        {{"x", "-windowX", "5", "-OFFSCREEN"},
         "Command line error: -window 5 names no existing window",
         true},
    };
    for (const Case& c : cases)
    {
        // Offscreen mode set by one case would carry over to the next, so each starts with a new
        // manager. mManager has to be fetched again because destroy leaves the old pointer
        // dangling.
        PlatformWindowManager::destroy();
        mManager = static_cast<Win32WindowManager*>(PlatformWindowManager::get());
        test::LogCapture log;
        std::vector<const char*> args = c.args;
        mManager->handleCommandLine(std::int32_t(args.size()), args.data());
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error)) << c.error;
        EXPECT_EQ(mManager->isOffscreen(), c.offscreen) << c.error;
        EXPECT_EQ(mManager->getParentWindow(), 0u);
    }
}

namespace
{
struct BoxState
{
    bool locked;
    bool cursorVisible;
};
// The responder receives only the request, so what it sees leaves through this list. Tests clear
// it before a box and expect exactly one entry after.
std::vector<BoxState> gDuringBox;

// Runs inside the box call, so it reads the window as it is while the box is up. A window must
// exist by then, since the first one is used without a check.
Platform::NativeAnswer recordWindowState(const Platform::MessageBoxRequest&)
{
    PlatformWindow* window = PlatformWindowManager::get()->getFirstWindow();
    gDuringBox.push_back({window->isMouseLocked(), window->isCursorVisible()});
    return Platform::NativeAnswer::Ok;
}
} // namespace

TEST_F(OffscreenWindows, MessageBoxFreesTheMouseAndCursor)
{
    PlatformWindow* window = mManager->createWindow(nullptr, GFXVideoMode());
    ASSERT_NE(window, nullptr);
    // Without focus lockMouse leaves only a request, and the assertion on isMouseLocked would end
    // the test.
    static_cast<Win32Window*>(window)->setNativeFocus(true);
    window->lockMouse(true);
    ASSERT_TRUE(window->isMouseLocked());
    ASSERT_FALSE(window->isCursorVisible());
    gDuringBox.clear();
    Platform::setMessageBoxResponder(recordWindowState);
    EXPECT_EQ(Platform::messageBox("t", "x", MBOk, MIStop), MROk);
    // The fixture's TearDown does not clear the responder. It is cleared before the next ASSERT,
    // which could leave the test early.
    Platform::setMessageBoxResponder(nullptr);
    ASSERT_EQ(gDuringBox.size(), 1u);
    EXPECT_FALSE(gDuringBox[0].locked);
    EXPECT_TRUE(gDuringBox[0].cursorVisible);
    // Both states return once the box is answered, unlike the boxes of the next test, which leave
    // the cursor shown.
    EXPECT_TRUE(window->isMouseLocked());
    EXPECT_FALSE(window->isCursorVisible());
}

TEST_F(OffscreenWindows, FixedBoxesShowTheCursorAndLeaveItShown)
{
    PlatformWindow* window = mManager->createWindow(nullptr, GFXVideoMode());
    ASSERT_NE(window, nullptr);
    static_cast<Win32Window*>(window)->setNativeFocus(true);
    Platform::setMessageBoxResponder(recordWindowState);
    void (*const boxes[])() = {
        [] { Platform::showInfoBox("t", "x"); },
        [] { (void)Platform::askRetryCancel("t", "x"); },
        [] { (void)Platform::askAbortRetryIgnore("t", "x"); },
    };
    for (auto box : boxes)
    {
        // The previous box left the cursor visible, so lock and cursor are set again for each box.
        window->lockMouse(true);
        window->setCursorVisible(false);
        gDuringBox.clear();
        box();
        ASSERT_EQ(gDuringBox.size(), 1u);
        EXPECT_TRUE(gDuringBox[0].cursorVisible);
        EXPECT_TRUE(window->isCursorVisible());
    }
    Platform::setMessageBoxResponder(nullptr);
}

TEST_F(OffscreenWindows, DisplayDepthChangeResetsTheDeviceOfAShownWindow)
{
    test::TestDevice device;
    // Both windows get the same event, so the depth of their mode decides: 16 differs from the
    // display's and resets, 32 does not.
    const struct
    {
        std::uint32_t bitDepth;
        bool resets;
    } cases[] = {{16, true}, {32, false}};
    for (const auto& c : cases)
    {
        GFXVideoMode mode;
        mode.resolution.set(320, 240);
        mode.bitDepth = c.bitDepth;
        PlatformWindow* window = mManager->createWindow(&device, mode);
        ASSERT_NE(window, nullptr);
        window->show();
        ASSERT_TRUE(window->isShowing());
        test::LogCapture log;
        SDL_Event event{};
        event.type = SDL_DISPLAYEVENT;
        // An orientation change is enough to have the depth compared again. The event is only
        // queued here and takes effect in pumpMessages.
        event.display.event = SDL_DISPLAYEVENT_ORIENTATION;
        SDL_PushEvent(&event);
        mManager->pumpMessages();
        // Said of the SDL window, as a Linux user knows it.
        bool said = false;
        // rfind with position 0 tests for a prefix, so whatever follows the comma is left open.
        for (const test::LoggedLine& line : log.lines())
            said |= line.level == ConsoleLogEntry::Warning &&
                    line.text.rfind("SDL window 'Vorlith' - resetting the device for the display's new colour "
                                    "depth, ",
                                    0) == 0;
        EXPECT_EQ(said, c.resets) << c.bitDepth;
        // Left open, the 16-bit window could answer the second case's event too and break its
        // expected silence.
        window->close();
    }
}

// A window the player resizes resets its device, and the console says so of
// the SDL window and its new size, naming no class of another system and no
// pointer.
TEST_F(OffscreenWindows, AUserResizeIsSaidOfTheSdlWindow)
{
    test::TestDevice device;
    GFXVideoMode mode;
    mode.resolution.set(320, 240);
    PlatformWindow* window = mManager->createWindow(&device, mode);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->getTarget(), nullptr);
    test::LogCapture log;
    // Resizing through the SDL handle goes around the window's own methods, so the change reaches
    // it as an event, as a user's resize would.
    SDL_SetWindowSize(static_cast<Win32Window*>(window)->getHwnd(), 1000, 700);
    mManager->pumpMessages();
    EXPECT_EQ(window->currentVideoMode().resolution, Point2I(1000, 700));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "SDL window 'Vorlith' - resetting the device for its new size, 1000x700."));
    for (const test::LoggedLine& line : log.lines())
    {
        EXPECT_EQ(line.text.find("Win32"), std::string::npos) << line.text;
        // Six or more hex digits after 0x count as a pointer; a short value such as 0x1F would
        // pass.
        EXPECT_FALSE(std::regex_search(line.text, std::regex("0x[0-9a-fA-F]{6,}"))) << line.text;
    }
    window->close();
}

TEST_F(OffscreenWindows, LockWithoutFocusIsOnlyARequest)
{
    PlatformWindow* window = mManager->createWindow(nullptr, GFXVideoMode());
    ASSERT_NE(window, nullptr);
    window->lockMouse(true);
    EXPECT_FALSE(window->isMouseLocked());
    EXPECT_TRUE(window->isMouseLockRequested());
}

TEST_F(OffscreenWindows, UnknownCursorShapeWarns)
{
    PlatformWindow* window = mManager->createWindow(nullptr, GFXVideoMode());
    ASSERT_NE(window, nullptr);
    test::LogCapture log;
    // An unknown shape is no hard failure: the call returns nothing and the warning is the only
    // sign.
    window->getCursorController()->setCursorShape(10);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "No resource found for cursor id 10"));
}

TEST_F(OffscreenWindows, UnloadableCustomCursorWarns)
{
    PlatformWindow* window = mManager->createWindow(nullptr, GFXVideoMode());
    ASSERT_NE(window, nullptr);
    auto* cursors = static_cast<Win32CursorController*>(window->getCursorController());
    test::LogCapture log;
    // A file that cannot be loaded gives false as well as a warning, which names both the file and
    // the id.
    EXPECT_FALSE(cursors->addCustomCursor("missing.cur", 10));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Failed to load platform cursor: missing.cur 10"));
}

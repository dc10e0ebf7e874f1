/*
 * Drives a GuiCanvas by script and by direct calls, and checks what arrives at its platform
 * window: video modes, cursor shapes, title, visibility and pointer coordinates. Most tests share
 * a fixture that starts a windowed engine, adds a device with a fixed list of modes and then
 * creates the canvas; the expected resolutions follow from that list and its order. Script results
 * come back as text through the global $cvValue. A second fixture gives the canvas no window, and
 * there the same kind of operations must answer with empty values or do nothing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gfxAdapter.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/windowedCanvasTest.h"
#include "platform/platformTime.h"
#include "support/headlessAdapters.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/offscreenGL.h"
#include "support/scrollSkin.h"
#include "support/tinyCursorFile.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/platformWindow.h"
#include "windowmanager/platformWindowManager.h"

namespace
{
// Refresh rate and antialiasing are not set here, so a listed mode keeps the defaults of
// GFXVideoMode: the mode at index 2 reads back as "1366 768 false 32 60 0".
GFXVideoMode videoMode(int width, int height, std::uint32_t depth = 32, bool fullScreen = false)
{
    GFXVideoMode mode;
    mode.resolution.set(width, height);
    mode.bitDepth = depth;
    mode.fullScreen = fullScreen;
    return mode;
}

// Looks for a part of the text, so a row can name just the piece that differs, such as "(0, 333) -
// attempting (1000, 700)". A line of another level does not count, even when its text matches.
bool loggedErrorWith(const test::LogCapture& log, const std::string& part)
{
    for (const auto& line : log.lines())
        if (line.level == ConsoleLogEntry::Error && line.text.find(part) != std::string::npos)
            return true;
    return false;
}

// A headless device that offers the modes a test lists.
class CanvasModesDevice : public GFXNullDevice
{
public:
    // The order of the list is kept, and the tests depend on it: they ask for modes by index and
    // expect the first match of a search.
    explicit CanvasModesDevice(const std::vector<GFXVideoMode>& modes)
    {
        for (const GFXVideoMode& mode : modes)
            mVideoModeList.push_back(mode);
    }
};

// The canvas's video modes over a device offering the listed modes.
class GuiCanvasVideoTest : public test::WindowedCanvasTest
{
protected:
    void SetUp() override
    {
        // The start mode, 1000x700, is not in the device's list. A window still at that size after
        // a call therefore shows that the call changed nothing.
        startWindowedEngine("1000 700 false 32 60 0");
        // The two 16 bit modes come first on purpose of the searches below: 1024x768 is the first
        // answer when only the height counts, but has to be passed over when the depth must be 32.
        new CanvasModesDevice({videoMode(800, 600, 16), videoMode(1024, 768, 16), videoMode(1366, 768),
                               videoMode(1280, 720), videoMode(1920, 1080)});
        (void)Con::evaluateText("$cvFitted = \"\"; function loadResFittingGuis(%h) { $cvFitted = %h; }"
                                "new GuiCanvas(Canvas);");
        // A fatal failure in SetUp keeps the test body from running, so the tests use canvas() and
        // window() without checking them again. The canvas is checked first because window() goes
        // through it.
        ASSERT_NE(canvas(), nullptr);
        ASSERT_NE(window(), nullptr);
    }

    static PlatformWindow* window() { return canvas()->getPlatformWindow(); }
    // Evaluates the expression by assigning it to a global and reading that back, so every result
    // is text: a true answer is "1". The returned string is a copy that later script calls cannot
    // change.
    static std::string value(const char* expression)
    {
        (void)Con::evaluateFormatted("$cvValue = %s;", expression);
        return Con::getVariableText("$cvValue");
    }
};
} // namespace

TEST_F(GuiCanvasVideoTest, OneMissingSideComesFromTheFirstListedMode)
{
    test::LogCapture log;
    (void)Con::evaluateText("Canvas.setVideoMode(0, 768);");
    // Both 1024x768 and 1366x768 have the height asked for; the one listed earlier supplies the
    // missing width, although its depth is 16.
    EXPECT_EQ(window()->currentVideoMode().resolution, Point2I(1024, 768));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "GuiCanvas::setVideoMode(): Error - Invalid resolution of "
                             "(0, 768) - attempting (1024, 768)"));
    // The script hook receives the height of the completed resolution.
    EXPECT_EQ(std::string(Con::getVariableText("$cvFitted")), "768");

    (void)Con::evaluateText("Canvas.setVideoMode(1366, 0);");
    EXPECT_EQ(window()->currentVideoMode().resolution, Point2I(1366, 768));
}

TEST_F(GuiCanvasVideoTest, AFullModeIsStoredAndAnnounced)
{
    (void)Con::evaluateText("Canvas.setVideoMode(1280, 720, true);");
    // The call gives only the size and the full screen flag. The remaining 32, 60 and 0 equal
    // those of the mode the window started with.
    EXPECT_EQ(std::string(Con::getVariableText("$pref::Video::mode")), "1280 720 true 32 60 0");
    EXPECT_EQ(std::string(Con::getVariableText("$cvFitted")), "720");
    EXPECT_EQ(value("Canvas.isFullscreen()"), "1");
    EXPECT_EQ(value("Canvas.getVideoMode()"), "1280 720 true 32 60 0");

    (void)Con::evaluateText("Canvas.setVideoMode(1280, 720, false, 16, 75, 4, false);");
    // The depth of 16 is taken as asked, although the device lists 1280x720 with 32 bits only.
    EXPECT_EQ(value("Canvas.getVideoMode()"), "1280 720 false 16 75 4");
}

TEST_F(GuiCanvasVideoTest, UnusableResolutionsKeepTheCurrentOne)
{
    // A side of 0 is filled in only if a listed mode has the other side, and none is 333 high. The
    // last row checks that numbers too large for 32 bits stop at the limits of the type instead of
    // wrapping round. Since a refused call leaves 1000x700 in place, the rows do not influence
    // each other.
    const struct
    {
        const char* call;
        const char* logged;
    } cases[] = {
        {"Canvas.setVideoMode(0, 0);", "(0, 0) - attempting (1000, 700)"},
        {"Canvas.setVideoMode(0, 333);", "(0, 333) - attempting (1000, 700)"},
        {"Canvas.setVideoMode(100000, 100000);", "(100000, 100000) - attempting (1000, 700)"},
        {"Canvas.setVideoMode(-5, 600);", "(-5, 600) - attempting (1000, 700)"},
        {"Canvas.setVideoMode(-5, -5, false);", "(-5, -5) - attempting (1000, 700)"},
        {"Canvas.setVideoMode(\"99999999999\", \"-99999999999\");",
         "(2147483647, -2147483648) - attempting (1000, 700)"},
    };
    for (const auto& c : cases)
    {
        test::LogCapture log;
        (void)Con::evaluateText(c.call);
        EXPECT_TRUE(loggedErrorWith(log, c.logged)) << c.call;
        EXPECT_EQ(window()->currentVideoMode().resolution, Point2I(1000, 700)) << c.call;
    }
}

// The window starts at 1000x700 with 32 bits. 800x600 is too small, 1024x768 is large enough but
// has 16 bits, so 1366x768 is taken; 1280x720 would be a closer fit but stands later in the list.
TEST_F(GuiCanvasVideoTest, GoingFullScreenTakesTheFirstLargeEnoughModeOfTheSameDepth)
{
    canvas()->toggleFullscreen();
    // The reference is read only up to the next toggle; after that the mode is fetched from the
    // window again.
    const GFXVideoMode& mode = window()->currentVideoMode();
    EXPECT_EQ(mode.resolution, Point2I(1366, 768));
    EXPECT_TRUE(mode.fullScreen);
    canvas()->toggleFullscreen();
    EXPECT_FALSE(window()->currentVideoMode().fullScreen);
    // Leaving full screen keeps the size chosen on entering it and does not return to 1000x700.
    EXPECT_EQ(window()->currentVideoMode().resolution, Point2I(1366, 768));
}

TEST_F(GuiCanvasVideoTest, ListedModesByIndex)
{
    EXPECT_EQ(value("Canvas.getModeCount()"), "5");
    EXPECT_EQ(value("Canvas.getMode(2)"), "1366 768 false 32 60 0");
    // The valid indexes are 0 to 4, so these two lie just outside either end.
    for (const char* call : {"Canvas.getMode(-1)", "Canvas.getMode(5)"})
    {
        test::LogCapture log;
        EXPECT_EQ(value(call), "") << call;
        EXPECT_TRUE(loggedErrorWith(log, "You requested an out of range index")) << call;
    }
}

TEST_F(GuiCanvasVideoTest, ThePlatformCursorIsPushedOncePerChange)
{
    PlatformCursorController* controller = window()->getCursorController();
    ASSERT_NE(controller, nullptr);
    const std::uint32_t base = controller->getCursorStackSize();
    (void)Con::evaluateText("Canvas.setPlatformCursor(1);");
    // A request for shape 1 arrives at the controller as shape 2, and the canvas records 2 as
    // well, while the request for 6 further down stays 6.
    EXPECT_EQ(controller->getTopCursor().shapeId, 2u);
    const std::uint32_t pushed = controller->getCursorStackSize();
    // Replacing a shape pops the old one before pushing the new one, which can leave the size
    // unchanged, so the check only demands that the stack did not shrink.
    EXPECT_GE(pushed, base);
    (void)Con::evaluateText("Canvas.setPlatformCursor(1);");
    // The second request for the same shape must leave the stack alone, or it would grow with each
    // repeated call.
    EXPECT_EQ(controller->getCursorStackSize(), pushed);
    EXPECT_EQ(canvas()->getPushedCursor(), 2);

    // After a control popped its shape the next one is pushed without a pop.
    canvas()->setPushedCursor(-1);
    canvas()->setPlatformCursor(6);
    // Setting the record to -1 did not touch the controller's stack. The earlier shape is still on
    // it, so this push makes it one longer.
    EXPECT_EQ(controller->getCursorStackSize(), pushed + 1);
    EXPECT_EQ(controller->getTopCursor().shapeId, 6u);
}

TEST_F(GuiCanvasVideoTest, AFileCursorThatCannotBeAddedSaysWhyOnceOrNothing)
{
    test::MountedFolder folder{"cvcursors"};
    folder.write("tiny.cur", test::tinyCursorFile());
    // Registers id 41 first, so that the second row below meets an id already in use.
    ASSERT_EQ(value("Canvas.addPlatformCursor(\"cvcursors:/tiny.cur\", 41)"), "1");
    const struct
    {
        const char* call;
        std::vector<std::string> lines;
    } cases[] = {
        // The controller's warning alone: the canvas adds no line of its own.
        {"Canvas.addPlatformCursor(\"no/such/file.cur\", 40)",
         {"Failed to load platform cursor: no/such/file.cur 40"}},
        // An id in use is refused before any file is read.
        {"Canvas.addPlatformCursor(\"no/such/file.cur\", 41)", {}},
    };
    for (const auto& c : cases)
    {
        test::LogCapture log;
        EXPECT_EQ(value(c.call), "0") << c.call;
        std::vector<std::string> lines;
        for (const auto& line : log.lines())
            lines.push_back(line.text);
        // The whole log is compared, so an extra line would fail the first row. For the second row
        // an empty log shows that the missing file was not even tried, as trying it would have
        // given the warning of the first.
        EXPECT_EQ(lines, c.lines) << c.call;
        // The comparison above ignores levels, so the level is checked separately, and only where
        // front() has a line to return.
        if (!c.lines.empty())
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, c.lines.front())) << c.call;
        }
    }
    // A failed load leaves its id unregistered, and the refused repeat does not remove the cursor
    // that already holds 41.
    EXPECT_FALSE(canvas()->hasPlatformCursor(40));
    EXPECT_TRUE(canvas()->hasPlatformCursor(41));
}

TEST_F(GuiCanvasVideoTest, WindowOperationsReachTheWindow)
{
    (void)Con::evaluateText("Canvas.setWindowTitle(\"Vorlith canvas\");");
    EXPECT_STREQ(window()->getTitle(), "Vorlith canvas");
    canvas()->enableKeyboardTranslation();
    EXPECT_TRUE(window()->isTextInput());
    canvas()->disableKeyboardTranslation();
    EXPECT_FALSE(window()->isTextInput());
    canvas()->setNativeAcceleratorsEnabled(false);
    EXPECT_FALSE(window()->acceleratorsEnabled());
    (void)Con::evaluateText("Canvas.hideWindow();");
    EXPECT_FALSE(window()->isDisplayed());
    (void)Con::evaluateText("Canvas.showWindow();");
    EXPECT_TRUE(window()->isDisplayed());
    // The round trip holds wherever the window was placed, so no screen position needs to be
    // known.
    const Point2I screen = canvas()->clientToScreen(Point2I(10, 20));
    EXPECT_EQ(canvas()->screenToClient(screen), Point2I(10, 20));
    // An index beyond the monitors present gives a zero rectangle and an empty name.
    EXPECT_EQ(value("Canvas.getMonitorRect(99)"), "0 0 0 0");
    EXPECT_EQ(value("Canvas.getMonitorName(99)"), "");
}

TEST_F(GuiCanvasVideoTest, AnAnimatedScrollMovesItsChildrenAtTheCursorInCanvasCoordinates)
{
    // The window sits away from the screen's corner, so screen and canvas
    // coordinates of the pointer differ by its position.
    canvas()->setWindowPosition(Point2I(120, 80));
    // If the window had not moved, screen and canvas coordinates could be equal and the checks at
    // the end would prove nothing.
    ASSERT_EQ(canvas()->getWindowPosition(), Point2I(120, 80));
    test::MountedFolder folder{"cvskin"};
    folder.write("skin.png", test::scrollSkinPng());
    (void)Con::evaluateText("new GuiControlProfile(GuiDefaultProfile);"
                            "new GuiControlProfile(GuiTooltipProfile);"
                            "new GuiControlProfile(CvSkin) { bitmap = \"cvskin:/skin.png\"; hasBitmapArray = true; };"
                            "$cvMoved = \"\";"
                            "function cvProbe::onMouseMove(%this, %modifier, %point, %count) { $cvMoved = %point; }"
                            "new GuiScrollCtrl(cvScroll) { profile = CvSkin; extent = \"218 202\"; mouseWheelScrollSpeed = 64;"
                            "  new GuiMouseEventCtrl(cvProbe) { position = \"1 1\"; extent = \"200 1000\"; }; };"
                            "Canvas.setContent(cvScroll);");
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject("cvScroll"));
    ASSERT_NE(scroll, nullptr);
    GuiInputEvent notch;
    notch.mouseAxis = 1;
    notch.fval = -120.0f;
    ASSERT_TRUE(scroll->onMouseWheelDown(notch));
    // The wheel only starts the scroll; the child moves in beforeRender once time has passed. A
    // step of 16 leaves the animation unfinished, which the next assertion confirms.
    Platform::advanceTime(16);
    scroll->beforeRender();
    ASSERT_TRUE(scroll->isAnimating());

    const Point2I inCanvas = canvas()->screenToClient(canvas()->getCursorPos());
    EXPECT_EQ(canvas()->getCursorPosInCanvas(), inCanvas);
    // Guards the last check: were both points equal, a control that reported screen coordinates
    // would pass too.
    EXPECT_NE(inCanvas, canvas()->getCursorPos());
    EXPECT_EQ(Con::getVariableText("$cvMoved"),
              std::to_string(inCanvas.x) + " " + std::to_string(inCanvas.y));
}

TEST_F(GuiCanvasVideoTest, GarbageModePreferenceGivesAUsableWindow)
{
    // SetUp already made a canvas and a window. Both are taken down, and the simulation is started
    // again, so that the loop can create canvases that read the preference afresh.
    Sim::shutdown();
    PlatformWindowManager::destroy();
    Sim::init();
    for (const char* garbage :
         {"wide tall yes", "-640 -480 true -1 -1 -1", "99999999999999999999 7", "\x01\x02"})
    {
        Con::setVariable("$pref::Video::mode", garbage);
        (void)Con::evaluateText("new GuiCanvas(Canvas);");
        ASSERT_NE(canvas(), nullptr) << garbage;
        ASSERT_NE(window(), nullptr) << garbage;
        const Point2I size = window()->currentVideoMode().resolution;
        EXPECT_GT(size.x, 0) << garbage;
        EXPECT_GT(size.y, 0) << garbage;
        EXPECT_LE(size.x, std::int32_t(GuiCanvas::kMaxVideoModeSide)) << garbage;
        // Ends this round's canvas, so the next preference is applied to a new one under the same
        // name.
        canvas()->deleteObject();
    }
}

namespace
{
// No video at all: the canvas finds only the null adapter, whatever driver
// SDL runs (a driver named now would not reach a video already up). The
// fixture tears down even after a failed assertion.
class GuiCanvasWithoutWindow : public ::testing::Test
{
protected:
    // As a member it is built before the constructor body runs and destroyed after the destructor
    // body, so it covers the engine's whole life.
    test::HeadlessAdapters mAdapters;

    GuiCanvasWithoutWindow()
    {
        Con::initScriptEngine();
        Sim::init();
        GFXInit::createNullDevice();
    }
    // Objects go first and the script engine last, the reverse of how the constructor began.
    ~GuiCanvasWithoutWindow() override
    {
        Sim::shutdown();
        PlatformWindowManager::destroy();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::shutdownScriptEngine();
    }
};
} // namespace

TEST_F(GuiCanvasWithoutWindow, WindowOperationsAnswerEmpty)
{
    (void)Con::evaluateText("new GuiCanvas(cvHeadless);");
    auto* canvas = dynamic_cast<GuiCanvas*>(Sim::lookupObject("cvHeadless"));
    ASSERT_NE(canvas, nullptr);
    // Everything below relies on this; with a window the expected empty answers would not apply.
    ASSERT_EQ(canvas->getPlatformWindow(), nullptr);
    const auto value = [](const char* expression)
    {
        (void)Con::evaluateFormatted("$cvValue = %s;", expression);
        return std::string(Con::getVariableText("$cvValue"));
    };
    // Without a window there is no offset to apply, so the two coordinate conversions hand their
    // point back unchanged, while queries give zero or empty text.
    const struct
    {
        const char* expression;
        const char* result;
    } cases[] = {
        {"cvHeadless.isFullscreen()", "0"},
        {"cvHeadless.getVideoMode()", ""},
        {"cvHeadless.getModeCount()", "0"},
        {"cvHeadless.getMode(0)", ""},
        {"cvHeadless.clientToScreen(\"3 4\")", "3 4"},
        {"cvHeadless.screenToClient(\"5 6\")", "5 6"},
        {"cvHeadless.getWindowPosition()", "0 0"},
        {"cvHeadless.isMinimized()", "0"},
        {"cvHeadless.isMaximized()", "0"},
        {"cvHeadless.getCursorPos()", "0 0"},
        {"cvHeadless.getRealCursorPos()", "0 0"},
        {"cvHeadless.addPlatformCursor(\"x.cur\", 12)", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(c.expression), c.result) << c.expression;
    // None of these may stop the program without a window.
    (void)Con::evaluateText(
        "cvHeadless.setVideoMode(1280, 720, true); cvHeadless.toggleFullscreen();"
        "cvHeadless.setCursorPos(\"1 2\"); cvHeadless.setPlatformCursor(1);"
        "cvHeadless.setWindowPosition(\"1 1\"); cvHeadless.minimizeWindow();"
        "cvHeadless.maximizeWindow(); cvHeadless.restoreWindow(); cvHeadless.setFocus();"
        "cvHeadless.showWindow(); cvHeadless.hideWindow(); cvHeadless.setWindowTitle(\"t\");");
    canvas->enableKeyboardTranslation();
    canvas->disableKeyboardTranslation();
    canvas->setNativeAcceleratorsEnabled(true);
    // Shape 1 was requested by the script above, yet it is not reported as present.
    EXPECT_FALSE(canvas->hasPlatformCursor(1));
}

/*
 * Drives a script-created canvas through console text and direct C++ calls, then checks its
 * children, focus, accelerators, update regions and callbacks without opening a window. The
 * fixture starts the script engine, the object system and a headless graphics device around each
 * of its tests. Scripts and assertions share state through named objects and global script
 * variables such as $cvLog, which the tests read back as text. One test stands outside the fixture
 * because the instance lock needs the engine but no canvas.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/process.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiCursor.h"
#include "platform/platformInstance.h"
#include "support/fatalRecorder.h"
#include "support/headlessAdapters.h"
#include "support/logCapture.h"
#include "windowmanager/platformWindow.h"

namespace
{
// gtest builds a new fixture for each test, so no controls or profiles carry over from one to the
// next. As a member, mAdapters is in place before the constructor body creates the canvas and is
// destroyed only after the destructor body has torn the device down.
class GuiCanvasTest : public ::testing::Test
{
protected:
    // Constructed first: the canvas finds only the null adapter.
    test::HeadlessAdapters mAdapters;

    GuiCanvasTest()
    {
        Con::initScriptEngine();
        Sim::init();
        // Order matters within this script. A control falls back on GuiDefaultProfile and
        // GuiTooltipProfile when it registers and raises fatal errors without them, so both must
        // exist before the canvas. GuiGroup is where replaced content gets parked.
        // CanvasTabProfile serves the focus test, whose controls must be able to take the
        // keyboard.
        Con::evaluateText("new SimGroup(GuiGroup);"
                          "new GuiControlProfile(GuiDefaultProfile);"
                          "new GuiControlProfile(GuiTooltipProfile);"
                          "new GuiControlProfile(CanvasTabProfile) { tab = true; canKeyFocus = true; };"
                          "new GuiCanvas(Canvas);");
    }
    ~GuiCanvasTest() override
    {
        // Teardown runs in reverse: the object system goes first, while the device and script
        // engine that its objects may still use are alive, then the device, then the engine.
        Sim::shutdown();
        // The canvas made the headless device when it registered.
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::shutdownScriptEngine();
    }

    // Looks the canvas up by name on each call instead of keeping a pointer, and gives null if the
    // object found is not a canvas.
    static GuiCanvas* canvas() { return dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas")); }
    static GuiControl* control(const char* name)
    {
        return dynamic_cast<GuiControl*>(Sim::lookupObject(name));
    }
    static void eval(const char* text) { (void)Con::evaluateText(text); }
    // The value of one script expression.
    static std::string value(const char* expression)
    {
        (void)Con::evaluateFormatted("$cvValue = %s;", expression);
        // The result passes through one global variable that the next call overwrites, so it is
        // returned as a std::string of its own.
        return Con::getVariableText("$cvValue");
    }

    // The names of the canvas's children, in order.
    static std::string childNames()
    {
        std::string names;
        for (std::uint32_t i = 0; i < canvas()->size(); ++i)
            names += std::string(canvas()->at(i)->getName().c_str()) + " ";
        return names;
    }
};
} // namespace

TEST_F(GuiCanvasTest, AScriptBuildsContentAndDialogsInLayerOrder)
{
    // cvTwo is pushed first but on layer 2, so the two later pushes on layer 1 must slip in
    // beneath it. Within layer 1 the push order is kept, which puts cvOneA before cvOneB.
    eval("new GuiControl(cvContent); new GuiControl(cvTwo); new GuiControl(cvOneA); new GuiControl(cvOneB);"
         "Canvas.setContent(cvContent);"
         "Canvas.pushDialog(cvTwo, 2); Canvas.pushDialog(cvOneA, 1); Canvas.pushDialog(cvOneB, 1);");
    EXPECT_EQ(childNames(), "cvContent cvOneA cvOneB cvTwo ");
    EXPECT_EQ(value("Canvas.getContent()"), std::to_string(control("cvContent")->getId()));

    // A new content keeps the dialogs; the old content is parked in GuiGroup.
    eval("new GuiControl(cvNext); Canvas.setContent(cvNext);");
    EXPECT_EQ(childNames(), "cvNext cvOneA cvOneB cvTwo ");
    EXPECT_EQ(control("cvContent")->getGroup(), Sim::lookupObject("GuiGroup"));

    // One call takes a single dialog, the topmost of its layer: cvOneB goes and cvOneA stays.
    eval("Canvas.popLayer(1);");
    EXPECT_EQ(childNames(), "cvNext cvOneA cvTwo ");
    // Without a control, popDialog takes the topmost child of layer 0: the content.
    eval("Canvas.popDialog();");
    EXPECT_EQ(childNames(), "cvOneA cvTwo ");
    // Nothing sits on layer 7, so that pop leaves the children alone.
    eval("Canvas.popDialog(cvTwo); Canvas.popLayer(7);");
    EXPECT_EQ(childNames(), "cvOneA ");
}

TEST_F(GuiCanvasTest, ACentredDialogUsesHalfExtents)
{
    eval("new GuiControl(cvDialog) { extent = \"200 100\"; };");
    canvas()->setExtent(Point2I(641, 480));
    eval("Canvas.pushDialog(cvDialog, 0, true);");
    // In whole numbers, 641 / 2 = 320 less 200 / 2 = 100 gives x = 220, and 480 / 2 = 240 less 100
    // / 2 = 50 gives y = 190.
    EXPECT_EQ(control("cvDialog")->getPosition(), Point2I(220, 190));
}

TEST_F(GuiCanvasTest, ContentCallbacksCarryTheOtherContentsId)
{
    eval("$cvLog = \"\";"
         "function cvFirst::onSetContent(%this, %old) { $cvLog = $cvLog @ \"set1:\" @ %old @ \" \"; }"
         "function cvFirst::onUnsetContent(%this, %new) { $cvLog = $cvLog @ \"unset1:\" @ %new @ \" \"; }"
         "function cvSecond::onSetContent(%this, %old) { $cvLog = $cvLog @ \"set2:\" @ %old @ \" \"; }"
         "new GuiControl(cvFirst); new GuiControl(cvSecond);"
         "Canvas.setContent(cvFirst); Canvas.setContent(cvSecond);");
    const std::string first = std::to_string(control("cvFirst")->getId());
    const std::string second = std::to_string(control("cvSecond")->getId());
    // Both controls append to one log, so it records order as well as arguments. The first content
    // has no predecessor and is told 0. On the switch, the outgoing control hears the new id
    // before the incoming one hears the old id.
    EXPECT_EQ(std::string(Con::getVariableText("$cvLog")),
              "set1:0 unset1:" + second + " set2:" + first + " ");

    // The same content again stays child 0 and still hears the callbacks.
    eval("Canvas.setContent(cvSecond);");
    EXPECT_EQ(childNames(), "cvSecond ");
}

TEST_F(GuiCanvasTest, UpdateUnionCoversThreeFramesAfterAReset)
{
    canvas()->setExtent(Point2I(800, 600));
    eval("Canvas.reset();");
    for (int frame = 0; frame < 3; ++frame)
    {
        // A new rectangle each time round, so a value left from the previous frame cannot satisfy
        // the check.
        RectI area;
        canvas()->takeUpdateUnion(area);
        EXPECT_EQ(area, RectI(0, 0, 800, 600)) << frame;
    }
    // The fourth take finds nothing left to redraw and yields an empty rectangle.
    RectI area;
    canvas()->takeUpdateUnion(area);
    EXPECT_EQ(area, RectI(0, 0, 0, 0));

    // A current area of width 0 is replaced, not grown.
    canvas()->addUpdateRegion(Point2I(5, 5), Point2I(0, 40));
    canvas()->addUpdateRegion(Point2I(10, 20), Point2I(30, 40));
    canvas()->addUpdateRegion(Point2I(50, 10), Point2I(10, 10));
    // The first non-empty region spans x 10 to 40 and y 20 to 60. Adding x 50 to 60 and y 10 to 20
    // stretches the union to 10 to 60 on both axes, hence an extent of 50 by 50.
    EXPECT_EQ(canvas()->getUpdateRegion(), RectI(10, 10, 50, 50));
}

TEST_F(GuiCanvasTest, AWindowCloseWithoutAHandlerQuits)
{
    canvas()->onWindowAppEvent(1, AppCloseRequest);
    // False means a quit was requested. This call also uses the request up, which lets the last
    // check of the test show that the handled closes asked for none.
    EXPECT_FALSE(Process::processEvents());
    EXPECT_EQ(Process::getReturnStatus(), 0);

    eval("$cvClosed = \"\"; function onWindowClose(%canvas) { $cvClosed = %canvas; }");
    canvas()->onWindowAppEvent(1, AppWindowDestroyed);
    EXPECT_EQ(std::string(Con::getVariableText("$cvClosed")), canvas()->getIdString());
    // The global function is still defined here, so the changed log value shows that a method on
    // the canvas takes precedence over it.
    eval("function Canvas::onWindowClose(%this) { $cvClosed = \"method\"; }");
    canvas()->onWindowAppEvent(1, AppCloseRequest);
    EXPECT_EQ(std::string(Con::getVariableText("$cvClosed")), "method");
    EXPECT_TRUE(Process::processEvents());
}

TEST_F(GuiCanvasTest, FenceCountFieldIsReadAsBoundedInteger)
{
    ASSERT_NE(GFXDevice::get(), nullptr);
    struct Case
    {
        const char* text;
        std::int32_t count;
    };
    // Text that is not a number reads as 0, negatives are raised to 0 and large values are cut to
    // kMaxFences. The closing 0 follows the maximum, so it also checks that the fence list shrinks
    // again.
    const Case cases[] = {{"3", 3}, {"abc", 0}, {"-3", 0}, {"1000000000", GuiCanvas::kMaxFences}, {"0", 0}};
    for (const Case& c : cases)
    {
        Con::evaluateFormatted("Canvas.numFences = \"%s\";", c.text);
        EXPECT_EQ(canvas()->getNumFences(), c.count) << c.text;
        EXPECT_EQ(canvas()->getFenceCount(), static_cast<std::size_t>(c.count)) << c.text;
    }
}

TEST_F(GuiCanvasTest, PushingANonControlSaysSo)
{
    test::LogCapture log;
    eval("new SimObject(cvPlain); Canvas.pushDialog(cvPlain); Canvas.pushDialog(cvMissing);"
         "Canvas.setContent(cvPlain);");
    EXPECT_TRUE(log.contains("pushDialog(): Invalid control: cvPlain"));
    EXPECT_TRUE(log.contains("pushDialog(): Invalid control: cvMissing"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "GuiCanvas::setContent - Invalid control specified"));
    // Refused objects leave no trace: the canvas has no children, and the content query answers -1
    // while the mouse control query answers 0.
    EXPECT_EQ(canvas()->size(), 0u);
    EXPECT_EQ(value("Canvas.getContent()"), "-1");
    EXPECT_EQ(value("Canvas.getMouseControl()"), "0");
}

TEST_F(GuiCanvasTest, AcceleratorsComeFromTheTopmostEligibleChild)
{
    // cvDeep sits two levels below the page, inside an unnamed control, so finding its accelerator
    // takes a search of the whole subtree.
    eval("new GuiControl(cvPage) { new GuiControl() { new GuiControl(cvDeep) { accelerator = \"ctrl x\"; }; "
         "}; };"
         "new GuiControl(cvQuiet) { accelerator = \"ctrl q\"; };"
         "new GuiControl(cvDeaf) { accelerator = \"ctrl d\"; disableAccelerators = true; };"
         "Canvas.setContent(cvPage);");
    ASSERT_EQ(canvas()->getAcceleratorMap().size(), 1u);
    EXPECT_EQ(canvas()->getAcceleratorMap()[0].ctrl.getPointer(), control("cvDeep"));

    eval("Canvas.pushDialog(cvQuiet);");
    // Still one entry: the new top dialog's accelerators replace the page's and are not added to
    // them.
    ASSERT_EQ(canvas()->getAcceleratorMap().size(), 1u);
    EXPECT_EQ(canvas()->getAcceleratorMap()[0].ctrl.getPointer(), control("cvQuiet"));

    // A dialog that refuses accelerators leaves the list as it was, and
    // popping back to it rebuilds from the first child below without the flag.
    eval("Canvas.pushDialog(cvDeaf);");
    EXPECT_EQ(canvas()->getAcceleratorMap()[0].ctrl.getPointer(), control("cvQuiet"));
    // cvQuiet is removed from underneath cvDeaf, which stays on top. The rebuild passes over
    // cvDeaf because of its flag and reaches cvPage.
    eval("Canvas.popDialog(cvQuiet);");
    ASSERT_EQ(canvas()->getAcceleratorMap().size(), 1u);
    EXPECT_EQ(canvas()->getAcceleratorMap()[0].ctrl.getPointer(), control("cvDeep"));
}

TEST_F(GuiCanvasTest, TheFocusFollowsDialogsAndIsClearedWithTheLastChild)
{
    eval("new GuiControl(cvForm) { new GuiControl(cvField) { profile = CanvasTabProfile; }; };"
         "new GuiControl(cvAsk) { new GuiControl(cvButton) { profile = CanvasTabProfile; }; };"
         "Canvas.setContent(cvForm);");
    eval("Canvas.pushDialog(cvAsk);");
    EXPECT_EQ(canvas()->getFirstResponder(), control("cvButton"));
    // The control below takes back the focus it recorded when it woke.
    eval("Canvas.popDialog(cvAsk);");
    EXPECT_EQ(canvas()->getFirstResponder(), control("cvField"));
    // cvForm was set as content, not pushed, yet popDialog removes it too.
    eval("Canvas.popDialog(cvForm);");
    EXPECT_EQ(canvas()->getFirstResponder(), nullptr);
}

TEST_F(GuiCanvasTest, ARegisteredCanvasWithoutWindowAnswersEmpty)
{
    EXPECT_EQ(canvas()->getPlatformWindow(), nullptr);
    EXPECT_EQ(canvas()->getWindowClientExtent(), Point2I(-1, -1));
    EXPECT_EQ(canvas()->getExtent(), Point2I(640, 480));
    EXPECT_TRUE(canvas()->isAwake());
    EXPECT_EQ(value("Canvas.isCursorShown()"), "1");
    eval("Canvas.hideCursor(); Canvas.cursorOff();");
    EXPECT_EQ(value("Canvas.isCursorShown()"), "0");
    EXPECT_EQ(value("Canvas.isCursorOn()"), "0");
    EXPECT_EQ(value("Canvas.getExtent()"), "640 480");

    test::LogCapture log;
    // The second call names no cursor, so it logs an error and leaves cvArrow in use.
    eval("new GuiCursor(cvArrow); Canvas.setCursor(cvArrow); Canvas.setCursor(cvNoSuchCursor);");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "GuiCanvas::setCursor - Invalid GuiCursor name or ID"));
    EXPECT_EQ(static_cast<SimObject*>(canvas()->getCursor()), Sim::lookupObject("cvArrow"));
}

TEST(GuiCanvasGuard, ExcludeOtherInstanceTakesOneSanitisedLock)
{
    Con::initScriptEngine();
    Sim::init();
    const auto exclude = [](const std::string& name)
    {
        (void)Con::evaluateFormatted("$cvGuard = excludeOtherInstance(\"%s\");", name.c_str());
        return std::string(Con::getVariableText("$cvGuard"));
    };
    EXPECT_EQ(exclude("vorlith-canvas-test"), "1");
    // The lock is already held by this same process, and asking for it again is still refused.
    EXPECT_EQ(exclude("vorlith-canvas-test"), "0");
    for (const std::string& bad : {std::string("../../etc/x"), std::string(""), std::string(600, 'a')})
        EXPECT_EQ(exclude(bad), "0") << bad.size();
    // Without this, the lock would stay held, and a later request for the name would be refused
    // like the second one above.
    Platform::releaseInstanceLock();
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

TEST_F(GuiCanvasTest, RescaleFontsScalesTheRescalingProfilesFromTheirBase)
{
    eval("new GuiControlProfile(cvScaled) { fontSize = 14; fontRescaling = true; };"
         "new GuiControlProfile(cvFixed) { fontSize = 14; };");
    const auto fontSize = [](const char* name)
    { return dynamic_cast<GuiControlProfile*>(Sim::lookupObject(name))->mFontSize; };
    // With no scale set, the size stays at its base of 14; a scale of 1.5 then gives 14 × 1.5 =
    // 21.
    eval("rescaleFonts();");
    EXPECT_EQ(fontSize("cvScaled"), 14);
    eval("$pref::Video::fontScale = 1.5; rescaleFonts();");
    EXPECT_EQ(fontSize("cvScaled"), 21);
    EXPECT_EQ(fontSize("cvFixed"), 14);
    Con::removeVariable("$pref::Video::fontScale");
}

// A second canvas is a control like any other: without the two profiles a
// control falls back on, its registration stops at the same two fatal errors.
TEST_F(GuiCanvasTest, WithoutTheFallbackProfilesACanvasStopsAsAnyControlDoes)
{
#ifndef QUENOR_DEBUG
    GTEST_SKIP() << "an optimised build leaves its fatal checks out";
#endif
    eval("GuiDefaultProfile.delete(); GuiTooltipProfile.delete();");
    for (const char* creation : {"new GuiControl(cvBareControl);", "new GuiCanvas(cvBareCanvas);"})
    {
        // A new recorder for each creation keeps the messages apart. It must exist before the
        // script runs, and since both messages are expected, registration has to carry on past the
        // first fatal error.
        test::FatalRecorder fatal;
        eval(creation);
        EXPECT_EQ(
            fatal.messages(),
            (std::vector<std::string>{
                "GuiControl::onAdd() unable to find specified profile and GuiDefaultProfile does not exist!",
                "GuiControl::onAdd() unable to find specified tooltip profile and GuiTooltipProfile does "
                "not exist!"}))
            << creation;
    }
}

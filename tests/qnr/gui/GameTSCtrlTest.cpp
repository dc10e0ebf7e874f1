// The game's main 3D viewport on the recording device: clicks reported to
// script with the camera and the ray, and the view of a game connection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "console/engine/dynamicTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "qnr/gameFunctions.h"
#include "qnr/gui/gameTSCtrl.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "scene/sceneTestSupport.h"
#include "support/exportedFunction.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"

namespace
{
// Counts its draws and paints nothing, because the override does not call the base. A test can
// therefore tell that a parent view reached its children even when no world was drawn.
class CountingChild : public GuiControl
{
public:
    void onRender(const Point2I&, const RectI&) override { ++renders; }
    int renders = 0;
};

// The members are built before the constructor body runs, so the script engine, simulation, scene
// managers and device are all up when the first script text is evaluated. Each test gets its own
// set, and the set is torn down in reverse order with the script engine last.
class GameTSCtrls : public ::testing::Test
{
protected:
    GameTSCtrls()
    {
        // The counter and the text get known starting values, so a test can tell "not called" (0
        // or empty) from "called".
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "$gtsCommands = 0; $gtsDown = \"\";");
    }

    /// An awake 100 x 100 view named GameTSCtrlTestView, with a command
    /// that counts and, when methods is set, script methods for the clicks.
    GameTSCtrl* makeView(bool methods = true)
    {
        // Methods are attached through the object's name, so the functions use the namespace
        // GameTSCtrlTestView. With methods false the view still has its command, which lets a test
        // separate the two ways a click reaches script.
        if (methods)
            Con::evaluateText("function GameTSCtrlTestView::onMouseDown(%this, %pos, %cam, %dir)"
                              "{ $gtsDown = %pos @ \"|\" @ %cam @ \"|\" @ %dir; }"
                              "function GameTSCtrlTestView::onRightMouseUp(%this, %pos, %cam, %dir)"
                              "{ $gtsRightUp = %pos; }");
        Con::evaluateText("new GameTSCtrl(GameTSCtrlTestView) { command = \"$gtsCommands++;\"; };");
        auto* view = dynamic_cast<GameTSCtrl*>(Sim::lookupObject("GameTSCtrlTestView"));
        // An ASSERT macro cannot be used in a function that returns a value, so the failure is
        // recorded here and null goes back. Callers have to check the result themselves.
        EXPECT_NE(view, nullptr);
        if (!view)
            return nullptr;
        (void)view->resize(Point2I(0, 0), Point2I(100, 100));
        view->awaken();
        return view;
    }

    static GuiInputEvent click(std::int32_t x, std::int32_t y)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        return event;
    }

    static void render(GameTSCtrl* view)
    {
        view->onRender(Point2I(0, 0), RectI(Point2I(0, 0), view->getExtent()));
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::GFXRecordingDevice mDevice;
    test::GamePair mPair;
};

/// x y z of a "%g %g %g" text.
Point3F parse(const std::string& text)
{
    // A text with fewer than three numbers fails the test but still returns a point, so the caller
    // carries on with whatever was read.
    Point3F p;
    EXPECT_EQ(std::sscanf(text.c_str(), "%g %g %g", &p.x, &p.y, &p.z), 3) << text;
    return p;
}
} // namespace

TEST_F(GameTSCtrls, AClickRunsTheCommandThenReportsTheRay)
{
    // The connection and its control object have to be in place before the render, which otherwise
    // would have no game view to draw. The test without a connection covers that other case.
    ASSERT_TRUE(mPair.connect());
    auto* control = new test::TestControlObject();
    ASSERT_TRUE(control->addToSim());
    mPair.client->setControlObject(control);
    GameTSCtrl* view = makeView();
    ASSERT_NE(view, nullptr);
    // Only the difference is tested, so the count may start at any value.
    const std::int32_t frames = Con::getVariableInt("$TSControl::frameCount");
    render(view);
    EXPECT_EQ(Con::getVariableInt("$TSControl::frameCount"), frames + 1);
    // Read after the render and before the click, since the click must report this same camera
    // position.
    const Point3F camera = view->getCameraQuery().cameraMatrix.getPosition();

    view->onMouseDown(click(30, 60));
    EXPECT_EQ(Con::getVariableInt("$gtsCommands"), 1);
    const std::string down = test::variable("$gtsDown");
    // One check covers both separators. If the first is missing, bar1 is npos, bar1 + 1 wraps to
    // 0, and the second search fails as well.
    const std::size_t bar1 = down.find('|');
    const std::size_t bar2 = down.find('|', bar1 + 1);
    ASSERT_NE(bar2, std::string::npos) << down;
    EXPECT_EQ(down.substr(0, bar1), "30 60");
    char expectedCamera[96];
    // The report is compared as text, so the expected position goes through the same "%g" rounding
    // to six significant digits. Three such floats and two spaces fit easily in 96 characters.
    std::snprintf(expectedCamera, sizeof(expectedCamera), "%g %g %g", camera.x, camera.y, camera.z);
    EXPECT_EQ(down.substr(bar1 + 1, bar2 - bar1 - 1), expectedCamera);
    const Point3F ray = parse(down.substr(bar2 + 1));
    // The direction has been through text with six significant digits, so its length is compared
    // with 1 within a tolerance and not exactly.
    EXPECT_NEAR(std::sqrt(ray.x * ray.x + ray.y * ray.y + ray.z * ray.z), 1.0f, 1e-4f);

    // No method for the event: nothing is called, nothing fails.
    view->onMiddleMouseUp(click(1, 1));
    view->onRightMouseUp(click(7, 8));
    EXPECT_EQ(test::variable("$gtsRightUp"), "7 8");
    view->deleteObject();
    control->deleteObject();
}

TEST_F(GameTSCtrls, AShortDirectionGoesOnAsItIs)
{
    // The first offset has length 0.015 and comes back unchanged, as does zero, which could not be
    // normalised without dividing by zero. An offset of 0.02 along y is already scaled to length
    // 1, and (3, 0, -4) is divided by its length 5 to give (0.6, 0, -0.8).
    struct Case
    {
        Point3F offset;
        Point3F expected;
    };
    for (const Case c :
         {Case{{0.01f, -0.01f, 0.005f}, {0.01f, -0.01f, 0.005f}},
          Case{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, Case{{0.0f, 0.02f, 0.0f}, {0.0f, 1.0f, 0.0f}},
          Case{{3.0f, 0.0f, -4.0f}, {0.6f, 0.0f, -0.8f}}})
    {
        const Point3F got = GameTSCtrl::rayDirection(c.offset);
        EXPECT_NEAR(got.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(got.z, c.expected.z, 1e-6f);
    }
}

TEST_F(GameTSCtrls, AHiddenViewRunsNoCommandButCallsTheMethod)
{
    GameTSCtrl* view = makeView();
    ASSERT_NE(view, nullptr);
    // Hidden only after makeView has woken it, so visibility is the one thing that differs from a
    // normal click. It holds back the command but not the script method.
    view->setVisible(false);
    view->onMouseDown(click(5, 6));
    EXPECT_EQ(Con::getVariableInt("$gtsCommands"), 0);
    // Just the position and its separator are compared, because this test has no connection to
    // supply a meaningful camera.
    EXPECT_EQ(test::variable("$gtsDown").substr(0, 4), "5 6|");
    view->deleteObject();
}

TEST_F(GameTSCtrls, WithoutMethodsOnlyTheCommandRuns)
{
    GameTSCtrl* view = makeView(false);
    ASSERT_NE(view, nullptr);
    view->onMouseDown(click(5, 6));
    EXPECT_EQ(Con::getVariableInt("$gtsCommands"), 1);
    EXPECT_EQ(test::variable("$gtsDown"), "");
    view->deleteObject();
}

TEST_F(GameTSCtrls, WithoutAConnectionOnlyTheChildrenDrawAndClicksStillReport)
{
    GameTSCtrl* view = makeView();
    ASSERT_NE(view, nullptr);
    auto* child = new CountingChild();
    ASSERT_TRUE(child->addToSim());
    view->addObject(child);
    const std::int32_t frames = Con::getVariableInt("$TSControl::frameCount");
    render(view);
    EXPECT_EQ(child->renders, 1);
    EXPECT_EQ(Con::getVariableInt("$TSControl::frameCount"), frames);
    // The device records every clear, so an empty list shows that the view did not start drawing a
    // world, although its child was rendered once.
    EXPECT_TRUE(mDevice.clears.empty());
    ViewCameraQuery query;
    EXPECT_FALSE(view->queryCamera(query));
    view->onMouseDown(click(10, 20));
    EXPECT_EQ(test::variable("$gtsDown").substr(0, 6), "10 20|");
    view->deleteObject();
}

TEST_F(GameTSCtrls, SnapToggleFlipsTheFlag)
{
    // The flag is a global that outlives the fixture. The test compares against its starting value
    // and toggles twice, leaving it as found.
    const bool start = gSnapLine;
    test::call({"snapToggle"});
    EXPECT_NE(gSnapLine, start);
    test::call({"snapToggle"});
    EXPECT_EQ(gSnapLine, start);
    // The exported entry point has its own check for an initialised engine, separate from the
    // script engine the fixture started. Called directly it logs the error and leaves the flag
    // alone, while the script calls above do toggle it.
    const auto exported = test::exportedFunction<void (*)()>("fnsnapToggle");
    ASSERT_NE(exported, nullptr);
    test::LogCapture log;
    exported();
    EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling snapToggle"));
    EXPECT_EQ(gSnapLine, start);
    // Looked up but not called: the test only asks that the symbol is exported.
    const auto create = test::exportedFunction<GameTSCtrl* (*)()>("fnGameTSCtrl_create");
    ASSERT_NE(create, nullptr);
}

TEST_F(GameTSCtrls, TheClassAndItsTypesAreRegistered)
{
    EXPECT_NE(ConsoleBaseType::getTypeByName("TypeGameTSCtrl"), nullptr);
    EXPECT_NE(ConsoleBaseType::getTypeByName("TypeGameTSCtrlRef"), nullptr);
    GameTSCtrl* view = makeView(false);
    ASSERT_NE(view, nullptr);
    // The base control's fields serve.
    Con::evaluateText("GameTSCtrlTestView.forceFOV = 45; $gtsField = GameTSCtrlTestView.forceFOV;"
                      "$gtsIsTS = GameTSCtrlTestView.isMemberOfClass(\"GuiTSCtrl\");");
    EXPECT_EQ(test::variable("$gtsField"), "45");
    EXPECT_EQ(test::variable("$gtsIsTS"), "1");
    view->deleteObject();
}

// The "3D" module: FOV zoom, the camera query over a game connection, the
// found-object list and the published globals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/module.h"
#include "core/strings/frameScratchBuffer.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gui/3d/guiTSControl.h"
#include "platform/platformTime.h"
#include "qnr/gameFunctions.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/shapes/shapeWorld.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
/// Keeps its own FOV whatever it is asked, and says so.
class StubbornControlObject : public test::TestControlObject
{
public:
    bool isCameraFovInRange(float) override { return false; }
};

// Starts the "3D" module for each test and sets the FOV globals to a known idle state. The world
// and the connected pair serve the tests that need objects or a camera; frameAfter() replaces
// waiting for real time.
class GameFunctions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mModule = EngineModuleManager::findModule("3D");
        ASSERT_NE(mModule, nullptr);
        mModule->initialize();
        // Set after initialize(), so whatever the module stored there does not matter. With
        // current and target equal, no zoom is under way.
        gDefaultFov = gTargetFov = gCameraFov = gConsoleCameraFov = 90.0f;
        gZoomSpeed = 500;
        gVisibleDistanceScale = 1.0f;
        gLastFovUpdateTime = Platform::getVirtualMilliseconds();
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp failed, and then the module may be null.
        if (mModule)
            mModule->shutdown();
        // These are process-wide globals, so a changed FOV or zoom speed would otherwise reach
        // later tests.
        gDefaultFov = gTargetFov = gCameraFov = gConsoleCameraFov = 90.0f;
        gZoomSpeed = 500;
        gVisibleDistanceScale = 1.0f;
    }

    /// One frame of the view, ms after the last FOV step.
    static void frameAfter(std::uint32_t ms)
    {
        // Moves the last step back instead of sleeping. If the clock reads less than ms the
        // unsigned subtraction wraps, and the later difference still comes out as ms.
        gLastFovUpdateTime = Platform::getVirtualMilliseconds() - ms;
        stepCameraFov();
    }

    // Declared before mPair and so destroyed after it: the connection goes while the world holding
    // its control object still exists.
    test::ShapeWorld mWorld{"GameFunctionsTest"};
    test::GamePair mPair;
    Module* mModule = nullptr;
};
} // namespace

namespace
{
// Carries the native function's findings out to the test, which can only look at them once the
// script call has returned.
struct HeldAcrossRender
{
    std::string bytes;
    bool markKept = false;
};
HeldAcrossRender gHeldAcrossRender;

// A native a script calls that holds scratch space while the world is drawn.
void gameFunctionsRenderWhileHolding(SimObject*, std::int32_t, ScriptValueRef*)
{
    // The known pattern shows whether the render reused the held space, and the mark, read after
    // this allocation, shows whether it was released.
    FrameScratchTemp<char> held(64);
    std::fill_n(held.get(), 64, 'h');
    const std::uint32_t mark = FrameScratchBuffer::getWatermark();
    renderGameWorld();
    // Copied out here because the scratch space is given back when held leaves scope.
    gHeldAcrossRender.bytes.assign(held.get(), 64);
    gHeldAcrossRender.markKept = FrameScratchBuffer::getWatermark() == mark;
}
} // namespace

// At the frame's top level the world's render takes the whole scratch space
// back, also what a careless user left; inside a script call it keeps what
// the call holds.
TEST_F(GameFunctions, TheWorldsRenderTakesBackTheFramesScratchSpace)
{
    GFXNullDevice device;
    // Starting from zero makes the later return to zero meaningful. The allocation that follows is
    // never released by the test, so only the render can take it back.
    ASSERT_EQ(FrameScratchBuffer::getWatermark(), 0u);
    (void)FrameScratchBuffer::alloc(128);
    ASSERT_GT(FrameScratchBuffer::getWatermark(), 0u);
    renderGameWorld();
    EXPECT_EQ(FrameScratchBuffer::getWatermark(), 0u);

    Con::addCommand(nullptr, "gameFunctionsRenderWhileHolding", gameFunctionsRenderWhileHolding, "()", 1, 1);
    // Cleared first, so that a command that never ran cannot pass on old results.
    gHeldAcrossRender = {};
    Con::evaluateText("gameFunctionsRenderWhileHolding();");
    EXPECT_EQ(gHeldAcrossRender.bytes, std::string(64, 'h'));
    EXPECT_TRUE(gHeldAcrossRender.markKept);
    // The held bytes survived the render but not the call: once the function returned, the space
    // was free again.
    EXPECT_EQ(FrameScratchBuffer::getWatermark(), 0u);
}

TEST_F(GameFunctions, TheModuleStartsAfterProcessAndScene)
{
    const Vector<Module*> order = EngineModuleManager::computeOrder(Module::ModeInitialize);
    // Gives a module's index in the start order, or -1 if it is not listed; the assertion below
    // turns that into a failure for "3D".
    auto position = [&](const char* name)
    {
        for (std::uint32_t i = 0; i < order.size(); ++i)
            if (std::string(order[i]->getName()) == name)
                return static_cast<std::int32_t>(i);
        return -1;
    };
    ASSERT_GE(position("3D"), 0);
    EXPECT_GT(position("3D"), position("Process"));
    EXPECT_GT(position("3D"), position("Scene"));
}

TEST_F(GameFunctions, ZoomSettingsAndClamps)
{
    // Zoom speed 500: 50 ms move 9 degrees, and never past the target.
    test::call({"setFov", "60"});
    frameAfter(50);
    EXPECT_FLOAT_EQ(gCameraFov, 81.0f);
    EXPECT_EQ(test::variable("$cameraFov"), "81");
    // At 9 degrees per 50 ms this step could cover 180 degrees, but only 81 - 60 = 21 are left, so
    // it must stop exactly on the target.
    frameAfter(1000);
    EXPECT_FLOAT_EQ(gCameraFov, 60.0f);

    // Speed 0 means no gradual zoom: one plain step reaches 100 without any time having to pass.
    test::call({"setZoomSpeed", "0"});
    test::call({"setFov", "100"});
    stepCameraFov();
    EXPECT_FLOAT_EQ(gCameraFov, 100.0f);

    struct Case
    {
        const char* function;
        const char* value;
        // Points at the global the function writes, so one loop can check both setters. FOV values
        // are held to 1 to 179 degrees.
        const float* stored;
        float expected;
    };
    for (const Case c :
         {Case{"setFov", "500", &gTargetFov, 179.0f}, Case{"setFov", "-5", &gTargetFov, 1.0f},
          Case{"setDefaultFov", "0", &gDefaultFov, 1.0f}, Case{"setDefaultFov", "200", &gDefaultFov, 179.0f}})
    {
        test::call({c.function, c.value});
        EXPECT_FLOAT_EQ(*c.stored, c.expected) << c.function << " " << c.value;
    }
    // The speed is held to 0 to 2000: 5000 becomes 2000, -1 becomes 0, and 250 passes unchanged.
    for (const auto& [value, stored] : {std::pair{"5000", 2000}, std::pair{"-1", 0}, std::pair{"250", 250}})
    {
        test::call({"setZoomSpeed", value});
        EXPECT_EQ(gZoomSpeed, stored) << value;
    }
}

TEST_F(GameFunctions, DefaultFovRetargetsOnlyWhileIdle)
{
    test::call({"setFov", "40"});
    frameAfter(50);
    // Confirms that the zoom is still running, at 81 on its way from 90 to 40; the next call must
    // then change the default and leave the target alone.
    ASSERT_NE(gCameraFov, gTargetFov);
    test::call({"setDefaultFov", "70"});
    EXPECT_FLOAT_EQ(gDefaultFov, 70.0f);
    EXPECT_FLOAT_EQ(gTargetFov, 40.0f);

    frameAfter(2000);
    ASSERT_EQ(gCameraFov, gTargetFov);
    // The default is already 70, so it is the idle state and not a changed value that lets the
    // target follow.
    test::call({"setDefaultFov", "70"});
    EXPECT_FLOAT_EQ(gTargetFov, 70.0f);
}

TEST_F(GameFunctions, ZoomWorksFarIntoTheClock)
{
    // Readings beyond 2^24 ms lose precision as floats; their difference does not.
    gCameraFov = 90.0f;
    gTargetFov = 60.0f;
    gLastFovUpdateTime = 0xFFFFFFF0u;
    // Wraps past 2^32 to 34, yet the unsigned difference is still 50. Converting each reading to
    // float first would lose that.
    const std::uint32_t later = gLastFovUpdateTime + 50u;
    const float elapsed = static_cast<float>(static_cast<std::int32_t>(later - gLastFovUpdateTime));
    EXPECT_FLOAT_EQ(elapsed, 50.0f);
    // frameAfter() sets the last update time itself, so this step measures 50 ms back from the
    // current clock and moves 9 degrees again.
    frameAfter(50);
    EXPECT_FLOAT_EQ(gCameraFov, 81.0f);
}

TEST_F(GameFunctions, TheDistanceScaleIsClampedByTheNextQuery)
{
    ASSERT_TRUE(mPair.connect());
    auto* control = new test::TestControlObject();
    ASSERT_TRUE(control->addToSim());
    mWorld.made.push_back(control);
    mPair.client->setControlObject(control);
    // The scale is held to 0.01 to 1: 5 becomes 1, 0 becomes 0.01, and 0.5 stays.
    for (const auto& [set, stored] : {std::pair{"5", "1"}, std::pair{"0", "0.01"}, std::pair{"0.5", "0.5"}})
    {
        Con::setVariableText("$pref::Camera::distanceScale", set);
        ViewCameraQuery query;
        ASSERT_TRUE(fillGameCameraQuery(&query));
        // Setting the variable does not clamp it. The query does, and writes the result back, so
        // the variable has to be read after the query.
        EXPECT_EQ(test::variable("$pref::Camera::distanceScale"), stored) << set;
        EXPECT_FLOAT_EQ(query.farDist, gVisibleDistanceScale * gClientSceneGraph->getVisibleDistance());
    }
}

TEST_F(GameFunctions, TheQueryFollowsTheControlShape)
{
    ViewCameraQuery query;
    // Without a connection there is no camera to describe, and the query reports failure.
    EXPECT_FALSE(fillGameCameraQuery(&query));

    ASSERT_TRUE(mPair.connect());
    gClientSceneGraph->setNearClip(0.25f);
    gClientSceneGraph->setVisibleDistance(800.0f);
    gVisibleDistanceScale = 0.5f;
    auto* shape = mWorld.place<StaticShape>(mWorld.datablock<StaticShapeData>("GameFunctionsShapeData"),
                                            Point3F(1, 2, 3));
    mPair.client->setControlObject(shape);
    ASSERT_TRUE(fillGameCameraQuery(&query));
    EXPECT_EQ(query.object, shape);
    EXPECT_FLOAT_EQ(query.nearDist, 0.25f);
    // The far distance is the scene's visible distance times the scale, 800 * 0.5 = 400; the near
    // clip above is taken unscaled.
    EXPECT_FLOAT_EQ(query.farDist, 400.0f);
    // The query carries the angle in radians, while the control object reports degrees.
    EXPECT_FLOAT_EQ(query.fov, shape->getCameraFov() * std::numbers::pi_v<float> / 180.0f);
    EXPECT_FALSE(query.hasFovPorts);
    EXPECT_FALSE(query.hasStereoTargets);
    // Without stereo output both eyes use the camera matrix itself.
    EXPECT_TRUE(query.eyeTransforms[0] == query.cameraMatrix);
    EXPECT_TRUE(query.eyeTransforms[1] == query.cameraMatrix);

    // The connection's FOV signal sets current and target at once.
    test::call({"setFov", "30"});
    GameConnection::fovUpdateSignal().notify(75.0f);
    // The call before left a zoom from 90 to 30 pending. Had the signal set only the current
    // value, the next step would move away from 75 again.
    EXPECT_FLOAT_EQ(gCameraFov, 75.0f);
    EXPECT_FLOAT_EQ(gTargetFov, 75.0f);
}

TEST_F(GameFunctions, AControlObjectThatRefusesTheFovKeepsItsOwn)
{
    ASSERT_TRUE(mPair.connect());
    auto* control = new StubbornControlObject();
    control->fixedFov = 65.0f;
    ASSERT_TRUE(control->addToSim());
    mWorld.made.push_back(control);
    mPair.client->setControlObject(control);
    // With no gradual zoom, the single step below offers the full 120 to the control object at
    // once.
    test::call({"setZoomSpeed", "0"});
    test::call({"setFov", "120"});
    stepCameraFov();
    EXPECT_FLOAT_EQ(gCameraFov, 65.0f);
    // The target gives way too; left at 120, it would differ from the current FOV and the zoom
    // would never settle.
    EXPECT_FLOAT_EQ(gTargetFov, 65.0f);
    EXPECT_EQ(test::variable("$cameraFov"), "65");
}

TEST_F(GameFunctions, FoundObjectsAreReadInTurn)
{
    auto* data = mWorld.datablock<StaticShapeData>("GameFunctionsFindData");
    StaticShape* shapes[3];
    // The shapes stand at x = 0, 3 and 6, around the centre of the box searched later.
    for (int i = 0; i < 3; ++i)
        shapes[i] = mWorld.place<StaticShape>(data, Point3F(float(i) * 3.0f, 0, 0));
    // Far outside the box searched.
    mWorld.place<StaticShape>(data, Point3F(100.0f, 0, 0));
    auto id = [](SimObject* object) { return std::to_string(object->getId()); };

    EXPECT_EQ(test::call({"containerFindNext"}), "");
    // A mask of 0 matches no object type, so even a box this large finds nothing.
    EXPECT_EQ(test::call({"containerFindFirst", "0", "0 0 0", "100 100 100"}), "");
    const std::string mask = std::to_string(StaticShapeObjectType);
    // The list is in the container's order: all three, then nothing.
    std::vector<std::string> order = {test::call({"containerFindFirst", mask, "3 0 0", "10 10 10"})};
    order.push_back(test::call({"containerFindNext"}));
    order.push_back(test::call({"containerFindNext"}));
    EXPECT_EQ(test::call({"containerFindNext"}), "");
    // Reading past the end stays empty, however often it is repeated.
    EXPECT_EQ(test::call({"containerFindNext"}), "");
    // The container's order is not fixed, so the ids are compared as sorted copies. The unsorted
    // list is kept for the deletion step below.
    std::vector<std::string> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected = {id(shapes[0]), id(shapes[1]), id(shapes[2])};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);

    // An object deleted in between is passed over.
    EXPECT_EQ(test::call({"containerFindFirst", mask, "3 0 0", "10 10 10"}), order[0]);
    SimObject* second = Sim::lookupObjectById(static_cast<SimObjectId>(std::stoul(order[1])));
    ASSERT_NE(second, nullptr);
    // Taken off the world's list before it is deleted, so that no dangling pointer stays there.
    std::erase(mWorld.made, second);
    second->deleteObject();
    EXPECT_EQ(test::call({"containerFindNext"}), order[2]);
    EXPECT_EQ(test::call({"containerFindNext"}), "");

    test::LogCapture log;
    // The point is one string but the size comes as three separate numbers; this mixed form finds
    // nothing and leaves a line in the log.
    EXPECT_EQ(test::call({"containerFindFirst", mask, "0 0 0", "1", "1", "1"}), "");
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(GameFunctions, GlobalsArePublished)
{
    struct Case
    {
        const char* name;
        const char* value;
    };
    // The last two values are those SetUp wrote to the native globals, so reading them by name
    // shows that the console variables are bound to those globals.
    for (const Case c :
         {Case{"$TypeMasks::PlayerObjectType", "16384"}, Case{"$Ease::Bounce", "10"}, Case{"$Ease::Out", "2"},
          Case{"$Ease::Linear", "0"}, Case{"$cameraFov", "90"}, Case{"$pref::Camera::distanceScale", "1"}})
        EXPECT_EQ(test::variable(c.name), c.value) << c.name;
}

TEST_F(GameFunctions, ExportsRefuseBeforeTheEngineStarts)
{
    // The exports are looked up by name, so each is checked for null before it is called.
    const test::FunctionExport<void(float)> setFov("fnsetFov");
    const test::FunctionExport<void(std::int32_t)> setZoomSpeed("fnsetZoomSpeed");
    const test::FunctionExport<void(float)> setDefaultFov("fnsetDefaultFov");
    ASSERT_NE(setFov, nullptr);
    ASSERT_NE(setZoomSpeed, nullptr);
    ASSERT_NE(setDefaultFov, nullptr);
    test::LogCapture log;
    // Initializing the module does not start the engine, so the exports refuse. The arguments
    // differ from SetUp's 90 and 500, so a call that got through would show in the globals.
    setFov(30.0f);
    setZoomSpeed(7);
    setDefaultFov(30.0f);
    EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling setFov"));
    EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling setZoomSpeed"));
    EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling setDefaultFov"));
    EXPECT_FLOAT_EQ(gTargetFov, 90.0f);
    EXPECT_EQ(gZoomSpeed, 500);
}

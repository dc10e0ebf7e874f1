// The physics script functions with and without a back-end, debug drawing,
// delayed callbacks of physics objects and the body-state record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "math/mPoint3.h"
#include "qnr/physics/physicsObject.h"
#include "qnr/physics/physicsPlugin.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "support/gfxRecordingDevice.h"
#include "support/testPhysics.h"

namespace
{
/// Records every reset event it is told of while it lives.
struct ResetRecorder
{
    // The signal keeps a delegate bound to this address, so a recorder has to stay where it was
    // built. The destructor builds an equal delegate from the same method and object and removes
    // the entry by that, which keeps the signal from calling a dead recorder.
    ResetRecorder() { PhysicsPlugin::getPhysicsResetSignal().subscribe(delegate(), 0.5f); }
    ~ResetRecorder() { PhysicsPlugin::getPhysicsResetSignal().removeDelegate(delegate()); }
    PhysicsResetSignal::DelegateSig delegate()
    {
        return PhysicsResetSignal::DelegateSig::fromMethod<&ResetRecorder::onReset>(this);
    }
    // Events are kept as plain ints so a whole sequence can be compared at once: a store is
    // expected as 0 and a restore as 1.
    void onReset(PhysicsResetEvent event) { events.push_back(int(event)); }
    std::vector<int> events;
};

// Returns a std::string so that EXPECT_EQ compares characters rather than pointers.
std::string text(const char* name)
{
    return Con::getVariableText(name);
}

// The engine is declared before the kernel, so it is built first and destroyed last, around the
// life of the simulation objects.
class PhysicsScript : public ::testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

// Two recorders listen so that the store event is shown to reach more than one subscriber. The
// calls without a result are there to show that the script runs on past each of them to its last
// line.
TEST_F(PhysicsScript, WithoutABackEndEveryFunctionAnswersNothing)
{
    ResetRecorder first;
    ResetRecorder second;
    Con::evaluateText("$psPresent = physicsPluginPresent();\n"
                      "$psInit = physicsInit();\n"
                      "$psInitX = physicsInit(\"x\");\n"
                      "$psScale = physicsGetTimeScale();\n"
                      "$psEnabled = physicsSimulationEnabled();\n"
                      "$psWorld = physicsInitWorld(\"server\");\n"
                      "physicsStartSimulation(\"server\");\n"
                      "physicsSetTimeScale(2);\n"
                      "physicsDebugDraw(true);\n"
                      "physicsStoreState();\n"
                      "physicsRestoreState();\n"
                      "physicsDestroyWorld(\"server\");\n"
                      "physicsDestroy();\n"
                      "$psAfter = physicsPluginPresent();\n");
    for (const char* name :
         {"$psPresent", "$psInit", "$psInitX", "$psScale", "$psEnabled", "$psWorld", "$psAfter"})
        EXPECT_EQ(text(name), "0") << name;
    // The store reaches every subscriber without a plug-in; the restore none.
    EXPECT_EQ(first.events, std::vector<int>{0});
    EXPECT_EQ(second.events, std::vector<int>{0});
}

// The name is registered, activated and erased in three different spellings, so the lookup has to
// ignore case.
TEST_F(PhysicsScript, TheFunctionsDriveTheActiveBackEnd)
{
    PhysicsPlugin::registerPlugin("ScriptDriveTestPhysics", &test::TestPhysics::create);
    ResetRecorder resets;
    // The order matters: the world must exist before it is started, and the enabled state is read
    // before the start, after it and after the stop, giving 0, 1, 0. The world is then made a
    // second time under another spelling, which can only succeed once the first was destroyed, and
    // physicsDestroy ends the plug-in with that world still in place.
    Con::evaluateText("$psdInit = physicsInit(\"scriptdrivetestPHYSICS\");\n"
                      "$psdPresent = physicsPluginPresent();\n"
                      "$psdWorld = physicsInitWorld(\"server\");\n"
                      "$psdOff = physicsSimulationEnabled();\n"
                      "physicsStartSimulation(\"server\");\n"
                      "$psdOn = physicsSimulationEnabled();\n"
                      "physicsSetTimeScale(0.5);\n"
                      "$psdScale = physicsGetTimeScale();\n"
                      "physicsStoreState();\n"
                      "physicsRestoreState();\n"
                      "physicsStopSimulation(\"server\");\n"
                      "$psdStopped = physicsSimulationEnabled();\n"
                      "physicsDestroyWorld(\"server\");\n"
                      "$psdAgain = physicsInitWorld(\"SERVER\");\n"
                      "physicsDestroy();\n"
                      "$psdAfter = physicsPluginPresent();\n");
    // The registry is shared by the whole program and another test expects to find it empty, so
    // the entry must not outlive this one.
    PhysicsPlugin::getRegistry().erase("scriptdrivetestphysics");
    EXPECT_EQ(text("$psdInit"), "1");
    EXPECT_EQ(text("$psdPresent"), "1");
    EXPECT_EQ(text("$psdWorld"), "1");
    EXPECT_EQ(text("$psdOff"), "0");
    EXPECT_EQ(text("$psdOn"), "1");
    EXPECT_EQ(text("$psdScale"), "0.5");
    EXPECT_EQ(text("$psdStopped"), "0");
    EXPECT_EQ(text("$psdAgain"), "1");
    EXPECT_EQ(text("$psdAfter"), "0");
    EXPECT_EQ(resets.events, (std::vector<int>{0, 1}));
    EXPECT_FALSE(PhysicsPlugin::isPresent());
}

// Four notifications are sent and two of them are diffuse, so two draws are expected. The diffuse
// state comes again at the end to show that the shadow and reflect passes skip drawing without
// switching it off.
TEST_F(PhysicsScript, DebugDrawingDrawsTheClientWorldInDiffusePassesOnly)
{
    test::GFXRecordingDevice device;
    auto* pass = new RenderPassManager;
    ASSERT_TRUE(pass->addToSim());
    SceneManager scene(true);
    MatrixF camera(true);
    ViewFrustum frustum;
    frustum.setFromFov(false, 1.5f, 1.0f, 0.5f, 100.0f, camera);
    const SceneCameraView view(RectI(0, 0, 64, 64), frustum, camera, camera);
    SceneRenderState diffuse(&scene, SPT_Diffuse, view, pass);
    SceneRenderState shadow(&scene, SPT_Shadow, view, pass);
    SceneRenderState reflect(&scene, SPT_Reflect, view, pass);
    {
        // The back-end lives only inside this block, so it is gone before the render pass is
        // deleted.
        test::ActiveTestPhysics physics("DebugDrawTestPhysics", {"client"});
        Con::evaluateText("physicsDebugDraw(true);");
        EXPECT_TRUE(physics.plugin().debugDrawEnabled);
        for (const SceneRenderState* state : {&diffuse, &shadow, &reflect, &diffuse})
            SceneManager::getPostRenderSignal().notify(&scene, state);
        EXPECT_EQ(physics.world("client").debugDraws, 2);
        Con::evaluateText("physicsDebugDraw(false);");
        EXPECT_FALSE(physics.plugin().debugDrawEnabled);
        // With drawing switched off even a diffuse pass must leave the count at 2.
        SceneManager::getPostRenderSignal().notify(&scene, &diffuse);
        EXPECT_EQ(physics.world("client").debugDraws, 2);
    }
    pass->deleteObject();
}

// The delay is 500 ms. Queued at 0, the first callback would run at 500; queued again at 300, it
// is due at 800. Advancing 499 reaches 799, past the first due time with no call, and one more
// millisecond makes the single call.
TEST_F(PhysicsScript, ASecondCallbackWithinTheDelayReplacesTheFirst)
{
    test::TestPhysicsBody body;
    int calls = 0;
    SimTime calledAt = 0;
    // The delegates are made from the address of this lambda, so it and the two captured variables
    // must live until the last advance of time.
    auto callback = [&]
    {
        ++calls;
        calledAt = Sim::getCurrentTime();
    };
    const SimTime start = Sim::getCurrentTime();
    body.queueCallback(Delegate<void()>::fromCallable(&callback));
    Sim::advanceTime(300);
    body.queueCallback(Delegate<void()>::fromCallable(&callback));
    Sim::advanceTime(499);
    EXPECT_EQ(calls, 0);
    // The queued event id is non-zero while a callback waits and goes back to 0 once it has run.
    EXPECT_NE(body.getQueuedEvent(), 0u);
    Sim::advanceTime(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledAt, start + 800);
    EXPECT_EQ(body.getQueuedEvent(), 0u);
    // Running on for another second shows that the first callback was dropped and not just
    // postponed.
    Sim::advanceTime(1000);
    EXPECT_EQ(calls, 1);

    // A body deleted with its callback pending cancels it.
    {
        test::TestPhysicsBody gone;
        gone.queueCallback(Delegate<void()>::fromCallable(&callback));
    }
    Sim::advanceTime(1000);
    EXPECT_EQ(calls, 1);
}

// Position and orientation are blended, while the sleeping flag and the linear velocity are not:
// both stay as in the first state, even at t = 1.
TEST_F(PhysicsScript, BodyStateInterpolationGivesItsEndsAtZeroAndOne)
{
    PhysicsBodyState a;
    a.position = Point3F(1, 2, 3);
    a.momentum = Point3F(4, 0, 0);
    a.linVelocity = Point3F(7, 7, 7);
    PhysicsBodyState b;
    b.position = Point3F(-3, 6, 3);
    b.momentum = Point3F(0, 8, 0);
    b.orientation = QuaternionF(0, 0, 0.70710678f, 0.70710678f);
    b.sleeping = true;
    struct Case
    {
        float t;
        Point3F position;
        QuaternionF orientation;
    };
    // Halfway between (1, 2, 3) and (-3, 6, 3) lies (-1, 4, 3). The second orientation is a
    // quarter turn about z, so its midpoint is 45 degrees, with z = sin 22.5 = 0.38268 and w = cos
    // 22.5 = 0.92388.
    for (const Case& c : {Case{0.0f, a.position, a.orientation}, Case{1.0f, b.position, b.orientation},
                          Case{0.5f, Point3F(-1, 4, 3), QuaternionF(0, 0, 0.38268343f, 0.92387953f)}})
    {
        const PhysicsBodyState s = PhysicsBodyState::interpolate(a, b, c.t);
        EXPECT_NEAR(s.position.x, c.position.x, 1e-5f) << c.t;
        EXPECT_NEAR(s.position.y, c.position.y, 1e-5f) << c.t;
        EXPECT_NEAR(s.orientation.z, c.orientation.z, 1e-5f) << c.t;
        EXPECT_NEAR(s.orientation.w, c.orientation.w, 1e-5f) << c.t;
        EXPECT_FALSE(s.sleeping);
        EXPECT_EQ(s.linVelocity, a.linVelocity);
    }
    MatrixF m;
    b.getTransform(&m);
    EXPECT_EQ(m.getPosition(), b.position);
    // A quarter turn about z carries the x axis onto the y axis. The absolute value leaves the
    // direction of the turn open.
    Point3F x(1, 0, 0);
    m.mulV(x);
    EXPECT_NEAR(std::fabs(x.y), 1.0f, 1e-5f);
}

// Shape callbacks: the camera field of view the server allows, native hooks
// in place of scripts, and raises made from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "qnr/shapes/shapeBase.h"

extern "C" void set_cbShapeBase_validateCameraFov(float (*hook)(ShapeBase*, float));

namespace
{
/// A shape that can be made the client's copy.
class FovShape : public ShapeBase
{
public:
    void makeGhost() { mNetFlags |= ClientGhost; }
};

std::atomic<int> gSbFovHookCalls{0};

float sbFovHook(ShapeBase*, float fov)
{
    ++gSbFovHookCalls;
    return fov * 2.0f;
}

ShapeBaseData* fovData(SimObjectId id)
{
    auto* data = new ShapeBaseData();
    data->cameraMinFov = 5.0f;
    data->cameraMaxFov = 120.0f;
    EXPECT_TRUE(data->addToSim(id));
    return data;
}

/// Runs the simulation's events until done is set (at most about 5 s).
void processEventsUntil(const std::atomic<bool>& done)
{
    for (int i = 0; i < 500 && !done; ++i)
    {
        Sim::advanceTime(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
} // namespace

TEST(ShapeCallbacks, TheServerAsksTheScriptForTheFieldOfViewAndClampsIt)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    ShapeBaseData* data = fovData(90);
    auto* shape = new FovShape();
    shape->assignName("SbFovShape");
    ASSERT_TRUE(shape->setDataBlock(data));
    ASSERT_TRUE(shape->addToSim());

    // Without a script method only the clamp applies, even with a hook.
    set_cbShapeBase_validateCameraFov(&sbFovHook);
    shape->setCameraFov(200.0f);
    EXPECT_EQ(shape->getCameraFov(), 120.0f);
    EXPECT_EQ(gSbFovHookCalls.load(), 0);
    set_cbShapeBase_validateCameraFov(nullptr);

    struct Case
    {
        const char* body;
        float asked;
        float kept;
    };
    const Case cases[] = {
        {"return 30;", 200.0f, 30.0f},
        {"return \"\";", 60.0f, 5.0f}, // an empty answer is 0, below the minimum
        {"return %fov + 500;", 10.0f, 120.0f},
    };
    for (const Case& c : cases)
    {
        Con::evaluateText(
            (std::string("function SbFovShape::validateCameraFov(%this, %fov) {") + c.body + "}").c_str());
        shape->setCameraFov(c.asked);
        EXPECT_EQ(shape->getCameraFov(), c.kept) << c.body;
    }
    EXPECT_EQ(shape->validateCameraFov(1.0f), 501.0f);

    // A hook replaces the script; its answer is clamped too.
    set_cbShapeBase_validateCameraFov(&sbFovHook);
    shape->setCameraFov(50.0f);
    EXPECT_EQ(shape->getCameraFov(), 100.0f);
    shape->setCameraFov(80.0f);
    EXPECT_EQ(shape->getCameraFov(), 120.0f);
    EXPECT_EQ(gSbFovHookCalls.load(), 2);
    set_cbShapeBase_validateCameraFov(nullptr);
    gSbFovHookCalls = 0;

    // A client copy clamps without asking.
    FovShape client;
    client.makeGhost();
    ASSERT_TRUE(client.onNewDataBlock(data, false));
    client.setCameraFov(1.0f);
    EXPECT_EQ(client.getCameraFov(), 5.0f);
    shape->deleteObject();
    data->deleteObject();
}

TEST(ShapeCallbacks, RaisesFromOtherThreadsWaitForTheMainLoop)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    ShapeBaseData* data = fovData(91);
    data->assignName("SbThreadTriggerData");
    auto* shape = new FovShape();
    shape->assignName("SbThreadShape");
    ASSERT_TRUE(shape->setDataBlock(data));
    ASSERT_TRUE(shape->addToSim());
    Con::evaluateText("function SbThreadTriggerData::onTrigger(%this, %obj, %index, %state)"
                      "{ $sbThreadTrigger = %obj.getName() SPC %index SPC %state; }"
                      "function SbThreadShape::validateCameraFov(%this, %fov) { return %fov / 2; }");
    Con::setVariableText("$sbThreadTrigger", "");

    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            data->onTrigger(shape, 2, true);
            done = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Nothing runs until the main loop processes its events.
    EXPECT_FALSE(done);
    EXPECT_STREQ(Con::getVariableText("$sbThreadTrigger"), "");
    processEventsUntil(done);
    worker.join();
    EXPECT_STREQ(Con::getVariableText("$sbThreadTrigger"), "SbThreadShape 2 1");

    // A result comes back to the waiting thread.
    float fov = -1.0f;
    done = false;
    std::thread asker(
        [&]
        {
            fov = shape->validateCameraFov(90.0f);
            done = true;
        });
    processEventsUntil(done);
    asker.join();
    EXPECT_EQ(fov, 45.0f);

    // The object deleted before the main loop gets to the call: the waiting
    // thread is released with an empty result.
    done = false;
    std::thread late(
        [&]
        {
            fov = shape->validateCameraFov(90.0f);
            done = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shape->deleteObject();
    processEventsUntil(done);
    late.join();
    EXPECT_EQ(fov, 0.0f);
    data->deleteObject();
}

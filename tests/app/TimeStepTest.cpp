// The time step driven by hand through the time manager's time event.
#include <gtest/gtest.h>

#include <string>

#include "app/mainLoop.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "core/processList.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/video/videoCapture.h"
#include "gfx/video/videoFrameGrabber.h"
#include "platform/platformFpu.h"
#include "platform/platformTime.h"
#include "platform/timeManager.h"
#include "qnr/gamebase/gameConnection.h"
#include "qv/realTimeEventsQuery.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "util/fpsTracker.h"

namespace
{
// Puts two private process lists in place of the global server and client lists, so that a step's
// advance can be read from them and the tick state of one test does not reach the next. Each
// step() raises one time event, and the tests then compare what it left behind: the virtual clock,
// simulation time, list times, script variables and the texture cache. The main loop has to be
// initialised before the first step, because step() takes the time manager from it.
class TimeStepTest : public testing::Test
{
protected:
    void SetUp() override
    {
        test::startScriptEngine();
        MainLoop::init();
        mSavedServer = gServerProcessList;
        mSavedClient = gClientProcessList;
        gServerProcessList = &mServer;
        gClientProcessList = &mClient;
    }
    void TearDown() override
    {
        // The globals go back first: mServer and mClient die with the fixture, and nothing that
        // runs during shutdown or in a later test may reach them through these pointers.
        gServerProcessList = mSavedServer;
        gClientProcessList = mSavedClient;
        // The clock a test installs can capture that test's locals, which are gone by now, so it
        // is removed before reset() runs.
        FPSTracker::get().setClocks(nullptr, nullptr);
        FPSTracker::get().reset();
        MainLoop::shutdown();
        test::stopScriptEngine();
        Platform::setKnownFpuState();
    }

    void step(std::int32_t elapsedMs) { MainLoop::getTimeManager()->raiseTimeEvent(elapsedMs); }

    StdServerProcessList mServer;
    StdClientProcessList mClient;
    ProcessList* mSavedServer = nullptr;
    ProcessList* mSavedClient = nullptr;
};
} // namespace

TEST_F(TimeStepTest, TimeDeltaTable)
{
    struct Case
    {
        const char* name;
        float timeScale;
        std::int32_t timeAdvance;
        std::int32_t frameSkip;
        std::int32_t elapsed;
        std::uint32_t virtualAdvance;
        std::uint32_t simulationAdvance;
    };
    // Virtual time takes the elapsed time, cut to 1024 ms, while simulation time is also scaled or
    // replaced. At half speed 33 ms gives 33 virtual but 16 simulated, the half of 16.5 being
    // dropped. A fixed advance or a frame skip ignores the elapsed 100 ms and gives 16 or 32.
    // Whatever the scale or advance, one step simulates at most 60000 ms.
    const Case cases[] = {
        {"plain", 1.0f, 0, 0, 100, 100, 100},
        {"fixed advance", 1.0f, 16, 0, 100, 100, 16},
        {"frame skip", 1.0f, 0, 1, 100, 100, 32},
        {"stall", 1.0f, 0, 0, 5000, 1024, 1024},
        {"half speed", 0.5f, 0, 0, 33, 33, 16},
        {"negative scale stops time", -2.0f, 0, 0, 33, 33, 0},
        // Outside values must not walk the simulation through weeks in one step.
        {"negative advance is refused", 1.0f, -5, 0, 100, 100, 100},
        {"huge scale is bounded", 1e30f, 0, 0, 1000, 1000, 60000},
        {"huge advance is bounded", 1.0f, 2147483647, 0, 100, 100, 60000},
    };
    test::LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Con::setVariableFloat("$timeScale", c.timeScale);
        Con::setVariableInt("$timeAdvance", c.timeAdvance);
        Con::setVariableInt("$frameSkip", c.frameSkip);
        // The rows share one fixture and the clocks run on from row to row, so only differences
        // are compared.
        const std::uint32_t virtualBefore = Platform::getVirtualMilliseconds();
        const std::uint32_t serverBefore = mServer.getLastTime();
        const std::uint32_t clientBefore = mClient.getLastTime();
        const SimTime simBefore = Sim::getCurrentTime();

        step(c.elapsed);

        EXPECT_EQ(Platform::getVirtualMilliseconds() - virtualBefore, c.virtualAdvance);
        EXPECT_EQ(mServer.getLastTime() - serverBefore, c.simulationAdvance);
        EXPECT_EQ(mClient.getLastTime() - clientBefore, c.simulationAdvance);
        EXPECT_EQ(Sim::getCurrentTime() - simBefore, c.simulationAdvance);
        // $Sim::Time follows the virtual clock and not the simulation: in the half speed row it
        // moves by 0.033 while the simulation moves by 16 ms.
        EXPECT_FLOAT_EQ(Con::getVariableFloat("$Sim::Time"),
                        static_cast<float>(Platform::getVirtualMilliseconds()) / 1000.0f);
    }
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "$timeAdvance - -5 is negative; time steps use $timeScale"));
}

TEST_F(TimeStepTest, TickedFlagsFollowTheLists)
{
    step(10);
    EXPECT_STREQ(Con::getVariableText("$pref::hasServerTicked"), "0");
    EXPECT_STREQ(Con::getVariableText("$pref::hasClientTicked"), "0");
    // 10 + 22 makes 32 ms, the point at which both lists tick; the first 10 ms alone left the
    // flags at 0.
    step(22);
    EXPECT_STREQ(Con::getVariableText("$pref::hasServerTicked"), "1");
    EXPECT_STREQ(Con::getVariableText("$pref::hasClientTicked"), "1");
}

TEST_F(TimeStepTest, DueRealTimeEventsRunInListOrderBeforeTheServerAdvances)
{
    RealTimeEventsQuery query;
    std::uint32_t now = 0;
    query.setClock([&] { return now; });
    Con::setVariableText("$stepLog", "");
    query.addEvent(0, String("$stepLog = $stepLog @ \"a\" @ $pref::hasServerTicked;"));
    query.addEvent(0, String("$stepLog = $stepLog @ \"b\";"));
    // The "x" is a marker no step writes. A step of 40 ms is long enough for a tick, so had the
    // server advanced first, event a would have logged "a1" instead of "ax".
    Con::setVariableText("$pref::hasServerTicked", "x");
    step(40);
    EXPECT_STREQ(Con::getVariableText("$stepLog"), "axb");
    EXPECT_EQ(query.getPendingCount(), 0u);
}

TEST_F(TimeStepTest, TheLagFlagIsJudgedBeforeTheClientTickedFlagIsWritten)
{
    auto* client = new GameConnection();
    ASSERT_TRUE(client->addToSim());
    ASSERT_STREQ(client->connectLocal(), "");
    NetConnection* server = client->getRemoteConnection();
    ASSERT_NE(server, nullptr);
    // Nothing the server sends arrives: the client lags.
    server->setSimulatedNetParams(1.0f, 0);
    Con::evaluateText("function GameConnection::setLagIcon(%this, %on)"
                      "{ $stepLog = $stepLog @ %on @ $pref::hasClientTicked; }");
    Con::setVariableInt("$pref::Net::LagThreshold", 100);
    Con::setVariableText("$stepLog", "");
    // Again a marker: the 200 ms step exceeds the 100 ms threshold, so setLagIcon logs its
    // argument 1 and then the flag as it stands. "1x" shows the flag was still unwritten at that
    // moment, and the check after it shows that the same step then set it to 1.
    Con::setVariableText("$pref::hasClientTicked", "x");
    step(200);
    EXPECT_STREQ(Con::getVariableText("$stepLog"), "1x");
    EXPECT_STREQ(Con::getVariableText("$pref::hasClientTicked"), "1");
    // Deleting the client may take the server end with it. This pointer turns null when its object
    // is deleted, so the server is deleted here only if it is still there.
    SimObjectPtr<NetConnection> serverLink(server);
    client->deleteObject();
    if (serverLink)
        serverLink->deleteObject();
    Con::setVariableInt("$pref::Net::LagThreshold", 0);
}

TEST_F(TimeStepTest, FirstFrameRatesKeepTheStartExtremes)
{
    double real = 0.0;
    FPSTracker::get().setClocks([&] { return real; }, nullptr);
    FPSTracker::get().reset();
    // Emptied so that the loop can tell the first published value from an older one; the limit of
    // 20 frames ends the loop if none is ever published.
    Con::setVariableText("$fps::realMin", "");
    std::int32_t frame = 0;
    while (std::string(Con::getVariableText("$fps::realMin")).empty() && frame < 20)
    {
        real += 0.1;
        ++frame;
        step(100);
    }
    // Together these two bounds place the first publication at frame 8, 9 or 10, that is 0.8 to
    // 1.0 s of real time. Frames 0.1 s apart run at 10 a second, yet neither extreme shows that
    // rate.
    EXPECT_LT(frame, 11);
    EXPECT_GT(real, 0.75);
    EXPECT_STREQ(Con::getVariableText("$fps::realMin"), "1000000.0");
    EXPECT_STREQ(Con::getVariableText("$fps::realMax"), " 1.0");
}

namespace
{
// The texture manager is given its clock as a plain function, so the time the test sets has to
// live outside the test body.
std::uint32_t gTimeStepTestSeconds = 0;
std::uint32_t timeStepTestSeconds()
{
    return gTimeStepTestSeconds;
}
} // namespace

TEST_F(TimeStepTest, StepPurgesTexturesReleasedFiveSecondsAgo)
{
    GFXNullDevice device;
    GFXTextureManager* manager = device.getTextureManager();
    GFXTextureManager::setSecondsClock(&timeStepTestSeconds);
    gTimeStepTestSeconds = 50;
    const String name("TimeStepTest/released");
    GFXTexHandle handle(manager->createFromBitmap(new GBitmap(4, 4, false, GFXFormatR8G8B8A8), name,
                                                  &GFXDefaultStaticDiffuseProfile, true));
    ASSERT_FALSE(handle.isNull());
    // Drops the test's handle at second 50. At 54 the texture is four seconds released and still
    // cached; at 55 the five seconds are full and the step removes it.
    handle = nullptr;

    gTimeStepTestSeconds = 54;
    step(16);
    EXPECT_NE(manager->findCached(name), nullptr);
    gTimeStepTestSeconds = 55;
    step(16);
    EXPECT_EQ(manager->findCached(name), nullptr);
    GFXTextureManager::setSecondsClock(nullptr);
}

namespace
{
/// A grabber that grabs nothing: the capture only needs one to record.
class IdleFrameGrabber : public VideoFrameGrabber
{
public:
    void captureBackBuffer() override {}
    void produceBitmaps() override {}
};
} // namespace

TEST_F(TimeStepTest, RecordingAdvancesOneVideoFrameAStep)
{
    // However long a step took, a recording moves on by one frame of its
    // rate: 33, 34, 33 ms at 30 frames a second.
    test::MountedFolder folder("timestepcapture");
    VideoCapture* const installed = VideoCapture::get();
    VideoCapture capture;
    VideoCapture::setInstance(&capture);
    IdleFrameGrabber grabber;
    capture.setFrameGrabber(&grabber);
    capture.setEncoderName("PNG");
    capture.setFilename(String(folder.path("frames").c_str()));
    capture.setResolution(Point2I(8, 8));
    capture.beginCapture(nullptr);
    ASSERT_TRUE(capture.isRecording());
    // Frames of 33.33 ms end at 33.3, 66.7 and 100 ms, rounded to 33, 67 and 100, hence 33, 34,
    // 33. Rounding down would give 33, 33, 34, so the order matters as well as the sum.
    for (const std::uint32_t expected : {33u, 34u, 33u})
    {
        const std::uint32_t before = Platform::getVirtualMilliseconds();
        step(500);
        EXPECT_EQ(Platform::getVirtualMilliseconds() - before, expected);
    }
    capture.endCapture();
    // The capture is a local object, so the installed one has to return before this test ends; the
    // next step then follows the elapsed time again.
    VideoCapture::setInstance(installed);
    const std::uint32_t before = Platform::getVirtualMilliseconds();
    step(500);
    EXPECT_EQ(Platform::getVirtualMilliseconds() - before, 500u);
}

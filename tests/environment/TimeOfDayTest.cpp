// The time of day: the sun angles in both modes, the tick with its day and
// night scales, the events the sun passes, the animation with its script
// callbacks, the time's reduction into a day, what is refused, the exports
// and the ghost on a local connection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "environment/timeOfDay.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "scene/sceneTestSupport.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
// Each test puts a TimeOfDay at a known time, moves it by setter, tick or animation, and reads
// back its time, angles and events. Times are fractions of a day, events and animation targets are
// in degrees, and the angle getters return radians, so the tests convert between the three. Script
// callbacks append to one global string, which shows both which callbacks ran and in what order.
// Tests that tick register the object while a GamePair exists and advance its server list in steps
// of 32 ms; the others work on the object directly or through a stream.
constexpr float kTodTestPi = 3.1415927f;

float degreesOf(float radians)
{
    return radians * 180.0f / kTodTestPi;
}

class TimeOfDayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each callback adds one entry ending in a space, so a whole sequence can be compared as
        // one string, such as "noon@90 noonToo@90 ".
        Con::evaluateText(
            "$TodTest::log = \"\";"
            "function TimeOfDay::onTimeEvent(%this, %id, %time, %angle)"
            "{ $TodTest::log = $TodTest::log @ %id @ \"@\" @ %angle @ \" \"; }"
            "function TimeOfDay::onAnimateStart(%this) { $TodTest::log = $TodTest::log @ \"start \"; }"
            "function TimeOfDay::onAnimateDone(%this) { $TodTest::log = $TodTest::log @ \"done \"; }");
    }
    void TearDown() override { Con::evaluateText("$TodTest::log = \"\";"); }

    static std::string log() { return test::variable("$TodTest::log"); }
    static void clearLog() { Con::evaluateText("$TodTest::log = \"\";"); }

    /// A registered server copy, ticking on the pair's server list.
    TimeOfDay* addServerObject(float azimuthOverride = 1.0f)
    {
        // The clock starts stopped at 0, so a test sees only the movement it asks for. The caller
        // must delete the object before its pair goes away; null means that registering failed.
        auto* tod = new TimeOfDay;
        tod->mAzimuthOverride = azimuthOverride;
        tod->mPlay = false;
        tod->mStartTime = 0.0f;
        if (!tod->addToSim())
            return nullptr;
        return tod;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
};
} // namespace

TEST_F(TimeOfDayTest, SunAnglesInOverrideAndOrbitModes)
{
    TimeOfDay tod;
    EXPECT_EQ(tod.mAzimuthOverride, 1.0f);
    EXPECT_EQ(tod.getTypeMask(), 2u);
    for (float time : {0.0f, 0.1f, 0.25f, 0.8f})
    {
        tod.mTime = time;
        // Writing mTime directly leaves the angles as they were, so they are recomputed by hand.
        tod.updateSunAngles();
        EXPECT_EQ(tod.getAzimuth(), 1.0f);
        // With an override the elevation is the full turn and is not limited to 90 degrees: time
        // 0.8 gives 5.03 radians, or 288 degrees.
        EXPECT_FLOAT_EQ(tod.getElevation(), time * 2.0f * kTodTestPi);
        EXPECT_EQ(tod.getCycleAngle(), tod.getElevation());
    }

    // The orbit of an observer on the equator with the earth's tilt.
    struct Case
    {
        float time, cycle, elevation;
    };
    // The cycle angle starts at 90 and grows by 360 a day, so 0.75 gives 90 + 270 = 360, which
    // comes back as 0. At time 0 the sun is highest, at 90 - 23.44 = 66.56 degrees.
    const Case cases[] = {
        {0.0f, 90.0f, 66.56f}, {0.25f, 180.0f, 0.0f}, {0.5f, 270.0f, -66.56f}, {0.75f, 0.0f, 0.0f}};
    // An override of 0 is what selects the orbit mode; it does not mean an azimuth of 0.
    tod.mAzimuthOverride = 0.0f;
    tod.mAxisTilt = 23.44f;
    for (const Case& c : cases)
    {
        tod.mTime = c.time;
        tod.updateSunAngles();
        EXPECT_NEAR(degreesOf(tod.getCycleAngle()), c.cycle, 0.01f) << c.time;
        EXPECT_NEAR(degreesOf(tod.getElevation()), c.elevation, 0.01f) << c.time;
    }
}

TEST_F(TimeOfDayTest, TicksAdvanceTheDayByDayAndNightScales)
{
    test::GamePair pair;
    TimeOfDay* tod = addServerObject();
    ASSERT_NE(tod, nullptr);
    // A tick of 0.032 seconds in a day of 32 seconds is 0.001 of a day, or 0.0015 at the night
    // scale of 1.5.
    tod->setDayLength(32.0f);
    tod->mDayScale = 1.0f;
    tod->mNightScale = 1.5f;

    // Without play the time stays, the angles are still recomputed.
    tod->setTimeOfDay(0.1f);
    pair.mServerList.advanceTime(32);
    EXPECT_FLOAT_EQ(tod->getTime(), 0.1f);

    tod->setPlay(true);
    struct Case
    {
        float time, step;
    };
    // 0.1 and 0.45 of a day lie at 36 and 162 degrees (sun up), 0.6 and 0.9
    // at 216 and 324 degrees (sun down).
    const Case cases[] = {{0.1f, 0.001f}, {0.45f, 0.001f}, {0.6f, 0.0015f}, {0.9f, 0.0015f}};
    for (const Case& c : cases)
    {
        tod->setTimeOfDay(c.time);
        pair.mServerList.advanceTime(32);
        EXPECT_NEAR(tod->getTime() - c.time, c.step, 1e-6f) << c.time;
    }
    // Past the end of the day it comes round into (0, 1].
    tod->setTimeOfDay(0.9999f);
    pair.mServerList.advanceTime(32);
    // 0.9999 + 0.001 = 1.0009 comes back as 0.0009. The step is the day's, not the night's 0.0015,
    // although 0.9999 lies at 359.96 degrees.
    EXPECT_NEAR(tod->getTime(), 0.0009f, 1e-5f);
    tod->deleteObject();
}

TEST_F(TimeOfDayTest, EventsFireOnceWhenTheSunPassesThem)
{
    test::GamePair pair;
    TimeOfDay* tod = addServerObject();
    ASSERT_NE(tod, nullptr);
    tod->addTimeOfDayEvent(90.0f, "noon");
    tod->addTimeOfDayEvent(10.0f, "morning");
    tod->addTimeOfDayEvent(90.0f, "noonToo");
    tod->addTimeOfDayEvent(300.0f, "night");
    tod->addTimeOfDayEvent(std::numeric_limits<float>::quiet_NaN(), "never");
    // The events are kept sorted by angle, with equal angles in the order they were added. NaN has
    // no place in that order and is refused, which leaves four of the five.
    ASSERT_EQ(tod->getEvents().size(), 4u);
    EXPECT_EQ(tod->getEvents()[0].identifier, String("morning"));
    EXPECT_EQ(tod->getEvents()[2].identifier, String("noonToo"));

    tod->setTimeOfDay(89.9f / 360.0f);
    // Moving from 0 to 89.9 degrees has already passed "morning" at 10, so its entry is removed
    // first.
    clearLog();
    tod->setTimeOfDay(90.0f / 360.0f);
    // Equal angles fire in the order they were added.
    EXPECT_EQ(log(), "noon@90 noonToo@90 ");
    clearLog();
    tod->setTimeOfDay(90.5f / 360.0f);
    EXPECT_EQ(log(), "");

    // Going back counts as going forward through 360.
    tod->setTimeOfDay(20.0f / 360.0f);
    // The way from 90.5 to 20 passes 300 before 10, hence this order. The angle handed to script
    // is where the sun arrived, 20, not the angle of the event.
    EXPECT_EQ(log(), "night@20 morning@20 ");
    clearLog();
    // An event at exactly the previous angle does not fire.
    tod->setTimeOfDay(10.0f / 360.0f);
    // Going from 20 to 10 is 350 degrees forward and fires all four events, "morning" exactly on
    // arrival. The log is emptied so that only the next two calls count.
    clearLog();
    tod->setTimeOfDay(10.0f / 360.0f);
    tod->setTimeOfDay(11.0f / 360.0f);
    EXPECT_EQ(log(), "");
    tod->deleteObject();
}

TEST_F(TimeOfDayTest, AnimationRunsToItsTargetAndTellsScript)
{
    test::GamePair pair;
    TimeOfDay* tod = addServerObject();
    ASSERT_NE(tod, nullptr);
    // The bits set by registering are cleared, so the AnimationMask bit seen below comes from
    // animate().
    tod->clearDirtyBits(0xffffffffu);
    // The target is in degrees and the speed in degrees a second: 30 * 0.032 = 0.96 a tick. The
    // animation moves the time although play is off.
    tod->animate(90.0f, 30.0f);
    EXPECT_TRUE(tod->isAnimating());
    EXPECT_EQ(log(), "start ");
    EXPECT_NE(tod->getDirtyMask() & TimeOfDay::AnimationMask, 0u);
    pair.mServerList.advanceTime(32);
    EXPECT_NEAR(tod->getTime() * 360.0f, 0.96f, 1e-4f);
    std::int32_t ticks = 1;
    while (tod->isAnimating() && ticks < 200)
    {
        pair.mServerList.advanceTime(32);
        ++ticks;
    }
    // 90 / 0.96 = 93.75, so tick 94 is the last. It would reach 90.24 degrees but stops on the
    // target, which is why the time is exactly 0.25.
    EXPECT_EQ(ticks, 94);
    EXPECT_EQ(tod->getTime(), 0.25f);
    EXPECT_EQ(log(), "start done ");

    // A target at the current angle does nothing.
    clearLog();
    tod->animate(90.0f, 30.0f);
    EXPECT_FALSE(tod->isAnimating());
    EXPECT_EQ(log(), "");

    // A target behind the start runs forward through 360; 360 itself ends there.
    struct Case
    {
        float start, target, end;
    };
    // At 3.2 degrees a tick the longest way, 350 degrees from 10 round to 0, takes 110 ticks and
    // stays below the limit of 200. Targets 360 and 0 are the same direction but end at different
    // times, 1 and 0.
    const Case cases[] = {{300.0f, 10.0f, 10.0f / 360.0f}, {350.0f, 360.0f, 1.0f}, {10.0f, 0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        tod->setTimeOfDay(c.start / 360.0f);
        tod->animate(c.target, 100.0f);
        ASSERT_TRUE(tod->isAnimating()) << c.start;
        pair.mServerList.advanceTime(32);
        EXPECT_TRUE(tod->isAnimating()) << c.start << " jumped at once";
        for (int i = 0; i < 200 && tod->isAnimating(); ++i)
            pair.mServerList.advanceTime(32);
        EXPECT_FALSE(tod->isAnimating());
        EXPECT_FLOAT_EQ(tod->getTime(), c.end) << c.start;
    }
    tod->deleteObject();
}

TEST_F(TimeOfDayTest, TimesComeIntoOneDayAndBadValuesAreRefused)
{
    TimeOfDay tod;
    struct Case
    {
        float in, out;
    };
    // Whole days keep the end they came from: 2 becomes 1 and -1 becomes 0. 1e30 has no fraction
    // as a float, so it also becomes 1. Other values keep their place in the day, as -0.25 becomes
    // 0.75.
    const Case cases[] = {{2.0f, 1.0f},    {-1.0f, 0.0f}, {1.5f, 0.5f},
                          {-0.25f, 0.75f}, {1e30f, 1.0f}, {0.3f, 0.3f}};
    for (const Case& c : cases)
    {
        tod.setTimeOfDay(c.in);
        EXPECT_FLOAT_EQ(tod.getTime(), c.out) << c.in;
    }
    tod.setTimeOfDay(0.3f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        tod.setTimeOfDay(bad);
        EXPECT_FLOAT_EQ(tod.getTime(), 0.3f);
        tod.setDataField(StringTable::get().insert("time"), nullptr, "nan");
        EXPECT_FLOAT_EQ(tod.getTime(), 0.3f);
    }
    // The day length takes only lengths above zero, from the method and the field.
    for (const char* bad : {"0", "-60", "nan"})
    {
        tod.setDataField(StringTable::get().insert("dayLength"), nullptr, bad);
        EXPECT_EQ(tod.mDayLength, 120.0f) << bad;
    }
    tod.setDayLength(-60.0f);
    EXPECT_EQ(tod.mDayLength, 120.0f);
    // A good value through the same field shows that the refusals above were not a field that
    // ignores every write.
    tod.setDataField(StringTable::get().insert("dayLength"), nullptr, "40");
    EXPECT_EQ(tod.mDayLength, 40.0f);
    // The guarded play field reads "true" in any case and numbers.
    for (const auto& [text, play] :
         {std::pair{"TRUE", true}, std::pair{"0", false}, std::pair{"2", true}, std::pair{"yes", false}})
    {
        // From the second row on, each expected value differs from the one before, so a write that
        // was ignored would show.
        tod.setDataField(StringTable::get().insert("play"), nullptr, text);
        EXPECT_EQ(tod.mPlay, play) << text;
    }
}

TEST_F(TimeOfDayTest, ExportsAndScriptMethods)
{
    auto* tod = new TimeOfDay;
    ASSERT_TRUE(tod->addToSim("TodTestObject"));
    const test::MethodExport<void(TimeOfDay*, float)> setTime("fnTimeOfDay_setTimeOfDay");
    ASSERT_TRUE(setTime);
    EngineAPI::setEngineInitialized(false);
    {
        test::LogCapture capture;
        // The same call is made with the engine flag off and then on; the log line is what tells
        // the first one apart.
        setTime(tod, 0.4f);
        EXPECT_TRUE(
            capture.contains("EngineAPI: Engine not initialized when calling TimeOfDay::setTimeOfDay"));
    }
    EngineAPI::setEngineInitialized(true);
    setTime(tod, 0.4f);
    EngineAPI::setEngineInitialized(false);
    EXPECT_FLOAT_EQ(tod->getTime(), 0.4f);

    // The engine flag is off again here, and the script methods still take effect; only the
    // exported function asks for it.
    Con::evaluateText("TodTestObject.setTimeOfDay(0.6); TodTestObject.setDayLength(30);"
                      "TodTestObject.setPlay(false); TodTestObject.addTimeOfDayEvent(45, \"x\");");
    EXPECT_FLOAT_EQ(tod->getTime(), 0.6f);
    EXPECT_EQ(tod->mDayLength, 30.0f);
    EXPECT_FALSE(tod->mPlay);
    ASSERT_EQ(tod->getEvents().size(), 1u);
    EXPECT_EQ(tod->getEvents()[0].identifier, String("x"));
    tod->deleteObject();
}

TEST_F(TimeOfDayTest, UpdatesCarryTheCycleAndRefuseWhatNoServerSends)
{
    TimeOfDay server;
    server.mStartTime = 0.2f;
    server.mAxisTilt = 10.0f;
    server.mAzimuthOverride = 0.0f;
    server.mNightScale = 2.0f;
    // This comes after the tilt and the override, because it computes the angles from them, and
    // the server's cycle angle is compared below.
    server.setTimeOfDay(0.7f);
    server.mPlay = false;
    std::vector<std::uint8_t> bytes(512);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    (void)server.packUpdate(nullptr, TimeOfDay::CycleMask, &out);
    const std::int32_t size = out.getPosition();

    TimeOfDay client;
    BitStream in(bytes.data(), size);
    client.unpackUpdate(nullptr, &in);
    EXPECT_FLOAT_EQ(client.getTime(), 0.7f);
    EXPECT_EQ(client.mStartTime, 0.2f);
    EXPECT_EQ(client.mAxisTilt, 10.0f);
    EXPECT_EQ(client.mNightScale, 2.0f);
    EXPECT_FALSE(client.mPlay);
    // The client has not ticked, so unpacking alone must leave its angles up to date.
    EXPECT_FLOAT_EQ(client.getCycleAngle(), server.getCycleAngle());

    // Cut anywhere: the cycle is taken whole or not at all.
    for (std::int32_t cut = 0; cut < size; ++cut)
    {
        TimeOfDay partial;
        BitStream part(bytes.data(), cut);
        partial.unpackUpdate(nullptr, &part);
        // Both outcomes are allowed because a cut that only loses data behind the cycle still
        // leaves the cycle complete.
        EXPECT_TRUE(partial.getTime() == 0.0f || partial.getTime() == 0.7f) << cut;
        EXPECT_EQ(partial.mDayLength, partial.getTime() == 0.0f ? 120.0f : server.mDayLength) << cut;
    }

    // A day of no length is refused.
    server.mDayLength = 0.0f;
    // The zero was written straight into the field, past the check in setDayLength, so it is the
    // reader that has to refuse it.
    BitStream zero(bytes.data(), std::int32_t(bytes.size()));
    (void)server.packUpdate(nullptr, TimeOfDay::CycleMask, &zero);
    TimeOfDay refused;
    BitStream zeroIn(bytes.data(), zero.getPosition());
    refused.unpackUpdate(nullptr, &zeroIn);
    EXPECT_EQ(refused.mDayLength, 120.0f);
    // The time sent along, 0.7, is dropped together with the bad length.
    EXPECT_EQ(refused.getTime(), 0.0f);
}

TEST_F(TimeOfDayTest, GhostFollowsTheServerAndSignalsTheSun)
{
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    auto* tod = new TimeOfDay;
    tod->mStartTime = 0.1f;
    tod->mPlay = false;
    ASSERT_TRUE(tod->addToSim());
    pair.server->activateGhosting();
    auto* ghost = pair.ghostOf<TimeOfDay>(tod, 12);
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->isClientObject());
    EXPECT_FLOAT_EQ(ghost->getTime(), 0.1f);

    std::vector<float> signalled;
    struct Listener
    {
        std::vector<float>* out;
        void heard(TimeOfDay*, float time) { out->push_back(time); }
    } listener{&signalled};
    TimeOfDay::sunMovedSignal.subscribe(
        Delegate<void(TimeOfDay*, float)>::fromMethod<&Listener::heard>(&listener), 0.5f);
    pair.step(1);
    // The signal is static and outlives this test, so the delegate has to go before the listener
    // it points to.
    TimeOfDay::sunMovedSignal.removeDelegate(
        Delegate<void(TimeOfDay*, float)>::fromMethod<&Listener::heard>(&listener));
    // Only the client copy raises it, once a tick even without play.
    ASSERT_FALSE(signalled.empty());
    EXPECT_FLOAT_EQ(signalled.back(), 0.1f);

    // The animation reaches the ghost, which runs it on its own clock.
    tod->animate(90.0f, 1000.0f);
    // From 36 to 90 degrees at 32 a tick takes two ticks; the other steps leave time for the
    // update to arrive.
    pair.step(4);
    EXPECT_FLOAT_EQ(ghost->getTime(), 0.25f);
    EXPECT_FLOAT_EQ(tod->getTime(), 0.25f);
    tod->setTimeOfDay(0.4f);
    pair.step(3);
    EXPECT_FLOAT_EQ(ghost->getTime(), 0.4f);
    EXPECT_TRUE(NetConnection::getLastErrorText()[0] == '\0');
    tod->deleteObject();
    pair.step(2);
}

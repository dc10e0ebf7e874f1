// The explosion datablock: its corrections in onAdd, the network form's
// quantisation and kept values, the resolution of received ids, and the
// loading of its shape and its ambient sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "explosionFixture.h"
#include "qnr/shapes/debris.h"
#include "qnr/fx/explosion.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Checks an explosion datablock along its way from server to client: correction of its values when
// it is registered, packing into a bit stream, unpacking into another object, and resolving ids
// into pointers. Registering with addToSim() runs onAdd, which clamps values and turns received
// ids into datablocks, while preload() loads the shape and resolves the sound and the burst
// emitter. A captured log shows which corrections and failures were reported. Values have to be
// set and the object named before it is registered, because the corrections happen there and their
// messages quote the name.
class ExplosionDataTest : public ::testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};

// Returns the texts of the warnings that begin with the datablock's prefix, in the order they were
// logged. Other log lines are dropped, so a test can compare the whole list and notice an extra or
// missing warning.
std::vector<std::string> explosionWarnings(const test::LogCapture& log)
{
    std::vector<std::string> out;
    // rfind with position 0 can match at the start of the text alone, which makes it a test for a
    // prefix.
    for (const auto& line : log.lines())
        if (line.level == ConsoleLogEntry::Warning && line.text.rfind("ExplosionData(", 0) == 0)
            out.push_back(line.text);
    return out;
}

/// source's network form read into target; false when the bits differ.
bool roundTrip(ExplosionData& source, ExplosionData& target)
{
    std::uint8_t buffer[2048] = {};
    BitStream out(buffer, sizeof(buffer));
    source.packData(&out);
    BitStream in(buffer, sizeof(buffer));
    target.unpackData(&in);
    // Equal bit positions show that unpackData() read exactly as many bits as packData() wrote.
    // The error flag catches a refused value even when the counts agree.
    return in.getBitPosition() == out.getBitPosition() && !in.hasError();
}
} // namespace

TEST_F(ExplosionDataTest, OutOfRangeValuesAreClampedWithOneWarningEach)
{
    // A case sets bad values before registration, checks the corrected ones after it, and lists
    // the full set of expected warnings in order. The lambdas capture nothing, so they convert to
    // plain function pointers.
    struct Case
    {
        const char* name;
        void (*set)(ExplosionData&);
        bool (*check)(const ExplosionData&);
        std::vector<std::string> warnings;
    };
    // In the first case two components are below 0.01 and are raised separately, the valid 2 is
    // kept, and a single warning covers the whole vector.
    const Case cases[] = {
        {"exScale",
         [](ExplosionData& d) { d.explosionScale = Point3F(0, 2, 0); },
         [](const ExplosionData& d) { return d.explosionScale == Point3F(0.01f, 2.0f, 0.01f); },
         {"ExplosionData(exScale)::onAdd: ExplosionScale components must be >= 0.01"}},
        {"exThetaHigh",
         [](ExplosionData& d)
         {
             d.debrisThetaMin = 100;
             d.debrisThetaMax = 200;
         },
         [](const ExplosionData& d) { return d.debrisThetaMin == 100.0f && d.debrisThetaMax == 180.0f; },
         {"ExplosionData(exThetaHigh) debrisThetaMax > 180.0"}},
        {"exThetaOrder",
         [](ExplosionData& d)
         {
             // Both angles are in range but in the wrong order: the minimum is lowered to the
             // maximum, so both end at 80.
             d.debrisThetaMin = 120;
             d.debrisThetaMax = 80;
         },
         [](const ExplosionData& d) { return d.debrisThetaMin == 80.0f && d.debrisThetaMax == 80.0f; },
         {"ExplosionData(exThetaOrder) debrisThetaMin > debrisThetaMax"}},
        {"exPhi",
         [](ExplosionData& d)
         {
             d.debrisPhiMin = -1;
             d.debrisPhiMax = 400;
         },
         [](const ExplosionData& d) { return d.debrisPhiMin == 0.0f && d.debrisPhiMax == 360.0f; },
         {"ExplosionData(exPhi) debrisPhiMin < 0.0", "ExplosionData(exPhi) debrisPhiMax > 360.0"}},
        {"exDelay",
         [](ExplosionData& d)
         {
             // The delay is raised to 0 first and the variance is then compared with the corrected
             // delay, so 3 drops to 0 as well.
             d.delayMS = -5;
             d.delayVariance = 3;
         },
         [](const ExplosionData& d) { return d.delayMS == 0 && d.delayVariance == 0; },
         {"ExplosionData(exDelay) delayMS < 0", "ExplosionData(exDelay) delayVariance > delayMS"}},
        {"exDebris",
         [](ExplosionData& d)
         {
             // Four separate limits are broken here. The velocity variance is cut to its own limit
             // of 1000 and not to the velocity, which is 0.1 after its correction.
             d.debrisNum = 1001;
             d.debrisNumVariance = 2000;
             d.debrisVelocity = 0;
             d.debrisVelocityVariance = 5000;
         },
         [](const ExplosionData& d)
         {
             return d.debrisNum == 1000 && d.debrisNumVariance == 1000 && d.debrisVelocity == 0.1f &&
                    d.debrisVelocityVariance == 1000.0f;
         },
         {"ExplosionData(exDebris) debrisNum > 1000", "ExplosionData(exDebris) debrisNumVariance > 1000",
          "ExplosionData(exDebris) debrisVelocity < 0.1",
          "ExplosionData(exDebris) debrisVelocityVariance > 1000"}},
        {"exLife",
         [](ExplosionData& d)
         {
             d.playSpeed = 0;
             // As with the delay, the lifetime is corrected first, from 0 to 1, and the variance
             // of 5 is then cut to that new lifetime of 1.
             d.lifetimeMS = 0;
             d.lifetimeVariance = 5;
             d.offset = -1;
         },
         [](const ExplosionData& d)
         { return d.playSpeed == 0.05f && d.lifetimeMS == 1 && d.lifetimeVariance == 1 && d.offset == 0.0f; },
         {"ExplosionData(exLife) playSpeed < 0.05", "ExplosionData(exLife) lifetimeMS < 1",
          "ExplosionData(exLife) lifetimeVariance > lifetimeMS", "ExplosionData(exLife) offset < 0.0"}},
        // Values the network form cannot carry are brought into its range.
        {"exWire",
         [](ExplosionData& d)
         {
             // 16383 is 2^14 - 1, the largest value that 14 bits can hold.
             d.particleDensity = 20000;
             d.times[3] = 1.5f;
             d.lightStartRadius = 30;
             d.lightEndBrightness = 25;
         },
         [](const ExplosionData& d)
         {
             return d.particleDensity == 16383 && d.times[3] == 1.0f && d.lightStartRadius == 20.0f &&
                    d.lightEndBrightness == 20.0f;
         },
         {"ExplosionData(exWire) particleDensity must be between 0 and 16383",
          "ExplosionData(exWire) times[3] must be between 0 and 1",
          "ExplosionData(exWire) lightStartRadius must be between 0 and 20",
          "ExplosionData(exWire) lightEndBrightness must be between 0 and 20"}},
        {"exFine", [](ExplosionData&) {}, [](const ExplosionData& d) { return d.lifetimeMS == 1000; }, {}},
    };
    for (const Case& c : cases)
    {
        auto* data = new ExplosionData();
        c.set(*data);
        data->assignName(c.name);
        // The capture starts after the values and the name are set, so it holds what registration
        // logs. The last case changes nothing and expects an empty list, which shows that the
        // defaults pass without a correction.
        test::LogCapture log;
        ASSERT_TRUE(data->addToSim()) << c.name;
        EXPECT_TRUE(c.check(*data)) << c.name;
        EXPECT_EQ(explosionWarnings(log), c.warnings) << c.name;
        data->deleteObject();
    }
}

TEST_F(ExplosionDataTest, TheNetworkFormQuantisesAndKeepsWhatItDoesNotSend)
{
    ExplosionData source;
    // Angles travel as whole degrees with the fraction cut off: 12.7 arrives as 12 and 300.9 as
    // 300.
    source.debrisThetaMin = 12.7f;
    source.debrisPhiMax = 300.9f;
    // Sent in steps of 1/20: 1.23 * 20 = 24.6 is cut to 24, which comes back as 1.2. The scale
    // below goes in steps of 0.01, so 2.005 comes back as 2.
    source.playSpeed = 1.23f;
    source.explosionScale = Point3F(2.005f, 1, 1);
    // Times travel in steps of 32 ms, rounded down: 100 becomes 3 * 32 = 96, and 20 becomes 0.
    source.delayMS = 100;
    source.lifetimeMS = 20;
    // Keys are sent up to and including the first one at 1, here three of them. A time is stored
    // in 255 steps, so 0.5 * 255 = 127.5 is cut to 127.
    source.times[0] = 0.0f;
    source.times[1] = 0.5f;
    source.times[2] = 1.0f;
    source.times[3] = 1.0f;
    source.sizes[1] = Point3F(2.5f, 3, 4);
    source.lightStartRadius = 4.0f;
    // Colour channels use 127 steps: 0.5 * 127 = 63.5 is cut to 63, while 1 arrives exactly. Alpha
    // is not sent.
    source.lightStartColor = ColorF(0.5f, 1.0f, 0.0f, 0.25f);
    source.shakeCamera = true;
    source.camShakeAmp = Point3F(1, 2, 3);
    ExplosionData copy;
    // The receiver starts with values the source does not have, so a field that was not sent can
    // be told from one that was.
    for (float& t : copy.times)
        t = 0.9f;
    copy.lightStartColor.alpha = 0.75f;
    ASSERT_TRUE(roundTrip(source, copy));
    EXPECT_EQ(copy.debrisThetaMin, 12.0f);
    EXPECT_EQ(copy.debrisPhiMax, 300.0f);
    EXPECT_FLOAT_EQ(copy.playSpeed, 24.0f / 20.0f);
    EXPECT_FLOAT_EQ(copy.explosionScale.x, 2.0f);
    EXPECT_EQ(copy.delayMS, 96);
    EXPECT_EQ(copy.lifetimeMS, 0);
    // Three keys travel: the fourth keeps the copy's own value.
    EXPECT_EQ(copy.times[1], 127.0f / 255.0f);
    EXPECT_EQ(copy.times[2], 1.0f);
    EXPECT_EQ(copy.times[3], 0.9f);
    EXPECT_FLOAT_EQ(copy.sizes[1].x, 2.5f);
    // The expected value repeats the float arithmetic, because 4 / 20 * 255 lands next to the
    // whole number 51 and the cast could fall on either side of it.
    EXPECT_FLOAT_EQ(copy.lightStartRadius, float(int(4.0f / 20.0f * 255.0f)) * 20.0f / 255.0f);
    EXPECT_FLOAT_EQ(copy.lightStartColor.red, 63.0f / 127.0f);
    EXPECT_EQ(copy.lightStartColor.green, 1.0f);
    EXPECT_EQ(copy.lightStartColor.alpha, 0.75f);
    EXPECT_TRUE(copy.shakeCamera);
    EXPECT_EQ(copy.camShakeAmp, Point3F(1, 2, 3));

    // A value that is not finite refuses the packet and never replaces the
    // receiver's.
    for (float* field : {&source.particleRadius, &source.camShakeRadius})
    {
        // The good value is put back at the end of the pass, so the second field is tried alone
        // and the source can be used again below.
        const float kept = *field;
        *field = std::nanf("");
        // A fresh receiver holds the defaults, 1 and 10, and the checks below show that both
        // survive the refused packet.
        ExplosionData refused;
        EXPECT_FALSE(roundTrip(source, refused));
        EXPECT_EQ(refused.particleRadius, 1.0f);
        EXPECT_EQ(refused.camShakeRadius, 10.0f);
        *field = kept;
    }

    // All times at 1 send one key.
    for (float& t : source.times)
        t = 1.0f;
    // The first key is already at 1, so sending stops there and the receiver keeps its own 0.25 in
    // the rest.
    ExplosionData single;
    for (float& t : single.times)
        t = 0.25f;
    ASSERT_TRUE(roundTrip(source, single));
    EXPECT_EQ(single.times[0], 1.0f);
    EXPECT_EQ(single.times[1], 0.25f);

    // The client's onAdd raises the lifetime that arrived as 0.
    auto* received = new ExplosionData();
    // The source's lifetime of 20 ms is below one step of 32 and arrives as 0, so onAdd has
    // something to correct.
    ASSERT_TRUE(roundTrip(source, *received));
    received->assignName("exReceived");
    test::LogCapture log;
    ASSERT_TRUE(received->addToSim());
    EXPECT_EQ(received->lifetimeMS, 1);
    // Comparing the whole list also shows that the other rounded values arrived within their
    // limits.
    EXPECT_EQ(explosionWarnings(log), std::vector<std::string>{"ExplosionData(exReceived) lifetimeMS < 1"});
    received->deleteObject();
}

TEST_F(ExplosionDataTest, ReceivedIdsResolveAndBadOnesAreErrors)
{
    auto* debris = new DebrisData();
    // The ids are assigned before registration; they are what the packet carries in place of the
    // pointers.
    ASSERT_TRUE(debris->assignId());
    ASSERT_TRUE(debris->addToSim());
    auto* sub = new ExplosionData();
    ASSERT_TRUE(sub->assignId());
    ASSERT_TRUE(sub->addToSim());
    ExplosionData source;
    source.debrisList[0] = debris;
    source.explosionList[2] = sub;
    auto* received = new ExplosionData();
    ASSERT_TRUE(roundTrip(source, *received));
    // An emitter id naming the debris datablock.
    received->emitterIdList[1] = debris->getId();
    EXPECT_EQ(received->debrisIdList[0], debris->getId());
    // Unpacking stores ids only; the pointers stay null until onAdd looks the ids up.
    EXPECT_EQ(received->debrisList[0], nullptr);
    test::LogCapture log;
    // Registration succeeds in spite of the bad id: the error is logged and that one pointer stays
    // null, while the good ids still resolve.
    ASSERT_TRUE(received->addToSim());
    EXPECT_EQ(received->debrisList[0], debris);
    EXPECT_EQ(received->explosionList[2], sub);
    EXPECT_EQ(received->emitterList[1], nullptr);
    char expected[96];
    std::snprintf(expected, sizeof(expected),
                  "ExplosionData::onAdd: Invalid packet, bad datablockId(particle emitter): 0x%x",
                  debris->getId());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, expected));
    // The object holding the pointers is deleted before the two datablocks it points to.
    received->deleteObject();
    sub->deleteObject();
    debris->deleteObject();
}

TEST_F(ExplosionDataTest, PreloadLoadsTheShapeAndFindsItsAmbientSequence)
{
    test::MountedFolder folder("explosiondata");
    folder.write("ambient.dts", test::explosionShapeBytes(2.0f));
    folder.write("still.dts", test::explosionShapeBytes(0.0f));
    ExplosionData data;
    String error;
    // A datablock without a shape is valid: preload succeeds and the animation index stays at -1,
    // meaning no sequence.
    EXPECT_TRUE(data.preload(true, error));
    EXPECT_EQ(data.explosionAnimation, -1);

    data.explosionShape = StringTable::get().insert("/nowhere/boom.dts");
    // A missing shape fails the preload on the server side too, and the message comes back through
    // the error string.
    EXPECT_FALSE(data.preload(true, error));
    EXPECT_STREQ(error.c_str(), "ExplosionData: Couldn't load shape \"/nowhere/boom.dts\"");

    data.explosionShape = StringTable::get().insert(folder.path("still.dts").c_str());
    EXPECT_TRUE(data.preload(false, error)) << error.c_str();
    EXPECT_FALSE(data.explosionShapeResource.isNull());
    // The shape loads but has no ambient sequence, which is not an error. The same object is then
    // given the other shape, so the index has to be worked out again in the next preload.
    EXPECT_EQ(data.explosionAnimation, -1);

    data.explosionShape = StringTable::get().insert(folder.path("ambient.dts").c_str());
    EXPECT_TRUE(data.preload(false, error)) << error.c_str();
    // The ambient sequence is the first in its shape, so its index is 0, which is a valid index
    // and differs from the -1 for none.
    EXPECT_EQ(data.explosionAnimation, 0);
}

TEST_F(ExplosionDataTest, AClientResolvesItsSoundAndBurstEmitterOrLogsWhy)
{
    auto* burst = new DebrisData();
    ASSERT_TRUE(burst->addToSim());
    ExplosionData copy;
    // The burst emitter's id names a datablock of another class.
    copy.particleEmitterId = burst->getId();
    // No object has this id, so the sound fails because nothing is found, whereas the emitter
    // fails because of its class.
    copy.pendingSound.id = 16000;
    String error;
    test::LogCapture log;
    // Neither failure stops the preload: it returns true, leaves both references null and logs one
    // error for each.
    EXPECT_TRUE(copy.preload(false, error));
    EXPECT_EQ(copy.particleEmitter, nullptr);
    EXPECT_EQ(copy.soundProfile.getPointer(), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "Error, unable to load particle emitter for explosion datablock"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "Error, unable to load sound profile for explosion datablock: sfxResolve - Could not "
                     "resolve networked SFXTrack datalock with id '16000'"));
    burst->deleteObject();
}

// Ambient sound space datablocks: their network form, the client's
// resolution of the references, the named set and the change signal.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "sfx/sfxAmbience.h"
#include "sfx/sfxProfile.h"
#include "sfxTestSupport.h"

namespace
{
class SFXAmbienceTest : public ::testing::Test
{
protected:
    test::SFXScriptFixture mScript;
};

TEST_F(SFXAmbienceTest, AnEmptyAmbiencePacksToSeventyBits)
{
    SFXAmbience sent;
    std::uint8_t buffer[64] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packData(&out);
    // One flag each for the environment and the track, two 32-bit floats and one flag for each of
    // the four states: 2 + 64 + 4 = 70.
    EXPECT_EQ(out.getBitPosition(), 70);

    SFXAmbience received;
    BitStream in(buffer, sizeof(buffer));
    received.unpackData(&in);
    String error;
    EXPECT_TRUE(received.preload(false, error));
    EXPECT_FLOAT_EQ(received.getRolloffFactor(), 1.0f);
    EXPECT_FLOAT_EQ(received.getDopplerFactor(), 0.5f);
    EXPECT_EQ(received.getEnvironment(), nullptr);
}

TEST_F(SFXAmbienceTest, ReferencesTravelByRangedIdOrByName)
{
    SFXEnvironment networked;
    // The object is not registered; packing needs only its id.
    networked.setId(20);
    Con::evaluateText("datablock SFXState(AmbienceTestLocalState) {};");
    auto* local = dynamic_cast<SFXState*>(Sim::lookupObject("AmbienceTestLocalState"));
    ASSERT_NE(local, nullptr);
    local->setId(20000); // made on this side only: outside the datablock range

    SFXAmbience sent;
    sent.setEnvironment(&networked);
    sent.setState(2, local);
    std::uint8_t buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packData(&out);

    BitStream in(buffer, sizeof(buffer));
    // The first flag says that a reference follows, and the second whether it goes by name. Here
    // it is clear, so a 14-bit id comes next, written 3 lower than the real one: 20 travels as 17.
    EXPECT_TRUE(in.readFlag());
    EXPECT_FALSE(in.readFlag());
    EXPECT_EQ(in.readInt(14), 17);
    EXPECT_FALSE(in.readFlag()); // no track
    float rolloff = 0, doppler = 0;
    EXPECT_TRUE(in.read(&rolloff) && in.read(&doppler));
    EXPECT_FLOAT_EQ(rolloff, 1.0f);
    EXPECT_FLOAT_EQ(doppler, 0.5f);
    EXPECT_FALSE(in.readFlag());
    EXPECT_FALSE(in.readFlag());
    // The flags before this one were the empty states 0 and 1. State 2 is present and goes by
    // name, as its id 20000 does not fit the 14-bit range.
    EXPECT_TRUE(in.readFlag());
    EXPECT_TRUE(in.readFlag());
    char name[256] = {};
    EXPECT_TRUE(in.readString(name));
    EXPECT_STREQ(name, "AmbienceTestLocalState");
    EXPECT_FALSE(in.readFlag());
}

TEST_F(SFXAmbienceTest, ClientPreloadResolvesInOrderAndStopsAtTheMissingTrack)
{
    // The registered object and the one that is packed are different objects sharing id 300, so
    // the receiver can get this pointer only by looking the id up.
    auto* environment = new SFXEnvironment;
    ASSERT_TRUE(environment->addToSim(300));
    SFXEnvironment sentEnvironment;
    sentEnvironment.setId(300);
    SFXProfile missingTrack;
    missingTrack.assignName("AmbienceTestMissingTrack");
    // Id 0 is outside the datablock range, so the track travels by its name, which no registered
    // object bears.
    missingTrack.setId(0);
    SFXState laterState;
    laterState.setId(301);

    SFXAmbience sent;
    sent.setEnvironment(&sentEnvironment);
    sent.setSoundTrack(&missingTrack);
    sent.setState(0, &laterState);
    std::uint8_t buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packData(&out);

    SFXAmbience received;
    BitStream in(buffer, sizeof(buffer));
    received.unpackData(&in);
    String error;
    EXPECT_TRUE(received.preload(true, error)); // the server looks at nothing
    EXPECT_EQ(received.getEnvironment(), nullptr);
    // The track fails after the environment has been resolved and before state 0 is looked up.
    // State 301 is not registered either, yet the error names only the track. What was resolved
    // before the failure stays set.
    EXPECT_FALSE(received.preload(false, error));
    EXPECT_STREQ(
        error.c_str(),
        "sfxResolve - Could not resolve local SFXTrack datablock with name 'AmbienceTestMissingTrack'");
    EXPECT_EQ(received.getEnvironment(), environment);
    EXPECT_EQ(received.getSoundTrack(), nullptr);
}

TEST_F(SFXAmbienceTest, TruncatedPacketsLeaveDefaults)
{
    for (std::uint32_t size : {0u, 1u, 3u, 9u})
    {
        std::uint8_t buffer[16];
        // With all bits set, each flag read from these bytes announces a reference, and the stream
        // then ends at a different point for each size.
        for (std::uint8_t& byte : buffer)
            byte = 0xFF;
        BitStream in(buffer, size);
        SFXAmbience received;
        received.unpackData(&in);
        String error;
        received.preload(false, error); // never a crash; references are looked up or fail
    }
}

TEST_F(SFXAmbienceTest, RegistrationJoinsTheSetAndEditsFireTheSignal)
{
    auto* ambience = test::scriptObject<SFXAmbience>(
        "datablock SFXAmbience(AmbienceTestJoin) { rolloffFactor = 2; dopplerFactor = 0.25; };",
        "AmbienceTestJoin");
    ASSERT_NE(ambience, nullptr);
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("SFXAmbienceSet"));
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->isMember(ambience));
    EXPECT_FLOAT_EQ(ambience->getRolloffFactor(), 2.0f);
    EXPECT_EQ(test::fieldText(ambience, "environment"), "");

    struct Listener
    {
        int calls = 0;
        SFXAmbience* last = nullptr;
        void heard(SFXAmbience* a)
        {
            ++calls;
            last = a;
        }
    } listener;
    using Hook = Delegate<void(SFXAmbience*)>;
    // Subscribing after the datablock was made keeps its registration out of the count, so the
    // single call comes from inspectPostApply.
    SFXAmbience::getChangeSignal().subscribe(Hook::fromMethod<&Listener::heard>(&listener));
    ambience->inspectPostApply();
    // The signal is shared by all ambiences and the listener lives on this stack frame, so the
    // hook must go before the test returns. A newly built delegate removes it because delegates
    // are matched by target and method.
    SFXAmbience::getChangeSignal().removeDelegate(Hook::fromMethod<&Listener::heard>(&listener));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.last, ambience);
}
} // namespace

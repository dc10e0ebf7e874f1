// Sound descriptions: clamping of script values, the legacy channel
// mapping, edits reaching the sources and the network form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "console/runtime/consoleEval.h"
#include "core/stream/bitStream.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxParameter.h"
#include "sfx/sfxSource.h"
#include "sfxTestSupport.h"
#include "support/logCapture.h"

namespace
{
// Holds the script environment for the duration of one test. Descriptions made through described()
// are registered objects and so have been clamped, while tests that declare an SFXDescription
// directly work with an unregistered one whose values stay as written.
class SFXDescriptionTest : public ::testing::Test
{
protected:
    test::SFXScriptFixture mScript;

    /// A registered description made from the field text.
    static SFXDescription* described(const std::string& name, const std::string& fields)
    {
        // The name is used twice, in the script text and to look the new object up, so it has to
        // be a plain identifier that no other live object uses.
        return test::scriptObject<SFXDescription>("new SFXDescription(" + name + ") { " + fields + " };",
                                                  name.c_str());
    }
};

/// Sends one description and reads it into a fresh one; returns the bits.
std::int32_t sendThrough(SFXDescription& sent, SFXDescription& received)
{
    // Both streams work on this one buffer, the second reading what the first wrote.
    std::uint8_t buffer[2048] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packData(&out);
    const std::int32_t bits = out.getBitPosition();
    BitStream in(buffer, sizeof(buffer));
    received.unpackData(&in);
    // The reader must consume exactly the bits that were written. A field packed but not unpacked,
    // or read with another width, shows up here even if the values a test compares happen to
    // agree. EXPECT is used because the fatal ASSERT macros can't be used in a function that
    // returns a value.
    EXPECT_EQ(in.getBitPosition(), bits);
    return bits;
}

// Each row registers a description from field text and reads one field back as a float, so flags
// appear as 0 or 1. Not every bad value goes to its nearest bound: a pitch of 0 or below becomes
// 1, and a negative rolloffFactor becomes -1.
TEST_F(SFXDescriptionTest, RegistrationClampsEveryFieldIntoRange)
{
    struct Case
    {
        const char* fields;
        const char* field;
        float expected;
    };
    // Some limits depend on another field. With a referenceDistance of 50, a maxDistance of 20 is
    // raised to 50 + 0.01. The outside cone angle may not be below the inside one after that has
    // been clamped: 400 and 100 become 360 and 360, and 90 with -5 gives 90 and 90.
    // useCustomReverb survives only together with is3D.
    const Case cases[] = {
        {"volume = 1.5;", "volume", 1.0f},
        {"volume = -1;", "volume", 0.0f},
        {"pitch = 0;", "pitch", 1.0f},
        {"pitch = -2;", "pitch", 1.0f},
        {"fadeInTime = -2;", "fadeInTime", 0.0f},
        {"fadeOutTime = -0.1;", "fadeOutTime", 0.0f},
        {"rolloffFactor = -0.5;", "rolloffFactor", -1.0f},
        {"rolloffFactor = 0.5;", "rolloffFactor", 0.5f},
        {"referenceDistance = 50; maxDistance = 20;", "maxDistance", 50.01f},
        {"referenceDistance = -3;", "referenceDistance", 0.0f},
        {"coneInsideAngle = 400; coneOutsideAngle = 100;", "coneInsideAngle", 360.0f},
        {"coneInsideAngle = 400; coneOutsideAngle = 100;", "coneOutsideAngle", 360.0f},
        {"coneInsideAngle = 90; coneOutsideAngle = -5;", "coneOutsideAngle", 90.0f},
        {"coneInsideAngle = 511;", "coneInsideAngle", 360.0f},
        {"coneOutsideVolume = 2;", "coneOutsideVolume", 1.0f},
        {"reverbDirect = 5000;", "reverbDirect", 1000.0f},
        {"reverbRoomHF = 5;", "reverbRoomHF", 0.0f},
        {"reverbOcclusionRoomRatio = 12;", "reverbOcclusionRoomRatio", 10.0f},
        {"reverbExclusionLFRatio = -1;", "reverbExclusionLFRatio", 0.0f},
        {"reverbFlags = 255;", "reverbFlags", 255.0f},
        {"useCustomReverb = true;", "useCustomReverb", 0.0f},
        {"useCustomReverb = true; is3D = true;", "useCustomReverb", 1.0f},
        {"streamPacketSize = 0;", "streamPacketSize", 1.0f},
        {"streamPacketSize = -1;", "streamPacketSize", 1.0f},
        {"streamReadAhead = 300;", "streamReadAhead", 255.0f},
        // Not a number: the field's default.
        {"volume = \"nan\";", "volume", 1.0f},
        {"pitch = \"inf\";", "pitch", 1.0f},
        {"maxDistance = \"nan\";", "maxDistance", 100.0f},
        {"reverbOcclusionLFRatio = \"nan\";", "reverbOcclusionLFRatio", 0.25f},
    };
    std::int32_t index = 0;
    for (const Case& c : cases)
    {
        // The running number gives every row a name of its own for the lookup.
        const std::string name = "ClampDesc" + std::to_string(index++);
        SFXDescription* description = described(name, c.fields);
        ASSERT_NE(description, nullptr) << c.fields;
        // The tolerance is well below the 0.01 that separates maxDistance from referenceDistance,
        // so that row can still fail if the gap is lost.
        EXPECT_NEAR(test::fieldFloat(description, c.field), c.expected, 1e-4f) << c.fields;
        description->deleteObject();
    }
}

TEST_F(SFXDescriptionTest, DefaultsAndSetMembership)
{
    SFXDescription* description = described("PlainDesc", "");
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->mVolume, 1.0f);
    EXPECT_EQ(description->mMaxDistance, 100.0f);
    EXPECT_EQ(description->mRolloffFactor, -1.0f);
    EXPECT_EQ(description->mStreamPacketSize, 8);
    EXPECT_EQ(description->mStreamReadAhead, 3);
    EXPECT_EQ(description->mReverb.mOcclusionRoomRatio, 1.5f);
    EXPECT_EQ(description->mFadeInEase, EaseF());
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("SFXDescriptionSet"));
    ASSERT_NE(set, nullptr);
    // Registration appends to the set, so the newest description is its last member.
    EXPECT_EQ(set->at(set->size() - 1), description);
    EXPECT_EQ(Con::evaluateText("return $SFXDescription::REVERB_INSTANCE1;").getText(), std::string("32"));
    EXPECT_EQ(Con::evaluateText("return $SFXDescription::REVERB_ROOMHFAUTO;").getText(), std::string("4"));
}

TEST_F(SFXDescriptionTest, ParametersAreInternedNamesWithoutCase)
{
    SFXDescription* description =
        described("ParamDesc", "parameters[0] = \"EngineRpm\"; parameters[7] = \"Wind\";");
    ASSERT_NE(description, nullptr);
    // Names are interned without regard to case, so an entry made from another spelling compares
    // equal.
    EXPECT_EQ(description->mParameters[0], StringTable::get().insert("ENGINERPM"));
    EXPECT_EQ(test::fieldText(description, "parameters", "7"), "Wind");
    // An unused parameter slot may be a null entry or an empty string, and the test accepts
    // either.
    EXPECT_TRUE(description->mParameters[3].isNull() || !*description->mParameters[3].c_str());
}

TEST_F(SFXDescriptionTest, LegacyChannelReachesTheScriptAsAnArgument)
{
    // The mapping function must be defined before a description with a channel registers, because
    // registration calls it. It records its argument for the checks below and returns the name of
    // the source to look up: channel 2 becomes ChannelGroup2, which therefore has to exist
    // beforehand too.
    Con::evaluateText("function sfxOldChannelToGroup(%channel) { $SFXDescTest::channel = %channel; "
                      "return \"ChannelGroup\" @ %channel; }");
    test::plainSource("ChannelGroup2");
    auto* group = dynamic_cast<SFXSource*>(Sim::lookupObject("ChannelGroup2"));
    ASSERT_NE(group, nullptr);

    SFXDescription* mapped = described("MappedDesc", "channel = 2;");
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->mSourceGroup.getPointer(), group);

    // Text that would be code when pasted into a call stays one argument.
    test::LogCapture log;
    // The text is unescaped twice, once by C++ and once by the script's string literal. What
    // reaches the channel field contains bare quotes and a semicolon, and would close the call and
    // set $SFXDescTest::ran if it were pasted into script source.
    const char* hostile = "1\\\"); $SFXDescTest::ran = 1; (\\\"";
    SFXDescription* unresolved = described("HostileDesc", std::string("channel = \"") + hostile + "\";");
    ASSERT_NE(unresolved, nullptr);
    EXPECT_EQ(unresolved->mSourceGroup.getPointer(), nullptr);
    // An unset variable reads as empty text, so this shows that the assignment inside the channel
    // text was never executed. The next check shows that the function received the whole text as
    // its one argument.
    EXPECT_EQ(Con::evaluateText("return $SFXDescTest::ran;").getText(), std::string(""));
    EXPECT_EQ(Con::evaluateText("return $SFXDescTest::channel;").getText(),
              std::string("1\"); $SFXDescTest::ran = 1; (\""));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "SFXDescription::onAdd - could not resolve channel '1\"); $SFXDescTest::ran = 1; "
                     "(\"' to SFXSource"));
    group->deleteObject();
}

// Counts change notices in place of the source's own reaction to them, since the override doesn't
// call the base class.
class CountingSource : public SFXSource
{
public:
    void notifyDescriptionChanged() override { ++refreshes; }
    std::int32_t refreshes = 0;
};

TEST_F(SFXDescriptionTest, EditsClampAndReachTheSourcesOfThatDescription)
{
    SFXDescription* edited = described("EditedDesc", "");
    SFXDescription* other = described("OtherDesc", "");
    ASSERT_TRUE(edited && other);
    auto* mine = new CountingSource;
    auto* theirs = new CountingSource;
    // Each source gets its description before it is registered, and the two differ, so a notice
    // sent to all sources would be caught by the second counter.
    mine->setDescription(edited);
    theirs->setDescription(other);
    ASSERT_TRUE(mine->addToSim());
    ASSERT_TRUE(theirs->addToSim());

    // Writing the member directly bypasses clamping. inspectPostApply() then does both jobs,
    // bringing 3 down to 1 and notifying the sources that use this description.
    edited->mVolume = 3.0f;
    edited->inspectPostApply();
    EXPECT_EQ(edited->mVolume, 1.0f);
    EXPECT_EQ(mine->refreshes, 1);
    EXPECT_EQ(theirs->refreshes, 0);
    mine->deleteObject();
    theirs->deleteObject();
}

// Each row changes an unregistered description, sends it through a bit stream and checks what
// arrives. As nothing clamps the values before packing, the rows with bad values show that the
// trip itself yields usable ones.
TEST_F(SFXDescriptionTest, NetworkFormTable)
{
    SFXSource* group = test::plainSource("NetGroup");
    ASSERT_NE(group, nullptr);
    struct Case
    {
        // The callbacks are plain function pointers, so the lambdas in the table can't capture.
        // That is why the last row looks its group up by name.
        const char* what;
        void (*prepare)(SFXDescription&);
        void (*check)(const SFXDescription&);
    };
    // Volume travels in steps of 1/63: 0.5 * 63 = 31.5 is cut to 31, which arrives as 31/63, about
    // 0.492.
    const Case cases[] = {
        {"volume 0.5 travels as 31", [](SFXDescription& d) { d.mVolume = 0.5f; },
         [](const SFXDescription& d) { EXPECT_FLOAT_EQ(d.mVolume, 31.0f / 63.0f); }},
        {"reverb flags lose their top bits",
         [](SFXDescription& d)
         {
             // Both switches are needed, as the reverb block is left out for a 2D description. Of
             // the flags only the low six bits survive, so 255 arrives as 63.
             d.mIs3D = true;
             d.mUseCustomReverb = true;
             d.mReverb.mFlags = 255;
             d.mReverb.mDirect = -2500;
             d.mReverb.mOcclusionRoomRatio = 10.0f;
         },
         [](const SFXDescription& d)
         {
             EXPECT_EQ(d.mReverb.mFlags, 63);
             EXPECT_EQ(d.mReverb.mDirect, -2500);
             EXPECT_FLOAT_EQ(d.mReverb.mOcclusionRoomRatio, 10.0f);
         }},
        {"3D items and a full cone",
         [](SFXDescription& d)
         {
             // Distances, scatter and cone are sent only for 3D descriptions, so without this the
             // receiver would keep its defaults.
             d.mIs3D = true;
             d.mMinDistance = 4.0f;
             d.mMaxDistance = 40.0f;
             d.mScatterDistance.set(1.0f, 2.0f, 3.0f);
             d.mConeInsideAngle = 90;
             d.mConeOutsideAngle = 360;
         },
         [](const SFXDescription& d)
         {
             EXPECT_EQ(d.mMinDistance, 4.0f);
             EXPECT_EQ(d.mMaxDistance, 40.0f);
             EXPECT_EQ(d.mScatterDistance.z, 3.0f);
             EXPECT_EQ(d.mConeInsideAngle, 90);
             EXPECT_EQ(d.mConeOutsideAngle, 360);
         }},
        {"an unclamped cone of 511 arrives clamped",
         [](SFXDescription& d)
         {
             d.mIs3D = true;
             d.mConeInsideAngle = 511;
             d.mConeOutsideAngle = 511;
         },
         [](const SFXDescription& d)
         {
             EXPECT_EQ(d.mConeInsideAngle, 360);
             EXPECT_EQ(d.mConeOutsideAngle, 360);
         }},
        {"stream sizes of 0 arrive as 1",
         [](SFXDescription& d)
         {
             // Zero and a negative size both arrive as the minimum of 1.
             d.mStreamPacketSize = 0;
             d.mStreamReadAhead = -1;
         },
         [](const SFXDescription& d)
         {
             EXPECT_EQ(d.mStreamPacketSize, 1);
             EXPECT_EQ(d.mStreamReadAhead, 1);
         }},
        {"a pitch that is not a number arrives as 1", [](SFXDescription& d) { d.mPitch = std::nanf(""); },
         [](const SFXDescription& d) { EXPECT_EQ(d.mPitch, 1.0f); }},
        {"fades, eases and parameters",
         [](SFXDescription& d)
         {
             d.mFadeInTime = 2.5f;
             d.mFadeOutEase = EaseF(EaseF::Out, EaseF::Elastic, 0.5f, 0.25f);
             d.mParameters[2] = StringTable::get().insert("Throttle");
             d.mIsLooping = true;
         },
         [](const SFXDescription& d)
         {
             EXPECT_EQ(d.mFadeInTime, 2.5f);
             EXPECT_EQ(d.mFadeOutEase, EaseF(EaseF::Out, EaseF::Elastic, 0.5f, 0.25f));
             // Looked up in another case on purpose: the received name has to be the same interned
             // entry.
             EXPECT_EQ(d.mParameters[2], StringTable::get().insert("throttle"));
             EXPECT_TRUE(d.mIsLooping);
         }},
        {"a named group resolves",
         [](SFXDescription& d) { d.mSourceGroup = dynamic_cast<SFXSource*>(Sim::lookupObject("NetGroup")); },
         [](const SFXDescription& d)
         { EXPECT_EQ(d.mSourceGroup.getPointer(), Sim::lookupObject("NetGroup")); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // New objects for each row keep one row's settings from leaking into the next, and leave
        // untouched fields at their defaults.
        SFXDescription sent;
        c.prepare(sent);
        SFXDescription received;
        sendThrough(sent, received);
        c.check(received);
    }
    // The group has to live until the loop ends, because the last row resolves it by name on
    // arrival.
    group->deleteObject();
}

// Positional and reverb values are set here but is3D is not, so they must stay off the wire. The
// bit total proves that nothing extra was written, even if the receiver were to ignore it.
TEST_F(SFXDescriptionTest, A2DDescriptionSendsNoPositionalItems)
{
    SFXDescription sent;
    sent.mMinDistance = 5.0f;
    sent.mConeInsideAngle = 10;
    sent.mUseCustomReverb = true;
    sent.mReverb.mDirect = -500;
    // The expected size is 6 bits of volume, 2 * 32 for pitch and priority, 6 flags, 1 group flag,
    // 2 * 32 for the fades, 2 * 8 for the stream sizes, 2 * 128 for the eases and 8 parameter
    // flags, 421 in all. A new field in the network form changes this sum.
    SFXDescription received;
    // Volume, pitch, priority, six flags, the group flag, fades, stream
    // sizes, two eases and eight parameter flags.
    EXPECT_EQ(sendThrough(sent, received), 6 + 64 + 6 + 1 + 64 + 16 + 256 + 8);
    // These are the receiver's own defaults, not the 5, 10 and -500 set on the sender.
    EXPECT_EQ(received.mMinDistance, 1.0f);
    EXPECT_EQ(received.mConeInsideAngle, 360);
    EXPECT_EQ(received.mReverb.mDirect, 0);
}

// A group crosses the stream by name. A source registered without one sends an empty name, which
// resolves to nothing: the receiver's group stays null and an error is logged.
TEST_F(SFXDescriptionTest, AnUnnamedOrUnknownGroupArrivesEmptyAndIsLogged)
{
    SFXDescription* description = described("UnnamedGroupDesc", "");
    ASSERT_NE(description, nullptr);
    auto* unnamed = new SFXSource(nullptr, description);
    ASSERT_TRUE(unnamed->addToSim());
    SFXDescription sent;
    sent.mSourceGroup = unnamed;
    SFXDescription received;
    // Capturing starts after the setup, so the error found below can only come from the send and
    // receive.
    test::LogCapture log;
    sendThrough(sent, received);
    EXPECT_EQ(received.mSourceGroup.getPointer(), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "SFXDescription::unpackData: sfxReadAndResolve - no SFXSource ''"));
    unnamed->deleteObject();
}
} // namespace

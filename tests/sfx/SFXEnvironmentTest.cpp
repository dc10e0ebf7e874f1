// Reverb environments: clamping at preload and after edits, and the raw
// network form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "sfx/sfxEnvironment.h"
#include "sfxTestSupport.h"

namespace
{
// Keeps the script environment alive around each test, which the environments created from script
// text rely on.
class SFXEnvironmentTest : public ::testing::Test
{
protected:
    test::SFXScriptFixture mScript;
};

// Values are read back after preload(), which has to succeed even when it corrects something.
// Flags and the pan element pass unchanged, while a density that is not a number becomes 100.
TEST_F(SFXEnvironmentTest, PreloadClampsEveryRangedValue)
{
    struct Case
    {
        const char* fields;
        const char* field;
        float preloaded;
    };
    const Case cases[] = {
        {"envSize = 0.5;", "envSize", 1.0f},           {"envSize = 250;", "envSize", 100.0f},
        {"decayTime = 0;", "decayTime", 0.1f},         {"echoTime = 1;", "echoTime", 0.25f},
        {"HFReference = 50;", "HFReference", 1000.0f}, {"room = 5;", "room", 0.0f},
        {"reverb = 3000;", "reverb", 2000.0f},         {"reflectionsPan[1] = 7;", "reflectionsPan", 7.0f},
        {"flags = 4096;", "flags", 4096.0f},           {"density = \"nan\";", "density", 100.0f},
    };
    std::int32_t index = 0;
    for (const Case& c : cases)
    {
        const std::string name = "ClampEnv" + std::to_string(index++);
        auto* environment = test::scriptObject<SFXEnvironment>(
            "new SFXEnvironment(" + name + ") { " + std::string(c.fields) + " };", name.c_str());
        ASSERT_NE(environment, nullptr) << c.fields;
        // reflectionsPan is an array field and needs an element index to be read, the same element
        // 1 that its row writes. The other fields take none.
        const char* element = std::strcmp(c.field, "reflectionsPan") == 0 ? "1" : nullptr;
        String error;
        EXPECT_TRUE(environment->preload(false, error));
        EXPECT_FLOAT_EQ(test::fieldFloat(environment, c.field, element), c.preloaded) << c.fields;
        environment->deleteObject();
    }
}

TEST_F(SFXEnvironmentTest, EditsClampAndRegistrationJoinsTheSet)
{
    auto* environment = test::scriptObject<SFXEnvironment>("new SFXEnvironment(EditEnv);", "EditEnv");
    ASSERT_NE(environment, nullptr);
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("SFXEnvironmentSet"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->at(set->size() - 1), environment);
    // A direct write is not clamped until inspectPostApply() runs, which raises 5 to the lower
    // limit of 20.
    environment->mReverb.mLFReference = 5.0f;
    environment->inspectPostApply();
    EXPECT_EQ(environment->mReverb.mLFReference, 20.0f);
    EXPECT_EQ(Con::evaluateText("return $SFXEnvironment::REVERB_HIGHQUALITYDPL2REVERB;").getText(),
              std::string("2048"));
    environment->deleteObject();
}

TEST_F(SFXEnvironmentTest, NetworkFormIsTheRawBlock)
{
    SFXEnvironment sent;
    // The top bit is set, so the value is negative as a signed integer. Getting it back unchanged
    // shows that all 32 bits are sent.
    sent.mReverb.mFlags = static_cast<std::int32_t>(0xF00DCAFEu);
    sent.mReverb.mReverbPan[2] = -3.0f;
    std::uint8_t buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packData(&out);
    // 928 bits are 116 bytes, or 29 values of four bytes, with no room for flags or a header.
    EXPECT_EQ(out.getBitPosition(), 928);
    float firstWord = 0.0f;
    // The first four bytes are already a float in memory layout, so the block starts at bit 0.
    // Copying the bytes avoids reading the buffer through a pointer of the wrong type.
    std::memcpy(&firstWord, buffer, 4);
    EXPECT_EQ(firstWord, 7.5f);

    SFXEnvironment received;
    BitStream in(buffer, sizeof(buffer));
    received.unpackData(&in);
    EXPECT_EQ(received.mReverb.mFlags, static_cast<std::int32_t>(0xF00DCAFEu));
    EXPECT_EQ(received.mReverb.mReverbPan[2], -3.0f);
    EXPECT_EQ(received.mReverb.mReflections, -2602);
    EXPECT_FLOAT_EQ(received.mReverb.mDecayTime, 1.49f);

    // A stream cut short leaves the block as it was.
    SFXEnvironment truncated;
    truncated.mReverb.mRoom = -42;
    // Only 20 of the 116 bytes are offered. The read has to fail as a whole, without overwriting
    // the front part of the block.
    BitStream shortStream(buffer, 20);
    truncated.unpackData(&shortStream);
    EXPECT_EQ(truncated.mReverb.mRoom, -42);
}
} // namespace

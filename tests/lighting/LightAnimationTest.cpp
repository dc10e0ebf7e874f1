// Light animation by key strings, and the light-map record's network form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "lighting/common/lightMapParams.h"
#include "lighting/lightManager.h"
#include "qnr/lights/lightAnimData.h"

namespace
{
// Holds one animation datablock whose brightness channel the tests reconfigure. A key letter picks
// a value between valueA (a) and valueZ (z), and the string is spread over the period.
class LightAnimationTest : public ::testing::Test
{
protected:
    /// The light's brightness at the time (seconds) with a full brightness 1.
    float brightnessAt(double seconds)
    {
        // A fresh state and light on every call keep one sample from influencing the next.
        // animateAt takes milliseconds, hence the factor 1000.
        LightAnimationState state;
        LightInfo light;
        mData.animateAt(seconds * 1000.0, &light, &state);
        return light.getBrightness();
    }
    void setBrightness(const char* keys, bool smooth, float period = 1.0f)
    {
        // With these ends, a stands for 0.5 and z for 1.0, so a result of 0.75 can only come from
        // blending the two.
        mData.mBrightness.valueA[0] = 0.5f;
        mData.mBrightness.valueZ[0] = 1.0f;
        mData.mBrightness.period[0] = period;
        mData.mBrightness.keys[0] = StringTable::get().insert(keys);
        mData.mBrightness.smooth[0] = smooth;
        // Has to follow the assignments: it derives timeScale, the keys passed per second, from
        // the key string and the period. Without the call the old scale would stay in use.
        mData.updateKeys();
    }

    LightAnimData mData;
};
} // namespace

TEST_F(LightAnimationTest, BrightnessFollowsTheKeys)
{
    struct Case
    {
        const char* keys;
        bool smooth;
        double time;
        float expected;
    };
    // "aza" has two steps per second, so 0.25 s lies half way between a and z: 0.75 when smooth,
    // 0.5 when the key is held. "az" without smoothing still gives a at 0.99, as its one step is
    // not complete. At 36000.25 s the time is 36000250 ms, where floats are 4 apart. A float would
    // be 2 ms off and miss the tolerance.
    const Case cases[] = {
        {"aza", true, 0.25, 0.75f},
        {"aza", true, 0.5, 1.0f},
        {"aza", false, 0.25, 0.5f},
        {"az", true, 0.5, 0.75f},
        {"az", false, 0.5, 0.5f},
        {"az", false, 0.99, 0.5f},
        // A negative time wraps into the period.
        {"aza", true, -0.75, 0.75f},
        {"AZA", true, 0.25, 0.75f},
        // Hours into play the animation still steps as at the start.
        {"aza", true, 36000.25, 0.75f},
    };
    for (const Case& c : cases)
    {
        setBrightness(c.keys, c.smooth);
        EXPECT_NEAR(brightnessAt(c.time), c.expected, 1e-4f) << c.keys << " " << c.time;
    }
}

// Covers the inputs for which no usable key rate exists. The channel must then leave the light at
// the state's own brightness.
TEST_F(LightAnimationTest, IdleChannelsKeepTheBaseValues)
{
    // One letter never animates, nor does a period of 0, one that is not a
    // number, an infinite one, or one so short its scale overflows.
    for (const auto& [keys, period] : std::vector<std::pair<const char*, float>>{
             {"z", 1.0f},
             {"az", 0.0f},
             {"az", std::nanf("")},
             {"az", INFINITY},
             {"az", 1e-45f}})
    {
        setBrightness(keys, true, period);
        // A scale of 0 marks the channel as idle. One key gives (1 - 1) / 1 = 0, while 1 / 1e-45
        // exceeds the float range and has to be turned into 0 as well.
        EXPECT_EQ(mData.mBrightness.timeScale[0], 0.0f) << keys;
        for (double t : {0.0, 0.3, 0.7})
            EXPECT_EQ(brightnessAt(t), 1.0f) << keys;
    }
    // A state of no period plays nothing.
    setBrightness("aza", true);
    // The keys are valid this time, so the 3.0 below shows that a period of 0 in the state alone
    // is enough to stop the animation.
    LightAnimationState state;
    state.animationPeriod = 0.0f;
    state.brightness = 3.0f;
    LightInfo light;
    mData.animateAt(250.0, &light, &state);
    EXPECT_EQ(light.getBrightness(), 3.0f);
    // Nor does a time that is not a number.
    state.animationPeriod = 1.0f;
    mData.animateAt(std::nan(""), &light, &state);
    // Asks just for a finite result, not for a particular brightness.
    EXPECT_TRUE(std::isfinite(light.getBrightness()));
}

TEST_F(LightAnimationTest, LongAndOddKeysStayInsideTheString)
{
    // 255 keys make 254 steps, so at 0.999999 the position is about 253.9997 and blends the last
    // two keys. Times 1.0 and -0.000001 sit on either side of the wrap, where rounding could push
    // the index past the end.
    setBrightness(std::string(255, 'z').c_str(), true, 1.0f);
    for (double t : {0.0, 0.5, 0.999999, 1.0, -0.000001})
        EXPECT_NEAR(brightnessAt(t), 1.0f, 1e-4f) << t;
    // Non-letters step beyond A and Z but read nothing outside the string.
    setBrightness("#~", true, 1.0f);
    // The value for such characters is left open; the test asks that it be finite.
    for (double t : {0.0, 0.5, 0.999999})
        EXPECT_TRUE(std::isfinite(brightnessAt(t))) << t;
}

TEST_F(LightAnimationTest, RotationTurnsAboutTheLightsOwnZ)
{
    // Index 2 is the z axis, with angles in degrees. The other two axes stay without keys and must
    // not tilt the light.
    mData.mRot.valueZ[2] = 90.0f;
    mData.mRot.period[2] = 1.0f;
    mData.mRot.keys[2] = StringTable::get().insert("az");
    mData.mRot.smooth[2] = true;
    mData.updateKeys();
    LightAnimationState state;
    LightInfo light;
    for (const auto& [seconds, degrees] :
         std::vector<std::pair<double, float>>{{0.0, 0.0f}, {0.5, 45.0f}, {1.25, 22.5f}})
    {
        // The same light and state serve all samples, so the rotation must be set anew and not
        // added up: after 45 degrees, the sample at 1.25 s wraps to 0.25 and must give 22.5, not
        // 67.5.
        mData.animateAt(seconds * 1000.0, &light, &state);
        // Comparing the size of the angle leaves the direction of turning unchecked.
        const Point3F forward = light.getDirection();
        // The forward axis (0, 1, 0) turned about z.
        EXPECT_NEAR(std::fabs(std::atan2(forward.x, forward.y)) * 180.0f / 3.14159265f, degrees, 1e-3f)
            << seconds;
        EXPECT_NEAR(forward.z, 0.0f, 1e-6f);
    }
}

// The base colour's red component acts as the factor for all three animated components, while
// alpha passes through.
TEST_F(LightAnimationTest, ColourIsScaledByTheBaseRed)
{
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        mData.mColor.valueA[i] = 0.2f;
        mData.mColor.valueZ[i] = 1.0f;
        mData.mColor.period[i] = 1.0f;
        mData.mColor.keys[i] = StringTable::get().insert("mz");
    }
    mData.updateKeys();
    LightAnimationState state;
    // Red is 0 while green and blue are 1. A black result therefore shows that green and blue were
    // scaled by red and not by their own base values.
    state.color = ColorF(0.0f, 1.0f, 1.0f, 0.5f);
    LightInfo light;
    mData.animateAt(300.0, &light, &state);
    EXPECT_EQ(light.getColor(), ColorF(0.0f, 0.0f, 0.0f, 0.5f));

    // A component that does not animate keeps the base value.
    mData.mColor.keys[1] = StringTable::get().insert("");
    mData.updateKeys();
    state.color = ColorF(1.0f, 0.25f, 1.0f, 1.0f);
    mData.animateAt(0.0, &light, &state);
    EXPECT_EQ(light.getColor().green, 0.25f);
    // The letter m is 12 of the 25 steps from a to z: 0.2 + 12 * 0.8 / 25 = 0.584, times the base
    // red of 1.
    EXPECT_NEAR(light.getColor().red, 0.2f + 12.0f * 0.8f / 25.0f, 1e-5f);
}

TEST(LightAnimData, ScriptFieldsAndTheStreamRoundTrip)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    Con::evaluateText("datablock LightAnimData(LightAnimTestPulse) { brightnessA = 0.5; brightnessZ = 1; "
                      "brightnessPeriod = 1; brightnessKeys = \"aza\"; brightnessSmooth = true; "
                      "rotZ[2] = 90; rotKeys[2] = \"az\"; rotPeriod[2] = 2; offsetA[1] = -3; };");
    auto* data = dynamic_cast<LightAnimData*>(Sim::lookupObject("LightAnimTestPulse"));
    ASSERT_NE(data, nullptr);
    // The scale is (keys - 1) / period: "aza" over 1 s gives 2 / 1 = 2, and "az" over 2 s gives 1
    // / 2 = 0.5.
    EXPECT_EQ(data->mBrightness.timeScale[0], 2.0f);
    EXPECT_EQ(data->mRot.timeScale[2], 0.5f);
    EXPECT_TRUE(data->mBrightness.smooth[0]);

    std::vector<std::uint8_t> buffer(1024);
    BitStream out(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    data->packData(&out);
    const std::uint32_t size = out.getPosition();

    LightAnimData copy;
    BitStream in(buffer.data(), static_cast<std::int32_t>(size));
    copy.unpackData(&in);
    String error;
    // Run before the checks so that the copy is as complete as a received datablock, including the
    // derived timeScale that the last comparison needs.
    ASSERT_TRUE(copy.preload(false, error));
    EXPECT_STREQ(copy.mBrightness.keys[0].c_str(), "aza");
    EXPECT_EQ(copy.mRot.valueZ[2], 90.0f);
    EXPECT_EQ(copy.mOffset.valueA[1], -3.0f);
    EXPECT_EQ(copy.mBrightness.timeScale[0], 2.0f);
    // The smooth flags do not travel.
    EXPECT_FALSE(copy.mBrightness.smooth[0]);

    // Cut short, every channel is either whole or untouched.
    for (std::uint32_t cut = 0; cut < size; cut += 3)
    {
        LightAnimData partial;
        BitStream part(buffer.data(), static_cast<std::int32_t>(cut));
        partial.unpackData(&part);
        ASSERT_TRUE(partial.preload(false, error));
        EXPECT_TRUE(partial.mBrightness.keys[0].isNull() ||
                    partial.mBrightness.keys[0] == copy.mBrightness.keys[0])
            << cut;
        LightInfo light;
        LightAnimationState state;
        partial.animateAt(1234.0, &light, &state);
        EXPECT_TRUE(std::isfinite(light.getBrightness()));
    }
}

TEST(LightMapParams, TheDarkeningAlphaNeverTravels)
{
    LightMapParams params;
    // The kind found by name must be the one the object reports, as lights file their extensions
    // by kind.
    EXPECT_EQ(params.getKind(), LightInfoEx::kindOf("LightMapParams"));
    params.representedInLightmap = true;
    params.shadowDarkenColor = ColorF(0.5f, 0.25f, 1.0f, -1.0f);
    std::vector<std::uint8_t> buffer(64);
    BitStream out(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    params.packUpdate(&out);

    LightMapParams copy;
    BitStream in(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    copy.unpackUpdate(&in);
    EXPECT_TRUE(copy.representedInLightmap);
    EXPECT_FALSE(copy.includeLightmappedGeometryInShadow);
    // Colours travel as bytes: 0.5 * 255 = 127.5 becomes 128, and 0.25 * 255 = 63.75 becomes 64.
    // An alpha of -1 does not fit a byte from 0 to 255, so seeing it here means the copy kept its
    // own default.
    EXPECT_EQ(copy.shadowDarkenColor, ColorF(128.0f / 255.0f, 64.0f / 255.0f, 1.0f, -1.0f));

    // On a light: a second record replaces the first; records travel in
    // kind order.
    LightInfo light;
    light.addExtension(new LightMapParams);
    auto* second = new LightMapParams;
    light.addExtension(second);
    EXPECT_EQ(light.getExtension(LightMapParams::getKindStatic()), second);

    // Defaults: two 0 bits and four colour bytes.
    LightMapParams defaults;
    std::vector<std::uint8_t> small(8);
    BitStream bits(small.data(), static_cast<std::int32_t>(small.size()));
    defaults.packUpdate(&bits);
    // 2 + 4 * 8 = 34 bits, and the position counts whole bytes, so it rounds up to 5.
    EXPECT_EQ(bits.getPosition(), 5u);
}

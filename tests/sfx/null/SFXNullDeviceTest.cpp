// The null sound device: its provider and device record, the voice limit,
// and voices that play, pause, loop and end on the virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/platformTime.h"
#include "sfx/null/sfxNullDevice.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxTestSupport.h"

namespace
{
/// 16-bit mono at 1,000 Hz for 2,000 ms.
const SFXFormat kNullFormat{1, 16, 1000};
// At 1,000 Hz one sample lasts one millisecond, so in the tests below a time advanced and the
// position it leads to are the same number.
constexpr std::uint32_t kNullSamples = 2000;

class SFXNullDeviceTest : public ::testing::Test
{
protected:
    // The provider has to be initialised before it is asked for a device. The empty name takes its
    // device without naming it, and the 3 voices asked for are fewer than the device will allow.
    SFXNullDeviceTest()
    {
        mProvider.init();
        mDevice.reset(mProvider.createDevice("", false, 3));
    }
    ~SFXNullDeviceTest() override
    {
        // The buffers came from the device, so the references to them are dropped while it still
        // exists.
        mBuffers.clear();
        mDevice.reset();
    }

    SFXBuffer* createBuffer(bool looping = false)
    {
        // The one description serves all buffers of a test, so the flag is set anew on each call
        // and a looping buffer does not affect the next.
        mDescription.mIsLooping = looping;
        SFXBuffer* buffer = mDevice->createBuffer(
            SFXStreamRef(new test::SilentStream(kNullFormat, kNullSamples)), &mDescription);
        // This reference keeps the buffer alive until teardown; the pointer returned to the test
        // owns nothing.
        mBuffers.emplace_back(buffer);
        return buffer;
    }

    // Declared first, so it is set up before the provider and the device and outlives both.
    test::SFXScriptFixture mScript;
    SFXNullProvider mProvider;
    SFXDescription mDescription;
    std::unique_ptr<SFXDevice> mDevice;
    std::vector<StrongRef<SFXBuffer>> mBuffers;
};

TEST_F(SFXNullDeviceTest, ProviderOffersOneDeviceWithAtLeastEightVoices)
{
    ASSERT_EQ(mProvider.getDeviceInfo().size(), 1u);
    const SFXDeviceInfo* info = mProvider.getDeviceInfo()[0];
    EXPECT_STREQ(info->name.c_str(), "SFX Null Device");
    EXPECT_STREQ(info->driver.c_str(), "Null");
    EXPECT_FALSE(info->hasHardware);
    EXPECT_EQ(info->maxBuffers, 8);
    EXPECT_EQ(SFXProvider::findByName("null"), &mProvider);
    EXPECT_EQ(std::unique_ptr<SFXDevice>(mProvider.createDevice("Speakers", false, 3)), nullptr);
    // Eight is a floor and not a ceiling: asking for 3 gives 8 and asking for 20 gives 20. The
    // hardware flag is handed back as asked, although the device record offers no hardware.
    std::unique_ptr<SFXDevice> large(mProvider.createDevice("SFX Null Device", true, 20));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->getMaxBuffers(), 20);
    EXPECT_TRUE(large->getUseHardware());

    ASSERT_NE(mDevice, nullptr);
    EXPECT_EQ(mDevice->getMaxBuffers(), 8);
    SFXBuffer* buffer = createBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->isReady());
    // One buffer can feed several voices. The ninth is refused with null, and the count stays at
    // 8.
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(mDevice->createVoice(false, buffer), nullptr) << i;
    EXPECT_EQ(mDevice->createVoice(false, buffer), nullptr);
    EXPECT_EQ(mDevice->getVoiceCount(), 8u);
}

TEST_F(SFXNullDeviceTest, VoiceEndsWhenItsDurationHasPassedOnTheVirtualClock)
{
    SFXVoice* voice = mDevice->createVoice(false, createBuffer());
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->getStatus(), SFXStatusStopped);
    EXPECT_EQ(voice->play(false), SFXStatusPlaying);
    // One millisecond short of the end, so that the next single step crosses it. At the end the
    // position goes back to 0 rather than staying at 2000.
    Platform::advanceTime(1999);
    EXPECT_EQ(voice->getStatus(), SFXStatusPlaying);
    EXPECT_EQ(voice->getPosition(), 1999u);
    Platform::advanceTime(1);
    EXPECT_EQ(voice->getStatus(), SFXStatusStopped);
    EXPECT_EQ(voice->getPosition(), 0u);
}

TEST_F(SFXNullDeviceTest, LoopingVoicePlaysOnAndWraps)
{
    SFXVoice* voice = mDevice->createVoice(false, createBuffer(true));
    ASSERT_NE(voice, nullptr);
    voice->play(true);
    // 4250 ms are two full rounds of 2000 and 250 more, so the position wraps to 250.
    Platform::advanceTime(2 * kNullSamples + 250);
    EXPECT_EQ(voice->getStatus(), SFXStatusPlaying);
    EXPECT_EQ(voice->getPosition(), 250u);
}

TEST_F(SFXNullDeviceTest, PauseFreezesThePositionAndPlayResumesIt)
{
    SFXVoice* voice = mDevice->createVoice(false, createBuffer());
    ASSERT_NE(voice, nullptr);
    voice->play(false);
    Platform::advanceTime(700);
    EXPECT_EQ(voice->pause(), SFXStatusPaused);
    // Time that passes during the pause must not count: 1300 ms go by in all, but the position at
    // the end is 700 + 100 = 800.
    Platform::advanceTime(500);
    EXPECT_EQ(voice->getStatus(), SFXStatusPaused);
    EXPECT_EQ(voice->getPosition(), 700u);
    EXPECT_EQ(voice->play(false), SFXStatusPlaying);
    EXPECT_EQ(voice->getPosition(), 700u);
    Platform::advanceTime(100);
    EXPECT_EQ(voice->getPosition(), 800u);

    // A seek goes straight to the sample; stop ends at once.
    voice->setPosition(1500);
    EXPECT_EQ(voice->getPosition(), 1500u);
    // No time is advanced between stop and the checks, so the voice has to be stopped and back at
    // 0 at once.
    EXPECT_EQ(voice->stop(), SFXStatusStopped);
    EXPECT_EQ(voice->getStatus(), SFXStatusStopped);
    EXPECT_EQ(voice->getPosition(), 0u);
}
} // namespace

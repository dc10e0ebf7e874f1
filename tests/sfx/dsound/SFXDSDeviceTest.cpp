// The DirectSound back-end over the software mixer, judged by the mixed
// samples: the device record and voice limit, volume and pitch as
// DirectSound values, the refused distance model, duplicated buffers, and
// streamed voices refilled by notifications or by the per-frame update.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

#include "sfx/dsound/sfxDSDevice.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxMixerClips.h"
#include "support/logCapture.h"

namespace
{
class SFXDSDeviceTest : public test::SFXMixerFixture
{
protected:
    SFXDSDeviceTest() { mProvider.init(); }
    ~SFXDSDeviceTest() override
    {
        mBuffers.clear();
        mDevice.reset();
    }

    void open(std::int32_t maxBuffers = -1)
    {
        mDevice.reset(static_cast<SFXDSDevice*>(mProvider.createDevice("", false, maxBuffers)));
        ASSERT_NE(mDevice, nullptr);
    }

    SFXBuffer* buffer(SFXDescription* description, std::uint32_t rate = 44100, std::uint32_t seconds = 1)
    {
        SFXBuffer* made =
            mDevice->createBuffer(SFXStreamRef(new test::StepStream(1, rate, seconds)), description);
        if (made)
            mBuffers.emplace_back(made);
        return made;
    }

    SFXDSProvider mProvider;
    std::unique_ptr<SFXDSDevice> mDevice;
    std::vector<StrongRef<SFXBuffer>> mBuffers;
};

TEST_F(SFXDSDeviceTest, TheRecordAndTheVoiceLimit)
{
    ASSERT_EQ(mProvider.getDeviceInfo().size(), 1u);
    const SFXDeviceInfo* info = mProvider.getDeviceInfo()[0];
    EXPECT_STREQ(info->name.c_str(), "Primary Sound Driver");
    EXPECT_FALSE(info->hasHardware);
    EXPECT_EQ(info->maxBuffers, 0);
    EXPECT_EQ(SFXProvider::findByName("directsound"), &mProvider);
    EXPECT_EQ(std::unique_ptr<SFXDevice>(mProvider.createDevice("Speakers", false, -1)), nullptr);
    open(-1);
    EXPECT_EQ(mDevice->getMaxBuffers(), 8);
    EXPECT_FALSE(mDevice->getUseHardware());
    SFXBuffer* sound = buffer(description(false));
    ASSERT_TRUE(waitReady(*mDevice, sound));
    std::vector<StrongRef<SFXVoice>> voices;
    for (int i = 0; i < 8; ++i)
    {
        voices.emplace_back(mDevice->createVoice(false, sound));
        ASSERT_FALSE(voices.back().isNull());
    }
    EXPECT_EQ(mDevice->createVoice(false, sound), nullptr);
    // The first voice holds the buffer's own DirectSound buffer, the others duplicates.
    auto* first = static_cast<SFXDSVoice*>(voices[0].getPointer());
    auto* second = static_cast<SFXDSVoice*>(voices[1].getPointer());
    EXPECT_NE(first->getDSBuffer(), second->getDSBuffer());
    // Once the first voice is gone the buffer's own goes to the next voice.
    IDirectSoundBuffer8* own = first->getDSBuffer();
    voices.erase(voices.begin());
    StrongRef<SFXVoice> next(mDevice->createVoice(false, sound));
    ASSERT_FALSE(next.isNull());
    EXPECT_EQ(static_cast<SFXDSVoice*>(next.getPointer())->getDSBuffer(), own);
}

TEST_F(SFXDSDeviceTest, VolumeAndPitchAsDirectSoundValues)
{
    const struct
    {
        float volume;
        LONG attenuation;
    } volumes[] = {{0.0f, -10000},   {-1.0f, -10000}, {0.5f, -602}, {0.25f, -1204},
                   {0.0625f, -2408}, {1.0f, 0},       {2.0f, 0},    {1e-9f, -10000}};
    for (const auto& v : volumes)
        EXPECT_EQ(sfxDSAttenuation(v.volume), v.attenuation) << v.volume;

    open();
    SFXBuffer* sound = buffer(description(false));
    ASSERT_TRUE(waitReady(*mDevice, sound));
    StrongRef<SFXVoice> voice(mDevice->createVoice(false, sound));
    ASSERT_FALSE(voice.isNull());
    voice->setVolume(0.5f);
    EXPECT_EQ(voice->play(false), SFXStatusPlaying);
    std::vector<float> out = render(441);
    EXPECT_NEAR(out[0], test::StepStream::valueOfSecond(0) * std::pow(10.0f, -602.0f / 2000.0f), 1e-6f);
    EXPECT_EQ(voice->_tellSample(), 441u);
    // Ten times 44,100 Hz is held at DirectSound's 200,000 Hz.
    voice->setPitch(10.0f);
    render(441);
    EXPECT_NEAR(voice->_tellSample(), 441.0 + 2000.0, 1.0);
    voice->setVolume(0.0f);
    EXPECT_FLOAT_EQ(render(1)[0], 0.0f);
    voice->stop();
    EXPECT_EQ(voice->getStatus(), SFXStatusStopped);
    EXPECT_EQ(voice->_tellSample(), 0u);
}

TEST_F(SFXDSDeviceTest, LinearDistanceIsRefusedWithAnErrorEachTime)
{
    open();
    test::LogCapture log;
    const auto refusals = [&log]
    {
        std::size_t count = 0;
        for (const test::LoggedLine& line : log.lines())
            count += line.level == ConsoleLogEntry::Error &&
                     line.text == "SFXDSDevice::setDistanceModel - 'linear' distance attenuation not "
                                  "supported by DirectSound";
        return count;
    };
    // The sound system's default, which a new device is told, is refused
    // too: DirectSound attenuates its own way whatever is asked.
    mDevice->setDistanceModel(SFXDistanceModelLinear);
    EXPECT_EQ(refusals(), 1u);
    mDevice->setDistanceModel(SFXDistanceModelLogarithmic);
    EXPECT_EQ(refusals(), 1u);
    mDevice->setDistanceModel(SFXDistanceModelLinear);
    EXPECT_EQ(refusals(), 2u);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(SFXDSDeviceTest, ThreeDimensionalVoicesPlaceTheSoundAfterTheListener)
{
    open();
    // DirectSound places only mono sounds, and says so.
    {
        test::LogCapture log;
        EXPECT_EQ(
            mDevice->createBuffer(SFXStreamRef(new test::StepStream(2, 44100, 1)), description(false, true)),
            nullptr);
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error,
                         "SFXDSDevice::createBuffer - DirectSound made no buffer for 2 channels, 32 bits a "
                         "frame"));
    }
    SFXBuffer* sound = buffer(description(false, true));
    ASSERT_TRUE(waitReady(*mDevice, sound));
    StrongRef<SFXVoice> voice(mDevice->createVoice(true, sound));
    ASSERT_FALSE(voice.isNull());
    // Engine +x is the listener's right.
    MatrixF transform(true);
    transform.setPosition(Point3F(4.0f, 0.0f, 0.0f));
    voice->setMinMaxDistance(1.0f, 100.0f);
    voice->setTransform(transform);
    mDevice->setListener(0, SFXListenerProperties());
    voice->play(true);
    const std::vector<float> out = render(10);
    EXPECT_NEAR(out[1], test::StepStream::valueOfSecond(0) / 4.0f, 1e-5f);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
}

class SFXDSStreamTest : public SFXDSDeviceTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(SFXDSStreamTest, AStreamedVoicePlaysOnThroughItsRefilledRing)
{
    // With an update thread the notifications refill the ring; without one
    // the per-frame update does.
    const bool updateThread = GetParam();
    ThreadPool::sForceAllMainThread = !updateThread;
    open();
    EXPECT_EQ(SFXInternal::updateThread().isNull(), !updateThread);
    SFXBuffer* stream = buffer(description(true), 8000, 5);
    ASSERT_NE(stream, nullptr);
    StrongRef<SFXVoice> voice(mDevice->createVoice(false, stream));
    ASSERT_FALSE(voice.isNull());
    voice->play(false);
    std::vector<float> last;
    // 3.5 s of output, a tenth of a second at a time.
    for (int step = 0; step < 35; ++step)
    {
        if (!updateThread)
            mDevice->update();
        else
        {
            // The test mixes faster than a sound card: it waits for the
            // thread to keep a second ahead (or to have written it all).
            auto* ring = static_cast<SFXDSBuffer*>(stream);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (ring->getWriteOffset() / 2 < std::min(40000u, voice->_tellSample() + 8000u) &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        last = render(4410);
        if (step == 0)
        {
            EXPECT_EQ(voice->getStatus(), SFXStatusPlaying);
        }
    }
    // The fourth second is there: the ring was refilled past its three packets.
    EXPECT_NEAR(last.back(), test::StepStream::valueOfSecond(3), 1e-6f);
    EXPECT_EQ(voice->getStatus(), SFXStatusPlaying);
    voice->stop();
}

INSTANTIATE_TEST_SUITE_P(UpdateThread, SFXDSStreamTest, ::testing::Bool());
} // namespace

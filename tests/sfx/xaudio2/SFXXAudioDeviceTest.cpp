// The XAudio2 back-end over the software mixer: the device record and voice
// limit, stereo 3D voices, pitch and cone limits, the logarithmic volume
// curve, a 3D voice panned by the listener, and seeking a playing voice.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "sfx/sfxDescription.h"
#include "sfx/sfxMixerClips.h"
#include "sfx/xaudio2/sfxXAudioDevice.h"
#include "support/logCapture.h"

namespace
{
class SFXXAudioDeviceTest : public test::SFXMixerFixture
{
protected:
    SFXXAudioDeviceTest() { mProvider.init(); }
    ~SFXXAudioDeviceTest() override
    {
        mVoices.clear();
        mBuffers.clear();
        mDevice.reset();
    }

    void open(std::int32_t maxBuffers = -1)
    {
        mDevice.reset(static_cast<SFXXAudioDevice*>(mProvider.createDevice("", false, maxBuffers)));
        ASSERT_NE(mDevice, nullptr);
    }

    SFXBuffer* buffer(std::uint32_t channels, bool is3D = false)
    {
        SFXBuffer* made = mDevice->createBuffer(SFXStreamRef(new test::StepStream(channels, 44100, 2)),
                                                description(false, is3D));
        if (made)
            mBuffers.emplace_back(made);
        return made && waitReady(*mDevice, made) ? made : nullptr;
    }

    SFXXAudioVoice* voice(bool is3D, SFXBuffer* on)
    {
        SFXVoice* made = mDevice->createVoice(is3D, on);
        if (made)
            mVoices.emplace_back(made);
        return static_cast<SFXXAudioVoice*>(made);
    }

    SFXXAudioProvider mProvider;
    std::unique_ptr<SFXXAudioDevice> mDevice;
    std::vector<StrongRef<SFXBuffer>> mBuffers;
    std::vector<StrongRef<SFXVoice>> mVoices;
};

TEST_F(SFXXAudioDeviceTest, TheRecordAndTheVoiceLimit)
{
    ASSERT_EQ(mProvider.getDeviceInfo().size(), 1u);
    const SFXDeviceInfo* info = mProvider.getDeviceInfo()[0];
    EXPECT_STREQ(info->driver.c_str(), "XAudio");
    EXPECT_STREQ(info->name.c_str(), "Software Mixer");
    EXPECT_FALSE(info->hasHardware);
    EXPECT_EQ(info->maxBuffers, 64);
    EXPECT_EQ(SFXProvider::findByName("XAudio"), &mProvider);
    open(10);
    EXPECT_EQ(mDevice->getMaxBuffers(), 10);
    EXPECT_FALSE(mDevice->getUseHardware());
    open(-1);
    EXPECT_EQ(mDevice->getMaxBuffers(), 64);
    EXPECT_EQ(mDevice->getOutputChannels(), 2u);
}

TEST_F(SFXXAudioDeviceTest, AStereoSoundIsPlacedAsItsMonoMix)
{
    open();
    SFXBuffer* stereo = buffer(2, true);
    ASSERT_NE(stereo, nullptr);
    SFXXAudioVoice* placed = voice(true, stereo);
    ASSERT_NE(placed, nullptr);
    mDevice->setDistanceModel(SFXDistanceModelLinear);
    placed->setMinMaxDistance(20.0f, 100.0f);
    MatrixF transform(true);
    transform.setPosition(Point3F(10.0f, 0.0f, 0.0f));
    placed->setTransform(transform);
    mDevice->setListener(0, SFXListenerProperties());
    placed->play(false);
    // Inside the reference distance, on the right: both channels at full
    // volume there, nothing on the left.
    std::vector<float> out = render(4);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[1], test::StepStream::valueOfSecond(0), 1e-6f);
    placed->stop();

    SFXBuffer* flatStereo = buffer(2);
    ASSERT_NE(flatStereo, nullptr);
    SFXXAudioVoice* flat = voice(false, flatStereo);
    ASSERT_NE(flat, nullptr);
    EXPECT_FALSE(flat->is3D());
    // Stereo plays left to left and right to right.
    flat->play(false);
    out = render(4);
    EXPECT_NEAR(out[0], test::StepStream::valueOfSecond(0), 1e-6f);
    EXPECT_NEAR(out[1], test::StepStream::valueOfSecond(0), 1e-6f);
}

TEST_F(SFXXAudioDeviceTest, AFormatTheMixerCannotPlayGetsNoVoiceAndALine)
{
    open();
    SFXBuffer* wide = mDevice->createBuffer(
        SFXStreamRef(new test::SilentStream(SFXFormat(1, 24, 44100), 100)), description(false));
    ASSERT_NE(wide, nullptr);
    mBuffers.emplace_back(wide);
    ASSERT_TRUE(waitReady(*mDevice, wide));
    test::LogCapture log;
    EXPECT_EQ(voice(false, wide), nullptr);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "SFXXAudioDevice::createVoice - XAudio2 made no voice for 1 channels, 24 bits a frame"));
}

TEST_F(SFXXAudioDeviceTest, PitchConeAndVolumeCurve)
{
    open();
    SFXBuffer* mono = buffer(1, true);
    ASSERT_NE(mono, nullptr);
    SFXXAudioVoice* v = voice(true, mono);
    ASSERT_NE(v, nullptr);
    const struct
    {
        float pitch, ratio;
    } pitches[] = {{5.0f, 2.0f}, {0.0f, 1.0f / 1024.0f}, {0.5f, 0.5f}, {-3.0f, 1.0f / 1024.0f}};
    for (const auto& p : pitches)
    {
        v->setPitch(p.pitch);
        float ratio = 0.0f;
        v->getSourceVoice()->GetFrequencyRatio(&ratio);
        EXPECT_FLOAT_EQ(v->getPitch(), p.ratio) << p.pitch;
        EXPECT_FLOAT_EQ(ratio, p.ratio) << p.pitch;
    }

    v->setCone(90.0f, 180.0f, 0.5f);
    ASSERT_NE(v->getEmitter().pCone, nullptr);
    EXPECT_FLOAT_EQ(v->getEmitter().pCone->InnerVolume, 1.0f);
    EXPECT_FLOAT_EQ(v->getEmitter().pCone->OuterAngle, 3.14159265f);
    v->setCone(360.0f, 360.0f, 0.0f);
    EXPECT_EQ(v->getEmitter().pCone, nullptr);
    v->setCone(90.0f, 180.0f, 0.5f);
    ASSERT_NE(v->getEmitter().pCone, nullptr);
    EXPECT_FLOAT_EQ(v->getEmitter().pCone->InnerVolume, 1.0f);

    mDevice->setDistanceModel(SFXDistanceModelLogarithmic);
    v->setMinMaxDistance(0.0f, 50.0f);
    EXPECT_FLOAT_EQ(v->getEmitter().CurveDistanceScaler, 50.0f);
    const std::vector<X3DAUDIO_DISTANCE_CURVE_POINT> points = v->getCurvePoints();
    const float expected[6][2] = {{0.0f, 1.0f},
                                  {0.0f, 1.0f},
                                  {0.25f, 1.0f - std::log10(2.5f)},
                                  {0.5f, 1.0f - std::log10(5.0f)},
                                  {0.75f, 1.0f - std::log10(7.5f)},
                                  {1.0f, 0.0f}};
    ASSERT_EQ(points.size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(points[i].Distance, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(points[i].DSPSetting, expected[i][1]) << i;
    }
    // The linear model: full volume up to the reference distance, then
    // down to none at the maximum; the six points are replaced.
    mDevice->setDistanceModel(SFXDistanceModelLinear);
    v->setMinMaxDistance(5.0f, 50.0f);
    const std::vector<X3DAUDIO_DISTANCE_CURVE_POINT> linear = v->getCurvePoints();
    const float linearExpected[3][2] = {{0.0f, 1.0f}, {0.1f, 1.0f}, {1.0f, 0.0f}};
    ASSERT_EQ(linear.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(linear[i].Distance, linearExpected[i][0]) << i;
        EXPECT_FLOAT_EQ(linear[i].DSPSetting, linearExpected[i][1]) << i;
    }
    // A maximum of 0 keeps the points in order.
    mDevice->setDistanceModel(SFXDistanceModelLogarithmic);
    v->setMinMaxDistance(10.0f, 0.0f);
    const std::vector<X3DAUDIO_DISTANCE_CURVE_POINT> degenerate = v->getCurvePoints();
    for (std::size_t i = 1; i < degenerate.size(); ++i)
        EXPECT_LE(degenerate[i - 1].Distance, degenerate[i].Distance);
}

TEST_F(SFXXAudioDeviceTest, ASoundOnTheListenersRightMixesLouderRight)
{
    open();
    SFXBuffer* mono = buffer(1, true);
    ASSERT_NE(mono, nullptr);
    SFXXAudioVoice* v = voice(true, mono);
    ASSERT_NE(v, nullptr);
    mDevice->setDistanceModel(SFXDistanceModelLogarithmic);
    v->setMinMaxDistance(1.0f, 100.0f);
    MatrixF transform(true);
    transform.setPosition(Point3F(10.0f, 0.0f, 0.0f));
    v->setTransform(transform);
    mDevice->setListener(0, SFXListenerProperties());
    EXPECT_EQ(v->play(true), SFXStatusPlaying);
    std::vector<float> out = render(10);
    EXPECT_GT(out[1], 0.0f);
    EXPECT_GT(out[1], out[0] + 1e-4f);
    // Behind the listener's back, now on its left.
    transform.setPosition(Point3F(-10.0f, 0.0f, 0.0f));
    v->setTransform(transform);
    mDevice->update();
    // The move glides across the render: its last frame is on the left.
    out = render(10);
    EXPECT_GT(out[18], out[19] + 1e-4f);
}

TEST_F(SFXXAudioDeviceTest, SeekingAPlayingVoiceRestartsThere)
{
    open();
    SFXBuffer* mono = buffer(1);
    ASSERT_NE(mono, nullptr);
    SFXXAudioVoice* v = voice(false, mono);
    ASSERT_NE(v, nullptr);
    v->play(false);
    render(1000);
    EXPECT_EQ(v->_tellSample(), 1000u);
    // Into the second second of the clip.
    v->_seekSample(50000);
    EXPECT_EQ(v->getStatus(), SFXStatusPlaying);
    EXPECT_EQ(v->_tellSample(), 50000u);
    const std::vector<float> out = render(100);
    EXPECT_EQ(v->_tellSample(), 50100u);
    EXPECT_NEAR(out[0], test::StepStream::valueOfSecond(1), 1e-6f);
    // A stop counts from 0 again; the end of a one-shot stops it.
    v->stop();
    EXPECT_EQ(v->_tellSample(), 0u);
    v->play(false);
    render(88200);
    EXPECT_EQ(v->getStatus(), SFXStatusStopped);
}
} // namespace

namespace
{
class SFXXAudioStreamTest : public SFXXAudioDeviceTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(SFXXAudioStreamTest, AStreamedVoicePlaysThePacketsTheUpdateQueues)
{
    // With an update thread the voice's buffer-end callbacks wake it to
    // queue the next packet; without one the per-frame update does.
    const bool updateThread = GetParam();
    ThreadPool::sForceAllMainThread = !updateThread;
    open();
    EXPECT_EQ(SFXInternal::updateThread().isNull(), !updateThread);
    SFXBuffer* stream =
        mDevice->createBuffer(SFXStreamRef(new test::StepStream(1, 8000, 5)), description(true));
    ASSERT_NE(stream, nullptr);
    mBuffers.emplace_back(stream);
    SFXXAudioVoice* v = voice(false, stream);
    ASSERT_NE(v, nullptr);
    EXPECT_NE(v->play(false), SFXStatusStopped);
    const auto step = [&]
    {
        if (!updateThread)
            mDevice->update();
        else
        {
            // The test mixes faster than a sound card: it gives the thread
            // a moment to keep two packets queued.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            XAUDIO2_VOICE_STATE state{};
            do
            {
                v->getSourceVoice()->GetState(&state);
                if (state.BuffersQueued >= 2)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } while (std::chrono::steady_clock::now() < deadline);
        }
        return render(4410);
    };
    std::vector<float> last;
    // 3.5 s of output, a tenth of a second at a time.
    for (int i = 0; i < 35; ++i)
        last = step();
    EXPECT_EQ(v->getStatus(), SFXStatusPlaying);
    EXPECT_NEAR(last.back(), test::StepStream::valueOfSecond(3), 1e-6f);
    XAUDIO2_VOICE_STATE state{};
    v->getSourceVoice()->GetState(&state);
    EXPECT_LE(state.BuffersQueued, 3u);
    // The end of the stream stops the voice.
    for (int i = 0; i < 30 && v->getStatus() == SFXStatusPlaying; ++i)
    {
        step();
        mDevice->update();
    }
    EXPECT_EQ(v->getStatus(), SFXStatusStopped);
}

INSTANTIATE_TEST_SUITE_P(UpdateThread, SFXXAudioStreamTest, ::testing::Bool());

TEST_F(SFXXAudioDeviceTest, ADeviceWithoutAMasteringVoiceHasNoOutput)
{
    // An engine whose one mastering voice is taken refuses the device's.
    void* object = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, &object), Com::Ok);
    auto* xaudio = static_cast<IXAudio2*>(object);
    ASSERT_EQ(xaudio->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR), Com::Ok);
    IXAudio2MasteringVoice* taken = nullptr;
    ASSERT_EQ(xaudio->CreateMasteringVoice(&taken, 0, 0, 0, 0), Com::Ok);
    test::LogCapture log;
    {
        SFXXAudioDevice device(&mProvider, "x", xaudio, 0, SPEAKER_STEREO, -1, &X3DAudioInitialize,
                               &X3DAudioCalculate);
        EXPECT_FALSE(device.hasOutput());
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "SFXXAudioDevice - Failed creating master voice!"));
    }
    // The device released the engine; the voice outlives it.
    taken->DestroyVoice();
}
} // namespace

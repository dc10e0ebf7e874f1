// The XAudio2 and X3DAudio layer on the mixer's manual clock: the object
// factory, voices and their refusals, buffer queues with loops and
// callbacks, and the distance curve, pan and Doppler of X3DAudio.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/platformLibrary.h"
#include "shim/audiomix/audioMixer.h"
#include "shim/xaudio2/xaudio2.h"

namespace
{
// Records the voice events that the queue test checks. The remaining overrides are empty because
// the interface has to be implemented in full.
struct CountingCallback : IXAudio2VoiceCallback
{
    void OnVoiceProcessingPassStart(UINT32) override {}
    void OnVoiceProcessingPassEnd() override {}
    void OnStreamEnd() override { ++streamEnds; }
    void OnBufferStart(void*) override {}
    void OnBufferEnd(void* context) override { contexts.push_back(context); }
    void OnLoopEnd(void*) override { ++loopEnds; }
    void OnVoiceError(void*, HRESULT) override {}

    int streamEnds = 0;
    int loopEnds = 0;
    // Contexts in the order in which their buffers ended, so the test can check the sequence as
    // well as the count.
    std::vector<void*> contexts;
};

// Owns the engine object for one test. A test that plays sound calls start() first, then creates
// its source voices, and destroys them before the destructor takes down the mastering voice.
class XAudio2LayerTest : public ::testing::Test
{
protected:
    XAudio2LayerTest()
    {
        // The clock setting is static and outlives the fixture. It is made before the object
        // exists, and the destructor sets it back after the object is released.
        AudioMix::Mixer::setManualClock(true);
        void* object = nullptr;
        // ASSERT macros return from the function and cannot be used in a constructor, hence
        // EXPECT.
        EXPECT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, &object),
                  Com::Ok);
        mXAudio = static_cast<IXAudio2*>(object);
    }
    ~XAudio2LayerTest() override
    {
        // Null when the test never called start(), as in the X3DAudio test. The voice goes before
        // the engine that created it.
        if (mMaster)
            mMaster->DestroyVoice();
        mXAudio->Release();
        AudioMix::Mixer::setManualClock(false);
    }

    // Kept out of the constructor so that a test can try calls on an engine that is not yet
    // initialized.
    void start()
    {
        ASSERT_EQ(mXAudio->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR), Com::Ok);
        ASSERT_EQ(mXAudio->CreateMasteringVoice(&mMaster, 0, 0, 0, 0), Com::Ok);
        // Read only after the mastering voice has been created. Until then mMixer is null, so
        // render() must not be called before start().
        mMixer = AudioMix::Mixer::latest();
    }

    // Advances the mixer by the given number of frames and returns interleaved stereo: out[0] is
    // the first left sample and out[1] the first right one.
    std::vector<float> render(std::uint32_t frames)
    {
        std::vector<float> out(std::size_t(frames) * 2);
        mMixer->render(out.data(), frames);
        return out;
    }

    IXAudio2* mXAudio = nullptr;
    IXAudio2MasteringVoice* mMaster = nullptr;
    AudioMix::Mixer* mMixer = nullptr;
    // 16-bit mono: 2 bytes per frame, and 44100 * 2 = 88200 bytes per second.
    const WAVEFORMATEX mMono{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
};

TEST_F(XAudio2LayerTest, TheFactoryAndTheVoicesRefuseWhatTheyCannotDo)
{
    void* object = nullptr;
    // Passed once as the class and once as the interface, to tell the two error codes apart.
    const GUID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, &object),
              Com::ClassNotRegistered);
    EXPECT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, other, &object),
              Com::NoInterface);
    EXPECT_EQ(object, nullptr);

    IXAudio2SourceVoice* voice = nullptr;
    // Nothing before Initialize and a mastering voice.
    EXPECT_EQ(mXAudio->CreateMasteringVoice(&mMaster, 0, 0, 0, 0), XAUDIO2_E_INVALID_CALL);
    start();
    // A separate pointer, so that the refused call cannot disturb mMaster, which the destructor
    // still needs.
    IXAudio2MasteringVoice* second = nullptr;
    EXPECT_EQ(mXAudio->CreateMasteringVoice(&second, 0, 0, 0, 0), XAUDIO2_E_INVALID_CALL);
    XAUDIO2_VOICE_DETAILS details{};
    mMaster->GetVoiceDetails(&details);
    EXPECT_EQ(details.InputChannels, 2u);
    UINT32 count = 0;
    mXAudio->GetDeviceCount(&count);
    EXPECT_EQ(count, 1u);
    XAUDIO2_DEVICE_DETAILS device{};
    // Device indices start at 0, so with one device index 1 is the first invalid one.
    EXPECT_EQ(mXAudio->GetDeviceDetails(1, &device), Com::InvalidArgument);
    ASSERT_EQ(mXAudio->GetDeviceDetails(0, &device), Com::Ok);
    EXPECT_EQ(device.OutputFormat.dwChannelMask, SPEAKER_STEREO);

    WAVEFORMATEX wide = mMono;
    wide.wBitsPerSample = 24;
    // One channel of 24 bits takes 3 bytes, so the block size agrees with the sample width being
    // refused.
    wide.nBlockAlign = 3;
    EXPECT_EQ(mXAudio->CreateSourceVoice(&voice, &wide, 0, 2.0f, nullptr), Com::InvalidArgument);
    EXPECT_EQ(mXAudio->CreateSourceVoice(&voice, &mMono, 0, 0.0f, nullptr), Com::InvalidArgument);
    ASSERT_EQ(mXAudio->CreateSourceVoice(&voice, &mMono, 0, 2.0f, nullptr), Com::Ok);
    std::vector<std::uint8_t> data(200);
    // 200 bytes are 100 samples, and a range of 60 starting at 50 would end at 110.
    XAUDIO2_BUFFER outside{0, 200, data.data(), 50, 60, 0, 0, 0, nullptr};
    EXPECT_EQ(voice->SubmitSourceBuffer(&outside), XAUDIO2_E_INVALID_CALL);
    // A loop length of 10 with a loop count of 0 describes a loop that is never to run, and is
    // refused.
    XAUDIO2_BUFFER loopWithoutCount{0, 200, data.data(), 0, 0, 0, 10, 0, nullptr};
    EXPECT_EQ(voice->SubmitSourceBuffer(&loopWithoutCount), XAUDIO2_E_INVALID_CALL);
    const float matrix[2] = {1.0f, NAN};
    EXPECT_EQ(voice->SetOutputMatrix(mMaster, 1, 2, matrix), Com::InvalidArgument);
    // The voice is mono, so a matrix for two source channels does not fit it.
    EXPECT_EQ(voice->SetOutputMatrix(mMaster, 2, 2, matrix), Com::InvalidArgument);
    // 2.0 was the highest ratio allowed when the voice was created, so 5.0 is clamped to it and
    // not ignored.
    voice->SetFrequencyRatio(5.0f);
    float ratio = 0.0f;
    voice->GetFrequencyRatio(&ratio);
    EXPECT_FLOAT_EQ(ratio, 2.0f);
    voice->DestroyVoice();
}

TEST_F(XAudio2LayerTest, QueuedBuffersLoopEndAndCallBack)
{
    start();
    CountingCallback callback;
    IXAudio2SourceVoice* voice = nullptr;
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    ASSERT_EQ(mXAudio->CreateSourceVoice(&voice, &format, 0, 2.0f, &callback), Com::Ok);
    std::vector<std::uint8_t> data(200);
    for (std::size_t i = 0; i < data.size(); i += 2)
    {
        // 16384 / 32768 = 0.5, half of full scale, in each of the 100 samples.
        const std::int16_t value = 16384;
        std::memcpy(&data[i], &value, 2);
    }
    // Only the addresses matter: they are the contexts handed back when the buffers end.
    int first = 1, second = 2;
    // A loop count of 2 with no loop range repeats the whole buffer twice after the first pass,
    // giving 300 samples. The second buffer adds the 30 from sample 20 on, so 330 play in all.
    const XAUDIO2_BUFFER looped{0, 200, data.data(), 0, 0, 0, 0, 2, &first};
    const XAUDIO2_BUFFER last{XAUDIO2_END_OF_STREAM, 200, data.data(), 20, 30, 0, 0, 0, &second};
    ASSERT_EQ(voice->SubmitSourceBuffer(&looped), Com::Ok);
    ASSERT_EQ(voice->SubmitSourceBuffer(&last), Com::Ok);
    voice->SetVolume(0.5f);
    // Left gets nothing and right everything, so the right sample is 0.5 * 0.5 volume * 1 = 0.25.
    const float matrix[2] = {0.0f, 1.0f};
    voice->SetOutputMatrix(mMaster, 1, 2, matrix);
    voice->Start();
    std::vector<float> out = render(100);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 0.25f);
    XAUDIO2_VOICE_STATE state{};
    voice->GetState(&state);
    EXPECT_EQ(state.BuffersQueued, 2u);
    EXPECT_EQ(state.SamplesPlayed, 100u);
    // 400 frames are now rendered but only 330 had data. The silence after the last buffer is not
    // counted as played.
    render(300);
    voice->GetState(&state);
    EXPECT_EQ(state.BuffersQueued, 0u);
    EXPECT_EQ(state.SamplesPlayed, 330u);
    // Three passes give two loop ends; the third pass ends the buffer instead.
    EXPECT_EQ(callback.loopEnds, 2);
    EXPECT_EQ(callback.contexts, (std::vector<void*>{&first, &second}));
    EXPECT_EQ(callback.streamEnds, 1);
    // Stopped voices do not advance; a flush empties the queue.
    voice->SubmitSourceBuffer(&looped);
    voice->Stop();
    render(50);
    voice->GetState(&state);
    EXPECT_EQ(state.SamplesPlayed, 330u);
    voice->FlushSourceBuffers();
    voice->GetState(&state);
    EXPECT_EQ(state.BuffersQueued, 0u);
    voice->DestroyVoice();
}

TEST_F(XAudio2LayerTest, X3DAudioGivesTheCurvePanAndDoppler)
{
    // Held for the whole test because both function pointers come from this library. No start() is
    // needed, since nothing is mixed.
    StrongRef<DLibrary> library = Platform::loadLibrary("x3daudio1_7.dll");
    ASSERT_FALSE(library.isNull());
    auto initialize = reinterpret_cast<X3DAudioInitializeFunction>(library->bind("X3DAudioInitialize"));
    auto calculate = reinterpret_cast<X3DAudioCalculateFunction>(library->bind("X3DAudioCalculate"));
    ASSERT_NE(initialize, nullptr);
    ASSERT_NE(calculate, nullptr);
    X3DAUDIO_HANDLE handle;
    initialize(SPEAKER_STEREO, 343.5f, handle);

    X3DAUDIO_LISTENER listener{};
    // Facing +z with +y up puts +x on the listener's right, where the emitter is placed.
    listener.OrientFront = {0.0f, 0.0f, 1.0f};
    listener.OrientTop = {0.0f, 1.0f, 0.0f};
    X3DAUDIO_DISTANCE_CURVE_POINT points[] = {{0.0f, 1.0f}, {0.5f, 0.5f}, {1.0f, 0.0f}};
    X3DAUDIO_DISTANCE_CURVE curve{points, 3};
    X3DAUDIO_EMITTER emitter{};
    emitter.ChannelCount = 1;
    // Curve distances are fractions of this scale: 10 / 40 = 0.25, halfway between the first two
    // points, which gives a volume of 0.75.
    emitter.CurveDistanceScaler = 40.0f;
    emitter.DopplerScaler = 1.0f;
    emitter.pVolumeCurve = &curve;
    emitter.Position = {10.0f, 0.0f, 0.0f};
    // A tenth of the speed of sound, straight at the listener, so the pitch rises by 1 / 0.9,
    // about 1.11.
    emitter.Velocity = {-34.35f, 0.0f, 0.0f};
    float matrix[12] = {};
    X3DAUDIO_DSP_SETTINGS settings{};
    settings.pMatrixCoefficients = matrix;
    settings.SrcChannelCount = 1;
    settings.DstChannelCount = 2;
    calculate(handle, &listener, &emitter, X3DAUDIO_CALCULATE_MATRIX | X3DAUDIO_CALCULATE_DOPPLER, &settings);
    // A quarter of the way along the curve, fully right, closing in.
    EXPECT_FLOAT_EQ(matrix[0], 0.0f);
    EXPECT_FLOAT_EQ(matrix[1], 0.75f);
    EXPECT_NEAR(settings.DopplerFactor, 343.5f / (343.5f - 34.35f), 1e-4f);
    EXPECT_FLOAT_EQ(settings.EmitterToListenerDistance, 10.0f);
    // A cone pointing away leaves its outer volume.
    X3DAUDIO_CONE cone{X3DAUDIO_2PI / 4, X3DAUDIO_2PI / 2, 1.0f, 0.5f, 0, 0, 0, 0};
    emitter.pCone = &cone;
    // The listener lies directly behind the emitter, outside the half-turn outer cone, so the
    // volume is 0.75 * 0.5 = 0.375.
    emitter.OrientFront = {1.0f, 0.0f, 0.0f};
    calculate(handle, &listener, &emitter, X3DAUDIO_CALCULATE_MATRIX, &settings);
    EXPECT_FLOAT_EQ(matrix[1], 0.375f);
    // A stereo emitter is panned as its mono mix.
    emitter.ChannelCount = 2;
    settings.SrcChannelCount = 2;
    calculate(handle, &listener, &emitter, X3DAUDIO_CALCULATE_MATRIX, &settings);
    EXPECT_FLOAT_EQ(matrix[0], 0.0f);
    EXPECT_FLOAT_EQ(matrix[1], 0.0f);
    // Coefficients are grouped by output channel: entries 0 and 1 feed the left, 2 and 3 the
    // right. Each source channel carries half of 0.375.
    EXPECT_FLOAT_EQ(matrix[2], 0.1875f);
    EXPECT_FLOAT_EQ(matrix[3], 0.1875f);
    // Channel counts that do not match leave the matrix alone.
    emitter.ChannelCount = 1;
    // A marker the calculation would overwrite if it ran. The emitter now has one channel while
    // the settings still say two.
    matrix[1] = 7.0f;
    calculate(handle, &listener, &emitter, X3DAUDIO_CALCULATE_MATRIX, &settings);
    EXPECT_FLOAT_EQ(matrix[1], 7.0f);
}
} // namespace

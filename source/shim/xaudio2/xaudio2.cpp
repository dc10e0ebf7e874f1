// XAudio2 and X3DAudio over the software mixer, the object factory and the
// "X3DAudio1_7.dll" library.
#include "shim/xaudio2/xaudio2.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/platformLibrary.h"
#include "shim/audiomix/audioMixer.h"
#include "shim/com/libraryExports.h"

// CoCreateInstance() matches this class id, and the engine's QueryInterface() matches the
// interface id below.
const GUID CLSID_XAudio2 = {0x5A508685, 0xA254, 0x4FBA, {0x9B, 0x82, 0x9A, 0x24, 0xB0, 0x03, 0x06, 0xAF}};
const GUID IID_IXAudio2 = {0x8BCF1F58, 0x9FE7, 0x4583, {0x8A, 0xC6, 0xE2, 0xAD, 0xC4, 0x65, 0xC8, 0xBB}};

namespace
{
constexpr std::uint32_t kOutputChannels = 2;
constexpr std::uint32_t kOutputRate = 44100;
const char16_t kDisplayName[] = u"Software Mixer";

// Stands for the one output that source voices play into. It shares the mixer with the engine and
// the source voices, so releasing the engine first does not free the mixer under it.
class XAMasteringVoice final : public IXAudio2MasteringVoice
{
public:
    /// The slot tells the engine that a mastering voice exists; it outlives
    /// an engine released first.
    XAMasteringVoice(std::shared_ptr<AudioMix::Mixer> mixer, std::shared_ptr<std::atomic<bool>> slot)
        : mMixer(std::move(mixer)), mSlot(std::move(slot))
    {
        mSlot->store(true);
    }

    void GetVoiceDetails(XAUDIO2_VOICE_DETAILS* details) override
    {
        if (!details)
            return;
        details->CreationFlags = 0;
        details->InputChannels = kOutputChannels;
        details->InputSampleRate = mMixer->getOutputRate();
    }
    /// The output level is the listener's own; accepted and not applied.
    HRESULT SetVolume(float volume, UINT32) override
    {
        return std::isfinite(volume) ? Com::Ok : Com::InvalidArgument;
    }
    HRESULT SetOutputMatrix(IXAudio2Voice*, UINT32, UINT32, const float*, UINT32) override
    {
        return XAUDIO2_E_INVALID_CALL;
    }
    void DestroyVoice() override
    {
        // Clears the slot so the engine accepts a new mastering voice, then frees the object; the
        // caller's pointer is dead after this call.
        mSlot->store(false);
        delete this;
    }

private:
    std::shared_ptr<AudioMix::Mixer> mMixer;
    std::shared_ptr<std::atomic<bool>> mSlot;
};

// A thin handle on one mixer voice: calls are checked here and forwarded under mVoice. The voice
// belongs to this object from construction until DestroyVoice(), which gives it back to the mixer
// and frees the object.
class XASourceVoice final : public IXAudio2SourceVoice
{
public:
    XASourceVoice(std::shared_ptr<AudioMix::Mixer> mixer, const AudioMix::Format& format, float maxRatio,
                  IXAudio2VoiceCallback* callback)
        : mMixer(std::move(mixer)), mFormat(format), mMaxRatio(maxRatio)
    {
        // The mixer reports progress through this function, which holds the bare callback pointer;
        // the callback must therefore live as long as the voice. A null callback is allowed and
        // drops the events. The context is the one submitted with the buffer.
        mVoice = mMixer->createVoice(mFormat,
                                     [callback](AudioMix::Event event, void* context)
                                     {
                                         if (!callback)
                                             return;
                                         if (event == AudioMix::Event::SegmentEnd)
                                             callback->OnBufferEnd(context);
                                         else if (event == AudioMix::Event::StreamEnd)
                                             callback->OnStreamEnd();
                                         else if (event == AudioMix::Event::LoopEnd)
                                             callback->OnLoopEnd(context);
                                     });
    }
    // An id of zero marks a voice the mixer did not create; CreateSourceVoice() checks this before
    // handing the object out.
    bool isValid() const { return mVoice != 0; }

    void GetVoiceDetails(XAUDIO2_VOICE_DETAILS* details) override
    {
        if (!details)
            return;
        details->CreationFlags = 0;
        details->InputChannels = mFormat.channels;
        details->InputSampleRate = mFormat.samplesPerSecond;
    }
    HRESULT SetVolume(float volume, UINT32) override
    {
        // Bounds the magnitude only, so a negative volume passes on to the mixer. The operation
        // set is ignored and the change is forwarded at once.
        if (!std::isfinite(volume) || std::fabs(volume) > 16777216.0f)
            return Com::InvalidArgument;
        mMixer->setGain(mVoice, volume);
        return Com::Ok;
    }
    HRESULT SetOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels, UINT32 destinationChannels,
                            const float* matrix, UINT32) override
    {
        // A null destination is accepted like the mastering voice, the only kind of output there
        // is. The matrix must hold source channels times two values: two for a mono voice, four
        // for a stereo one.
        if ((destination && !dynamic_cast<XAMasteringVoice*>(destination)) ||
            sourceChannels != mFormat.channels || destinationChannels != kOutputChannels || !matrix)
            return Com::InvalidArgument;
        // The whole matrix is checked before any of it is applied, so a bad value leaves the
        // voice's previous matrix in place.
        for (UINT32 i = 0; i < sourceChannels * destinationChannels; ++i)
            if (!std::isfinite(matrix[i]))
                return Com::InvalidArgument;
        mMixer->setMatrix(mVoice, matrix);
        return Com::Ok;
    }
    void DestroyVoice() override
    {
        mMixer->destroyVoice(mVoice);
        delete this;
    }
    HRESULT Start(UINT32, UINT32) override
    {
        mMixer->setRunning(mVoice, true);
        return Com::Ok;
    }
    HRESULT Stop(UINT32, UINT32) override
    {
        mMixer->setRunning(mVoice, false);
        return Com::Ok;
    }
    HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* buffer, const void*) override
    {
        const std::uint32_t frameBytes = mFormat.frameBytes();
        // Loop bounds without a loop count are refused, and so is a byte count without data. A
        // count above the "infinite" value is out of range.
        if (!buffer || (!buffer->pAudioData && buffer->AudioBytes) ||
            buffer->LoopCount > XAUDIO2_LOOP_INFINITE ||
            (buffer->LoopCount == 0 && (buffer->LoopBegin || buffer->LoopLength)))
            return XAUDIO2_E_INVALID_CALL;
        AudioMix::Segment segment;
        segment.data = buffer->pAudioData;
        // Whole frames only: with 16-bit stereo a frame is 4 bytes, so 4096 bytes give 1024
        // frames, and 10 bytes give 2 with the last two bytes left out.
        segment.frames = buffer->AudioBytes / frameBytes;
        segment.playBegin = buffer->PlayBegin;
        segment.playLength = buffer->PlayLength;
        segment.loopBegin = buffer->LoopBegin;
        segment.loopLength = buffer->LoopLength;
        // The endless loop has its own marker in the mixer, so the XAudio2 value is translated
        // rather than passed through as a number.
        segment.loopCount =
            buffer->LoopCount == XAUDIO2_LOOP_INFINITE ? AudioMix::Segment::LoopForever : buffer->LoopCount;
        segment.endOfStream = (buffer->Flags & XAUDIO2_END_OF_STREAM) != 0;
        segment.context = buffer->pContext;
        return mMixer->submit(mVoice, segment) ? Com::Ok : XAUDIO2_E_INVALID_CALL;
    }
    /// Drops every queued buffer (the sound device stops the voice first).
    HRESULT FlushSourceBuffers() override
    {
        mMixer->flush(mVoice);
        return Com::Ok;
    }
    void GetState(XAUDIO2_VOICE_STATE* state) override
    {
        if (!state)
            return;
        // Taken as one snapshot, so the three fields come from the same query. SamplesPlayed is
        // filled with frames, one count for all channels together.
        const AudioMix::Mixer::VoiceState mixed = mMixer->getState(mVoice);
        state->pCurrentBufferContext = mixed.context;
        state->BuffersQueued = mixed.queued;
        state->SamplesPlayed = mixed.framesPlayed;
    }
    HRESULT SetFrequencyRatio(float ratio, UINT32) override
    {
        // Checked first because a NaN would pass through the clamp unchanged.
        if (!std::isfinite(ratio))
            return Com::InvalidArgument;
        // A ratio out of range is limited, not refused: with a maximum of 2, a request for 5 plays
        // at 2 and one for 0 at 1/1024. CreateSourceVoice() admits no maximum below 1/1024, which
        // keeps the clamp's bounds in order. GetFrequencyRatio() reports the limited value.
        mRatio = std::clamp(ratio, 1.0f / 1024.0f, mMaxRatio);
        mMixer->setRate(mVoice, mRatio);
        return Com::Ok;
    }
    void GetFrequencyRatio(float* ratio) override
    {
        if (ratio)
            *ratio = mRatio;
    }

private:
    std::shared_ptr<AudioMix::Mixer> mMixer;
    AudioMix::Format mFormat;
    float mMaxRatio;
    float mRatio = 1.0f;
    AudioMix::VoiceId mVoice = 0;
};

// The engine. Calls must come in order: Initialize(), then CreateMasteringVoice(), then
// CreateSourceVoice(); the last two answer XAUDIO2_E_INVALID_CALL when called too early. The mixer
// is made with the first mastering voice and handed to the voices as a shared pointer.
class XAudio2Object final : public IXAudio2
{
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return Com::InvalidArgument;
        *object = nullptr;
        if (!(iid == IID_IXAudio2))
            return Com::NoInterface;
        // The caller receives a reference of its own and must release it.
        AddRef();
        *object = static_cast<IXAudio2*>(this);
        return Com::Ok;
    }
    HRESULT GetDeviceCount(UINT32* count) override
    {
        if (!count)
            return Com::InvalidArgument;
        *count = 1;
        return Com::Ok;
    }
    HRESULT GetDeviceDetails(UINT32 index, XAUDIO2_DEVICE_DETAILS* details) override
    {
        if (!details || index != 0)
            return Com::InvalidArgument;
        *details = XAUDIO2_DEVICE_DETAILS{};
        // The copied range includes the terminating zero of the name.
        std::copy(std::begin(kDisplayName), std::end(kDisplayName), details->DeviceID);
        std::copy(std::begin(kDisplayName), std::end(kDisplayName), details->DisplayName);
        details->Role = GlobalDefaultDevice;
        WAVEFORMATEX& format = details->OutputFormat.Format;
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = kOutputChannels;
        format.nSamplesPerSec = kOutputRate;
        format.wBitsPerSample = 16;
        // Two channels of two bytes make a 4-byte frame, and 44100 of those make 176400 bytes per
        // second. These figures have to change together with the channel count, the rate or the
        // sample size.
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = kOutputRate * 4;
        details->OutputFormat.wValidBitsPerSample = 16;
        details->OutputFormat.dwChannelMask = SPEAKER_STEREO;
        return Com::Ok;
    }
    HRESULT Initialize(UINT32 flags, UINT32) override
    {
        if (flags != 0)
            return Com::InvalidArgument;
        mInitialized = true;
        return Com::Ok;
    }
    HRESULT CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* wave, UINT32, float maxRatio,
                              IXAudio2VoiceCallback* callback, const void*, const void*) override
    {
        if (!voice || !wave)
            return Com::InvalidArgument;
        *voice = nullptr;
        // A set slot also means that mMixer exists, since CreateMasteringVoice() makes the mixer
        // before it fills the slot.
        if (!mInitialized || !mMastering->load())
            return XAUDIO2_E_INVALID_CALL;
        AudioMix::Format format;
        format.channels = wave->nChannels;
        format.bitsPerSample = wave->wBitsPerSample;
        format.samplesPerSecond = wave->nSamplesPerSec;
        // Only PCM is taken, and the block size must agree with the channels and bits: 16-bit
        // stereo has to say 4. SubmitSourceBuffer() later divides by that frame size.
        if (wave->wFormatTag != WAVE_FORMAT_PCM || !format.isValid() ||
            wave->nBlockAlign != format.frameBytes() || !std::isfinite(maxRatio) ||
            maxRatio < 1.0f / 1024.0f || maxRatio > XAUDIO2_MAX_FREQ_RATIO)
            return Com::InvalidArgument;
        auto* created = new XASourceVoice(mMixer, format, maxRatio, callback);
        // The mixer may turn the voice down even with a valid format. The wrapper is then freed
        // through DestroyVoice(), and the caller's pointer stays null.
        if (!created->isValid())
        {
            created->DestroyVoice();
            return Com::Fail;
        }
        *voice = created;
        return Com::Ok;
    }
    HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** voice, UINT32 channels, UINT32 sampleRate, UINT32,
                                 UINT32 deviceIndex, const void*) override
    {
        if (!voice)
            return Com::InvalidArgument;
        *voice = nullptr;
        // One mastering voice at a time. Channels and rate may be left at their defaults or must
        // match the fixed output exactly, since nothing here converts to another layout.
        if (!mInitialized || mMastering->load() || deviceIndex != 0 ||
            (channels != XAUDIO2_DEFAULT_CHANNELS && channels != kOutputChannels) ||
            (sampleRate != XAUDIO2_DEFAULT_SAMPLERATE && sampleRate != kOutputRate))
            return XAUDIO2_E_INVALID_CALL;
        // A mastering voice made after an earlier one was destroyed gets the same mixer, so source
        // voices that are still alive stay connected to the output.
        if (!mMixer)
            mMixer = std::make_shared<AudioMix::Mixer>(kOutputRate);
        // The mastering voice is the sound card's output.
        mMixer->startOutput();
        *voice = new XAMasteringVoice(mMixer, mMastering);
        return Com::Ok;
    }
    // Volume, matrix, rate, start and stop take effect when called, whatever operation set they
    // name, so nothing is left to commit.
    HRESULT CommitChanges(UINT32) override { return Com::Ok; }

private:
    bool mInitialized = false;
    // Shared with the mastering voice because DestroyVoice() writes to it, possibly after the
    // engine is gone. It exists from the start, so it can be read before any voice is made.
    std::shared_ptr<std::atomic<bool>> mMastering = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<AudioMix::Mixer> mMixer;
};

// The contents of the caller's opaque handle. It is copied in and out as bytes, so it must stay
// trivially copyable and within the handle's size.
struct X3DInstance
{
    UINT32 channelMask;
    float speedOfSound;
};
static_assert(sizeof(X3DInstance) <= X3DAUDIO_HANDLE_BYTESIZE);

AudioMix::Vector3 vec(const X3DAUDIO_VECTOR& v)
{
    return {v.x, v.y, v.z};
}

/// The curve's setting at a normalised distance; points in rising order.
float curveAt(const X3DAUDIO_DISTANCE_CURVE* curve, float distance)
{
    // Without a usable curve the level falls with the inverse of the distance and is held at 1 up
    // close: distance 4 gives 0.25, distance 0.5 gives 1.
    if (!curve || !curve->pPoints || curve->PointCount < 2)
        return 1.0f / std::max(1.0f, distance);
    const X3DAUDIO_DISTANCE_CURVE_POINT* points = curve->pPoints;
    if (distance <= points[0].Distance)
        return points[0].DSPSetting;
    // Finds the first point at or beyond the distance and blends from the one before it. With
    // points (0, 1) and (1, 0), a distance of 0.25 gives 0.75. Before the first point and past the
    // last one, the end settings hold.
    for (UINT32 i = 1; i < curve->PointCount; ++i)
        if (distance <= points[i].Distance)
        {
            const float span = points[i].Distance - points[i - 1].Distance;
            const float t = span > 0.0f ? (distance - points[i - 1].Distance) / span : 1.0f;
            return points[i - 1].DSPSetting + (points[i].DSPSetting - points[i - 1].DSPSetting) * t;
        }
    return points[curve->PointCount - 1].DSPSetting;
}

void* bindX3DAudio(const char* name)
{
    static const LibraryExport kExports[] = {
        {"X3DAudioInitialize", exportAddress(&X3DAudioInitialize)},
        {"X3DAudioCalculate", exportAddress(&X3DAudioCalculate)},
    };
    return findExport(kExports, name);
}

// The comma expression registers the library while the program's statics are initialised; the
// constant itself is just true.
const bool gX3DAudioRegistered = (Platform::registerBuiltInLibrary("X3DAudio1_7.dll", &bindX3DAudio), true);
} // namespace

HRESULT CoInitialize(void*)
{
    return Com::Ok;
}

HRESULT CoCreateInstance(const GUID& classId, IUnknown* outer, DWORD, const GUID& interfaceId, void** object)
{
    if (!object)
        return Com::InvalidArgument;
    *object = nullptr;
    // Aggregation is not supported, so an outer object is refused.
    if (outer)
        return Com::InvalidArgument;
    if (!(classId == CLSID_XAudio2))
        return Com::ClassNotRegistered;
    auto* created = new XAudio2Object;
    // On success the object briefly has two references, its own from creation and the caller's.
    // The Release() below drops the first, which leaves the caller as sole owner or, when the
    // interface was refused, frees the object.
    const HRESULT result = created->QueryInterface(interfaceId, object);
    created->Release();
    return result;
}

void X3DAudioInitialize(UINT32 speakerChannelMask, float speedOfSound, X3DAUDIO_HANDLE instance)
{
    // A NaN or infinite speed is replaced here, because X3DAudioCalculate() passes the stored
    // value straight into the Doppler formula.
    const X3DInstance state{speakerChannelMask, std::isfinite(speedOfSound) ? speedOfSound : 343.5f};
    // The state is smaller than the handle may be, so the remaining bytes are cleared to a known
    // value.
    std::memset(instance, 0, X3DAUDIO_HANDLE_BYTESIZE);
    std::memcpy(instance, &state, sizeof(state));
}

void X3DAudioCalculate(const X3DAUDIO_HANDLE instance, const X3DAUDIO_LISTENER* listener,
                       const X3DAUDIO_EMITTER* emitter, UINT32 flags, X3DAUDIO_DSP_SETTINGS* settings)
{
    if (!instance || !listener || !emitter || !settings)
        return;
    X3DInstance state;
    // The handle is a plain byte array with no promise of alignment, hence the copy instead of a
    // cast.
    std::memcpy(&state, instance, sizeof(state));
    const AudioMix::Vector3 listenerPosition = vec(listener->Position);
    const AudioMix::Vector3 emitterPosition = vec(emitter->Position);
    const float d = AudioMix::distance(listenerPosition, emitterPosition);
    settings->EmitterToListenerDistance = d;

    // When any of these conditions fails, the matrix is left exactly as the caller passed it,
    // without an error; distance and Doppler are still worked out.
    if ((flags & X3DAUDIO_CALCULATE_MATRIX) && settings->pMatrixCoefficients &&
        settings->DstChannelCount == 2 && settings->SrcChannelCount == emitter->ChannelCount &&
        (emitter->ChannelCount == 1 || emitter->ChannelCount == 2))
    {
        // The curve works on scaled distance: 50 units with a scaler of 100 are looked up at 0.5.
        // A scaler of zero or less counts as 1, which also avoids dividing by zero.
        const float scaler = emitter->CurveDistanceScaler > 0.0f ? emitter->CurveDistanceScaler : 1.0f;
        float gain = curveAt(emitter->pVolumeCurve, d / scaler);
        if (const X3DAUDIO_CONE* cone = emitter->pCone)
        {
            // Called with an outer gain of 0 so that the result serves as a blend weight between
            // the cone's two volumes. With inner volume 1, outer volume 0.2 and weight 0.5, the
            // gain is multiplied by 0.6.
            const float inside =
                AudioMix::coneGain(emitterPosition, vec(emitter->OrientFront), listenerPosition,
                                   cone->InnerAngle, cone->OuterAngle, 0.0f);
            gain *= cone->OuterVolume + (cone->InnerVolume - cone->OuterVolume) * inside;
        }
        float left = 1.0f, right = 1.0f;
        AudioMix::panGains(AudioMix::stereoPan(listenerPosition, vec(listener->OrientFront),
                                               vec(listener->OrientTop), emitterPosition),
                           left, right);
        float* matrix = settings->pMatrixCoefficients;
        if (emitter->ChannelCount == 1)
        {
            // The first half of the matrix feeds the left output and the second half the right,
            // the order in which SetOutputMatrix() forwards it.
            matrix[0] = gain * left;
            matrix[1] = gain * right;
        }
        else
        {
            // A stereo emitter is placed as one point: its two channels
            // mixed to mono, then panned.
            matrix[0] = matrix[1] = 0.5f * gain * left;
            // The factor of one half keeps the level: a signal equal in both channels adds up to
            // what a mono emitter would give.
            matrix[2] = matrix[3] = 0.5f * gain * right;
        }
    }
    // Independent of the matrix conditions above, so it also works for emitters with other channel
    // counts.
    if (flags & X3DAUDIO_CALCULATE_DOPPLER)
        settings->DopplerFactor =
            AudioMix::dopplerFactor(listenerPosition, vec(listener->Velocity), emitterPosition,
                                    vec(emitter->Velocity), state.speedOfSound, emitter->DopplerScaler);
}

// The XAudio2 back-end: a provider that makes XAudio2 objects through the
// object factory and lists their output devices, a device with one
// mastering voice that positions 3D voices itself once per frame through
// X3DAudio (from the library "X3DAudio1_7.dll"), buffers that hand stream
// packets to their voice's queue, and voices that are XAudio2 source
// voices. The module "XAudio" makes the provider before the module "SFX"
// starts and deletes it after "SFX" has shut down.
//
// Contract: main thread, except a streamed buffer's write and flush (the
// update thread) and the voice callbacks (the mixer's thread); the voice's
// mutex guards its submit and flush sequences. X3DAudio's axes are a
// mirror of the engine's: every engine vector passes as (x, y, -z).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/platformLibrary.h"
#include "sfx/sfxBuffer.h"
#include "sfx/sfxDevice.h"
#include "sfx/sfxProvider.h"
#include "sfx/sfxVoice.h"
#include "shim/xaudio2/xaudio2.h"

/// The operation set the device's 3D changes of one frame go into.
constexpr UINT32 kSFXXAudio3DOperationSet = 4321;

class SFXXAudioProvider : public SFXProvider
{
public:
    class XADeviceInfo : public SFXDeviceInfo
    {
    public:
        UINT32 deviceIndex = 0;
        XAUDIO2_DEVICE_ROLE role = NotDefaultDevice;
        WAVEFORMATEXTENSIBLE format{};
    };

    SFXXAudioProvider() : SFXProvider("XAudio") {}

    /// Lists the devices; an XAudio2 or X3DAudio that cannot be had is an
    /// error on the console and leaves the provider unavailable.
    void init() override;
    /// Null for an unknown name, a failed XAudio2 or a failed mastering voice.
    SFXDevice* createDevice(const String& deviceName, bool useHardware, std::int32_t maxBuffers) override;

private:
    StrongRef<DLibrary> mX3DAudio;
    X3DAudioInitializeFunction mX3DInitialize = nullptr;
    X3DAudioCalculateFunction mX3DCalculate = nullptr;
};

class SFXXAudioVoice;

class SFXXAudioBuffer : public SFXBuffer
{
public:
    SFXXAudioBuffer(const SFXStreamRef& stream, SFXDescription* description);
    ~SFXXAudioBuffer() override;

    void write(SFXInternal::SFXStreamPacket* const* packets, std::uint32_t count) override;
    /// Stops the voice and drops every queued packet.
    void flush() override;

    /// A copy of the first entry; false when there is none.
    bool firstEntry(XAUDIO2_BUFFER& entry);

private:
    struct Entry
    {
        XAUDIO2_BUFFER buffer;
        SFXInternal::SFXStreamPacket* packet;
    };

    SFXXAudioVoice* voice() const;
    void freeEntries();

    std::mutex mLock;
    std::deque<Entry> mQueue;
};

class SFXXAudioDevice;

class SFXXAudioVoice : public SFXVoice, public IXAudio2VoiceCallback
{
public:
    /// Null when XAudio2 refuses the source voice. A 3D voice of two
    /// channels is placed as their mono mix.
    static SFXXAudioVoice* create(IXAudio2* xaudio, bool is3D, SFXXAudioBuffer* buffer);
    ~SFXXAudioVoice() override;

    SFXStatus _deviceStatus() const override;
    void _stop() override;
    void _play() override;
    void _pause() override;
    void _seekSample(std::uint32_t sample) override;
    std::uint32_t _tellSample() const override;
    /// Positions a 3D voice first.
    SFXStatus play(bool looping) override;

    void setTransform(const MatrixF& transform) override;
    void setVelocity(const Point3F& velocity) override;
    void setMinMaxDistance(float minDistance, float maxDistance) override;
    void setVolume(float volume) override;
    void setPitch(float pitch) override;
    void setCone(float innerAngle, float outerAngle, float outerVolume) override;

    // Callbacks of the source voice.
    void OnVoiceProcessingPassStart(UINT32) override {}
    void OnVoiceProcessingPassEnd() override {}
    void OnStreamEnd() override;
    void OnBufferStart(void*) override {}
    void OnBufferEnd(void*) override;
    void OnLoopEnd(void*) override {}
    void OnVoiceError(void*, HRESULT) override {}

    /// The 3D computation into an operation set.
    void calculate3D(UINT32 operationSet);

    void setDevice(SFXXAudioDevice* device) { mDevice = device; }
    bool is3D() const { return mIs3D; }
    float getPitch() const { return mPitch; }
    IXAudio2SourceVoice* getSourceVoice() const { return mSourceVoice; }
    std::recursive_mutex& section() { return mSection; }
    const X3DAUDIO_EMITTER& getEmitter() const { return mEmitter; }
    /// The volume curve's points; empty when there is none.
    std::vector<X3DAUDIO_DISTANCE_CURVE_POINT> getCurvePoints() const { return mCurvePoints; }

private:
    SFXXAudioVoice(SFXXAudioBuffer* buffer, bool is3D);
    bool isStreamed() const;

    SFXXAudioDevice* mDevice = nullptr;
    IXAudio2SourceVoice* mSourceVoice = nullptr;
    bool mIs3D;
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mEnded{false};
    bool mLooping = false;
    float mPitch = 1.0f;
    X3DAUDIO_EMITTER mEmitter{};
    std::unique_ptr<X3DAUDIO_CONE> mCone;
    std::vector<X3DAUDIO_DISTANCE_CURVE_POINT> mCurvePoints;
    X3DAUDIO_DISTANCE_CURVE mCurve{};
    std::int64_t mBaseOffset = 0;
    bool mSubmitted = false;
    XAUDIO2_BUFFER mBuffer{};
    std::uint32_t mPendingSeek = 0;
    mutable std::recursive_mutex mSection;
};

class SFXXAudioDevice : public SFXDevice
{
public:
    SFXXAudioDevice(SFXXAudioProvider* provider, const String& name, IXAudio2* xaudio, UINT32 deviceIndex,
                    DWORD channelMask, std::int32_t maxBuffers, X3DAudioInitializeFunction x3dInitialize,
                    X3DAudioCalculateFunction x3dCalculate);
    ~SFXXAudioDevice() override;

    /// False when the mastering voice could not be made.
    bool hasOutput() const { return mMasterVoice != nullptr; }

    SFXBuffer* createBuffer(const SFXStreamRef& stream, SFXDescription* description) override;
    using SFXDevice::createBuffer;
    SFXVoice* createVoice(bool is3D, SFXBuffer* buffer) override;
    void setDistanceModel(SFXDistanceModel model) override { mDistanceModel = model; }
    void setDopplerFactor(float factor) override { mDopplerFactor = factor; }
    void setRolloffFactor(float factor) override { mRolloffFactor = factor; }
    void setListener(std::uint32_t index, const SFXListenerProperties& listener) override;
    /// The shared update, then every playing 3D voice positioned and committed.
    void update() override;
    void removeVoice(SFXVoice* voice) override;

    SFXDistanceModel getDistanceModel() const { return mDistanceModel; }
    IXAudio2* getXAudio() const { return mXAudio; }
    IXAudio2MasteringVoice* getMasterVoice() const { return mMasterVoice; }
    UINT32 getOutputChannels() const { return mOutputChannels; }
    const X3DAUDIO_LISTENER& getListener() const { return mListener; }
    void calculate(const X3DAUDIO_EMITTER& emitter, X3DAUDIO_DSP_SETTINGS& settings) const;

private:
    IXAudio2* mXAudio;
    IXAudio2MasteringVoice* mMasterVoice = nullptr;
    UINT32 mOutputChannels = 0;
    X3DAUDIO_HANDLE mX3DHandle{};
    X3DAudioCalculateFunction mX3DCalculate;
    X3DAUDIO_LISTENER mListener{};
    SFXDistanceModel mDistanceModel = SFXDistanceModelLogarithmic;
    float mRolloffFactor = 1.0f;
    float mDopplerFactor = 1.0f;
    std::vector<SFXXAudioVoice*> mVoices;
};

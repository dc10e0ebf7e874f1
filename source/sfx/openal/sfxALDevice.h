// SFXALDevice, SFXALBuffer and SFXALVoice: sound through one OpenAL device
// and context. A voice is an OpenAL source; a whole buffer is one OpenAL
// buffer, a streamed one a queue of OpenAL buffers on its voice's source
// that the update thread refills. Every call goes through the device's
// copy of the provider's function table; engine coordinates pass unchanged.
//
// Contract: the context is made current once, by the device, and used from
// every thread. A streamed buffer's write and flush run on the update
// thread and hold the voice's mutex while they move queued buffers, as do
// the voice's stop, play, pause and seek. A whole buffer goes onto its
// source only once its data is in: a seek before then is kept for play.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "sfx/openal/sfxALProvider.h"
#include "sfx/sfxBuffer.h"
#include "sfx/sfxDevice.h"
#include "sfx/sfxVoice.h"

class SFXALVoice;

/// The update thread's period in milliseconds: $pref::SFX::updateInterval
/// when it is a positive whole number, else 512.
std::uint32_t sfxALUpdateInterval();

class SFXALBuffer : public SFXBuffer
{
public:
    /// The OpenAL format of a sample format; 0 when OpenAL has none.
    static ALenum formatOf(const SFXFormat& format);

    SFXALBuffer(const OpenALFnTable& al, const SFXStreamRef& stream, SFXDescription* description,
                bool useHardware);
    ~SFXALBuffer() override;

    void write(SFXInternal::SFXStreamPacket* const* packets, std::uint32_t count) override;
    void flush() override;

    ALuint getALBuffer() const { return mALBuffer; }
    bool is3D() const { return mIs3D; }

private:
    SFXALVoice* voice() const;

    const OpenALFnTable& mAL;
    ALuint mALBuffer = 0;
    std::vector<ALuint> mFreeBuffers;
    bool mIs3D;
    bool mUseHardware;
};

class SFXALVoice : public SFXVoice
{
public:
    SFXALVoice(const OpenALFnTable& al, SFXALBuffer* buffer, ALuint source);
    ~SFXALVoice() override;

    SFXStatus _deviceStatus() const override;
    void _stop() override;
    void _play() override;
    void _pause() override;
    void _seekSample(std::uint32_t sample) override;
    std::uint32_t _tellSample() const override;
    SFXStatus play(bool looping) override;

    void setTransform(const MatrixF& transform) override;
    void setVelocity(const Point3F& velocity) override;
    void setMinMaxDistance(float minDistance, float maxDistance) override;
    void setRolloffFactor(float factor) override;
    void setVolume(float volume) override;
    void setPitch(float pitch) override;
    void setCone(float innerAngle, float outerAngle, float outerVolume) override;

    ALuint getALSource() const { return mSource; }
    std::recursive_mutex& queueMutex() { return mMutex; }
    void addRemovedSamples(std::uint32_t samples) { mRemovedSamples += samples; }
    void clearRemovedSamples() { mRemovedSamples = 0; }

private:
    void attach();
    bool isStreamed() const;
    bool hasBufferAttached() const;
    /// A whole buffer whose data has not arrived, not yet on the source.
    bool waitsForData() const;

    const OpenALFnTable& mAL;
    ALuint mSource;
    float mResumeOffset = -1.0f;
    std::uint32_t mRemovedSamples = 0;
    mutable std::recursive_mutex mMutex;
};

class SFXALDevice : public SFXDevice
{
public:
    SFXALDevice(SFXALProvider* provider, const OpenALFnTable& table, const String& name, bool useHardware,
                std::int32_t maxBuffers);
    ~SFXALDevice() override;

    /// Both the OpenAL device and its context exist.
    bool isOpen() const { return mDevice && mContext; }

    SFXBuffer* createBuffer(const SFXStreamRef& stream, SFXDescription* description) override;
    using SFXDevice::createBuffer;
    SFXVoice* createVoice(bool is3D, SFXBuffer* buffer) override;
    void setDistanceModel(SFXDistanceModel model) override;
    void setDopplerFactor(float factor) override;
    void setRolloffFactor(float factor) override;
    void setListener(std::uint32_t index, const SFXListenerProperties& listener) override;

    float getRolloffInForce() const { return mRolloffInForce; }
    const std::vector<SFXALVoice*>& getALVoices() const { return mVoices; }
    const OpenALFnTable& getTable() const { return mAL; }

    void removeVoice(SFXVoice* voice) override;

private:
    void applyRolloff(float factor);

    OpenALFnTable mAL;
    ALCdevice* mDevice = nullptr;
    ALCcontext* mContext = nullptr;
    SFXDistanceModel mDistanceModel = SFXDistanceModelLinear;
    float mRolloffInForce = 1.0f;
    float mRolloffAsked = 1.0f;
    std::vector<SFXALVoice*> mVoices;
};

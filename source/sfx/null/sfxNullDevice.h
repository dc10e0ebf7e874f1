// The null sound back-end: a provider with one device whose voices play
// nothing but report status and position on the virtual clock, so the
// sound system runs without audio output. Always available, needs no
// library. The module "SFXNull" creates the provider before the module
// "SFX" starts and deletes it after "SFX" has shut down.
//
// Contract: main thread only. Null buffers receive no sample data (they
// have no asynchronous reader) and are ready at once. A null voice ends by
// the first status query after its buffer's duration has passed on the
// virtual clock; a looping one plays on. Only createDevice with an unknown
// name and createVoice at the voice limit fail, with null and no message.
#pragma once

#include <cstdint>

#include "gfx/video/timeSource.h"
#include "sfx/sfxBuffer.h"
#include "sfx/sfxDevice.h"
#include "sfx/sfxProvider.h"
#include "sfx/sfxVoice.h"

class SFXNullProvider : public SFXProvider
{
public:
    SFXNullProvider() : SFXProvider("Null") {}

    /// Joins the usable providers and records "SFX Null Device".
    void init() override;
    /// A device for the record of that name (empty: the record) with at
    /// least 8 voices; null for another name.
    SFXDevice* createDevice(const String& deviceName, bool useHardware, std::int32_t maxBuffers) override;
};

class SFXNullBuffer : public SFXBuffer
{
public:
    SFXNullBuffer(const SFXStreamRef& stream, SFXDescription* description);

    void flush() override {}
    /// Frees the packets.
    void write(SFXInternal::SFXStreamPacket* const* packets, std::uint32_t count) override;
};

class SFXNullVoice : public SFXVoice
{
public:
    explicit SFXNullVoice(SFXBuffer* buffer) : SFXVoice(buffer) {}

    /// Ends a non-looping voice whose duration has passed, then reports
    /// the timer's state: Paused, Stopped or Playing.
    SFXStatus _deviceStatus() const override;
    void _stop() override { mPlayTimer.stop(); }
    void _play() override { mPlayTimer.start(); }
    void _pause() override { mPlayTimer.pause(); }
    void _seekSample(std::uint32_t sample) override;
    std::uint32_t _tellSample() const override;

    /// The timer's state; the status word is not consulted.
    SFXStatus getStatus() override { return _deviceStatus(); }
    /// Starts (or resumes) the timer at once; no data to wait for.
    SFXStatus play(bool looping) override;
    /// Straight to the sample: no wrap, no comparison.
    void setPosition(std::uint32_t sample) override { _seekSample(sample); }

    void setTransform(const MatrixF&) override {}
    void setVelocity(const Point3F&) override {}
    void setMinMaxDistance(float, float) override {}
    void setVolume(float) override {}
    void setPitch(float) override {}
    void setCone(float, float, float) override {}

private:
    bool mIsLooping = false;
    /// Changed by status queries, which are const.
    mutable GenericTimeSource<VirtualMSTimer, std::uint32_t> mPlayTimer;
};

class SFXNullDevice : public SFXDevice
{
public:
    SFXNullDevice(const String& name, SFXProvider* provider, bool useHardware, std::int32_t maxBuffers)
        : SFXDevice(name, provider, useHardware, maxBuffers)
    {
    }

    /// A buffer that is ready at once; never fails.
    SFXBuffer* createBuffer(const SFXStreamRef& stream, SFXDescription* description) override;
    using SFXDevice::createBuffer;
    /// Null at the voice limit.
    SFXVoice* createVoice(bool is3D, SFXBuffer* buffer) override;
    /// Nothing to do: the shared update does not run either.
    void update() override {}
};

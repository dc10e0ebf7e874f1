// The DirectSound back-end: a provider that loads "dsound.dll" at run time
// and lists its output devices, a device with the 3D listener and an update
// thread woken by position notifications, buffers that are DirectSound
// secondary buffers used as rings (the whole sound, or three packets of a
// streamed one), and voices that play a buffer's own DirectSound buffer or
// a duplicate of it. The module "DirectSound" makes the provider before the
// module "SFX" starts and deletes it after "SFX" has shut down.
//
// Contract: main thread, except the ring copies and flushes of the update
// thread (DirectSound serialises calls on a buffer). DirectSound results of
// voice calls are not checked. DirectSound's own axes are x right, y up,
// z forward: every engine vector passes as (x, z, y).
#pragma once

#include <cstdint>

#include "platform/platformLibrary.h"
#include "sfx/sfxBuffer.h"
#include "sfx/sfxDevice.h"
#include "sfx/sfxProvider.h"
#include "sfx/sfxVoice.h"
#include "shim/dsound/dsound.h"

/// Hundredths of a decibel of a linear gain: -10000 at 0 or below, 0 at 1
/// or above.
LONG sfxDSAttenuation(float volume);

class SFXDSProvider : public SFXProvider
{
public:
    class DSDeviceInfo : public SFXDeviceInfo
    {
    public:
        /// Null for the primary device.
        GUID* guid = nullptr;
        GUID guidStorage{};
        DSCAPS caps{};
    };

    SFXDSProvider() : SFXProvider("DirectSound") {}

    /// Loads the library and lists the devices; a missing library or entry
    /// point is an error on the console and leaves the provider unavailable.
    void init() override;
    /// Null for an unknown name or a device that fails to start.
    SFXDevice* createDevice(const String& deviceName, bool useHardware, std::int32_t maxBuffers) override;

    DirectSoundCreate8Function getCreate() const { return mCreate; }

private:
    static BOOL enumerate(GUID* guid, const WCHAR* description, const WCHAR* module, void* context);

    bool mLoaded = false;
    StrongRef<DLibrary> mLibrary;
    DirectSoundEnumerateAFunction mEnumerateA = nullptr;
    DirectSoundEnumerateWFunction mEnumerateW = nullptr;
    DirectSoundCreate8Function mCreate = nullptr;
};

class SFXDSBuffer : public SFXInternal::SFXWrapAroundBuffer
{
public:
    SFXDSBuffer(IDirectSound8* directSound, const SFXStreamRef& stream, SFXDescription* description,
                bool useHardware);
    ~SFXDSBuffer() override;

    /// Creates the DirectSound buffer and, for a streamed one, its
    /// notifications; false when DirectSound refuses.
    bool createBuffer();
    /// Back to the start of the ring.
    void flush() override;

    /// The buffer's own DirectSound buffer when no voice holds it (then it
    /// is held), else a duplicate; null when duplication fails.
    IDirectSoundBuffer8* takeVoiceBuffer(bool& own);
    void releaseOwn() { mHeld = false; }
    bool is3D() const { return mIs3D; }

protected:
    bool copyData(std::uint32_t offset, const std::uint8_t* data, std::uint32_t length) override;

private:
    bool mIs3D;
    bool mUseHardware;
    IDirectSound8* mDirectSound;
    IDirectSoundBuffer8* mBuffer = nullptr;
    bool mHeld = false;
};

class SFXDSDevice;

class SFXDSVoice : public SFXVoice
{
public:
    SFXDSVoice(SFXDSDevice* device, SFXDSBuffer* buffer, IDirectSoundBuffer8* dsBuffer, bool ownBuffer,
               IDirectSound3DBuffer* dsBuffer3D);
    ~SFXDSVoice() override;

    SFXStatus _deviceStatus() const override;
    void _stop() override;
    void _play() override;
    void _pause() override;
    void _seekSample(std::uint32_t sample) override;
    std::uint32_t _tellSample() const override;
    /// Commits the listener first for a 3D voice; a streamed voice always loops.
    SFXStatus play(bool looping) override;

    void setTransform(const MatrixF& transform) override;
    void setVelocity(const Point3F& velocity) override;
    void setMinMaxDistance(float minDistance, float maxDistance) override;
    void setVolume(float volume) override;
    void setPitch(float pitch) override;
    void setCone(float innerAngle, float outerAngle, float outerVolume) override;

    IDirectSoundBuffer8* getDSBuffer() const { return mDSBuffer; }

private:
    SFXDSDevice* mDevice;
    IDirectSoundBuffer8* mDSBuffer;
    bool mOwnBuffer;
    IDirectSound3DBuffer* mDSBuffer3D;
    bool mIsLooping = false;
};

class SFXDSDevice : public SFXDevice
{
public:
    SFXDSDevice(SFXDSProvider* provider, const SFXDSProvider::DSDeviceInfo* info, bool useHardware,
                std::int32_t maxBuffers);
    ~SFXDSDevice() override;

    /// The voice limit and the hardware flag come from the record's caps
    /// (a negative maxBuffers: the larger of 8 and the 3D hardware buffers;
    /// no 3D hardware buffers: no hardware).
    /// The start-up steps in order; false, with the step's error logged,
    /// when one of the first four fails.
    bool initialize();

    SFXBuffer* createBuffer(const SFXStreamRef& stream, SFXDescription* description) override;
    using SFXDevice::createBuffer;
    SFXVoice* createVoice(bool is3D, SFXBuffer* buffer) override;
    void setDistanceModel(SFXDistanceModel model) override;
    void setDopplerFactor(float factor) override;
    void setRolloffFactor(float factor) override;
    void setListener(std::uint32_t index, const SFXListenerProperties& listener) override;
    /// The shared update, then the listener's deferred settings.
    void update() override;

    IDirectSound3DListener* getListener() const { return mListener; }
    IDirectSound8* getDirectSound() const { return mDirectSound; }

private:
    SFXDSProvider* mDSProvider;
    const GUID* mGuid;
    DSCAPS mCaps{};
    IDirectSound8* mDirectSound = nullptr;
    IDirectSoundBuffer* mPrimary = nullptr;
    IDirectSound3DListener* mListener = nullptr;
};

// SFXDevice: the base of the audio back-end devices. It keeps the device's
// identity as requested, lists every live buffer and voice of the device
// with three counters scripts read ($SFX::Device::numBuffers, numVoices,
// numBufferBytes), drives buffer loading and streaming from its per-frame
// update when no update thread runs, deletes retired buffers, and tears
// everything down in order.
//
// Contract: main thread only; one device at a time. The lists do not own
// their entries; buffers and voices leave them through the process-wide
// destroyed signals. Holders of a device's buffers let go of them before
// the device goes: releaseAll destroys every buffer still listed.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "core/util/tVector.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "sfx/sfxBuffer.h"
#include "sfx/sfxCommon.h"
#include "sfx/sfxStream.h"

class SFXDescription;
class SFXProvider;
class SFXVoice;

/// Where a listener is and how it moves.
struct SFXListenerProperties
{
    MatrixF transform{true};
    Point3F velocity{0.0f, 0.0f, 0.0f};
};

class SFXDevice
{
public:
    enum Caps : std::uint32_t
    {
        CAPS_Reverb = 1,
        CAPS_VoiceManagement = 2,
        CAPS_Occlusion = 4,
        CAPS_DSPEffects = 8,
        CAPS_MultiListener = 16,
        CAPS_FMODDesigner = 32,
    };

    SFXDevice(const String& name, SFXProvider* provider, bool useHardware, std::int32_t maxBuffers);
    SFXDevice(const SFXDevice&) = delete;
    SFXDevice& operator=(const SFXDevice&) = delete;

    /// Handler of the voice-destroyed signal; voices of other devices are ignored.
    virtual void removeVoice(SFXVoice* voice);
    /// Unbinds the counters, then releaseAll.
    virtual ~SFXDevice();
    /// The device cannot load files itself: null.
    virtual SFXBuffer* createBuffer(const String& fileName, SFXDescription* description);
    /// A buffer over the stream, added with addBuffer; null when the device
    /// cannot play it.
    virtual SFXBuffer* createBuffer(const SFXStreamRef& stream, SFXDescription* description) = 0;
    /// A voice for the buffer, added with addVoice; null when none can be had.
    virtual SFXVoice* createVoice(bool is3D, SFXBuffer* buffer) = 0;
    virtual void setDistanceModel(SFXDistanceModel) {}
    virtual void setDopplerFactor(float) {}
    virtual void setRolloffFactor(float) {}
    virtual void setReverb(const SFXReverbSettings&) {}
    virtual void resetReverb() {}
    virtual void setNumListeners(std::uint32_t) {}
    virtual void setListener(std::uint32_t, const SFXListenerProperties&) {}
    /// Polls the update list (512 ms at most) when no update thread runs,
    /// then deletes retired buffers. Overrides call this first.
    virtual void update();

    /// Tears down the update thread, voices, buffers and pending reads, in
    /// that order; harmless when repeated.
    void releaseAll();

    const String& getName() const { return mName; }
    SFXProvider* getProvider() const { return mProvider; }
    bool getUseHardware() const { return mUseHardware; }
    std::int32_t getMaxBuffers() const { return mMaxBuffers; }
    std::uint32_t getCaps() const { return mCaps; }
    std::uint32_t getBufferCount() const { return mNumBuffers; }
    std::uint32_t getVoiceCount() const { return mNumVoices; }
    std::uint32_t getBufferBytes() const { return mNumBufferBytes; }

protected:
    /// Lists the buffer and starts loading it unless it is past Unloaded.
    void addBuffer(SFXBuffer* buffer);
    /// Makes the voice its streamed buffer's own, links it to the buffer's
    /// status and lists it.
    void addVoice(SFXVoice* voice);

    std::uint32_t mCaps = 0;

private:
    /// Handler of the buffer-destroyed signal; buffers not listed are ignored.
    void removeBuffer(SFXBuffer* buffer);

    String mName;
    SFXProvider* mProvider;
    bool mUseHardware;
    std::int32_t mMaxBuffers;
    Vector<SFXBuffer*> mBuffers;
    /// What each listed buffer reported when it was added: the buffer's own
    /// memoryUsed cannot be asked once its destructor has begun.
    Vector<std::uint32_t> mBufferBytes;
    Vector<SFXVoice*> mVoices;
    std::uint32_t mNumBuffers = 0;
    std::uint32_t mNumVoices = 0;
    std::uint32_t mNumBufferBytes = 0;
};

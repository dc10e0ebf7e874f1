// SFXSound: the source that plays the samples of one profile (or of one
// stream) through a device voice. Without a voice it plays virtually: its
// play timer runs as the voice's cursor would, so that a voice given later
// continues at the right sample. The sound system hands voices out and
// takes them back; compareVoicePriority is the order it ranks sounds by.
//
// Contract: main thread only. The voice's status and cursor change on the
// device's update thread, so they are asked each time, never cached. The
// buffer reference reads null once the device deleted the buffer. Scripts
// get sounds from the sound system, never with new.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "sfx/sfxProfile.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxStream.h"
#include "sfx/sfxVoice.h"

class SFXDevice;

class SFXSound : public SFXSource
{
    using Parent = SFXSource;

public:
    SFXSound() = default;
    SFXSound(SFXTrack* track, SFXDescription* description) : SFXSource(track, description) {}
    ~SFXSound() override;

    static ConcreteClassRep<SFXSound> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// A registered, stopped sound of the profile with its buffer; null
    /// (logged) without a description or a buffer.
    static SFXSound* _create(SFXProfile* profile);
    /// A registered, stopped sound of the stream; null (logged) without a
    /// buffer.
    static SFXSound* _create(const SFXStreamRef& stream, SFXDescription* description);

    void setBuffer(SFXBuffer* buffer);
    SFXBuffer* getBuffer() const { return mBuffer.get(); }
    SFXVoice* getVoice() const { return mVoice.getPointer(); }
    /// Milliseconds of one pass of the buffer; 0 without one.
    std::uint32_t getDurationMs() const { return mDuration; }
    /// True with a buffer that is Ready.
    bool isReady() const;

    /// Takes a voice of the device and starts it where the timer stands.
    bool allocVoice(SFXDevice* device);
    /// Gives the voice up, the timer taking over its cursor; false for a
    /// streamed sound without a track, whose buffer cannot be made again.
    bool releaseVoice();
    /// Drops the voice and the buffer without asking them anything: their
    /// device is going.
    void forgetDevice();

    /// The cursor in milliseconds within the current pass.
    std::uint32_t getPositionMs() const;
    void setPositionMs(std::uint32_t ms);
    /// Seconds; ignored unless 0 <= seconds <= the duration.
    void setPositionSeconds(float seconds);

    /// What the voice order compares, taken at one moment: a sort works on
    /// copies, since the update thread changes voice statuses meanwhile.
    struct VoiceKey
    {
        bool playing = false;
        float weight = 0.0f;
        std::uint32_t playStart = 0;
    };
    /// Refreshes the status, then takes the key.
    VoiceKey voiceKey();
    /// Negative puts a first: playing sounds, then the larger volume +
    /// volume x priority, then the later start.
    static std::int32_t compareVoiceKeys(const VoiceKey& a, const VoiceKey& b);
    static std::int32_t compareVoicePriority(SFXSound* a, SFXSound* b);

    // The source's hooks.
    void _updateStatus() override;
    void _updateVolume(const MatrixF& listener) override;
    void _updatePitch() override;
    void _updatePriority() override;
    void _setMinMaxDistance(float minDistance, float maxDistance) override;
    void _setCone(float innerAngle, float outerAngle, float outerVolume) override;
    void _play() override;
    void _pause() override;
    void _stop() override;
    bool isVirtualized() const override;
    float getPosition() const override;
    float getTotalPlayTime() const override;
    void setTransform(const MatrixF& transform) override;
    void setVelocity(const Point3F& velocity) override;
    /// The cursor channel moves the play position (seconds).
    void _onParameterEvent(SFXParameter* parameter, SFXParameterEvent event) override;

    void onRemove() override;
    void onDeleteNotify(SimObject* object) override;

private:
    bool is3D() const;
    bool loops() const;
    std::uint32_t samplesPerSecond() const;
    void scatterTransform();
    void _reloadBuffer(SFXProfile* profile);
    void subscribeToReload(SFXProfile* profile);
    void unsubscribeFromReload();

    StrongRef<SFXVoice> mVoice;
    SFXDeviceBufferRef mBuffer;
    std::uint32_t mDuration = 0;
    bool mTransformScattered = false;
    WeakRefPtr<SFXProfile> mReloadProfile;
};

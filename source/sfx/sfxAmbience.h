// SFXAmbience: the datablock of an ambient sound space - a track played
// while the listener is inside, a reverb environment, up to four sound
// states held active inside, and the rolloff and doppler factors in force
// there. One ambience given to several places is one space to the sound
// system: the ambience stack plays and activates it once.
//
// Contract: main thread only. The references are not owned and read null
// once their object goes. Between unpackData and preload on a client they
// are pending; preload resolves them in pack order, the first failure
// ending it with sfxResolve's text.
#pragma once

#include <cstdint>

#include "console/sim/dataBlock.h"
#include "core/util/refBase.h"
#include "core/util/tSignal.h"
#include "sfx/sfxEnvironment.h"
#include "sfx/sfxState.h"
#include "sfx/sfxTrack.h"

class SFXAmbience : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    static constexpr std::uint32_t MaxStates = 4;

    static ConcreteClassRep<SFXAmbience> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// Joins "SFXAmbienceSet".
    bool onAdd() override;
    /// Fires the change signal.
    void inspectPostApply() override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;
    /// Clients resolve environment, track, then the states.
    bool preload(bool server, String& errorText) override;

    /// Fired with an ambience after it was edited; listeners may leave
    /// during the call.
    static Signal<void(SFXAmbience*)>& getChangeSignal();

    float getDopplerFactor() const { return mDopplerFactor; }
    float getRolloffFactor() const { return mRolloffFactor; }
    SFXTrack* getSoundTrack() const { return mSoundTrack.getPointer(); }
    SFXEnvironment* getEnvironment() const { return mEnvironment.getPointer(); }
    SFXState* getState(std::uint32_t index) const
    {
        return index < MaxStates ? mStates[index].getPointer() : nullptr;
    }
    void setSoundTrack(SFXTrack* track) { mSoundTrack = track; }
    void setEnvironment(SFXEnvironment* environment) { mEnvironment = environment; }
    void setState(std::uint32_t index, SFXState* state)
    {
        if (index < MaxStates)
            mStates[index] = state;
    }

private:
    float mDopplerFactor = 0.5f;
    float mRolloffFactor = 1.0f;
    WeakRefPtr<SFXTrack> mSoundTrack;
    WeakRefPtr<SFXEnvironment> mEnvironment;
    WeakRefPtr<SFXState> mStates[MaxStates];
    SFXPendingReference mPendingSoundTrack;
    SFXPendingReference mPendingEnvironment;
    SFXPendingReference mPendingStates[MaxStates];
};

/// Console type of a WeakRefPtr<SFXAmbience> given by object name or id.
extern std::int32_t TypeSFXAmbienceName;
/// Console type of a reference to an ambience by name or id.
extern std::int32_t TypeSFXAmbienceRef;

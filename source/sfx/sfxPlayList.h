// SFXPlayList: the track datablock that describes a playback pattern over
// up to 48 slots, each naming a track (a profile or another list) and how
// to enter, play and leave it: delay in, transition in, play, delay out,
// transition out. The list holds data only - fields, their validation, the
// network form and the client's resolution of its references; the sound
// system plays it through an SFXController.
//
// Contract: main thread only. Values received from a peer are validated:
// modes outside their tables take their defaults, non-finite numbers their
// defaults; the slot count is at most 48.
#pragma once

#include <cstdint>

#include "math/mPoint2.h"
#include "sfx/sfxState.h"
#include "sfx/sfxTrack.h"

class SFXPlayList : public SFXTrack
{
    using Parent = SFXTrack;

public:
    static constexpr std::uint32_t NUM_SLOTS = 48;

    enum ELoopMode : std::int32_t
    {
        LOOP_All = 0,
        LOOP_Single = 1,
    };
    enum ERandomMode : std::int32_t
    {
        RANDOM_NotRandom = 0,
        RANDOM_StrictRandom = 1,
        RANDOM_OrderedRandom = 2,
    };
    enum ETransitionMode : std::int32_t
    {
        TRANSITION_None = 0,
        TRANSITION_Wait = 1,
        TRANSITION_WaitAll = 2,
        TRANSITION_Stop = 3,
        TRANSITION_StopAll = 4,
    };
    enum EReplayMode : std::int32_t
    {
        REPLAY_IgnorePlaying = 0,
        REPLAY_RestartPlaying = 1,
        REPLAY_KeepPlaying = 2,
        REPLAY_StartNew = 3,
        REPLAY_SkipIfPlaying = 4,
    };
    enum EStateMode : std::int32_t
    {
        STATE_StopWhenDeactivated = 0,
        STATE_PauseWhenDeactivated = 1,
        STATE_IgnoreWhenDeactivated = 2,
    };

    /// A value with random bounds: value + low + r x (high - low).
    struct VariedValue
    {
        float mValue[NUM_SLOTS];
        Point2F mVariance[NUM_SLOTS];
    };

    /// The slots, one array per field.
    struct SlotData
    {
        EReplayMode mReplayMode[NUM_SLOTS];
        ETransitionMode mTransitionIn[NUM_SLOTS];
        ETransitionMode mTransitionOut[NUM_SLOTS];
        EStateMode mStateMode[NUM_SLOTS];
        VariedValue mFadeTimeIn;
        VariedValue mFadeTimeOut;
        VariedValue mDelayTimeIn;
        VariedValue mDelayTimeOut;
        VariedValue mVolumeScale;
        VariedValue mPitchScale;
        VariedValue mMinDistance;
        VariedValue mMaxDistance;
        std::int32_t mRepeatCount[NUM_SLOTS];
        WeakRefPtr<SFXState> mState[NUM_SLOTS];
        WeakRefPtr<SFXTrack> mTrack[NUM_SLOTS];
        SFXPendingReference mPendingState[NUM_SLOTS];
        SFXPendingReference mPendingTrack[NUM_SLOTS];

        SlotData();
    };

    SFXPlayList() = default;

    static ConcreteClassRep<SFXPlayList> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    void inspectPostApply() override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;
    /// Validates; a client resolves the slots' tracks and states, failing at
    /// the first that names nothing (that slot's field is cleared).
    bool preload(bool server, String& errorText) override;

    /// Slot counts above 48 become 48; the validated variances keep low <=
    /// high; modes outside their tables and non-finite numbers take their
    /// defaults.
    void validate();

    bool trace() const { return mTrace; }
    ERandomMode getRandomMode() const { return mRandomMode; }
    ELoopMode getLoopMode() const { return mLoopMode; }
    std::uint32_t getNumSlotsToPlay() const { return mNumSlotsToPlay; }
    SlotData& getSlots() { return mSlots; }
    const SlotData& getSlots() const { return mSlots; }

    void setRandomMode(ERandomMode mode) { mRandomMode = mode; }
    void setLoopMode(ELoopMode mode) { mLoopMode = mode; }
    void setNumSlotsToPlay(std::uint32_t count) { mNumSlotsToPlay = count; }
    void setTrace(bool trace) { mTrace = trace; }

private:
    bool mTrace = false;
    ERandomMode mRandomMode = RANDOM_NotRandom;
    ELoopMode mLoopMode = LOOP_All;
    std::uint32_t mNumSlotsToPlay = NUM_SLOTS;
    SlotData mSlots;
};

extern std::int32_t TypeSFXPlayListLoopMode;
extern std::int32_t TypeSFXPlayListRandomMode;
extern std::int32_t TypeSFXPlayListTransitionMode;
extern std::int32_t TypeSFXPlayListReplayMode;
extern std::int32_t TypeSFXPlayListStateMode;
extern std::int32_t TypeSFXPlayListRef;

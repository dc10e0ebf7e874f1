// SFXController: the source that plays an SFXPlayList. It compiles the
// list's slots into a small instruction list and, on every source update
// while it plays, runs instructions until one has to wait. Its Play
// instruction asks the sound system for a source per slot (a sound or a
// nested controller); the controller scales their volume and pitch by its
// own, pauses, resumes and stops them with itself and binds them to the
// slots' states.
//
// Contract: main thread only. A run that makes no progress (a slot under a
// jump or a loop end that never waits) stops for the update after a bound
// and is logged once. Delays clamp to the millisecond clock's range.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/refBase.h"
#include "sfx/sfxPlayList.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxState.h"

class SFXController : public SFXSource
{
    using Parent = SFXSource;

public:
    enum EOp : std::uint32_t
    {
        OP_Delay = 0,
        OP_WaitSingle = 1,
        OP_WaitAll = 2,
        OP_StopSingle = 3,
        OP_StopAll = 4,
        OP_Play = 5,
        OP_Jump = 6,
        OP_LoopBegin = 7,
        OP_LoopEnd = 8,
    };

    struct Insn
    {
        EOp mOpcode = OP_Play;
        std::uint32_t mSlotIndex = 0;
        SFXState* mState = nullptr;
        /// Delay: the time and the variance bounds, in seconds.
        float mDelayTime = 0.0f;
        float mDelayLow = 0.0f;
        float mDelayHigh = 0.0f;
        /// Jump and LoopEnd: the target; LoopBegin: the repeat count.
        std::int32_t mArg = 0;
    };

    struct Source
    {
        WeakRefPtr<SFXSource> mPtr;
        SFXState* mState = nullptr;
        std::uint32_t mSlotIndex = 0;
        float mVolumeScale = 1.0f;
        float mPitchScale = 1.0f;
        float mFadeInTime = -1.0f;
        float mFadeOutTime = -1.0f;
    };

    /// Most instructions one update runs before it gives up on a list that
    /// never waits.
    static constexpr std::uint32_t MaxStepsPerUpdate = 1024;

    SFXController() = default;
    explicit SFXController(SFXPlayList* playList);

    static ConcreteClassRep<SFXController> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    SFXPlayList* getPlayList() const;
    const std::vector<Insn>& getInstructions() const { return mInstructions; }
    const std::vector<Source>& getSources() const { return mSources; }
    std::uint32_t getIp() const { return mIp; }

    /// The slot of the current instruction, 0 past the end.
    std::uint32_t getCurrentSlot() const;
    /// The first instruction of that slot, or the first of all.
    void setCurrentSlot(std::int32_t index);

    /// Compiles the list again (a new random order) and rewinds.
    void compileList();

    void play(float fadeInTime = -1.0f) override;

    // The source's hooks.
    void _updateVolume(const MatrixF& listener) override;
    void _updatePitch() override;
    void _updatePriority() override;
    void _play() override;
    void _pause() override;
    void _stop() override;
    void _update() override;
    /// A value on the Cursor channel seeks to the slot it names.
    void _onParameterEvent(SFXParameter* parameter, SFXParameterEvent event) override;

private:
    void initInsn();
    /// True when the instruction has to wait.
    bool execInsn();
    void advance();
    void playSlot(const Insn& insn);
    void dropDead();
    SFXState* slotState(std::uint32_t slot) const;

    std::uint32_t mIp = 0;
    std::vector<Insn> mInstructions;
    std::vector<Source> mSources;
    bool mTrace = false;
    std::uint32_t mDelayEndTime = 0;
    std::int32_t mLoopCounter = 0;
    bool mResuming = false;
    bool mWarnedNoProgress = false;
};

extern std::int32_t TypeSFXControllerRef;

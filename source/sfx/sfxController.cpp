// The play-list interpreter: compiling slots into instructions and running
// them, with the spawned sources scaled, paused and stopped with it.
#include "sfx/sfxController.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <numeric>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simSet.h"
#include "math/mRandom.h"
#include "platform/platformTime.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxSystem.h"

namespace
{
constexpr const char* kControllerDoc = "Controls the playback of an SFXPlayList.";

/// base + low + r x (high - low), r drawn from the global generator.
float varied(float base, const Point2F& variance)
{
    // The variance is an offset range, not a factor: a base of 2.5 with variance (-0.5, 0.5) and a
    // draw of 0.25 gives 2.5 - 0.5 + 0.25 = 2.25.
    return base + variance.x + globalRandom.nextFloat() * (variance.y - variance.x);
}

float clampPositive(float value)
{
    return std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, FLT_MAX);
}

/// Seconds as milliseconds of the unsigned 32-bit clock, clamped before
/// converting.
std::uint32_t toMilliseconds(float seconds)
{
    // Computed in double because FLT_MAX times 1000 overflows a float. Anything at or past
    // 4294967295 saturates, since converting a floating value that does not fit into an unsigned
    // integer is undefined. 2.25 seconds gives 2250.
    const double ms = 1000.0 * static_cast<double>(clampPositive(seconds));
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ms);
}

/// A fade time the sources' millisecond timers can hold.
float clampFade(float seconds)
{
    return std::min(clampPositive(seconds), 4294967.295f);
}

// One disable outweighs any number of activations: counts of 3 active and 1 disabled mean
// inactive. The state must not be null; the callers test that first.
bool stateActive(SFXState* state)
{
    return state->getActiveCount() > 0 && state->getDisableCount() == 0;
}

const char* opName(SFXController::EOp op)
{
    switch (op)
    {
    case SFXController::OP_Delay:
        return "Delay";
    case SFXController::OP_WaitSingle:
        return "WaitSingle";
    case SFXController::OP_WaitAll:
        return "WaitAll";
    case SFXController::OP_StopSingle:
        return "StopSingle";
    case SFXController::OP_StopAll:
        return "StopAll";
    case SFXController::OP_Play:
        return "Play";
    case SFXController::OP_Jump:
        return "Jump";
    case SFXController::OP_LoopBegin:
        return "LoopBegin";
    case SFXController::OP_LoopEnd:
        return "LoopEnd";
    }
    return "";
}

// TRANSITION_None would fall to the default and wait, so compileList tests for it before calling.
SFXController::EOp transitionOp(SFXPlayList::ETransitionMode mode)
{
    switch (mode)
    {
    case SFXPlayList::TRANSITION_WaitAll:
        return SFXController::OP_WaitAll;
    case SFXPlayList::TRANSITION_Stop:
        return SFXController::OP_StopSingle;
    case SFXPlayList::TRANSITION_StopAll:
        return SFXController::OP_StopAll;
    default:
        return SFXController::OP_WaitSingle;
    }
}
} // namespace

ConcreteClassRep<SFXController> SFXController::sClassRep("SFXController", "TypeSFXController",
                                                         &SFXSource::sClassRep, "SFX", kControllerDoc);

const EngineTypeInfo* SFXController::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<SFXController, _Private::_ConcreteClassBase<SFXController>>>
        sType("SFXController", &EngineExportScope::root(), kControllerDoc, SFXSource::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SFXController::getType() const
{
    return staticGetType();
}

void SFXController::registerFields()
{
    beginFieldGroup("Debug");
    addTypedField("trace", TypeBool, fieldOffset(&SFXController::mTrace),
                  "If true, the controller logs its operation to the console.\nThis is a non-networked field "
                  "that will work locally only.");
    endFieldGroup("Debug");
    Parent::registerFields();
}

// The play list is handed to SFXSource as its track, which is where getPlayList finds it again, so
// compileList can only run once the base is constructed. Without a play list there are no
// instructions, and _update goes straight to its end handling.
SFXController::SFXController(SFXPlayList* playList)
    : SFXSource(playList, playList ? playList->getDescription() : nullptr)
{
    if (!playList)
        return;
    mTrace = playList->trace();
    compileList();
}

SFXPlayList* SFXController::getPlayList() const
{
    return dynamic_cast<SFXPlayList*>(getTrack());
}

SFXState* SFXController::slotState(std::uint32_t slot) const
{
    SFXPlayList* list = getPlayList();
    return list ? list->getSlots().mState[slot].getPointer() : nullptr;
}

// Turns the slots into a flat instruction list, one run per slot, leaving out the steps a slot
// does not use. If the first slot has repeat count 2, a delay in of 1.5 and a waiting transition
// out, its run is 0 LoopBegin 2, 1 Delay, 2 Play, 3 WaitSingle, 4 LoopEnd 1.
void SFXController::compileList()
{
    mInstructions.clear();
    SFXPlayList* list = getPlayList();
    if (!list)
    {
        mIp = 0;
        return;
    }
    const SFXPlayList::SlotData& slots = list->getSlots();
    constexpr std::uint32_t N = SFXPlayList::NUM_SLOTS;

    std::uint32_t order[N];
    std::iota(std::begin(order), std::end(order), 0u);
    switch (list->getRandomMode())
    {
    case SFXPlayList::RANDOM_StrictRandom:
        // Each position draws on its own, so a slot may come up several times and another not at
        // all. The swaps of the ordered mode below keep every slot exactly once.
        for (std::uint32_t& index : order)
            index = globalRandom.nextInt() % N;
        break;
    case SFXPlayList::RANDOM_OrderedRandom:
        for (std::uint32_t i = 0; i < N; ++i)
            std::swap(order[i], order[globalRandom.nextInt() % N]);
        break;
    default:
        break;
    }

    SFXDescription* description = getDescription();
    const bool looping = description && description->mIsLooping;
    const bool loopSingle = looping && list->getLoopMode() == SFXPlayList::LOOP_Single;
    const std::uint32_t toPlay = list->getNumSlotsToPlay();
    std::uint32_t compiled = 0;
    for (std::uint32_t slot : order)
    {
        if (!slots.mTrack[slot].getPointer())
            continue;
        Insn insn;
        insn.mSlotIndex = slot;
        insn.mState = slots.mState[slot].getPointer();
        const auto emit = [&](EOp op, std::int32_t arg = 0)
        {
            Insn copy = insn;
            copy.mOpcode = op;
            copy.mArg = arg;
            mInstructions.push_back(copy);
        };
        const auto first = static_cast<std::int32_t>(mInstructions.size());
        std::int32_t loopStart = -1;
        // With single-slot looping the Jump already repeats the slot without end, so the counted
        // loop is left out.
        if (slots.mRepeatCount[slot] != 0 && !loopSingle)
        {
            emit(OP_LoopBegin, slots.mRepeatCount[slot]);
            // The loop returns to the instruction after LoopBegin; going back to LoopBegin itself
            // would reload the counter each time and never finish.
            loopStart = static_cast<std::int32_t>(mInstructions.size());
        }
        const auto emitDelay = [&](const SFXPlayList::VariedValue& delay)
        {
            if (delay.mValue[slot] > 0.0f)
            {
                Insn copy = insn;
                copy.mOpcode = OP_Delay;
                copy.mDelayTime = delay.mValue[slot];
                copy.mDelayLow = delay.mVariance[slot].x;
                copy.mDelayHigh = delay.mVariance[slot].y;
                mInstructions.push_back(copy);
            }
        };
        emitDelay(slots.mDelayTimeIn);
        if (slots.mTransitionIn[slot] != SFXPlayList::TRANSITION_None)
            emit(transitionOp(slots.mTransitionIn[slot]));
        emit(OP_Play);
        emitDelay(slots.mDelayTimeOut);
        if (slots.mTransitionOut[slot] != SFXPlayList::TRANSITION_None)
            emit(transitionOp(slots.mTransitionOut[slot]));
        if (loopStart >= 0)
            emit(OP_LoopEnd, loopStart);
        // The slots after this one are still compiled. They are reached when this slot's state is
        // inactive, since the Jump carries that state and is then skipped with the rest, or
        // through setCurrentSlot.
        if (loopSingle)
            emit(OP_Jump, first);
        // Only slots that hold a track are counted. A toPlay of 0 never matches, because compiled
        // is already 1 at the first test, so all filled slots are compiled.
        if (++compiled == toPlay)
            break;
    }
    mIp = 0;
    if (!mInstructions.empty())
        initInsn();
}

// Prepares the instruction that mIp points at: a Delay gets its end time here, and execInsn only
// compares against it. mIp has to be inside mInstructions, which the callers check first.
void SFXController::initInsn()
{
    const Insn& insn = mInstructions[mIp];
    if (insn.mOpcode == OP_Delay)
    {
        const std::uint32_t now = Platform::getVirtualMilliseconds();
        const std::uint32_t ms =
            toMilliseconds(varied(insn.mDelayTime, Point2F(insn.mDelayLow, insn.mDelayHigh)));
        // The random part is drawn once on arrival, so the wait does not change from update to
        // update. The sum stops at 0xFFFFFFFF instead of wrapping, since a wrapped end time would
        // lie in the past and end the delay at once.
        mDelayEndTime = now + std::min(ms, 0xFFFFFFFFu - now);
    }
    if (!mTrace)
        return;
    const char* state = insn.mState && !insn.mState->getName().isNull() ? insn.mState->getName().c_str() : "";
    const int ip = static_cast<int>(mIp);
    const int slot = static_cast<int>(insn.mSlotIndex);
    switch (insn.mOpcode)
    {
    case OP_Delay:
        Con::printLine("[SFXController] ip=%d: slot=%d: state=%s: Delay %f:%f:%f", ip, slot, state,
                       static_cast<double>(insn.mDelayTime), static_cast<double>(insn.mDelayLow),
                       static_cast<double>(insn.mDelayHigh));
        break;
    case OP_Jump:
    case OP_LoopBegin:
        Con::printLine("[SFXController] ip=%d: slot=%d: state=%s: %s %i", ip, slot, state,
                       opName(insn.mOpcode), static_cast<int>(insn.mArg));
        break;
    default:
        Con::printLine("[SFXController] ip=%d: slot=%d: state=%s: %s", ip, slot, state, opName(insn.mOpcode));
        break;
    }
}

// Gives 0 when the list is empty or has run off its end, so 0 does not prove that slot 0 is being
// processed.
std::uint32_t SFXController::getCurrentSlot() const
{
    return mIp < mInstructions.size() ? mInstructions[mIp].mSlotIndex : 0u;
}

// Goes to the first instruction compiled for the slot, so its loop and delay start afresh. A
// negative index, or a slot that was not compiled, sends the list back to its beginning. Sources
// already spawned are left as they are.
void SFXController::setCurrentSlot(std::int32_t index)
{
    mIp = 0;
    for (std::uint32_t i = 0; i < mInstructions.size(); ++i)
        if (index >= 0 && mInstructions[i].mSlotIndex == static_cast<std::uint32_t>(index))
        {
            mIp = i;
            break;
        }
    if (!mInstructions.empty())
        initInsn();
}

void SFXController::_onParameterEvent(SFXParameter* parameter, SFXParameterEvent event)
{
    Parent::_onParameterEvent(parameter, event);
    if (event != SFXParameterEvent_ValueChanged || parameter->getChannel() != SFXChannelCursor)
        return;
    // A value that names no slot (not a number, or past what a slot index
    // holds) leaves the list where it is.
    const float slot = std::floor(parameter->getValue());
    // Tested as a float before the cast, because converting NaN or an out-of-range value to an
    // integer is undefined; NaN fails the comparisons. INT32_MAX - 127 is 2147483520, the largest
    // float below 2^31, whereas INT32_MAX would round up to 2^31 and let that value through.
    if (!(slot >= static_cast<float>(INT32_MIN) && slot <= static_cast<float>(INT32_MAX - 127)))
        return;
    const auto index = static_cast<std::int32_t>(slot);
    if (index != static_cast<std::int32_t>(getCurrentSlot()))
        setCurrentSlot(index);
}

// May leave mIp one past the last instruction, which is how _update sees that the list has
// finished.
void SFXController::advance()
{
    ++mIp;
    if (mIp < mInstructions.size())
        initInsn();
}

void SFXController::dropDead()
{
    mSources.erase(std::remove_if(mSources.begin(), mSources.end(),
                                  [](const Source& source) { return source.mPtr.isNull(); }),
                   mSources.end());
}

// Runs the instruction at mIp, which must be inside the list. True means it is still waiting: mIp
// has not moved and _update ends for now. False means mIp has been set for the next step, which
// can run in the same update.
bool SFXController::execInsn()
{
    const Insn insn = mInstructions[mIp];
    switch (insn.mOpcode)
    {
    case OP_Delay:
        if (Platform::getVirtualMilliseconds() < mDelayEndTime)
            return true;
        advance();
        return false;
    case OP_WaitSingle:
        // Only the most recently added source is looked at. Its entry is dropped when the wait
        // ends, so a second WaitSingle looks at the one before it.
        if (!mSources.empty())
        {
            SFXSource* last = mSources.back().mPtr.getPointer();
            if (last && last->getStatus() == SFXStatusPlaying)
                return true;
            mSources.pop_back();
        }
        advance();
        return false;
    case OP_WaitAll:
        mSources.erase(std::remove_if(mSources.begin(), mSources.end(),
                                      [](const Source& source)
                                      {
                                          SFXSource* s = source.mPtr.getPointer();
                                          return s && s->getStatus() == SFXStatusStopped;
                                      }),
                       mSources.end());
        if (!mSources.empty())
            return true;
        advance();
        return false;
    case OP_StopSingle:
        if (!mSources.empty())
        {
            if (SFXSource* last = mSources.back().mPtr.getPointer())
                last->stop(-1.0f);
            mSources.pop_back();
        }
        advance();
        return false;
    case OP_StopAll:
        while (!mSources.empty())
        {
            if (SFXSource* source = mSources.back().mPtr.getPointer())
                source->stop(-1.0f);
            mSources.pop_back();
        }
        advance();
        return false;
    case OP_Play:
        playSlot(insn);
        advance();
        return false;
    case OP_Jump:
        mIp = static_cast<std::uint32_t>(insn.mArg);
        if (mIp < mInstructions.size())
            initInsn();
        return false;
    case OP_LoopBegin:
        mLoopCounter = insn.mArg;
        advance();
        return false;
    // With a count of 2 the body runs twice: the first LoopEnd takes the counter from 2 to 1 and
    // goes back, the second takes it to 0 and moves on.
    case OP_LoopEnd:
        // A negative count repeats without end: it is never counted down, so
        // it cannot wrap.
        if (mLoopCounter > 0 && --mLoopCounter == 0)
            advance();
        else
        {
            mIp = static_cast<std::uint32_t>(insn.mArg);
            if (mIp < mInstructions.size())
                initInsn();
        }
        return false;
    }
    advance();
    return false;
}

// Applies the slot's replay mode to listed sources of the same slot and, unless that settles it,
// spawns a new source, gives it its randomised settings and starts it. Without a play list or a
// sound system nothing is played and execInsn still moves on.
void SFXController::playSlot(const Insn& insn)
{
    SFXPlayList* list = getPlayList();
    SFXSystem* system = SFXSystem::getSingleton();
    if (!list || !system)
        return;
    const SFXPlayList::SlotData& slots = list->getSlots();
    const std::uint32_t slot = insn.mSlotIndex;
    const SFXPlayList::EReplayMode replay = slots.mReplayMode[slot];

    if (replay != SFXPlayList::REPLAY_IgnorePlaying)
    {
        bool reused = false;
        // Runs backwards so that erasing entry i, or moving it to the end, leaves the lower
        // entries still to be visited in place.
        for (std::size_t i = mSources.size(); i-- > 0;)
        {
            if (mSources[i].mSlotIndex != slot)
                continue;
            SFXSource* source = mSources[i].mPtr.getPointer();
            if (!source)
            {
                mSources.erase(mSources.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            switch (replay)
            {
            case SFXPlayList::REPLAY_RestartPlaying:
            case SFXPlayList::REPLAY_KeepPlaying:
            {
                if (replay == SFXPlayList::REPLAY_RestartPlaying)
                    source->stop(0.0f);
                source->play(-1.0f);
                // Moved to the back so that it counts as the latest source, the one WaitSingle and
                // StopSingle act on.
                Source moved = mSources[i];
                mSources.erase(mSources.begin() + static_cast<std::ptrdiff_t>(i));
                mSources.push_back(moved);
                reused = true;
                break;
            }
            case SFXPlayList::REPLAY_StartNew:
                source->stop(-1.0f);
                mSources.erase(mSources.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            case SFXPlayList::REPLAY_SkipIfPlaying:
                return;
            default:
                break;
            }
        }
        if (reused)
            return;
    }

    SFXSource* source = system->createSource(slots.mTrack[slot].getPointer(), &mTransform, &mVelocity);
    if (!source)
        return;

    Source entry;
    entry.mPtr = source;
    entry.mSlotIndex = slot;
    if (slots.mFadeTimeIn.mValue[slot] != -1.0f)
        entry.mFadeInTime =
            clampFade(varied(slots.mFadeTimeIn.mValue[slot], slots.mFadeTimeIn.mVariance[slot]));
    if (slots.mFadeTimeOut.mValue[slot] != -1.0f)
        entry.mFadeOutTime =
            clampFade(varied(slots.mFadeTimeOut.mValue[slot], slots.mFadeTimeOut.mVariance[slot]));
    if (entry.mFadeInTime != -1.0f || entry.mFadeOutTime != -1.0f)
        source->setFadeTimes(entry.mFadeInTime, entry.mFadeOutTime);
    entry.mVolumeScale =
        std::clamp(varied(slots.mVolumeScale.mValue[slot], slots.mVolumeScale.mVariance[slot]), 0.0f, 1.0f);
    // An infinite pitch scale is brought to a finite one, because infinity times an effective
    // pitch of 0 would be NaN in the product below.
    entry.mPitchScale = std::clamp(varied(slots.mPitchScale.mValue[slot], slots.mPitchScale.mVariance[slot]),
                                   -FLT_MAX, FLT_MAX);
    // std::clamp lets NaN through, so it is caught here and replaced by the neutral scale 1.
    if (std::isnan(entry.mVolumeScale))
        entry.mVolumeScale = 1.0f;
    if (std::isnan(entry.mPitchScale))
        entry.mPitchScale = 1.0f;
    if (slots.mStateMode[slot] != SFXPlayList::STATE_IgnoreWhenDeactivated)
        entry.mState = slots.mState[slot].getPointer();
    mSources.push_back(entry);

    // The entry keeps its own factor, so later changes are worked out from it and not from an
    // already limited product. An attenuated volume of 0.5 and a scale of 0.8 give 0.4; a pitch
    // product of 2.4 is limited to 2.
    source->setModulativeVolume(std::clamp(mAttenuatedVolume * entry.mVolumeScale, 0.0f, 1.0f));
    source->setModulativePitch(std::clamp(mEffectivePitch * entry.mPitchScale, 0.001f, 2.0f));

    // Both distances must be set for the override to apply; with only one set, neither is passed
    // on to the source.
    if (slots.mMinDistance.mValue[slot] >= 0.0f && slots.mMaxDistance.mValue[slot] >= 0.0f)
    {
        const float maxDistance =
            clampPositive(varied(slots.mMaxDistance.mValue[slot], slots.mMaxDistance.mVariance[slot]));
        const float minDistance =
            clampPositive(varied(slots.mMinDistance.mValue[slot], slots.mMinDistance.mVariance[slot]));
        source->setMinMaxDistance(minDistance, maxDistance);
    }

    source->play(-1.0f);
    system->deleteWhenStopped(source);
}

// Works in three steps: spawned sources follow their states, then instructions run until one
// waits, then an exhausted list either loops or stops.
void SFXController::_update()
{
    Parent::_update();

    for (std::size_t i = 0; i < mSources.size();)
    {
        Source& entry = mSources[i];
        SFXSource* source = entry.mPtr.getPointer();
        if (!source)
        {
            mSources.erase(mSources.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (entry.mState)
        {
            const SFXPlayList::EStateMode mode = getPlayList()
                                                     ? getPlayList()->getSlots().mStateMode[entry.mSlotIndex]
                                                     : SFXPlayList::STATE_IgnoreWhenDeactivated;
            const SFXStatus status = source->getStatus();
            if (stateActive(entry.mState))
            {
                if (status == SFXStatusPaused && mode == SFXPlayList::STATE_PauseWhenDeactivated)
                    source->play(-1.0f);
            }
            else if (status == SFXStatusPlaying)
            {
                if (mode == SFXPlayList::STATE_PauseWhenDeactivated)
                    source->pause(-1.0f);
                else if (mode == SFXPlayList::STATE_StopWhenDeactivated)
                {
                    source->stop(-1.0f);
                    // i is not advanced after this, because the next entry has moved into its
                    // place.
                    mSources.erase(mSources.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
            }
        }
        ++i;
    }

    // A list with no delay or wait could loop here for ever, for example a single slot that only
    // plays and jumps back. The budget ends the update, mIp keeps its place and the next update
    // continues from there. The flag keeps the warning from appearing every time.
    std::uint32_t steps = 0;
    while (mIp < mInstructions.size())
    {
        if (++steps > MaxStepsPerUpdate)
        {
            if (!mWarnedNoProgress)
            {
                mWarnedNoProgress = true;
                Con::warnLine(
                    "[SFXController] %s: the play list runs without waiting; stopped for this update",
                    getName().isNull() ? "" : getName().c_str());
            }
            return;
        }
        const Insn& insn = mInstructions[mIp];
        if (insn.mState && !stateActive(insn.mState))
        {
            advance();
            continue;
        }
        if (execInsn())
            return;
    }

    SFXPlayList* list = getPlayList();
    SFXDescription* description = getDescription();
    if (list && description && description->mIsLooping && list->getLoopMode() == SFXPlayList::LOOP_All)
    {
        // A random list is compiled again so that each pass draws a new order; a fixed one only
        // rewinds. Either way the first instruction waits for the next update, so an empty list
        // cannot spin here.
        if (list->getRandomMode() != SFXPlayList::RANDOM_NotRandom)
            compileList();
        else
        {
            mIp = 0;
            if (!mInstructions.empty())
                initInsn();
        }
        mPlayTimer.reset();
        mPlayTimer.start();
        return;
    }
    mPlayTimer.stop();
    _setStatus(SFXStatusStopped);
    mIp = 0;
}

// The parent call brings mAttenuatedVolume up to date, and the spawned sources are touched only if
// it changed. A change from 0.5 to 0.25 takes a source with scale 0.8 from 0.4 to 0.2.
void SFXController::_updateVolume(const MatrixF& listener)
{
    const float before = mAttenuatedVolume;
    Parent::_updateVolume(listener);
    if (before == mAttenuatedVolume)
        return;
    dropDead();
    for (Source& entry : mSources)
        if (SFXSource* source = entry.mPtr.getPointer())
            source->setModulativeVolume(std::clamp(entry.mVolumeScale * mAttenuatedVolume, 0.0f, 1.0f));
}

void SFXController::_updatePitch()
{
    const float before = mEffectivePitch;
    Parent::_updatePitch();
    if (before == mEffectivePitch)
        return;
    dropDead();
    for (Source& entry : mSources)
        if (SFXSource* source = entry.mPtr.getPointer())
            source->setModulativePitch(std::clamp(entry.mPitchScale * mEffectivePitch, 0.001f, 2.0f));
}

// Priority has no scale per entry: the listed sources get the controller's value as it is.
void SFXController::_updatePriority()
{
    const float before = mEffectivePriority;
    Parent::_updatePriority();
    if (before == mEffectivePriority)
        return;
    dropDead();
    for (Source& entry : mSources)
        if (SFXSource* source = entry.mPtr.getPointer())
            source->setModulativePriority(mEffectivePriority);
}

// The status is read before the parent call, which may change it. mResuming carries the answer to
// _play and is cleared again so that it holds for this call only.
void SFXController::play(float fadeInTime)
{
    mResuming = getStatus() == SFXStatusPaused;
    Parent::play(fadeInTime);
    mResuming = false;
}

// Only a resume restarts the spawned sources; on a fresh start they come from the instructions run
// in _update. A source that its state had paused is started too, and _update pauses it again when
// it finds it playing with the state inactive.
void SFXController::_play()
{
    Parent::_play();
    if (!mResuming)
        return;
    dropDead();
    for (Source& entry : mSources)
        if (SFXSource* source = entry.mPtr.getPointer())
            source->play(0.0f);
}

// The entries are kept, since _play needs them to resume.
void SFXController::_pause()
{
    Parent::_pause();
    dropDead();
    for (Source& entry : mSources)
        if (SFXSource* source = entry.mPtr.getPointer())
            source->pause(0.0f);
}

// Stops and forgets the spawned sources, then rewinds. initInsn is called so that a Delay at the
// head of the list counts from now and does not keep an old end time.
void SFXController::_stop()
{
    Parent::_stop();
    while (!mSources.empty())
    {
        if (SFXSource* source = mSources.back().mPtr.getPointer())
            source->stop(0.0f);
        mSources.pop_back();
    }
    mIp = 0;
    if (!mInstructions.empty())
        initInsn();
}

std::int32_t TypeSFXControllerRef = -1;

namespace
{
SimObjectRefConsoleBaseType<SFXController> gTypeSFXControllerRef(&TypeSFXControllerRef,
                                                                 "TypeSFXControllerRef");

std::int32_t controllerGetCurrentSlot(SFXController* controller)
{
    return static_cast<std::int32_t>(controller->getCurrentSlot());
}

// The index goes through unchecked, because setCurrentSlot treats a negative or unknown one as the
// start of the list.
void controllerSetCurrentSlot(SFXController* controller, std::int32_t index)
{
    controller->setCurrentSlot(index);
}
} // namespace

ENGINE_EXPORT_CREATE(SFXController);
ENGINE_EXPORT_STATIC_GET_TYPE(SFXController);
ENGINE_SCRIPT_METHOD0(
    SFXController, getCurrentSlot, controllerGetCurrentSlot, "virtual S32 getCurrentSlot()",
    "Get the index of the playlist slot currently processed by the controller.\n@return The "
    "slot index currently being played.");
ENGINE_SCRIPT_METHOD(SFXController, setCurrentSlot, controllerSetCurrentSlot,
                     "virtual void setCurrentSlot( S32 index )",
                     "Set the index of the playlist slot to play by the controller.  This can be used to "
                     "seek in the playlist.\n@param index Index of the playlist slot.");

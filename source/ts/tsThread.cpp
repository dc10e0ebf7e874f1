// Animation threads: sequence, position, keyframe selection, transitions,
// triggers and ground paths, and the instance's thread management.
#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "gfx/gfxUtil.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// The number a trigger state names: one more than its highest set bit
/// among the low 30; 0 when none is set.
std::int32_t triggerNumber(std::uint32_t state)
{
    // The two top bits are dropped first, so 0x80000008 counts like 0x8: four shifts empty it and
    // the number is 4.
    state &= 0x3fffffffu;
    std::int32_t number = 0;
    while (state)
    {
        ++number;
        state >>= 1;
    }
    return number;
}

/// Non-blend threads first, then the higher priority.
bool threadComesFirst(const TSThread* a, const TSThread* b)
{
    const bool blendA = a->getSequenceData().testFlags(TSShape::Blend);
    const bool blendB = b->getSequenceData().testFlags(TSShape::Blend);
    // Equal threads compare false both ways, as stable_sort requires, and so keep their order in
    // the list. A blend thread of priority 9 still comes after a non-blend one of priority 1.
    if (blendA != blendB)
        return !blendA;
    return a->mPriority > b->mPriority;
}
} // namespace

// ---- TSThread -----------------------------------------------------------------------

TSThread::TSThread(TSShapeInstance* owner) : mOwner(owner)
{
    // Sequence 0 is indexed without a check, so the shape must have at least one sequence;
    // createThread refuses shapes with none.
    setSequence(0, 0.0f);
}

const TSShape::Sequence& TSThread::getSequenceData() const
{
    return mOwner->getShape()->sequences[std::size_t(mSequence)];
}

void TSThread::selectKeyframes(float position)
{
    const TSShape::Sequence& sequence = getSequenceData();
    const std::int32_t count = std::max(sequence.numKeyframes, 1);
    // Bounded before the conversion, so that no position picks a key
    // outside the sequence.
    const auto pick = [count](double f, double& rest)
    {
        if (!(f >= 0.0))
            f = 0.0;
        const std::int32_t key = std::int32_t(std::min(f, double(count - 1)));
        rest = f - double(key);
        return key;
    };
    double rest = 0.0;
    if (sequence.testFlags(TSShape::Cyclic))
    {
        // A cyclic sequence has as many intervals as keys, the last running from the final key
        // back to key 0: with 10 keys, position 0.95 gives 9.5, so keys 9 and 0 with mKeyPos 0.5.
        mKeyNum1 = pick(double(count) * position, rest);
        mKeyNum2 = mKeyNum1 == count - 1 ? 0 : mKeyNum1 + 1;
    }
    else if (position == 1.0f)
    {
        mKeyNum1 = mKeyNum2 = count - 1;
    }
    else
    {
        // Without a wrap there is one interval fewer than keys: with 10 keys, position 0.5 gives
        // 4.5, so keys 4 and 5 with mKeyPos 0.5.
        mKeyNum1 = pick(double(count - 1) * position, rest);
        mKeyNum2 = std::min(mKeyNum1 + 1, count - 1);
    }
    mKeyPos = float(std::min(rest, 1.0));
}

void TSThread::assignSequence(std::int32_t sequence, float position)
{
    const TSShape::Sequence& data = mOwner->getShape()->sequences[std::size_t(sequence)];
    mSequence = sequence;
    mPriority = data.priority;
    mPosition = position;
    mPath = PathData();
    mPath.inPath = data.testFlags(TSShape::MakePath);
    // In a cyclic sequence position 1 is the same pose as 0, so a start at the end is held just
    // below it.
    if (position > 0.9999f && data.testFlags(TSShape::Cyclic))
        mPosition = 0.9999f;
    mOwner->resetTriggers();
    selectKeyframes(mPosition);
}

void TSThread::setSequence(std::int32_t sequence, float position)
{
    // Runs while mSequence still names the old sequence, because clearTransition may animate the
    // nodes before it ends the transition.
    mOwner->clearTransition(this);
    assignSequence(sequence, position);
}

void TSThread::transitionToSequence(std::int32_t sequence, float position, float duration,
                                    bool continuePlaying)
{
    const TSShape::Sequence& current = getSequenceData();
    if (mTransition.inTransition)
    {
        // A transition that interrupts another keeps the nodes already in motion and adds those of
        // the sequence it was heading for, so none drops out halfway.
        mTransition.oldRotationNodes.overlap(current.rotationNodes);
        mTransition.oldTranslationNodes.overlap(current.translationNodes);
        mTransition.oldScaleNodes.overlap(current.scaleNodes);
    }
    else
    {
        mTransition.oldRotationNodes = current.rotationNodes;
        mTransition.oldTranslationNodes = current.translationNodes;
        mTransition.oldScaleNodes = current.scaleNodes;
    }
    // Saved before assignSequence overwrites both; advancePosition returns to them if the
    // transition runs backwards past its start.
    mTransition.oldSequence = mSequence;
    mTransition.oldPos = mPosition;
    mTransition.pos = 0.0f;
    mTransition.duration = duration;
    // Reverse playback passes negative deltas, and the sign turns them into forward progress: time
    // scale -1 and delta -0.1 move pos by +0.1.
    mTransition.direction = mTimeScale > 0.0f ? 1.0f : -1.0f;
    mTransition.targetScale = continuePlaying ? 1.0f : 0.0f;
    mTransition.inTransition = true;
    assignSequence(sequence, position);
}

void TSThread::advancePosition(float delta)
{
    if (std::fabs(delta) > 0.00001f)
    {
        std::uint32_t dirty = getSequenceData().dirtyFlags;
        if (mTransition.inTransition)
            dirty |= TSShapeInstance::TransformDirty;
        mOwner->setDirty(dirty);
    }

    if (mTransition.inTransition)
    {
        mTransition.pos += delta * mTransition.direction;
        // A transition of no length ends at once rather than dividing by it.
        if (mTransition.pos < 0.0f || mTransition.pos >= 1.0f || !(mTransition.duration > 0.0f))
        {
            const bool backwards = mTransition.pos < 0.0f;
            mOwner->clearTransition(this);
            if (backwards)
                mOwner->setThreadSequence(this, mTransition.oldSequence, mTransition.oldPos);
        }
        // Read again here, as setThreadSequence may just have changed the sequence. So far delta
        // is a share of the transition, and it becomes a share of the sequence: 0.2 of a 0.5
        // second transition is 0.1 seconds, or 0.05 of a 2 second sequence when targetScale is 1.
        const float sequenceDuration = getSequenceData().duration;
        delta = sequenceDuration > 0.0f
                    ? delta * mTransition.targetScale * mTransition.duration / sequenceDuration
                    : 0.0f;
    }

    const bool cyclic = getSequenceData().testFlags(TSShape::Cyclic);
    const float next = mPosition + delta;
    if (mPath.inPath)
    {
        mPath.start = mPosition;
        if (!cyclic)
        {
            mPosition = std::clamp(next, 0.0f, 1.0f);
            mPath.loop = 0;
            mPath.loopTotal = 0;
        }
        else
        {
            // Whole passes counted in doubles and held to the integers: a
            // script's huge time scale cannot overflow the count.
            const double passes = std::trunc(static_cast<double>(next)) - (next < 0.0f ? 1.0 : 0.0);
            // A next of 2.3 gives 2 passes and position 0.3; -0.2 gives -1 and 0.8.
            mPath.loop = saturatedInt32(passes);
            mPosition = static_cast<float>(static_cast<double>(next) - passes);
            // Rounding to float can give exactly 1 for a next just below 0, so the result is
            // wrapped once more.
            if (mPosition < 0.0f)
                mPosition += 1.0f;
            else if (mPosition >= 1.0f)
                mPosition -= 1.0f;
            if (mPath.loop > 0)
                mPath.loopTotal = saturatedInt32(double(mPath.loopTotal) + double(mPath.loop));
        }
        mPath.end = mPosition;
    }
    else if (!cyclic)
        mPosition = std::clamp(next, 0.0f, 1.0f);
    else
    {
        // f differs from next only when the step reached a whole number other than 0. The triggers
        // are then run at the end it crossed and reset before the new pass: from 0.9 a step of 0.3
        // runs them at 1, resets, and runs them again at 0.2 below.
        float f = next - std::trunc(next);
        if (f != next)
        {
            mPosition = f < next ? 1.0f : 0.0f;
            activateTriggers();
            mPosition = f;
            mOwner->resetTriggers();
        }
        if (f < 0.0f)
            f += 1.0f;
        else if (f >= 1.0f)
            f -= 1.0f;
        mPosition = f;
    }

    activateTriggers();
    selectKeyframes(mPosition);
}

void TSThread::advanceTime(float seconds)
{
    // getDuration is the transition's length while one runs, so the step is a share of whichever
    // is playing: 0.5 seconds at time scale 2 over 4 seconds is 0.25.
    const float duration = getDuration();
    // A sequence or transition of no length has no time to advance through.
    if (!(duration > 0.0f))
    {
        if (mTransition.inTransition)
            advancePosition(0.0f);
        return;
    }
    advancePosition(seconds * mTimeScale / duration);
}

void TSThread::setPos(float position)
{
    // Moving by the difference, rather than storing the position, gives a jump the same dirty
    // flags, wrapping and triggers as a step in time. During a transition the difference is
    // measured along the transition.
    advancePosition(position - getPos());
}

float TSThread::getPos() const
{
    return mTransition.inTransition ? mTransition.pos : mPosition;
}

float TSThread::getTime() const
{
    return mTransition.inTransition ? mTransition.pos * mTransition.duration
                                    : mPosition * getSequenceData().duration;
}

float TSThread::getDuration() const
{
    return mTransition.inTransition ? mTransition.duration : getSequenceData().duration;
}

float TSThread::getScaledDuration() const
{
    return getDuration() / std::fabs(mTimeScale);
}

void TSThread::activateTriggersAt(float position)
{
    const TSShape::Sequence& sequence = getSequenceData();
    const std::vector<TSShape::Trigger>& triggers = mOwner->getShape()->triggers;
    if (sequence.numTriggers <= 0)
        return;
    // Counts the triggers of each number met so far in this walk over the list, so that equal
    // numbers fire in turn. With number 1 at 0.2 and 0.6, a fired count of 1 stops the first at
    // position 0.7 (1 > 0) but lets the second fire (1 <= 1).
    std::int32_t seen[TSShapeInstance::MaxTriggerNumbers] = {};
    const std::int64_t first = std::max(sequence.firstTrigger, 0);
    const std::int64_t last =
        std::min<std::int64_t>(first + sequence.numTriggers, std::int64_t(triggers.size()));
    for (std::int64_t i = first; i < last; ++i)
    {
        const TSShape::Trigger& trigger = triggers[std::size_t(i)];
        const std::int32_t number = triggerNumber(trigger.state);
        // Numbers without a counter are misplaced like triggers off the sequence.
        if (trigger.pos < -0.1f || trigger.pos > 1.0f || number <= 0 ||
            number >= TSShapeInstance::MaxTriggerNumbers)
        {
            Con::warnLine(
                "TSThread::activateTriggers() - wrong trigger %d position, shape requires validation.",
                number);
            continue;
        }
        if (position >= trigger.pos && mOwner->getFiredCount(number) <= seen[number])
            mOwner->fireTrigger(number);
        ++seen[number];
    }
}

// Counts, whatever the position, the sequence's triggers whose highest set bit among the low 30 is
// bit 3, such as states 8 to 15.
std::int32_t TSThread::countTriggerFours() const
{
    const TSShape::Sequence& sequence = getSequenceData();
    const std::vector<TSShape::Trigger>& triggers = mOwner->getShape()->triggers;
    std::int32_t count = 0;
    const std::int64_t first = std::max(sequence.firstTrigger, 0);
    const std::int64_t last =
        std::min<std::int64_t>(first + std::max(sequence.numTriggers, 0), std::int64_t(triggers.size()));
    for (std::int64_t i = first; i < last; ++i)
    {
        const TSShape::Trigger& trigger = triggers[std::size_t(i)];
        const std::int32_t number = triggerNumber(trigger.state);
        if (trigger.pos < -0.1f || trigger.pos > 1.0f)
        {
            Con::warnLine(
                "TSThread::activateTriggers() - wrong trigger %d position, shape requires validation.",
                number);
            continue;
        }
        if (number == 4)
            ++count;
    }
    return count;
}

void TSThread::getGroundTransform(float position, MatrixF& out) const
{
    const TSShape& shape = *mOwner->getShape();
    const TSShape::Sequence& sequence = getSequenceData();
    out.identity();
    if (sequence.numGroundFrames <= 0)
        return;
    // The factor keeps position 1 inside the last frame. With 4 frames, position 0.625 gives f
    // near 2.5: frame index 2 is the target, t is about 0.5 and the start is frame 1.
    const float f = float(sequence.numGroundFrames) * (position * 0.999999f);
    const std::int32_t i = std::clamp(saturatedInt32(f), 0, sequence.numGroundFrames - 1);
    const float t = f - float(i);
    const std::size_t to = std::size_t(sequence.firstGroundFrame + i);
    // Frame numbers beyond either list leave the identity set above; a negative one becomes huge
    // as size_t and ends here too.
    if (to >= shape.groundRotations.size() || to >= shape.groundTranslations.size())
        return;
    QuaternionF fromRotation;
    Point3F fromTranslation(0.0f, 0.0f, 0.0f);
    if (i > 0)
    {
        fromRotation = shape.groundRotations[to - 1].getQuatF();
        fromTranslation = shape.groundTranslations[to - 1];
    }
    const Point3F& toTranslation = shape.groundTranslations[to];
    QuaternionF rotation;
    interpolateRotation(fromRotation, shape.groundRotations[to].getQuatF(), t, rotation);
    rotation.setMatrix(out);
    out.setPosition(fromTranslation + (toTranslation - fromTranslation) * t);
}

Point3F TSThread::getGroundTranslation(float position) const
{
    MatrixF transform;
    getGroundTransform(position, transform);
    return transform.getPosition();
}

// ---- Thread management --------------------------------------------------------------

void TSShapeInstance::setAllDirty(std::uint32_t word)
{
    std::fill(mDirtyFlags.begin(), mDirtyFlags.end(), word);
}

void TSShapeInstance::setDirty(std::uint32_t flags)
{
    // Adds bits and keeps those already set, unlike setAllDirty, which overwrites each word and so
    // can also clear bits.
    for (std::uint32_t& word : mDirtyFlags)
        word |= flags;
}

TSThread* TSShapeInstance::createThread()
{
    if (!mShape || mShape->sequences.empty())
        return nullptr;
    auto* thread = new TSThread(this);
    // mThreadList keeps the raw pointer until destroyThread deletes it, so callers must not delete
    // the thread themselves.
    mThreadList.push_back(thread);
    setAllDirty(AllDirtyMask);
    return thread;
}

void TSShapeInstance::destroyThread(TSThread* thread)
{
    if (!thread)
        return;
    const auto found = std::find(mThreadList.begin(), mThreadList.end(), thread);
    if (found == mThreadList.end())
        return;
    // Must precede the delete: it takes the thread out of mTransitionThreads, which would
    // otherwise keep a dangling pointer.
    clearTransition(thread);
    mThreadList.erase(found);
    if (mGroundThread == thread)
        mGroundThread = nullptr;
    delete thread;
    setAllDirty(AllDirtyMask);
    checkScaleAnimated();
}

void TSShapeInstance::updateScaleFlag(const TSShape::Sequence& sequence)
{
    // Setting the flag needs only this sequence, but clearing it needs a look at every thread,
    // since another may still animate scale.
    const bool animatesScale = sequence.testFlags(TSShape::AnyScale);
    if (mScaleCurrentlyAnimated && !animatesScale)
        checkScaleAnimated();
    else if (!mScaleCurrentlyAnimated && animatesScale)
        mScaleCurrentlyAnimated = true;
}

bool TSShapeInstance::isSequenceIndex(std::int32_t sequence, const char* caller) const
{
    if (sequence >= 0 && std::size_t(sequence) < mShape->sequences.size())
        return true;
    Con::errorLine("%s - no sequence %d in this shape; the thread keeps its sequence.", caller, sequence);
    return false;
}

void TSShapeInstance::setThreadSequence(TSThread* thread, std::int32_t sequence, float position)
{
    if (!isSequenceIndex(sequence, "TSShapeInstance::setThreadSequence"))
        return;
    // While transitions run, the nodes are animated once more with the thread's old sequence,
    // before setSequence replaces it.
    if (!mTransitionThreads.empty())
    {
        sortThreads();
        animateNodeSubtrees();
    }
    thread->setSequence(sequence, position);
    setAllDirty(AllDirtyMask);
    mGroundThread = nullptr;
    updateScaleFlag(thread->getSequenceData());
    updateTransitions();
}

void TSShapeInstance::transitionThreadToSequence(TSThread* thread, std::int32_t sequence, float position,
                                                 float duration, bool continuePlaying)
{
    if (!isSequenceIndex(sequence, "TSShapeInstance::transitionThreadToSequence"))
        return;
    sortThreads();
    animateNodeSubtrees();
    thread->transitionToSequence(sequence, position, duration, continuePlaying);
    setAllDirty(AllDirtyMask);
    mGroundThread = nullptr;
    updateScaleFlag(thread->getSequenceData());
    // Follows transitionToSequence, because it reads both the saved old nodes and the nodes of the
    // new sequence.
    addTransitionNodes(*thread);
    // A thread interrupted in mid-transition is already listed; a second entry would make
    // clearTransition count a transition too many.
    if (std::find(mTransitionThreads.begin(), mTransitionThreads.end(), thread) == mTransitionThreads.end())
        mTransitionThreads.push_back(thread);
    updateTransitions();
}

void TSShapeInstance::addTransitionNodes(const TSThread& thread)
{
    const TSShape::Sequence& data = thread.getSequenceData();
    NodeSets& sets = editNodeSets();
    sets.transitionRotation.overlap(thread.mTransition.oldRotationNodes);
    sets.transitionRotation.overlap(data.rotationNodes);
    sets.transitionTranslation.overlap(thread.mTransition.oldTranslationNodes);
    sets.transitionTranslation.overlap(data.translationNodes);
    sets.transitionScale.overlap(thread.mTransition.oldScaleNodes);
    sets.transitionScale.overlap(data.scaleNodes);
}

void TSShapeInstance::clearTransition(TSThread* thread)
{
    if (!thread || !thread->mTransition.inTransition)
        return;
    if (mTransitionThreads.size() > 1)
        animateNodeSubtrees();
    thread->mTransition.inTransition = false;
    mTransitionThreads.erase(std::remove(mTransitionThreads.begin(), mTransitionThreads.end(), thread),
                             mTransitionThreads.end());
    // The sets mix the nodes of all transitioning threads, so one thread's share cannot be taken
    // out; they are emptied and rebuilt from the threads left.
    if (mNodeSets)
    {
        mNodeSets->transitionRotation.clearAll();
        mNodeSets->transitionTranslation.clearAll();
        mNodeSets->transitionScale.clearAll();
    }
    for (const TSThread* other : mTransitionThreads)
        addTransitionNodes(*other);
    setDirty(ThreadDirty);
    updateTransitions();
}

void TSShapeInstance::sortThreads()
{
    std::stable_sort(mThreadList.begin(), mThreadList.end(), threadComesFirst);
    std::stable_sort(mTransitionThreads.begin(), mTransitionThreads.end(), threadComesFirst);
}

void TSShapeInstance::checkScaleAnimated()
{
    mScaleCurrentlyAnimated = false;
    for (const TSThread* thread : mThreadList)
        if (thread->getSequenceData().testFlags(TSShape::AnyScale))
            mScaleCurrentlyAnimated = true;
}

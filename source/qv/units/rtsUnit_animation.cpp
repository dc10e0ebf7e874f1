// Playing a unit's body animation on its primary thread: a requested state
// becomes a sequence, which is blended in or set at a position, and the
// thread advances every frame at the animation speed. The ghost plays; the
// server object only records a forced request for the ghost.
#include <algorithm>

#include "console/console.h"
#include "krn_common/gameIO.h"
#include "qv/attackData.h"
#include "qv/character/character.h"
#include "qv/combat/attackObject.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/units/animationSystem.h"
#include "qv/units/rtsUnit.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// A blend of exactly -1 asks for this one.
constexpr float kDefaultBlendSeconds = 0.25f;
/// Trigger numbers a shape's sequences use.
constexpr std::int32_t kTriggerNumbers = 32;
/// The animation types of an attack and of a critical attack.
constexpr std::int32_t kAnimAttack = 5;
constexpr std::int32_t kAnimCriticalAttack = 6;

// These are the states that get special treatment here. The other numbers pass through the default
// branch of playAnimation and go to the name builder unchanged.
enum AnimationState : std::int32_t
{
    StateAmbient = 0,
    StateCombatAmbient = 1,
    StateDodge = 8,
    StateDeath = 10,
    StateGetUp = 14,
    StateKnockdown = 15,
};

// Without an animation system the factor is 1, so threads run at their unscaled rate.
float animationSpeed()
{
    const CAnimationSystem* animations = CAnimationSystem::get();
    return animations ? animations->getAnimationSpeed() : 1.0f;
}
} // namespace

// True means the sequence was started or was already playing. The type and variant are remembered
// in just those cases, which is what restartAnimation later replays.
bool RTSUnit::playAnimation(std::int32_t type, std::int32_t param, bool forward, bool restart, float blend)
{
    if (isServerObject())
    {
        CIO::warning("%s - not usable on server side.", "RTSUnit::playAnimation");
        return false;
    }
    CCharacterCommon* character = getCharacter();
    if (!character)
    {
        CIO::warning("%s - can't get a character.", "RTSUnit::playAnimation");
        return false;
    }
    if (animationsDenied())
        return false;
    const auto* rules = dynamic_cast<const CCharacter*>(character);
    if (rules && rules->isKnockedDown() && type != StateGetUp && type != StateKnockdown)
    {
        // A body on the ground dies where it lies: the death is over at once.
        if (type == StateDeath)
            character->callCharCallback("onDeathAnimEnd", "");
        return false;
    }
    // The comparison is exact: -1 gives 0.25 seconds, while another negative value is kept and
    // ends up as a hard set, since blending needs a value above 0.
    float b = blend == -1.0f ? kDefaultBlendSeconds : blend;
    switch (type)
    {
    case StateAmbient:
    case StateCombatAmbient:
        // Asking for the same ambient state again drops the blend. If the name leads to the
        // running sequence, nothing changes at all; if the variant leads to another one, the body
        // switches to it at once.
        if (type == mCurrentAnimType && !restart)
            b = 0.0f;
        break;
    case StateGetUp:
    case StateKnockdown:
        b = 0.0f;
        break;
    case StateDodge:
        b = 0.1f;
        break;
    case StateDeath:
        // The animationsDenied() test has already been passed, so denying here does not stop the
        // death that is being started.
        denyAnimations();
        // This range carries an item id on top of 200000, as buildHumanAnimationName decodes it:
        // 200045 stands for item 45. Such a death starts without a blend.
        if (param >= 200000 && param <= 299999)
            b = 0.0f;
        break;
    default:
        break;
    }
    // -1 means no sequence has been set yet, so there is no pose to blend from.
    if (mPrimarySequence == -1)
        b = 0.0f;
    const String name = buildAnimationName(type, param);
    const std::int32_t result = setPrimaryAnimation(name.c_str(), b, forward, restart, 0.0f, false, false);
    // Result 2, already playing, counts as success and still updates the remembered type and
    // variant.
    if (result == 1)
        return false;
    mCurrentAnimType = static_cast<std::int8_t>(type);
    mCurrentAnimVariant = param;
    return true;
}

// Replays the remembered state through playAnimation, so the knockdown and denial checks apply
// again and the name is built afresh, for example from the weapon now in hand. A body set at a
// fixed position is left alone.
bool RTSUnit::restartAnimation(float blend)
{
    if (isServerObject())
    {
        CIO::warning("%s - not usable on server side.", "RTSUnit::restartAnimation");
        return false;
    }
    if (mCurrentAnimType == -1 || mPositionedStart)
        return false;
    // mPrimaryBlend holds the blend after playAnimation adjusted it, so with the default argument
    // an animation that was set hard restarts hard.
    return playAnimation(mCurrentAnimType, mCurrentAnimVariant, mPrimaryForward, true,
                         blend == -1.0f ? mPrimaryBlend : blend);
}

// Returns 0 when the sequence was set, 1 when the request was refused and 2 when that sequence is
// already the primary one. A server object gets through only with force.
std::int32_t RTSUnit::setPrimaryAnimation(const char* name, float blend, bool forward, bool restart,
                                          float startPosition, bool positioned, bool force)
{
    if (isServerObject() && !force)
    {
        CIO::warning("%s - not usable on server side.", "RTSUnit::setPrimaryAnimation");
        return 1;
    }
    if (!name)
    {
        CIO::warning("RTSUnit::setPrimaryThread - seq param is nullptr.");
        return 1;
    }
    // The name builders give this name for states that need no sequence. Testing it before the
    // lookup keeps it out of the log and out of mMissingSequences.
    if (String(name) == String("<not_required>"))
        return 1;
    // A unit without a shape instance gets -1 too, and so takes the missing path. The lookup is
    // repeated on each call, so a remembered name can still be found later.
    const std::int32_t sequence =
        mShapeInstance ? mShapeInstance->getShape()->getSequenceIndex(String(name)) : -1;
    if (sequence < 0)
    {
        // Refused every time, but told once per name: the idle is asked for
        // again on every tick while it fails to start, so an unknown name
        // would fill the log 31 times a second.
        const String missing(name);
        if (std::find(mMissingSequences.begin(), mMissingSequences.end(), missing) == mMissingSequences.end())
        {
            mMissingSequences.push_back(missing);
            CIO::warning("%s - could not find sequence: %s", "RTSUnit::setPrimaryAnimation", name);
        }
        return 1;
    }
    // Blend, direction and position are ignored here as well. Turning the running sequence around
    // therefore needs restart set to true.
    if (sequence == mPrimarySequence && !restart)
        return 2;
    if (const CCharacterCommon* character = getCharacter(); character && character->mTraceAnim)
        CIO::info("(%s) sets anim: %s", getName().isNull() ? "" : getName().c_str(), name);
    _setPrimaryAnimation(sequence, blend, forward, restart, startPosition, positioned, force);
    return 0;
}

// The request is stored in the fields first and applied to the thread afterwards, so the fields
// hold it even when there is no thread or shape to play it.
void RTSUnit::_setPrimaryAnimation(std::int32_t sequence, float blend, bool forward, bool restart,
                                   float startPosition, bool positioned, bool force)
{
    if (isServerObject() && !force)
    {
        CIO::warning("%s - not usable on server side.", "RTSUnit::_setPrimaryAnimation");
        return;
    }
    mPrimaryStartPosition = startPosition;
    mPrimaryRestart = restart;
    mPositionedStart = positioned;
    mPrimaryBlend = blend;
    mPrimarySequence = sequence;
    mPrimaryForward = forward;
    mCyclicStarted = false;
    // Reached with force only. The server has the request recorded and marked for sending, and
    // never touches the thread.
    if (isServerObject())
    {
        markDirtyBits(PrimaryAnimationBit);
        return;
    }
    if (!mPrimaryThread || !mShapeInstance || sequence < 0 ||
        std::size_t(sequence) >= mShapeInstance->getShape()->sequences.size())
        return;
    const float speed = animationSpeed();
    // A negative scale makes updateAnimation step the position backwards.
    mPrimaryThread->setTimeScale(forward ? speed : -speed);
    // A blended start enters at the end that fits the direction; startPosition counts only for the
    // hard set below.
    if (blend > 0.0f)
    {
        mShapeInstance->transitionThreadToSequence(mPrimaryThread, sequence, forward ? 0.0f : 1.0f, blend,
                                                   true);
        return;
    }
    float position = startPosition;
    // An unpositioned 0 means the natural beginning, which is 1 for backward play. With positioned
    // set, 0 is taken literally.
    if (position == 0.0f && !positioned)
        position = forward ? 0.0f : 1.0f;
    mShapeInstance->setThreadSequence(mPrimaryThread, sequence, position);
}

// Callers must expect nullptr: on the server, without a shape, before a sequence is set, or when
// the index lies outside the shape's list.
const char* RTSUnit::_getPrimarySeqName() const
{
    if (isServerObject())
    {
        CIO::warning("%s - not usable on server side.", "RTSUnit::_getPrimarySeqName");
        return nullptr;
    }
    if (!mShapeInstance || mPrimarySequence < 0)
        return nullptr;
    const TSShape* shape = mShapeInstance->getShape();
    if (std::size_t(mPrimarySequence) >= shape->sequences.size())
        return nullptr;
    return shape->getName(shape->sequences[std::size_t(mPrimarySequence)].nameIndex).c_str();
}

void RTSUnit::updateAnimation(float seconds)
{
    if (getControllingClient() && mShapeInstance)
        mShapeInstance->animateNodeSubtrees();
    // A positioned start holds its pose: the thread is not advanced, and neither triggers nor the
    // pen point are handled.
    if (!mPrimaryThread || mPositionedStart || mPrimarySequence == -1)
        return;
    // Positions are fractions, so elapsed time is divided by the length of what is running. At
    // scale 1, 0.03 seconds moves a 0.6 second sequence by 0.05, but a 0.25 second blend by 0.12.
    const float duration = mPrimaryThread->isInTransition() ? mPrimaryThread->mTransition.duration
                                                            : mPrimaryThread->getDuration();
    // A sequence or transition without length has nothing to advance.
    if (duration > 0.0f)
        mPrimaryThread->advancePosition(seconds * mPrimaryThread->getTimeScale() / duration);
    CCharacterCommon* character = getCharacter();
    if (!character || !mShapeInstance)
        return;
    // Each round takes the pending triggers off; the bound only guards
    // against a handler that leaves them.
    for (std::int32_t round = 0; round < kTriggerNumbers && !mShapeInstance->noTriggersPending(); ++round)
        handleTriggers(*character);
    samplePenPoint(*character);
}

// mPenPoint keeps its last value whenever one of these tests fails. It is refreshed only during a
// melee attack whose record has penFlag set.
void RTSUnit::samplePenPoint(CCharacterCommon& character)
{
    if (mCurrentAnimType != kAnimAttack && mCurrentAnimType != kAnimCriticalAttack)
        return;
    const auto* fighter = dynamic_cast<CCharacter*>(&character);
    const AttackObject* attack = fighter ? fighter->getCurrentAttack() : nullptr;
    if (!attack || !attack->mWeapon.isWeaponMelee())
        return;
    const CGC* controller = CGC::get();
    const AttackData* data = controller ? controller->getAttackData(attack->mAttackIndex) : nullptr;
    if (!data || !data->penFlag)
        return;
    // The node offset is taken for the current facing and added to the unit's position, so this
    // has to run after the thread was advanced for the frame.
    mPenPoint = getPosition() + getNodeOffset(getPenNodeName(*attack).c_str(), mFacing);
}

bool RTSUnit::isPrimaryAnimationAtEnd() const
{
    if (isServerObject())
    {
        CIO::warning("%s - not usable on server side.", "RTSUnit::isPrimaryAnimationAtEnd");
        return false;
    }
    if (!mPrimaryThread)
        return false;
    const float position =
        mPrimaryThread->isInTransition() ? mPrimaryThread->mTransition.pos : mPrimaryThread->getPos();
    // The test is exact, at the opposite end from where _setPrimaryAnimation starts: forward play
    // ends at 1, backward play at 0. A position of 0.999 is not yet the end.
    return mPrimaryForward ? position == 1.0f : position == 0.0f;
}

// Asks the thread for its sequence instead of using mPrimarySequence, so it answers for what the
// thread really holds.
bool RTSUnit::isPrimarySequenceCyclic() const
{
    if (!mPrimaryThread || !mShapeInstance)
        return false;
    const std::int32_t sequence = mPrimaryThread->getSequence();
    const TSShape* shape = mShapeInstance->getShape();
    if (sequence < 0 || std::size_t(sequence) >= shape->sequences.size())
        return false;
    return shape->sequences[std::size_t(sequence)].testFlags(TSShape::Cyclic);
}

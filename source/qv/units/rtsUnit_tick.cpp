// A unit's ticks: the idle and movement states, the head command of its
// character executed one per tick, the ghost's smoothing between ticks,
// the frame's animation and the hit-effect bursts.
#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "qnr/fx/particleEmitter.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/units/rtsUnit.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Serves both as the code of an animation command and as the animation type that getIdleChoice
// hands to playAnimation.
constexpr std::int32_t kIdleCommand = 16;

// A code has meaning only together with its command's category, so the checks below test for
// CategoryMovement as well.
enum MoveCode : std::int32_t
{
    CodeMove = 0,
    CodeMoveNoMech = 2,
    CodeShadowFollow = 27,
};

bool gameRunning()
{
    // Read from the console variable on each call, so a change made by script counts from the next
    // tick. An unset variable means not running.
    const char* text = Con::getVariableText("$Qel::GameRunning");
    return text && EngineAPI::textToBool(text);
}

/// (to - from) in x and y scaled to length; zero when they meet.
Point3F towards(const Point3F& from, const Point3F& to, float length)
{
    // Height is left out, so the step stays level. From (0, 0) to (3, 4) with length 1 the result
    // is (0.6, 0.8, 0). The length is not capped at the gap, so a caller that must not overshoot
    // has to compare first.
    Point3F d(to.x - from.x, to.y - from.y, 0.0f);
    const float span = d.length();
    if (span > 0.0f)
        d *= length / span;
    return d;
}
} // namespace

// ---- Idle and movement states ---------------------------------------------------------

void RTSUnit::getIdleChoice(std::int32_t& type, std::int32_t& variant) const
{
    // Both results are set before the first return, so a unit without a character reads as the
    // plain idle, type 0 and variant 0.
    type = 0;
    variant = 0;
    const auto* character = dynamic_cast<const CCharacter*>(getCharacter());
    if (!character)
        return;
    // The character's own part in a fight: a bystander keeps its ambient
    // idle while others fight.
    if (character->isInCombat())
    {
        type = 1;
        // Being impaled takes precedence over the bolas when both hold.
        variant = character->isImpaled() ? 100 : character->getBolasFlag() ? 200 : 0;
        return;
    }
    if (character->getCmdCount() > 0)
    {
        const unitCmd& head = character->getCmd(0);
        // Outside combat an idle command at the head of the queue chooses the animation, with its
        // first parameter as the variant. Commands further back have no say.
        if (head.getCategory() == unitCmd::CategoryAnimation && head.getCode() == kIdleCommand)
        {
            type = kIdleCommand;
            variant = head.getParam(0);
        }
    }
}

// Puts the ghost at rest: picks an idle, clears the movement flags and sets movement state 3,
// which other code here reads as standing. processTick calls it on each tick with an empty queue,
// so it must be cheap to repeat.
void RTSUnit::setAmbientState(bool restart)
{
    if (isServerObject())
    {
        CIO::warning("%s - not usable on server side.", "RTSUnit::setAmbientState");
        return;
    }
    CCharacterCommon* character = getCharacter();
    if (!character)
    {
        CIO::warning("%s - can't get a character.", "RTSUnit::setAmbientState");
        return;
    }
    std::int32_t type = 0;
    std::int32_t variant = 0;
    getIdleChoice(type, variant);
    // The animation starts only if the type differs from the current one, so repeated calls do not
    // set the idle back to its first frame. A restart is honoured only when mPositionedStart is
    // set.
    if (type != mCurrentAnimType || (restart && mPositionedStart))
        (void)playAnimation(type, variant, true, restart, -1.0f);
    // Idling does not carry the unit along, so movement driven by the animation ends here;
    // setMoveState turns it on again.
    mGroundTransform = false;
    character->setMovingBackwards(false);
    character->setBeingPushed(false);
    character->setRunning(false);
    character->setMovementState(3);
    // With a plain move still at the head, the character is put on its own grid position, so it
    // does not rest between tiles.
    if (character->getCmdCount() > 0 && character->getCmd(0).getCode() == CodeMove &&
        character->getCmd(0).getCategory() == unitCmd::CategoryMovement)
        character->TeleportTo(character->getGridPos());
}

// Chooses the gait, starts its animation and notes whether the animation itself carries the unit.
// interpolateTick depends on that note, so the two must agree.
void RTSUnit::setMoveState(float blend)
{
    if (isServerObject())
    {
        CIO::warning("%s - not usable on server side.", "RTSUnit::setMoveState");
        return;
    }
    auto* character = dynamic_cast<CCharacter*>(getCharacter());
    if (!character)
    {
        CIO::warning("%s - character wasn't found!", "RTSUnit::setMoveState");
        return;
    }
    character->setPrevGridPos(character->getGridPos());
    std::int32_t state = character->getMovementState();
    // State 2 was set elsewhere and is kept; any other, including the 3 left by setAmbientState,
    // is worked out afresh.
    if (state != 2)
    {
        const CombatState& effects = character->getCombatState();
        const bool walkOnly = character->mForcedWalkCounter > 0 || effects.crippledTurns > 0 ||
                              effects.nettedTurns > 0 || character->isMovingBackwards() ||
                              character->isBeingPushed() || character->creatureIsWalkingOnly();
        const CGC* controller = CGC::get();
        const bool combat = controller && controller->mInCombat;
        // Running needs combat or the running flag, and nothing that forces a walk. A netted
        // character in combat therefore gets 0, a walk, although combat alone would give 1.
        state = (combat || character->isRunning()) && !walkOnly ? 1 : 0;
        character->setMovementState(state);
    }
    bool started = false;
    switch (state)
    {
    case 0:
        if (character->isMovingBackwards())
            started = playAnimation(2, 1, true, false, -1.0f);
        else if (character->isBeingPushed())
            started = playAnimation(2, 2, true, false, 0.0f);
        else
            started = playAnimation(2, 0, true, false, blend);
        // The caller's blend reaches only the plain walk; the other gaits use fixed values.
        break;
    case 1:
        started = playAnimation(3, 0, true, false, 0.0f);
        break;
    case 2:
    {
        const std::int32_t variant = character->getCmdCount() > 0 ? character->getCmd(0).getParam(0) : 0;
        if (animationsDenied())
            return;
        // This state goes to setPrimaryAnimation directly instead of through playAnimation, so the
        // denial test and the record of type and variant are done by hand here.
        const String name = buildAnimationName(15, variant);
        started = setPrimaryAnimation(name.c_str(), 0.0f, true, false, 0.0f, false, false) != 1;
        if (started)
        {
            mCurrentAnimType = 15;
            mCurrentAnimVariant = variant;
        }
        break;
    }
    default:
        return;
    }
    // If no animation began, the previous ground setting and starting point stay in force.
    if (!started)
        return;
    mGroundTransform = false;
    // The index is checked against the shape's sequences first, since it may be negative or belong
    // to no sequence of this shape. Only a sequence marked as making a path moves the unit by its
    // own ground track.
    if (mShapeInstance && mPrimarySequence >= 0 &&
        std::size_t(mPrimarySequence) < mShapeInstance->getShape()->sequences.size())
        mGroundTransform =
            mShapeInstance->getShape()->sequences[std::size_t(mPrimarySequence)].testFlags(TSShape::MakePath);
    if (mGroundTransform)
    {
        // Both values are the baseline for the new animation's ground track; leftovers from the
        // last one would make the unit jump.
        mMoveStart = getPosition();
        mLastGroundTranslation = Point3F(0.0f, 0.0f, 0.0f);
    }
}

void RTSUnit::denyAmbientWhileHasAiCmds()
{
    if (isServerObject())
    {
        CIO::warning("%s - not usable on server side.", "RTSUnit::denyAmbientWhileHasAiCmds");
        return;
    }
    // Holds until processTick finds the AI queue empty and clears it. Until then an empty command
    // queue does not bring back the idle.
    mAmbientDeniedWhileAiCmds = true;
}

// ---- Ticks ----------------------------------------------------------------------------

void RTSUnit::processTick(const Move* move)
{
    // Client and server halves share this method: each does its own upkeep, and then both execute
    // the head command.
    updateWorldBox();
    ShapeBase::processTick(move);
    CCharacterCommon* character = getCharacter();
    if (!character)
        return;
    if (isClientObject())
    {
        // A ghost whose character has no client unit does nothing more this tick, and its commands
        // wait.
        if (!character->getClientUnit(false))
            return;
        if (character->getCmdCount() == 0 && (!mAmbientDeniedWhileAiCmds || character->getAiCmdCount() == 0))
            setAmbientState(false);
    }
    else
    {
        if (mTriggerQueryPending)
        {
            // Both flags are cleared before the work is done, so a request raised during that work
            // is kept for the next tick.
            mTriggerQueryPending = false;
            queryTriggerVolumes();
        }
        if (mRefreshPending)
        {
            mRefreshPending = false;
            character->refreshUnit();
        }
    }
    CGC* controller = CGC::get();
    // AI runs on the client only, and not while the fighters are being placed.
    if (isClientObject() && gameRunning() && controller && !controller->mCombatPlacement)
    {
        if (auto* rules = dynamic_cast<CCharacter*>(character))
        {
            if (rules->isAlive())
                rules->aiTick();
            else if (controller->mInCombat && controller->mCombatTurn.isCurrent(character->getID()) &&
                     !controller->nextCombatChar(true))
                controller->restartCombatTurn();
        }
        // Tested after aiTick, which may have used up the last AI command. The idle check came
        // earlier in the tick, so the idle returns on the next one.
        if (mAmbientDeniedWhileAiCmds && character->getAiCmdCount() == 0)
            mAmbientDeniedWhileAiCmds = false;
    }
    // The handlers may end the unit; nothing of it is touched afterwards.
    const Point3F position = getPosition();
    // Counted again here because aiTick may have added or removed commands.
    if (character->getCmdCount() == 0)
        return;
    // A follower's follow move stays at the head for as long as the party
    // follows. A command queued behind it (the bounds update every load
    // gives, a model update) would wait for ever, and the queue, which a
    // save keeps, would grow by one with each load until it refused every
    // new command: such a command runs first, and the follow goes on after it.
    if (character->getCmdCount() > 1 && character->getCmd(0).getCode() == CodeShadowFollow &&
        character->getCmd(0).getCategory() == unitCmd::CategoryMovement &&
        character->getCmd(1).getCategory() != unitCmd::CategoryMovement)
        character->moveCmd(1);
    switch (character->getCmd(0).getCategory())
    {
    case unitCmd::CategoryMovement:
        handleMovementCmds(position, *character);
        break;
    case unitCmd::CategoryAnimation:
        handleAnimCmds(*character);
        break;
    case unitCmd::CategoryEquipment:
        handleEquipmentCmds(*character);
        break;
    case unitCmd::CategoryOther:
        handleMiscCmds(*character);
        break;
    default:
        // No handler will ever take it: it leaves the queue instead of
        // holding up the commands behind it.
        CIO::warning("RTSUnit::processTick() - unknown cmd type.");
        character->popFirstCmd();
        break;
    }
}

// Draws the ghost between ticks. At delta 1 it stands at its tick position, and as delta falls to
// 0 it moves a full step ahead. Most branches change only the render position, so each frame
// starts from the same tick position.
void RTSUnit::interpolateTick(float delta)
{
    if (ShapeBase* control = dynamic_cast<ShapeBase*>(getControlObject()))
        control->interpolateTick(delta);
    if (!gameRunning())
        return;
    moveCombatMarker(getPosition());
    CCharacterCommon* character = getCharacter();
    if (!character || character->getCmdCount() == 0)
        return;
    const unitCmd& head = character->getCmd(0);
    // Only a movement command that has been executed at least once on the client is smoothed.
    if (head.getCategory() != unitCmd::CategoryMovement || head.mClientExecCount == 0)
        return;
    Point3F p = getPosition();
    const Point3F r(0.0f, 0.0f, mFacing);
    // Takes the unit's own height, so plain moves are smoothed in x and y only.
    const Point3F target(mMoveTarget[0], mMoveTarget[1], p.z);
    switch (head.getCode())
    {
    case CodeMove:
    {
        const float speed = getMoveSpeed();
        if (!mGroundTransform || !mPrimaryThread)
        {
            const float step = speed * TickSeconds;
            // With a step of 0.1 and delta 0.25 the unit is drawn 0.075 ahead. When the target is
            // nearer than a full step nothing is drawn ahead, since the step would pass it.
            if (step < std::hypot(target.x - p.x, target.y - p.y))
            {
                p += towards(p, target, (1.0f - delta) * step);
                setRenderPosition(p, r, -1.0f);
            }
            return;
        }
        if (isPrimarySequenceCyclic())
            p += towards(p, target, speed);
        else
            p = getPosFromGroundTransfrom(target);
        setPosition(p, r);
        return;
    }
    case CodeMoveNoMech:
    {
        if (mWaypoints.empty())
            return;
        // This kind of move heads for the first waypoint instead of mMoveTarget, so it stops being
        // smoothed once delWaypoint has removed the last one.
        const Point3F& w = mWaypoints.front();
        const float step = getMoveSpeed() * TickSeconds;
        if (step < std::hypot(w.x - p.x, w.y - p.y))
        {
            p += towards(p, w, (1.0f - delta) * step);
            setRenderPosition(p, r, -1.0f);
        }
        return;
    }
    case CodeShadowFollow:
        break;
    default:
        return;
    }
    if (head.mClientExecCount < 2 || character->getMovementState() == 3)
        return;
    const CGC* controller = CGC::get();
    CCharacterCommon* leader = controller ? controller->getControlledChar() : nullptr;
    if (!leader)
    {
        CIO::warning("%s - CMD_MOVE_SHADOW_FOLLOW command failed, no leader char to follow.",
                     "RTSUnit::interpolateTick");
        return;
    }
    if (leader == character)
        return;
    auto* rulesLeader = dynamic_cast<CCharacter*>(leader);
    // A leader that is not a CCharacter yields an empty list, which ends in the warning below.
    const std::vector<CCharacter*> party =
        rulesLeader ? rulesLeader->getOtherPartyMembers(rulesLeader) : std::vector<CCharacter*>();
    const auto at = std::find(party.begin(), party.end(), character);
    if (at == party.end())
    {
        CIO::warning("%s - CMD_MOVE_SHADOW_FOLLOW command failed, no leading char to follow.",
                     "RTSUnit::interpolateTick");
        return;
    }
    const std::size_t index = std::size_t(at - party.begin());
    // Followers form a chain in party order: the first follows the leader, and the one at index 2
    // follows the one at index 1.
    CCharacterCommon* followed = index == 0 ? leader : party[index - 1];
    if (!followed->getAnyUnit(false))
    {
        CIO::warning("%s - CMD_MOVE_SHADOW_FOLLOW command failed, no leading unit to follow.",
                     "RTSUnit::interpolateTick");
        return;
    }
    const float g = std::hypot(target.x - p.x, target.y - p.y);
    // Rounded to four decimals so that a leftover gap such as 0.00004 counts as arrived.
    const float g4 = std::round(g * 10000.0f) / 10000.0f;
    // Behind a moving character any gap is closed; behind a standing one only a gap above 1, so
    // followers do not crowd up to someone at rest.
    if (!((followed->getMovementState() != 3 || g4 > 1.0f) && g4 > 0.0f))
        return;
    const float k = head.getParamF(8);
    // The step may pass the target by less than 0.02. A gap of 0.5 with a step of 0.51 is still
    // drawn, with 0.53 it is not.
    if (g - k <= -0.02f)
        return;
    Point3F d(target.x - p.x, target.y - p.y, 0.0f);
    // A step of 0 or less leaves d as the whole gap.
    if (k > 0.0f)
        d = towards(p, target, k);
    // The parameter is a height in the world, so the current height is taken off to get the
    // change. Without it the move stays level.
    if (head.hasParamF(12))
        d.z = head.getParamF(12) - p.z;
    const Point3F goal = p + d;
    setRenderPosition(p + (goal - p) * (1.0f - delta), r, -1.0f);
}

void RTSUnit::advanceTime(float seconds)
{
    ShapeBase::advanceTime(seconds);
    if (!isClientObject())
        return;
    // The animation moves on first, so bursts tied to a node are placed after the frame's pose has
    // been updated.
    updateAnimation(seconds);
    updateEmitters(seconds);
}

// ---- Hit-effect bursts ----------------------------------------------------------------

void RTSUnit::EmitterSlot::start()
{
    // Starting a burst that is still running begins its time anew. Clearing emittedOnce makes
    // updateEmitters emit at least once, even if the first frame comes after the duration has
    // passed.
    startTime = Sim::getCurrentTime();
    active = true;
    emittedOnce = false;
}

void RTSUnit::createEmitters()
{
    if (!mDataBlock)
        return;
    struct Setup
    {
        std::int32_t data;
        std::uint32_t duration;
        float startRate;
        float endRate;
        bool alongTorso;
    };
    // Slot order; the second blood slot shares the first one's datablock.
    static constexpr Setup Setups[EmitterSlotCount] = {
        {RTSUnitData::BloodEmitter, 100, 1.0f, 0.3f, false},
        {RTSUnitData::BloodSecondaryEmitter, 100, 1.0f, 0.5f, false},
        {RTSUnitData::BloodEmitter, 0, 1.0f, 1.0f, false},
        {RTSUnitData::SparksEmitter, 150, 1.0f, 1.0f, false},
        {RTSUnitData::AcidEmitter, 1500, 2.0f, 1.0f, true},
        {RTSUnitData::FireEmitter, 1000, 1.0f, 1.0f, true},
    };
    for (std::int32_t i = 0; i < EmitterSlotCount; ++i)
    {
        EmitterSlot& slot = mEmitters[i];
        ParticleEmitterData* data = mDataBlock->emitters[Setups[i].data];
        // Slots that already have an emitter are passed over, so a repeated call fills only the
        // empty ones. A slot without a datablock stays empty and updateEmitters skips it.
        if (!data || slot.emitter.getPointer())
            continue;
        auto* emitter = new ParticleEmitter();
        emitter->onNewDataBlock(data, false);
        if (!emitter->addToSim())
            Con::errorLine("Could not register particle emitter for particle of class: %s",
                           data->getClassName());
        slot.emitter = emitter;
        slot.duration = Setups[i].duration;
        slot.startRate = Setups[i].startRate;
        slot.endRate = Setups[i].endRate;
        if (Setups[i].alongTorso)
        {
            // These two bursts follow the torso node while they last; the others come out at the
            // position stored in their slot.
            slot.axis = Point3F(0.0f, 1.0f, 0.0f);
            slot.node = mDataBlock->losNodeIndex[RTSUnitData::TorsoNode];
        }
    }
}

void RTSUnit::updateEmitters(float seconds)
{
    const std::uint32_t now = Sim::getCurrentTime();
    for (EmitterSlot& slot : mEmitters)
    {
        ParticleEmitter* emitter = slot.emitter.getPointer();
        if (!emitter || !slot.active)
            continue;
        // Both conditions are needed: a 100 ms burst whose first frame comes 150 ms after the
        // start still emits once and ends on the next frame.
        if (slot.startTime + slot.duration < now && slot.emittedOnce)
        {
            slot.active = false;
            continue;
        }
        // The burst's progress from 0 to 1. A duration of 0 is handled apart to avoid dividing by
        // zero: 0 in the starting millisecond, 1 afterwards.
        const float f = slot.duration == 0
                            ? (now > slot.startTime ? 1.0f : 0.0f)
                            : std::clamp(float(now - slot.startTime) / float(slot.duration), 0.0f, 1.0f);
        // The frame's milliseconds are weighted by the start and end rates and blended by
        // progress. For the first blood slot halfway through, with a frame of 0.03125 s: 31 ms
        // gives 31 and 9, and 31 * 0.5 + 9 * 0.5 = 20.
        const float ms = std::trunc(seconds * 1000.0f);
        const float n =
            std::trunc(std::trunc(ms * slot.startRate) * (1.0f - f) + std::trunc(ms * slot.endRate) * f);
        const Point3F at =
            slot.node == -1 ? slot.position : getPosition() + getNodeOffset(slot.node, mFacing);
        // Start and end of the path are the same point, so the particles come from one spot even
        // if the unit moved during the frame.
        emitter->emitAlongPath(at, at, slot.axis, Point3F(0.0f, 0.0f, 0.0f),
                               std::uint32_t(std::max(0.0f, n)));
        slot.emittedOnce = true;
    }
}

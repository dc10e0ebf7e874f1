// The animation, equipment and waiting commands of a unit: a named sequence
// or an animation type played to its end; equipping, using and reloading
// items; and the commands that wait for time or for another character,
// refresh the model or the bounds, or return to the idle animation.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/randomSystem.h"
#include "krn_common/unitCmd.h"
#include "qv/character/character.h"
#include "qv/combat/attackObject.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"
#include "qv/mapObjPersistentIds.h"
#include "qv/screens/windowManager.h"
#include "qv/units/projectileData.h"
#include "qv/units/rtsUnit.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr const char* kAnimCmds = "RTSUnit::handleAnimCmds";
// Takes a start position in parameter 23. With a start of zero it is turned into a kCodeSequence
// command, so only the nonzero case is handled on its own.
constexpr std::int32_t kCodeSequenceAt = -2;
// Plays the sequence named in string parameter 22 and holds the queue until it is over.
constexpr std::int32_t kCodeSequence = -1;
/// The animation type of a sequence played by name.
constexpr std::int8_t kNamedSequenceType = -1;
// The type whose completion fires onDeathAnimEnd.
constexpr std::int32_t kDeathAnimation = 10;
constexpr std::int32_t kIdleAnimation = 16;

/// An idle animation part (0 start, 1 loop, 2 end) of an idle type.
unitCmd idlePart(std::int32_t type, std::int32_t part)
{
    unitCmd animation(kIdleAnimation, unitCmd::CategoryAnimation);
    // Type and part are packed into one variant number: type 2 with part 1 gives 2100. The waiting
    // phase of the idle command builds the same number by hand for its loop, so both must change
    // together.
    animation.setParam(0, type * 1000 + part * 100);
    return animation;
}

// Used when an equip command carries no slot in parameter 6.
constexpr std::int32_t kDefaultEquipSlot = 7;
// Slots run from 0 to 9; a clear command with a slot outside that range does nothing.
constexpr std::int32_t kSlotCount = 10;

void refreshHud(const CCharacter& character)
{
    if (!character.isControlled())
        return;
    if (CWindowManager* windows = CWindowManager::get())
        windows->updateInterface(false, false);
}

// Walks the controller's list, which may hold null entries, and gives null when there is no
// controller or no match. Callers must handle null, since a queued command may name a character
// that is gone.
CCharacterCommon* findGameCharacter(std::int32_t id)
{
    const CGC* controller = CGC::get();
    if (!controller)
        return nullptr;
    for (CCharacterCommon* character : controller->mCharacters)
        if (character && character->getID() == id)
            return character;
    return nullptr;
}

// A character that is knocked down, choking or impaled keeps its pose, which an idle animation
// would replace. One that is not a CCharacter has none of these states and may always idle.
bool idleAllowedWhileWaiting(const CCharacterCommon& character)
{
    const auto* rules = dynamic_cast<const CCharacter*>(&character);
    return !rules || (!rules->isKnockedDown() && !rules->isChoking() && !rules->isImpaled());
}

// ---- Attack animations ----
constexpr std::int32_t kKeySwapPlaces = 8;
constexpr std::int32_t kKnockdownAnimation = 15;

bool isAttackAnimation(std::int32_t type)
{
    return type == 5 || type == 6;
}

/// An attack animation that strikes more than once marks the character's
/// current attack.
void markMultiPenAttack(RTSUnit& unit, std::int32_t type, CCharacterCommon& character)
{
    // The cast fails for a character that is not a CCharacter; such a character has no attack to
    // mark.
    auto* rules = dynamic_cast<CCharacter*>(&character);
    if (!rules || !rules->getCurrentAttack() || !isAttackAnimation(type))
        return;
    if (unit.isCurrentAttackAnimationMultiPen(*rules))
        rules->getCurrentAttack()->mMultiPen = true;
}

/// Turns a ghost half round and its server object with it.
void turnUnitAround(RTSUnit& ghost)
{
    constexpr float kTwoPi = 6.28318530718f;
    // Facing is in radians and is brought back into one turn: 4.71 plus half a turn is 7.85, which
    // wraps to 1.57.
    float yaw = std::fmod(ghost.mFacing + kTwoPi / 2.0f, kTwoPi);
    // fmod keeps the sign of its first argument, so a facing well below zero stays negative: -4.0
    // gives -0.86 here, then 5.42 after the added turn.
    if (yaw < 0.0f)
        yaw += kTwoPi;
    ghost.mFacing = yaw;
    // Both objects get the same final value, rather than each being turned from its own facing, so
    // they agree afterwards even if they differed before.
    if (RTSUnit* server = ghost.getServerMe(false))
        server->mFacing = yaw;
}

void playIdleChoice(RTSUnit& ghost)
{
    std::int32_t type = 0;
    std::int32_t variant = 0;
    ghost.getIdleChoice(type, variant);
    ghost.playAnimation(type, variant, true, false, -1.0f);
}

/// The character and the target of its current attack trade tiles, each
/// turned half round; a knocked-down target lies as its knockdown ends.
void swapPlacesWithAttackTarget(RTSUnit& ghost, CCharacterCommon& character)
{
    auto* rules = dynamic_cast<CCharacter*>(&character);
    AttackObject* attack = rules ? rules->getCurrentAttack() : nullptr;
    CCharacter* target = attack ? attack->mTarget : nullptr;
    // Without a target, or with the character as its own target, there is nothing to trade and
    // nobody is turned.
    if (!target || target == rules)
        return;
    // Both tiles are read before either character moves; after the first setPos the character's
    // own tile could no longer be asked for.
    const TilePos ownTile = character.getGridPos();
    const TilePos targetTile = target->getGridPos();
    turnUnitAround(ghost);
    character.setPos(targetTile, true);
    playIdleChoice(ghost);
    RTSUnit* targetGhost = target->getClientUnit(false);
    // A missing client unit costs the target only its turn and its animation. The trade of tiles
    // still goes through below.
    if (!targetGhost)
        CIO::warning("%s - client unit for char %d not found.", kAnimCmds, target->getID());
    else
    {
        turnUnitAround(*targetGhost);
        if (target->isKnockedDown())
        {
            const String lying = targetGhost->buildAnimationName(kKnockdownAnimation, 1);
            // The fifth argument is the start position, as in the sequence-at command, so 1.0
            // shows the knockdown at its last frame instead of making the target fall again.
            if (targetGhost->setPrimaryAnimation(lying.c_str(), -1.0f, true, true, 1.0f, true, false) != 1)
            {
                // Type and variant are stored by hand because setPrimaryAnimation is given only a
                // name, from which the unit's animation type would not follow.
                targetGhost->mCurrentAnimType = kKnockdownAnimation;
                targetGhost->mCurrentAnimVariant = 1;
            }
        }
        else
            playIdleChoice(*targetGhost);
    }
    target->setPos(ownTile, true);
    // Written last, after both moves: the target has just left this tile, and the entry must name
    // the character now standing there whatever that move did to it.
    if (gGameMap)
        gGameMap->setOccupant(targetTile.x, targetTile.y, targetTile.floor,
                              {CGameMap::OccupantCharacter, character.getID()});
}

// ---- Interaction ----
constexpr const char* kMiscCmds = "RTSUnit::handleMiscCmds";

/// The object an interaction names by its kind (integer 21) and id
/// (integer 20): a map object by its persistent id, or a character's server
/// unit; null when there is none.
SimObject* findInteractTarget(const unitCmd& command)
{
    // A command without these parameters falls back to kind 0 and id -1, which ends in the default
    // case and so in null.
    const std::int32_t kind = command.hasParam(21) ? command.getParam(21) : 0;
    const std::int32_t id = command.hasParam(20) ? command.getParam(20) : -1;
    switch (kind)
    {
    case 1:
    case 3:
    case 4:
        return MapObjPersistentIds::findUnit(std::uint32_t(id));
    case 2:
        if (CCharacterCommon* other = findGameCharacter(id))
            return other->getServerUnit(false);
        return nullptr;
    default:
        return nullptr;
    }
}
} // namespace

// Runs once per tick on the client side for the first command in the queue. The first pass starts
// the animation and raises mClientExecCount; later passes only ask whether it is over. The command
// is popped once it is complete or cannot be played, so a bad one does not block those behind it.
void RTSUnit::handleAnimCmds(CCharacterCommon& character)
{
    if (isServerObject() || character.getCmdCount() == 0)
        return;
    unitCmd& command = character.getCmd(0);
    const std::int32_t code = command.getCode();
    bool complete = false;
    if (command.mClientExecCount == 0)
    {
        if (command.hasParamS(unitCmd::KeyStartScript))
        {
            // Taken off first: the script runs once even when it puts other
            // commands ahead of this one.
            const String script = command.getParamS(unitCmd::KeyStartScript);
            command.removeParamS(unitCmd::KeyStartScript);
            Con::evaluateText(script.c_str());
            if (character.getCmdCount() == 0 || command.getCategory() != unitCmd::CategoryAnimation ||
                command.getCode() != code || command.mClientExecCount != 0)
                return;
        }
        if (code == kCodeSequenceAt)
        {
            const float start = command.getParamF(23);
            const String name = command.getParamS(22);
            // A start other than zero sets the pose and ends the command in the same tick, with no
            // waiting for the end of the sequence.
            if (start != 0.0f)
            {
                setPrimaryAnimation(name.c_str(), 0.0f, true, true, start, true, false);
                character.popFirstCmd();
                return;
            }
            // The replacement carries over the name and the optional parameters 1, 2 and 27, which
            // the kCodeSequence branch and the end test read. An option added there must be copied
            // here too.
            unitCmd sequence(kCodeSequence, unitCmd::CategoryAnimation);
            sequence.setParamS(22, name);
            if (command.hasParam(2))
                sequence.setParam(2, 1);
            if (command.hasParam(27))
                sequence.setParam(27, 1);
            if (command.hasParam(1))
                sequence.setParam(1, command.getParam(1));
            character.addCmd(sequence);
            character.popFirstCmd();
            return;
        }
        if (code == kCodeSequence)
        {
            const String name = command.getParamS(22);
            if (!hasSequence(name.c_str()))
                CIO::warning("%s - predefined animation wasn't found: %s", kAnimCmds, name.c_str());
            // The blend time is stored in thousandths, so 250 becomes 0.25. Without the parameter,
            // -1 is passed, the same value the typed animations use.
            const float blend = command.hasParam(1) ? float(command.getParam(1)) / 1000.0f : -1.0f;
            setPrimaryAnimation(name.c_str(), blend, !command.hasParam(27), true, 0.0f, false, false);
            // Replaces the type left by the previous animation. If a death type stayed here, the
            // end of this sequence would fire onDeathAnimEnd.
            mCurrentAnimType = kNamedSequenceType;
            ++command.mClientExecCount;
            return;
        }
        // Negative codes other than the two handled above have no animation and are dropped at
        // once.
        if (code < 0)
            complete = true;
        else
        {
            const std::int32_t variant = command.hasParam(0) ? command.getParam(0) : 0;
            const String name = buildAnimationName(code, variant);
            // Stays -1 when there is no shape instance, so the branches below that use
            // mShapeInstance are reached only when it exists.
            const std::int32_t sequence = mShapeInstance && name != "<not_required>"
                                              ? mShapeInstance->getShape()->getSequenceIndex(name)
                                              : -1;
            // Tested before the index, so an animation the unit does not need completes silently
            // instead of being reported as not found.
            if (name == "<not_required>")
                complete = true;
            else if (sequence < 0)
            {
                CIO::warning("%s - sequence not found: %s", kAnimCmds, name.c_str());
                complete = true;
            }
            else if (mShapeInstance->getShape()->sequences[std::size_t(sequence)].testFlags(TSShape::Cyclic))
            {
                // A cyclic sequence has no end to wait for, so a typed animation that turns out to
                // be cyclic is reported and dropped instead of played.
                CIO::warning("%s - sequence is cyclic: %s", kAnimCmds, name.c_str());
                complete = true;
            }
            else if (!playAnimation(code, variant, true, true, -1.0f))
                complete = true;
            else
            {
                // Comes after playAnimation has succeeded, because the test looks at the unit's
                // current animation, which must already be the attack's own.
                markMultiPenAttack(*this, code, character);
                ++command.mClientExecCount;
                return;
            }
        }
    }
    else
    {
        // A named sequence may be cyclic and would never reach an end. This flag lets it count as
        // over, so it keeps playing while the queue moves on.
        if (isPrimarySequenceCyclic())
            mCyclicStarted = true;
        const bool triggersPending = mShapeInstance && !mShapeInstance->noTriggersPending();
        // Pending triggers hold the command even at the last frame, so popping it does not cut off
        // their effects. Parameter 2 holds it without limit: this method will not complete such a
        // command, and something else has to remove it.
        if ((!isPrimaryAnimationAtEnd() && !mCyclicStarted) || triggersPending || command.hasParam(2))
        {
            ++command.mClientExecCount;
            return;
        }
        complete = true;
    }
    if (!complete)
        return;
    // Looks at the animation the unit has been playing, not at the command's code, and runs while
    // the command is still first in the queue.
    if (mCurrentAnimType == kDeathAnimation)
        character.callCharCallback("onDeathAnimEnd", "");
    // Read into a local because the command no longer exists after the pop, while the model is
    // rebuilt only after it.
    const bool rebuild = command.hasParam(26) && command.getParam(26) == 1;
    if (command.hasParam(kKeySwapPlaces))
        swapPlacesWithAttackTarget(*this, character);
    character.popFirstCmd();
    if (rebuild)
        updateModel();
}

namespace
{
/// Keeps the ids of the unit's projectiles still flying; true while any is,
/// the unit idling meanwhile.
bool waitForProjectiles(RTSUnit& unit, CCharacterCommon& character)
{
    // Projectiles that hit or expired no longer hold the unit up.
    const auto gone = [](std::uint32_t id)
    {
        const auto* projectile = dynamic_cast<const Projectile*>(Sim::lookupObjectById(SimObjectId(id)));
        return !projectile || projectile->isFinished();
    };
    // A reference, so the erase below shortens the unit's own list and finished projectiles are
    // not looked up again next tick.
    std::vector<std::uint32_t>& ids = unit.mProjectileIds;
    ids.erase(std::remove_if(ids.begin(), ids.end(), gone), ids.end());
    auto* rules = dynamic_cast<CCharacter*>(&character);
    if (!ids.empty())
    {
        // A unit knocked down while its projectiles fly stays down; the wait itself goes on either
        // way.
        if (!rules || !rules->isKnockedDown())
        {
            std::int32_t type = 0;
            std::int32_t variant = 0;
            unit.getIdleChoice(type, variant);
            unit.playAnimation(type, variant, true, false, -1.0f);
        }
        return true;
    }
    // Reached once no projectile is left. Only a controlled character has its combat target reset
    // to -1.
    if (rules && rules->isControlled())
        rules->setCombatTarget(-1);
    return false;
}
} // namespace

// Handles the first command only, once per tick and side. Interactions are carried out by
// whichever side comes first and collision is resumed on the server; the other commands belong to
// the client, which pops them when their wait or action is done.
void RTSUnit::handleMiscCmds(CCharacterCommon& character)
{
    if (character.getCmdCount() == 0)
        return;
    unitCmd& command = character.getCmd(0);
    if (command.getCode() == unitCmd::CodeInteract)
    {
        // Whichever side meets it first.
        ++(isServerObject() ? command.mServerExecCount : command.mClientExecCount);
        auto* rules = dynamic_cast<CCharacter*>(&character);
        SimObject* target = findInteractTarget(command);
        // The target is looked up before the pop, since command is gone afterwards. Popping before
        // doInteract means that commands the interaction queues are not mixed up with this one.
        character.popFirstCmd();
        if (!target)
            CIO::warning("%s - CMD_INTERACT, couldn't resolve target object.", kMiscCmds);
        else if (rules)
            rules->doInteract(target);
        return;
    }
    // The server leaves every other code in the queue for the client side to finish.
    if (isServerObject())
    {
        ++command.mServerExecCount;
        if (command.getCode() == unitCmd::CodeEnableCollision)
        {
            resumeCollision();
            character.popFirstCmd();
        }
        return;
    }
    ++command.mClientExecCount;
    const std::uint32_t now = Sim::getCurrentTime();
    const auto idleWhileWaiting = [&]()
    {
        // The count was raised just above, so 1 means the first client tick. Later ticks leave the
        // idle animation running instead of choosing a new one.
        if (command.mClientExecCount != 1 || !idleAllowedWhileWaiting(character))
            return;
        std::int32_t type = 0;
        std::int32_t variant = 0;
        getIdleChoice(type, variant);
        playAnimation(type, variant, true, false, -1.0f);
    };
    switch (command.getCode())
    {
    case unitCmd::CodeBloodPool:
        createBloodPool();
        character.popFirstCmd();
        return;
    case unitCmd::CodeWaitProjectiles:
        // Asked again each tick; the command is popped on the first tick with no projectile left
        // in flight.
        if (waitForProjectiles(*this, character))
            return;
        character.popFirstCmd();
        return;
    case unitCmd::CodeUpdateModel:
        // With parameter 16 the rebuild waits until the primary thread has finished blending, so
        // the model is not replaced in mid-transition.
        if (command.hasParam(16) && mPrimaryThread && mPrimaryThread->isInTransition())
            return;
        updateModel();
        character.popFirstCmd();
        return;
    case unitCmd::CodeWaitCharacter:
    {
        idleWhileWaiting();
        const std::int32_t id = command.getParam(14);
        CCharacterCommon* other = findGameCharacter(id);
        if (!other)
        {
            CIO::warning("RTSUnit::handleMiscCmds() - id == CMD_WAIT_CHARACTER, waitChar %d not found.", id);
            character.popFirstCmd();
            return;
        }
        // The other character need not be idle now. If parameter 15 is 4000 and it last went idle
        // at 4200, it has finished what was waited for, even if new commands have arrived since.
        const bool emptied = other->getCmdCount() == 0 ||
                             std::int64_t(other->getIdleSince()) >= std::int64_t(command.getParam(15));
        // Two characters waiting for each other would otherwise both stand forever. The one whose
        // check runs first drops its wait.
        const bool mutual =
            other->getCmdCount() > 0 && other->getCmd(0).getCode() == unitCmd::CodeWaitCharacter &&
            other->getCmd(0).getCategory() == unitCmd::CategoryOther && other->getCmd(0).hasParam(14) &&
            other->getCmd(0).getParam(14) == character.getID();
        if (emptied || mutual)
            character.popFirstCmd();
        return;
    }
    case unitCmd::CodeUpdateBounds:
        syncBoundsToTwin();
        character.popFirstCmd();
        return;
    case unitCmd::CodeWaitTime:
    {
        idleWhileWaiting();
        const std::int64_t duration = command.getParam(15);
        const std::int64_t start = command.getParam(16);
        // With a start of 10000 and a duration of 500 the command ends at 10500; a negative
        // duration makes the start itself the deadline. The sum is made in 64 bits so that it
        // cannot overflow.
        if (std::int64_t(now) >= (duration < 0 ? start : start + duration))
            character.popFirstCmd();
        return;
    }
    // Each phase puts its successor at index 1 and then pops itself, so the successor becomes
    // first and the commands behind keep their order. Phase 0 draws the type and sets the
    // deadline, 1 queues the start animation, 2 waits, and 3 queues the end animation.
    case unitCmd::CodeIdle:
    {
        // A command without its phase starts the chain.
        const std::int32_t phase = command.hasParam(18) ? command.getParam(18) : 0;
        unitCmd next(unitCmd::CodeIdle, unitCmd::CategoryOther);
        switch (phase)
        {
        case 0:
        {
            // The idle's animation is drawn apart from the dice.
            const CRandomSystem::PresentationScope presentation;
            CRandomSystem* random = CRandomSystem::get();
            next.setParam(18, 1);
            // The relative length becomes an absolute deadline here: at time 5000 a length of 3000
            // gives 8000, which phase 2 compares with the clock.
            next.setParam(17, std::int32_t(now) + command.getParam(16));
            next.setParam(19, random ? random->getInt(String("additionalIdleAnimTypes"), false) : 0);
            character.insertCmd(1, next);
            break;
        }
        case 1:
        {
            // Copying the command carries the deadline and the drawn type along. The counters came
            // with it and are already raised, so they are reset to let phase 2 see its own first
            // tick.
            next = command;
            next.setParam(18, 2);
            next.mClientExecCount = 0;
            next.mServerExecCount = 0;
            const unitCmd start = idlePart(command.getParam(19), 0);
            // Both go in at index 1, so the one inserted last comes first: after the pop the queue
            // holds the start animation, then phase 2.
            character.insertCmd(1, next);
            character.insertCmd(1, start);
            break;
        }
        case 2:
            if (std::int64_t(now) < std::int64_t(command.getParam(17)))
            {
                if (command.mServerExecCount == 1)
                    playAnimation(kIdleAnimation, command.getParam(19) * 1000 + 100, true, false, -1.0f);
                return;
            }
            next.setParam(18, 3);
            next.setParam(19, command.getParam(19));
            character.insertCmd(1, next);
            break;
        case 3:
            character.insertCmd(1, idlePart(command.getParam(19), 2));
            break;
        default:
            return;
        }
        character.popFirstCmd();
        return;
    }
    case unitCmd::CodeTeleportAnimated:
    {
        auto* rules = dynamic_cast<CCharacter*>(&character);
        if (!command.hasParam(30))
        {
            // The phase is set before the insert below, which moves this command back one place.
            // The sequence then plays to its end before the teleport comes up again as phase 1.
            command.setParam(30, 1);
            if (command.hasParamS(22))
            {
                unitCmd sequence(kCodeSequence, unitCmd::CategoryAnimation);
                sequence.setParamS(22, command.getParamS(22));
                character.insertCmd(0, sequence);
            }
            return;
        }
        // A copy, because both phases remove the command from the queue and still read its
        // parameters afterwards.
        const unitCmd teleport = command;
        switch (teleport.getParam(30))
        {
        case 1:
        {
            // The cost is limited to what the character can have: 12 with a maximum of 8 spends 8,
            // and a negative cost spends nothing.
            if (rules && teleport.hasParam(31))
                rules->spendAP(std::clamp(teleport.getParam(31), 0, rules->getMaxAP()));
            // Teleporting clears the queue; the command comes back for its last phase.
            character.TeleportTo({teleport.getParam(10), teleport.getParam(11), teleport.getParam(12)});
            unitCmd last = teleport;
            last.setParam(30, 2);
            last.mClientExecCount = 0;
            last.mServerExecCount = 0;
            character.addCmd(last);
            return;
        }
        case 2:
            character.popFirstCmd();
            // Turning waits for this phase because the direction depends on where the character
            // stands after the teleport. If the other character or its client unit is missing, the
            // turn is skipped.
            if (rules && teleport.hasParam(14))
                if (CCharacterCommon* other = findGameCharacter(teleport.getParam(14)))
                    if (RTSUnit* otherUnit = other->getClientUnit(false))
                        rules->rotateTo(otherUnit->getPosition().x, otherUnit->getPosition().y);
            if (teleport.hasParamS(3))
            {
                unitCmd sequence(kCodeSequence, unitCmd::CategoryAnimation);
                sequence.setParamS(22, teleport.getParamS(3));
                character.addCmd(sequence);
            }
            return;
        default:
            CIO::warning("%s - incorrect cmd state.", "RTSUnit::handleMiscCmds");
            character.popFirstCmd();
            return;
        }
    }
    case unitCmd::CodeSetAmbient:
        setAmbientState(false);
        character.popFirstCmd();
        return;
    default:
        // Everything else waits for its owner.
        return;
    }
}

// Does its work in a single pass on whichever side reaches the command first, since popping it
// keeps the other side from repeating it.
void RTSUnit::handleEquipmentCmds(CCharacterCommon& character)
{
    if (character.getCmdCount() == 0)
        return;
    unitCmd& command = character.getCmd(0);
    if (isServerObject())
        ++command.mServerExecCount;
    else
        ++command.mClientExecCount;
    auto* rules = dynamic_cast<CCharacter*>(&character);
    if (!rules)
        return;
    switch (command.getCode())
    {
    case unitCmd::CodeUnequipItem:
        rules->unequipItem(std::uint32_t(command.getParam(20)));
        break;
    case unitCmd::CodeEquipItem:
    {
        const ItemList* inventory = rules->getInventoryConst();
        const std::int32_t index = command.getParam(5);
        CInvItem item;
        // Copied out of the list, so the item stays valid while equipItem works on the inventory.
        // An index out of range leaves the default item, which the next test is there to catch.
        if (inventory && index >= 0 && std::size_t(index) < inventory->size())
            item = (*inventory)[std::size_t(index)];
        if (item.id == 0 || item.id == CInvItem::EmptyId)
        {
            // Met again on every tick it would hold up the whole queue.
            CIO::error("RTSUnit::handleEquipmentCmds() - target inv item is null!");
            break;
        }
        const std::int32_t slot = command.hasParam(6) ? command.getParam(6) : kDefaultEquipSlot;
        rules->equipItem(item, slot, command.hasParam(0) && command.getParam(0) == 1);
        // The usage mode belongs to the slot, so it is set after the item is in place, and only
        // for weapon slots.
        if (CCharacter::isWeaponSlot(slot) && command.hasParam(24))
            rules->setSlotUsageMode(slot, command.getParam(24));
        refreshHud(*rules);
        break;
    }
    case unitCmd::CodeUseItem:
        rules->useItem(command.getParam(5));
        break;
    case unitCmd::CodeReloadWeapon:
    {
        const ItemList* inventory = rules->getInventoryConst();
        if (!inventory)
        {
            CIO::warning("%s - no inventory to reload from.", "RTSUnit::handleEquipmentCmds");
            break;
        }
        const std::int32_t slot = command.getParam(6);
        for (std::size_t i = 0; i < inventory->size(); ++i)
        {
            // A copy again, as reloading may change the list being walked. For the same reason the
            // loop stops after the first match instead of going on.
            const CInvItem ammo = (*inventory)[i];
            // Only ammunition matching the last used kind is taken. If the inventory has none, the
            // loop ends without a reload and the command is still popped.
            if (ammo.id != rules->getLastAmmo().id || !ammo.sameItem(rules->getLastAmmo()))
                continue;
            rules->reloadWeapon(ammo, slot, true);
            refreshHud(*rules);
            std::int32_t activeSlot = -1;
            if (RTSUnit* ghost = character.getClientUnit(false))
                if (const CInvItem* weapon = rules->getActiveWeapon(false, &activeSlot))
                    ghost->showWeaponMeshes(*weapon, rules->getSlotUsageMode(activeSlot));
            break;
        }
        break;
    }
    case unitCmd::CodeClearEquippedItem:
        if (command.hasParam(6) && command.getParam(6) >= 0 && command.getParam(6) < kSlotCount)
            rules->clearSlot(command.getParam(6));
        break;
    default:
        // Returns past the pop, so a code this method does not know stays first in the queue.
        return;
    }
    // Reached by every handled code, including those that failed, so a failed equip or reload is
    // not tried again on the next tick.
    character.popFirstCmd();
}

// The animation triggers of a unit: the frames of its sequences at which a
// blow is resolved, a hit lands, a projectile leaves the hand, a body falls
// or a foot touches the ground. The turn-based combat of the characters is
// played out here in step with what the player sees.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/itemList.h"
#include "krn_common/randomSystem.h"
#include "krn_common/unitCmd.h"
#include "qnr/fx/particleEmitter.h"
#include "qv/attackData.h"
#include "qv/character/character.h"
#include "qv/combat/attackObject.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"
#include "qv/screens/windowManager.h"
#include "qv/units/animationSystem.h"
#include "qv/units/audioSystem.h"
#include "qv/units/rtsUnit.h"
#include "sfx/sfxProfile.h"
#include "sfx/sfxSystem.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Prefix of the log messages, shared by the handlers so that their warnings can be found under one
// name.
constexpr const char* kTriggers = "RTSUnit::handleTriggers";
constexpr std::int32_t kLastTrigger = 32;
// Triggers above this number and up to kLastTrigger have no handler; handleTriggers only logs them
// when they are set.
constexpr std::int32_t kLastHandledTrigger = 11;

// Animation types the triggers queue.
constexpr std::int32_t kBlockAnimation = 7;
// These two are sent to the defender as commands by resolveBlowAtTrigger, while the combat idle
// below is played directly on the attacker.
constexpr std::int32_t kDodgeAnimation = 8;
constexpr std::int32_t kCombatIdle = 1;

// Attack effects read here.
constexpr std::int32_t kEffectShieldBreak = 13;
// Both effects are looked up with findEffect while an impact is being resolved. The shield break
// may also come from the second attack named in the hit data.
constexpr std::int32_t kEffectImpale = 14;

/// The record of the attack in progress, or null (logged) for an unknown one.
const AttackData* triggerAttackData(const AttackObject& attack)
{
    // A missing controller gives null too, so callers must be ready for an attack without a
    // record.
    const CGC* controller = CGC::get();
    return controller ? controller->getAttackData(attack.mAttackIndex) : nullptr;
}

bool triggerIsAreaAttack(const AttackData& data)
{
    // For these two types the victim is chosen anew by index at each blow or impact, where other
    // attacks keep the target they have.
    return data.attackType == AttackData::CharCentricFixed || data.attackType == AttackData::CharCentricDir;
}

AudioRequest triggerSound(std::int32_t kind, std::int32_t key0, std::int32_t key1 = 0, std::int32_t key2 = 0)
{
    // The kind and first key go in through the constructor and the other two keys are set
    // afterwards; a caller that needs no more than one key leaves them at 0.
    AudioRequest request(kind, key0);
    request.keys[1] = key1;
    request.keys[2] = key2;
    return request;
}

void triggerPlaySound(const RTSUnit& unit, const AudioRequest& request)
{
    // Without an audio system the request is dropped silently. The sound is placed at the unit's
    // transform.
    if (CAudioSystem* audio = CAudioSystem::get())
        (void)audio->playAudio(request, &unit.getTransform(), -1.0f);
}

// The shot or throw changed what the hands hold (an arrow gone off the
// string, a thrown weapon out of the hand): the hand slots are redrawn, or
// an emptied hand would keep the picture of what left it. The active slot
// is left as it is: a copy of a thrown weapon may be on its way into it.
void triggerRefreshHud(const CCharacter& character)
{
    // Characters the player does not control skip the redraw, so the callers need not ask who is
    // shooting.
    if (!character.isControlled())
        return;
    if (CWindowManager* windows = CWindowManager::get())
        windows->updateInterface(true, false);
}

Point3F triggerNormalised(Point3F vector)
{
    // The vector came in by value, so the caller's own copy keeps its length.
    vector.normalizeSafe();
    return vector;
}

/// Turns a vector about the vertical axis; a positive angle (degrees)
/// increases its heading atan2(x, y).
Point3F triggerTurned(const Point3F& vector, float degrees)
{
    // For example, (0, 1, 0) has heading 0; turned by 90 degrees, the cosine is 0 and the sine 1,
    // which gives (1, 0, 0) with heading 90. The height is passed through unchanged.
    const float radians = degrees * float(M_PI) / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return Point3F(vector.x * c + vector.y * s, -vector.x * s + vector.y * c, vector.z);
}

/// 0, -1, 1, -2, 2, ... for the projectiles of one launch.
std::int32_t triggerSpreadStep(std::int32_t index)
{
    if (index == 0)
        return 0;
    // Odd indices go to the negative side and even ones to the positive: index 3 gives -(3 + 1) /
    // 2 = -2 and index 4 gives 4 / 2 = 2. The first projectile thus stays on the centre line and
    // the others fan out evenly.
    return index % 2 ? -(index + 1) / 2 : index / 2;
}

/// The chance of a combat bark, read once from script and kept.
float combatBarkChance()
{
    // The static is initialised at the first call, so a change to the script variable after that
    // has no effect until the program is started again. The default is 10, used as a percentage by
    // the caller.
    static const float chance = Con::getVariableFloat("$AI_phraseCombatGenericChance", 10.0f);
    return chance;
}

/// The next value of the named random deck; 0 without the random system.
std::int32_t triggerDeckValue(const char* name)
{
    CRandomSystem* random = CRandomSystem::get();
    return random ? random->getInt(String(name), false) : 0;
}

/// The object named by a script global, or null.
SimObject* triggerNamedObject(const char* variable)
{
    const char* name = Con::getVariableText(variable);
    // An unset and an empty variable are treated alike: no lookup is made.
    return name && *name ? Sim::lookupObject(name) : nullptr;
}

/// A script text with the sequence name quoted and the occurrence index.
void triggerScriptHook(const char* function, const char* sequence, std::int32_t occurrence)
{
    (void)Con::evaluateFormatted("%s(%s, %d);", function, Con::quoteScriptString(sequence).c_str(),
                                 occurrence);
}
} // namespace

// ---- Entry ----------------------------------------------------------------------------

void RTSUnit::handleTriggers(CCharacterCommon& common)
{
    // Triggers live on the shape instance, so without one there is nothing to read or take off.
    if (!mShapeInstance)
        return;
    TSShapeInstance& shape = *mShapeInstance;
    // A raised trigger is always taken off, effect or not, so it never repeats.
    const auto acknowledge = [&shape](std::int32_t number)
    {
        if (shape.getTriggerState(number, false))
            shape.consumeTrigger(number);
    };
    auto* character = dynamic_cast<CCharacter*>(&common);
    const CWindowManager* windows = CWindowManager::get();
    const bool inDialogue = windows && windows->isInDialogue();
    // Without a usable character, or during a dialogue, the triggers are taken off with no effect.
    // If they were left raised, blows and sounds from that time would go off together at the first
    // update afterwards.
    if (!character || inDialogue)
    {
        if (!character)
            CIO::warning("%s - nullptr unit or character!", kTriggers);
        for (std::int32_t number = 1; number <= kLastTrigger; ++number)
            acknowledge(number);
        return;
    }
    // The ascending order matters when several triggers are raised in one update: the blow (3) is
    // resolved before the impact (4), which looks for the attempt recorded for the target.
    for (std::int32_t number = 1; number <= kLastHandledTrigger; ++number)
    {
        if (!shape.getTriggerState(number, false))
            continue;
        // The count is read before the trigger is acknowledged further down, so it does not
        // include the present firing. The blood and sound hooks pass it to script to tell repeated
        // triggers of one sequence apart.
        const std::int32_t occurrence = shape.getConsumedCount(number);
        switch (number)
        {
        case 1:
        {
            // The idle is chosen anew from the unit's present state, so a finished action falls
            // back to the stance that fits now and not to the one it started from.
            std::int32_t type = 0;
            std::int32_t variant = 0;
            getIdleChoice(type, variant);
            playAnimation(type, variant, true, false, -1.0f);
            break;
        }
        case 2:
            varyIdleAtTrigger(*character);
            break;
        case 3:
            resolveBlowAtTrigger(*character);
            break;
        case 4:
            landHitAtTrigger(*character);
            break;
        case 5:
            launchAtTrigger(*character);
            break;
        case 6:
        {
            const ItemList& equipment = character->getEquipment();
            // The size is tested before the slot is indexed, as the equipment list may be shorter
            // than the armour slot. An empty slot or another material counts as unarmoured, giving
            // key 0 instead of 1.
            const std::int32_t armoured = equipment.size() > std::size_t(CCharacterCommon::ArmourSlot) &&
                                                  equipment[CCharacterCommon::ArmourSlot].isSet() &&
                                                  equipment[CCharacterCommon::ArmourSlot].isMaterialType(1)
                                              ? 1
                                              : 0;
            // Without a datablock the fall is still played, only with no keyword set on the
            // request.
            AudioRequest request = triggerSound(AudioRequest::KindMovement, armoured);
            if (!mDataBlock)
                CIO::warning("%s - can't find a datablock.", kTriggers);
            else
                request.keywords[0] = armoured ? mDataBlock->soundArmouredBodyFallKeyword
                                               : mDataBlock->soundLightBodyFallKeyword;
            triggerPlaySound(*this, request);
            break;
        }
        case 7:
        {
            // Key 2 sets footsteps apart from the two body falls, which use keys 0 and 1 of the
            // same movement kind.
            AudioRequest request = triggerSound(AudioRequest::KindMovement, 2);
            if (mDataBlock)
                request.keywords[0] = mDataBlock->soundFootstepKeyword;
            triggerPlaySound(*this, request);
            break;
        }
        case 8:
            // The scope is declared in the if statement itself so that it already covers the draw
            // in the condition and lasts to the end of the block. About half of these triggers
            // stay silent.
            if (const CRandomSystem::PresentationScope presentation;
                CRandomSystem::testChance(50.0f, 0.0f, 100.0f))
            {
                // The voice key is 2 for a creature type other than 0; for type 0 it is 1 for a
                // male character and 0 otherwise.
                const std::int32_t voice =
                    character->getCreatureType() != 0 ? 2 : (character->isMale() ? 1 : 0);
                AudioRequest request = triggerSound(AudioRequest::KindExclamation, 2, voice, 1);
                if (mDataBlock)
                    request.keywords[0] = mDataBlock->soundGruntKeyword;
                triggerPlaySound(*this, request);
            }
            break;
        case 9:
            // Creature type 0 refreshes only its special meshes and type 1 its whole model; other
            // types do nothing here.
            if (character->getCreatureType() == 0)
                updateSpecialMeshes();
            else if (character->getCreatureType() == 1)
                updateModel();
            break;
        case 10:
            extraBloodAtTrigger(occurrence);
            break;
        case 11:
            // The script function must run before the lookup, since it is its chance to set
            // $es_datablock for this sequence and occurrence. If the variable names nothing, or
            // something that is not a sound profile, the cast gives null and no sound is played.
            if (const char* sequence = _getPrimarySeqName())
            {
                triggerScriptHook("useExtraSoundSettings", sequence, occurrence);
                auto* profile = dynamic_cast<SFXProfile*>(triggerNamedObject("$es_datablock"));
                if (SFXSystem* sfx = SFXSystem::getSingleton(); profile && sfx)
                    (void)sfx->playOnce(profile, &getTransform(), -1.0f);
            }
            break;
        default:
            break;
        }
        acknowledge(number);
        // Once an impact has been handled, a member of the player's party drops its combat target;
        // -1 stands for none. This happens after the handler, which may still need the target.
        if (number == 4 && character->isInPcParty())
            character->setCombatTarget(-1);
    }
    // This is the usual way out, and it spares the scan of the numbers without a handler.
    if (shape.noTriggersPending())
        return;
    for (std::int32_t number = kLastHandledTrigger + 1; number <= kLastTrigger; ++number)
        if (shape.getTriggerState(number, true))
            CIO::warning("%s - unhandled trigger %d is set.", kTriggers, number);
}

// ---- Trigger 2: idle variations and combat barks ---------------------------------------

void RTSUnit::varyIdleAtTrigger(CCharacter& character)
{
    // The trigger comes round with every loop of a standing unit's stance,
    // as often as the time it stands: its draws stay off the dice, or the
    // time a player takes would change the rolls of the fight.
    const CRandomSystem::PresentationScope presentation;
    // Nine times out of ten nothing changes, so variations stay rare although the trigger comes
    // often. The scope above also covers the deck draws and the bark chance further down. A
    // character with a shield keeps its plain stance.
    if (CRandomSystem::testChance(90.0f, 0.0f, 100.0f) || character.getShield())
        return;
    const bool inCombat = character.isInCombat();
    // A character fighting without an active weapon gets no variation; outside combat, empty hands
    // are no obstacle.
    if (!character.getActiveWeapon(false) && inCombat)
        return;
    const CWindowManager* windows = CWindowManager::get();
    // The stance is left alone while the inventory screen is open.
    if (windows && windows->getWindowState(WindowTable::InventoryScreen))
        return;
    const std::int32_t creature = character.getCreatureType();
    if (creature == 7 || creature == 8)
    {
        static constexpr const char* kAntDeck = "additionalAntAmbientAnims";
        CRandomSystem* random = CRandomSystem::get();
        // The deck is made the first time one of these creatures needs it. The hasRNG test keeps
        // later calls from replacing it and losing its state.
        if (random && !random->hasRNG(String(kAntDeck)))
            random->addRNG(String(kAntDeck), RandomDeck(1.0f, 2.0f, 2.0f, DeckInt, nullptr));
        playAnimation(inCombat ? 1 : 0, triggerDeckValue(kAntDeck), true, false, -1.0f);
    }
    else
    {
        std::int32_t type = 0;
        std::int32_t variant = 0;
        // The base choice is varied, not replaced: a deck value is added to the variant, so
        // variant 200 with a drawn 2 plays 202. The type itself stays as it was chosen.
        getIdleChoice(type, variant);
        if (type == 1)
        {
            if (variant == 0)
                variant += triggerDeckValue("additionalCombatAnims");
            else if (variant == 200)
                variant += triggerDeckValue("additionalCombatBolasAnims");
            else if (variant == 100)
                CIO::warning("%s - no additional combat anims for impaled chars.", kTriggers);
            else
                CIO::warning("%s - unknown mode for AS_COMBAT", kTriggers);
        }
        else if (type == 16)
            variant += triggerDeckValue("additionalIdleAnimVars");
        else if (type == 0)
        {
            // Only the base variant of type 0 is varied. Any other variant is played again as it
            // is, since adding to it could leave its own group.
            if (variant == 0)
                variant += triggerDeckValue("additionalAmbientAnims");
        }
        else
            CIO::warning("%s - trying different ambient for unknown anim state.", kTriggers);
        playAnimation(type, variant, true, false, -1.0f);
    }
    // Barks are for opponents in a fight; members of the player's party leave here.
    if (!inCombat || character.isInPcParty())
        return;
    // The chance is drawn first, then the character is asked whether it can speak. Marking it as
    // having spoken follows the phrase, so a failed draw leaves its speaking state untouched.
    if (CRandomSystem::testChance(combatBarkChance(), 0.0f, 100.0f) && character.canSpeak())
    {
        character.SayPhraseType("combat_generic");
        character.markSpoken();
    }
}

// ---- Trigger 3: the blow ------------------------------------------------------------------

void RTSUnit::resolveBlowAtTrigger(CCharacter& attacker)
{
    AttackObject* attack = attacker.getCurrentAttack();
    if (!attack)
        return;
    // The index is the count before this blow: 0 for the first, 1 for the second. It is counted
    // even if the attack turns out to have no target, so the numbering follows the animation.
    const std::int32_t victimIndex = attack->mBlowCount++;
    const AttackData* data = triggerAttackData(*attack);
    if (data && triggerIsAreaAttack(*data))
        attacker.setAreaAttackVictim(victimIndex);
    // The target is read after the area step, because choosing a victim may change it.
    CCharacter* target = attack->mTarget;
    if (!target)
        return;
    // An attempt already on record for this target is used again, not rolled a second time. A new
    // roll could contradict the outcome already shown, and landHitAtTrigger looks up the same
    // record.
    const AttackObject::Attempt attempt = attack->hasAttackAttemptResult(target->getID())
                                              ? attack->getAttackAttemptRecord(target->getID())
                                              : attack->tryToHit(target, false);
    const std::int32_t result = attempt.result;
    // Both results play the block, but they differ at the impact: HitShield still deals its damage
    // there, Block does not.
    const bool blocked = result == AttackObject::HitShield || result == AttackObject::Block;
    HitResult hit;
    attack->calcHitData(hit, target, true, false, blocked);
    // Only the dodge the attack's counter rule allows (an expert one, with a
    // weapon that reaches back) is answered: a counter of every dodge would
    // answer the answer too, without end.
    const bool counter = result == AttackObject::Dodge && target->getPartyID() != attacker.getPartyID() &&
                         attack->canCounterattack(attempt, hit);
    CGC* reports = CGC::get();
    // This becomes true only when the target really queues a defensive animation. A target that
    // cannot move to defend itself has the blow reported as a miss, and the attacker does not wait
    // for it.
    bool reacted = false;
    if (blocked)
    {
        if (target->canBlock())
        {
            target->addCmd(unitCmd(kBlockAnimation, unitCmd::CategoryAnimation));
            reacted = true;
        }
        else if (reports)
            reports->reportMiss(&attacker, target);
    }
    else if (result == AttackObject::Dodge)
    {
        if (target->canDodge())
        {
            if (reports)
                reports->reportDodge(&attacker, target, counter);
            // The fallback variants tell only front (-2) from elsewhere (-1). Creature type 0 gets
            // a finer choice, made from the attacker's sequence and the direction in which the
            // attacker stands.
            std::int32_t variant = target->isFrontChar(attacker) ? -2 : -1;
            const char* sequence = _getPrimarySeqName();
            const CAnimationSystem* animations = CAnimationSystem::get();
            if (target->getCreatureType() == 0 && sequence && animations)
                variant = animations->getDodgeVariationByDir(String(sequence),
                                                             target->getDirToTile(attacker.getGridPos()));
            unitCmd dodge(kDodgeAnimation, unitCmd::CategoryAnimation);
            dodge.setParam(0, variant);
            target->addCmd(dodge);
            reacted = true;
        }
        else if (reports)
            reports->reportMiss(&attacker, target);
    }
    // From here on someone is reacting; without a reaction there is nothing to wait for, answer or
    // count.
    if (!reacted)
        return;
    // The attacker is held until the target's animation is done, so that its next command does not
    // overlap the defence. The command carries the target's id and the time at which the wait
    // began.
    unitCmd wait(unitCmd::CodeWaitCharacter, unitCmd::CategoryOther);
    wait.setParam(14, target->getID());
    wait.setParam(15, std::int32_t(Sim::getCurrentTime()));
    attacker.addCmd(wait);
    // A counter is started after the attacker's wait is queued. Otherwise the follow-up flag is
    // cleared, so that the defence ends without an answering blow.
    if (counter)
        target->counterAttack(attacker);
    else
        target->setFollowUpFlag(false);
    // Blocks and dodges both count, but only if they were played out.
    target->addSuccessfulDefence();
}

// ---- Trigger 4: the impact ----------------------------------------------------------------

void RTSUnit::landHitAtTrigger(CCharacter& attacker)
{
    AttackObject* attack = attacker.getCurrentAttack();
    if (!attack)
        return;
    // Impacts are counted apart from blows, as one blow may be followed by several impacts. The
    // index is 0 for the first.
    const std::int32_t victimIndex = attack->mImpactCount++;
    const AttackData* data = triggerAttackData(*attack);
    if (!data)
        return;
    // In such an animation each impact has its own meaning. An area attack moves on to the victim
    // of that index; another attack stores the number of the impact, which is 1 for the first
    // because the count has already gone up.
    if (isCurrentAttackAnimationMultiPen(attacker))
    {
        if (triggerIsAreaAttack(*data))
            attacker.setAreaAttackVictim(victimIndex);
        else
            attack->mMultiPenIndex = attack->mImpactCount;
    }
    CCharacter* target = attack->mTarget;
    if (!target)
        return;
    // Without a record the impact goes on with a default attempt after the warning, so the code
    // below must cope with its result.
    AttackObject::Attempt attempt;
    if (attack->hasAttackAttemptResult(target->getID()))
        attempt = attack->getAttackAttemptRecord(target->getID());
    else
        CIO::warning("%s - character didn't attempt to defend. How so?", kTriggers);
    const std::int32_t result = attempt.result;
    // A dodged blow ends here with the sound of a miss: no hit data is gathered, no shield is
    // broken and no coating is used up.
    if (result == AttackObject::Dodge)
    {
        triggerPlaySound(*this, triggerSound(AudioRequest::KindMiss, 0));
        return;
    }
    HitData hit;
    target->gatherHitInfo(hit, *attack);
    // Feints and pushes touch the target without the weapon biting, so they skip the hit sound,
    // the sparks and the wear on the weapon.
    const bool noWeaponEffects = data->hasTag(AttackData::TagFeint) || data->hasTag(AttackData::TagPush);
    const String penNode = getPenNodeName(*attack);
    // The node's offset is turned by the unit's facing before it is added to the position, which
    // puts the point where the weapon is in the world. The sparks and both blood bursts start from
    // it.
    const Point3F strikePoint = getPosition() + getNodeOffset(penNode.c_str(), mFacing);
    RTSUnit* targetUnit = target->getClientUnit(false);

    const bool blocked = result == AttackObject::HitShield || result == AttackObject::Block;
    if (blocked && target->canBlock())
    {
        if (CGC* reports = CGC::get())
            reports->reportBlock(&attacker, target, hit.damage, hit.dr, attempt.passiveDefence);
        // Only a full Block by a parrying attack sends the swing back; a HitShield lets it run on.
        // The negative scale reverses the thread, for example -1.5 at an animation speed of 1.5,
        // and the forward flag is changed with it so that the two agree.
        if (data->parries && result == AttackObject::Block && mPrimaryThread)
        {
            // The blow recoils from the parry: the swing plays back.
            const CAnimationSystem* animations = CAnimationSystem::get();
            mPrimaryThread->setTimeScale(-(animations ? animations->getAnimationSpeed() : 1.0f));
            mPrimaryForward = false;
            mCyclicStarted = true;
        }
        if (!noWeaponEffects)
        {
            triggerPlaySound(*this, triggerSound(AudioRequest::KindHit, 3, attack->mWeapon.getHitType()));
            EmitterSlot& sparks = mEmitters[SparksSlot];
            sparks.position = strikePoint;
            // The axis points from the middle of the attacker's box through the strike point, so
            // the sparks fly away from the attacker.
            sparks.axis = triggerNormalised(strikePoint - getWorldBox().getCenter());
            sparks.start();
        }
    }

    const CGC* attacks = CGC::get();
    // A negative index means that there is no second attack. The controller is tested as well,
    // since the lookup goes through it.
    const AttackData* second =
        hit.secondAttackIndex >= 0 && attacks ? attacks->getAttackData(hit.secondAttackIndex) : nullptr;
    if (data->findEffect(kEffectShieldBreak, false) ||
        (second && second->findEffect(kEffectShieldBreak, false)))
    {
        std::int32_t slot = -1;
        // The meshes are hidden before the slot is cleared, because the shield pointer leads to
        // the item in that slot and its data would be gone afterwards. The stats follow the
        // clearing so that they no longer include the shield.
        if (CInvItem* shield = target->getShield(&slot))
        {
            if (targetUnit)
                targetUnit->hideShieldMeshes(*shield);
            target->clearSlot(slot);
            target->refreshStats();
            triggerRefreshHud(*target);
        }
    }

    bool push = data->hasTag(AttackData::TagPush) && !hit.pushForbidden && target->creatureIsPushApplicable();
    const TilePos& from = attacker.getGridPos();
    const TilePos& at = target->getGridPos();
    // The target is to land as far beyond its tile as the attacker is before it: an attacker at
    // (4, 5) and a target at (5, 5) give (6, 5). The floor stays that of the target.
    const TilePos destination{at.x + (at.x - from.x), at.y + (at.y - from.y), at.floor};
    // A target killed by an earlier impact of the same attack takes no further damage and does not
    // die twice.
    if (target->isAlive())
    {
        bool react = true;
        // When the same victim is struck again, only the first impact of the attack may start a
        // reaction, so a flurry does not restart the animation each time.
        if (target == attack->mLastVictim)
            react = victimIndex < 1;
        // A victim that will survive a blow with the first follow-up skips the ordinary reaction,
        // as it is moved back to its previous tile further down. One about to die keeps it.
        if (target->getHP() > hit.damage)
            react = react && !attacker.hasFollowUp1();
        if (push)
        {
            // The grid test comes first because passability is asked only for tiles that exist. If
            // the tile is free, the push replaces the reaction; if not, the push is dropped and
            // the target reacts on the spot.
            const bool open = gGameMap &&
                              gGameMap->isOnGrid(destination.x, destination.y, destination.floor) &&
                              gGameMap->getPassability(destination.x, destination.y, destination.floor);
            if (open)
                react = false;
            else
                push = false;
        }
        attack->mLastVictim = target;
        if (result == AttackObject::Hit || result == AttackObject::HitShield)
        {
            target->onHit(hit, react);
            // Death is handled straight after the hit and only if this hit caused it, as the
            // target was alive on entry to this block.
            if (!target->isAlive())
                target->onDeath(hit, true, String());
        }
    }

    const bool impales = data->findEffect(kEffectImpale, false) != nullptr;
    if (impales)
        impaleAtTrigger(attacker, *target);

    std::int32_t weaponSlot = -1;
    // The weapon is looked up after the impaling, which empties the hand when the weapon stays in
    // the body. The sameItem test keeps the wear off some other weapon that has become active
    // since.
    CInvItem* weapon = attacker.getActiveWeapon(false, &weaponSlot);
    if (weapon && weapon->sameItem(attack->mWeapon) && hit.damage > 0 && !noWeaponEffects)
    {
        if (attack->mWeapon.properties[CInvItem::PropCoatingCharges] > 0)
        {
            --weapon->properties[CInvItem::PropCoatingCharges];
            triggerRefreshHud(attacker);
        }
        // Sharpening wears off only if the hit also did second damage, while a coating charge goes
        // with each impact that did any damage.
        if (hit.secondDamage > 0 && attack->mWeapon.properties[CInvItem::PropSharpened] > 0)
        {
            --weapon->properties[CInvItem::PropSharpened];
            triggerRefreshHud(attacker);
        }
    }

    // Asked again: the hit's reactions may have changed the target's body.
    targetUnit = target->getClientUnit(false);
    if ((result == AttackObject::Hit || result == AttackObject::HitShield) && hit.damage > 0 && targetUnit)
    {
        EmitterSlot& blood = targetUnit->mEmitters[BloodSlot];
        blood.position = strikePoint;
        // The main burst follows the direction from mPenPoint to the strike point, and the
        // secondary one sprays the opposite way.
        blood.axis = triggerNormalised(strikePoint - mPenPoint);
        blood.start();
        EmitterSlot& secondary = targetUnit->mEmitters[BloodSecondarySlot];
        secondary.position = strikePoint;
        secondary.axis = triggerNormalised(mPenPoint - strikePoint);
        secondary.start();
    }

    // An attack meant to impale whose record lacks the impale effect leaves the weapon in the
    // hand. The rest of the attack's animations are then dropped and the attacker returns to its
    // combat idle.
    if (data->hasTag(AttackData::TagImpale) && !impales)
    {
        attacker.removeAnimCmds();
        playAnimation(kCombatIdle, 0, true, false, 0.5f);
    }

    // Moving the target needs a living one and a clean Hit; a blow that got through a shield deals
    // damage but does not shift anyone.
    if (!target->isAlive() || result != AttackObject::Hit)
        return;
    CombatState& outcome = attacker.getCombatState();
    // The three cases exclude each other in this order, so a push is not carried out when the
    // attacker has either follow-up. The first sends the target back to the tile it came from.
    if (attacker.hasFollowUp1())
    {
        target->setMovingBackwards(false);
        target->setRunning(false);
        target->setBeingPushed(true);
        (void)target->MoveTo(target->getPrevGridPos(), MoveOptions());
        outcome.reactionKind = 0;
    }
    else if (attacker.hasFollowUp2())
    {
        // A blow in passing that lands ends the walk it paused: the struck
        // walker does not go on. The striker's step still ends the reaction.
        target->setMovingBackwards(false);
        target->setBeingPushed(false);
        target->getCombatState().aiEventFlag = false;
        outcome.reactionKind = 0;
    }
    else if (push)
    {
        target->setMovingBackwards(false);
        target->setRunning(false);
        target->setBeingPushed(true);
        // A member of the player's party is given the last flag in its move options; other victims
        // are not.
        MoveOptions options;
        options.last = target->isInPcParty();
        // The blow moves the victim, in whoever's turn: the player's own
        // character pushed in an enemy's turn is no order out of turn.
        options.ignoreCombatTurn = true;
        (void)target->MoveTo(destination, options);
    }
}

void RTSUnit::impaleAtTrigger(CCharacter& attacker, CCharacter& target)
{
    std::int32_t slot = -1;
    CInvItem* held = attacker.getActiveWeapon(false, &slot);
    // Both the weapon and its slot are needed: the slot is cleared below, so a weapon without a
    // valid slot is left where it is.
    if (!held || slot < 0)
        return;
    // A copy is taken because the pointer leads into the attacker's slot, which is cleared before
    // the mesh name is read.
    const CInvItem weapon = *held;
    // The weapon changes owner here: the target has it in its inventory before the attacker's slot
    // is emptied. This part is done even if the target has no client unit to show it on.
    target.addInvItem(weapon);
    hideWeaponMeshes(weapon);
    attacker.clearSlot(slot);
    triggerRefreshHud(attacker);
    String mesh = weapon.getMeshName();
    // The mesh for a weapon stuck in a body has the same name with the first letter changed:
    // "wspear" becomes "vspear". Names that start otherwise are used unchanged.
    if (!mesh.isEmpty() && mesh.c_str()[0] == 'w')
        mesh = String("v") + mesh.substr(1);
    RTSUnit* targetUnit = target.getClientUnit(false);
    if (!targetUnit || mesh.isEmpty())
        return;
    // The target's own weapon and shield are hidden before the stuck weapon is shown. The name of
    // that mesh is kept in mSpecialMeshName.
    if (const CInvItem* own = target.getActiveWeapon(false))
        targetUnit->hideWeaponMeshes(*own);
    if (const CInvItem* shield = target.getShield())
        targetUnit->hideShieldMeshes(*shield);
    (void)targetUnit->setMeshHidden(mesh.c_str(), false);
    targetUnit->mSpecialMeshName = mesh;
}

// ---- Trigger 5: the launch ----------------------------------------------------------------

void RTSUnit::launchAtTrigger(CCharacter& character)
{
    AttackObject* attack = character.getCurrentAttack();
    std::int32_t slot = -1;
    CInvItem* weapon = character.getActiveWeapon(false, &slot);
    // Both are required: the projectile takes its data from the attack and its shape and
    // ammunition from the weapon.
    if (!attack || !weapon)
        return;
    const AttackData* data = triggerAttackData(*attack);
    std::int32_t count = 1;
    float distance = 0.0f;
    float angle = 0.0f;
    if (data && data->hasTag(AttackData::TagMultishot))
    {
        // The weapon's special attack name picks an entry of the attack's table, and that entry
        // names the script function to call. A missing entry gives an empty name, which leads to
        // the error below.
        const auto found = data->animations.find(weapon->getSpecialAttackName());
        const String name = found == data->animations.end() ? String() : found->second;
        // The name comes from the attack table: only a plain script name is called.
        const bool gathered = Con::isScriptName(name.c_str()) &&
                              Con::evaluateFormatted("return SpecAttack_%s();", name.c_str()).getInt() != 0;
        if (!gathered)
            CIO::error("%s - couldn't gather attack data, SpecAttack_%s() is missing.", kTriggers,
                       name.c_str());
        // The globals are read after the script call because it is that call that fills them. If
        // $proj_num is not set the count is 0, which takes the path without projectiles below.
        count = Con::getVariableInt("$proj_num", 0);
        distance = Con::getVariableFloat("$proj_dist", 0.0f);
        angle = Con::getVariableFloat("$proj_angle", 0.0f);
    }
    const std::int32_t weaponClass = weapon->getWeaponClass();
    // The ammunition is copied now, since the loaded round is cleared from the weapon before the
    // end.
    const CInvItem ammo = weapon->getLoadedAmmo();
    // The count is cut to what the character has. Class 5 adds the loaded round to the matching
    // ones in the inventory, so three wanted shots with one spare round become min(3, 1 + 1) = 2.
    // Class 6 is limited by what is loaded, and class 7 counts the piece in the hand.
    if (weaponClass == 5)
        count = std::min(count, character.getItemCountExact(ammo) + 1);
    else if (weaponClass == 6)
        count = std::min(count, ammo.count);
    else if (weaponClass == 7)
        count = std::min(count, character.getItemCountExact(*weapon) + 1);

    CCharacter* target = attack->mTarget;
    // With no projectile to carry the attack, it is resolved at once: the attempt is rolled and
    // the hit or dodge applied here. Nothing is spent and no wait is queued.
    if (count < 1)
    {
        if (!target)
            return;
        const AttackObject::Attempt attempt = attack->tryToHit(target, false);
        if (attempt.result != AttackObject::Dodge)
        {
            HitData hit;
            target->gatherHitInfo(hit, *attack);
            target->onHit(hit, true);
            if (!target->isAlive())
                target->onDeath(hit, true, String());
        }
        else if (CGC* reports = CGC::get())
            reports->reportDodge(&character, target, false);
        return;
    }

    RTSUnit* targetUnit = target ? target->getClientUnit(false) : nullptr;
    Point3F aim;
    if (targetUnit)
        aim = targetUnit->getLosNodePosition(4);
    else
    {
        // Without a unit to aim at, the shot goes to the middle of the target tile. Tiles are
        // counted from a corner and the world from the map's centre: on a map 100 wide, tile 60
        // lies at 60 - 50 + 0.5 = 10.5. The height is then taken from the ground and raised a
        // little.
        const std::int32_t width = gGameMap ? gGameMap->getWidth() : 0;
        const std::int32_t height = gGameMap ? gGameMap->getHeight() : 0;
        aim = Point3F(float(attack->mTargetTile[0] - width / 2) + 0.5f,
                      float(attack->mTargetTile[1] - height / 2) + 0.5f, 0.0f);
        updateZPos(&aim);
        aim.z += 0.1f;
    }
    const Point3F origin = getLosNodePosition(4);
    const Point3F toAim = aim - origin;
    const String projectile = weapon->getProjectileName();
    for (std::int32_t i = 0; i < count; ++i)
    {
        // The step scales both the turn and the sideways distance. With an angle of 10, three
        // projectiles go at 0, -10 and 10 degrees; the first has step 0 and flies straight at the
        // aim.
        const float step = float(triggerSpreadStep(i));
        Point3F at = origin + (angle != 0.0f ? triggerTurned(toAim, angle * step) : toAim);
        createProjectile(at, projectile.c_str(), *attack, distance * step);
    }

    if (weaponClass == 5)
    {
        CInvItem round = ammo;
        round.count = 1;
        // The loop starts at 1 because one of the projectiles was the loaded round, which is
        // cleared from the weapon and not taken from the inventory.
        for (std::int32_t i = 1; i < count; ++i)
            character.removeInvItem(round);
        weapon->clearLoadedAmmo();
        // The next arrow is drawn once the shot is over; queued first, so
        // that the hand slot refreshed now says so.
        unitCmd reload(unitCmd::CodeReloadWeapon, unitCmd::CategoryEquipment);
        reload.setParam(6, slot);
        character.addCmd(reload);
        triggerRefreshHud(character);
        showWeaponMeshes(*weapon);
    }
    else if (weaponClass == 6)
    {
        CInvItem left = ammo;
        // All shots come out of the loaded ammunition: with 5 loaded and 2 fired, 3 stay in the
        // weapon. The inventory is not touched, and no reload is queued here.
        left.count -= count;
        if (left.count > 0)
            weapon->setLoadedAmmo(left);
        else
            weapon->clearLoadedAmmo();
        triggerRefreshHud(character);
        showWeaponMeshes(*weapon);
    }
    else if (weaponClass >= 0 && weaponClass <= 7)
    {
        // The copy outlives the clearing of the slot to which the weapon pointer leads. It is
        // needed afterwards to recognise another piece and to hide the right meshes.
        const CInvItem thrown = *weapon;
        CInvItem piece = thrown;
        piece.count = 1;
        // The piece in the hand goes with clearSlot, so only the extra ones thrown are removed
        // from the inventory.
        for (std::int32_t i = 1; i < count; ++i)
            character.removeInvItem(piece);
        // Another piece in the inventory (never the one in hand) takes its place.
        std::int32_t copy = -1;
        // The search comes after the removals, as they can shift the entries and the result is
        // kept as an index. The first match ends it, and -1 means that no piece is left.
        const ItemList& inventory = *character.getInventoryConst();
        for (std::size_t i = 0; i < inventory.size() && copy < 0; ++i)
            if (inventory[i].sameItem(thrown))
                copy = std::int32_t(i);
        hideWeaponMeshes(thrown);
        character.clearSlot(slot);
        character.refreshStats();
        triggerRefreshHud(character);
        if (copy >= 0)
        {
            // The command names the piece by its inventory index, the slot it is to fill and the
            // attack in progress.
            unitCmd equip(unitCmd::CodeEquipItem, unitCmd::CategoryEquipment);
            equip.setParam(5, copy);
            equip.setParam(6, slot);
            equip.setParam(24, attack->mAttackIndex);
            character.addCmd(equip);
        }
        else if (character.getActiveWeapon(false))
        {
            character.addCmd(unitCmd(unitCmd::CodeSetAmbient, unitCmd::CategoryOther));
            unitCmd model(unitCmd::CodeUpdateModel, unitCmd::CategoryOther);
            model.setParam(16, 1);
            character.addCmd(model);
        }
    }
    else
        CIO::warning("%s", "RTSUnit::handleTriggers() - unknown weapon class.");

    // The wait is queued after a reload or a new piece, so it comes behind them in the order of
    // commands.
    character.addCmd(unitCmd(unitCmd::CodeWaitProjectiles, unitCmd::CategoryOther));
    const std::int32_t fire = weaponClass == 5 ? 0 : 1;
    // Classes 5 and 6 have a firing sound each, with keys 0 and 1. Thrown weapons use the sound of
    // a miss instead.
    triggerPlaySound(*this, weaponClass == 5 || weaponClass == 6 ? triggerSound(AudioRequest::KindFire, fire)
                                                                 : triggerSound(AudioRequest::KindMiss, 0));
}

// ---- Trigger 10: the extra blood burst ----------------------------------------------------

void RTSUnit::extraBloodAtTrigger(std::int32_t occurrence)
{
    const char* sequence = _getPrimarySeqName();
    if (!sequence)
        return;
    // The script function runs first because the $eb_ variables read below are its results for
    // this sequence and occurrence.
    triggerScriptHook("useExtraBloodSettings", sequence, occurrence);
    EmitterSlot& slot = mEmitters[SecondBloodSlot];
    auto* data = dynamic_cast<ParticleEmitterData*>(triggerNamedObject("$eb_datablock"));
    // If script names no emitter data, the unit's own blood emitter is used.
    if (!data && mDataBlock)
        data = mDataBlock->emitters[RTSUnitData::BloodEmitter];
    // A running emitter is switched only if its data differs, which spares it a needless change.
    // Without an emitter yet, there is nothing to switch.
    if (ParticleEmitter* emitter = slot.emitter.getPointer();
        emitter && data && emitter->getDataBlock() != data)
        (void)emitter->onNewDataBlock(data, false);
    slot.startRate = Con::getVariableFloat("$eb_start_count", 1.0f);
    slot.endRate = Con::getVariableFloat("$eb_end_count", 1.0f);
    Point3F axis(0.0f, 0.0f, 0.0f);
    const char* direction = Con::getVariableText("$eb_dir");
    // All three numbers are required. A text such as "1 0" has already written x and y when the
    // scan stops short, so the axis is set back to zero.
    if (direction && std::sscanf(direction, "%g %g %g", &axis.x, &axis.y, &axis.z) != 3)
        axis = Point3F(0.0f, 0.0f, 0.0f);
    // Script gives the direction relative to the unit; turning it by the facing makes it a world
    // direction. The facing is in radians and is converted because triggerTurned takes degrees.
    slot.axis = triggerTurned(axis, mFacing * 180.0f / float(M_PI));
    const CAnimationSystem* animations = CAnimationSystem::get();
    const float speed = animations ? animations->getAnimationSpeed() : 1.0f;
    const std::int32_t duration = Con::getVariableInt("$eb_time", 1000);
    // The time is scaled by the animation speed, so 1000 at a speed of 1.5 becomes 1500. It is
    // held at 0 or above because converting a negative float to an unsigned integer is undefined.
    slot.duration = std::uint32_t(std::max(0.0f, float(duration) * speed));
    const char* node = Con::getVariableText("$eb_shape_node");
    // No name given results in -1, the value for no particular node.
    slot.node = node && *node ? findNode(node) : -1;
    // The burst is started last, once its rates, axis, duration and node are all in place.
    slot.start();
}

// A character's attack carried out: the action points paid, the attack
// prepared, its victims listed, the victim's reactions and the killing blow
// worked out, and the unit commands queued that play it. The unit's hit
// triggers resolve the blows later through the prepared attack.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "platform/platformTime.h"
#include "qv/character/character.h"
#include "qv/combat/attackObject.h"
#include "qv/combat/combatKitScript.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"
#include "qv/screens/windowManager.h"
#include "qv/units/audioSystem.h"
#include "qv/units/rtsUnit.h"

namespace
{
/// Animation commands of an attack (category 2).
constexpr std::int32_t kAttackAnimation = 5;
constexpr std::int32_t kKillingBlowAnimation = 6;
constexpr std::int32_t kFeintAnimation = 17;

// Falls back step by step: client unit, server unit, the world position of the character's tile,
// the origin. found reports whether a unit gave the position, so it is false for a tile position
// too.
Point3F unitPositionOf(const CCharacter& character, bool& found)
{
    RTSUnit* unit = character.getClientUnit(false);
    if (!unit)
        unit = character.getServerUnit(false);
    found = unit != nullptr;
    if (unit)
        return unit->getPosition();
    if (gGameMap)
        return gGameMap->tileToWorldCoord(character.getGridPos());
    return Point3F(0.0f, 0.0f, 0.0f);
}

// Appends one movement command to the attacker's queue: parameter 8 is the backwards flag, 10 to
// 12 the goal. Nothing moves here, so the order of calls is the order of play.
void queueSlide(CCharacter& attacker, const Point3F& point, bool backwards)
{
    unitCmd slide(unitCmd::CodeMoveNoMech, unitCmd::CategoryMovement);
    slide.setParam(8, backwards ? 1 : 0);
    slide.setParamF(10, point.x);
    slide.setParamF(11, point.y);
    slide.setParamF(12, point.z);
    attacker.addCmd(slide);
}
} // namespace

// The active item wins if it is a weapon; otherwise the first weapon found in slot order is taken.
// The pointer refers to the equipped item itself, not to a copy, so it must not be kept past a
// change of equipment. Without a weapon the result is null and the slot -1.
CInvItem* CCharacter::getFightingWeapon(std::int32_t* slotOut)
{
    std::int32_t slot = -1;
    CInvItem* active = getActiveWeapon(false, &slot);
    if (active && active->isValid() && active->isWeapon())
    {
        if (slotOut)
            *slotOut = slot;
        return active;
    }
    for (const std::int32_t weaponSlot : getWeaponSlots())
    {
        // The sign is tested before the cast, because a negative slot would turn into a huge
        // index.
        if (weaponSlot < 0 || std::size_t(weaponSlot) >= mEquipment.size())
            continue;
        CInvItem& item = mEquipment[std::size_t(weaponSlot)];
        if (item.isValid() && item.isWeapon())
        {
            if (slotOut)
                *slotOut = weaponSlot;
            return &item;
        }
    }
    if (slotOut)
        *slotOut = -1;
    return nullptr;
}

// On false, aim is left as it was. Shields count as melee, and that is tested first so that the
// weapon's melee check isn't asked about them.
bool CCharacter::getWeaponAim(const CInvItem& weapon, WeaponAim& aim) const
{
    if (!weapon.isValid() || (!weapon.isWeapon() && !weapon.isShield()))
        return false;
    aim.melee = weapon.isShield() || weapon.isWeaponMelee();
    aim.firstAllowedAttack = weapon.getFirstAllowedAttack();
    aim.animationKeyword = weapon.getSpecialAttackName();
    aim.modelKeyword = weapon.getMeshName();
    return true;
}

// Target, tile and direction are reset together, so no later attack can combine a new target with
// an old tile or direction.
void CCharacter::clearCombatTarget()
{
    setCombatTarget(-1);
    mTargetTile = {-1, -1, -1};
    mAreaAttackDir = 0;
}

// The kind of reaction chooses the tag, and the weapon must allow the attack found. Anything but
// an opportunity or interrupt reaction counts as a counterattack: a melee weapon of speed 4 looks
// for "counterattack4". Gives -1 when there is no such attack.
std::int32_t CCharacter::getReactionAttack(const CInvItem& weapon) const
{
    const CGC* controller = CGC::get();
    if (!controller)
        return -1;
    if (mCombatState.reactionKind == MovementEvent::KindOpportunity)
        return controller->getFirstAttackWithTag(AttackData::TagAoO, &weapon);
    if (mCombatState.reactionKind == MovementEvent::KindInterrupt)
        return controller->getFirstAttackWithTag(AttackData::TagInterrupt, &weapon);
    return controller->getFirstAttackWithTag(AttackData::weapToCounteratackTag(&weapon), &weapon);
}

// Pays for the attack, prepares it, foresees its outcome and queues the commands in playing order:
// approach, waits, blow, return. attacked turns false when an uncontrolled character can't pay or
// the attack data is missing. Damage isn't applied here; the hit triggers do that later through
// the current attack.
void CCharacter::combatAttack(bool& attacked)
{
    static constexpr const char* Origin = "CCharacter::combatAttack";
    attacked = true;
    const bool controlled = isControlled();
    if (controlled)
        (void)combatSelectAttackMode();
    mAreaVictimCount = 0;

    CInvItem* weapon = getActiveWeapon(true);
    // The later steps work on this copy, so they don't depend on the equipped item staying in
    // place. Without a weapon it is a default item, hence the isValid() tests further down.
    const CInvItem weaponCopy = weapon ? *weapon : CInvItem();
    // Ammunition is checked before the action points, so an attempt with an empty weapon costs
    // nothing.
    if (weapon && combatItems::lacksAmmunition(*weapon, mCurrentAttackIndex))
    {
        if (controlled)
        {
            combatKit::showMessage("msg_no_ammo");
            clearCombatTarget();
        }
        return;
    }

    const std::int32_t cost = weapon ? weapon->getAttackApCost(mCurrentAttackIndex, true) : 0;
    // Having exactly the cost is enough: 4 points pay for an attack of 4, but not for one of 5. An
    // attack without a weapon costs 0.
    if (getAP() < cost)
    {
        if (controlled)
        {
            combatKit::showMessage("msg_no_ap");
            clearCombatTarget();
        }
        else
            attacked = false;
        return;
    }
    // The points are spent before the interface is refreshed, so the player sees the reduced
    // number.
    spendAP(cost);
    CWindowManager* windows = CWindowManager::get();
    if (controlled && windows)
        windows->updateInterface(false, false);

    CCharacter* victim = getCombatTarget();
    // One attack object is made on first use and then reused; init clears the attempts of the
    // previous attack. Anything that must outlast the next attack needs its own copy.
    if (!mOwnAttack)
        mOwnAttack = std::make_shared<AttackObject>();
    AttackObject& attack = *mOwnAttack;
    attack.init(this, victim);
    attack.mAttackIndex = mCurrentAttackIndex;
    attack.mMultiPenIndex = 0;
    attack.mTargetTile[0] = mTargetTile.x;
    attack.mTargetTile[1] = mTargetTile.y;
    attack.mTargetTile[2] = mTargetTile.floor;
    attack.mTargetAngle = mAreaAttackDir;
    // This is a plain pointer, and mOwnAttack keeps the object alive behind it while the queued
    // animation plays.
    setCurrentAttack(&attack);

    const CGC* controller = CGC::get();
    const AttackData* data = controller ? controller->getAttackData(mCurrentAttackIndex) : nullptr;
    if (!data)
    {
        CIO::warning("%s - attack data not found", Origin);
        attacked = false;
        return;
    }
    // A push or feint with a ranged or throwing weapon sends off no projectile, while a melee
    // weapon with the force_ranged tag does. Projectiles skip the preview below, so they never
    // lead to a killing blow animation.
    const bool pushOrFeint = data->hasTag(AttackData::TagPush) || data->hasTag(AttackData::TagFeint);
    const bool projectile =
        weaponCopy.isValid() &&
        (((weaponCopy.isWeaponRanged() || weaponCopy.isWeaponThrowing()) && !pushOrFeint) ||
         (weaponCopy.isWeaponMelee() && data->hasTag(AttackData::TagForceRanged)));
    bool attackerFound = false;
    const Point3F attackerPos = unitPositionOf(*this, attackerFound);

    bool killingBlow = false;
    bool feint = false;
    std::int32_t feintOutcome = 0;
    if (victim && !projectile && victim->getCreatureType() == 0)
    {
        const auto faceAttacker = [&]() { victim->rotateTo(attackerPos.x, attackerPos.y); };
        if (data->hasTag(AttackData::TagImpale))
            faceAttacker();
        if (data->hasTag(AttackData::TagFeint) &&
            victim->creatureIsAttackEffectApplicable(AttackData::EffectFeint))
        {
            feint = true;
            faceAttacker();
            // A feint is rolled for real right away, because its animation depends on the outcome:
            // 0 missed, 1 hit, 2 critical hit.
            const AttackObject::Attempt attempt = attack.tryToHit(victim, false);
            if (attempt.result == AttackObject::Hit)
            {
                HitResult hit;
                attack.calcHitData(hit, victim, false, false, false);
                feintOutcome = hit.critical ? 2 : 1;
            }
        }
        else
        {
            // The preview consumes and records nothing, so an ordinary blow is still open when its
            // hit trigger comes. It serves to turn a blocking victim towards the attacker and to
            // foresee a killing blow.
            const AttackObject::Attempt preview = attack.tryToHit(victim, true);
            const bool blocked =
                preview.result == AttackObject::HitShield || preview.result == AttackObject::Block;
            if (blocked)
                faceAttacker();
            // A hit on the shield can still kill, a full block can't. Victims that are knocked
            // down, impaled or choking are left out and get the ordinary attack animation.
            if ((preview.result == AttackObject::Hit || preview.result == AttackObject::HitShield) &&
                !victim->isKnockedDown() && !victim->isImpaled() && !victim->isChoking())
            {
                HitResult hit;
                attack.calcHitData(hit, victim, true, false, blocked);
                // Both conditions are needed: a critical hit for 12 against 12 hit points
                // qualifies, one for 11 does not, nor does a plain hit for 50.
                if (hit.critical && hit.damage >= victim->getHP())
                {
                    // The animation is now settled, so the attempt is rolled for real at once. The
                    // attack keeps the first attempt against a victim, so later rolls can't
                    // replace it.
                    killingBlow = true;
                    (void)attack.tryToHit(victim, false);
                    faceAttacker();
                }
            }
        }
    }

    // A killing blow is struck from exactly the attack's range.
    bool approachBackwards = false;
    bool approached = false;
    Point3F victimPos = attackerPos;
    if (victim)
    {
        bool victimFound = false;
        victimPos = unitPositionOf(*victim, victimFound);
    }
    if (killingBlow && getCreatureType() == 0)
    {
        const float range = float(weaponCopy.getAttackRange(mCurrentAttackIndex));
        const Point3F toAttacker = attackerPos - victimPos;
        const float distance = std::hypot(toAttacker.x, toAttacker.y);
        // Differences up to 0.05 are not worth a step, and the test for a positive distance
        // prevents a division by zero when both stand on the same point.
        if (std::fabs(distance - range) > 0.05f && distance > 0.0f)
        {
            // The point lies on the line from victim to attacker, at the attack's range. With
            // range 2 and distance 2.5 the factor is 0.8 and the attacker closes in by 0.5; at
            // distance 1.5 it moves away by 0.5.
            const Point3F point = victimPos + toAttacker * (range / distance);
            // The direction is judged by the attacker's present facing, so this must come before
            // rotateTo below.
            approachBackwards = !isPointInFront(point);
            approached = true;
            queueSlide(*this, point, approachBackwards);
        }
    }

    if (victim)
        rotateTo(victimPos.x, victimPos.y);
    else if (gGameMap)
    {
        const Point3F tile = gGameMap->tileToWorldCoord(mTargetTile);
        rotateTo(tile.x, tile.y);
    }

    std::vector<CCharacter*> victims;
    // Types 1 to 3 are area attacks: type 1 spreads around the target tile, types 2 and 3 around
    // the attacker, and 3 is also turned by the chosen direction. Other types strike just the
    // combat target.
    if (data->attackType >= 1 && data->attackType <= 3 && weaponCopy.isValid())
    {
        const std::vector<TileOffset> offsets =
            data->attackType == 3 ? weaponCopy.getAreaAttackTilesDir(mCurrentAttackIndex, mAreaAttackDir)
                                  : weaponCopy.getAreaAttackTiles(mCurrentAttackIndex);
        const TilePos base = data->attackType == 1 ? mTargetTile : getGridPos();
        for (const TileOffset& offset : offsets)
        {
            // The offsets are relative: base (10, 12) with offset (1, -1) gives tile (11, 11).
            // Tiles outside the map are skipped before the occupant is read.
            const TilePos tile{base.x + offset.x, base.y + offset.y, base.floor + offset.floor};
            if (!gGameMap || !gGameMap->isTileInside(tile))
                continue;
            const CGameMap::Occupant occupant = gGameMap->getOccupant(tile.x, tile.y, tile.floor);
            if (occupant.type != CGameMap::OccupantCharacter)
                continue;
            CCharacter* found = findCharacter(occupant.id, Alive);
            // A character met on more than one tile is listed once, so it is not waited for or
            // notified twice.
            if (found && std::find(victims.begin(), victims.end(), found) == victims.end())
                victims.push_back(found);
        }
    }
    // The aimed target belongs to the list even when the area doesn't cover its tile.
    if (victim && std::find(victims.begin(), victims.end(), victim) == victims.end())
        victims.push_back(victim);

    for (CCharacter* each : victims)
        if (!each->isInCombat() || each->getCmdCount() > 0)
        {
            unitCmd wait(unitCmd::CodeWaitCharacter, unitCmd::CategoryOther);
            wait.setParam(14, each->getID());
            wait.setParam(15, std::int32_t(Platform::getVirtualMilliseconds()));
            addCmd(wait);
        }

    std::int32_t animationParam = mCurrentAttackIndex;
    // For creature type 6 the animation parameter is a direction code between the two tiles
    // instead of the attack index; 6 stands in when there is no victim.
    if (getCreatureType() == 6)
        animationParam = victim ? tileDirectionCode(victim->getGridPos(), getGridPos()) : 6;
    if (feint)
    {
        unitCmd play(kFeintAnimation, unitCmd::CategoryAnimation);
        play.setParam(0, feintOutcome);
        if (feintOutcome != 0)
            play.setParam(8, 1);
        addCmd(play);
    }
    else
    {
        unitCmd play(killingBlow ? kKillingBlowAnimation : kAttackAnimation, unitCmd::CategoryAnimation);
        play.setParam(0, animationParam);
        addCmd(play);
    }
    // Brings the attacker back to where it stood, in the opposite manner: after a forward approach
    // it returns backwards, after a backward one forwards. It is queued after the blow, so it
    // plays last.
    if (killingBlow && getCreatureType() == 0)
        queueSlide(*this, attackerPos, approached ? !approachBackwards : true);

    // The sound is placed at the client unit; without a unit or audio system the shot is prepared
    // silently.
    if (weaponCopy.isValid() && weaponCopy.getWeaponClass() == 5)
        if (RTSUnit* unit = getClientUnit(false))
            if (CAudioSystem* audio = CAudioSystem::get())
            {
                const MatrixF transform = unit->getTransform();
                (void)audio->playAudio(AudioRequest(AudioRequest::KindPrepareShot, 0), &transform, 0.0f);
            }

    // Whoever the attack reaches takes it as an act of hostility; a victim
    // that joins the fight may pull in more characters, so the list is kept.
    for (CCharacter* each : victims)
        each->onAttacked(this);

    // Reached only by attacks that were carried out; the early returns above leave the turn's list
    // unchanged.
    mAttacksThisTurn.push_back(mCurrentAttackIndex);
    mSpecialWeaponUsed = weaponCopy.isValid() && weaponCopy.isSpecialWeapon();
}

// The weapon goes to the character's inventory through addInvItem and leaves its slot; nothing is
// placed on the map here. Without an active weapon in a slot nothing changes.
void CCharacter::dropActiveWeapon()
{
    std::int32_t slot = -1;
    CInvItem* weapon = getActiveWeapon(false, &slot);
    if (!weapon || slot < 0)
        return;
    // The pointer refers to the slot's own item, which adding and clearing may change, so a copy
    // is handed on.
    const CInvItem dropped = *weapon;
    addInvItem(dropped);
    clearSlot(slot);
    // The client's body no longer shows the weapon in its hand.
    if (RTSUnit* unit = getClientUnit(false))
        unit->updateModel();
    // The stats are refreshed after the slot is cleared, so they no longer count the lost weapon.
    refreshStats();
    mActionWeaponSelected = false;
    // The emptied hand is redrawn empty, not with the weapon it lost.
    if (isControlled())
        if (CWindowManager* windows = CWindowManager::get())
            windows->updateInterface(true, false);
}

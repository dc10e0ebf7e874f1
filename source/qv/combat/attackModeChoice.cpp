// Which attack a character makes next: the three ordered candidate lists of
// a human fighter (priority, weapon-exclusive, normal), the short rules of
// special weapons, bolas, creatures, reactions and the controlled
// character, and the budget that pays for the choice.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/randomSystem.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"
#include "qv/items/invItemInfo.h"

namespace
{
// Tag bits of the game's tag table that have no name of their own yet.
constexpr std::int32_t kTagArterialStrike = 20;
constexpr std::int32_t kTagAimedTorso = 22;
constexpr std::int32_t kTagAimedArms = 23;
constexpr std::int32_t kTagAimedLegs = 24;
constexpr std::int32_t kTagWhirlwind = 25;
constexpr std::int32_t kTagDoubleTap = 26;
constexpr std::int32_t kTagCleave = 27;

// The index of the first attack with this tag for the weapon, or -1, which callers test before
// they use it. A missing controller also gives -1.
std::int32_t weaponAttack(std::int32_t tag, const CInvItem& weapon)
{
    const CGC* controller = CGC::get();
    return controller ? controller->getFirstAttackWithTag(tag, &weapon) : -1;
}

/// What every list needs first: target, weapon and profile. Null profile
/// (logged with the list's origin) when one is missing.
const CombatProfile* listStart(CCharacter& self, CCharacter*& target, CInvItem*& weapon, const char* origin)
{
    // Target and weapon are references to the caller's pointers, so the defaults filled in here
    // are what the list goes on to use. Callers may dereference both once the returned profile is
    // not null.
    if (!target)
        target = self.getCombatTarget();
    if (!weapon)
        weapon = self.getFightingWeapon();
    if (!target)
    {
        CIO::warning("%s - enemy is not found.", origin);
        return nullptr;
    }
    if (!weapon)
    {
        CIO::warning("%s - character has no weapon.", origin);
        return nullptr;
    }
    const CGC* controller = CGC::get();
    // The profile is found by the name stored on the character. It holds the thresholds that the
    // lists compare their chances with.
    const CombatProfile* profile = controller ? controller->getCombatProfile(self.getCombatProfile(), true) : nullptr;
    if (!profile)
        CIO::warning("%s - character has wrong combat profile. Can't find the %s profile.", origin,
                     self.getCombatProfile().c_str());
    return profile;
}

// Wraps the out-parameter call so that the lists can compare a single number. Whether the target
// would dodge is also computed but dropped here.
std::int32_t hitChance(CCharacter& self, CCharacter& target, std::int32_t attack, const CInvItem& weapon)
{
    std::int32_t chance = 0;
    bool dodge = false;
    CCharacter::getChanceToHit(&self, &target, attack, chance, dodge, -1, -1, &weapon);
    return chance;
}

std::int32_t averageDamage(CCharacter& self, CCharacter& target, std::int32_t attack, const CInvItem& weapon)
{
    std::int32_t low = 0;
    std::int32_t high = 0;
    self.getDamageOutput(attack, low, high, &weapon, nullptr, &target);
    // Integer division drops the half: 5 to 8 damage averages to 6.
    return (low + high) / 2;
}

/// The slot's protection less the item's damage; 0 when empty.
std::int32_t slotProtection(CCharacter& character, std::size_t slot)
{
    const ItemList& equipment = character.getEquipment();
    // The size test comes first because the equipment list may be shorter than the slot asked for.
    if (slot >= equipment.size() || !equipment[slot].isValid())
        return 0;
    return equipment[slot].getDamageReduction(true);
}

bool isRangedOrThrowing(const CInvItem& weapon)
{
    return weapon.isWeaponRanged() || weapon.isWeaponThrowing();
}
} // namespace

// The list is ordered by preference, so this takes the first entry that fits the budget and not
// the cheapest or the strongest. With costs 6, 4, 3 and a budget of 4 it returns the second
// attack. Entries of -1 are skipped, and -1 is the answer when nothing fits.
std::int32_t CCharacter::firstAffordableAttack(const std::vector<std::int32_t>& attacks, std::int32_t budget,
                                               const CInvItem& weapon)
{
    for (const std::int32_t attack : attacks)
        if (attack != -1 && weapon.getAttackApCost(attack, true) <= budget)
            return attack;
    return -1;
}

// ---- The candidate lists ------------------------------------------------------------

std::vector<std::int32_t> CCharacter::combatGetAvailablePriorityAttacksVec(CCharacter* target, CInvItem* weapon)
{
    // The order of the push_back calls below is the ranking, since firstAffordableAttack reads the
    // list from the front. Moving a block therefore changes how the fighter behaves even when its
    // conditions stay the same.
    std::vector<std::int32_t> list;
    const CombatProfile* profile =
        listStart(*this, target, weapon, "CCharacter::combatGetAvailablePriorityAttacksVec");
    if (!profile)
        return list;
    const CombatProfile& p = *profile;
    const TilePos& targetTile = target->getGridPos();
    const bool ranged = isRangedOrThrowing(*weapon);

    // A ranged or throwing fighter who is immobilized or cornered pushes only when the push
    // reaches the target and the weapon's ordinary reach (attack -1) does not.
    const std::int32_t push = weaponAttack(AttackData::TagPush, *weapon);
    if (ranged && (isImmobilized() || mCornered) && weapon->getFirstAllowedAttack() != -1 && push != -1 &&
        !reachesWithWeapon(targetTile, -1, weapon) && reachesWithWeapon(targetTile, push, weapon))
        list.push_back(push);

    // One aimed attack blocks the others: if the last attack was aimed, or one made this turn was,
    // the head, legs, torso and arms blocks below are all passed over.
    bool aimedBefore = mCombatState.lastAttackAimed;
    for (const std::int32_t made : mAttacksThisTurn)
        aimedBefore = aimedBefore || isAimedAttack(made);

    // Weapons without an aimed head attack may offer an arterial strike instead, which is then
    // judged by the same head thresholds.
    std::int32_t head = weaponAttack(AttackData::TagAimedHead, *weapon);
    if (head == -1)
        head = weaponAttack(kTagArterialStrike, *weapon);
    if (!aimedBefore && head != -1)
    {
        // Against a target on the ground the aimed head attack is listed without looking at the
        // hit chance.
        if (target->isKnockedDown())
            list.push_back(head);
        else
        {
            const std::int32_t thc = hitChance(*this, *target, head, *weapon);
            const bool hasHelmet = target->getEquipment().size() > 1 && target->getEquipment()[1].isValid();
            // Equipment slot 1 is read as the helmet and slot 3 as the body armour. An empty slot
            // counts as protection 0.
            const std::int32_t helmetProt = slotProtection(*target, 1);
            const std::int32_t armourProt = slotProtection(*target, 3);
            const CGC* controller = CGC::get();
            // Stays 0 unless the weapon's class has the passive knockdown effect, so the knockdown
            // route in the test below is closed to other weapons.
            const std::int32_t knockdown =
                controller && controller->findWeaponPassiveEffect(weapon->getWeaponClass(),
                                                                  AttackData::EffectKnockdown)
                    ? getChanceToWeaponPassiveEffect(head, weapon)
                    : 0;
            // Four separate routes lead to the head: no helmet, a helmet that is weak beside the
            // armour, a helmet but a high hit chance, or a likely knockdown. The weak-helmet test
            // halves with integer division: with armour 7 a helmet of 3 still counts as weak,
            // since 7 / 2 is 3, and one of 4 does not.
            if ((!hasHelmet && thc > p.thcReqAimedHead_noHelmet) ||
                (hasHelmet && helmetProt <= armourProt / 2 && thc > p.thcReqAimedHead_withHelmet) ||
                (hasHelmet && thc > p.thcReqAimedHead_withHelmet_highThc) ||
                (knockdown > 50 && thc > p.thcReqAimedHead_knockdown))
                list.push_back(head);
        }
    }

    // Knockdown is tested twice. Here a very high critical chance puts it ahead of the aimed body
    // attacks; further down a lower critical threshold together with a hit chance gives it a later
    // place. Both tests can pass and list it twice, which does not alter the choice because only
    // the first affordable entry counts.
    const std::int32_t knockdown = weaponAttack(AttackData::TagKnockdown, *weapon);
    if (knockdown != -1 && getChanceToCritical(this, target, knockdown, weapon) > p.cscReqKnockdown_highPriority)
        list.push_back(knockdown);

    const std::int32_t whirlwind = weaponAttack(kTagWhirlwind, *weapon);
    if (whirlwind != -1)
    {
        // A weapon without item info counts enemies at range 0.
        const InvItemInfo* info = weapon->getInfo();
        if (countEnemiesInReach(info ? info->range : 0) >= p.whirlwind_enemyRequired)
            list.push_back(whirlwind);
    }

    if (!aimedBefore)
    {
        const std::int32_t legs = weaponAttack(kTagAimedLegs, *weapon);
        if (legs != -1)
        {
            const std::int32_t thc = hitChance(*this, *target, legs, *weapon);
            const std::int32_t csc = getChanceToCritical(this, target, legs, weapon);
            // A ranged or throwing weapon needs both a good hit chance and a good critical chance
            // to aim at the legs. The dodger rules below are a second way in, open to every
            // weapon.
            bool take = ranged && thc > p.thcReqAimedLeg_hasRangedWeapon && csc > p.cscReqAimedLeg_hasRangedWeapon;
            if (!take)
            {
                // The defence is worked out only when the first rule failed, and it matters only
                // if the target would defend by dodging.
                DefenseResult defence;
                target->calcDefense(defence, weapon->isWeaponRanged(), false, false);
                // The hit chance must lie strictly between two limits: with limits 40 and 70 a
                // chance of 55 qualifies, while 40, 70 and 85 do not. A high enough critical
                // chance switches to a second pair of limits.
                take = defence.useDodge &&
                       ((thc > p.thcMinReqAimedLeg_vsDodger && thc < p.thcMaxReqAimedLeg_vsDodger) ||
                        (csc > p.cscReqAimedLeg_vsDodger && thc > p.thcMinReqAimedLeg_vsDodger_ifCritical &&
                         thc < p.thcMaxReqAimedLeg_vsDodger_ifCritical));
            }
            if (take)
                list.push_back(legs);
        }
        const std::int32_t torso = weaponAttack(kTagAimedTorso, *weapon);
        if (torso != -1)
        {
            // The torso is worth aiming at only when there is protection to get past, so the
            // berserk reduction is added to the armour's. This test includes its threshold, unlike
            // the strict chance tests beside it.
            const std::int32_t protection =
                target->getCombatState().berserkReduction + slotProtection(*target, 3);
            const std::int32_t thc = hitChance(*this, *target, torso, *weapon);
            const std::int32_t csc = getChanceToCritical(this, target, torso, weapon);
            if (protection >= p.drReqAimedTorso &&
                (thc > p.thcReqAimedTorso || (csc > p.cscReqAimedTorso && thc > p.thcReqAimedTorso_ifCritical)))
                list.push_back(torso);
        }
    }

    // The hit chance is computed only after the critical chance has passed, as the operands are
    // evaluated from left to right.
    if (knockdown != -1 && getChanceToCritical(this, target, knockdown, weapon) > p.cscReqKnockdown &&
        hitChance(*this, *target, knockdown, *weapon) > p.thcReqKnockdown)
        list.push_back(knockdown);

    if (!aimedBefore)
    {
        const std::int32_t arms = weaponAttack(kTagAimedArms, *weapon);
        if (arms != -1)
        {
            const std::int32_t thc = hitChance(*this, *target, arms, *weapon);
            const std::int32_t csc = getChanceToCritical(this, target, arms, weapon);
            // A good hit chance is enough by itself; otherwise a good critical chance lowers the
            // hit chance that is needed.
            if (thc > p.thcReqAimedArms || (csc > p.cscReqAimedArms && thc > p.thcReqAimedArms_ifCritical))
                list.push_back(arms);
        }
    }
    return list;
}

std::vector<std::int32_t> CCharacter::combatGetAvailableWeaponExclusiveAttacksVec(CCharacter* target,
                                                                                  CInvItem* weapon)
{
    // Attacks tied to the kind of weapon, asked for only after the priority list gave nothing
    // affordable. An empty list is a normal result and sends the choice on to the normal attacks.
    std::vector<std::int32_t> list;
    const CombatProfile* profile =
        listStart(*this, target, weapon, "CCharacter::combatGetAvailableWeaponExclusiveAttacksVec");
    if (!profile)
        return list;
    if (weapon->getWeaponClass() == 0)
    {
        // Flurry is not repeated directly after itself, but it may return once another attack has
        // been made this turn. The average damage must at least equal the target's reduction, so
        // average 6 against reduction 6 still qualifies.
        const std::int32_t flurry = weaponAttack(AttackData::TagFlurry, *weapon);
        if (flurry != -1 && (mAttacksThisTurn.empty() || mAttacksThisTurn.back() != flurry) &&
            target->getDamageReduction(flurry, false) <= averageDamage(*this, *target, flurry, *weapon))
            list.push_back(flurry);
    }
    if (weapon->isTwoHanded() && weapon->isWeaponMelee())
    {
        // These weapons get only the push, and only when the fighter is cornered. The other
        // two-handed melee weapons go to the branch below and are not offered the push here.
        if (weapon->getWeaponClass() == 4 || weapon->isWeaponRanged())
        {
            const std::int32_t push = weaponAttack(AttackData::TagPush, *weapon);
            if (push != -1 && mCornered)
                list.push_back(push);
        }
        else
        {
            // Cleave comes before double tap, so when both pass their thresholds and can be paid
            // for, cleave is chosen.
            const std::int32_t cleave = weaponAttack(kTagCleave, *weapon);
            if (cleave != -1 && hitChance(*this, *target, cleave, *weapon) > profile->thcReqCleave)
                list.push_back(cleave);
            const std::int32_t doubleTap = weaponAttack(kTagDoubleTap, *weapon);
            if (doubleTap != -1 && hitChance(*this, *target, doubleTap, *weapon) > profile->thcReqDoubleTap)
                list.push_back(doubleTap);
        }
    }
    return list;
}

std::vector<std::int32_t> CCharacter::combatGetAvailableNormalAttacksVec(CCharacter* target, CInvItem* weapon)
{
    std::vector<std::int32_t> list;
    const CombatProfile* profile = listStart(*this, target, weapon, "CCharacter::combatGetAvailableNormalAttacksVec");
    if (!profile)
        return list;
    // The regular attack is the yardstick for the hit chance and protection below, so a weapon
    // without one gets an empty list even if it has a fast or a power attack.
    const std::int32_t regular = weaponAttack(AttackData::TagRegular, *weapon);
    if (regular == -1)
        return list;
    const std::int32_t power = weaponAttack(AttackData::TagPower, *weapon);
    const std::int32_t fast = weaponAttack(AttackData::TagFast, *weapon);
    // Leaves out attacks the weapon does not have, so the orders below can be written without
    // testing each one.
    const auto add = [&list](std::initializer_list<std::int32_t> attacks)
    {
        for (const std::int32_t attack : attacks)
            if (attack != -1)
                list.push_back(attack);
    };
    // The order follows how easily the regular attack hits. With thresholds 90 for power and 60
    // for regular, a chance of 70 lands in the middle tier: average damage 5 against reduction 8
    // puts power first, while average damage 8 keeps regular first because the comparison is
    // strict. Below 60 power is not offered at all.
    const std::int32_t thc = hitChance(*this, *target, regular, *weapon);
    const std::int32_t protection = target->getDamageReduction(regular, false);
    if (thc >= profile->thcReqPowerAttack)
        add({power, regular, fast});
    else if (thc >= profile->thcReqRegularAttack)
    {
        if (averageDamage(*this, *target, regular, *weapon) < protection)
            add({power, regular, fast});
        else
            add({regular, power, fast});
    }
    else if (fast != -1 && averageDamage(*this, *target, fast, *weapon) < protection)
        add({regular, fast});
    else
        add({fast, regular});
    return list;
}

// ---- The choice ---------------------------------------------------------------------

bool CCharacter::combatSelectAttackMode()
{
    static constexpr const char* Origin = "CCharacter::combatSelectAttackMode";
    std::int32_t slot = -1;
    // A combat specter fights with its shield as with a weapon, so a shield
    // in its active slot is what it uses.
    CInvItem* weapon = getCreatureType() == 9 ? getActiveWeapon(true, &slot) : getFightingWeapon(&slot);
    if (!weapon)
    {
        CIO::warning("%s - no weapon - no attack modes.", Origin);
        return false;
    }
    if (mCombatState.reactionPending)
    {
        // The active slot and the slot's usage mode are saved before both are overwritten, so the
        // state from before the reaction is still known. This branch comes before the one for
        // controlled characters, so their reactions are chosen here as well.
        mCurrentAttackIndex = getReactionAttack(*weapon);
        mCombatState.savedActiveSlot = mActiveWeaponSlot;
        mCombatState.savedUsageMode = getSlotUsageMode(slot);
        setActiveWeaponSlot(slot);
        setSlotUsageMode(slot, mCurrentAttackIndex);
        return true;
    }
    if (isControlled())
    {
        // A controlled character uses the mode already set on its active slot; AP and target are
        // not looked at.
        mCurrentAttackIndex = getActiveSlotUsageMode();
        return true;
    }
    // The index and the slot's usage mode must agree, so both are set in one place.
    const auto choose = [this, slot](std::int32_t attack)
    {
        mCurrentAttackIndex = attack;
        setSlotUsageMode(slot, attack);
    };
    CCharacter* target = getCombatTarget();
    const std::int32_t creature = getCreatureType();
    // Comes before the target test because the worm's choice accepts a null target.
    if (creature == 5)
        return wormSelectAttack(*weapon, target, slot);
    if (creature != 0 && creature != 2)
    {
        // The other creature types draw evenly from the weapon's allowed attacks, without regard
        // to target or AP. The empty test must come before the draw, whose upper bound would
        // otherwise be -1.
        const std::vector<std::int32_t> allowed = weapon->getAllowedAttacks();
        if (allowed.empty())
        {
            CIO::warning("%s there are no allowed attacks for this weapon.", Origin);
            return false;
        }
        choose(allowed[std::size_t(CRandomSystem::getRandInt(0, std::int32_t(allowed.size()) - 1))]);
        return true;
    }
    if (!target)
    {
        CIO::warning("%s - no enemy - no attack modes.", Origin);
        return false;
    }
    // A fighter who can keep spear distance sets AP aside for moving before paying for an attack.
    // The reach is tested from the tile one step back, using the fast attack or, without one, the
    // first allowed attack. With 10 AP and a move cost factor of 1, 6 remain if the target is
    // still in reach from there and 8 if not.
    std::int32_t budget = getAP();
    if (canKeepSpearDistance())
    {
        std::int32_t stepAttack = weaponAttack(AttackData::TagFast, *weapon);
        if (stepAttack == -1)
            stepAttack = weapon->getFirstAllowedAttack();
        const TilePoint back = getRetreatTile(*target, 1);
        const bool stillReaches =
            reachesWithWeaponDist(target->getGridPos(), {back.x, back.y, getFloor()}, stepAttack, weapon);
        budget -= (stillReaches ? 4 : 2) * getMoveCostFactor();
    }
    std::int32_t chosen = -1;
    // Missing item info counts as no flags, which leaves the weapon to the ordinary lists unless
    // it is a bolas.
    const std::uint32_t flags = weapon->getInfo() ? weapon->getInfo()->flags : 0;
    const bool special = (flags & (ItemFlag::Net | ItemFlag::Acid | ItemFlag::LiquidFire | ItemFlag::BlackPowder)) != 0;
    // Once mSpecialWeaponUsed is set, even these weapons go through the three lists. Before that
    // they have a single candidate, and if it costs too much there is no fallback to the lists.
    if (!mSpecialWeaponUsed && (special || weapon->isBolas()))
    {
        std::vector<std::int32_t> candidates;
        if (special)
            candidates.push_back(weapon->getFirstAllowedAttack());
        else
        {
            const CGC* controller = CGC::get();
            const CombatProfile* profile = controller ? controller->getCombatProfile(getCombatProfile(), true) : nullptr;
            if (!profile)
            {
                CIO::warning("%s - character has wrong combat profile. Can't find the %s profile.", Origin,
                             getCombatProfile().c_str());
                return false;
            }
            // The head throw needs a hit chance of at least its threshold, otherwise the legs are
            // tried. If the weapon has no legs throw either, the candidate is -1, which
            // firstAffordableAttack skips.
            std::int32_t throwAt = weaponAttack(AttackData::TagBolasHead, *weapon);
            if (throwAt == -1 || hitChance(*this, *target, throwAt, *weapon) < profile->thcReqBolasHead)
                throwAt = weaponAttack(AttackData::TagBolasLegs, *weapon);
            candidates.push_back(throwAt);
        }
        chosen = firstAffordableAttack(candidates, budget, *weapon);
    }
    else
    {
        // Each list is built only when the one before it gave nothing affordable. A cheap priority
        // attack therefore beats a normal attack, and an expensive one is passed over without
        // ending the search.
        chosen = firstAffordableAttack(combatGetAvailablePriorityAttacksVec(target, weapon), budget, *weapon);
        if (chosen == -1)
            chosen =
                firstAffordableAttack(combatGetAvailableWeaponExclusiveAttacksVec(target, weapon), budget, *weapon);
        if (chosen == -1)
            chosen = firstAffordableAttack(combatGetAvailableNormalAttacksVec(target, weapon), budget, *weapon);
    }
    // Returning before choose leaves the slot's usage mode untouched when the budget covers
    // nothing.
    if (chosen == -1)
        return false;
    choose(chosen);
    CIO::test("Selected attack by available AP: %s", weapon->getAttackString(chosen).c_str());
    return true;
}

// Prefers a single-target attack and now and then replaces it with an area attack on a target in
// line with the worm. Neither AP nor hit chance is considered, and the function returns true on
// every path.
bool CCharacter::wormSelectAttack(const CInvItem& weapon, CCharacter* target, std::int32_t slot)
{
    const CGC* controller = CGC::get();
    const auto isArea = [controller](std::int32_t attack)
    {
        const AttackData* data = controller ? controller->getAttackData(attack) : nullptr;
        // Types 1 to 3 are the cursor-centric and the two char-centric kinds from the attack
        // definitions. Multi-projectile, 4, counts as an ordinary attack here, and so does an
        // attack without data.
        return data && data->attackType >= 1 && data->attackType <= 3;
    };
    const std::vector<std::int32_t> allowed = weapon.getAllowedAttacks();
    // The first allowed attack remains the pick only if all the allowed attacks are area attacks;
    // otherwise the loop replaces it with the first that is not.
    std::int32_t pick = weapon.getFirstAllowedAttack();
    for (const std::int32_t attack : allowed)
        if (!isArea(attack))
        {
            pick = attack;
            break;
        }
    // The draw comes first so that the random stream does not depend on
    // where the target stands.
    const bool tryArea = (CRandomSystem::draw() & 1) != 0;
    // The target must share the worm's column or row; a diagonal target gets the ordinary attack
    // even when the draw favoured the area one.
    if (tryArea && target && (target->getGridPos().x == getGridPos().x || target->getGridPos().y == getGridPos().y))
    {
        const auto area = std::find_if(allowed.begin(), allowed.end(), isArea);
        // Only the first area attack is considered. If it does not reach, later ones are not
        // tried.
        if (area != allowed.end() && reachesWithWeaponDistCol(target, getGridPos(), *area, &weapon))
        {
            const std::int32_t direction = tileDirectionCode(target->getGridPos(), getGridPos());
            bool hitsWorm = false;
            for (const TileOffset& offset : weapon.getAreaAttackTilesDir(*area, direction))
            {
                // The offsets are relative to the worm's own tile and floor. Tiles beyond the
                // map's edge are filtered out before the lookup.
                const TilePos tile{getGridPos().x + offset.x, getGridPos().y + offset.y, getFloor() + offset.floor};
                const CCharacterCommon* there = gGameMap && gGameMap->isOnGrid(tile.x, tile.y, tile.floor)
                                                    ? gGameMap->getCharacterAtTile(tile, Present)
                                                    : nullptr;
                // One creature of type 5 on any covered tile is enough to drop the area attack, so
                // worms do not catch each other in it.
                hitsWorm = hitsWorm || (there && there->getCreatureType() == 5);
            }
            if (!hitsWorm)
            {
                pick = *area;
                // The area attack is aimed at a tile, so the target's position is stored before
                // the combat target is cleared with -1. In the other cases both keep their values.
                mTargetTile = target->getGridPos();
                setCombatTarget(-1);
            }
        }
    }
    // Index and slot mode are set together, as the choice for other characters does.
    mCurrentAttackIndex = pick;
    setSlotUsageMode(slot, pick);
    return true;
}

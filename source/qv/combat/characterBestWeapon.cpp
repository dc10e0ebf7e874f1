// The searches the AI's choices rest on: the best weapon a character can
// wield under a set of conditions, the helmet that fits its armour, the
// enemies its weapon reaches, and the item tests it finds items with.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qv/character/character.h"
#include "qv/combat/combatKitReach.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"
#include "qv/items/invItemInfo.h"
#include "qv/pathfinder.h"
#include "qv/pathfinder2.h"

namespace combatItems
{
// The weapon tests below build on this one, so a weapon getter such as getWeaponClass is reached
// only for a valid item of the Weapon type.
bool isUsableWeapon(const CInvItem& item)
{
    return item.isValid() && item.getType() == ItemType::Weapon;
}
bool isMeleeWeapon(const CInvItem& item)
{
    return isUsableWeapon(item) && item.isWeaponMelee();
}
bool isRangedWeapon(const CInvItem& item)
{
    return isUsableWeapon(item) && item.isWeaponRanged();
}
bool isCrossbow(const CInvItem& item)
{
    return isUsableWeapon(item) && item.getWeaponClass() == 6;
}
bool isShield(const CInvItem& item)
{
    return item.isValid() && item.getType() == ItemType::Shield;
}
bool isPotionOf(const CInvItem& item, std::int32_t effect)
{
    return item.isValid() && item.getType() == ItemType::Alchemy && item.getAlchemyKind() == effect;
}
bool isAlchemicalBomb(const CInvItem& item)
{
    return isUsableWeapon(item) &&
           (item.isAcidWeapon() || item.isLiquidFireWeapon() || item.isBlackPowderWeapon());
}
bool isNetWeapon(const CInvItem& item)
{
    return isUsableWeapon(item) && item.isNet();
}
bool isBolas(const CInvItem& item)
{
    return isUsableWeapon(item) && item.isBolas();
}
// A melee weapon never lacks ammunition. A ranged one lacks it when nothing is loaded, or the
// loaded stack has run down to zero, unless this attack ignores ammunition; another attack of the
// same weapon may therefore answer differently.
bool lacksAmmunition(const CInvItem& weapon, std::int32_t attack)
{
    if (!weapon.isWeaponRanged())
        return false;
    const CInvItem loaded = weapon.getLoadedAmmo();
    return (loaded.isEmpty() || loaded.count < 1) && !weapon.attackIgnoresAmmo(attack);
}
} // namespace combatItems

namespace combatKit
{
// The first attack tagged fast is preferred, with -1 standing for none. Without a controller the
// tag can't be looked up, so the weapon's first allowed attack is used.
std::int32_t openingAttack(const CInvItem& weapon)
{
    const CGC* controller = CGC::get();
    const std::int32_t fast =
        controller ? controller->getFirstAttackWithTag(AttackData::TagFast, &weapon) : -1;
    return fast != -1 ? fast : weapon.getFirstAllowedAttack();
}

// Tells whether a place exists from which this attack reaches the target, and what walking there
// costs. The cost is filled only when the answer is Found and stays 0 for all others, so callers
// must look at the answer first: a cost of 0 alone doesn't mean the character is already in reach.
std::int32_t pathToReach(CCharacter& who, CCharacter& target, const CInvItem& weapon, std::int32_t attack,
                         std::int32_t& cost)
{
    cost = 0;
    CPathfinder2* finder = CPathfinder2::get();
    if (!finder)
        return CPathfinder2::NoPath;
    const std::int32_t range = weapon.getAttackRange(attack);
    const CGC* controller = CGC::get();
    PathSearchRequest request(controller && controller->mInCombat);
    const std::int32_t answer =
        finder->FindPathToClosestReachPos(who, who.getGridPos(), target, range, &weapon, attack, request);
    if (answer == CPathfinder2::Found)
        cost = CPathfinder::getPathCost(who.getGridPos2D(), *request.result, who.getMoveCostFactor());
    return answer;
}
} // namespace combatKit

// Runs one filter over the worn items and then the inventory, keeping the best seen so far. Skill
// outranks damage: after a weapon with skill 40 and average 10, one with skill 50 and average 6
// replaces it, and a later one with skill 40 and average 30 is dropped. Damage decides only
// between equal skills. With preferLowCost the cheaper attack wins instead, but lower skill still
// rules a weapon out.
std::int32_t CCharacter::findBestWeapon(const WeaponQuery& query)
{
    std::int32_t mainBest = NoItem;
    std::int32_t alternative = NoItem;
    std::int32_t bestAverage = 0;
    std::int32_t bestSkill = 0;
    std::int32_t bestCost = 100;
    CCharacter* target = getCombatTarget();

    const auto consider = [&](const CInvItem& item, std::int32_t extIndex, std::int32_t slot)
    {
        if (!combatItems::isUsableWeapon(item) || item.isNet())
            return;
        const bool ranged = item.isWeaponRanged();
        if ((query.meleeOnly && !item.isWeaponMelee()) || (query.rangedOnly && !ranged) ||
            (query.throwingOnly && !item.isWeaponThrowing()) ||
            (query.noSpecialItems && item.isSpecialWeapon()))
            return;
        if (ranged)
        {
            // A ranged weapon stays in the running with either spare ammunition in the inventory
            // or something loaded; it is dropped only when both are missing.
            const CInvItem loaded = item.getLoadedAmmo();
            if (getInventoryAmmoCount(nullptr) <= 0 && (loaded.isEmpty() || loaded.count <= 0))
                return;
        }
        // Items in slots 6 to 9 are already held, so the hand and gender tests for taking up a
        // weapon are skipped for them.
        const bool inHand = slot >= 6 && slot <= 9;
        if (!inHand)
        {
            const CInvItem& leftHand = mEquipment.size() > 7 ? mEquipment[7] : CInvItem();
            if (leftHand.isValid() && leftHand.isTwoHanded())
                return;
            if (slot >= 0 && slot != 7 && item.isTwoHanded())
                return;
            const std::int32_t restriction = item.getGenderRestriction();
            if (restriction != -1 && restriction != getGender())
                return;
        }
        const std::int32_t attack = item.getFirstAllowedAttack();
        const std::int32_t range = item.getAttackRange(attack);
        // A limit of -1 means no limit on that side. Both bounds are inclusive: with minRange 2
        // and maxRange 5, ranges 2 and 5 still pass.
        if ((query.minRange != -1 && range < query.minRange) ||
            (query.maxRange != -1 && range > query.maxRange))
            return;
        const std::int32_t weaponClass = item.getWeaponClass();
        const std::int32_t skill = weaponClass >= 0 && weaponClass < SkillCount ? getSkill(weaponClass) : 0;
        if (skill < bestSkill)
            return;
        std::int32_t low = 0;
        std::int32_t high = 0;
        getDamageOutput(attack, low, high, &item, nullptr, target);
        const std::int32_t average = (low + high) / 2;
        const std::int32_t cost = item.getAttackApCost(attack, true);
        const bool notBetter =
            query.preferLowCost ? cost >= bestCost : average <= bestAverage && skill <= bestSkill;
        // While there is no main choice the comparison is ignored, so the first fitting weapon is
        // taken even with an average damage of 0 or a cost of 100 or more.
        if (notBetter && mainBest != NoItem)
            return;
        bestAverage = average;
        bestSkill = skill;
        bestCost = cost;
        // For a cornered character, ranged weapons and two-handed ones of class 4 are set aside as
        // a fallback, returned only when both passes end without a main choice.
        if (mCornered && (ranged || (weaponClass == 4 && item.isTwoHanded())))
            alternative = extIndex;
        else
            mainBest = extIndex;
    };

    combatKit::forEachEquipped(*this, consider);
    // A fallback found among the worn items doesn't end the search here; the inventory may still
    // hold a main choice.
    if (query.equipmentFirst && mainBest != NoItem)
        return mainBest;
    combatKit::forEachInInventory(*this, consider);
    return mainBest != NoItem ? mainBest : alternative;
}

// Looks for the helmet whose damage reduction lies closest to the armour's minus 2, not for the
// strongest. Armour of 5 wants 3, so a helmet of 3 beats one of 6. Without armour the wanted value
// is 0, which favours the lightest protection. On equal gaps the first one met stays, and worn
// items are visited before the inventory.
std::int32_t CCharacter::findBestHelmet() const
{
    const CInvItem& armour =
        mEquipment.size() > std::size_t(ArmourSlot) ? mEquipment[ArmourSlot] : CInvItem();
    const std::int32_t wanted = armour.isValid() ? std::max(0, armour.getDamageReduction(true) - 2) : 0;
    std::int32_t best = NoItem;
    std::int32_t bestGap = 0;
    const auto consider = [&](const CInvItem& item, std::int32_t extIndex, std::int32_t)
    {
        if (!item.isValid() || item.getType() != ItemType::Helmet)
            return;
        const std::int32_t gap = std::abs(item.getDamageReduction(true) - wanted);
        if (best == NoItem || gap < bestGap)
        {
            best = extIndex;
            bestGap = gap;
        }
    };
    combatKit::forEachEquipped(*this, consider);
    combatKit::forEachInInventory(*this, consider);
    return best;
}

// Entries whose character can't be found or is no longer alive are skipped. maxDistance is only an
// upper bound in tiles: an enemy inside it counts only if the weapon also reaches it from the
// character's present position.
std::int32_t CCharacter::countEnemiesInReach(std::int32_t maxDistance)
{
    std::int32_t count = 0;
    for (const EnemyEntry& entry : mEnemyList)
    {
        CCharacter* enemy = findCharacter(entry.charId, Alive);
        if (!enemy || !enemy->isAlive() || getTileDistToChar(*enemy) > maxDistance)
            continue;
        if (reachesWithWeaponDistCol(enemy, getGridPos(), -1))
            ++count;
    }
    return count;
}

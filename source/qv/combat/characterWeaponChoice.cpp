// The AI readies a weapon and, where it helps, a shield: the choice weighs
// the best weapon skill, what the target wields, how far it is and whether
// an attack still fits this turn. A weapon in hand becomes the active one
// at no cost; one from the inventory is equipped by a command that costs 4.
#include <algorithm>
#include <cstdint>

#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/combat/combatKitReach.h"
#include "qv/items/invItem.h"
#include "qv/pathfinder2.h"
#include "qv/units/rtsUnit.h"

namespace
{
/// What readying an item from the inventory costs.
constexpr std::int32_t kEquipAp = 4;

// The flags are positional: low cost, melee, ranged, throwing, equipment first. Changing their
// order here silently changes the meaning of every call below.
WeaponQuery weaponQuery(bool preferLowCost, bool meleeOnly, bool rangedOnly, bool throwingOnly,
                        bool equipmentFirst)
{
    WeaponQuery query;
    query.preferLowCost = preferLowCost;
    query.meleeOnly = meleeOnly;
    query.rangedOnly = rangedOnly;
    query.throwingOnly = throwingOnly;
    query.equipmentFirst = equipmentFirst;
    return query;
}

/// A scorpion's hand slot is ready while its weapon still poisons.
bool handPoisons(const CInvItem& item)
{
    if (!combatItems::isUsableWeapon(item))
        return false;
    // With ammunition loaded, the poison is looked for on the ammunition and the weapon's own
    // coating does not count. A weapon that uses none, or is empty, is judged by its own coating
    // charges.
    const CInvItem loaded = item.getLoadedAmmo();
    if (item.getAmmoKind() != 0 && loaded.isSet() && loaded.count > 0)
        return loaded.properties[CInvItem::PropCoatingCharges] > 0;
    return item.properties[CInvItem::PropCoatingCharges] > 0;
}
} // namespace

// Returns the ext index of the weapon to ready, without equipping it. Equipped items are encoded
// as -1 - slot, so slot 6 is -7 and slot 7 is -8; inventory items are 0 or above. When nothing can
// be used, it returns NoItem and sets mActionWeaponNotAvailable.
std::int32_t CCharacter::combatChooseWeapon()
{
    CCharacter* target = getCombatTarget();
    const auto handItem = [this](std::int32_t slot) -> const CInvItem&
    {
        static const CInvItem none;
        // A slot beyond the end of the equipment reads as an empty item. A negative slot is
        // covered too, since the cast turns it into a huge number.
        return std::size_t(slot) < mEquipment.size() ? mEquipment[std::size_t(slot)] : none;
    };
    // This creature type chooses only between its two hand slots and never searches the inventory.
    if (getCreatureType() == 3)
    {
        std::int32_t ready = handPoisons(handItem(6)) ? 6 : handPoisons(handItem(7)) ? 7 : -1;
        // With no poison left in either hand, any valid hand weapon will do, slot 6 before slot 7.
        if (ready == -1)
        {
            if (handItem(6).isValid())
                return -1 - 6;
            if (handItem(7).isValid())
                return -1 - 7;
            mActionWeaponNotAvailable = true;
            return NoItem;
        }
        const std::int32_t other = ready == 6 ? 7 : 6;
        const bool otherValid = handItem(other).isValid();
        const std::int32_t opening = handItem(ready).getFirstAllowedAttack();
        const bool struck =
            std::find(mAttacksThisTurn.begin(), mAttacksThisTurn.end(), opening) != mAttacksThisTurn.end();
        // The poisoned hand is used only while poison still matters: the target can be poisoned,
        // is not yet, and this hand's opening attack has not been made this turn. Otherwise the
        // other hand takes over.
        if (target && !target->isPoisoned() && target->creatureIsPoisonApplicable() && !struck)
            return -1 - ready;
        if (otherValid)
            return -1 - other;
        mActionWeaponNotAvailable = true;
        return NoItem;
    }

    // Whether the weapon reaches the target this turn, from here or after
    // a walk; with switching, a ranged or thrown weapon may take over.
    const auto reachTest = [&](std::int32_t index, bool switching) -> std::int32_t
    {
        CInvItem* weapon = index == NoItem ? nullptr : extIndexToItem(index);
        if (!weapon || !target)
            return NoItem;
        const std::int32_t attack = combatKit::openingAttack(*weapon);
        // A target within reach from the present tile settles the matter at once, with no look at
        // action points.
        if (reachesWithWeaponDistCol(target, getGridPos(), attack, weapon))
            return index;
        std::int32_t cost = 0;
        // After a walk, everything has to fit into the points at hand. For an inventory weapon
        // with a walk of 2 and an attack of 5, that is 2 + 4 + 5 = 11; the same weapon already
        // worn needs only 7.
        if (combatKit::pathToReach(*this, *target, *weapon, attack, cost) == CPathfinder2::Found &&
            cost + (index >= 0 ? kEquipAp : 0) + weapon->getAttackApCost(attack, true) <= getAP())
            return index;
        if (!switching || !hasRangedOrThrowingWeapon())
            return NoItem;
        WeaponQuery query = weaponQuery(true, false, true, false, true);
        // Only weapons that carry at least as far as the target's distance are wanted. A ranged
        // weapon is tried first, a throwing weapon if there is none.
        query.minRange = mTargetDistance;
        std::int32_t range = findBestWeapon(query);
        if (range == NoItem)
        {
            query.rangedOnly = false;
            query.throwingOnly = true;
            range = findBestWeapon(query);
        }
        CInvItem* switched = range == NoItem ? nullptr : extIndexToItem(range);
        if (!switched)
            return NoItem;
        const CInvItem loaded = switched->getLoadedAmmo();
        const std::int32_t switchedAttack = combatKit::openingAttack(*switched);
        // The price of switching is equipping, if the weapon is in the inventory, plus reloading,
        // if nothing is loaded, plus one attack. An unloaded inventory weapon with a reload of 3
        // and an attack of 5 costs 4 + 3 + 5 = 12.
        const std::int32_t switchCost =
            (range >= 0 ? kEquipAp : 0) +
            (loaded.id == 0 || loaded.isEmpty() || loaded.count < 1 ? switched->getReloadApCost() : 0) +
            switched->getAttackApCost(switchedAttack, true);
        bool dangerous = false;
        if (const CInvItem* theirs = target->getFightingWeapon(); theirs && theirs->isWeaponMelee())
        {
            const std::int32_t theirAttack = combatKit::openingAttack(*theirs);
            std::int32_t theirCost = 0;
            const std::int32_t answer =
                combatKit::pathToReach(*target, *this, *theirs, theirAttack, theirCost);
            // Shooting is ruled out if the enemy's melee weapon could reach this character and
            // strike within one full turn. That is why the target's maximum points are used and
            // not what it has left.
            dangerous = (answer == CPathfinder2::Found || answer == CPathfinder2::SameTile) &&
                        theirCost + theirs->getAttackApCost(theirAttack, true) <= target->getMaxAP();
        }
        return switchCost <= getAP() && !dangerous ? range : NoItem;
    };

    const std::int32_t skill = getBestWeaponSkill();
    std::int32_t choice = NoItem;
    // Skills 5 and 6 lead to ranged weapons, unless the character is cornered, when a melee weapon
    // is sought instead. Skills below 5 lead to melee. Whatever finds nothing here ends in the
    // general search further down.
    if ((skill == 5 || skill == 6) && hasRangedWeapon())
        choice = findBestWeapon(mCornered ? weaponQuery(false, true, false, false, false)
                                          : weaponQuery(false, false, true, false, false));
    else if (skill < 5 && hasMeleeWeapon())
    {
        if (mTargetHasRanged)
        {
            const WeaponQuery cheapMelee = weaponQuery(true, true, false, false, true);
            // Against a ranged enemy, having more maximum points is reason enough to go in with a
            // cheap melee weapon, even if it does not reach this turn.
            if (target && getMaxAP() > target->getMaxAP())
                choice = findBestWeapon(cheapMelee);
            else
            {
                choice = reachTest(findBestWeapon(cheapMelee), false);
                // If melee does not reach, the order is throwing behind a shield, then a ranged
                // weapon, then the cheap melee weapon after all, so that the character keeps
                // closing in.
                if (choice == NoItem)
                {
                    if (hasShield() && hasThrowingWeapon())
                        choice = findBestWeapon(weaponQuery(false, false, false, true, true));
                    else if (hasRangedWeapon())
                        choice = findBestWeapon(weaponQuery(true, false, true, false, true));
                    else
                        choice = findBestWeapon(cheapMelee);
                }
            }
        }
        else
            choice = reachTest(findBestWeapon(weaponQuery(false, true, false, false, false)), true);
    }
    // Last resort for every path above: first any weapon that is not a special item, then any
    // weapon at all. Only if both fail is the action given up.
    if (choice == NoItem)
    {
        WeaponQuery plain;
        plain.noSpecialItems = true;
        choice = findBestWeapon(plain);
        if (choice == NoItem)
            choice = findBestWeapon(WeaponQuery{});
        if (choice == NoItem)
            mActionWeaponNotAvailable = true;
    }
    return choice;
}

// Replaces the given choice with a bomb, a net or bolas when one can be used on the target this
// turn; in every other case the choice comes back unchanged.
std::int32_t CCharacter::combatSelectSpecWeapon(std::int32_t choice)
{
    if (getCreatureType() != 0)
        return choice;
    CCharacter* target = getCombatTarget();
    if (!target)
    {
        CIO::warning("%s - can't find the enemy.", "CCharacter::combatSelectSpecWeapon");
        return choice;
    }
    const std::int32_t skill = getBestWeaponSkill();
    if (isNetted() || mCornered || skill == 5 || skill == 6)
        return choice;
    // A bomb is taken even against a target that is already bound. Nets and bolas only bind, so
    // they are skipped if the target is netted or caught by bolas.
    std::int32_t special = findItem(combatItems::isAlchemicalBomb);
    if (special == NoItem)
    {
        const CombatState& bound = target->getCombatState();
        if (bound.bolasHead || bound.bolasLegs || target->isNetted())
            return choice;
        special = findItem(combatItems::isNetWeapon);
        if (special == NoItem)
            special = findItem(combatItems::isBolas);
        if (special == NoItem)
            return choice;
    }
    CInvItem* item = extIndexToItem(special);
    if (!item)
        return choice;
    const std::int32_t attack = item->getFirstAllowedAttack();
    if (reachesWithWeaponDistCol(target, getGridPos(), attack, item))
        return special;
    std::int32_t cost = 0;
    if (combatKit::pathToReach(*this, *target, *item, attack, cost) == CPathfinder2::Found &&
        cost + item->getAttackApCost(attack, true) <= getAP())
        return special;
    return choice;
}

// Carries out the choice. ok turns false only when the points for equipping are lacking; apPending
// turns true only when an equip command was queued, so the caller has to wait for it. The weapon
// is marked as selected only in the branch for a weapon slot; after a real equip the flags are
// left alone.
void CCharacter::combatEquipWeapon(std::int32_t extIndex, bool& ok, bool& apPending)
{
    ok = true;
    apPending = false;
    if (extIndex < 0 && isWeaponSlot(-1 - extIndex))
    {
        const std::int32_t slot = -1 - extIndex;
        // A slot that is already active needs no change, but the choice still counts as made
        // below.
        if (slot != mActiveWeaponSlot && std::size_t(slot) < mEquipment.size() &&
            mEquipment[std::size_t(slot)].isSet())
        {
            setActiveWeaponSlot(slot);
            // The client's body shows the weapon now in hand and plays the
            // stance: in combat the combat stance, out of it the idle or the
            // queued idle command's.
            if (RTSUnit* body = getClientUnit(false))
            {
                body->updateModel();
                const auto [type, variant] = getIdleAnimState();
                body->playAnimation(type, variant, true, false, -1.0f);
            }
        }
        mActionWeaponSelected = true;
        // A new weapon may allow or forbid a shield, so the shield has to be considered again.
        mActionArmorSelected = false;
        return;
    }
    CInvItem* found = extIndexToItem(extIndex);
    if (!found)
        return;
    // A copy is taken because placeItemInSlot below changes the equipment that found may point
    // into.
    const CInvItem item = *found;
    const auto emptySlot = [this](std::int32_t slot)
    { return std::size_t(slot) >= mEquipment.size() || mEquipment[std::size_t(slot)].isEmpty(); };
    // Slot 7 is the default, also for two-handed weapons. A one-handed weapon goes to slot 6 if
    // only 7 is taken. With both full, it replaces whatever is not the shield, or without a shield
    // the hand that is not active: with slot 6 active it goes to 7.
    std::int32_t hand = 7;
    if (!item.isTwoHanded() && !emptySlot(7))
    {
        if (emptySlot(6))
            hand = 6;
        else
        {
            std::int32_t shieldSlot = -1;
            if (getShield(&shieldSlot) && (shieldSlot == 6 || shieldSlot == 7))
                hand = shieldSlot == 6 ? 7 : 6;
            else
                hand = mActiveWeaponSlot == 6 ? 7 : 6;
        }
    }
    CCharacter* target = getCombatTarget();
    if (extIndex >= 0)
    {
        // More than 3 points is the same as at least kEquipAp, the cost of equipping.
        ok = getAP() > 3;
        if (!ok)
            return;
        unitCmd equip(unitCmd::CodeEquipItem, unitCmd::CategoryEquipment);
        equip.setParam(5, extIndex);
        equip.setParam(6, hand);
        addCmd(equip);
        apPending = true;
    }
    else
    {
        placeItemInSlot(false, hand, false, -1 - extIndex, item);
        setAllowedUsageModeForSlot(hand);
        addCmd(unitCmd(unitCmd::CodeUpdateModel, unitCmd::CategoryOther));
    }
    // The target has to be chosen anew with the new weapon; the old one is remembered by its id.
    mTargetChosen = false;
    if (target)
        mKeptTargetId = target->getID();
}

// Looks for a shield worth holding next to the chosen weapon. mActionArmorSelected is set whenever
// nothing remains to be done. When an equip command is queued, apPending is set instead, and when
// points are short ok turns false; in both cases the choice stays open.
void CCharacter::combatSelectArmor(bool& ok, bool& apPending)
{
    static constexpr const char* Origin = "CCharacter::combatSelectArmor";
    ok = true;
    apPending = false;
    const CInvItem* weapon = getFightingWeapon();
    if (!weapon)
    {
        // Without a weapon there is no shield to choose; the choice is made
        // so that the turn can go on.
        CIO::warning("%s - a weapon should be chosen before the shield.", Origin);
        mActionArmorSelected = true;
        return;
    }
    // Two hands on the weapon leave none for a shield. A shield already worn is good enough unless
    // the target shoots, when a better one may be worth the points.
    if (weapon->isTwoHanded() || (getShield() && !mTargetHasRanged))
    {
        mActionArmorSelected = true;
        return;
    }
    const SkillEntry* dodge = getSkillEntry(8);
    const SkillEntry* block = getSkillEntry(9);
    const std::int32_t dodgeSkill = dodge ? dodge->level : 0;
    const std::int32_t blockSkill = block ? block->level : 0;
    std::int32_t best = NoItem;
    std::int32_t bestBlock = 0;
    const auto consider = [&](const CInvItem& item, std::int32_t extIndex, std::int32_t)
    {
        if (!combatItems::isShield(item))
            return;
        const std::int32_t value = item.getDamageReduction(false);
        const std::int32_t ranged = mTargetHasRanged ? item.getShieldVsRanged() : 0;
        // A shield must beat plain dodging. With dodge 60, block 30 and a reduction of 20, the sum
        // of 50 is not enough; a bonus of 15 against ranged attacks lifts it to 65 and the shield
        // is considered.
        if (dodgeSkill >= value + ranged + blockSkill)
            return;
        // A tie keeps the shield found first. Worn items are visited before the inventory, so
        // points are not spent on swapping for an equal one.
        if (best == NoItem || value > bestBlock)
        {
            best = extIndex;
            bestBlock = value;
        }
    };
    combatKit::forEachEquipped(*this, consider);
    combatKit::forEachInInventory(*this, consider);

    // The best shield is already in slot 6 or 7, encoded as -7 or -8, so nothing has to be moved.
    if (best == NoItem || best == -1 - 6 || best == -1 - 7)
    {
        mActionArmorSelected = true;
        return;
    }
    if (best < 0)
    {
        // A shield worn elsewhere cannot be moved into a hand here; the
        // character fights without it rather than choosing for ever.
        CIO::warning("%s - weapon is already equipped... just not in the hands. Don't know what to do, call "
                     "programmer.",
                     Origin);
        mActionArmorSelected = true;
        return;
    }
    if (getAP() < kEquipAp)
    {
        ok = false;
        return;
    }
    const auto emptySlot = [this](std::int32_t slot)
    { return std::size_t(slot) >= mEquipment.size() || mEquipment[std::size_t(slot)].isEmpty(); };
    unitCmd equip(unitCmd::CodeEquipItem, unitCmd::CategoryEquipment);
    equip.setParam(5, best);
    // An empty hand is preferred, slot 6 before 7. With both full, the shield goes to the hand
    // that is not active, so the chosen weapon stays in place.
    equip.setParam(6, emptySlot(6) ? 6 : emptySlot(7) ? 7 : (mActiveWeaponSlot == 6 ? 7 : 6));
    addCmd(equip);
    apPending = true;
}

// The values combat derives from a character: damage ranges, damage
// reduction, protection against critical strikes and the weight carried.
// Designers tune several of them through script formulas.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/character/scriptFormula.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"

namespace
{
/// end + end * percent / 100, rounded half away from zero.
std::int32_t addPercent(std::int32_t end, std::int32_t percent)
{
    // At 10 percent 15 becomes 16.5 and so 17, while -15 becomes -17.
    return std::int32_t(std::lround(double(end) + double(end) * double(percent) / 100.0));
}

bool validWeapon(const CInvItem& item)
{
    return item.isValid() && item.isWeapon();
}

/// The range of weapon damage group 1..3 (-1 for none).
bool damageGroup(const CInvItem& weapon, std::int32_t group, std::int32_t& low, std::int32_t& high)
{
    // An unknown group leaves low and high as the caller set them, so the return value has to be
    // checked before they are used.
    switch (group)
    {
    case 1:
        low = weapon.getDamageMin1();
        high = weapon.getDamageMax1();
        return true;
    case 2:
        low = weapon.getDamageMin();
        high = weapon.getDamageMax();
        return true;
    case 3:
        low = weapon.getDamageMin3();
        high = weapon.getDamageMax3();
        return true;
    default:
        return false;
    }
}

/// The attack's record, quietly null when the index names none: each caller
/// words its own warning.
const AttackData* attackRecord(std::int32_t attackIndex)
{
    // The negative test comes before the cast to size_t, which would turn -1 into a huge index.
    // The result points into the controller's own list, so it is borrowed and must not be kept
    // across a change to that list.
    const CGC* controller = CGC::get();
    return controller && attackIndex >= 0 && std::size_t(attackIndex) < controller->mAttacks.size()
               ? &controller->mAttacks[std::size_t(attackIndex)]
               : nullptr;
}

const CInvItem* equipmentSlot(const ItemList& equipment, std::size_t slot)
{
    // Callers here pass 1 for the helmet and 3 for body armour. An empty or absent slot gives
    // null, which they count as no protection.
    return slot < equipment.size() && equipment[slot].isSet() ? &equipment[slot] : nullptr;
}
} // namespace

// Builds the range in a fixed order: weapon group, sharpening, ammunition, strength and berserk
// percentages, flat attack effects, creature modifier and, last, the coefficient. Moving a step
// changes the result. A 10-20 weapon with a sharpening bonus of 2 and 10 percent from strength
// goes to 12-22, then 13-24; a damage modifier of 3 makes it 16-27, and a coefficient of 1.5 gives
// 24-41.
void CCharacter::getDamageOutput(std::int32_t attackIndex, std::int32_t& minDamage, std::int32_t& maxDamage,
                                 const CInvItem* weapon, HitData* hit, const CCharacter* victim)
{
    // Cleared first, so that each early return below reports 0-0.
    minDamage = 0;
    maxDamage = 0;
    // Without a weapon from the caller the active slot is preferred, then the first weapon slot
    // holding a valid weapon. A weapon that was passed in is not replaced, even if it proves
    // invalid.
    if (!weapon)
    {
        if (isWeaponSlot(mActiveWeaponSlot) && std::size_t(mActiveWeaponSlot) < mEquipment.size() &&
            validWeapon(mEquipment[std::size_t(mActiveWeaponSlot)]))
            weapon = &mEquipment[std::size_t(mActiveWeaponSlot)];
        else
            for (std::int32_t slot : getWeaponSlots())
                if (std::size_t(slot) < mEquipment.size() && validWeapon(mEquipment[std::size_t(slot)]))
                {
                    weapon = &mEquipment[std::size_t(slot)];
                    break;
                }
    }
    // An index of -1 ends quietly; any other index without a record gets the warning below.
    if (!weapon || !validWeapon(*weapon) || attackIndex == -1)
        return;
    const AttackData* attack = attackRecord(attackIndex);
    if (!attack)
    {
        CIO::warning("%s - attack data not found", "CCharacter::getDamageOutput");
        return;
    }
    std::int32_t low = 0;
    std::int32_t high = 0;
    if (!damageGroup(*weapon, attack->damageType, low, high))
        return;

    // Loaded ammunition may carry its own sharpening when the weapon passes it on.
    const CInvItem ammo = weapon->getLoadedAmmo();
    std::int32_t sharpened = weapon->properties[CInvItem::PropSharpened];
    std::int32_t sharpenBonus = weapon->properties[CInvItem::PropSharpenBonus];
    // Here the ammunition decides whether there is sharpening, but the amount still comes from the
    // weapon. Both values are replaced together, so the weapon's own sharpening no longer counts.
    if (ammo.isValid() && ammo.count > 0 && weapon->properties[CInvItem::PropAmmoSharpenBonus] > 0)
    {
        sharpened = ammo.properties[CInvItem::PropSharpened];
        sharpenBonus = weapon->properties[CInvItem::PropAmmoSharpenBonus];
    }
    if (sharpened > 0)
    {
        low += sharpenBonus;
        high += sharpenBonus;
    }
    if (weapon->isWeaponRanged() && ammo.isSet() && !weapon->attackIgnoresAmmo(attackIndex))
    {
        low += ammo.getDamageMin();
        high += ammo.getDamageMax();
    }
    // Class 6 and special weapons skip both percentages. Berserk compounds on strength: 20 with 10
    // percent is 22, and 50 percent berserk makes that 33, where a single 60 percent would give
    // 32.
    if (weapon->getWeaponClass() != 6 && !weapon->isSpecialWeapon())
    {
        const std::int32_t strength = mStats[StatStr].derived;
        low = addPercent(low, strength);
        high = addPercent(high, strength);
        if (mCombatState.berserkTurns > 0 && mCombatState.berserkDamage > 0)
        {
            low = addPercent(low, mCombatState.berserkDamage);
            high = addPercent(high, mCombatState.berserkDamage);
        }
    }
    if (const AttackEffect* extra = attack->findEffect(20, false))
    {
        std::int32_t extraLow = 0;
        std::int32_t extraHigh = 0;
        // -1, 0 and 1 pick damage group 1, 2 and 3. The group is added after the percentages, so
        // strength and berserk do not raise it, but the coefficient further down does.
        const std::int32_t pick = std::int32_t(extra->value1);
        if (pick >= -1 && pick <= 1 && damageGroup(*weapon, pick + 2, extraLow, extraHigh) &&
            extraHigh > extraLow)
        {
            low += extraLow;
            high += extraHigh;
            if (hit)
            {
                // The hit fields are written only where an effect applied; otherwise they keep
                // what the caller left in them.
                hit->extraDamageMin = extraLow;
                hit->extraDamageMax = extraHigh;
            }
        }
    }
    if (const AttackEffect* modifier = attack->findEffect(19, false))
    {
        const std::int32_t amount = std::int32_t(std::lround(modifier->value1));
        low += amount;
        high += amount;
        if (hit)
            hit->damageModifier = amount;
    }
    if (victim)
    {
        const auto found = attack->creatureDamageModifier.find(victim->getCreatureType());
        if (found != attack->creatureDamageModifier.end())
        {
            low += found->second;
            high += found->second;
        }
    }
    if (const AttackEffect* coefficient = attack->findEffect(18, false))
    {
        // The old range has to survive until the hit record is filled, because that stores the
        // change: 16-27 at 1.5 records 8 and 14.
        const std::int32_t newLow = std::int32_t(std::lround(double(low) * coefficient->value1));
        const std::int32_t newHigh = std::int32_t(std::lround(double(high) * coefficient->value1));
        if (hit)
        {
            hit->coefficientMin = newLow - low;
            hit->coefficientMax = newHigh - high;
        }
        low = newLow;
        high = newHigh;
    }
    // Negative modifiers can push the range below zero, so the floor is applied once, after all of
    // them.
    minDamage = std::max(low, 0);
    maxDamage = std::max(high, 0);
}

// Works on the character as the one being hit: berserk, the piece covering the targeted slot, the
// modifier for its own creature type and, on request, the shield. With 2, 4, -1 and 3 the sum is
// 8. An unknown attack quietly leaves berserk and shield.
std::int32_t CCharacter::getDamageReduction(std::int32_t attackIndex, bool shieldCounts)
{
    std::int32_t reduction = mCombatState.berserkReduction;
    const AttackData* attack = attackRecord(attackIndex);
    if (attack)
    {
        if (const CInvItem* item = equipmentSlot(mEquipment, attack->targetType == 1 ? 1 : 3))
            reduction += item->getDamageReduction(true);
        const auto found = attack->creatureReductionModifier.find(mCreatureType);
        if (found != attack->creatureReductionModifier.end())
            reduction += found->second;
    }
    if (shieldCounts)
        if (const CInvItem* shield = getShield())
            reduction += shield->getDamageReduction(true);
    return reduction;
}

// Needs no attack, so neither the creature modifier nor the shield is part of these two figures.
void CCharacter::getBodyAndHeadReduction(std::int32_t& body, std::int32_t& head) const
{
    body = mCombatState.berserkReduction;
    head = mCombatState.berserkReduction;
    if (const CInvItem* armour = equipmentSlot(mEquipment, 3))
        body += armour->getDamageReduction(true);
    if (const CInvItem* helmet = equipmentSlot(mEquipment, 1))
        head += helmet->getDamageReduction(true);
}

void CCharacter::getVsCriticalParts(std::int32_t& armour, std::int32_t& shield, std::int32_t& helmet,
                                    std::int32_t& natural)
{
    natural = ScriptFormula::callInt("getNaturalVsCS", mStats[StatCon].current);
    const CInvItem* shieldItem = getShield();
    shield = shieldItem ? shieldItem->getVsCritical() : 0;
    const CInvItem* armourItem = equipmentSlot(mEquipment, 3);
    armour = armourItem ? armourItem->getVsCritical() : 0;
    const CInvItem* helmetItem = equipmentSlot(mEquipment, 1);
    helmet = helmetItem ? helmetItem->getVsCritical() : 0;
}

// Picks one of helmet and armour by the attack's target. With armour 10, shield 5, helmet 8 and
// natural 3, target type 1 gives 16 and other types give 18; an unknown attack gives 8.
std::int32_t CCharacter::getVsCritical(std::int32_t attackIndex)
{
    std::int32_t armour = 0;
    std::int32_t shield = 0;
    std::int32_t helmet = 0;
    std::int32_t natural = 0;
    getVsCriticalParts(armour, shield, helmet, natural);
    const AttackData* attack = attackRecord(attackIndex);
    if (!attack)
        return shield + natural;
    return natural + shield + (attack->targetType == 1 ? helmet : armour);
}

float CCharacter::getWeight() const
{
    float weight = 0.0f;
    for (const CInvItem& item : mEquipment.mItems)
        if (item.isSet())
            weight += item.getWeight(true);
    const ItemList* inventory = getInventoryConst();
    for (const CInvItem& item : inventory->mItems)
    {
        // An item the database does not know is reported and left out, and the rest of the load is
        // still summed.
        if (!item.existsInDb())
        {
            CIO::warning("%s - invalid inv item %d.", "CCharacter::getWeight", std::int32_t(item.id));
            continue;
        }
        weight += float(item.count) * item.getWeight(true);
    }
    return weight;
}

float CCharacter::getMaxWeight() const
{
    // The script formula takes no arguments, so the stats have to be published before it is
    // called. They are not removed afterwards; the next call overwrites them.
    for (std::int32_t stat = 0; stat < StatCount; ++stat)
        Con::evaluateFormatted("$ownStats[%d] = %d;", stat, mStats[stat].current);
    if (!Con::functionExists("getMaxCarryWeight"))
    {
        CIO::warning("%s - getMaxCarryWeight() is not exposed to script, using default formula.",
                     "CCharacter::getMaxWeight");
        // A current strength of 6 gives 175.
        return float(25 * mStats[StatStr].current + 25);
    }
    const String result(Con::evaluateText("return getMaxCarryWeight();").getText());
    // atof yields 0 for text that does not start with a number; infinity and NaN are turned into 0
    // as well.
    const float capacity = float(std::atof(result.c_str()));
    return std::isfinite(capacity) ? capacity : 0.0f;
}

// The record side of an item: equality, kind tests read from the item's
// database record, protection, weight, alchemy ranges, decomposition and
// loaded ammunition.
#include "qv/items/invItem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/runtime/consoleEval.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/converterCommon.h"
#include "krn_common/gameIO.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/items/itemProgression.h"
#include "qv/saturate.h"

namespace
{
// The quiet lookup behind the getters: a null result means no database or no record, and callers
// have to handle both.
const InvItemInfo* invItemRecord(const CInvItem& item)
{
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    return database ? database->getInfo(std::int32_t(item.id), false) : nullptr;
}

/// read(record) for an item with a record, else the type's neutral value.
template <class Read>
auto invItemValue(const CInvItem& item, Read read) -> decltype(read(std::declval<const InvItemInfo&>()))
{
    // The neutral value is a value-initialised result: 0, false or an empty String. Getters built
    // on this can therefore be called on items without a record.
    const InvItemInfo* info = invItemRecord(item);
    return info ? read(*info) : decltype(read(*info)){};
}

// True if at least one bit of flag is set in the record.
bool invItemFlag(const CInvItem& item, std::uint32_t flag)
{
    return invItemValue(item, [flag](const InvItemInfo& r) { return (r.flags & flag) != 0; });
}

// Reads the low end of the named upgrade for the value stored in the property. Which upgrade a
// property stands for depends on the item's type, so the caller has to pass a matching pair.
std::int32_t upgradeAt(const CInvItem& item, const char* upgrade, CInvItem::Property property)
{
    return ItemProgression::upgradeMin(upgrade, item.properties[property]);
}

/// Body armour that still protects, or a helmet: what armour upgrades act on.
bool invItemTakesArmourUpgrades(const CInvItem& item)
{
    // Body armour worn down to no reduction loses these upgrades, a helmet keeps them. Don't use
    // this test inside getDamageReduction: isProtecting calls that method, so armour would recurse
    // without end.
    return item.isProtecting() || item.isHelmet();
}

bool invItemIdSet(std::int32_t id)
{
    // Both 0 and EmptyId stand for no item.
    return id != 0 && id != std::int32_t(CInvItem::EmptyId);
}

/// The alchemy list an item's effects are read from.
const char* invItemAlchemyName(const CInvItem& item)
{
    // Anything but a weapon takes its name from the alchemy kind. Weapons are tested by flag in a
    // fixed order, so with several flags set the first match wins.
    if (!item.isWeapon())
        return CConverterCommon::potionEffectToAlchemyName(item.getAlchemyKind());
    if (item.isAcidWeapon())
        return "Acid";
    if (item.isLiquidFireWeapon())
        return "LiquidFire";
    if (item.isBlackPowderWeapon())
        return "BlackPowder";
    // Reached by a weapon with none of the three flags. The caller still gets a usable string to
    // look up.
    CIO::warning("%s - unknown alchemy weapon with ID %d.", "CConverterCommon::specialWeaponToAlchemyName",
                 std::int32_t(item.id));
    return "error";
}

double roundHalfAway(double value)
{
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return std::round(value);
}
} // namespace

// ---- Record ----------------------------------------------------------------

bool CInvItem::sameItem(const CInvItem& other) const
{
    // The count is left out on purpose of the comparison: two stacks of different size are the
    // same item if id and all properties agree.
    return id == other.id && std::equal(properties, properties + PropertyCount, other.properties);
}

bool CInvItem::hasProperties(const std::int32_t (&values)[PropertyCount]) const
{
    return std::equal(properties, properties + PropertyCount, values);
}

void CInvItem::getProps(std::int32_t (&out)[PropertyCount]) const
{
    std::copy(properties, properties + PropertyCount, out);
}

const InvItemInfo* CInvItem::getInfo(bool report) const
{
    // Unlike invItemRecord this passes report on to the database, so the caller chooses how a
    // failed lookup is treated.
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    if (!database)
        return nullptr;
    return database->getInfo(std::int32_t(id), report);
}

// ---- Kind tests and record values --------------------------------------------

std::int32_t CInvItem::getType() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.type); });
}
bool CInvItem::isWeapon() const
{
    return getType() == ItemType::Weapon;
}
bool CInvItem::isAmmo() const
{
    return getType() == ItemType::Ammo;
}
bool CInvItem::isArmour() const
{
    return getType() == ItemType::Armour;
}
bool CInvItem::isHelmet() const
{
    return getType() == ItemType::Helmet;
}
bool CInvItem::isShield() const
{
    return getType() == ItemType::Shield;
}
std::int32_t CInvItem::getWeaponClass() const
{
    // An item without a record gives class 0, which is also a melee class. Check the type before
    // relying on the class.
    return invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.weaponClass); });
}
std::int32_t CInvItem::getGenderRestriction() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return r.genderRestriction; });
}
bool CInvItem::isTwoHanded() const
{
    return invItemFlag(*this, ItemFlag::TwoHanded);
}
bool CInvItem::isMeleeStyle() const
{
    return invItemFlag(*this, ItemFlag::MeleeStyle);
}
bool CInvItem::isNet() const
{
    return invItemFlag(*this, ItemFlag::Net);
}
bool CInvItem::isAcidWeapon() const
{
    return invItemFlag(*this, ItemFlag::Acid);
}
bool CInvItem::isLiquidFireWeapon() const
{
    return invItemFlag(*this, ItemFlag::LiquidFire);
}
bool CInvItem::isBolas() const
{
    return invItemFlag(*this, ItemFlag::Bolas);
}
bool CInvItem::isBlackPowderWeapon() const
{
    return invItemFlag(*this, ItemFlag::BlackPowder);
}
bool CInvItem::isSpecialWeapon() const
{
    return invItemFlag(*this, ItemFlag::Special);
}
bool CInvItem::hasSquareRange() const
{
    return invItemFlag(*this, ItemFlag::SquareRange);
}
std::int32_t CInvItem::getAlchemyKind() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.alchemyKind); });
}
std::int32_t CInvItem::getAmmoKind() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.ammoKind); });
}
std::int32_t CInvItem::getMagazineCapacity() const
{
    // A value of 0 or less means there is no magazine, as needsReload and hasCharges read it.
    return invItemValue(*this, [](const InvItemInfo& r) { return r.magazineCapacity; });
}
std::int32_t CInvItem::getReloadApCost() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.reloadApCost); });
}
std::int32_t CInvItem::getSpeed() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return r.weaponSpeed; });
}
std::int32_t CInvItem::getVsBlock() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return r.vsBlock; });
}
std::int32_t CInvItem::getThcMod() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return r.thcMod; });
}
std::int32_t CInvItem::getArmourDamageChanceBonus() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return r.armourDamageChanceBonus; });
}
std::int32_t CInvItem::getShieldVsRanged() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return r.shieldVsRanged; });
}
std::int32_t CInvItem::getCriticalModifier() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return r.criticalModifier; });
}
std::int32_t CInvItem::getDescribedBonus() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return r.describedBonus; });
}
std::int32_t CInvItem::getBodyParts() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.bodyParts); });
}
bool CInvItem::isIndestructible() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return r.indestructible != 0; });
}
bool CInvItem::cannotBeDropped() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return r.cannotBeDropped != 0; });
}
bool CInvItem::allowsSpareSlots() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return r.allowsSpareSlots != 0; });
}
bool CInvItem::isLocked() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return r.locked != 0; });
}
bool CInvItem::hasColourVariants() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return r.colourVariants != 0; });
}
bool CInvItem::allowsPointBlank() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return r.pointBlank != 0; });
}
bool CInvItem::isDecomposable() const
{
    // A locked item can't be decomposed, whatever its decomposable field says.
    return invItemValue(*this, [](const InvItemInfo& r) { return r.decomposable != 0 && r.locked == 0; });
}
bool CInvItem::hasTechnique(std::int32_t technique) const
{
    // The techniques are bits of a 32-bit mask, and a shift by a number outside 0 to 31 would be
    // undefined. With mask 10 (binary 1010), techniques 1 and 3 are present.
    if (technique < 0 || technique > 31)
        return false;
    return invItemValue(*this, [technique](const InvItemInfo& r)
                        { return ((std::uint32_t(r.techniques) >> technique) & 1u) != 0; });
}
void CInvItem::getSkillBonuses(std::int32_t (&out)[13]) const
{
    // The record is looked up once for the whole loop. Without one the entries are set to 0, so
    // the caller needn't clear the array; SkillCount must not exceed its 13 places.
    const InvItemInfo* info = invItemRecord(*this);
    for (std::int32_t skill = 0; skill < InvItemInfo::SkillCount; ++skill)
        out[skill] = info ? info->getSkillBonus(skill) : 0;
}
void CInvItem::getStatBonuses(std::int32_t (&out)[6]) const
{
    // Filled in the same way as the skill bonuses; StatCount must stay within the 6 places.
    const InvItemInfo* info = invItemRecord(*this);
    for (std::int32_t stat = 0; stat < InvItemInfo::StatCount; ++stat)
        out[stat] = info ? info->getStatBonus(stat) : 0;
}
String CInvItem::getMeshKind() const
{
    // The kind is a single character without a terminator, hence the explicit length. A zero
    // character gives an empty string.
    return invItemValue(*this, [](const InvItemInfo& r) { return String(&r.meshKind, r.meshKind ? 1 : 0); });
}
String CInvItem::getMeshName() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return String(r.meshName); });
}
String CInvItem::getSpecialAttackName() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return String(r.specialAttackName); });
}
String CInvItem::getProjectileName() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return String(r.projectileName); });
}
String CInvItem::getAlchemyText() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return String(r.alchemyText); });
}
std::int32_t CInvItem::getMaterialId(std::int32_t slot) const
{
    // An invalid slot gives -1, like an unused one. An item without a record gives 0 instead,
    // which can't be told from a real id here; in getDecomposeMaterials its share of 0 sorts it
    // out.
    if (slot < 0 || slot >= InvItemInfo::MaterialSlots)
        return -1;
    return invItemValue(*this, [slot](const InvItemInfo& r) { return r.getMaterial(slot); });
}
std::int32_t CInvItem::getMaterialShare(std::int32_t slot) const
{
    if (slot < 0 || slot >= InvItemInfo::MaterialSlots)
        return 0;
    // A percentage of the item's weight, as getDecomposeAmount divides it by 100.
    return invItemValue(*this,
                        [slot](const InvItemInfo& r) { return std::int32_t(r.getMaterialShare(slot)); });
}
std::int32_t CInvItem::getMaterialType() const
{
    const InvItemInfo* info = invItemRecord(*this);
    // Fetched again because the material's type is kept in the database, not in the item's record.
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    if (!info || !database)
        return 0;
    // A negative id marks an unused slot: such an item has no main material.
    const std::int32_t material = info->getMainMaterial();
    return material < 0 ? 0 : database->getMaterialType(material);
}
bool CInvItem::hasUpgrades() const
{
    // Looks at these five properties only. Metal, coating and loaded ammunition don't count as
    // upgrades.
    for (Property property : {PropMasterwork, PropHardened, PropThirdUpgrade, PropEdge, PropReinforced})
        if (properties[property] != 0)
            return true;
    return false;
}

bool CInvItem::isWeaponMelee() const
{
    const std::int32_t type = getType();
    // A shield is a quiet no; other types that aren't weapons get a warning too, so test isWeapon
    // first where the type is unknown.
    if (type == ItemType::Shield)
        return false;
    if (type != ItemType::Weapon)
    {
        CIO::warning("%s", "CInvItem::isWeaponMelee() - trying to call this function from non-weapon item.");
        return false;
    }
    const std::int32_t weaponClass = getWeaponClass();
    // The classes are split between the three tests: 0 to 4 melee, 5 and 6 ranged, 7 throwing.
    return weaponClass >= 0 && weaponClass <= 4;
}
bool CInvItem::isWeaponThrowing() const
{
    const std::int32_t type = getType();
    if (type == ItemType::Shield)
        return false;
    if (type != ItemType::Weapon)
    {
        CIO::warning("%s - trying to call this function from non-weapon item.", "CInvItem::isWeaponThrowing");
        return false;
    }
    return getWeaponClass() == 7;
}
bool CInvItem::isWeaponRanged() const
{
    const std::int32_t type = getType();
    if (type == ItemType::Shield)
        return false;
    // Warns for anything but weapons and shields, which is why callers in this file put isWeapon
    // in front.
    if (type != ItemType::Weapon)
    {
        CIO::warning("%s", "CInvItem::isWeaponRanged() - trying to call this function from non-weapon item.");
        return false;
    }
    const std::int32_t weaponClass = getWeaponClass();
    return weaponClass == 5 || weaponClass == 6;
}
bool CInvItem::needsReload() const
{
    // The order matters: isWeapon comes first so that isWeaponRanged doesn't warn for other items.
    // With class 6 excluded, class 5 with a magazine is what remains.
    return isWeapon() && isWeaponRanged() && getWeaponClass() != 6 && getMagazineCapacity() > 0;
}

// ---- Damage and protection ----------------------------------------------------

namespace
{
/// A weapon's damage with what its alchemy adds, the low or the high end of
/// each range: black powder its first range, liquid fire both.
std::int32_t withAlchemyDamage(const CInvItem& item, std::int32_t damage, bool high)
{
    // Other items keep their damage unchanged. The test also avoids asking for an alchemy effect
    // that isn't a weapon's.
    if (!item.isWeapon())
        return damage;
    // Adds one end of one range. If liquid fire has ranges 2 to 4 and 1 to 3, a damage of 10
    // becomes 13 at the low end and 17 at the high end.
    const auto add = [&](std::int32_t range) {
        std::int32_t min = 0;
        std::int32_t max = 0;
        item.getAlchemyEffectRange(range, min, max);
        damage += high ? max : min;
    };
    if (item.isBlackPowderWeapon())
        add(0);
    else if (item.isLiquidFireWeapon())
    {
        add(0);
        // Range 1 adds something only if the item's alchemy modifier is 1 and has a level;
        // otherwise getAlchemyEffectRange leaves it at 0.
        add(1);
    }
    return damage;
}
} // namespace

// Works on the second of the record's three damage pairs, the one that alchemy adds to. The metal
// bonus is the same for both ends, so it shifts the range without widening it.
std::int32_t CInvItem::getDamageMin() const
{
    return withAlchemyDamage(*this,
                             upgradeAt(*this, "Metalwork", PropMetal) +
                                 invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.damageMin2); }),
                             false);
}
std::int32_t CInvItem::getDamageMax() const
{
    return withAlchemyDamage(*this,
                             upgradeAt(*this, "Metalwork", PropMetal) +
                                 invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.damageMax2); }),
                             true);
}
// The first and third damage pairs get the metal bonus but no alchemy damage.
std::int32_t CInvItem::getDamageMin1() const
{
    return upgradeAt(*this, "Metalwork", PropMetal) +
           invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.damageMin1); });
}
std::int32_t CInvItem::getDamageMax1() const
{
    return upgradeAt(*this, "Metalwork", PropMetal) +
           invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.damageMax1); });
}
std::int32_t CInvItem::getDamageMin3() const
{
    return upgradeAt(*this, "Metalwork", PropMetal) +
           invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.damageMin3); });
}
std::int32_t CInvItem::getDamageMax3() const
{
    return upgradeAt(*this, "Metalwork", PropMetal) +
           invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.damageMax3); });
}

// Sums the record's value and the upgrades, then takes off the damage if asked. With 6 from the
// record, 2 from metal and 5 damage taken the result is 3; with 9 damage taken it is 0, as it
// never goes negative.
std::int32_t CInvItem::getDamageReduction(bool subtractDamage) const
{
    // In 64 bits: the damage taken is whatever the save held.
    std::int64_t reduction =
        invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.damageReduction); });
    // The metal bonus depends on the main material: an item mostly of something else gets none,
    // even with the property set.
    if (getMaterialType() == ItemDatabaseQel::MetalMaterialType)
        reduction += upgradeAt(*this, "Metalwork", PropMetal);
    if (isShield())
        reduction += upgradeAt(*this, "Masterwork Shield", PropMasterwork);
    if (subtractDamage)
        reduction -= properties[PropDamageTaken];
    return saturateToInt32(std::max<std::int64_t>(reduction, 0));
}

bool CInvItem::isProtecting() const
{
    // Asks for the reduction after damage, so armour worn down to 0 stops protecting although it
    // is still armour.
    return isArmour() && getDamageReduction(true) > 0;
}

std::int32_t CInvItem::getHardness() const
{
    std::int32_t hardness = 0;
    // The hardening property is shared by shields and armour, and the type decides which upgrade
    // table it is read from.
    if (isShield())
        hardness = upgradeAt(*this, "Hardened Shield", PropHardened);
    else if (invItemTakesArmourUpgrades(*this))
        hardness = upgradeAt(*this, "Hardened Armor", PropHardened);
    hardness += invItemValue(*this, [](const InvItemInfo& r) { return r.armourHardness; });
    if (getMaterialType() == ItemDatabaseQel::MetalMaterialType)
        hardness += ItemProgression::upgradeMax("Metalwork", properties[PropMetal]);
    return hardness;
}

std::int32_t CInvItem::getVsCritical() const
{
    std::int32_t protection =
        invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.vsCritical); });
    // As with hardness, worn-out body armour gets no reinforcement bonus, but the record's own
    // value stays.
    if (invItemTakesArmourUpgrades(*this))
        protection += upgradeAt(*this, "Reinforced Armor", PropReinforced);
    if (isShield())
        protection += upgradeAt(*this, "Reinforced Shield", PropReinforced);
    return protection;
}

std::int32_t CInvItem::getArmourApModifier() const
{
    const std::int32_t value =
        invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.armourApModifier); }) +
        upgradeAt(*this, "Lightened Armor", PropThirdUpgrade);
    // The sum is narrowed to a signed 16-bit value before it is returned.
    return std::int16_t(value);
}

std::int32_t CInvItem::getArmourPenalty() const
{
    // Armour loses penalty through its masterwork upgrade, a shield through the third one. A
    // penalty of 5 with an upgrade of 2 gives 3, and a larger upgrade stops at 0 rather than
    // turning into a bonus.
    std::int32_t upgrade = 0;
    if (invItemTakesArmourUpgrades(*this))
        upgrade = upgradeAt(*this, "Masterwork Armor", PropMasterwork);
    else if (isShield())
        upgrade = upgradeAt(*this, "Lightened Shield", PropThirdUpgrade);
    return std::max(
        invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.armourPenalty); }) - upgrade, 0);
}

std::int32_t CInvItem::getArmourPenalty2() const
{
    std::int32_t penalty =
        invItemValue(*this, [](const InvItemInfo& r) { return std::int32_t(r.armourPenalty2); });
    // No shield branch here: lightening a shield lowers the first penalty but not this one.
    if (invItemTakesArmourUpgrades(*this))
        penalty -= upgradeAt(*this, "Masterwork Armor", PropMasterwork);
    return std::max(penalty, 0);
}

float CInvItem::getWeight(bool applyArmourDamage) const
{
    float weight = invItemValue(*this, [](const InvItemInfo& r) { return r.weight; });
    // An infinite or undefined weight from the record would spread through all later sums, so it
    // counts as 0.
    if (!std::isfinite(weight))
        weight = 0.0f;
    // The script is called only for damaged items, so the plain weight stays cheap to get.
    if (applyArmourDamage && properties[PropDamageTaken] > 0)
    {
        // The script function gets the reduction left after damage and then the full one, in that
        // order, and returns the share of weight lost.
        const String result(Con::evaluateFormatted("return getArmourReductionCoef(%d, %d);",
                                                   getDamageReduction(true), getDamageReduction(false))
                                .getText());
        // An empty result counts as 0 and keeps the full weight. A coefficient of 0.3 turns a
        // weight of 10 into 7, and one above 1 stops at 0.
        const float coefficient = result.length() != 0 ? float(std::atof(result.c_str())) : 0.0f;
        weight = std::max(weight - weight * coefficient, 0.0f);
    }
    return weight;
}

std::int32_t CInvItem::getShieldPenetration() const
{
    std::int32_t penetration = invItemValue(*this, [](const InvItemInfo& r) { return r.shieldPenetration; });
    // Loaded ammunition adds its own penetration, so an empty weapon can show a lower value than a
    // loaded one. isWeapon stands before isWeaponRanged to avoid its warning.
    if (isWeapon() && isWeaponRanged() && invItemIdSet(properties[PropAmmoId]) &&
        properties[PropAmmoCount] > 0)
        penetration += getLoadedAmmo().getShieldPenetration();
    return penetration;
}

std::int32_t CInvItem::getPassiveChance() const
{
    return invItemValue(*this, [](const InvItemInfo& r) { return r.passiveChance; });
}

std::int32_t CInvItem::getCriticalBonus() const
{
    std::int32_t bonus = invItemValue(*this, [](const InvItemInfo& r) { return r.criticalBonus; });
    // With fixed passive values the Masterwork effect feeds the passive
    // chance instead; its users add it there.
    if (!ItemProgression::fixedPassive(getWeaponClass()))
        bonus += upgradeAt(*this, "Masterwork Weapon", PropMasterwork);
    return bonus;
}

// ---- Alchemy and decomposition --------------------------------------------------

void CInvItem::getAlchemyEffectRange(std::int32_t range, std::int32_t& min, std::int32_t& max) const
{
    // Cleared first, so a range the item doesn't have comes back as 0 to 0 and callers can add it
    // without a check.
    min = 0;
    max = 0;
    const String name(invItemAlchemyName(*this));
    if (range == 0)
    {
        // Range 0 is the base effect and follows the item's alchemy level.
        ItemProgression::alchemyRange(name.c_str(), properties[PropAlchemyLevel], min, max);
        return;
    }
    // Other ranges exist only for the one modifier the item carries, and only if that modifier has
    // a level. Asking for range 1 on an item with modifier 2 gives 0 to 0.
    if (range == properties[PropAlchemyModifier] && properties[PropAlchemyModifierLevel] > 0)
    {
        // The list name is built from the base name and the range: range 1 of "LiquidFire" is read
        // from "LiquidFireMod1".
        const String modifier = String::format("%sMod%d", name.c_str(), range);
        if (!ItemProgression::alchemyRange(modifier.c_str(), properties[PropAlchemyModifierLevel], min, max))
        {
            // A failed lookup must not leave partial values behind.
            min = 0;
            max = 0;
        }
    }
}

std::int32_t CInvItem::getHealingAmount() const
{
    if (getType() != ItemType::Alchemy || getAlchemyKind() != 0)
        return 0;
    // An unmodified item heals the low end of its base range. Modifier 2 gives a fixed 1000, and
    // other modifiers give nothing.
    if (properties[PropAlchemyModifier] == 0)
    {
        std::int32_t min = 0;
        std::int32_t max = 0;
        getAlchemyEffectRange(0, min, max);
        return min;
    }
    return properties[PropAlchemyModifier] == 2 ? 1000 : 0;
}

float CInvItem::getDecomposeAmount(std::int32_t slot, float lossPercent) const
{
    const double share = getMaterialShare(slot);
    // The weight is taken after armour damage, so a worn item yields less. A weight of 10 with a
    // share of 40 and a loss of 25 percent gives 4, of which 3 are kept.
    const double amount = double(getWeight(true)) * share / 100.0;
    const double kept = amount - amount / 100.0 * double(lossPercent);
    // Rounds to one decimal, because getDecomposeMaterials counts in tenths: 1.485 becomes 1.5.
    return float(roundHalfAway(kept * 10.0) / 10.0);
}

std::vector<CInvItem> CInvItem::getDecomposeMaterials(float lossPercent) const
{
    std::vector<CInvItem> materials;
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    for (std::int32_t slot = 0; slot < InvItemInfo::MaterialSlots; ++slot)
    {
        const std::int32_t material = getMaterialId(slot);
        if (material < 0)
            continue;
        // One piece stands for a tenth of a weight unit, so 1.5 gives 15. Rounding is needed
        // again: 0.7 as a float divided by 0.1 is slightly below 7 and would be cut to 6.
        const double tenths = roundHalfAway(double(getDecomposeAmount(slot, lossPercent)) / 0.1);
        // The negated test also catches an undefined number, and the upper limit keeps the cast to
        // 32 bits in range.
        if (!(tenths > 0.0) || tenths > 2147483647.0)
            continue;
        CInvItem piece{std::uint32_t(material), std::int32_t(tenths)};
        if (database && database->getMaterialType(material) == ItemDatabaseQel::MetalMaterialType)
            piece.properties[PropMetal] = properties[PropMetal];
        materials.push_back(piece);
    }
    for (CInvItem& piece : materials)
        piece.count = std::int32_t(std::int64_t(piece.count) * count);
    return materials;
}

// ---- Loaded ammunition and applying items ------------------------------------------

CInvItem CInvItem::getLoadedAmmo() const
{
    // Rebuilds an ammunition item from the weapon's own ammunition properties; setLoadedAmmo is
    // its counterpart. A property added to one must be added to the other, and clearLoadedAmmo
    // must reach it.
    CInvItem ammo(std::uint32_t(properties[PropAmmoId]), properties[PropAmmoCount]);
    ammo.properties[PropMetal] = properties[PropAmmoMetal];
    ammo.properties[PropCoating] = properties[PropAmmoCoating];
    ammo.properties[PropCoatingDuration] = properties[PropAmmoCoatingDuration];
    // Charges are not stored in the weapon. They are derived as 1 when the coating has both
    // strength and duration, so a different number on the ammunition is not kept.
    ammo.properties[PropCoatingCharges] =
        properties[PropAmmoCoating] > 0 && properties[PropAmmoCoatingDuration] > 0 ? 1 : 0;
    ammo.properties[PropSharpenBonus] = properties[PropAmmoSharpenBonus];
    // Derived from the bonus in the same way.
    ammo.properties[PropSharpened] = properties[PropAmmoSharpenBonus] > 0 ? 1 : 0;
    return ammo;
}

void CInvItem::setLoadedAmmo(const CInvItem& ammo)
{
    // Overwrites what was loaded. Callers that want to give it back must read it first, as
    // loadAmmo does.
    properties[PropAmmoCount] = ammo.count;
    properties[PropAmmoId] = std::int32_t(ammo.id);
    properties[PropAmmoMetal] = ammo.properties[PropMetal];
    properties[PropAmmoCoating] = ammo.properties[PropCoating];
    properties[PropAmmoCoatingDuration] = ammo.properties[PropCoatingDuration];
    properties[PropAmmoSharpenBonus] = ammo.properties[PropSharpenBonus];
}

std::int32_t CInvItem::loadAmmo(const CInvItem& ammo, std::int32_t capacity, CInvItem& replaced)
{
    // Cleared before ammo is read, so the two arguments must not be the same object.
    replaced = CInvItem();
    std::int32_t count = std::min(ammo.count, capacity);
    const CInvItem loaded = getLoadedAmmo();
    // The offered ammunition is passed through a weapon and back, so both sides have lost the same
    // unstored properties. A direct comparison could find a difference in charges and treat equal
    // ammunition as another kind.
    CInvItem offeredKind = ammo;
    offeredKind.count = loaded.count;
    CInvItem asLoaded;
    asLoaded.setLoadedAmmo(offeredKind);
    if (loaded.isSet() && asLoaded.getLoadedAmmo().sameItem(loaded))
    {
        // The capped offer equals what is loaded: the weapon is left as it is, and -1 tells this
        // apart from a loaded amount.
        if (count == loaded.count)
            return -1;
        // Tops up within the free space. With capacity 6, 2 loaded and 10 offered, the offer is
        // capped to 6 and then to the free 4; the weapon ends at 6 and 4 is returned. A full
        // magazine gives 0.
        count = std::int32_t(
            std::max<std::int64_t>(0, std::min<std::int64_t>(count, std::int64_t(capacity) - loaded.count)));
        properties[PropAmmoCount] = saturateToInt32(std::int64_t(properties[PropAmmoCount]) + count);
        return count;
    }
    // Another kind replaces the load completely. The earlier content was copied into loaded above,
    // so it can still be handed back through replaced.
    CInvItem put = ammo;
    put.count = count;
    setLoadedAmmo(put);
    if (loaded.isSet() && loaded.count > 0)
        replaced = loaded;
    // The number of pieces put in, which the caller can take off its own stack; ammo itself is not
    // changed.
    return count;
}

void CInvItem::clearLoadedAmmo()
{
    // Relies on the ammunition properties lying side by side in the enumeration, with the count
    // first and the sharpening bonus last. One placed outside would survive the clearing.
    for (std::uint32_t property = PropAmmoCount; property <= PropAmmoSharpenBonus; ++property)
        properties[property] = 0;
}

bool CInvItem::hasLoadedAmmo() const
{
    // Both are needed: an id may remain after the last piece has been used.
    return invItemIdSet(properties[PropAmmoId]) && properties[PropAmmoCount] > 0;
}

bool CInvItem::hasCharges() const
{
    if (!isWeapon())
        return false;
    // Without a magazine the coating is on the weapon itself.
    if (getMagazineCapacity() <= 0)
        return properties[PropCoatingCharges] > 0;
    const CInvItem ammo = getLoadedAmmo();
    // Coated ammunition takes precedence over the weapon's coating. If its duration has run out,
    // its derived charge is 0 and the answer is no, even if the weapon has charges.
    if (ammo.isValid() && ammo.count > 0 && properties[PropAmmoCoating] > 0)
        return ammo.properties[PropCoatingCharges] > 0;
    return properties[PropCoatingCharges] > 0;
}

bool CInvItem::isApplicable() const
{
    const std::int32_t type = getType();
    if (type == ItemType::Tool)
        return true;
    const std::int32_t modifier = properties[PropAlchemyModifier];
    // Of the alchemy items, kind 3 qualifies, and only without a modifier or with modifier 2.
    // canBeUsedOn accepts the same two modifiers.
    return type == ItemType::Alchemy && getAlchemyKind() == 3 && (modifier == 0 || modifier == 2);
}

bool CInvItem::canBeUsedOn(const CInvItem& target) const
{
    if (!target.isValid())
        return false;
    const std::int32_t targetType = target.getType();
    const std::int32_t targetClass = target.getWeaponClass();
    // Tested from type and class directly, because isWeaponMelee and isWeaponThrowing would warn
    // for targets that are no weapons.
    const bool melee = targetType == ItemType::Weapon && targetClass >= 0 && targetClass <= 4;
    const bool throwing = targetType == ItemType::Weapon && targetClass == 7;
    // Applies to tools as well as coatings: special weapons, ranged weapons and armour are ruled
    // out for both.
    const bool coatable = !target.isSpecialWeapon() && (melee || throwing || targetType == ItemType::Ammo);
    if (!coatable)
        return false;

    const std::int32_t type = getType();
    // A tool works on any ammunition but needs a weapon to be mainly metal.
    if (type == ItemType::Tool)
        return targetType == ItemType::Ammo || target.getMaterialType() == ItemDatabaseQel::MetalMaterialType;
    if (type != ItemType::Alchemy || getAlchemyKind() != 3)
        return false;

    std::int32_t strength = 0;
    std::int32_t unused = 0;
    getAlchemyEffectRange(0, strength, unused);
    // A coating without strength would change nothing, so it is refused before the target is
    // compared.
    if (strength <= 0)
        return false;
    // The cap is the number of charges from which a target counts as full: 1 for throwing weapons,
    // 20 for the rest.
    const std::int32_t cap = throwing ? 1 : 20;
    // Refuses waste: a melee weapon with 20 charges of strength 5 takes a coating of strength 6
    // but not another of 5. With 19 charges it takes either.
    const bool improves =
        target.properties[PropCoatingCharges] < cap || target.properties[PropCoating] < strength;
    const std::int32_t modifier = properties[PropAlchemyModifier];
    if (modifier == 0)
        return improves;
    if (modifier == 2)
    {
        std::int32_t durationMin = 0;
        std::int32_t durationMax = 0;
        getAlchemyEffectRange(2, durationMin, durationMax);
        // With modifier 2 a longer duration is reason enough. For a low end of 2 the limit is 5,
        // so a target with duration 4 qualifies and one with 5 doesn't.
        return improves || target.properties[PropCoatingDuration] < durationMin + 3;
    }
    return false;
}

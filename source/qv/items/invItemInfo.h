// InvItemInfo: the static description of one item kind, exactly as one
// 753-byte record of an items file (little-endian, packed), so that a file
// record is taken over byte for byte and its layout is checked here.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "items files are read as stored");

/// Item types of the record's type field.
namespace ItemType
{
constexpr std::int32_t Weapon = 1;
constexpr std::int32_t Ammo = 2;
constexpr std::int32_t Armour = 3;
constexpr std::int32_t Alchemy = 5;
constexpr std::int32_t Helmet = 8;
constexpr std::int32_t Material = 10;
constexpr std::int32_t Tool = 11;
constexpr std::int32_t Shield = 13;
constexpr std::int32_t Ingredient = 14;
constexpr std::int32_t LastKnown = 14;
} // namespace ItemType

/// Bits of InvItemInfo::flags.
namespace ItemFlag
{
constexpr std::uint32_t TwoHanded = 1u << 0;
constexpr std::uint32_t MeleeStyle = 1u << 1;
constexpr std::uint32_t Net = 1u << 2;
constexpr std::uint32_t Acid = 1u << 3;
constexpr std::uint32_t LiquidFire = 1u << 4;
constexpr std::uint32_t Bolas = 1u << 5;
constexpr std::uint32_t BlackPowder = 1u << 6;
constexpr std::uint32_t SquareRange = 1u << 7;
constexpr std::uint32_t Special = 0x7c;
} // namespace ItemFlag

#pragma pack(push, 1)
struct InvItemInfo
{
    static constexpr std::int32_t SkillCount = 13;
    static constexpr std::int32_t StatCount = 6;
    static constexpr std::int32_t MaterialSlots = 4;

    // Order and sizes fixed by the items file. Flags are bytes rather than
    // bool: a file may hold any value there, and any non-zero byte is set.
    std::int32_t id;
    char iconName[128];
    char secondText[128];
    char specialAttackName[132];
    std::int32_t weaponSpeed;
    float weight;
    char meshKind;
    char meshName[64];
    std::int16_t type;
    std::int32_t genderRestriction;
    std::uint8_t cannotBeDropped;
    std::uint8_t listedInLoot;
    std::uint8_t allowsSpareSlots;
    std::uint8_t isSchematic;
    std::uint8_t locked;
    std::int16_t weaponClass;
    std::uint16_t damageMin2;
    std::uint16_t damageMax2;
    std::uint16_t damageMin1;
    std::uint16_t damageMax1;
    std::uint16_t damageMin3;
    std::uint16_t damageMax3;
    std::uint16_t reloadApCost;
    std::int16_t range;
    std::int32_t armourDamageChanceBonus;
    std::int32_t vsBlock;
    std::int32_t shieldPenetration;
    std::int32_t magazineCapacity;
    std::int32_t passiveChance;
    std::int32_t criticalBonus;
    std::int32_t describedBonus;
    std::int32_t criticalModifier;
    std::uint8_t pointBlank;
    std::uint8_t noPassiveEffects;
    std::int32_t thcMod;
    char projectileName[64];
    std::uint32_t flags;
    std::uint64_t allowedAttacks;
    std::uint8_t colourVariants;
    std::int16_t bodyParts;
    std::int16_t damageReduction;
    std::int16_t armourApModifier;
    std::int16_t armourPenalty;
    std::uint8_t unused617[2];
    std::uint8_t indestructible;
    std::int16_t vsCritical;
    std::int16_t armourPenalty2;
    std::int32_t shieldVsRanged;
    std::int32_t armourHardness;
    std::int16_t alchemyKind;
    std::uint8_t unused634[16];
    std::int16_t ammoKind;
    /// A crossbow's addend to its speed when its critical damage modifier
    /// is looked up.
    std::int16_t crossbowCriticalSpeed;
    char alchemyText[32];
    std::int32_t techniques;
    std::uint8_t decomposable;
    std::int32_t materials[MaterialSlots];
    std::int16_t materialShares[MaterialSlots];
    std::int16_t skillBonuses[SkillCount];
    std::int16_t statBonuses[StatCount];

    // Array elements sit at odd offsets; they are read by copy, never through
    // a pointer to the element.
    std::int32_t getMaterial(std::int32_t slot) const
    {
        return readAt<std::int32_t>(offsetof(InvItemInfo, materials), slot);
    }
    std::int16_t getMaterialShare(std::int32_t slot) const
    {
        return readAt<std::int16_t>(offsetof(InvItemInfo, materialShares), slot);
    }
    std::int16_t getSkillBonus(std::int32_t skill) const
    {
        return readAt<std::int16_t>(offsetof(InvItemInfo, skillBonuses), skill);
    }
    std::int16_t getStatBonus(std::int32_t stat) const
    {
        return readAt<std::int16_t>(offsetof(InvItemInfo, statBonuses), stat);
    }

    /// Ends every text inside its own field, whatever the file held there.
    void terminateTexts()
    {
        iconName[sizeof(iconName) - 1] = 0;
        secondText[sizeof(secondText) - 1] = 0;
        specialAttackName[sizeof(specialAttackName) - 1] = 0;
        meshName[sizeof(meshName) - 1] = 0;
        projectileName[sizeof(projectileName) - 1] = 0;
        alchemyText[sizeof(alchemyText) - 1] = 0;
    }

    /// The slot of the material with the largest share, the earlier slot on
    /// equal shares; -1 when no share beats the first one's start of -1.
    std::int32_t getMainMaterialSlot() const
    {
        std::int32_t best = -1;
        std::int32_t bestShare = getMaterialShare(0) < 0 ? -1 : getMaterialShare(0);
        if (getMaterialShare(0) >= 0)
            best = 0;
        for (std::int32_t slot = 1; slot < MaterialSlots; ++slot)
            if (getMaterialShare(slot) > bestShare)
            {
                best = slot;
                bestShare = getMaterialShare(slot);
            }
        return best;
    }
    /// The main material's item id, or -1.
    std::int32_t getMainMaterial() const
    {
        const std::int32_t slot = getMainMaterialSlot();
        return slot < 0 ? -1 : getMaterial(slot);
    }

private:
    template <class T>
    T readAt(std::size_t offset, std::int32_t index) const
    {
        T value;
        std::memcpy(&value,
                    reinterpret_cast<const unsigned char*>(this) + offset + sizeof(T) * std::size_t(index),
                    sizeof(T));
        return value;
    }
};
#pragma pack(pop)

static_assert(sizeof(InvItemInfo) == 753);
static_assert(offsetof(InvItemInfo, specialAttackName) == 260);
static_assert(offsetof(InvItemInfo, weaponSpeed) == 392);
static_assert(offsetof(InvItemInfo, meshKind) == 400);
static_assert(offsetof(InvItemInfo, type) == 465);
static_assert(offsetof(InvItemInfo, genderRestriction) == 467);
static_assert(offsetof(InvItemInfo, locked) == 475);
static_assert(offsetof(InvItemInfo, weaponClass) == 476);
static_assert(offsetof(InvItemInfo, reloadApCost) == 490);
static_assert(offsetof(InvItemInfo, armourDamageChanceBonus) == 494);
static_assert(offsetof(InvItemInfo, criticalModifier) == 522);
static_assert(offsetof(InvItemInfo, pointBlank) == 526);
static_assert(offsetof(InvItemInfo, thcMod) == 528);
static_assert(offsetof(InvItemInfo, projectileName) == 532);
static_assert(offsetof(InvItemInfo, flags) == 596);
static_assert(offsetof(InvItemInfo, allowedAttacks) == 600);
static_assert(offsetof(InvItemInfo, colourVariants) == 608);
static_assert(offsetof(InvItemInfo, damageReduction) == 611);
static_assert(offsetof(InvItemInfo, indestructible) == 619);
static_assert(offsetof(InvItemInfo, vsCritical) == 620);
static_assert(offsetof(InvItemInfo, shieldVsRanged) == 624);
static_assert(offsetof(InvItemInfo, armourHardness) == 628);
static_assert(offsetof(InvItemInfo, alchemyKind) == 632);
static_assert(offsetof(InvItemInfo, ammoKind) == 650);
static_assert(offsetof(InvItemInfo, alchemyText) == 654);
static_assert(offsetof(InvItemInfo, techniques) == 686);
static_assert(offsetof(InvItemInfo, decomposable) == 690);
static_assert(offsetof(InvItemInfo, materials) == 691);
static_assert(offsetof(InvItemInfo, materialShares) == 707);
static_assert(offsetof(InvItemInfo, skillBonuses) == 715);
static_assert(offsetof(InvItemInfo, statBonuses) == 741);

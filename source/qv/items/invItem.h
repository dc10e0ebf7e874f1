// CInvItem: one item as it exists in the game (a stack, an equipment
// slot's item, a hit's weapon, loaded ammunition): an item kind id, a count
// and 32 properties that set this piece apart from others of its kind.
//
// Contract: a plain value of 136 bytes, copied raw into character records
// and saves (layout fixed below). The rules read the kind's record from the
// item database; on an item whose id has no record they give neutral
// values (0, false, empty texts) instead of failing. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/util/str.h"

struct InvItemInfo;

/// One tile offset of an area attack.
struct TileOffset
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t floor = 0;
    bool operator==(const TileOffset&) const = default;
};

struct CInvItem
{
    static constexpr std::uint32_t EmptyId = 10500;
    static constexpr std::uint32_t PropertyCount = 32;

    /// Properties the rules interpret; the others are carried unread.
    enum Property : std::uint32_t
    {
        PropMetal = 0,
        PropMasterwork = 1,
        PropHardened = 2,
        PropThirdUpgrade = 3,
        PropCoating = 4,
        PropAlchemyLevel = 5,
        PropAlchemyModifier = 6,
        PropAlchemyModifierLevel = 7,
        PropCoatingCharges = 8,
        PropCoatingDuration = 9,
        PropEdge = 10,
        PropReinforced = 13,
        PropColour = 14,
        PropDamageTaken = 15,
        PropSharpenBonus = 19,
        PropSharpened = 20,
        PropAmmoCount = 25,
        PropAmmoId = 26,
        PropAmmoMetal = 27,
        PropAmmoCoating = 28,
        PropAmmoCoatingDuration = 29,
        PropAmmoSharpenBonus = 30,
    };

    std::uint32_t id = EmptyId;
    std::int32_t count = 0;
    std::int32_t properties[PropertyCount] = {};

    CInvItem() = default;
    CInvItem(std::uint32_t itemId, std::int32_t itemCount) : id(itemId), count(itemCount) {}

    // ---- Record ------------------------------------------------------------

    /// Equal in id and every property; counts are not compared.
    bool sameItem(const CInvItem& other) const;
    bool operator==(const CInvItem& other) const { return sameItem(other); }
    bool hasProperties(const std::int32_t (&values)[PropertyCount]) const;
    void getProps(std::int32_t (&out)[PropertyCount]) const;

    bool isEmpty() const { return id == EmptyId || id == 0; }
    bool isSet() const { return !isEmpty(); }
    bool existsInDb() const { return getInfo(false) != nullptr; }
    bool isValid() const { return isSet() && existsInDb(); }
    /// The kind's record, or null (an error line when report is set).
    const InvItemInfo* getInfo(bool report = false) const;

    // ---- Kind tests and record values ---------------------------------------

    std::int32_t getType() const;
    bool isWeapon() const;
    bool isAmmo() const;
    bool isArmour() const;
    bool isHelmet() const;
    bool isShield() const;
    std::int32_t getWeaponClass() const;
    std::int32_t getGenderRestriction() const;
    bool isTwoHanded() const;
    bool isMeleeStyle() const;
    bool isNet() const;
    bool isAcidWeapon() const;
    bool isLiquidFireWeapon() const;
    bool isBolas() const;
    bool isBlackPowderWeapon() const;
    bool isSpecialWeapon() const;
    bool hasSquareRange() const;
    std::int32_t getAlchemyKind() const;
    std::int32_t getAmmoKind() const;
    std::int32_t getMagazineCapacity() const;
    std::int32_t getReloadApCost() const;
    std::int32_t getSpeed() const;
    std::int32_t getVsBlock() const;
    std::int32_t getThcMod() const;
    std::int32_t getArmourDamageChanceBonus() const;
    std::int32_t getShieldVsRanged() const;
    std::int32_t getCriticalModifier() const;
    std::int32_t getDescribedBonus() const;
    std::int32_t getBodyParts() const;
    bool isIndestructible() const;
    bool cannotBeDropped() const;
    bool allowsSpareSlots() const;
    bool isLocked() const;
    bool hasColourVariants() const;
    bool allowsPointBlank() const;
    bool isDecomposable() const;
    bool hasTechnique(std::int32_t technique) const;
    /// The 13 skill and 6 stat bonuses of the record (zeros without one).
    void getSkillBonuses(std::int32_t (&out)[13]) const;
    void getStatBonuses(std::int32_t (&out)[6]) const;
    String getMeshKind() const;
    String getMeshName() const;
    String getSpecialAttackName() const;
    String getProjectileName() const;
    String getAlchemyText() const;
    std::int32_t getMaterialId(std::int32_t slot) const;
    std::int32_t getMaterialShare(std::int32_t slot) const;
    /// The material type of the main material; 0 without one.
    std::int32_t getMaterialType() const;
    bool isMaterialType(std::int32_t type) const { return getMaterialType() == type; }
    bool hasUpgrades() const;

    bool isWeaponMelee() const;
    bool isWeaponThrowing() const;
    bool isWeaponRanged() const;
    bool needsReload() const;

    // ---- Computed values -----------------------------------------------------

    std::int32_t getDamageMin() const;
    std::int32_t getDamageMax() const;
    std::int32_t getDamageMin1() const;
    std::int32_t getDamageMax1() const;
    std::int32_t getDamageMin3() const;
    std::int32_t getDamageMax3() const;
    std::int32_t getDamageReduction(bool subtractDamage) const;
    bool isProtecting() const;
    std::int32_t getHardness() const;
    std::int32_t getVsCritical() const;
    std::int32_t getArmourApModifier() const;
    std::int32_t getArmourPenalty() const;
    std::int32_t getArmourPenalty2() const;
    float getWeight(bool applyArmourDamage) const;
    std::int32_t getShieldPenetration() const;
    std::int32_t getPassiveChance() const;
    std::int32_t getCriticalBonus() const;
    void getAlchemyEffectRange(std::int32_t range, std::int32_t& min, std::int32_t& max) const;
    std::int32_t getHealingAmount() const;
    float getDecomposeAmount(std::int32_t slot, float lossPercent) const;
    std::vector<CInvItem> getDecomposeMaterials(float lossPercent) const;

    // ---- Attacks --------------------------------------------------------------

    bool attackIgnoresAmmo(std::int32_t attack) const;
    std::int32_t getAttackApCost(std::int32_t attack, bool useDefinition) const;
    std::int32_t getAttackRange(std::int32_t attack) const;
    std::int32_t getActionApCost(std::int32_t action) const;
    bool allowsAttack(std::int32_t attack) const;
    std::vector<std::int32_t> getAllowedAttacks() const;
    std::int32_t getFirstAllowedAttack() const;
    std::int32_t getHitType() const;
    std::vector<TileOffset> getAreaAttackTiles(std::int32_t attack) const;
    std::vector<TileOffset> getAreaAttackTilesDir(std::int32_t attack, std::int32_t direction) const;

    // ---- Loaded ammunition and applying items ---------------------------------

    CInvItem getLoadedAmmo() const;
    void setLoadedAmmo(const CInvItem& ammo);
    /// Loads up to capacity of ammo: the same ammunition tops up what is
    /// loaded, another kind replaces it and replaced receives what came out
    /// (else it is left empty). Answers the count added, or -1 when the
    /// same ammunition already holds as much as offered and nothing changes.
    std::int32_t loadAmmo(const CInvItem& ammo, std::int32_t capacity, CInvItem& replaced);
    void clearLoadedAmmo();
    bool hasLoadedAmmo() const;
    bool hasCharges() const;
    bool isApplicable() const;
    bool canBeUsedOn(const CInvItem& target) const;

    // ---- Texts -----------------------------------------------------------------

    /// The current language's name and description of the item id.
    String getName() const;
    String getDescriptionText() const;
    /// The ammunition kind's short or long text.
    String getAmmoDescription(bool longText) const;
    /// The usage-mode name of an attack; "UNKNOWN" when there is none.
    String getAttackString(std::int32_t attack) const;
    /// The item's name and values, separated by ", " when inline, else one
    /// per line; with longText the description text follows.
    String getDescription(bool inlineText, bool longText) const;
    static void appendUpgradeDescription(const CInvItem& item, String& text);
    static void appendSkillBonusDescription(const CInvItem& item, String& text);

    // ---- Icons -----------------------------------------------------------------

    /// The icon's path in the first icon folder holding it, else the last
    /// candidate; the empty text when the name has no extension where one
    /// is needed.
    String getImagePath(bool keepExtension) const;
    /// Sets the colour property to the first option whose icon exists.
    void useAnyExistingColor();
};

static_assert(sizeof(CInvItem) == 136);
static_assert(offsetof(CInvItem, properties) == 8);

// What the attack, reaction and equipment code of a character shares with
// its callers: the reactions a planned walk draws, the preview of dangerous
// tiles, the conditions of the best-weapon search and the item tests the
// AI finds items with.
#pragma once

#include <cstdint>
#include <vector>

#include "krn_common/characterCommon.h"

struct CInvItem;

/// One reaction a walk draws: at tile (x, y) the enemy strikes.
struct MovementEvent
{
    static constexpr std::int32_t KindInterrupt = 1;
    static constexpr std::int32_t KindOpportunity = 2;

    std::int32_t x = 0;
    std::int32_t y = 0;
    /// -1 once handled.
    std::int32_t enemyId = -1;
    std::int32_t kind = 0;
    bool operator==(const MovementEvent&) const = default;
};

/// The tiles of a path where an enemy could react, with the kind and the
/// chance of each; parallel vectors.
struct PossibleInterrupts
{
    std::vector<TilePoint> tiles;
    std::vector<std::int32_t> kinds;
    std::vector<std::int32_t> chances;
};

/// Conditions of the best-weapon search; -1 ranges accept any.
struct WeaponQuery
{
    std::int32_t minRange = -1;
    std::int32_t maxRange = -1;
    bool preferLowCost = false;
    bool meleeOnly = false;
    bool rangedOnly = false;
    bool throwingOnly = false;
    /// A weapon found among the equipped items is taken without looking
    /// at the inventory.
    bool equipmentFirst = false;
    bool noSpecialItems = false;
};

/// The item tests of the AI; an empty item or one the item database does
/// not know fails each of them.
namespace combatItems
{
bool isMeleeWeapon(const CInvItem& item);
bool isRangedWeapon(const CInvItem& item);
bool isCrossbow(const CInvItem& item);
bool isShield(const CInvItem& item);
/// Potion effects: 0 healing, 1 berserk, 2 neurostimulant, 3 antidote.
bool isPotionOf(const CInvItem& item, std::int32_t effect);
bool isAlchemicalBomb(const CInvItem& item);
bool isNetWeapon(const CInvItem& item);
bool isBolas(const CInvItem& item);
/// A weapon item, not an empty or unknown one.
bool isUsableWeapon(const CInvItem& item);
/// A ranged weapon without loaded ammunition, for an attack that needs some.
bool lacksAmmunition(const CInvItem& weapon, std::int32_t attack);
} // namespace combatItems

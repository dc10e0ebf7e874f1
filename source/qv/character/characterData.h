// What the character's rules read of item kinds and progression values.
// The item database and the game's progression tables answer these; a test
// installs its own data source for the life of a CharacterDataScope instead.
// Without either, every item is unknown and every progression value 0.
#pragma once

#include <cstdint>
#include <functional>

struct CInvItem;

/// The kind data of one item that the character's rules read.
struct CharacterItemFacts
{
    std::int16_t type = -1;
    std::int16_t statBonus[6] = {};
    /// -1 any, else the required body setting 0.
    std::int32_t gender = -1;
    bool allowsSpareSlots = false;
    bool locked = false;
    std::int16_t weaponClass = 0;
    /// The armour's action-point limit.
    std::int16_t apLimit = 0;
    /// Body armour with protection left.
    bool protecting = false;
    /// A tool or a poison coating that is applied to another item.
    bool applicable = false;
    const char* name = "";
};

struct CharacterDataSource
{
    /// False when the item has no record.
    std::function<bool(const CInvItem&, CharacterItemFacts&)> itemFacts;
    /// Derived stat values, stat 0..5 at levels 1..15.
    std::int32_t statValues[6][15] = {};
    /// Synergy of weapon skill j toward weapon skill w.
    std::int32_t synergy[8][8] = {};
};

class CharacterDataScope
{
public:
    explicit CharacterDataScope(CharacterDataSource& source);
    ~CharacterDataScope();
    CharacterDataScope(const CharacterDataScope&) = delete;
    CharacterDataScope& operator=(const CharacterDataScope&) = delete;

private:
    CharacterDataSource* mPrevious;
};

namespace CharacterData
{
/// False (and neutral facts) for an empty item or one without a record.
bool itemFacts(const CInvItem& item, CharacterItemFacts& out);
/// The derived value of stat 0..5 at level 1..15; reported and 0 outside.
std::int32_t statValue(std::int32_t stat, std::int32_t level);
/// Reported and 0 for a weapon skill w outside 0..7.
std::int32_t synergy(std::int32_t j, std::int32_t w);
} // namespace CharacterData

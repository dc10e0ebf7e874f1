// What the creation screen, the character sheet and the replacement screen
// share: one column of character values written into script-defined
// controls named <prefix><stem><suffix>, and the small reads they all make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/util/str.h"

class CCharacter;
struct CInvItem;

namespace char_screens
{
constexpr std::int32_t StatCount = 6;
constexpr std::int32_t SkillCount = 13;
constexpr std::int32_t TopSkillLevel = 10;
/// The longest name and portrait name a character keeps, in bytes.
constexpr std::size_t NameBytes = 31;

/// The converter's short stat name ("str" ... "cha").
const char* statName(std::int32_t stat);
/// The cost of raising a skill to the level; 0 without the tables.
std::int32_t levelUpCost(std::int32_t level);
/// The script's attack rating for the exported attacker, to the nearest
/// integer with halves away from zero; a missing result counts as 0.
std::int32_t evaluatedAttack();
/// The text cut to at most maxBytes without splitting a UTF-8 sequence.
std::string cutText(const char* text, std::size_t maxBytes);

/// How one screen names and fills a column.
struct ColumnStyle
{
    const char* prefix = "";
    /// "_Char<k>" on the multi-column screens, empty on the creation screen.
    String suffix;
    /// Stats under a penalty show in red, others in the normal colour.
    bool penaltyColours = false;
    /// Intelligence's effect also reads as a percentage.
    bool intAsPercent = false;
    /// The attack is made with the character's weapon and the critical
    /// rating comes from the script; otherwise no weapon is used and the
    /// rating is the skill's training plus ten per level.
    bool withWeapon = false;
    /// The unspent skill points lead the column.
    bool skillPoints = false;
};

/// Attack, defence, the six stats and the thirteen skills with their costs
/// and ratings. Leaves the attacker variables for the caller to delete.
void fillColumn(CCharacter& character, const ColumnStyle& style);
/// The game characters among the party's members, in the party's order.
std::vector<CCharacter*> partyCharacters(std::int32_t party, std::int32_t minLiveness, bool skipPCs);
/// Every column of the list with the style's prefix and "_Char<k>", then
/// the attacker variables deleted.
void fillColumns(const std::vector<CCharacter*>& members, ColumnStyle style);
/// A column's head: name, portrait and the dismiss button's command, which
/// calls the function with the character's id.
void fillHeader(const char* prefix, std::int32_t column, const CCharacter& character, const char* dismissFunction);
/// Deletes the attack formula's exported attacker variables.
void deleteAttackerVars();
} // namespace char_screens

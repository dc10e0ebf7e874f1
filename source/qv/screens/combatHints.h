// The combat hint's breakdown texts and the to-hit hint's lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/util/str.h"

class CCharacter;
struct CInvItem;

namespace combat_hints
{
/// One modifier of a rating: its text, its value, and whether a positive
/// value is good for the controlled character.
struct CombatHintLine
{
    bool positiveIsGood = true;
    std::int32_t value = 0;
    String text;
};

/// A value as the player reads it: negated when a positive one is bad, and
/// whether it helps (0 always does).
struct ShownValue
{
    bool favourable = true;
    std::int64_t value = 0;
};
inline ShownValue shownValue(std::int32_t value, bool positiveIsGood)
{
    return {positiveIsGood ? value >= 0 : value <= 0, positiveIsGood ? std::int64_t(value) : -std::int64_t(value)};
}
/// The weapon a character's ratings are made with: the active slot's when
/// it is a weapon, else the first weapon in the hand slots; null for none.
const CInvItem* chosenWeapon(CCharacter& character);

/// Each line coloured by whether it helps, its text, a tab and the number
/// as the player reads it, closed by "<spop>"; joined by "<br>".
std::string composeLines(const std::vector<CombatHintLine>& lines, const std::string& green,
                         const std::string& red);
/// The tab stop, the main lines and, when there are any, the header and
/// the conditional lines.
std::string composeBreakdown(std::int32_t tab, const std::vector<CombatHintLine>& main,
                             const std::vector<CombatHintLine>& conditional, const std::string& green,
                             const std::string& red, const std::string& header);
/// " <text>: <value>%", the value negated when a positive one is bad.
String thcLine(const char* text, std::int32_t value, bool positiveIsGood);
/// The to-hit lines the formulas added since the last clear.
const std::vector<String>& thcLines();
void buildCombatHint();
void refreshCombatHint();
} // namespace combat_hints

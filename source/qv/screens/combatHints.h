// The combat hint's breakdown texts and the to-hit hint's lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/util/str.h"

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

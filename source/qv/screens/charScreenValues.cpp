// One column of character values on the character screens.
#include "qv/screens/charScreenValues.h"

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/partySystem.h"
#include "qv/progressionTables.h"
#include "qv/screens/combatHints.h"

namespace char_screens
{
namespace
{
// Shows character values by formatting one script statement per control and evaluating it, so the
// control names built here must match those defined in script. The attack and critical ratings
// come back the same way: attacker values are exported first, then a script function is evaluated.
// That makes the order of calls matter, because each export for another weapon or skill changes
// what the next evaluation sees. fillColumns runs fillColumn for each member and removes the
// exported variables at the end.
constexpr const char* kNormalColour = "236 214 175 255";
constexpr const char* kPenaltyColour = "228 66 66 255";
// These three skill indices take their rating from somewhere other than the attack formula;
// indices below kWeaponSkills use the formula.
constexpr std::int32_t kDodge = 8;
constexpr std::int32_t kBlock = 9;
constexpr std::int32_t kCritical = 10;
constexpr std::int32_t kWeaponSkills = CSkillProgressionList::WeaponSkillCount;

void setNumber(const ColumnStyle& style, const char* stem, std::int32_t value)
{
    (void)Con::evaluateFormatted("%s%s%s.setText(%d);", style.prefix, stem, style.suffix.c_str(), value);
}

std::int32_t roundHalfAway(float value)
{
    // The cast drops the fraction, so the half is added in the direction of the sign: 2.5 becomes
    // 3.0 and gives 3, -2.5 becomes -3.0 and gives -3, -2.4 becomes -2.9 and gives -2.
    return std::int32_t(value >= 0.0f ? value + 0.5f : value - 0.5f);
}
} // namespace

const char* statName(std::int32_t stat)
{
    static constexpr const char* kFallback[StatCount] = {"str", "dex", "con", "per", "int", "cha"};
    // A null or empty converter name falls through to the fixed table, and an index outside the
    // table yields an empty string, never null.
    if (const CConverter* converter = CConverter::get())
        if (const char* name = converter->statIDToStatName(stat); name && *name)
            return name;
    return stat >= 0 && stat < StatCount ? kFallback[stat] : "";
}

std::int32_t levelUpCost(std::int32_t level)
{
    const ProgressionTables* tables = ProgressionTables::get();
    return tables ? tables->mSkills.getLevelUpCost(level) : 0;
}

// Reads whatever attacker is currently exported, so setThcAttackerWeaponVars has to run first.
std::int32_t evaluatedAttack()
{
    return roundHalfAway(Con::evaluateText("return getAttack();").getFloat());
}

std::string cutText(const char* text, std::size_t maxBytes)
{
    std::string result(text ? text : "");
    if (result.size() <= maxBytes)
        return result;
    // The text is longer than maxBytes here, so result[end] is a valid byte. With a limit of 31
    // and a two-byte character at bytes 30 and 31, byte 31 is a continuation, end drops to 30 and
    // the whole character goes.
    std::size_t end = maxBytes;
    // Back off continuation bytes so the cut lands before a sequence start.
    while (end > 0 && (static_cast<unsigned char>(result[end]) & 0xC0) == 0x80)
        --end;
    result.resize(end);
    return result;
}

void deleteAttackerVars()
{
    (void)Con::evaluateText("deleteVariables(\"$thc_attacker::*\");");
}

std::vector<CCharacter*> partyCharacters(std::int32_t party, std::int32_t minLiveness, bool skipPCs)
{
    // Stays empty without a party system. Members that aren't CCharacter fail the cast and are
    // skipped, so list positions can differ from party positions.
    std::vector<CCharacter*> characters;
    if (const CPartySystem* parties = CPartySystem::get())
        for (CCharacterCommon* member : parties->getPartyMembers(party, minLiveness, skipPCs))
            if (auto* character = dynamic_cast<CCharacter*>(member))
                characters.push_back(character);
    return characters;
}

void fillColumns(const std::vector<CCharacter*>& members, ColumnStyle style)
{
    // The style is a by-value copy, so setting this flag and the suffix leaves the caller's style
    // unchanged.
    style.skillPoints = true;
    for (std::size_t k = 0; k < members.size(); ++k)
    {
        style.suffix = String::format("_Char%d", std::int32_t(k));
        fillColumn(*members[k], style);
    }
    deleteAttackerVars();
}

// The dismiss command is stored as text with the id of this moment: function apmsCharScreenDismiss
// and id 42 give "apmsCharScreenDismiss(42);". Fill the header again whenever the column gets
// another character.
void fillHeader(const char* prefix, std::int32_t column, const CCharacter& character, const char* dismissFunction)
{
    (void)Con::evaluateFormatted("%sname_Char%d.setText(%s);", prefix, column,
                                 Con::quoteScriptString(character.getName()).c_str());
    (void)Con::evaluateFormatted("%sPortrait_Char%d.setBitmap(%s);", prefix, column,
                                 Con::quoteScriptString(character.getPortraitPath().c_str()).c_str());
    (void)Con::evaluateFormatted("%sDismissBtn_Char%d.command = \"%s(%d);\";", prefix, column, dismissFunction,
                                 character.getID());
}

void fillColumn(CCharacter& character, const ColumnStyle& style)
{
    const char* prefix = style.prefix;
    const char* suffix = style.suffix.c_str();
    if (style.skillPoints)
        setNumber(style, "SP", character.getSkillPoints());
    const CInvItem* weapon = style.withWeapon ? combat_hints::chosenWeapon(character) : nullptr;
    // Without a weapon the character's best weapon skill stands in. The attack must be read right
    // after this, before the skill loop exports other values.
    character.setThcAttackerWeaponVars(weapon, weapon ? weapon->getWeaponClass() : character.getBestWeaponSkill());
    setNumber(style, "attack", evaluatedAttack());

    CCharacter::DefenseResult defence;
    // The same result later supplies the dodge and block ratings.
    character.calcDefense(defence, false, true, false);
    setNumber(style, "defense", defence.defense);

    for (std::int32_t i = 0; i < StatCount; ++i)
    {
        const StatEntry& stat = *character.getStatEntry(i);
        const char* name = statName(i);
        (void)Con::evaluateFormatted("%s%s%s.setText(%d);", prefix, name, suffix, stat.current);
        // Strength's effect is always a percentage; the doubled percent signs in the format leave
        // one in the script text.
        if (i == CCharacter::StatStr || (style.intAsPercent && i == CCharacter::StatInt))
            (void)Con::evaluateFormatted("%s%s_effect%s.setText(\"%d%%\");", prefix, name, suffix, stat.derived);
        else
            (void)Con::evaluateFormatted("%s%s_effect%s.setText(%d);", prefix, name, suffix, stat.derived);
        if (style.penaltyColours)
        {
            const char* colour = stat.penalty > 0 ? kPenaltyColour : kNormalColour;
            (void)Con::evaluateFormatted("%s%s%s.textColor = \"%s\";", prefix, name, suffix, colour);
            (void)Con::evaluateFormatted("%s%s_effect%s.textColor = \"%s\";", prefix, name, suffix, colour);
        }
    }

    for (std::int32_t j = 0; j < SkillCount; ++j)
    {
        const std::int32_t level = character.getSkill(j);
        (void)Con::evaluateFormatted("%sskill_%d%s.setText(%d);", prefix, j, suffix, level);
        // At the top level there is no next cost, so the cost control is blanked rather than given
        // a number.
        if (level >= TopSkillLevel)
            (void)Con::evaluateFormatted("%sskill_cost_%d%s.setText(\" \");", prefix, j, suffix);
        else
            (void)Con::evaluateFormatted("%sskill_cost_%d%s.setText(%d);", prefix, j, suffix,
                                         levelUpCost(level + 1));
        std::int32_t rating = 0;
        if (j < kWeaponSkills)
        {
            // Each weapon skill is rated as an attack with no weapon item, which replaces the
            // export made for the column's main attack value.
            character.setThcAttackerWeaponVars(nullptr, j);
            rating = evaluatedAttack();
        }
        else if (j == kDodge)
            rating = defence.dodge;
        else if (j == kBlock)
            rating = defence.block;
        else if (j == kCritical)
        {
            if (style.withWeapon)
            {
                character.setCsAttackerVars(weapon);
                rating = std::int32_t(Con::evaluateText("return getCriticalRating();").getInt());
            }
            else
                rating = character.getSkillEntry(kCritical)->training + 10 * character.getSkill(kCritical);
        }
        else
            continue;
        (void)Con::evaluateFormatted("%sskill_rating_%d%s.setText(%d);", prefix, j, suffix, rating);
    }
}
} // namespace char_screens

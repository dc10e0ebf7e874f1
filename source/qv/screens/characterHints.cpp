// The hint texts that explain a character's values: what a skill does and
// draws on, and how defence, attack and critical rating are made up. The
// numbers come from the game's rating formulas, which leave one value per
// tag in a script global; the designers' layouts turn them into markup.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "core/strings/stringFunctions.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/character/characterData.h"
#include "qv/character/scriptFormula.h"
#include "qv/progressionTables.h"
#include "qv/screens/combatHints.h"
#include "qv/screens/hudControls.h"
#include "qv/screens/windowManager.h"

namespace
{
// The same separators count a tag list and read its words, so word numbers agree between the two.
constexpr const char* kWordBreaks = " \t\n";
// Skills numbered below this one are the weapon skills: they get the synergy paragraph in the
// skill hint and may be passed to the attack hint directly.
constexpr std::int32_t kWeaponSkills = CSkillProgressionList::WeaponSkillCount;
// Skills 8 to 10 (dodge, block, critical strike) have abilities but no
// synergies; crafting and alchemy have neither.
constexpr std::int32_t kSkillsWithAbilities = 11;
constexpr std::int32_t kTopSkillLevel = CSkillProgressionList::LevelCount;

std::string global(const char* name)
{
    return hud::scriptGlobal(name).c_str();
}

std::string skillName(std::int32_t skill)
{
    return hud::languageEntry("Skill Names", skill).c_str();
}

std::string statName(std::int32_t stat)
{
    return hud::languageEntry("Stat Names", stat).c_str();
}

// Changes the first byte only and leaves an empty text alone; the cast matters because toupper is
// undefined for a negative char.
std::string capitalised(std::string text)
{
    if (!text.empty())
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// Walks forward once and builds a new text, so a replacement that itself contains the word is not
// searched again. With the word "ab" and the replacement "abc", "ab-ab" becomes "abc-abc".
void replaceAll(std::string& text, const std::string& word, const std::string& replacement)
{
    // An empty word would be found at the same position again and again, and the loop would not
    // end.
    if (word.empty())
        return;
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, from))
    {
        result.append(text, from, at - from);
        result += replacement;
        from = at + word.size();
    }
    result.append(text, from, std::string::npos);
    text = std::move(result);
}

std::int32_t skillEffect(std::int32_t skill, std::int32_t level)
{
    const ProgressionTables* tables = ProgressionTables::get();
    return tables ? tables->mSkills.getEffect(skill, level) : 0;
}

// Accepts "true" in any case or a number other than zero: "1" and "0.5" hold, while "0", "no" and
// an empty word do not.
bool wordIsTrue(const char* word)
{
    return strcasecmp(word, "true") == 0 || std::atof(word) != 0.0;
}

// The hint control, or null after the report the caller's level asks for.
SimObject* hintControl(const char* operation, const char* control, bool asError)
{
    SimObject* object = control ? Sim::lookupObject(control) : nullptr;
    if (!object)
    {
        if (asError)
            CIO::error("%s - couldn't find hint control \"%s\"", operation, control ? control : "");
        else
            CIO::warning("%s - couldn't find hint control \"%s\"", operation, control ? control : "");
    }
    return object;
}

// The skill an attack hint explains and the weapon it is made with: a given
// weapon skill uses no weapon.
std::pair<std::int32_t, const CInvItem*> attackSkill(CCharacter& character, std::int32_t skill)
{
    // A weapon skill given by the caller is taken as it stands; any other number, such as -1, lets
    // the character's equipment decide.
    if (skill >= 0 && skill < kWeaponSkills)
        return {skill, nullptr};
    const CInvItem* weapon = combat_hints::chosenWeapon(character);
    // Without a weapon the pair holds the best weapon skill and null, so users of the weapon must
    // accept null.
    return {weapon ? weapon->getWeaponClass() : character.getBestWeaponSkill(), weapon};
}

// The hint control of a character hint, or null after the report of a
// missing character or control.
SimObject* characterHintControl(const char* operation, const char* control, const CCharacter* character,
                                bool controlAsError)
{
    if (!character)
    {
        CIO::warning("%s - wrong char ptr.", operation);
        return nullptr;
    }
    return hintControl(operation, control, controlAsError);
}

// A breakdown's filled layout and its closing text; prefix names the
// designers' globals "$char_scr_<prefix>_breakdown", "_tags" and
// "_positive_is_good".
std::string breakdownText(CWindowManager::HintBreakdown& breakdown, const char* prefix, const char* valuesGlobal,
                          const char* closingGlobal)
{
    // The prefix is put into three global names: "CS" gives "$char_scr_CS_breakdown",
    // "$char_scr_CS_tags" and "$char_scr_CS_positive_is_good".
    const std::string layout = String::format("$char_scr_%s_breakdown", prefix).c_str();
    const std::string tags = String::format("$char_scr_%s_tags", prefix).c_str();
    const std::string positiveIsGood = String::format("$char_scr_%s_positive_is_good", prefix).c_str();
    // Layout, colours, closing text and tag count are read at the first call for this breakdown,
    // whereas tags, values and flags are fetched again at each call. The rating formula must have
    // run before, or the values are those of an earlier run.
    CWindowManager::readBreakdownOnce(breakdown, layout.c_str(), tags.c_str(), closingGlobal);
    std::string text = CWindowManager::fillBreakdown(breakdown, global(tags.c_str()).c_str(),
                                                     global(valuesGlobal).c_str(),
                                                     global(positiveIsGood.c_str()).c_str())
                           .c_str();
    text += "\n\n";
    text += breakdown.closing.c_str();
    return text;
}
} // namespace

// Fills the breakdown from the script globals once in its life; later calls return at the flag.
// The scripts must have set the globals before the first hint, since a later change to a layout or
// colour is not picked up.
void CWindowManager::readBreakdownOnce(HintBreakdown& breakdown, const char* layoutGlobal, const char* tagsGlobal,
                                       const char* closingGlobal)
{
    if (breakdown.read)
        return;
    breakdown.read = true;
    breakdown.green = hud::scriptGlobal("$char_scr_hl_green");
    breakdown.red = hud::scriptGlobal("$char_scr_hl_red");
    breakdown.layout = hud::scriptGlobal(layoutGlobal);
    breakdown.tagCount = std::int32_t(countUnits(hud::scriptGlobal(tagsGlobal).c_str(), kWordBreaks));
    if (closingGlobal)
        breakdown.closing = hud::scriptGlobal(closingGlobal);
}

// Tags, values and flags are parallel lists: word i of each belongs to the same line. With the
// tags "x y", the values "7 -2" and the flags "1 0", x shows 7 and y shows 2, both in green.
String CWindowManager::fillBreakdown(const HintBreakdown& breakdown, const char* tags, const char* values,
                                     const char* positiveIsGood)
{
    // Holds each tag with its finished markup in list order, and leaves out empty tags: an empty
    // one would match at any position without moving the scan on.
    std::vector<std::pair<std::string, std::string>> parts;
    // One buffer serves all three lists, so each word is copied or converted before the next
    // getUnit call overwrites it.
    char word[UnitBufferSize];
    for (std::int32_t i = 0; i < breakdown.tagCount; ++i)
    {
        std::string tag = getUnit(tags, std::uint32_t(i), kWordBreaks, word, sizeof(word));
        // strtol takes the leading whole number, so "12.7" counts as 12 and an unreadable word as
        // 0.
        const std::int32_t value =
            std::int32_t(std::strtol(getUnit(values, std::uint32_t(i), kWordBreaks, word, sizeof(word)), nullptr, 10));
        const bool upIsGood = wordIsTrue(getUnit(positiveIsGood, std::uint32_t(i), kWordBreaks, word, sizeof(word)));
        const combat_hints::ShownValue shown = combat_hints::shownValue(value, upIsGood);
        const String& colour = shown.favourable ? breakdown.green : breakdown.red;
        if (!tag.empty())
            parts.emplace_back(std::move(tag), std::string(colour.c_str()) + std::to_string(shown.value) + "<spop>");
    }
    // One pass over the layout: a tag word inside a value already put in
    // (a short tag such as "s" in "<spop>") is not replaced again.
    const std::string layout = breakdown.layout.c_str();
    std::string text;
    for (std::size_t at = 0; at < layout.size();)
    {
        // The first listed tag that fits wins, so where one tag begins another, the longer one has
        // to stand earlier in the list: with "a ab" the layout text "ab" is read as the tag a
        // followed by a plain b.
        const auto found = std::find_if(parts.begin(), parts.end(), [&](const auto& part)
                                        { return layout.compare(at, part.first.size(), part.first) == 0; });
        if (found == parts.end())
            text += layout[at++];
        else
        {
            text += found->second;
            at += found->first.size();
        }
    }
    return String(text.c_str());
}

// Builds the text in order: tip, synergies for weapon skills, current level, abilities, and the
// abilities of the next level. The text is handed to the control in one call at the end.
void CWindowManager::RefreshSkillHint(std::int32_t skill, const char* control, CCharacter* character)
{
    static constexpr const char* kName = "CWindowManager::RefreshSkillHint";
    SimObject* target = characterHintControl(kName, control, character, true);
    if (!target)
        return;
    // -1 stands for no skill and empties the control, while other numbers out of range leave its
    // text as it was.
    if (skill == -1)
    {
        hud::setControlText(*target, "");
        return;
    }
    if (skill < 0 || skill >= CSkillProgressionList::SkillCount)
    {
        CIO::warning("%s - wrong skill %d.", kName, skill);
        return;
    }

    std::string text = global(String::format("$char_scr_tip%d", skill).c_str()) + "\n\n";
    if (skill < kWeaponSkills)
    {
        std::string sentence = global("$char_scr_synergy");
        replaceAll(sentence, "<skill>", skillName(skill));
        text += sentence + global("$char_scr_synergy_color");
        const std::string entryLayout = global("$char_scr_synergy_value");
        bool first = true;
        // Each weapon skill, the explained one included, is tested as the other side, and pairs
        // below 1 are left out. The entries are joined with " - ", which the flag keeps away from
        // the first.
        for (std::int32_t other = 0; other < kWeaponSkills; ++other)
        {
            const std::int32_t synergy = CharacterData::synergy(other, skill);
            if (synergy < 1)
                continue;
            std::string entry = entryLayout;
            replaceAll(entry, "<skill>", skillName(other));
            replaceAll(entry, "<value>", std::to_string(synergy));
            text += (first ? "" : " - ") + entry;
            first = false;
        }
        text += ".<spop>\n\n";
    }

    const std::int32_t level = character->getSkill(skill);
    text += global("$char_scr_skill_level");
    text += global(String::format("$char_scr_skill%d_level%d", skill, level).c_str());
    if (skill < kSkillsWithAbilities)
    {
        const std::string abilities = global(String::format("$char_scr_skill%d_abilities", skill).c_str());
        // Works on a copy, so that the placeholder is still there when the same text is filled for
        // the next level.
        std::string now = abilities;
        replaceAll(now, "<value>", std::to_string(skillEffect(skill, level)));
        text += "\n\n";
        text += global("$char_scr_abilities");
        text += global("$char_scr_abilities_color");
        text += now;
        if (level < kTopSkillLevel)
        {
            std::string next = abilities;
            replaceAll(next, "<value>", std::to_string(skillEffect(skill, level + 1)));
            text += "\n";
            text += global("$char_scr_next_lvl_abilities");
            text += global("$char_scr_next_lvl_abilities_color");
            text += next;
        }
    }
    hud::setControlText(*target, text.c_str());
}

// Mode 0 explains the defence that calcDefense settled on and names its skill first; 1 picks the
// dodge figures and 2 the block figures.
void CWindowManager::RefreshDefHint(std::int32_t mode, const char* control, CCharacter* character)
{
    static constexpr const char* kName = "CWindowManager::RefreshDefHint";
    SimObject* target = characterHintControl(kName, control, character, false);
    if (!target)
        return;
    CCharacter::DefenseResult defence;
    character->calcDefense(defence, false, true, false);
    if (mode < 0 || mode > 2)
    {
        CIO::warning("%s - unknown dhm.", kName);
        return;
    }
    std::string text;
    if (mode == 0)
        text += global("$char_scr_defense_type") + skillName(defence.useDodge ? 8 : 9) + "\n";
    const bool dodge = mode == 0 ? defence.useDodge : mode == 1;
    text += global("$char_scr_defense_stat") + statName(dodge ? CCharacter::StatDex : CCharacter::StatStr) + "\n\n";

    // Dodge and block share one cached layout and tag list; just the global with the values
    // differs.
    text += breakdownText(mDefenceBreakdown, "defense", dodge ? "$def_dodge_hint_data" : "$def_block_hint_data",
                          "$char_scr_THC_breakdown");
    hud::setControlText(*target, text.c_str());
}

void CWindowManager::RefreshAttHint(std::int32_t skill, const char* control, CCharacter* character)
{
    static constexpr const char* kName = "CWindowManager::RefreshAttHint";
    SimObject* target = characterHintControl(kName, control, character, false);
    if (!target)
        return;
    const bool fromWeapon = skill < 0 || skill >= kWeaponSkills;
    const auto [usedSkill, weapon] = attackSkill(*character, skill);
    // The weapon and skill have to be set before the formula runs. The result of getAttack is
    // dropped: the hint shows the parts in "$att_hint_data", not the total.
    character->setThcAttackerWeaponVars(weapon, usedSkill);
    (void)ScriptFormula::call("getAttack");

    if (!mAttackLabelsRead)
    {
        mAttackLabelsRead = true;
        mAttackTypeLabel = hud::scriptGlobal("$char_scr_attack_type");
        mAttackStatLabel = hud::scriptGlobal("$char_scr_attack_stat");
    }
    std::string text;
    if (fromWeapon)
        text += std::string(mAttackTypeLabel.c_str()) + capitalised(skillName(usedSkill)) + "\n";
    text += std::string(mAttackStatLabel.c_str()) + capitalised(statName(CCharacter::getWeaponStat(usedSkill))) +
            "\n\n";
    text += breakdownText(mAttackBreakdown, "attack", "$att_hint_data", "$char_scr_THC_breakdown");
    hud::setControlText(*target, text.c_str());
}

void CWindowManager::RefreshCsHint(const char* control, CCharacter* character)
{
    static constexpr const char* kName = "CWindowManager::RefreshCsHint";
    SimObject* target = characterHintControl(kName, control, character, false);
    if (!target)
        return;
    character->setCsAttackerVars(combat_hints::chosenWeapon(*character));
    (void)ScriptFormula::call("getCriticalRating");
    hud::setControlText(*target,
                        breakdownText(mCriticalBreakdown, "CS", "$cs_hint_data", "$char_scr_CSC_breakdown").c_str());
}

// Shows the item's text, or a single space when there is no item. An item whose description is
// empty leaves the control as it is.
void CWindowManager::GenericScreenRefreshHint(const CInvItem* item, const char* control)
{
    if (!control)
    {
        CIO::error("%s - obligatory parameter is missing!", "CWindowManager::GenericScreenRefreshHint");
        return;
    }
    SimObject* target = Sim::lookupObject(control);
    if (item && item->isSet())
    {
        const String text = item->getDescriptionText();
        if (text.isEmpty())
            return;
        if (target)
            hud::setControlText(*target, getWindowState(WindowTable::VirtualItemListDesigner)
                                             ? text.c_str()
                                             : item->getDescription(true, true).c_str());
        return;
    }
    if (target)
        hud::setControlText(*target, " ");
}

ConsoleFunction(apmsGenericScreenRefreshHint, void, 3, 3, "(itemReference, hintControl)")
{
    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return;
    // Control names longer than this are cut, as the screens' own are.
    static constexpr std::size_t kControlNameLength = 39;
    const std::string control = std::string(argv[2].getText()).substr(0, kControlNameLength);
    // The sign picks the list and the size the place, counted from 1: 3 is the third item of
    // mExchangeLeft and -1 the first of mExchangeRight.
    const std::int32_t reference = static_cast<std::int32_t>(argv[1].getInt());
    // A reference past its list (a stale control, or one a script wrote)
    // or a screen without lists clears the hint rather than show another item.
    const std::vector<CInvItem>* list = reference > 0 ? windows->mExchangeLeft : windows->mExchangeRight;
    // Widened before the sign is turned, since the smallest 32-bit number has no positive
    // counterpart in 32 bits.
    const std::int64_t position = reference > 0 ? std::int64_t(reference) : -std::int64_t(reference);
    const CInvItem* item = nullptr;
    // Zero is refused here because position - 1 below would wrap round; a position equal to the
    // list's size is still its last item.
    if (reference != 0 && reference != std::int32_t(CInvItem::EmptyId) && list &&
        std::uint64_t(position) <= list->size())
        item = &(*list)[std::size_t(position - 1)];
    windows->GenericScreenRefreshHint(item, control.c_str());
}

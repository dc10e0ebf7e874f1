// The combat hint's breakdown lines and the to-hit hint's lines, which the
// game's rating and chance formulas contribute while they run.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/controls/guiTextCtrl.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/scriptInterface.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/screens/combatHints.h"
#include "qv/screens/windowManager.h"

namespace combat_hints
{
namespace
{
// Lines reach these lists through the console functions below while the script formulas run. They
// are kept as text, value and flag, and coloured when the hint is built.
std::vector<CombatHintLine> gAttackLines;
std::vector<CombatHintLine> gConditionalAttackLines;
std::vector<CombatHintLine> gDefenceLines;
std::vector<CombatHintLine> gConditionalDefenceLines;
// Holds finished texts and lives apart from the lists above: clearThcHint empties it, while a
// refresh of the combat hint does not touch it.
std::vector<String> gThcLines;

// Read at the first build and kept: the scripts set them once at start,
// and a breakdown must not change colour halfway through a fight.
bool gColoursRead = false;
std::string gGreen;
std::string gRed;

void clearCombatLists()
{
    gAttackLines.clear();
    gConditionalAttackLines.clear();
    gDefenceLines.clear();
    gConditionalDefenceLines.clear();
}

std::string variableText(const char* name)
{
    const char* value = Con::getVariableText(name);
    return value ? value : "";
}

// Argument 0 is the function's own name, so text, value and flag are 1 to 3; the braces follow the
// field order of CombatHintLine, flag first.
void addLine(std::vector<CombatHintLine>& list, std::int32_t argc, ScriptValueRef* argv)
{
    list.push_back({GameScript::boolArg(argc, argv, 3, false), GameScript::intArg(argc, argv, 2, 0),
                    String(GameScript::textArg(argc, argv, 1))});
}

void setMarkup(const char* control, const std::string& text)
{
    GuiMLTextCtrl* target = nullptr;
    if (!Sim::findObject(control, target))
    {
        CIO::warning("%s - gui control not found.", "cbuildCombatHint");
        return;
    }
    target->setText(text.c_str());
}

CCharacter* controlledCharacter()
{
    return GameScript::controlledChar();
}
} // namespace

// Lines are joined in the order they were added. A value of -10 whose flag is false comes out
// green as 10, one whose flag is true red as -10.
std::string composeLines(const std::vector<CombatHintLine>& lines, const std::string& green, const std::string& red)
{
    std::string text;
    for (const CombatHintLine& line : lines)
    {
        const ShownValue shown = shownValue(line.value, line.positiveIsGood);
        if (!text.empty())
            text += "<br>";
        text += shown.favourable ? green : red;
        text += line.text.c_str();
        text += '\t';
        text += std::to_string(shown.value);
        text += "<spop>";
    }
    return text;
}

// The main part is written even when empty, leaving just the tab stop; the header appears only
// with conditional lines behind it.
std::string composeBreakdown(std::int32_t tab, const std::vector<CombatHintLine>& main,
                             const std::vector<CombatHintLine>& conditional, const std::string& green,
                             const std::string& red, const std::string& header)
{
    std::string text = "<tab:" + std::to_string(tab) + ">" + composeLines(main, green, red);
    if (!conditional.empty())
        text += "<br>" + header + "<br>" + composeLines(conditional, green, red);
    return text;
}

// The pointer leads into the character's equipment, so it holds no longer than the item stays in
// its slot.
const CInvItem* chosenWeapon(CCharacter& character)
{
    const std::int32_t active = character.getActiveWeaponSlot();
    // The slot number is checked before it is used as an index, and an active slot that holds
    // something other than a weapon falls through to the hand slots.
    if (active >= 0 && active < CCharacterCommon::EquipmentSlots &&
        character.getEquipment()[std::size_t(active)].isWeapon())
        return &character.getEquipment()[std::size_t(active)];
    for (std::int32_t slot : CCharacter::getWeaponSlots())
        if (character.getEquipment()[std::size_t(slot)].isWeapon())
            return &character.getEquipment()[std::size_t(slot)];
    return nullptr;
}

const std::vector<String>& thcLines()
{
    return gThcLines;
}

// Turns the four lists into markup without emptying them, so the caller clears them afterwards;
// otherwise the next build would show the old lines again.
void buildCombatHint()
{
    if (!gColoursRead)
    {
        gGreen = variableText("$char_scr_hl_green");
        gRed = variableText("$char_scr_hl_red");
        gColoursRead = true;
    }
    const float width = float(std::atof(Con::evaluateText("return PG_combatHint_attack_data.getExtent().x;").getText()));
    // The numbers' column starts at three quarters of the attack control's width, and the defence
    // text uses the same stop: 200 wide gives 150.
    const std::int32_t tab = std::int32_t(std::lround(0.75f * width));
    const std::string header = variableText("$combatHint_conditionalMod_header");
    setMarkup("PG_combatHint_attack_data",
              composeBreakdown(tab, gAttackLines, gConditionalAttackLines, gGreen, gRed, header));
    setMarkup("PG_combatHint_defence_data",
              composeBreakdown(tab, gDefenceLines, gConditionalDefenceLines, gGreen, gRed, header));
}

// The order matters: victim variables and attacker variables first, then the formula that adds
// lines, then the build, and the clearing last.
void refreshCombatHint()
{
    // Raised while the formulas run; each way out of the function puts it back to 0.
    Con::setVariableText("$playGui_refreshCombatHint", "1");
    CCharacter* character = controlledCharacter();
    if (!character)
    {
        CIO::warning("%s - myPC is not found.", "crefreshCombatHint");
        Con::setVariableText("$playGui_refreshCombatHint", "0");
        return;
    }
    // The rating is worked out from the character's own stats and skills,
    // as the character sheet's is: without them every formula reads zeros.
    CCharacter::DefenseResult defence;
    character->calcDefense(defence, false, true, true);

    // Zero without a valid shield. Otherwise the shield's own modifier is taken off and the rest
    // held within 0 to 1000: 30 less 10 gives 20, 5 less 10 gives 0.
    std::int32_t vsRanged = 0;
    if (CInvItem* shield = character->getShield(); shield && shield->isValid())
        vsRanged = std::clamp(shield->getShieldVsRanged() - shield->getThcMod(), 0, 1000);
    Con::evaluateFormatted("$thc_victim::vsRanged = %d;", vsRanged);
    // The mobility bonus counts only when the rating uses dodge; for block it is written as 0,
    // which also overwrites the value of an earlier refresh.
    Con::evaluateFormatted("$thc_victim::mobilityBonus = %d;", defence.useDodge ? character->getMobilityBonus() : 0);
    Con::evaluateFormatted("$thc_victim::netted = %d;", character->isNetted() ? 1 : 0);
    Con::evaluateFormatted("$combatHint_value_victimNettedBonus = getNettedEffect(%d);", defence.useDodge ? 1 : 0);

    const CInvItem* weapon = chosenWeapon(*character);
    const std::int32_t skill = weapon ? weapon->getWeaponClass() : character->getBestWeaponSkill();
    character->setThcAttackerWeaponVars(weapon, skill);

    const std::int32_t attack = std::atoi(Con::evaluateText("getAttack();").getText());
    Con::evaluateText("buildCombatHint();");
    Con::evaluateFormatted("PG_combatHint_attack_rating.setText(%d);", attack);
    Con::evaluateFormatted("PG_combatHint_defence_rating.setText(%d);", defence.defense);
    // Whose figures they are: the fighter in control.
    GuiTextCtrl* name = nullptr;
    if (Sim::findObject("PG_combatHint_name", name))
        name->setText(character->getName());

    Con::setVariableText("$playGui_refreshCombatHint", "0");
    clearCombatLists();
    Con::evaluateText("clearCombatHintVars();");
}

String thcLine(const char* text, std::int32_t value, bool positiveIsGood)
{
    // The sign is turned in 64 bits, so the smallest 32-bit value stays correct. "Range" with -15
    // reads " Range: -15%", or " Range: 15%" when a positive value is bad.
    const std::int64_t shown = shownValue(value, positiveIsGood).value;
    return String::format(" %s: %lld%%", text ? text : "", static_cast<long long>(shown));
}

// Clears the C++ lists and the script's variables together, as the end of a refresh does, so that
// neither side keeps lines the other has dropped.
ConsoleFunction(clearCombatHint, void, 1, 1, "()")
{
    clearCombatLists();
    Con::evaluateText("clearCombatHintVars();");
}

ConsoleFunction(addCombatHintAtt, void, 4, 4, "(text, value, positiveIsGood)")
{
    addLine(gAttackLines, argc, argv);
}

ConsoleFunction(addCombatHintDef, void, 4, 4, "(text, value, positiveIsGood)")
{
    addLine(gDefenceLines, argc, argv);
}

ConsoleFunction(addCombatHintConditionalAtt, void, 4, 4, "(text, value, positiveIsGood)")
{
    addLine(gConditionalAttackLines, argc, argv);
}

ConsoleFunction(addCombatHintConditionalDef, void, 4, 4, "(text, value, positiveIsGood)")
{
    addLine(gConditionalDefenceLines, argc, argv);
}

ConsoleFunction(buildCombatHint, void, 1, 1, "()")
{
    combat_hints::buildCombatHint();
}

ConsoleFunction(refreshCombatHint, void, 1, 1, "()")
{
    combat_hints::refreshCombatHint();
}

// Composes the line at once, unlike the combat hint functions, so the list holds text ready to
// show.
ConsoleFunction(addThcHint, void, 4, 4, "(text, value, positiveIsGood)")
{
    const char* flag = GameScript::textArg(argc, argv, 3);
    const bool positiveIsGood = strcasecmp(flag, "true") == 0 || std::atof(flag) != 0.0;
    gThcLines.push_back(thcLine(GameScript::textArg(argc, argv, 1), GameScript::intArg(argc, argv, 2, 0),
                                positiveIsGood));
}

// Takes the designers' sentence for the weapon's class and puts the chance in for each
// placeholder, then adds it to the to-hit lines. Without a character or weapon it warns and adds
// nothing.
ConsoleFunction(addThcHintWeapPassive, void, 1, 1, "()")
{
    CCharacter* character = controlledCharacter();
    if (!character)
    {
        CIO::warning("%s - can't find a PC.", "caddThcHintWeapPassive");
        return;
    }
    CInvItem* weapon = character->getActiveWeapon(true);
    if (!weapon)
    {
        CIO::warning("%s - no weapon!", "caddThcHintWeapPassive");
        return;
    }
    const std::int32_t mode = character->getSlotUsageMode(character->getActiveWeaponSlot());
    const std::int32_t chance = character->getChanceToWeaponPassiveEffect(mode, weapon);
    char statement[96];
    std::snprintf(statement, sizeof(statement), "return $msg_passive_weap_effect%d;", weapon->getWeaponClass());
    std::string line = Con::evaluateText(statement).getText();
    const std::string chanceText = std::to_string(chance);
    for (std::size_t at = line.find("<chance>"); at != std::string::npos; at = line.find("<chance>", at))
    {
        // 8 is the length of the placeholder, and the search goes on behind the inserted number.
        line.replace(at, 8, chanceText);
        at += chanceText.size();
    }
    gThcLines.push_back(String(line.c_str()));
}

ConsoleFunction(clearThcHint, void, 1, 1, "()")
{
    gThcLines.clear();
    Con::evaluateText("clearCursorThcHintVars();");
}

// Does nothing while a window is open. Otherwise the timer is reset to 0, and the hint shows only
// if there is a target, -1 standing for none.
ConsoleFunction(showThcHint, void, 1, 1, "()")
{
    CWindowManager* windows = CWindowManager::get();
    if (!windows || windows->isAnyWindowOpen())
        return;
    windows->mThcHintTimer = 0;
    windows->mThcHintShown = windows->mThcHintTarget != -1;
    // The hint shows now, not at the next move of the mouse.
    if (windows->mThcHintShown)
        if (auto* view = dynamic_cast<GuiRTSTSCtrl*>(Sim::lookupObject("PlayGui")))
            view->updateCursor();
}
} // namespace combat_hints

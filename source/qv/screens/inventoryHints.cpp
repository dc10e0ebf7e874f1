// The inventory screen's character values and the hints that explain them.
// The ratings come from the game's script formulas, so the attacker and
// victim variables they read are exported first and removed afterwards.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "krn_common/gameIO.h"
#include "qv/attackData.h"
#include "qv/character/character.h"
#include "qv/character/scriptFormula.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/combatHints.h"
#include "qv/screens/hudControls.h"
#include "qv/screens/invManager.h"

namespace
{
// Fills the inventory screen's value fields and writes two of its breakdown hints, working from
// the working character rather than the party member it was copied from. InvScreenRefreshStats
// pushes each value into an IS_ control through script statements, and has to export the attacker
// variables before it calls a formula that reads them. The critical defence and armour hints share
// one helper, which combines a layout held in script globals with a string of space-separated
// numbers and puts the result in IS_hint. The console functions at the end are the script entry
// points, and three of them pass the work on to the window manager.
constexpr const char* kStatShortNames[] = {"str", "dex", "con", "per", "int", "cha"};
// The critical defence breakdown has four parts: natural, armour, shield
// and helmet.
constexpr std::int32_t kCsDefenseParts = 4;

// Script results arrive as text, so the leading integer is parsed out: "12.7" gives 12, and text
// without a leading number gives 0.
std::int32_t formulaInt(const char* function)
{
    return std::int32_t(std::strtol(ScriptFormula::call(function).c_str(), nullptr, 10));
}

// The first attack that is an ordinary blow: the one a critical defence is
// shown for; -1 when the game has none.
std::int32_t regularAttackIndex()
{
    const CGC* controller = CGC::get();
    if (!controller)
        return -1;
    // Tags are a 64-bit mask, so the tag number is turned into a bit by shifting a 64-bit one; a
    // plain int shift would not reach the upper half.
    for (std::size_t i = 0; i < controller->mAttacks.size(); ++i)
        if (controller->mAttacks[i].tags & (std::uint64_t(1) << AttackData::TagRegular))
            return std::int32_t(i);
    return -1;
}

// The breakdown hint of the working character in IS_hint, from its values
// and the designers' layout for them.
void showInventoryBreakdown(const char* logName, CCharacter* character, CWindowManager::HintBreakdown& breakdown,
                            const char* prefix, std::int32_t maxTags, const std::string& values)
{
    SimObject* hint = Sim::lookupObject("IS_hint");
    if (!hint)
    {
        CIO::warning("%s - couldn't find hint control \"%s\"", logName, "IS_hint");
        return;
    }
    // Both early returns leave the text that IS_hint already shows.
    if (!character)
    {
        CIO::warning("%s - invChar is not found.", logName);
        return;
    }
    // The prefix selects the script globals: "cs_defense" gives $inv_scr_cs_defense_breakdown,
    // $inv_scr_cs_defense_tags and $inv_scr_cs_defense_positive_is_good.
    const std::string layout = String::format("$inv_scr_%s_breakdown", prefix).c_str();
    const std::string tags = String::format("$inv_scr_%s_tags", prefix).c_str();
    const std::string positiveIsGood = String::format("$inv_scr_%s_positive_is_good", prefix).c_str();
    CWindowManager::readBreakdownOnce(breakdown, layout.c_str(), tags.c_str(), nullptr);
    // The cap is applied to a copy, because the breakdown passed in is the manager's member and
    // outlives this call.
    CWindowManager::HintBreakdown used = breakdown;
    used.tagCount = std::min(used.tagCount, maxTags);
    const String text = CWindowManager::fillBreakdown(used, hud::scriptGlobal(tags.c_str()).c_str(), values.c_str(),
                                                      hud::scriptGlobal(positiveIsGood.c_str()).c_str());
    hud::setControlText(*hint, (std::string(text.c_str()) + "\n\n").c_str());
}
} // namespace

void CInvManager::InvScreenRefreshStats()
{
    // Returns before anything is exported, so there are no script variables to clean up on this
    // path.
    CCharacter* character = mWorkingChar.get();
    if (!character)
        return;
    for (std::int32_t stat = 0; stat < 6; ++stat)
    {
        const StatEntry* entry = character->getStatEntry(stat);
        if (!entry)
        {
            CIO::warning("%s - can't find stat %d", "CInvManager::InvScreenRefreshStats", stat);
            continue;
        }
        // The name table is indexed by stat number and must keep the order of getStatEntry: stat 0
        // is written to IS_str and stat 5 to IS_cha.
        const char* name = kStatShortNames[stat];
        (void)Con::evaluateFormatted("IS_%s.setText(%d);", name, entry->current);
        (void)Con::evaluateFormatted("IS_%s.textColor = \"%s\";", name,
                                     entry->penalty > 0 ? "228 66 66 255" : "236 214 175 255");
    }

    const std::int32_t active = character->getActiveWeaponSlot();
    // Stays -1 when no valid weapon slot is active; the damage is still asked for with that mode,
    // so the field is written either way.
    std::int32_t usage = -1;
    if (active < 0 || active >= CCharacterCommon::EquipmentSlots)
        CIO::warning("%s - invalid slot.", "CCharacter::getSlotUsageMode");
    else
        usage = character->getSlotUsageMode(active);
    std::int32_t minDamage = 0;
    std::int32_t maxDamage = 0;
    character->getDamageOutput(usage, minDamage, maxDamage);
    (void)Con::evaluateFormatted("IS_damage.setText(\"%d-%d\");", minDamage, maxDamage);

    const CInvItem* weapon = combat_hints::chosenWeapon(*character);
    // Must run before getAttack, which reads these variables. Without a weapon, the class is
    // replaced by the character's best weapon skill.
    character->setThcAttackerWeaponVars(weapon, weapon ? weapon->getWeaponClass() : character->getBestWeaponSkill());
    (void)Con::evaluateFormatted("IS_attack.setText(\"%d\");", formulaInt("getAttack"));

    CCharacter::DefenseResult defence;
    character->calcDefense(defence, false, true, false);
    (void)Con::evaluateFormatted("IS_defense.setText(%d);", defence.defense);

    // Exports the attacker side for getCriticalRating on the next line, so the two must stay in
    // this order.
    character->setCsAttackerVars(weapon);
    (void)Con::evaluateFormatted("IS_cs_rating.setText(%d);", formulaInt("getCriticalRating"));
    (void)Con::evaluateFormatted("IS_cs_defense.setText(%d);", character->getVsCritical(regularAttackIndex()));

    // The call returns both reductions, but this screen field shows only the body's; the head's
    // appears in the armour hint.
    std::int32_t body = 0;
    std::int32_t head = 0;
    character->getBodyAndHeadReduction(body, head);
    (void)Con::evaluateFormatted("IS_armor_DR.setText(\"%d\");", body);
    (void)Con::evaluateFormatted("IS_HP.setText(\"%d/%d\");", character->getHP(), character->getMaxHP());
    (void)Con::evaluateFormatted("IS_speed.setText(\"%d\");", character->getMaxAP());
    (void)Con::evaluateFormatted("IS_weight.setText(\"%3.1f/%3.1f\");", double(character->getWeight()),
                                 double(character->getMaxWeight()));
    (void)ScriptFormula::call("deleteVariables", "$thc_attacker::*");
}

void CInvManager::refreshCsDefenseHint()
{
    // Remains empty without a working character; the helper then warns and returns before it uses
    // the string.
    std::string values;
    if (CCharacter* character = mWorkingChar.get())
    {
        std::int32_t armour = 0;
        std::int32_t shield = 0;
        std::int32_t helmet = 0;
        std::int32_t natural = 0;
        character->getVsCriticalParts(armour, shield, helmet, natural);
        // The values are matched to the layout's tags by position, and this order differs from the
        // argument order of getVsCriticalParts. Parts of armour 10, shield 5, helmet 3 and natural
        // 20 become "20 10 5 3".
        values = String::format("%d %d %d %d", natural, armour, shield, helmet).c_str();
    }
    showInventoryBreakdown("capmsInvRefreshHint_CsDefense", mWorkingChar.get(), mCsDefenseBreakdown, "cs_defense",
                           kCsDefenseParts, values);
}

// Passes two values, body first and then head. The tag limit of 1 << 30 is so large that the
// layout's own tag count decides, unlike the critical defence hint, which is cut to four.
void CInvManager::refreshArmorDrHint()
{
    std::string values;
    if (CCharacter* character = mWorkingChar.get())
    {
        std::int32_t body = 0;
        std::int32_t head = 0;
        character->getBodyAndHeadReduction(body, head);
        values = String::format("%d %d", body, head).c_str();
    }
    // Tags after the body and the head find no value and read 0.
    showInventoryBreakdown("capmsInvRefreshHint_ArmorDR", mWorkingChar.get(), mArmorDrBreakdown, "armor_dr",
                           1 << 30, values);
}

// The attack, defence and critical rating hints are built by the window manager, but for the
// working character, so they reflect equipment changes that have not been applied yet. Both
// managers must exist, otherwise the call does nothing.
ConsoleFunction(apmsInvRefreshHint_Attack, void, 1, 1, "")
{
    CInvManager* manager = CInvManager::get();
    if (CWindowManager* windows = CWindowManager::get(); manager && windows)
        windows->RefreshAttHint(-1, "IS_hint", manager->getWorkingCharacter());
}

ConsoleFunction(apmsInvRefreshHint_Defense, void, 1, 1, "")
{
    CInvManager* manager = CInvManager::get();
    if (CWindowManager* windows = CWindowManager::get(); manager && windows)
        windows->RefreshDefHint(0, "IS_hint", manager->getWorkingCharacter());
}

ConsoleFunction(apmsInvRefreshHint_CsRating, void, 1, 1, "")
{
    CInvManager* manager = CInvManager::get();
    if (CWindowManager* windows = CWindowManager::get(); manager && windows)
        windows->RefreshCsHint("IS_hint", manager->getWorkingCharacter());
}

// This hint and the armour one need only the inventory manager, which keeps their breakdowns as
// members.
ConsoleFunction(apmsInvRefreshHint_CsDefense, void, 1, 1, "")
{
    if (CInvManager* manager = CInvManager::get())
        manager->refreshCsDefenseHint();
}

ConsoleFunction(apmsInvRefreshHint_ArmorDR, void, 1, 1, "")
{
    if (CInvManager* manager = CInvManager::get())
        manager->refreshArmorDrHint();
}

// The combat hint's breakdown markup and the to-hit hint's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../combat/combatKitGame.h"
#include "hudProfiles.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simFindObject.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/controls/guiTextCtrl.h"
#include "qv/screens/combatHints.h"

namespace combat_hints_test
{
using combat_hints::CombatHintLine;

// The sign shown tells whether the modifier helps, not its raw value. With positiveIsGood false
// the value is negated: -5 shows as a green 5, and 5 as a red -5. Zero counts as helpful either
// way and has no sign.
TEST(CombatHintMarkup, ColoursAndSignsFollowWhetherTheModifierHelps)
{
    struct Case
    {
        bool positiveIsGood;
        std::int32_t value;
        const char* expected;
    };
    const Case cases[] = {
        {false, -5, "GFlanking\t5<spop>"}, {false, 5, "RFlanking\t-5<spop>"}, {true, 0, "GFlanking\t0<spop>"},
        {false, 0, "GFlanking\t0<spop>"},  {true, -3, "RFlanking\t-3<spop>"}, {true, 10, "GFlanking\t10<spop>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(combat_hints::composeLines({{c.positiveIsGood, c.value, String("Flanking")}}, "G", "R"),
                  c.expected)
            << c.positiveIsGood << " " << c.value;
}

TEST(CombatHintMarkup, TheConditionalBlockAddsItsHeaderOnlyWhenItHasLines)
{
    const std::vector<CombatHintLine> main = {{true, 1, String("a")}, {true, 2, String("b")}};
    const std::vector<CombatHintLine> conditional = {{true, 3, String("c")}};
    EXPECT_EQ(combat_hints::composeBreakdown(40, main, {}, "G", "R", "Head"),
              "<tab:40>Ga\t1<spop><br>Gb\t2<spop>");
    // The header follows a line break even when there are no main lines. With both lists empty,
    // only the tab setting remains.
    EXPECT_EQ(combat_hints::composeBreakdown(40, {}, conditional, "G", "R", "Head"),
              "<tab:40><br>Head<br>Gc\t3<spop>");
    EXPECT_EQ(combat_hints::composeBreakdown(7, {}, {}, "G", "R", "Head"), "<tab:7>");
}

class CombatHintScripts : public test::CombatKitGame
{
protected:
    // The attack control is 101 wide, which the tab checks depend on. The two clear functions only
    // count their calls, and getAttack() adds a hint line itself before returning 33, so computing
    // the rating also collects the breakdown.
    CombatHintScripts()
    {
        test::addHudProfiles();
        Con::evaluateText("new GuiMLTextCtrl(PG_combatHint_attack_data) { extent = \"101 20\"; };"
                          "new GuiMLTextCtrl(PG_combatHint_defence_data);"
                          "new GuiTextCtrl(PG_combatHint_attack_rating);"
                          "new GuiTextCtrl(PG_combatHint_defence_rating);"
                          "function clearCombatHintVars() { $chtCleared++; }"
                          "function clearCursorThcHintVars() { $chtThcCleared++; }"
                          "function getAttack() { addCombatHintAtt(\"Skill\", 4, true); return 33; }"
                          "function getNettedEffect(%d) { return 0; }");
    }
    // The hint lists belong to the process and not to the fixture, so they are cleared here. The
    // counters are reset after the clear calls, because clearing runs the script functions that
    // raise them.
    ~CombatHintScripts() override
    {
        Con::evaluateText("PG_combatHint_attack_data.delete(); PG_combatHint_defence_data.delete();"
                          "PG_combatHint_attack_rating.delete(); PG_combatHint_defence_rating.delete();"
                          "clearCombatHint(); clearThcHint(); $chtCleared = \"\"; $chtThcCleared = \"\";"
                          "$combatHint_conditionalMod_header = \"\"; $playGui_refreshCombatHint = \"\";");
    }
    // Returns the control's text, or a marker when there is no such control, so that a failed
    // lookup shows up in the comparison.
    static std::string markup(const char* name)
    {
        GuiMLTextCtrl* control = nullptr;
        return Sim::findObject(name, control) ? control->getTextUtf8() : "<missing>";
    }
};

TEST_F(CombatHintScripts, BuildingKeepsTheFirstColoursAndUsesThreeQuartersOfTheWidthAsTab)
{
    Con::evaluateText("$char_scr_hl_green = \"<g>\"; $char_scr_hl_red = \"<r>\";"
                      "$combatHint_conditionalMod_header = \"Only\";"
                      "addCombatHintAtt(\"Flanking\", 10, true); addCombatHintConditionalDef(\"High\", 2, false);"
                      "buildCombatHint();");
    // The colours may already be fixed by an earlier build in this process.
    const std::string first = markup("PG_combatHint_attack_data");
    ASSERT_NE(first.find("Flanking"), std::string::npos);
    // The opening "<tab:76>" is 8 characters long, so the text from there to the word "Flanking"
    // is the colour actually in use. Reading it back keeps the test independent of which colours
    // were fixed first.
    const std::string green = first.substr(8, first.find("Flanking") - 8);
    // Three quarters of 101 is 75.75, which becomes 76.
    EXPECT_EQ(markup("PG_combatHint_attack_data"), "<tab:76>" + green + "Flanking\t10<spop>");
    // The defence text uses the same tab, although its own control is given no width here. It has
    // no main lines, so the conditional header comes straight after the tab.
    EXPECT_NE(markup("PG_combatHint_defence_data").find("<tab:76><br>Only<br>"), std::string::npos);

    Con::evaluateText("$char_scr_hl_green = \"<changed>\"; buildCombatHint();");
    // The new colour is ignored, and the line appears once and not twice: building does not empty
    // the lists, and it replaces the control's text instead of adding to it.
    EXPECT_EQ(markup("PG_combatHint_attack_data"), "<tab:76>" + green + "Flanking\t10<spop>");
}

TEST_F(CombatHintScripts, ToHitLinesNegateAValueThatHurts)
{
    // The last argument says whether a positive value is good. Both the text "TRUE" and the number
    // 2 count as true, so only the first line is negated, from 10 to -10%.
    Con::evaluateText("addThcHint(\"Flanking\", 10, false); addThcHint(\"Height\", 5, \"TRUE\");"
                      "addThcHint(\"Cover\", 4, 2);");
    const std::vector<String>& lines = combat_hints::thcLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_STREQ(lines[0].c_str(), " Flanking: -10%");
    EXPECT_STREQ(lines[1].c_str(), " Height: 5%");
    EXPECT_STREQ(lines[2].c_str(), " Cover: 4%");
    Con::evaluateText("clearThcHint();");
    EXPECT_TRUE(combat_hints::thcLines().empty());
    // Clearing also calls the script's own clear function, once.
    EXPECT_STREQ(Con::getVariableText("$chtThcCleared"), "1");
}

TEST_F(CombatHintScripts, RefreshWithoutAControlledCharacterResetsTheFlag)
{
    // No character has this id, so the lookup fails. The refresh flag must still end up as 0, just
    // as after a successful refresh.
    CGC::get()->mControlledCharId = 77;
    Con::evaluateText("refreshCombatHint();");
    EXPECT_TRUE(mLog.contains("Warning: crefreshCombatHint - myPC is not found."));
    EXPECT_STREQ(Con::getVariableText("$playGui_refreshCombatHint"), "0");
}

TEST_F(CombatHintScripts, RefreshCollectsTheFormulasLinesAndEmptiesTheLists)
{
    // The fighter's id must match the controlled character set next, or the refresh would stop at
    // its warning.
    fighter(3, {2, 2, 0}, test::KitSword, true);
    CGC::get()->mControlledCharId = 3;
    Con::evaluateText("refreshCombatHint();");
    GuiTextCtrl* rating = nullptr;
    ASSERT_TRUE(Sim::findObject("PG_combatHint_attack_rating", rating));
    EXPECT_STREQ(rating->getText(), "33");
    // This line was added by getAttack() while the refresh was computing the rating, which shows
    // that the hint is built after the formula has run.
    EXPECT_NE(markup("PG_combatHint_attack_data").find("Skill\t4<spop>"), std::string::npos);
    EXPECT_STREQ(Con::getVariableText("$playGui_refreshCombatHint"), "0");
    EXPECT_STREQ(Con::getVariableText("$chtCleared"), "1");
    // Building again from the lists gives the tab alone. Unlike buildCombatHint(), the refresh
    // empties them once the text is in the control.
    Con::evaluateText("buildCombatHint();");
    EXPECT_EQ(markup("PG_combatHint_attack_data"), "<tab:76>") << "the lists were emptied";
}

TEST_F(CombatHintScripts, ShowingTheToHitHintWaitsForOpenScreens)
{
    CWindowManager* windows = CWindowManager::get();
    windows->mThcHintTarget = 5;
    // A value other than zero lets the test tell an untouched timer from a reset one.
    windows->mThcHintTimer = 9;
    windows->setWindowState(WindowTable::InventoryScreen, true);
    Con::evaluateText("showThcHint();");
    // While the inventory is open the call changes neither the flag nor the timer, so the hint can
    // still be shown later.
    EXPECT_FALSE(windows->mThcHintShown);
    EXPECT_EQ(windows->mThcHintTimer, 9);
    windows->setWindowState(WindowTable::InventoryScreen, false);
    Con::evaluateText("showThcHint();");
    EXPECT_TRUE(windows->mThcHintShown);
    // Once no screen is in the way, the same call shows the hint and sets the timer back to 0.
    EXPECT_EQ(windows->mThcHintTimer, 0);
}
} // namespace combat_hints_test

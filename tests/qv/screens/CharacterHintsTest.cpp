/*
 * Checks the hint texts that the window manager composes for defence, attack, critical rating,
 * skills and exchanged items. The fixture replaces the rating formulas with script functions that
 * leave fixed numbers in console variables, and sets short layouts whose tag words are swapped for
 * coloured values. Each test then calls a refresh method, or its console function, and reads the
 * finished markup back from one shared text control, CHT_hint. Tests put the word "kept" in that
 * control first wherever a refused call must leave the text alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../character/combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "qv/gameLanguage.h"
#include "qv/gameSystems.h"
#include "qv/progressionTables.h"

namespace character_hints_test
{
using namespace test;

// Rating formulas that leave fixed breakdown values, and layouts whose tag
// words are easy to spot in the result.
class CharacterHints : public CombatGame
{
protected:
    // Each formula leaves its parts as words in a variable, and the layout, tags and
    // positive_is_good lists are matched to them by position. For defence, the second part 3
    // belongs to tag bb, whose flag is false, so it counts as harmful and shows as a red -3.
    CharacterHints()
    {
        (void)Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GuiMLTextCtrl(CHT_hint);"
            "function getDefense(%dodge) { $def_dodge_hint_data = \"0 3 -2\"; $def_block_hint_data = \"4\"; "
            "  return 5; }"
            "function getAttack() { $att_hint_data = \"6 -1\"; return 7; }"
            "function getCriticalRating() { $cs_hint_data = \"2\"; return 3; }"
            "$char_scr_hl_green = \"<g>\"; $char_scr_hl_red = \"<r>\";"
            "$char_scr_defense_type = \"Uses \"; $char_scr_defense_stat = \"Stat \";"
            "$char_scr_defense_breakdown = \"A:aa B:bb C:cc\"; $char_scr_defense_tags = \"aa bb cc\";"
            "$char_scr_defense_positive_is_good = \"true false false\";"
            "$char_scr_THC_breakdown = \"[thc]\"; $char_scr_CSC_breakdown = \"[csc]\";"
            "$char_scr_attack_type = \"Type \"; $char_scr_attack_stat = \"By \";"
            "$char_scr_attack_breakdown = \"S:ss M:mm\"; $char_scr_attack_tags = \"ss mm\";"
            "$char_scr_attack_positive_is_good = \"1 0\";"
            "$char_scr_CS_breakdown = \"K:kk\"; $char_scr_CS_tags = \"kk\"; $char_scr_CS_positive_is_good = \"1\";");
        GameLanguage& language = *GameLanguage::get();
        // Names are found by position, so the order here sets the numbers the tests use: 0 is
        // dagger, 1 sword, 3 hammer, 9 block and 11 crafting. Moving an entry would change the
        // expected texts.
        for (const char* name : {"dagger", "sword", "axe", "hammer", "spear", "bow", "crossbow", "throwing", "dodge",
                                 "block", "critical", "crafting", "alchemy"})
            language.mStringCollections[String("Skill Names")].entries.emplace_back(name);
        for (const char* name : {"strength", "dexterity", "constitution", "perception", "intellect", "charisma"})
            language.mStringCollections[String("Stat Names")].entries.emplace_back(name);
        // The pointer is null until this point, so nothing earlier in the constructor may use it.
        mWindows = CWindowManager::get();
    }
    // Console variables and named objects are global and would outlive the fixture, so the hint
    // control and the variables are removed by name or by pattern.
    ~CharacterHints() override
    {
        (void)Con::evaluateText("CHT_hint.delete(); deleteVariables(\"$char_scr_*\"); deleteVariables(\"$def_*\");"
                                "deleteVariables(\"$att_hint_data\"); deleteVariables(\"$cs_hint_data\");"
                                "deleteVariables(\"$thc_*\");");
    }
    // A missing control yields a marker text, so a comparison fails with a readable message
    // instead of going through a null pointer.
    static std::string hint()
    {
        GuiMLTextCtrl* control = nullptr;
        return Sim::findObject("CHT_hint", control) ? control->getTextUtf8() : "<missing>";
    }
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
    // calling test carries on.
    static void setHint(const char* text)
    {
        GuiMLTextCtrl* control = nullptr;
        ASSERT_TRUE(Sim::findObject("CHT_hint", control));
        control->setText(text);
    }

    CCharacter& mHero = add(1, true);
    CWindowManager* mWindows = nullptr;
};

TEST_F(CharacterHints, DefenceBreakdownColoursByWhatHelpsAndKeepsItsFirstTexts)
{
    struct Case
    {
        std::int32_t mode;
        std::string expected;
    };
    // Without a shield the character dodges; blocking has one value only.
    const Case cases[] = {
        {0, "Uses dodge\nStat dexterity\n\nA:<g>0<spop> B:<r>-3<spop> C:<g>2<spop>\n\n[thc]"},
        {1, "Stat dexterity\n\nA:<g>0<spop> B:<r>-3<spop> C:<g>2<spop>\n\n[thc]"},
        {2, "Stat strength\n\nA:<g>4<spop> B:<g>0<spop> C:<g>0<spop>\n\n[thc]"},
    };
    // The data "0 3 -2" with the flags true, false, false becomes a green 0, a red -3 and a green
    // 2: a flag of false turns the sign round, and the colour follows the result. Mode 0 adds the
    // skill line, mode 1 omits it, and mode 2 is blocking, where the two parts absent from "4"
    // count as 0.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        mWindows->RefreshDefHint(c.mode, "CHT_hint", &mHero);
        EXPECT_EQ(hint(), c.expected);
    }

    (void)Con::evaluateText("$char_scr_hl_green = \"<changed>\"; $char_scr_defense_breakdown = \"gone\";"
                            "$char_scr_THC_breakdown = \"later\";");
    // The variables have just been changed, yet the text must equal the earlier one, since
    // colours, layout and closing paragraph are kept from their first use. Changing them in script
    // later has no effect on this hint.
    mWindows->RefreshDefHint(1, "CHT_hint", &mHero);
    EXPECT_EQ(hint(), cases[1].expected);

    setHint("kept");
    // Modes run from 0 to 2. An unknown one is logged and the control is not touched.
    mWindows->RefreshDefHint(3, "CHT_hint", &mHero);
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::RefreshDefHint - unknown dhm."));
    EXPECT_EQ(hint(), "kept");
}

TEST_F(CharacterHints, AttackAndCriticalHintsNameTheWeaponsSkillAndStat)
{
    mHero.getEquipment()[6] = CInvItem(CombatSword, 1);
    // The sword must be in the active slot, because skill -1 below means the skill of the weapon
    // in use.
    mHero.setActiveWeaponSlot(6);
    mWindows->RefreshAttHint(-1, "CHT_hint", &mHero);
    // The second part is -1 and its flag is false, so it helps and shows as a green 1. The skill
    // and stat names start with a capital here, though the lists hold them in lower case and the
    // defence hint shows them that way.
    EXPECT_EQ(hint(), "Type Sword\nBy Dexterity\n\nS:<g>6<spop> M:<g>1<spop>\n\n[thc]");
    // A given skill names no type; hammers go by strength.
    mWindows->RefreshAttHint(3, "CHT_hint", &mHero);
    EXPECT_EQ(hint(), "By Strength\n\nS:<g>6<spop> M:<g>1<spop>\n\n[thc]");

    mWindows->RefreshCsHint("CHT_hint", &mHero);
    // The critical hint has no type or stat line, and it ends with its own closing text, not the
    // to-hit one.
    EXPECT_EQ(hint(), "K:<g>2<spop>\n\n[csc]");
}

TEST_F(CharacterHints, SkillHintParagraphsFollowTheSkillAndItsLevel)
{
    // The first index is the skill that gives the bonus and the second the skill that receives it.
    // Sword therefore gains 2 from dagger and 1 from hammer, while spear's 0 is left out of the
    // sentence.
    mData.synergy[0][1] = 2;
    mData.synergy[3][1] = 1;
    mData.synergy[4][1] = 0;
    ProgressionTables& tables = *ProgressionTables::get();
    for (std::int32_t level = 1; level <= 10; ++level)
        for (std::int32_t skill : {1, 9, 11})
            tables.mSkills.setEffect(skill, level, 100 * skill + level);
    (void)Con::evaluateText("$char_scr_tip1 = \"Tip1\"; $char_scr_tip9 = \"Tip9\"; $char_scr_tip11 = \"Tip11\";"
                            "$char_scr_synergy = \"<skill> gains from \"; $char_scr_synergy_color = \"<y>\";"
                            "$char_scr_synergy_value = \"<skill> +<value>\"; $char_scr_skill_level = \"Lvl \";"
                            "$char_scr_skill1_level4 = \"four\"; $char_scr_skill9_level10 = \"ten\";"
                            "$char_scr_skill11_level2 = \"two\"; $char_scr_abilities = \"Now \";"
                            "$char_scr_abilities_color = \"<a>\"; $char_scr_next_lvl_abilities = \"Next \";"
                            "$char_scr_next_lvl_abilities_color = \"<n>\";"
                            "$char_scr_skill1_abilities = \"cut <value>\"; $char_scr_skill9_abilities = \"bl <value>\";"
                            "$char_scr_skill11_abilities = \"never\";");
    struct Case
    {
        std::int32_t skill, level;
        std::string expected;
    };
    const Case cases[] = {
        {1, 4,
         "Tip1\n\nsword gains from <y>dagger +2 - hammer +1.<spop>\n\nLvl four\n\nNow <a>cut 104\nNext <n>cut 105"},
        {9, 10, "Tip9\n\nLvl ten\n\nNow <a>bl 910"},
        {11, 2, "Tip11\n\nLvl two"},
    };
    // The three rows differ in which paragraphs appear. Sword at level 4 has all of them, with 104
    // now and 105 next. Block at level 10 has no next level, so that line is dropped. Crafting
    // shows no abilities although a text and values exist for it, which is why that text reads
    // "never".
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.skill);
        // The level is written straight to the entry, so no skill points are involved.
        mHero.getSkillEntry(c.skill)->level = c.level;
        mWindows->RefreshSkillHint(c.skill, "CHT_hint", &mHero);
        EXPECT_EQ(hint(), c.expected);
    }
    // Skill -1 is the request for an empty hint, not an error.
    mWindows->RefreshSkillHint(-1, "CHT_hint", &mHero);
    EXPECT_EQ(hint(), "");
}

TEST_F(CharacterHints, MissingCharactersAndControlsAreReportedAndChangeNothing)
{
    setHint("kept");
    mWindows->RefreshSkillHint(1, "CHT_hint", nullptr);
    mWindows->RefreshDefHint(0, "CHT_hint", nullptr);
    mWindows->RefreshAttHint(0, "CHT_hint", nullptr);
    mWindows->RefreshCsHint("CHT_hint", nullptr);
    // Skill 99 does not exist. The character is valid here, but the hint must still stay as it
    // was.
    mWindows->RefreshSkillHint(99, "CHT_hint", &mHero);
    EXPECT_EQ(hint(), "kept");
    for (const char* name : {"RefreshSkillHint", "RefreshDefHint", "RefreshAttHint", "RefreshCsHint"})
        EXPECT_TRUE(mLog.contains(std::string("Warning: CWindowManager::") + name + " - wrong char ptr."));

    // With a valid character but an unknown control, the skill hint logs an error and the critical
    // hint only a warning, so the two texts are checked separately.
    mWindows->RefreshSkillHint(1, "CHT_nothing", &mHero);
    mWindows->RefreshCsHint("CHT_nothing", &mHero);
    EXPECT_TRUE(
        mLog.contains("Error: CWindowManager::RefreshSkillHint - couldn't find hint control \"CHT_nothing\""));
    EXPECT_TRUE(
        mLog.contains("Warning: CWindowManager::RefreshCsHint - couldn't find hint control \"CHT_nothing\""));
    mWindows->GenericScreenRefreshHint(nullptr, nullptr);
    EXPECT_TRUE(mLog.contains("Error: CWindowManager::GenericScreenRefreshHint - obligatory parameter is missing!"));
    EXPECT_EQ(hint(), "kept");
}

TEST_F(CharacterHints, TheExchangeHintPicksFromTheLeftOrRightListOrClears)
{
    GameLanguage::get()->mItemTexts[CombatSword].desc = String("A plain blade");
    GameLanguage::get()->mItemTexts[CombatArmour].desc = String("Boiled leather");
    // The window manager is given the addresses of these local vectors, so they must stay alive
    // while it holds them. The ring gets no description, which the later check depends on.
    std::vector<CInvItem> left{CInvItem(CombatSword, 1)};
    std::vector<CInvItem> right{CInvItem(CombatRing, 1), CInvItem(CombatArmour, 1)};

    setHint("kept");
    (void)Con::evaluateText("apmsGenericScreenRefreshHint(1, CHT_hint);");
    // Clearing writes a single space, not an empty string.
    EXPECT_EQ(hint(), " ") << "no lists: cleared";

    mWindows->mExchangeLeft = &left;
    mWindows->mExchangeRight = &right;
    mWindows->setWindowState(WindowTable::VirtualItemListDesigner, true);
    struct Case
    {
        const char* reference;
        std::string expected;
    };
    // A positive reference counts from 1 in the left list and a negative one from 1 in the right
    // list, so -2 is the second item on the right, the armour. Here 2 and -3 are one past the end
    // of their lists, and 0 and plain text name no item; all of these clear the hint.
    const Case cases[] = {{"1", "A plain blade"}, {"-2", "Boiled leather"}, {"10500", " "}, {"0", " "},
                          {"2", " "},             {"-3", " "},              {"\"abc\"", " "}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reference);
        // The old text is put back each round, so a blank result must come from this call and not
        // from the one before.
        setHint("kept");
        (void)Con::evaluateText((std::string("apmsGenericScreenRefreshHint(") + c.reference + ", CHT_hint);").c_str());
        EXPECT_EQ(hint(), c.expected);
    }
    setHint("kept");
    (void)Con::evaluateText("apmsGenericScreenRefreshHint(-1, CHT_hint);");
    // The reference -1 does find an item, the ring, so this differs from a bad reference, which
    // would have cleared the text.
    EXPECT_EQ(hint(), "kept") << "an item without a description leaves the hint";

    // Outside the item-list editor the full description, which starts with
    // the item's own text.
    mWindows->setWindowState(WindowTable::VirtualItemListDesigner, false);
    (void)Con::evaluateText("apmsGenericScreenRefreshHint(1, CHT_hint);");
    EXPECT_NE(hint(), "A plain blade");
    EXPECT_NE(hint().find("A plain blade"), std::string::npos);
    // The vectors end with this test, so the pointers to them are dropped first.
    mWindows->mExchangeLeft = nullptr;
    mWindows->mExchangeRight = nullptr;
}
} // namespace character_hints_test

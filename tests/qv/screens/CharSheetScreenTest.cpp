// The character sheet and the replacement screen on their written .gui:
// columns per party member, skill spending per column, dismissing, and the
// replacement's candidate column.
#include <gtest/gtest.h>

#include <string>

#include "charScreenFixture.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "qv/partySystem.h"
#include "qv/screens/windowManager.h"
#include "support/logCapture.h"

namespace char_sheet_screen_test
{
using namespace test;

// Fixture for the sheet tests: the player and a second character share one party, so the sheet has
// two columns to fill, player in column 0 and Bea in column 1. The tests drive the screen through
// console statements and then read the named controls and the window manager's own state.
class CharSheet : public CharScreenGame
{
protected:
    // The member initialisers below run before this body, so mSecond and mWindows are already
    // usable here. The party must be added first, because join() writes the id in mParty to both
    // characters.
    CharSheet()
    {
        mParty = CPartySystem::get()->addParty("CsParty", 0);
        join(mPc);
        join(mSecond);
        mSecond.setName("Bea");
        ready(mSecond);
    }
    // Membership is kept on both sides, as the party id on the character and as an entry in the
    // party system's list, so both are set together.
    void join(CCharacter& member)
    {
        member.setPartyID(mParty);
        CPartySystem::get()->addMemberToParty(member.getID(), mParty, 0);
    }
    bool sheetOpen() const { return mWindows->getWindowState(WindowTable::CharScreen); }
    bool replaceOpen() const { return mWindows->getWindowState(WindowTable::ReplacePartyMemberScreen); }
    static void run(const std::string& statement) { (void)Con::evaluateText(statement.c_str()); }
    GuiControl* content() const { return mCanvas->getContent(); }

    CCharacter& mSecond = add(2);
    std::int32_t mParty = -1;
    CWindowManager* mWindows = CWindowManager::get();
    LogCapture mLog;
};

TEST_F(CharSheet, APartyOfTwoFillsTwoColumnsAndThePlayerCannotBeDismissed)
{
    run("apmsToggleCharScreen();");
    ASSERT_TRUE(sheetOpen());
    EXPECT_EQ(content(), control("CharScreen"));
    // mCsMembers holds the shown members in column order while the sheet is open. It is filled on
    // opening and empty again once the sheet is closed.
    EXPECT_EQ(mWindows->mCsMembers.size(), 2u);
    EXPECT_TRUE(visible("CS_CharInfo0"));
    EXPECT_TRUE(visible("CS_CharInfo1"));
    EXPECT_FALSE(visible("CS_CharInfo2"));
    EXPECT_FALSE(visible("CS_CharInfo3"));
    EXPECT_EQ(text("CS_name_Char1"), "Bea");
    // The player's dismiss button is hidden outright, while Bea's is both visible and active.
    EXPECT_FALSE(visible("CS_DismissBtn_Char0"));
    EXPECT_TRUE(visible("CS_DismissBtn_Char1"));
    EXPECT_TRUE(control("CS_DismissBtn_Char1")->isActive());
    // The command carries the character id, which is 2, and not the column number, which is 1.
    EXPECT_EQ(field("CS_DismissBtn_Char1", "command"), "apmsCharScreenDismiss(2);");
    EXPECT_EQ(text("CS_attack_Char0"), "8");
    EXPECT_EQ(text("CS_skill_rating_10_Char0"), "3") << "the script's critical rating";
    EXPECT_EQ(text("CS_str_effect_Char0").back(), '%');
    EXPECT_NE(text("CS_int_effect_Char0").back(), '%') << "only strength reads as a percentage here";

    run("apmsToggleCharScreen();");
    EXPECT_FALSE(sheetOpen());
    EXPECT_EQ(content(), control("PlayGui"));
    EXPECT_TRUE(mWindows->mCsMembers.empty());

    // The flag is set before the sheet opens. In combat neither button is active, so Bea, who
    // could be dismissed a moment ago, now cannot be.
    CGC::get()->mInCombat = true;
    run("apmsToggleCharScreen();");
    EXPECT_FALSE(control("CS_DismissBtn_Char0")->isActive());
    EXPECT_FALSE(control("CS_DismissBtn_Char1")->isActive());
    CGC::get()->mInCombat = false;
    // This closes the sheet by the general route instead of the toggle, and the play view must
    // come back as the canvas content in the same way.
    mWindows->closeAllScreens();
    EXPECT_FALSE(sheetOpen());
    EXPECT_EQ(content(), control("PlayGui"));
}

TEST_F(CharSheet, PenaltiesShowInRed)
{
    // Stat entry 1 is the one shown in the dex controls. The penalty is on Bea alone, so the
    // player's dexterity and Bea's own strength effect keep the normal colour, which shows that
    // the red is chosen per column and per stat.
    mSecond.getStatEntry(1)->penalty = 2;
    run("apmsToggleCharScreen();");
    EXPECT_EQ(field("CS_dex_Char1", "textColor"), "228 66 66 255");
    EXPECT_EQ(field("CS_dex_effect_Char1", "textColor"), "228 66 66 255");
    EXPECT_EQ(field("CS_dex_Char0", "textColor"), "236 214 175 255");
    EXPECT_EQ(field("CS_str_effect_Char1", "textColor"), "236 214 175 255");
}

TEST_F(CharSheet, SpendingAllPointsHidesThePlusesAndReopeningTheMinuses)
{
    mSecond.setSkillPoints(2);
    run("apmsToggleCharScreen();");
    EXPECT_TRUE(visible("CS_button_plus_3_Char1"));
    // The arguments are column 1 and skill 3. This one raise uses up both points (2 to 0) and
    // brings the skill to level 2.
    run("apmsCsRaiseSkill(1, 3);");
    EXPECT_EQ(mSecond.getSkillPoints(), 0);
    EXPECT_EQ(mSecond.getSkill(3), 2);
    EXPECT_EQ(text("CS_SP_Char1"), "0");
    // The skills are numbered 0 to 12. With no points left the plus buttons of the whole column
    // go, not just the one of the raised skill.
    for (std::int32_t j = 0; j < 13; ++j)
        EXPECT_FALSE(visible("CS_button_plus_" + std::to_string(j) + "_Char1")) << j;
    EXPECT_TRUE(visible("CS_button_minus_3_Char1"));
    // Nothing was bought in column 0, so it offers no minus.
    EXPECT_FALSE(visible("CS_button_minus_3_Char0"));

    // The first lowering gives the two points back. The second would go below the level the skill
    // had when the sheet opened, so the points stay at 2.
    run("apmsCsLowerSkill(1, 3); apmsCsLowerSkill(1, 3);");
    EXPECT_EQ(mSecond.getSkillPoints(), 2) << "the second lowering is refused";
    run("apmsCsRaiseSkill(1, 3);");
    // Closing and reopening makes the bought level the new floor: the minus is gone, and a direct
    // call to lower the skill leaves it at 2.
    run("apmsToggleCharScreen(); apmsToggleCharScreen();");
    EXPECT_FALSE(visible("CS_button_minus_3_Char1")) << "levels bought before are final";
    run("apmsCsLowerSkill(1, 3);");
    EXPECT_EQ(mSecond.getSkill(3), 2);

    // The log is emptied so that the warning found next can only come from the call below. Skill
    // 13 is one past the last valid number.
    mLog.clear();
    run("apmsCsRaiseSkill(0, 13);");
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::CharScreenModifySkill - can't find skill 13"));
    // Column 4, column -1 and hint kind 9 are out of range. Nothing is compared afterwards; the
    // calls only have to return.
    for (const char* bad : {"apmsCsRaiseSkill(4, 0);", "apmsCsRaiseSkill(-1, 0);", "apmsShowCsHint(CS_name_Char0, 9);"})
        run(bad);
}

TEST_F(CharSheet, BlockedInputAndAnOpenDialogueKeepTheSheetClosed)
{
    CGC::get()->mInputState = CGC::InputBlocked;
    run("apmsToggleCharScreen();");
    EXPECT_FALSE(sheetOpen());
    // Input is freed before the dialogue is opened, so the second refusal can only be due to the
    // dialogue.
    CGC::get()->mInputState = CGC::InputFree;
    mWindows->setWindowState(WindowTable::DialogueScreen, true);
    run("apmsToggleCharScreen();");
    EXPECT_FALSE(sheetOpen());
    mWindows->setWindowState(WindowTable::DialogueScreen, false);
}

TEST_F(CharSheet, DismissingFromTheSheetAsksTheScriptAndRefreshes)
{
    run("apmsToggleCharScreen();");
    // Calls recorded while the sheet was opening are dropped, so the comparison sees the dismissal
    // alone. The number in the record is the character id.
    clearCalls();
    run("apmsCharScreenDismiss(2);");
    EXPECT_EQ(calls(), "leave[2]");
}

TEST_F(CharSheet, HintsExplainTheColumnsCharacterOrNone)
{
    run("new GuiMLTextCtrl(CsTestHint); CsScreens.add(CsTestHint);");
    auto* hint = dynamic_cast<GuiMLTextCtrl*>(Sim::lookupObject("CsTestHint"));
    ASSERT_NE(hint, nullptr);
    run("apmsToggleCharScreen();");
    hint->setText("kept");
    // Columns run from 0 to 3, so 4 is refused and the text set before stays. An empty skill in a
    // valid column is different: it clears the hint.
    run("apmsShowSkillHint(CsTestHint, 4, -1);");
    EXPECT_EQ(hint->getTextUtf8(), "kept") << "no fifth column";
    run("apmsShowSkillHint(CsTestHint, 1, -1);");
    EXPECT_EQ(hint->getTextUtf8(), "") << "skill -1 empties the hint of column 1";
}

TEST_F(CharSheet, NamesWithQuotesAndBackslashesShowUnchangedAndRunNothing)
{
    // The quotes would end a string literal early if the name were pasted unescaped into script
    // text, and the rest would run as code.
    const char* name = "Ann \"the\" \\Bold'";
    mPc.setName(name);
    // Bold() would overwrite the call record with "ran", so an empty record at the end shows that
    // no part of the name was executed.
    run("function Bold() { $tCalls = \"ran\"; }");
    clearCalls();
    run("apmsToggleCharScreen();");
    EXPECT_EQ(text("CS_name_Char0"), name);
    run("apmsToggleCharScreen();");
    CCharacter& candidate = add(9);
    candidate.setName("Cand");
    ready(candidate);
    run("ReplacePcPartyMember(9);");
    ASSERT_TRUE(replaceOpen());
    EXPECT_EQ(text("RPMS_name_Char0"), "Cand");
    EXPECT_EQ(calls(), "");
    mPc.setPC(false);
    mSecond.setName(name);
    // The refresh is called directly, so the new name must appear without reopening the screen.
    // The player and Bea now have the same name, so column 1 has to show it whichever of the two
    // stands there.
    mWindows->ReplacePartyMemberScreenRefresh();
    EXPECT_EQ(text("RPMS_name_Char1"), name);
    mPc.setPC(true);
    EXPECT_EQ(calls(), "");
    // A tab, a semicolon, a control byte and a line break must survive as they are. This local
    // hides the fixture's control() for the rest of the test.
    const char* control = "tab\there;\x01\nline";
    mSecond.setName(control);
    mWindows->ReplacePartyMemberScreenRefresh();
    EXPECT_EQ(text("RPMS_name_Char1"), control);
    run("ReplacePartyMemberScreenClose();");
}

// ---- Replacing a party member.

class ReplaceMember : public CharSheet
{
protected:
    // The base constructor has already joined the player and Bea, so these two bring the party to
    // four. The candidate is made ready but does not join.
    ReplaceMember()
    {
        for (CCharacter* member : {&mThird, &mFourth})
        {
            join(*member);
            ready(*member);
        }
        mCandidate.setName("Cand");
        ready(mCandidate);
        // Only the candidate's own script object, char7, gets this callback. It appends to the
        // record, so the order of calls stays readable.
        run("function char7::onLeaveParty(%party) { $tCalls = $tCalls @ \"onLeave[\" @ %party @ \"]\"; }");
    }
    CCharacter& mThird = add(3);
    CCharacter& mFourth = add(4);
    CCharacter& mCandidate = add(7);
};

TEST_F(ReplaceMember, TheCandidateStandsFirstBeforeTheThreeMembers)
{
    run("ReplacePcPartyMember(7);");
    ASSERT_TRUE(replaceOpen());
    EXPECT_EQ(content(), control("ReplacePartyMemberScreen"));
    ASSERT_EQ(mWindows->mCsMembers.size(), 4u);
    EXPECT_EQ(mWindows->mCsMembers[0], &mCandidate);
    // The player is left out of the list: with the candidate in column 0, the first member shown
    // is Bea. That gives one candidate and three members for the four columns.
    EXPECT_EQ(mWindows->mCsMembers[1], &mSecond);
    EXPECT_EQ(mWindows->mRpmsCandidateId, 7);
    for (std::int32_t k = 0; k < 4; ++k)
        EXPECT_TRUE(visible("RPMS_CharInfo" + std::to_string(k))) << k;
    EXPECT_EQ(field("RPMS_DismissBtn_Char0", "command"), "RPMS_DismissChar(7);");
    const std::string intEffect = text("RPMS_int_effect_Char1");
    // Here the intellect effect reads as a percentage, unlike on the character sheet.
    EXPECT_EQ(intEffect.back(), '%') << intEffect;
    EXPECT_EQ(text("RPMS_attack_Char2"), "8");

    run("ReplacePartyMemberScreenClose();");
    EXPECT_FALSE(replaceOpen());
    EXPECT_EQ(content(), control("PlayGui"));
    // Closing resets the candidate to -1, which stands for none, and empties the member list.
    EXPECT_EQ(mWindows->mRpmsCandidateId, -1);
    EXPECT_TRUE(mWindows->mCsMembers.empty());
}

TEST_F(ReplaceMember, DismissingTheCandidateTurnsItAwayAndConfirmsNothing)
{
    run("ReplacePcPartyMember(7);");
    clearCalls();
    run("RPMS_DismissChar(7);");
    // The record holds the candidate's callback alone: no party member leaves and nobody joins.
    EXPECT_EQ(calls(), "onLeave[PC_party]");
    EXPECT_FALSE(replaceOpen());
}

TEST_F(ReplaceMember, DismissingAMemberLetsItLeaveAndTheCandidateJoinEvenWhenDead)
{
    struct Case
    {
        bool dead;
    };
    for (const Case c : {Case{false}, Case{true}})
    {
        run("ReplacePcPartyMember(7);");
        // The hit points change after the screen has opened, so the dismissal must cope with a
        // member who is dead by then.
        mThird.setHP(c.dead ? 0 : 10);
        clearCalls();
        run("RPMS_DismissChar(3);");
        // The order matters: the member leaves before the candidate joins.
        EXPECT_EQ(calls(), "leave[3]join[7]") << c.dead;
        EXPECT_FALSE(replaceOpen());
        EXPECT_EQ(content(), control("PlayGui"));
    }
}

TEST_F(ReplaceMember, BlockedInputOrAMissingCandidateOpenNothingUseful)
{
    CGC::get()->mInputState = CGC::InputBlocked;
    run("ReplacePcPartyMember(7);");
    EXPECT_FALSE(replaceOpen());
    CGC::get()->mInputState = CGC::InputFree;
    run("ReplacePcPartyMember(99);");
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::ReplacePartyMemberScreenOpen - can't find candidate."));
    EXPECT_TRUE(replaceOpen()) << "the screen stays shown";
    EXPECT_EQ(mWindows->mRpmsCandidateId, -1);
    // The failed lookup left the screen open, so it has to be closed explicitly.
    run("ReplacePartyMemberScreenClose();");
}
} // namespace char_sheet_screen_test

// The creation screen on its written .gui: the stat budget, skill spending
// against the intelligence cap, the name, the starting items and the hand-
// over to the first district; then gender, appearance and portraits.
#include <gtest/gtest.h>

#include <string>

#include "charScreenFixture.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "qv/gameWorld.h"
#include "qv/screens/windowManager.h"
#include "support/logCapture.h"

namespace char_creation_screen_test
{
using namespace test;

// Runs the screen by console statements as its buttons would, and reads results from the named
// controls, the character and the window manager. The base fixture is constructed before these
// members, so the window manager is fetched and log capture begins after its setup.
class CharCreation : public CharScreenGame
{
protected:
    bool open() const { return mWindows->getWindowState(WindowTable::CharCreationScreen); }
    void start() { (void)Con::evaluateText("startCcs();"); }
    static void run(const std::string& statement) { (void)Con::evaluateText(statement.c_str()); }
    // Sets the control's text directly, so quotes and backslashes need no script escaping. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void typeName(const char* name)
    {
        auto* edit = dynamic_cast<GuiTextCtrl*>(Sim::lookupObject("CCS_name"));
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
    }
    // A missing control yields a readable marker, which fails the comparison instead of
    // dereferencing null.
    std::string portrait() const
    {
        auto* bitmap = dynamic_cast<GuiBitmapCtrl*>(Sim::lookupObject("CCS_Portrait"));
        return bitmap ? bitmap->getBitmapName().c_str() : "<missing>";
    }
    // The default of -9 is no index the screen would choose, so an unset variable can't pass for
    // portrait 0.
    static std::int32_t portraitIndex() { return Con::getVariableInt("$ccsCurrentPortraitIdx", -9); }

    CWindowManager* mWindows = CWindowManager::get();
    LogCapture mLog;
};

TEST_F(CharCreation, SixStatsAtFiveLeaveTenPointsAndNoneLeftHidesEveryPlus)
{
    start();
    ASSERT_TRUE(open());
    EXPECT_EQ(text("CCS_stat_points"), "10");
    // Intelligence is stat 4 and starts at 5, which gives 2 x 5 = 10 skill points.
    EXPECT_EQ(text("CCS_skill_points"), "10") << "the cap is twice intelligence";
    EXPECT_EQ(text("CCS_attack"), "8") << "7.5 rounds away from zero";
    EXPECT_EQ(text("CCS_defense"), "11");
    EXPECT_EQ(text("CCS_skill_rating_8"), "11");
    EXPECT_EQ(text("CCS_skill_rating_9"), "6");
    EXPECT_EQ(text("CCS_skill_rating_10"), "10") << "training 0 plus ten per level";
    EXPECT_EQ(text("CCS_skill_cost_0"), "2");
    for (std::int32_t i = 0; i < 6; ++i)
        EXPECT_TRUE(visible("CCS_button_stat_plus_" + std::to_string(i))) << i;

    // Five rounds of two raises spend exactly the 10 points, taking stats 0 and 1 from 5 to 10
    // each.
    for (std::int32_t n = 0; n < 5; ++n)
        run("apmsCcsRaiseStat(0); apmsCcsRaiseStat(1);");
    EXPECT_EQ(text("CCS_stat_points"), "0");
    EXPECT_EQ(text("CCS_str"), "10");
    for (std::int32_t i = 0; i < 6; ++i)
        EXPECT_FALSE(visible("CCS_button_stat_plus_" + std::to_string(i))) << i;
    run("apmsCcsRaiseStat(2);");
    // The console call doesn't depend on the hidden button: with no points left it leaves the stat
    // at 5. The pending count records raises per stat so that they can be undone, and stat 0 has
    // five.
    EXPECT_EQ(mPc.getStatEntry(2)->base, 5) << "no point left to spend";
    EXPECT_EQ(mWindows->mPendingStatRaises[0][0], 5);

    // Indices outside the table are ignored.
    for (const char* bad : {"apmsCcsRaiseStat(6);", "apmsCcsLowerStat(-1);", "apmsCcsRaiseSkill(13);",
                            "apmsCcsLowerSkill(-5);", "apmsCcsRaiseSkill(2147483647);"})
        run(bad);
    // The balance is still 0, so the call that lowers stat -1 gave no point back either.
    EXPECT_EQ(text("CCS_stat_points"), "0");
}

TEST_F(CharCreation, LoweringIntelligenceBelowTheSpentPointsShowsTheDeficitAndKeepsIt)
{
    // The message holds its placeholder twice, to show that every occurrence is replaced and not
    // just the first.
    run("$char_scr_no_sp = \"Need <value> more, <value>!\"; $char_scr_no_sp_title = \"Title\";");
    start();
    for (std::int32_t skill = 0; skill < 5; ++skill)
        run("apmsCcsRaiseSkill(" + std::to_string(skill) + ");");
    // Raising a skill from 1 to 2 costs 2, so five skills use up all 10 points.
    EXPECT_EQ(mWindows->mCcsSkillPointsSpent, 10);
    EXPECT_EQ(text("CCS_skill_points"), "0");
    clearCalls();
    // Intelligence 4 would cap the points at 8 while 10 are spent, so the call is refused, the
    // missing 2 are shown and the stat stays at 5.
    run("apmsCcsLowerStat(4);");
    EXPECT_EQ(calls(), "ok[Title|Need 2 more, 2!]");
    EXPECT_EQ(mPc.getStatEntry(4)->base, 5);

    // Lowering skill 0 refunds its 2 points first. With 8 spent, the cap of 8 for intelligence 4
    // is just enough and the same call now succeeds, leaving 0 points.
    run("apmsCcsLowerSkill(0); apmsCcsLowerStat(4);");
    EXPECT_EQ(mPc.getStatEntry(4)->base, 4) << "the cap for 4 covers the 8 points left spent";
    EXPECT_EQ(text("CCS_skill_points"), "0");
    EXPECT_FALSE(visible("CCS_button_stat_minus_4")) << "4 is the floor";
}

TEST_F(CharCreation, ASkillLowersOnlyAsOftenAsItWasRaised)
{
    start();
    run("apmsCcsRaiseSkill(4); apmsCcsRaiseSkill(4);");
    EXPECT_EQ(mPc.getSkill(4), 3);
    EXPECT_EQ(mWindows->mCcsSkillPointsSpent, 5) << "levels 2 and 3 cost 2 and 3";
    EXPECT_TRUE(visible("CCS_button_skill_minus_4"));
    // The refunds mirror the costs, 3 and then 2, which brings the spent total from 5 to 0. The
    // third call finds no pending raise and is ignored, so a skill can't be sold below the level
    // it had when the screen opened.
    run("apmsCcsLowerSkill(4); apmsCcsLowerSkill(4); apmsCcsLowerSkill(4);");
    EXPECT_EQ(mPc.getSkill(4), 1);
    EXPECT_EQ(mWindows->mCcsSkillPointsSpent, 0);
    EXPECT_EQ(mWindows->mPendingSkillRaises[0][4], 0);
    EXPECT_FALSE(visible("CCS_button_skill_minus_4"));
    EXPECT_EQ(text("CCS_skill_points"), "10");
}

TEST_F(CharCreation, ASkillAtTenShowsABlankCostAndNoPlus)
{
    // The stored value is one less than the level shown: raw 9 reads as 10. It is set before the
    // screen opens so that the first refresh already sees the top level.
    mPc.getSkillEntry(5)->setRaw(9);
    start();
    EXPECT_EQ(text("CCS_skill_5"), "10");
    EXPECT_EQ(text("CCS_skill_cost_5"), " ");
    EXPECT_FALSE(visible("CCS_button_skill_plus_5"));
    EXPECT_TRUE(visible("CCS_button_skill_plus_6"));
    run("apmsCcsRaiseSkill(5);");
    // The spent total is still 0, so the raise was refused before any cost was charged.
    EXPECT_EQ(mWindows->mCcsSkillPointsSpent, 0);
}

TEST_F(CharCreation, CompletionNamesTheCharacterAndSwitchesToTheStartingDistrict)
{
    // The level string names a location and a district index, so "CcsHere 1" picks the second
    // district; its name contains a quote to show that it reaches the switch call whole. The three
    // item slots cover a normal entry, an id of 0 and an item without a count.
    run("new GameWorld(CcsWorld) { new Location(CcsHere) { districts[0] = \"x.mis\"; districts[1] = \"a\\\"b.mis\"; }; };"
        "$ccs_level = \"CcsHere 1\"; $ccs_items_amount = 3; $ccs_item_0 = " + std::to_string(CombatSword) +
        "; $ccs_item_0_amount = 2; $ccs_item_1 = 0; $ccs_item_2 = " + std::to_string(CombatRing) + ";"
        "function CcsDone() { $tCalls = $tCalls @ \"done \"; }");
    // Zeroed so that the value read after completion is just what the screen handed over.
    mPc.setSkillPoints(0);
    start();
    run("apmsCcsRaiseSkill(0); ccsChangePortrait(true);");
    typeName("Ann");
    clearCalls();
    run("apmsCcsDone();");
    // The script's own completion function runs before the district switch, and both are recorded
    // in that order.
    EXPECT_EQ(calls(), "done switch[a\"b.mis]");
    EXPECT_FALSE(open());
    EXPECT_STREQ(mPc.getName(), "Ann");
    // One raise from level 1 to 2 cost 2 of the 10 points; the remaining 8 go to the character.
    EXPECT_EQ(mPc.getSkillPoints(), 8);
    EXPECT_EQ(mPc.getHP(), mPc.getMaxHP());
    EXPECT_EQ(mPc.getItemCount(CombatSword), 2);
    EXPECT_EQ(mPc.getItemCount(CombatRing), 0) << "a missing count adds nothing";
    // One step forward from portrait 0 selects the second file, stored here without the path
    // prefix that the bitmap control shows.
    EXPECT_STREQ(mPc.getPortrait(), "m2.png");
    EXPECT_NE(CGC::get()->mPlaythroughId, 0u);
    // The world is a named console object, so it is deleted by hand. The test of a bad district
    // expects that none exists.
    run("CcsWorld.delete();");
}

TEST_F(CharCreation, NamesAreCheckedCutAndKeptLiterally)
{
    struct Case
    {
        std::string typed, stored;
    };
    const std::string forty(40, 'n');
    // Names are limited to 31 bytes. In the second row 30 letters and a two-byte character make
    // 32; cutting at 31 would split that character, so it is dropped whole and 30 bytes remain.
    // The last row must stay last, because the checks after the loop rely on its effect and its
    // name.
    const Case cases[] = {
        {forty, std::string(31, 'n')},
        {std::string(30, 'a') + "\xC3\xA9", std::string(30, 'a')},
        {"Ann \"the\" \\Bold'", "Ann \"the\" \\Bold'"},
        {"KiraVole", "KiraVole"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        start();
        typeName(c.typed.c_str());
        run("apmsCcsDone();");
        EXPECT_EQ(std::string(mPc.getName()), c.stored);
        EXPECT_FALSE(open());
    }
    // The last name typed raises each of the 13 skills to 10.
    for (std::int32_t j = 0; j < 13; ++j)
        EXPECT_EQ(mPc.getSkill(j), 10) << j;

    // An empty name stops completion before anything is stored: the screen stays open with a hint,
    // and the name from the last row is kept.
    start();
    typeName("");
    mLog.clear();
    run("apmsCcsDone();");
    EXPECT_TRUE(open());
    EXPECT_EQ(text("CCS_hint"), "Your character's name can't be empty.");
    EXPECT_STREQ(mPc.getName(), "KiraVole");
}

TEST_F(CharCreation, ANegativeBalanceAndABadDistrictChangeNothingButClose)
{
    mPc.setSkillPoints(7);
    start();
    // The raise costs 2 under the normal cap; the script function is then replaced to return 0, so
    // the refresh computes 0 - 2 = -2.
    run("apmsCcsRaiseSkill(1); function CcsGetSpCap(%int) { return 0; }");
    mWindows->CharCreationScreenRefreshSP();
    EXPECT_EQ(mWindows->mCcsSkillPointsLeft, -2);
    run("$ccs_level = \"Nowhere 10\";");
    typeName("Bo");
    clearCalls();
    run("apmsCcsDone();");
    // A negative balance is not applied: the character keeps 7, where adding it would have given
    // 5.
    EXPECT_EQ(mPc.getSkillPoints(), 7);
    EXPECT_FALSE(open());
    EXPECT_EQ(calls(), "") << "no switch";
    EXPECT_TRUE(mLog.contains("Error: GameWorld object doesn't exist!"));
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::CharCreationScreenDone - wrong location or district."));

    // Now the world and the location exist, but index 10 lies beyond the single district. The log
    // was cleared before completion, so the warning found must come from this second attempt.
    run("new GameWorld(CcsWorld) { new Location(CcsHere) { districts[0] = \"x.mis\"; }; };"
        "$ccs_level = \"CcsHere 10\";");
    start();
    typeName("Bo");
    mLog.clear();
    run("apmsCcsDone();");
    EXPECT_EQ(calls(), "");
    EXPECT_FALSE(open());
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::CharCreationScreenDone - wrong location or district."));
    run("CcsWorld.delete();");
}

TEST_F(CharCreation, HugeStartingItemCountsStopAtTheSlotLimit)
{
    // The amount is one more than a signed 32-bit integer can hold, and the warning has to print
    // it unwrapped. Slots 255 and 256 lie on either side of the limit: the last one read gives the
    // sword, the next gives nothing.
    run("$ccs_items_amount = 2147483648; $ccs_item_255 = " + std::to_string(CombatSword) +
        "; $ccs_item_255_amount = 1; $ccs_item_256 = " + std::to_string(CombatRing) + "; $ccs_item_256_amount = 1;");
    start();
    typeName("Cy");
    run("apmsCcsDone();");
    EXPECT_EQ(mPc.getItemCount(CombatSword), 1);
    EXPECT_EQ(mPc.getItemCount(CombatRing), 0);
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::CharCreationScreenDone - 2147483648 starting item slots, "
                             "only the first 256 are read."));
}

// All 10 stat points are unspent, so finishing opens a question whose yes answer would run the
// completion call. Until then the screen stays open and the character keeps its old name.
TEST_F(CharCreation, FinishingWithStatPointsLeftOnlyAsks)
{
    start();
    typeName("Di");
    clearCalls();
    run("apmsCcsFinish();");
    EXPECT_EQ(calls(), "yesno[apmsCcsDone();]");
    EXPECT_TRUE(open());
    EXPECT_STREQ(mPc.getName(), "Hero");
}

TEST_F(CharCreation, SoloModeFixesCharismaAtTwo)
{
    // Set before the screen opens, because charisma, stat 5, is checked right after the opening.
    // The flag lives in the shared game object and is reset at the end; the checks between use
    // EXPECT, so a failed one doesn't skip the reset.
    CGC::get()->mSoloMode = true;
    start();
    EXPECT_EQ(mPc.getStatEntry(5)->base, 2);
    EXPECT_EQ(text("CCS_cha"), "2");
    EXPECT_FALSE(visible("CCS_button_stat_plus_5"));
    EXPECT_FALSE(visible("CCS_button_stat_minus_5"));
    EXPECT_TRUE(visible("CCS_button_stat_plus_4"));
    CGC::get()->mSoloMode = false;
}

TEST_F(CharCreation, CancellingClosesAndDisconnects)
{
    start();
    clearCalls();
    run("apmsCcsCancel();");
    EXPECT_FALSE(open());
    EXPECT_EQ(calls(), "disconnect");
    mLog.clear();
    // A console call that arrives after the screen has closed is refused with a warning.
    run("apmsCcsRaiseStat(0);");
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::CharCreationScreenModifyStat - the screen is closed."));
}

TEST_F(CharCreation, OnlyTheExactCheatNameRaisesEverySkill)
{
    for (const char* name : {"KiraVole", "kiravole"})
    {
        SCOPED_TRACE(name);
        // The skills are put back to raw 0, which reads as level 1, since the first name leaves
        // them at 10 and would hide what the second one does.
        for (std::int32_t j = 0; j < 13; ++j)
            mPc.getSkillEntry(j)->setRaw(0);
        start();
        typeName(name);
        run("apmsCcsDone();");
        EXPECT_STREQ(mPc.getName(), name) << "the typed case is kept";
        EXPECT_EQ(mPc.getSkill(12), std::string(name) == "KiraVole" ? 10 : 1);
    }
}

// ---- Appearance and portraits.

TEST_F(CharCreation, PortraitsWrapAroundTheGendersList)
{
    // With three files for men, stepping back from 0 wraps to 2 and stepping forward from 2 wraps
    // to 0. The single file for women is counted in its own list.
    run("$tPortraits = \"m1.png m2.png m3.png f1.png\";");
    start();
    EXPECT_EQ(portraitIndex(), 0);
    EXPECT_EQ(portrait(), "charport:/m1.png");
    run("ccsChangePortrait(false);");
    EXPECT_EQ(portraitIndex(), 2);
    EXPECT_EQ(portrait(), "charport:/m3.png");
    run("ccsChangePortrait(true);");
    EXPECT_EQ(portraitIndex(), 0);
    ASSERT_EQ(mWindows->mFemalePortraits.size(), 1u);

    // Script can write this variable directly, so the refresh has to check it: 7 is outside the
    // list, which brings a warning and the first portrait.
    run("$ccsCurrentPortraitIdx = 7;");
    mLog.clear();
    mWindows->CharCreationScreenRefreshPortrait();
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::CharCreationScreenRefreshPortrait - wrong portrait idx."));
    EXPECT_EQ(portrait(), "charport:/m1.png");
}

TEST_F(CharCreation, PortraitFilesAreFiledByTheirFirstLetter)
{
    // An empty file list leaves both portrait lists empty at opening, so the exact comparisons
    // below see only what this test loads.
    run("$tPortraits = \"\";");
    start();
    mLog.clear();
    // The letter test is case sensitive: a capital M is no known prefix when the flag is false.
    run("ccsLoadPortraitToCache(\"charport:/M1.png\", false);");
    EXPECT_TRUE(mLog.contains("Warning: cccsLoadPortraitToCache - unknown filename format: charport:/M1.png"));
    run("ccsLoadPortraitToCache(\"charport:/user.png\", true);"
        "ccsLoadPortraitToCache(\"charport:/notimage.png\", true);"
        "ccsLoadPortraitToCache(\"charport:/missing.png\", true);"
        "ccsLoadPortraitToCache(\"\", true);"
        "ccsLoadPortraitToCache(\"charport:/f1.png\", false);");
    // With the flag true, a file goes into both lists whatever its first letter is. The entries
    // that can't be used as images add nothing, and the f file lands only in the women's list.
    EXPECT_EQ(mWindows->mMalePortraits, std::vector<String>{String("charport:/user.png")});
    EXPECT_EQ(mWindows->mFemalePortraits,
              (std::vector<String>{String("charport:/user.png"), String("charport:/f1.png")}));
}

TEST_F(CharCreation, AGenderSwitchCarriesOnlyTheDefaultName)
{
    run("$defaultCharName1 = \"Arvid\"; $defaultCharName0 = \"Astrid\";");
    start();
    // The typed name matches the default for men without regard to case, so it counts as unchanged
    // and becomes the default for women.
    typeName("ARVID");
    run("apmsCcsSetGender(false);");
    EXPECT_EQ(mPc.getGender(), 0);
    EXPECT_STREQ(mPc.getName(), "Astrid");
    EXPECT_EQ(field("CCS_name", "text").empty() ? text("CCS_name") : text("CCS_name"), "Astrid");
    EXPECT_FALSE(visible("CCS_label_beard"));
    EXPECT_TRUE(visible("CCS_label_circlet"));
    EXPECT_FALSE(control("CCS_button_gender0")->isActive()) << "the chosen gender's button";
    EXPECT_TRUE(control("CCS_button_gender1")->isActive());
    EXPECT_EQ(portrait(), "charport:/f1.png");

    // A name that is not the default survives the switch. The argument is written in capitals to
    // show that the script's boolean is accepted in either case.
    typeName("Mine");
    run("apmsCcsSetGender(TRUE);");
    EXPECT_EQ(mPc.getGender(), 1);
    EXPECT_EQ(text("CCS_name"), "Mine");
    EXPECT_TRUE(visible("CCS_label_beard"));
}

TEST_F(CharCreation, AppearanceOptionsStepAmongTheOfferedOnes)
{
    CConverter& converter = *CConverter::get();
    for (const char* name : {"a", "b", "c", "d"})
        converter.addAppearanceOption(1, name, false);
    // Hair: three for men, one for women.
    for (const char* name : {"short", "long", "braid"})
        converter.addAppearanceOption(3, name, false);
    converter.addAppearanceOption(4, "bun", false);
    start();
    struct Case
    {
        std::int32_t from, step, to;
    };
    // The options are 0 to 3. A step past either end lands on the opposite end and isn't carried
    // round: 1 + 5 = 6 gives 0, where a remainder by 4 would give 2, and 2 - 3 = -1 gives 3.
    for (const Case& c : {Case{3, 1, 0}, Case{0, -1, 3}, Case{1, 5, 0}, Case{1, 1, 2}, Case{2, -3, 3}})
    {
        mPc.setBodySetting(1, c.from);
        run("apmsCcsSetBodyOptions(1, " + std::to_string(c.step) + ");");
        EXPECT_EQ(mPc.getBodySetting(1), c.to) << c.from << " by " << c.step;
    }

    // A hidden option is skipped both ways and never stored.
    converter.addAppearanceOption(2, "plain", false);
    converter.addAppearanceOption(2, "secret", true);
    converter.addAppearanceOption(2, "scarred", false);
    mPc.setBodySetting(2, 0);
    // Option 1 is hidden, so a step from 0 goes on to 2. From 2 the next step wraps to 0, and a
    // step back from 0 wraps to 2.
    run("apmsCcsSetBodyOptions(2, 1);");
    EXPECT_EQ(mPc.getBodySetting(2), 2);
    run("apmsCcsSetBodyOptions(2, 1);");
    EXPECT_EQ(mPc.getBodySetting(2), 0);
    run("apmsCcsSetBodyOptions(2, -1);");
    EXPECT_EQ(mPc.getBodySetting(2), 2);

    // Category 4 has a single option, so there is nothing to step to. The call logs an error and
    // the out-of-range 3 becomes 0.
    mPc.setBodySetting(4, 3);
    mLog.clear();
    run("apmsCcsSetBodyOptions(4, 1);");
    EXPECT_TRUE(mLog.contains("Error: capmsCcsSetBodyOptions - not enough body options of category 4 are defined."));
    EXPECT_EQ(mPc.getBodySetting(4), 0);
    run("apmsCcsSetBodyOptions(12, 1);");
    EXPECT_TRUE(mLog.contains("Warning: capmsCcsSetBodyOptions - unsupported body option."));

    // Style 2 exists for men but not for women, so the switch resets it to 0.
    mPc.setBodySetting(3, 2);
    run("apmsCcsSetGender(0);");
    EXPECT_EQ(mPc.getBodySetting(3), 0) << "past the women's one style";
    mPc.setBodySetting(3, 0);
    run("apmsCcsSetGender(1);");
    // Choosing the gender that is already set must leave the hair alone, so style 1 is still there
    // afterwards.
    mPc.setBodySetting(3, 1);
    run("apmsCcsSetGender(1);");
    EXPECT_EQ(mPc.getBodySetting(3), 1) << "no change of gender";
}
} // namespace char_creation_screen_test

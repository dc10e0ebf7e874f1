/*
 * Checks the skill and stat progression tables from both sides: script statements evaluated as
 * text write them, and C++ getters read them back from the current ProgressionTables instance.
 * Scripts name a skill or stat by text, which is turned into an index; an unknown name becomes -1
 * and meets the same range checks as a bad number. A refused access stores nothing, reads as 0 and
 * leaves a message in the fatal recorder, so the tests compare those messages as well as the
 * stored values.
 */
#include "qv/progressionTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "qv/gameSystems.h"
#include "support/fatalRecorder.h"
#include "support/logCapture.h"

namespace
{
using Messages = std::vector<std::string>;

class ProgressionScript : public ::testing::Test
{
protected:
    // Members are built from top to bottom and destroyed in reverse, so the script engine and the
    // recorder exist before the game systems and outlive them.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::FatalRecorder mFatal;
    CGameSystems mSystems;

    static CSkillProgressionList& skills() { return ProgressionTables::get()->mSkills; }
    static CStatProgressionList& stats() { return ProgressionTables::get()->mStats; }
    // The list is static and grows with each report, so a step that compares it whole must clear
    // it first.
    static Messages& fatal() { return test::FatalRecorder::messages(); }
};

TEST(ProgressionTables, StartEmptyWithEveryWeaponClassFlagSetAndPublishWhileAlive)
{
    EXPECT_EQ(ProgressionTables::get(), nullptr);
    {
        ProgressionTables tables;
        EXPECT_EQ(ProgressionTables::get(), &tables);
        for (std::int32_t skill = 0; skill < CSkillProgressionList::SkillCount; ++skill)
        {
            EXPECT_TRUE(tables.mSkills.usesWeaponClassEffects(skill));
            for (std::int32_t level = 1; level <= CSkillProgressionList::LevelCount; ++level)
                EXPECT_EQ(tables.mSkills.getEffect(skill, level), 0);
        }
        EXPECT_EQ(tables.mStats.getValue(5, 15), 0);
        EXPECT_EQ(tables.mAlchemy.getCount(), 0u);
        EXPECT_EQ(tables.mCraft.getCount(), 0u);
        // Outside the table the flag is neither kept nor read as set.
        tables.mSkills.setWeaponClassEffects(13, false);
        // The flag starts out set for valid skills, so false here comes from the range check; -1
        // was never written at all.
        EXPECT_FALSE(tables.mSkills.usesWeaponClassEffects(13));
        EXPECT_FALSE(tables.mSkills.usesWeaponClassEffects(-1));
    }
    EXPECT_EQ(ProgressionTables::get(), nullptr);
}

TEST_F(ProgressionScript, SkillValuesSetTheFlagAndTenLevels)
{
    // The 0 after the name is the flag and the values start behind it, so level 7 reads 7. Twelve
    // values are given for ten levels: 11 and 12 are dropped without a report.
    Con::evaluateText("setSkillValues(\"Sword\", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);");
    EXPECT_TRUE(fatal().empty());
    EXPECT_FALSE(skills().usesWeaponClassEffects(1));
    EXPECT_EQ(skills().getEffect(1, 7), 7);
    EXPECT_EQ(skills().getEffect(1, 10), 10);

    // Only a name and a flag: every level reads 0 again.
    Con::evaluateText("setSkillValues(\"sWORD\", 1);");
    // The name is matched without regard to case, so this call hits the same skill, index 1.
    EXPECT_TRUE(skills().usesWeaponClassEffects(1));
    for (std::int32_t level = 1; level <= 10; ++level)
        EXPECT_EQ(skills().getEffect(1, level), 0);

    // An unknown skill reports each of its ten writes and stores nothing.
    Con::evaluateText("setSkillValues(\"lockpicking\", 0, 5);");
    // Ten reports for a single given value: a write is made per level, whether or not the script
    // supplied a number for it.
    ASSERT_EQ(fatal().size(), 10u);
    EXPECT_EQ(fatal()[0], "CSkillProgressionList::setEffect - skill index is wrong: -1.");
    // The call passed flag 0 with index -1; skill 0 still being set shows that the write did not
    // land on a neighbour.
    EXPECT_TRUE(skills().usesWeaponClassEffects(0));
}

TEST_F(ProgressionScript, BadIndicesReportAndLeaveTheTablesUnchanged)
{
    struct Case
    {
        const char* statement;
        Messages reports;
    };
    // Each statement must yield exactly one report. The synergy rows pass eight values, yet report
    // once, because the row is checked before any value is stored. The synergy table has rows 0 to
    // 7, so "dodge", which resolves to 8, is refused there although it is a known skill.
    const Case cases[] = {
        {"setLevelUpCost(11, 5);",
         {"CSkillProgressionList::setLevelUpCost - skill level index is wrong: 11."}},
        {"setLevelUpCost(0, 5);", {"CSkillProgressionList::setLevelUpCost - skill level index is wrong: 0."}},
        {"setLevelUpCost(-1, 5);",
         {"CSkillProgressionList::setLevelUpCost - skill level index is wrong: -1."}},
        {"setSkillSynergies(\"dodge\", 1, 2, 3, 4, 5, 6, 7, 8);",
         {"CSkillProgressionList::setSynergies - skill level index is wrong: 8."}},
        {"setSkillSynergies(\"nothing\", 1, 2, 3, 4, 5, 6, 7, 8);",
         {"CSkillProgressionList::setSynergies - skill level index is wrong: -1."}},
        {"setStatValues(\"luck\", 4);", {"CStatProgressionList::setValue - stat index is wrong: -1."}},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        // The comparison below covers the whole list, so the reports of the previous case must go
        // first.
        fatal().clear();
        Con::evaluateText(c.statement);
        EXPECT_EQ(fatal(), c.reports) << c.statement;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Error: " + c.reports[0])) << c.statement;
    }
    for (std::int32_t level = 1; level <= 10; ++level)
        EXPECT_EQ(skills().getLevelUpCost(level), 0);
    for (std::int32_t weapon = 0; weapon < 8; ++weapon)
        EXPECT_EQ(skills().getSynergy(0, weapon), 0);

    fatal().clear();
    EXPECT_EQ(skills().getLevelUpCost(11), 0);
    EXPECT_EQ(skills().getSynergy(8, 9), 0);
    EXPECT_EQ(skills().getEffect(13, 0), 0);
    EXPECT_EQ(stats().getValue(0, 0), 0);
    // The order matters. getSynergy checks both indices and reports both, row first, while
    // getEffect checks the level before the skill. The stat getter reports the zero-based index,
    // so level 0 appears as -1, whereas getEffect reports level 0 as it was passed.
    EXPECT_EQ(fatal(), (Messages{"CSkillProgressionList::getLevelUpCost - skill level index is wrong: 11.",
                                 "CSkillProgressionList::getSynergy - skill level index is wrong: 8.",
                                 "CSkillProgressionList::getSynergy - skill level index is wrong: 9.",
                                 "CSkillProgressionList::getEffect - skill level index is wrong: 0.",
                                 "CSkillProgressionList::getEffect - skill index is wrong: 13.",
                                 "CStatProgressionList::getValue - level index is wrong: -1."}));
}

TEST_F(ProgressionScript, CostsAndSynergiesAreStoredByLevelAndRow)
{
    test::LogCapture log;
    // Levels 10 and 1 are the two ends of the valid range.
    Con::evaluateText("setLevelUpCost(10, 45); setLevelUpCost(1, 3);"
                      "setSkillSynergies(\"AXE\", 1, 2, 3, 4, 5, 6, 7, 8);");
    EXPECT_TRUE(fatal().empty());
    EXPECT_EQ(skills().getLevelUpCost(10), 45);
    EXPECT_EQ(skills().getLevelUpCost(1), 3);
    EXPECT_EQ(skills().getSynergy(2, 0), 1);
    EXPECT_EQ(skills().getSynergy(2, 7), 8);
    // The first value, 1, was stored at row 2, column 0. Reading row 0, column 2 as 0 proves that
    // the two indices are not swapped.
    EXPECT_EQ(skills().getSynergy(0, 2), 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ProgressionScript, StatValuesFillFifteenLevelsAndRefuseASixteenth)
{
    Con::evaluateText("setStatValues(\"con\", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);");
    EXPECT_TRUE(fatal().empty());
    EXPECT_EQ(stats().getValue(2, 1), 1);
    EXPECT_EQ(stats().getValue(2, 15), 15);

    // Sixteen values for fifteen levels: 21 to 35 are stored and replace the earlier ones, then 36
    // meets zero-based index 15 and is reported. The refusal does not undo the writes before it,
    // so level 15 reads 35.
    Con::evaluateText(
        "setStatValues(\"CON\", 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36);");
    EXPECT_EQ(fatal(), (Messages{"CStatProgressionList::setValue - level index is wrong: 15."}));
    EXPECT_EQ(stats().getValue(2, 15), 35);

    // No values: nothing happens.
    fatal().clear();
    Con::evaluateText("setStatValues(\"str\");");
    EXPECT_TRUE(fatal().empty());
    EXPECT_EQ(stats().getValue(0, 1), 0);
}
} // namespace

/*
 * Checks the table that holds, for each alchemy technique, a list of levels and finds the level a
 * given skill has reached. Some tests build a list of their own and call it directly; the
 * AlchemyScript ones fill the shared table through the script functions and read it back through
 * alchemy(). A technique has to be added before its levels, because a level for an unknown
 * technique is dropped.
 */
#include "qv/alchemyProgression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"

namespace
{
class AlchemyScript : public ::testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    // Declared last, so the game systems are built after the script engine and the kernel and are
    // destroyed before them.
    CGameSystems mSystems;

    static CAlchemyProgressionList& alchemy() { return ProgressionTables::get()->mAlchemy; }
};

TEST(CAlchemyProgressionList, TheWalkStopsAtTheFirstLevelAboveTheSkill)
{
    struct Case
    {
        std::vector<std::int32_t> levels;
        std::vector<std::pair<std::int32_t, std::int32_t>> skillToIndex;
    };
    // With levels 1, 4, 8 a skill of 7 passes 1 and 4 and stops at 8, giving index 1. The list is
    // walked in the order of adding and is not sorted: with 4, 1, 8 a skill of 3 stops at once on
    // the 4 and gets 0, though level 1 stands behind it. An empty list gives 0 too, so 0 does not
    // prove that a level was reached.
    const Case cases[] = {
        {{1, 4, 8}, {{0, 0}, {3, 0}, {4, 1}, {7, 1}, {10, 2}}},
        {{4, 1, 8}, {{3, 0}, {4, 1}, {10, 2}}},
        {{}, {{0, 0}, {50, 0}}},
    };
    for (const Case& c : cases)
    {
        CAlchemyProgressionList list;
        list.addNewAlchemy("Healing");
        // The level is the third value here, after the two effects, while the script function
        // takes it first. Level 4 is stored as 8, 12, 4 and a price factor of 1.
        for (std::int32_t level : c.levels)
            list.addNewAlchemyLevel("Healing", {level * 2, level * 3, level, 1.0f});
        for (const auto& [skill, index] : c.skillToIndex)
            EXPECT_EQ(list.getAlchemyLevelIndex("Healing", skill), index) << "skill " << skill;
        // An unknown technique answers -1, and a name in another case is unknown.
        EXPECT_EQ(list.getAlchemyLevelIndex("healing", 5), -1);
    }
}

TEST(CAlchemyProgressionList, LookupsCompareExactlyAndRefuseBadPositions)
{
    CAlchemyProgressionList list;
    list.addNewAlchemy("Healing");
    list.addNewAlchemyLevel("Healing", {1, 2, 1, 1.0f});
    ASSERT_NE(list.getAlchemyLevel("Healing", 0), nullptr);
    EXPECT_EQ(list.getAlchemyLevel("Healing", 0)->maxEffect, 2);
    EXPECT_EQ(list.getAlchemyLevel("healing", 0), nullptr);
    EXPECT_EQ(list.getAlchemyLevel("Healing ", 0), nullptr);
    // With one level stored, position 0 is the last valid one.
    EXPECT_EQ(list.getAlchemyLevel("Healing", 1), nullptr);
    EXPECT_EQ(list.getAlchemyLevel("Healing", -1), nullptr);
    EXPECT_EQ(list.clearAlchemy("Acid"), nullptr);
}

TEST(CAlchemyProgressionList, LongNamesAreCutAndFoundAgain)
{
    const std::string longName(200, 'A');
    CAlchemyProgressionList list;
    list.addNewAlchemy(longName.c_str());
    const CAlchemyProgressionList::Technique* technique = list.findAlchemy(longName.c_str());
    ASSERT_NE(technique, nullptr);
    EXPECT_EQ(std::string(technique->name), longName.substr(0, 31));
    // The search key is cut to 31 characters as well, so the full name and its cut form find the
    // same entry. One character less finds nothing: the match is exact and not by prefix.
    EXPECT_EQ(list.findAlchemy(longName.substr(0, 31).c_str()), technique);
    EXPECT_EQ(list.findAlchemy(longName.substr(0, 30).c_str()), nullptr);
}

TEST_F(AlchemyScript, ASecondEntryOfALevelOverridesTheFirstWithOneLine)
{
    test::LogCapture log;
    Con::evaluateText("apmsAddAlchemy(\"Healing\");"
                      "apmsAddAlchemyLevel(\"Healing\", 4, 10, 20);"
                      "apmsAddAlchemyLevel(\"Healing\", 4, 12, 22, 1.5);");
    const CAlchemyProgressionList::Technique* healing = alchemy().findAlchemy("Healing");
    ASSERT_NE(healing, nullptr);
    ASSERT_EQ(healing->levels.size(), 1u);
    EXPECT_EQ(healing->levels[0].minEffect, 12);
    EXPECT_EQ(healing->levels[0].maxEffect, 22);
    EXPECT_FLOAT_EQ(healing->levels[0].priceMod, 1.5f);
    std::size_t overrides = 0;
    for (const test::LoggedLine& line : log.lines())
        overrides += line.text.find("overriding") != std::string::npos;
    // Two levels were added and one line was logged, so the first entry passed without it.
    EXPECT_EQ(overrides, 1u);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Normal,
                     "Test: CAlchemyProgressionList::addNewAlchemyLevel - overriding alchemy <Healing> "
                     "level<4> with values(min_effect, max_effect, price_mod) <12, 22, 1.500000>"));
}

TEST_F(AlchemyScript, OptionalArgumentsAndUnknownTechniques)
{
    // The first level leaves out the upper effect and the price factor, which become 0 and 1. The
    // factor of 1 applies just when the argument is missing: the second level passes one that
    // reads as 0, and 0 is stored.
    Con::evaluateText("apmsAddAlchemy(\"Acid\");"
                      "apmsAddAlchemyLevel(\"Acid\", 1, 5);"
                      "apmsAddAlchemyLevel(\"Acid\", 2, 6, 7, \"\");");
    // Both pointers lead into the table, so they are read before the clear further down.
    const CAlchemyProgressionList::Level* first = alchemy().getAlchemyLevel("Acid", 0);
    const CAlchemyProgressionList::Level* second = alchemy().getAlchemyLevel("Acid", 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->maxEffect, 0);
    EXPECT_FLOAT_EQ(first->priceMod, 1.0f);
    EXPECT_FLOAT_EQ(second->priceMod, 0.0f);

    test::LogCapture log;
    Con::evaluateText("apmsAddAlchemyLevel(\"Poison\", 1, 5);");
    // The refusal is silent, so a misspelt technique in a script shows itself just by its missing
    // levels.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(alchemy().findAlchemy("Poison"), nullptr);

    // Clearing keeps the technique: the walk then answers 0, not -1.
    Con::evaluateText("clearAlchemyProgression(\"Acid\");");
    EXPECT_EQ(alchemy().getAlchemyLevelIndex("Acid", 5), 0);

    Con::evaluateText("apmsAddAlchemy(\"Acid\");");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: CAlchemyProgressionList::addNewAlchemy() - such "
                             "alchemy technique has already been added: Acid"));
    // Acid was added twice and Poison was refused, so the repeated add is counted in spite of its
    // warning.
    EXPECT_EQ(alchemy().getCount(), 2u);
}
} // namespace

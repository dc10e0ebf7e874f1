/*
 * Checks the faction system, which gives each registered name an id in the order of adding and
 * keeps a relation value for every ordered pair of ids. Names can be added until the set is
 * closed, and starting again drops the old set. The fixture goes through script functions and
 * reads the results from the game's instance, while the last test uses a CFactionSystem of its
 * own.
 */
#include "qv/factionSystem.h"

#include <gtest/gtest.h>

#include <string>

#include "../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"

namespace
{
// Builds the complete warning text for a pair of ids, in the order in which they were passed.
std::string wrongIds(const char* operation, std::int32_t a, std::int32_t b)
{
    return std::string("Warning: CFactionSystem::") + operation +
           "() - wrong faction id, check these out: " + std::to_string(a) + ", " + std::to_string(b);
}

class FactionScript : public ::testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CGameSystems mSystems;

    // The instance belongs to the game systems, so the reference is good only while mSystems
    // lives.
    static CFactionSystem& factions() { return *CFactionSystem::get(); }
};

TEST_F(FactionScript, RelationsAreDirectedAndSetByExactTexts)
{
    test::LogCapture log;
    // The ids become A = 0, B = 1 and C = 2. Relation texts must match exactly: "hostile" stores
    // -10 and "friendly" 10, but "Hostile" is not recognised and leaves the pair at 0.
    Con::evaluateText(
        "startFactionsInit(); addFaction(\"A\"); addFaction(\"B\"); addFaction(\"C\"); endFactionsInit();"
        "setFactionsRelations(\"A\", \"B\", \"hostile\");"
        "setFactionsRelations(\"B\", \"C\", \"friendly\");"
        "setFactionsRelations(\"C\", \"A\", \"Hostile\");");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal, "Info: Factions system init (start)."));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal, "Info: Factions system init (end)."));
    EXPECT_EQ(factions().getFactionCount(), 3);
    EXPECT_EQ(factions().getFactionRelations(0, 1), -10);
    // Setting A towards B leaves B towards A at 0.
    EXPECT_EQ(factions().getFactionRelations(1, 0), 0);
    EXPECT_EQ(factions().getFactionRelations(1, 2), 10);
    EXPECT_EQ(factions().getFactionRelations(2, 0), 0);
    EXPECT_EQ(std::string(factions().getFactionName(2)), "C");
}

TEST_F(FactionScript, AMisspeltNameWarnsAndFallsToTheFirstFaction)
{
    // A new system accepts factions without a call to startFactionsInit.
    Con::evaluateText("addFaction(\"Guards\"); addFaction(\"Bandits\"); endFactionsInit();");
    test::LogCapture log;
    Con::evaluateText("setFactionsRelations(\"Bandts\", \"Guards\", \"hostile\");");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Warning: Couldn't resolve faction ID by name Bandts"));
    // "Bandts" resolves to id 0, which is Guards, so the call has made Guards hostile to itself.
    EXPECT_EQ(factions().getFactionRelations(0, 0), -10);
    EXPECT_EQ(factions().getFactionIdByName("bandits"), 0);
    EXPECT_EQ(factions().getFactionIdByName("Bandits"), 1);
    log.clear();
    // An empty name also gives 0, but without the warning.
    EXPECT_EQ(factions().getFactionIdByName(""), 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FactionScript, TheSetClosesAtTheEndAndOpensAgainAtTheStart)
{
    Con::evaluateText("addFaction(\"A\"); endFactionsInit();");
    test::LogCapture log;
    Con::evaluateText("addFaction(\"late\");");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: CFactionSystem::addFaction() - too late to add factions now!"));
    EXPECT_EQ(factions().getFactionCount(), 1);

    // Starting again removes "A" and counts ids from 0, so the count is 2 and not 3.
    Con::evaluateText("startFactionsInit(); addFaction(\"X\"); addFaction(\"Y\"); endFactionsInit();");
    EXPECT_EQ(factions().getFactionCount(), 2);
    EXPECT_EQ(factions().getFactionIdByName("Y"), 1);
    EXPECT_EQ(std::string(factions().getFactionName(0)), "X");
}

TEST_F(FactionScript, IdsAreCheckedAtBothEnds)
{
    Con::evaluateText("addFaction(\"A\"); addFaction(\"B\"); endFactionsInit();");
    factions().setFactionRelations(0, 1, 1);
    struct Case
    {
        std::int32_t a, b;
        bool warns;
    };
    // With two factions the valid ids are 0 and 1. The getter also accepts -1 on either side and
    // quietly answers 0, while -2 and 2 warn.
    const Case cases[] = {{2, 0, true},  {0, 2, true},   {-2, 0, true},
                          {0, -2, true}, {-1, 0, false}, {1, -1, false}};
    for (const Case& c : cases)
    {
        test::LogCapture log;
        EXPECT_EQ(factions().getFactionRelations(c.a, c.b), 0);
        EXPECT_EQ(log.contains(ConsoleLogEntry::Warning, wrongIds("getFactionRelations", c.a, c.b)), c.warns)
            << c.a << " " << c.b;
        EXPECT_EQ(log.lines().size(), c.warns ? 1u : 0u);
    }

    // The setter is stricter than the getter: here -1 counts as a wrong id as well.
    for (const auto& [a, b] : {std::pair{-2, 0}, {0, 2}, {-1, 1}})
    {
        test::LogCapture log;
        factions().setFactionRelations(a, b, -1);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, wrongIds("setFactionRelations", a, b)));
    }
    test::LogCapture log;
    factions().setFactionRelations(0, 1, 2);
    EXPECT_TRUE(log.contains(
        ConsoleLogEntry::Warning,
        "Warning: CFactionSystem::setFactionRelations() - wrong relation value, check this out: 2"));
    // The refused value 2 changes nothing. The 10 comes from the relation 1 set at the start,
    // which is stored as ten times that.
    EXPECT_EQ(factions().getFactionRelations(0, 1), 10);
}

TEST(CFactionSystem, LongNamesAreCutToSixtyThreeCharacters)
{
    const std::string longName(300, 'f');
    test::LogCapture log;
    CFactionSystem factions;
    factions.addFaction(longName.c_str());
    factions.endFactionsInit();
    EXPECT_EQ(std::string(factions.getFactionName(0)), longName.substr(0, 63));
    EXPECT_EQ(factions.getFactionIdByName(longName.c_str()), 0);
    // Id 1 is one past the only faction and gives an empty name, not null, which std::string could
    // not take.
    EXPECT_EQ(std::string(factions.getFactionName(1)), "");
}
} // namespace

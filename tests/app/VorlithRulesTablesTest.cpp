// The game's rule tables, parties and factions as a modder meets them: a
// script run by the program itself, its console lines and its status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace
{
namespace fs = std::filesystem;

// The script goes into the folder as t.cs and the program is started there with that bare name, so
// relative paths in a script start from the same folder.
test::ProgramRun runRulesScript(const fs::path& folder, const std::string& script)
{
    test::writeFile(folder / "t.cs", script);
    return test::runProgram(folder, "t.cs");
}

bool rulesHasLine(const std::string& output, const std::string& line)
{
    return test::hasLine(output, line);
}

TEST(VorlithRulesTables, PartiesFactionsAndTablesFromAScript)
{
    const fs::path folder = test::freshFolder("vorlith_rules");
    // The party is added as Bandits but counted as BANDITS, so the count is asked for under
    // another case. Both factions are added between the init's start and end, and their relation
    // is set only afterwards.
    const test::ProgramRun run =
        runRulesScript(folder, "addParty(\"Bandits\", 0);\n"
                               "echo(\"members \" @ getPartyMembersCount(\"BANDITS\"));\n"
                               "makePartyPcHostile(\"Bandits\");\n"
                               "startFactionsInit(); addFaction(\"A\"); addFaction(\"B\");\n"
                               "endFactionsInit();\n"
                               "setFactionsRelations(\"A\", \"B\", \"hostile\");\n"
                               "setSkillValues(\"Sword\", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);\n"
                               "apmsInitCraft(\"Metalwork\");\n"
                               "addCraftLevel(\"Metalwork\", 0, 1, 2, 1.0, \"tin\");\n"
                               "apmsAddAlchemy(\"Healing\"); apmsAddAlchemy(\"Healing\");\n");
    // The warnings expected below are part of a good run: the script goes on after each one and
    // the status stays 0.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(rulesHasLine(run.output, "members 0")) << run.output;
    EXPECT_TRUE(rulesHasLine(run.output, "Warning: cmakePartyPcHostile - PC party not found.")) << run.output;
    EXPECT_TRUE(rulesHasLine(run.output, "Info: Factions system init (end).")) << run.output;
    EXPECT_TRUE(rulesHasLine(
        run.output, "Warning: CConverterCommon::metalNameToMetalID() - couldn't find appropriate string."))
        << run.output;
    // Healing is added twice, and the second call gives this warning. It is the script's last
    // statement, so the line also shows that nothing earlier stopped the script.
    EXPECT_TRUE(rulesHasLine(run.output,
                             "Warning: CAlchemyProgressionList::addNewAlchemy() - such alchemy technique "
                             "has already been added: Healing"))
        << run.output;
    // Reached even when an EXPECT above failed, so the printed output is all that is left to
    // study.
    fs::remove_all(folder);
}
} // namespace

// The items script functions as a player's or modder's script uses them:
// "vorlith t.cs" in a folder beside its items file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "itemFixtures.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace
{
test::ProgramRun runVorlithIn(const std::filesystem::path& folder, const std::string& script)
{
    return test::runProgram(folder, script);
}
} // namespace

TEST(ItemScriptFunctions, AScriptAddsAnItemsFileBesideIt)
{
    const std::filesystem::path folder = test::freshFolder("itemsprogram");
    {
        // The inner scopes close both streams, which flushes the files to disk before the program
        // starts and reads them. Binary mode keeps the record bytes free of newline translation.
        std::ofstream items(folder / "fixture_items.dat", std::ios::binary);
        items << test::itemsFile({test::makeItemInfo(1234, ItemType::Weapon)});
    }
    {
        std::ofstream script(folder / "t.cs");
        // The missing file and the unknown character 99 come before the last `echo`, so "done" in
        // the output shows that neither stops the script.
        script << "addItemsDbPath(\"fixture_items.dat\");\n"
                  "addItemsDbPath(\"missing_items.dat\");\n"
                  "addItemIconsPath(\"art/more\");\n"
                  "setNextRoll(99, 5);\n"
                  "echo(\"controllable=\" @ charIsControllable(99));\n"
                  "echo(\"wait=\" @ isWaitCmdAllowed());\n"
                  "apmsWaitCmd();\n"
                  "echo(\"done\");\n";
    }
    const test::ProgramRun run = runVorlithIn(folder, "t.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    // The newlines on both sides demand a whole line, so the word inside a longer message does not
    // count.
    EXPECT_NE(run.output.find("\ndone\n"), std::string::npos) << run.output;
    // The existing file must not draw this warning, while the next check requires it for the
    // missing one.
    EXPECT_EQ(run.output.find("could not open dat file: fixture_items.dat"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(
                  "Warning: ItemDatabaseQel::loadFromFile - could not open dat file: missing_items.dat."),
              std::string::npos)
        << run.output;
    for (const char* line :
         {"Warning: csetNextRoll() - couldn't find character 99.", "controllable=0", "wait=0"})
        EXPECT_NE(run.output.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n"
                                                                                       << run.output;
    // Reached even when a check fails, because `EXPECT_` macros do not leave the test.
    std::filesystem::remove_all(folder);
}

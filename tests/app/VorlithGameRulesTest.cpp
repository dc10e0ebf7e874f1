// The game's rule tables and variable databases as a modder's script meets
// them in the running program.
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

// One run of the program covers all the checks. Each echo starts with its own label, so an
// expected line can be traced back to the call that printed it.
TEST(VorlithGameRules, ScriptReachesTheTablesVariablesAndFonts)
{
    const fs::path folder = test::freshFolder("vorlith_rules");
    // The variable is set as gold and removed as GOLD, so the second echo prints nothing after the
    // equals sign only if names match regardless of case. The condition 1 == 1 holds, so <x> turns
    // into its first text and "a <x>" reads "a yes". The font=1 result needs the DejaVu file
    // installed at exactly this path.
    test::writeFile(folder / "t.cs",
                    "new ScriptVars(bank);\n"
                    "bank.gold = 12;\n"
                    "echo(\"gold=\" @ bank.gold);\n"
                    "bank.killvar(\"GOLD\");\n"
                    "echo(\"gold=\" @ bank.gold);\n"
                    "echo(\"font=\" @ addGameFont(\"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\"));\n"
                    "echo(\"missing=\" @ addGameFont(\"no/such/font.ttf\"));\n"
                    "echo(\"con=\" @ statStrToID(\"CON\"));\n"
                    "addConditionalVar(\"<x>\", \"1 == 1\", \"yes\", \"no\");\n"
                    "echo(\"text=\" @ replaceConditionalVariables(\"a <x>\"));\n");
    const test::ProgramRun run = test::runProgram(folder, "t.cs");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line : {"gold=12", "gold=", "font=1", "missing=0", "con=2", "text=a yes"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}
} // namespace

// The game world as a game script builds it in the running program: one
// GameWorld holding a Location, read back through its script fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

TEST(VorlithWorldScript, AScriptBuildsAWorldWithALocation)
{
    const fs::path folder = test::freshFolder("vorlith_world_script");
    test::writeEmptyGameItemLists(folder);
    test::writeFile(folder / "t.cs", "new GameWorld(TheWorld) {\n"
                                     "   new Location(Harbour) { districts[0] = \"harbour.mis\"; };\n"
                                     "};\n"
                                     "echo(Harbour.is_combat_location);\n"
                                     "echo(Harbour.districts[0]);\n"
                                     "echo(\"members \" @ TheWorld.getCount());\n"
                                     "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "t.cs");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line : {"1", "harbour.mis", "members 1"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    EXPECT_EQ(output.find("Error"), std::string::npos) << output;
    fs::remove_all(folder);
}
} // namespace

// The game controller as a new player's first run meets it: the stat and
// skill names a script can read, and the folders the start-up check made
// and left without its test files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

TEST(VorlithGameController, AScriptReadsTheStatAndSkillNamesAndTheFoldersAreWritable)
{
    const fs::path folder = test::freshFolder("vorlith_game_controller");
    // A plain script's first game call starts the game's managers.
    test::writeFile(folder / "t.cs", "dlgShowNPCs();\n"
                                     "echo(\"stat0 \" @ $statName[0]);\n"
                                     "echo(\"skill12 \" @ $skillName[12]);\n"
                                     "echo(\"crafting \" @ $skillcrafting);\n");
    const test::ProgramRun run = test::runProgram(folder, "t.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line : {"stat0 str", "skill12 alchemy", "crafting 11"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    // The player's home is the scratch folder, so the user data folder lies in it.
    for (const char* made : {"shaders/procedural", "core/fonts", "My Games/Vorlith"})
    {
        EXPECT_TRUE(fs::is_directory(folder / made)) << made;
        EXPECT_FALSE(fs::exists(folder / made / "test.dat")) << made;
    }
    EXPECT_EQ(run.output.find("Can't access"), std::string::npos) << run.output;
    fs::remove_all(folder);
}
} // namespace

// The game map as a level script meets it in the running program: entering
// a location without a grid file builds the tiles from its (empty) scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

TEST(VorlithGameMap, EnteringALocationWithoutAGridFileGeneratesTheMap)
{
    const fs::path folder = test::freshFolder("vorlith_game_map");
    test::writeFile(folder / "t.cs", "new LevelInfo(theLevelInfo) { qel_w = 10; qel_h = 10; qel_z = 2; };\n"
                                     "new GameWorld(TheWorld) { new Location(Here) { districts[0] = \"t.mis\"; }; };\n"
                                     "$Server::MissionFile = \"levels/t.mis\";\n"
                                     "connectQelGame();\n"
                                     "echo(isObject(theGridObject));\n");
    const test::ProgramRun run = test::runProgram(folder, "t.cs");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line :
         {"Warning: CGameMap::Create - levels/t.grid wasn't opened, generating pass and height maps...",
          "Warning: CGameMap::buildHeightMap - sky ray didn't reach the terrain.", "1"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}
} // namespace

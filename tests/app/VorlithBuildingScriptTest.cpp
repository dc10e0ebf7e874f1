// The map's script functions as a level script meets them in the running
// program: render states of a group, the building list of a level without
// buildings and a tile blocked by script.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

// Every check reads the printed output after the program has ended, so the script echoes each
// value with a word before it. That word ties a bare 0 or 1 to the call that gave it.
TEST(VorlithBuildingScript, ALevelScriptSetsRenderStatesAndBlocksTiles)
{
    const fs::path folder = test::freshFolder("vorlith_building_script");
    // The level info, the world with its location and the mission file name are set before
    // connectQelGame(). The brackets round the building list make an empty result visible as
    // "buildings []". Tile 3, 4 on floor 0 lies inside the 10 by 10 tiles on 2 floors that the
    // level info gives.
    test::writeFile(folder / "t.cs", "new LevelInfo(theLevelInfo) { qel_w = 10; qel_h = 10; qel_z = 2; };\n"
                                     "new GameWorld(TheWorld) { new Location(Here) { districts[0] = \"t.mis\"; }; };\n"
                                     "$Server::MissionFile = \"levels/t.mis\";\n"
                                     "connectQelGame();\n"
                                     "new SimGroup(Furniture);\n"
                                     "setObjectRenderState(Furniture, false);\n"
                                     "echo(\"furniture \" @ getObjectRenderState(Furniture));\n"
                                     "setObjectRenderState(Furniture, true);\n"
                                     "echo(\"furniture \" @ getObjectRenderState(Furniture));\n"
                                     "echo(\"nothing \" @ getObjectRenderState(nothing));\n"
                                     "echo(\"buildings [\" @ getMapObjIds(\"GameBuilding\") @ \"]\");\n"
                                     "setPassability(3, 4, 0, false);\n"
                                     "echo(\"passable \" @ getPassability(3, 4, 0));\n");
    const test::ProgramRun run = test::runProgram(folder, "t.cs");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    // Each line is looked up on its own, so the loop checks presence and not order. The undefined
    // name must give both its warning and the value 0.
    for (const char* line :
         {"furniture 0", "furniture 1",
          "Warning: CGameMap::getObjectRenderState - render state for nothing is not defined.", "nothing 0",
          "buildings []", "passable 0"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}
} // namespace

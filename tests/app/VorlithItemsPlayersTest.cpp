// Items and players as a script places them in the program itself: an item
// dropped onto a static box comes to rest there, and a player hands its
// moves to another object.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"

namespace fs = std::filesystem;

TEST(VorlithItemsPlayers, AnItemFallsOntoABoxAndAPlayerTakesAControlObject)
{
    const fs::path folder = test::freshFolder("vorlith_itemsplayers");
    const fs::path scripts = folder / "scripts";
    ASSERT_TRUE(test::writeSampleShapeFile((scripts / "art/box.dts").string()));
    test::writeFile(
        scripts / "run.cs",
        "datablock StaticShapeData(RunBoxData) { shapeFile = \"./art/box.dts\"; };\n"
        "datablock ItemData(RunItemData) { shapeFile = \"./art/box.dts\"; friction = 0.5; };\n"
        "datablock PlayerData(RunPlayerData) { shapeFile = \"./art/box.dts\"; boundingBox = \"1 1 2\"; };\n"
        "$box = new StaticShape() { dataBlock = RunBoxData; position = \"0 0 0\"; };\n"
        // A static shape joins the scene when it is shown.
        "$box.setHidden(true); $box.setHidden(false);\n"
        "$item = new Item() { dataBlock = RunItemData; position = \"0 0 4\"; };\n"
        "$player = new Player() { dataBlock = RunPlayerData; position = \"20 0 0\"; };\n"
        "$other = new Player() { dataBlock = RunPlayerData; position = \"30 0 0\"; };\n"
        "echo(\"start \" @ $item.isAtRest() @ \" \" @ $item.position);\n"
        "function report()\n"
        "{\n"
        "   echo(\"rest \" @ $item.isAtRest());\n"
        "   echo(\"item \" @ $item.position);\n"
        "   echo(\"set \" @ $player.setControlObject($other));\n"
        "   echo(\"control \" @ ($player.getControlObject() == $other.getId()));\n"
        "   echo(\"player \" @ $player.position);\n"
        "   $item.delete(); $player.delete(); $other.delete(); $box.delete();\n"
        "   quit();\n"
        "}\n"
        "// The report once the item has come to rest on the box, looked at every\n"
        "// 20 ms for at most 20 s.\n"
        "function whenAtRest(%tries)\n"
        "{\n"
        "   if ($item.isAtRest() || %tries >= 1000)\n"
        "      return report();\n"
        "   schedule(20, 0, whenAtRest, %tries + 1);\n"
        "}\n"
        "whenAtRest(0);\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line : {"start 0 0 0 4", "rest 1", "set 1", "control 1", "player 20 0 0"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    // The box's top is at z 0.5; the shape reaches 1.25 below its origin.
    EXPECT_NE(output.find("\nitem 0 0 1.75"), std::string::npos) << output;
    fs::remove_all(folder);
}

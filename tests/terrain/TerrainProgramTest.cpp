// A terrain material and block as a level script meets them in the running
// program: the terrain golden script beside a copy of its terrain file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace
{
namespace fs = std::filesystem;

// Runs whole scripts in a separate program and judges them by exit status, printed lines and the
// files left behind. Each test fills a fresh folder with a script named t.cs and its inputs, hands
// both to test::runProgram, and checks the folder before deleting it. This helper reads a file
// into a string so that saved and source terrains can be compared byte for byte.
std::string terrainFileBytes(const fs::path& path)
{
    // Binary mode keeps line-end translation out of the comparison. A file that cannot be opened
    // reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(TerrainProgram, ABlockOverAFileAnswersLookupsAndSaves)
{
    const fs::path data = fs::path(test::dataFolder()) / "terrain";
    const fs::path scripts = fs::path(test::dataFolder()).parent_path() / "scripts" / "terrain";
    const fs::path folder = test::freshFolder("vorlith_terrain");
    fs::copy_file(scripts / "terrainBlock.cs", folder / "t.cs");
    fs::copy_file(data / "hills.ter", folder / "hills.ter");
    const test::ProgramRun run = test::runProgram(folder, "t.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    // Comparing with an empty list makes a failure print the very lines that were missing.
    EXPECT_EQ(test::linesMissingInOrder(run.output, data / "terrainProgram.out"), std::vector<std::string>{})
        << run.output;
    // Loading and saving again must reproduce the source file exactly.
    EXPECT_EQ(terrainFileBytes(folder / "savedTerrain.ter"), terrainFileBytes(data / "hills.ter"));
    // Reached after failed EXPECT checks too, since those do not end the test.
    fs::remove_all(folder);
}

TEST(TerrainProgram, ScriptsCreateAndImportTerrains)
{
    // The shell's command -v exits with a non-zero status when the tool is not on the path.
    if (test::runCommand("command -v convert").status != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed: nothing writes the height map";
    const fs::path folder = test::freshFolder("vorlith_terrain_create");
    // The maps come from another tool: a grey ramp and a full red opacity.
    ASSERT_EQ(test::runCommand("convert -size 128x128 gradient:black-white '" +
                               (folder / "height.png").string() + "'")
                  .status,
              0);
    ASSERT_EQ(
        test::runCommand("convert -size 128x128 xc:red '" + (folder / "opacity.png").string() + "'").status,
        0);
    // The unnamed stream is destroyed at the end of this statement, so the script is closed and
    // complete before the program starts.
    std::ofstream(folder / "t.cs")
        << "new SimGroup(MissionGroup);\n"
           "$Client::MissionFile = \"levels/prog.mis\";\n"
           "%id = TerrainBlock::createNew(\"progNoise\", 200, \"warning_material\", \"true\");\n"
           "echo(\"createNew \" @ %id.getClassName() @ \" \" @ %id.getName());\n"
           "echo(\"refused \" @ TerrainBlock::createNew(\"progBad\", 0, \"m\", 0));\n"
           "%imp = TerrainBlock::import(\"progImport\", \"height.png\", 2, 100, "
           "\"opacity.png\\tR\", \"grass\");\n"
           "echo(\"import \" @ %imp.getClassName() @ \" \" @ isFile(\"levels/progImport.ter\"));\n"
           "echo(\"group \" @ MissionGroup.getCount());\n"
           "echo(\"mismatch \" @ TerrainBlock::import(\"progOther\", \"height.png\", 2, 100, "
           "\"opacity.png\\tR\", \"a\\tb\"));\n"
           // Scene objects go before the program stops its scenes.
           "MissionGroup.delete();\n";
    const test::ProgramRun run = test::runProgram(folder, "t.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    // Size 0 is refused with 0, and one opacity map against the two tab-separated materials a and
    // b gives the mismatch. Only progNoise and progImport therefore reach the group, hence its
    // count of 2.
    for (const char* line : {"createNew TerrainBlock progNoise", "refused 0", "import TerrainBlock 1",
                             "group 2", "Number of Materials and Layer maps must be equal.", "mismatch 0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    // The created terrain's file takes the mission's base name, prog, not the block's name,
    // progNoise.
    EXPECT_TRUE(fs::exists(folder / "art" / "terrains" / "prog.ter")) << run.output;
    fs::remove_all(folder);
}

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

std::string terrainFileBytes(const fs::path& path)
{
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
    EXPECT_EQ(test::linesMissingInOrder(run.output, data / "terrainProgram.out"), std::vector<std::string>{})
        << run.output;
    EXPECT_EQ(terrainFileBytes(folder / "savedTerrain.ter"), terrainFileBytes(data / "hills.ter"));
    fs::remove_all(folder);
}

// Polyhedral spaces as a level script reaches them in the program itself:
// an occlusion volume built from level lines, saved beside the script and
// executed back, an accumulation volume's texture name, and a zone and a
// portal saved with what they hold.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithPolyhedralSpaces, AScriptBuildsSavesAndLoadsAVolume)
{
    const fs::path folder = test::freshFolder("vorlith_polyhedralspaces");
    // The golden script, writing beside itself instead of under "golden:/".
    const fs::path golden = fs::path(test::dataFolder()).parent_path() / "scripts" / "scene";
    std::ifstream source(golden / "polyhedralSpaces.cs", std::ios::binary);
    std::ostringstream script;
    script << source.rdbuf();
    std::string runText = script.str();
    for (std::size_t at = runText.find("golden:/"); at != std::string::npos; at = runText.find("golden:/"))
        runText.erase(at, 8);
    std::ofstream(folder / "run.cs", std::ios::binary) << runText << "echo(\"done\");\nquit();\n";
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::linesMissingInOrder(run.output, golden / "polyhedralSpaces.out"),
              std::vector<std::string>())
        << run.output;
    // The saved file holds the planes as they were given, one line each.
    std::ifstream saved(folder / "wedge.cs", std::ios::binary);
    std::ostringstream text;
    text << saved.rdbuf();
    EXPECT_NE(
        text.str().find("   plane = \"0 0 1 0\";\r\n   plane = \"0 0 -1 1\";\r\n   point = \"-1 -1 0\";"),
        std::string::npos)
        << text.str();
    fs::remove_all(folder);
}

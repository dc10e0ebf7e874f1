// Decals as a script reaches them in the program itself: the golden decal
// script run from a scratch folder, the mission's decal file made beside
// the mission by the first decal, and a save under the mission's own name.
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

TEST(VorlithDecals, AScriptAddsRemovesSavesAndLoadsDecals)
{
    const fs::path folder = test::freshFolder("vorlith_decals");
    // The golden script, writing beside itself instead of under "golden:/".
    const fs::path golden = fs::path(test::dataFolder()).parent_path() / "scripts" / "qnr";
    std::ifstream source(golden / "decals.cs", std::ios::binary);
    std::ostringstream script;
    script << source.rdbuf();
    std::string runText = script.str();
    for (std::size_t at = runText.find("golden:/"); at != std::string::npos; at = runText.find("golden:/"))
        runText.erase(at, 8);
    runText += "decalManagerClear();\n"
               "$Client::MissionFile = \"levels/field.mis\";\n"
               "echo(\"field: \" @ decalManagerAddDecal(\"0 0 0\", \"0 0 1\", 0, 1, GoldenDecal));\n"
               "decalManagerSave(\"\");\n"
               "echo(\"done\");\nquit();\n";
    std::ofstream(folder / "run.cs", std::ios::binary) << runText;
    fs::create_directories(folder / "levels");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::linesMissingInOrder(run.output, golden / "decals.out"), std::vector<std::string>())
        << run.output;
    EXPECT_NE(run.output.find("field: 0"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("done"), std::string::npos) << run.output;
    // The golden script's save: a decal file of no saved decals.
    EXPECT_EQ(fs::file_size(folder / "m.mis.decals"), 13u);
    // The field's first decal made its empty decal file beside the mission.
    EXPECT_EQ(fs::file_size(folder / "levels" / "field.mis.decals"), 13u);
    fs::remove_all(folder);
}

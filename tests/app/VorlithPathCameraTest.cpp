// A path camera as a script builds it in the program: knots pushed as
// transform texts, moving forward and telling the script of each node.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
std::size_t countOf(const std::string& text, const std::string& line)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(VorlithPathCamera, AScriptedPathRaisesEachNodeOnce)
{
    const fs::path folder = test::freshFolder("vorlith_path_camera");
    test::writeFile(folder / "path.cs",
                    // Three seconds of game time on a clock four times the wall's.
                    "$timeScale = 4;\n"
                    "datablock PathCameraData(ProgramPathCamData) {};\n"
                    "function PathCamera::onNode(%this, %node) { echo(\"path node \" @ %node); }\n"
                    "%cam = new PathCamera(ProgramPathCam) { dataBlock = ProgramPathCamData; };\n"
                    "%cam.pushBack(\"0 0 0 0 0 1 0\", 1, \"Normal\", \"Linear\");\n"
                    "%cam.pushBack(\"1 0 0 0 0 1 0\", 1, \"Normal\", \"Linear\");\n"
                    "%cam.pushBack(\"2 0 0 0 0 1 0\", 1, \"Normal\", \"Linear\");\n"
                    "// The knot the camera made at its own place goes first.\n"
                    "%cam.popFront();\n"
                    "%cam.setState(\"forward\");\n"
                    "schedule(3000, 0, \"quit\");\n");
    const test::ProgramRun run = test::runProgram(folder, "path.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(countOf(run.output, "path node 1\n"), 1u) << run.output;
    EXPECT_EQ(countOf(run.output, "path node 2\n"), 1u) << run.output;
    EXPECT_EQ(countOf(run.output, "path node "), 2u) << run.output;
    fs::remove_all(folder);
}

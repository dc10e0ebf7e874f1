// Shape assets as a script reaches them in the program itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/tsShapeFixture.h"

namespace fs = std::filesystem;

namespace
{
// Runs a stored script over a sample shape placed in a mods folder and checks both what must be
// printed and how often. The helper counts occurrences of a text, since finding a line once cannot
// show that it was not repeated. It moves on one character after each match, so overlapping
// matches count too.
std::size_t countOf(const std::string& output, const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(VorlithShapes, AShapeAssetLoadsItsShapeAndRunsItsScriptOnce)
{
    const fs::path folder = test::freshFolder("vorlith_shapes");
    const fs::path scripts = folder / "scripts";
    ASSERT_TRUE(test::writeSampleShapeFile((scripts / "mods/Art/shapes/x.dts").string()));
    fs::copy_file(fs::path(test::dataFolder()) / "app" / "shapes.cs", scripts / "run.cs");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    // The expected message holds a full path, so symbolic links in the temporary folder's path are
    // resolved first.
    const std::string kmz = "c:" + fs::canonical(scripts).string() + "/mods/Art/shapes/y.kmz";
    for (const std::string& line :
         {std::string("compiled 1"), std::string("scanned 1"), std::string("group 1"), std::string("box 1"),
          std::string("doc 1"), std::string("done"),
          "Resource<TSShape>::create - Error reading '" + kmz + "'"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    // The compiled form of the script beside the shape has to be left on disk.
    EXPECT_TRUE(fs::is_regular_file(scripts / "mods/Art/shapes/x.cs.dso"));
    // The script beside the shape ran once; only the document failed.
    EXPECT_EQ(countOf(output, "x.cs ran"), 1u) << output;
    EXPECT_EQ(countOf(output, "StaticMesh::updateShape : failed to load shape file!"), 1u) << output;
    // No line may name x.dts, so any message about the good shape fails the test.
    EXPECT_EQ(output.find("x.dts"), std::string::npos) << output;
    fs::remove_all(folder);
}

// Image queries from a script, as a modder would try them with the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace
{
/// Runs the program on script in folder; its output and exit status.
std::string runImageScript(const std::filesystem::path& folder, const std::string& script, int& status)
{
    test::writeFile(folder / "images.cs", script);
    const test::ProgramRun run = test::runProgram(folder, "images.cs");
    status = run.status;
    return run.output;
}
} // namespace

TEST(VorlithImages, BitmapInfoAndLiveDDSCount)
{
    const std::filesystem::path folder = test::freshFolder("vorlith_images");
    std::filesystem::copy_file(std::filesystem::path(test::dataFolder()) / "gfx" / "rgba64x32.png",
                               folder / "art.png");
    int status = -1;
    const std::string output =
        runImageScript(folder,
                       "echo(\"info [\" @ getBitmapInfo(\"art.png\") @ \"]\");\n"
                       "echo(\"missing [\" @ getBitmapInfo(\"nothere.png\") @ \"]\");\n"
                       "echo(\"dds \" @ getActiveDDSFiles());\n",
                       status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("\ninfo [64\t32\t4]\n"), std::string::npos) << output;
    EXPECT_NE(output.find("\nmissing []\n"), std::string::npos) << output;
    EXPECT_NE(output.find("\ndds 0\n"), std::string::npos) << output;
    std::filesystem::remove_all(folder);
}

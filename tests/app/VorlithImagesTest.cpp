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
    // The script's name is fixed, so a second call in the same folder replaces the first script.
    // The status goes back through the reference because the return value carries the output.
    test::writeFile(folder / "images.cs", script);
    const test::ProgramRun run = test::runProgram(folder, "images.cs");
    status = run.status;
    return run.output;
}
} // namespace

// The four queries share one run, and each prints its result in square brackets, so an empty
// answer still shows as a visible line.
TEST(VorlithImages, BitmapInfoAndLiveDDSCount)
{
    const std::filesystem::path folder = test::freshFolder("vorlith_images");
    std::filesystem::copy_file(std::filesystem::path(test::dataFolder()) / "gfx" / "rgba64x32.png",
                               folder / "art.png");
    // The GIF decoder is a library the program loads at its first GIF.
    std::filesystem::copy_file(
        std::filesystem::path(test::dataFolder()) / "gfx" / "codecs" / "interlaced.gif", folder / "art.gif");
    int status = -1;
    const std::string output =
        runImageScript(folder,
                       "echo(\"info [\" @ getBitmapInfo(\"art.png\") @ \"]\");\n"
                       "echo(\"gif [\" @ getBitmapInfo(\"art.gif\") @ \"]\");\n"
                       "echo(\"missing [\" @ getBitmapInfo(\"nothere.png\") @ \"]\");\n"
                       "echo(\"dds \" @ getActiveDDSFiles());\n",
                       status);
    EXPECT_EQ(status, 0) << output;
    // The fields are width, height and channels, split by tabs: 64 by 32 with 4 channels for the
    // RGBA picture. The newlines at both ends make the search match a whole line.
    EXPECT_NE(output.find("\ninfo [64\t32\t4]\n"), std::string::npos) << output;
    // The pattern stops after the height, so the GIF's channel count is left open.
    EXPECT_NE(output.find("\ngif [21\t19\t"), std::string::npos) << output;
    EXPECT_NE(output.find("\nmissing []\n"), std::string::npos) << output;
    EXPECT_NE(output.find("\ndds 0\n"), std::string::npos) << output;
    std::filesystem::remove_all(folder);
}

// Memory is judged by the difference between two runs, because the program's own start-up use
// would otherwise count against the limit.
TEST(VorlithImages, HeadersLargerThanTheirDataFailInLittleMemory)
{
    // Files whose headers claim gigabytes over a few hundred bytes of data
    // (tests/data/gfx/bombs/makeBombs.py wrote them): each read fails with a
    // message, and the program's peak memory stays within 64 MiB of the same
    // run on a small real image.
    const std::filesystem::path folder = test::freshFolder("vorlith_image_bombs");
    const std::filesystem::path bombs = std::filesystem::path(test::dataFolder()) / "gfx" / "bombs";
    // Even at one byte a pixel, 16384 x 16384 takes 256 MiB and 10000 x 10000 about 95 MiB. A
    // reader that allocated and filled the claimed size would therefore break the 64 MiB bound for
    // any of the three.
    const char* names[] = {"screen16384.gif", "frame16000.jpg", "header10000.mng"};
    std::string script;
    for (const char* name : names)
    {
        std::filesystem::copy_file(bombs / name, folder / name);
        script += std::string("echo(\"info [\" @ getBitmapInfo(\"") + name + "\") @ \"]\");\n";
    }
    test::writeFile(folder / "bombs.cs", script);
    std::filesystem::copy_file(std::filesystem::path(test::dataFolder()) / "gfx" / "rgba64x32.png",
                               folder / "art.png");
    test::writeFile(folder / "small.cs", "echo(\"info [\" @ getBitmapInfo(\"art.png\") @ \"]\");\n");

    // GNU time replaces %M with the peak resident size in KiB and passes on the exit status of the
    // program it ran. The leading newline starts the peak on a line of its own, even after output
    // that ends without one.
    const std::string timed = "/usr/bin/time -f '\npeak %M' ";
    const test::ProgramRun small = test::runCommand("cd '" + folder.string() + "' && " + timed + "'" +
                                                    test::vorlithPath() + "' small.cs");
    const test::ProgramRun run = test::runCommand("cd '" + folder.string() + "' && " + timed + "'" +
                                                  test::vorlithPath() + "' bombs.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(small.output, "info [64\t32\t4]")) << small.output;
    for (const char* line : {"readGIF - image larger than its data can hold (16384 x 16384)",
                             "readJPEG - image larger than its data can hold (16000 x 16000)",
                             "readMNG - image larger than its data can hold (10000 x 10000)"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << run.output;
    // The search resumes one character past the last hit, so each empty answer counts once. Three
    // files must give three.
    std::size_t refused = 0;
    for (std::size_t at = run.output.find("info []"); at != std::string::npos;
         at = run.output.find("info []", at + 1))
        ++refused;
    EXPECT_EQ(refused, 3u) << run.output;
    const long base = test::peakKiB(small.output);
    const long peak = test::peakKiB(run.output);
    // Both readings must be positive before they are compared: a missing peak read as 0 would make
    // the difference negative and pass the limit. With a base of 40000 KiB, for example, the peak
    // must stay below 105536 KiB.
    ASSERT_GT(base, 0) << small.output;
    ASSERT_GT(peak, 0) << run.output;
    EXPECT_LT(peak - base, 64 * 1024) << "peak " << peak << " KiB against " << base << " KiB";
    std::filesystem::remove_all(folder);
}

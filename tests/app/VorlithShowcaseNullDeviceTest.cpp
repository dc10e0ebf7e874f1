// The game folder the build assembles, run without a display: the showcase's
// frames are drawn on the null device, which the preferences ask for, and a
// long run holds its memory and its graphics resources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

namespace
{
/// The largest resident size of the run in kilobytes, as GNU time reports
/// it on the last line; 0 when it is missing.
long maxResidentKb(const std::string& output)
{
    const std::size_t at = output.rfind("maxrss ");
    return at == std::string::npos ? 0 : std::atol(output.c_str() + at + 7);
}

/// The count on the listing's line "   N unflagged <kind>", or -1.
int listedCount(const std::string& output, const std::string& kind)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.size() > kind.size() && line.compare(line.size() - kind.size(), kind.size(), kind) == 0)
            return std::atoi(line.c_str());
    return -1;
}

// The null device is what the main script asks for when no adapter of the
// Direct3D 9 device is there; the canvas draws every frame on it.
constexpr const char* kHeadless = "SDL_VIDEODRIVER=dummy env -u DISPLAY ";
} // namespace

// A run without a display measures: it prints the banner, the frame rate on
// the null device and goodbye, nothing else. The null device makes no
// shaders and needs no card profile: the cloud layer's and the rain's
// shaders, and the profile scripts it looks for, are not missing there.
TEST(VorlithShowcaseNullDevice, WithoutADisplayTheFramesRunOnTheNullDevice)
{
    // As tools/play.sh runs it, and as a user runs the program with no
    // display server and no video driver named.
    for (const char* environment : {kHeadless, "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY "})
    {
        SCOPED_TRACE(environment);
        const fs::path folder = test::builtGameCopy("vorlith_showcase_null");
        const test::ProgramRun run = test::runProgram(folder, "main.cs -frames 300", environment);
        EXPECT_EQ(run.status, 0) << run.output;
        std::vector<std::string> lines;
        std::istringstream text(run.output);
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        ASSERT_EQ(lines.size(), 3u) << run.output;
        EXPECT_EQ(lines[0].rfind("Quenor 3D ", 0), 0u) << run.output;
        EXPECT_EQ(lines[1].rfind("Vorlith - 300 frames on NullDevice with no light manager: ", 0), 0u)
            << run.output;
        EXPECT_EQ(lines[1].substr(lines[1].size() - 16), " frames a second") << run.output;
        EXPECT_EQ(lines[2], "Vorlith - goodbye.") << run.output;
        fs::remove_all(folder);
    }
}

// A shot asked for on the null device, which draws no picture, fails the
// run and says why.
TEST(VorlithShowcaseNullDevice, AShotOnTheNullDeviceSaysNoPictureIsWritten)
{
    const fs::path folder = test::builtGameCopy("vorlith_showcase_null_shot");
    const test::ProgramRun run = test::runProgram(folder, "main.cs -frames 20 -shot nothing", kHeadless);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(
        test::hasLine(run.output, "Vorlith - no screenshot nothing.png: the null device draws no picture"))
        << run.output;
    EXPECT_EQ(run.output.find("in the user data folder"), std::string::npos) << run.output;
    fs::remove_all(folder);
}

// From frame 100 to frame 1,000 no graphics resource is made that stays,
// and 1,000 frames take no more memory than 200 beyond a small margin.
TEST(VorlithShowcaseNullDevice, AThousandFramesStayFlat)
{
    if (test::runCommand("test -x /usr/bin/time").status != 0)
        GTEST_SKIP() << "GNU time is not installed: the run's memory cannot be read";
    const fs::path folder = test::builtGameCopy("vorlith_showcase_flat");
    // The resources alive at frame 100 are flagged; at frame 990 the ones
    // made since and still alive are listed.
    // The listing is read from standard output, which a run without a
    // display keeps quiet until it reports its frames.
    test::writeFile(folder / "flat.cs", "schedule(100 * $Game::frameMs, 0, flagCurrentGFXResources);\n"
                                        "function listNewResources() { setStandardOutputQuiet(false); "
                                        "listGFXResources(true); }\n"
                                        "schedule(990 * $Game::frameMs, 0, listNewResources);\n");
    std::ofstream(folder / "main.cs", std::ios::app) << "\nexec(\"flat.cs\");\n";
    // The sanitizer's quarantine would hold freed memory and hide what the
    // comparison looks for.
    const std::string environment =
        std::string(kHeadless) + "ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=1 /usr/bin/time -f 'maxrss %M' ";
    const test::ProgramRun shortRun = test::runProgram(folder, "main.cs -frames 200", environment);
    const test::ProgramRun longRun = test::runProgram(folder, "main.cs -frames 1000", environment);
    ASSERT_EQ(longRun.status, 0) << longRun.output;
    ASSERT_NE(longRun.output.find("Vorlith - 1000 frames on NullDevice with "), std::string::npos)
        << longRun.output;
    for (const char* kind : {"textures", "shaders", "texture targets", "vertex buffers", "primitive buffers"})
        EXPECT_EQ(listedCount(longRun.output, std::string("unflagged ") + kind), 0) << kind << "\n" << longRun.output;
    const long shortKb = maxResidentKb(shortRun.output);
    const long longKb = maxResidentKb(longRun.output);
    ASSERT_GT(shortKb, 0) << shortRun.output;
    EXPECT_LE(longKb, shortKb + shortKb / 10) << shortKb << " kB after 200 frames, " << longKb << " after 1,000";
    fs::remove_all(folder);
}

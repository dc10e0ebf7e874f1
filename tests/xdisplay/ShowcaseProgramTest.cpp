// The game folder as a player gets it: the program shows the showcase level
// on a virtual X display (Mesa's llvmpipe) under each lighting system, and
// the screenshots are checked by their pixels as ImageMagick reads them.
// Each run works in a copy of the game folder assembled in the build tree,
// so the shader cache and compiled scripts stay out of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/pngPixels.h"
#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace fs = std::filesystem;

namespace
{
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The shots come after every effect has lived and faded once (the smoke's
// particles live up to 3 s, 188 frames of 16 ms), so that they show the
// level as it stays.
constexpr int kFrames = 250;

using Rgb = std::array<int, 3>;

/// Every pixel of an 800 x 600 image, row by row; empty when convert could
/// not read it or it has another size.
std::vector<Rgb> readPixels(const fs::path& png)
{
    const test::ProgramRun run = test::runCommand("convert '" + png.string() + "' -depth 8 rgb:-");
    std::vector<Rgb> pixels;
    if (run.status != 0 || run.output.size() != std::size_t(kWidth) * kHeight * 3)
        return pixels;
    pixels.resize(std::size_t(kWidth) * kHeight);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            pixels[i][c] = static_cast<std::uint8_t>(run.output[i * 3 + c]);
    return pixels;
}

struct ShowcaseShot
{
    test::ProgramRun run;
    std::vector<Rgb> pixels;
    std::string skipReason;

    const Rgb& at(int x, int y) const { return pixels[std::size_t(y) * kWidth + x]; }
};

/// The showcase under one lighting system, kFrames frames, with its screenshot.
ShowcaseShot runShowcase(const fs::path& folder, const std::string& lighting)
{
    ShowcaseShot shot;
    if (test::runCommand("command -v xvfb-run").status != 0)
    {
        shot.skipReason = "xvfb-run is not installed: no virtual X display to draw on";
        return shot;
    }
    if (!test::imageMagickPresent())
    {
        shot.skipReason = "ImageMagick's convert is not installed: the shot cannot be read";
        return shot;
    }
    shot.run = test::runOnVirtualDisplay(folder, "main.cs -lighting " + lighting + " -frames " +
                                                     std::to_string(kFrames) + " -shot " + lighting,
                                         "HOME='" + folder.string() + "' ");
    shot.skipReason = test::virtualDisplaySkipReason(shot.run);
    if (shot.skipReason.empty())
        shot.pixels = readPixels(folder / "My Games" / "Vorlith" / (lighting + ".png"));
    return shot;
}

/// The lines of output that report a fault: a warning, an error or a
/// lookup that failed.
std::vector<std::string> faultLines(const std::string& output)
{
    static const char* const kMarks[] = {"rror", "arning", "ailed", "nable to", "ould not", "Unknown command",
                                         "not found", "Invalid", "doesn't"};
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        for (const char* mark : kMarks)
            if (line.find(mark) != std::string::npos)
            {
                found.push_back(line);
                break;
            }
    return found;
}

/// The two runs, made once for all the checks of the program.
class ShowcaseProgram : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sFolder = test::builtGameCopy("vorlith_showcase");
        for (const char* lighting : {"basic", "advanced"})
            sShots[lighting] = runShowcase(sFolder, lighting);
    }
    static void TearDownTestSuite()
    {
        sShots.clear();
        std::error_code error;
        fs::remove_all(sFolder, error);
    }

    /// The shot of a mode, or a skip when the display could not show it.
    static const ShowcaseShot* shotOf(const std::string& lighting)
    {
        const ShowcaseShot& shot = sShots[lighting];
        return shot.skipReason.empty() ? &shot : nullptr;
    }

    static inline fs::path sFolder;
    static inline std::map<std::string, ShowcaseShot> sShots;
};

#define SHOT_OR_SKIP(name, lighting)                                                                     \
    const ShowcaseShot* name = shotOf(lighting);                                                                 \
    if (!name)                                                                                           \
        GTEST_SKIP() << sShots[lighting].skipReason;                                                     \
    ASSERT_EQ(name->pixels.size(), std::size_t(kWidth) * kHeight) << name->run.output

// Where the level's things are seen from its view point (camera 16 m south
// and 12 m up, looking 35 degrees down).
constexpr int kGroundTop = 130;       // below the horizon and the far hills
constexpr int kSpotX = 500, kSpotY = 370; // the spot light's cone on the ground
constexpr int kDecalX = 468, kDecalY = 341;
constexpr int kSmokeX = 280, kSmokeY = 392; // just above the smoke emitter
// The crates' front faces: the item in the middle and the one turned on
// its right.
struct Box
{
    int left, top, right, bottom;
};
constexpr Box kCrates[] = {{394, 298, 406, 310}, {441, 283, 459, 301}};

/// The open ground of a row: the middle value of each channel over the
/// view's right edge, so that a rain streak or a blade there does not count.
Rgb openGround(const ShowcaseShot& shot, int y)
{
    Rgb open{};
    for (int c = 0; c < 3; ++c)
    {
        std::vector<int> values;
        for (int x = kWidth - 120; x < kWidth - 10; ++x)
            values.push_back(shot.at(x, y)[c]);
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        open[c] = values[values.size() / 2];
    }
    return open;
}

/// The grass has little blue: under the blue spot light its blue rises
/// above that of the open ground of the same row, by far more than its red
/// does.
bool blueTinted(const ShowcaseShot& shot, int x, int y, const Rgb& open)
{
    const Rgb& pixel = shot.at(x, y);
    const int blue = pixel[2] - open[2];
    // The ground cover's pictures and highlights are far brighter, the grey
    // stone of the pillar less green. A light multiplies the grass's own
    // colour, so its green rises more than its red; rain streaks laid over
    // it raise the red more.
    return blue >= 20 && blue > pixel[0] - open[0] + 8 && pixel[0] < 120 &&
           pixel[1] - open[1] > pixel[0] - open[0];
}

void expectLitGround(const ShowcaseShot& shot)
{
    int black = 0;
    int ground = 0;
    for (int y = kGroundTop; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const Rgb& p = shot.at(x, y);
            ++ground;
            if (std::max({p[0], p[1], p[2]}) < 12)
                ++black;
        }
    EXPECT_LE(black * 10, ground) << black << " of " << ground << " ground pixels are black";
}

void expectBoundedSpotCone(const ShowcaseShot& shot)
{
    // The cone's pixels lie around its centre; a few of the grain elsewhere
    // may pass the test too.
    int inside = 0;
    int outside = 0;
    for (int y = kGroundTop; y < kHeight; ++y)
    {
        const Rgb open = openGround(shot, y);
        for (int x = 0; x < kWidth - 10; ++x)
            if (blueTinted(shot, x, y, open))
                ++(std::abs(x - kSpotX) <= 120 && std::abs(y - kSpotY) <= 80 ? inside : outside);
    }
    EXPECT_TRUE(blueTinted(shot, kSpotX, kSpotY, openGround(shot, kSpotY)))
        << shot.at(kSpotX, kSpotY)[0] << " " << shot.at(kSpotX, kSpotY)[1] << " " << shot.at(kSpotX, kSpotY)[2];
    EXPECT_GE(inside, 400);
    EXPECT_LE(outside * 10, inside) << inside << " tinted pixels around the cone, " << outside << " elsewhere";
}

void expectSolidCrates(const ShowcaseShot& shot)
{
    const Rgb clear = shot.at(400, 10);
    for (const Box& crate : kCrates)
    {
        int holes = 0;
        for (int y = crate.top; y <= crate.bottom; ++y)
            for (int x = crate.left; x <= crate.right; ++x)
            {
                const Rgb& p = shot.at(x, y);
                if (std::abs(p[0] - clear[0]) + std::abs(p[1] - clear[1]) + std::abs(p[2] - clear[2]) < 12)
                    ++holes;
            }
        EXPECT_EQ(holes, 0) << "pixels of the clear colour on the crate at " << crate.left << " " << crate.top;
    }
}

void expectLitDecal(const ShowcaseShot& shot)
{
    // The scorch is dark, but lit as the ground is: not black, and warmer
    // than the grass around it.
    const Rgb& decal = shot.at(kDecalX, kDecalY);
    const Rgb& grass = shot.at(kDecalX - 60, kDecalY);
    EXPECT_GT(std::max({decal[0], decal[1], decal[2]}), 20) << decal[0] << " " << decal[1] << " " << decal[2];
    EXPECT_GT(decal[0] - decal[1], grass[0] - grass[1]);
}
} // namespace

TEST_F(ShowcaseProgram, BothRunsEndWellAndReportTheirFrameRate)
{
    for (const char* lighting : {"basic", "advanced"})
    {
        const ShowcaseShot* shot = shotOf(lighting);
        if (!shot)
            GTEST_SKIP() << sShots[lighting].skipReason;
        EXPECT_EQ(shot->run.status, 0) << shot->run.output;
        const std::string manager = std::string(lighting) == "basic" ? "Basic Lighting" : "Advanced Lighting";
        EXPECT_NE(shot->run.output.find("Vorlith - " + std::to_string(kFrames) + " frames on D3D9 with " +
                                        manager + ": "),
                  std::string::npos)
            << shot->run.output;
    }
}

TEST_F(ShowcaseProgram, BasicLightingPrintsNoWarning)
{
    SHOT_OR_SKIP(shot, "basic");
    EXPECT_EQ(faultLines(shot->run.output), std::vector<std::string>()) << shot->run.output;
}

TEST_F(ShowcaseProgram, AdvancedLightingPrintsNoWarning)
{
    SHOT_OR_SKIP(shot, "advanced");
    EXPECT_EQ(faultLines(shot->run.output), std::vector<std::string>()) << shot->run.output;
}

TEST_F(ShowcaseProgram, BasicLightingLightsTheGroundPastThePointLight)
{
    SHOT_OR_SKIP(shot, "basic");
    expectLitGround(*shot);
}

TEST_F(ShowcaseProgram, AdvancedLightingLightsTheGroundPastThePointLight)
{
    SHOT_OR_SKIP(shot, "advanced");
    expectLitGround(*shot);
}

TEST_F(ShowcaseProgram, BasicLightingShowsTheSpotLightsCone)
{
    SHOT_OR_SKIP(shot, "basic");
    expectBoundedSpotCone(*shot);
}

TEST_F(ShowcaseProgram, AdvancedLightingShowsTheSpotLightsCone)
{
    SHOT_OR_SKIP(shot, "advanced");
    expectBoundedSpotCone(*shot);
}

TEST_F(ShowcaseProgram, BasicLightingDrawsTheCratesSolid)
{
    SHOT_OR_SKIP(shot, "basic");
    expectSolidCrates(*shot);
}

TEST_F(ShowcaseProgram, AdvancedLightingDrawsTheCratesSolid)
{
    SHOT_OR_SKIP(shot, "advanced");
    expectSolidCrates(*shot);
}

TEST_F(ShowcaseProgram, BasicLightingLightsTheDecal)
{
    SHOT_OR_SKIP(shot, "basic");
    expectLitDecal(*shot);
}

TEST_F(ShowcaseProgram, AdvancedLightingLightsTheDecal)
{
    SHOT_OR_SKIP(shot, "advanced");
    expectLitDecal(*shot);
}

// The smoke rises from its emitter in warm grey: not black in either mode,
// and redder than the grass it covers.
TEST_F(ShowcaseProgram, ParticlesAreNotBlack)
{
    SHOT_OR_SKIP(shot, "basic");
    for (const char* lighting : {"basic", "advanced"})
    {
        const ShowcaseShot* mode = shotOf(lighting);
        ASSERT_NE(mode, nullptr);
        int bright = 0;
        for (int y = kSmokeY - 40; y <= kSmokeY; ++y)
            for (int x = kSmokeX - 15; x <= kSmokeX + 15; ++x)
            {
                const Rgb& p = mode->at(x, y);
                if (p[0] > 90 && p[0] > p[1])
                    ++bright;
            }
        EXPECT_GE(bright, 20) << lighting;
    }
}

// The grass near the view shows its blades, darker and greener than the
// open ground of their row (not quads of one colour, nor nothing).
TEST_F(ShowcaseProgram, TheGroundCoverDrawsGrassBlades)
{
    for (const char* lighting : {"basic", "advanced"})
    {
        SHOT_OR_SKIP(shot, lighting);
        int blades = 0;
        for (int y = 420; y < kHeight; ++y)
        {
            const Rgb& open = shot->at(kWidth - 10, y);
            for (int x = 0; x < kWidth - 10; ++x)
            {
                const Rgb& p = shot->at(x, y);
                if (p[1] > p[0] + 15 && p[1] < open[1] - 12 && p[2] < p[1])
                    ++blades;
            }
        }
        EXPECT_GE(blades, 300) << lighting;
    }
}

// The sun stands in the south-west: the item crate's shadow falls on the
// ground north-east of it, darker than the open ground south-west of it.
TEST_F(ShowcaseProgram, TheCratesShadowFallsAwayFromTheSun)
{
    SHOT_OR_SKIP(shot, "basic");
    for (const char* lighting : {"basic", "advanced"})
    {
        const ShowcaseShot* mode = shotOf(lighting);
        ASSERT_NE(mode, nullptr);
        const Box& crate = kCrates[0];
        const Rgb& shaded = mode->at(crate.right + 8, crate.top + 4);
        const Rgb& open = mode->at(crate.left - 14, crate.bottom + 8);
        EXPECT_LT(shaded[0] + shaded[1] + shaded[2] + 30, open[0] + open[1] + open[2]) << lighting;
    }
}

// The crates' faces the sun reaches are lit alike in both systems: under
// advanced lighting they are not in their own shadow.
TEST_F(ShowcaseProgram, TheSunLightsTheCratesInBothModes)
{
    SHOT_OR_SKIP(basic, "basic");
    SHOT_OR_SKIP(advanced, "advanced");
    const auto brightness = [](const ShowcaseShot& shot, const Box& box)
    {
        long long sum = 0;
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x)
                sum += shot.at(x, y)[0] + shot.at(x, y)[1] + shot.at(x, y)[2];
        return double(sum) / double((box.right - box.left + 1) * (box.bottom - box.top + 1));
    };
    for (const Box& crate : kCrates)
        EXPECT_GE(brightness(*advanced, crate) * 4, brightness(*basic, crate) * 3)
            << "the crate at " << crate.left << " " << crate.top;
}

// Both systems draw the same scene: the pictures differ in shading, not in
// where things are.
TEST_F(ShowcaseProgram, BothModesAgreeInLayout)
{
    SHOT_OR_SKIP(basic, "basic");
    SHOT_OR_SKIP(advanced, "advanced");
    long long sum = 0;
    for (std::size_t i = 0; i < basic->pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(basic->pixels[i][c] - advanced->pixels[i][c]);
    const double mean = double(sum) / double(basic->pixels.size() * 3);
    EXPECT_LT(mean, 30.0);
}

// A start-up script's object that is missing is named once, with what
// falls back: here the spot light's material, whose light then draws
// nothing.
TEST(ShowcaseProgramLookups, AMissingLightMaterialIsNamedOnce)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";
    const fs::path folder = test::builtGameCopy("vorlith_showcase_missing");
    {
        std::ofstream out(folder / "core" / "scripts" / "lightingAdvanced.cs", std::ios::app);
        out << "\nAL_SpotLightMaterial.delete();\n";
    }
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, "main.cs -lighting advanced -frames " + std::to_string(kFrames),
                                                           "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> naming;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.find("AL_SpotLightMaterial") != std::string::npos)
            naming.push_back(line);
    EXPECT_EQ(naming, std::vector<std::string>{"MaterialManager: Unable to find material 'AL_SpotLightMaterial'"})
        << run.output;
    fs::remove_all(folder);
}

// A plain run starts at the title screen and stays until the player quits:
// Escape typed at the window ends the run. The keys go once the window is
// shown (the title screen prints nothing of its own to wait for).
TEST(ShowcaseProgramLookups, EscapeQuitsTheShowcase)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to type at";
    const fs::path folder = test::builtGameCopy("vorlith_showcase_escape");
    test::writeFile(folder / "leaks.supp", "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\n");
    // Every wait is bounded; a run that does not quit is ended and says so.
    test::writeFile(
        folder / "drive.sh",
        std::string("HOME='") + folder.string() + "' '" + test::vorlithPath() +
            "' main.cs > out.txt 2>&1 & p=$!\n" +
            test::xdisplayFindWindow() +
            "for i in $(seq 20); do\n"
            "  [ -n \"$w\" ] || break\n"
            "  timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w Escape\n"
            "  for j in $(seq 10); do kill -0 $p 2>/dev/null || break 2; sleep 0.2; done\n"
            "done\n"
            "if kill -0 $p 2>/dev/null; then echo still-running; kill $p; fi\n"
            "wait $p; echo status=$?\n"
            "cat out.txt\n");
    const std::string command =
        "cd '" + folder.string() +
        "' && env -u SDL_VIDEODRIVER LSAN_OPTIONS=suppressions=leaks.supp "
        "timeout -k 10 180 " +
        test::onVirtualDisplay("sh drive.sh");
    test::ProgramRun run = test::runCommand(command);
    // Now and then xdotool finds no window of the program on a new display,
    // or the leak checker's own tracer crashes at exit (it says nothing of
    // the program).
    for (int again = 0; again < 2 && (test::hasLine(run.output, "window=") ||
                                      run.output.find("Tracer caught signal") != std::string::npos);
         ++again)
        run = test::runCommand(command);
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_FALSE(test::hasLine(run.output, "still-running")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "status=0")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "Vorlith - goodbye.")) << run.output;
    fs::remove_all(folder);
}

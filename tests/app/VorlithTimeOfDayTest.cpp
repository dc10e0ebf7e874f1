// The showcase's day as a user sees it, in a copy of the game folder on a
// virtual X display: its time of day is set to dawn and its day shortened,
// a shot is taken early in the run and another when the sun stands at
// noon, and the ground is brighter in the second, in both lighting systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
// A frame advances the run by 16 ms: the day of 12.8 s turns a quarter, from
// the sun on the horizon to the sun overhead, in the 200 frames the run
// counts. The first shot is taken 20 frames in.
constexpr const char* kDayScript = "ShowcaseDay.setDayLength(12.8);\n"
                                   "ShowcaseDay.setTimeOfDay(0.01);\n"
                                   "function dawnShot() { screenShot(\"dawn\", \"PNG\"); }\n"
                                   "schedule(20 * $Game::frameMs, 0, dawnShot);\n";

/// The middle grey of the ground before the camera (the lower fifth of the
/// picture, where the rain's streaks are few among the grass).
std::optional<int> groundGrey(const fs::path& shot)
{
    const std::optional<test::RgbImage> image = test::readRgbImage(shot);
    if (!image || image->width != 800 || image->height != 600)
        return std::nullopt;
    std::vector<int> greys;
    for (int y = 470; y < 590; ++y)
        for (int x = 0; x < 800; ++x)
        {
            const std::size_t at = (std::size_t(y) * 800 + std::size_t(x)) * 3;
            const auto channel = [&](std::size_t i) { return int(std::uint8_t(image->rgb[at + i])); };
            greys.push_back((channel(0) * 3 + channel(1) * 6 + channel(2)) / 10);
        }
    std::nth_element(greys.begin(), greys.begin() + std::ptrdiff_t(greys.size() / 2), greys.end());
    return greys[greys.size() / 2];
}
} // namespace

TEST(VorlithTimeOfDay, TheGroundIsBrighterAtNoonThanAtDawn)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed: no virtual X display to draw on";
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the shot cannot be read";
    for (const char* lighting : {"advanced", "basic"})
    {
        SCOPED_TRACE(lighting);
        const fs::path folder = test::builtGameCopy(std::string("vorlith_time_of_day_") + lighting);
        test::writeFile(folder / "day.cs", kDayScript);
        const test::ProgramRun run = test::runOnVirtualDisplay(
            folder, std::string("main.cs -lighting ") + lighting + " -frames 200 -shot noon -play day.cs",
            "HOME='" + folder.string() + "' ");
        if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
            GTEST_SKIP() << reason;
        EXPECT_EQ(run.status, 0) << run.output;
        const fs::path shots = folder / "My Games" / "Vorlith";
        const std::optional<int> dawn = groundGrey(shots / "dawn.png");
        const std::optional<int> noon = groundGrey(shots / "noon.png");
        ASSERT_TRUE(dawn && noon) << run.output;
        // The sun low on the horizon leaves the ground to the sky's light;
        // overhead it lights it fully.
        EXPECT_GT(*noon, *dawn * 2) << "dawn " << *dawn << ", noon " << *noon;
        EXPECT_GT(*noon, 100) << "dawn " << *dawn << ", noon " << *noon;
        fs::remove_all(folder);
    }
}

// The console and the editors' controls as a person uses them: the game
// program on a virtual X display shows the console, a decoy over a button,
// a colour picker and a gradient; xdotool types a line into the console,
// clicks through the decoy, clicks the picker at two points and the
// gradient once. The program's report and its screenshot are read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/builtGame.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace fs = std::filesystem;

namespace
{
struct ReportedPick
{
    Point2I selector;
    float rgba[4];
};

/// Every "pick=x y r g b a" line of the output.
std::vector<ReportedPick> reportedPicks(const std::string& output)
{
    std::vector<ReportedPick> picks;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        ReportedPick pick{};
        if (std::sscanf(line.c_str(), "pick=%d %d %f %f %f %f", &pick.selector.x, &pick.selector.y,
                        &pick.rgba[0], &pick.rgba[1], &pick.rgba[2], &pick.rgba[3]) == 6)
            picks.push_back(pick);
    }
    return picks;
}

void expectNearPixel(const GBitmap& shot, const Point2I& at, const float (&rgba)[3])
{
    ColorI pixel;
    ASSERT_TRUE(shot.getPixel(static_cast<std::uint32_t>(at.x), static_cast<std::uint32_t>(at.y), pixel));
    EXPECT_NEAR(pixel.red, rgba[0] * 255.0f, 2.0f) << at.x << ", " << at.y;
    EXPECT_NEAR(pixel.green, rgba[1] * 255.0f, 2.0f) << at.x << ", " << at.y;
    EXPECT_NEAR(pixel.blue, rgba[2] * 255.0f, 2.0f) << at.x << ", " << at.y;
}
} // namespace

TEST(ColorEditorsProgram, ConsoleDecoyPickerAndGradientOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to type at";

    const fs::path folder = test::builtGameCopy("vorlith_color_editors");
    fs::copy_file(fs::path(test::dataFolder()) / "gui" / "colorEditors.cs", folder / "editors.cs");
    test::writeShotScript(folder);
    const fs::path shots = folder / "user";
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("editors.cs '-USER_PATH=" + shots.string() + "/'") +
            "if [ -n \"$w\" ]; then\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            "  for i in $(seq 20); do\n"
            "    xdotool mousemove --window $w 100 265; sleep 0.1; xdotool click 1\n"
            "    for j in $(seq 10); do grep -qs '^focused' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            "  for i in $(seq 5); do\n"
            "    xdotool key ctrl+a; xdotool type --delay 60 'echo(1+1);'; sleep 0.2; xdotool key Return\n"
            "    for j in $(seq 20); do grep -qs '^entered=' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            // Two moves over the decoy: the first records the button beneath, the second enters it.
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w 500 35; sleep 0.2; xdotool mousemove --window $w 505 40; "
            "sleep 0.2\n"
            "    xdotool click 1\n"
            "    for j in $(seq 10); do grep -qs '^onClick' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            "  for x in 470 545; do\n"
            "    for i in $(seq 10); do\n"
            "      xdotool mousemove --window $w $x 115; sleep 0.2; xdotool click 1\n"
            "      for j in $(seq 10); do grep -qs \"^pick=$((x - 450)) 15 \" out.txt && break 2; sleep 0.1; "
            "done\n"
            "    done\n"
            "  done\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w 510 190; sleep 0.2; xdotool click 1\n"
            "    for j in $(seq 20); do grep -qs '^stop=' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 180, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    EXPECT_TRUE(test::hasLine(run.output, "ready")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "entered=echo(1+1);")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "2")) << "the line ran: " << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "onClick")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "stops=2")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "status=0")) << run.output;

    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(shots / "editors.png");
    ASSERT_NE(shot, nullptr) << run.output;

    // Each pick is the frame's pixel under its selector.
    const std::vector<ReportedPick> picks = reportedPicks(run.output);
    for (const std::int32_t x : {20, 95})
    {
        SCOPED_TRACE(x);
        const ReportedPick* last = nullptr;
        for (const ReportedPick& pick : picks)
            if (pick.selector == Point2I(x, 15))
                last = &pick;
        ASSERT_NE(last, nullptr) << run.output;
        EXPECT_EQ(last->rgba[3], 1.0f);
        expectNearPixel(*shot, Point2I(450 + x + 1, 100 + 15 + 1),
                        {last->rgba[0], last->rgba[1], last->rgba[2]});
    }

    // The new stop has the colour shown where the gradient was pressed.
    const std::size_t at = run.output.find("\nstop=");
    ASSERT_NE(at, std::string::npos) << run.output;
    float stop[4] = {};
    ASSERT_EQ(std::sscanf(run.output.c_str() + at + 6, "%f %f %f %f", &stop[0], &stop[1], &stop[2], &stop[3]),
              4);
    EXPECT_EQ(stop[3], 1.0f);
    expectNearPixel(*shot, Point2I(510, 190), {stop[0], stop[1], stop[2]});

    // The console shows its log and the expression's value in the font colour.
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(20, 20, 380, 220), ColorI(255, 255, 0), 60), 20u);
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(20, 300, 60, 30), ColorI(255, 255, 0), 60), 5u);
    fs::remove_all(folder);
}

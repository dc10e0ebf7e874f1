// The curve editors as a person uses them: the game program on a virtual X
// display loads a ".gui" with a filter curve, a particle graph and a graph;
// xdotool drags the filter's fourth knot to the top and clicks empty space
// in the particle graph, whose script then adds bars to the graph. The
// output and the screenshot are read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "support/builtGame.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace fs = std::filesystem;

TEST(CurveEditorsProgram, FilterKnotParticlePointAndBarsOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";

    const fs::path folder = test::builtGameCopy("vorlith_curve_editors");
    const fs::path data = fs::path(test::dataFolder()) / "gui";
    fs::copy_file(data / "curveEditors.cs", folder / "curves.cs");
    test::writeShotScript(folder);
    fs::copy_file(data / "curveEditors.gui", folder / "curveEditors.gui");
    const fs::path shots = folder / "user";
    // The filter sits at (20, 20), 200 wide: its fourth of seven knots is
    // nearest at 98 pixels in. The particle graph sits at (300, 20).
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("curves.cs '-USER_PATH=" + shots.string() + "/'") +
            test::xdisplayDragFunctions() +
            "if [ -n \"$w\" ]; then\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            "  for i in $(seq 5); do\n"
            "    drag 118 70 118 5\n"
            "    wait_for 'filter=' && break\n"
            "  done\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w 400 70; sleep 0.2; xdotool click 1\n"
            "    for j in $(seq 10); do grep -qs '^onPlotPointAdded=' out.txt && break 2; sleep 0.1; "
            "done\n"
            "  done\n"
            "  for j in $(seq 60); do [ -f '" +
            (shots / "curves.png").string() +
            "' ] && break; sleep 0.1; done\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 180, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    EXPECT_TRUE(test::hasLine(run.output, "ready")) << run.output;
    const std::size_t at = run.output.find("\nfilter=");
    ASSERT_NE(at, std::string::npos) << run.output;
    std::istringstream values(run.output.substr(at + 8, run.output.find('\n', at + 1) - at - 8));
    std::string value[7];
    for (std::string& v : value)
        values >> v;
    EXPECT_EQ(value[3], "1.00000") << run.output;
    EXPECT_EQ(value[0], "0.00000") << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "onPlotPointAdded=0 0.500000 25.000000 0")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "status=0")) << run.output;

    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(shots / "curves.png");
    ASSERT_NE(shot, nullptr) << run.output;
    // The fourth knot in red at the filter's top (its centre at 120, 22).
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(117, 19, 7, 7), ColorI(255, 0, 0), 40), 12u);
    // The new point's marker at (400, 70), in the selected point's inverted colour.
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(397, 67, 7, 7), ColorI(0, 204, 204), 40), 12u);
    // Ten bars of 2 pixels at the graph's left in the curve colour, none beyond.
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(20, 210, 20, 85), ColorI(0, 255, 0), 40), 1500u);
    EXPECT_EQ(test::countCanvasPixels(*shot, RectI(45, 210, 100, 85), ColorI(0, 255, 0), 40), 0u);
    fs::remove_all(folder);
}

// A tree view as a person uses it: the game program on a virtual X display
// opens a .gui with a tree in a scroll control showing a group of groups and
// objects; xdotool opens a group, drags an object onto another group, clicks
// its label again after a pause and types a new name. The program's report
// and its screenshot are read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/bitmapArraySkin.h"
#include "support/builtGame.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace
{
namespace fs = std::filesystem;

ColorI treePiece(int index)
{
    return ColorI(std::uint8_t(index * 10), 50, 200);
}
} // namespace

TEST(TreeViewProgram, OpeningDraggingAndRenamingOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to drive";

    const fs::path folder = test::builtGameCopy("vorlith_tree_view_program");
    for (const char* name : {"treeView.gui", "treeViewDrive.cs"})
        fs::copy_file(fs::path(test::dataFolder()) / "gui" / name, folder / name);
    test::writeShotScript(folder);
    const std::string skin = test::bitmapArrayPng(std::vector<Point2I>(13, Point2I(16, 20)),
                                                  [](std::int32_t entry) { return treePiece(entry); });
    ASSERT_FALSE(skin.empty());
    test::writeFile(folder / "tree.png", skin);
    const fs::path shots = folder / "user";
    // Rows are 20 pixels from y 20; depth d starts at x 20 + 16 d, its label
    // 16 further. A is row 1; once open, lamp is row 2 and B row 4, and after
    // the drop lamp is row 4 under B.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("treeViewDrive.cs '-USER_PATH=" + shots.string() + "/'") +
            "wait_for() { for j in $(seq 60); do grep -qs \"^$1\" out.txt && return 0; sleep 0.1; done; "
            "return 1; }\n"
            "if [ -n \"$w\" ]; then\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            "  xdotool mousemove --window $w 40 50; sleep 0.3; xdotool click --window $w 1; sleep 0.5\n"
            "  xdotool mousemove --window $w 74 70; sleep 0.3; xdotool mousedown --window $w 1; sleep 0.3\n"
            "  for k in 1 2 3 4 5; do\n"
            "    xdotool mousemove --window $w $((74 - 16 * k / 5)) $((70 + 40 * k / 5)); sleep 0.15\n"
            "  done\n"
            "  sleep 0.2; xdotool mouseup --window $w 1\n"
            "  wait_for 'reparent lamp'; sleep 1\n"
            "  xdotool mousemove --window $w 74 110; sleep 0.3; xdotool click --window $w 1; sleep 0.6\n"
            "  xdotool type --delay 80 'lamp2'; sleep 0.3; xdotool key Return\n"
            "  wait_for 'shot'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 180, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    for (const char* line : {"ready", "reparent lamp A B", "B has lamp2", "renamed lamp2", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(shots / "tree.png");
    ASSERT_NE(shot, nullptr) << run.output;
    // lamp, still selected, row 4: its label box starts after its line and the text offset.
    test::expectCanvasPixel(*shot, 71, 101, ColorI(0, 200, 0), "the selected row's band");
    // rug, row 5, between B and box: the middle leaf line.
    test::expectCanvasPixel(*shot, 40, 130, treePiece(2), "rug's tree line");
    // lamp's parent B has a next sibling: its line continues beside lamp.
    test::expectCanvasPixel(*shot, 40, 110, treePiece(11), "B's continuing line");
    fs::remove_all(folder);
}

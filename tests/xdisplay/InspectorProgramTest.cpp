// The inspector as a person uses it: the game program on a virtual X
// display inspects a level's brush, xdotool clicks the position row, types
// a new position and Return, and later presses ctrl+z. The screenshot shows
// the highlighted row and the typed text; the saved level holds the new
// position and loads back with it, and the save after the undo is the first
// save byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"
#include "math/mRect.h"
#include "support/builtGame.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace
{
namespace fs = std::filesystem;
} // namespace

TEST(InspectorProgram, AnEditTypedIntoARowSavesAndCtrlZRestoresTheFirstSave)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to type into";

    const fs::path folder = test::builtGameCopy("vorlith_inspector");
    const fs::path data = fs::path(test::dataFolder()) / "gui";
    fs::copy_file(data / "inspector.cs", folder / "inspector.cs");
    fs::copy_file(data / "inspectorLevel.mis", folder / "inspectorLevel.mis");
    const fs::path shots = folder / "user";
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("inspector.cs '-USER_PATH=" + shots.string() + "/'") +
            "wait_for() { for j in $(seq 60); do grep -qs \"^$1\" out.txt && return 0; sleep 0.1; done; "
            "return 1; }\n"
            "set -- $(sed -n 's/^edit=//p' out.txt | head -1)\n"
            "if [ -n \"$w\" ] && [ -n \"$1\" ]; then\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            "  for i in $(seq 5); do\n"
            "    xdotool mousemove --window $w $(($1 + 10)) $(($2 + $4 / 2)); sleep 0.3; xdotool click 1; "
            "sleep 0.3\n"
            "    xdotool key --window $w ctrl+a; sleep 0.2\n"
            "    xdotool type --delay 80 --window $w '5 6 7'; sleep 0.2\n"
            "    xdotool key --window $w Return\n"
            "    wait_for 'modified position' && break\n"
            "  done\n"
            "  wait_for 'undoable'\n"
            "  for i in $(seq 5); do xdotool key --window $w ctrl+z; wait_for 'undone' && break; done\n"
            "  wait_for 'reloaded'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    EXPECT_TRUE(test::hasLine(run.output, "ready")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "modified position 1 2 3 -> 5 6 7")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "undoable 1")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "undone 1 2 3")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "reloaded 5 6 7")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "status=0")) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const std::string first = test::fileBytes(folder / "first.mis");
    const std::string edited = test::fileBytes(folder / "edited.mis");
    ASSERT_NE(first.find("\"1 2 3\""), std::string::npos) << first;
    EXPECT_NE(edited.find("\"5 6 7\""), std::string::npos) << edited;
    EXPECT_EQ(test::fileBytes(folder / "undone.mis"), first);

    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(shots / "inspector.png");
    ASSERT_NE(shot, nullptr) << run.output;
    const RectI row = test::reportedRect(run.output, "row=");
    const RectI edit = test::reportedRect(run.output, "edit=");
    ASSERT_GT(row.extent.y, 0) << run.output;
    // The caption's highlight fill left of the divider, none in the edit column.
    const RectI caption(row.point.x, row.point.y, edit.point.x - row.point.x - 5, row.extent.y);
    EXPECT_GT(test::countCanvasPixels(*shot, caption, ColorI(0, 160, 0), 20),
              static_cast<std::uint32_t>(caption.extent.x * caption.extent.y / 4));
    EXPECT_EQ(test::countCanvasPixels(*shot, edit, ColorI(0, 160, 0), 20), 0u);
    // The typed text in the edit's colour, inside the edit.
    EXPECT_GT(test::countCanvasPixels(*shot, edit, ColorI(255, 128, 0), 60), 10u);
    fs::remove_all(folder);
}

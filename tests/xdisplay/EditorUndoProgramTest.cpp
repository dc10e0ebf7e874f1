// The editors' create step as a person drives it: the game program on a
// virtual X display; xdotool presses n, which makes a brush at the mission
// area's centre and records it on "EUndoManager", then ctrl+z. The level
// saved after n holds the brush and loads back with it; the save after the
// undo is the first save byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace
{
namespace fs = std::filesystem;

std::string editorUndoFileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST(EditorUndoProgram, KeyNMakesABrushAndCtrlZRestoresTheFirstSave)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to type into";

    const fs::path folder = test::builtGameCopy("vorlith_editorundo_program");
    const fs::path data = fs::path(test::dataFolder()) / "gui" / "worldeditor";
    fs::copy_file(data / "editorUndo.cs", folder / "editorUndo.cs");
    fs::copy_file(data / "editorUndoLevel.mis", folder / "editorUndoLevel.mis");
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("editorUndo.cs") +
                        "wait_for() { for j in $(seq 60); do grep -qs \"^$1\" out.txt && return 0; sleep 0.1; "
                        "done; return 1; }\n"
                        "if [ -n \"$w\" ]; then\n"
                        "  timeout 5 xdotool windowfocus --sync $w\n"
                        "  for i in $(seq 5); do xdotool key --window $w n; wait_for 'made' && break; done\n"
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
    EXPECT_TRUE(test::hasLine(run.output, "made 8 4 0")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "undoable 1 Create ConvexShape")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "undone 2 0")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "reloaded 3 8 4 0")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "status=0")) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const std::string first = editorUndoFileText(folder / "first.mis");
    const std::string made = editorUndoFileText(folder / "made.mis");
    ASSERT_NE(first.find("EuFirstBrush"), std::string::npos) << first;
    EXPECT_EQ(first.find("EuMadeBrush"), std::string::npos) << first;
    EXPECT_NE(made.find("EuMadeBrush"), std::string::npos) << made;
    EXPECT_EQ(editorUndoFileText(folder / "undone.mis"), first);
    fs::remove_all(folder);
}

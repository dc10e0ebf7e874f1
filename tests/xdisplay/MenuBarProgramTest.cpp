// The menu bar as a new user meets it: the game program on a virtual X
// display shows a screen whose "menubar" has a File menu (Open on ctrl o, a
// separator line, Recent with a.cs) above a captioned separator. xdotool
// opens File, chooses Open, presses ctrl+o, opens File again, hovers Recent
// and clicks a.cs. The program's report and a screenshot of the open
// drop-down are read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"
#include "math/mRect.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace menu_bar_program_test
{
struct MenuListPlace
{
    std::int32_t rows = -1, x = -1, y = -1, width = -1, rowHeight = -1;
};

/// The first list of rows rows the script reported.
MenuListPlace menuListPlace(const std::string& output, std::int32_t rows)
{
    MenuListPlace place;
    const std::string key = "\nlist " + std::to_string(rows) + " ";
    const std::size_t at = output.find(key);
    if (at != std::string::npos)
    {
        place.rows = rows;
        std::istringstream(output.substr(at + key.size())) >> place.x >> place.y >> place.width >> place.rowHeight;
    }
    return place;
}

/// The start of a drive: the program on menuBar.cs with its shots in the
/// folder, the shell's wait_for and click_until X Y LINE (clicks at the point
/// until the output has LINE, five tries), and, with the window found, File
/// opened by a click on its title.
std::string driveStart(const std::filesystem::path& shots)
{
    return test::xdisplayDriveStart("menuBar.cs '-USER_PATH=" + shots.string() + "/'") +
           test::xdisplayDragFunctions() +
           "click_until() { for i in $(seq 5); do xdotool mousemove --window $w $1 $2; sleep 0.3; "
           "xdotool click --window $w 1; wait_for \"$3\" && return 0; done; return 1; }\n"
           "if [ -n \"$w\" ]; then\n"
           "  timeout 5 xdotool windowfocus --sync $w\n"
           "  click_until 16 10 'list 3 '\n";
}
} // namespace menu_bar_program_test

TEST(MenuBarProgram, ChoosingFromAMenuBarByMouseAndKeyOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to drive";

    namespace fs = std::filesystem;
    const fs::path folder = test::freshFolder("vorlith_menu_bar");
    for (const char* name : {"menuBar.gui", "menuBar.cs"})
        fs::copy_file(fs::path(test::dataFolder()) / "gui" / name, folder / name);
    const fs::path shots = folder / "shots";

    // The File title starts at x 10 of the 24-pixel bar. The drop-down's rows
    // are Open, the separator and Recent; the script reports the list's place
    // and row height ("list 3 x y width h"), and the submenu's ("list 1 ...").
    test::writeFile(
        folder / "drive.sh",
        menu_bar_program_test::driveStart(shots) +
            "  wait_for 'shot open'\n"
            "  set -- $(grep '^list 3 ' out.txt | head -1); x=${3:-13}; y=${4:-25}; lw=${5:-60}; h=${6:-16}\n"
            "  xdotool mousemove --window $w $((x + 8)) $((y + h / 2)); sleep 0.4\n"
            "  xdotool click --window $w 1; wait_for 'onMenuItemSelect 1 File 1 Open'\n"
            "  sleep 0.3\n"
            "  for i in 1 2 3; do xdotool key --window $w ctrl+o; wait_for 'command Open' && break; done\n"
            "  sleep 0.3\n"
            "  n=$(grep -c '^onMenuSelect 1 File' out.txt)\n"
            "  for i in $(seq 5); do xdotool mousemove --window $w 16 10; sleep 0.3; xdotool click --window $w 1;\n"
            "    [ $(grep -c '^onMenuSelect 1 File' out.txt) -gt $n ] && break; sleep 0.5; done\n"
            "  sleep 0.5\n"
            "  for k in 0 1 2 3; do xdotool mousemove --window $w $((x + 8)) $((y + 2 * h + h / 2 - 2 + k)); "
            "sleep 0.2; done\n"
            "  wait_for 'onSubmenuSelect 3 Recent'; wait_for 'list 1 '\n"
            "  set -- $(grep '^list 1 ' out.txt | head -1); sx=${3:-100}; sy=${4:-60}; sh=${6:-16}\n"
            "  xdotool mousemove --window $w $((x + lw - 4)) $((y + 2 * h + h / 2)); sleep 0.3\n"
            "  xdotool mousemove --window $w $((sx + 4)) $((sy + sh / 2)); sleep 0.3\n"
            "  xdotool mousemove --window $w $((sx + 8)) $((sy + sh / 2)); sleep 0.4\n"
            "  xdotool click --window $w 1; wait_for 'onMenuItemSelect 1 File 30 a.cs'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    for (const char* line : {"ready", "onMenuSelect 1 File", "onMenuItemSelect 1 File 1 Open", "command Open",
                             "onSubmenuSelect 3 Recent", "onMenuItemSelect 1 File 30 a.cs", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    // The separator row is never chosen, and ctrl+o ran the command once per press.
    EXPECT_FALSE(test::hasLine(run.output, "onMenuItemSelect 1 File 2 -")) << run.output;
    EXPECT_LT(run.output.find("\nonMenuItemSelect 1 File 1 Open\n"), run.output.find("\ncommand Open\n"))
        << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const menu_bar_program_test::MenuListPlace drop = menu_bar_program_test::menuListPlace(run.output, 3);
    ASSERT_GT(drop.rowHeight, 2) << run.output;
    // The frame opens at the title's lower-left corner, the list 3 pixels inside.
    EXPECT_EQ(drop.x, 10 + 3) << run.output;
    EXPECT_EQ(drop.y, 22 + 3) << run.output;

    const std::unique_ptr<GBitmap> open = test::readCanvasPicture(shots / "open.png");
    ASSERT_NE(open, nullptr) << run.output;
    // The drop-down's frame fill below the title, where the root shows otherwise.
    const ColorI barFill(0, 90, 160);
    test::expectCanvasPixel(*open, 11, 23, barFill, "drop-down frame below the title");
    test::expectCanvasPixel(*open, std::uint32_t(drop.x + drop.width + 1), std::uint32_t(drop.y + drop.rowHeight),
                            barFill, "drop-down frame right of the list");
    test::expectCanvasPixel(*open, 600, 300, ColorI(40, 40, 40), "content beside the drop-down");
    // The separator's etched line in its border colour, right of the caption.
    EXPECT_GT(test::countCanvasPixels(*open, RectI(300, 400, 100, 24), ColorI(255, 255, 0)), 50u);
    EXPECT_GT(test::countCanvasPixels(*open, RectI(100, 400, 20, 24), ColorI(255, 255, 0)), 10u);
    fs::remove_all(folder);
}

// The pointer jumps from the open File title straight into File's list, to
// a row that lies below the Edit title: no point of the bar between them is
// visited, so Edit stays shut and the click chooses the row. Hovering the
// same column on the bar then opens Edit, so the jump did pass below it.
TEST(MenuBarProgram, AJumpFromATitleIntoItsListOpensNoTitleItPassesBelow)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to drive";

    namespace fs = std::filesystem;
    const test::TempFolder held(test::freshFolder("vorlith_menu_bar_jump"), test::TempFolder::KeptIfFailed);
    const fs::path& folder = held.path();
    fs::copy_file(fs::path(test::dataFolder()) / "gui" / "menuBar.gui", folder / "menuBar.gui");
    // The bar gains an Edit title right of File's, above File's list.
    std::ifstream source(fs::path(test::dataFolder()) / "gui" / "menuBar.cs");
    std::string script((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    const std::string ready = "\necho(\"ready\");";
    const std::size_t at = script.find(ready);
    ASSERT_NE(at, std::string::npos);
    script.insert(at, "\nMbBar.addMenu(\"Edit\", 2);\nMbBar.addMenuItem(\"Edit\", \"Undo\", 5);");
    test::writeFile(folder / "menuBar.cs", script);

    // Column 60 lies inside File's list (from x 13) and below Edit's title.
    test::writeFile(
        folder / "drive.sh",
        menu_bar_program_test::driveStart(folder / "shots") +
            "  set -- $(grep '^list 3 ' out.txt | head -1); y=${4:-25}; h=${6:-16}\n"
            "  xdotool mousemove --window $w 60 $((y + h / 2)); sleep 0.6\n"
            "  xdotool click --window $w 1; wait_for 'onMenuItemSelect 1 File 1 Open'\n"
            "  sleep 0.5; click_until 16 10 'onMenuSelect 1 File'\n"
            "  sleep 0.5; xdotool mousemove --window $w 60 10; wait_for 'onMenuSelect 2 Edit'\n"
            "  sleep 0.3; xdotool key --window $w Escape\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 120, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    const std::size_t list = run.output.find("\nlist 3 13 25 ");
    ASSERT_NE(list, std::string::npos) << run.output;
    std::int32_t width = 0;
    std::istringstream(run.output.substr(list + 14)) >> width;
    EXPECT_GT(13 + width, 64) << "the jump's column lies inside File's list\n" << run.output;
    const std::size_t chosen = run.output.find("\nonMenuItemSelect 1 File 1 Open\n");
    const std::size_t edit = run.output.find("\nonMenuSelect 2 Edit\n");
    ASSERT_NE(chosen, std::string::npos) << run.output;
    ASSERT_NE(edit, std::string::npos) << "column 60 of the bar is Edit's title\n" << run.output;
    EXPECT_GT(edit, chosen) << "the jump opened Edit\n" << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;
}

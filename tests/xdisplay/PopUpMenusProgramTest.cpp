// Pop-up menus and a file tree as a new user meets them: the game program on
// a virtual X display shows a menu of five coloured entries, an extended menu
// with a category and a file tree of a scratch folder. xdotool opens the
// menu, presses Down and Return, opens the extended menu, hovers over its
// rows, clicks its category and then an entry, and expands a folder and
// picks its script. The program's report and two screenshots are read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"
#include "math/mRect.h"
#include "support/bitmapArraySkin.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace pop_up_menus_program_test
{
namespace fs = std::filesystem;

const ColorI kRowSelected(0, 0, 220);

struct ListPlace
{
    std::int32_t left = -1, top = -1, rowHeight = -1;
};

/// The place of the plain menu's open list as the script reported it.
ListPlace listPlace(const std::string& output)
{
    ListPlace place;
    const std::string key = "\nlist row 1 at ";
    const std::size_t at = output.find(key);
    if (at != std::string::npos)
        std::istringstream(output.substr(at + key.size())) >> place.left >> place.top >> place.rowHeight;
    return place;
}
} // namespace pop_up_menus_program_test
using namespace pop_up_menus_program_test;

TEST(PopUpMenusProgram, ChoosingFromBothMenusAndOpeningAFolderOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to drive";

    const fs::path folder = test::freshFolder("vorlith_pop_up_menus");
    fs::copy_file(fs::path(test::dataFolder()) / "gui" / "popUpMenus.cs", folder / "popUpMenus.cs");
    test::writeFile(folder / "art" / "ui" / "main.cs", "// listed by the file tree\n");
    const std::string skin =
        test::bitmapArrayPng(std::vector<Point2I>(13, Point2I(16, 20)),
                             [](std::int32_t entry) { return ColorI(std::uint8_t(entry * 10), 50, 200); });
    ASSERT_FALSE(skin.empty());
    test::writeFile(folder / "tree.png", skin);
    const fs::path shots = folder / "shots";
    // The lists open below their menus at y 42, rows of the height the
    // script reports (the seventh word of "list row 1 at x y h"; the
    // extended list's rows are Fruit, Apple, Pear). click_until repeats a
    // click until the script reports that it arrived. The tree's rows are 20
    // pixels from y 300: the folder ui (its box at x 20-36), then once open
    // main.cs with its label from x 52.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("popUpMenus.cs '-USER_PATH=" + shots.string() + "/'") +
            test::xdisplayDragFunctions() +
            "click_until() { for i in $(seq 5); do xdotool mousemove --window $w $1 $2; sleep 0.3; "
            "xdotool click --window $w 1; wait_for \"$3\" && return 0; done; return 1; }\n"
            "if [ -n \"$w\" ]; then\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            "  click_until 120 31 'list open 5'\n"
            "  sleep 0.3; xdotool key --window $w Down; wait_for 'shot open'\n"
            "  for i in 1 2 3; do xdotool key --window $w Return; wait_for 'onSelect 2' && break; done\n"
            "  wait_for 'shot closed'\n"
            "  set -- $(grep '^list row 1 at ' out.txt | head -1); h=${7:-17}\n"
            "  click_until 400 31 'list open 3'\n"
            "  for r in 0 1 2; do xdotool mousemove --window $w 400 $((42 + r * h + h / 2)); sleep 0.4; "
            "done\n"
            "  wait_for 'onHotTrackItem 2'\n"
            "  xdotool mousemove --window $w 400 $((42 + h / 2)); sleep 0.4; xdotool click --window $w 1; "
            "sleep 0.6\n"
            "  xdotool mousemove --window $w 400 $((42 + 2 * h + h / 2)); sleep 0.4; xdotool click --window "
            "$w 1\n"
            "  wait_for 'onSelect 2 Pear'\n"
            "  click_until 28 310 'tree items 2'\n"
            "  click_until 60 330 'onSelectPath'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    for (const char* line : {"ready", "list open 5", "onSelect 2 Green", "list open 3", "onHotTrackItem -1",
                             "onHotTrackItem 1", "onHotTrackItem 2", "onSelect 2 Pear", "list closed 3",
                             "tree items 2", "onSelectPath art/ui/main.cs", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    // The click on the category kept the list open and chose nothing.
    for (const char* line : {"onSelect -1 Fruit", "onCancel PmEx", "onCancel PmPlain"})
        EXPECT_FALSE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_LT(run.output.find("\nonSelect 2 Pear\n"), run.output.find("\nlist closed 3\n")) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const ListPlace place = listPlace(run.output);
    ASSERT_GT(place.rowHeight, 2) << run.output;
    EXPECT_EQ(place.left, 20) << "the list opens below the menu\n" << run.output;
    EXPECT_EQ(place.top, 42) << "the list opens below the menu\n" << run.output;

    const std::unique_ptr<GBitmap> open = test::readCanvasPicture(shots / "open.png");
    ASSERT_NE(open, nullptr) << run.output;
    // Down moved the highlight from Red's row to Green's; measured right of
    // the colour box and clear of the texts' first letters.
    const std::int32_t h = place.rowHeight;
    const RectI green(place.left + 60, place.top + h + 1, 100, h - 2);
    const RectI red(place.left + 60, place.top + 1, 100, h - 2);
    EXPECT_GT(test::countCanvasPixels(*open, green, kRowSelected, 30),
              50u * static_cast<std::uint32_t>(h - 2));
    EXPECT_EQ(test::countCanvasPixels(*open, red, kRowSelected, 30), 0u);

    const std::unique_ptr<GBitmap> closed = test::readCanvasPicture(shots / "closed.png");
    ASSERT_NE(closed, nullptr) << run.output;
    // The closed menu's box, at the text offset, shows the chosen entry's colour.
    const RectI box(20 + 4 + 2, 20 + 6 + 2, 10, 5);
    EXPECT_EQ(test::countCanvasPixels(*closed, box, ColorI(0, 255, 0), 30), 50u);
    EXPECT_EQ(test::countCanvasPixels(*closed, box, ColorI(255, 0, 0), 30), 0u);
    fs::remove_all(folder);
}

// The play screen's hand slots used by hand from the built game folder on a
// virtual X display: pointer presses, moves, releases and keys only. A
// watch script (tests/data/screens) reports the menus and pictures the
// screen; it acts on nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "handRun.h"
#include "math/mRect.h"
#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace hand_slots_by_hand_program_test
{
namespace fs = std::filesystem;

fs::path gameFolderForHand(const std::string& tag)
{
    const fs::path folder = test::builtGameCopy(tag);
    const fs::path data = fs::path(test::dataFolder()) / "screens";
    test::writeFile(folder / "play.cs", test::fileBytes(data / "watch.cs") +
                                            test::fileBytes(data / "campWatch.cs") +
                                            test::fileBytes(data / "handWatch.cs"));
    fs::copy_file(data / "driveFunctions.sh", folder / "driveFunctions.sh");
    return folder;
}

/// The shot a drive line "hand: WHAT SHOT" names, read whole.
std::optional<test::RgbImage> namedShot(const fs::path& folder, const std::string& output,
                                        const std::string& what)
{
    std::istringstream words(test::handLine(output, what));
    std::string shot;
    words >> shot;
    if (shot.empty())
        return std::nullopt;
    return test::readRgbImage(folder / "My Games" / "Vorlith" / (shot + ".png"));
}

/// Pixels of the rectangle within 3 of the menu's fill.
int menuPixels(const test::RgbImage& image, const RectI& rect)
{
    return test::countPixels(image, rect.point.x, rect.point.y, rect.extent.x, rect.extent.y,
                             [](int r, int g, int b) {
                                 return std::abs(r - 58) <= 3 && std::abs(g - 48) <= 3 &&
                                        std::abs(b - 36) <= 3;
                             });
}

/// Bright pixels of the rectangle inside its frame: an item's picture or
/// text on the dark slot.
int brightPixels(const test::RgbImage& image, const RectI& rect)
{
    return test::countPixels(image, rect.point.x + 2, rect.point.y + 2, rect.extent.x - 4, rect.extent.y - 4,
                             [](int r, int g, int b) { return r + g + b > 450; });
}

// The leader's dagger in the left hand: a right click on its slot opens the
// list of its attacks, and the menu closes whichever way the player leaves
// it: an attack chosen (after resting on it long enough for its tooltip, or
// before), a left or a right press beside it, Escape (which then opens nothing
// else). Each time the tooltip is back on the play view, hidden, and the
// menu's box is gone from the screen. Then the dagger is dragged from the
// inventory's left hand into the list: the HUD's left hand shows no
// picture any more.
TEST(HandSlotsByHandProgram, TheHandSlotMenuClosesEveryWayAndAnEmptiedHandShowsNothing)
{
    if (const std::string missing = test::handRunToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const test::TempFolder folder(gameFolderForHand("vorlith_hand_slots_by_hand"),
                                  test::TempFolder::KeptIfFailed);
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("main.cs -play play.cs") + ". ./driveFunctions.sh\n" +
            // open: the left hand's menu by a right click, its picture
            // named once the watch took it.
            "open() {\n"
            "  n=$(count 'shot RmOpen')\n"
            "  opens RightclickMenu clickon left_hand_image 3 && awaitmore 'shot RmOpen' $n\n"
            "}\n"
            // shut WHAT: waits for the menu to close, then names the
            // picture of it closed and the tooltip's state.
            "shut() {\n"
            "  awaitvalue 'hand menu' '0 0' 50; n=$(count 'shot RmShut'); awaitmore 'shot RmShut' $((n - 1)) "
            "50\n"
            "  sleep 1.5\n"
            "  echo \"hand: $1 $(grep -a '^shot RmShut' out.txt | tail -1 | cut -d' ' -f2) $(value 'hand "
            "menu')"
            " $(value 'hand tooltip')\"\n"
            "}\n"
            "if [ -n \"$w\" ]; then\n"
            "  newgame Vera\n"
            "  open && echo \"hand: opened $(grep -a '^shot RmOpen' out.txt | tail -1 | cut -d' ' -f2) "
            "$(value menu)\"\n"
            "  entry=$(menuentry 'Fast attack'); set -- $(place $entry)\n"
            "  for k in $(seq 15); do xdotool mousemove --window $w $(($1 + 10 + k % 2)) $(($2 + $4 / 2)); "
            "sleep 0.1;"
            " done\n"
            "  echo \"hand: rested $(value 'hand tooltip')\"\n"
            "  clickon $entry; shut chosen\n"
            // Chosen before its tooltip's delay is out.
            "  open; clickon $(menuentry 'Power attack'); shut quick\n"
            "  open; clickat 200 150; shut beside\n"
            "  open; clickat 200 150 3; shut right_beside\n"
            "  titles=$(count 'open MainMenuGui')\n"
            "  open; key Escape; shut escape\n"
            "  echo \"hand: titles $((  $(count 'open MainMenuGui') - titles ))\"\n"
            "  opens InventoryScreen clickon PG_btn_inventory\n"
            "  dragonto IS_equipped_6 IS_inv_scroll; sleep 1\n"
            "  n=$(count 'shot Hands'); clickon IS_button_close; await 'closed InventoryScreen'\n"
            "  awaitmore 'shot Hands' $n 50\n"
            "  echo \"hand: emptied $(grep -a '^shot Hands' out.txt | tail -1 | cut -d' ' -f2)\"\n"
            "  echo 'hand: done'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::optional<test::ProgramRun> run;
    test::runByHand(folder, 300, run);
    if (!run)
        return;
    const std::string& output = run->output;

    const RectI box = test::watchedPlace(output, "RM_bg"),
                hand = test::watchedPlace(output, "left_hand_image");
    ASSERT_GT(box.extent.x, 0) << output;
    ASSERT_GT(hand.extent.x, 0) << output;
    EXPECT_NE(test::handLine(output, "opened").find("Fast attack"), std::string::npos) << output;
    EXPECT_EQ(test::handLine(output, "rested"), "1 RightclickMenu") << "the tooltip drawn above the menu";
    const std::optional<test::RgbImage> opened = namedShot(folder, output, "opened");
    ASSERT_TRUE(opened) << output;
    EXPECT_GT(menuPixels(*opened, box), box.extent.x * box.extent.y / 2) << "the menu's box on screen";

    for (const char* way : {"chosen", "quick", "beside", "right_beside", "escape"})
    {
        SCOPED_TRACE(way);
        std::istringstream words(test::handLine(output, way));
        std::string shot, window, awake, tooltipShown, tooltipParent;
        words >> shot >> window >> awake >> tooltipShown >> tooltipParent;
        EXPECT_EQ(window + awake, "00") << "the menu closed";
        EXPECT_EQ(tooltipShown + " " + tooltipParent, "0 pg_pan")
            << "the tooltip back on the play view, hidden";
        const std::optional<test::RgbImage> closed = namedShot(folder, output, way);
        ASSERT_TRUE(closed) << output;
        EXPECT_LT(menuPixels(*closed, box), box.extent.x * box.extent.y / 20) << "the menu's box gone";
    }
    EXPECT_EQ(test::handLine(output, "titles"), "0") << "Escape closed the menu only";

    // The dagger's picture in the hand before, none after it left.
    const std::optional<test::RgbImage> held = namedShot(folder, output, "chosen");
    ASSERT_TRUE(held) << output;
    EXPECT_GT(brightPixels(*held, hand), 300) << "the dagger in the left hand";
    const std::optional<test::RgbImage> emptied = namedShot(folder, output, "emptied");
    ASSERT_TRUE(emptied) << output;
    EXPECT_EQ(brightPixels(*emptied, hand), 0) << "the emptied hand";
}
} // namespace hand_slots_by_hand_program_test

// The game's screens opened by hand from the built game folder on a virtual
// X display: pointer presses, moves, releases and keys only, at the places
// the game reports for its controls and the screen points it reports for
// the things of the level. A watch script (tests/data/screens) reports
// what opened, where the controls lie and the values the checks read; it
// acts on nothing. Each screen's screenshot is checked by its pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "math/mRect.h"
#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace screens_by_hand_program_test
{
namespace fs = std::filesystem;

struct Colour
{
    int red, green, blue;
};

// The shipped screens' looks: the fill of a button, and text bright on a
// dark panel.
constexpr Colour kButton{90, 74, 56};

/// A copy of the built game folder with the watch script as the play
/// script and the drive functions beside it.
fs::path gameFolderForHand(const std::string& tag)
{
    const fs::path folder = test::builtGameCopy(tag);
    const fs::path data = fs::path(test::dataFolder()) / "screens";
    test::writeFile(folder / "play.cs",
                    test::fileBytes(data / "watch.cs") + test::fileBytes(data / "campWatch.cs"));
    fs::copy_file(data / "driveFunctions.sh", folder / "driveFunctions.sh");
    return folder;
}

/// The screenshot the watch took of a screen, read whole; none when the
/// run reported none.
std::optional<test::RgbImage> shotOf(const fs::path& folder, const std::string& output,
                                     const std::string& screen)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        const std::string prefix = "shot " + screen;
        if (line.rfind(prefix, 0) != 0 ||
            line.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        return test::readRgbImage(folder / "My Games" / "Vorlith" / (line.substr(5) + ".png"));
    }
    return std::nullopt;
}

/// Pixels of the rectangle within 3 of the colour, or (without one) bright
/// enough to be text on the screens' dark panels.
int pixelsIn(const test::RgbImage& image, const RectI& rect, const std::optional<Colour>& colour)
{
    int count = 0;
    for (int y = std::max(0, rect.point.y); y < std::min(image.height, rect.point.y + rect.extent.y); ++y)
        for (int x = std::max(0, rect.point.x); x < std::min(image.width, rect.point.x + rect.extent.x); ++x)
        {
            const std::size_t at = (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3;
            const int r = std::uint8_t(image.rgb[at]), g = std::uint8_t(image.rgb[at + 1]),
                      b = std::uint8_t(image.rgb[at + 2]);
            if (colour ? std::abs(r - colour->red) <= 3 && std::abs(g - colour->green) <= 3 &&
                             std::abs(b - colour->blue) <= 3
                       : r + g + b > 450)
                ++count;
        }
    return count;
}

/// The last place the watch reported for a control.
RectI placeOf(const std::string& output, const std::string& control)
{
    RectI rect(0, 0, 0, 0);
    for (std::size_t at = output.find("\nat " + control + " "); at != std::string::npos;
         at = output.find("\nat " + control + " ", at + 1))
    {
        std::istringstream in(output.substr(at + 5 + control.size()));
        in >> rect.point.x >> rect.point.y >> rect.extent.x >> rect.extent.y;
    }
    return rect;
}

/// A screen's shot shows its title's text and, where given, a button of the
/// screens' fill in the button's place.
void expectScreenShot(const fs::path& folder, const std::string& output, const std::string& screen,
                      const std::string& title, const std::string& button)
{
    SCOPED_TRACE(screen);
    const std::optional<test::RgbImage> shot = shotOf(folder, output, screen);
    ASSERT_TRUE(shot) << "no screenshot";
    const RectI titleRect = placeOf(output, title);
    ASSERT_GT(titleRect.extent.x, 0) << "no place of " << title;
    EXPECT_GT(pixelsIn(*shot, titleRect, std::nullopt), 40) << "the title's text";
    if (button.empty())
        return;
    const RectI buttonRect = placeOf(output, button);
    ASSERT_GT(buttonRect.extent.x, 0) << "no place of " << button;
    EXPECT_GT(pixelsIn(*shot, buttonRect, kButton), buttonRect.extent.x * buttonRect.extent.y / 2) << button;
}

/// The lines of a run that tell of something looked for and not found,
/// unless the crypt's allow-list of such lines holds them.
std::vector<std::string> missingThingLines(const std::string& output)
{
    std::vector<std::string> allowed;
    std::ifstream allow(fs::path(test::dataFolder()) / "content" / "newUser.allowed");
    for (std::string line; std::getline(allow, line);)
        if (!line.empty() && line[0] != '#')
            allowed.push_back(line);
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        bool suspect = false;
        for (const char* word : {"not found", "Unknown command", "Unable to find", "couldn't find",
                                 "can't find", "doesn't exist", "is empty", "drive: "})
            suspect = suspect || line.find(word) != std::string::npos;
        bool listed = false;
        for (const std::string& text : allowed)
            listed = listed || line.find(text) != std::string::npos;
        if (suspect && !listed)
            found.push_back(line);
    }
    return found;
}

// The first run changes the sound volume on the title screen's options and
// quits by the title's button; the second finds it kept, starts a game,
// and opens each designer's tool from the console to do one thing in it:
// an item list saved, a character placed, the heights of a floor set and
// saved, a mesh hidden, the AI panel of a fighter shown in a fight.
TEST(ScreensByHandProgram, OptionsAreKeptForTheNextRunAndEachDesignersToolWorksFromTheConsole)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the shots cannot be read";
    const fs::path folder = gameFolderForHand("vorlith_screens_by_hand_tools");
    const std::string start = test::xdisplayDriveStart("main.cs -play play.cs") + ". ./driveFunctions.sh\n";
    test::writeFile(
        folder / "drive.sh",
        start +
            "if [ -n \"$w\" ]; then\n"
            "  await 'placed MainMenuGui' && clickon MM_options && await 'placed OptionsDlg' &&\n"
            "    clickinto OPT_volume 40 50 && sleep 0.5 && echo \"hand: volume chosen $(value volume)\"\n"
            "  clickon OPT_button_apply; await 'closed OptionsDlg'\n"
            "  clickon MM_quit\n"
            "fi\n"
            "for i in $(seq 200); do kill -0 $p 2>/dev/null || break; sleep 0.1; done\n"
            "kill -INT $p 2>/dev/null; wait $p; echo first status=$?\n"
            "mv out.txt first.txt\n" +
            start +
            "if [ -n \"$w\" ]; then\n"
            "  await 'placed MainMenuGui' && clickon MM_options && await 'shot OptionsDlg' &&\n"
            "    echo \"hand: volume kept $(value volume)\"\n"
            "  clickon OPT_button_cancel; await 'closed OptionsDlg'\n"
            "  newgame Vera\n"
            // The item-list editor: a stack of the weapons' tab asks how
            // many; a few go into the list, which is saved by its name.
            "  console 'apmsToggleVILDScreen();' && await 'placed VirtualItemListDesigner'\n"
            "  clickon VILD_tab_1; sleep 0.5; clickon VILD_right_item_0\n"
            "  await 'placed CountPopup' && clickinto CP_slider 3 50 && clickon CP_btn_OK\n"
            "  await 'closed CountPopup'; clickon VILD_button_transfer\n"
            "  clickon VILD_listname; typetext campTools; clickon VILD_Save; sleep 1\n"
            "  await 'shot VirtualItemListDesigner'; clickon VILD_button_close\n"
            "  await 'closed VirtualItemListDesigner'\n"
            // The character placer: Elda, the sixth of the list.
            "  console 'startCharPlacer();' && await 'placed CharPlacer'\n"
            "  set -- $(place CP_List); clickat $(($1 + 40)) $(($2 + 8 + 19 * 5)); clickon CPL_button_place\n"
            "  awaitvalue 'placed markers' 1; await 'shot CharPlacer'; clickon CPL_button_close\n"
            // The grid editor: every tile of the floor a quarter up, saved.
            "  console 'startGridEditor();' && await 'placed GridEditorDlg'\n"
            "  clickon ME_edit_height_all; key ctrl+a; typetext 0.25; clickon ME_set_height_all\n"
            "  await 'placed MessageBoxYesNoDlg' && clickon MBYN_yes; clickon ME_save; sleep 1\n"
            "  await 'shot GridEditorDlg'; clickon ME_close; await 'closed GridEditorDlg'\n"
            // The mesh inspector on the leader's body: its first mesh hidden.
            "  console 'apmsStartMeshInspector(sc1);' && await 'placed MeshInspector'\n"
            "  clickon MI_button_hide; sleep 1; await 'shot MeshInspector'; clickon MI_button_close\n"
            "  await 'closed MeshInspector'\n"
            // A fight started with Space, and Maera's AI panel in it.
            "  key space; sleep 3\n"
            "  console 'apmsAnalyzeAI(102);' && await 'placed AI_Analyzer'; await 'shot AI_Analyzer'\n"
            "  echo 'hand: done'\n"
            "fi\n" +
            test::xdisplayDriveEnd() + "echo '=== the first run'\ncat first.txt\n");
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 420, skip);
    if (!skip.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    // The drive's own lines come first, then the second run's log and the
    // first run's.
    const std::size_t split = run.output.find("=== the first run\n");
    ASSERT_NE(split, std::string::npos) << run.output;
    const std::string second = run.output.substr(0, split);
    const std::string first = run.output.substr(split);

    // The volume chosen by a click at two fifths of the slider, applied,
    // written to the preferences and shown again by the next run.
    for (const char* line : {"open OptionsDlg", "closed OptionsDlg"})
        EXPECT_TRUE(test::hasLine(first, line)) << line << "\n" << first;
    EXPECT_TRUE(test::hasLine(run.output, "first status=0")) << run.output;
    std::string chosen;
    if (const std::size_t at = run.output.find("hand: volume chosen "); at != std::string::npos)
        chosen = run.output.substr(at + 20, run.output.find('\n', at) - at - 20);
    EXPECT_NE(chosen, "") << run.output;
    EXPECT_NE(chosen, "100%");
    EXPECT_TRUE(test::hasLine(run.output, "hand: volume kept " + chosen)) << run.output;
    const std::string prefs = test::fileBytes(folder / "My Games" / "Vorlith" / "prefs.cs");
    EXPECT_NE(prefs.find("$pref::SFX::masterVolume = 0."), std::string::npos) << prefs;

    for (const char* line :
         {"open VirtualItemListDesigner", "open CharPlacer", "value placed markers 1", "open GridEditorDlg",
          "open MeshInspector", "open AI_Analyzer", "value ai Maera - 102", "hand: done"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << second;
    // The saved item list, the hidden mesh and the raised floor.
    EXPECT_NE(test::fileBytes(folder / "scripts/data/core/itemlists.dat").find("campTools"),
              std::string::npos);
    EXPECT_NE(second.find("value meshes "), std::string::npos);
    EXPECT_NE(second.find(" - hidden"), std::string::npos) << second;
    const std::string grid = test::fileBytes(folder / "levels/crypt.grid");
    const float quarter = 0.25f;
    const std::string quarterBytes(reinterpret_cast<const char*>(&quarter), sizeof(quarter));
    std::size_t quarters = 0;
    for (std::size_t at = grid.find(quarterBytes); at != std::string::npos;
         at = grid.find(quarterBytes, at + 4))
        ++quarters;
    EXPECT_GE(quarters, 14u * 9u) << "every tile of the crypt's floor at 0.25";

    expectScreenShot(folder, second, "OptionsDlg", "OPT_title", "OPT_button_apply");
    expectScreenShot(folder, second, "VirtualItemListDesigner", "VILD_title", "VILD_button_transfer");
    expectScreenShot(folder, second, "CharPlacer", "CPL_title", "CPL_button_place");
    expectScreenShot(folder, second, "GridEditorDlg", "ME_title", "ME_save");
    expectScreenShot(folder, second, "MeshInspector", "MI_title", "MI_button_close");
    expectScreenShot(folder, second, "AI_Analyzer", "AI_title", "");

    for (const std::string& output : {first, second})
    {
        const std::vector<std::string> faults = missingThingLines(output);
        EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults.front()) << "\n" << output;
    }
    if (!HasFailure())
        fs::remove_all(folder);
}
} // namespace screens_by_hand_program_test

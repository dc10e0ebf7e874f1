// The screen size and full screen chosen by hand in the title screen's
// options, on a virtual display of 1280 x 1024 with a small window manager
// (full screen is the window manager's to grant): pointer presses and keys
// only, at the places the watch script reports. Each run quits by the
// title's button and the next finds the choice kept; the window's own
// geometry, as the X server has it, and the shots' pixels show each size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "math/mRect.h"
#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

#include "handRun.h"

namespace options_screen_size_program_test
{
namespace fs = std::filesystem;

constexpr int kDesktopWidth = 1280, kDesktopHeight = 1024;

/// One run's log, between the drive's "=== run N" and the next marker.
std::string runLog(const std::string& output, int run)
{
    const std::size_t at = output.find("\n=== run " + std::to_string(run) + "\n");
    if (at == std::string::npos)
        return "";
    const std::size_t from = output.find('\n', at + 1) + 1;
    return output.substr(from, output.find("\n=== run ", from) - from);
}

/// A shot a run took of a screen (its last), moved by the drive into the
/// folder "runN", and the run's log up to the shot, whose last places of
/// the controls are the ones the shot shows.
struct Shot
{
    std::optional<test::RgbImage> image;
    std::string log;
};

Shot lastShot(const fs::path& folder, int run, const std::string& log, const std::string& screen)
{
    std::string name;
    std::size_t end = 0;
    for (std::size_t at = log.find("\nshot " + screen); at != std::string::npos;
         at = log.find("\nshot " + screen, at + 1))
    {
        const std::size_t lineEnd = log.find('\n', at + 1);
        const std::string line = log.substr(at + 1, lineEnd - at - 1);
        if (line.find_first_not_of("0123456789", 5 + screen.size()) != std::string::npos)
            continue;
        name = line.substr(5);
        end = at;
    }
    if (name.empty())
        return {std::nullopt, log};
    return {test::readRgbImage(folder / ("run" + std::to_string(run)) / (name + ".png")), log.substr(0, end)};
}

/// Pixels of the rectangle bright enough to be text on the screens' dark
/// panels, or (for a button) within 3 of the screens' button fill.
int brightOrButtonPixels(const test::RgbImage& image, const RectI& rect, bool button)
{
    return test::countPixels(image, rect.point.x, rect.point.y, rect.extent.x, rect.extent.y,
                             [button](int r, int g, int b)
                             {
                                 return button ? std::abs(r - 90) <= 3 && std::abs(g - 74) <= 3 &&
                                                     std::abs(b - 56) <= 3
                                               : r + g + b > 450;
                             });
}

/// A shot of the canvas at its size, with the control's text (or a
/// button's fill) where the run reported the control.
void expectShown(const Shot& shot, int width, int height, const std::string& control, bool button)
{
    SCOPED_TRACE(control);
    ASSERT_TRUE(shot.image) << "no shot\n" << shot.log;
    EXPECT_EQ(shot.image->width, width);
    EXPECT_EQ(shot.image->height, height);
    const RectI rect = test::watchedPlace(shot.log, control);
    ASSERT_GT(rect.extent.x, 0) << "no place\n" << shot.log;
    const int pixels = brightOrButtonPixels(*shot.image, rect, button);
    if (button)
    {
        EXPECT_GT(pixels, rect.extent.x * rect.extent.y / 2);
    }
    else
    {
        EXPECT_GT(pixels, 40);
    }
}

/// The title's buttons and the options' frame centred across a canvas of
/// that width (and the frame down it too).
void expectCentred(const std::string& log, int width, int height)
{
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    for (const char* control : {"MM_title", "MM_options", "MM_quit"})
    {
        const RectI rect = test::watchedPlace(log, control);
        EXPECT_EQ(rect.point.x, (width - rect.extent.x) / 2) << control << "\n" << log;
    }
    const RectI frame = test::watchedPlace(log, "OPT_frame");
    EXPECT_EQ(frame.point.x, (width - frame.extent.x) / 2) << log;
    EXPECT_EQ(frame.point.y, (height - frame.extent.y) / 2);
}

// The first run picks 1024 x 768 from the size list by keys and applies it:
// the window takes that size and the title and options lie centred in it.
// The second starts at that size, turns full screen on, whose list holds
// only the display's size, and the window covers the display. The third
// starts full screen, turns it off and picks 1024 x 768 again; the fourth
// starts in that window.
TEST(OptionsScreenSizeProgram, AWindowSizeAndFullScreenChosenByHandAreShownAndKeptForTheNextRun)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";
    if (test::runCommand("command -v evilwm").status != 0)
        GTEST_SKIP() << "evilwm is not installed: no window manager to grant full screen";
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the shots cannot be read";
    const test::TempFolder folder(test::builtGameCopy("vorlith_options_screen_size"),
                                  test::TempFolder::KeptIfFailed);
    const fs::path data = fs::path(test::dataFolder()) / "screens";
    test::writeFile(folder / "play.cs",
                    test::fileBytes(data / "watch.cs") + test::fileBytes(data / "sizeWatch.cs"));
    fs::copy_file(data / "driveFunctions.sh", folder / "driveFunctions.sh");
    const std::string start = test::xdisplayDriveStart("main.cs -play play.cs") +
                              ". ./driveFunctions.sh\n"
                              "geom() { eval $(xdotool getwindowgeometry --shell $w); "
                              "echo \"$X $Y $WIDTH $HEIGHT\"; }\n"
                              // The window manager grants a new size or full
                              // screen in its own time: wait up to 10 s for it.
                              "geomas() { for i in $(seq 100); do g=$(geom); "
                              "[ \"$g\" = \"$1\" ] && break; sleep 0.1; done; echo \"$g\"; }\n";
    // Each run's end: the program quits by itself, its log and shots are
    // kept apart from the next run's.
    const auto end = [](int run)
    {
        const std::string n = std::to_string(run);
        return "for i in $(seq 200); do kill -0 $p 2>/dev/null || break; sleep 0.1; done\n"
               "kill -INT $p 2>/dev/null; wait $p; echo run" +
               n + " status=$?\nmv out.txt run" + n + ".txt; mkdir run" + n +
               "; mv 'My Games/Vorlith/'*.png run" + n + "/ 2>/dev/null\n";
    };
    // The options opened again to be pictured at the new size, then closed.
    const std::string picturedOptions =
        "  n=$(count 'shot OptionsDlg'); opens OptionsDlg clickon MM_options; "
        "awaitmore 'shot OptionsDlg' $n\n"
        "  clickon OPT_button_cancel; await 'closed OptionsDlg'\n";
    test::writeFile(
        folder / "drive.sh",
        "evilwm -bw 0 -fn fixed > wm.txt 2>&1 &\nsleep 0.5\n" + start +
            "if [ -n \"$w\" ]; then\n"
            "  await 'placed MainMenuGui' && echo \"hand: window first $(geom)\"\n"
            "  opens OptionsDlg clickon MM_options\n"
            "  echo \"hand: offered in a window $(value offered)\"\n"
            "  clickon OPT_resolution; sleep 0.5; key Down; key Return; sleep 0.5\n"
            "  echo \"hand: size chosen $(value size)\"\n"
            "  clickon OPT_button_apply; await 'closed OptionsDlg'; \n"
            "  echo \"hand: window resized $(geomas '128 128 1024 768')\"\n" +
            picturedOptions +
            "  clickon MM_quit\n"
            "fi\n" +
            end(1) + start +
            "if [ -n \"$w\" ]; then\n"
            "  await 'shot MainMenuGui' && echo \"hand: window kept $(geomas '128 128 1024 768')\"\n"
            "  opens OptionsDlg clickon MM_options; echo \"hand: size kept $(value size)\"\n"
            "  clickon OPT_fullscreen; sleep 0.5\n"
            "  echo \"hand: offered in full screen $(value offered)\"\n"
            "  echo \"hand: size in full screen $(value size)\"\n"
            "  clickon OPT_button_apply; await 'closed OptionsDlg'; \n"
            "  echo \"hand: window full screen $(geomas '0 0 1280 1024')\"\n" +
            picturedOptions +
            "  clickon MM_quit\n"
            "fi\n" +
            end(2) + start +
            "if [ -n \"$w\" ]; then\n"
            "  await 'shot MainMenuGui' && echo \"hand: window full screen kept $(geomas '0 0 1280 1024')\"\n"
            "  opens OptionsDlg clickon MM_options; echo \"hand: full screen kept $(value fullscreen)\"\n"
            "  clickon OPT_fullscreen; sleep 0.5; echo \"hand: size back in a window $(value size)\"\n"
            "  clickon OPT_resolution; sleep 0.5; key Up; key Up; key Up; key Up; key Up; key Return; sleep "
            "0.5\n"
            "  echo \"hand: size chosen again $(value size)\"\n"
            "  clickon OPT_button_apply; await 'closed OptionsDlg'; \n"
            "  echo \"hand: window again $(geomas '128 128 1024 768')\"\n"
            "  clickon MM_quit\n"
            "fi\n" +
            end(3) + start +
            "if [ -n \"$w\" ]; then\n"
            "  await 'shot MainMenuGui' && echo \"hand: window at last $(geom)\"\n"
            "  clickon MM_quit\n"
            "fi\n" +
            end(4) + "for n in 1 2 3 4; do echo \"=== run $n\"; cat run$n.txt; done\necho '=== run end'\n");
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 420, skip, "1280x1024");
    if (!skip.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    const std::string& output = run.output;
    for (int n = 1; n <= 4; ++n)
    {
        EXPECT_TRUE(test::hasLine(output, "run" + std::to_string(n) + " status=0")) << n << "\n" << output;
    }
    EXPECT_EQ(output.find("drive: "), std::string::npos) << output;

    // 800 x 600 at first, centred on the display; 1024 x 768 chosen from
    // the usual sizes that fit the desktop (none larger), and the window
    // resized to it, centred again, at the next run too.
    EXPECT_EQ(test::handLine(output, "window first"), "240 212 800 600") << output;
    EXPECT_EQ(test::handLine(output, "offered in a window"), "800 x 600, 1024 x 768, 1280 x 1024") << output;
    EXPECT_EQ(test::handLine(output, "size chosen"), "1024 x 768") << output;
    EXPECT_EQ(test::handLine(output, "window resized"), "128 128 1024 768") << output;
    EXPECT_EQ(test::handLine(output, "window kept"), "128 128 1024 768") << output;
    EXPECT_EQ(test::handLine(output, "size kept"), "1024 x 768") << output;
    const std::string first = runLog(output, 1), second = runLog(output, 2), third = runLog(output, 3),
                      fourth = runLog(output, 4);
    EXPECT_TRUE(test::hasLine(first, "value canvas 1024 768")) << first;
    expectCentred(first, 1024, 768);
    expectShown(lastShot(folder, 1, first, "OptionsDlg"), 1024, 768, "OPT_title", false);
    expectShown(lastShot(folder, 1, first, "OptionsDlg"), 1024, 768, "OPT_button_apply", true);
    expectShown(lastShot(folder, 2, second, "MainMenuGui"), 1024, 768, "MM_title", false);

    // Full screen offers the display's own size alone and covers it; the
    // next run starts so, and leaving it gives the window sizes back.
    EXPECT_EQ(test::handLine(output, "offered in full screen"), "1280 x 1024") << output;
    EXPECT_EQ(test::handLine(output, "size in full screen"), "1280 x 1024") << output;
    const std::string whole = "0 0 " + std::to_string(kDesktopWidth) + " " + std::to_string(kDesktopHeight);
    EXPECT_EQ(test::handLine(output, "window full screen"), whole) << output;
    EXPECT_EQ(test::handLine(output, "window full screen kept"), whole) << output;
    EXPECT_TRUE(test::hasLine(second, "value mode 1280 1024 true 32 60 0")) << second;
    expectCentred(second, kDesktopWidth, kDesktopHeight);
    expectShown(lastShot(folder, 2, second, "OptionsDlg"), kDesktopWidth, kDesktopHeight, "OPT_button_apply",
                true);
    expectShown(lastShot(folder, 3, third, "MainMenuGui"), kDesktopWidth, kDesktopHeight, "MM_options", true);
    EXPECT_EQ(test::handLine(output, "full screen kept"), "1") << output;
    EXPECT_EQ(test::handLine(output, "size back in a window"), "1280 x 1024") << output;
    EXPECT_EQ(test::handLine(output, "size chosen again"), "1024 x 768") << output;
    EXPECT_EQ(test::handLine(output, "window again"), "128 128 1024 768") << output;
    EXPECT_EQ(test::handLine(output, "window at last"), "128 128 1024 768") << output;
    EXPECT_TRUE(test::hasLine(fourth, "value mode 1024 768 false 32 60 0")) << fourth;
    expectShown(lastShot(folder, 4, fourth, "MainMenuGui"), 1024, 768, "MM_options", true);
    const std::string prefs = test::fileBytes(folder / "My Games" / "Vorlith" / "prefs.cs");
    EXPECT_NE(prefs.find("$pref::Video::mode = \"1024 768 false 32 60 0\";"), std::string::npos) << prefs;

    for (const std::string& log : {first, second, third, fourth})
    {
        EXPECT_EQ(log.find("Unable to find function"), std::string::npos) << log;
    }
}

/// A place "x y w h" the drive echoed as a rectangle; empty when it said none.
RectI rectOf(const std::string& words)
{
    std::istringstream in(words);
    int x = 0, y = 0, width = 0, height = 0;
    if (!(in >> x >> y >> width >> height))
        return RectI(0, 0, 0, 0);
    return RectI(x, y, width, height);
}

/// The script of a run in the crypt: the watch, the camp's values and the
/// size's, each renamed so that one watchValues reports them all.
std::string cryptSizeWatchScript(const fs::path& data)
{
    const auto renamed = [](std::string text, const std::string& name)
    {
        const std::string from = "function watchValues()";
        const std::size_t at = text.find(from);
        if (at != std::string::npos)
            text.replace(at, from.size(), "function " + name + "()");
        return text;
    };
    return test::fileBytes(data / "watch.cs") +
           renamed(test::fileBytes(data / "campWatch.cs"), "campWatchValues") +
           renamed(test::fileBytes(data / "sizeWatch.cs"), "sizeWatchValues") +
           test::fileBytes(data / "playSizeWatch.cs");
}

// From the crypt's play view by hand: Escape, the options, 1280 x 1024
// chosen from the size list by keys, applied and the game resumed. The HUD
// then lies along the new canvas's edges as it did along the old's, a
// right click on a projected tile still walks the leader onto it, and the
// inventory and the character sheet open centred in the larger canvas.
/// The loot screen's controls the size run reports.
const std::string kLootControls =
    "LS_frame LS_title LS_heading_left LS_heading_right LS_left_scroll LS_right_scroll LS_tab_0 LS_hint "
    "LS_button_takeAll LS_button_close";

TEST(OptionsScreenSizeProgram, TheHudAndThePlayScreensFollowASizeChosenWhilePlaying)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";
    if (test::runCommand("command -v evilwm").status != 0)
        GTEST_SKIP() << "evilwm is not installed: no window manager to place the window";
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the shots cannot be read";
    const test::TempFolder folder(test::builtGameCopy("vorlith_options_size_in_play"),
                                  test::TempFolder::KeptIfFailed);
    const fs::path data = fs::path(test::dataFolder()) / "screens";
    test::writeFile(folder / "play.cs", cryptSizeWatchScript(data));
    fs::copy_file(data / "driveFunctions.sh", folder / "driveFunctions.sh");
    const std::string hud =
        "PG_MainPanel PG_btn_ally0 PG_btn_ally2 PG_btn_inventory PG_btn_menu left_hand_image "
        "right_hand_image PG_TextBoxScroll";
    test::writeFile(
        folder / "drive.sh",
        "evilwm -bw 0 -fn fixed > wm.txt 2>&1 &\nsleep 0.5\n" +
            test::xdisplayDriveStart("main.cs -play play.cs") +
            ". ./driveFunctions.sh\n"
            "places() { for c in " +
            hud +
            "; do echo \"hand: at $c $(place $c)\"; done; }\n"
            // The loot screen of the camp chest, its places, closed again.
            "loot() { n=$(count 'shot LootScreen'); use chest LootScreen; awaitmore 'shot LootScreen' $n\n"
            "  echo \"=== loot $1\"\n"
            "  for c in " +
            kLootControls +
            "; do echo \"hand: at $c $(place $c)\"; done\n"
            "  clickon LS_button_close; await 'closed LootScreen'; sleep 1; }\n"
            "if [ -n \"$w\" ]; then\n"
            "  newgame Vera\n"
            // The camera brought onto the camp before the change, which
            // keeps looking there.
            "  loot small\n"
            "  bring byElda\n"
            "  echo '=== small'; places\n"
            "  opens MainMenuGui key Escape\n"
            "  opens OptionsDlg clickon MM_options\n"
            // The list opened and the next entry taken, until the largest.
            "  for k in 1 2 3 4 5 6 7 8; do [ \"$(value size)\" = '1280 x 1024' ] && break\n"
            "    clickon OPT_resolution; sleep 0.5; key Down; key Return; sleep 0.5; done\n"
            "  echo \"hand: size chosen $(value size)\"\n"
            "  clickon OPT_button_apply; await 'closed OptionsDlg'\n"
            "  clickon MM_resume; await 'closed MainMenuGui'; awaitvalue canvas '1280 1024'; sleep 2\n"
            "  echo '=== large'; places\n"
            "  import -window $w hud.png\n"
            "  echo \"hand: leader before $(value leader) to $(value 'tile byElda')\"\n"
            "  clickat $(pt byElda) 3; awaitvalue leader \"$(value 'tile byElda')\" 200\n"
            "  echo \"hand: leader after $(value leader)\"\n"
            "  loot large\n"
            "  opens InventoryScreen key i; await 'shot InventoryScreen'; key i; await 'closed "
            "InventoryScreen'\n"
            "  opens CharScreen key c; await 'shot CharScreen'; key c; await 'closed CharScreen'\n"
            "  echo 'hand: done'\n"
            "fi\n"
            "kill -INT $p 2>/dev/null; wait $p; echo status=$?\n"
            "mkdir run1; mv 'My Games/Vorlith/'*.png run1/ 2>/dev/null\n"
            "echo '=== run 1'; cat out.txt; echo '=== run end'\n");
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 420, skip, "1280x1024");
    if (!skip.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    const std::string& output = run.output;
    EXPECT_TRUE(test::hasLine(output, "hand: done")) << output;
    EXPECT_EQ(output.find("drive: "), std::string::npos) << output;
    EXPECT_EQ(test::handLine(output, "size chosen"), "1280 x 1024") << output;
    const std::string log = runLog(output, 1);
    const std::size_t large = output.find("\n=== large\n");
    ASSERT_NE(large, std::string::npos) << output;
    const std::string smallPlaces = output.substr(0, large), largePlaces = output.substr(large);

    // Each HUD control keeps its distance from the edges it lay along:
    // the panel and the party's buttons from the bottom, the panel's
    // buttons and the text box from the right as well.
    struct Kept
    {
        const char* control;
        bool fromRight;
    };
    const Kept kept[] = {{"PG_MainPanel", false},    {"PG_btn_ally0", false},     {"PG_btn_ally2", false},
                         {"left_hand_image", false}, {"right_hand_image", false}, {"PG_btn_inventory", true},
                         {"PG_btn_menu", true},      {"PG_TextBoxScroll", true}};
    for (const Kept& one : kept)
    {
        SCOPED_TRACE(one.control);
        const RectI before = rectOf(test::handLine(smallPlaces, std::string("at ") + one.control));
        const RectI after = rectOf(test::handLine(largePlaces, std::string("at ") + one.control));
        ASSERT_GT(before.extent.x, 0) << output;
        if (std::string(one.control) != "PG_MainPanel")
        {
            EXPECT_EQ(after.extent, before.extent) << output;
        }
        EXPECT_EQ(kDesktopHeight - after.point.y, 600 - before.point.y) << output;
        EXPECT_EQ(one.fromRight ? kDesktopWidth - after.point.x : after.point.x,
                  one.fromRight ? 800 - before.point.x : before.point.x)
            << output;
    }
    EXPECT_EQ(rectOf(test::handLine(largePlaces, "at PG_MainPanel")).extent.x, kDesktopWidth);

    // The shot of the window shows the panel's buttons in their fill where
    // they were reported.
    const std::optional<test::RgbImage> shot = test::readRgbImage(folder / "hud.png");
    ASSERT_TRUE(shot) << output;
    EXPECT_EQ(shot->width, kDesktopWidth);
    EXPECT_EQ(shot->height, kDesktopHeight);
    for (const char* button : {"PG_btn_inventory", "PG_btn_menu"})
    {
        const RectI rect = rectOf(test::handLine(largePlaces, std::string("at ") + button));
        EXPECT_GT(brightOrButtonPixels(*shot, rect, true), rect.extent.x * rect.extent.y / 2) << button;
    }

    // A free tile of the camp, clicked where the camera projects it.
    const std::string before = test::handLine(output, "leader before");
    const std::size_t to = before.find(" to ");
    ASSERT_NE(to, std::string::npos) << output;
    EXPECT_NE(before.substr(0, to), before.substr(to + 4)) << output;
    EXPECT_EQ(test::handLine(output, "leader after"), before.substr(to + 4)) << output;

    // The loot screen: at 800 x 600 it fills the window from its corner;
    // in the larger window the same layout stands in its middle, the
    // lists' headings over the lists.
    const std::size_t lootSmall = output.find("\n=== loot small\n"), lootLarge = output.find("\n=== loot large\n");
    ASSERT_NE(lootSmall, std::string::npos) << output;
    ASSERT_NE(lootLarge, std::string::npos) << output;
    const std::string smallLoot = output.substr(lootSmall, large - lootSmall), largeLoot = output.substr(lootLarge);
    EXPECT_EQ(rectOf(test::handLine(smallLoot, "at LS_frame")), RectI(0, 0, 800, 600)) << output;
    std::istringstream lootControls(kLootControls);
    for (std::string control; lootControls >> control;)
    {
        SCOPED_TRACE(control);
        const RectI inSmall = rectOf(test::handLine(smallLoot, "at " + control));
        const RectI inLarge = rectOf(test::handLine(largeLoot, "at " + control));
        ASSERT_GT(inSmall.extent.x, 0) << output;
        EXPECT_EQ(inLarge.extent, inSmall.extent);
        EXPECT_EQ(inLarge.point, inSmall.point + Point2I((kDesktopWidth - 800) / 2, (kDesktopHeight - 600) / 2));
    }
    const RectI leftList = rectOf(test::handLine(smallLoot, "at LS_left_scroll")),
                rightList = rectOf(test::handLine(smallLoot, "at LS_right_scroll"));
    for (const auto& [heading, list] : {std::pair<const char*, RectI>{"at LS_heading_left", leftList},
                                        std::pair<const char*, RectI>{"at LS_heading_right", rightList}})
    {
        const RectI over = rectOf(test::handLine(smallLoot, heading));
        EXPECT_EQ(over.point.x, list.point.x) << heading;
        EXPECT_LE(over.point.y + over.extent.y, list.point.y) << heading;
    }
    const Shot loot = lastShot(folder, 1, log, "LootScreen");
    expectShown(loot, kDesktopWidth, kDesktopHeight, "LS_heading_left", false);
    expectShown(loot, kDesktopWidth, kDesktopHeight, "LS_heading_right", false);
    expectShown(loot, kDesktopWidth, kDesktopHeight, "LS_button_takeAll", true);

    // The inventory and the character sheet in the middle of the canvas.
    const Shot inventory = lastShot(folder, 1, log, "InventoryScreen");
    expectShown(inventory, kDesktopWidth, kDesktopHeight, "IS_title", false);
    expectShown(inventory, kDesktopWidth, kDesktopHeight, "IS_button_close", true);
    EXPECT_EQ(test::watchedPlace(inventory.log, "IS_button_close").point, Point2I(240 + 760, 212 + 10))
        << inventory.log;
    const Shot sheet = lastShot(folder, 1, log, "CharScreen");
    expectShown(sheet, kDesktopWidth, kDesktopHeight, "CS_title", false);
    expectShown(sheet, kDesktopWidth, kDesktopHeight, "CS_button_close", true);
    EXPECT_EQ(test::watchedPlace(sheet.log, "CS_button_close").point, Point2I(240 + 756, 212 + 10))
        << sheet.log;
    EXPECT_EQ(log.find("Unable to find function"), std::string::npos) << log;
}
} // namespace options_screen_size_program_test

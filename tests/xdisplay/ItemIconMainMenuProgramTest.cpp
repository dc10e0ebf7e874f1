// The play screen as a person uses it: the game program on a virtual X
// display shows a play view holding an item icon. A click on the icon runs
// its click action, and Escape, bound to the in-game main menu, puts the
// menu where the play view was; screenshots show the icon's picture and
// then the menu's fill.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/solidPng.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

namespace item_icon_main_menu_program_test
{
namespace fs = std::filesystem;

const ColorI kPlayFill(0, 90, 0), kMenuFill(120, 0, 120), kPicture(250, 200, 0);

const std::string kScript = test::screenShotScript() + R"(
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(PlayProfile) { modal = true; opaque = true; fillColor = "0 90 0 255"; border = 0; };
new GuiControlProfile(MenuProfile) { modal = true; opaque = true; fillColor = "120 0 120 255"; border = 0; };
new GuiControlProfile(IconProfile) { modal = true; border = 0; };

function iconClicked()
{
   echo("icon clicked");
   schedule(400, 0, shot, "play");
}
function shot(%name)
{
   screenShot(%name, "PNG");
   whenShotWritten(%name @ ".png", echo, "shot " @ %name);
}
function watchMenu()
{
   if (Canvas.getContent() == MainMenuGui.getId() && apmsGetWindowState("MainMenuGui"))
   {
      echo("menu shown");
      schedule(400, 0, takeShot, "menu", "");
      return;
   }
   schedule(100, 0, watchMenu);
}

new GuiCanvas(Canvas);
new GuiControl(PlayGui)
{
   profile = PlayProfile; extent = "800 600";
   new fbItemBitmapCtrl(PlayIcon)
   {
      profile = IconProfile; position = "100 100"; extent = "200 120"; bitmap = "pic";
      clickAction = "iconClicked();";
   };
};
new GuiControl(MainMenuGui) { profile = MenuProfile; extent = "800 600"; };
new ActionMap(moveMap);
moveMap.bindCmd(keyboard, "escape", "apmsToggleMainMenu();", "");
moveMap.push();
Canvas.setContent(PlayGui);
echo("ready");
schedule(100, 0, watchMenu);
schedule(90000, 0, quit);
)";

TEST(ItemIconMainMenuProgram, AClickOnTheIconAndEscapeToTheMainMenuOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to type at";

    const fs::path folder = test::freshFolder("vorlith_item_icon_menu");
    test::writeFile(folder / "icon.cs", kScript);
    test::writeFile(folder / "pic.png", test::solidPngBytes(20, 20, kPicture));
    const fs::path output = folder / "shots";
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("icon.cs '-USER_PATH=" + output.string() + "/'") +
            "wait_for() { for j in $(seq 50); do grep -qs \"^$1\" out.txt && return; sleep 0.1; done; }\n"
            "if [ -n \"$w\" ]; then\n"
            // A loaded machine may lose a click or a key sent too early: each
            // is tried again.
            "  for i in $(seq 10); do xdotool mousemove --window $w 200 160; sleep 0.2; "
            "xdotool click --window $w 1; wait_for 'shot play'; grep -qs '^shot play' out.txt && break; done\n"
            "  for i in $(seq 20); do\n"
            "    timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w Escape\n"
            "    wait_for 'shot menu'; grep -qs '^shot menu' out.txt && break\n"
            "  done\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    for (const char* line : {"icon clicked", "shot play", "menu shown", "shot menu", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const std::unique_ptr<GBitmap> play = test::readCanvasPicture(output / "play.png");
    const std::unique_ptr<GBitmap> menu = test::readCanvasPicture(output / "menu.png");
    ASSERT_TRUE(play && menu) << run.output;
    // The 20-pixel picture fitted into 200 x 120: 120 x 120 in the middle.
    test::expectCanvasPixel(*play, 200, 160, kPicture, "the icon's picture");
    test::expectCanvasPixel(*play, 120, 160, kPlayFill, "beside the fitted picture");
    test::expectCanvasPixel(*play, 500, 400, kPlayFill, "the play view");
    test::expectCanvasPixel(*menu, 200, 160, kMenuFill, "the menu over the icon");
    test::expectCanvasPixel(*menu, 500, 400, kMenuFill, "the menu over the play view");
    fs::remove_all(folder);
}
} // namespace item_icon_main_menu_program_test

// The GUI draws the same pixels as the pictures kept in tests/data/app/guiPixels:
// the title screen, a screen of 1,344 buttons of the game's own profiles and
// art, and the play screen's HUD over the crypt under each lighting system,
// each drawn by the program in a copy of the built game folder on OpenGL
// (SDL's offscreen driver, Mesa's llvmpipe where there is no card). A
// channel may differ by one level. The pictures were taken of draws made one
// by one; set QUENOR_REGENERATE_SHOTS=1 to take them again from this build
// (after a change of the shown content, and then look at each).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/shotWrittenScript.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace gui_pixels_test
{
namespace fs = std::filesystem;

/// The title screen as the game opens on it, then a screen of buttons and
/// bitmap buttons: "title.png" and "buttons.png".
const char kButtonScript[] = R"(
function shootTitle() { screenShot("title", "PNG"); whenShotWritten("title.png", showButtons); }
function showButtons()
{
   %screen = new GuiControl(ButtonScreen) { profile = QvPanelProfile; extent = Canvas.getExtent(); };
   for (%i = 0; %i < 32 * 42; %i++)
   {
      %place = (%i % 32) * 25 SPC mFloor(%i / 32) * 14;
      if (%i % 2 == 0)
         %screen.add(new GuiButtonCtrl() { profile = QvTinyButtonProfile; position = %place; extent = "24 13";
            text = "OK"; });
      else
         %screen.add(new GuiBitmapButtonCtrl() { profile = QvClearProfile; position = %place; extent = "24 13";
            bitmap = "art/gui/hud/attack"; });
   }
   Canvas.setContent(ButtonScreen);
   schedule(500, 0, shootButtons);
}
function shootButtons() { screenShot("buttons", "PNG"); whenShotWritten("buttons.png", quit); }
schedule(500, 0, shootTitle);
)";

/// The play screen over the level once it is shown, in the game's fixed
/// steps of time: "hud.png".
const char kHudScript[] = R"(
$timeAdvance = 16;
function hudShown() { showPlayScreen(); schedule(1000, 0, shootHud); }
function shootHud() { screenShot("hud", "PNG"); whenShotWritten("hud.png", quit); }
whenLevelShown(hudShown);
)";

struct Shots
{
    test::ProgramRun run;
    fs::path folder;
    std::string skipReason;
};

/// Runs "vorlith main.cs ARGUMENTS -play pixels.cs" with the script in a
/// copy of the built game folder; the shots lie in its user data folder.
Shots runShots(const std::string& tag, const std::string& arguments, const std::string& script)
{
    Shots shots;
    if (!test::imageMagickPresent())
    {
        shots.skipReason = "ImageMagick's convert is not installed: the shots cannot be read";
        return shots;
    }
    shots.folder = test::builtGameCopy(tag);
    test::writeFile(shots.folder / "pixels.cs",
                    std::string(test::kWhenShotWritten) + test::levelShownScript() + script);
    shots.run = test::runProgram(shots.folder, "main.cs " + arguments + " -play pixels.cs",
                                 "SDL_VIDEODRIVER=offscreen timeout -k 10 170 ");
    shots.skipReason = test::virtualDisplaySkipReason(shots.run);
    return shots;
}

/// The pixels of the shot against the kept picture of the name: every
/// channel within one level.
void expectKeptPixels(const Shots& shots, const std::string& shot, const std::string& kept)
{
    SCOPED_TRACE(kept);
    const fs::path taken = shots.folder / "My Games" / "Vorlith" / (shot + ".png");
    const fs::path picture = fs::path(test::dataFolder()) / "app" / "guiPixels" / (kept + ".png");
    if (std::getenv("QUENOR_REGENERATE_SHOTS"))
    {
        std::error_code error;
        fs::copy_file(taken, picture, fs::copy_options::overwrite_existing, error);
        ASSERT_FALSE(error) << error.message();
    }
    const auto now = test::readRgbImage(taken);
    const auto before = test::readRgbImage(picture);
    ASSERT_TRUE(now.has_value()) << shots.run.output;
    ASSERT_TRUE(before.has_value());
    ASSERT_EQ(now->width, before->width);
    ASSERT_EQ(now->height, before->height);
    int differing = 0;
    for (std::size_t i = 0; i < now->rgb.size(); ++i)
    {
        const int a = static_cast<unsigned char>(now->rgb[i]), b = static_cast<unsigned char>(before->rgb[i]);
        if (std::abs(a - b) > 1 && differing++ < 10)
        {
            const std::size_t pixel = i / 3;
            ADD_FAILURE() << "pixel " << pixel % std::size_t(now->width) << ","
                          << pixel / std::size_t(now->width) << " channel " << i % 3 << ": " << a << " now, "
                          << b << " before";
        }
    }
    EXPECT_EQ(differing, 0);
}

void removeShots(const Shots& shots)
{
    std::error_code error;
    fs::remove_all(shots.folder, error);
}

TEST(VorlithGuiPixels, TheTitleAndAScreenOfButtonsDrawTheirKeptPixels)
{
    const Shots shots = runShots("vorlith_gui_pixels_buttons", "", kButtonScript);
    if (!shots.skipReason.empty())
        GTEST_SKIP() << shots.skipReason;
    EXPECT_EQ(shots.run.status, 0) << shots.run.output;
    expectKeptPixels(shots, "title", "title");
    expectKeptPixels(shots, "buttons", "buttons");
    removeShots(shots);
}

TEST(VorlithGuiPixels, TheHudOverTheCryptDrawsItsKeptPixelsUnderEachLighting)
{
    for (const char* lighting : {"basic", "advanced"})
    {
        SCOPED_TRACE(lighting);
        const Shots shots = runShots(std::string("vorlith_gui_pixels_hud_") + lighting,
                                     std::string("-level crypt -lighting ") + lighting, kHudScript);
        if (!shots.skipReason.empty())
            GTEST_SKIP() << shots.skipReason;
        EXPECT_EQ(shots.run.status, 0) << shots.run.output;
        EXPECT_EQ(shots.run.output.find("level not shown"), std::string::npos) << shots.run.output;
        expectKeptPixels(shots, "hud", std::string("hud_") + lighting);
        removeShots(shots);
    }
}
} // namespace gui_pixels_test

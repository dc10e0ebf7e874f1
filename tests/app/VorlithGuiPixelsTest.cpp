// The GUI draws the same pixels as the pictures kept in tests/data/app/guiPixels:
// the title screen, a screen of 1,344 buttons of the game's own profiles and
// art, and the play screen's HUD over the crypt under each lighting system,
// each drawn by the program in a copy of the built game folder on OpenGL
// (SDL's offscreen driver, Mesa's llvmpipe where there is no card). A
// channel may differ by one level; in the 3D view under the HUD, where the
// crypt's characters animate, a thousand or so pixels may differ more. The
// pictures were taken while the draw helper batched only consecutive draws;
// set QUENOR_REGENERATE_SHOTS=1 to take them again from this build (after a
// change of the shown content, and then look at each).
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
/// steps of time, at eight seconds of the game's time, once the view's
/// camera has risen to its place: "hud.png". The lights' animations follow
/// the game's time, so a shot at a fixed time after the level is shown,
/// which a busy machine reaches at another time of the game, catches them
/// in another phase.
const char kHudScript[] = R"(
$timeAdvance = 16;
function hudShown() { showPlayScreen(); whenCameraStill("", 0, 0); }
function whenCameraStill(%last, %still, %tries)
{
   %now = LocalClient.getControlObject().getTransform();
   %still = %now $= %last ? %still + 1 : 0;
   if (%still >= 10 || %tries >= 1200)
   {
      if (getSimTime() >= 8000)
         echo("camera still only after eight seconds of the game");
      return schedule(8000 - getSimTime(), 0, shootHud);
   }
   schedule(50, 0, whenCameraStill, %now, %still, %tries + 1);
}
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

/// Where the 3D view shows through the play screen's controls: above the
/// panel, outside the message box and the party's buttons (the party stands
/// in view around and below them). The characters standing in the crypt
/// play their animations from when each was made, which the game's time
/// does not fix, so a few of their pixels may differ there.
bool inThe3dView(std::size_t x, std::size_t y)
{
    const bool messageBox = x >= 540 && x < 795 && y >= 337 && y < 435;
    const bool partyButtons = x < 381 && y >= 440 && y < 473;
    return y < 480 && !messageBox && !partyButtons;
}

/// The pixels of the shot against the kept picture of the name: every
/// channel within one level, but for at most looseBudget pixels where
/// loose(x, y) holds.
void expectKeptPixels(const Shots& shots, const std::string& shot, const std::string& kept,
                      bool (*loose)(std::size_t, std::size_t) = nullptr, int looseBudget = 0)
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
    int differing = 0, looseDiffering = 0;
    const std::size_t width = std::size_t(now->width);
    for (std::size_t pixel = 0; pixel < now->rgb.size() / 3; ++pixel)
    {
        const std::size_t x = pixel % width, y = pixel / width;
        bool differs = false;
        for (std::size_t c = 0; c < 3; ++c)
        {
            const int a = static_cast<unsigned char>(now->rgb[pixel * 3 + c]);
            const int b = static_cast<unsigned char>(before->rgb[pixel * 3 + c]);
            if (std::abs(a - b) <= 1)
                continue;
            differs = true;
            if (!(loose && loose(x, y)) && differing < 10)
            {
                ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << a << " now, " << b
                              << " before";
            }
        }
        if (!differs)
            continue;
        if (loose && loose(x, y))
            ++looseDiffering;
        else
            ++differing;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_LE(looseDiffering, looseBudget);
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
        EXPECT_EQ(shots.run.output.find("camera still only after"), std::string::npos) << shots.run.output;
        // The animations of the party, in view by the start room's door,
        // and of a character or two further off: a thousand pixels or so.
        expectKeptPixels(shots, "hud", std::string("hud_") + lighting, inThe3dView, 3000);
        removeShots(shots);
    }
}
} // namespace gui_pixels_test

// The game's screens along a new player's path, shown headless: one run of
// the program on OpenGL (SDL's offscreen driver, Mesa's llvmpipe where there
// is no card) from the title screen through making the character into the
// crypt and its inventory, dialogue, fight, loot, save and load and stairs
// back to the title screen. The steps are taken by script calls, so this
// checks what each screen shows (the fight's queue of cards and the save
// screen among them) and that the log names nothing missing; the same path
// taken by the pointer and keys alone is NewUserProgram's.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/testPaths.h"

namespace game_content_new_user_test
{
namespace fs = std::filesystem;

constexpr int kShotWidth = 800;
constexpr int kShotHeight = 600;

using ShotPixel = std::array<int, 3>;

/// The pixels of a screenshot, row by row; empty when it cannot be read.
std::vector<ShotPixel> shotPixels(const fs::path& png)
{
    std::vector<ShotPixel> pixels;
    const std::optional<test::RgbImage> image = test::readRgbImage(png);
    if (!image || image->width != kShotWidth || image->height != kShotHeight)
        return pixels;
    pixels.resize(std::size_t(kShotWidth) * kShotHeight);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            pixels[i][c] = static_cast<std::uint8_t>(image->rgb[i * 3 + c]);
    return pixels;
}

/// Pixels of the rectangle bright enough to be text on a dark panel.
int brightPixels(const std::vector<ShotPixel>& pixels, int left, int top, int width, int height)
{
    int count = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
        {
            const ShotPixel& p = pixels[std::size_t(y) * kShotWidth + x];
            if (p[0] + p[1] + p[2] > 450)
                ++count;
        }
    return count;
}

/// Pixels of the rectangle within 3 of the colour.
int pixelsOfColour(const std::vector<ShotPixel>& pixels, int left, int top, int width, int height,
                   const ShotPixel& colour)
{
    int count = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
        {
            const ShotPixel& p = pixels[std::size_t(y) * kShotWidth + x];
            if (std::abs(p[0] - colour[0]) <= 3 && std::abs(p[1] - colour[1]) <= 3 && std::abs(p[2] - colour[2]) <= 3)
                ++count;
        }
    return count;
}

/// The columns of the rectangle holding at least three pixels of the colour.
int columnsOfColour(const std::vector<ShotPixel>& pixels, int left, int top, int width, int height,
                    const ShotPixel& colour)
{
    int count = 0;
    for (int x = left; x < left + width; ++x)
        count += pixelsOfColour(pixels, x, top, 1, height, colour) >= 3 ? 1 : 0;
    return count;
}

/// The words of a log line that tell of something the screens looked for
/// and did not find, and the lines allowed to hold them.
std::vector<std::string> missingThingLines(const std::string& output, const fs::path& allowFile)
{
    std::vector<std::string> allowed;
    std::ifstream allow(allowFile);
    for (std::string line; std::getline(allow, line);)
        if (!line.empty() && line[0] != '#')
            allowed.push_back(line);
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        bool suspect = false;
        for (const char* word : {"not found", "Unknown command", "Unable to find", "couldn't find", "can't find",
                                 "doesn't exist", "is empty"})
            suspect = suspect || line.find(word) != std::string::npos;
        bool listed = false;
        for (const std::string& text : allowed)
            listed = listed || line.find(text) != std::string::npos;
        if (suspect && !listed)
            found.push_back(line);
    }
    return found;
}

TEST(GameContentNewUserProgram, TheTitleScreenCreationThePlayViewAndTheCryptAsANewPlayerMeetsThem)
{
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the shots cannot be read";
    const fs::path folder = test::builtGameCopy("content_new_user");
    fs::copy_file(fs::path(test::dataFolder()) / "content" / "newUser.cs", folder / "newUser.cs");
    const test::ProgramRun run =
        test::runProgram(folder, "main.cs -play newUser.cs", "SDL_VIDEODRIVER=offscreen timeout -k 10 240 ");
    const std::string skip = test::virtualDisplaySkipReason(run);
    if (!skip.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    EXPECT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> missing =
        test::linesMissingInOrder(run.output, fs::path(test::dataFolder()) / "content" / "newUser.out");
    EXPECT_TRUE(missing.empty()) << "first missing: " << (missing.empty() ? "" : missing.front()) << "\n"
                                 << run.output;
    const std::vector<std::string> faults =
        missingThingLines(run.output, fs::path(test::dataFolder()) / "content" / "newUser.allowed");
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults.front()) << "\n" << run.output;

    // The buttons' fill on the title screen and creation, the panel behind
    // the creation screen and along the play view's bottom.
    const ShotPixel button{90, 74, 56}, panel{36, 30, 24};
    const fs::path shots = folder / "My Games" / "Vorlith";
    const std::vector<ShotPixel> menu = shotPixels(shots / "newUserMenu.png");
    ASSERT_FALSE(menu.empty()) << "no title screenshot\n" << run.output;
    EXPECT_GT(pixelsOfColour(menu, 302, 242, 196, 36, button), 2000) << "the New game button";
    const std::vector<ShotPixel> creation = shotPixels(shots / "newUserCreation.png");
    ASSERT_FALSE(creation.empty()) << "no creation screenshot";
    EXPECT_GT(pixelsOfColour(creation, 0, 0, 800, 600, panel), 100000) << "the creation screen's panel";
    EXPECT_GT(pixelsOfColour(creation, 622, 552, 156, 32, button), 1500) << "the Finish button";
    const std::vector<ShotPixel> play = shotPixels(shots / "newUserPlay.png");
    ASSERT_FALSE(play.empty()) << "no play screenshot";
    EXPECT_GT(pixelsOfColour(play, 0, 482, 800, 116, panel), 20000) << "the main panel";
    EXPECT_LT(pixelsOfColour(play, 0, 0, 800, 470, panel), 20000) << "the level shows above the panel";
    const std::vector<ShotPixel> inventory = shotPixels(shots / "newUserInventory.png");
    ASSERT_FALSE(inventory.empty()) << "no inventory screenshot";
    EXPECT_GT(pixelsOfColour(inventory, 0, 0, 800, 600, panel), 200000) << "the inventory's panel";
    EXPECT_GT(brightPixels(inventory, 0, 400, 170, 160), 400) << "the stats' names";
    // The chest's list on the loot screen: its two potions in the first
    // row, its arrows in the second, and nothing under them.
    const std::vector<ShotPixel> chest = shotPixels(shots / "newUserChest.png");
    ASSERT_FALSE(chest.empty()) << "no chest screenshot";
    const ShotPixel potion{179, 45, 45}, arrows{134, 101, 67};
    EXPECT_GT(pixelsOfColour(chest, 0, 0, 800, 600, panel), 100000) << "the loot screen's panel";
    EXPECT_GT(pixelsOfColour(chest, 416, 80, 368, 150, potion), 800) << "the chest's potions";
    EXPECT_GT(pixelsOfColour(chest, 416, 230, 368, 150, arrows), 1000) << "the chest's arrows";
    EXPECT_EQ(pixelsOfColour(chest, 416, 380, 368, 100, potion) + pixelsOfColour(chest, 416, 380, 368, 100, arrows), 0)
        << "a third entry in the chest's list";
    // The combat queue along the top: a card per fighter, 60 pixels wide,
    // each showing its fill between its borders under the fighter's
    // portrait, and nothing of the clear colour between them.
    const std::vector<ShotPixel> combat = shotPixels(shots / "newUserCombat.png");
    ASSERT_FALSE(combat.empty()) << "no combat screenshot";
    const ShotPixel card{28, 24, 20}, clear{0, 0, 0};
    const int cardColumns = columnsOfColour(combat, 0, 60, 800, 18, card);
    EXPECT_NEAR(cardColumns, 8 * 58, 8) << "eight cards of 58 columns between their borders";
    EXPECT_EQ(pixelsOfColour(combat, 190, 8, 410, 80, clear), 0) << "a gap in the queue";
    int portraits = 0;
    for (int y = 8; y < 56; ++y)
        for (int x = 0; x < kShotWidth; ++x)
        {
            const ShotPixel& p = combat[std::size_t(y) * kShotWidth + x];
            portraits += p[0] + p[1] + p[2] > 120 ? 1 : 0;
        }
    EXPECT_GT(portraits, 7 * 60 * 48 * 9 / 10) << "the fighters' portraits on the cards";
    // The save screen with "demo" chosen: the newest entry of the
    // character's group filled as chosen and its title written in it, the
    // older entries left on the group's fill, the buttons beside.
    const std::vector<ShotPixel> saves = shotPixels(shots / "newUserSaveLoad.png");
    ASSERT_FALSE(saves.empty()) << "no save screen screenshot";
    const ShotPixel chosen{24, 20, 16}, group{44, 36, 28};
    EXPECT_GT(pixelsOfColour(saves, 0, 0, 800, 600, panel), 150000) << "the save screen's panel";
    EXPECT_GT(pixelsOfColour(saves, 18, 72, 488, 68, chosen), 25000) << "the chosen entry";
    EXPECT_GT(brightPixels(saves, 20, 80, 60, 16), 30) << "the title demo";
    EXPECT_GT(pixelsOfColour(saves, 18, 146, 488, 140, group), 40000) << "the older entries";
    EXPECT_LT(pixelsOfColour(saves, 18, 146, 488, 140, chosen), 1000) << "a second chosen entry";
    EXPECT_GT(pixelsOfColour(saves, 556, 116, 228, 124, button), 15000) << "the save, load and delete buttons";
    fs::remove_all(folder);
}
} // namespace game_content_new_user_test

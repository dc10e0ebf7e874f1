// The game as a new player meets it, by hand: the program as shipped
// (`vorlith main.cs` in a copy of the built game folder) on a virtual X
// display, driven by the pointer and the keys alone. A watching script in
// the game reads what the screens show and asks for the next input as one
// "input N ..." line; the drive script outside performs each asked input
// once with xdotool (a press, a move, a release, a key, typed text) at
// canvas points. Nothing runs a control's command, unlocks, teleports or
// aims a menu: from the title screen through creation (a woman chosen by
// the Female button, a typed name, the points spent by the screen's "+"
// buttons) into the crypt, the view
// flattened and tilted straight down by its keys, the locked door hovered
// and opened, the inventory's drag and item menu, the hermit's menu, a talk
// and its answers, the west room's chest opened and emptied, a save, Escape
// and Quit to title, Load game and the saved game on screen, the stairs
// down into the cellar and up again by clicks on their steps, then the bows
// loaded from their hand slots' menus and a quick save by its key before
// the guard room, the room entered by a right click, the archer taken by
// her party button and placed in its doorway by the tiles the placement
// marks, and its fight won by clicking attacks and ending turns (fought
// again from the quick save, by its key, while the leader falls, the bows'
// shots told; each turn named over the view, a Space just as a turn begins
// not taken, the in-game menu holding a bandit's turn, another member's
// party button pressed in a member's turn not taken and told why), the
// room told clear, a bandit's body searched and a thing taken from it, the
// stairs out found by their name and taken to the end box, and the title
// again after it. On a busy machine an input asked again after its screen
// had closed is undone as a player would (the in-game menu it opened
// resumed, a save's name that lost keys typed again).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace new_user_program_test
{
namespace fs = std::filesystem;

using Pixel = std::array<int, 3>;

/// A screenshot at the canvas's own size, which is the virtual display's.
struct Shot
{
    int width = 0, height = 0;
    std::vector<Pixel> pixels;
    bool empty() const { return pixels.empty(); }
    const Pixel& at(int x, int y) const
    {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

Shot readShot(const fs::path& png)
{
    Shot shot;
    const std::optional<test::RgbImage> image = test::readRgbImage(png);
    if (!image || image->width <= 0 || image->height <= 0)
        return shot;
    shot.width = image->width;
    shot.height = image->height;
    shot.pixels.resize(std::size_t(shot.width) * std::size_t(shot.height));
    for (std::size_t i = 0; i < shot.pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            shot.pixels[i][c] = static_cast<std::uint8_t>(image->rgb[i * 3 + c]);
    return shot;
}

struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
};

/// Pixels of the rectangle (clipped to the shot) bright enough to be text
/// on the game's dark panels.
int brightPixels(const Shot& shot, const Rect& r)
{
    int count = 0;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, shot.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, shot.width); ++x)
        {
            const Pixel& p = shot.at(x, y);
            count += p[0] + p[1] + p[2] > 450 ? 1 : 0;
        }
    return count;
}

/// Pixels of the rectangle within 3 of the colour.
int pixelsOfColour(const Shot& shot, const Rect& r, const Pixel& colour)
{
    int count = 0;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, shot.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, shot.width); ++x)
        {
            const Pixel& p = shot.at(x, y);
            count += std::abs(p[0] - colour[0]) <= 3 && std::abs(p[1] - colour[1]) <= 3 &&
                             std::abs(p[2] - colour[2]) <= 3
                         ? 1
                         : 0;
        }
    return count;
}

/// The rows of text in the rectangle drawn with the colour (within 3): runs
/// of pixel rows holding it, told apart by rows without it.
int textRowsOfColour(const Shot& shot, const Rect& r, const Pixel& colour)
{
    int rows = 0;
    bool inRow = false;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, shot.height); ++y)
    {
        const bool inked = pixelsOfColour(shot, Rect{r.x, y, r.w, 1}, colour) >= 2;
        rows += inked && !inRow ? 1 : 0;
        inRow = inked;
    }
    return rows;
}

/// The rows of text of the colour in the rectangle of shot that are gone in
/// later, the same view: counted as textRowsOfColour counts them.
int textRowsGone(const Shot& shot, const Shot& later, const Rect& r, const Pixel& colour)
{
    int rows = 0;
    bool inRow = false;
    for (int y = std::max(r.y, 0); y < std::min({r.y + r.h, shot.height, later.height}); ++y)
    {
        const Rect line{r.x, y, r.w, 1};
        const bool gone = pixelsOfColour(shot, line, colour) >= 2 && pixelsOfColour(later, line, colour) < 2;
        rows += gone && !inRow ? 1 : 0;
        inRow = gone;
    }
    return rows;
}

/// The "newuser rect NAME x y w h" lines of the run, by name (the last of
/// each).
std::map<std::string, Rect> rectsOf(const std::string& output)
{
    std::map<std::string, Rect> rects;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        char name[64] = {};
        Rect r;
        if (std::sscanf(line.c_str(), "newuser rect %63s %d %d %d %d", name, &r.x, &r.y, &r.w, &r.h) == 5)
            rects[name] = r;
    }
    return rects;
}

/// The text after "newuser PREFIX" on the run's last such line, "" when
/// none.
std::string said(const std::string& output, const std::string& prefix)
{
    const std::string key = "\nnewuser " + prefix;
    const std::size_t at = output.rfind(key);
    if (at == std::string::npos)
        return "";
    const std::size_t end = output.find('\n', at + 1);
    return output.substr(at + key.size(),
                         end == std::string::npos ? std::string::npos : end - at - key.size());
}

/// The line with every run of digits written as N.
std::string digitsAsN(const std::string& line)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i)
    {
        if (line[i] >= '0' && line[i] <= '9')
        {
            out += 'N';
            while (i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9')
                ++i;
        }
        else
            out += line[i];
    }
    return out;
}

/// The lines of the run's log that are not on the allow-list, whose
/// entries are whole lines with their digits written as N, or the start of
/// lines when they end in '*'.
std::vector<std::string> unlistedLines(const std::string& output, const fs::path& allowFile)
{
    std::vector<std::string> whole, starts;
    std::ifstream allow(allowFile);
    for (std::string line; std::getline(allow, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.back() == '*')
            starts.push_back(line.substr(0, line.size() - 1));
        else
            whole.push_back(line);
    }
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.empty())
            continue;
        const std::string shape = digitsAsN(line);
        bool listed = std::find(whole.begin(), whole.end(), shape) != whole.end();
        for (const std::string& start : starts)
            listed = listed || shape.compare(0, start.size(), start) == 0;
        if (!listed)
            found.push_back(line);
    }
    return found;
}

/// The drive script's loop: each new "input N WHAT ..." line of the game's
/// output is done once, in order. A key goes to the focused window; the
/// pointer rests on its point a moment before a press, as a hand does.
std::string inputLoop()
{
    return "last=0\n"
           "while kill -0 $p 2>/dev/null; do\n"
           "  line=$(grep -a '^input ' out.txt | tail -1)\n"
           "  n=$(echo \"$line\" | cut -d' ' -f2)\n"
           "  if [ -n \"$n\" ] && [ \"$n\" != \"$last\" ]; then\n"
           "    last=$n\n"
           "    set -- $(echo \"$line\" | cut -d' ' -f3-)\n"
           "    what=$1; shift\n"
           "    echo \"hands $n $(date +%s.%N) $what $*\" >> hands.txt\n"
           "    case $what in\n"
           "      click) xdotool mousemove --window $w $1 $2; sleep 0.15; xdotool click --window $w 1 ;;\n"
           "      rclick) xdotool mousemove --window $w $1 $2; sleep 0.15; xdotool click --window $w 3 ;;\n"
           "      move) xdotool mousemove --window $w $1 $2 ;;\n"
           "      drag) drag $1 $2 $3 $4 ;;\n"
           "      key) timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w \"$@\" ;;\n"
           "      hold) timeout 5 xdotool windowfocus --sync $w; xdotool keydown --window $w $1; sleep $2; "
           "xdotool keyup --window $w $1 ;;\n"
           "      wheel) xdotool mousemove --window $w $1 $2; sleep 0.15; b=5; [ \"$3\" = up ] && b=4; "
           "for k in $(seq $4); do xdotool click --window $w $b; sleep 0.2; done ;;\n"
           "      type) timeout 5 xdotool windowfocus --sync $w; xdotool type --window $w --delay 120 \"$*\" "
           ";;\n"
           "    esac\n"
           "  fi\n"
           "  sleep 0.1\n"
           "done\n";
}

TEST(NewUserProgram, FromTheTitleIntoTheCryptAndBackByPointerAndKeysAlone)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the shots cannot be read";
    test::TempFolder folder(test::builtGameCopy("vorlith_new_user"), test::TempFolder::KeptIfFailed);
    fs::copy_file(fs::path(test::dataFolder()) / "xdisplay" / "newUserPlayer.cs",
                  folder / "newUserPlayer.cs");
    // The dice are dealt from a fixed seed rather than the clock, so that a
    // run's rolls follow from its moves; the moves still follow the frames'
    // timing, so the fight is now and then lost and fought again. A
    // player's machine has a sound device: OpenAL Soft's null output.
    test::writeFile(folder / "drive.sh",
                    "export ALSOFT_DRIVERS=null\n" +
                        test::xdisplayDriveStart("main.cs -play newUserPlayer.cs -seed 1") +
                        test::xdisplayDragFunctions() + "if [ -n \"$w\" ]; then\n" + inputLoop() + "fi\n" +
                        test::xdisplayDriveEnd());
    std::string skip;
    // However the fight's dice fall, the run ends within eleven minutes:
    // the watching script fights again from the quick save only while it
    // has the time; a run past its limit is cut off and fails.
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 650, skip);
    ASSERT_TRUE(run.status != 124 && run.status != 137) << "the run went past its limit\n" << run.output;
    if (!skip.empty())
        GTEST_SKIP() << skip;
    const std::string& out = run.output;
    EXPECT_TRUE(test::hasLine(out, "status=0")) << out;
    EXPECT_EQ(out.find("newuser stuck at"), std::string::npos) << out;
    for (const char* step :
         {"title",        "creation",     "typed",      "crypt",       "tiltView",       "doorHover",
          "doorOpen",     "inventory",    "drag",       "itemMenu",    "closeInventory", "toHermit",
          "hermitMenu",   "closeMenu",    "talk",       "answers",     "toGuardDoor",    "loadBows",
          "quickSave",    "guardDoor",    "guardRoom",  "fight",       "lootBody",       "toStairsOut",
          "stairsOut",    "endBox",       "toChest",
          "chest",        "emptyChest",   "save",       "inGameMenu",  "quitToTitle",    "loadFromTitle",
          "loaded",       "toStairsDown", "stairsDown", "stairsUp",    "toTitle",        "backAtTitle",
          "newGameAgain", "typedAgain",   "cryptAgain", "loadedAgain", "talkAgain",      "endTalk"})
        EXPECT_TRUE(test::hasLine(out, std::string("newuser step ") + step)) << step << "\n" << out;

    // What the steps found on the screens.
    EXPECT_NE(said(out, "door hover at ").find("locked 1"), std::string::npos) << out;
    EXPECT_EQ(said(out, "equipped "), "sword") << out;
    EXPECT_EQ(said(out, "hand "), "sword") << out;
    EXPECT_TRUE(test::hasLine(out, "newuser escape left the inventory open")) << "Escape in the item's menu";
    const std::string menu = said(out, "menu ");
    EXPECT_GT(menu.size(), 4u) << "the item menu's words: " << menu;
    EXPECT_EQ(menu.find("inv_usage_string"), std::string::npos) << menu;
    EXPECT_NE(said(out, "dialogue ").find("Osric"), std::string::npos) << out;
    EXPECT_NE(said(out, "answered ").find("key 1"), std::string::npos) << "the hermit's key\n" << out;
    // Page Down flattened the view and Page Up tilted it straight down.
    int tiltFirst = 0, tiltFlat = 0, tiltSteep = 0;
    ASSERT_EQ(std::sscanf(said(out, "tilt ").c_str(), "%d %d %d", &tiltFirst, &tiltFlat, &tiltSteep), 3)
        << out;
    EXPECT_LT(tiltFlat, tiltFirst);
    EXPECT_GE(tiltSteep, 85);
    // The stairs by clicks on their steps: down into the cellar, on one of
    // the tiles the stairs lead to, and up again into the west room, each
    // time with the whole party on the leader's floor.
    const struct
    {
        const char* report;
        int height;
        std::vector<std::pair<int, int>> tiles;
    } kStairs[] = {{"cellar at ", -4, {{11, 23}, {12, 22}, {12, 24}, {13, 23}}},
                   {"back up at ", 0, {{15, 18}, {15, 17}, {14, 17}, {15, 19}}}};
    EXPECT_EQ(said(out, "stairs cursor "), "Stairs Stairs text Stairs down to the cellar") << out;
    for (const auto& stairs : kStairs)
    {
        SCOPED_TRACE(stairs.report);
        int x = 0, y = 0, height = 0, with = 0, party = 0;
        char level[32] = {};
        ASSERT_EQ(std::sscanf(said(out, stairs.report).c_str(), "%d %d height %d level %31s party %d of %d",
                              &x, &y, &height, level, &with, &party),
                  6)
            << out;
        EXPECT_NE(std::find(stairs.tiles.begin(), stairs.tiles.end(), std::pair<int, int>(x, y)),
                  stairs.tiles.end())
            << x << " " << y;
        EXPECT_EQ(height, stairs.height);
        EXPECT_STREQ(level, "crypt");
        EXPECT_GE(party, 3) << "the three who woke in the crypt, and one who joined";
        EXPECT_EQ(with, party) << "the party left behind";
    }
    // One right click on the guard room's floor walked the leader in.
    int roomX = 0, roomY = 0;
    ASSERT_EQ(std::sscanf(said(out, "guard room at ").c_str(), "%d %d", &roomX, &roomY), 2) << out;
    EXPECT_GE(roomX, 17);
    EXPECT_GE(roomY, 18);
    // The fight by clicks: blows struck on the party's turns, each turn
    // ended by the button, the fight fought again from the quick save when
    // the leader fell, until the bandits are down and the leader stands.
    EXPECT_TRUE(test::hasLine(out, "newuser quick saved before the guard room")) << out;
    // The creation's "+" presses spent every stat point (strength to 9,
    // dexterity and constitution to 8) and raised the sword's training;
    // each bow took its arrows from its hand slot's menu before the door.
    int strength = 0, dexterity = 0, constitution = 0, sword = 0, statsLeft = -1;
    ASSERT_EQ(std::sscanf(said(out, "creation stats ").c_str(), "%d %d %d sword %d dodge %*d left %d",
                          &strength, &dexterity, &constitution, &sword, &statsLeft),
              5)
        << out;
    EXPECT_EQ(said(out, "creation gender "), "female 1 circlet 1") << "the Female button pressed";
    EXPECT_EQ(strength, 9);
    EXPECT_EQ(dexterity, 8);
    EXPECT_EQ(constitution, 8);
    EXPECT_GT(sword, 1);
    EXPECT_EQ(statsLeft, 0);
    const std::string bows = said(out, "bows loaded ");
    EXPECT_NE(bows.find("102:Reload"), std::string::npos) << bows;
    EXPECT_NE(bows.find("104:Reload"), std::string::npos) << bows;
    int won = 0, turns = 0, blows = 0, tries = 0;
    ASSERT_EQ(std::sscanf(said(out, "fight won ").c_str(), "%d turns %d blows %d hp %*d tries %d", &won,
                          &turns, &blows, &tries),
              4)
        << out;
    std::printf("the guard room's fight: won %d in try %d, %d turns, %d blows\n", won, tries, turns, blows);
    EXPECT_EQ(won, 1) << out;
    if (tries > 1)
    {
        EXPECT_NE(out.find("the in-game menu by Escape"), std::string::npos)
            << "Escape after the quick load\n"
            << out;
    }
    EXPECT_GE(turns, 2);
    EXPECT_GE(blows, 2);
    // The guard room told clear as its last bandit fell, and the fight's
    // end told.
    EXPECT_EQ(said(out, "fight end told "), "clear 1 over 1") << out;
    // The stairs out found by their name beside the pointer, and a click on
    // them took the party to the end box.
    EXPECT_EQ(said(out, "stairs out cursor "), "Stairs text Stairs down out of the crypt") << out;
    const std::string endBox = said(out, "end box ");
    EXPECT_EQ(endBox.rfind("The stairs down | ", 0), 0u) << endBox;
    EXPECT_NE(endBox.find("Here the journey ends"), std::string::npos) << endBox;
    // The archers' bows, clicked at the bandits by hand: at least one shot
    // landed, told in the text box as a hit with its damage.
    int bowShots = 0, landed = 0;
    ASSERT_EQ(std::sscanf(said(out, "bow shots ").c_str(), "%d landed %d", &bowShots, &landed), 2) << out;
    EXPECT_GE(landed, 1) << bowShots << " shots";
    // A bandit's body searched by a click on it after the fight: the first
    // thing it carried (a bandit's axe, or the bow of the archer whose body
    // lay under the pointer) chosen and taken by Transfer, after which the
    // party's list shows one more of it, the leader carries it and the
    // body's list is one shorter; the screen then closed by its X.
    {
        char icon[32] = {};
        int listedBefore = 0, listedAfter = 0, carriedBefore = 0, carriedAfter = 0, bodyBefore = 0,
            bodyAfter = 0;
        ASSERT_EQ(std::sscanf(said(out, "body looted ").c_str(),
                              "%31s listed %d to %d carried %d to %d body %d to %d", icon, &listedBefore,
                              &listedAfter, &carriedBefore, &carriedAfter, &bodyBefore, &bodyAfter),
                  7)
            << out;
        EXPECT_TRUE(std::string(icon) == "axe" || std::string(icon) == "bow") << icon;
        EXPECT_EQ(listedAfter, listedBefore + 1);
        EXPECT_EQ(carriedAfter, carriedBefore + 1);
        EXPECT_EQ(bodyAfter, bodyBefore - 1);
    }
    EXPECT_EQ(said(out, "chest lists "), "2") << "the chest's potions and arrows";
    EXPECT_EQ(said(out, "chest potions "), "2");
    const std::string loaded = said(out, "loaded hp ");
    EXPECT_EQ(loaded.rfind("1 key 1 sword 1", 0), 0u) << "the saved game's hit points and items: " << loaded;
    EXPECT_NE(loaded.find("content PlayGui"), std::string::npos) << loaded;

    // Every line the game wrote is expected, and none tells of something
    // the game looked for and did not find, or refused.
    const fs::path allowFile = fs::path(test::dataFolder()) / "xdisplay" / "newUser.allowed";
    const std::vector<std::string> unlisted = unlistedLines(out, allowFile);
    EXPECT_TRUE(unlisted.empty()) << (unlisted.empty() ? "" : unlisted.front()) << "\n" << out;
    std::ifstream allowText(allowFile);
    std::stringstream allowAll;
    allowAll << allowText.rdbuf();
    std::istringstream lines(out + "\n" + allowAll.str());
    // The combat hint's and the end-turn button's own reports of a leader
    // fallen in the fight say "not found" of the controlled character, not
    // of anything the game lacks: those whole lines are let through.
    const std::vector<std::string> fallenLeader = {"Warning: crefreshCombatHint - myPC is not found.",
                                                   "Warning: capmsToggleCombat - controlled char not found."};
    for (std::string line; std::getline(lines, line);)
        for (const char* word : {"Could not find", "Register object failed", "missing", "refused",
                                 "Unable to find", "Unknown command", "not found"})
        {
            if (std::find(fallenLeader.begin(), fallenLeader.end(), line) != fallenLeader.end())
                continue;
            EXPECT_EQ(line.find(word), std::string::npos) << line;
        }

    // The screens as the player saw them: text where the steps' controls
    // stand, the play view above its panel.
    const std::map<std::string, Rect> rects = rectsOf(out);
    const fs::path shots = folder / "My Games" / "Vorlith";
    const Pixel button{90, 74, 56}, panel{36, 30, 24};
    const struct
    {
        const char* shot;
        const char* rect;
        int bright;
    } kTexts[] = {{"newUserTitle", "newGame", 100},        {"newUserCreation", "name", 60},
                  {"newUserItemMenu", "menu", 100},        {"newUserDialogue", "npcText", 100},
                  {"newUserDialogue", "answer", 40},       {"newUserInGameMenu", "resume", 60},
                  {"newUserInGameMenu", "quitToTitle", 60}};
    for (const auto& text : kTexts)
    {
        SCOPED_TRACE(std::string(text.shot) + " " + text.rect);
        const Shot shot = readShot(shots / (std::string(text.shot) + ".png"));
        ASSERT_FALSE(shot.empty());
        const auto r = rects.find(text.rect);
        ASSERT_NE(r, rects.end());
        EXPECT_GE(brightPixels(shot, r->second), text.bright);
    }
    const Shot title = readShot(shots / "newUserTitle.png");
    ASSERT_FALSE(title.empty());
    EXPECT_GT(pixelsOfColour(title, rects.at("newGame"), button), 2000) << "the New game button";
    // The play view over its panel along the bottom, the leader's hit
    // points written on it.
    const auto panelAt = rects.find("panel");
    ASSERT_NE(panelAt, rects.end());
    const Rect panelRect = panelAt->second;
    for (const char* name : {"newUserPlay", "newUserLoaded"})
    {
        SCOPED_TRACE(name);
        const Shot play = readShot(shots / (std::string(name) + ".png"));
        ASSERT_FALSE(play.empty());
        const int panelArea = panelRect.w * panelRect.h;
        EXPECT_GT(pixelsOfColour(play, panelRect, panel) * 3, panelArea) << "the main panel";
        EXPECT_LT(pixelsOfColour(play, Rect{0, 0, play.width, panelRect.y - 10}, panel) * 20,
                  play.width * (panelRect.y - 10))
            << "the level above the panel";
        EXPECT_GT(brightPixels(play, Rect{panelRect.x + 112, panelRect.y, 150, 60}), 40)
            << "the leader's hit points";
    }

    // The controlled character's weapon keeps its picture on the panel's
    // left hand slot after every screen the run went through: the
    // inventory, the menus, a talk, the chest, a save, the in-game menu and
    // a load; in the fight too, whoever's turn it is (every member holds a
    // weapon in that hand), with the pointer in the view, on a bandit, on
    // the portrait and on the combat button.
    for (const char* name :
         {"newUserPlay", "newUserFlat", "newUserBackUp", "newUserCellar", "newUserLoaded",
          "newUserStairsHover", "newUserFight", "newUserFightTurn1", "newUserFoeHover", "newUserNoHover"})
    {
        SCOPED_TRACE(name);
        const Shot play = readShot(shots / (std::string(name) + ".png"));
        ASSERT_FALSE(play.empty());
        int picture = 0;
        for (int y = panelRect.y + 28; y < panelRect.y + 86; ++y)
            for (int x = panelRect.x + 300; x < panelRect.x + 390; ++x)
            {
                const Pixel& p = play.at(x, y);
                picture += p[0] > 140 && p[2] > p[0] + 5 ? 1 : 0;
            }
        EXPECT_GT(picture, 800) << "the hand slot's picture; "
                                << said(out, std::string("panel ") + name + " ");
    }

    // Each flight of stairs' name beside the pointer resting on them, written
    // whole: neither the text box nor the view's edge cuts it off; the way
    // out of the crypt is named as the cellar's stairs are.
    for (const auto& [report, shotName] : {std::pair<const char*, const char*>{"stairs hint at ", "newUserStairsHover"},
                                           {"stairs out hint at ", "newUserStairsOutHover"}})
    {
        SCOPED_TRACE(shotName);
        int hintX = 0, hintY = 0, hintWidth = 0;
        // hintX is read with the rest of the line and not checked: the name
        // may stand on either side of the pointer.
        ASSERT_EQ(std::sscanf(said(out, report).c_str(), "%d %d width %d", &hintX, &hintY, &hintWidth), 3)
            << out;
        ASSERT_GT(hintWidth, 60);
        const Shot hover = readShot(shots / (std::string(shotName) + ".png"));
        ASSERT_FALSE(hover.empty());
        // The name's letters are drawn over a green shadow: the pixels green
        // more than red and blue, as the view's stone and wood never are.
        int left = hover.width, right = -1;
        for (int y = std::max(hintY - 40, 0); y < std::min(hintY + 40, hover.height); ++y)
            for (int x = 0; x < hover.width; ++x)
            {
                const Pixel& p = hover.at(x, y);
                if (p[1] >= 120 && p[1] > p[0] + 30 && p[1] > p[2] + 30)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        EXPECT_GE(right - left + 1, hintWidth * 9 / 10)
            << "the stairs' name cut off: " << left << " to " << right;
    }

    // The placement before the fight by the tiles its grid marks: in the
    // shot, each marked tile in view is tinted with the grid's yellow (red
    // over blue, as the crypt's grey stone never is), each unmarked one is
    // not; a right click on an unmarked tile said why it moved no one, and
    // one on the doorway set the archer there, out of the blades' reach.
    {
        const Shot placement = readShot(shots / "newUserPlacement.png");
        ASSERT_FALSE(placement.empty());
        std::istringstream marks(out);
        int marked = 0, unmarked = 0;
        for (std::string line; std::getline(marks, line);)
        {
            int tileX = 0, tileY = 0, x = 0, y = 0, isMarked = 0;
            if (std::sscanf(line.c_str(), "newuser placement mark %d %d at %d %d marked %d", &tileX, &tileY, &x,
                            &y, &isMarked) != 5)
                continue;
            SCOPED_TRACE(line);
            long tint = 0, count = 0;
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx)
                    if (x + dx >= 0 && y + dy >= 0 && x + dx < placement.width && y + dy < placement.height)
                    {
                        const Pixel& p = placement.at(x + dx, y + dy);
                        tint += p[0] - p[2];
                        ++count;
                    }
            ASSERT_GT(count, 0);
            if (isMarked)
            {
                EXPECT_GT(tint / count, 35) << "a marked tile without its mark";
                ++marked;
            }
            else
            {
                // The crypt's stone is a little warm of itself.
                EXPECT_LT(tint / count, 25) << "an unmarked tile marked";
                ++unmarked;
            }
        }
        EXPECT_GE(marked, 1) << "marked tiles in view";
        EXPECT_GE(unmarked, 2) << "unmarked tiles in view";
        EXPECT_EQ(said(out, "placement told "), " - Only the marked tiles can be taken before the fight.") << out;
        EXPECT_EQ(said(out, "placed "), "104 at 19 17") << out;
        // Wenna was taken in hand by her party button.
        EXPECT_EQ(said(out, "placement took ").rfind("104 by click ", 0), 0u) << out;
    }

    // Each turn of a party member said whose it is over the view as it
    // began ("Wenna's turn"), in the heading's colour where the view shows it.
    {
        std::istringstream turnLines(out);
        int shown = 0;
        for (std::string line; std::getline(turnLines, line);)
        {
            const std::string prefix = "newuser turn shown ";
            if (line.rfind(prefix, 0) != 0)
                continue;
            SCOPED_TRACE(line);
            const std::size_t bar = line.find(" | ");
            ASSERT_NE(bar, std::string::npos);
            const std::string member = line.substr(bar + 3);
            const std::size_t visible = line.find(' ', prefix.size());
            ASSERT_NE(visible, std::string::npos);
            EXPECT_EQ(line.substr(visible + 1, bar - visible - 1), "1 " + member + "'s turn");
            ++shown;
        }
        EXPECT_GE(shown, 2);
        const Shot turn = readShot(shots / "newUserFightTurn1.png");
        ASSERT_FALSE(turn.empty());
        EXPECT_GT(pixelsOfColour(turn, rects.at("turnText"), Pixel{240, 210, 150}), 20) << "the turn's heading";
    }

    // By hand in the fight, a row each: the combat box shows the figures
    // of the member in control under its name, its Defence the one the
    // inventory's sheet gives; Space pressed just as a member's turn began
    // (a press meant for the turn before) left that member its turn and
    // its action points, and the game said it did not take it; the in-game
    // menu opened as a bandit's turn began held the fight still under it.
    {
        const std::string box = said(out, "combat box name ");
        const std::size_t defenceAt = box.find(" defence "), ofAt = box.find(" of ");
        ASSERT_TRUE(defenceAt != std::string::npos && ofAt != std::string::npos) << box;
        const std::string member = box.substr(ofAt + 4);
        EXPECT_EQ(box.substr(0, defenceAt), member) << "whose figures";
        const int boxDefence = std::atoi(box.substr(defenceAt + 9, ofAt - defenceAt - 9).c_str());
        const std::string sheet = said(out, "sheet defence ");
        EXPECT_EQ(sheet, std::to_string(boxDefence) + " of " + member) << box;
        EXPECT_GT(boxDefence, 0);

        int before = 0, beforeAp = -1, after = 0, afterAp = -2;
        ASSERT_EQ(std::sscanf(said(out, "quick end turn of ").c_str(), "%d %d then %d %d", &before, &beforeAp, &after,
                              &afterAp),
                  4)
            << out;
        EXPECT_EQ(after, before) << "the turn went to the next";
        EXPECT_EQ(afterAp, beforeAp);
        EXPECT_TRUE(test::hasLine(out, "Test: capmsToggleCombat - the turn has only begun: the press is not taken."));

        // Another member's party button in a member's turn: the turn stays,
        // and the text box says why.
        const std::string pressed = said(out, "party button in the turn of ");
        const std::size_t then = pressed.rfind(" then ");
        ASSERT_NE(then, std::string::npos) << out;
        EXPECT_EQ(pressed.substr(0, pressed.find(' ')), pressed.substr(then + 6)) << pressed;
        EXPECT_TRUE(test::hasLine(out, "newuser told  - In a fight each member acts in their own turn."))
            << out;

        EXPECT_EQ(said(out, "pause held ").rfind("1 over ", 0), 0u) << said(out, "pause held ");
    }

    // The creation screen's panel and its Finish button; the inventory's
    // panel and the stats' names.
    const Shot creation = readShot(shots / "newUserCreation.png");
    ASSERT_FALSE(creation.empty());
    EXPECT_GT(pixelsOfColour(creation, Rect{0, 0, creation.width, creation.height}, panel), 100000);
    const Rect finish = rects.at("finish");
    EXPECT_GT(pixelsOfColour(creation, Rect{finish.x + 2, finish.y + 2, finish.w - 4, finish.h - 4}, button),
              1500)
        << "the Finish button";
    const Shot inventory = readShot(shots / "newUserInventory.png");
    ASSERT_FALSE(inventory.empty());
    EXPECT_GT(pixelsOfColour(inventory, Rect{0, 0, inventory.width, inventory.height}, panel), 200000);
    EXPECT_GT(brightPixels(inventory, Rect{0, 400, 170, 160}), 400) << "the stats' names";

    // The fight's queue along the top: a card per fighter, each showing its
    // fill for 58 columns between its borders under the fighter's
    // portrait, and nothing of the clear colour between them.
    const auto queueAt = rects.find("queue");
    ASSERT_NE(queueAt, rects.end());
    const Rect queue = queueAt->second;
    const Shot fight = readShot(shots / "newUserFight.png");
    ASSERT_FALSE(fight.empty());
    const Pixel card{28, 24, 20}, clear{0, 0, 0};
    int cardColumns = 0;
    for (int x = queue.x; x < queue.x + queue.w; ++x)
        cardColumns += pixelsOfColour(fight, Rect{x, queue.y + 54, 1, 18}, card) >= 3 ? 1 : 0;
    EXPECT_NEAR(cardColumns, 8 * 58, 8) << "eight cards of 58 columns between their borders";
    EXPECT_EQ(pixelsOfColour(fight, Rect{queue.x + 36, queue.y + 2, 410, 80}, clear), 0)
        << "a gap in the queue";
    int portraits = 0;
    for (int y = queue.y + 2; y < queue.y + 50; ++y)
        for (int x = queue.x; x < queue.x + queue.w; ++x)
        {
            const Pixel& p = fight.at(x, y);
            portraits += p[0] + p[1] + p[2] > 120 ? 1 : 0;
        }
    EXPECT_GT(portraits, 7 * 60 * 48 * 9 / 10) << "the fighters' portraits on the cards";
    // No surface of the game is missing anywhere the player looked: none
    // shows the stand-in's magenta.
    for (const auto& entry : fs::directory_iterator(shots))
    {
        if (entry.path().extension() != ".png")
            continue;
        const Shot any = readShot(entry.path());
        EXPECT_EQ(pixelsOfColour(any, Rect{0, 0, any.width, any.height}, Pixel{255, 0, 255}), 0)
            << entry.path().filename();
    }
    // The pointer resting on a bandit: its name and hit points (and, in
    // reach, the chances' labelled lines) beside it, in the view's hint
    // colour; on the panel none at all. The fighter's breakdown stands labelled at the
    // view's right edge, clear of the middle, for the whole fight.
    {
        int aimX = 0, aimY = 0;
        ASSERT_EQ(std::sscanf(said(out, "foe hover at ").c_str(), "%d %d", &aimX, &aimY), 2) << out;
        const Rect around{aimX - 260, aimY - 100, 520, 220};
        const Pixel hintShadow{120, 220, 120};
        const Shot hover = readShot(shots / "newUserFoeHover.png");
        ASSERT_FALSE(hover.empty());
        EXPECT_GE(textRowsOfColour(hover, around, hintShadow), 2) << "the bandit's name and hit points";
        const Shot away = readShot(shots / "newUserNoHover.png");
        ASSERT_FALSE(away.empty());
        // Both lines go with the pointer. A message over a fighter's head
        // ("A trap! Sharp eyes found it.") is drawn in the same colour and
        // may stand in both shots: it is not counted.
        EXPECT_GE(textRowsGone(hover, away, around, hintShadow), 2) << "lines left behind by the pointer";
        EXPECT_EQ(said(out, "combat hint shown "), "1");
        const Rect box = rects.at("combatHint");
        EXPECT_GT(box.x, hover.width / 2) << "the breakdown over the middle of the view";
        EXPECT_GT(brightPixels(hover, Rect{box.x, box.y, box.w, 24}), 60) << "its labels";
    }
    // The fight's inventory: the actions waiting for their points shown,
    // and none of them over the values Protection, Hit points, Speed and
    // Weight.
    {
        std::istringstream runLines(out);
        std::vector<Rect> actions, values;
        int shown = 0;
        for (std::string line; std::getline(runLines, line);)
        {
            char name[64] = {};
            int visible = 0;
            Rect r;
            if (std::sscanf(line.c_str(), "newuser fight inventory value %63s %d %d %d %d", name, &r.x, &r.y,
                            &r.w, &r.h) == 5)
                values.push_back(r);
            else if (std::sscanf(line.c_str(), "newuser fight inventory %63s %d %d %d %d %d", name, &visible,
                                 &r.x, &r.y, &r.w, &r.h) == 6)
            {
                actions.push_back(r);
                shown += visible;
            }
        }
        EXPECT_EQ(actions.size(), 4u) << out;
        EXPECT_EQ(values.size(), 8u) << out;
        EXPECT_EQ(shown, 4) << "the actions' panel in the fight";
        for (const Rect& a : actions)
            for (const Rect& b : values)
                EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
                    << a.x << "," << a.y << " over " << b.x << "," << b.y;
    }
    // The text box wraps what is too long for a row; the start door's trap
    // said what it did.
    EXPECT_GT(std::atoi(said(out, "text box rows wrapped ").c_str()), 0) << out;
    EXPECT_TRUE(test::hasLine(out, "newuser told  - The trap strikes: 3 damage.")) << out;
    // The wheel brought the view nearer and took it back; a key tapped for
    // 12 ms moved it.
    {
        int first = 0, nearer = 0, back = 0;
        float fromX = 0, fromY = 0, toX = 0, toY = 0;
        ASSERT_EQ(std::sscanf(said(out, "zoom ").c_str(), "%d %d %d tap %f %f to %f %f", &first, &nearer,
                              &back, &fromX, &fromY, &toX, &toY),
                  7)
            << out;
        EXPECT_LT(nearer, first);
        EXPECT_GT(back, nearer);
        EXPECT_GT(std::abs(toX - fromX) + std::abs(toY - fromY), 0.01f) << "the tapped key moved nothing";
    }
    // The chest's list on the loot screen (the right one, 220 pixels wide
    // from x 564, rows of 82 from y 80 and a little): its two potions in the
    // first row, its arrows in the second, and nothing under them.
    const Shot chest = readShot(shots / "newUserChest.png");
    ASSERT_FALSE(chest.empty());
    const Pixel potion{179, 45, 45}, arrows{134, 101, 67};
    EXPECT_GT(pixelsOfColour(chest, Rect{0, 0, chest.width, chest.height}, panel), 100000)
        << "the loot panel";
    EXPECT_GT(pixelsOfColour(chest, Rect{564, 80, 220, 88}, potion), 300) << "the chest's potions";
    EXPECT_GT(pixelsOfColour(chest, Rect{564, 168, 220, 82}, arrows), 350) << "the chest's arrows";
    EXPECT_EQ(pixelsOfColour(chest, Rect{564, 252, 220, 228}, potion) +
                  pixelsOfColour(chest, Rect{564, 252, 220, 228}, arrows),
              0)
        << "a third entry in the chest's list";
    // The save screen from the title with "demo" chosen: the newest entry
    // of the character's group filled as chosen and its title written in
    // it, the older entry left on the group's fill, the load and delete
    // buttons beside (save stays off from the title).
    // The screen's 800 x 600 layout stands in the middle of the larger
    // window.
    const Shot saves = readShot(shots / "newUserSaveLoad.png");
    ASSERT_FALSE(saves.empty());
    const Rect frame = rects.at("saveFrame");
    EXPECT_EQ(frame.x, (saves.width - 800) / 2);
    EXPECT_EQ(frame.y, (saves.height - 600) / 2);
    const auto inFrame = [&frame](int x, int y, int w, int h) {
        return Rect{frame.x + x, frame.y + y, w, h};
    };
    const Pixel chosen{24, 20, 16}, group{44, 36, 28};
    EXPECT_GT(pixelsOfColour(saves, Rect{0, 0, saves.width, saves.height}, panel), 150000)
        << "the save panel";
    EXPECT_GT(pixelsOfColour(saves, inFrame(18, 72, 488, 68), chosen), 25000) << "the chosen entry";
    EXPECT_GT(brightPixels(saves, inFrame(20, 80, 60, 16)), 30) << "the title demo";
    EXPECT_GT(pixelsOfColour(saves, inFrame(18, 146, 488, 66), group), 25000) << "the older entry";
    EXPECT_LT(pixelsOfColour(saves, inFrame(18, 146, 488, 66), chosen), 1000) << "a second chosen entry";
    EXPECT_GT(pixelsOfColour(saves, inFrame(556, 160, 228, 80), button), 10000)
        << "the load and delete buttons";

    // The log names the saves by their paths on this system.
    {
        std::istringstream logLines(out);
        int named = 0;
        for (std::string line; std::getline(logLines, line);)
            if (const std::size_t at = line.find(" - file path: "); at != std::string::npos)
            {
                ++named;
                EXPECT_EQ(line.find(folder.string(), at), at + 14) << line;
            }
        EXPECT_GT(named, 2);
    }
    // The second game from the title starts from a clean slate: the name
    // field empty, the crypt's text box holding only its own autosave, no
    // save of the creation room (a save without a character), nothing of
    // the last fight drawn (its blood showed as magenta patches), and the
    // hermit of the game loaded after it talks on a click.
    EXPECT_EQ(said(out, "again name "), "[]") << out;
    EXPECT_EQ(said(out, "again typed "), "Bera") << out;
    EXPECT_EQ(said(out, "again hero "), "Bera") << out;
    {
        // Its own autosave and the crypt's aim told, over as many rows as
        // it takes, and nothing else.
        std::string text = said(out, "again text ");
        const std::string autosave = " |  - Game saved automatically.";
        const std::size_t at = text.find(autosave);
        ASSERT_NE(at, std::string::npos) << text;
        const std::string all = text;
        text.erase(at, autosave.size());
        std::string aim;
        std::istringstream rows(text.substr(text.find(" | ") == std::string::npos ? text.size() : text.find(" | ")));
        for (std::string word; rows >> word;)
            if (word != "|")
                aim += (aim.empty() ? "" : " ") + word;
        EXPECT_EQ(aim, "- Find the way out of the crypt: the stairs down lie beyond the guard room.") << all;
    }
    EXPECT_EQ(said(out, "again loaded "), "Arvid") << out;
    EXPECT_NE(said(out, "again dialogue ").find("Osric"), std::string::npos) << out;
    for (const fs::directory_entry& entry : fs::directory_iterator(shots))
    {
        const std::string file = entry.path().filename().string();
        EXPECT_FALSE(file.rfind("auto", 0) == 0 && entry.path().extension() == ".sav")
            << "a save with no character: " << file;
    }
    const Shot again = readShot(shots / "newUserCryptAgain.png");
    ASSERT_FALSE(again.empty());
    int magenta = 0;
    for (int y = 0; y < panelRect.y; ++y)
        for (int x = 0; x < again.width; ++x)
        {
            const Pixel& p = again.at(x, y);
            magenta += p[0] > 180 && p[2] > 180 && p[1] < 80 ? 1 : 0;
        }
    EXPECT_EQ(magenta, 0) << "the last game's marks on the new game's view";
    if (std::getenv("HAND_KEEP"))
        folder.keep();
}
} // namespace new_user_program_test

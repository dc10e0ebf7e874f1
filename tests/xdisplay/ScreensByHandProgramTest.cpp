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
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "handRun.h"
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
constexpr Colour kHintBox{18, 16, 13};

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
    return test::countPixels(image, rect.point.x, rect.point.y, rect.extent.x, rect.extent.y,
                             [&colour](int r, int g, int b)
                             {
                                 return colour ? std::abs(r - colour->red) <= 3 &&
                                                     std::abs(g - colour->green) <= 3 &&
                                                     std::abs(b - colour->blue) <= 3
                                               : r + g + b > 450;
                             });
}

/// The item lists' rows: each as tall as 0.43 of its width, and at least
/// so many of them in the list's view.
struct ListRows
{
    const char* row;
    const char* list;
    int inView;
};

void expectListRows(const std::string& output, const std::vector<ListRows>& lists)
{
    for (const ListRows& rows : lists)
    {
        SCOPED_TRACE(rows.row);
        const RectI firstRow = test::watchedPlace(output, rows.row),
                    list = test::watchedPlace(output, rows.list);
        ASSERT_GT(firstRow.extent.y, 0) << output;
        EXPECT_EQ(firstRow.extent.y, std::int32_t(float(firstRow.extent.x) * 0.43f));
        EXPECT_GE(list.extent.y / firstRow.extent.y, rows.inView) << "rows in view";
    }
}

/// A screen's shot shows its title's text and, where given, a button of the
/// screens' fill in the button's place.
void expectScreenShot(const fs::path& folder, const std::string& output, const std::string& screen,
                      const std::string& title, const std::string& button)
{
    SCOPED_TRACE(screen);
    const std::optional<test::RgbImage> shot = shotOf(folder, output, screen);
    ASSERT_TRUE(shot) << "no screenshot";
    const RectI titleRect = test::watchedPlace(output, title);
    ASSERT_GT(titleRect.extent.x, 0) << "no place of " << title;
    EXPECT_GT(pixelsIn(*shot, titleRect, std::nullopt), 40) << "the title's text";
    if (button.empty())
        return;
    const RectI buttonRect = test::watchedPlace(output, button);
    ASSERT_GT(buttonRect.extent.x, 0) << "no place of " << button;
    EXPECT_GT(pixelsIn(*shot, buttonRect, kButton), buttonRect.extent.x * buttonRect.extent.y / 2) << button;
}

/// The words of a drive line "hand: WHAT ...".
std::string handLine(const std::string& output, const std::string& what)
{
    const std::size_t at = output.find("\nhand: " + what + " ");
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + 8 + what.size();
    return output.substr(from, output.find('\n', from) - from);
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

// From the title's New game, the pointer rests on the creation screen's
// attack and defence labels and on three skills' names, each time coming
// from an empty spot of the screen: every one explains itself in the value
// hint box, which takes the place of the looks column while it shows, in
// text that fits the box; the box goes when the pointer leaves. The hints
// are those of the character being made.
TEST(ScreensByHandProgram, TheCreationScreensValuesExplainThemselvesWhenPointedAt)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the shots cannot be read";
    const test::TempFolder folder(gameFolderForHand("vorlith_screens_by_hand_creation"),
                                  test::TempFolder::KeptIfFailed);
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("main.cs -play play.cs") + ". ./driveFunctions.sh\n" +
            // point NAME: the pointer onto a control's left part, then the
            // hint's picture taken once it changed, as "hand: NAME SHOT
            // SHOWN WIDTH HEIGHT TEXT" (or TAG for NAME).
            "point() {\n"
            "  n=$(count 'shot CcsHint'); set -- ${2:-$1} $(place $1)\n"
            "  [ -z \"$5\" ] && { echo \"drive: no place of $1\"; return 1; }\n"
            "  moveto $(($2 + 12)) $(($3 + $5 / 2)); awaitmore 'shot CcsHint' $n 50\n"
            "  echo \"hand: $1 $(grep -a '^shot CcsHint' out.txt | tail -1 | cut -d' ' -f2) $(value 'hint "
            "box') $(value 'hint creation')\"\n"
            "}\n"
            "if [ -n \"$w\" ]; then\n"
            "  await 'placed MainMenuGui' && clickon MM_newGame && await 'placed CharCreationScreen'\n"
            "  set -- $(place CCS_title); moveto $(($1 + 12)) $(($2 + 10)); sleep 1\n"
            "  for label in CCS_label_attack CCS_label_defense CCS_label_skill_0 CCS_label_skill_9 "
            "CCS_label_skill_12; do\n"
            "    point $label; point CCS_title away_from_$label\n"
            "  done\n"
            "  echo 'hand: done'\n"
            "  clickon CCS_button_cancel\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    const std::string& output = run.output;
    EXPECT_TRUE(test::hasLine(output, "hand: done")) << output;
    EXPECT_EQ(output.find("drive: "), std::string::npos) << output;

    // What each label's hint must say: the opening and the breakdown of the
    // values, the skill's own sentence, its synergies where it has any, and
    // its level.
    struct Pointed
    {
        const char* label;
        std::vector<const char*> says, saysNot;
    };
    const std::vector<Pointed> labels = {
        {"CCS_label_attack", {"Helped by: ", "Skill and stat "}, {}},
        {"CCS_label_defense", {"Defends by: ", "Helped by: ", "armour in the way "}, {}},
        {"CCS_label_skill_0", {"Daggers: ", "also trains: ", "Level: ", "Gives: "}, {}},
        {"CCS_label_skill_9", {"Block: ", "Level: ", "Gives: "}, {"also trains: "}},
        {"CCS_label_skill_12", {"Alchemy: ", "Level: "}, {"also trains: ", "Gives: "}},
    };
    // Each line: the shot, whether the box shows, the text's extent and the
    // text.
    struct Hint
    {
        std::optional<test::RgbImage> shot;
        int shown = -1, width = 0, height = 0;
        std::string text;
    };
    const auto hintOf = [&](const std::string& what)
    {
        Hint hint;
        std::istringstream words(handLine(output, what));
        std::string shot;
        words >> shot >> hint.shown >> hint.width >> hint.height;
        std::getline(words >> std::ws, hint.text);
        hint.shot = test::readRgbImage(folder / "My Games" / "Vorlith" / (shot + ".png"));
        return hint;
    };
    const RectI box = test::watchedPlace(output, "CCS_value_hintbox"), text = test::watchedPlace(output, "CCS_value_hint"),
                looks = test::watchedPlace(output, "CCS_label_skin");
    ASSERT_GT(box.extent.y, 0) << output;
    ASSERT_GT(looks.extent.y, 0) << output;
    for (const Pointed& pointed : labels)
    {
        SCOPED_TRACE(pointed.label);
        const Hint hint = hintOf(pointed.label);
        for (const char* words : pointed.says)
            EXPECT_NE(hint.text.find(words), std::string::npos) << words << "\n" << hint.text;
        for (const char* words : pointed.saysNot)
            EXPECT_EQ(hint.text.find(words), std::string::npos) << words << "\n" << hint.text;
        // The text drawn whole inside its box: the markup control grows
        // with its text, and the box clips it.
        EXPECT_EQ(hint.shown, 1);
        EXPECT_LE(text.point.y - box.point.y + hint.height, box.extent.y) << hint.text;
        ASSERT_TRUE(hint.shot) << hint.text;
        EXPECT_GT(pixelsIn(*hint.shot, box, std::nullopt), 300) << "the hint's text in its box";
        EXPECT_GT(pixelsIn(*hint.shot, box, kHintBox), box.extent.x * box.extent.y / 2)
            << "the box over the looks";

        // Pointed away, the box is gone and the looks show again.
        const Hint away = hintOf(std::string("away_from_") + pointed.label);
        EXPECT_EQ(away.shown, 0);
        EXPECT_EQ(away.text, "none");
        ASSERT_TRUE(away.shot);
        EXPECT_EQ(pixelsIn(*away.shot, box, kHintBox), 0) << "the box gone";
        EXPECT_GT(pixelsIn(*away.shot, looks, std::nullopt), 20) << "the looks' label";
    }

    // The attack shown is the one the hint breaks down: the best weapon
    // skill and its stat, the same with or without the weapon in hand.
    const std::string attackHint = hintOf("CCS_label_attack").text;
    const std::size_t skillAt = attackHint.find("Skill and stat ");
    ASSERT_NE(skillAt, std::string::npos) << attackHint;
    const std::size_t number = attackHint.find('>', skillAt);
    ASSERT_NE(number, std::string::npos) << attackHint;
    const int fromSkill = std::atoi(attackHint.c_str() + number + 1);
    EXPECT_GT(fromSkill, 0) << attackHint;
    EXPECT_TRUE(test::hasLine(output, "value creation attack " + std::to_string(fromSkill))) << output;

    const std::vector<std::string> faults = missingThingLines(output);
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults.front()) << "\n" << output;
}

// From the title by hand: Load game with no save yet says so and offers no
// Delete, and Escape in its title field closes it back to the title (the
// game goes on). On the creation screen the chosen gender's button is the
// inactive one: Female pressed gives a woman's looks and portrait, Male
// pressed brings the man's back; a woman with her points in Sword finishes
// and starts with the sword in hand. In the crypt, the save screen opened
// from the in-game menu closes by Escape in its field, the menu staying;
// opened again with a save chosen, its Delete asks, and Escape closes the
// screen and the question with it, the save kept. Quit to title asks
// first: Escape answers no, Yes leaves. The text box shows its rows whole.
TEST(ScreensByHandProgram, GenderButtonsEscapeOnTheSaveScreenAndItsQuestionsByHand)
{
    if (const std::string missing = test::handRunToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const test::TempFolder folder(gameFolderForHand("vorlith_screens_by_hand_gender"),
                                  test::TempFolder::KeptIfFailed);
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("main.cs -play play.cs") + ". ./driveFunctions.sh\n" +
            // say WHAT NAME: "hand: WHAT VALUE" of the value NAME once the
            // screens have settled.
            "say() { sleep 0.5; echo \"hand: $1 $(value \"$2\")\"; }\n"
            "if [ -n \"$w\" ]; then\n"
            "  await 'placed MainMenuGui'\n"
            "  opens SaveLoadScreen clickon MM_loadGame; say 'no saves' saves\n"
            "  key Escape; await 'closed SaveLoadScreen'; say 'title after escape' title\n"
            "  clickon MM_newGame; await 'placed CharCreationScreen'; sleep 1; say opened gender\n"
            "  clickon CCS_button_gender1; say 'male pressed' gender\n"
            "  clickon CCS_button_gender0; say 'to female' gender\n"
            "  clickon CCS_button_gender1; say 'to male' gender\n"
            "  clickon CCS_button_gender0; say 'back to female' gender\n"
            "  for k in 1 2 3; do clickon CCS_button_skill_plus_1; done\n"
            "  clickon CCS_name; key ctrl+a; typetext Vera\n"
            "  opens MessageBoxYesNoDlg clickon CCS_button_finish; clickon MBYN_yes\n"
            "  await 'closed CharCreationScreen' 600\n"
            "  for j in $(seq 300); do [ \"$(pt chest)\" != none ] && [ -n \"$(pt chest)\" ] && break; sleep 0.1; "
            "done; sleep 2; say hero hero; say 'text box' textbox\n"
            "  opens MainMenuGui key Escape\n"
            "  n=$(count 'shot SaveLoadScreen'); opens SaveLoadScreen clickon MM_saveLoad; say 'in game' saves\n"
            "  awaitmore 'shot SaveLoadScreen' $n\n"
            "  echo \"hand: saves shot $(grep -a '^shot SaveLoadScreen' out.txt | tail -1 | cut -d' ' -f2) $(place "
            "SL_rollout_0)\"\n"
            "  typetext x; key Escape; await 'closed SaveLoadScreen'; say 'menu after escape' 'in-game menu'\n"
            "  opens SaveLoadScreen clickon MM_saveLoad\n"
            "  clickon SL_item_0; say chosen saves\n"
            "  opens MessageBoxYesNoDlg clickon SL_button_delete; say asked question\n"
            "  key Escape; await 'closed SaveLoadScreen'; say 'question after escape' question\n"
            "  opens SaveLoadScreen clickon MM_saveLoad; say kept saves\n"
            "  key Escape; await 'closed SaveLoadScreen'\n"
            "  opens MessageBoxYesNoDlg clickon MM_quitToTitle; say 'quit asks' question\n"
            "  key Escape; say 'quit answered no' question; say 'still in game' 'in-game menu'\n"
            "  opens MessageBoxYesNoDlg clickon MM_quitToTitle; clickon MBYN_yes\n"
            "  awaitvalue title 1; say 'quit to title' title\n"
            "  echo 'hand: done'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::optional<test::ProgramRun> run;
    test::runByHand(folder, 300, run);
    if (!run)
        return;
    const std::string& output = run->output;

    // The save screen's line and its buttons: "DELETE LOAD LISTED LINE".
    EXPECT_EQ(test::handLine(output, "no saves"), "0 1 0 No saves yet.") << output;
    EXPECT_EQ(test::handLine(output, "title after escape"), "1") << "Escape left the title\n" << output;
    EXPECT_EQ(test::handLine(output, "in game"), "0 1 1 Choose a save in the list to load or delete it.")
        << output;
    EXPECT_EQ(test::handLine(output, "chosen"), "1 1 1") << output;
    EXPECT_EQ(test::handLine(output, "kept"), "0 1 1 Choose a save in the list to load or delete it.")
        << "the save not deleted\n"
        << output;

    // The group's name (the hero's) stands clear of the list's edge.
    {
        std::istringstream words(test::handLine(output, "saves shot"));
        std::string shotName;
        RectI group(0, 0, 0, 0);
        words >> shotName >> group.point.x >> group.point.y >> group.extent.x >> group.extent.y;
        const std::optional<test::RgbImage> shot =
            test::readRgbImage(folder / "My Games" / "Vorlith" / (shotName + ".png"));
        ASSERT_TRUE(shot) << output;
        ASSERT_GT(group.extent.x, 0) << output;
        EXPECT_EQ(pixelsIn(*shot, RectI(group.point.x, group.point.y, 6, 18), std::nullopt), 0)
            << "the name against the edge";
        EXPECT_GT(pixelsIn(*shot, RectI(group.point.x + 6, group.point.y, 80, 18), std::nullopt), 20)
            << "the group's name";
    }

    // The gender buttons: the chosen one inactive, the other pressable, and
    // the looks and portrait of the gender chosen.
    const struct
    {
        const char* after;
        const char* shown;
    } genders[] = {
        {"opened", "male 0 female 1 beard 1 circlet 0 portrait m"},
        {"male pressed", "male 0 female 1 beard 1 circlet 0 portrait m"},
        {"to female", "male 1 female 0 beard 0 circlet 1 portrait f"},
        {"to male", "male 0 female 1 beard 1 circlet 0 portrait m"},
        {"back to female", "male 1 female 0 beard 0 circlet 1 portrait f"},
    };
    for (const auto& gender : genders)
        EXPECT_EQ(test::handLine(output, gender.after), gender.shown) << gender.after << "\n" << output;
    // She starts with the sword her points went into in hand.
    EXPECT_EQ(test::handLine(output, "hero"), "f sword 1 dagger 1") << output;
    // The text box's height between its borders is whole rows.
    int inside = 0, pitch = 0, rows = 0;
    std::istringstream(test::handLine(output, "text box")) >> inside >> pitch >> rows;
    ASSERT_GT(pitch, 0) << output;
    EXPECT_EQ(inside % pitch, 0) << inside << " by rows of " << pitch;

    // Escape in the save screen's field: the in-game menu stays; the
    // question goes with its screen.
    EXPECT_EQ(test::handLine(output, "menu after escape"), "1") << output;
    EXPECT_EQ(test::handLine(output, "asked"), "Delete the chosen save for good?") << output;
    EXPECT_EQ(test::handLine(output, "question after escape"), "none") << output;
    EXPECT_EQ(test::handLine(output, "quit asks"),
              "Leave the game for the title screen? What was not saved is lost.")
        << output;
    EXPECT_EQ(test::handLine(output, "quit answered no"), "none") << output;
    EXPECT_EQ(test::handLine(output, "still in game"), "1") << output;
    EXPECT_EQ(test::handLine(output, "quit to title"), "1") << output;

    const std::vector<std::string> faults = missingThingLines(output);
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults.front()) << "\n" << output;
}

// The first run changes the sound volume on the title screen's options and
// quits by the title's button; the second finds it kept, starts a game,
// and opens each designer's tool from the console to do one thing in it:
// an item list saved, a character placed, the heights of a floor set and
// saved, a mesh hidden, the AI panel of a fighter shown in a fight.
TEST(ScreensByHandProgram, OptionsAreKeptForTheNextRunAndEachDesignersToolWorksFromTheConsole)
{
    if (const std::string missing = test::handRunToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const test::TempFolder folder(gameFolderForHand("vorlith_screens_by_hand_tools"),
                                  test::TempFolder::KeptIfFailed);
    // The options show the volume only with a sound device: OpenAL Soft's
    // null output is one.
    const std::string start = "export ALSOFT_DRIVERS=null\n" +
                              test::xdisplayDriveStart("main.cs -play play.cs") + ". ./driveFunctions.sh\n";
    test::writeFile(
        folder / "drive.sh",
        start +
            "if [ -n \"$w\" ]; then\n"
            "  await 'placed MainMenuGui' && clickon MM_options && await 'placed OptionsDlg' &&\n"
            "    clickinto OPT_volume 40 50 && sleep 0.5 && echo \"hand: volume chosen $(value volume)\"\n"
            // The lighting's list opened, the next entry chosen by keys.
            "  clickon OPT_lighting; sleep 0.5; key Down; key Return; sleep 0.5\n"
            "  echo \"hand: lighting chosen $(value lighting)\"\n"
            "  clickon OPT_button_apply; await 'closed OptionsDlg'\n"
            "  clickon MM_quit\n"
            "fi\n"
            "for i in $(seq 200); do kill -0 $p 2>/dev/null || break; sleep 0.1; done\n"
            "kill -INT $p 2>/dev/null; wait $p; echo first status=$?\n"
            "mv out.txt first.txt; cp 'My Games/Vorlith/prefs.cs' first-prefs.cs\n" +
            start +
            "if [ -n \"$w\" ]; then\n"
            "  await 'placed MainMenuGui' && clickon MM_options && await 'shot OptionsDlg' &&\n"
            "    echo \"hand: volume kept $(value volume)\"\n"
            "  echo \"hand: lighting kept $(value lighting)\"\n"
            // The game itself is played with the lighting it had.
            "  clickon OPT_lighting; sleep 0.5; key Up; key Return; sleep 0.5\n"
            "  echo \"hand: lighting back $(value lighting)\"\n"
            "  clickon OPT_button_apply; await 'closed OptionsDlg'\n"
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

    // The basic lighting chosen, written and shown by the next run, which
    // goes back to the advanced one before its game.
    for (const char* line :
         {"hand: lighting chosen Basic", "hand: lighting kept Basic", "hand: lighting back Advanced"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_NE(test::fileBytes(folder / "first-prefs.cs").find("$pref::lightManager = \"Basic Lighting\""),
              std::string::npos);
    EXPECT_NE(prefs.find("$pref::lightManager = \"Advanced Lighting\""), std::string::npos) << prefs;

    for (const char* line :
         {"open VirtualItemListDesigner", "open CharPlacer", "value placed markers 1", "open GridEditorDlg",
          "open MeshInspector", "open AI_Analyzer", "value ai Maera - 102", "hand: done"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << second;
    // The item-list editor's two lists, five rows of items in view each.
    expectListRows(
        second, {{"VILD_left_item_0", "VILD_left_scroll", 5}, {"VILD_right_item_0", "VILD_right_scroll", 5}});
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
}

/// The party's count of each item the camp's watch reports, from a line
/// "hand: WHAT 1400:30 1401:10 ..." of the drive.
std::map<int, int> carriedAt(const std::string& output, const std::string& what)
{
    std::map<int, int> counts;
    std::istringstream in(test::handLine(output, what));
    for (std::string pair; in >> pair;)
        if (const std::size_t colon = pair.find(':'); colon != std::string::npos)
            counts[std::atoi(pair.c_str())] = std::atoi(pair.c_str() + colon + 1);
    return counts;
}

// From the crypt's start by hand: the camp chest emptied into the packs,
// the character sheet opened with C where a skill point is spent and taken
// back, a healing potion brewed at the alchemy table of a herb and moss, a
// short sword's schematic learned and the sword forged at the workbench of
// the party's metal, and the rusty dagger taken apart from its menu in the
// inventory. Each screen's shot shows its title and a button.
TEST(ScreensByHandProgram, TheCampsScreensOpenByHandAndDoTheirWork)
{
    if (const std::string missing = test::handRunToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const test::TempFolder folder(gameFolderForHand("vorlith_screens_by_hand_camp"),
                                  test::TempFolder::KeptIfFailed);
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("main.cs -play play.cs") + ". ./driveFunctions.sh\n" +
            // hintshot STEM VALUE WHERE: "hand: WHERE hint SHOT SHOWN WIDTH
            // HEIGHT" of the hint's last picture and its box's value.
            "hintshot() { echo \"hand: $3 hint $(grep -a \"^shot $1\" out.txt | tail -1 | cut -d' ' -f2) "
            "$(value \"$2\")\"; }\n"
            "if [ -n \"$w\" ]; then\n"
            "  newgame Vera\n"
            "  use chest LootScreen && sleep 1 && clickon LS_button_takeAll; sleep 1\n"
            "  echo \"hand: looted $(value carried)\"\n"
            "  clickon LS_button_close; await 'closed LootScreen'\n"
            // The sheet: a point into the first skill, and back.
            "  opens CharScreen key c; echo \"hand: sheet $(value sheet)\"\n"
            "  clickon CS_button_plus_0_Char0; sleep 1; echo \"hand: raised $(value sheet)\"\n"
            "  clickon CS_button_minus_0_Char0; sleep 1; echo \"hand: lowered $(value sheet)\"\n"
            "  await 'shot CharScreen'; key c; await 'closed CharScreen'\n"
            // The HUD's button opens it too; the attack value pointed at
            // explains itself in the sheet's hint.
            "  opens CharScreen clickon PG_btn_character\n"
            "  n=$(count 'shot CsHint'); set -- $(place CS_attack_Char0); moveto $(($1 + 10)) $(($2 + 6))\n"
            "  awaitmore 'shot CsHint' $n 50; hintshot CsHint 'box of hint sheet' sheet\n"
            "  echo \"hand: attack explained on the sheet $(value 'hint sheet')\"\n"
            "  key c; await 'closed CharScreen'\n"
            // The alchemy table: the herb and the moss into the two
            // ingredients' slots, the potion brewed.
            "  use alchemy AlchemyScreen; await 'shot AlchemyScreen'\n"
            "  dragonto $(entry 'alchemy icons' healingHerb AS_item_) AS_ingr1\n"
            "  dragonto $(entry 'alchemy icons' graveMoss AS_item_) AS_ingr2\n"
            "  awaitvalue 'alchemy create' 1 && clickon AS_btn_create; sleep 1\n"
            "  clickon AS_button_close; await 'closed AlchemyScreen'; sleep 1\n"
            "  echo \"hand: brewed $(value carried)\"\n"
            // The workbench: the schematic learned from its menu, the
            // sword chosen on the weapons' page, the metal and Forge.
            "  use workbench CraftScreen; await 'shot CraftScreen'\n"
            "  opens RightclickMenu clickon $(entry 'craft icons' shortSword_bronze CRS_item_) 3\n"
            "  clickon $(menuentry 'Learn the schematic'); await 'closed RightclickMenu'\n"
            "  set -- $(place CRS_TabSchematics); clickat $(($1 + 25)) $(($2 + 10)); sleep 1\n"
            "  set -- $(place CRS_weap_sword_list); clickat $(($1 + 60)) $(($2 + 9)); sleep 1\n"
            "  clickon CRS_btn_mat0; awaitvalue 'craft forge' 1 && clickon CRS_btn_forge; sleep 1\n"
            "  clickon CRS_button_close; await 'closed CraftScreen'; sleep 1\n"
            "  echo \"hand: forged $(value carried)\"\n"
            // The inventory: the dagger's menu, its entry to take it apart.
            "  opens InventoryScreen key i\n"
            "  n=$(count 'shot IsHint'); set -- $(place IS_label_attack); moveto $(($1 + 10)) $(($2 + 8))\n"
            "  awaitmore 'shot IsHint' $n 50; hintshot IsHint 'box of hint inventory' inventory\n"
            "  echo \"hand: attack explained on the inventory $(value 'hint inventory')\"\n"
            "  dagger=$(entry 'inventory icons' rustyDagger_bronze IS_item_); reveal $dagger IS_inv_scroll\n"
            "  opens RightclickMenu clickon $dagger 3\n"
            "  opens DecomposeDlg clickon $(menuentry 'Take apart'); await 'shot DecomposeDlg'\n"
            "  dagger=$(entry 'decompose icons' rustyDagger_bronze DD_item_); reveal $dagger DD_inv_scroll\n"
            "  clickon $dagger\n"
            "  awaitvalue 'decompose button' 1 && clickon DD_decomposeBtn; sleep 1\n"
            "  clickon DD_button_close; await 'closed DecomposeDlg'; sleep 1\n"
            "  echo \"hand: taken apart $(value carried)\"\n"
            "  echo 'hand: done'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::optional<test::ProgramRun> run;
    test::runByHand(folder, 420, run);
    if (!run)
        return;
    const std::string& output = run->output;

    // The sheet: the point spent raises the skill, and taking it back
    // gives the sheet as it was.
    const std::string sheet = test::handLine(output, "sheet"), raised = test::handLine(output, "raised");
    ASSERT_NE(sheet, "") << output;
    EXPECT_EQ(test::handLine(output, "lowered"), sheet) << output;
    int points = 0, skill = 0, pointsRaised = 0, skillRaised = 0;
    std::istringstream(sheet) >> points >> skill;
    std::istringstream(raised) >> pointsRaised >> skillRaised;
    EXPECT_LT(pointsRaised, points) << raised;
    EXPECT_EQ(skillRaised, skill + 1) << raised;

    // The attack pointed at on the sheet and on the inventory: its
    // breakdown, for the leader.
    for (const char* hint : {"attack explained on the sheet", "attack explained on the inventory"})
    {
        EXPECT_NE(test::handLine(output, hint).find("Helped by: "), std::string::npos) << hint << "\n"
                                                                                       << output;
    }
    // Each drawn whole inside its box, on the screen: the markup control
    // grows with its text, and the box clips it.
    struct HintBox
    {
        const char* where;
        const char* box;
        const char* text;
    };
    for (const HintBox& pointed :
         {HintBox{"sheet", "CS_hintbox", "CS_hint"}, HintBox{"inventory", "IS_hintbox", "IS_hint"}})
    {
        SCOPED_TRACE(pointed.where);
        std::istringstream words(handLine(output, std::string(pointed.where) + " hint"));
        std::string shotName;
        int shown = -1, width = 0, height = 0;
        words >> shotName >> shown >> width >> height;
        const RectI box = test::watchedPlace(output, pointed.box), text = test::watchedPlace(output, pointed.text);
        ASSERT_GT(box.extent.y, 0) << output;
        EXPECT_EQ(shown, 1) << output;
        EXPECT_GT(height, 0);
        EXPECT_LE(text.point.y - box.point.y + height, box.extent.y);
        EXPECT_LE(box.point.y + box.extent.y, 600) << "the box on the screen";
        const std::optional<test::RgbImage> shot =
            test::readRgbImage(folder / "My Games" / "Vorlith" / (shotName + ".png"));
        ASSERT_TRUE(shot) << shotName;
        EXPECT_GT(pixelsIn(*shot, box, std::nullopt), 300) << "the hint's text in its box";
        EXPECT_GT(pixelsIn(*shot, box, kHintBox), box.extent.x * box.extent.y / 3) << "the box drawn";
    }

    // What the chest held, then each screen's work: its materials gone,
    // what it made in the packs.
    constexpr int kMetal = 1400, kPotion = 2009, kHerb = 2012, kMoss = 2013, kSword = 2014, kDagger = 2015;
    std::map<int, int> looted = carriedAt(output, "looted"), brewed = carriedAt(output, "brewed"),
                       forged = carriedAt(output, "forged"), apart = carriedAt(output, "taken apart");
    EXPECT_EQ(looted[kMetal], 30) << output;
    EXPECT_EQ(looted[kDagger], 1);
    EXPECT_EQ(brewed[kPotion], looted[kPotion] + 1) << output;
    EXPECT_EQ(brewed[kHerb], looted[kHerb] - 1);
    EXPECT_EQ(brewed[kMoss], looted[kMoss] - 1);
    EXPECT_EQ(forged[kSword], brewed[kSword] + 1) << output;
    EXPECT_LT(forged[kMetal], brewed[kMetal]);
    EXPECT_EQ(apart[kDagger], 0) << output;
    EXPECT_GT(apart[kMetal], forged[kMetal]);
    EXPECT_EQ(apart[kSword], forged[kSword]);

    // The item lists' rows: the inventory's, both sides of the chest's, the
    // alchemy table's and the decomposing screen's.
    expectListRows(output, {{"IS_item_0", "IS_inv_scroll", 3},
                            {"LS_left_item_0", "LS_left_scroll", 4},
                            {"LS_right_item_0", "LS_right_scroll", 4},
                            {"AS_item_0", "AS_inv_scroll", 4},
                            {"DD_item_0", "DD_inv_scroll", 4}});

    expectScreenShot(folder, output, "LootScreen", "LS_title", "LS_button_takeAll");
    expectScreenShot(folder, output, "CharScreen", "CS_title", "CS_DismissBtn_Char1");
    expectScreenShot(folder, output, "AlchemyScreen", "AS_title", "AS_button_close");
    expectScreenShot(folder, output, "CraftScreen", "CRS_title", "CRS_btn_decompose");
    expectScreenShot(folder, output, "DecomposeDlg", "DD_title", "DD_button_close");

    const std::vector<std::string> faults = missingThingLines(output);
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults.front()) << "\n" << output;
}

// From the crypt's start by hand: the camp chest emptied, the sellsword
// asked to come along while the party is full, the grave robber dismissed
// for him on the screen that asks who makes room. Then Elda, in the room's
// corner out of the party's first sight: Maera chosen and sent towards
// her, the party's sight turns onto her, and her answers open healing,
// where the wounded sellsword eats the rations, and mending, where the
// worn helmet takes back its metal and leather. Last the in-game menu by
// Escape, its options, the sound volume changed and applied, and the
// options opened again showing it.
TEST(ScreensByHandProgram, TheCompanionJoinsTheMenderHealsAndMendsAndTheOptionsOpenFromTheInGameMenu)
{
    if (const std::string missing = test::handRunToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const test::TempFolder folder(gameFolderForHand("vorlith_screens_by_hand_join"),
                                  test::TempFolder::KeptIfFailed);
    // The options show the volume only with a sound device: OpenAL Soft's
    // null output is one.
    test::writeFile(
        folder / "drive.sh",
        "export ALSOFT_DRIVERS=null\n" + test::xdisplayDriveStart("main.cs -play play.cs") +
            ". ./driveFunctions.sh\n" +
            // hintshot STEM VALUE WHERE: "hand: WHERE hint SHOT SHOWN WIDTH
            // HEIGHT" of the hint's last picture and its box's value.
            "hintshot() { echo \"hand: $3 hint $(grep -a \"^shot $1\" out.txt | tail -1 | cut -d' ' -f2) "
            "$(value \"$2\")\"; }\n"
            "if [ -n \"$w\" ]; then\n"
            "  newgame Vera\n"
            "  echo \"hand: party before $(value party)\"\n"
            // The camp chest first: its spot is the one from which the
            // sellsword is in the party's sight and reach.
            "  use chest LootScreen && sleep 1 && clickon LS_button_takeAll; sleep 1\n"
            "  clickon LS_button_close; await 'closed LootScreen'\n"
            // Brand's first answer; the screen's columns: Brand, Maera and
            // the grave robber, who goes.
            "  use Brand DialogueScreen; sleep 1\n"
            "  opens ReplacePartyMemberScreen clickon DS_answ_0; await 'shot ReplacePartyMemberScreen'\n"
            "  clickon RPMS_DismissBtn_Char2; await 'closed ReplacePartyMemberScreen'; sleep 1\n"
            "  echo \"hand: party after $(value party)\"\n"
            "  echo \"hand: before healing $(value 'brand hp') $(value carried)\"\n"
            "  clickon PG_btn_ally1; sleep 1; clickat $(pt byElda) 3; sleep 3\n"
            "  use Elda DialogueScreen; sleep 1\n"
            "  opens HealingScreen clickon DS_answ_0; await 'shot HealingScreen'\n"
            "  clickon HS_char$(value 'brand slot')/most_rations; sleep 1\n"
            "  clickon HS_button_ok; await 'closed HealingScreen'; sleep 1\n"
            "  echo \"hand: healed $(value 'brand hp') $(value carried)\"\n"
            "  use Elda DialogueScreen; sleep 1\n"
            "  opens RepairDlg clickon DS_answ_1; await 'shot RepairDlg'\n"
            "  echo \"hand: to mend $(value 'repair icons')\"\n"
            "  clickon RD_item_0; awaitvalue 'repair button' 1 && clickon RD_repairBtn\n"
            // With nothing left to mend the screen says so; its OK closes it.
            "  await 'placed MessageBoxOKDlg' && clickon MBOK_ok; await 'closed RepairDlg'; sleep 1\n"
            "  echo \"hand: mended $(value carried)\"\n"
            "  opens MainMenuGui key Escape\n"
            "  opens OptionsDlg clickon MM_options\n"
            "  clickinto OPT_volume 30 50 && sleep 0.5 && echo \"hand: volume chosen $(value volume)\"\n"
            "  clickon OPT_button_apply; await 'closed OptionsDlg'\n"
            "  opens OptionsDlg clickon MM_options; echo \"hand: volume kept $(value volume)\"\n"
            "  clickon OPT_button_cancel; await 'closed OptionsDlg'\n"
            "  clickon MM_resume; await 'closed MainMenuGui'\n"
            "  echo 'hand: done'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::optional<test::ProgramRun> run;
    test::runByHand(folder, 420, run);
    if (!run)
        return;
    const std::string& output = run->output;

    EXPECT_EQ(test::handLine(output, "party before"), "1 102 103") << output;
    EXPECT_EQ(test::handLine(output, "party after"), "1 102 110") << output;

    // Six rations of one hit point each into the sellsword, who lacked
    // twelve; the helmet worn through, of two pounds, four fifths metal and
    // a fifth leather, in tenths of a pound.
    constexpr int kMetal = 1400, kLeather = 1401, kRations = 2011, kHelmet = 2016;
    std::map<int, int> before = carriedAt(output, "before healing"), healed = carriedAt(output, "healed"),
                       mended = carriedAt(output, "mended");
    EXPECT_EQ(test::handLine(output, "before healing").rfind("12/24 ", 0), 0u) << output;
    EXPECT_EQ(test::handLine(output, "healed").rfind("18/24 ", 0), 0u) << output;
    EXPECT_EQ(before[kRations], 6);
    EXPECT_EQ(healed[kRations], 0);
    EXPECT_EQ(test::handLine(output, "to mend"), "dentedHelmet_bronze") << output;
    EXPECT_EQ(mended[kMetal], healed[kMetal] - 16) << output;
    EXPECT_EQ(mended[kLeather], healed[kLeather] - 4);
    EXPECT_EQ(mended[kHelmet], 1);

    const std::string chosen = test::handLine(output, "volume chosen");
    EXPECT_NE(chosen, "") << output;
    EXPECT_NE(chosen, "100%");
    EXPECT_EQ(test::handLine(output, "volume kept"), chosen) << output;
    const std::string prefs = test::fileBytes(folder / "My Games" / "Vorlith" / "prefs.cs");
    EXPECT_NE(prefs.find("$pref::SFX::masterVolume = 0."), std::string::npos) << prefs;

    expectListRows(output, {{"RD_item_0", "RD_inv_scroll", 4}});

    expectScreenShot(folder, output, "ReplacePartyMemberScreen", "RPMS_title", "RPMS_DismissBtn_Char0");
    expectScreenShot(folder, output, "HealingScreen", "HS_title", "HS_button_cancel");
    expectScreenShot(folder, output, "RepairDlg", "RD_title", "RD_button_close");
    expectScreenShot(folder, output, "OptionsDlg", "OPT_title", "OPT_button_apply");

    const std::vector<std::string> faults = missingThingLines(output);
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults.front()) << "\n" << output;
}
} // namespace screens_by_hand_program_test

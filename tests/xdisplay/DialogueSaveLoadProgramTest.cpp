// Talking and saving as a new player meets them: the game program on a
// virtual X display, its server and client joined by a local connection,
// controls a hero. A script starts an English dialogue; a click on the
// first answer row shows the next part. The L key opens the save screen:
// "demo" typed into the title field (each edit is echoed, so a lost click
// or key is tried again) and Save write the save; L again lists
// it in its framed box, a click on it and Load bring the level back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"
#include "math/mRect.h"
#include "qv/character/character.h"
#include "qv/items/itemFixtures.h"
#include "support/canvasPicture.h"
#include "support/dialogueFile.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"
#include "hudProgram.h"

namespace dialogue_save_load_program_test
{
namespace fs = std::filesystem;

// Each colour here repeats a value the game is given elsewhere, so the two must change together.
// kScreenFill, kFirstText, kItemFrame and kSaveScreenFill are the fill, font and border colours of
// DialogueProfile, NpcTextProfile, SaveItemProfile and SaveScreenProfile in kScript. kNextText is
// the markup colour 40E0FF of the second part in talkDialogue: hex 40, E0, FF is 64, 224, 255.
const ColorI kScreenFill(30, 30, 60), kFirstText(250, 220, 40), kNextText(64, 224, 255),
    kItemFrame(255, 60, 200), kSaveScreenFill(60, 30, 30);

/// The answer rows, each a number and the game's highlighting markup text,
/// which runs its command when clicked; stacked at the first row's place,
/// the dialogue lays them out.
std::string answerRows()
{
    std::string rows;
    // Names count from 0 and the shown numbers from 1: row 0 gives DS_num_0 with the text "1." and
    // DS_answ_0, row 9 gives DS_num_9 with "10.". bodyShown in the script reads DS_answ_0 to tell
    // where to click, so the names must stay as they are.
    for (int row = 0; row < 10; ++row)
    {
        const std::string n = std::to_string(row);
        rows += "      new GuiTextCtrl(DS_num_" + n +
                ") { profile = AnswerProfile; position = \"0 0\"; extent = \"30 24\"; "
                "text = \"" +
                std::to_string(row + 1) +
                ".\"; };\n"
                "      new fbHLMLTextCtrl(DS_answ_" +
                n +
                ") { profile = AnswerProfile; position = \"30 0\"; "
                "extent = \"600 24\"; };\n";
    }
    return rows;
}

// The script and drive.sh talk through echoed lines: the script says "answer at", "part two
// shown", "save screen", "title", "textbox", "item at" and "start level", and the shell loop waits
// for each before its next step. A changed echo needs the same change in drive.sh and in the
// checks on the output. The rows from answerRows() must land inside the braces of
// DS_answers_content, which is why the raw string is cut there.
const std::string kScript = test::hudProgramScriptStart() + R"(
$Server::MissionsPath = "levels/";
$Server::MissionFile = "levels/talk.mis";
$SL_items_profile = "SaveItemProfile";
$SL_rollouts_profile = "RolloutProfile";
$SL_unnamed_char = "Nameless";
$SL_prerelease_char = "Before release";
$SL_msg_save = "Game saved.";
$DS_textbox_line_format = "%s";
new ScriptObject(RunTextBox);
$activeTextBox = "RunTextBox";
function RunTextBox::addline(%this, %text) { echo("textbox" @ %text); }

new GuiControlProfile(DialogueProfile) { modal = true; opaque = true; fillColor = "30 30 60 255"; border = 0; };
new GuiControlProfile(NpcTextProfile)
{ modal = true; border = 0; fontType = "DejaVu Sans"; fontSize = 24; fontColor = "250 220 40 255"; };
new GuiControlProfile(AnswerProfile)
{
   modal = true; border = 0; fontType = "DejaVu Sans"; fontSize = 18; fontColor = "255 255 255 255";
   fontColorHL = "255 200 120 255";
};
new GuiControlProfile(SaveScreenProfile) { modal = true; opaque = true; fillColor = "60 30 30 255"; border = 0; };
new GuiControlProfile(SaveItemProfile)
{
   modal = true; border = 1; borderColor = "255 60 200 255"; fillColor = "20 120 20 255";
   fontType = "DejaVu Sans"; fontSize = 14; fontColor = "255 255 255 255";
};
new GuiControlProfile(RolloutProfile) { modal = true; border = 0; fontType = "DejaVu Sans"; fontSize = 14; };
new GuiControlProfile(EditProfile)
{
   modal = true; opaque = true; fillColor = "255 255 255 255"; border = 1; canKeyFocus = true;
   fontType = "DejaVu Sans"; fontSize = 16; fontColor = "0 0 0 255"; cursorColor = "0 0 0 255";
};
new GuiControlProfile(ButtonProfile)
{ modal = true; opaque = true; fillColor = "90 90 90 255"; border = 1; fontType = "DejaVu Sans"; fontSize = 16; };

new GuiControl(PlayGui) { profile = PlayProfile; extent = "800 600"; };
new GuiControl(DialogueScreen)
{
   profile = DialogueProfile; extent = "800 600";
   new GuiTextCtrl(DS_NPC_Name) { profile = AnswerProfile; position = "40 20"; extent = "300 24"; };
   new GuiBitmapCtrl(DS_portrait) { profile = AnswerProfile; position = "640 20"; extent = "100 100"; };
   new GuiMLTextCtrl(DS_NPC_Text) { profile = NpcTextProfile; position = "40 60"; extent = "560 40"; };
   new GuiControl(DS_answers_content)
   {
      profile = AnswerProfile; position = "40 400"; extent = "700 30";
)" + answerRows() + R"(
   };
};
new GuiControl(SaveLoadScreen)
{
   profile = SaveScreenProfile; extent = "800 600";
   new GuiTextEditCtrl(SL_save_name)
   {
      profile = EditProfile; position = "100 40"; extent = "300 28";
      command = "echo(\"title \" @ SL_save_name.getText() @ \"|\");";
   };
   new GuiButtonCtrl(SL_button_save)
   { profile = ButtonProfile; position = "420 40"; extent = "100 28"; text = "Save"; command = "apmsButtonSave();"; };
   new GuiButtonCtrl(SL_button_load)
   { profile = ButtonProfile; position = "540 40"; extent = "100 28"; text = "Load"; command = "apmsButtonLoad();"; };
   new GuiScrollCtrl(SL_scroll)
   {
      profile = RolloutProfile; position = "100 100"; extent = "600 420"; hScrollBar = "alwaysOff";
      vScrollBar = "alwaysOff";
      new GuiStackControl(SL_stack) { profile = RolloutProfile; position = "0 0"; extent = "600 10"; };
   };
};
Canvas.setContent(PlayGui);

function onDialogueStart() { echo("dialogue start"); }
function onDialogueFinish() { echo("dialogue finish"); }
function arrangeDlgControls() {}
// Called by the second part's load scripts, before the part's text is set:
// the picture is taken after the next frame, which shows it.
function partShown()
{
   screenShot("dialogue", "PNG");
   echo("part two shown");
}
// The world stands still while a screen is open, and so do scheduled calls:
// each step waits for a key or a click.
function toggleSaves()
{
   apmsToggleSaveLoadScreen();
   if (!isObject(SL_item_0))
   {
      echo("save screen " @ isObject(SL_rollout_0));
      return;
   }
   %p = SL_item_0.getGlobalPosition();
   %e = SL_item_0.getExtent();
   echo("item at " @ (getWord(%p, 0) + mFloor(getWord(%e, 0) / 2)) SPC (getWord(%p, 1) + mFloor(getWord(%e, 1) / 2))
        SPC %p SPC %e);
   screenShot("saves", "PNG");
}
function StartLevel(%mission)
{
   echo("start level " @ %mission);
   exec(%mission);
   echo("loaded " @ $Qel::LoadedGame SPC $Qel::Savefile);
   schedule(300, 0, quit);
}
new ActionMap(moveMap);
moveMap.bindCmd(keyboard, "l", "toggleSaves();", "");
moveMap.push();
)" + test::hudProgramConnect() +
                            test::hudProgramStartHero() + R"(
function bodyShown()
{
   apmsStartDialogue("talk");
   %p = DS_answ_0.getGlobalPosition();
   echo("answer at " @ (getWord(%p, 0) + 40) SPC (getWord(%p, 1) + 10));
   echo("dialogue open " @ DS_NPC_Text.getText() @ "|" @ DS_answ_0.getText());
}
echo("ready");
)";

/// The dialogue: the hermit asks, the first answer leads to the second part,
/// whose text has a colour of its own.
std::string talkDialogue()
{
    // The dialogue opens on part 1, whose answer links to part 2. The colour tag is written with
    // &lt; and &gt; so that the XML reader hands it on as plain text, and the text control then
    // takes it as markup. partShown() sits in part 2 only, so its echo proves that the click on
    // the answer was taken.
    return test::dialogueXml(
        "<dlg_name>talk</dlg_name><def_link>1</def_link><def_speaker_name>Hermit</def_speaker_name>"
        "<def_portrait>NONE</def_portrait>",
        test::dialoguePart(1, "Who goes there?", test::dialogueAnswer("A friend.", 2)) +
            test::dialoguePart(2, "&lt;color:40E0FF&gt;Then rest by the fire.",
                               test::dialogueAnswer("Farewell.", 1),
                               "<onLoadScripts><string>partShown();</string></onLoadScripts>"));
}

/// Pixels of the colour on the rectangle's edge, and the edge's length.
std::uint32_t framePixels(const GBitmap& picture, const RectI& box, ColorI colour, std::uint32_t& length)
{
    // The last column and row belong to the box, hence the minus one: a box at x 10 that is 50
    // wide ends at column 59.
    const std::int32_t right = box.point.x + box.extent.x - 1, bottom = box.point.y + box.extent.y - 1;
    // Corners count twice here, just as the four strips below count them twice. A 10 by 5 box
    // gives 30, although its edge has only 26 different pixels, so a complete frame returns
    // exactly this length.
    length = 2 * std::uint32_t(box.extent.x + box.extent.y);
    return test::countCanvasPixels(picture, RectI(box.point.x, box.point.y, box.extent.x, 1), colour) +
           test::countCanvasPixels(picture, RectI(box.point.x, bottom, box.extent.x, 1), colour) +
           test::countCanvasPixels(picture, RectI(box.point.x, box.point.y, 1, box.extent.y), colour) +
           test::countCanvasPixels(picture, RectI(right, box.point.y, 1, box.extent.y), colour);
}

// The test has two halves. First it writes the game folder, the dialogue, the level, the script
// and drive.sh, and runs them once to the end; then it judges that run from what is left: the
// echoed lines, the save file and the two screenshots.
TEST(DialogueSaveLoadProgram, AClickedAnswerShowsTheNextPartAndASavedGameLoadsFromTheList)
{
    // The status is non-zero as soon as either tool is missing, and the test is skipped before it
    // writes anything.
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";

    const fs::path folder = test::freshFolder("vorlith_dialogue_save_load");
    CCharacter hero;
    hero.setName("Hero");
    hero.setHP(20);
    hero.setMaxHpMod(20);
    ASSERT_TRUE(test::writeHudProgramFolder(folder, test::itemsFile({}), {{1, &hero}}));
    // The name "talk" has to agree in three places: this path, the dlg_name inside the XML and the
    // apmsStartDialogue call in bodyShown.
    test::writeFile(folder / test::dialoguePath("talk"), talkDialogue());
    // The level is a script with a single echo. StartLevel runs it with exec, so the echoed line
    // shows that loading the save reached this very file.
    test::writeFile(folder / "levels/talk.mis", "echo(\"level talk entered\");\n");
    // The fixed clicks in drive.sh are the centres of controls laid out in this script. The title
    // field at 100 40 with extent 300 28 gives 100 + 150 = 250 and 40 + 14 = 54; Save gives 420 +
    // 50 = 470 and Load 540 + 50 = 590. Moving one of these controls means changing its click as
    // well.
    test::writeFile(folder / "talk.cs", kScript);
    // The game gets this folder as its user path, and both the screenshots and the save are looked
    // for in it. drive.sh names it again as the relative path "shots", so the two must match.
    const fs::path output = folder / "shots";
    // A loaded machine may lose a key or a click sent too early: each is
    // sent again until the program answers.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("talk.cs '-USER_PATH=" + output.string() + "/'") +
            test::xdisplayDragFunctions() +
            "if [ -n \"$w\" ]; then\n"
            "  for j in $(seq 300); do grep -qs '^dialogue open' out.txt && break; sleep 0.1; done\n"
            "  xy=$(grep '^answer at' out.txt | tail -1 | cut -d' ' -f3-4)\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w $xy click --window $w 1\n"
            "    wait_for 'part two shown' && break\n"
            "  done\n"
            "  for j in $(seq 100); do [ -s shots/dialogue.png ] && break; sleep 0.1; done\n"
            "  for i in $(seq 20); do\n"
            "    timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w l\n"
            "    wait_for 'save screen' && break\n"
            "  done\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w 250 54; sleep 0.3; xdotool click --window $w 1; sleep 0.5\n"
            "    xdotool key --window $w End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace\n"
            "    xdotool type --window $w --delay 150 demo\n"
            "    wait_for 'title demo|' && break\n"
            "  done\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w 470 54 click --window $w 1\n"
            "    wait_for 'textbox' && break\n"
            "  done\n"
            "  for i in $(seq 20); do\n"
            "    timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w l\n"
            "    wait_for 'item at' && break\n"
            "  done\n"
            "  for j in $(seq 100); do [ -s shots/saves.png ] && break; sleep 0.1; done\n"
            "  xy=$(grep '^item at' out.txt | tail -1 | cut -d' ' -f3-4)\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w $xy; sleep 0.3; xdotool click --window $w 1; sleep 0.3\n"
            "    xdotool mousemove --window $w 590 54 click --window $w 1\n"
            "    wait_for 'start level' && break\n"
            "  done\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    // Filled with a reason when the run could not take place; left empty, the output below can be
    // judged.
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 300, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    // "dialogue open" carries the speaker's text and the first answer, so it proves part 1 was on
    // screen before the click. "save screen 0" comes from the first L, when the list holds neither
    // an item nor a rollout.
    for (const char* line :
         {"spawned 1", "dialogue start", "dialogue open Who goes there?|A friend.", "part two shown",
          "dialogue finish", "save screen 0", "start level levels/talk.mis", "level talk entered",
          "loaded 1 demo.sav", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    // RunTextBox::addline puts the message straight after "textbox", so the line is searched by
    // its start and not compared whole. The leading newline ties the match to the beginning of a
    // line.
    EXPECT_NE(run.output.find("\ntextbox"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Game saved."), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("the game was not saved"), std::string::npos) << run.output;
    // The file takes its name from the title typed into the field, "demo".
    EXPECT_TRUE(fs::is_regular_file(output / "demo.sav")) << run.output;

    // The second part's colour fills the speaker's text; the first part's
    // text is gone.
    const std::unique_ptr<GBitmap> dialogue = test::readCanvasPicture(output / "dialogue.png");
    ASSERT_TRUE(dialogue) << run.output;
    // The place and extent of DS_NPC_Text in the script.
    const RectI npcText(40, 60, 560, 40);
    EXPECT_GE(test::countCanvasPixels(*dialogue, npcText, kNextText, 8), 40u) << run.output;
    // The colour tag stands before the first letter of part 2, so none of its text is drawn in the
    // profile's own font colour. A single pixel of that colour would mean part 1 is still showing.
    EXPECT_EQ(test::countCanvasPixels(*dialogue, npcText, kFirstText, 8), 0u);
    // This point is clear of the speaker's text, the portrait, which ends at y 120, and the
    // answers, which start at y 400, so only the screen's fill can be there.
    test::expectCanvasPixel(*dialogue, 700, 300, kScreenFill, "the dialogue screen");

    // The listed save: its box framed in the items' border colour, its title
    // and date inside. A game not begun on the creation screen has the game
    // id 0, so the save lists in the prerelease group, marked.
    const std::unique_ptr<GBitmap> saves = test::readCanvasPicture(output / "saves.png");
    ASSERT_TRUE(saves) << run.output;
    const std::size_t at = run.output.find("\nitem at ");
    ASSERT_NE(at, std::string::npos) << run.output;
    int cx = 0, cy = 0, x = 0, y = 0, w = 0, h = 0;
    // toggleSaves echoes the centre first, for the click in drive.sh, then the position and the
    // extent. A box at 100 110 of 600 by 40 would read "item at 400 130 100 110 600 40". All six
    // numbers must be read, since the checks below rest on the last four.
    ASSERT_EQ(std::sscanf(run.output.c_str() + at, "\nitem at %d %d %d %d %d %d", &cx, &cy, &x, &y, &w, &h),
              6)
        << run.output;
    // The size is checked on its own because a box of no extent would have an edge length of 0,
    // and the frame check below would then hold with no pixel found.
    EXPECT_GT(w, 100);
    EXPECT_GT(h, 20);
    std::uint32_t length = 0;
    const std::uint32_t framed = framePixels(*saves, RectI(x, y, w, h), kItemFrame, length);
    // Nine tenths of the edge must have the border colour, so a few differing pixels are allowed.
    // For a 600 by 40 box the length is 1280 and at least 1152 must match.
    EXPECT_GE(framed, length * 9 / 10) << x << " " << y << " " << w << " " << h;
    // Two pixels are left off on each side, hence the minus four, which keeps the frame out of the
    // count. White is the font colour of SaveItemProfile.
    EXPECT_GE(test::countCanvasPixels(*saves, RectI(x + 2, y + 2, w - 4, h - 4), ColorI(255, 255, 255), 8),
              40u);
    // Left of the scroll area, which starts at x 100, and below the title field and buttons, so
    // only the fill shows.
    test::expectCanvasPixel(*saves, 50, 300, kSaveScreenFill, "the save screen");
    // A failed ASSERT or a skip returns earlier and leaves the folder on disk with its output; a
    // failed EXPECT does not.
    fs::remove_all(folder);
}
} // namespace dialogue_save_load_program_test

// Making the player character as a new player does: the game program on a
// virtual X display opens the creation screen over the play view of a
// joined level; xdotool raises two stats and a skill, types the name and
// clicks Finish; the starting district's switch follows, and the C key
// opens the character sheet with the new name in its first column. The
// creation screenshot shows the test portrait, the sheet's the name text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"
#include "math/mColor.h"
#include "qv/character/character.h"
#include "support/canvasPicture.h"
#include "support/characterDatabaseFile.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/tsShapeFixture.h"
#include "support/xdisplayProgram.h"

namespace char_creation_program_test
{
namespace fs = std::filesystem;

// The name colour repeats NameProfile's fontColor and fontColorHL in the script, so the three
// change together. Neither colour comes near the screens' fills (0 90 0, 40 40 40, 90 90 90, 0 0
// 80), which is what lets the pixel counts below tell picture and text from background.
const ColorI kPortrait(30, 160, 220), kNameText(255, 255, 0);

// Encodes a 64 x 64 picture of one colour in memory; an empty string means the PNG writer failed.
std::string solidPng(ColorI color)
{
    GBitmap bitmap(64, 64, false, GFXFormatR8G8B8A8);
    bitmap.fill(color);
    // 65536 bytes leave ample room: the raw pixels are 64 * 64 * 4 = 16384 bytes, before any
    // compression.
    MemStream stream(1 << 16);
    if (!writePNG(&bitmap, stream, 6))
        return std::string();
    // The length is passed explicitly because PNG data holds zero bytes, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

// Takes any bytes, zeros included, and replaces a file already there. Binary mode keeps PNG and
// database bytes unaltered.
void writeBytes(const fs::path& path, const std::string& bytes)
{
    // An output stream does not create folders, so portraits/ has to exist before the open; a
    // folder that already exists is no error.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Stat plus buttons at (20, 20) and (20, 60), the first skill's at
// (20, 120), the name edit at (100, 200), Finish at (100, 300), the portrait
// at (500, 50) 200 x 200.
const std::string kScript = std::string(test::kWhenShotWritten) + R"(
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
addCharactersDbPath("chars.dat");
addCreatureType(0, "Human", "CcsUnitData");
datablock RTSUnitData(CcsUnitData) { shapeFile = "./art/body.dts"; };
datablock CharMarkerData(CcsMarkerData) { category = "Markers"; };
new ScriptObject(theLevelInfo) { qel_w = 20; qel_h = 20; qel_z = 1; };
new GameWorld(TheWorld) { new Location(Here) { districts[0] = "x.mis"; districts[1] = "start.mis"; }; };
new SimGroup(MissionCleanup);
$ccs_level = "Here 1";
for (%level = 1; %level <= 10; %level++) setLevelUpCost(%level, %level);

function getAttack() { return 0; }
function getCriticalRating() { return 0; }
function getDefense(%dodge) { return 0; }
function CcsGetSpCap(%int) { return 2 * %int; }
function ccsLoadPortraitsCache() { ccsLoadPortraitToCache("portraits/m1.png", false); }
function MessageBoxYesNo(%title, %text, %yes, %no) { echo("asked"); eval(%yes); }
function switchMission(%mission)
{
   echo("switch " @ %mission);
   Canvas.setContent(PlayGui);
   echo("level up " @ %mission);
}

new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(PlayProfile) { modal = true; opaque = true; fillColor = "0 90 0 255"; border = 0; };
new GuiControlProfile(ScreenProfile) { modal = true; opaque = true; fillColor = "40 40 40 255"; border = 0; };
new GuiControlProfile(ButtonProfile) { modal = true; opaque = true; fillColor = "90 90 90 255"; border = 0; };
new GuiControlProfile(NameProfile) { canKeyFocus = true; modal = true; opaque = true; border = 0; fontSize = 24;
   fillColor = "0 0 80 255"; fillColorHL = "0 0 80 255"; fontColor = "255 255 0 255"; fontColorHL = "255 255 0 255";
   cursorColor = "0 0 80 255"; };

new GuiCanvas(Canvas);
new GuiControl(PlayGui) { profile = PlayProfile; extent = "800 600"; };
new GuiControl(CharCreationScreen)
{
   profile = ScreenProfile; extent = "800 600";
   new GuiButtonCtrl(CCS_button_stat_plus_0) { profile = ButtonProfile; position = "20 20"; extent = "30 30";
      command = "apmsCcsRaiseStat(0); echo(\"stat points \" @ CCS_stat_points.getValue());"; };
   new GuiButtonCtrl(CCS_button_stat_plus_1) { profile = ButtonProfile; position = "20 60"; extent = "30 30";
      command = "apmsCcsRaiseStat(1); echo(\"stat points \" @ CCS_stat_points.getValue());"; };
   new GuiButtonCtrl(CCS_button_skill_plus_0) { profile = ButtonProfile; position = "20 120"; extent = "30 30";
      command = "apmsCcsRaiseSkill(0); echo(\"skill points \" @ CCS_skill_points.getValue());"; };
   new GuiTextCtrl(CCS_stat_points) { position = "60 20"; extent = "30 20"; };
   new GuiTextCtrl(CCS_skill_points) { position = "60 120"; extent = "30 20"; };
   new GuiTextEditCtrl(CCS_name) { profile = NameProfile; position = "100 200"; extent = "300 40";
      command = "echo(\"typed=\" @ CCS_name.getText());"; };
   new GuiButtonCtrl(CCS_finish) { profile = ButtonProfile; position = "100 300"; extent = "100 40";
      command = "finishCreation();"; };
   new GuiBitmapCtrl(CCS_Portrait) { position = "500 50"; extent = "200 200"; };
};
new GuiControl(CharScreen)
{
   profile = ScreenProfile; extent = "800 600";
   new GuiControl(CS_CharInfo0) { profile = ScreenProfile; position = "0 0"; extent = "400 600";
      new GuiTextCtrl(CS_name_Char0) { profile = NameProfile; position = "20 20"; extent = "300 40"; };
   };
};
function CCS_name::onGainFirstResponder(%this) { echo("focused"); }

function finishCreation()
{
   echo("finishing " @ CCS_name.getText());
   screenShot("ccs", "PNG");
   whenShotWritten("ccs.png", apmsCcsFinish);
}
function toggleSheet()
{
   apmsToggleCharScreen();
   echo("sheet " @ CharScreen.isAwake() @ " " @ CS_name_Char0.getValue());
}
function snapSheet()
{
   if (!CharScreen.isAwake())
      return;
   screenShot("sheet", "PNG");
   echo("sheet shot");
   whenShotWritten("sheet.png", quit);
}
new ActionMap(moveMap);
moveMap.bindCmd(keyboard, "c", "toggleSheet();", "");
moveMap.bindCmd(keyboard, "s", "snapSheet();", "");
moveMap.push();
Canvas.setContent(PlayGui);

connectQelGame();
function GameConnection::onDataBlocksDone(%this, %sequence)
{ if (%this != ServerConnection.getId()) %this.activateGhosting(); }
%client = new GameConnection(ServerConnection);
echo("connect '" @ %client.connectLocal() @ "'");
ClientGroup.getObject(0).transmitDataBlocks(1);
schedule(50, 0, setUp);
function setUp()
{
   new CharMarker(CcsHeroMarker) { dataBlock = CcsMarkerData; position = "-4.5 -4.5 0"; dbID = 1; gameID = 1; };
   echo("spawned " @ createByCharMarker("CcsHeroMarker"));
   apmsSetPC(1);
   // A level without a district of the world forms no party of its own.
   addParty("PC_party", 0);
   addCharToParty(1, "PC_party", "fighter");
   $Qel::NoAutoSave = 1;
   startQelGameplay();
   schedule(100, 0, waitForBody, 0);
}
function waitForBody(%tries)
{
   if (ClientGroup.getObject(0).getGhostID(sc1.getId()) == -1 && %tries < 200)
      return schedule(100, 0, waitForBody, %tries + 1);
   Canvas.setContent(PlayGui);
   startCcs();
   echo("creation open " @ CharCreationScreen.isAwake());
}
echo("ready");
schedule(90000, 0, quit);
)";

// The script and the drive script answer each other through out.txt: a click runs a control's
// command, the command echoes a line, and the drive goes on once it sees that line. Clicks aim at
// control centres, so the 30 x 30 button at (20, 20) is hit at (35, 35) and the 100 x 40 Finish at
// (100, 300) at (150, 320). Moving a control in kScript means moving its click and the rectangles
// checked below. finishCreation takes its screenshot first and calls apmsCcsFinish only after
// ccs.png is written, while the creation screen is still up.
TEST(CharCreationProgram, ANewCharacterIsMadeNamedAndShownOnTheSheet)
{
    // The && makes the status zero only if both tools are found; a machine without them skips the
    // test instead of failing it.
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to type at";

    // The script's relative paths (art/body.dts, portraits/m1.png, chars.dat) name files laid out
    // in this folder, so each name here must match its use there.
    const fs::path folder = test::freshFolder("vorlith_char_creation");
    ASSERT_TRUE(test::writeSampleShapeFile((folder / "art/body.dts").string()));
    fs::create_directories(folder / "shaders");
    // The target already exists, so the contents land directly in it and not in a nested
    // shaders/shaders; without the recursive option, subfolders would be left out.
    fs::copy(fs::path(test::dataFolder()) / "shadergen" / "shaders", folder / "shaders", fs::copy_options::recursive);
    writeBytes(folder / "portraits/m1.png", solidPng(kPortrait));
    // The record's id 1 is the dbID of CcsHeroMarker. Its name differs from the typed one, so
    // "Arvid" on the sheet can only have come through the creation screen.
    CCharacter hero;
    hero.setName("Hero");
    hero.setHP(20);
    hero.setMaxHpMod(20);
    const std::string database = test::characterDatabaseBytes({{1, &hero}});
    ASSERT_FALSE(database.empty());
    writeBytes(folder / "chars.dat", database);
    test::writeFile(folder / "ccs.cs", kScript);

    // Handed to the program as -USER_PATH; both screenshots are read back from here.
    const fs::path output = folder / "shots";
    // A loaded machine may lose a key or a click sent too early: each is
    // sent again until the program answers.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("ccs.cs '-USER_PATH=" + output.string() + "/'") + test::xdisplayDragFunctions() +
            "click() { xdotool mousemove --window $w $1 $2; sleep 0.3; xdotool click --window $w 1; }\n"
            "if [ -n \"$w\" ]; then\n"
            "  for j in $(seq 300); do grep -qs '^creation open 1' out.txt && break; sleep 0.1; done\n"
            "  for i in $(seq 10); do click 35 35; wait_for 'stat points 9' && break; done\n"
            "  for i in $(seq 10); do click 35 75; wait_for 'stat points 8' && break; done\n"
            "  for i in $(seq 10); do click 35 135; wait_for 'skill points 8' && break; done\n"
            "  for i in $(seq 10); do click 150 220; wait_for 'focused' && break; done\n"
            "  for i in $(seq 5); do\n"
            "    xdotool key --window $w ctrl+a; xdotool type --window $w --delay 80 'Arvid'\n"
            "    for j in $(seq 20); do\n"
            "      grep '^typed=' out.txt | tail -n 1 | grep -qs '^typed=Arvid$' && break 2\n"
            "      sleep 0.1\n"
            "    done\n"
            "  done\n"
            "  for i in $(seq 10); do click 150 320; wait_for 'level up' && break; done\n"
            "  for i in $(seq 20); do\n"
            "    timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w c\n"
            "    wait_for 'sheet 1' && break\n"
            "  done\n"
            "  for i in $(seq 10); do\n"
            "    timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w s\n"
            "    wait_for 'sheet shot' && break\n"
            "  done\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    // Filled in when the run could not take place, so it is looked at before any of the output is
    // judged.
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    // EXPECT keeps going, so one run reports every missing line. "switch start.mis" follows from
    // $ccs_level = "Here 1": location Here, districts[1]. "status=0" alone would prove little,
    // since the script's 90 second timer also calls quit; "sheet shot" shows that the last step
    // was reached.
    for (const char* line : {"spawned 1", "creation open 1", "stat points 8", "skill points 8", "typed=Arvid",
                             "finishing Arvid", "asked", "switch start.mis", "sheet 1 Arvid", "sheet shot",
                             "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;

    // The pointer is null if the picture cannot be read, hence the ASSERT before it is
    // dereferenced.
    const std::unique_ptr<GBitmap> creation = test::readCanvasPicture(output / "ccs.png");
    ASSERT_TRUE(creation) << run.output;
    // The control covers 200 * 200 = 40000 pixels, so over three quarters must match. The 64 x 64
    // picture drawn unscaled would give only 4096.
    EXPECT_GT(test::countCanvasPixels(*creation, RectI(500, 50, 200, 200), kPortrait, 6), 30000u)
        << "the portrait fills its control";
    // No control reaches below y = 340, so a match in this strip would mean the portrait's colour
    // is drawn outside its control.
    EXPECT_EQ(test::countCanvasPixels(*creation, RectI(0, 400, 800, 200), kPortrait, 6), 0u);

    const std::unique_ptr<GBitmap> sheet = test::readCanvasPicture(output / "sheet.png");
    ASSERT_TRUE(sheet) << run.output;
    // The tolerance is wider than the portrait's because glyph edges blend into the dark blue
    // fill; the count is low because thin strokes cover little of the 300 x 40 field.
    EXPECT_GT(test::countCanvasPixels(*sheet, RectI(20, 20, 300, 40), kNameText, 60), 80u) << "the name's glyphs";
    // CS_CharInfo0 ends at x = 400, so this area lies wholly outside the first column and must
    // hold no name text.
    EXPECT_EQ(test::countCanvasPixels(*sheet, RectI(420, 0, 380, 600), kNameText, 60), 0u);
    // Runs only when the test gets to its end: a failed ASSERT or a skip returns earlier and
    // leaves the folder on disk.
    fs::remove_all(folder);
}
} // namespace char_creation_program_test

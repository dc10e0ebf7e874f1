// The designers' character database editor as a designer uses it: the game
// program on a virtual X display runs startCharGen() with the game's own
// editor dialogs, in a copy of the built game folder holding a two-record
// chars.dat; xdotool selects the second entry, opens it, types a new name,
// updates and saves. The game's own reader then finds the new name in the
// saved file, the report written last lists it, and the screenshot shows
// the list's entry texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "../console/simTestSupport.h"
#include "core/mountSystem.h"
#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"
#include "platform/posixVolume.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "support/builtGame.h"
#include "support/canvasPicture.h"
#include "support/characterDatabaseFile.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

namespace char_database_editor_program_test
{
namespace fs = std::filesystem;

// The list's entry texts in the colour of the game's editor fields.
const ColorI kEntryText(120, 255, 120);

// The game's three editor dialogs as the game loads them; the message boxes
// only say what they were asked, and the buttons the drive clicks also say
// when they ran.
const std::string kScript = std::string(test::kWhenShotWritten) + R"(
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(BackProfile) { modal = true; opaque = true; fillColor = "0 0 0 255"; border = 0; };
function MessageBoxOK(%title, %text) { echo("message " @ %text); }
function MessageBoxYesNo(%title, %text, %yes, %no) { echo("asked " @ %text); }
function CG_CharName::onGainFirstResponder(%this) { echo("focused"); }
exec("scripts/gui/chargenMain.gui");
exec("scripts/gui/chargenCharEdit.gui");
exec("scripts/gui/chargenItemProps.gui");
CG_EditButton.command = "echo(\"editing \" @ CG_CharList.getItemText(CG_CharList.getSelectedItem()));"
                        @ CG_EditButton.command;
CG_SaveButton.command = CG_SaveButton.command @ " echo(\"saved\");";
CG_CharName.command = "echo(\"typed=\" @ CG_CharName.getText());";
CG_UpdateButton.command = CG_UpdateButton.command @ " echo(\"updated \" @ CG_CharList.getItemText(1));";
new GuiCanvas(Canvas);
new GuiControl(EmptyGui) { profile = BackProfile; extent = "800 600"; };
Canvas.setContent(EmptyGui);
startCharGen();
echo("entries " @ CG_CharList.getItemCount() @ " " @ CG_CharList.getItemText(1));
echo("row height " @ getWord(CG_CharList.getExtent(), 1) / CG_CharList.getItemCount());
function snapAndQuit()
{
   CG_GenerateHTMLReport();
   screenShot("chargen", "PNG");
   echo("shot");
   whenShotWritten("chargen.png", quit);
}
new ActionMap(moveMap);
moveMap.bindCmd(keyboard, "s", "snapAndQuit();", "");
moveMap.push();
echo("ready");
schedule(90000, 0, quit);
)";

TEST(CharDatabaseEditorProgram, ADesignerRenamesTheSecondRecordAndSavesIt)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to type at";

    const fs::path folder = test::builtGameCopy("vorlith_chargen");
    fs::create_directories(folder / "scripts/data/core");
    {
        std::ofstream out(folder / "scripts/data/core/chars.dat", std::ios::binary);
        out << test::namedCharacterDatabaseBytes({{1, "Ardo"}, {2, "Bel"}});
    }
    test::writeFile(folder / "chargen.cs", kScript);

    const fs::path output = folder / "shots";
    // The list's rows are as high as its font: the program says how high. A
    // click or key sent too early on a loaded machine is sent again until
    // the program answers.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("chargen.cs '-USER_PATH=" + output.string() + "/'") +
            test::xdisplayDragFunctions() +
            "click() { xdotool mousemove --window $w $1 $2; sleep 0.3; xdotool click --window $w 1; }\n"
            "if [ -n \"$w\" ]; then\n"
            "  h=$(grep '^row height ' out.txt | head -1 | cut -d' ' -f3); h=${h%.*}; y=$((40 + h + h / 2))\n"
            "  for i in $(seq 10); do click 30 $y; click 400 135; wait_for 'editing Bel - 2' && break; done\n"
            "  for i in $(seq 10); do click 160 21; wait_for 'focused' && break; done\n"
            "  for i in $(seq 5); do\n"
            "    xdotool key --window $w ctrl+a; xdotool type --window $w --delay 80 'Mira'\n"
            "    for j in $(seq 20); do\n"
            "      grep '^typed=' out.txt | tail -n 1 | grep -qs '^typed=Mira$' && break 2\n"
            "      sleep 0.1\n"
            "    done\n"
            "  done\n"
            "  for i in $(seq 10); do click 645 565; wait_for 'updated' && break; done\n"
            "  for i in $(seq 10); do click 400 235; wait_for 'saved' && break; done\n"
            "  for i in $(seq 10); do\n"
            "    timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w s\n"
            "    wait_for 'shot' && break\n"
            "  done\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    for (const char* line :
         {"Qel CharGen", "Char DB was loaded successfully", "entries 2 Bel - 2", "editing Bel - 2",
          "typed=Mira", "updated Mira - 2", "Char DB was saved successfully", "saved", "shot", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    // Every control the editor writes and reads is one of the dialogs'.
    EXPECT_EQ(run.output.find("Unable to find object"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("failed onWake"), std::string::npos) << run.output;

    // The game's own search for one id reads the saved file.
    {
        test::ScriptEngine engine;
        test::SimKernel kernel;
        CGameSystems systems;
        Quenor::FS::FileSystemRef volume(new Quenor::Posix::PosixFileSystem(String(folder.string().c_str())));
        Quenor::FS::getMountSystem().mount(String("chargenRun"), volume);
        std::vector<String> savedPaths = CCharacterCommon::characterDbPaths();
        CCharacterCommon::characterDbPaths() = {String("chargenRun:/scripts/data/core/chars.dat")};
        CCharacter mira;
        EXPECT_TRUE(mira.loadBaseFromDB(2));
        EXPECT_STREQ(mira.getName(), "Mira");
        CCharacter ardo;
        EXPECT_TRUE(ardo.loadBaseFromDB(1));
        EXPECT_STREQ(ardo.getName(), "Ardo");
        CCharacterCommon::characterDbPaths() = savedPaths;
        Quenor::FS::getMountSystem().unmountFileSystem(volume);
    }

    std::ifstream report(folder / "chargen_report.html", std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<td>Ardo</td>\r\n"), std::string::npos) << html;
    EXPECT_NE(html.find("<td>Mira</td>\r\n"), std::string::npos) << html;

    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(output / "chargen.png");
    ASSERT_TRUE(shot) << run.output;
    const std::size_t said = run.output.find("row height ");
    ASSERT_NE(said, std::string::npos) << run.output;
    const int rows = 2 * std::atoi(run.output.c_str() + said + 11);
    ASSERT_GT(rows, 0);
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(20, 40, 300, rows), kEntryText, 60), 60u)
        << "the entries' glyphs";
    EXPECT_EQ(test::countCanvasPixels(*shot, RectI(0, 40 + rows, 800, 560 - rows), kEntryText, 60), 0u)
        << "two entries only";
    fs::remove_all(folder);
}
} // namespace char_database_editor_program_test

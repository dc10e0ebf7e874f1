// The lists and the chat view as a person sees them: the game program on a
// virtual X display shows a list box of 30 coloured items in a scroll
// control, a folder file list of a scratch folder and a chat view. xdotool
// clicks, Ctrl-clicks and Shift-clicks rows, double-clicks a file and
// clicks a "http" match; the script echoes what it was told, and a
// screenshot shows the selection fill on the chosen rows and the match.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

namespace
{
namespace fs = std::filesystem;

const ColorI kSelected(0, 160, 0);
const ColorI kBackground(230, 230, 230);

const std::string kListsScript = test::screenShotScript() + R"(
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(ListRootProfile) { modal = true; opaque = true; fillColor = "230 230 230 255"; border = 0; };
new GuiControlProfile(ListProfile)
{
   modal = true; border = 0; fontColor = "0 0 0 255"; fillColorSEL = "0 160 0 255";
};
new GuiControlProfile(ChatProfile) { modal = true; border = 0; fontColor = "0 0 0 255"; };

function Lb::onMouseUp(%this, %row, %count) { echo("sel=" @ %this.getSelectedItems() @ "|"); }
function Fl::onDoubleClick(%this) { echo("file=" @ %this.getSelectedFile()); }
function Chat::urlClickCallback(%this, %text)
{
   echo("url=" @ %text);
   schedule(400, 0, takeShot, "lists", "");
}

new MessageVector(ChatLines);
new GuiCanvas(Canvas);
new GuiControl(ListRoot)
{
   profile = ListRootProfile; extent = "800 600";
   new GuiScrollCtrl(LbScroll)
   {
      profile = ListProfile; position = "20 20"; extent = "220 400"; hScrollBar = "alwaysOff"; vScrollBar = "alwaysOn";
      new GuiListBoxCtrl(Lb) { profile = ListProfile; position = "0 0"; extent = "200 20"; };
   };
   new GuiDirectoryFileListCtrl(Fl)
   {
      profile = ListProfile; position = "280 20"; extent = "200 100"; filePath = "files"; fileFilter = "*.dts";
      fitParentWidth = false;
   };
   new GuiMessageVectorCtrl(Chat)
   {
      profile = ChatProfile; position = "520 20"; extent = "250 20"; allowedMatches[0] = "http";
   };
};
Canvas.setContent(ListRoot);
for (%i = 0; %i < 30; %i++)
   Lb.addItem("item " @ %i, (%i % 3 == 0 ? "1 0 0" : (%i % 3 == 1 ? "0 0 1" : "0.5 0.2 0.8")));
Chat.attach(ChatLines);
ChatLines.pushBackLine("http://quenor.example/docs is the manual", 0);
%lb = Lb.getGlobalPosition();
%fl = Fl.getGlobalPosition();
%chat = Chat.getGlobalPosition();
echo("layout " @ getWord(%lb, 0) SPC getWord(%lb, 1) SPC getWord(Lb.getExtent(), 1) / 30 SPC
     getWord(%fl, 0) SPC getWord(%fl, 1) SPC getWord(Fl.getExtent(), 1) / Fl.getItemCount() SPC
     getWord(%chat, 0) SPC getWord(%chat, 1) SPC getWord(Chat.getExtent(), 1) SPC Fl.getItemCount());
echo("ready");
schedule(90000, 0, quit);
)";
} // namespace

TEST(GuiListsAndChatProgram, SelectionsAFileAndALinkOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";

    const fs::path folder = test::freshFolder("vorlith_gui_lists");
    test::writeFile(folder / "lists.cs", kListsScript);
    test::writeFile(folder / "files" / "rock.dts", "x");
    test::writeFile(folder / "files" / "notes.txt", "x");
    const fs::path output = folder / "shots";

    // Row centres from the layout line: list x y rowHeight, file list x y
    // rowHeight, chat x y rowHeight.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("lists.cs '-USER_PATH=" + output.string() + "/'") +
            "wait_for() { for j in $(seq 50); do grep -qs \"^$1\" out.txt && return; sleep 0.1; done; }\n"
            "set -- $(grep '^layout ' out.txt | head -1 | cut -d' ' -f2-)\n"
            "lx=$(( ${1%.*} + 60 )); ly=${2%.*}; lh=${3%.*}; fx=$(( ${4%.*} + 20 )); fy=${5%.*}; fh=${6%.*}\n"
            "cx=$(( ${7%.*} + 10 )); cy=$(( ${8%.*} + ${9%.*} / 2 ))\n"
            "row() { echo $(( ly + $1 * lh + lh / 2 )); }\n"
            "if [ -n \"$w\" ] && [ -n \"$lh\" ]; then\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            "  xdotool mousemove --window $w $lx $(row 1); sleep 0.2; xdotool click --window $w 1; "
            "wait_for 'sel=1|'\n"
            "  xdotool mousemove --window $w $lx $(row 3); sleep 0.2\n"
            "  xdotool keydown ctrl sleep 0.2 click 1 sleep 0.2 keyup ctrl; wait_for 'sel=1 3 |'\n"
            "  xdotool mousemove --window $w $lx $(row 6); sleep 0.2\n"
            "  xdotool keydown shift sleep 0.2 click 1 sleep 0.2 keyup shift; wait_for 'sel=1 3 4 5 6 |'\n"
            "  xdotool mousemove --window $w $fx $(( fy + fh / 2 )); sleep 0.2; "
            "xdotool click --repeat 2 --delay 80 --window $w 1; wait_for 'file='\n"
            "  xdotool mousemove --window $w $cx $cy click --window $w 1; wait_for 'shot "
            "lists'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    for (const char* line : {"sel=1|", "sel=1 3 |", "sel=1 3 4 5 6 |", "file=rock.dts",
                             "url=http://quenor.example/docs", "shot lists", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const std::unique_ptr<GBitmap> picture = test::readCanvasPicture(output / "lists.png");
    ASSERT_TRUE(picture) << run.output;
    std::istringstream layout(run.output.substr(run.output.find("layout ") + 7));
    float lx = 0, ly = 0, lh = 0, fx = 0, fy = 0, fh = 0, cx = 0, cy = 0, ch = 0;
    layout >> lx >> ly >> lh >> fx >> fy >> fh >> cx >> cy >> ch;
    ASSERT_GT(lh, 0.0f) << run.output;
    // The fill shows right of the text on the chosen rows only.
    const auto rowY = [&](int row) { return static_cast<std::uint32_t>(ly + row * lh + lh / 2); };
    const auto x = static_cast<std::uint32_t>(lx + 180);
    for (int row : {1, 3, 4, 5, 6})
        test::expectCanvasPixel(*picture, x, rowY(row), kSelected,
                                ("selected row " + std::to_string(row)).c_str());
    for (int row : {0, 2, 7})
        test::expectCanvasPixel(*picture, x, rowY(row), kBackground, ("row " + std::to_string(row)).c_str());
    // The double-clicked file is selected too (its row is as wide as its name).
    const RectI fileRow(static_cast<std::int32_t>(fx), static_cast<std::int32_t>(fy), 200,
                        static_cast<std::int32_t>(fh));
    EXPECT_GT(test::countCanvasPixels(*picture, fileRow, kSelected), 50u) << run.output;
    // The match is drawn in the match colour (pure blue text and underline).
    const RectI chatRow(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy), 250,
                        static_cast<std::int32_t>(ch));
    EXPECT_GT(test::countCanvasPixels(*picture, chatRow, ColorI(0, 0, 255), 40), 20u) << run.output;
    fs::remove_all(folder);
}

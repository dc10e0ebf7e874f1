// The front-end screens as a person sees them: the game program on a
// virtual X display shows a gamepad-style menu, an options page, a fading
// splash over a chunked background and a video. xdotool clicks a menu row
// and presses Down, Right and Return; the script echoes the selections and
// the row functions, and screenshots show the selected row's piece, the
// splash dark at the start and shown after a second, and the video's frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"
#include "support/canvasPicture.h"
#include "support/mountedFolder.h"
#include "support/programRun.h"
#include "support/solidTheoraClip.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

namespace frontEndProgram
{
namespace fs = std::filesystem;

// The index is a piece's place in the strip, counted from the left. The pixel checks at the end
// look for pieces 0 and 1, so those two must stay different from each other. Pieces 4 and 6, and 5
// and 7, share a colour, so a screenshot can't tell them apart.
const ColorI kPieces[9] = {ColorI(60, 60, 60),    ColorI(0, 160, 250),   ColorI(250, 160, 0),
                           ColorI(90, 0, 90),     ColorI(240, 240, 240), ColorI(250, 250, 0),
                           ColorI(240, 240, 240), ColorI(250, 250, 0),   ColorI(0, 250, 250)};
const ColorI kBack(0, 0, 120), kSplash(250, 250, 250), kVideo(0, 200, 0);

// Empty when the encoding fails.
std::string pngOf(GBitmap& bitmap)
{
    // 65536 bytes is well above the raw pixels of the largest picture made here, 98 x 12 x 4 =
    // 4704.
    MemStream stream(1 << 16);
    if (!writePNG(&bitmap, stream, 6))
        return std::string();
    // The length is passed because PNG data holds zero bytes, which would cut a plain C string
    // short. The string copies the bytes before the stream goes away.
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

// One flat colour makes the expected pixel the same however a control stretches or tiles the
// picture.
std::string solidPng(std::uint32_t w, std::uint32_t h, ColorI colour)
{
    GBitmap bitmap(w, h, false, GFXFormatR8G8B8A8);
    bitmap.fill(colour);
    return pngOf(bitmap);
}

// Nine 10 x 10 pieces in a row under a magenta separator row.
std::string piecesPng()
{
    // Nine pieces of 10 columns with eight separators between them make 98 columns, with none
    // after the last piece. Row 0 is the separator and row 11 stays magenta too.
    GBitmap bitmap(11 * 9 - 1, 12, false, GFXFormatR8G8B8A8);
    // Filled first, so whatever the loop leaves untouched is separator.
    bitmap.fill(ColorI(255, 0, 255));
    // Piece 1 covers x 11..20 and leaves column 21 magenta; piece 8 ends at x 97, the last column.
    for (std::uint32_t piece = 0; piece < 9; ++piece)
        for (std::uint32_t y = 1; y <= 10; ++y)
            for (std::uint32_t x = 0; x < 10; ++x)
                bitmap.setPixel(piece * 11 + x, y, kPieces[piece]);
    return pngOf(bitmap);
}

// The echoed lines are what drive.sh waits for and the test expects, so a changed text must change
// in all three places. A shot is echoed through whenShotWritten, not straight after screenShot.
// The splash's waitTime of 600000 outlasts the quit at 90000, which keeps it up for the whole run.
const std::string kScript = test::screenShotScript() + R"(
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
new GuiControlProfile(GuiDefaultProfile) { modal = true; fontColor = "0 0 0 255"; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(PlainProfile) { modal = true; border = 0; };
new GuiGameListMenuProfile(MenuProfile) { bitmap = "pieces"; hitAreaLowerRight = "200 20"; rowSize = "200 20"; };
new GuiGameListOptionsProfile(OptsProfile)
{
   bitmap = "pieces"; canKeyFocus = true; columnSplit = 100; rightPad = 4;
   hitAreaLowerRight = "190 18"; rowSize = "200 20";
};

function menuPick() { echo("menu pick " @ Menu.getSelectedRow()); }
function optStep(%dir) { echo("option " @ %dir @ " " @ Opts.getCurrentOption(Opts.getSelectedRow())); }
function accept()
{
   echo("accept menu=" @ Menu.getSelectedRow() @ " opts=" @ Opts.getSelectedRow() @ " option=" @
        Opts.getCurrentOption(1));
   takeShot("menus", "");
}
function shot(%name)
{
   screenShot(%name, "PNG");
   whenShotWritten(%name @ ".png", echo, "shot " @ %name);
}
// The clip's frames are decoded beside the clock: a second in, a loaded
// machine has shown one too.
function watchVideo()
{
   if (Video.getCurrentTime() > 1.0) { shot("video"); return; }
   schedule(50, 0, watchVideo);
}

new GuiCanvas(Canvas);
new GuiChunkedBitmapCtrl(Root)
{
   profile = PlainProfile; extent = "800 600"; bitmap = "back";
   new GuiGameListMenuCtrl(Menu) { profile = MenuProfile; position = "20 20"; extent = "200 60"; };
   new GuiGameListOptionsCtrl(Opts)
   {
      profile = OptsProfile; position = "20 120"; extent = "200 40"; callbackOnA = "accept();";
   };
   new GuiFadeinBitmapCtrl(SplashFade)
   {
      profile = PlainProfile; position = "300 20"; extent = "100 100"; bitmap = "splash"; waitTime = 600000;
   };
   new GuiTheoraCtrl(Video) { profile = PlainProfile; position = "450 20"; theoraFile = "clip.ogv"; };
};
Menu.addRow("Start", "menuPick");
Menu.addRow("Load", "menuPick");
Menu.addRow("Quit", "menuPick");
Opts.addRow("Sound", "On\tOff", false, "optStep");
Opts.addRow("Size", "Small\tMedium\tLarge", false, "optStep");
Canvas.setContent(Root);
shot("start");
schedule(2500, 0, shot, "splash");
schedule(100, 0, watchVideo);
echo("ready");
schedule(90000, 0, quit);
)";

TEST(GuiFrontEndScreensProgram, MenuOptionsSplashAndVideoOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";

    const fs::path folder = test::freshFolder("vorlith_front_end");
    test::writeFile(folder / "frontend.cs", kScript);
    test::writeFile(folder / "pieces.png", piecesPng());
    test::writeFile(folder / "back.png", solidPng(16, 16, kBack));
    test::writeFile(folder / "splash.png", solidPng(16, 16, kSplash));
    {
        // The block ends the engine and its mounted folder before the game program starts. The
        // clip is copied out inside it, while the mount still exists.
        test::ScriptEngine engine;
        test::MountedFolder clips("frontendclip");
        Point2I size(64, 36);
        // 90 frames at 30 a second last three seconds, so the clip is still running when
        // watchVideo sees its clock pass 1.0.
        test::writeSolidTheoraClip(clips.path("clip"), size, 90, 30.0f, [](std::uint32_t) { return kVideo; });
        fs::copy_file(clips.native("clip.ogv"), folder / "clip.ogv");
    }
    const fs::path output = folder / "shots";

    // Menu row 1 is at canvas y 30..49; the options page keeps the keys.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("frontend.cs '-USER_PATH=" + output.string() + "/'") +
            "wait_for() { for j in $(seq 80); do grep -qs \"^$1\" out.txt && return; sleep 0.1; done; }\n"
            "if [ -n \"$w\" ]; then\n"
            "  wait_for 'shot splash'; wait_for 'shot video'\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            "  for i in $(seq 10); do xdotool mousemove --window $w 150 45; sleep 0.2; xdotool click "
            "--window $w 1; "
            "wait_for 'menu pick'; grep -qs '^menu pick' out.txt && break; done\n"
            "  xdotool key --window $w Down; sleep 0.3\n"
            "  xdotool key --window $w Right; wait_for 'option RIGHT'\n"
            "  xdotool key --window $w Return; wait_for 'shot menus'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    // The driver repeats the click, since picking row 1 twice changes nothing, but sends Down and
    // Right once: a second Right would go on from Medium to Large.
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    // Down moves the options page from row 0 to row 1, Size, and Right turns Small into Medium.
    // Return then runs accept(), which still finds menu row 1 selected from the click.
    for (const char* line : {"shot start", "shot splash", "shot video", "menu pick 1", "option RIGHT Medium",
                             "accept menu=1 opts=1 option=Medium", "shot menus", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    // Undefined-behaviour sanitizer reports contain this text and can appear even when the exit
    // status is 0.
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const std::unique_ptr<GBitmap> start = test::readCanvasPicture(output / "start.png");
    const std::unique_ptr<GBitmap> splash = test::readCanvasPicture(output / "splash.png");
    const std::unique_ptr<GBitmap> video = test::readCanvasPicture(output / "video.png");
    const std::unique_ptr<GBitmap> menus = test::readCanvasPicture(output / "menus.png");
    // Stops here if a picture is missing, as all four are dereferenced below.
    ASSERT_TRUE(start && splash && video && menus) << run.output;
    // Adds the program's output to any pixel failure below.
    SCOPED_TRACE(run.output);
    // The background around the controls, the selected menu row (piece 1)
    // beside the plain ones (piece 0), right of their labels.
    test::expectCanvasPixel(*menus, 700, 500, kBack, "chunked background");
    // The menu starts at y 20 with rows 20 high, so y 50 is the middle of row 1 and y 30 the
    // middle of row 0.
    test::expectCanvasPixel(*menus, 120, 50, kPieces[1], "selected menu row");
    test::expectCanvasPixel(*menus, 120, 30, kPieces[0], "plain menu row");
    // The splash starts under its dark overlay and shows after the fade-in.
    ColorI dark, shown, frame;
    // The points lie inside the controls: (350, 70) is the centre of the 100 x 100 splash at (300,
    // 20), and (482, 44) is 32 right and 24 down in the 64 x 36 clip.
    ASSERT_TRUE(start->getPixel(350, 70, dark) && splash->getPixel(350, 70, shown) &&
                video->getPixel(482, 44, frame));
    // Only an upper bound, under half of the splash's 250, because how far the fade has got
    // depends on the machine's speed.
    EXPECT_LT(dark.red, 120);
    test::expectCanvasPixel(*splash, 350, 70, kSplash, "splash after its fade-in");
    // Theora is lossy, so the frame may differ from kVideo's (0, 200, 0) by just under 40 in each
    // channel checked.
    EXPECT_LT(frame.red, 40);
    EXPECT_GT(frame.green, 160);
    EXPECT_LT(frame.blue, 40);
    // A failed ASSERT returns earlier and leaves the folder in place.
    fs::remove_all(folder);
}
} // namespace frontEndProgram

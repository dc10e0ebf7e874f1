// Typing text and numbers as a person does: the game program on a virtual X
// display shows a text edit, a numeric edit and a slider; xdotool clicks the
// edit, types accented text, selects, copies and undoes with the keyboard,
// clicks the number's up arrow and drags the slider's thumb to the right.
// The program's report and its screenshot are read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/builtGame.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace fs = std::filesystem;

TEST(TextEntryProgram, TypingCopyingSteppingAndSlidingOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to type at";

    const fs::path folder = test::builtGameCopy("vorlith_text_entry");
    fs::copy_file(fs::path(test::dataFolder()) / "gui" / "textEntry.cs", folder / "entry.cs");
    test::writeShotScript(folder);
    const fs::path shots = folder / "user";
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("entry.cs '-USER_PATH=" + shots.string() + "/'") +
            "if [ -n \"$w\" ]; then\n"
            // With the accented letters on keys of their own, xdotool types
            // them without mapping a spare key for each and mapping it back,
            // which a program reading its keys late (a loaded machine) sees
            // as a key with no letter.
            "  command -v xmodmap >/dev/null && xmodmap -e 'keycode 219 = eacute Eacute' "
            "-e 'keycode 222 = odiaeresis Odiaeresis'\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            "  for i in $(seq 20); do\n"
            "    xdotool mousemove --window $w 100 40; sleep 0.1; xdotool click 1\n"
            "    for j in $(seq 10); do grep -qs '^focused' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            // A lost key is made good by typing the whole text again over the selection.
            "  for i in $(seq 5); do\n"
            "    xdotool key ctrl+a; xdotool type --delay 60 'h\xC3\xA9llo w\xC3\xB6rld'\n"
            "    for j in $(seq 20); do\n"
            "      grep '^typed=' out.txt | tail -n 1 | grep -qs '^typed=h\xC3\xA9llo w\xC3\xB6rld$' && "
            "break 2\n"
            "      sleep 0.1\n"
            "    done\n"
            "  done\n"
            "  xdotool key ctrl+a; sleep 0.2; xdotool key ctrl+c; sleep 0.2; xdotool key ctrl+z; sleep 0.2\n"
            "  for i in $(seq 20); do\n"
            "    xdotool mousemove --window $w 153 110; sleep 0.1; xdotool click 1\n"
            "    for j in $(seq 10); do grep -qs '^stepped=' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w 26 215; sleep 0.2; xdotool mousedown 1; sleep 0.2\n"
            "    xdotool mousemove --window $w 200 215; sleep 0.2; xdotool mousemove --window $w 330 215; "
            "sleep 0.2\n"
            "    xdotool mouseup 1\n"
            "    for j in $(seq 20); do grep -qs '^slider=' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 180, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    EXPECT_TRUE(test::hasLine(run.output, "ready")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "text=h\xC3\xA9llo w\xC3\xB6rld")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "clipboard=h\xC3\xA9llo w\xC3\xB6rld")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "number=4.00")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "status=0")) << run.output;
    // Dragged to x 330 of a track from 25 over 390 pixels.
    const std::size_t at = run.output.find("slider=");
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_NEAR(std::stof(run.output.substr(at + 7)), 305.0f / 390.0f, 0.02f) << run.output;

    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(shots / "entry.png");
    ASSERT_NE(shot, nullptr) << run.output;
    // The typed glyphs in the font colour inside the edit, none past them.
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(20, 20, 200, 40), ColorI(255, 255, 0), 60), 150u);
    EXPECT_EQ(test::countCanvasPixels(*shot, RectI(300, 20, 120, 40), ColorI(255, 255, 0), 60), 0u);
    // The thumb moved right: red on the right of the track, none at its start.
    EXPECT_GT(test::countCanvasPixels(*shot, RectI(250, 200, 170, 30), ColorI(255, 0, 0), 40), 50u);
    EXPECT_EQ(test::countCanvasPixels(*shot, RectI(20, 200, 60, 30), ColorI(255, 0, 0), 40), 0u);
    fs::remove_all(folder);
}

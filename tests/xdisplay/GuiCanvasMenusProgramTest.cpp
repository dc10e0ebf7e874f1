// The canvas's window as a person uses it: the game program on a virtual X
// display, driven with xdotool. A menu-bar accelerator typed at the window
// reaches the menu's script, a resize from outside becomes the window's
// video mode, and Ctrl-C ends the run through onExit. A test program of its
// own: started from the GUI tests' long-lived process, the program's window
// never took the keyboard focus (a cause not found yet).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

TEST(GuiCanvasMenusProgram, AcceleratorsResizeAndCtrlCOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to type at";

    const std::filesystem::path folder = test::freshFolder("vorlith_canvas_menus");
    std::filesystem::copy_file(std::filesystem::path(test::dataFolder()) / "gui" / "canvasMenus.cs",
                               folder / "menus.cs");
    // Every wait is bounded; the script quits by itself after a minute.
    test::writeFile(
        folder / "drive.sh",
        std::string("'") + test::vorlithPath() +
            "' menus.cs > out.txt 2>&1 & p=$!\n"
            "for i in $(seq 300); do grep -qs '^ready' out.txt && break; "
            "kill -0 $p 2>/dev/null || break; sleep 0.1; done\n" +
            test::xdisplayFindWindow() +
            "if [ -n \"$w\" ]; then\n"
            // A loaded machine may lose a key typed before the window has
            // the focus, or a resize before it is mapped: each is tried again.
            "  for i in $(seq 20); do\n"
            "    timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w ctrl+o\n"
            "    for j in $(seq 10); do grep -qs '^selected' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            "  for i in $(seq 20); do\n"
            "    timeout 5 xdotool windowsize --sync $w 900 700\n"
            "    for j in $(seq 10); do grep -qs '^mode 900 700$' out.txt && break 2; sleep 0.1; done\n"
            "  done\n"
            "fi\n"
            "kill -INT $p; wait $p; echo status=$?\n"
            "cat out.txt\n");
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 180, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    EXPECT_TRUE(test::hasLine(run.output, "ready 800 600")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "selected 0 Open")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "mode 900 700")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "exit through onExit")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "status=0")) << run.output;
    std::filesystem::remove_all(folder);
}

// The GUI editor as a person uses it: the game program on a virtual X
// display edits a GUI of two coloured controls under a GuiEditCtrl with a
// ruler along the top; xdotool clicks the first control, drags it 40 pixels
// right, drags a guide out of the ruler down to y 200 and deletes the second
// control with the Delete key. The screenshot shows the first colour at its
// new place only, the green guide and no second control; the script saves
// the first control to "edited.gui", and a second run pastes that file and
// prints where the control stands.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"
#include "support/builtGame.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

TEST(GuiEditorProgram, MovesAGuideAndADeleteShowInTheShotAndTheSavedSelectionLoadsBack)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to drive";

    namespace fs = std::filesystem;
    const fs::path folder = test::builtGameCopy("vorlith_gui_editor");
    for (const char* name : {"guiEditor.gui", "guiEditor.cs", "guiEditorLoad.cs", "guiEditorProfiles.cs"})
        fs::copy_file(fs::path(test::dataFolder()) / "gui" / name, folder / name);
    test::writeShotScript(folder);
    const fs::path shots = folder / "user";

    // The content and the editor over it lie at canvas y 20 below the
    // ruler: the first control covers 100..179 x 120..179, the second
    // 300..379 x 120..179.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("guiEditor.cs '-USER_PATH=" + shots.string() + "/'") +
            test::xdisplayDragFunctions() +
            "click() {\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w $2 $3 click --window $w 1\n"
            "    wait_for \"$1\" && return\n"
            "  done\n"
            "}\n"
            "if [ -n \"$w\" ]; then\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            "  click 'selected GeFirst' 140 150\n"
            "  drag 140 150 180 150; wait_for 'moved 140 100'\n"
            "  drag 400 10 400 200; wait_for 'guides 180'\n"
            "  click 'selected GeSecond' 340 150\n"
            "  for i in $(seq 5); do xdotool key --window $w Delete; wait_for 'deleted' && break; done\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    EXPECT_TRUE(test::hasLine(run.output, "selected GeFirst")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "moved 140 100")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "guides 180")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "deleted 1")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "saved")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "status=0")) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const std::unique_ptr<GBitmap> picture = test::readCanvasPicture(shots / "guiEditor.png");
    ASSERT_NE(picture, nullptr) << run.output;
    const ColorI red(200, 0, 0), black(0, 0, 0);
    test::expectCanvasPixel(*picture, 200, 150, red, "first control at its new place");
    test::expectCanvasPixel(*picture, 120, 150, black, "nothing where it was");
    test::expectCanvasPixel(*picture, 340, 150, black, "no second control");
    // The guide's green at 100 of 255 over the black content.
    test::expectCanvasPixel(*picture, 600, 200, ColorI(0, 100, 0), "the guide");
    test::expectCanvasPixel(*picture, 600, 210, black, "beside the guide");

    const fs::path saved = folder / "edited.gui";
    ASSERT_TRUE(fs::exists(saved)) << run.output;
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("guiEditorLoad.cs '-USER_PATH=" + shots.string() + "/'") +
                        test::xdisplayDriveEnd());
    const test::ProgramRun second = test::runOnVirtualDisplay(folder, 120, skip);
    EXPECT_TRUE(test::hasLine(second.output, "loaded 140 100 in GeContent")) << second.output;
    EXPECT_TRUE(test::hasLine(second.output, "status=0")) << second.output;
    fs::remove_all(folder);
}

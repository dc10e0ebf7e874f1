// Dynamic fields as a person edits them: the game program on a virtual X
// display inspects a level's brush that carries the dynamic field "note";
// xdotool clicks the group's add button, types "weight" into the new row's
// rename box and Return, then "3" into its value and Return. The screenshot
// shows the renamed row; the saved level holds weight beside note and loads
// back with both, and ctrl+z three times gives the first save byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"
#include "math/mRect.h"
#include "support/builtGame.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/solidPng.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace
{
namespace fs = std::filesystem;

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}
} // namespace

TEST(DynamicFieldsProgram, AnAddedRenamedAndEditedFieldSavesAndCtrlZRestoresTheFirstSave)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to type into";

    const fs::path folder = test::builtGameCopy("vorlith_dynamic_fields");
    const fs::path data = fs::path(test::dataFolder()) / "gui";
    fs::copy_file(data / "dynamicFields.cs", folder / "dynamicFields.cs");
    fs::copy_file(data / "dynamicFieldsLevel.mis", folder / "dynamicFieldsLevel.mis");
    fs::create_directories(folder / "tools/gui/images");
    test::writeFile(folder / "tools/gui/images/iconAdd.png", test::solidPngBytes(16, 16, ColorI(0, 0, 255, 255)));
    test::writeFile(folder / "tools/gui/images/iconDelete.png", test::solidPngBytes(16, 16, ColorI(255, 0, 0, 255)));
    const fs::path shots = folder / "user";
    // Each step waits for the line the script says when it is ready for the next.
    const std::string typeInto = "  text=$2\n"
                                 "  set -- $(sed -n \"s/^$1=//p\" out.txt | head -1)\n"
                                 "  [ -n \"$1\" ] || return 1\n"
                                 "  xdotool mousemove --window $w $(($1 + 6)) $(($2 + $4 / 2)); sleep 0.3\n"
                                 "  xdotool click 1; sleep 0.3; xdotool key --window $w ctrl+a; sleep 0.2\n";
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("dynamicFields.cs '-USER_PATH=" + shots.string() + "/'") +
            "wait_for() { for j in $(seq 60); do grep -qs \"^$1\" out.txt && return 0; sleep 0.1; done; "
            "return 1; }\n"
            "type_into() {\n" +
            typeInto +
            "  xdotool type --delay 80 --window $w \"$text\"; sleep 0.2; xdotool key --window $w Return\n"
            "}\n"
            "set -- $(sed -n 's/^add=//p' out.txt | head -1)\n"
            "if [ -n \"$w\" ] && [ -n \"$1\" ]; then\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            "  for i in $(seq 5); do\n"
            "    xdotool mousemove --window $w $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1\n"
            "    wait_for 'rename=' && break\n"
            "  done\n"
            "  for i in $(seq 5); do type_into rename weight; wait_for 'value=' && break; done\n"
            "  for i in $(seq 5); do type_into value 3; wait_for 'undoable' && break; done\n"
            "  for i in $(seq 3); do xdotool key --window $w ctrl+z; sleep 0.4; done\n"
            "  wait_for 'reloaded'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    EXPECT_TRUE(test::hasLine(run.output, "ready")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "added dynamicField")) << run.output;
    EXPECT_NE(lowered(run.output).find("\nrenamed dynamicfield weight"), std::string::npos) << run.output;
    EXPECT_NE(lowered(run.output).find("\nmodified weight defaultvalue -> 3"), std::string::npos) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "undoable 3")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "undone 0")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "reloaded 3 keep")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "status=0")) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const std::string first = test::fileBytes(folder / "first.mis");
    const std::string edited = test::fileBytes(folder / "edited.mis");
    ASSERT_NE(first.find("note = \"keep\";"), std::string::npos) << first;
    EXPECT_NE(lowered(edited).find("weight = \"3\";"), std::string::npos) << edited;
    EXPECT_NE(edited.find("note = \"keep\";"), std::string::npos) << edited;
    EXPECT_EQ(lowered(edited).find("dynamicfield = "), std::string::npos) << edited;
    EXPECT_EQ(test::fileBytes(folder / "undone.mis"), first);

    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(shots / "dynamicFields.png");
    ASSERT_NE(shot, nullptr) << run.output;
    const RectI renameBox = test::reportedRect(run.output, "renamebox=");
    const RectI value = test::reportedRect(run.output, "value=");
    ASSERT_GT(renameBox.extent.y, 0) << run.output;
    // The new name in the rename box's colour, the value in the edit's, each in its own place.
    EXPECT_GT(test::countCanvasPixels(*shot, renameBox, ColorI(0, 200, 255), 60), 10u);
    EXPECT_EQ(test::countCanvasPixels(*shot, value, ColorI(0, 200, 255), 60), 0u);
    EXPECT_GT(test::countCanvasPixels(*shot, value, ColorI(255, 128, 0), 60), 3u);
    fs::remove_all(folder);
}

// The control font and GUI file script functions as a designer meets them in
// the running program: a control's font written as a PNG strip into the user
// data folder, its summary on the console and a GUI file's resolution.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

// The strips are written by the program, not by this process, so the test finds the files on disk
// afterwards and decodes one with libpng. The console lines and the files come from the same run.
TEST(VorlithGuiFontScript, AControlsFontBecomesAStripInTheUserFolder)
{
    const fs::path folder = test::freshFolder("vorlith_gui_font_script");
    test::writeFile(folder / "t.cs",
                    "new GuiControlProfile(GuiDefaultProfile);\n"
                    "new GuiControlProfile(GuiTooltipProfile);\n"
                    "new GuiControlProfile(StripProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };\n"
                    "new GuiControl(StripCtrl) { profile = StripProfile; };\n"
                    "if (!isObject(Canvas)) new GuiCanvas(Canvas);\n"
                    "Canvas.setContent(StripCtrl);\n"
                    "echo(\"width \" @ (StripProfile.getStringWidth(\"Vorlith map\") > 0));\n"
                    "saveGuiControlFontStrip(StripCtrl);\n"
                    "dumpGuiControlFontInfo(StripCtrl);\n"
                    "saveGuiControlFontStrip(NoSuchCtrl);\n"
                    // A face name that climbs out stays a name in the user folder.
                    "new GuiControlProfile(BadProfile) { fontType = \"../../x\"; fontSize = 14; };\n"
                    "new GuiControl(BadCtrl) { profile = BadProfile; };\n"
                    "Canvas.setContent(BadCtrl);\n"
                    "BadProfile.getStringWidth(\"ab\");\n"
                    "saveGuiControlFontStrip(BadCtrl);\n"
                    "echo(getGuiFileResolution(\"hud_a_720.gui\"));\n"
                    "quit();\n");
    // Unsetting both variables keeps the program from finding a desktop session of whoever runs
    // the tests.
    const test::ProgramRun run = test::runProgram(folder, "t.cs", "env -u DISPLAY -u WAYLAND_DISPLAY ");
    EXPECT_EQ(run.status, 0) << run.output;
    // The script prints the comparison with 0 and not the width itself, so "width 1" holds
    // whatever the installed font's metrics are. Character 97 is the letter a, which measuring
    // "Vorlith map" has already loaded, hence the message that it is in the remap table.
    for (const char* line : {"width 1", "Test: dumpGuiControlFontInfo - before getting char info.",
                             "   'DejaVu Sans' 14pt",
                             "GFont::getCharInfo - font DejaVu Sans 14, character 97 is already in remap table.",
                             "Test: dumpGuiControlFontInfo - after getting char info.",
                             "Warning: saveGuiControlFontSheets - GUI control NoSuchCtrl not found.", "720"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;

    // A path left empty after the search means that no such file was written anywhere below the
    // folder.
    fs::path strip;
    fs::path badStrip;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
    {
        if (entry.path().filename() == "DejaVu Sans 14.png")
            strip = entry.path();
        // The face name ../../x keeps its dots, but each slash becomes an underscore, which gives
        // .._.._x before the size.
        if (entry.path().filename() == ".._.._x 14.png")
            badStrip = entry.path();
    }
    ASSERT_FALSE(strip.empty()) << run.output;
    // This also fails when the second strip is missing, since an empty path has an empty parent.
    EXPECT_EQ(badStrip.parent_path(), strip.parent_path()) << run.output;
    // Followed as a path from the run's folder, ../../x would end up two levels above it, which is
    // the place looked at here.
    EXPECT_FALSE(fs::exists(folder.parent_path().parent_path() / "x 14.png"));
    EXPECT_NE(strip.parent_path(), folder) << "the strip goes to the user data folder";

    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, strip.c_str())) << image.message;
    // The format is set between the two read calls, because PNG_IMAGE_SIZE and the conversion in
    // the second call both depend on it. Grey takes one byte a pixel, so the buffer holds width
    // times height bytes.
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    EXPECT_GT(image.width, image.height) << "the glyphs stand side by side";
    EXPECT_GE(image.height, 10u);
    // The background is 0, so a strip with no glyph drawn on it would count nothing.
    std::size_t inked = 0;
    for (png_byte value : pixels)
        inked += value != 0;
    EXPECT_GT(inked, 0u) << "the glyphs are drawn";
    fs::remove_all(folder);
}
} // namespace

// The font cache tried from the program, as a new user would: a script on
// the null device fills a cache for a real face, writes and reports it; a
// second run finds the glyphs in the cache file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
std::string fontProgramFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(GFontProgram, ScriptFillsWritesAndReportsTheFontCache)
{
    const std::filesystem::path folder = test::freshFolder("gfont_program");
    std::filesystem::create_directories(folder / "cache");
    // A shown control keeps its profile's font loaded, so that the writer
    // and the report have fonts to list.
    test::writeFile(folder / "run.cs",
                    "GFXInit::createNullDevice();\n"
                    "$GUI::fontCacheDirectory = \"cache\";\n"
                    "new GuiControlProfile(GuiDefaultProfile);\n"
                    "new GuiControlProfile(GuiTooltipProfile);\n"
                    "new GuiControlProfile(CacheFontProfile) {\n"
                    "    fontType = \"DejaVu Sans\"; fontSize = 14; };\n"
                    "new GuiCanvas(Canvas);\n"
                    "Canvas.setContent(new GuiControl() { profile = CacheFontProfile; });\n"
                    "populateFontCacheString(\"DejaVu Sans\", 14, \"Hello\");\n"
                    "writeFontCache();\n"
                    "dumpFontCacheStatus();\n"
                    "populateFontCacheString(\"../../x\", 14, \"Hi\");\n"
                    "echo(\"done\");\n");
    const test::ProgramRun first = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_TRUE(test::hasLine(first.output, "   Writing font cache to disk")) << first.output;
    EXPECT_TRUE(test::hasLine(first.output, "      o Writing 'cache/DejaVu Sans 14 (ansi).uft' to disk..."))
        << first.output;
    EXPECT_TRUE(test::hasLine(first.output, "   Font Cache Usage Report")) << first.output;
    // "Hello" maps four characters, H (0x48) to o (0x6f).
    EXPECT_NE(first.output.find("   'DejaVu Sans' 14pt\n"
                                "      - 1 texture sheets, 4 mapped characters.\n"
                                "      - Codepoints range from 0x48 to 0x6f.\n"
                                "      - Platform font is present.\n"),
              std::string::npos)
        << first.output;
    EXPECT_TRUE(test::hasLine(first.output, "done")) << first.output;

    const std::filesystem::path cacheFile = folder / "cache" / "DejaVu Sans 14 (ansi).uft";
    ASSERT_TRUE(std::filesystem::exists(cacheFile)) << first.output;
    const std::string written = fontProgramFileBytes(cacheFile);
    EXPECT_GT(written.size(), 57u + 11u);
    // The hostile face stays inside the cache folder.
    EXPECT_FALSE(std::filesystem::exists(folder / ".." / "x 14 (ansi).uft"));
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "cache"))
        files += entry.is_regular_file();
    // The face, the default profile's face and the hostile one, cut to a name.
    EXPECT_EQ(files, 3u);

    // The second run loads the glyphs from the file: same report, and the
    // font, having rasterised nothing, leaves the file as it was.
    const test::ProgramRun second = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.output, first.output);
    EXPECT_EQ(fontProgramFileBytes(cacheFile), written);
    std::filesystem::remove_all(folder);
}

TEST(GFontProgram, ACacheFolderThatCannotBeOpenedGetsNoFileAndNoLine)
{
    // An absolute cache folder lies outside the mounted roots: no cache file,
    // and the run goes on without a word of it.
    const std::filesystem::path folder = test::freshFolder("gfont_program_absolute");
    const std::filesystem::path outside = test::freshFolder("gfont_program_outside");
    test::writeFile(folder / "run.cs", "GFXInit::createNullDevice();\n"
                                       "$GUI::fontCacheDirectory = \"" +
                                           outside.string() +
                                           "\";\n"
                                           "populateFontCacheString(\"DejaVu Sans\", 14, \"Hello\");\n"
                                           "echo(\"done\");\n");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "done")) << run.output;
    EXPECT_EQ(run.output.find("font cache"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(outside);
}

TEST(GFontProgram, WithoutACacheFolderTheCacheGoesToTheGamesFontFolder)
{
    // No folder set: the file lands in the game's "core/fonts", never in the
    // root of the disk.
    const std::filesystem::path folder = test::freshFolder("gfont_program_default");
    test::writeFile(folder / "run.cs", "GFXInit::createNullDevice();\n"
                                       "populateFontCacheString(\"DejaVu Sans\", 14, \"Hello\");\n"
                                       "writeFontCache();\n"
                                       "echo(\"done\");\n");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "done")) << run.output;
    EXPECT_EQ(run.output.find("could not write"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "core" / "fonts" / "DejaVu Sans 14 (ansi).uft"))
        << run.output;
    EXPECT_FALSE(std::filesystem::exists("/DejaVu Sans 14 (ansi).uft"));
    std::filesystem::remove_all(folder);
}

// The inspector's typed rows as a person uses them: the game program on a
// virtual X display inspects a level's level info; xdotool clicks its check
// box, picks the next entry of its distance-model menu and types a colour
// into its colour row. The screenshot shows the box's checked piece and the
// green swatch; the saved level holds the three values and loads back with
// them, and three ctrl+z give the first save byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"
#include "math/mColor.h"
#include "math/mRect.h"
#include "support/builtGame.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace
{
namespace fs = std::filesystem;

// Reads in binary so that whole level files can be compared byte for byte. A file that cannot be
// opened gives an empty string, in which the searches for the edited values then find nothing.
std::string savedText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Finds the first line that starts with prefix and reads x, y, width and height from it: "box=10
// 20 200 18" gives the point (10, 20) and the extent (200, 18). Without such a line the rectangle
// stays 0 0 0 0, so a caller must check its height before using it.
RectI shownRect(const std::string& output, const std::string& prefix)
{
    // The newline in front ties the match to the start of a line, so "box=" is not found inside a
    // longer word; the very first line of the output is never matched.
    const std::size_t at = output.find("\n" + prefix);
    RectI rect(0, 0, 0, 0);
    if (at == std::string::npos)
        return rect;
    std::istringstream in(output.substr(at + 1 + prefix.size()));
    in >> rect.point.x >> rect.point.y >> rect.extent.x >> rect.extent.y;
    return rect;
}

/// A PNG of width x height pixels, pieces of 16 x 16 in one band under a
/// separator row and each followed by a separator column, in colors.
std::string piecesPng(const ColorI* colors, std::uint32_t count)
{
    // A piece takes 17 columns, its own 16 and the separator, so six pieces make a bitmap of 102 x
    // 17.
    GBitmap bitmap(count * 17, 17, false, GFXFormatR8G8B8A8);
    // This colour stays only where no piece is drawn: in row 0 and in columns 16, 33 and so on.
    bitmap.fill(ColorI(255, 0, 255, 255));
    for (std::uint32_t piece = 0; piece < count; ++piece)
        for (std::uint32_t y = 1; y < 17; ++y)
            for (std::uint32_t x = 0; x < 16; ++x)
                bitmap.setPixel(piece * 17 + x, y, colors[piece]);
    MemStream stream(1 << 16);
    if (!writePNG(&bitmap, stream, 6))
        return std::string();
    // The length is passed along because PNG data holds zero bytes, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}
} // namespace

TEST(InspectorTypesProgram, TheBoxTheMenuAndTheColourRowEditTheLevelAndUndoBack)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";

    const fs::path folder = test::builtGameCopy("vorlith_inspector_types");
    const fs::path data = fs::path(test::dataFolder()) / "gui";
    fs::copy_file(data / "inspectorTypes.cs", folder / "inspectorTypes.cs");
    fs::copy_file(data / "inspectorTypesLevel.mis", folder / "inspectorTypesLevel.mis");
    // The second colour is the one looked for in the screenshot. The other five differ from it by
    // at least 60 in green, so a box drawn in another state does not pass for the checked one.
    const ColorI checks[6] = {ColorI(90, 90, 90),  ColorI(0, 200, 0),    ColorI(40, 40, 40),
                              ColorI(0, 90, 0),    ColorI(140, 140, 140), ColorI(0, 140, 0)};
    const std::string checkPng = piecesPng(checks, 6);
    ASSERT_FALSE(checkPng.empty());
    test::writeFile(folder / "checks.png", checkPng);
    // The editor's button images, in their four states.
    const fs::path images = folder / "tools" / "gui" / "images";
    fs::create_directories(images);
    const ColorI grey[1] = {ColorI(128, 128, 128)};
    for (const char* image : {"arrowBtn", "uv-editor-btn"})
        for (const char* state : {"_n", "_h", "_d", "_i"})
            test::writeFile(images / (std::string(image) + state + ".png"), piecesPng(grey, 1));
    test::writeFile(images / "transp_grid.png", piecesPng(grey, 1));

    const fs::path shots = folder / "user";
    // The script reads each row's rectangle from out.txt into $1 to $4 and clicks at half its
    // height. A step is repeated up to five times, but only until its "modified" line appears, so
    // an answered click on the box is not followed by one that clears it again. The undo loop
    // compares the number of "undone" lines before and after each ctrl+z instead, since a plain
    // search would be satisfied by the line of an earlier undo.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("inspectorTypes.cs '-USER_PATH=" + shots.string() + "/'") +
            "wait_for() { for j in $(seq 60); do grep -qs \"^$1\" out.txt && return 0; sleep 0.1; done; "
            "return 1; }\n"
            "rect() { sed -n \"s/^$1=//p\" out.txt | head -1; }\n"
            "set -- $(rect box)\n"
            "if [ -n \"$w\" ] && [ -n \"$1\" ]; then\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            "  for i in $(seq 5); do\n"
            "    xdotool mousemove --window $w $(($1 + 8)) $(($2 + $4 / 2)) click 1\n"
            "    wait_for 'modified advancedLightmapSupport' && break\n"
            "  done\n"
            "  set -- $(rect menu)\n"
            "  for i in $(seq 5); do\n"
            "    xdotool mousemove --window $w $(($1 + 10)) $(($2 + $4 / 2)); sleep 0.3; xdotool click 1\n"
            "    sleep 0.5; xdotool key --window $w Down; sleep 0.3; xdotool key --window $w Return\n"
            "    wait_for 'modified soundDistanceModel' && break\n"
            "  done\n"
            "  set -- $(rect colour)\n"
            "  for i in $(seq 5); do\n"
            "    xdotool mousemove --window $w $(($1 + 10)) $(($2 + $4 / 2)); sleep 0.3; xdotool click 1; "
            "sleep 0.3\n"
            "    xdotool key --window $w ctrl+a; sleep 0.2\n"
            "    xdotool type --delay 80 --window $w '0 255 0 255'; sleep 0.2\n"
            "    xdotool key --window $w Return\n"
            "    wait_for 'modified canvasClearColor' && break\n"
            "  done\n"
            "  wait_for 'undoable'\n"
            "  for n in 1 2 3; do\n"
            "    for i in $(seq 5); do\n"
            "      before=$(grep -c '^undone' out.txt); xdotool key --window $w ctrl+z; sleep 0.5\n"
            "      [ $(grep -c '^undone' out.txt) -gt $before ] && break\n"
            "    done\n"
            "  done\n"
            "  wait_for 'reloaded'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    EXPECT_TRUE(test::hasLine(run.output, "ready")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "modified advancedLightmapSupport 0 -> 1")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "modified soundDistanceModel Linear -> Logarithmic")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "modified canvasClearColor Red -> 0 255 0 255")) << run.output;
    // Each of the three edits must be one undo step, or three ctrl+z would not lead back to the
    // first save.
    EXPECT_TRUE(test::hasLine(run.output, "undoable 3")) << run.output;
    // The colour typed as 0 255 0 255 is saved and read back under its name, Lime.
    EXPECT_TRUE(test::hasLine(run.output, "reloaded 1|Logarithmic|Lime")) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    const std::string first = savedText(folder / "first.mis");
    const std::string edited = savedText(folder / "edited.mis");
    EXPECT_NE(edited.find("advancedLightmapSupport = \"1\""), std::string::npos) << edited;
    EXPECT_NE(edited.find("soundDistanceModel = \"Logarithmic\""), std::string::npos) << edited;
    EXPECT_NE(edited.find("canvasClearColor = \"Lime\""), std::string::npos) << edited;
    // The whole file is compared, so a field that undo leaves changed fails here even if no other
    // check names it.
    EXPECT_EQ(savedText(folder / "undone.mis"), first);

    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(shots / "inspectorTypes.png");
    ASSERT_NE(shot, nullptr) << run.output;
    const RectI box = shownRect(run.output, "box=");
    const RectI swatch = shownRect(run.output, "swatch=");
    // A height of 0 means that the program did not print the rectangle; the pixel counts below
    // would then look at the wrong place.
    ASSERT_GT(box.extent.y, 0) << run.output;
    ASSERT_GT(swatch.extent.y, 0) << run.output;
    // The box's checked piece, 4 pixels in from the box control's left edge.
    const RectI piece(box.point.x + 4, box.point.y + (box.extent.y - 16) / 2, 16, 16);
    // The piece has 16 x 16 = 256 pixels, so more than 200 leaves some room for its edges.
    EXPECT_GT(test::countCanvasPixels(*shot, piece, ColorI(0, 200, 0), 10), 200u) << run.output;
    // The swatch filled with the typed green.
    const RectI inner(swatch.point.x + 2, swatch.point.y + 2, swatch.extent.x - 4, swatch.extent.y - 4);
    // Two pixels are left out on each side to keep the swatch's border out of the count; more than
    // half of the rest must be green.
    EXPECT_GT(test::countCanvasPixels(*shot, inner, ColorI(0, 255, 0), 10),
              static_cast<std::uint32_t>(inner.extent.x * inner.extent.y / 2))
        << run.output;
    // A failed ASSERT returns before this line, so the folder with its output and pictures then
    // stays on disk.
    fs::remove_all(folder);
}

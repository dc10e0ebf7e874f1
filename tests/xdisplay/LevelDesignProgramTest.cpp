// A level built in the level editor from what ships, by the pointer and the
// keys alone on the built game folder: File ▸ New Level makes "Meadow" (an
// empty terrain under a sky); the terrain panel lowers a pit with a brush
// made wider and softer to press, then smooths it; the panel's second
// material (rock) is painted beside it; a river and a decal road are laid
// node by node and a water block added and placed by its inspector rows; a
// crate dragged from the creator onto the ground is turned by the gizmo's
// ring (Rotate from the Edit menu) and made taller by its box (Scale by the
// key 3); File ▸ Save Level As saves it as "Meadow2"; the creator's sky
// entry selects the level's own sky. A second run reopens Meadow2 (with a
// second sky, as an editor that let one in would have left it) in the
// editor under the other lighting, deletes that sky from the list of the
// level's objects, saves and plays it. Each step is checked in the files
// saved (the level file, the terrain's heights and layers) and in pictures:
// the ground changed where it was sculpted and painted, the crate stands
// taller where it was let go, the river shows no colour of the editor's
// panel in the view beside it, in play it is no flat fill, and with one sky
// the frame has few clipped pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/bitmap/gBitmap.h"
#include "handRun.h"
#include "hudProgram.h"
#include "levelEditorProgram.h"
#include "support/builtGame.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/xdisplayProgram.h"

namespace level_design_program
{
namespace fs = std::filesystem;

/// The heights (metres over the file's zero) and layers of a terrain file
/// as the game writes it (version 7: the side, the heights in 1/32 m, one
/// layer byte a square, then the material names).
struct TerrainFile
{
    std::uint32_t size = 0;
    std::vector<std::uint16_t> heights;
    std::vector<std::uint8_t> layers;
    std::vector<std::string> materials;

    static std::optional<TerrainFile> read(const fs::path& path)
    {
        const std::string bytes = test::fileBytes(path);
        TerrainFile file;
        std::size_t at = 0;
        auto take = [&](std::size_t count) -> const char*
        {
            if (at + count > bytes.size())
                return nullptr;
            const char* from = bytes.data() + at;
            at += count;
            return from;
        };
        const char* version = take(1);
        const char* side = take(4);
        if (!version || *version != 7 || !side)
            return std::nullopt;
        std::memcpy(&file.size, side, 4);
        if (file.size == 0 || file.size > 4096)
            return std::nullopt;
        const std::size_t samples = std::size_t(file.size) * file.size;
        const char* heights = take(samples * 2);
        const char* layers = take(samples);
        const char* count = take(4);
        if (!heights || !layers || !count)
            return std::nullopt;
        file.heights.resize(samples);
        std::memcpy(file.heights.data(), heights, samples * 2);
        file.layers.assign(layers, layers + samples);
        std::uint32_t names = 0;
        std::memcpy(&names, count, 4);
        for (std::uint32_t i = 0; i < names && i < 256; ++i)
        {
            const char* length = take(1);
            const char* name = length ? take(std::uint8_t(*length)) : nullptr;
            if (!name)
                return std::nullopt;
            file.materials.emplace_back(name, std::uint8_t(*length));
        }
        return file;
    }
    /// The grid point of a world point on the new level's terrain (its
    /// corner at -128 -128, a metre a square).
    std::size_t at(int x, int y) const { return std::size_t(y + 128) * size + std::size_t(x + 128); }
    float metres(int x, int y) const { return float(heights[at(x, y)]) / 32.0f - 512.0f; }
};

/// The drive's own steps, besides the game's drive functions: menu TITLEX
/// ROW opens the menu whose title lies at (TITLEX, 9) and clicks its row;
/// row LIST ROW clicks a row of the terrain panel's list; stroke X Y drags
/// the pointer 40 pixels to the right from the point with the button held;
/// field NAME TEXT types a text into the selected object's inspector row,
/// fieldto NAME TEXT LINE until the watch reports the line.
std::string driveSteps()
{
    return ". ./driveFunctions.sh\n" + test::xdisplayDragFunctions() +
           "menu() {\n"
           "  for t in 1 2 3 4; do\n"
           "    moveto $1 9; xdotool click --window $w 1\n"
           "    for j in $(seq 30); do m=$(value menu); [ -n \"$m\" ] && [ \"$m\" != closed ] && break; sleep 0.1; "
           "done\n"
           "    set -- $1 $2 $(value menu)\n"
           "    if [ \"$3\" != closed ] && [ -n \"$6\" ]; then clickat $(($3 + 20)) $(($4 + $2 * $6 + $6 / 2)); "
           "return 0; fi\n"
           "  done\n"
           "  echo \"drive: no menu at $1\"; return 1\n"
           "}\n"
           "row() { set -- $(place $1) $2 $(value rows); clickat $(($1 + 30)) $(($2 + $4 * $5 / $6 + $4 / $6 / 2)); }\n"
           "stroke() {\n"
           "  moveto $1 $2; xdotool mousedown --window $w 1; sleep 0.3\n"
           "  for k in 1 2 3 4 5 6 7 8; do xdotool mousemove --window $w $(($1 + 5 * k)) $2; sleep 0.12; done\n"
           "  sleep 0.3; xdotool mouseup --window $w 1; sleep 0.5\n"
           "}\n"
           "field() {\n"
           "  set -- $(grep -a \"^at IE_GuiTextEditCtrl_[0-9]*_$1_Field \" out.txt | tail -1 | cut -d' ' -f3-) \"$2\"\n"
           "  [ -z \"$4\" ] && { echo \"drive: no inspector row\"; return 1; }\n"
           "  clickat $(($1 + 12)) $(($2 + $4 / 2)); key ctrl+a; typetext \"$5\"; key Return\n"
           "}\n"
           // (typed again should a busy machine have lost a key of it)
           "fieldto() {\n"
           "  for t in 1 2 3; do\n"
           "    field $1 \"$2\"; for j in $(seq 80); do seen \"$3\" && return 0; sleep 0.1; done\n"
           "  done\n"
           "  echo \"drive: no \\\"$3\\\"\"; return 1\n"
           "}\n";
}

/// The first run's pictures: the new level as it first shows, and once it
/// is saved under its new name.
const char* const kBuildShots = R"(
function ldShownShot(%level)
{
   if (%level $= "levels/Meadow.mis")
      ldShot("fresh");
   else if (%level $= "levels/Meadow2.mis")
      ldShot("saved");
}
)";

/// The second run's: the reopened level in the editor with its two skies,
/// again once the second is deleted, then in play, with the river's screen
/// points there.
const char* const kPlayShots = R"(
function ldShownShot(%level)
{
   if (%level $= "levels/Meadow2.mis" && !$ldDoubledShot)
   {
      $ldDoubledShot = true;
      ldShot("doubled");
   }
}
function ldWatchSkyGone()
{
   if ($ldDoubledShot && isLevelEditorOpen() && $ldSkies == 1 && $ldSkyGoneAt $= "")
      $ldSkyGoneAt = getRealTime();
   if ($ldSkyGoneAt !$= "" && !$ldReopenedShot && getRealTime() - $ldSkyGoneAt > 1500)
   {
      $ldReopenedShot = true;
      ldShot("reopened");
   }
   scheduleRealTime(100, "ldWatchSkyGone();");
}
ldWatchSkyGone();
function ldPlayPoint(%name)
{
   %i = strstr($ldPoints, %name @ " ");
   %words = getSubStr($ldPoints, %i, 100);
   %p = PlayView.project(getWord(%words, 1) SPC getWord(%words, 2) SPC "0.05");
   return mFloor(getWord(%p, 0)) SPC mFloor(getWord(%p, 1));
}
function ldWatchPlay()
{
   // Counted from the first frame the play view draws from the level's
   // camera (the river's middle then on the canvas; its first shaders may
   // take a while on a busy machine).
   if (isObject(PlayView) && Canvas.getContent() == PlayView.getId() && $ldPlayedAt $= "")
   {
      %p = ldPlayPoint("onRiver2");
      if (getWord(%p, 0) > 0 && getWord(%p, 0) < 800 && getWord(%p, 1) > 0 && getWord(%p, 1) < 600)
         $ldPlayedAt = getRealTime();
   }
   if ($ldPlayedAt !$= "" && !$ldPlayShot && getRealTime() - $ldPlayedAt > 2000)
   {
      $ldPlayShot = true;
      foreach$ (%name in "onRiver1 onRiver2 onRiver3 far")
         watchValue("play " @ %name, ldPlayPoint(%name));
      ldShot("play");
   }
   scheduleRealTime(100, "ldWatchPlay();");
}
ldWatchPlay();
)";

/// The watch of a run: the screens' watch, the editor's, and the run's own.
std::string watchOf(const char* shots)
{
    const fs::path screens = fs::path(test::dataFolder()) / "screens";
    const fs::path editor = fs::path(test::dataFolder()) / "gui" / "worldeditor";
    return test::fileBytes(screens / "watch.cs") + test::fileBytes(editor / "levelDesignWatch.cs") + shots;
}

/// A point of the run's output ("value pt NAME x y" and the like).
std::vector<int> pointOf(const std::string& output, const std::string& name)
{
    const std::string line = "value " + name + " ";
    const std::size_t at = output.rfind("\n" + line);
    if (at == std::string::npos)
        return {};
    return test::numbersAfter(output.substr(at + 1), line);
}

/// Pixels of the square of that half size round a point that pass a test.
template <typename Test>
std::uint32_t pixelsAround(const GBitmap& shot, const std::vector<int>& at, int half, Test test)
{
    std::uint32_t count = 0;
    for (int y = at[1] - half; y < at[1] + half; ++y)
        for (int x = at[0] - half; x < at[0] + half; ++x)
        {
            ColorI pixel;
            if (x >= 0 && y >= 0 && shot.getPixel(std::uint32_t(x), std::uint32_t(y), pixel) && test(pixel))
                ++count;
        }
    return count;
}

bool grassGreen(const ColorI& pixel)
{
    return pixel.green > pixel.red + 30 && pixel.green > pixel.blue + 30;
}

/// The decal road's dirt: red over green over blue, and not bright.
bool roadBrown(const ColorI& pixel)
{
    const int r = pixel.red, g = pixel.green, b = pixel.blue;
    return r > g + 4 && g > b + 4 && r > b + 15 && r < 200;
}

bool rockGrey(const ColorI& pixel)
{
    return std::abs(int(pixel.red) - int(pixel.green)) < 25 && std::abs(int(pixel.green) - int(pixel.blue)) < 30 &&
           pixel.red > 60;
}

/// The water's own tint: blue over red, green over red, as the level's
/// rivers and water take it under either lighting; the ground is green with
/// little blue.
bool waterTint(const ColorI& pixel)
{
    return int(pixel.blue) > int(pixel.red) + 35 && int(pixel.green) > int(pixel.red) + 15;
}

/// The mean brightness of the square of that half size round a point.
double meanBrightness(const GBitmap& shot, const std::vector<int>& at, int half)
{
    double sum = 0.0;
    int count = 0;
    for (int y = at[1] - half; y < at[1] + half; ++y)
        for (int x = at[0] - half; x < at[0] + half; ++x)
        {
            ColorI pixel;
            if (x >= 0 && y >= 0 && shot.getPixel(std::uint32_t(x), std::uint32_t(y), pixel))
            {
                sum += 0.3 * pixel.red + 0.59 * pixel.green + 0.11 * pixel.blue;
                ++count;
            }
        }
    return count ? sum / count : 0.0;
}

/// The river is as bright on the left of the view (where the picture the
/// surface reads lay over the editor's panel when the view's own
/// coordinates were read in the whole canvas's copy: its light-grey lists
/// showed through, about 50 brighter) as in the middle.
void expectNoPanelInRiver(const GBitmap& shot, const std::string& output, const char* what)
{
    const std::vector<int> left = pointOf(output, "pt onRiver1");
    const std::vector<int> middle = pointOf(output, "pt onRiver2");
    ASSERT_EQ(left.size(), 2u) << output;
    ASSERT_EQ(middle.size(), 2u) << output;
    EXPECT_LT(left[0], 260 + 540 * 260 / 800) << "a point the panel's mirror covered";
    EXPECT_NEAR(meanBrightness(shot, left, 3), meanBrightness(shot, middle, 3), 15.0) << what;
}

/// The spread of the pixels' brightness in a strip round a point, along the
/// river.
double brightnessSpread(const GBitmap& shot, const std::vector<int>& at, int halfWidth, int halfHeight)
{
    double sum = 0.0, squares = 0.0;
    int count = 0;
    for (int y = at[1] - halfHeight; y < at[1] + halfHeight; ++y)
        for (int x = at[0] - halfWidth; x < at[0] + halfWidth; ++x)
        {
            ColorI pixel;
            if (x < 0 || y < 0 || !shot.getPixel(std::uint32_t(x), std::uint32_t(y), pixel))
                continue;
            const double v = 0.3 * pixel.red + 0.59 * pixel.green + 0.11 * pixel.blue;
            sum += v;
            squares += v * v;
            ++count;
        }
    if (count == 0)
        return 0.0;
    const double mean = sum / count;
    return std::sqrt(std::max(0.0, squares / count - mean * mean));
}

/// The numbers of the first output line that starts with the prefix.
std::vector<double> firstNumbers(const std::string& output, const std::string& prefix)
{
    std::vector<double> numbers;
    const std::string text = "\n" + output;
    const std::size_t at = text.find("\n" + prefix);
    if (at == std::string::npos)
        return numbers;
    const std::size_t from = at + 1 + prefix.size();
    std::istringstream in(text.substr(from, text.find('\n', from) - from));
    for (double n; in >> n;)
        numbers.push_back(n);
    return numbers;
}

/// The skies a level file makes.
std::size_t skiesIn(const std::string& level)
{
    std::size_t count = 0;
    for (std::size_t at = level.find("new ScatterSky("); at != std::string::npos;
         at = level.find("new ScatterSky(", at + 1))
        ++count;
    return count;
}

std::unique_ptr<GBitmap> shotOf(const fs::path& folder, const char* name)
{
    return test::readCanvasPicture(folder / "My Games" / "Vorlith" / (std::string(name) + ".png"));
}
} // namespace level_design_program

TEST(LevelDesignProgram, ANewLevelBuiltByHandSavedAsAnotherReopensAndPlays)
{
    using namespace level_design_program;
    if (const std::string missing = test::handRunToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder = test::builtGameCopy("vorlith_level_design");
    fs::copy_file(fs::path(test::dataFolder()) / "screens" / "driveFunctions.sh", folder / "driveFunctions.sh");
    test::writeFile(folder / "build.cs", watchOf(kBuildShots));
    test::writeFile(folder / "play.cs", watchOf(kPlayShots));

    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("main.cs -editor -level showcase -lighting basic -play build.cs") + driveSteps() +
            "if [ -n \"$w\" ]; then\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            "  await 'points of levels/showcase.mis' 600\n"
            // File ▸ New Level, the name typed.
            "  menu 22 0; await 'open LevelEditorNameDlg'; sleep 0.5\n"
            "  typetext Meadow; key Return\n"
            "  await 'points of levels/Meadow.mis' 600; await 'shot fresh'\n"
            // A wider brush pressing half as hard; a pit lowered, then smoothed.
            "  menu 102 1; awaitvalue tool TerrainSculpt; sleep 0.5\n"
            "  clickinto LevelEditorBrushSize 30 50; clickinto LevelEditorBrushPressure 50 50\n"
            "  row LevelEditorTerrainList 1; await 'value action lowerHeight'\n"
            "  stroke $(pt sculpt); await 'stroke [0-9]* lowerHeight'\n"
            "  row LevelEditorTerrainList 2; await 'value action smoothHeight'\n"
            "  stroke $(pt sculpt); await 'stroke [0-9]* smoothHeight'\n"
            // The second material painted.
            "  menu 102 2; awaitvalue tool TerrainPaint; sleep 0.5\n"
            "  row LevelEditorTerrainList 1; await 'value action paintMaterial 1'\n"
            "  stroke $(pt paint); await 'stroke [0-9]* paintMaterial'\n"
            // A crate dragged from the creator's Shapes group onto the
            // ground, turned by the gizmo's ring (Rotate from the Edit menu)
            // and made taller by its box (Scale by the key 3).
            "  menu 102 0; awaitvalue tool World; sleep 1\n"
            "  set -- $(place LevelEditorCreator)\n"
            "  clickat $(($1 + 5)) $(($2 + 5)); sleep 0.5\n"
            "  for i in 1 2 3; do drag $(($1 + 30)) $(($2 + 16)) $(pt crate); "
            "await 'Level editor - made TSStatic' 30 && break; done\n"
            "  sleep 1; menu 60 9; awaitvalue mode Rotate; sleep 1\n"
            "  drag $(pt ring) $(pt ringto); sleep 1\n"
            "  key 3; awaitvalue mode Scale; sleep 1\n"
            "  drag $(pt zbox) $(pt zboxto); sleep 1\n"
            "  clickat $(($1 + 5)) $(($2 + 5)); sleep 0.5\n"
            // A river and a road, node by node, Return ending each.
            "  menu 102 6; awaitvalue tool River; sleep 0.5\n"
            "  for n in 1 2 3; do clickat $(pt river$n); done; key Return; sleep 0.5\n"
            "  menu 102 4; awaitvalue tool DecalRoad; sleep 0.5\n"
            "  for n in 1 2 3; do clickat $(pt road$n); done; key Return; sleep 0.5\n"
            // Water from the creator's Environment group, placed and sized
            // by its inspector rows.
            "  menu 102 0; awaitvalue tool World; sleep 1\n"
            "  set -- $(place LevelEditorCreator)\n"
            "  r=$(grep -a '^group [0-9]* Environment' out.txt | head -1 | cut -d' ' -f2)\n"
            "  g=$(grep -a '^group ' out.txt | cut -d' ' -f2 | sort -n | awk -v r=$r '$1 < r' | wc -l)\n"
            "  clickat $(($1 + 5)) $(($2 + g * 11 + 5)); sleep 0.5\n"
            "  clickat $(($1 + 40)) $(($2 + (g + 1) * 11 + 5))\n"
            "  await 'Level editor - made WaterBlock'; sleep 1\n"
            "  fieldto position '6 -20 0.3' 'value selected WaterBlock 6 -20 0.3'\n"
            "  fieldto scale '12 8 1' 'value selected WaterBlock 6 -20 0.3 12 8 1'\n"
            // A click on the sky leaves nothing selected.
            "  clickat 530 60; awaitvalue selection ''\n"
            // File ▸ Save Level As.
            "  n=$(count 'open LevelEditorNameDlg'); menu 22 2; awaitmore 'open LevelEditorNameDlg' $n; sleep 0.5\n"
            "  typetext Meadow2; key Return\n"
            "  await 'Level editor - saved levels/Meadow2.mis' 300; await 'shot saved' 300\n"
            // The creator's Scatter Sky entry selects the level's sky.
            "  set -- $(place LevelEditorCreator)\n"
            "  clickat $(($1 + 40)) $(($2 + 4 * 11 + 5)); await 'value status The level has its sky'\n"
            "  menu 22 5\n"
            "  echo 'hand: done'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::optional<test::ProgramRun> build;
    test::runByHand(folder, 300, build);
    if (!build)
        return;
    const std::string& out = build->output;
    for (const char* line : {"Level editor - made the level levels/Meadow.mis", "Level editor - editing levels/Meadow.mis",
                             "Level editor - saved levels/Meadow2.mis", "status=0"})
        EXPECT_TRUE(test::hasLine(out, line)) << line << "\n" << out;
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;

    // The brush the sliders set: about 20 squares wide, pressing half as hard.
    const std::vector<int> brush = test::numbersAfter(out.substr(out.rfind("\nvalue brush ") + 1), "value brush ");
    ASSERT_GE(brush.size(), 1u) << out;
    EXPECT_GE(brush[0], 14);
    EXPECT_LE(brush[0], 26);
    EXPECT_NE(out.find("\nvalue brush " + std::to_string(brush[0]) + " 0.5"), std::string::npos) << out;

    // The pit: lowered, then smoothed, which lifts its bottom.
    const std::size_t lowered = out.find("\nstroke ");
    ASSERT_NE(lowered, std::string::npos) << out;
    std::vector<int> down, smoothed;
    {
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream words(line);
            std::string stroke, action;
            int step = 0, height = 0;
            if (!(words >> stroke >> step >> action >> height) || stroke != "stroke")
                continue;
            (action == "lowerHeight" ? down : action == "smoothHeight" ? smoothed : down).push_back(height);
        }
    }
    ASSERT_FALSE(down.empty()) << out;
    ASSERT_FALSE(smoothed.empty()) << out;
    EXPECT_LT(down.front(), -50) << "the ground lowered by more than half a metre";
    EXPECT_GT(smoothed.front(), down.front()) << "smoothing lifted the pit's bottom";

    // The level file saved under the new name, and the files it names in
    // its own folder; the first level keeps its own.
    const std::string level = test::fileBytes(folder / "levels" / "Meadow2.mis");
    for (const char* text : {"new TerrainBlock(", "terrainFile = \"levels/Meadow2/Meadow2.ter\"", "new ScatterSky(",
                             "new River(", "rippleTex = \"art/water/ripples\"", "new DecalRoad(",
                             "new WaterBlock(", "position = \"6 -20 0.3\"", "scale = \"12 8 1\"",
                             "baseColor = \"25 70 85 255\"", "overallRippleMagnitude = \"0.3\""})
        EXPECT_NE(level.find(text), std::string::npos) << text << "\n" << level;
    for (const char* road : {"new River(", "new DecalRoad("})
    {
        const std::size_t from = level.find(road);
        ASSERT_NE(from, std::string::npos);
        const std::string block = level.substr(from, level.find("};", from) - from);
        std::size_t nodes = 0;
        for (std::size_t at = block.find("Node = "); at != std::string::npos; at = block.find("Node = ", at + 1))
            ++nodes;
        EXPECT_EQ(nodes, 3u) << road << "\n" << block;
    }
    EXPECT_TRUE(fs::exists(folder / "levels" / "Meadow2" / "Meadow2.cs"));
    EXPECT_TRUE(fs::exists(folder / "levels" / "Meadow.mis"));
    EXPECT_TRUE(fs::exists(folder / "levels" / "Meadow" / "Meadow.cs"));

    const std::optional<TerrainFile> terrain = TerrainFile::read(folder / "levels" / "Meadow2" / "Meadow2.ter");
    ASSERT_TRUE(terrain.has_value());
    ASSERT_EQ(terrain->size, 256u);
    EXPECT_EQ(terrain->materials, std::vector<std::string>({"grass", "rock"}));
    EXPECT_LT(terrain->metres(-14, 0), -0.5f) << "the pit";
    EXPECT_NEAR(terrain->metres(-60, -60), 0.0f, 0.01f) << "the ground away from it";
    EXPECT_EQ(terrain->layers[terrain->at(14, 0)], 1u) << "rock painted";
    EXPECT_EQ(terrain->layers[terrain->at(-60, -60)], 0u) << "grass elsewhere";
    const std::optional<TerrainFile> first = TerrainFile::read(folder / "levels" / "Meadow" / "Meadow.ter");
    ASSERT_TRUE(first.has_value());
    EXPECT_NEAR(first->metres(-14, 0), 0.0f, 0.01f) << "the first level's terrain is its own";

    // The pictures: the ground changed where it was sculpted and painted,
    // the river shows none of the panel's colours.
    const std::unique_ptr<GBitmap> fresh = shotOf(folder, "fresh");
    const std::unique_ptr<GBitmap> saved = shotOf(folder, "saved");
    ASSERT_NE(fresh, nullptr) << out;
    ASSERT_NE(saved, nullptr) << out;
    const std::vector<int> paint = pointOf(out, "pt paint");
    ASSERT_EQ(paint.size(), 2u) << out;
    EXPECT_LT(pixelsAround(*fresh, paint, 8, rockGrey), 10u);
    EXPECT_GT(pixelsAround(*saved, paint, 8, rockGrey), 120u) << "rock where it was painted";
    EXPECT_GT(pixelsAround(*fresh, paint, 8, grassGreen), 200u);
    // (Of a square of 36 pixels on the river's middle.)
    for (const char* node : {"pt onRiver1", "pt onRiver2", "pt onRiver3"})
    {
        const std::vector<int> at = pointOf(out, node);
        ASSERT_EQ(at.size(), 2u) << node << out;
        EXPECT_GE(pixelsAround(*saved, at, 3, waterTint), 30u) << node << ": the river's water";
    }
    expectNoPanelInRiver(*saved, out, "under the basic lighting");
    for (const char* node : {"pt onRoad1", "pt onRoad2", "pt onRoad3"})
    {
        const std::vector<int> at = pointOf(out, node);
        ASSERT_EQ(at.size(), 2u) << node << out;
        EXPECT_LT(pixelsAround(*fresh, at, 3, roadBrown), 3u) << node;
        EXPECT_GE(pixelsAround(*saved, at, 3, roadBrown), 30u) << node << ": the road";
    }

    // The crate stood on the ground where it was let go, then turned about
    // the vertical by the ring and made taller by the box; the saved level
    // has it so, and the picture shows it reaching higher than a crate.
    const std::vector<double> crate = firstNumbers(out, "value crate ");
    ASSERT_EQ(crate.size(), 10u) << out;
    EXPECT_NEAR(crate[0], 3.0, 0.5);
    EXPECT_NEAR(crate[1], -4.0, 0.5);
    EXPECT_NEAR(crate[2], 0.0, 0.1) << "its foot on the ground";
    EXPECT_TRUE(test::hasLine(out, "value mode Rotate")) << out;
    EXPECT_TRUE(test::hasLine(out, "value mode Scale")) << out;
    const std::string crateBlock = test::objectBlock(level, "new TSStatic(");
    ASSERT_NE(crateBlock.find("art/shapes/crate.dts"), std::string::npos) << level;
    const std::vector<double> rotation = test::fieldNumbers(crateBlock, "rotation");
    const std::vector<double> scale = test::fieldNumbers(crateBlock, "scale");
    ASSERT_EQ(rotation.size(), 4u) << crateBlock;
    EXPECT_NEAR(std::fabs(rotation[2]), 1.0, 0.01) << "turned about the vertical";
    EXPECT_GT(rotation[3], 15.0);
    EXPECT_LT(rotation[3], 345.0);
    ASSERT_EQ(scale.size(), 3u) << crateBlock;
    EXPECT_NEAR(scale[0], 1.0, 0.01);
    EXPECT_NEAR(scale[1], 1.0, 0.01);
    EXPECT_GT(scale[2], 1.8) << "made taller: its top at least 1.9 m up";
    const std::vector<int> crateMiddle = pointOf(out, "pt crate0.5");
    const std::vector<int> crateTop = pointOf(out, "pt crate1.2");
    const std::vector<int> crateHigh = pointOf(out, "pt crate1.7");
    ASSERT_EQ(crateMiddle.size(), 2u) << out;
    ASSERT_EQ(crateTop.size(), 2u) << out;
    ASSERT_EQ(crateHigh.size(), 2u) << out;
    // (Its middle's column, 6 pixels of the 8 or so it is wide, between
    // those heights.)
    const RectI lower(crateMiddle[0] - 3, crateTop[1], 6, crateMiddle[1] - crateTop[1]);
    const RectI upper(crateHigh[0] - 3, crateHigh[1], 6, crateTop[1] - crateHigh[1]);
    ASSERT_GE(lower.extent.y, 2) << out;
    ASSERT_GE(upper.extent.y, 2) << out;
    EXPECT_LT(test::woodPixels(*fresh, lower), 3u) << "no crate before";
    // The creator's sky entry selected the level's sky, and said so.
    EXPECT_NE(out.find("\nvalue status The level has its sky: "), std::string::npos) << out;
    EXPECT_EQ(skiesIn(level), 1u) << level;

    // The second run: the level reopened in the editor, under the advanced
    // lighting, as an editor that let a second sky in would have left it
    // (the sky after everything else, drawn over the first); the second sky
    // deleted from the list of the level's objects, the level saved and
    // played.
    const std::string doubledLevel = test::withDoubledSky(level);
    ASSERT_FALSE(doubledLevel.empty()) << level;
    test::writeFile(folder / "levels" / "Meadow2.mis", doubledLevel);
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("main.cs -editor -level Meadow2 -lighting advanced -play play.cs") +
                        driveSteps() +
                        "if [ -n \"$w\" ]; then\n"
                        "  timeout 5 xdotool windowfocus --sync $w\n"
                        "  await 'points of levels/Meadow2.mis' 600; await 'shot doubled'\n"
                        // The second sky deleted from the list of the
                        // level's objects; the level saved and played.
                        "  clickon LevelEditorObjectsTab; await 'value pt skyrow'\n"
                        "  for i in $(seq 10); do r=$(pt skyrow); sleep 0.4; [ \"$r\" = \"$(pt skyrow)\" ] && "
                        "break; done\n"
                        "  clickat $(pt skyrow); sleep 0.5; key Delete; awaitvalue skies 1\n"
                        "  await 'shot reopened'\n"
                        "  key ctrl+s; await 'Level editor - saved levels/Meadow2.mis'\n"
                        "  key F11; await 'shot play'\n"
                        "  key Escape\n"
                        "  echo 'hand: done'\n"
                        "fi\n" +
                        test::xdisplayDriveEnd());
    std::optional<test::ProgramRun> play;
    test::runByHand(folder, 200, play);
    if (!play)
        return;
    const std::string& played = play->output;
    EXPECT_TRUE(test::hasLine(played, "Level editor - editing levels/Meadow2.mis")) << played;
    EXPECT_TRUE(test::hasLine(played, "Level editor - closed")) << played;
    EXPECT_EQ(played.find("no setup script"), std::string::npos) << played;
    EXPECT_TRUE(test::hasLine(played, "Level editor - saved levels/Meadow2.mis")) << played;
    EXPECT_TRUE(test::hasLine(played, "value skies 1")) << played;
    const std::string reopenedLevel = test::fileBytes(folder / "levels" / "Meadow2.mis");
    EXPECT_EQ(skiesIn(reopenedLevel), 1u) << reopenedLevel;
    EXPECT_EQ(reopenedLevel.find("DoubledSky"), std::string::npos) << reopenedLevel;
    const std::unique_ptr<GBitmap> doubled = shotOf(folder, "doubled");
    const std::unique_ptr<GBitmap> reopened = shotOf(folder, "reopened");
    const std::unique_ptr<GBitmap> inPlay = shotOf(folder, "play");
    ASSERT_NE(reopened, nullptr) << played;
    ASSERT_NE(inPlay, nullptr) << played;
    ASSERT_NE(doubled, nullptr) << played;
    // Two skies wash the ground out; with one, the view and the played
    // frame have few clipped pixels below the horizon (the sky itself, pale
    // at its top, reaches 250 in its blue).
    const std::vector<int> far = pointOf(played, "pt far");
    const std::vector<int> playFar = pointOf(played, "play far");
    ASSERT_EQ(far.size(), 2u) << played;
    ASSERT_EQ(playFar.size(), 2u) << played;
    const RectI ground(260, far[1], 540, 600 - far[1]);
    EXPECT_GT(test::clippedShare(*doubled, ground), 0.2) << "two skies";
    EXPECT_LT(test::clippedShare(*reopened, ground), 0.02);
    EXPECT_LT(test::clippedShare(*inPlay, RectI(0, playFar[1], 800, 600 - playFar[1])), 0.02)
        << "the played frame";
    // The river beside the editor's panel shows what lies under it, not the
    // panel, under the advanced lighting too; the water block is water.
    for (const char* node : {"pt onRiver1", "pt onRiver2", "pt onRiver3", "pt water"})
    {
        const std::vector<int> at = pointOf(played, node);
        ASSERT_EQ(at.size(), 2u) << node << played;
        EXPECT_GE(pixelsAround(*reopened, at, 3, waterTint), 30u) << node;
    }
    expectNoPanelInRiver(*reopened, played, "under the advanced lighting");
    // The crate, no longer selected, where it was let go and higher than a
    // crate as it comes (the view's camera is the level's in both runs).
    EXPECT_EQ(pointOf(played, "pt onRiver2"), pointOf(out, "pt onRiver2"));
    EXPECT_GT(test::woodPixels(*reopened, lower), std::uint32_t(lower.extent.x * lower.extent.y / 3))
        << "the crate where it was let go";
    EXPECT_GT(test::woodPixels(*reopened, upper), std::uint32_t(upper.extent.x * upper.extent.y / 2))
        << "the crate reaches higher";
    const std::vector<int> painted = pointOf(played, "pt paint");
    ASSERT_EQ(painted.size(), 2u) << played;
    EXPECT_GT(pixelsAround(*reopened, painted, 8, rockGrey), 120u) << "the rock reopened";
    for (const char* node : {"play onRiver1", "play onRiver2", "play onRiver3"})
    {
        const std::vector<int> at = pointOf(played, node);
        ASSERT_EQ(at.size(), 2u) << node << played;
        EXPECT_GE(pixelsAround(*inPlay, at, 3, waterTint), 30u) << node;
    }
    // Along the river's middle the brightness of a river of the class's own
    // look spreads by about 1, this one's by about 4.
    const std::vector<int> middle = pointOf(played, "play onRiver2");
    ASSERT_EQ(middle.size(), 2u) << played;
    EXPECT_GT(brightnessSpread(*inPlay, middle, 20, 2), 2.0) << "the river ripples, no flat fill";
    fs::remove_all(folder);
}

namespace level_design_program
{
/// The undo run's watch: the files of the terrain and the forest the
/// creator makes (those of the level's objects that are not the
/// showcase's), whether each is on disk ("value files T F") each time that
/// changes, and the selection's status line.
const char* const kUndoWatch = R"(
function ldFindMade(%group)
{
   for (%i = 0; %i < %group.getCount(); %i++)
   {
      %object = %group.getObject(%i);
      if (%object.isMemberOfClass("SimGroup"))
         ldFindMade(%object);
      else if (%object.isMemberOfClass("TerrainBlock") && %object.terrainFile !$= "levels/showcase/showcase.ter")
         $ldTerrainFile = %object.terrainFile;
      else if (%object.isMemberOfClass("Forest") && %object.dataFile !$= "levels/showcase/showcase.forest")
         $ldForestFile = %object.dataFile;
   }
}
function ldWatchFiles()
{
   if (isObject(MissionGroup))
      ldFindMade(MissionGroup);
   if ($ldTerrainFile !$= "")
      watchValue("files", isFile($ldTerrainFile) SPC ($ldForestFile $= "" ? "-" : isFile($ldForestFile)));
   if (isObject(EWorldEditorStatusBarSelection))
      watchValue("selection", EWorldEditorStatusBarSelection.text);
   scheduleRealTime(100, "ldWatchFiles();");
}
ldWatchFiles();
)";

/// Every terrain and forest file under the folder, by its path there.
std::vector<std::string> dataFilesUnder(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".ter" || entry.path().extension() == ".forest")
            found.push_back(fs::relative(entry.path(), folder).string());
    std::sort(found.begin(), found.end());
    return found;
}
} // namespace level_design_program

// A terrain and a forest made from the creator, their makings undone,
// redone and undone again by Ctrl+Z and Ctrl+Y, the level saved with the
// terrain in it: each file is there exactly while its object is in the
// level, the selection's line follows, and at the end of the run the game
// folder holds the files the saved level names and no other.
TEST(LevelDesignProgram, UndoingTheMakingOfATerrainOrForestTakesItsFileAway)
{
    using namespace level_design_program;
    if (const std::string missing = test::handRunToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder = test::builtGameCopy("vorlith_level_design_undo");
    fs::copy_file(fs::path(test::dataFolder()) / "screens" / "driveFunctions.sh", folder / "driveFunctions.sh");
    test::writeFile(folder / "undo.cs", watchOf(kUndoWatch));
    const std::vector<std::string> shipped = dataFilesUnder(folder);
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("main.cs -editor -level showcase -lighting basic -play undo.cs") + driveSteps() +
            "if [ -n \"$w\" ]; then\n"
            "  timeout 5 xdotool windowfocus --sync $w\n"
            "  await 'points of levels/showcase.mis' 600\n"
            // The Environment group opened; its Forest and Terrain entries.
            "  set -- $(place LevelEditorCreator)\n"
            "  r=$(grep -a '^group [0-9]* Environment' out.txt | head -1 | cut -d' ' -f2)\n"
            "  g=$(grep -a '^group ' out.txt | cut -d' ' -f2 | sort -n | awk -v r=$r '$1 < r' | wc -l)\n"
            "  row_of() { echo $(($(grep -a \"^entry [0-9]* $1\\$\" out.txt | cut -d' ' -f2) - r + g)); }\n"
            "  t=$(row_of Terrain); f=$(row_of Forest)\n"
            "  clickat $(($1 + 5)) $(($2 + g * 11 + 5)); sleep 0.5\n"
            "  clickat $(($1 + 40)) $(($2 + t * 11 + 5)); await 'Level editor - made TerrainBlock'\n"
            "  awaitvalue files '1 -'\n"
            "  clickat $(($1 + 40)) $(($2 + f * 11 + 5)); await 'Level editor - made Forest'\n"
            "  awaitvalue files '1 1'\n"
            "  key ctrl+z; awaitvalue files '1 0'\n"
            "  key ctrl+z; awaitvalue files '0 0'; awaitvalue selection ''\n"
            "  key ctrl+y; awaitvalue files '1 0'\n"
            "  key ctrl+y; awaitvalue files '1 1'\n"
            "  key ctrl+z; awaitvalue files '1 0'\n"
            "  key ctrl+s; await 'Level editor - saved levels/showcase.mis'\n"
            "  menu 22 5\n"
            "  echo 'hand: done'\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::optional<test::ProgramRun> run;
    test::runByHand(folder, 240, run);
    if (!run)
        return;
    const std::string& out = run->output;
    EXPECT_TRUE(test::hasLine(out, "status=0")) << out;
    EXPECT_EQ(out.find("index out of range"), std::string::npos) << out;
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;

    // The saved level names the terrain made (its file kept) and the
    // showcase's own forest alone; nothing else was left behind.
    const std::string level = test::fileBytes(folder / "levels" / "showcase.mis");
    const std::size_t terrain = level.find("new TerrainBlock(Terrain)");
    ASSERT_NE(terrain, std::string::npos) << level;
    const std::string named = "terrainFile = \"";
    const std::size_t file = level.find(named, terrain);
    ASSERT_NE(file, std::string::npos);
    const std::string made = level.substr(file + named.size(), level.find('"', file + named.size()) -
                                                                   file - named.size());
    std::vector<std::string> expected = shipped;
    expected.push_back(made);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dataFilesUnder(folder), expected);
    std::size_t forests = 0;
    for (std::size_t at = level.find("new Forest("); at != std::string::npos; at = level.find("new Forest(", at + 1))
        ++forests;
    EXPECT_EQ(forests, 1u) << level;
    // The hand-written level's comments stay.
    for (const char* comment : {"// The pond in front of the crates mirrors them.",
                                "// The ground sits at 0; the terrain's heights start 1 m up from its",
                                "      // None on the pond's and the river's water."})
        EXPECT_NE(level.find(comment), std::string::npos) << comment << "\n" << level;
    EXPECT_EQ(level.find("//--- OBJECT WRITE BEGIN ---"), 0u);
    fs::remove_all(folder);
}

// A copy of a level without its setup script: the level loads with a line
// naming the script, its camera's datablock missing; the editor opens on it
// from a free camera at once, and says so in red on its status line.
TEST(LevelDesignProgram, ALevelWithoutItsSetupScriptOpensInTheEditorAndSaysSo)
{
    using namespace level_design_program;
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path folder = test::builtGameCopy("vorlith_level_design_setup");
    fs::copy_file(folder / "levels" / "showcase.mis", folder / "levels" / "copied.mis");
    test::writeFile(folder / "copied_watch.cs",
                    "$ldStart = getRealTime();\n"
                    "function ldOpened(%tries)\n"
                    "{\n"
                    "   if (!isLevelEditorOpen() && %tries < 1200)\n"
                    "      return schedule(50, 0, ldOpened, %tries + 1);\n"
                    "   echo(\"open \" @ isLevelEditorOpen() @ \" after \" @ mFloor((getRealTime() - $ldStart) / 1000));\n"
                    "   echo(\"camera \" @ LocalClient.getControlObject().getClassName());\n"
                    "   echo(\"status \" @ EWorldEditorStatusBarInfo.text);\n"
                    "   echo(\"status at \" @ EWorldEditorStatusBarInfo.getGlobalPosition() SPC\n"
                    "        EWorldEditorStatusBarInfo.getExtent());\n"
                    "   schedule(1000, 0, screenShot, \"setup\", \"PNG\");\n"
                    "   schedule(4000, 0, quit);\n"
                    "}\n"
                    "ldOpened(0);\n");
    const test::ProgramRun run =
        test::runOnVirtualDisplay(folder, "main.cs -editor -level copied -lighting basic -play copied_watch.cs",
                                  "HOME='" + folder.string() + "' ");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << reason;
    }
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line : {"Vorlith - no setup script 'levels/copied/copied.cs' for the level 'copied': it has "
                             "only the game's own datablocks and materials",
                             "Level editor - editing levels/copied.mis", "camera Camera",
                             "status No setup script levels/copied/copied.cs"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    const std::vector<int> after = test::numbersAfter(run.output, "open 1 after ");
    ASSERT_EQ(after.size(), 1u) << run.output;
    EXPECT_LT(after[0], 30) << "seconds: the editor did not wait for a camera that never comes";
    // The status line shows it in red, under the editor's panel.
    const std::unique_ptr<GBitmap> shot = shotOf(folder, "setup");
    ASSERT_NE(shot, nullptr) << run.output;
    const std::vector<int> line = test::numbersAfter(run.output, "status at ");
    ASSERT_EQ(line.size(), 4u) << run.output;
    const RectI status(line[0], line[1], line[2], line[3]);
    EXPECT_GT(test::countCanvasPixels(*shot, status, ColorI(255, 90, 80), 40), 40u) << "the line on the screen";
    fs::remove_all(folder);
}

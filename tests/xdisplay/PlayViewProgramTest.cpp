// The play view as a player meets it: the game program started by its own
// main script on a flat 16 x 16 level of the built game, a party of one and
// a ghoul of a hostile party, the play view "PlayGui" filling the canvas.
// A right click on the floor spawns the walk marker, which its data block
// reports, and the member walks to the tile; resting the mouse on the ghoul
// then writes its name beside the cursor in the view's hint colour. As a
// level starts, the combat tile marker lies drawn on the floor and each body
// stands whole on its unit, a hostile in sight shown at once. Each step is a
// screenshot read back by its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gfx/bitmap/gBitmap.h"
#include "hudProgram.h"
#include "math/mColor.h"
#include "math/mRect.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

namespace play_view_program_test
{
namespace fs = std::filesystem;

// The view profile's fontColors[5], the hint lines' colour; nothing else in
// the level has it.
const ColorI kHintColour(40, 230, 250);
// The spawn marker's surface, "markerSpawn", and the combat tile's,
// "tile_active_DIF", which the walk marker shows.
const ColorI kMarkerColour(0x30, 0xa0, 0x40);
const ColorI kActiveTileColour(0xe0, 0xc0, 0x40);

// Tile (x, y) lies at world (x - 7.5, y - 7.5). The member starts on tile
// (10, 1) and is sent to (6, 7); the ghoul stands on (6, 10), beyond the
// member's sight at the start and three tiles ahead of it there. An unseen
// unit is neither drawn nor hovered: the mouse rests on the ghoul once the
// member has walked.
constexpr const char* kLevel = R"(new SimGroup(MissionGroup)
{
   new LevelInfo(theLevelInfo)
   {
      qel_w = 16;
      qel_h = 16;
      qel_z = 1;
      canvasClearColor = "20 24 40 255";
      ambientLightBlendPhase = 0;
   };
   new CameraKRN(GameCamera) { dataBlock = GameCameraData; position = "0 -9 8"; };
   new Sun(PvLight)
   {
      azimuth = 0;
      elevation = 90;
      color = "0.95 0.95 0.95 1";
      ambient = "1 1 1 1";
      brightness = 1;
      castShadows = false;
   };
   // The floor: the trap plate's iron spread over the map, its top at the
   // tiles' height.
   new TSStatic(PvFloor) { shapeName = "art/shapes/trapPlate.dts"; position = "0 0 -0.04"; scale = "17.8 17.8 1"; };
   new SimGroup(PlayerDropPoints)
   {
      new SpawnSphere(PvSpawn) { dataBlock = SpawnSphereMarker; position = "2.5 -6.5 0"; };
   };
   new CharMarker(PvHero) { dataBlock = CharMarkerDefault; position = "2.5 -6.5 0"; dbID = 1; gameID = 1; isPC = true; };
   new CharMarker(PvGhoul) { dataBlock = CharMarkerDefault; position = "-1.5 2.5 0"; dbID = 3; gameID = 3; partyName = "PvGhouls"; };
};
)";

// The level's place in the world, the walk markers' data blocks, and the
// play view with its hint colours as the canvas's content with the game's
// cursors.
constexpr const char* kSetUp = R"(TheWorld.add(new Location(PvGround) { districts[0] = "pv.mis"; });
$Qel::NoAutoSave = 1;
datablock StaticShapeData(MarkerWalkOk) { shapeFile = "art/shapes/markerTile.dts"; };
datablock StaticShapeData(MarkerWalkNo) { shapeFile = "art/shapes/markers/exitMarker.dts"; };
function MarkerWalkOk::onNewDataBlock(%data, %marker)
{
   echo("walk marker " @ %data.getName());
   schedule(0, 0, pvMarkerPlaced, %marker);
}
function MarkerWalkNo::onNewDataBlock(%data, %marker)
{
   echo("walk marker " @ %data.getName());
}
new GuiControlProfile(PvViewProfile)
{
   modal = true;
   fontSize = 20;
   fontColors[4] = "0 0 0 255";
   fontColors[5] = "40 230 250 255";
};
new GuiRTSTSCtrl(PlayGui) { profile = PvViewProfile; extent = Canvas.getExtent(); };
Canvas.setContent(PlayGui);
loadCursors();
)";

// Where a world point shows on the canvas, and where a unit's head (1.8
// above its feet) and feet show.
const std::string kScreenPoints = R"(
function pvScreen(%world)
{
   %at = PlayGui.project(%world);
   return mFloor(getWord(%at, 0) + 0.5) SPC mFloor(getWord(%at, 1) + 0.5);
}
function pvBody(%unit)
{
   %feet = %unit.getPosition();
   return pvScreen(VectorAdd(%feet, "0 0 1.8")) SPC pvScreen(%feet);
}
)";

// The play script: runs on the frames' clock (16 ms a frame), so the
// marker's second of life spans the same frames on any machine.
const std::string kPlay = test::screenShotScript() + kScreenPoints + R"(
$Game::frames = 400000;
addEnemyParty("PvGhouls", getCharPartyName(1));
addEnemyParty(getCharPartyName(1), "PvGhouls");
function pvWaitForBodies(%tries)
{
   %server = ClientGroup.getObject(0);
   if ((!isObject(sc1) || !isObject(sc3) || %server.getGhostID(sc1.getId()) == -1
        || %server.getGhostID(sc3.getId()) == -1) && %tries < 300)
      return schedule(50, 0, pvWaitForBodies, %tries + 1);
   // A few frames for the camera to settle before the point is taken.
   schedule(300, 0, pvReady);
}
function pvReady()
{
   echo("member on " @ apmsGetPcPosition());
   echo("ready " @ pvScreen("-1.5 -0.5 0"));
}
function pvMarkerPlaced(%marker)
{
   %at = %marker.getPosition();
   echo("marker on " @ mFloor(getWord(%at, 0) + 8) SPC mFloor(getWord(%at, 1) + 8) @ " at " @ pvScreen(%at));
   echo("clicked at " @ Canvas.getRealCursorPos());
   schedule(200, 0, takeShot, "marker", "pvWatchWalk");
}
function pvWatchWalk(%tries)
{
   if (apmsGetPcPosition() !$= "6 7" && %tries < 400)
      return schedule(50, 0, pvWatchWalk, %tries + 1);
   echo("walked to " @ apmsGetPcPosition());
   // The ghoul fades in.
   schedule(1000, 0, pvLookAtGhoul);
}
function pvLookAtGhoul()
{
   $pvGhoul = pvScreen(VectorAdd(sc3.getPosition(), "0 0 1"));
   echo("ghoul at " @ $pvGhoul);
   pvWaitForHover(0);
}
function pvNear(%a, %b)
{
   return mAbs(getWord(%a, 0) - getWord(%b, 0)) <= 3 && mAbs(getWord(%a, 1) - getWord(%b, 1)) <= 3;
}
function pvWaitForHover(%tries)
{
   if (!pvNear(Canvas.getRealCursorPos(), $pvGhoul))
   {
      if (%tries < 2000)
         schedule(50, 0, pvWaitForHover, %tries + 1);
      return;
   }
   schedule(500, 0, pvShootHover);
}
function pvShootHover()
{
   echo("hover at " @ Canvas.getRealCursorPos());
   echo("member at " @ pvBody(cc1));
   takeShot("hover", "");
}
pvWaitForBodies(0);
)";

// A body's skin under the level's light: reddish brown, its blue well above
// four tenths of its green (the floor is grey, the combat tile's yellow has
// less blue).
bool isSkinShade(const ColorI& pixel)
{
    return pixel.red >= pixel.green + 10 && pixel.green >= pixel.blue + 10 && pixel.blue * 10 > pixel.green * 4;
}

// The member's light skin and leather: their green from 0.64 to 0.85 of
// their red. The ghoul's dark skin has less green, linen more.
bool isMemberShade(const ColorI& pixel)
{
    return isSkinShade(pixel) && pixel.green * 100 >= pixel.red * 64 && pixel.green * 100 < pixel.red * 85;
}

// A shade of the colour: the same hue at some brightness between a third
// and the full colour, within 10 in each channel.
bool isShadeOf(const ColorI& pixel, const ColorI& colour)
{
    const float scale = float(pixel.red) / float(colour.red);
    return scale > 0.3f && scale < 1.1f && std::abs(float(pixel.green) - colour.green * scale) <= 10.0f &&
           std::abs(float(pixel.blue) - colour.blue * scale) <= 10.0f;
}

template <class Test> std::uint32_t countPixels(const GBitmap& picture, const RectI& area, Test test)
{
    std::uint32_t count = 0;
    for (std::int32_t y = std::max(area.point.y, 0); y < area.point.y + area.extent.y; ++y)
        for (std::int32_t x = std::max(area.point.x, 0); x < area.point.x + area.extent.x; ++x)
        {
            ColorI pixel;
            if (picture.getPixel(std::uint32_t(x), std::uint32_t(y), pixel) && test(pixel))
                ++count;
        }
    return count;
}

// The screen square a body fills, around the middle of its projected head
// (first two numbers) and feet (last two), reaching past either end by a
// tenth of the distance between them.
RectI bodyBox(const std::vector<int>& headAndFeet)
{
    const float dx = float(headAndFeet[2] - headAndFeet[0]);
    const float dy = float(headAndFeet[3] - headAndFeet[1]);
    const int half = std::max(int(std::sqrt(dx * dx + dy * dy) * 1.1f), 10);
    const int x = (headAndFeet[0] + headAndFeet[2]) / 2;
    const int y = (headAndFeet[1] + headAndFeet[3]) / 2;
    return RectI(x - half, y - half, 2 * half, 2 * half);
}

TEST(PlayViewProgram, AWalkOrderItsMarkerAndTheHintOverAnEnemyOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";
    const test::TempFolder folder(
        test::writePlayLevelFolder("vorlith_play_view", "pv", 16, 16, kLevel, kSetUp),
        test::TempFolder::KeptIfFailed);
    ASSERT_FALSE(folder.empty());
    test::writeFile(folder / "pv_play.cs", kPlay);
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("main.cs -level pv -play pv_play.cs") +
                        test::xdisplayDragFunctions() +
                        "if [ -n \"$w\" ]; then\n"
                        "  set -- $(grep '^ready' out.txt | head -1)\n"
                        "  fx=$2; fy=$3\n"
                        "  if [ -n \"$fy\" ]; then\n"
                        // A loaded machine may lose a click sent too early: it
                        // is sent again.
                        "    for i in $(seq 5); do\n"
                        "      xdotool mousemove --window $w $fx $fy click --window $w 3\n"
                        "      wait_for 'walk marker' && break\n"
                        "    done\n"
                        "    for j in $(seq 600); do grep -qs '^ghoul at' out.txt && break; sleep 0.1; done\n"
                        "    set -- $(grep '^ghoul at' out.txt | head -1)\n"
                        "    gx=$3; gy=$4\n"
                        "    if [ -n \"$gy\" ]; then\n"
                        "      for i in $(seq 10); do\n"
                        "        xdotool mousemove --window $w $((gx + 1)) $gy; sleep 0.2; "
                        "xdotool mousemove --window $w $gx $gy\n"
                        "        wait_for 'shot hover' && break\n"
                        "      done\n"
                        "    fi\n"
                        "  fi\n"
                        "fi\n" +
                        test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 280, skip);
    if (!skip.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }

    for (const char* line : {"member on 10 1", "walk marker MarkerWalkOk", "shot marker", "walked to 6 7",
                             "shot hover", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("walk marker MarkerWalkNo"), std::string::npos) << run.output;

    const std::vector<int> marker = test::numbersAfter(run.output, "marker on 6 7 at ");
    const std::vector<int> click = test::numbersAfter(run.output, "clicked at ");
    const std::vector<int> hover = test::numbersAfter(run.output, "hover at ");
    ASSERT_EQ(marker.size(), 2u) << run.output;
    ASSERT_EQ(click.size(), 2u) << run.output;
    ASSERT_EQ(hover.size(), 2u) << run.output;
    const fs::path shots = folder / "My Games" / "Vorlith";
    const std::unique_ptr<GBitmap> markerShot = test::readCanvasPicture(shots / "marker.png");
    const std::unique_ptr<GBitmap> hoverShot = test::readCanvasPicture(shots / "hover.png");
    ASSERT_TRUE(markerShot && hoverShot) << run.output;

    // The marker's colour on the ordered tile (it lies flat there), gone
    // from it once the member stands there.
    const auto tileShade = [](const ColorI& pixel) { return isShadeOf(pixel, kActiveTileColour); };
    const RectI markerTile(marker[0] - 25, marker[1] - 12, 50, 24);
    EXPECT_GE(countPixels(*markerShot, markerTile, tileShade), 60u) << run.output;
    EXPECT_EQ(countPixels(*hoverShot, markerTile, tileShade), 0u) << run.output;

    // After its walk the member's body stands together on its unit.
    const std::vector<int> member = test::numbersAfter(run.output, "member at ");
    ASSERT_EQ(member.size(), 4u) << run.output;
    const std::uint32_t inMember = countPixels(*hoverShot, bodyBox(member), isMemberShade);
    const std::uint32_t everywhere = countPixels(*hoverShot, RectI(0, 0, 800, 600), isMemberShade);
    EXPECT_GE(inMember, 300u) << run.output;
    EXPECT_LE(everywhere - inMember, everywhere / 50) << run.output;

    // The ghoul's name right of the cursor's picture (32 wide), in the
    // hint colour, and nowhere else; over the floor nothing is hinted.
    const RectI besideHover(hover[0] + 24, hover[1] - 8, 220, 40);
    EXPECT_GE(test::countCanvasPixels(*hoverShot, besideHover, kHintColour), 30u) << run.output;
    EXPECT_EQ(test::countCanvasPixels(*hoverShot, RectI(0, 0, 800, hover[1] - 8), kHintColour), 0u);
    EXPECT_EQ(test::countCanvasPixels(*markerShot, RectI(0, 0, 800, 600), kHintColour), 0u);
}
// The combat tile marker's shape on the floor of the play view, in the hue
// of its picture, beside a spawn marker; and both bodies, the member's and
// the ghoul's three tiles ahead of it, each where its unit stands, as the
// level starts: the member sees the ghoul without a step.

const std::string kTilesPlay = test::screenShotScript() + kScreenPoints + R"(
$Game::frames = 400000;
function pvWaitForBodies(%tries)
{
   if ((!isObject(cc1) || !isObject(cc3)) && %tries < 300)
      return schedule(50, 0, pvWaitForBodies, %tries + 1);
   echo("ready");
   // The ghoul fades in.
   schedule(1500, 0, pvShootTiles);
}
function pvShootTiles()
{
   echo("tile at " @ pvScreen(PvTileA.getPosition()));
   echo("marker at " @ pvScreen(PvSpawnMark.getPosition()));
   echo("member at " @ pvBody(cc1));
   echo("ghoul at " @ pvBody(cc3));
   takeShot("tiles", "");
}
pvWaitForBodies(0);
)";

TEST(PlayViewProgram, TheCombatTileMarkerAndBothBodiesDrawWhereTheyStandAtTheStart)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display";
    std::string level = kLevel;
    const std::string props =
        "   new TSStatic(PvTileA) { shapeName = \"art/shapes/markerTile.dts\"; position = \"-1.5 -0.5 0.02\"; };\n"
        "   new TSStatic(PvSpawnMark) { shapeName = \"art/shapes/markers/spawnMarker.dts\"; "
        "position = \"2.5 2.5 0\"; };\n";
    level.insert(level.find("   new SimGroup(PlayerDropPoints)"), props);
    const std::string ghoulAt = "position = \"-1.5 2.5 0\"; dbID = 3;";
    level.replace(level.find(ghoulAt), ghoulAt.size(), "position = \"2.5 -3.5 0\"; dbID = 3;");
    const test::TempFolder folder(
        test::writePlayLevelFolder("vorlith_play_tiles", "pv", 16, 16, level, kSetUp),
        test::TempFolder::KeptIfFailed);
    ASSERT_FALSE(folder.empty());
    test::writeFile(folder / "pv_play.cs", kTilesPlay);
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("main.cs -level pv -play pv_play.cs") + test::xdisplayDragFunctions() +
                        "for i in $(seq 10); do wait_for 'shot tiles' && break; done\n" + test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 200, skip);
    if (!skip.empty())
    {
        fs::remove_all(folder);
        GTEST_SKIP() << skip;
    }
    EXPECT_TRUE(test::hasLine(run.output, "shot tiles")) << run.output;
    const std::vector<int> tile = test::numbersAfter(run.output, "tile at ");
    const std::vector<int> marker = test::numbersAfter(run.output, "marker at ");
    const std::vector<int> member = test::numbersAfter(run.output, "member at ");
    const std::vector<int> ghoul = test::numbersAfter(run.output, "ghoul at ");
    ASSERT_EQ(tile.size(), 2u) << run.output;
    ASSERT_EQ(marker.size(), 2u) << run.output;
    ASSERT_EQ(member.size(), 4u) << run.output;
    ASSERT_EQ(ghoul.size(), 4u) << run.output;
    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(folder / "My Games" / "Vorlith" / "tiles.png");
    ASSERT_TRUE(shot) << run.output;
    EXPECT_GE(test::countCanvasPixels(*shot, RectI(marker[0] - 12, marker[1] - 60, 24, 60), kMarkerColour, 12),
              40u)
        << run.output;
    const auto tileShade = [](const ColorI& pixel) { return isShadeOf(pixel, kActiveTileColour); };
    EXPECT_GE(countPixels(*shot, RectI(tile[0] - 30, tile[1] - 20, 60, 40), tileShade), 100u) << run.output;

    // The member's skin fills the box around its unit and next to nothing
    // of it lies outside; the ghoul's dark body stands in its own box.
    const std::uint32_t inMember = countPixels(*shot, bodyBox(member), isMemberShade);
    const std::uint32_t everywhere = countPixels(*shot, RectI(0, 0, 800, 600), isMemberShade);
    EXPECT_GE(inMember, 400u) << run.output;
    EXPECT_LE(everywhere - inMember, everywhere / 50) << run.output;
    const auto darkSkin = [](const ColorI& pixel)
    { return isSkinShade(pixel) && pixel.green * 100 < pixel.red * 64; };
    EXPECT_GE(countPixels(*shot, bodyBox(ghoul), darkSkin), 200u) << run.output;
}
} // namespace play_view_program_test

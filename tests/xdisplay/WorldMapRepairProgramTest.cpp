// The world map and the repair screen as a player uses them: the game
// program on a virtual X display shows a 400 x 300 view of a 1,200 x 900
// map with three location buttons and the drag layer on top. A drag moves
// the map with the mouse, a click through the layer reaches a button, and
// then the repair screen mends the hero's damaged helmet with the metal
// the party carries.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"
#include "qv/character/character.h"
#include "qv/items/invItem.h"
#include "qv/items/invItemInfo.h"
#include "qv/items/itemFixtures.h"
#include "support/canvasPicture.h"
#include "support/characterDatabaseFile.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "support/tsShapeFixture.h"
#include "support/xdisplayProgram.h"

namespace world_map_repair_program_test
{
namespace fs = std::filesystem;

// The repair button's command in kScript spells this id out as 230, so the two must change
// together.
constexpr std::uint32_t kHelmet = 230;
constexpr std::uint32_t kMetal = 1400;
// kBack repeats the fillColor of BackProfile in kScript; the other two are the colours of the
// pictures the test writes. They lie far apart, so one pixel tells which surface is drawn there.
const ColorI kMap(30, 60, 140), kMark(240, 220, 20), kBack(0, 40, 0);

// Control passes back and forth with the drive through echoed lines. "shot before" lets the drive
// click and drag. Each onScroll cancels the timer of the one before, so afterDrag runs once, 800
// ms after the last movement, and the repair screen opens only when after.png is written; opened
// sooner, it could be in that picture. MapDrag comes after MapScroll in MapGui and so lies over
// it. The quit after 90 seconds ends a run whose clicks had no effect.
const std::string kScript = std::string(test::kWhenShotWritten) + R"(
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
addItemsDbPath("items.dat");
addCharactersDbPath("chars.dat");
addCreatureType(0, "Human", "MapUnitData");
datablock RTSUnitData(MapUnitData) { shapeFile = "./art/body.dts"; };
datablock CharMarkerData(MapMarkerData) { category = "Markers"; };
new ScriptObject(theLevelInfo) { qel_w = 20; qel_h = 20; qel_z = 1; };
new GameWorld(TheWorld) { new Location(Here) { districts[0] = "x.mis"; }; };
new SimGroup(MissionCleanup);

new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(BackProfile) { modal = true; opaque = true; fillColor = "0 40 0 255"; border = 0; };
new GuiControlProfile(MapProfile) { modal = true; border = 0; };
new GuiControlProfile(RepairIconProfile) { modal = true; border = 0; fontSize = 14; };
$IS_items_profile = "RepairIconProfile";
$apmsEquippedTxt = "worn"; $apmsInventoryTxt = "pack"; $repairScreen_MatRequired = "needs";
function getArmourReductionCoef(%now, %full) { return 0.5; }

new GuiCanvas(Canvas);
new GuiControl(MapGui)
{
   profile = BackProfile; extent = "800 600";
   new GuiScrollCtrl(MapScroll)
   {
      profile = MapProfile; extent = "400 300"; hScrollBar = "alwaysOff"; vScrollBar = "alwaysOff";
      new GuiBitmapCtrl(MapPicture)
      {
         profile = MapProfile; extent = "1200 900"; bitmap = "map";
         new GuiBitmapCtrl(MapMark) { profile = MapProfile; position = "250 150"; extent = "20 20"; bitmap = "mark"; };
         new fbMapButtonCtrl(MapCrypt) { profile = MapProfile; position = "40 40"; extent = "80 40"; location = "Crypt"; };
         new fbMapButtonCtrl(MapMill) { profile = MapProfile; position = "500 400"; extent = "80 40"; location = "Mill"; locationType = 3; };
         new fbMapButtonCtrl(MapTower) { profile = MapProfile; position = "900 700"; extent = "80 40"; location = "Tower"; };
      };
   };
   new fbMapScroller(MapDrag) { profile = MapProfile; extent = "400 300"; myScroll = "MapScroll"; };
};
function fbMapButtonCtrl::onMouseUp(%this) { echo("location " @ %this.location); }
// The picture after a drag is taken once the map has stood still a while.
function MapScroll::onScroll(%this)
{
   cancel($afterDrag);
   $afterDrag = schedule(800, 0, afterDrag);
}
function afterDrag()
{
   echo("scrolled to " @ MapScroll.getScrollPosition());
   screenShot("after", "PNG");
   whenShotWritten("after.png", openRepair);
}
function openRepair()
{
   echo("shot after");
   apmsRepairScreenOpen();
   echo("repair shown");
}

new GuiControl(RepairDlg)
{
   profile = BackProfile; extent = "800 600";
   new GuiScrollCtrl(RD_inv_scroll)
   {
      profile = MapProfile; extent = "300 500"; hScrollBar = "alwaysOff"; vScrollBar = "alwaysOff";
      new GuiControl(RD_inv_scroll_sizeholder) { profile = MapProfile; extent = "300 500"; };
   };
   new GuiControl(RD_repair_mat) { profile = MapProfile; position = "400 0"; extent = "10 10"; };
   new GuiButtonCtrl(RD_repairBtn)
   {
      profile = MapProfile; position = "500 500"; extent = "100 40";
      command = "apmsRepairScreenDoRepair(); echo(\"damage \" @ (dlgGetItemsCount(230, 1, 15, 0) == 1 ? 0 : \"left\")); schedule(800, 0, quit);";
   };
};
for (%i = 0; %i < 8; %i++)
{
   RepairDlg.add(new GuiBitmapCtrl("RD_mat_img" @ %i) { profile = MapProfile; position = 400 SPC 30 * %i + 40; extent = "20 20"; });
   RepairDlg.add(new GuiTextCtrl("RD_cost_mat" @ %i) { profile = RepairIconProfile; position = 430 SPC 30 * %i + 40; extent = "200 20"; });
}
Canvas.setContent(MapGui);

connectQelGame();
function GameConnection::onDataBlocksDone(%this, %sequence)
{ if (%this != ServerConnection.getId()) %this.activateGhosting(); }
%client = new GameConnection(ServerConnection);
echo("connect '" @ %client.connectLocal() @ "'");
ClientGroup.getObject(0).transmitDataBlocks(1);
schedule(50, 0, setUp);
function setUp()
{
   new CharMarker(MapHeroMarker) { dataBlock = MapMarkerData; position = "-4.5 -4.5 0"; dbID = 1; gameID = 1; };
   echo("spawned " @ createByCharMarker("MapHeroMarker"));
   addParty("Heroes", 0);
   addCharToParty(1, "Heroes", "fighter");
   apmsSetPC(1);
   $Qel::NoAutoSave = 1;
   startQelGameplay();
   Canvas.setContent(MapGui);
   schedule(600, 0, firstShot);
}
function firstShot()
{
   screenShot("before", "PNG");
   whenShotWritten("before.png", echo, "shot before");
}
echo("ready");
schedule(90000, 0, quit);
)";

TEST(WorldMapRepairProgram, DraggingTheMapClickingAButtonAndRepairingAHelmetOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to drive";

    const fs::path folder = test::freshFolder("vorlith_world_map_repair");
    ASSERT_TRUE(test::writeSampleShapeFile((folder / "art/body.dts").string()));
    fs::create_directories(folder / "shaders");
    fs::copy(fs::path(test::dataFolder()) / "shadergen" / "shaders", folder / "shaders", fs::copy_options::recursive);
    InvItemInfo helmet = test::makeItemInfo(std::int32_t(kHelmet), ItemType::Helmet);
    helmet.weight = 4.0f;
    helmet.damageReduction = 3;
    // The helmet's one material is the item the hero carries in his pack, so the repair has
    // something to draw on.
    test::setMaterials(helmet, {{std::int32_t(kMetal), 100}});
    test::writeFile(folder / "items.dat",
                    test::itemsFile({helmet, test::makeItemInfo(std::int32_t(kMetal), ItemType::Material)}));

    CCharacter hero;
    hero.setName("Hero");
    hero.setHP(20);
    hero.setMaxHpMod(20);
    CInvItem worn(kHelmet, 1);
    // The damage the repair has to take away: the button's command echoes "damage 0" if its count
    // of such helmets comes to 1, and "damage left" otherwise.
    worn.properties[CInvItem::PropDamageTaken] = 2;
    worn.properties[CInvItem::PropMetal] = 1;
    hero.getEquipment()[0] = worn;
    CInvItem metal(kMetal, 50);
    metal.properties[CInvItem::PropMetal] = 1;
    hero.getInventory().add(metal);
    // Record 1 is the number the script uses throughout: the marker's dbID, addCharToParty(1, ...)
    // and apmsSetPC(1).
    const std::string database = test::characterDatabaseBytes({{1, &hero}});
    // The bytes are empty when a character record cannot be written; the run would then have no
    // hero to spawn.
    ASSERT_FALSE(database.empty());
    test::writeFile(folder / "chars.dat", database);
    // Each picture has the size of the control that shows it, 1200 x 900 and 20 x 20, so the
    // control's coordinates are also the picture's.
    test::writeFile(folder / "map.png", test::solidPngBytes(1200, 900, kMap));
    test::writeFile(folder / "mark.png", test::solidPngBytes(20, 20, kMark));

    test::writeFile(folder / "map.cs", kScript);
    // Handed to the program as its USER_PATH, with a closing slash; the screenshots are read back
    // from here.
    const fs::path output = folder / "shots";
    // Up to 30 seconds are allowed for the first picture, which must show the map before it moves.
    // The points are taken from the layout in kScript: 80 60 is the centre of MapCrypt (40 to 120
    // by 40 to 80) and 550 520 that of the repair button. The drag from 300 to 200 stays inside
    // the 400 x 300 view. The icon is clicked before the button, as the repair needs an item
    // chosen.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("map.cs '-USER_PATH=" + output.string() + "/'") + test::xdisplayDragFunctions() +
            "for j in $(seq 300); do grep -qs '^shot before' out.txt && break; sleep 0.1; done\n"
            "if [ -n \"$w\" ]; then\n"
            // A loaded machine may lose a click sent too early: each is tried again.
            "  for i in $(seq 10); do xdotool mousemove --window $w 80 60; sleep 0.3; "
            "xdotool click --window $w 1; wait_for 'location' && break; done\n"
            "  drag 300 250 200 250\n"
            "  wait_for 'repair shown'\n"
            // The icon toggles its choice: it is clicked once, the button until it answers.
            "  xdotool mousemove --window $w 100 60; sleep 0.3; xdotool click --window $w 1; sleep 0.5\n"
            "  for i in $(seq 10); do xdotool mousemove --window $w 550 520; sleep 0.3; xdotool click --window $w 1; "
            "wait_for 'damage' && break; done\n"
            "  sleep 0.5\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    // The script quits by itself after 90 seconds, well before this limit, so a run whose clicks
    // were lost normally fails by its missing lines.
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    for (const char* line : {"spawned 1", "shot before", "location Crypt", "shot after", "repair shown", "damage 0", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    // MapMill starts at 500 400, outside the view, so no click of this run should reach it.
    EXPECT_EQ(run.output.find("location Mill"), std::string::npos) << run.output;

    const std::unique_ptr<GBitmap> before = test::readCanvasPicture(output / "before.png");
    const std::unique_ptr<GBitmap> after = test::readCanvasPicture(output / "after.png");
    // Both pictures are dereferenced below, so the test stops here if either is missing.
    ASSERT_TRUE(before && after) << run.output;
    // The mark covers x 250 to 269 and y 150 to 169 of the map, so its middle is at 260 160 while
    // nothing is scrolled. The drag goes 100 pixels left, which puts it at 160 160; each point is
    // checked in both pictures, so the two colours must change places.
    test::expectCanvasPixel(*before, 260, 160, kMark, "the mark before the drag");
    test::expectCanvasPixel(*before, 160, 160, kMap, "the map left of the mark");
    test::expectCanvasPixel(*after, 160, 160, kMark, "the mark 100 pixels to the left");
    test::expectCanvasPixel(*after, 260, 160, kMap, "the map where the mark was");
    // The map picture is 1200 x 900 and would cover this point if the 400 x 300 view did not clip
    // it.
    test::expectCanvasPixel(*after, 600, 400, kBack, "beside the map view");
    // The pixel checks are given just a name for their point, so the program's output is added
    // once here if anything failed.
    if (HasFailure())
        ADD_FAILURE() << "the run:\n" << run.output;
    // Reached after failed EXPECTs too; a failed ASSERT returns earlier and leaves the folder with
    // its pictures.
    fs::remove_all(folder);
}
} // namespace world_map_repair_program_test

// The inventory screen as a player meets it: the game program on a virtual
// X display, its server and client joined by a local connection, controls
// a hero carrying body armour and a sword. The I key opens the screen (the
// world stops), a click on the weapons tab leaves only the sword in the
// list, hovering the sword's icon shows the hint box, and I closes the
// screen again (the world runs).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"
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

namespace inventory_screen_program_test
{
namespace fs = std::filesystem;

// These ids tie the item database to the hero's inventory: both are built from the same two
// constants.
constexpr std::int32_t kSword = 220;
constexpr std::int32_t kArmour = 230;
// The last two colours repeat the fillColor of HintBoxProfile and InvProfile in the script, so a
// change there must be made here too. The icon colours are far apart, which lets the pixel counts
// tell sword from armour.
const ColorI kSwordIcon(220, 30, 30), kArmourIcon(30, 60, 220), kHintBox(200, 40, 200), kScreenFill(40, 40, 40);

// Encodes a 40 x 16 picture of one colour, so that any part of the drawn icon can be recognised by
// that colour alone. Gives an empty string if the PNG cannot be written.
std::string solidPng(ColorI color)
{
    GBitmap bitmap(40, 16, false, GFXFormatR8G8B8A8);
    bitmap.fill(color);
    MemStream stream(1 << 16);
    if (!writePNG(&bitmap, stream, 6))
        return std::string();
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

// Makes the parent folder first, because an output stream does not create it: "icons/sword.png"
// needs "icons" to exist. Binary mode keeps the database and PNG bytes unchanged.
void writeBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Counts the pixels within 2 of the colour in each of red, green and blue; alpha is ignored. The
// right and bottom edges are not included, so 0, 0, 800, 600 covers the whole canvas. A pixel that
// cannot be read is not counted.
int colourCount(const GBitmap& picture, ColorI colour, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            ColorI pixel;
            if (picture.getPixel(std::uint32_t(x), std::uint32_t(y), pixel) &&
                std::abs(pixel.red - colour.red) <= 2 && std::abs(pixel.green - colour.green) <= 2 &&
                std::abs(pixel.blue - colour.blue) <= 2)
                ++count;
        }
    return count;
}

// The list is 300 wide at (20, 70): its holder of 280 gives margins of 8
// and icons of 264 x 113, the first at (28, 78) on the canvas.
const char* const kScript = R"(
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
addItemsDbPath("items.dat");
addItemIconsPath("icons");
addCharactersDbPath("chars.dat");
addCreatureType(0, "Human", "InvUnitData");
datablock RTSUnitData(InvUnitData) { shapeFile = "./art/body.dts"; };
datablock CharMarkerData(InvMarkerData) { category = "Markers"; };
new ScriptObject(theLevelInfo) { qel_w = 20; qel_h = 20; qel_z = 1; };
new GameWorld(TheWorld) { new Location(Here) { districts[0] = "x.mis"; }; };
new SimGroup(MissionCleanup);

function InvScreenRefreshCharViewCamera(%radius) {}
function getAttack() { return 0; }
function getCriticalRating() { return 0; }
function getDefense(%dodge) { return 0; }

new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(PlayProfile) { modal = true; opaque = true; fillColor = "0 90 0 255"; border = 0; };
new GuiControlProfile(InvProfile) { modal = true; opaque = true; fillColor = "40 40 40 255"; border = 0; };
new GuiControlProfile(PlainProfile) { modal = true; border = 0; fontSize = 14; };
new GuiControlProfile(TabProfile) { modal = true; opaque = true; fillColor = "90 90 90 255"; border = 0; };
new GuiControlProfile(HintBoxProfile) { modal = false; opaque = true; fillColor = "200 40 200 255"; border = 0; };
$IS_items_profile = "PlainProfile";

new GuiCanvas(Canvas);
new GuiControl(PlayGui) { profile = PlayProfile; extent = "800 600"; };
new GuiControl(InventoryScreen)
{
   profile = InvProfile; extent = "800 600";
   new GuiButtonCtrl(IS_tab_0) { profile = TabProfile; position = "20 20"; extent = "80 30"; text = "All";
      command = "apmsSetInvFilter(0);"; };
   new GuiButtonCtrl(IS_tab_1) { profile = TabProfile; position = "110 20"; extent = "80 30"; text = "Weapons";
      command = "apmsSetInvFilter(1); $invTest::filter = 1; echo(\"filter 1\");"; };
   new GuiScrollCtrl(IS_inv_scroll)
   {
      profile = PlainProfile; position = "20 70"; extent = "300 500"; hScrollBar = "alwaysOff";
      vScrollBar = "alwaysOff";
      new GuiControl(IS_scroll_sizeholder) { profile = PlainProfile; position = "0 0"; extent = "280 500"; };
   };
   new GuiControl(IS_hintbox_hover)
   {
      profile = HintBoxProfile; position = "400 70"; extent = "300 200"; visible = "0";
      new GuiMLTextCtrl(IS_hint_hover) { profile = PlainProfile; position = "10 10"; extent = "280 20"; };
   };
   new GuiMLTextCtrl(IS_hint) { profile = PlainProfile; position = "400 400"; extent = "300 20"; };
};

function toggleInv()
{
   apmsToggleInventory();
   echo("timeScale " @ $timeScale);
   if ($timeScale == 1 && $invTest::shot)
      schedule(300, 0, quit);
}
// The world stands still while the screen is open, and so do scheduled
// calls: the picture is asked for by a key.
function snapInv()
{
   if (!IS_hintbox_hover.isVisible())
      return;
   echo("hint shown " @ IS_item_0.invIndex @ " " @ isObject(IS_item_1));
   screenShot("inv", "PNG");
   $invTest::shot = 1;
}
new ActionMap(moveMap);
moveMap.bindCmd(keyboard, "i", "toggleInv();", "");
moveMap.bindCmd(keyboard, "s", "snapInv();", "");
moveMap.push();
Canvas.setContent(PlayGui);

connectQelGame();
function GameConnection::onDataBlocksDone(%this, %sequence)
{ if (%this != ServerConnection.getId()) %this.activateGhosting(); }
%client = new GameConnection(ServerConnection);
echo("connect '" @ %client.connectLocal() @ "'");
ClientGroup.getObject(0).transmitDataBlocks(1);
schedule(50, 0, setUp);
function setUp()
{
   new CharMarker(InvHeroMarker) { dataBlock = InvMarkerData; position = "-4.5 -4.5 0"; dbID = 1; gameID = 1; };
   echo("spawned " @ createByCharMarker("InvHeroMarker"));
   apmsSetPC(1);
   $Qel::NoAutoSave = 1;
   startQelGameplay();
   schedule(100, 0, waitForBody, 0);
}
function waitForBody(%tries)
{
   if (ClientGroup.getObject(0).getGhostID(sc1.getId()) == -1 && %tries < 200)
      return schedule(100, 0, waitForBody, %tries + 1);
   Canvas.setContent(PlayGui);
   echo("level up");
}
echo("ready");
schedule(90000, 0, quit);
)";

TEST(InventoryScreenProgram, TheIKeyOpensTheScreenTheWeaponsTabFiltersAndHoveringShowsTheHint)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to type at";

    const fs::path folder = test::freshFolder("vorlith_inventory_screen");
    // The script's InvUnitData datablock names this shape as the hero's body.
    ASSERT_TRUE(test::writeSampleShapeFile((folder / "art/body.dts").string()));
    fs::create_directories(folder / "shaders");
    fs::copy(fs::path(test::dataFolder()) / "shadergen" / "shaders", folder / "shaders", fs::copy_options::recursive);
    // The picture is given by its file name alone; the script's addItemIconsPath("icons") names
    // the folder that the two PNG files are written to below.
    InvItemInfo sword = test::makeItemInfo(kSword, ItemType::Weapon, "sword.png");
    sword.weaponClass = 1;
    sword.range = 1;
    sword.allowedAttacks = 1;
    const InvItemInfo armour = test::makeItemInfo(kArmour, ItemType::Armour, "armour.png");
    writeBytes(folder / "items.dat", test::itemsFile({sword, armour}));
    writeBytes(folder / "icons/sword.png", solidPng(kSwordIcon));
    writeBytes(folder / "icons/armour.png", solidPng(kArmourIcon));

    CCharacter hero;
    hero.setName("Hero");
    hero.setHP(20);
    hero.setMaxHpMod(20);
    // The order matters: the armour takes inventory index 0 and the sword index 1. With the
    // weapons filter on, the first icon of the list must therefore report index 1, which shows
    // that the armour was skipped and not merely drawn elsewhere.
    hero.getInventory().add(CInvItem(kArmour, 1));
    hero.getInventory().add(CInvItem(kSword, 1));
    // The key 1 is the dbID that the script's marker InvHeroMarker carries; with another key the
    // marker would not refer to this hero.
    const std::string database = test::characterDatabaseBytes({{1, &hero}});
    ASSERT_FALSE(database.empty());
    writeBytes(folder / "chars.dat", database);

    test::writeFile(folder / "inv.cs", kScript);
    const fs::path output = folder / "shots";
    // A loaded machine may lose a key or a click sent too early: each is
    // sent again until the program answers.
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("inv.cs '-USER_PATH=" + output.string() + "/'") +
                        test::xdisplayDragFunctions() +
                        "if [ -n \"$w\" ]; then\n"
                        "  for j in $(seq 300); do grep -qs '^level up' out.txt && break; sleep 0.1; done\n"
                        "  for i in $(seq 20); do\n"
                        "    timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w i\n"
                        "    wait_for 'timeScale 0' && break\n"
                        "  done\n"
                        "  for i in $(seq 10); do\n"
                        "    xdotool mousemove --window $w 150 35 click --window $w 1\n"
                        "    wait_for 'filter 1' && break\n"
                        "  done\n"
                        "  for i in $(seq 10); do\n"
                        "    xdotool mousemove --window $w 600 500; sleep 0.3; xdotool mousemove --window $w "
                        "160 130; sleep 0.5\n"
                        "    timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w s\n"
                        "    wait_for 'hint shown' && break\n"
                        "  done\n"
                        "  for j in $(seq 100); do [ -s shots/inv.png ] && break; sleep 0.1; done\n"
                        "  for i in $(seq 20); do\n"
                        "    timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w i\n"
                        "    wait_for 'timeScale 1' && break\n"
                        "  done\n"
                        "fi\n" +
                        test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    // "hint shown 1 0" holds two results: the first icon stands for inventory index 1, the sword,
    // and there is no second icon. snapInv prints it only while the hint box is visible, so the
    // line also proves that hovering worked.
    for (const char* line :
         {"spawned 1", "level up", "timeScale 0", "filter 1", "hint shown 1 0", "timeScale 1", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("CC not found"), std::string::npos) << run.output;

    const std::unique_ptr<GBitmap> shot = test::readCanvasPicture(output / "inv.png");
    // The picture is dereferenced from here on, so a missing or unreadable one must end the test.
    ASSERT_TRUE(shot) << run.output;
    // The list holds the sword's picture only; the armour before it in the
    // inventory is filtered out.
    EXPECT_GE(colourCount(*shot, kSwordIcon, 20, 70, 320, 570), 2000) << run.output;
    // Searched over the whole canvas, not just the list, so an armour icon left anywhere on the
    // screen fails the test.
    EXPECT_EQ(colourCount(*shot, kArmourIcon, 0, 0, 800, 600), 0);
    // The hint box covers x 400 to 700 and y 70 to 270. This point is near its bottom, well below
    // the line where the hint text starts at y 80, so the plain fill is expected.
    test::expectCanvasPixel(*shot, 550, 250, kHintBox, "the hint box");
    // No child control covers this point: the list ends at x 320 and the hint controls begin at x
    // 400. It shows the inventory screen's own grey, where the play view alone would give the
    // green of PlayProfile.
    test::expectCanvasPixel(*shot, 360, 500, kScreenFill, "the inventory screen over the play view");
    // Reached even after failed EXPECT checks, whose messages carry most of the output; a failed
    // ASSERT leaves the folder in place.
    fs::remove_all(folder);
}
} // namespace inventory_screen_program_test

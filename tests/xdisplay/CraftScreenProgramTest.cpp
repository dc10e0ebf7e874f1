// The crafting screen as a player meets it: the game program on a virtual
// X display with a hero who knows a sword's schematic and carries the bronze
// for one. A script opens the screen; a click on the schematic's row lays
// out the metal buttons with their amounts and chooses the bronze, a click
// on Forge makes the sword, and Escape closes the screen, which hands the
// sword to the hero.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gfx/bitmap/gBitmap.h"
#include "hudProgram.h"
#include "math/mColor.h"
#include "qv/character/character.h"
#include "qv/items/invItem.h"
#include "qv/items/invItemInfo.h"
#include "qv/items/itemFixtures.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/solidPng.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

namespace craft_screen_program_test
{
namespace fs = std::filesystem;

// The script and the shell driver below spell this number out as 310, in dlgAddSchematics(310), in
// dlgGetItemsCount(310, 1) and in the wait for "schematic 310", and so do the expected report
// lines. A new value has to go into all of them.
constexpr std::int32_t kSword = 310;
// Written as 1400 in the script's two dlgGetItemsCount calls, which have to follow any change
// here.
constexpr std::int32_t kMetal = 1400;
// The text colour repeats MatProfile's fontColors[0] and the fill repeats ScreenProfile's
// fillColor, so each pair changes together. The four colours lie much further apart than the
// tolerance of 2 in colourCount, so no pixel can count for two of them.
const ColorI kSwordIcon(220, 30, 30), kMetalPicture(40, 60, 200), kButtonText(250, 240, 0),
    kScreenFill(40, 40, 40);

// Counts the pixels within 2 of the colour on each channel: for the sword's red of 220, values 218
// to 222 pass. The right and bottom edges are excluded, so 400, 210, 790, 330 covers 390 by 120
// pixels. A pixel that getPixel refuses adds nothing.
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

// The schematic list lies at (20, 70) with its first row at the top; the
// item image at (400, 70); the eight material buttons in two columns from
// (400, 210), 40 apart; Forge at (650, 540).
const std::string kScript = test::hudProgramScriptStart() + R"(
addItemIconsPath("icons");
new GuiControlProfile(ScreenProfile) { modal = true; opaque = true; fillColor = "40 40 40 255"; border = 0; };
new GuiControlProfile(ListProfile) { modal = true; border = 0; fontSize = 14; fontColor = "255 255 255";
   fontColorHL = "255 255 255"; fontColorSEL = "255 255 255"; };
new GuiControlProfile(MatProfile) { modal = true; border = 0; fontSize = 16; fontColors[0] = "250 240 0"; };
new GuiControlProfile(ForgeProfile) { modal = true; opaque = true; fillColor = "90 90 90 255"; border = 0; };
$CRS_items_profile = "SlotProfile";

new GuiControl(PlayGui) { profile = PlayProfile; extent = "800 600"; };
new GuiControl(CraftScreen)
{
   profile = ScreenProfile; extent = "800 600";
   new GuiControl(CraftSwordPage)
   {
      profile = ScreenProfile; position = "20 70"; extent = "300 200";
      new GuiScrollCtrl(CraftSwordScroll)
      {
         profile = ListProfile; position = "0 0"; extent = "300 200"; hScrollBar = "alwaysOff";
         vScrollBar = "alwaysOff";
         new GuiTextListCtrl(CRS_weap_sword_list) { profile = ListProfile; position = "0 0"; extent = "300 20"; };
      };
   };
   new GuiScrollCtrl(CRS_inv_scroll)
   {
      profile = SlotProfile; position = "20 300"; extent = "300 280"; hScrollBar = "alwaysOff";
      vScrollBar = "alwaysOff";
      new GuiControl(CRS_scroll_sizeholder) { profile = SlotProfile; position = "0 0"; extent = "280 280"; };
   };
   new fbItemBitmapCtrl(CRS_item_image) { profile = SlotProfile; position = "400 70"; extent = "200 120"; };
   new GuiButtonCtrl(CRS_btn_forge) { profile = ForgeProfile; position = "650 540"; extent = "120 40";
      text = "Forge"; command = "forgeClicked();"; };
   new GuiButtonCtrl(CRS_btn_decompose) { profile = ForgeProfile; position = "0 0"; extent = "1 1"; visible = 0; };
   new GuiControl(CRS_mat_images) { profile = SlotProfile; position = "0 0"; extent = "1 1"; };
};
for (%n = 0; %n < 8; %n++)
{
   %x = 400 + (%n % 2) * 200;
   %y = 210 + mFloor(%n / 2) * 40;
   CraftScreen.add(new GuiBitmapButtonTextCtrl("CRS_btn_mat" @ %n) { profile = MatProfile;
      position = %x SPC %y; extent = "190 34"; });
   CraftScreen.add(new GuiControl("CRS_sel_bmp" @ %n) { profile = SlotProfile; position = "0 0"; extent = "1 1"; });
}
for (%k = 0; %k < 6; %k++)
   CraftScreen.add(new GuiBitmapButtonCtrl("CRS_mat_bmp1" @ %k) { profile = SlotProfile;
      position = "0 590"; extent = "4 4"; bitmap = "art/metal"; });

function CRS_weap_sword_list::onSelect(%this, %id, %text)
{
   CRS_selectSchematics(%id);
   echo("schematic " @ %id @ " forge " @ CRS_btn_forge.active);
   screenShot("chosen", "PNG");
}
function forgeClicked()
{
   CRS_forge();
   echo("forged " @ dlgGetItemsCount(1400, 1));
   screenShot("forged", "PNG");
}
function closeCraft()
{
   if (!CraftScreen.isAwake())
      return;
   apmsToggleCraftScreen();
   echo("inventory sword " @ dlgGetItemsCount(310, 1) @ " metal " @ dlgGetItemsCount(1400, 1));
   schedule(300, 0, quit);
}
new ActionMap(moveMap);
moveMap.push();
new ActionMap(craftKeys);
craftKeys.bindCmd(keyboard, "escape", "closeCraft();", "");
craftKeys.push();
Canvas.setContent(PlayGui);
)" + test::hudProgramConnect() +
                            test::hudProgramStartHero() + R"(
function bodyShown()
{
   dlgAddSchematics(310);
   apmsInitCraft("Metalwork");
   addCraftLevel("Metalwork", 0, 0, 0, 1, "bronze");
   apmsToggleCraftScreen();
   echo("craft open " @ CRS_weap_sword_list.rowCount());
}
echo("ready");
)";

// Three parts work in step: the script echoes a line after each action, the shell driver waits for
// that line before its next click, and the checks at the end read the same lines and the two
// screenshots. The wording of an echo is therefore shared by all three.
TEST(CraftScreenProgram, AClickedSchematicIsForgedFromTheChosenMetalAndClosingHandsItOver)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";

    const fs::path folder = test::freshFolder("vorlith_craft_screen");
    // The item names "sword.png", while the picture this test writes for it is "sword_bronze.png":
    // the red counted at the end shows that the metal's variant was drawn.
    InvItemInfo sword = test::makeItemInfo(kSword, ItemType::Weapon, "sword.png");
    sword.weaponClass = 1;
    // Equal to the 3.0 lb the hero carries, so one forging uses up the bronze; the report's
    // "forged 0" and "metal 0" depend on it.
    sword.weight = 3.0f;
    sword.isSchematic = 1;
    test::setMaterials(sword, {{kMetal, 100}});
    const InvItemInfo metal = test::makeItemInfo(kMetal, ItemType::Material);

    // Thirty units are 3.0 lb of bronze: enough for one sword, so Forge
    // makes it at once.
    CCharacter hero;
    hero.setName("Hero");
    hero.setHP(20);
    hero.setMaxHpMod(20);
    hero.getInventory().add(CInvItem(kMetal, 30));
    ASSERT_TRUE(test::writeHudProgramFolder(folder, test::itemsFile({sword, metal}), {{1, &hero}}));
    // A metal item's picture is the one of its metal.
    test::writeFile(folder / "icons/sword_bronze.png", test::solidPngBytes(40, 16, kSwordIcon));
    // The script also gives this picture to the six CRS_mat_bmp1 controls. They sit at y 590,
    // outside the rows counted below, so the blue found there comes from the metal buttons.
    test::writeFile(folder / "art/metal.png", test::solidPngBytes(40, 16, kMetalPicture));

    test::writeFile(folder / "craft.cs", kScript);
    // The driver polls for shots/chosen.png and shots/forged.png by relative path, so this folder
    // name has to match the one in its loops.
    const fs::path output = folder / "shots";
    // Clicks are repeated until their echo appears, since an early one may be lost. The row click
    // at (60, 78) is 8 pixels below the list's top, and (710, 560) is the middle of Forge: 650 +
    // 120 / 2 and 540 + 40 / 2. Each screenshot must be a non-empty file before the next input
    // changes the screen. Escape can be repeated because closeCraft returns at once when the
    // screen is no longer awake, and so does not toggle it open again.
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("craft.cs '-USER_PATH=" + output.string() + "/'") +
                        test::xdisplayDragFunctions() +
                        "if [ -n \"$w\" ]; then\n"
                        "  for j in $(seq 300); do grep -qs '^craft open' out.txt && break; sleep 0.1; done\n"
                        "  for i in $(seq 10); do\n"
                        "    xdotool mousemove --window $w 60 78 click --window $w 1\n"
                        "    wait_for 'schematic 310' && break\n"
                        "  done\n"
                        "  for j in $(seq 100); do [ -s shots/chosen.png ] && break; sleep 0.1; done\n"
                        "  for i in $(seq 10); do\n"
                        "    xdotool mousemove --window $w 710 560 click --window $w 1\n"
                        "    wait_for 'forged' && break\n"
                        "  done\n"
                        "  for j in $(seq 100); do [ -s shots/forged.png ] && break; sleep 0.1; done\n"
                        "  for i in $(seq 20); do\n"
                        "    timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w Escape\n"
                        "    wait_for 'inventory sword' && break\n"
                        "  done\n"
                        "fi\n" +
                        test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    // "forge 1" is the button's active state once a schematic is chosen. "forged 0" is the bronze
    // left while the screen is still open, so the metal is spent at forging; the sword is counted
    // after closing.
    for (const char* line : {"spawned 1", "level up", "craft open 1", "schematic 310 forge 1", "forged 0",
                             "inventory sword 1 metal 0", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;

    // Chosen: the metal buttons show the metal's picture and their amounts
    // in the profile's text colour; the sword waits half transparent.
    const std::unique_ptr<GBitmap> chosen = test::readCanvasPicture(output / "chosen.png");
    ASSERT_TRUE(chosen) << run.output;
    // The area holds the upper three rows, six buttons of 190 by 34. One button has 6460 pixels,
    // so 10000 needs the picture on at least two.
    EXPECT_GE(colourCount(*chosen, kMetalPicture, 400, 210, 790, 330), 10000) << run.output;
    EXPECT_GE(colourCount(*chosen, kButtonText, 400, 210, 790, 330), 60) << "the amounts' text";
    // At half opacity over the grey of 40, the red would be about (220 + 40) / 2 = 130, far
    // outside the tolerance.
    EXPECT_EQ(colourCount(*chosen, kSwordIcon, 400, 70, 600, 190), 0) << "not yet forged: half transparent";

    // Forged: the sword shows at full opacity and the buttons are gone.
    const std::unique_ptr<GBitmap> forged = test::readCanvasPicture(output / "forged.png");
    ASSERT_TRUE(forged) << run.output;
    // The icon file has only 40 * 16 = 640 pixels, so 2000 is reached only when it is drawn
    // enlarged in its 200 by 120 control.
    EXPECT_GE(colourCount(*forged, kSwordIcon, 400, 70, 600, 190), 2000) << run.output;
    // Same rectangle as in the first picture, where the text was found, so a zero here means that
    // it went away.
    EXPECT_EQ(colourCount(*forged, kButtonText, 400, 210, 790, 330), 0);
    // This point lies in the gap between the inventory scroll, which ends at x 320, and the
    // buttons, which start at 400, so the screen's own fill shows there.
    test::expectCanvasPixel(*forged, 360, 450, kScreenFill, "the crafting screen over the play view");
    fs::remove_all(folder);
}
} // namespace craft_screen_program_test

// Looting and equipping by hand as a player does it: the game program on a
// virtual X display with a hero and a trader who carries a sword. A script
// opens the trader's things on the loot screen; a Shift-click chooses the
// sword, Transfer moves it to the hero, the I key opens the inventory, the
// sword's icon is dragged onto the right hand's slot, and I closes the
// screen: the HUD's right hand slot shows the sword.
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

namespace loot_and_drag_program_test
{
namespace fs = std::filesystem;

// Runs a whole game session from outside and judges it by two kinds of evidence: the lines the
// script echoes and the colour of the pixels in two screenshots. The test writes a data folder,
// the game script and a shell driver, and the driver sends mouse and keyboard input while it
// watches out.txt for those echoes. Script and driver therefore work in lockstep, and the echoed
// words, the widget positions and the click points have to be changed together. A helper that
// counts pixels of one colour then turns each screenshot into numbers the test can compare.
constexpr std::int32_t kSword = 220;
// Nothing in the script's own profiles is red (their fills are greys), so pixels of this colour in
// a screenshot can be counted as the sword's icon.
const ColorI kSwordIcon(220, 30, 30);

// Counts the pixels of a rectangle that match a colour to within 2 per channel, so for the sword's
// 220, 30, 30 a pixel of 218, 32, 29 counts and one of 217, 30, 30 does not. Right and bottom are
// exclusive: a slot at 500 100 with extent 200 100 is passed as 500, 100, 700, 200, which visits
// 20000 pixels. An empty or inverted rectangle gives 0.
int colourCount(const GBitmap& picture, ColorI colour, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            ColorI pixel;
            // The read comes first in the condition, so the channels are compared only when
            // getPixel has reported success; a pixel it refuses just doesn't count.
            if (picture.getPixel(std::uint32_t(x), std::uint32_t(y), pixel) &&
                std::abs(pixel.red - colour.red) <= 2 && std::abs(pixel.green - colour.green) <= 2 &&
                std::abs(pixel.blue - colour.blue) <= 2)
                ++count;
        }
    return count;
}

// Both loot lists are 300 wide (holders of 280: margins of 9, icons of
// 262 x 112): the trader's first item lies at (429, 79). The inventory's
// list is as wide, its first icon at (28, 78); the right hand's slot at
// (500, 100). While a drag lasts the drop layer lies on top: its part over
// the slot drops there, the rest back onto the list.
const std::string kScript =
    test::hudProgramScriptStart() + R"(
addItemIconsPath("icons");
function InvScreenRefreshCharViewCamera(%radius) {}
function getAttack() { return 0; }
function getCriticalRating() { return 0; }
function getDefense(%dodge) { return 0; }
function apmsExchangeScreenPopupCancel() {}

new GuiControlProfile(ScreenProfile) { modal = true; opaque = true; fillColor = "40 40 40 255"; border = 0; };
new GuiControlProfile(LayerProfile) { modal = true; opaque = false; border = 0; };
new GuiControlProfile(ButtonProfile) { modal = true; opaque = true; fillColor = "90 90 90 255"; border = 0; };
$LS_items_profile = "SlotProfile";
$IS_items_profile = "SlotProfile";

new GuiControl(PlayGui)
{
   profile = PlayProfile; extent = "800 600";
   new fbItemBitmapCtrl(left_hand_image) { profile = SlotProfile; position = "100 100"; extent = "200 120"; };
   new fbItemBitmapCtrl(right_hand_image) { profile = SlotProfile; position = "320 100"; extent = "200 120"; };
   new fbItemBitmapCtrl(slot1_image) { profile = SlotProfile; position = "100 300"; extent = "200 120"; };
   new fbItemBitmapCtrl(slot2_image) { profile = SlotProfile; position = "320 300"; extent = "200 120"; };
   new GuiTextCtrl(HP) { profile = SlotProfile; position = "600 500"; extent = "100 20"; };
   new GuiTextCtrl(AP) { profile = SlotProfile; position = "600 530"; extent = "100 20"; };
   new GuiProgressCtrl(HP_progress) { profile = SlotProfile; position = "600 560"; extent = "100 10"; };
   new GuiProgressCtrl(AP_progress) { profile = SlotProfile; position = "600 575"; extent = "100 10"; };
   new GuiBitmapCtrl(PG_portrait) { profile = SlotProfile; position = "700 500"; extent = "10 10"; };
   new GuiControl(PG_ItemTooltip) { profile = SlotProfile; visible = false; };
   new GuiControl(PG_CombatHint) { profile = SlotProfile; visible = false; };
};
new GuiControl(LootScreen)
{
   profile = ScreenProfile; extent = "800 600";
   new GuiScrollCtrl(LS_left_scroll)
   {
      profile = SlotProfile; position = "20 70"; extent = "300 400"; hScrollBar = "alwaysOff";
      vScrollBar = "alwaysOff";
      new GuiControl(LS_left_scroll_sizeholder) { profile = SlotProfile; position = "0 0"; extent = "280 400"; };
   };
   new GuiScrollCtrl(LS_right_scroll)
   {
      profile = SlotProfile; position = "420 70"; extent = "300 400"; hScrollBar = "alwaysOff";
      vScrollBar = "alwaysOff";
      new GuiControl(LS_right_scroll_sizeholder) { profile = SlotProfile; position = "0 0"; extent = "280 400"; };
   };
   new GuiTextCtrl(LS_weight) { profile = SlotProfile; position = "20 20"; extent = "200 20"; };
   new GuiMLTextCtrl(LS_hint) { profile = SlotProfile; position = "20 500"; extent = "300 20"; };
   new GuiButtonCtrl(LS_transfer) { profile = ButtonProfile; position = "340 520"; extent = "120 40";
      text = "Transfer"; command = "transferClicked();"; };
};
new GuiControl(InventoryScreen)
{
   profile = ScreenProfile; extent = "800 600";
   new fbScriptLayerCtrl(IS_drop_layer)
   {
      profile = LayerProfile; position = "0 0"; extent = "800 600"; mouseUpScript = "apmsDropInvItem(1, 0);";
      new fbScriptLayerCtrl(IS_drop_right_hand) { profile = LayerProfile; position = "500 100"; extent = "200 100";
         mouseUpScript = "droppedOnHand();"; };
   };
   new GuiScrollCtrl(IS_inv_scroll)
   {
      profile = SlotProfile; position = "20 70"; extent = "300 500"; hScrollBar = "alwaysOff";
      vScrollBar = "alwaysOff";
      new GuiControl(IS_scroll_sizeholder) { profile = SlotProfile; position = "0 0"; extent = "280 500"; };
   };
   new fbItemBitmapCtrl(IS_equipped_7) { profile = SlotProfile; position = "500 100"; extent = "200 100"; };
};

function transferClicked()
{
   apmsLootScreenTransfer();
   echo("transferred " @ dlgGetItemsCount(220, 1) @ " left " @ dlgGetItemsCount(220, 2));
}
function droppedOnHand()
{
   apmsDropInvItem(0, 7);
   echo("dropped " @ dlgIsEquippedItem(220, 1));
   screenShot("equipped", "PNG");
}
function toggleInv()
{
   apmsToggleInventory();
   echo("timeScale " @ $timeScale);
   if ($timeScale == 1)
   {
      apmsUpdatePanel();
      schedule(600, 0, shot);
   }
}
new ActionMap(moveMap);
moveMap.bindCmd(keyboard, "i", "toggleInv();", "");
moveMap.push();
Canvas.setContent(PlayGui);
)" + test::hudProgramConnect() +
    test::hudProgramStartHero(
        "   new CharMarker(HudTraderMarker) { dataBlock = HudMarkerData; position = \"-2.5 "
        "-4.5 0\"; dbID = 2; gameID = 2; };\n"
        "   echo(\"trader \" @ createByCharMarker(\"HudTraderMarker\"));\n") +
    R"(
function bodyShown()
{
   apmsInitInvCursor();
   apmsLoot(sc2.getId());
   echo("loot open " @ LS_right_item_0.itemIdx);
}
echo("ready");
)";

// The steps depend on one another: the sword must be in the hero's inventory before it can be
// dragged, and the inventory must close again before the HUD is photographed, since toggleInv
// schedules that shot only when timeScale is back to 1.
TEST(LootAndDragProgram, ALootedSwordDraggedOntoTheRightHandShowsInTheHud)
{
    // This needs a shell with both tools on its path; the && makes the status nonzero when either
    // is absent, and the skip leaves the test before it creates a folder.
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";

    const fs::path folder = test::freshFolder("vorlith_loot_and_drag");
    // The script spells the item number out as 220 in its dlgGetItemsCount and dlgIsEquippedItem
    // calls, because a raw string can't take in the constant. A new value for kSword has to be
    // copied there too.
    InvItemInfo sword = test::makeItemInfo(kSword, ItemType::Weapon, "sword.png");
    sword.weaponClass = 1;
    sword.range = 1;
    sword.allowedAttacks = 1;
    sword.listedInLoot = 1;

    CCharacter hero;
    hero.setName("Hero");
    hero.setHP(20);
    hero.setMaxHpMod(20);
    CCharacter trader;
    trader.setName("Trader");
    trader.setHP(20);
    trader.setMaxHpMod(20);
    // Exactly one sword, which is why a successful transfer must echo "transferred 1 left 0".
    trader.getInventory().add(CInvItem(kSword, 1));
    // The keys 1 and 2 are the ids the rest relies on: the trader's marker carries dbID 2, and the
    // script asks for item counts under 1 for the hero and 2 for the trader.
    ASSERT_TRUE(test::writeHudProgramFolder(folder, test::itemsFile({sword}), {{1, &hero}, {2, &trader}}));
    // The file name matches the one given to makeItemInfo, and the folder is the one the script
    // registers with addItemIconsPath. The picture has just 40 x 16 = 640 pixels, which matters
    // for the thresholds below.
    test::writeFile(folder / "icons/sword.png", test::solidPngBytes(40, 16, kSwordIcon));

    test::writeFile(folder / "loot.cs", kScript);
    const fs::path output = folder / "shots";
    // The driver clicks at the centres of its targets: 429 + 262 / 2 = 560 and 79 + 112 / 2 = 135
    // for the trader's sword, 400 540 for the Transfer button, 600 150 for the hand slot. Input
    // may get lost, so each action is repeated until its echo appears. A drop beside the slot runs
    // the outer layer's script, which echoes nothing, and so leads to another drag. The inventory
    // is closed only once equipped.png has content. Without a window id in w all input is left
    // out.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("loot.cs '-USER_PATH=" + output.string() + "/'") +
            test::xdisplayDragFunctions() +
            "if [ -n \"$w\" ]; then\n"
            "  for j in $(seq 300); do grep -qs '^loot open' out.txt && break; sleep 0.1; done\n"
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w 560 135; sleep 0.3\n"
            "    xdotool keydown --window $w shift; xdotool click --window $w 1; xdotool keyup --window $w "
            "shift\n"
            "    sleep 0.3; xdotool mousemove --window $w 400 540 click --window $w 1\n"
            "    wait_for 'transferred 1' && break\n"
            "  done\n"
            "  for i in $(seq 20); do\n"
            "    timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w i\n"
            "    wait_for 'timeScale 0' && break\n"
            "  done\n"
            "  for i in $(seq 10); do\n"
            "    drag 160 134 600 150\n"
            "    wait_for 'dropped' && break\n"
            "  done\n"
            "  for j in $(seq 100); do [ -s shots/equipped.png ] && break; sleep 0.1; done\n"
            "  for i in $(seq 20); do\n"
            "    timeout 5 xdotool windowfocus --sync $w; xdotool key --window $w i\n"
            "    wait_for 'timeScale 1' && break\n"
            "  done\n"
            "  for j in $(seq 300); do grep -qs '^shot hud' out.txt && break; sleep 0.1; done\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    // The run can itself report a reason to skip through this string, so it is looked at before
    // any output is judged.
    if (!skip.empty())
        GTEST_SKIP() << skip;

    // Each line is looked up on its own and with EXPECT, so a failed run names every step that is
    // missing and prints the output with it. The order of the lines is not compared.
    for (const char* line : {"spawned 1", "trader 1", "level up", "loot open 0", "transferred 1 left 0",
                             "timeScale 0", "dropped 1", "timeScale 1", "shot hud", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;

    // On the inventory screen the sword fills the right hand's slot and has
    // left the list.
    const std::unique_ptr<GBitmap> equipped = test::readCanvasPicture(output / "equipped.png");
    // ASSERT rather than EXPECT, because the pointer is dereferenced right after.
    ASSERT_TRUE(equipped) << run.output;
    // The bound is a tenth of the slot's 20000 pixels, yet more than three times the icon's own
    // 640, so the icon has to be drawn enlarged to reach it.
    EXPECT_GE(colourCount(*equipped, kSwordIcon, 500, 100, 700, 200), 2000) << run.output;
    // The rectangle is the whole of IS_inv_scroll, 300 x 500 from 20 70, so a sword still listed
    // in any row would show up.
    EXPECT_EQ(colourCount(*equipped, kSwordIcon, 20, 70, 320, 570), 0);

    // Back on the play screen the HUD's right hand slot shows it, the left
    // one nothing.
    const std::unique_ptr<GBitmap> hud = test::readCanvasPicture(output / "hud.png");
    ASSERT_TRUE(hud) << run.output;
    EXPECT_GE(colourCount(*hud, kSwordIcon, 320, 100, 520, 220), 2000) << run.output;
    // Checking the other hand as well rules out a HUD that paints the sword in both slots.
    EXPECT_EQ(colourCount(*hud, kSwordIcon, 100, 100, 300, 220), 0);
    // Reached after failed EXPECTs too, but not after a failed ASSERT or a skip from the run; in
    // those cases the folder stays on disk.
    fs::remove_all(folder);
}
} // namespace loot_and_drag_program_test

// The play screen in a fight as a player meets it: the game program on a
// virtual X display, its server and client joined by a local connection,
// starts combat between a hero and a hostile guard. The combat queue strip
// shows a card per fighter with the fighter's portrait; a right click on the
// right hand slot opens the slot's menu above the click, and resting the
// mouse on an attack entry brings up the item tooltip after its delay. The
// screenshot shows the portraits in the strip, the menu's background above
// the slot and the tooltip.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"
#include "math/mRect.h"
#include "qv/character/character.h"
#include "qv/items/invItem.h"
#include "qv/items/invItemInfo.h"
#include "qv/items/itemFixtures.h"
#include "support/canvasPicture.h"
#include "support/programRun.h"
#include "support/solidPng.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"
#include "hudProgram.h"

namespace hud_combat_program_test
{
namespace fs = std::filesystem;

// The id ties the item table written into the game folder to the sword in the hero's equipment, so
// both have to use this constant.
constexpr std::uint32_t kSword = 220;
// The two portrait colours become solid PNG files. The menu and tooltip colours repeat the
// fillColor of MenuBgProfile and TooltipProfile in the script below, so a change here needs the
// same change there. They must stay far apart, because the checks tell the parts of the screenshot
// from each other by colour alone.
const ColorI kHeroPortrait(230, 70, 20), kGuardPortrait(30, 70, 230), kMenuBackground(150, 30, 150),
    kTooltip(240, 220, 40), kPlayFill(0, 90, 0);

// The right hand slot spans (320, 420) to (520, 540); the click lands in
// its middle.
constexpr int kClickX = 420, kClickY = 480;

// Two chains of scheduled calls run here. setUp spawns the bodies, waitForBodies polls until both
// have ghosts on the client connection (200 tries of 100 ms), then starts the fight, and
// countCards prints "ready". Later the click runs hcRightClick, which prints the places the drive
// script reads, and watchTooltip polls up to 300 times before it reports and asks for the
// screenshot. Both polls go on after their last try, so a failure shows in the printed values and
// not as a hang. Templates stand before PG_CombatQueueStorage and stay invisible, so they add no
// pixels.
const std::string kScript = test::hudProgramScriptStart() + R"(
new AttackConstructor(HcQuick) { nameIndex = 0; };
new AttackConstructor(HcHeavy) { nameIndex = 1; };

$hcMode0 = "Quick cut"; $hcMode1 = "Heavy blow";
loadStringCollection("Usage Mode Strings", "hcMode");
$hcMain0 = "HP"; $hcMain1 = " AP";
loadStringCollection("Main Panel", "hcMain");
$playgui_item_tooltip_format = "<effect> / <critical_effect>";
$attack_tooltip_effect[0] = "A fast cut"; $attack_tooltip_critical_effect[0] = "Bleeding";
$attack_tooltip_effect[1] = "A slow blow"; $attack_tooltip_critical_effect[1] = "Stunned";
// Hovering the hand slot on the way to the click must not bring the tooltip
// up before the menu's entry does.
$playGui_tooltip_delay = 600000;
$playGui_tooltip_context_delay = 700;

new GuiControlProfile(PassProfile) { modal = false; border = 0; };
new GuiControlProfile(MenuBgProfile) { modal = true; opaque = true; fillColor = "150 30 150 255"; border = 0; };
new GuiControlProfile(MenuEntryProfile) { modal = true; border = 0; fontSize = 16; fontColors[0] = "255 255 255 255"; fontColors[1] = "255 255 0 255"; };
new GuiControlProfile(MenuCostProfile) { modal = false; border = 0; fontSize = 16; justify = "right"; fontColors[0] = "255 255 0 255"; };
new GuiControlProfile(TooltipProfile) { modal = false; opaque = true; fillColor = "240 220 40 255"; border = 0; fontSize = 12; };
new GuiControl(PlayGui)
{
   profile = PlayProfile; extent = "800 600";
   new GuiControl(HcQueueHolder)
   {
      profile = PassProfile; position = "0 0"; extent = "800 100";
      new GuiStackControl(PG_CombatQueue) { profile = PassProfile; position = "0 10"; dynamicNonStackExtent = true; changeChildSizeToFit = false; };
   };
   // The templates the strip clones its rows and cards from, out of sight.
   new GuiControl(HcTemplates)
   {
      profile = PassProfile; visible = false;
      new GuiStackControl(PG_CombatQueueRow) { profile = PassProfile; stackingType = "Horizontal"; dynamicNonStackExtent = true; changeChildSizeToFit = false; };
      new GuiControl(PG_CombatQueueItem)
      {
         profile = PassProfile; extent = "60 80";
         new fbScriptLayerCtrl()
         {
            internalName = "script_layer"; profile = SlotProfile; extent = "60 80";
            new GuiBitmapCtrl() { internalName = "portrait"; profile = PassProfile; extent = "60 50"; };
            new GuiTextCtrl() { internalName = "hp"; profile = SlotProfile; position = "0 52"; extent = "60 16"; };
            new GuiProgressCtrl() { internalName = "progress"; profile = SlotProfile; position = "0 70"; extent = "60 8"; };
         };
         new GuiControl() { internalName = "status_icon_container"; profile = PassProfile; extent = "60 10"; };
         new GuiBitmapCtrl() { internalName = "combat_marker"; profile = PassProfile; extent = "10 10"; visible = false; };
      };
      new GuiControl(PG_CombatQueueSepItem) { profile = PassProfile; extent = "12 80"; };
   };
   new GuiControl(PG_CombatQueueStorage) { profile = PassProfile; visible = false; };
   new fbItemBitmapCtrl(left_hand_image) { profile = SlotProfile; position = "100 420"; extent = "200 120"; };
   new fbItemBitmapCtrl(right_hand_image)
   {
      profile = SlotProfile; position = "320 420"; extent = "200 120";
      rightClickAction = "hcRightClick();";
   };
   new fbItemBitmapCtrl(slot1_image) { profile = SlotProfile; position = "540 420"; extent = "100 60"; };
   new fbItemBitmapCtrl(slot2_image) { profile = SlotProfile; position = "540 480"; extent = "100 60"; };
   new GuiTextCtrl(HP) { profile = SlotProfile; position = "660 420"; extent = "100 20"; };
   new GuiTextCtrl(AP) { profile = SlotProfile; position = "660 450"; extent = "100 20"; };
   new GuiProgressCtrl(HP_progress) { profile = SlotProfile; position = "660 480"; extent = "100 10"; };
   new GuiProgressCtrl(AP_progress) { profile = SlotProfile; position = "660 500"; extent = "100 10"; };
   new GuiBitmapCtrl(PG_portrait) { profile = PassProfile; position = "780 580"; extent = "10 10"; };
   new GuiControl(PG_ItemTooltip)
   {
      profile = TooltipProfile; extent = "160 30"; visible = false;
      new GuiMLTextCtrl(PG_ItemTooltipText) { profile = TooltipProfile; position = "2 2"; extent = "156 20"; };
   };
   new GuiControl(PG_CombatHint) { profile = PassProfile; visible = false; };
};
new GuiControl(RightclickMenu)
{
   profile = PassProfile; extent = "800 600";
   new GuiControl(RM_bg)
   {
      profile = MenuBgProfile;
      new GuiControl(RM_corner_lwr) { profile = PassProfile; extent = "10 6"; };
)"
    // The cost texts lie under their entries, so that the entries take the
    // mouse.
    R"(      new fbTextCtrl(RM_item_ap1) { profile = MenuCostProfile; visible = false; };
      new fbTextCtrl(RM_item_ap2) { profile = MenuCostProfile; visible = false; };
      new fbTextCtrl(RM_item_ap3) { profile = MenuCostProfile; visible = false; };
      new fbHLMLTextCtrl(RM_item1) { profile = MenuEntryProfile; position = "8 4"; visible = false; };
      new fbHLMLTextCtrl(RM_item2) { profile = MenuEntryProfile; visible = false; };
      new fbHLMLTextCtrl(RM_item3) { profile = MenuEntryProfile; visible = false; };
   };
};
Canvas.setContent(PlayGui);

function hcRightClick()
{
   apmsHandslotRightClick(7);
   if (!apmsGetWindowState("RightclickMenu"))
      return;
   %bg = RM_bg.getGlobalPosition();
   echo("menu at " @ %bg SPC RM_bg.getExtent());
   echo("entry at " @ RM_item1.getGlobalCenter() SPC RM_item1.getText());
   // When the mouse reaches the entry, for the time the tooltip took.
   RM_item1.overActionCmd = "$hcHoverAt = getSimTime();" @ RM_item1.overActionCmd;
   schedule(100, 0, watchTooltip, 0);
}
function watchTooltip(%tries)
{
   if (!PG_ItemTooltip.isVisible() && %tries < 300)
      return schedule(100, 0, watchTooltip, %tries + 1);
   echo("tooltip " @ PG_ItemTooltip.isVisible() SPC PG_ItemTooltip.getGlobalPosition() SPC PG_ItemTooltip.getExtent()
      SPC getSimTime() - $hcHoverAt);
   schedule(500, 0, shot);
}

)" + test::hudProgramConnect() + R"(
function setUp()
{
   new CharMarker(HcHeroMarker) { dataBlock = HudMarkerData; position = "-4.5 -4.5 0"; dbID = 1; gameID = 1; };
   new CharMarker(HcGuardMarker) { dataBlock = HudMarkerData; position = "-4.5 -0.5 0"; dbID = 2; gameID = 2; };
   echo("spawned " @ createByCharMarker("HcHeroMarker") SPC createByCharMarker("HcGuardMarker"));
   apmsSetPC(1);
   addParty("HcGuards", 0);
   addCharToParty(2, "HcGuards", "fighter");
   addEnemyToParty(1, "HcGuards");
   $Qel::NoAutoSave = 1;
   startQelGameplay();
   schedule(100, 0, waitForBodies, 0);
}
function waitForBodies(%tries)
{
   %server = ClientGroup.getObject(0);
   if ((%server.getGhostID(sc1.getId()) == -1 || %server.getGhostID(sc2.getId()) == -1) && %tries < 200)
      return schedule(100, 0, waitForBodies, %tries + 1);
   Canvas.setContent(PlayGui);
   apmsToggleCombat();
   forceToCombat(2);
   apmsUpdatePanel();
   schedule(300, 0, countCards);
}
function countCards()
{
   %cards = 0;
   for (%r = 0; %r < PG_CombatQueue.getCount(); %r++)
   {
      %row = PG_CombatQueue.getObject(%r);
      if (!%row.isVisible())
         continue;
      for (%c = 0; %c < %row.getCount(); %c++)
         if (isObject(%row.getObject(%c).findObjectByInternalName("script_layer", true)))
            %cards++;
   }
   echo("combat " @ isInCombat() @ " cards " @ %cards);
   echo("ready");
}
)";

TEST(HudCombatProgram, TheStripTheHandSlotMenuAndItsTooltipInAFightOnAVirtualDisplay)
{
    // The shell's && gives a non-zero status when either tool is missing, so a machine without
    // them skips the test instead of failing it.
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to click at";

    const fs::path folder = test::freshFolder("vorlith_hud_combat");
    InvItemInfo sword = test::makeItemInfo(std::int32_t(kSword), ItemType::Weapon);
    sword.weaponClass = 1;
    sword.range = 1;
    // Two bits are set, as many as the script has AttackConstructor objects, whose nameIndex 0 and
    // 1 pick "Quick cut" and "Heavy blow".
    sword.allowedAttacks = 0b11;

    CCharacter hero;
    hero.setName("Hero");
    hero.setHP(20);
    hero.setMaxHpMod(20);
    hero.setMaxApMod(20);
    // The name carries neither folder nor extension. It has to equal the base name of the PNG
    // files written below.
    hero.setPortrait("hc_hero");
    // Index 7 is the slot that hcRightClick passes to apmsHandslotRightClick. With the sword at
    // another index the click would ask about a hand that doesn't hold it.
    hero.getEquipment()[7] = CInvItem(kSword, 1);
    CCharacter guard;
    guard.setName("Guard");
    guard.setHP(20);
    guard.setMaxHpMod(20);
    guard.setPortrait("hc_guard");
    // The keys 1 and 2 are the dbID values of the two markers in setUp, which is how each spawned
    // body gets its character. The call takes pointers to locals, which live until the test ends.
    // Without this folder nothing below could run, hence the ASSERT.
    ASSERT_TRUE(test::writeHudProgramFolder(folder, test::itemsFile({sword}), {{1, &hero}, {2, &guard}}));
    // The player character's portrait is looked for among the player
    // portraits, the others' among the game's.
    for (const char* place : {"art/gui/portraits/", "art/gui/portraits/player/"})
    {
        // A solid 16 x 16 picture is enough: stretched to the card's 60 x 50 it stays one colour,
        // so counting pixels measures the portrait's area.
        test::writeFile(folder / place / "hc_hero.png", test::solidPngBytes(16, 16, kHeroPortrait));
        test::writeFile(folder / place / "hc_guard.png", test::solidPngBytes(16, 16, kGuardPortrait));
    }

    // The file name must match the one handed to xdisplayDriveStart below.
    test::writeFile(folder / "hud.cs", kScript);
    // This folder is passed to the program as USER_PATH, and the screenshot is read back from it
    // as hud.png.
    const fs::path output = folder / "shots";
    // The click is repeated up to ten times until "entry at" appears. The unquoted set -- then
    // splits that line into words: from "entry at 470 455 Quick cut" it takes 470 as $3 and 455 as
    // $4, the entry's centre. Thirty steps of about 0.1 s rest there for some 3 s, well over the
    // 700 ms delay, and k % 2 shifts the pointer by one pixel so that each step is a real move.
    // Finally up to 30 s are allowed for the screenshot before the program is ended.
    test::writeFile(
        folder / "drive.sh",
        test::xdisplayDriveStart("hud.cs '-USER_PATH=" + output.string() + "/'") + test::xdisplayDragFunctions() +
            "if [ -n \"$w\" ]; then\n"
            // A loaded machine may lose a click sent too early: it is tried
            // again.
            "  for i in $(seq 10); do\n"
            "    xdotool mousemove --window $w " +
            std::to_string(kClickX) + " " + std::to_string(kClickY) +
            "; sleep 0.3; xdotool click --window $w 3\n"
            "    wait_for 'entry at' && break\n"
            "  done\n"
            "  set -- $(grep '^entry at' out.txt | head -1)\n"
            "  if [ -n \"$3\" ]; then\n"
            // Resting on the entry: small moves keep asking for the tooltip
            // until its delay has passed.
            "    for k in $(seq 30); do xdotool mousemove --window $w $(($3 + k % 2)) $4; sleep 0.1; "
            "grep -qs '^tooltip' out.txt && break; done\n"
            "  fi\n"
            "  for j in $(seq 300); do grep -qs '^shot hud' out.txt && break; sleep 0.1; done\n"
            "fi\n" +
            test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    // A reason in skip means the run has no result to judge, so it's looked at before any output
    // is.
    if (!skip.empty())
        GTEST_SKIP() << skip;

    // "spawned 1 1" says both markers gave a body. "cards 2" counts only children of visible rows
    // that contain a script_layer, so the separator, which has none, isn't counted. These are
    // EXPECTs, so one run reports all the lines that are absent.
    for (const char* line : {"spawned 1 1", "combat 1 cards 2", "shot hud", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    // The leading newline ties the text to the start of a line; the numbers after it depend on the
    // layout, so a whole line can't be compared.
    EXPECT_NE(run.output.find("\nentry at "), std::string::npos) << run.output;
    // The text comes from $hcMode0 by way of RM_item1.getText(), which shows that the menu's entry
    // was filled from the string collection.
    EXPECT_NE(run.output.find("Quick cut"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("couldn't find"), std::string::npos) << run.output;

    // The menu opened above the click, its left edge at the click.
    const std::vector<int> menu = test::numbersAfter(run.output, "menu at ");
    // The four numbers are x, y, width and height. The size is asserted because the code below
    // indexes them directly.
    ASSERT_EQ(menu.size(), 4u) << run.output;
    EXPECT_EQ(menu[0], kClickX);
    // Top plus height is the menu's lower edge: a menu 80 high opened at y 480 has its top at 400.
    EXPECT_EQ(menu[1] + menu[3], kClickY);
    const std::vector<int> tooltip = test::numbersAfter(run.output, "tooltip ");
    // In order: visible flag, x, y, width, height and the milliseconds since the mouse reached the
    // entry. "tooltip 1 430 390 160 30 760" would give 1, 430, 390, 160, 30, 760.
    ASSERT_EQ(tooltip.size(), 6u) << run.output;
    // A 0 means that watchTooltip used up its tries without seeing the tooltip.
    EXPECT_EQ(tooltip[0], 1) << run.output;
    // 700 is $playGui_tooltip_context_delay. The slot's own delay of 600000 ms is longer than the
    // waits here, so the slot can't be the one that brought the tooltip up.
    EXPECT_GE(tooltip[5], 700) << "shown before the menu's delay had passed";
    // Long before the run's own time: the hover was timed.
    EXPECT_LT(tooltip[5], 2500) << run.output;

    const std::unique_ptr<GBitmap> hud = test::readCanvasPicture(output / "hud.png");
    // The picture is dereferenced from here on, so a missing or unreadable one has to end the
    // test.
    ASSERT_TRUE(hud) << run.output;
    // Two cards of 60 x 50 portraits in the strip, nowhere else.
    const RectI strip(0, 0, 800, 100);
    // A whole portrait covers 60 x 50 = 3000 pixels; asking for a third leaves room for blended
    // edges.
    EXPECT_GE(test::countCanvasPixels(*hud, strip, kHeroPortrait), 1000u);
    EXPECT_GE(test::countCanvasPixels(*hud, strip, kGuardPortrait), 1000u);
    // This band runs from y 100 to 400, between the strip and the slots, which start at 420.
    EXPECT_EQ(test::countCanvasPixels(*hud, RectI(0, 100, 800, 300), kGuardPortrait), 0u);
    // One row of two cards and the separator, 132 pixels, centred; the
    // hero, who started the fight, acts first.
    test::expectCanvasPixel(*hud, 336, 30, kHeroPortrait, "the first card");
    // The row starts at (800 - 132) / 2 = 334, so the first portrait covers columns 334 to 393 and
    // the second 394 to 453, with the separator after both. Columns 336 and 396 are each two
    // pixels inside their card, and 331 is three pixels left of the row. Row 30 lies in the
    // portraits, which cover y 10 to 59.
    test::expectCanvasPixel(*hud, 396, 30, kGuardPortrait, "the second card");
    test::expectCanvasPixel(*hud, 331, 30, kPlayFill, "left of the strip");
    // The menu's background fills the rows above the click and leaves the
    // slot below it alone.
    const RectI above(menu[0], menu[1], menu[2], menu[3]);
    // Only a quarter is asked for, since the entries' texts and possibly the tooltip are drawn
    // over the background.
    EXPECT_GE(test::countCanvasPixels(*hud, above, kMenuBackground), std::uint32_t(menu[2] * menu[3] / 4))
        << run.output;
    // The rectangle starts two pixels below the click and ends at 482 + 58 = 540, the slot's lower
    // edge.
    EXPECT_EQ(test::countCanvasPixels(*hud, RectI(320, kClickY + 2, 200, 58), kMenuBackground), 0u);
    // The tooltip where the program placed it, above the entry.
    const RectI tip(tooltip[1], tooltip[2], tooltip[3], tooltip[4]);
    // The tooltip's text covers part of its fill, so half the area is enough: 2400 pixels for a
    // 160 x 30 tooltip.
    EXPECT_GE(test::countCanvasPixels(*hud, tip, kTooltip), std::uint32_t(tooltip[3] * tooltip[4] / 2)) << run.output;
    // This point is below the strip, above the slots and left of the menu's edge at 420, so the
    // bare play view must show.
    test::expectCanvasPixel(*hud, 200, 300, kPlayFill, "the play view");
    // A failed ASSERT returns before this line and leaves the folder with the output and the
    // screenshot on disk; failed EXPECTs still get here.
    fs::remove_all(folder);
}
} // namespace hud_combat_program_test

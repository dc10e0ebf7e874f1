// The play screen's hand slot as a player sees it: the game program on a
// virtual X display, its server and client joined by a local connection,
// controls a hero holding a crossbow loaded with poisoned, sharpened bolts.
// The panel's refresh fills the left hand slot's icon, and the screenshot
// shows the poison badge and then the sharpening badge, each in the colour
// of its picture.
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
#include "support/programRun.h"
#include "support/solidPng.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"
#include "hudProgram.h"

namespace hud_hand_slot_badges_program_test
{
namespace fs = std::filesystem;

// Both ids appear twice: in the items file and on the hero, the crossbow as the equipped item and
// the bolt as its PropAmmoId. The pairs have to agree for the loaded bolt to name a known item.
constexpr std::uint32_t kCrossbow = 210;
constexpr std::int32_t kBolt = 310;
// These colours fill the two icon files and are then searched for in the screenshot, so they must
// differ from each other and from the play view's green by more than findColour's tolerance.
const ColorI kPoison(20, 210, 230), kSharpened(230, 40, 160);

/// Where a colour shows inside a rectangle of the picture: its pixel count
/// and the mean column of those pixels.
struct ColourSpot
{
    int count = 0;
    // Stays 0.0 when no pixel matched, so it's a position only if count is above zero.
    double meanX = 0.0;
};

// right and bottom are exclusive: 100, 100, 300, 220 covers exactly the left slot's 200 x 120
// pixels.
ColourSpot findColour(const GBitmap& picture, ColorI colour, int left, int top, int right, int bottom)
{
    ColourSpot spot;
    double sumX = 0.0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            ColorI pixel;
            // A pixel that can't be read is passed over and counts as no match.
            if (!picture.getPixel(std::uint32_t(x), std::uint32_t(y), pixel))
                continue;
            // Each channel may be off by 2 either way, so for kPoison a red from 18 to 22 matches.
            if (std::abs(pixel.red - colour.red) <= 2 && std::abs(pixel.green - colour.green) <= 2 &&
                std::abs(pixel.blue - colour.blue) <= 2)
            {
                ++spot.count;
                sumX += x;
            }
        }
    // Without the check an absent colour would divide zero by zero and give NaN. Matches in
    // columns 110, 111 and 112 give 333 / 3 = 111.
    if (spot.count > 0)
        spot.meanX = sumX / spot.count;
    return spot;
}

// bodyShown fills the panel first and asks for the screenshot 600 ms later, so that the filled
// slot has been drawn by then. The slots' positions and extents are repeated as rectangles in the
// checks below and have to change together with them.
const std::string kScript = test::hudProgramScriptStart() + R"(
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
Canvas.setContent(PlayGui);
)" + test::hudProgramConnect() +
                            test::hudProgramStartHero() + R"(
function bodyShown()
{
   apmsUpdatePanel();
   echo("panel filled");
   schedule(600, 0, shot);
}
echo("ready");
)";

TEST(HudHandSlotBadgesProgram, TheHandSlotShowsTheLoadedBoltsBadgesOnAVirtualDisplay)
{
    if (test::runCommand("command -v xvfb-run && command -v xdotool").status != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed: no virtual X display to look at";

    const fs::path folder = test::freshFolder("vorlith_hud_hand_slot_badges");
    InvItemInfo crossbow = test::makeItemInfo(std::int32_t(kCrossbow), ItemType::Weapon);
    crossbow.weaponClass = 6;
    crossbow.range = 8;
    crossbow.allowedAttacks = 1;

    CCharacter hero;
    hero.setName("Hero");
    hero.setHP(20);
    hero.setMaxHpMod(20);
    CInvItem loaded(kCrossbow, 1);
    // The load is kept in the crossbow's own properties; the hero carries no separate bolts. The
    // coating and its duration stand for the poison, the bonus for the sharpening.
    loaded.properties[CInvItem::PropAmmoId] = kBolt;
    loaded.properties[CInvItem::PropAmmoCount] = 5;
    loaded.properties[CInvItem::PropAmmoCoating] = 3;
    loaded.properties[CInvItem::PropAmmoCoatingDuration] = 2;
    loaded.properties[CInvItem::PropAmmoSharpenBonus] = 2;
    // Index 6 is the left hand, shown by left_hand_image; the right hand's index stays unfilled
    // for the comparison below.
    hero.getEquipment()[6] = loaded;
    ASSERT_TRUE(test::writeHudProgramFolder(
        folder, test::itemsFile({crossbow, test::makeItemInfo(kBolt, ItemType::Ammo)}), {{1, &hero}}));
    // Solid 20 x 10 pictures stand at the badges' paths, so that each badge can be recognised by
    // its colour.
    test::writeFile(folder / "art/gui/panels/icon_poison.png", test::solidPngBytes(20, 10, kPoison));
    test::writeFile(folder / "art/gui/panels/icon_sharpened.png", test::solidPngBytes(20, 10, kSharpened));

    test::writeFile(folder / "hud.cs", kScript);
    const fs::path output = folder / "shots";
    // No input is sent here: the script only waits, up to 30 s, for the screenshot's line and then
    // ends the program.
    test::writeFile(folder / "drive.sh",
                    test::xdisplayDriveStart("hud.cs '-USER_PATH=" + output.string() + "/'") +
                        "for j in $(seq 300); do grep -qs '^shot hud' out.txt && break; sleep 0.1; done\n" +
                        test::xdisplayDriveEnd());
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 240, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;

    // The lines follow the run's stages, so the first absent one tells how far it got: body,
    // panel, screenshot, exit.
    for (const char* line : {"spawned 1", "panel filled", "shot hud", "status=0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("couldn't find controlled character"), std::string::npos) << run.output;

    const std::unique_ptr<GBitmap> hud = test::readCanvasPicture(output / "hud.png");
    ASSERT_TRUE(hud) << run.output;
    // Both badges sit in the left hand slot's upper row, poison first; the
    // right hand slot is empty and shows none.
    const ColourSpot poison = findColour(*hud, kPoison, 100, 100, 300, 220);
    const ColourSpot sharpened = findColour(*hud, kSharpened, 100, 100, 300, 220);
    // An unscaled badge has 20 x 10 = 200 pixels. A fifth of that still passes if the slot draws
    // it smaller.
    EXPECT_GE(poison.count, 40) << run.output;
    EXPECT_GE(sharpened.count, 40) << run.output;
    // Comparing mean columns tests the order from left to right without fixing exact places. It
    // relies on the two counts above, since a missing poison badge would have a mean of 0.0.
    EXPECT_LT(poison.meanX, sharpened.meanX);
    // The same size of rectangle over the empty right slot shows that the badges come from the
    // loaded weapon and aren't drawn in every slot.
    EXPECT_EQ(findColour(*hud, kPoison, 320, 100, 520, 220).count, 0);
    EXPECT_EQ(findColour(*hud, kSharpened, 320, 100, 520, 220).count, 0);
    // The point is below the slots, which end at y 420, and left of the panel's texts, which start
    // at x 600.
    test::expectCanvasPixel(*hud, 500, 450, ColorI(0, 90, 0), "the play view");
    fs::remove_all(folder);
}
} // namespace hud_hand_slot_badges_program_test

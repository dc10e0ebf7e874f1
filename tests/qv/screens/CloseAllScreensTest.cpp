// Closing every screen at once (Escape) runs each screen's own close: what
// the screen made while it was open is undone as when it closes itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../playViewFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"

namespace close_all_screens_test
{
constexpr std::uint32_t kSword = 330;
constexpr std::uint32_t kArrow = 331;

class CloseAllScreens : public ::testing::Test
{
protected:
    // Both items are marked as listed in loot before the records are loaded. The body has no hit
    // points left and the player is the controlled character, which sets the scene for looting.
    // The script part supplies the controls and functions used by the loot screen and the menu,
    // and starts the close counter at zero.
    CloseAllScreens()
    {
        InvItemInfo sword = playview::weaponRecord(kSword, 1, 1, 1);
        InvItemInfo arrow = test::makeItemInfo(std::int32_t(kArrow), ItemType::Ammo);
        sword.listedInLoot = 1;
        arrow.listedInLoot = 1;
        playview::loadItemRecords({sword, arrow});
        mPc.setPC(true);
        mBody.setHP(0);
        CGC::get()->mControlledCharId = mPc.getID();
        (void)Con::evaluateText(
            "new GuiControlProfile(CloseAllItemsProfile); $LS_items_profile = \"CloseAllItemsProfile\";"
            "new GuiScrollCtrl(LS_left_scroll) { extent = \"100 300\";"
            "  new GuiControl(LS_left_scroll_sizeholder) { extent = \"100 300\"; }; };"
            "new GuiScrollCtrl(LS_right_scroll) { extent = \"100 300\";"
            "  new GuiControl(LS_right_scroll_sizeholder) { extent = \"100 300\"; }; };"
            "new GuiControl(RightclickMenu) { new GuiControl(RM_item1) { visible = 1; }; };"
            "$closeAllLootClosed = 0; function onLootScreenClose() { $closeAllLootClosed++; }"
            "function getMaxCarryWeight() { return 100; }");
    }
    // The script functions, the variables and the controlled character are global state, so they
    // are put back for whatever test runs next.
    ~CloseAllScreens() override
    {
        Con::evaluateText("deleteFunction(\"onLootScreenClose\"); deleteFunction(\"getMaxCarryWeight\");"
                          "$closeAllLootClosed = \"\"; $LS_items_profile = \"\";");
        CGC::get()->mControlledCharId = -1;
    }
    static CWindowManager& windows() { return *CWindowManager::get(); }
    static bool exists(const char* name) { return Sim::lookupObject(name) != nullptr; }
    static void make(const char* name) { Con::evaluateFormatted("new GuiControl(%s);", name); }

public:
    // The world must be declared before the two characters, which are references taken from it.
    // These members are public because the case functions reach them through a CloseAllScreens
    // reference, which protected access from the derived test class would not allow.
    playview::PlayWorld w;
    CCharacter& mPc = w.world.character(1, 2, 2);
    CCharacter& mBody = w.world.character(2, 3, 2);
};

TEST_F(CloseAllScreens, EachScreenClosesThroughItsOwnClose)
{
    // Each case pairs a function that opens the screen with one that checks what its close must
    // have undone. The cases run in turn on one fixture, so a case also starts from what the
    // previous one left.
    struct Case
    {
        const char* screen;
        std::int32_t id;
        std::function<void(CloseAllScreens&)> open;
        std::function<void(CloseAllScreens&)> check;
    };
    const Case cases[] = {
        {"loot", WindowTable::LootScreen,
         [](CloseAllScreens& t)
         {
             t.mBody.getInventory().add(CInvItem(kArrow, 3));
             t.mBody.getEquipment()[6] = CInvItem(kSword, 1);
             // The loot screen is given two sources, the body's inventory and its worn equipment.
             windows().mLootSources[0] = &t.mBody.getInventory();
             windows().mLootSources[1] = &t.mBody.getEquipment();
             windows().ToggleLootScreen();
             // One stack of arrows plus a temporary copy of the worn sword makes two entries.
             EXPECT_EQ(t.mBody.getInventory().size(), 2u) << "the worn sword is offered beside the arrows";
         },
         [](CloseAllScreens& t)
         {
             // The worn sword's offered copy goes: the body keeps one sword,
             // worn, and its arrows.
             ASSERT_EQ(t.mBody.getInventory().size(), 1u);
             EXPECT_EQ(t.mBody.getInventory()[0].id, kArrow);
             EXPECT_EQ(t.mBody.getEquipment()[6].id, kSword);
             // The exchange list is released as well, so no pointer to the body's inventory is
             // kept after closing.
             EXPECT_EQ(windows().mExchangeRight, nullptr);
             // The counter began at zero, so 1 means the script callback ran exactly once.
             EXPECT_EQ(Con::getVariableInt("$closeAllLootClosed"), 1);
             EXPECT_FALSE(exists("LS_right_item_0"));
         }},
        {"save/load", WindowTable::SaveLoadScreen,
         [](CloseAllScreens&)
         {
             // Plain controls with the names of the screen's rows are enough here, because closing
             // removes them by name.
             make("SL_item_0");
             make("SL_rollout_0");
             windows().setWindowState(WindowTable::SaveLoadScreen, true);
         },
         [](CloseAllScreens&)
         {
             EXPECT_FALSE(exists("SL_item_0"));
             EXPECT_FALSE(exists("SL_rollout_0"));
         }},
        {"repair", WindowTable::RepairDlg,
         [](CloseAllScreens&)
         {
             make("RD_item_0");
             // Two rows are made so that a close which removed only the first would be caught.
             make("RD_item_1");
             windows().setWindowState(WindowTable::RepairDlg, true);
         },
         [](CloseAllScreens&)
         {
             EXPECT_FALSE(exists("RD_item_0"));
             EXPECT_FALSE(exists("RD_item_1"));
         }},
        {"pop-up menu", WindowTable::RightclickMenu,
         [](CloseAllScreens&)
         {
             windows().openRightclickMenu();
             EXPECT_NE(Sim::lookupObject("RightclickMenu"), nullptr);
         },
         [](CloseAllScreens& t)
         {
             // Closing hides the menu's entry but does not delete it.
             EXPECT_EQ(Con::evaluateText("return RM_item1.visible;").getInt(), 0);
             auto* menu = dynamic_cast<GuiControl*>(Sim::lookupObject("RightclickMenu"));
             ASSERT_NE(menu, nullptr);
             // The menu object still exists and has only been taken off the canvas.
             EXPECT_NE(menu->getParent(), t.w.canvas);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.screen);
        // Each of these screens stops the world being drawn behind it.
        w.view->mRenderWorld = c.id == WindowTable::RightclickMenu;
        c.open(*this);
        // Without this check, a screen that never opened would pass the closing test below.
        ASSERT_TRUE(windows().getWindowState(c.id));
        windows().closeAllScreens();
        EXPECT_FALSE(windows().getWindowState(c.id));
        // The other screens start with drawing switched off and must switch it on again. The menu
        // starts with it on, so for that case the flag must simply stay set.
        EXPECT_TRUE(w.view->mRenderWorld) << "the world is drawn again";
        c.check(*this);
    }
}
} // namespace close_all_screens_test

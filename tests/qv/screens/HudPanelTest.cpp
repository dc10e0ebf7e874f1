// The play screen's main panel rewritten from the controlled character.
#include <gtest/gtest.h>

#include <string>

#include "../combat/combatKitGame.h"
#include "hudProfiles.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simFindObject.h"
#include "gui/buttons/guiBitmapButtonCtrl.h"
#include "gui/controls/guiTextCtrl.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "qv/gameLanguage.h"
#include "qv/partySystem.h"

namespace hud_panel_test
{
// The tests change the controlled character or the party and then read the controls back.
// Equipment slots 6, 7 and 8 are drawn by left_hand_image, right_hand_image and slot1_image.
class HudPanel : public test::CombatKitGame
{
protected:
    HudPanel()
    {
        test::addHudProfiles();
        // PlayGui owns the other controls, so deleting it in the destructor removes them too. Each
        // ally button has its own child with the internal name hp.
        Con::evaluateText(
            "new GuiControl(PlayGui) {"
            "  new fbItemBitmapCtrl(left_hand_image); new fbItemBitmapCtrl(right_hand_image);"
            "  new fbItemBitmapCtrl(slot1_image); new fbItemBitmapCtrl(slot2_image);"
            "  new GuiTextCtrl(HP); new GuiProgressCtrl(HP_progress);"
            "  new GuiTextCtrl(AP); new GuiProgressCtrl(AP_progress);"
            "  new GuiBitmapCtrl(PG_portrait); new GuiControl(PG_ItemTooltip); new GuiControl(PG_CombatHint);"
            "  new GuiBitmapButtonTextCtrl(PG_btn_ally0) { new GuiProgressCtrl() { internalName = \"hp\"; }; };"
            "  new GuiBitmapButtonTextCtrl(PG_btn_ally1) { new GuiProgressCtrl() { internalName = \"hp\"; }; };"
            "  new GuiBitmapButtonTextCtrl(PG_btn_ally2) { new GuiProgressCtrl() { internalName = \"hp\"; }; };"
            "  new GuiBitmapButtonTextCtrl(PG_btn_ally3) { new GuiProgressCtrl() { internalName = \"hp\"; }; };"
            "};"
            "$hudPanel_main0 = \"hp\"; $hudPanel_main1 = \"ap\"; $hudPanel_cursor0 = \" AP\";"
            "$ammo_none = \"No ammo\";");
        // The collections are built from the numbered script variables set above, such as
        // $hudPanel_main0 and $hudPanel_main1, so loading has to follow that script. The index
        // matters: entry 0 is the hit point suffix and entry 1 the action point suffix.
        GameLanguage::get()->loadStringCollection(String("Main Panel"), "hudPanel_main");
        GameLanguage::get()->loadStringCollection(String("Cursor Strings"), "hudPanel_cursor");
        mPc = &fighter(1, {2, 2, 0}, 0, true);
        mPc->setName("Hudpanelhero");
        // Must equal the id given to fighter() above, since the panel finds its character by this
        // id.
        CGC::get()->mControlledCharId = 1;
    }
    ~HudPanel() override
    {
        Con::evaluateText("PlayGui.delete();");
        // Script variables are global and outlive the fixture; deleting PlayGui does not reset
        // them.
        Con::setVariableText("$ammo_none", "");
    }

    // The control still belongs to PlayGui, so the pointer is valid only until the destructor
    // deletes that parent.
    static fbItemBitmapCtrl* slot(const char* name)
    {
        fbItemBitmapCtrl* control = nullptr;
        Sim::findObject(name, control);
        return control;
    }
    static std::string text(const char* name)
    {
        GuiTextCtrl* plain = nullptr;
        // The typed lookup succeeds for plain text controls such as HP and AP. The ally buttons
        // are of another class, so their text is fetched through the script method instead.
        if (Sim::findObject(name, plain))
            return plain->getText();
        return Con::evaluateText((std::string("return ") + name + ".getText();").c_str()).getText();
    }

    CCharacter* mPc = nullptr;
};

TEST_F(HudPanel, ShowsHitPointsWithTheirSuffixAndKeepsADeadCharacterStillOnTheMap)
{
    mPc->setHP(7);
    CWindowManager::get()->updateInterface(true, true);
    EXPECT_EQ(text("HP"), std::to_string(7) + "/" + std::to_string(mPc->getMaxHP()) + " hp");

    // Zero hit points alone do not take the character off the map, so the panel must still write
    // the new value.
    mPc->setHP(0);
    ASSERT_FALSE(mPc->isRemoved());
    CWindowManager::get()->updateInterface(true, true);
    EXPECT_EQ(text("HP"), "0/" + std::to_string(mPc->getMaxHP()) + " hp") << "dead but on the map";

    mPc->clearUnits();
    ASSERT_TRUE(mPc->isRemoved());
    // A value different from the last one shown: if the panel still wrote anything, the text would
    // no longer start with 0/.
    mPc->setHP(-3);
    // Emptied so that the warning can only come from the update that follows.
    mLog.clear();
    CWindowManager::get()->updateInterface(true, true);
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::updateInterface - couldn't find controlled character!"));
    EXPECT_EQ(text("HP"), "0/" + std::to_string(mPc->getMaxHP()) + " hp") << "nothing changed";
}

TEST_F(HudPanel, EnsuringAnActiveWeaponPicksTheFirstFilledWeaponSlot)
{
    // Slot 6 is active but empty, while slot 8 holds the sword. The first update passes false as
    // its second argument and must leave this alone; the second passes true and must move the
    // choice to 8.
    mPc->setActiveWeaponSlot(6);
    mPc->getEquipment()[8] = CInvItem(test::KitSword, 1);
    mPc->setSlotUsageMode(8, test::KitFast);
    CWindowManager::get()->updateInterface(true, false);
    EXPECT_EQ(mPc->getActiveWeaponSlot(), 6) << "only when asked";

    CWindowManager::get()->updateInterface(true, true);
    EXPECT_EQ(mPc->getActiveWeaponSlot(), 8);
    EXPECT_TRUE(slot("slot1_image")->mSelected);
    EXPECT_FALSE(slot("left_hand_image")->mSelected);
    EXPECT_TRUE(slot("left_hand_image")->isBitmapDisabled());
    // The attack's cost of 1 followed by the first Cursor Strings entry, which brings its own
    // leading space.
    EXPECT_STREQ(slot("slot1_image")->getSlotText(fbItemBitmapCtrl::TopRight), "1 AP");
    EXPECT_STREQ(slot("slot1_image")->getSlotText(fbItemBitmapCtrl::BottomLeft), "1");
}

TEST_F(HudPanel, ATwoHandedWeaponBlocksTheOtherHandAndAnEmptyBowWarns)
{
    // The axe sits in slot 7, so the warning belongs on the empty left hand, slot 6, and not on
    // the hand that holds the weapon.
    mPc->getEquipment()[7] = CInvItem(test::KitAxe, 1);
    mPc->getEquipment()[8] = CInvItem(test::KitBow, 1);
    // The bow's slot is made the active one, so that mSelected being false below is due to the
    // missing ammunition and not to another slot having been chosen.
    mPc->setActiveWeaponSlot(8);
    CWindowManager::get()->updateInterface(true, true);
    EXPECT_TRUE(slot("left_hand_image")->mShowWarning);
    EXPECT_FALSE(slot("right_hand_image")->mShowWarning);

    fbItemBitmapCtrl* bow = slot("slot1_image");
    EXPECT_STREQ(bow->getSlotText(fbItemBitmapCtrl::BottomCenter), "No ammo");
    EXPECT_TRUE(bow->mShowWarning);
    EXPECT_FALSE(bow->mSelected) << "an unloaded bow is not shown as chosen";
}

TEST_F(HudPanel, PartyMembersFillTheFourAllyButtonsAndTheRestAreHidden)
{
    CPartySystem* parties = CPartySystem::get();
    const std::int32_t party = parties->addParty("PC_party", 0);
    // Five members meet four buttons: 11 to 14 are shown in the order they joined, and 15 gets no
    // button. The controlled character, id 1, is not added to this party.
    for (std::int32_t id = 11; id <= 15; ++id)
    {
        CCharacter& member = add(id, false, party);
        member.setName(("Hudally" + std::to_string(id)).c_str());
        parties->addMemberToParty(id, party, 0);
    }
    CWindowManager::get()->updateInterface(false, false);
    for (std::int32_t button = 0; button < 4; ++button)
    {
        GuiBitmapButtonTextCtrl* control = nullptr;
        ASSERT_TRUE(Sim::findObject(("PG_btn_ally" + std::to_string(button)).c_str(), control));
        EXPECT_TRUE(control->isVisible()) << button;
        EXPECT_EQ(text(("PG_btn_ally" + std::to_string(button)).c_str()),
                  "Hudally" + std::to_string(11 + button));
    }

    // The five members are the last ones added, so size() - 5 is member 11. With 13 to 15 removed,
    // 12 is the only living member left: it moves up to the first button and the second is hidden.
    mOwned[mOwned.size() - 5]->setHP(0);
    for (std::int32_t id = 13; id <= 15; ++id)
        parties->removeMemberFromParty(id);
    CWindowManager::get()->updateInterface(false, false);
    GuiBitmapButtonTextCtrl* first = nullptr;
    ASSERT_TRUE(Sim::findObject("PG_btn_ally0", first));
    EXPECT_EQ(text("PG_btn_ally0"), "Hudally12") << "the dead member is skipped";
    GuiBitmapButtonTextCtrl* second = nullptr;
    ASSERT_TRUE(Sim::findObject("PG_btn_ally1", second));
    EXPECT_FALSE(second->isVisible());
}
TEST_F(HudPanel, ShortLanguageCollectionsLeaveTheSuffixesEmpty)
{
    // One entry is left, so the hit point suffix at index 0 is still found while the action point
    // suffix at index 1 is not. The cursor collection is removed altogether.
    GameLanguage::get()->mStringCollections[String("Main Panel")].entries = {String("hp")};
    GameLanguage::get()->mStringCollections.erase(String("Cursor Strings"));
    mPc->getEquipment()[6] = CInvItem(test::KitSword, 1);
    mPc->setSlotUsageMode(6, test::KitFast);
    CWindowManager::get()->updateInterface(true, true);
    EXPECT_EQ(text("HP"), std::to_string(mPc->getHP()) + "/" + std::to_string(mPc->getMaxHP()) + " hp");
    // The panel writes the separating space itself, so it remains when the suffix is missing. The
    // cost below ends without one, because there the space was part of the missing string.
    EXPECT_EQ(text("AP"), std::to_string(mPc->getAP()) + "/" + std::to_string(mPc->getMaxAP()) + " ");
    EXPECT_STREQ(slot("left_hand_image")->getSlotText(fbItemBitmapCtrl::TopRight), "1");
}
// A weapon that leaves the controlled character's hand in a fight (knocked
// out of it, or let fall) leaves the hand's slot as the panel draws an
// empty one: no picture, not chosen, no texts; not the lost weapon's.
TEST_F(HudPanel, AHandThatLosesItsWeaponShowsEmpty)
{
    struct Case
    {
        const char* name;
        void (CCharacter::*lose)();
    };
    for (const Case& c : {Case{"disarmed", &CCharacter::disarm}, Case{"let fall", &CCharacter::dropActiveWeapon}})
    {
        SCOPED_TRACE(c.name);
        // The weapon is put back in each round, because the round before took it out of the slot.
        mPc->getEquipment()[6] = CInvItem(test::KitSword, 1);
        mPc->setSlotUsageMode(6, test::KitFast);
        mPc->setActiveWeaponSlot(6);
        CWindowManager::get()->updateInterface(true, true);
        fbItemBitmapCtrl* hand = slot("left_hand_image");
        // These must hold before the loss; otherwise the slot checked afterwards might have been
        // drawn empty from the start.
        ASSERT_FALSE(hand->isBitmapDisabled());
        ASSERT_TRUE(hand->mSelected);
        ASSERT_STRNE(hand->getSlotText(fbItemBitmapCtrl::TopRight), "");

        (mPc->*c.lose)();
        // updateInterface is not called between the loss and these checks, so losing the weapon
        // must itself redraw the slot.
        EXPECT_TRUE(mPc->getEquipment()[6].isEmpty());
        EXPECT_TRUE(hand->isBitmapDisabled()) << "no picture";
        EXPECT_FALSE(hand->mSelected);
        EXPECT_STREQ(hand->getSlotText(fbItemBitmapCtrl::TopRight), "");
        EXPECT_STREQ(hand->getSlotText(fbItemBitmapCtrl::TopLeft), "");
        // Emptied so that whatever the loss put into the pack does not reach the next round.
        mPc->getInventory().mItems.clear();
    }
}

} // namespace hud_panel_test

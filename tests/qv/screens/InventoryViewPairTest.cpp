// The inventory screen over a local game connection: a party of three with
// server units ghosted to the client, where the character view's model is
// rebuilt from the working copy and the list counts follow the item kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "core/stream/memStream.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gui/guiObjectView.h"
#include "qv/gameSystems.h"
#include "qv/items/itemFixtures.h"
#include "qv/screens/invManager.h"
#include "qv/units/rtsUnit.h"
#include "qv/units/unitGame.h"
#include "ts/tsShapeInstance.h"

namespace inventory_view_pair_test
{
constexpr std::uint32_t PairPlate = 670;
constexpr std::uint32_t PairSword = 671;
constexpr std::uint32_t PairOre = 672;

class InventoryViewPair : public test::UnitGame
{
protected:
    InventoryViewPair()
        : UnitGame("invviewpair", "InvViewBody", test::meshShapeBytes({"m_BODY_nude", "e_plate"}))
    {
        InvItemInfo plate = test::makeItemInfo(PairPlate, ItemType::Armour);
        plate.meshKind = 1;
        std::strncpy(plate.meshName, "plate", sizeof(plate.meshName) - 1);
        InvItemInfo sword = test::makeItemInfo(PairSword, ItemType::Weapon);
        sword.weaponClass = 1;
        const std::string bytes =
            test::itemsFile({plate, sword, test::makeItemInfo(PairOre, ItemType::Material)});
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
        (void)Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GuiControlProfile(InvPairProfile); $IS_items_profile = \"InvPairProfile\";"
            "new GuiControl(IS_scroll_sizeholder) { extent = \"100 500\"; };"
            "new GuiObjectView(invCharView);"
            "function InvScreenRefreshCharViewCamera(%radius) { $invPairRadius = %radius; }");
        mObjects = {"IS_scroll_sizeholder", "invCharView", "InvPairProfile"};
    }
    ~InventoryViewPair() override
    {
        if (CWindowManager::get()->getWindowState(1))
            CInvManager::get()->ToggleInventory();
        for (const char* name : mObjects)
            if (SimObject* object = Sim::lookupObject(name))
                object->deleteObject();
        (void)Con::evaluateText(
            "deleteVariables(\"$invPairRadius\"); deleteVariables(\"$IS_items_profile\");");
    }

    // A party of three led by the controlled player character, each with
    // its server unit and the client's ghost of it.
    void spawnParty()
    {
        ASSERT_TRUE(mPair.connect());
        const std::int32_t party = CPartySystem::get()->addParty("InvPairParty", 0);
        for (std::int32_t id = 1; id <= 3; ++id)
        {
            CCharacter& member = character(id, {std::int16_t(4 + id), 4, 0});
            member.setBodySetting(0, 1);
            RTSUnit* server = nullptr;
            mBodies.spawnOverPair(mPair, member, server, mGhosts[id - 1]);
            ASSERT_NE(mGhosts[id - 1], nullptr);
            member.setPartyID(party);
            CPartySystem::get()->addMemberToParty(id, party, 0);
        }
        mPc = mCharacters.front().get();
        mPc->setPC(true);
        CGC::get()->mControlledCharId = 1;
    }

    test::GamePair mPair;
    CCharacter* mPc = nullptr;
    RTSUnit* mGhosts[3] = {};
    std::vector<const char*> mObjects;
    CInvManager* mManager = CInvManager::get();
};

TEST_F(InventoryViewPair, TheViewsRebuiltModelWearsTheWorkingEquipment)
{
    ASSERT_NE(mData, nullptr);
    spawnParty();
    ASSERT_EQ(mPc->getClientUnit(false), mGhosts[0]);
    CGC::get()->mInCombat = true;
    mManager->ToggleInventory();
    ASSERT_TRUE(CWindowManager::get()->getWindowState(1));
    ASSERT_EQ(mManager->getParty().size(), 3u);

    auto* view = dynamic_cast<GuiObjectView*>(Sim::lookupObject("invCharView"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getModel(), mGhosts[0]->getShapeInstance()) << "the view shows the member's own unit";
    EXPECT_GT(Con::getVariableFloat("$invPairRadius", 0.0f), 0.0f);

    // The plate is put on the working copy only, as a drop in combat does.
    mManager->getWorkingCharacter()->getEquipment()[3] = CInvItem(PairPlate, 1);
    // The meshes of the shown detail have their last skinning time lowered,
    // so the new equipment's skins are drawn at the view's next frame.
    TSShapeInstance* shape = mGhosts[0]->getShapeInstance();
    ASSERT_NE(shape, nullptr);
    for (auto& mesh : shape->getMeshObjects())
        mesh.mLastTime = 10;
    mManager->restartCharAnimation();
    const TSShape& form = *shape->getShape();
    const std::int32_t subShape = form.details[std::size_t(shape->getCurrentDetail())].subShapeNum;
    const std::int32_t first = form.subShapeFirstObject[std::size_t(subShape)];
    const std::int32_t count = form.subShapeNumObjects[std::size_t(subShape)];
    ASSERT_GT(count, 0);
    for (std::int32_t i = 0; i < std::int32_t(shape->getMeshObjects().size()); ++i)
    {
        EXPECT_EQ(shape->getMeshObjects()[std::size_t(i)].mLastTime,
                  i >= first && i < first + count ? 9u : 10u)
            << i;
    }
    EXPECT_FALSE(mGhosts[0]->isMeshHidden("e_plate"));
    EXPECT_TRUE(mGhosts[0]->isMeshHidden("m_BODY_nude"));
    EXPECT_FALSE(mPc->getEquipment()[3].isSet());
    EXPECT_EQ(mGhosts[0]->getCharacter(), mPc) << "outside the rebuild the unit is the real character's";

    // Closing drops the unpaid change and dresses every member as it is.
    mManager->ToggleInventory();
    EXPECT_TRUE(mGhosts[0]->isMeshHidden("e_plate"));
    EXPECT_FALSE(mGhosts[0]->isMeshHidden("m_BODY_nude"));
    CGC::get()->mInCombat = false;
}

TEST_F(InventoryViewPair, EachStackEntryHasAnIconAndMaterialsShowNoCount)
{
    ASSERT_NE(mData, nullptr);
    spawnParty();
    // Two entries of one kind, as a list may hold them.
    for (const CInvItem& entry : {CInvItem(PairSword, 2), CInvItem(PairOre, 7), CInvItem(PairSword, 1)})
        mPc->getInventory().mItems.push_back(entry);
    mManager->ToggleInventory();
    ASSERT_TRUE(CWindowManager::get()->getWindowState(1));
    const char* expected[] = {"2", "", ""};
    for (std::size_t n = 0; n < 3; ++n)
    {
        fbItemBitmapCtrl* icon = nullptr;
        ASSERT_TRUE(Sim::findObject(("IS_item_" + std::to_string(n)).c_str(), icon)) << n;
        EXPECT_STREQ(icon->getSlotText(fbItemBitmapCtrl::BottomRight), expected[n]) << n;
    }
    EXPECT_EQ(Sim::lookupObject("IS_item_3"), nullptr);
}
} // namespace inventory_view_pair_test

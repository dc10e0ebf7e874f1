#include <gtest/gtest.h>

#include "../character/combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/gameSystems.h"
#include "qv/screens/invManager.h"

namespace inventory_screen_test
{
using namespace test;

// A party of three with the player character in control.
class InventoryScreen : public CombatGame
{
protected:
    InventoryScreen()
    {
        const std::int32_t party = CPartySystem::get()->addParty("InvScreenParty", 0);
        for (CCharacter* member : {&mPc, &mSecond, &mThird})
        {
            member->setPartyID(party);
            CPartySystem::get()->addMemberToParty(member->getID(), party, 0);
            member->setAP(2);
        }
        mPc.getInventory().add(CInvItem(CombatArmour, 1));
        mPc.getInventory().add(CInvItem(CombatSword, 1));
        CGC::get()->mControlledCharId = mPc.getID();
        (void)Con::evaluateText("$timeScale = 1;");
    }
    ~InventoryScreen() override
    {
        if (windowOpen())
            mManager->ToggleInventory();
    }

    bool windowOpen() const { return CWindowManager::get()->getWindowState(1); }
    static float timeScale() { return Con::getVariableFloat("$timeScale", -1.0f); }
    void queueArmour()
    {
        InvAction action;
        action.type = INV_ACTION_EQUIP;
        action.item = mManager->getWorkingInventory()[0];
        action.source = 0;
        action.target = ~3;
        mManager->fillSnapshot(action.snapshot, *mManager->getWorkingCharacter());
        mManager->addAction(action);
    }

    CCharacter& mPc = add(1, true);
    CCharacter& mSecond = add(2);
    CCharacter& mThird = add(3);
    CInvManager* mManager = CInvManager::get();
};

TEST_F(InventoryScreen, OpensOnTheControlledMemberAndStopsTime)
{
    (void)Con::evaluateText("apmsToggleInventory();");
    ASSERT_TRUE(windowOpen());
    EXPECT_EQ(timeScale(), 0.0f);
    ASSERT_NE(mManager->getWorkingCharacter(), nullptr);
    EXPECT_EQ(mManager->getWorkingCharacter()->getID(), mPc.getID());
    EXPECT_EQ(mManager->getParty().size(), 3u);
    EXPECT_EQ(mManager->getInvScreenActiveChar(), &mPc);

    (void)Con::evaluateText("apmsInvScreenShowPartyMember(2);");
    EXPECT_EQ(mManager->getWorkingCharacter()->getID(), mThird.getID());
    for (const char* bad : {"apmsInvScreenShowPartyMember(-1);", "apmsInvScreenShowPartyMember(99);"})
        (void)Con::evaluateText(bad);
    EXPECT_EQ(mManager->getActiveIndex(), 2);

    (void)Con::evaluateText("apmsToggleInventory();");
    EXPECT_FALSE(windowOpen());
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(mManager->getWorkingCharacter(), nullptr);
    EXPECT_EQ(mManager->getActiveIndex(), -1);
    EXPECT_EQ(CGC::get()->mControlledCharId, mThird.getID()) << "the member shown last takes control";
}

TEST_F(InventoryScreen, StaysClosedDuringADialogueOrWithoutItsCharacter)
{
    CWindowManager::get()->setWindowState(5, true);
    mManager->ToggleInventory();
    EXPECT_FALSE(windowOpen());
    CWindowManager::get()->setWindowState(5, false);

    mPc.setHP(0);
    mManager->ToggleInventory();
    EXPECT_FALSE(windowOpen());
    EXPECT_TRUE(mLog.contains("Error: CInvManager::ToggleInventory - CC not found."));
    mPc.setHP(10);

    CCharacter& stranger = add(9);
    CGC::get()->mControlledCharId = stranger.getID();
    mManager->ToggleInventory();
    EXPECT_FALSE(windowOpen());
    EXPECT_TRUE(
        mLog.contains("Warning: CInvManager::ToggleInventory - can't find inv screen active character."));
    EXPECT_EQ(mManager->getWorkingCharacter(), nullptr);
}

TEST_F(InventoryScreen, ClosingGivesBackActionPointsOnlyOutsideCombat)
{
    struct Case
    {
        bool combat, placement;
        std::int32_t points;
    };
    for (const Case c : {Case{false, false, -1}, Case{true, true, 2}})
    {
        SCOPED_TRACE(c.placement ? "placement" : "no combat");
        CGC::get()->mInCombat = c.combat;
        CGC::get()->mCombatPlacement = c.placement;
        mPc.setAP(2);
        mManager->ToggleInventory();
        mManager->ToggleInventory();
        EXPECT_EQ(mPc.getAP(), c.points < 0 ? mPc.getMaxAP() : c.points);
    }
}

TEST_F(InventoryScreen, ClosingInCombatCommitsOnlyAJournalThePointsPayFor)
{
    CGC::get()->mInCombat = true;
    for (const std::int32_t points : {1, 2})
    {
        SCOPED_TRACE(points);
        mPc.getEquipment()[3] = CInvItem();
        if (mPc.getInventory().getItemCount(CInvItem(CombatArmour, 1)) == 0)
            mPc.getInventory().add(CInvItem(CombatArmour, 1));
        mPc.setAP(points);
        mManager->ToggleInventory();
        queueArmour();
        ASSERT_EQ(mManager->getJournalCost(), 2);
        mManager->ToggleInventory();
        EXPECT_EQ(mPc.getEquipment()[3].isSet(), points == 2);
        EXPECT_EQ(mPc.getAP(), points == 2 ? 0 : 1);
    }
}
} // namespace inventory_screen_test

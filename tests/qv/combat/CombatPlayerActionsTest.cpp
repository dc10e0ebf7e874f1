#include <gtest/gtest.h>

#include <vector>

#include "combatKitGame.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "qv/pathfinder2.h"
#include "support/turnOrder.h"

namespace player_actions_test
{
using namespace test;

class CombatPlayerActions : public CombatKitGame
{
protected:
    CombatPlayerActions()
    {
        useKitAttacks();
        CPathfinder2::get()->init(64, 64);
    }
    ~CombatPlayerActions() override
    {
        CGC::get()->mInCombat = false;
        CGC::get()->mControlledCharId = -1;
        CGC::get()->mCombatTurn.mInitiativeOrder.clear();
        CGC::get()->mCombatTurn.mActiveIndex = -1;
        CGC::get()->mCombatTurn.mCurrentCharId = -1;
        CGC::get()->mCombatTurn.mTurnNumber = 0;
    }

    ControllerDouble mController;
    WindowsDouble mWindows;
};

TEST_F(CombatPlayerActions, ActionsWithoutTheirCharacterAreWarned)
{
    Con::evaluateText("apmsToggleCombat();");
    Con::evaluateText("apmsPcGoToPosition(1, 2);");
    EXPECT_TRUE(mLog.contains("Warning: capmsToggleCombat - controlled char not found."));
    EXPECT_TRUE(mLog.contains("Warning: capmsPcGoToPosition - pc not found."));
}

TEST_F(CombatPlayerActions, AFallenPlayerCharacterIsNotWalked)
{
    CCharacter& pc = fighter(1, {20, 20, 0}, KitSword, true);
    pc.setHP(0);
    ASSERT_TRUE(pc.isDead());
    // The world point of tile (20, 26) on the 64 x 64 map.
    Con::evaluateText("apmsPcGoToPosition(-11.5, -5.5);");
    EXPECT_TRUE(pc.getMovePath().empty());
    EXPECT_EQ(pc.getCmdCount(), 0u);
    EXPECT_TRUE(mLog.contains("Warning: capmsPcGoToPosition - the pc is dead."));
}

TEST_F(CombatPlayerActions, TheButtonEndsOnlyTheControlledCharactersOwnIdleTurn)
{
    CCharacter& pc = fighter(1, {20, 20, 0}, KitSword, true);
    CGC* controller = CGC::get();
    controller->mControlledCharId = 1;
    controller->mInCombat = true;
    controller->mCombatTurn.mTurnNumber = 1;
    test::setInitiativeIds(controller->mCombatTurn, {2, 1});
    // The button ends the turn of the character acting now, by its place
    // in the order {2, 1} or by a reaction, and only with nothing queued;
    // not in the first second of game time after a turn was announced (a
    // press meant for the turn before).
    const struct
    {
        const char* why;
        std::int32_t position, current;
        bool queued;
        std::int32_t msSinceTurnBegan;
        bool ends;
    } rows[] = {
        {"another's turn", 0, 2, false, -1, false},
        {"its place while another reacts", 1, 2, false, -1, false},
        {"still busy", 1, 1, true, -1, false},
        {"its own idle turn", 1, 1, false, -1, true},
        {"its own turn just begun", 1, 1, false, 100, false},
        {"its own turn begun a moment short of a second ago", 1, 1, false, 990, false},
        {"its own turn begun a second ago", 1, 1, false, 1000, true},
    };
    for (const auto& row : rows)
    {
        pc.getCombatState().lostTurn = false;
        pc.clearCmds();
        if (row.queued)
            pc.addCmd(unitCmd(unitCmd::CodeRotate, unitCmd::CategoryMovement));
        controller->mCombatTurn.mActiveIndex = row.position;
        controller->mCombatTurn.mCurrentCharId = row.current;
        controller->mTurnAnnounced = row.msSinceTurnBegan >= 0;
        controller->mTurnBeganAt = Sim::getCurrentTime();
        if (row.msSinceTurnBegan > 0)
            Sim::advanceTime(std::uint32_t(row.msSinceTurnBegan));
        Con::evaluateText("apmsToggleCombat();");
        EXPECT_EQ(pc.getCombatState().lostTurn, row.ends) << row.why;
    }
    controller->mTurnAnnounced = false;
    pc.clearCmds();
}

TEST_F(CombatPlayerActions, AWalkInCombatIsScannedForReactions)
{
    CCharacter& pc = fighter(1, {20, 20, 0}, KitSword, true);
    CCharacter& spear = fighter(2, {20, 24, 0}, KitSpear);
    hostile(spear, pc);
    spear.mNextWeaponPassive = {true};
    // The player character's own turn, opened by its first combat step.
    CGC* controller = CGC::get();
    controller->mControlledCharId = 1;
    controller->mInCombat = true;
    controller->mCombatTurn.mTurnNumber = 1;
    test::setInitiativeIds(controller->mCombatTurn, {1, 2});
    controller->mCombatTurn.mActiveIndex = 0;
    controller->mCombatTurn.mCurrentCharId = 1;
    pc.combatAiUpdate();
    ASSERT_EQ(pc.getAP(), pc.getMaxAP());
    // The world point of tile (20, 26) on the 64 x 64 map.
    Con::evaluateText("apmsPcGoToPosition(-11.5, -5.5);");
    ASSERT_FALSE(pc.getMovePath().empty());
    // The walk steers round (20, 22), where the spear would interrupt it
    // first, onto an equally long path; round (21, 23) every way costs more.
    const std::vector<MovementEvent> expected = {{21, 23, 2, MovementEvent::KindInterrupt}};
    EXPECT_EQ(pc.mMovementEvents, expected);
}
} // namespace player_actions_test

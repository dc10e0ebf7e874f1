// Who a new combat turn brings in: characters outside the fight that see an
// enemy of their own.
#include <gtest/gtest.h>

#include <vector>

#include "combatKitGame.h"
#include "console/runtime/consoleEval.h"
#include "krn_common/converterCommon.h"
#include "qv/combat/combatTurn.h"

namespace turn_sight_test
{
using namespace test;

// Each test starts in a running fight between two fighters that are hostile to each other, and the
// test then adds characters outside it. The fighters are default-initialised members, so both
// exist before the constructor body refers to them.
class CombatTurnSight : public CombatKitGame
{
protected:
    CombatTurnSight()
    {
        // With sight fixed at 10 for everyone, distance alone decides who is in range: a watcher 4
        // tiles off can see, one 20 tiles off cannot.
        Con::evaluateText("function getInitiative() { return 1; }"
                          "function getSightDist(%perception, %key) { return 10; }");
        CConverter::get()->addCreatureType(0, "Human", "humanoid");
        hostile(mPc, mEnemy);
        hostile(mEnemy, mPc);
        CGC::get()->mControlledCharId = mPc.getID();
        CGC::get()->mCombatStarterId = mPc.getID();
        CGC::get()->mInCombat = true;
    }
    // The controller is reached through CGC::get() and outlives the fixture, so the combat flag
    // and the initiative order would otherwise carry over into the next test.
    ~CombatTurnSight() override
    {
        CGC::get()->mInCombat = false;
        CGC::get()->mCombatTurn.mInitiativeOrder.clear();
    }

    ControllerDouble mController;
    WindowsDouble mWindows;
    CCharacter& mPc = fighter(1, {20, 20, 0}, KitSword, true);
    CCharacter& mEnemy = fighter(2, {20, 22, 0}, KitSword);
};

TEST_F(CombatTurnSight, ACharacterThatSeesAnEnemyJoinsWhenTheTurnOpens)
{
    struct Case
    {
        const char* what;
        TilePos at;
        bool hostile;
        bool walled;
        bool joins;
    };
    // The last two watchers stand 4 and 3 tiles from the pc, well within sight, so only the wall
    // or the missing hostility can keep them out.
    const Case cases[] = {
        {"a hostile watcher in sight", {24, 20, 0}, true, false, true},
        {"a hostile watcher out of sight distance", {20, 40, 0}, true, false, false},
        {"a hostile watcher behind a wall", {16, 20, 0}, true, true, false},
        {"a neutral watcher in sight", {20, 17, 0}, false, false, false},
    };
    std::vector<CCharacter*> watchers;
    std::int32_t id = 3;
    for (const Case& c : cases)
    {
        CCharacter& watcher = fighter(id++, c.at, KitSword);
        // Starting outside the fight makes a later isInCombat() the work of start().
        watcher.setInCombat(false);
        if (c.hostile)
            hostile(watcher, mPc);
        watchers.push_back(&watcher);
    }
    // The wall stands between the pc and the watcher west of it.
    SceneObject wall;
    wall.setObjBox(Box3F(-14.5f, -13.0f, 0.0f, -13.5f, -11.0f, 4.0f));
    wall.setTypeMask(1);
    mScene.mObjects.push_back(&wall);

    CombatTurn& turn = CGC::get()->mCombatTurn;
    turn.mTurnNumber = 2;
    turn.start();
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(watchers[i]->isInCombat(), cases[i].joins) << cases[i].what;
        EXPECT_EQ(turn.hasInitiative(watchers[i]->getID()), cases[i].joins) << cases[i].what;
        EXPECT_TRUE(watchers[i]->mEnemyList.empty()) << "the list is for the moment of the start";
    }
    // The scene holds the address of a local, so the wall has to leave the list before it goes out
    // of scope. It was pushed after the last watcher was made.
    mScene.mObjects.pop_back();
}

TEST_F(CombatTurnSight, ANewcomerLooksForTheEnemiesItSees)
{
    CCharacter& newcomer = fighter(3, {22, 20, 0}, KitSword);
    newcomer.setInCombat(false);
    hostile(newcomer, mPc);
    hostile(newcomer, mEnemy);
    // Hostile too, but 30 tiles away on both axes, so it must be missing from the list.
    CCharacter& far = fighter(4, {50, 50, 0}, KitSword);
    hostile(newcomer, far);
    // Leftover values that differ from the expected false and -1, so the checks below prove a
    // reset.
    newcomer.mSteppedBack = true;
    newcomer.mKeptTargetId = 4;
    CGC::get()->mCombatTurn.addCharacter(newcomer, false);
    std::vector<std::int32_t> seen;
    for (const EnemyEntry& entry : newcomer.mEnemyList)
        seen.push_back(entry.charId);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2}));
    EXPECT_FALSE(newcomer.mSteppedBack) << "its turn's values start afresh";
    EXPECT_EQ(newcomer.mKeptTargetId, -1);
}
} // namespace turn_sight_test

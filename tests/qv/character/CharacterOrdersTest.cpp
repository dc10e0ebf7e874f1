/*
 * Gives orders to a walker on an open one-floor map and checks them by the commands left in its
 * queue and by its stored paths. The first fixture builds the map, the path finder and the
 * controlled walker, and the second inherits all of it for orders by path, move states and angles.
 * Orders also depend on the shared controller: whether there is combat, whose turn it is and who
 * is controlled. Tests that loop over cases therefore set this state again for each case, and the
 * destructor puts it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "characterFixture.h"
#include "krn_common/gameMap.h"
#include "krn_common/unitCmd.h"
#include "qv/pathfinder2.h"
#include "support/turnOrder.h"

namespace orders_test
{
// Counts by code alone and ignores the category, so a test can name a command by its bare number,
// such as 18.
std::uint32_t countCmds(const CCharacter& character, std::int32_t code)
{
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < character.getCmdCount(); ++i)
        count += character.getCmd(i).getCode() == code ? 1u : 0u;
    return count;
}

/// An open 32 x 32 map with the walker (id 1, controlled) at (10, 10).
class CharacterOrders : public test::CharacterGame
{
protected:
    CharacterOrders()
    {
        gGameMap->setGridSize(32, 32, 1);
        gGameMap->fillPassable(0, true);
        // The size must agree with the grid set above. EXPECT is used because gtest's fatal ASSERT
        // macros cannot be used in a constructor.
        EXPECT_TRUE(CPathfinder2::get()->init(32, 32));
        mWalker.setPos({10, 10, 0}, false);
        CGC::get()->mControlledCharId = 1;
    }
    // The controller is reached through a global accessor, so the combat flag, turn order and turn
    // number that a test changed are set back to a state with no fight and nobody controlled.
    ~CharacterOrders() override
    {
        CGC& controller = *CGC::get();
        controller.mControlledCharId = -1;
        controller.mInCombat = false;
        controller.mCombatTurn.mInitiativeOrder.clear();
        controller.mCombatTurn.mTurnNumber = 0;
    }

    CCharacter& mWalker = add(1, true);
};

TEST_F(CharacterOrders, TheControlledCharacterWaitsForItsTurn)
{
    struct Case
    {
        // In turn 0 even the current character is refused. From turn 1 on, the walker (id 1) may
        // move if it is the current one, or if the order ignores turns.
        std::int32_t turnNumber;
        std::int32_t current;
        bool ignoreTurn;
        bool refused;
    };
    const Case cases[] = {
        {1, 2, false, true},
        {0, 1, false, true},
        {1, 1, false, false},
        {1, 2, true, false},
    };
    CGC& controller = *CGC::get();
    add(2, false, -1);
    controller.mInCombat = true;
    for (const Case& c : cases)
    {
        controller.mCombatTurn.mTurnNumber = c.turnNumber;
        // With the ids 1 and 2, 3 - current is the other fighter. The current one comes first, so
        // it matches the active index 0 and the current id set below.
        test::setInitiativeIds(controller.mCombatTurn, {c.current, 3 - c.current});
        controller.mCombatTurn.mActiveIndex = 0;
        controller.mCombatTurn.mCurrentCharId = c.current;
        mWalker.clearCmds();
        mWalker.setAP(20);
        // These three are set to the opposite of what is expected after the order, so the checks
        // below prove a reset, and prove it for refused orders too.
        mWalker.mCutPathToAP = false;
        mWalker.mAvoidInterrupts = false;
        mWalker.mWalkBackwards = true;
        MoveOptions options;
        options.ignoreCombatTurn = c.ignoreTurn;
        const std::int32_t answer = mWalker.MoveTo({12, 10, 0}, options);
        // MoveTo answers 0 when it refuses. The other tests here show 1 for a walk that was queued
        // and 3 for a walker already on the tile.
        EXPECT_EQ(answer == 0, c.refused) << c.turnNumber << " " << c.current << " " << c.ignoreTurn;
        EXPECT_EQ(countCmds(mWalker, unitCmd::CodeMove), c.refused ? 0u : 1u);
        // Every order leaves the one-order options as the next one expects.
        EXPECT_TRUE(mWalker.mCutPathToAP);
        EXPECT_TRUE(mWalker.mAvoidInterrupts);
        EXPECT_FALSE(mWalker.mWalkBackwards);
    }
}

TEST_F(CharacterOrders, ASecondWalkToTheNextTileKeepsOneMove)
{
    EXPECT_EQ(mWalker.MoveTo({11, 10, 0}), 1);
    ASSERT_EQ(countCmds(mWalker, unitCmd::CodeMove), 1u);
    // An unrelated command is put between two identical orders. The second order must drop it and
    // still leave one Move, not two.
    mWalker.addCmdOfType(unitCmd::CodeInteract, unitCmd::CategoryOther);
    EXPECT_EQ(mWalker.MoveTo({11, 10, 0}), 1);
    EXPECT_EQ(countCmds(mWalker, unitCmd::CodeMove), 1u);
    EXPECT_EQ(countCmds(mWalker, unitCmd::CodeInteract), 0u);
    ASSERT_EQ(mWalker.getSmoothPath().size(), 1u);
    EXPECT_EQ(mWalker.getSmoothPath()[0], (TilePoint{11, 10}));

    // Already there: nothing to walk, no order queued.
    mWalker.clearCmds();
    EXPECT_EQ(mWalker.MoveTo({10, 10, 0}), 3);
    EXPECT_EQ(mWalker.getCmdCount(), 0u);
    // A world point goes to its tile: (-5.5, -5.5) is (10, 10) on this map.
    EXPECT_EQ(mWalker.MoveTo(-5.5f, -5.5f), 3);
}

TEST_F(CharacterOrders, AWalkToABlockedTileWithARangeEndsWithinTheRange)
{
    // The goal itself is blocked while the tiles around it stay open, so the range alone decides
    // whether the walk can be made.
    gGameMap->setTilePassable(16, 10, 0, false);
    struct Case
    {
        const char* what;
        std::int32_t range;
        std::int32_t answer;
        bool walks;
    };
    const Case cases[] = {
        {"without a range the tile is out of reach", 0, 0, false},
        {"within two tiles of it serves", 2, 1, true},
    };
    for (const Case& c : cases)
    {
        mWalker.clearCmds();
        // Emptied so that the path examined below can come only from this order.
        mWalker.getMovePath().clear();
        MoveOptions options;
        options.first = c.range;
        EXPECT_EQ(mWalker.MoveTo({16, 10, 0}, options), c.answer) << c.what;
        EXPECT_EQ(countCmds(mWalker, unitCmd::CodeMove), c.walks ? 1u : 0u) << c.what;
        if (!c.walks)
            continue;
        ASSERT_FALSE(mWalker.getMovePath().empty()) << c.what;
        const TilePoint end = mWalker.getMovePath().back();
        // The distance is the sum of both axes: ending on (14, 10) or (15, 11) gives 2 and passes,
        // while (14, 11) gives 3 and fails.
        EXPECT_LE(std::abs(end.x - 16) + std::abs(end.y - 10), c.range) << c.what;
        EXPECT_FALSE(mWalker.getSmoothPath().empty()) << "the smooth path follows the new path";
    }
}

TEST_F(CharacterOrders, AWalkKeepingToTheTileCentreCarriesIt)
{
    for (const bool keep : {false, true})
    {
        mWalker.clearCmds();
        mWalker.mKeepTileCentre = keep;
        // The point carried is the centre of the tile the walker stands on, not of the goal. On
        // this map a centre is tile - 16 + 0.5, so the goal (14, 12) would give (-1.5, -3.5)
        // instead.
        ASSERT_EQ(mWalker.MoveTo({14, 12, 0}), 1);
        ASSERT_EQ(mWalker.getCmdCount(), 1u);
        const unitCmd& move = mWalker.getCmd(0);
        EXPECT_EQ(move.hasParamF(unitCmd::KeyRotateX), keep);
        if (keep)
        {
            // Tile (10, 10) of a 32 x 32 map has its centre at (-5.5, -5.5).
            EXPECT_FLOAT_EQ(move.getParamF(unitCmd::KeyRotateX), -5.5f);
            EXPECT_FLOAT_EQ(move.getParamF(unitCmd::KeyRotateY), -5.5f);
        }
    }
    mWalker.mKeepTileCentre = false;
}

TEST_F(CharacterOrders, TurnsFollowTheirModeAndPlantsNeverTurn)
{
    struct Case
    {
        std::int32_t creatureType;
        bool walking;
        // Mode 0 replaces a walk with the turn, mode 1 keeps both, and mode 2 leaves a walk alone
        // but turns a standing character. An unknown mode such as 7 queues nothing. Creature type
        // 6 gets no rotation in any of its cases, and its walk in mode 2 goes on.
        std::int32_t mode;
        std::uint32_t rotations;
        std::uint32_t moves;
    };
    const Case cases[] = {
        {0, false, 0, 1, 0}, {0, true, 0, 1, 0},  {0, true, 1, 1, 1},
        {0, true, 2, 0, 1},  {0, false, 2, 1, 0}, {0, false, 7, 0, 0},
        {6, false, 0, 0, 0}, {6, false, 1, 0, 0}, {6, true, 2, 0, 1},
    };
    for (const Case& c : cases)
    {
        mWalker.clearCmds();
        mWalker.setCreatureType(c.creatureType);
        // The Move is queued directly, without a path, because the test only looks at which
        // commands survive the turn.
        if (c.walking)
            mWalker.addCmd(unitCmd(unitCmd::CodeMove, unitCmd::CategoryMovement));
        mWalker.rotateTo(3.0f, 4.0f, c.mode);
        EXPECT_EQ(countCmds(mWalker, unitCmd::CodeRotate), c.rotations) << c.creatureType << " " << c.mode;
        EXPECT_EQ(countCmds(mWalker, unitCmd::CodeMove), c.moves) << c.creatureType << " " << c.mode;
    }
}
} // namespace orders_test

namespace orders_path_test
{
using orders_test::countCmds;

// Adds nothing to the fixture it inherits. The separate name gives these tests a suite of their
// own.
class CharacterPathOrders : public orders_test::CharacterOrders
{
};

TEST_F(CharacterPathOrders, AGivenPathIsWalkedOrShortensTheWalkUnderWay)
{
    // An empty path is refused, so it cannot start a walk without a destination.
    EXPECT_FALSE(mWalker.MoveByPath({}));
    EXPECT_TRUE(mWalker.MoveByPath({{11, 10}, {12, 10}}));
    EXPECT_EQ(countCmds(mWalker, unitCmd::CodeMove), 1u);
    EXPECT_EQ(mWalker.getMovePath().size(), 2u);

    // The walk under way ends on the tile it steps onto; its doings go.
    mWalker.getMovePath() = {{11, 10}, {12, 10}};
    // Four commands join the Move, making five. Shortening the walk must bring the queue back to
    // the Move alone, which the count of 1 below checks.
    for (const std::int32_t code : {std::int32_t(unitCmd::CodeInteract), 18, 19, 22})
        mWalker.addCmdOfType(code, unitCmd::CategoryOther);
    EXPECT_TRUE(mWalker.MoveByPath({{11, 10}}));
    EXPECT_EQ(mWalker.getCmdCount(), 1u);
    EXPECT_EQ(mWalker.getMovePath(), (std::vector<TilePoint>{{11, 10}}));

    // Elsewhere: the new path is taken, the walk goes on with one Move.
    mWalker.addCmdOfType(18, unitCmd::CategoryOther);
    // This path does not begin with the tile being stepped onto, (11, 10), so it counts as a
    // redirection. Unlike the shortening above, it leaves command 18 in the queue.
    EXPECT_TRUE(mWalker.MoveByPath({{10, 11}, {10, 12}}));
    EXPECT_EQ(countCmds(mWalker, unitCmd::CodeMove), 1u);
    EXPECT_EQ(countCmds(mWalker, 18), 1u) << "a door being bashed stays";
    EXPECT_EQ(mWalker.getMovePath().back(), (TilePoint{10, 12}));

    // In combat a walk under way is not redirected.
    CGC::get()->mInCombat = true;
    EXPECT_FALSE(mWalker.MoveByPath({{11, 11}}));
}

TEST_F(CharacterPathOrders, TheMoveStateFollowsConditionsAndTheFight)
{
    struct Case
    {
        // Combat or the run switch gives state 1. Crippled turns, a forced walk or creature type 3
        // bring it back to 0 even when both are on. Type 1 runs as the walker but not as the
        // character outside the party.
        bool inCombat;
        bool runSwitch;
        std::int32_t crippled;
        std::int32_t forcedWalk;
        std::int32_t creatureType;
        bool inParty;
        std::int32_t expected;
    };
    const Case cases[] = {
        {false, false, 0, 0, 0, true, 0}, {false, true, 0, 0, 0, true, 1}, {true, false, 0, 0, 0, true, 1},
        {true, true, 2, 0, 0, true, 0},   {true, true, 0, 1, 0, true, 0},  {true, true, 0, 0, 3, true, 0},
        {true, true, 0, 0, 1, true, 1},   {true, true, 0, 0, 1, false, 0},
    };
    CConverter::get()->addCreatureType(0, "Human", "humanoid");
    CCharacter& other = add(5, false, -1);
    for (const Case& c : cases)
    {
        CCharacter& who = c.inParty ? mWalker : other;
        CGC::get()->mInCombat = c.inCombat;
        who.setRunning(c.runSwitch);
        who.setCrippledTurns(c.crippled);
        who.mForcedWalkCounter = c.forcedWalk;
        who.setCreatureType(c.creatureType);
        // Starts from a state that no case expects, so the 0 or 1 read below must have been
        // written by updateMoveState.
        who.setMovementState(3);
        who.updateMoveState();
        EXPECT_EQ(who.getMoveState(), c.expected)
            << c.inCombat << c.runSwitch << c.crippled << c.forcedWalk << c.creatureType << c.inParty;
    }
    // The fixed state is the exception: an update must leave it as it is.
    mWalker.setMovementState(CCharacter::MoveStateFixed);
    mWalker.updateMoveState();
    EXPECT_EQ(mWalker.getMoveState(), CCharacter::MoveStateFixed);
}

TEST_F(CharacterPathOrders, AnAngleIsMeasuredFromPlusY)
{
    // The walker's tile (10, 10) has its centre at (-5.5, -5.5) on this map.
    struct Case
    {
        float degrees;
        float x;
        float y;
    };
    // The rotation target lies one unit from the centre: 0 degrees gives y = -5.5 + 1 = -4.5, and
    // 180 degrees gives -5.5 - 1 = -6.5, with x unchanged. The small tolerance allows for rounding
    // in the float trigonometry.
    for (const Case c : {Case{0.0f, -5.5f, -4.5f}, Case{180.0f, -5.5f, -6.5f}})
    {
        mWalker.clearCmds();
        mWalker.rotateToAngle(c.degrees);
        ASSERT_EQ(mWalker.getCmdCount(), 1u);
        EXPECT_NEAR(mWalker.getCmd(0).getParamF(unitCmd::KeyRotateX), c.x, 1e-4f) << c.degrees;
        EXPECT_NEAR(mWalker.getCmd(0).getParamF(unitCmd::KeyRotateY), c.y, 1e-4f) << c.degrees;
    }
}
} // namespace orders_path_test

/*
 * Checks where a knocked down character lands and what the fall does to its orders, its command
 * queue and its place in the initiative. The fixture lays out an open 20 x 20 grid with the
 * attacker at (5, 5) and the victim two tiles away at (7, 5). findKnockdownLanding is tested alone
 * against walls and directions, then Knockdown, which stores the landing as the one point of the
 * smooth path, and then onHit, which picks the point the push comes from.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "combatDoubles.h"
#include "combatFixture.h"
#include "support/turnOrder.h"

namespace knockdown_test
{
using namespace test;

/// Walls by tile; every other tile of the grid is passable.
void setWalls(const std::set<std::pair<std::int32_t, std::int32_t>>& walls)
{
    // Starting from open floor on each call keeps the walls of an earlier case from carrying over.
    gGameMap->fillPassable(0, true);
    for (const auto& [x, y] : walls)
        gGameMap->setTilePassable(x, y, 0, false);
}

class CharacterKnockdown : public CombatGame
{
protected:
    CharacterKnockdown()
    {
        gGameMap->setGridSize(20, 20, 1);
        setWalls({});
        setAttacks();
        mAttacker.setGridPosRaw({5, 5, 0});
        mVictim.setGridPosRaw({7, 5, 0});
        mVictim.setHP(30);
        mAttacker.getEquipment()[6] = CInvItem(CombatSword, 1);
    }

    /// The world centre of a tile of the 20 x 20 grid.
    static Point3F centre(std::int32_t x, std::int32_t y)
    {
        // World zero lies in the middle of the grid, between tiles 9 and 10: tile 5 has its centre
        // at 5 - 10 + 0.5 = -4.5.
        return Point3F(float(x - 10) + 0.5f, float(y - 10) + 0.5f, 0.0f);
    }

    ControllerDouble mController;
    WindowsDouble mWindows;
    AudioDouble mAudio;
    CCharacter& mAttacker = add(1);
    CCharacter& mVictim = add(5);
};

TEST_F(CharacterKnockdown, TheFlightStopsAtTheFirstBlockedTile)
{
    struct Case
    {
        const char* name;
        TilePos victim;
        TilePoint from;
        // Counted from the victim's tile, not from the tile the blow comes from.
        std::int32_t flyLength;
        std::set<std::pair<std::int32_t, std::int32_t>> walls;
        TilePoint landing;
    };
    // The flight runs in steps of one tile away from the blow: from (5, 5) against (7, 5) the step
    // is (1, 0), so length 2 ends on tile 9. It stops before the first wall and at the map edge.
    // The edge also has to bound the largest int32 length, since 7 plus that length would
    // overflow. A blow from the victim's own tile has no direction and leaves it in place.
    const Case cases[] = {
        {"open floor", {7, 5, 0}, {5, 5}, 2, {}, {9, 5}},
        {"wall on the second tile", {7, 5, 0}, {5, 5}, 2, {{9, 5}}, {8, 5}},
        {"wall right behind", {7, 5, 0}, {5, 5}, 3, {{8, 5}}, {7, 5}},
        {"a wall past a gap does not matter once blocked", {7, 5, 0}, {5, 5}, 3, {{8, 5}, {10, 5}}, {7, 5}},
        {"fly length 0", {7, 5, 0}, {5, 5}, 0, {}, {7, 5}},
        {"pushed off the map's edge", {18, 5, 0}, {17, 5}, 3, {}, {19, 5}},
        {"a flight longer than the map", {7, 5, 0}, {5, 5}, 2147483647, {}, {19, 5}},
        {"pushed into the corner", {0, 0, 0}, {1, 1}, 2, {}, {0, 0}},
        {"diagonal", {7, 5, 0}, {6, 4}, 1, {}, {8, 6}},
        {"toward -y", {7, 5, 0}, {7, 6}, 2, {}, {7, 3}},
        {"blow from its own tile", {7, 5, 0}, {7, 5}, 3, {}, {7, 5}},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        setWalls(entry.walls);
        mVictim.setGridPosRaw(entry.victim);
        const TilePoint landing =
            mVictim.findKnockdownLanding(centre(entry.from.x, entry.from.y), entry.flyLength);
        EXPECT_EQ(landing.x, entry.landing.x);
        EXPECT_EQ(landing.y, entry.landing.y);
    }
}

TEST_F(CharacterKnockdown, AFallClearsTheOrdersAndQueuesTheFlight)
{
    CGC& controller = *CGC::get();
    controller.mCombatTurn.mTurnNumber = 2;
    test::setInitiativeIds(controller.mCombatTurn, {5, 1, 3});
    controller.mCombatTurn.mActiveIndex = 1;
    // The victim gets a target, an aimed tile, a path and a queued command, so that the checks
    // below can see each of them go.
    mVictim.setCombatTarget(1);
    mVictim.mTargetTile = {9, 9, 0};
    mVictim.mAreaAttackDir = 4;
    mVictim.getMovePath() = {{8, 8}};
    mVictim.addCmdOfType(16, unitCmd::CategoryOther);
    mVictim.getEquipment()[6] = CInvItem(CombatSword, 1);
    UnitDouble body;
    mVictim.setClientUnit(&body);

    // The blow from (5, 5) with length 1 carries the victim from tile 7 to 8. The last argument is
    // 0, yet knockdownTurns ends up at 1.
    mVictim.Knockdown(centre(5, 5), true, 1, 0);
    // body is a local, so the victim has to drop its pointer before it goes out of scope.
    mVictim.setClientUnit(nullptr);

    const CombatState& state = mVictim.getCombatState();
    EXPECT_EQ(state.knockdownTurns, 1);
    EXPECT_EQ(state.knockdownAnim, 1);
    EXPECT_EQ(mVictim.getMoveState(), CCharacter::MoveStateFixed);
    EXPECT_TRUE(mVictim.getMovePath().empty());
    ASSERT_EQ(mVictim.getSmoothPath().size(), 1u);
    EXPECT_EQ(mVictim.getSmoothPath()[0].x, 8);
    EXPECT_EQ(mVictim.getSmoothPath()[0].y, 5);
    EXPECT_EQ(mVictim.getCombatTarget(), nullptr);
    EXPECT_EQ(mVictim.mTargetTile, (TilePos{-1, -1, -1})) << "the aim at a tile goes too";
    EXPECT_EQ(mVictim.mAreaAttackDir, 0);
    // The earlier command of type 16 is gone. p0 repeats the second argument of Knockdown, 1 for
    // true and 0 for false.
    EXPECT_EQ(queuedCommands(mVictim), (CallLog{"0/1 p0=1", "12/4"}));
    EXPECT_EQ(body.mCalls, CallLog{"hideWeapon 200"});
    // It had not acted yet: it acts last, and the one acting keeps its turn.
    EXPECT_EQ(controller.mCombatTurn.getInitiativeIds(), (std::vector<std::int32_t>{1, 3, 5}));
    // Character 1 was active at index 1. Moving 5 from the front to the end shifts it to index 0,
    // and the active index has to follow.
    EXPECT_EQ(controller.mCombatTurn.mActiveIndex, 0);
    EXPECT_TRUE(
        mLog.contains("Warning: CombatTurn::moveInitiativeToEnd - a character who already had his turn is "
                      "moved to an end."));

    // Lying already: a second blow changes nothing, not even the path.
    mVictim.Knockdown(centre(9, 5), false, 3, 4);
    // The victim is still down, so the new length 3 and turn count 4 are ignored.
    EXPECT_EQ(state.knockdownTurns, 1);
    EXPECT_EQ(state.knockdownAnim, 1);
    EXPECT_EQ(mVictim.getSmoothPath()[0].x, 8);
    EXPECT_EQ(mVictim.getCmdCount(), 2u);
}

TEST_F(CharacterKnockdown, OneWhoActedThisTurnKeepsItsPlace)
{
    CGC& controller = *CGC::get();
    controller.mCombatTurn.mTurnNumber = 3;
    test::setInitiativeIds(controller.mCombatTurn, {5, 1});
    controller.mCombatTurn.mActiveIndex = 1;
    // An actedTurn equal to mTurnNumber marks the victim as done for this turn, which leaves the
    // order 5, 1 as it was.
    mVictim.getCombatState().actedTurn = 3;
    mVictim.Knockdown(centre(5, 5), false, 0, 2);
    EXPECT_EQ(controller.mCombatTurn.getInitiativeIds(), (std::vector<std::int32_t>{5, 1}));
    EXPECT_EQ(mVictim.getCombatState().knockdownTurns, 2);
    EXPECT_EQ(mVictim.getCombatState().knockdownAnim, 0);
    EXPECT_EQ(queuedCommands(mVictim), (CallLog{"0/1 p0=0", "12/4"}));
}

TEST_F(CharacterKnockdown, ADrawnFlightGoesNoFartherThanThreeTiles)
{
    for (std::int32_t round = 0; round < 8; ++round)
    {
        // A character that is still down ignores further blows, so the counter is reset to get a
        // new draw in each round.
        mVictim.getCombatState().knockdownTurns = 0;
        // A length of -1 asks for a drawn one. From tile 7 the bounds 7 to 10 allow a flight of 0
        // to 3 tiles.
        mVictim.Knockdown(centre(5, 5), true, -1, 1);
        ASSERT_EQ(mVictim.getSmoothPath().size(), 1u);
        const TilePoint landing = mVictim.getSmoothPath()[0];
        EXPECT_EQ(landing.y, 5);
        EXPECT_GE(landing.x, 7);
        EXPECT_LE(landing.x, 10);
    }
}

TEST_F(CharacterKnockdown, AHitPushesAwayFromTheAttackerOrTheBlast)
{
    // Attack 1 has no tags: the knockdown is a push, not a feint's fall.
    HitData hit;
    hit.attacker = &mAttacker;
    hit.weapon = CInvItem(CombatSword, 1);
    hit.attackIndex = 1;
    hit.knockdownTurns = 2;
    hit.knockbackDistance = 1;
    mVictim.onHit(hit, true);
    ASSERT_EQ(mVictim.getSmoothPath().size(), 1u);
    EXPECT_EQ(mVictim.getSmoothPath()[0].x, 8);
    EXPECT_EQ(mVictim.getSmoothPath()[0].y, 5);
    EXPECT_EQ(mVictim.getCombatState().knockdownTurns, 2);

    // A black-powder charge pushes away from the tile it went off on.
    CCharacter& blasted = add(6);
    blasted.setHP(30);
    blasted.setGridPosRaw({7, 5, 0});
    // The copy keeps the attacker, the turn count and the distance, so the attacker remains
    // available as the source of the push. The blow goes to a new character, because one already
    // down would not be pushed again.
    HitData blast = hit;
    blast.weapon = CInvItem(CombatBomb, 1);
    // The blast tile (7, 6) lies on the +y side of the victim, so the flight ends at (7, 4); a
    // push from the attacker would end at (8, 5).
    blast.targetTile[0] = 7;
    blast.targetTile[1] = 6;
    blast.targetTile[2] = 0;
    blasted.onHit(blast, true);
    ASSERT_EQ(blasted.getSmoothPath().size(), 1u);
    EXPECT_EQ(blasted.getSmoothPath()[0].x, 7);
    EXPECT_EQ(blasted.getSmoothPath()[0].y, 4);

    // A charge whose tile is off the map pushes from the attacker again.
    CCharacter& stray = add(7);
    stray.setHP(30);
    stray.setGridPosRaw({7, 5, 0});
    // Column 40 is outside the 20 tiles of the grid, so the push comes from (5, 5) and ends at (8,
    // 5).
    blast.targetTile[0] = 40;
    stray.onHit(blast, true);
    ASSERT_EQ(stray.getSmoothPath().size(), 1u);
    EXPECT_EQ(stray.getSmoothPath()[0].x, 8);
    EXPECT_EQ(stray.getSmoothPath()[0].y, 5);
}
} // namespace knockdown_test

namespace knockdown_test
{
// Confirms the helper that the landing cases rely on: setWalls takes its pairs as x, y, blocks (3,
// 4) and leaves (4, 4) open.
TEST_F(CharacterKnockdown, WallsAreTheTilesThatAreNotPassable)
{
    setWalls({{3, 4}});
    EXPECT_FALSE(gGameMap->getPassability(3, 4, 0));
    EXPECT_TRUE(gGameMap->getPassability(4, 4, 0));
}
} // namespace knockdown_test

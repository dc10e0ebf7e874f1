// Party members following the controlled character: closing up behind a
// standing member and staying queued, the jump to the formation place,
// steering round an impassable tile, the leader's own tile, the pause while
// the game is not running, the pace of the one ahead and the failures that
// end the command.
#include "qv/units/rtsUnit.h"
#include "qv/units/unitBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "krn_common/gameMap.h"
#include "krn_common/unitCmd.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace unit_follow_test
{
// The distance of one walking tick: the datablock's walkSpeed of 1.5 units a second times a tick
// of 0.032 seconds, which is 0.048 units. Change it together with the walkSpeed given in the
// fixture.
constexpr float kTickStep = 1.5f * 0.032f;
constexpr std::int32_t kParty = 7;
// The shared start of the failure warnings. A case appends its reason to it, or looks for it alone
// to show that the command ended without a warning.
constexpr const char* kFailure =
    "Warning: RTSUnit::handleMovementCmds - CMD_MOVE_SHADOW_FOLLOW command failed, ";

std::string followerShapeBytes()
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

// Distance on the ground plane only; a difference in height does not count.
float apart(const RTSUnit& a, const RTSUnit& b)
{
    return std::hypot(a.getPosition().x - b.getPosition().x, a.getPosition().y - b.getPosition().y);
}

// Drives followers on a grid of 10 by 10 tiles centred on the world origin. Tile (x, y) has its
// centre at (x - 4.5, y - 4.5), so tile (5, 4) lies at (0.5, -0.5) and tile (2, 5) at (-2.5, 0.5).
// Most tests call the movement handler by hand, one call for one tick; the last two run a
// connected server and client instead.
class UnitFollow : public ::testing::Test
{
protected:
    UnitFollow()
    {
        mData = mBodies.define(mFolder, "follower.dts", followerShapeBytes(), "FollowerBody",
                               "walkSpeed = 1.5; runSpeed = 3.0;");
        // Ties creature type 0, which person() gives everyone, to the datablock defined above.
        CConverter::get()->addCreatureType(0, "Human", "FollowerBody");
        gGameMap->setGridSize(10, 10, 1);
        test::setBlockedTiles({});
        Con::setVariable("$Qel::GameRunning", "1");
        CGC::get()->mPartyFollowMode = true;
    }
    ~UnitFollow() override
    {
        // The controller is a singleton that outlives the fixture and holds plain pointers to the
        // characters, so it must forget them before mCharacters frees them.
        CGC* controller = CGC::get();
        controller->mCharacters.clear();
        controller->mPartyFollowMode = false;
        controller->mControlledCharId = -1;
        // The script proxies are deleted here because the destructor body runs before the members
        // go, while the kernel and the script engine still exist.
        for (const auto& made : mCharacters)
            if (SimObject* proxy = made->getScriptObject())
                proxy->deleteObject();
        Con::setVariable("$Qel::GameRunning", "");
    }

    /// A new case of a table: no characters, nobody controlled, an empty
    /// grid and the party following.
    void freshCase()
    {
        // Only the controller forgets the earlier characters. They and their ghosts stay alive
        // until the fixture ends, so references from an earlier case stay valid, and the same ids
        // can be used again.
        CGC* controller = CGC::get();
        controller->mCharacters.clear();
        // With -1 the next person() becomes the controlled leader, so this has to run before a
        // case makes its members.
        controller->mControlledCharId = -1;
        controller->mPartyFollowMode = true;
        gGameMap->setGridSize(10, 10, 1);
        test::setBlockedTiles({});
    }

    /// A party member on the tile, not yet on the map; the first one made
    /// is the controlled leader.
    CCharacter& person(std::int32_t id, const TilePos& tile, std::int32_t party = kParty)
    {
        // Held by unique_ptr so that the returned references survive the growth of the vector.
        mCharacters.push_back(std::make_unique<CCharacter>());
        CCharacter& made = *mCharacters.back();
        made.setID(id);
        made.setHP(10);
        made.setName("Follower");
        made.setCreatureType(0);
        made.setPartyID(party);
        made.setGridPosRaw(tile);
        // State 3 is the standing one these tests expect after arrival or failure; a walking
        // leader is given state 0.
        made.setMovementState(3);
        made.setRunning(false);
        CGC* controller = CGC::get();
        if (controller->mControlledCharId == -1)
        {
            controller->mControlledCharId = id;
            made.setPC(true);
        }
        return made;
    }

    /// A party member with a ghost standing on its tile.
    CCharacter& member(std::int32_t id, const TilePos& tile, std::int32_t party = kParty)
    {
        CCharacter& made = person(id, tile, party);
        // Added to the controller's list by hand, because person() leaves that out. On the
        // connected pair addCharacter takes this place.
        CGC::get()->mCharacters.push_back(&made);
        made.setPos(tile, false);
        test::BodyUnit* ghost = mBodies.make(id, true);
        made.setClientUnit(ghost);
        // Needs the tile set above, since the ghost takes its world position from the character's
        // grid position.
        ghost->setPosFromCharGridPos();
        return made;
    }

    /// A follow command at the head of the queue; walking from where the
    /// member stands instead of its formation place with stay.
    static void follow(CCharacter& who, bool stay)
    {
        unitCmd command(unitCmd::CodeShadowFollow, unitCmd::CategoryMovement);
        if (stay)
            command.setParam(unitCmd::KeyShadowFollow, 1);
        who.addCmd(command);
    }

    // Dereferences the client unit without a check, so the character must have one. Cases that
    // take a unit away tick another character.
    static RTSUnit& unitOf(const CCharacter& who) { return *who.getClientUnit(false); }

    /// The member's server unit on the connected local pair; null when the
    /// game could not make it.
    RTSUnit* onPair(CCharacter& who)
    {
        RTSUnit* server = CGC::get()->addCharacter(who, false);
        if (server)
            mBodies.own(server);
        return server;
    }

    static void tick(CCharacter& who)
    {
        // Calls the handler directly with the unit's present position. No simulation time passes,
        // so tests can count ticks exactly.
        RTSUnit& unit = unitOf(who);
        unit.handleMovementCmds(unit.getPosition(), who);
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CGameSystems mSystems;
    test::MountedFolder mFolder{"unitfollow"};
    RTSUnitData* mData = nullptr;
    std::vector<std::unique_ptr<CCharacter>> mCharacters;
    // Declared after the characters, so the units are destroyed before the characters they refer
    // to.
    test::UnitBodies mBodies;
};

TEST_F(UnitFollow, BehindAStandingMemberAFollowerClosesToOneUnitAndStaysQueued)
{
    ASSERT_NE(mData, nullptr);
    // Both stand in row 5, the leader at x 3.5 and the walker at x -2.5, so the walk is six units
    // along +x.
    CCharacter& leader = member(40, {8, 5, 0});
    CCharacter& walker = member(41, {2, 5, 0});
    follow(walker, true);
    RTSUnit& unit = unitOf(walker);
    const Point3F start = unit.getPosition();

    // The first tick only turns it towards the leader.
    tick(walker);
    EXPECT_EQ(unit.getPosition(), start);
    // Facing is measured from +y towards +x, so looking along +x is a quarter turn, pi / 2.
    EXPECT_NEAR(unit.mFacing, 1.5707964f, 1e-5f);
    EXPECT_EQ(gGameMap->getOccupant(2, 5, 0).type, CGameMap::OccupantNone) << "a follower holds no tile";

    // The second plans a step at its own pace, the third walks it.
    tick(walker);
    EXPECT_EQ(unit.getPosition(), start);
    // Float parameter 8 holds the length of the planned step. It is there while the follower has a
    // step to walk and gone once it has arrived, which is what the loops below wait for.
    EXPECT_NEAR(walker.getCmd(0).getParamF(8), kTickStep, 1e-6f);
    tick(walker);
    EXPECT_NEAR(unit.getPosition().x, start.x + kTickStep, 1e-5f);

    // Starts at 3 for the ticks already run, so that it can be compared with the command's own
    // count. Five units at 0.048 a tick take about 105 steps, and the limit of 200 only stops a
    // follower that never arrives.
    std::int32_t ticks = 3;
    while (walker.getCmd(0).hasParamF(8) && ticks < 200)
    {
        tick(walker);
        ++ticks;
    }
    ASSERT_LT(ticks, 200);
    const Point3F closed = unit.getPosition();
    EXPECT_NEAR(apart(unit, unitOf(leader)), 1.0f, 5e-5f);
    // Stricter than the line above: rounded to four decimals, the gap must be exactly 1.
    EXPECT_EQ(std::round(apart(unit, unitOf(leader)) * 10000.0f), 10000.0f);
    EXPECT_NEAR(closed.y, start.y, 1e-5f);
    // One unit short of the leader's x of 3.5 is 2.5, which lies in tile 5 + 2 = 7.
    EXPECT_EQ(walker.getGridPos2D(), (TilePoint{7, 5}));
    EXPECT_EQ(walker.getMovementState(), 3);

    // Arrived, it stands and keeps its command.
    for (std::int32_t i = 0; i < 20; ++i)
        tick(walker);
    ASSERT_EQ(walker.getCmdCount(), 1u);
    EXPECT_EQ(walker.getCmd(0).getCode(), unitCmd::CodeShadowFollow);
    // The count goes up on standing ticks too, so twenty idle ticks add twenty.
    EXPECT_EQ(walker.getCmd(0).mClientExecCount, std::uint32_t(ticks + 20));
    EXPECT_FALSE(walker.getCmd(0).hasParamF(8));
    EXPECT_EQ(unit.getPosition(), closed);
}

TEST_F(UnitFollow, FarFromItsPlaceAFollowerIsSetThereOnItsFirstTick)
{
    ASSERT_NE(mData, nullptr);
    // The leader faces +y, so its first place is the tile straight behind it.
    const Point3F place(0.5f, -0.5f, 0.0f);
    // The unit is put at "from" by hand after member() has placed it on its tile. The first case
    // starts three units from the place and jumps; the second is 0.04 units off and must stay
    // where it is, not snap to the centre.
    struct Case
    {
        const char* name;
        TilePos tile;
        Point3F from;
        Point3F expected;
        TilePoint expectedTile;
    };
    const Case cases[] = {
        {"three tiles off", {5, 1, 0}, {0.5f, -3.5f, 0.0f}, place, {5, 4}},
        {"within five arrival radii", {5, 4, 0}, {0.54f, -0.5f, 0.0f}, {0.54f, -0.5f, 0.0f}, {5, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        freshCase();
        member(50, {5, 5, 0});
        CCharacter& walker = member(51, c.tile);
        follow(walker, false);
        RTSUnit& unit = unitOf(walker);
        unit.setPosition(c.from, Point3F(0.0f, 0.0f, 3.0f));
        // A facing that is wrong in both cases, so that the turn can be seen.
        unit.mFacing = 3.0f;
        unit.handleMovementCmds(c.from, walker);
        EXPECT_NEAR(unit.getPosition().x, c.expected.x, 1e-5f);
        EXPECT_NEAR(unit.getPosition().y, c.expected.y, 1e-5f);
        EXPECT_EQ(walker.getGridPos2D(), c.expectedTile);
        // The previous tile is the new one as well, so the jump does not leave a move between two
        // tiles behind.
        EXPECT_EQ(walker.getPrevGridPos2D(), c.expectedTile);
        EXPECT_EQ(gGameMap->getOccupant(c.tile.x, c.tile.y, 0).type, CGameMap::OccupantNone);
        // The x difference comes first because facing starts at +y. In the first case it is
        // atan2(0, 1) = 0. In the second, atan2(-0.04, 1) is about -0.04, which the next step
        // brings into the range from 0 to 2 pi as about 6.243.
        float towardsLeader = std::atan2(0.5f - c.expected.x, 0.5f - c.expected.y);
        if (towardsLeader < 0.0f)
            towardsLeader += 6.2831855f;
        EXPECT_NEAR(unit.mFacing, towardsLeader, 1e-5f) << "turned at once towards the leader";
        EXPECT_EQ(walker.getCmdCount(), 1u);
    }
}

TEST_F(UnitFollow, AFollowerSteersRoundAnImpassableTileAndEndsTheDetourOncePast)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& leader = member(60, {8, 5, 0});
    CCharacter& walker = member(61, {2, 5, 0});
    // Tile (5, 5) covers 0 to 1 on both axes, and the straight way at y 0.5 runs through its
    // middle.
    gGameMap->setTilePassable(5, 5, 0, false);
    follow(walker, true);
    RTSUnit& unit = unitOf(walker);

    bool detoured = false;
    bool entered = false;
    std::int32_t ticks = 0;
    // Stays -1 until the first tick after a detour on which the command no longer carries one.
    std::int32_t detourEnd = -1;
    // The first three ticks run unconditionally: the first only turns the follower, so parameter 8
    // is not there yet and the loop would stop at once.
    while (ticks < 400 && (ticks < 3 || walker.getCmd(0).hasParamF(8)))
    {
        tick(walker);
        ++ticks;
        const Point3F at = unit.getPosition();
        // The edges count as inside, so even touching the tile's border fails the test.
        entered = entered || (at.x >= 0.0f && at.x <= 1.0f && at.y >= 0.0f && at.y <= 1.0f);
        // Parameter 25 marks a detour in progress. Float parameters 10 and 11 come with it and
        // must be gone when it ends.
        const bool onDetour = walker.getCmd(0).hasParam(25);
        if (onDetour)
        {
            detoured = true;
            EXPECT_TRUE(walker.getCmd(0).hasParamF(10));
            EXPECT_TRUE(walker.getCmd(0).hasParamF(11));
        }
        else if (detoured && detourEnd < 0)
            detourEnd = ticks;
    }
    ASSERT_LT(ticks, 400);
    EXPECT_TRUE(detoured);
    EXPECT_FALSE(entered) << "never inside the impassable tile";
    EXPECT_GT(detourEnd, 0) << "the detour ends once the tile is passed";
    EXPECT_FALSE(walker.getCmd(0).hasParam(25));
    EXPECT_FALSE(walker.getCmd(0).hasParamF(10));
    EXPECT_NEAR(apart(unit, unitOf(leader)), 1.0f, 5e-5f);
    EXPECT_EQ(walker.getCmdCount(), 1u);
}

TEST_F(UnitFollow, TheImpassableTileUnderTheLeaderIsNoObstacle)
{
    ASSERT_NE(mData, nullptr);
    struct Case
    {
        const char* name;
        bool leaderRecorded;
        bool detour;
    };
    const Case cases[] = {
        {"the leader stands on it", true, false},
        {"nobody recorded on it", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        freshCase();
        // Blocks the leader's own tile before the leader is made. What differs between the two
        // cases is whether the map records somebody on it.
        test::setBlockedTiles({{8, 5}});
        CCharacter& leader = member(70, {8, 5, 0});
        leader.setMovementState(0);
        if (!c.leaderRecorded)
            gGameMap->clearOccupant(8, 5, 0);
        CCharacter& walker = member(71, {4, 5, 0});
        follow(walker, true);
        RTSUnit& unit = unitOf(walker);
        bool detoured = false;
        bool sideways = false;
        for (std::int32_t i = 0; i < 30; ++i)
        {
            tick(walker);
            detoured = detoured || walker.getCmd(0).hasParam(25);
            // Both stand in row 5, whose centre line is y 0.5, so leaving that line means steering
            // round something.
            sideways = sideways || std::fabs(unit.getPosition().y - 0.5f) > 1e-4f;
        }
        EXPECT_EQ(detoured, c.detour);
        EXPECT_EQ(sideways, c.detour);
        // They start four units apart. Two of the thirty ticks go to turning and planning; the
        // other 28, even at 0.048 units each, cover 1.34 on a straight line and leave about 2.66.
        EXPECT_LT(apart(unit, unitOf(leader)), 3.0f) << "it walked towards the leader";
    }
}

TEST_F(UnitFollow, WhileTheGameIsNotRunningTheCommandWaitsUncounted)
{
    ASSERT_NE(mData, nullptr);
    member(80, {5, 5, 0});
    CCharacter& walker = member(81, {5, 1, 0});
    // Without stay the first tick would set the walker at its place at once, so an unchanged
    // position shows that nothing ran.
    follow(walker, false);
    const Point3F before = unitOf(walker).getPosition();
    Con::setVariable("$Qel::GameRunning", "0");
    tick(walker);
    tick(walker);
    ASSERT_EQ(walker.getCmdCount(), 1u);
    EXPECT_EQ(walker.getCmd(0).mClientExecCount, 0u);
    EXPECT_EQ(unitOf(walker).getPosition(), before);

    Con::setVariable("$Qel::GameRunning", "1");
    tick(walker);
    // The waiting ticks did not use up the first one: the count is now 1 and the jump from y -3.5
    // to -0.5 still happens.
    EXPECT_EQ(walker.getCmd(0).mClientExecCount, 1u);
    EXPECT_NEAR(unitOf(walker).getPosition().y, -0.5f, 1e-5f) << "now at its place";
}

TEST_F(UnitFollow, AFollowerKeepsThePaceOfTheOneAheadScaledByItsDistance)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& leader = member(90, {5, 7, 0});
    leader.setMovementState(0);
    CCharacter& first = member(91, {5, 5, 0});
    CCharacter& second = member(92, {5, 3, 0});
    follow(first, true);
    follow(second, true);
    // Two rounds, one to turn and one to plan, so nobody has moved yet and the gaps are still two
    // units. The first follower must go before the second, which reads the step planned ahead of
    // it in the same round.
    for (std::int32_t i = 0; i < 2; ++i)
    {
        tick(first);
        tick(second);
    }
    // Two units behind a walking leader: twice its step; the next one
    // takes the first follower's step as its pace.
    EXPECT_NEAR(first.getCmd(0).getParamF(8), 2.0f * kTickStep, 1e-5f);
    // The factors multiply down the line: 0.048 for the leader, 0.096 for the first follower and
    // 0.192 for the second.
    EXPECT_NEAR(second.getCmd(0).getParamF(8), 2.0f * 2.0f * kTickStep, 1e-5f);

    // Running with the leader.
    leader.setRunning(true);
    // The running flag is taken over from the leader on the next tick, when it is set and when it
    // is cleared.
    tick(first);
    EXPECT_TRUE(first.isRunning());
    leader.setRunning(false);
    tick(first);
    EXPECT_FALSE(first.isRunning());
}

TEST_F(UnitFollow, OnItsFirstTickAFollowerFacesThePlaceOfAMemberAheadThatHasNotStarted)
{
    ASSERT_NE(mData, nullptr);
    // World positions: the leader at (0.5, 3.5), the first follower at (-1.5, 2.5) and the second
    // at (0.5, 0.5). The first one's place behind the leader is (0.5, 2.5), due +y of the second,
    // hence a facing of 0.
    member(130, {5, 8, 0});
    CCharacter& first = member(131, {3, 7, 0});
    CCharacter& second = member(132, {5, 5, 0});
    follow(first, true);
    follow(second, true);
    // The first one's place is straight ahead of the second one, the first
    // one itself to the left.
    tick(second);
    EXPECT_NEAR(unitOf(second).mFacing, 0.0f, 1e-5f);

    tick(first);
    // Setting the count back to 0 makes the next tick a first tick again, so both facings come
    // from the same rule.
    second.getCmd(0).mClientExecCount = 0;
    tick(second);
    // From the second to the first follower is (-2, 2); atan2(-2, 2) is -pi / 4, which becomes 7
    // pi / 4 = 5.4978.
    EXPECT_NEAR(unitOf(second).mFacing, 5.4977870f, 1e-5f) << "started: the member itself";
}

TEST_F(UnitFollow, AFollowThatCannotGoOnEndsWithItsReason)
{
    ASSERT_NE(mData, nullptr);
    // A null warning stands for an end without a message: the command goes, but that is not
    // reported as a failure.
    struct Case
    {
        const char* name;
        const char* warning;
    };
    const Case cases[] = {
        {"follow mode off", nullptr},
        {"no controlled character", "no leader char to follow."},
        {"the follower leads", nullptr},
        {"the leader has no unit", "no leader unit to follow."},
        {"another party", "no leading char to follow."},
        {"the one ahead has no unit", "no leading unit to follow."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        freshCase();
        CGC* controller = CGC::get();
        // Copied into a std::string so that the comparisons below are by text and not by pointer.
        const std::string name = c.name;
        CCharacter& leader = member(100, {5, 8, 0});
        CCharacter& ahead = member(101, {5, 6, 0});
        CCharacter& walker = member(102, {5, 4, 0}, name == "another party" ? kParty + 1 : kParty);
        follow(walker, false);
        // Set to walking and running first, so that the standing state and the cleared flag below
        // must come from the failure.
        walker.setMovementState(0);
        walker.setRunning(true);
        if (name == "follow mode off")
            controller->mPartyFollowMode = false;
        else if (name == "no controlled character")
            controller->mControlledCharId = 99;
        else if (name == "the follower leads")
            controller->mControlledCharId = 102;
        else if (name == "the leader has no unit")
            leader.setClientUnit(nullptr);
        else if (name == "the one ahead has no unit")
            ahead.setClientUnit(nullptr);
        // Capture starts after the setup, so the messages checked are those of the one tick.
        test::LogCapture log;
        tick(walker);
        EXPECT_EQ(walker.getCmdCount(), 0u);
        EXPECT_EQ(walker.getMovementState(), 3);
        EXPECT_FALSE(walker.isRunning());
        if (c.warning)
        {
            EXPECT_TRUE(log.contains(std::string(kFailure) + c.warning));
        }
        else
        {
            EXPECT_FALSE(log.contains(kFailure));
        }
    }
}
TEST_F(UnitFollow, TheCivilStepQueuesOneFollowForAMemberWithoutACivilAi)
{
    ASSERT_NE(mData, nullptr);
    struct Case
    {
        const char* name;
        std::size_t queued;
    };
    const Case cases[] = {
        {"a member behind the leader", 1}, {"follow mode off", 0},
        {"the controlled character", 0},   {"another party", 0},
        {"a civil AI of its own", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        freshCase();
        CGC* controller = CGC::get();
        const std::string name = c.name;
        CCharacter& leader = member(110, {5, 8, 0});
        CCharacter& walker = member(111, {5, 6, 0}, name == "another party" ? kParty + 1 : kParty);
        if (name == "follow mode off")
            controller->mPartyFollowMode = false;
        else if (name == "the controlled character")
        {
            // The first character made got the player flag from person(), so it is taken away
            // before the walker becomes the controlled one.
            leader.setPC(false);
            walker.setPC(true);
            controller->mControlledCharId = 111;
        }
        else if (name == "a civil AI of its own")
            walker.setCivilAiNames("villager", "villagerThink", "villagerSignal");
        // Called twice on purpose: the second call must find the follow already queued and not add
        // another.
        walker.civilAiUpdate();
        walker.civilAiUpdate();
        ASSERT_EQ(walker.getCmdCount(), c.queued);
        if (c.queued)
        {
            EXPECT_EQ(walker.getCmd(0).getCode(), unitCmd::CodeShadowFollow);
            EXPECT_EQ(walker.getCmd(0).getCategory(), unitCmd::CategoryMovement);
        }
    }
}
TEST_F(UnitFollow, OnTheLocalPairAnArmedMemberTrailsTheWalkingLeader)
{
    ASSERT_NE(mData, nullptr);
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    // Made with person() and not member(), because addCharacter makes the server units here and
    // the ghosts come over the connection.
    CCharacter& leader = person(120, {2, 5, 0});
    CCharacter& walker = person(121, {2, 3, 0});
    RTSUnit* leaderServer = onPair(leader);
    RTSUnit* walkerServer = onPair(walker);
    ASSERT_NE(leaderServer, nullptr);
    ASSERT_NE(walkerServer, nullptr);
    pair.server->activateGhosting();
    RTSUnit* leaderGhost = pair.ghostOf<RTSUnit>(leaderServer);
    RTSUnit* walkerGhost = pair.ghostOf<RTSUnit>(walkerServer);
    ASSERT_NE(leaderGhost, nullptr);
    ASSERT_NE(walkerGhost, nullptr);

    // The leader goes from tile (2, 5) to (7, 5). The smooth path needs only the end, as the way
    // is straight.
    leader.getMovePath() = {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}};
    leader.getSmoothPath() = {{7, 5}};
    leader.setMovementState(0);
    unitCmd walk(unitCmd::CodeMove, unitCmd::CategoryMovement);
    walk.setParam(unitCmd::KeySettlingMove, 0);
    leader.addCmd(walk);

    std::int32_t ticks = 0;
    // Runs until the leader's queue is empty and the follower has no step planned. The minimum of
    // 20 ticks keeps the loop going while the follower has yet to get its command from its civil
    // step.
    while ((leader.getCmdCount() > 0 || walker.getCmd(0).hasParamF(8) || ticks < 20) && ticks < 300)
    {
        pair.step(1);
        ++ticks;
    }
    ASSERT_LT(ticks, 300);
    ASSERT_EQ(walker.getCmdCount(), 1u) << "armed by its civil step and still queued";
    EXPECT_EQ(walker.getCmd(0).getCode(), unitCmd::CodeShadowFollow);
    EXPECT_GT(walker.getCmd(0).mServerExecCount, 0u);
    // 2.5 is the centre of tile 7, the end of the path.
    EXPECT_NEAR(leaderGhost->getPosition().x, 2.5f, 0.011f);
    // Trailing a walking leader it may come closer than one unit; once the
    // leader stands it stays where it is.
    EXPECT_LE(std::round(apart(*walkerGhost, *leaderGhost) * 10000.0f), 10000.0f);
    EXPECT_GT(apart(*walkerGhost, *leaderGhost), 0.5f);
    EXPECT_LT(walkerGhost->getPosition().x, leaderGhost->getPosition().x) << "behind the leader";
    const Point3F at = walkerGhost->getPosition();
    // Floor rounds towards minus infinity, as positions left of the origin need: x -0.3 gives tile
    // 4, where cutting off the fraction would give 5.
    EXPECT_EQ(walker.getGridPos2D(),
              (TilePoint{5 + std::int32_t(std::floor(at.x)), 5 + std::int32_t(std::floor(at.y))}))
        << "its tile is the one under it";
    pair.step(1);
    EXPECT_EQ(walkerServer->getPosition(), walkerGhost->getPosition()) << "the server unit mirrors its ghost";
}

// What a load gives a standing follower behind its follow move (a bounds
// update each time, a save keeping the queue between loads) runs on the
// next ticks; the follow goes on at the head with its count. Forty loads'
// worth leave nothing queued behind it and no command refused.
TEST_F(UnitFollow, CommandsQueuedBehindAFollowRunAndTheFollowGoesOn)
{
    ASSERT_NE(mData, nullptr);
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    ASSERT_NE(onPair(person(130, {2, 5, 0})), nullptr);
    CCharacter& walker = person(131, {2, 3, 0});
    RTSUnit* walkerServer = onPair(walker);
    ASSERT_NE(walkerServer, nullptr);
    pair.server->activateGhosting();
    ASSERT_NE(pair.ghostOf<RTSUnit>(walkerServer), nullptr);
    // Time for the civil step to arm the follower and for it to close up behind the standing
    // leader before anything is queued behind it.
    pair.step(20);
    ASSERT_EQ(walker.getCmdCount(), 1u) << "armed by its civil step";
    ASSERT_EQ(walker.getCmd(0).getCode(), unitCmd::CodeShadowFollow);

    test::LogCapture log;
    for (std::int32_t load = 0; load < 40; ++load)
    {
        // Kept for each round to tell a follow that goes on from one that was taken off and queued
        // anew, whose count would start over.
        const std::uint32_t followed = walker.getCmd(0).mClientExecCount;
        walker.addCmd(unitCmd(unitCmd::CodeUpdateBounds, unitCmd::CategoryOther));
        walker.addCmd(unitCmd(unitCmd::CodeUpdateModel, unitCmd::CategoryOther));
        // Both extra commands must be done within these four ticks; otherwise the queue would grow
        // with each round.
        pair.step(4);
        ASSERT_EQ(walker.getCmdCount(), 1u) << "after load " << load;
        EXPECT_EQ(walker.getCmd(0).getCode(), unitCmd::CodeShadowFollow);
        EXPECT_GT(walker.getCmd(0).mClientExecCount, followed) << "the same follow, counting on";
    }
    EXPECT_EQ(log.count("Warning: CCharacterCommon::addCmd - too many commands, ignoring."), 0u);

    // A walk queued behind it is a move of its own: it waits for the follow
    // to end, as before.
    unitCmd walk(unitCmd::CodeMove, unitCmd::CategoryMovement);
    walker.addCmd(walk);
    pair.step(4);
    // Unlike the two updates above, this command is in the movement category, the same as the
    // follow, and so it stays in the queue.
    ASSERT_EQ(walker.getCmdCount(), 2u);
    EXPECT_EQ(walker.getCmd(0).getCode(), unitCmd::CodeShadowFollow);
}
} // namespace unit_follow_test

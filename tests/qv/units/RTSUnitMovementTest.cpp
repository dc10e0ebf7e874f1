// Walking and turning units: a character's path walked by its ghost over a
// local connection, the server unit and the tile occupancy following, the
// action points of each tile, re-pathing round closed tiles, turns and
// straight walks through waypoints, full map paths; the animation and
// waiting commands.
#include "qv/units/rtsUnit.h"
#include "qv/units/unitBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "krn_common/gameMap.h"
#include "krn_common/mapTeleporter.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/level/trigger.h"
#include "qnr/level/triggerPolyhedron.h"
#include "qv/character/character.h"
#include "qv/fullMapPath.h"
#include "qv/gameSystems.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/items/itemFixtures.h"
#include "scene/sceneContainer.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/testDoors.h"
#include "support/tsShapeFixture.h"
#include "support/turnOrder.h"
#include "ts/tsShape.h"

namespace unit_movement_test
{
// World units a second, the same 1.5 that the fixture writes into the datablock as walkSpeed; the
// two must change together.
constexpr float kWalkSpeed = 1.5f;
// A tick lasts 32 ms, so a walking ghost covers 1.5 * 0.032 = 0.048 units in it. The tick counts
// expected below follow from this step.
constexpr float kTickStep = kWalkSpeed * 0.032f;

/// The sample shape with a cyclic idle (03), a plain one (04) and the
/// loop of one idle type.
std::string walkerShapeBytes()
{
    // The added sequences are copies of the sample's first one, so they have valid keyframes and
    // differ in name and in the cyclic flag alone.
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    for (const char* name : {"anim_amb_03", "anim_amb_04", "anim_idle00_ambient_00"})
    {
        TSShape::Sequence idle = shape->sequences[0];
        // The index is taken before the name is appended: the current size of the list is the
        // place the new name will get. Pushing the name first would leave the index one past it.
        idle.nameIndex = static_cast<std::int32_t>(shape->names.size());
        // The flag is set or cleared outright, so the result does not depend on whether the copied
        // sequence was cyclic.
        idle.flags =
            std::string(name) == "anim_amb_03" ? idle.flags | TSShape::Cyclic : idle.flags & ~TSShape::Cyclic;
        shape->names.push_back(String(name));
        shape->sequences.push_back(idle);
    }
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}


/// Notes the searches asked of it and answers with the path it was given.
class ScriptedPaths : public CPathfinder2
{
public:
    std::int32_t FindPath(CCharacterCommon& character, const TilePos& target, bool,
                          const MoveOptions&) override
    {
        mCalls.push_back("path " + std::to_string(target.x) + "," + std::to_string(target.y));
        // This search records the target and the closest-position search does not, so mStraight is
        // meant for walks that come through here. Tests of the closest search give a fixed mPath
        // instead.
        mTarget = target;
        return answer(character);
    }
    std::int32_t FindPathToClosestAttackPos(CCharacterCommon& character, const TilePos& target, PathSearchRequest&,
                                            const MoveOptions& options) override
    {
        mCalls.push_back("closest " + std::to_string(target.x) + "," + std::to_string(target.y) + " #" +
                         std::to_string(options.first));
        // The options carry the number of the attempt. With mClosestFailures at 1, attempt 0 finds
        // nothing and attempt 1 gets the scripted path.
        if (options.first < mClosestFailures)
            return 0;
        return answer(character);
    }
    std::int32_t answer(CCharacterCommon& character)
    {
        if (mStraight)
        {
            // Along x, then along y, to the target.
            TilePoint at = character.getGridPos2D();
            const TilePoint to{mTarget.x, mTarget.y};
            mPath.clear();
            while (!(at == to))
            {
                // The step that brings x level with the target also moves y, so the corner is
                // taken diagonally: from 5,5 to 7,7 the nodes are 6,5, then 7,6, then 7,7. The
                // starting tile is not part of the path.
                at.x += at.x < to.x ? 1 : at.x > to.x ? -1 : 0;
                if (at.x == to.x)
                    at.y += at.y < to.y ? 1 : at.y > to.y ? -1 : 0;
                mPath.push_back(at);
            }
        }
        // This also covers a character already on its target, for which the loop above adds no
        // node; back() below needs at least one.
        if (mPath.empty())
            return 0;
        // The cast is to a reference, so a character of another class would throw here and fail
        // the test.
        auto& rules = dynamic_cast<CCharacter&>(character);
        rules.getMovePath() = mPath;
        // The move path holds each tile to be entered, the smooth path the points walked to in a
        // straight line. With just the last tile in it the ghost heads directly for the end.
        rules.getSmoothPath() = {mPath.back()};
        return 1;
    }
    std::vector<TilePoint> mPath;
    // Closest-position attempts numbered below this one are refused.
    std::int32_t mClosestFailures = 0;
    bool mStraight = false;
    TilePos mTarget;
    std::vector<std::string> mCalls;
};

// Most tests call a ghost's command handlers directly, one call standing for one tick. Those that
// need a server unit as well use a connected pair and step it.
class UnitMovement : public ::testing::Test
{
protected:
    UnitMovement()
    {
        mData =
            mBodies.define(mFolder, "walker.dts", walkerShapeBytes(), "MoveWalkerBody", "walkSpeed = 1.5;");
        CConverter::get()->addCreatureType(0, "Human", "MoveWalkerBody");
        // On this grid the centre of tile n lies at n - 4.5 on both axes: tile 5 at 0.5, tile 8 at
        // 3.5, tile 2 at -2.5. The positions in the tests rely on it.
        gGameMap->setGridSize(10, 10, 1);
        // Blocked tiles are set through a helper outside the fixture, so each test starts by
        // clearing them.
        test::setBlockedTiles({});
    }
    ~UnitMovement() override
    {
        // The list holds plain pointers to characters that mCharacters owns, so it is emptied
        // before they are destroyed.
        CGC::get()->mCharacters.clear();
        CGC::get()->mInCombat = false;
        for (const auto& made : mCharacters)
            if (SimObject* proxy = made->getScriptObject())
                proxy->deleteObject();
    }

    // Makes a living character on a tile, without a unit and not yet in the game's list. The
    // reference stays good when more are made, because the vector moves its pointers and not the
    // characters.
    CCharacter& character(std::int32_t id, const TilePos& tile)
    {
        mCharacters.push_back(std::make_unique<CCharacter>());
        CCharacter& made = *mCharacters.back();
        made.setID(id);
        made.setHP(10);
        made.setName("Walker");
        made.setCreatureType(0);
        made.setGridPosRaw(tile);
        return made;
    }

    /// A ghost of the datablock for the character, standing on its tile.
    test::BodyUnit* ghostOf(CCharacter& walker)
    {
        // Listing the character lets code that looks one up by id find it, as the waiting and
        // teleport commands do.
        CGC::get()->mCharacters.push_back(&walker);
        walker.setPos(walker.getGridPos(), false);
        test::BodyUnit* ghost = mBodies.make(walker.getID(), true);
        walker.setClientUnit(ghost);
        // The ghost takes its place from the character's tile, so the character has to be placed
        // and linked before this call.
        ghost->setPosFromCharGridPos();
        return ghost;
    }

    // Builds a walk command. A charge of 1 makes entered tiles cost action points, 0 makes them
    // free, and a negative value leaves the parameter out so that a test can see the missing key
    // handled.
    static unitCmd move(std::int32_t charge)
    {
        unitCmd command(unitCmd::CodeMove, unitCmd::CategoryMovement);
        if (charge >= 0)
            command.setParam(unitCmd::KeySettlingMove, charge);
        return command;
    }

    // The order of the members matters, since they are destroyed from the last to the first: the
    // units go before the characters and their datablock, and those before the systems, the kernel
    // and the script engine.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CGameSystems mSystems;
    test::MountedFolder mFolder{"unitmovement"};
    RTSUnitData* mData = nullptr;
    std::vector<std::unique_ptr<CCharacter>> mCharacters;
    test::UnitBodies mBodies;
};

TEST_F(UnitMovement, TheGhostWalksItsPathAndTheServerUnitAndTheTilesFollow)
{
    ASSERT_NE(mData, nullptr);
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    CCharacter& ada = character(31, {5, 5, 0});
    RTSUnit* server = nullptr;
    RTSUnit* ghost = nullptr;
    ASSERT_NO_FATAL_FAILURE(mBodies.spawnOverPair(pair, ada, server, ghost));
    // The spawn has to have put the character on the map, or the later check that tile 5,5 is
    // vacated would prove nothing.
    ASSERT_EQ(gGameMap->getOccupant(5, 5, 0).id, 31);

    // A trigger over the last tile.
    Con::evaluateText(
        "$moveEntered = \"\";"
        "function MoveTriggerData::onEnterTrigger(%this, %trigger, %obj) { $moveEntered = %obj.getName(); }");
    auto* data = new TriggerData();
    data->assignName("MoveTriggerData");
    ASSERT_TRUE(data->addToSim());
    auto* trigger = new Trigger();
    ASSERT_TRUE(trigger->setDataBlock(data));
    // The text is a corner and three edge vectors: from 2,0,-1 the box spans x 2 to 3, y 0 to 1
    // and z -1 to 1. That is the ground of tile 7,5, whose centre is 2.5,0.5.
    ASSERT_TRUE(TriggerPolyhedron::parseText("2 0 -1 1 0 0 0 1 0 0 0 2", trigger->mPolyhedron));
    ASSERT_TRUE(trigger->addToSim());
    // Trigger and unit have to be in the same server container to find each other; adding is
    // skipped where registering has already done it.
    if (!trigger->getContainer())
    {
        ASSERT_TRUE(gServerContainer.addObject(trigger));
    }
    if (!server->getContainer())
    {
        ASSERT_TRUE(gServerContainer.addObject(server));
    }

    // Two tiles to enter but one straight line to walk, so the ghost aims at 2.5, the centre of
    // the last tile, from the first tick.
    ada.getMovePath() = {{6, 5}, {7, 5}};
    ada.getSmoothPath() = {{7, 5}};
    // State 0 is the walk, 1 the run and 3 standing idle. With running off and no combat the pace
    // stays at kTickStep.
    ada.setMovementState(0);
    ada.setRunning(false);
    ada.addCmd(move(0));
    const Point3F start = ghost->getPosition();
    ASSERT_NEAR(start.x, 0.5f, 1e-5f);
    pair.step(1);
    EXPECT_NEAR(ghost->getPosition().x, start.x + kTickStep, 1e-4f);
    EXPECT_NEAR(ghost->getPosition().y, start.y, 1e-5f);
    EXPECT_EQ(ghost->mMoveTarget[0], 2.5f);
    EXPECT_EQ(server->getPosition(), ghost->getPosition()) << "the ghost places its server unit";
    ASSERT_EQ(ada.getCmdCount(), 1u);
    // Both sides handle the command once in a tick and keep separate counts.
    EXPECT_EQ(ada.getCmd(0).mClientExecCount, 1u);
    EXPECT_EQ(ada.getCmd(0).mServerExecCount, 1u);

    // Halfway there it stands in the next tile, which the character takes
    // on the tick after.
    std::int32_t ticks = 1;
    // The tile border is 0.5 away. Ten ticks cover 0.48 and eleven 0.528, so the ghost crosses on
    // the eleventh tick and the character changes tile on the twelfth. The limit of 40 keeps a
    // stuck walk from looping forever.
    while (ada.getGridPos2D() == (TilePoint{5, 5}) && ticks < 40)
    {
        pair.step(1);
        ++ticks;
    }
    EXPECT_EQ(ticks, 12);
    EXPECT_NEAR(ghost->getPosition().x, start.x + 12 * kTickStep, 1e-4f);
    EXPECT_EQ(ada.getGridPos2D(), (TilePoint{6, 5}));
    EXPECT_EQ(ada.getPrevGridPos2D(), (TilePoint{5, 5}));
    EXPECT_EQ(gGameMap->getOccupant(6, 5, 0).id, 31);
    EXPECT_EQ(gGameMap->getOccupant(5, 5, 0).type, CGameMap::OccupantNone);
    // A tile leaves the path when it is entered, so the last one remains.
    EXPECT_EQ(ada.getMovePath(), (std::vector<TilePoint>{{7, 5}}));

    // On the last node the walk stops and the command leaves the queue.
    while (ada.getCmdCount() > 0 && ticks < 60)
    {
        pair.step(1);
        ++ticks;
    }
    EXPECT_EQ(ada.getCmdCount(), 0u);
    // Steps of 0.048 do not divide the distance evenly, hence a wider tolerance than for the ticks
    // before.
    EXPECT_NEAR(ghost->getPosition().x, 2.5f, 0.011f);
    EXPECT_EQ(ada.getGridPos2D(), (TilePoint{7, 5}));
    EXPECT_EQ(ada.getMovementState(), 3);
    EXPECT_TRUE(ada.getSmoothPath().empty());
    EXPECT_TRUE(ada.getMovePath().empty());
    // One more step lets the server unit settle on the ghost's final place before the two are
    // compared.
    pair.step(1);
    EXPECT_EQ(server->getPosition(), ghost->getPosition());
    // The trigger is ticked by hand here so that it deals with the unit now inside it.
    trigger->processTick(nullptr);
    EXPECT_STREQ(Con::getVariableText("$moveEntered"), "sc31") << "the server unit checked the triggers";
    // The trigger refers to its datablock, so it is deleted first.
    trigger->deleteObject();
    data->deleteObject();
}

// A teleporter puts the character on its tile and turns it away from
// itself; the server's update of the new place may reach the ghost only
// once the turn is done. That update carries the server unit's yaw, which
// follows the ghost's: the character stays facing where it turned.
TEST_F(UnitMovement, AServerUpdateArrivingAfterATurnLeavesTheGhostFacingWhereItTurned)
{
    ASSERT_NE(mData, nullptr);
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    CCharacter& ada = character(33, {5, 5, 0});
    RTSUnit* server = nullptr;
    RTSUnit* ghost = nullptr;
    ASSERT_NO_FATAL_FAILURE(mBodies.spawnOverPair(pair, ada, server, ghost));
    // A yaw of 0 looks along positive y, which is north here; the turn to south is therefore a
    // half turn and its end cannot be confused with the start.
    ASSERT_EQ(ghost->mFacing, 0.0f);

    // Stairs north of the destination: the character turns to face south.
    MapTeleporter stairs;
    // The stairs lie at y 3.5 and tile 5,2 has its centre at y -2.5, both at x 0.5. Facing away
    // from the stairs is therefore due south, a yaw of pi.
    stairs.setPosition(Point3F(0.5f, 3.5f, 0.0f));
    stairs.teleportTo(ada, {5, 2, 0});
    ASSERT_EQ(ada.getCmdCount(), 1u);
    ASSERT_EQ(ada.getCmd(0).getCode(), unitCmd::CodeRotate);
    std::int32_t ticks = 0;
    // pair.step would also carry packets, so the clocks are advanced one by one: server objects,
    // simulation events, then client objects. The new place stays unsent until the turn has ended.
    while (ada.getCmdCount() > 0 && ticks < 40)
    {
        // Both sides tick; no packet goes.
        Platform::advanceTime(32);
        pair.mServerList.advanceTime(32);
        Sim::advanceTime(32);
        pair.mClientList.advanceTime(32);
        ++ticks;
    }
    ASSERT_EQ(ada.getCmdCount(), 0u);
    EXPECT_NEAR(ghost->mFacing, 3.1415927f, 1e-4f);
    EXPECT_NEAR(server->mFacing, ghost->mFacing, 1e-6f) << "the server unit turned with its ghost";

    // Now the packets go, and the late update brings the place from before the turn together with
    // the server unit's yaw.
    pair.step(2);
    EXPECT_EQ(ghost->getPosition(), Point3F(0.5f, -2.5f, 0.0f)) << "the update came";
    // Had the server unit kept its old yaw of 0, the update would have turned the ghost back
    // north.
    EXPECT_NEAR(ghost->mFacing, 3.1415927f, 1e-4f);
}

// The command is queued while both of the character's paths are empty.
TEST_F(UnitMovement, AWalkWithNowhereToGoIsDroppedInTheSameTick)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& walker = character(32, {5, 5, 0});
    test::BodyUnit* ghost = ghostOf(walker);
    walker.addCmd(move(0));
    walker.setMovementState(0);
    const Point3F before = ghost->getPosition();
    test::LogCapture log;
    ghost->handleMovementCmds(before, walker);
    EXPECT_TRUE(log.contains("Warning: RTSUnit::handleMovementCmds - nowhere to move!"));
    EXPECT_EQ(walker.getCmdCount(), 0u);
    EXPECT_EQ(walker.getMovementState(), 3);
    EXPECT_EQ(ghost->getPosition(), before);
    // Placing a unit checks the triggers, and on a ghost that check logs this warning. Its absence
    // shows that the handler left before placing anything, which an unchanged position alone would
    // not.
    EXPECT_FALSE(log.contains("Warning: RTSUnit::handleMovementCmds - Client unit tries to check triggers. "
                              "Triggers work server-side only!"))
        << "no placing at all";
}

// Each case hands the handler a position some tiles along the path and compares the action points
// left. The cases show 2 points for a straight step, 4 for a diagonal one, and twice the price
// when slowed.
TEST_F(UnitMovement, EachTileEnteredCostsActionPoints)
{
    ASSERT_NE(mData, nullptr);
    struct Case
    {
        const char* name;
        std::vector<TilePoint> path;
        // The position handed to the handler: x 1.2 lies in tile 6 and x 2.2 in tile 7, so the
        // latter enters two tiles in one call.
        float x;
        float y;
        bool slowed;
        std::int32_t charge;
        // Points at the start and points expected to go. In the case with 1 point a step of 2
        // cannot be paid: nothing is taken and a warning is logged, yet the tile is entered all
        // the same.
        std::int32_t ap;
        std::int32_t spent;
        const char* warning;
    };
    const Case cases[] = {
        {"axis", {{6, 5}, {7, 5}}, 1.2f, 0.5f, false, 1, 20, 2, nullptr},
        {"diagonal", {{6, 6}, {7, 7}}, 1.2f, 1.2f, false, 1, 20, 4, nullptr},
        {"slowed", {{6, 5}, {7, 5}}, 1.2f, 0.5f, true, 1, 20, 4, nullptr},
        {"two tiles in one tick", {{6, 5}, {7, 5}, {8, 5}}, 2.2f, 0.5f, false, 1, 20, 4, nullptr},
        {"not charged", {{6, 5}, {7, 5}}, 1.2f, 0.5f, false, 0, 20, 0, nullptr},
        {"too dear",
         {{6, 5}, {7, 5}},
         1.2f,
         0.5f,
         false,
         1,
         1,
         0,
         "Warning: RTSUnit::handleMovementCmds - path costs more AP than available."},
        {"without the key",
         {{6, 5}, {7, 5}},
         1.2f,
         0.5f,
         false,
         -1,
         20,
         0,
         "Warning: unitCmd::getParam - param is missing."},
    };
    // Action points matter in combat, so the game and each walker are both put into it.
    CGC::get()->mInCombat = true;
    std::int32_t id = 40;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCharacter& walker = character(++id, {5, 5, 0});
        walker.setInCombat(true);
        walker.setAP(c.ap);
        walker.setCrippledTurns(c.slowed ? 2 : 0);
        // The walker is alone in the turn order and at the active index, so it is its own turn.
        test::setInitiativeIds(CGC::get()->mCombatTurn, {id});
        CGC::get()->mCombatTurn.mActiveIndex = 0;
        test::BodyUnit* ghost = ghostOf(walker);
        walker.getMovePath() = c.path;
        walker.getSmoothPath() = {c.path.back()};
        walker.setMovementState(0);
        walker.addCmd(move(c.charge));
        test::LogCapture log;
        // The ghost is not walked there; the position is simply claimed, which lets one call stand
        // for many ticks.
        ghost->handleMovementCmds(Point3F(c.x, c.y, 0.0f), walker);
        EXPECT_EQ(walker.getAP(), c.ap - c.spent);
        EXPECT_EQ(walker.getMovePath().size(), std::size_t(1)) << "entered tiles leave the path";
        // One node is left in every case, so the tile entered last is the one before the end of
        // the original path: 6,5 for the axis case and 7,5 for the case with two tiles.
        EXPECT_EQ(walker.getGridPos2D(), c.path[c.path.size() - 2]);
        if (c.warning)
        {
            EXPECT_EQ(log.count(c.warning), 1u);
        }
        // The last tile has not been reached, so the walk is still queued and has to be cleared by
        // hand.
        ASSERT_EQ(walker.getCmdCount(), 1u);
        walker.clearCmds();
    }
    // The fixture's destructor resets the combat flag but not the turn order, which would
    // otherwise keep the id of the last walker.
    CGC::get()->mCombatTurn.mInitiativeOrder.clear();
}

// The walker enters 6,5 with 7,5 and 8,5 still ahead. A closed tile in between asks for a new path
// to the same end; a closed last tile asks for the closest position to it instead.
TEST_F(UnitMovement, OutOfCombatAClosedTileOnTheWaySendsANewSearch)
{
    ASSERT_NE(mData, nullptr);
    struct Case
    {
        const char* name;
        std::pair<std::int32_t, std::int32_t> closed;
        std::vector<TilePoint> answer;
        std::int32_t closestFailures;
        std::vector<std::string> calls;
        bool walking;
    };
    const std::vector<TilePoint> around = {{6, 6}, {7, 6}, {8, 5}};
    // When the plain search fails the walk is dropped at once, without trying for a closest
    // position. The closest search gets up to three attempts, numbered 0 to 2, before the walk is
    // given up.
    const Case cases[] = {
        {"a door closed on the way", {7, 5}, around, 0, {"path 8,5"}, true},
        {"no way round", {7, 5}, {}, 0, {"path 8,5"}, false},
        {"the last tile taken", {8, 5}, {{6, 6}, {7, 6}}, 1, {"closest 8,5 #0", "closest 8,5 #1"}, true},
        {"no closest position", {8, 5}, {}, 0, {"closest 8,5 #0", "closest 8,5 #1", "closest 8,5 #2"}, false},
    };
    std::int32_t id = 60;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedPaths paths;
        paths.mPath = c.answer;
        paths.mClosestFailures = c.closestFailures;
        // The tile is closed before the handler runs, while the path set below still leads through
        // it, as when a door shuts during a walk.
        test::setBlockedTiles({c.closed});
        CCharacter& walker = character(++id, {5, 5, 0});
        test::BodyUnit* ghost = ghostOf(walker);
        walker.getMovePath() = {{6, 5}, {7, 5}, {8, 5}};
        walker.getSmoothPath() = {{8, 5}};
        walker.setMovementState(0);
        walker.addCmd(move(0));
        ghost->handleMovementCmds(Point3F(1.2f, 0.5f, 0.0f), walker);
        EXPECT_EQ(paths.mCalls, c.calls);
        EXPECT_EQ(walker.getCmdCount(), c.walking ? 1u : 0u);
        if (c.walking)
        {
            // The new path replaces what was left of the old one, and the same command carries on
            // with it.
            EXPECT_EQ(walker.getMovePath(), c.answer);
        }
        walker.clearCmds();
        // The tiles are opened again so that the next case starts with its own closed tile alone.
        test::setBlockedTiles({});
    }
}

// A turn ends when the wanted yaw is reached, or at the latest when the command has been handled
// for as many ticks as a full circle takes at its step.
TEST_F(UnitMovement, TurnsEndOnArrivalOrAfterAFullTurnsWorthOfTicks)
{
    ASSERT_NE(mData, nullptr);
    struct Case
    {
        const char* name;
        bool instant;
        float step;
        std::uint32_t counted;
        std::int32_t ticks;
    };
    // Twelve steps of 15 degrees make the half turn and the thirteenth tick ends the command.
    // Integer 13, or a step that is not above zero, puts the unit at its final yaw in a single
    // tick.
    const Case cases[] = {
        {"half a turn at 15 degrees", false, 0.2617994f, 0, 13},
        {"integer 13", true, 0.2617994f, 0, 1},
        {"a step of nothing", false, 0.0f, 0, 1},
        {"a negative step", false, -0.5f, 0, 1},
        {"past the 24 ticks", false, 0.2617994f, 24, 1},
    };
    std::int32_t id = 80;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCharacter& walker = character(++id, {5, 5, 0});
        test::BodyUnit* ghost = ghostOf(walker);
        ghost->mRotationStep = c.step;
        ghost->mFacing = 0.0f;
        unitCmd rotate(unitCmd::CodeRotate, unitCmd::CategoryMovement);
        // The point to face is 0.5,-5 and the unit stands at 0.5,0.5, so it lies due south and the
        // wanted yaw is pi.
        rotate.setParamF(unitCmd::KeyRotateX, 0.5f);
        rotate.setParamF(unitCmd::KeyRotateY, -5.0f);
        if (c.instant)
            rotate.setParam(13, 1);
        // Starting the count at 24 makes the next tick the one past the limit, without having to
        // handle the command 24 times.
        rotate.mClientExecCount = c.counted;
        walker.addCmd(rotate);
        std::int32_t ticks = 0;
        while (walker.getCmdCount() > 0 && ticks < 30)
        {
            ghost->handleMovementCmds(ghost->getPosition(), walker);
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks);
        // The case that runs out of ticks ends before the turn is complete, so its yaw is not
        // checked.
        if (c.counted == 0)
        {
            EXPECT_NEAR(ghost->mFacing, 3.1415927f, 1e-4f);
        }
    }
    // Ties the count of 24 in the table to the step: a full circle of 6.2831855 divided by
    // 0.2617994, rounded up.
    EXPECT_EQ(unsigned(std::ceil(6.2831855f / 0.2617994f)), 24u);
}

// This walk follows the ghost's own waypoints and not the character's path; the waypoints are used
// up one at a time.
TEST_F(UnitMovement, AStraightWalkGoesThroughEveryWaypoint)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& walker = character(90, {5, 5, 0});
    test::BodyUnit* ghost = ghostOf(walker);
    walker.setMovementState(0);
    // Each leg is 0.1 long, about three ticks at 0.048, and each turns a corner, so a skipped
    // waypoint would show in the counts.
    ghost->mWaypoints = {Point3F(0.6f, 0.5f, 0.0f), Point3F(0.6f, 0.6f, 0.0f), Point3F(0.7f, 0.6f, 0.0f)};
    walker.addCmd(unitCmd(unitCmd::CodeMoveNoMech, unitCmd::CategoryMovement));
    std::vector<std::size_t> left;
    for (std::int32_t tick = 0; tick < 40 && walker.getCmdCount() > 0; ++tick)
    {
        ghost->handleMovementCmds(ghost->getPosition(), walker);
        // A count is noted when it changes. The sequence 3, 2, 1, 0 then proves that no tick
        // removed two waypoints.
        if (left.empty() || left.back() != ghost->mWaypoints.size())
            left.push_back(ghost->mWaypoints.size());
        if (!ghost->mWaypoints.empty())
        {
            EXPECT_EQ(walker.getCmdCount(), 1u) << "still walking at " << tick;
        }
    }
    EXPECT_EQ(walker.getCmdCount(), 0u);
    EXPECT_EQ(left, (std::vector<std::size_t>{3, 2, 1, 0}));
    EXPECT_NEAR(ghost->getPosition().x, 0.7f, 1e-5f);
    EXPECT_NEAR(ghost->getPosition().y, 0.6f, 1e-5f);

    // The waypoints are used up by now, so a second command of this kind finds none and is dropped
    // with a warning.
    test::LogCapture log;
    walker.addCmd(unitCmd(unitCmd::CodeMoveNoMech, unitCmd::CategoryMovement));
    ghost->handleMovementCmds(ghost->getPosition(), walker);
    EXPECT_TRUE(
        log.contains("Warning: RTSUnit::handleMovementCmds - CMD_MOVE_NOMECH command failed, no waypoint."));
    EXPECT_EQ(walker.getCmdCount(), 0u);
}
/// A route of a straight run to the door's near side, the door, and a
/// straight run through it.
FullMapPath routeThroughDoor(std::int32_t door)
{
    FullMapPath route;
    route.addStraight({5, 5}, {{6, 5}});
    route.addDoor(door);
    route.addStraight({6, 5}, {{7, 5}, {8, 5}});
    return route;
}

// Handling the command replaces it with the work of one chunk, followed by a copy of itself that
// has the next chunk's index in integer 5. Without integer 5 it starts at chunk 0.
TEST_F(UnitMovement, AFullPathQueuesEachChunkAndThenItselfForTheNext)
{
    ASSERT_NE(mData, nullptr);
    ScriptedPaths paths;
    // The runs end on different tiles, so the paths are computed from the target instead of being
    // fixed.
    paths.mStraight = true;
    SimObjectPtr<MapDoor> door = test::addTestDoor("7,5,0;");
    ASSERT_TRUE(door);
    CCharacter& walker = character(100, {5, 5, 0});
    test::BodyUnit* ghost = ghostOf(walker);
    walker.getFullMapPath() = routeThroughDoor(door->getPersistentIntId());
    unitCmd full(unitCmd::CodeMoveFullPath, unitCmd::CategoryMovement);
    walker.addCmd(full);
    // A command already waiting behind shows that the new ones are put in front of it and not at
    // the end of the queue.
    walker.addCmd(unitCmd(unitCmd::CodeUpdateModel, unitCmd::CategoryOther));

    ghost->handleMovementCmds(ghost->getPosition(), walker);
    ASSERT_EQ(walker.getCmdCount(), 3u);
    EXPECT_EQ(walker.getCmd(0).getCode(), unitCmd::CodeMove);
    EXPECT_EQ(walker.getCmd(1).getCode(), unitCmd::CodeMoveFullPath);
    EXPECT_EQ(walker.getCmd(1).getParam(5), 1);
    EXPECT_EQ(walker.getCmd(2).getCode(), unitCmd::CodeUpdateModel);
    // The search is asked for the last tile of the chunk, not for the end of the whole route.
    EXPECT_EQ(paths.mCalls, (std::vector<std::string>{"path 6,5"}));
    EXPECT_EQ(walker.getSmoothPath(), (std::vector<TilePoint>{{6, 5}}));
    EXPECT_EQ(walker.getFullMapPath().size(), 3u) << "the route stays while it is walked";

    // The door is used only while nobody stands in it.
    walker.popFirstCmd();
    gGameMap->setOccupant(7, 5, 0, {CGameMap::OccupantCharacter, 5});
    ghost->handleMovementCmds(ghost->getPosition(), walker);
    EXPECT_FALSE(door->isOpen());
    ASSERT_EQ(walker.getCmdCount(), 2u);
    // An occupied doorway does not stop the chain: the door is left alone and the index moves on
    // to 2.
    EXPECT_EQ(walker.getCmd(0).getParam(5), 2);
    // The index is put back to 1 to handle the door chunk a second time, now with its tile free.
    walker.getCmd(0).setParam(5, 1);
    gGameMap->clearOccupant(7, 5, 0);
    ghost->handleMovementCmds(ghost->getPosition(), walker);
    EXPECT_TRUE(door->isOpen());

    // The last chunk queues its walk and ends the chain.
    ghost->handleMovementCmds(ghost->getPosition(), walker);
    ASSERT_EQ(walker.getCmdCount(), 2u);
    EXPECT_EQ(walker.getCmd(0).getCode(), unitCmd::CodeMove);
    EXPECT_EQ(walker.getCmd(1).getCode(), unitCmd::CodeUpdateModel);
    // With no chunk left there is nothing to queue for, so the command does not follow itself
    // again and the route is cleared.
    EXPECT_TRUE(walker.getFullMapPath().empty());
}

// Each broken route is handled once. All but the empty run end the chain and clear the route.
TEST_F(UnitMovement, ABrokenFullPathEndsTheChainWithItsWarning)
{
    ASSERT_NE(mData, nullptr);
    struct Case
    {
        const char* name;
        FullMapPath route;
        // The value of integer 5, with -1 meaning that it is not set at all; the negative index
        // case therefore uses -2.
        std::int32_t index;
        const char* warning;
        std::uint32_t queued;
    };
    FullMapPath unknownKind = routeThroughDoor(1);
    unknownKind.chunks[1].type = 9;
    FullMapPath emptyRun;
    emptyRun.addStraight({5, 5}, {});
    // A chunk after the empty run gives the command something to go on to: it warns and stays
    // queued once for the door, which is why this case expects 1.
    emptyRun.addDoor(1);
    FullMapPath wrongSource;
    // The teleport starts from 1,1 while the walker stands on 5,5, so it is refused.
    wrongSource.addTeleport({3, {1, 1, 0}, {2, 2, 0}});
    wrongSource.addStraight({2, 2}, {{3, 3}});
    const Case cases[] = {
        {"no chunks", FullMapPath{}, -1, "Warning: RTSUnit::handleMovementCmds - wrong FullMapPath.", 0},
        {"index past the end", routeThroughDoor(1), 3,
         "Warning: RTSUnit::handleMovementCmds - wrong FullMapPath index.", 0},
        {"negative index", routeThroughDoor(1), -2,
         "Warning: RTSUnit::handleMovementCmds - wrong FullMapPath index.", 0},
        {"unknown door", routeThroughDoor(404), 1,
         "Warning: RTSUnit::handleMovementCmds - can't find a door 404.", 0},
        {"unknown kind", unknownKind, 1, "Warning: RTSUnit::handleMovementCmds - unknown path chunk type.",
         0},
        {"empty run", emptyRun, 0,
         "Warning: RTSUnit::handleMovementCmds - CMD_MOVE_FULLPATH trying to process empty straight chunk.",
         1},
        {"teleporter elsewhere", wrongSource, 0,
         "Warning: RTSUnit::handleMovementCmds - wrong source tile for teleporting.", 0},
    };
    std::int32_t id = 110;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCharacter& walker = character(++id, {5, 5, 0});
        test::BodyUnit* ghost = ghostOf(walker);
        walker.getFullMapPath() = c.route;
        unitCmd full(unitCmd::CodeMoveFullPath, unitCmd::CategoryMovement);
        if (c.index != -1)
            full.setParam(5, c.index);
        walker.addCmd(full);
        test::LogCapture log;
        ghost->handleMovementCmds(ghost->getPosition(), walker);
        EXPECT_EQ(log.count(c.warning), 1u);
        EXPECT_EQ(walker.getCmdCount(), c.queued);
        if (c.queued == 0)
        {
            EXPECT_TRUE(walker.getFullMapPath().empty());
        }
    }
}

// The same route as above, but driven by real ticks on both sides, so that the walks, the door and
// the queue have to work together without help from the test.
TEST_F(UnitMovement, AQueuedFullPathWalksTheCharacterThroughADoorToItsTile)
{
    ASSERT_NE(mData, nullptr);
    ScriptedPaths paths;
    paths.mStraight = true;
    SimObjectPtr<MapDoor> door = test::addTestDoor("7,5,0;");
    ASSERT_TRUE(door);
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    CCharacter& ada = character(120, {5, 5, 0});
    RTSUnit* server = nullptr;
    RTSUnit* ghost = nullptr;
    ASSERT_NO_FATAL_FAILURE(mBodies.spawnOverPair(pair, ada, server, ghost));

    ada.setRunning(false);
    ada.getFullMapPath() = routeThroughDoor(door->getPersistentIntId());
    ada.addCmd(unitCmd(unitCmd::CodeMoveFullPath, unitCmd::CategoryMovement));
    std::int32_t ticks = 0;
    // Three tiles at 0.048 a tick take about 63 ticks, plus a few for the door and the changes of
    // chunk. A door that stayed shut or a chain that stalled would run into the 200.
    while (ada.getCmdCount() > 0 && ticks < 200)
    {
        pair.step(1);
        ++ticks;
    }
    EXPECT_LT(ticks, 200);
    EXPECT_TRUE(door->isOpen());
    EXPECT_EQ(ada.getGridPos2D(), (TilePoint{8, 5}));
    EXPECT_EQ(gGameMap->getOccupant(8, 5, 0).id, 120);
    EXPECT_EQ(gGameMap->getOccupant(5, 5, 0).type, CGameMap::OccupantNone);
    EXPECT_NEAR(ghost->getPosition().x, 3.5f, 0.011f);
    // The server unit has followed through every chunk and ends where the ghost does.
    EXPECT_EQ(server->getPosition(), ghost->getPosition());
    EXPECT_TRUE(ada.getFullMapPath().empty());
}
TEST_F(UnitMovement, AnimationAndWaitingCommandsEndWhenTheirTimeComes)
{
    ASSERT_NE(mData, nullptr);
    // The scheme turns an animation type into the middle part of a sequence name: Ambient gives
    // amb, which with variant 3 leads to anim_amb_03. Other types give an empty text.
    Con::evaluateText(
        "function AnimScheme_default(%s) { if (%s $= \"Ambient\") return \"amb\"; return \"\"; }"
        "loadAnimScheme(\"default\");");
    struct Case
    {
        const char* name;
        std::int32_t creature;
        unitCmd command;
        // The number of the tick on which the command leaves the queue, or -1 if it is still there
        // after six.
        std::int32_t ticksToEnd;
        const char* warning;
    };
    unitCmd notRequired(11, unitCmd::CategoryAnimation);
    unitCmd cyclicByType(0, unitCmd::CategoryAnimation);
    cyclicByType.setParam(0, 3);
    unitCmd cyclicByName(-1, unitCmd::CategoryAnimation);
    cyclicByName.setParamS(22, "anim_amb_03");
    unitCmd held(-1, unitCmd::CategoryAnimation);
    held.setParamS(22, "anim_amb_03");
    // Integer 2 keeps the command in the queue; the same sequence without it ends on the second
    // tick.
    held.setParam(2, 1);
    unitCmd missing(-1, unitCmd::CategoryAnimation);
    missing.setParamS(22, "anim_nothing");
    unitCmd waitUntil(14, unitCmd::CategoryOther);
    // A wait of -1 ends at once, unlike the 96 ms below, which pass after three steps of 32 and so
    // end on the fourth tick, the first one coming at 0 ms.
    waitUntil.setParam(15, -1);
    unitCmd waitLater(14, unitCmd::CategoryOther);
    waitLater.setParam(15, 96);
    unitCmd unknownChar(11, unitCmd::CategoryOther);
    unknownChar.setParam(14, 4040);
    const Case cases[] = {
        {"not required", 1, notRequired, 1, nullptr},
        {"cyclic by type", 0, cyclicByType, 1,
         "Warning: RTSUnit::handleAnimCmds - sequence is cyclic: anim_amb_03"},
        {"cyclic by name", 0, cyclicByName, 2, nullptr},
        {"held by integer 2", 0, held, -1, nullptr},
        {"unknown name", 0, missing, 2,
         "Warning: RTSUnit::handleAnimCmds - predefined animation wasn't found: anim_nothing"},
        {"wait for no time", 0, waitUntil, 1, nullptr},
        {"wait 96 ms", 0, waitLater, 4, nullptr},
        {"wait for nobody", 0, unknownChar, 1,
         "Warning: RTSUnit::handleMiscCmds() - id == CMD_WAIT_CHARACTER, waitChar 4040 not found."},
    };
    std::int32_t id = 130;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCharacter& walker = character(++id, {2, 2, 0});
        walker.setCreatureType(c.creature);
        test::BodyUnit* ghost = ghostOf(walker);
        unitCmd command = c.command;
        // The wait is measured from the time in integer 16, which is known only when the command
        // is queued; it is therefore set on the copy and not in the table.
        if (command.getCode() == 14 && command.getCategory() == unitCmd::CategoryOther)
            command.setParam(16, std::int32_t(Sim::getCurrentTime()));
        walker.addCmd(command);
        test::LogCapture log;
        std::int32_t ticks = 0;
        while (walker.getCmdCount() > 0 && ticks < 6)
        {
            if (c.command.getCategory() == unitCmd::CategoryAnimation)
                ghost->handleAnimCmds(walker);
            else
                ghost->handleMiscCmds(walker);
            ++ticks;
            // The clock moves between ticks and not after the last one, so the first call of a
            // command sees no time passed.
            if (walker.getCmdCount() > 0)
                Sim::advanceTime(32);
        }
        // A command still queued counts as -1, so one that runs out of ticks cannot pass for one
        // that ended on the sixth.
        EXPECT_EQ(walker.getCmdCount() == 0 ? ticks : -1, c.ticksToEnd);
        if (c.warning)
        {
            // Exactly one warning, also for a command handled over several ticks such as the
            // unknown name.
            EXPECT_EQ(log.count(c.warning), 1u);
        }
    }
}

// Without the check for a mutual wait, both would stand until their time ran out.
TEST_F(UnitMovement, TwoCharactersWaitingForEachOtherBothGoOn)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& first = character(150, {2, 2, 0});
    CCharacter& second = character(151, {4, 4, 0});
    test::BodyUnit* firstGhost = ghostOf(first);
    test::BodyUnit* secondGhost = ghostOf(second);
    for (auto [waiting, other] : {std::pair{&first, 151}, std::pair{&second, 150}})
    {
        unitCmd wait(11, unitCmd::CategoryOther);
        wait.setParam(14, other);
        // The limit lies 100 seconds ahead and the clock is not advanced, so a wait that ends here
        // cannot have ended by its time.
        wait.setParam(15, std::int32_t(Sim::getCurrentTime()) + 100000);
        waiting->addCmd(wait);
    }
    // The first sees the second waiting for it; the second then sees an
    // empty queue.
    firstGhost->handleMiscCmds(first);
    EXPECT_EQ(first.getCmdCount(), 0u);
    secondGhost->handleMiscCmds(second);
    EXPECT_EQ(second.getCmdCount(), 0u);
}
TEST_F(UnitMovement, EquipmentCommandsEquipIntoTheirSlotAndDropAMissingItem)
{
    ASSERT_NE(mData, nullptr);
    constexpr std::uint32_t kBlade = 640;
    constexpr std::uint32_t kGuard = 641;
    InvItemInfo blade = test::makeItemInfo(kBlade, ItemType::Weapon);
    blade.weaponClass = 1;
    InvItemInfo guard = test::makeItemInfo(kGuard, ItemType::Shield);
    const std::string bytes = test::itemsFile({blade, guard});
    // The stream is opened for reading and not for writing, so the const bytes are not written to.
    // It reads straight from the string, which has to outlive it.
    MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
    ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");

    CCharacter& walker = character(160, {2, 2, 0});
    test::BodyUnit* ghost = ghostOf(walker);
    walker.getInventory().add(CInvItem(kGuard, 1));
    walker.getInventory().add(CInvItem(kBlade, 1));
    unitCmd guardUp(5, unitCmd::CategoryEquipment);
    // Integer 5 is the place in the inventory. The guard was added first and is at 0; once it is
    // equipped the blade moves up, which is why the command for the blade also says 0.
    guardUp.setParam(5, 0);
    walker.addCmd(guardUp);
    ghost->handleEquipmentCmds(walker);
    EXPECT_EQ(walker.getCmdCount(), 0u);
    EXPECT_EQ(walker.getEquipment()[7].id, kGuard) << "slot 7 without integer 6";

    unitCmd bladeUp(5, unitCmd::CategoryEquipment);
    bladeUp.setParam(5, 0);
    // Integer 6 names the slot and integer 24 the usage mode that the slot is given with the item.
    bladeUp.setParam(6, 6);
    bladeUp.setParam(24, 2);
    walker.addCmd(bladeUp);
    ghost->handleEquipmentCmds(walker);
    EXPECT_EQ(walker.getEquipment()[6].id, kBlade);
    EXPECT_EQ(walker.getSlotUsageMode(6), 2);

    test::LogCapture log;
    unitCmd nothing(5, unitCmd::CategoryEquipment);
    // The inventory has no item at place 9, so the lookup gives none.
    nothing.setParam(5, 9);
    walker.addCmd(nothing);
    walker.addCmd(unitCmd(unitCmd::CodeUpdateBounds, unitCmd::CategoryOther));
    ghost->handleEquipmentCmds(walker);
    EXPECT_TRUE(log.contains("Error: RTSUnit::handleEquipmentCmds() - target inv item is null!"));
    ASSERT_EQ(walker.getCmdCount(), 1u) << "dropped instead of holding up the queue";
    EXPECT_EQ(walker.getCmd(0).getCode(), unitCmd::CodeUpdateBounds);
}
// The hint is refreshed when the game is in combat and the character is the one under control;
// lacking either, the countdown stays at 0.
TEST_F(UnitMovement, AnAttackModeChosenInCombatRefreshesThePlayersHint)
{
    ASSERT_NE(mData, nullptr);
    // The control looks for its default profiles by name, so they have to exist before it is
    // created.
    Con::evaluateText("new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);");
    auto* view = new GuiRTSTSCtrl();
    // The view is not handed to the character, which has to find it by this name.
    view->assignName("PlayGui");
    ASSERT_TRUE(view->addToSim());
    mBodies.own(view);
    CCharacter& walker = character(165, {2, 2, 0});
    CGC::get()->mCharacters.push_back(&walker);
    struct Case
    {
        bool combat;
        bool controlled;
        std::int32_t countdown;
    };
    const Case cases[] = {{true, true, 2}, {false, true, 0}, {true, false, 0}};
    for (const Case& c : cases)
    {
        CGC::get()->mInCombat = c.combat;
        CGC::get()->mControlledCharId = c.controlled ? 165 : -1;
        // Clears the request left by the case before; otherwise the countdown of the first case
        // would show up in the second.
        view->cursorUpdateRequests = 0;
        walker.setSlotUsageMode(6, 3);
        EXPECT_EQ(walker.getSlotUsageMode(6), 3);
        EXPECT_EQ(view->getCursorRefreshCountdown(), c.countdown) << c.combat << c.controlled;
    }
    test::LogCapture log;
    walker.setSlotUsageMode(10, 1);
    EXPECT_TRUE(log.contains("Warning: CCharacter::setSlotUsageMode - invalid slot."));
    CGC::get()->mInCombat = false;
    // The fixture's destructor does not reset the controlled character, so the test does.
    CGC::get()->mControlledCharId = -1;
}
// Combat alone makes an ordinary creature run. One of type 1 needs to belong to the party as well,
// or it stays at a walk.
TEST_F(UnitMovement, ACreatureOfTypeOneRunsInCombatOnlyInThePlayersParty)
{
    ASSERT_NE(mData, nullptr);
    CGC::get()->mInCombat = true;
    for (const bool inParty : {false, true})
    {
        CCharacter& beast = character(inParty ? 171 : 170, {2, 2, 0});
        beast.setCreatureType(1);
        beast.setPC(inParty);
        test::BodyUnit* ghost = ghostOf(beast);
        beast.setMovementState(0);
        ghost->setMoveState(0.0f);
        EXPECT_EQ(beast.getMovementState(), inParty ? 1 : 0) << inParty;
    }
}
// Combat or the running flag asks for the run, and a single hindrance is enough to turn it back
// into a walk.
TEST_F(UnitMovement, TheMoveStateRunsOnlyWhenNothingHoldsTheWalkerToAWalk)
{
    ASSERT_NE(mData, nullptr);
    struct Case
    {
        const char* what;
        bool combat;
        bool running;
        std::int32_t slowed;
        std::int32_t crippled;
        std::int32_t netted;
        bool backwards;
        bool pushed;
        std::int32_t creature;
        std::int32_t state;
    };
    // Each hindered row would give 1 without its hindrance, because it has combat, the running
    // flag or both. The pushed row relies on combat alone and the netted one on the flag alone.
    const Case cases[] = {
        {"out of combat, walking", false, false, 0, 0, 0, false, false, 0, 0},
        {"out of combat, running", false, true, 0, 0, 0, false, false, 0, 1},
        {"in combat", true, false, 0, 0, 0, false, false, 0, 1},
        {"slowed", true, true, 2, 0, 0, false, false, 0, 0},
        {"crippled", true, true, 0, 1, 0, false, false, 0, 0},
        {"netted", false, true, 0, 0, 3, false, false, 0, 0},
        {"walking backwards", true, true, 0, 0, 0, true, false, 0, 0},
        {"pushed", true, false, 0, 0, 0, false, true, 0, 0},
        {"a creature that only walks", true, true, 0, 0, 0, false, false, 2, 0},
    };
    std::int32_t id = 190;
    for (const Case& c : cases)
    {
        CGC::get()->mInCombat = c.combat;
        CCharacter& walker = character(id++, {2, 2, 0});
        walker.setCreatureType(c.creature);
        test::BodyUnit* ghost = ghostOf(walker);
        walker.setRunning(c.running);
        walker.mForcedWalkCounter = c.slowed;
        walker.setCrippledTurns(c.crippled);
        walker.setNettedTurns(c.netted);
        walker.setMovingBackwards(c.backwards);
        walker.setBeingPushed(c.pushed);
        walker.setMovementState(0);
        ghost->setMoveState(0.0f);
        EXPECT_EQ(walker.getMovementState(), c.state) << c.what;
    }
    CGC::get()->mInCombat = false;
}
// Going idle clears the flags as well as the state; a flag left set would carry over into the next
// walk.
TEST_F(UnitMovement, TheIdleStateStopsEveryKindOfWalk)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& walker = character(199, {2, 2, 0});
    test::BodyUnit* ghost = ghostOf(walker);
    walker.setRunning(true);
    walker.setMovingBackwards(true);
    walker.setBeingPushed(true);
    walker.setMovementState(1);
    ghost->setAmbientState(false);
    EXPECT_FALSE(walker.isRunning());
    EXPECT_FALSE(walker.isMovingBackwards());
    EXPECT_FALSE(walker.isBeingPushed());
    EXPECT_EQ(walker.getMovementState(), 3);
}
// The idle command goes through phases in integer 18 and puts animation commands in front of
// itself for the start, part 0, and the end, part 200. The loop, variant 100, is played by the
// ghost during phase 2 without a command of its own.
TEST_F(UnitMovement, AnIdleCommandPlaysTheStartLoopAndEndOfOneIdleType)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& walker = character(180, {2, 2, 0});
    test::BodyUnit* ghost = ghostOf(walker);
    unitCmd idle(15, unitCmd::CategoryOther);
    idle.setParam(16, 5000);
    idle.setParam(18, 0);
    walker.addCmd(idle);
    const std::uint32_t start = Sim::getCurrentTime();
    std::vector<std::string> heads;
    std::int32_t loopsStarted = 0;
    // 5000 ms are about 157 ticks of 32 ms, so 400 leave room for the start and the end.
    for (std::int32_t tick = 0; tick < 400 && walker.getCmdCount() > 0; ++tick)
    {
        unitCmd& head = walker.getCmd(0);
        const bool animation = head.getCategory() == unitCmd::CategoryAnimation;
        // The text is built before the handler runs, since that may remove the head or put another
        // command in front of it and leave the reference pointing at something else.
        const std::string seen = animation ? "part " + std::to_string(head.getParam(0))
                                           : "phase " + std::to_string(head.getParam(18));
        if (heads.empty() || heads.back() != seen)
            heads.push_back(seen);
        if (animation)
            ghost->handleAnimCmds(walker);
        else
        {
            ++head.mServerExecCount; // the server object's tick comes first
            const std::int32_t before = ghost->mCurrentAnimVariant;
            ghost->handleMiscCmds(walker);
            // Counts changes to the loop and not ticks spent in it, so a loop restarted on every
            // tick would not come out as 1.
            loopsStarted +=
                ghost->mCurrentAnimType == 16 && ghost->mCurrentAnimVariant == 100 && before != 100;
        }
        Sim::advanceTime(32);
    }
    EXPECT_EQ(walker.getCmdCount(), 0u);
    EXPECT_EQ(heads,
              (std::vector<std::string>{"phase 0", "phase 1", "part 0", "phase 2", "phase 3", "part 200"}));
    EXPECT_EQ(loopsStarted, 1);
    EXPECT_GE(Sim::getCurrentTime() - start, 5000u);
}
// Integer 30 holds the phase. The first queues the opening sequence, the second moves the
// character and charges it, and the third queues the turn and the closing sequence.
TEST_F(UnitMovement, AnAnimatedTeleportPlaysMovesAndTurnsInThreePhases)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& walker = character(190, {2, 2, 0});
    CCharacter& watcher = character(191, {9, 7, 0});
    test::BodyUnit* ghost = ghostOf(walker);
    ghostOf(watcher);
    walker.setAP(10);
    unitCmd teleport(28, unitCmd::CategoryOther);
    // Integers 10 to 12 are the destination tile, 31 the price in action points and 14 the
    // character to face afterwards. Text 22 names the sequence before the move and text 3 the one
    // after it.
    teleport.setParam(10, 7);
    teleport.setParam(11, 7);
    teleport.setParam(12, 0);
    teleport.setParam(31, 3);
    teleport.setParam(14, 191);
    teleport.setParamS(22, "anim_amb_04");
    teleport.setParamS(3, "anim_amb_03");
    walker.addCmd(teleport);
    walker.addCmd(unitCmd(unitCmd::CodeUpdateBounds, unitCmd::CategoryOther));

    ghost->handleMiscCmds(walker);
    ASSERT_EQ(walker.getCmdCount(), 3u);
    EXPECT_EQ(walker.getCmd(0).getCode(), -1) << "the sequence before the teleport";
    EXPECT_EQ(walker.getCmd(1).getParam(30), 1);
    // The opening sequence is taken off as if it had been played, which brings the teleport, now
    // in phase 1, back to the front.
    walker.popFirstCmd();

    ghost->handleMiscCmds(walker);
    EXPECT_EQ(walker.getGridPos(), (TilePos{7, 7, 0}));
    // The price is limited by the character's maximum, so the expected value is computed from it
    // and not written as 7.
    EXPECT_EQ(walker.getAP(), 10 - std::min(3, walker.getMaxAP()))
        << "no more than the most the character has";
    // Moving clears whatever was queued behind, here the bounds update, and then puts the teleport
    // back for its last phase.
    ASSERT_EQ(walker.getCmdCount(), 1u) << "the teleport cleared the queue";
    EXPECT_EQ(walker.getCmd(0).getParam(30), 2);

    ghost->handleMiscCmds(walker);
    ASSERT_EQ(walker.getCmdCount(), 2u);
    EXPECT_EQ(walker.getCmd(0).getCode(), unitCmd::CodeRotate);
    // The watcher stands on tile 9, whose centre is at 9 - 4.5 = 4.5.
    EXPECT_FLOAT_EQ(walker.getCmd(0).getParamF(unitCmd::KeyRotateX), 4.5f);
    EXPECT_EQ(walker.getCmd(1).getCode(), -1);
    EXPECT_EQ(std::string(walker.getCmd(1).getParamS(22).c_str()), "anim_amb_03");

    test::LogCapture log;
    unitCmd wrong(28, unitCmd::CategoryOther);
    // There is no phase 5; such a command is dropped with a warning so that it cannot block the
    // queue.
    wrong.setParam(30, 5);
    walker.clearCmds();
    walker.addCmd(wrong);
    ghost->handleMiscCmds(walker);
    EXPECT_TRUE(log.contains("Warning: RTSUnit::handleMiscCmds - incorrect cmd state."));
    EXPECT_EQ(walker.getCmdCount(), 0u);
}
} // namespace unit_movement_test

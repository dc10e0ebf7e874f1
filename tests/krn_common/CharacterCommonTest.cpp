/*
 * Exercises the shared character base through TestCharacter, which records removed commands and
 * visibility updates so that tests can check side effects. The first half covers a character's own
 * state: identity, liveness, items and the command queue. The second half places characters on a
 * TestMap and follows how a position change affects tile occupancy, paths and attached units.
 * Liveness links the two, because hit points and attached units decide whether a character may
 * hold a tile or move at all. Several tests therefore set hit points before calling setPos.
 */
#include "krn_common/characterCommon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/stream/memStream.h"
#include "qv/units/rtsUnit.h"
#include "scene/sceneContainer.h"
#include "support/logCapture.h"
#include "testCharacter.h"

namespace
{
using test::TestCharacter;

TEST(CharacterCommon, NewCharacterDefaults)
{
    TestCharacter character;
    ASSERT_EQ(character.getEquipment().size(), 10u);
    for (std::size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ(character.getEquipment()[i].id, CInvItem::EmptyId);
        EXPECT_EQ(character.getEquipment()[i].count, 0);
    }
    EXPECT_EQ(character.getID(), -1);
    EXPECT_EQ(character.getPartyID(), -1);
    EXPECT_FALSE(character.hasParty());
    EXPECT_EQ(character.getGridPos(), (TilePos{-1, -1, 0}));
    // The unset spawn tile has floor -1, whereas the unset grid position has floor 0, so the two
    // defaults are not interchangeable.
    EXPECT_EQ(character.getSpawnTile(), (TilePos{-1, -1, -1}));
    EXPECT_EQ(character.getCmdCount(), 0u);
    EXPECT_EQ(character.getKeyedValue(5), 0);
    // setKeyedValue returns the entry's position, not its value: key 5 gets entry 0 and key 6 gets
    // entry 1. Setting key 5 again returns 0, which shows that it overwrites the entry instead of
    // adding a second one.
    EXPECT_EQ(character.setKeyedValue(5, 9), 0);
    EXPECT_EQ(character.setKeyedValue(6, 1), 1);
    EXPECT_EQ(character.setKeyedValue(5, 3), 0);
    EXPECT_EQ(character.getKeyedValue(5), 3);
    character.clearKeyedValues();
    EXPECT_EQ(character.getKeyedValue(5), 0);

    character.setName("a name that is far longer than thirty-one characters");
    // Longer names are cut to 31 characters and stay terminated.
    EXPECT_EQ(std::strlen(character.getName()), 31u);
}

// Walks one character down through the liveness states: alive with hit points, present with none
// but with a unit still attached, and removed once its units are gone.
TEST(CharacterCommon, LivenessAndRemoval)
{
    test::TestMap map;
    TestCharacter character;
    character.setID(12);
    character.setHP(5);
    character.setPos({3, 4, 0}, false);
    EXPECT_EQ(map.mMap.getOccupant(3, 4, 0).id, 12);
    EXPECT_EQ(character.getLiveness(), CCharacterCommon::Alive);

    auto* unit = new RTSUnit;
    // This unit lives on the stack, so removal may only drop the pointer to it and must not delete
    // it.
    RTSUnit client;
    character.setID(CCharacterCommon::NoProxyId);
    character.setServerUnit(unit);
    // The real id is put back before the removal, because tile (3, 4) is held under id 12 and has
    // to be released.
    character.setID(12);
    character.setClientUnit(&client);
    character.setHP(0);
    EXPECT_EQ(character.getLiveness(), CCharacterCommon::Present);

    character.removeFromMap(true);
    EXPECT_EQ(character.getLiveness(), CCharacterCommon::Removed);
    EXPECT_EQ(character.getID(), -1);
    EXPECT_EQ(character.getHP(), 0);
    EXPECT_EQ(character.getServerUnit(false), nullptr);
    EXPECT_EQ(character.getClientUnit(false), nullptr);
    // Removal resets the id to -1 but keeps the old one in the x of the previous grid position, so
    // 12 here is an id and not a coordinate.
    EXPECT_EQ(character.getPrevGridPos().x, 12);
    EXPECT_EQ(map.mMap.getOccupant(3, 4, 0).id, -1);
}

TEST(CharacterCommon, MissingUnitsAreReported)
{
    test::LogCapture log;
    TestCharacter character;
    character.setID(4);
    character.setName("Ana");
    EXPECT_EQ(character.getAnyUnit(false), nullptr);
    // Neither unit exists, yet exactly one line is logged, and it comes from the server lookup.
    // The failed client lookup stays silent.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "Warning: CCharacterCommon::getServerUnit - could not find corresponding server unit "
                     "for character Ana (4)."));
}

TEST(CharacterCommon, IteratorSkipsBelowMinimumLiveness)
{
    TestCharacter a, dead, c;
    a.setHP(1);
    c.setHP(1);
    RTSUnit unit;
    // With no hit points but a client unit, this character is present without being alive. It
    // therefore passes a minimum of 1 and fails a minimum of 2.
    dead.setClientUnit(&unit);
    CCharacterCommon* list[] = {&a, &dead, &c};

    struct Case
    {
        std::int32_t minimum;
        std::vector<CCharacterCommon*> expected;
    };
    for (const Case& test : {Case{2, {&a, &c}}, Case{1, {&a, &dead, &c}}, Case{0, {&a, &dead, &c}}})
    {
        CharacterIterator it(list, list + 3, test.minimum);
        std::vector<CCharacterCommon*> seen;
        while (it.next())
            seen.push_back(it.getCurrent());
        EXPECT_EQ(seen, test.expected) << test.minimum;
        // Once next() has run off the end, prev() goes to the last but one match, not back to the
        // last. With a minimum of 2 it also has to skip the dead character on the way and lands on
        // a.
        EXPECT_TRUE(it.prev());
        EXPECT_EQ(it.getCurrent(), test.expected[test.expected.size() - 2]);
    }

    // In mode 1, reset() already stands on the first character that qualifies, without a call to
    // next(). Putting the dead one first shows that the skipping applies here too.
    CCharacterCommon* reversed[] = {&dead, &a};
    CharacterIterator modeOne(reversed, reversed + 2, 2);
    modeOne.setMode(1);
    modeOne.reset();
    EXPECT_EQ(modeOne.getCurrent(), &a);

    CharacterIterator empty(list, list, 0);
    EXPECT_FALSE(empty.next());
    EXPECT_EQ(empty.getCurrent(), nullptr);
}

// The property argument goes into a single slot, which is enough to make two items with the same
// id differ in an exact comparison.
CInvItem makeItem(std::uint32_t id, std::int32_t count, std::int32_t property = 0)
{
    CInvItem item;
    item.id = id;
    item.count = count;
    item.properties[7] = property;
    return item;
}

// One signed index addresses both containers: zero and up is the inventory, and below zero is the
// equipment, with -1 for slot 0 and -10 for slot 9.
TEST(CharacterCommon, ExtendedIndices)
{
    test::LogCapture log;
    TestCharacter character;
    character.getInventory().add(makeItem(42, 3));
    character.getEquipment()[0] = makeItem(42, 1);
    character.getEquipment()[9] = makeItem(7, 1);

    EXPECT_EQ(character.extIndexToItem(-1), &character.getEquipment()[0]);
    EXPECT_EQ(character.extIndexToItem(-10), &character.getEquipment()[9]);
    EXPECT_EQ(character.extIndexToItem(0), &character.getInventory()[0]);
    // The ten slots end at -10, so -11 and -12 are too low, and 1 is past the single inventory
    // item. All three give null.
    for (std::int32_t bad : {-11, -12, 1})
        EXPECT_EQ(character.extIndexToItem(bad), nullptr) << bad;
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: CCharacterCommon::extIndexToItem - wrong extended index -11."));

    // Item 42 is both worn and carried. The search returns the worn one, so equipment is looked at
    // before the inventory.
    EXPECT_EQ(character.findItemIndex(42), -1);
    EXPECT_EQ(character.findItemIndex(7), -10);
    EXPECT_EQ(character.findItemIndex(8), CCharacterCommon::NoItem);
    // Only the inventory is counted: the three carried items, without the one in equipment slot 0.
    EXPECT_EQ(character.getItemCount(42), 3);
    // An exact match compares properties but not counts. Property 1 against 0 finds nothing here,
    // while a count of 5 against 3 still matches two lines further on.
    EXPECT_EQ(character.getItemCountExact(makeItem(42, 0, 1)), 0);
    EXPECT_TRUE(character.hasItem(7));
    EXPECT_TRUE(character.hasItemExact(makeItem(42, 5)));

    TestCharacter other;
    // The stack is 30 here and 3 in the first character, yet the inventories count as the same. A
    // single changed property is what makes them differ.
    other.getInventory().add(makeItem(42, 30));
    other.getEquipment()[0] = makeItem(42, 1);
    other.getEquipment()[9] = makeItem(7, 1);
    EXPECT_TRUE(character.sameInventory(other));
    other.getInventory()[0].properties[0] = 1;
    EXPECT_FALSE(character.sameInventory(other));

    // The predicate is consumed: whatever it holds is released by the walk.
    auto token = std::make_shared<int>(1);
    // A weak pointer watches the token without keeping it alive, so it expires as soon as the last
    // copy of the predicate is gone.
    std::weak_ptr<int> watch = token;
    character.findItem([held = std::move(token)](const CInvItem&) { return false; });
    EXPECT_TRUE(watch.expired());
}

// An equipment slot maps to -index - 1, so slot 3 becomes -4 and slot 0 becomes -1. The extra 1
// keeps slot 0 apart from inventory index 0. The cases run the mapping in both directions.
TEST(CharacterCommon, ExtendedIndicesAreMadeAndSplit)
{
    struct Case
    {
        std::int32_t index;
        bool inventory;
        std::int32_t extended;
    };
    const Case cases[] = {{0, true, 0}, {5, true, 5}, {0, false, -1}, {9, false, -10}, {3, false, -4}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CCharacterCommon::makeExtIndex(c.index, c.inventory), c.extended);
        EXPECT_EQ(CCharacterCommon::isExtIndexInventory(c.extended), c.inventory);
        // Both outputs start with values the split cannot leave in place: an impossible index and
        // the opposite container. An output that was never written would fail the check.
        std::int32_t index = -99;
        bool inventory = !c.inventory;
        CCharacterCommon::splitExtIndex(c.extended, &index, &inventory);
        EXPECT_EQ(index, c.index) << c.extended;
        EXPECT_EQ(inventory, c.inventory) << c.extended;
        // Either output may be null for a caller that does not need it.
        CCharacterCommon::splitExtIndex(c.extended, nullptr, nullptr);
    }
}

unitCmd cmd(std::int32_t code, std::int32_t category)
{
    return unitCmd(code, category);
}

TEST(CharacterCommon, CommandQueueLimitsAndPositions)
{
    test::LogCapture log;
    TestCharacter character;
    // The queue holds 32 commands. The 33rd is dropped with a warning, and the ones already queued
    // stay.
    for (int i = 0; i < 33; ++i)
        character.addCmd(cmd(i, unitCmd::CategoryAnimation));
    EXPECT_EQ(character.getCmdCount(), 32u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: CCharacterCommon::addCmd - too many commands, ignoring."));
    character.clearCmds();
    EXPECT_EQ(character.mRemoved.size(), 32u);
    // Each recorded pair is a command's code and its position in the queue. Clearing reports the
    // positions as they were before the clear, so the last command is still at 31.
    EXPECT_EQ(character.mRemoved[31], std::make_pair(31, 31));

    character.addCmd(cmd(15, 4));
    // Inserting at 1 into a queue of one is allowed and appends. The queue then holds two, so
    // position 3 would leave a gap and is refused.
    character.insertCmd(1, cmd(16, 4));
    character.insertCmd(3, cmd(17, 4));
    EXPECT_TRUE(log.contains("Warning: CCharacterCommon::insertCmd - wrong position, ignoring."));
    character.moveCmd(2);
    EXPECT_TRUE(log.contains("Warning: CCharacterCommon::moveCmd - wrong position, ignoring."));
    // moveCmd brings a command to the front, turning 15, 16 into 16, 15. Index 2 was refused above
    // because only 0 and 1 exist.
    character.moveCmd(1);
    EXPECT_EQ(character.getCmd(0).getCode(), 16);
    EXPECT_EQ(character.getCmd(1).getCode(), 15);

    std::int32_t index = 0;
    // A category of -1 and ReservedKey act as wildcards, so the code alone decides. A failed
    // search also writes -1 to the index, so no earlier result is left behind.
    EXPECT_NE(character.findCmd(15, -1, unitCmd::ReservedKey, &index), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(character.findCmd(15, 4, 3, &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(character.hasCmdOfCategory(4));
    EXPECT_FALSE(character.hasCmdOfCategory(1));
}

TEST(CharacterCommon, RemovalsHandOverEveryCommand)
{
    test::LogCapture log;
    TestCharacter character;
    character.addCmd(cmd(40, unitCmd::CategoryAnimation));
    character.addCmd(cmd(41, unitCmd::CategoryAnimation));
    character.addCmd(cmd(unitCmd::CodeMove, unitCmd::CategoryMovement));
    character.removeAnimCmds();
    ASSERT_EQ(character.getCmdCount(), 1u);
    EXPECT_EQ(character.getCmd(0).getCategory(), unitCmd::CategoryMovement);
    // Both commands are reported at position 0: once 40 is gone, 41 has moved up to the front.
    // Code that reacts to a removal sees the position at that moment, unlike with clearCmds.
    EXPECT_EQ(character.mRemoved, (std::vector<std::pair<int, int>>{{40, 0}, {41, 0}}));

    character.mRemoved.clear();
    character.popFirstCmd();
    EXPECT_EQ(character.mRemoved, (std::vector<std::pair<int, int>>{{0, 0}}));
    // Popping an empty queue only warns. No removal is reported, so the record still has its
    // single entry.
    character.popFirstCmd();
    EXPECT_TRUE(
        log.contains("Warning: CCharacterCommon::popFirstCmd - trying to pop a non-existant command!"));
    EXPECT_TRUE(log.contains("Warning: Zero command: 0"));
    EXPECT_EQ(character.mRemoved.size(), 1u);

    character.addCmd(cmd(8, 4));
    character.addCmd(cmd(9, 4));
    character.addCmd(cmd(8, 4));
    // The two matching commands stand on either side of another one, so the removal must not skip
    // an element when the queue closes up.
    character.removeCmdsOfType(8, 4);
    ASSERT_EQ(character.getCmdCount(), 1u);
    EXPECT_EQ(character.getCmd(0).getCode(), 9);
    // An index past the end is ignored and the queue keeps its command.
    character.removeCmdAt(5);
    EXPECT_EQ(character.getCmdCount(), 1u);
    character.removeCmdAt(0);
    EXPECT_EQ(character.getCmdCount(), 0u);
}

TEST(CharacterCommon, CommandTracesUseDisplayNames)
{
    test::LogCapture log;
    TestCharacter character;
    character.setID(3);
    character.setName("Bo");
    // Tracing has to be on before the commands are added, because the text is logged as each one
    // is received.
    character.mTraceCmds = true;
    character.addCmd(cmd(3, 1));
    // The display name depends on both the code and the category.
    character.addCmd(cmd(8, 3));
    character.popFirstCmd();
    EXPECT_TRUE(log.contains("Test: (3) Bo received a command: Move Full Path"));
    EXPECT_TRUE(log.contains("Test: (3) Bo received a command: Bloodpool"));
    EXPECT_TRUE(log.contains("Test: (3) Bo popped first cmd, which was Move Full Path"));
}

// The queue is saved as a count followed by that many commands, and loading has to read them back
// in the same order.
TEST(CharacterCommon, QueueOfCommandsRoundTripsThroughStream)
{
    TestCharacter character;
    unitCmd walk(unitCmd::CodeMove, unitCmd::CategoryMovement);
    // One numeric and one text parameter are set, so the comparison at the end covers both kinds.
    walk.setParam(9, 1);
    walk.setParamS(22, String("walk"));
    character.addCmd(walk);
    character.addCmd(cmd(15, 4));

    MemStream stream(128);
    stream.write(character.getCmdCount());
    for (std::uint32_t i = 0; i < character.getCmdCount(); ++i)
        character.getCmd(i).saveToStream(stream);

    // Writing leaves the stream at its end, so it has to be rewound before anything can be read.
    ASSERT_TRUE(stream.setPosition(0));
    TestCharacter copy;
    std::uint32_t count = 0;
    ASSERT_TRUE(stream.read(&count));
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // A new command for each pass keeps parameters of the previous one from carrying over.
        unitCmd loaded;
        ASSERT_TRUE(loaded.loadFromStream(stream));
        copy.addCmd(loaded);
    }
    ASSERT_EQ(copy.getCmdCount(), 2u);
    EXPECT_TRUE(copy.getCmd(0) == walk);
    EXPECT_EQ(copy.getCmd(1).getCode(), 15);
}
} // namespace

namespace
{
// A tile has one occupant, and the first to arrive keeps it. Others may stand there, but they
// neither take the tile over nor release it when they leave.
TEST(CharacterPosition, SetPosKeepsOccupancy)
{
    test::LogCapture log;
    test::TestMap map;
    TestCharacter a, b;
    a.setID(1);
    a.setHP(5);
    b.setID(2);
    b.setHP(5);
    a.setPos({5, 5, 0}, false);
    b.setPos({5, 5, 0}, false);
    EXPECT_EQ(map.mMap.getOccupant(5, 5, 0).id, 1);
    // Leaving a shared tile must not free it, since it is still held by character 1.
    b.setPos({6, 5, 0}, false);
    EXPECT_EQ(map.mMap.getOccupant(5, 5, 0).id, 1);
    EXPECT_EQ(map.mMap.getOccupant(6, 5, 0).id, 2);
    EXPECT_EQ(b.getPrevGridPos2D(), (TilePoint{5, 5}));

    // Without hit points but with a unit, the character can still be moved. It gives up its old
    // tile and does not occupy the new one.
    b.setHP(0);
    RTSUnit unit;
    b.setClientUnit(&unit);
    b.setPos({7, 5, 0}, false);
    EXPECT_EQ(map.mMap.getOccupant(6, 5, 0).id, -1);
    EXPECT_EQ(map.mMap.getOccupant(7, 5, 0).id, -1);
    // With its last unit gone as well, the character counts as deleted. setPos then refuses, and
    // it remains at (7, 5).
    b.clearUnits();
    b.setPos({8, 5, 0}, false);
    EXPECT_EQ(b.getGridPos2D(), (TilePoint{7, 5}));
    EXPECT_TRUE(log.contains(
        "Warning: CCharacterCommon::setPos - trying to process a deleted character (2), what for?"));

    a.setPC(true);
    a.setPos({5, 5, 1}, false);
    // When the player character changes floors, the previous position is set to the new one, so no
    // step between floors is left to see.
    EXPECT_EQ(a.getPrevGridPos(), a.getGridPos());

    // A tile an open door gave back keeps the door's kind with no occupant:
    // a character stepping on it holds it. A tile a script blocked stays
    // blocked.
    map.mMap.setTileOccupant(3, 3, 0, CGameMap::OccupantDoor, 40);
    map.mMap.clearTileOccupant(3, 3, 0);
    map.mMap.setTileOccupant(4, 3, 0, CGameMap::OccupantNone, CGameMap::ScriptBlockedId);
    a.setPos({3, 3, 0}, false);
    EXPECT_EQ(map.mMap.getOccupant(3, 3, 0).type, CGameMap::OccupantCharacter);
    EXPECT_EQ(map.mMap.getOccupant(3, 3, 0).id, 1);
    a.setPos({4, 3, 0}, false);
    EXPECT_EQ(map.mMap.getOccupant(4, 3, 0).id, CGameMap::ScriptBlockedId);
    EXPECT_EQ(map.mMap.getOccupant(3, 3, 0).id, CGameMap::FreeId) << "left again";
}

// A straight step costs 2 points, so three steps need 6: 5 points pay for two steps and 1 point
// for none. The path is cut in place to the steps that can be paid in full.
TEST(CharacterPosition, TruncatePathByActionPoints)
{
    test::TestMap map;
    TestCharacter character;
    character.setHP(1);
    character.setPos({10, 10, 0}, false);
    const std::vector<TilePoint> straight = {{11, 10}, {12, 10}, {13, 10}};
    struct Case
    {
        std::int32_t points;
        std::size_t kept;
    };
    for (const Case& c : {Case{7, 3}, Case{5, 2}, Case{1, 0}, Case{6, 3}})
    {
        std::vector<TilePoint> path = straight;
        character.setAP(c.points);
        character.truncatePathByAP(path);
        EXPECT_EQ(path.size(), c.kept) << c.points;
    }
    // One diagonal step costs more than 3 points, so the path ends up empty.
    std::vector<TilePoint> diagonal = {{11, 11}};
    character.setAP(3);
    character.truncatePathByAP(diagonal);
    EXPECT_TRUE(diagonal.empty());

    test::LogCapture log;
    std::vector<TilePoint> empty;
    character.truncatePathByAP(empty);
    EXPECT_TRUE(log.contains("Warning: CCharacterCommon::truncatePathByAP - wrong parameter"));
}

TEST(CharacterPosition, FullMapPathCost)
{
    test::TestMap map;
    TestCharacter character;
    character.setHP(1);
    character.setPos({10, 10, 0}, false);
    EXPECT_EQ(character.getFullMapPathCost(), 0);
    character.getSmoothPath() = {{11, 10}, {12, 11}, {12, 12}};
    // The cost starts at the character's own tile: a straight step for 2, a diagonal one for 4 and
    // another straight one for 2 make 8.
    EXPECT_EQ(character.getFullMapPathCost(), 8);
    character.mMoveCostFactor = 1000;
    EXPECT_EQ(character.getFullMapPathCost(), 8000);
    // At a factor of 2^20, a base cost of 2048 already reaches 2^31, which a 32-bit result cannot
    // hold. The total stops at INT32_MAX instead of wrapping to a negative cost.
    character.mMoveCostFactor = 1 << 20;
    character.getSmoothPath().assign(2000, TilePoint{11, 11});
    EXPECT_EQ(character.getFullMapPathCost(), INT32_MAX);
}

TEST(CharacterPosition, FrontAndBackTiles)
{
    test::TestMap map;
    TestCharacter character;
    character.setHP(1);
    character.setPos({10, 10, 0}, false);
    RTSUnit unit;
    character.setClientUnit(&unit);
    // An unturned unit faces increasing y, so its front is (10, 11) and its back (10, 9).
    EXPECT_EQ(character.getFrontTile(), (TilePoint{10, 11}));
    EXPECT_EQ(character.getBackTile(0), (TilePoint{10, 9}));

    // At 45 degrees the back points at a corner between two tiles. The argument breaks the tie: 1
    // picks (10, 9) and -1 picks (9, 10). The chosen side is also written to the optional output.
    unit.mFacing = 0.7853982f;
    std::int32_t side = 0;
    EXPECT_EQ(character.getBackTile(1, &side), (TilePoint{10, 9}));
    EXPECT_EQ(side, 1);
    EXPECT_EQ(character.getBackTile(-1, &side), (TilePoint{9, 10}));

    // Left of the map's centre the world coordinates are negative.
    character.setPos({2, 2, 0}, false);
    unit.mFacing = 3.1415927f;
    EXPECT_EQ(character.getFrontTile(), (TilePoint{2, 1}));

    // From (2, 2) to (5, 6) is 3 across and 4 up: 7 counted in tiles and 5 in a straight line.
    EXPECT_EQ(character.getTileDistToTile(5, 6), 7);
    EXPECT_FLOAT_EQ(character.getTileDistEuclidToTile(5, 6), 5.0f);
    EXPECT_TRUE(character.isAdjacentTile(3, 3));
    // A box centred at world (-30, -29.5) lies on tile (2, 2): exact negative
    // integers belong to the tile that starts there.
    RTSUnit boxed;
    boxed.setObjBox(Box3F(Point3F(-30.5f, -30.0f, 0.0f), Point3F(-29.5f, -29.0f, 1.0f)));
    EXPECT_EQ(character.getTileDistToUnit(boxed), 0);
    // Tile 2 starts at world -30, and the centre lies half a tile further on.
    EXPECT_EQ(character.getTileCentre().x, -29.5f);
    // A character's own tile does not count as adjacent, while the diagonal neighbour (3, 3) above
    // does.
    EXPECT_FALSE(character.isAdjacentTile(2, 2));
}

// Ceasing activity does not stop a walk dead. The move command stays and its path is cut to the
// next tile, so the character ends on a whole tile. The animation is dropped, but the bounds
// update is kept.
TEST(CharacterPosition, CeaseActivityKeepsBoundsAndSettlesTheWalk)
{
    test::TestMap map;
    TestCharacter character;
    character.setHP(1);
    character.setPos({10, 10, 0}, false);
    character.getSmoothPath() = {{11, 10}, {12, 10}};
    character.addCmd(unitCmd(unitCmd::CodeMove, unitCmd::CategoryMovement));
    character.addCmd(unitCmd(40, unitCmd::CategoryAnimation));
    character.addCmd(unitCmd(unitCmd::CodeUpdateBounds, unitCmd::CategoryOther));
    character.ceaseActivity();
    ASSERT_EQ(character.getCmdCount(), 2u);
    EXPECT_EQ(character.getCmd(0).getCode(), unitCmd::CodeMove);
    EXPECT_EQ(character.getCmd(0).getParam(unitCmd::KeySettlingMove), 0);
    EXPECT_EQ(character.getCmd(1).getCode(), unitCmd::CodeUpdateBounds);
    EXPECT_EQ(character.getSmoothPath(), (std::vector<TilePoint>{{11, 10}}));

    // Removing the walk itself stops the character where it stands.
    character.removeCmdsOfType(unitCmd::CodeMove, unitCmd::CategoryMovement);
    EXPECT_EQ(character.getCmdCount(), 0u);
    EXPECT_TRUE(character.getSmoothPath().empty());
    EXPECT_EQ(character.getGridPos2D(), (TilePoint{10, 10}));
}
} // namespace

namespace
{
// Carries results out of the search callback, which gets only an untyped key. The count starts at
// -1, so a callback that never ran cannot pass for one that saw no updates.
struct SearchProbe
{
    TestCharacter* character = nullptr;
    bool pendingDuringSearch = false;
    std::int32_t updatesDuringSearch = -1;
};

// Asks for a refresh while the container is still iterating and notes at once what happened. The
// key must point to a SearchProbe, and the search must match only units, because both casts are
// unchecked.
void refreshDuringSearch(SceneObject* object, void* key)
{
    auto* probe = static_cast<SearchProbe*>(key);
    probe->character->refreshUnit();
    probe->pendingDuringSearch = static_cast<RTSUnit*>(object)->mRefreshPending;
    probe->updatesDuringSearch = probe->character->mVisibilityUpdates;
}
} // namespace

TEST(CharacterPosition, AUnitRefreshInsideAContainerQueryWaitsForTheNextTick)
{
    SceneContainer container;
    auto* unit = new RTSUnit;
    unit->setObjBox(Box3F(-0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 2.0f));
    // The same mask is passed to findObjects below; without it the unit would not be found and the
    // callback would never run.
    unit->setTypeMask(0x4000);
    TestCharacter character;
    character.setID(CCharacterCommon::NoProxyId);
    character.setHP(5);
    character.setServerUnit(unit);
    ASSERT_TRUE(container.addObject(unit));

    character.refreshUnit();
    EXPECT_EQ(character.mVisibilityUpdates, 1) << "outside any query it refreshes at once";
    EXPECT_FALSE(unit->mRefreshPending);

    SearchProbe probe{&character};
    // A refresh during the query is only marked as pending. The update count stays at the 1 left
    // by the earlier direct call.
    container.findObjects(0x4000, &refreshDuringSearch, &probe);
    EXPECT_TRUE(probe.pendingDuringSearch);
    EXPECT_EQ(probe.updatesDuringSearch, 1) << "nothing is looked at during the query";
    EXPECT_FALSE(container.isSearchInProgress());

    // The unit is taken out of the container and detached from the character before it is deleted,
    // so neither keeps a pointer to freed memory.
    container.removeObject(unit);
    character.setServerUnit(nullptr);
    delete unit;
}

TEST(CharacterPosition, APlaceChangeWithoutAClientBodyReachesTheClientsCopy)
{
    test::TestMap map;
    TestCharacter character;
    character.setID(CCharacterCommon::NoProxyId);
    character.setHP(5);
    auto* unit = new RTSUnit;
    character.setServerUnit(unit);
    struct Case
    {
        const char* what;
        bool follower;
        bool followerKeepsWalking;
        bool snaps;
    };
    const Case cases[] = {
        {"a plain move", false, false, true},
        {"a follow move", true, false, true},
        {"a follow move that keeps walking", true, true, false},
    };
    std::int32_t x = 3;
    for (const Case& c : cases)
    {
        // Removes the follow command of the previous case, which would otherwise decide this one
        // too.
        character.clearCmds();
        if (c.follower)
        {
            unitCmd follow(unitCmd::CodeShadowFollow, unitCmd::CategoryMovement);
            if (c.followerKeepsWalking)
                follow.setParam(unitCmd::KeyShadowFollow, 1);
            character.addCmd(follow);
        }
        // The flag starts opposite to the expected result, so each case passes only if setPos
        // really writes it, whether to set it or to clear it.
        unit->mSnap = !c.snaps;
        // x grows with every case, so each call is a real change of place.
        character.setPos({x++, 4, 0}, true);
        EXPECT_EQ(unit->mSnap, c.snaps) << c.what;
    }
    character.setServerUnit(nullptr);
    delete unit;
}

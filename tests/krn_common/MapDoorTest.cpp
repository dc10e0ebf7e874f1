// Map doors on a local client and server pair: the tiles each list holds,
// parsing the tile texts, the lock, state blocks re-applied on the client,
// sight points from hit boxes, and the lock, trap and sound values of the
// game's door; the same updates over the game connection on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/sim/simGroup.h"
#include "krn_common/mapDoor.h"
#include "krn_common/mapDoorQel.h"
#include "krn_common/mapObjectGame.h"
#include "qnr/gamebase/loopbackGame.h"
#include "qnr/shapes/shapeBase.h"

namespace
{
// Fixture for a door that lives on the server side first. A test places it with door(), gives
// orders or writes fields, and calls the inherited connect() when it wants a client copy, so it
// can look at the map both before and after a ghost exists. pump() then carries the updates
// across; until it has run, only the server copy is sure to hold the new state.
class MapDoorGame : public test::MapObjectGame
{
protected:
    MapDoorGame() : MapObjectGame("mapdoorgame")
    {
        // The doors' script commands count on these two variables with ++, so both start at "0": a
        // command that never ran then reads as "0" in the checks.
        Con::setVariableText("$doorOpened", "0");
        Con::setVariableText("$doorClosed", "0");
        mData = datablock<MapDoorQelData>("MapDoorGameData");
    }

    // The list of fields is taken by value, so adding the two tile texts to it leaves the caller's
    // list alone. Each door stands at (0.5, 0.5, 0); the world positions expected in the sight
    // tests are counted from there.
    MapDoorQel* door(const char* name, const char* tiles, const char* tilesOpen,
                     std::vector<std::pair<const char*, const char*>> fields = {})
    {
        fields.emplace_back("tiles", tiles);
        fields.emplace_back("tilesOpenState", tilesOpen);
        return place<MapDoorQel>(name, mData, Point3F(0.5f, 0.5f, 0.0f), fields);
    }

    // Looks at floor 0 only. The occupant comes back as a copy, so one that was read before a
    // state change keeps its old values.
    static CGameMap::Occupant at(std::int32_t x, std::int32_t y) { return gGameMap->getOccupant(x, y, 0); }

    MapDoorQelData* mData = nullptr;
};
} // namespace

TEST_F(MapDoorGame, TheClientCopyMovesTheDoorsTilesBetweenItsTwoLists)
{
    // (2, 1) stands in both lists; a character stands on (1, 2), a closed tile.
    gGameMap->setTileOccupant(1, 2, 0, CGameMap::OccupantCharacter, 7);
    // The door comes after the character, so its closed list meets a tile that is already taken.
    // It must leave that tile as it is in both states.
    MapDoorQel* server = door("TilesDoor", "1,1,0;2,1,0;1,2,0;", "3,3,0;2,1,0;");
    connect();
    MapDoorQel* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    const std::int32_t id = server->getPersistentIntId();
    // The tiles are marked with this id, and it is the same on both copies, so the checks need not
    // ask which copy wrote to the map.
    ASSERT_NE(id, 0);
    EXPECT_EQ(ghost->getPersistentIntId(), id);
    EXPECT_EQ(MapDoor::findByPersistentId(id), server) << "only the server copy is found";

    // Each row gives the occupant expected with the door closed, then open. For (2, 1), which
    // stands in both lists, the open list decides in both states: the tile is free while the door
    // is closed and held while it is open. Code that moves the tiles has to keep an order of
    // freeing and holding that gives this result.
    const struct
    {
        std::int32_t x, y;
        std::int32_t closedType, closedId, openType, openId;
    } tiles[] = {
        {1, 1, CGameMap::OccupantDoor, id, CGameMap::OccupantNone, -1},
        {2, 1, CGameMap::OccupantNone, -1, CGameMap::OccupantDoor, id},
        {3, 3, CGameMap::OccupantNone, -1, CGameMap::OccupantDoor, id},
        {1, 2, CGameMap::OccupantCharacter, 7, CGameMap::OccupantCharacter, 7},
    };
    const auto expectTiles = [&](bool open)
    {
        for (const auto& t : tiles)
        {
            // The type of a free tile is not compared: when the id is the free one, the type
            // counts as OccupantNone whatever the map holds there. The table writes the free id as
            // -1.
            const CGameMap::Occupant occupant = at(t.x, t.y);
            const bool held = occupant.id != CGameMap::FreeId;
            EXPECT_EQ(held ? occupant.type : CGameMap::OccupantNone, open ? t.openType : t.closedType)
                << t.x << "," << t.y << (open ? " open" : " closed");
            EXPECT_EQ(occupant.id, open ? t.openId : t.closedId) << t.x << "," << t.y;
        }
    };
    expectTiles(false);
    server->open();
    // The order went to the server copy; the ghost's isOpen() follows only once the update has
    // crossed, so the rounds are needed before it is read.
    pump(4);
    EXPECT_TRUE(ghost->isOpen());
    expectTiles(true);
    server->close();
    pump(4);
    EXPECT_FALSE(ghost->isOpen());
    expectTiles(false);

    // A removed door releases the tiles of both lists that carry its id.
    server->open();
    pump(4);
    server->deleteObject();
    pump(4);
    // Only (1, 2) keeps an id, the character's 7. It never carried the door's id, so the removal
    // has to pass over it although the tile is in the closed list.
    for (const auto& t : tiles)
        EXPECT_EQ(at(t.x, t.y).id, t.x == 1 && t.y == 2 ? 7 : CGameMap::FreeId) << t.x << "," << t.y;
}

TEST_F(MapDoorGame, TheMapFollowsTheServerCopyInTheTickItChanges)
{
    // Orders given on the server read the map before the ghost's update
    // arrives: the tiles must already be the new state's, and the ghost's
    // own move when it arrives changes nothing. A server without any ghost
    // keeps the map too.
    MapDoorQel* server = door("LagDoor", "1,1,0;", "2,2,0;");
    const std::int32_t id = server->getPersistentIntId();
    // The same door goes through both rounds, the first before connect() and the second after it.
    // The first round has to leave it closed, or the second would not start from the same tiles.
    for (const bool ghosted : {false, true})
    {
        SCOPED_TRACE(ghosted ? "with a ghost" : "server only");
        if (ghosted)
        {
            connect();
            ASSERT_NE(ghostOf(server), nullptr);
        }
        // No pump stands between the order and the two checks after it, so they can only pass if
        // open() itself moves the tiles.
        server->open();
        EXPECT_EQ(at(1, 1).id, CGameMap::FreeId) << "the closed leaf's tile is free at once";
        EXPECT_EQ(at(2, 2).id, id);
        pump(4);
        EXPECT_EQ(at(1, 1).id, CGameMap::FreeId);
        EXPECT_EQ(at(2, 2).id, id);
        server->close();
        EXPECT_EQ(at(1, 1).id, id);
        EXPECT_EQ(at(2, 2).id, CGameMap::FreeId);
        pump(4);
        EXPECT_EQ(at(1, 1).id, id);
        EXPECT_EQ(at(2, 2).id, CGameMap::FreeId);
    }
}

TEST(MapDoor, TileTextsParseIntoEntriesOfThreeNumbers)
{
    // A bare door is enough here: it is never added to the simulation, so the test writes the
    // texts itself and calls parseTiles() by hand.
    test::ScriptEngine engine;
    test::SimKernel kernel;
    // An empty entry, as between the two ';' of the first text, is skipped without a warning, and
    // the last entry needs no closing ';'. An entry with two or four numbers is dropped with a
    // warning while its neighbours are kept: "1,2;3,4,0" gives only (3, 4, 0). A part that is no
    // number reads as 0, so "x,7,0" becomes (0, 7, 0), and a negative coordinate is kept.
    const struct
    {
        const char* text;
        std::vector<TilePos> tiles;
        bool warned;
    } cases[] = {
        {"1,2,0;;3,4,0", {{1, 2, 0}, {3, 4, 0}}, false},
        {"1,2;3,4,0", {{3, 4, 0}}, true},
        {"5,6,1;", {{5, 6, 1}}, false},
        {"x,7,0;-1,0,2", {{0, 7, 0}, {-1, 0, 2}}, false},
        {"", {}, false},
        {"1,2,3,4;", {}, true},
    };
    for (const auto& c : cases)
    {
        // A new log and a new door for each text, so a warning or a tile from an earlier case
        // cannot count for this one.
        test::LogCapture log;
        MapDoor door;
        door.mTiles = c.text;
        door.mTilesOpenState = c.text;
        door.parseTiles();
        EXPECT_EQ(door.getClosedTiles(), c.tiles) << c.text;
        EXPECT_EQ(door.getOpenTiles(), c.tiles) << c.text;
        EXPECT_EQ(log.contains("Warning: MapDoor::parseTiles - wrong number of coords per tile!"), c.warned)
            << c.text;
    }
}

TEST(MapDoor, AddedTilesAppendToTheTextAndRemovedOnesRewriteIt)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    MapDoor door;
    // The added part opens with its own ';' even on an empty text. That closes a last entry
    // written without one, as in "4,4;5,5,0" further down, and the empty entry it leaves at the
    // front is one the parser skips.
    EXPECT_TRUE(door.addTiles({{1, 1, 0}, {2, 2, 0}}, false));
    EXPECT_STREQ(door.mTiles.c_str(), ";1,1,0;2,2,0;");
    // A tile already in the list changes neither list nor text and gives false, so adding the same
    // tile again does not make the text grow.
    EXPECT_FALSE(door.addTiles({{2, 2, 0}}, false)) << "nothing new";
    EXPECT_STREQ(door.mTiles.c_str(), ";1,1,0;2,2,0;");
    door.mTilesOpenState = "4,4;5,5,0";
    // Text and parsed list are separate. Writing the text alone leaves the list as it was, and
    // removeTiles() below could then not find (5, 5, 0).
    door.parseTiles();
    EXPECT_TRUE(door.addTiles({{6, 6, 0}}, true));
    EXPECT_STREQ(door.mTilesOpenState.c_str(), "4,4;5,5,0;6,6,0;") << "a bad entry stays in place";
    // After the parse and the addition the list holds (5, 5, 0) and (6, 6, 0). Taking out the
    // first leaves "6,6,0;". The entry "4,4" never entered the list, so it is lost from the text
    // at this point, whereas addTiles() had kept it.
    EXPECT_TRUE(door.removeTiles({{5, 5, 0}}, true));
    EXPECT_STREQ(door.mTilesOpenState.c_str(), "6,6,0;") << "rebuilt from the parsed list";
    EXPECT_FALSE(door.removeTiles({{9, 9, 0}}, true));
}

TEST_F(MapDoorGame, ALockedDoorCannotBeOpenedButCanStillClose)
{
    MapDoorQel* server = door("LockDoor", "1,1,0;", "2,2,0;");
    connect();
    // For a closed door tilesFree() asks about the tiles of the open state, here (2, 2), while
    // canClose() asks about those of the closed state, here (1, 1).
    EXPECT_TRUE(server->tilesFree());
    EXPECT_TRUE(server->canToggle());
    server->setDoorLocked(true);
    EXPECT_FALSE(server->tilesFree()) << "its open-state tiles are free, but it is locked";
    EXPECT_FALSE(server->canToggle());
    // The door's own id holds its closed tile, so it cannot close over it.
    EXPECT_FALSE(server->canClose());
    // The tile is cleared on the map by hand and the door's state stays as it was, so the lock is
    // the only thing left that could refuse the closing.
    gGameMap->clearTileOccupant(1, 1, 0);
    EXPECT_TRUE(server->canClose()) << "the lock does not count";
    // The lock comes off before the character is set, so the refusal checked next can only come
    // from the occupied tile.
    server->setDoorLocked(false);
    gGameMap->setTileOccupant(2, 2, 0, CGameMap::OccupantCharacter, 3);
    EXPECT_FALSE(server->tilesFree()) << "a character stands in the way";
}

TEST_F(MapDoorGame, LockingReappliesTheStateAtTheEndOfItsAnimation)
{
    MapDoorQel* server = door("ScriptDoor", "1,1,0;", "2,2,0;",
                              {{"onOpenScript", "$doorOpened++;"}, {"onCloseScript", "$doorClosed++;"}});
    connect();
    MapDoorQel* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    // The first update applies its state before its commands are read.
    EXPECT_STREQ(Con::getVariableText("$doorClosed"), "0");
    // A position of 1 is the end of the sequence: a new ghost shows the door in its final pose
    // instead of playing the movement on arrival.
    EXPECT_FLOAT_EQ(ghost->getScriptThread(0).position, 1.0f) << "without animation";

    Con::evaluateText("ScriptDoor.open();");
    pump(2);
    EXPECT_STREQ(Con::getVariableText("$doorOpened"), "1");
    EXPECT_STREQ(ghost->getScriptThreadSequenceName(0).c_str(), "open");
    EXPECT_LT(ghost->getScriptThread(0).position, 1.0f) << "animated";

    // The door is already open, so lock() changes no tile, yet the whole state is sent again. The
    // ghost jumps from the middle of the opening to position 1 and runs the open command once
    // more, which takes the count from 1 to 2. A command that must run once per opening cannot
    // rely on this count.
    Con::evaluateText("ScriptDoor.lock();");
    pump(2);
    EXPECT_TRUE(ghost->mDoorLocked);
    EXPECT_TRUE(ghost->isOpen());
    EXPECT_STREQ(Con::getVariableText("$doorOpened"), "2") << "the open command runs again";
    EXPECT_STREQ(ghost->getScriptThreadSequenceName(0).c_str(), "open");
    EXPECT_FLOAT_EQ(ghost->getScriptThread(0).position, 1.0f);
    // Skipping serves a single update. Both copies have to drop the mark afterwards, or the next
    // ordinary opening or closing would jump to its end as well.
    EXPECT_FALSE(ghost->getSkipAnimation());
    EXPECT_FALSE(server->getSkipAnimation());

    // The door is locked but open, so toggle() may close it. This is the first time the close
    // command runs: the ghost's first update also applied the closed state, but had no command
    // yet.
    Con::evaluateText("ScriptDoor.toggle();");
    pump(2);
    EXPECT_FALSE(ghost->isOpen());
    EXPECT_STREQ(Con::getVariableText("$doorClosed"), "1");
}

TEST_F(MapDoorGame, SightPointsComeOnlyFromTheNodesOfTheHitBoxes)
{
    MapDoorQel* server = door("SightDoor", "1,1,0;", "2,2,0;");
    connect();
    MapDoorQel* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(mData->hasHitBoxes);
    // Slots 0 and 2 have a hit box and slot 1 has none. The index keeps its gap, so a loop over
    // the slots has to test each for -1 and may not stop at the first one.
    EXPECT_NE(mData->hitBoxObjects[0], -1);
    EXPECT_EQ(mData->hitBoxObjects[1], -1);
    EXPECT_NE(mData->hitBoxObjects[2], -1);
    EXPECT_TRUE(ghost->isMeshHidden(mData->hitBoxObjects[0])) << "hit boxes are never drawn";

    std::vector<Point3F> points;
    ghost->getCollisionPoints(points);
    ASSERT_EQ(points.size(), 2u) << "los_doorB has no hit box";
    EXPECT_EQ(points[0], Point3F(0.5f, 0.5f, 0.0f));
    // The node lies 5 units along the door's own x axis, and the door stands at x 0.5, which gives
    // 5.5. The points are therefore world positions.
    EXPECT_EQ(points[1], Point3F(5.5f, 0.5f, 0.0f));

    test::LogCapture log;
    // The list still holds the ghost's two points when it is passed in. The refused call has to
    // empty it, so a caller that ignores the warning does not go on with old points.
    server->getCollisionPoints(points);
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(
        log.contains("Warning: MapDoor::getCollisionPoints - try to get col points from server object."));
}

TEST_F(MapDoorGame, TheGamesDoorHasNoKeyAndABronzeLockByDefault)
{
    MapDoorQel* server = door("QelDoor", "", "");
    EXPECT_EQ(server->mKeyId, 10500);
    EXPECT_EQ(server->mLockpickSkillReq, -1);
    EXPECT_EQ(eval("QelDoor.lockMetal"), "Bronze");
    EXPECT_EQ(eval("QelDoor.FindPerception"), "-1");
    // Names match without regard to case and read back in their listed spelling. An unknown name
    // sets bronze instead of leaving the value alone: "gold" follows "Meteor" and still reads
    // "Bronze".
    const struct
    {
        const char* written;
        const char* read;
    } metals[] = {{"steel", "Steel"}, {"Meteor", "Meteor"}, {"gold", "Bronze"}, {"iron", "Iron"}};
    for (const auto& m : metals)
    {
        Con::evaluateText(("QelDoor.lockMetal = \"" + std::string(m.written) + "\";").c_str());
        EXPECT_EQ(eval("QelDoor.lockMetal"), m.read) << m.written;
    }
}

TEST_F(MapDoorGame, OneScriptedOpenPlaysOneSoundAndLockingNone)
{
    MapDoorQel* server = door("SoundDoor", "1,1,0;", "2,2,0;",
                              {{"OpenSoundDatablock", "Creak"}, {"CloseSoundDatablock", "Slam"}});
    connect();
    // Counts how often a sound was asked for. The test has no sounds for these keywords, so each
    // request shows up as one warning, for "Creak" about the base AudioDoorCreak. Counting equal
    // lines, where a plain search would do for one, also catches a sound that is asked for twice.
    const auto requests = [](const test::LogCapture& log, const char* keyword)
    {
        const std::string line =
            std::string("Warning: CAudioSystem::getAudio - found no sounds for AudioDoor") + keyword +
            " base.";
        std::int32_t count = 0;
        for (const test::LoggedLine& logged : log.lines())
            count += logged.text == line ? 1 : 0;
        return count;
    };
    test::LogCapture log;
    Con::evaluateText("SoundDoor.open();");
    pump(3);
    EXPECT_EQ(requests(log, "Creak"), 1);
    // Emptied so that the opening's request is not counted again. The lock applies the open state
    // a second time, and that is the moment when a second "Creak" could slip in.
    log.clear();
    Con::evaluateText("SoundDoor.lock();");
    pump(3);
    EXPECT_EQ(requests(log, "Creak"), 0) << "a lock jumps to the end without sound";
    // The log needs no clearing here, since the closing asks for another keyword.
    Con::evaluateText("SoundDoor.close();");
    pump(3);
    EXPECT_EQ(requests(log, "Slam"), 1);
    (void)server;
}

TEST_F(MapDoorGame, AnUpdateOfTheInitialBitAloneCarriesTheLockAndTheTrap)
{
    MapDoorQel* server = door("TrapDoor", "", "");
    connect();
    MapDoorQel* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    // Written without dirty bits: only the initial bit below sends them.
    server->mKeyId = 42;
    // The values differ from the door's defaults, such as key 10500, skill -1 and bronze, so a
    // ghost that kept what its first update brought cannot pass.
    server->mLockpickSkillReq = 7;
    server->mLockMetal = LockMetalMithril;
    server->mOpenSound = "Creak";
    server->mCloseSound = "Slam";
    server->mTrap.isTrapped = true;
    server->mTrap.isTrapDiscovered = true;
    server->mTrap.findTraps = 3;
    server->mTrap.findPerception = 4;
    server->mTrap.disarmTraps = 5;
    server->mTrap.trapScript = "$sprung = 1;";
    // The members were written directly, past any setter that might mark a change. This bit alone
    // has to bring every value checked below, so a new member of the lock or the trap belongs in
    // the same part of the update.
    server->markDirtyBits(SceneObject::InitialUpdateMask);
    pump(3);
    EXPECT_EQ(ghost->mKeyId, 42);
    EXPECT_EQ(ghost->mLockpickSkillReq, 7);
    EXPECT_EQ(ghost->mLockMetal, LockMetalMithril);
    EXPECT_STREQ(ghost->mOpenSound.c_str(), "Creak");
    EXPECT_STREQ(ghost->mCloseSound.c_str(), "Slam");
    EXPECT_TRUE(ghost->mTrap.isTrapped);
    EXPECT_TRUE(ghost->mTrap.isTrapDiscovered);
    EXPECT_EQ(ghost->mTrap.findTraps, 3);
    EXPECT_EQ(ghost->mTrap.findPerception, 4);
    EXPECT_EQ(ghost->mTrap.disarmTraps, 5);
    EXPECT_STREQ(ghost->mTrap.trapScript.c_str(), "$sprung = 1;");
    EXPECT_FALSE(server->getSkipAnimation()) << "a bare initial bit leaves no skip behind";
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}

TEST_F(MapDoorGame, DoorsAreListedAsMapDoorsWhateverTheirClass)
{
    // Only the growth is compared, so doors that were listed earlier do not disturb the test.
    const std::size_t before = KrnRegistry::getOrCreateVec(typeid(MapDoor)).size();
    MapDoorQel* server = door("ListedDoor", "", "");
    EXPECT_EQ(KrnRegistry::getOrCreateVec(typeid(MapDoor)).size(), before + 1);
    EXPECT_EQ(KrnRegistry::getTypedVec<MapDoor>().back(), server);
    EXPECT_EQ(server->getGameType(), MapDoor::DoorObjectKind);
    EXPECT_NE(server->getTypeMask() & MapDoor::InteractiveObjectType, 0u);
    // A search by the derived type finds nothing, although the door is one. Code that looks for
    // doors has to ask for MapDoor.
    EXPECT_EQ(KrnRegistry::getOrCreateVec(typeid(MapDoorQel)).size(), 0u);
}

namespace
{
/// A door's server and its ghost over the game connection on 127.0.0.1:
/// the ghost has no server copy in its reach.
class MapDoorLoopback : public test::MapObjectGame
{
protected:
    MapDoorLoopback() : MapObjectGame("mapdoorloopback")
    {
        Con::evaluateText("function GameConnection::onConnectRequest(%this, %address) { return \"\"; }");
        mData = datablock<MapDoorQelData>("MapDoorLoopbackData");
    }
    // The client is deleted in the destructor's body, while mLoop still exists; members are
    // destroyed only after the body has run. The pointer is empty when a test ended before a
    // client was made, hence the check.
    ~MapDoorLoopback() override
    {
        if (SimObject* client = mClient.getPointer())
            client->deleteObject();
    }

    test::LoopbackGame mLoop;
    WeakRefPtr<GameConnection> mClient;
    MapDoorQelData* mData = nullptr;
};
} // namespace

TEST_F(MapDoorLoopback, AGhostReceivesTheDoorAndWritesIntoNoServerCopy)
{
    ASSERT_TRUE(mLoop.opened());
    Con::setVariableText("$loopOpened", "0");
    MapDoorQel* server = place<MapDoorQel>("LoopDoor", mData, Point3F(0.5f, 0.5f, 0.0f),
                                           {{"tiles", "1,1,0;"},
                                            {"tilesOpenState", "2,2,0;"},
                                            {"onOpenScript", "$loopOpened++;"},
                                            {"onCloseScript", "$loopClosed++;"},
                                            {"keyId", "77"}});
    GameConnection* toClient = mLoop.startGhostingClient(mClient);
    ASSERT_NE(toClient, nullptr);
    // Looks the ghost up anew on each call, as it does not exist until the first updates have
    // arrived.
    const auto ghost = [&]
    { return test::LoopbackGame::ghostOf<MapDoorQel>(toClient, mClient.getPointer(), server); };
    // Waits for the key as well as for the object, so the texts checked next are read from a ghost
    // that has received the door's values.
    ASSERT_TRUE(mLoop.pumpUntil([&] { return ghost() != nullptr && ghost()->mKeyId == 77; }));
    MapDoorQel* remote = ghost();
    // Without a server copy to look into, each value found on this ghost must have come through
    // the connection's stream.
    EXPECT_EQ(remote->getServerObject(), nullptr);
    EXPECT_STREQ(remote->mTiles.c_str(), "1,1,0;");
    EXPECT_STREQ(remote->mTilesOpenState.c_str(), "2,2,0;");
    EXPECT_STREQ(remote->mOnOpenScript.c_str(), "$loopOpened++;");
    EXPECT_STREQ(remote->mOnCloseScript.c_str(), "$loopClosed++;");

    Con::evaluateText("LoopDoor.open(); LoopDoor.lock();");
    ASSERT_TRUE(mLoop.pumpUntil([&] { return remote->isOpen() && remote->mDoorLocked; }));
    EXPECT_EQ(gGameMap->getOccupant(2, 2, 0).type, CGameMap::OccupantDoor) << "the ghost applies the state";
    // On the local pair the same kind of command does run on the ghost. Here the text arrives and
    // is stored, but opening and locking leave the count at 0. That difference has to survive
    // changes to the way a state is applied.
    EXPECT_STREQ(Con::getVariableText("$loopOpened"), "0") << "text from a remote peer is never run";

    // Changes made on the ghost stay on the ghost.
    remote->setDoorLocked(false);
    // On the local pair an order given to the ghost ends with both copies in one state. Here there
    // is no server object to pass it on to, so the server's door stays open and locked.
    remote->close();
    EXPECT_TRUE(server->mDoorLocked);
    EXPECT_TRUE(server->isOpen());
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}

TEST_F(MapDoorGame, TheEndOfAnOpeningRefreshesTheControlledCharacterOnce)
{
    MapDoorQel* server = door("EndDoor", "1,1,0;", "2,2,0;");
    connect();
    MapDoorQel* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    test::LogCapture log;
    Con::evaluateText("EndDoor.open();");
    // No character is controlled in this test, so each attempt to refresh it leaves this warning,
    // and the number of warnings is the number of refreshes.
    const std::string warning = "Warning: MapDoorQel::advanceThreads - controlled char is not found.";
    const auto warnings = [&]
    {
        std::int32_t count = 0;
        for (const test::LoggedLine& line : log.lines())
            count += line.text == warning ? 1 : 0;
        return count;
    };
    pump(1);
    EXPECT_FALSE(ghost->getScriptThread(0).atEnd) << "the opening plays";
    // The limit of 40 rounds ends the wait if the sequence never finishes; the check after the
    // loop then fails instead of the test hanging.
    for (std::int32_t step = 0; step < 40 && !ghost->getScriptThread(0).atEnd; ++step)
        pump(1);
    EXPECT_TRUE(ghost->getScriptThread(0).atEnd);
    EXPECT_EQ(warnings(), 1) << "no controlled character when the 0.75 s sequence ended";
    // The door stays open at the end of its sequence for ten more rounds. A refresh tied to
    // standing at the end, and not to reaching it, would add warnings here.
    pump(10);
    EXPECT_EQ(warnings(), 1) << "a sequence already at its end refreshes nothing";
}

TEST_F(MapDoorGame, OnlyTheHitBoxesAnswerARay)
{
    MapDoorQel* hitBoxes = door("RayDoor", "", "");
    RayHitInfo hit;
    // Asserted, since the lines after it read the hit record, which describes a hit only when
    // there was one.
    ASSERT_TRUE(hitBoxes->intersectRay(Point3F(-3.0f, 0.0f, 0.25f), Point3F(3.0f, 0.0f, 0.25f), &hit));
    EXPECT_EQ(hit.object, hitBoxes);
    EXPECT_NEAR(hit.point.x, -0.5f, 1e-4f) << "the collision detail's box of HBa";
    EXPECT_EQ(hit.partIndex, 1) << "the hit box met, counted from 1 for HBa";
    EXPECT_FALSE(hitBoxes->intersectRay(Point3F(-30.0f, 20.0f, 0.25f), Point3F(30.0f, 20.0f, 0.25f), &hit))
        << "beside the door's box";

    // A shape without hit-box meshes is never hit, though its box is crossed.
    auto* plainData = datablock<MapDoorQelData>("MapDoorPlainRayData", false);
    MapDoorQel* plain = place<MapDoorQel>(nullptr, plainData, Point3F(0.5f, 0.5f, 0.0f));
    EXPECT_FALSE(plain->intersectRay(Point3F(-3.0f, 0.0f, 0.0f), Point3F(3.0f, 0.0f, 0.0f), &hit));
}

TEST_F(MapDoorGame, AnInspectorEditReparsesTheTilesAndReappliesTheState)
{
    // The edit marks the grid editor as changed through this name, so an object has to carry it
    // for the test to read isDirty back.
    Con::evaluateText("new ScriptObject(GridEditorGui);");
    MapDoorQel* server = door("EditedDoor", "1,1,0;", "2,2,0;");
    connect();
    MapDoorQel* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    // The inspector's order: the first call, then plain writes to the fields, then the second
    // call. Until that second call the parsed list still has (1, 1), and mOpen is only a value,
    // because open() was never called.
    server->inspectPreApply();
    server->mTiles = "3,3,0;";
    server->mOpen = true;
    server->inspectPostApply();
    EXPECT_EQ(server->getClosedTiles(), (std::vector<TilePos>{{3, 3, 0}}));
    EXPECT_EQ(eval("GridEditorGui.isDirty"), "1");
    pump(3);
    EXPECT_TRUE(ghost->isOpen());
    EXPECT_EQ(ghost->getClosedTiles(), (std::vector<TilePos>{{3, 3, 0}}));
    EXPECT_FLOAT_EQ(ghost->getScriptThread(0).position, 1.0f) << "an edit does not animate";
    EXPECT_EQ(gGameMap->getOccupant(2, 2, 0).type, CGameMap::OccupantDoor);
    // After the edit (1, 1) stands in neither list, so moving the tiles of the new lists no longer
    // reaches it. The edit itself has to free it, or it would stay blocked under this door's id.
    EXPECT_EQ(gGameMap->getOccupant(1, 1, 0).id, CGameMap::FreeId) << "a tile that left the list goes free";
    Con::evaluateText("GridEditorGui.delete();");
}

TEST_F(MapDoorGame, TheEditorSeesASquareOnEveryTileOfBothLists)
{
    MapDoorQel* server = door("DrawnDoor", "1,1,0;40,1,0;", "2,2,0;");
    // A raised floor under the open tile shows that each square follows its own tile: it is drawn
    // 0.05 above the floor, so at 0.05 for (1, 1) and at 1.05 for (2, 2).
    gGameMap->setFloorHeight(2, 2, 0, 1.0f);
    EXPECT_TRUE(test::editorDrawing(*server, false).empty()) << "nothing outside the editor";
    const auto drawn = test::editorDrawing(*server, true);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].size(), 2u) << "the tile off the map has no square";
    // On this map tile n has its centre at n - 4.5, so tile 1 lies at -3.5 and tile 2 at -2.5. The
    // closed list is drawn first. A square is one unit wide and made of two triangles, which gives
    // six vertices.
    const struct
    {
        float x, y, z;
    } centres[] = {{-3.5f, -3.5f, 0.05f}, {-2.5f, -2.5f, 1.05f}};
    for (std::size_t i = 0; i < 2; ++i)
    {
        const std::vector<test::DrawnVertex> vertices = test::drawnVertices(drawn[0][i]);
        ASSERT_EQ(vertices.size(), 6u);
        // Both limits start far outside the map, so the first vertex replaces them.
        float minX = 1e9f, maxX = -1e9f;
        for (const test::DrawnVertex& v : vertices)
        {
            minX = std::min(minX, v.position.x);
            maxX = std::max(maxX, v.position.x);
            EXPECT_FLOAT_EQ(v.position.z, centres[i].z);
        }
        EXPECT_FLOAT_EQ(minX, centres[i].x - 0.5f);
        EXPECT_FLOAT_EQ(maxX, centres[i].x + 0.5f);
        EXPECT_EQ(vertices[0].color[3], 45) << "alpha";
    }
}

TEST_F(MapDoorGame, ADoorTakesTheDefaultSoundsOfItsConstruction)
{
    // Set before the door is made, because the door copies the two variables when it is
    // constructed and does not look at them again.
    Con::setVariableText("$door_default_sound_open", "Knock");
    Con::setVariableText("$door_default_sound_close", "");
    MapDoorQel* knocking = door("KnockDoor", "", "");
    Con::setVariableText("$door_default_sound_open", "Bang");
    EXPECT_EQ(eval("KnockDoor.OpenSoundDatablock"), "Knock") << "a later change does not reach it";
    EXPECT_EQ(eval("KnockDoor.CloseSoundDatablock"), "");
    EXPECT_STREQ(knocking->mOpenSound.c_str(), "Knock");
    // Emptied again, as any door constructed while the variable is set would take the sound over.
    Con::setVariableText("$door_default_sound_open", "");
}

TEST_F(MapDoorGame, SightPointsTurnWithTheDoor)
{
    MapDoorQel* server = door("TurnedDoor", "", "");
    // Turned a quarter about z: its x axis along world +y.
    MatrixF turned(true);
    // Each column is the direction one of the door's own axes takes in the world: x goes to +y, y
    // to -x, and z stays.
    turned.setColumn(0, Point3F(0, 1, 0));
    turned.setColumn(1, Point3F(-1, 0, 0));
    turned.setColumn(2, Point3F(0, 0, 1));
    turned.setPosition(Point3F(0.5f, 0.5f, 0.0f));
    server->setTransform(turned);
    connect();
    MapDoorQel* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    std::vector<Point3F> points;
    ghost->getCollisionPoints(points);
    ASSERT_EQ(points.size(), 2u);
    Point3F expected(5.0f, 0.0f, 0.0f);
    turned.mulP(expected);
    // The node (5, 0, 0) turns to (0, 5, 0) and moves with the door to (0.5, 5.5, 0); without the
    // turn it would be (5.5, 0.5, 0). The first point lies at the door's own position, which
    // turning does not move, so only the second can show a mistake.
    EXPECT_NEAR(points[1].x, expected.x, 1e-5f) << "the node where the turned door holds it";
    EXPECT_NEAR(points[1].y, expected.y, 1e-5f);
}

TEST_F(MapDoorGame, AGhostLeavesOutTheServersTilesOffItsMap)
{
    // The log is opened before connect(), since the warning comes while the ghost takes over the
    // tiles.
    test::LogCapture log;
    // Each list has one tile on the map and one off it, past the far edge in the first and at a
    // negative y in the second. The warning counts both lists together, hence the 2.
    MapDoorQel* server = door("FarTilesDoor", "1,1,0;99,3,0;", "3,3,0;2,-4,0;");
    connect();
    MapDoorQel* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getClosedTiles(), (std::vector<TilePos>{TilePos{1, 1, 0}}));
    EXPECT_EQ(ghost->getOpenTiles(), (std::vector<TilePos>{TilePos{3, 3, 0}}));
    EXPECT_EQ(at(1, 1).type, CGameMap::OccupantDoor);
    EXPECT_TRUE(
        log.contains("Warning: MapDoor::parseTiles - 2 tiles of the server's door lie off the map and "
                     "are left out."));
}

TEST_F(MapDoorGame, QuickInteractionsOnEitherCopyLeaveTheMapWithTheState)
{
    // Clicks reach the ghost (the play view's pick) or the server copy (a
    // queued interaction), one after another before or after the last
    // update arrived: every order of three keeps both copies and the tiles
    // in one state once the updates are through.
    MapDoorQel* server = door("QuickDoor", "1,1,0;", "2,2,0;");
    connect();
    MapDoorQel* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    const std::int32_t id = server->getPersistentIntId();
    // The six bits of order describe three clicks, two bits each: the lower one picks the ghost,
    // the upper one adds a pump round after the click. Order 9, binary 001001, is a click on the
    // ghost without a round, one on the server with a round, and one on the server without, so its
    // trace reads "ghost+0 server+1 server+0".
    for (std::int32_t order = 0; order < 64; ++order)
    {
        std::string trace;
        for (std::int32_t click = 0; click < 3; ++click)
        {
            const bool onGhost = ((order >> (click * 2)) & 1) != 0;
            const std::int32_t rounds = (order >> (click * 2 + 1)) & 1;
            MapDoor* target = onGhost ? static_cast<MapDoor*>(ghost) : server;
            // A click does what a player's would: it asks the copy it landed on and gives no order
            // when that copy refuses. With updates still under way the copies may answer
            // differently, so a click may open, close or do nothing, and the test fixes no final
            // state, only that all sides agree on it.
            if (!target->isOpen() && target->tilesFree())
                target->open();
            else if (target->isOpen() && target->canClose())
                target->close();
            trace += (onGhost ? "ghost+" : "server+") + std::to_string(rounds) + " ";
            pump(rounds);
        }
        pump(8);
        const bool open = server->isOpen();
        EXPECT_EQ(ghost->isOpen(), open) << trace;
        EXPECT_EQ(at(1, 1).id, open ? CGameMap::FreeId : id) << trace;
        EXPECT_EQ(at(2, 2).id, open ? id : CGameMap::FreeId) << trace;
        // Each order has to begin with a closed door and no update left under way, so the door is
        // closed and given time to settle even if it was closed already.
        server->close();
        pump(8);
    }
}

/*
 * Checks how a district's state is captured from the running game, how characters move between
 * districts, and how the records are saved and read back in the forms of versions 16 to 221.
 * sectionOfVersion() spells a section out by hand, savedSection() and loadSection() pass one
 * through memory streams, and expectSameDistrict() compares what comes back with the records that
 * went in. Capture and moves work on the world state held by CGC and need buildWorld() first; the
 * format tests use GameWorldState objects of their own. The fixture's destructor empties the
 * shared tables, so no test sees the records of the one before.
 */
#include "qv/gameWorldState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "character/characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/fileStream.h"
#include "core/stream/memStream.h"
#include "krn_common/itemContainer.h"
#include "krn_common/mapDoorQel.h"
#include "krn_common/trapObject.h"
#include "qv/gameWorld.h"
#include "qv/mapObjPersistentIds.h"
#include "qv/units/rtsUnit.h"
#include "support/fatalRecorder.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/testDoors.h"
#include "testWorld.h"

namespace
{
using SectionData = std::vector<std::uint8_t>;

// ---- A section built byte by byte, the way a save of a given version holds it.
struct SectionBytes
{
    SectionData bytes;
    void u8(std::uint8_t value) { bytes.push_back(value); }
    void u16(std::uint16_t value)
    {
        // Low byte first: 300 is 0x012c and becomes 0x2c, 0x01.
        u8(std::uint8_t(value));
        u8(std::uint8_t(value >> 8));
    }
    void u32(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            u8(std::uint8_t(value >> shift));
    }
    void text(const std::string& value)
    {
        // 255 in the length byte announces a 16-bit length, so the short form ends at 254
        // characters. A text of 255 already takes the long form, or its length would be read as
        // the marker.
        if (value.size() >= 255)
        {
            u8(255);
            u16(std::uint16_t(value.size()));
        }
        else
            u8(std::uint8_t(value.size()));
        bytes.insert(bytes.end(), value.begin(), value.end());
    }
    void item(std::uint32_t id, std::int32_t count)
    {
        // An item is saved as its memory image, so the size and member layout of CInvItem are part
        // of the save form. Changing the class changes these bytes along with it.
        CInvItem item(id, count);
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&item);
        bytes.insert(bytes.end(), raw, raw + sizeof(CInvItem));
    }
    void itemList(const std::string& name, std::uint32_t id, std::int32_t count)
    {
        text(name);
        // The count of the list: the one item that follows.
        u32(1);
        item(id, count);
    }
    void raw(const SectionData& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
};

/// One district of one record of each kind, in the form of the version.
SectionData sectionOfVersion(std::uint32_t version)
{
    // The bytes are spelled out here and not taken from saveToStream(), so a mistake made alike in
    // writing and reading still shows. The section holds no tags and no version, only values in a
    // fixed order; each condition names the first version that has the field, and a field moved or
    // left out shifts everything behind it.
    SectionBytes s;
    s.u32(1);
    s.text("harbour.mis");
    s.u32(1); // characters
    // Character 7 with liveness 2 and a blob of three bytes, whose size stands before them.
    s.u32(7);
    s.u32(2);
    s.u32(3);
    s.raw({0xa1, 0xa2, 0xa3});
    if (version >= 18)
        s.u32(200);
    if (version >= 69)
        s.u32(201);
    if (version >= 206)
        s.text("Gate");
    s.u32(1); // blocked tiles
    // One tile as three 32-bit numbers: 4, 5 and 1.
    s.u32(4);
    s.u32(5);
    s.u32(1);
    s.u32(1); // volumes
    s.u32(11);
    s.u8(0);
    if (version >= 30)
    {
        // The cursor and its text came together at 30; the text id was put between them at 103,
        // not appended, so the reader must choose by version before it reaches the text.
        s.u32(6);
        if (version >= 103)
            s.u32(9);
        s.text("look");
    }
    s.u32(1); // doors
    s.u32(12);
    // Open and locked are in every form; the two trap bytes follow from 107 on.
    s.u8(1);
    s.u8(1);
    if (version >= 107)
    {
        s.u8(1);
        s.u8(1);
    }
    s.u32(1); // containers
    s.u32(13);
    s.u8(0);
    s.itemList("chest", 1001, 3);
    if (version >= 29)
        s.text("reserved");
    if (version >= 107)
        for (int i = 0; i < 4; ++i)
            s.u8(1);
    // The tests start at version 16, so this condition holds for each section they build.
    if (version >= 16)
    {
        s.u32(1); // deposits
        s.text("Chest");
        s.itemList("add", 1002, 1);
        s.itemList("remove", 1003, 2);
    }
    if (version >= 73)
        s.u32(0); // an empty party table
    if (version >= 91)
    {
        s.u32(1);
        s.text("Roof");
        s.u8(1);
    }
    if (version >= 107)
    {
        s.u32(1);
        s.u32(14);
        s.u8(1);
        s.u8(0);
    }
    return s.bytes;
}

SectionData worldBytesOf(MemStream& stream)
{
    // Takes everything from the start of the buffer, wherever the stream's position stands, so
    // comparing blobs neither depends on earlier reads nor moves them.
    return SectionData(stream.getBuffer(), stream.getBuffer() + stream.getStreamSize());
}

SectionData savedSection(GameWorldState& state)
{
    MemStream out(1024);
    EXPECT_TRUE(state.saveToStream(out));
    return worldBytesOf(out);
}

/// Loads the bytes; the whole section must be consumed when it loads.
bool loadSection(GameWorldState& state, const SectionData& bytes, std::uint32_t version)
{
    // The const_cast only satisfies a constructor that takes a plain pointer; the bytes are meant
    // to be read.
    MemStream in(std::uint32_t(bytes.size()), const_cast<std::uint8_t*>(bytes.data()), true, false);
    const bool loaded = state.loadFromStream(in, version);
    if (loaded)
    {
        // Bytes left over would mean that the reader missed a field of this version. After a
        // refusal the position may be anywhere, so it is checked for a successful load only.
        EXPECT_EQ(in.getPosition(), bytes.size()) << "version " << version;
    }
    return loaded;
}

std::shared_ptr<MemStream> worldBlobOf(const SectionData& bytes)
{
    auto blob = std::make_shared<MemStream>(64);
    // The position is left behind the written bytes. A save that wrote a blob from its position
    // and not from its start would lose the content, and the layout test would notice.
    EXPECT_TRUE(blob->write(std::uint32_t(bytes.size()), bytes.data()));
    return blob;
}

void expectSameItems(const ItemList& a, const ItemList& b)
{
    EXPECT_STREQ(a.mName.c_str(), b.mName.c_str());
    // An ASSERT in a helper leaves the helper, not the test. Here it keeps the loop from indexing
    // past the shorter list; the caller goes on with its next comparison.
    ASSERT_EQ(a.mItems.size(), b.mItems.size());
    for (std::size_t i = 0; i < a.mItems.size(); ++i)
        EXPECT_EQ(std::memcmp(&a.mItems[i], &b.mItems[i], sizeof(CInvItem)), 0) << i;
}

void expectSameDistrict(const DistrictState& a, const DistrictState& b)
{
    // Records are matched by position, so their order counts as well as their content. The restore
    // settings partyIdOnRestore and clearCommandsOnRestore, cursorSaved and the members of a party
    // are not compared.
    EXPECT_STREQ(a.name.c_str(), b.name.c_str());
    ASSERT_EQ(a.characters.size(), b.characters.size());
    for (std::size_t i = 0; i < a.characters.size(); ++i)
    {
        const CharacterState& x = a.characters[i];
        const CharacterState& y = b.characters[i];
        EXPECT_EQ(x.charId, y.charId);
        EXPECT_EQ(x.liveness, y.liveness);
        EXPECT_EQ(x.charVersion, y.charVersion);
        EXPECT_EQ(x.unitVersion, y.unitVersion);
        EXPECT_STREQ(x.markerName.c_str(), y.markerName.c_str());
        // Both must have a blob or neither; asserted because the next step dereferences the two of
        // them.
        ASSERT_EQ(bool(x.blob), bool(y.blob));
        if (x.blob)
        {
            EXPECT_EQ(worldBytesOf(*x.blob), worldBytesOf(*y.blob));
        }
    }
    EXPECT_EQ(a.blockedTiles, b.blockedTiles);
    ASSERT_EQ(a.vocs.size(), b.vocs.size());
    for (std::size_t i = 0; i < a.vocs.size(); ++i)
    {
        EXPECT_EQ(a.vocs[i].persistentId, b.vocs[i].persistentId);
        EXPECT_EQ(a.vocs[i].active, b.vocs[i].active);
        EXPECT_EQ(a.vocs[i].cursor, b.vocs[i].cursor);
        EXPECT_EQ(a.vocs[i].cursorTextId, b.vocs[i].cursorTextId);
        EXPECT_STREQ(a.vocs[i].cursorText.c_str(), b.vocs[i].cursorText.c_str());
    }
    ASSERT_EQ(a.doors.size(), b.doors.size());
    for (std::size_t i = 0; i < a.doors.size(); ++i)
    {
        EXPECT_EQ(a.doors[i].persistentId, b.doors[i].persistentId);
        EXPECT_EQ(a.doors[i].open, b.doors[i].open);
        EXPECT_EQ(a.doors[i].locked, b.doors[i].locked);
        EXPECT_EQ(a.doors[i].trapDiscovered, b.doors[i].trapDiscovered);
        EXPECT_EQ(a.doors[i].trapped, b.doors[i].trapped);
    }
    ASSERT_EQ(a.containers.size(), b.containers.size());
    for (std::size_t i = 0; i < a.containers.size(); ++i)
    {
        const ContainerState& x = a.containers[i];
        const ContainerState& y = b.containers[i];
        EXPECT_EQ(x.persistentId, y.persistentId);
        EXPECT_EQ(x.active, y.active);
        expectSameItems(x.items, y.items);
        EXPECT_STREQ(x.reservedText.c_str(), y.reservedText.c_str());
        EXPECT_EQ(x.trapDiscovered, y.trapDiscovered);
        EXPECT_EQ(x.trapped, y.trapped);
        EXPECT_EQ(x.locked, y.locked);
        EXPECT_EQ(x.storedFlag, y.storedFlag);
    }
    ASSERT_EQ(a.deposits.size(), b.deposits.size());
    for (std::size_t i = 0; i < a.deposits.size(); ++i)
    {
        EXPECT_STREQ(a.deposits[i].containerName.c_str(), b.deposits[i].containerName.c_str());
        expectSameItems(a.deposits[i].itemsToAdd, b.deposits[i].itemsToAdd);
        expectSameItems(a.deposits[i].itemsToRemove, b.deposits[i].itemsToRemove);
    }
    ASSERT_EQ(a.parties.size(), b.parties.size());
    for (std::size_t i = 0; i < a.parties.size(); ++i)
    {
        EXPECT_STREQ(a.parties[i].name, b.parties[i].name);
        EXPECT_EQ(a.parties[i].id, b.parties[i].id);
        EXPECT_EQ(a.parties[i].memberCount, b.parties[i].memberCount);
        EXPECT_EQ(a.parties[i].behaviour, b.parties[i].behaviour);
    }
    ASSERT_EQ(a.traps.size(), b.traps.size());
    for (std::size_t i = 0; i < a.traps.size(); ++i)
    {
        EXPECT_EQ(a.traps[i].persistentId, b.traps[i].persistentId);
        EXPECT_EQ(a.traps[i].trapDiscovered, b.traps[i].trapDiscovered);
        EXPECT_EQ(a.traps[i].armed, b.traps[i].armed);
    }
    EXPECT_EQ(a.objectRenderStates, b.objectRenderStates);
}

/// A district with something in every list.
DistrictState fullDistrict(const char* name, std::int32_t seed)
{
    // The object ids grow from the seed: 3 gives volume 30, door 31, container 32 and trap 33,
    // while 5 gives 50 to 53. The character ids are 3 and 4 against 5 and 6. Records that landed
    // in the wrong district would therefore show in the comparison.
    DistrictState d;
    d.name = name;
    CharacterState alive;
    alive.charId = seed;
    alive.liveness = 2;
    alive.blob = worldBlobOf({1, 2, 3, std::uint8_t(seed)});
    alive.charVersion = 221;
    alive.unitVersion = 220;
    alive.markerName = "Gate";
    // Only the id is set. Liveness 0 without a blob is the form of a removed character, so the
    // saved section must cope with a blob of size 0 next to a real one.
    CharacterState mark;
    mark.charId = seed + 1;
    d.characters = {alive, mark};
    d.blockedTiles = {{1, 2, 0}, {3, 4, 1}};
    VocState voc;
    voc.persistentId = seed * 10;
    // The values differ from those of a fresh VocState, such as cursor -1 and text id 0, so a
    // field that was not read back cannot pass by its default.
    voc.active = false;
    voc.cursorSaved = true;
    voc.cursor = 4;
    voc.cursorTextId = 2;
    voc.cursorText = "open";
    d.vocs = {voc};
    d.doors = {{seed * 10 + 1, true, false, true, false}};
    ContainerState container;
    container.persistentId = seed * 10 + 2;
    container.items.mName = "chest";
    container.items.add(CInvItem(1001, 5));
    container.reservedText = "kept";
    container.locked = true;
    container.storedFlag = true;
    d.containers = {container};
    ContainerDeposit deposit;
    deposit.containerName = "Chest";
    deposit.itemsToAdd.add(CInvItem(1002, 1));
    d.deposits = {deposit};
    CPartySystem::partyRecord party;
    std::strcpy(party.name, "Guards");
    party.id = seed;
    party.memberCount = 1;
    party.members[0].charId = seed;
    d.parties = {party};
    d.traps = {{seed * 10 + 3, true, true}};
    // One name hidden and one shown, so a reader that set all flags alike would be caught.
    d.objectRenderStates = {{"Roof", false}, {"Sign2", true}};
    return d;
}

/// A client copy of a unit whose saved state is four known bytes.
class FixedStateUnit : public RTSUnit
{
public:
    // Replaces the unit's real state by four fixed bytes, which lets a test write out by hand how
    // a character's blob must end.
    void saveToStream(Stream& stream) override { (void)stream.write(std::uint32_t(0xc0ffee01)); }
};

class WorldStateTest : public test::CharacterGame
{
protected:
    // The mission path has a folder and a language part that the district name lacks: captures
    // from "levels/harbour.german.mis" are expected under "harbour.mis".
    WorldStateTest() { Con::setVariableText("$Server::MissionFile", "levels/harbour.german.mis"); }
    ~WorldStateTest() override
    {
        // Units set by the tests are locals of the test body and already destroyed here, so the
        // characters must let go of them before the base fixture is torn down.
        for (CCharacter* character : mMade)
            character->clearUnits();
        // The pointer turns null when its object is deleted, so a test may delete the world itself
        // without a second deletion here.
        if (GameWorld* world = mWorld)
            world->deleteObject();
        // CGC's world state, the render states and the persistent ids outlast a single test's
        // objects; left filled, they would show up in the next test's captures.
        CGC::get()->mWorldState.clear();
        CGameMap::objectRenderStates().clear();
        MapObjPersistentIds::clear();
        Con::evaluateText("deleteVariables(\"$Server::MissionFile\");");
    }

    void buildWorld()
    {
        // The two names are the districts listed by a Location. A move to another name, such as
        // "nowhere.mis", is refused as not registered.
        GameWorld* world = test::addTestWorld({"harbour.mis", "keep.mis"});
        ASSERT_NE(world, nullptr);
        mWorld = world;
        ASSERT_EQ(CGC::get()->mGameWorld, world);
    }

    GameWorldState& worldState() { return CGC::get()->mWorldState; }

    SimObjectPtr<GameWorld> mWorld;
    std::vector<CCharacter*> mMade;
};

std::size_t worldWarningCount(const test::LogCapture& log)
{
    std::size_t count = 0;
    // rfind with position 0 can match only at the start, so this counts lines that begin with the
    // prefix and not those that merely contain it.
    for (const test::LoggedLine& line : log.lines())
        count += line.text.rfind("Warning: ", 0) == 0 ? 1 : 0;
    return count;
}
} // namespace

// ---- District and character states ---------------------------------------------------------

TEST_F(WorldStateTest, LeavingADistrictRecordsAllButTheLivingParty)
{
    buildWorld();
    // Characters 1, 2 and 3 share party 4, and 5 and 6 have none. With includeLivingParty off, 1
    // and 3 must be missing from the record, while 2 stays in it because it is dead.
    CCharacter& pc = add(1, true, 4);
    CCharacter& deadMember = add(2, false, 4);
    deadMember.setHP(0);
    FixedStateUnit body;
    deadMember.setClientUnit(&body); // dead, its body on the map
    mMade.push_back(&deadMember);
    CCharacter& livingMember = add(3, false, 4);
    CCharacter& stranger = add(5, false, -1);
    CCharacter& gone = add(6, false, -1);
    // Taken off the map but still known to the game, so it must be recorded as a removed mark and
    // not forgotten.
    gone.removeFromMap(true);
    (void)pc;
    (void)livingMember;
    (void)stranger;

    MapDoor* door = test::addTestDoor("");
    ASSERT_NE(door, nullptr);
    door->addToMapObjPersistentIdControl();
    door->mDoorLocked = true;
    auto* trappedDoor = test::addTestDoorOf<MapDoorQel, MapDoorQelData>("WorldStateQelDoorData", "", false);
    ASSERT_NE(trappedDoor, nullptr);
    trappedDoor->addToMapObjPersistentIdControl();
    trappedDoor->mOpen = true;
    trappedDoor->mTrap.isTrapped = true;
    gGameMap->Create(3, 2, 2);
    // The tiles are blocked out of order on purpose. The capture walks x, then y, then z, so they
    // come back as (0,0,1), (0,1,0), (2,0,1) whatever the order in which they were set.
    gGameMap->setTileOccupant(2, 0, 1, 0, CGameMap::ScriptBlockedId);
    gGameMap->setTileOccupant(0, 1, 0, 0, CGameMap::ScriptBlockedId);
    gGameMap->setTileOccupant(0, 0, 1, 0, CGameMap::ScriptBlockedId);
    CGameMap::objectRenderStates()["Roof"] = false;
    const std::int32_t party = CPartySystem::get()->addParty("Watch", 0);

    // An earlier capture: the removed-mark survives, the living state goes.
    DistrictState earlier;
    earlier.name = "harbour.mis";
    CharacterState mark;
    mark.charId = 9;
    CharacterState stale;
    // No character 7 exists in the game, so if it is still in the list after the capture, it can
    // only come from the old record.
    stale.charId = 7;
    stale.liveness = 2;
    earlier.characters = {mark, stale};
    worldState().addDistrictState(earlier);

    DistrictCaptureFlags flags;
    flags.includeLivingParty = false;
    DistrictState* state = worldState().rememberDistrictState(flags);
    ASSERT_NE(state, nullptr);
    // The earlier state has the name of the current district, so the capture must find and reuse
    // it; a second entry would leave two answers for one district.
    EXPECT_EQ(worldState().mDistricts.size(), 1u) << "refreshed in place";
    EXPECT_STREQ(state->name.c_str(), "harbour.mis");
    std::vector<std::pair<std::int32_t, std::int32_t>> recorded;
    for (const CharacterState& character : state->characters)
        recorded.emplace_back(character.charId, character.liveness);
    // Pairs of id and liveness: 0 is removed, 1 dead and 2 alive. The mark kept from the earlier
    // capture comes first, then the game's characters in the order they were added.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{9, 0}, {2, 1}, {5, 2}, {6, 0}};
    EXPECT_EQ(recorded, expected);
    // A removed character has no data to restore, hence neither a blob nor a version. The dead one
    // at index 1 has its data and the version it was written in.
    EXPECT_EQ(state->characters[3].blob, nullptr);
    EXPECT_EQ(state->characters[3].charVersion, -1);
    EXPECT_EQ(state->characters[1].charVersion, 221);

    const std::vector<BlockedTile> tiles = {{0, 0, 1}, {0, 1, 0}, {2, 0, 1}};
    EXPECT_EQ(state->blockedTiles, tiles);
    ASSERT_EQ(state->doors.size(), 2u);
    // Two doors without an id would both give 0 and still pass the comparison with
    // getPersistentIntId(), so the id is first shown to be a real one.
    EXPECT_NE(state->doors[0].persistentId, 0);
    EXPECT_EQ(state->doors[0].persistentId, door->getPersistentIntId());
    EXPECT_FALSE(state->doors[0].open);
    EXPECT_TRUE(state->doors[0].locked);
    EXPECT_FALSE(state->doors[0].trapped);
    EXPECT_EQ(state->doors[1].persistentId, trappedDoor->getPersistentIntId());
    EXPECT_NE(state->doors[1].persistentId, state->doors[0].persistentId);
    EXPECT_TRUE(state->doors[1].open);
    EXPECT_FALSE(state->doors[1].locked);
    EXPECT_TRUE(state->doors[1].trapped);
    EXPECT_FALSE(state->doors[1].trapDiscovered);
    EXPECT_TRUE(state->vocs.empty());
    EXPECT_TRUE(state->containers.empty());
    EXPECT_TRUE(state->traps.empty());
    ASSERT_EQ(state->parties.size(), 1u);
    EXPECT_EQ(state->parties[0].id, party);
    EXPECT_EQ(state->objectRenderStates.at("Roof"), false);

    // With every byte set the party is recorded too; without characters none are.
    ASSERT_EQ(worldState().rememberDistrictState(DistrictCaptureFlags{}), state);
    // The same record is refreshed again, so the earlier pointer still holds. Characters 1 and 3
    // now appear because the default flags include the living party.
    EXPECT_NE(state->findCharacterState(1), nullptr);
    EXPECT_NE(state->findCharacterState(3), nullptr);
    flags = {};
    flags.characters = false;
    flags.blockedTiles = false;
    flags.doors = false;
    (void)worldState().rememberDistrictState(flags);
    // A switched-off list is emptied, not left as it was: even the mark of character 9 goes when
    // characters are not captured.
    EXPECT_TRUE(state->characters.empty());
    EXPECT_TRUE(state->blockedTiles.empty());
    EXPECT_TRUE(state->doors.empty());
    trappedDoor->deleteObject();
    door->deleteObject();
}

// Volumes, containers and traps are listed under their own classes: each
// capture finds its own, the volume states of containers and traps after
// the plain ones.
TEST_F(WorldStateTest, VolumesContainersAndTrapsAreRecordedWithTheirStates)
{
    buildWorld();
    const auto none = [](auto&) {};
    auto* volume = test::addTestObjectOf<VirtualObjectCollision, TriggerData>("WorldStateVolumeData", none);
    auto* chest = test::addTestObjectOf<ItemContainer, TriggerData>("WorldStateChestData", none);
    auto* trap = test::addTestObjectOf<TrapObject, TrapObjectData>("WorldStateTrapData", none);
    ASSERT_TRUE(volume && chest && trap);
    // The persistent id is what ties a saved record to its object, so each object must be
    // registered before the capture.
    for (GameBase* object : std::initializer_list<GameBase*>{volume, chest, trap})
        object->addToMapObjPersistentIdControl();
    volume->mActive = false;
    // Setting a cursor is what later makes the record say cursorSaved with cursor 4.
    volume->setCursorIndex(4);
    chest->mContainerLocked = true;
    chest->mTrap.isTrapped = true;
    chest->mStoredFlag = true;
    trap->mTrap.isTrapDiscovered = true;
    trap->mTrap.isTrapped = false;
    ItemList contents;
    // A container's items are looked up under its persistent id written as a decimal number: the
    // list for id 12 would be named "12". Another name would leave the container's record empty.
    contents.setName(String::format("%u", std::uint32_t(chest->getPersistentIntId())));
    contents.add(CInvItem(2009, 2));
    CGC::get()->mContainerItemlists.addList(contents);

    const DistrictState* state = worldState().rememberDistrictState(DistrictCaptureFlags{});
    ASSERT_NE(state, nullptr);
    // The chest and the trap are volumes as well, so each has a volume record here besides its own
    // record further down.
    ASSERT_EQ(state->vocs.size(), 3u);
    EXPECT_EQ(state->vocs[0].persistentId, volume->getPersistentIntId());
    EXPECT_FALSE(state->vocs[0].active);
    EXPECT_TRUE(state->vocs[0].cursorSaved);
    EXPECT_EQ(state->vocs[0].cursor, 4);
    EXPECT_EQ(state->vocs[1].persistentId, chest->getPersistentIntId());
    EXPECT_EQ(state->vocs[2].persistentId, trap->getPersistentIntId());
    ASSERT_EQ(state->containers.size(), 1u);
    const ContainerState& kept = state->containers[0];
    EXPECT_EQ(kept.persistentId, chest->getPersistentIntId());
    EXPECT_TRUE(kept.active);
    EXPECT_TRUE(kept.locked);
    EXPECT_TRUE(kept.trapped);
    EXPECT_FALSE(kept.trapDiscovered);
    EXPECT_TRUE(kept.storedFlag);
    ASSERT_EQ(kept.items.size(), 1u);
    EXPECT_EQ(kept.items[0].id, 2009u);
    ASSERT_EQ(state->traps.size(), 1u);
    EXPECT_EQ(state->traps[0].persistentId, trap->getPersistentIntId());
    EXPECT_TRUE(state->traps[0].trapDiscovered);
    // The trap's armed field is its isTrapped value, set to false above.
    EXPECT_FALSE(state->traps[0].armed);

    // Without the volumes, containers and traps still come; a container
    // without a list keeps none.
    ASSERT_TRUE(CGC::get()->mContainerItemlists.removeList(contents.getName()));
    DistrictCaptureFlags flags;
    flags.vocs = false;
    state = worldState().rememberDistrictState(flags);
    EXPECT_TRUE(state->vocs.empty());
    ASSERT_EQ(state->containers.size(), 1u);
    // The container's record stays, with an empty list: a missing item list is no reason to drop
    // its locks and flags.
    EXPECT_EQ(state->containers[0].items.size(), 0u);
    EXPECT_EQ(state->traps.size(), 1u);
    trap->deleteObject();
    chest->deleteObject();
    volume->deleteObject();
}

TEST_F(WorldStateTest, ACharacterBlobHoldsItsRecordsAndItsUnitsState)
{
    CCharacter& character = add(4);
    character.setName("Ilse");
    mMade.push_back(&character);
    // The blob ends differently with and without a unit, so both endings are checked on one
    // character.
    for (const bool withUnit : {true, false})
    {
        FixedStateUnit unit;
        character.setClientUnit(withUnit ? &unit : nullptr);
        CharacterState state;
        state.capture(character);
        ASSERT_NE(state.blob, nullptr);
        // The capture rewinds the blob, so a reader can start without setting the position first.
        EXPECT_EQ(state.blob->getPosition(), 0u);
        EXPECT_EQ(state.liveness, 2);
        EXPECT_EQ(state.charId, 4);

        MemStream expected(512);
        // The expected blob is put together by hand: the number 23, the character's base record,
        // its own state, then the unit's part. The order is part of the form that a restore reads.
        ASSERT_TRUE(expected.write(std::uint32_t(23)));
        ASSERT_TRUE(character.saveBaseToDB(expected));
        ASSERT_TRUE(character.saveToStream(expected));
        if (withUnit)
        {
            // The unit's bytes are preceded by their length, 4 here. Without a unit the length 0
            // closes the blob, so a reader always finds a length at this place.
            ASSERT_TRUE(expected.write(std::uint32_t(4)));
            ASSERT_TRUE(expected.write(std::uint32_t(0xc0ffee01)));
        }
        else
            ASSERT_TRUE(expected.write(std::uint32_t(0)));
        EXPECT_EQ(worldBytesOf(*state.blob), worldBytesOf(expected)) << "with unit " << withUnit;
        // The unit is a local of this loop pass; the character must not point to it after the
        // closing brace.
        character.setClientUnit(nullptr);
    }
}

TEST_F(WorldStateTest, WithoutAWorldNothingIsRemembered)
{
    test::LogCapture log;
    test::FatalRecorder fatal;
    // buildWorld() is left out, so there is no district to name the record after: the call logs an
    // error, returns null and adds no half-made state.
    EXPECT_EQ(worldState().rememberDistrictState(DistrictCaptureFlags{}), nullptr);
    EXPECT_TRUE(log.contains("Error: GameWorld object doesn't exist!"));
    EXPECT_TRUE(worldState().mDistricts.empty());
}

TEST_F(WorldStateTest, EachRefusedMoveIsOneWarningAndChangesNothing)
{
    buildWorld();
    // Character 3 lives in the current district, harbour.mis, and the record of keep.mis holds the
    // dead character 8. The cases below rest on these two.
    add(3);
    DistrictState keep;
    keep.name = "keep.mis";
    CharacterState held;
    held.charId = 8;
    held.liveness = 1;
    keep.characters = {held};
    worldState().addDistrictState(keep);

    // Each case gets past the earlier checks and fails at one. Moving 3 to harbour.mis stops at
    // the target, which already has it, before anyone asks whether keep.mis holds it. Character 8
    // is in keep.mis but dead, and only living characters can be moved.
    const struct
    {
        std::int32_t id;
        // An empty source means the current district. An empty target is refused.
        const char* from;
        // Names are compared without regard to case, so "keep.mis" to "KEEP.MIS" is a move to the
        // same place.
        const char* to;
        const char* warning;
    } cases[] = {
        {0, "keep.mis", "harbour.mis", "incorrect charID (0)."},
        {-4, "keep.mis", "harbour.mis", "incorrect charID (-4)."},
        {3, "keep.mis", "", "incorrect district(s). From \"keep.mis\" to \"\"."},
        {3, "keep.mis", "KEEP.MIS", "incorrect district(s). From \"keep.mis\" to \"KEEP.MIS\"."},
        {3, "", "nowhere.mis", "target district (nowhere.mis) is not registered within gameworld."},
        {3, "keep.mis", "harbour.mis", "target (current) district already has a character with such ID (3)."},
        {8, "", "keep.mis", "target district already has a character with such ID (8)."},
        {9, "", "keep.mis", "alive character 9 is not found in current district."},
        {8, "keep.mis", "harbour.mis", "alive character 8 is not found in source district (keep.mis)."},
        {4, "arena.mis", "keep.mis", "source district state object (arena.mis) not found."},
        {9, "", "keep.mis.old", "target district (keep.mis.old) is not registered within gameworld."},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so the count covers this one move.
        test::LogCapture log;
        worldState().moveCharState(c.id, String(c.from), String(c.to), String("Gate"));
        EXPECT_EQ(worldWarningCount(log), 1u) << c.warning;
        EXPECT_TRUE(log.contains(std::string("Warning: GameWorldState::moveCharState - ") + c.warning)) << c.warning;
        ASSERT_EQ(worldState().mDistricts.size(), 1u) << c.warning;
        // Still the one dead character: a refused move neither adds to the target nor takes from
        // the source.
        EXPECT_EQ(worldState().mDistricts[0].characters.size(), 1u) << c.warning;
        EXPECT_EQ(CGC::get()->getCharacter(3, CCharacterCommon::Alive) != nullptr, true);
    }
    // A district known only to a Location refuses the move before its record is made.
    {
        test::LogCapture log;
        worldState().moveCharState(9, String(""), String("harbour.mis"), String());
        EXPECT_EQ(worldWarningCount(log), 1u);
    }
    EXPECT_EQ(worldState().mDistricts.size(), 1u);

    // Without a world.
    mWorld->deleteObject();
    test::LogCapture log;
    // Character 3 is alive and keep.mis was a valid target until now, so only the missing world
    // can be the reason for this refusal.
    worldState().moveCharState(3, String(""), String("keep.mis"), String());
    EXPECT_TRUE(log.contains("Warning: GameWorldState::moveCharState - gameworld object not found."));
    EXPECT_EQ(worldWarningCount(log), 1u);
}

TEST_F(WorldStateTest, ACharacterMovedOutAndBackLeavesARemovedMark)
{
    buildWorld();
    CCharacter& traveller = add(5, false, 2);
    traveller.setName("Wend");

    // No record of keep.mis exists yet; the move makes it. The spelling "Keep.mis" must lead to
    // the same record as the lookup with "keep.mis" below.
    worldState().moveCharState(5, String(""), String("Keep.mis"), String("Gate"));
    DistrictState* keep = worldState().getDistrictState(String("keep.mis"));
    ASSERT_NE(keep, nullptr) << "made for a district a Location lists";
    ASSERT_EQ(keep->characters.size(), 1u);
    EXPECT_EQ(keep->characters[0].charId, 5);
    EXPECT_EQ(keep->characters[0].liveness, 2);
    // -1 takes the character out of its party when it is restored; a record that was not made by a
    // move has -2 here.
    EXPECT_EQ(keep->characters[0].partyIdOnRestore, -1);
    EXPECT_TRUE(keep->characters[0].clearCommandsOnRestore);
    EXPECT_STREQ(keep->characters[0].markerName.c_str(), "Gate");
    EXPECT_EQ(traveller.getID(), -1) << "taken off the map";
    EXPECT_EQ(CGC::get()->getCharacter(5, CCharacterCommon::Removed), nullptr);

    // A reader left the shared blob anywhere: the restore reads it from its start.
    std::uint8_t skipped[3];
    // Three bytes read leave the position inside the first number of the blob. A restore that went
    // on from there would read everything shifted and fail.
    ASSERT_TRUE(keep->characters[0].blob->read(3, skipped));
    worldState().moveCharState(5, String("keep.mis"), String("HARBOUR.mis"), String("Door"));
    // A move into the loaded district builds the character in the game again from its blob, so it
    // is fetched anew and the earlier traveller reference is not used.
    const auto* back = dynamic_cast<const CCharacter*>(CGC::get()->getCharacter(5, CCharacterCommon::Alive));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->getName(), "Wend");
    EXPECT_EQ(back->getPartyID(), -1);
    // The loaded district got its record too, so the old pointer is stale.
    keep = worldState().getDistrictState(String("keep.mis"));
    ASSERT_NE(keep, nullptr);
    ASSERT_EQ(keep->characters.size(), 1u);
    EXPECT_EQ(keep->characters[0].charId, 5);
    // The source keeps a mark in place of the character: liveness 0, no blob and version -1, the
    // same form that a capture gives a removed character.
    EXPECT_EQ(keep->characters[0].liveness, 0);
    EXPECT_EQ(keep->characters[0].blob, nullptr);
    EXPECT_EQ(keep->characters[0].charVersion, -1);
}

// ---- The save form -----------------------------------------------------------------------

TEST_F(WorldStateTest, TwoDistrictsComeBackFromAFileRecordByRecord)
{
    GameWorldState state;
    state.mDistricts = {fullDistrict("harbour.mis", 3), fullDistrict("keep.mis", 5)};
    // A reader of the blob moved its position: the whole blob is still written.
    std::uint8_t skipped[2];
    ASSERT_TRUE(state.mDistricts[0].characters[0].blob->setPosition(0));
    // Leaves the position at 2 of 4 bytes. A save that started there would write fewer bytes than
    // the size it gave.
    ASSERT_TRUE(state.mDistricts[0].characters[0].blob->read(2, skipped));
    // Party records are read into the district states only. The count taken here shows afterwards
    // that loading did not add them to the running game's parties.
    const std::int32_t partiesBefore = std::int32_t(CPartySystem::get()->getPartyCount());

    test::MountedFolder folder("worldState");
    {
        std::unique_ptr<FileStream> out(
            FileStream::createAndOpen(String(folder.path("world.sav").c_str()), Quenor::FS::AccessMode::Write));
        ASSERT_NE(out, nullptr);
        ASSERT_TRUE(state.saveToStream(*out));
        // The file is closed before it is opened again, so the reader sees everything that was
        // written.
        ASSERT_TRUE(out->close());
    }
    std::unique_ptr<FileStream> in(
        FileStream::createAndOpen(String(folder.path("world.sav").c_str()), Quenor::FS::AccessMode::Read));
    ASSERT_NE(in, nullptr);
    GameWorldState read;
    // The section does not store its version; the caller has to pass the one it was saved with.
    ASSERT_TRUE(read.loadFromStream(*in, 221));
    EXPECT_EQ(in->getPosition(), in->getStreamSize());
    EXPECT_EQ(read.mLoadedVersion, 221);
    ASSERT_EQ(read.mDistricts.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        expectSameDistrict(state.mDistricts[i], read.mDistricts[i]);
    // Loaded blobs stand at their start, ready for a restore, although the saved one did not.
    EXPECT_EQ(read.mDistricts[0].characters[0].blob->getPosition(), 0u);
    EXPECT_EQ(std::int32_t(CPartySystem::get()->getPartyCount()), partiesBefore) << "the game's table untouched";
}

TEST_F(WorldStateTest, ARecordIsWrittenInTheSavedLayout)
{
    // The values match those in sectionOfVersion() one for one, so a change to either needs the
    // same change in the other. The parties are left empty there and here, since the hand-written
    // section has only a zero count for them.
    GameWorldState state;
    DistrictState d;
    d.name = "harbour.mis";
    CharacterState character;
    character.charId = 7;
    character.liveness = 2;
    character.blob = worldBlobOf({0xa1, 0xa2, 0xa3});
    character.charVersion = 200;
    character.unitVersion = 201;
    character.markerName = "Gate";
    character.partyIdOnRestore = 3; // not saved
    d.characters = {character};
    d.blockedTiles = {{4, 5, 1}};
    VocState voc;
    voc.persistentId = 11;
    voc.active = false;
    voc.cursor = 6;
    voc.cursorTextId = 9;
    voc.cursorText = "look";
    d.vocs = {voc};
    d.doors = {{12, true, true, true, true}};
    ContainerState container;
    container.persistentId = 13;
    container.active = false;
    container.items.mName = "chest";
    container.items.add(CInvItem(1001, 3));
    container.reservedText = "reserved";
    container.trapDiscovered = container.trapped = container.locked = container.storedFlag = true;
    d.containers = {container};
    ContainerDeposit deposit;
    deposit.containerName = "Chest";
    deposit.itemsToAdd.mName = "add";
    deposit.itemsToAdd.add(CInvItem(1002, 1));
    deposit.itemsToRemove.mName = "remove";
    deposit.itemsToRemove.add(CInvItem(1003, 2));
    d.deposits = {deposit};
    d.objectRenderStates = {{"Roof", true}};
    d.traps = {{14, true, false}};
    state.mDistricts = {d};
    EXPECT_EQ(savedSection(state), sectionOfVersion(221));
}

TEST_F(WorldStateTest, AnEmptyStateIsTheSingleZero)
{
    GameWorldState state;
    EXPECT_EQ(savedSection(state), (SectionData{0, 0, 0, 0}));
    // An entry that is already there shows that loading replaces the old districts and does not
    // add to them.
    state.mDistricts.emplace_back();
    ASSERT_TRUE(loadSection(state, SectionData{0, 0, 0, 0}, 150));
    EXPECT_TRUE(state.mDistricts.empty());
    EXPECT_EQ(state.mLoadedVersion, 150);
    state.clear();
    // -1 means that nothing has been loaded; clear() goes back to it as well as dropping the
    // districts.
    EXPECT_EQ(state.mLoadedVersion, -1);
}

TEST_F(WorldStateTest, ALongTextTakesTheSixteenBitLength)
{
    CharacterState character;
    // 300 characters do not fit the one-byte length, which ends at 254.
    character.markerName = String(std::string(300, 'm').c_str());
    MemStream out(512);
    ASSERT_TRUE(character.saveToStream(out));
    const SectionData bytes = worldBytesOf(out);
    // charId, liveness, size 0 and no blob bytes, the two versions.
    ASSERT_EQ(bytes.size(), 20u + 3u + 300u);
    // Low byte of the blob size: a character without a blob is written with size 0 and nothing
    // after it.
    EXPECT_EQ(bytes[8], 0);
    EXPECT_EQ(bytes[20], 255);
    // 300 is 0x012c, so the bytes after the marker are 44 and 1.
    EXPECT_EQ(bytes[21], 300 & 0xff);
    EXPECT_EQ(bytes[22], 300 >> 8);
    EXPECT_EQ(std::string(bytes.begin() + 23, bytes.end()), std::string(300, 'm'));
}

TEST_F(WorldStateTest, EveryVersionReadsItsOwnFormWithTheDefaultsOfWhatItLacks)
{
    // Starts at 16, the first form with the deposits that are checked at the end of the loop, and
    // runs through each version so that both sides of every threshold are met.
    for (std::uint32_t version = 16; version <= 221; ++version)
    {
        GameWorldState state;
        ASSERT_TRUE(loadSection(state, sectionOfVersion(version), version)) << version;
        ASSERT_EQ(state.mDistricts.size(), 1u);
        const DistrictState& d = state.mDistricts[0];
        const CharacterState& c = d.characters.at(0);
        // A missing character version falls back to the save's own: at 17 it is 17, from 18 on the
        // stored 200.
        EXPECT_EQ(c.charVersion, version >= 18 ? 200 : std::int32_t(version)) << version;
        // The unit version falls back to the character's, not the save's: at 50 it is 200, at 16
        // it is 16.
        EXPECT_EQ(c.unitVersion, version >= 69 ? 201 : c.charVersion) << version;
        EXPECT_STREQ(c.markerName.c_str(), version >= 206 ? "Gate" : "") << version;
        EXPECT_EQ(c.partyIdOnRestore, -2);
        const VocState& voc = d.vocs.at(0);
        // Before 30 there is no cursor to put back. cursorSaved tells that apart from a saved
        // cursor, and the cursor itself stays at -1.
        EXPECT_EQ(voc.cursorSaved, version >= 30) << version;
        EXPECT_EQ(voc.cursor, version >= 30 ? 6 : -1) << version;
        EXPECT_EQ(voc.cursorTextId, version >= 103 ? 9 : 0) << version;
        EXPECT_EQ(d.doors.at(0).trapped, version >= 107) << version;
        EXPECT_EQ(d.containers.at(0).locked, version >= 107) << version;
        EXPECT_STREQ(d.containers.at(0).reservedText.c_str(), version >= 29 ? "reserved" : "") << version;
        EXPECT_EQ(d.traps.size(), version >= 107 ? 1u : 0u) << version;
        EXPECT_EQ(d.objectRenderStates.size(), version >= 91 ? 1u : 0u) << version;
        ASSERT_EQ(d.deposits.size(), 1u);
        // The last value of the deposit, so it is right only if the texts and items before it were
        // read at their proper lengths.
        EXPECT_EQ(d.deposits[0].itemsToRemove.mItems.at(0).count, 2);
    }
}

TEST_F(WorldStateTest, ARenderStateNamedTwiceKeepsTheLaterValue)
{
    SectionBytes s;
    s.u32(1);
    s.text("keep.mis");
    // Zero counts for characters, tiles, volumes, doors, containers and deposits.
    for (int list = 0; list < 6; ++list) // characters to deposits
        s.u32(0);
    s.u32(0); // parties
    // The count says two although both entries name the same object; the reader must consume both
    // and end with one.
    s.u32(2);
    s.text("Roof");
    s.u8(1);
    s.text("Roof");
    s.u8(0);
    s.u32(0); // traps
    GameWorldState state;
    ASSERT_TRUE(loadSection(state, s.bytes, 221));
    ASSERT_EQ(state.mDistricts.at(0).objectRenderStates.size(), 1u);
    EXPECT_FALSE(state.mDistricts[0].objectRenderStates.at("Roof"));
}

TEST_F(WorldStateTest, DuplicateDistrictNamesAreKeptAsSaved)
{
    GameWorldState state;
    // The names differ only in case, so a lookup treats them as one district. Loading neither
    // merges nor refuses them.
    state.mDistricts = {fullDistrict("keep.mis", 1), fullDistrict("KEEP.mis", 2)};
    const SectionData bytes = savedSection(state);
    GameWorldState read;
    ASSERT_TRUE(loadSection(read, bytes, 221));
    EXPECT_EQ(read.mDistricts.size(), 2u);
}

TEST_F(WorldStateTest, ACutOrOversizedSectionIsRefusedAndLeavesNothing)
{
    GameWorldState state;
    state.mDistricts = {fullDistrict("harbour.mis", 3), fullDistrict("keep.mis", 5)};
    const SectionData bytes = savedSection(state);
    // Cuts the section at each length from 0 to one byte short of whole, so the end falls once
    // inside every field and between every two.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    {
        GameWorldState read;
        // The entry put in beforehand must be gone too: a refused load leaves an empty state, not
        // the old one or half of the new.
        read.mDistricts.emplace_back();
        EXPECT_FALSE(loadSection(read, SectionData(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)), 221)) << cut;
        EXPECT_TRUE(read.mDistricts.empty()) << cut;
        EXPECT_EQ(read.mLoadedVersion, -1) << cut;
    }
    // Huge counts and a blob of 2^31 bytes are refused before anything is made for them.
    const auto patched = [&](std::size_t at, std::uint32_t value) {
        // Works on a copy, so each bad section differs from the good one in a single 32-bit
        // number, written low byte first.
        SectionData copy = bytes;
        for (int i = 0; i < 4; ++i)
            copy[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
        return copy;
    };
    // The district count takes 4 bytes, the length of the name 1 and "harbour.mis" 11, so the
    // character count stands at 16.
    const std::size_t characterCount = 4 + 1 + std::strlen("harbour.mis");
    // Past the count and the first character's id and liveness: 16 + 4 + 8 = 28.
    const std::size_t blobSize = characterCount + 4 + 8;
    for (const SectionData& bad : {patched(0, 0xffffffffu), patched(characterCount, 0xffffffffu),
                             patched(blobSize, 0x80000000u)})
    {
        GameWorldState read;
        EXPECT_FALSE(loadSection(read, bad, 221));
        EXPECT_TRUE(read.mDistricts.empty());
    }
}

// A save read whole lends its bytes to the characters' recorded states:
// each blob views its own bytes where they lie and keeps them after the
// save lets them go; a stream over any other bytes gives blobs of their own.
TEST_F(WorldStateTest, ASaveReadWholeLendsItsBytesToTheCharactersBlobs)
{
    GameWorldState state;
    state.mDistricts = {fullDistrict("harbour.mis", 3), fullDistrict("keep.mis", 5)};
    const SectionData bytes = savedSection(state);
    const auto size = std::uint32_t(bytes.size());
    auto shared = std::make_shared<std::uint8_t[]>(size);
    std::memcpy(shared.get(), bytes.data(), size);
    const auto within = [&](MemStream& blob)
    {
        // True if the blob's whole range, not just its start, lies in the shared allocation.
        return blob.getBuffer() >= shared.get() &&
               blob.getBuffer() + blob.getStreamSize() <= shared.get() + size;
    };

    GameWorldState lent;
    {
        // The stream ends with this scope, so the blobs checked below cannot depend on it, only on
        // the shared bytes.
        MemStream in(size, shared.get(), true, false);
        ASSERT_TRUE(lent.loadFromStream(in, 221, shared));
        EXPECT_EQ(in.getPosition(), size);
    }
    // The same bytes behind another stream, and other bytes behind the shared one's name.
    GameWorldState copied, elsewhere;
    ASSERT_TRUE(loadSection(copied, bytes, 221));
    {
        // The stream reads the vector while the owner passed along is the shared copy. Holding
        // that owner would not keep the vector alive, so the blobs must copy their bytes here.
        MemStream in(size, const_cast<std::uint8_t*>(bytes.data()), true, false);
        ASSERT_TRUE(elsewhere.loadFromStream(in, 221, shared));
    }
    for (std::size_t d = 0; d < 2; ++d)
    {
        expectSameDistrict(state.mDistricts[d], lent.mDistricts[d]);
        for (std::size_t c = 0; c < lent.mDistricts[d].characters.size(); ++c)
        {
            SCOPED_TRACE(testing::Message() << d << " " << c);
            const std::shared_ptr<MemStream>& blob = lent.mDistricts[d].characters[c].blob;
            // Removed marks have no blob, so there is nothing to place.
            if (!blob)
                continue;
            EXPECT_TRUE(within(*blob));
            EXPECT_FALSE(within(*copied.mDistricts[d].characters[c].blob));
            EXPECT_FALSE(within(*elsewhere.mDistricts[d].characters[c].blob));
        }
    }
    // Kept after the save lets its bytes go, and written out again whole.
    shared.reset();
    GameWorldState again;
    // lent is now written out from blobs whose bytes nobody else holds, and the result is compared
    // with the original records.
    ASSERT_TRUE(loadSection(again, savedSection(lent), 221));
    for (std::size_t d = 0; d < 2; ++d)
        expectSameDistrict(state.mDistricts[d], again.mDistricts[d]);

    // A blob one byte longer than the bytes left is refused as before.
    auto cut = std::make_shared<std::uint8_t[]>(size - 1);
    std::memcpy(cut.get(), bytes.data(), size - 1);
    MemStream in(size - 1, cut.get(), true, false);
    GameWorldState refused;
    EXPECT_FALSE(refused.loadFromStream(in, 221, cut));
    EXPECT_TRUE(refused.mDistricts.empty());
}

TEST_F(WorldStateTest, ACharacterWhoseDataCannotBeReadStaysInItsDistrict)
{
    buildWorld();
    DistrictState keep;
    keep.name = "keep.mis";
    CharacterState damaged;
    damaged.charId = 4;
    damaged.liveness = 2;
    // Three bytes are too few for the 32-bit number that opens a blob, so the restore fails at its
    // first read.
    damaged.blob = worldBlobOf({23, 0, 0});
    damaged.charVersion = damaged.unitVersion = 221;
    keep.characters = {damaged};
    worldState().addDistrictState(keep);
    test::LogCapture log;
    worldState().moveCharState(4, String("keep.mis"), String("harbour.mis"), String());
    EXPECT_TRUE(log.contains("Warning: CGC::createCharacterFromStream - the recorded data of character 4 is damaged."));
    EXPECT_EQ(worldWarningCount(log), 1u);
    // Nothing half built may stay in the game: the id is not found, even among removed characters.
    EXPECT_EQ(CGC::get()->getCharacter(4, CCharacterCommon::Removed), nullptr);
    ASSERT_EQ(worldState().mDistricts.size(), 1u);
    ASSERT_EQ(worldState().mDistricts[0].characters.size(), 1u);
    // The record still says alive. Had it been turned into a mark before the restore succeeded,
    // the character would be lost from both districts.
    EXPECT_EQ(worldState().mDistricts[0].characters[0].liveness, 2);
}

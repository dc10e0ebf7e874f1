// The game controller's characters on an in-process client and server pair:
// creating from the database, restoring saved records with and without
// unit bytes, the party size the scripts allow and the bodies' readiness.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/stream/memStream.h"
#include "krn_common/charMarker.h"
#include "krn_common/mapObjectGame.h"
#include "qv/character/character.h"
#include "qv/gameWorldState.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/units/rtsUnit.h"
#include "qv/units/unitBodies.h"
#include "qv/units/unitGame.h"
#include "support/characterDatabaseFile.h"

namespace
{
// Runs the controller's creating, restoring and readiness calls against one creature type and a
// small character database kept in the test's own folder. Saved characters come from record(),
// which writes a record in memory and can damage it on purpose; restore() or the decode and keep
// calls then turn it back into a character. The controller's lists, the creature types and the
// database paths are global, so the destructor has to empty or restore what a test leaves in the
// lists and paths. Only a test that needs client twins calls connect(), after its character is
// made.
class ControllerCharacters : public test::MapObjectGame
{
protected:
    ControllerCharacters() : MapObjectGame("controllercharacters")
    {
        mBodies.define(mFolder, "unit.dts", test::unitShapeBytes("Body", {"anim_amb_00"}),
                       "ControllerUnitData");
        // Type 0 is the type that both the created characters and the recorded ones look up, so a
        // test that clears or renames this entry decides whether a body can spawn.
        CConverter::get()->addCreatureType(0, "Human", "ControllerUnitData");
        // The tests pass 3 or 4, the ids held here, as the second argument of createCharacter; the
        // third is the character's own id.
        mFolder.write("chars.dat", test::namedCharacterDatabaseBytes({{3, "Mira"}, {4, "Tam"}}));
        // By now mSavedPaths holds the former paths, because members are initialised before the
        // constructor's body runs.
        CCharacterCommon::characterDbPaths() = {String(mFolder.path("chars.dat").c_str())};
    }
    ~ControllerCharacters() override
    {
        for (CCharacterCommon* character : CGC::get()->mCharacters)
        {
            // Map and script object are dealt with while the character still exists; after
            // deleteAllCharacters there would be nothing left to ask for the proxy.
            character->removeFromMap(false);
            if (SimObject* proxy = character->getScriptObject())
                proxy->deleteObject();
        }
        CGC::get()->deleteAllCharacters(nullptr);
        CGC::get()->mOwnedCharacters.clear();
        // Left as they are, the paths would point later tests at a database in this test's folder.
        CCharacterCommon::characterDbPaths() = mSavedPaths;
    }

    /// A saved record of a living character of the id, with unit bytes of
    /// the size given (cut by cutBy bytes at its end).
    static std::shared_ptr<MemStream> record(std::int32_t id, std::uint32_t unitBytes, std::uint32_t claimed,
                                             std::uint32_t cutBy = 0)
    {
        // The fields are written in the order the restore reads them: base version, base data,
        // character data, unit byte count, unit bytes. The count is the caller's claimed value and
        // need not match unitBytes, which is how a lying record is made.
        CCharacter character;
        character.setID(id);
        character.setName("Saved");
        character.setGridPosRaw(TilePos{2, 3, 0});
        MemStream whole(4096);
        (void)whole.write(std::uint32_t(CCharacter::BaseVersion));
        // EXPECT is used because gtest's ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(character.saveBaseToDB(whole));
        EXPECT_TRUE(character.saveToStream(whole));
        (void)whole.write(claimed);
        // The pattern wraps at a byte: byte 0 is 1, byte 39 is 274 - 256 = 18. As 7 is odd, no
        // value repeats within 40 bytes, so a shifted or repeated read shows.
        for (std::uint32_t i = 0; i < unitBytes; ++i)
            (void)whole.write(std::uint8_t(i * 7 + 1));
        // The cut counts back from the last byte written. With eight unit bytes a cut of 3 leaves
        // five; with none a cut of 2 leaves half of the four-byte count. The subtraction is
        // unsigned, so cutBy must not exceed what was written.
        const std::uint32_t size = whole.getPosition() - cutBy;
        auto cut = std::make_shared<MemStream>(4096);
        (void)cut->write(size, whole.getBuffer());
        (void)cut->setPosition(0);
        // Handed out at position 0, which the reader needs and which lets a test tell later
        // whether the bytes were read at all.
        return cut;
    }
    CCharacter* restore(const std::shared_ptr<MemStream>& bytes)
    {
        // The versions are the current ones, as record() writes them, and the null placement
        // leaves the recorded tile, party and commands alone.
        return CGC::get()->createCharacterFromStream(*bytes, CCharacter::SaveVersion,
                                                     std::int32_t(RTSUnit::SaveVersion), nullptr);
    }
    /// The unit holds, to read, the 40 unit bytes record() writes.
    static void expectRecordedUnitBytes(RTSUnit& unit)
    {
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_NE(unit.mPendingRestore, nullptr);
        EXPECT_EQ(unit.mPendingRestoreSize, 40u);
        ASSERT_EQ(unit.mPendingRestore->getStreamSize(), 40u);
        std::uint8_t bytes[40] = {};
        // Reading moves the pending stream on and nothing rewinds it, so this check works once for
        // a unit.
        ASSERT_TRUE(unit.mPendingRestore->read(40, bytes));
        for (std::uint32_t i = 0; i < 40; ++i)
            EXPECT_EQ(bytes[i], std::uint8_t(i * 7 + 1)) << i;
    }
    static std::size_t listed(std::int32_t id)
    {
        // Counts every match instead of stopping at the first, so that an id listed twice is told
        // from one listed once.
        std::size_t count = 0;
        for (const CCharacterCommon* character : CGC::get()->mCharacters)
            count += character->getID() == id ? 1 : 0;
        return count;
    }

    std::vector<String> mSavedPaths = CCharacterCommon::characterDbPaths();
    test::UnitBodies mBodies;
};
} // namespace

TEST_F(ControllerCharacters, ABusyIdIsRefusedAndAnUnsetOneNever)
{
    // Takes id 5, so the next call with that id has to fail even though it names another database
    // entry.
    ASSERT_NE(CGC::get()->createCharacter("Ada", 3, 5, 1, 1, 0), nullptr);
    test::LogCapture log;
    EXPECT_EQ(CGC::get()->createCharacter(nullptr, 4, 5, 2, 1, 0), nullptr);
    EXPECT_TRUE(log.contains("Warning: CGC::createCharacter() - charID is busy or incorrect, skipping this "
                             "character: name=unset, id=5."));
    CCharacter unset;
    // Puts a character with id 0 in the list, so the next call would meet a match if 0 were
    // compared like other ids.
    unset.setID(0);
    CGC::get()->mCharacters.push_back(&unset);
    EXPECT_NE(CGC::get()->createCharacter(nullptr, 4, 0, 3, 1, 0), nullptr) << "an unset id is never busy";
    // This character lives on the stack and has to leave the list before the fixture's destructor
    // deletes what is listed.
    std::erase(CGC::get()->mCharacters, &unset);
    // Ada and the nameless character with id 0; the refused call added to neither list.
    EXPECT_EQ(CGC::get()->mCharacters.size(), 2u);
    EXPECT_EQ(CGC::get()->mOwnedCharacters.size(), 2u);
}

TEST_F(ControllerCharacters, ACharacterWhoseBodyDoesNotSpawnIsNotKept)
{
    // The type is found but its datablock does not exist, so the failure comes at the spawn, and
    // the character must be gone from both lists afterwards.
    CConverter::get()->mCreatureTypes.clear();
    CConverter::get()->addCreatureType(0, "Human", "NoSuchUnitData");
    test::LogCapture log;
    EXPECT_EQ(CGC::get()->createCharacter("Ada", 3, 5, 1, 1, 0), nullptr);
    EXPECT_TRUE(CGC::get()->mCharacters.empty());
    EXPECT_TRUE(CGC::get()->mOwnedCharacters.empty());
    EXPECT_TRUE(log.contains("Warning: CGC::addCharacter - failed to spawn an RTSUnit for character Ada."));
}

TEST_F(ControllerCharacters, ARecordWithoutUnitBytesIsListedOnce)
{
    // A unit byte count of zero is a valid record: the character is restored without a server
    // unit.
    CCharacter* first = restore(record(8, 0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getServerUnit(false), nullptr);
    EXPECT_EQ(listed(8), 1u);
    // The second restore still returns a character, so a result that is not null does not mean
    // that the list grew.
    EXPECT_NE(restore(record(8, 0, 0)), nullptr);
    EXPECT_EQ(listed(8), 1u) << "an id already listed is not listed again";
}

TEST_F(ControllerCharacters, UnitBytesReachTheSpawnedUnit)
{
    CCharacter* character = restore(record(9, 40, 40));
    ASSERT_NE(character, nullptr);
    RTSUnit* unit = character->getServerUnit(false);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(listed(9), 1u);
    expectRecordedUnitBytes(*unit);
    // Checked before the next line, where an unsigned count of 0 minus 1 would wrap to a huge
    // index. The restore with unit bytes must end the command queue with the command tested below.
    ASSERT_GE(character->getCmdCount(), 1u);
    const unitCmd& last = character->getCmd(character->getCmdCount() - 1);
    EXPECT_EQ(last.getCode(), 12);
    EXPECT_EQ(last.getCategory(), 4);
}

TEST_F(ControllerCharacters, ARecordDecodedAtTheLoadHandsItsUnitBytesToTheUnit)
{
    CharacterState state;
    // The state carries what the decoder needs beside the bytes; both versions have to be those
    // record() wrote with.
    state.charId = 10;
    state.liveness = 2;
    state.blob = record(10, 40, 40);
    state.charVersion = std::int32_t(CCharacter::SaveVersion);
    state.unitVersion = std::int32_t(RTSUnit::SaveVersion);
    std::shared_ptr<DecodedCharacter> decoded;
    ASSERT_TRUE(CGC::decodeCharacterRecord(state, decoded));
    ASSERT_NE(decoded, nullptr);
    CGC::get()->keepDecodedCharacters({decoded});
    // Drops the test's own reference, so the record has to live on through the one the controller
    // kept.
    decoded.reset();

    CCharacter* character = CGC::get()->createCharacterFromStream(state);
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(state.blob->getPosition(), 0u) << "the kept record is used, the bytes are not read again";
    // Its equipment slots, combat profile and stats are those of the character recorded.
    EXPECT_EQ(character->getEquipment().size(), std::size_t(CCharacter::EquipmentSlots));
    EXPECT_EQ(character->getCombatProfile(), String("default"));
    // record() changes only id, name and tile, so a fresh character has the stats expected here.
    const CCharacter recorded;
    for (std::int32_t s = 0; s < CCharacter::StatCount; ++s)
        EXPECT_EQ(*character->getStatEntry(s), *recorded.getStatEntry(s)) << s;
    RTSUnit* unit = character->getServerUnit(false);
    ASSERT_NE(unit, nullptr);
    expectRecordedUnitBytes(*unit);

    // A record that claims more unit bytes than it holds is refused at the load.
    CharacterState damaged = state;
    damaged.blob = record(11, 8, 9);
    EXPECT_FALSE(CGC::decodeCharacterRecord(damaged, decoded));
    EXPECT_EQ(decoded, nullptr);
}

// Kept in any order, each record is taken once, by a state holding the
// bytes it was decoded from; a record decoded twice from the same bytes is
// kept once, and a state whose record was taken reads its bytes again.
TEST_F(ControllerCharacters, EachKeptRecordIsTakenOnceByTheStateOfItsBytes)
{
    // Three states with ids 20, 21 and 22, each with a stream of its own.
    std::vector<CharacterState> states(3);
    std::vector<std::shared_ptr<DecodedCharacter>> decoded(4);
    for (std::size_t i = 0; i < states.size(); ++i)
    {
        states[i].charId = 20 + std::int32_t(i);
        states[i].liveness = 2;
        states[i].blob = record(states[i].charId, 0, 0);
        states[i].charVersion = std::int32_t(CCharacter::SaveVersion);
        states[i].unitVersion = std::int32_t(RTSUnit::SaveVersion);
        ASSERT_TRUE(CGC::decodeCharacterRecord(states[i], decoded[i]));
    }
    // A second decoding of the first state's bytes gives a separate object for the same record.
    ASSERT_TRUE(CGC::decodeCharacterRecord(states[0], decoded[3]));
    // The order differs from that of the states, one record comes twice and one entry is null,
    // which has to be passed over.
    CGC::get()->keepDecodedCharacters({decoded[2], decoded[0], decoded[3], nullptr, decoded[1]});
    decoded.clear();
    for (const std::size_t i : {1u, 0u, 2u})
    {
        CCharacter* character = CGC::get()->createCharacterFromStream(states[i]);
        ASSERT_NE(character, nullptr) << i;
        EXPECT_EQ(character->getID(), states[i].charId);
        EXPECT_EQ(states[i].blob->getPosition(), 0u) << i << ": its kept record is used";
    }
    // Had the duplicate been kept as well, this call would take it and the position would stay at
    // 0.
    ASSERT_NE(CGC::get()->createCharacterFromStream(states[0]), nullptr);
    EXPECT_GT(states[0].blob->getPosition(), 0u) << "taken once, the record is read from the bytes again";
}

TEST_F(ControllerCharacters, DamagedRecordsAreRefusedWithNothingMade)
{
    const struct
    {
        const char* what;
        // 0x7FFFFFF0 is still positive as a signed 32-bit number, so only a comparison with the
        // bytes left refuses it. In the third row the claim of 8 is honest but the cut leaves five
        // bytes; in the last the count itself is cut to two of its four bytes.
        std::uint32_t unitBytes, claimed, cutBy;
    } cases[] = {
        {"unit size beyond the record", 8, 0x7FFFFFF0u, 0},
        {"unit size one past the bytes", 8, 9, 0},
        {"unit bytes cut", 8, 8, 3},
        {"cut before the unit size", 0, 0, 2},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(restore(record(11, c.unitBytes, c.claimed, c.cutBy)), nullptr) << c.what;
        EXPECT_EQ(listed(11), 0u) << c.what;
    }
    EXPECT_TRUE(CGC::get()->mOwnedCharacters.empty());
}

TEST_F(ControllerCharacters, AnUnknownCreatureTypeWarnsAndStaysListed)
{
    auto bytes = record(12, 8, 8);
    CConverter::get()->mCreatureTypes.clear();
    test::LogCapture log;
    // With no type to look up, a restored character is kept without a body, while a created one
    // whose body fails to spawn is dropped.
    CCharacter* character = restore(bytes);
    ASSERT_NE(character, nullptr);
    EXPECT_TRUE(log.contains("Warning: CGC::addCharacter - failed to find a creature type 0."));
    EXPECT_EQ(character->getServerUnit(false), nullptr);
    EXPECT_EQ(listed(12), 1u) << "owned and saved again without its body";
}

TEST_F(ControllerCharacters, ThePartySizeFollowsTheScript)
{
    CCharacter* pc = CGC::get()->createCharacter("Lead", 3, 1, 1, 1, 0);
    ASSERT_NE(pc, nullptr);
    test::LogCapture log;
    // The character exists but is not yet marked as the PC, so the answer is 0 with a warning.
    EXPECT_EQ(CGC::get()->getMaxPcPartyMembers(), 0);
    EXPECT_TRUE(log.contains("Warning: CGC::getMaxPcPartyMembers - PC not found."));
    pc->setPC(true);
    EXPECT_EQ(CGC::get()->getMaxPcPartyMembers(), 2) << "without getMaxAllies";
    // The function returns $allies as it stands at each call, so a row changes only that variable,
    // and it leaves its argument in $askedCha for the check after the loop.
    Con::evaluateText("function getMaxAllies(%cha) { $askedCha = %cha; return $allies; }");
    const struct
    {
        const char* allies;
        // The script's number is bounded and the PC itself is added: 7 is held to 3 and gives 4,
        // -3 is held to 0 and gives 1, 1 gives 2, and empty text counts as 0 and gives 1.
        std::int32_t members;
    } rows[] = {{"7", 4}, {"-3", 1}, {"1", 2}, {"", 1}};
    for (const auto& row : rows)
    {
        Con::setVariableText("$allies", row.allies);
        EXPECT_EQ(CGC::get()->getMaxPcPartyMembers(), row.members) << row.allies;
    }
    EXPECT_STREQ(Con::getVariableText("$askedCha"),
                 std::to_string(pc->getStatEntry(CCharacter::StatCha)->current).c_str());
}

TEST_F(ControllerCharacters, CharactersAreReadyOnceTheirTwinsHaveShapes)
{
    test::defineReadyBodies(mFolder);
    CCharacter* character = CGC::get()->createCharacter("Ada", 3, 5, 1, 1, 0);
    ASSERT_NE(character, nullptr);
    // The server's body alone is not enough; the twin appears only after the connection and some
    // pumped steps.
    EXPECT_FALSE(CGC::get()->checkCharactersReady()) << "no client twin yet";
    connect();
    pump(4);
    RTSUnit* twin = character->getClientUnit(false);
    ASSERT_NE(twin, nullptr);
    EXPECT_NE(twin->getShapeInstance(), nullptr);
    EXPECT_TRUE(CGC::get()->checkCharactersReady());
    // Not before its idle plays.
    const std::int32_t playing = twin->mPrimarySequence;
    // Each condition is broken alone and put back before the next, so every refusal has a single
    // cause and the last check must pass again.
    twin->mPrimarySequence = -1;
    EXPECT_FALSE(CGC::get()->checkCharactersReady());
    twin->mPrimarySequence = playing;
    // Nor while the server's body does not yet know its character.
    RTSUnit* body = character->getServerUnit(false);
    ASSERT_NE(body, nullptr);
    const std::int32_t id = body->mCharId;
    body->mCharId = -1;
    EXPECT_FALSE(CGC::get()->checkCharactersReady());
    body->mCharId = id;
    EXPECT_TRUE(CGC::get()->checkCharactersReady());
}

TEST_F(ControllerCharacters, AMarkerPlacesTheRestoredCharacter)
{
    auto* data = datablock<CharMarkerData>("ControllerMarkerData", false);
    gGameMap->Destroy();
    gGameMap->Create(10, 10, 2);
    // Both tiles get an upper floor at height 3, so the marker's height alone decides between
    // floor 0 and floor 1.
    gGameMap->setFloorHeight(4, 6, 1, 3.0f);
    gGameMap->setFloorHeight(6, 5, 1, 3.0f);
    // Turned a quarter: its forward vector points along -x, whose negative
    // angle is kept as the turn less than a whole one.
    MatrixF turned(Point3F(0.0f, 0.0f, -1.5707964f));
    const struct
    {
        const char* marker;
        Point3F at;
        // The map's centre is the origin, so half of its ten tiles is added and the result rounded
        // down: -0.5 + 5 = 4.5 gives column 4 and 1.5 + 5 = 6.5 gives row 6. Height 1 lies below
        // the upper floor, height 3 on it.
        TilePos tile;
    } rows[] = {
        {"LowMarker", Point3F(-0.5f, 1.5f, 1.0f), TilePos{4, 6, 0}},
        {"HighMarker", Point3F(1.25f, 0.5f, 3.0f), TilePos{6, 5, 1}},
    };
    // Each row restores an id of its own, so no row meets a character already listed.
    std::int32_t id = 20;
    for (const auto& row : rows)
    {
        CharMarker* marker = place<CharMarker>(row.marker, data, row.at);
        // The transform carries turn and position together, so without this the marker would be
        // moved away from its row's place.
        turned.setPosition(row.at);
        marker->setTransform(turned);
        CharacterState placement;
        placement.markerName = String(row.marker);
        placement.partyIdOnRestore = 3;
        placement.clearCommandsOnRestore = true;
        auto bytes = record(id, 0, 0);
        CCharacter* character = CGC::get()->createCharacterFromStream(*bytes, CCharacter::SaveVersion,
                                                                      std::int32_t(RTSUnit::SaveVersion), &placement);
        ASSERT_NE(character, nullptr) << row.marker;
        // Current, previous and spawn tile must all be the marker's; the recorded tile (2, 3, 0)
        // may survive in none of them.
        EXPECT_EQ(character->getGridPos(), row.tile) << row.marker;
        EXPECT_EQ(character->getPrevGridPos(), row.tile) << row.marker;
        EXPECT_EQ(character->getSpawnTile(), row.tile) << row.marker;
        EXPECT_NEAR(marker->getForwardVector().x, -1.0f, 1e-5f);
        // A quarter turn back is -1.570796, kept as 6.283185 - 1.570796 = 4.712389.
        EXPECT_NEAR(character->getSpawnFacing(), 4.712389f, 1e-4f) << row.marker;
        EXPECT_EQ(character->getPartyID(), 3);
        EXPECT_EQ(character->getCmdCount(), 0u);
        ++id;
    }
    auto bytes = record(30, 0, 0);
    CharacterState missing;
    // A marker name that finds nothing does not refuse the record; the character comes back as it
    // was saved.
    missing.markerName = String("NoMarker");
    CCharacter* kept = CGC::get()->createCharacterFromStream(*bytes, CCharacter::SaveVersion,
                                                             std::int32_t(RTSUnit::SaveVersion), &missing);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getGridPos(), (TilePos{2, 3, 0})) << "the recorded tile stays";
    EXPECT_EQ(kept->getPartyID(), -1) << "-2 keeps the recorded party";
}

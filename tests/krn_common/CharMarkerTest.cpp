// Character markers spawning the characters of a character database file:
// the refusals, the tile and floor, every setting the character takes, the
// client copy's ids, and the script function that spawns by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "krn_common/charMarker.h"
#include "krn_common/mapObjectGame.h"
#include "qv/character/character.h"
#include "qv/partySystem.h"
#include "qv/units/rtsUnit.h"
#include "qv/units/unitBodies.h"
#include "qv/units/unitGame.h"
#include "support/characterDatabaseFile.h"

namespace
{
// Every test here runs against one creature type and a two-character database file holding ids 3
// and 4, so a dbID of 77 is an id the file does not have.
class CharMarkerGame : public test::MapObjectGame
{
protected:
    // Order matters: the unit datablock is defined first because the creature type refers to it by
    // name, and the database file is written before its path becomes the only entry in the static
    // path list.
    CharMarkerGame() : MapObjectGame("charmarkergame")
    {
        mUnitData =
            mBodies.define(mFolder, "unit.dts", test::unitShapeBytes("Body", {}), "CharMarkerUnitData");
        CConverter::get()->addCreatureType(0, "Human", "CharMarkerUnitData");
        mFolder.write("chars.dat", test::namedCharacterDatabaseBytes({{3, "Mira"}, {4, "Tam"}}));
        CCharacterCommon::characterDbPaths() = {String(mFolder.path("chars.dat").c_str())};
        mData = datablock<CharMarkerData>("CharMarkerGameData", false);
    }
    // Undoes what the test left in the game singleton and the static path list, since both outlive
    // the fixture and would otherwise leak into the next test.
    ~CharMarkerGame() override
    {
        // Without a mission's cleanup group the script objects are the test's.
        for (CCharacterCommon* character : CGC::get()->mCharacters)
        {
            character->removeFromMap(false);
            if (SimObject* proxy = character->getScriptObject())
                proxy->deleteObject();
        }
        // The lists are emptied only after the loop, because the loop walks mCharacters itself.
        CGC::get()->mCharacters.clear();
        CGC::get()->mOwnedCharacters.clear();
        CCharacterCommon::characterDbPaths() = mSavedPaths;
    }

    // Places a marker that shares the fixture's datablock. Field values are given as text, the way
    // a script or mission would set them, so each test also covers the conversion from text.
    CharMarker* marker(const char* name, const Point3F& at,
                       std::vector<std::pair<const char*, const char*>> fields)
    {
        return place<CharMarker>(name, mData, at, fields);
    }

    // Copies the character's tags into standard strings, in their stored order, so a test can
    // compare the whole list at once.
    static std::vector<std::string> tags(const CCharacter& character)
    {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < character.getCharTagCount(); ++i)
            out.emplace_back(character.getCharTag(i).c_str());
        return out;
    }

    // A member initializer runs before the constructor body, so this holds the paths as they were
    // before the body replaces them.
    std::vector<String> mSavedPaths = CCharacterCommon::characterDbPaths();
    test::UnitBodies mBodies;
    RTSUnitData* mUnitData = nullptr;
    CharMarkerData* mData = nullptr;
};
} // namespace

TEST_F(CharMarkerGame, UnsetIdsAndMarkersOffTheMapSpawnNothing)
{
    // The cases fail at successively later stages: an unset id, a tile off the grid, then a
    // database lookup. On this map x = 40 would be tile 45, far past the last column, while x =
    // 0.5 is tile 5. The last case has valid ids and a valid tile, so only the load can stop it.
    const struct
    {
        const char* dbID;
        const char* gameID;
        Point3F at;
        const char* warning;
    } cases[] = {
        {"-1", "0", Point3F(0.5f, 0.5f, 0.0f),
         "Warning: CharMarker::construct - dbID is -1, gameID is 0. At least one of them is < 0, canceling "
         "char "
         "creation."},
        {"3", "-1", Point3F(0.5f, 0.5f, 0.0f),
         "Warning: CharMarker::construct - dbID is 3, gameID is -1. At least one of them is < 0, canceling "
         "char "
         "creation."},
        {"3", "9", Point3F(40.0f, 0.5f, 0.0f),
         "Warning: CharMarker::construct - dbID is 3, gameID is 9. CharMarker is not on the grid, canceling "
         "char "
         "creation."},
        {"77", "9", Point3F(0.5f, 0.5f, 0.0f),
         "Warning: CCharacter::loadBaseFromDB() - could not find character with id 77."},
    };
    for (const auto& c : cases)
    {
        CharMarker* made = marker(nullptr, c.at, {{"dbID", c.dbID}, {"gameID", c.gameID}});
        // The capture starts after the marker is placed, so the expected warning must come from
        // construct() itself.
        test::LogCapture log;
        EXPECT_EQ(made->construct(), nullptr) << c.warning;
        EXPECT_TRUE(log.contains(c.warning)) << c.warning;
    }
    // A refusal must leave no character registered, including the one that got as far as loading
    // from the database.
    EXPECT_TRUE(CGC::get()->mCharacters.empty());
}

TEST_F(CharMarkerGame, TheSpawnedCharacterTakesTheMarkersTileAndSettings)
{
    // The AI function must exist before the spawn, because setting the scheme looks it up by name.
    // Its onSignal counterpart is deliberately not defined, so one lookup succeeds and the other
    // warns.
    Con::evaluateText("function farmerAi(%c) {}");
    CharMarker* made = marker("SpawnMarker", Point3F(-0.5f, 1.5f, 0.0f),
                              {{"dbID", "3"},
                               {"gameID", "7"},
                               {"charName", "Ada"},
                               {"tags", " a , ,b,"},
                               {"civilAI", "farmer"},
                               {"partyName", "Travellers"},
                               {"dialogueName", "AdaTalk"},
                               {"barkName", "AdaBarks"},
                               {"itemListFinite", "1"},
                               {"dlgStartScript", "$talked = 1;"},
                               {"creatureScale", "2 2 2"},
                               {"skinNumber", "3"},
                               {"isNeverHostile", "1"},
                               {"isPC", "1"}});
    test::LogCapture log;
    CCharacter* character = made->construct();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->getID(), 7);
    EXPECT_STREQ(character->getName(), "Ada");
    // Tiles count from the map's corner while world coordinates count from its centre. With an
    // offset of 5, x = -0.5 rounds down to -1 and gives 4, and y = 1.5 rounds down to 1 and gives
    // 6. Truncating toward zero would wrongly give 5 for x.
    EXPECT_EQ(character->getGridPos(), (TilePos{4, 6, 0})) << "x = -0.5 lies on tile width / 2 - 1";
    ASSERT_NE(character->getServerUnit(false), nullptr);
    // The server unit's object name is "sc" followed by the game id. Scripts find the unit by this
    // name, as the createByCharMarker test does.
    EXPECT_STREQ(character->getServerUnit(false)->getName().c_str(), "sc7");
    EXPECT_EQ(character->getServerUnit(false)->getScale(), Point3F(2.0f, 2.0f, 2.0f));
    // The text " a , ,b," splits at the commas into four pieces. Spaces are trimmed and the blank
    // pieces dropped, which leaves "a" and "b".
    EXPECT_EQ(tags(*character), (std::vector<std::string>{"a", "b"}));
    EXPECT_STREQ(character->getCivilAiScheme(), "farmer");
    EXPECT_STREQ(character->getAiFunction(), "farmerAi");
    EXPECT_STREQ(character->getAiSignalFunction(), "");
    EXPECT_TRUE(log.contains(
        "Warning: CCharacterCommon::setCivilAiScheme - ai onSignal function not found: farmerAiOnSignal"));
    EXPECT_FALSE(
        log.contains("Warning: CCharacterCommon::setCivilAiScheme - ai function not found: farmerAi"));
    EXPECT_STREQ(character->getCombatProfile().c_str(), "default") << "an empty combat AI";
    EXPECT_STREQ(character->getDialogueName().c_str(), "AdaTalk");
    EXPECT_STREQ(character->getBarkName().c_str(), "AdaBarks");
    EXPECT_TRUE(character->isItemListFinite());
    EXPECT_STREQ(character->getDlgStartScript().c_str(), "$talked = 1;");
    EXPECT_EQ(character->getSkinNumber(), 3);
    EXPECT_TRUE(character->isNeverHostile());
    EXPECT_TRUE(character->isPC());
    // The isPC field does more than flag the character: it also makes this id the controlled one.
    EXPECT_EQ(CGC::get()->mControlledCharId, 7);

    const CPartySystem* parties = CPartySystem::get();
    // The marker says "Travellers" and the lookup says "travellers", so party names match
    // regardless of case.
    const std::int32_t party = parties->getPartyIDByName("travellers");
    ASSERT_NE(party, -1) << "an unknown party is created";
    EXPECT_EQ(parties->findParty(party)->behaviour, 0);
    EXPECT_EQ(character->getPartyID(), party);

    // The marker is unchanged, so a second spawn asks for the same busy id.
    log.clear();
    EXPECT_EQ(made->construct(), nullptr);
    EXPECT_TRUE(log.contains("Warning: CGC::createCharacter() - charID is busy or incorrect, skipping this "
                             "character: name=Ada, id=7."));
}

TEST_F(CharMarkerGame, APathIsSetAsAFieldAndAMissingOneWarns)
{
    // The path is resolved by object name when the character spawns, so the Path object has to
    // exist before construct() is called.
    Con::evaluateText("new Path(MarkerWalk);");
    CharMarker* walking =
        marker(nullptr, Point3F(0.5f, 0.5f, 0.0f),
               {{"dbID", "3"}, {"gameID", "8"}, {"path", "MarkerWalk"}, {"combatAI", "archer"}});
    // The name contains a quote and a complete statement. If it were pasted into script text, the
    // statement would run and set $hacked; the empty variable checked below shows it was handled
    // as a plain name.
    CharMarker* lost = marker(nullptr, Point3F(1.5f, 0.5f, 0.0f),
                              {{"dbID", "4"}, {"gameID", "9"}, {"path", "Nowhere\"; $hacked = 1; //"}});
    test::LogCapture log;
    CCharacter* first = walking->construct();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->getScriptObject(), nullptr);
    // The path is kept as a field on the character's script object. Field names are looked up as
    // string table entries, hence the insert.
    EXPECT_STREQ(first->getScriptObject()->getDataField(StringTable::get().insert("path"), nullptr),
                 "MarkerWalk");
    EXPECT_STREQ(first->getCombatProfile().c_str(), "archer");
    // A path that cannot be found costs only a warning; the character still spawns.
    ASSERT_NE(lost->construct(), nullptr);
    EXPECT_TRUE(log.contains(
        "Warning: CCharacterCommon::setScriptPath - could not find Path object Nowhere\"; $hacked = 1; //!"));
    EXPECT_STREQ(Con::getVariableText("$hacked"), "");
    Con::evaluateText("MarkerWalk.delete();");
}

TEST_F(CharMarkerGame, TheClientCopyTakesTheIdsOfItsServerCopy)
{
    CharMarker* server = marker("GhostMarker", Point3F(0.5f, 0.5f, 0.0f),
                                {{"dbID", "3"}, {"gameID", "12"}, {"constructOnLevelStart", "0"}});
    // The marker gets its ids before the client connects, so the ghost receives them with its
    // first update.
    connect();
    CharMarker* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->mDbId, 3);
    EXPECT_EQ(ghost->mGameId, 12);
    EXPECT_FALSE(ghost->mConstructOnLevelStart);
    // A change on the server after the connection has to reach the existing ghost as well, which
    // takes a few pumped ticks.
    Con::evaluateText("GhostMarker.dlgStartScript = \"$hello = 2;\";");
    pump(3);
    EXPECT_STREQ(ghost->mDlgStartScript.c_str(), "$hello = 2;");
    // Now the edit starts on the client copy. It has to travel to the server, and the server's
    // next update must not overwrite it with the earlier text.
    ghost->setDataField(StringTable::get().insert("dlgStartScript"), nullptr, "$bye = 3;");
    pump(3);
    EXPECT_STREQ(ghost->mDlgStartScript.c_str(), "$bye = 3;") << "the server's old text does not come back";
    EXPECT_STREQ(server->mDlgStartScript.c_str(), "$bye = 3;");
    EXPECT_STREQ(eval("GhostMarker.skin").c_str(), "") << "the marker has no skin field";
}

TEST_F(CharMarkerGame, CreateByCharMarkerSpawnsByNameAndKeepsOnePlayerCharacter)
{
    // The two markers differ in character, game id and tile, so the refusal of M2 can come only
    // from M1's player character already existing.
    marker("M1", Point3F(0.5f, 0.5f, 0.0f), {{"dbID", "3"}, {"gameID", "7"}, {"isPC", "1"}});
    marker("M2", Point3F(1.5f, 0.5f, 0.0f), {{"dbID", "4"}, {"gameID", "8"}, {"isPC", "1"}});
    test::LogCapture log;
    EXPECT_EQ(eval("createByCharMarker(\"M1\")"), "1");
    EXPECT_EQ(eval("isObject(\"sc7\")"), "1");
    EXPECT_EQ(eval("createByCharMarker(\"M2\")"), "0") << "a player character exists";
    EXPECT_EQ(eval("isObject(\"sc8\")"), "0");
    EXPECT_EQ(eval("createByCharMarker(\"Nobody\")"), "0");
    EXPECT_TRUE(log.contains("Warning: ccreateByCharMarker - CharMarker(Nobody) not found."));
    // This name does belong to an object, but to a datablock, so finding something by name is not
    // enough; its type is checked too.
    EXPECT_EQ(eval("createByCharMarker(\"CharMarkerGameData\")"), "0") << "not a marker";

    log.clear();
    CGC::get()->setPC(44);
    EXPECT_TRUE(log.contains("Warning: CGC::setPC() - living character with such ID wasn't found: 44"));
}

TEST_F(CharMarkerGame, TheMarkersHeightChoosesTheFloor)
{
    gGameMap->Create(10, 10, 3);
    gGameMap->fillPassable(0, true);
    gGameMap->fillPassable(1, true);
    // World (0.5, 0.5) is tile (5, 5), so these heights apply to the column under the marker. The
    // highest floor not above the marker wins: z = 4 lies between 3 and 6 and gives floor 1, and z
    // = 3 exactly already counts as floor 1.
    gGameMap->setFloorHeight(5, 5, 1, 3.0f);
    gGameMap->setFloorHeight(5, 5, 2, 6.0f);
    const struct
    {
        float z;
        std::int32_t floor;
    } cases[] = {{4.0f, 1}, {1.0f, 0}, {3.0f, 1}, {7.0f, 2}};
    std::int32_t gameId = 20;
    for (const auto& c : cases)
    {
        // Each case uses a new game id, since a busy id is refused.
        const std::string id = std::to_string(gameId++);
        CharMarker* made = marker(nullptr, Point3F(0.5f, 0.5f, c.z), {{"dbID", "3"}, {"gameID", id.c_str()}});
        CCharacter* character = made->construct();
        ASSERT_NE(character, nullptr) << c.z;
        EXPECT_EQ(character->getGridPos().floor, c.floor) << c.z;
        // Two of the cases end on floor 1 of the same tile, so each character leaves the map
        // before the next one spawns.
        character->removeFromMap(false);
    }
}

TEST_F(CharMarkerGame, ACreatureScaleThatIsNotANumberIsRefused)
{
    CharMarker* made = marker("ScaledMarker", Point3F(0.5f, 0.5f, 0.0f), {{"creatureScale", "2 3 4"}});
    EXPECT_EQ(made->mCreatureScale, Point3F(2.0f, 3.0f, 4.0f));
    test::LogCapture log;
    Con::evaluateText("ScaledMarker.creatureScale = \"nan 1 1\";");
    // The value is taken or refused as a whole: the two valid numbers after "nan" are not stored
    // either.
    EXPECT_EQ(made->mCreatureScale, Point3F(2.0f, 3.0f, 4.0f));
    EXPECT_TRUE(log.contains("Warning: CharMarker::setCreatureScale - creatureScale \"nan 1 1\" is not three "
                             "finite numbers; kept 2 3 4."));
    EXPECT_EQ(eval("ScaledMarker.creatureScale"), "2 3 4");
}

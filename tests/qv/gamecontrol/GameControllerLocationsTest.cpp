// Entering and leaving a location on an in-process client and server pair:
// a small level with spawn spheres, character markers and a trigger, the
// spawn sphere rules, the level's size, a mission switch that keeps the
// party, and a district put back as the party left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../items/itemFixtures.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/simGroup.h"
#include "core/stream/memStream.h"
#include "krn_common/charMarker.h"
#include "krn_common/itemContainer.h"
#include "krn_common/mapDoorQel.h"
#include "krn_common/mapObjectGame.h"
#include "krn_common/trapObject.h"
#include "krn_common/virtualObjectCollision.h"
#include "platform/platformInstance.h"
#include "qnr/level/levelInfo.h"
#include "qnr/level/trigger.h"
#include "qnr/shapes/spawnSphere.h"
#include "qv/character/character.h"
#include "qv/gameWorld.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/partySystem.h"
#include "qv/testWorld.h"
#include "qv/units/rtsUnit.h"
#include "qv/units/unitBodies.h"
#include "qv/units/unitGame.h"
#include "support/characterDatabaseFile.h"
#include "support/fatalRecorder.h"

namespace
{
// Fixture that sets up a one-level mission, t.mis, with its grid file, character database and
// script callbacks, before each test. The controller, the map and the console variables are global
// and outlive a test, so the destructor has to undo by hand what a test left in them.
class Locations : public test::MapObjectGame
{
protected:
    Locations() : MapObjectGame("controllerlocations")
    {
        // The shape is defined first because creature type 0 names its datablock,
        // LocationsUnitData. Characters made by listed() use type 0 unless a test passes another.
        mBodies.define(mFolder, "unit.dts", test::unitShapeBytes("Body", {"anim_amb_00"}),
                       "LocationsUnitData");
        CConverter::get()->addCreatureType(0, "Human", "LocationsUnitData");
        mFolder.write("chars.dat", test::namedCharacterDatabaseBytes({{3, "Mira"}, {4, "Tam"}}));
        // The list of database paths is global. It can be replaced here because mSavedPaths, a
        // member initializer, copied the old list before this body began; the destructor puts it
        // back.
        CCharacterCommon::characterDbPaths() = {String(mFolder.path("chars.dat").c_str())};
        mMarkerData = datablock<CharMarkerData>("LocationsMarkerData", false);
        // The file has the same 16 by 12 by 2 size as the LevelInfo fields set below. A test that
        // changes those fields no longer matches the file.
        writeGridFile(16, 12, 2);
        mWorld = test::addTestWorld({"t.mis"});
        Con::setVariableText("$Server::MissionFile", mFolder.path("t.mis").c_str());
        mLevel = new LevelInfo;
        mLevel->qel_w = 16;
        mLevel->qel_h = 12;
        mLevel->qel_z = 2;
        EXPECT_TRUE(mLevel->addToSim("theLevelInfo"));
        mMade.emplace_back(mLevel);
        // The characters' script objects go with the level.
        auto* cleanup = new SimGroup;
        EXPECT_TRUE(cleanup->addToSim("MissionCleanup"));
        mMade.emplace_back(cleanup);
        // The callbacks a level's scripts define, each leaving its mark.
        Con::evaluateText("$locLog = \"\";"
                          "function onInitLocation() { $locLog = $locLog @ \"init;\"; }"
                          "function onLoadLocation() { $locLog = $locLog @ \"load;\"; }"
                          "function onAnySaveLoaded(%v) { $locLog = $locLog @ \"loaded\" @ %v @ \";\"; }"
                          "function globalOnGameplayStart() { $locLog = $locLog @ \"global;\"; }"
                          "function onGameplayStart() { $locLog = $locLog @ \"gameplay;\"; }"
                          "function onLeaveLocation() { $locLog = $locLog @ \"leave;\"; }"
                          "function updateButtons(%c) { $locLog = $locLog @ \"buttons\" @ %c @ \";\"; }"
                          "function execCampaignFiles() {}");
        Con::setVariableText("Qel::NoAutoSave", "1");
    }
    // Teardown follows the ownership: mCharacters holds bare pointers to characters that
    // mOwnedCharacters owns, so the owners are cleared only after the loop and deleteAllCharacters
    // have finished with the pointers.
    ~Locations() override
    {
        CGC* controller = CGC::get();
        for (CCharacterCommon* character : controller->mCharacters)
        {
            // Each character leaves the map while it still has its script object, which is deleted
            // right after. The controller's list is not changed in this loop, so iterating over it
            // directly is fine.
            character->removeFromMap(false);
            if (SimObject* proxy = character->getScriptObject())
                proxy->deleteObject();
        }
        controller->deleteAllCharacters(nullptr);
        controller->mOwnedCharacters.clear();
        controller->mVisitedLocations.clear();
        controller->mWorldState.clear();
        // A test may already have removed the world; the SimObjectPtr then reads as null and the
        // delete is skipped.
        if (GameWorld* world = mWorld)
            world->deleteObject();
        CCharacterCommon::characterDbPaths() = mSavedPaths;
        // The wildcards also clear what single tests set, such as $locLeftover,
        // $Qel::MissionSwitch or $Qel::NewGame, so a flag from one test cannot steer the next
        // one's entry into the level.
        Con::evaluateText("deleteVariables(\"$loc*\"); deleteVariables(\"$Qel::*\");"
                          "deleteVariables(\"$Server::MissionFile\");");
    }

    /// The grid file of the level beside its mission: every tile passable.
    void writeGridFile(std::int32_t width, std::int32_t height, std::int32_t floors)
    {
        // The global map serves as a scratch pad here. A test may end with a map still created, as
        // the spawn sphere test does, so any old one is dropped before Create.
        gGameMap->Destroy();
        {
            test::LogCapture quiet;
            gGameMap->Create(width, height, floors);
        }
        for (std::int32_t floor = 0; floor < floors; ++floor)
        {
            gGameMap->fillPassable(floor, true);
            // Floors are stacked 3 units apart: floor 0 lies at height 0 and floor 1 at height 3.
            gGameMap->setHeightToAll(floor, 3.0f * float(floor));
        }
        // The buffer holds 65536 bytes, but only the part up to getPosition(), the bytes really
        // written, goes into t.grid. Saving the whole buffer would add bytes that are no grid
        // data.
        MemStream bytes(1 << 16);
        gGameMap->writeGridData(bytes);
        mFolder.write("t.grid",
                      std::string(reinterpret_cast<const char*>(bytes.getBuffer()), bytes.getPosition()));
        // No map is left behind, so one that a test finds later was created by the game start or
        // by the test itself.
        gGameMap->Destroy();
    }

    /// A character listed before the location is entered, as character
    /// creation or the last location leaves it; the controller owns it.
    CCharacter& listed(std::int32_t id, bool pc, std::int32_t creatureType = 0)
    {
        auto made = std::make_unique<CCharacter>();
        made->setID(id);
        made->setPC(pc);
        made->setHP(10);
        made->setName(pc ? "Hero" : "Ally");
        made->setCreatureType(creatureType);
        // The reference is taken before the pointer is moved. Moving a unique_ptr does not move
        // the character, so the reference stays good until mOwnedCharacters lets it go.
        CCharacter& character = *made;
        CGC::get()->mOwnedCharacters.push_back(std::move(made));
        CGC::get()->mCharacters.push_back(&character);
        return character;
    }

    // The fields are name and value pairs in text form, as a mission file would give them. dbID
    // picks the record in chars.dat, while gameID is the id the character has in the game; tests
    // look for the latter in listedIds().
    CharMarker* marker(const char* name, const Point3F& at,
                       std::vector<std::pair<const char*, const char*>> fields)
    {
        return place<CharMarker>(name, mMarkerData, at, fields);
    }

    /// The set of spawn spheres, made with its members in order.
    SimGroup* dropPoints(const std::vector<SpawnSphere*>& spheres)
    {
        // The order of the members matters, since several spheres can qualify and the tests expect
        // a certain one. The group's name is fixed, so a test that builds a second set first
        // deletes the old group.
        auto* group = new SimGroup;
        EXPECT_TRUE(group->addToSim("PlayerDropPoints"));
        mMade.emplace_back(group);
        for (SpawnSphere* sphere : spheres)
            group->addObject(sphere);
        return group;
    }

    // Only x varies. With y at 1.5 on a map 12 tiles high, a sphere stands in tile row 6 + 1 = 7,
    // which is why the expected tiles have y 7. A null name registers the sphere without one,
    // which the choice of a sphere takes into account.
    SpawnSphere* sphere(const char* name, float x, const char* condition = "", const char* direction = "")
    {
        // The datablock is made on first use and shared by later spheres of the same test, because
        // its name can be registered only for one object at a time.
        if (!mSphereData)
            mSphereData = plainDatablock<MissionMarkerData>("LocationsSphereData");
        auto* made = new SpawnSphere;
        EXPECT_TRUE(made->setDataBlock(mSphereData));
        made->spawnCondition = condition;
        made->spawnDirection = direction;
        MatrixF transform(true);
        transform.setPosition(Point3F(x, 1.5f, 0.0f));
        made->setTransform(transform);
        EXPECT_TRUE(name ? made->addToSim(name) : made->addToSim());
        mMade.emplace_back(made);
        return made;
    }

    // The ids come in the controller's own order, so a test that compares them directly also
    // checks the order in which the characters were listed.
    static std::vector<std::int32_t> listedIds()
    {
        std::vector<std::int32_t> ids;
        for (const CCharacterCommon* character : CGC::get()->mCharacters)
            ids.push_back(character->getID());
        return ids;
    }

    static std::string log() { return Con::getVariableText("$locLog"); }

    /// A registered, preloaded datablock that names no shape.
    template <class T>
    T* plainDatablock(const char* name)
    {
        // The name and id are given before preload, and both registration and preload must
        // succeed; on failure, the text preload put into error is shown with the failed check.
        auto* data = new T();
        data->assignName(name);
        EXPECT_TRUE(data->assignId() && data->addToSim());
        String error;
        EXPECT_TRUE(data->preload(true, error)) << error.c_str();
        mMade.emplace_back(data);
        return data;
    }

    // Filled before the constructor body runs, so it holds the paths from before the test's own
    // database replaced them.
    std::vector<String> mSavedPaths = CCharacterCommon::characterDbPaths();
    /// The missing camera is a designer error the location goes on past.
    test::FatalRecorder mFatals;
    test::UnitBodies mBodies;
    CharMarkerData* mMarkerData = nullptr;
    MissionMarkerData* mSphereData = nullptr;
    SimObjectPtr<GameWorld> mWorld;
    LevelInfo* mLevel = nullptr;
};
} // namespace

TEST_F(Locations, ALocalPairEntersTheLevelSpawnsItsCharactersAndStartsPlay)
{
    test::defineReadyBodies(mFolder);
    CGC& controller = *CGC::get();
    // Of the four markers below only LocTam makes a character. LocSecondHero is a player character
    // while one is already listed, LocJoined has id 5, which is among the joined ids, and LocLater
    // is not to be built at level start.
    CCharacter& hero = listed(1, true);
    dropPoints({sphere(nullptr, 2.5f, "", "E")});
    marker("LocTam", Point3F(-6.5f, -4.5f, 0.0f), {{"dbID", "4"}, {"gameID", "2"}});
    marker("LocSecondHero", Point3F(-5.5f, -4.5f, 0.0f), {{"dbID", "3"}, {"gameID", "9"}, {"isPC", "1"}});
    marker("LocJoined", Point3F(-4.5f, -4.5f, 0.0f), {{"dbID", "3"}, {"gameID", "5"}});
    marker("LocLater", Point3F(-3.5f, -4.5f, 0.0f),
           {{"dbID", "3"}, {"gameID", "6"}, {"constructOnLevelStart", "0"}});
    controller.mJoinedCharacterIds = {5};
    Con::evaluateText("new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);");
    for (const char* profile : {"GuiDefaultProfile", "GuiTooltipProfile"})
        mMade.emplace_back(Sim::lookupObject(profile));
    auto* view = new GuiRTSTSCtrl;
    ASSERT_TRUE(view->addToSim("PlayGui"));
    mMade.emplace_back(view);
    // The trigger around the sphere's tile hears the hero before play starts.
    auto* triggerData = plainDatablock<TriggerData>("LocationsTriggerData");
    Con::setVariableText("$locTriggerRuns", "0");
    // The polyhedron is a corner followed by three edge vectors. From corner (-2, -2, 0) with
    // edges of 4, placed at (2, 1, -1), the box spans x 0 to 4, y -1 to 3 and z -1 to 3, so the
    // hero put down at (2.5, 1.5, 0) is inside it at once.
    place<Trigger>("LocGate", triggerData, Point3F(2.0f, 1.0f, -1.0f),
                   {{"polyhedron", "-2 -2 0 4 0 0 0 4 0 0 0 4"}, {"enterCommand", "$locTriggerRuns++;"}});

    test::LogCapture entering;
    Con::evaluateText("connectQelGame();");
    EXPECT_TRUE(entering.contains("Test: CGC::startGame - begin."));
    EXPECT_TRUE(entering.contains("Test: CGC::startGame - end."));
    EXPECT_EQ(gGameMap->getWidth(), 16);
    EXPECT_EQ(gGameMap->getHeight(), 12);
    EXPECT_EQ(gGameMap->getFloorCount(), 2);
    // The sphere at x 2.5 on a map 16 wide: tile 8 + 2; y 1.5 on 12: 6 + 1.
    EXPECT_EQ(hero.getGridPos(), (TilePos{10, 7, 0}));
    EXPECT_EQ(listedIds(), (std::vector<std::int32_t>{1, 2}))
        << "markers of the hero, of joined ids and of later "
           "spawns make nobody";
    EXPECT_EQ(controller.mControlledCharId, 1);
    EXPECT_TRUE(view->mActive);
    // The first-visit callback comes before the load callback, and the buttons are updated last.
    // No gameplay callback has run yet, since entering a level and starting play are separate
    // steps.
    EXPECT_EQ(log(), "init;load;buttons0;");
    const CPartySystem* parties = CPartySystem::get();
    EXPECT_EQ(hero.getPartyID(), parties->getPartyIDByName("PC_party"));

    // The client side joins only now, after the server side has filled the level. The pumps let
    // the pair exchange messages before the characters are asked whether they are ready.
    connect();
    pump(4);
    EXPECT_EQ(Con::evaluateText("return checkCharactersReady();").getText(), std::string("1"));
    EXPECT_EQ(Con::getVariableInt("$locTriggerRuns"), 0) << "held until play starts";
    Con::evaluateText("startQelGameplay();");
    EXPECT_EQ(Con::getVariableInt("$locTriggerRuns"), 1);
    EXPECT_TRUE(Con::getVariableBool("Qel::GameRunning"));
    EXPECT_EQ(log(), "init;load;buttons0;global;gameplay;");
    pump(4);
    // Starting play twice runs both gameplay callbacks again, as the log checked after leaving
    // shows, but the trigger's held command is used up by the first start and the counter stays at
    // 1.
    Con::evaluateText("startQelGameplay();");
    EXPECT_EQ(Con::getVariableInt("$locTriggerRuns"), 1) << "a held command runs once";

    // The units are collected before disconnecting, because that empties mCharacters and with it
    // the way to reach them. Weak pointers are used so that a unit already gone reads as null when
    // the loop below deletes the rest.
    std::vector<SimObjectPtr<RTSUnit>> units;
    for (CCharacterCommon* character : controller.mCharacters)
        units.emplace_back(character->getServerUnit(false));
    // Without Qel::MissionSwitch set, this ends the game as a whole: the character list is
    // emptied, the map destroyed and the view made inactive.
    Con::evaluateText("disconnectQelGame();");
    // The level goes with its units.
    for (const SimObjectPtr<RTSUnit>& unit : units)
        if (RTSUnit* left = unit.getPointer())
            left->deleteObject();
    EXPECT_EQ(log(), "init;load;buttons0;global;gameplay;global;gameplay;leave;");
    EXPECT_TRUE(controller.mCharacters.empty());
    EXPECT_FALSE(gGameMap->isCreated());
    EXPECT_FALSE(view->mActive);
    EXPECT_FALSE(Con::getVariableBool("Qel::GameRunning"));
}

// The rows pin down an order of precedence. A sphere with the wanted name wins, ignoring case, and
// the last of two such spheres is taken. Next comes the first sphere whose condition holds, then
// the first with neither name nor condition, then the first sphere of all. With no spheres the
// hero goes to tile (0, 0) and a warning is logged.
TEST_F(Locations, TheSpawnSphereIsChosenByNameThenConditionThenPlainness)
{
    CGC& controller = *CGC::get();
    gGameMap->Create(16, 12, 2);
    const struct
    {
        const char* use;
        std::vector<std::vector<const char*>> spheres; // name, condition
        std::int32_t chosen;                           // -1: none, tile (0, 0)
    } rows[] = {
        {"locgate", {{"LocGate", ""}, {"", ""}, {"LocGate", ""}, {"LocOther", ""}}, 2},
        {"", {{"LocGate", ""}, {"", "false"}, {"", "true"}, {"", "true"}}, 2},
        {"LocGate", {{"", "true"}, {"LocGate", ""}}, 1},
        {"nobody", {{"LocGate", ""}, {"", "false"}, {"", ""}, {"", ""}}, 2},
        {"nobody", {{"LocGate", ""}, {"", "false"}}, 0},
        {"", {}, -1},
    };
    CCharacter& hero = listed(1, true, 77);
    for (const auto& row : rows)
    {
        std::vector<SpawnSphere*> spheres;
        for (std::size_t i = 0; i < row.spheres.size(); ++i)
        {
            const char* name = *row.spheres[i][0] ? row.spheres[i][0] : nullptr;
            // Sphere i is placed so that its tile has x equal to i. For i = 2, x is -5.5, which
            // lies in tile -6 + 8 = 2 on the 16 wide map. The hero's tile thus tells which sphere
            // was chosen.
            spheres.push_back(sphere(name, -7.5f + float(i), row.spheres[i][1]));
        }
        SimGroup* group = row.spheres.empty() ? nullptr : dropPoints(spheres);
        Con::setVariableText("Qel::SpawnSphereToUse", row.use);
        // The hero is listed again only if the lookup no longer finds him, so he is never in the
        // list twice. He stays owned by mOwnedCharacters throughout.
        if (!controller.getCharacter(1, CCharacterCommon::Removed))
            controller.mCharacters.push_back(&hero);
        test::LogCapture log;
        controller.populateGame();
        // Choosing sphere 0 gives tile (0, 7), while having no sphere gives (0, 0), so the
        // fallback to the first sphere cannot be mistaken for the case without any.
        const TilePos expected = row.chosen < 0 ? TilePos{0, 0, 0} : TilePos{row.chosen, 7, 0};
        EXPECT_EQ(hero.getGridPos(), expected) << row.use << " " << row.chosen;
        EXPECT_EQ(log.contains("Warning: CGC::populateGame - spawn point wasn't found, creating PC at (0;0)"),
                  row.chosen < 0);
        EXPECT_STREQ(Con::getVariableText("Qel::SpawnSphereToUse"), "") << "used once";
        // The group takes its spheres with it.
        if (group)
            group->deleteObject();
    }
}

// The save folder is taken when a game starts, not when the program does (a
// tool run beside a game keeps it from no save); once held, the temporary
// files of saves that were killed are removed, and nothing else.
TEST_F(Locations, AGameStartTakesTheSaveFolderAndClearsWhatKilledSavesLeft)
{
    // User data is redirected into the test's folder, so the cleanup at game start works on these
    // files only. The override is global and is taken back with nullptr at the end.
    Con::setUserDataPathForTesting(mFolder.path("user/").c_str());
    // A finished save and two leftovers. The leftovers differ in how the middle of the name is
    // built, but both end in .saving, and both must go while the plain .sav stays.
    mFolder.write("user/Ann1_quick1.sav", "kept");
    mFolder.write("user/Ann1_quick1.sav.00c0ffee00c0ffee.saving", "cut");
    mFolder.write("user/auto1.sav.4242.7.saving", "cut");
    const std::string native = mFolder.native("user").string();
    {
        // The lock lasts as long as its object. Its own block releases it before startGame, which
        // could not take the folder otherwise.
        Platform::FolderLock other;
        EXPECT_EQ(other.acquire(native.c_str()), Platform::FolderLock::Result::Held) << "not taken yet";
    }
    // Neither the fixture nor taking the lock alone removes anything; the files must still be
    // there until a game starts.
    EXPECT_TRUE(std::filesystem::exists(mFolder.native("user/auto1.sav.4242.7.saving")));
    {
        test::LogCapture log;
        CGC::get()->startGame();
        // Each file removed is named as the system names it.
        for (const char* name : {"Ann1_quick1.sav.00c0ffee00c0ffee.saving", "auto1.sav.4242.7.saving"})
            EXPECT_TRUE(log.contains("Info: CGC::lockSaveFolder - removed " + (mFolder.native("user") / name).string() +
                                     ", left by a save that did not finish."))
                << name;
    }
    {
        // A second lock on the same folder is refused although it comes from the same process,
        // which shows that the game now holds it.
        Platform::FolderLock other;
        EXPECT_EQ(other.acquire(native.c_str()), Platform::FolderLock::Result::InUse);
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.native("user")))
        left.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before comparing. The dot
    // sorts before the letters, which puts the lock file first; it remains beside the kept save.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".vorlith.lock", "Ann1_quick1.sav"}));
    EXPECT_EQ(mFolder.read("user/Ann1_quick1.sav"), "kept");
    CGC::get()->endGame();
    Con::setUserDataPathForTesting(nullptr);
}

// Sizes out of range are brought to the nearest bound instead of failing. The rows show a lower
// bound of 1 for each dimension, an upper bound of 512 for the height and of 5 for the floors; so
// "0", "2000", "9" becomes 1, 512, 5. Text that is no number ends at 1, while the valid 7 is kept.
TEST_F(Locations, TheLevelsSizeIsKeptToWhatTheMapHolds)
{
    const struct
    {
        const char* w;
        const char* h;
        const char* z;
        std::int32_t width, height, floors;
    } rows[] = {
        {"0", "2000", "9", 1, 512, 5},
        {"abc", "-3", "0", 1, 1, 1},
        {"7", "-1", "abc", 7, 1, 1},
    };
    for (const auto& row : rows)
    {
        // The values are set as quoted text through the console, the way a script sets them, so
        // the conversion from text to number is tested along with the bounds.
        Con::evaluateFormatted(
            "theLevelInfo.qel_w = \"%s\"; theLevelInfo.qel_h = \"%s\"; theLevelInfo.qel_z = \"%s\";", row.w,
            row.h, row.z);
        test::LogCapture log;
        CGC::get()->startGame();
        EXPECT_EQ(gGameMap->getWidth(), row.width) << row.w;
        EXPECT_EQ(gGameMap->getHeight(), row.height) << row.h;
        EXPECT_EQ(gGameMap->getFloorCount(), row.floors) << row.z;
        // The size must already be corrected when it reaches Create. This error in the log would
        // mean that an unchecked value got through to the map.
        EXPECT_FALSE(log.contains(ConsoleLogEntry::Error, "CGameMap::Create - wrong map dimensions."));
        // Each row needs a new map, or the size read back could be that of the row before.
        gGameMap->Destroy();
    }
}

TEST_F(Locations, AMissionSwitchKeepsTheLivingPartyAndPlacesItAgain)
{
    CGC& controller = *CGC::get();
    CCharacter& hero = listed(1, true);
    CCharacter& ally = listed(2, false);
    // The party travelled here together.
    hero.setPartyID(0);
    ally.setPartyID(0);
    dropPoints({sphere(nullptr, 2.5f)});
    // The stranger joins no party, so he is the one who should be missing after the switch while
    // characters 1 and 2 remain.
    CharMarker* stranger =
        marker("LocStranger", Point3F(-6.5f, -4.5f, 0.0f), {{"dbID", "4"}, {"gameID", "3"}});
    Con::evaluateText("connectQelGame(); startQelGameplay();");
    ASSERT_EQ(listedIds(), (std::vector<std::int32_t>{1, 2, 3}));
    CPartySystem* parties = CPartySystem::get();
    ASSERT_EQ(ally.getPartyID(), parties->getPartyIDByName("PC_party"));
    // The pointers must be fetched before the switch, since afterwards the characters no longer
    // lead to their units. The check that none is null lets the loop below delete them without
    // testing each.
    std::vector<RTSUnit*> units;
    for (CCharacterCommon* character : controller.mCharacters)
        units.push_back(character->getServerUnit(false));
    ASSERT_EQ(std::count(units.begin(), units.end(), nullptr), 0);

    // This flag turns the following disconnect from the end of the game into a journey: the party
    // stays listed, but off the map at (-1, -1). The disconnect also clears the flag, so it must
    // be set again for each switch.
    Con::setVariableText("Qel::MissionSwitch", "1");
    Con::evaluateText("disconnectQelGame();");
    EXPECT_EQ(listedIds(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(hero.getGridPos(), (TilePos{-1, -1, 0}));
    EXPECT_EQ(ally.getServerUnit(false), nullptr) << "the units stay with the level left";
    EXPECT_FALSE(Con::getVariableBool("Qel::MissionSwitch"));
    // The level is unloaded with its units and markers.
    for (RTSUnit* unit : units)
        unit->deleteObject();
    // With his marker gone, the second entry has nothing to make the stranger from, and the list
    // stays at the party's two ids.
    stranger->deleteObject();

    test::LogCapture entering;
    Con::evaluateText("connectQelGame();");
    EXPECT_EQ(hero.getGridPos(), (TilePos{10, 7, 0}));
    const TilePos allyTile = ally.getGridPos();
    // The hero takes the sphere's tile (10, 7). A distance of 1, summed over x and y, means that
    // the ally stands directly beside him and not diagonally.
    EXPECT_EQ(std::abs(allyTile.x - 10) + std::abs(allyTile.y - 7), 1) << "the nearest free tile";
    EXPECT_EQ(listedIds(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(parties->getPartyMemberIDs(parties->getPartyIDByName("PC_party")),
              (std::vector<std::int32_t>{1, 2}));
    EXPECT_NE(ally.getServerUnit(false), nullptr);
    EXPECT_FALSE(entering.contains("Warning: CGC::startGame - both new game and loaded game. Nonsense."));
}

// Companions the level's markers put in the player's party bring their own
// items into the party inventory, the one list every member uses, whether
// the hero was there before them or a later marker makes him; leaving and
// entering again gives nothing twice, and a companion made by a script from
// its marker brings its items too.
TEST_F(Locations, CompanionsPlacedInThePartyBringTheirItemsToItsInventory)
{
    constexpr std::uint32_t Arrows = 2005;
    constexpr std::uint32_t Potion = 2009;
    {
        const std::string bytes = test::itemsFile({test::makeItemInfo(std::int32_t(Arrows), ItemType::Ammo),
                                                   test::makeItemInfo(std::int32_t(Potion))});
        // The stream reads straight from the string's memory, so the string has to outlive it;
        // both end with this block, after the database has been loaded.
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
    }
    // Builds a character to be written into the database file, not one in play. The items go into
    // its own inventory, which is where the ones made from markers start out with them.
    const auto carrying = [](const char* name, std::vector<CInvItem> items)
    {
        auto made = std::make_unique<CCharacter>();
        made->setName(name);
        for (const CInvItem& item : items)
            (void)made->getInventory().addInvItem(item);
        return made;
    };
    const std::unique_ptr<CCharacter> hero = carrying("Hero", {CInvItem(Potion, 2)});
    const std::unique_ptr<CCharacter> archer =
        carrying("Archer", {CInvItem(Arrows, 40), CInvItem(Potion, 1)});
    const std::unique_ptr<CCharacter> robber = carrying("Robber", {CInvItem(Potion, 1)});
    const std::unique_ptr<CCharacter> scout = carrying("Scout", {CInvItem(Arrows, 5)});
    // This overwrites the file the fixture wrote under the same name, so the database path already
    // set leads to these records. Their keys, 1, 2, 4 and 5, are what the markers below give as
    // dbID.
    mFolder.write("chars.dat",
                  test::characterDatabaseBytes(
                      {{1, hero.get()}, {2, archer.get()}, {4, robber.get()}, {5, scout.get()}}));

    // Both orders must end with the same sums: 40 arrows from the archer, and potions 2 from the
    // hero, 1 from the archer and 1 from the robber, which makes 4.
    for (const bool heroFirst : {true, false})
    {
        SCOPED_TRACE(heroFirst ? "the hero listed before" : "the hero's marker after the companions'");
        CGC& controller = *CGC::get();
        std::vector<SimObjectPtr<SimObject>> level;
        if (heroFirst)
        {
            // A listed hero is not read from the database, so he gets his two potions by hand, the
            // same as record 1 gives to the hero made from a marker.
            CCharacter& listedHero = listed(1, true);
            (void)listedHero.getInventory().addInvItem(CInvItem(Potion, 2));
        }
        dropPoints({sphere(nullptr, 2.5f)});
        level.emplace_back(marker("LocArcherMarker", Point3F(-6.5f, -4.5f, 0.0f),
                                  {{"dbID", "2"}, {"gameID", "102"}, {"partyName", "PC_party"}}));
        level.emplace_back(marker("LocRobberMarker", Point3F(-5.5f, -4.5f, 0.0f),
                                  {{"dbID", "4"}, {"gameID", "103"}, {"partyName", "PC_party"}}));
        if (!heroFirst)
            level.emplace_back(marker("LocHeroMarker", Point3F(-4.5f, -4.5f, 0.0f),
                                      {{"dbID", "1"}, {"gameID", "1"}, {"isPC", "1"}}));
        // The scout is in the player's party but is not built at level start. His 5 arrows must
        // stay out of the sums until a script makes him from this marker.
        level.emplace_back(marker(
            "LocScoutMarker", Point3F(-3.5f, -4.5f, 0.0f),
            {{"dbID", "5"}, {"gameID", "105"}, {"partyName", "PC_party"}, {"constructOnLevelStart", "0"}}));
        // The two passes can list the hero before or after his companions, so the ids are sorted
        // and only the membership is compared.
        const auto sortedIds = []
        {
            std::vector<std::int32_t> ids = listedIds();
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        Con::evaluateText("connectQelGame(); startQelGameplay();");
        ASSERT_EQ(sortedIds(), (std::vector<std::int32_t>{1, 102, 103}));
        CCharacterCommon* pc = controller.GetPC(false);
        ASSERT_NE(pc, nullptr);
        // The count is asked of companion 102, not of the hero, to show that a member sees the
        // shared list. If 102 is missing the result is -1, which matches no expected count and
        // fails the check without a null access.
        const auto party = [&controller](std::uint32_t id)
        {
            CCharacterCommon* member = controller.getCharacter(102, CCharacterCommon::Alive);
            return member ? member->getItemCount(id) : -1;
        };
        EXPECT_EQ(party(Arrows), 40) << "the archer's arrows are the party's";
        EXPECT_EQ(party(Potion), 4);
        // The shared list is the hero's own inventory: it holds all 4 potions, while the
        // companions' own inventories are empty. The items have been moved, not copied.
        EXPECT_EQ(pc->getInventory().getItemCount(CInvItem(Potion, 1)), 4);
        for (const std::int32_t id : {102, 103})
            EXPECT_EQ(controller.getCharacter(id, CCharacterCommon::Alive)->getInventory().size(), 0u) << id;

        // Travelling on to the same level gives nothing twice.
        std::vector<RTSUnit*> units;
        for (CCharacterCommon* character : controller.mCharacters)
            units.push_back(character->getServerUnit(false));
        Con::setVariableText("Qel::MissionSwitch", "1");
        Con::evaluateText("disconnectQelGame();");
        for (RTSUnit* unit : units)
            if (unit)
                unit->deleteObject();
        Con::evaluateText("connectQelGame(); startQelGameplay();");
        EXPECT_EQ(sortedIds(), (std::vector<std::int32_t>{1, 102, 103}));
        EXPECT_EQ(party(Arrows), 40);
        EXPECT_EQ(party(Potion), 4);

        // The scout's 5 arrows join the 40 already there, giving 45, and his own inventory ends up
        // empty just like those of the companions placed at level start.
        EXPECT_TRUE(Con::evaluateText("return createByCharMarker(LocScoutMarker);").getBool());
        EXPECT_EQ(party(Arrows), 45) << "a companion a script makes brings its arrows";
        EXPECT_EQ(controller.getCharacter(105, CCharacterCommon::Alive)->getInventory().size(), 0u);

        // Entering again gave the characters new units, so the old pointers, whose units have been
        // deleted, are thrown away and the list is filled anew before leaving.
        units.clear();
        for (CCharacterCommon* character : controller.mCharacters)
            units.push_back(character->getServerUnit(false));
        Con::evaluateText("disconnectQelGame();");
        for (RTSUnit* unit : units)
            if (unit)
                unit->deleteObject();
        for (const SimObjectPtr<SimObject>& object : level)
            if (SimObject* left = object.getPointer())
                left->deleteObject();
        if (SimObject* points = Sim::lookupObject("PlayerDropPoints"))
            points->deleteObject();
        // The second pass has to begin like the first: without the old hero, with t.mis not yet
        // visited, and with no state stored for it. The markers and the spawn group were deleted
        // above so that their names can be used again.
        controller.mOwnedCharacters.clear();
        controller.mVisitedLocations.clear();
        controller.mWorldState.clear();
    }
}

TEST_F(Locations, AStatementQueuedInALocationLeftIsNotRunInTheNext)
{
    listed(1, true);
    dropPoints({sphere(nullptr, 2.5f)});
    const auto unloadUnits = [](const std::vector<RTSUnit*>& units)
    {
        // The level is unloaded with its units.
        for (RTSUnit* unit : units)
            if (unit)
                unit->deleteObject();
    };
    // Must be called before disconnecting, while the characters still have their units. A
    // character without one adds a null, which unloadUnits skips.
    const auto units = []
    {
        std::vector<RTSUnit*> found;
        for (CCharacterCommon* character : CGC::get()->mCharacters)
            found.push_back(character->getServerUnit(false));
        return found;
    };
    Con::evaluateText("connectQelGame(); startQelGameplay();");
    // A trap's script queued while the location was played, never run.
    CGC::get()->add(String("$locLeftover = 1;"));
    std::vector<RTSUnit*> left = units();
    Con::setVariableText("Qel::MissionSwitch", "1");
    Con::evaluateText("disconnectQelGame();");
    // The queue is emptied by leaving, not by running it: after play has started in the next
    // location, $locLeftover still reads as empty. Had the statement run at either point, it would
    // read 1.
    EXPECT_TRUE(CGC::get()->getDeferredCommands().empty()) << "travelling";
    unloadUnits(left);
    Con::evaluateText("connectQelGame(); startQelGameplay();");
    EXPECT_STREQ(Con::getVariableText("$locLeftover"), "");

    CGC::get()->add(String("$locLeftover = 2;"));
    left = units();
    Con::evaluateText("disconnectQelGame();");
    EXPECT_TRUE(CGC::get()->getDeferredCommands().empty()) << "leaving the game";
    unloadUnits(left);
}

TEST_F(Locations, ReEnteringPutsBackDoorsContainersAndTraps)
{
    CGC& controller = *CGC::get();
    auto* doorData = datablock<MapDoorQelData>("LocationsDoorData");
    auto* volumeData = plainDatablock<TriggerData>("LocationsVolumeData");
    auto* trapData = plainDatablock<TrapObjectData>("LocationsTrapData");
    auto* door = place<MapDoorQel>("LocDoor", doorData, Point3F(0.5f, 0.5f, 0.0f));
    auto* chest = place<ItemContainer>("LocChest", volumeData, Point3F(1.5f, 0.5f, 0.0f));
    auto* trap = place<TrapObject>("LocTrap", trapData, Point3F(2.5f, 0.5f, 0.0f));
    // The visited name is in capitals while the mission and the stored state use t.mis. The level
    // must still count as visited, so the names are compared without regard to case.
    controller.mVisitedLocations = {String("T.MIS")};

    DistrictState left;
    left.name = "t.mis";
    left.doors.push_back({door->getPersistentIntId(), true, true, true, true});
    ContainerState box;
    // Stored states find their objects by persistent id, so the id has to be read from the placed
    // object. The deposit further down goes by the container's name instead.
    box.persistentId = chest->getPersistentIntId();
    box.active = false;
    // The item list is tied to its container by this key. The check below asks the controller for
    // the chest's list and expects these contents.
    box.items.setName(chest->getListKey());
    CInvItem coin;
    coin.id = 7;
    coin.count = 3;
    (void)box.items.addInvItem(coin);
    box.locked = true;
    box.trapDiscovered = true;
    box.storedFlag = true;
    left.containers.push_back(box);
    left.traps.push_back({trap->getPersistentIntId(), true, false});
    // No object has this id. Such an entry must only log a warning, and the rest of the state
    // still has to be put back.
    left.traps.push_back({123456, true, true});
    left.blockedTiles.push_back({3, 4, 1});
    auto* lever = place<VirtualObjectCollision>("LocLever", volumeData, Point3F(3.5f, 0.5f, 0.0f));
    auto* sign = place<VirtualObjectCollision>("LocSign", volumeData, Point3F(4.5f, 0.5f, 0.0f));
    VocState leverState;
    leverState.persistentId = lever->getPersistentIntId();
    leverState.active = false;
    leverState.cursorSaved = true;
    leverState.cursor = VcoCursorGear;
    leverState.cursorTextId = 4;
    left.vocs.push_back(leverState);
    // The sign starts as a copy of the lever's state, so it keeps text id 4 as well, but it also
    // has a text of its own, which must end up as its override.
    VocState signState = leverState;
    signState.persistentId = sign->getPersistentIntId();
    signState.active = true;
    signState.cursorText = "Read the sign";
    left.vocs.push_back(signState);
    // Items sent while the party was away: one more kind, one coin fewer,
    // and "no item" entries that take nothing.
    ContainerDeposit sent;
    sent.containerName = "LocChest";
    CInvItem gem;
    gem.id = 9;
    gem.count = 1;
    (void)sent.itemsToAdd.addInvItem(gem);
    // Ids 0 and 10500 stand for no item and change nothing. Id 7 takes one coin from the stored 3,
    // leaving 2. With the added gem the chest holds two kinds, which is what the checks on size
    // and counts expect.
    for (std::uint32_t none : {0u, 10500u, 7u})
    {
        CInvItem taken;
        taken.id = none;
        taken.count = 1;
        sent.itemsToRemove.mItems.push_back(taken);
    }
    left.deposits.push_back(sent);
    auto* furniture = new SimGroup;
    ASSERT_TRUE(furniture->addToSim("LocFurniture"));
    mMade.emplace_back(furniture);
    auto* table = place<MapDoorQel>("LocTable", doorData, Point3F(5.5f, 0.5f, 0.0f));
    furniture->addObject(table);
    // The render state is kept under the group's name, not the table's; hiding the group has to
    // reach the table as its member.
    left.objectRenderStates[String("LocFurniture")] = false;
    controller.mWorldState.addDistrictState(left);

    test::LogCapture entering;
    Con::evaluateText("connectQelGame();");
    EXPECT_EQ(log(), "load;buttons0;") << "no first-visit callback";
    // On a return the contents come from the stored state, so the container file must not be read.
    // A first visit does mention .citems in the log, as a later test checks.
    for (const auto& line : entering.lines())
        EXPECT_EQ(line.text.find(".citems"), std::string::npos) << line.text;
    EXPECT_TRUE(entering.contains("Warning: CGC::startGame - trap object not found by persistent ID!"));
    EXPECT_TRUE(door->isOpen());
    EXPECT_TRUE(door->isLocked());
    EXPECT_TRUE(door->mTrap.isTrapDiscovered);
    EXPECT_TRUE(door->mTrap.isTrapped);
    EXPECT_FALSE(chest->mActive);
    EXPECT_TRUE(chest->mContainerLocked);
    EXPECT_TRUE(chest->mTrap.isTrapDiscovered);
    EXPECT_FALSE(chest->mTrap.isTrapped);
    EXPECT_TRUE(chest->mStoredFlag);
    const ItemList* contents = controller.getContainerItemlist(chest);
    ASSERT_NE(contents, nullptr);
    const auto countOf = [contents](std::uint32_t id)
    {
        std::int32_t count = 0;
        for (const CInvItem& item : contents->mItems)
            count += item.id == id ? item.count : 0;
        return count;
    };
    EXPECT_EQ(contents->mItems.size(), 2u);
    EXPECT_EQ(countOf(7), 2);
    EXPECT_EQ(countOf(9), 1);
    // The deposit is taken out of the stored state once delivered. If it stayed, the next entry
    // would add the gem and take a coin again.
    EXPECT_TRUE(controller.mWorldState.getDistrictState(String("t.mis"))->deposits.empty())
        << "delivered once";
    EXPECT_TRUE(trap->mTrap.isTrapDiscovered);
    EXPECT_FALSE(trap->mTrap.isTrapped);
    EXPECT_EQ(gGameMap->getTileOccupantId(3, 4, 1), CGameMap::ScriptBlockedId);
    EXPECT_FALSE(lever->mActive);
    EXPECT_EQ(lever->getCursorIndex(), VcoCursorGear);
    EXPECT_EQ(lever->getCursorTextId(), 4);
    EXPECT_STREQ(sign->mCursorTextOverride.c_str(), "Read the sign") << "a text the language does not hold";
    EXPECT_FALSE(table->isRenderEnabled()) << "a hidden group hides its members";
}

TEST_F(Locations, ReEnteringShowsAGroupsOwnMembersAndLeavesAHiddenInnerGroupHidden)
{
    // The camp was shown and its awnings, a group inside it, hidden: the
    // awnings stay hidden whichever of the two is put back first.
    CGC& controller = *CGC::get();
    auto* doorData = datablock<MapDoorQelData>("LocationsDoorData");
    controller.mVisitedLocations = {String("T.MIS")};
    auto* camp = new SimGroup;
    ASSERT_TRUE(camp->addToSim("LocCamp"));
    mMade.emplace_back(camp);
    auto* awnings = new SimGroup;
    ASSERT_TRUE(awnings->addToSim("LocAwnings"));
    mMade.emplace_back(awnings);
    camp->addObject(awnings);
    auto* tent = place<MapDoorQel>("LocTent", doorData, Point3F(5.5f, 0.5f, 0.0f));
    camp->addObject(tent);
    auto* awning = place<MapDoorQel>("LocAwning", doorData, Point3F(6.5f, 0.5f, 0.0f));
    awnings->addObject(awning);
    // The tent is hidden first, so that the camp's stored true has something to change; otherwise
    // the check would pass even if the state were ignored.
    tent->setRenderEnabled(false);
    DistrictState left;
    left.name = "t.mis";
    // The two entries pull in different directions. If the camp's true were passed down through
    // the inner group, it could show the awning again, so a shown group may act only on its direct
    // members.
    left.objectRenderStates[String("LocAwnings")] = false;
    left.objectRenderStates[String("LocCamp")] = true;
    controller.mWorldState.addDistrictState(left);

    Con::evaluateText("connectQelGame();");
    EXPECT_TRUE(tent->isRenderEnabled()) << "the shown group's own member";
    EXPECT_FALSE(awning->isRenderEnabled()) << "the hidden inner group's member";
}

TEST_F(Locations, AFirstVisitCallsItsCallbackAndReadsTheContainerFile)
{
    test::LogCapture entering;
    Con::evaluateText("connectQelGame();");
    EXPECT_EQ(log(), "init;load;buttons0;");
    ASSERT_EQ(CGC::get()->mVisitedLocations.size(), 1u);
    // The location is remembered by the mission's file name alone, although the variable it comes
    // from holds the full path.
    EXPECT_STREQ(CGC::get()->mVisitedLocations[0].c_str(), "t.mis");
    bool readContainers = false;
    for (const auto& line : entering.lines())
        readContainers = readContainers || line.text.find(".citems") != std::string::npos;
    EXPECT_TRUE(readContainers) << "the level has no container file, and says so";
}

// Whether onInitLocation runs depends only on the visited list, not on the flags. A flag that does
// not fit adds a warning and the location is entered all the same. The second row shows that an
// unset NewGame counts as a new game: with LoadedGame at 1 it warns of both, while an explicit "0"
// in the last row does not.
TEST_F(Locations, TheGameFlagsOnlyWarnAndALoadedGameHearsItsSaveVersion)
{
    const struct
    {
        const char* newGame;
        const char* loadedGame;
        bool visited;
        const char* heard;
        std::vector<const char*> warnings;
    } rows[] = {
        {"", "", false, "init;load;buttons0;", {}},
        {"",
         "1",
         false,
         "init;loaded0;load;buttons0;",
         {"Warning: CGC::startGame - both new game and loaded game. Nonsense.",
          "Warning: Loaded game and you haven't been here before? No way."}},
        {"1", "0", true, "load;buttons0;", {"Warning: A new game and you've been here before? No way."}},
        {"0", "1", true, "loaded0;load;buttons0;", {}},
    };
    for (const auto& row : rows)
    {
        // startGame adds the level to this list, so it is rebuilt for each row; otherwise a row
        // that expects a first visit would find the level already visited.
        CGC::get()->mVisitedLocations.clear();
        if (row.visited)
            CGC::get()->mVisitedLocations.push_back(String("t.mis"));
        // The flags are deleted and not set to empty text, so that "" in a row means a variable
        // that does not exist.
        Con::evaluateText("deleteVariables(\"$Qel::NewGame\"); deleteVariables(\"$Qel::LoadedGame\");");
        if (*row.newGame)
            Con::setVariableText("Qel::NewGame", row.newGame);
        if (*row.loadedGame)
            Con::setVariableText("Qel::LoadedGame", row.loadedGame);
        // A save that cannot be read still enters the location.
        Con::setVariableText("Qel::Savefile", "locations_missing.sav");
        Con::setVariableText("$locLog", "");
        test::LogCapture messages;
        CGC::get()->startGame();
        EXPECT_EQ(log(), row.heard) << row.newGame << row.loadedGame << row.visited;
        for (const char* warning : row.warnings)
            EXPECT_TRUE(messages.contains(warning)) << warning;
        // This checks the other direction as well: a warning the row does not name must be absent.
        // In the third row "No way." has to appear and "Nonsense." must not; in the first row
        // neither may.
        for (const char* flagWarning : {"Nonsense.", "No way."})
        {
            bool expected = false;
            for (const char* warning : row.warnings)
                expected = expected || std::string(warning).find(flagWarning) != std::string::npos;
            bool seen = false;
            for (const auto& line : messages.lines())
                seen = seen || line.text.find(flagWarning) != std::string::npos;
            EXPECT_EQ(seen, expected) << flagWarning << " " << row.newGame << row.loadedGame << row.visited;
        }
        gGameMap->Destroy();
    }
}

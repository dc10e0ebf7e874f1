// The game controller's lifetime: what its construction loads, checks and
// publishes, what a game's reset keeps, and the characters it deletes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../testWorld.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "itemlistFileBytes.h"
#include "platform/dialogs/platformMessageBox.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "support/fatalRecorder.h"
#include "support/mountedFolder.h"

namespace
{
// Holds copies of a box's title and text, so a test can check them after the request itself is
// gone.
struct ShownBox
{
    std::string title;
    std::string text;
};
// Filled by recordBox in the order the boxes are asked for. It lives outside the fixture because
// the responder is a plain function with no object to write into, so the fixture empties it at
// both ends and no test sees another's boxes.
std::vector<ShownBox> gBoxes;

// Answers Ok at once, so the code that asks for a box runs on without anyone to click it.
Platform::NativeAnswer recordBox(const Platform::MessageBoxRequest& request)
{
    gBoxes.push_back({request.title, request.text});
    return Platform::NativeAnswer::Ok;
}

/// A scratch game folder as the current directory, its user data folder
/// inside it, and message boxes recorded.
class GameControllerStart : public ::testing::Test
{
protected:
    GameControllerStart()
    {
        gBoxes.clear();
        Platform::setMessageBoxResponder(recordBox);
        // The members are built before this body runs, so the scratch folder already exists here.
        Con::setUserDataPathForTesting(mFolder.path("user").c_str());
    }
    ~GameControllerStart() override
    {
        // A destructor's body runs before its members go, so the path and the responder are taken
        // back while the folder and the engine are still there.
        Con::setUserDataPathForTesting(nullptr);
        Platform::setMessageBoxResponder(nullptr);
        gBoxes.clear();
    }

    // Members are destroyed in reverse order: folder, kernel, engine. A CGameSystems local to a
    // test body is gone before any of them.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"gamecontrolstart"};
};

/// A saved character record without unit bytes.
std::shared_ptr<MemStream> recordOf(std::int32_t id)
{
    CCharacter character;
    character.setID(id);
    // Written in the order version word, base data, stream data, and a closing zero word. The
    // position then goes back to 0 so that a reader starts at the version.
    auto bytes = std::make_shared<MemStream>(4096);
    (void)bytes->write(std::uint32_t(CCharacter::BaseVersion));
    // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in
    // functions that return void.
    EXPECT_TRUE(character.saveBaseToDB(*bytes));
    EXPECT_TRUE(character.saveToStream(*bytes));
    (void)bytes->write(std::uint32_t(0));
    (void)bytes->setPosition(0);
    return bytes;
}
} // namespace

TEST_F(GameControllerStart, TheGamesItemListsAreLoadedAndFoundWithoutCase)
{
    // The file has to be there before CGameSystems is built, since construction is what loads the
    // lists.
    mFolder.write("scripts/data/core/itemlists.dat",
                  test::itemlistFileBytes({{"LOOT_A", {{42, 3}, {43, 1}}}, {"Empty", {}}}));
    CGameSystems systems;
    // The lookup ignores case, but the list keeps its name as the file spells it.
    const ItemList* loot = CGC::get()->mItemlistDatabase.getList(String("loot_a"));
    ASSERT_NE(loot, nullptr);
    EXPECT_STREQ(loot->mName.c_str(), "LOOT_A");
    ASSERT_EQ(loot->size(), 2u);
    EXPECT_EQ((*loot)[0].id, 42u);
    EXPECT_EQ((*loot)[0].count, 3);
    // The pairs above give only id and count, so this 7 is not one of the values passed in by this
    // test.
    EXPECT_EQ((*loot)[1].properties[3], 7);
    // A list without entries is still found, which keeps it distinct from an unknown name, for
    // which the lookup gives null.
    EXPECT_NE(CGC::get()->mItemlistDatabase.getList(String("EMPTY")), nullptr);
}

TEST_F(GameControllerStart, AResetKeepsTheTablesAndMarkerModesAndClearsTheGame)
{
    mFolder.write("scripts/data/core/itemlists.dat", test::itemlistFileBytes({{"LOOT_A", {{42, 3}}}}));
    CGameSystems systems;
    CGC& game = *CGC::get();
    EXPECT_EQ(game.mCharacterMarkersMode, 2);
    EXPECT_EQ(game.mQueueMarkersMode, 1);
    // From here to the script variable, each field gets a value other than the one expected after
    // the reset. Otherwise a field that the reset skips would pass unnoticed. For the three tables
    // only the sizes matter.
    game.mAttacks.resize(3);
    game.mCombatProfiles.resize(2);
    game.mPassiveEffects[4].resize(1);
    game.mKnownSchematics = {5};
    game.mVisitedLocations = {String("town.mis")};
    game.mReservedTextLists[4] = {String("x")};
    game.mTravelAllowed = false;
    game.mTravelBlockCount = 2;
    game.mCombatAllowed = false;
    game.mCraftingTechniques[9] = 0;
    game.mGlobalStash.add(CInvItem());
    game.mPlaythroughId = 77;
    game.mIronMan = true;
    game.mDifficulty = 2;
    game.mSoloMode = true;
    game.mJoinedCharacterIds = {3};
    game.mPreferredControlledCharId = 3;
    game.mScriptVars.create(0);
    game.resetGame();
    EXPECT_EQ(game.mCharacterMarkersMode, 2);
    EXPECT_EQ(game.mQueueMarkersMode, 1);
    EXPECT_EQ(game.mAttacks.size(), 3u);
    EXPECT_EQ(game.mCombatProfiles.size(), 2u);
    EXPECT_EQ(game.mPassiveEffects[4].size(), 1u);
    EXPECT_NE(game.mItemlistDatabase.getList(String("loot_a")), nullptr);
    EXPECT_TRUE(game.mKnownSchematics.empty());
    EXPECT_TRUE(game.mVisitedLocations.empty());
    EXPECT_TRUE(game.mReservedTextLists[4].empty());
    EXPECT_TRUE(game.mTravelAllowed);
    EXPECT_EQ(game.mTravelBlockCount, 0);
    EXPECT_TRUE(game.mCombatAllowed);
    // The cleared state of a technique is 1, not 0, which is why the test set it to 0 beforehand.
    EXPECT_EQ(game.mCraftingTechniques[9], 1);
    EXPECT_EQ(game.mGlobalStash.size(), 0u);
    EXPECT_EQ(game.mPlaythroughId, 0u);
    EXPECT_FALSE(game.mIronMan);
    EXPECT_EQ(game.mDifficulty, 0);
    EXPECT_FALSE(game.mSoloMode);
    EXPECT_TRUE(game.mJoinedCharacterIds.empty());
    EXPECT_EQ(game.mPreferredControlledCharId, -1);
    EXPECT_FALSE(game.mScriptVars.exists(0));

    // Marker mode 1 survives as well as the default 2.
    game.mCharacterMarkersMode = 1;
    // The first reset would also pass if it wrote the default 2 again. Only a value other than the
    // default shows that the mode is left alone.
    game.resetGame();
    EXPECT_EQ(game.mCharacterMarkersMode, 1);
}

TEST_F(GameControllerStart, TheStatAndSkillNamesArePublished)
{
    CGameSystems systems;
    // Both directions are checked: an index gives a name, as 12 gives "alchemy", and a variable
    // ending in the name gives its index, as $skillcrafting gives 11.
    EXPECT_STREQ(Con::evaluateText("return $statName[0];").getText(), "str");
    EXPECT_STREQ(Con::evaluateText("return $statcha;").getText(), "5");
    EXPECT_STREQ(Con::evaluateText("return $skillName[12];").getText(), "alchemy");
    EXPECT_STREQ(Con::evaluateText("return $skillcrafting;").getText(), "11");
    EXPECT_EQ(CGC::get()->mControlledCharId, -1);
}

TEST_F(GameControllerStart, TheControllerDeletesTheCharactersItMade)
{
    // Run under AddressSanitizer: a character left behind is a reported leak.
    CGameSystems systems;
    CharacterState first;
    first.charId = 4;
    first.blob = recordOf(4);
    first.charVersion = first.unitVersion = std::int32_t(CCharacter::SaveVersion);
    ASSERT_NE(CGC::get()->createCharacterFromStream(first), nullptr);
    // The copy also takes over the first one's id and blob. Both are replaced, because that blob
    // holds character 4 and has already been handed to the controller once.
    CharacterState second = first;
    second.charId = 6;
    second.blob = recordOf(6);
    ASSERT_NE(CGC::get()->createCharacterFromStream(second), nullptr);
    EXPECT_EQ(CGC::get()->mCharacters.size(), 2u);
    // Lives on the stack and is listed without being owned, so deleting it would be an error. It
    // is also destroyed before systems, so the list must have let go of it by then;
    // deleteAllCharacters empties the list.
    CCharacter outsider;
    outsider.setID(9);
    CGC::get()->mCharacters.push_back(&outsider);
    const std::vector<CCharacterCommon*> keep = {CGC::get()->mCharacters[1]};
    // Being kept spares a character from deletion but not from leaving the list: mCharacters drops
    // from 3 to 0, while mOwnedCharacters drops from 2 to 1.
    CGC::get()->deleteAllCharacters(&keep);
    EXPECT_TRUE(CGC::get()->mCharacters.empty());
    EXPECT_EQ(CGC::get()->mOwnedCharacters.size(), 1u) << "the kept one stays owned";
    EXPECT_EQ(outsider.getID(), 9) << "a character listed from outside is not deleted";
    // Puts the kept character back, so the controller ends with one that is both listed and owned.
    CGC::get()->mCharacters.push_back(keep[0]);
}

TEST_F(GameControllerStart, TheControllerTakesItsWorldAlongAtTheEnd)
{
    {
        CGameSystems systems;
        GameWorld* world = test::addTestWorld({"here.mis"});
        ASSERT_NE(world, nullptr);
        // The name allows a lookup after the block, when the pointer may no longer be used. The
        // kernel belongs to the fixture and outlives the block, so the lookup still works there.
        world->assignName("EndingWorld");
        EXPECT_EQ(CGC::get()->mGameWorld, world);
    }
    EXPECT_EQ(Sim::lookupObject("EndingWorld"), nullptr);
}

TEST_F(GameControllerStart, WritableFoldersShowNoBoxAndKeepNoTestFile)
{
    {
        CGameSystems systems;
    }
    EXPECT_TRUE(gBoxes.empty());
    // The scratch folder starts without these three, so finding them shows that they were made on
    // the way. The missing test.dat shows that no trial file stays behind.
    for (const char* folder : {"user", "shaders/procedural", "core/fonts"})
    {
        EXPECT_TRUE(std::filesystem::is_directory(mFolder.native(folder))) << folder;
        EXPECT_FALSE(std::filesystem::exists(mFolder.native(std::string(folder) + "/test.dat"))) << folder;
    }
}

TEST_F(GameControllerStart, AFolderThatCannotBeMadeIsToldInOneBox)
{
    // A plain file where the folder should be: refused whoever runs the test.
    mFolder.write("shaders", "not a folder");
    // Called directly, without any CGameSystems, so the boxes counted below come from this one
    // call.
    CGC::checkWritableFolders();
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].title, "Error");
    EXPECT_EQ(gBoxes[0].text, "Can't access procedural shaders directory.");
    // The refusal of one folder does not stop the work on the others.
    EXPECT_TRUE(std::filesystem::is_directory(mFolder.native("core/fonts")));
}

TEST_F(GameControllerStart, KnownSchematicsAreHeldOnceInOrder)
{
    CGameSystems systems;
    CGC& game = *CGC::get();
    // The second 4 is dropped and the first keeps its place, giving 4, 9, 2: the order of
    // learning, not a sorted one.
    for (std::int32_t id : {4, 9, 4, 2})
        game.addKnownSchematic(id);
    EXPECT_EQ(game.mKnownSchematics, (std::vector<std::int32_t>{4, 9, 2}));
    EXPECT_TRUE(game.hasKnownSchematic(9));
    game.removeKnownSchematic(9);
    // Removing an id that is not held changes nothing.
    game.removeKnownSchematic(7);
    EXPECT_EQ(game.mKnownSchematics, (std::vector<std::int32_t>{4, 2}));
    EXPECT_FALSE(game.hasKnownSchematic(9));
}

TEST_F(GameControllerStart, WithoutAPlayerCharacterTheLookupWarnsOnlyWhenAsked)
{
    CGameSystems systems;
    // Built after the systems, so messages from their construction are not recorded. The silent
    // lookup comes first because the recorder gathers messages over the whole test.
    test::FatalRecorder fatal;
    EXPECT_EQ(CGC::get()->GetPC(false), nullptr);
    EXPECT_TRUE(fatal.messages().empty());
    // Without an argument the lookup reports the failure, yet it still returns null, so callers
    // have to check the result either way.
    EXPECT_EQ(CGC::get()->GetPC(), nullptr);
    EXPECT_EQ(fatal.messages(), std::vector<std::string>{"CGC::GetPC - could not find playable character."});
}

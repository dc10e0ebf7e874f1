/*
 * Checks how a game world claims the single global slot, how it finds a location by district name,
 * how the current district name is derived from a script variable, and which objects the typed
 * script references accept. The fixture brings up a script engine, a simulation kernel and the
 * game systems around each test, and its helpers register worlds and locations before use.
 * District lookups go through the world to the locations added to it, and the earlier one wins.
 */
#include "qv/gameWorld.h"

#include <gtest/gtest.h>

#include "../console/simTestSupport.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/gameSystems.h"
#include "support/fatalRecorder.h"
#include "support/logCapture.h"

namespace
{
class GameWorldTest : public testing::Test
{
protected:
    // The body runs before the members are destroyed, so the script engine is still there to take
    // this call.
    ~GameWorldTest() override { Con::evaluateText("deleteVariables(\"$Server::MissionFile\");"); }

    GameWorld* newWorld()
    {
        auto* world = new GameWorld;
        EXPECT_TRUE(world->addToSim());
        return world;
    }
    // Fills the entries from index 0 and leaves the rest null. The list must not be longer than
    // the location's array, since the index is not checked.
    Location* addLocation(GameWorld& world, std::initializer_list<const char*> districts)
    {
        auto* location = new Location;
        std::int32_t i = 0;
        for (const char* district : districts)
            location->districts[i++] = StringTable::get().insert(district, true);
        EXPECT_TRUE(location->addToSim());
        world.addObject(location);
        return location;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CGameSystems mSystems;
};
} // namespace

TEST_F(GameWorldTest, OnlyTheFirstWorldTakesTheSlot)
{
    GameWorld* first = newWorld();
    EXPECT_EQ(CGC::get()->mGameWorld, first);
    test::LogCapture log;
    {
        test::FatalRecorder fatal;
        GameWorld* second = newWorld();
        EXPECT_TRUE(log.contains("Error: Error assigning GameWorld - there is already one!"));
        second->deleteObject();
    }
    // Deleting the refused world must leave the slot alone, because it never held it.
    EXPECT_EQ(CGC::get()->mGameWorld, first);
    first->deleteObject();
    EXPECT_EQ(CGC::get()->mGameWorld, nullptr);
}

TEST_F(GameWorldTest, ADistrictIsFoundByTheBeginningOfAnEntry)
{
    GameWorld* world = newWorld();
    Location* first = addLocation(*world, {"arena.mis", "Harbour.MIS"});
    Location* second = addLocation(*world, {"harbour.mis", "keep.mis.old"});
    // Case is ignored: "Harbour.MIS" in the first location beats the exact spelling in the second.
    EXPECT_EQ(world->findLocation("harbour.mis"), first) << "the first member wins";
    EXPECT_EQ(world->findLocation("arena"), first);
    // The match runs one way. The argument may be shorter than the entry, never longer, so "arena"
    // hits "arena.mis" but "arena.mis.old" does not.
    EXPECT_EQ(world->findLocation("arena.mis.old"), nullptr);
    EXPECT_EQ(world->findLocation("keep.mis"), second);
    EXPECT_EQ(world->findLocation(""), nullptr);
    EXPECT_EQ(world->findLocation(nullptr), nullptr);
    auto* fresh = new Location;
    EXPECT_TRUE(fresh->is_combat_location);
    for (const InternedString entry : fresh->districts)
        EXPECT_TRUE(entry.isNull());
    delete fresh;
    world->deleteObject();
}

TEST_F(GameWorldTest, TheCurrentDistrictIsTheMissionsFileName)
{
    EXPECT_STREQ(getCurrentDistrictName().c_str(), "");
    // The folders go, and so does whatever stands between the first dot and the extension:
    // "keep.english.mis" becomes "keep.mis".
    for (const char* file : {"levels/sub/keep.mis", "levels/sub/keep.english.mis", "keep.mis"})
    {
        Con::setVariableText("$Server::MissionFile", file);
        EXPECT_STREQ(getCurrentDistrictName().c_str(), "keep.mis") << file;
    }
    Con::setVariableText("$Server::MissionFile", "keep");
    EXPECT_STREQ(getCurrentDistrictName().c_str(), "keep");
}

TEST_F(GameWorldTest, ReferencesResolveOnlyToObjectsOfTheirClass)
{
    GameWorld* world = newWorld();
    ASSERT_TRUE(world->assignName("RefWorld"));
    Location* location = addLocation(*world, {"keep.mis"});
    ASSERT_TRUE(location->assignName("RefKeep"));
    struct Case
    {
        const char* type;
        const char* target;
        const char* resolved;
    };
    const Case cases[] = {
        {"TypeGameWorldRef", "RefWorld", "RefWorld"},
        {"TypeGameWorldRef", "RefKeep", ""},
        {"TypeLocationRef", "RefKeep", "RefKeep"},
        {"TypeLocationRef", "RefWorld", ""},
    };
    for (const Case& c : cases)
    {
        ConsoleBaseType* type = ConsoleBaseType::getTypeByName(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        // The type allocates the value, so the same type has to free it below.
        void* value = type->newNativeValue();
        const char* argv[] = {c.target};
        type->setData(value, 1, argv, nullptr, 0);
        EXPECT_STREQ(type->getData(value, nullptr, 0), c.resolved) << c.type << " " << c.target;
        type->deleteNativeValue(value);
    }
    world->deleteObject();
}

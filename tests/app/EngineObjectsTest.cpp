// The named objects of start-up: made when missing, and on the way out only
// what start-up itself made is removed.
#include <gtest/gtest.h>

#include "app/engineObjects.h"
#include "assets/assetManager.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "module/moduleManager.h"
#include "sim/actionMap.h"

namespace
{
// Gives each test a running script engine and an empty object system. Sim starts after the script
// engine and is shut down before it, so its objects go while the engine is still there.
class EngineObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Con::initScriptEngine();
        Sim::init();
    }
    void TearDown() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }
};
} // namespace

// A name that is already taken is left to its owner: registering adds just the missing
// AssetDatabase, and unregistering removes that one and not the foreign ModuleDatabase.
TEST_F(EngineObjectsTest, DatabasesAreMadeWhenMissingAndOnlyTheirOwnAreRemoved)
{
    // Someone else already registered the module database.
    auto* own = new SimObject;
    ASSERT_TRUE(own->addToSim("ModuleDatabase"));
    EngineObjects::registerDatabases();
    EXPECT_EQ(Sim::lookupObject("ModuleDatabase"), own);
    SimObject* assets = Sim::lookupObject("AssetDatabase");
    ASSERT_NE(assets, nullptr);

    EngineObjects::unregisterDatabases();
    EXPECT_EQ(Sim::lookupObject("ModuleDatabase"), own);
    EXPECT_EQ(Sim::lookupObject("AssetDatabase"), nullptr);
    // A second call finds nothing more to remove.
    EngineObjects::unregisterDatabases();
    EXPECT_EQ(Sim::lookupObject("ModuleDatabase"), own);
    // Unregistering passed this object over, so the test deletes it itself, before TearDown shuts
    // Sim down.
    own->deleteObject();
}

TEST_F(EngineObjectsTest, TheDatabasesAreTheModuleAndAssetManagers)
{
    EngineObjects::registerDatabases();
    // The cast gives null both for a missing object and for one of another class, so the
    // assertions below cover both cases.
    auto* modules = dynamic_cast<ModuleManager*>(Sim::lookupObject("ModuleDatabase"));
    auto* assets = dynamic_cast<AssetManager*>(Sim::lookupObject("AssetDatabase"));
    ASSERT_NE(modules, nullptr);
    ASSERT_NE(assets, nullptr);
    EngineObjects::unregisterDatabases();
    EXPECT_EQ(Sim::lookupObject("ModuleDatabase"), nullptr);
    EXPECT_EQ(Sim::lookupObject("AssetDatabase"), nullptr);
}

TEST_F(EngineObjectsTest, TheGlobalActionMapIsPushedFirst)
{
    ASSERT_TRUE(EngineObjects::createGlobalActionMap());
    ActionMap* global = ActionMap::getGlobal();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(Sim::lookupObject("GlobalActionMap"), global);
    // With no other map pushed, the global one is also the current one.
    EXPECT_EQ(ActionMap::getCurrent(), global);
    // Deleting the object also clears the pointer getGlobal returns, so no dangling map is left.
    global->deleteObject();
    EXPECT_EQ(ActionMap::getGlobal(), nullptr);
}

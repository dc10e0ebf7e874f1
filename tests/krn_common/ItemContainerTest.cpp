// Lootable containers on a local server with a client connected: their
// defaults, opening with and without a list, the objects shown only while
// they hold something, the list hooks and the ghost update.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simGroup.h"
#include "core/stream/memStream.h"
#include "krn_common/itemContainer.h"
#include "krn_common/mapObjectGame.h"
#include "krn_common/trapObject.h"
#include "qnr/gamebase/loopbackGame.h"
#include "qnr/shapes/staticShape.h"
#include "qv/character/character.h"
#include "qv/items/itemFixtures.h"
#include "support/consoleFunctionCall.h"
#include "support/segmentBuilding.h"
#include "testCharacter.h"

namespace container_test
{
/// The loot screen's and the item-list editor's calls.
class LootWindows : public CWindowManager
{
public:
    // Neither override opens a window; they only record that they were called. The lists and the
    // close command handed over with the call stay readable in the base class's members.
    void ToggleLootScreen() override { ++lootToggles; }
    void ToggleVirtualItemListScreen(bool mode) override { editorModes.push_back(mode); }
    std::int32_t lootToggles = 0;
    std::vector<bool> editorModes;
};

// Looks for the text anywhere within a line, so a caller can leave out whatever stands before or
// after it.
bool containerLogged(const test::LogCapture& log, const std::string& text)
{
    for (const test::LoggedLine& line : log.lines())
        if (line.text.find(text) != std::string::npos)
            return true;
    return false;
}

class Containers : public test::MapObjectGame
{
protected:
    Containers() : MapObjectGame("containers")
    {
        mData = new TriggerData();
        mData->assignName("ContainerTestData");
        EXPECT_TRUE(mData->assignId() && mData->addToSim());
        String error;
        EXPECT_TRUE(mData->preload(true, error)) << error.c_str();
        mMade.emplace_back(mData);
        // The chest's model, with a mesh named Gold.
        std::unique_ptr<TSShape> shape = test::makeSampleShape();
        // The entry is renamed in place, so whatever refers to name 2 by its index now carries the
        // name Gold.
        shape->names[2] = "Gold";
        for (const char* sequenceName : {"open", "close"})
        {
            // The sample's first sequence is copied whole and only its name changes. A copy is
            // needed, not a reference, because the push_back below may move the vector's elements.
            TSShape::Sequence sequence = shape->sequences[0];
            // The index is taken before the name is added, so it points at the new entry: with 5
            // names in the table, "open" becomes index 5 and "close" index 6.
            sequence.nameIndex = static_cast<std::int32_t>(shape->names.size());
            shape->names.push_back(String(sequenceName));
            shape->sequences.push_back(sequence);
        }
        // The shape goes through a real file because the datablock loads its model by path during
        // preload.
        const std::vector<std::uint8_t> shapeBytes = test::writeShapeBytes(*shape);
        mFolder.write("chest.dts", std::string(shapeBytes.begin(), shapeBytes.end()));
        mModelData = new StaticShapeData();
        mModelData->assignName("ContainerModelData");
        // The path is put in the string table because the datablock keeps only a pointer, and the
        // string returned by path() ends with this statement.
        mModelData->shapeName = StringTable::get().insert(mFolder.path("chest.dts").c_str());
        EXPECT_TRUE(mModelData->assignId() && mModelData->addToSim());
        EXPECT_TRUE(mModelData->preload(true, error)) << error.c_str();
        mMade.emplace_back(mModelData);
        // Items 5 and 6 exist; 7 does not.
        const std::string bytes = test::itemsFile({test::makeItemInfo(5), test::makeItemInfo(6)});
        // The stream is given the address of the string's bytes, so the string has to live until
        // the load is done. The cast is there only because the constructor takes a pointer to
        // non-const data.
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
        // The list hooks of a container do nothing unless this variable says that a game runs.
        // Tests that need the idle state set it to 0 themselves.
        Con::setVariableText("Qel::GameRunning", "1");
    }
    ~Containers() override
    {
        // Console variables outlive the fixture, so both are emptied for the tests that follow.
        Con::setVariableText("Qel::GameRunning", "");
        Con::setVariableText("$container::log", "");
    }

    ItemContainer* container(const char* name, const std::vector<std::pair<const char*, const char*>>& fields = {})
    {
        return place<ItemContainer>(name, mData, Point3F(0.5f, 0.5f, 0.0f), fields);
    }
    StaticShape* model(const char* name) { return place<StaticShape>(name, mModelData, Point3F(1.5f, 0.5f, 0.0f)); }

    static ItemList list(const String& name, std::vector<std::uint32_t> ids)
    {
        ItemList made;
        made.setName(name);
        for (std::uint32_t id : ids)
            made.add(CInvItem(id, 2));
        return made;
    }

    TriggerData* mData = nullptr;
    StaticShapeData* mModelData = nullptr;
    LootWindows mWindows;
};

TEST_F(Containers, NewContainerDefaults)
{
    ItemContainer* made = container("FreshChest");
    EXPECT_EQ(made->getCursorIndex(), VcoCursorChest);
    EXPECT_EQ(made->mKeyId, 10500);
    // -1 stands for a requirement that is not set, here and in the three trap values below.
    EXPECT_EQ(made->mLockpickSkillReq, -1);
    EXPECT_FALSE(made->isLocked());
    EXPECT_FALSE(made->mTrap.isTrapped);
    EXPECT_EQ(made->mTrap.findTraps, -1);
    EXPECT_EQ(made->mTrap.findPerception, -1);
    EXPECT_EQ(made->mTrap.disarmTraps, -1);
    EXPECT_EQ(eval("FreshChest.editCustomItemlist"), "true");
    EXPECT_EQ(eval("FreshChest.script"), "") << "openScript takes its place";
}

TEST_F(Containers, OpeningHandsItsListToTheLootScreenAndAnimatesTheModel)
{
    StaticShape* chestModel = model("ChestModel");
    ItemContainer* made = container("OpenChest", {{"modelObjectName", "ChestModel"}, {"openScript", "$container::log = \"opened\";"}});
    // The model and the container exist before the client connects, and the animation is then read
    // from the model's ghost. This shows that opening reaches the client and not just the server
    // object.
    connect();
    StaticShape* ghostModel = ghostOf(chestModel);
    ASSERT_NE(ghostModel, nullptr);

    // No list: the action runs, no loot screen.
    test::LogCapture log;
    // A missing list stops only the loot screen. The warning is logged, the open script still runs
    // and the model still plays its sequence.
    made->open();
    EXPECT_TRUE(log.contains("Warning: ItemContainer::open - no itemlist attached."));
    EXPECT_EQ(mWindows.lootToggles, 0);
    EXPECT_EQ(mWindows.mLootList, nullptr);
    EXPECT_STREQ(Con::getVariableText("$container::log"), "opened");
    EXPECT_STREQ(ghostModel->getScriptThreadSequenceName(0).c_str(), "open");

    // A container does not own its list. The game keeps the lists by name, and the container finds
    // its own under getListKey, so the list must be made with exactly that name.
    CGC::get()->mContainerItemlists.addList(list(made->getListKey(), {5}));
    made->open();
    ASSERT_EQ(mWindows.lootToggles, 1);
    EXPECT_EQ(mWindows.mLootList, CGC::get()->getContainerItemlist(made));
    // The loot screen gets the close call as script text. It addresses the container by id, so it
    // also works for a container that has no name.
    EXPECT_EQ(std::string(mWindows.mLootCloseCommand.c_str()), std::string(made->getIdString()) + ".close();");

    // Nothing closes the recorded loot screen, so the test runs the same command itself.
    Con::evaluateText((std::string(made->getIdString()) + ".close();").c_str());
    EXPECT_STREQ(ghostModel->getScriptThreadSequenceName(0).c_str(), "close");
}

// Closing runs the close script when there is one, else the designer's
// method named after the container, else nothing.
TEST_F(Containers, ClosingRunsTheCloseScriptElseTheMethodNamedAfterTheContainer)
{
    // ScriptedChest gets a method as well, although it has a close script. If close() ran both,
    // "wrong " would show up in the log variable.
    Con::evaluateText("function NamedChest::ExecCloseAction() { $container::log = $container::log @ \"named \"; }"
                      "function ScriptedChest::ExecCloseAction() { $container::log = $container::log @ \"wrong \"; }");
    const struct
    {
        const char* name;
        const char* closeScript;
        const char* logged;
    } cases[] = {
        {"ScriptedChest", "$container::log = $container::log @ \"script \";", "script "},
        {"NamedChest", "", "named "},
        {"SilentChest", "", ""},
    };
    for (const auto& each : cases)
    {
        // The scripts append to this variable, so it is emptied for each case; otherwise the text
        // of an earlier chest would remain.
        Con::setVariableText("$container::log", "");
        ItemContainer* made = container(each.name, {{"closeScript", each.closeScript}});
        test::LogCapture log;
        made->close();
        EXPECT_EQ(std::string(Con::getVariableText("$container::log")), each.logged) << each.name;
        // For SilentChest the method does not exist. Calling it without looking first would log an
        // unknown command, so this checks that close() asks before it calls.
        EXPECT_FALSE(log.contains("Unknown command")) << each.name;
    }
}

TEST_F(Containers, VisibilityObjectsHideWhileEmpty)
{
    StaticShape* lid = model("Lid");
    StaticShape* chest = model("Chest01");
    ItemContainer* made = container("ShowChest");
    // Entries are separated by commas and the spaces around them are dropped. A plain name hides
    // the whole object, while mesh@object hides one mesh of it. The entry with two @ signs fits
    // neither form and must not disturb the others.
    Con::evaluateText("ShowChest.visibilityObjects = \"Lid, Gold@Chest01 , a@b@c\";");
    made->updateVisibilityObjects();
    EXPECT_TRUE(lid->isHidden()) << "no saved list counts as empty";
    EXPECT_TRUE(chest->isMeshHidden("Gold"));
    // Only the Gold mesh is hidden; the chest around it has to stay in view.
    EXPECT_FALSE(chest->isHidden());

    CGC::get()->mContainerItemlists.addList(list(made->getListKey(), {5}));
    made->updateVisibilityObjects();
    EXPECT_FALSE(lid->isHidden());
    EXPECT_FALSE(chest->isMeshHidden("Gold"));
    // The list stays registered and only its items go, so this is the second kind of empty, next
    // to the missing list tested above.
    CGC::get()->mContainerItemlists.getList(made->getListKey())->mItems.clear();
    made->updateVisibilityObjects();
    EXPECT_TRUE(lid->isHidden());
}

TEST_F(Containers, PresetListsAreFoundWithCaseAndLoseUnknownItems)
{
    ItemContainer* made = container("PresetChest");
    // Of these ids only 5 and 6 are in the item file. They stand first and last so that the test
    // sees the unknown ones dropped from between them and the order kept.
    CGC::get()->mItemlistDatabase.addList(list("LOOT", {5, 10500, 0, 7, 6}));
    test::LogCapture log;
    // Assigning the field is enough to trigger the lookup. "Loot" differs from "LOOT" only in
    // case, and a failed lookup leaves the container without a list.
    Con::evaluateText("PresetChest.itemSet = \"Loot\";");
    EXPECT_TRUE(log.contains("Warning: ItemContainer::_usePresetItemlist - loot list Loot not found."));
    EXPECT_EQ(CGC::get()->getContainerItemlist(made), nullptr);

    log.clear();
    Con::evaluateText("PresetChest.itemSet = \"LOOT\";");
    for (const char* id : {"10500", "0", "7"})
        EXPECT_TRUE(containerLogged(log, std::string("ItemContainer::_usePresetItemlist - item [") + id +
                                             "] is not found in items.dat"))
            << id;
    // The container has a list of its own under its key, filled from the preset.
    const ItemList* stored = CGC::get()->getContainerItemlist(made);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->size(), 2u);
    EXPECT_EQ((*stored)[0].id, 5u);
    EXPECT_EQ((*stored)[1].id, 6u);

    // An empty set name takes the stored list away again instead of leaving an empty one.
    Con::evaluateText("PresetChest.itemSet = \"\";");
    EXPECT_EQ(CGC::get()->getContainerItemlist(made), nullptr);
}

TEST_F(Containers, ListHooksActOnlyWhileAGameRuns)
{
    ItemContainer* made = container("HookChest");
    Con::setVariableText("Qel::GameRunning", "0");
    // Without a running game the flag is still stored, as it has to be while a level loads or is
    // edited, but no list is made and no editor opens.
    Con::evaluateText("HookChest.randomizeItemlist = true; HookChest.editCustomItemlist = 1;");
    EXPECT_TRUE(made->mRandomizeItemlist);
    EXPECT_TRUE(CGC::get()->mContainerItemlists.getLists().empty());
    EXPECT_TRUE(mWindows.editorModes.empty());

    Con::setVariableText("Qel::GameRunning", "1");
    // The flag is still true from the first half. It is cleared on the member, which does not go
    // through the field's hook, so that the script assignment below is again a change from false
    // to true.
    made->mRandomizeItemlist = false;
    test::LogCapture log;
    Con::evaluateText("HookChest.randomizeItemlist = true;");
    EXPECT_TRUE(log.contains("Warning: Calling ItemContainer::getRandomizedItemList, which shouldn't be happening. "
                             "Implement this function for specific game rules."));
    // The randomizer supplies no items, yet an empty list is stored. An empty list and a missing
    // one are different results, so both are checked.
    ASSERT_NE(CGC::get()->getContainerItemlist(made), nullptr);
    EXPECT_EQ(CGC::get()->getContainerItemlist(made)->size(), 0u);

    Con::evaluateText("HookChest.editCustomItemlist = 1;");
    EXPECT_TRUE(made->mCustomItemlist);
    EXPECT_EQ(mWindows.editorModes, std::vector<bool>{true});
    // The editor works on the container's stored list itself, not on a copy: the pointers are
    // equal.
    EXPECT_EQ(mWindows.mEditedItemList, CGC::get()->getContainerItemlist(made));
    // Switching the custom list off discards it, so edits made to it are gone.
    Con::evaluateText("HookChest.customItemlist = false;");
    EXPECT_FALSE(made->mCustomItemlist);
    EXPECT_EQ(CGC::get()->getContainerItemlist(made), nullptr);
}

TEST_F(Containers, GhostTakesTheLockTrapAndNames)
{
    ItemContainer* made = container("GhostChest", {{"contName", "Old chest"}, {"containerLocked", "1"}, {"keyId", "77"},
                                                   {"lockpickSkillReq", "4"}, {"isTrapped", "1"}, {"FindPerception", "6"},
                                                   {"TrapScript", "$t = 1;"}, {"closeScript", "$c = 1;"},
                                                   {"OpenSoundDatablock", "creak"}});
    // All fields are set before the client connects, so they travel with the first update of the
    // ghost. The unlock below tests a later update.
    connect();
    ItemContainer* ghost = ghostOf(made);
    ASSERT_NE(ghost, nullptr);
    EXPECT_STREQ(ghost->mContName.c_str(), "Old chest");
    EXPECT_TRUE(ghost->isLocked());
    EXPECT_EQ(ghost->mKeyId, 77);
    EXPECT_EQ(ghost->mLockpickSkillReq, 4);
    EXPECT_TRUE(ghost->mTrap.isTrapped);
    EXPECT_EQ(ghost->mTrap.findPerception, 6);
    EXPECT_STREQ(ghost->mTrap.trapScript.c_str(), "$t = 1;");
    EXPECT_STREQ(ghost->mCloseScript.c_str(), "$c = 1;");
    EXPECT_STREQ(ghost->mOpenSoundDatablock.c_str(), "creak");

    made->unlock();
    // The change reaches the ghost only with the network traffic, so some rounds are pumped before
    // it is read.
    pump(8);
    EXPECT_FALSE(ghost->isLocked());
    ghost->mTrap.isTrapDiscovered = true;
    // Here the direction is reversed: the value is set on the ghost and must turn up on the
    // server's container, with no pumping in between.
    ghost->syncTraps();
    EXPECT_TRUE(made->mTrap.isTrapDiscovered) << "the client copy hands its trap values over";
    // A mismatch between writing and reading an update would show up as a connection error even if
    // the values above happened to be right.
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}
TEST_F(Containers, ItemsSentToAChestOfTheLoadedDistrictJoinItsList)
{
    ItemContainer* chest = container("SentChest");
    container("ListlessChest");
    model("NoChest");
    // Only SentChest gets a list, with two of item 5. ListlessChest is a container too, which
    // separates the case of a missing list from that of a wrong type.
    CGC::get()->mContainerItemlists.addList(list(chest->getListKey(), {5}));
    // The script call names just the file, so the folder has to be left out of the comparison. The
    // later call in capitals shows that case is ignored as well.
    Con::setVariableText("$Server::MissionFile", "levels/crypt.mis");
    CCharacter carrier;
    carrier.setID(1);
    CGC::get()->mCharacters.push_back(&carrier);
    // Restores the same load before each call: one of item 5 and two of item 6 carried, and one
    // more of item 6 equipped. Without it, items lost to one target would go unnoticed with the
    // next.
    const auto load = [&]
    {
        carrier.getInventory().mItems.clear();
        carrier.getInventory().add(CInvItem(5, 1));
        carrier.getInventory().add(CInvItem(6, 2));
        carrier.getEquipment()[6] = CInvItem(6, 1);
    };
    // Not a container, or one without a kept list: the items stay.
    for (const char* target : {"NoChest", "ListlessChest", "Nothing"})
    {
        load();
        test::callScriptFunction("moveItemsToContainer", {"crypt.mis", target});
        EXPECT_EQ(carrier.getInventory().size(), 2u) << target;
        EXPECT_EQ(carrier.getEquipment()[6].id, 6u) << target;
    }
    load();
    test::callScriptFunction("moveItemsToContainer", {"CRYPT.MIS", "SentChest"});
    const ItemList* held = CGC::get()->getContainerItemlist(chest);
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->size(), 2u);
    // Two were in the chest and one is carried, which makes three. For item 6 it is two carried
    // and one equipped. Equal items are stacked, hence just two entries in the list.
    EXPECT_EQ(held->getItemCount(CInvItem(5, 1)), 3) << "merged with the chest's own";
    EXPECT_EQ(held->getItemCount(CInvItem(6, 1)), 3) << "the carried and the equipped";
    EXPECT_TRUE(carrier.getInventory().mItems.empty());
    EXPECT_TRUE(carrier.getEquipment()[6].isEmpty());
    EXPECT_TRUE(CGC::get()->mWorldState.mDistricts.empty()) << "no deposit for the loaded district";

    // The carrier is local, so its address has to leave the game's list before it goes out of
    // scope. Its script object, if one was made, is deleted while the carrier still exists.
    CGC::get()->mCharacters.clear();
    if (SimObject* proxy = carrier.getScriptObject())
        proxy->deleteObject();
    Con::evaluateText("deleteVariables(\"$Server::MissionFile\");");
}

/// A seer of a set sight distance, standing in the building the test says.
class Seer : public test::TestCharacter
{
public:
    std::int32_t getSightDistGrid() const override { return 4; }
    // Sets the building directly, so a test can pair any tile with any building, or with none by
    // passing null.
    void standIn(GameBuilding* building) { mBuilding = building; }
};

TEST_F(Containers, OnlyContainersWithinSightAndInTheSeersBuildingAreInReach)
{
    // A building over the tiles x 0..4 of the 10 x 10 map.
    test::SegmentBuilding house(Box3F(-5, -5, -1, 0, 5, 6));
    // The tiles (5, 5), (4, 5) and (1, 5): beside the house and in it.
    const Point3F places[] = {{0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {-3.5f, 0.5f, 0.0f}};
    std::vector<ItemContainer*> chests;
    for (const Point3F& at : places)
    {
        chests.push_back(place<ItemContainer>(nullptr, mData, at));
        const TilePoint tile = gGameMap->worldToTile(chests.back()->getWorldBox().getCenter());
        // Guards the setup: floor(0.5) + 5 = 5, floor(-0.5) + 5 = 4 and floor(-3.5) + 5 = 1. If
        // the map's origin moved, the distances in the cases below would no longer hold.
        ASSERT_EQ(tile.x, std::int32_t(std::floor(at.x)) + 5);
    }
    Seer seer;
    seer.setID(1);
    seer.setHP(10);
    seer.setPC(true);
    CGC::get()->mCharacters.push_back(&seer);
    // The reach is worked out for the controlled character, which is found by this id, so it has
    // to match the id set on the seer and the seer has to be in the list.
    CGC::get()->mControlledCharId = 1;
    struct Case
    {
        const char* what;
        TilePos at;
        bool inHouse;
        bool reach[3];
    };
    // The order of the cases counts, because each one starts from the reach the last one left. In
    // the first, the chests are 5, 4 and 1 tiles away. From (7, 5) they are 2, 3 and 6 away, so
    // chest 1 is refused only because of the building.
    const Case cases[] = {
        {"in the house: five tiles is beyond the sight of four", {0, 5, 0}, true, {false, true, true}},
        {"outside: three tiles, but in the house", {7, 5, 0}, false, {true, false, false}},
        // Follows a case that left chest 0 in reach: a change of floor takes it away.
        {"a floor up: three tiles, but on another floor", {7, 5, 1}, false, {false, false, false}},
        {"back on its floor", {7, 5, 0}, false, {true, false, false}},
    };
    for (const Case& c : cases)
    {
        // Tile and building are both set before the command below, which computes the reach from
        // where the seer stands at that moment.
        seer.setGridPosRaw(c.at);
        seer.standIn(c.inHouse ? house.get() : nullptr);
        // The game view computes the reach from the controlled character.
        Con::evaluateText("toggleEditorModeVCOs(0);");
        for (std::size_t i = 0; i < chests.size(); ++i)
        {
            EXPECT_EQ(chests[i]->mInReach, c.reach[i]) << c.what << ": chest " << i;
            EXPECT_EQ(chests[i]->isInteractive(), c.reach[i]) << c.what << ": chest " << i;
            EXPECT_EQ(chests[i]->isCollisionEnabled(), c.reach[i]) << "rays pass an unreachable chest";
        }
    }
    // The editor's view has every container in reach.
    Con::evaluateText("toggleEditorModeVCOs(1);");
    for (ItemContainer* chest : chests)
        EXPECT_TRUE(chest->isInteractive());
    // Each tile the player's character enters takes the reach along.
    seer.standIn(nullptr);
    // Unlike setGridPosRaw above, this move is expected to update the reach without a command.
    // From (8, 5) the chests are 3, 4 and 7 tiles away. Chest 1 is within sight, but the seer is
    // now in no building while that chest is in the house.
    seer.setPos({8, 5, 0}, false);
    EXPECT_TRUE(chests[0]->isInteractive());
    EXPECT_FALSE(chests[1]->isInteractive());
    EXPECT_FALSE(chests[2]->isInteractive());

    test::LogCapture log;
    // Without a seer there is nothing to measure from, so the call has to warn and return instead
    // of using the null pointer.
    gGameMap->updateContainerProximityCollisions(nullptr);
    EXPECT_TRUE(
        log.contains("Warning: CGameMap::updateContainerProximityCollisions - seer char is nullptr."));
    // The seer is local to this test, so neither its address nor its id may stay behind in the
    // game object.
    CGC::get()->mCharacters.clear();
    CGC::get()->mControlledCharId = -1;
}

/// A container's and a trap's server objects and their ghosts over the game
/// connection on 127.0.0.1.
class ContainerLoopback : public Containers
{
protected:
    ContainerLoopback()
    {
        // The script function has to exist before the client connects, because the server asks it
        // about each connection request.
        Con::evaluateText("function GameConnection::onConnectRequest(%this, %address) { return \"\"; }");
    }
    ~ContainerLoopback() override
    {
        // The weak reference is null if the client is already gone. A client that is left is
        // deleted here, in the destructor's body, while the loopback game is still alive; members
        // are destroyed only afterwards.
        if (SimObject* client = mClient.getPointer())
            client->deleteObject();
    }
    test::LoopbackGame mLoop;
    WeakRefPtr<GameConnection> mClient;
};

TEST_F(ContainerLoopback, UpdatesCrossTheRealConnectionWhole)
{
    ASSERT_TRUE(mLoop.opened());
    ItemContainer* chest = container("LoopChest", {{"contName", "Crate"}, {"containerLocked", "1"}, {"keyId", "12"},
                                                   {"TrapScript", "$t = 2;"}, {"OpenSoundDatablock", "thud"}});
    auto* trapData = new TrapObjectData();
    trapData->assignName("LoopTrapData");
    ASSERT_TRUE(trapData->assignId() && trapData->addToSim());
    // Given to mMade in the same way as the fixture's own datablocks, before a trap is placed with
    // it.
    mMade.emplace_back(trapData);
    TrapObject* trap = place<TrapObject>("LoopTrap", trapData, Point3F(3.5f, 3.5f, 0.0f),
                                         {{"discoverRadius", "2"}, {"FindPerception", "8"}, {"trapScript", "$x = 3;"}});
    // Fills mClient with the client's end of the connection and returns the server's end. Both are
    // needed to find the ghost of an object.
    GameConnection* toClient = mLoop.startGhostingClient(mClient);
    ASSERT_NE(toClient, nullptr);
    // Gives null until the ghost has arrived, which is why the waits below can use it as their
    // condition.
    const auto remote = [&](NetObject* object) { return test::LoopbackGame::ghostOf(toClient, mClient.getPointer(), object); };
    ASSERT_TRUE(mLoop.pumpUntil([&] { return remote(chest) && remote(trap); }));
    auto* remoteChest = dynamic_cast<ItemContainer*>(remote(chest));
    auto* remoteTrap = dynamic_cast<TrapObject*>(remote(trap));
    ASSERT_TRUE(remoteChest && remoteTrap);
    // Waiting is done in two steps: first for the ghosts to exist, then for one value of each to
    // arrive. The remaining fields are checked once after that.
    ASSERT_TRUE(mLoop.pumpUntil([&] { return remoteChest->mKeyId == 12 && remoteTrap->mTrap.findPerception == 8; }));
    EXPECT_STREQ(remoteChest->mContName.c_str(), "Crate");
    EXPECT_TRUE(remoteChest->isLocked());
    EXPECT_STREQ(remoteChest->mTrap.trapScript.c_str(), "$t = 2;");
    EXPECT_STREQ(remoteChest->mOpenSoundDatablock.c_str(), "thud");
    EXPECT_STREQ(remoteTrap->mTrap.trapScript.c_str(), "$x = 3;");
    // The trap's box comes from discoverRadius 2, so it reaches from -2 to 2 on each axis. The
    // ghost must arrive at the same size.
    EXPECT_EQ(remoteTrap->getObjBox(), Box3F(-2, -2, -2, 2, 2, 2));

    chest->unlock();
    trap->mTrap.isTrapped = false;
    // The flag was written straight to the member, which tells the network nothing, so syncTraps
    // has to send it. unlock() needs no such call.
    trap->syncTraps();
    ASSERT_TRUE(mLoop.pumpUntil([&] { return !remoteChest->isLocked() && !remoteTrap->isArmed(); }));
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}
} // namespace container_test

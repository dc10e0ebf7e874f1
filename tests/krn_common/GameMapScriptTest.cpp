// The map's script functions: passability, render states, live object ids,
// roof hiding and the tile dump.
#include <gtest/gtest.h>

#include <string>

#include "buildingFixture.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/simGroup.h"
#include "krn_common/gameMap.h"
#include "scene/sceneObject.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace game_map_script_test
{
std::string evaluated(const char* text)
{
    // The text is copied into a std::string before the temporary console value goes away at the
    // end of the statement.
    return Con::evaluateText(text).getText();
}

std::size_t rangeReports(const test::LogCapture& log)
{
    // Counts the reports, since a plain contains check could not tell one report from thousands.
    // rfind from position 0 matches at the start of the line only.
    std::size_t reports = 0;
    for (const test::LoggedLine& line : log.lines())
        reports += line.text.rfind("Error: CGameMap::checkRange", 0) == 0 ? 1 : 0;
    return reports;
}

TEST(GameMapScript, PassabilityIsBlockedAndFreedByScript)
{
    test::BuildingWorld world;
    gGameMap->setTilePassable(3, 4, 0, true);
    (void)Con::evaluateText("setPassability(3, 4, 0, false);");
    // Blocking by script writes a special occupant id and leaves the tile's passable flag alone,
    // which is why the mode that ignores occupants still answers 1 below.
    EXPECT_EQ(gGameMap->getTileOccupantId(3, 4, 0), CGameMap::ScriptBlockedId);
    EXPECT_EQ(evaluated("return getPassability(3, 4, 0);"), "0");
    gGameMap->setPassabilityTestingMode(CGameMap::PassTestIgnoreOccupants);
    EXPECT_EQ(evaluated("return getPassability(3, 4, 0);"), "1");
    // The mode belongs to the map and not to a call, so it is put back before going on.
    gGameMap->setPassabilityTestingMode(CGameMap::PassTestDefault);
    (void)Con::evaluateText("setPassability(3, 4, 0, \"TRUE\");");
    // The word "TRUE" is accepted as true in capitals, and freeing the tile resets its occupant
    // id.
    EXPECT_EQ(gGameMap->getTileOccupantId(3, 4, 0), CGameMap::FreeId);
}

TEST(GameMapScript, GroupPassabilityCoversTheRectangleBetweenItsCorners)
{
    // The corners come in descending order and the floor as 0.7, so the function has to sort the
    // corners and cut the floor to 0. The final 0 means blocked.
    test::BuildingWorld world;
    (void)Con::evaluateText("setGroupPassability(5, 5, 3, 2, 0.7, 0);");
    std::string blocked;
    // The scan reaches one tile past the rectangle on each side, so spilling over an edge would
    // show up in the string.
    for (std::int32_t x = 2; x <= 6; ++x)
        for (std::int32_t y = 1; y <= 6; ++y)
            if (gGameMap->getTileOccupantId(x, y, 0) == CGameMap::ScriptBlockedId)
                blocked += std::to_string(x) + std::to_string(y) + " ";
    // Each pair is x then y: x from 3 to 5 and y from 2 to 5, both ends included, makes 12 tiles.
    EXPECT_EQ(blocked, "32 33 34 35 42 43 44 45 52 53 54 55 ");

    // A corner off the map: the tiles on it are set, the rest reported once
    // and never walked.
    test::LogCapture log;
    (void)Con::evaluateText("setGroupPassability(-1, 0, 3, 0, 0, false);");
    // The corner -1 acts as a very large value and not as one below 3: tiles 3 and 63 are blocked
    // while 2 stays free.
    EXPECT_EQ(gGameMap->getTileOccupantId(63, 0, 0), CGameMap::ScriptBlockedId);
    EXPECT_EQ(gGameMap->getTileOccupantId(3, 0, 0), CGameMap::ScriptBlockedId);
    EXPECT_EQ(gGameMap->getTileOccupantId(2, 0, 0), CGameMap::FreeId);
    EXPECT_EQ(rangeReports(log), 1u);

    log.clear();
    (void)Con::evaluateText("setGroupPassability(0, 0, 63, 63, 9, false);");
    // Nothing is written on any floor when the floor is wrong, and the 64 x 64 tiles asked for
    // still give a single report.
    EXPECT_EQ(gGameMap->getTileOccupantId(10, 10, 0), CGameMap::FreeId);
    EXPECT_EQ(rangeReports(log), 1u) << "a floor off the map is one report";
}

TEST(GameMapScript, RenderStatesSwitchSceneObjectsAndRecordGroups)
{
    test::BuildingWorld world;
    auto* lamp = world.keep(new SceneObject());
    lamp->assignName("RenderStateLamp");
    ASSERT_TRUE(lamp->addToSim());
    auto* group = world.keep(new SimGroup());
    group->assignName("RenderStateGroup");
    ASSERT_TRUE(group->addToSim());
    // The member has no name of its own, so a script call could change it only by way of its
    // group.
    auto* member = world.keep(new SceneObject());
    ASSERT_TRUE(member->addToSim());
    group->addObject(member);

    (void)Con::evaluateText("setObjectRenderState(RenderStateLamp, false);"
                            "setObjectRenderState(RenderStateGroup, 0);"
                            "setObjectRenderState(RenderStateNobody, 1);");
    EXPECT_FALSE(lamp->isRenderEnabled());
    EXPECT_TRUE(member->isRenderEnabled()) << "a group's members are left to hideObjects";
    EXPECT_EQ(evaluated("return getObjectRenderState(RenderStateLamp);"), "0");
    // For a group the call records a state without touching the members, so the group answers 0
    // while its member still renders.
    EXPECT_EQ(evaluated("return getObjectRenderState(RenderStateGroup);"), "0");
    {
        test::LogCapture log;
        // An unknown name also answers 0; the warning is what tells it from an object that was
        // switched off.
        EXPECT_EQ(evaluated("return getObjectRenderState(RenderStateNobody);"), "0");
        EXPECT_TRUE(log.contains(
            "Warning: CGameMap::getObjectRenderState - render state for RenderStateNobody is not defined."));
    }
    (void)Con::evaluateText("setObjectRenderState(RenderStateLamp, true);"
                            "removeObjectRenderState(RenderStateGroup);"
                            "removeObjectRenderState(RenderStateNever);");
    EXPECT_TRUE(lamp->isRenderEnabled());
    test::LogCapture log;
    EXPECT_EQ(evaluated("return getObjectRenderState(RenderStateGroup);"), "0");
    EXPECT_TRUE(log.contains(
        "Warning: CGameMap::getObjectRenderState - render state for RenderStateGroup is not defined."));
    // The lamp's record remains, since switching it back on does not remove it. The group's was
    // removed, and the names that match no object never added one, neither by setting nor by
    // asking.
    EXPECT_EQ(CGameMap::objectRenderStates().size(), 1u);
}

TEST(GameMapScript, NamesKeepANaturalOrder)
{
    const CGameMap::NaturalNameLess less;
    // Digits compare as numbers, so 2 comes before 10. Spaces are passed over, a shorter name
    // precedes its extension, digits precede letters, and capitals precede small letters.
    const char* ordered[] = {"Lamp2", "Lamp 10", "Lamp10b", "Lampa", "lamp1"};
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i)
    {
        SCOPED_TRACE(ordered[i]);
        EXPECT_TRUE(less(String(ordered[i]), String(ordered[i + 1])));
        // Both directions are checked, because sorted containers need an order that never holds
        // both ways.
        EXPECT_FALSE(less(String(ordered[i + 1]), String(ordered[i])));
    }
    // Names that differ only by a space must still be ordered one way or the other; if they
    // compared equal, a container keyed by this order would treat them as one name.
    EXPECT_TRUE(less(String("Lamp10"), String("Lamp 10")) != less(String("Lamp 10"), String("Lamp10")));
}

TEST(GameMapScript, ObjectIdsOfAClassAndTheRoofs)
{
    test::BuildingWorld world;
    GameBuildingData* data = world.datablock(test::floorDisplayMeshes(1), {});
    GameBuilding* first = world.place(data, Point3F(0, 0, 0));
    GameBuilding* second = world.place(data, Point3F(20, 0, 0));
    // Never added to the simulation, so its id must not appear in the lists below.
    GameBuilding unregistered;
    // Every id is followed by a space, the last one included.
    const std::string ids = std::to_string(first->getId()) + " " + std::to_string(second->getId()) + " ";
    EXPECT_EQ(evaluated("return getMapObjIds(GameBuilding);"), ids);
    EXPECT_EQ(evaluated("return getMapObjIds(Building);"), ids) << "part of the class name";
    EXPECT_EQ(evaluated("return getMapObjIds(NoSuchClassAnywhere);"), "");

    // Declared for the engine interface as "String getMapObjIds(String obj_type)".
    const ConsoleConstructor* record = ConsoleConstructor::getFirst();
    // A record without a class name is a plain function. The name is tested for null first, since
    // building a std::string from null is undefined.
    while (record && !(record->mClassName == nullptr && record->mFuncName &&
                       std::string(record->mFuncName) == "getMapObjIds"))
        record = record->mNext;
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->mHeader, nullptr);
    EXPECT_STREQ(record->mHeader->mReturnType, "String");
    EXPECT_STREQ(record->mHeader->mArguments, "(String obj_type)");
    EXPECT_STREQ(record->mHeader->mDefaultArgs, "");

    const test::FunctionExport<const char16_t*(const char16_t*)> exported("fngetMapObjIds");
    ASSERT_NE(exported, nullptr);
    // The engine flag is global, so it is raised for the exported call alone and then put back to
    // what it was.
    const bool wasInitialized = EngineAPI::isEngineInitialized();
    EngineAPI::setEngineInitialized(true);
    EXPECT_EQ(test::fromUtf16(exported(u"GameBuilding")), ids);
    EngineAPI::setEngineInitialized(wasInitialized);

    EXPECT_FALSE(first->isMeshHidden(0));
    // The dirty bits are cleared first, so that the hidden-mesh bit found below can only come from
    // hiding the roofs.
    first->clearDirtyBits(first->getDirtyMask());
    (void)Con::evaluateText("apmsHideRoofs();");
    EXPECT_TRUE(first->isMeshHidden(0));
    EXPECT_TRUE(second->isMeshHidden(0));
    EXPECT_NE(first->getDirtyMask() & ShapeBase::MeshHiddenBit, 0u);
}

TEST(GameMapScript, ATileDumpListsEveryFloor)
{
    test::BuildingWorld world;
    gGameMap->setGridSize(4, 4, 2);
    // Only layer 1 gets a height and becomes passable; layer 0 keeps the values of a new grid, 0
    // and not passable.
    gGameMap->setFloorHeight(1, 2, 1, 3.5f);
    gGameMap->setTilePassable(1, 2, 1, true);
    test::LogCapture log;
    gGameMap->dumpTile(1, 2);
    std::string text;
    for (const test::LoggedLine& line : log.lines())
        text += line.text + "\n";
    // The world position is the tile's centre: on a grid 4 wide, tile 1 gives 1 - 2 + 0.5 = -0.5
    // and tile 2 gives 0.5.
    EXPECT_EQ(text, "Warning: //------Tile dump-----//\n"
                    "Warning: Tile grid pos:     (1, 2)\n"
                    "Warning: Tile world pos:     (-0.500000, 0.500000)\n"
                    "Warning: Tile height:  (layer 0) 0.000000\n"
                    "Warning: Tile pass:    0\n"
                    "Warning: Tile height:  (layer 1) 3.500000\n"
                    "Warning: Tile pass:    1\n"
                    "Warning: //-----End of dump----//\n");
    log.clear();
    // Column 4 is the first one off a grid 4 wide; the dump then prints nothing at all, not even a
    // range error.
    gGameMap->dumpTile(4, 0);
    EXPECT_TRUE(log.lines().empty());
}
} // namespace game_map_script_test

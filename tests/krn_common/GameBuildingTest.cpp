// The building's floor display, its floor object groups, its per-floor ray
// test and the map's look-up of the building under a point.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "buildingFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/simGroup.h"
#include "gfx/immediatePrim.h"
#include "krn_common/gameBuilding.h"
#include "krn_common/virtualShapes.h"
#include "scene/sceneObject.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "support/segmentBuilding.h"

namespace game_building_test
{
using test::BuildingMesh;
using test::BuildingNode;

// The result is copied into a string before the temporary console value that holds its text is
// destroyed.
std::string evaluatedText(const char* text)
{
    return Con::evaluateText(text).getText();
}

/// Mesh object indices of floorDisplayMeshes: the roof, then per floor
/// number n base, interior and exterior.
constexpr std::int32_t kRoof = 0;
// Floor numbers count from 1 because mesh 0 is the roof. For n 2 and part 1 the index is 1 + 3 + 1
// = 5, the interior of the second floor. The formula has to match the mesh order of
// floorDisplayMeshes.
std::int32_t partMesh(std::int32_t n, std::int32_t part)
{
    return 1 + (n - 1) * 3 + part;
}

/// "R" then per floor three letters: B, I, E when shown, '-' when hidden.
std::string displayOf(const GameBuilding& building, std::int32_t floors)
{
    std::string text = building.isMeshHidden(kRoof) ? "-" : "R";
    // The caller passes the number of floors the shape was built with: 3 floors read meshes 0 to
    // 9, and a larger count would ask for meshes beyond them.
    for (std::int32_t n = 1; n <= floors; ++n)
    {
        text += ' ';
        for (std::int32_t part = 0; part < 3; ++part)
            text += building.isMeshHidden(partMesh(n, part)) ? '-' : "BIE"[part];
    }
    return text;
}

TEST(GameBuilding, ShowingAFloorHidesTheRoofAndTheFloorsAbove)
{
    test::BuildingWorld world;
    GameBuilding* building = world.place(world.datablock(test::floorDisplayMeshes(3), {}), Point3F(0, 0, 0));
    // With the whole building on display the interiors stay hidden, hence the dash between B and
    // E.
    EXPECT_EQ(displayOf(*building, 3), "R B-E B-E B-E") << "added showing the whole building";
    EXPECT_FALSE(building->isFloorDisplayActive());

    // The number is the floor plus one, which leaves 0 to mean the whole building.
    struct Case
    {
        std::int32_t floor;
        const char* display;
        std::int32_t number;
    };
    // The cases run on one building without a reset, so each starts from the display the last one
    // left. Floor 1 is number 2: floor number 1 below it keeps base and exterior, number 2 also
    // shows its interior and number 3 is hidden. Floor 5 lies above all three, so only the roof
    // goes. Floor -2 gives number -1, below every floor, and nothing is left.
    const Case cases[] = {
        {1, "- B-E BIE ---", 2},
        {0, "- BIE --- ---", 1},
        {5, "- B-E B-E B-E", 6},
        {-2, "- --- --- ---", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.floor);
        building->showFloor(c.floor);
        EXPECT_EQ(displayOf(*building, 3), c.display);
        EXPECT_EQ(building->getCurrentFloorNumber(), c.number);
        EXPECT_EQ(building->getShownFloor(), c.number - 1);
    }

    // A repeated call changes no mesh and asks for no update.
    building->showFloor(1);
    // The call before this one does change meshes, since the last case hid them all. Its dirty
    // bits are cleared so that the check below sees the second call alone.
    building->clearDirtyBits(building->getDirtyMask());
    building->showFloor(1);
    EXPECT_EQ(building->getDirtyMask() & ShapeBase::MeshHiddenBit, 0u);
    // The repeated call still moves the current number into the previous one: it reads 2, not the
    // -1 of the last case.
    EXPECT_EQ(building->getPreviousFloorNumber(), 2);

    building->showAllFloors();
    EXPECT_EQ(displayOf(*building, 3), "R B-E B-E B-E");
    EXPECT_EQ(building->getShownFloor(), -1);

    // floor + 1 would overflow: refused, the display stays.
    test::LogCapture log;
    building->showFloor(INT_MAX);
    EXPECT_TRUE(log.contains("Warning: GameBuilding::showFloor - floor 2147483647 is out of range."));
    // The 0 comes from showAllFloors above, so the refused call has left the number as it was.
    EXPECT_EQ(building->getCurrentFloorNumber(), 0);
}

TEST(GameBuilding, OnlyNamesBeginningWithRoofAreTheRoof)
{
    test::BuildingWorld world;
    const Box3F box(-1, -1, 0, 1, 1, 1);
    // The four meshes sit at indices 0 to 3: one name too short, one that merely begins with ROOF,
    // one in lower case and one on a floor beyond those the display handles.
    GameBuilding* building = world.place(
        world.datablock({{"ROO", box}, {"ROOFTOP_2", box}, {"roof", box}, {"FLOOR5_BASE1_", box}}, {}),
        Point3F(0, 0, 0));
    building->showFloor(0);
    EXPECT_FALSE(building->isMeshHidden(0));
    EXPECT_TRUE(building->isMeshHidden(1));
    EXPECT_FALSE(building->isMeshHidden(2));
    EXPECT_FALSE(building->isMeshHidden(3)) << "a fifth floor takes no part";
    // The FLOOR5 mesh is not counted either, so the building has no floors to display although a
    // name carries a floor number.
    EXPECT_EQ(building->countDisplayFloors(), 0);
}

TEST(GameBuilding, TheScriptMethodShowsAFloorOrTheWholeBuilding)
{
    test::BuildingWorld world;
    GameBuilding* building = world.place(world.datablock(test::floorDisplayMeshes(2), {}), Point3F(0, 0, 0),
                                         "ScriptShownBuilding");
    (void)Con::evaluateText("ScriptShownBuilding.showFloor(1);");
    EXPECT_EQ(building->getShownFloor(), 1);
    (void)Con::evaluateText("ScriptShownBuilding.showFloor(-1);");
    // Floor -1 becomes number 0, the whole building, so a script can end the floor display through
    // the same method.
    EXPECT_FALSE(building->isFloorDisplayActive());
}

TEST(GameBuilding, SelectingItInTheOpenEditorOpensTheFloorUnhider)
{
    test::BuildingWorld world;
    GameBuilding* building = world.place(world.datablock(test::floorDisplayMeshes(1), {}), Point3F(0, 0, 0));
    (void)Con::evaluateText(
        "new ScriptObject(Canvas) { class = \"SelectionCanvas\"; };"
        "function SelectionCanvas::pushDialog(%this, %dialog) { $dialogs = $dialogs @ \"+\" @ %dialog; }"
        "function SelectionCanvas::popDialog(%this, %dialog) { $dialogs = $dialogs @ \"-\" @ %dialog; }"
        "$dialogs = \"\";");
    // The editor flag is not set yet, so this selection must not push the dialog.
    building->onSelected();
    (void)Con::evaluateText("$editorIsOpened = true;");
    building->onSelected();
    building->onUnselected();
    // The script methods append to one text, which keeps the order of the calls: a single push
    // from the second selection, then the pop. A push from the first selection would show as an
    // extra plus entry.
    EXPECT_EQ(evaluatedText("return $dialogs;"), "+BuildingFloorUnhider-BuildingFloorUnhider");
    (void)Con::evaluateText("Canvas.delete(); $editorIsOpened = false;");
}

// ---- Floor object groups ------------------------------------------------------------

/// A building named name with an interior or exterior group of floor
/// groups, each holding one scene object, under "BuildingFloorsInfo".
class FloorGroups
{
public:
    FloorGroups(test::BuildingWorld& world, const char* name, const char* groupSuffix,
                const std::vector<std::int32_t>& floors)
        : mWorld(world)
    {
        // The building and its group are tied by name: InteriorHouse goes with
        // InteriorHouse_InteriorObjects. The constructor only sets up the objects; the tests link
        // them afterwards, through the map or the setters.
        mBuilding = world.place(world.datablock(test::floorDisplayMeshes(4), {}), Point3F(0, 0, 0), name);
        mInfo = world.keep(new SimGroup());
        mInfo->assignName("BuildingFloorsInfo");
        EXPECT_TRUE(mInfo->addToSim());
        mGroup = world.keep(new BuildingObjects());
        mGroup->assignName((std::string(name) + groupSuffix).c_str());
        EXPECT_TRUE(mGroup->addToSim());
        mInfo->addObject(mGroup);
        for (std::int32_t floor : floors)
        {
            auto* floorGroup = world.keep(new BuildingFloorObjects());
            // The floor is set before the group joins the simulation and its parent. The value -1
            // stands for the group shown with the whole building.
            floorGroup->floor = floor;
            EXPECT_TRUE(floorGroup->addToSim());
            mGroup->addObject(floorGroup);
            auto* object = world.keep(new SceneObject());
            EXPECT_TRUE(object->addToSim());
            floorGroup->addObject(object);
            mObjects.push_back(object);
        }
    }

    /// Per floor group '+' shown, '-' hidden; 'x' when shown but excluded
    /// from ray casts or hidden and not excluded.
    std::string states() const
    {
        // The excluded list belongs to the shared ray cast state, not to this building, so it is
        // read afresh on each call.
        const std::vector<std::uint32_t>& excluded = RayCastState::get()->mExcludedIds;
        std::string text;
        for (const SceneObject* object : mObjects)
        {
            // The id has to be listed exactly once. An object entered twice counts as not listed,
            // so a hidden one then reads 'x'.
            const bool listed = std::count(excluded.begin(), excluded.end(), object->getId()) == 1;
            // A rendered object must be absent from the list and a hidden one present; only these
            // two pairs give a plain sign.
            text += object->isRenderEnabled() == !listed ? (object->isRenderEnabled() ? '+' : '-') : 'x';
        }
        return text;
    }
    /// Shows every object and empties the excluded list, so that a group an
    /// update leaves alone reads '+'.
    void touchNothingYet()
    {
        // The objects are changed directly and not through the building, so the building keeps its
        // record of the last floor change, which the next update works from.
        for (SceneObject* object : mObjects)
            object->setRenderEnabled(true);
        RayCastState::get()->mExcludedIds.clear();
    }

    test::BuildingWorld& mWorld;
    GameBuilding* mBuilding = nullptr;
    SimGroup* mInfo = nullptr;
    BuildingObjects* mGroup = nullptr;
    // Holds one object per floor group in the order of the constructor's floors, so character i of
    // states() belongs to floors[i].
    std::vector<SceneObject*> mObjects;
};

TEST(GameBuilding, InteriorGroupsShowOnlyTheShownFloor)
{
    test::BuildingWorld world;
    FloorGroups groups(world, "InteriorHouse", "_InteriorObjects", {0, 1, 2, -1});
    // Looks up the groups by name and links both sides, which the three checks after it confirm.
    // The group's role is settled here too.
    gGameMap->bindBuildingObjectGroups();
    EXPECT_EQ(groups.mBuilding->getInteriorObjectsGroup(), groups.mGroup);
    EXPECT_EQ(groups.mGroup->getBuilding(), groups.mBuilding);
    EXPECT_TRUE(groups.mGroup->isInterior());
    EXPECT_EQ(groups.states(), "---+") << "the whole building shows the -1 group only";

    groups.mBuilding->showFloor(1);
    EXPECT_EQ(groups.states(), "-+--");

    // markFloorDirty of a floor no group has refreshes nothing else.
    groups.touchNothingYet();
    (void)Con::evaluateText("InteriorHouse.markFloorDirty(7);");
    EXPECT_EQ(groups.mBuilding->getDirtyFloors(), std::vector<std::int32_t>{7});
    // The update takes the dirty floors and empties the list. Floor 7 matches no group, so what
    // changes comes from the last switch, from the whole building to floor 1.
    groups.mBuilding->updateInteriorObjects();
    // The groups of floors 0 and 2 keep the plus they were given. Those of floor 1 and of -1 took
    // part in the last switch and are set again, shown and hidden.
    EXPECT_EQ(groups.states(), "+++-") << "the floors of the last change are touched again";
    EXPECT_TRUE(groups.mBuilding->getDirtyFloors().empty());

    groups.touchNothingYet();
    (void)Con::evaluateText("InteriorHouse.refreshFloorObjects();");
    // A full refresh handles the groups of floors 0 and 2 as well, which the update before it had
    // left alone.
    EXPECT_EQ(groups.states(), "-+--");
}

TEST(GameBuilding, ExteriorGroupsShowTheShownFloorAndTheFloorsBelow)
{
    test::BuildingWorld world;
    FloorGroups groups(world, "ExteriorHouse", "_ExteriorObjects", {0, 1, 2, 3, 4, 5});
    gGameMap->bindBuildingObjectGroups();
    EXPECT_FALSE(groups.mGroup->isInterior());
    EXPECT_EQ(groups.states(), "++++++");

    struct Step
    {
        // Chosen as the opposite of the change expected, true where a step hides groups and false
        // where it shows them, so that the touched groups stand out.
        bool before;
        std::int32_t floor;
        const char* rendered;
    };
    // Before each step every object is set to `before`, so the groups a step
    // leaves alone keep that state.
    const Step steps[] = {
        {true, 1, "++----"},   // whole building to number 2 hides 2..5
        {false, 2, "--+---"},  // number 2 up to 3 shows 2
        {true, 0, "+--+++"},   // number 3 down to 1 hides 1 and 2
        {false, 2, "-++---"},  // number 1 up to 3 shows 1 and 2
        {false, -1, "---+++"}, // number 3 to the whole building shows 3..5
    };
    // The steps build on each other: the groups a step touches depend on the floor the step before
    // it left shown, so their order matters.
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.floor);
        for (SceneObject* object : groups.mObjects)
            object->setRenderEnabled(step.before);
        if (step.floor == -1)
            groups.mBuilding->showAllFloors();
        else
            groups.mBuilding->showFloor(step.floor);
        // Only the render flag is read. The loop above does not reset the excluded list, so
        // states() would report 'x' for groups the step left alone.
        std::string rendered;
        for (const SceneObject* object : groups.mObjects)
            rendered += object->isRenderEnabled() ? '+' : '-';
        EXPECT_EQ(rendered, step.rendered);
    }
}

TEST(GameBuilding, GroupsAndBuildingsLetGoOfEachOther)
{
    test::BuildingWorld world;
    FloorGroups groups(world, "GroupedHouse", "_InteriorObjects", {0});
    test::LogCapture log;
    (void)Con::evaluateText("GroupedHouse.setInteriorObjectsGroup(nothing);");
    EXPECT_TRUE(log.contains("Warning: cGameBuildingsetInteriorObjectsGroup - invalid object."));
    EXPECT_EQ(groups.mBuilding->getInteriorObjectsGroup(), nullptr);

    (void)Con::evaluateText("GroupedHouse.setExteriorObjectsGroup(GroupedHouse_InteriorObjects);");
    // The group's name ends in _InteriorObjects, yet it is now an exterior group: the setter used
    // decides the role, not the name.
    EXPECT_EQ(groups.mBuilding->getExteriorObjectsGroup(), groups.mGroup);
    EXPECT_FALSE(groups.mGroup->isInterior());

    // A group replaced lets go of the building.
    auto* other = world.keep(new BuildingObjects());
    EXPECT_TRUE(other->addToSim());
    groups.mBuilding->setExteriorObjectsGroup(other);
    EXPECT_EQ(groups.mGroup->getBuilding(), nullptr);

    // A group deleted leaves the building without it; a building deleted
    // leaves its group without it.
    other->deleteObject();
    EXPECT_EQ(groups.mBuilding->getExteriorObjectsGroup(), nullptr);
    // The group was let go when the other one replaced it, so it can be taken on again, this time
    // as the interior group.
    groups.mBuilding->setInteriorObjectsGroup(groups.mGroup);
    (void)Con::evaluateText("GroupedHouse_InteriorObjects.setBuilding(nothing);");
    EXPECT_EQ(groups.mGroup->getBuilding(), nullptr);
    // Clearing the link from the group's side is one-way: the building still holds the group. The
    // setBuilding call below restores the group's half.
    EXPECT_EQ(groups.mBuilding->getInteriorObjectsGroup(), groups.mGroup);
    groups.mGroup->setBuilding(groups.mBuilding);
    // The only group is for floor 0, so showing floor 1 hides its object and puts it on the
    // excluded list.
    groups.mBuilding->showFloor(1);
    (void)Con::evaluateText("GroupedHouse.refreshFloorObjects();");
    // The list must hold something before the deletion, or finding it empty afterwards would prove
    // nothing.
    EXPECT_FALSE(RayCastState::get()->mExcludedIds.empty());
    groups.mBuilding->deleteObject();
    EXPECT_EQ(groups.mGroup->getBuilding(), nullptr);
    EXPECT_TRUE(RayCastState::get()->mExcludedIds.empty()) << "removal takes its objects out of the list";
}

// ---- Ray test and look-up ---------------------------------------------------------------

/// Floors 0..4 as slabs 8 wide at z 3f .. 3f + 0.2, as collision meshes or
/// as floor segments.
GameBuildingData* layeredBuilding(test::BuildingWorld& world, bool meshes)
{
    std::vector<BuildingMesh> slabs;
    std::vector<BuildingNode> nodes;
    for (std::int32_t f = 0; f < 5; ++f)
    {
        // Floor 4 spans z 12 to 12.2, so a ray from above meets it at 12.2. The names count from
        // 1, so this floor is FLOOR5.
        const float z = float(f) * 3.0f;
        const std::string n = std::to_string(f + 1);
        if (meshes)
        {
            // A collision mesh is found through a node of the same name, so each slab needs both
            // entries.
            slabs.push_back({"HBF_FLOOR" + n + "_NUM1", Box3F(-4, -4, z, 4, 4, z + 0.2f)});
            nodes.push_back({"HBF_FLOOR" + n + "_NUM1", Point3F(0, 0, z)});
        }
        else
        {
            // The two points are opposite corners of the slab, so the segment covers the same box
            // as the mesh and both layouts can share the expected heights.
            nodes.push_back({"VFT_FLOOR" + n + "_NUM1_START", Point3F(-4, -4, z)});
            nodes.push_back({"VFT_FLOOR" + n + "_NUM1_END", Point3F(4, 4, z + 0.2f)});
        }
    }
    // The object box spans the slabs either way.
    slabs.push_back({"ROOF", Box3F(-4, -4, 14, 4, 4, 14.5f)});
    // The roof carries no collision prefix. It widens the object box, and rays pass through it.
    return world.datablock(slabs, nodes);
}

TEST(GameBuilding, RaysTestEveryFloorOrTheShownOneWhileExcluding)
{
    for (const bool meshes : {false, true})
    {
        SCOPED_TRACE(meshes ? "meshes" : "segments");
        test::BuildingWorld world;
        GameBuildingData* data = layeredBuilding(world, meshes);
        ASSERT_EQ(data->mCollisionType,
                  meshes ? GameBuildingData::CollisionMeshes : GameBuildingData::CollisionSegments);
        GameBuilding* building = world.place(data, Point3F(0, 0, 0));
        RayCastState* rays = RayCastState::get();
        // One table serves both layouts: meshPlace is checked for meshes, floor for segments.
        struct Case
        {
            bool excluding;
            std::int32_t shown;
            float hitZ;
            /// The floor hit; the mesh's place in the list of meshes cast.
            std::int32_t floor;
            // Counts only the meshes that were cast: floor 1 tested alone is at place 0, while
            // floor 4 among all five is at place 4.
            std::int32_t meshPlace;
        };
        // From z 20 straight down through the roof.
        const Case cases[] = {
            {false, 0, 12.2f, 4, 4},
            {true, 1, 3.2f, 1, 0},
            {true, -1, 12.2f, 4, 4},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.shown);
            if (c.shown == -1)
                building->showAllFloors();
            else
                building->showFloor(c.shown);
            rays->mExcludingCast = c.excluding;
            RayHitInfo hit;
            const Point3F start(0.5f, 0.5f, 20.0f);
            const Point3F end(0.5f, 0.5f, -5.0f);
            ASSERT_TRUE(building->intersectRay(start, end, &hit));
            EXPECT_EQ(hit.object, building);
            // The hit is a fraction of the ray, here 25 long: height 12.2 means t = 7.8 / 25 =
            // 0.312.
            EXPECT_NEAR(start.z + (end.z - start.z) * hit.t, c.hitZ, 1e-4f);
            // The hit names the part of the building that was met.
            if (meshes)
                EXPECT_EQ(hit.partIndex, c.meshPlace);
            else
            {
                EXPECT_EQ(hit.partIndex, 0) << "the first segment of its floor";
                EXPECT_TRUE(hit.partIsFloor);
                EXPECT_EQ(hit.partFloor, c.floor);
            }
        }
        // The flag is shared state that outlives this test, so it is put back. It also makes the
        // miss below a test of all floors, at x 10 where the slabs end at 4.
        rays->mExcludingCast = false;
        RayHitInfo miss;
        EXPECT_FALSE(building->intersectRay(Point3F(10, 10, 20), Point3F(10, 10, -5), &miss));
    }
}

TEST(GameBuilding, ABuildingWithoutADatablockHasNoBoxesAndIsNeverHit)
{
    test::BuildingWorld world;
    GameBuilding bare;
    // The box lies across the ray cast below, so the miss comes from the missing datablock and not
    // from the ray passing by.
    bare.setObjBox(Box3F(-1, -1, -1, 1, 1, 1));
    test::LogCapture log;
    VirtualShapes shapes;
    bare.generateVirtualShapes(shapes, 0, true);
    EXPECT_EQ(shapes.size(), 0u);
    EXPECT_TRUE(log.contains("Error: GameBuilding::generateVirtualShapes - datablock missing."));
    RayHitInfo hit;
    EXPECT_FALSE(bare.intersectRay(Point3F(0, 0, 5), Point3F(0, 0, -5), &hit));
}

TEST(GameBuilding, VirtualShapesAreWorldBoxesWallsFirstPerFloor)
{
    test::BuildingWorld world;
    GameBuildingData* data = world.datablock({}, {{"VWT_FLOOR1_NUM0_START", Point3F(1, 1, 0)},
                                                  {"VWT_FLOOR1_NUM0_END", Point3F(0, 2, 3)},
                                                  {"VFT_FLOOR1_NUM0_START", Point3F(0, 0, 0)},
                                                  {"VFT_FLOOR1_NUM0_END", Point3F(2, 2, 0.1f)},
                                                  {"VFT_FLOOR3_NUM4_START", Point3F(1, 1, 6)},
                                                  {"VFT_FLOOR3_NUM4_END", Point3F(1, 1, 6)}});
    GameBuilding* building = world.place(data, Point3F(10, 20, 0));
    const VirtualShapes all = building->buildAllVirtualShapes();
    ASSERT_EQ(all.size(), 3u);
    const VirtualShape& wall = *all.getShape(0);
    EXPECT_EQ(wall.isFloor, 0);
    // The wall's start has the larger x, 1 against 0, so the corners are sorted per axis before
    // the position is added: 0 + 10 and 1 + 20 give the minimum 10, 21.
    EXPECT_EQ(wall.box.minExtents, Point3F(10, 21, 0));
    EXPECT_EQ(wall.box.maxExtents, Point3F(11, 22, 3));
    EXPECT_EQ(all.getShape(1)->isFloor, 1);
    const VirtualShape& point = *all.getShape(2);
    EXPECT_EQ(point.floor, 2);
    // The index is the place among the segments of its floor, not the number in the node name,
    // which is 4 here.
    EXPECT_EQ(point.index, 0);
    EXPECT_EQ(point.box.minExtents, point.box.maxExtents) << "equal ends give a box of no size";
    EXPECT_EQ(building->buildFloorVirtualShapes(1).size(), 0u);
}

TEST(GameBuilding, TheMapFindsTheBuildingWhoseFloorIsUnderThePoint)
{
    test::BuildingWorld world;
    // The floor heights are 3 apart, so a point at z 1 belongs to floor 0 and one at z 4 to floor
    // 1.
    for (std::int32_t f = 0; f < 5; ++f)
        gGameMap->setHeightToAll(f, float(f) * 3.0f);
    // Floor 1 only covers the half x < 0.
    GameBuildingData* data = world.datablock(
        {{"HBF_FLOOR1_NUM1", Box3F(-4, -4, 0, 0, 4, 0.2f)}, {"ROOF", Box3F(-4, -4, 14, 4, 4, 14.5f)}},
        {{"HBF_FLOOR1_NUM1", Point3F(0, 0, 0)}});
    GameBuilding* building = world.place(data, Point3F(0, 0, 0));
    EXPECT_EQ(gGameMap->findBuildingAtPoint(Point3F(-2, 0, 1)), building);
    EXPECT_EQ(gGameMap->findBuildingAtPoint(Point3F(2, 0, 1)), nullptr) << "no floor mesh under the point";
    EXPECT_EQ(gGameMap->findBuildingAtPoint(Point3F(-2, 0, 4)), nullptr) << "floor 1 has no collision";
    EXPECT_EQ(gGameMap->findBuildingAtPoint(Point3F(-2, 0, 1), true), nullptr) << "no client building";

    test::SegmentBuilding boxed(Box3F(10, 10, 0, 12, 12, 6));
    EXPECT_EQ(gGameMap->findBuildingAtPoint(Point3F(11, 11, 4)), boxed.get());
    // The box ends at x 12, and a point exactly on that face does not count as inside.
    EXPECT_EQ(gGameMap->findBuildingAtPoint(Point3F(12, 11, 4)), nullptr) << "the far faces are outside";
    building->deleteObject();
    // The same point found the building above, so this shows that a deleted building drops out of
    // the look-up.
    EXPECT_EQ(gGameMap->findBuildingAtPoint(Point3F(-2, 0, 1)), nullptr);
}
} // namespace game_building_test

namespace game_building_render_test
{
TEST(GameBuildingRender, VirtualCollisionIsDrawnAsBlendedSolidAndWireBoxes)
{
    test::BuildingWorld world;
    test::GFXRecordingDevice device;
    GameBuilding* building = world.place(world.datablock({}, {{"VWT_FLOOR1_NUM0_START", Point3F(0, 0, 0)},
                                                              {"VWT_FLOOR1_NUM0_END", Point3F(1, 1, 3)},
                                                              {"VFT_FLOOR3_NUM0_START", Point3F(0, 0, 6)},
                                                              {"VFT_FLOOR3_NUM0_END", Point3F(4, 4, 6.2f)}}),
                                         Point3F(0, 0, 0));
    struct Case
    {
        std::int32_t floor;
        std::size_t boxes;
    };
    // Floor 0 first: it tells how many draws one box takes.
    const Case cases[] = {{0, 1}, {-1, 2}, {2, 1}, {7, 0}};
    std::size_t drawsPerBox = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.floor);
        device.draws.clear();
        building->renderVcoFloor = c.floor;
        building->renderVirtualCollision();
        // The first case measures the draws of one box and so passes by itself; the later cases
        // are held to multiples of that count.
        if (drawsPerBox == 0)
            drawsPerBox = device.draws.size();
        EXPECT_EQ(device.draws.size(), c.boxes * drawsPerBox);
    }
    // A count of 0 would satisfy every comparison above, and a single draw could not be both a
    // solid and a wire.
    ASSERT_GT(drawsPerBox, 1u);

    // The solid box in the second message colour at half strength, then its
    // wire in the third, both blended by their alpha.
    device.draws.clear();
    // The specs are cleared along with the draws so that the blend checks at the end look at this
    // one render.
    device.specs.clear();
    building->renderVcoFloor = 0;
    building->renderVirtualCollision();
    ASSERT_FALSE(device.draws.empty());
    // Position then colour: the colour's last byte is its alpha.
    const auto alphaOf = [](const test::GFXRecordingDevice::Draw& draw)
    { return draw.vertexSize >= 16 && draw.bytes.size() >= 16 ? int(draw.bytes[15]) : -1; };
    // Three position floats fill bytes 0 to 11 and the colour bytes 12 to 15. A draw too short for
    // that gives -1, which matches neither expected alpha.
    EXPECT_EQ(alphaOf(device.draws.front()), 128);
    EXPECT_EQ(alphaOf(device.draws.back()), 224);
    ASSERT_FALSE(device.specs.empty());
    EXPECT_TRUE(device.specs.back().blendEnable);
    EXPECT_EQ(device.specs.back().blendSrc, GFXBlendSrcAlpha);
    EXPECT_EQ(device.specs.back().blendDest, GFXBlendInvSrcAlpha);
}
} // namespace game_building_render_test

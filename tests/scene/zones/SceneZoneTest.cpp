// Zoning of a client scene: zone ids, memberships, connections and the
// traversal from the camera's zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numbers>
#include <set>
#include <vector>

#include "scene/sceneCullingContext.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "scene/zones/sceneRootZone.h"
#include "scene/zones/sceneSimpleZone.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "scene/zones/zoneTraversal.h"

namespace
{
/// A simple zone of the given size centred at a point.
std::unique_ptr<SceneSimpleZone> makeZone(const Point3F& centre, float size, std::int32_t group = 0)
{
    auto zone = std::make_unique<SceneSimpleZone>();
    // The size goes in as the scale of a box one unit wide, so a zone of size 10 at the origin
    // spans -5 to 5 on each axis.
    zone->setScale(Point3F(size, size, size));
    MatrixF transform(true);
    transform.setPosition(centre);
    zone->setTransform(transform);
    // Group 0 means ungrouped: such zones do not connect to each other even where they overlap.
    zone->setZoneGroup(group);
    return zone;
}

/// A zone space that is not a zone, as portals are: it connects to zones it
/// overlaps whatever their group.
class TestPortal : public SceneSimpleZone
{
public:
    TestPortal() { setZoneKind(false); }
};

/// One space of many zones (as a level's interior with many rooms): every
/// zone covers the whole space's box.
class ManyZoneSpace : public SceneSimpleZone
{
public:
    static constexpr std::uint32_t kZones = 200;
    bool onAddedToScene() override
    {
        // Claims all the ids in one call. They are consecutive from getFirstZoneId(), which
        // getOverlappingZones relies on when it numbers them.
        getSceneManager()->getZoneManager()->registerZones(this, kZones);
        return true;
    }
    // Lets the simple zone decide whether the box touches the space at all, then reports each of
    // the 200 ids in place of the single one. The caller's array must have room for kZones
    // entries.
    bool getOverlappingZones(const Box3F& box, std::uint32_t* zones, std::uint32_t& count) override
    {
        std::uint32_t one = 0;
        const bool outside = SceneSimpleZone::getOverlappingZones(box, zones, one);
        // The base call used its own counter and may have written the first array entry. Counting
        // restarts at 0, so the loop overwrites that entry, and a box that misses the space
        // reports no zones.
        count = 0;
        if (one == 0)
            return outside;
        for (std::uint32_t i = 0; i < kZones; ++i)
            zones[count++] = static_cast<std::uint32_t>(getFirstZoneId()) + i;
        return outside;
    }
};

std::set<std::uint32_t> zonesOf(const SceneObject& object)
{
    // Follows the object's own chain of references, not a zone's member chain. The set makes
    // comparisons independent of the chain's order, and it is empty for an object that is in no
    // zone.
    std::set<std::uint32_t> zones;
    for (const ZoneRef* ref = object.getZoneRefHead(); ref; ref = ref->nextInObject)
        zones.insert(ref->zoneId);
    return zones;
}

class SceneZoneTest : public ::testing::Test
{
protected:
    // The argument makes this a client scene. A server scene has no zone manager, and zones()
    // would then dereference null.
    SceneManager mScene{true};
    SceneZoneSpaceManager& zones() { return *mScene.getZoneManager(); }

    std::unique_ptr<test::BoxSceneObject> addBox(const Point3F& at, float half)
    {
        // half is the distance from the centre to each face, so a box at x = 5 with half 1 spans x
        // from 4 to 6.
        auto box = std::make_unique<test::BoxSceneObject>(Box3F(-half, -half, -half, half, half, half), at,
                                                          StaticShapeObjectType);
        // The scene gets a raw pointer while the returned unique_ptr owns the box. The scene is a
        // fixture member, so it outlives the boxes a test body holds.
        mScene.registerSceneObject(box.get());
        return box;
    }
};
} // namespace

TEST_F(SceneZoneTest, TheRootZoneOwnsZoneZeroAndOnlyTheClientHasZones)
{
    EXPECT_EQ(SceneManager(false).getZoneManager(), nullptr);
    ASSERT_NE(mScene.getZoneManager(), nullptr);
    EXPECT_EQ(zones().getNumZones(), 1u);
    EXPECT_EQ(zones().getZoneOwner(0), zones().getRootZone());
    EXPECT_EQ(zones().getRootZone()->getContainer(), nullptr);

    // With only the root zone, findZone answers zone 0.
    SceneZoneSpace* owner = nullptr;
    // Starts at a value that is not the answer, so the 0 checked below must have been written by
    // findZone.
    std::uint32_t zone = 7;
    zones().findZone(Point3F(3, 4, 5), owner, zone);
    EXPECT_EQ(owner, zones().getRootZone());
    EXPECT_EQ(zone, 0u);
}

TEST_F(SceneZoneTest, ObjectsJoinTheZonesTheyOverlapAndZoneZeroWhenTheyReachOutside)
{
    auto room = makeZone(Point3F(0, 0, 0), 10.0f);
    ASSERT_TRUE(mScene.registerSceneObject(room.get()));
    // Id 0 belongs to the root zone, so the first room registered gets 1.
    const std::uint32_t roomZone = static_cast<std::uint32_t>(room->getFirstZoneId());
    EXPECT_EQ(roomZone, 1u);

    // The room spans -5 to 5. Along x these boxes span -1 to 1, 4 to 6 and 19 to 21: wholly
    // inside, across the wall at 5, and clear of the room.
    auto inside = addBox(Point3F(0, 0, 0), 1.0f);
    auto across = addBox(Point3F(5, 0, 0), 1.0f);
    auto outside = addBox(Point3F(20, 0, 0), 1.0f);
    zones().updateZoningState();
    EXPECT_EQ(zonesOf(*inside), std::set<std::uint32_t>{roomZone});
    EXPECT_EQ(zonesOf(*across), (std::set<std::uint32_t>{0, roomZone}));
    EXPECT_EQ(zonesOf(*outside), std::set<std::uint32_t>{0});

    SceneZoneSpace* owner = nullptr;
    std::uint32_t zone = 0;
    zones().findZone(Point3F(1, 1, 1), owner, zone);
    EXPECT_EQ(owner, room.get());
    EXPECT_EQ(zone, roomZone);
    std::vector<std::uint32_t> found;
    EXPECT_EQ(zones().collectZonesInBox(Box3F(-1, -1, -1, 1, 1, 1), found), 1u);
    // Results are appended and the vector is not cleared, while the return value counts this call
    // alone. The second call adds two ids to the one already there, which gives three entries with
    // the room listed twice.
    EXPECT_EQ(zones().collectZonesInBox(Box3F(4, -1, -1, 6, 1, 1), found), 2u);
    EXPECT_EQ(found, (std::vector<std::uint32_t>{roomZone, roomZone, 0}));

    // Moving an object only queues it; the update re-zones it.
    MatrixF far(true);
    far.setPosition(Point3F(30, 0, 0));
    inside->setTransform(far);
    EXPECT_TRUE(inside->isZoningDirty());
    zones().updateZoningState();
    EXPECT_EQ(zonesOf(*inside), std::set<std::uint32_t>{0});

    // Removing the space sends its objects back to zone 0 at the next update.
    far.setPosition(Point3F(0, 0, 0));
    // The box must be back in the room before the room is removed; otherwise the checks that
    // follow would pass without any reference having been dropped.
    inside->setTransform(far);
    zones().updateZoningState();
    ASSERT_EQ(zonesOf(*inside), std::set<std::uint32_t>{roomZone});
    mScene.unregisterSceneObject(room.get());
    EXPECT_EQ(room->getFirstZoneId(), -1);
    // Between the removal and the next update the object is in no zone, not even zone 0, so code
    // that reads its references in that interval must accept an empty list.
    EXPECT_TRUE(zonesOf(*inside).empty());
    zones().updateZoningState();
    EXPECT_EQ(zonesOf(*inside), std::set<std::uint32_t>{0});
    EXPECT_EQ(zonesOf(*across), std::set<std::uint32_t>{0});
}

TEST_F(SceneZoneTest, ASpaceOfTwoHundredZonesReportsThemAll)
{
    ManyZoneSpace space;
    space.setScale(Point3F(10, 10, 10));
    mScene.registerSceneObject(&space);
    EXPECT_EQ(zones().getNumZones(), 1u + ManyZoneSpace::kZones);
    auto inside = addBox(Point3F(0, 0, 0), 1.0f);
    zones().updateZoningState();
    // Exactly 200 and not 201: the box lies wholly within the space, so zone 0 is not among its
    // zones.
    EXPECT_EQ(zonesOf(*inside).size(), ManyZoneSpace::kZones);
    std::vector<std::uint32_t> found;
    EXPECT_EQ(zones().collectZonesInBox(Box3F(-1, -1, -1, 1, 1, 1), found), ManyZoneSpace::kZones);
    inside.reset();
    mScene.unregisterSceneObject(&space);
}

TEST_F(SceneZoneTest, ARotatedZoneTestsItsOrientedBox)
{
    auto room = makeZone(Point3F(0, 0, 0), 10.0f);
    MatrixF turned(Point3F(0, 0, std::numbers::pi_v<float> / 4));
    // This replaces the whole transform makeZone set, position included, which changes nothing
    // here because the room is centred at the origin.
    room->setTransform(turned);
    ASSERT_TRUE(room->isRotated());
    mScene.registerSceneObject(room.get());
    // (4.5, 4.5, 0) lies within the axis-aligned 10-unit cube but outside the
    // turned one; (6, 0, 0) the other way round (the turned cube reaches 7.07
    // along x).
    auto nearCorner = addBox(Point3F(6, 0, 0), 0.1f);
    // Along the turned axes (6, 0, 0) lies 6 / 1.414 = 4.24 from the centre, under the half size
    // of 5, while (4.5, 4.5, 0) lies 9 / 1.414 = 6.36 out. The boxes' own 0.1 half size is too
    // small to alter either result.
    auto offSide = addBox(Point3F(4.5f, 4.5f, 0), 0.1f);
    zones().updateZoningState();
    const std::uint32_t roomZone = static_cast<std::uint32_t>(room->getFirstZoneId());
    EXPECT_EQ(zonesOf(*nearCorner), std::set<std::uint32_t>{roomZone});
    EXPECT_EQ(zonesOf(*offSide), std::set<std::uint32_t>{0});
}

TEST_F(SceneZoneTest, IdsCompactFromZeroWithTheRootZoneFirst)
{
    std::vector<std::unique_ptr<SceneSimpleZone>> rooms;
    for (int i = 0; i < 6; ++i)
    {
        rooms.push_back(makeZone(Point3F(100.0f * static_cast<float>(i + 1), 0, 0), 10.0f));
        mScene.registerSceneObject(rooms.back().get());
    }
    EXPECT_EQ(zones().getNumZones(), 7u);
    for (int i = 0; i < 5; ++i)
        mScene.unregisterSceneObject(rooms[static_cast<std::size_t>(i)].get());
    // Removal alone does not renumber: the last room keeps id 6 although only it and the root zone
    // are still in use.
    EXPECT_EQ(rooms[5]->getFirstZoneId(), 6);
    EXPECT_EQ(zones().getNumZonesInUse(), 2u);

    auto added = makeZone(Point3F(0, 0, 0), 10.0f);
    mScene.registerSceneObject(added.get());
    EXPECT_EQ(zones().getRootZone()->getFirstZoneId(), 0);
    // Registering another space closed the gaps, moving this room from 6 to 1 before the new one
    // took 2. A zone id is therefore not stable across registrations and has to be read again from
    // its space.
    EXPECT_EQ(rooms[5]->getFirstZoneId(), 1);
    EXPECT_EQ(added->getFirstZoneId(), 2);
    EXPECT_EQ(zones().getNumZones(), 3u);
    EXPECT_EQ(zones().getZoneOwner(1), rooms[5].get());
}

TEST_F(SceneZoneTest, ZonesConnectByGroupAndPortalsConnectByOverlap)
{
    // Each pair overlaps in the same way, with x spans of -5 to 5 and 3 to 13, so the group is
    // what makes the difference. The portal, 2 wide at x = 4, fills the shared stretch from 3 to
    // 5.
    auto ungroupedA = makeZone(Point3F(0, 0, 0), 10.0f);
    auto ungroupedB = makeZone(Point3F(8, 0, 0), 10.0f);
    auto groupedA = makeZone(Point3F(0, 100, 0), 10.0f, 3);
    auto groupedB = makeZone(Point3F(8, 100, 0), 10.0f, 3);
    auto portal = std::make_unique<TestPortal>();
    portal->setScale(Point3F(2, 2, 2));
    MatrixF at(true);
    at.setPosition(Point3F(4, 0, 0));
    portal->setTransform(at);
    // The elements of a braced list in a range-for must all have one type, hence the cast of the
    // portal's pointer to its base.
    for (SceneSimpleZone* space : {ungroupedA.get(), ungroupedB.get(), groupedA.get(), groupedB.get(),
                                   static_cast<SceneSimpleZone*>(portal.get())})
        mScene.registerSceneObject(space);
    zones().updateZoningState();

    EXPECT_FALSE(ungroupedA->isConnectedTo(ungroupedB.get()));
    EXPECT_FALSE(ungroupedB->isConnectedTo(ungroupedA.get()));
    EXPECT_TRUE(groupedA->isConnectedTo(groupedB.get()));
    EXPECT_TRUE(groupedB->isConnectedTo(groupedA.get()));
    EXPECT_TRUE(ungroupedA->isConnectedTo(portal.get()));
    EXPECT_TRUE(ungroupedB->isConnectedTo(portal.get()));
}

TEST_F(SceneZoneTest, ATraversalVisitsEachZoneOncePerPathAndCollectsTheirBoxes)
{
    // The zones span y from 5 to 15 and from 13 to 23, so they overlap by 2 units and connect
    // through their common group.
    auto first = makeZone(Point3F(0, 10, 0), 10.0f, 1);
    auto second = makeZone(Point3F(0, 18, 0), 10.0f, 1);
    mScene.registerSceneObject(first.get());
    mScene.registerSceneObject(second.get());
    zones().updateZoningState();
    ASSERT_TRUE(first->isConnectedTo(second.get()));
    ASSERT_TRUE(second->isConnectedTo(first.get()));

    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 100.0f, MatrixF(true));
    SceneCullingContext context(
        &mScene, SceneCameraView(RectI(0, 0, 100, 100), frustum, MatrixF(true), MatrixF(true)));
    ZoneTraversal traversal(&context);
    // The traversal starts at the zone it is called on, here chosen by hand; the camera at the
    // origin is not inside it.
    first->traverseZones(traversal);
    const auto firstZone = static_cast<std::uint32_t>(first->getFirstZoneId());
    const auto secondZone = static_cast<std::uint32_t>(second->getFirstZoneId());
    std::uint32_t volumes = 0;
    for (auto* node = context.getZoneState(firstZone).volumes; node; node = node->next)
        ++volumes;
    // Reached once from the start; the way back from the second zone stops.
    EXPECT_EQ(volumes, 1u);
    EXPECT_TRUE(context.isZoneVisible(firstZone));
    EXPECT_TRUE(context.isZoneVisible(secondZone));
    EXPECT_FALSE(context.isZoneVisible(0));
    EXPECT_TRUE(traversal.zoneStack.empty());
    // The union runs from the first zone's near side at y = 5 to the second's far side at y = 23,
    // with both zones 10 wide in x and z.
    EXPECT_EQ(traversal.unionBox, Box3F(-5, 5, -5, 5, 23, 5));
}

TEST_F(SceneZoneTest, DeletingAZoneOrAnObjectLeavesNoReferenceBehind)
{
    auto room = makeZone(Point3F(0, 0, 0), 10.0f);
    mScene.registerSceneObject(room.get());
    auto inside = addBox(Point3F(0, 0, 0), 1.0f);
    auto other = addBox(Point3F(1, 1, 1), 1.0f);
    zones().updateZoningState();
    const auto roomZone = static_cast<std::uint32_t>(room->getFirstZoneId());

    other.reset();
    std::uint32_t members = 0;
    // Counting starts after the head of the zone's list, because the head does not stand for a
    // member object. Only the box that still exists may remain.
    for (const ZoneRef* ref = zones().getZoneList(roomZone)->nextInZone; ref; ref = ref->nextInZone)
        ++members;
    EXPECT_EQ(members, 1u);

    // The room is destroyed while still registered. Its id must stop answering, and the box must
    // lose its reference at once, without waiting for the update.
    room.reset();
    EXPECT_EQ(zones().getZoneList(roomZone), nullptr);
    EXPECT_TRUE(zonesOf(*inside).empty());
    zones().updateZoningState();
    EXPECT_EQ(zonesOf(*inside), std::set<std::uint32_t>{0});
}

TEST_F(SceneZoneTest, ObjectsThatGoWhileQueuedAreLeftOutOfTheUpdate)
{
    auto room = makeZone(Point3F(0, 0, 0), 10.0f);
    mScene.registerSceneObject(room.get());
    const auto roomZone = static_cast<std::uint32_t>(room->getFirstZoneId());
    std::vector<std::unique_ptr<test::BoxSceneObject>> boxes;
    // The boxes stand at x = -3 to 2, all within the room, and no update runs in between, so all
    // six are still queued.
    for (int i = 0; i < 6; ++i)
        boxes.push_back(addBox(Point3F(static_cast<float>(i) - 3.0f, 0, 0), 0.5f));
    for (const auto& box : boxes)
        EXPECT_TRUE(box->isZoningDirty());

    // The first, a middle and the last one queued go before the update.
    boxes[0].reset();
    boxes[3].reset();
    boxes[5].reset();
    zones().updateZoningState();
    for (int i : {1, 2, 4})
    {
        EXPECT_EQ(zonesOf(*boxes[i]), std::set<std::uint32_t>{roomZone}) << i;
        // The update clears the mark, so a later move can queue the object again.
        EXPECT_FALSE(boxes[i]->isZoningDirty()) << i;
    }

    // Queued again, then taken out of the scene: the update passes it by.
    MatrixF far(true);
    far.setPosition(Point3F(30, 0, 0));
    boxes[1]->setTransform(far);
    boxes[2]->setTransform(far);
    EXPECT_TRUE(boxes[1]->isZoningDirty());
    mScene.unregisterSceneObject(boxes[1].get());
    zones().updateZoningState();
    // Three outcomes of one update: box 1 was queued but has left the scene and gets no zone, box
    // 2 was moved out of the room and joins zone 0, and box 4 was not touched and keeps the room.
    EXPECT_TRUE(zonesOf(*boxes[1]).empty());
    EXPECT_EQ(zonesOf(*boxes[2]), std::set<std::uint32_t>{0});
    EXPECT_EQ(zonesOf(*boxes[4]), std::set<std::uint32_t>{roomZone});
}

TEST_F(SceneZoneTest, ATraversalThroughAGridOfConnectedZonesEnds)
{
    // 8 x 8 zones of one group, each overlapping its neighbours: the paths
    // through them number in the billions, the zones only 64.
    std::vector<std::unique_ptr<SceneSimpleZone>> grid;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
        {
            // Centres are 9 apart and zones 10 wide, so neighbours overlap by 1. The columns run
            // from x = -31.5 to 31.5 and the rows from y = 10 to 73.
            grid.push_back(makeZone(
                Point3F(9.0f * static_cast<float>(column) - 31.5f, 9.0f * static_cast<float>(row) + 10.0f, 0),
                10.0f, 1));
            mScene.registerSceneObject(grid.back().get());
        }
    zones().updateZoningState();
    ASSERT_TRUE(grid[0]->isConnectedTo(grid[1].get()));
    // Zones are stored row by row, so index 1 is the neighbour in the same row and index 8 the one
    // in the next row.
    ASSERT_TRUE(grid[0]->isConnectedTo(grid[8].get()));

    ViewFrustum frustum;
    // The view is 162 degrees wide, 81 to each side. The outer zones of the nearest row are
    // centred about 72 degrees off the axis (31.5 across at a depth of 10), so a narrower view
    // could miss them and fail the last check.
    frustum.setFromFov(false, std::numbers::pi_v<float> * 0.9f, 1.0f, 0.1f, 1000.0f, MatrixF(true));
    SceneCullingContext context(
        &mScene, SceneCameraView(RectI(0, 0, 100, 100), frustum, MatrixF(true), MatrixF(true)));
    ZoneTraversal traversal(&context);
    grid[3]->traverseZones(traversal);
    // The bound of one visit per zone is what makes the traversal end in reasonable time;
    // following each path separately would not.
    EXPECT_LE(traversal.visits, 64u);
    for (const auto& zone : grid)
        EXPECT_TRUE(context.isZoneVisible(static_cast<std::uint32_t>(zone->getFirstZoneId())));
}

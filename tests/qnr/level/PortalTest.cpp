// Portals in a scene's zone manager: classification from the zones on its
// two sides and the outdoor zone, the portal polygon, the traversal through
// it (passability, views along it, a camera inside it, a 10 x 10 grid), the
// save filter and the passability bits of the ghost update.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "core/stream/bitStream.h"
#include "core/strings/stringTable.h"
#include "math/mMatrix.h"
#include "math/viewFrustum.h"
#include "qnr/level/portal.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneCullingContext.h"
#include "scene/sceneManager.h"
#include "scene/zones/sceneRootZone.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "scene/zones/zoneTraversal.h"

// Counts the heap allocations made while counting is on (the grid test).
namespace
{
// Off by default, so the replaced operators below count nothing until a test opens a stretch.
// Atomic because operator new can be called from any thread.
std::atomic<bool> gCountAllocations{false};
std::atomic<std::uint64_t> gAllocations{0};
} // namespace

// Replaces the global operator for the whole test program, not just for this source. It has to
// take its memory from malloc, since using new here would call itself.
void* operator new(std::size_t size)
{
    if (gCountAllocations.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, while operator new must return a
    // valid pointer even for size 0. So one byte is requested.
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

// The nothrow form reports failure by returning null, so the result of malloc is passed on
// unchecked.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (gCountAllocations.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

// Memory from the operators above comes from malloc and must go back through free. Replacing new
// without delete would pair two different allocators.
void operator delete(void* memory) noexcept
{
    std::free(memory);
}

// The compiler may choose this sized form when it knows the size. free does not need it.
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

// Called when a constructor throws during a nothrow new expression.
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

namespace
{
MatrixF placedAt(const Point3F& position)
{
    MatrixF at(true);
    at.setPosition(position);
    return at;
}

/// A 90-degree view from position along +Y turned by yaw about Z.
SceneCameraView cameraView(const Point3F& position, float yaw, float farDist)
{
    // This matrix leads from camera space to the world, which is what the frustum needs. The view
    // also needs the way back, and since inverse() works in place, it is applied to a copy.
    MatrixF camera(Point3F(0, 0, yaw));
    camera.setPosition(position);
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, farDist, camera);
    MatrixF worldToCamera = camera;
    worldToCamera.inverse();
    return SceneCameraView(RectI(0, 0, 100, 100), frustum, worldToCamera, MatrixF(true));
}

/// Two zones, one on each side of a portal at the origin (normal -Y: the
/// zone at -Y is in front).
class PortalTest : public ::testing::Test
{
protected:
    // A zone without a scale of its own is 10 units wide, so the front one spans y from -10 to 0
    // and the back one from 0 to 10. They meet in the portal's plane, and the portal, 0.25 thick,
    // reaches 0.125 into each.
    PortalTest()
    {
        front.setTransform(placedAt(Point3F(0, -5, 0)));
        back.setTransform(placedAt(Point3F(0, 5, 0)));
        portal.setScale(Point3F(4, 0.25f, 4));
        portal.setTransform(MatrixF(true));
    }
    // The scene holds plain pointers to fixture members, so they must be unregistered here, before
    // the members are destroyed.
    ~PortalTest() override
    {
        for (SceneObject* object : registered)
            scene.unregisterSceneObject(object);
    }

    // The ASSERT returns from this helper and not from the test, but it keeps an object that
    // failed to register out of the list. Inserting at the front makes the destructor unregister
    // the newest object first.
    void add(SceneObject* object)
    {
        ASSERT_TRUE(scene.registerSceneObject(object));
        registered.insert(registered.begin(), object);
    }
    // Also drops the object from the list, otherwise the destructor would unregister it a second
    // time.
    void remove(SceneObject* object)
    {
        scene.unregisterSceneObject(object);
        std::erase(registered, object);
    }
    void addAll()
    {
        add(&front);
        add(&back);
        add(&portal);
        // Needed after registering: the tests read a portal's classification only once the zoning
        // state has been brought up to date. After a removal they read it directly.
        zones().updateZoningState();
    }
    SceneZoneSpaceManager& zones() { return *scene.getZoneManager(); }

    /// The zones seen from a camera at position looking along its +Y turned
    /// by yaw, starting in the given space.
    std::vector<bool> seenFrom(SceneZoneSpace& start, const Point3F& position, float yaw = 0.0f)
    {
        // The traversal records what it reaches in the culling context, so the answer is read from
        // there afterwards: index 0 is the front zone, index 1 the back one.
        SceneCullingContext context(&scene, cameraView(position, yaw, 100.0f));
        ZoneTraversal traversal(&context);
        start.traverseZones(traversal);
        std::vector<bool> seen;
        for (SceneZoneSpace* space :
             {static_cast<SceneZoneSpace*>(&front), static_cast<SceneZoneSpace*>(&back)})
            seen.push_back(context.isZoneVisible(static_cast<std::uint32_t>(space->getFirstZoneId())));
        return seen;
    }

    // Declared before the spaces, so it is destroyed after them.
    SceneManager scene{true};
    Zone front;
    Zone back;
    Portal portal;
    std::vector<SceneObject*> registered;
};

TEST_F(PortalTest, ZonesOnBothSidesMakeItInteriorAndOneSideExterior)
{
    addAll();
    SceneRootZone* root = zones().getRootZone();
    EXPECT_TRUE(portal.isInteriorPortal());
    EXPECT_FALSE(portal.isExteriorPortal());
    EXPECT_TRUE(portal.isConnectedTo(&front));
    EXPECT_TRUE(portal.isConnectedTo(&back));
    EXPECT_FALSE(portal.isConnectedTo(root));
    EXPECT_FALSE(front.isConnectedTo(&back)); // two zones of group 0
    EXPECT_NE(portal.describeClass().find("|InteriorPortal"), String::NPos);

    // With the front zone gone, that side has nothing but the outdoor zone. The portal turns
    // exterior with the back as its interior side, and the link to the root zone exists from both
    // ends, all without another updateZoningState().
    remove(&front);
    EXPECT_TRUE(portal.isExteriorPortal());
    EXPECT_EQ(portal.getInteriorSide(), Portal::BackSide);
    EXPECT_TRUE(portal.isConnectedTo(root));
    EXPECT_TRUE(root->isConnectedTo(&portal));
    EXPECT_EQ(portal.getEditorWireColor(), ColorI(0, 128, 128, 255));

    // Without a zone on either side there is nothing to join, and the root zone must let go of the
    // portal as well.
    remove(&back);
    EXPECT_EQ(portal.getClassification(), Portal::InvalidPortal);
    EXPECT_FALSE(portal.isConnectedTo(root));
    EXPECT_FALSE(root->isConnectedTo(&portal));

    // Removing the portal itself while exterior leaves nothing in the root.
    add(&back);
    zones().updateZoningState();
    EXPECT_TRUE(portal.isExteriorPortal());
    // The root zone keeps its own link to an exterior portal, so removal has to clear that end too
    // or the root would keep pointing at an object that has left the scene.
    remove(&portal);
    EXPECT_FALSE(root->isConnectedTo(&portal));
    EXPECT_EQ(portal.getClassification(), Portal::InvalidPortal);
}

TEST_F(PortalTest, AZoneOnThePlaneCountsAsFront)
{
    // The portal's normal is -Y, so a centre at y = 0.004 lies slightly behind the plane but still
    // counts as front, while 0.006 counts as back. Were this zone taken as back, both zones would
    // share one side and the portal would be exterior.
    front.setTransform(placedAt(Point3F(0, 0.004f, 0)));
    addAll();
    EXPECT_TRUE(portal.isInteriorPortal());
    EXPECT_EQ(portal.getSideOfPoint(Point3F(0, 0.004f, 0)), Portal::FrontSide);
    EXPECT_EQ(portal.getSideOfPoint(Point3F(0, 0.006f, 0)), Portal::BackSide);
}

TEST_F(PortalTest, TheDefaultPolygonIsTheSquareOfTheLocalXZPlane)
{
    Portal plain;
    EXPECT_EQ(plain.getScale(), Point3F(1, 0.25f, 1));
    const Vector<Point3F>& polygon = plain.getPortalPolygon();
    ASSERT_EQ(polygon.size(), 4u);
    // Compared index by index, so the order of the corners is part of the expectation and not just
    // their positions.
    const Point3F expected[4] = {{0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}};
    // The squared length is compared: 1e-10 stands for a distance of 1e-5.
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_LT((polygon[i] - expected[i]).lenSquared(), 1e-10f) << i;
    const Plane3F& plane = plain.getPortalPlane();
    EXPECT_NEAR(plane.y, -1.0f, 1e-6f);
    EXPECT_NEAR(plane.d, 0.0f, 1e-6f);

    // A polyhedron that does not reach the local X-Z plane: no polygon.
    Portal high;
    PolyhedronImpl shape;
    // This box covers y from 1 to 2 and never touches y = 0, where the polygon is cut.
    shape.makeBox(MatrixF(true), Box3F(Point3F(-0.5f, 1, -0.5f), Point3F(0.5f, 2, 0.5f)));
    high.setPolyhedron(shape);
    EXPECT_TRUE(high.getPortalPolygon().empty());
    // One that does: its cut, scaled and placed.
    Portal cut;
    // Cut at y = 0 this box gives a square of x and z from -1 to 1. Scaling x by 2 and moving up
    // by 10 puts the corners at x = -2 or 2 and z = 9 or 11.
    shape.makeBox(MatrixF(true), Box3F(Point3F(-1, -1, -1), Point3F(1, 1, 1)));
    cut.setPolyhedron(shape);
    cut.setScale(Point3F(2, 1, 1));
    cut.setTransform(placedAt(Point3F(0, 0, 10)));
    ASSERT_EQ(cut.getPortalPolygon().size(), 4u);
    // Absolute values are used, so the order of the corners does not matter here.
    for (const Point3F& point : cut.getPortalPolygon())
    {
        EXPECT_NEAR(std::fabs(point.x), 2.0f, 1e-5f);
        EXPECT_NEAR(point.y, 0.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(point.z - 10.0f), 1.0f, 1e-5f);
    }
}

TEST_F(PortalTest, TheViewPassesOnlyWhereTheSideAllowsAndTheViewCrosses)
{
    addAll();
    const float quarter = std::numbers::pi_v<float> / 2;
    // The closed rows show that what counts is the side the view comes from: with the front closed
    // the front zone sees nothing beyond, yet the view from the back still gets through. Two
    // quarters of yaw turn the camera to look along -Y.
    const struct
    {
        const char* name;
        bool frontPassable;
        bool backPassable;
        Point3F camera;
        float yaw;
        bool fromFront; // start in the front zone, else the back one
        bool seesOther;
    } cases[] = {
        {"front to back", true, true, {0, -3, 0}, 0.0f, true, true},
        {"front closed", false, true, {0, -3, 0}, 0.0f, true, false},
        {"back closed, from the front", true, false, {0, -3, 0}, 0.0f, true, true},
        {"back to front", true, true, {0, 3, 0}, 2 * quarter, false, true},
        {"front closed, from the back", false, true, {0, 3, 0}, 2 * quarter, false, true},
        {"view along the plane", true, true, {0, -3, 0}, quarter, true, false},
        {"camera near the plane", true, true, {0, -0.15f, 0}, 0.0f, true, true},
    };
    for (const auto& c : cases)
    {
        // Both sides are set in each row, so nothing carries over from the row before. In the row
        // along the plane the camera sits 3 units off a portal that reaches 2 units sideways: its
        // edge is about 56 degrees off the view direction, outside the 45 degrees a 90-degree view
        // covers.
        portal.setSidePassable(Portal::FrontSide, c.frontPassable);
        portal.setSidePassable(Portal::BackSide, c.backPassable);
        const std::vector<bool> seen =
            seenFrom(c.fromFront ? static_cast<SceneZoneSpace&>(front) : back, c.camera, c.yaw);
        // Index 1 is the back zone, so this picks the zone the view did not start in.
        EXPECT_EQ(seen[c.fromFront ? 1 : 0], c.seesOther) << c.name;
    }
    // A camera inside the portal sees every connected space, whatever it
    // looks at.
    portal.setSidePassable(Portal::FrontSide, false);
    // Both sides are closed on purpose: the traversal starts in the portal itself, where
    // passability must not matter.
    portal.setSidePassable(Portal::BackSide, false);
    const std::vector<bool> inside = seenFrom(portal, Point3F(0, 0, 0), quarter);
    EXPECT_TRUE(inside[0]);
    EXPECT_TRUE(inside[1]);
}

TEST_F(PortalTest, SavingSkipsPassableSidesAndTheUpdateEndsWithThem)
{
    // Passable is the default, so any value that reads as true is left out of the file, whatever
    // its spelling: "TRUE" and the non-zero number 2.5 count as well. Values that read as false
    // must be written, or loading would open the side again.
    const struct
    {
        const char* field;
        const char* value;
        bool written;
    } cases[] = {
        {"frontSidePassable", "true", false},
        {"frontSidePassable", "TRUE", false},
        {"backSidePassable", "1", false},
        {"backSidePassable", "2.5", false},
        {"frontSidePassable", "false", true},
        {"backSidePassable", "0", true},
        {"zoneGroup", "0", false},
        {"plane", "1 0 0 1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portal.fieldWriteFilter(StringTable::get().insert(c.field), c.value), c.written)
            << c.field << " " << c.value;

    portal.setSidePassable(Portal::BackSide, false);
    // Zeroed, so bits the update does not write read as 0.
    std::uint8_t buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    portal.packUpdate(nullptr, 0, &out);
    const std::uint32_t end = static_cast<std::uint32_t>(out.getBitPosition());
    ASSERT_GE(end, 2u);
    // The last two bits are the front flag and then the back flag, with the lowest bit of a byte
    // first. Were 10 bits written, they would be bits 8 and 9: byte 1 with masks 1 and 2.
    EXPECT_TRUE(buffer[(end - 2) / 8] & (1u << ((end - 2) % 8)));
    EXPECT_FALSE(buffer[(end - 1) / 8] & (1u << ((end - 1) % 8)));
    Portal client;
    BitStream in(buffer, sizeof(buffer));
    client.unpackUpdate(nullptr, &in);
    EXPECT_TRUE(client.isSidePassable(Portal::FrontSide));
    // A new portal is passable on both sides, so a closed back side can only have come from the
    // update.
    EXPECT_FALSE(client.isSidePassable(Portal::BackSide));
}

TEST(PortalGrid, TraversingAGridAllocatesOnlyCullingVolumes)
{
    // 10 x 10 rooms of 10 units, a portal in every shared wall.
    SceneManager scene(true);
    constexpr int kSide = 10;
    // The vector owns the objects and the scene gets plain pointers. Being declared after the
    // scene, the vector is destroyed first, which is why the test unregisters everything at its
    // end.
    std::vector<std::unique_ptr<SceneObject>> objects;
    const float quarter = std::numbers::pi_v<float> / 2;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
        {
            auto room = std::make_unique<Zone>();
            room->setTransform(placedAt(Point3F(i * 10.0f, j * 10.0f, 0)));
            objects.push_back(std::move(room));
            for (int wall = 0; wall < 2; ++wall)
            {
                // Each room makes the portals of its +X and +Y walls, so a shared wall gets
                // exactly one. The last room in a row has no neighbour on that side.
                if ((wall == 0 && i + 1 == kSide) || (wall == 1 && j + 1 == kSide))
                    continue;
                auto portal = std::make_unique<Portal>();
                portal->setScale(Point3F(4, 0.25f, 4));
                // A portal faces along its local Y axis, so those in +X walls need a quarter turn.
                // The wall lies 5 units from the room's centre: room 0 spans -5 to 5 and room 1 is
                // centred at 10.
                MatrixF at(Point3F(0, 0, wall == 0 ? quarter : 0.0f));
                at.setPosition(wall == 0 ? Point3F(i * 10.0f + 5, j * 10.0f, 0)
                                         : Point3F(i * 10.0f, j * 10.0f + 5, 0));
                portal->setTransform(at);
                objects.push_back(std::move(portal));
            }
        }
    for (auto& object : objects)
        ASSERT_TRUE(scene.registerSceneObject(object.get()));
    scene.getZoneManager()->updateZoningState();
    std::uint32_t interior = 0;
    for (auto& object : objects)
        if (auto* portal = dynamic_cast<Portal*>(object.get()))
            interior += portal->isInteriorPortal() ? 1 : 0;
    // Nine shared walls in each of 10 rows and 10 columns: 2 * 10 * 9 = 180.
    EXPECT_EQ(interior, 2u * kSide * (kSide - 1));

    // From the corner room, looking diagonally into the grid.
    SceneCullingContext context(&scene, cameraView(Point3F(-2, -2, 0), quarter / 2, 500.0f));
    ZoneTraversal traversal(&context);
    // Reserved in advance so that growth of these stacks does not show up in the count.
    traversal.zoneStack.reserve(256);
    traversal.volumeStack.reserve(256);
    // The counter is reset before counting starts, and counting ends right after the traversal, so
    // neither the setup nor the checks below are included.
    gAllocations = 0;
    gCountAllocations = true;
    static_cast<Zone*>(objects.front().get())->traverseZones(traversal);
    gCountAllocations = false;
    std::uint32_t seen = 0;
    // A Portal is a Zone as well, so the second cast is needed to count rooms alone.
    for (auto& object : objects)
        if (auto* zone = dynamic_cast<Zone*>(object.get()); zone && !dynamic_cast<Portal*>(zone))
            seen += context.isZoneVisible(static_cast<std::uint32_t>(zone->getZoneId())) ? 1 : 0;
    EXPECT_GT(seen, 10u) << seen;
    // Volumes come in blocks of the culling context: far fewer allocations
    // than zones entered.
    EXPECT_GT(traversal.visits, 20u);
    // The division is on integers: 80 visits would allow at most 9 allocations. The check above
    // keeps the visits over 20, so the limit is at least 2.
    EXPECT_LT(gAllocations.load(), traversal.visits / 8)
        << traversal.visits << " visits, " << seen << " rooms seen";

    // Must happen while the objects still exist, because the scene would otherwise be left with
    // pointers to freed rooms.
    for (auto& object : objects)
        scene.unregisterSceneObject(object.get());
}
} // namespace

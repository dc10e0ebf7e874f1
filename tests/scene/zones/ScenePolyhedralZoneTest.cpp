// Polyhedral zones: the world polyhedron, box classification through faces
// and silhouettes, and a polyhedral portal joining two rooms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "core/stream/bitStream.h"
#include "scene/sceneCullingContext.h"
#include "scene/sceneManager.h"
#include "scene/zones/scenePolyhedralZone.h"
#include "scene/zones/sceneSimpleZone.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "scene/zones/zoneTraversal.h"

namespace
{
/// The corner of the positive octant cut off by x + y + z = 10.
PolyhedronImpl cornerTetrahedron()
{
    // Points, planes and edges refer to one another by position, so the order in which points and
    // planes are pushed here must match the indexes in the edge table below.
    PolyhedronImpl shape;
    for (const Point3F& p : {Point3F(0, 0, 0), Point3F(10, 0, 0), Point3F(0, 10, 0), Point3F(0, 0, 10)})
        shape.mPointList.push_back(p);
    // Scales the slanted normal (-1, -1, -1) to unit length. With the offset 10s, the plane gives
    // -10s + 10s = 0 at the corner (10, 0, 0) and a positive 10s at the origin, so its normal
    // points into the solid, as those of the three axis planes do.
    const float s = 1.0f / std::sqrt(3.0f);
    for (const Plane3F& plane :
         {Plane3F(1, 0, 0, 0), Plane3F(0, 1, 0, 0), Plane3F(0, 0, 1, 0), Plane3F(-s, -s, -s, 10.0f * s)})
        shape.mPlaneList.push_back(plane);
    // Each row holds two vertex indexes, then the two faces that meet along that edge. The row {1,
    // 2, 2, 3} runs from (10, 0, 0) to (0, 10, 0), where the floor z = 0 (plane 2) meets the
    // slanted plane 3.
    const std::uint32_t edges[6][4] = {{0, 1, 1, 2}, {0, 2, 0, 2}, {0, 3, 0, 1},
                                       {1, 2, 2, 3}, {1, 3, 1, 3}, {2, 3, 0, 3}};
    for (const auto& e : edges)
    {
        PolyhedronEdge edge;
        edge.vertex[0] = e[0];
        edge.vertex[1] = e[1];
        edge.face[0] = e[2];
        edge.face[1] = e[3];
        shape.mEdgeList.push_back(edge);
    }
    return shape;
}

/// A portal: a zone space that is no zone, so it joins rooms of any group.
class PolyhedralTestPortal : public ScenePolyhedralZone
{
public:
    PolyhedralTestPortal() { setZoneKind(false); }
};

std::unique_ptr<SceneSimpleZone> roomAt(const Point3F& centre)
{
    // The room keeps its default scale and is not registered yet; the caller owns it and hands the
    // scene a raw pointer.
    auto room = std::make_unique<SceneSimpleZone>();
    MatrixF at(true);
    at.setPosition(centre);
    room->setTransform(at);
    return room;
}
} // namespace

TEST(ScenePolyhedralZone, BoxesAreClassifiedByFacesAndSilhouettes)
{
    ScenePolyhedralZone zone;
    // Unit scale lets the boxes below be written in the polyhedron's own coordinates.
    zone.setScale(Point3F(1, 1, 1));
    zone.setPolyhedron(cornerTetrahedron());
    ASSERT_FALSE(zone.isBox());
    EXPECT_EQ(zone.getObjBox(), Box3F(0, 0, 0, 10, 10, 10));
    // The slanted face's outline seen along z is the line x + y = 10.
    EXPECT_FALSE(zone.getSilhouetteLines(2).empty());

    const struct
    {
        // The expected side is 1 for wholly inside, 0 for crossing and -1 for outside. The box
        // from 6 to 7 lies within the bounds, but its lowest corner sums to 18, past 10. In the
        // last case the corner (5.2, 5.2, -1) sums to 9.4, so the slanted plane alone cannot
        // reject the box, and the floor cuts through it. Seen along z, 5.2 + 5.2 = 10.4 is past
        // the line x + y = 10, and that rejects it.
        Box3F box;
        std::int32_t side;
        const char* why;
    } cases[] = {
        {Box3F(1, 1, 1, 2, 2, 2), 1, "inside"},
        {Box3F(20, 20, 20, 21, 21, 21), -1, "beyond the bounds"},
        {Box3F(6, 6, 6, 7, 7, 7), -1, "in front of the slanted face"},
        {Box3F(4, 4, -1, 6, 6, 1), 0, "across the floor"},
        {Box3F(-5, -5, -5, 15, 15, 15), 0, "holding it all"},
        // Across the floor and the slanted face, yet beside their common edge.
        {Box3F(5.2f, 5.2f, -1, 7, 7, 1), -1, "outside only by the silhouette"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zone.classifyBox(c.box), c.side) << c.why;

    // Moving the zone moves its polyhedron.
    MatrixF moved(true);
    moved.setPosition(Point3F(100, 0, 0));
    zone.setTransform(moved);
    // This box was inside before the move. Both checks together show that classification follows
    // the current transform and not the one in force when the polyhedron was set.
    EXPECT_EQ(zone.classifyBox(Box3F(1, 1, 1, 2, 2, 2)), -1);
    EXPECT_EQ(zone.classifyBox(Box3F(101, 1, 1, 102, 2, 2)), 1);
    EXPECT_EQ(zone.getWorldBounds(), Box3F(100, 0, 0, 110, 10, 10));
}

TEST(ScenePolyhedralZone, BadEdgesAreDroppedAndNoPointsMeansTheBox)
{
    ScenePolyhedralZone zone;
    PolyhedronImpl shape = cornerTetrahedron();
    PolyhedronEdge wild;
    wild.vertex[1] = 0xFFFFFFFFu;
    shape.mEdgeList.push_back(wild);
    PolyhedronEdge noFace;
    noFace.face[0] = 99;
    shape.mEdgeList.push_back(noFace);
    zone.setPolyhedron(shape);
    // The tetrahedron has four points and four planes, so vertex 0xFFFFFFFF and face 99 index past
    // their lists. Both edges are dropped, which leaves the six that refer to existing entries.
    EXPECT_EQ(zone.getPolyhedron().getNumEdges(), 6u);

    ScenePolyhedralZone plain;
    plain.setPolyhedron(PolyhedronImpl());
    EXPECT_TRUE(plain.isBox());
    EXPECT_EQ(plain.getPolyhedron().getNumPoints(), 8u);
    EXPECT_EQ(plain.getPolyhedron().getNumPlanes(), 6u);
    EXPECT_EQ(plain.getPolyhedron().getNumEdges(), 12u);
    // As a box it answers as a simple zone does.
    std::uint32_t zones[4];
    std::uint32_t count = 0;
    // The return value tells whether the box reaches outside the zone, and count how many zones it
    // touches. The id written to the array is not checked, because this zone was never registered.
    EXPECT_FALSE(plain.getOverlappingZones(Box3F(-1, -1, -1, 1, 1, 1), zones, count));
    EXPECT_EQ(count, 1u);
}

TEST(ScenePolyhedralZone, APortalJoinsTwoRoomsAndTheTraversalPassesThroughIt)
{
    SceneManager scene(true);
    auto west = roomAt(Point3F(0, 20, 0));
    auto east = roomAt(Point3F(12, 20, 0));
    PolyhedralTestPortal portal;
    portal.setScale(Point3F(1, 1, 1));
    PolyhedronImpl slab;
    portal.setPolyhedron(slab); // its box
    // Placed at x = 6, this box spans x from 3 to 9 and so reaches into the rooms centred at 0 and
    // 12.
    portal.setObjBox(Box3F(-3, -1, -1, 3, 1, 1));
    // An empty polyhedron stands for the object box, so it is handed over again once that box has
    // its final size.
    portal.setPolyhedron(slab);
    MatrixF at(true);
    at.setPosition(Point3F(6, 20, 0));
    portal.setTransform(at);
    scene.registerSceneObject(west.get());
    scene.registerSceneObject(east.get());
    scene.registerSceneObject(&portal);
    SceneZoneSpaceManager& zones = *scene.getZoneManager();
    zones.updateZoningState();

    // Rooms of group 0 never connect to each other; the portal joins both.
    EXPECT_FALSE(west->isConnectedTo(east.get()));
    EXPECT_TRUE(west->isConnectedTo(&portal));
    EXPECT_TRUE(east->isConnectedTo(&portal));

    ViewFrustum frustum;
    // A 90 degree view from the origin is as wide to each side as it is deep: at y = 20 it reaches
    // x = 20, so the east room's centre at x = 12 is in view.
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 100.0f, MatrixF(true));
    SceneCullingContext context(
        &scene, SceneCameraView(RectI(0, 0, 100, 100), frustum, MatrixF(true), MatrixF(true)));
    ZoneTraversal traversal(&context);
    // The rooms have no direct connection, so the east room can become visible only by way of the
    // portal.
    west->traverseZones(traversal);
    EXPECT_TRUE(context.isZoneVisible(static_cast<std::uint32_t>(east->getFirstZoneId())));
    EXPECT_FALSE(context.isZoneVisible(0));

    scene.unregisterSceneObject(&portal);
    scene.unregisterSceneObject(east.get());
    scene.unregisterSceneObject(west.get());
}

TEST(ScenePolyhedralZone, GroupLightingAndPolyhedronTravelUnderTheirOwnBits)
{
    static_assert(ScenePolyhedralZone::PolyhedronMask == 0x80);
    // If two of these bits were shared, sending one kind of change would send the other as well.
    static_assert(
        (ScenePolyhedralZone::PolyhedronMask &
         (SceneZoneSpace::ZoneGroupMask | SceneSimpleZone::AmbientMask | SceneSpace::TransformMask)) == 0);
    ScenePolyhedralZone server;
    server.setPolyhedron(cornerTetrahedron());
    server.setZoneGroup(7);
    std::uint8_t buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    // Only the group is sent: the polyhedron's bit is not in the mask.
    server.packUpdate(nullptr, SceneZoneSpace::ZoneGroupMask, &out);
    BitStream in(buffer, sizeof(buffer));
    ScenePolyhedralZone client;
    client.unpackUpdate(nullptr, &in);
    EXPECT_EQ(client.getZoneGroup(), 7);
    EXPECT_TRUE(client.isBox());

    // A new stream starts again at bit 0 of the same buffer. The client is the one that already
    // took the group, so this second update turns its box into the tetrahedron.
    BitStream out2(buffer, sizeof(buffer));
    server.packUpdate(nullptr, ScenePolyhedralZone::PolyhedronMask, &out2);
    BitStream in2(buffer, sizeof(buffer));
    client.unpackUpdate(nullptr, &in2);
    EXPECT_FALSE(client.isBox());
    EXPECT_EQ(client.getPolyhedron().getNumPoints(), 4u);
    EXPECT_EQ(client.getPolyhedron().getNumEdges(), 6u);
}

TEST(ScenePolyhedralZone, AmbientChannelsTravelInSevenBitsAndWrapPastOne)
{
    // The scaled channel, truncated, keeps its low 7 bits; a level's value
    // too large for an integer, or not a number, travels as 0.
    const struct
    {
        // The scale is 127: 0.5 gives 63.5, cut to 63; 1.5 gives 190, whose low 7 bits are 62;
        // -0.5 gives -63, whose low 7 bits are 65.
        float sent;
        float received;
    } cases[] = {
        {1.0f, 1.0f},
        {0.5f, 63.0f / 127.0f},
        {1.5f, 62.0f / 127.0f},
        {-0.5f, 65.0f / 127.0f},
        {1.0e30f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sent);
        ScenePolyhedralZone server;
        // The other channels are the same in each case, so an odd red value that shifted or
        // spoiled its neighbours would show. Green is 0.25 * 127 = 31.75, cut to 31.
        server.setAmbientLightColor(ColorF(c.sent, 0.25f, 0.0f, 1.0f));
        std::uint8_t buffer[256] = {};
        BitStream out(buffer, sizeof(buffer));
        server.packUpdate(nullptr, SceneSimpleZone::AmbientMask, &out);
        BitStream in(buffer, sizeof(buffer));
        ScenePolyhedralZone client;
        client.unpackUpdate(nullptr, &in);
        EXPECT_FLOAT_EQ(client.getAmbientLightColor().red, c.received);
        EXPECT_FLOAT_EQ(client.getAmbientLightColor().green, 31.0f / 127.0f);
        EXPECT_FLOAT_EQ(client.getAmbientLightColor().alpha, 1.0f);
    }
}

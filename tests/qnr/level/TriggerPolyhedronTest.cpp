// The volume shape of triggers and zones: the parallelepiped, its text and
// wire forms, the object box and the box convex it offers to collisions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "collision/boxConvex.h"
#include "console/engine/dynamicTypes.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/level/triggerPolyhedron.h"
#include "scene/sceneObject.h"
#include "support/logCapture.h"

namespace
{
// The 1024-byte buffer leaves ample room: the text is twelve numbers, about ten characters each in
// the cases below. An empty result is the sign that the shape has no printable corner.
std::string textOf(const PolyhedronImpl& polyhedron)
{
    char buffer[1024];
    TriggerPolyhedron::formatText(polyhedron, buffer, sizeof(buffer));
    return buffer;
}

// Goes through the registered console type, as a script field assignment would, instead of calling
// parseText. Each argv entry is one argument, so a whole polyhedron text is a single entry and two
// entries reach the multiple-argument case.
void setByType(PolyhedronImpl& value, std::vector<const char*> argv)
{
    ConsoleBaseType::getType(TypeTriggerPolyhedron)
        ->setData(&value, static_cast<std::int32_t>(argv.size()), argv.data(), nullptr, 0);
}

// A positive plane distance means outside, so a point exactly on a face counts as inside. With no
// planes the answer is true, which is why callers check the plane count first.
bool insideAll(const PolyhedronImpl& polyhedron, const Point3F& p)
{
    for (const Plane3F& plane : polyhedron.mPlaneList)
        if (plane.distToPlane(p) > 0.0f)
            return false;
    return true;
}
} // namespace

TEST(TriggerPolyhedron, TheUnitCornerGivesTheCubeWithOutwardPlanesAndPrintsBack)
{
    // Text order is the corner point followed by three edge vectors, three numbers each.
    const char* kUnit = "0 0 0 1 0 0 0 1 0 0 0 1";
    // The second edge runs along -y, so the three edges form a left-handed set. Planes built with
    // one fixed winding would face inwards here. The text is already in printed form, so it must
    // come back unchanged.
    const char* kZoneExample = "0.0000000 0.0000000 0.0000000 1.0000000 0.0000000 0.0000000 0.0000000 "
                               "-1.0000000 0.0000000 0.0000000 0.0000000 1.0000000";
    // The third case starts at (-1, -2, -3) with edges 2, 4 and 6 long, so it reaches (1, 2, 3)
    // and the origin is its centre.
    const struct
    {
        const char* text;
        const char* printed;
        Point3F inside;
    } cases[] = {
        {kUnit,
         "0.0000000 0.0000000 0.0000000 1.0000000 0.0000000 0.0000000 0.0000000 1.0000000 0.0000000 "
         "0.0000000 0.0000000 1.0000000",
         Point3F(0.5f, 0.5f, 0.5f)},
        {kZoneExample, kZoneExample, Point3F(0.5f, -0.5f, 0.5f)},
        {"-1 -2 -3 2 0 0 0 4 0 0 0 6",
         "-1.0000000 -2.0000000 -3.0000000 2.0000000 0.0000000 0.0000000 0.0000000 4.0000000 0.0000000 "
         "0.0000000 0.0000000 6.0000000",
         Point3F(0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        PolyhedronImpl polyhedron;
        ASSERT_TRUE(TriggerPolyhedron::parseText(c.text, polyhedron)) << c.text;
        // The counts are asserted before the planes are tested, because insideAll would accept
        // every point if the plane list were empty.
        ASSERT_EQ(polyhedron.getNumPoints(), 8u);
        ASSERT_EQ(polyhedron.getNumPlanes(), 6u);
        ASSERT_EQ(polyhedron.getNumEdges(), 12u);
        EXPECT_EQ(textOf(polyhedron), c.printed);
        // Both handednesses enclose their space: every normal faces out.
        EXPECT_TRUE(insideAll(polyhedron, c.inside)) << c.text;
        // Adding 10 to z clears every case: the tops lie at z = 1, 1 and 3, while the moved points
        // are at 10.5, 10.5 and 10.
        EXPECT_FALSE(insideAll(polyhedron, c.inside + Point3F(0, 0, 10))) << c.text;
        // A corner lies on three planes, where rounding could give a tiny positive distance.
        // Moving it one hundredth of the way towards the inside point avoids that and still
        // catches a plane that cuts a corner off.
        for (const Point3F& corner : polyhedron.mPointList)
            EXPECT_TRUE(insideAll(polyhedron, corner + (c.inside - corner) * 0.01f));
    }
    PolyhedronImpl cube;
    ASSERT_TRUE(TriggerPolyhedron::parseText(kUnit, cube));
    // The point order is fixed as well: the corner, the ends of the three edges, their sums in
    // pairs (first and second, first and third, second and third), then the sum of all three. Edge
    // and face indices refer to these positions.
    const Point3F corners[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    for (std::uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(cube.mPointList[i], corners[i]);
}

TEST(TriggerPolyhedron, RefusedTextsKeepTheOldValueAndSayWhy)
{
    test::ScriptEngine engine;
    PolyhedronImpl value;
    setByType(value, {"0 0 0 1 0 0 0 1 0 0 0 1"});
    const std::string before = textOf(value);
    ASSERT_FALSE(before.empty());

    test::LogCapture log;
    // Three numbers out of the twelve needed.
    setByType(value, {"1 2 3"});
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal, "Bad polyhedron!"));
    // The first argument is a valid polyhedron by itself, so only the extra argument can cause
    // this refusal.
    setByType(value, {"0 0 0 1 0 0 0 1 0 0 0 1", "0"});
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal,
                             "(TypeTriggerPolyhedron) multiple args not supported for polyhedra"));
    // Compared after both refusals, so neither may have written part of its input into the value.
    EXPECT_EQ(textOf(value), before);
    EXPECT_STREQ(ConsoleBaseType::getType(TypeTriggerPolyhedron)->getData(&value, nullptr, 0),
                 before.c_str());
    EXPECT_STREQ(ConsoleBaseType::getType(TypeTriggerPolyhedron)->typeClassName(), "floatList");
}

TEST(TriggerPolyhedron, ShapesWithoutACornerPrintEmpty)
{
    PolyhedronImpl empty;
    EXPECT_EQ(textOf(empty), "");
    PolyhedronImpl cube;
    ASSERT_TRUE(TriggerPolyhedron::parseText("0 0 0 1 0 0 0 1 0 0 0 1", cube));
    PolyhedronImpl twoEdges = cube;
    // One edge gives one vector from the corner, while the text needs three.
    twoEdges.mEdgeList.setSize(1); // only edge 0 touches point 0
    EXPECT_EQ(textOf(twoEdges), "");
    PolyhedronImpl badIndex = cube;
    // Valid point indices run from 0 to 7. An edge that names point 99 must give empty text, not a
    // read past the point list.
    badIndex.mEdgeList[0].vertex[1] = 99;
    EXPECT_EQ(textOf(badIndex), "");
}

TEST(TriggerPolyhedron, TheObjectBoxSpansThePointsOrTheUnitBox)
{
    PolyhedronImpl empty;
    const Box3F unit = TriggerPolyhedron::objectBoxOf(empty);
    EXPECT_EQ(unit.minExtents, Point3F(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(unit.maxExtents, Point3F(0.5f, 0.5f, 0.5f));
    PolyhedronImpl shape;
    // The first edge points along -y, so the corner is not the minimum: y runs from 2 down to 0, x
    // from 1 to 5 and z from 3 to 4.
    ASSERT_TRUE(TriggerPolyhedron::parseText("1 2 3 0 -2 0 4 0 0 0 0 1", shape));
    const Box3F box = TriggerPolyhedron::objectBoxOf(shape);
    EXPECT_EQ(box.minExtents, Point3F(1, 0, 3));
    EXPECT_EQ(box.maxExtents, Point3F(5, 2, 4));
}

TEST(TriggerPolyhedron, TheWireBlockRoundTripsAndRefusesBadCounts)
{
    PolyhedronImpl shape;
    ASSERT_TRUE(TriggerPolyhedron::parseText("1 2 3 0 -2 0 4 0 0 0 0 1", shape));
    std::uint8_t buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    TriggerPolyhedron::write(&out, shape);
    const std::int32_t used = out.getBitPosition();
    // The bit count is rounded up to whole bytes, so the reader ends where the written data ends
    // and a read that wants more than was written fails.
    BitStream in(buffer, (used + 7) / 8);
    PolyhedronImpl back;
    ASSERT_TRUE(TriggerPolyhedron::read(&in, back));
    EXPECT_EQ(textOf(back), textOf(shape));
    EXPECT_EQ(back.getNumPlanes(), 6u);
    // The text holds only a corner and edges, so the planes need their own check. They must arrive
    // bit for bit, without quantising.
    EXPECT_EQ(std::memcmp(back.mPlaneList.address(), shape.mPlaneList.address(), 6 * sizeof(Plane3F)), 0);

    const struct
    {
        const char* name;
        std::uint32_t points;
        // Length given to the reader, separate from the 4096 bytes behind it. At 12 bytes a point,
        // 256 points take 3072 bytes and would fit in 4096, so that case can fail only on the
        // count limit. Eight points need 96 bytes, but a 40-byte stream has 36 left after the
        // count.
        std::int32_t bytes;
    } bad[] = {{"count above 255", 256, 4096},
               {"count past the data", 200, 64},
               {"huge count", 0xFFFFFFFFu, 64},
               {"cut short", 8, 40}};
    for (const auto& c : bad)
    {
        std::uint8_t raw[4096] = {};
        BitStream writer(raw, sizeof(raw));
        writer.write(c.points);
        BitStream reader(raw, c.bytes);
        PolyhedronImpl into;
        EXPECT_FALSE(TriggerPolyhedron::read(&reader, into)) << c.name;
        EXPECT_EQ(reader.getStatus(), Stream::IOError) << c.name;
        // A failed read leaves no points behind, so a half-read shape cannot be taken for a real
        // one.
        EXPECT_EQ(into.getNumPoints(), 0u) << c.name;
    }
}

TEST(TriggerPolyhedron, AQueryTouchingAFaceGetsOneBoxConvex)
{
    SceneObject volume;
    // The unit box scaled by 2 and moved to x = 10 covers x from 9 to 11 in the world, and -1 to 1
    // in y and z.
    volume.setObjBox(Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    MatrixF transform(true);
    transform.setPosition(Point3F(10, 0, 0));
    volume.setScale(Point3F(2, 2, 2));
    volume.setTransform(transform);
    Convex list;
    Convex querying;

    // Far away: nothing.
    TriggerPolyhedron::collectBoxConvex(volume, list, Box3F(20, 0, 0, 21, 1, 1), &querying);
    // The list is circular, so a head that points to itself is empty.
    EXPECT_EQ(list.getNext(), &list);
    // Touching the +x face (world x = 11).
    TriggerPolyhedron::collectBoxConvex(volume, list, Box3F(11, 0, 0, 12, 1, 1), &querying);
    ASSERT_NE(list.getNext(), &list);
    auto* convex = static_cast<BoxConvex*>(list.getNext());
    EXPECT_EQ(convex->getType(), Convex::BoxConvexType);
    EXPECT_EQ(convex->getObject(), &volume);
    // Centre and half size stay in the volume's object space: 0.5, not the scaled 1.
    EXPECT_EQ(convex->mCenter, Point3F(0, 0, 0));
    EXPECT_EQ(convex->mSize, Point3F(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(convex->getNext(), &list);
    // The same working list gets no second one.
    TriggerPolyhedron::collectBoxConvex(volume, list, Box3F(11, 0, 0, 12, 1, 1), &querying);
    EXPECT_EQ(convex->getNext(), &list);
    // Done while the volume is still alive, since the convex refers to it.
    list.deleteAll();
}

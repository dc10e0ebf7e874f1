/*
 * Checks the lookups a shape answers at run time: which detail a pixel size selects, which name,
 * mesh or detail a text or number finds, and where a node ends up once its parents are applied.
 * Each test fills a bare shape by hand with just the arrays its lookup reads, so the indices
 * stated in the tables are positions in those short lists. The detail table is derived data, so it
 * is rebuilt after the details are set and before it is read. The last test covers the index set,
 * whose insert and erase shift the members above the given place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ts/tsMesh.h"
#include "ts/tsShape.h"

namespace
{
TSShape::Detail detailOfSize(float size, std::int32_t nameIndex = -1)
{
    TSShape::Detail d;
    d.size = size;
    d.nameIndex = nameIndex;
    return d;
}
} // namespace

TEST(TSShapeLookup, OneDetailOfSize32)
{
    TSShape shape;
    shape.details.push_back(detailOfSize(32.0f));
    shape.updateDetailLookup();
    ASSERT_EQ(shape.detailLevelLookup.size(), 66u);
    for (std::size_t p = 0; p < 66; ++p)
    {
        SCOPED_TRACE(p);
        EXPECT_EQ(shape.detailLevelLookup[p].detail, 0);
        // Up to 32 the blend is 0 and from 64 on it is 255. Between them it rises evenly and is
        // cut, not rounded: p = 48 gives 0.5 * 255 = 127.5, stored as 127.
        const float alpha = std::clamp((float(p) - 32.0f) / 32.0f, 0.0f, 1.0f);
        EXPECT_EQ(shape.detailLevelLookup[p].blend, std::uint8_t(alpha * 255.0f));
    }
    EXPECT_EQ(shape.smallestVisibleDL, 0);
    EXPECT_EQ(shape.smallestVisibleSize, 32.0f);
    EXPECT_FALSE(shape.useDetailFromScreenError);
}

TEST(TSShapeLookup, NamesByWholeNameIgnoreCaseAndByStartDoNot)
{
    TSShape shape;
    shape.names = {"Box", "bounds", "Bone2"};
    const struct
    {
        const char* text;
        // -1 means not found. "Bo" starts both Box and Bone2, and the lower index 0 wins; "bo"
        // fits bounds alone because case counts here. The empty text starts every name, so it
        // gives 0.
        std::int32_t whole, start;
    } rows[] = {{"box", 0, -1}, {"Bo", -1, 0}, {"bo", -1, 1}, {"BOUNDS", 1, -1}, {"", -1, 0}};
    for (const auto& row : rows)
    {
        EXPECT_EQ(shape.findNameIndex(String(row.text)), row.whole) << row.text;
        EXPECT_EQ(shape.findNameStartingWith(String(row.text)), row.start) << row.text;
    }
}

TEST(TSShapeLookup, MeshNamesCarryTheirDetailSize)
{
    TSShape shape;
    shape.names = {"Box", "a", "b"};
    shape.details = {detailOfSize(999.0f, 1), detailOfSize(64.0f, 2)};
    shape.subShapeFirstNode = {0};
    shape.subShapeNumNodes = {0};
    shape.subShapeFirstObject = {0};
    shape.subShapeNumObjects = {1};
    TSShape::Object box;
    box.nameIndex = 0;
    box.numMeshes = 2;
    shape.objects.push_back(box);
    shape.meshes = {new TSMesh, new TSMesh};
    struct Case
    {
        const char* name;
        bool found;
        std::int32_t meshIndex;
    };
    // A trailing number picks the detail by size and so the mesh: Box64 finds object Box and
    // detail 1, hence mesh 1. Without a number the result is mesh 0, though detail 0 has size 999.
    // Box32 fails because no detail has size 32.
    const Case cases[] = {{"Box64", true, 1},
                          {"Box", true, 0},
                          {"box 64", true, 1},
                          {"Box32", false, -1},
                          {"Crate", false, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::int32_t object = -1, mesh = -1;
        EXPECT_EQ(shape.findMeshIndex(c.name, object, mesh), c.found);
        if (c.found)
        {
            EXPECT_EQ(mesh, c.meshIndex);
            EXPECT_EQ(shape.findMesh(c.name), shape.meshes[c.meshIndex]);
        }
        else
        {
            EXPECT_EQ(shape.findMesh(c.name), nullptr);
        }
    }
    EXPECT_EQ(shape.findDetailBySize(64), 1);
    EXPECT_EQ(shape.getMaterialName(0), String());
}

TEST(TSShapeLookup, NodeTransformsCompose)
{
    TSShape shape;
    shape.nodes = {{-1, -1}, {-1, 0}};
    Quat16 turned;
    turned.set(QuaternionF(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)));
    shape.defaultRotations = {turned, Quat16{0, 0, 0, -5}};
    shape.defaultTranslations = {Point3F(1, 0, 0), Point3F(0, 2, 0)};
    MatrixF m;
    shape.composeNodeTransform(-1, m);
    EXPECT_EQ(m.getPosition(), Point3F(0, 0, 0));
    shape.composeNodeTransform(1, m);
    // The child's offset turns with its parent; its own (0, 0, 0, w)
    // rotation is none, whatever w.
    MatrixF parent(true);
    turned.getQuatF().setMatrix(parent);
    parent.setPosition(Point3F(1, 0, 0));
    Point3F expected;
    parent.mulP(Point3F(0, 2, 0), expected);
    EXPECT_NEAR(m.getPosition().x, expected.x, 1e-3f);
    EXPECT_NEAR(m.getPosition().y, expected.y, 1e-3f);
    // The parent's quarter turn about z swings the child's offset of 2 from the y axis onto the x
    // axis. The absolute value accepts either sense of rotation.
    EXPECT_NEAR(std::fabs(expected.x - 1.0f), 2.0f, 1e-3f);
    for (std::int32_t i = 0; i < 3; ++i)
        for (std::int32_t j = 0; j < 3; ++j)
            EXPECT_NEAR(m.m[i * 4 + j], parent.m[i * 4 + j], 1e-6f);
}

TEST(TSIndexSet, Operations)
{
    TSIndexSet set;
    // An empty set starts past its end, so a loop from start to end runs no step.
    EXPECT_EQ(set.start(), 2048);
    EXPECT_EQ(set.end(), 0);
    set.set(31);
    set.set(40);
    // Opens a gap at 31: members 31 and 40 become 32 and 41, which also carries a member across a
    // multiple of 32.
    set.insert(31);
    EXPECT_FALSE(set.test(31));
    EXPECT_TRUE(set.test(32));
    EXPECT_TRUE(set.test(41));
    EXPECT_EQ(set.count(2048), 2);
    // The bound is exclusive: of 32 and 41 only 32 lies below 33.
    EXPECT_EQ(set.count(33), 1);
    EXPECT_EQ(set.end(), 42);
    // Dropping place 0 moves the members down again, back to 31 and 40.
    set.erase(0);
    EXPECT_TRUE(set.test(31));
    EXPECT_TRUE(set.test(40));
    std::int32_t i = 31;
    set.next(i);
    EXPECT_EQ(i, 40);
}

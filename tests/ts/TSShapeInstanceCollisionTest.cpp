#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "collision/concretePolyList.h"
#include "collision/convex.h"
#include "collision/rayHitInfo.h"
#include "qnr/shapes/tsStatic.h"
#include "support/tsCollisionFixture.h"
#include "ts/tsMesh.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsSkinMesh.h"

namespace
{
using test::ShapeBuilder;

MatrixF translation(const Point3F& p)
{
    MatrixF m(true);
    m.setPosition(p);
    return m;
}

/// Rotation of a quarter turn about x: y to z, z to -y.
MatrixF quarterAboutX(const Point3F& position)
{
    MatrixF m(true);
    m.setColumn(1, Point3F(0, 0, 1));
    m.setColumn(2, Point3F(0, -1, 0));
    m.setPosition(position);
    return m;
}

/// Three nodes (identity, raised by 2, turned about x) and, in sub-shape 0,
/// two boxes on the raised node and one on the first; a billboard detail
/// and a detail whose object detail no object has.
struct InstanceFixture
{
    ShapeBuilder b;
    std::unique_ptr<TSShapeInstance> instance;

    InstanceFixture()
    {
        b.node("base");
        b.node("raised");
        b.node("turned");
        const std::int32_t ss = b.subShape();
        b.object("low", 0, test::makeBoxMesh(Point3F(-1, -1, -1), Point3F(1, 1, 1)));
        b.object("highA", 1, test::makeBoxMesh(Point3F(-1, -1, -1), Point3F(1, 1, 1)));
        b.object("highB", 1, test::makeBoxMesh(Point3F(2, -1, -1), Point3F(3, 1, 1)));
        b.detail("detail64", ss, 64);
        b.detail("billboard", -1, 8);
        b.finish();
        instance = std::make_unique<TSShapeInstance>(b.shape.get(), false);
        setNode(1, translation(Point3F(0, 0, 3)));
    }
    void setNode(std::int32_t node, const MatrixF& m) { instance->mNodeTransforms[std::size_t(node)] = m; }
    TSShapeInstance::MeshObjectInstance& object(std::int32_t i)
    {
        return instance->mMeshObjects[std::size_t(i)];
    }
};
} // namespace

TEST(TSShapeInstanceCollision, PolygonsGoThroughEachNodeAndTheListGetsItsTransformBack)
{
    InstanceFixture f;
    ConcretePolyList list;
    const MatrixF m0 = translation(Point3F(10, 0, 0));
    list.setTransform(&m0, Point3F(2, 2, 2));
    ASSERT_TRUE(f.instance->addDetailToPolyList(&list, 0));
    EXPECT_EQ(list.mPolyList.size(), 36u);
    EXPECT_EQ(list.getScale(), Point3F(2, 2, 2));
    EXPECT_EQ(list.getTransform(), m0);
    // M0 x S x node: the raised boxes' corners go up by 2 x 3 after scaling.
    Box3F bounds(list.mVertexList[0], list.mVertexList[0]);
    for (const Point3F& p : list.mVertexList)
        bounds.extend(Box3F(p, p));
    EXPECT_EQ(bounds.minExtents, Point3F(8, -2, -2));
    EXPECT_EQ(bounds.maxExtents, Point3F(16, 2, 8));
    // Surface keys run on across the objects.
    EXPECT_EQ(list.mPolyList.last().surfaceKey, 35u);

    for (std::int32_t dl : {-1, 1, 7})
        EXPECT_FALSE(f.instance->addDetailToPolyList(&list, dl)) << dl;
}

TEST(TSShapeInstanceCollision, TheNearestHitComesBackInShapeSpaceAndTiesGoToTheLaterObject)
{
    InstanceFixture f;
    // Down through the low box (top at z 1) and the raised box (top at z 4).
    RayHitInfo info;
    ASSERT_TRUE(f.instance->castRay(Point3F(0, 0, 10), Point3F(0, 0, -10), &info, 0));
    EXPECT_NEAR(info.t, 0.3f, 1e-5f);
    EXPECT_NEAR(info.point.z, 4.0f, 1e-4f);
    EXPECT_EQ(info.normal, Point3F(0, 0, 1));

    // Hulls and triangles alike: the raised box on a turned node, its hit
    // normal turned back into shape space.
    f.setNode(1, quarterAboutX(Point3F(0, 0, 3)));
    for (const bool rendered : {false, true})
    {
        RayHitInfo side;
        const Point3F start(0, 10, 3), end(0, -10, 3);
        ASSERT_TRUE(rendered ? f.instance->castRayRendered(start, end, &side, 0)
                             : f.instance->castRay(start, end, &side, 0));
        EXPECT_NEAR(side.point.y, 1.0f, 1e-4f);
        EXPECT_NEAR(side.normal.y, 1.0f, 1e-4f);
    }

    // Two objects hit at the same t: the later one's record wins. The second
    // node turns the same tilted triangle half round the ray, so its normal
    // tells the two apart.
    ShapeBuilder b;
    b.node("root");
    b.node("halfTurn");
    const std::int32_t ss = b.subShape();
    const std::vector<Point3F> tilted = {Point3F(-1, -1, 0), Point3F(1, -1, 0), Point3F(0, 1, 2)};
    b.object("first", 0, test::makeTriangleMesh(tilted, {0, 2, 1}));
    b.object("second", 1, test::makeTriangleMesh(tilted, {0, 2, 1}));
    b.detail("detail64", ss, 64);
    b.finish();
    TSShapeInstance twins(b.shape.get(), false);
    MatrixF halfTurn(true);
    halfTurn(0, 0) = -1.0f;
    halfTurn(1, 1) = -1.0f;
    twins.mNodeTransforms[1] = halfTurn;
    RayHitInfo tie;
    ASSERT_TRUE(twins.castRayRendered(Point3F(0, 0, 5), Point3F(0, 0, -5), &tie, 0));
    EXPECT_NEAR(tie.t, 0.4f, 1e-5f);
    EXPECT_GT(tie.normal.y, 0.5f) << "the second object's normal, turned by its node";
    RayHitInfo first;
    ASSERT_TRUE(twins.castRayOnObject(Point3F(0, 0, 5), Point3F(0, 0, -5), &first, 0, 0));
    EXPECT_LT(first.normal.y, -0.5f);
}

TEST(TSShapeInstanceCollision, HiddenAndFadedObjectsAreNotHitAndWithoutARecordTheFirstHitAnswers)
{
    InstanceFixture f;
    const Point3F start(0, 0, 10), end(0, 0, -10);
    EXPECT_TRUE(f.instance->castRay(start, end, nullptr, 0));
    EXPECT_TRUE(f.instance->castRayRendered(start, end, nullptr, 0));
    EXPECT_TRUE(f.instance->castRayOnObject(start, end, nullptr, 0, 1));

    f.object(0).forceHidden = true;
    f.object(1).visible = 0.01f;
    for (const bool rendered : {false, true})
    {
        RayHitInfo info;
        const bool hit = rendered ? f.instance->castRayRendered(start, end, &info, 0)
                                  : f.instance->castRay(start, end, &info, 0);
        EXPECT_FALSE(hit) << rendered;
    }
    f.object(1).visible = 0.02f;
    RayHitInfo info;
    EXPECT_TRUE(f.instance->castRayRendered(start, end, &info, 0));

    for (std::int32_t dl : {-1, 1, 9})
    {
        EXPECT_FALSE(f.instance->castRay(start, end, &info, dl));
        EXPECT_FALSE(f.instance->castRayRendered(start, end, &info, dl));
        EXPECT_FALSE(f.instance->castRayOnObject(start, end, &info, dl, 0));
        EXPECT_FALSE(f.instance->castRayOpcode(dl, start, end, &info));
        ConcretePolyList list;
        EXPECT_FALSE(f.instance->buildPolyListOpcode(dl, &list, Box3F(-9, -9, -9, 9, 9, 9)));
        Convex head, query;
        EXPECT_FALSE(f.instance->buildConvexOpcode(MatrixF(true), Point3F(1, 1, 1), dl,
                                                   Box3F(-9, -9, -9, 9, 9, 9), &query, &head));
    }
    EXPECT_FALSE(f.instance->castRayOnObject(start, end, &info, 0, -1));
}

TEST(TSShapeInstanceCollision, OneObjectsRayComesBackThroughItsNode)
{
    InstanceFixture f;
    f.setNode(1, quarterAboutX(Point3F(0, 0, 3)));
    RayHitInfo info;
    ASSERT_TRUE(f.instance->castRayOnObject(Point3F(0, 10, 3), Point3F(0, -10, 3), &info, 0, 1));
    EXPECT_NEAR(info.point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(info.normal.y, 1.0f, 1e-4f);
    EXPECT_FALSE(f.instance->castRayOnObject(Point3F(5, 10, 3), Point3F(5, -10, 3), &info, 0, 1));
}

TEST(TSShapeInstanceCollision, TreeRaysTurnTheNormalByTheNodeOfTheHitTheyKeep)
{
    InstanceFixture f;
    // The low box turned and raised: its top at shape z 7 is its local +y face.
    f.setNode(0, quarterAboutX(Point3F(0, 0, 6)));
    RayHitInfo info;
    ASSERT_TRUE(f.instance->castRayOpcode(0, Point3F(0, 0, 10), Point3F(0, 0, -10), &info));
    EXPECT_NEAR(info.t, 0.15f, 1e-5f);
    EXPECT_NEAR(info.point.z, 7.0f, 1e-4f);
    // The raised box on the plain node is hit too, farther away and later;
    // the kept hit's normal still turns by the low box's node.
    EXPECT_NEAR(info.normal.z, 1.0f, 1e-5f);

    f.object(0).forceHidden = true;
    f.object(1).forceHidden = true;
    f.object(2).forceHidden = true;
    EXPECT_FALSE(f.instance->castRayOpcode(0, Point3F(0, 0, 10), Point3F(0, 0, -10), &info));
}

TEST(TSShapeInstanceCollision, TreeBoxQueriesGiveListPolygonsAndShapeSpaceConvexes)
{
    InstanceFixture f;
    ConcretePolyList list;
    const MatrixF identity(true);
    list.setTransform(&identity, Point3F(2, 2, 2));
    // A box around the top of the low box only (in list space: scale 2).
    ASSERT_TRUE(f.instance->buildPolyListOpcode(0, &list, Box3F(-1, -1, 1.9f, 1, 1, 2.1f)));
    EXPECT_EQ(list.getScale(), Point3F(2, 2, 2));
    for (const Point3F& p : list.mVertexList)
        EXPECT_FLOAT_EQ(p.z, 2.0f);
    EXPECT_EQ(list.mPolyList.size(), 2u);

    Convex head, query;
    const MatrixF world = translation(Point3F(100, 0, 0));
    // World box inside the raised box's bottom (shape z 2 under the node raised by 3).
    ASSERT_TRUE(f.instance->buildConvexOpcode(world, Point3F(1, 1, 1), 0,
                                              Box3F(99.5f, -0.5f, 1.9f, 100.5f, 0.5f, 2.1f), &query, &head));
    std::size_t count = 0;
    for (Convex* c = head.getNext(); c != &head; c = c->getNext(), ++count)
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(static_cast<TSStaticPolysoupConvex*>(c)->verts[k].z, 2.0f);
    EXPECT_EQ(count, 2u);
    head.deleteAll();
}

TEST(TSShapeInstanceCollision, ASkinnedMeshIsPosedByTheInstanceThatAsks)
{
    // One triangle that follows node 0 wholly; the object itself has no node.
    auto* skin = new TSSkinMesh;
    skin->batchData.initialPositions = {Point3F(-1, -1, 0), Point3F(1, -1, 0), Point3F(0, 1, 0)};
    skin->batchData.initialNormals.assign(3, Point3F(0, 0, 1));
    skin->batchData.initialTransforms = {MatrixF(true)};
    skin->batchData.nodeIndices = {0};
    skin->texCoords.assign(3, Point2F(0, 0));
    skin->vertexIndices = {0, 1, 2};
    skin->boneIndices = {0, 0, 0};
    skin->weights = {1.0f, 1.0f, 1.0f};
    skin->indices = {0, 2, 1};
    skin->primitives.push_back({0, 3, MeshPrimitive::Triangles});
    skin->frameVertexCount = 3;
    skin->frameCount = 1;
    skin->matFrameCount = 1;
    skin->buildVertexArray();
    skin->buildBatches();
    ShapeBuilder b;
    b.node("bone");
    const std::int32_t ss = b.subShape();
    b.object("body", -1, skin);
    b.detail("detail64", ss, 64);
    b.finish();

    TSShapeInstance low(b.shape.get(), false), high(b.shape.get(), false);
    low.mNodeTransforms[0] = MatrixF(true);
    high.mNodeTransforms[0] = translation(Point3F(0, 0, 5));
    const Point3F start(0, 0, 10), end(0, 0, -10);
    RayHitInfo info;
    ASSERT_TRUE(high.castRayRendered(start, end, &info, 0));
    EXPECT_NEAR(info.point.z, 5.0f, 1e-4f);
    // The vertices hold the other instance's pose now; this one's comes first.
    ASSERT_TRUE(low.castRayRendered(start, end, &info, 0));
    EXPECT_NEAR(info.point.z, 0.0f, 1e-4f);
    ASSERT_TRUE(high.castRayOnObject(start, end, &info, 0, 0));
    EXPECT_NEAR(info.point.z, 5.0f, 1e-4f);
    float best = -1e30f;
    Point3F top;
    low.mMeshObjects[0].support(0, Point3F(0, 0, 1), best, top);
    EXPECT_NEAR(top.z, 0.0f, 1e-5f);
}

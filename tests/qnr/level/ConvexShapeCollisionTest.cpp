// Convex shape collision and drawing: ray casts against the planes, the one
// collision convex per working list with its support points and features,
// the poly lists of each context and the export list, the material
// instance, and the mesh instance drawn on the recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "collision/concretePolyList.h"
#include "collision/optimizedPolyList.h"
#include "collision/rayHitInfo.h"
#include "lighting/lightManager.h"
#include "qnr/level/convexShapeFixture.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "support/testLightManager.h"

namespace
{
// Adds a render pass with two bins that keep what they are given, one for opaque meshes and one
// for translucent ones. A test calls submit() to run a shape's prepareRender against this pass and
// then inspects the instances that reached the bins.
class ConvexShapeCollisionTest : public test::ConvexShapeWorld
{
protected:
    ConvexShapeCollisionTest()
    {
        mPass = new RenderPassManager;
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(mPass->addToSim());
        mPass->addManager(mMeshes = new test::KeepingBin(RenderPassManager::RIT_Mesh));
        mPass->addManager(mTranslucent = new test::KeepingBin(RenderPassManager::RIT_Translucent));
    }
    ~ConvexShapeCollisionTest() override { mPass->deleteObject(); }

    /// The instances the shape submits for a camera at (0, -10, 0) looking along y.
    std::vector<GeometryRenderInst*> submit(ConvexShape& shape)
    {
        // Emptied first, so that a second call within a test reports just its own instances.
        mMeshes->kept.clear();
        mTranslucent->kept.clear();
        MatrixF transform(true);
        transform.setPosition(Point3F(0, -10, 0));
        ViewFrustum frustum;
        // A perspective view of 90 degrees: ten units ahead of the camera it reaches ten units to
        // either side, which leaves shapes near the origin well inside.
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, 100.0f, transform);
        // The view matrix maps world to camera space, so it is the inverse of the camera's own
        // transform.
        MatrixF view = transform;
        view.inverse();
        SceneRenderState state(gClientSceneGraph, SPT_Diffuse,
                               SceneCameraView(RectI(0, 0, 100, 100), frustum, view, MatrixF(true)), mPass);
        shape.prepareRender(&state);
        // Opaque instances come first, then translucent ones. The list is a copy, but the pointers
        // in it still refer to the instances the bins were given.
        std::vector<GeometryRenderInst*> kept = mMeshes->kept;
        kept.insert(kept.end(), mTranslucent->kept.begin(), mTranslucent->kept.end());
        return kept;
    }

    RenderPassManager* mPass = nullptr;
    test::KeepingBin* mMeshes = nullptr;
    test::KeepingBin* mTranslucent = nullptr;
};

std::uint32_t countCollisionConvexes(Convex& querying, const ConvexShape* shape)
{
    std::uint32_t count = 0;
    WorkingListEntry& working = querying.getWorkingList();
    // The working list is a ring whose head is the querying convex's own entry. The walk ends on
    // coming back to the head, so an empty list gives zero. The type is compared as well as the
    // object, so a convex of another kind does not count.
    for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
        if (e->mConvex->getType() == ConvexShapeCollisionConvex::ConvexShapeConvexType &&
            e->mConvex->getObject() == shape)
            ++count;
    return count;
}
} // namespace

TEST_F(ConvexShapeCollisionTest, RaysHitTheFaceTheyEnterFirst)
{
    ConvexShape* cube = addShape();
    // A face of -1 marks a miss. The fractions follow from the top at z = 0.5: from 2 down to -2
    // the ray covers 1.5 of 4 units, which is 0.375. A ray that starts inside enters no face, one
    // that runs within the top plane does not cross it, and one that ends at z = 1 stops half a
    // unit above it.
    const struct
    {
        const char* what;
        Point3F start, end;
        std::int32_t face;
        float t;
        Point3F normal;
    } cases[] = {
        {"down onto the top", {0, 0, 2}, {0, 0, -2}, 0, 0.375f, {0, 0, 1}},
        {"up onto the bottom", {0, 0, -2}, {0, 0, 2}, 1, 0.375f, {0, 0, -1}},
        // Top and front give the same fraction: the first plane wins.
        {"through the top front edge", {0, 2, 2}, {0, -2, -2}, 0, 0.375f, {0, 0, 1}},
        {"from inside", {0, 0, 0}, {0, 0, 3}, -1, 0, {}},
        {"beside", {2, 0, 2}, {2, 0, -2}, -1, 0, {}},
        {"in the top plane", {-0.2f, 0, 0.5f}, {0.2f, 0, 0.5f}, -1, 0, {}},
        {"stopping short", {0, 0, 2}, {0, 0, 1}, -1, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RayHitInfo info;
        // After a miss the hit record is not looked at, so nothing is promised about its contents.
        ASSERT_EQ(cube->intersectRay(c.start, c.end, &info), c.face >= 0);
        if (c.face < 0)
            continue;
        EXPECT_EQ(info.face, c.face);
        EXPECT_FLOAT_EQ(info.t, c.t);
        EXPECT_EQ(info.normal, c.normal);
        EXPECT_EQ(info.object, cube);
    }
    // Without planes nothing is hit.
    ConvexShape empty;
    RayHitInfo info;
    EXPECT_FALSE(empty.intersectRay(Point3F(0, 0, 2), Point3F(0, 0, -2), &info));
    cube->deleteObject();
}

TEST_F(ConvexShapeCollisionTest, AWorkingListGetsOneConvexWithTheShapesPointsAndFeatures)
{
    ConvexShape* cube = addShape();
    MatrixF placed(true);
    // The cube now reaches from x = 9.5 to 10.5. The boxes ending at 9.4 and starting at 10.6 miss
    // it by 0.1, and the one ending at 9.5 just meets its side.
    placed.setPosition(Point3F(10, 0, 0));
    cube->setTransform(placed);
    Convex querying;
    // Boxes clear of the cube get nothing; a touching one counts.
    cube->collectConvexes(Box3F(0, -1, -1, 9.4f, 1, 1), &querying);
    cube->collectConvexes(Box3F(10.6f, -1, -1, 12, 1, 1), &querying);
    EXPECT_EQ(countCollisionConvexes(querying, cube), 0u);
    cube->collectConvexes(Box3F(0, -1, -1, 9.5f, 1, 1), &querying);
    // The second overlapping box finds the cube's convex already in the working list, so the count
    // stays at one.
    cube->collectConvexes(Box3F(9, -1, -1, 11, 1, 1), &querying);
    ASSERT_EQ(countCollisionConvexes(querying, cube), 1u);

    // Nothing but the cube has added to this list, so its first entry is the cube's convex. The
    // assertion above stops the test if the list is empty, where the cast would read the head
    // instead.
    auto* convex = static_cast<ConvexShapeCollisionConvex*>(querying.getWorkingList().wLink.mNext->mConvex);
    EXPECT_EQ(convex->getShape(), cube);
    // Support points are in the shape's own space: the corner is at 0.5 although the cube stands
    // at x = 10.
    EXPECT_EQ(convex->support(VectorF(1, 1, 1)), Point3F(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(convex->support(VectorF(-1, 1, -1)), Point3F(-0.5f, 0.5f, -0.5f));

    ContactFeatures features;
    // A vertex put in beforehand shows that getFeatures appends and offsets its indices. The
    // cube's eight points become 1 to 8, and an index of 0 would refer to this foreign vertex.
    features.mVertexList.push_back(Point3F(0, 0, 0));
    convex->getFeatures(placed, VectorF(0, 0, 1), &features);
    EXPECT_EQ(features.object, cube);
    EXPECT_EQ(features.material, nullptr);
    ASSERT_EQ(features.mVertexList.size(), 9u);
    // Six faces with four edges make 24, so an edge shared by two faces is listed twice. The 12
    // feature faces are the triangles, two for each side of the cube.
    EXPECT_EQ(features.mEdgeList.size(), 24u);
    EXPECT_EQ(features.mFaceList.size(), 12u);
    for (const ContactFeatures::FeatureEdge& edge : features.mEdgeList)
        for (std::uint32_t v : edge.vertex)
            EXPECT_TRUE(v >= 1 && v <= 8) << v;
    for (const ContactFeatures::FeatureFace& face : features.mFaceList)
        for (std::uint32_t v : face.vertex)
            EXPECT_TRUE(v >= 1 && v <= 8) << v;
    // Unlike support points, feature vertices go through the given transform, so x is 9.5 or 10.5.
    // The loop skips the vertex put in beforehand.
    for (std::uint32_t i = 1; i < 9; ++i)
        EXPECT_NEAR(std::fabs(features.mVertexList[i].x - 10.0f), 0.5f, 1e-6f);

    // The convex's polygons are the shape's collision polygons.
    ConcretePolyList list;
    convex->getPolyList(&list);
    EXPECT_EQ(list.mPolyList.size(), 6u);

    // A shape without points describes nothing.
    ConvexShape empty;
    ConvexShapeCollisionConvex bare(&empty);
    ContactFeatures none;
    // Set to a real object first, so that the null expected below proves the call resets it.
    none.object = cube;
    bare.getFeatures(placed, VectorF(0, 0, 1), &none);
    EXPECT_EQ(none.object, nullptr);
    EXPECT_TRUE(none.mVertexList.empty());
    // With no points to choose from, support falls back to the centre of the object box.
    EXPECT_EQ(bare.support(VectorF(1, 0, 0)), empty.getObjBox().getCenter());

    // Once no working list names it, the next query deletes the convex.
    const auto listed = [&]
    {
        std::uint32_t count = 0;
        // This ring is the shape's own list of the convexes made for it, whatever working list
        // they are in. Its head belongs to the shape and is not counted.
        for (Convex* c = cube->getConvexList().getNext(); c != &cube->getConvexList(); c = c->getNext())
            ++count;
        return count;
    };
    {
        // This second querying convex gets its own collision convex, which makes two. When it goes
        // out of scope its working list goes too, but the convex made for it stays with the shape
        // until the next query.
        Convex passing;
        cube->collectConvexes(Box3F(9, -1, -1, 11, 1, 1), &passing);
        EXPECT_EQ(listed(), 2u);
    }
    // The querying convex already has its entry, so this call adds none and just clears out the
    // leftover: two become one.
    cube->collectConvexes(Box3F(9, -1, -1, 11, 1, 1), &querying);
    EXPECT_EQ(listed(), 1u);
    // Removing the shape deletes its convexes out of every working list.
    cube->deleteObject();
    // A head linked to itself is an empty ring. The convex pointer taken earlier is dangling from
    // here on.
    EXPECT_EQ(querying.getWorkingList().wLink.mNext, &querying.getWorkingList());
}

TEST_F(ConvexShapeCollisionTest, PolyListsHoldTrianglesFacesOrTheExport)
{
    ConvexShape* cube = addShape();
    MatrixF placed(true);
    placed.setPosition(Point3F(0, 0, 5));
    cube->setTransform(placed);
    // Context 3 lists the triangles singly, 6 * 2 = 12 polygons of three vertices. Contexts 0 and
    // 1 list one polygon for each face, with the six indices of its two triangles.
    const struct
    {
        std::int32_t context;
        std::uint32_t polygons;
        std::uint32_t verticesEach;
    } cases[] = {{3, 12, 3}, {0, 6, 6}, {1, 6, 6}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.context);
        ConcretePolyList list;
        ASSERT_TRUE(cube->addToPolyList(c.context, &list, cube->getWorldBox(), Sphere3F()));
        ASSERT_EQ(list.mPolyList.size(), c.polygons);
        // The corners are shared between polygons, so eight are enough for both forms.
        EXPECT_EQ(list.mVertexList.size(), 8u);
        for (std::uint32_t i = 0; i < list.mPolyList.size(); ++i)
        {
            const ListPolygon& poly = list.mPolyList[i];
            EXPECT_EQ(poly.vertexCount, c.verticesEach);
            // The key numbers the polygons and not the faces: in the triangle form it runs from 0
            // to 11.
            EXPECT_EQ(poly.surfaceKey, i);
            EXPECT_EQ(poly.object, cube);
        }
        // The first face's plane, moved into the world.
        EXPECT_NEAR(list.mPolyList[0].plane.z, 1.0f, 1e-6f);
        // A point on the plane gives normal * p + d = 0. The top is at 5 + 0.5 = 5.5, so d is
        // -5.5.
        EXPECT_NEAR(list.mPolyList[0].plane.d, -5.5f, 1e-5f);
        for (const Point3F& p : list.mVertexList)
            EXPECT_NEAR(std::fabs(p.z - 5.0f), 0.5f, 1e-6f);
    }

    OptimizedPolyList exported;
    // Exporting has to leave the list's transform as it was, or shapes added later would be
    // misplaced.
    const MatrixF before = exported.getTransform();
    ASSERT_TRUE(cube->addToPolyList(4, &exported, cube->getWorldBox(), Sphere3F()));
    ASSERT_EQ(exported.mPolyList.size(), 6u);
    for (const OptimizedPolyList::IndexedPolygon& poly : exported.mPolyList)
    {
        EXPECT_EQ(poly.kind, 2u);
        EXPECT_EQ(poly.vertexCount, 6u);
    }
    // Six faces with six indices make 36. Points are shared between the faces, while there is one
    // normal for each face.
    EXPECT_EQ(exported.mIndexList.size(), 36u);
    EXPECT_EQ(exported.mPoints.size(), 8u);
    EXPECT_EQ(exported.mNormals.size(), 6u);
    EXPECT_EQ(exported.getTransform(), before);

    ConvexShape empty;
    ConcretePolyList nothing;
    EXPECT_FALSE(empty.addToPolyList(0, &nothing, Box3F(-1, -1, -1, 1, 1, 1), Sphere3F()));
    cube->deleteObject();
}

TEST_F(ConvexShapeCollisionTest, TheMaterialInstanceFollowsTheNameButNotItsCase)
{
    ConvexShape* shape = addShape({}, true);
    // The default material does not exist: the warning material stands in.
    ASSERT_NE(shape->getMaterialInstance(), nullptr);
    EXPECT_EQ(shape->getMaterialInstance()->getMaterial(), mMaterials[0]);
    auto* instance = static_cast<test::TestMatInstance*>(shape->getMaterialInstance());
    // The instance has to be initialised with the layout of the shape's own vertices, since it
    // draws from that buffer.
    EXPECT_EQ(instance->initLayout, ConvexShape::getVertexLayout());

    setField(shape, "material", "csRock");
    shape->updateMaterialInstance();
    BaseMatInstance* rock = shape->getMaterialInstance();
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->getMaterial(), mMaterials[1]);
    setField(shape, "material", "CSROCK");
    shape->updateMaterialInstance();
    EXPECT_EQ(shape->getMaterialInstance(), rock);
    // The count backs up the pointer comparison, since a remade instance could by chance get the
    // same address.
    EXPECT_EQ(mMaterials[1]->instancesMade, 1);

    // An instance that fails to build is dropped; the warning instance draws.
    setField(shape, "material", "csBroken");
    shape->updateMaterialInstance();
    EXPECT_EQ(shape->getMaterialInstance(), nullptr);
    // The shape's own instance stays null; the substitute is chosen while submitting.
    const std::vector<GeometryRenderInst*> insts = submit(*shape);
    ASSERT_EQ(insts.size(), 1u);
    EXPECT_EQ(insts[0]->matInst, mManager.warningInstance());
    shape->deleteObject();
}

TEST_F(ConvexShapeCollisionTest, TheCubeDrawsAsOneMeshOfThirtySixColouredVertices)
{
    ConvexShape* shape = addShape({}, true);
    MatrixF placed(true);
    placed.setPosition(Point3F(1, 2, 3));
    shape->setTransform(placed);
    shape->setScale(Point3F(2, 2, 2));
    const std::vector<GeometryRenderInst*> insts = submit(*shape);
    ASSERT_EQ(insts.size(), 1u);
    const GeometryRenderInst* inst = insts[0];
    EXPECT_FALSE(inst->isTranslucent);
    EXPECT_EQ(inst->matInst, shape->getMaterialInstance());
    EXPECT_EQ(inst->vertBuff, &shape->getVertexBuffer());
    EXPECT_EQ(inst->primBuff, &shape->getPrimitiveBuffer());
    EXPECT_EQ(inst->prim->type, GFXTriangleList);
    // Six faces of two triangles make 12 primitives and 36 vertices. Corners are not shared here,
    // because colour, normal and texture coordinates differ from face to face.
    EXPECT_EQ(inst->prim->numPrims, 12u);
    EXPECT_EQ(inst->prim->numVertices, 36u);
    EXPECT_EQ(inst->objectToWorld->getPosition(), Point3F(1, 2, 3));
    // The scale is part of the matrix, so the x column has length 2.
    EXPECT_FLOAT_EQ(inst->objectToWorld->getColumn3F(0).x, 2.0f);
    // The distance runs from the camera to the nearest point of the world box. That box spans (0,
    // 1, 2) to (2, 3, 4), so from (0, -10, 0) it is 11 * 11 + 2 * 2 = 125.
    EXPECT_FLOAT_EQ(inst->sortDistSquared, shape->getWorldBox().squaredDistanceTo(Point3F(0, -10, 0)));
    EXPECT_EQ(inst->primaryKey, shape->getMaterialInstance()->getSortText().getHashCaseSensitive());
    EXPECT_EQ(inst->lights[0], nullptr);

    auto* buffer = dynamic_cast<test::RecordingVertexBuffer*>(shape->getVertexBuffer().getPointer());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->mVertexSize, 48u);
    // This must hold before the copy below, which writes as many bytes as the buffer has into room
    // for 36 vertices.
    ASSERT_EQ(buffer->bytes.size(), 36u * sizeof(ConvexShapeVertex));
    std::vector<ConvexShapeVertex> vertices(36);
    std::memcpy(vertices.data(), buffer->bytes.data(), buffer->bytes.size());
    for (std::uint32_t v = 0; v < 36; ++v)
    {
        // Vertices are stored face by face, six at a time: 0 to 5 belong to face 0 and 30 to 35 to
        // face 5.
        const ColorI expected = ConvexShape::getFaceColor(v / 6);
        const ConvexShapeVertex& vertex = vertices[v];
        EXPECT_EQ(ColorI(vertex.color[0], vertex.color[1], vertex.color[2], vertex.color[3]), expected) << v;
        EXPECT_EQ(vertex.normal, shape->geometry.faces[v / 6].normal) << v;
    }
    EXPECT_EQ(ConvexShape::getFaceColor(0), ColorI(239, 131, 201, 255));
    // The palette has 16 colours and then repeats, so face 16 looks like face 0.
    EXPECT_EQ(ConvexShape::getFaceColor(16), ColorI(239, 131, 201, 255));
    EXPECT_EQ(ConvexShape::getFaceColor(15), ColorI(164, 114, 43, 255));
    // The top face's corners span one texture repeat, from its centre.
    for (std::uint32_t v = 0; v < 6; ++v)
    {
        // Being 0.5 away from -0.5 leaves just the values 0 and -1.
        EXPECT_NEAR(std::fabs(vertices[v].texCoord.x + 0.5f), 0.5f, 1e-5f);
        EXPECT_NEAR(std::fabs(vertices[v].texCoord.y + 0.5f), 0.5f, 1e-5f);
    }
    shape->deleteObject();
}

TEST_F(ConvexShapeCollisionTest, TranslucentAndForwardLitMaterialsSetTheirInstances)
{
    test::TestLightManager lights("ConvexShapeTestLM", "CSTLM");
    lights.activate(nullptr);
    LightInfo sun;
    // The sun is registered before both submissions, so the missing light on the glass below comes
    // from its material and not from a lack of lights.
    lights.setSpecialLight(LightManager::slSunLightType, &sun);

    ConvexShape* shape = addShape({}, true);
    setField(shape, "material", "csGlass");
    shape->updateMaterialInstance();
    std::vector<GeometryRenderInst*> insts = submit(*shape);
    ASSERT_EQ(insts.size(), 1u);
    EXPECT_TRUE(insts[0]->isTranslucent);
    EXPECT_EQ(mTranslucent->kept.size(), 1u);
    EXPECT_EQ(insts[0]->lights[0], nullptr);

    // Switched on before the update that makes the rock instance, so that the instance is built
    // with it.
    mMaterials[1]->forwardLit = true;
    setField(shape, "material", "csRock");
    shape->updateMaterialInstance();
    insts = submit(*shape);
    ASSERT_EQ(insts.size(), 1u);
    EXPECT_FALSE(insts[0]->isTranslucent);
    EXPECT_EQ(insts[0]->lights[0], &sun);
    // One light is in use, and the slot after it stays null.
    EXPECT_EQ(insts[0]->lights[1], nullptr);

    // A server copy has no buffers and draws nothing.
    ConvexShape* server = addShape();
    // The bins are emptied inside submit, so the instances from before cannot hide or fake a
    // result.
    EXPECT_TRUE(submit(*server).empty());
    server->deleteObject();
    shape->deleteObject();
    lights.deactivate();
}

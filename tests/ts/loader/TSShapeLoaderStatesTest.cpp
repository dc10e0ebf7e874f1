// Default states, geometry frames, skins and materials of built shapes, and
// the mesh operations they rest on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "console/simTestSupport.h"
#include "support/logCapture.h"
#include "support/shapeLoaderScene.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsSkinMesh.h"

namespace
{
// A unit square at height z. A uvCount other than 4 makes a frame whose points fit the first frame
// while its texture coordinates do not.
test::GeometryFrame loaderQuadFrame(float z, std::size_t uvCount = 4)
{
    test::GeometryFrame frame;
    frame.points = {Point3F(0, 0, z), Point3F(1, 0, z), Point3F(1, 1, z), Point3F(0, 1, z)};
    frame.uvs.assign(uvCount, Point2F(0, 0));
    return frame;
}

// Two triangles sharing the diagonal from corner 0 to corner 2, drawn as one primitive over the
// six indices. The indices are the same for each frame, which is why later frames must keep the
// point count of the first.
void loaderMakeQuad(test::SceneMesh& mesh, std::vector<test::GeometryFrame> frames)
{
    mesh.frames = std::move(frames);
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.primitives = {MeshPrimitive{0, 6, MeshPrimitive::Triangles}};
}
} // namespace

TEST(TSShapeLoader, VisibilityIsKeptBetweenZeroAndOne)
{
    test::ScriptEngine engine;
    struct Case
    {
        float visibility;
        float stored;
    };
    // NaN needs its own case: it fails each comparison, so a plain clamp could let it through. It
    // is stored as 0, which means invisible.
    const Case cases[] = {
        {1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases)
    {
        test::SceneLoader loader;
        auto* mesh = loader.top(new test::SceneNode("root"))->mesh(test::newBox("Box"));
        mesh->visibility = [&c](float) { return c.visibility; };
        const std::unique_ptr<TSShape> shape = loader.build();
        ASSERT_TRUE(shape);
        ASSERT_EQ(shape->objectStates.size(), 1u);
        EXPECT_EQ(shape->objectStates[0].vis, c.stored) << c.visibility;
    }
}

TEST(TSShapeLoader, ALaterFrameOfAnotherSizeIsDroppedForTheWholeObject)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* root = loader.top(new test::SceneNode("root"));
    // The number at the end is a detail size, so Quad2 and Quad1 are two meshes of one object and
    // are sampled together as object 0, Quad2 first.
    auto* first = root->mesh(new test::SceneMesh("Quad2"));
    auto* second = root->mesh(new test::SceneMesh("Quad1"));
    test::GeometryFrame extra = loaderQuadFrame(1.0f);
    extra.points.push_back(Point3F(2, 2, 2));
    loaderMakeQuad(*first, {loaderQuadFrame(0.0f), extra});
    loaderMakeQuad(*second, {loaderQuadFrame(0.0f), loaderQuadFrame(1.0f)});
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    // build() takes one frame from each mesh, and that frame fixes the expected count of 4 points
    // for the frames sampled later.
    ASSERT_EQ(first->frameCount, 1);
    ASSERT_EQ(first->pointsPerFrame, 4);

    test::LogCapture log;
    // Both a geometry and a material frame are asked for. Quad2 now offers 5 points where 4 are
    // expected, while Quad1's second frame would fit.
    loader.sampleObjectFrame(0, 0.5f, true, true);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Wrong number of points (5) added at time=0.500000 (expected 4)"));
    // The flag cleared by the first mesh holds for the second one too.
    EXPECT_EQ(first->frameCount, 1);
    EXPECT_EQ(second->frameCount, 1);
    // The rejected points and normals are taken out again, so the arrays remain a whole number of
    // frames long: 1 * 4.
    EXPECT_EQ(first->points.size(), 4u);
    EXPECT_EQ(first->normals.size(), 4u);
    EXPECT_EQ(second->points.size(), 4u);
    // Texture coordinates are judged on their own: Quad1 has 4 of them again, so its material
    // frame is kept although its geometry frame is not.
    EXPECT_EQ(second->materialFrameCount, 2);
}

TEST(TSShapeLoader, MissingTexCoordsDropOnlyTheMaterialFrame)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* quad = loader.top(new test::SceneNode("root"))->mesh(new test::SceneMesh("Quad"));
    // The second frame has the right 4 points but only 3 texture coordinates, the reverse of the
    // test above.
    loaderMakeQuad(*quad, {loaderQuadFrame(0.0f), loaderQuadFrame(1.0f, 3)});
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    test::LogCapture log;
    loader.sampleObjectFrame(0, 1.0f, true, true);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Wrong number of tverts (3) added at time=1.000000 (expected 4)"));
    EXPECT_EQ(quad->frameCount, 2);
    EXPECT_EQ(quad->materialFrameCount, 1);
    // Two frames of 4 points, against one frame of 4 texture coordinates: the geometry is kept and
    // only the short part is dropped.
    EXPECT_EQ(quad->points.size(), 8u);
    EXPECT_EQ(quad->uvs.size(), 4u);
}

TEST(TSShapeLoader, MeshOffsetsComeFromTheirNodes)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* root = loader.top(new test::SceneNode("root"));
    root->transform = [](float) { return test::translation(1, 0, 0); };
    auto* placed = root->mesh(test::newBox("Placed"));
    placed->transform = [](float) { return test::translation(1, 2, 0); };
    auto* skin = root->mesh(test::newBox("Skin"));
    skin->skinned = true;
    skin->transform = [](float) { return test::translation(4, 5, 6) * test::scaling(2, 3, 4); };
    // A node that the back end collapses leaves its mesh with no node.
    loader.skippedNodes = {"loose"};
    auto* loose = loader.top(new test::SceneNode("loose"))->mesh(test::newBox("Loose"));
    loose->transform = [](float) { return test::translation(5, 0, 0); };
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);

    // The offset is the mesh's placement seen from its node: (1, 2, 0) less the node's (1, 0, 0)
    // leaves (0, 2, 0).
    EXPECT_EQ(placed->nodeOffset.getPosition(), Point3F(0, 2, 0));
    // A skin's offset is only the scale of its own transform.
    const MatrixF expected = test::scaling(2, 3, 4);
    // Compared with a tolerance, as the scale has to be worked out of a combined matrix. The
    // translation (4, 5, 6) must not show up in any element.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(skin->nodeOffset[i], expected[i], 1e-5f) << i;
    // Neither node nor bounds node: the offset is the mesh's transform.
    EXPECT_EQ(loose->nodeOffset.getPosition(), Point3F(5, 0, 0));
}

TEST(TSShapeLoader, SkinBonesAreMatchedToShapeNodes)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* root = loader.top(new test::SceneNode("root"));
    auto* arm = root->child(new test::SceneNode("arm"));
    auto* skin = root->mesh(test::newBox("Skin"));
    skin->skinned = true;
    // The first bone is matched under its second name, "arm", which is node 1, although the bone
    // object is not the node itself. "ghost" matches nothing and falls back to node 0 with a
    // warning, which gives {1, 0} below.
    skin->skinBones = {new test::SceneNode("armBone", "arm"), new test::SceneNode("ghost")};
    skin->skinBindTransforms = {MatrixF(true), MatrixF(true)};
    // The three lists run side by side: entry i gives the weight, the bone and the vertex of one
    // influence. Here vertex 0 hangs on bone 0 and vertex 1 on bone 1.
    skin->skinWeights = {1.0f, 1.0f};
    skin->skinWeightBones = {0, 1};
    skin->skinWeightVertices = {0, 1};
    test::LogCapture log;
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Could not find bone 1. Defaulting to first node"));
    EXPECT_EQ(skin->boneNodes, (std::vector<std::int32_t>{1, 0}));
    // The bone objects were the back end's; the loader's nodes take their place.
    EXPECT_EQ(skin->bones[0], arm);
    EXPECT_EQ(skin->bones[1], root);
    // The bind pose keeps the box's 8 corners, including the six without an influence.
    EXPECT_EQ(skin->bindPoints.size(), 8u);

    const TSMesh* mesh = shape->findMesh("Skin2");
    ASSERT_NE(mesh, nullptr);
    // Checked first because the static_cast below does not verify the type.
    ASSERT_EQ(mesh->getMeshType(), TSMesh::SkinMeshType);
    const auto* skinMesh = static_cast<const TSSkinMesh*>(mesh);
    EXPECT_EQ(skinMesh->batchData.nodeIndices, (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(skinMesh->vertexIndices, (std::vector<std::int32_t>{0, 1}));
}

TEST(TSShapeLoader, ASkinWithoutShapeNodesKeepsNoInfluences)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    // The scene's only node is collapsed, so there is not even a first node for the bone to fall
    // back to. The influences are dropped together with their bones, and the build still succeeds.
    loader.skippedNodes = {"loose"};
    auto* skin = loader.top(new test::SceneNode("loose"))->mesh(test::newBox("Skin"));
    skin->skinned = true;
    skin->skinBones = {new test::SceneNode("bone")};
    skin->skinBindTransforms = {MatrixF(true)};
    skin->skinWeights = {1.0f};
    skin->skinWeightBones = {0};
    skin->skinWeightVertices = {0};
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    EXPECT_TRUE(skin->weights.empty());
    EXPECT_TRUE(skin->bones.empty());
    EXPECT_TRUE(skin->boneNodes.empty());
}

TEST(AppMesh, InfluencesOutsideTheListsAreSkipped)
{
    test::ScriptEngine engine;
    test::SceneNode bone("bone");
    bone.transform = [](float) { return test::translation(0, 0, 1); };
    test::SceneMesh skin("Skin");
    // No loader is involved here, so the lists a build would fill are set by hand.
    skin.skinned = true;
    skin.points.assign(2, Point3F(9, 9, 9));
    skin.bindPoints = {Point3F(1, 0, 0), Point3F(0, 1, 0)};
    skin.bones = {&bone};
    skin.boneNodes = {0};
    skin.boneBindTransforms = {MatrixF(true)};
    // Vertex 7 and bone 3 do not exist; vertex -1 neither.
    skin.weights = {1.0f, 1.0f, 1.0f, 1.0f};
    // Read by column: (bone 0, vertex 0) is valid, (bone 0, vertex 7) and (bone 0, vertex -1) name
    // no vertex, and (bone 3, vertex 1) names no bone. That makes the 3 skipped influences in the
    // warning.
    skin.weightBones = {0, 0, 3, 0};
    skin.weightVertices = {0, 7, 1, -1};
    test::LogCapture log;
    Box3F box;
    skin.computeMeshBounds(box);
    skin.bones.clear();
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "AppMesh - mesh 'Skin': 3 skin influences name a "
                             "vertex or bone that does not exist; they are skipped"));
    // Computing the bounds first poses the skin. Vertex 0 goes from its bind point (1, 0, 0) up by
    // the bone's z of 1 to (1, 0, 1). Vertex 1 lost its only influence and ends at the origin; the
    // old (9, 9, 9) is overwritten in both. The box spans just these two points.
    EXPECT_EQ(skin.points[0], Point3F(1, 0, 1));
    EXPECT_EQ(skin.points[1], Point3F(0, 0, 0));
    EXPECT_EQ(box, Box3F(0, 0, 0, 1, 0, 1));

    std::unique_ptr<TSMesh> mesh(skin.createShapeMesh());
    // The bad influences are also left out of the built mesh, where an index past the vertices
    // would be read later on.
    EXPECT_EQ(static_cast<TSSkinMesh*>(mesh.get())->vertexIndices, std::vector<std::int32_t>{0});
}

TEST(AppMesh, BoundsHoldEveryPointUnderTheMeshTransform)
{
    test::SceneMesh line("Line");
    line.transform = [](float) { return test::translation(0, 0, 1) * test::scaling(5, 5, 5); };
    // The points run from the largest x to the smallest, so the first one sets the maximum and the
    // later ones must still lower the minimum.
    line.points = {Point3F(3, 0, 0), Point3F(2, 0, 0), Point3F(1, 0, 0)};
    Box3F box;
    line.computeMeshBounds(box);
    // The scale is taken out, the translation kept.
    EXPECT_EQ(box, Box3F(1, 0, 1, 3, 0, 1));
    line.points = {Point3F(2, 2, 2)};
    // The same box is passed in again: its old contents must be replaced, not extended. A single
    // point gives a box with equal corners, (2, 2, 2) raised by 1 in z.
    line.computeMeshBounds(box);
    EXPECT_EQ(box, Box3F(2, 2, 3, 2, 2, 3));
}

TEST(AppMesh, VertexNormalsFollowTheCornerOrderAndSkipBrokenTriangles)
{
    test::SceneMesh mesh("Tri");
    mesh.points = {Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0)};
    // Counter-clockwise seen from +Z, then a triangle with a corner past
    // the points and a primitive running past the indices.
    mesh.indices = {0, 1, 2, 0, 1, 40};
    // The first primitive covers both triangles, and corner 40 spoils only the second. The other
    // primitive would need indices 3 to 92, but there are just 6, so it adds nothing.
    mesh.primitives = {MeshPrimitive{0, 6, MeshPrimitive::Triangles}, MeshPrimitive{3, 90, 0}};
    mesh.computeVertexNormals();
    ASSERT_EQ(mesh.normals.size(), 3u);
    // The cross product of the edges 0-1 and 0-2 points to +Z; the loader's corner order is the
    // opposite one, so the expected normal points to -Z. The broken triangle shares corners 0 and
    // 1 and must not change them.
    for (const Point3F& n : mesh.normals)
        EXPECT_EQ(n, Point3F(0, 0, -1));
}

TEST(TSShapeLoader, ACollapsedDefaultPoseDoesNotSpreadNaN)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* flat = loader.top(new test::SceneNode("flat"));
    // A scale of 0 along x makes the matrix impossible to invert, and the child's pose relative to
    // this node needs that inverse. Without care the division by zero would put NaN into the
    // child's translation.
    flat->transform = [](float) { return test::translation(1, 2, 3) * test::scaling(0, 1, 1); };
    auto* child = flat->child(new test::SceneNode("child"));
    child->transform = [](float) { return test::translation(1, 2, 4); };
    child->mesh(test::newBox("Box"))->transform = child->transform;
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    for (const Point3F& t : shape->defaultTranslations)
        EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z));
    // The flattened node still keeps its own position.
    EXPECT_EQ(shape->defaultTranslations[0], Point3F(1, 2, 3));
}

TEST(TSShapeLoader, MaterialsBecomeTheMaterialListInTableOrder)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    loader.top(new test::SceneNode("root"))->mesh(test::newBox("Box"));
    // A material's place in the list is the order in which it was added: stone is 0 and wood is 1.
    // The flags must reach the entry of the same index.
    loader.material(new test::SceneMaterial("stone"))->flags = TSMaterialList::Translucent;
    loader.material(new test::SceneMaterial("wood"))->reflectance = 0.5f;
    {
        const std::unique_ptr<TSShape> shape = loader.build();
        ASSERT_TRUE(shape);
        ASSERT_TRUE(shape->materialList);
        ASSERT_EQ(shape->materialList->size(), 2u);
        EXPECT_EQ(test::lowered(shape->getMaterialName(0)), "stone");
        EXPECT_EQ(test::lowered(shape->getMaterialName(1)), "wood");
        EXPECT_EQ(shape->materialList->getFlags(0), std::uint32_t(TSMaterialList::Translucent));
        // The table is still filled after the build, as long as the loader lives.
        EXPECT_EQ(AppMesh::materialTable.size(), 2u);
    }
}

TEST(TSShapeLoader, TheLoaderEmptiesItsThreadsMaterialTable)
{
    // The inner block ends the loader's life before the check. The built shape is a temporary that
    // is gone even earlier, so it is the loader that empties the table. The check has to run on
    // the thread that built, since each thread has its own table.
    test::ScriptEngine engine;
    {
        test::SceneLoader loader;
        loader.top(new test::SceneNode("root"))->mesh(test::newBox("Box"));
        loader.material(new test::SceneMaterial("stone"));
        ASSERT_TRUE(loader.build());
    }
    EXPECT_TRUE(AppMesh::materialTable.empty());
}

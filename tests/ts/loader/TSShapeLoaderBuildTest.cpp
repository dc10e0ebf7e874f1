// Whole scenes built into shapes that survive the shape file, and scenes
// carrying a document's unreasonable values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "console/simTestSupport.h"
#include "support/logCapture.h"
#include "support/shapeLoaderScene.h"
#include "support/tsShapeConsistency.h"
#include "support/tsShapeFixture.h"
#include "ts/tsMesh.h"

namespace
{
/// A strip of two quads skinned to two bones.
test::SceneMesh* skinnedStrip(const char* boneA, const char* boneB)
{
    auto* strip = new test::SceneMesh("Strip");
    strip->skinned = true;
    test::GeometryFrame frame;
    // Points zigzag up the columns: 0 is (0,0), 1 is (0,1), 2 is (1,0), up to 5 at (2,1). That is
    // the order a triangle strip needs, and u runs 0, 0.5, 1 across the columns.
    for (int i = 0; i < 6; ++i)
    {
        frame.points.emplace_back(float(i / 2), float(i % 2), 0.0f);
        frame.uvs.emplace_back(float(i / 2) * 0.5f, float(i % 2));
    }
    strip->frames = {frame};
    strip->indices = {0, 1, 2, 3, 4, 5};
    // Six strip indices starting at 0 make four triangles, two for each quad.
    strip->primitives = {MeshPrimitive{0, 6, MeshPrimitive::Strip}};
    strip->skinBones = {new test::SceneNode("a", boneA), new test::SceneNode("b", boneB)};
    // Bind transforms pair with skinBones by position. The second one moves by -2 in x, undoing
    // the arm's rest position of (2, 0, 0).
    strip->skinBindTransforms = {MatrixF(true), test::translation(-2, 0, 0)};
    // The three weight arrays run in parallel, one full weight per vertex. Vertices 0 to 3 follow
    // the first bone, and 4 and 5, the column at x = 2, follow the second.
    for (std::int32_t v = 0; v < 6; ++v)
    {
        strip->skinWeights.push_back(1.0f);
        strip->skinWeightBones.push_back(v < 4 ? 0 : 1);
        strip->skinWeightVertices.push_back(v);
    }
    return strip;
}

/// "Box2" and "Box0", a skinned strip, "Collision-7" and a one-second clip
/// that moves the arm.
void loaderTestScene(test::SceneLoader& loader)
{
    auto* root = loader.top(new test::SceneNode("root"));
    auto* arm = root->child(new test::SceneNode("arm"));
    // Only z changes with time: 0.5 gives (2, 0, 0.5). Negative times are held at z = 0, so
    // sampling before the clip gives the rest pose.
    arm->transform = [](float time) { return test::translation(2, 0, time < 0 ? 0 : time); };
    root->child(new test::SceneNode("nulldetail0"));
    root->mesh(test::newBox("Box2"));
    // Same base name as "Box2" with another size, so both boxes become levels of one object.
    root->mesh(test::newBox("Box0", 0.25f));
    root->mesh(skinnedStrip("root", "arm"));
    root->mesh(test::newBox("Collision-7", 0.6f));
    loader.material(new test::SceneMaterial("stone"));
    loader.clip(new test::SceneClip("swing", 0.0f, 1.0f));
}
} // namespace

TEST(TSShapeLoader, ABuiltShapeSurvivesTheShapeFile)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    loaderTestScene(loader);
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
    // The nodes are root, arm and nulldetail0, which stays a node although it declares a level.
    // The objects are the box, the strip and the collision box, and the levels are 2, 0 and -7.
    EXPECT_EQ(shape->nodes.size(), 3u);
    EXPECT_EQ(shape->objects.size(), 3u);
    EXPECT_EQ(shape->details.size(), 3u);
    ASSERT_EQ(shape->sequences.size(), 1u);
    // Node 1 is the arm, the only node whose transform changes during the clip.
    EXPECT_TRUE(shape->sequences[0].translationNodes.test(1));
    EXPECT_GE(shape->findDetail("Collision-7"), 0);
    EXPECT_TRUE(shape->hasSkinMesh);

    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    ASSERT_FALSE(bytes.empty());
    const std::unique_ptr<TSShape> again = test::readShapeBytes(bytes);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->nodes.size(), shape->nodes.size());
    EXPECT_EQ(again->objects.size(), shape->objects.size());
    EXPECT_EQ(again->details.size(), shape->details.size());
    EXPECT_EQ(again->sequences.size(), shape->sequences.size());
    EXPECT_EQ(again->nodeTranslations.size(), shape->nodeTranslations.size());
    EXPECT_EQ(test::lowered(again->getMaterialName(0)), "stone");
    EXPECT_EQ(test::shapeInconsistency(*again), "");
}

TEST(TSShapeLoader, ObjectsPastTheIndexSetsAreNotAnimated)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* root = loader.top(new test::SceneNode("root"));
    // One object more than an index set can hold, so the last one cannot be marked as animated.
    constexpr int kObjects = TSIndexSet::MaxIndices + 1;
    for (int i = 0; i < kObjects; ++i)
    {
        // Letters only: a trailing number would be a detail size.
        std::string name = "part";
        // Writes i in base 26, lowest digit first: 0 adds nothing, 1 gives "partb", 26 gives
        // "partab". The last letter written is never a zero digit, so no two names are equal.
        for (int rest = i; rest > 0; rest /= 26)
            name += char('a' + rest % 26);
        auto* mesh = root->mesh(test::newBox(name.c_str()));
        mesh->visibilityAnimated = true;
    }
    loader.clip(new test::SceneClip("blink", 0.0f, 0.1f));
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->objects.size(), std::size_t(kObjects));
    const TSShape::Sequence& seq = shape->sequences[0];
    EXPECT_EQ(seq.numKeyframes, 4);
    EXPECT_TRUE(seq.visibilityObjects.test(TSIndexSet::MaxIndices - 1));
    // Each object has one default state, and the animated ones add four keyframes each. The object
    // past the set adds only its default.
    EXPECT_EQ(shape->objectStates.size(), std::size_t(kObjects + TSIndexSet::MaxIndices * 4));
}

TEST(TSShapeLoader, NaNTransformsGiveTheUnitBox)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const test::TransformAt broken = [nan](float)
    {
        MatrixF m(true);
        // Fills the whole matrix, so rotation, scale and translation are all NaN.
        for (float& v : m.m)
            v = nan;
        return m;
    };
    auto* root = loader.top(new test::SceneNode("root"));
    root->transform = broken;
    root->child(new test::SceneNode("child"))->transform = broken;
    root->mesh(test::newBox("Box"))->transform = broken;
    loader.clip(new test::SceneClip("still", 0.0f, 1.0f));
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    // The bounds fall back to the same box a scene without meshes gets, and the rotations to a
    // default-constructed Quat16.
    EXPECT_EQ(shape->bounds, Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    for (const Quat16& q : shape->defaultRotations)
        EXPECT_EQ(q, Quat16());
}

TEST(TSShapeLoader, ThousandsOfMeshesOfOneNameGetNamesOfTheirOwn)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* root = loader.top(new test::SceneNode("root"));
    constexpr int kMeshes = 3000;
    for (int i = 0; i < kMeshes; ++i)
        root->mesh(test::newBox("Box"));
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->objects.size(), std::size_t(kMeshes));
    std::set<std::string> lower;
    for (const TSShape::Object& o : shape->objects)
    {
        std::string name = shape->getName(o.nameIndex).c_str();
        // The cast matters because tolower is undefined for negative values, which a plain char
        // can hold.
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        lower.insert(name);
    }
    // Lowering before the insert makes this a test of uniqueness regardless of case. Suffixes are
    // hexadecimal digits written lowest first with A for 0, so 16, or 0x10, becomes "AB".
    EXPECT_EQ(lower.size(), std::size_t(kMeshes));
    // Attempt 16 is "AB", attempt 2999 is 0xBB7: "HLL".
    EXPECT_EQ(lower.count("boxab"), 1u);
    EXPECT_EQ(lower.count("boxhll"), 1u);
}

TEST(TSShapeLoader, DeepNodeChainsLoadWithoutRecursion)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    test::SceneNode* node = loader.top(new test::SceneNode("root"));
    // Each new node becomes the parent of the next, giving a single chain of 5001 nodes with the
    // root.
    for (int i = 0; i < 5000; ++i)
        node = node->child(new test::SceneNode("link"));
    node->mesh(test::newBox("Box"));
    test::LogCapture log;
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    // The root and the first 2047 links fill the limit.
    EXPECT_EQ(shape->nodes.size(), std::size_t(TSShapeLoader::MaxNodeCount));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Shape exceeds the maximum node count (2048). Ignoring additional nodes."));
    // The box hung below the last node kept: it is left out with its node.
    EXPECT_EQ(shape->findObject("dummy"), 0);
}

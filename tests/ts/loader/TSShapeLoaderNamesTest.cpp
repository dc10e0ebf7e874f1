// Node and mesh names turning into nodes, objects, detail levels, collision
// and billboard details.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/simTestSupport.h"
#include "support/logCapture.h"
#include "support/shapeLoaderScene.h"
#include "ts/tsMesh.h"

namespace
{
// Names in lower case (test::lowered): the suffixes are what counts.
std::vector<std::string> loaderDetailNames(const TSShape& shape)
{
    // Names come out in the order of the shape's detail table, so a test that compares whole
    // vectors checks the order of the levels too.
    std::vector<std::string> out;
    for (const TSShape::Detail& d : shape.details)
        out.push_back(test::lowered(shape.getName(d.nameIndex)));
    return out;
}

std::vector<std::string> loaderObjectNames(const TSShape& shape)
{
    std::vector<std::string> out;
    for (const TSShape::Object& o : shape.objects)
        out.push_back(test::lowered(shape.getName(o.nameIndex)));
    return out;
}

} // namespace

TEST(AppNode, NameTestsFollowTheConventions)
{
    struct Case
    {
        const char* name;
        bool bounds, billboard, zBillboard, marker, dummy;
    };
    // The rows show how each rule matches, regardless of case. Bounds must be the whole name,
    // since "bounds2" and "mybounds" fail. The billboard and sequence rules look at the start of
    // the name, since "mySequence" fails. A BBZ_ name counts as both a billboard and a z
    // billboard.
    const Case cases[] = {
        {"Bounds", true, false, false, false, false},        {"bounds2", false, false, false, false, false},
        {"mybounds", false, false, false, false, false},     {"bb_tree", false, true, false, false, false},
        {"BB::tree", false, true, false, false, false},      {"BBZ_pole", false, true, true, false, false},
        {"Sequence_walk", false, false, false, true, false}, {"sequence", false, false, false, true, false},
        {"mySequence", false, false, false, false, false},   {"Dummy01", false, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        test::SceneNode node(c.name);
        EXPECT_EQ(node.isBounds(), c.bounds) << c.name;
        EXPECT_EQ(node.isBillboard(), c.billboard) << c.name;
        EXPECT_EQ(node.isZBillboard(), c.zBillboard) << c.name;
        EXPECT_EQ(node.isSequenceMarker(), c.marker) << c.name;
        EXPECT_EQ(node.isDummy(), c.dummy) << c.name;
        // Meshes answer the billboard questions by the same name rules as nodes, so each row is
        // checked on both.
        test::SceneMesh mesh(c.name);
        EXPECT_EQ(mesh.isBillboard(), c.billboard) << c.name;
        EXPECT_EQ(mesh.isZBillboard(), c.zBillboard) << c.name;
    }
}

TEST(AppNode, AnEmptyMeshListIsAskedForAgainAndIndicesOutsideAnswerNull)
{
    test::SceneNode node("empty");
    EXPECT_EQ(node.getMeshCount(), 0);
    EXPECT_EQ(node.getMeshCount(), 0);
    // Two calls made two queries, so a count of zero is not remembered. That is why the mesh added
    // next is found.
    EXPECT_EQ(node.meshQueries, 2);
    node.mesh(new test::SceneMesh("a"));
    // With one mesh, -1 and 1 are the nearest indices on either side of the valid 0.
    EXPECT_EQ(node.getMesh(-1), nullptr);
    EXPECT_EQ(node.getMesh(1), nullptr);
    EXPECT_NE(node.getMesh(0), nullptr);
}

TEST(TSShapeLoader, NullDetailLeavesDeclareLevelsAndGapsAreFilled)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* root = loader.top(new test::SceneNode("root"));
    root->child(new test::SceneNode("nulldetail16"));
    root->child(new test::SceneNode("nulldetail8"));
    root->child(new test::SceneNode("nulldetail0"));
    // This name and the next add no level to the expected list: one differs in case from the names
    // that do, the other has no size. Both still become nodes.
    root->child(new test::SceneNode("NullDetail2"));
    root->child(new test::SceneNode("nulldetail"));
    root->child(new test::SceneNode("boxNode"))->mesh(test::newBox("Box16"));
    test::LogCapture log;
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    // Levels are sorted from largest to smallest size, whatever order the nodes came in.
    EXPECT_EQ(loaderDetailNames(*shape), (std::vector<std::string>{"detail16", "detail8", "detail0"}));
    ASSERT_EQ(loaderObjectNames(*shape), std::vector<std::string>{"box"});
    // The level-16 mesh was made, then each later level was a gap.
    const TSShape::Object& box = shape->objects[0];
    // The box has a mesh at 16 only. The empty levels 8 and 0 come after it and are trimmed from
    // the object's mesh range, leaving one entry.
    ASSERT_EQ(box.numMeshes, 1);
    EXPECT_NE(shape->meshes[std::size_t(box.startMeshIndex)], nullptr);
    EXPECT_EQ(shape->details[0].objectDetailNum, 0);
    EXPECT_EQ(shape->details[2].objectDetailNum, 2);
    // The root, the five nulldetail nodes and boxNode.
    EXPECT_EQ(shape->nodes.size(), 7u);
    // Index 2 is detail0, so a level of size 0 still counts as visible.
    EXPECT_EQ(shape->smallestVisibleDL, 2);
    // "Box16" finds the level that nulldetail16 declared, so none has to be added for it.
    EXPECT_FALSE(log.contains(ConsoleLogEntry::Warning, "no matching detail"));
}

TEST(TSShapeLoader, GapFillingLeavesOnlyTheMeshesOfEachLevel)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* root = loader.top(new test::SceneNode("root"));
    root->child(new test::SceneNode("nulldetail16"));
    root->child(new test::SceneNode("nulldetail8"));
    root->child(new test::SceneNode("nulldetail0"));
    auto* boxes = root->child(new test::SceneNode("boxes"));
    // Added smallest first, yet the mesh slots below follow the detail order: slot 0 is size 16,
    // slot 1 size 8 and slot 2 size 0.
    boxes->mesh(test::newBox("Box0"));
    boxes->mesh(test::newBox("Box16"));
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    const TSShape::Object& box = shape->objects[0];
    // Level 16 and level 0 hold meshes, level 8 is empty between them.
    ASSERT_EQ(box.numMeshes, 3);
    EXPECT_NE(shape->meshes[std::size_t(box.startMeshIndex)], nullptr);
    // A gap between two used levels must keep a null slot, or the level 0 mesh would be taken for
    // level 8.
    EXPECT_EQ(shape->meshes[std::size_t(box.startMeshIndex + 1)], nullptr);
    EXPECT_NE(shape->meshes[std::size_t(box.startMeshIndex + 2)], nullptr);
}

TEST(TSShapeLoader, MeshNamesGiveObjectsSizesAndCollisionLevels)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* root = loader.top(new test::SceneNode("root"));
    // A name without a number gets size 2, so "Box2", "Box" and "box2" all ask for object "box" at
    // size 2, and two of them are renamed "boxb" and "boxc".
    for (const char* name : {"Box2", "Box", "box2", "Col1", "LOSCol2", "Collision4", "Collision-4", "Col-2"})
        root->mesh(test::newBox(name));
    test::LogCapture log;
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    const std::vector<std::string> objects = loaderObjectNames(*shape);
    for (const char* expected : {"box", "boxb", "boxc", "col", "loscol", "collision"})
        EXPECT_NE(std::find(objects.begin(), objects.end(), expected), objects.end()) << expected;
    // "Col1" is the only name ending in 1, so detail1 comes from it: the bare "Col" prefix leaves
    // the size positive. "LOSCol2" and "Collision4" have theirs negated, giving LOS-2 and
    // Collision-4.
    const std::vector<std::string> details = loaderDetailNames(*shape);
    for (const char* expected : {"detail2", "detail1", "los-2", "collision-4", "collision-2"})
        EXPECT_NE(std::find(details.begin(), details.end(), expected), details.end()) << expected;
    // "Collision4" and "Collision-4" would be one object at one level: the
    // second is renamed, since their sizes agree after negation.
    EXPECT_NE(std::find(objects.begin(), objects.end(), "collisionb"), objects.end());
    // The warning quotes the mesh name as written but the level name after negation.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Object mesh \"LOSCol2\" has no matching detail (\"LOS-2\" has been added "
                             "automatically)"));
}

TEST(TSShapeLoader, BillboardLeavesDeclareBillboardDetailsWithTheirProperties)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* root = loader.top(new test::SceneNode("root"));
    // A leaf node with a billboard name and a trailing size declares a level of its own, here
    // bbDetail64. The "BBZ_pole2" mesh below only gets billboard flags.
    auto* billboard = root->child(new test::SceneNode("BB::tree64"));
    billboard->properties.values = {{"BB::EQUATOR_STEPS", "8"},
                                    {"BB::DIM", "128"},
                                    {"BB::INCLUDE_POLES", "0"},
                                    {"BB::POLAR_ANGLE", "0.25"}};
    root->mesh(test::newBox("BBZ_pole2"));
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    const std::int32_t d = shape->findDetail("bbDetail64");
    ASSERT_GE(d, 0);
    const TSShape::Detail& detail = shape->details[std::size_t(d)];
    // A billboard detail belongs to no subshape, which -1 marks.
    EXPECT_EQ(detail.subShapeNum, -1);
    EXPECT_EQ(detail.equatorSteps, 8);
    // No property sets the polar steps, so they stay at 0.
    EXPECT_EQ(detail.polarSteps, 0);
    EXPECT_EQ(detail.dim, 128);
    EXPECT_EQ(detail.includePoles, 0);
    EXPECT_FLOAT_EQ(detail.polarAngle, 0.25f);
    const TSMesh* pole = shape->findMesh("BBZ_pole2");
    ASSERT_NE(pole, nullptr);
    // The mask drops unrelated flag bits, and the comparison requires both billboard bits, not
    // just one of them.
    EXPECT_EQ(pole->typeAndFlags & (TSMesh::Billboard | TSMesh::BillboardZAxis),
              TSMesh::Billboard | TSMesh::BillboardZAxis);
}

TEST(TSShapeLoader, BoundsAndSequenceMarkersAreNotShapeNodes)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* bounds = loader.top(new test::SceneNode("Bounds"));
    auto* boundsBox = bounds->mesh(new test::SceneMesh("boundsBox"));
    // The extent is measured from the centre, so the box runs from -2 to 2 on each axis, as the
    // bounds checks at the end expect.
    test::makeBox(*boundsBox, 2.0f);
    auto* root = loader.top(new test::SceneNode("root"));
    // A bounds node below the top level is left out together with its child.
    root->child(new test::SceneNode("bounds"))->child(new test::SceneNode("underNestedBounds"));
    root->child(new test::SceneNode("mybounds"));
    // Below a root, a sequence marker is kept as an ordinary node. The top-level "Sequence02" is
    // left out with everything under it.
    root->child(new test::SceneNode("Sequence01"));
    loader.top(new test::SceneNode("Sequence02"))->child(new test::SceneNode("underMarker"));
    // Matches regardless of case, so this is a second bounds node. It triggers the warning, and
    // the first one found stays in use.
    loader.top(new test::SceneNode("BOUNDS"));
    root->mesh(test::newBox("Box"));
    test::LogCapture log;
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "More than one bounds node found"));
    EXPECT_EQ(loader.boundsNode, bounds);
    std::vector<std::string> nodes;
    for (const TSShape::Node& n : shape->nodes)
        nodes.push_back(test::lowered(shape->getName(n.nameIndex)));
    EXPECT_EQ(nodes, (std::vector<std::string>{"root", "mybounds", "sequence01"}));
    // The bounds node's own box gives the shape's bounds.
    EXPECT_FLOAT_EQ(shape->bounds.maxExtents.x, 2.0f);
    EXPECT_FLOAT_EQ(shape->bounds.minExtents.z, -2.0f);
}

TEST(TSShapeLoader, SkippedNodesPassTheirMeshesAndChildrenOn)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    // The helper gets no node, and what hangs below it moves up to the nearest kept ancestor, the
    // root.
    loader.skippedNodes = {"helper"};
    auto* root = loader.top(new test::SceneNode("root"));
    auto* helper = root->child(new test::SceneNode("helper"));
    helper->mesh(test::newBox("Box"));
    helper->child(new test::SceneNode("leaf"));
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->nodes.size(), 2u);
    // Node 1 is the leaf, now a direct child of the root. The box's object is likewise attached to
    // node 0.
    EXPECT_EQ(shape->nodes[1].parentIndex, 0);
    ASSERT_EQ(shape->objects.size(), 1u);
    EXPECT_EQ(shape->objects[0].nodeIndex, 0);
}

TEST(TSShapeLoader, ASceneWithoutMeshesGetsADummyObjectAndTheUnitBox)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    loader.top(new test::SceneNode("root"))->child(new test::SceneNode("leaf"));
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    // With no mesh to name a size, the dummy object gets the default size of 2.
    EXPECT_EQ(loaderDetailNames(*shape), std::vector<std::string>{"detail2"});
    EXPECT_EQ(loaderObjectNames(*shape), std::vector<std::string>{"dummy"});
    EXPECT_EQ(shape->bounds, Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    // Half the diagonal of the unit box: the square root of 3 times 0.25, about 0.866.
    EXPECT_FLOAT_EQ(shape->radius, std::sqrt(0.75f));
    EXPECT_FLOAT_EQ(shape->tubeRadius, shape->radius);
}

TEST(TSShapeLoader, NoSubshapeIsAnError)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    // A top-level sequence marker starts no subshape, so the scene has nothing to build from.
    loader.top(new test::SceneNode("Sequence_only"));
    test::LogCapture log;
    // The build returns null, and the path given here is repeated in the error message.
    EXPECT_EQ(loader.build("art/empty.dae"), nullptr);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "Failed to load shape \"art/empty.dae\", no subshapes found"));
}

TEST(TSShapeLoader, MeshesWithoutPrimitivesAreDropped)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* root = loader.top(new test::SceneNode("root"));
    root->mesh(test::newBox("Box2"));
    auto* hollow = root->mesh(new test::SceneMesh("Hollow2"));
    // One point and one texture coordinate but no primitives, so the mesh has vertices and nothing
    // to draw.
    hollow->frames = {test::GeometryFrame{{Point3F(0, 0, 0)}, {}, {Point2F(0, 0)}}};
    // Shares its base name with "Box2", so dropping it removes one level's mesh from an object
    // that stays.
    auto* lowOnly = root->mesh(new test::SceneMesh("Box1"));
    lowOnly->frames = hollow->frames;
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    // "Hollow2" loses its whole object, while level 2 stays because "Box2" still uses it.
    EXPECT_EQ(loaderObjectNames(*shape), std::vector<std::string>{"box"});
    // The level of the empty "Box1" went with it.
    EXPECT_EQ(loaderDetailNames(*shape), std::vector<std::string>{"detail2"});
    EXPECT_EQ(shape->objects[0].numMeshes, 1);
    // One object is left, with its single default state.
    EXPECT_EQ(shape->objectStates.size(), 1u);
}

TEST(TSShapeLoader, AnEmptyObjectIsRemovedAndNotItsNamesake)
{
    test::ScriptEngine engine;
    test::SceneLoader loader;
    auto* root = loader.top(new test::SceneNode("root"));
    // Names differing only in case share the shape's name entry.
    root->mesh(test::newBox("crate2"));
    auto* hollow = root->mesh(new test::SceneMesh("Crate1"));
    hollow->frames = {test::GeometryFrame{{Point3F(0, 0, 0)}, {}, {Point2F(0, 0)}}};
    const std::unique_ptr<TSShape> shape = loader.build();
    ASSERT_TRUE(shape);
    // One object must go. Removing it by looking up its name could take the wrong one, since both
    // names share an entry.
    ASSERT_EQ(shape->objects.size(), 1u);
    const TSShape::Object& kept = shape->objects[0];
    ASSERT_EQ(kept.numMeshes, 1);
    const TSMesh* mesh = shape->meshes[std::size_t(kept.startMeshIndex)];
    ASSERT_NE(mesh, nullptr);
    // The name cannot tell which of the two was kept, as both read "crate" in lower case. Having
    // primitives shows that it is the box.
    EXPECT_FALSE(mesh->primitives.empty());
    EXPECT_EQ(test::lowered(shape->getName(kept.nameIndex)), "crate");
}

/*
 * Edits shapes in memory and checks what each edit leaves behind in the node, object, keyframe,
 * mesh and detail tables. The tests start either from the sample shape, which has two sub-shapes,
 * or from an empty shape filled through addNode or insertMesh. After an edit,
 * test::shapeInconsistency looks over the tables, and an empty answer means that they agree. A
 * refused edit returns false or -1 and logs its reason, so a LogCapture is set up before such
 * calls. Insertions and removals shift later entries, so the expected indices depend on the order
 * of the steps within a test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "console/simTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeConsistency.h"
#include "support/tsShapeFixture.h"
#include "ts/tsLastDetail.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

namespace
{
// The identity rotation, with x, y, z zero and w one, for nodes whose orientation does not matter.
const QuaternionF kNoTurn(0.0f, 0.0f, 0.0f, 1.0f);

// Resolves a detail's name index to its text, returned as std::string so that a comparison with a
// literal compares characters. d must be a valid detail index.
std::string detailName(const TSShape& shape, std::int32_t d)
{
    return shape.getName(shape.details[std::size_t(d)].nameIndex).c_str();
}
} // namespace

TEST(TSShapeEdit, NodesStopAtTheIndexSetLimit)
{
    test::ScriptEngine engine;
    TSShape shape;
    // An empty parent name makes every one of these nodes a root, so only the count is put to the
    // test and not the depth of the tree.
    for (std::int32_t i = 0; i < TSShape::smMaxNodesOrObjects; ++i)
        ASSERT_TRUE(shape.addNode(String::format("edit_n%d", i), String(), Point3F(0, 0, 0), kNoTurn));
    EXPECT_EQ(test::shapeInconsistency(shape), "");
    test::LogCapture log;
    // This would be node 2049. The refusal has to come before anything is appended, which the size
    // check below confirms.
    EXPECT_FALSE(shape.addNode(String("edit_last"), String(), Point3F(0, 0, 0), kNoTurn));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "TSShape::addNode: Cannot add node, shape already has maximum (2048) nodes"));
    EXPECT_EQ(shape.nodes.size(), 2048u);
}

TEST(TSShapeEdit, AddingAndRenamingNodesKeepsReferences)
{
    test::ScriptEngine engine;
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    test::LogCapture log;
    EXPECT_TRUE(shape->addNode(String("Tip"), String("Hand"), Point3F(0, 0, 1), kNoTurn));
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
    // Tip lands at index 2, directly after Root and Hand, because the nodes of a sub-shape form
    // one contiguous range. Other belongs to the second sub-shape and moves from 2 to 3, and the
    // node index of object 3 has to follow it.
    const std::int32_t tip = shape->findNode(String("Tip"));
    EXPECT_EQ(tip, 2);
    EXPECT_EQ(shape->nodes[std::size_t(tip)].parentIndex, 1);
    EXPECT_EQ(shape->findNode(String("Other")), 3);
    EXPECT_EQ(shape->objects[3].nodeIndex, 3);
    // Names are compared without regard to case, so "tip" collides with "Tip".
    EXPECT_FALSE(shape->addNode(String("tip"), String(), Point3F(0, 0, 0), kNoTurn));
    EXPECT_FALSE(shape->addNode(String("Loose"), String("Nope"), Point3F(0, 0, 0), kNoTurn));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::addNode: tip already exists!"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::addNode: Could not find parent node 'Nope'"));

    // A new spelling of the node's own name is no collision with itself. The next call still finds
    // the node as "Root".
    EXPECT_TRUE(shape->renameNode(String("Root"), String("root")));
    EXPECT_TRUE(shape->renameNode(String("Root"), String("Box"))); // an object's name: other group
    // The node is called "Box" by now, and "Hand" is taken by another node, so this rename stays
    // within one group and is refused.
    EXPECT_FALSE(shape->renameNode(String("Box"), String("Hand")));
    EXPECT_FALSE(shape->renameNode(String("Gone"), String("x")));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::rename: 'Hand' is already in use"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::rename: Could not find 'Gone'"));
    // No node uses the old name any more, so it has to be gone from the name table as well.
    EXPECT_EQ(shape->findNameIndex(String("Root")), -1);
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
}

TEST(TSShapeEdit, RemovingANodeMovesItsChildrenObjectsAndKeys)
{
    test::ScriptEngine engine;
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // "Walk" animates Hand (node 1); "Wave" animates Root (node 0).
    const std::vector<Quat16> waveKeys(shape->nodeRotations.begin() + 3, shape->nodeRotations.begin() + 5);
    // Gives Hand a child, so that its removal has a node to re-parent as well as objects and keys
    // to deal with.
    EXPECT_TRUE(shape->addNode(String("Finger"), String("Hand"), Point3F(0, 0, 0), kNoTurn));
    test::LogCapture log;
    EXPECT_TRUE(shape->removeNode(String("Hand")));
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
    // The child becomes a root and does not move up to Root, unlike the objects of Hand, which do
    // go to the parent.
    EXPECT_EQ(shape->nodes[std::size_t(shape->findNode(String("Finger")))].parentIndex, -1);
    // The three rotation keys of "Walk" stood in front and are removed with Hand. The base of
    // "Wave" therefore drops from 3 to 0, and two of the five keys remain.
    EXPECT_EQ(shape->sequences[1].baseRotation, 0);
    ASSERT_EQ(shape->nodeRotations.size(), 2u);
    EXPECT_EQ(shape->nodeRotations[0], waveKeys[0]);
    EXPECT_EQ(shape->nodeRotations[1], waveKeys[1]);
    EXPECT_TRUE(shape->nodeTranslations.empty());

    // Root now carries the box and the glass: removing it detaches both, with a warning.
    EXPECT_EQ(shape->objects[2].nodeIndex, 0);
    // Root has no parent, so the objects end up with node index -1. The warning calls that parent
    // 'null'.
    EXPECT_TRUE(shape->removeNode(String("Root")));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "TSShape::removeNode: Node 'Root' has 2 objects attached, these will be reassigned "
                     "to the node's parent ('null')"));
    EXPECT_EQ(shape->objects[0].nodeIndex, -1);
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
    EXPECT_FALSE(shape->removeNode(String("Root")));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::removeNode: Could not find node 'Root'"));
}

TEST(TSShapeEdit, RemovingAnObjectDropsItsMeshesStatesAndEmptyLevels)
{
    test::ScriptEngine engine;
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    const std::size_t states = shape->objectStates.size();
    // Remembered before the removal, since the keys of "Wave" are stored after the default states
    // and move when one of those goes.
    const std::int32_t waveBase = shape->sequences[1].baseObjectState;
    EXPECT_TRUE(shape->removeObject(String("Glass")));
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
    EXPECT_EQ(shape->findObject(String("Glass")), -1);
    // Its default state and its two visibility keys in "Wave" go.
    EXPECT_EQ(shape->objectStates.size(), states - 3);
    // Only the default state of Glass lay in front of this base, so it drops by one although three
    // states were removed.
    EXPECT_EQ(shape->sequences[1].baseObjectState, waveBase - 1);
    // The sequence must no longer name the removed object, or it would look for keys that are
    // gone.
    EXPECT_FALSE(shape->sequences[1].visibilityObjects.testAll());
    test::LogCapture log;
    EXPECT_FALSE(shape->removeObject(String("Glass")));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::removeObject: Could not find object 'Glass'"));
    // An empty node name detaches the object, while an unknown one is refused.
    EXPECT_TRUE(shape->setObjectNode(String("Box"), String()));
    EXPECT_EQ(shape->objects[0].nodeIndex, -1);
    EXPECT_FALSE(shape->setObjectNode(String("Box"), String("Nope")));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::setObjectNode: Could not find node 'Nope'"));
}

TEST(TSShapeEdit, InsertedMeshesNameTheirLevels)
{
    test::ScriptEngine engine;
    struct Case
    {
        const char* mesh;
        const char* level;
        float size;
    };
    // The number at the end of a mesh name gives the level size, and a collision prefix chooses
    // the level's name and makes part of it. "LOSCol-9" gives "los-9" of size -9; "body" has no
    // number and falls back to 999.
    const Case cases[] = {
        {"Col-1", "collision-1", -1.0f}, {"LOSCol-9", "los-9", -9.0f}, {"body", "detail999", 999.0f}};
    for (const Case& c : cases)
    {
        TSShape shape;
        // The shape takes over the new mesh, so the test does not delete it.
        ASSERT_TRUE(shape.insertMesh(new TSMesh, String(c.mesh)));
        EXPECT_EQ(test::shapeInconsistency(shape), "") << c.mesh;
        ASSERT_EQ(shape.details.size(), 1u) << c.mesh;
        EXPECT_EQ(detailName(shape, 0), c.level);
        EXPECT_EQ(shape.details[0].size, c.size);
        EXPECT_EQ(shape.objects.size(), 1u);
    }
    // A new level between two others pads the objects whose lists reach it.
    TSShape shape;
    ASSERT_TRUE(shape.insertMesh(new TSMesh, String("a64")));
    ASSERT_TRUE(shape.insertMesh(new TSMesh, String("a16")));
    ASSERT_TRUE(shape.insertMesh(new TSMesh, String("b64")));
    // This inserts size 32 between 64 and 16. Object a becomes mesh, null, mesh with 3 slots; b
    // ends at 64 and keeps 1; c needs an empty slot for 64 before its own mesh, which makes 2.
    ASSERT_TRUE(shape.insertMesh(new TSMesh, String("c32")));
    EXPECT_EQ(test::shapeInconsistency(shape), "");
    EXPECT_EQ(shape.objects[0].numMeshes, 3);
    EXPECT_EQ(shape.objects[1].numMeshes, 1);
    EXPECT_EQ(shape.objects[2].numMeshes, 2);
    // The padding moved a16 from slot 1 to slot 2, and lookup by name has to follow.
    EXPECT_EQ(shape.findMesh(String("a16")), shape.meshes[2]);
}

TEST(TSShapeEdit, OneLevelOfSize32GivesA66EntryLookup)
{
    test::ScriptEngine engine;
    TSShape shape;
    ASSERT_TRUE(shape.insertMesh(new TSMesh, String("body32")));
    ASSERT_EQ(shape.detailLevelLookup.size(), 66u);
    for (std::size_t p = 0; p < 66; ++p)
    {
        EXPECT_EQ(shape.detailLevelLookup[p].detail, 0);
        // The blend rises from 0 at entry 32 to 255 at entry 64 and is clamped outside. Entry 48
        // gives alpha 0.5 and 127.5, which the cast cuts to 127.
        const float alpha = std::clamp((float(p) - 32.0f) / 32.0f, 0.0f, 1.0f);
        EXPECT_EQ(shape.detailLevelLookup[p].blend, std::uint8_t(alpha * 255.0f)) << p;
    }
}

TEST(TSShapeEdit, DetailSizesMoveLevelsAndTheirMeshes)
{
    test::ScriptEngine engine;
    TSShape shape;
    ASSERT_TRUE(shape.insertMesh(new TSMesh, String("a64")));
    ASSERT_TRUE(shape.insertMesh(new TSMesh, String("a32")));
    ASSERT_TRUE(shape.insertMesh(new TSMesh, String("b32")));
    // The pointer is kept to show later that a resized level moves its mesh and does not copy it.
    TSMesh* const a32 = shape.findMesh(String("a32"));
    EXPECT_EQ(shape.setDetailSize(32, 48), 1);
    EXPECT_EQ(detailName(shape, 1), "detail48");
    EXPECT_EQ(test::shapeInconsistency(shape), "");
    // Size 100 now exceeds 64, so the level moves from index 1 to 0. The slots of both objects
    // have to be reordered with it, or a100 and a64 would trade meshes.
    EXPECT_EQ(shape.setDetailSize(48, 100), 0);
    EXPECT_EQ(test::shapeInconsistency(shape), "");
    EXPECT_EQ(detailName(shape, 0), "detail100");
    EXPECT_EQ(shape.findMesh(String("a100")), a32);
    EXPECT_NE(shape.findMesh(String("b100")), nullptr);
    EXPECT_NE(shape.findMesh(String("a64")), nullptr);

    // a64 was the only mesh of its level. Moving it to size 8 creates a new level and drops the
    // emptied one, so size 64 is no longer found.
    EXPECT_TRUE(shape.setMeshSize(String("a64"), 8));
    EXPECT_EQ(test::shapeInconsistency(shape), "");
    EXPECT_NE(shape.findMesh(String("a8")), nullptr);
    EXPECT_EQ(shape.findDetailBySize(64), -1);

    // This was the last mesh of b, so the object goes too.
    EXPECT_TRUE(shape.removeMesh(String("b100")));
    EXPECT_EQ(shape.findObject(String("b")), -1);
    EXPECT_EQ(test::shapeInconsistency(shape), "");
    EXPECT_TRUE(shape.removeDetail(100));
    EXPECT_EQ(test::shapeInconsistency(shape), "");
    EXPECT_EQ(shape.details.size(), 1u);

    test::LogCapture log;
    // The size is first turned into an index, and the message for an unknown size reports that
    // index, -1, and not 77.
    EXPECT_FALSE(shape.removeDetail(77));
    EXPECT_EQ(shape.setDetailSize(77, 1), -1);
    EXPECT_FALSE(shape.removeMesh(String("a77")));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::removeDetail: Invalid detail index (-1)"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "TSShape::setDetailSize: Cannot find detail with size 77"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::removeMesh: Could not find mesh 'a77'"));
}

TEST(TSShapeEdit, SlotEditsRefuseShapesOfSeveralSubShapes)
{
    test::ScriptEngine engine;
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    const std::size_t details = shape->details.size();
    test::LogCapture log;
    // Each of these edits would change slots or levels, and the sample's two sub-shapes make the
    // shape refuse them. The detail count and the tables must stay as they were.
    EXPECT_EQ(shape->setDetailSize(32, 128), -1);
    EXPECT_FALSE(shape->removeDetail(64));
    EXPECT_FALSE(shape->removeImposter());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "TSShape::removeImposter: Not supported for shapes of 2 sub-shapes"));
    EXPECT_EQ(shape->details.size(), details);
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
}

TEST(TSShapeEdit, ImposterLevelsAreAddedEditedAndMoved)
{
    test::ScriptEngine engine;
    TSShape shape;
    ASSERT_TRUE(shape.insertMesh(new TSMesh, String("a64")));
    ASSERT_TRUE(shape.insertMesh(new TSMesh, String("a8")));
    // A new level between the two: every object reaching past it gains a slot.
    ASSERT_EQ(shape.addImposter("c:/none/a.dts", 16, 4, 2, 0, 64, true, 0.5f), 1);
    EXPECT_EQ(detailName(shape, 1), "bbDetail16");
    // A negative sub-shape number marks a level that is drawn as an imposter and not from meshes.
    EXPECT_LT(shape.details[1].subShapeNum, 0);
    EXPECT_EQ(shape.details[1].equatorSteps, 4);
    EXPECT_EQ(shape.details[1].includePoles, 1);
    EXPECT_EQ(shape.objects[0].numMeshes, 3);
    // The object's slots are now a64, null, a8: the imposter level needs a slot to keep a8 at its
    // own level, but has no mesh to put there.
    EXPECT_EQ(shape.meshes[1], nullptr);
    EXPECT_EQ(test::shapeInconsistency(shape), "");
    // The same size edits it; another size moves it.
    EXPECT_EQ(shape.addImposter("c:/none/a.dts", 16, 6, 2, 0, 64, false, 0.0f), 1);
    EXPECT_EQ(shape.details[1].equatorSteps, 6);
    // Size 4 is below a8, so the level goes to the end at index 2. The count of three shows that
    // the level of size 16 did not stay behind.
    EXPECT_EQ(shape.addImposter("c:/none/a.dts", 4, 6, 2, 0, 64, false, 0.0f), 2);
    EXPECT_EQ(shape.details.size(), 3u);
    EXPECT_EQ(detailName(shape, 2), "bbDetail4");
    EXPECT_EQ(test::shapeInconsistency(shape), "");
    test::LogCapture log;
    // Size 64 belongs to a level drawn from meshes, which an imposter may not replace.
    EXPECT_EQ(shape.addImposter("c:/none/a.dts", 64, 6, 2, 0, 64, false, 0.0f), -1);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "TSShape::addImposter: A non-billboard detail already exists at size 64"));
    EXPECT_TRUE(shape.removeImposter());
    EXPECT_EQ(shape.details.size(), 2u);
    EXPECT_EQ(test::shapeInconsistency(shape), "");
}

TEST(TSShapeEdit, CopiedMeshesAreTheirOwnAndSkinsNeedTheirNodes)
{
    test::ScriptEngine engine;
    std::unique_ptr<TSShape> source = test::makeSampleShape();
    std::unique_ptr<TSShape> target = test::makeSampleShape();
    const TSMesh* box = source->findMesh(String("Box 64"));
    ASSERT_NE(box, nullptr);
    TSMesh* copy = target->copyMesh(box);
    EXPECT_EQ(copy->vertexCount, box->vertexCount);
    EXPECT_EQ(copy->primitives, box->primitives);
    // The copy needs vertex storage of its own, or editing or deleting one mesh would affect the
    // other.
    EXPECT_NE(copy->vertexArray.address(), box->vertexArray.address());
    EXPECT_EQ(copy->bounds, box->bounds);
    // copyMesh only returns the copy and does not put it into a slot, so the caller has to delete
    // it.
    delete copy;
    // Copying null gives an empty mesh, not null, and that one is the caller's as well.
    TSMesh* empty = target->copyMesh(nullptr);
    EXPECT_EQ(empty->vertexCount, 0u);
    delete empty;

    // The skin names "Hand" among its nodes; under another name here it cannot come.
    ASSERT_TRUE(target->renameNode("Hand", "Palm"));
    // Taken before the refused call, to show that no half-added mesh or slot is left in the
    // target.
    const std::size_t meshes = target->meshes.size();
    test::LogCapture log;
    EXPECT_FALSE(target->addMesh(source.get(), "Skin 64", "Skin2 8"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "TSShape::addMesh: Skin is weighted to node (Hand) that does not exist in this shape"));
    EXPECT_EQ(target->meshes.size(), meshes);
    // Skin nodes are matched by name, so giving the node its old name back is enough for the same
    // copy to work.
    ASSERT_TRUE(target->renameNode("Palm", "Hand"));
    ASSERT_TRUE(target->addMesh(source.get(), "Skin 64", "Skin2 8"));
    EXPECT_EQ(test::shapeInconsistency(*target), "");
    EXPECT_NE(target->findMesh(String("Skin2 8")), nullptr);
}

TEST(TSShapeEdit, RemovingALevelDeletesOnlyItsOwnImposter)
{
    test::ScriptEngine engine;
    const test::MountedFolder folder("tsedit");
    const String cache(folder.path("tree.dts").c_str());
    TSShape shape;
    ASSERT_TRUE(shape.insertMesh(new TSMesh, String("a64")));
    ASSERT_TRUE(shape.insertMesh(new TSMesh, String("a8")));
    ASSERT_EQ(shape.addImposter(cache, 16, 4, 2, 0, 64, false, 0.0f), 1);
    // No drawing device made the imposter object: give the level one by hand.
    shape.billboardDetails.resize(2);
    shape.billboardDetails[1] = std::make_unique<TSLastDetail>(&shape, cache, 4, 2, 0.0f, false, 0, 64);
    const TSLastDetail* const imposter = shape.billboardDetails[1].get();
    // Only the presence of these files matters here, so any text will do as content.
    folder.write("tree.dts.imposter.dds", "colour");
    folder.write("tree.dts.imposter_normals.dds", "normals");

    // The largest level goes with its only mesh; the imposter moves down with its level.
    EXPECT_TRUE(shape.removeDetail(64));
    EXPECT_EQ(test::shapeInconsistency(shape), "");
    ASSERT_EQ(shape.details.size(), 2u);
    EXPECT_LT(shape.details[0].subShapeNum, 0);
    // Entry 0 went with its level, and the imposter moved from 1 to 0. The same object has to
    // survive the move, because its level still uses the pictures on disk.
    ASSERT_EQ(shape.billboardDetails.size(), 1u);
    EXPECT_EQ(shape.billboardDetails[0].get(), imposter);
    EXPECT_TRUE(std::filesystem::exists(folder.native("tree.dts.imposter.dds")));

    // Removing the imposter's own level deletes its pictures.
    EXPECT_TRUE(shape.removeDetail(16));
    EXPECT_EQ(test::shapeInconsistency(shape), "");
    EXPECT_TRUE(shape.billboardDetails.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.native("tree.dts.imposter.dds")));
    EXPECT_FALSE(std::filesystem::exists(folder.native("tree.dts.imposter_normals.dds")));
}

TEST(TSShapeEdit, ANewObjectLeavesAnimatedObjectsTheirStates)
{
    test::ScriptEngine engine;
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // "Wave" also animates the visibility of "Sorted", the object of the second sub-shape.
    TSShape::Sequence& wave = shape->sequences[1];
    // Bit 3 is the object index of "Sorted". The two states pushed next are its keys, placed
    // behind those of the glass because keys are stored in order of object index.
    wave.visibilityObjects.set(3);
    shape->objectStates.push_back({0.25f, 0, 0});
    shape->objectStates.push_back({0.75f, 0, 0});
    ASSERT_EQ(test::shapeInconsistency(*shape), "");

    // A new object joins the first sub-shape, in front of "Sorted".
    ASSERT_TRUE(shape->insertMesh(new TSMesh, String("Fresh 64")));
    EXPECT_EQ(shape->findObject(String("Fresh")), 3);
    EXPECT_EQ(shape->findObject(String("Sorted")), 4);
    // Bit 2, the glass, stays. Inserting at index 3 has to move the old bit 3 to 4 and leave 3
    // clear, or the new object would take over the keys of "Sorted".
    EXPECT_TRUE(wave.visibilityObjects.test(2));
    EXPECT_FALSE(wave.visibilityObjects.test(3));
    EXPECT_TRUE(wave.visibilityObjects.test(4));
    EXPECT_EQ(test::shapeInconsistency(*shape), "");

    // Removing "Sorted" takes its own two keys with it, not the glass's.
    const std::size_t states = shape->objectStates.size();
    ASSERT_TRUE(shape->removeObject(String("Sorted")));
    // One default state and two keys are removed.
    EXPECT_EQ(shape->objectStates.size(), states - 3);
    const std::size_t glassKeys = std::size_t(shape->sequences[1].baseObjectState);
    ASSERT_LT(glassKeys + 1, shape->objectStates.size());
    // The glass keys are 1.0 and 0.5, those of "Sorted" 0.25 and 0.75, so these values tell whose
    // keys were removed.
    EXPECT_EQ(shape->objectStates[glassKeys].vis, 1.0f);
    EXPECT_EQ(shape->objectStates[glassKeys + 1].vis, 0.5f);
    EXPECT_EQ(test::shapeInconsistency(*shape), "");
}

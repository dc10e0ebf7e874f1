// The shape preview's model, fields and detail statistics on the sample
// shape: start values, loading, the detail choice, counts of a billboard,
// skinned and collision details, bounds and out-of-range selections.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "console/runtime/consoleEval.h"
#include "core/resourceManager.h"
#include "gui/core/guiCanvas.h"
#include "renderInstance/renderPassManager.h"
#include "core/strings/stringTable.h"
#include "gui/editor/guiShapeEdPreview.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/editViewWorld.h"
#include "module/moduleTestSupport.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsSkinMesh.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Adds the "return" and the semicolon, so callers pass a bare expression. Results come back as
// text, which is why the tests compare booleans with "1" and "0". The expression goes in as an
// argument, so a percent sign in it is not read as a format.
std::string eval(const std::string& expression)
{
    return Con::evaluateFormatted("return %s;", expression.c_str()).getText();
}

/// A canvas of its own size, so that the preview wakes without a window.
class PreviewCanvas : public GuiCanvas
{
public:
    // The same size that SetUp gives the canvas.
    Point2I getWindowClientExtent() const override { return Point2I(800, 600); }
};

// SetUp puts a preview named SepView into a canvas, where it wakes. Tests then load a shape with
// show(), drive the preview through script or its methods, and read the result back with field()
// or eval(). Most of them compare with the loaded shape rather than with the one they built.
class GuiShapeEdPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* canvas = new PreviewCanvas();
        // A failed ASSERT in SetUp makes gtest skip the test's body, so tests may use preview
        // without checking it.
        ASSERT_TRUE(canvas->addToSim("SepCanvas"));
        world.owned.emplace_back(canvas);
        canvas->setExtent(Point2I(800, 600));
        preview = world.view<GuiShapeEdPreview>("SepView", "GuiShapeEdPreview");
        ASSERT_NE(preview, nullptr);
        // Becoming the canvas's content is what wakes the preview, which the next line confirms.
        canvas->setContent(preview);
        ASSERT_TRUE(preview->isAwake());
    }
    // Runs before the members are destroyed, so the preview and its model still exist while their
    // files are removed.
    void TearDown() override { std::filesystem::remove_all(root); }

    // The path in the form the preview and the scripts take: the native path with "c:" in front.
    std::string full(const std::string& name) const { return "c:" + (root / name).string(); }
    /// Writes shape as name and shows it.
    void show(TSShape& shape, const std::string& name)
    {
        // The shape goes through its file format, so the preview shows a loaded copy. Changes must
        // be made before show(); later ones to shape do not reach the model.
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(shape);
        test::writeFile(root / name, std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(preview->setModel(full(name).c_str()));
        ASSERT_NE(preview->getModel(), nullptr);
    }
    // Reads a field as script would, by interned name, so numbers and booleans come back as text.
    std::string field(const char* name) { return preview->getDataField(StringTable::get().insert(name), nullptr); }

    // Members are destroyed in reverse order, so the drive outlasts world and the controls that
    // world owns.
    test::NativeDrive drive;
    editview::EditViewWorld world;
    std::filesystem::path root = test::freshFolder("shape_preview");
    // Set by SetUp from world; the fixture does not delete it.
    GuiShapeEdPreview* preview = nullptr;
};
} // namespace

TEST_F(GuiShapeEdPreviewTest, ANewPreviewReportsItsStartValues)
{
    // The values are compared as script text, so the format counts as well: a size is "30 30", a
    // colour has four parts and -1 stands for no selection.
    const struct
    {
        const char* field;
        const char* value;
    } cases[] = {
        {"orbitDist", "5"},          {"fixedDetail", "1"},        {"renderMounts", "1"},
        {"renderGrid", "1"},         {"renderColMeshes", "0"},    {"gridDimension", "30 30"},
        {"sunAmbient", "140 140 140 255"}, {"sunAngleX", "45"},
        {"sunAngleZ", "135"},        {"activeThread", "-1"},      {"selectedNode", "-1"},
        {"selectedObject", "-1"},    {"selectedObjDetail", "0"},  {"currentDL", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(field(c.field), c.value) << c.field;
    // With no model the script methods still answer: an empty box of six zeros, and no mesh
    // hidden.
    EXPECT_EQ(eval("SepView.computeShapeBounds()"), "0 0 0 0 0 0");
    EXPECT_EQ(eval("SepView.getMeshHidden(\"Box\")"), "0");
}

TEST_F(GuiShapeEdPreviewTest, SetModelLoadsAndRefusesMissingFiles)
{
    // An empty path counts as success, since it asks for an empty view. A file that cannot be
    // found returns false and logs a warning instead.
    EXPECT_EQ(eval("SepView.setModel(\"\")"), "1");
    EXPECT_EQ(preview->getModel(), nullptr);

    test::LogCapture log;
    const std::string missing = full("missing.dts");
    EXPECT_FALSE(preview->setModel(missing.c_str()));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "GuiShapeEdPreview: Failed to load model " + missing +
                                                           ". Please check your model name and load a valid model."));
    EXPECT_EQ(preview->getModel(), nullptr);

    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    const TSShape& loaded = *preview->getModel()->getShape();
    // Both speeds follow the shape's size: a radius of 10 would give a zoom speed of 0.05 and a
    // move speed of 0.2.
    EXPECT_FLOAT_EQ(preview->getZoomSpeed(), loaded.radius / 200.0f);
    EXPECT_FLOAT_EQ(preview->getMoveSpeed(), loaded.radius / 50.0f);
    // Loading also moves the orbit point to the shape's centre.
    EXPECT_EQ(preview->getOrbitPos(), loaded.center);

    // A model of another file replaces it; an empty path empties the view.
    EXPECT_TRUE(preview->setModel(""));
    EXPECT_EQ(preview->getModel(), nullptr);
}

TEST_F(GuiShapeEdPreviewTest, CurrentDetailRoundsAndShowsAfterAFrame)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    // 1.6 rounds to detail 2 on the shape instance at once, but the field goes on reporting the
    // detail last shown, 0, until updateDetailLevel runs.
    Con::evaluateText("SepView.currentDL = 1.6;");
    EXPECT_EQ(preview->getModel()->getCurrentDetail(), 2);
    EXPECT_EQ(field("currentDL"), "0");
    Con::evaluateText("function SepView::onDetailChanged(%this) { $sepDetailChanges++; }");
    Con::evaluateText("$sepDetailChanges = 0;");
    preview->updateDetailLevel(nullptr);
    EXPECT_EQ(field("currentDL"), "2");
    EXPECT_EQ(eval("$sepDetailChanges"), "1");
    // The callback follows a change of detail, not a call: a second update with the same detail
    // leaves the count at 1.
    preview->updateDetailLevel(nullptr);
    EXPECT_EQ(eval("$sepDetailChanges"), "1");
}

TEST_F(GuiShapeEdPreviewTest, DetailStatisticsCountTheDetailShown)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // The skin of detail 0 with 20 bone transforms.
    for (const TSShape::Object& object : shape->objects)
        if (object.numMeshes > 0 && std::size_t(object.startMeshIndex) < shape->meshes.size())
            if (auto* skin = dynamic_cast<TSSkinMesh*>(shape->meshes[std::size_t(object.startMeshIndex)]))
            {
                // Both arrays get 20 entries, so every transform has a node index to go with it.
                skin->batchData.initialTransforms.resize(20, MatrixF(true));
                skin->batchData.nodeIndices.resize(20, 0);
            }
    show(*shape, "stats.dts");
    const TSShape& loaded = *preview->getModel()->getShape();

    // The billboard detail: one material, one draw call.
    std::int32_t billboard = -1;
    // A negative sub-shape number marks a detail drawn as a billboard instead of from meshes.
    for (std::size_t d = 0; d < loaded.details.size(); ++d)
        if (loaded.details[d].subShapeNum < 0)
            billboard = std::int32_t(d);
    // Must hold before billboard is used as an index, since -1 means that none was found.
    ASSERT_GE(billboard, 0);
    // Setting the detail is not enough: the statistics fields are read after updateDetailLevel has
    // taken the new detail over.
    preview->setCurrentDetail(billboard);
    preview->updateDetailLevel(nullptr);
    EXPECT_EQ(field("numMaterials"), "1");
    EXPECT_EQ(field("numDrawCalls"), "1");
    // The detail's size is reported as a whole number, with the fraction cut off.
    EXPECT_EQ(field("detailSize"), std::to_string(std::int32_t(loaded.details[std::size_t(billboard)].size)));

    preview->setCurrentDetail(0);
    preview->updateDetailLevel(nullptr);
    std::int32_t bones = 0;
    std::int32_t weights = 0;
    // The expected counts are taken afresh from the loaded shape. Sub-shape 0 owns a run of
    // subShapeNumObjects[0] objects starting at subShapeFirstObject[0], and an object's mesh for
    // detail 0 is at its startMeshIndex.
    for (std::int32_t o = 0; o < loaded.subShapeNumObjects[0]; ++o)
    {
        const TSShape::Object& object = loaded.objects[std::size_t(loaded.subShapeFirstObject[0] + o)];
        // An object without meshes has no mesh at startMeshIndex to look up.
        if (object.numMeshes > 0)
            if (const auto* skin = dynamic_cast<const TSSkinMesh*>(loaded.meshes[std::size_t(object.startMeshIndex)]))
            {
                bones += std::int32_t(skin->batchData.initialTransforms.size());
                weights += std::int32_t(skin->weights.size());
            }
    }
    // Shows that the 20 transforms came through the file, so the comparison with numBones is not
    // one of 0 with 0.
    EXPECT_EQ(bones, 20);
    EXPECT_EQ(field("numBones"), std::to_string(bones));
    EXPECT_EQ(field("numWeights"), std::to_string(weights));
    EXPECT_EQ(field("detailPolys"), std::to_string(loaded.details[0].polyCount));
}

TEST_F(GuiShapeEdPreviewTest, CollisionCountsTakeCollisionDetailsInAnyCase)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // "Collision-1" is the sample's; add "collision-2" and "Col-1", which
    // does not count.
    TSShape::Detail collision;
    // Takes a copy of the sample's collision detail. The two added details differ from it in
    // nameIndex alone, so they share its sub-shape and polygon count.
    for (const TSShape::Detail& detail : shape->details)
        if (shape->getName(detail.nameIndex) == String("Collision-1"))
            collision = detail;
    shape->names.push_back(String("collision-2"));
    // The name is pushed first, so that size() - 1 is its index.
    collision.nameIndex = std::int32_t(shape->names.size() - 1);
    shape->details.push_back(collision);
    shape->names.push_back(String("Col-1"));
    collision.nameIndex = std::int32_t(shape->names.size() - 1);
    shape->details.push_back(collision);
    show(*shape, "collide.dts");

    const TSShape& loaded = *preview->getModel()->getShape();
    // Sums the polygons of the two details that count and keeps those of "Col-1" apart.
    std::int32_t polys = 0;
    std::int32_t colDetailPolys = -1;
    for (const TSShape::Detail& detail : loaded.details)
    {
        const String& name = loaded.getName(detail.nameIndex);
        if (name == String("Collision-1") || name == String("collision-2"))
            polys += detail.polyCount;
        if (name == String("Col-1"))
            colDetailPolys = detail.polyCount;
    }
    // "Col-1" must have polygons of its own; otherwise colPolys would be the same whether or not
    // it was counted.
    ASSERT_GT(colDetailPolys, 0);
    EXPECT_EQ(field("colPolys"), std::to_string(polys));
    // One collision mesh per collision detail in the sample's sub-shape.
    EXPECT_EQ(field("colMeshes"), "2");
}

TEST_F(GuiShapeEdPreviewTest, MeshVisibilityAndBounds)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    EXPECT_EQ(eval("SepView.getMeshHidden(\"Box\")"), "0");
    Con::evaluateText("SepView.setMeshHidden(\"Box\", true);");
    EXPECT_EQ(eval("SepView.getMeshHidden(\"Box\")"), "1");
    // Hiding a mesh that the shape does not have leaves no trace: asking for it still gives "0".
    Con::evaluateText("SepView.setMeshHidden(\"NoSuchMesh\", true);");
    EXPECT_EQ(eval("SepView.getMeshHidden(\"NoSuchMesh\")"), "0");
    // "Box" was hidden above, so this has something to undo.
    Con::evaluateText("SepView.setAllMeshesHidden(false);");
    EXPECT_EQ(eval("SepView.getMeshHidden(\"Box\")"), "0");

    // Detail 0's meshes under their nodes.
    Box3F expected(1e31f, 1e31f, 1e31f, -1e31f, -1e31f, -1e31f);
    // The box goes in inside out, minimum 1e31 and maximum -1e31, so the first real point replaces
    // both ends. The check on x below fails if nothing was added.
    preview->computeSceneBounds(expected);
    EXPECT_LT(expected.minExtents.x, expected.maxExtents.x);
    char text[256];
    // The same %g form as the script method's answer, so the two can be compared as text.
    std::snprintf(text, sizeof(text), "%g %g %g %g %g %g", expected.minExtents.x, expected.minExtents.y,
                  expected.minExtents.z, expected.maxExtents.x, expected.maxExtents.y, expected.maxExtents.z);
    EXPECT_EQ(eval("SepView.computeShapeBounds()"), text);
}

TEST_F(GuiShapeEdPreviewTest, SelectionsOutsideTheShapeSelectNothing)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    // One value past the end and one below zero, so both limits of the range are tried.
    for (const char* value : {"999", "-5"})
    {
        SCOPED_TRACE(value);
        preview->setDataField(StringTable::get().insert("selectedNode"), nullptr, value);
        preview->setDataField(StringTable::get().insert("selectedObject"), nullptr, value);
        preview->setDataField(StringTable::get().insert("selectedObjDetail"), nullptr, value);
        preview->setDataField(StringTable::get().insert("activeThread"), nullptr, value);
        // The fields accept such values; it is these getters that turn them into -1, and drawing
        // code can rely on an index or -1.
        EXPECT_EQ(preview->validSelectedNode(), -1);
        EXPECT_EQ(preview->validSelectedObject(), -1);
        // Neither the update nor the refresh may use the bad indices to reach into the shape.
        preview->updateDetailLevel(nullptr);
        preview->refreshShape();
        // After the refresh an index past the end reads as -1, while a negative one is left as it
        // was set.
        EXPECT_EQ(field("selectedObject"), std::string(value) == "999" ? "-1" : "-5");
    }
    preview->setDataField(StringTable::get().insert("selectedNode"), nullptr, "1");
    // An index in range comes through unchanged, so the -1 above is not simply what the getter
    // returns for everything.
    EXPECT_EQ(preview->validSelectedNode(), 1);
}

// ---- Threads and mounts

namespace
{
/// The sample shape with node 1 named "mountPoint" and node 2 at x -0.5.
std::unique_ptr<TSShape> mountableShape()
{
    // Changes the sample before it is written, for the tests of mounts. An Image mount looks for a
    // "mountPoint" node, and a Wheel mount depends on which side of x = 0 its node is.
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    shape->names.push_back(String("mountPoint"));
    // Renames by pointing node 1 at a newly added name, so other users of the old name are not
    // affected.
    shape->nodes[1].nameIndex = std::int32_t(shape->names.size() - 1);
    shape->defaultTranslations[2] = Point3F(-0.5f, 0.0f, 0.0f);
    return shape;
}
} // namespace

TEST_F(GuiShapeEdPreviewTest, RemovingThreadsKeepsTheActiveIndexInRange)
{
    // Without a model there is nothing to play, so no thread is added.
    Con::evaluateText("SepView.addThread();");
    EXPECT_EQ(eval("SepView.getThreadCount()"), "0");
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    Con::evaluateText("SepView.addThread(); SepView.addThread(); SepView.addThread(); SepView.activeThread = 2;");
    // Removing the last of three threads leaves indices 0 and 1, so the active index falls from 2
    // to 1.
    Con::evaluateText("SepView.removeThread(2);");
    EXPECT_EQ(eval("SepView.getThreadCount()"), "2");
    EXPECT_EQ(field("activeThread"), "1");
    // An active index below the count stays, naming the next thread now.
    Con::evaluateText("SepView.addThread(); SepView.removeThread(0);");
    EXPECT_EQ(field("activeThread"), "1");
    // Indices outside the list must leave the count at 2.
    for (const char* bad : {"7", "-1"})
    {
        Con::evaluateFormatted("SepView.removeThread(%s);", bad);
        EXPECT_EQ(eval("SepView.getThreadCount()"), "2") << bad;
    }
    // When the last thread goes the active index becomes -1, the value for no thread.
    Con::evaluateText("SepView.removeThread(0); SepView.removeThread(0);");
    EXPECT_EQ(field("activeThread"), "-1");
}

TEST_F(GuiShapeEdPreviewTest, SequencesAgainKeepThePositionAndRestartResetsIt)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    Con::evaluateText("SepView.addThread(); SepView.activeThread = 0;");
    // The third argument is the start position, given as a fraction of the sequence from 0 to 1.
    Con::evaluateText("SepView.setThreadSequence(\"Walk\", 0, 0.3, false);");
    EXPECT_EQ(eval("SepView.getThreadSequence()"), "Walk");
    EXPECT_NEAR(std::stof(field("threadPos")), 0.3f, 1e-4f);
    // Naming the sequence that is already playing does not seek: the 0.7 is ignored and the thread
    // stays at 0.3.
    Con::evaluateText("SepView.setThreadSequence(\"Walk\", 0, 0.7, false);");
    EXPECT_NEAR(std::stof(field("threadPos")), 0.3f, 1e-4f);
    Con::evaluateText("SepView.restartAllThreads();");
    EXPECT_NEAR(std::stof(field("threadPos")), 0.0f, 1e-4f);

    // A missing sequence drops the key and keeps the name.
    Con::evaluateText("SepView.setThreadSequence(\"NoSuchSequence\");");
    EXPECT_EQ(eval("SepView.getThreadSequence()"), "NoSuchSequence");
    // With no key there is no position to report, so the field reads "0", though the name is still
    // remembered.
    EXPECT_EQ(preview->getThread(0)->key, nullptr);
    EXPECT_EQ(field("threadPos"), "0");
}

TEST_F(GuiShapeEdPreviewTest, PingPongTurnsAtTheEnd)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    // Starts just short of the end, so that a small step crosses it.
    Con::evaluateText("SepView.addThread(); SepView.activeThread = 0; SepView.setThreadSequence(\"Walk\");"
                      "SepView.threadPingPong = true; SepView.threadPos = 0.98;");
    EXPECT_EQ(field("threadPingPong"), "1");
    Con::evaluateText("function SepView::onThreadPosChanged(%this, %pos, %inTransition) { $sepPos = %pos; }");
    // updateThreads takes time, so multiplying by the duration turns a fraction of the sequence
    // into a step.
    const float duration = preview->getThread(0)->key->getDuration();
    // The step leads from 0.98 to 1.03; the 0.03 past the end is turned back, which gives 0.97.
    preview->updateThreads(0.05f * duration);
    EXPECT_NEAR(std::stof(field("threadPos")), 0.97f, 1e-4f);
    // The script callback gets the position after the turn.
    EXPECT_NEAR(std::stof(eval("$sepPos")), 0.97f, 1e-4f);
    // A negative time scale shows that the thread now plays backwards, so the next step of 0.1
    // leads down to 0.87.
    EXPECT_LT(preview->getThread(0)->key->getTimeScale(), 0.0f);
    preview->updateThreads(0.1f * duration);
    EXPECT_NEAR(std::stof(field("threadPos")), 0.87f, 1e-4f);
}

TEST_F(GuiShapeEdPreviewTest, ThePingPongFieldReadsItsValueAsEveryBooleanField)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    Con::evaluateText("SepView.addThread(); SepView.activeThread = 0;");
    // Words are read in any letter case and numbers by whether they are zero. "0.5" must give 1,
    // which a conversion to a whole number first would lose. Empty text is false.
    const struct
    {
        const char* value;
        const char* read;
    } cases[] = {{"TRUE", "1"},  {"True", "1"}, {"0.5", "1"}, {"2", "1"},
                 {"false", "0"}, {"0", "0"},    {"", "0"}};
    for (const auto& c : cases)
    {
        // The value is quoted so that it reaches the field as text, just as listed.
        Con::evaluateText((std::string("SepView.threadPingPong = \"") + c.value + "\";").c_str());
        EXPECT_EQ(field("threadPingPong"), c.read) << c.value;
    }
}

TEST_F(GuiShapeEdPreviewTest, SequencesWithoutLengthDoNotMove)
{
    // Durations of zero give a step no length to be measured against. The position must stay where
    // it was put, yet still be settable and go back to 0 on a restart.
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    for (TSShape::Sequence& sequence : shape->sequences)
        sequence.duration = 0.0f;
    show(*shape, "still.dts");
    Con::evaluateText("SepView.addThread(); SepView.activeThread = 0; SepView.setThreadSequence(\"Walk\", 0, 0.4);");
    // The thread does have its sequence, so the position stays at 0.4 for want of length and not
    // for want of a key.
    ASSERT_NE(preview->getThread(0)->key, nullptr);
    preview->updateThreads(0.5f);
    EXPECT_NEAR(std::stof(field("threadPos")), 0.4f, 1e-4f);
    Con::evaluateText("SepView.restartAllThreads();");
    EXPECT_NEAR(std::stof(field("threadPos")), 0.0f, 1e-4f);
}

TEST_F(GuiShapeEdPreviewTest, BadThreadIndicesAndMountSlotsChangeNothing)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    // One thread exists, at index 0, so there is something that a badly handled index could
    // change.
    Con::evaluateText("SepView.addThread();");
    for (const char* index : {"999", "-5"})
    {
        SCOPED_TRACE(index);
        Con::evaluateFormatted("SepView.activeThread = %s;", index);
        // With the active index out of range these writes find no thread. The reads below then
        // give "0" or empty text.
        Con::evaluateText("SepView.threadPos = 0.5; SepView.threadDirection = -1; SepView.threadPingPong = 1;"
                          "SepView.setThreadSequence(\"Walk\");");
        EXPECT_EQ(field("threadPos"), "0");
        EXPECT_EQ(field("threadDirection"), "0");
        EXPECT_EQ(field("threadPingPong"), "0");
        EXPECT_EQ(eval("SepView.getThreadSequence()"), "");
        preview->updateThreads(0.1f);
    }
    // The one real thread is still as it was created: no sequence, and direction 1.
    EXPECT_EQ(preview->getThread(0)->key, nullptr);
    EXPECT_EQ(preview->getThread(0)->direction, 1);

    // Three refusals, each answered with "0": a slot that does not exist, a file that does not
    // exist and an empty path. None may leave a slot behind.
    EXPECT_EQ(eval("SepView.mountShape(\"" + full("sample.dts") + "\", \"Root\", \"Object\", 7)"), "0");
    EXPECT_EQ(eval("SepView.mountShape(\"" + full("nothing.dts") + "\", \"Root\", \"Object\", -1)"), "0");
    EXPECT_EQ(eval("SepView.mountShape(\"\", \"Root\", \"Object\", -1)"), "0");
    EXPECT_EQ(preview->getMountCount(), 0);
    EXPECT_EQ(eval("SepView.getMountThreadSequence(7)"), "");
    EXPECT_EQ(eval("SepView.getMountThreadPos(7)"), "0");
    // There is no slot 7, so these must do nothing; the test passes by getting through them.
    Con::evaluateText("SepView.setMountThreadDir(7, 1); SepView.unmountShape(7); SepView.setMountNode(7, \"Root\");");
}

TEST_F(GuiShapeEdPreviewTest, MountsTakeTheirTypeNodeAndThread)
{
    std::unique_ptr<TSShape> shape = mountableShape();
    show(*shape, "main.dts");
    std::unique_ptr<TSShape> other = test::makeSampleShape();
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*other);
    // Written by hand and not with show(), which would make it the previewed model. main.dts
    // serves as the previewed model and, further down, as a mount.
    test::writeFile(root / "wheel.dts", std::string(bytes.begin(), bytes.end()));
    const std::string wheel = full("wheel.dts");
    const std::string main = full("main.dts");

    // Letter case counts: "wheel" is an Object.
    ASSERT_TRUE(preview->mountShape(wheel.c_str(), "Root", "wheel", -1));
    EXPECT_EQ(preview->getMount(0)->type, GuiShapeEdPreview::Object);
    // An Object sits on its node without any turn or offset of its own.
    EXPECT_TRUE(preview->getMount(0)->transform.isIdentity());

    // Wheels on the negative-x side face the other way.
    ASSERT_TRUE(preview->mountShape(wheel.c_str(), "Other", "Wheel", -1));
    ASSERT_TRUE(preview->mountShape(wheel.c_str(), "Root", "Wheel", -1));
    // The first wheel is on "Other", on the negative x side, and turns by minus a quarter circle.
    // The second, on "Root", turns by plus a quarter.
    EXPECT_NEAR(preview->getMount(1)->transform.toEuler().z, -1.5707964f, 1e-5f);
    EXPECT_NEAR(preview->getMount(2)->transform.toEuler().z, 1.5707964f, 1e-5f);

    // An image's mount point sits on the carrying node.
    ASSERT_TRUE(preview->mountShape(main.c_str(), "Root", "Image", -1));
    // The transform undoes the mount point's own offset within the image, so an offset of 2 up
    // gives z = -2.
    EXPECT_EQ(preview->getMount(3)->transform.getPosition(), Point3F(0.0f, 0.0f, -2.0f));

    // The same file again keeps the slot's thread; another resets it.
    Con::evaluateText("SepView.setMountThreadSequence(0, \"Walk\"); SepView.setMountThreadPos(0, 0.25);"
                      "SepView.setMountThreadDir(0, 0.9);");
    // The direction is cut to a whole number, so 0.9 becomes 0 and the thread is paused. Its
    // position therefore holds at 0.25.
    EXPECT_EQ(eval("SepView.getMountThreadDir(0)"), "0");
    // Kept to compare identity: mounting the same file in slot 0 must leave this very thread in
    // place.
    const TSThread* key = preview->getMount(0)->thread.key;
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(preview->mountShape(wheel.c_str(), "Root", "Object", 0));
    EXPECT_EQ(preview->getMount(0)->thread.key, key);
    EXPECT_NEAR(std::stof(eval("SepView.getMountThreadPos(0)")), 0.25f, 1e-4f);
    ASSERT_TRUE(preview->mountShape(main.c_str(), "Root", "Object", 0));
    // A different file means a different shape instance, so the key goes and the direction returns
    // to 1. The sequence name is kept.
    EXPECT_EQ(preview->getMount(0)->thread.key, nullptr);
    EXPECT_EQ(preview->getMount(0)->thread.direction, 1);
    EXPECT_EQ(eval("SepView.getMountThreadSequence(0)"), "Walk");

    Con::evaluateText("SepView.unmountShape(1);");
    // Four shapes were mounted, and taking slot 1 away leaves three.
    EXPECT_EQ(preview->getMountCount(), 3);
    Con::evaluateText("SepView.unmountAll();");
    EXPECT_EQ(preview->getMountCount(), 0);
}

TEST_F(GuiShapeEdPreviewTest, ExportWritesTheModelWithItsMounts)
{
    // Exports go to the game's mounted folders.
    const test::MountedFolder exports{"shape_preview_export"};
    // The export gets the mounted path and the file system checks use the native one; both name
    // the same file.
    const std::string target = exports.native("out.dae").string();
    Con::evaluateFormatted("SepView.exportToCollada(\"%s\");", exports.path("out.dae").c_str());
    EXPECT_FALSE(std::filesystem::exists(target)); // no model, no file

    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    Con::evaluateFormatted("SepView.exportToCollada(\"%s\");", exports.path("out.dae").c_str());
    ASSERT_TRUE(std::filesystem::exists(target));
    // The size without mounts is the measure: the second export writes to the same file, which
    // must grow once a mount is included.
    const auto alone = std::filesystem::file_size(target);
    ASSERT_TRUE(preview->mountShape(full("sample.dts").c_str(), "Hand", "Object", -1));
    Con::evaluateFormatted("SepView.exportToCollada(\"%s\");", exports.path("out.dae").c_str());
    EXPECT_GT(std::filesystem::file_size(target), alone);
}

// ---- Camera and mouse, with synthetic events

namespace
{
// An event with a position and modifier keys; the other fields keep their defaults, and wheel
// tests set fval themselves.
GuiInputEvent mouseAt(std::int32_t x, std::int32_t y, std::uint8_t modifier = 0)
{
    GuiInputEvent event;
    event.mousePoint.set(x, y);
    event.modifier = modifier;
    return event;
}
} // namespace

TEST_F(GuiShapeEdPreviewTest, WheelZoomFollowsTheModifiers)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    // At a zoom speed of 0.05 a wheel value of 120 with Shift moves 120 * 0.05 = 6. Ctrl with
    // Shift moves four times as far, 24, and no modifier a quarter as far, 1.5.
    const struct
    {
        std::uint8_t modifier;
        float closer;
    } cases[] = {
        {Editor3DMouseEvent::ShiftBits | Editor3DMouseEvent::CtrlBits, 24.0f},
        {Editor3DMouseEvent::ShiftBits, 6.0f},
        {0, 1.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.modifier));
        // Each case starts again from 100, and the wheel down at its end must lead back there.
        Con::evaluateText("SepView.orbitDist = 100;");
        GuiInputEvent wheel = mouseAt(10, 10, c.modifier);
        wheel.fval = 120.0f;
        // zoomSpeed is radius / 200; scale the expected step to 0.05.
        const float scale = preview->getZoomSpeed() / 0.05f;
        preview->onMouseWheelUp(wheel);
        EXPECT_NEAR(std::stof(field("orbitDist")), 100.0f - c.closer * scale, 1e-3f);
        preview->onMouseWheelDown(wheel);
        EXPECT_NEAR(std::stof(field("orbitDist")), 100.0f, 1e-3f);
    }
}

// Before the first frame there is no saved scale: the fit takes it from the
// projection the frame will draw with, and a frame after changes nothing.
TEST_F(GuiShapeEdPreviewTest, FitToShapeBeforeTheFirstFrameMatchesTheFitAfterIt)
{
    // The preview's frame draws through a pass manager registered under this name, so it must
    // exist before onRender.
    auto* pass = new RenderPassManager;
    pass->assignName("DiffuseRenderPassManager");
    ASSERT_TRUE(pass->addToSim());
    world.owned.emplace_back(pass);
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    // The size of the recording device's target, which clips the viewport.
    preview->setExtent(Point2I(640, 480));
    Con::evaluateText("SepView.fitToShape();");
    // Taken while no frame has been drawn, which is the case this test is about.
    const float before = std::stof(field("orbitDist"));
    EXPECT_GT(before, 0.0f);

    world.device.setViewport(RectI(0, 0, 640, 480));
    preview->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));
    // Shows that the frame saved a scale, so the second fit can work from the saved one.
    ASSERT_GT(preview->getWorldToScreenScale().y, 0.0f);
    Con::evaluateText("SepView.fitToShape();");
    // The tolerance is a thousandth of the distance, so it suits a shape of any size.
    EXPECT_NEAR(std::stof(field("orbitDist")), before, before * 1e-3f);
}

// However far the wheel turns, the camera stays in front of the orbit point
// and outside the shape.
TEST_F(GuiShapeEdPreviewTest, TheWheelNeverTakesTheCameraPastTheOrbitPoint)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    // With Ctrl and Shift one step is 4 * 120 * radius / 200 = 2.4 radii, so fifty of them would
    // lead 120 radii inwards if nothing stopped the camera.
    Con::evaluateText("SepView.orbitDist = 1;");
    GuiInputEvent wheel = mouseAt(10, 10, Editor3DMouseEvent::ShiftBits | Editor3DMouseEvent::CtrlBits);
    wheel.fval = 120.0f;
    for (int step = 0; step < 50; ++step)
        preview->onMouseWheelUp(wheel);
    const float closest = std::stof(field("orbitDist"));
    EXPECT_GT(closest, 0.0f);
    MatrixF camera(true);
    ASSERT_TRUE(preview->getCameraTransform(&camera));
    // Nor into the shape: the camera stays outside its bounds.
    Box3F bounds(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f));
    preview->computeSceneBounds(bounds);
    const Point3F eye = camera.getPosition();
    // Bounds without size would have no inside, and the check that follows would pass for any
    // camera.
    ASSERT_GT((bounds.maxExtents - bounds.minExtents).length(), 0.0f);
    // The eye is inside when all six comparisons hold. They are strict, so a camera on a face
    // counts as outside.
    EXPECT_FALSE(eye.x > bounds.minExtents.x && eye.x < bounds.maxExtents.x && eye.y > bounds.minExtents.y &&
                 eye.y < bounds.maxExtents.y && eye.z > bounds.minExtents.z && eye.z < bounds.maxExtents.z)
        << closest;
    // Back out again by the same steps.
    preview->onMouseWheelDown(wheel);
    EXPECT_GT(std::stof(field("orbitDist")), closest);
}

TEST_F(GuiShapeEdPreviewTest, ClicksPickTheNearestNodeMarker)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    world.device.beginScene();
    // The gizmo's mode is None so that the node markers decide what a click hits. The script
    // function keeps the last node and counts the calls.
    Con::evaluateText("SepView.renderNodes = true; SepView.gizmoProfile.mode = \"None\";"
                      "function SepView::onNodeSelected(%this, %node) { $sepSelected = %node; $sepSelections++; }"
                      "$sepSelections = 0;");
    // A reference to the preview's own list of screen positions. The test writes markers into it,
    // x and y in pixels and z as depth, and draws no frame before the clicks.
    std::vector<Point3F>& nodes = preview->projectedNodes();
    ASSERT_GE(nodes.size(), 3u);
    nodes[0] = Point3F(100.0f, 100.0f, 0.5f);
    nodes[1] = Point3F(104.0f, 100.0f, 0.3f); // nearer, overlapping node 0
    nodes[2] = Point3F(300.0f, 300.0f, 2.0f); // behind the camera

    // Gives the index of the node whose marker is hit, or -1.
    const auto click = [&](std::int32_t x, std::int32_t y)
    {
        Editor3DMouseEvent event;
        event.mousePoint.set(x, y);
        return preview->collideNode(event);
    };
    // 107 is 7 pixels from node 0 and 3 from node 1. Both markers are hit, and the smaller depth,
    // 0.3 against 0.5, decides for node 1.
    EXPECT_EQ(click(107, 100), 1);
    EXPECT_EQ(click(300, 300), -1);
    // Puts node 1 behind node 0's depth of 0.5, so the choice where they overlap turns round.
    nodes[1].z = 0.9f;
    EXPECT_EQ(click(103, 100), 0);  // now node 0 is the nearer
    EXPECT_EQ(click(110, 100), 1);  // past node 0's marker, inside node 1's
    // Moved far away, so that the width of node 0's marker can be tried alone.
    nodes[1] = Point3F(500.0f, 500.0f, 0.3f);
    EXPECT_EQ(click(107, 100), 0);  // 7 px right: a hit
    EXPECT_EQ(click(108, 100), -1); // 8 px right: the marker's edge is excluded

    preview->onMouseDown(mouseAt(107, 100));
    preview->onMouseUp(mouseAt(107, 100));
    EXPECT_EQ(field("selectedNode"), "0");
    EXPECT_EQ(eval("$sepSelected"), "0");
    // A click that hits no marker clears the selection and is reported too, with node -1, which
    // makes two calls in all.
    preview->onMouseDown(mouseAt(600, 10));
    preview->onMouseUp(mouseAt(600, 10));
    EXPECT_EQ(field("selectedNode"), "-1");
    EXPECT_EQ(eval("$sepSelected"), "-1");
    EXPECT_EQ(eval("$sepSelections"), "2");
    world.device.endScene();
}

TEST_F(GuiShapeEdPreviewTest, DragsTurnTheCameraAndTheSun)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    // The expected turn is measured from the start angle, whatever that is.
    const float yaw = preview->getCameraRot().z;
    preview->onRightMouseDown(mouseAt(100, 100, Editor3DMouseEvent::ShiftBits));
    preview->onRightMouseDragged(mouseAt(200, 100, Editor3DMouseEvent::ShiftBits));
    preview->onRightMouseUp(mouseAt(200, 100));
    // 100 pixels turn the camera by 5, which is 0.05 a pixel.
    EXPECT_NEAR(preview->getCameraRot().z - yaw, 5.0f, 1e-4f);

    Con::evaluateText("SepView.editSun = true;");
    preview->onMouseDown(mouseAt(100, 100));
    preview->onMouseDragged(mouseAt(100, 110));
    preview->onMouseUp(mouseAt(100, 110));
    // With editSun on, the left drag moves the sun instead. 10 pixels down are 0.1 radian, which
    // is 5.7296 degrees, and the field is in degrees.
    EXPECT_NEAR(std::stof(field("sunAngleX")), 45.0f + 5.7296f, 1e-3f);

    // The axis views: a middle drag widens the field of view, never below 1.
    preview->setDisplayType(EditTSCtrl::DisplayTypeTop);
    const float fov = preview->getOrthoFOV();
    preview->onMiddleMouseDown(mouseAt(100, 100));
    preview->onMiddleMouseDragged(mouseAt(100, 110));
    // 10 pixels down add 5, half a unit for each pixel.
    EXPECT_NEAR(preview->getOrthoFOV(), fov + 5.0f, 1e-4f);
    // Far more than enough to take the value below zero, so it shows the lower limit of 1.
    preview->onMiddleMouseDragged(mouseAt(100, -10000));
    EXPECT_EQ(preview->getOrthoFOV(), 1.0f);
    preview->onMiddleMouseUp(mouseAt(100, -10000));
}

TEST_F(GuiShapeEdPreviewTest, CameraLooksAtTheShape)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    Con::evaluateText("SepView.setOrbitPos(\"1 2 3\"); SepView.orbitDist = 10;");
    MatrixF camera(true);
    ASSERT_TRUE(preview->getCameraTransform(&camera));
    // Column 1 of the camera's matrix is its view direction, so the eye is 10 units back along it
    // from the orbit point.
    const Point3F back = Point3F(1, 2, 3) - camera.getColumn3F(1) * 10.0f;
    EXPECT_NEAR((camera.getPosition() - back).length(), 0.0f, 1e-4f);

    preview->setDisplayType(EditTSCtrl::DisplayTypeTop);
    ASSERT_TRUE(preview->getCameraTransform(&camera));
    const Box3F& bounds = preview->getModel()->getShape()->bounds;
    // The top view takes no notice of the orbit point: the eye is above the centre of the bounds,
    // as high as their diagonal is long, and so clear of the shape.
    const Point3F top = bounds.getCenter() + Point3F(0, 0, (bounds.maxExtents - bounds.minExtents).length());
    EXPECT_NEAR((camera.getPosition() - top).length(), 0.0f, 1e-4f);
}

// ---- Drawing on the recording device

namespace
{
/// The line-list draws recorded from index first on.
std::vector<const test::GFXRecordingDevice::Draw*> lineLists(const test::GFXRecordingDevice& device, std::size_t first)
{
    // The pointers lead into device.draws, so use them before anything more is drawn or the list
    // is cleared.
    std::vector<const test::GFXRecordingDevice::Draw*> out;
    for (std::size_t i = first; i < device.draws.size(); ++i)
        if (device.draws[i].type == GFXLineList)
            out.push_back(&device.draws[i]);
    return out;
}
} // namespace

TEST_F(GuiShapeEdPreviewTest, TheGridCoversWholeMajorCellsAndIsClamped)
{
    // The size is rounded up to whole major cells of 10 units: 25 becomes 30, which takes 30 + 1 =
    // 31 minor lines each way. Huge sizes stop at 1000 and those of zero or less become a single
    // cell of 10.
    const struct
    {
        const char* dimension;
        std::uint32_t minorLines;
        float side;
    } cases[] = {
        {"25 25", 31, 30.0f},
        {"30 30", 31, 30.0f},
        {"100000000 100000000", 1001, 1000.0f},
        {"-5 0", 11, 10.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dimension);
        preview->setDataField(StringTable::get().insert("gridDimension"), nullptr, c.dimension);
        // Remembers where this case's draws begin, so the earlier cases' draws need not be
        // cleared.
        const std::size_t first = world.device.draws.size();
        preview->renderGrid();
        const auto lists = lineLists(world.device, first);
        ASSERT_EQ(lists.size(), 2u); // minor lines, then major ones over them
        const auto& minor = *lists[0];
        // One primitive is one line, and the grid has minorLines of them in each of two
        // directions.
        EXPECT_EQ(minor.primitiveCount, 2 * c.minorLines);
        float low = 1e9f, high = -1e9f;
        // A line list has two vertices for each line. Their spread in x is the side of the grid.
        for (std::uint32_t v = 0; v < 2 * minor.primitiveCount && v < minor.vertices.size(); ++v)
        {
            low = std::min(low, minor.vertices[v].x);
            high = std::max(high, minor.vertices[v].x);
        }
        EXPECT_NEAR(high - low, c.side, 1e-3f);
    }
}

TEST_F(GuiShapeEdPreviewTest, TheSelectedNodeShowsWithoutTheSkeleton)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    // No frame is drawn here, so the node transforms that renderNodes reads have to be computed
    // first.
    preview->getModel()->animateNodeSubtrees();
    // Puts both fields back before it applies its own, so no case inherits a selection from the
    // one before. The result is the number of draws added.
    const auto drawsOf = [&](const char* fields)
    {
        Con::evaluateFormatted("SepView.renderNodes = false; SepView.selectedNode = -1; %s", fields);
        const std::size_t first = world.device.draws.size();
        preview->renderNodes();
        return world.device.draws.size() - first;
    };
    EXPECT_EQ(drawsOf(""), 0u);
    // An index past the nodes draws the same as no selection: nothing.
    EXPECT_EQ(drawsOf("SepView.selectedNode = 999;"), 0u);
    const std::size_t selected = drawsOf("SepView.selectedNode = 1;");
    EXPECT_GE(selected, 3u); // its three axis boxes and the gizmo
    const std::size_t all = drawsOf("SepView.renderNodes = true;");
    EXPECT_GT(all, 3u * 2u); // the links and every node's axes
}

TEST_F(GuiShapeEdPreviewTest, AFrameDrawsModelMountsAndCollisionOutlines)
{
    auto* pass = new RenderPassManager;
    pass->assignName("DiffuseRenderPassManager");
    ASSERT_TRUE(pass->addToSim());
    world.owned.emplace_back(pass);

    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // "COLLISION-1" in capitals is outlined, "Col-1" is not.
    for (TSShape::Detail& detail : shape->details)
        if (shape->getName(detail.nameIndex) == String("Collision-1"))
        {
            // The name goes into shape->names while the loop walks shape->details, so the loop is
            // not disturbed.
            shape->names.push_back(String("COLLISION-1"));
            detail.nameIndex = std::int32_t(shape->names.size() - 1);
        }
    show(*shape, "frame.dts");
    ASSERT_TRUE(preview->mountShape(full("frame.dts").c_str(), "Hand", "Object", -1));

    // Fields set in one call stay set for the next. That is why the later calls turn renderGhost
    // off and renderMounts on again before they compare with plain.
    const auto frameDraws = [&](const char* fields)
    {
        Con::evaluateFormatted("%s", fields);
        const std::size_t first = world.device.draws.size();
        preview->drawWorld(RectI(0, 0, 800, 600));
        return world.device.draws.size() - first;
    };
    // The frame that the others are measured against: model and mount, with no grid and no
    // collision outlines.
    const std::size_t plain = frameDraws("SepView.renderGrid = false; SepView.renderColMeshes = false;");
    // The control keeps the view it drew, far plane included, for picks and fitting.
    EXPECT_EQ(preview->getSavedFrustum().getFarDist(), 100000.0f);
    // The projection computed anew from the saved frustum must equal the saved one exactly, so the
    // two cannot come from different frames.
    MatrixF drawn(true);
    preview->getSavedFrustum().getProjectionMatrix(drawn, true);
    EXPECT_EQ(preview->getSavedProjection(), drawn);
    const std::size_t ghost = frameDraws("SepView.renderGhost = true;");
    // Ghosting changes how the model is drawn, not how many draws it takes.
    EXPECT_EQ(ghost, plain);
    const std::size_t noMounts = frameDraws("SepView.renderGhost = false; SepView.renderMounts = false;");
    EXPECT_LE(noMounts, plain);
    const std::size_t collision = frameDraws("SepView.renderMounts = true; SepView.renderColMeshes = true;");
    EXPECT_GT(collision, plain);

    // Out-of-range selections draw and advance nothing and do not fail.
    Con::evaluateText("SepView.selectedNode = 999; SepView.selectedObject = -5; SepView.selectedObjDetail = 999;"
                      "SepView.activeThread = 999; SepView.renderObjBox = true; SepView.renderNodes = true;");
    frameDraws("");
    preview->drawOverlay(Point2I(0, 0), RectI(0, 0, 800, 600));
}

TEST_F(GuiShapeEdPreviewTest, AGizmoDragEditsTheSelectedNodeWithOneIdPerDrag)
{
    auto* pass = new RenderPassManager;
    pass->assignName("DiffuseRenderPassManager");
    ASSERT_TRUE(pass->addToSim());
    world.owned.emplace_back(pass);
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    // The orbit point is put by the selected node so that the gizmo is in view. The script
    // function counts the edits and gathers their ids in a list.
    Con::evaluateText("SepView.renderNodes = true; SepView.renderGrid = false; SepView.selectedNode = 1;"
                      "SepView.setOrbitPos(\"0 0 2\"); SepView.orbitDist = 10;"
                      "function SepView::onEditNodeTransform(%this, %node, %txfm, %id)"
                      "{ $sepEdits++; $sepNode = %node; $sepTxfm = %txfm; $sepIds = $sepIds SPC %id; }"
                      "$sepEdits = 0; $sepIds = \"\";");
    world.device.setViewport(RectI(0, 0, 800, 600));
    // The frame sets up the view that project() uses and places the gizmo; without it there would
    // be nothing to grab.
    preview->onRender(Point2I(0, 0), RectI(0, 0, 800, 600));
    Gizmo* gizmo = preview->getGizmo();
    ASSERT_NE(gizmo, nullptr);
    const Point3F node = preview->getModel()->getNodeTransforms()[1].getPosition();
    Point3F grab;
    // A point seven tenths of the way along the gizmo's x handle, turned into screen pixels for
    // the mouse events.
    ASSERT_TRUE(preview->project(node + Point3F(gizmo->handleLength * 0.7f, 0.0f, 0.0f), &grab));

    for (int drag = 0; drag < 2; ++drag)
    {
        SCOPED_TRACE(drag);
        const std::int32_t x = std::int32_t(grab.x), y = std::int32_t(grab.y);
        // The handle under the cursor is the one the press takes.
        preview->onMouseMove(mouseAt(x, y));
        preview->onMouseDown(mouseAt(x, y));
        // Two moves with the button held make two edits, so the two drags make the four counted
        // below.
        preview->onMouseDragged(mouseAt(x + 20, y));
        preview->onMouseDragged(mouseAt(x + 40, y));
        preview->onMouseUp(mouseAt(x + 40, y));
        // A new frame after each drag, from which the next grab point is worked out.
        preview->onRender(Point2I(0, 0), RectI(0, 0, 800, 600));
        ASSERT_TRUE(preview->project(preview->getModel()->getNodeTransforms()[1].getPosition() +
                                         Point3F(gizmo->handleLength * 0.7f, 0.0f, 0.0f),
                                     &grab));
    }
    EXPECT_EQ(eval("$sepEdits"), "4");
    // The callback gets the node by name, not by index: "Hand" is node 1.
    EXPECT_EQ(eval("$sepNode"), "Hand");
    std::istringstream numbers(eval("$sepTxfm"));
    std::vector<float> values;
    for (float v; numbers >> v;)
        values.push_back(v);
    // The new transform reaches script as text, and it must hold seven numbers.
    EXPECT_EQ(values.size(), 7u);
    // Two drags, two ids, each on both steps of its drag.
    std::istringstream ids(eval("$sepIds"));
    std::vector<int> seen;
    for (int id; ids >> id;)
        seen.push_back(id);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[2], seen[3]);
    // The id goes up by one for each drag. Script can use it to tell the steps of one drag from
    // those of the next.
    EXPECT_EQ(seen[2], seen[0] + 1);
}

namespace
{
// The start values differ from what a real call brings: a position of -1, inTransition true and no
// calls. A call that does not come, or leaves an argument out, thus shows up.
struct ThreadPosCall
{
    GuiShapeEdPreview* object = nullptr;
    float pos = -1.0f;
    bool inTransition = true;
    int calls = 0;
};
// Global, because the slot takes a plain function pointer that has no place for data of the test's
// own.
ThreadPosCall gThreadPosCall;
void hostThreadPosChanged(GuiShapeEdPreview* object, float pos, bool inTransition)
{
    gThreadPosCall.object = object;
    gThreadPosCall.pos = pos;
    gThreadPosCall.inTransition = inTransition;
    ++gThreadPosCall.calls;
}
} // namespace

// Declared by hand with C linkage, so the linker matches it by name alone; the parameter types
// must be kept in step with the function's definition.
extern "C" void set_cbGuiShapeEdPreview_onThreadPosChanged(void (*)(GuiShapeEdPreview*, float, bool));

TEST_F(GuiShapeEdPreviewTest, MountedThreadsFollowTheirScriptMethods)
{
    std::unique_ptr<TSShape> shape = mountableShape();
    show(*shape, "main.dts");
    const std::string main = full("main.dts");

    ASSERT_EQ(eval("SepView.mountShape(\"" + main + "\", \"Root\", \"Image\", -1)"), "1");
    EXPECT_EQ(preview->getMountCount(), 1);
    EXPECT_EQ(eval("SepView.getMountThreadDir(0)"), "1");
    EXPECT_EQ(eval("SepView.getMountThreadPos(0)"), "0");
    EXPECT_EQ(eval("SepView.getMountThreadSequence(0)"), "");

    // The direction is truncated and scales the thread; 0 pauses it.
    Con::evaluateText("SepView.setMountThreadSequence(0, \"Walk\"); SepView.setMountThreadDir(0, 1.9);");
    EXPECT_EQ(eval("SepView.getMountThreadDir(0)"), "1");
    ASSERT_NE(preview->getMount(0)->thread.key, nullptr);
    // 1.9 is cut to 1, and that whole number becomes the time scale.
    EXPECT_FLOAT_EQ(preview->getMount(0)->thread.key->getTimeScale(), 1.0f);
    Con::evaluateText("SepView.setMountThreadDir(0, 0);");
    EXPECT_FLOAT_EQ(preview->getMount(0)->thread.key->getTimeScale(), 0.0f);

    // A cyclic sequence wraps the position, a non-cyclic one stops at its end.
    Con::evaluateText("SepView.setMountThreadPos(0, 1.25);");
    // "Walk" is cyclic, so 1.25 loses its whole turn and becomes 0.25. "Wave" is not, and the same
    // value stops at 1. The direction is still 0, so nothing else moves the thread.
    EXPECT_NEAR(std::stof(eval("SepView.getMountThreadPos(0)")), 0.25f, 1e-4f);
    Con::evaluateText("SepView.setMountThreadSequence(0, \"Wave\"); SepView.setMountThreadPos(0, 1.25);");
    EXPECT_NEAR(std::stof(eval("SepView.getMountThreadPos(0)")), 1.0f, 1e-4f);

    // Removing a slot moves the later ones down.
    ASSERT_TRUE(preview->mountShape(main.c_str(), "Root", "Object", -1));
    ASSERT_TRUE(preview->mountShape(main.c_str(), "Other", "Object", -1));
    // Kept to show that the slot itself moves from index 2 to index 1, and is not built anew
    // there.
    const GuiShapeEdPreview::MountedShape* last = preview->getMount(2);
    Con::evaluateText("SepView.unmountShape(1);");
    EXPECT_EQ(preview->getMountCount(), 2);
    EXPECT_EQ(preview->getMount(1), last);

    // A slot past the list mounts nothing; a shape without nodes mounts,
    // plays, draws and exports as nothing at the carrying node.
    EXPECT_FALSE(preview->mountShape(main.c_str(), "Root", "Object", 2));
    TSShape empty;
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(empty);
    test::writeFile(root / "empty.dts", std::string(bytes.begin(), bytes.end()));
    // Loading the file directly first shows that an empty shape is a valid file, so a refused
    // mount would be the preview's doing.
    const Resource<TSShape> loaded = ResourceManager::get().load(Quenor::Path(String(full("empty.dts").c_str())));
    ASSERT_NE(loaded.getPointer(), nullptr);
    EXPECT_TRUE(preview->mountShape(full("empty.dts").c_str(), "Root", "Image", -1));
    ASSERT_EQ(preview->getMountCount(), 3);
    // Without a "mountPoint" node there is no offset to undo, so even an Image stays on the node.
    EXPECT_TRUE(preview->getMount(2)->transform.isIdentity());
    Con::evaluateText("SepView.setMountThreadSequence(2, \"Walk\"); SepView.setMountThreadPos(2, 0.5);");
    // The shape has no sequence "Walk", so there is no key and the position set above is not kept.
    EXPECT_EQ(eval("SepView.getMountThreadPos(2)"), "0");
    preview->updateThreads(0.1f);
    Con::evaluateFormatted("SepView.exportToCollada(\"%s\");", full("withEmpty.dae").c_str());
}

TEST_F(GuiShapeEdPreviewTest, AnInstalledSlotTakesThreadPositionsInsteadOfTheScript)
{
    std::unique_ptr<TSShape> shape = mountableShape();
    show(*shape, "main.dts");
    Con::evaluateText("$sepPosCalls = 0;"
                      "function SepView::onThreadPosChanged(%this, %pos, %inTransition) { $sepPosCalls++; }"
                      "SepView.addThread(); SepView.activeThread = 0; SepView.setThreadSequence(\"Walk\", 0, 0, true);");
    preview->updateThreads(0.1f);
    // The measure for what follows: with no slot installed, one update calls the script once.
    EXPECT_EQ(eval("$sepPosCalls"), "1");

    // Cleared before the slot is installed, so the count below starts from zero.
    gThreadPosCall = ThreadPosCall();
    set_cbGuiShapeEdPreview_onThreadPosChanged(&hostThreadPosChanged);
    preview->updateThreads(0.1f);
    // Taken out before the checks, so the function does not stay installed for later tests,
    // whatever the checks find.
    set_cbGuiShapeEdPreview_onThreadPosChanged(nullptr);
    EXPECT_EQ(gThreadPosCall.calls, 1);
    EXPECT_EQ(gThreadPosCall.object, preview);
    EXPECT_FALSE(gThreadPosCall.inTransition);
    EXPECT_NEAR(gThreadPosCall.pos, preview->getThread(0)->key->getPos(), 1e-6f);
    // Still 1 after two updates, so the installed function was called in place of the script and
    // not beside it.
    EXPECT_EQ(eval("$sepPosCalls"), "1");

    // setThreadSequence takes one to four arguments.
    test::LogCapture log;
    Con::evaluateText("SepView.setThreadSequence(\"Wave\", 0, 0, true, 7);");
    // With five arguments the call is not carried out, so the sequence stays "Walk" and the usage
    // text is logged.
    EXPECT_EQ(eval("SepView.getThreadSequence()"), "Walk");
    bool usage = false;
    for (const auto& line : log.lines())
        usage = usage || line.text.find("Sets the sequence to play for the active thread.") != std::string::npos;
    EXPECT_TRUE(usage);
}

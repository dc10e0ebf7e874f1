// The shape preview's model, fields and detail statistics on the sample
// shape: start values, loading, the detail choice, counts of a billboard,
// skinned and collision details, bounds and out-of-range selections.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "console/runtime/consoleEval.h"
#include "core/resourceManager.h"
#include "core/strings/stringTable.h"
#include "gui/editor/guiShapeEdPreview.h"
#include "gui/worldeditor/editViewWorld.h"
#include "module/moduleTestSupport.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsSkinMesh.h"

namespace
{
std::string eval(const char* expression)
{
    return Con::evaluateFormatted("return %s;", expression).getText();
}

class GuiShapeEdPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        preview = world.view<GuiShapeEdPreview>("SepView", "GuiShapeEdPreview");
        ASSERT_NE(preview, nullptr);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::string full(const std::string& name) const { return "c:" + (root / name).string(); }
    /// Writes shape as name and shows it.
    void show(TSShape& shape, const std::string& name)
    {
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(shape);
        test::writeFile(root / name, std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(preview->setModel(full(name).c_str()));
        ASSERT_NE(preview->getModel(), nullptr);
    }
    std::string field(const char* name) { return preview->getDataField(StringTable::get().insert(name), nullptr); }

    test::NativeDrive drive;
    editview::EditViewWorld world;
    std::filesystem::path root = test::freshFolder("shape_preview");
    GuiShapeEdPreview* preview = nullptr;
};
} // namespace

TEST_F(GuiShapeEdPreviewTest, ANewPreviewReportsItsStartValues)
{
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
    EXPECT_EQ(eval("SepView.computeShapeBounds()"), "0 0 0 0 0 0");
    EXPECT_EQ(eval("SepView.getMeshHidden(\"Box\")"), "0");
}

TEST_F(GuiShapeEdPreviewTest, SetModelLoadsAndRefusesMissingFiles)
{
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
    EXPECT_FLOAT_EQ(preview->getZoomSpeed(), loaded.radius / 200.0f);
    EXPECT_FLOAT_EQ(preview->getMoveSpeed(), loaded.radius / 50.0f);
    EXPECT_EQ(preview->getOrbitPos(), loaded.center);

    // A model of another file replaces it; an empty path empties the view.
    EXPECT_TRUE(preview->setModel(""));
    EXPECT_EQ(preview->getModel(), nullptr);
}

TEST_F(GuiShapeEdPreviewTest, CurrentDetailRoundsAndShowsAfterAFrame)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    Con::evaluateText("SepView.currentDL = 1.6;");
    EXPECT_EQ(preview->getModel()->getCurrentDetail(), 2);
    EXPECT_EQ(field("currentDL"), "0");
    Con::evaluateText("function SepView::onDetailChanged(%this) { $sepDetailChanges++; }");
    Con::evaluateText("$sepDetailChanges = 0;");
    preview->updateDetailLevel(nullptr);
    EXPECT_EQ(field("currentDL"), "2");
    EXPECT_EQ(eval("$sepDetailChanges"), "1");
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
                skin->batchData.initialTransforms.resize(20, MatrixF(true));
                skin->batchData.nodeIndices.resize(20, 0);
            }
    show(*shape, "stats.dts");
    const TSShape& loaded = *preview->getModel()->getShape();

    // The billboard detail: one material, one draw call.
    std::int32_t billboard = -1;
    for (std::size_t d = 0; d < loaded.details.size(); ++d)
        if (loaded.details[d].subShapeNum < 0)
            billboard = std::int32_t(d);
    ASSERT_GE(billboard, 0);
    preview->setCurrentDetail(billboard);
    preview->updateDetailLevel(nullptr);
    EXPECT_EQ(field("numMaterials"), "1");
    EXPECT_EQ(field("numDrawCalls"), "1");
    EXPECT_EQ(field("detailSize"), std::to_string(std::int32_t(loaded.details[std::size_t(billboard)].size)));

    preview->setCurrentDetail(0);
    preview->updateDetailLevel(nullptr);
    std::int32_t bones = 0;
    std::int32_t weights = 0;
    for (std::int32_t o = 0; o < loaded.subShapeNumObjects[0]; ++o)
    {
        const TSShape::Object& object = loaded.objects[std::size_t(loaded.subShapeFirstObject[0] + o)];
        if (object.numMeshes > 0)
            if (const auto* skin = dynamic_cast<const TSSkinMesh*>(loaded.meshes[std::size_t(object.startMeshIndex)]))
            {
                bones += std::int32_t(skin->batchData.initialTransforms.size());
                weights += std::int32_t(skin->weights.size());
            }
    }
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
    for (const TSShape::Detail& detail : shape->details)
        if (shape->getName(detail.nameIndex) == String("Collision-1"))
            collision = detail;
    shape->names.push_back(String("collision-2"));
    collision.nameIndex = std::int32_t(shape->names.size() - 1);
    shape->details.push_back(collision);
    shape->names.push_back(String("Col-1"));
    collision.nameIndex = std::int32_t(shape->names.size() - 1);
    shape->details.push_back(collision);
    show(*shape, "collide.dts");

    const TSShape& loaded = *preview->getModel()->getShape();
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
    Con::evaluateText("SepView.setMeshHidden(\"NoSuchMesh\", true);");
    EXPECT_EQ(eval("SepView.getMeshHidden(\"NoSuchMesh\")"), "0");
    Con::evaluateText("SepView.setAllMeshesHidden(false);");
    EXPECT_EQ(eval("SepView.getMeshHidden(\"Box\")"), "0");

    // Detail 0's meshes under their nodes.
    Box3F expected(1e31f, 1e31f, 1e31f, -1e31f, -1e31f, -1e31f);
    preview->computeSceneBounds(expected);
    EXPECT_LT(expected.minExtents.x, expected.maxExtents.x);
    char text[256];
    std::snprintf(text, sizeof(text), "%g %g %g %g %g %g", expected.minExtents.x, expected.minExtents.y,
                  expected.minExtents.z, expected.maxExtents.x, expected.maxExtents.y, expected.maxExtents.z);
    EXPECT_EQ(eval("SepView.computeShapeBounds()"), text);
}

TEST_F(GuiShapeEdPreviewTest, SelectionsOutsideTheShapeSelectNothing)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    show(*shape, "sample.dts");
    for (const char* value : {"999", "-5"})
    {
        SCOPED_TRACE(value);
        preview->setDataField(StringTable::get().insert("selectedNode"), nullptr, value);
        preview->setDataField(StringTable::get().insert("selectedObject"), nullptr, value);
        preview->setDataField(StringTable::get().insert("selectedObjDetail"), nullptr, value);
        preview->setDataField(StringTable::get().insert("activeThread"), nullptr, value);
        EXPECT_EQ(preview->validSelectedNode(), -1);
        EXPECT_EQ(preview->validSelectedObject(), -1);
        preview->updateDetailLevel(nullptr);
        preview->refreshShape();
        EXPECT_EQ(field("selectedObject"), std::string(value) == "999" ? "-1" : "-5");
    }
    preview->setDataField(StringTable::get().insert("selectedNode"), nullptr, "1");
    EXPECT_EQ(preview->validSelectedNode(), 1);
}

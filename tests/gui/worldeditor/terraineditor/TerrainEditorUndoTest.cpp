// Material-list changes and their undo, rule-based painting, undo after the
// editor or block is gone, and whole-terrain smoothing.
#include <gtest/gtest.h>

#include <vector>

#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "terrainEditorWorld.h"

using terred::evalText;
using terred::TerrainEditorWorld;

namespace
{
// Changes a small script-made terrain through script commands and direct calls, then compares its
// layers and heights before and after undo and redo. SetUp runs ahead of each test and leaves a
// block whose first row holds a known pattern, which firstRow() reads back. Editor steps are
// looked up in the undo manager through world.undo(), while the smoothing test calls undo and redo
// on its action directly. The world tracks the block and the editor for deletion, so the raw
// pointers held here go stale as soon as a test deletes those objects itself.
class TerrainEditorUndoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        block = world.block("teUndoBlock223", 16, 1.0f);
        editor = world.editor();
        // A fatal failure here makes the framework skip the test body, so the tests use both
        // pointers without checking them again.
        ASSERT_TRUE(block && editor);
        Con::evaluateText("TeEditor223.attachTerrain();");
        // Layers 0, 1, 2 and a hole in the first row.
        const std::uint8_t layers[4] = {0, 1, 2, 255};
        // Square x gets layers[x], so one row shows how each of the three material indices and the
        // hole marker 255 come out of an edit.
        for (std::uint32_t x = 0; x < 4; ++x)
            block->getFile()->setLayerIndex(x, 0, layers[x]);
    }
    std::vector<std::uint8_t> firstRow() const
    {
        std::vector<std::uint8_t> row;
        for (std::uint32_t x = 0; x < 4; ++x)
            row.push_back(block->getFile()->getLayerIndex(x, 0));
        return row;
    }

    TerrainEditorWorld world;
    TerrainBlock* block = nullptr;
    TerrainEditor* editor = nullptr;
};
} // namespace

TEST_F(TerrainEditorUndoTest, RemovingAMaterialRenumbersTheLayers)
{
    Con::evaluateText("TeEditor223.removeMaterial(0);");
    EXPECT_EQ(evalText("TeEditor223.getMaterials()"), "teMatB223\nteMatC223\n");
    // Index 0 is gone and the higher ones drop by one: 1 becomes 0 and 2 becomes 1. The square
    // that was 0 stays 0 and now shows teMatB223. The hole value 255 is no index and must not be
    // shifted.
    EXPECT_EQ(firstRow(), (std::vector<std::uint8_t>{0, 0, 1, 255}));
    ASSERT_EQ(world.undo()->getUndoCount(), 1u);
    EXPECT_STREQ(world.undo()->getUndoName(0), "Remove TerrainMaterial teMatA223");
    EXPECT_TRUE(editor->mIsDirty);
    world.undo()->undo();
    EXPECT_EQ(evalText("TeEditor223.getMaterials()"), "teMatA223\nteMatB223\nteMatC223\n");
    // After the removal two squares both held 0, one from layer 0 and one from layer 1. Adding one
    // back could not tell them apart, so this passes only if the step restores the layers
    // themselves.
    EXPECT_EQ(firstRow(), (std::vector<std::uint8_t>{0, 1, 2, 255}));

    // The last material stays.
    Con::evaluateText("TeEditor223.removeMaterial(0); TeEditor223.removeMaterial(0);");
    test::LogCapture log;
    Con::evaluateText("TeEditor223.removeMaterial(0);");
    // Two removals took the list from three materials to one; the third must be refused with this
    // message and leave the count at 1.
    EXPECT_TRUE(log.contains("TerrainEditor::removeMaterial - cannot remove material, there is only one!"));
    EXPECT_EQ(evalText("TeEditor223.getMaterialCount()"), "1");
}

TEST_F(TerrainEditorUndoTest, ReorderingMovesTheMaterialAndItsSquares)
{
    // The callback counts its calls in a script variable, which shows below that both the reorder
    // and its undo notify the script once.
    Con::evaluateText("function TeEditor223::onMaterialUndo(%this) { $teMaterialUndo223++; }"
                      "$teMaterialUndo223 = 0;");
    Con::evaluateText("TeEditor223.reorderMaterial(0, 2);");
    EXPECT_EQ(evalText("TeEditor223.getMaterials()"), "teMatB223\nteMatC223\nteMatA223\n");
    // Moving material 0 to place 2 shifts the other two down, so the squares are renumbered 0 to
    // 2, 1 to 0 and 2 to 1. Each square keeps the material it showed before, and the hole stays
    // 255.
    EXPECT_EQ(firstRow(), (std::vector<std::uint8_t>{2, 0, 1, 255}));
    EXPECT_EQ(evalText("$teMaterialUndo223"), "1");
    EXPECT_STREQ(world.undo()->getNextUndoName(), "Reordered teMatA223 Material");
    world.undo()->undo();
    EXPECT_EQ(evalText("TeEditor223.getMaterials()"), "teMatA223\nteMatB223\nteMatC223\n");
    EXPECT_EQ(firstRow(), (std::vector<std::uint8_t>{0, 1, 2, 255}));
    EXPECT_EQ(evalText("$teMaterialUndo223"), "2");
    // To its own place: nothing moves, yet the step is recorded.
    Con::evaluateText("TeEditor223.reorderMaterial(1, 1);");
    EXPECT_EQ(firstRow(), (std::vector<std::uint8_t>{0, 1, 2, 255}));
    // The undo above emptied the list of undo steps, so this single step is the one from the move
    // of 1 to 1.
    EXPECT_EQ(world.undo()->getUndoCount(), 1u);
    // With three materials the last valid place is 2, so 3 is refused and the count below does not
    // grow.
    Con::evaluateText("TeEditor223.reorderMaterial(1, 3);");
    EXPECT_EQ(world.undo()->getUndoCount(), 1u);
}

TEST_F(TerrainEditorUndoTest, AutoMaterialLayerPaintsByRule)
{
    // paintIndex -1 does nothing.
    editor->autoMaterialLayer(-1000.0f, 1000.0f, 0.0f, 90.0f, 100.0f);
    EXPECT_EQ(world.undo()->getUndoCount(), 0u);

    Con::evaluateText("TeEditor223.paintIndex = 1;");
    // Squares not yet on layer 1 are counted before painting, because the size of the saved step
    // is checked against this number afterwards.
    std::uint32_t differing = 0;
    const std::uint32_t n = block->getFile()->getSize();
    for (std::uint32_t y = 0; y < n; ++y)
        for (std::uint32_t x = 0; x < n; ++x)
            differing += block->getFile()->getLayerIndex(x, y) != 1 ? 1 : 0;
    Con::evaluateText("TeEditor223.autoMaterialLayer(-1000, 1000, 0, 90, 100);");
    std::uint32_t painted = 0;
    for (std::uint32_t y = 0; y < n; ++y)
        for (std::uint32_t x = 0; x < n; ++x)
            painted += block->getFile()->getLayerIndex(x, y) == 1 ? 1 : 0;
    // Every vertex but the hole's square, whose normal cannot be taken.
    EXPECT_GE(painted, n * n - 4);
    ASSERT_EQ(world.undo()->getUndoCount(), 1u);
    const auto* step = dynamic_cast<TerrainEditorUndoAction*>(world.undo()->getUndoAction(0));
    ASSERT_NE(step, nullptr);
    // The step saves only squares whose layer really changed. Those already on layer 1, n * n -
    // differing of them, are painted without being saved, so the two groups together must make up
    // the painted total.
    EXPECT_EQ(step->savedStates().size() + (n * n - differing), painted);
    world.undo()->undo();
    EXPECT_EQ(firstRow(), (std::vector<std::uint8_t>{0, 1, 2, 255}));
}

TEST_F(TerrainEditorUndoTest, TheExportedRulePainterWaitsForTheEngine)
{
    // These two exports are only looked up by name and never called, so the plain function type
    // serves for the lookup alone.
    for (const char* name : {"fnTerrainEditor_create", "fnTerrainEditor_staticGetType"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    const test::MethodExport<void(TerrainEditor*, float, float, float, float, float)> paint(
        "fnTerrainEditor_autoMaterialLayer");
    // Calling through an export that was not found would crash the run, so the test stops here in
    // that case.
    ASSERT_TRUE(paint);
    Con::evaluateText("TeEditor223.paintIndex = 1;");
    const std::vector<std::uint8_t> before = firstRow();
    {
        // Before start-up is complete it refuses, naming the method, and paints nothing.
        test::LogCapture log;
        paint(editor, -1000.0f, 1000.0f, 0.0f, 90.0f, 100.0f);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling TerrainEditor::autoMaterialLayer"));
        EXPECT_EQ(firstRow(), before);
        EXPECT_EQ(world.undo()->getUndoCount(), 0u);
    }
    // The flag is global to the process. It is raised for this one call and lowered again straight
    // after, so later code meets the state it had before.
    EngineAPI::setEngineInitialized(true);
    paint(editor, -1000.0f, 1000.0f, 0.0f, 90.0f, 100.0f);
    EngineAPI::setEngineInitialized(false);
    const std::vector<std::uint8_t> after = firstRow();
    // Only the first three squares are compared; the fourth is the hole, which the rule may leave
    // unpainted.
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin(), after.begin() + 3), (std::vector<std::uint8_t>{1, 1, 1}));
    EXPECT_EQ(world.undo()->getUndoCount(), 1u);
}

TEST_F(TerrainEditorUndoTest, UndoAfterTheEditorOrBlockIsGoneIsSilent)
{
    GridInfo info;
    // The selection needs the grid point's current data, so it is read from the block before being
    // added.
    editor->readGridInfo(TerrainEditorWorld::at(block, 3, 3), info);
    editor->getDefaultSelection().add(info);
    editor->mSetHeightVal = 40.0f;
    Con::evaluateText("TeEditor223.processAction(\"setHeight\");");
    ASSERT_EQ(world.undo()->getUndoCount(), 1u);
    Con::evaluateText("TeEditor223.reorderMaterial(0, 1);");
    ASSERT_EQ(world.undo()->getUndoCount(), 2u);
    // The two recorded steps outlive the editor that made them, and the undo manager still holds
    // both.
    editor->deleteObject();
    test::LogCapture log;
    // Undo runs newest first: this call meets the reorder step, the next one the height step.
    world.undo()->undo();
    world.undo()->undo();
    // The height stays at 40 because the height step changes nothing once its editor is gone.
    EXPECT_EQ(TerrainEditorWorld::heightAt(block, 3, 3), 40.0f);
    world.undo()->redo();
    // Now the block is gone as well, so the steps have neither object to work on. Undo and redo
    // must still pass without an error in the log.
    block->deleteObject();
    world.undo()->undo();
    world.undo()->redo();
    EXPECT_FALSE(log.contains(ConsoleLogEntry::Error, ""));
}

TEST_F(TerrainEditorUndoTest, SubmitWithoutAnUndoManagerLosesOnlyTheStep)
{
    // The world's cleanup holds this object through a pointer that it checks before deleting, so
    // deleting it early is allowed.
    world.undo()->deleteObject();
    GridInfo info;
    editor->readGridInfo(TerrainEditorWorld::at(block, 2, 2), info);
    editor->getDefaultSelection().add(info);
    test::LogCapture log;
    Con::evaluateText("TeEditor223.processAction(\"setHeight\");");
    EXPECT_TRUE(log.contains("TerrainEditor::submitUndo() - EUndoManager not found!"));
    // The edit is applied even though its step cannot be stored. No height was set in this test,
    // so 100 is the editor's own starting value.
    EXPECT_EQ(TerrainEditorWorld::heightAt(block, 2, 2), 100.0f);
}

TEST_F(TerrainEditorUndoTest, SmoothingIsOneUndoableStep)
{
    // Neighbouring samples always differ, which gives the smoothing something to level. For
    // example x 1, y 0 gives 7 * 320 = 2240, and x 2, y 1 gives 27 % 11 = 5, so 1600. The largest
    // value is 3200.
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16; ++x)
            block->getFile()->setHeight(x, y, std::uint16_t(((x * 7 + y * 13) % 11) * 320));
    const std::vector<std::uint16_t> original = block->getFile()->mHeightMap;
    Con::evaluateText("$teSmooth223 = new TerrainSmoothAction();");
    auto* action = dynamic_cast<TerrainSmoothAction*>(Sim::lookupObject(Con::getVariableText("$teSmooth223")));
    ASSERT_NE(action, nullptr);
    // Handing the action to the world gets it deleted with the other objects, even when a later
    // check fails.
    world.owned.emplace_back(action);
    const struct
    {
        const char* steps;
        std::uint32_t stored;
    } steps[] = {{"0", 1}, {"1", 1}, {"-4", 1}, {"5", 5}, {"20", 13}};
    for (const auto& c : steps)
    {
        Con::evaluateFormatted("$teSmooth223.smooth(teUndoBlock223, 0, %s);", c.steps);
        EXPECT_EQ(action->getSteps(), c.stored) << c.steps;
        // Factor 0 keeps every sample.
        EXPECT_EQ(block->getFile()->mHeightMap, original);
    }
    Con::evaluateText("$teSmooth223.smooth(teUndoBlock223, 0.8, 3);");
    const std::vector<std::uint16_t> smoothed = block->getFile()->mHeightMap;
    EXPECT_NE(smoothed, original);
    action->undo();
    EXPECT_EQ(block->getFile()->mHeightMap, original);
    action->redo();
    EXPECT_EQ(block->getFile()->mHeightMap, smoothed);
    action->undo();
    // A name that is no terrain block changes nothing.
    Con::evaluateText("$teSmooth223.smooth(TeEditor223, 1, 5);");
    // The count is still 3 from the smoothing above and not the 5 just passed, so the call gave up
    // before storing anything.
    EXPECT_EQ(action->getSteps(), 3u);
    // A deleted block makes undo and redo silent.
    block->deleteObject();
    test::LogCapture log;
    action->redo();
    action->undo();
    EXPECT_FALSE(log.contains(ConsoleLogEntry::Error, ""));
}

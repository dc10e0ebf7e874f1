// The terrain editor's setters, attachment, grid writes and the per-frame
// push of the changed rectangle, and its script methods' bad input.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/logCapture.h"
#include "terrainEditorWorld.h"

using terred::evalText;

namespace
{
// One call of the update signal. The corners are held by value, since the signal passes them by
// reference and they are read after the call has returned.
struct GridSignal
{
    std::uint32_t type;
    TerrainBlock* block;
    Point2I min;
    Point2I max;
};
// Global because the subscriber is a plain function, which has no fixture to store into.
std::vector<GridSignal> gTeSignals223;
// Appends in order of arrival; the dirty rectangle test relies on that to tell which block was
// signalled first.
void recordTeSignal223(std::uint32_t type, TerrainBlock* block, const Point2I& min, const Point2I& max)
{
    gTeSignals223.push_back({type, block, min, max});
}

// Records the terrain update signals around each test, so that a test can count what a frame
// pushed and to which block.
class TerrainEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gTeSignals223.clear();
        TerrainBlock::smUpdateSignal.subscribe(TerrainBlock::UpdateSignal::DelegateSig(&recordTeSignal223));
    }
    // The signal is static and outlives the test, so the subscription must be taken back here.
    // This also runs before world is destroyed, which keeps its clean-up out of the record.
    void TearDown() override
    {
        TerrainBlock::smUpdateSignal.removeDelegate(TerrainBlock::UpdateSignal::DelegateSig(&recordTeSignal223));
        gTeSignals223.clear();
    }
    terred::TerrainEditorWorld world;
};
} // namespace

TEST_F(TerrainEditorTest, BrushSettersKeepTheirLimits)
{
    TerrainEditor* editor = world.editor();
    ASSERT_NE(editor, nullptr);
    // A single number sets both sides and sizes are held to 1 to 256. In "7, 0" the second side of
    // 0 counts as not given and takes the first, hence 7 7.
    const struct
    {
        const char* call;
        const char* size;
    } sizes[] = {{"0", "1 1"}, {"5", "5 5"}, {"300, 2", "256 2"}, {"0, -3", "1 1"}, {"7, 0", "7 7"}};
    for (const auto& c : sizes)
    {
        // Goes through the console, so the handling of the optional second argument is tested
        // together with the limits.
        Con::evaluateFormatted("TeEditor223.setBrushSize(%s);", c.call);
        EXPECT_EQ(evalText("TeEditor223.getBrushSize()"), c.size) << c.call;
    }

    // Pressure goes to the current mode's value only.
    editor->setBrushPressure(2.0f);
    EXPECT_EQ(editor->getBrushPressure(), 1.0f);
    editor->setBrushPressure(0.0f);
    // Pressure is held to 0.01 to 1, so a brush can't be set to have no effect at all.
    EXPECT_EQ(editor->getBrushPressure(), 0.01f);
    Con::evaluateText("TeEditor223.setAction(\"paintMaterial\");");
    // Paint mode still has its own 1, untouched by the 0.01 just set. In turn the 0.5 set here
    // must not show up when the action goes back to raiseHeight.
    EXPECT_EQ(editor->getBrushPressure(), 1.0f);
    editor->setBrushPressure(0.5f);
    Con::evaluateText("TeEditor223.setAction(\"raiseHeight\");");
    EXPECT_EQ(editor->getBrushPressure(), 0.01f);

    EXPECT_EQ(evalText("TeEditor223.getNumActions()"), "19");
    EXPECT_EQ(evalText("TeEditor223.getActionName(0)"), "select");
    EXPECT_EQ(evalText("TeEditor223.getActionName(18)"), "paintNoise");
    // The 19 actions have the indexes 0 to 18; an index outside them gives empty text.
    EXPECT_EQ(evalText("TeEditor223.getActionName(19)"), "");
    EXPECT_EQ(evalText("TeEditor223.getActionName(-1)"), "");
    Con::evaluateText("TeEditor223.setAction(\"RAISEHEIGHT\");");
    // Action names are matched without regard to case, but the registered spelling is reported. An
    // unknown name leaves the current action as it was.
    EXPECT_EQ(evalText("TeEditor223.getCurrentAction()"), "raiseHeight");
    Con::evaluateText("TeEditor223.setAction(\"noSuchAction\");");
    EXPECT_EQ(evalText("TeEditor223.getCurrentAction()"), "raiseHeight");

    // The shape comparison is case-sensitive: "Box" makes a new box brush.
    Brush* before = editor->getBrush();
    Con::evaluateText("TeEditor223.setBrushType(\"box\");");
    EXPECT_EQ(editor->getBrush(), before);
    Con::evaluateText("TeEditor223.setBrushType(\"Box\");");
    EXPECT_NE(editor->getBrush(), before);
    EXPECT_EQ(evalText("TeEditor223.getBrushType()"), "box");
    Con::evaluateText("TeEditor223.setBrushType(\"Ellipse\");");
    EXPECT_EQ(evalText("TeEditor223.getBrushType()"), "ellipse");
    Con::evaluateText("TeEditor223.setBrushType(\"star\");");
    EXPECT_EQ(evalText("TeEditor223.getBrushType()"), "ellipse");

    editor->setBrushSoftness(3.0f);
    EXPECT_EQ(editor->getBrushSoftness(), 1.0f);
    Con::evaluateText("TeEditor223.setSlopeLimitMinAngle(100);");
    EXPECT_EQ(editor->getSlopeMinAngle(), 90.0f);
    // The minimum, at 90 after the line above, is lowered first, so that the maximum of -5 meets
    // only the lower limit of 0.
    Con::evaluateText("TeEditor223.setSlopeLimitMinAngle(0); TeEditor223.setSlopeLimitMaxAngle(-5);");
    EXPECT_EQ(editor->getSlopeMaxAngle(), 0.0f);
}

TEST_F(TerrainEditorTest, AttachTakesEveryMissionBlockAndForgetsDeletedOnes)
{
    TerrainBlock* first = world.block("teAttachA223");
    TerrainBlock* nested = nullptr;
    // A group inside MissionGroup, to show that attaching also searches nested groups.
    Con::evaluateText("MissionGroup.add(new SimGroup(teNested223));");
    world.owned.emplace_back(Sim::lookupObject("teNested223"));
    nested = world.block("teAttachB223");
    Con::evaluateText("teNested223.add(teAttachB223);");
    TerrainEditor* editor = world.editor();
    ASSERT_TRUE(first && nested && editor);

    Con::evaluateText("TeEditor223.attachTerrain();");
    EXPECT_EQ(evalText("TeEditor223.getTerrainBlockCount()"), "2");
    // The last block found becomes the active one.
    EXPECT_EQ(editor->getActiveTerrain(), nested);
    EXPECT_EQ(evalText("TeEditor223.getTerrainBlock(0)"), std::to_string(first->getId()));
    // An index past the end or below zero gives 0, the id of no object.
    EXPECT_EQ(evalText("TeEditor223.getTerrainBlock(2)"), "0");
    EXPECT_EQ(evalText("TeEditor223.getTerrainBlock(-1)"), "0");
    // Attaching again adds no duplicate.
    Con::evaluateText("TeEditor223.attachTerrain(teAttachA223);");
    EXPECT_EQ(evalText("TeEditor223.getTerrainBlockCount()"), "2");
    // Naming a block that is already attached still makes it active.
    EXPECT_EQ(editor->getActiveTerrain(), first);

    {
        test::LogCapture log;
        Con::evaluateText("TeEditor223.attachTerrain(noSuchBlock223);");
        EXPECT_TRUE(log.contains("TerrainEditor::attach: failed to attach to object 'noSuchBlock223'"));
    }
    first->deleteObject();
    // Deleting the active block leaves none active; the editor doesn't switch to the one still
    // attached.
    EXPECT_EQ(editor->getActiveTerrain(), nullptr);
    EXPECT_EQ(evalText("TeEditor223.getActiveTerrain()"), "0");
    EXPECT_EQ(evalText("TeEditor223.getTerrainBlockCount()"), "1");
    test::LogCapture log;
    // Refused although one block is still attached: an action needs an active block.
    Con::evaluateText("TeEditor223.processAction(\"setHeight\");");
    EXPECT_TRUE(log.contains("TerrainEditor::processAction: not attached to a terrain block!"));
}

TEST_F(TerrainEditorTest, TheNextFrameRefreshesExactlyTheDirtyRectangle)
{
    TerrainBlock* block = world.block("teDirty223");
    TerrainEditor* editor = world.editor();
    ASSERT_TRUE(block && editor);
    editor->attach("");
    GridInfo info;
    ASSERT_TRUE(editor->readGridInfo(terred::TerrainEditorWorld::at(block, 4, 9), info));
    // The two writes, at (4, 9) and (7, 3), stretch the rectangle on each axis separately to (4,
    // 3) and (7, 9), corners that neither write touched.
    editor->writeGridHeight(info, 12.5f);
    ASSERT_TRUE(editor->readGridInfo(terred::TerrainEditorWorld::at(block, 7, 3), info));
    editor->writeGridHeight(info, 3.0f);
    editor->setGridUpdatePending();
    EXPECT_EQ(editor->getDirtyMin(), Point2I(4, 3));
    EXPECT_EQ(editor->getDirtyMax(), Point2I(7, 9));
    // Drops the signals from the set-up, so that only those of the next frame are counted.
    gTeSignals223.clear();
    editor->beforeRender();
    // The server block, then its client counterpart, each once.
    ASSERT_EQ(gTeSignals223.size(), 2u);
    for (const GridSignal& signal : gTeSignals223)
    {
        EXPECT_EQ(signal.type, std::uint32_t(TerrainBlock::HeightmapUpdate));
        EXPECT_EQ(signal.min, Point2I(4, 3));
        EXPECT_EQ(signal.max, Point2I(7, 9));
    }
    EXPECT_EQ(gTeSignals223[0].block, block);
    EXPECT_TRUE(editor->isDirtyRectEmpty());
    EXPECT_FALSE(editor->isGridUpdatePending());
    EXPECT_EQ(terred::TerrainEditorWorld::heightAt(block, 4, 9), 12.5f);
    gTeSignals223.clear();
    editor->beforeRender();
    // The first frame emptied the rectangle and cleared the pending flag, so a second one has
    // nothing to push.
    EXPECT_TRUE(gTeSignals223.empty());

    // A hole made or filled marks the grid; the same material again does not.
    ASSERT_TRUE(editor->readGridInfo(terred::TerrainEditorWorld::at(block, 2, 2), info));
    editor->writeGridMaterial(info, 0);
    EXPECT_FALSE(editor->isGridUpdatePending());
    editor->writeGridMaterial(info, 255);
    EXPECT_TRUE(editor->isGridUpdatePending());
}

TEST_F(TerrainEditorTest, GridHeightsAreClampedToWhatASampleHolds)
{
    TerrainBlock* block = world.block("teClamp223");
    TerrainEditor* editor = world.editor();
    ASSERT_TRUE(block && editor);
    editor->attach("");
    // A height is stored in 16 bits at 32 steps a metre, so the highest is 65535 / 32 =
    // 2047.96875. Both 3000 and 2047.97 end there, -10 ends at 0, and 100.5 is exactly 3216 steps,
    // which is why the comparison can be exact.
    const struct
    {
        float written;
        float stored;
    } cases[] = {{3000.0f, 2047.96875f}, {-10.0f, 0.0f}, {100.5f, 100.5f}, {2047.97f, 2047.96875f}};
    for (const auto& c : cases)
    {
        GridInfo info;
        editor->readGridInfo(terred::TerrainEditorWorld::at(block, 1, 1), info);
        editor->writeGridHeight(info, c.written);
        EXPECT_EQ(terred::TerrainEditorWorld::heightAt(block, 1, 1), c.stored) << c.written;
    }
}

TEST_F(TerrainEditorTest, ScriptMethodsRefuseBadInputWithTheirErrors)
{
    TerrainBlock* block = world.block("teBad223");
    TerrainEditor* editor = world.editor();
    ASSERT_TRUE(block && editor);
    Con::evaluateText("TeEditor223.attachTerrain();");
    const std::vector<std::string> before = {evalText("TeEditor223.getMaterials()")};
    // There are three materials, so 3 is the first index past the end. The last case passes two
    // arguments, neither one text nor three numbers.
    const struct
    {
        const char* code;
        const char* error;
    } cases[] = {
        {"TeEditor223.removeMaterial(-1);", "TerrainEditor::removeMaterial - index out of range!"},
        {"TeEditor223.removeMaterial(3);", "TerrainEditor::removeMaterial - index out of range!"},
        {"$x = TeEditor223.getMaterialName(-1);", "TerrainEditor::getMaterialName - index out of range!"},
        {"TeEditor223.processAction(\"nope\");", "TerrainEditor::cProcessAction: invalid action name 'nope'."},
        {"$x = TeEditor223.getTerrainUnderWorldPoint(\"1\", \"2\");",
         "TerrainEditor.getTerrainUnderWorldPoint(): Invalid argument count! Valid arguments are either \"x y z\" "
         "or x,y,z\n"},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so that a message from an earlier one can't satisfy the
        // check.
        test::LogCapture log;
        Con::evaluateText(c.code);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error)) << c.code;
    }
    // A negative index never reorders.
    Con::evaluateText("TeEditor223.reorderMaterial(-1, 0); TeEditor223.reorderMaterial(0, -1);");
    EXPECT_EQ(evalText("TeEditor223.getMaterials()"), before[0]);
    // The refused calls must leave no undo step either.
    EXPECT_EQ(world.undo()->getUndoCount(), 0u);
    EXPECT_EQ(evalText("TeEditor223.getMaterials()"), "teMatA223\nteMatB223\nteMatC223\n");
    // The name is matched without regard to case, and an unknown one gives -1.
    EXPECT_EQ(evalText("TeEditor223.getMaterialIndex(\"TEMATB223\")"), "1");
    EXPECT_EQ(evalText("TeEditor223.getMaterialIndex(\"nothing\")"), "-1");

    // One text and three numbers find the same block.
    EXPECT_EQ(evalText("TeEditor223.getTerrainUnderWorldPoint(\"5 5 10\")"), std::to_string(block->getId()));
    EXPECT_EQ(evalText("TeEditor223.getTerrainUnderWorldPoint(5, 5, 10)"), std::to_string(block->getId()));
    // The same x and y from below the surface find no block: the terrain has to lie under the
    // point.
    EXPECT_EQ(evalText("TeEditor223.getTerrainUnderWorldPoint(5, 5, -10)"), "0");
}

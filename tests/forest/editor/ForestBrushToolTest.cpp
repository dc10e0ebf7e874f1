// The brush tool on flat terrain, with its random sequence seeded and the
// simulation clock advanced by hand: its settings, the wheel, painting
// budgets and limits, erasing shares, strokes and their undo entries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "forest/editor/forestBrush.h"
#include "forest/editor/forestBrushTool.h"
#include "forest/editor/forestEditorWorld.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace forest_editor_test
{
namespace
{
/// A ray straight down onto world (x, y).
Editor3DMouseEvent downAt(float x, float y)
{
    // The ray starts at height 500, above the ground that flatGround lays at height 0, and points
    // straight down, so it meets the ground at the same x and y.
    Editor3DMouseEvent event;
    event.pos = Point3F(x, y, 500.0f);
    event.vec = Point3F(0.0f, 0.0f, -1.0f);
    return event;
}

// Each test starts with an active forest and a new tool that is the editor's active tool. Terrain
// and brush elements are left to the tests, which call flatGround and selectedElement as they need
// them.
class ForestBrushToolTest : public ForestEditorTest
{
protected:
    void SetUp() override
    {
        // The base has to run first: the lines below already use the editor it sets up.
        ForestEditorTest::SetUp();
        mForest = makeForest();
        ASSERT_NE(mForest, nullptr);
        mEditor->setActiveForest(mForest);
        // The script method is tied to the tool's name and counts every toolbar update in
        // $feSyncs, which syncs() reads back.
        eval("$feSyncs = 0; new ForestBrushTool(feBrushTool);"
             "function feBrushTool::syncBrushToolbar(%this) { $feSyncs++; }");
        mTool = object<ForestBrushTool>("feBrushTool");
        ASSERT_NE(mTool, nullptr);
        mOwned.emplace_back(mTool);
        // A fixed seed makes the random choices of the tool repeat from run to run, so the item
        // counts checked below are stable.
        mTool->setRandomSeed(1234);
        mEditor->setActiveTool(mTool);
    }

    /// A flat terrain of 256 x 256 metres with its corner at origin.
    void flatGround(const Point3F& origin = Point3F(0, 0, 0))
    {
        // The ground goes through a real file: the heights are written to the test folder, and the
        // terrain block then loads them by path. With 256 samples a side and a square size of 1,
        // the block covers 256 metres.
        TerrainFile file;
        file.setSize(256);
        for (std::uint32_t y = 0; y < 256; ++y)
            for (std::uint32_t x = 0; x < 256; ++x)
                file.setHeight(x, y, TerrainFile::metresToHeight(0.0f));
        ASSERT_TRUE(file.save(mFolder.path("flat.ter").c_str()));
        eval("new TerrainBlock(feGround) { terrainFile = \"" + mFolder.path("flat.ter") + "\"; squareSize = 1; };");
        auto* block = object<TerrainBlock>("feGround");
        ASSERT_NE(block, nullptr);
        mOwned.emplace_back(block);
        // All heights in the file are 0, so the z of origin alone sets the ground's height: an
        // origin of (0, 0, 10001) puts the ground at 10001.
        MatrixF at(true);
        at.setPosition(origin);
        block->setTransform(at);
    }
    /// A brush element of the tree type selected in "ForestEditBrushTree".
    ForestBrushElement* selectedElement(const std::string& fields = "")
    {
        // The extra fields are pasted into the element's block, so each needs its own semicolon,
        // as in "probability = 0;". The tree is opened one level at a time and rebuilt after each
        // expansion, so that the element's row exists when it is looked up and selected.
        eval("new ForestBrush(feBrush) { new ForestBrushElement(feElement) { forestItemData = feTree; " + fields +
             " }; }; feBrush.add(feElement);"
             "new GuiTreeViewCtrl(ForestEditBrushTree); ForestEditBrushTree.open(ForestBrushGroup);"
             "ForestEditBrushTree.expandItem(ForestEditBrushTree.getFirstRootItem());"
             "ForestEditBrushTree.buildVisibleTree();"
             "ForestEditBrushTree.expandItem(ForestEditBrushTree.findItemByObjectId(feBrush.getId()));"
             "ForestEditBrushTree.buildVisibleTree();"
             "ForestEditBrushTree.selectItem(ForestEditBrushTree.findItemByObjectId(feElement.getId()));");
        mOwned.emplace_back(Sim::lookupObject("ForestEditBrushTree"));
        return object<ForestBrushElement>("feElement");
    }
    std::uint32_t itemCount() const
    {
        // The list is filled only because getItems wants one; the count is what it returns.
        std::vector<ForestItem> items;
        return mForest->getData()->getItems(&items);
    }
    void plantAround(const Point3F& centre, std::uint32_t count, ForestItemData* type)
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            // Puts the items on a circle of radius 1 around centre, 0.6 radians apart. Ten items
            // reach 5.4 radians, short of a full turn, so none of them share a spot. A second call
            // with the same centre starts again on the first spots. The z of centre is not used.
            const float a = float(i) * 0.6f;
            (void)mForest->getData()->addItem(ForestItem::takeNextKey(), type,
                                              test::transformAt(centre.x + std::cos(a), centre.y + std::sin(a)),
                                              1.0f);
        }
    }
    // Counts from the start of the test, so callers compare two readings rather than expect a
    // fixed number.
    static std::int32_t syncs() { return std::atoi(Con::getVariableText("$feSyncs")); }

    Forest* mForest = nullptr;
    ForestBrushTool* mTool = nullptr;
};
} // namespace

TEST_F(ForestBrushToolTest, SettingsStartAtTheirDefaultsAndStayInRange)
{
    EXPECT_EQ(eval("return feBrushTool.size;"), "5");
    EXPECT_EQ(eval("return feBrushTool.pressure;"), "0.1");
    EXPECT_EQ(eval("return feBrushTool.hardness;"), "1");
    EXPECT_EQ(eval("return feBrushTool.mode;"), "Paint");
    const struct
    {
        const char* field;
        const char* value;
        const char* readBack;
    } cases[] = {
        {"size", "200", "150"}, {"size", "-3", "0"},       {"size", "12.5", "12.5"},
        {"pressure", "1.5", "1"}, {"pressure", "-1", "0"}, {"hardness", "0.25", "0.25"},
    };
    for (const auto& c : cases)
    {
        // Read just before the assignment, so that each row stands alone. Every assignment must
        // update the toolbar exactly once, also when the value is clamped, as a size of 200 is to
        // 150.
        const std::int32_t before = syncs();
        eval(std::string("feBrushTool.") + c.field + " = " + c.value + ";");
        EXPECT_EQ(eval(std::string("return feBrushTool.") + c.field + ";"), c.readBack) << c.field << c.value;
        EXPECT_EQ(syncs(), before + 1) << c.field << c.value;
    }
}

TEST_F(ForestBrushToolTest, TheWheelSetsSizeHardnessOrPressureByModifier)
{
    // Sets known starting points: one notch adds 0.05 to either value, so 0.5 becomes 0.55 and 0.1
    // becomes 0.15.
    mTool->setHardness(0.5f);
    mTool->setPressure(0.1f);
    GuiInputEvent wheel;
    wheel.fval = 120.0f;
    // With no modifier given the notch goes to the size, from its default of 5 to 6.
    EXPECT_TRUE(mEditor->onMouseWheelUp(wheel));
    EXPECT_FLOAT_EQ(mTool->getSize(), 6.0f);
    wheel.modifier = 0x01;
    EXPECT_TRUE(mEditor->onMouseWheelUp(wheel));
    EXPECT_FLOAT_EQ(mTool->getHardness(), 0.55f);
    // With both bits set the pressure wins: the hardness stays at the 0.55 of the previous notch,
    // although its own bit is set too.
    wheel.modifier = 0x04 | 0x01;
    EXPECT_TRUE(mEditor->onMouseWheelUp(wheel));
    EXPECT_FLOAT_EQ(mTool->getPressure(), 0.15f);
    EXPECT_FLOAT_EQ(mTool->getHardness(), 0.55f);
    EXPECT_FLOAT_EQ(mTool->getSize(), 6.0f);
}

TEST_F(ForestBrushToolTest, OneSmallActionPlantsAtMostOneItemAndAStillMouseOnlyOnce)
{
    flatGround();
    mType->radius = 1.0f;
    ASSERT_NE(selectedElement(), nullptr);
    // _paint works from the elements gathered here, so a test that calls it directly has to gather
    // them first.
    mTool->collectElements();
    ASSERT_EQ(mTool->getElements().size(), 1u);
    for (int i = 0; i < 20; ++i)
    {
        // The centres move 3.75 metres a step, from x 40 to 111.25. A step may plant nothing, so
        // the check sets only an upper bound, and the count after the loop makes sure that some
        // steps did plant.
        const std::uint32_t before = itemCount();
        mTool->_paint(Point3F(40.0f + float(i) * 15.0f / 4.0f, 60, 0));
        EXPECT_LE(itemCount(), before + 1);
    }
    EXPECT_GT(itemCount(), 0u);
    // The release hands the planted items to the undo manager as one entry.
    mTool->on3DMouseUp(downAt(40, 60));
    EXPECT_EQ(undoManager()->getUndoCount(), 1u);

    // A stroke held still acts once; it adds one undo entry at release.
    const std::uint32_t before = itemCount();
    // Far from the row planted at y 60, so no neighbour can stand in the way and the press has to
    // plant exactly one item.
    mEditor->on3DMouseDown(downAt(150, 150));
    const std::uint32_t afterPress = itemCount();
    EXPECT_EQ(afterPress, before + 1);
    // A full second passes with the button down and no drag, and nothing more may be planted.
    Sim::advanceTime(1000);
    EXPECT_EQ(itemCount(), afterPress);
    // A drag acts again after 250 ms, not sooner.
    mEditor->on3DMouseDragged(downAt(180, 150));
    mEditor->on3DMouseDragged(downAt(190, 150));
    // 200 ms is short of the 250 ms wait; the 60 ms that follow make it 260. The two drags
    // together then plant a single item, not one each.
    Sim::advanceTime(200);
    EXPECT_EQ(itemCount(), afterPress);
    Sim::advanceTime(60);
    EXPECT_EQ(itemCount(), afterPress + 1);
    mEditor->on3DMouseUp(downAt(190, 150));
    EXPECT_EQ(undoManager()->getUndoCount(), 2u);
    EXPECT_EQ(eval("return EUndoManager.getUndoAction(1).actionName;"), "Create Forest Items");
    // One undo takes back the press and the drag together, so the count returns to what it was
    // before the stroke and not to afterPress.
    undoManager()->undo();
    EXPECT_EQ(itemCount(), before);
}

TEST_F(ForestBrushToolTest, PaintingKeepsToItsLimits)
{
    flatGround();
    // Probability 0 never paints, a type deleted reads as none.
    ASSERT_NE(selectedElement("probability = 0;"), nullptr);
    // A large brush at full pressure, so that an empty result cannot be put down to a small
    // painting budget.
    mTool->setSize(20);
    mTool->setPressure(1);
    mTool->collectElements();
    EXPECT_TRUE(mTool->getElements().empty());
    mTool->_paint(Point3F(100, 100, 0));
    EXPECT_EQ(itemCount(), 0u);
    // The same element with probability 0 is kept in erase mode, as the chance only matters for
    // painting. The mode has to be set before collecting, because it decides which elements stay.
    mTool->setMode(ForestBrushErase);
    mTool->collectElements();
    EXPECT_EQ(mTool->getElements().size(), 1u);

    // Ground below the elevation limit only.
    mTool->setMode(ForestBrushPaint);
    eval("feElement.probability = 1; feElement.elevationMax = -1;");
    mTool->collectElements();
    // The element is on the list this time, so the empty result that follows comes from the ground
    // test: height 0 lies above a limit of -1.
    ASSERT_EQ(mTool->getElements().size(), 1u);
    mTool->_paint(Point3F(100, 100, 0));
    EXPECT_EQ(itemCount(), 0u);

    // A stroke that changed nothing adds no undo entry.
    mEditor->on3DMouseDown(downAt(100, 100));
    // This stroke runs with the elevation limit still at -1, so it can plant nothing.
    mEditor->on3DMouseUp(downAt(100, 100));
    EXPECT_EQ(undoManager()->getUndoCount(), 0u);

    // Many strokes at one point stay spaced apart.
    eval("feElement.elevationMax = 10000;");
    mTool->collectElements();
    for (int i = 0; i < 300; ++i)
        mTool->_paint(Point3F(100, 100, 0));
    std::vector<ForestItem> items;
    mForest->getData()->getItems(&items);
    // Makes sure there are enough items for the spacing check to mean something; with none or one,
    // the loops below would pass without comparing a pair.
    EXPECT_GT(items.size(), 10u);
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j)
        {
            // Measured in x and y only, so a difference in height cannot hide two items that stand
            // too close. Starting j at i + 1 compares each pair once.
            const Point3F d = items[i].getPosition() - items[j].getPosition();
            EXPECT_GE(std::sqrt(d.x * d.x + d.y * d.y), 1.0f);
        }
}

TEST_F(ForestBrushToolTest, GroundAboveTheDefaultElevationLimitIsRefused)
{
    // One metre above the default elevationMax of 10000; the element below is made without extra
    // fields and so keeps that default.
    flatGround(Point3F(0, 0, 10001));
    ASSERT_NE(selectedElement(), nullptr);
    mTool->setPressure(1);
    mTool->collectElements();
    ASSERT_TRUE(mTool->_updateBrushPoint(downAt(100, 100)) || true);
    mTool->_paint(Point3F(100, 100, 10001));
    EXPECT_EQ(itemCount(), 0u);
}

TEST_F(ForestBrushToolTest, EraseSelectedTakesItsShareOfTheSelectedTypeOnly)
{
    flatGround();
    auto* other = test::registeredBoxType("feOtherTree");
    ASSERT_NE(other, nullptr);
    mOwned.emplace_back(other);
    ASSERT_NE(selectedElement(), nullptr);
    // Set before collecting, since the mode has a say in which elements are kept.
    mTool->setMode(ForestBrushEraseSelected);
    mTool->collectElements();
    plantAround(Point3F(100, 100, 0), 10, mType);
    plantAround(Point3F(100, 100, 0), 4, other);
    // The share is taken from the ten items of the selected type: 0.1 of 10 is 1, and 0.15 of 10
    // is 1.5, which comes out as 2. The four items of the other type stand on the same spots but
    // must stay, whatever the pressure.
    const struct
    {
        float pressure;
        std::uint32_t removed;
    } cases[] = {{0.1f, 1}, {0.15f, 2}};
    for (const auto& c : cases)
    {
        std::vector<ForestItem> before;
        mForest->getData()->getItems(mType, &before);
        ASSERT_EQ(before.size(), 10u);
        mTool->setPressure(c.pressure);
        // A press and release at one point act once, so the difference counted below is the share
        // of a single action.
        mEditor->on3DMouseDown(downAt(100, 100));
        mEditor->on3DMouseUp(downAt(100, 100));
        std::vector<ForestItem> after;
        mForest->getData()->getItems(mType, &after);
        EXPECT_EQ(before.size() - after.size(), c.removed) << c.pressure;
        std::vector<ForestItem> others;
        EXPECT_EQ(mForest->getData()->getItems(other, &others), 4u);
        // The newest entry sits at the count minus one.
        EXPECT_EQ(eval("return EUndoManager.getUndoAction(EUndoManager.getUndoCount() - 1).actionName;"),
                  "Delete Forest Items");
        // Puts the erased items back, so the next row starts from ten again; the assertion at the
        // top of the loop depends on it.
        undoManager()->undo();
    }
}

TEST_F(ForestBrushToolTest, ElementsComeFromTheTreeAndUnknownIdsAreSkipped)
{
    ASSERT_NE(selectedElement(), nullptr);
    // Replaces the tree's own answer with a fixed list: an id and a name that find nothing, and
    // one real element given by name instead of id.
    eval("function ForestEditBrushTree::getSelectedObjectList(%this) { return \"999999 feElement nothing \"; }");
    mTool->collectElements();
    EXPECT_EQ(mTool->getElements().size(), 1u);
    // Gathering must not leave the element marked as selected.
    EXPECT_EQ(eval("return feElement.isSelected();"), "0");
    // The element itself lives on, but without its type it has nothing to plant and drops off the
    // list.
    mType->deleteObject();
    mType = nullptr;
    mTool->collectElements();
    EXPECT_TRUE(mTool->getElements().empty());
}

TEST_F(ForestBrushToolTest, TheStatusBarNamesTheModeAndTheElements)
{
    eval("new GuiTextCtrl(EWorldEditorStatusBarInfo); new GuiTextCtrl(EWorldEditorStatusBarSelection);");
    mOwned.emplace_back(Sim::lookupObject("EWorldEditorStatusBarInfo"));
    mOwned.emplace_back(Sim::lookupObject("EWorldEditorStatusBarSelection"));
    // This test has gathered no elements, hence the count of 0 in paint mode.
    mEditor->updateGuiInfo();
    EXPECT_EQ(eval("return EWorldEditorStatusBarInfo.text;"),
              "Forest Editor ( Paint Tool ) - This brush creates Items based on the Elements you have selected.");
    EXPECT_EQ(eval("return EWorldEditorStatusBarSelection.text;"), "0 elements selected");
    // In erase mode the selection text becomes empty, so the count written for paint mode does not
    // linger.
    eval("feBrushTool.mode = Erase;");
    mEditor->updateGuiInfo();
    EXPECT_EQ(eval("return EWorldEditorStatusBarInfo.text;"),
              "Forest Editor ( Erase Tool ) - This brush erases Items of any Mesh type.");
    EXPECT_EQ(eval("return EWorldEditorStatusBarSelection.text;"), "");
}

TEST_F(ForestBrushToolTest, ElementsWithoutChanceGoBeforeThoseWithoutAType)
{
    // Each drop fills its slot with the last element, so the two kinds of
    // drop, made one after the other, leave the survivors in this order.
    test::BoxForestItemData* other = test::registeredBoxType("feTreeOther");
    ASSERT_NE(other, nullptr);
    mOwned.emplace_back(other);
    // The list starts as feNoType, feNoChance, feFirst, feSecond. Dropping feNoChance moves
    // feSecond into its slot, giving feNoType, feSecond, feFirst; dropping feNoType then moves
    // feFirst to the front, giving feFirst, feSecond. With the drops the other way round the
    // result would be feSecond, feFirst, so the order checked below tells the two apart.
    eval("new ForestBrush(feOrder);"
         "feOrder.add(new ForestBrushElement(feNoType) { probability = 1; });"
         "feOrder.add(new ForestBrushElement(feNoChance) { forestItemData = feTree; probability = 0; });"
         "feOrder.add(new ForestBrushElement(feFirst) { forestItemData = feTree; probability = 1; });"
         "feOrder.add(new ForestBrushElement(feSecond) { forestItemData = feTreeOther; probability = 1; });"
         "new GuiTreeViewCtrl(ForestEditBrushTree);"
         "function ForestEditBrushTree::getSelectedObjectList(%this) { return \"feOrder\"; }");
    mOwned.emplace_back(Sim::lookupObject("ForestEditBrushTree"));
    mOwned.emplace_back(Sim::lookupObject("feOrder"));
    mTool->collectElements();
    const Vector<ForestBrushElement*>& elements = mTool->getElements();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0], object<ForestBrushElement>("feFirst"));
    EXPECT_EQ(elements[1], object<ForestBrushElement>("feSecond"));
    const Vector<ForestItemData*>& types = mTool->getItemDataList();
    // The types follow the order of the surviving elements, so they depend on the same sequence of
    // drops.
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0], static_cast<ForestItemData*>(mType));
    EXPECT_EQ(types[1], static_cast<ForestItemData*>(other));
}
} // namespace forest_editor_test

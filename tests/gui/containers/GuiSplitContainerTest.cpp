/*
 * Checks how a split container divides its client rectangle between two panels and a 4 pixel bar,
 * and how mouse input moves that bar. Each test builds a container from script, lets a frame lay
 * it out, then sends input or changes the extent and reads back bounds, the split point or
 * recorded draws. Layout is settled by a rendered frame, so a frame is drawn between a change and
 * a look at the panel bounds. The recording device keeps the draws and clip rectangles by which
 * painting is judged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/containers/guiSplitContainer.h"
#include "gui/controls/guiPaneControl.h"
#include "gui/guiScreenTest.h"
#include "support/gfxDrawText.h"

namespace
{
// Remembers every clip rectangle it was given.
class SplitClipDevice : public test::GFXRecordingDevice
{
public:
    void setClipRect(const RectI& rect) override
    {
        clips.push_back(rect);
        GFXRecordingDevice::setClipRect(rect);
    }
    std::vector<RectI> clips;
};

class GuiSplitContainerTest : public test::GuiScreenTest
{
protected:
    // The base fixture receives the device here, and clipDevice() later casts mDevice back to this
    // type without a check, so the two must name the same class.
    GuiSplitContainerTest() : GuiScreenTest(new SplitClipDevice)
    {
        // The two fills differ in every component, so a recorded draw tells which colour was used:
        // 1,2,3 at rest and 7,8,9 for the bar being dragged.
        Con::evaluateText("new GuiControlProfile(SpBarProfile) { fontType = \"GuiTest\"; fontSize = 16;"
                          " fillColor = \"1 2 3\"; fillColorHL = \"7 8 9\"; border = 0; };");
    }

    static GuiInputEvent at(std::int32_t x, std::int32_t y)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        event.mouseClickCount = 1;
        return event;
    }
    /// A 400 x 300 container at the canvas's corner, laid out once.
    GuiSplitContainer* make(const std::string& fields, const std::string& children = "")
    {
        auto* split = onScreen<GuiSplitContainer>(
            "spSplit", "new GuiSplitContainer(spSplit) { profile = SpBarProfile; extent = \"400 300\"; " +
                           fields + children + " };");
        renderFrame();
        return split;
    }
    static RectI panel(GuiSplitContainer* split, std::uint32_t index)
    {
        return static_cast<GuiControl*>(split->at(index))->getBounds();
    }
    // Flushes batched drawing first; fills still waiting in the batch would be absent from the
    // text. The index skips draws recorded before the step being judged.
    std::string drawnSince(std::size_t first)
    {
        GFXDevice::get()->getDrawHelper()->flushBatch();
        return test::drawsText(*mDevice, first);
    }

    SplitClipDevice& clipDevice() { return *static_cast<SplitClipDevice*>(mDevice); }
};
} // namespace

TEST_F(GuiSplitContainerTest, WakingWithoutChildrenMakesTwoClientPanels)
{
    auto* split = onScreen<GuiSplitContainer>("spSplit", "new GuiSplitContainer(spSplit);");
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(split->size(), 2u);
    const char* names[] = {"Panel1", "Panel2"};
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        auto* made = dynamic_cast<GuiPanel*>(split->at(i));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->getInternalName(), names[i]);
        EXPECT_EQ(made->getDocking(), Docking::dockClient);
        EXPECT_TRUE(made->isAwake());
    }
    // The default 200 x 200 extent clamps the split point (300, 100) to
    // 200 - 16 (the second panel's minimum) - 1 (half the first bar).
    renderFrame();
    EXPECT_EQ(split->getSplitPoint().x, 183);
}

// The bar is centred on the split point: 100 puts its 4 pixels at 98 to 101, and the second panel
// starts at 102. Padding moves the outer edges but not the bar, so a left padding of 10 leaves the
// first panel 98 - 10 = 88 wide.
TEST_F(GuiSplitContainerTest, PanelsAndTheBarShareTheClientRectangle)
{
    const struct
    {
        const char* fields;
        RectI first, bar, second;
    } cases[] = {
        {"splitPoint = \"100 0\";", RectI(0, 0, 98, 300), RectI(98, 0, 4, 300), RectI(102, 0, 298, 300)},
        {"orientation = \"Horizontal\"; splitPoint = \"0 100\";", RectI(0, 0, 400, 98), RectI(0, 98, 400, 4),
         RectI(0, 102, 400, 198)},
        // Padding: the first panel starts at the client rectangle and ends at the bar.
        {"splitPoint = \"100 0\"; padding = \"0 0 10 0\";", RectI(10, 0, 88, 300), RectI(98, 0, 4, 300),
         RectI(102, 0, 298, 300)},
        {"splitPoint = \"100 0\"; padding = \"5 5 10 10\";", RectI(10, 5, 88, 290), RectI(98, 5, 4, 290),
         RectI(102, 5, 288, 290)},
    };
    for (const auto& c : cases)
    {
        GuiSplitContainer* split = make(c.fields);
        ASSERT_NE(split, nullptr);
        EXPECT_EQ(panel(split, 0), c.first) << c.fields;
        EXPECT_EQ(split->getSplitRect(), c.bar) << c.fields;
        EXPECT_EQ(panel(split, 1), c.second) << c.fields;
        // The next case reuses the name spSplit, so this container has to go first.
        split->deleteObject();
    }
}

TEST_F(GuiSplitContainerTest, MinimumExtentsBoundTheSplitPoint)
{
    GuiSplitContainer* split = make("splitPoint = \"100 0\";", "new GuiPanel() { minExtent = \"50 16\"; };"
                                                               "new GuiPanel() { minExtent = \"80 16\"; };");
    ASSERT_NE(split, nullptr);
    // Both panel minimums plus the bar: 50 + 80 + 4 = 134.
    EXPECT_EQ(split->getMinExtent(), Point2I(134, 16));
    // A press away from the bar already moves the split point towards the pointer, limited to 50 +
    // 2 = 52. At the far end the limit is 400 - 80 - 2 = 318.
    split->onMouseDown(at(0, 10));
    EXPECT_EQ(split->getSplitPoint().x, 52);
    split->onMouseDragged(at(399, 10));
    EXPECT_EQ(split->getSplitPoint().x, 318);
    split->onMouseDragged(at(200, 10));
    EXPECT_EQ(split->getSplitPoint().x, 200);
    split->onMouseUp(at(200, 10));
    EXPECT_FALSE(split->isDragging());
    EXPECT_EQ(split->getFixedSize(), 200);
}

TEST_F(GuiSplitContainerTest, AFixedSecondPanelKeepsItsWidthWhenTheContainerGrows)
{
    GuiSplitContainer* split = make("splitPoint = \"100 0\"; fixedPanel = \"SecondPanel\";");
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(panel(split, 1).extent.x, 298);
    (void)split->setExtent(Point2I(450, 300));
    // The split point follows the growth at once, 100 + 50, before any frame; the second panel
    // then begins at 150 + 2 and is still 298 wide.
    EXPECT_EQ(split->getSplitPoint().x, 150);
    renderFrame();
    EXPECT_EQ(panel(split, 1), RectI(152, 0, 298, 300));
    EXPECT_EQ(panel(split, 0).extent.x, 148);
}

TEST_F(GuiSplitContainerTest, AHiddenFixedPanelPutsTheBarAtItsEdge)
{
    GuiSplitContainer* split =
        make("splitPoint = \"100 0\"; fixedPanel = \"FirstPanel\";", "new GuiPanel() { visible = false; };");
    ASSERT_NE(split, nullptr);
    renderFrame();
    // With the first panel hidden the split point becomes half the bar, 2, so the bar covers 0 to
    // 3 and the second panel gets the other 396 pixels. The script gave one child; the container
    // supplied the second.
    EXPECT_EQ(split->getSplitPoint().x, 2);
    EXPECT_EQ(panel(split, 1), RectI(4, 0, 396, 300));
}

TEST_F(GuiSplitContainerTest, DuringADragOnlyTheClippedPreviewBarMoves)
{
    GuiSplitContainer* split = make("splitPoint = \"100 0\"; padding = \"5 5 0 0\";");
    ASSERT_NE(split, nullptr);
    std::size_t seen = mDevice->draws.size();
    split->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
    EXPECT_NE(drawnSince(seen).find("fill 98,5-101,294 1,2,3"), std::string::npos);

    split->onMouseDown(at(100, 100));
    split->onMouseDragged(at(200, 100));
    clipDevice().clips.clear();
    seen = mDevice->draws.size();
    split->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
    const std::string drawn = drawnSince(seen);
    EXPECT_NE(drawn.find("fill 198,5-201,294 7,8,9"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("1,2,3"), std::string::npos) << drawn;
    ASSERT_FALSE(clipDevice().clips.empty());
    bool clippedToClient = false;
    for (const RectI& clip : clipDevice().clips)
        clippedToClient = clippedToClient || clip == RectI(0, 5, 400, 290);
    EXPECT_TRUE(clippedToClient);
    // The panels stay at the old split during the drag; after the release and a frame the width
    // becomes 200 - 2.
    EXPECT_EQ(panel(split, 0).extent.x, 98);

    split->onMouseUp(at(200, 100));
    renderFrame();
    EXPECT_EQ(panel(split, 0).extent.x, 198);
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);
}

TEST_F(GuiSplitContainerTest, TheResizeCursorShowsOverTheBarAndWhileDragging)
{
    GuiSplitContainer* split = make("splitPoint = \"100 0\";");
    ASSERT_NE(split, nullptr);
    GuiCursor* cursor = nullptr;
    bool show = true;
    split->chooseCursor(cursor, show, at(99, 10));
    EXPECT_EQ(mCanvas->getPushedCursor(), 3);
    split->chooseCursor(cursor, show, at(300, 10));
    EXPECT_EQ(mCanvas->getPushedCursor(), -1);
    split->onMouseDown(at(99, 10));
    // x = 300 is off the bar, as the check above showed, so here it is the running drag that keeps
    // the cursor.
    split->chooseCursor(cursor, show, at(300, 10));
    EXPECT_EQ(mCanvas->getPushedCursor(), 3);
    split->onMouseUp(at(300, 10));
}

// Two plain controls count as the container's children, so no panels are added, but they keep
// their own bounds even when the container's extent changes. The press at x = 100, where the bar
// would lie between real panels, takes no mouse lock.
TEST_F(GuiSplitContainerTest, PlainControlChildrenAreNeitherPanelsNorDragged)
{
    GuiSplitContainer* split = make("fixedPanel = \"FirstPanel\"; fixedSize = 0; splitPoint = \"100 0\";",
                                    "new GuiControl(spPlainA) { extent = \"30 30\"; };"
                                    "new GuiControl(spPlainB) { extent = \"40 40\"; };");
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->size(), 2u);
    EXPECT_EQ(split->getFixedSize(), 0);
    EXPECT_EQ(object<GuiControl>("spPlainA")->getBounds(), RectI(0, 0, 30, 30));
    EXPECT_EQ(split->getMinExtent(), Point2I(64, 64));
    split->onMouseDown(at(100, 10));
    EXPECT_FALSE(split->isDragging());
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);
    (void)split->setExtent(Point2I(300, 300));
    EXPECT_EQ(object<GuiControl>("spPlainB")->getBounds(), RectI(0, 0, 40, 40));
}

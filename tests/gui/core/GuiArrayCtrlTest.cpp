#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/core/guiArrayCtrl.h"
#include "gui/core/guiCanvas.h"
#include "support/gfxDrawText.h"
#include "support/gfxRecordingDevice.h"
#include "support/headlessAdapters.h"

namespace
{
// The top-left corners of the rectangles filled since draw first.
std::vector<Point2I> fillCorners(const test::GFXRecordingDevice& device, std::size_t first)
{
    std::vector<Point2I> corners;
    for (std::size_t i = first; i < device.draws.size(); ++i)
    {
        const std::vector<test::DrawPoint> points = test::drawPoints(device.draws[i]);
        if (device.draws[i].vertexSize == 16 && device.draws[i].primitiveCount == 2 && !points.empty())
            corners.emplace_back(static_cast<std::int32_t>(points[0].x), static_cast<std::int32_t>(points[0].y));
    }
    return corners;
}

class GuiArrayCtrlTest : public ::testing::Test
{
protected:
    // Constructed first: a canvas finds only the null adapter and opens no window.
    test::HeadlessAdapters mAdapters;

    GuiArrayCtrlTest()
    {
        Con::initScriptEngine();
        Sim::init();
        // The canvas draws on this device; destroyDevice deletes it.
        mDevice = new test::GFXRecordingDevice;
        Con::evaluateText(
            "new SimGroup(GuiGroup);"
            "new GuiControlProfile(GuiDefaultProfile) { border = 0; };"
            "new GuiControlProfile(GuiTooltipProfile);"
            "new GuiCanvas(Canvas);"
            "$arLog = \"\";"
            "function arGrid::onSelect(%this, %col, %row) { $arLog = $arLog @ \"select:\" @ %col @ \",\" @ "
            "%row @ \" \"; }"
            "new GuiControl(arPage) { extent = \"640 300\";"
            "  new GuiArrayCtrl(arGrid) { altCommand = \"$arLog = $arLog @ \\\"alt \\\";\"; }; };"
            "Canvas.setContent(arPage);");
        // The canvas fits its content to its window; the page stays 300 high.
        (void)dynamic_cast<GuiControl*>(Sim::lookupObject("arPage"))->setExtent(Point2I(640, 300));
        grid()->setGridSize(Point2I(5, 30));
    }
    ~GuiArrayCtrlTest() override
    {
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::shutdownScriptEngine();
    }
    static GuiArrayCtrl* grid() { return dynamic_cast<GuiArrayCtrl*>(Sim::lookupObject("arGrid")); }
    static std::string log() { return Con::getVariableText("$arLog"); }
    static GuiInputEvent keyEvent(std::uint32_t code)
    {
        GuiInputEvent event;
        event.keyCode = code;
        return event;
    }

    test::GFXRecordingDevice* mDevice = nullptr;
};
} // namespace

TEST_F(GuiArrayCtrlTest, NavigationKeysMoveTheSelectionInsideTheGrid)
{
    struct Case
    {
        std::uint32_t key;
        Point2I expected;
    };
    // The parent is 300 pixels high with 30-pixel rows: a page is 9 rows.
    const Case cases[] = {{18, {0, 0}},  {11, {0, 9}},  {17, {1, 9}},  {17, {2, 9}},  {13, {0, 29}},
                          {18, {0, 29}}, {12, {0, 20}}, {15, {0, 20}}, {16, {0, 19}}, {14, {0, 0}}};
    for (const Case& c : cases)
    {
        EXPECT_TRUE(grid()->onKeyDown(keyEvent(c.key))) << c.key;
        EXPECT_EQ(grid()->getSelectedCell(), c.expected) << c.key;
    }
    EXPECT_EQ(log().substr(0, 19), "select:0,0 select:0");
}

TEST_F(GuiArrayCtrlTest, ClicksSelectCellsAndADoubleClickRunsTheAltCommand)
{
    grid()->setHeaderDim(Point2I(20, 30));
    grid()->setGridSize(Point2I(5, 30));
    GuiInputEvent click;
    click.mouseClickCount = 1;
    click.mousePoint = Point2I(10, 100); // left of the row-header boundary
    grid()->onMouseUp(click);
    click.mousePoint = Point2I(50, 10); // in the column-header band
    grid()->onMouseUp(click);
    EXPECT_EQ(grid()->getSelectedCell(), Point2I(-1, -1));

    click.mousePoint = Point2I(20 + 80 + 5, 30 + 60 + 5);
    grid()->onMouseUp(click);
    click.mouseClickCount = 2;
    grid()->onMouseUp(click);
    EXPECT_EQ(grid()->getSelectedCell(), Point2I(1, 2));
    EXPECT_EQ(log(), "select:1,2 select:1,2 alt ");

    // A cell outside the grid clears the selection without a callback.
    Con::setVariableText("$arLog", "");
    EXPECT_FALSE(grid()->selectCell(Point2I(5, 0)));
    EXPECT_EQ(grid()->getSelectedCell(), Point2I(-1, -1));
    EXPECT_EQ(log(), "");
}

TEST_F(GuiArrayCtrlTest, AZeroCellSizeHitsNothing)
{
    grid()->setCellSize(Point2I(0, 0));
    GuiInputEvent click;
    click.mouseClickCount = 1;
    click.mousePoint = Point2I(5, 5);
    grid()->onMouseUp(click);
    grid()->onMouseMove(click);
    grid()->onMouseEnter(click);
    EXPECT_EQ(grid()->getSelectedCell(), Point2I(-1, -1));
    EXPECT_EQ(grid()->getMouseOverCell(), Point2I(-1, -1));
    EXPECT_TRUE(grid()->onKeyDown(keyEvent(11)));
    const std::size_t first = mDevice->draws.size();
    grid()->onRender(Point2I(0, 0), RectI(0, 0, 640, 300));
    EXPECT_TRUE(fillCorners(*mDevice, first).empty());
}

TEST_F(GuiArrayCtrlTest, OnlyTheRowsInTheUpdateAreaAreDrawn)
{
    std::size_t first = mDevice->draws.size();
    grid()->onRender(Point2I(0, 0), RectI(0, 300, 400, 90));
    const std::vector<Point2I> corners = fillCorners(*mDevice, first);
    ASSERT_EQ(corners.size(), 15u);
    EXPECT_EQ(corners.front(), Point2I(0, 300));
    EXPECT_EQ(corners.back(), Point2I(320, 360));

    // Without a parent only the control's own look is drawn.
    first = mDevice->draws.size();
    Con::evaluateText("new GuiArrayCtrl(arLoose);");
    auto* loose = dynamic_cast<GuiArrayCtrl*>(Sim::lookupObject("arLoose"));
    loose->onRender(Point2I(0, 0), RectI(0, 0, 400, 400));
    EXPECT_TRUE(fillCorners(*mDevice, first).empty());
    loose->deleteObject();
}

/*
 * Checks an array control's key navigation, mouse selection, drawing, scrolling, font holding and
 * cell callbacks through a real script engine and canvas. The fixture builds a page with a 5 x 30
 * grid in script and gives the canvas a recording device, so drawing is judged from the recorded
 * draw calls. Script callbacks append words to one variable, and the tests compare that text,
 * which pins down both the calls and their order. Small subclasses of the control expose what the
 * public interface hides, such as the clip rectangle during drawing and the held font. The engine
 * must be up before the device, and the device before the canvas.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiArrayCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiTestFont.h"
#include "support/gfxDrawText.h"
#include "support/gfxRecordingDevice.h"
#include "support/headlessAdapters.h"

// Each setter installs one native function in place of a script callback, and a null pointer takes
// it out again.
extern "C" void set_cbGuiArrayCtrl_onCellSelected(void (*)(GuiArrayCtrl*, const Point2I*));
extern "C" void set_cbGuiArrayCtrl_onCellHighlighted(void (*)(GuiArrayCtrl*, const Point2I*));

namespace
{
// The hooks are plain function pointers without a user argument, so they can report only through a
// global. A test clears it before installing them.
std::vector<std::string> gCellHooks;

void cellSelectedHook(GuiArrayCtrl*, const Point2I* cell)
{
    gCellHooks.push_back("selected " + std::to_string(cell->x) + "," + std::to_string(cell->y));
}

void cellHighlightedHook(GuiArrayCtrl*, const Point2I* cell)
{
    gCellHooks.push_back("highlighted " + std::to_string(cell->x) + "," + std::to_string(cell->y));
}

// The top-left corners of the rectangles filled since draw first.
std::vector<Point2I> fillCorners(const test::GFXRecordingDevice& device, std::size_t first)
{
    // A fill is recognised by its shape in the recording: 16-byte vertices and two primitives,
    // which make one rectangle. Its first vertex is taken as the top-left corner, and other draws
    // are skipped. A caller notes draws.size() beforehand and passes it as first, so earlier
    // drawing is not counted.
    std::vector<Point2I> corners;
    for (std::size_t i = first; i < device.draws.size(); ++i)
    {
        const std::vector<test::DrawPoint> points = test::drawPoints(device.draws[i]);
        if (device.draws[i].vertexSize == 16 && device.draws[i].primitiveCount == 2 && !points.empty())
            corners.emplace_back(static_cast<std::int32_t>(points[0].x), static_cast<std::int32_t>(points[0].y));
    }
    return corners;
}

// Holds the engine, simulation, device and page for one test. The log variable and the grid are
// made afresh each time, so no selection or log text carries over.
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
        // The profiles come before the canvas and the controls that use them. The default profile
        // has no border, which keeps border drawing out of the recorded fills. The onSelect method
        // and altCommand both append to $arLog, so their relative order can be read from it.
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
        // Five columns by thirty rows, so valid cells run from (0, 0) to (4, 29).
        grid()->setGridSize(Point2I(5, 30));
    }
    // The simulation goes first because its canvas and controls still use the device, and the
    // script engine goes last because the objects were made through it.
    ~GuiArrayCtrlTest() override
    {
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::shutdownScriptEngine();
    }
    // Looks the grid up by name on each call, so nothing is cached across script changes. The
    // result is null if the object is gone or is of another type.
    static GuiArrayCtrl* grid() { return dynamic_cast<GuiArrayCtrl*>(Sim::lookupObject("arGrid")); }
    /// A grid inside a 200 x 100 scroll control on the page.
    static std::pair<GuiScrollCtrl*, GuiArrayCtrl*> scrolledGrid(const std::string& scrollName,
                                                                 const std::string& gridName)
    {
        // The grid is created inside the scroll control's braces and so becomes its child; adding
        // the scroll control to arPage then puts both on the canvas. A failed lookup gives a null
        // member in the pair, which callers assert on before use.
        Con::evaluateText(("new GuiScrollCtrl(" + scrollName + ") { extent = \"200 100\";  new GuiArrayCtrl(" +
                           gridName + "); };arPage.add(" + scrollName + ");")
                              .c_str());
        return {dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject(scrollName.c_str())),
                dynamic_cast<GuiArrayCtrl*>(Sim::lookupObject(gridName.c_str()))};
    }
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
    // The cases form one sequence, each key starting from the cell the one before left. A page is
    // 300 / 30 - 1 = 9 rows, so key 11 goes from row 0 to 9 and key 12 from row 29 to 20. Key 18
    // on the last row stays there, which shows that the selection stops at the edge. Reordering
    // the cases changes their expected cells.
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
    // The 19 characters cover the first callback and the start of the second, enough to show that
    // moving by key also reports through onSelect.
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

    // One column and two rows past the headers, plus 5 pixels to land inside the cell: x = 105
    // gives (105 - 20) / 80 = 1 and y = 95 gives (95 - 30) / 30 = 2.
    click.mousePoint = Point2I(20 + 80 + 5, 30 + 60 + 5);
    grid()->onMouseUp(click);
    // The second click selects the same cell again, so onSelect is logged twice, and the alt
    // command follows the selection.
    click.mouseClickCount = 2;
    grid()->onMouseUp(click);
    EXPECT_EQ(grid()->getSelectedCell(), Point2I(1, 2));
    EXPECT_EQ(log(), "select:1,2 select:1,2 alt ");

    // A cell outside the grid clears the selection without a callback.
    Con::setVariableText("$arLog", "");
    // Columns run from 0 to 4, so column 5 is the first one outside.
    EXPECT_FALSE(grid()->selectCell(Point2I(5, 0)));
    EXPECT_EQ(grid()->getSelectedCell(), Point2I(-1, -1));
    EXPECT_EQ(log(), "");
}

TEST_F(GuiArrayCtrlTest, AZeroCellSizeHitsNothing)
{
    // With cells of no size no pixel belongs to a cell, so click, move and enter must all leave
    // (-1, -1). A key press still counts as handled, and rendering must finish without filling
    // anything.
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
    // The area spans y 300 to 390, which is rows 10, 11 and 12, and its 400 pixels hold all five
    // 80-pixel columns: 3 x 5 = 15 fills. The last one starts at x = 4 x 80 = 320 and y = 12 x 30
    // = 360.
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

namespace
{
// Notes the device clip rectangle each default renderer draws under.
class ClipNotingArray : public GuiArrayCtrl
{
public:
    // The letter tells which renderer ran: c for the column headers, r for a row header, x for a
    // cell. Column headers have no cell of their own and are noted as (-1, -1).
    struct Drawn
    {
        char what;
        Point2I cell;
        RectI clip;
    };
    void renderColumnHeaders(const Point2I& offset, const Point2I& parentOffset, const Point2I& dim) override
    {
        // Noted before the base class draws, so the entry holds the clip set by the caller and not
        // one the base renderer may set itself.
        drawn.push_back({'c', Point2I(-1, -1), GFXDevice::get()->getClipRect()});
        GuiArrayCtrl::renderColumnHeaders(offset, parentOffset, dim);
    }
    void renderRowHeader(const Point2I& offset, const Point2I& parentOffset, const Point2I& dim,
                         const Point2I& cell) override
    {
        drawn.push_back({'r', cell, GFXDevice::get()->getClipRect()});
        GuiArrayCtrl::renderRowHeader(offset, parentOffset, dim, cell);
    }
    void renderCell(const Point2I& offset, const Point2I& cell, bool selected, bool mouseOver) override
    {
        drawn.push_back({'x', cell, GFXDevice::get()->getClipRect()});
        GuiArrayCtrl::renderCell(offset, cell, selected, mouseOver);
    }
    std::vector<Drawn> drawn;
};
} // namespace

TEST_F(GuiArrayCtrlTest, HeadersAndCellsDrawClippedToTheirRectangles)
{
    auto* page = dynamic_cast<GuiControl*>(Sim::lookupObject("arPage"));
    // Made in C++ and not by script, so it must be registered with addToSim before the page can
    // take it.
    auto* grid = new ClipNotingArray;
    ASSERT_TRUE(grid->addToSim());
    page->addObject(grid);
    grid->setHeaderDim(Point2I(20, 10));
    grid->setCellSize(Point2I(40, 30));
    grid->setGridSize(Point2I(3, 2));

    // The clip keeps the update area's width when it moves past the row
    // headers, so the last column is clipped to its cell only.
    grid->onRender(Point2I(0, 0), RectI(0, 0, 120, 300));
    // Cell (2, 1) starts at x = 20 + 2 x 40 = 100 and y = 10 + 1 x 30 = 40. The header band is
    // what is left of the 120-pixel update area beyond the row headers, 100 pixels. Entries are in
    // drawing order, row by row.
    struct Expected
    {
        char what;
        Point2I cell;
        RectI clip;
    };
    // The row-header band lies left of where the cells' clip starts, so no
    // row header is drawn.
    const Expected expected[] = {
        {'c', {-1, -1}, {20, 0, 100, 10}}, {'x', {0, 0}, {20, 10, 40, 30}}, {'x', {1, 0}, {60, 10, 40, 30}},
        {'x', {2, 0}, {100, 10, 40, 30}},  {'x', {0, 1}, {20, 40, 40, 30}}, {'x', {1, 1}, {60, 40, 40, 30}},
        {'x', {2, 1}, {100, 40, 40, 30}},
    };
    // Must stop the test on a mismatch, since the loop indexes both lists.
    ASSERT_EQ(grid->drawn.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(grid->drawn[i].what, expected[i].what) << i;
        EXPECT_EQ(grid->drawn[i].cell, expected[i].cell) << i;
        EXPECT_EQ(grid->drawn[i].clip, expected[i].clip) << i;
    }
    grid->deleteObject();
}

namespace
{
class FontNotingArray : public GuiArrayCtrl
{
public:
    // Makes the inherited font reference readable, so a test can tell a held font from a released
    // one.
    GFont* font() const { return mFont.getPointer(); }
};
} // namespace

TEST_F(GuiArrayCtrlTest, TheProfilesFontIsHeldWhileAwake)
{
    test::GuiTestFontScope fonts;
    Con::evaluateText("new GuiControlProfile(arFontProfile) { fontType = \"GuiTest\"; fontSize = 16; };"
                      "new GuiControl(arOtherPage);");
    auto* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("arFontProfile"));
    auto* page = dynamic_cast<GuiControl*>(Sim::lookupObject("arPage"));
    auto* grid = new FontNotingArray;
    ASSERT_TRUE(grid->addToSim());
    grid->assignProfile(profile);
    // Assigning a profile to a sleeping control takes no font yet. Joining the page that is the
    // canvas's content wakes the control, and only then is the font held.
    EXPECT_EQ(grid->font(), nullptr);
    page->addObject(grid);
    ASSERT_TRUE(grid->isAwake());
    ASSERT_NE(profile->mFont.getPointer(), nullptr);
    EXPECT_EQ(grid->font(), profile->mFont.getPointer());

    // Replacing the content puts the old page and its children to sleep, and the control must let
    // go of the font even though it still has the profile.
    Con::evaluateText("Canvas.setContent(arOtherPage);");
    ASSERT_FALSE(grid->isAwake());
    EXPECT_EQ(grid->font(), nullptr);
    grid->deleteObject();
}

TEST_F(GuiArrayCtrlTest, NoSelectionScrollsNowhere)
{
    const auto [scroll, scrolled] = scrolledGrid("arScroll", "arScrolled");
    ASSERT_NE(scrolled, nullptr);
    ASSERT_NE(scroll, nullptr);
    // Thirty rows of 30 pixels are 900 high in a view of 100, so there is room to scroll. The
    // sizes are computed before any scrolling so that the range fits the new grid.
    scrolled->setGridSize(Point2I(1, 30));
    scroll->computeSizes();
    const Point2I before = scroll->getScrollOffset();
    // A negative row alone is enough to mean no cell. The later scroll to row 20 proves that the
    // offset could have moved.
    scrolled->scrollToCell(Point2I(-1, -1));
    scrolled->scrollToCell(Point2I(0, -1));
    EXPECT_EQ(scroll->getScrollOffset(), before);
    scrolled->scrollToCell(Point2I(0, 20));
    EXPECT_NE(scroll->getScrollOffset(), before);
    scroll->deleteObject();
}

TEST_F(GuiArrayCtrlTest, UnderAColumnHeaderTheLastRowScrollsFullyIntoView)
{
    const auto [scroll, headed] = scrolledGrid("arHeaded", "arHeadedGrid");
    ASSERT_NE(headed, nullptr);
    ASSERT_NE(scroll, nullptr);
    headed->setCellSize(Point2I(80, 20));
    headed->setHeaderDim(Point2I(0, 30));
    headed->setGridSize(Point2I(1, 30));
    scroll->computeSizes();
    // Row 29 covers y 610 to 630. Leaving the header's 30 pixels out would put its end at 600 and
    // stop the view short.
    headed->scrollToCell(Point2I(0, 29));
    // The row lies below the header band: 30 + 29 x 20 to 30 + 30 x 20.
    const std::int32_t top = scroll->getScrollOffset().y;
    const std::int32_t bottom = top + scroll->getContentSize().y;
    EXPECT_LE(top, 30 + 29 * 20);
    EXPECT_GE(bottom, 30 + 30 * 20) << "the last row is cut off at the bottom";
    scroll->deleteObject();
}

TEST_F(GuiArrayCtrlTest, TheCellCallbacksHandScriptTheCellTextAndANativeHookTheCell)
{
    (void)Con::evaluateText("function arGrid::onCellSelected(%this, %cell) { $arLog = $arLog @ \"cell:\" @ %cell "
                            "@ \" \"; }"
                            "function arGrid::onCellHighlighted(%this, %cell) { $arLog = $arLog @ \"over:\" @ "
                            "%cell @ \" \"; }");
    // One selection makes two calls, onSelect with column and row apart and then onCellSelected
    // with the cell as one text, "3 7". Highlighting calls only its own method.
    EXPECT_TRUE(grid()->selectCell(Point2I(3, 7)));
    grid()->notifyCellHighlighted(Point2I(2, 4));
    EXPECT_EQ(log(), "select:3,7 cell:3 7 over:2 4 ");

    gCellHooks.clear();
    set_cbGuiArrayCtrl_onCellSelected(&cellSelectedHook);
    set_cbGuiArrayCtrl_onCellHighlighted(&cellHighlightedHook);
    Con::setVariableText("$arLog", "");
    EXPECT_TRUE(grid()->selectCell(Point2I(4, 12)));
    grid()->notifyCellHighlighted(Point2I(-1, -1));
    // The hooks are not tied to a grid and would outlive this test, so both are removed before the
    // checks.
    set_cbGuiArrayCtrl_onCellSelected(nullptr);
    set_cbGuiArrayCtrl_onCellHighlighted(nullptr);
    // The hooks run in place of the script methods; "onSelect" is no hook's.
    EXPECT_EQ(gCellHooks, (std::vector<std::string>{"selected 4,12", "highlighted -1,-1"}));
    EXPECT_EQ(log(), "select:4,12 ");
}

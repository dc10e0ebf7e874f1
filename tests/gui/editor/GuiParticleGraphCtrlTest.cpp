/*
 * Drives a graph control that holds several plots of (x, y) points through its script calls, C++
 * methods and mouse handlers, then checks stored points, callback order and draws. The fixture
 * builds one named control, gives it script callbacks that append to a global string, and reads
 * that string back with callbacks(), which also empties it. Because of that, a test has to drain
 * callbacks caused by its setup before it checks a later step. frame() renders the control
 * directly and returns the text of the new draws. The pixel numbers rest on a 200 by 100 extent
 * and the default range of 0 to 1 in x and 0 to 50 in y.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/runtime/consoleEval.h"
#include "gui/editor/guiParticleGraphCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"

namespace
{
/// Every callback of the control named appends "name(args)" to $<name>Log.
const char* const kParticleCallbacks[] = {
    "onSetSelected",
    "onPlotPointSelected",
    "onPlotPointInserted",
    "onPlotPointRemoved",
    "onPlotPointSelectedMouseDown",
    "onMouseDragged",
    "onPlotPointChangedMove",
    "onPlotPointAdded",
    "onPlotPointChangedUp",
};

// Works with one control at a time, since callbacks() reads the log of whichever control make()
// built last.
class GuiParticleGraphCtrlTest : public test::GuiScreenTest
{
protected:
    // The name is pasted unquoted into the script as object name, function namespace and part of a
    // global's name, so it has to be a plain script identifier.
    GuiParticleGraphCtrl* make(const char* name, const char* extent = "200 100")
    {
        std::string script = std::string("new GuiParticleGraphCtrl(") + name +
                             ") { position = \"0 0\"; extent = \"" + extent + "\"; };";
        // Each stub takes four arguments whatever the callback passes. Missing ones print as empty
        // text, so a callback with a single argument 2 is logged as "onPlotPointSelected(2|||) ",
        // with a trailing space that the expected strings must include.
        for (const char* callback : kParticleCallbacks)
            script += std::string("function ") + name + "::" + callback + "(%this, %a, %b, %c, %d) { $" +
                      name + "Log = $" + name + "Log @ \"" + callback +
                      "(\" @ %a @ \"|\" @ %b @ \"|\" @ %c @ \"|\" @ %d @ \") \"; }";
        mName = name;
        auto* control = onScreen<GuiParticleGraphCtrl>(name, script);
        // Clearing after the control is on screen drops whatever its creation logged, so the first
        // callbacks() covers only the test's own steps.
        eval(std::string("$") + name + "Log = \"\";");
        return control;
    }
    std::string eval(const std::string& script) { return Con::evaluateText(script.c_str()).getText(); }
    /// The callbacks raised since the last call, and clears them.
    std::string callbacks()
    {
        const std::string log = eval("return $" + mName + "Log;");
        eval("$" + mName + "Log = \"\";");
        return log;
    }
    static GuiInputEvent at(std::int32_t x, std::int32_t y, std::uint8_t clicks = 1)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        event.mouseClickCount = clicks;
        return event;
    }
    /// The draws of one frame, one line each.
    std::string frame(GuiParticleGraphCtrl* control)
    {
        // The device keeps the draws of earlier frames too, so the count taken before rendering
        // marks where this frame begins.
        const std::size_t first = mDevice->draws.size();
        // The offset and clip are fixed, so the draws come out relative to (0, 0) and match the
        // default extent only. A test that passes make() another extent would need another
        // rectangle here.
        control->onRender(Point2I(0, 0), RectI(0, 0, 200, 100));
        return test::drawsText(*mDevice, first);
    }
    static bool has(const std::string& text, const std::string& piece)
    {
        return text.find(piece) != std::string::npos;
    }
    static std::size_t countOf(const std::string& text, const std::string& piece)
    {
        std::size_t count = 0;
        // The search resumes one character after the last match, so overlapping matches count
        // separately: "aa" occurs twice in "aaa".
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++count;
        return count;
    }
    /// A control with the points in plot 0 (not flagged as added), drawn once.
    GuiParticleGraphCtrl* makeDrawn(const char* name, std::initializer_list<Point2F> points)
    {
        auto* graph = make(name);
        for (const Point2F& point : points)
            graph->addPlotPoint(0, point, false);
        // The frame comes before the log is emptied, so the test starts with rendered markers and
        // no callbacks left over from adding, drawing or building.
        frame(graph);
        callbacks();
        return graph;
    }
    /// Where plot 0 draws the value.
    static Point2I pixelOf(GuiParticleGraphCtrl* graph, Point2F value)
    {
        // Starts well outside the control, so a failed conversion cannot pass for a marker's
        // position. The check is EXPECT because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        Point2I pixel(-100, -100);
        EXPECT_TRUE(graph->toScreenCoord(0, value, pixel));
        return pixel;
    }

    // Set by make() and used to build the log's global name, so callbacks() is meaningful only
    // after make().
    std::string mName;
};
} // namespace

// ---- The plot model ----------------------------------------------------------------------

TEST_F(GuiParticleGraphCtrlTest, AddedPointsKeepIncreasingXAndTheRange)
{
    auto* graph = make("pgSort");
    // The points arrive as 0.5, 0.2, 0.8. Only 0.2 lands before an existing point, so it alone
    // raises onPlotPointInserted; the other two go to the end and raise nothing.
    eval("pgSort.addPlotPoint(0, 0.5, 10); pgSort.addPlotPoint(0, 0.2, 5); pgSort.addPlotPoint(0, 0.8, 20);");
    EXPECT_EQ(eval("return pgSort.getPlotPoint(0, 0);"), "0.2 5");
    EXPECT_EQ(eval("return pgSort.getPlotPoint(0, 1);"), "0.5 10");
    EXPECT_EQ(eval("return pgSort.getPlotPoint(0, 2);"), "0.8 20");
    EXPECT_EQ(callbacks(), "onPlotPointInserted(0|0.200000 5.000000||) ");

    // Outside the range a point is clamped; with autoMax the range grows to it.
    EXPECT_EQ(eval("return pgSort.addPlotPoint(1, 2, 60);"), "0");
    EXPECT_EQ(eval("return pgSort.getPlotPoint(1, 0);"), "1 50");
    eval("pgSort.setAutoGraphMax(true);");
    EXPECT_EQ(eval("return pgSort.addPlotPoint(2, 2, 60);"), "0");
    EXPECT_EQ(eval("return pgSort.getPlotPoint(2, 0);"), "2 60");
    EXPECT_EQ(eval("return pgSort.getGraphMax(2);"), "2 60");
    EXPECT_EQ(eval("return pgSort.getGraphMin(2);"), "0 0");
    eval("pgSort.setAutoGraphMax(false);");

    // An x within 0.001 of a point is refused, or replaces it with autoRemove.
    EXPECT_EQ(eval("return pgSort.addPlotPoint(0, 0.5004, 40);"), "-1");
    EXPECT_EQ(graph->getPlot(0).points.size(), 3u);
    EXPECT_EQ(callbacks(), "");
    eval("pgSort.setAutoRemove(true);");
    EXPECT_EQ(eval("return pgSort.addPlotPoint(0, 0.5004, 40);"), "1");
    EXPECT_EQ(graph->getPlot(0).points.size(), 3u);
    EXPECT_EQ(eval("return pgSort.getPlotPoint(0, 1);"), "0.5004 40");
    // Here the removal callback carries the incoming value, 0.5004 40, not the 0.5 10 that was
    // stored. A removal by mouse reports the stored value.
    EXPECT_EQ(callbacks(),
              "onPlotPointRemoved(0|1|0.500400 40.000000|) onPlotPointInserted(0|0.500400 40.000000||) ");
    // A point placed between 0.2 and 0.8 leaves the added flag clear. In plot 3 below, passing
    // false keeps it clear as well, while 0.3, appended with the argument left out, sets it.
    EXPECT_FALSE(graph->isPointAdded());
    EXPECT_EQ(eval("return pgSort.getPlotIndex(0, 0.5004, 40);"), "1");
    EXPECT_EQ(eval("return pgSort.getPlotIndex(0, 0.5004, 41);"), "-1");

    eval("pgSort.clearGraph(3);");
    eval("pgSort.addPlotPoint(3, 0.1, 1, false); pgSort.addPlotPoint(3, 0.05, 1, false);");
    EXPECT_FALSE(graph->isPointAdded());
    eval("pgSort.addPlotPoint(3, 0.3, 1);");
    EXPECT_TRUE(graph->isPointAdded());
}

TEST_F(GuiParticleGraphCtrlTest, ScriptArgumentsAreCheckedWithTheirMessages)
{
    auto* graph = make("pgChecks");
    test::LogCapture log;
    // The points are pushed straight into the plot, past addPlotPoint and its checks, so that
    // valid storage exists beyond the highest index the script calls accept.
    for (int i = 0; i < 300; ++i)
        graph->getPlot(4).points.push_back(Point2F(static_cast<float>(i) / 300.0f, 1.0f));
    // Index 200 is the last one accepted and holds 200/300, or 0.666667. Index 201 is refused
    // although 300 points are stored, so the limit is fixed and does not follow the point count.
    // An index below the limit still needs a stored point, as empty plot 5 shows.
    EXPECT_EQ(eval("return pgChecks.getPlotPoint(4, 200);"), "0.666667 1");
    EXPECT_EQ(eval("return pgChecks.getPlotPoint(4, 201);"), "-1 -1");
    EXPECT_TRUE(log.contains("Invalid sample."));
    EXPECT_EQ(eval("return pgChecks.isExistingPoint(4, 201);"), "0");
    EXPECT_EQ(eval("return pgChecks.isExistingPoint(4, 200);"), "1");
    EXPECT_EQ(eval("return pgChecks.isExistingPoint(5, 0);"), "0");

    log.clear();
    // Plot and sample are checked separately: with both out of range, both messages are logged,
    // not just the first.
    EXPECT_EQ(eval("return pgChecks.getPlotPoint(32, 201);"), "-1 -1");
    ASSERT_GE(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("Invalid plotID."));
    EXPECT_TRUE(log.contains("Invalid sample."));
    // A bad plot gives -2, which lets a caller tell it from the -1 of an x already taken.
    // changePlotPoint and getPlotIndex use -1 for a bad plot.
    EXPECT_EQ(eval("return pgChecks.addPlotPoint(32, 0.5, 1);"), "-2");
    EXPECT_EQ(eval("return pgChecks.addPlotPoint(-1, 0.5, 1);"), "-2");
    EXPECT_EQ(eval("return pgChecks.changePlotPoint(32, 0, 0.5, 1);"), "-1");
    EXPECT_EQ(eval("return pgChecks.getPlotIndex(40, 0, 1);"), "-1");
    eval("pgChecks.setGraphMax(32, 5, 5); pgChecks.setGraphName(33, \"x\"); pgChecks.clearGraph(-3);");
    EXPECT_EQ(eval("return pgChecks.getGraphName(32);"), "");

    // An index past the points moves and writes nothing.
    log.clear();
    eval("pgChecks.addPlotPoint(0, 0.1, 1); pgChecks.addPlotPoint(0, 0.2, 1); pgChecks.addPlotPoint(0, 0.3, "
         "1);");
    // Empties the log so that the later check for no callbacks covers only the refused calls.
    callbacks();
    eval("pgChecks.insertPlotPoint(0, 99, 0.5, 2);");
    EXPECT_TRUE(log.contains("GuiParticleGraphCtrl::insertPlotPoint - Invalid point index: 99"));
    // With three points, change accepts indices 0 to 2 while insert also accepts 3, the position
    // just past the end. The same index 3 therefore fails here and succeeds in the insert below.
    EXPECT_EQ(eval("return pgChecks.changePlotPoint(0, 3, 0.5, 2);"), "-1");
    EXPECT_TRUE(log.contains("GuiParticleGraphCtrl::changePlotPoint - Invalid point index: 3"));
    eval("pgChecks.insertPlotPoint(0, -1, 0.5, 2);");
    EXPECT_EQ(graph->getPlot(0).points.size(), 3u);
    EXPECT_EQ(callbacks(), "");
    // At the count an insert appends, unchecked for order.
    eval("pgChecks.insertPlotPoint(0, 3, 0.05, 2);");
    EXPECT_EQ(eval("return pgChecks.getPlotPoint(0, 3);"), "0.05 2");

    log.clear();
    eval("pgChecks.setSelectedPoint(7);");
    EXPECT_TRUE(log.contains("Invalid point to select."));
    // -1 deselects the plot. Passing 32 afterwards also leaves -1, so an out-of-range plot never
    // becomes the selected one.
    eval("pgChecks.setSelectedPlot(-1);");
    EXPECT_EQ(eval("return pgChecks.getSelectedPlot();"), "-1");
    eval("pgChecks.setSelectedPlot(32);");
    EXPECT_EQ(eval("return pgChecks.getSelectedPlot();"), "-1");
    log.clear();
    // Plot 0 has points, but a point can be selected only within a selected plot, so index 0 is
    // refused. The direct C++ call obeys the same rule.
    eval("pgChecks.setSelectedPoint(0);");
    EXPECT_TRUE(log.contains("Invalid point to select."));
    graph->setSelectedPoint(0);
    EXPECT_EQ(eval("return pgChecks.getSelectedPoint();"), "-1");
}

TEST_F(GuiParticleGraphCtrlTest, NamesColoursAndRangesOutliveClearing)
{
    auto* graph = make("pgNames");
    const std::string longName(100, 'q');
    eval("pgNames.setGraphName(3, \"" + longName + "\");");
    // The name is cut to 63 characters, not rejected.
    EXPECT_EQ(eval("return pgNames.getGraphName(3);"), std::string(63, 'q'));
    // setGraphMaxY changes y alone: the maximum goes from (1, 50) to (1, 9), as the check after
    // clearing shows.
    eval("pgNames.setGraphName(1, \"PgNamesAlpha\"); pgNames.setGraphMin(1, -1, -2); pgNames.setGraphMaxY(1, "
         "9);");
    eval("pgNames.addPlotPoint(1, 0.5, 3); pgNames.setGraphHidden(1, true);");
    EXPECT_EQ(eval("return pgNames.getGraphColor(0);"), "1 0.2 0.2 1");
    // The colour text form names the stock colours.
    EXPECT_EQ(eval("return pgNames.getGraphColor(5);"), "Black");
    EXPECT_EQ(eval("return pgNames.getGraphColor(28);"), "Red");
    // Clearing drops the points only. Name, range, colour, hidden state and graph type belong to
    // the plot and stay.
    eval("pgNames.clearAllGraphs();");
    EXPECT_TRUE(graph->getPlot(1).points.empty());
    EXPECT_EQ(eval("return pgNames.getGraphName(1);"), "PgNamesAlpha");
    EXPECT_EQ(eval("return pgNames.getGraphMin(1);"), "-1 -2");
    EXPECT_EQ(eval("return pgNames.getGraphMax(1);"), "1 9");
    EXPECT_EQ(eval("return pgNames.getGraphColor(1);"), "1 0.5 0.5 1");
    EXPECT_TRUE(graph->getPlot(1).hidden);
    EXPECT_EQ(graph->getPlot(1).graphType, GuiParticleGraphCtrl::Polyline);
}

TEST_F(GuiParticleGraphCtrlTest, RemovalKeepsTheLastSelectedPointOnItsPoint)
{
    auto* graph = make("pgSelect");
    eval("pgSelect.addPlotPoint(0, 0.1, 1); pgSelect.addPlotPoint(0, 0.2, 1); pgSelect.addPlotPoint(0, 0.3, "
         "1);");
    eval("pgSelect.addPlotPoint(1, 0.1, 1); pgSelect.addPlotPoint(1, 0.2, 1);");
    callbacks();
    eval("pgSelect.setSelectedPoint(2);");
    EXPECT_EQ(callbacks(), "onPlotPointSelected(2|||) ");
    // Selecting the same point again raises no callback, so a script handler runs only on a
    // change.
    eval("pgSelect.setSelectedPoint(2);");
    EXPECT_EQ(callbacks(), "");
    // Ends the drag but not the selection: the dragged point becomes -1 while getSelectedPoint
    // still answers 2.
    eval("pgSelect.resetSelectedPoint();");
    EXPECT_EQ(eval("return pgSelect.getSelectedPoint();"), "2");
    EXPECT_EQ(graph->getDraggedPoint(), -1);

    // The last point of the selected plot: the selection follows to the new last.
    graph->removePlotPoint(0, 2);
    EXPECT_EQ(callbacks(), "onPlotPointSelected(1|||) ");
    EXPECT_EQ(eval("return pgSelect.getSelectedPoint();"), "1");
    // Point 0 of another plot shifts it down too.
    graph->resetSelectedPoint();
    graph->removePlotPoint(1, 0);
    EXPECT_EQ(eval("return pgSelect.getSelectedPoint();"), "0");
    // A removal that finds no such point, or no such plot, gives back the index it was passed and
    // leaves the selection alone.
    EXPECT_EQ(graph->removePlotPoint(1, 5), 5);
    EXPECT_EQ(graph->removePlotPoint(40, 0), 0);
    eval("pgSelect.setSelectedPlot(0);");
    // The log was last read after the first removal, so this text covers everything since: the
    // shift to point 0, then the plot selection. onSetSelected is raised although plot 0 was
    // already selected.
    EXPECT_EQ(callbacks(), "onPlotPointSelected(0|||) onSetSelected(0|||) ");
}

// ---- Mouse editing and drawing -------------------------------------------------------------

TEST_F(GuiParticleGraphCtrlTest, ValuesMapToPixelsAndBack)
{
    auto* graph = make("pgMap");
    graph->addPlotPoint(0, Point2F(0.0f, 0.0f), false);
    graph->addPlotPoint(0, Point2F(1.0f, 50.0f), false);
    const std::string draws = frame(graph);
    // The background, the line between the points, then each marker: its
    // fill in the plot colour and its outline.
    EXPECT_TRUE(has(draws, "fill 0,0-199,99 255,255,255")) << draws;
    EXPECT_TRUE(has(draws, "line 10,95-191,4 255,51,51")) << draws;
    EXPECT_TRUE(has(draws, "fill 8,93-12,97 255,51,51")) << draws;
    EXPECT_TRUE(has(draws, "outline 7,92-13,98 1,1,1")) << draws;
    EXPECT_TRUE(has(draws, "fill 189,2-193,6 255,51,51")) << draws;
    ASSERT_EQ(graph->getPlot(0).screenPositions.size(), 2u);
    EXPECT_EQ(graph->getPlot(0).screenPositions[1].x, 191.0f);

    // One pixel is worth 0.0055 in x and 0.55 in y, with (100, 50) at (0.5, 25). Pixel (10, 95)
    // thus gives 0.5 - 90 * 0.0055 = 0.005 and 25 - 45 * 0.55 = 0.25. Pixels are whole numbers, so
    // the trip back does not return exactly (0, 0).
    const Point2F value = graph->toGraphCoord(0, Point2I(10, 95));
    EXPECT_NEAR(value.x, 0.005f, 1e-6f);
    EXPECT_NEAR(value.y, 0.25f, 1e-5f);
    // Inside a parent the canvas position counts.
    eval("new GuiControl(pgMapFrame) { position = \"30 40\"; extent = \"300 300\"; };");
    mCanvas->addObject(Sim::lookupObject("pgMapFrame"));
    // The frame sits at (30, 40), so the origin's pixel moves from (10, 95) to (40, 135). Both
    // conversions have to apply the same offset, or clicks would miss the drawn markers.
    dynamic_cast<GuiControl*>(Sim::lookupObject("pgMapFrame"))->addObject(graph);
    Point2I pixel;
    ASSERT_TRUE(graph->toScreenCoord(0, Point2F(0.0f, 0.0f), pixel));
    EXPECT_EQ(pixel, Point2I(40, 135));
    EXPECT_NEAR(graph->toGraphCoord(0, Point2I(40, 135)).x, 0.005f, 1e-6f);
}

TEST_F(GuiParticleGraphCtrlTest, ClicksAddSelectAndRemovePoints)
{
    auto* graph = make("pgClick");
    frame(graph);
    // Empty space: the add, onMouseDragged, and onPlotPointAdded at the release.
    graph->onMouseDown(at(100, 50));
    EXPECT_EQ(callbacks(), "onMouseDragged(0.500000 25.000000|||) ");
    graph->onMouseUp(at(100, 50));
    EXPECT_EQ(callbacks(), "onPlotPointAdded(0|0.500000 25.000000|0|) ");
    EXPECT_EQ(eval("return pgClick.getPlotPoint(0, 0);"), "0.5 25");

    // The same x again, more than the hit tolerance away: nothing added.
    frame(graph);
    // 30 pixels lower is too far to hit the point, so this is another attempt to add, refused
    // because x 0.5 is taken. onMouseDragged is still raised, with 25 - 30 * 0.55 = 8.5, but the
    // release reports no added point.
    graph->onMouseDown(at(100, 80));
    graph->onMouseUp(at(100, 80));
    EXPECT_EQ(callbacks(), "onMouseDragged(0.500000 8.500000|||) ");
    EXPECT_EQ(graph->getPlot(0).points.size(), 1u);

    // A click on the point selects it.
    const Point2F drawn = graph->getPlot(0).screenPositions[0];
    const auto px = static_cast<std::int32_t>(drawn.x);
    const auto py = static_cast<std::int32_t>(drawn.y);
    // Six pixels off in both directions still counts as a hit. The plot is selected before the
    // point, and the mouse-down callback comes last, so a handler sees the selection already in
    // place.
    graph->onMouseDown(at(px + 6, py - 6));
    EXPECT_EQ(callbacks(),
              "onSetSelected(0|||) onPlotPointSelected(0|||) onPlotPointSelectedMouseDown(0|||) ");
    graph->onMouseUp(at(px + 6, py - 6));
    EXPECT_EQ(callbacks(), "");

    // A double click removes it with its old value; so does the right button.
    graph->onMouseDown(at(px, py, 2));
    EXPECT_EQ(callbacks(), "onPlotPointRemoved(0|0|0.500000 25.000000|) ");
    EXPECT_TRUE(graph->getPlot(0).points.empty());
    graph->addPlotPoint(0, Point2F(0.5f, 25.0f), false);
    frame(graph);
    callbacks();
    // The saved pixel can be used again because the point went back at the same value and the
    // range has not changed.
    graph->onRightMouseDown(at(px - 3, py + 3));
    EXPECT_EQ(callbacks(), "onPlotPointRemoved(0|0|0.500000 25.000000|) ");
    graph->addPlotPoint(0, Point2F(0.5f, 25.0f), false);
    frame(graph);
    callbacks();
    // Dragging with the right button removes the point under it too, without a right click first.
    graph->onRightMouseDragged(at(px, py));
    EXPECT_TRUE(graph->getPlot(0).points.empty());
    graph->onRightMouseUp(at(px, py));
}

TEST_F(GuiParticleGraphCtrlTest, DragsMoveTheSelectedPoint)
{
    auto* graph = makeDrawn("pgDrag", {Point2F(0.2f, 10.0f), Point2F(0.5f, 25.0f)});
    const Point2I pixel = pixelOf(graph, Point2F(0.5f, 25.0f));
    graph->onMouseDown(at(pixel.x, pixel.y));
    callbacks();

    // A step to free space moves the point.
    graph->onMouseDragged(at(150, 50));
    // The removal moves the selection to the point before, the add back to it.
    EXPECT_EQ(callbacks(),
              "onPlotPointSelected(0|||) onPlotPointSelected(1|||) "
              "onPlotPointChangedMove(0|0.775000 25.000000|1|) onMouseDragged(0.775000 25.000000|||) ");
    // Onto the neighbour's x: put back where it last stood, no move reported.
    const Point2I neighbour = pixelOf(graph, Point2F(0.2f, 10.0f));
    const Point2F onNeighbour = graph->toGraphCoord(0, neighbour);
    // A pixel spans 0.0055 in x, wider than the 0.001 clash distance, so converting 0.2 to a pixel
    // and back may miss the neighbour. Writing the converted value into the point makes the clash
    // certain.
    graph->getPlot(0).points[0].x = onNeighbour.x;
    graph->onMouseDragged(at(neighbour.x, 20));
    const std::string refused = callbacks();
    EXPECT_FALSE(has(refused, "onPlotPointChangedMove")) << refused;
    EXPECT_TRUE(has(refused, "onMouseDragged(")) << refused;
    EXPECT_EQ(eval("return pgDrag.getPlotPoint(0, 1);"), "0.775 25");
    graph->onMouseUp(at(neighbour.x, 20));
    // The release reports the last accepted position, not the refused one under the mouse. The
    // drag then ends, and the point stays selected.
    EXPECT_EQ(callbacks(), "onPlotPointChangedUp(0|0.775000 25.000000|1|1) ");
    EXPECT_EQ(graph->getDraggedPoint(), -1);
    EXPECT_EQ(graph->getSelectedPoint(), 1);
}

TEST_F(GuiParticleGraphCtrlTest, ARefusedFirstStepPutsThePointBackAtItsOwnValue)
{
    auto* graph = makeDrawn("pgFirst", {Point2F(0.25f, 10.0f), Point2F(0.75f, 40.0f)});
    const Point2I pixel = pixelOf(graph, Point2F(0.75f, 40.0f));
    graph->onMouseDown(at(pixel.x, pixel.y));
    // The first step lands on the other point's x.
    const Point2F target = graph->toGraphCoord(0, Point2I(50, 50));
    graph->getPlot(0).points[0].x = target.x;
    callbacks();
    graph->onMouseDragged(at(50, 50));
    EXPECT_FALSE(has(callbacks(), "onPlotPointChangedMove"));
    ASSERT_EQ(graph->getPlot(0).points.size(), 2u);
    EXPECT_EQ(eval("return pgFirst.getPlotPoint(0, 1);"), "0.75 40");
    graph->onMouseUp(at(50, 50));
}

TEST_F(GuiParticleGraphCtrlTest, AClampedDragChangesOnlyY)
{
    auto* graph = makeDrawn("pgClamp", {Point2F(0.5f, 25.0f)});
    eval("pgClamp.setPointXMovementClamped(true);");
    const Point2I pixel = pixelOf(graph, Point2F(0.5f, 25.0f));
    graph->onMouseDown(at(pixel.x, pixel.y));
    // Unclamped, the two steps would give x 0.885 and then 0.06. Clamped, x stays 0.5 and only y
    // follows the mouse, ending at 25 + 30 * 0.55 = 41.5.
    graph->onMouseDragged(at(170, 10));
    graph->onMouseDragged(at(20, 20));
    graph->onMouseUp(at(20, 20));
    ASSERT_EQ(graph->getPlot(0).points.size(), 1u);
    EXPECT_FLOAT_EQ(graph->getPlot(0).points[0].x, 0.5f);
    EXPECT_NEAR(graph->getPlot(0).points[0].y, 41.5f, 1e-4f);
}

TEST_F(GuiParticleGraphCtrlTest, WithoutASelectedPlotTheMouseDoesNothing)
{
    auto* graph = makeDrawn("pgNone", {Point2F(0.5f, 25.0f)});
    eval("pgNone.setSelectedPlot(-1);");
    callbacks();
    const Point2I pixel = pixelOf(graph, Point2F(0.5f, 25.0f));
    // Runs every handler once on the point's marker and once on empty space, since a click selects
    // or removes in the first case and adds in the second. Without a selected plot even
    // onMouseDragged stays silent.
    for (const Point2I& p : {pixel, Point2I(20, 20)})
    {
        graph->onMouseMove(at(p.x, p.y));
        graph->onMouseDown(at(p.x, p.y));
        graph->onMouseDragged(at(p.x + 30, p.y));
        graph->onMouseUp(at(p.x + 30, p.y));
        graph->onMouseDown(at(p.x, p.y, 2));
        graph->onRightMouseDown(at(p.x, p.y));
        graph->onRightMouseDragged(at(p.x, p.y));
    }
    EXPECT_EQ(callbacks(), "");
    EXPECT_EQ(graph->getPlot(0).points.size(), 1u);
    frame(graph);
}

TEST_F(GuiParticleGraphCtrlTest, APlotWithAnEmptyRangeIsNeitherDrawnNorHit)
{
    auto* graph = make("pgFlat");
    // Minimum and maximum y are both 25, so the plot has no height to scale by. The missing plot
    // colour shows that no line or marker is drawn, and (100, 50), where the point sits in the
    // default range, hits nothing.
    eval("pgFlat.addPlotPoint(0, 0.5, 25); pgFlat.setGraphMin(0, 0, 25); pgFlat.setGraphMax(0, 1, 25);");
    std::string draws = frame(graph);
    EXPECT_FALSE(has(draws, "255,51,51")) << draws;
    EXPECT_EQ(graph->findHitPoint(Point2I(100, 50)).plot, -1);
    // The same case in the other direction: x has no width while y is back to 0 to 50.
    eval("pgFlat.setGraphMin(0, 0.5, 0); pgFlat.setGraphMax(0, 0.5, 50);");
    draws = frame(graph);
    EXPECT_FALSE(has(draws, "255,51,51")) << draws;
    // Clicks on such a plot add at its one value and draw nothing.
    graph->onMouseDown(at(100, 50));
    graph->onMouseUp(at(100, 50));
    frame(graph);
}

TEST_F(GuiParticleGraphCtrlTest, TheSelectedPointIsInvertedAndLabelled)
{
    auto* graph = make("pgLabel");
    graph->addPlotPoint(0, Point2F(0.5f, 25.0f), false);
    graph->addPlotPoint(0, Point2F(0.75f, 25.0f), false);
    graph->setSelectedPoint(0);
    // The drag state is cleared on purpose: the inverted marker and the label follow the last
    // selected point, not the dragged one.
    graph->resetSelectedPoint();
    const std::string draws = frame(graph);
    // Inverted (0, 204, 204) for point 0, the plot colour for point 1.
    EXPECT_TRUE(has(draws, "fill 98,48-102,52 0,204,204")) << draws;
    EXPECT_TRUE(has(draws, "fill 144,48-148,52 255,51,51")) << draws;
    // "0.500 25.000" in the default profile's font colour, 27 up and 16 left.
    EXPECT_TRUE(has(draws, " 200,10,20")) << draws;
    // Only the selected point is labelled by default; setRenderAll labels both.
    EXPECT_EQ(countOf(draws, "text "), 1u);
    graph->setRenderAll(true);
    EXPECT_EQ(countOf(frame(graph), "text "), 2u);
}

TEST_F(GuiParticleGraphCtrlTest, TheTooltipNamesTheHoveredPlot)
{
    auto* graph = make("pgTip");
    eval(
        "pgTip.setGraphName(2, \"Alpha\"); pgTip.addPlotPoint(2, 0.5, 25, false); pgTip.setSelectedPlot(2);");
    frame(graph);
    Point2I pixel;
    ASSERT_TRUE(graph->toScreenCoord(2, Point2F(0.5f, 25.0f), pixel));
    graph->onMouseMove(at(pixel.x + 2, pixel.y + 2));
    // Set to an area larger than the control, so the check after the frame shows that drawing the
    // tooltip puts back the clip rectangle it found.
    mDevice->setClipRect(RectI(0, 0, 300, 200));
    std::string draws = frame(graph);
    // A box of the text's width plus 8 and the font height plus 4, its text of five glyphs.
    EXPECT_TRUE(has(draws, "text 5 at ")) << draws;
    EXPECT_EQ(mDevice->getClipRect(), RectI(0, 0, 300, 200));
    graph->onMouseMove(at(5, 5));
    EXPECT_FALSE(has(frame(graph), "text 5 at "));
    eval("pgTip.setRenderGraphTooltip(false);");
    // The mouse is exactly on the point, so only the switched-off setting can account for the
    // missing tooltip.
    graph->onMouseMove(at(pixel.x, pixel.y));
    draws = frame(graph);
    EXPECT_FALSE(has(draws, "text 5 at ")) << draws;
}

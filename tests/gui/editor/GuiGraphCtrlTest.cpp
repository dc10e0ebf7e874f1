/*
 * Feeds numbers into a graph control's curves and checks what it stores, how it scales them and
 * what it draws. Data arrives through script calls, exported functions or automatic plots that
 * sample a variable while a frame renders. Datum 0 is the newest value of a curve, and a curve's
 * maximum sets its drawing scale. Bad indices are refused with a log line and leave the stored
 * data as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/simEvents.h"
#include "gui/editor/guiGraphCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
class GuiGraphCtrlTest : public test::GuiScreenTest
{
protected:
    // The extra fields are pasted into the script object as they are, so they need their own
    // semicolons.
    GuiGraphCtrl* make(const char* name, const char* extent = "200 105", const char* fields = "")
    {
        return onScreen<GuiGraphCtrl>(name, std::string("new GuiGraphCtrl(") + name +
                                                ") { position = \"0 0\"; extent = \"" + extent + "\"; " +
                                                fields + " };");
    }
    std::string eval(const std::string& script) { return Con::evaluateText(script.c_str()).getText(); }
    /// The draws of one frame.
    std::vector<test::GFXRecordingDevice::Draw> frame(GuiGraphCtrl* control)
    {
        // An index and not an iterator, as rendering appends to the list and may move its storage.
        const std::size_t first = mDevice->draws.size();
        control->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
        return {mDevice->draws.begin() + static_cast<std::ptrdiff_t>(first), mDevice->draws.end()};
    }
};
} // namespace

TEST_F(GuiGraphCtrlTest, CurvesKeepTheNewest200PointsAndTheirMaximum)
{
    auto* graph = make("grPoints");
    // Values 0 to 200 are one more than a curve holds, so the 0 drops out. The newest, 200, sits
    // at index 0 and the 1 at index 199.
    for (int i = 0; i < 201; ++i)
        eval("grPoints.addDatum(0, " + std::to_string(i) + ");");
    EXPECT_EQ(graph->getPointCount(0), 200u);
    EXPECT_EQ(graph->getDatum(0, 0), 200.0f);
    EXPECT_EQ(graph->getDatum(0, 199), 1.0f);

    test::LogCapture log;
    eval("grPoints.addDatum(1, 5); grPoints.addDatum(1, 7);");
    EXPECT_EQ(eval("return grPoints.getDatum(1, 0);"), "7");
    EXPECT_EQ(eval("return grPoints.getDatum(1, 1);"), "5");
    // -1 is the answer for a bad point index and a bad plot alike; the log line tells the two
    // apart.
    EXPECT_EQ(eval("return grPoints.getDatum(1, 2);"), "-1");
    EXPECT_TRUE(log.contains("GuiGraphCtrl::getDatum - Data point index out of range: 2"));
    EXPECT_EQ(eval("return grPoints.getDatum(1, -1);"), "-1");
    EXPECT_EQ(eval("return grPoints.getDatum(7, 0);"), "-1");
    EXPECT_TRUE(log.contains("GuiGraphCtrl::getDatum - 'plotId' out of range: 7"));

    eval("grPoints.addDatum(6, 1); grPoints.addDatum(-1, 1);");
    EXPECT_TRUE(log.contains("GuiGraphCtrl::addDatum - 'plotId' out of range: 6"));
    EXPECT_TRUE(log.contains("GuiGraphCtrl::addDatum - 'plotId' out of range: -1"));
    // The refused plots 6 and -1 must not have spilled into a neighbouring curve.
    for (std::int32_t k = 2; k < GuiGraphCtrl::kMaxPlots; ++k)
        EXPECT_EQ(graph->getPointCount(k), 0u);

    eval("grPoints.addDatum(2, 3); grPoints.addDatum(2, 10); grPoints.addDatum(2, 2);");
    // The maximum stays 10 although a smaller value came after it, so it is not simply the newest
    // datum.
    EXPECT_EQ(graph->getCurveMax(2), 10.0f);
    eval("grPoints.addDatum(3, 4); grPoints.matchScale(2, 3);");
    // Matching gives the curves the larger of their maxima: curve 3 had 4 and takes 10 from curve
    // 2.
    EXPECT_EQ(graph->getCurveMax(3), 10.0f);
    eval("grPoints.addDatum(4, 4); grPoints.matchScale(4, 9);");
    EXPECT_TRUE(log.contains("GuiGraphCtrl::matchScale - Plot ID out of range: 9"));
    // One bad ID cancels the whole match, so the valid curve 4 keeps its own maximum.
    EXPECT_EQ(graph->getCurveMax(4), 4.0f);

    // The exported functions check the index the same way.
    test::MethodExport<void(GuiGraphCtrl*, std::int32_t, float)> add("fnGuiGraphCtrl_addDatum");
    test::MethodExport<float(GuiGraphCtrl*, std::int32_t, std::int32_t)> get("fnGuiGraphCtrl_getDatum");
    // Before start-up completes the exports refuse and return 0.
    EXPECT_EQ(get(graph, 1, 0), 0.0f);
    // The flag is shared by the whole process. The results are kept in locals so that it is off
    // again before they are compared.
    EngineAPI::setEngineInitialized(true);
    add(graph, 5, 2.5f);
    const float got = get(graph, 5, 0);
    const float refused = get(graph, 9, 0);
    EngineAPI::setEngineInitialized(false);
    EXPECT_EQ(got, 2.5f);
    EXPECT_EQ(refused, -1.0f);
}

TEST_F(GuiGraphCtrlTest, GraphTypesByNameCaseIgnored)
{
    auto* graph = make("grTypes");
    // Case does not matter, and an unknown or empty name falls back to Point instead of keeping
    // the previous type.
    const struct
    {
        const char* name;
        GuiGraphCtrl::GraphType type;
    } cases[] = {{"bar", GuiGraphCtrl::Bar},       {"FILLED", GuiGraphCtrl::Filled},
                 {"PolyLine", GuiGraphCtrl::PolyLine}, {"nonsense", GuiGraphCtrl::Point},
                 {"", GuiGraphCtrl::Point}};
    for (const auto& c : cases)
    {
        eval(std::string("grTypes.setGraphType(0, \"") + c.name + "\");");
        EXPECT_EQ(graph->getGraphType(0), c.type) << c.name;
    }
    eval("grTypes.plotType[1] = \"Bar\";");
    EXPECT_EQ(graph->getGraphType(1), GuiGraphCtrl::Bar);
    // The field reads back the type's name, whichever way it was set.
    EXPECT_EQ(eval("return grTypes.plotType[1];"), "Bar");
}

TEST_F(GuiGraphCtrlTest, DrawsCurvesOnTheZeroLineScaledByTheirMaximum)
{
    auto* graph = make("grDraw");
    eval("grDraw.addDatum(0, 50); grDraw.addDatum(0, 100);");
    auto draws = frame(graph);
    bool line = false;
    // Two data points make a strip of one segment, which picks the curve out of the frame.
    for (const auto& d : draws)
        if (d.type == GFXLineStrip && d.primitiveCount == 1 && d.vertices.size() >= d.startVertex + 2)
        {
            line = true;
            // The zero line is at y 105 and the maximum reaches 100 pixels above it. The newest
            // value, 100, is at 105 - 100 = 5 and the older 50 at 105 - 50 = 55. The 200 possible
            // points span the width, so a step is 200 / 199.
            EXPECT_NEAR(d.vertices[d.startVertex].y, 5.0f, 1e-3f);
            EXPECT_NEAR(d.vertices[d.startVertex + 1].y, 55.0f, 1e-3f);
            EXPECT_NEAR(d.vertices[d.startVertex + 1].x, 200.0f / 199.0f, 1e-4f);
        }
    EXPECT_TRUE(line);

    eval("grDraw.setGraphType(1, \"bar\");");
    for (int i = 0; i < 10; ++i)
        eval("grDraw.addDatum(1, 1);");
    float right = 0.0f;
    int fans = 0;
    for (const auto& d : frame(graph))
        if (d.type == GFXTriangleFan)
        {
            ++fans;
            // A bar is a fan of four corners. Ten bars, each 200 / 200 = 1 pixel wide, end at x
            // 10.
            for (std::uint32_t v = 0; v < 4; ++v)
                right = std::max(right, d.vertices[d.startVertex + v].x);
        }
    EXPECT_EQ(fans, 10);
    EXPECT_FLOAT_EQ(right, 10.0f);

    // A curve of only zero or negative values has no scale and draws nothing.
    auto* flat = make("grFlat");
    eval("grFlat.addDatum(0, 0); grFlat.addDatum(0, -3);");
    // With no value above 0 there is no maximum to divide by, so the curve is left out.
    for (const auto& d : frame(flat))
        EXPECT_NE(d.type, GFXLineStrip);
}

TEST_F(GuiGraphCtrlTest, AutoPlotSamplesAfterTheInterval)
{
    auto* graph = make("grAuto");
    Con::setVariable("$graphSample", "4");
    eval("grAuto.addAutoPlot(0, \"$graphSample\", 1000);");
    // A variable that does not exist samples as 0, and an object's field can be named in place of
    // a variable. Interval 0 sets no wait between samples.
    eval("grAuto.addAutoPlot(1, \"$noSuchGraphVariable\", 0);");
    eval("grAuto.addAutoPlot(2, \"grAuto.centerY\", 0);");
    // Counts the frames until plot 0 holds the wanted number of points. Samples are taken while
    // rendering, so the clock and the frame advance together; the cap of 200 keeps a plot that
    // never samples from looping forever.
    const auto framesUntil = [&](std::uint32_t count)
    {
        std::uint32_t frames = 0;
        while (graph->getPointCount(0) < count && frames < 200)
        {
            Sim::advanceTime(16);
            frame(graph);
            ++frames;
        }
        return frames;
    };
    // Get the first sample out of the way, so the count below starts right at a sample.
    framesUntil(1);
    // After a sample, 63 steps of 16 ms make 1008 ms, the first past 1000.
    EXPECT_EQ(framesUntil(2), 63u);
    EXPECT_EQ(graph->getDatum(0, 0), 4.0f);
    EXPECT_GT(graph->getPointCount(1), 0u);
    EXPECT_EQ(graph->getDatum(1, 0), 0.0f);
    EXPECT_EQ(graph->getDatum(2, 0), 1.0f);

    eval("grAuto.removeAutoPlot(0);");
    const std::uint32_t kept = graph->getPointCount(0);
    // Five intervals pass in one step; a plot still active would add a point in the next frame.
    Sim::advanceTime(5000);
    frame(graph);
    EXPECT_EQ(graph->getPointCount(0), kept);
}

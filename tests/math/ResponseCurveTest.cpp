/*
 * Checks a curve that is filled with position and value samples and read by linear interpolation.
 * Samples are kept in order of position whatever order they are added in, and a read finds the
 * pair around the position or clamps to an end. Bad samples are refused with a warning and leave
 * the curve usable. The last test covers the script object that wraps such a curve.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "console/engine/engineTypeInfo.h"
#include "math/responseCurve.h"
#include "math/script/simResponseCurve.h"
#include "support/logCapture.h"

namespace
{
// Points are added one by one in the order listed, so a test can pass them unsorted.
ResponseCurve<float> curveOf(std::initializer_list<std::pair<float, float>> samples)
{
    ResponseCurve<float> curve;
    for (const auto& [position, value] : samples)
        curve.addPoint(position, value);
    return curve;
}
} // namespace

TEST(ResponseCurve, InterpolatesAndClamps)
{
    struct Case
    {
        float t;
        float expected;
    };
    const ResponseCurve<float> curve = curveOf({{0, 10}, {1, 20}, {3, 0}});
    // At 2 the position is halfway between 20 and 0, which gives 10. Before the first sample and
    // after the last, the end value holds.
    const Case cases[] = {{-1, 10}, {0, 10}, {0.5f, 15}, {1, 20}, {2, 10}, {3, 0}, {9, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(curve.getVal(c.t), c.expected) << c.t;
}

TEST(ResponseCurve, InnerSamplesAndWideGaps)
{
    // A position on an inner sample gives that sample's value exactly.
    const ResponseCurve<float> inner = curveOf({{0, 0.5f}, {0.025f, 1}, {0.975f, 1}, {1, 0.5f}, {1.02f, 0}});
    EXPECT_EQ(inner.getVal(0.975f), 1.0f);
    EXPECT_EQ(inner.getVal(1.0f), 0.5f);
    EXPECT_EQ(inner.getVal(1.02f), 0.0f);
    // Samples at 0 and 2 only: 0.5 lies a quarter of the way.
    const ResponseCurve<float> wide = curveOf({{0, 4}, {2, 8}});
    // A quarter of the way from 4 to 8 is 5. Dividing by the gap of 2 matters here: using 0.5
    // itself as the fraction would give 6.
    EXPECT_EQ(wide.getVal(0.5f), 5.0f);
    EXPECT_EQ(wide.getVal(1.5f), 7.0f);
}

TEST(ResponseCurve, EmptyAndSingleSample)
{
    // With no samples there is no end value to clamp to, so the result is zero.
    EXPECT_EQ(ResponseCurve<float>().getVal(3), 0.0f);
    const ResponseCurve<float> single = curveOf({{5, 7}});
    EXPECT_EQ(single.getVal(-100), 7.0f);
    EXPECT_EQ(single.getVal(100), 7.0f);
}

TEST(ResponseCurve, SamplesStaySorted)
{
    const ResponseCurve<float> curve = curveOf({{1, 20}, {0, 10}, {0.5f, 0}});
    ASSERT_EQ(curve.getSampleCount(), 3u);
    EXPECT_EQ(curve.getSample(0).position, 0.0f);
    EXPECT_EQ(curve.getSample(1).position, 0.5f);
    EXPECT_EQ(curve.getSample(2).position, 1.0f);
}

TEST(ResponseCurve, DuplicateAndNaNPositionsAndValuesThatAreNotFiniteAreRefused)
{
    test::LogCapture log;
    ResponseCurve<float> curve = curveOf({{0, 10}});
    curve.addPoint(0, 99);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warn: ResponseCurve<T>::AddPoint, Duplicate values are not allowed."));
    curve.addPoint(std::nanf(""), 5);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warn: ResponseCurve<T>::AddPoint, NaN positions are not allowed."));
    for (const float value : {std::nanf(""), INFINITY, -INFINITY})
    {
        // Clearing first makes sure the warning comes from this value and not from the one before.
        // Position 3 is unused and valid, so only the value can be the reason for the refusal.
        log.clear();
        curve.addPoint(3, value);
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Warning,
                         "Warn: ResponseCurve<T>::AddPoint, values that are not finite are not allowed."));
    }
    curve.addPoint(1, 20);
    ASSERT_EQ(curve.getSampleCount(), 2u);
    // The first value at position 0 is kept, not the later 99. The read at 0.5 confirms it:
    // halfway from 10 to 20 is 15.
    EXPECT_EQ(curve.getSample(0).value, 10.0f);
    EXPECT_EQ(curve.getVal(0.5f), 15.0f);
    EXPECT_EQ(curve.getVal(5.0f), 20.0f);
}

TEST(SimResponseCurve, ClearKeepsStorage)
{
    SimResponseCurve curve;
    curve.addPoint(0, 1);
    curve.addPoint(1, 2);
    curve.clear();
    EXPECT_EQ(curve.getCurve().getSampleCount(), 0u);
    // A cleared curve reads like one that never had samples.
    EXPECT_EQ(curve.getValue(0.5f), 0.0f);
    EXPECT_STREQ(SimResponseCurve::staticGetType()->getExportName(), "SimResponseCurve");
}

/*
 * Checks FPSTracker against clocks the test moves by hand, and the length arithmetic of
 * CatmullRomBase against segments of known length. For the tracker, step() advances both clocks
 * and then updates, and the results are read from getters or from the $fps script variables. For
 * the spline, LineSpline supplies the segment lengths, so node times and partial lengths can be
 * worked out on paper.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "util/catmullRom.h"
#include "util/fpsTracker.h"

namespace
{
class FPSTracking : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tracker reads the fixture's two members through these lambdas, so time stands still
        // except in step().
        mTracker.setClocks([this] { return mReal; }, [this] { return mVirtual; });
    }

    /// One frame of the given real and virtual lengths.
    void step(double real, double virtualTime)
    {
        mReal += real;
        mVirtual += virtualTime;
        mTracker.update();
    }
    static std::string var(const char* name) { return Con::getVariableText(name); }

    test::ScriptEngine mEngine;
    // Hours of uptime: frame times must stay exact all the same.
    double mReal = 36000.0;
    double mVirtual = 0.0;
    FPSTracker mTracker;
};
} // namespace

TEST_F(FPSTracking, SmoothingStartsAtTheSecondUpdateAndExtremesAfterTheTenth)
{
    step(0.1, 0.05);
    EXPECT_EQ(mTracker.getRealFrame(), 0.0f);
    step(0.1, 0.05);
    // The first update only has a starting time. The second moves the average from 0 by 0.07 of
    // the frame: 0.1 * 0.07 = 0.007 real and 0.05 * 0.07 = 0.0035 virtual.
    EXPECT_NEAR(mTracker.getRealFrame(), 0.007f, 1e-6f);
    EXPECT_NEAR(mTracker.getVirtualFrame(), 0.0035f, 1e-6f);
    for (int i = 3; i <= 10; ++i)
        step(0.1, 0.05);
    // After ten updates both extremes still hold their starting values, a tiny maximum and a large
    // minimum, so that the eleventh frame replaces both.
    EXPECT_EQ(mTracker.getMaxFrame(), 0.000001f);
    EXPECT_EQ(mTracker.getMinFrame(), 1.0f);
    step(0.1, 0.05);
    EXPECT_EQ(mTracker.getMaxFrame(), mTracker.getRealFrame());
    EXPECT_EQ(mTracker.getMinFrame(), mTracker.getRealFrame());
}

TEST_F(FPSTracking, PublishesAtLeastThreeQuartersOfASecondApart)
{
    Con::setVariableText("$fps::real", "unset");
    std::vector<double> publications;
    const double start = mReal;
    for (int i = 0; i < 300; ++i)
    {
        step(0.01, 0.01);
        if (var("$fps::real") != "unset")
        {
            publications.push_back(mReal - start);
            // Putting the marker back makes the next publication visible even if it prints the
            // same number.
            Con::setVariableText("$fps::real", "unset");
        }
    }
    ASSERT_GE(publications.size(), 2u);
    EXPECT_GT(publications[0], 0.75);
    for (std::size_t i = 1; i < publications.size(); ++i)
        EXPECT_GE(publications[i] - publications[i - 1], 0.75 - 1e-9);

    step(0.01, 0.02);
    // With the step above this makes 1.01 seconds, more than the 0.75 between publications, so the
    // marker is sure to be overwritten.
    for (int i = 0; i < 100; ++i)
        step(0.01, 0.02);
    // 100 frames of 10 ms smoothed with 0.07: close to 100 fps, printed "%4.1f".
    const std::string real = var("$fps::real");
    ASSERT_GE(real.size(), 4u);
    EXPECT_EQ(real[real.size() - 2], '.') << real;
    EXPECT_NEAR(std::stod(real), 100.0, 1.0);
    // 1 / 0.02 = 50. The average is still moving from 10 ms towards 20 ms, which the wider
    // tolerance leaves room for.
    EXPECT_NEAR(std::stod(var("$fps::virtual")), 50.0, 3.0);
    EXPECT_FALSE(var("$fps::realMin").empty());
    EXPECT_FALSE(var("$fps::realMax").empty());
}

namespace
{
/// Straight segments between points on a line, lengths given directly.
class LineSpline : public CatmullRomBase
{
public:
    explicit LineSpline(std::vector<float> lengths) : mSegments(std::move(lengths))
    {
        // Called here and not from the base constructor, as a virtual call reaches this class's
        // getSegmentLength only once the base is built and mSegments is filled. Nodes number one
        // more than segments.
        initialize(static_cast<std::uint32_t>(mSegments.size() + 1));
    }

protected:
    float getSegmentLength(std::uint32_t segment, float start, float end) const override
    {
        return mSegments[segment] * (end - start);
    }

private:
    std::vector<float> mSegments;
};
} // namespace

TEST(CatmullRomBase, NodeTimesAndLengths)
{
    LineSpline two({5.0f});
    EXPECT_EQ(two.getTime(0), 0.0f);
    EXPECT_EQ(two.getTime(1), 1.0f);

    LineSpline three({1.0f, 3.0f});
    // The lengths 1 and 3 total 4, so the middle node sits at 1 / 4.
    EXPECT_FLOAT_EQ(three.getTime(1), 0.25f);
    EXPECT_FLOAT_EQ(three.getLength(0.0f, 1.0f), three.getLength());
    EXPECT_FLOAT_EQ(three.getLength(-5.0f, 5.0f), 4.0f);
    // 0.125 is halfway through the first segment, leaving 0.5 of it; 0.625 is halfway from 0.25 to
    // 1, adding half of 3.
    EXPECT_FLOAT_EQ(three.getLength(0.125f, 0.625f), 0.5f + 1.5f);
    EXPECT_FLOAT_EQ(three.getLength(0.5f, 0.75f), 1.0f);
    EXPECT_EQ(three.getLength(0.75f, 0.5f), 0.0f);

    LineSpline flat({0.0f, 0.0f, 0.0f});
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(flat.getTime(i), 0.0f);
    EXPECT_EQ(flat.getLength(0.0f, 1.0f), 0.0f);

    LineSpline partlyFlat({2.0f, 0.0f, 2.0f});
    // The node times are 0, 0.5, 0.5, 1. Half of each outer segment counts, 1 + 1, and the flat
    // one between equal times must add 0 without a division by zero.
    EXPECT_FLOAT_EQ(partlyFlat.getLength(0.25f, 0.75f), 2.0f);
}

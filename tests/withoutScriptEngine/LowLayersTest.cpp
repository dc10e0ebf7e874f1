// Linked with the log interface and the math library only: no script
// engine, no console. The lines the math code prints must still arrive.
#include <gtest/gtest.h>

#include "core/log/log.h"
#include "math/mPlane.h"
#include "support/recordingLogSink.h"

namespace
{
// A square with one corner behind the plane z = 0 clips to five points.
const Plane3F kPlaneZ(0, 0, 1, 0);
const Point3F kSquare[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, -1}, {0, 1, 1}};

// Leaves the process as it found it: no sink, no recorded lines.
class LowLayers : public testing::Test
{
protected:
    void TearDown() override
    {
        Log::setSink(nullptr);
        test::sunkLines().clear();
    }
};
} // namespace

TEST_F(LowLayers, WithoutAConsoleLinesGoToStandardError)
{
    ASSERT_EQ(Log::getSink(), nullptr);
    testing::internal::CaptureStderr();
    Log::printLine("plain %d", 1);
    Log::warnLine("warned");
    Log::errorLine("failed: %s", "why");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "plain 1\nwarned\nfailed: why\n");
}

TEST_F(LowLayers, MathPrintsThroughTheLog)
{
    Point3F out[4];
    testing::internal::CaptureStderr();
    EXPECT_EQ(SGUtil::clipToPlane(kSquare, 4, kPlaneZ, out, 4), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "SGUtil::clipToPlane - output holds only 4 points\n");

    Log::setSink(test::recordingLogSink);
    EXPECT_EQ(SGUtil::clipToPlane(kSquare, 4, kPlaneZ, out, 4), 0u);
    ASSERT_EQ(test::sunkLines().size(), 1u);
    EXPECT_EQ(test::sunkLines()[0].level, Log::Level::Error);
    EXPECT_EQ(test::sunkLines()[0].text, "SGUtil::clipToPlane - output holds only 4 points");

    Point3F room[5];
    EXPECT_EQ(SGUtil::clipToPlane(kSquare, 4, kPlaneZ, room, 5), 5u);
    EXPECT_EQ(test::sunkLines().size(), 1u) << "a clip that fits prints nothing";
}

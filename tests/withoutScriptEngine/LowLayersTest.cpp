// Linked with the log interface and the math library only: no script
// engine, no console. The lines the math code prints must still arrive.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/log/log.h"
#include "math/mPlane.h"

namespace
{
struct SunkLine
{
    Log::Level level;
    std::string text;
};

std::vector<SunkLine> gLines;

void recordingSink(Log::Level level, const char* format, std::va_list args)
{
    char buffer[256];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    gLines.push_back({level, buffer});
}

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
        gLines.clear();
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

    Log::setSink(recordingSink);
    EXPECT_EQ(SGUtil::clipToPlane(kSquare, 4, kPlaneZ, out, 4), 0u);
    ASSERT_EQ(gLines.size(), 1u);
    EXPECT_EQ(gLines[0].level, Log::Level::Error);
    EXPECT_EQ(gLines[0].text, "SGUtil::clipToPlane - output holds only 4 points");

    Point3F room[5];
    EXPECT_EQ(SGUtil::clipToPlane(kSquare, 4, kPlaneZ, room, 5), 5u);
    EXPECT_EQ(gLines.size(), 1u) << "a clip that fits prints nothing";
}

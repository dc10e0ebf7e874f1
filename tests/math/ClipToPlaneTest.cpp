/*
 * Clips polygons against the plane z = 0 and checks the points that remain, their order, and the
 * calls that are refused. A small helper sizes the output and trims it to the returned count,
 * while the capacity and limit tests call the clipper directly to control the buffer. Refusals
 * show up as a count of 0 together with a logged error.
 */
#include <gtest/gtest.h>

#include <vector>

#include "math/mPlane.h"
#include "mathTestUtil.h"
#include "support/logCapture.h"

namespace
{
const Plane3F kPlaneZ(0, 0, 1, 0); // keeps z >= 0

// Capacity 0 means one more than the input count, the most a convex polygon can have after a cut
// by one plane. The returned count replaces the buffer's size, so callers see just the points
// written.
std::vector<Point3F> clip(const std::vector<Point3F>& in, std::uint32_t capacity = 0)
{
    std::vector<Point3F> out(capacity ? capacity : in.size() + 1);
    const std::uint32_t n = SGUtil::clipToPlane(in.data(), std::uint32_t(in.size()), kPlaneZ, out.data(),
                                                std::uint32_t(out.size()));
    out.resize(n);
    return out;
}
} // namespace

TEST(ClipToPlane, ClipsConvexPolygons)
{
    struct Case
    {
        const char* name;
        std::vector<Point3F> in;
        std::vector<Point3F> expected;
    };
    // Crossings are interpolated along the cut edge: from (2, 0, 1) to (1, 0, -1) the plane is met
    // halfway, at (1.5, 0, 0). Output starts at the first vertex in front, so a list that begins
    // behind comes back rotated. A polygon lying wholly on the plane gives nothing, as no vertex
    // is truly in front.
    const Case cases[] = {
        {"one vertex behind becomes a quad",
         {{0, 0, 1}, {2, 0, 1}, {1, 0, -1}},
         {{0, 0, 1}, {2, 0, 1}, {1.5f, 0, 0}, {0.5f, 0, 0}}},
        {"vertex at 0.004 counts as on the plane",
         {{0, 0, 1}, {2, 0, 1}, {1, 0, 0.004f}},
         {{0, 0, 1}, {2, 0, 1}, {1, 0, 0.004f}}},
        {"front vertices later in the list rotate the output",
         {{0, 0, -1}, {2, 0, 1}, {0, 0, 1}},
         {{2, 0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}}},
        {"wholly in front is unchanged",
         {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
         {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
        {"two vertices behind", {{0, 0, 1}, {1, 0, -1}, {0, 0, -1}}, {{0, 0, 1}, {0.5f, 0, 0}, {0, 0, 0}}},
        {"wholly behind", {{0, 0, -1}, {1, 0, -1}, {1, 1, -1}}, {}},
        {"on the plane only", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Point3F> out = clip(c.in);
        // The sizes must match before the loop, which indexes both lists. Points are compared in
        // order, so a rotated but otherwise equal polygon fails.
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i)
            test::expectNear(out[i], c.expected[i]);
    }
}

// One corner is lost and two crossings are added: 4 - 1 + 2 = 5, exactly the room the helper
// provides.
TEST(ClipToPlane, ResultOnePointLongerThanInputFitsCountPlusOne)
{
    // A square with one corner cut off gains a point.
    const std::vector<Point3F> square = {{0, 0, 1}, {1, 0, 1}, {1, 1, -1}, {0, 1, 1}};
    EXPECT_EQ(clip(square).size(), 5u);
}

TEST(ClipToPlane, RefusesResultsThatDoNotFit)
{
    test::LogCapture log;
    const std::vector<Point3F> square = {{0, 0, 1}, {1, 0, 1}, {1, 1, -1}, {0, 1, 1}};
    // The same cut needs 5 points but has room for 4. The marker value shows that the first output
    // point is left alone when the call refuses.
    std::vector<Point3F> out(4, Point3F(9, 9, 9));
    EXPECT_EQ(SGUtil::clipToPlane(square.data(), 4, kPlaneZ, out.data(), 4), 0u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "SGUtil::clipToPlane - output holds only 4 points"));
    EXPECT_EQ(out[0], Point3F(9, 9, 9));

    // A 128-point polygon with one point behind would need 129 points.
    std::vector<Point3F> ring;
    // Point 64 is the one behind; the sine is multiplied by 0, so the others all stay at z = 1.
    // That leaves 127 points and two crossings. The buffer holds 200, so the refusal comes from
    // the clipper's own limit and not from lack of room.
    for (int i = 0; i < 128; ++i)
    {
        const float a = float(i) * 6.2831853f / 128.0f;
        ring.emplace_back(std::cos(a), 0.0f, i == 64 ? -1.0f : 1.0f + std::sin(a) * 0.0f);
    }
    log.clear();
    std::vector<Point3F> big(200);
    EXPECT_EQ(SGUtil::clipToPlane(ring.data(), 128, kPlaneZ, big.data(), 200), 0u);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "MaxWindingPoints exceeded in scenegraph.  Fatal error."));

    std::vector<Point3F> tooMany(129, Point3F(0, 0, 1));
    // The previous call logged this very text, so without clearing, the check below would pass on
    // the old message.
    log.clear();
    EXPECT_EQ(SGUtil::clipToPlane(tooMany.data(), 129, kPlaneZ, big.data(), 200), 0u);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "MaxWindingPoints exceeded in scenegraph.  Fatal error."));
}

TEST(ClipToPlane, LongPolygonsCutDownToTheLimitAreClipped)
{
    // A circle of 200 points in the xz plane, most of it behind: the part
    // above z = 0.85 keeps 35 of its points and gains two crossings.
    std::vector<Point3F> circle;
    // The sine exceeds 0.85 for i from 33 to 67, which gives the 35 kept points. An input above
    // 128 points is accepted here because the limit applies to the result, 37 points.
    for (int i = 0; i < 200; ++i)
    {
        const float a = float(i) * 6.2831853f / 200.0f;
        circle.emplace_back(std::cos(a), 0.0f, std::sin(a) - 0.85f);
    }
    std::vector<Point3F> out(201);
    const std::uint32_t n = SGUtil::clipToPlane(circle.data(), 200, kPlaneZ, out.data(), 201);
    EXPECT_EQ(n, 37u);
    // The small allowance covers rounding in the interpolated crossings.
    for (std::uint32_t i = 0; i < n; ++i)
        EXPECT_GE(out[i].z, -1e-5f) << i;
}

// Ordered comparisons with NaN are false, so such a point cannot be sorted reliably to either
// side. The test asks that the call return with a count within the buffer and leaves the points
// themselves open.
TEST(ClipToPlane, NaNPointsDoNotHang)
{
    const std::vector<Point3F> in = {{0, 0, 1}, {NAN, NAN, NAN}, {1, 0, -1}, {1, 1, 1}};
    std::vector<Point3F> out(5);
    const std::uint32_t n = SGUtil::clipToPlane(in.data(), 4, kPlaneZ, out.data(), 5);
    EXPECT_LE(n, 5u);
}

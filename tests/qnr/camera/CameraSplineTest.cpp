// The camera path spline: evaluation, easing, tangents at kinks, rotation
// blending past position-only knots and the arc-length table.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "console/runtime/consoleVariables.h"
#include "qnr/camera/cameraSpline.h"

namespace
{
using Knot = CameraSpline::Knot;

QuaternionF aboutZ(float angle)
{
    return QuaternionF().setFromAxisAngle(Point3F(0.0f, 0.0f, 1.0f), angle);
}

// Allocates a bare knot. A spline takes ownership on pushBack or pushFront, so these tests delete
// only the knots that remove() hands back.
Knot* knot(const Point3F& position, std::int32_t pathType = Knot::LINEAR,
           std::int32_t knotType = Knot::NORMAL, float speed = 1.0f,
           const QuaternionF& rotation = QuaternionF())
{
    return new Knot(position, rotation, speed, knotType, pathType);
}

// The ease-in curve for the first half interval: 0 at t = 0, flat at the start, and exactly 0.5 at
// t = 0.5, where it meets the plain parameter. The formula holds only up to that point; the ease
// out at the far end is written with its own cosine below.
float easedAt(float t)
{
    return static_cast<float>(0.5 - 0.5 * std::sin((0.5 - t) * std::numbers::pi));
}

// The epsilon global is process-wide: each test that sets it takes it away.
struct ScopedEpsilon
{
    explicit ScopedEpsilon(const char* value) { Con::setVariable("CameraSpline::epsilon", value); }
    ~ScopedEpsilon() { Con::removeVariable("CameraSpline::epsilon"); }
};
} // namespace

TEST(CameraSpline, OneKnotAnswersItselfEverywhere)
{
    CameraSpline spline;
    spline.pushBack(knot(Point3F(1, 2, 3), Knot::SPLINE, Knot::NORMAL, 4.0f, aboutZ(0.5f)));
    // With one knot the valid range shrinks to the single value 0, so parameters below, inside and
    // beyond the first interval have to land on the same knot.
    for (const float t : {-3.0f, 0.0f, 0.25f, 0.5f, 0.99f, 1.0f, 7.5f})
    {
        SCOPED_TRACE(t);
        Knot out;
        spline.evaluate(t, &out);
        EXPECT_EQ(out.mPosition, Point3F(1, 2, 3));
        EXPECT_EQ(out.mRotation, aboutZ(0.5f));
        EXPECT_EQ(out.mSpeed, 4.0f);
    }
    for (const int ms : {0, 32, -32, 100000})
        EXPECT_EQ(spline.advanceByTime(0.0f, ms), 0.0f) << ms;
    // The table still has a start and an end entry; both sit at time 0 and distance 0, so a lookup
    // works on a path without length.
    ASSERT_EQ(spline.distanceTable().size(), 2u);
    EXPECT_EQ(spline.distanceTable()[1].time, 0.0f);
    EXPECT_EQ(spline.distanceTable()[1].distance, 0.0f);
}

TEST(CameraSpline, EmptySplineLeavesTheOutputAlone)
{
    CameraSpline spline;
    // Filled with values no default knot would have, so that a write by evaluate would show up in
    // the checks below.
    Knot out(Point3F(5, 5, 5), aboutZ(1.0f), 9.0f, Knot::KINK, Knot::SPLINE);
    spline.evaluate(0.5f, &out);
    EXPECT_EQ(out.mPosition, Point3F(5, 5, 5));
    EXPECT_EQ(out.mSpeed, 9.0f);
    EXPECT_EQ(spline.advanceByTime(0.0f, 1000), 0.0f);
    EXPECT_EQ(spline.advanceByDistance(0.0f, 3.0f), 0.0f);
}

TEST(CameraSpline, TwoLinearKnotsAdvanceBySpeedTimesTime)
{
    CameraSpline spline;
    spline.pushBack(knot(Point3F(0, 0, 0)));
    spline.pushBack(knot(Point3F(10, 0, 0)));
    spline.buildDistanceTable();
    // The chord from the start is the whole length so far: no sample
    // between the two knots is taken.
    const auto& table = spline.distanceTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].time, 0.0f);
    EXPECT_EQ(table[0].distance, 0.0f);
    EXPECT_FLOAT_EQ(table[1].time, 1.0f);
    EXPECT_NEAR(table[1].distance, 10.0f, 1e-4f);

    // The distance lookup takes the plain parameter: the ends ease where the path is drawn.
    struct Case
    {
        float from;
        int ms;
        float expected;
    };
    // At speed 1, 1000 ms covers 1 of the 10 units, which is 0.1 of the parameter. A negative time
    // walks back by the same rule, and 2000 ms from 0.4 covers 2 units and ends at 0.6.
    for (const Case& c : {Case{0.0f, 1000, 0.1f}, Case{0.1f, -1000, 0.0f}, Case{0.0f, 0, 0.0f},
                          Case{0.4f, 2000, 0.6f}})
        EXPECT_NEAR(spline.advanceByTime(c.from, c.ms), c.expected, 1e-4f) << c.from << " by " << c.ms;
    // 5 of 10 units is half the interval, so 0.2 becomes 0.7. The speed of the knots plays no part
    // here.
    EXPECT_NEAR(spline.advanceByDistance(0.2f, 5.0f), 0.7f, 1e-4f);
    // The two lookups have to be inverses of each other: 0.3 maps to 3 units and back.
    EXPECT_NEAR(spline.timeAtDistance(spline.distanceAtTime(0.3f)), 0.3f, 1e-5f);
}

TEST(CameraSpline, ParameterIsEasedAtBothEnds)
{
    CameraSpline spline;
    for (int i = 0; i < 3; ++i)
        spline.pushBack(knot(Point3F(10.0f * i, 0, 0)));
    struct Case
    {
        float t;
        float x;
    };
    // Eased in below 0.5, out above n - 1.5, untouched between.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{0.25f, 10.0f * easedAt(0.25f)}, Case{0.5f, 5.0f},
                          Case{1.2f, 12.0f}, Case{2.0f, 20.0f},
                          Case{1.75f, 10.0f * (1.5f + 0.5f * std::cos(0.25f * std::numbers::pi_v<float>))}})
    {
        Knot out;
        spline.evaluate(c.t, &out, true);
        EXPECT_NEAR(out.mPosition.x, c.x, 1e-3f) << c.t;
    }
    EXPECT_NEAR(easedAt(0.25f), 0.1464f, 1e-4f);
}

TEST(CameraSpline, KinkStopsTheTangentAtItself)
{
    const Point3F a(0, 0, 0), b(10, 0, 0), c(10, 10, 0);
    // evaluate() eases the parameter before it uses it, so the reference curve is taken at the
    // eased 0.25, about 0.146.
    const float u = easedAt(0.25f);
    // A Catmull-Rom segment from a to b. There is no knot before the first, so a stands in for it
    // as well, and only the fourth control point differs between the two cases.
    auto expected = [&](const Point3F& fourth)
    {
        auto cr = [&](float p0, float p1, float p2, float p3)
        {
            return 0.5f * ((-p0 + 3 * p1 - 3 * p2 + p3) * u * u * u +
                           (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u + (p2 - p0) * u + 2 * p1);
        };
        return Point3F(cr(a.x, a.x, b.x, fourth.x), cr(a.y, a.y, b.y, fourth.y), cr(a.z, a.z, b.z, fourth.z));
    };
    for (const std::int32_t middle : {Knot::NORMAL, Knot::KINK})
    {
        SCOPED_TRACE(middle);
        CameraSpline spline;
        spline.pushBack(knot(a, Knot::SPLINE));
        spline.pushBack(knot(b, Knot::SPLINE, middle));
        spline.pushBack(knot(c, Knot::SPLINE));
        Knot out;
        spline.evaluate(0.25f, &out, true);
        // A normal middle knot lets c bend the curve before b is reached: y is 5 * u * u * (u -
        // 1), about -0.092. A kink repeats b as the fourth point, so c has no influence and y
        // stays 0.
        const Point3F want = expected(middle == Knot::KINK ? b : c);
        EXPECT_NEAR(out.mPosition.x, want.x, 1e-4f);
        EXPECT_NEAR(out.mPosition.y, want.y, 1e-4f);
    }
}

TEST(CameraSpline, PositionOnlyKnotIsSkippedForRotation)
{
    CameraSpline spline;
    spline.pushBack(knot(Point3F(0, 0, 0), Knot::LINEAR, Knot::NORMAL, 1.0f, aboutZ(0.0f)));
    // The angle of 3.0 lies far outside the 0 to 1 range of its neighbours, so blending through
    // this knot would miss the expected angle by a wide margin.
    spline.pushBack(knot(Point3F(10, 0, 0), Knot::LINEAR, Knot::POSITION_ONLY, 1.0f, aboutZ(3.0f)));
    spline.pushBack(knot(Point3F(20, 0, 0), Knot::LINEAR, Knot::NORMAL, 1.0f, aboutZ(1.0f)));
    Knot out;
    // Only the rotation skips the middle knot; its position is still passed through at t = 1.
    spline.evaluate(1.0f, &out);
    EXPECT_NEAR(out.mPosition.x, 10.0f, 1e-4f);
    for (const float t : {0.0f, 0.6f, 1.0f, 1.3f, 2.0f})
    {
        SCOPED_TRACE(t);
        spline.evaluate(t, &out);
        // The rotation angle follows the arc length from knot 0 to knot 2.
        Knot position;
        spline.evaluate(t, &position, true);
        // Recovers the angle of a turn about z from its half-angle sine and cosine. Knot 2 is
        // turned by 1 radian at 20 units, so x = 10 has to give 0.5, whatever easing did to t.
        const float angle = 2.0f * std::atan2(out.mRotation.z, out.mRotation.w);
        EXPECT_NEAR(angle, position.mPosition.x / 20.0f, 2e-3f);
    }
}

TEST(CameraSpline, RingLinksAndRemoval)
{
    CameraSpline spline;
    Knot* only = knot(Point3F(1, 0, 0));
    spline.pushBack(only);
    // remove() gives the knot back to the caller with both links cleared, and the spline is empty
    // again rather than pointing at a knot it no longer owns.
    EXPECT_EQ(spline.remove(only), only);
    EXPECT_EQ(spline.size(), 0);
    EXPECT_EQ(spline.front(), nullptr);
    EXPECT_EQ(only->mNext, nullptr);
    EXPECT_EQ(only->mPrev, nullptr);
    delete only;

    Knot* b = knot(Point3F(2, 0, 0));
    Knot* a = knot(Point3F(1, 0, 0));
    Knot* c = knot(Point3F(3, 0, 0));
    spline.pushBack(b);
    spline.pushFront(a);
    spline.pushBack(c);
    EXPECT_EQ(spline.size(), 3);
    EXPECT_EQ(spline.front(), a);
    EXPECT_EQ(spline.back(), c);
    EXPECT_EQ(spline.knotAt(1), b);
    // Indexing goes round the ring, so 3 in a ring of three is the front again. The clamped steps
    // below stop at the ends instead.
    EXPECT_EQ(spline.knotAt(3), a);
    EXPECT_EQ(spline.nextClamped(c), c);
    EXPECT_EQ(spline.prevClamped(a), a);
    // Taking out the front knot has to move the front on to its successor.
    delete spline.remove(a);
    EXPECT_EQ(spline.front(), b);
    // A copy takes the values but not the links; with them it would point into a ring that does
    // not know it.
    Knot copy(*b);
    EXPECT_EQ(copy.mPosition, b->mPosition);
    EXPECT_EQ(copy.mNext, nullptr);
}

TEST(CameraSpline, EpsilonDefaultsToPointNine)
{
    // A straight path: after the first knot the chord since the last entry
    // is small against the whole length, so the epsilon decides the density.
    std::size_t insideFirst = 0;
    // Builds a fresh spline per call so that the table is made under the epsilon in force at that
    // moment. It also overwrites insideFirst, which therefore describes the latest call only.
    auto tableSize = [&insideFirst]
    {
        CameraSpline spline;
        for (int i = 0; i < 5; ++i)
            spline.pushBack(knot(Point3F(10.0f * i, 0, 0)));
        spline.buildDistanceTable();
        insideFirst = 0;
        // Counts entries strictly between the first two knots; the bound of 0.99 keeps the entry
        // for knot 1 itself out.
        for (const auto& entry : spline.distanceTable())
            insideFirst += entry.time > 0.0f && entry.time < 0.99f ? 1 : 0;
        return spline.distanceTable().size();
    };
    Con::removeVariable("CameraSpline::epsilon");
    const std::size_t unset = tableSize();
    std::size_t empty, pointNine, zero;
    {
        ScopedEpsilon e("");
        empty = tableSize();
    }
    {
        ScopedEpsilon e("0.9");
        pointNine = tableSize();
        // The first interval takes no step between its knots.
        EXPECT_EQ(insideFirst, 0u);
    }
    {
        ScopedEpsilon e("0");
        zero = tableSize();
    }
    EXPECT_EQ(unset, pointNine);
    EXPECT_EQ(empty, pointNine);
    // With 0 only the start and the four knots; with 0.9 every step after
    // the first knot.
    EXPECT_EQ(zero, 5u);
    // A lower bound, so the exact step length may change without breaking the test: three sampled
    // intervals have to give more than 60 entries.
    EXPECT_GT(pointNine, 60u);
}

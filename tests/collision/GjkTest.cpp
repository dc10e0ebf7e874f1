/*
 * Checks the GJK distance query between two convexes against gaps that can be worked out by hand.
 * The state is first bound to two convexes and their transforms with set(); distance() then
 * returns the gap and leaves it in the state, with the separating vector and the simplex, for the
 * later checks. Boxes cover convergence, overlap, early exit, swapping and rotation, while
 * single-point convexes cover coinciding and NaN input.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "collision/gjk.h"
#include "collisionTestSupport.h"
#include "convexTestSupport.h"

namespace
{
MatrixF at(const Point3F& p)
{
    MatrixF m(true);
    m.setPosition(p);
    return m;
}

// Box a sits at the offset and box b at the origin, both with sides of 1, so an offset of 3 along
// x leaves a gap of 3 - 0.5 - 0.5 = 2. The state points at both convexes, so it is declared last
// and destroyed before their owners.
struct BoxPair
{
    explicit BoxPair(float apart) : BoxPair(Point3F(apart, 0, 0)) {}
    explicit BoxPair(const Point3F& offset) : a(offset, {0.5f, 0.5f, 0.5f}), b({0, 0, 0}, {0.5f, 0.5f, 0.5f})
    {
        state.set(&a.mConvex, &b.mConvex, a.getTransform(), b.getTransform());
    }
    float distance(float limit = 1e30f) { return state.distance(a.getTransform(), b.getTransform(), limit); }
    test::BoxOwner a;
    test::BoxOwner b;
    GjkCollisionState state;
};
} // namespace

TEST(GjkCollisionState, SeparatedBoxesConvergeToTheirGap)
{
    BoxPair pair(3.0f);
    const float d = pair.distance();
    EXPECT_NEAR(d, 2.0f, 1e-4f);
    EXPECT_NEAR(pair.state.mDist, 2.0f, 1e-4f);
    test::expectNear(pair.state.mDistvec, VectorF(2, 0, 0));
}

TEST(GjkCollisionState, OverlappingBoxesAreAtDistanceZero)
{
    // Off-axis, so the simplex has to grow to a tetrahedron round the origin.
    BoxPair pair(Point3F(0.5f, 0.3f, 0.2f));
    EXPECT_EQ(pair.distance(), 0.0f);
    EXPECT_EQ(pair.state.mDist, 0.0f);
    // 15 is binary 1111: all four simplex slots are in use.
    EXPECT_EQ(pair.state.getUsedSlots(), 15);

    BoxPair aligned(0.5f);
    EXPECT_EQ(aligned.distance(), 0.0f);
}

TEST(GjkCollisionState, LimitEndsTheSearchEarly)
{
    BoxPair pair(3.0f);
    // The gap of 2 exceeds the limit of 1, so any result above 1 is accepted, not just the exact
    // gap.
    const float d = pair.distance(1.0f);
    EXPECT_GT(d, 1.0f);
    EXPECT_FALSE(std::isnan(d));
}

TEST(GjkCollisionState, FixedSupportsConvergeAtOnce)
{
    test::PointConvex a({0, 0, 2});
    test::PointConvex b({0, 0, 0});
    GjkCollisionState state;
    const MatrixF identity(true);
    state.set(&a, &b, identity, identity);
    EXPECT_EQ(state.distance(identity, identity, 1e30f), 2.0f);
    EXPECT_EQ(gGjkIterations, 0u);
}

TEST(GjkCollisionState, CoincidingFirstSupportsAnswerZeroWithoutNaN)
{
    test::PointConvex a({1, 1, 1});
    test::PointConvex b({1, 1, 1});
    GjkCollisionState state;
    const MatrixF identity(true);
    state.set(&a, &b, identity, identity);
    // The two points differ by the zero vector, which has no direction; dividing it by its length
    // would give NaN.
    const float d = state.distance(identity, identity, 1e30f);
    EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(state.mDist, 0.0f);
    EXPECT_FALSE(std::isnan(state.mDistvec.x));
}

TEST(GjkCollisionState, NaNGeometryNeverGivesNaN)
{
    const float nan = std::nanf("");
    test::PointConvex a({nan, 0, 0});
    test::PointConvex b({0, 0, 0});
    GjkCollisionState state;
    const MatrixF identity(true);
    state.set(&a, &b, identity, identity);
    EXPECT_FALSE(std::isnan(state.distance(identity, identity, 1e30f)));

    test::BoxOwner box({0, 0, 0}, {nan, 1, 1});
    test::BoxOwner other({3, 0, 0}, {0.5f, 0.5f, 0.5f});
    GjkCollisionState boxes;
    boxes.set(&box.mConvex, &other.mConvex, at({0, 0, 0}), at({3, 0, 0}));
    EXPECT_FALSE(std::isnan(boxes.distance(at({0, 0, 0}), at({3, 0, 0}), 1e30f)));
}

TEST(GjkCollisionState, SwapExchangesTheConvexes)
{
    BoxPair pair(3.0f);
    pair.distance();
    // The links must trade places along with the convexes, and the vector, which runs from B to A,
    // must change sign.
    StateLink* first = pair.state.mLink[0];
    pair.state.swap();
    EXPECT_EQ(pair.state.mA, &pair.b.mConvex);
    EXPECT_EQ(pair.state.mB, &pair.a.mConvex);
    EXPECT_EQ(pair.state.mLink[1], first);
    test::expectNear(pair.state.mDistvec, VectorF(-2, 0, 0));
    pair.state.swap();
    EXPECT_EQ(pair.state.mA, &pair.a.mConvex);
    test::expectNear(pair.state.mDistvec, VectorF(2, 0, 0));
}

TEST(GjkCollisionState, RotatedBoxesMatchTheirGeometry)
{
    // Seen from b, a's nearest corner points straight at it.
    test::BoxOwner a({3, 0, 0}, {0.5f, 0.5f, 0.5f});
    test::BoxOwner b({0, 0, 0}, {0.5f, 0.5f, 0.5f});
    MatrixF rotated(Point3F(0, 0, 0.7853982f));
    rotated.setPosition(Point3F(3, 0, 0));
    a.setTransform(rotated);
    GjkCollisionState state;
    state.set(&a.mConvex, &b.mConvex, a.getTransform(), b.getTransform());
    // Turned 45 degrees about z, a reaches sqrt(0.5) = 0.707 towards b instead of 0.5, so the gap
    // is 3 - 0.5 - 0.707 = 1.793.
    EXPECT_NEAR(state.distance(a.getTransform(), b.getTransform(), 1e30f), 2.5f - std::sqrt(0.5f), 1e-3f);
}

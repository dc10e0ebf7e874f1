/*
 * Checks the view frustum and the projection helpers. The view looks along +y, with x to the right
 * and z up, and the extents are measured on the near plane. Setters change the extents and mark
 * the frustum dirty; reading a plane or calling update brings the derived planes and points up to
 * date. The later tests compare projection matrices with their formulas and send points to the
 * screen and back.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "math/mathUtils.h"
#include "math/viewFrustum.h"
#include "mathTestUtil.h"

namespace
{
constexpr float kPiF = std::numbers::pi_v<float>;

// A vertical angle of 90 degrees at near distance 1 gives a half height of tan 45 = 1, and the
// aspect ratio of 2 gives a half width of 2.
ViewFrustum standardFrustum()
{
    ViewFrustum f;
    f.setFromFov(false, kPiF / 2, 2.0f, 1.0f, 100.0f, MatrixF(true));
    return f;
}
} // namespace

TEST(ViewFrustum, SetFromFovExtents)
{
    ViewFrustum f = standardFrustum();
    EXPECT_NEAR(f.getNearTop(), 1.0f, 1e-6f);
    EXPECT_NEAR(f.getNearBottom(), -1.0f, 1e-6f);
    EXPECT_NEAR(f.getNearLeft(), -2.0f, 1e-6f);
    EXPECT_NEAR(f.getNearRight(), 2.0f, 1e-6f);
    EXPECT_NEAR(f.getFov(), kPiF / 2, 1e-6f);
    EXPECT_NEAR(f.getAspectRatio(), 2.0f, 1e-6f);
}

TEST(ViewFrustum, PlanesFaceInwardUnlessInverted)
{
    ViewFrustum f = standardFrustum();
    const Point3F inside(0, 50, 0);
    for (std::uint32_t i = 0; i < ViewFrustum::PlaneCount; ++i)
        EXPECT_GT(f.getPlane(i).distToPlane(inside), 0.0f) << i;
    // Reading the planes above has already updated the frustum, so no explicit call to update is
    // needed.
    EXPECT_FALSE(f.isDirty());
    f.setInverted(true);
    for (std::uint32_t i = 0; i < ViewFrustum::PlaneCount; ++i)
        EXPECT_LT(f.getPlane(i).distToPlane(inside), 0.0f) << i;

    ViewFrustum ortho(true, -1, 1, 1, -1, 1, 10, MatrixF(true));
    for (std::uint32_t i = 0; i < ViewFrustum::PlaneCount; ++i)
        EXPECT_GT(ortho.getPlane(i).distToPlane(Point3F(0, 5, 0)), 0.0f) << i;
    // The point is one unit past the left side at -1, so the inward plane must put it behind.
    EXPECT_LT(ortho.getPlane(ViewFrustum::PlaneLeft).distToPlane(Point3F(-2, 5, 0)), 0.0f);
}

TEST(ViewFrustum, CornersCentresAndBoundsFollowTransform)
{
    MatrixF t(true);
    t.setPosition(Point3F(10, 0, 0));
    ViewFrustum f(false, -1, 1, 1, -1, 1, 10, t);
    test::expectNear(f.getPoint(ViewFrustum::NearTopLeft), {9, 1, 1});
    // The far plane is ten times as far as the near one, so its half extents grow from 1 to 10.
    // The shift of 10 along x then puts the right side at 20.
    test::expectNear(f.getPoint(ViewFrustum::FarBottomRight), {20, 10, -10});
    test::expectNear(f.getFaceCenter(ViewFrustum::CenterNear), {10, 1, 0});
    test::expectNear(f.getFaceCenter(ViewFrustum::CenterFar), {10, 10, 0});
    // The far face is the largest, so it sets the x and z bounds: 10 - 10 to 10 + 10 and -10 to
    // 10. Only y starts at the near plane.
    EXPECT_EQ(f.getBounds(), Box3F(0, 1, -10, 20, 10, 10));
    EXPECT_EQ(f.getNumPoints(), 8u);
    EXPECT_EQ(f.getNumPlanes(), 6u);
}

TEST(ViewFrustum, EdgeTableJoinsItsPlanesCorners)
{
    ViewFrustum f = standardFrustum();
    const ViewFrustum::Edge* edges = ViewFrustum::getEdges();
    // An edge lies in both of its planes, so both of its corners must be at distance 0 from both.
    // The tolerance is wider because far corners have coordinates up to 200.
    for (std::uint32_t e = 0; e < ViewFrustum::EdgeCount; ++e)
        for (std::uint32_t p : edges[e].planes)
            for (std::uint32_t c : edges[e].corners)
                EXPECT_NEAR(f.getPlane(p).distToPlane(f.getPoint(c)), 0.0f, 1e-3f) << "edge " << e;
}

TEST(ViewFrustum, SettersAndDirtyFlag)
{
    ViewFrustum f = standardFrustum();
    f.update();
    // Setting the distances already in use must not mark the frustum dirty, as that would cause
    // needless updates.
    f.setNearFarDist(1.0f, 100.0f);
    EXPECT_FALSE(f.isDirty());
    f.setNearFarDist(2.0f, 100.0f);
    EXPECT_TRUE(f.isDirty());
    // Moving near from 1 to 2 doubles the extents, which keeps the field of view as it was.
    EXPECT_NEAR(f.getNearTop(), 2.0f, 1e-5f);
    EXPECT_NEAR(f.getFov(), kPiF / 2, 1e-5f);

    f.scaleToNearFar(4.0f, 50.0f);
    EXPECT_NEAR(f.getNearTop(), 4.0f, 1e-5f);
    EXPECT_EQ(f.getFarDist(), 50.0f);

    // The order is top, bottom, left, right, given as positive sizes. Multiplied by the near
    // distance of 2 they become 2, 4, 6 and 8, with bottom and left negated.
    const float tangents[4] = {1, 2, 3, 4};
    f.setFromTangents(false, 2.0f, 10.0f, tangents, MatrixF(true));
    EXPECT_EQ(f.getNearTop(), 2.0f);
    EXPECT_EQ(f.getNearBottom(), -4.0f);
    EXPECT_EQ(f.getNearLeft(), -6.0f);
    EXPECT_EQ(f.getNearRight(), 8.0f);
}

TEST(ViewFrustum, TilingNarrowsToTile)
{
    ViewFrustum f(false, -2, 2, 1, -1, 1, 10, MatrixF(true));
    // Two tiles per side split the width of 4 into halves, and column 1 is the right one, from 0
    // to 2. Row 0 is the lower half, so tiles count upwards.
    f.setTiling(2, Point2I(1, 0), Point2F(0, 0));
    EXPECT_EQ(f.getNearLeft(), 0.0f);
    EXPECT_EQ(f.getNearRight(), 2.0f);
    EXPECT_EQ(f.getNearBottom(), -1.0f);
    EXPECT_EQ(f.getNearTop(), 0.0f);
}

TEST(ViewFrustum, BoxOutside)
{
    ViewFrustum f = standardFrustum();
    EXPECT_FALSE(f.isBoxOutside(Box3F(-1, 90, -1, 1, 110, 1))); // straddles the far plane
    EXPECT_TRUE(f.isBoxOutside(Box3F(-1, 101, -1, 1, 110, 1)));
    EXPECT_TRUE(f.isBoxOutside(Box3F(-1, -5, -1, 1, -2, 1)));
    EXPECT_FALSE(f.isBoxOutside(Box3F(-1, 5, -1, 1, 6, 1)));
}

TEST(ViewFrustum, ProjectionMatrices)
{
    MatrixF p;
    MathUtils::makeFrustumProjection(p, -1, 1, 1, -1, 1, 100, false);
    EXPECT_EQ(p[0], 1.0f);
    EXPECT_EQ(p[5], 1.0f);
    // The matrix is stored row by row. This element is far / (near - far) and the next is near *
    // far / (near - far), which are equal here because near is 1.
    EXPECT_FLOAT_EQ(p[10], 100.0f / -99.0f);
    EXPECT_FLOAT_EQ(p[11], 100.0f / -99.0f);
    EXPECT_EQ(p[14], -1.0f);
    EXPECT_EQ(p[15], 0.0f);

    // With the rotation a view-space point ahead on y lands at depth 0..1.
    MatrixF rotated;
    MathUtils::makePerspectiveProjection(rotated, kPiF / 2, 1.0f, 1.0f, 100.0f);
    Point4F near, far;
    // After the rotation w is the distance along y, so dividing z by it gives depth 0 at the near
    // plane and 1 at the far plane.
    rotated.mul(Point4F(0, 1, 0, 1), near);
    rotated.mul(Point4F(0, 100, 0, 1), far);
    EXPECT_NEAR(near.z / near.w, 0.0f, 1e-6f);
    EXPECT_NEAR(far.z / far.w, 1.0f, 1e-5f);

    MatrixF ortho;
    MathUtils::makeOrthoProjection(ortho, -2, 2, 1, -1, 0, 10, false);
    EXPECT_EQ(ortho[0], 0.5f);
    EXPECT_EQ(ortho[3], 0.0f);
    // Depth is linear here: 1 / (near - far) = 1 / -10.
    EXPECT_EQ(ortho[10], -0.1f);
    EXPECT_EQ(ortho[15], 1.0f);

    // Takes (x, y, z) to (x, z, -y), which turns the view direction +y into -z as the projection
    // expects.
    test::expectNear(projectionRotation, test::rows({1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}),
                     1e-7f);

    ViewFrustum f = standardFrustum();
    MatrixF viaFrustum, direct;
    f.getProjectionMatrix(viaFrustum, true);
    MathUtils::makeFrustumProjection(direct, -2, 2, 1, -1, 1, 100, true);
    test::expectNear(viaFrustum, direct, 1e-6f);

    MatrixF moved, expected;
    // The near plane moves from 1 to 2, so the extents double to keep the same view. The change is
    // made on a copy, which the last check confirms.
    ViewFrustum::copyAndMoveNear(1.0f, f, moved);
    MathUtils::makeFrustumProjection(expected, -4, 4, 2, -2, 2, 100, true);
    test::expectNear(moved, expected, 1e-5f);
    EXPECT_EQ(f.getNearDist(), 1.0f);
}

TEST(ViewFrustum, ProjectAndUnproject)
{
    MatrixF proj;
    MathUtils::makePerspectiveProjection(proj, kPiF / 2, 1.0f, 1.0f, 100.0f);
    const RectI viewport(0, 0, 800, 600);
    Point3F screen;
    EXPECT_TRUE(MathUtils::projectWorldToScreen(Point3F(0, 10, 0), screen, viewport, MatrixF(true), proj));
    EXPECT_NEAR(screen.x, 400.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 300.0f, 1e-3f);
    EXPECT_FALSE(MathUtils::projectToViewport(Point3F(0, -10, 0), screen, viewport, proj)); // behind
    EXPECT_TRUE(screen.z < 0.0f || screen.z > 1.0f);
    // At distance 10 the view is only 10 wide to either side, so x = 20 misses it.
    EXPECT_FALSE(MathUtils::projectToViewport(Point3F(20, 10, 0), screen, viewport, proj)); // off to the side

    float l, r, t, b;
    MathUtils::frustumExtentsFromFov(&l, &r, &t, &b, kPiF / 2, 2.0f, 3.0f);
    EXPECT_NEAR(t, 3.0f, 1e-5f);
    EXPECT_NEAR(l, -6.0f, 1e-5f);
    // Extents that are not wanted may be passed as null.
    MathUtils::frustumExtentsFromFov(nullptr, nullptr, &t, nullptr, kPiF / 2, 2.0f, 1.0f);
    EXPECT_NEAR(t, 1.0f, 1e-6f);

    // Unprojection of the viewport centre lands on the view axis.
    MatrixF affineProj(true);
    Point3F world;
    MathUtils::unprojectScreenPoint(Point3F(400, 300, 0), world, viewport, MatrixF(true), affineProj, 1.0f,
                                    100.0f);
    EXPECT_NEAR(world.x, 0.0f, 1e-5f);
    EXPECT_NEAR(world.y, 0.0f, 1e-5f);
    EXPECT_NEAR(world.z, 100.0f, 1e-3f);
}

TEST(ViewFrustum, ProjectionOffsetWidensExtents)
{
    ViewFrustum f(false, -1, 1, 1, -1, 1, 100, MatrixF(true));
    EXPECT_FALSE(f.applyProjectionOffset());
    // A negative offset pushes the right side outwards and leaves the left where it was. Applying
    // it changes the extents, so a frustum that was just updated becomes dirty again.
    f.setProjectionOffset(Point2F(-0.1f, 0));
    f.update();
    EXPECT_TRUE(f.applyProjectionOffset());
    EXPECT_TRUE(f.isDirty());
    EXPECT_GT(f.getNearRight(), 1.0f);
    EXPECT_EQ(f.getNearLeft(), -1.0f);

    ViewFrustum ortho(true, -1, 1, 1, -1, 1, 100, MatrixF(true));
    ortho.setProjectionOffset(Point2F(0.1f, 0.1f));
    // The offset is refused for an orthographic frustum even when it is not zero.
    EXPECT_FALSE(ortho.applyProjectionOffset());
}

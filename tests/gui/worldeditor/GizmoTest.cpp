// The gizmo: snapping, which handle lies under the cursor, and what move,
// rotation and scale drags report.
#include <gtest/gtest.h>

#include <cmath>

#include "gui/worldeditor/gizmoTestSupport.h"

namespace gizmotest
{
namespace
{
// Compares each component on its own, so a failure shows which axis is off. The tolerance absorbs
// the float error of projecting a point to the screen and casting a ray back.
void expectPoint(const Point3F& actual, const Point3F& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST(GizmoSnap, SnapsToTheNearestMultipleAndHalfStepsTowardZero)
{
    // 7.5 lies exactly between 5 and 10 and goes to 5, and -7.5 goes to -5, so halves move toward
    // zero on both sides. 7.6 and -7.6 go to the farther multiple. A step of 0 means no snapping
    // and returns 3.25 unchanged.
    const struct
    {
        float value;
        float step;
        float snapped;
    } cases[] = {
        {7.5f, 5.0f, 5.0f},   {7.6f, 5.0f, 10.0f},  {-7.6f, 5.0f, -10.0f}, {-7.5f, 5.0f, -5.0f},
        {3.25f, 0.0f, 3.25f}, {12.0f, 5.0f, 10.0f}, {-0.4f, 1.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Gizmo::snapFloat(c.value, c.step), c.snapped) << c.value << " by " << c.step;
}

// Places the gizmo at the origin with unit scale and sends it mouse events built from world
// points. Tests give those points as fractions of the handle length, so they do not depend on the
// camera's distance.
class GizmoHandles : public GizmoFixture
{
protected:
    void SetUp() override
    {
        GizmoFixture::SetUp();
        if (HasFatalFailure())
            return;
        gizmo->placeAt(MatrixF(true), Point3F(0.0f, 0.0f, 0.0f), Point3F(1.0f, 1.0f, 1.0f));
        // The order matters: the frame gives the gizmo its view, updateAxisInfo works out the
        // handles from that, and only then is handleLength worth reading.
        renderFrame();
        gizmo->updateAxisInfo();
        length = gizmo->handleLength;
    }
    // Renders before the move, so a mode, flag or placement that a test has just changed is what
    // the hit test works with.
    std::int32_t pickAt(const Point3F& world)
    {
        renderFrame();
        gizmo->handleMouseMove(eventThrough(world));
        return gizmo->getSelection();
    }

    // Length of an axis handle in world units, taken once for the placement at the origin.
    float length = 0.0f;
};

TEST_F(GizmoHandles, AnAxisHandleSpansTheProfilesScreenLength)
{
    const Point3F origin = toScreen(Point3F(0.0f, 0.0f, 0.0f));
    const Point3F tip = toScreen(Point3F(length, 0.0f, 0.0f));
    // The world length is chosen so that its projection fills the profile's screenLength, 100
    // pixels by default. Half a pixel is allowed for the perspective.
    EXPECT_NEAR(tip.x - origin.x, 100.0f, 0.5f);
}

TEST_F(GizmoHandles, AHitAtTheProjectedXArrowSelectsIt)
{
    // Seven tenths of the way out is on the arrow and beyond the centre box, which would otherwise
    // win.
    const Point3F arrow = toScreen(Point3F(length * 0.7f, 0.0f, 0.0f));
    gizmo->handleMouseMove(eventAt(arrow.x, arrow.y));
    EXPECT_EQ(gizmo->getSelection(), Gizmo::AxisX);
    EXPECT_EQ(pickAt(Point3F(0.0f, 0.0f, length * 0.7f)), Gizmo::AxisZ);
    // Three handle lengths out along both axes is past every handle, so the earlier selection is
    // replaced by None.
    EXPECT_EQ(pickAt(Point3F(length * 3.0f, 0.0f, length * 3.0f)), Gizmo::None);
}

TEST_F(GizmoHandles, TheCentreBoxIsPickableInMoveAndScaleButNotInRotateByDefault)
{
    // The rings stay off: the X ring is seen edge-on through the centre.
    constexpr std::int32_t kNoRings =
        GizmoProfile::DefaultFlags &
        ~(GizmoProfile::CanRotateX | GizmoProfile::CanRotateY | GizmoProfile::CanRotateZ);
    // Each row hovers over the same point, the centre, so only mode and flags decide. Rotation
    // needs CanRotateUniform, which the default flags lack, while the bits for uniform moving and
    // scaling are among the defaults.
    const struct
    {
        GizmoMode mode;
        std::int32_t flags;
        std::int32_t picked;
    } cases[] = {
        {MoveMode, GizmoProfile::DefaultFlags, Gizmo::Centroid},
        {ScaleMode, GizmoProfile::DefaultFlags, Gizmo::Centroid},
        {RotateMode, kNoRings, Gizmo::None},
        {RotateMode, kNoRings | GizmoProfile::CanRotateUniform, Gizmo::Centroid},
        // Without the box the X arrow, which starts at the centre, is found.
        {MoveMode, GizmoProfile::DefaultFlags & ~GizmoProfile::CanTranslateUniform, Gizmo::AxisX},
    };
    for (const auto& c : cases)
    {
        profile->mode = c.mode;
        profile->flags = c.flags;
        EXPECT_EQ(pickAt(Point3F(0.0f, 0.0f, 0.0f)), c.picked) << c.mode << " " << c.flags;
    }
}

TEST_F(GizmoHandles, PlaneHandlesNeedThePlanarFlagAndBothAxes)
{
    // The middle of the XZ handle, which faces the camera.
    const Point3F onPlane(length * 0.375f, 0.0f, length * 0.375f);
    // Each of the last three rows removes one thing the handle needs. Clearing Z alone is enough
    // to lose XZ although X may still move, and clearing CanTranslate loses it with both axis bits
    // still set.
    const struct
    {
        std::int32_t flags;
        std::int32_t picked;
    } cases[] = {
        {GizmoProfile::DefaultFlags, Gizmo::PlaneXZ},
        {GizmoProfile::DefaultFlags & ~GizmoProfile::PlanarHandlesOn, Gizmo::None},
        {GizmoProfile::DefaultFlags & ~GizmoProfile::CanTranslateZ, Gizmo::None},
        {GizmoProfile::DefaultFlags & ~GizmoProfile::CanTranslate, Gizmo::None},
    };
    for (const auto& c : cases)
    {
        profile->flags = c.flags;
        EXPECT_EQ(pickAt(onPlane), c.picked) << c.flags;
    }
}

TEST_F(GizmoHandles, TheNoneModeReportsNoSelectionWhateverWasPicked)
{
    EXPECT_EQ(pickAt(Point3F(length * 0.7f, 0.0f, 0.0f)), Gizmo::AxisX);
    profile->mode = NoneMode;
    EXPECT_EQ(gizmo->getSelection(), Gizmo::None);
    // The getter hides the pick while the mode is None. The stored value stays, since no mouse
    // event has come in to make the gizmo take up the new mode.
    EXPECT_EQ(gizmo->selection, Gizmo::AxisX);
}

TEST_F(GizmoHandles, ScaleAlignsWithTheObjectWhateverTheProfileSays)
{
    profile->alignment = World;
    EXPECT_EQ(gizmo->getAlignment(), World);
    profile->mode = ScaleMode;
    // Scale mode overrides the profile's World setting, which itself is left as it was.
    EXPECT_EQ(gizmo->getAlignment(), Object);
}

TEST_F(GizmoHandles, PlacementWaitsForTheEndOfADrag)
{
    // The move picks the arrow and the press then begins the drag with that selection, so both
    // events are needed, in this order.
    gizmo->handleMouseMove(eventThrough(Point3F(length * 0.7f, 0.0f, 0.0f)));
    gizmo->handleMouseDown(eventThrough(Point3F(length * 0.7f, 0.0f, 0.0f)));
    ASSERT_TRUE(gizmo->mouseDown);
    MatrixF elsewhere(true);
    elsewhere.setPosition(Point3F(5.0f, 5.0f, 5.0f));
    // During the drag the call changes neither place nor scale. The same call after the release
    // takes effect, so callers may go on placing the gizmo every frame.
    gizmo->placeAt(elsewhere, Point3F(5.0f, 5.0f, 5.0f), Point3F(2.0f, 2.0f, 2.0f));
    expectPoint(gizmo->transform.getPosition(), Point3F(0.0f, 0.0f, 0.0f));
    expectPoint(gizmo->scale, Point3F(1.0f, 1.0f, 1.0f));
    gizmo->handleMouseUp(eventThrough(Point3F(length * 0.7f, 0.0f, 0.0f)));
    gizmo->placeAt(elsewhere, Point3F(5.0f, 5.0f, 5.0f), Point3F(2.0f, 2.0f, 2.0f));
    expectPoint(gizmo->transform.getPosition(), Point3F(5.0f, 5.0f, 5.0f));
}

TEST_F(GizmoHandles, AMoveDragAlongXFollowsTheCursorAndSnapsToTheGrid)
{
    const Point3F grab(length * 0.7f, 0.0f, 0.0f);
    gizmo->handleMouseMove(eventThrough(grab));
    gizmo->handleMouseDown(eventThrough(grab));
    // The travel counts from the grabbed point: 2 units along X give a position delta of 2,
    // however far out on the arrow the grab was.
    gizmo->handleMouseDrag(eventThrough(grab + Point3F(2.0f, 0.0f, 0.0f)));
    expectPoint(gizmo->deltaPosition, Point3F(2.0f, 0.0f, 0.0f));
    expectPoint(gizmo->objectTransform.getPosition(), Point3F(2.0f, 0.0f, 0.0f));
    EXPECT_TRUE(gizmo->dirty);
    gizmo->handleMouseUp(eventThrough(grab));
    // The offset belongs to one drag and is cleared by the release, so the next drag starts from
    // zero.
    expectPoint(gizmo->totalOffset, Point3F(0.0f, 0.0f, 0.0f));

    profile->snapToGrid = true;
    // The first drag left the gizmo at x = 2, so it is put back, and rendered again, before the
    // same grab point is used.
    gizmo->placeAt(MatrixF(true), Point3F(0.0f, 0.0f, 0.0f), Point3F(1.0f, 1.0f, 1.0f));
    renderFrame();
    gizmo->handleMouseMove(eventThrough(grab));
    gizmo->handleMouseDown(eventThrough(grab));
    gizmo->handleMouseDrag(eventThrough(Point3F(7.6f, 0.0f, 0.0f)));
    // The grid step is at its default of 10, so the gizmo comes to rest on the multiple 10 and not
    // at a position in between.
    expectPoint(gizmo->transform.getPosition(), Point3F(10.0f, 0.0f, 0.0f));
}

TEST_F(GizmoHandles, AScaleDragAlongXGrowsAndClampsTheScale)
{
    profile->mode = ScaleMode;
    const Point3F grab(length * 0.7f, 0.0f, 0.0f);
    EXPECT_EQ(pickAt(grab), Gizmo::AxisX);
    gizmo->handleMouseDown(eventThrough(grab));
    gizmo->handleMouseDrag(eventThrough(grab + Point3F(1.0f, 0.0f, 0.0f)));
    // One unit of travel times the default scaleScalar of 0.8 adds 0.8, so the X scale goes from 1
    // to 1.8 and the other axes stay.
    expectPoint(gizmo->scale, Point3F(1.8f, 1.0f, 1.0f));
    expectPoint(gizmo->deltaScale, Point3F(0.8f, 0.0f, 0.0f));
    expectPoint(gizmo->deltaPosition, Point3F(0.0f, 0.0f, 0.0f));

    // The scale is put back to 1 while the button is still down, so the next event is again judged
    // from a scale of 1.
    gizmo->scale.set(1.0f, 1.0f, 1.0f);
    gizmo->handleMouseDrag(eventThrough(grab - Point3F(2.0f, 0.0f, 0.0f)));
    // Measured from the grab: -2 * 0.8 = -1.6. Counting from the previous event, which stood at
    // +1, would give -3 * 0.8 = -2.4.
    expectPoint(gizmo->deltaScale, Point3F(-1.6f, 0.0f, 0.0f));
    // 1 - 1.6 = -0.6 would turn the object inside out, so the scale stops at 0.01. The reported
    // delta above keeps its full, unclamped size.
    expectPoint(gizmo->scale, Point3F(0.01f, 1.0f, 1.0f));
    expectPoint(gizmo->scaleOffset, Point3F(-2.0f, 0.0f, 0.0f));
}

TEST_F(GizmoHandles, PlaneCentreAndUniformScaleDragsScaleTheirAxes)
{
    // The camera looks along +Y: the XZ plane handle faces it, and the
    // centre box's sign follows the camera's up axis (+Z).
    const float s = length * 0.5f;
    // Moving by 1 on both X and Z covers sqrt(2), about 1.414, along the diagonal. Times 0.8 that
    // adds about 1.131, so both axes reach about 2.131. The inward case covers half of that the
    // other way and ends near 0.434.
    const float root2 = std::sqrt(2.0f);
    const struct
    {
        const char* name;
        Point3F grab;
        // PlaneXY + 1 is the XZ plane: the grab at 0.75 * s is 0.375 * length, the point that the
        // plane handle test picks as PlaneXZ.
        std::int32_t handle;
        // Goes to uniformScaleAllAxes. With it on, a drag of the X box alone scales all three axes
        // by the same amount.
        bool uniform;
        Point3F to;
        Point3F scale;
        // The off-diagonal case has a wider tolerance, as its expected 1.555 is a rounded figure
        // and not an exact expression like the others.
        float tolerance = 1e-3f;
    } cases[] = {
        {"xz plane outward",
         {0.75f * s, 0.0f, 0.75f * s},
         Gizmo::PlaneXY + 1,
         false,
         {0.75f * s + 1.0f, 0.0f, 0.75f * s + 1.0f},
         {1.0f + 0.8f * root2, 1.0f, 1.0f + 0.8f * root2}},
        {"xz plane inward",
         {0.75f * s, 0.0f, 0.75f * s},
         Gizmo::PlaneXY + 1,
         false,
         {0.75f * s - 0.5f, 0.0f, 0.75f * s - 0.5f},
         {1.0f - 0.4f * root2, 1.0f, 1.0f - 0.4f * root2}},
        // Off the diagonal the cursor counts by the diagonal's point nearest
        // its ray (about 0.69 along it), not by its distance in the plane
        // (1, which would scale by 1.8).
        {"xz plane off the diagonal",
         {0.75f * s, 0.0f, 0.75f * s},
         Gizmo::PlaneXY + 1,
         false,
         {0.75f * s + 1.0f, 0.0f, 0.75f * s},
         {1.555f, 1.0f, 1.555f},
         5e-3f},
        {"centre up", {0.0f, 0.0f, 0.0f}, Gizmo::Centroid, false, {0.0f, 0.0f, 1.0f}, {1.8f, 1.8f, 1.8f}},
        {"centre down", {0.0f, 0.0f, 0.0f}, Gizmo::Centroid, false, {0.0f, 0.0f, -0.5f}, {0.6f, 0.6f, 0.6f}},
        {"x box, all axes",
         {length * 0.7f, 0.0f, 0.0f},
         Gizmo::AxisX,
         true,
         {length * 0.7f + 1.0f, 0.0f, 0.0f},
         {1.8f, 1.8f, 1.8f}},
    };
    profile->mode = ScaleMode;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        profile->uniformScaleAllAxes = c.uniform;
        // The previous case left its scale behind, so every round starts again from 1.
        gizmo->placeAt(MatrixF(true), Point3F(0.0f, 0.0f, 0.0f), Point3F(1.0f, 1.0f, 1.0f));
        // Fatal, because a drag on another handle would make every check after it meaningless.
        ASSERT_EQ(pickAt(c.grab), c.handle);
        gizmo->handleMouseDown(eventThrough(c.grab));
        gizmo->handleMouseDrag(eventThrough(c.to));
        expectPoint(gizmo->scale, c.scale, c.tolerance);
        // Each drag starts at a scale of 1, so the delta is the new scale less 1 on each axis.
        expectPoint(gizmo->deltaScale, c.scale - Point3F(1.0f, 1.0f, 1.0f), c.tolerance);
        expectPoint(gizmo->deltaPosition, Point3F(0.0f, 0.0f, 0.0f));
        EXPECT_TRUE(gizmo->dirty);
        gizmo->handleMouseUp(eventThrough(c.to));
        expectPoint(gizmo->scaleOffset, Point3F(0.0f, 0.0f, 0.0f));
        // The release does not clear dirty. The test does so itself, so that the next round's
        // check can be met only by its own drag.
        gizmo->dirty = false;
    }
}

TEST_F(GizmoHandles, OnlyTheHalfOfARingThatFacesTheViewerCanBeGrabbed)
{
    // The Z ring tilted a quarter about X: seen from the camera its near and
    // far halves lie apart on screen, one above the other.
    profile->mode = RotateMode;
    // With object alignment the rings take the axes of the matrix given to placeAt, so the Z ring
    // is tilted along with it.
    profile->alignment = Object;
    // Only the Z ring is enabled. Another ring or the centre box crossing the same screen point
    // could otherwise be picked and upset the result.
    profile->flags = GizmoProfile::CanRotate | GizmoProfile::CanRotateZ;
    const MatrixF tilt(Point3F(kPi / 4.0f, 0.0f, 0.0f));
    gizmo->placeAt(tilt, Point3F(0.0f, 0.0f, 0.0f), Point3F(1.0f, 1.0f, 1.0f));
    // The rings have half the length of an axis handle as their radius.
    const float r = length * 0.5f;
    std::int32_t nearCount = 0;
    // The angles of 60 and 120 degrees, each with both signs, put two points on either half. They
    // keep away from 0 and 180 degrees, where the ring passes from the near half to the far one
    // and y is 0.
    for (const float a : {kPi / 3.0f, -kPi / 3.0f, 2.0f * kPi / 3.0f, -2.0f * kPi / 3.0f})
    {
        Point3F onRing(r * std::cos(a), r * std::sin(a), 0.0f);
        // Transforms the point in place, so onRing is in world space from here on.
        tilt.mulP(onRing);
        // The camera stands on -Y: the near half has y below 0.
        const bool nearHalf = onRing.y < 0.0f;
        nearCount += nearHalf ? 1 : 0;
        EXPECT_EQ(pickAt(onRing), nearHalf ? Gizmo::AxisZ : Gizmo::None) << a;
    }
    // Shows that both halves were really tried; with all points on one side the loop would prove
    // only half the rule.
    EXPECT_EQ(nearCount, 2);
}

TEST_F(GizmoHandles, ARotationDragAlongTheRingTangentTurnsBackward)
{
    profile->mode = RotateMode;
    renderFrame();
    // The plain turn of -0.8 radians is about -45.8 degrees. With Shift it goes to the nearest
    // multiple of the default rotationSnap of 15 degrees, which is -45.
    const struct
    {
        std::uint8_t modifier;
        float angle;
    } cases[] = {{0, -0.8f}, {Editor3DMouseEvent::ShiftBits, -45.0f * kPi / 180.0f}};
    for (const auto& c : cases)
    {
        gizmo->handleMouseDown(eventAt(400.0f, 300.0f));
        // The Z ring as the hit test leaves it grabbed.
        gizmo->selection = Gizmo::AxisZ;
        // Grab point and tangent are in screen pixels. Setting them by hand after the press makes
        // the turn depend only on the cursor's travel, here 50 pixels straight along the tangent;
        // the positive direction gives a negative angle.
        gizmo->grabPoint.set(400.0f, 300.0f, 0.0f);
        gizmo->grabTangent.set(1.0f, 0.0f, 0.0f);
        gizmo->handleMouseDrag(eventAt(450.0f, 300.0f, c.modifier));
        EXPECT_NEAR(gizmo->currentAngle, c.angle, 1e-4f) << int(c.modifier);
        EXPECT_NEAR(gizmo->currentRotation.z, c.angle, 1e-4f);
        EXPECT_TRUE(gizmo->dirty);
        gizmo->handleMouseUp(eventAt(450.0f, 300.0f));
        gizmo->dirty = false;
    }
}

TEST_F(GizmoHandles, TheCentreOfTheRotationHandlesTurnsNothing)
{
    profile->mode = RotateMode;
    // No single ring is enabled, so the centre box is the only thing to pick at this point.
    profile->flags = GizmoProfile::CanRotate | GizmoProfile::CanRotateUniform;
    EXPECT_EQ(pickAt(Point3F(0.0f, 0.0f, 0.0f)), Gizmo::Centroid);
    gizmo->handleMouseDown(eventAt(400.0f, 300.0f));
    gizmo->handleMouseDrag(eventAt(450.0f, 300.0f));
    // The box can be grabbed, but the same 50 pixel drag that turns a ring neither marks the gizmo
    // dirty nor builds up an angle.
    EXPECT_FALSE(gizmo->dirty);
    EXPECT_FLOAT_EQ(gizmo->currentAngle, 0.0f);
}

TEST_F(GizmoHandles, AWorldRingTurnsAboutTheWorldAxisAndReportsTheTurnInTheObjectsFrame)
{
    // The object stands a quarter turn about Z: one of its own axes lies
    // along world X, the X ring's axis in world alignment.
    MatrixF object(Point3F(0.0f, 0.0f, kPi / 2.0f));
    object.setPosition(Point3F(1.0f, 2.0f, 3.0f));
    // Searches for the column instead of assuming it, and compares the absolute value, since the
    // axis may point along world X either way.
    std::int32_t alongWorldX = -1;
    for (std::int32_t c = 0; c < 3; ++c)
        if (std::fabs(object.getColumn3F(c).x) > 0.99f)
            alongWorldX = c;
    // The table below uses the index, and a failed search would leave -1 in it, so the test stops
    // here if the matrix is not as expected.
    ASSERT_EQ(alongWorldX, 1);
    // In world alignment the X ring turns about world X, which is the object's own Y, so column 1
    // stays and the turn is reported in y. In object alignment it turns about the object's X,
    // hence column 0 and component x.
    const struct
    {
        GizmoAlignment alignment;
        std::int32_t unturnedColumn; // the object axis the X ring turns about
        std::int32_t turnComponent;  // the one component of the reported turn
    } cases[] = {{World, alongWorldX, alongWorldX}, {Object, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.alignment == World ? "world" : "object");
        profile->mode = RotateMode;
        profile->alignment = c.alignment;
        gizmo->placeAt(object, object.getPosition(), Point3F(1.0f, 1.0f, 1.0f));
        renderFrame();
        gizmo->handleMouseDown(eventAt(400.0f, 300.0f));
        // The handle and its grab data are set by hand after the press, as in the tangent test, so
        // both alignments get the same 50 pixel drag.
        gizmo->selection = Gizmo::AxisX;
        gizmo->grabPoint.set(400.0f, 300.0f, 0.0f);
        gizmo->grabTangent.set(1.0f, 0.0f, 0.0f);
        // A change of alignment waits for the end of the drag.
        profile->alignment = c.alignment == World ? Object : World;
        gizmo->handleMouseDrag(eventAt(450.0f, 300.0f));
        EXPECT_EQ(gizmo->alignment, c.alignment);
        // Put back before the release, so that the end of the drag does not also bring a change of
        // alignment and blur the checks that follow it.
        profile->alignment = c.alignment;

        const MatrixF& turned = gizmo->objectTransform;
        expectPoint(turned.getColumn3F(c.unturnedColumn), object.getColumn3F(c.unturnedColumn));
        // The column on the turning axis must stay, so another one shows that a turn took place.
        // At 0.8 radians its dot product with the old direction is cos 0.8, about 0.697, well
        // below 0.9; no turn would give 1.
        EXPECT_LT(mDot(turned.getColumn3F((c.unturnedColumn + 1) % 3),
                       object.getColumn3F((c.unturnedColumn + 1) % 3)),
                  0.9f);
        expectPoint(turned.getPosition(), Point3F(1.0f, 2.0f, 3.0f));
        Point3F expectedTurn(0.0f, 0.0f, 0.0f);
        // Copies the reported component, sign included, so the comparison tests only that the
        // other two are zero. The size is checked separately against 0.8.
        expectedTurn[c.turnComponent] = gizmo->deltaRotation[c.turnComponent];
        expectPoint(gizmo->deltaRotation, expectedTurn);
        EXPECT_NEAR(std::fabs(gizmo->deltaRotation[c.turnComponent]), 0.8f, 1e-3f);
        // The step's turn, applied in the object's frame, gives the new transform.
        MatrixF applied;
        // The turn stands on the right of the product, which applies it in the object's frame. On
        // the left it would turn about the world's axes and, in the world case, give a different
        // matrix.
        applied.mul(object, MatrixF(gizmo->deltaRotation));
        for (std::int32_t axis = 0; axis < 3; ++axis)
            expectPoint(applied.getColumn3F(axis), turned.getColumn3F(axis));

        gizmo->handleMouseUp(eventAt(450.0f, 300.0f));
        // World handles go back to the world axes; object handles keep the turn.
        const bool reset = gizmo->transform.getColumn3F(1).y > 0.999f;
        // Column 1 starts along world X, so its y is near 0 while the object's axes are kept. It
        // reaches 1 only when the gizmo has gone back to the world's axes.
        EXPECT_EQ(reset, c.alignment == World);
        expectPoint(gizmo->transform.getPosition(), Point3F(1.0f, 2.0f, 3.0f));
        gizmo->dirty = false;
    }
}

TEST_F(GizmoHandles, SwitchingAlignmentCarriesTheObjectsAxesBetweenGizmoAndObjectMatrix)
{
    MatrixF object(Point3F(0.0f, 0.0f, kPi / 2.0f));
    object.setPosition(Point3F(1.0f, 2.0f, 3.0f));
    profile->alignment = World;
    gizmo->placeAt(object, object.getPosition(), Point3F(1.0f, 1.0f, 1.0f));
    // The gizmo shows the world's axes even though the object is turned; the object's own axes are
    // then held in objectMatrix.
    expectPoint(gizmo->transform.getColumn3F(0), Point3F(1.0f, 0.0f, 0.0f));

    // To the object's axes: the gizmo takes them, keeping its place.
    profile->alignment = Object;
    // Changing the profile does nothing by itself; the next mouse event takes it up. The cursor is
    // in the corner of the view, away from the gizmo.
    gizmo->handleMouseMove(eventAt(0.0f, 0.0f));
    EXPECT_EQ(gizmo->alignment, Object);
    for (std::int32_t axis = 0; axis < 3; ++axis)
    {
        expectPoint(gizmo->transform.getColumn3F(axis), object.getColumn3F(axis));
        Point3F unit(0.0f, 0.0f, 0.0f);
        unit[axis] = 1.0f;
        // The rotation has moved into the gizmo's transform, so the object matrix is left with
        // unit axes. Keeping it in both would apply it twice when the two are combined.
        expectPoint(gizmo->objectMatrix.getColumn3F(axis), unit);
    }
    expectPoint(gizmo->transform.getPosition(), Point3F(1.0f, 2.0f, 3.0f));
    // Unlike the axes, the position is held by both matrices and survives the switch in each.
    expectPoint(gizmo->objectMatrix.getPosition(), Point3F(1.0f, 2.0f, 3.0f));

    // And back: the object matrix holds them again, the gizmo the world's.
    profile->alignment = World;
    gizmo->handleMouseMove(eventAt(0.0f, 0.0f));
    EXPECT_EQ(gizmo->alignment, World);
    for (std::int32_t axis = 0; axis < 3; ++axis)
    {
        // The axes come back as they were before the first switch, so changing there and back
        // loses nothing.
        expectPoint(gizmo->objectMatrix.getColumn3F(axis), object.getColumn3F(axis));
        Point3F unit(0.0f, 0.0f, 0.0f);
        unit[axis] = 1.0f;
        expectPoint(gizmo->transform.getColumn3F(axis), unit);
    }
    expectPoint(gizmo->transform.getPosition(), Point3F(1.0f, 2.0f, 3.0f));
}

// Uses the base fixture, because GizmoHandles renders during SetUp and would already have given
// the gizmo its view.
TEST_F(GizmoFixture, NothingCanBePickedBeforeTheFirstRender)
{
    gizmo->placeAt(MatrixF(true), Point3F(0.0f, 0.0f, 0.0f), Point3F(1.0f, 1.0f, 1.0f));
    // The device already shows the gizmo, but the gizmo has not seen it.
    device.setViewport(RectI(0, 0, 800, 600));
    // Starts from a stale selection, so that None afterwards shows that the event cleared it and
    // did not merely leave it empty.
    gizmo->selection = Gizmo::AxisY;
    gizmo->handleMouseMove(eventAt(400.0f, 300.0f));
    EXPECT_EQ(gizmo->getSelection(), Gizmo::None);
    // One rendered frame is the only difference between the failed pick and the successful one
    // below, both at the centre.
    renderFrame();
    const Editor3DMouseEvent centre = eventThrough(Point3F(0.0f, 0.0f, 0.0f));
    gizmo->handleMouseMove(centre);
    EXPECT_EQ(gizmo->getSelection(), Gizmo::Centroid)
        << centre.vec.x << " " << centre.vec.y << " " << centre.vec.z;
}

TEST_F(GizmoFixture, AModeChangeEndsADragAndForgetsTheHandle)
{
    gizmo->placeAt(MatrixF(true), Point3F(0.0f, 0.0f, 0.0f), Point3F(1.0f, 1.0f, 1.0f));
    renderFrame();
    gizmo->handleMouseMove(eventAt(400.0f, 300.0f));
    // The press on the centre begins a real drag, so the mode change that follows falls in the
    // middle of it.
    gizmo->handleMouseDown(eventAt(400.0f, 300.0f));
    ASSERT_TRUE(gizmo->mouseDown);
    profile->mode = ScaleMode;
    // The drag event is where the gizmo notices the profile's new mode. It takes the mode, drops
    // the handle and ends the drag, and the 20 pixels of travel are not applied, so nothing is
    // marked dirty.
    gizmo->handleMouseDrag(eventAt(420.0f, 300.0f));
    EXPECT_FALSE(gizmo->mouseDown);
    EXPECT_EQ(gizmo->mode, ScaleMode);
    EXPECT_EQ(gizmo->selection, Gizmo::None);
    EXPECT_FALSE(gizmo->dirty);
}

TEST_F(GizmoFixture, RegistrationNeedsAProfile)
{
    // No profile is assigned, and that alone must make addToSim report failure.
    Gizmo orphan;
    EXPECT_FALSE(orphan.addToSim());
}
} // namespace gizmotest

// The convex editor's operations on a shape: surfaces in world space, face
// outlines, dropping surfaces without a face, fitting the planes to a size,
// drawing face edges and moving the origin into the solid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "math/mQuat.h"
#include "qnr/level/convexShapeFixture.h"

namespace
{
using ConvexShapeEditTest = test::ConvexShapeWorld;

// The default cube's surfaces as text, and planes that lie wholly outside it.
const std::string kCubeTop = "0 0 0 1 0 0 0.5";
// The text is a quaternion as x, y, z, w and then a position. The quaternion 0 1 0 0 is a half
// turn about y, which points the surface's z axis down, and the position puts the plane at z =
// -0.5.
const std::string kCubeBottom = "0 1 0 0 0 0 -0.5";
// Faces up like the cube's top but lies at z = 5, far above the solid's 0.5, so no corner touches
// it and it gets no face.
const std::string kOutsideAbove = "0 0 0 1 0 0 5";
const std::string kOutsideBelow = "0 1 0 0 0 0 -7";

// The tolerance applies to each coordinate separately, not to the distance between the points.
void expectNear(const Point3F& a, const Point3F& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

/// The unit cube's six surfaces as a default shape holds them after registering.
std::vector<std::string> cubeSurfaceTexts()
{
    // Registering is what gives the shape its default surfaces, so they are read after it.
    ConvexShape cube;
    EXPECT_TRUE(cube.addToSim());
    std::vector<std::string> texts;
    for (const MatrixF& surface : cube.surfaces)
    {
        const QuaternionF q(surface);
        const Point3F p = surface.getPosition();
        // A number printed with %g takes at most 13 characters here, so seven of them with spaces
        // and the terminator fit easily.
        char text[256];
        std::snprintf(text, sizeof(text), "%g %g %g %g %g %g %g", double(q.x), double(q.y), double(q.z),
                      double(q.w), double(p.x), double(p.y), double(p.z));
        texts.push_back(text);
    }
    return texts;
}
} // namespace

TEST_F(ConvexShapeEditTest, SurfaceWorldTransformsLeaveTheScaleOut)
{
    ConvexShape* cube = addShape();
    EXPECT_EQ(cube->getSurfaceWorldTransform(-1), MatrixF(true));
    // Valid indices run from 0 to 5. Both -1 and 6, the first one past the end, give the identity.
    EXPECT_EQ(cube->getSurfaceWorldTransform(std::int32_t(cube->surfaces.size())), MatrixF(true));
    EXPECT_EQ(cube->getSurfaceWorldTransform(0), cube->surfaces[0]);
    EXPECT_EQ(cube->getSurfaceWorldTransform(0).getPosition(), Point3F(0, 0, 0.5f));

    MatrixF placed(true);
    placed.setPosition(Point3F(1, 2, 3));
    cube->setTransform(placed);
    cube->setScale(Point3F(2, 2, 2));
    // The position is 3 + 0.5 = 3.5. Had the scale of 2 been applied to the offset, it would be 4.
    expectNear(cube->getSurfaceWorldTransform(0).getPosition(), Point3F(1, 2, 3.5f));
    expectNear(cube->getSurfaceWorldTransform(0).getColumn3F(2), Point3F(0, 0, 1));
    cube->deleteObject();
}

TEST_F(ConvexShapeEditTest, AFaceOutlineIsClosed)
{
    ConvexShape* cube = addShape();
    Vector<Point3F> outline;
    cube->getSurfaceOutline(0, outline);
    // Four corners, and the first one again to close the loop.
    ASSERT_EQ(outline.size(), 5u);
    EXPECT_EQ(outline[4], outline[0]);
    for (const Point3F& p : outline)
        EXPECT_FLOAT_EQ(p.z, 0.5f);
    // Appended to what the list held; nothing for indices without a face.
    cube->getSurfaceOutline(1, outline);
    // The second face adds its five points after the five already there.
    EXPECT_EQ(outline.size(), 10u);
    for (std::int32_t index : {-1, 6, 99})
    {
        Vector<Point3F> none;
        cube->getSurfaceOutline(index, none);
        EXPECT_TRUE(none.empty()) << index;
    }
    cube->deleteObject();
}

TEST_F(ConvexShapeEditTest, SurfacesWithoutAFaceAreRemovedHighestFirst)
{
    const std::vector<std::string> cube = cubeSurfaceTexts();
    ASSERT_EQ(cube.size(), 6u);
    // In the last case the two foreign planes are at 2 and 5 and are reported as 5, 2. Removing
    // from the top down keeps the lower indices valid: taking out 5 does not move 2, whereas
    // taking out 2 first would turn 5 into 4.
    const struct
    {
        std::vector<std::string> surfaces;
        std::vector<std::uint32_t> removed;
    } cases[] = {
        {cube, {}},
        {{cube[0], cube[1], cube[2], cube[3], cube[4], cube[5], kOutsideAbove}, {6}},
        {{cube[0], cube[1], kOutsideAbove, cube[2], cube[3], kOutsideBelow, cube[4], cube[5]}, {5, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.surfaces.size());
        ConvexShape* shape = addShape(c.surfaces);
        // The geometry already passes over planes that touch nothing, so there are six faces even
        // while the shape holds eight surfaces.
        ASSERT_EQ(shape->geometry.faces.size(), 6u);
        Vector<std::uint32_t> removed;
        // A leftover entry shows that the call clears the list first, unlike getSurfaceOutline,
        // which appends.
        removed.push_back(77);
        shape->removeUnusedSurfaces(removed);
        EXPECT_EQ(std::vector<std::uint32_t>(removed.begin(), removed.end()), c.removed);
        ASSERT_EQ(shape->surfaces.size(), 6u);
        // Surfaces and planes are matched by index, so both have to shrink together.
        ASSERT_EQ(shape->planes.size(), 6u);
        // The remaining surfaces are the cube's, in its order.
        const Point3F normals[6] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
        for (std::uint32_t i = 0; i < 6; ++i)
            expectNear(shape->planes[i].getNormal(), normals[i]);
        shape->deleteObject();
    }
}

TEST_F(ConvexShapeEditTest, ResizingPutsThePlanesAtHalfTheSize)
{
    ConvexShape* cube = addShape();
    cube->resizeSurfacePlanes(Point3F(2, 4, 6));
    // The box and the planes are checked after this rebuild, which derives them from the moved
    // surfaces.
    cube->rebuildGeometry(true);
    EXPECT_EQ(cube->getObjBox(), Box3F(-1, -2, -3, 1, 2, 3));
    const Point3F middles[6] = {{0, 0, 3}, {0, 0, -3}, {0, 2, 0}, {0, -2, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        expectNear(cube->surfaces[i].getPosition(), middles[i]);
        // Normals point outwards, so d is minus the distance from the origin: the top at z = 3 has
        // d = -3.
        EXPECT_NEAR(cube->planes[i].d, -middles[i].length(), 1e-5f);
    }
    cube->deleteObject();
}

TEST_F(ConvexShapeEditTest, FaceEdgesDrawAsLinesForOneFaceOrAll)
{
    ConvexShape* cube = addShape();
    // Face -1 stands for the whole shape and gives six draws, one for each face. Other values
    // without a face, here 6 and -2, draw nothing.
    const struct
    {
        std::int32_t face;
        std::size_t draws;
    } cases[] = {{6, 0}, {-2, 0}, {0, 1}, {-1, 6}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.face);
        // The device keeps adding to its record, so it is emptied to count this case's draws
        // alone.
        mDevice.draws.clear();
        const MatrixF projection = mDevice.getProjectionMatrix();
        cube->drawFaceEdges(c.face, ColorI(10, 20, 30, 40));
        ASSERT_EQ(mDevice.draws.size(), c.draws);
        for (const auto& draw : mDevice.draws)
        {
            EXPECT_EQ(draw.type, GFXLineList);
            // A square has four edges, and a line list takes two vertices for each, which is why
            // eight are needed below.
            EXPECT_EQ(draw.primitiveCount, 4u);
            ASSERT_GE(draw.vertices.size(), 8u);
            EXPECT_EQ(draw.vertices[0].color[3], 40);
        }
        // The device's transforms are as they were.
        EXPECT_EQ(mDevice.getProjectionMatrix(), projection);
    }
    cube->deleteObject();
}

TEST_F(ConvexShapeEditTest, MovingTheOriginToTheCentreLeavesTheSolidInPlace)
{
    ConvexShape* shape = addShape();
    // Shifts the solid by one unit inside its own space, so that its centre is at (1, 0, 0) while
    // the object's origin stays where it was.
    for (MatrixF& surface : shape->surfaces)
        surface.setPosition(surface.getPosition() + Point3F(1, 0, 0));
    shape->rebuildGeometry(true);
    MatrixF placed(true);
    // A quarter turn about z together with the scale of 2 makes a move in object space differ from
    // the same move in the world, so mixing up the two spaces would show.
    placed.set(Point3F(0, 0, std::numbers::pi_v<float> / 2), Point3F(5, 0, 0));
    shape->setTransform(placed);
    shape->setScale(Point3F(2, 2, 2));
    const Box3F before = shape->getWorldBox();
    MatrixF scaled = placed;
    scaled.scale(Point3F(2, 2, 2));
    Point3F expectedPosition;
    scaled.mulP(Point3F(1, 0, 0), expectedPosition);
    // A copy, because the call below changes the shape's surfaces in place.
    const Vector<MatrixF> surfaces = shape->surfaces;

    shape->moveOriginToCentre();
    // In object space the surfaces go back by (1, 0, 0), which cancels the shift made above.
    for (std::uint32_t i = 0; i < surfaces.size(); ++i)
        expectNear(shape->surfaces[i].getPosition(), surfaces[i].getPosition() - Point3F(1, 0, 0));
    // The object moved by the world image of (1, 0, 0): turned and doubled.
    expectNear(shape->getPosition(), expectedPosition);
    EXPECT_NEAR((expectedPosition - Point3F(5, 0, 0)).length(), 2.0f, 1e-5f);
    // The surfaces' step back and the object's step forward cancel out in the world, so the solid
    // stays where it was.
    expectNear(shape->getWorldBox().minExtents, before.minExtents);
    expectNear(shape->getWorldBox().maxExtents, before.maxExtents);
    // The box is now centred on the origin and has the unit cube's size, since the scale is not
    // part of it.
    EXPECT_EQ(shape->getObjBox(), Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));

    // Without geometry nothing moves.
    ConvexShape empty;
    empty.moveOriginToCentre();
    EXPECT_EQ(empty.getPosition(), Point3F(0, 0, 0));
    shape->deleteObject();
}

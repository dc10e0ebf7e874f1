// What the convex editor does to a shape: surfaces in world space, face
// outlines and edges for drawing, dropping surfaces that make no face,
// fitting the planes to a size and moving the origin into the solid.
#include <algorithm>
#include <cmath>

#include "gfx/gfxDevice.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/immediatePrim.h"
#include "math/viewFrustum.h"
#include "qnr/level/convexShape.h"

// Ties together three sets of data: surfaces as object-space matrices, planes, and geometry whose
// faces name a surface by index. The reading methods look points up through the faces and leave
// the shape alone. The editing methods change surfaces and planes, and of these moveOriginToCentre
// rebuilds the geometry itself; after the others the faces keep their former points and surface
// indices until a rebuild. An index out of range yields the identity matrix here.
MatrixF ConvexShape::getSurfaceWorldTransform(std::int32_t index) const
{
    if (index < 0 || std::uint32_t(index) >= surfaces.size())
        return MatrixF(true);
    return getTransform() * surfaces[std::uint32_t(index)];
}

void ConvexShape::getSurfaceOutline(std::int32_t index, Vector<Point3F>& points) const
{
    if (index < 0 || std::uint32_t(index) >= surfaces.size() || geometry.points.empty())
        return;
    for (const ConvexShapeFace& face : geometry.faces)
    {
        if (face.surfaceIndex != index)
            continue;
        if (face.winding.empty())
            return;
        // A winding entry indexes face.points, which in turn indexes geometry.points. Points are
        // appended without clearing the vector, and the first is repeated to close the loop, so
        // four winding entries add five points.
        for (std::uint32_t w : face.winding)
            points.push_back(geometry.points[face.points[w]]);
        points.push_back(geometry.points[face.points[face.winding[0]]]);
        return;
    }
}

void ConvexShape::removeUnusedSurfaces(Vector<std::uint32_t>& removed)
{
    removed.clear();
    Vector<bool> used;
    used.setSize(planes.size());
    std::fill(used.begin(), used.end(), false);
    for (const ConvexShapeFace& face : geometry.faces)
        if (face.area > 0.001f && face.surfaceIndex >= 0 && std::uint32_t(face.surfaceIndex) < used.size())
            used[std::uint32_t(face.surfaceIndex)] = true;
    // Counting down makes the list descending: with five planes and faces on 0, 2 and 3 it becomes
    // 4, 1. Erasing 1 first would shift plane 4 into slot 3.
    for (std::uint32_t i = used.size(); i-- > 0;)
        if (!used[i])
            removed.push_back(i);
    // Highest first, so each removal leaves the indices still to go in place.
    for (std::uint32_t index : removed)
    {
        planes.erase(index);
        if (index < surfaces.size())
            surfaces.erase(index);
    }
}

void ConvexShape::resizeSurfacePlanes(const Point3F& size)
{
    for (std::uint32_t i = 0; i < surfaces.size() && i < planes.size(); ++i)
    {
        MatrixF toSurface = surfaces[i];
        toSurface.inverse();
        Point3F row;
        // Row 2 of the inverse is the surface's z axis in object space, so the dot product
        // measures the size along it. For an upward surface and a height of 6, the distance is 3;
        // with d = -3 and normal (0, 0, 1) the surface lands at z = 3. A d of zero takes the
        // negative sign.
        toSurface.getRow(2, row);
        const float z = mDot(row, size);
        Plane3F& plane = planes[i];
        const float sign = plane.d > 0.0f ? 1.0f : -1.0f;
        plane.d = std::fabs(z) * 0.5f * sign;
        surfaces[i].setPosition(plane.getNormal() * -plane.d);
    }
}

void ConvexShape::drawFaceEdges(std::int32_t faceIndex, const ColorI& color)
{
    if (faceIndex < -1 || (faceIndex >= 0 && std::uint32_t(faceIndex) >= geometry.faces.size()))
        return;
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    GFXTransformGuard transforms;
    MatrixF objectToWorld = getTransform();
    objectToWorld.scale(getScale());
    device->multiplyWorldMatrix(objectToWorld);

    GFXStateBlockSpec spec;
    spec.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    device->setStateBlockBySpec(spec);

    // Pulled a little towards the camera, so the lines draw over the faces.
    ViewFrustum frustum = device->getFrustum();
    frustum.setNearFarDist(frustum.getNearDist() + 0.001f, frustum.getFarDist());
    MatrixF projection(true);
    frustum.getProjectionMatrix(projection);
    device->setProjectionMatrix(projection);

    // A faceIndex of -1 draws all faces; other values draw just that one.
    const std::uint32_t first = faceIndex < 0 ? 0 : std::uint32_t(faceIndex);
    const std::uint32_t last = faceIndex < 0 ? geometry.faces.size() : first + 1;
    for (std::uint32_t f = first; f < last; ++f)
    {
        const ConvexShapeFace& face = geometry.faces[f];
        if (face.edges.empty())
            continue;
        ImmediatePrim::begin(GFXLineList, face.edges.size() * 2);
        ImmediatePrim::color(color);
        for (const ConvexShapeEdge& edge : face.edges)
        {
            ImmediatePrim::vertex3fv(geometry.points[face.points[edge.p0]]);
            ImmediatePrim::vertex3fv(geometry.points[face.points[edge.p1]]);
        }
        ImmediatePrim::end();
    }
}

void ConvexShape::moveOriginToCentre()
{
    Point3F centre;
    if (!getFaceCentre(centre))
        return;
    // The surfaces move back by the centre while the origin moves forward by it, scaled, so the
    // solid stays put in the world. With scale 2 and centre x = 1, a surface at x = 3 moves to 2
    // and the origin to 2: 2 + 2 * 2 is still 6.
    for (MatrixF& surface : surfaces)
        surface.setPosition(surface.getPosition() - centre);
    MatrixF objectToWorld = getTransform();
    objectToWorld.scale(getScale());
    Point3F worldCentre;
    objectToWorld.mulP(centre, worldCentre);
    MatrixF moved = getTransform();
    moved.setPosition(worldCentre);
    setTransform(moved);
    rebuildGeometry(true);
}

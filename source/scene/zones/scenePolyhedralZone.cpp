// Polyhedral zones: the world polyhedron, its silhouettes and box tests.
#include "scene/zones/scenePolyhedralZone.h"

#include <cmath>

namespace
{
/// The two axes a silhouette along axis is drawn in.
constexpr int kPlaneAxes[3][2] = {{1, 2}, {0, 2}, {0, 1}};

float axisOf(const Point3F& p, int axis)
{
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

float axisOf(const Plane3F& p, int axis)
{
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

Box3F pointBounds(const Vector<Point3F>& points)
{
    Box3F bounds(points[0], points[0]);
    for (const Point3F& p : points)
        bounds.extend(Box3F(p, p));
    return bounds;
}
} // namespace

void ScenePolyhedralZone::onPolyhedronChanged()
{
    if (mIsBox)
        return;
    rebuildWorldPolyhedron();
    updateOrientedBox();
}

void ScenePolyhedralZone::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    if (!mIsBox)
        rebuildWorldPolyhedron();
}

void ScenePolyhedralZone::updateOrientedBox()
{
    if (mIsBox)
    {
        Parent::updateOrientedBox();
        return;
    }
    const Box3F& box = getObjBox();
    const Point3F& scale = getScale();
    const Point3F size = box.maxExtents - box.minExtents;
    orientedBox().set(getTransform(), Point3F(size.x * scale.x, size.y * scale.y, size.z * scale.z));
}

void ScenePolyhedralZone::rebuildWorldPolyhedron()
{
    MatrixF objectToWorld = getTransform();
    objectToWorld.scale(getScale());
    PlaneTransformer planes;
    planes.set(getTransform(), getScale());

    mWorldPoints.setSize(0);
    for (const Point3F& point : mPolyhedron.mPointList)
    {
        Point3F world = point;
        objectToWorld.mulP(world);
        mWorldPoints.push_back(world);
    }
    mWorldPlanes.setSize(0);
    for (const Plane3F& plane : mPolyhedron.mPlaneList)
    {
        Plane3F world;
        planes.transform(plane, world);
        mWorldPlanes.push_back(world);
    }
    mWorldEdges = mPolyhedron.mEdgeList;
    mWorldBounds = mWorldPoints.empty() ? Box3F() : pointBounds(mWorldPoints);

    Point3F centroid(0, 0, 0);
    for (const Point3F& p : mWorldPoints)
        centroid += p;
    if (!mWorldPoints.empty())
        centroid /= static_cast<float>(mWorldPoints.size());

    // Seen along an axis, the outline is made of the edges between a face
    // turned towards that axis and one turned away.
    for (int axis = 0; axis < 3; ++axis)
    {
        Vector<SilhouetteLine>& lines = mSilhouettes[axis];
        lines.setSize(0);
        const int u = kPlaneAxes[axis][0];
        const int v = kPlaneAxes[axis][1];
        for (const PolyhedronEdge& edge : mWorldEdges)
        {
            // Lists still being filled in may name entries not there yet.
            if (edge.face[0] >= mWorldPlanes.size() || edge.face[1] >= mWorldPlanes.size() ||
                edge.vertex[0] >= mWorldPoints.size() || edge.vertex[1] >= mWorldPoints.size())
                continue;
            const float a = axisOf(mWorldPlanes[edge.face[0]], axis);
            const float b = axisOf(mWorldPlanes[edge.face[1]], axis);
            if (!(a * b < 0.0f))
                continue;
            const Point3F& p = mWorldPoints[edge.vertex[0]];
            const Point3F& q = mWorldPoints[edge.vertex[1]];
            const float du = axisOf(q, u) - axisOf(p, u);
            const float dv = axisOf(q, v) - axisOf(p, v);
            const float length = std::sqrt(du * du + dv * dv);
            if (!(length > 1e-6f))
                continue;
            SilhouetteLine line{-dv / length, du / length, 0.0f};
            line.offset = -(line.nx * axisOf(p, u) + line.ny * axisOf(p, v));
            if (line.nx * axisOf(centroid, u) + line.ny * axisOf(centroid, v) + line.offset < 0.0f)
                line = {-line.nx, -line.ny, -line.offset};
            lines.push_back(line);
        }
    }
}

std::int32_t ScenePolyhedralZone::classifyBox(const Box3F& box) const
{
    const bool apart =
        box.minExtents.x > mWorldBounds.maxExtents.x || box.minExtents.y > mWorldBounds.maxExtents.y ||
        box.minExtents.z > mWorldBounds.maxExtents.z || box.maxExtents.x < mWorldBounds.minExtents.x ||
        box.maxExtents.y < mWorldBounds.minExtents.y || box.maxExtents.z < mWorldBounds.minExtents.z;
    if (apart)
        return -1;
    const bool contains =
        box.minExtents.x <= mWorldBounds.minExtents.x && box.minExtents.y <= mWorldBounds.minExtents.y &&
        box.minExtents.z <= mWorldBounds.minExtents.z && box.maxExtents.x >= mWorldBounds.maxExtents.x &&
        box.maxExtents.y >= mWorldBounds.maxExtents.y && box.maxExtents.z >= mWorldBounds.maxExtents.z;
    if (contains)
        return 0;

    // The faces point inward: wholly behind one is outside, in front of
    // all of them is inside.
    bool inside = true;
    for (const Plane3F& plane : mWorldPlanes)
    {
        const int side = plane.classifyBox(box);
        if (side == -1)
            return -1;
        if (side != 1)
            inside = false;
    }
    if (inside)
        return 1;

    for (int axis = 0; axis < 3; ++axis)
    {
        const int u = kPlaneAxes[axis][0];
        const int v = kPlaneAxes[axis][1];
        for (const SilhouetteLine& line : mSilhouettes[axis])
        {
            const float cu = line.nx > 0.0f ? axisOf(box.maxExtents, u) : axisOf(box.minExtents, u);
            const float cv = line.ny > 0.0f ? axisOf(box.maxExtents, v) : axisOf(box.minExtents, v);
            if (line.nx * cu + line.ny * cv + line.offset < 0.0f)
                return -1;
        }
    }
    return 0;
}

bool ScenePolyhedralZone::getOverlappingZones(const Box3F& box, std::uint32_t* zones, std::uint32_t& count)
{
    if (mIsBox)
        return Parent::getOverlappingZones(box, zones, count);
    count = 0;
    const std::int32_t side = classifyBox(box);
    if (side == -1)
        return true;
    zones[count++] = static_cast<std::uint32_t>(getFirstZoneId());
    return side != 1;
}

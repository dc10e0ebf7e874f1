// A convex polyhedron as face planes, points and edges. Edges name their two
// faces and two points by index; data read from outside may name ones that do
// not exist, so users check the indices (dropInvalidEdges).
//
// Which way the planes face is the owner's convention: the boxes makeBox
// builds (and the polyhedral scene objects that hold them) face inward, a
// point being inside when its distance to every plane is at least 0; the
// volumes made from a corner and three edges and the collision code face
// outward.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/util/tVector.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint3.h"

struct PolyhedronEdge
{
    std::uint32_t face[2] = {0, 0};
    std::uint32_t vertex[2] = {0, 0};
};

struct PolyhedronVectorData
{
    using Edge = PolyhedronEdge;

    Vector<Plane3F> mPlaneList;
    Vector<Point3F> mPointList;
    Vector<Edge> mEdgeList;

    const Vector<Plane3F>& getPlanes() const { return mPlaneList; }
    const Vector<Point3F>& getPoints() const { return mPointList; }
    const Vector<Edge>& getEdges() const { return mEdgeList; }
};

struct PolyhedronImpl : PolyhedronVectorData
{
    /// Planes closer to a view point than this count as turned away.
    static constexpr float kSilhouetteEpsilon = 0.005f;

    std::uint32_t getNumPlanes() const { return mPlaneList.size(); }
    std::uint32_t getNumPoints() const { return mPointList.size(); }
    std::uint32_t getNumEdges() const { return mEdgeList.size(); }
    void clear()
    {
        mPlaneList.setSize(0);
        mPointList.setSize(0);
        mEdgeList.setSize(0);
    }

    /// Removes the edges that name a point or face the lists do not hold.
    void dropInvalidEdges()
    {
        for (std::uint32_t i = mEdgeList.size(); i-- > 0;)
        {
            const PolyhedronEdge& edge = mEdgeList[i];
            if (edge.vertex[0] >= getNumPoints() || edge.vertex[1] >= getNumPoints() ||
                edge.face[0] >= getNumPlanes() || edge.face[1] >= getNumPlanes())
                mEdgeList.erase(i);
        }
    }

    /// The lists become the box under the transform: 6 planes, 8 points and
    /// 12 edges. Points run p0 = min corner, p1 = p0 + y, p2 = p0 + x + y,
    /// p3 = p0 + x, and p4..p7 the same plus z; planes are the faces min x,
    /// max y, max x, min y, min z, max z, facing into the box unless
    /// invertNormals (which also swaps the two points of every edge).
    void makeBox(const MatrixF& transform, const Box3F& box, bool invertNormals = false)
    {
        clear();
        const Point3F extent = box.getExtents();
        Point3F c0 = transform.getColumn3F(0) * extent.x;
        Point3F c1 = transform.getColumn3F(1) * extent.y;
        Point3F c2 = transform.getColumn3F(2) * extent.z;
        Point3F p0;
        transform.mulP(box.minExtents, p0);
        const Point3F base[4] = {p0, p0 + c1, p0 + c0 + c1, p0 + c0};
        for (const Point3F& p : base)
            mPointList.push_back(p);
        for (const Point3F& p : base)
            mPointList.push_back(p + c2);

        const float s = invertNormals ? -1.0f : 1.0f;
        const struct
        {
            Point3F normal;
            std::uint32_t through;
        } faces[6] = {{c0 * s, 0}, {c1 * -s, 2}, {c0 * -s, 2}, {c1 * s, 0}, {c2 * s, 0}, {c2 * -s, 4}};
        for (const auto& face : faces)
        {
            Plane3F plane;
            plane.setPlaneFromPointNormal(mPointList[face.through], face.normal);
            mPlaneList.push_back(plane);
        }

        for (std::uint32_t i = 0; i < 4; ++i)
        {
            const std::uint32_t next = (i + 1) % 4;
            const std::uint32_t prev = (i + 3) % 4;
            const std::uint32_t edges[3][4] = {{i, 4, next, i}, {5, i, next + 4, i + 4}, {prev, i, i + 4, i}};
            for (const auto& e : edges)
            {
                PolyhedronEdge edge;
                edge.face[0] = e[0];
                edge.face[1] = e[1];
                edge.vertex[0] = invertNormals ? e[3] : e[2];
                edge.vertex[1] = invertNormals ? e[2] : e[3];
                mEdgeList.push_back(edge);
            }
        }
    }

    /// The outline seen along direction (object space) of a polyhedron whose
    /// planes face inward, as a loop of point indices written to out (room
    /// for capacity); the count, 0 for none.
    std::uint32_t silhouetteFromDirection(const Point3F& direction, std::uint32_t* out,
                                          std::uint32_t capacity) const
    {
        Vector<bool> front;
        front.setSize(getNumPlanes());
        for (std::uint32_t i = 0; i < getNumPlanes(); ++i)
            front[i] = mDot(mPlaneList[i].getNormal(), direction) > 0.0f;
        return chainSilhouette(front, out, capacity);
    }

    /// The outline seen from viewPoint (object space), as above. Planes whose
    /// distance to the point is below 0.005 count as turned away.
    std::uint32_t silhouetteFromViewPoint(const Point3F& viewPoint, std::uint32_t* out,
                                          std::uint32_t capacity) const
    {
        Vector<bool> front;
        front.setSize(getNumPlanes());
        for (std::uint32_t i = 0; i < getNumPlanes(); ++i)
            front[i] = mPlaneList[i].distToPlane(viewPoint) >= kSilhouetteEpsilon;
        return chainSilhouette(front, out, capacity);
    }

    /// Points closer to a cutting plane than this lie on it.
    static constexpr float kPlaneEpsilon = 0.005f;

    /// The polygon in which the plane cuts the polyhedron, in boundary order,
    /// written to out (room for capacity): one point per vertex on the plane
    /// or edge crossing it, the same point only once. The count; 0 when the
    /// plane misses, the polygon does not fit or an edge names a missing point.
    std::uint32_t intersectPlane(const Plane3F& plane, Point3F* out, std::uint32_t capacity) const
    {
        for (const PolyhedronEdge& edge : mEdgeList)
            if (edge.vertex[0] >= getNumPoints() || edge.vertex[1] >= getNumPoints())
                return 0;
        bool throughVertex = false;
        for (const PolyhedronEdge& edge : mEdgeList)
            throughVertex =
                throughVertex || isOnPlane(plane, edge.vertex[0]) || isOnPlane(plane, edge.vertex[1]);
        if (!throughVertex)
            return walkPlaneCut(plane, out, capacity);

        std::uint32_t count = 0;
        for (const PolyhedronEdge& edge : mEdgeList)
        {
            Point3F point;
            if (!edgeMeetsPlane(edge, plane, point))
                continue;
            bool known = false;
            for (std::uint32_t i = 0; i < count && !known; ++i)
                known = (out[i] - point).lenSquared() < kPlaneEpsilon * kPlaneEpsilon;
            if (known)
                continue;
            if (count >= capacity)
                return 0;
            out[count++] = point;
        }
        if (count < 3)
            return count;

        // Through a vertex, a walk from edge to edge across the faces loses
        // points (through three corners it finds no way round, along a face
        // it skips a corner). The points lie on a convex outline: order them
        // by their angle about the centre, in two axes of the plane.
        Point3F centre(0, 0, 0);
        for (std::uint32_t i = 0; i < count; ++i)
            centre += out[i];
        centre /= static_cast<float>(count);
        const Point3F normal = plane.getNormal();
        Point3F u = std::fabs(normal.x) < 0.9f ? Point3F(1, 0, 0) : Point3F(0, 1, 0);
        u = mCross(normal, u);
        u.normalize();
        const Point3F v = mCross(normal, u);
        const auto angle = [&](const Point3F& p)
        {
            const Point3F d = p - centre;
            return std::atan2(mDot(d, v), mDot(d, u));
        };
        std::sort(out, out + count, [&](const Point3F& a, const Point3F& b) { return angle(a) < angle(b); });
        return count;
    }

private:
    /// The cut of a plane that runs through no vertex, in the order of a walk
    /// from the first edge crossing it, in edge order, round its first face:
    /// each step takes the first other edge of the current face that crosses
    /// the plane, and its other face. 0 when the walk does not close within
    /// capacity points or an edge names a missing face.
    std::uint32_t walkPlaneCut(const Plane3F& plane, Point3F* out, std::uint32_t capacity) const
    {
        const std::uint32_t edgeCount = getNumEdges();
        for (const PolyhedronEdge& edge : mEdgeList)
            if (edge.face[0] >= getNumPlanes() || edge.face[1] >= getNumPlanes())
                return 0;
        Point3F crossing;
        std::uint32_t firstEdge = 0;
        while (firstEdge < edgeCount && !edgeMeetsPlane(mEdgeList[firstEdge], plane, crossing))
            ++firstEdge;
        if (firstEdge == edgeCount)
            return 0;
        const std::uint32_t firstFace = mEdgeList[firstEdge].face[0];
        std::uint32_t current = firstEdge;
        std::uint32_t face = firstFace;
        // Every pass writes a point, so the walk ends within capacity passes.
        for (std::uint32_t count = 0; count < capacity;)
        {
            (void)edgeMeetsPlane(mEdgeList[current], plane, out[count]);
            for (std::uint32_t i = 0; i < edgeCount; ++i)
            {
                const PolyhedronEdge& next = mEdgeList[i];
                if (i == current || (next.face[0] != face && next.face[1] != face) ||
                    !edgeMeetsPlane(next, plane, crossing))
                    continue;
                face = next.face[0] == face ? next.face[1] : next.face[0];
                current = i;
                break;
            }
            ++count;
            if (face == firstFace || current == firstEdge)
                return count;
        }
        return 0;
    }

    bool isOnPlane(const Plane3F& plane, std::uint32_t vertex) const
    {
        const float distance = plane.distToPlane(mPointList[vertex]);
        return distance > -kPlaneEpsilon && distance < kPlaneEpsilon;
    }

    /// Where the edge meets the plane: a vertex on it (the second when both
    /// are), else the crossing point; false when it does not meet it.
    bool edgeMeetsPlane(const PolyhedronEdge& edge, const Plane3F& plane, Point3F& at) const
    {
        if (edge.vertex[0] >= getNumPoints() || edge.vertex[1] >= getNumPoints())
            return false;
        const Point3F& p0 = mPointList[edge.vertex[0]];
        const Point3F& p1 = mPointList[edge.vertex[1]];
        const bool on0 = isOnPlane(plane, edge.vertex[0]);
        const bool on1 = isOnPlane(plane, edge.vertex[1]);
        if (on0 || on1)
        {
            at = on1 ? p1 : p0;
            return true;
        }
        const Point3F delta = p1 - p0;
        const float denominator = mDot(plane.getNormal(), delta);
        if (denominator > -1e-6f && denominator < 1e-6f)
            return false;
        const float t = -(mDot(plane.getNormal(), p0) + plane.d) / denominator;
        if (!(t >= 0.0f && t <= 1.0f))
            return false;
        at = p0 + delta * t;
        return true;
    }

    /// Chains the edges between a facing and a turned-away face into a loop.
    std::uint32_t chainSilhouette(const Vector<bool>& facing, std::uint32_t* out,
                                  std::uint32_t capacity) const
    {
        Vector<const PolyhedronEdge*> edges;
        for (const PolyhedronEdge& edge : mEdgeList)
        {
            if (edge.face[0] >= facing.size() || edge.face[1] >= facing.size() ||
                edge.vertex[0] >= getNumPoints() || edge.vertex[1] >= getNumPoints())
                continue;
            if (facing[edge.face[0]] != facing[edge.face[1]])
                edges.push_back(&edge);
        }
        if (edges.size() <= 2 || capacity == 0)
            return 0;
        std::uint32_t count = 0;
        out[count++] = edges[0]->vertex[1];
        std::uint32_t current = edges[0]->vertex[1];
        std::uint32_t last = 0;
        for (std::uint32_t step = 1; step < edges.size(); ++step)
        {
            for (std::uint32_t i = 0; i < edges.size(); ++i)
            {
                if (i == last)
                    continue;
                std::uint32_t next;
                if (edges[i]->vertex[0] == current)
                    next = edges[i]->vertex[1];
                else if (edges[i]->vertex[1] == current)
                    next = edges[i]->vertex[0];
                else
                    continue;
                if (count >= capacity)
                    return 0;
                out[count++] = next;
                current = next;
                last = i;
                break;
            }
        }
        return count;
    }
};

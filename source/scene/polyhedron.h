// A convex polyhedron as outward face planes, points and edges. Edges name
// their two faces and two points by index; data read from outside may name
// ones that do not exist, so users check the indices.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"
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
    std::uint32_t getNumPlanes() const { return mPlaneList.size(); }
    std::uint32_t getNumPoints() const { return mPointList.size(); }
    std::uint32_t getNumEdges() const { return mEdgeList.size(); }
    void clear()
    {
        mPlaneList.setSize(0);
        mPointList.setSize(0);
        mEdgeList.setSize(0);
    }
};

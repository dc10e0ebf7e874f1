// Helpers shared by the collision tests: a graphics device that records what
// is drawn, point comparison and an axis-aligned box polyhedron.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/mPoint3.h"
#include "scene/polyhedron.h"
#include "support/gfxRecordingDevice.h"

namespace test
{
inline void expectNear(const Point3F& a, const Point3F& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

/// Becomes the process-wide device for its lifetime and records every call.
using RecordingDevice = GFXRecordingDevice;

/// The box (min)-(max) as outward planes, its 8 corners (bit 0 x, bit 1 y,
/// bit 2 z set for the maximum) and 12 edges, each edge oriented so that it
/// runs clockwise around its first face seen from outside.
inline PolyhedronImpl boxPolyhedron(const Point3F& mn, const Point3F& mx)
{
    PolyhedronImpl p;
    p.mPlaneList.push_back(Plane3F(-1, 0, 0, mn.x));
    p.mPlaneList.push_back(Plane3F(1, 0, 0, -mx.x));
    p.mPlaneList.push_back(Plane3F(0, -1, 0, mn.y));
    p.mPlaneList.push_back(Plane3F(0, 1, 0, -mx.y));
    p.mPlaneList.push_back(Plane3F(0, 0, -1, mn.z));
    p.mPlaneList.push_back(Plane3F(0, 0, 1, -mx.z));
    for (int i = 0; i < 8; ++i)
        p.mPointList.push_back(Point3F(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z));

    const Point3F centre = (mn + mx) * 0.5f;
    for (int a = 0; a < 8; ++a)
        for (int axis = 0; axis < 3; ++axis)
        {
            const int b = a | (1 << axis);
            if (b == a)
                continue;
            // The two faces holding the edge: the other two axes at a's side.
            std::uint32_t faces[2];
            int n = 0;
            for (int other = 0; other < 3; ++other)
                if (other != axis)
                    faces[n++] = std::uint32_t(other * 2 + ((a >> other) & 1));
            PolyhedronEdge edge;
            edge.face[0] = faces[0];
            edge.face[1] = faces[1];
            edge.vertex[0] = std::uint32_t(a);
            edge.vertex[1] = std::uint32_t(b);
            const Point3F n0 = p.mPlaneList[faces[0]].getNormal();
            const Point3F pa = p.mPointList[a];
            const Point3F pb = p.mPointList[b];
            // Face centre: the box centre moved onto the face.
            const Point3F faceCentre =
                centre + Point3F(n0.x * (mx.x - mn.x), n0.y * (mx.y - mn.y), n0.z * (mx.z - mn.z)) * 0.5f;
            if (mDot(mCross(pb - pa, faceCentre - pa), n0) > 0.0f)
                std::swap(edge.vertex[0], edge.vertex[1]);
            p.mEdgeList.push_back(edge);
        }
    return p;
}
} // namespace test

// DepthSortList: a clipped list that keeps only polygons facing -y of its
// list space and records each kept polygon's axis extents, so its user can
// order them by depth.
#pragma once

#include "collision/clippedPolyList.h"

struct PolygonExtent
{
    float minX = 0.0f, maxX = 0.0f;
    float minY = 0.0f, maxY = 0.0f;
    float minZ = 0.0f, maxZ = 0.0f;
};

class DepthSortList : public ClippedPolyList
{
public:
    DepthSortList() = default;

    void endPolygon() override;
    /// The inverse of the combined matrix and the box
    /// (-extent.x, 0, -extent.z)-(extent.x, 2 extent.y, extent.z).
    bool getProjection(MatrixF& matrix, Box3F& box) const override;

    /// Extents of a polygon's vertices; all 0 for a polygon without vertices.
    PolygonExtent computeExtent(const ListPolygon& poly) const;
    /// Orders polygon numbers by the minimum y of their extents: -1, 0 or 1.
    int compareByMinY(std::uint32_t a, std::uint32_t b) const;

    void setExtent(const Point3F& extent) { mExtent = extent; }

    /// One per kept polygon, in the order they were kept.
    Vector<PolygonExtent> mPolyExtentsList;
    /// The position in the polygon vector of each kept polygon.
    Vector<std::uint32_t> mPolyIndexList;

private:
    Point3F mExtent;
};

/// The list the lighting code fills with the polygons inside its box.
extern DepthSortList gLightingDepthSortList;

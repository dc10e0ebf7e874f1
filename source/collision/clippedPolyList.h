// ClippedPolyList: keeps only the parts of the offered polygons inside a
// convex region of at most 32 clip planes, with a normal per vertex, an
// optional facing filter and post-processing (unused points, fans, normals).
#pragma once

#include "collision/abstractPolyList.h"
#include "collision/polygonClip.h"
#include "core/util/tVector.h"

/// Copied into bit 0 of every new ClippedPolyList polygon's flags; 1 unless
/// a caller marks the objects it adds.
extern std::uint8_t gPolyFlagSwitch;

class ClippedPolyList : public AbstractPolyList
{
public:
    /// The outside masks hold one bit per clip plane.
    static constexpr std::uint32_t MaxClipPlanes = 32;

    ClippedPolyList();

    bool isEmpty() const override { return mPolyList.empty(); }
    std::uint32_t addPoint(const Point3F& p) override;
    std::uint32_t addPointAndNormal(const Point3F& p, const Point3F& normal) override;
    std::uint32_t addPlane(const Plane3F& plane) override;
    void beginPolygon(BaseMatInstance* material, std::uint32_t surfaceKey) override;
    void setPolygonPlane(std::uint32_t planeIndex) override;
    void setPolygonPlane(const Plane3F& plane) override;
    void setPolygonPlane(std::uint32_t i1, std::uint32_t i2, std::uint32_t i3) override;
    void addVertex(std::uint32_t vertexIndex) override;
    void endPolygon() override;
    const Plane3F& getPlane(std::uint32_t planeIndex) const override;

    /// Appends a clip plane, in list space; set them up before adding points.
    /// The 33rd and later are refused with an error (false).
    [[nodiscard]] bool addClipPlane(const Plane3F& plane);
    void clearClipPlanes() { mPlaneList.setSize(0); }
    const Vector<Plane3F>& getClipPlanes() const { return mPlaneList; }

    /// Empties polygons, vertices, indices, planes and normals; the clip
    /// planes, the filter and the transforms stay.
    void clear();
    /// Drops vertices (and normals) no index refers to and renumbers.
    void removeUnusedPoints();
    /// Replaces every polygon by a fan of triangles around its first vertex.
    void fanTriangulate();
    /// Fills (near) zero vertex normals with the mean of the plane normals of
    /// the polygons using the vertex.
    void averageVertexNormals();

    Vector<ListPolygon> mPolyList;
    Vector<MaskedVertex> mVertexList;
    Vector<std::uint32_t> mIndexList;
    Vector<ListPolygon> mTempPolyList;
    Vector<std::uint32_t> mTempIndexList;
    Vector<Point3F> mNormalList;
    Vector<Plane3F> mPolyPlaneList;
    /// Polygons with filter cosine > filter normal . plane normal are dropped.
    Point3F mNormal;
    float mNormalCos = 0.0f;

protected:
    /// Shortens the index list to the open polygon's start and removes it.
    void dropOpenPolygon();

private:
    Vector<Plane3F> mPlaneList;
};

// The view volume of a camera or light. View space is x right, y forward, z
// up; the near plane lies at y = near. Corners, planes, face centres and
// bounds are derived lazily: every setter marks them dirty and every query
// refreshes them, so even queries write and a shared frustum needs its
// owner's lock.
#pragma once

#include <cstdint>

#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint2.h"

class OrientedBox;
struct Sphere3F;

/// Cuts the segment a-b to the convex set of planes; false when nothing of
/// it lies inside. Either end may move.
bool clipSegmentToPlanes(std::uint32_t planeCount, const Plane3F* planes, Point3F& a, Point3F& b);

/// Rows (1, 0, 0), (0, 0, 1), (0, -1, 0): turns view space's forward axis into
/// -z and its up axis into y before a projection proper.
extern const MatrixF projectionRotation;

class ViewFrustum
{
public:
    enum PlaneIndex
    {
        PlaneLeft,
        PlaneRight,
        PlaneNear,
        PlaneFar,
        PlaneTop,
        PlaneBottom,
        PlaneCount,
    };
    enum CornerIndex
    {
        NearTopLeft,
        NearTopRight,
        NearBottomLeft,
        NearBottomRight,
        FarTopLeft,
        FarTopRight,
        FarBottomLeft,
        FarBottomRight,
        CornerCount,
    };
    enum FaceCenterIndex
    {
        CenterLeft,
        CenterRight,
        CenterTop,
        CenterBottom,
        CenterNear,
        CenterFar,
        CenterCount,
    };
    /// An edge of the frustum polyhedron: the two planes that meet there and
    /// its two corners.
    struct Edge
    {
        std::uint32_t planes[2];
        std::uint32_t corners[2];
    };
    static constexpr std::uint32_t EdgeCount = 12;
    /// The edge table shared by every frustum.
    static const Edge* getEdges();

    ViewFrustum();
    ViewFrustum(bool ortho, float left, float right, float top, float bottom, float nearDist, float farDist,
                const MatrixF& transform);

    // --- setters (each marks the derived data dirty)
    void setExtents(bool ortho, float left, float right, float top, float bottom, float nearDist,
                    float farDist, const MatrixF& transform);
    void setFromFov(bool ortho, float fovY, float aspect, float nearDist, float farDist,
                    const MatrixF& transform);
    /// Tangents up, down, left, right of the half angles.
    void setFromTangents(bool ortho, float nearDist, float farDist, const float tangents[4],
                         const MatrixF& transform);
    /// Keeps field of view and aspect; nothing when both values are current.
    void setNearFarDist(float nearDist, float farDist);
    void setNearDist(float nearDist) { setNearFarDist(nearDist, mFarDist); }
    void setFarDist(float farDist) { setNearFarDist(mNearDist, farDist); }
    /// Scales the extents with the near distance (same angles).
    void scaleToNearFar(float nearDist, float farDist);
    void setTransform(const MatrixF& transform);
    void setTiling(std::uint32_t count, const Point2I& tile, const Point2F& overlap);
    void setInverted(bool inverted)
    {
        mInverted = inverted;
        mDirty = true;
    }
    void setProjectionOffset(const Point2F& offset)
    {
        mProjectionOffset = offset;
        mDirty = true;
    }
    const Point2F& getProjectionOffset() const { return mProjectionOffset; }
    void setProjectionOffsetMatrix(const MatrixF& m)
    {
        mProjectionOffsetMatrix = m;
        mDirty = true;
    }
    /// Widens the extents to hold the frustum shifted by the projection offset;
    /// false for orthographic frustums and a zero offset.
    bool applyProjectionOffset();

    // --- plain parameters
    bool isDirty() const { return mDirty; }
    bool isOrtho() const { return mIsOrtho; }
    bool isInverted() const { return mInverted; }
    float getNearLeft() const { return mNearLeft; }
    float getNearRight() const { return mNearRight; }
    float getNearTop() const { return mNearTop; }
    float getNearBottom() const { return mNearBottom; }
    float getNearDist() const { return mNearDist; }
    float getFarDist() const { return mFarDist; }
    const MatrixF& getTransform() const { return mTransform; }
    const Point3F& getPosition() const { return mPosition; }
    float getFov() const;
    float getAspectRatio() const;

    // --- derived data (refreshed first)
    void update();
    const Plane3F& getPlane(std::uint32_t i);
    const Point3F& getPoint(std::uint32_t i);
    const Point3F& getFaceCenter(std::uint32_t i);
    const Box3F& getBounds();
    std::uint32_t getNumPoints() const { return CornerCount; }
    std::uint32_t getNumPlanes() const { return PlaneCount; }
    /// True when one of the planes has the box wholly behind it.
    bool isBoxOutside(const Box3F& box);
    bool isOrientedBoxOutside(const OrientedBox& box);
    bool isSphereOutside(const Sphere3F& sphere);
    /// -1 wholly outside, 1 wholly inside, 0 across the boundary.
    int testPotentialIntersection(const OrientedBox& box);
    /// Cuts the segment a-b to the six planes (clipSegmentToPlanes); false
    /// when nothing of it lies inside.
    bool clipSegment(Point3F& a, Point3F& b);

    void getProjectionMatrix(MatrixF& out, bool rotate = true) const;
    /// The projection of a copy of frustum whose near plane moved out by offset.
    static void copyAndMoveNear(float offset, const ViewFrustum& frustum, MatrixF& out);
    /// Copies the derived data and parameters, not tiling or projection offset.
    void copyPolyhedron(const ViewFrustum& other);

private:
    bool mDirty;
    Plane3F mPlanes[PlaneCount];
    Point3F mPoints[CornerCount];
    Point3F mFaceCenters[CenterCount];
    Box3F mBounds;
    bool mIsOrtho;
    bool mInverted;
    MatrixF mTransform;
    Point3F mPosition;
    float mNearLeft, mNearRight, mNearTop, mNearBottom;
    float mNearDist, mFarDist;
    std::uint32_t mNumTiles;
    Point2I mCurrTile;
    Point2F mTileOverlap;
    Point2F mProjectionOffset;
    MatrixF mProjectionOffsetMatrix;
};

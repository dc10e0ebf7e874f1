// AbstractPolyList: the one channel through which scene objects hand their
// geometry to collision and clipping code. The consumer positions a list and
// lets objects add points, planes and polygons; what the list keeps is up to
// its class.
//
// Protocol of an object adding its polygons (every list relies on it):
// 1. The caller sets the current object and calls setTransform with the
//    object's transform and scale.
// 2. The object adds its points and planes and keeps the returned indices.
// 3. Per polygon: beginPolygon; one addVertex per corner in winding order;
//    one setPolygonPlane (any form); endPolygon.
// 4. Polygons whose plane faces away may be skipped beforehand by asking
//    isPlaneIndexOfInterest or isPlaneOfInterest.
//
// Contract: indices given to addVertex, setPolygonPlane and getPlane must be
// ones the same list returned; others assert in debug builds and are skipped
// otherwise. Main thread only; a list is never shared between threads.
#pragma once

#include <cstdint>

#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint3.h"

class BaseMatInstance;
class SceneObject;

/// A polygon kept by the concrete, clipped and early-out lists: its vertices
/// are the index-list entries vertexStart .. vertexStart + vertexCount - 1.
struct ListPolygon
{
    Plane3F plane;
    SceneObject* object = nullptr;
    BaseMatInstance* material = nullptr;
    std::uint32_t vertexStart = 0;
    std::uint32_t vertexCount = 0;
    /// The adding object's own face number.
    std::uint32_t surfaceKey = 0;
    /// Written only by ClippedPolyList.
    std::uint32_t polyFlags = 0;
};

class AbstractPolyList
{
public:
    AbstractPolyList();
    virtual ~AbstractPolyList();
    AbstractPolyList(const AbstractPolyList&) = delete;
    AbstractPolyList& operator=(const AbstractPolyList&) = delete;

    virtual bool isEmpty() const = 0;
    /// Adds a point in object space; returns its index.
    virtual std::uint32_t addPoint(const Point3F& p) = 0;
    /// The base ignores the normal.
    virtual std::uint32_t addPointAndNormal(const Point3F& p, const Point3F& normal) { return addPoint(p); }
    /// Adds a plane in object space; returns its index.
    virtual std::uint32_t addPlane(const Plane3F& plane) = 0;
    virtual void beginPolygon(BaseMatInstance* material, std::uint32_t surfaceKey) = 0;
    /// The open polygon's plane: one returned by addPlane.
    virtual void setPolygonPlane(std::uint32_t planeIndex) = 0;
    /// The open polygon's plane, in object space.
    virtual void setPolygonPlane(const Plane3F& plane) = 0;
    /// The open polygon's plane through three added points.
    virtual void setPolygonPlane(std::uint32_t i1, std::uint32_t i2, std::uint32_t i3) = 0;
    virtual void addVertex(std::uint32_t pointIndex) = 0;
    virtual void endPolygon() = 0;
    /// The list's projection volume; the base has none (false, nothing written).
    virtual bool getProjection(MatrixF& matrix, Box3F& box) const { return false; }
    /// Always true while no interest normal is set; otherwise true when the
    /// stored plane faces against it.
    virtual bool isPlaneIndexOfInterest(std::uint32_t planeIndex) const;
    /// The same for a plane in object space.
    virtual bool isPlaneOfInterest(const Plane3F& plane) const;
    /// The stored plane; an unknown index gives a zero plane.
    virtual const Plane3F& getPlane(std::uint32_t planeIndex) const = 0;

    /// Object transform and scale of the geometry added from now on.
    void setTransform(const MatrixF* transform, const Point3F& scale);
    /// The matrix applied after every object transform; identity at first.
    void setBaseTransform(const MatrixF& base) { mBaseMatrix = base; }
    void setInterestNormal(const Point3F& normal);
    void clearInterestNormal() { mInterestNormalRegistered = false; }
    /// Adds the box's 8 corners and its 6 faces (surface keys 0 to 5).
    void addBox(const Box3F& box, BaseMatInstance* material = nullptr);

    /// The object whose polygons are being added; copied into new polygons.
    void setCurrentObject(SceneObject* object) { mCurrObject = object; }
    SceneObject* getCurrentObject() const { return mCurrObject; }
    /// Base x object transform.
    const MatrixF& getCombinedTransform() const { return mMatrix; }
    const Point3F& getScale() const { return mScale; }
    /// The object transform last given to setTransform (without the base).
    const MatrixF& getTransform() const { return mTransformMatrix; }

protected:
    /// p scaled, then moved by the combined matrix.
    Point3F toListSpace(const Point3F& p) const;
    Plane3F toListSpace(const Plane3F& plane) const;
    /// The combined matrix's rotation applied to a normal (no renormalising).
    Point3F rotateNormal(const Point3F& normal) const;
    bool isNormalOfInterest(const Point3F& listNormal) const;

    /// Whether index is below count; an index the list never returned
    /// asserts in debug builds. Callers skip the operation when false.
    static bool checkIndex(std::uint32_t index, std::uint32_t count, const char* where);
    /// What a plane lookup with a bad index answers.
    static const Plane3F& noPlane();

    SceneObject* mCurrObject = nullptr;
    MatrixF mBaseMatrix;
    MatrixF mTransformMatrix;
    MatrixF mMatrix;
    Point3F mScale{1.0f, 1.0f, 1.0f};
    PlaneTransformer mPlaneTransformer;
    bool mInterestNormalRegistered = false;
    Point3F mInterestNormal;
};

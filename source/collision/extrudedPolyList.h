// ExtrudedPolyList: sweeps a convex polyhedron along a move and finds when it
// first touches the offered polygons. Every face that faces the motion is
// swept into a volume bounded by the face and planes through its edges; each
// offered polygon is clipped against those volumes. A polygon touches at the
// earliest time any face reaches it; the earliest contacts (within 0.0001 of
// each other) go to the attached ContactList.
//
// One step: extrude (polyhedron in list space, displacement), setVelocity
// (the same displacement), setContactList (an empty list), then let the
// candidate objects add their polygons. A list time of 2 means the move is
// free.
#pragma once

#include "collision/abstractPolyList.h"
#include "collision/clippedPolyList.h"
#include "collision/collision.h"
#include "core/util/tVector.h"
#include "scene/polyhedron.h"

class ExtrudedPolyList : public AbstractPolyList
{
public:
    /// The vertex masks hold one bit per swept plane.
    static constexpr std::uint32_t MaxSweptPlanes = 64;

    struct SweptFace
    {
        /// The face moves forward (normal . velocity > 0.0001).
        bool active = false;
        Plane3F plane;
        /// How far the face advances along its normal during the step.
        float speed = 0.0f;
        /// The swept planes that bound this face's volume.
        PlaneMask planeMask = 0;
        /// -(face normal . polygon normal) for the polygon being tested.
        float faceDot = 0.0f;
        /// The touch time, kept a skin short of the reach when the polygon
        /// lies against the face.
        float time = 0.0f;
        /// The fraction of the step at which the face first reaches the polygon.
        float reach = 0.0f;
        Point3F point;
        /// Highest z of the polygon part inside the swept volume.
        float height = 0.0f;
    };

    ExtrudedPolyList();

    /// Builds the swept faces and planes of the polyhedron moving by vector.
    /// Refuses (false, with an error; nothing will collide) a polyhedron
    /// needing more than MaxSweptPlanes planes; edges naming missing faces or
    /// points are skipped with an error.
    [[nodiscard]] bool extrude(const PolyhedronImpl& polyhedron, const VectorF& vector);
    void setVelocity(const VectorF& velocity);
    /// Attaches the list, empties it and sets its time to 2.
    void setContactList(ContactList* list);

    /// True while the attached list holds no contact (or none is attached).
    bool isEmpty() const override;
    std::uint32_t addPoint(const Point3F& p) override;
    std::uint32_t addPlane(const Plane3F& plane) override;
    void beginPolygon(BaseMatInstance* material, std::uint32_t surfaceKey) override;
    void setPolygonPlane(std::uint32_t planeIndex) override;
    void setPolygonPlane(const Plane3F& plane) override;
    void setPolygonPlane(std::uint32_t i1, std::uint32_t i2, std::uint32_t i3) override;
    void addVertex(std::uint32_t vertexIndex) override;
    void endPolygon() override;
    const Plane3F& getPlane(std::uint32_t planeIndex) const override;

    const Vector<SweptFace>& getFaces() const { return mExtrudedList; }
    const Vector<Plane3F>& getSweptPlanes() const { return mPlaneList; }
    const VectorF& getDirection() const { return mNormalVelocity; }

private:
    bool testPoly(SweptFace& face);

    Vector<MaskedVertex> mVertexList;
    Vector<std::uint32_t> mIndexList;
    Vector<SweptFace> mExtrudedList;
    Vector<Plane3F> mPlaneList;
    VectorF mVelocity{0.0f, 0.0f, 0.0f};
    VectorF mNormalVelocity{0.0f, 0.0f, 0.0f};
    Plane3F mPolyPlane;
    SceneObject* mPolyObject = nullptr;
    BaseMatInstance* mPolyMaterial = nullptr;
    ContactList* mCollisionList = nullptr;
    Vector<Plane3F> mPolyPlaneList;
};

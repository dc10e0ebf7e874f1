// ScenePolyhedralZone: a simple zone whose shape is a convex polyhedron
// rather than its box. Level zones and portals derive from it. Without a
// polyhedron of its own it is its object box and behaves as a simple zone.
//
// Contract: main thread only. Polyhedra come from level files: edges that
// name missing points or faces are dropped, and a polyhedron without points
// falls back to the object box.
#pragma once

#include "scene/polyhedron.h"
#include "scene/scenePolyhedralObject.h"
#include "scene/zones/sceneSimpleZone.h"

class ScenePolyhedralZone : public ScenePolyhedralObject<SceneSimpleZone>
{
    using Parent = ScenePolyhedralObject<SceneSimpleZone>;

public:
    /// A 2D line n . (u, v) + offset = 0 in the plane of the two axes other
    /// than the one it belongs to; the polyhedron's outline lies on its
    /// positive side.
    struct SilhouetteLine
    {
        float nx = 0.0f;
        float ny = 0.0f;
        float offset = 0.0f;
    };

    /// True while the shape is just the object box.
    bool isBox() const { return mIsBox; }

    void setTransform(const MatrixF& transform) override;
    bool getOverlappingZones(const Box3F& box, std::uint32_t* zones, std::uint32_t& count) override;

    /// -1 when the box lies outside the world polyhedron, 1 inside, 0 across.
    std::int32_t classifyBox(const Box3F& box) const;
    const Vector<Plane3F>& getWorldPlanes() const { return mWorldPlanes; }
    const Vector<Point3F>& getWorldPoints() const { return mWorldPoints; }
    const Box3F& getWorldBounds() const { return mWorldBounds; }
    const Vector<SilhouetteLine>& getSilhouetteLines(std::uint32_t axis) const
    {
        return mSilhouettes[axis % 3];
    }

protected:
    void updateOrientedBox() override;
    /// The world polyhedron follows every change of the lists.
    void onPolyhedronChanged() override;

private:
    void rebuildWorldPolyhedron();

    Vector<Point3F> mWorldPoints;
    Vector<Plane3F> mWorldPlanes;
    Vector<PolyhedronEdge> mWorldEdges;
    Box3F mWorldBounds;
    Vector<SilhouetteLine> mSilhouettes[3];
};

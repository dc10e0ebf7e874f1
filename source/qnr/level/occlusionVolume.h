// OcclusionVolume: an invisible polyhedron that hides what lies behind it.
// The zones it stands in keep it as an occluder; each culling pass asks it
// for its outline as seen by the camera, and the culling state turns that
// outline into an occlusion volume.
//
// Contract: main thread only. The world points are recomputed lazily after
// any move, scale change or change of the polyhedron.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/scenePolyhedralObject.h"
#include "scene/sceneSpace.h"

using ScenePolyhedralSpace = ScenePolyhedralObject<SceneSpace>;

class OcclusionVolume : public ScenePolyhedralSpace
{
    using Parent = ScenePolyhedralSpace;

public:
    static ConcreteClassRep<OcclusionVolume> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { Parent::registerPolyhedronFields(); }

    OcclusionVolume();

    void setTransform(const MatrixF& transform) override;
    /// The outline as a closed loop of world points, in order; empty when
    /// the camera is inside or no loop is found.
    void getSilhouette(const SceneCameraView& camera, std::vector<Point3F>& points) override;

protected:
    void onPolyhedronChanged() override { mWorldPointsStale = true; }

private:
    bool mWorldPointsStale = true;
    Vector<Point3F> mWorldPoints;
};

/// Console type of a reference to an occlusion volume by name or id.
extern std::int32_t TypeOcclusionVolumeRef;

// Occlusion volumes: registration and the silhouette seen from a camera.
#include "qnr/level/occlusionVolume.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "scene/sceneCameraView.h"
#include "scene/zones/sceneZoneSpace.h"

namespace
{
// Gives the culling code the outline of a polyhedron as a camera sees it. getSilhouette brings the
// camera into the polyhedron's own space, asks it which points form the outline, and looks those
// indices up in a cache of world positions. setTransform and onPolyhedronChanged only mark the
// cache stale; the next call that finds an outline rebuilds it.
constexpr const char* kOcclusionVolumeDoc =
    "@brief An invisible volume that hides the objects behind it from the camera.\n\n"
    "Occluders cost culling time: place them only where they hide many objects from places the player "
    "visits.\n\n@ingroup enviroMisc";
} // namespace

ConcreteClassRep<OcclusionVolume> OcclusionVolume::sClassRep("OcclusionVolume", "TypeOcclusionVolume",
                                                             &SceneObject::sClassRep, "3D Scene",
                                                             "A visibility blocking volume.",
                                                             AbstractClassRep::GameGroupMask,
                                                             AbstractClassRep::NetObjectKind);

const EngineTypeInfo* OcclusionVolume::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<OcclusionVolume, _Private::_ConcreteClassBase<OcclusionVolume>>>
        sType("OcclusionVolume", &EngineExportScope::root(), kOcclusionVolumeDoc,
              SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* OcclusionVolume::getType() const
{
    return staticGetType();
}

OcclusionVolume::OcclusionVolume()
{
    setSceneFlag(SceneZoneSpace::VisualOccluderFlag, true);
    updateWorldBox();
}

void OcclusionVolume::setTransform(const MatrixF& transform)
{
    // SceneSpace marks the transform bit on servers.
    Parent::setTransform(transform);
    // Only a flag is set, so several moves between two culling passes cost one recomputation.
    mWorldPointsStale = true;
}

void OcclusionVolume::getSilhouette(const SceneCameraView& camera, std::vector<Point3F>& points)
{
    points.clear();
    const std::uint32_t numPoints = mPolyhedron.getNumPoints();
    if (numPoints == 0)
        return;
    Vector<std::uint32_t> indices;
    // An outline uses each point at most once, so the point count is enough room and is also
    // passed on as the limit.
    indices.setSize(numPoints);
    const Point3F& scale = getScale();
    std::uint32_t count = 0;
    if (camera.getFrustum().isOrtho())
    {
        // A parallel view has no eye point, so one direction serves for all faces. Column 1 is the
        // camera's forward axis, and mulV turns it into object space without applying the
        // translation.
        Point3F direction = camera.getFrustum().getTransform().getColumn3F(1);
        getWorldTransform().mulV(direction);
        count = mPolyhedron.silhouetteFromDirection(direction, indices.address(), numPoints);
    }
    else
    {
        MatrixF worldToObject = getRenderTransform();
        worldToObject.inverse();
        Point3F eye = camera.getFrustum().getTransform().getPosition();
        worldToObject.mulP(eye);
        // The polyhedron's points are stored unscaled, so the eye is divided by the scale instead:
        // with a scale of 2, an eye at x = 10 is tested at 5. An axis with zero scale is left as
        // it is to avoid dividing by zero.
        for (std::uint32_t i = 0; i < 3; ++i)
            eye[i] = scale[i] != 0.0f ? eye[i] / scale[i] : eye[i];
        count = mPolyhedron.silhouetteFromViewPoint(eye, indices.address(), numPoints);
    }
    if (count == 0)
        return;

    if (mWorldPointsStale)
    {
        // All points are converted, not just those of this outline, because another camera may
        // need different ones while the cache is still fresh.
        mWorldPoints.setSize(numPoints);
        for (std::uint32_t i = 0; i < numPoints; ++i)
        {
            const Point3F& local = mPolyhedron.mPointList[i];
            // Scale comes before the transform: a local x of 1 with scale 2 and an unrotated
            // offset of 10 ends at 12, not 22.
            Point3F scaled(local.x * scale.x, local.y * scale.y, local.z * scale.z);
            getTransform().mulP(scaled, mWorldPoints[i]);
        }
        mWorldPointsStale = false;
    }
    // Copying in index order keeps the sequence of the loop the polyhedron returned.
    points.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        points[i] = mWorldPoints[indices[i]];
}

std::int32_t TypeOcclusionVolumeRef = -1;

namespace
{
SimObjectRefConsoleBaseType<OcclusionVolume> gTypeOcclusionVolumeRef(&TypeOcclusionVolumeRef,
                                                                     "TypeOcclusionVolumeRef");
} // namespace

ENGINE_EXPORT_CREATE(OcclusionVolume);
ENGINE_EXPORT_STATIC_GET_TYPE(OcclusionVolume);

// SceneCullingContext: what one render knows about visibility. It holds the
// camera, the culling frustum, the root includer volume, one culling state
// per zone (filled while the zones are traversed), the objects already used
// as occluders and a block allocator for planes and volume nodes, all freed
// with the context. The scene manager asks it to cull its candidate objects;
// renderers of large content ask it to test single shapes.
//
// Contract: built with its render state and destroyed with it; main thread
// only. Tests answer Visible (0), Occluded (1) or Outside (2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/util/chunkAllocator.h"
#include "math/mPlaneSet.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneCullingVolume.h"

class SceneManager;
class SceneObject;

/// The culling state of one zone: its volumes, occluders first once sorted.
struct ZoneCullingState
{
    enum Result : int
    {
        Visible = 0,
        Occluded = 1,
        Outside = 2,
    };

    struct Node
    {
        CullingVolume volume;
        Node* next;
    };

    Node* volumes = nullptr;
    bool sorted = false;
    bool hasIncluders = false;
    bool hasOccluders = false;

    int test(const Box3F& box, bool occludersOnly);
    int test(const OrientedBox& box, bool occludersOnly);
    int test(const Sphere3F& sphere, bool occludersOnly);
    /// Occluders by sort point, largest first and at most
    /// "$Scene::maxOccludersPerZone" of them, then the includers the same way.
    void sortVolumes();
    /// Occluder-only walk over the leading occluders; Occluded or Outside.
    template <class Shape>
    int testOccluders(const Shape& shape);

private:
    template <class Shape>
    int testShape(const Shape& shape, bool occludersOnly);
};

class SceneCullingContext
{
public:
    /// Flags of cullObjects.
    enum : std::uint32_t
    {
        CullNonDiffusePass = 1,
        CullSkipRenderCheck = 2,
        CullShadowPass = 4,
    };
    static constexpr std::size_t AllocatorBlockSize = 16376;

    SceneCullingContext(SceneManager* sceneManager, const SceneCameraView& camera);
    SceneCullingContext(const SceneCullingContext&) = delete;
    SceneCullingContext& operator=(const SceneCullingContext&) = delete;

    /// Keeps, in order and at the front, the objects that survive culling;
    /// returns how many.
    std::uint32_t cullObjects(SceneObject** objects, std::uint32_t count, std::uint32_t flags);
    /// The volume goes at the head of the zone's list; its planes are shared.
    void addCullingVolumeToZone(std::uint32_t zoneId, const CullingVolume& volume);
    /// Turns a visible object's silhouette into an occluder of each of its zones.
    void addOccluder(SceneObject* object);
    /// A volume from a world-space polygon as seen from the camera; false for
    /// degenerate polygons and for occluders too small on screen.
    bool createCullingVolume(const Point3F* points, std::uint32_t count, CullingVolume::Type type,
                             CullingVolume& out);
    bool isOccludedByTerrain(SceneObject* object) const;

    ZoneCullingState& getZoneState(std::uint32_t zoneId) { return mZoneStates[zoneId]; }
    std::uint32_t getNumZones() const { return static_cast<std::uint32_t>(mZoneStates.size()); }
    bool isZoneVisible(std::uint32_t zoneId) const
    {
        return zoneId < mVisibleZones.size() && mVisibleZones[zoneId];
    }
    Plane3F* allocatePlanes(std::uint32_t count);
    void* allocate(std::size_t size);

    /// Tests over zones[start..count); with zone culling off, plain frustum
    /// tests.
    int testBox(const Box3F& box, const std::uint32_t* zones, std::uint32_t count, std::uint32_t start = 0);
    int testOrientedBox(const OrientedBox& box, const std::uint32_t* zones, std::uint32_t count,
                        std::uint32_t start = 0);
    int testSphere(const Sphere3F& sphere, const std::uint32_t* zones, std::uint32_t count,
                   std::uint32_t start = 0);
    bool isCulled(const Box3F& box, const std::uint32_t* zones, std::uint32_t count, std::uint32_t start = 0)
    {
        return testBox(box, zones, count, start) != ZoneCullingState::Visible;
    }
    bool isCulled(const OrientedBox& box, const std::uint32_t* zones, std::uint32_t count,
                  std::uint32_t start = 0)
    {
        return testOrientedBox(box, zones, count, start) != ZoneCullingState::Visible;
    }
    bool isCulled(const Sphere3F& sphere, const std::uint32_t* zones, std::uint32_t count,
                  std::uint32_t start = 0)
    {
        return testSphere(sphere, zones, count, start) != ZoneCullingState::Visible;
    }
    /// Occluder-only tests over a zone range: Occluded or Outside.
    int isOccluded(const Box3F& box, const std::uint32_t* zones, std::uint32_t count,
                   std::uint32_t start = 0);
    int isOccluded(const OrientedBox& box, const std::uint32_t* zones, std::uint32_t count,
                   std::uint32_t start = 0);
    int isOccluded(const Sphere3F& sphere, const std::uint32_t* zones, std::uint32_t count,
                   std::uint32_t start = 0);
    /// Whether an occluder of one of the object's zones hides its world box.
    bool isOccluded(SceneObject* object);

    SceneManager* getSceneManager() const { return mSceneManager; }
    const SceneCameraView& getCameraState() const { return mCamera; }
    const ViewFrustum& getCameraFrustum() const { return mCamera.getFrustum(); }
    ViewFrustum& getCullingFrustum() { return mCullingFrustum; }
    const CullingVolume& getRootVolume() const { return mRootVolume; }
    const Point3F& getViewDirection() const { return mCamera.getViewDirection(); }
    /// Objects wholly behind any of these planes are dropped by cullObjects.
    void setExtraPlanes(const PlaneSet& planes) { mExtraPlanes = planes; }
    const std::vector<SceneObject*>& getOccluderObjects() const { return mOccluderObjects; }
    bool isZoneCullingDisabled() const { return mDisableZoneCulling; }
    /// Renders for another view (projected shadows) cull by the frustum only.
    void disableZoneCulling(bool disable) { mDisableZoneCulling = disable; }

private:
    template <class Shape, class FrustumOutside>
    int testShape(const Shape& shape, const std::uint32_t* zones, std::uint32_t count, std::uint32_t start,
                  FrustumOutside frustumOutside);
    template <class Shape>
    int testOccluderRange(const Shape& shape, const std::uint32_t* zones, std::uint32_t count,
                          std::uint32_t start);
    bool isCulledByZones(SceneObject* object);
    bool isBehindNearOrFar(const Box3F& box);
    bool isBehindNearOrFar(const OrientedBox& box);
    bool isBehindNearOrFar(const Sphere3F& sphere);

    SceneManager* mSceneManager;
    SceneCameraView mCamera;
    ChunkAllocator mAllocator{AllocatorBlockSize};
    CullingVolume mRootVolume;
    ViewFrustum mCullingFrustum;
    PlaneSet mExtraPlanes;
    std::vector<SceneObject*> mOccluderObjects;
    std::vector<bool> mVisibleZones;
    std::vector<ZoneCullingState> mZoneStates;
    bool mDisableTerrainOcclusion = false;
    bool mDisableZoneCulling = false;
};

/*
 * Decides what a camera can see, and builds the plane-bounded volumes used to decide it.
 * createCullingVolume turns a polygon into an includer, which shows what it holds, or an occluder,
 * which hides it; addCullingVolumeToZone pushes the volume onto a zone's list, which is sorted
 * only when a test next walks it. Box, oriented box and sphere tests share templates over a given
 * zone list, while cullObjects walks the zones an object refers to and adds terrain, frustum and
 * extra-plane checks. A zone with no includer shows nothing, so includers must be in place before
 * zoned objects are culled or offered to addOccluder.
 */
#include "scene/sceneCullingContext.h"

#include <algorithm>
#include <cmath>

#include "collision/rayHitInfo.h"
#include "math/mBox.h"
#include "math/mOrientedBox.h"
#include "math/mSphere.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"
#include "scene/simPath.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "terrain/terrData.h"

namespace
{
/// The farthest and second farthest of the tracked points (ties keep the
/// earlier one) and the nearest of the others, so that the three differ even
/// when all points lie at one distance (a polygon facing the camera).
template <class Tracked>
void pickBackPlanePoints(const std::vector<Tracked>& tracked, std::uint32_t& farthest,
                         std::uint32_t& secondFarthest, std::uint32_t& nearest)
{
    // Needs at least three tracked points; with fewer, no third point is found and the last lookup
    // would run past the end. createCullingVolume ensures this by rejecting polygons with fewer
    // than three planes before it calls here.
    std::size_t far = 0, second = 1;
    if (tracked[second].distance > tracked[far].distance)
        std::swap(far, second);
    // Squared distances 4, 9, 9, 1 give farthest 1 and second farthest 2, since the strict
    // comparisons keep the earlier of two equals. The nearest of the rest is then 3. With 5, 5, 5
    // the result is 0, 1, 2.
    for (std::size_t i = 2; i < tracked.size(); ++i)
        if (tracked[i].distance > tracked[far].distance)
        {
            // The old farthest must move down before it is replaced, or the second farthest would
            // be lost.
            second = far;
            far = i;
        }
        else if (tracked[i].distance > tracked[second].distance)
            second = i;
    // The size of the list stands for "none chosen yet", so the first point that is neither of the
    // other two is taken whatever its distance.
    std::size_t near = tracked.size();
    for (std::size_t i = 0; i < tracked.size(); ++i)
        if (i != far && i != second &&
            (near == tracked.size() || tracked[i].distance < tracked[near].distance))
            near = i;
    // Positions in the tracked list are turned back into indices of the polygon's points; the two
    // differ as soon as an edge has been skipped.
    farthest = tracked[far].index;
    secondFarthest = tracked[second].index;
    nearest = tracked[near].index;
}

/// The volumes of one type from the list, by sort point, largest first; among
/// equal sort points the volume added earlier (deeper in the list) first.
std::vector<ZoneCullingState::Node*> sortedOfType(ZoneCullingState::Node* list, CullingVolume::Type type)
{
    std::vector<ZoneCullingState::Node*> nodes;
    for (ZoneCullingState::Node* node = list; node; node = node->next)
        if (node->volume.getType() == type)
            nodes.push_back(node);
    // New volumes are pushed at the head of the list, so reversing puts the earlier ones first,
    // and the stable sort then keeps that order among equal sort points.
    std::reverse(nodes.begin(), nodes.end());
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const ZoneCullingState::Node* a, const ZoneCullingState::Node* b)
                     { return a->volume.getSortPoint() > b->volume.getSortPoint(); });
    return nodes;
}
} // namespace

// ---------------------------------------------------------------------------
// Zone culling state

void ZoneCullingState::sortVolumes()
{
    // Rebuilds the list as occluders first, then includers, each group from the largest sort point
    // down. Both walks rely on this order: testShape lets an occluder win over an includer, and
    // testOccluders stops at the first includer.
    std::vector<Node*> occluders = sortedOfType(volumes, CullingVolume::Occluder);
    const std::vector<Node*> includers = sortedOfType(volumes, CullingVolume::Includer);
    // Below 0 nothing is kept; the setting cannot ask for a negative count.
    const std::size_t maxOccluders =
        static_cast<std::size_t>(std::max(SceneManager::smMaxOccludersPerZone, std::int32_t{0}));
    // Because the occluders are sorted, the cut drops the smallest ones. They leave the zone's
    // list for good, so a later sort, after another volume is added, does not bring them back.
    if (occluders.size() > maxOccluders)
        occluders.resize(maxOccluders);
    occluders.insert(occluders.end(), includers.begin(), includers.end());
    volumes = nullptr;
    // Linking from the back, each node goes in front of the one before, so the finished list runs
    // in the same order as the vector.
    for (auto it = occluders.rbegin(); it != occluders.rend(); ++it)
    {
        (*it)->next = volumes;
        volumes = *it;
    }
    sorted = true;
}

// Returns Occluded if an occluder's test succeeds, otherwise Visible if an includer's does,
// otherwise Outside. With occludersOnly it never returns Visible, and Outside then means only that
// no occluder hides the shape.
template <class Shape>
int ZoneCullingState::testShape(const Shape& shape, bool occludersOnly)
{
    // Answers before the sort, so a zone without occluders costs nothing here.
    if (occludersOnly && !hasOccluders)
        return Outside;
    if (!sorted)
        sortVolumes();
    for (Node* node = volumes; node; node = node->next)
    {
        const CullingVolume& volume = node->volume;
        if (volume.isOccluder())
        {
            if (volume.test(shape))
                return Occluded;
            // A failed occluder proves nothing about visibility, so the walk goes on to the
            // smaller occluders and then to the includers.
            continue;
        }
        // The first includer marks the end of the occluders, so nothing further on can change the
        // answer.
        if (occludersOnly)
            return Outside;
        if (volume.test(shape))
            return Visible;
    }
    return Outside;
}

// The occluder part of testShape on its own; it never looks at an includer, so Outside does not
// mean that the shape is out of view.
template <class Shape>
int ZoneCullingState::testOccluders(const Shape& shape)
{
    if (!sorted)
        sortVolumes();
    for (Node* node = volumes; node && node->volume.isOccluder(); node = node->next)
        if (node->volume.test(shape))
            return Occluded;
    return Outside;
}

int ZoneCullingState::test(const Box3F& box, bool occludersOnly)
{
    return testShape(box, occludersOnly);
}

int ZoneCullingState::test(const OrientedBox& box, bool occludersOnly)
{
    return testShape(box, occludersOnly);
}

int ZoneCullingState::test(const Sphere3F& sphere, bool occludersOnly)
{
    return testShape(sphere, occludersOnly);
}

// ---------------------------------------------------------------------------
// Context

SceneCullingContext::SceneCullingContext(SceneManager* sceneManager, const SceneCameraView& camera)
    : mSceneManager(sceneManager), mCamera(camera), mCullingFrustum(camera.getFrustum())
{
    // Both settings are copied, so a change to them while this context is in use does not alter
    // its answers. The occluder count and minimum size settings are read at the time of use
    // instead.
    mDisableTerrainOcclusion = SceneManager::smDisableTerrainOcclusion;
    mDisableZoneCulling = SceneManager::smDisableZoneCulling;
    SceneZoneSpaceManager* zones = sceneManager ? sceneManager->getZoneManager() : nullptr;
    // Without a scene manager or zone manager there are no zone states, so every zone id is out of
    // range and is skipped by the zone tests.
    const std::uint32_t numZones = zones ? zones->getNumZones() : 0;
    mZoneStates.resize(numZones);
    mVisibleZones.assign(numZones, false);

    // The planes are read just below, so the frustum has to be brought up to date first.
    mCullingFrustum.update();
    // The root volume holds only the side planes. Near and far are left out here and tested
    // separately by isBehindNearOrFar, once per query rather than once per volume.
    Plane3F* planes = allocatePlanes(4);
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < ViewFrustum::PlaneCount; ++i)
        if (i != ViewFrustum::PlaneNear && i != ViewFrustum::PlaneFar)
            planes[count++] = mCullingFrustum.getPlane(i);
    mRootVolume = CullingVolume(CullingVolume::Includer, PlaneSet(planes, count));
}

Plane3F* SceneCullingContext::allocatePlanes(std::uint32_t count)
{
    // At least one plane is requested, so the allocator is never asked for zero bytes. The memory
    // belongs to the context's allocator and callers do not free it.
    return static_cast<Plane3F*>(allocate(sizeof(Plane3F) * std::max(count, 1u)));
}

void* SceneCullingContext::allocate(std::size_t size)
{
    return mAllocator.alloc(size);
}

void SceneCullingContext::addCullingVolumeToZone(std::uint32_t zoneId, const CullingVolume& volume)
{
    // Ids beyond the zones counted at construction are ignored.
    if (zoneId >= mZoneStates.size())
        return;
    ZoneCullingState& state = mZoneStates[zoneId];
    auto* node = static_cast<ZoneCullingState::Node*>(allocate(sizeof(ZoneCullingState::Node)));
    node->volume = volume;
    node->next = state.volumes;
    state.volumes = node;
    // The new head may break the order the tests depend on, so the next walk has to sort again.
    state.sorted = false;
    if (volume.isOccluder())
        state.hasOccluders = true;
    else
    {
        state.hasIncluders = true;
        // Only an includer makes a zone visible; a zone that has received nothing but occluders
        // stays invisible.
        mVisibleZones[zoneId] = true;
    }
}

bool SceneCullingContext::isBehindNearOrFar(const Box3F& box)
{
    // A class of -1 means that the box lies wholly behind the plane, so a box that straddles the
    // near or far plane is not rejected.
    return mCullingFrustum.getPlane(ViewFrustum::PlaneNear).classifyBox(box) == -1 ||
           mCullingFrustum.getPlane(ViewFrustum::PlaneFar).classifyBox(box) == -1;
}

bool SceneCullingContext::isBehindNearOrFar(const OrientedBox& box)
{
    return mCullingFrustum.getPlane(ViewFrustum::PlaneNear).classifyOrientedBox(box) == -1 ||
           mCullingFrustum.getPlane(ViewFrustum::PlaneFar).classifyOrientedBox(box) == -1;
}

bool SceneCullingContext::isBehindNearOrFar(const Sphere3F& sphere)
{
    return mCullingFrustum.getPlane(ViewFrustum::PlaneNear).classifySphere(sphere) == -1 ||
           mCullingFrustum.getPlane(ViewFrustum::PlaneFar).classifySphere(sphere) == -1;
}

// Common body of the box, oriented box and sphere tests. The first zone from start onwards that
// answers anything but Outside decides, so an Occluded there is not overruled by a later zone that
// would show the shape. For zones 3 and 7, where 3 holds only occluders, 3 is skipped and 7 alone
// decides.
template <class Shape, class FrustumOutside>
int SceneCullingContext::testShape(const Shape& shape, const std::uint32_t* zones, std::uint32_t count,
                                   std::uint32_t start, FrustumOutside frustumOutside)
{
    // With zone culling off, the zone list is ignored and the plain frustum test decides; the
    // result is then never Occluded.
    if (mDisableZoneCulling)
        return frustumOutside(shape) ? ZoneCullingState::Outside : ZoneCullingState::Visible;
    mCullingFrustum.update();
    bool nearFarTested = false;
    for (std::uint32_t i = start; i < count; ++i)
    {
        if (zones[i] >= mZoneStates.size())
            continue;
        ZoneCullingState& state = mZoneStates[zones[i]];
        // Without an includer the zone cannot show the shape, and its occluders are not consulted
        // either.
        if (!state.hasIncluders)
            continue;
        // The near and far planes are the same for all zones, so they are tested once, and only
        // when a zone with an includer turns up.
        if (!nearFarTested)
        {
            if (isBehindNearOrFar(shape))
                return ZoneCullingState::Outside;
            nearFarTested = true;
        }
        const int result = state.test(shape, false);
        if (result != ZoneCullingState::Outside)
            return result;
    }
    return ZoneCullingState::Outside;
}

int SceneCullingContext::testBox(const Box3F& box, const std::uint32_t* zones, std::uint32_t count,
                                 std::uint32_t start)
{
    return testShape(box, zones, count, start,
                     [this](const Box3F& b) { return mCullingFrustum.isBoxOutside(b); });
}

int SceneCullingContext::testOrientedBox(const OrientedBox& box, const std::uint32_t* zones,
                                         std::uint32_t count, std::uint32_t start)
{
    return testShape(box, zones, count, start,
                     [this](const OrientedBox& b) { return mCullingFrustum.isOrientedBoxOutside(b); });
}

int SceneCullingContext::testSphere(const Sphere3F& sphere, const std::uint32_t* zones, std::uint32_t count,
                                    std::uint32_t start)
{
    return testShape(sphere, zones, count, start,
                     [this](const Sphere3F& s) { return mCullingFrustum.isSphereOutside(s); });
}

// One zone with an occluder over the shape is enough. Near, far and includers play no part, so
// Outside here means only "not occluded".
template <class Shape>
int SceneCullingContext::testOccluderRange(const Shape& shape, const std::uint32_t* zones,
                                           std::uint32_t count, std::uint32_t start)
{
    for (std::uint32_t i = start; i < count; ++i)
    {
        if (zones[i] >= mZoneStates.size())
            continue;
        ZoneCullingState& state = mZoneStates[zones[i]];
        if (state.hasOccluders && state.testOccluders(shape) == ZoneCullingState::Occluded)
            return ZoneCullingState::Occluded;
    }
    return ZoneCullingState::Outside;
}

int SceneCullingContext::isOccluded(const Box3F& box, const std::uint32_t* zones, std::uint32_t count,
                                    std::uint32_t start)
{
    return testOccluderRange(box, zones, count, start);
}

int SceneCullingContext::isOccluded(const OrientedBox& box, const std::uint32_t* zones, std::uint32_t count,
                                    std::uint32_t start)
{
    return testOccluderRange(box, zones, count, start);
}

int SceneCullingContext::isOccluded(const Sphere3F& sphere, const std::uint32_t* zones, std::uint32_t count,
                                    std::uint32_t start)
{
    return testOccluderRange(sphere, zones, count, start);
}

bool SceneCullingContext::isOccluded(SceneObject* object)
{
    // With zone culling off, nothing counts as occluded by zones, and a null object gives the same
    // answer.
    if (mDisableZoneCulling || !object)
        return false;
    // Walks the object's own zone references and tests its world box, where the other overloads
    // take a zone list from the caller.
    for (const ZoneRef* ref = object->getZoneRefHead(); ref; ref = ref->nextInObject)
    {
        if (ref->zoneId >= mZoneStates.size())
            continue;
        ZoneCullingState& state = mZoneStates[ref->zoneId];
        if (state.hasOccluders && state.testOccluders(object->getWorldBox()) == ZoneCullingState::Occluded)
            return true;
    }
    return false;
}

// ---- Object culling ----------------------------------------------------------

bool SceneCullingContext::isCulledByZones(SceneObject* object)
{
    // Follows the same steps as testShape, but over the object's own zone references. It does not
    // update the frustum itself; cullObjects does that before its loop.
    bool nearFarTested = false;
    for (const ZoneRef* ref = object->getZoneRefHead(); ref; ref = ref->nextInObject)
    {
        if (ref->zoneId >= mZoneStates.size())
            continue;
        ZoneCullingState& state = mZoneStates[ref->zoneId];
        if (!state.hasIncluders)
            continue;
        if (!nearFarTested)
        {
            if (isBehindNearOrFar(object->getWorldBox()))
                return true;
            nearFarTested = true;
        }
        const int result = state.test(object->getWorldBox(), false);
        if (result == ZoneCullingState::Visible)
            return false;
        if (result == ZoneCullingState::Occluded)
            return true;
    }
    // No zone showed the object. This also covers an object with no zone references and one whose
    // zones all lack includers.
    return true;
}

// Filters the array in place and returns how many objects remain. Survivors keep their order at
// the front; entries from the returned count on are leftovers and must not be read as results.
std::uint32_t SceneCullingContext::cullObjects(SceneObject** objects, std::uint32_t count,
                                               std::uint32_t flags)
{
    // Zone spaces, static and dynamic shapes and game objects are culled by
    // their zones; environment and terrain never are.
    constexpr std::uint32_t kZonedTypes = 0x780;
    constexpr std::uint32_t kUnzonedTypes = EnvironmentObjectType | TerrainObjectType;
    constexpr std::uint32_t kNeverCulledType = 0x1000000;
    const bool diffusePass = (flags & CullNonDiffusePass) == 0;
    mCullingFrustum.update();

    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The first case below that applies decides, so their order matters: a selected object in
        // the editor is kept even when its rendering is off, and an object with global bounds
        // never reaches the terrain, zone or frustum tests.
        SceneObject* object = objects[i];
        bool culled;
        if (diffusePass && gEditingMission &&
            (((object->getSceneFlags() & 8) != 0 && object->isRenderEnabled()) || object->isSelected()))
            culled = false;
        else if (object->getTypeMask() & kNeverCulledType)
            culled = false;
        else if (!(flags & CullSkipRenderCheck) && !object->isRenderEnabled())
            culled = true;
        else if (object->isGlobalBounds())
            culled = false;
        else if (!mDisableTerrainOcclusion && object->getWorldBox().minExtents.x > -100000.0f &&
                 isOccludedByTerrain(object))
            culled = true;
        else if ((object->getTypeMask() & kZonedTypes) && !(object->getTypeMask() & kUnzonedTypes) &&
                 !mDisableZoneCulling)
            culled = isCulledByZones(object);
        else
            culled = mCullingFrustum.isBoxOutside(object->getWorldBox());

        // Stands outside the chain above so that it also drops objects which that chain keeps
        // unconditionally.
        if ((flags & CullShadowPass) && !object->isRenderShadowEnabled())
            continue;
        if (culled)
            continue;
        bool behindExtraPlane = false;
        // The extra planes apply to every object still kept, including those with global bounds,
        // and being wholly behind one of them is enough to drop the object.
        for (std::uint32_t p = 0; p < mExtraPlanes.getNumPlanes() && !behindExtraPlane; ++p)
            behindExtraPlane = mExtraPlanes.getPlanes()[p].classifyBox(object->getWorldBox()) == -1;
        if (behindExtraPlane)
            continue;
        // The write position never passes the read position, so no object is overwritten before it
        // has been looked at.
        objects[kept++] = object;
    }
    return kept;
}

void SceneCullingContext::addOccluder(SceneObject* object)
{
    SceneObject* single = object;
    // An occluder that is itself culled hides nothing of use. The render check is skipped so that
    // an object which is not drawn can still occlude.
    if (cullObjects(&single, 1, CullSkipRenderCheck) == 0)
        return;
    if (std::find(mOccluderObjects.begin(), mOccluderObjects.end(), object) != mOccluderObjects.end())
        return;
    // Recorded before the silhouette is examined, so an object whose outline proves unusable is
    // not tried again. An object culled above is not recorded and may be offered again later.
    mOccluderObjects.push_back(object);
    std::vector<Point3F> silhouette;
    object->getSilhouette(mCamera, silhouette);
    // Two points or fewer enclose no area.
    if (silhouette.size() <= 2)
        return;
    CullingVolume volume;
    if (!createCullingVolume(silhouette.data(), static_cast<std::uint32_t>(silhouette.size()),
                             CullingVolume::Occluder, volume))
        return;
    // The same volume goes into each zone the object touches, since a zone's tests consult only
    // that zone's own list.
    for (const ZoneRef* ref = object->getZoneRefHead(); ref; ref = ref->nextInObject)
        addCullingVolumeToZone(ref->zoneId, volume);
}

// True when some terrain hides the top face of the object's world box from the camera. This is a
// sampled test that gives up in favour of "not hidden": whenever a step fails, it tries the next
// fraction or terrain.
bool SceneCullingContext::isOccludedByTerrain(SceneObject* object) const
{
    SceneContainer* container = mSceneManager ? mSceneManager->getContainer() : nullptr;
    if (object->isGlobalBounds() || !container || container->getTerrainObjects().empty())
        return false;
    const Point3F cameraWorld = getCameraFrustum().getPosition();
    for (SceneObject* candidate : container->getTerrainObjects())
    {
        auto* terrain = dynamic_cast<TerrainBlock*>(candidate);
        if (!terrain || terrain->isOcclusionDisabled())
            continue;
        const MatrixF& worldToObject = terrain->getWorldTransform();
        Point3F camera = cameraWorld;
        worldToObject.mulP(camera);
        float height = 0.0f;
        // A camera below the surface cannot use the ground as a screen, so this terrain is passed
        // over. Where no height can be sampled, the test goes on.
        if (terrain->sampleHeight(Point2F(camera.x, camera.y), height) && camera.z < height)
            continue;
        // The smaller horizontal side decides: an object of 200 by 20 is still tested, one of 90
        // by 120 is not.
        const Box3F& objBox = object->getObjBox();
        if (std::min(objBox.maxExtents.x - objBox.minExtents.x, objBox.maxExtents.y - objBox.minExtents.y) >
            85.0f)
            continue;

        // Only the top corners are used, since whatever hides the top of the box from a camera
        // above the ground also hides what lies beneath it. Corners 0 and 1 form one diagonal, 2
        // and 3 the other.
        const Box3F& box = object->getWorldBox();
        Point3F corners[4] = {{box.minExtents.x, box.minExtents.y, box.maxExtents.z},
                              {box.maxExtents.x, box.maxExtents.y, box.maxExtents.z},
                              {box.minExtents.x, box.maxExtents.y, box.maxExtents.z},
                              {box.maxExtents.x, box.minExtents.y, box.maxExtents.z}};
        for (Point3F& corner : corners)
            worldToObject.mulP(corner);
        // Holes are open: a sight line through one is not blocked.
        auto crosses = [terrain](const Point3F& from, const Point3F& to)
        {
            RayHitInfo hit;
            return terrain->castRayI(from, to, &hit, false);
        };
        // Each fraction shrinks the top face towards the camera, giving a slice through the sight
        // lines. With the camera at (0, 0, 50) and a corner at (200, 0, 10), 0.75 gives (150, 0,
        // 20); a ground height of 40 there puts that point under the terrain.
        for (float f : {0.75f, 0.5f, 0.25f})
        {
            const Point3F a = camera + (corners[0] - camera) * f;
            const Point3F b = camera + (corners[1] - camera) * f;
            float under = 0.0f;
            // If one end of the diagonal is under the ground and the diagonal never crosses the
            // surface, all of it is under the ground. Testing the one end is therefore enough.
            if (crosses(a, b) || !terrain->sampleHeight(Point2F(a.x, a.y), under) || !(a.z < under))
                continue;
            const Point3F c = camera + (corners[2] - camera) * f;
            const Point3F d = camera + (corners[3] - camera) * f;
            // The two diagonals share their midpoint, which is already known to be under the
            // ground, so a second diagonal without a crossing is buried as well.
            if (crosses(c, d))
                continue;
            // Finally the line from the camera to the middle of the slice has to meet the surface,
            // which confirms that the ground comes between them.
            if (crosses(camera, (c + d) * 0.5f))
                return true;
        }
    }
    return false;
}

// ---- Volumes from polygons ---------------------------------------------------

bool SceneCullingContext::createCullingVolume(const Point3F* points, std::uint32_t count,
                                              CullingVolume::Type type, CullingVolume& out)
{
    // An empty polygon would divide by zero in the centroid. On every false return, out is left
    // untouched.
    if (count == 0)
        return false;
    const bool occluder = type == CullingVolume::Occluder;
    // One plane per edge at most, and for an occluder one more for the back plane.
    Plane3F* planes = allocatePlanes(occluder ? count + 1 : count * 2);
    const Point3F camera = getCameraFrustum().getPosition();
    const Point3F viewDirection = getViewDirection();
    const bool ortho = mCullingFrustum.isOrtho();

    Point3F centroid(0.0f, 0.0f, 0.0f);
    for (std::uint32_t i = 0; i < count; ++i)
        centroid += points[i];
    centroid /= static_cast<float>(count);

    // Every point counts towards the size, also those of skipped edges.
    Box3F bounds;
    bounds.enclosePoints(points, count);
    std::uint32_t numPlanes = 0;
    bool reversed = false;
    // Points of the edges that made planes, with their squared distances to
    // the camera: the occluder's back plane runs through three of them.
    struct Tracked
    {
        std::uint32_t index;
        float distance;
    };
    std::vector<Tracked> tracked;

    for (std::uint32_t i = 0; i < count; ++i)
    {
        const Point3F& current = points[i];
        // Edge i runs from the point before it to point i, and edge 0 closes the polygon from the
        // last point. The points must therefore be in order around the outline.
        const Point3F& previous = points[i == 0 ? count - 1 : i - 1];
        // The limit is a squared length, so edges shorter than about 0.158 units are skipped;
        // their planes would be poorly defined.
        if ((current - previous).lenSquared() < 0.025f)
            continue;

        // A side plane contains its edge and the line of sight: through the camera in perspective,
        // along the view direction in an orthographic view, where sight lines are parallel.
        const Point3F through = ortho ? current + viewDirection : camera;
        Plane3F& plane = planes[numPlanes];
        if (reversed)
            planeFromPoints(plane, previous, through, current);
        else
            planeFromPoints(plane, current, through, previous);
        // The first plane made settles the winding. If the centroid lies behind it, the plane is
        // flipped and later edges swap their end points, so the side planes face inwards whether
        // the polygon runs clockwise or anticlockwise.
        if (numPlanes == 0 && plane.distToPlane(centroid) <= -0.005f)
        {
            plane.neg();
            reversed = true;
        }
        ++numPlanes;

        if (occluder)
            tracked.push_back({i, (current - camera).lenSquared()});
    }
    // Fewer than three side planes do not close a volume. For an occluder this also guarantees the
    // three tracked points that the back plane needs.
    if (numPlanes < 3)
        return false;

    const Point3F extents = bounds.getExtents();
    const MatrixF& transform = getCameraFrustum().getTransform();
    const Point3F right = transform.getColumn3F(0);
    const Point3F up = transform.getColumn3F(2);
    // The largest single axis contribution is taken, not their sum. Extents of (4, 1, 3) with
    // right (1, 0, 0) and up (0, 0, 1) give width 4 and height 3.
    float width = std::max(
        {std::fabs(extents.x * right.x), std::fabs(extents.y * right.y), std::fabs(extents.z * right.z)});
    float height =
        std::max({std::fabs(extents.x * up.x), std::fabs(extents.y * up.y), std::fabs(extents.z * up.z)});
    if (!ortho)
    {
        // The corner facing back along the view direction serves as the distance, and dividing by
        // it gives the size at distance 1: 4 by 3 at distance 10 becomes 0.4 by 0.3. A distance of
        // zero leaves the size undivided.
        const Point3F corner = bounds.getCorner(MathUtils::octant(-viewDirection));
        const float distance = std::sqrt((corner - camera).lenSquared());
        if (distance > 0.0f)
        {
            width /= distance;
            height /= distance;
        }
    }

    if (occluder)
    {
        // In perspective the size is taken at distance 1, so the near plane's
        // extents are too.
        const float nearScale =
            ortho || mCullingFrustum.getNearDist() <= 0.0f ? 1.0f : 1.0f / mCullingFrustum.getNearDist();
        // A near plane 0.2 wide at distance 0.1 is 2 wide at distance 1, so a width of 0.4 covers
        // a share of 0.2. The settings are compared with that fraction: a minimum of 0.25 would
        // reject this occluder.
        const float nearWidth =
            std::fabs(mCullingFrustum.getNearRight() - mCullingFrustum.getNearLeft()) * nearScale;
        const float nearHeight =
            std::fabs(mCullingFrustum.getNearTop() - mCullingFrustum.getNearBottom()) * nearScale;
        if (SceneManager::smOccluderMinWidthPercentage > width / nearWidth ||
            SceneManager::smOccluderMinHeightPercentage > height / nearHeight)
            return false;
        std::uint32_t farthest, secondFarthest, nearest;
        pickBackPlanePoints(tracked, farthest, secondFarthest, nearest);
        Plane3F& back = planes[numPlanes++];
        // The back plane keeps the occluder from hiding what stands in front of it. Running it
        // through the two farthest points and the nearest of the rest follows the tilt of the
        // polygon.
        planeFromPoints(back, points[farthest], points[secondFarthest], points[nearest]);
        // The camera must end up on the negative side, so that the positive side of the plane is
        // the space beyond the occluder, in line with the inward-facing side planes.
        if (back.distToPlane(camera) >= 0.005f)
            back.neg();
    }

    out = CullingVolume(type, PlaneSet(planes, numPlanes));
    // The apparent area is the sort key: 0.4 by 0.3 gives 0.12. Larger volumes are tested first,
    // and the smallest occluders are the first to go when a zone exceeds its limit.
    out.setSortPoint(width * height);
    return true;
}

// Ray casts through a side's scene that leave chosen objects out.
#include "console/sim/sim.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "krn_common/gameMap.h"
#include "qv/gameSystems.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"

namespace
{
bool castThroughScene(bool serverSide, const Point3F& start, const Point3F& end, std::uint32_t mask,
                      RayHitInfo& hit)
{
    bool found = false;
    if (SceneRayCaster* caster = gGameMap ? gGameMap->getRayCaster(serverSide) : nullptr)
        found = caster->castRay(start, end, mask, hit) && hit.object;
    else
        found =
            (serverSide ? gServerContainer : gClientContainer).castRay(start, end, mask, &hit) && hit.object;
    // A miss leaves the record as empty as it came.
    if (!found)
        hit = RayHitInfo{};
    return found;
}

/// The object of the id as the requested side sees it: itself, or its
/// counterpart across the connection; null when there is none.
SceneObject* excludedOnSide(std::uint32_t id, bool serverSide)
{
    auto* object = dynamic_cast<SceneObject*>(Sim::lookupObjectById(id));
    if (!object || object->isServerObject() == serverSide)
        return object;
    return dynamic_cast<SceneObject*>(serverSide ? object->getServerObject() : object->getClientObject());
}
} // namespace

bool castRayExcludingObjects(RayCastState* state, const Point3F& start, const Point3F& end,
                             const RayCastRequest& request, RayHitInfo& hit)
{
    hit = RayHitInfo{};
    if (request.useExcludedList && state)
    {
        state->mExcludingCast = true;
        // Only objects this cast suspended are resumed: one suspended by
        // someone else keeps its count.
        std::vector<SceneObject*> suspended;
        for (const std::uint32_t id : state->mExcludedIds)
        {
            SceneObject* object = excludedOnSide(id, request.serverSide);
            if (!object || !object->isCollisionEnabled())
                continue;
            object->suspendCollision();
            suspended.push_back(object);
        }
        const bool found = castThroughScene(request.serverSide, start, end, request.typeMask, hit);
        for (SceneObject* object : suspended)
            object->resumeCollision();
        state->mExcludingCast = false;
        return found;
    }
    auto* unit = const_cast<SceneObject*>(request.useExcludedList ? nullptr : request.skip);
    if (unit)
        unit->suspendCollision();
    const bool found = castThroughScene(request.serverSide, start, end, request.typeMask, hit);
    if (unit)
        unit->resumeCollision();
    return found;
}

bool castRayExcludingObjects(const Point3F& start, const Point3F& end, const RayCastRequest& request,
                             RayHitInfo& hit)
{
    return castRayExcludingObjects(RayCastState::get(), start, end, request, hit);
}

bool castTerrainRay(const Point3F& start, const Point3F& end, RayHitInfo& hit)
{
    hit = RayHitInfo{};
    if (gClientContainer.castRay(start, end, TerrainObjectType, &hit) && hit.object)
        return true;
    hit = RayHitInfo{};
    return false;
}

bool castMouseTerrainRay(const Editor3DMouseEvent& event, RayHitInfo& hit)
{
    return castTerrainRay(event.pos, event.pos + event.vec * MouseRayLength, hit);
}

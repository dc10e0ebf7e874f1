// The game map's visibility record of named objects.
#include "krn_common/gameMap.h"

#include "console/sim.h"
#include "console/simGroup.h"
#include "qv/gameSystems.h"
#include "scene/sceneObject.h"

namespace
{
// Object names compare without case, as everywhere in the object model.
using VisibilityRecord = HashTable<String, bool, StringNoCaseKeyTraits>;

VisibilityRecord& visibilityRecord()
{
    static VisibilityRecord* record = new VisibilityRecord;
    return *record;
}
} // namespace

void CGameMap::setObjectVisibility(const char* objectName, bool visible)
{
    SimObject* object = Sim::lookupObject(objectName);
    if (auto* sceneObject = dynamic_cast<SceneObject*>(object))
        sceneObject->setRenderEnabled(visible);
    else if (!dynamic_cast<SimGroup*>(object))
        return;
    visibilityRecord().findOrInsert(String(objectName))->value = visible;
}

bool CGameMap::getObjectVisibility(const char* objectName)
{
    const auto* node = visibilityRecord().find(String(objectName ? objectName : ""));
    return node ? node->value : true;
}

void CGameMap::setGridSize(std::int32_t width, std::int32_t height, std::int32_t floors)
{
    mWidth = width > 0 ? width : 0;
    mHeight = height > 0 ? height : 0;
    mFloors = floors > 0 ? floors : 0;
    mOccupants.assign(std::size_t(mWidth) * std::size_t(mHeight) * std::size_t(mFloors), Occupant{});
}

bool CGameMap::isOnGrid(std::int32_t x, std::int32_t y, std::int32_t floor) const
{
    return x >= 0 && y >= 0 && floor >= 0 && x < mWidth && y < mHeight && floor < mFloors;
}

CGameMap::Occupant CGameMap::getOccupant(std::int32_t x, std::int32_t y, std::int32_t floor) const
{
    if (!isOnGrid(x, y, floor))
        return {};
    return mOccupants[(std::size_t(floor) * std::size_t(mHeight) + std::size_t(y)) * std::size_t(mWidth) + std::size_t(x)];
}

void CGameMap::setOccupant(std::int32_t x, std::int32_t y, std::int32_t floor, const Occupant& occupant)
{
    if (isOnGrid(x, y, floor))
        mOccupants[(std::size_t(floor) * std::size_t(mHeight) + std::size_t(y)) * std::size_t(mWidth) + std::size_t(x)] =
            occupant;
}

void CGameMap::setActiveFloor(std::int32_t newFloor, std::int32_t /*oldFloor*/)
{
    mActiveFloor = newFloor;
}

bool castRayExcludingObjects(const Point3F& start, const Point3F& end, const RayExclusion& exclusion,
                             RayHit& hit)
{
    hit = RayHit{};
    SceneRayCaster* caster = gGameMap ? gGameMap->getRayCaster(exclusion.serverSide) : nullptr;
    if (!caster)
        return false;
    return caster->castRay(start, end, exclusion.typeMask, exclusion.skip, hit) && hit.object;
}

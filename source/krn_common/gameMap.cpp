// The game map's visibility record of named objects, its grid and the
// buildings on it.
#include "krn_common/gameMap.h"

#include <algorithm>

#include "collision/rayHitInfo.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "krn_common/gameBuilding.h"
#include "qv/gameSystems.h"
#include "scene/sceneContainer.h"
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
    mFloorHeights.assign(mOccupants.size(), 0.0f);
    // Objects stay registered on the floors that still exist.
    std::vector<std::vector<SceneObject*>> kept(static_cast<std::size_t>(mFloors));
    for (std::size_t floor = 0; floor < kept.size() && floor < mFloorObjects.size(); ++floor)
        kept[floor] = std::move(mFloorObjects[floor]);
    mFloorObjects = std::move(kept);
}

float CGameMap::getFloorHeightAt(std::int32_t x, std::int32_t y, std::int32_t floor) const
{
    if (!isOnGrid(x, y, floor))
        return 0.0f;
    return mFloorHeights[(std::size_t(floor) * std::size_t(mHeight) + std::size_t(y)) * std::size_t(mWidth) +
                         std::size_t(x)];
}

void CGameMap::setFloorHeightAt(std::int32_t x, std::int32_t y, std::int32_t floor, float height)
{
    if (isOnGrid(x, y, floor))
        mFloorHeights[(std::size_t(floor) * std::size_t(mHeight) + std::size_t(y)) * std::size_t(mWidth) +
                      std::size_t(x)] = height;
}

void CGameMap::setObjectFloor(SceneObject* object, std::int32_t floor)
{
    for (std::vector<SceneObject*>& list : mFloorObjects)
        list.erase(std::remove(list.begin(), list.end(), object), list.end());
    if (object && floor >= 0 && floor < static_cast<std::int32_t>(mFloorObjects.size()))
        mFloorObjects[static_cast<std::size_t>(floor)].push_back(object);
}

const std::vector<SceneObject*>& CGameMap::getFloorObjects(std::int32_t floor) const
{
    static const std::vector<SceneObject*> kNone;
    if (floor < 0 || floor >= static_cast<std::int32_t>(mFloorObjects.size()))
        return kNone;
    return mFloorObjects[static_cast<std::size_t>(floor)];
}

bool CGameMap::isOnGrid(std::int32_t x, std::int32_t y, std::int32_t floor) const
{
    return x >= 0 && y >= 0 && floor >= 0 && x < mWidth && y < mHeight && floor < mFloors;
}

CGameMap::Occupant CGameMap::getOccupant(std::int32_t x, std::int32_t y, std::int32_t floor) const
{
    if (!isOnGrid(x, y, floor))
        return {};
    return mOccupants[(std::size_t(floor) * std::size_t(mHeight) + std::size_t(y)) * std::size_t(mWidth) +
                      std::size_t(x)];
}

void CGameMap::setOccupant(std::int32_t x, std::int32_t y, std::int32_t floor, const Occupant& occupant)
{
    if (isOnGrid(x, y, floor))
        mOccupants[(std::size_t(floor) * std::size_t(mHeight) + std::size_t(y)) * std::size_t(mWidth) +
                   std::size_t(x)] = occupant;
}

bool CGameMap::getPassability(std::int32_t x, std::int32_t y, std::int32_t floor) const
{
    if (!isOnGrid(x, y, floor))
        return false;
    return !mPassability || mPassability->isPassable(x, y, floor);
}

void CGameMap::setActiveFloor(std::int32_t newFloor, std::int32_t /*oldFloor*/)
{
    mActiveFloor = newFloor;
}

void CGameMap::addBuilding(GameBuilding* building)
{
    if (building && std::find(mBuildings.begin(), mBuildings.end(), building) == mBuildings.end())
        mBuildings.push_back(building);
}

void CGameMap::removeBuilding(GameBuilding* building)
{
    mBuildings.erase(std::remove(mBuildings.begin(), mBuildings.end(), building), mBuildings.end());
}

GameBuilding* CGameMap::findBuildingAt(const Point3F& point) const
{
    for (GameBuilding* building : mBuildings)
    {
        const Box3F& box = building->getWorldBox();
        if (point.x >= box.minExtents.x && point.x <= box.maxExtents.x && point.y >= box.minExtents.y &&
            point.y <= box.maxExtents.y && point.z >= box.minExtents.z && point.z <= box.maxExtents.z)
            return building;
    }
    return nullptr;
}

bool castRayExcludingObjects(const Point3F& start, const Point3F& end, const RayExclusion& exclusion,
                             RayHit& hit)
{
    hit = RayHit{};
    if (!gGameMap)
        return false;
    if (SceneRayCaster* caster = gGameMap->getRayCaster(exclusion.serverSide))
        return caster->castRay(start, end, exclusion.typeMask, exclusion.skip, hit) && hit.object;
    // Without a scene of its own the map casts through the side's container.
    ContainerRayCaster container(exclusion.serverSide ? gServerContainer : gClientContainer);
    return container.castRay(start, end, exclusion.typeMask, exclusion.skip, hit) && hit.object;
}

bool ContainerRayCaster::castRay(const Point3F& start, const Point3F& end, std::uint32_t typeMask,
                                 const SceneObject* skip, RayHit& hit)
{
    // The object to skip is out of the container's casts for this one.
    auto* exempt = const_cast<SceneObject*>(skip);
    if (exempt)
        exempt->suspendCollision();
    RayHitInfo info;
    const bool found = mContainer.castRay(start, end, typeMask, &info);
    if (exempt)
        exempt->resumeCollision();
    if (!found || !info.object)
        return false;
    hit.object = info.object;
    hit.t = info.t;
    hit.point = info.point;
    return true;
}

// ---- Free tiles -------------------------------------------------------------------------

bool CGameMap::isFreeTile(std::int32_t x, std::int32_t y, std::int32_t floor) const
{
    if (!getPassability(x, y, floor))
        return false;
    const Occupant occupant = getOccupant(x, y, floor);
    return occupant.type == OccupantNone && occupant.id == -1;
}

std::vector<std::pair<std::int32_t, std::int32_t>>
CGameMap::findConnectedFreeTiles(std::int32_t x, std::int32_t y, std::int32_t floor,
                                 std::size_t maxCount) const
{
    using Tile = std::pair<std::int32_t, std::int32_t>;
    std::vector<Tile> found;
    if (!isOnGrid(x, y, floor) || maxCount == 0)
        return found;
    // Breadth first over the eight neighbours; the start tile is searched
    // from even when it is taken itself.
    std::vector<Tile> frontier{{x, y}};
    std::vector<Tile> seen{{x, y}};
    if (isFreeTile(x, y, floor))
        found.push_back({x, y});
    for (std::size_t next = 0; next < frontier.size() && found.size() < maxCount; ++next)
    {
        const Tile at = frontier[next];
        for (std::int32_t dy = -1; dy <= 1 && found.size() < maxCount; ++dy)
            for (std::int32_t dx = -1; dx <= 1 && found.size() < maxCount; ++dx)
            {
                const Tile tile{at.first + dx, at.second + dy};
                if ((dx == 0 && dy == 0) || std::find(seen.begin(), seen.end(), tile) != seen.end())
                    continue;
                seen.push_back(tile);
                if (!isFreeTile(tile.first, tile.second, floor))
                    continue;
                found.push_back(tile);
                frontier.push_back(tile);
            }
    }
    return found;
}

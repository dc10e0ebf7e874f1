// The virtual boxes: made from tile rectangles, tile paths and buildings,
// and the segment casts against them.
#include "krn_common/virtualShapes.h"

#include <algorithm>

#include "gui/worldeditor/editTSCtrl.h"
#include "krn_common/gameBuilding.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/krnRegistry.h"

namespace
{
// A flat tile box hangs this far below the tile's floor height, so its top face lies exactly on
// the floor: height 2.0 gives a box from 1.9 to 2.0.
constexpr float kTileBoxDepth = 0.1f;
// Used in two ways: createTileShapes takes it as an absolute world height, while raiseShapeTops
// adds it to a box's present top.
constexpr float kExtendedReach = 1000.0f;

constexpr const char* kTileAreaCreator = "VirtualShapes::createVirtualTileAreaShapes";
constexpr const char* kFloorCreator = "VirtualShapes::createVirtualFloorShapes";
constexpr const char* kBuildingFloorCreator = "VirtualShapes::createVirtualFloorShapesBld";
constexpr const char* kBuildingWallCreator = "VirtualShapes::createVirtualWallShapesBld";
constexpr const char* kTilePathCreator = "VirtualShapes::createVirtualTilePathShapes";

// A corner is unset only when both coordinates hold the marker. Ordinary negative coordinates
// count as set and are clamped to the map later.
bool cornerSet(const TilePoint& corner)
{
    return corner.x != INVALID_TILE_COORD || corner.y != INVALID_TILE_COORD;
}

/// Whether the kind's parameters are all there.
bool paramsComplete(VirtualShapesType type, const VirtualShapesParams& params)
{
    switch (type)
    {
    case VirtualShapesType::TileArea:
        return cornerSet(params.cornerA) && cornerSet(params.cornerB) && params.floor != -1;
    case VirtualShapesType::Floor:
        return params.floor != -1;
    case VirtualShapesType::BuildingFloor:
    case VirtualShapesType::BuildingWall:
        // The cast gives null both for a null pointer and for an object of another class, so one
        // test covers both. The building cases in create dereference the same cast without testing
        // it again and depend on this check.
        return params.floor != -1 && dynamic_cast<GameBuilding*>(params.building);
    case VirtualShapesType::TilePath:
        return params.floor != -1 && params.path;
    }
    return false;
}
} // namespace

void VirtualShapes::create(VirtualShapesType type, const VirtualShapesParams& params)
{
    // This first switch only filters the type, so an unknown value gets its own message instead of
    // the one about parameters.
    switch (type)
    {
    case VirtualShapesType::TileArea:
    case VirtualShapesType::Floor:
    case VirtualShapesType::BuildingFloor:
    case VirtualShapesType::BuildingWall:
    case VirtualShapesType::TilePath:
        break;
    default:
        CIO::error("%s - unknown virtual shapes type.", "VirtualShapes::create");
        return;
    }
    if (!paramsComplete(type, params))
    {
        // A creator would go on with the missing value: nothing is made.
        CIO::error("%s - not enough or wrong parameters.", "VirtualShapes::create");
        return;
    }
    switch (type)
    {
    case VirtualShapesType::TileArea:
    {
        reportTileListState(kTileAreaCreator);
        // Without a map both limits are -1. The max with 0 below keeps the clamp's upper bound
        // from falling under its lower one, and the loop condition then leaves the list empty,
        // which ends in the warning.
        const std::int32_t lastX = gGameMap ? gGameMap->getWidth() - 1 : -1;
        const std::int32_t lastY = gGameMap ? gGameMap->getHeight() - 1 : -1;
        std::vector<TilePoint> tiles;
        // The corners may come in any order. With a map 10 tiles wide, corners at x 12 and 7 give
        // x0 = 7 and x1 = 9, so columns 7 to 9 are filled.
        const std::int32_t x0 =
            std::clamp(std::min(params.cornerA.x, params.cornerB.x), 0, std::max(lastX, 0));
        const std::int32_t x1 =
            std::clamp(std::max(params.cornerA.x, params.cornerB.x), 0, std::max(lastX, 0));
        const std::int32_t y0 =
            std::clamp(std::min(params.cornerA.y, params.cornerB.y), 0, std::max(lastY, 0));
        const std::int32_t y1 =
            std::clamp(std::max(params.cornerA.y, params.cornerB.y), 0, std::max(lastY, 0));
        for (std::int32_t x = x0; x <= x1 && lastX >= 0 && lastY >= 0; ++x)
            for (std::int32_t y = y0; y <= y1; ++y)
                tiles.push_back({x, y});
        if (tiles.empty())
        {
            CIO::warning("%s - no coords to create virtual shapes!", kTileAreaCreator);
            return;
        }
        createTileShapes(tiles, params, false);
        return;
    }
    case VirtualShapesType::TilePath:
        reportTileListState(kTilePathCreator);
        // paramsComplete has checked the path pointer but not its length or the map, and
        // createTileShapes uses gGameMap without a test.
        if (params.path->empty() || !gGameMap)
        {
            CIO::warning("%s - incorrect path.", kTilePathCreator);
            return;
        }
        createTileShapes(*params.path, params, true);
        return;
    case VirtualShapesType::Floor:
        reportTileListState(kFloorCreator);
        // Client copies are passed over, so a building with both copies in this process is asked
        // for its boxes once.
        for (GameBuilding* building : KrnRegistry::getTypedVec<GameBuilding>())
            if (building->isProperlyAdded() && building->isServerObject())
                building->generateVirtualShapes(*this, params.floor, true);
        return;
    case VirtualShapesType::BuildingFloor:
    case VirtualShapesType::BuildingWall:
    {
        const bool isFloor = type == VirtualShapesType::BuildingFloor;
        // A filled list is expected when appending. Otherwise it is only logged, and the building
        // is still asked for its boxes.
        if (!mShapes.empty() && !mAppend)
            CIO::error("%s - virtual shapes count is not zero.",
                       isFloor ? kBuildingFloorCreator : kBuildingWallCreator);
        dynamic_cast<GameBuilding*>(params.building)->generateVirtualShapes(*this, params.floor, isFloor);
        return;
    }
    }
}

void VirtualShapes::createAppending(VirtualShapesType type, const VirtualShapesParams& params)
{
    // Must be set before the call, because create reads it while running. It stays set for later
    // create calls on this object.
    mAppend = true;
    create(type, params);
}

void VirtualShapes::reportTileListState(const char* creator) const
{
    if (!mShapes.empty())
        CIO::error("%s - virtual shapes count is not zero.", creator);
    if (mAppend)
        CIO::error("%s - appending is not supported.", creator);
}

void VirtualShapes::createTileShapes(const std::vector<TilePoint>& tiles, const VirtualShapesParams& params,
                                     bool isPath)
{
    // Replaces whatever the list held, so that box i belongs to tile i.
    mShapes.assign(tiles.size(), VirtualShape{});
    for (std::size_t i = 0; i < tiles.size(); ++i)
    {
        const TilePoint& tile = tiles[i];
        const Point3F centre = gGameMap->tileToWorld2D(tile.x, tile.y);
        // Tiles off the map are reported by the map's range check.
        const float height = gGameMap->getFloorHeight(tile.x, tile.y, params.floor);
        float bottom = height - kTileBoxDepth;
        float top = height;
        if (params.extendVertically)
        {
            // With a floor height of 2, an extended area box runs from -1000 to 2 and an extended
            // path box from -1000 to 1000.
            bottom = -kExtendedReach;
            top = isPath ? kExtendedReach : height;
        }
        VirtualShape& shape = mShapes[i];
        // Each tile box is one unit square around the tile's centre; pickShape relies on that
        // width.
        shape.box = Box3F(centre.x - 0.5f, centre.y - 0.5f, bottom, centre.x + 0.5f, centre.y + 0.5f, top);
        shape.index = isPath ? std::int32_t(i) : 0;
    }
}

const VirtualShape* VirtualShapes::getShape(std::int32_t index) const
{
    if (index < 0 || std::size_t(index) >= mShapes.size())
    {
        CIO::error("%s - wrong index.", "VirtualShapes::getShape");
        return nullptr;
    }
    // The pointer leads into the list itself, so adding boxes or creating new ones can leave it
    // dangling.
    return &mShapes[std::size_t(index)];
}

std::int32_t VirtualShapes::nearestShape(const Point3F& start, const Point3F& end, float limit, float& t,
                                         Point3F& normal) const
{
    std::int32_t nearest = -1;
    // t doubles as the best fraction so far. The strict comparison below keeps the earlier box on
    // a tie, and when nothing qualifies t stays at limit and normal is not written.
    t = limit;
    for (std::size_t i = 0; i < mShapes.size(); ++i)
    {
        float entry = 0.0f;
        Point3F faceNormal;
        if (mShapes[i].box.collideLine(start, end, &entry, &faceNormal) && entry < t)
        {
            t = entry;
            normal = faceNormal;
            nearest = std::int32_t(i);
        }
    }
    return nearest;
}

bool VirtualShapes::pickShape(const Point3F& start, const Point3F& end, Pick& pick) const
{
    float t = 0.0f;
    Point3F normal;
    const std::int32_t nearest = nearestShape(start, end, 2.0f, t, normal);
    if (nearest < 0)
        return false;
    const Box3F& box = mShapes[std::size_t(nearest)].box;
    // For a segment from z 10 down to z 0 and a box top at 2, the entry fraction is 0.8 and the
    // point lands at z 2.
    pick.point = t == 0.0f ? start : start + (end - start) * t;
    // Half a unit back from the upper edge is the centre of a one-unit tile box: an upper edge at
    // 5 gives 4.5.
    pick.centreX = box.maxExtents.x - 0.5f;
    pick.centreY = box.maxExtents.y - 0.5f;
    pick.top = box.maxExtents.z;
    pick.index = nearest;
    return true;
}

bool VirtualShapes::pickShapeFromMouse(const Editor3DMouseEvent& event, Pick& pick) const
{
    return pickShape(event.pos, event.pos + event.vec * MouseRayLength, pick);
}

bool VirtualShapes::castRayOnShapes(const Point3F& start, const Point3F& end, Hit& hit) const
{
    float t = 0.0f;
    Point3F normal;
    const std::int32_t nearest = nearestShape(start, end, 3.0f, t, normal);
    // A fraction above 1 lies past the segment's end and counts as a miss; hit is left untouched
    // then.
    if (nearest < 0 || t > 1.0f)
        return false;
    hit.point = t == 0.0f ? start : start + (end - start) * t;
    hit.normal = normal;
    hit.t = t;
    // A copy, so the hit stays usable after the list changes.
    hit.shape = mShapes[std::size_t(nearest)];
    return true;
}

bool VirtualShapes::anyShapeHit(const Point3F& start, const Point3F& end) const
{
    // Stops at the first box met, in list order, since neither the nearest box nor its fraction is
    // needed.
    for (const VirtualShape& shape : mShapes)
        if (shape.box.collideLine(start, end))
            return true;
    return false;
}

bool VirtualShapes::containsPoint(const Point3F& p) const
{
    for (const VirtualShape& shape : mShapes)
    {
        const Box3F& b = shape.box;
        // Half-open bounds give a point on a shared edge to one neighbour only: with boxes from 4
        // to 5 and 5 to 6, x = 5 belongs to the second. A point exactly at a box's top is outside.
        if (p.x >= b.minExtents.x && p.x < b.maxExtents.x && p.y >= b.minExtents.y && p.y < b.maxExtents.y &&
            p.z >= b.minExtents.z && p.z < b.maxExtents.z)
            return true;
    }
    return false;
}

void VirtualShapes::raiseShapeTops()
{
    // The raise adds up over repeated calls: a top at 2 becomes 1002, then 2002. Later picks
    // report the raised top.
    for (VirtualShape& shape : mShapes)
        shape.box.maxExtents.z += kExtendedReach;
}

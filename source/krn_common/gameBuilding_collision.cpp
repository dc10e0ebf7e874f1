// The building's own collision: virtual boxes made from its floor and wall
// segments, the per-floor ray test over them or over its collision meshes,
// and the debug drawing of the boxes.
#include "collision/rayHitInfo.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "krn_common/gameBuilding.h"
#include "krn_common/gameIO.h"
#include "krn_common/virtualShapes.h"
#include "qv/gameSystems.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// Where a ray cast against a building's meshes starts counting: above any
/// fraction a real hit has.
constexpr float kNoMeshHit = 100000000.0f;
// World height of the lower end of floorHolds' downward ray; a floor mesh lying lower than this is
// out of its reach.
constexpr float kBelowEverything = -1000.0f;

VirtualShapesParams buildingShapeParams(const GameBuilding& building, std::int32_t floor)
{
    VirtualShapesParams params;
    params.floor = floor;
    // The params hold a non-const pointer while the callers here are const methods, so the
    // constness is cast away at this one spot.
    params.building = const_cast<GameBuilding*>(&building);
    return params;
}

/// The meshes a ray is tested against: the shown floor's floor and wall
/// meshes, or every floor's floor meshes and then every floor's walls.
std::vector<std::uint32_t> rayMeshList(const GameBuildingData& data, std::int32_t shownFloor)
{
    std::vector<std::uint32_t> meshes;
    const auto append = [&meshes](const GameBuildingData::MeshLists& lists, std::int32_t floor)
    {
        const auto found = lists.find(floor);
        if (found != lists.end())
            meshes.insert(meshes.end(), found->second.begin(), found->second.end());
    };
    // -1 stands for all floors. A floor with no entry in a list adds nothing, so the result can be
    // empty, and then no mesh is tested.
    if (shownFloor != -1)
    {
        append(data.mFloorMeshes, shownFloor);
        append(data.mWallMeshes, shownFloor);
        return meshes;
    }
    for (const auto& [floor, list] : data.mFloorMeshes)
        meshes.insert(meshes.end(), list.begin(), list.end());
    for (const auto& [floor, list] : data.mWallMeshes)
        meshes.insert(meshes.end(), list.begin(), list.end());
    return meshes;
}
} // namespace

// Appends the world boxes of one floor and one kind to the caller's list, keeping what it already
// holds. Without a datablock it reports an error and leaves the list as it was.
void GameBuilding::generateVirtualShapes(VirtualShapes& shapes, std::int32_t floor, bool isFloor) const
{
    if (!mDataBlock)
    {
        CIO::error("%s - datablock missing.", "GameBuilding::generateVirtualShapes");
        return;
    }
    for (const VirtualShape& shape : worldShapes(floor, isFloor))
        shapes.append(shape);
}

// Makes the world-space boxes of one floor on first request and keeps them per kind and floor, so
// repeated ray tests do not transform the segments again. The returned reference points into the
// kept map: adding another floor leaves it valid, since std::map does not move its entries, but
// clearing the map ends it.
const std::vector<VirtualShape>& GameBuilding::worldShapes(std::int32_t floor, bool isFloor) const
{
    static const std::vector<VirtualShape> kNone;
    // Kept boxes belong to the datablock they were made from. When the building has another one,
    // both kinds are dropped before any lookup, or the old block's boxes would be returned.
    if (mWorldShapesOf != mDataBlock)
    {
        mWorldShapes[0].clear();
        mWorldShapes[1].clear();
        mWorldShapesOf = mDataBlock;
    }
    std::map<std::int32_t, std::vector<VirtualShape>>& kept = mWorldShapes[isFloor ? 1 : 0];
    const auto made = kept.find(floor);
    if (made != kept.end())
        return made->second;
    const GameBuildingData::SegmentLists& lists =
        isFloor ? mDataBlock->mFloorSegments : mDataBlock->mWallSegments;
    const auto found = lists.find(floor);
    if (found == lists.end())
        return kNone;
    // The entry is created only after the segment list is found, so a floor without segments
    // leaves nothing in the map and gets the shared empty list.
    std::vector<VirtualShape>& boxes = kept[floor];
    const MatrixF& toWorld = getTransform();
    std::int32_t index = 0;
    for (const BuildingSegment& segment : found->second)
    {
        Point3F a = segment.start;
        Point3F b = segment.end;
        toWorld.mulP(a);
        toWorld.mulP(b);
        VirtualShape shape;
        // Turning the building can swap which corner is smaller on an axis, so the extents are
        // sorted after the transform. A segment from (0,0,0) to (4,2,3), turned a quarter about z,
        // has its end at (-2,4,3), and the box runs from (-2,0,0) to (0,4,3).
        shape.box.minExtents.set(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
        shape.box.maxExtents.set(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
        shape.isFloor = isFloor ? 1 : 0;
        shape.floor = floor;
        // Counts from 0 within one floor and one kind. A box is therefore identified by index,
        // floor and isFloor together, which is why intersectSegments reports all three.
        shape.index = index++;
        boxes.push_back(shape);
    }
    return boxes;
}

// Collects one floor's boxes in a single list: the walls are created first and the floors appended
// to them.
VirtualShapes GameBuilding::buildFloorVirtualShapes(std::int32_t floor) const
{
    VirtualShapes shapes;
    shapes.create(VirtualShapesType::BuildingWall, buildingShapeParams(*this, floor));
    shapes.createAppending(VirtualShapesType::BuildingFloor, buildingShapeParams(*this, floor));
    return shapes;
}

// Floors are numbered from 0 here, as in the datablock's lists, where a node named with FLOOR1 is
// filed under key 0.
VirtualShapes GameBuilding::buildAllVirtualShapes() const
{
    VirtualShapes shapes = buildFloorVirtualShapes(0);
    for (std::int32_t floor = 1; floor < GameBuildingData::MaxCollisionFloors; ++floor)
    {
        shapes.createAppending(VirtualShapesType::BuildingWall, buildingShapeParams(*this, floor));
        shapes.createAppending(VirtualShapesType::BuildingFloor, buildingShapeParams(*this, floor));
    }
    return shapes;
}

// Gives the one floor a ray may hit, or -1 for all floors. The limit applies only while the ray
// cast state has its excluding cast on; a client building without a server object also gets -1.
std::int32_t GameBuilding::shownFloorForRays() const
{
    const RayCastState* rays = RayCastState::get();
    if (!rays || !rays->mExcludingCast)
        return -1;
    // Clients do not know the shown floor; their server object does.
    const auto* server = isServerObject() ? this : dynamic_cast<const GameBuilding*>(getServerObject());
    return server ? server->getShownFloor() : -1;
}

bool GameBuilding::intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    // The ray arrives in object space, so it can be checked against the object box first, which
    // spares the costlier tests for rays that miss the building. A building without a datablock is
    // never hit.
    if (!getObjBox().collideLine(start, end) || !mDataBlock)
        return false;
    const std::int32_t shownFloor = shownFloorForRays();
    switch (mDataBlock->mCollisionType)
    {
    case GameBuildingData::CollisionSegments:
        return intersectSegments(start, end, info, shownFloor);
    case GameBuildingData::CollisionMeshes:
        return getShapeInstance() && intersectMeshes(start, end, info, shownFloor);
    default:
        return false;
    }
}

// Tests the ray against the virtual boxes. These are kept in world space, so both ray ends are
// taken there first. The caller may pass a null info to learn only whether something was hit.
bool GameBuilding::intersectSegments(const Point3F& start, const Point3F& end, RayHitInfo* info,
                                     std::int32_t shownFloor)
{
    Point3F worldStart = start;
    Point3F worldEnd = end;
    getTransform().mulP(worldStart);
    getTransform().mulP(worldEnd);
    const VirtualShapes shapes =
        shownFloor != -1 ? buildFloorVirtualShapes(shownFloor) : buildAllVirtualShapes();
    VirtualShapes::Hit hit;
    if (!shapes.castRayOnShapes(worldStart, worldEnd, hit))
        return false;
    if (info)
    {
        info->object = this;
        info->point = hit.point;
        info->normal = hit.normal;
        info->t = hit.t;
        info->partIndex = hit.shape.index;
        info->partIsFloor = hit.shape.isFloor != 0;
        info->partFloor = hit.shape.floor;
    }
    return true;
}

// Finds the nearest hit among the listed meshes. The ray stays in object space, and the meshes are
// tested at the last detail level of the shape.
bool GameBuilding::intersectMeshes(const Point3F& start, const Point3F& end, RayHitInfo* info,
                                   std::int32_t shownFloor)
{
    TSShapeInstance* instance = getShapeInstance();
    const std::int32_t detail = std::int32_t(instance->getShape()->details.size()) - 1;
    RayHitInfo best;
    best.t = kNoMeshHit;
    bool found = false;
    std::int32_t position = 0;
    for (const std::uint32_t mesh : rayMeshList(*mDataBlock, shownFloor))
    {
        RayHitInfo hit;
        // The comparison is strict, so of two meshes hit at the same distance the earlier in the
        // list wins, which puts floors before walls.
        if (instance->castRayOnObject(start, end, &hit, detail, std::int32_t(mesh)) && hit.t < best.t)
        {
            best = hit;
            // The part index is the place in the ray's mesh list, not the mesh number, and misses
            // count too. With floor meshes 4 and 7 and wall mesh 9, a hit on 9 gives 2.
            best.partIndex = position;
            found = true;
        }
        ++position;
    }
    if (!found)
        return false;
    if (info)
    {
        *info = best;
        // Set after the copy, which would otherwise overwrite it. The point is worked out from the
        // hit fraction: t = 0.25 lies a quarter of the way from start to end.
        info->object = this;
        info->point = start + (end - start) * best.t;
    }
    return true;
}

// Tells whether a world-space point is over the given floor, using boxes or meshes according to
// the datablock's collision type. A floor without collision data holds no point.
bool GameBuilding::floorHolds(const Point3F& point, std::int32_t floor) const
{
    if (!mDataBlock)
        return false;
    if (mDataBlock->mCollisionType == GameBuildingData::CollisionSegments)
    {
        VirtualShapes shapes;
        generateVirtualShapes(shapes, floor, true);
        // The tops must be raised before the containment test, which then sees the taller boxes
        // and accepts points above the floor's own surface.
        shapes.raiseShapeTops();
        return shapes.containsPoint(point);
    }
    TSShapeInstance* instance = getShapeInstance();
    const auto found = mDataBlock->mFloorMeshes.find(floor);
    if (mDataBlock->mCollisionType != GameBuildingData::CollisionMeshes || !instance ||
        found == mDataBlock->mFloorMeshes.end())
        return false;
    // The ray is set up in world space, so that it runs straight down even if the building is
    // tilted, and both ends are then taken to object space for the mesh test.
    Point3F top = point;
    Point3F bottom(point.x, point.y, kBelowEverything);
    getWorldTransform().mulP(top);
    getWorldTransform().mulP(bottom);
    const std::int32_t detail = std::int32_t(instance->getShape()->details.size()) - 1;
    for (const std::uint32_t mesh : found->second)
    {
        RayHitInfo hit;
        // One hit is enough; the nearest is not needed, so the loop ends at the first mesh met.
        if (instance->castRayOnObject(top, bottom, &hit, detail, std::int32_t(mesh)))
            return true;
    }
    return false;
}

void GameBuilding::renderVirtualCollision()
{
    GFXDevice* device = GFXDevice::get();
    const CIO* output = CIO::get();
    if (!device || !output)
        return;
    // Here too -1 selects all floors; another value draws that floor alone.
    const VirtualShapes shapes =
        renderVcoFloor == -1 ? buildAllVirtualShapes() : buildFloorVirtualShapes(renderVcoFloor);
    ColorI fill = output->getDebugColor(1);
    fill.alpha = 128;
    ColorI wire = output->getDebugColor(2);
    wire.alpha = 224;
    GFXStateBlockSpec desc;
    desc.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    desc.setDepth(true, false);
    desc.setCulling(GFXCullNone);
    GFXDrawHelper* draw = device->getDrawHelper();
    for (std::int32_t i = 0; i < std::int32_t(shapes.size()); ++i)
    {
        const Box3F& box = shapes.getShape(i)->box;
        // The cubes are drawn from a centre and full edge lengths: extents of 2 and 6 on an axis
        // give centre 4 and size 4.
        const Point3F centre = (box.minExtents + box.maxExtents) * 0.5f;
        const Point3F size = box.maxExtents - box.minExtents;
        draw->drawSolidCube(desc, size, centre, fill);
        draw->drawWireCube(desc, size, centre, wire);
    }
}

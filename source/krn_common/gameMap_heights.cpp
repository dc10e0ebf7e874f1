// The game map's heights and floors: building the passable flags and heights
// from the scene, smoothing, mean floor heights and the floor of a point.
#include <algorithm>
#include <cmath>

#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/virtualShapes.h"
#include "math/mPlane.h"
#include "qv/gridEditor.h"
#include "scene/sceneObject.h"
#include "terrain/terrData.h"

namespace
{
// Fires vertical rays at tile centres to record, floor by floor, whether a tile is passable and
// how high it lies. The raw heights are then averaged with their neighbours into a separate
// smoothHeight, which buildHeightMap refreshes for each floor it covers. Floor lookups and mean
// heights read the raw values, while interpolation inside the map reads the smoothed ones. The
// means depend on passability as well as height, so updateMidFloorHeights belongs after both
// builds. A selection in the grid editor narrows both builds to its tiles on one floor.
constexpr float kSkyTop = 1000.0f;
constexpr float kSkyBottom = -1000.0f;
/// Static | Terrain | Water | StaticShape | GameBase | ShapeBase: what stands
/// between the sky and the ground.
constexpr std::uint32_t kPassMapMask = 5389;
constexpr std::uint32_t kTerrainMask = TerrainObjectType;

/// The nearest hit of the vertical ray through the tile centre in the
/// server's scene, nothing left out.
bool castSkyRay(const Point3F& centre, std::uint32_t mask, RayHitInfo& hit)
{
    // The null state keeps the excluded ids out of this cast, so no object has its collision
    // suspended. The ray runs downwards, so the nearest hit is the topmost object; anything above
    // z 1000 or below z -1000 is out of reach.
    return castRayExcludingObjects(nullptr, Point3F(centre.x, centre.y, kSkyTop),
                                   Point3F(centre.x, centre.y, kSkyBottom), {true, nullptr, mask, false},
                                   hit);
}

VirtualShapes floorShapes(std::int32_t floor)
{
    VirtualShapesParams params;
    params.floor = floor;
    return VirtualShapes(VirtualShapesType::Floor, params);
}

/// Which tiles a rebuild touches: with the grid editor's selection holding
/// a tile, only the selected tiles of its floor, so that the designer's
/// edits elsewhere stay; otherwise every tile of every floor.
class RebuildScope
{
public:
    RebuildScope()
    {
        const GridEditor* editor = GridEditor::find();
        if (editor && editor->getSelection().getCount() > 0)
        {
            // Points into the editor's own selection rather than copying it, so a scope must not
            // outlive the build that made it.
            mSelection = &editor->getSelection();
            mFloor = editor->getCurrentFloor();
        }
    }
    bool coversFloor(std::int32_t floor) const { return !mSelection || floor == mFloor; }
    bool coversTile(std::int32_t x, std::int32_t y) const
    {
        return !mSelection || mSelection->isSelected(x, y);
    }

private:
    const GridSelection* mSelection = nullptr;
    // Read only when there is a selection; without one coversFloor answers before comparing.
    std::int32_t mFloor = -1;
};
} // namespace

void CGameMap::buildPassMap()
{
    if (!mCreated)
    {
        CIO::error("Tried to buildHeightMap, but map isn't created!");
        return;
    }
    const RebuildScope scope;
    for (std::int32_t f = 0; f < mFloorCount; ++f)
    {
        if (!scope.coversFloor(f))
            continue;
        // Made once per floor, ahead of the tile loops, and shared by all the tiles of that floor.
        const VirtualShapes shapes = floorShapes(f);
        for (std::int32_t x = 0; x < mWidth; ++x)
            for (std::int32_t y = 0; y < mHeight; ++y)
            {
                if (!scope.coversTile(x, y))
                    continue;
                const Point3F centre = tileToWorld2D(x, y);
                bool passable = false;
                if (f == 0)
                {
                    RayHitInfo hit;
                    // On the ground floor the topmost hit has to be terrain itself: a building or
                    // water surface above the ground blocks the tile, and so does a ray that hits
                    // nothing. Upper floors work the other way round, where hitting a floor shape
                    // is what makes the tile passable.
                    passable = castSkyRay(centre, kPassMapMask, hit) &&
                               dynamic_cast<TerrainBlock*>(hit.object) != nullptr;
                }
                else
                    passable = shapes.anyShapeHit(Point3F(centre.x, centre.y, kSkyTop),
                                                  Point3F(centre.x, centre.y, kSkyBottom));
                std::int32_t& flags = tileAt(x, y).tileFlags[f];
                // Changes the one bit and leaves the other flags of the tile as they were.
                flags = passable ? (flags | TilePassableFlag) : (flags & ~TilePassableFlag);
            }
    }
}

void CGameMap::buildHeightMap()
{
    if (!mCreated)
    {
        CIO::error("Tried to buildHeightMap, but map isn't created!");
        return;
    }
    // Collected over the whole build so that a map with many holes gives one warning, not one per
    // tile.
    bool missed = false;
    const RebuildScope scope;
    for (std::int32_t f = 0; f < mFloorCount; ++f)
    {
        if (!scope.coversFloor(f))
            continue;
        const VirtualShapes shapes = floorShapes(f);
        for (std::int32_t x = 0; x < mWidth; ++x)
            for (std::int32_t y = 0; y < mHeight; ++y)
            {
                if (!scope.coversTile(x, y))
                    continue;
                const Point3F centre = tileToWorld2D(x, y);
                VirtualShapes::Hit shapeHit;
                RayHitInfo hit;
                float height = 0.0f;
                // A floor shape wins over the terrain. A tile without one takes the ground's
                // height, and if that ray misses too the height is stored as 0.
                if (shapes.castRayOnShapes(Point3F(centre.x, centre.y, kSkyTop),
                                           Point3F(centre.x, centre.y, kSkyBottom), shapeHit))
                    height = shapeHit.point.z;
                else if (castSkyRay(centre, kTerrainMask, hit))
                    height = hit.point.z;
                else
                    missed = true;
                tileAt(x, y).height[f] = height;
            }
        // Has to wait until all tiles of the floor are written, because smoothing reads
        // neighbours. It covers the whole floor even when only selected tiles were rebuilt, since
        // their unselected neighbours' averages change too.
        smoothHeights(1.0f, f);
    }
    if (missed)
        CIO::warning("CGameMap::buildHeightMap - sky ray didn't reach the terrain.");
}

void CGameMap::smoothHeights(float strength, std::int32_t floor)
{
    // Floor -1 means all floors; other values outside the map's floors do nothing.
    if (mTiles.empty() || floor < -1 || floor >= mFloorCount)
        return;
    const float s = std::clamp(strength, 0.0f, 1.0f);
    const float centreWeight = 1.0f - s;
    // The four edge and four corner weights add up to the strength, so all nine weights sum to 1
    // and flat ground keeps its height. Strength 0.5 gives the centre 1/2, each edge 1/12 and each
    // corner 1/24.
    const float edgeWeight = s * 0.083333336f * 2.0f;
    const float cornerWeight = s * 0.083333336f;
    const std::size_t count = mTiles.size();
    std::vector<float> current(count);
    std::vector<float> next(count);
    const std::int32_t first = floor == -1 ? 0 : floor;
    const std::int32_t last = floor == -1 ? mFloorCount - 1 : floor;
    for (std::int32_t f = first; f <= last; ++f)
    {
        for (std::size_t i = 0; i < count; ++i)
            current[i] = mTiles[i].height[f];
        // Each pass reads one buffer and writes the other, so no tile sees a neighbour already
        // changed in the same pass. At strength 1 a lone 12 among zeros becomes 0, with 2 on its
        // edges and 1 on its corners; the second pass brings it to about 1.67.
        for (std::int32_t pass = 0; pass < 2; ++pass)
        {
            for (std::int32_t x = 0; x < mWidth; ++x)
                for (std::int32_t y = 0; y < mHeight; ++y)
                {
                    // The buffers were filled by plain index, so this formula must match the order
                    // of mTiles: whole columns of y, one x after another.
                    const float own = current[std::size_t(x) * std::size_t(mHeight) + std::size_t(y)];
                    // Off the map a neighbour stands in with the tile's own value.
                    const auto at = [&](std::int32_t nx, std::int32_t ny)
                    {
                        if (nx < 0 || ny < 0 || nx >= mWidth || ny >= mHeight)
                            return own;
                        return current[std::size_t(nx) * std::size_t(mHeight) + std::size_t(ny)];
                    };
                    const float edges = at(x, y + 1) + at(x + 1, y) + at(x, y - 1) + at(x - 1, y);
                    const float corners =
                        at(x + 1, y + 1) + at(x + 1, y - 1) + at(x - 1, y - 1) + at(x - 1, y + 1);
                    next[std::size_t(x) * std::size_t(mHeight) + std::size_t(y)] =
                        own * centreWeight + edges * edgeWeight + corners * cornerWeight;
                }
            current.swap(next);
        }
        // After the last swap the result is in current. The raw height stays untouched, so
        // smoothing again starts from the same input and does not flatten further.
        for (std::size_t i = 0; i < count; ++i)
            mTiles[i].smoothHeight[f] = current[i];
    }
}

void CGameMap::updateMidFloorHeights()
{
    // The clamp keeps a negative floor count from turning into a huge size.
    mMidFloorHeights.assign(std::size_t(std::max(mFloorCount, 0)), 0.0f);
    for (std::int32_t f = 0; f < mFloorCount; ++f)
    {
        double sum = 0.0;
        std::size_t counted = 0;
        for (std::int32_t x = 0; x < mWidth; ++x)
            for (std::int32_t y = 0; y < mHeight; ++y)
                if (f == 0 || getPassability(x, y, f))
                {
                    sum += tileAt(x, y).height[f];
                    ++counted;
                }
        mMidFloorHeights[std::size_t(f)] = counted ? float(sum / double(counted)) : 0.0f;
    }
}

float CGameMap::getMidFloorHeight(std::int32_t floor) const
{
    // The size test also covers a call made before updateMidFloorHeights has filled the list.
    if (floor < 0 || floor >= mFloorCount || std::size_t(floor) >= mMidFloorHeights.size())
    {
        CIO::warning("CGameMap::getMidFloorHeight() - wrong floor param.");
        return 0.0f;
    }
    return mMidFloorHeights[std::size_t(floor)];
}

std::int32_t CGameMap::getFloorByHeight(const Point3F& point) const
{
    const TilePoint tile = worldToTile(point);
    if (!isTileInside(tile))
    {
        CIO::warning("%s - grid pos is not within a map range.", "CGameMap::getFloorByHeight");
        return 0;
    }
    return getFloorByHeight(tile, point.z);
}

std::int32_t CGameMap::getFloorByHeight(const TilePoint& tile, float z) const
{
    if (!isTileInside(tile))
        return 0;
    // The first floor above the point ends the scan, even below a higher
    // floor that is lower again.
    std::int32_t f = 1;
    // The scan starts at floor 1, so a point below it counts as floor 0. With floor 1 at 3 and
    // floor 2 at 6, z 4 gives floor 1, and z exactly 3 does too.
    while (f < mFloorCount && z >= tileAt(tile.x, tile.y).height[f])
        ++f;
    return f - 1;
}

float CGameMap::interpolateHeightByTiles(const Point3F& point, std::int32_t floor) const
{
    if (floor < 0 || floor >= mFloorCount)
        return 0.0f;
    TilePoint tile = worldToTile(point);
    if (!isTileInside(tile))
    {
        // Off the map the nearest tile answers with its raw height, without interpolation.
        clampTile(tile);
        return tileAt(tile.x, tile.y).height[floor];
    }
    const Point3F centre = tileToWorld2D(tile.x, tile.y);
    // Measured from +y towards +x, in 0..360 degrees.
    float a = std::atan2(point.x - centre.x, point.y - centre.y);
    if (a < 0.0f)
        a += 6.2831855f;
    else if (a >= 6.2831855f)
        a -= 6.2831855f;
    const float degrees = a * 180.0f / 3.1415927f;
    // The two neighbours of each 45-degree sector, clockwise from +y.
    static constexpr std::int32_t kSectors[8][4] = {
        {0, 1, 1, 1},    {1, 1, 1, 0},    {1, 0, 1, -1},  {1, -1, 0, -1},
        {0, -1, -1, -1}, {-1, -1, -1, 0}, {-1, 0, -1, 1}, {-1, 1, 0, 1},
    };
    TilePoint first = tile;
    TilePoint second = tile;
    // Keeps the sector index within 0..7. An offset of (0.3, 0.1) from the centre is about 71.6
    // degrees, sector 1, whose neighbours are (1, 1) and (1, 0).
    if (degrees >= 0.0f && degrees < 360.0f)
    {
        const std::int32_t* sector = kSectors[std::int32_t(degrees / 45.0f)];
        first = {tile.x + sector[0], tile.y + sector[1]};
        second = {tile.x + sector[2], tile.y + sector[3]};
    }
    const float own = tileAt(tile.x, tile.y).smoothHeight[floor];
    // At the map's border one corner of the triangle can be missing, so the tile's own smoothed
    // height is used flat.
    if (!isTileInside(first) || !isTileInside(second))
        return own;
    const auto corner = [&](const TilePoint& at)
    {
        Point3F c = tileToWorld2D(at.x, at.y);
        c.z = tileAt(at.x, at.y).smoothHeight[floor];
        return c;
    };
    Plane3F plane;
    planeFromPoints(plane, corner(first), corner(second), Point3F(centre.x, centre.y, own));
    // A plane this close to vertical has no usable height, and the division below would blow up.
    if (std::fabs(plane.z) < 0.000001f)
    {
        CIO::warning("%s - failed to intersect with interpolation plane.",
                     "CGameMap::interpolateHeightByTiles");
        return 0.0f;
    }
    // Solves the plane equation for z. With 2 at the centre, 4 at neighbour (1, 1) and 3 at (1,
    // 0), the offset (0.3, 0.1) gives 2.4.
    return -(plane.x * point.x + plane.y * point.y + plane.d) / plane.z;
}

// VirtualShapes: axis-aligned boxes made on demand from the tile grid or
// from buildings, which segments are cast against instead of the rendered
// geometry.
//
// Contract: main thread only; the list is owned by the caller and kept in
// memory only. Problems are logged through CIO; a creator whose parameters
// are missing makes nothing.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "krn_common/characterCommon.h"
#include "math/mBox.h"
#include "math/mPoint3.h"

struct Editor3DMouseEvent;

class SceneObject;

/// Marks an unset tile coordinate.
inline constexpr std::int32_t INVALID_TILE_COORD = std::numeric_limits<std::int32_t>::min();

/// One box; building fields stay zero for tile boxes.
struct VirtualShape
{
    Box3F box;
    /// Building boxes: 1 for a floor, 0 for a wall.
    std::uint8_t isFloor = 0;
    /// Building boxes: the building floor the box belongs to.
    std::int32_t floor = 0;
    /// Building boxes: the position in their floor's list; tile-path boxes:
    /// the tile's position in the path.
    std::int32_t index = 0;
};

enum class VirtualShapesType : std::int32_t
{
    TileArea = 0,
    Floor = 1,
    BuildingFloor = 2,
    BuildingWall = 3,
    TilePath = 4,
};

struct VirtualShapesParams
{
    TilePoint cornerA{INVALID_TILE_COORD, INVALID_TILE_COORD};
    TilePoint cornerB{INVALID_TILE_COORD, INVALID_TILE_COORD};
    std::int32_t floor = -1;
    /// Must be a GameBuilding for the building kinds.
    SceneObject* building = nullptr;
    /// Tile boxes reach down to -1000 (tile paths also up to 1000) instead of
    /// 0.1 under the tile's height.
    bool extendVertically = false;
    const std::vector<TilePoint>* path = nullptr;
};

class VirtualShapes
{
public:
    /// The nearest box a segment entered: where, the entered face's normal,
    /// the fraction along the segment and a copy of the box's record.
    struct Hit
    {
        Point3F point;
        Point3F normal;
        float t = 0.0f;
        VirtualShape shape;
    };

    /// The nearest box a pick met: where, the box's top centre (for a tile
    /// box its tile centre and height) and its position in the list.
    struct Pick
    {
        Point3F point;
        float centreX = 0.0f;
        float centreY = 0.0f;
        float top = 0.0f;
        std::int32_t index = -1;
    };

    VirtualShapes() = default;
    VirtualShapes(VirtualShapesType type, const VirtualShapesParams& params) { create(type, params); }

    void create(VirtualShapesType type, const VirtualShapesParams& params);
    /// Lets the building kinds add to a list that is not empty.
    void createAppending(VirtualShapesType type, const VirtualShapesParams& params);
    /// Appends a box (the buildings' shape makers).
    void append(const VirtualShape& shape) { mShapes.push_back(shape); }
    std::size_t size() const { return mShapes.size(); }
    /// Null (logged) for an index out of range.
    const VirtualShape* getShape(std::int32_t index) const;
    /// The box with the smallest entry fraction (the earlier one on a tie);
    /// false, pick untouched, when none is met.
    bool pickShape(const Point3F& start, const Point3F& end, Pick& pick) const;
    /// pickShape along the mouse ray, from the camera MouseRayLength units
    /// along its direction.
    bool pickShapeFromMouse(const Editor3DMouseEvent& event, Pick& pick) const;
    /// The nearest box within the segment (the earlier one on a tie).
    bool castRayOnShapes(const Point3F& start, const Point3F& end, Hit& hit) const;
    /// Whether the segment enters any box.
    bool anyShapeHit(const Point3F& start, const Point3F& end) const;
    /// Lower bounds inclusive, upper bounds exclusive.
    bool containsPoint(const Point3F& point) const;
    /// Adds 1000 to every box's top.
    void raiseShapeTops();

private:
    /// The index of the box with the smallest entry fraction below limit, or
    /// -1; t and normal of that entry.
    std::int32_t nearestShape(const Point3F& start, const Point3F& end, float limit, float& t,
                              Point3F& normal) const;
    void createTileShapes(const std::vector<TilePoint>& tiles, const VirtualShapesParams& params,
                          bool isPath);
    /// The tile and floor kinds report a list that is not empty, or appending;
    /// they go on regardless (the tile kinds replace the list).
    void reportTileListState(const char* creator) const;

    std::vector<VirtualShape> mShapes;
    bool mAppend = false;
};

// VirtualShapes: boxes made on demand from the tile grid, which segments are
// cast against instead of the rendered geometry. Only the boxes of a tile
// path are made so far.
//
// Contract: main thread only; the list is owned by the caller and kept in
// memory only. Problems are logged and leave the list as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "krn_common/characterCommon.h"
#include "math/mBox.h"
#include "math/mPoint3.h"

/// One box; building fields stay zero for tile boxes.
struct VirtualShape
{
    Box3F box;
    std::uint8_t isFloor = 0;
    std::int32_t floor = 0;
    /// A tile-path box: the tile's position in the path.
    std::int32_t index = 0;
};

enum class VirtualShapesType : std::int32_t
{
    TilePath = 4,
};

struct VirtualShapesParams
{
    std::int32_t floor = -1;
    /// Tile-path boxes reach from -1000 to 1000 instead of 0.1 under the
    /// tile's height up to it.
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

    VirtualShapes() = default;
    VirtualShapes(VirtualShapesType type, const VirtualShapesParams& params) { create(type, params); }

    void create(VirtualShapesType type, const VirtualShapesParams& params);
    std::size_t size() const { return mShapes.size(); }
    /// Null (logged) for an index out of range.
    const VirtualShape* getShape(std::int32_t index) const;
    /// The nearest box within the segment (the earlier one on a tie).
    bool castRayOnShapes(const Point3F& start, const Point3F& end, Hit& hit) const;
    /// Whether the segment enters any box.
    bool anyShapeHit(const Point3F& start, const Point3F& end) const;

private:
    void createTilePathShapes(const VirtualShapesParams& params);

    std::vector<VirtualShape> mShapes;
};

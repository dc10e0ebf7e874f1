// Tile boxes and the segment casts against them.
#include "krn_common/virtualShapes.h"

#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qv/gameSystems.h"

namespace
{
constexpr float kTileBoxDepth = 0.1f;
constexpr float kExtendedReach = 1000.0f;
} // namespace

void VirtualShapes::create(VirtualShapesType type, const VirtualShapesParams& params)
{
    switch (type)
    {
    case VirtualShapesType::TilePath:
        if (params.floor == -1 || !params.path)
            CIO::error("%s - not enough or wrong parameters.", "VirtualShapes::create");
        createTilePathShapes(params);
        return;
    }
    CIO::error("%s - unknown virtual shapes type.", "VirtualShapes::create");
}

void VirtualShapes::createTilePathShapes(const VirtualShapesParams& params)
{
    constexpr const char* kCreator = "VirtualShapes::createVirtualTilePathShapes";
    if (!mShapes.empty())
        CIO::error("%s - virtual shapes count is not zero.", kCreator);
    if (!params.path || params.path->empty() || !gGameMap)
    {
        CIO::warning("%s - incorrect path.", kCreator);
        return;
    }
    const std::int32_t halfWidth = gGameMap->getWidth() / 2;
    const std::int32_t halfHeight = gGameMap->getHeight() / 2;
    mShapes.resize(params.path->size());
    for (std::size_t i = 0; i < mShapes.size(); ++i)
    {
        const TilePoint& tile = (*params.path)[i];
        const float cx = float(tile.x - halfWidth) + 0.5f;
        const float cy = float(tile.y - halfHeight) + 0.5f;
        float bottom = -kExtendedReach;
        float top = kExtendedReach;
        if (!params.extendVertically)
        {
            top = gGameMap->getFloorHeightAt(tile.x, tile.y, params.floor);
            bottom = top - kTileBoxDepth;
        }
        VirtualShape& shape = mShapes[i];
        shape.box = Box3F(cx - 0.5f, cy - 0.5f, bottom, cx + 0.5f, cy + 0.5f, top);
        shape.index = std::int32_t(i);
    }
}

const VirtualShape* VirtualShapes::getShape(std::int32_t index) const
{
    if (index < 0 || std::size_t(index) >= mShapes.size())
    {
        CIO::error("%s - wrong index.", "VirtualShapes::getShape");
        return nullptr;
    }
    return &mShapes[std::size_t(index)];
}

bool VirtualShapes::castRayOnShapes(const Point3F& start, const Point3F& end, Hit& hit) const
{
    float best = 3.0f;
    const VirtualShape* nearest = nullptr;
    Point3F normal;
    for (const VirtualShape& shape : mShapes)
    {
        float t = 0.0f;
        Point3F faceNormal;
        if (shape.box.collideLine(start, end, &t, &faceNormal) && t < best)
        {
            best = t;
            normal = faceNormal;
            nearest = &shape;
        }
    }
    if (!nearest || best > 1.0f)
        return false;
    hit.point = best == 0.0f ? start : start + (end - start) * best;
    hit.normal = normal;
    hit.t = best;
    hit.shape = *nearest;
    return true;
}

bool VirtualShapes::anyShapeHit(const Point3F& start, const Point3F& end) const
{
    for (const VirtualShape& shape : mShapes)
        if (shape.box.collideLine(start, end))
            return true;
    return false;
}

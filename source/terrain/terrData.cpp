// Height sampling and segment tests of a terrain block.
#include "terrain/terrData.h"

#include <algorithm>
#include <cmath>

#include "console/engine/engineAPI.h"

ConcreteClassRep<TerrainBlock> TerrainBlock::sClassRep("TerrainBlock", "TypeTerrainBlock", &SceneObject::sClassRep);

const EngineTypeInfo* TerrainBlock::staticGetType()
{
    static EngineClassTypeInfo<TerrainBlock, _Private::_ConcreteClassBase<TerrainBlock>> sType(
        "TerrainBlock", &EngineExportScope::root(), "@brief Represent a terrain object.\n\n@ingroup Terrain\n",
        SceneObject::staticGetType());
    return &sType;
}

const EngineTypeInfo* TerrainBlock::getType() const
{
    return staticGetType();
}

TerrainBlock::TerrainBlock()
{
    setTypeMask(TerrainObjectType | StaticObjectType);
}

bool TerrainBlock::setHeights(std::uint32_t blockSize, float squareSize, std::vector<float> heights)
{
    if (blockSize == 0 || !(squareSize > 0.0f) ||
        heights.size() != static_cast<std::size_t>(blockSize + 1) * (blockSize + 1))
        return false;
    mBlockSize = blockSize;
    mSquareSize = squareSize;
    mHeights = std::move(heights);
    const auto [low, high] = std::minmax_element(mHeights.begin(), mHeights.end());
    const float extent = blockSize * squareSize;
    setObjBox(Box3F(0.0f, 0.0f, *low, extent, extent, *high));
    return true;
}

bool TerrainBlock::sampleHeight(const Point2F& point, float& height) const
{
    if (mBlockSize == 0)
        return false;
    const float gx = point.x / mSquareSize;
    const float gy = point.y / mSquareSize;
    if (!(gx >= 0.0f && gy >= 0.0f && gx <= mBlockSize && gy <= mBlockSize))
        return false;
    const auto ix = std::min(static_cast<std::uint32_t>(gx), mBlockSize - 1);
    const auto iy = std::min(static_cast<std::uint32_t>(gy), mBlockSize - 1);
    const float fx = gx - ix;
    const float fy = gy - iy;
    const float h00 = heightAt(ix, iy);
    const float h10 = heightAt(ix + 1, iy);
    const float h01 = heightAt(ix, iy + 1);
    const float h11 = heightAt(ix + 1, iy + 1);
    // The square splits along its (0,0)-(1,1) diagonal.
    height = fx >= fy ? h00 + fx * (h10 - h00) + fy * (h11 - h10) : h00 + fy * (h01 - h00) + fx * (h11 - h01);
    return true;
}

bool TerrainBlock::castRay(const Point3F& start, const Point3F& end) const
{
    if (mBlockSize == 0)
        return false;
    // Quarter-square steps, bounded so that a huge segment costs a fixed
    // amount of work; the segment hits where it changes sides of the surface.
    const Point3F delta = end - start;
    const float steps = std::clamp(std::ceil(delta.length() / (mSquareSize * 0.25f)), 1.0f, 4096.0f);
    const auto count = static_cast<std::uint32_t>(steps);
    int firstSide = 0;
    for (std::uint32_t i = 0; i <= count; ++i)
    {
        const Point3F p = start + delta * (static_cast<float>(i) / count);
        float height = 0.0f;
        if (!sampleHeight(Point2F(p.x, p.y), height))
            continue;
        const int side = p.z < height ? -1 : 1;
        if (firstSide == 0)
            firstSide = side;
        else if (side != firstSide)
            return true;
    }
    return false;
}

ENGINE_EXPORT_CREATE(TerrainBlock);
ENGINE_EXPORT_STATIC_GET_TYPE(TerrainBlock);

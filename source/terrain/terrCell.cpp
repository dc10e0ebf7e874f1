/*
 * Builds the cells of a terrain's quadtree, keeps them current and picks the ones to draw in a
 * frame. initCell recurses from the root: vertices, holes and indices of a cell come straight from
 * the terrain file, while bounds and layer masks start at the leaves and are merged upwards.
 * refreshRegion repeats that work for the cells an edit touches. updateZoneMask stores the zones
 * each cell lies in, and collectVisibleCells reads those bits together with the boxes and radii to
 * choose cells. Materials are made on demand from the layer mask.
 */
#include "terrain/terrCell.h"

#include <algorithm>
#include <cmath>

#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxStateBlock.h"
#include "lighting/lightManager.h"
#include "scene/sceneCullingContext.h"
#include "scene/sceneRenderState.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "terrain/terrCellMaterial.h"
#include "terrain/terrCellVertex.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace
{
constexpr std::uint32_t kStride = TerrCell::GridStride;
constexpr std::uint32_t kSkirtStart = TerrCell::GridVertices;

float cellHeight(const TerrainFile& file, std::int64_t x, std::int64_t y)
{
    return TerrainFile::heightToMetres(file.getHeight(std::uint32_t(x), std::uint32_t(y)));
}

// Keeps a grid coordinate inside the file. The last row and column of a cell on the far border lie
// one past the last sample: with 256 samples, origin 192 and step 1, point 64 asks for 256 and
// gets 255.
std::int64_t clampSample(std::int64_t value, std::uint32_t size)
{
    return std::clamp<std::int64_t>(value, 0, std::int64_t(size) - 1);
}
} // namespace

TerrCell::~TerrCell()
{
    delete mMaterial;
    for (TerrCell* child : mChildren)
        delete child;
}

TerrCell* TerrCell::createQuadtree(TerrainBlock* terrain)
{
    auto* root = new TerrCell;
    root->initCell(terrain, Point2I(0, 0), terrain->getBlockSize(), 0);
    root->refreshOrientedBoxes();
    return root;
}

// Halves the area until a cell is no larger than LeafSize: a block of 256 gives a root, four cells
// of 128 and sixteen leaves of 64. A child is complete when its call returns, so the parent can
// merge its bounds and layers straight away.
void TerrCell::initCell(TerrainBlock* terrain, const Point2I& origin, std::uint32_t size, std::uint32_t level)
{
    mTerrain = terrain;
    mOrigin = origin;
    mSize = size;
    mLevel = level;
    // The root is drawn through its children; a root that is a leaf draws
    // itself and needs buffers too.
    if (level != 0 || size <= LeafSize)
    {
        // Vertices go first because rebuildVertices also gathers the holes that rebuildIndices
        // tests.
        rebuildVertices();
        rebuildIndices();
    }
    if (size > LeafSize)
    {
        const std::int32_t half = std::int32_t(size / 2);
        const Point2I offsets[4] = {Point2I(0, 0), Point2I(half, 0), Point2I(0, half), Point2I(half, half)};
        mLayerMask = 0;
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            mChildren[i] = new TerrCell;
            mChildren[i]->initCell(terrain, Point2I(origin.x + offsets[i].x, origin.y + offsets[i].y),
                                   size / 2, level + 1);
            // The first child's box replaces the old one; extending from the starting value would
            // pull that value into the result.
            if (i == 0)
                mBounds = mChildren[i]->mBounds;
            else
                mBounds.extend(mChildren[i]->mBounds);
            mLayerMask |= mChildren[i]->mLayerMask;
        }
        mRadius = 0.5f * (mBounds.maxExtents - mBounds.minExtents).length();
        computeOrientedBox();
    }
    else
    {
        computeBounds();
        collectLayers();
    }
}

// ---- Geometry --------------------------------------------------------------------

void TerrCell::rebuildVertices()
{
    TerrainFile* file = mTerrain ? mTerrain->getFile() : nullptr;
    GFXDevice* device = GFXDevice::get();
    collectHoles();
    if (!file || !device)
        return;
    const std::uint32_t n = file->getSize();
    // File samples between neighbouring grid points: 1 for a cell of 64, 2 for 128, 4 for 256. The
    // lower bound keeps a cell smaller than LeafSize from getting step 0, which would collapse its
    // grid to a point.
    const std::int64_t step = std::max<std::int64_t>(1, mSize / LeafSize);
    const float s = mTerrain->getSquareSize();

    mVertexBuffer.set(device, VertexCount, const_cast<GFXVertexLayout*>(TerrainCellVertex::getLayout()),
                      sizeof(TerrainCellVertex), StaticBuffer);
    auto* vertices = mVertexBuffer.isNull()
                         ? nullptr
                         : static_cast<TerrainCellVertex*>(mVertexBuffer->lock(0, VertexCount));

    for (std::uint32_t i = 0; i < kStride; ++i)
        for (std::uint32_t j = 0; j < kStride; ++j)
        {
            const std::int64_t x = clampSample(mOrigin.x + step * j, n);
            const std::int64_t y = clampSample(mOrigin.y + step * i, n);
            if (!vertices)
                continue;
            TerrainCellVertex& v = vertices[i * kStride + j];
            const float h = cellHeight(*file, x, y);
            v.point.set(float(x) * s, float(y) * s, h);
            Point3F normal(0.0f, 0.0f, 1.0f);
            (void)mTerrain->getSmoothNormal(Point2F(float(x) * s, float(y) * s), normal);
            v.normal = normal;
            v.tangentZ = cellHeight(*file, x + 1, y) - h;
            v.empty = 0.0f;
        }

    if (vertices)
    {
        // Four skirts: the lower and upper y edges along x, then the lower
        // and upper x edges along y, each hung one step below its edge.
        const std::int64_t far = std::int64_t(mSize);
        // The edge number fixes where a skirt lies in the buffer: they begin at 4225, 4290, 4355
        // and 4420, and fillIndices has these numbers written in. Changing the order here means
        // changing it there.
        for (std::uint32_t edge = 0; edge < 4; ++edge)
            for (std::uint32_t k = 0; k < kStride; ++k)
            {
                std::int64_t x = 0, y = 0;
                if (edge < 2)
                {
                    x = mOrigin.x + step * k;
                    y = mOrigin.y + (edge == 0 ? 0 : far);
                }
                else
                {
                    x = mOrigin.x + (edge == 2 ? 0 : far);
                    y = mOrigin.y + step * k;
                }
                x = clampSample(x, n);
                y = clampSample(y, n);
                TerrainCellVertex& v = vertices[kSkirtStart + edge * kStride + k];
                const float h = cellHeight(*file, x, y);
                // The drop grows with the step: step 2 with squares of 2 units hangs the skirt 4
                // units down. It covers the cracks that open where cells of different detail meet.
                v.point.set(float(x) * s, float(y) * s, h - float(step) * s);
                Point3F normal(0.0f, 0.0f, 1.0f);
                (void)mTerrain->getNormal(Point2F(float(x) * s, float(y) * s), normal, false);
                v.normal = normal;
                v.tangentZ = h - cellHeight(*file, x + 1, y);
                v.empty = 0.0f;
            }
        mVertexBuffer->unlock();
    }
}

void TerrCell::collectHoles()
{
    mHasHoles = false;
    mHoles.clear();
    TerrainFile* file = mTerrain ? mTerrain->getFile() : nullptr;
    if (!file)
        return;
    const std::uint32_t n = file->getSize();
    const std::int64_t step = std::max<std::int64_t>(1, mSize / LeafSize);
    // The last row and column are tested too, though only squares 0..63
    // ever read the list.
    for (std::uint32_t i = 0; i < kStride; ++i)
        for (std::uint32_t j = 0; j < kStride; ++j)
            if (file->getLayerIndex(std::uint32_t(clampSample(mOrigin.x + step * j, n)),
                                    std::uint32_t(clampSample(mOrigin.y + step * i, n))) ==
                TerrainFile::HoleLayer)
            {
                // Sampled with the cell's step, so a coarse cell finds a hole where one of its own
                // grid points falls on it. A hole in the last row or column sets mHasHoles
                // although it removes no triangle.
                mHoles.push_back(i * kStride + j);
                mHasHoles = true;
            }
}

bool TerrCell::isHole(std::uint32_t gridIndex) const
{
    return std::find(mHoles.begin(), mHoles.end(), gridIndex) != mHoles.end();
}

// Reads no member but the hole list, which lets an empty cell write the shared indices. out needs
// room for IndexCount entries: without holes the ground gives 8192 triangles and the skirts 512,
// together 8704. The highest vertex, 4484, fits 16 bits.
std::uint32_t TerrCell::fillIndices(std::uint16_t* out, bool skipHoles) const
{
    std::uint32_t triangles = 0;
    const auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        *out++ = std::uint16_t(a);
        *out++ = std::uint16_t(b);
        *out++ = std::uint16_t(c);
        ++triangles;
    };
    for (std::uint32_t r = 0; r < LeafSize; ++r)
        for (std::uint32_t c = 0; c < LeafSize; ++c)
        {
            const std::uint32_t w = r * kStride + c;
            if (skipHoles && isHole(w))
                continue;
            // Alternate the split so the diagonals form diamonds.
            if ((c + r) % 2 == 0)
            {
                // Square 0 is split from point 0 to 66 and square 1 from 2 to 66, so the two
                // diagonals meet.
                triangle(w, w + 65, w + 66);
                triangle(w, w + 66, w + 1);
            }
            else
            {
                triangle(w + 1, w, w + 65);
                triangle(w + 1, w + 65, w + 66);
            }
        }
    // Each border square carries two skirt triangles, and a hole in that square drops them too, or
    // a strip would be left under the gap. The vertex order is turned round between opposite
    // edges, so that the strips face outwards while the ground faces up.
    for (std::uint32_t i = 0; i < LeafSize; ++i)
        if (!skipHoles || !isHole(i))
        {
            triangle(4225 + i, i, i + 1);
            triangle(4226 + i, 4225 + i, i + 1);
        }
    // The points of the last row start at 4160, but the squares along this edge belong to row 63,
    // whose first index is 63 * 65 = 4095. The hole test has to use the square's index.
    for (std::uint32_t i = 0; i < LeafSize; ++i)
        if (!skipHoles || !isHole(4095 + i))
        {
            triangle(4161 + i, 4160 + i, 4290 + i);
            triangle(4161 + i, 4290 + i, 4291 + i);
        }
    for (std::uint32_t i = 0; i < LeafSize; ++i)
    {
        const std::uint32_t g = 65 * i;
        if (!skipHoles || !isHole(g))
        {
            triangle(g + 65, g, 4355 + i);
            triangle(g + 65, 4355 + i, 4356 + i);
        }
    }
    for (std::uint32_t i = 0; i < LeafSize; ++i)
    {
        const std::uint32_t g = 64 + 65 * i;
        if (!skipHoles || !isHole(63 + 65 * i))
        {
            triangle(4420 + i, g, g + 65);
            triangle(4421 + i, 4420 + i, g + 65);
        }
    }
    return triangles;
}

void TerrCell::buildSharedIndexBuffer(GFXPrimitiveBufferRef& buffer)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    buffer.set(device, IndexCount, TriangleCount, StaticBuffer, "TerrCell");
    if (buffer.isNull())
        return;
    if (std::uint16_t* indices = buffer->lock(0, IndexCount))
    {
        TerrCell empty;
        (void)empty.fillIndices(indices, false);
        buffer->unlock();
    }
}

void TerrCell::rebuildIndices()
{
    // Reset ahead of the early returns, so the count is 0 unless this call filled a buffer.
    mPrimitiveCount = 0;
    if (!mHasHoles)
    {
        mPrimitiveBuffer = nullptr;
        return;
    }
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    mPrimitiveBuffer.set(device, IndexCount, TriangleCount, StaticBuffer, "TerrCell");
    if (mPrimitiveBuffer.isNull())
        return;
    if (std::uint16_t* indices = mPrimitiveBuffer->lock(0, IndexCount))
    {
        // Skipped triangles leave the end of the buffer unwritten, and zeros there make degenerate
        // triangles that draw nothing. One hole away from the border leaves 8702 triangles and six
        // zero entries.
        std::fill(indices, indices + IndexCount, std::uint16_t(0));
        mPrimitiveCount = fillIndices(indices, true);
        mPrimitiveBuffer->unlock();
    }
}

// Serves the leaves; larger cells merge their children's boxes. Past the end of the file the
// height wraps to the other side while the position runs on, so the box of a leaf on the far
// border reaches one square beyond the last sample.
void TerrCell::computeBounds()
{
    TerrainFile* file = mTerrain ? mTerrain->getFile() : nullptr;
    if (!file)
        return;
    const std::uint32_t n = file->getSize();
    const float s = mTerrain->getSquareSize();
    Point3F lo(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    Point3F hi(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
    for (std::uint32_t i = 0; i < kStride; ++i)
        for (std::uint32_t j = 0; j < kStride; ++j)
        {
            const std::int64_t gx = mOrigin.x + std::int64_t(j);
            const std::int64_t gy = mOrigin.y + std::int64_t(i);
            const Point3F p(float(gx) * s, float(gy) * s, cellHeight(*file, gx % n, gy % n));
            lo.set(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi.set(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    mBounds = Box3F(lo, hi);
    mRadius = 0.5f * (hi - lo).length();
    computeOrientedBox();
}

void TerrCell::collectLayers()
{
    TerrainFile* file = mTerrain ? mTerrain->getFile() : nullptr;
    mLayerMask = 0;
    if (!file)
        return;
    const std::uint32_t n = file->getSize();
    const std::uint32_t step = std::max<std::uint32_t>(1, mSize / LeafSize);
    for (std::uint32_t i = 0; i < kStride; ++i)
        for (std::uint32_t j = 0; j < kStride; ++j)
        {
            const std::uint8_t v =
                file->getLayerIndex((mOrigin.x + step * j) % n, (mOrigin.y + step * i) % n);
            // Values above 63 have no bit in the mask, and a shift by 64 or more is undefined.
            // Layers 0 and 3 give a mask of 9.
            if (v != TerrainFile::HoleLayer && v <= 63)
                mLayerMask |= std::uint64_t(1) << v;
        }
    if (mMaterial)
        mMaterial->init(mTerrain, mLayerMask);
}

void TerrCell::computeOrientedBox()
{
    mOrientedBox.set(mTerrain ? mTerrain->getTransform() : MatrixF(true), mBounds);
}

// Bounds stay in the block's object space, while an oriented box has the transform built in. A
// moved block therefore needs this pass over the tree but no new bounds.
void TerrCell::refreshOrientedBoxes()
{
    computeOrientedBox();
    for (TerrCell* child : mChildren)
        if (child)
            child->refreshOrientedBoxes();
}

// rect is in file samples. Cells with buffers renew holes and indices in either mode; vertices and
// bounds depend on heights and are left alone when materialsOnly is true.
void TerrCell::refreshRegion(const RectI& rect, bool materialsOnly)
{
    // Holes follow the layer map, so a layers-only refresh finds them anew.
    if (!mVertexBuffer.isNull() && !materialsOnly)
        rebuildVertices();
    else if (!mVertexBuffer.isNull())
        collectHoles();
    if (!mVertexBuffer.isNull())
        rebuildIndices();

    if (!mChildren[0])
    {
        if (!materialsOnly)
            computeBounds();
        collectLayers();
        return;
    }
    // Gathered anew from all four children, changed or not: a layer that was painted out must lose
    // its bit, which ORing into the old mask could not do.
    mLayerMask = 0;
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        TerrCell* child = mChildren[i];
        // One sample wider on each side, because a cell reads points outside its own squares. A
        // child at 64 with size 64 uses sample 128 for its last column, so an edit there must
        // reach it as well as its neighbour.
        const RectI grown(child->mOrigin.x - 1, child->mOrigin.y - 1, std::int32_t(child->mSize) + 2,
                          std::int32_t(child->mSize) + 2);
        RectI overlap = rect;
        if (overlap.clipTo(grown))
            child->refreshRegion(rect, materialsOnly);
        if (!materialsOnly)
        {
            if (i == 0)
                mBounds = child->mBounds;
            else
                mBounds.extend(child->mBounds);
            mRadius = 0.5f * (mBounds.maxExtents - mBounds.minExtents).length();
        }
        mLayerMask |= child->mLayerMask;
    }
    if (!materialsOnly)
        computeOrientedBox();
    if (mMaterial)
        mMaterial->init(mTerrain, mLayerMask, false, false, false);
}

// ---- The frame's walk --------------------------------------------------------------------

bool TerrCell::hasZone(std::uint32_t zoneId) const
{
    // The count is tested first, so an id past the end reads as not set instead of indexing
    // outside the bytes. Zone 9 is bit 1 of byte 1.
    return zoneId < mZoneBitCount && (mZoneBits[zoneId / 8] >> (zoneId % 8)) & 1u;
}

void TerrCell::collectVisibleCells(SceneRenderState* state, const Point3F& lodPoint, Vector<TerrCell*>& out)
{
    // A leaf reached through its parent has passed the zone and view tests there, and there is
    // nothing finer to go to. A root that is a leaf is added untested.
    if (!mVertexBuffer.isNull() && !mChildren[0])
    {
        out.push_back(this);
        return;
    }
    if (!mChildren[0] || !mTerrain)
        return;
    // Cut down to a whole number: an error of 5 with a scale of 1.25 gives 6. A larger scale
    // raises the limit, so coarser cells are accepted.
    const float threshold =
        float(std::uint32_t(std::int64_t(float(mTerrain->getScreenError()) * TerrainBlock::smLODScale)));
    const float squareSize = mTerrain->getSquareSize();
    const float worldToScreen = state ? state->getWorldToScreenScale().y : 1.0f;
    SceneCullingContext* culling = state ? &state->getCullingContext() : nullptr;
    const std::uint32_t outdoor = 0;

    for (TerrCell* child : mChildren)
    {
        bool visibleInside = false;
        // A child in a visible interior zone stays without a box test. Zone 0, the outdoor one,
        // has no bit here; updateZoneMask records it by clearing mInteriorOnly.
        if (culling)
            for (std::uint32_t zone = 0; zone < child->mZoneBitCount && !visibleInside; ++zone)
                visibleInside = child->hasZone(zone) && culling->isZoneVisible(zone);
        // This cell's flag is true when none of its children touches the outdoor zone, so the
        // outdoor test that follows could not bring one back.
        if (!visibleInside && mInteriorOnly)
            continue;
        if (!visibleInside && culling && culling->isCulled(child->mOrientedBox, &outdoor, 1))
            continue;

        float distance = (child->mBounds.getCenter() - lodPoint).length() - child->mRadius;
        if (distance <= 0.0f)
            distance = 0.001f;
        // The grid spacing as seen on screen. Size 256 with squares of 2 units at distance 100 and
        // scale 800 gives 4 * 2 / 100 * 800 = 64; at distance 1000 it is 6.4, rounded up to 7.
        // With a threshold of 16 the first is refined and the second drawn as it is.
        const float error = std::ceil(float(child->mSize / LeafSize) * squareSize / distance * worldToScreen);
        if (threshold > float(std::int64_t(error)))
        {
            if (!child->mVertexBuffer.isNull())
                out.push_back(child);
        }
        else
            child->collectVisibleCells(state, lodPoint, out);
    }
}

void TerrCell::updateZoneMask(SceneZoneSpaceManager* zoneManager)
{
    const std::uint32_t count = zoneManager ? zoneManager->getNumZones() : 0;
    if (count == 0)
    {
        mZoneBits.clear();
        mZoneBits.shrink_to_fit();
    }
    else
    {
        // Whole bytes, rounded up to a multiple of four: 33 zones need 5 bytes and get 8. The
        // array keeps its length when the zone count drops but stays above 0, so the clearing
        // below runs over all of it.
        const std::size_t bytes = ((count + 7) / 8 + 3) / 4 * 4;
        if (mZoneBits.size() < bytes)
            mZoneBits.resize(bytes);
    }
    mZoneBitCount = count;
    std::fill(mZoneBits.begin(), mZoneBits.end(), std::uint8_t(0));
    mInteriorOnly = true;

    if (mChildren[0])
    {
        for (TerrCell* child : mChildren)
        {
            child->updateZoneMask(zoneManager);
            for (std::size_t b = 0; b < mZoneBits.size() && b < child->mZoneBits.size(); ++b)
                mZoneBits[b] |= child->mZoneBits[b];
            mInteriorOnly = mInteriorOnly && child->mInteriorOnly;
        }
        return;
    }
    if (!zoneManager || !mTerrain)
        return;
    Box3F world = mBounds;
    mTerrain->getTransform().mul(world);
    std::vector<std::uint32_t> zones;
    zoneManager->collectZonesInBox(world, zones);
    for (std::uint32_t id : zones)
    {
        if (id == 0)
            mInteriorOnly = false;
        else if (id < count)
            mZoneBits[id / 8] |= std::uint8_t(1u << (id % 8));
    }
}

// ---- Materials ------------------------------------------------------------------------------

TerrainCellMaterial* TerrCell::obtainMaterial()
{
    // The mask is read at this moment. Later changes arrive through collectLayers and
    // refreshRegion, which call init again on a material that exists.
    if (!mMaterial)
    {
        mMaterial = new TerrainCellMaterial;
        mMaterial->init(mTerrain, mLayerMask, false, false, false);
    }
    return mMaterial;
}

void TerrCell::precreateMaterials()
{
    if (!mVertexBuffer.isNull())
    {
        TerrainCellMaterial* material = obtainMaterial();
        material->obtainReflectionVariant();
        GFXDevice* device = GFXDevice::get();
        const LightManager* lightManager = LightManager::findActive();
        const bool basic = lightManager && String(lightManager->getId()) == String("BLM");
        // The pre-pass variant is made for shader versions above 2.0, unless the active light
        // manager has the id BLM. With no active manager the version alone decides.
        if (device && device->getPixelShaderVersion() > 2.0f && !basic)
            material->obtainPrePassVariant();
    }
    for (TerrCell* child : mChildren)
        if (child)
            child->precreateMaterials();
}

void TerrCell::releaseMaterials()
{
    delete mMaterial;
    mMaterial = nullptr;
    for (TerrCell* child : mChildren)
        if (child)
            child->releaseMaterials();
}

Sphere3F TerrCell::getSphere() const
{
    return Sphere3F(mBounds.getCenter(), std::max(mRadius, 0.0f));
}

void TerrCell::renderBounds() const
{
    GFXDevice* device = GFXDevice::get();
    GFXDrawHelper* draw = device ? device->getDrawHelper() : nullptr;
    if (!draw)
        return;
    // Red fades to green over three levels: level 1 gives 170 and 85. Deeper levels leave the
    // range, and the clamp holds them at pure green.
    const float t = float(mLevel) / 3.0f;
    const auto channel = [](float value) { return std::uint8_t(std::clamp(std::lround(value), 0L, 255L)); };
    const ColorI colour(channel(255.0f * (1.0f - t)), channel(255.0f * t), 0, 255);
    GFXStateBlockSpec desc;
    desc.setDepth(true, false);
    draw->drawWireCube(desc, mBounds.getExtents(), mBounds.getCenter(), colour);
}

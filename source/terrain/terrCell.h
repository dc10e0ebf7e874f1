// TerrCell: one node of the quadtree a terrain block is drawn through.
// Every cell below the root samples its area on a fixed 65 x 65 grid plus
// four skirts, so a large cell is a coarse copy of the ground and a leaf
// (64 x 64 squares) the full one. Each frame the walk from the root drops
// what lies outside the view or the visible zones and stops where a cell's
// error on screen falls below the block's threshold.
//
// Contract: main thread only. Cells own their children, buffers and
// material; the terrain is not owned. The walk expects the root to have
// children; a root leaf (a 64 x 64 terrain) gets buffers of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/tVector.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mBox.h"
#include "math/mOrientedBox.h"
#include "math/mPoint2.h"
#include "math/mRect.h"
#include "math/mSphere.h"

class SceneRenderState;
class SceneZoneSpaceManager;
class TerrainBlock;
class TerrainCellMaterial;

class TerrCell
{
public:
    static constexpr std::uint32_t LeafSize = 64;
    static constexpr std::uint32_t GridStride = 65;
    static constexpr std::uint32_t GridVertices = GridStride * GridStride;
    static constexpr std::uint32_t VertexCount = GridVertices + 4 * GridStride;
    static constexpr std::uint32_t TriangleCount = LeafSize * LeafSize * 2 + 4 * LeafSize * 2;
    static constexpr std::uint32_t IndexCount = TriangleCount * 3;
    static_assert(VertexCount == 4485 && IndexCount == 26112);

    TerrCell() = default;
    TerrCell(const TerrCell&) = delete;
    TerrCell& operator=(const TerrCell&) = delete;
    virtual ~TerrCell();

    /// The root over the whole file, with its oriented boxes.
    static TerrCell* createQuadtree(TerrainBlock* terrain);
    /// The index buffer every cell without holes draws with.
    static void buildSharedIndexBuffer(GFXPrimitiveBufferRef& buffer);

    void initCell(TerrainBlock* terrain, const Point2I& origin, std::uint32_t size, std::uint32_t level);
    void rebuildVertices();
    void rebuildIndices();
    void computeBounds();
    void collectLayers();
    void computeOrientedBox();
    /// This cell and every one below it.
    void refreshOrientedBoxes();
    /// After heights (materialsOnly false) or layers changed inside rect.
    void refreshRegion(const RectI& rect, bool materialsOnly);
    /// Appends the cells to draw; lodPoint is in the block's object space.
    void collectVisibleCells(SceneRenderState* state, const Point3F& lodPoint, Vector<TerrCell*>& out);
    void updateZoneMask(SceneZoneSpaceManager* zoneManager);

    /// Made on first call for the cell's layers.
    TerrainCellMaterial* obtainMaterial();
    void precreateMaterials();
    void releaseMaterials();

    Sphere3F getSphere() const;
    void renderBounds() const;

    const Point2I& getOrigin() const { return mOrigin; }
    std::uint32_t getSize() const { return mSize; }
    std::uint32_t getLevel() const { return mLevel; }
    const Box3F& getBounds() const { return mBounds; }
    float getRadius() const { return mRadius; }
    std::uint64_t getLayerMask() const { return mLayerMask; }
    bool hasHoles() const { return mHasHoles; }
    bool isInteriorOnly() const { return mInteriorOnly; }
    const std::vector<std::uint32_t>& getHoles() const { return mHoles; }
    std::uint32_t getPrimitiveCount() const { return mPrimitiveCount; }
    GFXVertexBufferRef& getVertexBuffer() { return mVertexBuffer; }
    GFXPrimitiveBufferRef& getPrimitiveBuffer() { return mPrimitiveBuffer; }
    /// Null for a leaf, else the four in the order (x, y), (x + half, y),
    /// (x, y + half), (x + half, y + half).
    TerrCell* getChild(std::uint32_t index) const { return mChildren[index]; }
    TerrainCellMaterial* getMaterial() const { return mMaterial; }
    const OrientedBox& getOrientedBox() const { return mOrientedBox; }
    /// Whether the zone's bit is set.
    bool hasZone(std::uint32_t zoneId) const;
    std::uint32_t getZoneBitCount() const { return mZoneBitCount; }

private:
    /// The grid index bytes of the shared order, skipping holes when
    /// skipHoles; returns the triangles written.
    std::uint32_t fillIndices(std::uint16_t* indices, bool skipHoles) const;
    bool isHole(std::uint32_t gridIndex) const;
    /// The grid points whose layer value is a hole.
    void collectHoles();

    GFXVertexBufferRef mVertexBuffer;
    GFXPrimitiveBufferRef mPrimitiveBuffer;
    Point2I mOrigin{0, 0};
    std::uint32_t mSize = 0;
    std::uint32_t mLevel = 0;
    std::uint32_t mPrimitiveCount = 0;
    bool mHasHoles = false;
    std::vector<std::uint32_t> mHoles;
    TerrainBlock* mTerrain = nullptr;
    TerrainCellMaterial* mMaterial = nullptr;
    Box3F mBounds;
    OrientedBox mOrientedBox;
    float mRadius = 0.0f;
    TerrCell* mChildren[4] = {nullptr, nullptr, nullptr, nullptr};
    std::uint64_t mLayerMask = 0;
    bool mInteriorOnly = false;
    std::vector<std::uint8_t> mZoneBits;
    std::uint32_t mZoneBitCount = 0;
};

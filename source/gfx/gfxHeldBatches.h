// GFXHeldBatches: the draw helper's held-back pixel-space triangles, grouped
// into batches of one shading, state block and texture. Triangles join the
// latest batch of their kind when nothing held after that batch shares a
// pixel with them, else they open a batch at the end; drawn batch after
// batch, every pixel then sees its triangles in the order they were asked
// for, as separate draws would give it. A grid of tiles over the target
// finds what a rectangle meets without walking everything held.
//
// Contract: main thread only; owned by the draw helper. Bounds are in the
// target's vertex coordinates; the overlap test is strict, since a pixel
// centre on an edge two rectangles share belongs to one of them only.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/gfxDevice.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/immediatePrim.h"
#include "math/mPoint2.h"

class GFXHeldBatches
{
public:
    struct Batch
    {
        GFXDevice::GenericShadersType shading = GFXDevice::GSColor;
        GFXStateBlockRef block;
        GFXTexHandle texture;
        /// True while every fill held in it is opaque.
        bool opaque = true;
        std::vector<ImmediatePrimVertex> vertices;
    };

    /// Tiles of this many pixels a side.
    static constexpr std::int32_t TileSize = 16;

    /// Holds count vertices (whole triangles, at most room) for a target of
    /// targetSize pixels; returns the batch that took them. A batch never
    /// holds more than room vertices.
    Batch& hold(GFXDevice::GenericShadersType shading, GFXStateBlock* block, GFXTextureObject* texture,
                const ImmediatePrimVertex* vertices, std::uint32_t count, std::size_t room,
                const Point2I& targetSize);

    /// True when something held may share a pixel with the rectangle
    /// between the corners: a draw of it at once must draw what is held
    /// first. Always true for corners that are not finite.
    bool meets(float x0, float y0, float x1, float y1) const;

    bool empty() const { return mCount == 0; }
    std::size_t size() const { return mCount; }
    const Batch& operator[](std::size_t index) const { return mBatches[index]; }
    /// Empties every batch, keeping their memory for the next frame.
    void clear();

private:
    struct Bounds
    {
        float x0, y0, x1, y1;
    };
    struct Entry
    {
        Bounds bounds;
        std::uint32_t batch;
        /// The next entry of the tile, or NoEntry.
        std::uint32_t next;
    };
    static constexpr std::uint32_t NoEntry = 0xFFFFFFFFu;

    /// The tiles a rectangle touches, clamped to the grid.
    void tileSpan(const Bounds& bounds, std::int32_t& tx0, std::int32_t& ty0, std::int32_t& tx1,
                  std::int32_t& ty1) const;
    /// True when something held in batch from or a later one meets bounds.
    bool metFrom(const Bounds& bounds, std::uint32_t from) const;
    void record(const Bounds& bounds, std::uint32_t batch);

    std::vector<Batch> mBatches;
    std::size_t mCount = 0;

    /// The latest batch of each kind held now.
    struct Latest
    {
        GFXDevice::GenericShadersType shading;
        GFXStateBlock* block;
        GFXTextureObject* texture;
        std::uint32_t batch;
    };
    std::vector<Latest> mLatest;

    std::int32_t mTilesX = 0;
    std::int32_t mTilesY = 0;
    /// Per tile: its first entry and the highest batch recorded in it.
    std::vector<std::uint32_t> mTileHead;
    std::vector<std::uint32_t> mTileTop;
    std::vector<std::uint32_t> mTouched;
    std::vector<Entry> mEntries;
};

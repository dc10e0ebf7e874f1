// GFXHeldBatches: which batch held-back triangles join, and the tile grid
// that answers what they would be drawn ahead of.
#include "gfx/gfxHeldBatches.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The comparisons are strict, so rectangles that only share an edge do not meet: 0 to 10 and 10 to
// 20 cover no common pixel.
bool boundsMeet(float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1, float by1)
{
    return ax0 < bx1 && bx0 < ax1 && ay0 < by1 && by0 < ay1;
}
} // namespace

// Turns a rectangle into an inclusive range of tiles. Parts beyond the grid are clamped into the
// edge tiles, where the exact bounds test still tells them apart.
void GFXHeldBatches::tileSpan(const Bounds& bounds, std::int32_t& tx0, std::int32_t& ty0, std::int32_t& tx1,
                              std::int32_t& ty1) const
{
    const auto tile = [](float value, std::int32_t tiles)
    {
        const float t = std::floor(value / float(TileSize));
        // Written as a negation so that NaN also gives tile 0. Both limits are tested before the
        // cast, since converting a float too large for the integer is undefined.
        if (!(t > 0.0f))
            return 0;
        return t >= float(tiles - 1) ? tiles - 1 : std::int32_t(t);
    };
    tx0 = tile(bounds.x0, mTilesX);
    tx1 = tile(bounds.x1, mTilesX);
    ty0 = tile(bounds.y0, mTilesY);
    ty1 = tile(bounds.y1, mTilesY);
}

// Asks whether a rectangle overlaps triangles held in batch from or any later one. The grid only
// narrows the search; the recorded bounds decide.
bool GFXHeldBatches::metFrom(const Bounds& b, std::uint32_t from) const
{
    std::int32_t tx0, ty0, tx1, ty1;
    tileSpan(b, tx0, ty0, tx1, ty1);
    for (std::int32_t ty = ty0; ty <= ty1; ++ty)
        for (std::int32_t tx = tx0; tx <= tx1; ++tx)
        {
            const std::size_t tile = std::size_t(ty) * std::size_t(mTilesX) + std::size_t(tx);
            // The top is the highest batch recorded plus one: 0 in an empty tile.
            if (mTileTop[tile] <= from)
                continue;
            // A tile's list runs from newest to oldest entry, not by batch number, because
            // triangles may join an older batch. Hence each entry's batch is tested instead of
            // stopping at the first low one.
            for (std::uint32_t e = mTileHead[tile]; e != NoEntry; e = mEntries[e].next)
            {
                const Entry& entry = mEntries[e];
                if (entry.batch >= from && boundsMeet(b.x0, b.y0, b.x1, b.y1, entry.bounds.x0,
                                                      entry.bounds.y0, entry.bounds.x1, entry.bounds.y1))
                    return true;
            }
        }
    return false;
}

bool GFXHeldBatches::meets(float x0, float y0, float x1, float y1) const
{
    if (mCount == 0)
        return false;
    // A rectangle that cannot be placed counts as meeting what is held, the cautious answer.
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)))
        return true;
    return metFrom(Bounds{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)}, 0);
}

void GFXHeldBatches::record(const Bounds& b, std::uint32_t batch)
{
    std::int32_t tx0, ty0, tx1, ty1;
    tileSpan(b, tx0, ty0, tx1, ty1);
    for (std::int32_t ty = ty0; ty <= ty1; ++ty)
        for (std::int32_t tx = tx0; tx <= tx1; ++tx)
        {
            const std::size_t tile = std::size_t(ty) * std::size_t(mTilesX) + std::size_t(tx);
            // An empty tile is noted on its first entry only, so clear() visits it once.
            if (mTileHead[tile] == NoEntry)
                mTouched.push_back(std::uint32_t(tile));
            mEntries.push_back(Entry{b, batch, mTileHead[tile]});
            mTileHead[tile] = std::uint32_t(mEntries.size() - 1);
            // Joining an older batch must not lower the top: with top 5, an entry for batch 2
            // gives max(5, 3) = 5.
            mTileTop[tile] = std::max(mTileTop[tile], batch + 1);
        }
}

// Adds the triangles to the latest batch of the same shading, block and texture when they fit and
// that changes no overlap order; otherwise opens a new batch. The batch used is returned.
GFXHeldBatches::Batch& GFXHeldBatches::hold(GFXDevice::GenericShadersType shading, GFXStateBlock* block,
                                            GFXTextureObject* texture, const ImmediatePrimVertex* vertices,
                                            std::uint32_t count, std::size_t room, const Point2I& targetSize)
{
    if (mCount == 0)
    {
        // The grid covers the target the first triangles are held for (a
        // change of target draws everything held first), made anew for a new
        // target size; clear() leaves every tile empty.
        const std::int32_t tilesX = std::max<std::int32_t>(1, (targetSize.x + TileSize) / TileSize);
        // Adding a whole tile before the division leaves a spare row: a target exactly two tiles
        // high gets three.
        const std::int32_t tilesY = std::max<std::int32_t>(1, (targetSize.y + TileSize) / TileSize);
        if (tilesX != mTilesX || tilesY != mTilesY)
        {
            mTilesX = tilesX;
            mTilesY = tilesY;
            const std::size_t tiles = std::size_t(mTilesX) * std::size_t(mTilesY);
            mTileHead.assign(tiles, NoEntry);
            mTileTop.assign(tiles, 0);
        }
    }

    // Inverted infinities, so the first finite vertex sets all four sides.
    Bounds bounds{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    bool finite = true;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const float x = vertices[i].x, y = vertices[i].y;
        // Tracked separately because std::min and std::max, called this way, pass over a NaN and
        // the bounds would not show it.
        finite = finite && std::isfinite(x) && std::isfinite(y);
        bounds.x0 = std::min(bounds.x0, x);
        bounds.y0 = std::min(bounds.y0, y);
        bounds.x1 = std::max(bounds.x1, x);
        bounds.y1 = std::max(bounds.y1, y);
    }
    // What cannot be placed is taken to cover the whole target.
    if (!finite)
        bounds = Bounds{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};

    Latest* latest = nullptr;
    for (Latest& one : mLatest)
        if (one.shading == shading && one.block == block && one.texture == texture)
        {
            latest = &one;
            break;
        }
    std::uint32_t chosen = 0;
    // Joining draws these triangles ahead of every later batch. With batches 0 to 2 held and 0
    // matching, they must miss what is in 1 and 2; overlap within 0 is harmless, as its order is
    // kept. With room 100, 90 held vertices and 12 new ones make 102 and force a new batch.
    if (latest && mBatches[latest->batch].vertices.size() + count <= room &&
        !metFrom(bounds, latest->batch + 1))
    {
        chosen = latest->batch;
    }
    else
    {
        chosen = std::uint32_t(mCount);
        // Slots left by clear() are reused before the list grows, so each field is set again
        // below.
        if (mCount == mBatches.size())
            mBatches.emplace_back();
        Batch& fresh = mBatches[mCount++];
        fresh.shading = shading;
        fresh.block = block;
        fresh.texture = texture;
        fresh.opaque = true;
        fresh.vertices.clear();
        // From now on only the new batch can be joined for this combination.
        if (latest)
            latest->batch = chosen;
        else
            mLatest.push_back(Latest{shading, block, texture, chosen});
    }
    Batch& batch = mBatches[chosen];
    batch.vertices.insert(batch.vertices.end(), vertices, vertices + count);
    // Recorded after the overlap test, under the batch joined, so later calls see these triangles.
    record(bounds, chosen);
    return batch;
}

// Empties the batches but keeps their slots; mCount alone says how many are in use.
void GFXHeldBatches::clear()
{
    for (std::size_t i = 0; i < mCount; ++i)
    {
        mBatches[i].vertices.clear();
        mBatches[i].block = nullptr;
        mBatches[i].texture = nullptr;
    }
    mCount = 0;
    mLatest.clear();
    // Resets only the tiles used. hold() relies on this, as it does not refill a grid whose size
    // is unchanged.
    for (const std::uint32_t tile : mTouched)
    {
        mTileHead[tile] = NoEntry;
        mTileTop[tile] = 0;
    }
    mTouched.clear();
    mEntries.clear();
}

// Selections of terrain vertices and the box, ellipse and selection brushes.
#include "gui/worldeditor/terraineditor/terrainBrushes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "collision/rayHitInfo.h"
#include "gfx/gfxDevice.h"
#include "gui/editor/guiFilterCtrl.h"
#include "gui/worldeditor/terraineditor/terrainEditor.h"
#include "scene/sceneContainer.h"

namespace
{
// Keeps sets of terrain vertices, fills them from the cells under a brush and draws the brush on
// screen. A Selection stores its records in one vector and threads hash chains through them by
// index, so a location is found without a full scan. A brush uses the same vector but appends its
// records outside the chains and finds them through its own cell map. Placing the brush on a
// terrain block rebuilds the map and the weights; drawing then reads both, so it shows the state
// of the last rebuild.
constexpr std::uint32_t kDotsPerBatch = 2730;

// Written straight into the locked vertex buffer, so the field order and sizes have to match the
// position and colour format allocated there.
struct DotVertex
{
    float x, y, z;
    std::uint32_t color;
};
} // namespace

// ---- Selection ------------------------------------------------------------

Selection::Selection() : mBuckets(kBucketCount, -1) {}

// Hashes the distance from a shifted origin: the fraction of distance times 0.618 picks the
// bucket. (0, 0) gives 3.734, then 2.307, so the bucket lies about 31 percent of the way through
// the table. The unequal shifts keep (x, y) and (y, x) from sharing a distance. Adding, finding
// and removing must all use this same function.
std::uint32_t Selection::bucketOf(std::int32_t x, std::int32_t y)
{
    const float dx = float(x) + 1.3f;
    const float dy = float(y) + 3.5f;
    const float f = std::fmod(std::sqrt(dx * dx + dy * dy) * 0.618f, 1.0f);
    return std::uint32_t(std::floor(f * float(kBucketCount)));
}

// Returns false for a location already held and leaves the old record as it is. A new record
// becomes the head of its bucket's chain, and the former head gets its back link.
bool Selection::add(const GridInfo& info)
{
    if (indexOf(info.location.x, info.location.y) >= 0)
        return false;
    const std::uint32_t bucket = bucketOf(info.location.x, info.location.y);
    const std::int32_t index = std::int32_t(mInfos.size());
    mInfos.push_back(info);
    GridInfo& stored = mInfos.back();
    stored.chainPrev = -1;
    stored.chainNext = mBuckets[bucket];
    if (stored.chainNext >= 0)
        mInfos[std::uint32_t(stored.chainNext)].chainPrev = index;
    mBuckets[bucket] = index;
    ++mLinked;
    return true;
}

// Makes no check for duplicates and leaves mLinked alone. Records added this way are reached by
// index; indexOf, remove and updateInfo do not find them.
void Selection::appendUnlinked(const GridInfo& info)
{
    mInfos.push_back(info);
    // -2 marks a record that no bucket reaches.
    mInfos.back().chainNext = -2;
    mInfos.back().chainPrev = -1;
}

std::int32_t Selection::indexOf(std::int32_t x, std::int32_t y) const
{
    if (mLinked == 0)
        return -1;
    for (std::int32_t i = mBuckets[bucketOf(x, y)]; i >= 0; i = mInfos[std::uint32_t(i)].chainNext)
    {
        const GridInfo& info = mInfos[std::uint32_t(i)];
        if (info.location.x == x && info.location.y == y)
            return i;
    }
    return -1;
}

// Unlinks the record, then fills its slot with the last one, so removal is quick but the order
// changes. Removing index 1 of 5 moves record 4 to index 1; indices held by a caller may be out of
// date afterwards.
bool Selection::remove(const GridLocation& location)
{
    const std::int32_t index = indexOf(location.x, location.y);
    if (index < 0)
        return false;
    GridInfo& gone = mInfos[std::uint32_t(index)];
    if (gone.chainPrev >= 0)
        mInfos[std::uint32_t(gone.chainPrev)].chainNext = gone.chainNext;
    else
        mBuckets[bucketOf(gone.location.x, gone.location.y)] = gone.chainNext;
    if (gone.chainNext >= 0)
        mInfos[std::uint32_t(gone.chainNext)].chainPrev = gone.chainPrev;
    --mLinked;

    // The unlinking above has to come first: if the last record was a neighbour of the removed
    // one, its links are already corrected when it is copied here.
    const std::int32_t last = std::int32_t(mInfos.size()) - 1;
    if (index != last)
    {
        mInfos[std::uint32_t(index)] = mInfos[std::uint32_t(last)];
        GridInfo& moved = mInfos[std::uint32_t(index)];
        // An unlinked record has no neighbours and no bucket pointing at it; relinking it would
        // make it the head of a bucket.
        if (moved.chainNext != -2)
        {
            if (moved.chainPrev >= 0)
                mInfos[std::uint32_t(moved.chainPrev)].chainNext = index;
            else
                mBuckets[bucketOf(moved.location.x, moved.location.y)] = index;
            if (moved.chainNext >= 0)
                mInfos[std::uint32_t(moved.chainNext)].chainPrev = index;
        }
    }
    mInfos.pop_back();
    return true;
}

// On false, out is left as it was.
bool Selection::copyInfo(const GridLocation& location, GridInfo& out) const
{
    const std::int32_t index = indexOf(location.x, location.y);
    if (index < 0)
        return false;
    out = mInfos[std::uint32_t(index)];
    return true;
}

bool Selection::updateInfo(const GridInfo& info)
{
    const std::int32_t index = indexOf(info.location.x, info.location.y);
    if (index < 0)
        return false;
    GridInfo& stored = mInfos[std::uint32_t(index)];
    // The caller's info may carry links from another selection or from an earlier moment, so the
    // stored links are put back after the copy. The bucket stays right because the location is the
    // same.
    const std::int32_t next = stored.chainNext;
    const std::int32_t prev = stored.chainPrev;
    stored = info;
    stored.chainNext = next;
    stored.chainPrev = prev;
    return true;
}

// Covers linked and unlinked records alike. An empty selection gives 0 instead of dividing by
// zero.
float Selection::averageHeight() const
{
    if (mInfos.empty())
        return 0.0f;
    float sum = 0.0f;
    for (const GridInfo& info : mInfos)
        sum += info.height;
    return sum / float(mInfos.size());
}

float Selection::minHeight() const
{
    if (mInfos.empty())
        return 0.0f;
    float result = mInfos[0].height;
    for (const GridInfo& info : mInfos)
        result = std::min(result, info.height);
    return result;
}

float Selection::maxHeight() const
{
    if (mInfos.empty())
        return 0.0f;
    float result = mInfos[0].height;
    for (const GridInfo& info : mInfos)
        result = std::max(result, info.height);
    return result;
}

void Selection::clear()
{
    // Unlinked records leave the buckets untouched, so a brush that is rebuilt often skips this
    // fill.
    if (mLinked > 0)
        std::fill(mBuckets.begin(), mBuckets.end(), -1);
    mLinked = 0;
    mInfos.clear();
}

// ---- Brushes ------------------------------------------------------------------

Brush::Brush(TerrainEditor* editor) : mEditor(editor)
{
    if (editor)
        mSize = editor->getBrushSize();
}

void Brush::setLocation(const GridLocation& location)
{
    mLocation = location;
    if (mLocation.block)
        rebuild();
}

// When the point yields no terrain block, there is no rebuild and the points of the last position
// remain.
void Brush::moveTo(const Point3F& worldPoint)
{
    mEditor->worldPointToGrid(worldPoint, mLocation);
    if (mLocation.block)
        rebuild();
}

// Fills the brush with the vertices around the brush's world position. Cell (i, j) sits at i * h +
// j in the map, which draw relies on, and -1 marks a cell without a point. Clearing comes first,
// so a missing block or terrain file leaves an empty brush.
void Brush::rebuildCells(bool ellipse)
{
    clear();
    TerrainBlock* block = mLocation.block;
    const std::int32_t w = mSize.x;
    const std::int32_t h = mSize.y;
    mCellMap.setSize(std::uint32_t(std::max(0, w * h)));
    for (std::int32_t& entry : mCellMap)
        entry = -1;
    if (!block || !block->getFile())
        return;
    const float sq = block->getSquareSize();
    // Distance from the centre to the outermost cells: 5 cells of size 2 give 4, which places them
    // at -4, -2, 0, 2 and 4.
    const float halfX = float(w - 1) * 0.5f * sq;
    const float halfY = float(h - 1) * 0.5f * sq;

    Filter curve;
    const char* filterText = mEditor->mSoftSelectFilter.c_str() ? mEditor->mSoftSelectFilter.c_str() : "";
    curve.set(1, &filterText);
    const Point3F& centre = mEditor->getBrushWorldPos();
    const float softness = mEditor->getBrushSoftness();
    const float pressure = mEditor->getBrushPressure();
    const std::uint32_t gridSize = block->getFile()->getSize();

    Vector<GridInfo> gathered;
    for (std::int32_t i = 0; i < w; ++i)
        for (std::int32_t j = 0; j < h; ++j)
        {
            std::int32_t& entry = mCellMap[std::uint32_t(i * h + j)];
            const Point3F world(float(i) * sq + centre.x - halfX, float(j) * sq + centre.y - halfY, 0.0f);
            float t;
            if (ellipse)
            {
                // The radius reaches half a square beyond the outer cells. For 5 cells of size 2
                // it is 5, so the end of an axis has t = 16 / 25 = 0.64, while a corner has 1.28
                // and is left out. t is the squared distance, without a root.
                const float rx = float(w) * sq * 0.5f;
                const float ry = float(h) * sq * 0.5f;
                const float dx = halfX - float(i) * sq;
                const float dy = halfY - float(j) * sq;
                t = dx * dx / (rx * rx) + dy * dy / (ry * ry);
                if (t > 1.0f)
                    continue;
            }
            else
            {
                // The share of the half extent, kept below 1 by the added 0.5: at an extent of 4
                // the edge cell gives 4 / 4.5 = 0.889. A brush one cell wide has extent 0 and
                // skips the division. Taking the larger axis gives square contours.
                const float tx =
                    halfX > 0.0f ? (std::fabs(std::trunc(halfX - float(i) * sq)) / halfX) * (halfX / (halfX + 0.5f))
                                 : 0.0f;
                const float ty =
                    halfY > 0.0f ? (std::fabs(std::trunc(halfY - float(j) * sq)) / halfY) * (halfY / (halfY + 0.5f))
                                 : 0.0f;
                t = std::max(tx, ty);
            }
            GridLocation cell = mLocation;
            const Point2I grid = block->getGridPos(world);
            cell.x = grid.x;
            cell.y = grid.y;
            // A negative coordinate becomes a very large unsigned number, so one comparison per
            // axis rejects both sides of the terrain.
            if (std::uint32_t(cell.x) >= gridSize || std::uint32_t(cell.y) >= gridSize)
                continue;
            gathered.clear();
            mEditor->collectGridInfos(cell, gathered);
            if (gathered.empty())
                continue;
            const float falloff = curve.getValue(t);
            for (GridInfo& info : gathered)
            {
                // Softness blends from the gathered weight to the curve, and pressure scales the
                // result. Weight 1, falloff 0.2, softness 0.5 and pressure 0.5 give (0.5 + 0.1) *
                // 0.5 = 0.3.
                info.weight = ((1.0f - softness) * info.weight + softness * falloff) * pressure;
                appendUnlinked(info);
            }
            // If a cell gathered several infos, the map points at the last one; the others are
            // still part of the brush.
            entry = std::int32_t(size()) - 1;
        }
}

void Brush::drawSampledOutline(const Vector<Point2F>& unitPoints)
{
    TerrainBlock* block = mLocation.block;
    if (!block)
        return;
    const float sq = block->getSquareSize();
    const Point3F& centre = mEditor->getBrushWorldPos();
    Vector<Point3F> line;
    for (const Point2F& unit : unitPoints)
    {
        // Unit points run from -1 to 1, so a brush of 5 squares of size 2 reaches 5 units from its
        // centre. A vertical ray then finds the ground height, and points that meet no terrain are
        // left out.
        const float x = unit.x * sq * 0.5f * float(mSize.x) + centre.x;
        const float y = unit.y * sq * 0.5f * float(mSize.y) + centre.y;
        RayHitInfo hit;
        if (gServerContainer.castRay(Point3F(x, y, 5000.0f), Point3F(x, y, -5000.0f), TerrainObjectType, &hit))
            line.push_back(hit.point);
    }
    mEditor->drawLineList(line, ColorI(255, 0, 255, 255), 1.0f);
}

void BoxBrush::drawOutline()
{
    static const Point2F corners[5] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}};
    Vector<Point2F> points;
    for (std::uint32_t edge = 0; edge < 4; ++edge)
        for (std::uint32_t k = 0; k < 16; ++k)
        {
            // Sixteen samples run from corner to corner inclusive, letting the outline follow the
            // ground between corners. The fifth corner repeats the first and closes the loop.
            const float t = float(k) / 15.0f;
            const Point2F& a = corners[edge];
            const Point2F& b = corners[edge + 1];
            points.push_back(Point2F(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t));
        }
    drawSampledOutline(points);
}

void EllipseBrush::drawOutline()
{
    Vector<Point2F> points;
    for (std::uint32_t k = 0; k < 64; ++k)
    {
        // Dividing by 63 puts the last of the 64 points back on the first, which closes the curve.
        const float theta = 2.0f * 3.1415927f * float(k) / 63.0f;
        points.push_back(Point2F(-std::sin(theta), std::cos(theta)));
    }
    drawSampledOutline(points);
}

void Brush::draw()
{
    drawOutline();
    if (mSize.x * mSize.y == 0 || mCellMap.empty() || empty())
        return;
    Vector<ScreenDot> dots;
    for (std::int32_t i = 0; i < mSize.x; ++i)
        for (std::int32_t j = 0; j < mSize.y; ++j)
        {
            const std::uint32_t cell = std::uint32_t(i * mSize.y + j);
            // Skips cells without a point, and also any index past the map if mSize differs from
            // the size it was built with.
            if (cell >= mCellMap.size() || mCellMap[cell] < 0)
                continue;
            const GridInfo& info = (*this)[std::uint32_t(mCellMap[cell])];
            Point3F world;
            mEditor->gridPointToWorld(info.location, world);
            Point3F screen;
            if (!mEditor->project(world, &screen))
                continue;
            // The weight shows as opacity: 0.5 gives 127.5, stored as 127.
            const float alpha = std::clamp(info.weight * 255.0f, 0.0f, 255.0f);
            ColorI color(255, 0, 255, std::uint8_t(alpha));
            // Brings the colour bytes into the device's order before they are copied as one 32-bit
            // value into the vertex data.
            GFXDevice::smGFXVertexColorSwizzle->applyInPlace(&color, 4);
            ScreenDot dot;
            dot.point = screen;
            std::memcpy(&dot.color, &color, 4);
            dots.push_back(dot);
        }
    drawScreenDots(dots);
}

void drawScreenDots(const Vector<ScreenDot>& dots)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || dots.empty())
        return;
    device->useGenericShaders(GFXDevice::GSColor);
    GFXStateBlockSpec spec;
    spec.blendDefined = true;
    spec.blendEnable = true;
    spec.blendSrc = GFXBlendSrcAlpha;
    spec.blendDest = GFXBlendInvSrcAlpha;
    spec.zDefined = true;
    // With depth testing off, the dots stay visible where terrain lies in front of them.
    spec.zEnable = false;
    spec.zWriteEnable = false;
    device->setStateBlockBySpec(spec);

    // Splits the dots so that one buffer holds at most 2730 * 6 = 16380 vertices: 6000 dots are
    // drawn as 2730, 2730 and 540. If a buffer cannot be made or locked, the remaining dots are
    // dropped.
    for (std::uint32_t first = 0; first < dots.size(); first += kDotsPerBatch)
    {
        const std::uint32_t count = std::min<std::uint32_t>(kDotsPerBatch, dots.size() - first);
        GFXVertexBufferRef buffer;
        buffer.allocPositionColor(device, count * 6, VolatileBuffer);
        auto* out = buffer ? static_cast<DotVertex*>(buffer->lock(0, count * 6)) : nullptr;
        if (!out)
            return;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const ScreenDot& dot = dots[first + i];
            const float half = dot.size * 0.5f;
            const float x = dot.point.x;
            const float y = dot.point.y;
            // Two triangles that share a diagonal form a square centred on the dot, in screen
            // units.
            const float corners[6][2] = {{x - half, y - half}, {x + half, y - half}, {x + half, y + half},
                                         {x - half, y - half}, {x + half, y + half}, {x - half, y + half}};
            for (std::uint32_t v = 0; v < 6; ++v)
                out[i * 6 + v] = DotVertex{corners[v][0], corners[v][1], 0.0f, dot.color};
        }
        buffer->unlock();
        device->bindVertexBuffer(buffer, 0);
        device->drawPrimitive(GFXTriangleList, 0, count * 2);
    }
}

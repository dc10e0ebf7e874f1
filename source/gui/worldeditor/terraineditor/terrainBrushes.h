// The vertex sets of the terrain editor: GridInfo records of terrain
// vertices, Selection (records in insertion order with a lookup by grid
// position) and the brushes, selections refilled around the cursor with a
// falloff weight per record.
//
// Contract: main thread only. A Selection holds at most one record per grid
// position (x, y), whatever block the record names; removal moves the last
// record into the hole. A box or ellipse brush appends its records without
// the position lookup: its users walk it by index.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/simObject.h"
#include "core/util/tVector.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "terrain/terrData.h"

class TerrainBlock;
class TerrainEditor;

struct GridLocation
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    SimObjectPtr<TerrainBlock> block;
};

struct GridInfo
{
    GridLocation location;
    /// A layer index; 255 is a hole.
    std::uint8_t material = 0;
    float height = 0.0f;
    float weight = 1.0f;
    float heightAtStart = 0.0f;
    bool primary = false;
    bool materialEdited = false;
    std::int32_t chainNext = -1;
    std::int32_t chainPrev = -1;
};

class Selection
{
public:
    Selection();
    virtual ~Selection() = default;

    /// False (nothing stored) when the position is held already.
    bool add(const GridInfo& info);
    /// False when the position is absent.
    bool remove(const GridLocation& location);
    /// The record of (x, y), or -1.
    std::int32_t indexOf(std::int32_t x, std::int32_t y) const;
    bool copyInfo(const GridLocation& location, GridInfo& out) const;
    /// Overwrites the held record of the same position but its chain links.
    bool updateInfo(const GridInfo& info);
    /// 0 when empty.
    float averageHeight() const;
    float minHeight() const;
    float maxHeight() const;
    /// Keeps the storage.
    void clear();

    std::uint32_t size() const { return std::uint32_t(mInfos.size()); }
    bool empty() const { return mInfos.empty(); }
    GridInfo& operator[](std::uint32_t index) { return mInfos[index]; }
    const GridInfo& operator[](std::uint32_t index) const { return mInfos[index]; }

    static constexpr std::uint32_t kBucketCount = 1024;
    /// The hash bucket of a grid position, below kBucketCount.
    static std::uint32_t bucketOf(std::int32_t x, std::int32_t y);
    /// The first record of a bucket, or -1.
    std::int32_t bucketHead(std::uint32_t bucket) const { return mBuckets[bucket]; }

protected:
    /// Appends without a position link (brush records).
    void appendUnlinked(const GridInfo& info);

private:

    std::vector<GridInfo> mInfos;
    std::vector<std::int32_t> mBuckets;
    std::uint32_t mLinked = 0;
};

class Brush : public Selection
{
public:
    explicit Brush(TerrainEditor* editor);

    virtual const char* typeName() const = 0;
    virtual void setSize(const Point2I& size) { mSize = size; }
    /// Refills the records and the cell map around the location.
    virtual void rebuild() = 0;
    /// The shape's outline on the terrain surface.
    virtual void drawOutline() {}

    /// Rebuilds when the location has a block.
    void setLocation(const GridLocation& location);
    /// The grid location under a world point; rebuilds when it has a block.
    void moveTo(const Point3F& worldPoint);
    /// The outline, then one dot per cell.
    void draw();

    const Point2I& getSize() const { return mSize; }
    GridLocation& location() { return mLocation; }
    const GridLocation& location() const { return mLocation; }
    const Vector<std::int32_t>& cellMap() const { return mCellMap; }

protected:
    /// Box and ellipse fill: ellipse cells outside radius 1 get -1.
    void rebuildCells(bool ellipse);
    /// Samples the shape at the unit points (outline on the terrain below
    /// each) and draws the hits as one magenta line.
    void drawSampledOutline(const Vector<Point2F>& unitPoints);

    TerrainEditor* mEditor;
    Point2I mSize{1, 1};
    GridLocation mLocation;
    Vector<std::int32_t> mCellMap;
};

class BoxBrush : public Brush
{
public:
    using Brush::Brush;
    const char* typeName() const override { return "box"; }
    void rebuild() override { rebuildCells(false); }
    void drawOutline() override;
};

class EllipseBrush : public Brush
{
public:
    using Brush::Brush;
    const char* typeName() const override { return "ellipse"; }
    void rebuild() override { rebuildCells(true); }
    void drawOutline() override;
};

/// The editor works on its own selection: the brush holds nothing.
class SelectionBrush : public Brush
{
public:
    using Brush::Brush;
    const char* typeName() const override { return "selection"; }
    void setSize(const Point2I&) override {}
    void rebuild() override { clear(); }
};

/// A screen dot of the brush display.
struct ScreenDot
{
    Point3F point;
    /// Device byte order.
    std::uint32_t color = 0;
    float size = 1.0f;
};

/// Squares of dots as triangle lists in batches of at most 2730 dots.
void drawScreenDots(const Vector<ScreenDot>& dots);

// ForestData: every item of one forest, in square buckets of BucketSize
// world units on the x-y plane, each the root cell of a quadtree, with the
// spatial queries of rendering, collision, wind and the editor tools; and
// ForestDataFile, the reader and writer of the ".forest" planting file.
//
// Planting file, little-endian: "FKDF", version byte (1; 0 also read), N,
// N names (length byte and text), M, M records of 33 bytes: name index byte,
// position x y z, rotation quaternion x y z w, scale (32-bit floats). Keys
// are not stored; reading gives every item a fresh key.
//
// Contract: main thread only. The server's and the client's Forest of one
// process share one ForestData through Resource<ForestData> ('fkdf').
// Every walk visits the buckets last first and the quadrants last first
// through an explicit stack; query results and the file's item order
// follow that walk.
#pragma once

#include <cstdint>
#include <vector>

#include "core/resource.h"
#include "core/util/tDictionary.h"
#include "forest/forestCell.h"
#include "forest/forestItem.h"
#include "math/mPoint2.h"

class Forest;
class Stream;

struct ForestBucketKeyTraits
{
    static std::uint32_t hash(const Point2I& key)
    {
        return (static_cast<std::uint32_t>(key.x) * 2230148873u) ^ static_cast<std::uint32_t>(key.y);
    }
    static bool equal(const Point2I& a, const Point2I& b) { return a.x == b.x && a.y == b.y; }
};

class ForestData
{
public:
    static constexpr float BucketSize = 2000.0f;
    /// Positions a bucket corner can hold in 32 bits, with room to spare.
    static constexpr float MaxCoordinate = 2.0e9f;

    ForestData();
    virtual ~ForestData();
    ForestData(const ForestData&) = delete;
    ForestData& operator=(const ForestData&) = delete;

    /// Whether an item may stand at the position: finite and within the
    /// range of bucket corners.
    static bool isPlaceable(const Point3F& position);
    /// The corner of the bucket holding the position.
    static Point2I getBucketKey(const Point3F& position);

    /// Stores the item in the bucket of the transform's position, overwriting
    /// an item of that key in the receiving leaf. Null, with an error line and
    /// nothing changed, for a position outside isPlaceable.
    ForestItem* addItem(std::uint32_t key, ForestItemData* data, const MatrixF& transform, float scale);
    /// False when no item of key lies along the position's path.
    bool removeItem(std::uint32_t key, const Point3F& position);
    /// Moves the item under its key; the invalid item (and nothing changed)
    /// when it is not found at oldPosition.
    const ForestItem& updateItem(std::uint32_t key, const Point3F& oldPosition, ForestItemData* data,
                                 const MatrixF& transform, float scale);
    void clear();
    void regenCells();
    /// Removes every item of the type; returns how many went.
    std::uint32_t removeItemsOf(const ForestItemData* data);
    /// removeItemsOf on every ForestData that exists.
    static std::uint32_t removeItemsOfAll(const ForestItemData* data);

    /// The invalid item when no leaf holds the key.
    const ForestItem& findItem(std::uint32_t key) const;
    ForestCell* getBucket(const Point3F& position) const;

    /// Each appends copies to out and returns how many it appended. The box,
    /// sphere and 2D forms take a null out, stop at the first match and
    /// return 1 (0 when nothing matches).
    std::uint32_t getItems(std::vector<ForestItem>* out) const;
    std::uint32_t getItems(const Box3F& box, std::vector<ForestItem>* out) const;
    std::uint32_t getItems(const Point3F& point, float radius, std::vector<ForestItem>* out) const;
    /// Items whose (x, y) lies closer than radius plus the type's placement radius.
    std::uint32_t getItems(const Point2F& point, float radius, std::vector<ForestItem>* out) const;
    std::uint32_t getItems(const ForestItemData* data, std::vector<ForestItem>* out) const;
    /// Appends the types in use not already in out, in walk order.
    std::uint32_t getDatablocks(std::vector<ForestItemData*>* out) const;
    void getCells(std::vector<ForestCell*>* out) const;
    std::uint32_t getBucketCount() const { return mBuckets.size(); }

    void buildPhysicsRep(Forest* forest);
    void clearPhysicsRep(Forest* forest);

    bool isDirty = false;

private:
    using BucketTable = HashTable<Point2I, ForestCell*, ForestBucketKeyTraits>;

    /// The root cells in table order (walks push them so and pop the last first).
    void collectRoots(std::vector<ForestCell*>& out) const;
    template <class Visit>
    void forEachLeaf(Visit&& visit) const;
    void onItemDataChanged();

    BucketTable mBuckets;
};

class ForestDataFile
{
public:
    static constexpr std::uint8_t Version = 1;
    static constexpr std::uint32_t RecordSize = 33;
    /// The name index of a record is one byte.
    static constexpr std::uint32_t MaxItemTypes = 256;

    /// Fills data from the stream. False, with an error line, for a file that
    /// is not a planting file (data unchanged) or that is newer, cut short
    /// or damaged (data left empty). Nothing is sized from the file's counts.
    [[nodiscard]] static bool read(ForestData& data, Stream& stream);
    /// Writes data to path whole or not at all. False, with an error line,
    /// isDirty kept and the old file unchanged, when the forest uses more
    /// types than a name index counts or any open, write or close fails.
    [[nodiscard]] static bool write(ForestData& data, const char* path);
};

/// Loading a path reads it as a planting file; a file that does not open or
/// read leaves the handle empty.
template <>
ResourceBase::Signature Resource<ForestData>::signature();
template <>
void* Resource<ForestData>::create(const Quenor::Path& path);

// The forest's items: buckets of cell trees, item changes, spatial queries,
// the planting file's reader and writer and the resource loader.
#include "forest/forestDataFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "console/console.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/stream/stream.h"
#include "math/mQuat.h"

namespace
{
// Four separate characters with no closing zero, so sizeof gives exactly the bytes that read
// compares and write stores.
constexpr char kPlantingMagic[4] = {'F', 'K', 'D', 'F'};

// The list is built on first use, so a ForestData constructed during static initialisation already
// finds it. It holds plain pointers: the constructor adds and the destructor removes them.
std::vector<ForestData*>& liveForestData()
{
    static std::vector<ForestData*> sLive;
    return sLive;
}

// Boxes that merely touch overlap: 0 to 1 and 1 to 2 on an axis are not kept apart by that axis.
bool boxesOverlap(const Box3F& a, const Box3F& b)
{
    return !(a.minExtents.x > b.maxExtents.x || b.minExtents.x > a.maxExtents.x ||
             a.minExtents.y > b.maxExtents.y || b.minExtents.y > a.maxExtents.y ||
             a.minExtents.z > b.maxExtents.z || b.minExtents.z > a.maxExtents.z);
}

// Zero for a point inside the rectangle or on its edge. For a rectangle from (0, 0) to (10, 10)
// and the point (13, 14), dx is 3, dy is 4 and the result is 25.
float squaredDistanceToRect(const Point2F& point, const RectF& rect)
{
    const float dx = std::max({rect.point.x - point.x, 0.0f, point.x - (rect.point.x + rect.extent.x)});
    const float dy = std::max({rect.point.y - point.y, 0.0f, point.y - (rect.point.y + rect.extent.y)});
    return dx * dx + dy * dy;
}

/// Walks the cells below the roots, last bucket and last quadrant first;
/// prune(cell) false skips a cell, leaf(cell) false ends the walk.
template <class Prune, class Leaf>
void walkCells(const std::vector<ForestCell*>& roots, Prune&& prune, Leaf&& leaf)
{
    // The stack is a copy, so the caller's roots stay as they were. It holds plain cell pointers,
    // so neither callback may add or remove items, which could split, merge or delete a cell still
    // waiting here.
    std::vector<ForestCell*> stack(roots);
    while (!stack.empty())
    {
        ForestCell* cell = stack.back();
        stack.pop_back();
        if (!prune(cell))
            continue;
        if (cell->isLeaf())
        {
            if (!leaf(cell))
                return;
            continue;
        }
        // Children are pushed 0 to 3 and popped from the back, so quadrant 3 is walked first.
        // Queries return their items in this order.
        for (std::uint32_t i = 0; i < 4; ++i)
            stack.push_back(cell->getSubCell(i));
    }
}

/// One query pass: appends matches, or with no output stops at the first;
/// match(leaf, index) tests the leaf's item of that index.
template <class Prune, class Match>
std::uint32_t collectItems(const std::vector<ForestCell*>& roots, std::vector<ForestItem>* out, Prune&& prune,
                           Match&& match)
{
    // With no output the result is 0 or 1, an answer to whether there is any match, not a total.
    std::uint32_t count = 0;
    // The isEmpty test drops only empty leaves, since an inner cell never counts as empty, and it
    // spares them the caller's prune test.
    walkCells(
        roots, [&](ForestCell* cell) { return !cell->isEmpty() && prune(cell); },
        [&](ForestCell* cell)
        {
            const std::vector<ForestItem>& items = cell->getItems();
            for (std::size_t i = 0; i < items.size(); ++i)
            {
                if (!match(*cell, i))
                    continue;
                ++count;
                // The item is counted before the walk ends, so the caller sees 1.
                if (!out)
                    return false;
                out->push_back(items[i]);
            }
            return true;
        });
    return count;
}

bool isFinite(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

// ---- Life cycle ---------------------------------------------------------------------

ForestData::ForestData()
{
    // The destructor has to name the same method and object to take this delegate out again.
    ForestItemData::changedSignal().subscribe(
        Signal<void()>::DelegateSig::fromMethod<&ForestData::onItemDataChanged>(this), 0.5f);
    liveForestData().push_back(this);
}

ForestData::~ForestData()
{
    // The forest leaves the signal and the live list before its cells go, so neither a type change
    // nor removeItemsOfAll can reach it once it is being torn down.
    ForestItemData::changedSignal().removeDelegate(
        Signal<void()>::DelegateSig::fromMethod<&ForestData::onItemDataChanged>(this));
    std::vector<ForestData*>& live = liveForestData();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    clear();
}

// Any change to any item type reaches every bucket here, whether or not the bucket holds items of
// that type, because the signal does not say which type changed.
void ForestData::onItemDataChanged()
{
    for (BucketTable::Node& node : mBuckets)
        node.value->invalidateCaches();
}

// ---- Buckets --------------------------------------------------------------------------

bool ForestData::isPlaceable(const Point3F& position)
{
    // This must pass before getBucketKey is called, because converting a non-finite or too large
    // float to an integer is undefined. The height only has to be finite, as buckets and quadrants
    // divide x and y alone.
    return isFinite(position) && std::fabs(position.x) <= MaxCoordinate &&
           std::fabs(position.y) <= MaxCoordinate;
}

// The key is the bucket's lower corner in world units, not a running index. If buckets were 100
// wide, x = 250 would give 200 and x = -1 would give -100. Rounding down rather than toward zero
// keeps -1 and 1 in different buckets.
Point2I ForestData::getBucketKey(const Point3F& position)
{
    return Point2I(static_cast<std::int32_t>(std::floor(position.x / BucketSize)) * std::int32_t(BucketSize),
                   static_cast<std::int32_t>(std::floor(position.y / BucketSize)) * std::int32_t(BucketSize));
}

// Null both for a position out of range and for a bucket that does not exist yet; a lookup never
// creates one.
ForestCell* ForestData::getBucket(const Point3F& position) const
{
    if (!isPlaceable(position))
        return nullptr;
    const BucketTable::Node* node = mBuckets.find(getBucketKey(position));
    return node ? node->value : nullptr;
}

// Appends to whatever out already holds. The pointers stay owned by the table and last only until
// their bucket is emptied or cleared.
void ForestData::collectRoots(std::vector<ForestCell*>& out) const
{
    out.reserve(out.size() + mBuckets.size());
    for (const BucketTable::Node& node : mBuckets)
        out.push_back(node.value);
}

// Visits every leaf, empty ones included. The visitor must not change the tree, for the reason
// given in walkCells; callers that remove items copy them first.
template <class Visit>
void ForestData::forEachLeaf(Visit&& visit) const
{
    std::vector<ForestCell*> roots;
    collectRoots(roots);
    walkCells(
        roots, [](ForestCell*) { return true; },
        [&](ForestCell* cell)
        {
            visit(cell);
            return true;
        });
}

void ForestData::getCells(std::vector<ForestCell*>* out) const
{
    if (out)
        collectRoots(*out);
}

// ---- Item changes -----------------------------------------------------------------------

ForestItem* ForestData::addItem(std::uint32_t key, ForestItemData* data, const MatrixF& transform,
                                float scale)
{
    const Point3F position = transform.getPosition();
    // Refused before any bucket is made or the dirty flag is touched, so a failed add changes
    // nothing.
    if (!isPlaceable(position))
    {
        Con::errorLine("ForestData::addItem - item %u lies outside the forest's range.", key);
        return nullptr;
    }
    const Point2I corner = getBucketKey(position);
    // A new key comes back with a null value, which the next test uses to make the cell. Its
    // rectangle starts at the key itself, so positions that yield this key fall inside it.
    BucketTable::Node* node = mBuckets.findOrInsert(corner);
    if (!node->value)
        node->value = new ForestCell(RectF(float(corner.x), float(corner.y), BucketSize, BucketSize));
    isDirty = true;
    // An item with the same key is replaced only in the leaf of this position. The same key
    // planted elsewhere would be a second item, so moving one goes through updateItem.
    return node->value->insertItem(key, data, transform, scale);
}

// The position must be the one the item is stored under, because it alone picks the bucket and the
// path down the tree. No other place is searched.
bool ForestData::removeItem(std::uint32_t key, const Point3F& position)
{
    if (!isPlaceable(position))
        return false;
    BucketTable::Node* node = mBuckets.find(getBucketKey(position));
    if (!node || !node->value->removeItem(key, position))
        return false;
    // A tree that has lost its last item merges back to one empty leaf, so this test catches it.
    // The table stores a plain pointer, so the cell is deleted first and its node erased after.
    if (node->value->isEmpty())
    {
        delete node->value;
        (void)mBuckets.erase(node);
    }
    isDirty = true;
    return true;
}

// A move is a removal followed by an add under the same key. The item and its new leaf may differ
// from before, so pointers to the old record are no longer good. The transform must not refer into
// the stored item, since it is read again after the removal.
const ForestItem& ForestData::updateItem(std::uint32_t key, const Point3F& oldPosition, ForestItemData* data,
                                         const MatrixF& transform, float scale)
{
    const bool wasDirty = isDirty;
    // The new position is checked before the removal; otherwise a move out of range would lose the
    // item.
    if (!isPlaceable(transform.getPosition()) || !removeItem(key, oldPosition))
        return ForestItem::Invalid;
    isDirty = wasDirty;
    const ForestItem* stored = addItem(key, data, transform, scale);
    return stored ? *stored : ForestItem::Invalid;
}

void ForestData::clear()
{
    // The table does not own its cells, so each is deleted before the nodes go.
    for (BucketTable::Node& node : mBuckets)
        delete node.value;
    mBuckets.clear();
    isDirty = true;
}

// The items are copied out before clear frees the leaves that hold them, then planted again with
// their keys, which rebuilds the buckets and splits from nothing.
void ForestData::regenCells()
{
    std::vector<ForestItem> items;
    (void)getItems(&items);
    clear();
    for (const ForestItem& item : items)
        (void)addItem(item.key, item.dataBlock, item.transform, item.scale);
    isDirty = true;
}

std::uint32_t ForestData::removeItemsOf(const ForestItemData* data)
{
    // The matches are copied before any is removed, because each removal may merge cells or delete
    // a bucket under a running walk.
    std::vector<ForestItem> items;
    (void)getItems(data, &items);
    for (const ForestItem& item : items)
        (void)removeItem(item.key, item.getPosition());
    return std::uint32_t(items.size());
}

std::uint32_t ForestData::removeItemsOfAll(const ForestItemData* data)
{
    std::uint32_t removed = 0;
    // Covers each ForestData alive in the program, not just the one in use, so that no item
    // anywhere is left pointing at the type.
    for (ForestData* forest : liveForestData())
        removed += forest->removeItemsOf(data);
    return removed;
}

// ---- Lookups --------------------------------------------------------------------------------

const ForestItem& ForestData::findItem(std::uint32_t key) const
{
    // A key says nothing about where its item lies, so leaves are searched one after another until
    // one has it. Code that knows the position can go straight to the bucket with getBucket.
    const ForestItem* found = nullptr;
    std::vector<ForestCell*> roots;
    collectRoots(roots);
    walkCells(
        roots, [](ForestCell*) { return true; },
        [&](ForestCell* cell)
        {
            found = cell->findItem(key);
            return found == nullptr;
        });
    // The reference points into a leaf and lasts only until that leaf changes; a miss gives the
    // shared Invalid item.
    return found ? *found : ForestItem::Invalid;
}

// Unlike the spatial queries, this gives the full count even when out is null.
std::uint32_t ForestData::getItems(std::vector<ForestItem>* out) const
{
    std::uint32_t count = 0;
    forEachLeaf(
        [&](ForestCell* cell)
        {
            count += std::uint32_t(cell->getItems().size());
            if (out)
                out->insert(out->end(), cell->getItems().begin(), cell->getItems().end());
        });
    return count;
}

std::uint32_t ForestData::getItems(const Box3F& box, std::vector<ForestItem>* out) const
{
    std::vector<ForestCell*> roots;
    collectRoots(roots);
    // Two stages: a cell whose bounds miss the box is skipped with all below it, then the leaf's
    // box array is scanned in place of the larger item records. The bounds may be recomputed on
    // the way when they are out of date.
    return collectItems(
        roots, out, [&](ForestCell* cell) { return boxesOverlap(cell->getBounds(), box); },
        [&](const ForestCell& leaf, std::size_t i) { return boxesOverlap(leaf.getItemBoxes()[i], box); });
}

std::uint32_t ForestData::getItems(const Point3F& point, float radius, std::vector<ForestItem>* out) const
{
    std::vector<ForestCell*> roots;
    collectRoots(roots);
    // Squared distances are compared throughout, which saves a square root per box.
    const float radiusSquared = radius * radius;
    // A cell exactly radius away is still entered, but an item exactly that far is not a match. A
    // radius of 0 therefore finds nothing, even when the point lies inside an item's box.
    return collectItems(
        roots, out,
        [&](ForestCell* cell) { return !(cell->getBounds().squaredDistanceTo(point) > radiusSquared); },
        [&](const ForestCell& leaf, std::size_t i)
        { return leaf.getItemBoxes()[i].squaredDistanceTo(point) < radiusSquared; });
}

std::uint32_t ForestData::getItems(const Point2F& point, float radius, std::vector<ForestItem>* out) const
{
    std::vector<ForestCell*> roots;
    collectRoots(roots);
    return collectItems(
        roots, out,
        [&](ForestCell* cell) { return !(squaredDistanceToRect(point, cell->getRect()) > radius * radius); },
        [&](const ForestCell& leaf, std::size_t i)
        {
            const ForestItem& item = leaf.getItems()[i];
            const Point3F position = item.getPosition();
            const float dx = position.x - point.x, dy = position.y - point.y;
            // The item test works on the ground plane and ignores height, and the type's radius
            // widens the reach. With radius 5 and a type radius of 2, an item 6 away passes, as 36
            // is less than 49. An item without a type adds nothing.
            const float reach = radius + (item.dataBlock ? item.dataBlock->radius : 0.0f);
            return dx * dx + dy * dy < reach * reach;
        });
}

std::uint32_t ForestData::getItems(const ForestItemData* data, std::vector<ForestItem>* out) const
{
    std::uint32_t count = 0;
    forEachLeaf(
        [&](ForestCell* cell)
        {
            for (const ForestItem& item : cell->getItems())
                if (item.dataBlock == data)
                {
                    ++count;
                    if (out)
                        out->push_back(item);
                }
        });
    return count;
}

// Types already in out are not added again, and the result counts only the new ones. out must not
// be null. New types follow in the order the walk meets them, which write relies on as the file's
// index order.
std::uint32_t ForestData::getDatablocks(std::vector<ForestItemData*>* out) const
{
    std::uint32_t added = 0;
    forEachLeaf(
        [&](ForestCell* cell)
        {
            for (const ForestItem& item : cell->getItems())
                if (item.dataBlock && std::find(out->begin(), out->end(), item.dataBlock) == out->end())
                {
                    out->push_back(item.dataBlock);
                    ++added;
                }
        });
    return added;
}

void ForestData::buildPhysicsRep(Forest* forest)
{
    // Physics bodies belong to leaves, so inner cells are not asked.
    forEachLeaf([&](ForestCell* cell) { cell->buildPhysicsRep(forest); });
}

void ForestData::clearPhysicsRep(Forest* forest)
{
    forEachLeaf([&](ForestCell* cell) { cell->clearPhysicsRep(forest); });
}

// ---- Planting file ------------------------------------------------------------------------------

namespace
{
struct PlantingRecord
{
    // Position in the file's list of type names. One byte limits how many types a file can tell
    // apart.
    std::uint8_t index = 0;
    Point3F position;
    QuaternionF rotation;
    float scale = 0.0f;
};

// The fields are read in exactly the order write puts them: the index, then position, rotation and
// scale. The && chain stops at the first failed read, leaving the rest of the record at its
// defaults.
bool readRecord(Stream& stream, PlantingRecord& record)
{
    return stream.read(&record.index) && stream.read(&record.position.x) && stream.read(&record.position.y) &&
           stream.read(&record.position.z) && stream.read(&record.rotation.x) &&
           stream.read(&record.rotation.y) && stream.read(&record.rotation.z) &&
           stream.read(&record.rotation.w) && stream.read(&record.scale);
}

/// The reader's own check of a record's numbers, before anything is placed.
bool isSoundRecord(const PlantingRecord& record)
{
    return ForestData::isPlaceable(record.position) && std::isfinite(record.rotation.x) &&
           std::isfinite(record.rotation.y) && std::isfinite(record.rotation.z) &&
           std::isfinite(record.rotation.w) && std::isfinite(record.scale);
}
} // namespace

// The order is fixed: magic, version, name count, names, item count, records. On success the items
// read replace everything the forest held.
bool ForestDataFile::read(ForestData& data, Stream& stream)
{
    char magic[4] = {};
    // Checked before the clear below, so a stream that is not a planting file leaves the present
    // items alone.
    if (!stream.read(sizeof(magic), magic) || std::memcmp(magic, kPlantingMagic, sizeof(magic)) != 0)
    {
        Con::errorLine("ForestDataFile::read() - This is not a Forest planting file!");
        return false;
    }
    data.clear();
    // Every failure from here on leaves the forest empty.
    auto fail = [&data]
    {
        data.clear();
        return false;
    };

    std::uint8_t version = 0;
    std::uint32_t nameCount = 0;
    if (!stream.read(&version))
    {
        Con::errorLine("ForestDataFile::read() - The planting file ends in its header!");
        return fail();
    }
    // Older versions pass and are read with this same layout. A plain return is enough here, since
    // the forest was emptied above and nothing has been added yet.
    if (version > Version)
    {
        Con::errorLine("ForestDataFile::read() - This file was created with an newer version of Forest!");
        return false;
    }
    if (!stream.read(&nameCount))
    {
        Con::errorLine("ForestDataFile::read() - The planting file ends in its header!");
        return fail();
    }
    // Grown name by name: the count alone sizes nothing.
    std::vector<ForestItemData*> types;
    for (std::uint32_t i = 0; i < nameCount; ++i)
    {
        // Names are written with at most 255 characters, which fill this buffer together with the
        // closing zero.
        char name[256];
        if (!stream.readString(name))
        {
            Con::errorLine("ForestDataFile::read() - The planting file ends inside its item type names!");
            return fail();
        }
        ForestItemData* type = ForestItemData::findByName(name);
        if (!type)
        {
            Con::warnLine("ForestData::read - ForestItemData named %s was not found.", name);
            Con::warnLine(
                "Note this can occur if you have deleted or renamed datablocks prior to loading this "
                "forest and is not an 'error' in this scenario.");
        }
        // An unknown type keeps its slot as null so later indices still fit. With names A, B and C
        // and only B missing, a record of index 2 still means C.
        types.push_back(type);
    }

    std::uint32_t itemCount = 0;
    if (!stream.read(&itemCount))
    {
        Con::errorLine("ForestDataFile::read() - The planting file ends before its item count!");
        return fail();
    }
    std::uint32_t skipped = 0;
    // The item count only bounds the loop and reserves no memory, so a count larger than the
    // stream ends in a failed read.
    for (std::uint32_t i = 0; i < itemCount; ++i)
    {
        PlantingRecord record;
        if (!readRecord(stream, record))
        {
            Con::errorLine("ForestDataFile::read() - The planting file ends inside item %u!", i);
            return fail();
        }
        // This also catches a file that lists items but no types, as any index is then too large.
        if (record.index >= types.size())
        {
            Con::errorLine("ForestDataFile::read() - Item %u names item type %u of %u!", i, record.index,
                           std::uint32_t(types.size()));
            return fail();
        }
        // Tested before the type is looked at, so a bad record fails the load even when its type
        // is missing. It also settles that addItem will not refuse the position, which is why its
        // result can be dropped below.
        if (!isSoundRecord(record))
        {
            Con::errorLine("ForestDataFile::read() - Item %u has a position, rotation or scale out of range!",
                           i);
            return fail();
        }
        ForestItemData* type = types[record.index];
        if (!type)
        {
            // The whole record has been read by now, so skipping it leaves the stream at the start
            // of the next one.
            ++skipped;
            continue;
        }
        // The position goes in last, after setMatrix has filled in the rotation. Keys are not part
        // of the file, so each load hands out new ones and a key must not be kept across loads.
        MatrixF transform(true);
        record.rotation.setMatrix(transform);
        transform.setPosition(record.position);
        (void)data.addItem(ForestItem::takeNextKey(), type, transform, record.scale);
    }
    if (skipped)
        Con::warnLine("ForestData::read - %i items were skipped because their datablocks were not found.",
                      std::int32_t(skipped));
    // Both clear and addItem mark the data dirty, so the flag is reset only once everything is in.
    data.isDirty = false;
    return true;
}

bool ForestDataFile::write(ForestData& data, const char* path)
{
    // The order of this list becomes the index stored with each item, so it must not change until
    // the last record is written.
    std::vector<ForestItemData*> types;
    (void)data.getDatablocks(&types);
    // Each record names its type with one byte, so too many types are turned away before any file
    // is opened.
    if (types.size() > MaxItemTypes)
    {
        Con::errorLine(
            "ForestDataFile::write() - The forest uses %u item types; a planting file names at most %u!",
            std::uint32_t(types.size()), MaxItemTypes);
        return false;
    }
    SafeFileWrite file{String(path ? path : "")};
    // A null path is replaced by an empty string above only so that the String can be built; the
    // tests here stop before open is called.
    if (!path || !*path || !file.open())
    {
        Con::errorLine("ForestDataFile::write() - Failed opening stream!");
        return false;
    }
    Stream& stream = file.stream();
    // From here on written carries the first failure forward: the loops end and later writes are
    // passed over.
    bool written = stream.write(sizeof(kPlantingMagic), kPlantingMagic) && stream.write(Version) &&
                   stream.write(std::uint32_t(types.size()));
    for (std::size_t i = 0; written && i < types.size(); ++i)
    {
        const InternedString name = types[i]->getInternalName();
        // A type without a name still writes an empty string, since leaving it out would shift the
        // index of each type after it.
        written = stream.writeString(name.isNull() ? "" : name.c_str(), 255);
    }
    std::vector<ForestItem> items;
    (void)data.getItems(&items);
    // The count comes from the copied list that the loop below writes, so the two agree.
    written = written && stream.write(std::uint32_t(items.size()));
    for (std::size_t i = 0; written && i < items.size(); ++i)
    {
        const ForestItem& item = items[i];
        // With types {A, B}, an item of type B gets index 1. The limit checked above lets the
        // narrowing keep the value.
        const auto index =
            std::uint8_t(std::find(types.begin(), types.end(), item.dataBlock) - types.begin());
        const Point3F position = item.getPosition();
        // Rotation is taken from the matrix and the scale is stored on its own, which is how read
        // puts the item together again.
        const QuaternionF rotation(item.transform);
        written = stream.write(index) && stream.write(position.x) && stream.write(position.y) &&
                  stream.write(position.z) && stream.write(rotation.x) && stream.write(rotation.y) &&
                  stream.write(rotation.z) && stream.write(rotation.w) && stream.write(item.scale);
    }
    // commit runs only if every write succeeded, so a partly written file never takes the place of
    // the old one.
    if (!written || !file.commit())
    {
        Con::errorLine("ForestDataFile::write() - Failed writing %s; the old file is kept.", path);
        return false;
    }
    // Cleared only after the commit, so a failed save leaves the forest marked as unsaved.
    data.isDirty = false;
    return true;
}

// ---- Resource -------------------------------------------------------------------------------------

template <>
ResourceBase::Signature Resource<ForestData>::signature()
{
    // Separate from kPlantingMagic, which has upper-case letters and is checked inside the file;
    // changing this does not alter the file format.
    return makeSignature('f', 'k', 'd', 'f');
}

template <>
void* Resource<ForestData>::create(const Quenor::Path& path)
{
    std::unique_ptr<FileStream> stream(
        FileStream::createAndOpen(path.getFullPath(), Quenor::FS::AccessMode::Read));
    if (!stream)
        return nullptr;
    // Held by a unique_ptr so that a failed read deletes the object, whose destructor also takes
    // it off the live list and the signal.
    auto data = std::make_unique<ForestData>();
    if (!ForestDataFile::read(*data, *stream))
        return nullptr;
    // Ownership passes to the caller as a plain void pointer, so it has to be turned back into a
    // ForestData before it is deleted.
    return data.release();
}

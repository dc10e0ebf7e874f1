// The forest's quadtree cells: insertion with splits, removal with merges,
// cached bounds, batches, zone bits and physics bodies.
#include "forest/forestCell.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "collision/concretePolyList.h"
#include "forest/forest.h"
#include "forest/forestItem.h"
#include "forest/render/forestCellBatch.h"
#include "qnr/physics/physicsCollision.h"
#include "qnr/physics/physicsObject.h"
#include "qnr/physics/physicsPlugin.h"
#include "scene/zones/sceneZoneSpaceManager.h"

namespace
{
// Keeps forest items in a quadtree whose leaves hold them sorted by key, with mItemBoxes as a
// parallel list of their world boxes. Inserting and removing walk down by position and mark each
// changed cell on the path, which drops its batches and physics bodies and makes its bounds stale.
// Bounds are then recomputed on demand, while batches, zone bits and bodies wait for their own
// build calls. Finding the leaf takes an item's position, and the key then finds the item inside
// it.
std::vector<ForestItem>::iterator lowerBoundOfKey(std::vector<ForestItem>& items, std::uint32_t key)
{
    return std::lower_bound(items.begin(), items.end(), key,
                            [](const ForestItem& item, std::uint32_t wanted) { return item.key < wanted; });
}
} // namespace

// The box is inside out, so extending it by a first box yields exactly that box, and an empty cell
// adds nothing to its parent's bounds.
Box3F ForestCell::invalidBox()
{
    constexpr float kMax = std::numeric_limits<float>::max();
    return Box3F(kMax, kMax, kMax, -kMax, -kMax, -kMax);
}

ForestCell::ForestCell(const RectF& rect) : mRect(rect), mBounds(invalidBox()) {}

ForestCell::~ForestCell() = default;

// The upper x half adds 2 and the upper y half adds 1; a point on the dividing line belongs to the
// upper half. In a cell from (0, 0) to (100, 100), position (50, 20) gives 2. split must lay out
// the children in this numbering.
std::uint32_t ForestCell::getSubCellIndex(const Point3F& position) const
{
    const float halfWidth = mRect.extent.x * 0.5f;
    const float halfHeight = mRect.extent.y * 0.5f;
    return (position.x >= mRect.point.x + halfWidth ? 2u : 0u) +
           (position.y >= mRect.point.y + halfHeight ? 1u : 0u);
}

// Drops whatever was derived from the old items. Both sides' bodies go, because they share one
// mesh built from those items.
void ForestCell::markChanged()
{
    mBoundsDirty = true;
    mPhysicsRep[0].reset();
    mPhysicsRep[1].reset();
    freeBatches();
}

void ForestCell::split()
{
    const float x = mRect.point.x, y = mRect.point.y;
    const float w = mRect.extent.x * 0.5f, h = mRect.extent.y * 0.5f;
    mSubCells[0] = std::make_unique<ForestCell>(RectF(x, y, w, h));
    mSubCells[1] = std::make_unique<ForestCell>(RectF(x, y + h, w, h));
    mSubCells[2] = std::make_unique<ForestCell>(RectF(x + w, y, w, h));
    mSubCells[3] = std::make_unique<ForestCell>(RectF(x + w, y + h, w, h));
    // In key order, so every child's items stay sorted.
    for (const ForestItem& item : mItems)
        (void)mSubCells[getSubCellIndex(item.transform.getPosition())]->insertItem(
            item.key, item.dataBlock, item.transform, item.scale);
    // Swapping with an empty vector gives the memory back, which clear() would not. From here on
    // this cell holds no items of its own.
    std::vector<ForestItem>().swap(mItems);
    std::vector<Box3F>().swap(mItemBoxes);
}

ForestItem* ForestCell::insertItem(std::uint32_t key, ForestItemData* data, const MatrixF& transform,
                                   float scale)
{
    // Marked on the way down, so every ancestor of the receiving leaf is stale too.
    markChanged();
    // A leaf can reach SplitCount + 1 items; the next insert splits it. Once halving would make
    // quadrants smaller than MinQuadrantSize, the leaf simply keeps growing.
    if (isLeaf() && mItems.size() > SplitCount && mRect.extent.x * 0.5f >= MinQuadrantSize &&
        mRect.extent.y * 0.5f >= MinQuadrantSize)
        split();
    // Only the leaf at the new position is searched for the key. An item moving to another leaf
    // must therefore first be removed at its old position, or both copies would remain.
    if (!isLeaf())
        return mSubCells[getSubCellIndex(transform.getPosition())]->insertItem(key, data, transform, scale);

    if (data)
        data->ensureResources();
    auto slot = lowerBoundOfKey(mItems, key);
    // Taken as an index because the insertion below can invalidate iterators; mItemBoxes must
    // receive its entry at the same index.
    const auto index = slot - mItems.begin();
    if (slot == mItems.end() || slot->key != key)
    {
        slot = mItems.insert(slot, ForestItem());
        slot->key = key;
        mItemBoxes.insert(mItemBoxes.begin() + index, Box3F());
    }
    slot->dataBlock = data;
    slot->transform = transform;
    slot->scale = scale;
    // Without a type the box is a single point, which the transform places at the item's position.
    Box3F box = data ? data->getObjectBox() : Box3F(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    box.minExtents *= scale;
    box.maxExtents *= scale;
    transform.mul(box);
    slot->worldBox = box;
    mItemBoxes[std::size_t(index)] = box;
    // Half the diagonal of the world box: an unrotated box of 4 by 4 by 4 has a diagonal of about
    // 6.93, so the radius is about 3.46.
    slot->radius = 0.5f * (box.maxExtents - box.minExtents).length();
    // The pointer leads into mItems and may be invalid after the next insert or removal in this
    // leaf.
    return &*slot;
}

// The position must lead to the leaf that holds the item, as no other leaf is searched. When the
// key is not found there, nothing is changed or marked.
bool ForestCell::removeItem(std::uint32_t key, const Point3F& position)
{
    if (isLeaf())
    {
        auto slot = lowerBoundOfKey(mItems, key);
        if (slot == mItems.end() || slot->key != key)
            return false;
        // The box goes first, while slot still gives a valid index into both lists.
        mItemBoxes.erase(mItemBoxes.begin() + (slot - mItems.begin()));
        mItems.erase(slot);
    }
    else
    {
        if (!mSubCells[getSubCellIndex(position)]->removeItem(key, position))
            return false;
        // Children are given up only when all four are empty, which makes this cell an empty leaf
        // again; a sparse but occupied set stays split.
        if (std::all_of(std::begin(mSubCells), std::end(mSubCells),
                        [](const std::unique_ptr<ForestCell>& cell) { return cell->isEmpty(); }))
            for (std::unique_ptr<ForestCell>& cell : mSubCells)
                cell.reset();
    }
    markChanged();
    return true;
}

const Box3F& ForestCell::getBounds()
{
    if (!mBoundsDirty)
        return mBounds;
    mBoundsDirty = false;
    mBounds = invalidBox();
    // Reset along with the bounds, or a large item removed earlier would still count as the
    // largest.
    mLargestItem = ForestItem::Invalid;
    if (!isLeaf())
    {
        for (std::unique_ptr<ForestCell>& cell : mSubCells)
        {
            // This call must come before the child's mLargestItem is read, since it also refreshes
            // that member.
            mBounds.extend(cell->getBounds());
            if (cell->mLargestItem.radius > mLargestItem.radius)
                mLargestItem = cell->mLargestItem;
        }
        return mBounds;
    }
    for (const ForestItem& item : mItems)
    {
        mBounds.extend(item.worldBox);
        if (item.radius > mLargestItem.radius)
            mLargestItem = item;
    }
    return mBounds;
}

// Searches this cell's own items only, so a cell with children answers null; the caller has to go
// to the leaf.
const ForestItem* ForestCell::findItem(std::uint32_t key) const
{
    auto slot =
        std::lower_bound(mItems.begin(), mItems.end(), key,
                         [](const ForestItem& item, std::uint32_t wanted) { return item.key < wanted; });
    return slot != mItems.end() && slot->key == key ? &*slot : nullptr;
}

// Gathers the items of the whole subtree and gives each to the first batch that accepts it, making
// a new batch from its type when none does. Existing batches are added to, not replaced, so free
// them before building again.
void ForestCell::buildBatches()
{
    std::vector<ForestItem> items;
    std::vector<const ForestCell*> stack{this};
    while (!stack.empty())
    {
        const ForestCell* cell = stack.back();
        stack.pop_back();
        if (cell->isLeaf())
            items.insert(items.end(), cell->mItems.begin(), cell->mItems.end());
        else
            for (const std::unique_ptr<ForestCell>& child : cell->mSubCells)
                stack.push_back(child.get());
    }
    for (const ForestItem& item : items)
    {
        bool taken = false;
        for (std::unique_ptr<ForestCellBatch>& batch : mBatches)
            if ((taken = batch->add(item)))
                break;
        if (taken || !item.dataBlock)
            continue;
        if (ForestCellBatch* batch = item.dataBlock->createBatch())
        {
            (void)batch->add(item);
            mBatches.emplace_back(batch);
        }
    }
}

void ForestCell::freeBatches()
{
    mBatches.clear();
}

// Unlike markChanged, this covers the whole subtree and keeps the physics bodies. Ancestors are
// not marked, so start at the root when their bounds must follow.
void ForestCell::invalidateCaches()
{
    std::vector<ForestCell*> stack{this};
    while (!stack.empty())
    {
        ForestCell* cell = stack.back();
        stack.pop_back();
        cell->freeBatches();
        cell->mBoundsDirty = true;
        if (!cell->isLeaf())
            for (std::unique_ptr<ForestCell>& child : cell->mSubCells)
                stack.push_back(child.get());
    }
}

void ForestCell::updateZones(SceneZoneSpaceManager* zoneManager)
{
    const std::uint32_t zones = zoneManager ? zoneManager->getNumZones() : 0;
    if (zones > 0)
    {
        // Whole 32-bit words.
        const std::uint32_t bytes = ((zones + 7) / 8 + 3) & ~3u;
        if (mZoneBitsCapacity < bytes)
        {
            auto grown = std::make_unique<std::uint8_t[]>(bytes);
            if (mZoneBits)
                std::memcpy(grown.get(), mZoneBits.get(), mZoneBitsCapacity);
            mZoneBits = std::move(grown);
            mZoneBitsCapacity = bytes;
        }
        // Clears the full capacity, as a buffer kept from a larger zone count can be longer than
        // the current need.
        std::memset(mZoneBits.get(), 0, mZoneBitsCapacity);
    }
    else
    {
        mZoneBits.reset();
        mZoneBitsCapacity = 0;
    }
    mZoneCount = zones;
    mInsideZonesOnly = true;
    if (!isLeaf())
    {
        for (std::unique_ptr<ForestCell>& cell : mSubCells)
        {
            cell->updateZones(zoneManager);
            // A parent's bits are the union of its children's, and one child reaching zone 0 is
            // enough to clear the parent's mInsideZonesOnly.
            for (std::uint32_t i = 0; i < mZoneBitsCapacity && i < cell->mZoneBitsCapacity; ++i)
                mZoneBits[i] |= cell->mZoneBits[i];
            if (!cell->mInsideZonesOnly)
                mInsideZonesOnly = false;
        }
        return;
    }
    // An empty leaf keeps no bits and leaves mInsideZonesOnly true, so it does not affect its
    // parent.
    if (mItems.empty() || !zoneManager)
        return;
    std::vector<std::uint32_t> ids;
    (void)zoneManager->collectZonesInBox(getBounds(), ids);
    for (std::uint32_t id : ids)
    {
        // Zone 0 sets no bit and only clears the flag. Any other id sets its own bit: id 10 goes
        // to byte 1, bit 2.
        if (id == 0)
            mInsideZonesOnly = false;
        else if (id / 8 < mZoneBitsCapacity)
            mZoneBits[id / 8] |= std::uint8_t(1u << (id % 8));
    }
}

// Builds the body of one side, slot 0 for a client and slot 1 otherwise. A slot already filled is
// left alone, so call this again after markChanged or clearPhysicsRep has emptied it.
void ForestCell::buildPhysicsRep(Forest* forest)
{
    const std::uint32_t side = forest && forest->isClientObject() ? 0 : 1;
    PhysicsPlugin* plugin = PhysicsPlugin::getSingleton();
    // Leaves keep the bodies; without a plug-in there is nothing to build.
    if (!isLeaf() || mPhysicsRep[side] || !plugin)
        return;
    // The two sides share one mesh.
    StrongRef<PhysicsCollisionShape> shape;
    if (PhysicsBody* other = mPhysicsRep[1 - side].get())
        shape = other->getCollision();
    else
    {
        ConcretePolyList polys;
        for (const ForestItem& item : mItems)
            if (item.dataBlock && item.dataBlock->collidable)
                (void)item.addToPolyList(&polys);
        // Nothing collidable: no body at all.
        if (polys.mIndexList.empty())
            return;
        shape = plugin->createCollision();
        if (!shape)
            return;
        // The mesh is added without any transform, so the item polygons have to be in world space
        // already.
        const MatrixF identity(true);
        if (!shape->addTriangleMesh(polys.mVertexList.address(), polys.mVertexList.size(), polys.mIndexList.address(),
                                    polys.mIndexList.size() / 3, identity))
            return;
    }
    if (!shape)
        return;
    PhysicsBody* body = plugin->createBody();
    if (!body)
        return;
    // The cell takes ownership before init runs, so the body is released with the slot whatever
    // init returns.
    mPhysicsRep[side].reset(body);
    (void)body->init(shape.getPointer(), 0.0f, 0, forest, plugin->getWorld(side == 0 ? "client" : "server"));
}

void ForestCell::clearPhysicsRep(Forest* forest)
{
    const std::uint32_t side = forest && forest->isClientObject() ? 0 : 1;
    // Only this side's body goes; the other side's body keeps its own use of the shared mesh.
    // Child cells are not visited.
    mPhysicsRep[side].reset();
}

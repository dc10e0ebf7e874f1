// ForestCell: a node of the quadtree that holds a forest's items. A leaf
// keeps its items sorted by key and splits into four quadrants when an
// insertion reaches it while it holds more than SplitCount; four emptied
// quadrants merge back. Each cell caches its items' bounds, the largest item
// below it, its render batches, the zones it touches and one physics body
// per side, all invalidated along the changed path.
//
// Contract: main thread only. Item pointers returned stay valid until the
// next change to their leaf.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "forest/forestItem.h"
#include "math/mBox.h"
#include "math/mRect.h"

class Forest;
class ForestCellBatch;
class PhysicsBody;
struct RayHitInfo;
class SceneZoneSpaceManager;

class ForestCell
{
public:
    /// A leaf splits at an insertion while it holds more than this many items.
    static constexpr std::uint32_t SplitCount = 200;
    /// A leaf whose quadrants would be narrower than this never splits, so
    /// items piled on one spot cannot drive the tree deeper without end.
    static constexpr float MinQuadrantSize = 1.0f;

    explicit ForestCell(const RectF& rect);
    virtual ~ForestCell();
    ForestCell(const ForestCell&) = delete;
    ForestCell& operator=(const ForestCell&) = delete;

    /// Stores the item under key in the leaf of the transform's position,
    /// overwriting an item of that key there. Never null.
    ForestItem* insertItem(std::uint32_t key, ForestItemData* data, const MatrixF& transform, float scale);
    /// False, changing nothing, when no item of key lies along the
    /// position's path.
    bool removeItem(std::uint32_t key, const Point3F& position);

    /// The union of the item boxes below; the invalid box when there are none.
    const Box3F& getBounds();
    /// Valid after getBounds.
    const ForestItem& getLargestItem() const { return mLargestItem; }

    bool isLeaf() const { return !mSubCells[0]; }
    bool isEmpty() const { return isLeaf() && mItems.empty(); }
    const RectF& getRect() const { return mRect; }
    const std::vector<ForestItem>& getItems() const { return mItems; }
    /// The world boxes of getItems, index for index: queries scan these
    /// instead of the whole records.
    const std::vector<Box3F>& getItemBoxes() const { return mItemBoxes; }
    ForestCell* getSubCell(std::uint32_t index) const { return mSubCells[index].get(); }
    /// The quadrant of the position: 2 for the right half, plus 1 for the
    /// upper half; a position on a dividing line goes up or right.
    std::uint32_t getSubCellIndex(const Point3F& position) const;

    /// The leaf's item of key, or null.
    const ForestItem* findItem(std::uint32_t key) const;

    /// The nearest item hit below the cell; of equal hits the first in
    /// quadrant and item order. Without a hit info holds an empty record.
    bool findRayHit(const Point3F& start, const Point3F& end, RayHitInfo* info, bool rendered);

    void buildBatches();
    void freeBatches();
    const std::vector<std::unique_ptr<ForestCellBatch>>& getBatches() const { return mBatches; }

    /// Drops the cached bounds and batches (an item type changed its shape).
    void invalidateCaches();

    void updateZones(SceneZoneSpaceManager* zoneManager);
    const std::uint8_t* getZoneBits() const { return mZoneBits.get(); }
    std::uint32_t getZoneBitsCapacity() const { return mZoneBitsCapacity; }
    std::uint32_t getZoneCount() const { return mZoneCount; }
    bool isInsideZonesOnly() const { return mInsideZonesOnly; }

    /// The physics body of the forest's side on a leaf; nothing while no
    /// physics plug-in is active.
    void buildPhysicsRep(Forest* forest);
    void clearPhysicsRep(Forest* forest);
    PhysicsBody* getPhysicsRep(std::uint32_t side) const { return mPhysicsRep[side].get(); }

    static Box3F invalidBox();

private:
    /// Bounds dirty, physics bodies and batches gone.
    void markChanged();
    void split();

    RectF mRect;
    bool mBoundsDirty = false;
    Box3F mBounds;
    std::vector<ForestItem> mItems;
    std::vector<Box3F> mItemBoxes;
    std::vector<std::unique_ptr<ForestCellBatch>> mBatches;
    ForestItem mLargestItem;
    std::unique_ptr<PhysicsBody> mPhysicsRep[2];
    std::unique_ptr<ForestCell> mSubCells[4];
    std::unique_ptr<std::uint8_t[]> mZoneBits;
    std::uint32_t mZoneBitsCapacity = 0;
    std::uint32_t mZoneCount = 0;
    bool mInsideZonesOnly = false;
};

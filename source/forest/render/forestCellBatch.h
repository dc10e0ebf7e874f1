// ForestCellBatch: the render batch a forest cell keeps for items drawn
// together (imposters of one type). Concrete kinds decide which items they
// take and how they draw them.
//
// Contract: owned by the cell whose batch list holds it; main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "forest/forestItem.h"
#include "math/mBox.h"

class SceneRenderState;

class ForestCellBatch
{
public:
    /// A batch takes no more items once it holds more than this.
    static constexpr std::uint32_t MaxItems = 10000;

    ForestCellBatch();
    virtual ~ForestCellBatch();
    ForestCellBatch(const ForestCellBatch&) = delete;
    ForestCellBatch& operator=(const ForestCellBatch&) = delete;

    /// False, changing nothing, when the batch is full or refuses the item.
    bool add(const ForestItem& item);
    /// Rebuilds when items were added since, then submits.
    void render(SceneRenderState* state);

    const std::vector<ForestItem>& getItems() const { return mItems; }
    const Box3F& getBounds() const { return mBounds; }
    bool isDirty() const { return mDirty; }

protected:
    virtual bool acceptsItem(const ForestItem& item) = 0;
    virtual void rebuild() = 0;
    virtual void submit(SceneRenderState* state) = 0;

    bool mDirty = false;
    std::vector<ForestItem> mItems;
    Box3F mBounds;
};

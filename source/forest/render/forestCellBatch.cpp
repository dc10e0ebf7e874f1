// The render batch base: bounded item list and lazy rebuild.
#include "forest/render/forestCellBatch.h"

#include <limits>

ForestCellBatch::ForestCellBatch()
{
    // The box starts inside out, so the first extend in add shrinks it to exactly that item's box.
    constexpr float kMax = std::numeric_limits<float>::max();
    mBounds = Box3F(kMax, kMax, kMax, -kMax, -kMax, -kMax);
}

ForestCellBatch::~ForestCellBatch() = default;

bool ForestCellBatch::add(const ForestItem& item)
{
    // A batch holding exactly 10000 items still takes one more, so it ends at 10001.
    if (mItems.size() > MaxItems || !acceptsItem(item))
        return false;
    mItems.push_back(item);
    mDirty = true;
    mBounds.extend(item.worldBox);
    return true;
}

void ForestCellBatch::render(SceneRenderState* state)
{
    if (mDirty)
    {
        rebuild();
        mDirty = false;
    }
    submit(state);
}

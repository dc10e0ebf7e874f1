// The wind manager's instance, its tree-collection signal and state lookup.
#include "forest/forestWindMgr.h"

namespace
{
ForestWindMgr* gForestWindMgr = nullptr;
} // namespace

ForestWindMgr::ForestWindMgr()
{
    gForestWindMgr = this;
}

ForestWindMgr::~ForestWindMgr()
{
    if (gForestWindMgr == this)
        gForestWindMgr = nullptr;
}

ForestWindMgr* ForestWindMgr::getInstance()
{
    return gForestWindMgr;
}

ForestWindMgr::TreeCollectionSignal& ForestWindMgr::treeCollectionSignal()
{
    static TreeCollectionSignal sSignal;
    return sSignal;
}

TreeWindState* ForestWindMgr::findTreeState(std::uint32_t key)
{
    auto* node = currentStates.find(key);
    return node ? &node->value : nullptr;
}

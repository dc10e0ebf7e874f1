// ForestWindMgr: the client's single keeper of the trees' wind states. The
// forests hand it the trees near a point through treeCollectionSignal, and
// impacts and the wind shader read a tree's state by item key.
//
// Contract: main thread only; at most one instance, reached through
// getInstance (null while none exists).
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/tDictionary.h"
#include "core/util/tSignal.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"

class ForestItemData;

/// A tree handed to the wind manager.
struct TreePlacementInfo
{
    float scale = 0.0f;
    Point3F position;
    std::uint32_t key = 0;
    ForestItemData* itemData = nullptr;
};

/// The wind's spring state of one swaying tree.
struct TreeWindState
{
    float strength = 0.0f;
    Point2F displacement;
    Point3F position;
    float scale = 0.0f;
    ForestItemData* itemData = nullptr;
    Point2F springOffset;
};

class ForestWindMgr
{
public:
    using TreeCollectionSignal = Signal<void(const Point3F&, float, std::vector<TreePlacementInfo>*)>;

    /// Becomes the instance; the previous one, if any, stops being it.
    ForestWindMgr();
    virtual ~ForestWindMgr();
    ForestWindMgr(const ForestWindMgr&) = delete;
    ForestWindMgr& operator=(const ForestWindMgr&) = delete;

    static ForestWindMgr* getInstance();
    /// Raised with (centre, radius, trees out) to gather the trees near a point.
    static TreeCollectionSignal& treeCollectionSignal();

    /// The state of the tree of that item key, or null.
    TreeWindState* findTreeState(std::uint32_t key);

    HashTable<std::uint32_t, TreeWindState> currentStates;
};

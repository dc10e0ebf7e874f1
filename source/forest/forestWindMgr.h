// ForestWindMgr: the client's single keeper of the trees' wind states. Once
// per 32 ms tick it advances every emitter's wind, publishes the first
// global emitter's wind as the particles' global wind, gathers the trees
// near the viewer from the forests through treeCollectionSignal and steps
// one spring per tree; impacts and the wind shader read a tree's state by
// item key.
//
// Contract: main thread only; at most one instance, reached through
// getInstance (null while none exists). The engine's module makes it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/iTickable.h"
#include "core/util/tDictionary.h"
#include "core/util/tSignal.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"

class ForestItemData;
class ForestWindEmitter;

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

class ForestWindMgr : public ITickable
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

    void addEmitter(ForestWindEmitter* emitter);
    /// Keeps the others in order.
    void removeEmitter(ForestWindEmitter* emitter);
    const std::vector<ForestWindEmitter*>& getEmitters() const { return mEmitters; }

    void interpolateTick(float) override {}
    /// The tick around the viewer of the connection to the server.
    void processTick() override;
    void advanceTime(float) override {}
    /// The tick around that camera; without one the emitters advance but no
    /// tree state changes.
    void processWind(const Point3F* camera);

    /// "$pref::windEffectRadius".
    static inline float smWindEffectRadius = 25.0f;
    /// Steps a tree entering the radius takes at once.
    static constexpr std::uint32_t WarmUpSteps = 124;
    static constexpr float TickSeconds = 0.032f;

    HashTable<std::uint32_t, TreeWindState> currentStates;

private:
    void updateTree(const TreePlacementInfo& info, float dt, float now);
    static void updateState(TreeWindState& state, const Point3F& force, float dt);

    std::vector<ForestWindEmitter*> mEmitters;
    HashTable<std::uint32_t, TreeWindState> mPreviousStates;
    std::vector<TreePlacementInfo> mPlacements;
};

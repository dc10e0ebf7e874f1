// RenderPassManager: where the objects of one render put their render
// instances, and the matrices that render uses. The scene's default pass is
// the script-made object "DiffuseRenderPassManager".
//
// Contract: main thread only. Instances live until the next renderBins.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "console/sim/simObject.h"
#include "core/util/delegate.h"
#include "core/util/tSignal.h"
#include "math/lazyMatrixSet.h"

class BaseMatInstance;
class RenderBinManager;
class SceneObject;
class SceneRenderState;
struct ObjectRenderInst;

using ObjectRenderDelegate = Delegate<void(ObjectRenderInst*, SceneRenderState*, BaseMatInstance*)>;

/// An instance that draws itself through its object's delegate.
struct ObjectRenderInst
{
    const char* binType = "";
    SceneObject* object = nullptr;
    ObjectRenderDelegate renderDelegate;
};

class RenderPassManager : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<RenderPassManager> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimObject::registerFields(); }

    RenderPassManager();
    ~RenderPassManager() override;

    /// A new instance of the bin type, owned by the pass until its next render.
    ObjectRenderInst* allocObjectInst(const char* binType);
    void addInst(ObjectRenderInst* inst) { mInstances.push_back(inst); }
    std::uint32_t getInstanceCount() const { return static_cast<std::uint32_t>(mInstances.size()); }

    /// Takes the bin; bins render in the order they were added, after the
    /// object instances.
    void addManager(RenderBinManager* bin);
    std::uint32_t getManagerCount() const { return static_cast<std::uint32_t>(mBins.size()); }
    RenderBinManager* getManager(std::uint32_t index) const
    {
        return index < mBins.size() ? mBins[index].get() : nullptr;
    }

    /// Renders the added instances, then the bins, in order with the
    /// device's world matrix saved around them, raising the bin signal before
    /// (true) and after (false), then starts a new frame of instances.
    void renderBins(SceneRenderState* state);

    LazyMatrixSet& getMatrixSet() { return mMatrixSet; }
    const MatrixF& getWorldToCamera() { return mMatrixSet.get(LazyMatrixSet::WorldToCamera); }
    const MatrixF& getProjection() { return mMatrixSet.get(LazyMatrixSet::CameraToScreen); }

    /// Raised around each render of the bins: (state, pass, begin).
    static Signal<void(SceneRenderState*, RenderPassManager*, bool)>& getRenderBinSignal();

private:
    LazyMatrixSet mMatrixSet;
    std::deque<ObjectRenderInst> mFrameInstances;
    std::vector<ObjectRenderInst*> mInstances;
    std::vector<std::unique_ptr<RenderBinManager>> mBins;
};

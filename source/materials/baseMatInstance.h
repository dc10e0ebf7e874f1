// BaseMatInstance: a material prepared for drawing. Geometry code passes it
// along with polygons and only stores and compares it. Other systems attach
// hooks to it, which it deletes with itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/util/str.h"
#include "materials/matInstanceHook.h"
#include "materials/materialFeatureTypes.h"
#include "shadergen/featureSet.h"

class BaseMaterialDefinition;
class GFXPrimitiveBufferRef;
class GFXVertexBufferRef;
class GFXVertexLayout;
class LazyMatrixSet;
class SceneRenderState;
struct GFXStateBlockSpec;
struct MaterialSceneData;

class BaseMatInstance
{
public:
    /// Adds features to those being generated (the first argument) by
    /// writing them into the second.
    using FeatureModifier =
        std::function<void(const MaterialFeatureSet& generating, MaterialFeatureSet& added)>;

    virtual ~BaseMatInstance() = default;
    /// The definition the instance was made from, or null.
    virtual BaseMaterialDefinition* getMaterial() = 0;

    /// Prepares the instance for the features and vertex layout; false when
    /// it cannot be drawn so.
    virtual bool init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexLayout)
    {
        return false;
    }
    /// Called whenever the instance's shaders are generated.
    virtual void addFeatureModifier(FeatureModifier modifier) {}
    /// The layout given to init, or null.
    virtual const GFXVertexLayout* getVertexLayout() const { return nullptr; }
    /// The states the instance's user asked for on top of the material's,
    /// or null.
    virtual const GFXStateBlockSpec* getUserStateBlock() const { return nullptr; }
    /// Builds again after the definition changed; false when it cannot.
    virtual bool reInit() { return false; }
    /// Makes the compiled passes create their state blocks again.
    virtual void updateStateBlocks() {}
    /// Prints what the instance was built from to the console.
    virtual void dumpShaderInfo() const {}
    /// States applied over the material's own in later builds.
    virtual void addStateBlockDesc(const GFXStateBlockSpec& desc) {}
    /// The features the instance was last initialised with.
    virtual const MaterialFeatureSet& getRequestedFeatures() const
    {
        static const MaterialFeatureSet sNone;
        return sNone;
    }

    // ---- Drawing: the pass loop of a render bin ----------------------------
    /// Sets up the next pass; false (and back before the first) when none is
    /// left. An instance that cannot draw has no pass.
    virtual bool nextPass(SceneRenderState* state, const MaterialSceneData& sceneData) { return false; }
    /// Per-draw bindings of the current pass.
    virtual void applyTransforms(LazyMatrixSet& matrices, SceneRenderState* state) {}
    virtual void applySceneInfo(SceneRenderState* state, const MaterialSceneData& sceneData) {}
    virtual void applyTextureStages(SceneRenderState* state, const MaterialSceneData& sceneData) {}
    virtual void applyBuffers(GFXVertexBufferRef* vertexBuffer, GFXPrimitiveBufferRef* primitiveBuffer) {}
    /// Whether a run of draws goes out as one instanced draw.
    virtual bool isInstanced() const { return false; }
    /// Takes the current draw into the instance batch; false when the batch
    /// is full.
    virtual bool advanceInstance() { return false; }
    /// The text that equal material states share; draws sort by its hash.
    virtual const String& getSortText() const
    {
        static const String sDefault("Default");
        return sDefault;
    }

    /// The hook of that type, or null.
    MatInstanceHook* getHook(const MatInstanceHookType& type) const
    {
        return type.getIndex() < mHooks.size() ? mHooks[type.getIndex()].get() : nullptr;
    }
    /// Takes the hook, replacing one of the same type.
    void addHook(MatInstanceHook* hook)
    {
        const std::uint32_t index = hook->getType().getIndex();
        if (index >= mHooks.size())
            mHooks.resize(index + 1);
        mHooks[index].reset(hook);
    }
    /// True when at least one hook was deleted.
    bool deleteAllHooks()
    {
        bool any = false;
        for (const auto& hook : mHooks)
            any |= hook != nullptr;
        // Moved out first: a hook's destructor may reach this instance.
        std::vector<std::unique_ptr<MatInstanceHook>> hooks = std::move(mHooks);
        mHooks.clear();
        hooks.clear();
        return any;
    }

private:
    std::vector<std::unique_ptr<MatInstanceHook>> mHooks;
};

// BaseMatInstance: what render bins draw with - a material definition built
// for one vertex format and one requested feature set. A bin hands it the
// render state and the per-draw scene data, steps through its passes and
// between them asks it to bind transforms, scene constants, textures and
// buffers:
//
//     while (mat->nextPass(state, sceneData))
//         for each draw: applyTransforms, applySceneInfo,
//                        [applyTextureStages], applyBuffers, draw
//
// Other systems attach hooks to an instance, one per hook kind, which it
// deletes with itself.
//
// Contract: main thread only. The operations answer plain "nothing" values
// here; MatInstance is the implementation, and test doubles override what
// they need. Forwarding operations of an instance without a processed
// material do nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxStateBlock.h"
#include "materials/matInstanceHook.h"
#include "materials/materialFeatureTypes.h"
#include "materials/processedMaterial.h"
#include "shadergen/featureSet.h"

class BaseMaterialDefinition;
class GFXPrimitiveBufferRef;
class GFXVertexBufferRef;
class GFXVertexLayout;
class LazyMatrixSet;
class MatInstParameters;
class MaterialParameterHandle;
class SceneRenderState;
struct MaterialSceneData;

class BaseMatInstance
{
public:
    BaseMatInstance() = default;
    BaseMatInstance(const BaseMatInstance&) = delete;
    BaseMatInstance& operator=(const BaseMatInstance&) = delete;
    /// Deletes every hook.
    virtual ~BaseMatInstance() { (void)deleteAllHooks(); }

    /// Builds for the features and vertex layout; false when it cannot be
    /// drawn so.
    virtual bool init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexLayout)
    {
        return false;
    }
    /// Builds again after the definition changed; false when it cannot.
    virtual bool reInit() { return false; }
    /// States applied over the material's own in later builds.
    virtual void addStateBlockDesc(const GFXStateBlockSpec& desc) {}
    /// Makes the compiled passes create their state blocks again.
    virtual void updateStateBlocks() {}
    /// Replaces the value of the macro of that name or appends it; later builds.
    virtual void addShaderMacro(const String& name, const String& value) {}
    /// A new block the caller owns; null without a build.
    virtual MatInstParameters* allocMaterialParameters() { return nullptr; }
    virtual void setMaterialParameters(MatInstParameters* params) {}
    virtual MatInstParameters* getMaterialParameters() { return nullptr; }
    /// The instance's handle for the constant name; it lives as long as the
    /// instance and survives rebuilds.
    virtual MaterialParameterHandle* getMaterialParameterHandle(const String& name) { return nullptr; }
    /// Sets up the next pass; false (and the loop reset) after the last.
    virtual bool nextPass(SceneRenderState* state, const MaterialSceneData& sceneData) { return false; }
    virtual void applyTransforms(LazyMatrixSet& matrices, SceneRenderState* state) {}
    virtual void applySceneInfo(SceneRenderState* state, const MaterialSceneData& sceneData) {}
    virtual void applyTextureStages(SceneRenderState* state, const MaterialSceneData& sceneData) {}
    virtual void applyBuffers(GFXVertexBufferRef* vertexBuffer, GFXPrimitiveBufferRef* primitiveBuffer) {}
    virtual bool isInstanced() const { return false; }
    /// False when the instance batch is full.
    virtual bool advanceInstance() { return false; }
    virtual bool isForwardLit() const { return false; }
    virtual void setUserObject(void* userObject) {}
    virtual void* getUserObject() const { return nullptr; }
    /// The definition the instance was made from, or null.
    virtual BaseMaterialDefinition* getMaterial() = 0;
    virtual bool hasGlow() const { return false; }
    virtual bool hasAccumulation() const { return false; }
    /// The pass being drawn; 0 outside the pass loop.
    virtual std::uint32_t getCurrentPass() const { return 0; }
    /// The material stage the current pass draws.
    virtual std::uint32_t getCurrentStage() const { return 0; }
    virtual RenderPassData* getPass(std::uint32_t index) const { return nullptr; }
    /// Hashed by mesh producers to sort draws by material state.
    virtual const String& getSortText() const;
    /// The features the build actually uses.
    virtual const MaterialFeatureSet& getFeatures() const;
    /// The features the instance was last initialised with.
    virtual const MaterialFeatureSet& getRequestedFeatures() const;
    /// The layout given to init, or null.
    virtual const GFXVertexLayout* getVertexLayout() const { return nullptr; }
    const GFXVertexLayout* getVertexFormat() const { return getVertexLayout(); }
    /// Prints what the instance was built from to the console.
    virtual void dumpShaderInfo() const {}
    virtual bool isCustomMaterial() const { return false; }
    /// The states the owner asked for on top of the material's, or null.
    virtual const GFXStateBlockSpec* getUserStateBlock() const { return nullptr; }

    /// Called by the processed material once per stage after it decided the
    /// stage's features; bound by the owner before init.
    MaterialFeaturesDelegate& featuresDelegate() { return mFeaturesDelegate; }
    const MaterialFeaturesDelegate& featuresDelegate() const { return mFeaturesDelegate; }
    /// The result of the last build.
    bool isValid() const { return mIsValid; }
    bool hasNormalMap() const { return mHasNormalMaps; }
    /// Set on the instances of a selected object's own material list; the
    /// selection bin draws the objects that carry it.
    void setSelectionHighlighting(bool selected) { mSelectionHighlighting = selected; }
    bool needsSelectionHighlighting() const { return mSelectionHighlighting; }

    /// The hook of that kind, or null (the table does not grow).
    MatInstanceHook* getHook(const MatInstanceHookKind& kind) const
    {
        return kind.getIndex() < mHooks.size() ? mHooks[kind.getIndex()].get() : nullptr;
    }
    /// Takes the hook, deleting one of the same kind.
    void attachHook(MatInstanceHook* hook);
    /// Deletes every hook; the number deleted.
    std::uint32_t deleteAllHooks();

protected:
    MaterialFeaturesDelegate mFeaturesDelegate;
    bool mIsValid = false;
    bool mHasNormalMaps = false;

private:
    bool mSelectionHighlighting = false;
    std::vector<std::unique_ptr<MatInstanceHook>> mHooks;
};

// ---- Inline definitions -------------------------------------------------------------------

inline const String& BaseMatInstance::getSortText() const
{
    static const String sDefault("Default");
    return sDefault;
}

inline const MaterialFeatureSet& BaseMatInstance::getFeatures() const
{
    static const MaterialFeatureSet sNone;
    return sNone;
}

inline const MaterialFeatureSet& BaseMatInstance::getRequestedFeatures() const
{
    static const MaterialFeatureSet sNone;
    return sNone;
}

inline void BaseMatInstance::attachHook(MatInstanceHook* hook)
{
    if (!hook)
        return;
    const std::uint32_t index = hook->getHookType().getIndex();
    if (index >= mHooks.size())
        mHooks.resize(index + 1);
    // Moved out first: the old hook's destructor may reach this instance.
    std::unique_ptr<MatInstanceHook> old = std::move(mHooks[index]);
    mHooks[index].reset(hook);
}

inline std::uint32_t BaseMatInstance::deleteAllHooks()
{
    std::uint32_t deleted = 0;
    for (std::unique_ptr<MatInstanceHook>& slot : mHooks)
    {
        // Moved out first: a hook's destructor may reach this instance.
        std::unique_ptr<MatInstanceHook> hook = std::move(slot);
        if (hook)
            ++deleted;
    }
    return deleted;
}

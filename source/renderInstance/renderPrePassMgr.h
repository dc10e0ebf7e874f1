// RenderPrePassMgr: the render-to-texture bin that writes the opaque
// scene's linear eye depth into the target named "prepass", and
// LinearEyeDepthConditioner, the conditioner that packs the depth into that
// target and through which shaders read it back ("#prepass"). Every
// material reaches the pre-pass through its pre-pass variant: a
// PrePassMatInstance kept in a "PrePass" hook on the instance, built with
// the reduced feature set that writes depth (and the light buffer when the
// light bin asks for it) and a stencil reference telling lit from plain
// surfaces.
//
// Contract: main thread only. While a bin exists the shader macro
// "QUENOR_LINEAR_DEPTH" is defined and the feature manager holds its
// conditioner for MFT_PrePassConditioner.
#pragma once

#include <cstdint>
#include <memory>

#include "core/util/tSignal.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/matInstance.h"
#include "materials/matInstanceHook.h"
#include "materials/processedShaderMaterial.h"
#include "renderInstance/renderTexTargetBinManager.h"
#include "shadergen/conditionerFeature.h"

class SceneRenderState;
class RenderPrePassMgr;

/// Reads linear eye depth out of a pre-pass target of the buffer format;
/// the unpacked value is (0, 0, 1, depth).
class LinearEyeDepthConditioner : public ConditionerFeature
{
    using Parent = ConditionerFeature;

public:
    explicit LinearEyeDepthConditioner(GFXFormat bufferFormat) : ConditionerFeature(bufferFormat) {}

    String displayName() override { return "Linear Eye-Space Depth Conditioner"; }
    /// Writes the eye-space depth feature's output through assignOutput.
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    /// R8G8B8A8 packs the depth into the four channels' fractions; other
    /// formats write it as it is.
    LangElement* conditionOutput(LangElement* input, MultiLine* meta) override;
    /// Unpacks by format into "_ppDepth"; the invalid format returns the
    /// sample itself.
    LangElement* unconditionInput(LangElement* input, MultiLine* meta) override;
    /// The uncondition method takes the pre-pass sampler and a screen
    /// coordinate and samples it (level 0 from shader model 3.0); returns
    /// the sample. The condition method keeps the generic header.
    Var* printMethodHeader(std::uint32_t methodType, const String& methodName, Stream& stream,
                           MultiLine* meta) override;
};

/// The pre-pass build of a material: the first stage only, the features
/// that write depth, normals and (with the light bin's flag) the light
/// buffer, and a stencil reference of 2 for surfaces lit by light maps,
/// vertex light or forward shading, 1 for the others.
class ProcessedPrePassMaterial : public ProcessedShaderMaterial
{
    using Parent = ProcessedShaderMaterial;

public:
    ProcessedPrePassMaterial(Material& material, RenderPrePassMgr* bin);

    void determineFeatures(std::uint32_t stage, MaterialFeatureData& stageData,
                           const MaterialFeatureSet& requested) override;
    std::uint32_t getNumStages() override { return 1; }
    /// Colour writes off without a target, no alpha test, blending and z by
    /// translucency, then stored.
    void addStateBlockDesc(const GFXStateBlockSpec& desc) override;

    /// The pre-pass features for the stage features in; lightBuffer when the
    /// light bin takes the light buffer as a second target. Returns whether
    /// the surface writes the lit stencil reference.
    static bool rewriteFeatures(const MaterialFeatureSet& in, bool lightBuffer, MaterialFeatureSet& out);
    /// Whether "AL_LightBinMgr" wants the light buffer in the second target.
    static bool lightBufferAsSecondTarget();

    bool writesLitStencil() const { return mWritesLitStencil; }

    /// Stencil reference 2 (lit) and 1 (plain), written always, masks 3.
    static const GFXStateBlockSpec& stencilLit();
    static const GFXStateBlockSpec& stencilPlain();

private:
    RenderPrePassMgr* mBin;
    bool mWritesLitStencil = false;
};

/// A material instance of the shadowed instance's material that builds
/// ProcessedPrePassMaterial.
class PrePassMatInstance : public MatInstance
{
public:
    /// Takes the shadowed instance's requested features, vertex format and
    /// user object.
    PrePassMatInstance(BaseMatInstance* shadowed, Material* material, RenderPrePassMgr* bin);
    ProcessedMaterial* newProcessedShaderMaterial() override;

private:
    RenderPrePassMgr* mBin;
};

/// Keeps an instance's pre-pass variant; deleting the hook deletes it.
class PrePassMatInstanceHook : public MatInstanceHook
{
public:
    static const MatInstanceHookKind Type;

    /// Takes the variant (may be null: the instance has none).
    explicit PrePassMatInstanceHook(BaseMatInstance* variant) : mInstance(variant) {}
    /// Builds the variant of shadowed for the bin: custom materials through
    /// "AL_DefaultPrePassMaterial" (none when it is missing), others from
    /// their own material without instancing they did not get.
    static PrePassMatInstanceHook* create(BaseMatInstance* shadowed, RenderPrePassMgr* bin);

    const MatInstanceHookKind& getHookType() const override { return Type; }
    BaseMatInstance* getPrePassMatInstance() const { return mInstance.get(); }

private:
    std::unique_ptr<BaseMatInstance> mInstance;
};

class RenderPrePassMgr : public RenderTexTargetBinManager
{
    using Parent = RenderTexTargetBinManager;

public:
    static ConcreteClassRep<RenderPrePassMgr> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// (state, bin, begin): raised with true before the bin draws and with
    /// false after.
    using RenderSignal = Signal<void(const SceneRenderState*, RenderPrePassMgr*, bool)>;
    static RenderSignal& getRenderSignal();

    static const RenderInstType RIT_PrePass;
    /// The name the bin's target is published under.
    static const String BufferName;

    /// Type "PrePass", orders 0.01, R16G16B16A16, 256 x 256, one entry;
    /// follows the window; publishes "prepass" with a linear depth
    /// conditioner.
    RenderPrePassMgr();
    ~RenderPrePassMgr() override;

    // ---- Bin operations --------------------------------------------------
    /// Meshes and decals (through their pre-pass variants), terrain cells
    /// and objects into their lists, nearer first.
    void addElement(RenderInst* inst) override;
    void sort() override;
    /// Clears the target and draws terrain, meshes and objects into it,
    /// raising the render signal around them. Draws nothing when the target
    /// cannot be prepared.
    void render(SceneRenderState* state) override;
    void clear() override;

    /// The base's, then the viewport follows the device's.
    bool setTargetSize(const Point2I& size) override;
    /// The base's; the conditioner follows the format and the light bin's
    /// target becomes the second colour target when it asks for that.
    bool _updateTargets() override;

    // ---- Added operations ------------------------------------------------
    /// Takes the material handed to object delegates, deleting the old one.
    virtual void setPrePassMaterial(BaseMatInstance* material);
    /// A new conditioner for the current format, registered for
    /// MFT_PrePassConditioner and set on the named target.
    virtual void installPrePassFeatures();
    virtual void removePrePassFeatures();
    /// The default pre-pass material from "AL_DefaultPrePassMaterial"; none
    /// when that material is missing.
    virtual void buildDefaultPrePassMaterial();

    /// The instance's pre-pass variant, its hook attached on first request;
    /// null when none could be made.
    BaseMatInstance* prePassVariantOf(BaseMatInstance* material);
    BaseMatInstance* getPrePassMaterial() const { return mPrePassMaterial.get(); }
    /// The conditioner this bin installed while it is still the registered
    /// one; null after removal or once another conditioner replaced it (the
    /// feature manager deletes a replaced feature).
    LinearEyeDepthConditioner* getConditioner() const;

    std::uint32_t getTerrainElementCount() const { return mTerrainElementList.size(); }
    std::uint32_t getObjectElementCount() const { return mObjectElementList.size(); }
    const SortElement& getTerrainElement(std::uint32_t i) const { return mTerrainElementList[i]; }
    const SortElement& getObjectElement(std::uint32_t i) const { return mObjectElementList[i]; }

    /// The primary key of an instance at that squared distance: larger for
    /// nearer instances.
    static std::uint32_t distanceKey(float distSquared);

private:
    void renderTerrain(SceneRenderState* state, MaterialSceneData& sceneData, const MatrixF& worldToCamera);

    Vector<SortElement> mTerrainElementList;
    Vector<SortElement> mObjectElementList;
    /// The default material's vertex format; outlives the material.
    GFXVertexLayout mDefaultLayout;
    std::unique_ptr<BaseMatInstance> mPrePassMaterial;
    /// Owned by the feature manager when one exists, else by
    /// mOwnedConditioner. Only compared with the registered feature, never
    /// followed: it dangles once another conditioner replaced it.
    const void* mInstalledConditioner = nullptr;
    std::unique_ptr<LinearEyeDepthConditioner> mOwnedConditioner;
};

// ProcessedMaterial: a material definition compiled for drawing - its
// passes, each with up to eight texture units, the features it was made
// from and sixteen ready state blocks, one per render-state index. The
// material instance owns one and forwards every per-draw call to it. The
// shader, custom and fixed-function kinds build the passes; this base loads
// the stage textures, makes the state blocks and the sort text.
//
// Contract: main thread only. Pass indices beyond the pass list are
// ignored by preparePass and bindRenderState. Texture failures are logged
// per map and never stop a build.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "core/util/delegate.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxCubemap.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxVertexBuffer.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/materialFeatureData.h"
#include "shadergen/featureSet.h"

class GFXPrimitiveBufferRef;
class GFXTexProfile;
class LazyMatrixSet;
class Material;
class MaterialFeatureType;
class MaterialParameterHandle;
class MaterialParameters;
class NamedTexTarget;
class ProcessedMaterial;
class SceneRenderState;
struct MaterialSceneData;

/// How a texture unit finds its texture at draw time; values 2, 5 and 10
/// are reserved.
namespace StageTexKind
{
enum : std::int32_t
{
    Plain = 0,
    Standard = 1,
    Bump = 3,
    DetailBump = 4,
    Cube = 6,
    DynamicCube = 7,
    Lightmap = 8,
    ToneMap = 9,
    BackBuffer = 11,
    ReflectBuffer = 12,
    MiscBuffer = 13,
    DynamicLight = 14,
    DynamicLightMask = 15,
    NormalizeCube = 16,
    NamedTarget = 17,
    Accumulation = 18,
    DynamicShadowMap = 19,
};
} // namespace StageTexKind

/// The textures of one material stage by feature kind, plus the cubemap
/// that stage 0 uses.
class StageTextures
{
public:
    /// Null removes the kind's entry.
    void setTex(const MaterialFeatureType& kind, GFXTextureObject* texture);
    GFXTextureObject* getTex(const MaterialFeatureType& kind) const;
    bool hasTex(const MaterialFeatureType& kind) const { return getTex(kind) != nullptr; }
    /// The kinds that hold a texture.
    Vector<const MaterialFeatureType*> getKinds() const;
    bool empty() const { return mTextures.empty(); }

    void setCubemap(GFXCubemap* cubemap) { mCubemap = cubemap; }
    GFXCubemap* getCubemap() const { return mCubemap; }

private:
    std::unordered_map<const MaterialFeatureType*, GFXTexHandle> mTextures;
    GFXCubemap* mCubemap = nullptr;
};

/// One pass of a processed material.
class RenderPassData
{
public:
    static constexpr std::uint32_t TexSlotCount = 8;
    static constexpr std::uint32_t StateCount = 16;

    struct TexSlot
    {
        GFXTexHandle texObject;
        WeakRefPtr<NamedTexTarget> texTarget;
    };

    RenderPassData() { reset(); }
    RenderPassData(const RenderPassData&) = default;
    RenderPassData& operator=(const RenderPassData&) = default;
    virtual ~RenderPassData() = default;

    /// Releases textures, targets, cubemap and state blocks and zeroes the rest.
    virtual void reset();
    /// One "TexSlot %d: %d, %s\n" line per slot with something to name,
    /// then the first state block's description.
    virtual String describe() const;

    TexSlot texSlots[TexSlotCount];
    std::int32_t texKinds[TexSlotCount] = {};
    String samplerNames[TexSlotCount];
    GFXCubemapHandle cubemap;
    std::uint32_t numTex = 0;
    std::uint32_t numTexReg = 0;
    MaterialFeatureData featureData;
    bool glow = false;
    std::int32_t blendOp = 0;
    std::uint32_t stageNum = 0;
    GFXStateBlockRef renderStates[StateCount];
};

/// Called once per stage after its features are decided: the processed
/// material, the stage, the stage's (writable) feature data and the
/// requested features.
using MaterialFeaturesDelegate =
    Delegate<void(ProcessedMaterial* material, std::uint32_t stage, MaterialFeatureData& data,
                  const MaterialFeatureSet& requested)>;

class ProcessedMaterial
{
public:
    ProcessedMaterial() = default;
    ProcessedMaterial(const ProcessedMaterial&) = delete;
    ProcessedMaterial& operator=(const ProcessedMaterial&) = delete;
    /// Deletes the passes.
    virtual ~ProcessedMaterial();

    virtual void addStateBlockDesc(const GFXStateBlockSpec& desc) { mUserStateBlock = desc; }
    virtual void updateStateBlocks() { createAllStateBlocks(); }
    virtual void setShaderMacros(const Vector<ShaderMacro>& macros) { mUserMacros = macros; }
    virtual void applyTextureStages(SceneRenderState* state, const MaterialSceneData& sceneData,
                                    std::uint32_t pass) = 0;
    virtual void applyTransforms(LazyMatrixSet& matrices, SceneRenderState* state, std::uint32_t pass) = 0;
    virtual void applySceneInfo(SceneRenderState* state, const MaterialSceneData& sceneData,
                                std::uint32_t pass) = 0;
    /// The vertex buffer on stream 0 (frequency reset) and the primitive
    /// buffer become current.
    virtual void applyBuffers(GFXVertexBufferRef* vertexBuffer, GFXPrimitiveBufferRef* primitiveBuffer);
    virtual void setUserObject(void* userObject) { mUserObject = userObject; }
    /// False: only instanced shader materials batch.
    virtual bool advanceInstance() { return false; }
    virtual bool init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexFormat,
                      const MaterialFeaturesDelegate& featuresDelegate) = 0;
    virtual const String& getSortText() const { return mSortText; }
    /// False when the pass does not exist.
    virtual bool preparePass(SceneRenderState* state, const MaterialSceneData& sceneData,
                             std::uint32_t pass) = 0;
    /// A new block; the caller owns it.
    virtual MaterialParameters* allocMaterialParameters() = 0;
    virtual MaterialParameters* getDefaultMaterialParameters() = 0;
    virtual void setMaterialParameters(MaterialParameters* params, std::uint32_t pass)
    {
        mCurrentParams = params;
    }
    virtual MaterialParameters* getMaterialParameters() { return mCurrentParams; }
    /// Never null; the handle belongs to this processed material.
    virtual MaterialParameterHandle* getMaterialParameterHandle(const String& name) = 0;
    virtual std::uint32_t getNumStages() = 0;
    virtual void dumpMaterialInfo() {}
    /// Loads the stage textures once.
    virtual void loadStageTextures();
    virtual void initStateBlockTemplates(GFXStateBlockSpec& translucent, GFXStateBlockSpec& glow,
                                         GFXStateBlockSpec& reflect);
    virtual void initPassStateBlockDesc(RenderPassData* pass, GFXStateBlockSpec& desc);
    virtual void createPassStateBlocks(RenderPassData* pass);
    virtual void createAllStateBlocks();
    /// Bit 4 glow bin, 1 reflection pass, 2 translucent outside the
    /// pre-pass, 8 wireframe.
    virtual std::uint32_t getRenderStateIndex(const SceneRenderState* state,
                                              const MaterialSceneData& sceneData);
    virtual void bindRenderState(SceneRenderState* state, const MaterialSceneData& sceneData,
                                 std::uint32_t pass);

    /// The image file resolved by getTexturePath; null when nothing loads.
    GFXTexHandle _createTexture(const char* fileName, GFXTexProfile* profile);
    /// The name itself when it has a '/', else in the material's folder.
    String getTexturePath(const String& fileName) const;
    void buildSortText();

    RenderPassData* getPass(std::uint32_t index) const
    {
        return index < mPasses.size() ? mPasses[index] : nullptr;
    }
    std::uint32_t getNumPasses() const { return mPasses.size(); }
    const MaterialFeatureSet& getFeatures() const { return mFeatures; }
    Material* getMaterial() const { return mMaterial; }
    const StageTextures& getStageTextures(std::uint32_t stage) const { return mStages[stage]; }
    bool hasGlow() const { return mHasGlow; }
    bool hasAccumulation() const { return mHasAccumulation; }
    const GFXStateBlockSpec& getUserStateBlock() const { return mUserStateBlock; }
    const Vector<ShaderMacro>& getUserMacros() const { return mUserMacros; }
    void* getUserObject() const { return mUserObject; }

    /// The blend factors of a material blend operation (source, destination).
    static void blendFactors(std::int32_t blendOp, GFXBlend& source, GFXBlend& dest);
    /// The process-wide normalisation cubemap, made through the device on
    /// first use; null without a device that makes cubemaps.
    static GFXCubemap* getNormalizeCube();

protected:
    /// Binds what the draw's scene data supplies for a light-map, back-buffer
    /// or dynamic-cubemap unit; false for any other kind. A back-buffer unit
    /// also gives its render-target constant (when valid) the viewport drawn
    /// into, as a share of the copy.
    static bool bindSceneTexture(std::int32_t kind, std::uint32_t unit, const MaterialSceneData& sceneData,
                                 GFXShaderConstHandle* rtParams = nullptr, GFXShaderConstBuffer* buffer = nullptr);
    /// Lets the active light manager bind the unit first; true when it did.
    static bool lightManagerClaims(SceneRenderState* state, const MaterialSceneData& sceneData,
                                   std::int32_t kind, std::uint32_t unit, GFXShaderConstBuffer* buffer,
                                   struct PassConstHandles* handles);

    Vector<RenderPassData*> mPasses;
    MaterialFeatureSet mFeatures;
    Material* mMaterial = nullptr;
    MaterialParameters* mCurrentParams = nullptr;
    StageTextures mStages[4];
    bool mTexturesLoaded = false;
    bool mHasGlow = false;
    bool mHasAccumulation = false;
    std::uint32_t mMaxStages = 0;
    const GFXVertexLayout* mVertexFormat = nullptr;
    GFXStateBlockSpec mUserStateBlock;
    Vector<ShaderMacro> mUserMacros;
    void* mUserObject = nullptr;
    String mSortText;
};

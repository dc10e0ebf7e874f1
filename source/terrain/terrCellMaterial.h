// TerrainCellMaterial: the multi-layer material a terrain cell is drawn
// with. It turns a set of layers (bit i = material i of the terrain file)
// into generated shader passes of at most three layers over the block's
// base texture, halving the layers of a pass whose shader cannot be built.
// The terrain bin gives it the cell's transforms, then binds pass after pass
// until bindNextPass answers false, drawing once per pass.
//
// Contract: main thread only. Every material joins one process-wide list
// (for anisotropy changes) while it lives. A material whose layers cannot be
// built even one at a time has no passes and draws nothing.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTextureObject.h"
#include "materials/materialFeatureData.h"
#include "math/mMatrix.h"

class NamedTexTarget;
class SceneRenderState;
class TerrainBlock;
class TerrainMaterial;
struct MaterialSceneData;

class TerrainCellMaterial
{
public:
    /// One layer of a pass; N (its place in the pass) formats its names.
    struct LayerInfo
    {
        TerrainMaterial* material = nullptr;
        std::uint32_t layerId = 0;
        GFXShaderConstHandle* detailTexConst = nullptr;
        GFXTexHandle detailTex;
        GFXShaderConstHandle* macroTexConst = nullptr;
        GFXTexHandle macroTex;
        GFXShaderConstHandle* normalTexConst = nullptr;
        GFXTexHandle normalTex;
        GFXShaderConstHandle* detailInfoVConst = nullptr;
        GFXShaderConstHandle* detailInfoPConst = nullptr;
        GFXShaderConstHandle* macroInfoVConst = nullptr;
        GFXShaderConstHandle* macroInfoPConst = nullptr;
    };

    /// The pass constants, in the order of kPassConstNames.
    enum PassConst : std::uint32_t
    {
        ModelView,
        WorldViewOnly,
        ViewToObj,
        EyePosWorld,
        EyePos,
        ObjTrans,
        WorldToObj,
        VEye,
        LayerSize,
        LightInfoParams,
        LightInfoBuffer,
        BaseTexMap,
        LayerTex,
        LightMapTex,
        SquareSize,
        OneOverTerrainSize,
        FogData,
        FogColor,
        PassConstCount,
    };

    struct Pass
    {
        Pass() = default;
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass();

        Vector<LayerInfo*> layers;
        MaterialFeatureData features;
        StrongRef<GFXShader> shader;
        StrongRef<GFXShaderConstBuffer> consts;
        GFXStateBlockSpec stateDesc;
        GFXStateBlockRef stateBlock;
        GFXStateBlockRef wireframeStateBlock;
        GFXShaderConstHandle* constHandles[PassConstCount] = {};
    };

    TerrainCellMaterial();
    TerrainCellMaterial(const TerrainCellMaterial&) = delete;
    TerrainCellMaterial& operator=(const TerrainCellMaterial&) = delete;
    /// Deletes both variants and every pass.
    virtual ~TerrainCellMaterial();

    /// Rebuilds every pass for the layers of layerMask; on a failure logs
    /// "TerrainCellMaterial::init - Failed to create pass!" and keeps none.
    void init(TerrainBlock* terrain, std::uint64_t layerMask, bool prePass = false, bool reflection = false,
              bool baseOnly = false);
    /// Made on first call, owned.
    TerrainCellMaterial* obtainPrePassVariant();
    TerrainCellMaterial* obtainReflectionVariant();

    /// The transforms and the far distance the next passes draw with.
    virtual void setViewTransforms(const MatrixF& objectToWorld, const MatrixF& worldToCamera,
                                   const MatrixF& projection, float farPlane);
    /// Binds the next pass (shader, textures, constants); false when none
    /// is left, which also restarts the walk for the next cell.
    virtual bool bindNextPass(SceneRenderState* state, const MaterialSceneData& sceneData);

    std::uint32_t getPassCount() const { return mPasses.size(); }
    const Pass& getPass(std::uint32_t index) const { return *mPasses[index]; }
    std::uint64_t getLayerMask() const { return mLayerMask; }

    /// Every material's layer samplers follow the manager's default
    /// anisotropy again.
    static void onAnisotropyChanged();
    /// The 14 sampler names the shaders are generated with.
    static const Vector<String>& samplerNames();

protected:
    /// Each layer's scale and fade, id, strength and parallax constants.
    void applyLayerConstants(Pass& pass);

private:
    bool _createPass(Vector<LayerInfo*>& layers, Pass* pass, bool firstPass, bool prePass, bool reflection,
                     bool baseOnly);
    void clearPasses();
    /// The pass's layer samplers by the default anisotropy, and both state
    /// blocks from the description.
    static void buildStateBlocks(Pass& pass);

    TerrainBlock* mTerrain = nullptr;
    std::uint64_t mLayerMask = 0;
    Vector<Pass*> mPasses;
    std::uint32_t mCurrentPass = 0;
    WeakRefPtr<NamedTexTarget> mLightInfoTarget;
    TerrainCellMaterial* mPrePassVariant = nullptr;
    TerrainCellMaterial* mReflectionVariant = nullptr;
};

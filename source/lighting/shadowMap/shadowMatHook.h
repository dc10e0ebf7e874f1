// The materials meshes are drawn with into shadow maps: depth only, with
// alpha-tested cut-outs still cut and vertex deformation still applied. A
// ShadowMaterialHook hangs on a material instance and keeps one derived
// ShadowMatInstance per kind of shadow map that needs its own shader.
//
// Contract: main thread only. The hook owns its instances and is owned by
// the material instance it hangs on; it is never rebuilt while it lives.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "lighting/lightShadowMap.h"
#include "materials/matInstance.h"
#include "materials/matInstanceHook.h"

class ProcessedMaterial;
struct MaterialFeatureData;

class ShadowMatInstance : public MatInstance
{
public:
    explicit ShadowMatInstance(Material* material);

    /// Skips the mesh (false) when the state does not draw meshes of its
    /// lightmapped kind.
    bool nextPass(SceneRenderState* state, const MaterialSceneData& sceneData) override;
    bool isLightmapped() const { return mLightmappedMaterial; }

private:
    bool mLightmappedMaterial;
};

class ShadowMaterialHook : public MatInstanceHook
{
public:
    static const MatInstanceHookKind Type;

    ShadowMaterialHook() = default;
    const MatInstanceHookKind& getHookType() const override { return Type; }

    /// The material to draw source with into a shadow of that kind, or null
    /// to skip the mesh. A source without a hook gets one built from it.
    static BaseMatInstance* shadowMaterialOf(BaseMatInstance* source, ShadowType type);

    /// Makes the instances from the source; nothing for an invalid source.
    void buildFrom(BaseMatInstance* source);
    /// "Spot" and "PSSM" share a slot; null when the slot is empty.
    BaseMatInstance* materialFor(ShadowType type) const;

    /// Bound as the features delegate of every instance the hook makes.
    static void adjustFeatures(ProcessedMaterial* material, std::uint32_t stage, MaterialFeatureData& data,
                               const MaterialFeatureSet& requested);

private:
    std::array<std::unique_ptr<BaseMatInstance>, ShadowType_Count> mShadowMat;
};

// RenderGlowMgr: draws the glowing parts of the scene into the offscreen
// target "glowbuffer", which the script-made post effect "GlowPostFx"
// blurs and adds to the picture. Meshes whose materials glow are drawn
// with a glow variant of their material (kept in a "Glow" hook on the
// instance); glowing particles through the pass's particle bin. With the
// effect missing or off the bin takes nothing; with nothing to draw, or
// outside the diffuse pass, it tells the effect to skip the frame.
//
// Contract: main thread only. Effect and particle bin are held weakly and
// looked up again once gone.
#pragma once

#include <memory>

#include "console/sim/simObject.h"
#include "materials/matInstanceHook.h"
#include "materials/processedMaterial.h"
#include "postFx/postEffect.h"
#include "renderInstance/renderParticleMgr.h"
#include "renderInstance/renderTexTargetBinManager.h"
#include "renderInstance/targetBinEffect.h"

class RenderGlowMgr : public RenderTexTargetBinManager
{
    using Parent = RenderTexTargetBinManager;

public:
    static ConcreteClassRep<RenderGlowMgr> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Keeps the glow variant of one material instance.
    class GlowMaterialHook : public MatInstanceHook
    {
    public:
        static const MatInstanceHookKind Type;

        /// Builds the variant of matInst's material: the same requested
        /// features and vertex format, its stage features rewritten by
        /// overrideFeatures. Null when the material makes no instance.
        explicit GlowMaterialHook(BaseMatInstance* matInst);
        /// Keeps a variant made elsewhere (owned from now on).
        explicit GlowMaterialHook(std::unique_ptr<BaseMatInstance> variant) : mGlowMatInst(std::move(variant)) {}
        ~GlowMaterialHook() override;
        const MatInstanceHookKind& getHookType() const override { return Type; }
        BaseMatInstance* getMatInstance() const { return mGlowMatInst.get(); }

        /// Non-glowing stages draw through the glow mask; no stage fogs or
        /// encodes HDR.
        static void overrideFeatures(ProcessedMaterial* material, std::uint32_t stage,
                                     MaterialFeatureData& data, const MaterialFeatureSet& requested);

    private:
        std::unique_ptr<BaseMatInstance> mGlowMatInst;
    };

    static const String BufferName;

    /// Type "Mesh" (and "Decal", "Translucent", "Particle"), orders 1,
    /// R8G8B8A8 following the window; publishes "glowbuffer".
    RenderGlowMgr();
    ~RenderGlowMgr() override;

    /// Glowing materials and glowing particles only, and only while the
    /// effect is on.
    void addElement(RenderInst* inst) override;
    void render(SceneRenderState* state) override;

    /// The object "GlowPostFx" while it is a PostEffect, or null.
    PostEffect* getGlowEffect();
    bool isGlowEnabled();

private:
    void setEffectSkip(bool skip);
    RenderParticleMgr* findParticleBin(SceneRenderState* state);
    /// The instance's glow variant, its hook made on first request; null
    /// when none could be built.
    BaseMatInstance* glowVariantOf(BaseMatInstance* mat);

    TargetBinEffect mGlowEffect{"GlowPostFx"};
    SimObjectPtr<RenderParticleMgr> mParticleBin;
};

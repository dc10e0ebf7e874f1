// RenderParticleMgr: the particle bin. Early in the pass, right behind the
// pre-pass bin, it draws the particle systems that allow it into an
// offscreen target of half the window's size, softened against the
// pre-pass depth. The translucent bin hands every particle instance back
// through drawInstance in its back-to-front order: an offscreen system is
// then composited onto the back buffer once, and redrawn at full resolution
// where the composite left the stencil bit 0x80 clear; other systems are
// drawn at full resolution. The glow bin draws glowing particles through
// drawSystemGeometry with highResStateBlock.
//
// Contract: main thread only. Draw states live in the frame's instances:
// 0 full resolution pending, 1 offscreen pending, 2 composite pending, 3
// mixed-resolution redraw pending, 4 done.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxVertexBuffer.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/namedTexTarget.h"
#include "math/mMatrix.h"
#include "math/mRect.h"
#include "renderInstance/renderTexTargetBinManager.h"

enum ParticleDrawState : std::int32_t
{
    HighResPending = 0,
    OffscreenPending = 1,
    CompositePending = 2,
    MixedResPending = 3,
    Done = 4,
};

class RenderParticleMgr : public RenderTexTargetBinManager
{
    using Parent = RenderTexTargetBinManager;

public:
    static ConcreteClassRep<RenderParticleMgr> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    static constexpr std::uint32_t BlendStyleCount = 6;

    /// One offscreen drawing slot.
    struct OffscreenSystem
    {
        std::int32_t targetChainIdx = -1;
        MatrixF clipMatrix{true};
        RectF screenRect{Point2F(-1.0f, -1.0f), Point2F(2.0f, 2.0f)};
        bool drawn = false;
        Vector<ParticleRenderInst*> instances;
    };

    /// The shader constants of the particle and composite shaders.
    struct ParticleConsts
    {
        GFXShaderConstHandle* modelViewProj = nullptr;
        GFXShaderConstHandle* fsModelViewProj = nullptr;
        GFXShaderConstHandle* oneOverFar = nullptr;
        GFXShaderConstHandle* oneOverSoftness = nullptr;
        GFXShaderConstHandle* prePassTargetParams = nullptr;
        GFXShaderConstHandle* alphaFactor = nullptr;
        GFXShaderConstHandle* alphaScale = nullptr;
        GFXShaderConstHandle* diffuseMap = nullptr;
        GFXShaderConstHandle* prepassTex = nullptr;
    };
    struct CompositeConsts
    {
        GFXShaderConstHandle* screenRect = nullptr;
        GFXShaderConstHandle* colorSource = nullptr;
        GFXShaderConstHandle* edgeSource = nullptr;
        GFXShaderConstHandle* edgeTargetParams = nullptr;
        GFXShaderConstHandle* offscreenTargetParams = nullptr;
    };

    /// Type "ParticleSystem" (and "Particle"), orders 1, R8G8B8A8 at half
    /// the window's size; listens to light manager changes.
    RenderParticleMgr();
    ~RenderParticleMgr() override;

    void addElement(RenderInst* inst) override;
    void render(SceneRenderState* state) override;
    void clear() override;

    /// Advances the instance by its draw state, drawing what that asks.
    virtual void drawInstance(ParticleRenderInst* inst, SceneRenderState* state);
    /// Binds shader, constants, textures and buffers of the instance and
    /// draws it with the current state block.
    void drawSystemGeometry(ParticleRenderInst* inst, SceneRenderState* state);

    GFXStateBlockRef highResStateBlock(const ParticleRenderInst* inst);
    GFXStateBlockRef offscreenStateBlock(const ParticleRenderInst* inst);
    GFXStateBlockRef compositeStateBlock(const ParticleRenderInst* inst);
    GFXStateBlockRef mixedResStateBlock(const ParticleRenderInst* inst);
    /// The description of each group's block for a blend style.
    static GFXStateBlockSpec highResSpec(std::uint8_t blendStyle);
    static GFXStateBlockSpec offscreenSpec(std::uint8_t blendStyle);
    static GFXStateBlockSpec compositeSpec(std::uint8_t blendStyle);
    static GFXStateBlockSpec mixedResSpec(std::uint8_t blendStyle);

    /// Looks both shaders up ("ParticlesShaderData",
    /// "OffscreenParticleCompositeShaderData"); true when both exist.
    bool _initShader();
    /// The particle shader, looked up now if it was not found before (its
    /// object or the bin may be made after the light manager was chosen);
    /// false when there is none to draw with.
    bool ensureShader();
    /// Re-checks the pre-pass bin (moving this bin right behind it), the
    /// named targets and, on activation, the shaders.
    void handleLightManagerChange(const char* id, bool activate);
    void createQuadResources();

    bool isOffscreenEnabled() const { return mOffscreenEnabled; }
    const OffscreenSystem& getOffscreenSystem(std::uint32_t i) const { return mOffscreenSystems[i]; }
    GFXShaderConstBuffer* getParticleConsts() const { return mParticleConstBuffer.getPointer(); }
    const ParticleConsts& getParticleHandles() const { return mParticleConsts; }

private:
    void compositeSystem(ParticleRenderInst* inst, SceneRenderState* state);
    GFXStateBlockRef& cachedBlock(GFXStateBlockRef* group, std::uint8_t style,
                                  GFXStateBlockSpec (*spec)(std::uint8_t));

    bool mOffscreenEnabled = false;
    bool mMissingShaderReported = false;
    /// The shader object whose shader failed to build, or 0.
    SimObjectId mFailedShaderData = 0;
    WeakRefPtr<NamedTexTarget> mPrepassTarget;
    StrongRef<GFXShader> mParticleShader;
    StrongRef<GFXShader> mCompositeShader;
    WeakRefPtr<NamedTexTarget> mEdgeTarget;
    Vector<OffscreenSystem> mOffscreenSystems;
    StrongRef<GFXShaderConstBuffer> mParticleConstBuffer;
    StrongRef<GFXShaderConstBuffer> mCompositeConstBuffer;
    ParticleConsts mParticleConsts;
    CompositeConsts mCompositeConsts;
    /// The quad's one colour element; a layout per bin, since it caches the
    /// device's declaration.
    GFXVertexLayout mQuadLayout;
    GFXVertexBufferRef mQuadVertexBuffer;
    GFXPrimitiveBufferRef mQuadPrimitiveBuffer;
    GFXStateBlockRef mStencilClearStateBlock;
    GFXStateBlockRef mHighResBlocks[BlendStyleCount];
    GFXStateBlockRef mOffscreenBlocks[BlendStyleCount];
    GFXStateBlockRef mCompositeBlocks[BlendStyleCount];
    GFXStateBlockRef mMixedResBlocks[BlendStyleCount];
};

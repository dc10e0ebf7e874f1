// The particle bin: offscreen drawing at half resolution, the composite
// with its full-resolution redraw of the edges, and full-resolution drawing.
#include "renderInstance/renderParticleMgr.h"

#include <bit>
#include <cstring>
#include <iterator>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxUtil.h"
#include "gfx/gfxVertexLayout.h"
#include "lighting/lightManager.h"
#include "materials/shaderData.h"
#include "renderInstance/renderPrePassMgr.h"
#include "scene/sceneRenderState.h"

namespace
{
// Moves particle instances through the states in drawState. addElement gathers pending ones into a
// single offscreen system, and render draws them into the bin's own target, leaving them
// CompositePending. The next drawInstance call on one of them runs compositeSystem, which lays the
// target over the picture and redraws the system's instances at full resolution where the stencil
// bit stayed clear. Where offscreen drawing, the target or the means to composite are missing,
// instances go to HighResPending and are drawn directly. Shaders are looked up on a light manager
// change or on first need.
constexpr const char* kRenderParticleDoc =
    "@brief A render bin which renders particle geometry.\n\nThis render bin gathers particle render "
    "instances, sorts, and renders them. It is currently used by ParticleEmitter and LightFlareData.\n\n"
    "@ingroup RenderBin\n";

std::int32_t gTypeRenderParticleMgrRefId = -1;
SimObjectRefConsoleBaseType<RenderParticleMgr> gTypeRenderParticleMgrRef(&gTypeRenderParticleMgrRefId,
                                                                         "TypeRenderParticleMgrRef");

/// The colour target only.
constexpr std::uint32_t kClearColour = 1;

using ActivationDelegate = LightManager::ActivationSignal::DelegateSig;

/// Blend factors and the two shader constants by blend style; styles past
/// the table blend as premultiplied colour.
struct BlendStyleValues
{
    GFXBlend src;
    GFXBlend dest;
    float alphaFactor;
    float alphaScale;
};
// Indexed by blend style, so the order of the rows matters. NORMAL and ADDITIVE share their blend
// factors and differ only in alphaScale. SUBTRACTIVE scales the picture by one minus the source
// colour: 0.25 drawn over 0.8 leaves 0.6.
constexpr BlendStyleValues kBlendStyles[] = {
    {GFXBlendOne, GFXBlendInvSrcAlpha, 0.0f, 1.0f},  // none
    {GFXBlendOne, GFXBlendInvSrcAlpha, 1.0f, 1.0f},  // NORMAL
    {GFXBlendOne, GFXBlendInvSrcAlpha, 1.0f, 0.0f},  // ADDITIVE
    {GFXBlendZero, GFXBlendInvSrcColor, 0.0f, 1.0f}, // SUBTRACTIVE
    {GFXBlendOne, GFXBlendInvSrcAlpha, 0.0f, 1.0f},  // PREMULTALPHA
};

const BlendStyleValues& blendValues(std::uint8_t style)
{
    // Keeps the index inside the table: style 7 reads row 4, the last of five.
    return kBlendStyles[style < std::size(kBlendStyles) ? style : std::size(kBlendStyles) - 1];
}

/// What every group's block shares: no culling, the style's blending, the
/// diffuse sampler clamped and linear, the second sampler clamped with
/// the given filter.
GFXStateBlockSpec baseSpec(std::uint8_t style, GFXTextureFilterType secondFilter)
{
    const BlendStyleValues& values = blendValues(style);
    GFXStateBlockSpec spec;
    spec.setCulling(GFXCullNone);
    spec.setBlending(true, values.src, values.dest);
    spec.blendOp = GFXBlendOpAdd;
    spec.samplersDefined = true;
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        GFXSamplerStateSpec& sampler = spec.samplers[i];
        sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = GFXAddressClamp;
        const GFXTextureFilterType filter = i == 0 ? GFXTextureFilterLinear : secondFilter;
        sampler.magFilter = sampler.minFilter = sampler.mipFilter = filter;
        sampler.maxAnisotropy = 1;
        sampler.mipLODBias = 0.0f;
        sampler.textureColorOp = GFXTOPModulate;
        sampler.alphaOp = GFXTOPModulate;
    }
    return spec;
}

// Only bit 0x80 is compared. The reference is the same for both users, so the composite can mark a
// pixel with that bit and the redraw can test for it.
void setStencil(GFXStateBlockSpec& spec, std::uint32_t writeMask, GFXCmpFunc func, GFXStencilOp pass)
{
    spec.stencilDefined = true;
    spec.stencilEnable = true;
    spec.stencilRef = 0x80;
    spec.stencilMask = 0x80;
    spec.stencilWriteMask = writeMask;
    spec.stencilFunc = func;
    spec.stencilPassOp = pass;
    spec.stencilFailOp = GFXStencilOpKeep;
    spec.stencilZFailOp = GFXStencilOpKeep;
}

// Does nothing without a buffer or when the shader lacks the constant, so callers can set every
// constant they know of without checking the shader first.
void setIfValid(GFXShaderConstBuffer* buffer, GFXShaderConstHandle* handle, float value)
{
    if (buffer && isValidHandle(handle))
        buffer->set(handle, value);
}

void setIfValid(GFXShaderConstBuffer* buffer, GFXShaderConstHandle* handle, const Point4F& value)
{
    if (buffer && isValidHandle(handle))
        buffer->set(handle, value);
}

void setIfValid(GFXShaderConstBuffer* buffer, GFXShaderConstHandle* handle, const MatrixF& value)
{
    if (buffer && isValidHandle(handle))
        buffer->set(handle, value, GFXSCT_Float4x4);
}

/// Binds the texture to the handle's sampler register when it has one.
void bindSampler(GFXDevice* device, GFXShaderConstHandle* handle, GFXTextureObject* texture)
{
    // A negative register means that the shader has no sampler to bind to.
    if (isValidHandle(handle) && handle->getSamplerRegister() >= 0)
        device->bindTexture(static_cast<std::uint32_t>(handle->getSamplerRegister()), texture);
}

GFXTextureObject* firstTexture(NamedTexTarget* target)
{
    return target ? target->getTexture(0) : nullptr;
}

Point4F viewportParams(GFXTextureObject* texture, const RectI& viewport)
{
    // Zero offset and full scale, the result when there is no texture to measure.
    Point4F params(0.0f, 0.0f, 1.0f, 1.0f);
    if (texture)
        computeTargetViewportParams(Point2I(texture->getWidth(), texture->getHeight()), viewport, params);
    return params;
}

GFXShaderConstHandle* handleOf(GFXShader* shader, const char* name)
{
    return shader->getShaderConstHandle(String(name));
}

ShaderData* findShaderData(const char* name)
{
    // An object of that name that is not a ShaderData gives null as well and counts as missing.
    return dynamic_cast<ShaderData*>(Sim::lookupObject(name));
}

/// The shader of the named ShaderData for the macros; keeps shader when
/// the object is missing, saying so unless quiet. False when it is missing.
bool lookUpShader(const char* name, const Vector<ShaderMacro>& macros, StrongRef<GFXShader>& shader,
                  bool quiet)
{
    ShaderData* data = findShaderData(name);
    if (!data)
    {
        if (!quiet)
            Con::warnLine("RenderParticleMgr::_initShader - failed to locate shader %s!", name);
        return false;
    }
    // Overwrites the old shader even if none could be built, so the result true says only that the
    // object exists. Callers check the reference itself.
    shader = data->getShader(macros);
    return true;
}
} // namespace

ConcreteClassRep<RenderParticleMgr> RenderParticleMgr::sClassRep("RenderParticleMgr", "TypeRenderParticleMgr",
                                                                 &RenderTexTargetBinManager::sClassRep, "",
                                                                 kRenderParticleDoc);

const EngineTypeInfo* RenderParticleMgr::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RenderParticleMgr, _Private::_ConcreteClassBase<RenderParticleMgr>>>
        sType("RenderParticleMgr", &EngineExportScope::root(), kRenderParticleDoc,
              RenderTexTargetBinManager::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RenderParticleMgr::getType() const
{
    return staticGetType();
}

RenderParticleMgr::RenderParticleMgr()
    : RenderTexTargetBinManager(RenderPassManager::RIT_ParticleSystem, 1.0f, 1.0f, GFXFormatR8G8B8A8,
                                Point2I(256, 256), 1)
{
    // Both axes are halved, so a window of 1920 by 1080 gets a target of 960 by 540, a quarter of
    // the pixels.
    setTargetSizeType(WindowSizeScaled);
    setTargetScale(0.5f, 0.5f);
    // The one system that addElement, clear and render work with; they use index 0 without
    // checking, so it must exist from the start.
    mOffscreenSystems.setSize(1);
    addExtraType(RenderPassManager::RIT_Particle);
    // The signal keeps this bin's address until the destructor removes the same delegate.
    LightManager::activationSignal().subscribe(
        ActivationDelegate::fromMethod<&RenderParticleMgr::handleLightManagerChange>(this), 0.5f);
}

RenderParticleMgr::~RenderParticleMgr()
{
    LightManager::activationSignal().removeDelegate(
        ActivationDelegate::fromMethod<&RenderParticleMgr::handleLightManagerChange>(this));
}

// ---- State blocks -------------------------------------------------------------

GFXStateBlockSpec RenderParticleMgr::highResSpec(std::uint8_t style)
{
    GFXStateBlockSpec spec = baseSpec(style, GFXTextureFilterPoint);
    // Particles are tested against the scene's depth but write none, so they do not hide each
    // other.
    spec.setDepth(true, false);
    spec.zFunc = GFXCmpLessEqual;
    return spec;
}

GFXStateBlockSpec RenderParticleMgr::offscreenSpec(std::uint8_t style)
{
    GFXStateBlockSpec spec = baseSpec(style, GFXTextureFilterPoint);
    // No depth test here; the blocks for drawing at full resolution have one.
    spec.setDepth(false, false);
    // Alpha gathers coverage whatever the colour blending is: 0.5 over 0.5 gives 0.75. With the
    // colour factors of SUBTRACTIVE it would stay at the cleared zero.
    spec.separateAlphaBlendDefined = true;
    spec.separateAlphaBlendEnable = true;
    spec.separateAlphaBlendSrc = GFXBlendOne;
    spec.separateAlphaBlendDest = GFXBlendInvSrcAlpha;
    spec.separateAlphaBlendOp = GFXBlendOpAdd;
    return spec;
}

GFXStateBlockSpec RenderParticleMgr::compositeSpec(std::uint8_t style)
{
    // The second sampler is linear here, unlike in the other groups.
    GFXStateBlockSpec spec = baseSpec(style, GFXTextureFilterLinear);
    spec.setDepth(false, false);
    // Passes where the bit is clear, as 0x80 is greater than 0, and then sets it. A pixel is
    // therefore composited at most once after the stencil clear.
    setStencil(spec, 0x80, GFXCmpGreater, GFXStencilOpReplace);
    return spec;
}

GFXStateBlockSpec RenderParticleMgr::mixedResSpec(std::uint8_t style)
{
    GFXStateBlockSpec spec = baseSpec(style, GFXTextureFilterPoint);
    spec.setDepth(true, false);
    spec.zFunc = GFXCmpLessEqual;
    // Draws only where the composite did not set the bit. All three operations keep the stencil,
    // so the full write mask changes nothing, and overlapping particles all pass the same test.
    setStencil(spec, 0xFFFFFFFF, GFXCmpNotEqual, GFXStencilOpKeep);
    return spec;
}

GFXStateBlockRef& RenderParticleMgr::cachedBlock(GFXStateBlockRef* group, std::uint8_t style,
                                                 GFXStateBlockSpec (*spec)(std::uint8_t))
{
    // Styles past the table share the last slot.
    const std::uint32_t slot = style < BlendStyleCount ? style : BlendStyleCount - 1;
    // Blocks are made on first use and kept per group and style. Without a device the slot stays
    // null and is tried again on the next call.
    GFXStateBlockRef& block = group[slot];
    if (block.isNull())
        if (GFXDevice* device = GFXDevice::get())
            block = device->acquireStateBlock(spec(style));
    return block;
}

GFXStateBlockRef RenderParticleMgr::highResStateBlock(const ParticleRenderInst* inst)
{
    return cachedBlock(mHighResBlocks, inst->blendStyle, &highResSpec);
}

GFXStateBlockRef RenderParticleMgr::offscreenStateBlock(const ParticleRenderInst* inst)
{
    return cachedBlock(mOffscreenBlocks, inst->blendStyle, &offscreenSpec);
}

GFXStateBlockRef RenderParticleMgr::compositeStateBlock(const ParticleRenderInst* inst)
{
    return cachedBlock(mCompositeBlocks, inst->blendStyle, &compositeSpec);
}

GFXStateBlockRef RenderParticleMgr::mixedResStateBlock(const ParticleRenderInst* inst)
{
    return cachedBlock(mMixedResBlocks, inst->blendStyle, &mixedResSpec);
}

// ---- Set-up -------------------------------------------------------------------

void RenderParticleMgr::handleLightManagerChange(const char*, bool activate)
{
    // Held in a local because the bin is taken out of this pass and put back below. Before the bin
    // belongs to a pass there is nothing to set up.
    RenderPassManager* pass = mRenderPass;
    if (!pass)
        return;
    RenderTexTargetBinManager* prePass = nullptr;
    const std::uint32_t wanted = RenderPrePassMgr::RIT_PrePass.getHash();
    for (std::int32_t i = 0; i < pass->getManagerCount() && !prePass; ++i)
    {
        RenderBinManager* bin = pass->getManager(i);
        if (bin && bin->getRenderInstType().getHash() == wanted)
            prePass = dynamic_cast<RenderTexTargetBinManager*>(bin);
    }
    // Offscreen drawing needs a pre-pass bin that has targets. Without one, addElement sends
    // instances straight to full-resolution drawing.
    mOffscreenEnabled = prePass && prePass->getTargetChainLength() != 0;
    if (mOffscreenEnabled)
    {
        // The order changes while the bin is out of the pass, and adding it again lets the pass
        // place it just behind the pre-pass bin. With a pre-pass order of 0.1 the new order is
        // 0.111.
        pass->removeManager(this);
        setRenderOrder(prePass->getRenderOrder() + 0.011f);
        pass->addManager(this);
    }
    // Looked up anew on each change, and either may come back null; the drawing code checks for
    // that.
    mPrepassTarget = NamedTexTarget::lookup(RenderPrePassMgr::BufferName);
    mEdgeTarget = NamedTexTarget::lookup("edge");
    if (activate)
        (void)_initShader();
    if (mQuadVertexBuffer.isNull())
        createQuadResources();
}

bool RenderParticleMgr::_initShader()
{
    // The pre-pass target contributes the macros the shaders are built with, so mPrepassTarget
    // should be looked up before this runs.
    Vector<ShaderMacro> macros;
    if (NamedTexTarget* prepass = mPrepassTarget)
        prepass->getShaderMacros(macros);

    // A missing object is named once; drawing asks again every frame.
    const bool quiet = mMissingShaderReported;
    bool found = lookUpShader("ParticlesShaderData", macros, mParticleShader, quiet);
    if (GFXShader* shader = mParticleShader.getPointer())
    {
        // Handles and constant buffer belong to one shader, so they are fetched again together
        // whenever this runs, even if the earlier shader was kept.
        mParticleConstBuffer = shader->allocConstBuffer();
        mParticleConsts.modelViewProj = handleOf(shader, "$modelViewProj");
        mParticleConsts.fsModelViewProj = handleOf(shader, "$fsModelViewProj");
        mParticleConsts.oneOverFar = handleOf(shader, "$oneOverFar");
        mParticleConsts.oneOverSoftness = handleOf(shader, "$oneOverSoftness");
        mParticleConsts.prePassTargetParams = handleOf(shader, "$prePassTargetParams");
        mParticleConsts.alphaFactor = handleOf(shader, "$alphaFactor");
        mParticleConsts.alphaScale = handleOf(shader, "$alphaScale");
        mParticleConsts.diffuseMap = handleOf(shader, "$diffuseMap");
        mParticleConsts.prepassTex = handleOf(shader, "$prepassTex");
    }

    // The lookup stands before the && so that it runs even when the first object was missing.
    found = lookUpShader("OffscreenParticleCompositeShaderData", macros, mCompositeShader, quiet) && found;
    // Cleared once both objects are found, so an object that goes missing later is named again.
    mMissingShaderReported = !found;
    if (GFXShader* shader = mCompositeShader.getPointer())
    {
        mCompositeConstBuffer = shader->allocConstBuffer();
        mCompositeConsts.screenRect = handleOf(shader, "$screenRect");
        mCompositeConsts.colorSource = handleOf(shader, "$colorSource");
        mCompositeConsts.edgeSource = handleOf(shader, "$edgeSource");
        mCompositeConsts.edgeTargetParams = handleOf(shader, "$edgeTargetParams");
        mCompositeConsts.offscreenTargetParams = handleOf(shader, "$offscreenTargetParams");
    }
    // True only with both shaders. Drawing needs just the particle shader, and compositeSystem has
    // a way round a missing composite shader.
    return !mParticleShader.isNull() && !mCompositeShader.isNull();
}

void RenderParticleMgr::createQuadResources()
{
    // Makes the quad and the stencil clear block that compositeSystem draws with. The quad has no
    // positions: each vertex is one 4-byte colour holding its corner, and the screen rectangle
    // goes to the shader as a constant.
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    mQuadPrimitiveBuffer.set(device, 4, 2, StaticBuffer);
    if (std::uint16_t* index = mQuadPrimitiveBuffer.isNull() ? nullptr : mQuadPrimitiveBuffer->lock(0, 4))
    {
        // Plain order 0 to 3, drawn as a strip of two triangles.
        for (std::uint16_t i = 0; i < 4; ++i)
            index[i] = i;
        mQuadPrimitiveBuffer->unlock();
    }

    mQuadLayout.clear();
    mQuadLayout.addElement(GFXSemantic::COLOR, GFXDeclType_Color);
    mQuadVertexBuffer.set(device, 4, &mQuadLayout, 4, StaticBuffer);
    if (void* out = mQuadVertexBuffer.isNull() ? nullptr : mQuadVertexBuffer->lock(0, 4))
    {
        // Corners (u, v) as red and green: (0, 0), (0, 1), (1, 0), (1, 1).
        ColorI corners[4] = {ColorI(0, 0, 0, 0), ColorI(0, 255, 0, 0), ColorI(255, 0, 0, 0),
                             ColorI(255, 255, 0, 0)};
        // Puts the bytes into the order the device expects for vertex colours, so it has to come
        // before the copy.
        GFXDevice::smGFXVertexColorSwizzle->applyInPlace(corners, sizeof(corners));
        std::memcpy(out, corners, sizeof(corners));
        mQuadVertexBuffer->unlock();
    }

    GFXStateBlockSpec clear;
    clear.setCulling(GFXCullNone);
    clear.colorWriteDefined = true;
    // With colour writes off and the test always passing, drawing the quad only zeroes stencil bit
    // 0x80. The write mask leaves the other bits as they are.
    clear.setChannelWrites(false, false, false, false);
    clear.setBlending(false);
    clear.setDepth(false, false);
    clear.stencilDefined = true;
    clear.stencilEnable = true;
    clear.stencilFunc = GFXCmpAlways;
    clear.stencilPassOp = GFXStencilOpZero;
    clear.stencilFailOp = GFXStencilOpKeep;
    clear.stencilZFailOp = GFXStencilOpKeep;
    clear.stencilMask = 0x80;
    clear.stencilWriteMask = 0x80;
    mStencilClearStateBlock = device->acquireStateBlock(clear);
}

// ---- Bin operations ---------------------------------------------------------

void RenderParticleMgr::addElement(RenderInst* inst)
{
    // Other types are dropped, including the bin's main type RIT_ParticleSystem.
    if (inst->typeHash != RenderPassManager::RIT_Particle.getHash())
        return;
    auto* particles = static_cast<ParticleRenderInst*>(inst);
    // An instance that has moved past its first state is not queued again.
    if (particles->drawState != OffscreenPending)
        return;
    if (!mOffscreenEnabled)
    {
        // Only marked, not kept: this bin's render will not see it, and a later drawInstance call
        // draws it at full resolution.
        particles->drawState = HighResPending;
        return;
    }
    particles->targetIndex = 0;
    // The list never grows past one element. Three added instances give one element here and three
    // entries in the system's instances.
    mElementList.setSize(1);
    // The one element stands for the offscreen system and carries the keys
    // of the last instance added.
    SortElement& element = mElementList[0];
    element.inst = inst;
    // Copies the float's bits. For values that are not negative, these sort as integers in the
    // same order as the distances do: 1.0 is 0x3F800000 and 2.0 is 0x40000000.
    element.key = std::bit_cast<std::uint32_t>(inst->sortDistSquared);
    element.key2 = inst->primaryKey;

    OffscreenSystem& system = mOffscreenSystems[0];
    // Corner and extent in clip space, from -1 to 1 on both axes, so the composite covers the
    // whole screen.
    system.screenRect = RectF(Point2F(-1.0f, -1.0f), Point2F(2.0f, 2.0f));
    system.targetChainIdx = -1;
    system.clipMatrix.identity();
    system.instances.push_back(particles);
}

void RenderParticleMgr::clear()
{
    // The systems are emptied along with the element list, since they keep plain pointers to the
    // same instances. Resetting drawn lets the system be composited again.
    Parent::clear();
    for (OffscreenSystem& system : mOffscreenSystems)
    {
        system.drawn = false;
        system.instances.setSize(0);
    }
}

void RenderParticleMgr::render(SceneRenderState* state)
{
    GFXDevice* device = GFXDevice::get();
    if (mElementList.empty() || !device)
        return;
    if (!ensureShader())
        return;

    GFXTransformGuard guard;
    for (std::uint32_t e = 0; e < mElementList.size(); ++e)
    {
        // The element list holds at most one element, which stands for this system, so the loop
        // body runs once.
        OffscreenSystem& system = mOffscreenSystems[0];
        // Without a target the instances still move on by the pass type,
        // but nothing is drawn offscreen.
        const bool prepared = _beginRender(state, false);
        // Transparent black, so pixels that no particle touches add nothing and keep zero alpha in
        // the composite.
        if (prepared)
            device->clear(kClearColour, ColorI(0, 0, 0, 0), 1.0f, 0);
        for (ParticleRenderInst* inst : system.instances)
        {
            if (inst->drawState != OffscreenPending)
                continue;
            // A missing state is treated as the diffuse pass. Reflections skip the offscreen way
            // and wait for full-resolution drawing; any other pass marks its instances Done, so
            // they are not drawn.
            const std::int32_t passType = state ? state->getScenePassType() : SPT_Diffuse;
            if (passType == SPT_Reflect)
                inst->drawState = HighResPending;
            else if (passType != SPT_Diffuse)
                inst->drawState = Done;
            else if (prepared)
                drawInstance(inst, state);
            else
                inst->drawState = HighResPending;
        }
        // Paired with a successful _beginRender only.
        if (prepared)
            _endRender();
    }
}

// ---- Drawing ------------------------------------------------------------------

bool RenderParticleMgr::ensureShader()
{
    if (!mParticleShader.isNull())
        return true;
    // A shader that failed to build is not built again every frame, until
    // its object is replaced.
    ShaderData* data = findShaderData("ParticlesShaderData");
    // The id ties the failure to one object, so a replacement with another id is tried at once.
    if (data && data->getId() == mFailedShaderData)
        return false;
    (void)_initShader();
    // Stays 0 when the object is missing altogether, so the lookup is repeated until it turns up.
    mFailedShaderData = mParticleShader.isNull() && data ? data->getId() : 0;
    return !mParticleShader.isNull();
}

void RenderParticleMgr::drawInstance(ParticleRenderInst* inst, SceneRenderState* state)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !inst || !ensureShader())
        return;
    // One call makes one step. An instance drawn offscreen goes on to CompositePending, and
    // full-resolution drawing ends in Done, after which further calls do nothing.
    switch (inst->drawState)
    {
    case Done:
        return;
    case CompositePending:
        compositeSystem(inst, state);
        return;
    case OffscreenPending:
    {
        device->setStateBlock(offscreenStateBlock(inst));
        inst->drawState = CompositePending;
        // An index past the systems falls back to the first one.
        const std::uint32_t index = inst->targetIndex < mOffscreenSystems.size() ? inst->targetIndex : 0;
        MatrixF mvp = inst->modelViewProj ? *inst->modelViewProj : MatrixF(true);
        // The clip matrix fits the projection to the system's part of the target; addElement sets
        // the identity, which leaves the product unchanged.
        mvp.mul(mOffscreenSystems[index].clipMatrix);
        setIfValid(mParticleConstBuffer.getPointer(), mParticleConsts.modelViewProj, mvp);
        break;
    }
    case MixedResPending:
        device->setStateBlock(mixedResStateBlock(inst));
        inst->drawState = Done;
        if (inst->modelViewProj)
            setIfValid(mParticleConstBuffer.getPointer(), mParticleConsts.modelViewProj,
                       *inst->modelViewProj);
        break;
    // Covers HighResPending, for instances that were not drawn offscreen or could not be
    // composited.
    default:
        device->setStateBlock(highResStateBlock(inst));
        inst->drawState = Done;
        if (inst->modelViewProj)
            setIfValid(mParticleConstBuffer.getPointer(), mParticleConsts.modelViewProj,
                       *inst->modelViewProj);
        break;
    }
    drawSystemGeometry(inst, state);
}

void RenderParticleMgr::compositeSystem(ParticleRenderInst* inst, SceneRenderState* state)
{
    // The first CompositePending instance to arrive composites the entire system and finishes all
    // its pending members, so the following ones have nothing left to do.
    GFXDevice* device = GFXDevice::get();
    const std::uint32_t index = inst->targetIndex < mOffscreenSystems.size() ? inst->targetIndex : 0;
    OffscreenSystem& system = mOffscreenSystems[index];
    if (system.drawn)
        return;

    GFXTextureObject* edge = firstTexture(mEdgeTarget);
    if (!edge || mCompositeShader.isNull() || mQuadVertexBuffer.isNull())
    {
        // Nothing composites these pixels: the instances are drawn at full
        // resolution in this same call instead of vanishing.
        for (ParticleRenderInst* member : system.instances)
            if (member->drawState == CompositePending)
            {
                // Set before the call, so that drawInstance takes its full-resolution branch and
                // does not come back here.
                member->drawState = HighResPending;
                drawInstance(member, state);
            }
        system.drawn = true;
        return;
    }

    // Both quad draws below use these buffers. The redraw of the members binds their own, so it
    // has to come after the two draws.
    device->bindVertexBuffer(mQuadVertexBuffer.getPointer(), 0, 0);
    device->bindPrimitiveBuffer(mQuadPrimitiveBuffer.getPointer());
    GFXShaderConstBuffer* consts = mCompositeConstBuffer.getPointer();
    const RectF& rect = system.screenRect;
    setIfValid(consts, mCompositeConsts.screenRect,
               Point4F(rect.point.x, rect.point.y, rect.extent.x, rect.extent.y));

    GFXTextureObject* colour = mNamedTarget.getTexture(0);
    bindSampler(device, mCompositeConsts.colorSource, colour);
    if (colour)
        setIfValid(consts, mCompositeConsts.offscreenTargetParams,
                   viewportParams(colour, mNamedTarget.getViewport()));
    bindSampler(device, mCompositeConsts.edgeSource, edge);
    setIfValid(consts, mCompositeConsts.edgeTargetParams, viewportParams(edge, mEdgeTarget->getViewport()));

    device->bindShader(mCompositeShader.getPointer());
    device->setShaderConstBuffer(consts);
    // The clear has to come first: a bit left from earlier drawing would keep the composite off
    // that pixel and the redraw as well.
    device->setStateBlock(mStencilClearStateBlock);
    device->drawIndexedPrimitive(GFXTriangleStrip, 0, 0, 4, 0, 2);
    // The style of the instance that arrived first blends the composite for the whole system.
    device->setStateBlock(compositeStateBlock(inst));
    device->drawIndexedPrimitive(GFXTriangleStrip, 0, 0, 4, 0, 2);

    for (ParticleRenderInst* member : system.instances)
        if (member->drawState == CompositePending)
        {
            // The redraw follows the composite because its stencil test reads the bits just
            // written. It goes in the order the instances were added.
            member->drawState = MixedResPending;
            drawInstance(member, state);
        }
    system.drawn = true;
}

void RenderParticleMgr::drawSystemGeometry(ParticleRenderInst* inst, SceneRenderState* state)
{
    GFXDevice* device = GFXDevice::get();
    GFXShader* shader = mParticleShader.getPointer();
    // Without its own shader the geometry would draw with whatever was bound last.
    if (!device || !shader)
        return;
    GFXShaderConstBuffer* consts = mParticleConstBuffer.getPointer();
    const BlendStyleValues& values = blendValues(inst->blendStyle);
    setIfValid(consts, mParticleConsts.alphaFactor, values.alphaFactor);
    setIfValid(consts, mParticleConsts.alphaScale, values.alphaScale);
    // This constant gets the plain matrix, while modelViewProj may include the clip matrix, so the
    // shader can have the full-screen position even when drawing offscreen.
    if (inst->modelViewProj)
        setIfValid(consts, mParticleConsts.fsModelViewProj, *inst->modelViewProj);
    const float farDist = state ? state->getCameraFrustum().getFarDist() : 0.0f;
    // Zero stands for an unknown far distance and avoids dividing by it.
    setIfValid(consts, mParticleConsts.oneOverFar, farDist > 0.0f ? 1.0f / farDist : 0.0f);
    const bool soft = inst->softnessDistance > 0.0f && farDist > 0.0f;
    // The softness distance is first turned into a fraction of the far distance, then inverted: 2
    // with a far distance of 1000 is 0.002 and gives 500. Without softness or a far distance the
    // constant is 1.
    setIfValid(consts, mParticleConsts.oneOverSoftness,
               soft ? 1.0f / (inst->softnessDistance / farDist) : 1.0f);

    device->bindShader(shader);
    device->setShaderConstBuffer(consts);
    bindSampler(device, mParticleConsts.diffuseMap, inst->diffuseTex);
    // A shader without this constant gets no depth texture bound either.
    if (isValidHandle(mParticleConsts.prePassTargetParams))
    {
        NamedTexTarget* prepass = mPrepassTarget;
        GFXTextureObject* depth = firstTexture(prepass);
        bindSampler(device, mParticleConsts.prepassTex, depth);
        setIfValid(consts, mParticleConsts.prePassTargetParams,
                   depth ? viewportParams(depth, prepass->getViewport()) : Point4F(0.0f, 0.0f, 1.0f, 1.0f));
    }

    device->bindPrimitiveBuffer(inst->primBuff ? inst->primBuff->getPointer() : nullptr);
    device->bindVertexBuffer(inst->vertBuff ? inst->vertBuff->getPointer() : nullptr, 0, 0);
    // count is in quads, with four vertices and two triangles each: 10 particles take 40 vertices
    // and 20 triangles. The instance's own index buffer has to cover that many.
    device->drawIndexedPrimitive(GFXTriangleList, 0, 0, inst->count * 4, 0, inst->count * 2);
}

ENGINE_EXPORT_CREATE(RenderParticleMgr);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderParticleMgr);

// How a water body draws: the frame's set-up and render instance, the choice
// among the four materials, the constants and textures they are fed, the
// reflection or cubemap choice, the underwater fog effect and the
// basic-lighting underwater tint.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "environment/waterObject.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxOcclusionQuery.h"
#include "gfx/gfxTarget.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/gfxVertexBuffer.h"
#include "gfx/gfxVertexLayout.h"
#include "gfx/immediatePrim.h"
#include "gfx/sim/cubemapData.h"
#include "lighting/lightManager.h"
#include "materials/baseMatInstance.h"
#include "materials/customMaterialDefinition.h"
#include "materials/materialManager.h"
#include "materials/materialParameters.h"
#include "materials/materialSceneData.h"
#include "math/lazyMatrixSet.h"
#include "postFx/postEffect.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/gameConnection.h"
#include "renderInstance/renderPassManager.h"
#include "scene/reflectionManager.h"
#include "scene/sceneRenderState.h"

namespace
{
constexpr const char* kWarningTexture = "core/art/warnmat";

/// 1 / c for a positive component, c otherwise.
float reciprocalOrSame(float c)
{
    // The test keeps a scale of 0 from dividing by zero: 4 becomes 0.25, while 0 and -2 come back
    // unchanged.
    return c > 0.0f ? static_cast<float>(1.0 / static_cast<double>(c)) : c;
}

template <class T>
void setIfValid(MaterialParameters* parameters, MaterialParameterHandle* handle, const T& value)
{
    // A handle that is null or invalid belongs to a constant the current material doesn't take, so
    // it is passed over here and callers can send a value without asking first.
    if (parameters && handle && handle->isValid())
        parameters->set(handle, value);
}

/// Three array elements 16 bytes apart, as the shader's float4 registers.
struct alignas(16) WaterArrayElement
{
    // A pair fills the first two floats and leaves zeros in the other two; a ripple matrix uses
    // all four.
    float v[4];
};

/// Loads name into the handle; the warning texture when it is still empty.
void loadWaterTexture(GFXTexHandle& texture, const String& name, const char* description)
{
    // An empty name skips the load and leaves the handle as it was, so a texture loaded earlier
    // stays in use. The null test that follows covers both an empty name on a fresh handle and a
    // load that yielded nothing.
    if (!name.isEmpty())
        (void)texture.setFromFile(name, &GFXDefaultStaticDiffuseProfile, description);
    if (texture.isNull())
        (void)texture.setFromFile(kWarningTexture, &GFXDefaultStaticDiffuseProfile, description);
}
} // namespace

// Looks up the material's constants and samplers by name. The handles are cleared before the null
// test, so a null material leaves none from an earlier instance behind.
void WaterShaderHandles::init(BaseMatInstance* material)
{
    *this = WaterShaderHandles{};
    if (!material)
        return;
    // Each row ties a member to the name the shader gives it. A constant added to
    // WaterShaderHandles needs a row here too, or its handle stays as the clearing left it and is
    // never looked up.
    static constexpr std::pair<MaterialParameterHandle * WaterShaderHandles::*, const char*> kNames[] = {
        {&WaterShaderHandles::rippleMat, "$rippleMat"},
        {&WaterShaderHandles::rippleDir, "$rippleDir"},
        {&WaterShaderHandles::rippleTexScale, "$rippleTexScale"},
        {&WaterShaderHandles::rippleSpeed, "$rippleSpeed"},
        {&WaterShaderHandles::rippleMagnitude, "$rippleMagnitude"},
        {&WaterShaderHandles::foamDir, "$foamDir"},
        {&WaterShaderHandles::foamTexScale, "$foamTexScale"},
        {&WaterShaderHandles::foamOpacity, "$foamOpacity"},
        {&WaterShaderHandles::foamSpeed, "$foamSpeed"},
        {&WaterShaderHandles::waveDir, "$waveDir"},
        {&WaterShaderHandles::waveData, "$waveData"},
        {&WaterShaderHandles::reflectTexSize, "$reflectTexSize"},
        {&WaterShaderHandles::baseColor, "$baseColor"},
        {&WaterShaderHandles::miscParams, "$miscParams"},
        {&WaterShaderHandles::reflectParams, "$reflectParams"},
        {&WaterShaderHandles::reflectNormal, "$reflectNormal"},
        {&WaterShaderHandles::horizonPos, "$horizonPos"},
        {&WaterShaderHandles::fogParams, "$fogParams"},
        {&WaterShaderHandles::moreFogParams, "$moreFogParams"},
        {&WaterShaderHandles::farPlaneDist, "$farPlaneDist"},
        {&WaterShaderHandles::wetnessParams, "$wetnessParams"},
        {&WaterShaderHandles::distortionParams, "$distortionParams"},
        {&WaterShaderHandles::undulateMaxDist, "$undulateMaxDist"},
        {&WaterShaderHandles::ambientColor, "$ambientColor"},
        {&WaterShaderHandles::inLightVec, "$inLightVec"},
        {&WaterShaderHandles::foamParams, "$foamParams"},
        {&WaterShaderHandles::gridElementSize, "$gridElementSize"},
        {&WaterShaderHandles::elapsedTime, "$elapsedTime"},
        {&WaterShaderHandles::modelMat, "$modelMat"},
        {&WaterShaderHandles::foamMap, "$foamMap"},
        {&WaterShaderHandles::bumpMap, "$bumpMap"},
        {&WaterShaderHandles::skyMap, "$skyMap"},
        {&WaterShaderHandles::specularParams, "$specularParams"},
        {&WaterShaderHandles::depthGradMax, "$depthGradMax"},
        {&WaterShaderHandles::reflectivity, "$reflectivity"},
        {&WaterShaderHandles::depthGradMap, "$depthGradMap"},
    };
    for (const auto& [member, name] : kNames)
        this->*member = material->getMaterialParameterHandle(name);
}

GFXVertexLayout* WaterVertex::getLayout()
{
    // Built on the first call and shared from then on; the language runs the initialiser of a
    // function-local static once, even when several threads call.
    static GFXVertexLayout* sLayout = []
    {
        auto* layout = new GFXVertexLayout;
        // Order and sizes must follow WaterVertex field by field: position 12 bytes, normal 12, a
        // pair of 8 and four floats of 16, 48 in all. A mismatch would make the shader read one
        // field's bytes as another's. The first float of the last element carries the horizon mark
        // that WaterPlane::buildMesh writes.
        layout->addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
        layout->addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
        layout->addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 0);
        layout->addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float4, 1);
        return layout;
    }();
    return sLayout;
}

// ---- The frame ---------------------------------------------------------------------

void WaterObject::prepareRender(SceneRenderState* state)
{
    // Queues the body instead of drawing it: renderWaterInstance does the drawing later, when the
    // render pass reaches the instance. The lighting and underwater flags set here decide which
    // material that draw picks.
    if (!state)
        return;
    LightManager* lights = LightManager::findActive();
    // Both flags are set ahead of the diffuse test, so other passes refresh them too. With no
    // active light manager the body counts as not basic-lit.
    mBasicLighting = lights && strcasecmp(lights->getId(), "BLM") == 0;
    mUnderwater = isPointSubmerged(state->getCameraTransform().getPosition());
    if (!state->isDiffusePass())
        return;

    GFXDevice* device = GFXDevice::get();
    if (device)
    {
        // The matrices are taken now because the draw comes later, when the device may hold
        // others.
        mMatrixSet->setSceneWorldToCamera(device->getWorldMatrix());
        mMatrixSet->setSceneCameraToScreen(device->getProjectionMatrix());
    }
    // The plane must be known before updateUnderwaterFog, which hands a copy of mWaterFogData to
    // the scene; the other way round, the fog would get the previous plane. The reflector takes
    // the same plane, so reflection and fog agree on where the surface lies.
    computeWaterPlane(state->getCameraTransform().getPosition(), mWaterPlane, mWaterPos);
    mWaterFogData.plane = mWaterPlane;
    mPlaneReflector.refPlane = mWaterPlane;
    updateUnderwaterFog(state);

    RenderPassManager* pass = state->getRenderPass();
    if (!pass)
        return;
    DelegateRenderInst* inst = pass->allocObjectInst();
    // The delegate is bound to this object's pointer, so the body has to stay alive until the pass
    // has drawn the instance.
    inst->renderDelegate = RenderDelegate::fromMethod<&WaterObject::renderWaterInstance>(this);
    inst->objectIndex = -1;
    inst->setType(RenderPassManager::RIT_Water);
    inst->primaryKey = 1;
    pass->addInst(inst);
}

void WaterObject::renderWaterInstance(DelegateRenderInst*, SceneRenderState* state,
                                      BaseMatInstance* overrideMat)
{
    // Under an override material nothing is drawn, neither the surface nor the tint.
    if (overrideMat || !state)
        return;
    GFXOcclusionQuery* query = mPlaneReflector.getOcclusionQuery();
    const bool doQuery = query && mReflectorDesc.mUseOcclusionQuery;
    // The returned texture isn't used here; fillWaterSceneData asks for it again. Asking before
    // the query begins keeps any drawing the call may do out of the query's count.
    if (ReflectionManager* manager = ReflectionManager::get())
        (void)manager->getRefractTex();
    if (doQuery)
        (void)query->begin();
    // Between begin and end lies the surface alone, so the query counts the water's own pixels.
    // The overlay below covers the whole screen and would make a hidden surface look visible if it
    // were drawn inside.
    renderSurface(state);
    if (doQuery)
        query->end();
    // updateUnderwaterFog turns the fog effect off under basic lighting, so this tint stands in
    // for it there.
    if (mUnderwater && mBasicLighting)
        drawUnderwaterOverlay();
}

std::int32_t WaterObject::currentMaterialIndex() const
{
    // Adding 1 relies on each underwater material coming right after its surface one in the enum;
    // reordering the enum would break the sum. The result indexes mMatInstances, mSurfMatName and
    // mHandles alike.
    return (mBasicLighting ? BasicWaterMat : WaterMat) + (mUnderwater ? 1 : 0);
}

// Makes the material of one slot on first use and reuses it while it stays valid. False means
// there is nothing to draw with; a failure isn't remembered, so the next call tries again from the
// name.
bool WaterObject::prepareMaterial(std::int32_t index)
{
    if (index < 0 || index >= NumMatTypes)
        return false;
    std::unique_ptr<BaseMatInstance>& slot = mMatInstances[index];
    if (slot && slot->isValid())
        return true;
    const String& name = mSurfMatName[index];
    if (name.isEmpty())
        return false;
    // An invalid instance is dropped before its successor is made, so a failure further down
    // leaves the slot empty instead of holding a dead material.
    slot.reset();

    MaterialManager* manager = MaterialManager::get();
    BaseMatInstance* made = nullptr;
    auto* custom = dynamic_cast<CustomMaterial*>(Sim::lookupObject(name.c_str()));
    // A custom material with shader data makes its own instance. Other names go to the material
    // manager, including those that find no object, as the cast then gives null.
    if (custom && custom->getShaderData())
        made = custom->createMatInstance();
    else if (manager)
        made = manager->createMatInstance(name);
    if (!made)
        return false;
    // Owned from here on, so an init that fails frees the instance on return.
    std::unique_ptr<BaseMatInstance> instance(made);
    // The instance is made for the vertices the bodies draw, so that a plain
    // material reads their normal and is lit like any surface; a custom
    // material's own shader reads what it declares of them.
    if (!instance->init(manager ? manager->getDefaultFeatures() : MaterialFeatureSet(),
                        WaterVertex::getLayout()))
        return false;
    slot = std::move(instance);
    // Handles belong to the instance they were asked from, so they are fetched again whenever the
    // slot gets a new one.
    mHandles[index].init(slot.get());
    return true;
}

// Picks the reflection source: 1 for the cubemap, 0 for the planar reflection. An unregistered
// reflector or a camera under water gives 1 straight away.
float WaterObject::cubemapSelector() const
{
    const bool usable = mReflectorRegistered && !mUnderwater;
    if (!usable)
        return 1.0f;
    ReflectionManager* manager = ReflectionManager::get();
    // The reflector is stale when its last update isn't the manager's latest, such as 500 ms
    // against 516 ms. Staleness alone doesn't choose the cubemap: the reflector must be occluded
    // as well. With no manager there is nothing to compare, and the result is 0.
    const bool stale = manager && mPlaneReflector.getLastUpdateMs() != manager->getLastUpdateMs();
    return mPlaneReflector.isOccluded() && stale ? 1.0f : 0.0f;
}

void WaterObject::fillWaterSceneData(MaterialSceneData& data, SceneRenderState* state)
{
    // Resetting the caller's data first keeps values of an earlier fill from leaking into this
    // draw.
    data = MaterialSceneData{};
    data.visibility = 1.0f;
    if (LightManager* lights = LightManager::findActive())
        data.lights[0] = lights->getSpecialLight(LightManager::slSunLightType, true);
    // This stores an address, not a copy, so the data must not outlive the body, and a later
    // change of the render transform shows through it.
    data.objectToWorld = &getRenderTransform();
    if (state && state->getSceneManager())
        data.setFog(state->getSceneManager()->getFogData());
    // A plain material lights the surface with it, as it lights the ground.
    if (state)
        data.ambientColor = state->getAmbientLightColor();
    if (ReflectionManager* manager = ReflectionManager::get())
        data.backBufferTex = manager->getRefractTex().getPointer();
    data.reflectionTex = mPlaneReflector.getReflectTex();
    data.wireframe = GFXDevice::smWireframe || smWireframe;
}

// ---- Constants and textures ---------------------------------------------------------

void WaterObject::applyShaderConstants(SceneRenderState* state, BaseMatInstance* material,
                                       const WaterShaderHandles& handles)
{
    // Sends the values that water bodies share. WaterPlane::applyShaderConstants calls this and
    // then adds its grid, model, colour and reflection constants. A material without parameters is
    // left alone.
    MaterialParameters* p = material ? material->getMaterialParameters() : nullptr;
    if (!p)
        return;
    const auto valid = [](MaterialParameterHandle* h) { return h && h->isValid(); };

    // Simulation time is divided by 1000 before it is sent: 2500 becomes 2.5.
    setIfValid(p, handles.elapsedTime, static_cast<float>(Sim::getCurrentTime()) / 1000.0f);
    if (valid(handles.reflectTexSize))
    {
        GFXTextureObject* tex = mPlaneReflector.getReflectTex();
        p->set(handles.reflectTexSize,
               tex ? Point2F(static_cast<float>(tex->getWidth()), static_cast<float>(tex->getHeight()))
                   : Point2F(0.0f, 0.0f));
    }

    static WaterArrayElement sArray[MaxWaves];
    static WaterArrayElement sRippleMat[MaxWaves];
    // Fills the shared array from pairOf(i) and sends it with a 16-byte stride. Sent tightly
    // packed at 8 bytes a pair, the second pair would land in the unused half of the first
    // register.
    const auto sendPairs = [&](MaterialParameterHandle* handle, auto pairOf)
    {
        if (!valid(handle))
            return;
        for (std::uint32_t i = 0; i < MaxWaves; ++i)
        {
            const Point2F v = pairOf(i);
            sArray[i] = WaterArrayElement{{v.x, v.y, 0.0f, 0.0f}};
        }
        p->set(handle, AlignedArray<Point2F>(MaxWaves, sizeof(WaterArrayElement),
                                             reinterpret_cast<const Point2F*>(&sArray[0])));
    };

    // Ripple and wave directions are sent negated: (1, 0) goes out as (-1, 0).
    sendPairs(handles.rippleDir,
              [&](std::uint32_t i) { return Point2F(-mRippleDir[i].x, -mRippleDir[i].y); });
    setIfValid(p, handles.rippleSpeed, Point3F(mRippleSpeed[0], mRippleSpeed[1], mRippleSpeed[2]));
    // The three layer strengths and the overall one travel apart in one float4; for waves, by
    // contrast, the product is formed here on the CPU.
    setIfValid(
        p, handles.rippleMagnitude,
        Point4F(mRippleMagnitude[0], mRippleMagnitude[1], mRippleMagnitude[2], mOverallRippleMagnitude));
    sendPairs(
        handles.rippleTexScale, [&](std::uint32_t i)
        { return Point2F(reciprocalOrSame(mRippleTexScale[i].x), reciprocalOrSame(mRippleTexScale[i].y)); });
    if (valid(handles.rippleMat))
    {
        for (std::uint32_t i = 0; i < MaxWaves; ++i)
        {
            // The direction becomes an angle and then a 2x2 rotation packed into four floats.
            // Direction (0, -1) gives angle 0 and the identity {1, 0, 0, 1}; (1, 0) gives a
            // quarter turn, {0, 1, -1, 0}.
            const float a = std::atan2(mRippleDir[i].x, -mRippleDir[i].y);
            const float c = std::cos(a);
            const float s = std::sin(a);
            sRippleMat[i] = WaterArrayElement{{c, s, -s, c}};
        }
        p->set(handles.rippleMat, AlignedArray<Point4F>(MaxWaves, sizeof(WaterArrayElement),
                                                        reinterpret_cast<const Point4F*>(&sRippleMat[0])));
    }
    sendPairs(handles.waveDir, [&](std::uint32_t i) { return Point2F(-mWaveDir[i].x, -mWaveDir[i].y); });
    // Speed goes in x and the scaled height in y: a magnitude of 0.2 under an overall 0.5 is sent
    // as 0.1.
    sendPairs(handles.waveData, [&](std::uint32_t i)
              { return Point2F(mWaveSpeed[i], mWaveMagnitude[i] * mOverallWaveMagnitude); });
    // Two foam layers share one float4, layer 0 in xy and layer 1 in zw. foamTexScale is packed
    // the same way, so the two must change together.
    setIfValid(p, handles.foamDir, Point4F(mFoamDir[0].x, mFoamDir[0].y, mFoamDir[1].x, mFoamDir[1].y));
    setIfValid(p, handles.foamSpeed, Point2F(mFoamSpeed[0], mFoamSpeed[1]));
    setIfValid(p, handles.foamTexScale,
               Point4F(reciprocalOrSame(mFoamTexScale[0].x), reciprocalOrSame(mFoamTexScale[0].y),
                       reciprocalOrSame(mFoamTexScale[1].x), reciprocalOrSame(mFoamTexScale[1].y)));
    setIfValid(p, handles.undulateMaxDist, mUndulateMaxDist);
    setIfValid(p, handles.fogParams, Point2F(mWaterFogData.density, mWaterFogData.densityOffset));
    setIfValid(p, handles.farPlaneDist, state ? state->getCameraFrustum().getFarDist() : 0.0f);
    setIfValid(p, handles.wetnessParams, Point2F(mWaterFogData.wetDepth, mWaterFogData.wetDarkening));
    setIfValid(p, handles.distortionParams, Point3F(mDistortStartDist, mDistortEndDist, mDistortFullDepth));

    // Emissive water takes full white as its ambient light, so the scene's ambient colour can't
    // darken it. White also serves when there is no state to ask.
    const ColorF ambient =
        mEmissive || !state ? ColorF(1.0f, 1.0f, 1.0f, 1.0f) : state->getAmbientLightColor();
    setIfValid(p, handles.ambientColor, Point3F(ambient.red, ambient.green, ambient.blue));

    LightManager* lights = LightManager::findActive();
    LightInfo* sun = lights ? lights->getSpecialLight(LightManager::slSunLightType, true) : nullptr;
    if (sun)
        setIfValid(p, handles.inLightVec, sun->getDirection());
    setIfValid(p, handles.foamParams,
               Point4F(mOverallFoamOpacity, mFoamMaxDepth, mFoamAmbientLerp, mFoamRippleInfluence));
    setIfValid(p, handles.miscParams, Point4F(mFresnelBias, mFresnelPower, mClarity, mCustomFlag));

    // The sun's colour and brightness scale the three colour parts, never the power in w. A red of
    // 0.5 under a sun of red 0.8 and brightness 2 becomes 0.8. Emissive water, or a scene without
    // a sun, keeps the colour as set.
    Point4F specular(mSpecularColor.red, mSpecularColor.green, mSpecularColor.blue, mSpecularPower);
    if (!mEmissive && sun)
    {
        const ColorF& c = sun->getColor();
        const float b = sun->getBrightness();
        specular.x *= c.red * b;
        specular.y *= c.green * b;
        specular.z *= c.blue * b;
    }
    setIfValid(p, handles.specularParams, specular);
    setIfValid(p, handles.depthGradMax, mDepthGradientMax);
    setIfValid(p, handles.reflectivity, mReflectivity);
}

void WaterObject::bindWaterTextures(std::int32_t matIndex, std::uint32_t pass,
                                    const WaterShaderHandles& handles)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    // Sampler registers can differ from pass to pass, so they are asked for the current one. A
    // negative result means this pass doesn't sample the texture, and nothing is bound for it.
    const auto registerOf = [pass](MaterialParameterHandle* h)
    { return h ? h->getSamplerRegister(pass) : -1; };
    const auto bind = [&](MaterialParameterHandle* h, GFXTextureObject* texture)
    {
        const std::int32_t reg = registerOf(h);
        if (reg >= 0)
            device->bindTexture(static_cast<std::uint32_t>(reg), texture);
    };
    bind(handles.bumpMap, mRippleTex.getPointer());
    // Foam and depth gradient belong to the full surface material alone; the other three get just
    // the ripple texture and the sky slot.
    if (matIndex == WaterMat)
    {
        bind(handles.foamMap, mFoamTex.getPointer());
        bind(handles.depthGradMap, mDepthGradientTex.getPointer());
    }
    const std::int32_t skyReg = registerOf(handles.skyMap);
    CubemapData* cubemap = mCubemap.getPointer();
    // The two surface materials get the cubemap. In the remaining cases, underwater or with no
    // cubemap set, the slot is cleared so that a cubemap bound by an earlier draw doesn't show up
    // in this one.
    if ((matIndex == WaterMat || matIndex == BasicWaterMat) && cubemap)
    {
        if (skyReg >= 0)
            device->bindCubemap(static_cast<std::uint32_t>(skyReg), cubemap->mCubemap.getPointer());
    }
    else if (skyReg >= 0)
        device->bindCubemap(static_cast<std::uint32_t>(skyReg), nullptr);
}

void WaterObject::loadWaterTextures()
{
    loadWaterTexture(mRippleTex, mRippleTexName, "WaterObject::mRippleTex");
    loadWaterTexture(mDepthGradientTex, mDepthGradientTexName, "WaterObject::mDepthGradientTex");
    // The named texture exists once updateUnderwaterFog has registered it. If so, it must be
    // pointed at the newly loaded gradient, or users of the name would go on with the old one.
    if (mNamedDepthGradTex.isRegistered())
        mNamedDepthGradTex.setTexture(0, mDepthGradientTex.getPointer());
    loadWaterTexture(mFoamTex, mFoamTexName, "WaterObject::mFoamTex");
    // An empty name keeps the current cubemap, whereas a name that finds no CubemapData clears it.
    if (!mCubemapName.isEmpty())
        mCubemap = dynamic_cast<CubemapData*>(Sim::lookupObject(mCubemapName.c_str()));
    if (CubemapData* cubemap = mCubemap.getPointer())
        cubemap->createMap();
}

// ---- Underwater ---------------------------------------------------------------------

void WaterObject::updateUnderwaterFog(SceneRenderState* state)
{
    // Several bodies share one fog effect, so each must decide whether it may touch it. The
    // pointer is cached after the first successful lookup; until then the lookup is repeated on
    // each call.
    PostEffect* effect = mUnderwaterPostFx.getPointer();
    if (!effect)
    {
        effect = dynamic_cast<PostEffect*>(Sim::lookupObject("UnderwaterFogPostFx"));
        mUnderwaterPostFx = effect;
    }
    if (!effect)
        return;
    if (mBasicLighting)
    {
        effect->disable();
        return;
    }
    GameConnection* connection = GameConnection::getConnectionToServer();
    GameBase* camera = connection ? connection->getCameraObject() : nullptr;
    // Without a camera object there is no telling which water the viewer is in, so the effect
    // keeps its present state.
    if (!camera)
        return;
    SceneObject* inside = camera->getWaterObject();
    if (!inside)
    {
        effect->disable();
        return;
    }
    // The camera is inside another body, which drives the effect itself. Disabling it here would
    // undo that body's work, depending on which of the two was prepared last.
    if (inside != this)
        return;
    // The camera object can be in this water while the view point is still above it, and then
    // there must be no fog.
    if (!mUnderwater)
    {
        effect->disable();
        return;
    }
    effect->enable();
    effect->mOnThisFrame = true;
    // The gradient limit has to be in the fog data before the copy to the scene manager, which
    // would otherwise carry the old limit.
    mWaterFogData.depthGradMax = mDepthGradientMax;
    if (state && state->getSceneManager())
        state->getSceneManager()->getWaterFogData() = mWaterFogData;
    // Registration waits until the camera is first under water, and the texture is set on each
    // such frame so that the name follows mDepthGradientTex.
    if (!mNamedDepthGradTex.isRegistered())
        (void)mNamedDepthGradTex.registerName("waterDepthGradMap");
    mNamedDepthGradTex.setTexture(0, mDepthGradientTex.getPointer());
}

void WaterObject::drawUnderwaterOverlay()
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    // The projection is saved by hand and put back at the end, while the world matrix uses the
    // device's stack. With both set to identity, the corner positions below are already screen
    // coordinates from -1 to 1.
    const MatrixF savedProjection = device->getProjectionMatrix();
    device->pushWorldMatrix();
    device->setWorldMatrix(MatrixF(true));
    device->setProjectionMatrix(MatrixF(true));
    device->unbindShaders();
    if (mUnderwaterSB)
        device->setStateBlock(mUnderwaterSB);

    Point2I size(1, 1);
    if (GFXTarget* target = device->getActiveRenderTarget())
        size = target->getSize();
    // The floor of 1 keeps the corner offsets from dividing by zero when the target reports an
    // empty size.
    const float w = static_cast<float>(std::max(size.x, 1));
    const float h = static_cast<float>(std::max(size.y, 1));

    GFXVertexBufferRef vertices;
    vertices.allocPositionColor(device, 4, VolatileBuffer);
    // The layout has to match the position-and-colour vertices allocated above, as the locked
    // memory is written through this struct.
    struct OverlayVertex
    {
        float x, y, z;
        std::uint8_t color[4];
    };
    auto* out = vertices ? static_cast<OverlayVertex*>(vertices->lock(0, 4)) : nullptr;
    if (out)
    {
        // The swizzle reorders bytes in place, so it works on a copy; applied to mUnderwaterColor
        // itself it would change the colour again on each frame.
        ColorI deviceColor = mUnderwaterColor;
        GFXDevice::smGFXVertexColorSwizzle->applyInPlace(&deviceColor, 4);
        // The corners are shifted half a pixel left and up. The range from -1 to 1 is 2 units
        // wide, so on a target 800 wide half a pixel is 1 / 800, and the left and right edges lie
        // at -1.00125 and 0.99875.
        const float corners[4][2] = {{-1.0f - 1.0f / w, -1.0f + 1.0f / h},
                                     {-1.0f - 1.0f / w, 1.0f + 1.0f / h},
                                     {1.0f - 1.0f / w, 1.0f + 1.0f / h},
                                     {1.0f - 1.0f / w, -1.0f + 1.0f / h}};
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            out[i] = OverlayVertex{corners[i][0], corners[i][1], 0.0f, {}};
            std::memcpy(out[i].color, &deviceColor, 4);
        }
        vertices->unlock();
        device->bindVertexBuffer(vertices);
        // Four corners listed around the rectangle form a fan of two triangles, both starting from
        // the bottom left.
        device->drawPrimitive(GFXTriangleFan, 0, 2);
    }
    // This runs even when the vertex lock failed, because the matrices were changed before it.
    device->popWorldMatrix();
    device->setProjectionMatrix(savedProjection);
}

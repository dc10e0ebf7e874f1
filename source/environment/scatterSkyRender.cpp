// The scattering sky's drawing: the dome with its shader and constants,
// the night cube map, the moon sprite and the flare.
#include <algorithm>
#include <cmath>
#include <vector>

#include "console/console.h"
#include "console/sim/sim.h"
#include "environment/basicClouds.h"
#include "environment/scatterSky.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxStateBlockData.h"
#include "gfx/gfxVertexLayout.h"
#include "gfx/immediatePrim.h"
#include "gfx/sim/cubemapData.h"
#include "lighting/lightManager.h"
#include "materials/baseMatInstance.h"
#include "materials/materialSceneData.h"
#include "materials/shaderData.h"
#include "math/lazyMatrixSet.h"
#include "math/mPoint4.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace
{
/// The sky's far distance: the top of the atmosphere.
constexpr float kSkyFarDist = 6578000.0f;
} // namespace

void ScatterSky::prepareRender(SceneRenderState* state)
{
    RenderPassManager* pass = state ? state->getRenderPass() : nullptr;
    if (!pass || state->getScenePassType() > SPT_Reflect)
        return;
    DelegateRenderInst* sky = pass->allocObjectInst();
    sky->setType(RenderPassManager::RIT_Sky);
    sky->primaryKey = 10;
    sky->secondaryKey = 0;
    sky->objectIndex = -1;
    sky->renderDelegate = RenderDelegate::fromMethod<&ScatterSky::renderSky>(this);
    pass->addInst(sky);

    GFXDevice* device = GFXDevice::get();
    const ViewFrustum& frustum = state->getCameraFrustum();
    const Point3F camera = frustum.getPosition();
    if (mFlareData && mNightInterp != 1.0f)
    {
        mFlareState.scale = mFlareScale;
        mFlareState.fullBrightness = mBrightness;
        mFlareState.lightInfo = mLight;
        Point3F forward;
        mLight->getTransform().getColumn(1, forward);
        const Point3F at = camera - forward * (frustum.getFarDist() * 0.9f);
        MatrixF lightMat(true);
        lightMat.setPosition(at);
        mFlareState.lightMat = lightMat;
        const float screenScale = state->getWorldToScreenScale().y;
        const float viewportHeight = device ? float(device->getViewport().extent.y) : 0.0f;
        mFlareState.worldRadius =
            screenScale > 0.0f ? (at - camera).length() * (viewportHeight * 0.5f * 0.5f) / screenScale : 0.0f;
        mFlareData->prepareRender(state, &mFlareState);
    }
    if (mNightInterp > 0.0f && mMoonEnabled && mMoonMatInst && device)
    {
        mMatrixSet->setSceneMatrices(device->getWorldMatrix(), device->getProjectionMatrix());
        mMatrixSet->setObjectToWorld(device->getWorldMatrix());
        DelegateRenderInst* moon = pass->allocObjectInst();
        moon->setType(RenderPassManager::RIT_Sky);
        moon->primaryKey = 5;
        moon->secondaryKey = 0;
        moon->objectIndex = -1;
        moon->renderDelegate = RenderDelegate::fromMethod<&ScatterSky::renderMoon>(this);
        pass->addInst(moon);
    }
}

bool ScatterSky::initShader()
{
    auto* data = dynamic_cast<ShaderData*>(Sim::lookupObject("ScatterSkyShaderData"));
    if (!data)
    {
        if (!mReportedNoShaderData)
            Con::warnLine("ScatterSky::_initShader - failed to locate shader ScatterSkyShaderData!");
        mReportedNoShaderData = true;
        return false;
    }
    Vector<ShaderMacro> macros;
    if (mColorizeAmount != 0.0f)
        macros.push_back(ShaderMacro{String("USE_COLORIZE"), String()});
    GFXShader* shader = data->getShader(macros);
    if (!shader)
        return false;
    mShader = shader;
    GFXDevice* device = GFXDevice::get();
    if (!mStateBlock)
    {
        auto* blockData = dynamic_cast<GFXStateBlockData*>(Sim::lookupObject("ScatterSkySBData"));
        if (blockData && device)
        {
            mStateBlockSpec = blockData->getState();
            mStateBlock = device->acquireStateBlock(mStateBlockSpec);
        }
        else if (!blockData && !mReportedNoStateBlock)
        {
            Con::warnLine("ScatterSky::_initShader - failed to locate ScatterSkySBData!");
            mReportedNoStateBlock = true;
        }
    }
    if (!mStateBlock)
        return false;
    mShaderConsts = shader->allocConstBuffer();
    mModelViewSC = shader->getShaderConstHandle("$modelView");
    mMiscSC = shader->getShaderConstHandle("$misc");
    mSphereRadiiSC = shader->getShaderConstHandle("$sphereRadii");
    mScatteringCoeffsSC = shader->getShaderConstHandle("$scatteringCoeffs");
    mCamPosSC = shader->getShaderConstHandle("$camPos");
    mLightDirSC = shader->getShaderConstHandle("$lightDir");
    mSunDirSC = shader->getShaderConstHandle("$sunDir");
    mNightColorSC = shader->getShaderConstHandle("$nightColor");
    mInvWavelengthSC = shader->getShaderConstHandle("$invWaveLength");
    mNightInterpSC = shader->getShaderConstHandle("$nightInterpAndExposure");
    mUseCubemapSC = shader->getShaderConstHandle("$useCubemap");
    mColorizeSC = shader->getShaderConstHandle("$colorize");
    return true;
}

void ScatterSky::initSkyMesh()
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    // The cloud dome's grid at height 4, pushed out onto a sphere.
    std::vector<float> dome(std::size_t(VertexCount) * 5);
    BasicClouds::fillDome(4.0f, dome.data());
    mVertexBuffer.set(device, VertexCount, GFXVertexLayout::getPosVertex(), sizeof(Point3F), StaticBuffer);
    auto* out = mVertexBuffer ? static_cast<Point3F*>(mVertexBuffer->lock(0, VertexCount)) : nullptr;
    if (!out)
        return;
    for (std::uint32_t i = 0; i < VertexCount; ++i)
    {
        Point3F point(dome[i * 5], dome[i * 5 + 1], dome[i * 5 + 2]);
        point.normalizeSafe();
        out[i] = point * 200000.0f;
    }
    mVertexBuffer->unlock();
    mPrimitiveBuffer.set(device, TriangleCount * 3, TriangleCount, StaticBuffer, "");
    std::uint16_t* index = mPrimitiveBuffer ? mPrimitiveBuffer->lock(0, TriangleCount * 3) : nullptr;
    if (!index)
        return;
    BasicClouds::fillDomeIndices(index);
    mPrimitiveBuffer->unlock();
}

void ScatterSky::renderSky(DelegateRenderInst*, SceneRenderState* state, BaseMatInstance* overrideMat)
{
    GFXDevice* device = GFXDevice::get();
    if (overrideMat || !device || !state)
        return;
    if (!mShader && !initShader())
        return;
    if (!mVertexBuffer || !mPrimitiveBuffer)
        initSkyMesh();
    if (!mVertexBuffer || !mPrimitiveBuffer)
        return;

    const RectI savedViewport = device->getViewport();
    const MatrixF savedProjection = device->getProjectionMatrix();
    const MatrixF savedView = device->getViewMatrix();
    device->pushWorldMatrix();

    device->bindShader(mShader.getPointer());
    device->setShaderConstBuffer(mShaderConsts.getPointer());

    const Point4F sphereRadii(mOuterRadius, mOuterRadius * mOuterRadius, mInnerRadius,
                              mInnerRadius * mInnerRadius);
    const Point4F scatteringCoeffs(mSkyBrightness * mRayleighScattering, mRayleigh4Pi,
                                   mSkyBrightness * mMieCoefficient, mMie4Pi);
    const Point4F invWavelength(1.0f / mWavelength4[0], 1.0f / mWavelength4[1], 1.0f / mWavelength4[2], 1.0f);
    const Point3F camPos(0.0f, 0.0f, 1.0f);
    const Point4F misc(1.0f, 1.0f, mRadiusScale, mRadiusScale / mRayleighScaleDepth);

    ViewFrustum frustum = state->getCameraFrustum();
    frustum.setNearFarDist(frustum.getNearDist(), kSkyFarDist);
    MatrixF skyProjection;
    frustum.getProjectionMatrix(skyProjection, true);

    const Point3F camera = state->getCameraFrustum().getPosition();
    MatrixF follow(true);
    follow.setPosition(Point3F(camera.x, camera.y, camera.z - mZOffset));
    device->multiplyWorldMatrix(follow);
    MatrixF modelView = skyProjection;
    modelView.mul(device->getViewMatrix());
    modelView.mul(device->getWorldMatrix());

    GFXShaderConstBuffer* consts = mShaderConsts.getPointer();
    const auto has = [consts](GFXShaderConstHandle* handle) { return consts && handle && handle->isValid(); };
    if (has(mModelViewSC))
        consts->set(mModelViewSC, modelView, GFXSCT_Float4x4);
    if (has(mMiscSC))
        consts->set(mMiscSC, misc);
    if (has(mSphereRadiiSC))
        consts->set(mSphereRadiiSC, sphereRadii);
    if (has(mScatteringCoeffsSC))
        consts->set(mScatteringCoeffsSC, scatteringCoeffs);
    if (has(mCamPosSC))
        consts->set(mCamPosSC, camPos);
    if (has(mLightDirSC))
        consts->set(mLightDirSC, mLightDir);
    if (has(mSunDirSC))
        consts->set(mSunDirSC, mSunDir);
    if (has(mNightColorSC))
        consts->set(mNightColorSC, mNightColor);
    if (has(mInvWavelengthSC))
        consts->set(mInvWavelengthSC, invWavelength);
    if (has(mNightInterpSC))
        consts->set(mNightInterpSC, Point2F(mExposure, mNightInterp));
    if (has(mColorizeSC))
        consts->set(mColorizeSC, ColorF(mColorize.red * mColorizeAmount, mColorize.green * mColorizeAmount,
                                        mColorize.blue * mColorizeAmount, mColorize.alpha * mColorizeAmount));

    if (GFXDevice::smWireframe)
    {
        GFXStateBlockSpec wireframe = mStateBlockSpec;
        wireframe.fillMode = GFXFillWireframe;
        GFXStateBlockRef block = device->acquireStateBlock(wireframe);
        if (block)
            device->setStateBlock(block.getPointer());
    }
    else
        device->setStateBlock(mStateBlock.getPointer());

    if (mUseNightCubemap && mNightCubemapData)
    {
        if (has(mUseCubemapSC))
            consts->set(mUseCubemapSC, 1.0f);
        if (!mNightCubemapData->mCubemap)
            mNightCubemapData->createMap();
        device->bindCubemap(0, mNightCubemapData->mCubemap.getPointer());
    }
    else
    {
        device->bindCubemap(0, nullptr);
        if (has(mUseCubemapSC))
            consts->set(mUseCubemapSC, 0.0f);
    }

    device->bindPrimitiveBuffer(mPrimitiveBuffer.getPointer());
    device->bindVertexBuffer(mVertexBuffer.getPointer());
    device->drawIndexedPrimitive(GFXTriangleList, 0, 0, VertexCount, 0, TriangleCount);

    device->popWorldMatrix();
    device->setViewMatrix(savedView);
    device->setProjectionMatrix(savedProjection);
    device->setViewport(savedViewport);
}

void ScatterSky::renderMoon(DelegateRenderInst*, SceneRenderState* state, BaseMatInstance*)
{
    GFXDevice* device = GFXDevice::get();
    if (!mMoonMatInst || !device || !state)
        return;
    const ViewFrustum& frustum = state->getCameraFrustum();
    const Point3F camera = frustum.getPosition();
    const Point3F at = camera - mMoonLightDir * (frustum.getFarDist() * 0.9f);
    const float screenScale = state->getWorldToScreenScale().y;
    const float h = screenScale > 0.0f ? float(device->getViewport().extent.y) * mMoonScale * 0.5f *
                                             (at - camera).length() / screenScale
                                       : 0.0f;

    mMatrixSet->restoreSceneMatrices();
    if (state->isReflectPass() && state->getSceneManager())
        mMatrixSet->setSceneCameraToScreen(state->getSceneManager()->getNonClipProjection());
    mMatrixSet->setObjectToWorld(MatrixF(true));

    Point3F right, up;
    state->getCameraFrustum().getTransform().getColumn(0, right);
    state->getCameraFrustum().getTransform().getColumn(2, up);
    struct MoonCorner
    {
        float x, z, u, v;
    };
    static constexpr MoonCorner kMoonCorners[4] = {{-1.0f, -1.0f, 0.0f, 0.0f},
                                                   {-1.0f, 1.0f, 0.0f, 1.0f},
                                                   {1.0f, 1.0f, 1.0f, 1.0f},
                                                   {1.0f, -1.0f, 1.0f, 0.0f}};
    const auto alpha = static_cast<std::uint8_t>(std::clamp(mNightInterp * 255.0f + 0.5f, 0.0f, 255.0f));

    GFXVertexBufferRef vertices;
    vertices.allocPosColorTexVertexBuffer(device, 4, VolatileBuffer);
    auto* out = vertices ? static_cast<ImmediatePrimVertex*>(vertices->lock(0, 4)) : nullptr;
    if (!out)
        return;
    for (std::size_t i = 0; i < 4; ++i)
    {
        const Point3F p = at + right * (kMoonCorners[i].x * h) + up * (kMoonCorners[i].z * h);
        out[i].x = p.x;
        out[i].y = p.y;
        out[i].z = p.z;
        out[i].color[0] = 255;
        out[i].color[1] = 255;
        out[i].color[2] = 255;
        out[i].color[3] = alpha;
        out[i].u = kMoonCorners[i].u;
        out[i].v = kMoonCorners[i].v;
    }
    vertices->unlock();

    static const MatrixF sMoonIdentity(true);
    MaterialSceneData sceneData;
    sceneData.objectToWorld = &sMoonIdentity;
    sceneData.visibility = 1.0f;
    sceneData.wireframe = GFXDevice::smWireframe;
    while (mMoonMatInst->nextPass(state, sceneData))
    {
        mMoonMatInst->applyTransforms(*mMatrixSet, state);
        mMoonMatInst->applySceneInfo(state, sceneData);
        mMoonMatInst->applyBuffers(&vertices, nullptr);
        device->drawPrimitive(GFXTriangleFan, 0, 2);
    }
}

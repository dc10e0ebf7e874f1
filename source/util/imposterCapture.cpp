// Rendering a shape's views over black and white into textures and turning
// them into imposter images, and the material variants those renders use.
#include "util/imposterCapture.h"

#include <numbers>

#include "console/console.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureProfile.h"
#include "materials/baseMaterialDefinition.h"
#include "materials/customMaterialDefinition.h"
#include "materials/materialFeatureData.h"
#include "renderInstance/renderMeshMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "ts/tsShapeInstance.h"
#include "util/imposterCompose.h"

namespace
{
// The device's clear flags: colour target, depth buffer and stencil.
constexpr std::uint32_t kImposterClearAll = 1 | 2 | 4;

String imposterTextureDescription(std::int32_t line)
{
    return String::format("%s() - (line %d)", "ImposterCapture::begin", static_cast<int>(line));
}

/// Capture variants shade forward; the normal variant keeps writing normals.
void imposterStageFeatures(ProcessedMaterial*, std::uint32_t, MaterialFeatureData& data,
                           const MaterialFeatureSet& requested)
{
    if (requested.hasFeature(MFT_NormalsOut))
        data.features.setFeature(MFT_NormalsOut, true);
    data.features.setFeature(MFT_ForwardShading, true);
}

void imposterAddFeatures(BaseMatInstance* variant, const MaterialFeatureSet& features,
                         const GFXVertexLayout* layout)
{
    // The delegate is in place before init is called, so any stage features that init works out
    // already pass through imposterStageFeatures.
    variant->featuresDelegate() = MaterialFeaturesDelegate(&imposterStageFeatures);
    variant->init(features, layout);
}

// The mesh bin's overrides while the colour and the normal pictures render.
BaseMatInstance* imposterDiffuseMaterial(BaseMatInstance* inst)
{
    // A null instance gives null. For a custom material there is a hook, but init has made no
    // variant for it.
    ImposterCaptureMaterialHook* hook = ImposterCaptureMaterialHook::getOrCreate(inst);
    return hook ? hook->getDiffuseMat() : nullptr;
}

BaseMatInstance* imposterNormalMaterial(BaseMatInstance* inst)
{
    ImposterCaptureMaterialHook* hook = ImposterCaptureMaterialHook::getOrCreate(inst);
    return hook ? hook->getNormalMat() : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------
// Material variants

const MatInstanceHookKind ImposterCaptureMaterialHook::Type("ImposterCapture");

ImposterCaptureMaterialHook::~ImposterCaptureMaterialHook() = default;

// The variants are built once per material instance and then found again through its hook, so
// later captures reuse them. The cast relies on this class alone being attached under Type.
ImposterCaptureMaterialHook* ImposterCaptureMaterialHook::getOrCreate(BaseMatInstance* inst)
{
    if (!inst)
        return nullptr;
    auto* hook = static_cast<ImposterCaptureMaterialHook*>(inst->getHook(Type));
    if (!hook)
    {
        hook = new ImposterCaptureMaterialHook();
        hook->init(inst);
        // Attached even when init made no variants, so a custom material is not tried again on
        // each render.
        inst->attachHook(hook);
    }
    return hook;
}

void ImposterCaptureMaterialHook::init(BaseMatInstance* inst)
{
    BaseMaterialDefinition* material = inst->getMaterial();
    // Custom materials bring their own shaders: there is nothing to generate.
    if (!material || dynamic_cast<CustomMaterial*>(material))
        return;

    MaterialFeatureSet features;
    for (const MaterialFeatureType* type :
         {&MFT_VertTransform, &MFT_DiffuseMap, &MFT_OverlayMap, &MFT_DetailMap, &MFT_DiffuseColor,
          &MFT_AlphaTest, &MFT_IsTranslucent})
        features.setFeature(*type, true);
    mDiffuseMatInst.reset(material->createMatInstance());
    if (mDiffuseMatInst)
        imposterAddFeatures(mDiffuseMatInst.get(), features, inst->getVertexLayout());

    // The set still holds the seven features of the diffuse variant, and the normal variant adds
    // four more to them. The diffuse variant must be initialised before this point, or it would
    // write normals too.
    for (const MaterialFeatureType* type : {&MFT_IsDXTnm, &MFT_NormalMap, &MFT_NormalsOut, &MFT_AccuMap})
        features.setFeature(*type, true);
    mNormalMatInst.reset(material->createMatInstance());
    if (mNormalMatInst)
        imposterAddFeatures(mNormalMatInst.get(), features, inst->getVertexLayout());
}

// ---------------------------------------------------------------------------
// Capture

ImposterCapture::ImposterCapture() = default;

ImposterCapture::~ImposterCapture()
{
    end();
}

// Sets up what the following capture calls share: textures, bitmaps, projection, render pass and
// target. The shape instance is kept by pointer and must outlive the capture. After a failure
// nothing is left set up, and the caller has no need to call end.
bool ImposterCapture::begin(TSShapeInstance* shapeInstance, std::int32_t detailLevel, std::int32_t dim,
                            float radius, const Point3F& center)
{
    // Ends any earlier capture first, so begin may be called again without end; that also holds
    // when the new arguments are then refused.
    end();
    GFXDevice* device = GFXDevice::get();
    if (!device || !gClientSceneGraph)
    {
        Con::errorLine("ImposterCapture::begin - no graphics device or client scene");
        return false;
    }
    // Written as a negated comparison so that a NaN radius is refused along with zero and negative
    // ones.
    if (!shapeInstance || dim <= 0 || dim > MaxDim || !(radius > 0.0f))
    {
        Con::errorLine("ImposterCapture::begin - bad shape, size %d or radius %g", static_cast<int>(dim),
                       double(radius));
        return false;
    }
    mDetailLevel = detailLevel;
    mDim = dim;
    mRadius = radius;
    mCenter = center;

    const auto side = static_cast<std::uint32_t>(dim);
    mBlackTex = GFXTexHandle(side, side, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile,
                             imposterTextureDescription(375));
    mWhiteTex = GFXTexHandle(side, side, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile,
                             imposterTextureDescription(376));
    mNormalTex = GFXTexHandle(side, side, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile,
                              imposterTextureDescription(377));
    mDepthBuffer =
        GFXTexHandle(side, side, GFXFormatD24S8, &GFXDefaultZTargetProfile, imposterTextureDescription(378));
    mBlackBmp = std::make_unique<GBitmap>(side, side, false, GFXFormatR8G8B8);
    mWhiteBmp = std::make_unique<GBitmap>(side, side, false, GFXFormatR8G8B8);

    device->setViewport(RectI(0, 0, dim, dim));
    // With the device's axis rotation, as every orthographic view of the
    // scene: the camera's forward axis is the depth, so the shape 10 radii
    // ahead of it lies between the near and far planes.
    device->setOrtho(-radius, radius, -radius, radius, 1.0f, 20.0f * radius, true);

    mRenderPass = std::make_unique<RenderPassManager>();
    // capture needs the bin later to switch its material override, so the pointer is kept beside
    // the pass that it is added to.
    mRenderPass->assignName("DiffuseRenderPass");
    mMeshRenderBin = new RenderMeshMgr();
    mRenderPass->addManager(mMeshRenderBin);
    // The camera view is read from the device, so the viewport and the projection have to be set
    // before this.
    mState = std::make_unique<SceneRenderState>(gClientSceneGraph, SPT_Diffuse,
                                                SceneCameraView::fromDeviceState(), mRenderPass.get(), false);

    // Pushed only if there is a target to come back to. The flag tells end whether a pop is due,
    // which keeps pushes and pops in balance.
    if (device->getActiveRenderTarget())
    {
        device->pushActiveRenderTarget();
        mTargetPushed = true;
    }
    mRenderTarget = device->allocTextureTarget();
    if (mRenderTarget.isNull() || mBlackTex.isNull() || mWhiteTex.isNull() || mNormalTex.isNull() ||
        mDepthBuffer.isNull())
    {
        Con::errorLine("ImposterCapture::begin - could not make the render targets");
        end();
        return false;
    }
    // Set last, once nothing can fail any more; until then the pointer is null from the call of
    // end above.
    mShapeInstance = shapeInstance;
    return true;
}

// Makes one colour and one normal picture of the shape for the given rotation. Both outputs are
// emptied first and filled only at the end, so a false return leaves them null and not holding an
// earlier view.
bool ImposterCapture::capture(const MatrixF& rotation, std::unique_ptr<GBitmap>& imageBitmap,
                              std::unique_ptr<GBitmap>& normalBitmap)
{
    imageBitmap.reset();
    normalBitmap.reset();
    GFXDevice* device = GFXDevice::get();
    if (!isCapturing() || !device)
        return false;
    const auto side = static_cast<std::uint32_t>(mDim);
    auto image = std::make_unique<GBitmap>(side, side, false, GFXFormatR8G8B8A8);
    auto normals = std::make_unique<GBitmap>(side, side, false, GFXFormatR8G8B8A8);

    // The shape's centre moves to the origin before the rotation applies, so the shape turns about
    // its own centre and stays in the middle of the picture. A centre of (0, 0, 1) lands on the
    // origin whatever the rotation.
    MatrixF toCenter(true);
    toCenter.setPosition(-mCenter);
    device->setWorldMatrix(rotation * toCenter);

    // The camera stands 10 radii below the centred shape and looks up the
    // z axis at it, its right along -x and its up along y: each picture is
    // the shape seen from the side that its rotation turns downwards.
    constexpr float pi = std::numbers::pi_v<float>;
    // With a radius of 2 the camera stands at z = -20 and the shape lies 18 to 22 units ahead of
    // it, inside the near and far planes at 1 and 40.
    const MatrixF camera(Point3F(pi / 2.0f, 0.0f, pi), Point3F(0.0f, 0.0f, -10.0f * mRadius));
    mWorldToCamera = camera;
    mWorldToCamera.inverse();
    LazyMatrixSet& matrices = mRenderPass->getMatrixSet();
    // The projection is read back from the device, so between begin and capture nothing else may
    // change it.
    matrices.setSceneMatrices(mWorldToCamera, device->getProjectionMatrix());
    matrices.restoreSceneMatrices();

    using Override = RenderBinManager::MaterialOverride;
    // Black and white views must use the same material and differ in background alone. A solid
    // pixel then looks the same in both, an empty one is 0 in one and 255 in the other, and a
    // partly covered one lies between: the two pictures together tell the coverage.
    mMeshRenderBin->materialOverride = Override(&imposterDiffuseMaterial);
    renderToTexture(mBlackTex, mBlackBmp.get(), ColorI(0, 0, 0, 0));
    renderToTexture(mWhiteTex, mWhiteBmp.get(), ColorI(255, 255, 255, 255));
    mMeshRenderBin->materialOverride = Override(&imposterNormalMaterial);
    renderToTexture(mNormalTex, normals.get(), ColorI(0, 0, 0, 0));
    // The bin outlives this call, so the override is cleared and not left on the normal material.
    mMeshRenderBin->materialOverride = Override();

    GBitmap composed(side, side, false, GFXFormatR8G8B8A8);
    // edgeFill reads the finished result of compose and writes to a second bitmap, hence the order
    // and the temporary. The normal picture is changed in place.
    ImposterCompose::compose(*mBlackBmp, *mWhiteBmp, composed);
    ImposterCompose::edgeFill(composed, *image);
    ImposterCompose::moveBlueToAlpha(*normals);
    imageBitmap = std::move(image);
    normalBitmap = std::move(normals);
    return true;
}

// One target and one depth buffer serve all three pictures; only the colour texture is exchanged.
// The clear therefore covers depth as well, or the shape from the previous picture would hide this
// one.
void ImposterCapture::renderToTexture(GFXTexHandle& texture, GBitmap* bitmap, const ColorI& color)
{
    GFXDevice* device = GFXDevice::get();
    mRenderTarget->attachTexture(GFXTextureTarget::Color0, texture);
    mRenderTarget->attachTexture(GFXTextureTarget::DepthStencil, mDepthBuffer);
    device->setActiveRenderTarget(mRenderTarget);
    device->clear(kImposterClearAll, color, 1.0f, 0);
    mShapeInstance->setCurrentDetail(mDetailLevel);
    mShapeInstance->render(mState.get(), mDetailLevel);
    // The shape's render call is given the state built on this pass; drawing the pass's bins is a
    // separate step and has to follow it.
    mRenderPass->renderBins(mState.get());
    // What was drawn reaches the texture only once the target resolves.
    mRenderTarget->resolve();
    if (!texture->copyToBitmap(bitmap))
        Con::errorLine("ImposterCapture::capture - could not read back the rendered view");
}

// Runs from begin, from its failure path and from the destructor, so each step must work on a
// capture that is half set up or already ended.
void ImposterCapture::end()
{
    if (mTargetPushed)
    {
        if (GFXDevice* device = GFXDevice::get())
            device->popActiveRenderTarget();
        // Cleared even when the device is gone, so a later end does not try the pop again.
        mTargetPushed = false;
    }
    // Without a target to return to, the device keeps ours current: it must
    // not point at the textures released below.
    if (!mRenderTarget.isNull())
    {
        mRenderTarget->attachTexture(GFXTextureTarget::Color0, nullptr);
        mRenderTarget->attachTexture(GFXTextureTarget::DepthStencil, nullptr);
    }
    mBlackTex = nullptr;
    mWhiteTex = nullptr;
    mNormalTex = nullptr;
    mDepthBuffer = nullptr;
    mRenderTarget = nullptr;
    // The state was built with a pointer to the render pass and so goes before it. The bin pointer
    // is only forgotten here, not deleted.
    mState.reset();
    mMeshRenderBin = nullptr;
    mRenderPass.reset();
    mBlackBmp.reset();
    mWhiteBmp.reset();
    mShapeInstance = nullptr;
}

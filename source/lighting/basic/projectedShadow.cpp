// Projected shadows: placing and clipping the decal, scoring, and rendering
// the shadow texture.
#include "lighting/basic/projectedShadow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxCardProfiler.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/gfxVertexLayout.h"
#include "lighting/basic/basicLightManager.h"
#include "lighting/lightManager.h"
#include "lighting/sceneLightQuery.h"
#include "lighting/shadowMap/shadowMatHook.h"
#include "materials/baseMatInstance.h"
#include "materials/customMaterialDefinition.h"
#include "materials/materialManager.h"
#include "materials/materialParameters.h"
#include "math/mSphere.h"
#include "math/mathUtils.h"
#include "math/viewFrustum.h"
#include "platform/platformTime.h"
#include "postFx/postEffect.h"
#include "qnr/decal/decalData.h"
#include "qnr/decal/decalManager.h"
#include "qnr/shapes/shapeBase.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"
#include "scene/sceneRenderState.h"
#include "ts/tsRenderState.h"

namespace
{
/// Per-component change beyond which the decal is clipped again.
constexpr float kChangeTolerance = 0.0001f;
/// Colour, depth and stencil.
constexpr std::uint32_t kClearAll = 7;
/// Flags of the shadow's decal: never expires, clipped, custom texture.
constexpr std::uint32_t kShadowDecalFlags = PermanentDecal | ClipDecal | CustomDecal;

// Render target, size kept, pooled.
GFXTexProfile BLProjectedShadowProfile("BLProjectedShadowProfile", GFXTexProfile::DiffuseMap,
                                       GFXTexProfile::KeepSize | GFXTexProfile::RenderTarget |
                                           GFXTexProfile::Pooled);
// Depth target, size kept, pooled: the depth buffer of the shadow render.
GFXTexProfile BLProjectedShadowZProfile("BLProjectedShadowZProfile", GFXTexProfile::DiffuseMap,
                                        GFXTexProfile::KeepSize | GFXTexProfile::DepthTarget |
                                            GFXTexProfile::Pooled);

// Each axis is compared by itself, so a change of 0.00009 on all three at once still counts as
// equal.
bool differs(const Point3F& a, const Point3F& b)
{
    return std::fabs(a.x - b.x) > kChangeTolerance || std::fabs(a.y - b.y) > kChangeTolerance ||
           std::fabs(a.z - b.z) > kChangeTolerance;
}

/// The decal's size on screen in this render.
float decalPixelSize(const DecalInstance& decal, const SceneRenderState& state)
{
    // The viewport's height goes together with the vertical scale, so the result is in pixels of
    // this view.
    return decal.calcPixelSize(std::uint32_t(state.getCameraState().getViewport().extent.y),
                               state.getCameraTransform().getPosition(), state.getWorldToScreenScale().y);
}

/// The "BL_ProjectedShadowRPM" render pass, looked up again while missing.
RenderPassManager* shadowRenderPass()
{
    static SimObjectPtr<RenderPassManager> sPass;
    // The pointer becomes null when the object is deleted, which makes the next call search again.
    // An object of that name but another class gives null too.
    if (!sPass)
        sPass = dynamic_cast<RenderPassManager*>(Sim::lookupObject("BL_ProjectedShadowRPM"));
    return sPass;
}

/// The "BL_ShadowFilterPostFx" effect, looked up again while missing.
PostEffect* shadowFilter()
{
    static SimObjectPtr<PostEffect> sFilter;
    if (!sFilter)
        sFilter = dynamic_cast<PostEffect*>(Sim::lookupObject("BL_ShadowFilterPostFx"));
    return sFilter;
}

/// Light space looks along the forward axis.
const MatrixF& lightSpaceRotation()
{
    static const MatrixF sRotation(Point3F(0.0f, -std::numbers::pi_v<float> / 2.0f, 0.0f));
    return sRotation;
}

/// The instance the decals of projected shadows draw with: of
/// "BL_ProjectedShadowMaterial", else of "WarningMaterial"; null when
/// neither exists.
BaseMatInstance* makeShadowMaterial()
{
    MaterialManager* materials = MaterialManager::get();
    if (!materials)
        return nullptr;
    // Static because the material instance is given its address and the layout has to outlive this
    // call. It is filled once, on first use.
    static GFXVertexLayout sLayout = []
    {
        GFXVertexLayout layout;
        layout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::TANGENT, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 0);
        return layout;
    }();
    // An object with the first name that is not a CustomMaterial also falls through to the warning
    // material.
    const char* name = dynamic_cast<CustomMaterial*>(Sim::lookupObject("BL_ProjectedShadowMaterial"))
                           ? "BL_ProjectedShadowMaterial"
                       : Sim::lookupObject("WarningMaterial") ? "WarningMaterial"
                                                              : nullptr;
    return name ? materials->instantiateMaterial(String(name), &sLayout) : nullptr;
}
} // namespace

// The parent must not be null. Its present scale and position are stored as the last known ones,
// so a first update at the same place sees neither a move nor a scaling, only a possible change of
// light. mShape stays null for a parent that is no ShapeBase, and the code then uses defaults.
ProjectedShadow::ProjectedShadow(SceneObject* parent)
    : mLastObjectScale(parent->getScale()), mLastObjectPosition(parent->getRenderPosition()),
      mDecalData(std::make_unique<DecalData>()), mParent(parent), mShape(dynamic_cast<ShapeBase*>(parent))
{
    mDecalData->skipVertexNormals = true;
    // The instance is owned by the decal data from here on. It may be null; then updatePlacement
    // sets no parameters and drawTexture draws nothing.
    mDecalData->materialInstance.reset(makeShadowMaterial());
}

ProjectedShadow::~ProjectedShadow()
{
    // The decal points at mDecalData and at the mShadowTexture member, both of which end with this
    // object, so it has to leave the manager before they are destroyed.
    if (mDecal && gDecalManager)
        gDecalManager->removeDecal(mDecal);
    mDecal = nullptr;
}

std::uint32_t ProjectedShadow::textureSizeFor(const ShapeBaseData* data)
{
    std::int64_t size =
        data ? data->shadowSize
             : std::int64_t(256.0f * Con::getVariableFloat("$pref::Shadows::textureScalar", 1.0f));
    // This limit stands when there is no device or card profiler to ask. An answer below 32 is
    // raised to 32.
    std::uint32_t largest = 4096;
    if (GFXDevice* device = GFXDevice::get())
        if (GFXCardProfiler* profiler = device->getCardProfiler())
            largest = std::max<std::uint32_t>(32, profiler->queryProfile(String("maxTextureSize"), 4096));
    // A size of 0 or less, or beyond the card's largest texture, would give
    // no texture at all: the first takes 32 texels, the second the largest.
    if (size <= 0)
        return 32;
    // The size is positive by now and no larger than the limit, so it fits the narrower type.
    const std::uint32_t clamped = std::uint32_t(std::min<std::int64_t>(size, largest));
    std::uint32_t power = 1;
    // Rounds up to a power of two: without a datablock, a scalar of 1.5 gives 256 * 1.5 = 384 and
    // so 512. The final minimum matters when the limit is no power of two: 2500 under a limit of
    // 3000 rounds up to 4096 and comes back as 3000.
    while (power < clamped)
        power <<= 1;
    return std::min(power, largest);
}

// Asked by updateDecal during placement and by the plug-in before drawing. It is more than a
// query: a faded-out or too small shadow also gives up its texture here. A parent outside a scene
// gives false but keeps the texture.
bool ProjectedShadow::isDrawable(const SceneRenderState* state)
{
    if (!mParent->getSceneManager())
        return false;
    if ((mShape && mShape->getFadeVal() < 0.0001f) || !mDecalData)
    {
        releaseTexture();
        return false;
    }
    // Without a decal or a render state there is no size on screen to judge, so the shadow passes.
    if (mDecal && state)
    {
        const float pixels = decalPixelSize(*mDecal, *state);
        if (pixels < mDecalData->fadeEndPixelSize)
        {
            releaseTexture();
            return false;
        }
    }
    return true;
}

// The first half of a frame's work: it places the decal, scores the shadow and sets the material
// parameters. mUpdateTexture carries the outcome to drawTexture, which does nothing while it is
// false.
void ProjectedShadow::updatePlacement(const SceneRenderState* state)
{
    mUpdateTexture = true;
    // Copied at each update so that changed settings take effect, and before updateDecal, because
    // isDrawable compares against the fade end size.
    mDecalData->fadeStartPixelSize = BasicLightManager::smFadeStartPixelSize;
    mDecalData->fadeEndPixelSize = BasicLightManager::smFadeEndPixelSize;
    if (!updateDecal(state))
    {
        releaseTexture();
        mUpdateTexture = false;
        return;
    }
    if (mDecal && state)
    {
        const float pixels = decalPixelSize(*mDecal, *state);
        const std::uint32_t sinceRender = Platform::getVirtualMilliseconds() - mLastRenderTime;
        // Size on screen plus whole seconds since the last successful render. A decal at exactly
        // the fade start size, last drawn 3500 ms ago, scores 1 + 3 = 4, so a small shadow that
        // has waited long can pass a large fresh one.
        mScore = pixels / mDecalData->fadeStartPixelSize + float(sinceRender / 1000);
    }
    if (BaseMatInstance* material = mDecalData->materialInstance.get())
    {
        MatInstParameters* parameters = material->getMaterialParameters();
        MaterialParameterHandle* casterPosition =
            material->getMaterialParameterHandle(String("$shadowCasterPosition"));
        MaterialParameterHandle* shadowLength = material->getMaterialParameterHandle(String("$shadowLength"));
        // A material without one of these parameters, such as the fallback one, skips it without
        // an error.
        if (parameters && casterPosition && casterPosition->isValid())
            parameters->set(casterPosition, mParent->getRenderPosition());
        if (parameters && shadowLength && shadowLength->isValid())
            parameters->set(shadowLength, mShadowLength * 0.25f);
    }
}

// Gathers the lights into one direction and fade, builds the light's view matrix, then makes or
// updates the decal and clips it when something changed. False means there is nothing to show, and
// updatePlacement then releases the texture.
bool ProjectedShadow::updateDecal(const SceneRenderState* state)
{
    if (!LightManager::findActive())
        return false;

    // The box centre under the render transform, its z axis upright.
    MatrixF upright = mParent->getRenderTransform();
    // With this column replaced, a box centre of (0, 0, 1) lands one unit above the object however
    // far the object is tilted.
    upright.setColumn(2, Point3F(0.0f, 0.0f, 1.0f));
    Point3F decalPos = mParent->getObjBox().getCenter();
    upright.mulP(decalPos);
    if (mDecal)
    {
        // The position is set before the test because the size on screen depends on it.
        mDecal->position = decalPos;
        // Leaving here keeps the remembered light, position and scale as they were, so movement
        // during a time of not being drawable still counts as a change afterwards.
        if (!isDrawable(state))
            return false;
    }

    SceneLightQuery query;
    query.initFromSphere(mParent->getWorldSphereCenter(), mParent->getWorldSphereRadius());
    // The array starts as all null, so the loop below can stop at the first empty entry.
    LightInfo* lights[4] = {};
    query.copyLights(lights, 4);
    const Point3F pos = mParent->getRenderPosition();
    Point3F lightDir(0.0f, 0.0f, 0.0f);
    float fade = 0.0f;
    for (LightInfo* light : lights)
    {
        if (!light)
            break;
        if (!light->getCastShadows())
            continue;
        // For a point light this runs from the light to the object; other types use their own
        // direction.
        const Point3F v =
            light->getType() == LightInfo::Point ? pos - light->getPosition() : light->getDirection();
        const float d2 = mDot(v, v);
        const float range = light->getRange().x;
        const float r2 = range * range;
        // A point light of range 10 at distance 5 has d2 = 25 and r2 = 100, so it weighs 0.75. The
        // lower limit keeps the direction of a light out of range from vanishing.
        const float weight = std::clamp(1.0f - d2 / r2, 0.00001f, 1.0f);
        // The strongest light decides the fade. A vector light gives the full 1. Others fade out
        // sooner than their weight does: range 10 at distance 5 gives 1 - 25 / 50 = 0.5, and at
        // distance 8 the value is negative and clamped to 0.00001.
        if (light->getType() == LightInfo::Vector)
            fade = std::max(fade, 1.0f);
        else
            fade = std::max(fade, std::clamp(1.0f - d2 / (r2 * 0.5f), 0.00001f, 1.0f));
        lightDir += v * weight;
    }
    // A shape that is fading out takes its shadow along.
    if (mShape)
        fade *= mShape->getFadeVal();
    // Weights go down to 0.00001, so even a faint direction counts; only
    // no direction at all means straight up.
    // (Point3F::length calls such short vectors 0.)
    if (const double length = std::sqrt(double(mDot(lightDir, lightDir))); length > 0.0)
        lightDir *= float(1.0 / length);
    else
        lightDir.set(0.0f, 0.0f, 1.0f);
    mLastFade = fade;
    // Tests whether a light was found, not whether one casts shadows. If none casts, the update
    // goes on with a fade of 0, which makes the decal's visibility 0.
    if (!lights[0])
        return false;

    // The comparisons come before the three assignments below, which overwrite the values compared
    // against.
    const bool lightChanged = differs(lightDir, mLastLightDir);
    const bool moved = differs(pos, mLastObjectPosition);
    const bool scaled = differs(mParent->getScale(), mLastObjectScale);
    mLastLightDir = lightDir;
    mLastObjectPosition = pos;
    mLastObjectScale = mParent->getScale();

    // The axis lightDir has least of; ties go to z over x and y, y over x.
    const Point3F absolute(std::fabs(lightDir.x), std::fabs(lightDir.y), std::fabs(lightDir.z));
    // The axis least aligned with the light keeps the cross product away from zero. Light straight
    // down, (0, 0, -1), has x and y tied at 0, and y is taken.
    std::uint32_t axis = 2;
    if (absolute.x < absolute.y && absolute.x < absolute.z)
        axis = 0;
    else if (absolute.y < absolute.z)
        axis = 1;
    Point3F t(0.0f, 0.0f, 0.0f);
    t[axis] = 1.0f;
    // For light straight down t is (0, 1, 0), so right is (-1, 0, 0), fwd is (0, 1, 0), and the
    // second cross product gives (-1, 0, 0) again. In general t is not perpendicular to the light,
    // which leaves right shorter than 1 and makes the normalizing necessary.
    Point3F right = mCross(t, lightDir);
    const Point3F fwd = mCross(lightDir, right);
    right = mCross(fwd, lightDir);
    right.normalizeSafe();

    // Built as the light's own placement in the world, looking along lightDir from behind the
    // object. Only the inverse at the end turns it into the world to light transform its name
    // promises, so the order of these steps matters.
    mWorldToLight.identity();
    lightDir.toMatrixAsForward(mWorldToLight);
    mWorldToLight.setPosition((pos + mParent->getObjBox().getCenter()) -
                              lightDir * (mRadius * smDepthAdjust + 0.001f));
    mWorldToLight.mul(lightSpaceRotation());
    mWorldToLight.inverse();

    Point3F extents = mParent->getObjBox().getExtents();
    const Point3F& scale = mParent->getScale();
    extents.set(extents.x * scale.x, extents.y * scale.y, extents.z * scale.z);
    // Half the diagonal of the scaled box, which is the sphere around it: extents of (2, 2, 1)
    // have length 3 and give 1.5.
    mRadius = extents.length() * 0.5f;
    const ShapeBaseData* data = mShape ? mShape->getShapeBaseData() : nullptr;
    if (data)
        mRadius *= data->shadowSphereAdjust;

    // The decal is made by the first update that gets this far and is reused after that. Its size,
    // normal and tangent are written again below.
    if (!mDecal)
    {
        if (!gDecalManager)
            return false;
        mDecal =
            gDecalManager->addDecal(decalPos, lightDir, right, mDecalData.get(), 1.0f, 0, kShadowDecalFlags);
        // A failed request leaves mDecal null, so the next update that gets here tries again.
        if (!mDecal)
            return false;
    }
    mDecal->visibility = fade;
    // The full width of the square that drawTexture renders, so the texture covers the decal
    // exactly.
    mDecal->size = mRadius * 2.0f;
    // The decal faces back towards the light.
    mDecal->normal = -lightDir;
    mDecal->tangent = -right;
    mDecal->position = decalPos;
    mDecal->dataBlock = mDecalData.get();

    // After a change the decal is clipped even out of view, so its geometry is right once it comes
    // into view. The view test below is for unchanged shadows only.
    const bool shouldClip = lightChanged || moved || scaled;
    if (state && !shouldClip)
    {
        // Nothing changed and nothing of it is in view.
        // The frustum brings its planes up to date as it tests.
        auto* scene = const_cast<SceneRenderState*>(state);
        // The test sphere's radius is the decal size squared, not the size.
        if (scene->getCullingFrustum().isSphereOutside(
                Sphere3F(mDecal->position, mDecal->size * mDecal->size)))
            return false;
    }

    // Without a datablock the distance is 10, so a parent with a z scale of 2 gets a length of 20.
    mShadowLength = (data ? data->shadowProjectionDistance : 10.0f) * mParent->getScale().z;
    const Point3F boxExtents = mParent->getObjBox().getExtents();
    // The second value is the mean half width of the box: extents of 2 by 4 give (2 + 4) * 0.25 =
    // 1.5.
    const Point2F clipParams(mShadowLength, (boxExtents.x + boxExtents.y) * 0.25f);
    // An unchanged decal keeps the geometry of its last clipping and counts as a success.
    const bool result = shouldClip ? gDecalManager->clipDecal(mDecal, nullptr, &clipParams) : true;
    // The fields above were written straight into the decal, so the manager has to be told, even
    // when no clipping took place.
    gDecalManager->notifyDecalModified(mDecal);
    return result;
}

BaseMatInstance* ProjectedShadow::shadowMaterialFor(BaseMatInstance* source)
{
    // Called through the delegate that renderToTexture sets, to put a shadow material in place of
    // the caster's own.
    return ShadowMaterialHook::shadowMaterialOf(source, ShadowType_Spot);
}

// The second half of a frame's work: it sets the light's view, has renderToTexture draw the
// caster, filters the result when near, restores the frustum and hands the texture to the decal.
// It relies on mRadius and mWorldToLight from the latest updateDecal.
void ProjectedShadow::drawTexture(float cameraDistance, const ShapeRenderState& shapeState)
{
    if (!mUpdateTexture)
        return;
    RenderPassManager* pass = shadowRenderPass();
    if (!pass)
    {
        Con::errorLine("ProjectedShadow::init() - 'BL_ProjectedShadowRPM' not initialized");
        return;
    }
    GFXDevice* device = GFXDevice::get();
    SceneRenderState* sceneState = shapeState.sceneState;
    if (!device || !sceneState || !mDecalData->materialInstance)
        return;

    GFXTransformGuard transforms;
    // setOrtho below replaces the frustum, so it is kept here and put back after the render and
    // the filter.
    const ViewFrustum savedFrustum = device->getFrustum();
    // A radius of 3 gives a view 6 units wide and high, the same as the decal's size.
    device->setOrtho(-mRadius, mRadius, -mRadius, mRadius, 0.001f, mRadius * 2.0f * smDepthAdjust, true);
    device->setWorldMatrix(mWorldToLight);
    const ShapeBaseData* data = mShape ? mShape->getShapeBaseData() : nullptr;
    const bool drawn = renderToTexture(pass, sceneState, data);
    if (drawn && cameraDistance < BasicLightManager::smProjectedShadowFilterDistance)
    {
        if (PostEffect* filter = shadowFilter())
        {
            // The filter hands back its output; one that drew elsewhere
            // leaves the shadow as it was rendered.
            GFXTexHandle filtered = mShadowTexture;
            filter->renderEffect(nullptr, filtered);
            if (filtered)
                mShadowTexture = filtered;
        }
        else
            Con::errorLine("ProjectedShadow::_renderToTexture() - 'BL_ShadowFilterPostFx' not found!");
    }
    // An orthographic frustum is set without the axis rotation.
    device->setFrustum(savedFrustum, !savedFrustum.isOrtho());
    // Tested after the frustum is back, so a failed render leaves the device as it was. The decal
    // and the render time then stay unchanged, and the score goes on rising.
    if (!drawn)
        return;

    mLastRenderTime = Platform::getVirtualMilliseconds();
    // The decal gets the address of the member, not of one texture, so a texture allocated later
    // reaches it as well. The member must therefore outlive the decal.
    if (mDecal)
        mDecal->customTexture = &mShadowTexture;
}

bool ProjectedShadow::renderToTexture(RenderPassManager* pass, SceneRenderState* sceneState,
                                      const ShapeBaseData* data)
{
    GFXDevice* device = GFXDevice::get();
    // Made when there is none, and again when the datablock's shadowSize is
    // not the width of the one held; a changed texture scalar waits for the
    // next texture. The depth buffer follows the texture held.
    if (!mShadowTexture.getPointer() || (data && data->shadowSize != mShadowTexture->getWidth()))
    {
        const std::uint32_t size = textureSizeFor(data);
        (void)mShadowTexture.allocate(size, size, GFXFormatR8G8B8A8, &PostFxTargetProfile,
                                      String("BLShadow"));
    }
    // A local handle, needed for this render only. Its size is read from the colour texture, since
    // both are attached to the same target.
    GFXTexHandle depth;
    if (mShadowTexture.getPointer())
        (void)depth.allocate(std::uint32_t(mShadowTexture->getWidth()), std::uint32_t(mShadowTexture->getHeight()),
                             GFXFormatD24S8, &BLProjectedShadowZProfile,
                             String("ProjectedShadow::_getDepthTarget()"));
    // Without its depth buffer the shadow would come out wrong.
    if (!mShadowTexture.getPointer() || !depth.getPointer())
        return false;

    // The checks that can fail come before this push. There is no return between here and the pop,
    // which keeps the device's target stack balanced.
    device->pushActiveRenderTarget();
    // The target is made once and reused, but its textures are attached each time, because the
    // depth buffer is new and the shadow texture may have been replaced.
    if (!mRenderTarget)
        mRenderTarget = device->allocTextureTarget();
    mRenderTarget->attachTexture(GFXTextureTarget::DepthStencil, depth.getPointer());
    mRenderTarget->attachTexture(GFXTextureTarget::Color0, mShadowTexture.getPointer());
    depth = nullptr;
    device->setActiveRenderTarget(mRenderTarget);
    // Clears to zero in all channels including alpha, so texels the caster does not cover stay
    // fully transparent. Depth starts at the far end, 1.
    device->clear(kClearAll, ColorI(0, 0, 0, 0), 1.0f, 0);

    SceneRenderState shadowState(sceneState->getSceneManager(), SPT_Shadow,
                                 SceneCameraView::fromDeviceState(sceneState->getCameraState().getViewport()),
                                 pass, true);
    // Set before prepareRender, so the caster's materials are already exchanged when it submits
    // its geometry.
    shadowState.getMaterialDelegate() =
        SceneRenderState::MatDelegate::fromMethod<&ProjectedShadow::shadowMaterialFor>(this);
    // These are the viewer's camera and scale, not the light's. The light's view comes from the
    // world matrix and orthographic frustum that drawTexture set on the device.
    shadowState.setCameraTransform(sceneState->getCameraTransform());
    shadowState.setWorldToScreenScale(sceneState->getWorldToScreenScale());
    // The caster has to be drawn whichever zones the viewer's camera can see.
    shadowState.getCullingContext().disableZoneCulling(true);
    // The parent alone is submitted, so other objects do not appear in its shadow texture.
    mParent->prepareRender(&shadowState);
    pass->renderBins(&shadowState);

    // The result is resolved into the texture while the target is still active, before the former
    // target returns.
    mRenderTarget->resolve();
    device->popActiveRenderTarget();
    return true;
}

// Shadow settings of lights, the base of the shadow map kinds, their pooled
// textures and the lighting shaders' constant handles.
#include "lighting/lightShadowMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "console/sim/sim.h"
#include "core/module.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxCardProfiler.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxOcclusionQuery.h"
#include "lighting/common/lightMapParams.h"
#include "lighting/shadowMap/cubeLightShadowMap.h"
#include "lighting/shadowMap/dualParaboloidLightShadowMap.h"
#include "lighting/shadowMap/pssmLightShadowMap.h"
#include "lighting/shadowMap/shadowMatHook.h"
#include "lighting/shadowMap/singleLightShadowMap.h"
#include "materials/baseMatInstance.h"
#include "materials/namedTexTarget.h"
#include "materials/shaderConstNames.h"
#include "math/mathUtils.h"
#include "math/viewFrustum.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"
#include "scene/sceneRenderState.h"

// Keeps a light's shadow settings, draws its shadow maps when they are due and hands their
// textures to the lighting shaders. ShadowMapParams hangs on the light as an extension record,
// fits its settings to the light's type and makes a static and a dynamic map on request.
// computePriority ranks a map and stores the screen size that pickTextureSize works from, and
// renderIfDue draws it. Two shared lists track the maps: all living ones, and those drawn since
// their textures were last dropped. LightShaderConstSet follows one shader and looks its handles
// up again when that shader reloads.
GFXTexProfile ShadowMapProfile("ShadowMapProfile", GFXTexProfile::DiffuseMap,
                               GFXTexProfile::RenderTarget | GFXTexProfile::KeepSize | GFXTexProfile::Pooled);
// Pooled, because prepareSquareTexture asks for a depth texture on each call and the map keeps
// none of its own.
GFXTexProfile ShadowMapZProfile("ShadowMapZProfile", GFXTexProfile::DiffuseMap,
                                GFXTexProfile::DepthTarget | GFXTexProfile::NoMips | GFXTexProfile::KeepSize |
                                    GFXTexProfile::Pooled);
GFXTexProfile ShadowMapTexProfile("ShadowMapTexProfile", GFXTexProfile::DiffuseMap,
                                  GFXTexProfile::Dynamic | GFXTexProfile::KeepSize);

// Scales the size wanted in pickTextureSize before it is rounded up to a power of two, so small
// changes can vanish: 1024 at 0.75 gives 768 and ends at 1024 again, while 0.5 gives 512.
float LightShadowMap::smShadowTexScalar = 1.0f;

namespace
{
// The constructor adds a map and the destructor removes it, so the pointers here are to living
// maps. The list is a function static so that it exists by the time the first map is made.
std::vector<LightShadowMap*>& shadowMapRegistry()
{
    static std::vector<LightShadowMap*> sMaps;
    return sMaps;
}

// Maps drawn since their textures were last dropped. renderIfDue adds a map, dropTextures takes it
// out; the list does not own them.
std::vector<LightShadowMap*>& shadowMapsInUse()
{
    static std::vector<LightShadowMap*> sMaps;
    return sMaps;
}

void eraseShadowMap(std::vector<LightShadowMap*>& list, LightShadowMap* map)
{
    std::erase(list, map);
}

/// A spot light's cone radius over its range.
float spotConeFactor(const LightInfo& light)
{
    // Half the outer angle, turned into radians: an outer angle of 60 degrees gives sin 30 = 0.5,
    // so a light with range 20 has a radius of 10 in computePriority.
    return std::sin(light.getOuterConeAngle() * 0.5f * std::numbers::pi_v<float> / 180.0f);
}
} // namespace

// Rounds up to a power of two: 300 becomes 512, while 0 and exact powers come back unchanged.
// Results stop at 2^31, the largest power that fits 32 bits.
std::uint32_t shadowSizePow2(std::uint32_t value)
{
    if (value == 0 || (value & (value - 1)) == 0)
        return value;
    // Counted in 64 bits because a value above 2^31 takes size to 2^32; in 32 bits the shift would
    // wrap to 0 and the loop would not end.
    std::uint64_t size = 1;
    while (size < value)
        size <<= 1;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0x80000000u));
}

// ---- ShadowMapParams -----------------------------------------------------------

ShadowMapParams::ShadowMapParams(LightInfo* light) : mLight(light)
{
    sanitize();
}

ShadowMapParams::~ShadowMapParams() = default;

LightInfoExKind ShadowMapParams::getKindStatic()
{
    // The name is looked up once and the number kept, since getParams asks for it on each call.
    static const LightInfoExKind sKind = LightInfoEx::kindOf("ShadowMapParams");
    return sKind;
}

// Brings the settings into the ranges that the light's type allows. The type is read at the time
// of the call, so a light whose type changes keeps the old shadowType until this runs again.
// Without a light the rules for a point light apply.
void ShadowMapParams::sanitize()
{
    const LightInfo::Type type = mLight ? mLight->getType() : LightInfo::Point;
    // Spot and vector lights have one shadow type each, so whatever was set is overwritten. A
    // point light keeps a choice that lies between ShadowType_Paraboloid and ShadowType_CubeMap,
    // which makes the order of those enumerators matter.
    if (type == LightInfo::Spot)
        shadowType = ShadowType_Spot;
    else if (type == LightInfo::Vector)
        shadowType = ShadowType_PSSM;
    else if (type == LightInfo::Point &&
             (shadowType < ShadowType_Paraboloid || shadowType > ShadowType_CubeMap))
        shadowType = ShadowType_DualParaboloidSinglePass;

    texSize = shadowSizePow2(texSize);
    // The largest texSize depends on the split count, so the splits are clamped first. For a
    // vector light a texSize of 3000 is rounded up to 4096, then held to 2048 with four splits, to
    // 1024 with three, and left at 4096 with one.
    std::uint32_t cap = 4096;
    if (type == LightInfo::Vector)
    {
        numSplits = std::clamp(numSplits, 1u, 4u);
        if (numSplits == 2 || numSplits == 4)
            cap = 2048;
        else if (numSplits == 3)
            cap = 1024;
    }
    else
        numSplits = 1;
    // The cap and the floor of 32 are powers of two themselves, so the rounded size stays one. A
    // texSize of 0 ends up as 32.
    texSize = std::max(std::min(texSize, cap), 32u);
}

// Makes the map on first request and keeps it in the slot, which owns it. Null means that the
// light is missing, casts no shadows or is of a type without a map.
LightShadowMap* ShadowMapParams::shadowMapFor(bool dynamic)
{
    std::unique_ptr<LightShadowMap>& slot = dynamic ? mDynamicMap : mStaticMap;
    // A map that exists is returned before the light is looked at, so later changes to the light's
    // type or to shadowType show only once the slot has been reset, as unpackUpdate does.
    if (slot)
        return slot.get();
    if (!mLight || !mLight->getCastShadows())
        return nullptr;
    switch (mLight->getType())
    {
    case LightInfo::Spot:
        slot = std::make_unique<SingleLightShadowMap>(mLight);
        break;
    case LightInfo::Vector:
        slot = std::make_unique<PSSMLightShadowMap>(mLight);
        break;
    case LightInfo::Point:
        if (shadowType == ShadowType_CubeMap)
            slot = std::make_unique<CubeLightShadowMap>(mLight);
        else if (shadowType == ShadowType_Paraboloid)
            slot = std::make_unique<ParaboloidLightShadowMap>(mLight);
        else
            slot = std::make_unique<DualParaboloidLightShadowMap>(mLight);
        break;
    // Ambient lights come here; the slot stays empty, so the next request runs through the same
    // tests.
    default:
        return nullptr;
    }
    slot->setDynamic(dynamic);
    return slot.get();
}

// The texture is loaded again only when its path differs from the cookie setting. After a failed
// load the handle is empty, so the next call tries again.
GFXTextureObject* ShadowMapParams::getCookieTex()
{
    if (cookie.isEmpty())
    {
        mCookieTex = nullptr;
        return nullptr;
    }
    if (mCookieTex && mCookieTex->mPath == cookie)
        return mCookieTex.getPointer();
    // A cookie that does not load leaves the handle empty.
    (void)mCookieTex.setFromFile(cookie, &GFXDefaultStaticDiffuseProfile, "ShadowMapParams::getCookieTex()");
    return mCookieTex.getPointer();
}

GFXCubemap* ShadowMapParams::cookieCubemap()
{
    if (cookie.isEmpty())
    {
        mCookieCubemap = nullptr;
        return nullptr;
    }
    if (mCookieCubemap && mCookieCubemap->getPath() == cookie)
        return mCookieCubemap.getPointer();
    // The old cubemap is released first, so that without a device, or when the new one cannot be
    // made, the answer is null and not the previous cookie.
    mCookieCubemap = nullptr;
    GFXDevice* device = GFXDevice::get();
    if (device && device->getTextureManager())
        mCookieCubemap = device->getTextureManager()->createCubemap(Quenor::Path(cookie));
    return mCookieCubemap.getPointer();
}

// Writes the fields in the order in which unpackUpdate reads them, with the type in 8 bits. A
// field added to one must be added at the same place in the other, or what follows in the stream
// is misread.
void ShadowMapParams::packUpdate(BitStream* stream) const
{
    // The settings written are the sanitized ones.
    const_cast<ShadowMapParams*>(this)->sanitize();
    stream->writeInt(static_cast<std::int32_t>(shadowType) & 0xff, 8);
    stream->write(attenuationRatio.x);
    stream->write(attenuationRatio.y);
    stream->write(attenuationRatio.z);
    stream->write(texSize);
    stream->writeString(cookie.c_str());
    stream->write(numSplits);
    stream->write(logWeight);
    stream->write(overDarkFactor.x);
    stream->write(overDarkFactor.y);
    stream->write(overDarkFactor.z);
    stream->write(overDarkFactor.w);
    stream->write(fadeStartDistance);
    stream->writeFlag(lastSplitTerrainOnly);
    stream->write(shadowDistance);
    stream->write(shadowSoftness);
}

void ShadowMapParams::unpackUpdate(BitStream* stream)
{
    const std::int32_t type = stream->readInt(8);
    // Everything is read into locals first, so a packet that breaks off or carries an unknown type
    // leaves the present settings and maps as they are.
    Point3F attenuation;
    std::uint32_t size = 0, splits = 0;
    float weight = 0.0f, fadeStart = 0.0f, distance = 0.0f, softness = 0.0f;
    Point4F overDark;
    char cookieText[256] = {};
    if (!stream->read(&attenuation.x) || !stream->read(&attenuation.y) || !stream->read(&attenuation.z) ||
        !stream->read(&size) || !stream->readString(cookieText) || !stream->read(&splits) ||
        !stream->read(&weight) || !stream->read(&overDark.x) || !stream->read(&overDark.y) ||
        !stream->read(&overDark.z) || !stream->read(&overDark.w) || !stream->read(&fadeStart))
        return;
    const bool terrainOnly = stream->readFlag();
    if (!stream->read(&distance) || !stream->read(&softness) || stream->hasError())
        return;
    // A type no kind of map answers to never reaches the tables indexed by it.
    if (type < 0 || type >= ShadowType_Count)
        return;

    // The old type is compared after sanitize, not with the raw value read: a packet that names a
    // cube map for a spot light is turned back to ShadowType_Spot, and the maps are kept.
    const ShadowType oldType = shadowType;
    shadowType = static_cast<ShadowType>(type);
    attenuationRatio = attenuation;
    texSize = size;
    cookie = cookieText;
    numSplits = splits;
    logWeight = weight;
    overDarkFactor = overDark;
    fadeStartDistance = fadeStart;
    lastSplitTerrainOnly = terrainOnly;
    shadowDistance = distance;
    shadowSoftness = softness;
    // What a packet says is held to what this light allows before it sizes a
    // texture or a split array: a texSize of 2^31 or seven splits would
    // otherwise reach the allocations as they came.
    sanitize();
    if (shadowType != oldType)
    {
        // Made again, of the new kind, on the next request.
        mStaticMap.reset();
        mDynamicMap.reset();
    }
}

// Kinds are numbered in the order they are first asked for and records
// travel in kind order, so every process takes this kind at start-up,
// ahead of the light-map record's.
namespace _ShadowMapParams
{
// If two processes numbered the kinds differently, one would read the shadow settings out of the
// bits of another record, since the records are written in kind order.
struct _ModuleInst final : Module
{
    const char* getName() const override { return "ShadowMapParams"; }
    void initialize() override
    {
        (void)ShadowMapParams::getKindStatic();
        (void)LightMapParams::getKindStatic();
    }
} gInstance;
} // namespace _ShadowMapParams

// ---- LightShadowMap: life ------------------------------------------------------

LightShadowMap::LightShadowMap(LightInfo* light)
    : mDebugTarget(std::make_unique<NamedTexTarget>()), mLight(light)
{
    // The signal keeps a delegate bound to this object, so the destructor has to remove the same
    // delegate before the object is gone.
    GFXTextureManager::getEventSignal().subscribe(
        GFXTextureManager::EventSignal::DelegateSig::fromMethod<&LightShadowMap::onTextureEvent>(this), 0.5f);
    // Without a device a map can still be made; beginTarget and the occlusion test check for the
    // missing target and query and do nothing.
    if (GFXDevice* device = GFXDevice::get())
    {
        mTarget = device->allocTextureTarget();
        mVizQuery = device->createOcclusionQuery();
    }
    shadowMapRegistry().push_back(this);
    mStaticRefreshTimer = PlatformTimer::create();
    mDynamicRefreshTimer = PlatformTimer::create();
}

LightShadowMap::~LightShadowMap()
{
    mTarget = nullptr;
    delete mVizQuery;
    // Clears the debug target and leaves the in-use list while the members are still alive; the
    // registry entry goes next.
    LightShadowMap::dropTextures();
    eraseShadowMap(shadowMapRegistry(), this);
    eraseShadowMap(shadowMapsInUse(), this);
    GFXTextureManager::getEventSignal().removeDelegate(
        GFXTextureManager::EventSignal::DelegateSig::fromMethod<&LightShadowMap::onTextureEvent>(this));
    mShadowMapDepth = nullptr;
    mShadowMapTex = nullptr;
}

const std::vector<LightShadowMap*>& LightShadowMap::getAllMaps()
{
    return shadowMapRegistry();
}

const std::vector<LightShadowMap*>& LightShadowMap::getUsedMaps()
{
    return shadowMapsInUse();
}

// The cast rests on the light's slot for this kind holding a ShadowMapParams. Null is a normal
// answer for a light without that record, and pickTextureSize and setupLightProjection fall back
// to 512 and 400.
ShadowMapParams* LightShadowMap::getParams() const
{
    return mLight ? static_cast<ShadowMapParams*>(mLight->getExtension(ShadowMapParams::getKindStatic()))
                  : nullptr;
}

// ---- LightShadowMap: refresh, priority, size -------------------------------------

void LightShadowMap::renderIfDue(RenderPassManager* pass, const SceneRenderState* diffuseState, bool dynamic)
{
    if (!mLight)
        return;
    // The static and the dynamic map wait for different intervals of the light. With a static
    // interval of 250 ms, a static map asked after 200 ms keeps its old picture and one asked
    // after 250 ms is drawn again.
    if (!dynamic &&
        mStaticRefreshTimer->getElapsedMs() < static_cast<std::uint32_t>(mLight->getStaticRefreshInterval()))
        return;
    if (dynamic && mDynamicRefreshTimer->getElapsedMs() <
                       static_cast<std::uint32_t>(mLight->getDynamicRefreshInterval()))
        return;
    mStaticRefreshTimer->reset();
    mDynamicRefreshTimer->reset();

    // The debug target lets go of the texture during the drawing, which may put a new one into
    // mShadowMapTex, and takes up whatever is there afterwards.
    mDebugTarget->setTexture(0, nullptr);
    drawShadow(pass, diffuseState);
    mDebugTarget->setTexture(0, mShadowMapTex.getPointer());
    // The simulation clock may still read 0: membership, not the time,
    // says whether the map is listed.
    std::vector<LightShadowMap*>& used = shadowMapsInUse();
    if (std::find(used.begin(), used.end(), this) == used.end())
        used.push_back(this);
    // computePriority measures a map's waiting time from this moment.
    mLastUpdate = Sim::getCurrentTime();
}

// Ranks the map by its size on screen and by how long ago it was drawn, weighted by the light's
// own priority. It has to run before pickTextureSize, which uses the screen size stored here, and
// it marks the map as recently wanted for dropStaleTextures.
void LightShadowMap::computePriority(const SceneRenderState* diffuseState, SimTime now)
{
    mLastCull = now;
    // A map that depends on the view covers the whole screen, so it gets full size and goes ahead
    // of the others.
    if (mIsViewDependent)
    {
        mLastScreenSize = 1.0f;
        mLastPriority = std::numeric_limits<float>::max();
        return;
    }
    const std::uint32_t elapsed = now - mLastUpdate;
    const float range = mLight->getRange().x;
    const Point3F camera = diffuseState->getCameraFrustum().getPosition();
    float dist = 0.0f;
    // A spot light is measured from its axis, not from its origin: the nearest point on the
    // segment from the light to its range, less the cone's radius. A camera beside the far end of
    // a long beam thus counts as near.
    if (mLight->getType() == LightInfo::Spot)
    {
        const Point3F start = mLight->getPosition();
        const Point3F end = start + mLight->getDirection() * range;
        Point3F nearest;
        MathUtils::closestPointOnSegment(nearest, start, end, camera);
        dist = (camera - nearest).length() - range * spotConeFactor(*mLight);
    }
    else
        dist = (camera - mLight->getPosition()).length() - std::max(range, 0.0f);
    // A camera inside the light's volume gives zero or less, and the division below needs a
    // positive distance. The negated test also catches NaN.
    if (!(dist > 0.0f))
        dist = 0.001f;
    const float viewportHeight = static_cast<float>(diffuseState->getCameraState().getViewport().extent.y);
    // A point light of range 10 seen from 30 units away has dist 20; with a screen scale and a
    // viewport height of 600 each, the size is 0.5.
    mLastScreenSize = viewportHeight > 0.0f
                          ? range / dist * diffuseState->getWorldToScreenScale().y / viewportHeight
                          : 0.0f;
    const float screen = mLastScreenSize * 50.0f;
    // The size counts squared and the wait in milliseconds: size 0.5 gives 25 * 25 = 625, and 200
    // ms since the last drawing make 825 for a light of priority 1. Small lights therefore still
    // get their turn after a while.
    mLastPriority = (screen * screen + static_cast<float>(elapsed)) * mLight->getPriority();
}

// Takes the light's texSize, shrinks it by the part of the screen the light covers, and holds the
// result between 16 and what the card allows. With texSize 1024, a screen size of 0.3 and a scalar
// of 1, floor gives 307, which is rounded up to 512.
std::uint32_t LightShadowMap::pickTextureSize(std::uint32_t scale) const
{
    const ShadowMapParams* params = getParams();
    const std::uint32_t texSize = params ? params->texSize : 512u;
    double base = texSize;
    if (!mIsViewDependent)
        base = std::floor(static_cast<double>(texSize) * std::min(mLastScreenSize, 1.0f));
    const double scaled = std::floor(base * static_cast<double>(smShadowTexScalar));
    // Bounded before the cast, because converting a double that does not fit 32 bits is undefined;
    // zero, negative and NaN values become 0 and end at the minimum of 16.
    std::uint32_t size = scaled >= 0x80000000u ? 0x80000000u
                         : scaled > 0.0        ? static_cast<std::uint32_t>(scaled)
                                               : 0u;
    size = shadowSizePow2(size);

    std::uint32_t maximum = 2048;
    if (GFXDevice* device = GFXDevice::get())
        if (GFXCardProfiler* profiler = device->getCardProfiler())
            maximum = profiler->queryProfile("maxTextureSize", 2048);
    // Each step of scale above 1 halves the limit: 4096 allows 2048 at scale 2 and 1024 at scale
    // 3. The shift stops at 31, since shifting a 32-bit value by 32 or more is undefined.
    if (scale > 1)
        maximum >>= std::min<std::uint32_t>(scale - 1, 31);
    return std::max(std::min(size, maximum), 16u);
}

GFXTexHandle LightShadowMap::_getDepthTarget(std::uint32_t width, std::uint32_t height)
{
    if (width == 0 || height == 0 || !GFXDevice::get())
        return GFXTexHandle();
    GFXTexHandle target;
    if (!target.allocate(width, height, GFXFormatD24S8, &ShadowMapZProfile,
                         "LightShadowMap::_getDepthTarget()"))
        return GFXTexHandle();
    return target;
}

// ---- LightShadowMap: projection, binding, release -------------------------------

void LightShadowMap::setupLightProjection(MatrixF& lightMatrix, const ViewFrustum& view)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !mLight)
        return;
    if (mLight->getType() == LightInfo::Spot)
    {
        lightMatrix = mLight->getTransform();
        const double range = mLight->getRange().x;
        // The near plane lies at a hundredth of the range, and half is the cone's radius there:
        // range 100 and an outer angle of 90 degrees give near 1 and half = tan 45 * 1 = 1.
        const double nearDist = range * 0.01;
        const double half =
            std::tan(static_cast<double>(mLight->getOuterConeAngle()) * std::numbers::pi / 180.0 * 0.5) *
            nearDist;
        device->setFrustum(static_cast<float>(-half), static_cast<float>(half), static_cast<float>(-half),
                           static_cast<float>(half), static_cast<float>(nearDist), static_cast<float>(range));
        return;
    }
    if (mLight->getType() != LightInfo::Vector)
        return;

    const ShadowMapParams* params = getParams();
    // The area covered is a cube around the viewer that reaches shadowDistance to each side, moved
    // into the world by the view's transform.
    const float d = params ? params->shadowDistance : 400.0f;
    Box3F worldBox(-d, -d, -d, d, d, d);
    view.getTransform().mul(worldBox);

    const Point3F direction = mLight->getDirection();
    MatrixF orientation;
    MathUtils::orientationFromDirection(orientation, direction);
    lightMatrix = orientation;
    // A quarter turn about X, built on the first call and shared by later ones.
    static const MatrixF sRotateX = []
    {
        MatrixF rotation(true);
        rotation.set(Point3F(std::numbers::pi_v<float> / 2.0f, 0.0f, 0.0f));
        return rotation;
    }();
    MatrixF toLight = orientation;
    toLight.mul(sRotateX);
    Box3F lightBox = worldBox;
    toLight.mul(lightBox);
    const float depth = lightBox.getExtents().z;
    // The light is set back from the centre of the box by half the depth plus one: with a depth of
    // 800 it stands 401 units before the centre, and the near plane at 1 starts 400 units before
    // it.
    const Point3F position = worldBox.getCenter() + direction * (-depth / 2.0f - 1.0f);
    lightMatrix.setPosition(position);
    // Range and position are written into the light itself, so code that reads them from the light
    // afterwards sees the values of this projection.
    mLight->setRange(depth);
    mLight->setPosition(position);
    // The larger of the two extents serves both axes, which keeps the projection square like the
    // texture.
    const float half = std::max(lightBox.getExtents().x, lightBox.getExtents().y) * 0.5f;
    device->setOrtho(-half, half, -half, half, 1.0f, depth, true);
}

// The sampler's type in the shader decides whether the cookie is loaded as a cubemap or as a flat
// texture, so only the form in use is loaded. With no cookie set, null is bound.
void bindCookieTexture(ShadowMapParams* params, LightShaderConstSet* constants)
{
    GFXShaderConstHandle* sampler = constants ? constants->mCookieMapSC : nullptr;
    GFXDevice* device = GFXDevice::get();
    if (!params || !device || !sampler || !sampler->isValid() || sampler->getSamplerRegister() < 0)
        return;
    const auto reg = static_cast<std::uint32_t>(sampler->getSamplerRegister());
    if (sampler->getType() == GFXSCT_SamplerCube)
        device->bindCubemap(reg, params->cookieCubemap());
    else
        device->bindTexture(reg, params->getCookieTex());
}

// The answer says whether the kind belongs to this map, not whether a texture was bound: a shader
// without the sampler still gives true. A static map turns down the dynamic kind and the other way
// round, so the two maps of one light do not answer for each other.
bool LightShadowMap::bindTextureStage(std::int32_t kind, LightShaderConstSet* constants)
{
    GFXDevice* device = GFXDevice::get();
    // Gives -1 for a handle that is null, invalid or without a register, so a single comparison
    // covers these cases before the cast to unsigned.
    auto samplerOf = [](GFXShaderConstHandle* handle)
    { return handle && handle->isValid() ? handle->getSamplerRegister() : -1; };
    switch (kind)
    {
    case ShadowMapKind:
        if (mIsDynamic)
            return false;
        if (device && constants && samplerOf(constants->mShadowMapSC) >= 0)
            device->bindTexture(static_cast<std::uint32_t>(samplerOf(constants->mShadowMapSC)),
                                mShadowMapTex.getPointer());
        return true;
    case DynamicShadowMapKind:
        if (!mIsDynamic)
            return false;
        if (device && constants && samplerOf(constants->mDynamicShadowMapSC) >= 0)
            device->bindTexture(static_cast<std::uint32_t>(samplerOf(constants->mDynamicShadowMapSC)),
                                mShadowMapTex.getPointer());
        return true;
    case CookieKind:
        bindCookieTexture(getParams(), constants);
        return true;
    default:
        return false;
    }
}

void LightShadowMap::dropTextures()
{
    mShadowMapTex = nullptr;
    mDebugTarget->setTexture(0, nullptr);
    // With 0 here, computePriority counts the wait from the start of the simulation clock, so a
    // map that lost its texture moves up in the order.
    mLastUpdate = 0;
    eraseShadowMap(shadowMapsInUse(), this);
}

void LightShadowMap::onTextureEvent(GFXTextureManager::GFXTexCallbackCode code)
{
    // Zombify announces that the device's textures are about to go, so the map has to let go of
    // its own; other events are ignored.
    if (code == GFXTextureManager::GFXZombify)
        dropTextures();
}

void LightShadowMap::dropAllTextures()
{
    // dropTextures of a map leaves the in-use list, never the registry.
    for (LightShadowMap* map : shadowMapRegistry())
        map->dropTextures();
}

// Drops the textures of maps that computePriority has not visited for more than 1000 ms and
// returns how many maps remain in use. At time 5000 a map last visited at 3900 is dropped and one
// visited at 4000 stays.
std::uint32_t LightShadowMap::dropStaleTextures()
{
    const SimTime now = Sim::getCurrentTime();
    std::vector<LightShadowMap*>& used = shadowMapsInUse();
    // The index moves on only past a map that stays: dropTextures erases the map from this same
    // list, so the next one slides into position i.
    for (std::size_t i = 0; i < used.size();)
    {
        LightShadowMap* map = used[i];
        if (map->mLastCull + 1000 < now)
            map->dropTextures();
        else
            ++i;
    }
    return static_cast<std::uint32_t>(used.size());
}

void LightShadowMap::beginOcclusionTest()
{
    if (!mVizQuery)
        return;
    // The result of the previous query is read before begin starts a new one, so mWasOccluded
    // tells about the test before this one.
    mWasOccluded = mVizQuery->getStatus(true) == GFXOcclusionQuery::Occluded;
    (void)mVizQuery->begin();
}

void LightShadowMap::endOcclusionTest()
{
    if (mVizQuery)
        mVizQuery->end();
}

BaseMatInstance* LightShadowMap::shadowMaterialFor(BaseMatInstance* source) const
{
    return ShadowMaterialHook::shadowMaterialOf(source, shadowKind());
}

void LightShadowMap::showInNamedTarget(const String& name)
{
    (void)mDebugTarget->registerName(name);
    // Shows the present texture at once, which may be none before the first drawing; renderIfDue
    // renews it after that.
    mDebugTarget->setTexture(0, mShadowMapTex.getPointer());
}

// ---- LightShadowMap: drawing steps the kinds share ---------------------------------

bool LightShadowMap::drawsLightmappedGeometry() const
{
    const auto* params =
        mLight ? static_cast<const LightMapParams*>(mLight->getExtension(LightMapParams::getKindStatic()))
               : nullptr;
    // Lightmapped geometry is left out only for a light that is already in the light map and does
    // not ask for it in its shadow. A light without that record draws it.
    return !(params && params->representedInLightmap && !params->includeLightmappedGeometryInShadow);
}

// Makes the map's target current and clears it. After true the caller must call endTarget to
// restore the previous target; all tests come before the push, so after false there is nothing to
// undo.
bool LightShadowMap::beginTarget(GFXTextureObject* colour, GFXTextureObject* depth)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !mTarget || !colour || !depth)
        return false;
    device->pushActiveRenderTarget();
    mTarget->attachTexture(GFXTextureTarget::Color0, colour);
    mTarget->attachTexture(GFXTextureTarget::DepthStencil, depth);
    device->setActiveRenderTarget(mTarget);
    // Target, depth and stencil.
    device->clear(7u, ColorI(255, 255, 255, 255), 1.0f, 0);
    return true;
}

// The shadow texture is kept between drawings and made again only when it is missing or the size
// changes. The depth texture is handed to the caller, whose handle keeps it for the drawing.
bool LightShadowMap::prepareSquareTexture(std::uint32_t size, const char* description, GFXTexHandle& depth)
{
    if (!mShadowMapTex || size != mTexSize)
    {
        mTexSize = size;
        (void)mShadowMapTex.allocate(size, size, GFXFormatR32F, &ShadowMapProfile, description);
    }
    depth = _getDepthTarget(size, size);
    // Nothing is drawn into a texture that could not be made.
    return mShadowMapTex && depth;
}

void LightShadowMap::drawShapesInto(RenderPassManager* pass, const SceneRenderState* diffuseState,
                                    GFXTextureObject* depth)
{
    if (!beginTarget(mShadowMapTex.getPointer(), depth))
        return;
    {
        // The inner block ends the detail scope before the target is given back, so the scope
        // covers just the drawing of the shapes.
        ShadowDetailScope detail;
        renderSceneFromDevice(pass, diffuseState, StaticShapeObjectType | DynamicShapeObjectType);
    }
    endTarget();
}

void LightShadowMap::endTarget()
{
    GFXDevice* device = GFXDevice::get();
    // The target is resolved while it is still the active one, before the previous target returns.
    // Needs a beginTarget that answered true.
    mTarget->resolve();
    device->popActiveRenderTarget();
}

std::unique_ptr<SceneRenderState> LightShadowMap::makeShadowState(RenderPassManager* pass,
                                                                  const SceneRenderState* diffuseState)
{
    SceneManager* scene = diffuseState->getSceneManager();
    if (!scene)
        return nullptr;
    // The view comes from the device's state, so the light's projection and placement have to be
    // set on the device before this is called.
    auto state = std::make_unique<SceneRenderState>(
        scene, SPT_Shadow, SceneCameraView::fromDeviceState(diffuseState->getCameraState().getViewport()),
        pass);
    // The delegate points to this map, so the state must not outlive it.
    state->getMaterialDelegate() =
        SceneRenderState::MatDelegate::fromMethod<&LightShadowMap::overrideMaterial>(this);
    state->renderNonLightmappedMeshes(true);
    state->renderLightmappedMeshes(drawsLightmappedGeometry());
    // These replace the light's view with the viewer's camera and screen scale, so what reads them
    // from the state measures from the viewer and not from the light.
    state->setCameraTransform(diffuseState->getCameraTransform());
    state->setWorldToScreenScale(diffuseState->getWorldToScreenScale());
    return state;
}

void LightShadowMap::renderShadowState(SceneRenderState* state, std::uint32_t objectMask)
{
    // Object types that the light marks as free of shadows are taken out of the mask: shapes asked
    // for as static and dynamic, with static marked free, leave the dynamic ones. A null state, as
    // makeShadowState returns without a scene, draws nothing.
    if (state)
        state->getSceneManager()->renderSceneObjectsAsCurrent(state,
                                                              objectMask & ~mLight->getShadowFreeTypes());
}

void LightShadowMap::renderSceneFromDevice(RenderPassManager* pass, const SceneRenderState* diffuseState,
                                           std::uint32_t objectMask)
{
    const std::unique_ptr<SceneRenderState> state = makeShadowState(pass, diffuseState);
    renderShadowState(state.get(), objectMask);
}

// ---- LightShaderConstSet -----------------------------------------------------------

LightShaderConstSet::~LightShaderConstSet()
{
    // The shader can live on after this set, and its reload signal would then call a destroyed
    // object.
    if (mShader)
        mShader->getReloadSignal().removeDelegate(
            GFXShader::ReloadSignal::DelegateSig::fromMethod<&LightShaderConstSet::onShaderReload>(this));
}

void LightShaderConstSet::bindShader(GFXShader* shader)
{
    // The subscription moves from the old shader to the new one. For the same shader it is left
    // alone, which keeps a reload from subscribing twice, yet the handles below are still looked
    // up again.
    if (shader != mShader.getPointer())
    {
        const auto reload =
            GFXShader::ReloadSignal::DelegateSig::fromMethod<&LightShaderConstSet::onShaderReload>(this);
        if (mShader)
            mShader->getReloadSignal().removeDelegate(reload);
        mShader = shader;
        if (mShader)
            mShader->getReloadSignal().subscribe(reload, 0.5f);
    }
    if (!mShader)
        return;
    struct Entry
    {
        // A pointer to member names the field to fill, so one static table serves all constant
        // sets.
        GFXShaderConstHandle* LightShaderConstSet::*handle;
        const char* name;
    };
    static const Entry kEntries[] = {
        {&LightShaderConstSet::mLightParamsSC, "$lightParams"},
        {&LightShaderConstSet::mLightSpotParamsSC, "$lightSpotParams"},
        {&LightShaderConstSet::mLightPositionSC, ShaderConstNames::inLightPos.c_str()},
        {&LightShaderConstSet::mLightDiffuseSC, ShaderConstNames::inLightColor.c_str()},
        {&LightShaderConstSet::mLightAmbientSC, ShaderConstNames::ambient.c_str()},
        {&LightShaderConstSet::mLightInvRadiusSqSC, ShaderConstNames::inLightInvRadiusSq.c_str()},
        {&LightShaderConstSet::mLightSpotDirSC, ShaderConstNames::inLightSpotDir.c_str()},
        {&LightShaderConstSet::mLightSpotAngleSC, ShaderConstNames::inLightSpotAngle.c_str()},
        {&LightShaderConstSet::mLightSpotFalloffSC, ShaderConstNames::inLightSpotFalloff.c_str()},
        {&LightShaderConstSet::mShadowMapSC, "$shadowMap"},
        {&LightShaderConstSet::mDynamicShadowMapSC, "$dynamicShadowMap"},
        {&LightShaderConstSet::mShadowMapSizeSC, "$shadowMapSize"},
        {&LightShaderConstSet::mCookieMapSC, "$cookieMap"},
        {&LightShaderConstSet::mShadowSoftnessConst, "$shadowSoftness"},
        {&LightShaderConstSet::mAtlasXOffsetSC, "$atlasXOffset"},
        {&LightShaderConstSet::mAtlasYOffsetSC, "$atlasYOffset"},
        {&LightShaderConstSet::mAtlasScaleSC, "$atlasScale"},
        {&LightShaderConstSet::mFadeStartLength, "$fadeStartLength"},
        {&LightShaderConstSet::mOverDarkFactorPSSM, "$overDarkPSSM"},
        {&LightShaderConstSet::mTapRotationTexSC, "$gTapRotationTex"},
        {&LightShaderConstSet::mWorldToLightProjSC, "$worldToLightProj"},
        {&LightShaderConstSet::mViewToLightProjSC, "$viewToLightProj"},
        {&LightShaderConstSet::mScaleXSC, "$scaleX"},
        {&LightShaderConstSet::mScaleYSC, "$scaleY"},
        {&LightShaderConstSet::mOffsetXSC, "$offsetX"},
        {&LightShaderConstSet::mOffsetYSC, "$offsetY"},
        {&LightShaderConstSet::mFarPlaneScalePSSM, "$farPlaneScalePSSM"},
        {&LightShaderConstSet::mDynamicWorldToLightProjSC, "$dynamicWorldToLightProj"},
        {&LightShaderConstSet::mDynamicViewToLightProjSC, "$dynamicViewToLightProj"},
        {&LightShaderConstSet::mDynamicScaleXSC, "$dynamicScaleX"},
        {&LightShaderConstSet::mDynamicScaleYSC, "$dynamicScaleY"},
        {&LightShaderConstSet::mDynamicOffsetXSC, "$dynamicOffsetX"},
        {&LightShaderConstSet::mDynamicOffsetYSC, "$dynamicOffsetY"},
        {&LightShaderConstSet::mDynamicFarPlaneScalePSSM, "$dynamicFarPlaneScalePSSM"},
    };
    // A shader need not have all of these constants, so code that uses a handle tests it first, as
    // bindTextureStage and bindCookieTexture do.
    for (const Entry& entry : kEntries)
        this->*entry.handle = mShader->getShaderConstHandle(entry.name);
    mInit = true;
}

void LightShaderConstSet::onShaderReload()
{
    // Binding the same shader again skips the subscription and refreshes the handles, since a
    // reload may change which constants the shader has.
    if (mShader)
        bindShader(mShader.getPointer());
}

// The light bin: the frame's lights, their cached light materials, and the
// draw of the sun, the point lights and the spot lights into the light
// buffer.
#include "lighting/advanced/advancedLightBinManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxVertexLayout.h"
#include "lighting/advanced/advancedLightBufferConditioner.h"
#include "lighting/advanced/advancedLightManager.h"
#include "lighting/advanced/lightMatInstance.h"
#include "lighting/lightManager.h"
#include "lighting/lightShadowMap.h"
#include "lighting/shadowMap/shadowMapManager.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "materials/materialParameters.h"
#include "materials/materialSceneData.h"
#include "math/lazyMatrixSet.h"
#include "math/viewFrustum.h"
#include "renderInstance/renderPassManager.h"
#include "renderInstance/renderPrePassMgr.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace
{
constexpr const char* kLightBinDoc =
    "@brief Rendering Manager responsible for lighting, shadows, and global variables affecing both.\n\n"
    "Should not be exposed to QuenorScript as a game object, meant for internal use only\n\n@ingroup "
    "Lighting";

constexpr EnumTable::Value kShadowFilterValues[] = {
    {AdvancedLightBinManager::ShadowFilterNone, "None",
     "@brief Simple point sampled filtering.\nThis is the fastest and lowest quality mode."},
    {AdvancedLightBinManager::SoftShadow, "SoftShadow",
     "@brief A variable tap rotated poisson disk soft shadow filter.\nIt performs 4 taps to classify the "
     "point as in shadow, out of shadow, or along a shadow edge.  Samples on the edge get an additional 8 "
     "taps to soften them."},
    {AdvancedLightBinManager::SoftShadowHighQuality, "SoftShadowHighQuality",
     "@brief A 12 tap rotated poisson disk soft shadow filter.\nIt performs all the taps for every point "
     "without any early rejection."},
};
// The count must match the entries of kShadowFilterValues, since the table holds a bare pointer
// and cannot measure the array itself.
constexpr EnumTable kShadowFilterTable{3, kShadowFilterValues};

// Starts at -1 and is handed on by consoleInit, so the type needs its real id before consoleInit
// runs.
std::int32_t gTypeShadowFilterModeId = -1;
EnumConsoleBaseType gTypeShadowFilterMode(&gTypeShadowFilterModeId, "TypeShadowFilterMode",
                                          "ShadowFilterMode",
                                          &engineEnumType(AdvancedLightBinManager::ShadowFilterMode{}));

std::int32_t gTypeAdvancedLightBinManagerRefId = -1;
SimObjectRefConsoleBaseType<AdvancedLightBinManager>
    gTypeAdvancedLightBinManagerRef(&gTypeAdvancedLightBinManagerRefId, "TypeAdvancedLightBinManagerRef");

const char* const kFilterModeVariable = "$pref::shadows::filterMode";
/// The variables whose change rebuilds the light materials; the first is
/// the filter mode under the spelling scripts use most.
const char* const kNotifiedVariables[] = {"$pref::Shadows::filterMode", "$AL::PSSMDebugRender",
                                          "$AL::UseSSAOMask"};

/// Light materials by light type; ambient lights have none.
const char* const kLightMaterialNames[] = {"AL_PointLightMaterial", "AL_SpotLightMaterial",
                                           "AL_VectorLightMaterial", ""};

/// The macro a shadow type adds; Spot and PSSM add none (a null entry):
/// the shader compiler refuses a macro without a name.
const char* const kShadowTypeMacros[ShadowType_Count] = {
    nullptr,       nullptr, "SHADOW_PARABOLOID", "SHADOW_DUALPARABOLOID_SINGLE_PASS", "SHADOW_DUALPARABOLOID",
    "SHADOW_CUBE",
};

/// Position, normal, tangent and texture coordinate: 44 bytes.
struct FarFrustumQuadVert
{
    // The field names follow vertex semantics, not meaning. prepareFrameConstants stores here the
    // far corner relative to the eye, in world axes.
    Point3F point;
    // The same far corner in view space, not a surface normal.
    Point3F normal;
    // The far corner relative to the eye shifted by an off-centre projection; equal to point when
    // there is no offset.
    Point3F tangent;
    // Corner coordinates running from -1 to 1, not from 0 to 1.
    Point2F texCoord;
};
// Three 12-byte vectors and one 8-byte pair give 44. The size is also the stride of the quad's
// vertex buffer, so padding or a new field would put the data out of step with
// farFrustumQuadLayout.
static_assert(sizeof(FarFrustumQuadVert) == 44, "the far-plane quad vertex is 44 bytes");

GFXVertexLayout* farFrustumQuadLayout()
{
    // Built once on the first call and kept for the rest of the run, so the pointer stays good for
    // the materials and vertex buffers created with it.
    static GFXVertexLayout* sLayout = []
    {
        auto* layout = new GFXVertexLayout;
        // The elements must stay in the order and with the sizes of the FarFrustumQuadVert fields,
        // because the quad is copied into the buffer as raw bytes.
        layout->addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
        layout->addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
        layout->addElement(GFXSemantic::TANGENT, GFXDeclType_Float3);
        layout->addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 0);
        return layout;
    }();
    return sLayout;
}

/// The vertex layout a light type's material is built for.
const GFXVertexLayout* lightVertexLayout(LightInfo::Type type)
{
    // Point and spot volumes share one layout, while the sun needs the far-plane quad's. Other
    // types get null; findLightMaterial returns before asking for one, as they have no material
    // name.
    switch (type)
    {
    case LightInfo::Point:
    case LightInfo::Spot:
        return GFXVertexLayout::getPositionColor();
    case LightInfo::Vector:
        return farFrustumQuadLayout();
    default:
        return nullptr;
    }
}

/// The plane through a, b and c as (normal, d), the normal (a - b) x (c - b).
Point4F planeThrough(const Point3F& a, const Point3F& b, const Point3F& c)
{
    // The order of the points decides which way the plane faces. With a = (-1, 10, -1), b = (-1,
    // 10, 1) and c = (1, 10, 1) the cross product is (0, -4, 0), so the result is (0, -1, 0, 10):
    // it faces the origin, where its value is 10, and is zero on the plane itself.
    Point3F normal = mCross(a - b, c - b);
    normal.normalizeSafe();
    return Point4F(normal.x, normal.y, normal.z, -mDot(normal, b));
}

// Passing null for both maps clears the slots, which render does after the last light. Without a
// shadow manager this does nothing.
void setShadowMaps(ShadowMapManager* shadows, LightShadowMap* staticMap, LightShadowMap* dynamicMap)
{
    if (!shadows)
        return;
    shadows->setLightShadowMap(staticMap);
    shadows->setLightDynamicShadowMap(dynamicMap);
}
} // namespace

const EngineTypeInfo& engineEnumType(AdvancedLightBinManager::ShadowFilterMode)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<AdvancedLightBinManager::ShadowFilterMode>> sType(
        "ShadowFilterMode", &EngineExportScope::root(),
        "The shadow filtering modes for Advanced Lighting shadows.\n@ingroup AdvancedLighting",
        EngineTypeKindEnum, &kShadowFilterTable);
    return *sType;
}

// ---------------------------------------------------------------------------
// Bin

const RenderInstType AdvancedLightBinManager::RIT_LightInfo("LightInfo");
// The high quality filter is the starting mode; findLightMaterial falls back to the plain soft
// filter on devices below pixel shader 3.0.
AdvancedLightBinManager::ShadowFilterMode AdvancedLightBinManager::smShadowFilterMode =
    AdvancedLightBinManager::SoftShadowHighQuality;
bool AdvancedLightBinManager::smPSSMDebugRender = false;
bool AdvancedLightBinManager::smUseSSAOMask = false;

ConcreteClassRep<AdvancedLightBinManager>
    AdvancedLightBinManager::sClassRep("AdvancedLightBinManager", "TypeAdvancedLightBinManager",
                                       &RenderTexTargetBinManager::sClassRep, "", kLightBinDoc);

const EngineTypeInfo* AdvancedLightBinManager::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<AdvancedLightBinManager, _Private::_ConcreteClassBase<AdvancedLightBinManager>>>
        sType("AdvancedLightBinManager", &EngineExportScope::root(), kLightBinDoc,
              RenderTexTargetBinManager::staticGetType());
    return &*sType;
}

const EngineTypeInfo* AdvancedLightBinManager::getType() const
{
    return staticGetType();
}

void AdvancedLightBinManager::consoleInit()
{
    // The variables are bound to the static members themselves, so a script write changes the
    // value directly. The cached materials learn of it through the notifications the constructor
    // registers.
    Con::addVariable(kFilterModeVariable, gTypeShadowFilterModeId, &smShadowFilterMode,
                     "The filter mode to use for shadows.\n@ingroup AdvancedLighting\n");
    Con::addVariable("$AL::UseSSAOMask", TypeBool, &smUseSSAOMask,
                     "Used by the SSAO PostEffect to toggle the sampling of ssaomask texture by the light "
                     "shaders.\n@ingroup AdvancedLighting\n");
    Con::addVariable("$AL::PSSMDebugRender", TypeBool, &smPSSMDebugRender,
                     "Enables debug rendering of the PSSM shadows.\n@ingroup AdvancedLighting\n");
}

AdvancedLightBinManager::AdvancedLightBinManager(AdvancedLightManager* lightManager,
                                                 ShadowMapManager* shadowManager, GFXFormat lightBufferFormat)
    : RenderTexTargetBinManager(RIT_LightInfo, 1.0f, 1.0f, lightBufferFormat, Point2I(256, 256), 1),
      mLightManager(lightManager), mShadowManager(shadowManager),
      mConditioner(std::make_unique<AdvancedLightBufferConditioner>(lightBufferFormat))
{
    // The light buffer is read at the screen position of each pixel, so it
    // follows the window as the pre-pass buffer does; a fixed-size chain
    // starts empty and would never be made.
    setTargetSizeType(WindowSize);
    // The named target gets a plain pointer while the bin keeps ownership, so the destructor has
    // to detach it before freeing the conditioner.
    mNamedTarget.setConditioner(mConditioner.get());
    // A name another target holds stays with it; this bin then publishes
    // nothing.
    (void)mNamedTarget.registerName("lightinfo");
    // Each notification carries this bin's address. The destructor walks the same list with the
    // same method, so a variable added to the list is covered on both sides.
    for (const char* variable : kNotifiedVariables)
        Con::addVariableNotify(
            variable, VariableNotify::fromMethod<&AdvancedLightBinManager::onShadowSettingChanged>(this));
}

AdvancedLightBinManager::~AdvancedLightBinManager()
{
    dropLightMaterials();
    // mNamedTarget belongs to the base class and outlives this destructor's body, so it must let
    // go of the conditioner before the next line destroys it.
    mNamedTarget.setConditioner(nullptr);
    mConditioner.reset();
    // Without this, a later change of a shadow setting would call into a destroyed bin.
    for (const char* variable : kNotifiedVariables)
        Con::removeVariableNotify(
            variable, VariableNotify::fromMethod<&AdvancedLightBinManager::onShadowSettingChanged>(this));
    mFarFrustumQuadVerts = nullptr;
}

AdvancedLightBinManager* AdvancedLightBinManager::find()
{
    // An object registered under this name but of another class also gives null, through the cast.
    return dynamic_cast<AdvancedLightBinManager*>(Sim::lookupObject("AL_LightBinMgr"));
}

bool AdvancedLightBinManager::setTargetSize(const Point2I& size)
{
    const bool result = Parent::setTargetSize(size);
    if (GFXDevice* device = GFXDevice::get())
        mNamedTarget.setViewport(device->getViewport());
    return result;
}

void AdvancedLightBinManager::clearAllLights()
{
    mLightBin.clear();
    mNumLightsCulled = 0;
}

// Picks the material and the volume at binning time, so render only has to walk the list.
// Inserting at the front reverses the point lights: adding point A, spot S, point B leaves B, A,
// S. A null light is ignored.
void AdvancedLightBinManager::addLight(LightInfo* light)
{
    if (!light)
        return;
    // A light without the shadow extension has no maps and no cookie, and takes the unshadowed
    // material.
    auto* params = static_cast<ShadowMapParams*>(light->getExtension(ShadowMapParams::getKindStatic()));
    LightShadowMap* staticMap = params ? params->getShadowMap(false) : nullptr;
    LightShadowMap* dynamicMap = params ? params->getShadowMap(true) : nullptr;

    std::int32_t shadowType = NoShadow;
    // The static map alone decides the shadow type, and it must already have a texture. Otherwise
    // the light gets the NO_SHADOW variant, even though its map pointers are still stored in the
    // entry.
    if (light->getCastShadows() && staticMap && staticMap->hasTexture() && !ShadowMapPass::smShadowsDisabled)
        shadowType = staticMap->shadowKind();
    const bool useCookie = params && !params->cookie.isEmpty();

    BinnedLight entry;
    entry.light = light;
    entry.shadowMap = staticMap;
    entry.dynamicShadowMap = dynamicMap;
    entry.lightMaterial = findLightMaterial(light->getType(), shadowType, useCookie);
    // Without a light manager the entry keeps null buffers and zero primitives.
    if (mLightManager)
    {
        // The spot volume comes with an index buffer; the point volume has none, and its null
        // primBuffer later tells renderLight to draw without indices. Any type other than Spot
        // takes the point volume.
        if (light->getType() == LightInfo::Spot)
            entry.vertBuffer = mLightManager->getSpotLightVolume(entry.primBuffer, entry.numPrims);
        else
            entry.vertBuffer = mLightManager->getPointLightVolume(entry.numPrims);
    }

    // Point lights first, then spot lights: neighbours share a volume and
    // a material.
    if (light->getType() == LightInfo::Point)
        mLightBin.insert(mLightBin.begin(), entry);
    else
        mLightBin.push_back(entry);
}

AdvancedLightBinManager::LightMaterialInfo*
AdvancedLightBinManager::findLightMaterial(LightInfo::Type type, std::int32_t shadowType, bool useCookie)
{
    // The key leaves out the filter mode, the PSSM debug flag and the SSAO flag, although all
    // three shape the macros below. That is why a change of any of them must drop the whole cache:
    // an old entry would still match its key.
    const MaterialKey key{static_cast<std::int32_t>(type), shadowType, useCookie};
    if (auto found = mLightMaterials.find(key); found != mLightMaterials.end())
        return found->second.get();

    // The slot is created before the name is checked, so a type without a material stays cached as
    // null and later requests end at the lookup above. The object is held by unique_ptr, so the
    // raw pointers handed out stay valid when the map grows.
    std::unique_ptr<LightMaterialInfo>& entry = mLightMaterials[key];
    const std::int32_t index = static_cast<std::int32_t>(type);
    // The light type indexes the name table directly, so the table's order must follow
    // LightInfo::Type. The range check turns an unexpected value into the empty name.
    const char* name = index >= 0 && index < 4 ? kLightMaterialNames[index] : "";
    if (!*name)
        return nullptr;

    Vector<ShaderMacro> macros;
    const auto addMacro = [&macros](const char* macroName)
    {
        ShaderMacro macro;
        macro.name = macroName;
        macros.push_back(macro);
    };
    // For a cube-shadowed point light with a cookie, in high quality mode on pixel shader 3.0, the
    // macros are SHADOW_CUBE, SOFTSHADOW, SOFTSHADOW_HIGH_QUALITY and USE_COOKIE_TEX. The same
    // light without a shadow gets NO_SHADOW and USE_COOKIE_TEX, as the filter macros apply to
    // shadowed variants alone.
    if (shadowType == NoShadow)
        addMacro("NO_SHADOW");
    else
    {
        // The range check keeps an unknown type from reading past the table. Such a type adds no
        // macro of its own but still gets the filter macros.
        if (shadowType >= 0 && shadowType < ShadowType_Count && kShadowTypeMacros[shadowType])
            addMacro(kShadowTypeMacros[shadowType]);
        if (smShadowFilterMode != ShadowFilterNone)
        {
            addMacro("SOFTSHADOW");
            GFXDevice* device = GFXDevice::get();
            // High quality comes on top of SOFTSHADOW rather than replacing it, so a device that
            // fails this test still has soft shadows.
            if (device && device->getPixelShaderVersion() >= 3.0f &&
                smShadowFilterMode == SoftShadowHighQuality)
                addMacro("SOFTSHADOW_HIGH_QUALITY");
        }
    }
    if (useCookie)
        addMacro("USE_COOKIE_TEX");
    if (smPSSMDebugRender)
        addMacro("PSSM_DEBUG_RENDER");
    // The mask is limited to the sun's type; point and spot materials compile the same with the
    // flag on or off.
    if (type == LightInfo::Vector && smUseSSAOMask)
        addMacro("USE_SSAO_MASK");

    // If the named Material does not exist, an object without an instance is cached. The error is
    // then logged once per combination, not each frame, until the cache is dropped.
    entry = std::make_unique<LightMaterialInfo>(String(name), lightVertexLayout(type), macros);
    return entry.get();
}

void AdvancedLightBinManager::dropLightMaterials()
{
    // Destroys the materials and their compiled instances; the next findLightMaterial call for a
    // combination builds it again with the settings of that moment.
    mLightMaterials.clear();
}

void AdvancedLightBinManager::setLightmapsInPrePass(bool enable)
{
    GFXDevice* device = GFXDevice::get();
    // The light maps need a second render target beside the first during the pre-pass, so a
    // request to enable them on a device with one target, or with no device, becomes a request to
    // disable them.
    if (!device || device->renderTargetCount() < 2)
        enable = false;
    // Compared after the forcing above, so repeated requests a device cannot meet do not trigger
    // the costly re-initialisation.
    if (enable == lightmapsInLightBuffer)
        return;
    // The flag must change before the materials are flushed, because they read it while being
    // rebuilt.
    lightmapsInLightBuffer = enable;

    // Pre-pass materials pick their features by the flag.
    if (mLightManager && mLightManager == LightManager::findActive())
        if (MaterialManager* materials = MaterialManager::get())
            materials->flushAndReinitAll();
    // A pre-pass bin without a first target texture is left alone, as it has no targets to
    // rebuild.
    if (auto* prePass = dynamic_cast<RenderPrePassMgr*>(Sim::lookupObject("AL_PrePassBin")))
        if (prePass->getTargetTexture(0))
            (void)prePass->updateTargets();
}

// ---------------------------------------------------------------------------
// Drawing

void AdvancedLightBinManager::prepareFrameConstants(SceneRenderState* state)
{
    // Builds the far-plane quad and hands the frame's view values to the cached materials. The
    // quad is rebuilt every frame because its corners move with the camera.
    ViewFrustum frustum = state->getCameraFrustum();
    const MatrixF& camera = frustum.getTransform();
    MatrixF inverseCamera = camera;
    inverseCamera.inverse();
    const Point3F eyePosition = frustum.getPosition();
    const float zNear = frustum.getNearDist();
    const float zFar = frustum.getFarDist();

    // An off-centre projection moves the eye the rays start from.
    Point3F offsetEye = eyePosition;
    const Point2F& projectionOffset = frustum.getProjectionOffset();
    if (projectionOffset.x != 0.0f || projectionOffset.y != 0.0f)
    {
        Point3F right;
        camera.getColumn(0, right);
        // Scales the shift on the near plane up to the far plane. With a near right edge of 0.08,
        // an offset of 0.5, near 0.1 and far 1000, the eye moves 0.08 * 0.5 / 0.1 * 1000 = 400
        // units along the camera's right axis.
        offsetEye += right * ((frustum.getNearRight() * projectionOffset.x / zNear) * zFar);
    }

    // The corners run around the rim of the far plane, as the triangle fan in renderSun needs:
    // triangles 0-1-2 and 0-2-3 cover the quad. kTexCoords must keep the same order.
    static const std::uint32_t kCorners[4] = {ViewFrustum::FarBottomLeft, ViewFrustum::FarTopLeft,
                                              ViewFrustum::FarTopRight, ViewFrustum::FarBottomRight};
    static const Point2F kTexCoords[4] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    FarFrustumQuadVert quad[4];
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        const Point3F corner = frustum.getPoint(kCorners[i]);
        quad[i].point = corner - eyePosition;
        quad[i].normal = corner;
        // Turns the world corner into a view-space position; viewFarPlane below is built from
        // these values.
        inverseCamera.mulP(quad[i].normal);
        quad[i].tangent = corner - offsetEye;
        quad[i].texCoord = kTexCoords[i];
    }
    // The old buffer is released first and a new volatile one requested, since volatile contents
    // are meant for the current frame.
    mFarFrustumQuadVerts = nullptr;
    mFarFrustumQuadVerts.set(GFXDevice::get(), 4, farFrustumQuadLayout(), sizeof(FarFrustumQuadVert),
                             VolatileBuffer);
    // If no buffer was made or the lock fails, the copy is skipped.
    if (GFXVertexBuffer* buffer = mFarFrustumQuadVerts.getPointer())
        if (void* vertices = buffer->lock(0, 4))
        {
            std::memcpy(vertices, quad, sizeof(quad));
            buffer->unlock();
        }

    // Both planes use bottom left, top left and top right in that order, so the world and view
    // versions face the same way, towards the eye.
    const Point4F farPlane =
        planeThrough(frustum.getPoint(ViewFrustum::FarBottomLeft), frustum.getPoint(ViewFrustum::FarTopLeft),
                     frustum.getPoint(ViewFrustum::FarTopRight));
    const Point4F viewFarPlane = planeThrough(quad[0].normal, quad[1].normal, quad[2].normal);
    // Covers all cached materials, not just those used by this frame's lights. Entries can be null
    // for types without a material, or lack an instance when the material was not found.
    for (auto& [key, material] : mLightMaterials)
        if (material && material->matInstance)
            material->applyViewConstants(zNear, zFar, eyePosition, farPlane, viewFarPlane);
}

void AdvancedLightBinManager::prepareLightSceneData(MaterialSceneData& sceneData, SceneRenderState* state,
                                                    LightInfo* light)
{
    sceneData.lights[0] = light;
    sceneData.ambientColor = state->getAmbientLightColor();
    // Static because sceneData keeps a pointer to it after this method returns. The sun uses it:
    // its quad already holds its final corner vectors.
    static const MatrixF sIdentity(true);
    sceneData.objectToWorld = &sIdentity;
    // mLightMat is one member shared by all lights, and sceneData points at it. It therefore holds
    // the current light's transform until the next call, and each light must be drawn before the
    // next is prepared.
    mLightMat = MatrixF(true);

    if (light->getType() == LightInfo::Point)
    {
        // The sphere is drawn one percent larger than the light's reach: a range of 10 gives a
        // scale of 10.1.
        const float scale = light->getRange().x * 1.01f;
        mLightMat = light->getTransform();
        mLightMat.scale(Point3F(scale, scale, scale));
        sceneData.objectToWorld = &mLightMat;
    }
    else if (light->getType() == LightInfo::Spot)
    {
        const float range = light->getRange().x;
        // Uses half the outer angle, converted to radians, plus a ten percent margin. A range of
        // 10 and an outer angle of 60 degrees give 10 * sin(30) * 1.1 = 5.5.
        const float radius =
            range * std::sin(light->getOuterConeAngle() * std::numbers::pi_v<float> / 180.0f * 0.5f) * 1.1f;
        // The scale stretches the volume's own Z axis by the range and the other two by the
        // radius; the quarter turn about X then lays that length along the Y axis of the light's
        // transform.
        MatrixF cone(Point3F(-std::numbers::pi_v<float> / 2.0f, 0.0f, 0.0f));
        cone.scale(Point3F(radius, radius, range));
        mLightMat = light->getTransform();
        mLightMat.mul(cone);
        mLightMat.setPosition(light->getPosition());
        sceneData.objectToWorld = &mLightMat;
    }
}

// The caller has already checked that the material has an instance and has run
// prepareFrameConstants, which fills the quad drawn here.
void AdvancedLightBinManager::renderSun(SceneRenderState* state, LightInfo* sun, LightMaterialInfo* material,
                                        MaterialSceneData& sceneData, const MatrixF& worldToCamera)
{
    GFXDevice* device = GFXDevice::get();
    prepareLightSceneData(sceneData, state, sun);
    material->applyLightConstants(sun, state, worldToCamera);
    // The sun is not in mLightBin, so its maps are fetched here rather than read from a binned
    // entry.
    auto* params = static_cast<ShadowMapParams*>(sun->getExtension(ShadowMapParams::getKindStatic()));
    setShadowMaps(mShadowManager, params ? params->getShadowMap(false) : nullptr,
                  params ? params->getShadowMap(true) : nullptr);
    device->bindVertexBuffer(mFarFrustumQuadVerts.getPointer(), 0, 0);
    device->bindPrimitiveBuffer(nullptr);
    LazyMatrixSet& matrices = mRenderPass->getMatrixSet();
    // nextPass sets up one material pass per turn and ends the loop when none are left, so state
    // that varies by pass is applied inside the loop.
    while (material->matInstance->nextPass(state, sceneData))
    {
        material->matInstance->applySceneInfo(state, sceneData);
        material->matInstance->applyTransforms(matrices, state);
        // Four vertices make a fan of two triangles.
        device->drawPrimitive(GFXTriangleFan, 0, 2);
    }
}

void AdvancedLightBinManager::renderLight(SceneRenderState* state, BinnedLight& entry,
                                          MaterialSceneData& sceneData, const MatrixF& worldToCamera)
{
    GFXDevice* device = GFXDevice::get();
    LightMaterialInfo* material = entry.lightMaterial;
    prepareLightSceneData(sceneData, state, entry.light);
    material->applyLightConstants(entry.light, state, worldToCamera);
    setShadowMaps(mShadowManager, entry.shadowMap, entry.dynamicShadowMap);
    // The tests opened here span all passes of this light's volume. The loop at the end closes
    // them on the same two maps, so no return may be added in between.
    for (LightShadowMap* map : {entry.shadowMap, entry.dynamicShadowMap})
        if (map)
            map->beginOcclusionTest();
    device->bindVertexBuffer(entry.vertBuffer, 0, 0);
    device->bindPrimitiveBuffer(entry.primBuffer);
    LazyMatrixSet& matrices = mRenderPass->getMatrixSet();
    while (material->matInstance->nextPass(state, sceneData))
    {
        // Gives the matrix set this light's volume transform before applyTransforms reads it;
        // otherwise the volume would be drawn with the previous object's matrix.
        matrices.setObjectToWorld(*sceneData.objectToWorld);
        material->matInstance->applyTransforms(matrices, state);
        material->matInstance->applySceneInfo(state, sceneData);
        // Spot cones are drawn with indices; point spheres, which have no index buffer, straight
        // from their vertices.
        if (entry.primBuffer)
            device->drawIndexedPrimitive(
                GFXTriangleList, 0, 0, entry.vertBuffer ? entry.vertBuffer->mNumVerts : 0, 0, entry.numPrims);
        else
            device->drawPrimitive(GFXTriangleList, 0, entry.numPrims);
    }
    for (LightShadowMap* map : {entry.shadowMap, entry.dynamicShadowMap})
        if (map)
            map->endOcclusionTest();
}

// The order matters: begin the target, clear it, restore the scene matrices, settle the sun's
// material, set the view constants, draw the sun and the binned lights, then unbind and end.
void AdvancedLightBinManager::render(SceneRenderState* state)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !state || state->disableAdvancedLightingBins())
        return;
    // The transforms and the viewport come back on every way out.
    GFXTransformGuard guard;
    // Returns before _beginRender, so a bin without a light manager or a render pass leaves the
    // target untouched.
    if (!mLightManager || !mRenderPass)
        return;

    LightInfo* sun = mLightManager->getSpecialLight(LightManager::slSunLightType, false);
    // The buffer is cleared even for a frame without lights.
    if (!_beginRender(state, false))
        return;
    // Light maps, when they go into the buffer, are there already.
    if (!lightmapsInLightBuffer)
        device->clear(1, ColorI(0, 0, 0, 0), 1.0f, 0);

    LazyMatrixSet& matrices = mRenderPass->getMatrixSet();
    // Brings the set back to the scene's own matrices first, so that worldToCamera is the scene
    // camera's and not one left by an earlier draw.
    matrices.restoreSceneMatrices();
    const MatrixF worldToCamera = matrices.get(LazyMatrixSet::WorldToCamera);

    MaterialSceneData sceneData;
    initSceneData(sceneData, state, MaterialSceneData::Regular);

    // A reflection pass turns off the sun's shadow here. Binned lights keep the material chosen
    // for them in addLight.
    const bool shadowsDisabled = state->isReflectPass() || ShadowMapPass::smShadowsDisabled;
    const bool sunShadowed = sun && sun->getCastShadows() && !shadowsDisabled &&
                             sun->getExtension(ShadowMapParams::getKindStatic());
    // Looked up even when there is no sun, in which case the unshadowed variant is taken. The sun
    // never uses the cookie variant.
    LightMaterialInfo* sunMaterial =
        findLightMaterial(LightInfo::Vector, sunShadowed ? ShadowType_PSSM : NoShadow, false);
    // After the sun's material: one made just now gets this frame's view.
    prepareFrameConstants(state);

    if (sun && sunMaterial && sunMaterial->matInstance)
        renderSun(state, sun, sunMaterial, sceneData, worldToCamera);

    // Lights with a brightness of 0.001 or less are skipped, as are those whose material is
    // missing.
    for (BinnedLight& entry : mLightBin)
        if (entry.lightMaterial && entry.lightMaterial->matInstance && entry.light->getBrightness() > 0.001f)
            renderLight(state, entry, sceneData, worldToCamera);

    // Leaves no light's shadow maps or buffers bound for whatever is drawn next.
    setShadowMaps(mShadowManager, nullptr, nullptr);
    device->bindVertexBuffer(nullptr, 0, 0);
    device->bindPrimitiveBuffer(nullptr);
    // Pairs with the _beginRender that succeeded above; every path past that point must reach it.
    _endRender();
}

ENGINE_EXPORT_CREATE(AdvancedLightBinManager);
ENGINE_EXPORT_STATIC_GET_TYPE(AdvancedLightBinManager);

// ---------------------------------------------------------------------------
// Light materials

namespace
{
float degreesToRadians(float degrees)
{
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

// A handle is unusable when the material was never built or its shader variant does not have the
// constant. Skipping it here lets the callers set all constants without knowing which macros were
// compiled in.
void setIfValid(MaterialParameters* parameters, MaterialParameterHandle* handle, const auto& value)
{
    if (parameters && handle && handle->isValid())
        parameters->set(handle, value);
}
} // namespace

AdvancedLightBinManager::LightMaterialInfo::LightMaterialInfo(const String& matName,
                                                              const GFXVertexLayout* vertexLayout,
                                                              const Vector<ShaderMacro>& macros)
{
    // When the lookup fails, the constructor leaves matInstance and all handles null, which the
    // rest of the bin reads as an absent material.
    auto* material = dynamic_cast<Material*>(Sim::lookupObject(matName.c_str()));
    if (!material)
    {
        Con::errorLine("MaterialManager: Unable to find material '%s'", matName.c_str());
        return;
    }
    matInstance = std::make_unique<LightMatInstance>(material);
    // The macros have to be added before init, which builds the shaders with them.
    for (const ShaderMacro& macro : macros)
        matInstance->addShaderMacro(macro.name, macro.value);
    MaterialManager* manager = MaterialManager::get();
    (void)matInstance->init(manager ? manager->getDefaultFeatures() : MaterialFeatureSet(), vertexLayout);

    // Each handle and the constant it names.
    static constexpr std::pair<MaterialParameterHandle * LightMaterialInfo::*, const char*> kHandles[] = {
        {&LightMaterialInfo::zNearFarInvNearFar, "$zNearFarInvNearFar"},
        {&LightMaterialInfo::farPlane, "$farPlane"},
        {&LightMaterialInfo::vsFarPlane, "$vsFarPlane"},
        {&LightMaterialInfo::negFarPlaneDotEye, "$negFarPlaneDotEye"},
        {&LightMaterialInfo::lightPosition, "$lightPosition"},
        {&LightMaterialInfo::lightDirection, "$lightDirection"},
        {&LightMaterialInfo::lightColor, "$lightColor"},
        {&LightMaterialInfo::lightBrightness, "$lightBrightness"},
        {&LightMaterialInfo::lightAttenuation, "$lightAttenuation"},
        {&LightMaterialInfo::lightRange, "$lightRange"},
        {&LightMaterialInfo::lightAmbient, "$lightAmbient"},
        {&LightMaterialInfo::lightTrilight, "$lightTrilight"},
        {&LightMaterialInfo::lightSpotParams, "$lightSpotParams"},
    };
    // Walks the table through member pointers, so a new constant needs a field and a table row but
    // no further code here. The struct does not delete the handles.
    for (const auto& [member, name] : kHandles)
        this->*member = matInstance->getMaterialParameterHandle(name);
}

// Defined here because the header only declares LightMatInstance, and destroying the unique_ptr
// needs the full type.
AdvancedLightBinManager::LightMaterialInfo::~LightMaterialInfo() = default;

void AdvancedLightBinManager::LightMaterialInfo::applyLightConstants(const LightInfo* light,
                                                                     const SceneRenderState* state,
                                                                     const MatrixF& worldToCamera)
{
    if (!matInstance || !light)
        return;
    MaterialParameters* parameters = matInstance->getMaterialParameters();

    // The alpha carries the luminance the light buffer's unpacking weighs
    // the colour sum with.
    ColorF colour = light->getColor();
    // White with an alpha of 1 gives 0.3576 + 0.7152 + 0.1192 = 1.192. Only the local copy
    // changes; the light's own colour keeps its alpha.
    colour.alpha *= 0.3576f * colour.red + 0.7152f * colour.green + 0.1192f * colour.blue;
    setIfValid(parameters, lightColor, colour);
    setIfValid(parameters, lightBrightness, light->getBrightness());

    const auto viewDirection = [&]
    {
        Point3F direction = light->getDirection();
        // mulV applies the rotation without the translation, as a direction needs; the position
        // further down goes through mulP, which applies both.
        worldToCamera.mulV(direction);
        direction.normalizeSafe();
        return direction;
    };

    switch (light->getType())
    {
    case LightInfo::Vector:
    {
        setIfValid(parameters, lightDirection, viewDirection());
        // Without a render state the ambient colour is black.
        ColorF ambient = state ? state->getAmbientLightColor() : ColorF(0.0f, 0.0f, 0.0f, 0.0f);
        ambient.alpha = 0.00001f;
        setIfValid(parameters, lightAmbient, ambient);
        const ColorF& c = light->getColor();
        // The trilight colour is the midpoint of ambient and light: 0.2 and 1.0 in a channel give
        // 0.6. It uses the light's original colour, not the copy with the weighted alpha.
        setIfValid(parameters, lightTrilight,
                   ColorF((ambient.red + c.red) * 0.5f, (ambient.green + c.green) * 0.5f,
                          (ambient.blue + c.blue) * 0.5f, (ambient.alpha + c.alpha) * 0.5f));
        return;
    }
    case LightInfo::Spot:
    {
        const float outer = light->getOuterConeAngle();
        // An inner angle wider than the outer one is cut down to it, so the cosine difference sent
        // below does not turn negative.
        const float inner = std::min(light->getInnerConeAngle(), outer);
        const float cosOuterHalf = std::cos(degreesToRadians(outer) / 2.0f);
        // For an outer angle of 60 and an inner one of 40 degrees this sends cos(30) = 0.866,
        // cos(20) - cos(30) = 0.074 and cos(60) = 0.5.
        setIfValid(parameters, lightSpotParams,
                   Point4F(cosOuterHalf, std::cos(degreesToRadians(inner) / 2.0f) - cosOuterHalf,
                           std::cos(degreesToRadians(outer)), 0.0f));
        setIfValid(parameters, lightDirection, viewDirection());
        // A spot light also needs the range, position and attenuation set by the point case.
        [[fallthrough]];
    }
    case LightInfo::Point:
    {
        const float range = light->getRange().x;
        setIfValid(parameters, lightRange, range);
        Point3F position = light->getPosition();
        worldToCamera.mulP(position);
        setIfValid(parameters, lightPosition, position);

        // Only the linear and square parts; the constant part is not sent.
        Point3F ratio(0.0f, 1.0f, 1.0f);
        if (auto* shadow =
                static_cast<const ShadowMapParams*>(light->getExtension(ShadowMapParams::getKindStatic())))
            ratio = shadow->attenuationRatio;
        // The constant part is not sent but still counts in the total, so a larger one shrinks the
        // other two. The default (0, 1, 1) gives 0.5 and 0.5.
        const float total = ratio.x + ratio.y + ratio.z;
        if (total > 0.0f)
        {
            ratio.y /= total;
            ratio.z /= total;
        }
        // Dividing by the range and its square lets the shader work with plain distance. With the
        // default ratio and a range of 10 the values are 0.05 and 0.005.
        setIfValid(parameters, lightAttenuation, Point2F(ratio.y / range, ratio.z / (range * range)));
        return;
    }
    default:
        return;
    }
}

// The plane parameters are named differently from those in the header so that farPlane and
// vsFarPlane here mean the handle members.
void AdvancedLightBinManager::LightMaterialInfo::applyViewConstants(float zNear, float zFar,
                                                                    const Point3F& eyePos,
                                                                    const Point4F& worldFarPlane,
                                                                    const Point4F& viewFarPlane)
{
    if (!matInstance)
        return;
    MaterialParameters* parameters = matInstance->getMaterialParameters();
    setIfValid(parameters, farPlane, worldFarPlane);
    setIfValid(parameters, vsFarPlane, viewFarPlane);
    // The negated value of the plane equation at the eye. With the eye at the origin and the plane
    // (0, -1, 0, 10) it is -10.
    setIfValid(parameters, negFarPlaneDotEye,
               -(worldFarPlane.x * eyePos.x + worldFarPlane.y * eyePos.y + worldFarPlane.z * eyePos.z +
                 worldFarPlane.w));
    // The reciprocals are worked out once here: near 0.1 and far 1000 give (0.1, 1000, 10, 0.001).
    setIfValid(parameters, zNearFarInvNearFar, Point4F(zNear, zFar, 1.0f / zNear, 1.0f / zFar));
}

// The deferred light manager: activation of the pre-pass and light bins
// and the deferred features, the frame's lights for the light bin, the
// light volumes, the light records and the light constants and shadow
// textures of forward-lit passes.
#include "lighting/advanced/advancedLightManager.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleObject.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineFunctions.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "core/module.h"
#include "gfx/gfxCardProfiler.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/gfxVertexLayout.h"
#include "lighting/advanced/advancedLightBinManager.h"
#include "lighting/advanced/deferredShadingFeaturesHLSL.h"
#include "lighting/common/lightMapParams.h"
#include "lighting/iSceneLight.h"
#include "lighting/lightShadowMap.h"
#include "lighting/shadowMap/shadowMapManager.h"
#include "materials/materialManager.h"
#include "materials/materialSceneData.h"
#include "math/mSubdividedSphere.h"
#include "math/mathTypes.h"
#include "renderInstance/renderPassManager.h"
#include "renderInstance/renderPrePassMgr.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace
{
// Owned by the module at the end of this file: made in initialize(), deleted and cleared in
// shutdown(). It is null outside that span.
AdvancedLightManager* gAdvancedLightManager = nullptr;

// Defined for shaders from activate() until deactivate(), so both must use the same spelling.
const char* const kMacroName = "QUENOR_ADVANCED_LIGHTING";
const char* const kShadowVizTarget = "AL_ShadowVizTexture";

/// A light volume's vertex: position and a device-order colour, 16 bytes.
struct LightVertex
{
    Point3F point;
    std::uint8_t color[4];
};
// sizeof(LightVertex) is passed as the stride beside the position-colour layout. Padding or a new
// member would make the buffer's vertices disagree with that layout.
static_assert(sizeof(LightVertex) == 16, "light vertices are 16 bytes");

LightVertex whiteVertex(const Point3F& point)
{
    // All four bytes are equal, so the device's channel order makes no difference here.
    return LightVertex{point, {255, 255, 255, 255}};
}

/// The spot cone's base circle, clockwise from (0.707107, 0.707107).
constexpr float kConeCircle[16][2] = {
    {0.707107f, 0.707107f},   {0.923880f, 0.382683f},   {1.0f, 0.0f},  {0.923880f, -0.382684f},
    {0.707107f, -0.707107f},  {0.382683f, -0.923880f},  {0.0f, -1.0f}, {-0.382683f, -0.923880f},
    {-0.707107f, -0.707107f}, {-0.923880f, -0.382684f}, {-1.0f, 0.0f}, {-0.923879f, 0.382684f},
    {-0.707107f, 0.707107f},  {-0.382683f, 0.923880f},  {0.0f, 1.0f},  {0.382684f, 0.923879f},
};

// Returns null for a null light, and passes on a null extension, so callers must test the result.
// The cast is unchecked and relies on the kind id to identify the class.
ShadowMapParams* shadowParamsOf(const LightInfo* light)
{
    return light ? static_cast<ShadowMapParams*>(light->getExtension(ShadowMapParams::getKindStatic()))
                 : nullptr;
}

// A shader need not use every light constant. Missing or invalid handles are skipped here so that
// callers can offer every matrix without testing first.
void setMatrixIfValid(GFXShaderConstBuffer* buffer, GFXShaderConstHandle* handle, const MatrixF& value)
{
    if (buffer && handle && handle->isValid())
        buffer->set(handle, value, GFXSCT_Float4x4);
}

// Gives -1 when the shader has no such sampler, so the result must be tested before it is used as
// an unsigned register.
std::int32_t samplerOf(GFXShaderConstHandle* handle)
{
    return handle && handle->isValid() ? handle->getSamplerRegister() : -1;
}

// Fallback for a shadow sampler without a map to read, so that the sampler does not keep the
// texture of an earlier draw. Does nothing without a device or when the shader lacks the sampler.
void bindWhiteTexture(GFXShaderConstHandle* sampler)
{
    const std::int32_t reg = samplerOf(sampler);
    if (GFXDevice* device = GFXDevice::get(); device && reg >= 0)
        device->bindTexture(static_cast<std::uint32_t>(reg), GFXTexHandle::ONE.getPointer());
}
} // namespace

// ---- Script light fields ---------------------------------------------------------

std::int32_t TypeShadowType = -1;

namespace
{
// Names fixed by saved missions and scripts; the values travel over the network.
constexpr EnumTable::Value kShadowTypeValues[] = {
    {ShadowType_Spot, "Spot", ""},
    {ShadowType_PSSM, "PSSM", ""},
    {ShadowType_Paraboloid, "Paraboloid", ""},
    {ShadowType_DualParaboloidSinglePass, "DualParaboloidSinglePass", ""},
    {ShadowType_DualParaboloid, "DualParaboloid", ""},
    {ShadowType_CubeMap, "CubeMap", ""},
};
// The count comes from the array itself, so a new shadow type needs only a new row above.
constexpr EnumTable kShadowTypeTable{static_cast<std::uint32_t>(std::size(kShadowTypeValues)),
                                     kShadowTypeValues};

// Built on first use, because the constructor of gTypeShadowType below already needs it during
// static initialisation.
const EngineTypeInfo& shadowTypeEngineType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<ShadowType>> sType(
        "ShadowType", &EngineExportScope::root(), "The kind of shadow map a light uses.\n@ingroup Lighting",
        EngineTypeKindEnum, &kShadowTypeTable);
    return *sType;
}

// Receives the address of TypeShadowType, which holds -1 until the type has been given its id.
// Code that needs the id must therefore read the variable late and not copy it early.
EnumConsoleBaseType gTypeShadowType(&TypeShadowType, "TypeShadowType", "ShadowType", &shadowTypeEngineType());

// Takes a pointer-to-member type apart to find the class it belongs to: for
// &ShadowMapParams::texSize, RecordType is ShadowMapParams. The general template has no body, so
// passing anything but a member pointer fails to compile.
template <class>
struct LightRecordMember;
template <class Record, class Value>
struct LightRecordMember<Value Record::*>
{
    using RecordType = Record;
};

/// The record of that class on the object's light; null when the object is
/// no light object, has no light or the light has no such record.
template <class Record>
Record* lightRecordOf(void* object)
{
    // The pointer must really be a SimObject, since the first cast from void* cannot be checked.
    // The dynamic_cast then crosses over to the ISceneLight interface and gives null for objects
    // that do not implement it.
    auto* sceneLight = dynamic_cast<ISceneLight*>(static_cast<SimObject*>(object));
    LightInfo* light = sceneLight ? sceneLight->getLightInfo() : nullptr;
    return light ? dynamic_cast<Record*>(light->getExtension(Record::getKindStatic())) : nullptr;
}

/// Reads the member with the field's type. Shadow settings are first made
/// to fit the light's type (as before they are sent), since the light's
/// type is set after its records are made.
template <auto Member, std::int32_t* Type>
const char* readLightValue(void* object, const char*)
{
    using Record = typename LightRecordMember<decltype(Member)>::RecordType;
    // An object without the record reads as empty text rather than as a default value.
    Record* record = lightRecordOf<Record>(object);
    if (!record)
        return "";
    // Decided at compile time, because LightMapParams fields go through this template too and need
    // no such step. Reading a shadow setting can therefore change the record.
    if constexpr (std::is_same_v<Record, ShadowMapParams>)
        record->sanitize();
    return Con::getTypedValueText(*Type, &(record->*Member), 0);
}

/// Writes the member with the field's type; shadow settings are then made
/// to fit the light's type. Never asks for the value to be stored again.
template <auto Member, std::int32_t* Type>
bool writeLightValue(void* object, const char*, const char* data)
{
    using Record = typename LightRecordMember<decltype(Member)>::RecordType;
    Record* record = lightRecordOf<Record>(object);
    if (!record)
        return false;
    // The typed setter takes an argument array, so the text is wrapped as a single argument. Null
    // data is written as an empty string.
    const char* argv[1] = {data ? data : ""};
    Con::setTypedValue(*Type, &(record->*Member), 0, 1, argv);
    // Runs after the write, so the value read back may differ from the text that was set if it
    // does not suit the light's type.
    if constexpr (std::is_same_v<Record, ShadowMapParams>)
        record->sanitize();
    return false;
}

// Type is a pointer because the id is known only at run time, while a template argument must be a
// constant; it is read here, when the field is added. Only the member's address reaches the
// console, so nothing checks the id against the C++ type. A pair that does not match, such as
// TypeS32 on a float member, would compile and then misread the bytes.
template <auto Member, std::int32_t* Type>
void addLightField(const char* name, const char* docs)
{
    ConsoleObject::addStoragelessField(name, *Type, &writeLightValue<Member, Type>,
                                       &readLightValue<Member, Type>, docs);
}

// Hands addLightFields over as a callback during static initialisation. The function reads the
// type ids when it runs, not when it is registered here.
const LightManager::LightFieldsRegistration gAdvancedLightFields(&AdvancedLightManager::addLightFields);
} // namespace

void AdvancedLightManager::addLightFields()
{
    using S = ShadowMapParams;
    using L = LightMapParams;
    // The fields have no storage in the scene object. Each one goes through readLightValue and
    // writeLightValue to the record attached to the object's light, so an object without a light
    // shows them empty and ignores writes.
    ConsoleObject::beginFieldGroup("Advanced Lighting");
    addLightField<&S::attenuationRatio, &TypePoint3F>(
        "attenuationRatio", "The proportions of constant, linear, and quadratic attenuation to use for the "
                            "falloff for point and spot lights.");
    addLightField<&S::shadowType, &TypeShadowType>("shadowType", "The type of shadow to use on this light.");
    addLightField<&S::cookie, &TypeStringFilename>(
        "cookie", "A custom pattern texture which is projected from the light.");
    addLightField<&S::texSize, &TypeS32>("texSize", "The texture size of the shadow map.");
    addLightField<&S::overDarkFactor, &TypePoint4F>("overDarkFactor", "The ESM shadow darkening factor");
    addLightField<&S::shadowDistance, &TypeF32>("shadowDistance",
                                                "The distance from the camera to extend the PSSM shadow.");
    addLightField<&S::shadowSoftness, &TypeF32>("shadowSoftness", nullptr);
    addLightField<&S::numSplits, &TypeS32>("numSplits", "The logrithmic PSSM split distance factor.");
    addLightField<&S::logWeight, &TypeF32>("logWeight", "The logrithmic PSSM split distance factor.");
    addLightField<&S::fadeStartDistance, &TypeF32>(
        "fadeStartDistance", "Start fading shadows out at this distance.  0 = auto calculate this distance.");
    addLightField<&S::lastSplitTerrainOnly, &TypeBool>(
        "lastSplitTerrainOnly",
        "This toggles only terrain being rendered to the last split of a PSSM shadow map.");
    ConsoleObject::endFieldGroup("Advanced Lighting");

    // These fields live in LightMapParams, a separate record, so changing them does not run the
    // shadow settings' sanitize().
    ConsoleObject::beginFieldGroup("Advanced Lighting Lightmap");
    addLightField<&L::representedInLightmap, &TypeBool>(
        "representedInLightmap", "This light is represented in lightmaps (static light, default: false)");
    addLightField<&L::shadowDarkenColor, &TypeColorF>(
        "shadowDarkenColor",
        "The color that should be used to multiply-blend dynamic shadows onto lightmapped "
        "geometry (ignored if 'representedInLightmap' is false)");
    addLightField<&L::includeLightmappedGeometryInShadow, &TypeBool>(
        "includeLightmappedGeometryInShadow",
        "This light should render lightmapped geometry during its "
        "shadow-map update (ignored if 'representedInLightmap' is false)");
    ConsoleObject::endFieldGroup("Advanced Lighting Lightmap");
}

AdvancedLightManager::AdvancedLightManager() : LightManager("Advanced Lighting", "ADVLM") {}

AdvancedLightManager::~AdvancedLightManager()
{
    // In a destructor this call resolves to this class's own deactivate(), which is the one
    // wanted: it removes the bins and features while the members are still alive.
    if (isActive())
        deactivate();
    // Repeated outside the test because the constants and volumes are made on demand by their
    // getters, which do not ask whether the manager is active. After a deactivate() these lines
    // find nothing left to release.
    releaseLightConstants();
    mSphereGeometry = nullptr;
    mConeGeometry = nullptr;
    mConeIndices = nullptr;
}

AdvancedLightManager* AdvancedLightManager::get()
{
    return gAdvancedLightManager;
}

AdvancedLightBinManager* AdvancedLightManager::getLightBin() const
{
    return mLightBinManager.getPointer();
}

// Gives only a pre-pass bin that activate() made itself. When activate() found an existing one,
// this stays null.
RenderPrePassMgr* AdvancedLightManager::getCreatedPrePassBin() const
{
    return mPrePassRenderBin.getPointer();
}

// Needs pixel shader 3.0 or higher and a card that can render to the R16F format. A missing device
// or profiler counts as unsupported.
bool AdvancedLightManager::checkDeviceSupport()
{
    GFXDevice* device = GFXDevice::get();
    if (!device || device->getPixelShaderVersion() < 3.0f)
        return false;
    GFXCardProfiler* profiler = device->getCardProfiler();
    // The query wants a variable for the mipmap answer; its value plays no part in the result.
    bool autoMips = false;
    return profiler && profiler->queryFormat(GFXFormatR16F, &GFXDefaultRenderTargetProfile, autoMips);
}

void AdvancedLightManager::activate(SceneManager* sceneManager)
{
    // The base class goes first, and the signal at the end goes last, so listeners are told only
    // once the bins and features are in place. The steps between depend on each other: the light
    // bin needs the shadow manager and the buffer format, its render order needs the pre-pass bin,
    // and the features need both formats.
    LightManager::activate(sceneManager);
    GFXShader::addGlobalMacro(String(kMacroName));
    if (sceneManager)
        sceneManager->setPostEffectFog(true);
    ShadowMapManager* shadows = ShadowMapManager::get();
    if (shadows)
        shadows->activate();

    GFXDevice* device = GFXDevice::get();
    Vector<GFXFormat> formats;
    // The order is the preference: floating point first, then the 16-bit integer format, for which
    // the conditioner scales the light by a quarter. Without a device the format falls back to 8
    // bits per channel.
    formats.push_back(GFXFormatR16G16B16A16F);
    formats.push_back(GFXFormatR16G16B16A16);
    const GFXFormat lightBufferFormat =
        device ? device->selectSupportedFormat(&GFXDefaultRenderTargetProfile, formats, true, true, false)
               : GFXFormatR8G8B8A8;

    // Once registered, the bin is a simulation object and must be removed with deleteObject().
    // Only when registration fails may it be deleted directly, as below; activation then goes on
    // without a light bin.
    auto* lightBin = new AdvancedLightBinManager(this, shadows, lightBufferFormat);
    if (!lightBin->addToSim("AL_LightBinMgr"))
    {
        Con::errorLine("AdvancedLightManager::activate - could not register the light bin");
        delete lightBin;
        lightBin = nullptr;
    }
    mLightBinManager = lightBin;

    RenderPassManager* diffuse = sceneManager ? sceneManager->getDiffuseRenderPass() : nullptr;
    // An existing pre-pass bin is used as it is and keeps its own target format. Only when there
    // is none, or it is of another class, is a new one made with the light buffer's format.
    auto* prePass = dynamic_cast<RenderTexTargetBinManager*>(findPrePassBin());
    if (!prePass)
    {
        auto* created = new RenderPrePassMgr;
        (void)created->setTargetFormat(lightBufferFormat);
        if (created->addToSim("AL_PrePassBin"))
        {
            if (diffuse)
                diffuse->addManager(created);
            // Remembered only for a bin made here, since deactivate() deletes whatever this refers
            // to.
            mPrePassRenderBin = created;
            prePass = created;
        }
        else
        {
            Con::errorLine("AdvancedLightManager::activate - could not register the pre-pass bin");
            delete created;
        }
    }

    if (MaterialManager* materials = MaterialManager::get())
        materials->setPrePassActive(true);

    // Without a pre-pass the light bin stays registered but joins no render pass, as it would have
    // no buffer to read.
    if (lightBin && prePass)
    {
        // Right after the pre-pass, whose buffer the lights read.
        lightBin->setRenderOrder(prePass->getRenderOrder() + 0.01f);
        if (diffuse)
            diffuse->addManager(lightBin);
    }
    // The two formats can differ, because a pre-pass bin that was found brings its own. The target
    // format is therefore asked of the bin and not assumed to be lightBufferFormat.
    registerDeferredFeatures(prePass ? prePass->getTargetFormat() : GFXFormatR8G8B8A8, lightBufferFormat);

    activationSignal().notify(getId(), true);
}

void AdvancedLightManager::deactivate()
{
    LightManager::deactivate();
    (void)GFXShader::removeGlobalMacro(String(kMacroName));

    if (AdvancedLightBinManager* lightBin = mLightBinManager.getPointer())
    {
        // Has to happen while the bin still exists, so it comes before deleteObject().
        lightBin->setLightmapsInPrePass(false);
        lightBin->deleteObject();
    }
    mLightBinManager = nullptr;
    // Only the pre-pass bin made here goes; a found one belongs to its pass.
    if (RenderPrePassMgr* prePass = mPrePassRenderBin.getPointer())
        prePass->deleteObject();
    mPrePassRenderBin = nullptr;

    // Comes after the light bin has gone, because that bin was constructed with a pointer to the
    // shadow manager.
    if (ShadowMapManager* shadows = ShadowMapManager::get())
        shadows->deactivate();
    releaseLightConstants();
    // The counts are reset together with the buffers, because the volume getters report them as
    // the number of triangles to draw. The next request builds the geometry again.
    mSphereGeometry = nullptr;
    mSphereTriCount = 0;
    mConeGeometry = nullptr;
    mConeIndices = nullptr;
    mConeTriCount = 0;
    unregisterDeferredFeatures();

    // Sent last, when the bins, constants, volumes and features have been taken down.
    activationSignal().notify(getId(), false);
}

// The map owns the constant sets and mLastConstants points into it, so both are dropped together.
// Clearing only the map would leave the shortcut in findLightConstants() with a dangling pointer.
void AdvancedLightManager::releaseLightConstants()
{
    mLastShader = nullptr;
    mLastConstants = nullptr;
    mConstantLookup.clear();
}

// ---- Frame lights --------------------------------------------------------------------

void AdvancedLightManager::addFrameLight(LightInfo* light, SceneObject* owner)
{
    LightManager::addFrameLight(light, owner);
    // The bin draws the sun itself.
    AdvancedLightBinManager* lightBin = mLightBinManager.getPointer();
    // Lights of other types are still recorded by the base class but never reach the bin through
    // here.
    if (lightBin && light && (light->getType() == LightInfo::Point || light->getType() == LightInfo::Spot))
        lightBin->addLight(light);
}

void AdvancedLightManager::clearFrameLights()
{
    LightManager::clearFrameLights();
    // The counts are published before clearAllLights(), because afterwards the frame's lights are
    // no longer in the bin to be counted.
    if (AdvancedLightBinManager* lightBin = mLightBinManager.getPointer())
    {
        Con::setVariableText("lightMetrics::activeLights",
                             String::format("%u", lightBin->getNumLights()).c_str());
        Con::setVariableText("lightMetrics::culledLights",
                             String::format("%u", lightBin->getCulledCount()).c_str());
        lightBin->clearAllLights();
    }
}

void AdvancedLightManager::attachLightExtensions(LightInfo* light)
{
    if (!light)
        return;
    // Gives a light the two records that the script fields and the shadow code look up by kind. A
    // light that has not been through here reads as empty text in every field of the two groups.
    auto* shadow = new ShadowMapParams(light);
    shadow->sanitize();
    light->addExtension(shadow);
    light->addExtension(new LightMapParams);
}

// ---- Forward-lit passes --------------------------------------------------------------

LightShaderConstSet* AdvancedLightManager::findLightConstants(GFXShaderConstBuffer* buffer)
{
    if (!buffer)
        return nullptr;
    GFXShader* shader = buffer->getShader();
    // Consecutive calls for the same shader skip the map. The second test covers the state after
    // releaseLightConstants(), when no set is remembered.
    if (shader != mLastShader.getPointer() || !mLastConstants)
    {
        // The first request for a shader creates an empty entry, filled just below. The set is
        // held by pointer, so its address stays the same when the map grows and mLastConstants
        // remains usable.
        std::unique_ptr<LightShaderConstSet>& entry = mConstantLookup[shader];
        if (!entry)
            entry = std::make_unique<LightShaderConstSet>();
        mLastShader = shader;
        mLastConstants = entry.get();
    }
    // Tested on the remembered path too, so a set whose mInit has been cleared looks its handles
    // up again on next use.
    if (!mLastConstants->mInit)
        mLastConstants->bindShader(shader);
    return mLastConstants;
}

void AdvancedLightManager::applyPassLightConstants(ProcessedMaterial*, const Material*,
                                                   const MaterialSceneData& sceneData,
                                                   SceneRenderState* state, std::uint32_t,
                                                   GFXShaderConstBuffer* buffer)
{
    // Pre-pass draws return before anything is looked up or written, so their buffer is left
    // untouched.
    if (sceneData.binKind == MaterialSceneData::PrePass)
        return;
    LightShaderConstSet* constants = findLightConstants(buffer);
    if (!constants)
        return;

    // While a shadow map is current, its own light decides the projection: static map first, then
    // the dynamic one. Otherwise the first light of the scene data is taken, and the default light
    // if that is null. The result may still be null, so each use below tests it.
    ShadowMapManager* shadows = ShadowMapManager::get();
    LightShadowMap* staticMap = shadows ? shadows->getCurrentShadowMap() : nullptr;
    LightShadowMap* dynamicMap = shadows ? shadows->getCurrentDynamicShadowMap() : nullptr;
    LightInfo* light = staticMap ? staticMap->getLightInfo() : nullptr;
    if (!light && dynamicMap)
        light = dynamicMap->getLightInfo();
    if (!light)
        light = sceneData.lights[0];
    if (!light)
        light = getDefaultLight();

    // Takes its lights from the scene data, not from the light chosen above, which serves only the
    // projections.
    setFourLightConstants(sceneData, constants->mLightPositionSC, constants->mLightDiffuseSC,
                          constants->mLightAmbientSC, constants->mLightInvRadiusSqSC,
                          constants->mLightSpotDirSC, constants->mLightSpotAngleSC,
                          constants->mLightSpotFalloffSC, buffer);

    // The camera transform leads from view to world space. Multiplying it on the right of a
    // world-to-light matrix gives view to world to light, so shaders can project view-space
    // positions directly. Without a render state the identity is used, and view space is then
    // treated as world space.
    const MatrixF cameraTransform = state ? state->getCameraTransform() : MatrixF(true);
    const auto viewToLight = [&](const MatrixF& worldToLight)
    {
        MatrixF result = worldToLight;
        result.mul(cameraTransform);
        return result;
    };

    // The static map is used only if the chosen light casts shadows, the same condition
    // bindLightTexture() sets for its texture. If one is changed, change both, or a shader gets
    // the matrices of one case with the texture of the other.
    if (staticMap && light && light->getCastShadows())
    {
        setMatrixIfValid(buffer, constants->mWorldToLightProjSC, staticMap->getWorldToLightProj());
        setMatrixIfValid(buffer, constants->mViewToLightProjSC,
                         viewToLight(staticMap->getWorldToLightProj()));
        // Passes the size of one texel in texture coordinates: a 1024 map gives 1 / 1024 =
        // 0.0009765625. The lower bound of 1 prevents a division by zero for a map that has no
        // size yet.
        setShadowConstant(buffer, constants->mShadowMapSizeSC,
                          1.0f / static_cast<float>(std::max(1u, staticMap->getTexSize())));
        staticMap->bindShaderParams(buffer, constants);
    }
    else if (light && constants->mViewToLightProjSC && constants->mViewToLightProjSC->isValid())
        setMatrixIfValid(buffer, constants->mViewToLightProjSC, viewToLight(light->worldToLightProjection()));

    // Runs independently of the static branch, so a pass can receive both sets of matrices.
    if (dynamicMap)
    {
        setMatrixIfValid(buffer, constants->mDynamicWorldToLightProjSC, dynamicMap->getWorldToLightProj());
        setMatrixIfValid(buffer, constants->mDynamicViewToLightProjSC,
                         viewToLight(dynamicMap->getWorldToLightProj()));
        setShadowConstant(buffer, constants->mShadowMapSizeSC,
                          1.0f / static_cast<float>(std::max(1u, dynamicMap->getTexSize())));
        dynamicMap->bindShaderParams(buffer, constants);
    }
    else if (light && constants->mDynamicViewToLightProjSC && constants->mDynamicViewToLightProjSC->isValid())
        setMatrixIfValid(buffer, constants->mDynamicViewToLightProjSC,
                         viewToLight(light->worldToLightProjection()));
}

// Returns true when the kind is one handled here, even if only the white fallback was bound, and
// false for other kinds or a missing constant buffer.
bool AdvancedLightManager::bindLightTexture(const MaterialSceneData& sceneData, std::int32_t kind,
                                            std::uint32_t, GFXShaderConstBuffer* buffer, PassConstHandles*)
{
    LightShaderConstSet* constants = findLightConstants(buffer);
    if (!constants)
        return false;
    ShadowMapManager* shadows = ShadowMapManager::get();
    switch (kind)
    {
    case LightShadowMap::ShadowMapKind:
    {
        LightShadowMap* map = shadows ? shadows->getCurrentShadowMap() : nullptr;
        // A map that exists but whose light casts no shadows is treated like no map at all.
        if (map && map->getLightInfo() && map->getLightInfo()->getCastShadows())
            (void)map->bindTextureStage(kind, constants);
        else
            bindWhiteTexture(constants->mShadowMapSC);
        return true;
    }
    case LightShadowMap::DynamicShadowMapKind:
    {
        LightShadowMap* map = shadows ? shadows->getCurrentDynamicShadowMap() : nullptr;
        if (map)
            (void)map->bindTextureStage(kind, constants);
        else
            bindWhiteTexture(constants->mDynamicShadowMapSC);
        return true;
    }
    case LightShadowMap::CookieKind:
        // The cookie belongs to the first light of the scene data, whichever shadow map is
        // current. The record is null when that light is missing or has none.
        bindCookieTexture(shadowParamsOf(sceneData.lights[0]), constants);
        return true;
    default:
        return false;
    }
}

// ---- Light volumes -------------------------------------------------------------------

GFXVertexBuffer* AdvancedLightManager::getPointLightVolume(std::uint32_t& numPrims)
{
    // Built on the first call and kept until deactivate(). If no mesh or device is available the
    // buffer stays empty, the count stays 0 and a later call tries again.
    if (!mSphereGeometry)
    {
        SubdividedSphere sphere;
        const SubdividedSphere::Mesh* mesh = sphere.getLevel(3);
        GFXDevice* device = GFXDevice::get();
        if (mesh && device)
        {
            // The triangles are not indexed: each has three vertices of its own. A mesh of 512
            // triangles, for example, takes 1536 vertices or 24576 bytes.
            mSphereGeometry.set(device, mesh->count * 3, GFXVertexLayout::getPositionColor(),
                                sizeof(LightVertex), StaticBuffer);
            if (GFXVertexBuffer* buffer = mSphereGeometry.getPointer())
                if (auto* vertices = static_cast<LightVertex*>(buffer->lock(0, mesh->count * 3)))
                {
                    for (std::uint32_t i = 0; i < mesh->count; ++i)
                        for (std::uint32_t corner = 0; corner < 3; ++corner)
                            vertices[i * 3 + corner] = whiteVertex(mesh->triangles[i].corners[corner]);
                    buffer->unlock();
                }
            // Zero when the buffer could not be made, so that a null buffer never goes with a
            // positive count.
            mSphereTriCount = mSphereGeometry ? mesh->count : 0;
        }
    }
    numPrims = mSphereTriCount;
    return mSphereGeometry.getPointer();
}

GFXVertexBuffer* AdvancedLightManager::getSpotLightVolume(GFXPrimitiveBuffer*& primBuffer,
                                                          std::uint32_t& numPrims)
{
    if (!mConeGeometry)
    {
        // One apex plus 16 circle points make 17 vertices. The side has 16 triangles and the base
        // cap 16 - 2 = 14, together 30.
        constexpr std::uint32_t kVertexCount = 17;
        constexpr std::uint32_t kTriangleCount = 30;
        GFXDevice* device = GFXDevice::get();
        if (device)
        {
            mConeGeometry.set(device, kVertexCount, GFXVertexLayout::getPositionColor(), sizeof(LightVertex),
                              StaticBuffer);
            if (GFXVertexBuffer* buffer = mConeGeometry.getPointer())
                if (auto* vertices = static_cast<LightVertex*>(buffer->lock(0, kVertexCount)))
                {
                    // The apex sits at the origin and the base is a unit circle at z = -1, so the
                    // cone opens along negative z. Vertex 0 is the apex, and vertex i is entry i -
                    // 1 of kConeCircle.
                    vertices[0] = whiteVertex(Point3F(0.0f, 0.0f, 0.0f));
                    for (std::uint32_t i = 1; i < kVertexCount; ++i)
                        vertices[i] =
                            whiteVertex(Point3F(kConeCircle[i - 1][0], kConeCircle[i - 1][1], -1.0f));
                    buffer->unlock();
                }
            // 30 triangles need 90 indices. The side runs (0,1,2) to (0,15,16) and closes with
            // (0,16,1). The cap fans out from vertex 1, from (1,3,2) to (1,16,15). Its last two
            // indices are swapped against the side's order because the base is seen from the
            // opposite direction; this keeps the winding the same for every face when viewed from
            // outside.
            mConeIndices.set(device, kTriangleCount * 3, kTriangleCount, StaticBuffer);
            if (GFXPrimitiveBuffer* indices = mConeIndices.getPointer())
                if (std::uint16_t* index = indices->lock(0, kTriangleCount * 3))
                {
                    // The side fan, closed at the first circle vertex.
                    for (std::uint16_t i = 1; i <= 15; ++i)
                    {
                        *index++ = 0;
                        *index++ = i;
                        *index++ = static_cast<std::uint16_t>(i + 1);
                    }
                    *index++ = 0;
                    *index++ = 16;
                    *index++ = 1;
                    // The base cap.
                    for (std::uint16_t j = 1; j <= 14; ++j)
                    {
                        *index++ = 1;
                        *index++ = static_cast<std::uint16_t>(j + 2);
                        *index++ = static_cast<std::uint16_t>(j + 1);
                    }
                    indices->unlock();
                }
            mConeTriCount = mConeGeometry ? kTriangleCount : 0;
        }
    }
    primBuffer = mConeIndices.getPointer();
    numPrims = mConeTriCount;
    return mConeGeometry.getPointer();
}

// ---- Script functions ----------------------------------------------------------------

namespace
{
const ConsoleExportHeader<bool(const char*)> kSetShadowManager{"bool", "( const char *sShadowSystemName )",
                                                               "( \"\" )"};
const ConsoleExportHeader<const char*(const char*)> kSetShadowVizLight{"String", "( const char *name )",
                                                                       "( \"\" )"};

/// The static shadow map of the named light, or null.
LightShadowMap* shadowMapOfObject(const char* name)
{
    // Maps are offered only while this manager is the active one. An unknown name, an object that
    // is no light, or a light without shadow settings all end in null.
    if (!name || !*name || !AdvancedLightManager::get() ||
        LightManager::findActive() != AdvancedLightManager::get())
        return nullptr;
    auto* light = dynamic_cast<ISceneLight*>(Sim::lookupObject(name));
    ShadowMapParams* params = light ? shadowParamsOf(light->getLightInfo()) : nullptr;
    LightShadowMap* map = params ? params->getShadowMap(false) : nullptr;
    // A map without a texture counts as none, which lets setShadowVizLight use getTexture()
    // without testing it.
    return map && map->getTexture() ? map : nullptr;
}
} // namespace

ConsoleFunction(setShadowManager, bool, 1, 2,
                "Kept for scripts of older versions; the name is ignored.\n@ingroup AdvancedLighting\n",
                Exported, &kSetShadowManager)
{
    return true;
}

ConsoleFunction(
    setShadowVizLight, const char*, 1, 2,
    "Shows the named light's shadow map in the named target \"AL_ShadowVizTexture\".\n"
    "@return The texture's width, height and aspect ratio, or nothing.\n@ingroup AdvancedLighting\n",
    Exported, &kSetShadowVizLight)
{
    // The old target goes before the new light is looked up, so a call with no name or an unknown
    // one switches the display off instead of leaving the previous map there.
    if (NamedTexTarget* previous = NamedTexTarget::lookup(kShadowVizTarget))
        previous->unregisterName();
    LightShadowMap* map = shadowMapOfObject(argc > 1 ? argv[1].getText() : "");
    if (!map)
        return "";
    map->showInNamedTarget(kShadowVizTarget);
    GFXTextureObject* texture = map->getTexture();
    const float width = static_cast<float>(texture->getWidth());
    const float height = static_cast<float>(texture->getHeight());
    // A 1024 by 512 map gives "1024 512 2". A height of zero gives an aspect ratio of 0 instead of
    // a division by zero.
    const String text = String::format("%d %d %g", texture->getWidth(), texture->getHeight(),
                                       height > 0.0f ? width / height : 0.0f);
    // The local String is destroyed on return, so its text is copied into memory reserved by the
    // console. The extra byte is for the terminating zero.
    char* result = Con::reserveReturnText(text.length() + 1);
    std::memcpy(result, text.c_str(), text.length() + 1);
    return result;
}

// ---- Module -------------------------------------------------------------------------

namespace _AdvancedLightManager
{
struct _ModuleInst final : Module
{
    // Both dependencies order the shutdown only: the scene goes first, then this manager, then the
    // shadow manager. They say nothing about the order of initialisation.
    Dependency mAfterScene{this, ModeShutdown, Dependency::DependencyAfter, "Scene"};
    // An active manager deactivates the shadow manager as it goes.
    Dependency mBeforeShadows{this, ModeShutdown, Dependency::DependencyBefore, "ShadowMapManager"};
    const char* getName() const override { return "AdvancedLightManager"; }
    void initialize() override
    {
        // A repeated call keeps the existing manager instead of replacing and leaking it.
        if (!gAdvancedLightManager)
            gAdvancedLightManager = new AdvancedLightManager;
    }
    void shutdown() override
    {
        // The destructor deactivates a manager that is still active. The pointer is cleared only
        // afterwards, so get() still returns the object while that runs.
        delete gAdvancedLightManager;
        gAdvancedLightManager = nullptr;
    }
} gInstance;
} // namespace _AdvancedLightManager

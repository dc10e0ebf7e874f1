// The material manager: instance list, texture map, flushing, the warning
// instance, the clock, its script functions and its module.
#include "materials/materialManager.h"

#include <algorithm>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"
#include "core/module.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxVertexLayout.h"
#include "lighting/lightManager.h"
#include "materials/baseMatInstance.h"
#include "materials/baseMaterialDefinition.h"
#include "materials/material.h"
#include "shadergen/shaderGen.h"

namespace
{
// Does not own the manager: the constructor sets it, the destructor clears it, and the module
// object at the end holds the ownership.
MaterialManager* gMaterialManager = nullptr;

/// The video preferences that drop features, and what each drops.
struct ExclusionPreference
{
    const char* variable;
    const MaterialFeatureType* feature;
};
// One row per feature, so a variable that drops two features appears twice. The rows hold
// addresses, not copies, which keeps the table constexpr although the kinds themselves are
// constructed at run time.
constexpr ExclusionPreference kExclusionPreferences[] = {
    {"$pref::Video::disableNormalMapping", &MFT_NormalMap},
    {"$pref::Video::disablePixSpecular", &MFT_SpecularMap},
    {"$pref::Video::disablePixSpecular", &MFT_PixSpecular},
    {"$pref::Video::disableCubemapping", &MFT_CubeMap},
    {"$pref::Video::disableParallaxMapping", &MFT_Parallax},
};
// Each variable once, unlike the table above. The constructor walks this list to add
// notifications, so $pref::Video::disablePixSpecular gets one callback and not two. A new
// preference has to go into both tables: missing here, a change would not request a rebuild;
// missing above, it would drop no feature.
constexpr const char* kDisablePreferences[] = {
    "$pref::Video::disableNormalMapping",
    "$pref::Video::disablePixSpecular",
    "$pref::Video::disableCubemapping",
    "$pref::Video::disableParallaxMapping",
};
constexpr const char* kAnisotropyVariable = "$pref::Video::defaultAnisotropy";

// Both writing and reading the texture map go through this key, which makes names match in any
// case: "Brick" and "BRICK" both become "brick". The text is copied into the result before the
// temporary lower-cased String ends.
std::string lowerKey(const String& text)
{
    return std::string(text.toLower().c_str());
}
} // namespace

MaterialManager* MaterialManager::get()
{
    return gMaterialManager;
}

// Only connects the manager to its event sources. The feature sets are not filled here but at the
// device's deInit event or in the first full flush, so instances initialised with the default
// features have to wait for one of these.
MaterialManager::MaterialManager()
{
    gMaterialManager = this;
    GFXDevice::getDeviceEventSignal().subscribe(
        GFXDevice::DeviceEventSignal::DelegateSig::fromMethod<&MaterialManager::onDeviceEvent>(this), 0.5f);
    LightManager::activationSignal().subscribe(
        LightManager::ActivationSignal::DelegateSig::fromMethod<&MaterialManager::onLightManagerActivate>(
            this),
        9999.0f);

    // Binds the script variable directly to the member, so the console holds a pointer into this
    // object until the destructor removes the variable.
    Con::addVariable(
        kAnisotropyVariable, TypeS32, &mDefaultAnisotropy,
        "@brief Global variable defining the default anisotropy value.\n\n"
        "Controls the default anisotropic texture filtering level for all materials, including "
        "the terrain. This value can be changed at runtime to see its affect without reloading.\n\n"
        "@ingroup Materials");
    for (const char* preference : kDisablePreferences)
    {
        // A value that already exists, such as one loaded from saved preferences, is kept. The
        // default is written before the notification is added, so it does not itself request a
        // rebuild.
        if (!Con::findGlobalVariable(preference))
            Con::setVariableText(preference, "false");
        Con::addVariableNotify(
            preference, VariableNotify::fromMethod<&MaterialManager::onDisablePreferenceChanged>(this));
    }
    Con::addVariableNotify(kAnisotropyVariable,
                           VariableNotify::fromMethod<&MaterialManager::onAnisotropyChanged>(this));
}

// Undoes the constructor's connections first, so that no event or variable change can call into a
// half-destroyed manager. The delegates are built anew from the same method and object in order to
// match those subscribed.
MaterialManager::~MaterialManager()
{
    GFXDevice::getDeviceEventSignal().removeDelegate(
        GFXDevice::DeviceEventSignal::DelegateSig::fromMethod<&MaterialManager::onDeviceEvent>(this));
    LightManager::activationSignal().removeDelegate(
        LightManager::ActivationSignal::DelegateSig::fromMethod<&MaterialManager::onLightManagerActivate>(
            this));
    for (const char* preference : kDisablePreferences)
        Con::removeVariableNotify(
            preference, VariableNotify::fromMethod<&MaterialManager::onDisablePreferenceChanged>(this));
    // The notification goes before the variable is written again below; otherwise that write would
    // call onAnisotropyChanged during destruction.
    Con::removeVariableNotify(kAnisotropyVariable,
                              VariableNotify::fromMethod<&MaterialManager::onAnisotropyChanged>(this));
    // The global keeps its value but no longer points into this object.
    const String anisotropy = String::format("%d", mDefaultAnisotropy);
    (void)Con::removeVariable(kAnisotropyVariable);
    Con::setVariableText(kAnisotropyVariable, anisotropy.c_str());
    // The warning instance leaves the list as it goes; the others belong to
    // their users.
    mWarningInst.reset();
    mMaterialMap.clear();
    // Cleared last, so code that runs while the warning instance is destroyed can still reach the
    // manager through get(). The test keeps a manager that was constructed later from being
    // dropped by the end of an earlier one.
    if (gMaterialManager == this)
        gMaterialManager = nullptr;
}

// ---- Materials and instances --------------------------------------------------------------

Material* MaterialManager::createMaterial(const String& name, const String& mapTo)
{
    Material* material = new Material;
    if (!mapTo.isEmpty())
        material->mMapTo = mapTo;
    // Until registration succeeds the material belongs to this function, which therefore deletes
    // it on failure; afterwards it is handed to the root group.
    if (!material->addToSim(name.c_str()))
    {
        delete material;
        return nullptr;
    }
    Sim::getRootGroup()->addObject(material);
    return material;
}

BaseMatInstance* MaterialManager::createMatInstance(const String& name)
{
    // The cast gives null both for an unknown name and for an object of another type, so one test
    // covers both cases.
    auto* definition = dynamic_cast<BaseMaterialDefinition*>(Sim::lookupObject(name.c_str()));
    return definition ? definition->createMatInstance() : nullptr;
}

BaseMatInstance* MaterialManager::instantiateMaterial(const String& name, const GFXVertexLayout* vertexLayout)
{
    return instantiateMaterial(name, getDefaultFeatures(), vertexLayout);
}

BaseMatInstance* MaterialManager::instantiateMaterial(const String& name, const MaterialFeatureSet& features,
                                                      const GFXVertexLayout* vertexLayout)
{
    BaseMatInstance* instance = createMatInstance(name);
    if (instance)
        (void)instance->init(features, vertexLayout);
    return instance;
}

Material* MaterialManager::findMaterialByName(const String& name)
{
    // Narrower than createMatInstance: a definition that is not a Material counts as not found
    // here, although an instance could be made from it.
    auto* material = dynamic_cast<Material*>(Sim::lookupObject(name.c_str()));
    if (!material)
        Con::errorLine("MaterialManager: Unable to find material '%s'", name.c_str());
    return material;
}

BaseMatInstance* MaterialManager::makeWarningMatInstance()
{
    auto* definition = dynamic_cast<BaseMaterialDefinition*>(Sim::lookupObject("WarningMaterial"));
    if (!definition)
        return nullptr;
    BaseMatInstance* instance = definition->createMatInstance();
    if (!instance)
        return nullptr;
    // Switches culling off so the warning shows on both sides of a surface. The description is
    // added before init so that it is already in place when init runs.
    GFXStateBlockSpec desc;
    desc.cullDefined = true;
    desc.cullMode = GFXCullNone;
    instance->addStateBlockDesc(desc);
    // The layout lives as long as the process: instances keep a pointer.
    static const GFXVertexLayout sLayout = []
    {
        // Runs once, on the first call that gets this far. The elements are four of three floats
        // and two of two floats: 4 * 12 + 2 * 8 = 64 bytes of vertex data.
        GFXVertexLayout layout;
        layout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::TANGENT, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::BINORMAL, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 0);
        layout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 1);
        return layout;
    }();
    (void)instance->init(getDefaultFeatures(), &sLayout);
    return instance;
}

BaseMatInstance* MaterialManager::warningInstance()
{
    // A failed attempt is not remembered: while there is no WarningMaterial each call tries again,
    // so one defined later is still picked up. The same path makes a new instance after deDestroy
    // has dropped the old one.
    if (!mWarningInst)
        mWarningInst.reset(makeWarningMatInstance());
    return mWarningInst.get();
}

void MaterialManager::addInstance(BaseMatInstance* instance)
{
    mInstances.push_back(instance);
}

void MaterialManager::removeInstance(BaseMatInstance* instance)
{
    // An instance that is not listed is ignored. Erasing keeps the order of the rest, which
    // flushHooksOf depends on to find the first instance of a material.
    const auto found = std::find(mInstances.begin(), mInstances.end(), instance);
    if (found != mInstances.end())
        mInstances.erase(found);
}

// ---- The texture map ----------------------------------------------------------------------

void MaterialManager::mapMaterial(const String& textureName, const String& materialName)
{
    // A texture mapped to an empty material name reads as unmapped and gives no warning. Mapping a
    // texture again to the same material does warn, since only the presence of an entry is tested.
    if (!getMapEntry(textureName).isEmpty() && !textureName.equal("unmapped_mat", String::NoCase))
        Con::warnLine("Warning, overwriting material for: %s", textureName.c_str());
    mMaterialMap[lowerKey(textureName)] = materialName;
}

String MaterialManager::getMapEntry(const String& textureName) const
{
    const auto found = mMaterialMap.find(lowerKey(textureName));
    return found != mMaterialMap.end() ? found->second : String();
}

// ---- Rebuilding ---------------------------------------------------------------------------

void MaterialManager::recomputeFeatures()
{
    // Rebuilt from nothing, so repeated calls give the same result. The exclusion set is not
    // cleared; each row below switches its feature on or off, and with
    // $pref::Video::disableCubemapping true MFT_CubeMap is put in, with false it is taken out.
    mDefaultFeatures.clear();
    mDefaultFeatures.addDefaults();
    for (const ExclusionPreference& preference : kExclusionPreferences)
    {
        mExclusionFeatures.setFeature(*preference.feature, Con::getVariableBool(preference.variable, false));
    }
}

// The steps build on each other: new feature sets, then no old generated shaders, then the flush
// listeners, then no hooks, and only then are the instances initialised again, so that they pick
// up the new state.
void MaterialManager::flushAndReinitAll()
{
    // Cleared before the work starts, so a request raised during the flush survives and is served
    // at the next start of frame.
    mReinitPending = false;
    recomputeFeatures();
    // Generated shaders were built for the old features: make them again.
    if (ShaderGen* generator = ShaderGen::get())
        generator->flushGeneratedShaders();
    mFlushSignal.notify();

    // A hook may own instances, whose destruction changes the list: start
    // again after every instance that lost hooks.
    bool deleted = true;
    // Ends after a full pass in which no instance had hooks to delete. With hooks on the second of
    // three instances, the first pass stops there and the second pass finds nothing.
    while (deleted)
    {
        deleted = false;
        for (BaseMatInstance* instance : mInstances)
        {
            if (instance->deleteAllHooks())
            {
                deleted = true;
                // The list may have changed, which invalidates the loop's iterators, so the pass
                // must not go on.
                break;
            }
        }
    }
    // Re-initialising may make or drop instances; walk a copy of the list
    // and skip those that left it.
    const std::vector<BaseMatInstance*> instances = mInstances;
    for (BaseMatInstance* instance : instances)
        if (std::find(mInstances.begin(), mInstances.end(), instance) != mInstances.end())
            (void)instance->reInit();
}

void MaterialManager::flushHooksOf(BaseMaterialDefinition* material)
{
    for (BaseMatInstance* instance : mInstances)
    {
        if (instance->getMaterial() == material)
        {
            (void)instance->deleteAllHooks();
            // Returning at once also avoids stepping through a list that the deleted hooks may
            // have changed.
            return;
        }
    }
}

void MaterialManager::reinitInstancesOf(BaseMaterialDefinition* material)
{
    const std::vector<BaseMatInstance*> instances = mInstances;
    for (BaseMatInstance* instance : instances)
        if (instance->getMaterial() == material &&
            std::find(mInstances.begin(), mInstances.end(), instance) != mInstances.end())
            (void)instance->reInit();
}

void MaterialManager::dumpMaterialInstances(BaseMaterialDefinition* material) const
{
    if (mInstances.empty())
        return;
    if (material)
    {
        const InternedString name = material->getName();
        Con::printLine("--------------------- %s MatInstances ---------------------",
                       name.isNull() ? "" : name.c_str());
    }
    else
        Con::printLine("--------------------- MatInstances %d ---------------------",
                       static_cast<int>(mInstances.size()));
    // The heading and the closing line are printed even when no instance matches the given
    // material.
    for (BaseMatInstance* instance : mInstances)
    {
        if (material && instance->getMaterial() != material)
            continue;
        instance->dumpShaderInfo();
        Con::printLine("%s", "");
    }
    Con::printLine("---------------------- Dump complete ----------------------");
}

// ---- Clock, sets and events ---------------------------------------------------------------

void MaterialManager::updateTime()
{
    updateTime(Sim::getCurrentTime());
}

void MaterialManager::updateTime(std::uint32_t nowMs)
{
    // A reading that is not later gives a zero step and leaves the total and the last reading
    // alone; it also keeps the unsigned subtraction below from wrapping round.
    if (nowMs <= mLastTime)
    {
        mDt = 0.0f;
        return;
    }
    // Milliseconds to seconds: from 1000 to 1016 the step is 16 / 1000 = 0.016. The last reading
    // starts at 0, so the first step covers the whole time up to it.
    mDt = static_cast<float>(nowMs - mLastTime) / 1000.0f;
    mAccumTime += mDt;
    mLastTime = nowMs;
}

SimSet* MaterialManager::getMaterialSet()
{
    // Only a successful lookup is kept; while the set does not exist each call looks again.
    if (!mMaterialSet)
        mMaterialSet = dynamic_cast<SimSet*>(Sim::lookupObject("MaterialSet"));
    return mMaterialSet;
}

bool MaterialManager::onDeviceEvent(GFXDevice::GFXDeviceEventType event)
{
    switch (event)
    {
    case GFXDevice::deInit:
        recomputeFeatures();
        break;
    case GFXDevice::deDestroy:
        // Drops the warning instance together with the device; warningInstance() makes another on
        // demand.
        mWarningInst.reset();
        break;
    case GFXDevice::deStartOfFrame:
        // Preference changes and light manager activations only set the flag, so several of them
        // before a frame cost one rebuild, done before that frame is drawn.
        if (mReinitPending)
            flushAndReinitAll();
        break;
    default:
        break;
    }
    return true;
}

void MaterialManager::onLightManagerActivate(const char*, bool activating)
{
    // Only activation counts; when one light manager replaces another, the deactivation adds no
    // request of its own.
    if (activating)
        mReinitPending = true;
}

void MaterialManager::onAnisotropyChanged()
{
    // Anisotropy affects no feature or shader, so updating the state blocks at once replaces the
    // full rebuild that the other preferences need.
    for (BaseMatInstance* instance : mInstances)
        instance->updateStateBlocks();
}

// ---- Script functions ---------------------------------------------------------------------

ConsoleFunction(reInitMaterials, void, 1, 1,
                "@brief Flushes all procedural shaders and re-initializes all active material instances.\n\n"
                "@ingroup Materials")
{
    // Rebuilds immediately instead of waiting for the next start of frame, and thereby also serves
    // a pending request.
    if (MaterialManager* manager = MaterialManager::get())
        manager->flushAndReinitAll();
}

// The argument counts include the function name in argv[0], so 3 means exactly two arguments,
// argv[1] and argv[2].
ConsoleFunction(addMaterialMapping, void, 3, 3,
                "(string texName, string matName)\n"
                "@brief Maps the given texture to the given material.\n\n"
                "Generates a console warning before overwriting.\n\n"
                "Material maps are used by terrain and interiors for triggering effects when an object moves "
                "onto a terrain block or interior surface using the associated texture.\n\n"
                "@ingroup Materials")
{
    if (MaterialManager* manager = MaterialManager::get())
        manager->mapMaterial(argv[1].getText(), argv[2].getText());
}

namespace
{
const char* mapEntryText(const char* textureName)
{
    MaterialManager* manager = MaterialManager::get();
    if (!manager)
        return "";
    // getMapEntry returns a temporary String that ends with this statement, so its text goes
    // through storeScriptResult instead of being returned as a pointer into it.
    return EngineAPI::storeScriptResult(manager->getMapEntry(textureName));
}
} // namespace

ConsoleFunction(getMaterialMapping, const char*, 2, 2,
                "(string texName)\n"
                "@brief Returns the name of the material mapped to this texture.\n\n"
                "If no materials are found, an empty string is returned.\n\n"
                "@param texName Name of the texture\n\n"
                "@ingroup Materials")
{
    return mapEntryText(argv[1].getText());
}

ConsoleFunction(getMapEntry, const char*, 2, 2, "@hide")
{
    return mapEntryText(argv[1].getText());
}

ConsoleFunction(dumpMaterialInstances, void, 1, 1,
                "@brief Dumps a formatted list of currently allocated material instances to the console.\n\n"
                "@ingroup Materials")
{
    if (MaterialManager* manager = MaterialManager::get())
        manager->dumpMaterialInstances();
}

// ---- The "MaterialManager" module ----------------------------------------------------------

namespace _MaterialManager
{
// Owns the manager between initialize and shutdown. The two dependencies place both calls inside
// the lifetime of GFX, whose device events the manager subscribes to.
struct _ModuleInst final : Module
{
    Dependency mInitAfterGFX{this, ModeInitialize, Dependency::DependencyAfter, "GFX"};
    Dependency mShutdownBeforeGFX{this, ModeShutdown, Dependency::DependencyBefore, "GFX"};
    const char* getName() const override { return "MaterialManager"; }
    void initialize() override { mManager = std::make_unique<MaterialManager>(); }
    // Runs the manager's destructor here, while GFX is still up, rather than when static objects
    // are destroyed at exit.
    void shutdown() override { mManager.reset(); }
    std::unique_ptr<MaterialManager> mManager;
} gModuleInst;
} // namespace _MaterialManager

// PostEffect: its fields, enums and texture profiles, registration and
// removal, enabling and disabling, reloading, the shader rebuild and the
// events it listens to.
#include "postFx/postEffect.h"

#include <cstdlib>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/module.h"
#include "core/util/path.h"
#include "gfx/gfxEnumTypes.h"
#include "gfx/gfxStateBlockData.h"
#include "lighting/lightManager.h"
#include "materials/shaderData.h"
#include "math/mathTypes.h"
#include "postFx/postEffectManager.h"

// Flags words 2084, 140, 44 and 1068: the profile word holds the flags two
// bits above the type.
GFXTexProfile PostFxTargetProfile("PostFxTargetProfile", GFXTexProfile::DiffuseMap,
                                  GFXTexProfile::KeepSize | GFXTexProfile::RenderTarget |
                                      GFXTexProfile::Pooled);
// Used by onAdd for input pictures read from files.
GFXTexProfile PostFxTextureProfile("PostFxTextureProfile", GFXTexProfile::DiffuseMap,
                                   GFXTexProfile::KeepSize | GFXTexProfile::NoMips | GFXTexProfile::Static);
GFXTexProfile VRTextureProfile("VRTextureProfile", GFXTexProfile::DiffuseMap,
                               GFXTexProfile::KeepSize | GFXTexProfile::NoMips | GFXTexProfile::RenderTarget);
GFXTexProfile VRDepthProfile("VRDepthProfile", GFXTexProfile::DiffuseMap,
                             GFXTexProfile::KeepSize | GFXTexProfile::NoMips | GFXTexProfile::RenderTarget |
                                 GFXTexProfile::DepthTarget);

std::int32_t TypePostEffectRef = -1;

namespace
{
constexpr const char* kPostEffectDoc =
    "@brief A fullscreen shader effect.\n\n@section PFXTextureIdentifiers\n\n@ingroup Rendering\n";

constexpr EnumTable::Value kRenderTimeValues[] = {
    {PFXBeforeBin, "PFXBeforeBin", "Before a RenderInstManager bin.\n"},
    {PFXAfterBin, "PFXAfterBin", "After a RenderInstManager bin.\n"},
    {PFXAfterDiffuse, "PFXAfterDiffuse", "After the diffuse rendering pass.\n"},
    {PFXEndOfFrame, "PFXEndOfFrame", "When the end of the frame is reached.\n"},
    {PFXTexGenOnDemand, "PFXTexGenOnDemand",
     "This PostEffect is not processed by the manager. It will generate its texture when it is requested.\n"},
};
// The count is written by hand and has to follow the array above. A value added there without
// raising the 5 would lie outside the table.
constexpr EnumTable kRenderTimeTable{5, kRenderTimeValues};

constexpr EnumTable::Value kTargetClearValues[] = {
    {PFXTargetClear_None, "PFXTargetClear_None", "Never clear the PostEffect target.\n"},
    {PFXTargetClear_OnCreate, "PFXTargetClear_OnCreate", "Clear once on create.\n"},
    {PFXTargetClear_OnDraw, "PFXTargetClear_OnDraw", "Clear before every draw.\n"},
};
constexpr EnumTable kTargetClearTable{3, kTargetClearValues};

constexpr EnumTable::Value kTargetViewportValues[] = {
    {PFXTargetViewport_TargetSize, "PFXTargetViewport_TargetSize",
     "Set viewport to match target size (default).\n"},
    {PFXTargetViewport_GFXViewport, "PFXTargetViewport_GFXViewport",
     "Use the current GFX viewport (scaled to match target size).\n"},
    {PFXTargetViewport_NamedInTexture0, "PFXTargetViewport_NamedInTexture0",
     "Use the input texture 0 if it is named (scaled to match target size), otherwise revert to "
     "PFXTargetViewport_TargetSize if there is none.\n"},
};
constexpr EnumTable kTargetViewportTable{3, kTargetViewportValues};

// The type objects below take the addresses of these ids, while registerFields passes their
// values. It therefore has to run after the ids are assigned, or the fields would be recorded with
// type -1.
std::int32_t gTypePFXRenderTimeId = -1;
std::int32_t gTypePFXTargetClearId = -1;
std::int32_t gTypePFXTargetViewportId = -1;
// This calls engineEnumType while globals are still being constructed. That works in any order
// because the type info is a local static built on the first call, and the value table it points
// to is a compile-time constant.
EnumConsoleBaseType gTypePFXRenderTime(&gTypePFXRenderTimeId, "TypePFXRenderTime", "PFXRenderTime",
                                       &engineEnumType(PFXRenderTime{}));
EnumConsoleBaseType gTypePFXTargetClear(&gTypePFXTargetClearId, "TypePFXTargetClear", "PFXTargetClear",
                                        &engineEnumType(PFXTargetClear{}));
EnumConsoleBaseType gTypePFXTargetViewport(&gTypePFXTargetViewportId, "TypePFXTargetViewport",
                                           "PFXTargetViewport", &engineEnumType(PFXTargetViewport{}));

SimObjectRefConsoleBaseType<PostEffect> gTypePostEffectRef(&TypePostEffectRef, "TypePostEffectRef");

// Tells names resolved while rendering, such as "$inTex" or "#glow", from picture files. An empty
// name answers false, so a caller has to test for it separately.
bool isSpecialTextureName(const String& name)
{
    return name.startsWith("$") || name.startsWith("#");
}

/// The folder of the script file being executed, "" when none runs.
String scriptFolder()
{
    const char* file = Con::getVariableText("$Con::File");
    // The variable may be absent or empty. Both give "", which onAdd takes as the sign to leave a
    // path as written.
    if (!file || !*file)
        return String();
    return Quenor::Path(file).getRootAndPath();
}
} // namespace

// The parameter is never read. Its type alone picks the overload, so callers pass a
// value-initialized one.
const EngineTypeInfo& engineEnumType(PFXRenderTime)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<PFXRenderTime>> sType(
        "PFXRenderTime", &EngineExportScope::root(),
        "When to process this effect during the frame.\n@ingroup Rendering\n\n", EngineTypeKindEnum,
        &kRenderTimeTable);
    return *sType;
}

const EngineTypeInfo& engineEnumType(PFXTargetClear)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<PFXTargetClear>> sType(
        "PFXTargetClear", &EngineExportScope::root(),
        "Describes when the target texture should be cleared\n@ingroup Rendering\n\n", EngineTypeKindEnum,
        &kTargetClearTable);
    return *sType;
}

const EngineTypeInfo& engineEnumType(PFXTargetViewport)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<PFXTargetViewport>> sType(
        "PFXTargetViewport", &EngineExportScope::root(),
        "Specifies how the viewport should be set up for a PostEffect's target.\n@note Applies to both the "
        "diffuse target and the depth target (if defined).\n@ingroup Rendering\n\n",
        EngineTypeKindEnum, &kTargetViewportTable);
    return *sType;
}

ConcreteClassRep<PostEffect> PostEffect::sClassRep("PostEffect", "TypePostEffect", &SimGroup::sClassRep, "",
                                                   kPostEffectDoc);

const EngineTypeInfo* PostEffect::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<PostEffect, _Private::_ConcreteClassBase<PostEffect>>>
        sType("PostEffect", &EngineExportScope::root(), kPostEffectDoc, SimGroup::staticGetType());
    return &*sType;
}

const EngineTypeInfo* PostEffect::getType() const
{
    return staticGetType();
}

// ---- Fields ----------------------------------------------------------------------------------

bool PostEffect::setIsEnabledField(void* object, const char*, const char* data)
{
    // Setting the field goes through enable() and disable() instead of storing the flag, because
    // the manager's lists, the targets and the script callbacks have to follow. During a
    // definition the object is not registered yet, so enable() only notes the wish.
    auto* effect = static_cast<PostEffect*>(object);
    const String text(data ? data : "");
    // "TRUE", "1" and "0.5" switch the effect on. "0", "", a null and words such as "yes" switch
    // it off, since atof reads them as 0.
    const bool on = text.equal("true", String::NoCase) || std::atof(text.c_str()) != 0.0;
    if (on)
        effect->enable();
    else
        effect->disable();
    return false;
}

const char* PostEffect::getIsEnabledField(void* object, const char*)
{
    // Reads the flag as it really stands, so an effect whose onEnabled callback refused reads back
    // as "0".
    return static_cast<PostEffect*>(object)->mEnabled ? "1" : "0";
}

bool PostEffect::writeIsEnabledField(void*, InternedString)
{
    return true;
}

void PostEffect::registerFields()
{
    using P = PostEffect;
    addTypedField("shader", TypeRealString, fieldOffset(&P::mShaderName),
                  "Name of a GFXShaderData for this effect.");
    addTypedField("stateBlock", ConcreteClassRep<GFXStateBlockData>::getTypeId(),
                  fieldOffset(&P::mStateBlockData), "Name of a GFXStateBlockData for this effect.");
    addTypedField("target", TypeRealString, fieldOffset(&P::mTargetName),
                  "String identifier of this effect's target texture.\n@see PFXTextureIdentifiers");
    addTypedField("targetDepthStencil", TypeRealString, fieldOffset(&P::mTargetDepthStencilName),
                  "Optional string identifier for this effect's target depth/stencil texture.\n@see "
                  "PFXTextureIdentifiers");
    addTypedField("targetScale", TypePoint2F, fieldOffset(&P::mTargetScale),
                  "If targetSize is zero this is used to set a relative size from the current target.");
    addTypedField("targetSize", TypePoint2I, fieldOffset(&P::mTargetSize),
                  "If non-zero this is used as the absolute target size.");
    addTypedField("targetFormat", TypeGFXFormat, fieldOffset(&P::mTargetFormat),
                  "Format of the target texture, not applicable if writing to the backbuffer.");
    addTypedField("targetClearColor", TypeColorF, fieldOffset(&P::mTargetClearColor),
                  "Color to which the target texture is cleared before rendering.");
    addTypedField("targetClear", gTypePFXTargetClearId, fieldOffset(&P::mTargetClear),
                  "Describes when the target texture should be cleared.");
    addTypedField("targetViewport", gTypePFXTargetViewportId, fieldOffset(&P::mTargetViewport),
                  "Specifies how the viewport should be set up for a target texture.");
    // The one field entry covers all NumTextures names, and the index matches the slots of
    // mTextures that onAdd fills.
    addTypedField("texture", TypeImageFilename, fieldOffset(&P::mTexFilename), NumTextures,
                  "Input textures to this effect ( samplers ).\n@see PFXTextureIdentifiers");
    addTypedField("renderTime", gTypePFXRenderTimeId, fieldOffset(&P::mRenderTime),
                  "When to process this effect during the frame.");
    addTypedField("renderBin", TypeRealString, fieldOffset(&P::mRenderBin),
                  "Name of a renderBin, used if renderTime is PFXBeforeBin or PFXAfterBin.");
    addTypedField("renderPriority", TypeF32, fieldOffset(&P::mRenderPriority),
                  "PostEffects are processed in DESCENDING order of renderPriority if more than one has the "
                  "same renderBin/Time.");
    addTypedField("allowReflectPass", TypeBool, fieldOffset(&P::mAllowReflectPass),
                  "Is this effect processed during reflection render passes.");
    // Registered with its own accessors, unlike the plain fields around it, because a bare write
    // to mEnabled would bypass the manager.
    addGuardedField("isEnabled", TypeBool, fieldOffset(&P::mEnabled), &setIsEnabledField, &getIsEnabledField,
                    &writeIsEnabledField, 1, "Is the effect on.");
    addTypedField("onThisFrame", TypeBool, fieldOffset(&P::mOnThisFrame),
                  "Allows you to turn on a PostEffect for only a single frame.");
    addTypedField("oneFrameOnly", TypeBool, fieldOffset(&P::mOneFrameOnly),
                  "Allows you to turn on a PostEffect for only a single frame.");
    addTypedField("skip", TypeBool, fieldOffset(&P::mSkip),
                  "Skip processing of this PostEffect and its children even if its parent is enabled. Parent "
                  "and sibling PostEffects in the chain are still processed.");
    Parent::registerFields();
}

// ---- Life cycle ------------------------------------------------------------------------------

PostEffect::PostEffect() = default;

PostEffect::~PostEffect()
{
    // An object never registered, or one whose removal already ran, holds
    // no subscriptions; removing absent delegates is harmless.
    LightManager::activationSignal().removeDelegate(
        LightManager::ActivationSignal::DelegateSig::fromMethod<&PostEffect::_onLightManagerActivated>(this));
    GFXTextureManager::getEventSignal().removeDelegate(
        GFXTextureManager::EventSignal::DelegateSig::fromMethod<&PostEffect::_onTextureManagerEvent>(this));
}

bool PostEffect::acceptsAsChild(SimObject* object)
{
    return dynamic_cast<PostEffect*>(object) != nullptr;
}

void PostEffect::addObject(SimObject* object)
{
    // Null is handed to the parent too, so the refusal below can use the object without a test of
    // its own.
    if (!object || acceptsAsChild(object))
    {
        Parent::addObject(object);
        return;
    }
    const char* name = getName().isNull() ? "" : getName().c_str();
    const char* memberName = object->getName().isNull() ? "" : object->getName().c_str();
    Con::errorLine("PostEffect::addObject - %s(%u) takes only post effects as members, not %s(%u)", name,
                   getId(), memberName, object->getId());
    // Only an object without a group is moved. One that already belongs to a group stays there.
    if (!object->getGroup())
        if (SimGroup* root = Sim::getRootGroup())
            root->addObject(object);
}

bool PostEffect::onAdd()
{
    // Comes first because the steps below use the name and the id. When it fails nothing has been
    // subscribed or published yet, so there is nothing to undo.
    if (!Parent::onAdd())
        return false;
    LightManager::activationSignal().subscribe(
        LightManager::ActivationSignal::DelegateSig::fromMethod<&PostEffect::_onLightManagerActivated>(this),
        0.5f);
    mNeedsShaderRebuild = true;

    // Read here because onAdd runs while the defining script is still executing. Later the
    // variable could name another script.
    const String folder = scriptFolder();
    const char* name = getName().isNull() ? "" : getName().c_str();
    for (std::uint32_t i = 0; i < NumTextures; ++i)
    {
        const String& entry = mTexFilename[i];
        if (entry.isEmpty() || isSpecialTextureName(entry))
            continue;
        // The condition covers both tests before the question mark. With the folder "scripts/fx",
        // "noise.png" becomes "scripts/fx/noise.png", while "/art/noise.png" stays as it is, and
        // so does every entry when no script runs.
        const String path = entry.startsWith("/") || folder.isEmpty() ? entry : folder + "/" + entry;
        // A picture that cannot be loaded costs only its own slot. The loop goes on and the effect
        // is still added.
        if (!mTextures[i].setFromFile(path, &PostFxTextureProfile,
                                      String::format("%s() - (line %d)", "PostEffect::onAdd", 420)))
            Con::errorLine("Invalid Texture for PostEffect (%s), The Texture '%s' does not exist!", name,
                           path.c_str());
    }

    // A name another effect holds is not taken over: the effect is added
    // all the same, so its unpublished target is said here.
    if (mTargetName.startsWith("#"))
    {
        // The name is published without its '#': "#glow" becomes "glow", the form _rebuildShader
        // looks up. Only the effect that won the name installs a texture source, which asks
        // _namedTargetTexture on each request.
        if (mNamedTarget.registerName(mTargetName.substr(1)))
            mNamedTarget.setTextureSource(
                NamedTexTarget::TextureSource::fromMethod<&PostEffect::_namedTargetTexture>(this));
        else
            Con::errorLine("PostEffect::onAdd - %s(%u) cannot publish its target '%s': the name is taken",
                           name, getId(), mTargetName.c_str());
    }
    // The registration itself happens inside the condition. It is tried only for a '#' name, and
    // the branch is entered only when it fails.
    if (mTargetDepthStencilName.startsWith("#") &&
        !mNamedDepthTarget.registerName(mTargetDepthStencilName.substr(1)))
        Con::errorLine("PostEffect::onAdd - %s(%u) cannot publish its depth target '%s': the name is taken",
                       name, getId(), mTargetDepthStencilName.c_str());
    // Only an effect that published a name listens for texture events. onRemove makes the same
    // test, so the names must still be registered when it unsubscribes.
    if (mNamedTarget.isRegistered() || mNamedDepthTarget.isRegistered())
        GFXTextureManager::getEventSignal().subscribe(
            GFXTextureManager::EventSignal::DelegateSig::fromMethod<&PostEffect::_onTextureManagerEvent>(
                this),
            0.5f);

    // The script callback may delete this effect. The guarded pointer then turns null and no
    // member may be touched any more; the result stays true because the adding itself had
    // succeeded.
    SimObjectPtr<PostEffect> self(this);
    raiseOnAdd();
    if (!self)
        return true;

    // An effect defined as enabled only set the flag: enable it in full now.
    if (mEnabled)
    {
        // enable() returns at once when the flag is set, so it is cleared to let the callback and
        // the insertion run. If renderTime became PFXTexGenOnDemand after the flag was set,
        // enable() declines and the effect ends up off.
        mEnabled = false;
        enable();
        if (!self)
            return true;
    }

    // The first effect creates the set and later ones find it by name. If it cannot be registered
    // it is deleted again and the effect is added without it.
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("PFXSet"));
    if (!set)
    {
        set = new SimSet;
        if (!set->addToSim("PFXSet"))
        {
            delete set;
            set = nullptr;
        }
        else
            Sim::getRootGroup()->addObject(set);
    }
    if (set)
        set->addObject(this);
    return true;
}

void PostEffect::onRemove()
{
    Parent::onRemove();
    // The answer is ignored because a disabled effect sits in no list. Dropping it here keeps the
    // manager from holding a pointer to a removed effect.
    if (PostEffectManager* manager = PostEffectManager::get())
        (void)manager->dropEffect(this);
    LightManager::activationSignal().removeDelegate(
        LightManager::ActivationSignal::DelegateSig::fromMethod<&PostEffect::_onLightManagerActivated>(this));
    mShader = nullptr;
    mShaderConstBuffer = nullptr;
    mTargetTex.free();
    mTargetDepthStencil.free();
    mTarget = nullptr;
    // Tested and unsubscribed before the names are given up, since the condition turns false once
    // they are.
    if (mNamedTarget.isRegistered() || mNamedDepthTarget.isRegistered())
    {
        GFXTextureManager::getEventSignal().removeDelegate(
            GFXTextureManager::EventSignal::DelegateSig::fromMethod<&PostEffect::_onTextureManagerEvent>(
                this));
        if (mNamedTarget.isRegistered())
        {
            mNamedTarget.unregisterName();
            // The source holds a pointer to this effect, so it is cleared together with the name.
            mNamedTarget.setTextureSource(NamedTexTarget::TextureSource());
        }
        mNamedDepthTarget.unregisterName();
    }
    for (GFXTexHandle& texture : mTextures)
        texture.free();
    // The active slots hold handles of their own to the inputs bound last, so freeing mTextures
    // alone would keep those textures alive.
    for (GFXTexHandle& texture : mActiveTextures)
        texture.free();
}

// ---- Enabling and reloading --------------------------------------------------------------------

void PostEffect::enable()
{
    // An on-demand effect never enters the manager's lists; it renders when its texture is asked
    // for. The second test makes a repeated call do nothing, so the effect is not inserted twice.
    if (mRenderTime == PFXTexGenOnDemand || mEnabled)
        return;
    // Set before the callback runs, so a script that calls enable() from onEnabled returns at once
    // instead of recursing.
    mEnabled = true;
    if (!isProperlyAdded())
        return;
    SimObjectPtr<PostEffect> self(this);
    const bool allowed = onEnabled();
    if (!self)
        return;
    // The flag is cleared directly rather than through disable(), so an effect that never got
    // going raises no onDisabled and is not dropped from a list it never entered.
    if (!allowed)
    {
        mEnabled = false;
        return;
    }
    if (PostEffectManager* manager = PostEffectManager::get())
        (void)manager->insertEffect(this);
}

void PostEffect::disable()
{
    if (!mEnabled)
        return;
    mEnabled = false;
    // Members render as part of this effect, so their targets go too.
    _releaseTargets(true);
    if (!isProperlyAdded())
        return;
    if (PostEffectManager* manager = PostEffectManager::get())
        (void)manager->dropEffect(this);
    // Raised last, when the effect is already off and out of the manager. Nothing here touches the
    // object afterwards, so the script may delete it.
    onDisabled();
}

bool PostEffect::toggle()
{
    if (mEnabled)
        disable();
    else
        enable();
    // Returns the real state and not the one asked for: a disabled effect whose onEnabled answers
    // false gives false.
    return mEnabled;
}

void PostEffect::reload()
{
    // An existing shader is reloaded in place. Without one the rebuild is only marked, which gives
    // an effect whose earlier build failed another try.
    if (mShader)
        (void)mShader->reload();
    else
        mNeedsShaderRebuild = true;
    mStateBlock = nullptr;
    for (SimObject* member : *this)
        if (auto* child = dynamic_cast<PostEffect*>(member))
            child->reload();
}

// ---- Shader rebuild ----------------------------------------------------------------------------

void PostEffect::markScriptConstsDirty()
{
    // Handles belong to the shader that gave them out, so they are dropped when it is replaced.
    // The dirty mark makes the kept text be written again into the next constant buffer.
    for (auto& [name, constant] : mShaderConsts)
    {
        (void)name;
        constant.dirty = true;
        constant.handle = nullptr;
    }
}

void PostEffect::_rebuildShader()
{
    // Both flags are cleared first, so every early return below leaves the effect invalid and a
    // failed build is not tried again each frame. A light manager's activation or reload() sets
    // the rebuild flag again.
    mIsValid = false;
    mNeedsShaderRebuild = false;
    mShader = nullptr;
    mShaderConstBuffer = nullptr;
    markScriptConstsDirty();

    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    if (mNamedTarget.isRegistered())
    {
        Vector<GFXFormat> formats;
        formats.push_back(mTargetFormat);
        // Only the wanted format is offered, so any other answer means that the device cannot
        // render to it.
        if (device->selectSupportedFormat(&PostFxTargetProfile, formats, true, false, false) != mTargetFormat)
            return;
    }

    // A copy, so that macros taken from the inputs do not pile up in the script's own list with
    // each rebuild.
    Vector<ShaderMacro> macros = mShaderMacros;
    for (const String& entry : mTexFilename)
    {
        if (!entry.startsWith("#"))
            continue;
        NamedTexTarget* named = NamedTexTarget::lookup(entry.substr(1));
        // An input published by another effect has to be registered by now. If it is not, the
        // build stops and waits for the next rebuild mark.
        if (!named)
            return;
        named->getShaderMacros(macros);
    }

    auto* shaderData = dynamic_cast<ShaderData*>(Sim::lookupObject(mShaderName.c_str()));
    // A shader that asks for a higher pixel version than the device offers is not built: 3.0 on a
    // 2.0 device leaves mShader null and the effect invalid.
    if (shaderData && shaderData->mPixVersion <= device->getPixelShaderVersion())
        mShader = shaderData->getShader(macros);
    mIsValid = !mShader.isNull();
}

// disable() passes true to cover the whole tree. The texture event passes false, since each effect
// that publishes a name receives that event itself.
void PostEffect::_releaseTargets(bool recurse)
{
    mTargetTex.free();
    mTargetDepthStencil.free();
    mTarget = nullptr;
    if (!recurse)
        return;
    for (SimObject* member : *this)
        if (auto* child = dynamic_cast<PostEffect*>(member))
            child->_releaseTargets(true);
}

void PostEffect::_onLightManagerActivated(const char*, bool activated)
{
    // Only the flag is set, so several activations before the next render cost one rebuild.
    // Deactivation is ignored.
    if (activated)
        mNeedsShaderRebuild = true;
}

void PostEffect::_onTextureManagerEvent(GFXTextureManager::GFXTexCallbackCode code)
{
    if (code == GFXTextureManager::GFXZombify &&
        (mNamedTarget.isRegistered() || mNamedDepthTarget.isRegistered()))
        _releaseTargets(false);
}

GFXTextureObject* PostEffect::_namedTargetTexture(std::uint32_t)
{
    // An effect run by the manager answers the texture it has, which may be null. An on-demand one
    // reuses its texture until that is freed or a rebuild is due, so changed inputs alone do not
    // make it render again.
    if (mRenderTime != PFXTexGenOnDemand || (!mTargetTex.isNull() && !mNeedsShaderRebuild))
        return mTargetTex;
    // An on-demand effect whose inputs lead back to itself answers what it
    // has instead of rendering again inside its own render.
    if (mRendering)
        return mTargetTex;
    // Rendered outside any scene, hence the null state and the empty "$inTex". The wanted result
    // is mTargetTex, which the render fills; the chain handle is dropped.
    GFXTexHandle chain;
    renderEffect(nullptr, chain, nullptr);
    return mTargetTex;
}

// ---- Engine module ---------------------------------------------------------------------------

namespace _PostEffectManager
{
struct _ModuleInst final : Module
{
    // Puts this module's shutdown after Sim's. Effects removed while Sim shuts down still find the
    // manager in onRemove and can be dropped from its lists.
    Dependency mAfterSim{this, ModeShutdown, Dependency::DependencyAfter, "Sim"};
    const char* getName() const override { return "PostEffectManager"; }
    void initialize() override { PostEffectManager::create(); }
    void shutdown() override { PostEffectManager::destroy(); }
} gModuleInst;
} // namespace _PostEffectManager

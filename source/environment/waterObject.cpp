// The water base: its fields, the two console variables, the lifecycle, the
// reflector rule and the ghost update. Drawing is in waterObject_render.cpp.
#include "environment/waterObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "gfx/sim/cubemapData.h"
#include "materials/baseMatInstance.h"
#include "math/lazyMatrixSet.h"
#include "postFx/postEffect.h"
#include "qnr/sound/sfx3DWorld.h"
#include "sfx/sfxAmbience.h"
#include "sfx/sfxTrack.h"

// Keeps the state shared by water bodies and carries it from the server object's fields to the
// client ghost. Fields are written through the console, inspectPostApply marks the sections to
// resend, packUpdate writes each marked section behind a flag, and unpackUpdate reads them back in
// the same order. On a ghost, onAdd loads textures and applies the reflector rule; later updates
// repeat only the step their section touches. updateReflectorRegistration decides from the current
// state whether the reflector is registered, so its callers change a value first and call it
// afterwards. onRemove undoes onAdd, and the destructor catches what is still registered.
bool WaterObject::smWireframe = false;
bool WaterObject::smDisableTrueReflections = false;

namespace
{
constexpr const char* kWaterObjectDoc =
    "@brief Abstract base class for representing a body of water.\n\n"
    "%WaterObject is abstract and may not be created. It defines functionality shared by its derived "
    "classes.\n\n"
    "WaterObject exposes many fields for controlling it visual quality.\n\n"
    "WaterObject surface rendering has the following general features:\n"
    "\t- Waves represented by vertex undulation and user paramaters.\n"
    "\t- Ripples represented by a normal map and user parameters.\n"
    "\t- Refraction of underwater objects.\n"
    "\t- Dynamic planar reflection or static cubemap reflection.\n"
    "\t- Paramable water fog and color shift.\n\n"
    "It will, however, look significantly different depending on the LightingManager that is active. "
    "With Basic Lighting, the field groups Underwater Fogging, Misc, Distortion and the foam fields are "
    "not used.\n\n"
    "@ingroup Water";

// Adding the variable, adding the notify and removing it must all use this same name, or a
// destroyed object would stay subscribed.
constexpr const char* kDisableTrueReflections = "$pref::Water::disableTrueReflections";
} // namespace

// The -1 is a constant initialiser, in place before gTypeWaterObjectRef is constructed at run
// time, so it cannot overwrite an id stored through the pointer handed over below.
std::int32_t TypeWaterObjectRef = -1;

namespace
{
SimObjectRefConsoleBaseType<WaterObject> gTypeWaterObjectRef(&TypeWaterObjectRef, "TypeWaterObjectRef");
} // namespace

// The abstract class has a class rep of its own, which derived classes name as their parent;
// processArguments is what keeps an object of exactly this class from being made.
ConcreteClassRep<WaterObject> WaterObject::sClassRep("WaterObject", "TypeWaterObject",
                                                     &SceneObject::sClassRep, "", kWaterObjectDoc,
                                                     AbstractClassRep::GameGroupMask,
                                                     AbstractClassRep::NetObjectKind);

const EngineTypeInfo* WaterObject::staticGetType()
{
    // Built on the first call, not at program start. Building it calls
    // SceneObject::staticGetType(), so the parent's type info exists before this one whatever
    // order the files initialise in.
    static EngineAPI::Lasting<EngineClassTypeInfo<WaterObject, _Private::_ConcreteClassBase<WaterObject>>>
        sType("WaterObject", &EngineExportScope::root(), kWaterObjectDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* WaterObject::getType() const
{
    return staticGetType();
}

/// The protected setters of the base's fields.
class WaterObjectFields
{
public:
    /// A number clamped to 0 .. 1000; text that is no number reads 0.
    static bool setDensity(void* object, const char*, const char* data)
    {
        const float value = data ? static_cast<float>(std::atof(data)) : 0.0f;
        // The void pointer goes to SimObject first and then down to WaterObject, so that any
        // base-class offset is applied; callers must therefore pass a SimObject pointer. NaN is
        // tested separately because it fails both comparisons in std::clamp and would come out
        // unchanged. For example "2500" stores 1000, "-3" stores 0 and "nan" stores 0.
        static_cast<WaterObject*>(static_cast<SimObject*>(object))->mDensity =
            std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1000.0f);
        return false;
    }

    /// "true" in any case, or any number other than 0.
    static bool setFullReflect(void* object, const char*, const char* data)
    {
        auto* water = static_cast<WaterObject*>(static_cast<SimObject*>(object));
        // Null text stops at the first test and reads false. "TRUE" matches without regard to
        // case, "2" counts as a nonzero number, and words such as "yes" or "false" parse as 0 and
        // turn it off.
        water->mFullReflect = data && (strcasecmp(data, "true") == 0 || std::atof(data) != 0.0);
        // Must follow the store, since the rule reads mFullReflect. On a server object the rule
        // never wants a reflector, so the call registers nothing there.
        water->updateReflectorRegistration();
        return false;
    }

    /// A name or id of an SFXAmbience; anything else stores none.
    static bool setSoundAmbience(void* object, const char*, const char* data)
    {
        // Null or empty text skips the lookup. The dynamic_cast below gives null both for a null
        // object and for one of another class, so a wrong name clears the earlier ambience instead
        // of keeping it.
        SimObject* found = data && *data ? Sim::lookupObject(data) : nullptr;
        static_cast<WaterObject*>(static_cast<SimObject*>(object))->mSoundAmbience =
            dynamic_cast<SFXAmbience*>(found);
        return false;
    }

    static std::int32_t descOffset(auto ReflectorDesc::*member)
    {
        // Adds the descriptor's place in WaterObject to the member's place in the descriptor, so a
        // nested member can be registered like a direct one. With the descriptor at 800 and the
        // member at 12, the field sits at 812.
        return fieldOffset(&WaterObject::mReflectorDesc) + fieldOffset(member);
    }
    static std::int32_t fogOffset(auto WaterFogData::*member)
    {
        return fieldOffset(&WaterObject::mWaterFogData) + static_cast<std::int32_t>(memberOffset(member));
    }

private:
    template <class M>
    static std::size_t memberOffset(M WaterFogData::*member)
    {
        // Measures the distance on a real object, because applying a member pointer to a null one
        // would be undefined.
        const WaterFogData probe{};
        return static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*member)) -
                                        reinterpret_cast<const char*>(&probe));
    }
};

// ---- Life --------------------------------------------------------------------------

WaterObject::WaterObject() : mMatrixSet(std::make_unique<LazyMatrixSet>())
{
    // The new bit is added to the bits the parent constructor set; assigning the mask alone would
    // drop those.
    setTypeMask(getTypeMask() | WaterObjectType);
    mWaterFogData.density = 0.1f;
    mWaterFogData.densityOffset = 1.0f;
    mWaterFogData.wetDepth = 1.5f;
    mWaterFogData.wetDarkening = 0.2f;
    mWaterFogData.color = ColorI(0, 0, 255, 255);
    // A horizontal plane ten billion units from the origin, a starting value far outside a level
    // until a real surface plane replaces it.
    mWaterFogData.plane = Plane3F(0.0f, 0.0f, 1.0f, 1e10f);
    // Starts at the same 50 as mDepthGradientMax, which is a separate member and the one that the
    // depthGradientMax field and the ghost update use.
    mWaterFogData.depthGradMax = 50.0f;
    mFoamDir[0] = Point2F(1.0f, 0.0f);
    mFoamDir[1] = Point2F(0.0f, 1.0f);
    mFoamTexScale[0] = Point2F(1.0f, 1.0f);
    mFoamTexScale[1] = Point2F(3.0f, 3.0f);
    // The enum index ties each name to its slot, and currentMaterialIndex computes that index:
    // basic lighting gives 2 and a submerged camera adds 1, so both together pick slot 3.
    // Reordering the enum would select the wrong material.
    mSurfMatName[WaterMat] = "WaterMat";
    mSurfMatName[UnderWaterMat] = "UnderWaterMat";
    mSurfMatName[BasicWaterMat] = "WaterBasicMat";
    mSurfMatName[UnderWaterBasicMat] = "UnderWaterBasicMat";
}

// Defined here and not in the header because the unique_ptr members need the complete
// LazyMatrixSet and BaseMatInstance types to delete them, and the header only forward-declares
// both.
WaterObject::~WaterObject()
{
    // The reflector was given this object and the address of mReflectorDesc, so it has to be
    // unregistered before the members go. Both flags are cleared by onRemove, which makes these
    // steps do nothing after a normal removal.
    if (mReflectorRegistered)
        mPlaneReflector.unregisterReflector();
    if (mListening)
        Con::removeVariableNotify(kDisableTrueReflections,
                                  VariableNotify::fromMethod<&WaterObject::onReflectionPrefChanged>(this));
}

void WaterObject::consoleInit()
{
    // The variable is bound to the static itself. Objects that already exist hear of a change
    // through the notify each of them adds in onAdd.
    Con::addVariable(kDisableTrueReflections, TypeBool, &smDisableTrueReflections,
                     "Force all water objects to use static cubemap reflections.\n@ingroup Water");
}

// Registers members by their offset. Three fields, density, fullReflect and soundAmbience, go
// through setters because their text needs a limit, a follow-up step or a lookup; the others are
// plain typed fields with no code of this class run on a write.
void WaterObject::initPersistFields()
{
    using F = WaterObjectFields;
    beginFieldGroup("WaterObject");
    addGuardedField(
        "density", TypeF32, fieldOffset(&WaterObject::mDensity), &F::setDensity, nullptr,
        "Affects buoyancy of an object, thus affecting the Z velocity of a player (jumping, falling, "
        "etc.");
    addTypedField("viscosity", TypeF32, fieldOffset(&WaterObject::mViscosity),
                  "Affects drag force applied to an object submerged in this container.");
    addTypedField(
        "liquidType", TypeRealString, fieldOffset(&WaterObject::mLiquidType),
        "Liquid type of WaterBlock, such as water, ocean, lava Currently only Water is defined and used.");
    // Stored in the fog data's colour, not in a member called baseColor, so code that reads
    // mWaterFogData.color sees the edit.
    addTypedField("baseColor", TypeColorI, F::fogOffset(&WaterFogData::color), "Changes color of water fog.");
    addTypedField("fresnelBias", TypeF32, fieldOffset(&WaterObject::mFresnelBias),
                  "Extent of fresnel affecting reflection fogging.");
    addTypedField("fresnelPower", TypeF32, fieldOffset(&WaterObject::mFresnelPower),
                  "Measures intensity of affect on reflection based on fogging.");
    addTypedField("specularPower", TypeF32, fieldOffset(&WaterObject::mSpecularPower),
                  "Power used for specularity on the water surface ( sun only ).");
    addTypedField("specularColor", TypeColorF, fieldOffset(&WaterObject::mSpecularColor),
                  "Color used for specularity on the water surface ( sun only ).");
    addTypedField("emissive", TypeBool, fieldOffset(&WaterObject::mEmissive),
                  "When true the water colors don't react to changes to environment lighting.");

    // The element count passed with each field must match the bound of the member array, here
    // MaxWaves, so valid indices are 0 to 2. A larger count would let the console write past the
    // array into the next member.
    beginFieldArray("Waves (vertex undulation)", MaxWaves);
    addTypedField("waveDir", TypePoint2F, fieldOffset(&WaterObject::mWaveDir), MaxWaves,
                  "Direction waves flow toward shores.");
    addTypedField("waveSpeed", TypeF32, fieldOffset(&WaterObject::mWaveSpeed), MaxWaves,
                  "Speed of water undulation.");
    addTypedField("waveMagnitude", TypeF32, fieldOffset(&WaterObject::mWaveMagnitude), MaxWaves,
                  "Height of water undulation.");
    endFieldArray("Waves (vertex undulation)");

    addTypedField("overallWaveMagnitude", TypeF32, fieldOffset(&WaterObject::mOverallWaveMagnitude),
                  "Master variable affecting entire body of water's undulation");
    addTypedField("rippleTex", TypeImageFilename, fieldOffset(&WaterObject::mRippleTexName),
                  "Normal map used to simulate small surface ripples");

    beginFieldArray("Ripples (texture animation)", MaxWaves);
    addTypedField("rippleDir", TypePoint2F, fieldOffset(&WaterObject::mRippleDir), MaxWaves,
                  "Modifies the direction of ripples on the surface.");
    addTypedField("rippleSpeed", TypeF32, fieldOffset(&WaterObject::mRippleSpeed), MaxWaves,
                  "Modifies speed of surface ripples.");
    addTypedField("rippleTexScale", TypePoint2F, fieldOffset(&WaterObject::mRippleTexScale), MaxWaves,
                  "Intensifies the affect of the normal map applied to the surface.");
    addTypedField("rippleMagnitude", TypeF32, fieldOffset(&WaterObject::mRippleMagnitude), MaxWaves,
                  "Intensifies the vertext modification of the surface.");
    endFieldArray("Ripples (texture animation)");

    addTypedField("overallRippleMagnitude", TypeF32, fieldOffset(&WaterObject::mOverallRippleMagnitude),
                  "Master variable affecting entire surface");
    addTypedField("foamTex", TypeImageFilename, fieldOffset(&WaterObject::mFoamTexName),
                  "Diffuse texture for foam in shallow water (advanced lighting only)");

    beginFieldArray("Foam", MaxFoam);
    addTypedField("foamDir", TypePoint2F, fieldOffset(&WaterObject::mFoamDir), MaxFoam, "");
    addTypedField("foamSpeed", TypeF32, fieldOffset(&WaterObject::mFoamSpeed), MaxFoam, "");
    addTypedField("foamTexScale", TypePoint2F, fieldOffset(&WaterObject::mFoamTexScale), MaxFoam,
                  "applied to the surface.");
    addTypedField("foamOpacity", TypeF32, fieldOffset(&WaterObject::mFoamOpacity), MaxFoam, "");
    endFieldArray("Foam");

    addTypedField("overallFoamOpacity", TypeF32, fieldOffset(&WaterObject::mOverallFoamOpacity), "");
    addTypedField("foamMaxDepth", TypeF32, fieldOffset(&WaterObject::mFoamMaxDepth), "");
    addTypedField("foamAmbientLerp", TypeF32, fieldOffset(&WaterObject::mFoamAmbientLerp), "");
    addTypedField("foamRippleInfluence", TypeF32, fieldOffset(&WaterObject::mFoamRippleInfluence), "");
    endFieldGroup("WaterObject");

    beginFieldGroup("Reflect");
    addTypedField("cubemap", TypeCubemapName, fieldOffset(&WaterObject::mCubemapName),
                  "Cubemap used instead of reflection texture if fullReflect is off.");
    // A plain field would change the flag and leave the reflector as it was until something else
    // applied the rule; the setter applies it at once.
    addGuardedField("fullReflect", TypeBool, fieldOffset(&WaterObject::mFullReflect), &F::setFullReflect,
                    nullptr, "Enables dynamic reflection rendering.");
    addTypedField("reflectivity", TypeF32, fieldOffset(&WaterObject::mReflectivity),
                  "Overall scalar to the reflectivity of the water surface.");
    // The reflect settings from here to reflectTexSize reach a ghost only while fullReflect is on,
    // because packUpdate leaves them out otherwise. Edits made while it is off are sent with the
    // update that turns it on.
    addTypedField("reflectPriority", TypeF32, F::descOffset(&ReflectorDesc::mPriority),
                  "Affects the sort order of reflected objects.");
    addTypedField("reflectMaxRateMs", TypeS32, F::descOffset(&ReflectorDesc::mMaxRateMs),
                  "Affects the sort time of reflected objects.");
    addTypedField("reflectDetailAdjust", TypeF32, F::descOffset(&ReflectorDesc::mDetailAdjust),
                  "scale up or down the detail level for objects rendered in a reflection");
    addTypedField("reflectNormalUp", TypeBool, fieldOffset(&WaterObject::mReflectNormalUp),
                  "always use z up as the reflection normal");
    addTypedField("useOcclusionQuery", TypeBool, F::descOffset(&ReflectorDesc::mUseOcclusionQuery),
                  "turn off reflection rendering when occluded (delayed).");
    addTypedField("reflectTexSize", TypeS32, F::descOffset(&ReflectorDesc::mTexSize),
                  "The texture size used for reflections (square)");
    endFieldGroup("Reflect");

    beginFieldGroup("Underwater Fogging");
    addTypedField("waterFogDensity", TypeF32, F::fogOffset(&WaterFogData::density),
                  "Intensity of underwater fogging.");
    addTypedField("waterFogDensityOffset", TypeF32, F::fogOffset(&WaterFogData::densityOffset),
                  "Delta, or limit, applied to waterFogDensity.");
    addTypedField("wetDepth", TypeF32, F::fogOffset(&WaterFogData::wetDepth),
                  "The depth in world units at which full darkening will be received, giving a wet look to "
                  "objects underwater.");
    addTypedField("wetDarkening", TypeF32, F::fogOffset(&WaterFogData::wetDarkening),
                  "The refract color intensity scaled at wetDepth.");
    endFieldGroup("Underwater Fogging");

    beginFieldGroup("Misc");
    addTypedField("depthGradientTex", TypeImageFilename, fieldOffset(&WaterObject::mDepthGradientTexName),
                  "1D texture defining the base water color by depth");
    addTypedField("depthGradientMax", TypeF32, fieldOffset(&WaterObject::mDepthGradientMax),
                  "Depth in world units, the max range of the color gradient texture.");
    endFieldGroup("Misc");

    beginFieldGroup("Distortion");
    addTypedField(
        "distortStartDist", TypeF32, fieldOffset(&WaterObject::mDistortStartDist),
        "Determines start of distortion effect where water surface intersects the camera near plane.");
    addTypedField(
        "distortEndDist", TypeF32, fieldOffset(&WaterObject::mDistortEndDist),
        "Max distance that distortion algorithm is performed. The lower, the more distorted the effect.");
    addTypedField("distortFullDepth", TypeF32, fieldOffset(&WaterObject::mDistortFullDepth),
                  "Determines the scaling down of distortion in shallow water.");
    endFieldGroup("Distortion");

    beginFieldGroup("Basic Lighting");
    addTypedField("clarity", TypeF32, fieldOffset(&WaterObject::mClarity),
                  "Relative opacity or transparency of the water surface.");
    addTypedField("underwaterColor", TypeColorI, fieldOffset(&WaterObject::mUnderwaterColor),
                  "Changes the color shading of objects beneath the water surface.");
    endFieldGroup("Basic Lighting");

    beginFieldGroup("Sound");
    addGuardedField("soundAmbience", TypeSFXAmbienceName, fieldOffset(&WaterObject::mSoundAmbience),
                    &F::setSoundAmbience, nullptr, "Ambient sound environment when listener is submerged.");
    endFieldGroup("Sound");

    Parent::initPersistFields();

    Con::addVariable("$WaterObject::wireframe", TypeBool, &smWireframe,
                     "If true, will render the wireframe of the WaterObject.\n@ingroup Water\n");
}

bool WaterObject::processArguments(std::int32_t argc, const char** argv)
{
    // getClassRep is virtual, so this compares the class of the actual object. A derived class
    // that returns its own rep passes, and only a plain WaterObject is refused.
    if (getClassRep() == &WaterObject::sClassRep)
    {
        Con::errorLine("WaterObject is an abstract class, only its child classes may be allocated.");
        return false;
    }
    return argc == 0 && Parent::processArguments(argc, argv);
}

bool WaterObject::onAdd()
{
    // When the parent refuses, nothing has been subscribed or registered yet, so mListening stays
    // false and the destructor has nothing to undo.
    if (!Parent::onAdd())
        return false;
    // Server objects subscribe too; onReflectionPrefChanged filters them out. mListening records
    // the subscription so that onRemove and the destructor between them remove it once.
    Con::addVariableNotify(kDisableTrueReflections,
                           VariableNotify::fromMethod<&WaterObject::onReflectionPrefChanged>(this));
    mListening = true;
    if (isClientObject())
    {
        GFXDevice* device = GFXDevice::get();
        // Without a graphics device the state block stays empty, but the textures are still asked
        // for below.
        if (device)
        {
            // Blends over the finished picture by source alpha. Depth is off so that nothing
            // already drawn can reject the overlay, and culling is off so that the winding of its
            // triangles does not matter.
            GFXStateBlockSpec spec;
            spec.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
            spec.setDepth(false);
            spec.setCulling(GFXCullNone);
            mUnderwaterSB = device->acquireStateBlock(spec);
        }
        loadWaterTextures();
    }
    // Has to come after the parent's onAdd, because the rule demands a properly added object. It
    // also catches up on a fullReflect value that was unpacked before the ghost was added, when
    // unpackUpdate skipped this call.
    updateReflectorRegistration();
    return true;
}

void WaterObject::onRemove()
{
    // Unsubscribes before anything is torn down, so a preference change cannot call into a
    // half-removed object and register its reflector again.
    if (mListening)
    {
        Con::removeVariableNotify(kDisableTrueReflections,
                                  VariableNotify::fromMethod<&WaterObject::onReflectionPrefChanged>(this));
        mListening = false;
    }
    if (isClientObject())
    {
        if (mReflectorRegistered)
        {
            // Unregisters directly instead of through updateReflectorRegistration: the parent's
            // onRemove has not run yet, so the rule could still find the reflector wanted and keep
            // it.
            mPlaneReflector.unregisterReflector();
            mReflectorRegistered = false;
        }
        releaseMaterials();
        // The reference is weak, so the effect may never have been set or may already be gone; it
        // is then skipped.
        if (PostEffect* effect = mUnderwaterPostFx.getPointer())
            effect->disable();
    }
    Parent::onRemove();
}

void WaterObject::inspectPostApply()
{
    if (isServerObject())
        markDirtyBits(MountedMask);
    // The material names are left out because initPersistFields offers no field for them, so an
    // edit in the inspector cannot have changed them.
    markDirtyBits(WaterSettingsMask | WaterAnimMask | WaterTexturesMask | WaterSoundMask);
}

SFXAmbience* WaterObject::getAmbience() const
{
    return mSoundAmbience.getPointer();
}

void WaterObject::releaseMaterials()
{
    for (std::int32_t i = 0; i < NumMatTypes; ++i)
    {
        // An instance and its handles go together, since the handles were looked up from that
        // instance and would refer to nothing once it is deleted.
        mMatInstances[i].reset();
        mHandles[i] = WaterShaderHandles{};
    }
}

// ---- Reflection --------------------------------------------------------------------

void WaterObject::updateReflectorRegistration()
{
    // All four conditions must hold. Comparing the result with mReflectorRegistered makes repeated
    // calls harmless: with fullReflect on, setting the preference unregisters once, a second call
    // does nothing, and clearing the preference registers again.
    const bool wanted = isClientObject() && isProperlyAdded() && mFullReflect && !smDisableTrueReflections;
    if (wanted && !mReflectorRegistered)
    {
        // The descriptor is passed by address, so it must stay in place for as long as the
        // registration lasts.
        mPlaneReflector.registerReflector(this, &mReflectorDesc);
        mReflectorRegistered = true;
    }
    else if (!wanted && mReflectorRegistered)
    {
        mPlaneReflector.unregisterReflector();
        mReflectorRegistered = false;
    }
}

void WaterObject::onReflectionPrefChanged()
{
    if (isClientObject() && isProperlyAdded())
        updateReflectorRegistration();
}

// ---- Network -----------------------------------------------------------------------

namespace
{
void writeColorI(BitStream* stream, const ColorI& colour)
{
    stream->write(colour.red);
    stream->write(colour.green);
    stream->write(colour.blue);
    stream->write(colour.alpha);
}

void readColorI(BitStream* stream, ColorI& colour)
{
    // Reads into a copy and assigns only after all four channels arrived. A stream that ends after
    // green leaves the old colour whole instead of mixing new and old channels.
    ColorI read = colour;
    if (stream->read(&read.red) && stream->read(&read.green) && stream->read(&read.blue) &&
        stream->read(&read.alpha))
        colour = read;
}

/// A float read that leaves the value as it was when the stream runs short.
void readFloat(BitStream* stream, float& value)
{
    float read = 0.0f;
    if (stream->read(&read))
        value = read;
}

void readPoint(BitStream* stream, Point2F& point)
{
    // Each coordinate is guarded on its own, unlike a colour: if the stream ends between the two,
    // x is new and y keeps its old value.
    readFloat(stream, point.x);
    readFloat(stream, point.y);
}

void writePoint(BitStream* stream, const Point2F& point)
{
    stream->write(point.x);
    stream->write(point.y);
}
} // namespace

std::uint32_t WaterObject::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // The parent's part comes first here and in unpackUpdate. Its return value is passed back
    // without added bits, because each water section that is marked gets written whole in this
    // call.
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);

    // The flag is written even when the section is not, since the reader needs it to know what
    // follows. With no water bit set this class adds just five false flags. Any value added to a
    // section must be added at the same place in unpackUpdate, or everything after it is misread.
    if (stream->writeFlag((mask & WaterSettingsMask) != 0))
    {
        stream->write(mDensity);
        stream->write(mViscosity);
        stream->writeString(mLiquidType.c_str());
        // writeFlag returns the value it wrote, so the reflector settings follow only when
        // reflection is on. A ghost without reflection keeps its older settings, which have no
        // effect while nothing is registered.
        if (stream->writeFlag(mFullReflect))
        {
            stream->write(mReflectorDesc.mPriority);
            stream->writeInt(mReflectorDesc.mMaxRateMs, 32);
            stream->write(mReflectorDesc.mDetailAdjust);
            stream->writeFlag(mReflectNormalUp);
            stream->writeFlag(mReflectorDesc.mUseOcclusionQuery);
            stream->writeInt(mReflectorDesc.mTexSize, 32);
        }
        // This list has the same order as the pointer list in unpackUpdate; the values carry no
        // names, so swapping two entries on one side would silently exchange settings.
        for (const float value : {mReflectivity, mWaterFogData.density, mWaterFogData.densityOffset,
                                  mWaterFogData.wetDepth, mWaterFogData.wetDarkening, mDistortStartDist,
                                  mDistortEndDist, mDistortFullDepth, mDepthGradientMax})
            stream->write(value);
        stream->writeFlag(mEmissive);
        stream->write(mFoamMaxDepth);
        stream->write(mFoamAmbientLerp);
        stream->write(mFoamRippleInfluence);
        writeColorI(stream, mWaterFogData.color);
        stream->write(mFresnelBias);
        stream->write(mFresnelPower);
        // Only three channels are sent; the ghost sets alpha to 1 itself, so an alpha set on the
        // server does not reach it.
        stream->write(mSpecularColor.red);
        stream->write(mSpecularColor.green);
        stream->write(mSpecularColor.blue);
        stream->write(mSpecularPower);
        stream->write(mClarity);
        writeColorI(stream, mUnderwaterColor);
        stream->write(mOverallRippleMagnitude);
        stream->write(mOverallWaveMagnitude);
        stream->write(mOverallFoamOpacity);
    }

    if (stream->writeFlag((mask & WaterAnimMask) != 0))
    {
        // A change to one wave resends them all: ten floats for each of 3 waves and six for each
        // of 2 foam layers, 30 + 12 = 42 floats. Changing MaxWaves or MaxFoam changes the update
        // format, so both ends must agree on them.
        for (std::uint32_t i = 0; i < MaxWaves; ++i)
        {
            stream->write(mRippleSpeed[i]);
            writePoint(stream, mRippleDir[i]);
            writePoint(stream, mRippleTexScale[i]);
            stream->write(mRippleMagnitude[i]);
            stream->write(mWaveSpeed[i]);
            writePoint(stream, mWaveDir[i]);
            stream->write(mWaveMagnitude[i]);
        }
        for (std::uint32_t i = 0; i < MaxFoam; ++i)
        {
            stream->write(mFoamSpeed[i]);
            writePoint(stream, mFoamDir[i]);
            writePoint(stream, mFoamTexScale[i]);
            stream->write(mFoamOpacity[i]);
        }
    }

    if (stream->writeFlag((mask & WaterMaterialsMask) != 0))
        for (const String& name : mSurfMatName)
            stream->writeString(name.c_str());

    if (stream->writeFlag((mask & WaterTexturesMask) != 0))
    {
        stream->writeString(mRippleTexName.c_str());
        stream->writeString(mDepthGradientTexName.c_str());
        stream->writeString(mFoamTexName.c_str());
        stream->writeString(mCubemapName.c_str());
    }

    if (stream->writeFlag((mask & WaterSoundMask) != 0))
        sfxWrite(stream, mSoundAmbience.getPointer());

    return left;
}

void WaterObject::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    char text[256];

    if (stream->readFlag())
    {
        readFloat(stream, mDensity);
        readFloat(stream, mViscosity);
        if (stream->readString(text))
            mLiquidType = text;
        // Set directly and not through the field's setter, because the descriptor values that
        // follow have to be read before the reflector rule runs at the end of the section.
        mFullReflect = stream->readFlag();
        if (mFullReflect)
        {
            readFloat(stream, mReflectorDesc.mPriority);
            mReflectorDesc.mMaxRateMs = stream->readInt(32);
            readFloat(stream, mReflectorDesc.mDetailAdjust);
            mReflectNormalUp = stream->readFlag();
            mReflectorDesc.mUseOcclusionQuery = stream->readFlag();
            mReflectorDesc.mTexSize = stream->readInt(32);
        }
        for (float* value : {&mReflectivity, &mWaterFogData.density, &mWaterFogData.densityOffset,
                             &mWaterFogData.wetDepth, &mWaterFogData.wetDarkening, &mDistortStartDist,
                             &mDistortEndDist, &mDistortFullDepth, &mDepthGradientMax})
            readFloat(stream, *value);
        mEmissive = stream->readFlag();
        readFloat(stream, mFoamMaxDepth);
        readFloat(stream, mFoamAmbientLerp);
        readFloat(stream, mFoamRippleInfluence);
        readColorI(stream, mWaterFogData.color);
        readFloat(stream, mFresnelBias);
        readFloat(stream, mFresnelPower);
        readFloat(stream, mSpecularColor.red);
        readFloat(stream, mSpecularColor.green);
        readFloat(stream, mSpecularColor.blue);
        mSpecularColor.alpha = 1.0f;
        readFloat(stream, mSpecularPower);
        readFloat(stream, mClarity);
        readColorI(stream, mUnderwaterColor);
        readFloat(stream, mOverallRippleMagnitude);
        readFloat(stream, mOverallWaveMagnitude);
        readFloat(stream, mOverallFoamOpacity);
        // Before the ghost is added the rule would refuse anyway, and onAdd applies it later. The
        // texture, material and sound sections make the same check before acting on what they
        // read.
        if (isProperlyAdded())
            updateReflectorRegistration();
    }

    if (stream->readFlag())
    {
        for (std::uint32_t i = 0; i < MaxWaves; ++i)
        {
            readFloat(stream, mRippleSpeed[i]);
            readPoint(stream, mRippleDir[i]);
            readPoint(stream, mRippleTexScale[i]);
            readFloat(stream, mRippleMagnitude[i]);
            readFloat(stream, mWaveSpeed[i]);
            readPoint(stream, mWaveDir[i]);
            readFloat(stream, mWaveMagnitude[i]);
        }
        for (std::uint32_t i = 0; i < MaxFoam; ++i)
        {
            readFloat(stream, mFoamSpeed[i]);
            readPoint(stream, mFoamDir[i]);
            readPoint(stream, mFoamTexScale[i]);
            readFloat(stream, mFoamOpacity[i]);
        }
    }

    if (stream->readFlag())
    {
        for (String& name : mSurfMatName)
            if (stream->readString(text))
                name = text;
        // The old instances were made from the old names. Dropping them is enough, as the next
        // draw builds new ones from the names just read.
        if (isProperlyAdded())
            releaseMaterials();
    }

    if (stream->readFlag())
    {
        // The same order as in packUpdate. A name whose read fails keeps its earlier value, and
        // the textures are then loaded with whatever names are in place.
        for (String* name : {&mRippleTexName, &mDepthGradientTexName, &mFoamTexName, &mCubemapName})
            if (stream->readString(text))
                *name = text;
        if (isProperlyAdded())
            loadWaterTextures();
    }

    if (stream->readFlag())
    {
        // Cleared before the read, so an update that names no ambience or cannot be resolved does
        // not leave the earlier one playing its part.
        mSoundAmbience = nullptr;
        SFXPendingReference pending;
        sfxReadPending(stream, pending);
        String error;
        if (!sfxResolve(mSoundAmbience, pending, error))
        {
            // Cleared once more in case the failed resolve left something in the reference.
            mSoundAmbience = nullptr;
            Con::errorLine("WaterObject::unpackUpdate - pad packet: %s", error.c_str());
        }
        // Runs after the reference is settled, so the sound world judges this object by its new
        // ambience. gSFX3DWorld can be null, in which case there is nothing to tell.
        if (isProperlyAdded() && gSFX3DWorld)
            gSFX3DWorld->reevaluateObject(this);
    }
}

ENGINE_EXPORT_CREATE(WaterObject);
ENGINE_EXPORT_STATIC_GET_TYPE(WaterObject);

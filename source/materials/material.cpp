// Material: fields and their types, registration, texture mapping and the
// texture animation accumulators.
#include "materials/material.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "gfx/sim/cubemapData.h"
#include "materials/matInstance.h"
#include "materials/materialManager.h"
#include "math/mathTypes.h"
#include "qnr/level/accumulationVolume.h"
#include "sfx/sfxTrack.h"

// Connects materials to scripts, to the material manager and to the clock behind texture
// animation. Static type objects and registerFields() expose the members by offset, with guard
// functions where a plain store is not enough. onAdd() then resolves the cubemap, checks the blend
// op, joins the material set and calls mapMaterial() to tell the manager which name this material
// serves. Later edits reach instances through inspectPostApply() or the reload script method.
// advanceAnimation() moves the per-stage accumulators once per manager update. The manager is
// fetched at each use, and steps that need it are skipped while there is none.
std::int32_t TypeMaterialRef = -1;

namespace
{
constexpr const char* kMaterialDoc =
    "@brief A material in Quenor 3D is a data structure that describes a surface.\n\n"
    "It contains many different types of information for rendering properties. Shaders are generated at "
    "run time from the material's fields.\n\n@ingroup Materials\n";

// Each row pairs an enumerator with its script word and help text. ToneMapBlend, the highest value
// onAdd() accepts, has no row, so this table offers no word for it.
constexpr EnumTable::Value kBlendOpValues[] = {
    {Material::None, "None", "Disable blending for this material."},
    {Material::Mul, "Mul", "Multiplicative blending."},
    {Material::Add, "Add",
     "Adds the color of the material to the frame buffer with full alpha for each pixel."},
    {Material::AddAlpha, "AddAlpha",
     "The color is modulated by the alpha channel before being added to the frame "
     "buffer."},
    {Material::Sub, "Sub",
     "Subtractive Blending. Reverses the color model, causing dark colors to have a "
     "stronger visual effect."},
    {Material::LerpAlpha, "LerpAlpha",
     "Linearly interpolates between Material color and frame buffer color based on alpha."},
};
constexpr EnumTable::Value kWaveTypeValues[] = {
    {Material::Sin, "Sin", "Warps the material along a curved Sin Wave."},
    {Material::Triangle, "Triangle", "Warps the material along a sharp Triangle Wave."},
    {Material::Square, "Square",
     "Warps the material along a wave which transitions between two opposite "
     "states."},
};
// These enumerators are bits, not ordinals: getAnimFlags() tests them with & and the type is
// registered as a bitfield, so one stage can combine several, such as Scroll with Wave. A new
// entry needs a bit of its own and a row in the name list inside getAnimFlags().
constexpr EnumTable::Value kAnimTypeValues[] = {
    {Material::Scroll, "Scroll", "Scroll the material along the X/Y axis."},
    {Material::Rotate, "Rotate", "Rotate the material around a point."},
    {Material::Wave, "Wave",
     "Warps the material with an animation using Sin, Triangle, or Square mathematics."},
    {Material::Scale, "Scale", "Scales the material larger and smaller with a pulsing effect."},
    {Material::Sequence, "Sequence",
     "Enables the material to have multiple frames of animation in its imagemap."},
};
// The row count is taken from the array itself, so adding a row above cannot leave the table with
// a stale length.
constexpr EnumTable kBlendOpTable{static_cast<std::uint32_t>(std::size(kBlendOpValues)), kBlendOpValues};
constexpr EnumTable kWaveTypeTable{static_cast<std::uint32_t>(std::size(kWaveTypeValues)), kWaveTypeValues};
constexpr EnumTable kAnimTypeTable{static_cast<std::uint32_t>(std::size(kAnimTypeValues)), kAnimTypeValues};

SimObjectRefConsoleBaseType<Material> gTypeMaterialRef(&TypeMaterialRef, "TypeMaterialRef");

/// The stage an array index text names; -1 outside the stages.
std::int32_t stageOfIndex(const char* index)
{
    // A missing or empty index means stage 0, so a field written without brackets acts on the
    // first stage.
    if (!index || !*index)
        return 0;
    // strtol leaves end at the first character it did not use, so "2x" stops at the x and is
    // refused, and "abc" is refused because end never moves. The range is checked while the value
    // is still a long; narrowing first could turn a huge number into a valid stage.
    char* end = nullptr;
    const long stage = std::strtol(index, &end, 10);
    if (*end != '\0' || stage < 0 || stage >= static_cast<long>(Material::MaxStages))
        return -1;
    return static_cast<std::int32_t>(stage);
}

/// value wrapped into [0, period); the wrap drops whole periods only.
float wrapPeriod(float value, float period)
{
    // fmod keeps the sign of its first operand, so a negative remainder has to be lifted by one
    // period: -0.25 with period 1 gives -0.25, then 0.75. The period must be above zero, since
    // fmod by zero yields NaN.
    const float wrapped = std::fmod(value, period);
    return wrapped < 0.0f ? wrapped + period : wrapped;
}

// Has to match the fields registered with setAliasField() in registerFields(). fieldWriteFilter()
// turns these names down; an alias left out here would go on to the parent's filter like an
// ordinary field, although its value already belongs to the field it aliases.
constexpr const char* kAliasFields[] = {"baseTex", "detailTex", "overlayTex",
                                        "bumpTex", "envTex",    "colorMultiply"};
} // namespace

// The unnamed parameter only selects the overload by its type; callers pass a throwaway value such
// as Material::BlendOp{}.
const EngineTypeInfo& engineEnumType(Material::BlendOp)
{
    // Built on the first call, which comes from the constructor of gTypeMaterialBlendOp during
    // static initialization. The table it points to is constexpr, so it is ready by then.
    static EngineAPI::Lasting<EngineSimpleTypeInfo<Material::BlendOp>> sType(
        "MaterialBlendOp", &EngineExportScope::root(), "", EngineTypeKindEnum, &kBlendOpTable);
    return *sType;
}
const EngineTypeInfo& engineEnumType(Material::WaveType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<Material::WaveType>> sType(
        "MaterialWaveType", &EngineExportScope::root(), "", EngineTypeKindEnum, &kWaveTypeTable);
    return *sType;
}
const EngineTypeInfo& engineEnumType(Material::AnimType)
{
    // Uses the bitfield kind, unlike the two enums above, because a stage's animation value is a
    // combination of bits and not a single choice.
    static EngineAPI::Lasting<EngineSimpleTypeInfo<Material::AnimType>> sType(
        "MaterialAnimType", &EngineExportScope::root(), "", EngineTypeKindBitfield, &kAnimTypeTable);
    return *sType;
}

// A constant initializer is applied before any constructor runs, so an id stored through the
// pointers passed below is not reset to -1 later in start-up.
std::int32_t TypeMaterialBlendOp = -1;
std::int32_t TypeMaterialWaveType = -1;
std::int32_t TypeMaterialAnimType = -1;
namespace
{
EnumConsoleBaseType gTypeMaterialBlendOp(&TypeMaterialBlendOp, "TypeMaterialBlendOp", "MaterialBlendOp",
                                         &engineEnumType(Material::BlendOp{}));
EnumConsoleBaseType gTypeMaterialWaveType(&TypeMaterialWaveType, "TypeMaterialWaveType", "MaterialWaveType",
                                          &engineEnumType(Material::WaveType{}));
// The animation type needs the bitfield console type to go with its bitfield type info; the plain
// enum type used for the two above is for values that hold one choice.
BitfieldConsoleBaseType gTypeMaterialAnimType(&TypeMaterialAnimType, "TypeMaterialAnimType",
                                              "MaterialAnimType", &engineEnumType(Material::AnimType{}));
} // namespace

ConcreteClassRep<Material> Material::sClassRep("Material", "TypeMaterial", &SimObject::sClassRep, "",
                                               kMaterialDoc);

const EngineTypeInfo* Material::staticGetType()
{
    // SimObject::staticGetType() is evaluated as a constructor argument, so the parent's type info
    // exists before this one is built, whichever of the two is asked for first.
    static EngineAPI::Lasting<EngineClassTypeInfo<Material, _Private::_ConcreteClassBase<Material>>> sType(
        "Material", &EngineExportScope::root(), kMaterialDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Material::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(Material);
ENGINE_EXPORT_STATIC_GET_TYPE(Material);

// ---- Construction and fields ---------------------------------------------------------------

Material::Material()
{
    // The per-stage members are plain arrays, so each stage gets its defaults here. A new
    // per-stage array needs a line in this loop as well as its registration in registerFields().
    for (std::uint32_t i = 0; i < MaxStages; ++i)
    {
        // White is the neutral factor: this color multiplies the diffuse texture, so the texture
        // shows unchanged until a script sets another color.
        mDiffuse[i] = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
        mDetailScale[i] = Point2F(2.0f, 2.0f);
        mDetailNormalMapStrength[i] = 1.0f;
        mSpecular[i] = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
        mSpecularPower[i] = 8.0f;
        mSpecularStrength[i] = 1.0f;
        mPixelSpecular[i] = false;
        mAccuEnabled[i] = false;
        mAccuScale[i] = 1.0f;
        mAccuDirection[i] = 1.0f;
        mAccuStrength[i] = 0.6f;
        mAccuCoverage[i] = 0.9f;
        mAccuSpecular[i] = 16.0f;
        mParallaxScale[i] = 0.0f;
        mUseAnisotropic[i] = false;
        mVertLit[i] = false;
        mVertColor[i] = false;
        // The Minnaert effect needs a constant above 0, so -1 keeps it off by default.
        mMinnaertConstant[i] = -1.0f;
        mSubSurface[i] = false;
        mSubSurfaceColor[i] = ColorF(1.0f, 0.2f, 0.2f, 1.0f);
        mSubSurfaceRolloff[i] = 0.2f;
        mGlow[i] = false;
        mEmissive[i] = false;
        mAnimFlags[i] = 0;
        mScrollDir[i] = Point2F(0.0f, 0.0f);
        mScrollSpeed[i] = 0.0f;
        mRotSpeed[i] = 0.0f;
        mRotPivotOffset[i] = Point2F(0.0f, 0.0f);
        mWaveType[i] = Sin;
        mWaveFreq[i] = 0.0f;
        mWaveAmp[i] = 0.0f;
        mSeqFramePerSec[i] = 0.0f;
        mSeqSegSize[i] = 0.0f;
        mCellIndex[i] = Point2I(0, 0);
        mCellLayout[i] = Point2I(0, 0);
        mCellSize[i] = 0;
        mNormalMapAtlas[i] = false;
        // Running animation state, not settings: registerFields() does not expose these three.
        // They start at zero and only advanceAnimation() below moves them on.
        mScrollOffset[i] = Point2F(0.0f, 0.0f);
        mRotPos[i] = 0.0f;
        mWavePos[i] = 0.0f;
    }
    // These colors belong to the whole material and not to a stage, so they stand outside the
    // loop. There are two of them, matching the count of 2 given when effectColor is registered.
    mEffectColor[0] = ColorF(0.0f, 0.0f, 0.0f, 0.0f);
    mEffectColor[1] = ColorF(0.0f, 0.0f, 0.0f, 0.0f);
}

Material::~Material() = default;

// Each call ties a script name to a type id, a member offset and, for arrays, an element count.
// The type id has to suit the member and the count must not exceed the array's length, because
// values are stored by offset without the compiler checking the match.
void Material::registerFields()
{
    using M = Material;
    addTypedField("mapTo", TypeRealString, fieldOffset(&M::mMapTo),
                  "Used to map this material to the material name used by TSShape.");

    // Opens the block of per-stage fields; endFieldArray() closes it under the same name. Fields
    // inside pass MaxStages as their count, so a script can address each stage by index.
    beginFieldArray("Stages", MaxStages);
    addTypedField(
        "diffuseColor", TypeColorF, fieldOffset(&M::mDiffuse), MaxStages,
        "This color is multiplied against the diffuse texture color. If no diffuse texture is present "
        "this is the material color.");
    addTypedField("diffuseMap", TypeImageFilename, fieldOffset(&M::mDiffuseMapFilename), MaxStages,
                  "The diffuse color texture map.");
    addTypedField("overlayMap", TypeImageFilename, fieldOffset(&M::mOverlayMapFilename), MaxStages,
                  "A secondary diffuse color texture map which will use the second texcoord of a mesh.");
    addTypedField("lightMap", TypeImageFilename, fieldOffset(&M::mLightMapFilename), MaxStages,
                  "The lightmap texture used with pureLight.");
    addTypedField("toneMap", TypeImageFilename, fieldOffset(&M::mToneMapFilename), MaxStages,
                  "The tonemap texture used with pureLight.");
    addTypedField("detailMap", TypeImageFilename, fieldOffset(&M::mDetailMapFilename), MaxStages,
                  "A typically greyscale detail texture additively blended into the material.");
    addTypedField("detailScale", TypePoint2F, fieldOffset(&M::mDetailScale), MaxStages,
                  "The scale factor for the detail map.");
    addTypedField(
        "normalMap", TypeImageFilename, fieldOffset(&M::mNormalMapFilename), MaxStages,
        "The normal map texture. You can use the DXTnm format only when per-pixel specular highlights "
        "are disabled, or a specular map is in use.");
    addTypedField("detailNormalMap", TypeImageFilename, fieldOffset(&M::mDetailNormalMapFilename), MaxStages,
                  "A second normal map texture applied at the detail scale.");
    addTypedField(
        "detailNormalMapStrength", TypeF32, fieldOffset(&M::mDetailNormalMapStrength), MaxStages,
        "Used to scale the strength of the detail normal map when blended with the base normal map.");
    addTypedField("specular", TypeColorF, fieldOffset(&M::mSpecular), MaxStages,
                  "The color of the specular highlight when not using a specularMap.");
    addTypedField("specularPower", TypeF32, fieldOffset(&M::mSpecularPower), MaxStages,
                  "The hardness of the specular highlight when not using a specularMap.");
    addTypedField("specularStrength", TypeF32, fieldOffset(&M::mSpecularStrength), MaxStages,
                  "The strength of the specular highlight when not using a specularMap.");
    addTypedField(
        "pixelSpecular", TypeBool, fieldOffset(&M::mPixelSpecular), MaxStages,
        "This enables per-pixel specular highlights controlled by the alpha channel of the normal map "
        "texture.");
    // Guarded because a change must also reach the accumulation volumes; setAccuEnabledField()
    // does the storing and the notifying.
    addGuardedField("accuEnabled", TypeBool, fieldOffset(&M::mAccuEnabled), &M::setAccuEnabledField, nullptr,
                    nullptr, MaxStages, "Accumulation texture.");
    addTypedField("accuScale", TypeF32, fieldOffset(&M::mAccuScale), MaxStages,
                  "The scale that is applied to the accu map texture. You can use this to fit the texture to "
                  "smaller or larger objects.");
    addTypedField("accuDirection", TypeF32, fieldOffset(&M::mAccuDirection), MaxStages,
                  "The direction of the accumulation. Chose whether you want the accu map to go from top to "
                  "bottom (ie. snow) or upwards (ie. mold).");
    addTypedField(
        "accuStrength", TypeF32, fieldOffset(&M::mAccuStrength), MaxStages,
        "The strength of the accu map. This changes the transparency of the accu map texture. Make it "
        "subtle or add more contrast.");
    addTypedField(
        "accuCoverage", TypeF32, fieldOffset(&M::mAccuCoverage), MaxStages,
        "The coverage ratio of the accu map texture. Use this to make the entire shape pick up some "
        "of the accu map texture or none at all.");
    addTypedField("accuSpecular", TypeF32, fieldOffset(&M::mAccuSpecular), MaxStages,
                  "Changes specularity to this value where the accumulated material is present.");
    addTypedField(
        "specularMap", TypeImageFilename, fieldOffset(&M::mSpecularMapFilename), MaxStages,
        "The specular map texture. The RGB channels of this texture provide a per-pixel replacement "
        "for the 'specular' parameter on the material. The alpha channel is the gloss.");
    addTypedField("parallaxScale", TypeF32, fieldOffset(&M::mParallaxScale), MaxStages,
                  "Enables parallax mapping and defines the scale factor for the parallax effect. Typically "
                  "this value is less than 0.4 else the effect breaks down.");
    addTypedField("useAnisotropic", TypeBool, fieldOffset(&M::mUseAnisotropic), MaxStages,
                  "Use anisotropic filtering for the textures of this stage.");
    addTypedField("envMap", TypeImageFilename, fieldOffset(&M::mEnvMapFilename), MaxStages,
                  "The name of an environment map cube map to apply to this material.");
    addTypedField("vertLit", TypeBool, fieldOffset(&M::mVertLit), MaxStages,
                  "If true the vertex color is used for lighting.");
    addTypedField("vertColor", TypeBool, fieldOffset(&M::mVertColor), MaxStages,
                  "If enabled, vertex colors are premultiplied with diffuse colors.");
    addTypedField("minnaertConstant", TypeF32, fieldOffset(&M::mMinnaertConstant), MaxStages,
                  "The Minnaert shading constant value. Must be greater than 0 to enable the effect.");
    addTypedField("subSurface", TypeBool, fieldOffset(&M::mSubSurface), MaxStages,
                  "Enables the subsurface scattering approximation.");
    addTypedField("subSurfaceColor", TypeColorF, fieldOffset(&M::mSubSurfaceColor), MaxStages,
                  "The color used for the subsurface scattering approximation.");
    addTypedField("subSurfaceRolloff", TypeF32, fieldOffset(&M::mSubSurfaceRolloff), MaxStages,
                  "The 0 to 1 rolloff factor used in the subsurface scattering approximation.");
    addTypedField("glow", TypeBool, fieldOffset(&M::mGlow), MaxStages,
                  "Enables rendering as glowing into the glow buffer.");
    addTypedField("emissive", TypeBool, fieldOffset(&M::mEmissive), MaxStages,
                  "Enables emissive lighting for the material.");
    // Stands among the stage fields but passes no element count, so it is one value for the whole
    // material and not one per stage.
    addTypedField("doubleSided", TypeBool, fieldOffset(&M::mDoubleSided),
                  "Disables backface culling casing surfaces to be double sided.");
    // Registered with the bitfield type, so a script can turn on several animations for one stage
    // at once.
    addTypedField("animFlags", TypeMaterialAnimType, fieldOffset(&M::mAnimFlags), MaxStages,
                  "The types of animation to play on this material.");
    addTypedField("scrollDir", TypePoint2F, fieldOffset(&M::mScrollDir), MaxStages,
                  "The scroll direction in UV space when scroll animation is enabled.");
    addTypedField("scrollSpeed", TypeF32, fieldOffset(&M::mScrollSpeed), MaxStages,
                  "The speed to scroll the texture in UVs per second when scroll animation is enabled.");
    addTypedField(
        "rotSpeed", TypeF32, fieldOffset(&M::mRotSpeed), MaxStages,
        "The speed to rotate the texture in degrees per second when rotation animation is enabled.");
    addTypedField("rotPivotOffset", TypePoint2F, fieldOffset(&M::mRotPivotOffset), MaxStages,
                  "The piviot position in UV coordinates to center the rotation animation.");
    addTypedField("waveType", TypeMaterialWaveType, fieldOffset(&M::mWaveType), MaxStages,
                  "The type of wave animation to perform when wave animation is enabled.");
    addTypedField("waveFreq", TypeF32, fieldOffset(&M::mWaveFreq), MaxStages,
                  "The wave frequency when wave animation is enabled.");
    addTypedField("waveAmp", TypeF32, fieldOffset(&M::mWaveAmp), MaxStages,
                  "The wave amplitude when wave animation is enabled.");
    addTypedField(
        "sequenceFramePerSec", TypeF32, fieldOffset(&M::mSeqFramePerSec), MaxStages,
        "The number of frames per second for frame based sequence animations if greater than zero.");
    addTypedField("sequenceSegmentSize", TypeF32, fieldOffset(&M::mSeqSegSize), MaxStages,
                  "The size of each frame in UV units for sequence animations.");
    addTypedField("cellIndex", TypePoint2I, fieldOffset(&M::mCellIndex), MaxStages, "@internal");
    addTypedField("cellLayout", TypePoint2I, fieldOffset(&M::mCellLayout), MaxStages, "@internal");
    addTypedField("cellSize", TypeS32, fieldOffset(&M::mCellSize), MaxStages, "@internal");
    addTypedField("bumpAtlas", TypeBool, fieldOffset(&M::mNormalMapAtlas), MaxStages, "@internal");
    // Older names of fields above: written into the field they alias.
    addGuardedField("baseTex", TypeImageFilename, fieldOffset(&M::mDiffuseMapFilename), &M::setAliasField,
                    nullptr, nullptr, MaxStages, "For backwards compatibility.\n@see diffuseMap\n");
    // An alias registers the offset of the newer field's member, here mDetailMapFilename. Both
    // names read and write the same storage, so nothing has to be kept in step.
    addGuardedField("detailTex", TypeImageFilename, fieldOffset(&M::mDetailMapFilename), &M::setAliasField,
                    nullptr, nullptr, MaxStages, "For backwards compatibility.\n@see detailMap\n");
    addGuardedField("overlayTex", TypeImageFilename, fieldOffset(&M::mOverlayMapFilename), &M::setAliasField,
                    nullptr, nullptr, MaxStages, "For backwards compatibility.\n@see overlayMap\n");
    addGuardedField("bumpTex", TypeImageFilename, fieldOffset(&M::mNormalMapFilename), &M::setAliasField,
                    nullptr, nullptr, MaxStages, "For backwards compatibility.\n@see normalMap\n");
    addGuardedField("envTex", TypeImageFilename, fieldOffset(&M::mEnvMapFilename), &M::setAliasField, nullptr,
                    nullptr, MaxStages, "For backwards compatibility.\n@see envMap\n");
    // The one alias that is not a file name: it shares mDiffuse, so it must use the color type
    // diffuseColor uses.
    addGuardedField("colorMultiply", TypeColorF, fieldOffset(&M::mDiffuse), &M::setAliasField, nullptr,
                    nullptr, MaxStages, "For backwards compatibility.\n@see diffuseColor\n");
    endFieldArray("Stages");

    // From here on the fields hold one value per material and pass no count, apart from
    // effectColor with its two entries.
    addTypedField("castShadows", TypeBool, fieldOffset(&M::mCastShadows),
                  "If set to false the lighting system will not cast shadows from this material.");
    addTypedField("castDynamicShadows", TypeBool, fieldOffset(&M::mCastDynamicShadows),
                  "If set to false the lighting system will not cast dynamic shadows from this material.");
    addTypedField("planarReflection", TypeBool, fieldOffset(&M::mPlanarReflection), "@internal");
    addTypedField("translucent", TypeBool, fieldOffset(&M::mTranslucent),
                  "If true this material is translucent blended.");
    addTypedField("translucentBlendOp", TypeMaterialBlendOp, fieldOffset(&M::mTranslucentBlendOp),
                  "The type of blend operation to use when the material is translucent.");
    addTypedField("translucentZWrite", TypeBool, fieldOffset(&M::mTranslucentZWrite),
                  "If enabled and the material is translucent it will write into the depth buffer.");
    addTypedField("alphaTest", TypeBool, fieldOffset(&M::mAlphaTest),
                  "Enables alpha test when rendering the material.\n@see alphaRef\n");
    addTypedField("alphaRef", TypeS32, fieldOffset(&M::mAlphaRef),
                  "The alpha reference value for alpha testing. Must be between 0 to 255.\n@see alphaTest\n");
    // Only the name is a field. onAdd() looks the object up and keeps the result in mCubemapData,
    // so writing this field later does not by itself change the cubemap in use.
    addTypedField("cubemap", TypeRealString, fieldOffset(&M::mCubemapName),
                  "The name of a CubemapData for environment mapping.");
    addTypedField(
        "dynamicCubemap", TypeBool, fieldOffset(&M::mDynamicCubemap),
        "Enables the material to use the dynamic cubemap from the ShapeBase object its applied to.");

    beginFieldGroup("Behavioral");
    addTypedField("showFootprints", TypeBool, fieldOffset(&M::mShowFootprints),
                  "Whether to show player footprint decals on this material.");
    addTypedField("showDust", TypeBool, fieldOffset(&M::mShowDust),
                  "Whether to emit dust particles from a shape moving over the material.");
    addTypedField("effectColor", TypeColorF, fieldOffset(&M::mEffectColor), 2,
                  "If #showDust is true, this is the set of colors to use for the ParticleData of the dust "
                  "emitter.");
    addTypedField(
        "footstepSoundId", TypeS32, fieldOffset(&M::mFootstepSoundId),
        "What sound to play from the PlayerData sound list when the player walks over the material. "
        "-1 (default) to not play any sound.");
    addTypedField("customFootstepSound", TypeSFXTrackName, fieldOffset(&M::mFootstepSoundCustom),
                  "The sound to play when the player walks over the material. If this is set, it overrides "
                  "#footstepSoundId. The track must be a client-side one.");
    addTypedField("impactSoundId", TypeS32, fieldOffset(&M::mImpactSoundId),
                  "What sound to play from the PlayerData sound list when the player impacts on the surface "
                  "with a velocity equal or greater than PlayerData::groundImpactMinSpeed.");
    addTypedField("customImpactSound", TypeSFXTrackName, fieldOffset(&M::mImpactSoundCustom),
                  "The sound to play when the player impacts on the surface with a velocity equal or greater "
                  "than PlayerData::groundImpactMinSpeed. If this is set, it overrides #impactSoundId.");
    endFieldGroup("Behavioral");

    // The inherited fields are registered last, after the material's own.
    Parent::registerFields();
}

// Stores the flag itself and returns false even on success, because the value is already in place
// and the console has nothing left to write. A bad index also returns false, but before anything
// is stored or any volume is told.
bool Material::setAccuEnabledField(void* object, const char* index, const char* data)
{
    const std::int32_t stage = stageOfIndex(index);
    if (stage < 0)
        return false;
    // The stage was checked above, so the index stays inside the array.
    static_cast<Material*>(object)->mAccuEnabled[stage] = EngineAPI::textToBool(data);
    // Has to follow the store: the volumes are reassigned according to the materials' current
    // flags, and calling it first would work from the old value.
    AccumulationVolume::reassignAll();
    return false;
}

// Returning true lets the console store the text at the offset registered for the alias, so a
// value given to baseTex lands in mDiffuseMapFilename. Null data returns false, just as empty text
// does.
bool Material::setAliasField(void*, const char*, const char* data)
{
    // The field shares the storage of the one it aliases; an empty text
    // leaves that field as it is.
    return data && *data;
}

// Refuses the alias names whatever their value or letter case, so the shared storage is
// represented by its newer name alone. The parent decides about the other fields.
bool Material::fieldWriteFilter(InternedString slotName, const char* value)
{
    // A null name skips the loop, since strcasecmp must not be given a null pointer.
    const char* name = slotName.c_str();
    if (name)
        for (const char* alias : kAliasFields)
            if (strcasecmp(name, alias) == 0)
                return false;
    return Parent::fieldWriteFilter(slotName, value);
}

// ---- The definition interface --------------------------------------------------------------

BaseMatInstance* Material::createMatInstance()
{
    // Makes a new instance on each call and keeps no pointer to it here.
    return new MatInstance(this);
}

// One stage is enough. Vertex lighting counts too, so a material with no light map and no tone map
// still returns true when mVertLit is set for a single stage.
bool Material::isLightmapped() const
{
    for (std::uint32_t i = 0; i < MaxStages; ++i)
        if (!mLightMapFilename[i].isEmpty() || !mToneMapFilename[i].isEmpty() || mVertLit[i])
            return true;
    return false;
}

// Runs when the object is registered, after its fields have been filled in. If the parent refuses,
// the material returns before it joins the set or maps a name, so nothing has to be undone.
bool Material::onAdd()
{
    if (!Parent::onAdd())
        return false;

    // dynamic_cast passes a null through, so mCubemapData ends up null both when no object has
    // that name and when the object is of another class. The lookup happens once, so the
    // CubemapData has to exist before the material is added.
    mCubemapData = dynamic_cast<CubemapData*>(Sim::lookupObject(mCubemapName.c_str()));
    // The cast to unsigned lets one comparison catch both ends: -1 becomes 4294967295, which is
    // above ToneMapBlend. This relies on ToneMapBlend being the highest valid enumerator. A bad
    // value is logged and replaced by LerpAlpha, and the add goes on.
    if (static_cast<std::uint32_t>(mTranslucentBlendOp) > ToneMapBlend)
    {
        logError("Invalid blend op in material: %s", getName().isNull() ? "" : getName().c_str());
        mTranslucentBlendOp = LerpAlpha;
    }

    // Prefers the manager's own set and looks for one by name only while there is no manager. When
    // neither exists the material is still added, just without membership in a set.
    SimSet* set = MaterialManager::get() ? MaterialManager::get()->getMaterialSet()
                                         : dynamic_cast<SimSet*>(Sim::lookupObject("MaterialSet"));
    if (set)
        set->addObject(this);

    // The variable is read at this moment, so the path reflects the script file named there when
    // the material is added. Everything up to and including the last slash is kept:
    // "art/shapes/materials.cs" has it at position 10, so the first 11 characters, "art/shapes/",
    // are taken. Without a slash mPath stays as it was.
    const String file = Con::getVariableText("$Con::File");
    const std::uint32_t slash = file.find('/', 0, String::Right);
    if (slash != String::NPos)
        mPath = file.substr(0, slash + 1);

    mapMaterial();
    return true;
}

void Material::onRemove()
{
    Parent::onRemove();
}

// Rebuilds the instances after an edit, so that they pick up the new field values. Edits made
// before the object is registered skip this step.
void Material::inspectPostApply()
{
    Parent::inspectPostApply();
    if (isProperlyAdded() && MaterialManager::get())
        MaterialManager::get()->reinitInstancesOf(this);
}

// Tells the manager that surfaces called mMapTo use this material. The entry refers to the
// material by its object name, so a material without a name cannot be mapped and returns at once.
void Material::mapMaterial()
{
    if (getName().isNull() || !*getName().c_str())
        return;
    // An explicit mapTo wins. Otherwise the name comes from the diffuse map of stage 0, and
    // without that map there is nothing to map. The derived name is kept in mMapTo, so a later
    // call uses it again even if the diffuse map has changed.
    if (mMapTo.isEmpty())
    {
        const String& diffuse = mDiffuseMapFilename[0];
        if (diffuse.isEmpty())
            return;
        const std::uint32_t slash = diffuse.find('/', 0, String::Right);
        // Drops the folders but keeps any extension: "art/wall/brick.png" becomes "brick.png". A
        // name without a slash is used whole.
        mMapTo = slash == String::NPos ? diffuse : diffuse.substr(slash + 1);
    }
    if (MaterialManager* manager = MaterialManager::get())
        manager->mapMaterial(mMapTo, getName().c_str());
}

// ---- Animation -----------------------------------------------------------------------------

void Material::advanceAnimation()
{
    // Can be called many times in one update: the first call advances the accumulators and records
    // the manager's time, and further calls see the same time and return. Without this check a
    // material drawn by several instances would animate several times too fast.
    MaterialManager* manager = MaterialManager::get();
    if (!manager || manager->getLastUpdateTime() == mLastUpdateTime)
        return;
    const float dt = manager->getDeltaTime();
    // Advances every stage without looking at mAnimFlags. A stage with zero speeds stays where it
    // is, while one with speeds set keeps moving even when its animation is off, so switching it
    // on later picks up the running position.
    for (std::uint32_t s = 0; s < MaxStages; ++s)
    {
        // A whole texture repeat, turn or wave cycle draws as nothing, so
        // dropping them keeps the accumulators small and precise. The
        // texture matrix takes the rotation as radians: a whole turn is 2 pi.
        mScrollOffset[s].x = wrapPeriod(mScrollOffset[s].x + mScrollDir[s].x * mScrollSpeed[s] * dt, 1.0f);
        // Direction times speed times seconds gives the step. From 0.95 with direction 1, speed
        // 0.5 and dt 0.2 the sum is 1.05, which wraps to 0.05; a negative direction wraps upwards
        // in the same way.
        mScrollOffset[s].y = wrapPeriod(mScrollOffset[s].y + mScrollDir[s].y * mScrollSpeed[s] * dt, 1.0f);
        mRotPos[s] = wrapPeriod(mRotPos[s] + mRotSpeed[s] * dt, 2.0f * std::numbers::pi_v<float>);
        // Counted in cycles, so frequency times seconds adds directly: 0.6 at frequency 2 with dt
        // 0.3 makes 1.2 and wraps to 0.2.
        mWavePos[s] = wrapPeriod(mWavePos[s] + mWaveFreq[s] * dt, 1.0f);
    }
    // Recorded only after all stages have moved. While there is no manager the function returns
    // early and leaves this time untouched.
    mLastUpdateTime = manager->getLastUpdateTime();
}

// Spells out a stage's animation bits: Scroll and Wave together give "$Scroll | $Wave". A stage
// outside the range and a stage with no bits set both give an empty text.
String Material::getAnimFlags(std::int32_t stage) const
{
    if (stage < 0 || stage >= static_cast<std::int32_t>(MaxStages))
        return String();
    // Sets the order of the output, whatever order the flags were set in. The names differ from
    // those in kAnimTypeValues by their leading $.
    static constexpr struct
    {
        std::uint32_t bit;
        const char* name;
    } kNames[] = {{Scroll, "$Scroll"},
                  {Rotate, "$Rotate"},
                  {Wave, "$Wave"},
                  {Scale, "$Scale"},
                  {Sequence, "$Sequence"}};
    String text;
    for (const auto& entry : kNames)
    {
        if (!(mAnimFlags[stage] & entry.bit))
            continue;
        // The separator goes in only when a name is already there, so the text neither starts nor
        // ends with one.
        if (!text.isEmpty())
            text += " | ";
        text += entry.name;
    }
    return text;
}

// ---- Script methods ------------------------------------------------------------------------

namespace
{
// The cast is not checked at run time. It relies on the methods below being declared for Material,
// so that the object they are called on is one.
Material* asMaterial(SimObject* object)
{
    return static_cast<Material*>(object);
}
} // namespace

// The two numbers are the least and greatest argument counts. A script's own first argument is
// argv[2], so 2 means the method takes none and 3 means it takes exactly one. This method goes
// through the instances' hooks only, whereas reload reinitializes the instances themselves.
ConsoleMethod(Material, flush, void, 2, 2, "Flushes all material instances that use this material.")
{
    if (MaterialManager* manager = MaterialManager::get())
        manager->flushHooksOf(asMaterial(object));
}

ConsoleMethod(Material, reload, void, 2, 2, "Reloads all material instances that use this material.")
{
    // The same call inspectPostApply() makes, for scripts that changed fields without going
    // through the inspector.
    if (MaterialManager* manager = MaterialManager::get())
        manager->reinitInstancesOf(asMaterial(object));
}

ConsoleMethod(Material, dumpInstances, void, 2, 2,
              "Dumps a formatted list of the currently allocated material instances for this material to the "
              "console.")
{
    // Does nothing, and prints nothing, while there is no material manager.
    if (MaterialManager* manager = MaterialManager::get())
        manager->dumpMaterialInstances(asMaterial(object));
}

ConsoleMethod(Material, getAnimFlags, const char*, 3, 3, "")
{
    // Looser than stageOfIndex(): end is compared only with the start of the text, so "1abc"
    // counts as stage 1, while text without a leading number returns an empty string instead of
    // falling back to stage 0. The range is checked before the value is narrowed to 32 bits.
    char* end = nullptr;
    const char* text = argv[2].getText();
    const long long stage = std::strtoll(text, &end, 10);
    if (end == text || stage < 0 || stage >= static_cast<long long>(Material::MaxStages))
        return "";
    // getAnimFlags() returns a temporary String that is destroyed at the end of this statement, so
    // a pointer into it could not be returned directly. storeScriptResult() provides the pointer
    // the script receives.
    return EngineAPI::storeScriptResult(asMaterial(object)->getAnimFlags(static_cast<std::int32_t>(stage)));
}

ConsoleMethod(Material, getFilename, const char*, 2, 2, "Get filename of material")
{
    // A material with no recorded file gives an empty string, so the script does not receive a
    // null pointer.
    const InternedString file = object->getFilename();
    return file.isNull() ? "" : file.c_str();
}

ConsoleMethod(Material, isAutoGenerated, bool, 2, 2,
              "Returns true if this Material was automatically generated by MaterialList::mapMaterials()")
{
    return asMaterial(object)->isAutoGenerated();
}

ConsoleMethod(Material, setAutoGenerated, void, 3, 3,
              "setAutoGenerated(bool isAutoGenerated): Set whether or not the Material is autogenerated.")
{
    // The argument arrives as text and goes through the same conversion as the accuEnabled field,
    // so both accept the same spellings of true and false.
    asMaterial(object)->setAutoGenerated(EngineAPI::textToBool(argv[2].getText()));
}

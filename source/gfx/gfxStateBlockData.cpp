// Script state-block and sampler objects: their fields, their types and the
// add step that copies the named samplers.
#include "gfx/gfxStateBlockData.h"

#include <cstddef>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxEnumTypes.h"

// Exposes two script objects that describe render state and turns their named sampler references
// into plain data. Each class publishes its fields through registerFields, which gives the console
// a type id and a byte offset for each one, so scripts write straight into the description held in
// mState. GFXStateBlockData also keeps an array of references to GFXSamplerStateData objects. Its
// onAdd resolves them and copies each sampler's description into the matching stage, after which
// getState serves the whole block. The fields must therefore be set before the object is added,
// and the type ids below must be assigned before registerFields passes them on.
std::int32_t TypeGFXSamplerStateDataRef = -1;
// Starts at -1 like the id above. Both variables have external linkage because the header declares
// them, so other code can register fields of these reference types.
std::int32_t TypeGFXStateBlockDataRef = -1;

namespace
{
// Shared by sClassRep and staticGetType, so the console and the engine type information show the
// same text. The pointer refers to a string literal, which lives as long as the program.
constexpr const char* kSamplerStateDataDoc =
    "@brief A sampler state used by GFXStateBlockData.\n\n"
    "The samplers define how a texture will be sampled when used from the shader or fixed function device\n\n"
    "The core scripts define SamplerClampLinear, SamplerClampPoint, SamplerWrapLinear and "
    "SamplerWrapPoint.\n\n@ingroup GFX\n";
// The note about the 'xxxxDefined' fields matters to script writers: no code here sets those flags
// when a field of their group changes.
constexpr const char* kStateBlockDataDoc =
    "@brief A state block description for rendering.\n\n"
    "This object is used with ShaderData in CustomMaterial and PostEffect to define the render state.\n\n"
    "@note The 'xxxxDefined' fields are used to know what groups of fields are modified when combining "
    "multiple state blocks in material processing.  You should take care to enable the right ones when "
    "setting values.\n\n@ingroup GFX\n";

// Ties the reference type for samplers to its id variable by address. The samplerStates field of
// GFXStateBlockData is registered with this id, so each array element is handled as a reference to
// a sampler object and not as a plain value.
SimObjectRefConsoleBaseType<GFXSamplerStateData> gTypeGFXSamplerStateDataRef(&TypeGFXSamplerStateDataRef,
                                                                              "TypeGFXSamplerStateDataRef");
// The same binding for references to whole state blocks. No field in these two classes uses this
// id; it is there for classes that hold a state block.
SimObjectRefConsoleBaseType<GFXStateBlockData> gTypeGFXStateBlockDataRef(&TypeGFXStateBlockDataRef,
                                                                          "TypeGFXStateBlockDataRef");

// Field offsets inside the description members; the descriptions are
// plain structs, so offsetof holds for them.
#define SAMPLER_FIELD(member) (fieldOffset(&GFXSamplerStateData::mState) + offsetof(GFXSamplerStateSpec, member))
// Adds two distances: from the start of the object to mState, then from the start of mState to the
// member. If mState began at byte 200 and the member lay 12 bytes into the description, the field
// offset would be 212. Leaving out the first part would make the console write over the SimObject
// base.
#define BLOCK_FIELD(member) (fieldOffset(&GFXStateBlockData::mState) + offsetof(GFXStateBlockSpec, member))
} // namespace

// Only the address of the parent's sClassRep is passed, so this argument does not depend on which
// source file's statics are constructed first.
ConcreteClassRep<GFXSamplerStateData> GFXSamplerStateData::sClassRep("GFXSamplerStateData",
                                                                     "TypeGFXSamplerStateData",
                                                                     &SimObject::sClassRep, "",
                                                                     kSamplerStateDataDoc);
// Names SimObject as the parent, in step with the C++ base class and with the parent given in
// staticGetType. All three have to change together if the base class changes.
ConcreteClassRep<GFXStateBlockData> GFXStateBlockData::sClassRep("GFXStateBlockData", "TypeGFXStateBlockData",
                                                                 &SimObject::sClassRep, "", kStateBlockDataDoc);

// Returns one descriptor for the class, the same pointer on each call. It needs no object, so it
// can be used before any sampler exists.
const EngineTypeInfo* GFXSamplerStateData::staticGetType()
{
    // A function-local static is built on the first call, and the language guarantees that this
    // happens once. Evaluating SimObject::staticGetType() as an argument means the parent
    // descriptor is obtained before this one is constructed.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GFXSamplerStateData, _Private::_ConcreteClassBase<GFXSamplerStateData>>>
        sType("GFXSamplerStateData", &EngineExportScope::root(), kSamplerStateDataDoc,
              SimObject::staticGetType());
    // Dereferences the wrapper first, so callers get the address of the type descriptor and not
    // that of the Lasting object around it.
    return &*sType;
}

// Virtual counterpart of staticGetType: called through a SimObject pointer, it still yields the
// sampler's type and not the base's.
const EngineTypeInfo* GFXSamplerStateData::getType() const
{
    return staticGetType();
}

// Follows the same pattern as the sampler version, with its own static, so the two classes never
// share a descriptor.
const EngineTypeInfo* GFXStateBlockData::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GFXStateBlockData, _Private::_ConcreteClassBase<GFXStateBlockData>>>
        sType("GFXStateBlockData", &EngineExportScope::root(), kStateBlockDataDoc,
              SimObject::staticGetType());
    return &*sType;
}

// A class derived from this one must override it as well, or its objects will report themselves as
// GFXStateBlockData.
const EngineTypeInfo* GFXStateBlockData::getType() const
{
    return staticGetType();
}

// Publishes the members of the sampler description. Only an offset and a type id are passed, so
// the compiler cannot check that they agree: each id has to match the size and representation of
// the member it describes. The defaults quoted in the help texts are documentation only. No
// default is passed here, so the real ones come from GFXSamplerStateSpec and the texts must be
// kept in step with it.
void GFXSamplerStateData::registerFields()
{
    beginFieldGroup("Color Op");
    addTypedField("textureColorOp", TypeGFXTextureOp, SAMPLER_FIELD(textureColorOp),
                  "The texture color blending operation.  The default value is GFXTOPDisable which disables "
                  "the sampler.");
    addTypedField("colorArg1", TypeGFXTextureArgument, SAMPLER_FIELD(colorArg1),
                  "The first color argument for the texture stage.  The default value is GFXTACurrent.");
    addTypedField("colorArg2", TypeGFXTextureArgument, SAMPLER_FIELD(colorArg2),
                  "The second color argument for the texture stage.  The default value is GFXTATexture.");
    // The third argument matters only to operations that take three inputs; for the others its
    // value has no effect.
    addTypedField("colorArg3", TypeGFXTextureArgument, SAMPLER_FIELD(colorArg3),
                  "The third color argument for triadic operations (multiply, add, and linearly "
                  "interpolate).  The default value is GFXTACurrent.");
    endFieldGroup("Color Op");

    beginFieldGroup("Alpha Op");
    addTypedField("alphaOp", TypeGFXTextureOp, SAMPLER_FIELD(alphaOp),
                  "The texture alpha blending operation.  The default value is GFXTOPModulate.");
    addTypedField("alphaArg1", TypeGFXTextureArgument, SAMPLER_FIELD(alphaArg1),
                  "The first alpha argument for the texture stage.  The default value is GFXTATexture.");
    addTypedField("alphaArg2", TypeGFXTextureArgument, SAMPLER_FIELD(alphaArg2),
                  "The second alpha argument for the texture stage.  The default value is GFXTADiffuse.");
    addTypedField("alphaArg3", TypeGFXTextureArgument, SAMPLER_FIELD(alphaArg3),
                  "The third alpha channel selector operand for triadic operations (multiply, add, and "
                  "linearly interpolate).  The default value is GFXTACurrent.");
    endFieldGroup("Alpha Op");

    beginFieldGroup("Address Mode");
    // The three coordinates are independent fields, so a sampler can wrap in u and clamp in v.
    addTypedField("addressModeU", TypeGFXTextureAddressMode, SAMPLER_FIELD(addressModeU),
                  "The texture address mode for the u coordinate.  The default is GFXAddressWrap.");
    addTypedField("addressModeV", TypeGFXTextureAddressMode, SAMPLER_FIELD(addressModeV),
                  "The texture address mode for the v coordinate.  The default is GFXAddressWrap.");
    addTypedField("addressModeW", TypeGFXTextureAddressMode, SAMPLER_FIELD(addressModeW),
                  "The texture address mode for the w coordinate.  The default is GFXAddressWrap.");
    endFieldGroup("Address Mode");

    beginFieldGroup("Filter State");
    addTypedField("magFilter", TypeGFXTextureFilterType, SAMPLER_FIELD(magFilter),
                  "The texture magnification filter.  The default is GFXTextureFilterLinear.");
    addTypedField("minFilter", TypeGFXTextureFilterType, SAMPLER_FIELD(minFilter),
                  "The texture minification filter.  The default is GFXTextureFilterLinear.");
    addTypedField("mipFilter", TypeGFXTextureFilterType, SAMPLER_FIELD(mipFilter),
                  "The texture mipmap filter used during minification.  The default is "
                  "GFXTextureFilterLinear.");
    // The bias is a float while maxAnisotropy below is an integer. Swapping the type ids would
    // still compile, but would store the bit pattern of one kind of number in the other.
    addTypedField("mipLODBias", TypeF32, SAMPLER_FIELD(mipLODBias),
                  "The mipmap level of detail bias.  The default value is zero.");
    addTypedField("maxAnisotropy", TypeS32, SAMPLER_FIELD(maxAnisotropy),
                  "The maximum texture anisotropy.  The default value is 1.");
    endFieldGroup("Filter State");

    // Registered after the last endFieldGroup, so this field and resultArg belong to no group.
    addTypedField("textureTransform", TypeGFXTextureTransformFlags, SAMPLER_FIELD(textureTransform),
                  "Sets the texture transform state.  The default is GFXTTFFDisable.");
    addTypedField("resultArg", TypeGFXTextureArgument, SAMPLER_FIELD(resultArg),
                  "The selection of the destination register for the result of this stage.  The default is "
                  "GFXTACurrent.");

    // The base fields are added last, so the sampler's own fields come first in registration
    // order. Without this call the fields SimObject registers would be missing from the class.
    SimObject::registerFields();
}

// Publishes the state-block description group by group. Most groups start with a 'Defined' flag
// that is an ordinary field: setting blendEnable, for example, leaves blendDefined as it was, and
// the script has to set both. Every field but samplerStates lives inside mState, so a script write
// shows at once through getState.
void GFXStateBlockData::registerFields()
{
    beginFieldGroup("Alpha Blending");
    addTypedField("blendDefined", TypeBool, BLOCK_FIELD(blendDefined),
                  "Set to true if the alpha blend state is not all defaults.");
    addTypedField("blendEnable", TypeBool, BLOCK_FIELD(blendEnable),
                  "Enables alpha blending.  The default is false.");
    // With the documented defaults, enabling blending changes nothing: one times the source plus
    // zero times the destination is the source. A source of 0.4 over a destination of 0.9 gives
    // 0.4.
    addTypedField("blendSrc", TypeGFXBlend, BLOCK_FIELD(blendSrc),
                  "The source blend state.  The default is GFXBlendOne.");
    addTypedField("blendDest", TypeGFXBlend, BLOCK_FIELD(blendDest),
                  "The destination blend state.  The default is GFXBlendZero.");
    addTypedField("blendOp", TypeGFXBlendOp, BLOCK_FIELD(blendOp),
                  "The arithmetic operation applied to alpha blending.  The default is GFXBlendOpAdd.");
    endFieldGroup("Alpha Blending");

    beginFieldGroup("Separate Alpha Blending");
    // Has its own flag, separate from blendDefined, so a block can state its colour blending
    // without also claiming the alpha-channel blend.
    addTypedField("separateAlphaBlendDefined", TypeBool, BLOCK_FIELD(separateAlphaBlendDefined),
                  "Set to true if the seperate alpha blend state is not all defaults.");
    addTypedField("separateAlphaBlendEnable", TypeBool, BLOCK_FIELD(separateAlphaBlendEnable),
                  "Enables the separate blend mode for the alpha channel.  The default is false.");
    addTypedField("separateAlphaBlendSrc", TypeGFXBlend, BLOCK_FIELD(separateAlphaBlendSrc),
                  "The source blend state.  The default is GFXBlendOne.");
    addTypedField("separateAlphaBlendDest", TypeGFXBlend, BLOCK_FIELD(separateAlphaBlendDest),
                  "The destination blend state.  The default is GFXBlendZero.");
    addTypedField("separateAlphaBlendOp", TypeGFXBlendOp, BLOCK_FIELD(separateAlphaBlendOp),
                  "The arithmetic operation applied to separate alpha blending.  The default is "
                  "GFXBlendOpAdd.");
    endFieldGroup("Separate Alpha Blending");

    beginFieldGroup("Alpha Test");
    addTypedField("alphaDefined", TypeBool, BLOCK_FIELD(alphaDefined),
                  "Set to true if the alpha test state is not all defaults.");
    addTypedField("alphaTestEnable", TypeBool, BLOCK_FIELD(alphaTestEnable),
                  "Enables per-pixel alpha testing.  The default is false.");
    // Together with the default reference of zero, GFXCmpGreaterEqual accepts every alpha value, 0
    // included. Enabling the test rejects nothing until the reference or the function is changed.
    addTypedField("alphaTestFunc", TypeGFXCmpFunc, BLOCK_FIELD(alphaTestFunc),
                  "The test function used to accept or reject a pixel based on its alpha value.  The default "
                  "is GFXCmpGreaterEqual.");
    addTypedField("alphaTestRef", TypeS32, BLOCK_FIELD(alphaTestRef),
                  "The reference alpha value against which pixels are tested.  The default is zero.");
    endFieldGroup("Alpha Test");

    beginFieldGroup("Color Write");
    addTypedField("colorWriteDefined", TypeBool, BLOCK_FIELD(colorWriteDefined),
                  "Set to true if the color write state is not all defaults.");
    addTypedField("colorWriteRed", TypeBool, BLOCK_FIELD(colorWriteRed),
                  "Enables red channel writes.  The default is true.");
    addTypedField("colorWriteBlue", TypeBool, BLOCK_FIELD(colorWriteBlue),
                  "Enables blue channel writes.  The default is true.");
    addTypedField("colorWriteGreen", TypeBool, BLOCK_FIELD(colorWriteGreen),
                  "Enables green channel writes.  The default is true.");
    addTypedField("colorWriteAlpha", TypeBool, BLOCK_FIELD(colorWriteAlpha),
                  "Enables alpha channel writes.  The default is true.");
    endFieldGroup("Color Write");

    beginFieldGroup("Culling");
    addTypedField("cullDefined", TypeBool, BLOCK_FIELD(cullDefined),
                  "Set to true if the culling state is not all defaults.");
    addTypedField("cullMode", TypeGFXCullMode, BLOCK_FIELD(cullMode),
                  "Defines how back facing triangles are culled if at all.  The default is GFXCullCCW.");
    endFieldGroup("Culling");

    beginFieldGroup("Depth");
    addTypedField("zDefined", TypeBool, BLOCK_FIELD(zDefined), "Set to true if the depth state is not all defaults.");
    addTypedField("zEnable", TypeBool, BLOCK_FIELD(zEnable), "Enables z-buffer reads.  The default is true.");
    addTypedField("zWriteEnable", TypeBool, BLOCK_FIELD(zWriteEnable),
                  "Enables z-buffer writes.  The default is true.");
    // Less-or-equal lets a pixel at exactly the stored depth pass, which is what allows the same
    // geometry to be drawn again in a second pass.
    addTypedField("zFunc", TypeGFXCmpFunc, BLOCK_FIELD(zFunc),
                  "The depth comparision function which a pixel must pass to be written to the z-buffer.  The "
                  "default is GFXCmpLessEqual.");
    addTypedField("zBias", TypeF32, BLOCK_FIELD(zBias),
                  "A floating-point bias used when comparing depth values.  The default is zero.");
    addTypedField("zSlopeBias", TypeF32, BLOCK_FIELD(zSlopeBias),
                  "An additional floating-point bias based on the maximum depth slop of the triangle being "
                  "rendered.  The default is zero.");
    endFieldGroup("Depth");

    beginFieldGroup("Stencil");
    addTypedField("stencilDefined", TypeBool, BLOCK_FIELD(stencilDefined),
                  "Set to true if the stencil state is not all defaults.");
    addTypedField("stencilEnable", TypeBool, BLOCK_FIELD(stencilEnable),
                  "Enables stenciling.  The default is false.");
    addTypedField("stencilFailOp", TypeGFXStencilOp, BLOCK_FIELD(stencilFailOp),
                  "The stencil operation to perform if the stencil test fails.  The default is "
                  "GFXStencilOpKeep.");
    addTypedField("stencilZFailOp", TypeGFXStencilOp, BLOCK_FIELD(stencilZFailOp),
                  "The stencil operation to perform if the stencil test passes and the depth test fails.  The "
                  "default is GFXStencilOpKeep.");
    addTypedField("stencilPassOp", TypeGFXStencilOp, BLOCK_FIELD(stencilPassOp),
                  "The stencil operation to perform if both the stencil and the depth tests pass.  The default "
                  "is GFXStencilOpKeep.");
    // With the default of GFXCmpNever, an enabled stencil test fails for each pixel, so a block
    // that sets stencilEnable normally has to set this field too.
    addTypedField("stencilFunc", TypeGFXCmpFunc, BLOCK_FIELD(stencilFunc),
                  "The comparison function to test the reference value to a stencil buffer entry.  The default "
                  "is GFXCmpNever.");
    addTypedField("stencilRef", TypeS32, BLOCK_FIELD(stencilRef),
                  "The reference value for the stencil test.  The default is zero.");
    // The mask is applied to both sides of the comparison. With mask 0x0F, a reference of 0x13 and
    // a buffer entry of 0x23 both become 0x03 and compare as equal. As a signed 32-bit number the
    // default, all bits set, is -1.
    addTypedField("stencilMask", TypeS32, BLOCK_FIELD(stencilMask),
                  "The mask applied to the reference value and each stencil buffer entry to determine the "
                  "significant bits for the stencil test. The default is 0xFFFFFFFF.");
    addTypedField("stencilWriteMask", TypeS32, BLOCK_FIELD(stencilWriteMask),
                  "The write mask applied to values written into the stencil buffer. The default is "
                  "0xFFFFFFFF.");
    endFieldGroup("Stencil");

    beginFieldGroup("Fixed Function");
    addTypedField("ffLighting", TypeBool, BLOCK_FIELD(ffLighting),
                  "Enables fixed function lighting when rendering without a shader on geometry with vertex "
                  "normals.  The default is false.");
    addTypedField("vertexColorEnable", TypeBool, BLOCK_FIELD(vertexColorEnable),
                  "Enables fixed function vertex coloring when rendering without a shader.  The default is "
                  "false.");
    endFieldGroup("Fixed Function");

    beginFieldGroup("Sampler States");
    addTypedField("samplersDefined", TypeBool, BLOCK_FIELD(samplersDefined),
                  "Set to true if the sampler states are not all defaults.");
    // The one field here that does not use BLOCK_FIELD: it fills the reference array beside
    // mState, not the sampler descriptions inside it. The element count is the same constant that
    // bounds the loop in onAdd, so each script index has one stage. Assigning an element after the
    // object was added changes the reference only.
    addTypedField("samplerStates", TypeGFXSamplerStateDataRef, fieldOffset(&GFXStateBlockData::mSamplerStates),
                  GFXStateBlockSpec::SamplerCount,
                  "The array of texture sampler states.\n@note Not all graphics devices support 16 samplers.  "
                  "In general all systems support 4 samplers with most modern cards doing 8.");
    // Listed with the samplers but stored in the block description: there is one colour for the
    // whole block, not one for each stage.
    addTypedField("textureFactor", TypeColorI, BLOCK_FIELD(textureFactor),
                  "The color used for multiple-texture blending with the GFXTATFactor texture-blending argument "
                  "or the GFXTOPBlendFactorAlpha texture-blending operation.  The default is opaque white (255, "
                  "255, 255, 255).");
    endFieldGroup("Sampler States");

    SimObject::registerFields();
}

#undef SAMPLER_FIELD
#undef BLOCK_FIELD

// Turns the references in mSamplerStates into data in mState.samplers. Despite its name,
// setSamplerState writes from the sampler into the argument it is given. A reference that resolves
// to nothing, or to an object of another class, makes the dynamic_cast yield null, and that stage
// keeps the description it already had. With only samplerStates[0] naming a sampler, samplers[0]
// is overwritten and the other stages stay unchanged.
bool GFXStateBlockData::onAdd()
{
    // The base goes first, so an object that SimObject refuses is reported as failed before any
    // sampler is looked up.
    if (!SimObject::onAdd())
        return false;
    // Copied once: the description does not follow later changes of the
    // sampler objects.
    for (std::uint32_t stage = 0; stage < GFXStateBlockSpec::SamplerCount; ++stage)
        if (auto* sampler = dynamic_cast<GFXSamplerStateData*>(mSamplerStates[stage].resolve()))
            sampler->setSamplerState(mState.samplers[stage]);
    // Reached even if no stage found its sampler: an unresolved name is neither reported nor
    // treated as a failure. samplersDefined is left as the script set it.
    return true;
}

// Each class needs its own pair of these macros, one for creation and one for the type getter,
// with the class name as the argument.
ENGINE_EXPORT_CREATE(GFXSamplerStateData);
ENGINE_EXPORT_STATIC_GET_TYPE(GFXSamplerStateData);
ENGINE_EXPORT_CREATE(GFXStateBlockData);
ENGINE_EXPORT_STATIC_GET_TYPE(GFXStateBlockData);

// CustomMaterial: its fields, the checks of registration and its mapping.
#include "materials/customMaterialDefinition.h"

#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simFieldDictionary.h"
#include "gfx/gfxStateBlockData.h"
#include "materials/materialManager.h"
#include "materials/shaderData.h"

// Registers the CustomMaterial class with the console and the engine's type system, and turns the
// script fields of an object into the shader and sampler tables it is drawn with. The registered
// fields fill plain members, while sampler declarations have no member and stay in the object's
// field dictionary. onAdd reads both: it resolves the shader name first, because the samplers take
// their slots from that ShaderData. MatInstance later reads the version, the fallback and the
// forward lighting flag when it chooses what to build.
std::int32_t TypeCustomMaterialRef = -1;

namespace
{
constexpr const char* kCustomMaterialDoc =
    "@brief Material object which provides more control over surface properties.\n\n"
    "CustomMaterials allow the user to specify their own shaders via the ShaderData datablock. Because "
    "CustomMaterials "
    "are derived from Materials, they can hold a lot of the same properties. It is up to the user to code "
    "how these "
    "properties are used.\n\n"
    "@tsexample\nsingleton CustomMaterial( WaterBasicMat )\n{\n   sampler[\"reflectMap\"] = "
    "\"$reflectbuff\";\n"
    "   sampler[\"refractBuff\"] = \"$backbuff\";\n\n   cubemap = NewLevelSkyCubemap;\n"
    "   shader = WaterBasicShader;\n   stateBlock = WaterBasicStateBlock;\n   version = 2.0;\n};\n"
    "@endtsexample\n\n@ingroup Materials\n";

SimObjectRefConsoleBaseType<CustomMaterial> gTypeCustomMaterialRef(&TypeCustomMaterialRef,
                                                                   "TypeCustomMaterialRef");

constexpr char kSamplerPrefix[] = "sampler";
// sizeof counts the terminating null, so the 8 bytes of "sampler" give a length of 7, which is
// also the offset of the sampler's own name within a field name.
constexpr std::size_t kSamplerPrefixLength = sizeof(kSamplerPrefix) - 1;
} // namespace

ConcreteClassRep<CustomMaterial> CustomMaterial::sClassRep("CustomMaterial", "TypeCustomMaterial",
                                                           &Material::sClassRep, "", kCustomMaterialDoc);

const EngineTypeInfo* CustomMaterial::staticGetType()
{
    // Built on the first call rather than at static initialisation; evaluating the arguments calls
    // Material's function first, so the parent type is there before this one.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<CustomMaterial, _Private::_ConcreteClassBase<CustomMaterial>>>
        sType("CustomMaterial", &EngineExportScope::root(), kCustomMaterialDoc, Material::staticGetType());
    return &*sType;
}

const EngineTypeInfo* CustomMaterial::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(CustomMaterial);
ENGINE_EXPORT_STATIC_GET_TYPE(CustomMaterial);

CustomMaterial::CustomMaterial() = default;

// Own fields come first, then Material's. Sampler declarations are not listed here: onAdd finds
// them among the object's dynamic fields.
void CustomMaterial::registerFields()
{
    using C = CustomMaterial;
    // MatInstance compares this with the device's version. An unset field stays at 1.1, and 0
    // sends the build to the fallback on any device.
    addTypedField("version", TypeF32, fieldOffset(&C::mVersion),
                  "@brief Specifies pixel shader version for hardware.\n\n"
                  "Valid pixel shader versions include 2.0, 3.0, etc. Not all features are available for all "
                  "versions.");
    addTypedField(
        "fallback", ConcreteClassRep<Material>::getTypeId(), fieldOffset(&C::mFallback),
        "@brief Alternate material for targeting lower end hardware.\n\n"
        "If the CustomMaterial requires a higher pixel shader version than the one it's using, it's "
        "fallback Material will be processed instead. If the fallback material wasn't defined, "
        "Quenor will flag an error message and use a very basic material in its place.");
    // Kept as a string and resolved once, in onAdd; a name changed after registration does not
    // change the shader data in use.
    addTypedField("shader", TypeRealString, fieldOffset(&C::mShaderDataName),
                  "@brief Name of the ShaderData to use for this effect.");
    addTypedField("stateBlock", ConcreteClassRep<GFXStateBlockData>::getTypeId(),
                  fieldOffset(&C::mStateBlockData), "@brief Name of a GFXStateBlockData for this effect.");
    addTypedField("target", TypeRealString, fieldOffset(&C::mOutputTarget),
                  "@brief String identifier of this material's target texture.");
    addTypedField("forwardLit", TypeBool, fieldOffset(&C::mForwardLit),
                  "@brief Determines if the material should recieve lights in Basic Lighting. Has no effect "
                  "in Advanced Lighting.");
    Parent::registerFields();
}

// registration -> Material's registration, shader lookup, { sampler declaration }
bool CustomMaterial::onAdd()
{
    if (!Parent::onAdd())
        return false;

    // The cast gives null both for a name that finds nothing and for an object of another class,
    // so the two end in the same error. An empty name is accepted as long as no sampler is
    // declared.
    mShaderData = dynamic_cast<ShaderData*>(Sim::lookupObject(mShaderDataName.c_str()));
    if (!mShaderDataName.isEmpty() && !mShaderData)
    {
        logError("Failed to find ShaderData %s", mShaderDataName.c_str());
        return false;
    }

    SimFieldDictionary* fields = getFieldDictionary();
    if (!fields)
        return true;
    const char* name = getName().isNull() ? "" : getName().c_str();
    std::uint32_t declarations = 0;
    for (SimFieldDictionaryIterator it(fields); *it; ++it)
    {
        const SimFieldDictionary::Entry* entry = *it;
        const char* field = entry->slotName.c_str();
        // Only the first 7 characters are compared, without regard to case, so any dynamic field
        // that begins so counts as a declaration.
        if (!field || strncasecmp(field, kSamplerPrefix, kSamplerPrefixLength) != 0)
            continue;
        // Tested before the count grows: counts 0 to 7 pass and a ninth declaration is refused.
        // This also keeps the count usable as a slot below.
        if (declarations >= MaxTexUnits)
        {
            logError("Too many sampler declarations, you may only have %i", static_cast<int>(MaxTexUnits));
            return false;
        }
        if (field[kSamplerPrefixLength] == '\0')
        {
            logError("sampler declarations must have a sampler name, e.g. sampler[\"diffuseMap\"]");
            return false;
        }
        // Without shader data there are no registers to bind to.
        if (!mShaderData)
        {
            logError("sampler declarations need a shader, and \"shader\" is empty");
            return false;
        }
        // The slot name holds prefix and sampler name in one piece: "samplerdiffuseMap" becomes
        // "$diffuseMap", the form the shader data is asked for.
        const String samplerName = String("$") + (field + kSamplerPrefixLength);
        std::int32_t slot = -1;
        if (!mShaderData->getSamplerIndex(samplerName, slot))
        {
            Con::errorLine("CustomMaterial(%s) bind sampler[%s] and is not present on ShaderData(%s)", name,
                           samplerName.c_str(), mShaderDataName.c_str());
            // A sampler the shader does not know is reported but does not stop registration. It
            // takes the number of declarations accepted before it, so the third one goes to slot
            // 2.
            slot = static_cast<std::int32_t>(declarations);
        }
        mSamplerNames[slot] = samplerName;
        mTexFilename[slot] = entry->value() ? entry->value() : "";
        ++declarations;
    }
    return true;
}

void CustomMaterial::mapMaterial()
{
    // The map entry refers to the material by name, so one without a name cannot be entered. This
    // test comes before the one on mMapTo, so an unnamed material warns even when it has nothing
    // to map.
    if (getName().isNull() || !*getName().c_str())
    {
        Con::warnLine("Unnamed Material!  Could not map to: %s", mMapTo.c_str());
        return;
    }
    if (mMapTo.isEmpty())
        return;
    if (MaterialManager* manager = MaterialManager::get())
        manager->mapMaterial(mMapTo, getName().c_str());
}

// Terrain materials: fields, registration into "TerrainMaterialSet" and the
// lookup by name that terrain files use.
#include "terrain/terrMaterial.h"

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"
#include "core/fileSystemFunctions.h"
#include "gfx/bitmap/gBitmap.h"

namespace
{
// Publishes the texture settings of a terrain layer as console fields and turns names into
// materials. A material joins the set "TerrainMaterialSet" in onAdd, and lookupOrCreate searches
// that same set, so a material made by one lookup is found by the next lookup of the same text. A
// lookup falls through three stages: a registered material, a new one for an existing image, and
// the shared warning material. The set is fetched anew on each use, and both methods go on without
// it when it does not exist.
constexpr const char* kTerrainMaterialDoc =
    "@brief The TerrainMaterial class orginizes the material settings for a single terrain material "
    "layer.\n\n"
    "@note You should not be creating TerrainMaterials by hand in code. All TerrainMaterials should be "
    "created in the editors, as intended by the system.\n\n"
    "@tsexample\n"
    "// Created by the Terrain Painter tool in the World Editor\n"
    "new TerrainMaterial()\n"
    "{\n"
    "   internalName = \"grass1\";\n"
    "   diffuseMap = \"art/terrains/Test/grass1\";\n"
    "   detailMap = \"art/terrains/Test/grass1_d\";\n"
    "   detailSize = \"10\";\n"
    "   isManaged = \"1\";\n"
    "   detailBrightness = \"1\";\n"
    "   Enabled = \"1\";\n"
    "   diffuseSize = \"200\";\n"
    "};\n"
    "@endtsexample\n\n"
    "@see Materials\n\n"
    "@ingroup enviroMisc\n";

/// The texture the graphics layer shows where one is missing.
constexpr const char* kTerrainWarningTexture = "core/art/warnmat";
// Doubles as the text of an empty lookup and the internal name of the fallback, so both lead to
// the same object.
constexpr const char* kWarningMaterialName = "warning_material";

// Null when no object has that name or when the object is not a SimSet, since the cast then yields
// null. Callers have to test the result.
SimSet* terrainMaterialSet()
{
    return dynamic_cast<SimSet*>(Sim::lookupObject("TerrainMaterialSet"));
}

/// Registers a material made by a lookup and hands it to the root group.
bool registerLookupMaterial(TerrainMaterial* material)
{
    // On failure the object stays with the caller, which has to delete it or keep it.
    if (!material->addToSim())
        return false;
    // Without a root group the material is still registered and counts as a success; it just has
    // no group from here.
    if (SimGroup* root = Sim::getRootGroup())
        root->addObject(material);
    return true;
}
} // namespace

// The constant initialiser sets this before any constructor of a global runs, so the object below,
// which takes its address, cannot have its result overwritten by a late -1.
std::int32_t TypeTerrainMaterialRef = -1;

namespace
{
SimObjectRefConsoleBaseType<TerrainMaterial> gTypeTerrainMaterialRef(&TypeTerrainMaterialRef,
                                                                     "TypeTerrainMaterialRef");
} // namespace

ConcreteClassRep<TerrainMaterial> TerrainMaterial::sClassRep("TerrainMaterial", "TypeTerrainMaterial",
                                                             &SimObject::sClassRep, "", kTerrainMaterialDoc);

// The type description is built on the first call and shared afterwards. Asking SimObject for its
// type as an argument makes sure the parent's description exists before this one is built.
const EngineTypeInfo* TerrainMaterial::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<TerrainMaterial, _Private::_ConcreteClassBase<TerrainMaterial>>>
        sType("TerrainMaterial", &EngineExportScope::root(), kTerrainMaterialDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* TerrainMaterial::getType() const
{
    return staticGetType();
}

TerrainMaterial::TerrainMaterial() = default;
TerrainMaterial::~TerrainMaterial() = default;

// Ties each field name used by scripts to a member through its offset. The names are the script
// interface: renaming one cuts off material definitions that still use the old name. The console
// type has to match the member's C++ type, because access goes through the raw offset. The
// inherited fields are added last.
void TerrainMaterial::initPersistFields()
{
    addTypedField("diffuseMap", TypeStringFilename, fieldOffset(&TerrainMaterial::mDiffuseMap),
                  "Base texture for the material");
    addTypedField("diffuseSize", TypeF32, fieldOffset(&TerrainMaterial::mDiffuseSize),
                  "Used to scale the diffuse map to the material square");
    addTypedField("normalMap", TypeStringFilename, fieldOffset(&TerrainMaterial::mNormalMap),
                  "Bump map for the material");
    addTypedField("detailMap", TypeStringFilename, fieldOffset(&TerrainMaterial::mDetailMap),
                  "Detail map for the material");
    addTypedField("detailSize", TypeF32, fieldOffset(&TerrainMaterial::mDetailSize),
                  "Used to scale the detail map to the material square");
    addTypedField("detailStrength", TypeF32, fieldOffset(&TerrainMaterial::mDetailStrength),
                  "Exponentially sharpens or lightens the detail map rendering on the material");
    addTypedField("detailDistance", TypeF32, fieldOffset(&TerrainMaterial::mDetailDistance),
                  "Changes how far camera can see the detail map rendering on the material");
    addTypedField("useSideProjection", TypeBool, fieldOffset(&TerrainMaterial::mSideProjection),
                  "Makes that terrain material project along the sides of steep slopes instead of projected "
                  "downwards");
    addTypedField("macroMap", TypeStringFilename, fieldOffset(&TerrainMaterial::mMacroMap),
                  "Macro map for the material");
    addTypedField("macroSize", TypeF32, fieldOffset(&TerrainMaterial::mMacroSize),
                  "Used to scale the Macro map to the material square");
    addTypedField("macroStrength", TypeF32, fieldOffset(&TerrainMaterial::mMacroStrength),
                  "Exponentially sharpens or lightens the Macro map rendering on the material");
    addTypedField("macroDistance", TypeF32, fieldOffset(&TerrainMaterial::mMacroDistance),
                  "Changes how far camera can see the Macro map rendering on the material");
    addTypedField("parallaxScale", TypeF32, fieldOffset(&TerrainMaterial::mParallaxScale),
                  "Used to scale the height from the normal map to give some self occlusion effect (aka "
                  "parallax) to the terrain material");
    Parent::registerFields();
}

// Reports a missing or duplicate internal name but rejects neither, so a badly named material
// stays registered. With duplicates, a lookup by name can return only one of them.
bool TerrainMaterial::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The collision test must come before addObject: once this material is in the set, the search
    // could find the material itself and report a false duplicate.
    SimSet* set = terrainMaterialSet();
    const InternedString name = getInternalName();
    if (name == nullptr || *name.c_str() == '\0')
        Con::errorLine("TerrainMaterial::onAdd() - No internal name set!");
    else if (set && set->findObjectByInternalName(name))
        Con::errorLine("TerrainMaterial::onAdd() - Internal name collision; '%s' already exists!",
                       name.c_str());
    if (set)
        set->addObject(this);
    return true;
}

// Resolves a name in stages and ends with the warning material, so callers can use the result
// without a null test. Without a set nothing can be found, and each call goes on to the creating
// stages.
TerrainMaterial* TerrainMaterial::lookupOrCreate(const char* nameOrPath)
{
    const char* text = nameOrPath && *nameOrPath ? nameOrPath : kWarningMaterialName;
    SimSet* set = terrainMaterialSet();
    const InternedString name = StringTable::get().insert(text);
    if (set)
        if (auto* found = dynamic_cast<TerrainMaterial*>(set->findObjectByInternalName(name)))
            return found;

    // Only an image makes a material: a file as named when the image loader
    // reads its extension, else the name with one of the loader's extensions.
    const Quenor::Path path(text);
    if ((Quenor::FS::isFile(path) && GBitmap::findFormatRegistration(path.getExtension())) ||
        GBitmap::findFileWithAnyExtension(path))
    {
        // The text becomes both the internal name and the diffuse map. A lookup of "art/grass1"
        // with an image behind it thus makes a material called "art/grass1". The name is set
        // before registration because onAdd reads it.
        auto* material = new TerrainMaterial;
        material->setInternalName(text);
        material->mDiffuseMap = text;
        if (registerLookupMaterial(material))
            return material;
        // Registration failed, so this call still owns the object; it is deleted and the warning
        // material is tried instead.
        delete material;
    }

    // An earlier failed lookup may already have made the warning material, so the set is searched
    // under its name before another is built. For an empty request this repeats the first search.
    const InternedString warningName = StringTable::get().insert(kWarningMaterialName);
    if (set)
        if (auto* found = dynamic_cast<TerrainMaterial*>(set->findObjectByInternalName(warningName)))
            return found;
    auto* warning = new TerrainMaterial;
    warning->setInternalName(kWarningMaterialName);
    warning->mDiffuseMap = kTerrainWarningTexture;
    warning->mDetailMap = kTerrainWarningTexture;
    warning->mMacroMap = kTerrainWarningTexture;
    warning->mDiffuseSize = 500.0f;
    warning->mDetailSize = 5.0f;
    warning->mMacroSize = 200.0f;
    if (registerLookupMaterial(warning))
        return warning;
    // Only a simulation that is not running refuses to register: the caller
    // still gets an object it can read, kept for the rest of the process.
    static TerrainMaterial* sUnregistered = warning;
    // The static is initialised only the first time this point is reached. Then both pointers are
    // equal and the object is kept; on later calls the new object is surplus and is deleted, and
    // the first one is returned again.
    if (sUnregistered != warning)
        delete warning;
    return sUnregistered;
}

ENGINE_EXPORT_CREATE(TerrainMaterial);
ENGINE_EXPORT_STATIC_GET_TYPE(TerrainMaterial);

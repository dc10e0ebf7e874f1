// Shape instances and their materials: installing and initialising the
// list, the private copy an instance makes before it changes anything, skin
// tags and the retexturing of single meshes by name, metal or colour.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/sim/sim.h"
#include "materials/baseMatInstance.h"
#include "materials/baseMaterialDefinition.h"
#include "materials/materialManager.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// Raises the shape-material flag for its lifetime.
struct ShapeMaterialScope
{
    // The destructor writes false instead of the earlier value, so scopes must not be nested: the
    // end of an inner one would lower the flag while the outer one still needs it.
    ShapeMaterialScope() { ShapeMaterialInitFlag = true; }
    ~ShapeMaterialScope() { ShapeMaterialInitFlag = false; }
    ShapeMaterialScope(const ShapeMaterialScope&) = delete;
    ShapeMaterialScope& operator=(const ShapeMaterialScope&) = delete;
};

const char* operationName(int kind)
{
    // The index is a ReTexture value cast to int, so the order here must follow that enumeration.
    static constexpr const char* Names[] = {"TSShapeInstance::reTextureMesh",
                                            "TSShapeInstance::reTextureQelMetal",
                                            "TSShapeInstance::reTextureQelColor"};
    return Names[kind];
}

bool isKnownMetal(const String& name)
{
    // While no predicate is installed no name counts as known, so replaceSuffix returns empty and
    // a metal request changes nothing. Colours work the same way below.
    return TSShapeInstance::smIsKnownMetal && TSShapeInstance::smIsKnownMetal(name);
}

bool isKnownColor(const String& name)
{
    return TSShapeInstance::smIsKnownColor && TSShapeInstance::smIsKnownColor(name);
}

/// The old name with its suffix after the last underscore replaced by the
/// requested one; empty when nothing is to change. The underscore is looked
/// for from the second-to-last character, and the suffix has at least two
/// characters and must be known.
String replaceSuffix(const String& old, const char* requested, bool (*known)(const String&))
{
    // "Hull_Gold" with "Iron" requested: the length is 9, the search runs from index 7 down to the
    // underscore at 4, the suffix is "Gold", and the first five characters plus the request give
    // "Hull_Iron".
    const char* text = old.c_str();
    const std::size_t length = std::strlen(text);
    // A shorter name cannot hold an underscore and a suffix of two characters, and returning here
    // keeps the unsigned length - 2 from wrapping.
    if (length < 3)
        return String();
    std::size_t underscore = length - 2;
    while (underscore > 0 && text[underscore] != '_')
        --underscore;
    // The loop stops at index 0 without testing that character, so it is tested here. A
    // one-character suffix ends the search: "Hull_Red_G" gives empty and does not fall back to the
    // earlier underscore.
    if (text[underscore] != '_' || length - underscore - 1 < 2)
        return String();
    const String suffix(text + underscore + 1);
    // Only the suffix being replaced has to be known; the requested one is taken as given. A
    // request that differs only in case counts as no change.
    if (!known(suffix) || suffix.equal(String(requested), String::NoCase))
        return String();
    return String(text, static_cast<std::uint32_t>(underscore + 1)) + requested;
}
} // namespace

String TSShapeInstance::shapeFolder() const
{
    // mMaterialFolder only serves an instance that was not made from a shape resource.
    return mShapeResource.isNull() ? mMaterialFolder : mShapeResource.getPath().getRootAndPath();
}

void TSShapeInstance::setMaterialList(TSMaterialList* list)
{
    // An owned list dies before the new one is installed, so the argument must not be this
    // instance's own private copy.
    if (mOwnMaterialList)
        delete mMaterialList;
    mMaterialList = list;
    // The caller keeps ownership of the list. Code that wants to change it calls cloneMaterialList
    // first.
    mOwnMaterialList = false;
    // An instance on the last material is taken as the sign that the list was set up before, as
    // when several shape instances share it. The count is tested first because count - 1 would
    // wrap for an empty list.
    if (!list || list->getMaterialCount() == 0 || list->getMaterialInst(list->getMaterialCount() - 1))
        return;

    // The order matters: folder first, then mapping, then the material instances, with the flag
    // raised only around that last step.
    list->setLookupPath(shapeFolder());
    list->mapMaterials();
    ShapeMaterialScope scope;
    initMaterialList(nullptr);
}

void TSShapeInstance::initMaterialList(const MaterialFeatureSet* features)
{
    if (!mMaterialList)
        return;
    MaterialManager* manager = MaterialManager::get();
    // Used when there is no material manager; being static, it outlives the reference bound to it.
    // A null features argument selects these defaults.
    static const MaterialFeatureSet NoFeatures;
    const MaterialFeatureSet& defaults = manager ? manager->getDefaultFeatures() : NoFeatures;
    // The list replaces an instance that fails by the warning material.
    mMaterialList->initMatInstances(features ? *features : defaults,
                                    mShape ? &mShape->vertexLayout : nullptr);
}

// Copy on first write: a second call returns at once, so earlier changes to the private copy are
// kept. The old pointer is dropped without a delete because it was not owned.
void TSShapeInstance::cloneMaterialList(const MaterialFeatureSet* features)
{
    if (mOwnMaterialList || !mMaterialList)
        return;
    ShapeMaterialScope scope;
    mMaterialList = new TSMaterialList(*mMaterialList);
    mOwnMaterialList = true;
    initMaterialList(features);
}

void TSShapeInstance::replaceSkinTag(const String& newTag, const String& oldTag)
{
    // An empty tag means "base" on either side, so an empty new tag puts the base skin back.
    const String to = newTag.isEmpty() ? String("base") : newTag;
    const String from = oldTag.isEmpty() ? String("base") : oldTag;
    // Equal tags return before the clone, so a request without effect does not cost the instance a
    // private list.
    if (to.equal(from, String::NoCase) || !mMaterialList)
        return;

    if (!mOwnMaterialList)
        cloneMaterialList(nullptr);
    mMaterialList->setLookupPath(shapeFolder());
    const std::size_t fromLength = std::strlen(from.c_str());
    for (std::uint32_t i = 0; i < mMaterialList->size(); ++i)
    {
        const String& name = mMaterialList->getMaterialName(i);
        // Only the start of the name is compared, without case. From "base" to "red", "Base_Hull"
        // becomes "red_Hull", while "hull_base" stays as it is.
        if (strncasecmp(name.c_str(), from.c_str(), fromLength) != 0)
            continue;
        const String renamed = to + (name.c_str() + fromLength);
        (void)mMaterialList->renameMaterial(i, renamed);
    }
    // Runs once after all the renaming, and sets up the whole list with the default features.
    initMaterialList(nullptr);
}

// Entries are separated by ';' and are either "new" or "old=new"; a plain one replaces the tag
// applied last. With appliedName empty, "red;trim=gold" turns base into red, then trim into gold,
// and leaves "gold" in appliedName.
void TSShapeInstance::applySkinText(const String& skin, String& appliedName)
{
    std::uint32_t start = 0;
    // The <= lets an empty text run once with an empty entry, which turns the applied tag back
    // into base. A trailing ';' adds such an empty entry too, so "red;" ends on base.
    while (start <= skin.length())
    {
        std::uint32_t end = start;
        while (end < skin.length() && skin.c_str()[end] != ';')
            ++end;
        const String entry = skin.substr(start, end - start);
        String oldName = appliedName;
        String newName = entry;
        if (const char* equals = std::strchr(entry.c_str(), '='))
        {
            const auto at = static_cast<std::uint32_t>(equals - entry.c_str());
            oldName = entry.substr(0, at);
            newName = entry.substr(at + 1);
        }
        replaceSkinTag(newName, oldName);
        appliedName = newName;
        start = end + 1;
    }
}

void TSShapeInstance::reTextureMesh(const char* meshName, const char* newMaterial, const char* filter)
{
    reTexture(ReTexture::Mesh, meshName, newMaterial, filter);
}

// Takes two arguments so that its address fits the operation parameter of reTextureByPrefix; the
// same holds for the colour form.
void TSShapeInstance::reTextureQelMetal(const char* meshName, const char* metal)
{
    reTexture(ReTexture::Metal, meshName, metal, nullptr);
}

void TSShapeInstance::reTextureQelColor(const char* meshName, const char* color)
{
    reTexture(ReTexture::Color, meshName, color, nullptr);
}

void TSShapeInstance::reTextureQelMetalByPrefix(const char* prefix, const char* metal)
{
    reTextureByPrefix(&TSShapeInstance::reTextureQelMetal, prefix, metal);
}

void TSShapeInstance::reTextureQelColorByPrefix(const char* prefix, const char* color)
{
    reTextureByPrefix(&TSShapeInstance::reTextureQelColor, prefix, color);
}

void TSShapeInstance::reTextureByPrefix(void (TSShapeInstance::*operation)(const char*, const char*),
                                        const char* prefix, const char* name)
{
    if (!mShape || !prefix)
        return;
    const std::size_t length = std::strlen(prefix);
    for (const TSShape::Object& object : mShape->objects)
    {
        const String& objectName = mShape->getName(object.nameIndex);
        // The comparison minds case, and an empty prefix matches every object. The operation then
        // looks the object up again by its name.
        if (std::strlen(objectName.c_str()) >= length &&
            std::strncmp(objectName.c_str(), prefix, length) == 0)
            (this->*operation)(objectName.c_str(), name);
    }
}

// Goes from the object name to its first mesh, from the mesh's primitives to slots of the material
// list, and renames those slots. Since the slot is what changes, other meshes of this instance
// that use it change as well.
void TSShapeInstance::reTexture(ReTexture kind, const char* meshName, const char* name, const char* filter)
{
    const int k = static_cast<int>(kind);
    if (!mShape)
        return;
    const std::int32_t objectIndex = mShape->findObject(String(meshName ? meshName : ""));
    if (objectIndex < 0)
    {
        Con::warnLine("%s() - target mesh not found: %s", operationName(k), meshName ? meshName : "");
        return;
    }
    if (kind != ReTexture::Mesh && !name)
    {
        Con::warnLine("%s", kind == ReTexture::Metal
                                ? "TSShapeInstance::reTextureQelMetal() - unspecified metal."
                                : "TSShapeInstance::reTextureQelColor() - unspecified color.");
        return;
    }
    if (kind == ReTexture::Mesh && !name)
        return;
    const TSShape::Object& object = mShape->objects[std::size_t(objectIndex)];
    if (object.numMeshes <= 0 || object.startMeshIndex < 0 ||
        std::size_t(object.startMeshIndex) >= mShape->meshes.size())
        return;
    TSMesh* mesh = mShape->meshes[std::size_t(object.startMeshIndex)];
    if (!mesh)
        return;

    // The list may be shared with other instances, so a private copy is made before any slot is
    // renamed. An instance without a list first takes the shape's, to have something to copy.
    if (!mOwnMaterialList)
    {
        if (!mMaterialList)
            setMaterialList(mShape->materialList.get());
        cloneMaterialList(nullptr);
    }
    // Still null when the shape has no material list either.
    if (!mMaterialList)
        return;

    // A mesh request without a filter touches the first primitive only; with a filter, and for
    // metal and colour, all primitives are visited.
    const std::size_t count = kind == ReTexture::Mesh && !filter
                                  ? std::min<std::size_t>(1, mesh->primitives.size())
                                  : mesh->primitives.size();
    MaterialManager* manager = MaterialManager::get();
    for (std::size_t p = 0; p < count; ++p)
    {
        const std::uint32_t word = mesh->primitives[p].materialWord;
        if (word & MeshPrimitive::NoMaterial)
        {
            // Colour skips a primitive without material and goes on, while the other kinds stop
            // here. Slots renamed by earlier passes stay renamed.
            if (kind == ReTexture::Color)
            {
                Con::warnLine("%s", "No material on this mesh");
                continue;
            }
            Con::errorLine("%s", "No material on this mesh");
            return;
        }
        const std::uint32_t m = word & MeshPrimitive::MaterialMask;
        if (m >= mMaterialList->size())
            continue;
        // A copy, because the slot's name changes below and the warning still needs the old one.
        const String old = mMaterialList->getMaterialName(m);
        String renamed;
        switch (kind)
        {
        case ReTexture::Mesh:
            // The filter is a case-sensitive substring of the current material name; continue
            // moves on to the next primitive.
            if (filter && !std::strstr(old.c_str(), filter))
                continue;
            renamed = name;
            break;
        case ReTexture::Metal:
            renamed = replaceSuffix(old, name, isKnownMetal);
            break;
        case ReTexture::Color:
            renamed = replaceSuffix(old, name, isKnownColor);
            break;
        }
        // Empty means the slot stays as it is. If two primitives share the slot of "Hull_Gold",
        // the first pass makes it "Hull_Iron", and the second finds that suffix already there and
        // ends here.
        if (renamed.isEmpty())
            continue;

        // A name the manager has an entry for is used as it stands; another one is looked for in
        // the shape's folder, so "Hull_Iron" becomes "art/ship/Hull_Iron" for the folder
        // "art/ship".
        if ((!manager || manager->getMapEntry(renamed).isEmpty()) && !shapeFolder().isEmpty())
            renamed = shapeFolder() + "/" + renamed;
        BaseMatInstance* current = mMaterialList->getMaterialInst(m);
        // Read before the rename, so that the new instance is asked for the same features as the
        // one it replaces. A slot without an instance gets an empty set.
        const MaterialFeatureSet features = current ? current->getRequestedFeatures() : MaterialFeatureSet();
        if (mMaterialList->renameMaterial(m, renamed))
            mMaterialList->initMatInstance(m, features, &mShape->vertexLayout);
        else
            Con::warnLine("%s - failed to replace material (\"%s\" to \"%s\").", operationName(k),
                          old.c_str(), renamed.c_str());
    }
}

bool TSShapeInstance::usesAccumulationMap() const
{
    if (!mMaterialList)
        return false;
    // Slots without an instance are passed over; the first instance with accumulation settles the
    // answer.
    for (std::uint32_t i = 0; i < mMaterialList->size(); ++i)
        if (BaseMatInstance* instance = mMaterialList->getMaterialInst(i))
            if (instance->hasAccumulation())
                return true;
    return false;
}

/*
 * Keeps a shape's per-material values in step with the names and instances held by the base list,
 * and carries names and values to and from a shape stream. Reading clears the list, takes the
 * names first and then one array after another as the file version dictates, and finally pads
 * whatever is missing. Writing emits a single fixed layout with the same defaults. Mapping and
 * renaming work on one slot, and both end in the base's mapping followed by a translucency check.
 */
#include "ts/tsMaterialList.h"

#include <algorithm>

#include "core/stream/stream.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"
#include "materials/baseMatInstance.h"
#include "materials/baseMaterialDefinition.h"
#include "materials/materialManager.h"

// Also the first step of read, through free(), so no value of an earlier record can survive next
// to new names.
void TSMaterialList::clearMaterials()
{
    mFlags.clear();
    mReflectanceMaps.clear();
    mBumpMaps.clear();
    mDetailMaps.clear();
    mDetailScales.clear();
    mReflectionAmounts.clear();
    MaterialList::clearMaterials();
}

void TSMaterialList::mapMaterial(std::uint32_t index)
{
    MaterialList::mapMaterial(index);
    BaseMatInstance* instance = getMaterialInst(index);
    BaseMaterialDefinition* material = instance ? instance->getMaterial() : nullptr;
    // The bit is only added here, never taken away, so a translucent flag from the file stays even
    // when the mapped material is opaque. The index test covers a slot that has a name but no
    // flags yet.
    if (material && material->isTranslucent() && index < mFlags.size())
        mFlags[index] |= Translucent;
}

bool TSMaterialList::renameMaterial(std::uint32_t index, const String& newName)
{
    if (index >= size() || newName.isEmpty())
        return false;
    // A name differing only in letter case counts as the same one: the stored spelling and the
    // instance both stay.
    if (mNames[index].equal(newName, String::NoCase))
        return true;
    MaterialManager* manager = MaterialManager::get();
    if (!manager || manager->getMapEntry(newName).isEmpty())
    {
        // Not a mapped material: it must name a texture. The texture is
        // released again either way.
        const String path = texturePath(newName);
        GFXTexHandle texture;
        if (!texture.setFromFile(
                path, &GFXDefaultStaticDiffuseProfile,
                String::format("%s() - handle (line %d)", "TSMaterialList::renameMaterial", __LINE__)))
            return false;
    }
    mNames[index] = newName;
    if (index < mInstances.size())
    {
        // An instance another slot shares stays with that slot.
        BaseMatInstance* old = mInstances[index];
        // Emptied before the search, so that the search finds the pointer only if a different slot
        // holds it too.
        mInstances[index] = nullptr;
        if (std::find(mInstances.begin(), mInstances.end(), old) == mInstances.end())
            delete old;
    }
    // Runs after the name is stored and the old instance is gone, since the mapping works from the
    // slot's current name.
    mapMaterial(index);
    return true;
}

void TSMaterialList::push_back(const String& name, std::uint32_t flags, float detailScale,
                               float reflectionAmount)
{
    const auto index = static_cast<std::int32_t>(addMaterialName(name));
    mFlags.push_back(flags);
    // A new material's reflectance map is its own index; -1 in the next two arrays means no map.
    mReflectanceMaps.push_back(index);
    mBumpMaps.push_back(-1);
    mDetailMaps.push_back(-1);
    mDetailScales.push_back(detailScale);
    mReflectionAmounts.push_back(reflectionAmount);
}

void TSMaterialList::padToNames()
{
    // Values already present stay and only the tail is filled. With three names and one
    // reflectance entry read, slots 1 and 2 get the values 1 and 2, their own indices.
    const std::size_t n = mNames.size();
    mFlags.resize(n, 0);
    for (std::size_t i = mReflectanceMaps.size(); i < n; ++i)
        mReflectanceMaps.push_back(static_cast<std::int32_t>(i));
    mReflectanceMaps.resize(n);
    mBumpMaps.resize(n, -1);
    mDetailMaps.resize(n, -1);
    mDetailScales.resize(n, 1.0f);
    mReflectionAmounts.resize(n, 1.0f);
}

bool TSMaterialList::read(Stream& stream, std::int32_t version)
{
    // The names in either of the base's forms; the per-material values
    // follow them.
    free();
    bool ok = MaterialList::read(stream);
    // Reads one value per name and stops at the first failure, leaving the array short for
    // padToNames to complete. Once ok is false, a later call only clears its array.
    const auto readArray = [&](auto& array, auto fallback)
    {
        array.clear();
        for (std::int32_t i = 0; ok && i < std::int32_t(mNames.size()); ++i)
        {
            auto value = fallback(i);
            ok = stream.read(&value);
            if (ok)
                array.push_back(value);
        }
    };
    if (ok && version >= 2)
        readArray(mFlags, [](std::int32_t) { return std::uint32_t(0); });
    else
        mFlags.assign(mNames.size(), S_Wrap | T_Wrap);
    if (ok && version >= 5)
    {
        readArray(mReflectanceMaps, [](std::int32_t i) { return i; });
        readArray(mBumpMaps, [](std::int32_t) { return std::int32_t(-1); });
        readArray(mDetailMaps, [](std::int32_t) { return std::int32_t(-1); });
    }
    // This version alone has one more array between the detail maps and the detail scales. It must
    // be consumed, or the scales would be read from its bytes.
    if (ok && version == 25)
    {
        std::vector<std::int32_t> dropped;
        readArray(dropped, [](std::int32_t) { return std::int32_t(-1); });
    }
    if (ok && version >= 12)
        readArray(mDetailScales, [](std::int32_t) { return 1.0f; });
    if (ok && version >= 21)
        readArray(mReflectionAmounts, [](std::int32_t) { return 1.0f; });
    // Runs on failure as well, which keeps the arrays parallel to the names after a broken record.
    padToNames();
    if (version < 16)
        for (std::uint32_t& flags : mFlags)
            if (flags & Translucent)
                flags |= NeverEnvMap;
    return ok;
}

bool TSMaterialList::write(Stream& stream) const
{
    // The order matches what read expects for a version of at least 21 other than 25; no version
    // number is written here, so the caller must supply a fitting one when reading back.
    bool ok = stream.write(std::uint8_t(1)) && stream.write(std::int32_t(mNames.size()));
    for (const String& name : mNames)
    {
        // The length is stored in one byte, so a longer name is cut: 300 characters are written as
        // 255.
        const std::uint32_t length = std::min<std::uint32_t>(name.length(), 255);
        ok = ok && stream.write(std::uint8_t(length)) && stream.write(length, name.c_str());
    }
    const std::size_t n = mNames.size();
    for (std::size_t i = 0; i < n; ++i)
        ok = ok && stream.write(i < mFlags.size() ? mFlags[i] : 0u);
    for (std::size_t i = 0; i < n; ++i)
        ok = ok && stream.write(i < mReflectanceMaps.size() ? mReflectanceMaps[i] : std::int32_t(i));
    for (std::size_t i = 0; i < n; ++i)
        ok = ok && stream.write(i < mBumpMaps.size() ? mBumpMaps[i] : -1);
    for (std::size_t i = 0; i < n; ++i)
        ok = ok && stream.write(i < mDetailMaps.size() ? mDetailMaps[i] : -1);
    for (std::size_t i = 0; i < n; ++i)
        ok = ok && stream.write(i < mDetailScales.size() ? mDetailScales[i] : 1.0f);
    for (std::size_t i = 0; i < n; ++i)
        ok = ok && stream.write(i < mReflectionAmounts.size() ? mReflectionAmounts[i] : 1.0f);
    return ok;
}

bool TSMaterialList::operator==(const TSMaterialList& other) const
{
    // Floats are compared exactly and instances are left out, so two lists mapped at different
    // times can still be equal.
    return mNames == other.mNames && mFlags == other.mFlags && mReflectanceMaps == other.mReflectanceMaps &&
           mBumpMaps == other.mBumpMaps && mDetailMaps == other.mDetailMaps &&
           mDetailScales == other.mDetailScales && mReflectionAmounts == other.mReflectionAmounts;
}

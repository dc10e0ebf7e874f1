// TSMaterialList: the material list of a shape - names mapped to materials
// and their instances, as every material list has - with the values the
// shape file keeps per material (flags, map indices, detail scale and
// reflection amount). Meshes name materials by index into it.
//
// Contract: main thread only. The arrays stay parallel to the names, also
// after a read that failed half way. The list owns its instances.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "materials/materialList.h"

class Stream;

class TSMaterialList : public MaterialList
{
public:
    enum Flags : std::uint32_t
    {
        S_Wrap = 0x1,
        T_Wrap = 0x2,
        Translucent = 0x4,
        Additive = 0x8,
        Subtractive = 0x10,
        SelfIlluminating = 0x20,
        NeverEnvMap = 0x40,
        /// Auxiliary map kinds: such a material is no translucent surface.
        AuxiliaryMap = 0xf8000000u,
    };

    TSMaterialList() = default;
    /// The base copy (new instances of the same materials) and the arrays.
    TSMaterialList(const TSMaterialList& other) = default;
    TSMaterialList& operator=(const TSMaterialList&) = delete;
    ~TSMaterialList() override = default;

    /// Empties every array, the instances and the names.
    void clearMaterials() override;
    void free() { clearMaterials(); }
    /// The base's mapping; a material that turns out translucent gains the
    /// translucent flag, whatever the file said.
    void mapMaterial(std::uint32_t index) override;
    /// Gives the material a new name and drops its instance so that it is
    /// made again. False, changing nothing, for an index beyond the list,
    /// an empty name, or a name that is neither mapped to a material nor a
    /// texture.
    bool renameMaterial(std::uint32_t index, const String& newName);

    void push_back(const String& name, std::uint32_t flags, float detailScale = 1.0f,
                   float reflectionAmount = 1.0f);
    std::uint32_t size() const { return getMaterialCount(); }
    std::uint32_t getFlags(std::uint32_t index) const { return index < mFlags.size() ? mFlags[index] : 0u; }
    void setFlags(std::uint32_t index, std::uint32_t flags)
    {
        if (index < mFlags.size())
            mFlags[index] = flags;
    }
    /// Reads the record of a shape file of the given version; false on a
    /// bad record (what was read stays).
    [[nodiscard]] bool read(Stream& stream, std::int32_t version);
    bool write(Stream& stream) const;
    bool operator==(const TSMaterialList& other) const;

    std::vector<std::uint32_t> mFlags;
    std::vector<std::int32_t> mReflectanceMaps;
    std::vector<std::int32_t> mBumpMaps;
    std::vector<std::int32_t> mDetailMaps;
    std::vector<float> mDetailScales;
    std::vector<float> mReflectionAmounts;

private:
    /// Gives every array the length of the names, with default values.
    void padToNames();
};

// TSMaterialList: the materials of a shape by name, with the values the
// shape file keeps per material (flags, map indices, detail scale and
// reflection amount). Meshes name materials by index into it.
//
// Contract: main thread only. The arrays stay parallel to the names, also
// after a read that failed half way.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"

class BaseMatInstance;
class Stream;

class TSMaterialList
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
    TSMaterialList(const TSMaterialList& other) = default;
    TSMaterialList& operator=(const TSMaterialList& other) = default;
    virtual ~TSMaterialList() = default;

    /// Empties every array.
    virtual void free();

    void push_back(const String& name, std::uint32_t flags, float detailScale = 1.0f,
                   float reflectionAmount = 1.0f);
    std::uint32_t size() const { return static_cast<std::uint32_t>(mNames.size()); }
    const String& getMaterialName(std::uint32_t index) const { return mNames[index]; }
    std::uint32_t getFlags(std::uint32_t index) const { return index < mFlags.size() ? mFlags[index] : 0u; }
    void setFlags(std::uint32_t index, std::uint32_t flags)
    {
        if (index < mFlags.size())
            mFlags[index] = flags;
    }
    /// The material instance of a material, null when none is mapped.
    BaseMatInstance* getMaterialInst(std::uint32_t index) const
    {
        return index < mMatInstList.size() ? mMatInstList[index] : nullptr;
    }

    /// Reads the record of a shape file of the given version; false on a
    /// bad record (what was read stays).
    [[nodiscard]] bool read(Stream& stream, std::int32_t version);
    bool write(Stream& stream) const;
    bool operator==(const TSMaterialList& other) const;

    std::vector<String> mNames;
    std::vector<std::uint32_t> mFlags;
    std::vector<std::int32_t> mReflectanceMaps;
    std::vector<std::int32_t> mBumpMaps;
    std::vector<std::int32_t> mDetailMaps;
    std::vector<float> mDetailScales;
    std::vector<float> mReflectionAmounts;
    /// Parallel to the names once materials are mapped; not owned here.
    std::vector<BaseMatInstance*> mMatInstList;

private:
    /// Gives every array the length of the names, with default values.
    void padToNames();
};

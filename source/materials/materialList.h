// MaterialList: the ordered material names of a shape or terrain file and
// one material instance per name. Mapping turns a name into an instance of
// the material mapped to it, of a material made on the fly from a texture
// of that name, or of the warning material; initialising builds the
// instances for a vertex format.
//
// Stream form (little-endian): U8 version 1, U32 count, then each name as a
// length byte and that many bytes. An older text form - one name per line,
// up to an empty line or the end - is read when the first byte is neither 0
// nor 1.
//
// Contract: main thread only. The list owns its instances. Every failure
// leaves a usable slot (the warning instance) or, when there is no
// "WarningMaterial", a null slot that callers skip.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "shadergen/featureSet.h"

class BaseMatInstance;
class GFXVertexLayout;
class Stream;

class MaterialList
{
public:
    MaterialList() = default;
    /// Copies the names and makes new, uninitialised instances of the other
    /// list's materials; the lookup path is not copied.
    MaterialList(const MaterialList& other);
    MaterialList& operator=(const MaterialList&) = delete;
    virtual ~MaterialList();

    /// Frees the instances and clears the names.
    virtual void clearMaterials();
    virtual void mapMaterial(std::uint32_t index);

    std::uint32_t addMaterialName(const String& name);
    const String& getMaterialName(std::uint32_t index) const { return mNames[index]; }
    /// Null for an unmapped slot or an index beyond the list.
    BaseMatInstance* getMaterialInst(std::uint32_t index) const
    {
        return index < mInstances.size() ? mInstances[index] : nullptr;
    }
    std::uint32_t getMaterialCount() const { return static_cast<std::uint32_t>(mNames.size()); }
    /// Puts an instance (owned by the list from now) in the slot; the old
    /// one is deleted unless another slot shares it. Nothing beyond the list.
    void setMaterialInst(std::uint32_t index, BaseMatInstance* instance);
    void setLookupPath(const String& folder) { mLookupPath = folder; }
    const String& getLookupPath() const { return mLookupPath; }

    void mapMaterials();
    void initMatInstance(std::uint32_t index, const MaterialFeatureSet& features,
                         const GFXVertexLayout* vertexFormat);
    void initMatInstances(const MaterialFeatureSet& features, const GFXVertexLayout* vertexFormat);

    /// Clears first; false on a bad or cut stream (the names read so far stay).
    [[nodiscard]] bool read(Stream& stream);
    bool write(Stream& stream) const;

protected:
    /// Deletes every instance once, however many slots share it.
    void freeInstances();
    /// Where a texture of that name is looked for: beside the lookup path,
    /// or the bare name without one.
    String texturePath(const String& name) const;

    std::vector<BaseMatInstance*> mInstances;
    String mLookupPath;
    std::vector<String> mNames;

private:
    void initSlot(std::uint32_t index, const MaterialFeatureSet& features,
                  const GFXVertexLayout* vertexFormat);
    bool readText(Stream& stream, std::uint8_t first);
    /// Keeps the part after the last '/' or '\'.
    void addReadName(const char* name);
};

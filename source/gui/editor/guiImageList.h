// GuiImageList: textures loaded from image files, each under a unique id.
// Despite its name a plain simulation object: it draws nothing. Ids start at
// 1 and are never given twice until clear; removing one keeps the others'.
//
// Contract: main thread only. The list owns its entries and their texture
// references.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/simObject.h"
#include "core/strings/stringTable.h"
#include "gfx/gfxTextureObject.h"

class GuiImageList : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<GuiImageList> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { Parent::registerFields(); }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    ~GuiImageList() override;

    /// The new entry's id, or -1 for an empty path or an image that does not
    /// load (no id is used up then).
    std::int32_t Insert(const char* path);
    /// The path of the entry with that id, or "".
    const char* getImage(std::int32_t id) const;
    /// The id of the first entry whose path equals path ignoring case, or -1.
    std::int32_t getIndex(const char* path) const;
    bool remove(std::int32_t id);
    std::int32_t count() const { return static_cast<std::int32_t>(mEntries.size()); }
    bool clear();

private:
    struct ImageEntry
    {
        InternedString path;
        GFXTexHandle texture;
        std::int32_t id = 0;
    };

    /// The position of the entry with that id, or -1.
    std::int32_t indexOfId(std::int32_t id) const;
    void removeEntry(std::size_t position);

    std::vector<ImageEntry*> mEntries;
    std::int32_t mLastId = 0;
};

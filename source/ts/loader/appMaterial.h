// AppMaterial: one material of a source scene. Meshes name materials by
// their position in AppMesh::materialTable, which becomes the shape's
// material list in the same order.
#pragma once

#include <cstdint>

#include "core/util/str.h"

class AppMaterial
{
public:
    AppMaterial() = default;
    AppMaterial(const AppMaterial&) = delete;
    AppMaterial& operator=(const AppMaterial&) = delete;

    virtual ~AppMaterial() = default;
    virtual String getName() { return String("unnamed"); }
    /// Material list flags (TSMaterialList).
    virtual std::uint32_t getFlags() { return flags; }
    virtual float getReflectance() { return reflectance; }

    std::uint32_t flags = 0;
    float reflectance = 1.0f;
};

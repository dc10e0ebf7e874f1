// Cubemaps as the device binds them; the faces and their loading join this
// class as the cubemap system is built.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxResource.h"

class GFXCubemap : public StrongRefBase, public GFXResource
{
public:
    /// Binds the cubemap to a sampler stage of the device.
    virtual void setToTexUnit(std::uint32_t stage) = 0;
    virtual std::uint32_t getSize() const = 0;
    virtual GFXFormat getFormat() const = 0;
    String describeResource() override { return String::format("cubemap size: %u", getSize()); }
};

using GFXCubemapHandle = StrongRef<GFXCubemap>;

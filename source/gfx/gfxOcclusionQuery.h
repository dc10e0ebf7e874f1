// Occlusion queries: how many pixels of a drawn test shape passed. Devices
// that cannot query make none.
#pragma once

#include <cstdint>

#include "gfx/gfxResource.h"

class GFXOcclusionQuery : public GFXResource
{
public:
    enum OcclusionQueryStatus
    {
        Unset = 0,
        Waiting,
        Error,
        Occluded,
        NotOccluded,
    };
    /// False when the query could not start.
    virtual bool begin() = 0;
    virtual void end() = 0;
    virtual OcclusionQueryStatus getStatus(bool block, std::uint32_t* data = nullptr) = 0;
};

// Fences: markers the CPU places in the device's stream of work and can
// wait on, so that it never runs too far ahead of the GPU.
#pragma once

#include "gfx/gfxResource.h"

class GFXFence : public GFXResource
{
public:
    enum FenceStatus
    {
        /// Nothing placed yet.
        NotPlaced = 0,
        /// Placed, not yet passed.
        Pending = 1,
        Passed = 2,
        /// Cannot be polled; use waitForFence.
        NotQueryable = 3,
    };

    explicit GFXFence(GFXDevice* device) : mDevice(device) {}

    /// Inserts the marker after all work submitted so far.
    virtual void placeFence() = 0;
    virtual FenceStatus getFenceStatus() const = 0;
    /// Returns once the device has passed the marker.
    virtual void waitForFence() = 0;

protected:
    GFXDevice* mDevice;
};

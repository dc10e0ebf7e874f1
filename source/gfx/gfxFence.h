// Fences: markers the CPU places in the device's stream of work and can
// wait on, so that it never runs too far ahead of the GPU.
#pragma once

#include "gfx/gfxResource.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTarget.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureObject.h"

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

/// The fence of devices without event queries: it draws a triangle into a
/// tiny target texture and waits by locking that texture, which makes the
/// device finish everything up to the triangle.
class GFXGeneralFence : public GFXFence
{
public:
    explicit GFXGeneralFence(GFXDevice* device) : GFXFence(device) {}
    ~GFXGeneralFence() override;

    /// Initialises on first use; draws nothing while the texture or the
    /// target cannot be made (the next call tries again).
    void placeFence() override;
    FenceStatus getFenceStatus() const override { return NotQueryable; }
    void waitForFence() override;
    void releaseForReset() override;
    void resurrect() override;
    String describeResource() override { return String(); }

    bool isInitialized() const { return mInitialized; }

private:
    void _init();
    void _onTextureEvent(GFXTextureManager::GFXTexCallbackCode code);
    void makeTexture();

    bool mInitialized = false;
    bool mListening = false;
    StrongRef<GFXTextureTarget> mRenderTarget;
    GFXTexHandle mRTTexHandle;
    GFXStateBlockRef mStateBlock;
};

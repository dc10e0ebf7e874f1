// A window's back buffer as a Direct3D 9 render target. The first window
// target creates the Direct3D device and uses its swap chain 0; later ones
// get additional swap chains of their own.
//
// Contract: main thread only; the device outlives its targets. A target
// without a swap chain (a second window while another is full screen, or
// after a failed creation) draws nowhere and refuses to present.
#pragma once

#include <cstdint>

#include "gfx/gfxEnums.h"
#include "gfx/gfxTarget.h"
#include "shim/d3d9/d3d9.h"

class GFXPCD3D9Device;
class PlatformWindow;

class GFXPCD3D9WindowTarget : public GFXWindowTarget
{
public:
    /// Creates the device for the first window, else a swap chain; linked
    /// to the device.
    GFXPCD3D9WindowTarget(PlatformWindow* window, GFXPCD3D9Device* device);
    ~GFXPCD3D9WindowTarget() override;

    /// The resolution of the window's current video mode.
    Point2I getSize() override;
    GFXFormat getFormat() const override;
    /// The back buffer, scaled, into a render-target texture of this device.
    void resolveTo(GFXTextureObject* texture) override;
    void activate() override;
    /// False without a swap chain or when Present fails.
    bool present() override;
    /// Resets the device or remakes the swap chain unless the mode matches.
    void resetForWindow() override;
    void releaseForReset() override;
    void resurrect() override;

    bool isImplicit() const { return mImplicit; }
    IDirect3DSwapChain9* getSwapChain() const { return mSwapChain; }
    IDirect3DSurface9* getBackBuffer() const { return mBackBuffer; }
    const D3DPRESENT_PARAMETERS& getPresentParams() const { return mPresentParams; }

private:
    void releaseSurfaces();
    void takeImplicitSurfaces();
    void createAdditionalSwapChain();
    void fillPresentParams();

    PlatformWindow* mWindow;
    GFXPCD3D9Device* mDevice;
    IDirect3DSwapChain9* mSwapChain = nullptr;
    IDirect3DSurface9* mDepthStencil = nullptr;
    IDirect3DSurface9* mBackBuffer = nullptr;
    D3DPRESENT_PARAMETERS mPresentParams{};
    Point2I mSize;
    bool mImplicit = true;
};

class GFXD3D9Cubemap;

/// Renders into texture levels and cube faces: a depth-stencil slot and up
/// to four bound colour outputs.
class GFXPCD3D9TextureTarget : public GFXTextureTarget
{
public:
    /// Slots: depth-stencil 0, colour 0 to 4 as 1 to 5; colour 4 is never bound.
    static constexpr std::uint32_t SlotCount = 6;
    static constexpr std::uint32_t MaxBoundColors = 4;

    explicit GFXPCD3D9TextureTarget(GFXPCD3D9Device* device);
    ~GFXPCD3D9TextureTarget() override;

    /// Null detaches the slot.
    void attachTexture(RenderSlot slot, GFXTextureObject* texture, std::uint32_t mipLevel = 0) override;
    /// A face of a cube texture at a mip level into a colour slot.
    void attachCubeFace(RenderSlot slot, GFXD3D9Cubemap* cubemap, std::uint32_t face,
                        std::uint32_t mipLevel = 0);
    /// The same for a cubemap of this device; others are ignored.
    void attachCubeFace(RenderSlot slot, GFXCubemap* cubemap, std::uint32_t face,
                        std::uint32_t mipLevel = 0) override;
    Point2I getSize() override { return mSize; }
    GFXFormat getFormat() const override { return mFormat; }
    /// Colour 0, scaled, into a render-target texture of this device.
    void resolveTo(GFXTextureObject* texture) override;
    void activate() override;
    bool hasChangedSinceActivation() override { return mChangeCount != mActivatedCount; }
    /// Copies every multisampled slot into its texture.
    void resolve() override;
    /// Owners attach again after a reset.
    void releaseForReset() override;
    void resurrect() override {}

    IDirect3DSurface9* getSlotSurface(std::uint32_t slot) const
    {
        return slot < SlotCount ? mSurfaces[slot] : nullptr;
    }

private:
    void detach(std::uint32_t slot);
    void takeColor0Description();

    GFXPCD3D9Device* mDevice;
    IDirect3DSurface9* mSurfaces[SlotCount] = {};
    GFXTextureObject* mResolveTextures[SlotCount] = {};
    Point2I mSize{0, 0};
    GFXFormat mFormat = GFXFormatR8G8B8A8;
    std::uint32_t mChangeCount = 0;
    std::uint32_t mActivatedCount = 0;
};

/*
 * Gives the Direct3D 9 device its two kinds of render target: a window's swap chain with its depth
 * buffer, and a set of texture or cube surfaces drawn into off screen. A window target made while
 * no Direct3D device exists creates the device and borrows swap chain 0; a later one builds its
 * own swap chain. Both kinds hold a counted reference to each surface they keep, bind those
 * surfaces in activate(), and copy the result into textures through StretchRect. The references
 * must be dropped before a device reset: a window target can fetch or rebuild its surfaces in
 * resurrect(), while a texture target forgets its attachments.
 */
#include "gfx/D3D9/gfxPCD3D9Target.h"

#include <algorithm>

#include "gfx/D3D9/gfxD3D9Cubemap.h"
#include "gfx/D3D9/gfxD3D9EnumTranslate.h"
#include "gfx/D3D9/gfxD3D9Failure.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/D3D9/gfxPCD3D9Device.h"
#include "gfx/gfxFrameRead.h"
#include "platform/platformAssert.h"
#include "windowmanager/platformWindow.h"

namespace
{
// Clearing the pointer makes a second release harmless, and lets the window target use null as the
// sign that a surface has to be fetched again.
template <typename T>
void releaseTargetObject(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

/// Copies a whole surface into level 0 of a texture, unfiltered; a refused
/// level or copy is the device's failure report with the target's message.
/// A texture of another device, or one without a 2D texture, takes nothing.
void stretchIntoTexture(IDirect3DDevice9* d3d, IDirect3DSurface9* source, GFXTextureObject* texture,
                        const char* levelFailed, const char* copyFailed)
{
    auto* d3dTexture = dynamic_cast<GFXD3D9TextureObject*>(texture);
    IDirect3DTexture9* target = d3dTexture ? d3dTexture->get2DTex() : nullptr;
    if (!d3d || !source || !target)
        return;
    // Draws still waiting in the batch have to reach the device first, or the copy would miss
    // them.
    if (GFXDevice* device = GFXDevice::get())
        device->flushDrawBatch();
    IDirect3DSurface9* level = nullptr;
    if (!D3D9Assert(target->GetSurfaceLevel(0, &level), levelFailed) || !level)
        return;
    D3D9Assert(d3d->StretchRect(source, nullptr, level, nullptr, D3DTEXF_NONE), copyFailed);
    // GetSurfaceLevel handed out its own reference, which is given back here; the texture keeps
    // the level alive.
    level->Release();
}
} // namespace

GFXPCD3D9WindowTarget::GFXPCD3D9WindowTarget(PlatformWindow* window, GFXPCD3D9Device* device)
    : mWindow(window), mDevice(device), mSize(window ? window->getClientSize() : Point2I(0, 0))
{
    fillPresentParams();
    if (mDevice->getDevice())
    {
        // Set before the swap chain is created, because fillPresentParams() reads it to refuse
        // full screen for a window that does not own swap chain 0.
        mImplicit = false;
        createAdditionalSwapChain();
    }
    else
    {
        mDevice->initDevice(window ? window->currentVideoMode() : GFXVideoMode(), window);
        mImplicit = true;
        // The device's own parameters replace the ones computed above, so size, format and
        // multisampling describe the swap chain that was really created.
        mPresentParams = mDevice->getPresentParams();
        takeImplicitSurfaces();
    }
    linkToDevice(mDevice);
}

GFXPCD3D9WindowTarget::~GFXPCD3D9WindowTarget()
{
    releaseSurfaces();
}

void GFXPCD3D9WindowTarget::releaseSurfaces()
{
    releaseTargetObject(mSwapChain);
    releaseTargetObject(mDepthStencil);
    releaseTargetObject(mBackBuffer);
}

void GFXPCD3D9WindowTarget::fillPresentParams()
{
    // Only the window that owns the device's own swap chain can be full
    // screen. Both checks hold in every build: the window's mode and handle
    // come from the window system and the player's settings.
    QUENOR_ASSERT_ISV(mImplicit || !mWindow || !mWindow->currentVideoMode().fullScreen,
                      "GFXPCD3D9WindowTarget::initPresentationParams - Cannot go fullscreen with secondary "
                      "window!");
    HWND handle = mWindow ? mWindow->getNativeHandle(1) : nullptr;
    QUENOR_ASSERT_ISV(handle, "GFXPCD3D9WindowTarget::initPresentationParams() - no HWND");
    mPresentParams =
        mDevice->setupPresentParams(mWindow ? mWindow->currentVideoMode() : GFXVideoMode(), handle);
}

// Each Get call adds a reference, so only null members are filled; calling this again while the
// surfaces are held leaks nothing. The swap chain must come first, since the back buffer is read
// from it.
void GFXPCD3D9WindowTarget::takeImplicitSurfaces()
{
    IDirect3DDevice9* d3d = mDevice->getDevice();
    if (!d3d)
        return;
    if (!mSwapChain)
        D3D9Assert(d3d->GetSwapChain(0, &mSwapChain), "GFXPCD3D9WindowTarget - couldn't get the swap chain");
    if (!mDepthStencil)
        D3D9Assert(d3d->GetDepthStencilSurface(&mDepthStencil),
                   "GFXPCD3D9WindowTarget - couldn't get the depth-stencil surface");
    if (!mBackBuffer && mSwapChain)
        D3D9Assert(mSwapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &mBackBuffer),
                   "GFXPCD3D9WindowTarget - couldn't get the back buffer");
}

void GFXPCD3D9WindowTarget::createAdditionalSwapChain()
{
    // The old chain and its surfaces go first, so every early return below leaves the target empty
    // rather than half replaced.
    releaseSurfaces();
    auto* active = dynamic_cast<GFXPCD3D9WindowTarget*>(mDevice->getActiveRenderTarget());
    // While the active target is a full-screen window, no additional chain is made. The target
    // then stays without surfaces: activate() does nothing, present() returns false, and
    // resurrect() tries again because mSwapChain is null.
    if (active && active->mWindow && active->mWindow->isFullscreen())
        return;
    fillPresentParams();
    IDirect3DDevice9* d3d = mDevice->getDevice();
    if (!D3D9Assert(d3d->CreateAdditionalSwapChain(&mPresentParams, &mSwapChain),
                    "GFXPCD3D9WindowTarget::createAdditionalSwapChain - couldn't reallocate additional swap "
                    "chain!"))
    {
        mSwapChain = nullptr;
        return;
    }
    // The depth surface copies the back buffer's size and multisample settings because Direct3D 9
    // needs the two to match in multisampling, and the depth surface to be no smaller. The size is
    // read after the chain is created, as that call may fill in a width or height that was zero.
    D3D9Assert(d3d->CreateDepthStencilSurface(mPresentParams.BackBufferWidth, mPresentParams.BackBufferHeight,
                                              D3DFMT_D24S8, mPresentParams.MultiSampleType,
                                              mPresentParams.MultiSampleQuality, 0, &mDepthStencil, nullptr),
               "GFXPCD3D9WindowTarget::createAdditionalSwapChain: Unable to create stencil/depth surface");
    D3D9Assert(mSwapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &mBackBuffer),
               "GFXPCD3D9WindowTarget::createAdditionalSwapChain: Unable to get backbuffer!");
}

// With a window, the answer is the resolution of its current mode, which can differ from the swap
// chain until resetForWindow() has run. The stored size serves only a target without a window.
Point2I GFXPCD3D9WindowTarget::getSize()
{
    return mWindow ? mWindow->currentVideoMode().resolution : mSize;
}

GFXFormat GFXPCD3D9WindowTarget::getFormat() const
{
    return GFXD3D9ReverseTextureFormat(mPresentParams.BackBufferFormat);
}

void GFXPCD3D9WindowTarget::resolveTo(GFXTextureObject* texture)
{
    stretchIntoTexture(mDevice->getDevice(), mBackBuffer, texture,
                       "GFXPCD3D9WindowTarget::resolveTo() - GetSurfaceLevel failed!",
                       "GFXPCD3D9WindowTarget::resolveTo() - StretchRect failed!");
}

void GFXPCD3D9WindowTarget::activate()
{
    IDirect3DDevice9* d3d = mDevice->getDevice();
    // Without a back buffer there is nothing to draw into; setting null as
    // target 0 would be an invalid call.
    if (!d3d || !mBackBuffer)
        return;
    D3D9Assert(d3d->SetRenderTarget(0, mBackBuffer),
               "GFXPCD3D9WindowTarget::activate() - Failed to set backbuffer target!");
    // A null depth surface is valid here and turns depth-stencil off for this target.
    D3D9Assert(d3d->SetDepthStencilSurface(mDepthStencil),
               "GFXPCD3D9WindowTarget::activate() - Failed to set depthstencil target!");
    D3DPRESENT_PARAMETERS params{};
    if (mSwapChain && SUCCEEDED(mSwapChain->GetPresentParameters(&params)))
        mSize = Point2I(static_cast<std::int32_t>(params.BackBufferWidth),
                        static_cast<std::int32_t>(params.BackBufferHeight));
}

// True only for S_OK. A missing swap chain, a lost device and any other success code all give
// false.
bool GFXPCD3D9WindowTarget::present()
{
    if (!mSwapChain)
        return false;
    if (GFXDevice* device = GFXDevice::get())
        device->flushDrawBatch();
    const DWORD flags = GFXFrameRead::held() ? D3DPRESENT_KEEPBACKBUFFER : 0;
    return mSwapChain->Present(nullptr, nullptr, nullptr, nullptr, flags) == S_OK;
}

// Brings the swap chain in line with the window's mode, and returns early when nothing differs
// because a reset is costly. A failed parameter query leaves the zeroed structure, whose 0 by 0
// size does not match a real mode, so the rebuild goes ahead.
void GFXPCD3D9WindowTarget::resetForWindow()
{
    const GFXVideoMode mode = mWindow ? mWindow->currentVideoMode() : GFXVideoMode();
    if (mSwapChain)
    {
        D3DPRESENT_PARAMETERS current{};
        mSwapChain->GetPresentParameters(&current);
        const Point2I size = getSize();
        // Engine levels start at 1 where Direct3D qualities start at 0: quality 3 compares as
        // level 4, and no multisampling as level 0.
        const std::uint32_t antialias =
            current.MultiSampleType == D3DMULTISAMPLE_NONE ? 0 : current.MultiSampleQuality + 1;
        if (static_cast<std::int32_t>(current.BackBufferWidth) == size.x &&
            static_cast<std::int32_t>(current.BackBufferHeight) == size.y &&
            (current.Windowed != 0) == !mode.fullScreen && antialias == mode.antialiasLevel)
            return;
    }
    // Swap chain 0 belongs to the device and changes only through a full device reset, which
    // affects every other resource too. An additional chain can be replaced alone.
    if (mImplicit)
    {
        fillPresentParams();
        mDevice->reset(mPresentParams);
    }
    else
        createAdditionalSwapChain();
    mSize = Point2I(static_cast<std::int32_t>(mPresentParams.BackBufferWidth),
                    static_cast<std::int32_t>(mPresentParams.BackBufferHeight));
}

// Direct3D 9 refuses a reset while references to the back buffer, the depth surface or an
// additional swap chain are still held.
void GFXPCD3D9WindowTarget::releaseForReset()
{
    releaseSurfaces();
}

// Safe to call when nothing was released: the implicit path fills only null members, and the other
// path runs only without a swap chain.
void GFXPCD3D9WindowTarget::resurrect()
{
    if (mImplicit)
        takeImplicitSurfaces();
    else if (!mSwapChain)
        createAdditionalSwapChain();
}

GFXPCD3D9TextureTarget::GFXPCD3D9TextureTarget(GFXPCD3D9Device* device) : mDevice(device)
{
    linkToDevice(mDevice);
}

GFXPCD3D9TextureTarget::~GFXPCD3D9TextureTarget()
{
    for (std::uint32_t slot = 0; slot < SlotCount; ++slot)
        detach(slot);
}

// Empties one slot and is the single place where a slot's reference is dropped. For Color0 the
// size and format also fall back to 0 by 0 and R8G8B8A8, so they never describe a surface that is
// gone.
void GFXPCD3D9TextureTarget::detach(std::uint32_t slot)
{
    releaseTargetObject(mSurfaces[slot]);
    mResolveTextures[slot] = nullptr;
    if (slot == Color0)
    {
        mSize = Point2I(0, 0);
        mFormat = GFXFormatR8G8B8A8;
    }
}

// Reads the surface rather than the texture, so an attached mip reports its own size: level 2 of a
// 256 by 256 texture gives 64 by 64. On failure the defaults set by detach() stay.
void GFXPCD3D9TextureTarget::takeColor0Description()
{
    D3DSURFACE_DESC desc{};
    if (mSurfaces[Color0] && SUCCEEDED(mSurfaces[Color0]->GetDesc(&desc)))
    {
        mSize = Point2I(static_cast<std::int32_t>(desc.Width), static_cast<std::int32_t>(desc.Height));
        mFormat = GFXD3D9ReverseTextureFormat(desc.Format);
    }
}

void GFXPCD3D9TextureTarget::attachTexture(RenderSlot slot, GFXTextureObject* texture, std::uint32_t mipLevel)
{
    const auto index = static_cast<std::uint32_t>(slot);
    if (index >= SlotCount)
        return;
    // activate() copies this count, so a difference between the two means the attachments changed
    // since the target was last bound. It rises even when the new texture is null, because the
    // slot is emptied.
    ++mChangeCount;
    detach(index);
    // The marker is recognised by its address alone and must be tested before the cast below.
    if (index == DepthStencil && texture && texture == defaultDepthStencilMarker())
    {
        // The window's own depth buffer, shared with the back buffer.
        if ((mSurfaces[index] = mDevice->getDepthStencilSurface()))
            mSurfaces[index]->AddRef();
        return;
    }
    auto* d3dTexture = dynamic_cast<GFXD3D9TextureObject*>(texture);
    if (!d3dTexture)
        return;

    if (index == DepthStencil)
    {
        // The added reference balances the release in detach(). The mip level plays no part for
        // depth.
        if ((mSurfaces[index] = d3dTexture->getSurface()))
            mSurfaces[index]->AddRef();
        return;
    }
    if (IDirect3DSurface9* own = d3dTexture->getSurface())
    {
        // A multisampled target renders into its own surface and is copied
        // into the texture on resolve.
        own->AddRef();
        mSurfaces[index] = own;
        mResolveTextures[index] = texture;
    }
    else if (IDirect3DTexture9* level = d3dTexture->get2DTex())
    {
        // GetSurfaceLevel already returns a counted reference, so no AddRef follows. Drawing goes
        // straight into the texture, and the empty resolve entry makes resolve() skip this slot.
        if (!D3D9Assert(level->GetSurfaceLevel(mipLevel, &mSurfaces[index]),
                        "GFXPCD3D9TextureTarget::attachTexture - could not get surface level for the passed "
                        "texture!"))
            mSurfaces[index] = nullptr;
    }
    if (index == Color0)
        takeColor0Description();
}

// Cube faces go to colour slots only; a depth or out-of-range slot is refused with the old
// attachment untouched. A null cubemap or a bad face index still empties the slot.
void GFXPCD3D9TextureTarget::attachCubeFace(RenderSlot slot, GFXD3D9Cubemap* cubemap, std::uint32_t face,
                                            std::uint32_t mipLevel)
{
    const auto index = static_cast<std::uint32_t>(slot);
    if (index >= SlotCount || index == DepthStencil)
        return;
    ++mChangeCount;
    detach(index);
    IDirect3DCubeTexture9* cube = cubemap ? cubemap->getCubeTexture() : nullptr;
    if (!cube || face >= GFXCubemap::FaceCount)
        return;
    if (!D3D9Assert(
            cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), mipLevel, &mSurfaces[index]),
            "GFXD3DTextureTarget::attachTexture - could not get surface level for the passed texture!"))
        mSurfaces[index] = nullptr;
    if (index == Color0)
        takeColor0Description();
}

// A cubemap of another back end casts to null, and so detaches the slot.
void GFXPCD3D9TextureTarget::attachCubeFace(RenderSlot slot, GFXCubemap* cubemap, std::uint32_t face,
                                            std::uint32_t mipLevel)
{
    attachCubeFace(slot, dynamic_cast<GFXD3D9Cubemap*>(cubemap), face, mipLevel);
}

void GFXPCD3D9TextureTarget::activate()
{
    mActivatedCount = mChangeCount;
    IDirect3DDevice9* d3d = mDevice->getDevice();
    if (!d3d)
        return;
    const std::uint32_t outputs = std::min(mDevice->renderTargetCount(), MaxBoundColors);
    // Clears surfaces left by the previous target, which would otherwise stay bound on outputs
    // this one does not use. With four outputs and two colours attached, 1 to 3 are cleared and
    // then 0 and 1 are set. Output 0 is left out because Direct3D 9 does not accept null there.
    for (std::uint32_t output = 1; output < outputs; ++output)
        D3D9Assert(
            d3d->SetRenderTarget(output, nullptr),
            String::format("GFXPCD3D9TextureTarget::activate() - failed to clear texture target %u!", output)
                .c_str());
    for (std::uint32_t output = 0; output < outputs; ++output)
        if (IDirect3DSurface9* surface = mSurfaces[Color0 + output])
            D3D9Assert(
                d3d->SetRenderTarget(output, surface),
                String::format(
                    "GFXPCD3D9TextureTarget::activate() - failed to set slot %u for texture target!", output)
                    .c_str());
    D3D9Assert(d3d->SetDepthStencilSurface(mSurfaces[DepthStencil]),
               "GFXPCD3D9TextureTarget::activate() - failed to set depthstencil target!");
}

// Copies each slot that draws into a separate surface back into level 0 of its texture; until then
// the texture lacks the new image. Slots without a resolve texture are passed over, and one failed
// copy does not stop the rest.
void GFXPCD3D9TextureTarget::resolve()
{
    mDevice->flushDrawBatch();
    IDirect3DDevice9* d3d = mDevice->getDevice();
    if (!d3d)
        return;
    for (std::uint32_t slot = 0; slot < SlotCount; ++slot)
    {
        auto* texture = dynamic_cast<GFXD3D9TextureObject*>(mResolveTextures[slot]);
        IDirect3DTexture9* target = texture ? texture->get2DTex() : nullptr;
        if (!target || !mSurfaces[slot])
            continue;
        IDirect3DSurface9* level = nullptr;
        if (!D3D9Assert(target->GetSurfaceLevel(0, &level),
                        "GFXPCD3D9TextureTarget::resolve() - GetSurfaceLevel failed!"))
            continue;
        D3D9Assert(d3d->StretchRect(mSurfaces[slot], nullptr, level, nullptr, D3DTEXF_NONE),
                   "GFXPCD3D9TextureTarget::resolve() - StretchRect failed!");
        level->Release();
    }
}

// Copies Color0 alone, whether or not that slot has a resolve texture; an empty slot copies
// nothing.
void GFXPCD3D9TextureTarget::resolveTo(GFXTextureObject* texture)
{
    stretchIntoTexture(mDevice->getDevice(), mSurfaces[Color0], texture,
                       "GFXPCD3D9TextureTarget::resolveTo() - GetSurfaceLevel failed!",
                       "GFXPCD3D9TextureTarget::resolveTo() - StretchRect failed!");
}

// Nothing is remembered for after the reset: surfaces and resolve textures are both dropped. The
// raised count marks the last activation as out of date.
void GFXPCD3D9TextureTarget::releaseForReset()
{
    for (std::uint32_t slot = 0; slot < SlotCount; ++slot)
    {
        ++mChangeCount;
        detach(slot);
    }
}

// The three-slot back buffer read of VideoFrameGrabberD3D9.
#include "gfx/D3D9/videoFrameGrabberD3D9.h"

#include <memory>

#include "gfx/D3D9/gfxD3D9Device.h"
#include "gfx/D3D9/gfxD3D9Failure.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureProfile.h"

namespace
{
/// Level 0 of the texture, owned by the caller; null without one.
IDirect3DSurface9* grabberSurfaceOf(const GFXTexHandle& texture)
{
    IDirect3DSurface9* surface = nullptr;
    auto* object = static_cast<GFXD3D9TextureObject*>(texture.getPointer());
    IDirect3DTexture9* d3dTexture = object ? object->get2DTex() : nullptr;
    if (!d3dTexture)
        return nullptr;
    D3D9Assert(d3dTexture->GetSurfaceLevel(0, &surface), "");
    return surface;
}

void releaseGrabberSurface(IDirect3DSurface9* surface)
{
    if (surface)
        surface->Release();
}

IDirect3DDevice9* grabberDevice()
{
    auto* device = dynamic_cast<GFXD3D9Device*>(GFXDevice::get());
    return device ? device->getDevice() : nullptr;
}

using DeviceEventDelegate = GFXDevice::DeviceEventSignal::DelegateSig;
} // namespace

VideoFrameGrabberD3D9::VideoFrameGrabberD3D9()
{
    GFXDevice::getDeviceEventSignal().subscribe(
        DeviceEventDelegate::fromMethod<&VideoFrameGrabberD3D9::onDeviceEvent>(this), 0.5f);
}

VideoFrameGrabberD3D9::~VideoFrameGrabberD3D9()
{
    GFXDevice::getDeviceEventSignal().removeDelegate(
        DeviceEventDelegate::fromMethod<&VideoFrameGrabberD3D9::onDeviceEvent>(this));
    dropTextures();
}

bool VideoFrameGrabberD3D9::onDeviceEvent(GFXDevice::GFXDeviceEventType type)
{
    if (type == GFXDevice::deDestroy)
        dropTextures();
    return true;
}

void VideoFrameGrabberD3D9::captureBackBuffer()
{
    IDirect3DDevice9* d3d = grabberDevice();
    if (!d3d || mResolution.x <= 0 || mResolution.y <= 0)
        return;
    CaptureSlot& slot = mSlots[mCurrent];
    if (slot.videoTex.isNull() || slot.videoTex->getWidth() != mResolution.x ||
        slot.videoTex->getHeight() != mResolution.y)
    {
        slot.videoTex.allocate(
            std::uint32_t(mResolution.x), std::uint32_t(mResolution.y), GFXFormatR8G8B8X8,
            &GFXDefaultRenderTargetProfile,
            String::format("%s() - mVidMemTex (line %d)", "VideoFrameGrabberD3D9::captureBackBuffer", 58));
        if (slot.videoTex.isNull())
            return;
    }

    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) || !backBuffer)
        return;
    IDirect3DSurface9* target = grabberSurfaceOf(slot.videoTex);
    if (target)
        d3d->StretchRect(backBuffer, nullptr, target, nullptr, D3DTEXF_LINEAR);
    releaseGrabberSurface(target);
    backBuffer->Release();
    if (target)
        slot.stage = StageVideoMemory;
}

void VideoFrameGrabberD3D9::produceBitmaps()
{
    for (std::uint32_t index = 0; index < SlotCount; ++index)
    {
        if (index == mCurrent)
            continue;
        CaptureSlot& slot = mSlots[index];
        if (slot.stage == StageVideoMemory)
            copyToSystemMemory(slot);
        else if (slot.stage == StageSystemMemory)
            copyToBitmap(slot);
    }
    mCurrent = (mCurrent + 1) % SlotCount;
}

void VideoFrameGrabberD3D9::copyToSystemMemory(CaptureSlot& slot)
{
    IDirect3DDevice9* d3d = grabberDevice();
    if (!d3d || slot.videoTex.isNull())
        return;
    const std::int32_t width = slot.videoTex->getWidth(), height = slot.videoTex->getHeight();
    if (slot.systemTex.isNull() || slot.systemTex->getWidth() != width ||
        slot.systemTex->getHeight() != height)
    {
        slot.systemTex.allocate(
            std::uint32_t(width), std::uint32_t(height), GFXFormatR8G8B8X8, &GFXSystemMemProfile,
            String::format("%s() - tex (line %d)", "VideoFrameGrabberD3D9::copyToSystemMemory", 126));
        if (slot.systemTex.isNull())
            return;
    }
    IDirect3DSurface9* source = grabberSurfaceOf(slot.videoTex);
    IDirect3DSurface9* destination = grabberSurfaceOf(slot.systemTex);
    if (source && destination)
        d3d->GetRenderTargetData(source, destination);
    releaseGrabberSurface(source);
    releaseGrabberSurface(destination);
    slot.stage = StageSystemMemory;
}

void VideoFrameGrabberD3D9::copyToBitmap(CaptureSlot& slot)
{
    IDirect3DSurface9* surface = grabberSurfaceOf(slot.systemTex);
    if (!surface)
    {
        slot.stage = StageEmpty;
        return;
    }
    const auto width = std::uint32_t(slot.systemTex->getWidth());
    const auto height = std::uint32_t(slot.systemTex->getHeight());
    D3DLOCKED_RECT locked{};
    // A failed lock loses this frame instead of reading nothing as pixels.
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)) || !locked.pBits)
    {
        surface->Release();
        slot.stage = StageEmpty;
        return;
    }
    auto bitmap = std::make_unique<GBitmap>();
    if (bitmap->allocate(width, height, false, GFXFormatR8G8B8))
    {
        bitmap->setHasTransparency(false);
        const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
        std::uint8_t* pixel = bitmap->getBits();
        for (std::uint32_t y = 0; y < height; ++y)
        {
            const std::uint8_t* row = bits + std::size_t(y) * std::size_t(locked.Pitch);
            for (std::uint32_t x = 0; x < width; ++x, pixel += 3)
            {
                const std::uint8_t* v = row + std::size_t(x) * 4;
                // Little-endian 0xXXRRGGBB.
                pixel[0] = v[2];
                pixel[1] = v[1];
                pixel[2] = v[0];
            }
        }
        mBitmaps.push_back(bitmap.release());
    }
    surface->UnlockRect();
    surface->Release();
    slot.stage = StageEmpty;
}

void VideoFrameGrabberD3D9::dropTextures()
{
    for (CaptureSlot& slot : mSlots)
    {
        slot.systemTex = nullptr;
        slot.videoTex = nullptr;
        slot.stage = StageEmpty;
    }
}

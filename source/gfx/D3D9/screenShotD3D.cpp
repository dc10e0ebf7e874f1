// The back buffer read of ScreenShotD3D.
#include "gfx/D3D9/screenShotD3D.h"

#include <memory>

#include "gfx/D3D9/gfxD3D9Device.h"
#include "gfx/D3D9/gfxD3D9Failure.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureProfile.h"

namespace
{
/// Level 0 of the texture; a texture without one is a broken device.
IDirect3DSurface9* screenShotSurfaceOf(const GFXTexHandle& texture)
{
    IDirect3DSurface9* surface = nullptr;
    auto* object = static_cast<GFXD3D9TextureObject*>(texture.getPointer());
    IDirect3DTexture9* d3dTexture = object ? object->get2DTex() : nullptr;
    if (!d3dTexture)
        return nullptr;
    D3D9Assert(d3dTexture->GetSurfaceLevel(0, &surface), "");
    return surface;
}

struct ScreenShotSurface
{
    IDirect3DSurface9* surface = nullptr;
    ScreenShotSurface() = default;
    explicit ScreenShotSurface(IDirect3DSurface9* s) : surface(s) {}
    ScreenShotSurface(const ScreenShotSurface&) = delete;
    ScreenShotSurface& operator=(const ScreenShotSurface&) = delete;
    ~ScreenShotSurface()
    {
        if (surface)
            surface->Release();
    }
};
} // namespace

GBitmap* ScreenShotD3D::_captureBackBuffer()
{
    auto* device = dynamic_cast<GFXD3D9Device*>(GFXDevice::get());
    IDirect3DDevice9* d3d = device ? device->getDevice() : nullptr;
    if (!d3d)
        return nullptr;

    ScreenShotSurface backBuffer;
    if (FAILED(d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer.surface)) || !backBuffer.surface)
        return nullptr;
    D3DSURFACE_DESC desc{};
    if (FAILED(backBuffer.surface->GetDesc(&desc)) || desc.Width == 0 || desc.Height == 0)
        return nullptr;

    GFXTexHandle target, system;
    if (!target.allocate(
            desc.Width, desc.Height, GFXFormatR8G8B8X8, &GFXDefaultRenderTargetProfile,
            String::format("%s() - tex[0] (line %d)", "ScreenShotD3D::_captureBackBuffer", 55)) ||
        !system.allocate(desc.Width, desc.Height, GFXFormatR8G8B8X8, &GFXSystemMemProfile,
                         String::format("%s() - tex[1] (line %d)", "ScreenShotD3D::_captureBackBuffer", 56)))
        return nullptr;
    const ScreenShotSurface targetSurface(screenShotSurfaceOf(target));
    const ScreenShotSurface systemSurface(screenShotSurfaceOf(system));
    if (!targetSurface.surface || !systemSurface.surface)
        return nullptr;

    d3d->StretchRect(backBuffer.surface, nullptr, targetSurface.surface, nullptr, D3DTEXF_NONE);
    d3d->GetRenderTargetData(targetSurface.surface, systemSurface.surface);

    // A failed lock leaves nothing to read.
    D3DLOCKED_RECT locked{};
    if (FAILED(systemSurface.surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)) || !locked.pBits)
        return nullptr;
    auto bitmap = std::make_unique<GBitmap>();
    if (!bitmap->allocate(desc.Width, desc.Height, false, GFXFormatR8G8B8))
    {
        systemSurface.surface->UnlockRect();
        return nullptr;
    }
    bitmap->setHasTransparency(false);
    const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
    for (std::uint32_t y = 0; y < desc.Height; ++y)
    {
        const std::uint8_t* texel = bits + std::size_t(y) * std::size_t(locked.Pitch);
        std::uint8_t* pixel = bitmap->getAddress(0, std::int32_t(y));
        // Texels are blue, green, red and an unused byte.
        for (std::uint32_t x = 0; x < desc.Width; ++x, texel += 4, pixel += 3)
        {
            pixel[0] = texel[2];
            pixel[1] = texel[1];
            pixel[2] = texel[0];
        }
    }
    systemSurface.surface->UnlockRect();
    return bitmap.release();
}

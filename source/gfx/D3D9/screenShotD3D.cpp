// The back buffer read of ScreenShotD3D.
#include "gfx/D3D9/screenShotD3D.h"

#include "gfx/D3D9/gfxD3D9Device.h"
#include "gfx/D3D9/gfxD3D9Failure.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureProfile.h"

// Copies swap chain 0's back buffer into a new bitmap in three steps: StretchRect into a render
// target of the same size, GetRenderTargetData from there into system memory, then a read of that
// surface. The extra target is needed because GetRenderTargetData refuses a multisampled source
// and wants both surfaces in one size and format. Null comes back when there is no Direct3D 9
// device, no back buffer or no texture.
GBitmap* ScreenShotD3D::_captureBackBuffer()
{
    auto* device = dynamic_cast<GFXD3D9Device*>(GFXDevice::get());
    IDirect3DDevice9* d3d = device ? device->getDevice() : nullptr;
    if (!d3d)
        return nullptr;
    // Flushed before the back buffer is fetched, so that draws still batched are in the picture.
    device->flushDrawBatch();

    D3D9SurfaceRef backBuffer;
    if (FAILED(d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.out())) || !backBuffer.get())
        return nullptr;
    D3DSURFACE_DESC desc{};
    if (FAILED(backBuffer.get()->GetDesc(&desc)) || desc.Width == 0 || desc.Height == 0)
        return nullptr;

    GFXTexHandle target, system;
    if (!target.allocate(
            desc.Width, desc.Height, GFXFormatR8G8B8X8, &GFXDefaultRenderTargetProfile,
            String::format("%s() - tex[0] (line %d)", "ScreenShotD3D::_captureBackBuffer", 55)) ||
        !system.allocate(desc.Width, desc.Height, GFXFormatR8G8B8X8, &GFXSystemMemProfile,
                         String::format("%s() - tex[1] (line %d)", "ScreenShotD3D::_captureBackBuffer", 56)))
        return nullptr;
    const D3D9SurfaceRef targetSurface = GFXD3D9TextureObject::topSurfaceOf(target);
    const D3D9SurfaceRef systemSurface = GFXD3D9TextureObject::topSurfaceOf(system);
    if (!targetSurface.get() || !systemSurface.get())
        return nullptr;

    d3d->StretchRect(backBuffer.get(), nullptr, targetSurface.get(), nullptr, D3DTEXF_NONE);
    d3d->GetRenderTargetData(targetSurface.get(), systemSurface.get());
    return GFXD3D9TextureObject::readX8R8G8B8(systemSurface.get(), desc.Width, desc.Height);
}

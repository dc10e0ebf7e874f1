/*
 * Gathers what the platform and the Direct3D 9 caps tell about the graphics card and answers which
 * texture formats it accepts. init() fills the descriptive fields and then hands over to the base
 * class's initShared(), while setupCardCapabilities() turns caps bits and limits into named
 * capabilities. queryFormat() stores nothing and asks Direct3D afresh on each call. These three
 * need a live Direct3D device, reached through mDevice.
 */
#include "gfx/D3D9/gfxD3D9CardProfiler.h"

#include <algorithm>
#include <utility>

#include "gfx/D3D9/gfxD3D9Device.h"
#include "gfx/D3D9/gfxD3D9EnumTranslate.h"
#include "gfx/D3D9/gfxD3D9Failure.h"
#include "gfx/gfxTextureProfile.h"
#include "platform/platformAssert.h"
#include "platform/platformVideoInfo.h"

GFXD3D9CardProfiler::GFXD3D9CardProfiler(GFXD3D9Device* device, IDirect3D9* d3d, std::uint32_t adapterIndex,
                                         std::unique_ptr<PlatformVideoInfo> videoInfo)
    : mDevice(device), mD3D(d3d), mAdapterIndex(adapterIndex), mVideoInfo(std::move(videoInfo))
{
}

GFXD3D9CardProfiler::~GFXD3D9CardProfiler() = default;

const String& GFXD3D9CardProfiler::getRendererString() const
{
    static const String renderer("D3D9");
    return renderer;
}

void GFXD3D9CardProfiler::init()
{
    IDirect3DDevice9* d3d = mDevice ? mDevice->getDevice() : nullptr;
    QUENOR_ASSERT_FATAL(d3d, "GFXD3D9CardProfiler::init() - No D3D9 Device found!");
    if (!d3d)
        return;
    D3DCAPS9 caps{};
    D3D9Assert(d3d->GetDeviceCaps(&caps), "GFXD3D9CardProfiler::init - failed to get device caps!");

    // The adapter ordinal from the caps indexes the platform's list, so both must number the
    // adapters alike. If the list is missing or too short, the card fields keep their earlier
    // values.
    if (mVideoInfo && mVideoInfo->profileAdapters() && caps.AdapterOrdinal < mVideoInfo->getAdapters().size())
    {
        const PlatformVideoInfo::VideoAdapter& adapter = mVideoInfo->getAdapters()[caps.AdapterOrdinal];
        mCardDescription = adapter.description;
        mChipSet = adapter.chipSet;
        mVersionString = adapter.driverVersion;
        // A negative size is raised to 0 first, as casting -1 straight to unsigned would report
        // 4294967295.
        mVideoMemory = static_cast<std::uint32_t>(std::max(0, adapter.vramMB));
    }
    initShared();
}

void GFXD3D9CardProfiler::setupCardCapabilities()
{
    IDirect3DDevice9* d3d = mDevice ? mDevice->getDevice() : nullptr;
    D3DCAPS9 caps{};
    // If the caps cannot be read, no capability is set at all, rather than a row of zeros.
    if (!d3d || FAILED(d3d->GetDeviceCaps(&caps)))
        return;
    setCapability("autoMipMapLevel", (caps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP) ? 1 : 0);
    setCapability("maxTextureWidth", caps.MaxTextureWidth);
    setCapability("maxTextureHeight", caps.MaxTextureHeight);
    // The largest square texture is bounded by the smaller limit: 4096 by 2048 gives 2048.
    setCapability("maxTextureSize", std::min(caps.MaxTextureWidth, caps.MaxTextureHeight));
    setCapability("lerpDetailBlend",
                  (caps.TextureOpCaps & D3DTEXOPCAPS_LERP) && caps.MaxTextureBlendStages > 1 ? 1 : 0);
    setCapability("fourStageDetailBlend", (caps.TextureOpCaps & D3DTEXOPCAPS_SUBTRACT) &&
                                                  (caps.PrimitiveMiscCaps & D3DPMISCCAPS_TSSARGTEMP) &&
                                                  caps.MaxTextureBlendStages > 3
                                              ? 1
                                              : 0);
}

// autoMips goes in as the caller's wish and comes out as the answer. It is only ever changed from
// true to false, and only when the format is accepted.
bool GFXD3D9CardProfiler::queryFormat(GFXFormat format, const GFXTexProfile* profile, bool& autoMips)
{
    // The COUNT check must come first, because the format is used as an index into the translation
    // table right after it.
    if (format >= GFXFormat_COUNT || GFXD3D9TextureFormat[format] == GFXD3D9Unsupported || !mD3D ||
        !mDevice || !mDevice->getDevice())
        return false;
    DWORD usage = 0;
    D3DRESOURCETYPE type = D3DRTYPE_TEXTURE;
    if (profile && profile->isRenderTarget())
        usage = D3DUSAGE_RENDERTARGET;
    else if (profile && profile->isZTarget())
    {
        usage = D3DUSAGE_DEPTHSTENCIL;
        // Depth formats are asked about as plain surfaces, colour targets and ordinary textures as
        // textures.
        type = D3DRTYPE_SURFACE;
    }
    if (autoMips)
        usage |= D3DUSAGE_AUTOGENMIPMAP;

    // CheckDeviceFormat judges a format against the adapter's display format, so the current mode
    // is read first.
    D3DDISPLAYMODE mode{};
    mDevice->getDevice()->GetDisplayMode(0, &mode);
    const D3DFORMAT d3dFormat = GFXD3D9TextureFormat[format];
    if (SUCCEEDED(
            mD3D->CheckDeviceFormat(mAdapterIndex, D3DDEVTYPE_HAL, mode.Format, usage, type, d3dFormat)))
        return true;
    if (!autoMips)
        return false;
    if (SUCCEEDED(mD3D->CheckDeviceFormat(mAdapterIndex, D3DDEVTYPE_HAL, mode.Format,
                                          usage & ~D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE, d3dFormat)))
    {
        autoMips = false;
        return true;
    }
    return false;
}

/*
 * Runs the Windows Direct3D 9 device: it lists the adapters, creates the device for one of them,
 * reads its abilities, and brings it back after it is lost. An adapter entry carries
 * createForAdapter, which makes the object; initDevice then creates the Direct3D device, and most
 * other methods need that to have happened. Each frame enters through beginSceneInternal, which
 * tests the device and calls reset when Direct3D asks for it. Creation and reset share the
 * multisample settings, the present parameters and the default-pool resources, which must be
 * released before a reset and taken again after it.
 */
#include "gfx/D3D9/gfxPCD3D9Device.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "core/strings/unicode.h"
#include "gfx/D3D9/gfxD3D9CardProfiler.h"
#include "gfx/D3D9/gfxD3D9Cubemap.h"
#include "gfx/D3D9/gfxD3D9DefaultStates.h"
#include "gfx/D3D9/gfxD3D9EnumTranslate.h"
#include "gfx/D3D9/gfxD3D9Failure.h"
#include "gfx/D3D9/gfxD3D9QueryFence.h"
#include "gfx/D3D9/gfxD3D9Shader.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "gfx/D3D9/gfxPCD3D9Target.h"
#include "gfx/D3D9/screenShotD3D.h"
#include "gfx/D3D9/videoFrameGrabberD3D9.h"
#include "gfx/gfxInit.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/video/videoCapture.h"
#include "platform/dialogs/platformMessageBox.h"
#include "platform/drmVideoInfo.h"
#include "platform/platformAssert.h"
#include "platform/platformTime.h"
#include "shim/d3d9/dxerr.h"
#include "windowmanager/platformWindow.h"

namespace
{
/// Program start: the Direct3D 9 adapters join the adapter list.
const GFXInit::BackendRegistration gD3D9DeviceRegistration(&GFXPCD3D9Device::listAdapters, 0.5f);

/// The back-buffer formats of the display modes, with their bit depths.
struct D3D9ModeFormat
{
    D3DFORMAT format;
    std::uint32_t bitDepth;
};
// The order here is the order of the mode lists: the 16-bit modes come before the 32-bit ones.
constexpr D3D9ModeFormat D3D9ModeFormats[] = {{D3DFMT_R5G6B5, 16}, {D3DFMT_X8R8G8B8, 32}};

// Turns the packed version into a number that can be compared, the minor part counting as tenths:
// major 1 and minor 4 give 1.4.
float shaderVersion(DWORD version)
{
    return static_cast<float>(D3DSHADER_VERSION_MAJOR(version)) +
           static_cast<float>(D3DSHADER_VERSION_MINOR(version)) * 0.1f;
}

// Direct3D colours are laid out as 0xAARRGGBB: alpha 255, red 16, green 32, blue 48 give
// 0xFF102030. The casts come before the shifts, because an alpha of 128 or more moved up by 24
// would not fit a signed int.
D3DCOLOR packColor(ColorI color)
{
    return (static_cast<D3DCOLOR>(color.alpha) << 24) | (static_cast<D3DCOLOR>(color.red) << 16) |
           (static_cast<D3DCOLOR>(color.green) << 8) | color.blue;
}
} // namespace

// Takes a reference of its own, so the caller still has to release the one it came with.
GFXPCD3D9Device::GFXPCD3D9Device(IDirect3D9* d3d, std::uint32_t adapterIndex)
    : GFXD3D9Device(adapterIndex), mD3D(d3d)
{
    if (mD3D)
        mD3D->AddRef();
}

GFXPCD3D9Device::~GFXPCD3D9Device()
{
    // The capture lets go of the grabber before it goes, and the grabber's
    // textures go before the texture manager.
    if (VideoCapture* capture = VideoCapture::get(); capture && capture->getFrameGrabber() == mFrameGrabber)
        capture->setFrameGrabber(nullptr);
    delete mFrameGrabber;
    mFrameGrabber = nullptr;
    // Resources of the device go before the device itself.
    releaseDefaultPoolResources();
    if (mD3DDevice)
    {
        // The probe's own reference is not counted.
        const ULONG count = mD3DDevice->AddRef() - 1;
        mD3DDevice->Release();
        Con::printLine("Cur. D3DDevice ref count=%d", static_cast<int>(count));
        mD3DDevice->Release();
    }
    mD3DDevice = nullptr;
    // Balances the AddRef of the constructor, after the device made from this object has been let
    // go.
    if (mD3D)
        mD3D->Release();
}

// The caller owns the reference that comes back and must release it. Null means that Direct3D 9
// could not be started.
IDirect3D9* GFXPCD3D9Device::openDirect3D()
{
    // The layer has no 9Ex object: "$pref::Video::preferDirect3D9Ex" always
    // ends on the plain object, as when the 9Ex entry is missing.
    return Direct3DCreate9(D3D_SDK_VERSION);
}

// Works on a temporary Direct3D object that is released at the end. The entries keep just the
// ordinal and the creation function, so createForAdapter opens Direct3D again when a device is
// wanted.
void GFXPCD3D9Device::listAdapters(Vector<GFXAdapter*>& adapters)
{
    IDirect3D9* d3d = openDirect3D();
    if (!d3d)
    {
        Con::errorLine("Unsupported DirectX version!");
        Platform::messageBox(Con::getVariableText("$appName"),
                             "DirectX could not be started!\r\nPlease be sure you have the latest version of "
                             "DirectX installed.",
                             0, 3);
        Platform::exitProcess(-1);
    }

    for (UINT ordinal = 0; ordinal < d3d->GetAdapterCount(); ++ordinal)
    {
        auto* adapter = new GFXAdapter();
        adapter->mType = Direct3D9;
        adapter->mIndex = ordinal;
        adapter->mCreateDeviceInstanceDelegate = &GFXPCD3D9Device::createForAdapter;

        D3DCAPS9 caps{};
        // When the caps cannot be read, the entry keeps the shader model it was constructed with.
        if (SUCCEEDED(d3d->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, &caps)))
            adapter->mShaderModel = shaderVersion(caps.PixelShaderVersion);

        D3DADAPTER_IDENTIFIER9 identifier{};
        d3d->GetAdapterIdentifier(ordinal, 0, &identifier);
        // Both names are fixed-size arrays that are read as C strings below, so the last byte is
        // forced to a terminator. A failed query leaves the zeroed structure, hence empty names.
        identifier.Description[sizeof(identifier.Description) - 1] = '\0';
        identifier.DeviceName[sizeof(identifier.DeviceName) - 1] = '\0';
        adapter->setName(String::format("%s (D3D9)", identifier.Description).c_str());
        adapter->setOutputName(identifier.DeviceName);

        for (const D3D9ModeFormat& modeFormat : D3D9ModeFormats)
        {
            // The number of quality levels becomes the antialias level of the modes of this
            // format. A card that reports 4 levels offers level 4, which chooseMultisample later
            // turns into quality 3; 0 means no multisampling.
            DWORD qualities = 0;
            d3d->CheckDeviceMultiSampleType(ordinal, D3DDEVTYPE_HAL, modeFormat.format, 0,
                                            D3DMULTISAMPLE_NONMASKABLE, &qualities);
            const UINT modeCount = d3d->GetAdapterModeCount(ordinal, modeFormat.format);
            for (UINT index = 0; index < modeCount; ++index)
            {
                D3DDISPLAYMODE displayMode{};
                // A mode that cannot be read is left out and the rest are still listed.
                if (FAILED(d3d->EnumAdapterModes(ordinal, modeFormat.format, index, &displayMode)))
                    continue;
                GFXVideoMode mode;
                mode.resolution = Point2I(static_cast<std::int32_t>(displayMode.Width),
                                          static_cast<std::int32_t>(displayMode.Height));
                mode.refreshRate = displayMode.RefreshRate;
                mode.bitDepth = modeFormat.bitDepth;
                mode.fullScreen = true;
                mode.wideScreen = false;
                mode.antialiasLevel = qualities;
                adapter->mAvailableModes.push_back(mode);
            }
        }
        // The list receives a raw pointer and nothing here deletes it, so the adapter must be
        // freed by whoever owns the list.
        adapters.push_back(adapter);
    }
    d3d->Release();
}

// The constructor has added its own reference, so releasing the local one leaves the device
// holding Direct3D.
GFXDevice* GFXPCD3D9Device::createForAdapter(std::uint32_t adapterIndex)
{
    IDirect3D9* d3d = openDirect3D();
    auto* device = new GFXPCD3D9Device(d3d, adapterIndex);
    if (d3d)
        d3d->Release();
    return device;
}

// Walks the same two formats as listAdapters but for this adapter alone, and records the modes as
// windowed with antialias level 0. The modes are appended to mVideoModeList; what it already holds
// stays.
void GFXPCD3D9Device::enumerateVideoModes()
{
    for (const D3D9ModeFormat& modeFormat : D3D9ModeFormats)
    {
        const UINT modeCount = mD3D->GetAdapterModeCount(mAdapterIndex, modeFormat.format);
        for (UINT index = 0; index < modeCount; ++index)
        {
            D3DDISPLAYMODE displayMode{};
            if (FAILED(mD3D->EnumAdapterModes(mAdapterIndex, modeFormat.format, index, &displayMode)))
                continue;
            GFXVideoMode mode;
            mode.resolution = Point2I(static_cast<std::int32_t>(displayMode.Width),
                                      static_cast<std::int32_t>(displayMode.Height));
            mode.refreshRate = displayMode.RefreshRate;
            mode.bitDepth = modeFormat.bitDepth;
            mode.fullScreen = false;
            mode.wideScreen = false;
            mode.antialiasLevel = 0;
            mVideoModeList.push_back(mode);
        }
    }
}

// Tries the formats in the order given and returns the first one the card accepts, so callers must
// put the preferred format first. Support is asked for against the adapter's current display
// format, which means the answer can change with the desktop mode.
GFXFormat GFXPCD3D9Device::selectSupportedFormat(GFXTexProfile* profile, const Vector<GFXFormat>& formats,
                                                 bool texture, bool mustBlend, bool mustFilter)
{
    DWORD usage = 0;
    if (profile && profile->isDynamic())
        usage |= D3DUSAGE_DYNAMIC;
    if (profile && profile->isRenderTarget())
        usage |= D3DUSAGE_RENDERTARGET;
    if (profile && profile->isZTarget())
        usage |= D3DUSAGE_DEPTHSTENCIL;
    // The two QUERY flags describe no way of creating a texture. They make CheckDeviceFormat also
    // demand that the format can be blended into, or filtered when sampled.
    if (mustBlend)
        usage |= D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING;
    if (mustFilter)
        usage |= D3DUSAGE_QUERY_FILTER;
    const D3DRESOURCETYPE type = texture ? D3DRTYPE_TEXTURE : D3DRTYPE_SURFACE;

    D3DDISPLAYMODE displayMode{};
    D3D9Assert(mD3D->GetAdapterDisplayMode(mAdapterIndex, &displayMode), "Unable to get adapter mode.");
    for (GFXFormat format : formats)
        if (SUCCEEDED(mD3D->CheckDeviceFormat(mAdapterIndex, D3DDEVTYPE_HAL, displayMode.Format, usage, type,
                                              GFXD3D9TextureFormat[format])))
            return format;
    // The fallback has not been checked against the card. A caller cannot tell it from a match,
    // and it is also the answer for an empty list.
    return GFXFormatR8G8B8A8;
}

// Maps an engine antialias level, where 0 is off and counting starts at 1, to a Direct3D quality,
// which starts at 0. Level 4 on a card with 3 quality levels gives min(3, 2) = 2. Both outputs are
// set to "none" first, so each early return leaves a valid pair without multisampling.
void GFXPCD3D9Device::chooseMultisample(D3DFORMAT format, std::uint32_t level, D3DMULTISAMPLE_TYPE& type,
                                        DWORD& quality)
{
    type = D3DMULTISAMPLE_NONE;
    quality = 0;
    if (level == 0)
        return;
    DWORD qualities = 0;
    // A card that reports no quality levels for the format cannot
    // multisample it; asking for level - 1 there would fail the device.
    if (FAILED(mD3D->CheckDeviceMultiSampleType(mAdapterIndex, D3DDEVTYPE_HAL, format, 0,
                                                D3DMULTISAMPLE_NONMASKABLE, &qualities)) ||
        qualities == 0)
        return;
    type = D3DMULTISAMPLE_NONMASKABLE;
    quality = std::min<DWORD>(level - 1, qualities - 1);
}

// Takes a quality that already counts from 0, unlike chooseMultisample: 5 on a card with 4 levels
// becomes 3. On false, quality is unchanged and the format cannot be multisampled.
bool GFXPCD3D9Device::clampMultisampleQuality(D3DFORMAT format, DWORD& quality) const
{
    DWORD qualities = 0;
    if (FAILED(mD3D->CheckDeviceMultiSampleType(mAdapterIndex, D3DDEVTYPE_HAL, format, 0,
                                                D3DMULTISAMPLE_NONMASKABLE, &qualities)) ||
        qualities == 0)
        return false;
    quality = std::min<DWORD>(quality, qualities - 1);
    return true;
}

// Builds the parameters from the mode and from console variables read at each call, so a changed
// preference takes effect the next time parameters are built. The structure starts zeroed, which
// leaves multisampling off when hardware antialiasing is disabled.
D3DPRESENT_PARAMETERS GFXPCD3D9Device::setupPresentParams(const GFXVideoMode& mode, HWND window)
{
    D3DPRESENT_PARAMETERS params{};
    // Negative sizes become 0 before the cast, since they would wrap to huge unsigned values. For
    // a windowed device Direct3D reads 0 as the size of the window's client area.
    params.BackBufferWidth = static_cast<UINT>(std::max(0, mode.resolution.x));
    params.BackBufferHeight = static_cast<UINT>(std::max(0, mode.resolution.y));
    params.BackBufferFormat = mode.bitDepth == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    if (!Con::getVariableBool("$pref::Video::disableHardwareAA", false))
        chooseMultisample(params.BackBufferFormat, mode.antialiasLevel, params.MultiSampleType,
                          params.MultiSampleQuality);
    // Direct3D 9 allows a multisampled swap chain with this swap effect only. The contents of the
    // back buffer are undefined after a present, so nothing may rely on the previous frame.
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = !mode.fullScreen;
    // Direct3D creates a depth-stencil buffer along with the back buffer; initDevice fetches it
    // with GetDepthStencilSurface.
    params.EnableAutoDepthStencil = 1;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.Flags = 0;
    // Direct3D requires 0 for a windowed device, so the rate is passed on for full screen alone.
    params.FullScreen_RefreshRateInHz = mode.refreshRate != 0 && mode.fullScreen ? mode.refreshRate : 0;
    params.PresentationInterval = Con::getVariableBool("$pref::Video::disableVerticalSync", false)
                                      ? D3DPRESENT_INTERVAL_IMMEDIATE
                                      : D3DPRESENT_INTERVAL_ONE;
    return params;
}

// Creates the device with the best vertex processing the card accepts, then builds what depends on
// it. The order matters: mD3DDevice must be set before the texture manager, the default states and
// the caps, which all use it. Helpers that already exist are kept, not made twice.
void GFXPCD3D9Device::initDevice(const GFXVideoMode& mode, PlatformWindow* window)
{
    // Shaders and texture loading call through D3DX from here on.
    D3DXLoader::loadD3DX();

    // Checked in every build: the handle is the window system's.
    HWND handle = window ? window->getNativeHandle(1) : nullptr;
    QUENOR_ASSERT_ISV(handle, "GFXPCD3D9WindowTarget::initPresentationParams() - no HWND");

    D3DPRESENT_PARAMETERS params = setupPresentParams(mode, handle);
    mMultisampleType = params.MultiSampleType;
    mMultisampleQuality = params.MultiSampleQuality;

    // D3DCREATE_FPU_PRESERVE stops Direct3D from switching the calling thread's floating-point
    // unit to single precision, which would cost the program's double arithmetic its accuracy.
    DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE | D3DCREATE_FPU_PRESERVE;
    if (window && window->isOffscreen())
    {
        // For an offscreen window the mode's size and full-screen setting are overridden by a
        // windowed back buffer of one pixel, so code that draws here cannot count on the back
        // buffer having the mode's size.
        params.BackBufferWidth = 1;
        params.BackBufferHeight = 1;
        params.BackBufferFormat = D3DFMT_A8R8G8B8;
        params.Windowed = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
        flags |= D3DCREATE_MULTITHREADED;
    }

    IDirect3DDevice9* device = nullptr;
    HRESULT hr = mD3D->CreateDevice(mAdapterIndex, D3DDEVTYPE_HAL, handle, flags, &params, &device);
    // Falls back from hardware to mixed to software vertex processing. The three flags exclude one
    // another and a pure device needs hardware processing, so the old flags are cleared before the
    // next is set. Running out of video memory ends the attempts at once and gets its own message
    // below.
    if (FAILED(hr) && hr != D3DERR_OUTOFVIDEOMEMORY)
    {
        Con::errorLine("   Failed to create hardware device, trying mixed device");
        flags &= ~(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
        flags |= D3DCREATE_MIXED_VERTEXPROCESSING;
        hr = mD3D->CreateDevice(mAdapterIndex, D3DDEVTYPE_HAL, handle, flags, &params, &device);
        if (FAILED(hr) && hr != D3DERR_OUTOFVIDEOMEMORY)
        {
            Con::errorLine("   Failed to create mixed mode device, trying software device");
            flags &= ~D3DCREATE_MIXED_VERTEXPROCESSING;
            flags |= D3DCREATE_SOFTWARE_VERTEXPROCESSING;
            hr = mD3D->CreateDevice(mAdapterIndex, D3DDEVTYPE_HAL, handle, flags, &params, &device);
            if (FAILED(hr) && hr != D3DERR_OUTOFVIDEOMEMORY)
                Con::errorLine("   Failed to create software device, giving up");
        }
    }

    if (FAILED(hr) || !device)
    {
        if (hr == D3DERR_OUTOFVIDEOMEMORY)
            Platform::showInfoBox(
                "DirectX Error",
                String::format("Out of video memory. Close other windows, reboot, and/or upgrade "
                               "your video card drivers. Your video card is: %s",
                               adapterInfo().getName())
                    .c_str());
        else
            Platform::showInfoBox(
                "DirectX Error!",
                "Failed to initialize Direct3D! Make sure you have DirectX 9 installed, and are "
                "running a graphics card that supports Pixel Shader 1.1.");
        const String text = d3d9FailureText(hr, "GFXPCD3D9Device::init - CreateDevice failed!");
        QUENOR_ASSERT_WARN(false, text.c_str());
        exitProcess(1);
        // Keeps the set-up from going on without a device should exitProcess come back.
        return;
    }
    mD3DDevice = device;
    // Stored after creation because CreateDevice may fill in fields, such as a back-buffer size
    // given as 0.
    mPresentParams = params;

    device->AddRef();
    Con::printLine("   Cur. D3DDevice ref count=%u", device->Release() - 1);

    if (!mTextureManager)
        mTextureManager = new GFXD3D9TextureManager(this, mD3DDevice);

    reacquireDefaultPoolResources();
    applyDefaultStates();
    readCaps();

    // With a null output pointer CreateQuery creates nothing and merely reports whether the query
    // type is supported.
    mOcclusionQuerySupported = SUCCEEDED(mD3DDevice->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr));
    Con::printLine("   Hardware occlusion query detected: %s", mOcclusionQuerySupported ? "Yes" : "No");
    Con::printLine("   Using Direct3D9Ex: %s", mIsD3D9Ex ? "Yes" : "No");

    if (!mCardProfiler)
    {
        mCardProfiler = new GFXD3D9CardProfiler(this, mD3D, mAdapterIndex, std::make_unique<DrmVideoInfo>());
        mCardProfiler->init();
    }

    if (!mScreenShot)
    {
        mScreenShot = new ScreenShotD3D();
        ScreenShot::install(mScreenShot);
    }
    if (!mFrameGrabber)
    {
        mFrameGrabber = new VideoFrameGrabberD3D9();
        // The capture is given the bare pointer while this device stays the owner, which is why
        // the destructor detaches the grabber before deleting it.
        if (VideoCapture* capture = VideoCapture::get())
            capture->setFrameGrabber(mFrameGrabber);
    }

    // The depth-stencil surface is taken again at the end of the set-up: the
    // one held is the device's as the set-up leaves it, and a refusal here
    // is said as the initialisation's.
    if (mDepthStencilSurface)
        mDepthStencilSurface->Release();
    mDepthStencilSurface = nullptr;
    D3D9Assert(mD3DDevice->GetDepthStencilSurface(&mDepthStencilSurface),
               "GFXD3D9Device::init - couldn't grab reference to device's depth-stencil surface.");

    mInitialized = true;
    completeInitialization();
}

// Settles the shader versions and the sampler and render-target counts. It needs mD3DDevice, and
// the forced version is applied before the sampler count is chosen, so forcing a lower version
// also lowers the samplers.
void GFXPCD3D9Device::readCaps()
{
    D3DCAPS9 caps{};
    mD3DDevice->GetDeviceCaps(&caps);

    float pixVersion = shaderVersion(caps.PixelShaderVersion);
    // Splits the 2.x cards by their temporary registers: a card reporting 2.0 counts as 2.2 with
    // 32 of them, as 2.1 with 24, and stays 2.0 with 12.
    if (pixVersion >= 2.0f && pixVersion < 3.0f)
    {
        if (caps.PS20Caps.NumTemps >= 32)
            pixVersion += 0.2f;
        else if (caps.PS20Caps.NumTemps >= 22)
            pixVersion += 0.1f;
    }
    Con::printLine("   Pix version detected: %f", pixVersion);
    const float forced = Con::getVariableFloat("$pref::Video::forcedPixVersion", -1.0f);
    // The preference can lower the version but not raise it: 3.0 forced on a 2.0 card is ignored.
    // The default of -1 means that nothing is forced, while 0 is a real choice that turns pixel
    // shaders off.
    if (forced >= 0.0f && forced < pixVersion)
    {
        pixVersion = forced;
        Con::errorLine("   Forced pix version: %f", pixVersion);
    }
    mPixVersion = pixVersion;
    mVertexShaderVersion = shaderVersion(caps.VertexShaderVersion);
    Con::printLine("   Vert version detected: %f", mVertexShaderVersion);

    // The sampler count follows the pixel shader version: 2.0 and up give 16, 1.4 gives 6, lower
    // versions 4. Without pixel shaders the fixed-function limit of the card applies.
    if (pixVersion >= 2.0f)
        mNumSamplers = 16;
    else if (pixVersion >= 1.4f)
        mNumSamplers = 6;
    else if (pixVersion > 0.0f)
        mNumSamplers = 4;
    else
        mNumSamplers = caps.MaxSimultaneousTextures;
    Con::printLine("   Maximum number of simultaneous samplers: %u", mNumSamplers);

    mNumRenderTargets = caps.NumSimultaneousRTs;
    Con::printLine("   Number of simultaneous render targets: %u", mNumRenderTargets);
}

// Starts a frame if the device allows it, and leaves in mCanCurrentlyRender the same value it
// returns. On false the caller must not draw; the next call tests the device anew, so a lost
// device is picked up again later.
bool GFXPCD3D9Device::beginSceneInternal()
{
    if (!mD3DDevice)
        return mCanCurrentlyRender = false;

    // D3DERR_DEVICELOST means that a reset cannot succeed yet, D3DERR_DEVICENOTRESET that it is
    // now due. The loop therefore waits for the first state to pass, in steps of 50 ms and at most
    // LostDeviceWaits times, so the frame loop is not blocked for good.
    HRESULT hr = mD3DDevice->TestCooperativeLevel();
    std::uint32_t waits = 0;
    while (hr == D3DERR_DEVICELOST && waits < LostDeviceWaits)
    {
        hr = mD3DDevice->TestCooperativeLevel();
        Con::warnLine("GFXPCD3D9Device::beginScene - Device needs to be reset, waiting on device...");
        sleepMilliseconds(50);
        ++waits;
    }
    if (hr == D3DERR_DEVICELOST)
    {
        Con::errorLine(
            "GFXPCD3D9Device::beginScene - Device lost and reset wait time exceeded, skipping reset "
            "(will retry later)");
        mCanCurrentlyRender = false;
        return false;
    }
    if (hr == D3DERR_DEVICENOTRESET)
    {
        Con::warnLine("GFXPCD3D9Device::beginScene - Device needs to be reset, resetting device...");
        // The window that owns the implicit swap chain knows the mode the
        // device must come back in; a resize that failed to reset left its
        // new parameters there, not in the device.
        for (GFXResource* walk = getResourceListHead(); walk; walk = walk->getNextResource())
        {
            auto* target = dynamic_cast<GFXPCD3D9WindowTarget*>(walk);
            if (!target || !target->isImplicit())
                continue;
            // Works on a local copy, because reset takes its argument by reference and Direct3D
            // may write to it.
            D3DPRESENT_PARAMETERS params = target->getPresentParams();
            reset(params);
            break;
        }
    }

    mCanCurrentlyRender =
        D3D9Assert(mD3DDevice->BeginScene(), "GFXD3D9Device::beginSceneInternal - failed to BeginScene");
    return mCanCurrentlyRender;
}

// Brings the device back with new parameters. Direct3D refuses a Reset while default-pool
// resources exist, and a successful one sets all device state back to its defaults. Hence the
// order: unbind, release, reset, default states, resources, and last the engine's own state.
void GFXPCD3D9Device::reset(D3DPRESENT_PARAMETERS& params)
{
    if (!mD3DDevice)
        return;
    mInitialized = false;

    mMultisampleType = params.MultiSampleType;
    mMultisampleQuality = params.MultiSampleQuality;
    // Fits the recorded quality to what the card offers for this back-buffer format: quality 7
    // with 4 levels becomes 3. The test for 0 levels is needed because qualities - 1 is unsigned
    // and would wrap.
    if (mMultisampleType != D3DMULTISAMPLE_NONE)
    {
        DWORD qualities = 0;
        mD3D->CheckDeviceMultiSampleType(mAdapterIndex, D3DDEVTYPE_HAL, params.BackBufferFormat, 0,
                                         D3DMULTISAMPLE_NONMASKABLE, &qualities);
        mMultisampleType = D3DMULTISAMPLE_NONMASKABLE;
        mMultisampleQuality = qualities == 0 ? 0 : std::min<DWORD>(mMultisampleQuality, qualities - 1);
    }

    // A bound buffer or texture is also referenced by the device, so releasing it elsewhere would
    // not free it. Clearing the bindings first lets the release below take effect.
    bindVertexBuffer(nullptr, 0, 0);
    bindPrimitiveBuffer(nullptr);
    for (std::uint32_t stage = 0; stage < samplerCount(); ++stage)
        bindTexture(stage, nullptr);

    if (mDepthStencilSurface)
    {
        mDepthStencilSurface->AddRef();
        Con::printLine("GFXPCD3D9Device::reset - the depth-stencil surface has %u references",
                       mDepthStencilSurface->Release() - 1);
    }

    releaseDefaultPoolResources();

    Con::printLine("--- Resetting D3D Device ---");
    HRESULT hr = mD3DDevice->Reset(&params);
    if (FAILED(hr))
    {
        // The wait is bounded: a device that never comes back must not hang
        // the frame loop.
        for (std::uint32_t waits = 0;
             waits < ResetWaits && mD3DDevice->TestCooperativeLevel() == D3DERR_DEVICELOST; ++waits)
            sleepMilliseconds(100);
        // Tried once more whether or not the wait saw the device return; this second result
        // decides what follows.
        hr = mD3DDevice->Reset(&params);
    }
    D3D9Assert(hr, "GFXD3D9Device::reset - Failed to create D3D Device!");
    // After a failed reset the last parameters that worked are kept.
    if (SUCCEEDED(hr))
        mPresentParams = params;

    mInitialized = true;
    applyDefaultStates();
    reacquireDefaultPoolResources();
    // The engine's state is sent again in full, since what the device held before the reset is
    // gone.
    applyPendingState(true);
}

// Opens a named range for graphics debuggers such as PIX. Ranges nest, so each call needs a
// matching endDebugEvent. The name is converted into a fixed buffer of 260 UTF-16 units, and a
// null name counts as empty.
void GFXPCD3D9Device::beginDebugEvent(ColorI color, const char* name)
{
    char16_t wide[260] = {};
    utf8ToUtf16(name ? name : "", wide, 260);
    D3DPERF_BeginEvent(packColor(color), wide);
}

void GFXPCD3D9Device::endDebugEvent()
{
    D3DPERF_EndEvent();
}

// Marks a single point in the command stream, so unlike beginDebugEvent it needs no closing call.
void GFXPCD3D9Device::setDebugMarker(ColorI color, const char* name)
{
    char16_t wide[260] = {};
    utf8ToUtf16(name ? name : "", wide, 260);
    D3DPERF_SetMarker(packColor(color), wide);
}

// Used by both initDevice and reset, because a new device and a reset one both start from
// Direct3D's own defaults.
void GFXPCD3D9Device::applyDefaultStates()
{
    if (mD3DDevice)
        applyD3D9DefaultStates(mD3DDevice);
}

// The kind is cast straight to Direct3D's transform type, so the values of MatrixKind must stay
// equal to the D3DTS numbers. Without a device the matrix is dropped, not kept for later.
void GFXPCD3D9Device::applyMatrix(MatrixKind kind, const MatrixF& matrix)
{
    if (!mD3DDevice)
        return;
    const D3DMATRIX d3dMatrix = toD3DMatrix(matrix);
    mD3DDevice->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(kind), &d3dMatrix);
}

GFXCubemap* GFXPCD3D9Device::createCubemap()
{
    auto* cubemap = new GFXD3D9Cubemap(this);
    cubemap->linkToDevice(this);
    return cubemap;
}

GFXTextureTarget* GFXPCD3D9Device::allocTextureTarget()
{
    return new GFXPCD3D9TextureTarget(this);
}

GFXWindowTarget* GFXPCD3D9Device::allocWindowTarget(PlatformWindow* window)
{
    return new GFXPCD3D9WindowTarget(window, this);
}

// Asks once whether event queries exist and remembers the answer in mEventQuerySupport: -1 is not
// asked yet, 0 is available, 1 is not available. Before the device exists the value stays -1, so
// that call gets the general fence and a later one asks again.
GFXFence* GFXPCD3D9Device::createFence()
{
    if (mEventQuerySupport == -1 && mD3DDevice)
        mEventQuerySupport =
            mD3DDevice->CreateQuery(D3DQUERYTYPE_EVENT, nullptr) == D3DERR_NOTAVAILABLE ? 1 : 0;
    GFXFence* fence = nullptr;
    if (mEventQuerySupport == 0)
        fence = new GFXD3D9QueryFence(this);
    else
        fence = new GFXGeneralFence(this);
    fence->linkToDevice(this);
    return fence;
}

// Returns null when initDevice found no support for occlusion queries, so callers must test the
// result.
GFXOcclusionQuery* GFXPCD3D9Device::createOcclusionQuery()
{
    if (!mOcclusionQuerySupported)
        return nullptr;
    auto* query = new GFXD3D9OcclusionQuery(this);
    query->linkToDevice(this);
    return query;
}

// The failure path of initDevice ends the process through this method, while listAdapters is
// static, has no device to call it on, and goes to the platform directly.
void GFXPCD3D9Device::exitProcess(std::int32_t code)
{
    Platform::exitProcess(code);
}

// The waits for a lost device, in beginSceneInternal and reset, pause through this method; it
// blocks the calling thread.
void GFXPCD3D9Device::sleepMilliseconds(std::uint32_t ms)
{
    Platform::sleep(ms);
}

GFXShader* GFXPCD3D9Device::createShader()
{
    // Linked like every other resource, so listings and descriptions see it.
    auto* shader = new GFXD3D9Shader(this);
    shader->linkToDevice(this);
    return shader;
}

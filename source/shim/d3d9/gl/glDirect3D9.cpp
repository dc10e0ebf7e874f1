// The Direct3D object of the OpenGL back end: one adapter, the OpenGL
// renderer, when an OpenGL 3.3 core context with clip control can be made;
// otherwise none, and Direct3DCreate9 answers the object without adapters.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "shim/d3d9/gl/glDevice.h"
#include "shim/sdlHeaders.h"
#include "shim/sdlVideoStart.h"

namespace
{
// The driver's version as Direct3D packs it, 16 bits for each of up to four
// numbers. GL_VERSION starts with OpenGL's own version; the driver's is the
// next run of dotted numbers ("4.5 (Core Profile) Mesa 23.2.1-1" gives
// 23.2.1.0). 0 when there is none.
std::int64_t packedDriverVersion(const std::string& text)
{
    const auto digit = [&text](std::size_t i)
    { return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); };
    std::size_t i = 0;
    for (int run = 0; run < 2; ++run)
    {
        while (i < text.size() && !digit(i))
            ++i;
        if (i == text.size())
            return 0;
        std::uint64_t packed = 0;
        for (int count = 0;; ++count)
        {
            std::uint64_t number = 0;
            for (; digit(i); ++i)
                number = std::min<std::uint64_t>(number * 10 + static_cast<unsigned>(text[i] - '0'), 0xFFFF);
            if (count < 4)
                packed |= number << (16 * (3 - count));
            if (text[i] != '.' || !digit(i + 1))
                break;
            ++i;
        }
        if (run == 1)
            return static_cast<std::int64_t>(packed);
    }
    return 0;
}

class GLDirect3D9 final : public IDirect3D9
{
public:
    GLDirect3D9(bool ownsVideo, const GLContext& probe, D3DCAPS9 caps, int width, int height)
        : mOwnsVideo(ownsVideo), mRenderer(probe.renderer()), mVendor(probe.vendor()),
          mDriverVersion(packedDriverVersion(probe.version())), mMaxTextureSize(probe.maxTextureSize()),
          mMaxSamples(probe.maxSamples()), mCaps(caps), mWidth(width), mHeight(height)
    {
    }
    ~GLDirect3D9() override
    {
        if (mOwnsVideo)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) override
    {
        if (adapter != 0 || !identifier)
            return D3DERR_INVALIDCALL;
        *identifier = D3DADAPTER_IDENTIFIER9{};
        // The driver's maker stands in the driver's name; no PCI vendor
        // number is guessed from it.
        std::strncpy(identifier->Driver, mVendor.c_str(), sizeof(identifier->Driver) - 1);
        std::strncpy(identifier->Description, mRenderer.c_str(), sizeof(identifier->Description) - 1);
        identifier->DriverVersion = mDriverVersion;
        std::strncpy(identifier->DeviceName, "\\\\.\\DISPLAY1", sizeof(identifier->DeviceName) - 1);
        return S_OK;
    }
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        return adapter == 0 && format == D3DFMT_X8R8G8B8 ? 1 : 0;
    }
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override
    {
        if (adapter != 0 || mode != 0 || format != D3DFMT_X8R8G8B8 || !displayMode)
            return D3DERR_INVALIDCALL;
        return GetAdapterDisplayMode(adapter, displayMode);
    }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override
    {
        if (adapter != 0 || !mode)
            return D3DERR_INVALIDCALL;
        *mode = D3DDISPLAYMODE{static_cast<UINT>(mWidth), static_cast<UINT>(mHeight), 60, D3DFMT_X8R8G8B8};
        return S_OK;
    }
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                              D3DFORMAT checkFormat) override
    {
        GLFormat format;
        if (adapter != 0 || !GLFormat::of(checkFormat, format))
            return D3DERR_NOTAVAILABLE;
        if ((usage & D3DUSAGE_RENDERTARGET) && (format.compressed || format.depth))
            return D3DERR_NOTAVAILABLE;
        if ((usage & D3DUSAGE_DEPTHSTENCIL) && !format.depth)
            return D3DERR_NOTAVAILABLE;
        return S_OK;
    }
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE, D3DFORMAT format, BOOL,
                                       D3DMULTISAMPLE_TYPE type, DWORD* qualityLevels) override
    {
        GLFormat f;
        const DWORD levels = adapter == 0 && GLFormat::of(format, f) && !f.compressed
                                 ? GLSampling::qualityLevels(type, mMaxSamples)
                                 : 0;
        if (qualityLevels)
            *qualityLevels = levels;
        return levels ? S_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE, D3DCAPS9* caps) override
    {
        if (adapter != 0 || !caps)
            return D3DERR_INVALIDCALL;
        *caps = mCaps;
        return S_OK;
    }
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE, HWND focusWindow, DWORD, D3DPRESENT_PARAMETERS* params,
                         IDirect3DDevice9** device) override
    {
        if (device)
            *device = nullptr;
        if (adapter != 0 || !params || !device)
            return D3DERR_INVALIDCALL;
        // The window is the SDL window the engine opened.
        auto* window = static_cast<SDL_Window*>(params->hDeviceWindow ? params->hDeviceWindow : focusWindow);
        std::string error;
        GLDevice* created = GLDevice::create(window, *params, error);
        if (!created)
        {
            SDL_LogError(SDL_LOG_CATEGORY_RENDER, "Direct3D 9 on OpenGL: %s", error.c_str());
            return D3DERR_NOTAVAILABLE;
        }
        *device = created;
        return S_OK;
    }

private:
    bool mOwnsVideo;
    std::string mRenderer;
    std::string mVendor;
    std::int64_t mDriverVersion;
    int mMaxTextureSize;
    int mMaxSamples;
    D3DCAPS9 mCaps;
    int mWidth, mHeight;
};

IDirect3D9* createGLDirect3D9(UINT)
{
    // Without a display server the null device serves, unless SDL_VIDEODRIVER
    // asks for a driver (the offscreen one draws on the card headless): a
    // run with nothing to show gets no adapter it would only draw unseen on.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        return nullptr;
    SdlVideoStart::startIfManaged();
    const bool ownsVideo = !SDL_WasInit(SDL_INIT_VIDEO);
    if (ownsVideo)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return nullptr;
    }
    std::string error;
    std::unique_ptr<GLContext> probe = GLContext::create(nullptr, error);
    if (!probe)
    {
        if (ownsVideo)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    D3DCAPS9 caps;
    GLDevice::fillCaps(*probe, caps);
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        desktop.w = 1024, desktop.h = 768;
    return new GLDirect3D9(ownsVideo, *probe, caps, desktop.w, desktop.h);
}

// The OpenGL back end is the program's Direct3D 9 from the start; tests
// that record calls install theirs over it.
const bool gGLDirect3D9Installed = (setDirect3DCreate9(&createGLDirect3D9), true);
} // namespace

// The Direct3D object of the OpenGL back end: one adapter, the OpenGL
// renderer, when an OpenGL 3.3 core context with clip control can be made;
// otherwise none, and Direct3DCreate9 answers the object without adapters.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "shim/d3d9/gl/glDevice.h"

namespace
{
class GLDirect3D9 final : public IDirect3D9
{
public:
    GLDirect3D9(bool ownsVideo, std::string renderer, int maxTextureSize, int maxSamples, D3DCAPS9 caps,
                int width, int height)
        : mOwnsVideo(ownsVideo), mRenderer(std::move(renderer)), mMaxTextureSize(maxTextureSize),
          mMaxSamples(maxSamples), mCaps(caps), mWidth(width), mHeight(height)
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
        std::strncpy(identifier->Driver, "OpenGL 3.3 core", sizeof(identifier->Driver) - 1);
        std::strncpy(identifier->Description, mRenderer.c_str(), sizeof(identifier->Description) - 1);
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
    int mMaxTextureSize;
    int mMaxSamples;
    D3DCAPS9 mCaps;
    int mWidth, mHeight;
};

IDirect3D9* createGLDirect3D9(UINT)
{
    const bool ownsVideo = !SDL_WasInit(SDL_INIT_VIDEO);
    if (ownsVideo)
    {
        // As the window manager starts video: without a display server, and
        // unless SDL_VIDEODRIVER names a driver, the offscreen one, so that
        // no native driver is probed only to fail and complain.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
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
    return new GLDirect3D9(ownsVideo, probe->renderer(), probe->maxTextureSize(), probe->maxSamples(), caps,
                           desktop.w, desktop.h);
}

// The OpenGL back end is the program's Direct3D 9 from the start; tests
// that record calls install theirs over it.
const bool gGLDirect3D9Installed = (setDirect3DCreate9(&createGLDirect3D9), true);
} // namespace

/*
 * Creates the Direct3D object through a replaceable back-end function. Direct3DCreate9 calls the
 * one setDirect3DCreate9 last installed, and falls back to an object without adapters when there
 * is none or it gives null. The performance markers do nothing.
 */
#include "shim/d3d9/d3d9.h"

namespace
{
/// The Direct3D object when no back end can draw: no adapters, so the
/// engine lists none and falls back to its other devices.
class NoAdapterDirect3D : public IDirect3D9
{
public:
    UINT GetAdapterCount() override { return 0; }
    HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER9*) override { return D3DERR_INVALIDCALL; }
    UINT GetAdapterModeCount(UINT, D3DFORMAT) override { return 0; }
    HRESULT EnumAdapterModes(UINT, D3DFORMAT, UINT, D3DDISPLAYMODE*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return D3DERR_INVALIDCALL; }
    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE,
                                       DWORD*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS9*) override { return D3DERR_INVALIDCALL; }
    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                         IDirect3DDevice9** device) override
    {
        // Cleared so that a caller testing the pointer rather than the result sees no stale
        // device.
        if (device)
            *device = nullptr;
        return D3DERR_NOTAVAILABLE;
    }
};

// Hands out the one stored function by reference, so the setter can assign through it.
Direct3DCreate9Function& installedCreate()
{
    static Direct3DCreate9Function create = nullptr;
    return create;
}
} // namespace

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (Direct3DCreate9Function create = installedCreate())
        if (IDirect3D9* d3d = create(sdkVersion))
            return d3d;
    // Each call makes a separate object whose single reference belongs to the caller.
    return new NoAdapterDirect3D();
}

// Affects later Direct3DCreate9 calls only; nested installs must be undone in reverse order.
Direct3DCreate9Function setDirect3DCreate9(Direct3DCreate9Function create)
{
    Direct3DCreate9Function previous = installedCreate();
    installedCreate() = create;
    return previous;
}

// Always 0, not a nesting depth, so it cannot show whether begins and ends pair up.
INT D3DPERF_BeginEvent(D3DCOLOR, const char16_t*)
{
    return 0;
}

INT D3DPERF_EndEvent()
{
    return 0;
}

void D3DPERF_SetMarker(D3DCOLOR, const char16_t*) {}

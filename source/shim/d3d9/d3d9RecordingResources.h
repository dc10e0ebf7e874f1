// The resources of the recording Direct3D 9 back end: surfaces, textures,
// volumes, swap chains and queries kept in memory, so that locks, copies
// and read-backs work without a graphics driver. Calls that matter to the
// device above (presents, query issues, locks) are logged on the owning
// recording device.
//
// Contract: main thread only; a resource must not outlive its device.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "shim/d3d9/d3d9.h"

class D3D9CallLog;

namespace D3D9Recording
{
/// Bytes per texel, or per 4 × 4 block for the compressed formats (block
/// flag set); 0 for a format the recorder does not store.
struct FormatSize
{
    UINT bytes = 0;
    bool block = false;
};
FormatSize formatSize(D3DFORMAT format);

/// Memory of one image level. Rows are the row's own bytes plus the
/// padding the device was told to use, so readers that ignore the pitch
/// are caught.
class Surface : public IDirect3DSurface9
{
public:
    Surface(D3D9CallLog* log, const D3DSURFACE_DESC& desc, UINT pitchPadding);
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    /// Rows of texels (or of blocks) the memory holds.
    UINT rowCount() const;
    UINT rowBytes() const;
    const D3DSURFACE_DESC& desc() const { return mDesc; }
    UINT pitch() const { return mPitch; }
    std::uint8_t* row(UINT y) { return mBytes.data() + static_cast<std::size_t>(y) * mPitch; }
    bool isLocked() const { return mLocked; }

private:
    D3D9CallLog* mLog;
    D3DSURFACE_DESC mDesc;
    UINT mPitch;
    std::vector<std::uint8_t> mBytes;
    bool mLocked = false;
};

/// Creates the level chain of sizes halving down to 1 × 1 (levels 0 means
/// the full chain).
UINT fullLevelCount(UINT width, UINT height, UINT depth = 1);

class Texture : public IDirect3DTexture9
{
public:
    Texture(D3D9CallLog* log, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
            D3DPOOL pool, UINT pitchPadding);
    ~Texture() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(mLevels.size()); }
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    Surface* level(UINT index) { return index < mLevels.size() ? mLevels[index] : nullptr; }

private:
    D3D9CallLog* mLog;
    std::vector<Surface*> mLevels;
};

class CubeTexture : public IDirect3DCubeTexture9
{
public:
    CubeTexture(D3D9CallLog* log, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                UINT pitchPadding);
    ~CubeTexture() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return mLevelCount; }
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                     DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
    Surface* face(D3DCUBEMAP_FACES face, UINT level);

private:
    D3D9CallLog* mLog;
    UINT mLevelCount;
    std::vector<Surface*> mSurfaces; // face-major: face × levels + level
};

class Volume : public IDirect3DVolume9
{
public:
    Volume(const D3DVOLUME_DESC& desc);
    HRESULT GetDesc(D3DVOLUME_DESC* desc) override;
    HRESULT LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override;
    HRESULT UnlockBox() override { return S_OK; }

private:
    D3DVOLUME_DESC mDesc;
    UINT mRowPitch;
    UINT mSlicePitch;
    std::vector<std::uint8_t> mBytes;
};

class VolumeTexture : public IDirect3DVolumeTexture9
{
public:
    VolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                  D3DPOOL pool);
    ~VolumeTexture() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(mLevels.size()); }
    void GenerateMipSubLevels() override {}
    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override;
    HRESULT GetVolumeLevel(UINT level, IDirect3DVolume9** volume) override;
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override;
    HRESULT UnlockBox(UINT level) override;

private:
    std::vector<Volume*> mLevels;
};

/// A swap chain with one back buffer.
class SwapChain : public IDirect3DSwapChain9
{
public:
    SwapChain(D3D9CallLog* log, const D3DPRESENT_PARAMETERS& params, UINT pitchPadding);
    ~SwapChain() override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const void* dirtyRegion,
                    DWORD flags) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* params) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    Surface* backBuffer() { return mBackBuffer; }
    const D3DPRESENT_PARAMETERS& params() const { return mParams; }

private:
    D3D9CallLog* mLog;
    D3DPRESENT_PARAMETERS mParams;
    Surface* mBackBuffer;
};

/// A query whose GetData answers what its log scripts under "GetData"; a
/// success writes dataValue.
class Query : public IDirect3DQuery9
{
public:
    Query(D3D9CallLog* log, D3DQUERYTYPE type, DWORD dataValue)
        : mLog(log), mType(type), mDataValue(dataValue)
    {
    }
    D3DQUERYTYPE GetType() override { return mType; }
    DWORD GetDataSize() override { return mType == D3DQUERYTYPE_EVENT ? sizeof(BOOL) : sizeof(DWORD); }
    HRESULT Issue(DWORD flags) override;
    HRESULT GetData(void* data, DWORD size, DWORD flags) override;

private:
    D3D9CallLog* mLog;
    D3DQUERYTYPE mType;
    DWORD mDataValue;
};

/// A shader: the code words up to the back end's end token are not kept;
/// tests compare shader pointers.
class VertexShader : public IDirect3DVertexShader9
{
};
class PixelShader : public IDirect3DPixelShader9
{
};

/// Copies the source rectangle onto the destination rectangle, nearest
/// texel, when both have the same uncompressed texel size; false otherwise.
bool copyScaled(Surface& source, const RECT* sourceRect, Surface& destination, const RECT* destRect);
} // namespace D3D9Recording

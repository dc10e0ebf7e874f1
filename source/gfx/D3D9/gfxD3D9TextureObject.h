// Textures on Direct3D 9: the object that holds a texture's Direct3D
// texture (2D or volume) or surface (depth-stencil, multisampled render
// target), and the manager that creates, fills, re-creates and releases
// them for the engine's texture system.
//
// Contract: main thread only; the device outlives its textures. Sizes of 0
// or above the card's limits are refused with an error line, never passed
// to Direct3D. Copies walk rows by the pitch the lock reports.
#pragma once

#include <cstdint>

#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureObject.h"
#include "shim/d3d9/d3d9.h"

class DDSFile;
class GBitmap;
class GFXD3D9Device;

/// Holds one reference to a Direct3D surface and releases it.
class D3D9SurfaceRef
{
public:
    D3D9SurfaceRef() = default;
    explicit D3D9SurfaceRef(IDirect3DSurface9* surface) : mSurface(surface) {}
    D3D9SurfaceRef(const D3D9SurfaceRef&) = delete;
    D3D9SurfaceRef& operator=(const D3D9SurfaceRef&) = delete;
    ~D3D9SurfaceRef()
    {
        if (mSurface)
            mSurface->Release();
    }

    IDirect3DSurface9* get() const { return mSurface; }
    /// For the calls that hand out a new reference.
    IDirect3DSurface9** out() { return &mSurface; }

private:
    IDirect3DSurface9* mSurface = nullptr;
};

class GFXD3D9TextureObject : public GFXTextureObject
{
public:
    GFXD3D9TextureObject(GFXD3D9Device* device, GFXTexProfile* profile);
    ~GFXD3D9TextureObject() override;

    /// A render target is read back through a system-memory copy first;
    /// null when that fails or the texture cannot be locked. A lock takes
    /// the whole level, as the engine's texture interface gives it: no
    /// caller locks a part of one.
    LockedRect* lock(std::uint32_t mipLevel = 0, const RectI* rect = nullptr) override;
    void unlock(std::uint32_t mipLevel = 0) override;
    /// Level 0 of an R8G8B8 or R8G8B8A8 texture into an R8G8B8 or R8G8B8A8
    /// bitmap of the same size; a 3-byte texture gives alpha 255.
    bool copyToBitmap(GBitmap* bitmap) override;
    void releaseForReset() override;
    void resurrect() override;

    /// Releases the Direct3D texture and surface.
    void releaseD3DObjects();

    IDirect3DBaseTexture9* getTex() const { return mD3DTexture; }
    IDirect3DTexture9* get2DTex() const;
    IDirect3DVolumeTexture9* getVolumeTex() const;
    IDirect3DSurface9* getSurface() const { return mD3DSurface; }
    /// Level 0 of a 2D texture; empty for none.
    static D3D9SurfaceRef topSurfaceOf(const GFXTexHandle& texture);
    /// A new R8G8B8 bitmap of a system-memory X8R8G8B8 surface of that
    /// size, read at its locked pitch; null when it cannot be locked.
    static GBitmap* readX8R8G8B8(IDirect3DSurface9* surface, std::uint32_t width, std::uint32_t height);
    bool survivesReset() const { return mSurvivesReset; }
    bool isLocked() const { return mLocked; }

    IDirect3DBaseTexture9* mD3DTexture = nullptr;
    IDirect3DSurface9* mD3DSurface = nullptr;
    bool mSurvivesReset = false;

private:
    GFXD3D9Device* mD3D9Device;
    GFXTexHandle mLockCopy;
    LockedRect mLockedRect;
    bool mLocked = false;
};

class GFXD3D9TextureManager : public GFXTextureManager
{
public:
    /// Reads the device caps once.
    GFXD3D9TextureManager(GFXD3D9Device* device, IDirect3DDevice9* d3dDevice);

    /// Creates the Direct3D objects of the texture; false (objects left
    /// null) when the size is refused or Direct3D cannot make them.
    bool createDeviceTexture(GFXD3D9TextureObject* texture, std::uint32_t height, std::uint32_t width,
                             std::uint32_t depth, GFXFormat format, GFXTexProfile* profile,
                             std::uint32_t mipLevels, bool forceMips, std::int32_t antialiasLevel);

    /// Copies one level of one of the DDS's surfaces (a cube face) into
    /// locked memory row by row, each side at its own pitch (rows of 4 × 4
    /// blocks for DXT formats). False, after an error line naming origin,
    /// when the DDS lacks the level or the locked rows are narrower.
    static bool copyDDSLevel(const DDSFile& dds, std::uint32_t surface, std::uint32_t level,
                             const D3DLOCKED_RECT& locked, const char* origin);

protected:
    GFXTextureObject* createTextureObject(std::uint32_t height, std::uint32_t width, std::uint32_t depth,
                                          GFXFormat format, GFXTexProfile* profile,
                                          std::uint32_t numMipLevels, bool forceMips,
                                          std::int32_t antialiasLevel, GFXTextureObject* existing) override;
    /// Level 0 of a volume texture from tightly packed texels; false for a
    /// texture without depth.
    bool loadRaw(GFXTextureObject* texture, const void* pixels) override;
    bool loadBitmap(GFXTextureObject* texture, GBitmap* bitmap) override;
    bool loadDDS(GFXTextureObject* texture, DDSFile* dds) override;
    bool refreshDeviceCopy(GFXTextureObject* texture) override;
    bool freeDeviceCopy(GFXTextureObject* texture, bool zombify) override;

private:
    std::uint32_t autoMipLevel() const;

    GFXD3D9Device* mDevice;
    IDirect3DDevice9* mD3DDevice;
    D3DCAPS9 mCaps{};
};

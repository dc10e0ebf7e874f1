/*
 * Owns one Direct3D 9 cube texture and fills it from a DDS file, copies it from six 2D textures,
 * or creates it empty as a render target. Both static paths check their input first, then replace
 * the old cube and copy it face by face and level by level through locks. The dynamic path records
 * size and format, which resurrect() uses to build the cube again after releaseForReset(). A
 * failed creation leaves mCubeTexture null, and the other methods test or pass on that null.
 */
#include "gfx/D3D9/gfxD3D9Cubemap.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "gfx/D3D9/gfxD3D9Device.h"
#include "gfx/D3D9/gfxD3D9EnumTranslate.h"
#include "gfx/D3D9/gfxD3D9Failure.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/bitmap/ddsFile.h"

GFXD3D9Cubemap::GFXD3D9Cubemap(GFXD3D9Device* device) : mDevice(device) {}

GFXD3D9Cubemap::~GFXD3D9Cubemap()
{
    if (mCubeTexture)
        mCubeTexture->Release();
}

// Without a cube this passes null, which unbinds whatever texture the stage had.
void GFXD3D9Cubemap::setToTexUnit(std::uint32_t stage)
{
    if (IDirect3DDevice9* d3d = mDevice ? mDevice->getDevice() : nullptr)
        d3d->SetTexture(stage, mCubeTexture);
}

void GFXD3D9Cubemap::initStatic(DDSFile* dds)
{
    static constexpr const char* kOrigin = "GFXD3D9Cubemap::initStatic";
    IDirect3DDevice9* d3d = mDevice ? mDevice->getDevice() : nullptr;
    if (!dds || !d3d)
        return;
    // This check comes before the old cube is released, so a rejected file leaves the existing
    // cubemap as it was.
    if (dds->getWidth() != dds->getHeight())
    {
        Con::errorLine("%s - the faces of '%s' are %u x %u, not square", kOrigin, dds->mCacheName.c_str(),
                       dds->getWidth(), dds->getHeight());
        return;
    }
    mSize = std::max(1u, dds->getWidth());
    mFormat = dds->mFormat;
    // A file that states 0 mips still has its base level. Passing 0 on to CreateCubeTexture would
    // ask for a full mip chain instead.
    const std::uint32_t levels = std::max(1u, dds->mMipMapCount);
    // Direct3D 9Ex devices do not offer the managed pool, so the default pool is used there.
    const D3DPOOL pool = mDevice->isD3D9Ex() ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    if (mCubeTexture)
        mCubeTexture->Release();
    // Cleared at once, so that a failed creation cannot leave a pointer to the released cube.
    mCubeTexture = nullptr;
    if (!D3D9Assert(d3d->CreateCubeTexture(mSize, levels, 0, GFXD3D9TextureFormat[mFormat], pool,
                                           &mCubeTexture, nullptr),
                    nullptr))
    {
        mCubeTexture = nullptr;
        return;
    }
    // Faces the file leaves out stay as the device made them.
    const auto faces = std::min<std::uint32_t>(FaceCount, static_cast<std::uint32_t>(dds->mSurfaces.size()));
    for (std::uint32_t face = 0; face < faces; ++face)
    {
        const DDSFile::SurfaceData* surface = dds->mSurfaces[face];
        // A missing surface counts as 0 levels and is skipped; one with fewer mips than the header
        // states is copied only as far as it goes.
        const std::uint32_t faceLevels =
            surface ? std::min<std::uint32_t>(levels, static_cast<std::uint32_t>(surface->mMips.size())) : 0;
        for (std::uint32_t level = 0; level < faceLevels; ++level)
        {
            // The face index is used directly as the Direct3D face, so the surfaces must come in
            // the order +X, -X, +Y, -Y, +Z, -Z.
            const auto which = static_cast<D3DCUBEMAP_FACES>(face);
            D3DLOCKED_RECT locked{};
            if (!D3D9Assert(mCubeTexture->LockRect(which, level, &locked, nullptr, 0),
                            "GFXD3D9Cubemap::initStatic - Failed to lock surface level for load!"))
                continue;
            GFXD3D9TextureManager::copyDDSLevel(*dds, face, level, locked, kOrigin);
            mCubeTexture->UnlockRect(which, level);
        }
    }
}

// faces must point to FaceCount handles. Face 0 sets the size, format and number of levels for the
// whole cube, and the others have to match it.
void GFXD3D9Cubemap::initStatic(GFXTexHandle* faces)
{
    IDirect3DDevice9* d3d = mDevice ? mDevice->getDevice() : nullptr;
    if (!faces || !d3d)
        return;
    auto* model = dynamic_cast<GFXD3D9TextureObject*>(faces[0].getPointer());
    if (!model || !model->get2DTex())
    {
        Con::errorLine("GFXD3D9Cubemap::initStatic - face 0 has no texture");
        return;
    }
    // The cube's faces are as high as they are wide: a face of other
    // proportions would overrun them.
    if (model->getWidth() != model->getHeight())
    {
        Con::errorLine("GFXD3D9Cubemap::initStatic - face 0 is %d x %d, not square", model->getWidth(),
                       model->getHeight());
        return;
    }
    mSize = static_cast<std::uint32_t>(model->getWidth());
    mFormat = model->getFormat();
    const std::uint32_t levels = model->getMipLevels();
    const D3DPOOL pool = mDevice->isD3D9Ex() ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    // A face without mips of its own gets a cube whose lower levels the device generates. Level
    // count 0 goes with that usage, and only level 0 is then filled by hand.
    const bool autoMips = levels <= 1;
    if (mCubeTexture)
        mCubeTexture->Release();
    mCubeTexture = nullptr;
    if (!D3D9Assert(d3d->CreateCubeTexture(mSize, autoMips ? 0 : levels,
                                           autoMips ? D3DUSAGE_AUTOGENMIPMAP : 0,
                                           GFXD3D9TextureFormat[mFormat], pool, &mCubeTexture, nullptr),
                    nullptr))
    {
        mCubeTexture = nullptr;
        return;
    }

    for (std::uint32_t face = 0; face < FaceCount; ++face)
    {
        auto* texture = dynamic_cast<GFXD3D9TextureObject*>(faces[face].getPointer());
        IDirect3DTexture9* source = texture ? texture->get2DTex() : nullptr;
        if (!source || texture->getWidth() != model->getWidth() ||
            texture->getHeight() != model->getHeight() || texture->getFormat() != mFormat)
        {
            Con::errorLine("GFXD3D9Cubemap::initStatic - face %u does not match face 0", face);
            continue;
        }
        // Both limits matter: max() still copies the base level when levels is 0, and
        // GetLevelCount() stops at the end of a face that has fewer mips than face 0.
        for (std::uint32_t level = 0; level < std::max(1u, levels) && level < source->GetLevelCount();
             ++level)
        {
            D3DSURFACE_DESC desc{};
            D3DLOCKED_RECT from{};
            D3DLOCKED_RECT to{};
            if (FAILED(source->GetLevelDesc(level, &desc)) ||
                FAILED(source->LockRect(level, &from, nullptr, D3DLOCK_READONLY)))
                continue;
            if (SUCCEEDED(
                    mCubeTexture->LockRect(static_cast<D3DCUBEMAP_FACES>(face), level, &to, nullptr, 0)))
            {
                // Rows are the face's texels (or 4 × 4 blocks); each side
                // keeps its own pitch.
                const bool block = mFormat >= GFXFormatDXT1 && mFormat <= GFXFormatDXT5;
                // Rounding up keeps the small mips: a level 2 texels high gives (2 + 3) / 4 = 1
                // block row, where plain division would copy nothing. A level 256 high gives 64.
                const std::uint32_t rows = block ? (desc.Height + 3) / 4 : desc.Height;
                // The smaller pitch bounds the copy, so neither the source row is read nor the
                // cube row written past its end.
                const auto rowBytes = static_cast<std::uint32_t>(std::min(from.Pitch, to.Pitch));
                for (std::uint32_t row = 0; row < rows; ++row)
                    std::memcpy(static_cast<std::uint8_t*>(to.pBits) +
                                    static_cast<std::size_t>(row) * to.Pitch,
                                static_cast<const std::uint8_t*>(from.pBits) +
                                    static_cast<std::size_t>(row) * from.Pitch,
                                rowBytes);
                mCubeTexture->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), level);
            }
            source->UnlockRect(level);
        }
    }
    // This has to wait until the base level of the faces is written, since the lower levels are
    // computed from it.
    if (autoMips)
        mCubeTexture->GenerateMipSubLevels();
}

// An existing cube is kept even if another size or format is asked for. Without a device nothing
// is recorded either.
void GFXD3D9Cubemap::initDynamic(std::uint32_t size, GFXFormat format)
{
    IDirect3DDevice9* d3d = mDevice ? mDevice->getDevice() : nullptr;
    if (mCubeTexture || !d3d)
        return;
    // Set before the creation is tried, so that after a failure resurrect() can try again with the
    // recorded size and format.
    mDynamic = true;
    mSize = size;
    mFormat = format;
    if (!D3D9Assert(d3d->CreateCubeTexture(size, 1, D3DUSAGE_RENDERTARGET, GFXD3D9TextureFormat[format],
                                           D3DPOOL_DEFAULT, &mCubeTexture, nullptr),
                    nullptr))
        mCubeTexture = nullptr;
}

// Render targets must live in the default pool, which has to be emptied before a reset. The drawn
// faces are lost with it.
void GFXD3D9Cubemap::releaseForReset()
{
    if (!mDynamic || !mCubeTexture)
        return;
    mCubeTexture->Release();
    mCubeTexture = nullptr;
}

// If the cube was never released, initDynamic() returns at once, so a repeated call changes
// nothing.
void GFXD3D9Cubemap::resurrect()
{
    if (mDynamic)
        initDynamic(mSize, mFormat);
}

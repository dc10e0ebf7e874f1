// A cube texture on Direct3D 9: static from six face textures, or dynamic,
// an empty render target that reflections draw into face by face.
//
// Contract: main thread only; the device outlives the cubemap. Faces are
// copied row by row at the pitches their locks report; faces whose size or
// format differ from face 0 are left out with an error line.
#pragma once

#include <cstdint>

#include "gfx/gfxCubemap.h"
#include "gfx/gfxTextureManager.h"
#include "shim/d3d9/d3d9.h"

class GFXD3D9Device;

class GFXD3D9Cubemap : public GFXCubemap
{
public:
    explicit GFXD3D9Cubemap(GFXD3D9Device* device);
    ~GFXD3D9Cubemap() override;

    void setToTexUnit(std::uint32_t stage) override;
    void initStatic(DDSFile* dds) override;
    void initStatic(GFXTexHandle* faces) override;
    void initDynamic(std::uint32_t size, GFXFormat format) override;
    std::uint32_t getSize() const override { return mSize; }
    GFXFormat getFormat() const override { return mFormat; }
    /// Only a dynamic cubemap lives in the default pool and goes with a reset.
    void releaseForReset() override;
    void resurrect() override;

    IDirect3DCubeTexture9* getCubeTexture() const { return mCubeTexture; }
    bool isDynamic() const { return mDynamic; }

private:
    /// A dynamic cube follows the texture manager's release and recreate
    /// (a flushed texture cache as much as a reset).
    void onTextureEvent(GFXTextureManager::GFXTexCallbackCode code);

    GFXD3D9Device* mDevice;
    IDirect3DCubeTexture9* mCubeTexture = nullptr;
    bool mDynamic = false;
    bool mListening = false;
    std::uint32_t mSize = 0;
    GFXFormat mFormat = GFXFormatR8G8B8A8;
};

// Cube textures: six square faces addressed by a direction. The device
// makes them and implements their API side; the base keeps the file a
// cubemap was loaded from (the texture manager caches those by path) and
// generates the normalisation map, whose texels encode their own direction.
//
// Contract: main thread only. A cubemap loaded from a file leaves the
// texture manager's cache when it is destroyed.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxResource.h"

class DDSFile;
class GBitmap;
class GFXTexHandle;

class GFXCubemap : public StrongRefBase, public GFXResource
{
public:
    static constexpr std::uint32_t FaceCount = 6;
    static constexpr std::uint32_t NormalizationMapSize = 64;

    GFXCubemap() = default;
    /// Leaves the texture manager's cache when loaded from a file.
    ~GFXCubemap() override;

    /// Binds the cubemap to a sampler stage of the device.
    virtual void setToTexUnit(std::uint32_t stage) = 0;
    /// Fills the six faces and their levels from a cube DDS image.
    virtual void initStatic(DDSFile* dds) = 0;
    /// Fills the faces from six textures in the order +X, -X, +Y, -Y, +Z, -Z.
    virtual void initStatic(GFXTexHandle* faces) = 0;
    /// An empty renderable cubemap.
    virtual void initDynamic(std::uint32_t size, GFXFormat format) = 0;
    virtual std::uint32_t getSize() const = 0;
    virtual GFXFormat getFormat() const = 0;
    String describeResource() override { return String(); }

    /// Fills the cubemap with the normalisation map through initStatic.
    void initNormalizationMap();
    /// One face of the normalisation map (face in the order +X, -X, +Y, -Y,
    /// +Z, -Z): 64 x 64 three-byte texels holding their unit direction.
    static GBitmap* buildNormalizationFace(std::uint32_t face);

    const String& getPath() const { return mPath; }
    void setPath(const String& path) { mPath = path; }

private:
    String mPath;
};

using GFXCubemapHandle = StrongRef<GFXCubemap>;

class GFXCubemapRef : public StrongRef<GFXCubemap>
{
public:
    using StrongRef<GFXCubemap>::StrongRef;
    using StrongRef<GFXCubemap>::operator=;

    /// The texture manager's cubemap of the DDS cube file; false (empty) when
    /// there is none.
    bool setFromFile(const char* path);
    bool isValid() const { return getPointer() != nullptr; }
};

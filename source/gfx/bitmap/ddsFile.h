// DDSFile: a DirectDraw Surface image in memory, its header values and its
// surfaces (one, or six cube faces), each a chain of levels stored as the file
// stores them: raw pixels or DXT blocks. Main thread only.
#pragma once

#include <cstdint>

#include "core/resource.h"
#include "core/util/path.h"
#include "core/util/str.h"
#include "core/util/swizzle.h"
#include "core/util/tVector.h"
#include "gfx/gfxEnums.h"

class GBitmap;
class Stream;

class DDSFile
{
public:
    enum Flags : std::uint32_t
    {
        HasMips = 0x2,
        CubeMap = 0x4,
        Volume = 0x8,
        PitchSize = 0x10,
        LinearSize = 0x20,
        RGBData = 0x40,
        Compressed = 0x80,
        FacePosX = 0x100,
        FaceNegX = 0x200,
        FacePosY = 0x400,
        FaceNegY = 0x800,
        FacePosZ = 0x1000,
        FaceNegZ = 0x2000,
    };

    /// No side of a file's top level may exceed this; the chain is bounded by it.
    static constexpr std::uint32_t c_maxDimension = 16384;
    static constexpr std::uint32_t c_maxMipLevels = 15;

    /// One surface's levels, largest first; each buffer is owned.
    struct SurfaceData
    {
        SurfaceData() = default;
        SurfaceData(const SurfaceData&) = delete;
        SurfaceData& operator=(const SurfaceData&) = delete;
        ~SurfaceData();

        Vector<std::uint8_t*> mMips;
    };

    DDSFile();
    DDSFile(const DDSFile& other);
    DDSFile& operator=(const DDSFile&) = delete;
    ~DDSFile();

    /// False, after one error line, for a header the reader refuses.
    bool readHeader(Stream& stream);
    /// Reads the header and every level; a short level is zero-filled and
    /// logged, and the file still loads.
    bool read(Stream& stream);
    bool writeHeader(Stream& stream);
    bool write(Stream& stream);

    /// Bytes of one level of a surface of the given top size in this file's format.
    std::uint32_t getSurfaceSize(std::uint32_t height, std::uint32_t width, std::uint32_t level = 0) const;
    std::uint32_t getSurfaceSize(std::uint32_t level = 0) const
    {
        return getSurfaceSize(mHeight, mWidth, level);
    }
    std::uint32_t getPitch(std::uint32_t level = 0) const;
    /// Summed size of a DXT chain of count levels.
    static std::uint32_t getSizeInBytes(GFXFormat format, std::uint32_t width, std::uint32_t height,
                                        std::uint32_t count);
    std::uint32_t getWidth(std::uint32_t level = 0) const;
    std::uint32_t getHeight(std::uint32_t level = 0) const;

    /// The shared DDS of path with dropMips top levels skipped when it is
    /// loaded now (a loaded one comes back as it is).
    static Resource<DDSFile> load(const Quenor::Path& path, std::uint32_t dropMips);
    /// A new DDS holding the bitmap's levels (R8G8B8 widened to R8G8B8X8); null for null.
    static DDSFile* fromBitmap(const GBitmap* bitmap);
    /// Replaces the last surface by its DXT1 to DXT5 blocks; false unless the
    /// pixels are 4 bytes and the target is a DXT format.
    bool compressToDXT(GFXFormat format);
    void swizzleForDXT5nm();

    static std::int32_t getActiveCount() { return smActiveFiles; }
    static std::uint32_t getDropCount() { return smDropMipCount; }

    std::uint32_t mFlags = 0;
    std::uint32_t mHeight = 0;
    std::uint32_t mWidth = 0;
    std::uint32_t mDepth = 0;
    std::uint32_t mPitchOrLinearSize = 0;
    std::uint32_t mMipMapCount = 0;
    GFXFormat mFormat = GFXFormatR8G8B8;
    std::uint32_t mBytesPerPixel = 0;
    String mCacheName;
    Quenor::Path mSourcePath;
    bool mHasTransparency = false;
    /// A missing cube face is a null entry.
    Vector<SurfaceData*> mSurfaces;

private:
    bool readSurface(Stream& stream, SurfaceData& surface, std::uint32_t drop);

    static inline std::int32_t smActiveFiles = 0;
    static inline std::uint32_t smDropMipCount = 0;
};

/// Turns RGBA normal-map pixels into the DXT5nm layout: (r, g, b, a) becomes
/// (0, g, 255, r).
class DXT5nmSwizzle : public Swizzle<std::uint8_t, 4>
{
public:
    DXT5nmSwizzle() = default;
    void applyInPlace(void* memory, std::size_t size) const override;
    void copyTo(void* destination, const void* source, std::size_t size) const override;
};

extern const DXT5nmSwizzle ImageUtilDXT5nmSwizzle;

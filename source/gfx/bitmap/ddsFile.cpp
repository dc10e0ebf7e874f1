// DDS reading and writing, level sizes, conversion from bitmaps, DXT
// compression through libsquish, the DXT5nm swizzle, DDS files as shared
// resources and the script function getActiveDDSFiles.
#include "gfx/bitmap/ddsFile.h"

#include <squish.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "core/resourceManager.h"
#include "core/stream/fileStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "platform/platformLibrary.h"

namespace
{
// Read low byte first this is 'D', 'D', 'S', ' ' (0x44, 0x44, 0x53, 0x20), the same packing
// ddsFourCC uses.
constexpr std::uint32_t c_ddsMagic = 0x20534444; // "DDS "
// The size field counts itself but not the magic before it, so header and magic together take 128
// bytes.
constexpr std::uint32_t c_ddsHeaderSize = 124;
constexpr std::uint32_t c_ddsPixelFormatSize = 32;

// Header flags.
constexpr std::uint32_t c_ddsdCaps = 0x1;
constexpr std::uint32_t c_ddsdHeight = 0x2;
constexpr std::uint32_t c_ddsdWidth = 0x4;
// Pitch and linear size describe the same header value, bytes per row or bytes of the whole top
// level, so the reader refuses a header that sets both.
constexpr std::uint32_t c_ddsdPitch = 0x8;
constexpr std::uint32_t c_ddsdPixelFormat = 0x1000;
constexpr std::uint32_t c_ddsdMipMapCount = 0x20000;
constexpr std::uint32_t c_ddsdLinearSize = 0x80000;
constexpr std::uint32_t c_ddsdDepth = 0x800000;

// Pixel format flags.
constexpr std::uint32_t c_ddpfAlphaPixels = 0x1;
constexpr std::uint32_t c_ddpfFourCC = 0x4;
constexpr std::uint32_t c_ddpfRGB = 0x40;
constexpr std::uint32_t c_ddpfLuminance = 0x20000;

// Tested in the second of the four caps words; the face bits sit in that same word.
constexpr std::uint32_t c_ddsCaps2CubeMap = 0x200;

/// A DDS holding less than half of its pixel data is refused rather than
/// zero-filled, so a few header bytes cannot make the reader allocate without
/// bound.
constexpr std::uint64_t c_ddsShortfallSlack = 65536;

// Packs the first character into the lowest byte: 'D', 'X', 'T', '1' gives 0x31545844. The casts
// through uint8_t keep a negative char from spreading sign bits over the other bytes.
constexpr std::uint32_t ddsFourCC(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

// Relies on the enumerators from DXT1 to DXT5 being consecutive, with nothing else between them.
bool isDXTFormat(GFXFormat format)
{
    return format >= GFXFormatDXT1 && format <= GFXFormatDXT5;
}

/// Blocks along a side: a partial block is stored whole, as every DDS writer
/// does (a 6-pixel side is 2 blocks, not 1), so levels of sides that are not
/// multiples of 4 are read where their writer put them.
std::uint32_t ddsBlocks(std::uint32_t pixels)
{
    // Raising 0 to 1 first means that even an empty side takes one block; sides of 1 to 4 give 1
    // and 5 gives 2.
    return (std::max(pixels, 1u) + 3) / 4;
}

std::uint32_t ddsShifted(std::uint32_t size, std::uint32_t level)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, hence the test. Below that a side
    // halves with truncation and stops at 1: 300 is 37 at level 3 and 1 at level 9.
    return level < 32 ? std::max(size >> level, 1u) : 1u;
}

/// The number of levels of a full chain for a top level of that size.
std::uint32_t ddsFullChain(std::uint32_t width, std::uint32_t height)
{
    // The longer side decides: 256 x 64 has 9 levels, the last ones 1 pixel high or nearly so. A
    // side of 16384 gives 15, which matches c_maxMipLevels.
    std::uint32_t levels = 1;
    for (std::uint32_t side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}
} // namespace

// The extern declaration in the header gives this const object external linkage; without it the
// name would be local to this translation unit.
const DXT5nmSwizzle ImageUtilDXT5nmSwizzle;

// Each level comes from new[], so it needs delete[]; a null level is harmless here.
DDSFile::SurfaceData::~SurfaceData()
{
    for (std::uint8_t* mip : mMips)
        delete[] mip;
}

// Both constructors count up and the destructor counts down, so any constructor added later has to
// do the same or getActiveCount drifts.
DDSFile::DDSFile()
{
    ++smActiveFiles;
}

// Deep copy: both objects own separate buffers afterwards. The header values are copied in the
// initialiser list because getSurfaceSize, called in the body, works from this object's flags,
// format and sizes.
DDSFile::DDSFile(const DDSFile& other)
    : mFlags(other.mFlags), mHeight(other.mHeight), mWidth(other.mWidth), mDepth(other.mDepth),
      mPitchOrLinearSize(other.mPitchOrLinearSize), mMipMapCount(other.mMipMapCount), mFormat(other.mFormat),
      mBytesPerPixel(other.mBytesPerPixel), mCacheName(other.mCacheName), mSourcePath(other.mSourcePath),
      mHasTransparency(other.mHasTransparency)
{
    ++smActiveFiles;
    for (const SurfaceData* surface : other.mSurfaces)
    {
        if (!surface)
        {
            // The null is copied too, so the faces after it keep their positions in mSurfaces.
            mSurfaces.push_back(nullptr);
            continue;
        }
        auto* copy = new SurfaceData;
        for (std::uint32_t level = 0; level < surface->mMips.size(); ++level)
        {
            // A level without data stays without: the copy holds what the
            // original does.
            if (!surface->mMips[level])
            {
                copy->mMips.push_back(nullptr);
                continue;
            }
            const std::uint32_t size = getSurfaceSize(level);
            auto* mip = new std::uint8_t[size];
            std::memcpy(mip, surface->mMips[level], size);
            copy->mMips.push_back(mip);
        }
        mSurfaces.push_back(copy);
    }
}

DDSFile::~DDSFile()
{
    // Deleting null does nothing, so the empty entries of absent cube faces need no test.
    --smActiveFiles;
    for (SurfaceData* surface : mSurfaces)
        delete surface;
}

std::uint32_t DDSFile::getWidth(std::uint32_t level) const
{
    return ddsShifted(mWidth, level);
}

std::uint32_t DDSFile::getHeight(std::uint32_t level) const
{
    return ddsShifted(mHeight, level);
}

std::uint32_t DDSFile::getSurfaceSize(std::uint32_t height, std::uint32_t width, std::uint32_t level) const
{
    const std::uint32_t w = ddsShifted(width, level);
    const std::uint32_t h = ddsShifted(height, level);
    // Raw levels have no row padding. For a file that passed readHeader the largest product is
    // 16384 * 16384 * 4, or 2^30, which fits in 32 bits.
    if (!(mFlags & Compressed))
        return w * h * mBytesPerPixel;
    // A block covers 4 x 4 pixels, in 8 bytes for DXT1 and 16 for the others. A 6 x 6 DXT5 image
    // takes 2 * 2 * 16 = 64 bytes, and its 3 x 3 second level takes 16.
    switch (mFormat)
    {
    case GFXFormatDXT1:
        return ddsBlocks(w) * ddsBlocks(h) * 8;
    case GFXFormatDXT2:
    case GFXFormatDXT3:
    case GFXFormatDXT4:
    case GFXFormatDXT5:
        return ddsBlocks(w) * ddsBlocks(h) * 16;
    default:
        Con::errorLine(
            "DDSFile::getSurfaceSize - invalid compressed texture format, we only support DXT1-5 right now.");
        return 0;
    }
}

std::uint32_t DDSFile::getPitch(std::uint32_t level) const
{
    const std::uint32_t w = ddsShifted(mWidth, level);
    if (!(mFlags & Compressed))
        return w * mBytesPerPixel;
    // For compressed data a row means a row of blocks, four pixel rows at once: 256 pixels of DXT1
    // are 64 blocks, or 512 bytes.
    switch (mFormat)
    {
    case GFXFormatDXT1:
        return ddsBlocks(w) * 8;
    case GFXFormatDXT2:
    case GFXFormatDXT3:
    case GFXFormatDXT4:
    case GFXFormatDXT5:
        return ddsBlocks(w) * 16;
    default:
        Con::errorLine(
            "DDSFile::getPitch - invalid compressed texture format, we only support DXT1-5 right now.");
        return 0;
    }
}

std::uint32_t DDSFile::getSizeInBytes(GFXFormat format, std::uint32_t width, std::uint32_t height,
                                      std::uint32_t count)
{
    // Anything other than DXT1 is counted at 16 bytes a block, so the caller must pass a DXT
    // format. A 256 x 256 DXT1 chain of 9 levels sums to 43704 bytes, the last three levels
    // costing a full block each.
    const std::uint32_t blockBytes = format == GFXFormatDXT1 ? 8 : 16;
    std::uint32_t total = 0;
    for (std::uint32_t level = 0; level < count; ++level)
        total += ddsBlocks(ddsShifted(width, level)) * ddsBlocks(ddsShifted(height, level)) * blockBytes;
    return total;
}

// Reads the fields strictly in file order, so no read may be skipped or moved even when its value
// goes unused. Members are filled along the way: after a refusal the object holds a partial header
// and should be discarded.
bool DDSFile::readHeader(Stream& stream)
{
    auto refuse = [](const char* message)
    {
        // The message is passed as an argument rather than as the format, so a percent sign in it
        // would print as is.
        Con::errorLine("%s", message);
        return false;
    };
    std::uint32_t magic = 0;
    if (!stream.read(&magic) || magic != c_ddsMagic)
        return refuse("DDSFile::readHeader - unexpected magic number, wanted 'DDS '!");
    std::uint32_t headerSize = 0;
    if (!stream.read(&headerSize) || headerSize != c_ddsHeaderSize)
        return refuse("DDSFile::readHeader - incorrect header size. Expected 124 bytes.");
    std::uint32_t headerFlags = 0;
    if (!stream.read(&headerFlags) ||
        !(headerFlags & (c_ddsdCaps | c_ddsdHeight | c_ddsdWidth | c_ddsdPixelFormat)))
        return refuse("DDSFile::readHeader - incorrect surface description flags.");

    // Flags are built up with |= from here on, so they must start empty.
    mFlags = 0;
    if (!stream.read(&mHeight) || !stream.read(&mWidth))
        return refuse("DDSFile::readHeader - truncated header.");
    if ((headerFlags & c_ddsdLinearSize) && (headerFlags & c_ddsdPitch))
        return refuse("DDSFile::readHeader - encountered both DDSD_LINEARSIZE and DDSD_PITCH!");
    if (!stream.read(&mPitchOrLinearSize))
        return refuse("DDSFile::readHeader - truncated header.");
    if (headerFlags & c_ddsdLinearSize)
        mFlags |= LinearSize;
    else if (headerFlags & c_ddsdPitch)
        mFlags |= PitchSize;

    // Both values occupy their place in the file whether or not the header flags declare them, so
    // they are read first and honoured only if flagged.
    std::uint32_t depth = 0;
    std::uint32_t mipCount = 0;
    if (!stream.read(&depth) || !stream.read(&mipCount))
        return refuse("DDSFile::readHeader - truncated header.");
    mDepth = 0;
    if (headerFlags & c_ddsdDepth)
    {
        mDepth = depth;
        mFlags |= Volume;
    }
    // An undeclared count means just the top level. A declared count of 0 is kept and passes this
    // function; read() is what turns it down.
    mMipMapCount = 1;
    if (headerFlags & c_ddsdMipMapCount)
    {
        mMipMapCount = mipCount;
        mFlags |= HasMips;
    }
    // These 44 bytes are read only to reach the pixel format, which starts at byte 76 of the file.
    std::uint32_t reserved[11];
    if (!stream.read(sizeof(reserved), reserved))
        return refuse("DDSFile::readHeader - truncated header.");

    std::uint32_t formatSize = 0;
    if (!stream.read(&formatSize) || formatSize != c_ddsPixelFormatSize)
        return refuse("DDSFile::readHeader - pixel format chunk has unexpected size!");
    // With the size before them these fields make up the 32 bytes of the pixel format. The masks
    // only move the stream forward; the format is chosen from the flags and the bit count.
    std::uint32_t pixelFlags = 0, fourCC = 0, bitCount = 0, masks[4] = {};
    if (!stream.read(&pixelFlags) || !stream.read(&fourCC) || !stream.read(&bitCount) ||
        !stream.read(sizeof(masks), masks))
        return refuse("DDSFile::readHeader - truncated header.");

    // The kinds are tried in the order luminance, RGB, FourCC, and the first flag found decides.
    // The alpha flag then separates formats of equal bit count, such as L16 and A8L8.
    const bool alpha = (pixelFlags & c_ddpfAlphaPixels) != 0;
    if (pixelFlags & c_ddpfLuminance)
    {
        mFlags |= RGBData;
        mBytesPerPixel = bitCount / 8;
        mHasTransparency = alpha;
        if (!alpha && bitCount == 16)
            mFormat = GFXFormatL16;
        else if (!alpha && bitCount == 8)
            mFormat = GFXFormatL8;
        else if (alpha && bitCount == 16)
            mFormat = GFXFormatA8L8;
        else if (alpha && bitCount == 8)
            mFormat = GFXFormatA4L4;
        else
            return refuse(alpha ? "DDSFile::readHeader - unable to match alpha Luminance format!"
                                : "DDSFile::readHeader - unable to match non-alpha Luminance format!");
    }
    else if (pixelFlags & c_ddpfRGB)
    {
        mFlags |= RGBData;
        // Set before the bit count is checked, but only 8, 16, 24 and 32 get past the chain below,
        // so an accepted file has 1 to 4 bytes per pixel.
        mBytesPerPixel = bitCount / 8;
        mHasTransparency = alpha;
        if (!alpha && bitCount == 24)
            mFormat = GFXFormatR8G8B8;
        else if (!alpha && bitCount == 32)
            mFormat = GFXFormatR8G8B8X8;
        else if (!alpha && bitCount == 16)
            mFormat = GFXFormatR5G6B5;
        else if (!alpha && bitCount == 8)
            mFormat = GFXFormatL8;
        else if (alpha && bitCount == 32)
            mFormat = GFXFormatR8G8B8A8;
        else if (alpha && bitCount == 16)
            mFormat = GFXFormatR5G5B5A1;
        else if (alpha && bitCount == 8)
            mFormat = GFXFormatA8;
        else
            return refuse(alpha ? "DDSFile::readHeader - unable to match alpha RGB format!"
                                : "DDSFile::readHeader - unable to match non-alpha RGB format!");
    }
    else if (pixelFlags & c_ddpfFourCC)
    {
        // mBytesPerPixel is not set on this path: sizes and pitches of compressed data come from
        // the block count.
        mFlags |= Compressed;
        mHasTransparency = alpha;
        if (fourCC == ddsFourCC('D', 'X', 'T', '1'))
            mFormat = GFXFormatDXT1;
        else if (fourCC == ddsFourCC('D', 'X', 'T', '2'))
            mFormat = GFXFormatDXT2;
        else if (fourCC == ddsFourCC('D', 'X', 'T', '3'))
            mFormat = GFXFormatDXT3;
        else if (fourCC == ddsFourCC('D', 'X', 'T', '4'))
            mFormat = GFXFormatDXT4;
        else if (fourCC == ddsFourCC('D', 'X', 'T', '5'))
            mFormat = GFXFormatDXT5;
        else
        {
            Con::errorLine("DDSFile::readHeader - unknown fourcc = '%c%c%c%c'", char(fourCC & 0xFF),
                           char((fourCC >> 8) & 0xFF), char((fourCC >> 16) & 0xFF),
                           char((fourCC >> 24) & 0xFF));
            return false;
        }
    }
    else
        return refuse("DDSFile::readHeader - incoherent pixel flags, neither RGB, FourCC, or Luminance!");

    // These last 20 bytes complete the 128, leaving the stream at the first pixel byte.
    std::uint32_t caps[4] = {}, reservedLast = 0;
    if (!stream.read(sizeof(caps), caps) || !stream.read(&reservedLast))
        return refuse("DDSFile::readHeader - truncated header.");
    if (caps[1] & c_ddsCaps2CubeMap)
    {
        mFlags |= CubeMap;
        // Pairs of the file's face bit and this class's flag, in the order the faces are stored.
        const std::uint32_t faces[6][2] = {{0x400, FacePosX},  {0x800, FaceNegX},  {0x1000, FacePosY},
                                           {0x2000, FaceNegY}, {0x4000, FacePosZ}, {0x8000, FaceNegZ}};
        for (const auto& face : faces)
            if (caps[1] & face[0])
                mFlags |= face[1];
    }

    // Sizes and the chain are bounded here, before anything is allocated or shifted by them.
    if (mWidth == 0 || mHeight == 0 || mWidth > c_maxDimension || mHeight > c_maxDimension)
        return refuse("DDSFile::readHeader - image size out of range.");
    // With the size limit above this caps the chain at 15 levels. A 256 x 64 image may declare 9
    // levels; 10 is refused.
    if (mMipMapCount > ddsFullChain(mWidth, mHeight))
        return refuse("DDSFile::readHeader - mip count exceeds the image's chain.");
    if (mFlags & Volume)
        return refuse("DDSFile::readHeader - volume textures are not supported.");
    return true;
}

// Expects the stream at the surface's first level and leaves it after the last, ready for the next
// face. Dropped levels are passed over without an entry, so mMips[0] is level number drop. Only a
// failed seek returns false.
bool DDSFile::readSurface(Stream& stream, SurfaceData& surface, std::uint32_t drop)
{
    for (std::uint32_t level = 0; level < mMipMapCount; ++level)
    {
        const std::uint32_t size = getSurfaceSize(level);
        if (level < drop)
        {
            // The target is held to the end of the stream, so a file that stops inside a dropped
            // level goes on to the kept levels, which then find no data and become zeros.
            if (!stream.setPosition(std::min(stream.getPosition() + size, stream.getStreamSize())))
                return false;
            continue;
        }
        auto* mip = new std::uint8_t[size];
        // Stored before it is filled, so the surface owns the buffer on every path.
        surface.mMips.push_back(mip);
        // The inner min keeps the unsigned subtraction from wrapping if the position lies past the
        // end. In a 1000-byte stream at position 900, a 256-byte level has 100 bytes available:
        // those are kept and 156 are zeroed. A stream that can't report its position is assumed to
        // have everything, so a failed read there zeroes the whole level.
        const std::uint32_t available =
            stream.hasCapability(Stream::CanPosition)
                ? std::min(size,
                           stream.getStreamSize() - std::min(stream.getPosition(), stream.getStreamSize()))
                : size;
        if (available == size && stream.read(size, mip))
            continue;
        // The part of a cut level that is there is kept; the rest is zero.
        if (available > 0 && available < size && stream.read(available, mip))
            std::memset(mip + available, 0, size - available);
        else
            std::memset(mip, 0, size);
        Con::errorLine("DDSFile::SurfaceData::addNextMip - failed to read mip!");
    }
    return true;
}

bool DDSFile::read(Stream& stream)
{
    // A count of 0 has to stop here, because the subtraction in the next statement would wrap.
    if (!readHeader(stream) || mMipMapCount == 0)
    {
        Con::errorLine("DDSFile::read - error reading header!");
        return false;
    }
    // At least the smallest level is always kept: asking to drop 20 of 9 levels drops 8.
    const std::uint32_t drop = std::min(smDropMipCount, mMipMapCount - 1);

    // A cube map stores only the faces its flags name.
    const std::uint32_t faces[6] = {FacePosX, FaceNegX, FacePosY, FaceNegY, FacePosZ, FaceNegZ};
    std::uint32_t surfaces = 1;
    if (mFlags & CubeMap)
        surfaces = std::uint32_t(std::count_if(std::begin(faces), std::end(faces),
                                               [this](std::uint32_t face) { return (mFlags & face) != 0; }));
    if (stream.hasCapability(Stream::CanPosition))
    {
        // 64 bits are needed: one level can reach 1 GiB, and six faces with their chains go past 4
        // GiB.
        std::uint64_t total = 0;
        for (std::uint32_t level = 0; level < mMipMapCount; ++level)
            total += getSurfaceSize(level);
        total *= surfaces;
        const std::uint64_t remaining =
            stream.getStreamSize() - std::min(stream.getPosition(), stream.getStreamSize());
        // The slack lets small damaged files through. With no pixel data at all, a 128 x 128 image
        // of 4 bytes per pixel needs exactly 65536 bytes and still loads as zeros, while a 256 x
        // 256 one is refused.
        if (total > 2 * remaining + c_ddsShortfallSlack)
        {
            Con::errorLine("DDSFile::read - the file holds less than half of its pixel data.");
            return false;
        }
    }

    // Cube maps always get six entries, so a face's index is fixed, from 0 for positive X to 5 for
    // negative Z, however many faces the file holds.
    if (mFlags & CubeMap)
    {
        for (std::uint32_t face : faces)
        {
            if (!(mFlags & face))
            {
                mSurfaces.push_back(nullptr);
                continue;
            }
            auto* surface = new SurfaceData;
            // Handed to mSurfaces before reading, so the destructor frees it if the read fails.
            mSurfaces.push_back(surface);
            if (!readSurface(stream, *surface, drop))
                return false;
        }
    }
    else
    {
        auto* surface = new SurfaceData;
        mSurfaces.push_back(surface);
        if (!readSurface(stream, *surface, drop))
            return false;
    }

    // The first kept level becomes the top level. The pitch or linear size is worked out while
    // mWidth and mHeight are still the file's; after they shrink, the same call would apply the
    // drop twice. Later levels keep their sizes, since halving in two stages truncates to the same
    // result.
    if (drop > 0)
    {
        if (mFlags & LinearSize)
            mPitchOrLinearSize = getSurfaceSize(drop);
        else if (mFlags & PitchSize)
            mPitchOrLinearSize = getPitch(drop);
        mMipMapCount -= drop;
        mHeight = getHeight(drop);
        mWidth = getWidth(drop);
    }
    return true;
}

bool DDSFile::writeHeader(Stream& stream)
{
    const bool compressed = (mFlags & Compressed) != 0;
    // Both values hold caps, height, width and pixel format; 0x81007 adds the linear size flag and
    // 0x100F the pitch flag.
    std::uint32_t headerFlags = compressed ? 0x81007 : 0x100F;
    if (mMipMapCount != 0)
        headerFlags |= c_ddsdMipMapCount;
    // A DDS made from a bitmap carries no size of its own: the top level's is written.
    const std::uint32_t pitchOrLinear =
        mPitchOrLinearSize ? mPitchOrLinearSize : (compressed ? getSurfaceSize(0) : getPitch(0));

    std::uint32_t fourCC = 0;
    if (mFormat == GFXFormatDXT1)
        fourCC = ddsFourCC('D', 'X', 'T', '1');
    else if (mFormat == GFXFormatDXT3)
        fourCC = ddsFourCC('D', 'X', 'T', '3');
    else if (mFormat == GFXFormatDXT5)
        fourCC = ddsFourCC('D', 'X', 'T', '5');

    // One 32-bit value per header field, in file order, beginning with the magic. The order is the
    // format, so entries can't be rearranged.
    const std::uint32_t values[] = {
        c_ddsMagic,
        c_ddsHeaderSize,
        headerFlags,
        mHeight,
        mWidth,
        pitchOrLinear,
        mDepth,
        mMipMapCount,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0, // reserved
        c_ddsPixelFormatSize,
        compressed ? c_ddpfFourCC : (c_ddpfRGB | (mBytesPerPixel == 4 ? 1u : 0u)),
        fourCC,
        8 * mBytesPerPixel,
        0x000000FF,
        0x00FF0000,
        0x0000FF00,
        0xFF000000,
        mMipMapCount != 0 ? 0x401008u : 0x1000u,
        0,
        0,
        0, // caps
        0, // reserved
    };
    static_assert(sizeof(values) == 128, "the header is 128 bytes with its magic");
    bool ok = true;
    // The write stands before && ok so that it runs even after an earlier failure; the result is
    // true only if every write succeeded.
    for (std::uint32_t value : values)
        ok = stream.write(value) && ok;
    return ok;
}

bool DDSFile::write(Stream& stream)
{
    if (!writeHeader(stream))
        return false;
    if (mFlags & (CubeMap | Volume))
        return true;
    if (mSurfaces.empty() || !mSurfaces.last())
        return false;
    // An image that isn't a cube map has a single surface, so the last one is the image.
    const SurfaceData& surface = *mSurfaces.last();
    for (std::uint32_t level = 0; level < mMipMapCount && level < surface.mMips.size(); ++level)
        if (!stream.write(getSurfaceSize(level), surface.mMips[level]))
            Con::errorLine("DDSFile::SurfaceData::writeNextMip - failed to write mip!");
    return true;
}

// The caller owns the result. A bitmap without pixels at level 0 gives null, like a null bitmap.
DDSFile* DDSFile::fromBitmap(const GBitmap* bitmap)
{
    if (!bitmap || !bitmap->getBits(0))
        return nullptr;
    auto* dds = new DDSFile;
    dds->mHeight = std::max(bitmap->getHeight(), 1u);
    dds->mWidth = std::max(bitmap->getWidth(), 1u);
    dds->mDepth = 0;
    dds->mFormat = bitmap->getFormat();
    dds->mFlags = RGBData;
    dds->mBytesPerPixel = bitmap->getBytesPerPixel();
    dds->mMipMapCount = bitmap->getNumMipLevels();
    dds->mHasTransparency = bitmap->getHasTransparency();
    const bool widen = dds->mFormat == GFXFormatR8G8B8;
    if (widen)
    {
        // Changed before any level is sized, so getSurfaceSize below already counts 4 bytes per
        // pixel.
        dds->mFormat = GFXFormatR8G8B8X8;
        dds->mBytesPerPixel = 4;
    }
    if (dds->mMipMapCount > 1)
        dds->mFlags |= HasMips;

    auto* surface = new SurfaceData;
    dds->mSurfaces.push_back(surface);
    for (std::uint32_t level = 0; level < dds->mMipMapCount; ++level)
    {
        const std::uint32_t size = dds->getSurfaceSize(level);
        auto* mip = new std::uint8_t[size];
        surface->mMips.push_back(mip);
        const std::uint8_t* from = bitmap->getBits(level);
        if (!widen)
        {
            // The size is computed from the DDS's own dimensions, so the bitmap's levels must
            // halve in the same way and be packed without row padding.
            std::memcpy(mip, from, size);
            continue;
        }
        // size / 4 is the pixel count: a 2 x 2 level has size 16, so 4 pixels are taken from 12
        // source bytes. The added fourth byte is 255, fully opaque if it is read as alpha.
        for (std::uint32_t i = 0; i < size / 4; ++i)
        {
            mip[4 * i] = from[3 * i];
            mip[4 * i + 1] = from[3 * i + 1];
            mip[4 * i + 2] = from[3 * i + 2];
            mip[4 * i + 3] = 255;
        }
    }
    return dds;
}

namespace
{
/// squish::CompressImage of whole rows, from a library loaded at the first
/// compression.
using SquishCompressImage = void (*)(const squish::u8*, int, int, void*, int, float*);
SquishCompressImage squishCompressImage()
{
    // The static makes the lookup happen once, and a failed lookup is remembered as well. The
    // mangled name spells out the parameter types, and nothing checks them against
    // SquishCompressImage, so the two must be changed together.
    static const auto compress = Platform::bindFunction<SquishCompressImage>(
        Platform::systemLibrary("libsquish.so.0"), "_ZN6squish13CompressImageEPKhiiPviPf");
    return compress;
}
} // namespace

// Refusals, including an absent library, come before anything is modified, so after false the raw
// pixels are still in place. Pixels that are already compressed are refused too.
bool DDSFile::compressToDXT(GFXFormat format)
{
    if (mBytesPerPixel != 4 || !isDXTFormat(format) || (mFlags & Compressed) || mSurfaces.empty() ||
        !mSurfaces.last())
        return false;
    const auto compressImage = squishCompressImage();
    if (!compressImage)
    {
        Con::errorLine("DDSFile::compressToDXT - the block compressor (libsquish.so.0) is not available");
        return false;
    }
    // Range fit is squish's quick method, trading some quality for speed.
    int flags = squish::kColourRangeFit;
    // DXT2 is stored in the same blocks as DXT3, and DXT4 in those of DXT5; the pairs differ only
    // in whether colour is premultiplied by alpha.
    if (format == GFXFormatDXT1)
        flags |= squish::kDxt1;
    else if (format == GFXFormatDXT2 || format == GFXFormatDXT3)
        flags |= squish::kDxt3;
    else
        flags |= squish::kDxt5;

    SurfaceData* source = mSurfaces.last();
    // Sizes of the raw levels, taken before the format changes.
    Vector<std::uint32_t> widths, heights;
    for (std::uint32_t level = 0; level < source->mMips.size(); ++level)
    {
        widths.push_back(getWidth(level));
        heights.push_back(getHeight(level));
    }
    // Format and flag must change before the loop, since getSurfaceSize has to return block sizes
    // there: a 256 x 256 level goes from 262144 raw bytes to 32768 for DXT1.
    mFormat = format;
    mFlags |= Compressed;
    auto* compressed = new SurfaceData;
    for (std::uint32_t level = 0; level < source->mMips.size(); ++level)
    {
        // squish also rounds partial blocks up, so a level smaller than 4 x 4 fills one whole
        // block of this buffer.
        auto* blocks = new std::uint8_t[getSurfaceSize(level)];
        compressImage(source->mMips[level], int(widths[level]), int(heights[level]), blocks, flags, nullptr);
        compressed->mMips.push_back(blocks);
    }
    mSurfaces.last() = compressed;
    delete source;
    // The old value described raw pixels; with 0, writeHeader computes the compressed size of the
    // top level instead.
    mPitchOrLinearSize = 0;
    return true;
}

// Works on raw 4-byte pixels, so it belongs before compressToDXT; afterwards the same bytes are
// DXT blocks and the swizzle would scramble them. The format isn't checked here.
void DDSFile::swizzleForDXT5nm()
{
    if (mSurfaces.empty() || !mSurfaces.last())
        return;
    SurfaceData& surface = *mSurfaces.last();
    for (std::uint32_t level = 0; level < surface.mMips.size(); ++level)
        ImageUtilDXT5nmSwizzle.applyInPlace(surface.mMips[level], getSurfaceSize(level));
}

Resource<DDSFile> DDSFile::load(const Quenor::Path& path, std::uint32_t dropMips)
{
    // Resource creation receives only a path, so the count travels through this static, which
    // read() consults. It goes back to 0 afterwards so that a DDS loaded by another route keeps
    // all its levels.
    smDropMipCount = dropMips;
    Resource<DDSFile> result = ResourceManager::get().load(path);
    smDropMipCount = 0;
    return result;
}

void DXT5nmSwizzle::applyInPlace(void* memory, std::size_t size) const
{
    // Source and destination may be the same pointer because copyTo saves the two channels it
    // needs before writing a pixel.
    copyTo(memory, memory, size);
}

void DXT5nmSwizzle::copyTo(void* destination, const void* source, std::size_t size) const
{
    const auto* in = static_cast<const std::uint8_t*>(source);
    auto* out = static_cast<std::uint8_t*>(destination);
    // Writing the test as i + 4 <= size avoids the wrap that size - 4 would have for sizes under
    // 4. One to three bytes left over at the end aren't touched.
    for (std::size_t i = 0; i + 4 <= size; i += 4)
    {
        // The pixel (200, 120, 255, 255) becomes (0, 120, 255, 200): x moves to alpha and y stays
        // in green, the two channels DXT5 keeps most precisely, and z can be rebuilt from them for
        // a unit normal.
        const std::uint8_t first = in[i];
        const std::uint8_t second = in[i + 1];
        out[i] = 0;
        out[i + 1] = second;
        out[i + 2] = 255;
        out[i + 3] = first;
    }
}

template <>
ResourceBase::Signature Resource<DDSFile>::signature()
{
    return makeSignature('D', 'D', 'S', ' ');
}

// Gives up ownership of the new object to its caller; null means the file didn't open or read()
// refused it.
template <>
void* Resource<DDSFile>::create(const Quenor::Path& path)
{
    std::unique_ptr<FileStream> stream(
        FileStream::createAndOpen(path.getFullPath(), Quenor::FS::AccessMode::Read));
    if (!stream)
        return nullptr;
    // Held by unique_ptr so that a failed read frees the object with whatever levels it had
    // gathered.
    auto dds = std::make_unique<DDSFile>();
    if (!dds->read(*stream))
        return nullptr;
    dds->mSourcePath = path;
    dds->mCacheName =
        Quenor::Path::join(Quenor::Path::join(path.getRoot(), ':', path.getPath()), '/', path.getFileName());
    return dds.release();
}

namespace
{
// Counts every living DDSFile, including copies and those made by fromBitmap, not just the ones
// loaded as resources.
std::int32_t scriptGetActiveDDSFiles()
{
    return DDSFile::getActiveCount();
}
} // namespace

ENGINE_SCRIPT_FUNCTION0(getActiveDDSFiles, scriptGetActiveDDSFiles, "S32 getActiveDDSFiles()",
                        "Returns the count of active DDSs files in memory.\n@ingroup Rendering\n");

// GBitmap storage, pixel access, copies, format conversion and mip chains.
#include "gfx/bitmap/gBitmap.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "gfx/bitmap/bitmapUtils.h"

namespace
{
// Reads two bytes through memcpy, so a byte pointer into the pixel buffer can yield a 16-bit value
// without breaking alignment or aliasing rules. The value comes out in the machine's own byte
// order, matching store16.
void load16(const std::uint8_t* address, std::uint16_t& value)
{
    std::memcpy(&value, address, sizeof(value));
}

// Takes 32 bits because the callers build the value with integer shifts and ors; only the low 16
// bits are kept.
void store16(std::uint8_t* address, std::uint32_t value)
{
    const std::uint16_t narrow = std::uint16_t(value);
    std::memcpy(address, &narrow, sizeof(narrow));
}
} // namespace

// The offsets are the one member without an initializer in the class, so they are set here.
// 0xFFFFFFFF marks a level that does not exist; getBits tests the level count first and so does
// not add that marker to the buffer pointer.
GBitmap::GBitmap()
{
    std::fill(std::begin(mLevelOffsets), std::end(mLevelOffsets), 0xFFFFFFFFu);
}

// Delegating to the default constructor first matters: allocate reads mData and mDataSize to carry
// old bytes over, and must find null and 0. Its result is dropped here, so a caller learns of a
// refusal by testing getBits(0) for null, as makeReduced does.
GBitmap::GBitmap(std::uint32_t width, std::uint32_t height, bool withMips, GFXFormat format) : GBitmap()
{
    (void)allocate(width, height, withMips, format);
}

// Deep copy, mip levels included. Offsets are relative to the buffer start, so they hold unchanged
// for the new buffer. mData is left out of the initializer list and stays null when other is
// empty.
GBitmap::GBitmap(const GBitmap& other)
    : mFormat(other.mFormat), mDataSize(other.mDataSize), mWidth(other.mWidth), mHeight(other.mHeight),
      mPixelSize(other.mPixelSize), mLevelCount(other.mLevelCount), mTransparent(other.mTransparent)
{
    std::copy(std::begin(other.mLevelOffsets), std::end(other.mLevelOffsets), std::begin(mLevelOffsets));
    if (other.mData)
    {
        mData = new std::uint8_t[mDataSize];
        std::memcpy(mData, other.mData, mDataSize);
    }
}

GBitmap::~GBitmap()
{
    delete[] mData;
}

// Every format gets the bytes its pixels really take: 16-bit, float and
// depth bitmaps are filled from textures and screen reads of that format,
// and a buffer sized at one byte a pixel would be written past its end.
std::uint32_t GBitmap::getFormatBytesPerPixel(GFXFormat format)
{
    switch (format)
    {
    case GFXFormatA8:
    case GFXFormatL8:
    case GFXFormatA4L4:
        return 1;
    case GFXFormatR5G6B5:
    case GFXFormatR5G5B5A1:
    case GFXFormatR5G5B5X1:
    case GFXFormatA8L8:
    case GFXFormatL16:
    case GFXFormatR16F:
    case GFXFormatD16:
        return 2;
    case GFXFormatR8G8B8:
        return 3;
    case GFXFormatR8G8B8A8:
    case GFXFormatR8G8B8X8:
    case GFXFormatB8G8R8A8:
    case GFXFormatR32F:
    case GFXFormatR16G16:
    case GFXFormatR16G16F:
    case GFXFormatR10G10B10A2:
    case GFXFormatD32:
    case GFXFormatD24X8:
    case GFXFormatD24S8:
    case GFXFormatD24FS8:
        return 4;
    case GFXFormatR16G16B16A16:
    case GFXFormatR16G16B16A16F:
        return 8;
    case GFXFormatR32G32B32A32F:
        return 16;
    default:
        // Block-compressed formats have no per-pixel size.
        return 0;
    }
}

// Runs in three stages: choose a refusal reason, work out offsets and total size in locals, then
// commit to the members. Nothing in the object may be written before the refusal check in the
// middle.
bool GBitmap::allocate(std::uint32_t width, std::uint32_t height, bool withMips, GFXFormat format)
{
    const std::uint32_t pixelSize = getFormatBytesPerPixel(format);
    const char* refusal = nullptr;
    if (pixelSize == 0)
        refusal = "format has no pixel size";
    else if (width == 0 || height == 0 || width > c_maxDimension || height > c_maxDimension)
        refusal = "size out of range";
    else if (withMips && (width > c_maxMipDimension || height > c_maxMipDimension))
        refusal = "mip chain too long";

    // The new layout is worked out first: a refusal leaves the bitmap as it was.
    std::uint32_t offsets[c_maxMipLevels];
    std::fill(std::begin(offsets), std::end(offsets), 0xFFFFFFFFu);
    std::uint32_t levelCount = 1;
    offsets[0] = 0;
    // At most 16384 x 16384 x 16 bytes plus a short chain: computed in 64 bits.
    std::uint64_t size = std::uint64_t(width) * height * pixelSize;
    // Each pass places the next level right behind the current one, then halves the sides, neither
    // going below 1. For 8 x 2 at 3 bytes a pixel: size starts at 48, level 1 (4 x 1) sits at 48,
    // level 2 (2 x 1) at 60, level 3 (1 x 1) at 66, and the total is 69 bytes in 4 levels. The
    // refusal test keeps the loop from running past the offsets array, since sides up to
    // c_maxMipDimension give at most 13 levels.
    if (!refusal && withMips)
    {
        std::uint32_t w = width;
        std::uint32_t h = height;
        while (w != 1 || h != 1)
        {
            offsets[levelCount] = offsets[levelCount - 1] + w * h * pixelSize;
            ++levelCount;
            w = std::max(w >> 1, 1u);
            h = std::max(h >> 1, 1u);
            size += std::uint64_t(w) * h * pixelSize;
        }
        if (width == 1 && height == 1)
        {
            // A 1 x 1 top level still gets its one-pixel second level.
            offsets[1] = pixelSize;
            levelCount = 2;
            size += pixelSize;
        }
    }
    // The side limits alone do not rule this out: 16384 x 16384 at 16 bytes is 4294967296, one
    // more than mDataSize can hold. Every size computed later in 32 bits, as in getSurfaceSize,
    // leans on this check.
    if (!refusal && size > 0xFFFFFFFFull)
        refusal = "size out of range";
    if (refusal)
    {
        Con::errorLine("GBitmap::allocate - %s (%u x %u)", refusal, width, height);
        return false;
    }

    // The old buffer and its size are kept aside, as both members are overwritten before the old
    // bytes are copied.
    std::uint8_t* oldData = mData;
    const std::uint32_t oldSize = mDataSize;
    mWidth = width;
    mHeight = height;
    mFormat = format;
    mPixelSize = pixelSize;
    std::copy(std::begin(offsets), std::end(offsets), std::begin(mLevelOffsets));
    mLevelCount = levelCount;
    mDataSize = std::uint32_t(size);
    mData = new std::uint8_t[mDataSize];
    std::memset(mData, 0xFF, mDataSize);
    if (oldData)
    {
        // Bytes are carried over in a straight run, not pixel by pixel. The picture survives only
        // if width and format stay the same, which is what buildMipChain relies on when it adds a
        // chain to an existing top level.
        std::memcpy(mData, oldData, std::min(oldSize, mDataSize));
        delete[] oldData;
    }
    return true;
}

// Format and pixel size keep their last values. With the level count at 0 getBits returns null for
// every level, so the old offsets are no longer reached. allocate can be called again afterwards.
void GBitmap::deleteImage()
{
    delete[] mData;
    mData = nullptr;
    mDataSize = 0;
    mWidth = 0;
    mHeight = 0;
    mLevelCount = 0;
}

std::uint8_t* GBitmap::getBits(std::uint32_t level)
{
    return level < mLevelCount ? mData + mLevelOffsets[level] : nullptr;
}

const std::uint8_t* GBitmap::getBits(std::uint32_t level) const
{
    return level < mLevelCount ? mData + mLevelOffsets[level] : nullptr;
}

// No bounds check: x and y must lie inside the top level, as getPixel and setPixel make sure
// before calling. The sum is done in size_t, so large bitmaps do not overflow a 32-bit product.
std::uint8_t* GBitmap::getAddress(std::int32_t x, std::int32_t y)
{
    return getBits(0) + (std::size_t(x) + std::size_t(y) * mWidth) * mPixelSize;
}

const std::uint8_t* GBitmap::getAddress(std::int32_t x, std::int32_t y) const
{
    return getBits(0) + (std::size_t(x) + std::size_t(y) * mWidth) * mPixelSize;
}

// Shifting a 32-bit value by 32 or more is undefined, hence the test on level. The lower bound of
// 1 applies to an empty bitmap too, so emptiness is told by getBits or getNumMipLevels, not by the
// width.
std::uint32_t GBitmap::getWidth(std::uint32_t level) const
{
    return level < 32 ? std::max(mWidth >> level, 1u) : 1u;
}

std::uint32_t GBitmap::getHeight(std::uint32_t level) const
{
    return level < 32 ? std::max(mHeight >> level, 1u) : 1u;
}

std::uint32_t GBitmap::getSurfaceSize(std::uint32_t level) const
{
    return level < mLevelCount ? getWidth(level) * getHeight(level) * mPixelSize : 0;
}

bool GBitmap::getPixel(std::uint32_t x, std::uint32_t y, ColorI& out) const
{
    if (x >= mWidth || y >= mHeight || !mData)
        return false;
    const std::uint8_t* p = getAddress(std::int32_t(x), std::int32_t(y));
    switch (mFormat)
    {
    // The single byte goes into all four channels, alpha included, which lets scanForTransparency
    // treat A8 like the formats with a separate alpha.
    case GFXFormatA8:
    case GFXFormatL8:
        out = ColorI(p[0], p[0], p[0], p[0]);
        return true;
    // Colour channels come back as the raw 5-bit values 0 to 31, not stretched to 255, while alpha
    // becomes 0 or 255. For 0x550B that gives red 10, green 20, blue 5, alpha 255.
    case GFXFormatR5G5B5A1:
    {
        std::uint16_t value;
        load16(p, value);
        out = ColorI(std::uint8_t(value >> 11), std::uint8_t((value >> 6) & 31),
                     std::uint8_t((value >> 1) & 31), (value & 1) ? 255 : 0);
        return true;
    }
    // Alpha is reported as 255 whatever the unused fourth byte of R8G8B8X8 holds.
    case GFXFormatR8G8B8:
    case GFXFormatR8G8B8X8:
        out = ColorI(p[0], p[1], p[2], 255);
        return true;
    case GFXFormatR8G8B8A8:
        out = ColorI(p[0], p[1], p[2], p[3]);
        return true;
    default:
        return false;
    }
}

bool GBitmap::setPixel(std::uint32_t x, std::uint32_t y, const ColorI& color)
{
    if (x >= mWidth || y >= mHeight || !mData)
        return false;
    std::uint8_t* p = getAddress(std::int32_t(x), std::int32_t(y));
    switch (mFormat)
    {
    // Only alpha is stored: the colour (200, 200, 200, 255) writes 255, not 200.
    case GFXFormatA8:
    case GFXFormatL8:
        p[0] = color.alpha;
        return true;
    // The channels are expected already reduced to their bit widths: red and blue 0 to 31, green 0
    // to 63. Larger values run into the neighbouring field. Red 31, green 63, blue 0 gives 0xFFE0.
    case GFXFormatR5G6B5:
        store16(p, std::uint32_t(color.red) << 11 | std::uint32_t(color.green) << 5 | color.blue);
        return true;
    // Red, green and blue must be 0 to 31, the same range getPixel returns, so a pixel read can be
    // written back unchanged. Any alpha other than 0 sets the low bit.
    case GFXFormatR5G5B5A1:
        store16(p, std::uint32_t(color.red) << 11 | std::uint32_t(color.green) << 6 |
                       std::uint32_t(color.blue) << 1 | (color.alpha != 0 ? 1u : 0u));
        return true;
    case GFXFormatR8G8B8:
        p[0] = color.red;
        p[1] = color.green;
        p[2] = color.blue;
        return true;
    case GFXFormatR8G8B8A8:
    case GFXFormatR8G8B8X8:
        p[0] = color.red;
        p[1] = color.green;
        p[2] = color.blue;
        p[3] = color.alpha;
        return true;
    default:
        return false;
    }
}

// Packs the colour once through setPixel, repeats those bytes along the first row, then copies
// that row down. Only the top level is touched; lower levels need buildMipChain afterwards.
void GBitmap::fill(const ColorI& color)
{
    if (!mData)
        return;
    (void)setPixel(0, 0, color);
    mTransparent = color.alpha < 255;
    std::uint8_t* row = getBits(0);
    for (std::uint32_t x = 1; x < mWidth; ++x)
        std::memcpy(row + std::size_t(x) * mPixelSize, row, mPixelSize);
    const std::size_t rowBytes = std::size_t(mWidth) * mPixelSize;
    for (std::uint32_t y = 1; y < mHeight; ++y)
        std::memcpy(row + y * rowBytes, row, rowBytes);
}

// Unlike fill, this covers the whole buffer, mip levels included.
void GBitmap::fillWhite()
{
    if (mData)
        std::memset(mData + mLevelOffsets[0], 0xFF, mDataSize - mLevelOffsets[0]);
    mTransparent = false;
}

// Picks one pixel without blending. u and v are scaled by side minus 1 and the fraction is cut
// off, so in a 4 pixel wide bitmap u = 0.5 gives 1.5 and reads column 1. Values outside 0 to 1
// clamp to the edge. Alpha stays 1.
ColorF GBitmap::sampleColor(float u, float v) const
{
    ColorF result(0.5f, 0.5f, 0.5f, 1.0f);
    // More than 2 bytes a pixel also guarantees that the three byte reads below stay inside the
    // pixel.
    if (mPixelSize <= 2 || !mData)
        return result;
    const float maxX = float(mWidth - 1);
    const float maxY = float(mHeight - 1);
    const std::uint32_t x = std::uint32_t(std::clamp(u * maxX, 0.0f, maxX));
    const std::uint32_t y = std::uint32_t(std::clamp(v * maxY, 0.0f, maxY));
    const std::uint8_t* p = getAddress(std::int32_t(x), std::int32_t(y));
    result.red = p[0] / 255.0f;
    result.green = p[1] / 255.0f;
    result.blue = p[2] / 255.0f;
    return result;
}

// Stores the answer in mTransparent as well as returning it, so a flag set earlier through
// setHasTransparency is replaced. Only the top level is looked at.
bool GBitmap::scanForTransparency()
{
    mTransparent = false;
    if (mFormat != GFXFormatA8 && mFormat != GFXFormatR5G5B5A1 && mFormat != GFXFormatR8G8B8A8)
        return false;
    ColorI pixel;
    // The break leaves just the inner loop; the flag in the outer condition ends the scan.
    for (std::uint32_t y = 0; y < mHeight && !mTransparent; ++y)
        for (std::uint32_t x = 0; x < mWidth; ++x)
            if (getPixel(x, y, pixel) && pixel.alpha < 255)
            {
                mTransparent = true;
                break;
            }
    return mTransparent;
}

void GBitmap::copyRect(const GBitmap* source, const RectI& sourceRect, const Point2I& destination,
                       std::uint32_t level)
{
    if (!source || source->mFormat != mFormat || !source->mData || !mData || level >= mLevelCount)
        return;
    // 64-bit sums keep huge rectangles from wrapping into range.
    const std::int64_t sx = sourceRect.point.x;
    const std::int64_t sy = sourceRect.point.y;
    const std::int64_t w = sourceRect.extent.x;
    const std::int64_t h = sourceRect.extent.y;
    const std::int64_t dx = destination.x;
    const std::int64_t dy = destination.y;
    // An empty height ends here; a width of 0 passes and copies rows of 0 bytes.
    if (sx < 0 || sy < 0 || w < 0 || h <= 0 || sx + w > source->mWidth || sy + h > source->mHeight)
        return;
    if (dx < 0 || dy < 0 || dx + w > getWidth(level) || dy + h > getHeight(level))
        return;
    // Source and destination step by their own row lengths: level 2 of a 256 pixel wide bitmap has
    // rows of 64 pixels, while the source's top level may have any width.
    const std::size_t rowBytes = std::size_t(w) * mPixelSize;
    const std::size_t sourcePitch = std::size_t(source->mWidth) * mPixelSize;
    const std::size_t destPitch = std::size_t(getWidth(level)) * mPixelSize;
    const std::uint8_t* from =
        source->getBits(0) + std::size_t(sy) * sourcePitch + std::size_t(sx) * mPixelSize;
    std::uint8_t* to = getBits(level) + std::size_t(dy) * destPitch + std::size_t(dx) * mPixelSize;
    for (std::int64_t row = 0; row < h; ++row)
        std::memmove(to + std::size_t(row) * destPitch, from + std::size_t(row) * sourcePitch, rowBytes);
}

// Counts pixels from the byte size rather than from the sides, so mip levels are carried along
// with the top level. From a one-level 4 x 4 RGBA bitmap, channel 3 puts 16 alpha bytes into an A8
// bitmap that has room for at least 16 pixels.
bool GBitmap::copyChannel(std::uint32_t channel, GBitmap* destination) const
{
    if (!destination || !mData || !destination->mData || channel >= mPixelSize)
        return false;
    const std::uint32_t pixels = (mDataSize - mLevelOffsets[0]) / mPixelSize;
    const std::uint32_t room =
        (destination->mDataSize - destination->mLevelOffsets[0]) / destination->mPixelSize;
    if (room < pixels)
        return false;
    const std::uint8_t* from = mData + mLevelOffsets[0] + channel;
    std::uint8_t* to = destination->mData + destination->mLevelOffsets[0];
    for (std::uint32_t i = 0; i < pixels; ++i, from += mPixelSize, to += destination->mPixelSize)
        *to = *from;
    return true;
}

// Offsets are in bytes, so a new pixel size moves every level but the first: in a 4 x 4 bitmap
// going from 4 to 3 bytes, level 1 moves from 64 to 48. mPixelSize must already hold the new
// value.
void GBitmap::setLevelOffsets()
{
    mLevelOffsets[0] = 0;
    for (std::uint32_t level = 1; level < mLevelCount; ++level)
        mLevelOffsets[level] =
            mLevelOffsets[level - 1] + getWidth(level - 1) * getHeight(level - 1) * mPixelSize;
}

// Picks one conversion by source and target format. The pairs without one return before mFormat or
// the buffer is touched.
bool GBitmap::convertFormat(GFXFormat format)
{
    if (format == mFormat)
        return true;
    if (!mData)
        return false;

    // Levels lie back to back without padding, so the whole chain converts as a single run of
    // pixels: a 4 x 4 chain is 16 + 4 + 1 = 21.
    std::uint32_t pixels = 0;
    for (std::uint32_t level = 0; level < mLevelCount; ++level)
        pixels += getWidth(level) * getHeight(level);

    // Fresh buffers: a new pixel size of newPixelSize, filled by convert.
    auto replace = [&](std::uint32_t newPixelSize, auto&& convert)
    {
        auto* fresh = new std::uint8_t[std::size_t(pixels) * newPixelSize];
        convert(mData, fresh);
        delete[] mData;
        mData = fresh;
        mDataSize = pixels * newPixelSize;
        mPixelSize = newPixelSize;
    };

    // R8G8B8A8 and R8G8B8X8 share one byte layout. Going from one to the other passes the last
    // test below and changes only mFormat, not the pixels.
    const bool fourBytes = mFormat == GFXFormatR8G8B8A8 || mFormat == GFXFormatR8G8B8X8;
    if (mFormat == GFXFormatA8 && format == GFXFormatR8G8B8A8)
        replace(4, [&](const std::uint8_t* from, std::uint8_t* to) { convertA8ToRGBA(from, to, pixels); });
    else if (mFormat == GFXFormatR8G8B8 && format == GFXFormatR5G5B5A1)
    {
        convertRGBTo5551(mData, reinterpret_cast<std::uint16_t*>(mData), pixels);
        mPixelSize = 2;
    }
    else if (mFormat == GFXFormatR8G8B8 && (format == GFXFormatR8G8B8A8 || format == GFXFormatR8G8B8X8))
        replace(4, [&](const std::uint8_t* from, std::uint8_t* to) { convertRGBToRGBX(from, to, pixels); });
    else if (fourBytes && format == GFXFormatR8G8B8)
        replace(3, [&](const std::uint8_t* from, std::uint8_t* to) { convertRGBXToRGB(from, to, pixels); });
    else if (!(fourBytes && (format == GFXFormatR8G8B8A8 || format == GFXFormatR8G8B8X8)))
        return false;

    mFormat = format;
    setLevelOffsets();
    return true;
}

namespace
{
/// The reduction buildMipChain uses for the format; null where it has none.
BitmapReduceFunc bitmapReduceFor(GFXFormat format)
{
    switch (format)
    {
    case GFXFormatR5G5B5A1:
        return reduceMip5551;
    case GFXFormatR8G8B8:
        return bitmapReduceRGB;
    case GFXFormatR8G8B8A8:
    case GFXFormatR8G8B8X8:
        return bitmapReduceRGBA;
    default:
        return nullptr;
    }
}
} // namespace

void GBitmap::buildMipChain()
{
    if (!mData)
        return;
    // A bitmap without a chain gets one here; its size and format do not change, so the top level
    // keeps its pixels at offset 0. A side above c_maxMipDimension makes allocate refuse, and the
    // bitmap stays at one level.
    if (mLevelCount == 1 && !allocate(mWidth, mHeight, true, mFormat))
        return;

    const BitmapReduceFunc reduce = bitmapReduceFor(mFormat);
    if (!reduce)
        return;
    // The order matters, as each level is reduced from the finished one above it. Note that height
    // is passed before width.
    for (std::uint32_t level = 1; level < mLevelCount; ++level)
        reduce(getBits(level - 1), getBits(level), getHeight(level - 1), getWidth(level - 1));
}

std::unique_ptr<GBitmap> GBitmap::makeReduced(std::uint32_t power) const
{
    const BitmapReduceFunc reduce = bitmapReduceFor(mFormat);
    if (!reduce || !mData)
        return nullptr;
    // Two levels live at a time, each made from the one above it as the
    // chain would make it.
    const GBitmap* from = this;
    std::unique_ptr<GBitmap> level;
    // Stops at 1 x 1 however large power is: an 8 x 2 bitmap passes 4 x 1 and 2 x 1 and is done
    // after three steps.
    for (std::uint32_t i = 0; i < power && (from->getWidth() > 1 || from->getHeight() > 1); ++i)
    {
        auto next = std::make_unique<GBitmap>(std::max(from->getWidth() >> 1, 1u),
                                              std::max(from->getHeight() >> 1, 1u), false, mFormat);
        // The constructor cannot report a refused allocation, so a null top level stands for it.
        if (!next->getBits(0))
            return nullptr;
        reduce(from->getBits(0), next->getBits(0), from->getHeight(), from->getWidth());
        // This assignment frees the previous level, which from still points at. The reduction has
        // to be finished before it, and from has to be moved on straight after.
        level = std::move(next);
        from = level.get();
    }
    // Reached with power 0, and with a top level that is already 1 x 1.
    if (!level)
        level = std::make_unique<GBitmap>(*this);
    // Levels made in the loop start with the flag false, and the reductions work on raw pixels
    // only, so it is carried over by hand.
    level->setHasTransparency(mTransparent);
    return level;
}

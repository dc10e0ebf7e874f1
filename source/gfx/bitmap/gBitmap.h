// GBitmap: an image in memory. One owned buffer holds the top level and,
// optionally, the chain of smaller mip levels right after it, largest first.
// Image files are read and written by extension through one registry of
// formats (readers and writers live in gfx/bitmap/loaders). Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/util/path.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxEnums.h"
#include "math/mColor.h"
#include "math/mPoint2.h"
#include "math/mRect.h"

class GBitmap;
class Stream;
template <class T>
class Resource;

/// One image file format: its extensions (lower case, no dot), its reader and
/// writer. Higher priorities come first in the registry.
struct BitmapFormatRegistration
{
    using Reader = bool (*)(Stream& stream, GBitmap* bitmap);
    using Writer = bool (*)(GBitmap* bitmap, Stream& stream, std::uint32_t compressionLevel);

    std::uint32_t priority = 0;
    Vector<String> extensions;
    Reader reader = nullptr;
    Writer writer = nullptr;
    std::uint32_t defaultCompression = 0;
};

class GBitmap
{
public:
    /// At most 13 levels: a full chain fits a top level of 4096 pixels a side.
    static constexpr std::uint32_t c_maxMipLevels = 13;
    static constexpr std::uint32_t c_maxMipDimension = 4096;
    /// No bitmap is made larger than this on either side; readers check
    /// decoded sizes against it before allocating.
    static constexpr std::uint32_t c_maxDimension = 16384;

    GBitmap();
    /// Runs allocate; a refused size leaves the bitmap empty.
    GBitmap(std::uint32_t width, std::uint32_t height, bool withMips = false,
            GFXFormat format = GFXFormatR8G8B8);
    GBitmap(const GBitmap& other);
    GBitmap& operator=(const GBitmap&) = delete;
    virtual ~GBitmap();

    /// Bytes per pixel of format; 0 for block-compressed formats, which a
    /// bitmap cannot hold.
    static std::uint32_t getFormatBytesPerPixel(GFXFormat format);

    /// Reallocates for the size and format, keeping as many old bytes as fit;
    /// new bytes are 0xFF. With withMips the chain runs down to 1 x 1.
    /// Refuses (error line, bitmap left as it was) a format without a pixel size,
    /// a side of 0 or above c_maxDimension, and a chain above c_maxMipDimension.
    bool allocate(std::uint32_t width, std::uint32_t height, bool withMips = false,
                  GFXFormat format = GFXFormatR8G8B8);
    /// Frees the buffer: size, height and level count become 0.
    void deleteImage();

    std::uint8_t* getBits(std::uint32_t level = 0);
    const std::uint8_t* getBits(std::uint32_t level = 0) const;
    std::uint8_t* getAddress(std::int32_t x, std::int32_t y);
    const std::uint8_t* getAddress(std::int32_t x, std::int32_t y) const;

    std::uint32_t getWidth(std::uint32_t level = 0) const;
    std::uint32_t getHeight(std::uint32_t level = 0) const;
    /// Bytes of one level.
    std::uint32_t getSurfaceSize(std::uint32_t level) const;
    GFXFormat getFormat() const { return mFormat; }
    std::uint32_t getBytesPerPixel() const { return mPixelSize; }
    std::uint32_t getNumMipLevels() const { return mLevelCount; }
    std::uint32_t getByteSize() const { return mDataSize; }
    bool getHasTransparency() const { return mTransparent; }
    void setHasTransparency(bool transparent) { mTransparent = transparent; }

    // Pixels of the top level. False outside it or for a format without a rule.
    bool getPixel(std::uint32_t x, std::uint32_t y, ColorI& out) const;
    bool setPixel(std::uint32_t x, std::uint32_t y, const ColorI& color);
    void fill(const ColorI& color);
    void fillWhite();
    /// (0.5, 0.5, 0.5, 1) unless the format has more than 2 bytes per pixel.
    ColorF sampleColor(float u, float v) const;
    bool scanForTransparency();

    /// Copies a rectangle of source's top level to level of this bitmap;
    /// nothing happens unless formats agree and both rectangles fit.
    void copyRect(const GBitmap* source, const RectI& sourceRect, const Point2I& destination,
                  std::uint32_t level = 0);
    /// Byte channel of every pixel into the first byte of destination's
    /// pixels. False (nothing copied) when destination has fewer pixels.
    bool copyChannel(std::uint32_t channel, GBitmap* destination) const;
    /// False, bitmap unchanged, for a pair without a conversion.
    bool convertFormat(GFXFormat format);
    /// Rebuilds every level below the top one from the level above it.
    void buildMipChain();
    /// A new one-level bitmap holding level `power` of this bitmap's mip chain
    /// (the top level halved `power` times, each side at least 1), made
    /// without building the chain; this bitmap is unchanged. A power of 0
    /// gives a copy. Null for a format buildMipChain cannot reduce, or an
    /// empty bitmap.
    std::unique_ptr<GBitmap> makeReduced(std::uint32_t power) const;

    // Format registry (gBitmapFormats.cpp).
    /// Inserts a copy before the first entry of lower or equal priority.
    static void registerFormat(const BitmapFormatRegistration& registration);
    /// Takes out the first registration whose reader is reader (a module or a
    /// test going away); false when there is none. Built-in formats stay for
    /// the whole run.
    static bool unregisterFormat(BitmapFormatRegistration::Reader reader);
    /// Extensions compare without regard to case; null when none matches.
    static const BitmapFormatRegistration* findFormatRegistration(const String& extension);
    [[nodiscard]] bool readBitmap(const String& extension, Stream& stream);
    [[nodiscard]] bool writeBitmap(const String& extension, Stream& stream,
                                   std::uint32_t compressionLevel = 0xFFFFFFFF);
    static String getExtensionList();
    /// The first existing file under another registered extension.
    static bool findFileWithAnyExtension(const Quenor::Path& path, Quenor::Path* outPath = nullptr);
    static bool findFilesWithAnyExtension(const Quenor::Path& path, Vector<Quenor::Path>* outPaths = nullptr);
    /// The shared bitmap of path, found under any registered extension and in
    /// the parent folders; empty when nothing loads.
    static Resource<GBitmap> load(const Quenor::Path& path);

    // Writers of the bitmap's own (loaders/bitmapBmp.cpp, bitmapTga.cpp).
    bool writeMSBmp(Stream& stream) const;
    bool writeTGA(Stream& stream) const;

private:
    void setLevelOffsets();

    GFXFormat mFormat = GFXFormatR8G8B8;
    std::uint8_t* mData = nullptr;
    std::uint32_t mDataSize = 0;
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::uint32_t mPixelSize = 0;
    std::uint32_t mLevelCount = 0;
    std::uint32_t mLevelOffsets[c_maxMipLevels];
    bool mTransparent = false;
};

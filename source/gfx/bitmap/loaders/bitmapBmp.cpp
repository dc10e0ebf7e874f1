// BMP files: uncompressed 8-bit paletted and 24-bit images, rows bottom-up and
// padded to four bytes, as other programs read and write them.
#include <cstring>

#include "console/console.h"
#include "core/stream/stream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"

namespace
{
// Fields stand in file order, 14 bytes of file header and then the first 40 of the information
// header. In memory the compiler pads after `type` to align `fileSize`, so the struct must not be
// read or written as one block.
struct BmpHeaders
{
    // File header.
    std::uint16_t type = 0;
    std::uint32_t fileSize = 0;
    std::uint16_t reserved1 = 0;
    std::uint16_t reserved2 = 0;
    std::uint32_t dataOffset = 0;
    // Information header.
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::int32_t xResolution = 0;
    std::int32_t yResolution = 0;
    std::uint32_t colorsUsed = 0;
    std::uint32_t colorsImportant = 0;
};

// Reads field by field and stops at the first failed read, leaving the later fields zero. Success
// leaves the stream 54 bytes past the start, whatever size the information header claims.
bool readBmpHeaders(Stream& stream, BmpHeaders& h)
{
    return stream.read(&h.type) && stream.read(&h.fileSize) && stream.read(&h.reserved1) &&
           stream.read(&h.reserved2) && stream.read(&h.dataOffset) && stream.read(&h.headerSize) &&
           stream.read(&h.width) && stream.read(&h.height) && stream.read(&h.planes) &&
           stream.read(&h.bitCount) && stream.read(&h.compression) && stream.read(&h.imageSize) &&
           stream.read(&h.xResolution) && stream.read(&h.yResolution) && stream.read(&h.colorsUsed) &&
           stream.read(&h.colorsImportant);
}

/// Bytes of one stored row: rows are padded to a multiple of four bytes.
std::uint32_t bmpRowStride(std::uint32_t width, std::uint32_t bitCount)
{
    // Rounds the row's bits up to whole 32-bit words. A 24-bit row 5 pixels wide has 120 bits:
    // (120 + 31) / 32 = 4 words, so 16 bytes, of which 15 are pixels.
    return (width * bitCount + 31) / 32 * 4;
}

/// Refuses what the reader cannot represent before anything is allocated.
const char* checkBmpHeaders(const BmpHeaders& h)
{
    // The information header's first 40 bytes are the same in its 108- and
    // 124-byte forms, which add colour masks and colour space data after them.
    if (h.headerSize != 40 && h.headerSize != 108 && h.headerSize != 124)
        return "unsupported information header size";
    // A negative height marks a top-down file, which the row loop does not handle because it
    // always flips. Refusing zero here also keeps `height - 1` in readBMP from wrapping.
    if (h.width <= 0 || h.height <= 0)
        return "width or height not positive";
    if (std::uint32_t(h.width) > GBitmap::c_maxDimension || std::uint32_t(h.height) > GBitmap::c_maxDimension)
        return "image too large";
    if (h.compression != 0)
        return "compressed files are not supported";
    if (h.bitCount != 8 && h.bitCount != 24)
        return "only 8 and 24 bits per pixel are supported";
    // Keeps the palette read within the 256 entries readBMP has room for. The count is ignored for
    // 24-bit files, so any value passes there.
    if (h.bitCount == 8 && h.colorsUsed > 256)
        return "palette over 256 entries";
    return nullptr;
}
} // namespace

bool readBMP(Stream& stream, GBitmap* bitmap)
{
    // Offsets in the file count from its first byte, which need not be the stream's position 0, so
    // seeks add this start.
    const std::uint32_t start = stream.getPosition();
    BmpHeaders h;
    if (!readBmpHeaders(stream, h))
        return false;
    if (const char* reason = checkBmpHeaders(h))
    {
        Con::errorLine("readBMP - %s", reason);
        return false;
    }
    constexpr std::uint32_t fileHeaderSize = 14;
    // Skips what the longer headers add, so that the palette comes next. A 108-byte header moves
    // the stream from 54 to 122 bytes past the start.
    if (!stream.setPosition(start + fileHeaderSize + h.headerSize))
    {
        Con::errorLine("readBMP - truncated header");
        return false;
    }

    // Zeroed, so a pixel index past the entries the file stores reads as black.
    std::uint8_t palette[256][4] = {};
    if (h.bitCount == 8)
    {
        // A count of 0 means the full 256 entries. Each takes four bytes, so 16 colours read 64
        // bytes.
        const std::uint32_t entries = h.colorsUsed ? h.colorsUsed : 256;
        if (!stream.read(entries * 4, palette))
            return false;
    }
    // The pixels start at the data offset, which may leave room after the palette.
    if (h.dataOffset != 0)
    {
        // The offset may skip forward but not point back into what was just read. With a 40-byte
        // header and 256 colours the lowest accepted value is 14 + 40 + 1024 = 1078. An offset of
        // 0 takes the pixels from the current position.
        if (h.dataOffset < stream.getPosition() - start || !stream.setPosition(start + h.dataOffset))
        {
            Con::errorLine("readBMP - bad pixel data offset");
            return false;
        }
    }

    const std::uint32_t width = std::uint32_t(h.width);
    const std::uint32_t height = std::uint32_t(h.height);
    const std::uint32_t stride = bmpRowStride(width, h.bitCount);
    // A file that cannot hold its rows is refused before the bitmap is made;
    // the last row may lack its padding.
    const std::uint64_t pixelBytes = std::uint64_t(stride) * (height - 1) + width * (h.bitCount / 8);
    // A 24-bit image of 5 x 2 needs 16 + 15 = 31 bytes here.
    if (bitmapBytesLeft(stream) < pixelBytes)
    {
        Con::errorLine("readBMP - truncated pixel data");
        return false;
    }
    // Both depths are expanded to three bytes per pixel, so `out` steps by 3 in either branch
    // below.
    if (!bitmap->allocate(width, height, false, GFXFormatR8G8B8))
        return false;

    Vector<std::uint8_t> row(stride);
    for (std::uint32_t i = 0; i < height; ++i)
    {
        const std::uint32_t rowBytes = i + 1 < height ? stride : width * (h.bitCount / 8);
        if (!stream.read(rowBytes, row.address()))
            return false;
        // The file's first row is the picture's bottom one: with a height of 4, row 0 of the file
        // lands in row 3 of the bitmap.
        std::uint8_t* out = bitmap->getAddress(0, std::int32_t(height - 1 - i));
        if (h.bitCount == 8)
        {
            for (std::uint32_t x = 0; x < width; ++x, out += 3)
            {
                // Entries hold blue, green, red and a fourth byte that is not used. The index is a
                // single byte, so it cannot leave the table.
                const std::uint8_t* entry = palette[row[x]];
                out[0] = entry[2];
                out[1] = entry[1];
                out[2] = entry[0];
            }
        }
        else
        {
            // The file stores blue, green, red.
            for (std::uint32_t x = 0; x < width; ++x, out += 3)
            {
                out[0] = row[3 * x + 2];
                out[1] = row[3 * x + 1];
                out[2] = row[3 * x];
            }
        }
    }
    bitmap->setHasTransparency(false);
    return true;
}

// Writes the header fields in the order of BmpHeaders, then the rows of the top level from the
// bottom up. Each write stands left of `&& ok`, so it is still attempted after an earlier failure,
// and one failure is enough to make the result false.
bool GBitmap::writeMSBmp(Stream& stream) const
{
    if (mFormat != GFXFormatR8G8B8 || !mData)
    {
        Con::errorLine("GBitmap::writeMSBmp - only support R8G8B8 formats!");
        return false;
    }
    const std::uint32_t stride = bmpRowStride(mWidth, 24);
    const std::uint32_t imageSize = stride * mHeight;
    bool ok = true;
    ok = stream.write(std::uint8_t('B')) && ok;
    ok = stream.write(std::uint8_t('M')) && ok;
    ok = stream.write(std::uint32_t(54 + imageSize)) && ok;
    ok = stream.write(std::uint16_t(0)) && ok;
    ok = stream.write(std::uint16_t(0)) && ok;
    // The pixels follow the 14 + 40 header bytes directly, as a 24-bit file needs no palette.
    ok = stream.write(std::uint32_t(54)) && ok;
    ok = stream.write(std::uint32_t(40)) && ok;
    ok = stream.write(std::int32_t(mWidth)) && ok;
    ok = stream.write(std::int32_t(mHeight)) && ok;
    ok = stream.write(std::uint16_t(1)) && ok;
    ok = stream.write(std::uint16_t(24)) && ok;
    ok = stream.write(std::uint32_t(0)) && ok;
    ok = stream.write(imageSize) && ok;
    ok = stream.write(std::int32_t(0)) && ok;
    ok = stream.write(std::int32_t(0)) && ok;
    ok = stream.write(std::uint32_t(0)) && ok;
    ok = stream.write(std::uint32_t(0)) && ok;

    Vector<std::uint8_t> row(stride);
    // The loop below assigns only the 3 * mWidth pixel bytes, so the padding cleared here goes out
    // as zeros with every row.
    std::memset(row.address(), 0, stride);
    // The test comes before the decrement, so y runs from mHeight - 1 down to 0 without the
    // unsigned counter wrapping in the body.
    for (std::uint32_t y = mHeight; y-- > 0;)
    {
        const std::uint8_t* in = getAddress(0, std::int32_t(y));
        for (std::uint32_t x = 0; x < mWidth; ++x)
        {
            row[3 * x] = in[3 * x + 2];
            row[3 * x + 1] = in[3 * x + 1];
            row[3 * x + 2] = in[3 * x];
        }
        ok = stream.write(stride, row.address()) && ok;
    }
    return ok;
}

// The compression level is ignored, since the files are uncompressed. A null bitmap answers false.
bool writeBMP(GBitmap* bitmap, Stream& stream, std::uint32_t)
{
    return bitmap && bitmap->writeMSBmp(stream);
}

// TGA files: uncompressed and run-length encoded true-colour, colour-mapped
// and grey images in any of the four origins. Colours come out multiplied by
// their alpha.
#include <algorithm>

#include "console/console.h"
#include "core/stream/stream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"

namespace
{
// The fields in file order, 18 bytes on disk. They are read one by one, so padding inside the
// struct doesn't matter.
struct TgaHeader
{
    std::uint8_t idLength = 0;
    std::uint8_t colorMapType = 0;
    // 1 is colour-mapped, 2 true-colour and 3 grey; 9, 10 and 11 are the same three with
    // run-length encoding.
    std::uint8_t imageType = 0;
    std::uint16_t colorMapFirst = 0;
    std::uint16_t colorMapLength = 0;
    std::uint8_t colorMapEntrySize = 0;
    // The two origins are read only to move past them; placement in the bitmap follows the bits of
    // imageDescriptor.
    std::uint16_t xOrigin = 0;
    std::uint16_t yOrigin = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t pixelDepth = 0;
    // The low four bits give the number of alpha bits, bit 4 a right-to-left order and bit 5 a
    // top-to-bottom order.
    std::uint8_t imageDescriptor = 0;
};

// The chain must keep the file's order, as each read moves the stream on. It stops at the first
// failure, which leaves the later fields at 0.
bool readTgaHeader(Stream& stream, TgaHeader& h)
{
    return stream.read(&h.idLength) && stream.read(&h.colorMapType) && stream.read(&h.imageType) &&
           stream.read(&h.colorMapFirst) && stream.read(&h.colorMapLength) &&
           stream.read(&h.colorMapEntrySize) && stream.read(&h.xOrigin) && stream.read(&h.yOrigin) &&
           stream.read(&h.width) && stream.read(&h.height) && stream.read(&h.pixelDepth) &&
           stream.read(&h.imageDescriptor);
}

/// The pixel data, read from the stream in one piece; bytes past its end read as 0.
struct TgaData
{
    Vector<std::uint8_t> bytes;
    std::uint32_t cursor = 0;

    // Takes everything from the current position on, so the image ID and the colour map must be
    // consumed first.
    void load(Stream& stream)
    {
        if (stream.hasCapability(Stream::CanPosition))
        {
            // The inner min gives 0 left, and not a huge wrapped number, when the position lies
            // past the end.
            const std::uint32_t left =
                stream.getStreamSize() - std::min(stream.getPosition(), stream.getStreamSize());
            bytes.setSize(left);
            // A failed read leaves no bytes at all, and next() then supplies zeros for the whole
            // image.
            if (left && !stream.read(left, bytes.address()))
                bytes.clear();
            return;
        }
        // Without a known size the stream is drained byte by byte until a read fails.
        std::uint8_t byte = 0;
        while (stream.read(&byte))
            bytes.push_back(byte);
    }

    bool next(std::uint8_t& byte)
    {
        if (cursor >= bytes.size())
        {
            byte = 0;
            return false;
        }
        byte = bytes[cursor++];
        return true;
    }
};

/// The decoding state of one image.
struct TgaDecoder
{
    TgaData& data;
    GBitmap& bitmap;
    const TgaHeader& header;
    // Entries stay packed as the file has them; toBGRA() unpacks a colour when a pixel uses it.
    Vector<std::uint32_t> colorMap;
    // Bytes one stored pixel takes in the data, which for a mapped image is the size of an index
    // and not of a colour.
    std::uint32_t dataBytes = 1;
    // Bits of the actual colour: the map's entry size for a mapped image, else the pixel depth.
    std::uint32_t trueBits = 0;
    std::uint32_t alphaBits = 0;
    /// Types 3 and 11 hold grey levels (in the low byte of each pixel).
    bool grey = false;

    /// Bytes assembled little-endian; a missing byte counts as 0.
    std::uint32_t readValue(std::uint32_t bytes)
    {
        std::uint32_t value = 0;
        for (std::uint32_t i = 0; i < bytes; ++i)
        {
            std::uint8_t byte = 0;
            (void)data.next(byte);
            // Bytes after the fourth are consumed to keep the position right but not used, since
            // shifting a 32-bit value by 32 or more is undefined.
            if (i < 4)
                value |= std::uint32_t(byte) << (8 * i);
        }
        if (bytes == 2)
            value &= 0xFFFF;
        return value;
    }

    std::uint32_t readPixel()
    {
        const std::uint32_t value = readValue(dataBytes);
        // Without a map the stored value is the colour itself.
        if (header.colorMapType == 0)
            return value;
        // The map's first entry answers to the first index; anything outside it is black.
        if (value < header.colorMapFirst || value - header.colorMapFirst >= colorMap.size())
            return 0;
        // With a first index of 10, the value 12 picks entry 2. The test above compares before it
        // subtracts, so a smaller value can't wrap round to a large index.
        return colorMap[value - header.colorMapFirst];
    }

    // Turns a raw colour into one 32-bit number with alpha on top, then red, green and blue, which
    // is the form store() takes apart.
    std::uint32_t toBGRA(std::uint32_t value) const
    {
        // Stretches a 5-bit or 6-bit field over the byte range and drops the fraction: 16 x 8.2258
        // is 131.6 and gives 131.
        auto scaled = [](std::uint32_t field, float factor) { return std::uint32_t(float(field) * factor); };
        if (grey)
        {
            // A level of 0x40 becomes 0xFF404040, opaque and equal in all three colours.
            const std::uint32_t level = value & 0xFF;
            return level << 16 | level << 8 | level | 0xFF000000u;
        }
        if (trueBits == 24)
            return value | 0xFF000000u;
        // Five bits a colour. The sixteenth bit is ignored, and the pixel comes out opaque.
        if (trueBits == 15 || (trueBits == 16 && alphaBits == 1))
            return scaled((value >> 10) & 31, 8.2258f) << 16 | scaled((value >> 5) & 31, 8.2258f) << 8 |
                   scaled(value & 31, 8.2258f) | 0xFF000000u;
        // Sixteen bits without a single alpha bit are taken as 5-6-5, so green has six bits and a
        // factor of its own.
        if (trueBits == 16)
            return scaled((value >> 11) & 31, 8.2258f) << 16 | scaled((value >> 5) & 63, 4.0476f) << 8 |
                   scaled(value & 31, 8.2258f) | 0xFF000000u;
        return value;
    }

    /// Row of the bitmap that file row `row` fills, by the image descriptor's origin bits.
    std::uint8_t* rowAddress(std::uint32_t row) const
    {
        // After the shift, bit 5 of the descriptor has the value 2. A clear bit means that the
        // file starts with the bottom row: in an image 100 rows high, file row 0 fills bitmap row
        // 99.
        const bool fromTop = ((header.imageDescriptor >> 4) & 2) != 0;
        return bitmap.getAddress(0, std::int32_t(fromTop ? row : bitmap.getHeight() - 1 - row));
    }

    void store(std::uint8_t* rowStart, std::uint32_t column, std::uint32_t bgra) const
    {
        const std::uint32_t width = bitmap.getWidth();
        // Bit 4 of the descriptor mirrors the columns: at width 64, column 0 lands at x = 63.
        const bool fromRight = ((header.imageDescriptor >> 4) & 1) != 0;
        const std::uint32_t x = fromRight ? width - 1 - column : column;
        const std::uint32_t pixelSize = bitmap.getBytesPerPixel();
        std::uint8_t* out = rowStart + std::size_t(x) * pixelSize;
        const std::uint32_t alpha = bgra >> 24;
        if (alpha == 255)
        {
            // Multiplying by an alpha of 255 changes nothing.
            out[0] = std::uint8_t(bgra >> 16);
            out[1] = std::uint8_t(bgra >> 8);
            out[2] = std::uint8_t(bgra);
        }
        else
        {
            // Scales each colour by the alpha and drops the fraction: 200 at alpha 128 gives 100.
            const float a = float(alpha) / 255.0f;
            auto premultiplied = [a](std::uint32_t channel)
            { return std::uint8_t((float(channel) / 255.0f) * a * 255.0f); };
            out[0] = premultiplied((bgra >> 16) & 0xFF);
            out[1] = premultiplied((bgra >> 8) & 0xFF);
            out[2] = premultiplied(bgra & 0xFF);
        }
        // A three-byte bitmap has no room for alpha. Colours from a 32-bit map with 8-bit indices
        // end up there, multiplied but without their alpha.
        if (pixelSize == 4)
            out[3] = std::uint8_t(alpha);
    }

    /// Pixel n of the file, counted from the first row the file stores.
    void place(std::uint32_t n, std::uint32_t bgra) const
    {
        // Packets may run over the end of a row, so the position is worked out for each pixel: at
        // width 10, pixel 23 is row 2, column 3. The caller keeps n below the pixel count.
        const std::uint32_t width = bitmap.getWidth();
        store(rowAddress(n / width), n % width, bgra);
    }
};
} // namespace

bool readTGA(Stream& stream, GBitmap* bitmap)
{
    TgaHeader h;
    if (!readTgaHeader(stream, h))
        return false;
    // Both sides have 16 bits, so the product fits: 65535 x 65535 is still below 2^32.
    if (std::uint32_t(h.width) * h.height == 0)
        return false;
    if (h.width > GBitmap::c_maxDimension || h.height > GBitmap::c_maxDimension)
    {
        Con::errorLine("readTGA - image too large (%u x %u)", unsigned(h.width), unsigned(h.height));
        return false;
    }
    // The ID field has a length of its own and lies between the header and the colour map.
    if (!stream.setPosition(stream.getPosition() + h.idLength))
        return false;
    if (h.imageType == 0)
        return false;
    const bool compressed = h.imageType == 9 || h.imageType == 10 || h.imageType == 11;
    if (!compressed && h.imageType != 1 && h.imageType != 2 && h.imageType != 3)
        return false;

    TgaData data;
    // Aggregate initialisation, so the values must follow the order of the members' declarations.
    TgaDecoder decoder{data, *bitmap, h, {}, 1, 0, 0u, false};
    decoder.alphaBits = h.imageDescriptor & 0x0F;
    decoder.grey = h.imageType == 3 || h.imageType == 11;
    if (h.colorMapType != 0)
    {
        if (h.imageType == 3 || h.imageType == 11)
            return false;
        const std::uint32_t size = h.colorMapEntrySize;
        if (size != 15 && size != 16 && size != 24 && size != 32)
            return false;
        // Rounds up to whole bytes, so a 15-bit entry takes 2.
        const std::uint32_t entryBytes = (size + 7) / 8;
        for (std::uint32_t i = 0; i < h.colorMapLength; ++i)
        {
            // Starts at zero, so the bytes that a shorter entry lacks add nothing to the number
            // built from them.
            std::uint8_t bytes[4] = {};
            if (!stream.read(entryBytes, bytes))
                return false;
            decoder.colorMap.push_back(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                       std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
        }
    }

    // A depth of 15 also rounds up to 2 bytes; a depth of 0 counts as 1, so that each pixel still
    // consumes something.
    decoder.dataBytes = h.pixelDepth ? (h.pixelDepth + 7u) / 8u : 1u;
    const std::uint32_t total = std::uint32_t(h.width) * h.height;
    // The fewest bytes that can hold the pixels: a file shorter than that is
    // cut, and is refused before the bitmap is made.
    const std::uint64_t leastBytes = compressed ? (std::uint64_t(total) + 127) / 128 * (1 + decoder.dataBytes)
                                                : std::uint64_t(total) * decoder.dataBytes;
    // For packets the minimum assumes full ones of 128 pixels: 1000 pixels of 3 bytes need 8
    // packets of 4 bytes, 32 in all. A stream without a known size skips this test, and what it
    // lacks later reads as 0.
    if (stream.hasCapability(Stream::CanPosition) &&
        std::uint64_t(stream.getStreamSize()) - stream.getPosition() < leastBytes)
    {
        Con::errorLine("readTGA - truncated pixel data");
        return false;
    }
    // The stored pixel depth decides this, not the map's entry size, so a mapped image with 8-bit
    // indices gets three bytes a pixel.
    const GFXFormat format = h.pixelDepth == 32 ? GFXFormatR8G8B8A8 : GFXFormatR8G8B8;
    if (!bitmap->allocate(h.width, h.height, false, format))
        return false;
    data.load(stream);
    decoder.trueBits = h.colorMapType != 0 ? h.colorMapEntrySize : h.pixelDepth;
    if (decoder.trueBits == 32 && decoder.alphaBits == 0)
        decoder.alphaBits = 8;

    // The loops of this path read through a bare pointer without a bounds check, so the full byte
    // count is one of its conditions.
    const bool plainTrueColour = !compressed && h.colorMapType == 0 &&
                                 (h.pixelDepth == 24 || h.pixelDepth == 32) &&
                                 data.bytes.size() >= std::uint64_t(total) * decoder.dataBytes;
    if (plainTrueColour)
    {
        // The common file: whole blue, green, red (alpha) pixels, read straight from the data.
        const std::uint8_t* in = data.bytes.address();
        const std::uint32_t step = decoder.dataBytes;
        const bool fromRight = ((h.imageDescriptor >> 4) & 1) != 0;
        for (std::uint32_t row = 0; row < h.height; ++row)
        {
            std::uint8_t* rowStart = decoder.rowAddress(row);
            // With three bytes there is no alpha to multiply by and without mirroring the columns
            // run forward, so swapping blue and red is all that is left to do.
            if (step == 3 && !fromRight)
            {
                for (std::uint32_t column = 0; column < h.width; ++column, in += 3, rowStart += 3)
                {
                    rowStart[0] = in[2];
                    rowStart[1] = in[1];
                    rowStart[2] = in[0];
                }
                continue;
            }
            for (std::uint32_t column = 0; column < h.width; ++column, in += step)
            {
                const std::uint32_t alpha = step == 4 ? in[3] : 255u;
                decoder.store(rowStart, column,
                              alpha << 24 | std::uint32_t(in[2]) << 16 | std::uint32_t(in[1]) << 8 | in[0]);
            }
        }
    }
    else if (!compressed)
    {
        for (std::uint32_t row = 0; row < h.height; ++row)
        {
            std::uint8_t* rowStart = decoder.rowAddress(row);
            for (std::uint32_t column = 0; column < h.width; ++column)
                decoder.store(rowStart, column, decoder.toBGRA(decoder.readPixel()));
        }
    }
    else
    {
        std::uint32_t n = 0;
        // Each packet places at least one pixel, so the loop ends even after the data has run out.
        while (n < total)
        {
            std::uint8_t packet = 0;
            // A missing header byte reads as a raw packet of two pixels, as
            // all the missing bytes after it read as 0.
            if (!data.next(packet))
                packet = 1;
            // The low seven bits hold the count less one: 0x85 is a run of 6 pixels, and 0x02 is
            // followed by 3 separate ones.
            const std::uint32_t count = (packet & 0x7Fu) + 1;
            if (packet & 0x80)
            {
                const std::uint32_t bgra = decoder.toBGRA(decoder.readPixel());
                // The colour is read once and repeated; a run longer than the rest of the image is
                // cut at its end.
                for (std::uint32_t i = 0; i < count && n < total; ++i)
                    decoder.place(n++, bgra);
            }
            else
            {
                for (std::uint32_t i = 0; i < count; ++i)
                {
                    const std::uint32_t bgra = decoder.toBGRA(decoder.readPixel());
                    // Surplus pixels of the last packet are read but not placed, as they have no
                    // row in the bitmap.
                    if (n < total)
                        decoder.place(n++, bgra);
                }
            }
        }
    }
    // Set from the pixel depth alone: a 32-bit file counts as transparent even if each alpha is
    // 255.
    bitmap->setHasTransparency(h.pixelDepth == 32);
    return true;
}

bool GBitmap::writeTGA(Stream&) const
{
    Con::errorLine("GBitmap::writeTGA - doesn't support writing tga files!");
    return false;
}

// A null bitmap fails quietly, while a real one fails with the message from GBitmap::writeTGA().
bool writeTGA(GBitmap* bitmap, Stream& stream, std::uint32_t)
{
    return bitmap && bitmap->writeTGA(stream);
}

// The image readers and writers, on files the tests make through the image
// libraries themselves (and the small MNG and JNG files under tests/data/gfx).
#include <gtest/gtest.h>

#include <cstdio>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"
#include "support/logCapture.h"
#include "support/testPaths.h"

namespace
{
using CodecBytes = std::vector<std::uint8_t>;

/// A read-only stream over a copy of bytes.
class CodecByteStream
{
public:
    // The stream is built from the member mBytes, not from the parameter, because the move has
    // already emptied the parameter by then. It works on the vector's own storage, so nothing may
    // resize or replace mBytes afterwards.
    explicit CodecByteStream(CodecBytes bytes)
        : mBytes(std::move(bytes)), mStream(std::uint32_t(mBytes.size()), mBytes.data(), true, false)
    {
    }
    MemStream& operator*() { return mStream; }

private:
    // Must stay declared above mStream: members are initialised in declaration order, and the
    // stream's constructor takes the size and data pointer of this vector.
    CodecBytes mBytes;
    MemStream mStream;
};

// Takes getStreamSize() bytes from the start of the buffer, wherever the stream's position is. The
// result is a copy, so a test can go on using the stream, or wrap the bytes in a CodecByteStream
// to read them back.
CodecBytes codecStreamBytes(MemStream& stream)
{
    return CodecBytes(stream.getBuffer(), stream.getBuffer() + stream.getStreamSize());
}

// Appends the low 16 bits, low byte first, as BMP and TGA store their numbers: 0x1234 becomes
// 0x34, 0x12. Higher bits are dropped.
void codecPut16(CodecBytes& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

// Low half first, so with codecPut16 the whole value is little-endian: 0x00012345 becomes 45 23 01
// 00.
void codecPut32(CodecBytes& out, std::uint32_t value)
{
    codecPut16(out, value & 0xFFFF);
    codecPut16(out, value >> 16);
}

// A file that cannot be opened gives an empty vector and no failure here. The problem then shows
// up later, in the reader or in a size check, so look for a missing data file first when a fixture
// test fails there.
CodecBytes readGfxDataFile(const std::string& name)
{
    std::ifstream in(std::string(test::dataFolder()) + "/gfx/" + name, std::ios::binary);
    return CodecBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Uses EXPECT_TRUE because gtest's ASSERT macros only work in functions returning void. If
// getPixel fails, the failure is recorded and the test carries on with whatever pixel holds.
ColorI bitmapPixelAt(const GBitmap& bitmap, std::uint32_t x, std::uint32_t y)
{
    ColorI pixel;
    EXPECT_TRUE(bitmap.getPixel(x, y, pixel));
    return pixel;
}

/// Files other programs wrote, under tests/data/gfx/codecs: makeCodecFixtures.py
/// there wrote each with Pillow or ImageMagick, beside NAME.expected.png holding
/// the pixels Pillow decodes from it (RGB, or RGBA where the file has alpha).
CodecBytes readCodecFixture(const std::string& name)
{
    return readGfxDataFile("codecs/" + name);
}

/// Compares every pixel of the bitmap with want(x, y), the pixel Pillow
/// decodes there, allowing `tolerance` per colour channel; the alpha too
/// when `alpha`.
template <class Want>
void expectPixelsLike(const GBitmap& bitmap, Want&& want, bool alpha, int tolerance)
{
    // Counts the pixels that differ. Only the first three are printed, so a wholly wrong image
    // doesn't flood the output, and the total is checked after the loops.
    std::uint32_t wrong = 0;
    for (std::uint32_t y = 0; y < bitmap.getHeight(); ++y)
        for (std::uint32_t x = 0; x < bitmap.getWidth(); ++x)
        {
            ColorI got;
            ASSERT_TRUE(bitmap.getPixel(x, y, got));
            const ColorI wanted = want(x, y);
            // The tolerance covers red, green and blue only. Alpha, where it is compared, must
            // match exactly.
            if (std::abs(got.red - wanted.red) > tolerance || std::abs(got.green - wanted.green) > tolerance ||
                std::abs(got.blue - wanted.blue) > tolerance || (alpha && got.alpha != wanted.alpha))
            {
                if (++wrong <= 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is (" << int(got.red) << ", "
                                  << int(got.green) << ", " << int(got.blue) << ", " << int(got.alpha)
                                  << "), Pillow reads (" << int(wanted.red) << ", " << int(wanted.green)
                                  << ", " << int(wanted.blue) << ", " << int(wanted.alpha) << ")";
            }
        }
    EXPECT_EQ(wrong, 0u);
}

/// Reads the fixture with the reader for its extension.
void readCodecFixtureBitmap(const std::string& name, GBitmap& bitmap)
{
    // The stream lives only for this call, so what the tests look at afterwards has to be in the
    // bitmap itself.
    CodecByteStream in(readCodecFixture(name));
    // The text after the last dot selects the reader: "photo.jpg" gives "jpg". With no dot, rfind
    // returns npos, adding 1 wraps to 0, and the whole name is passed.
    ASSERT_TRUE(bitmap.readBitmap(name.substr(name.rfind('.') + 1).c_str(), *in));
}

/// Reads the fixture with the reader for its extension and compares every
/// pixel with Pillow's (NAME.expected.png), allowing `tolerance` per channel.
void expectPixelsLikePillow(const std::string& name, int tolerance = 0)
{
    SCOPED_TRACE(name);
    GBitmap bitmap;
    // An ASSERT inside the helper returns only from the helper. This wrapper stops the comparison
    // too, which would otherwise run on a bitmap that was not read.
    ASSERT_NO_FATAL_FAILURE(readCodecFixtureBitmap(name, bitmap));
    // Replaces the extension: "transparent.gif" is compared with "transparent.expected.png".
    const std::string expectedName = name.substr(0, name.rfind('.')) + ".expected.png";
    CodecByteStream expectedIn(readCodecFixture(expectedName));
    GBitmap expected;
    // The reference pixels come through readPNG, so a fault in the PNG reader can make the BMP,
    // GIF, JPEG and TGA comparisons fail as well. Check the PNG tests first when several formats
    // break together.
    ASSERT_TRUE(readPNG(*expectedIn, &expected));
    // The sizes must agree before the pixels are walked, because the loop runs over the bitmap's
    // width and height and uses the same coordinates in the expected image.
    ASSERT_EQ(bitmap.getWidth(), expected.getWidth());
    ASSERT_EQ(bitmap.getHeight(), expected.getHeight());
    // The format of the expected PNG decides whether alpha counts: it is compared only when that
    // file was read as RGBA.
    expectPixelsLike(
        bitmap,
        [&](std::uint32_t x, std::uint32_t y)
        {
            ColorI pixel;
            EXPECT_TRUE(expected.getPixel(x, y, pixel));
            return pixel;
        },
        expected.getFormat() == GFXFormatR8G8B8A8, tolerance);
}

/// Reads the fixture with the reader for its extension and compares every
/// pixel with NAME.rgba, the 8-bit red, green, blue and alpha Pillow decodes
/// from it; the alpha too when `alpha`. With `premultiplied` Pillow's
/// colours are first multiplied by their alpha, as the TGA reader gives them.
void expectPixelsLikePillowRaw(const std::string& name, bool alpha, bool premultiplied = false)
{
    SCOPED_TRACE(name);
    GBitmap bitmap;
    ASSERT_NO_FATAL_FAILURE(readCodecFixtureBitmap(name, bitmap));
    const CodecBytes expected = readCodecFixture(name + ".rgba");
    // Four bytes per pixel. This check also keeps the pointer arithmetic in the lambda below
    // inside the file's data.
    ASSERT_EQ(expected.size(), std::size_t(bitmap.getWidth()) * bitmap.getHeight() * 4);
    expectPixelsLike(
        bitmap,
        [&](std::uint32_t x, std::uint32_t y)
        {
            // Rows are stored top to bottom without padding. In an image 8 pixels wide, pixel (3,
            // 1) starts at byte (1 * 8 + 3) * 4 = 44.
            const std::uint8_t* p = expected.data() + (std::size_t(y) * bitmap.getWidth() + x) * 4;
            if (!premultiplied)
                return ColorI(p[0], p[1], p[2], p[3]);
            // The product is truncated, not rounded: a channel of 200 with alpha 128 gives about
            // 100.39 and is stored as 100. The tolerance is 0, so the last bit matters and the
            // order of these float operations should be kept.
            const float a = float(p[3]) / 255.0f;
            const auto times = [a](std::uint8_t c) { return std::uint8_t(float(c) / 255.0f * a * 255.0f); };
            return ColorI(times(p[0]), times(p[1]), times(p[2]), p[3]);
        },
        alpha, 0);
}

// --- BMP -------------------------------------------------------------------

/// Headers of a BMP as the reader takes them.
CodecBytes bmpHeaders(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                      std::uint32_t compression, std::uint32_t colorsUsed)
{
    // Builds a 14-byte file header and a 40-byte information header, 54 bytes in all, with no
    // palette and no pixels. Callers append those, or patch single bytes by offset: 10 is the
    // pixel data offset and 14 the information header's size.
    CodecBytes out = {'B', 'M'};
    codecPut32(out, 0);
    codecPut32(out, 0);
    // The pixels start after the headers and, at 8 bits, after a palette of 4 bytes per colour. A
    // count of 0 means 256 colours, so the offset is 54 + 1024 = 1078; two colours give 62. A
    // count above 256 is capped here, while the colorsUsed field below keeps the number as given.
    codecPut32(out, bitCount == 8 ? 54 + 4 * (colorsUsed ? std::min(colorsUsed, 256u) : 256) : 54);
    codecPut32(out, 40);
    codecPut32(out, std::uint32_t(width));
    // A negative height is stored in two's complement: -10 becomes 0xFFFFFFF6.
    codecPut32(out, std::uint32_t(height));
    codecPut16(out, 1);
    codecPut16(out, bitCount);
    codecPut32(out, compression);
    // The image size and the two resolution fields stay 0, as does the file size above, so a file
    // accepted by the reader shows that it does without them.
    codecPut32(out, 0);
    codecPut32(out, 0);
    codecPut32(out, 0);
    codecPut32(out, colorsUsed);
    codecPut32(out, 0);
    return out;
}

// --- GIF -------------------------------------------------------------------

int gifWriteToBytes(GifFileType* gif, const GifByteType* data, int length)
{
    // UserData is the pointer handed to EGifOpen, here the vector in makeGif. Returning the full
    // length tells giflib that the write succeeded; a smaller number would count as a write error.
    auto* out = static_cast<CodecBytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// The members are in the order the tests' brace lists use: {2, 3, 4, 4} is a 4 x 4 image at left
// 2, top 3. The rectangle may reach past the screen or lie wholly outside it.
struct GifImage
{
    int left, top, width, height;
};

/// A GIF of the screen size with a 16-colour map (colour i = (i*10, i*10+1, i*10+2))
/// and the given images, each filled with index (x + y) % 16.
CodecBytes makeGif(int screenWidth, int screenHeight, int background, const std::vector<GifImage>& images)
{
    CodecBytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifWriteToBytes, &error);
    GifColorType colors[16];
    // Each index has its own colour whose three channels differ, so a wrong index or swapped
    // channels show up in a pixel check. Index 5 is (50, 51, 52).
    for (int i = 0; i < 16; ++i)
        colors[i] = GifColorType{GifByteType(i * 10), GifByteType(i * 10 + 1), GifByteType(i * 10 + 2)};
    ColorMapObject* map = GifMakeMapObject(16, colors);
    EXPECT_EQ(EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, background, map), GIF_OK);
    for (const GifImage& image : images)
    {
        // The null colour map makes the image use the screen's map, and the false flag means its
        // rows are not interlaced.
        EXPECT_EQ(EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, false, nullptr),
                  GIF_OK);
        std::vector<GifPixelType> line(std::size_t(image.width));
        for (int y = 0; y < image.height; ++y)
        {
            // x and y count from the image's own corner, not the screen's, so an image's top left
            // pixel has index 0 wherever the image is placed.
            for (int x = 0; x < image.width; ++x)
                line[std::size_t(x)] = GifPixelType((x + y) % 16);
            EXPECT_EQ(EGifPutLine(gif, line.data(), image.width), GIF_OK);
        }
    }
    // Closing writes the trailer through gifWriteToBytes, so out is complete only after this call.
    // It must also come before the return, while giflib still holds the address of out.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// --- JPEG ------------------------------------------------------------------

/// A JPEG made by libjpeg from components-byte pixels in the colour space.
CodecBytes makeJpeg(std::uint32_t width, std::uint32_t height, int components, J_COLOR_SPACE space)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // With a null buffer, jpeg_mem_dest lets libjpeg allocate the memory and grow it as needed.
    // The pointer and size are final only after jpeg_finish_compress, and the memory is then the
    // caller's to free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = space;
    // Has to follow the component count and colour space set above, because libjpeg picks the
    // file's own colour space and sampling from in_color_space.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(width) * std::size_t(components));
    for (std::uint32_t y = 0; y < height; ++y)
    {
        // A sawtooth that wraps at 256 and shifts with each row, so the image has detail in both
        // directions. Sample 40 of row 0 is 280 & 0xFF = 24.
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = JSAMPLE((i * 7 + y * 13) & 0xFF);
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    CodecBytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// --- PNG -------------------------------------------------------------------

void pngWriteToBytes(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer given to png_set_write_fn, here the vector in makePng. libpng calls this several
    // times for each chunk, so the data is appended.
    auto* out = static_cast<CodecBytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng wants a flush function along with a custom write function. Given null, it would install
// its default, which treats the I/O pointer as a FILE, and here that pointer is a vector.
void pngFlushNothing(png_structp) {}

/// A PNG made by libpng; rows holds the file's samples.
CodecBytes makePng(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType,
                   const CodecBytes& rows, const std::vector<png_color>& palette = {},
                   const CodecBytes& alphas = {}, const png_color_16* grey = nullptr)
{
    CodecBytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, pngWriteToBytes, pngFlushNothing);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // One chunk serves both kinds of transparency: a palette image passes one alpha per palette
    // entry, a grey image passes the single grey level that is to be transparent.
    if (!alphas.empty() || grey)
        png_set_tRNS(png, info, alphas.empty() ? nullptr : alphas.data(), int(alphas.size()), grey);
    png_write_info(png, info);
    // The row size comes from the data rather than from width and depth, so it also holds for
    // packed and 16-bit samples: four 2-bit pixels in one row are 1 byte. The height must not be
    // 0, and rows must hold the same number of bytes for each row.
    const std::size_t rowBytes = rows.size() / height;
    for (std::uint32_t y = 0; y < height; ++y)
        png_write_row(png, rows.data() + y * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

/// A chunk of a PNG or MNG file: length, type, data, CRC.
void appendPngChunk(CodecBytes& bytes, const char* type, const CodecBytes& data)
{
    const std::uint32_t length = std::uint32_t(data.size());
    // PNG numbers are big-endian, unlike those codecPut32 writes. The length counts the data
    // alone, not the type or the CRC, so an empty IEND chunk has length 0 and takes 12 bytes.
    const std::uint8_t lengthBytes[4] = {std::uint8_t(length >> 24), std::uint8_t(length >> 16),
                                         std::uint8_t(length >> 8), std::uint8_t(length)};
    bytes.insert(bytes.end(), lengthBytes, lengthBytes + 4);
    // Type and data are joined first because the CRC covers both of them but not the length. The
    // type must have at least four characters.
    CodecBytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    const uLong crc = crc32(0, body.data(), uInt(body.size()));
    const std::uint8_t crcBytes[4] = {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16),
                                      std::uint8_t(crc >> 8), std::uint8_t(crc)};
    bytes.insert(bytes.end(), crcBytes, crcBytes + 4);
}

// --- TGA -------------------------------------------------------------------

CodecBytes tgaHeader(std::uint8_t imageType, std::uint16_t width, std::uint16_t height, std::uint8_t depth,
                     std::uint8_t descriptor, std::uint8_t colorMapType = 0, std::uint16_t mapLength = 0,
                     std::uint8_t mapEntrySize = 0)
{
    // Writes the 18-byte header with no image ID, the first map index at 0 and the image origin at
    // (0, 0). The colour map, if there is one, and the pixels must follow directly.
    CodecBytes out = {0, colorMapType, imageType};
    codecPut16(out, 0);
    codecPut16(out, mapLength);
    out.push_back(mapEntrySize);
    codecPut16(out, 0);
    codecPut16(out, 0);
    codecPut16(out, width);
    codecPut16(out, height);
    out.push_back(depth);
    out.push_back(descriptor);
    return out;
}
} // namespace

TEST(BitmapCodecs, BmpRoundTripAndHeader)
{
    GBitmap bitmap(3, 2, false, GFXFormatR8G8B8);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 3; ++x)
            ASSERT_TRUE(bitmap.setPixel(x, y, ColorI(std::uint8_t(x * 50), std::uint8_t(y * 90), 7)));
    MemStream out(1024);
    ASSERT_TRUE(bitmap.writeBitmap("bmp", out));
    // A copy, so the refused write at the end of this test, which is given the same stream, cannot
    // disturb the bytes checked here.
    CodecBytes bytes = codecStreamBytes(out);
    ASSERT_EQ(bytes.size(), 54u + 12 * 2); // rows of 9 bytes padded to 12
    EXPECT_EQ(bytes[10], 54);              // data offset
    EXPECT_EQ(bytes[2], 54 + 24);          // file size
    EXPECT_EQ(bytes[34], 24);              // image size
    EXPECT_EQ(bytes[54], 7);               // last row first, blue first
    EXPECT_EQ(bytes[54 + 9], 0);           // padding

    CodecByteStream in(bytes);
    GBitmap read;
    ASSERT_TRUE(read.readBitmap("bmp", *in));
    ASSERT_EQ(read.getWidth(), 3u);
    ASSERT_EQ(read.getHeight(), 2u);
    // 18 bytes are 3 x 2 pixels of 3 bytes. The padding and the bottom-up row order belong to the
    // file and must be gone in memory.
    EXPECT_EQ(std::memcmp(read.getBits(0), bitmap.getBits(0), 18), 0);

    test::LogCapture log;
    GBitmap alpha(1, 1, false, GFXFormatR8G8B8A8);
    EXPECT_FALSE(alpha.writeBitmap("bmp", out));
    EXPECT_TRUE(log.contains("GBitmap::writeMSBmp - only support R8G8B8 formats!"));
}

TEST(BitmapCodecs, BmpFilesOfOtherProgramsReadAsPillowReadsThem)
{
    // Odd widths (rows padded), 8 and 24 bits, 40-byte headers from Pillow and
    // 124-byte headers from ImageMagick whose pixels start past the palette.
    for (const char* name : {"bmp24_40.bmp", "bmp8_40.bmp", "bmp24_124.bmp", "bmp8_124.bmp"})
        expectPixelsLikePillow(name);
}

TEST(BitmapCodecs, BmpWrittenMatchesPillowsLayout)
{
    // The same pixels written here and by Pillow give the same file but for
    // the resolution fields Pillow fills in.
    const CodecBytes pillow = readCodecFixture("bmp24_40.bmp");
    CodecByteStream in(pillow);
    GBitmap bitmap;
    ASSERT_TRUE(readBMP(*in, &bitmap));
    MemStream out(4096);
    ASSERT_TRUE(bitmap.writeBitmap("bmp", out));
    CodecBytes written = codecStreamBytes(out);
    // Checked before the contents, so a file of another size stops here with a short message
    // instead of a dump of both vectors.
    ASSERT_EQ(written.size(), pillow.size());
    CodecBytes expected = pillow;
    // Bytes 38 to 45 are the horizontal and vertical resolution, 4 bytes each. They are cleared in
    // the expected copy because the writer here leaves them 0.
    std::fill(expected.begin() + 38, expected.begin() + 46, 0);
    EXPECT_EQ(written, expected);
}

TEST(BitmapCodecs, BmpPalettedReadsAFullPalette)
{
    // A colour count of 0 stands for the full 256, so 1024 bytes of palette must follow.
    CodecBytes bytes = bmpHeaders(2, 1, 8, 0, 0);
    for (int i = 0; i < 256; ++i)
    {
        bytes.push_back(std::uint8_t(i)); // blue
        bytes.push_back(std::uint8_t(i / 2));
        bytes.push_back(std::uint8_t(255 - i)); // red
        bytes.push_back(0);
    }
    // The row is just the two indices 200 and 3, without the two bytes that would pad it to a
    // multiple of four. The read must still succeed, so the last row may lack its padding.
    bytes.push_back(200);
    bytes.push_back(3);
    CodecByteStream in(bytes);
    GBitmap bitmap;
    ASSERT_TRUE(readBMP(*in, &bitmap));
    // Entry 200 is stored as blue 200, green 100, red 55, and comes out in red, green, blue order.
    EXPECT_EQ(bitmapPixelAt(bitmap, 0, 0), ColorI(55, 100, 200));
    EXPECT_EQ(bitmapPixelAt(bitmap, 1, 0), ColorI(252, 1, 3));
}

TEST(BitmapCodecs, BmpRefusesWhatItCannotRead)
{
    struct Case
    {
        std::int32_t width, height;
        std::uint16_t bitCount;
        std::uint32_t compression, colorsUsed;
    };
    // In order: a negative height, a very large width, a width of 0, a compressed file, 16 bits,
    // 32 bits and more than 256 palette colours. The last case has a valid header and fails only
    // because nothing follows it.
    const Case cases[] = {
        {4, -10, 24, 0, 0}, {70000, 1, 24, 0, 0}, {0, 4, 24, 0, 0}, {4, 4, 24, 1, 0}, {4, 4, 16, 0, 0},
        {4, 4, 32, 0, 0},   {4, 4, 8, 0, 300},    {4, 4, 24, 0, 0}, // no pixel data follows
    };
    {
        // An information header of an unknown size, and pixels said to start
        // inside the palette.
        test::LogCapture log;
        CodecBytes core = bmpHeaders(2, 2, 24, 0, 0);
        // Byte 14 is the low byte of the information header's size, so the 40 becomes 12.
        core[14] = 12;
        CodecByteStream in(core);
        GBitmap bitmap;
        EXPECT_FALSE(readBMP(*in, &bitmap));
        CodecBytes inside = bmpHeaders(1, 1, 8, 0, 2);
        // With two palette colours the pixels belong at 54 + 2 * 4 = 62, so 60 points into the
        // second entry.
        inside[10] = 60;
        // Adds 8 bytes of palette and one padded 4-byte row, so the file is long enough and the
        // offset is the only thing wrong with it.
        inside.resize(inside.size() + 12);
        CodecByteStream inPalette(inside);
        EXPECT_FALSE(readBMP(*inPalette, &bitmap));
        EXPECT_TRUE(log.contains("readBMP - unsupported information header size"));
        EXPECT_TRUE(log.contains("readBMP - bad pixel data offset"));
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " bits " << c.bitCount);
        test::LogCapture log;
        CodecByteStream in(bmpHeaders(c.width, c.height, c.bitCount, c.compression, c.colorsUsed));
        GBitmap bitmap;
        EXPECT_FALSE(readBMP(*in, &bitmap));
        // Each refusal must log exactly one line, so a reader that reports a fault and then runs
        // into a second check with its own message fails here.
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST(BitmapCodecs, GifBackgroundIndexChoosesTheFormat)
{
    {
        // The largest index in a 4 x 2 image is 3 + 1 = 4, so background index 5 is not used by a
        // pixel. The nonzero background alone must give the RGBA format, without marking the
        // bitmap as transparent.
        CodecByteStream in(makeGif(4, 2, 5, {{0, 0, 4, 2}}));
        GBitmap bitmap;
        ASSERT_TRUE(readGIF(*in, &bitmap));
        EXPECT_EQ(bitmap.getFormat(), GFXFormatR8G8B8A8);
        EXPECT_FALSE(bitmap.getHasTransparency()); // no pixel holds index 5
        EXPECT_EQ(bitmapPixelAt(bitmap, 1, 0), ColorI(10, 11, 12, 255));
        // x + y = 5 is the background index: transparent black.
        CodecByteStream again(makeGif(8, 2, 5, {{0, 0, 8, 2}}));
        GBitmap wide;
        ASSERT_TRUE(readGIF(*again, &wide));
        EXPECT_TRUE(wide.getHasTransparency());
        EXPECT_EQ(bitmapPixelAt(wide, 5, 0), ColorI(0, 0, 0, 0));
        EXPECT_EQ(bitmapPixelAt(wide, 4, 1), ColorI(0, 0, 0, 0));
    }
    // Background index 0 does not count as transparent: the bitmap stays RGB, and pixels of index
    // 0 keep their map colour (0, 1, 2).
    CodecByteStream in(makeGif(4, 2, 0, {{0, 0, 4, 2}}));
    GBitmap bitmap;
    ASSERT_TRUE(readGIF(*in, &bitmap));
    EXPECT_EQ(bitmap.getFormat(), GFXFormatR8G8B8);
    EXPECT_FALSE(bitmap.getHasTransparency());
    EXPECT_EQ(bitmapPixelAt(bitmap, 0, 0), ColorI(0, 1, 2));
}

TEST(BitmapCodecs, GifFilesOfPillowReadAsPillowReadsThem)
{
    // Pillow interlaces by default; the second file marks index 3 (black)
    // transparent in its graphic control extension, with background index 0.
    expectPixelsLikePillow("interlaced.gif");
    expectPixelsLikePillow("transparent.gif");
    // Read once more because the pixel comparison does not look at the bitmap's own format or its
    // transparency flag.
    CodecByteStream in(readCodecFixture("transparent.gif"));
    GBitmap bitmap;
    ASSERT_TRUE(readGIF(*in, &bitmap));
    EXPECT_EQ(bitmap.getFormat(), GFXFormatR8G8B8A8);
    EXPECT_TRUE(bitmap.getHasTransparency());
}

TEST(BitmapCodecs, GifClipsToTheScreenAndNeedsAnImage)
{
    // The 4 x 4 image at (2, 3) overlaps the 4 x 4 screen only in pixels (2, 3) and (3, 3). Pixel
    // (3, 3) is the image's (1, 0), index 1, hence (10, 11, 12).
    CodecByteStream clipped(makeGif(4, 4, 0, {{2, 3, 4, 4}}));
    GBitmap bitmap;
    ASSERT_TRUE(readGIF(*clipped, &bitmap));
    EXPECT_EQ(bitmapPixelAt(bitmap, 3, 3), ColorI(10, 11, 12));
    EXPECT_EQ(bitmapPixelAt(bitmap, 1, 3), ColorI(255, 255, 255)); // outside the image: as allocated

    // An image wholly off the screen is not an error: the read succeeds and the screen stays
    // white. A file with no image at all, further down, must fail.
    CodecByteStream offScreen(makeGif(4, 4, 0, {{40, 40, 2, 2}}));
    GBitmap blank;
    ASSERT_TRUE(readGIF(*offScreen, &blank));
    EXPECT_EQ(bitmapPixelAt(blank, 0, 0), ColorI(255, 255, 255));

    CodecByteStream empty(makeGif(4, 4, 0, {}));
    GBitmap none;
    EXPECT_FALSE(readGIF(*empty, &none));

    CodecBytes cut = makeGif(16, 16, 0, {{0, 0, 16, 16}});
    cut.resize(cut.size() / 2);
    CodecByteStream half(cut);
    GBitmap broken;
    EXPECT_FALSE(readGIF(*half, &broken));
    // Writing GIF is refused. The stream is passed only because the call needs one.
    EXPECT_FALSE(broken.writeBitmap("gif", *half));
}

TEST(BitmapCodecs, JpegGreyRgbAndRefusals)
{
    CodecByteStream grey(makeJpeg(8, 4, 1, JCS_GRAYSCALE));
    GBitmap bitmap;
    ASSERT_TRUE(bitmap.readBitmap("jpg", *grey));
    EXPECT_EQ(bitmap.getFormat(), GFXFormatA8);
    EXPECT_EQ(bitmap.getWidth(), 8u);

    // The same bitmap is read into again, so a read must replace the format and size left by the
    // one before it: A8 at 8 x 4 becomes RGB at 5 x 3.
    CodecByteStream rgb(makeJpeg(5, 3, 3, JCS_RGB));
    ASSERT_TRUE(bitmap.readBitmap("jpeg", *rgb));
    EXPECT_EQ(bitmap.getFormat(), GFXFormatR8G8B8);
    EXPECT_EQ(bitmap.getHeight(), 3u);

    CodecByteStream cmyk(makeJpeg(8, 8, 4, JCS_CMYK));
    EXPECT_FALSE(bitmap.readBitmap("jpg", *cmyk));

    // A corrupt file fails the read and nothing else.
    CodecBytes corrupt = makeJpeg(16, 16, 3, JCS_RGB);
    // Inverts bytes 2 to 39 and keeps the first two, the start-of-image marker, so the file still
    // begins like a JPEG and breaks in its headers.
    for (std::size_t i = 2; i < 40 && i < corrupt.size(); ++i)
        corrupt[i] = 0xFF - corrupt[i];
    test::LogCapture log;
    CodecByteStream bad(corrupt);
    // libjpeg's standard handler exits the process on a fatal error, so getting false back here
    // also shows that the reader handles such errors itself.
    EXPECT_FALSE(bitmap.readBitmap("jpg", *bad));
    EXPECT_FALSE(log.lines().empty());
}

TEST(BitmapCodecs, JpegFilesOfPillowWholeAndCutShort)
{
    // Whole, the file reads as Pillow reads it, within 1 (IDCT rounding).
    expectPixelsLikePillow("photo.jpg", 1);

    // The first half of a 32 x 32 JPEG from Pillow.
    test::LogCapture log;
    CodecByteStream in(readCodecFixture("truncated.jpg"));
    GBitmap bitmap;
    EXPECT_FALSE(bitmap.readBitmap("jpg", *in));
    EXPECT_TRUE(log.contains("readJPEG - premature end of data"));
    // The failed read must leave a fresh bitmap without pixels, not with the half that could be
    // decoded.
    EXPECT_EQ(bitmap.getBits(0), nullptr);
}

TEST(BitmapCodecs, JpegWriterRoundTripAndRefusals)
{
    GBitmap bitmap(16, 8, false, GFXFormatR8G8B8);
    // A flat colour loses little in JPEG, so a tolerance of 3 per channel is enough for the round
    // trip.
    bitmap.fill(ColorI(200, 100, 50));
    MemStream out(4096);
    ASSERT_TRUE(bitmap.writeBitmap("jpg", out));
    CodecByteStream in(codecStreamBytes(out));
    GBitmap read;
    ASSERT_TRUE(readJPEG(*in, &read));
    const ColorI pixel = bitmapPixelAt(read, 3, 3);
    EXPECT_NEAR(pixel.red, 200, 3);
    EXPECT_NEAR(pixel.green, 100, 3);
    EXPECT_NEAR(pixel.blue, 50, 3);

    GBitmap alpha(4, 4, false, GFXFormatR8G8B8A8);
    EXPECT_FALSE(alpha.writeBitmap("jpg", out));
    // The format is the one accepted above, so this refusal rests on the bitmap's size alone.
    GBitmap tall(1, 4097, false, GFXFormatR8G8B8);
    EXPECT_FALSE(tall.writeBitmap("jpg", out));
}

TEST(BitmapCodecs, PngTransparencyAndDepths)
{
    // Paletted with a transparency chunk: index 1 is half transparent.
    const std::vector<png_color> palette = {{10, 20, 30}, {40, 50, 60}};
    CodecByteStream paletted(makePng(2, 1, 8, PNG_COLOR_TYPE_PALETTE, {0, 1}, palette, {255, 128}));
    GBitmap bitmap;
    ASSERT_TRUE(bitmap.readBitmap("png", *paletted));
    EXPECT_EQ(bitmap.getFormat(), GFXFormatR8G8B8A8);
    EXPECT_TRUE(bitmap.getHasTransparency());
    EXPECT_EQ(bitmapPixelAt(bitmap, 1, 0), ColorI(40, 50, 60, 128));

    // Grey with a transparent grey level becomes RGBA.
    png_color_16 transparentGrey = {};
    // Of the two pixels 7 and 9, only the one equal to this level comes out with alpha 0. Both
    // keep their grey value as colour.
    transparentGrey.gray = 7;
    CodecByteStream grey(makePng(2, 1, 8, PNG_COLOR_TYPE_GRAY, {7, 9}, {}, {}, &transparentGrey));
    ASSERT_TRUE(bitmap.readBitmap("png", *grey));
    EXPECT_EQ(bitmap.getFormat(), GFXFormatR8G8B8A8);
    EXPECT_EQ(bitmapPixelAt(bitmap, 0, 0), ColorI(7, 7, 7, 0));
    EXPECT_EQ(bitmapPixelAt(bitmap, 1, 0), ColorI(9, 9, 9, 255));

    // Each 16-bit sample is two bytes, high byte first, and the reader keeps the high one: 01 02,
    // 03 04, 05 06 become 1, 3, 5.
    CodecByteStream deep(makePng(1, 1, 16, PNG_COLOR_TYPE_RGB, {1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(bitmap.readBitmap("png", *deep));
    EXPECT_EQ(bitmap.getFormat(), GFXFormatR8G8B8);
    EXPECT_EQ(bitmapPixelAt(bitmap, 0, 0), ColorI(1, 3, 5));

    // 16-bit grey holds native values: 0x1234 in the file is 0x1234 in memory.
    CodecByteStream grey16(makePng(1, 1, 16, PNG_COLOR_TYPE_GRAY, {0x12, 0x34}));
    ASSERT_TRUE(bitmap.readBitmap("png", *grey16));
    EXPECT_EQ(bitmap.getFormat(), GFXFormatR5G6B5);
    std::uint16_t sample = 0;
    // The sample is copied out because the pixel buffer is a byte array; reading it through a
    // 16-bit pointer would break the aliasing rules.
    std::memcpy(&sample, bitmap.getBits(0), 2);
    EXPECT_EQ(sample, 0x1234);

    // A 16-bit grey file from Pillow: the values Pillow reads (grey16.le16),
    // and the same file bytes after a write and a read.
    const CodecBytes pillowFile = readCodecFixture("grey16.png");
    CodecByteStream pillow(pillowFile);
    ASSERT_TRUE(bitmap.readBitmap("png", *pillow));
    ASSERT_EQ(bitmap.getFormat(), GFXFormatR5G6B5);
    const CodecBytes values = readCodecFixture("grey16.le16");
    ASSERT_EQ(values.size(), bitmap.getByteSize());
    EXPECT_EQ(CodecBytes(bitmap.getBits(0), bitmap.getBits(0) + bitmap.getByteSize()), values);
    MemStream rewritten(4096);
    ASSERT_TRUE(bitmap.writeBitmap("png", rewritten));
    CodecByteStream again(codecStreamBytes(rewritten));
    GBitmap reread;
    ASSERT_TRUE(reread.readBitmap("png", *again));
    // Compares pixel memory after the second read, not the two PNG files, whose compressed bytes
    // may differ for the same image.
    EXPECT_EQ(CodecBytes(reread.getBits(0), reread.getBits(0) + reread.getByteSize()), values);

    // 0x1B is 00 01 10 11 in binary, four 2-bit pixels with values 0 to 3. They are scaled to the
    // full 8-bit range by 255 / 3 = 85.
    CodecByteStream small(makePng(4, 1, 2, PNG_COLOR_TYPE_GRAY, {0x1B}));
    ASSERT_TRUE(bitmap.readBitmap("png", *small));
    EXPECT_EQ(bitmap.getFormat(), GFXFormatA8);
    EXPECT_EQ(std::vector<int>(bitmap.getBits(0), bitmap.getBits(0) + 4),
              (std::vector<int>{0, 85, 170, 255}));

    CodecByteStream notPng(CodecBytes{1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_FALSE(bitmap.readBitmap("png", *notPng));
    CodecBytes cut = makePng(2, 1, 8, PNG_COLOR_TYPE_PALETTE, {0, 1}, palette);
    // The closing IEND chunk takes 12 of the 20 bytes. The other 8 come off the end of the image
    // data chunk: its CRC and the checksum of the compressed data.
    cut.resize(cut.size() - 20);
    test::LogCapture log;
    CodecByteStream truncated(cut);
    EXPECT_FALSE(bitmap.readBitmap("png", *truncated));
    EXPECT_FALSE(log.lines().empty());
}

TEST(BitmapCodecs, PngFilesOfPillowReadAsPillowReadsThem)
{
    // The raw files are compared byte for byte, without decoding. An expected PNG would pass
    // through the very reader under test and could hide a fault that changes both sides alike.
    expectPixelsLikePillowRaw("rgb.png", true);
    expectPixelsLikePillowRaw("rgba.png", true);
    expectPixelsLikePillowRaw("palette_trns.png", true);
    // Grey reads as A8, whose alpha is the grey level.
    expectPixelsLikePillowRaw("grey.png", false);
}

TEST(BitmapCodecs, PngRoundTripForEveryWritableFormat)
{
    const GFXFormat formats[] = {GFXFormatA8, GFXFormatR5G6B5, GFXFormatR8G8B8, GFXFormatR8G8B8A8};
    for (GFXFormat format : formats)
    {
        SCOPED_TRACE(format);
        GBitmap bitmap(5, 3, false, format);
        // The factor 37 is odd, so the byte values do not repeat within 256 steps. The largest
        // bitmap here has 5 * 3 * 4 = 60 bytes, so each byte differs from the rest and a shifted
        // or swapped one is noticed.
        for (std::uint32_t i = 0; i < bitmap.getByteSize(); ++i)
            bitmap.getBits(0)[i] = std::uint8_t(i * 37);
        MemStream out(1024);
        ASSERT_TRUE(bitmap.writeBitmap("png", out));
        CodecByteStream in(codecStreamBytes(out));
        GBitmap read;
        ASSERT_TRUE(readPNG(*in, &read));
        EXPECT_EQ(read.getFormat(), format);
        const CodecBytes expected(bitmap.getBits(0), bitmap.getBits(0) + bitmap.getByteSize());
        EXPECT_EQ(CodecBytes(read.getBits(0), read.getBits(0) + read.getByteSize()), expected);
    }
    GBitmap refused(2, 2, false, GFXFormatL16);
    MemStream out(64);
    EXPECT_FALSE(writePNG(&refused, out, 6));
}

TEST(BitmapCodecs, PngLevelTenWritesTheSmallestCombination)
{
    GBitmap bitmap(24, 24, false, GFXFormatR8G8B8);
    for (std::uint32_t y = 0; y < 24; ++y)
        for (std::uint32_t x = 0; x < 24; ++x)
            ASSERT_TRUE(bitmap.setPixel(
                x, y, ColorI(std::uint8_t(x * 10), std::uint8_t(y * 10), std::uint8_t(x * y))));

    // Six filter choices at each of ten levels make 60 trial files. The list must cover what
    // writePNG tries at level 10, or the smallest file found here could differ from its result.
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
                           PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    CodecBytes best;
    for (std::uint32_t level = 0; level <= 9; ++level)
        for (int filter : filters)
        {
            MemStream trial(4096);
            ASSERT_TRUE(writePNGWithFilter(bitmap, trial, level, filter));
            // The strict comparison keeps the earlier of two files of equal size. The test
            // compares bytes and not just sizes, so it also relies on writePNG settling such ties
            // with the same bytes, and the loop order matters.
            if (best.empty() || trial.getStreamSize() < best.size())
                best = codecStreamBytes(trial);
        }
    MemStream out(4096);
    ASSERT_TRUE(writePNG(&bitmap, out, 10));
    EXPECT_EQ(codecStreamBytes(out), best);
}

TEST(BitmapCodecs, IncrementalPngWriterWritesBands)
{
    GBitmap band(4, 2, false, GFXFormatR8G8B8);
    band.fill(ColorI(1, 2, 3));
    MemStream out(1024);
    {
        IncrementalPNGWriter writer;
        ASSERT_TRUE(writer.begin(GFXFormatR8G8B8, 4, 4, out));
        // The writer was told four rows, and this band supplies the first two.
        writer.appendRows(band, 2);
        // Asks for 9 rows, though the band holds 2 and the image has room for 2 more. The count
        // must be cut down to those, giving a valid file of four rows.
        writer.appendRows(band, 9);
        writer.end();
    }
    CodecByteStream in(codecStreamBytes(out));
    GBitmap read;
    ASSERT_TRUE(readPNG(*in, &read));
    EXPECT_EQ(read.getHeight(), 4u);
    EXPECT_EQ(bitmapPixelAt(read, 3, 3), ColorI(1, 2, 3));

    IncrementalPNGWriter refused;
    EXPECT_FALSE(refused.begin(GFXFormatL16, 4, 4, out));
}

TEST(BitmapCodecs, MngAndJngFiles)
{
    CodecByteStream mng(readGfxDataFile("small.mng"));
    GBitmap bitmap;
    ASSERT_TRUE(bitmap.readBitmap("mng", *mng));
    EXPECT_EQ(bitmap.getWidth(), 4u);
    EXPECT_EQ(bitmap.getHeight(), 2u);
    EXPECT_EQ(bitmap.getFormat(), GFXFormatR8G8B8A8);
    EXPECT_EQ(bitmapPixelAt(bitmap, 1, 1), ColorI(60, 100, 30, 255));
    // Transparency must come through per pixel: this one has alpha 0 while (1, 1) above is opaque.
    EXPECT_EQ(bitmapPixelAt(bitmap, 3, 0).alpha, 0);
    EXPECT_TRUE(bitmap.getHasTransparency());

    CodecByteStream jng(readGfxDataFile("small.jng"));
    ASSERT_TRUE(bitmap.readBitmap("jng", *jng));
    EXPECT_EQ(bitmap.getWidth(), 8u);
    EXPECT_EQ(bitmap.getHeight(), 4u);
    EXPECT_EQ(bitmap.getFormat(), GFXFormatR8G8B8);
    // A JNG holds JPEG data, so the red value is compared with a tolerance, unlike the exact MNG
    // pixels above.
    EXPECT_NEAR(bitmapPixelAt(bitmap, 4, 1).red, 128, 6);

    CodecBytes cut = readGfxDataFile("small.mng");
    cut.resize(cut.size() / 2);
    test::LogCapture log;
    CodecByteStream half(cut);
    EXPECT_FALSE(bitmap.readBitmap("mng", *half));
}

TEST(BitmapCodecs, TgaPixelsOriginsAndRuns)
{
    // 32-bit, top-left origin, 8 alpha bits: colours come out times alpha.
    CodecBytes top = tgaHeader(2, 2, 1, 32, 0x28);
    // Pixels are stored blue, green, red, alpha. The first one has red 200, green 50, blue 100 and
    // alpha 128; multiplied by 128 / 255 and truncated, that is 100, 25, 50.
    const std::uint8_t pixels[] = {100, 50, 200, 128, 0, 0, 255, 255};
    top.insert(top.end(), std::begin(pixels), std::end(pixels));
    CodecByteStream in(top);
    GBitmap bitmap;
    ASSERT_TRUE(bitmap.readBitmap("tga", *in));
    EXPECT_EQ(bitmap.getFormat(), GFXFormatR8G8B8A8);
    EXPECT_EQ(bitmapPixelAt(bitmap, 0, 0), ColorI(100, 25, 50, 128));
    EXPECT_EQ(bitmapPixelAt(bitmap, 1, 0), ColorI(255, 0, 0, 255));
    EXPECT_TRUE(bitmap.getHasTransparency());

    // 24-bit rows in each origin.
    const std::uint8_t rgbPixels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const struct
    {
        std::uint8_t descriptor;
        ColorI topLeft;
    } origins[] = {{0x00, ColorI(9, 8, 7)},
                   {0x10, ColorI(12, 11, 10)},
                   {0x20, ColorI(3, 2, 1)},
                   {0x30, ColorI(6, 5, 4)}};
    for (const auto& origin : origins)
    {
        CodecBytes rgb = tgaHeader(2, 2, 2, 24, origin.descriptor);
        rgb.insert(rgb.end(), std::begin(rgbPixels), std::end(rgbPixels));
        CodecByteStream inRgb(rgb);
        ASSERT_TRUE(readTGA(*inRgb, &bitmap));
        EXPECT_EQ(bitmap.getFormat(), GFXFormatR8G8B8);
        EXPECT_EQ(bitmapPixelAt(bitmap, 0, 0), origin.topLeft) << int(origin.descriptor);
        EXPECT_FALSE(bitmap.getHasTransparency());
    }

    // 16 bits with one alpha bit are 5-5-5; 31 * 8.2258 truncates to 254.
    CodecBytes sixteen = tgaHeader(2, 1, 2, 16, 0x01);
    codecPut16(sixteen, 0x7FFF);
    // Blue is in the low five bits, so this is full blue. As the second stored row it ends up at
    // the top, at (0, 0).
    codecPut16(sixteen, 0x001F);
    CodecByteStream in16(sixteen);
    ASSERT_TRUE(bitmap.readBitmap("tga", *in16));
    EXPECT_EQ(bitmapPixelAt(bitmap, 0, 1), ColorI(254, 254, 254, 255)); // bottom-left origin
    EXPECT_EQ(bitmapPixelAt(bitmap, 0, 0), ColorI(0, 0, 254, 255));

    // An RLE run that overshoots by three pixels stops at the image's end.
    CodecBytes rle = tgaHeader(10, 2, 2, 24, 0x20);
    // The high bit marks a run, and the low seven bits hold the length minus one: 0x86 is 6 + 1 =
    // 7 pixels, in an image of four.
    rle.push_back(0x86);
    rle.insert(rle.end(), {1, 2, 3});
    rle.push_back(0x00);
    rle.insert(rle.end(), {9, 9, 9});
    CodecByteStream inRle(rle);
    ASSERT_TRUE(bitmap.readBitmap("tga", *inRle));
    EXPECT_EQ(bitmapPixelAt(bitmap, 1, 1), ColorI(3, 2, 1));
    for (std::uint32_t i = 0; i < 4; ++i) // the raw packet after the run is never used
        EXPECT_EQ(bitmapPixelAt(bitmap, i % 2, i / 2), ColorI(3, 2, 1));

    // Colour-mapped: an index past the map reads as black.
    CodecBytes mapped = tgaHeader(1, 2, 1, 8, 0x20, 1, 2, 24);
    mapped.insert(mapped.end(), {10, 20, 30, 40, 50, 60});
    // Index 1 takes the second entry, stored as blue 40, green 50, red 60. Index 7 lies past the
    // two entries of the map, and the read must still succeed.
    mapped.insert(mapped.end(), {1, 7});
    CodecByteStream inMapped(mapped);
    ASSERT_TRUE(bitmap.readBitmap("tga", *inMapped));
    EXPECT_EQ(bitmapPixelAt(bitmap, 0, 0), ColorI(60, 50, 40));
    EXPECT_EQ(bitmapPixelAt(bitmap, 1, 0), ColorI(0, 0, 0));

    test::LogCapture log;
    MemStream out(64);
    EXPECT_FALSE(bitmap.writeBitmap("tga", out));
    EXPECT_TRUE(log.contains("GBitmap::writeTGA - doesn't support writing tga files!"));
}

TEST(BitmapCodecs, GreyTgaFilesOfPillowReadAsPillowReadsThem)
{
    // Grey levels v read as (v, v, v), raw and run-length encoded.
    expectPixelsLikePillow("grey.tga");
    expectPixelsLikePillow("grey_rle.tga");
}

TEST(BitmapCodecs, ColourTgaFilesOfPillowReadAsPillowReadsThem)
{
    // Bottom-up 24-bit rows, raw and run-length encoded, a colour map, and
    // 32 bits whose colours come out multiplied by their alpha.
    expectPixelsLikePillowRaw("rgb.tga", false);
    expectPixelsLikePillowRaw("rgb_rle.tga", false);
    expectPixelsLikePillowRaw("palette.tga", false);
    expectPixelsLikePillowRaw("rgba.tga", true, true);
}

TEST(BitmapCodecs, TgaRefusals)
{
    // Each case is a bare header with no data behind it. In the fourth, 65535 x 65535 pixels of 4
    // bytes are 17179344900 bytes, more than 32 bits can hold, so a size worked out in 32 bits
    // would wrap to a smaller number.
    const CodecBytes cases[] = {
        tgaHeader(2, 0, 4, 24, 0),          // no pixels
        tgaHeader(0, 4, 4, 24, 0),          // no image data
        tgaHeader(5, 4, 4, 24, 0),          // unknown type
        tgaHeader(2, 65535, 65535, 32, 0),  // too large
        tgaHeader(2, 4, 4, 24, 0),          // pixel data missing
        tgaHeader(3, 4, 4, 8, 0, 1, 2, 24), // grey image with a colour map
        tgaHeader(1, 4, 4, 8, 0, 1, 2, 12), // bad map entry size
    };
    for (const CodecBytes& bytes : cases)
    {
        test::LogCapture log;
        CodecByteStream in(bytes);
        GBitmap bitmap;
        EXPECT_FALSE(readTGA(*in, &bitmap));
    }
}

TEST(BitmapCodecs, PngRefusesImagesLargerThanTheirData)
{
    // A 16384 x 16384 header over a few bytes of data.
    CodecBytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 0x4000 is 16384; the 8 and the 2 after the sizes mean 8-bit RGB. The pixels would need 16384
    // * 16384 * 3 = 805306368 bytes.
    appendPngChunk(bytes, "IHDR", {0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 2, 0, 0, 0});
    // A complete zlib stream that unpacks to nothing: two header bytes, an empty final block and
    // the checksum 1 of empty data. The chunk itself is well formed, so the size check is what has
    // to refuse the file.
    appendPngChunk(bytes, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    appendPngChunk(bytes, "IEND", {});
    test::LogCapture log;
    CodecByteStream in(bytes);
    GBitmap bitmap;
    EXPECT_FALSE(readPNG(*in, &bitmap));
    EXPECT_TRUE(log.contains("Error reading PNG file:\n image larger than its data can hold"));
    EXPECT_EQ(bitmap.getBits(0), nullptr);
}

namespace
{
/// A 4 x 4 GIF whose image descriptor claims another size.
CodecBytes gifWithImageSize(std::uint16_t width, std::uint16_t height)
{
    CodecBytes bytes = makeGif(4, 4, 0, {{0, 0, 4, 4}});
    // 6 bytes of signature and 7 of screen description make 13, and the 16 colours take 48 more,
    // so the image descriptor starts at byte 61. The check below catches a layout where something
    // else comes first.
    const std::size_t descriptor = 13 + 16 * 3; // after the screen and its colour map
    EXPECT_EQ(bytes[descriptor], ',');
    // After the comma come left and top, two bytes each, then width and height, low byte first.
    // The screen stays 4 x 4 and the compressed data still holds 16 pixels.
    bytes[descriptor + 5] = std::uint8_t(width);
    bytes[descriptor + 6] = std::uint8_t(width >> 8);
    bytes[descriptor + 7] = std::uint8_t(height);
    bytes[descriptor + 8] = std::uint8_t(height >> 8);
    return bytes;
}

/// A 48-byte MNG: the signature and a header saying 10000 x 10000.
CodecBytes mngHeaderOnly()
{
    CodecBytes bytes = {0x8A, 'M', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    CodecBytes header(28, 0);
    // 0x2710 is 10000, high byte first. It is copied into the first two fields of the header,
    // width and height.
    const std::uint8_t side[4] = {0, 0, 0x27, 0x10};
    std::copy(side, side + 4, header.begin());
    std::copy(side, side + 4, header.begin() + 4);
    header[11] = 1; // ticks per second
    appendPngChunk(bytes, "MHDR", header);
    return bytes;
}

/// A 16 x 16 JPEG whose frame header claims another size.
CodecBytes jpegWithFrameSize(std::uint16_t width, std::uint16_t height)
{
    CodecBytes bytes = makeJpeg(16, 16, 3, JCS_RGB);
    // Starts after the two-byte start marker and looks for the first FF C0 pair byte by byte. The
    // bound keeps i + 8, the last byte patched, inside the vector.
    for (std::size_t i = 2; i + 8 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) // baseline frame: length, precision, height, width
        {
            // Height comes before width here, each high byte first, the reverse of the GIF
            // descriptor in both respects. The compressed data is left as it was, enough for 16 x
            // 16 pixels.
            bytes[i + 5] = std::uint8_t(height >> 8);
            bytes[i + 6] = std::uint8_t(height);
            bytes[i + 7] = std::uint8_t(width >> 8);
            bytes[i + 8] = std::uint8_t(width);
            break;
        }
    return bytes;
}
} // namespace

TEST(BitmapCodecs, HeadersLargerThanTheirDataAllocateNothing)
{
    // The readers share one signature, so the table can hold each as a function pointer and a
    // single loop can run them.
    struct Case
    {
        const char* name;
        CodecBytes bytes;
        bool (*read)(Stream&, GBitmap*);
        const char* message;
    };
    // In the second case only the image descriptor is too large, yet the expected message names
    // the 4 x 4 screen, because readGIF reports the screen's size for both GIF cases.
    const Case cases[] = {
        {"gif screen", makeGif(16384, 16384, 0, {{0, 0, 1, 1}}), readGIF,
         "readGIF - image larger than its data can hold (16384 x 16384)"},
        {"gif image", gifWithImageSize(16000, 16000), readGIF,
         "readGIF - image larger than its data can hold (4 x 4)"},
        {"jpeg frame", jpegWithFrameSize(16000, 16000), readJPEG,
         "readJPEG - image larger than its data can hold (16000 x 16000)"},
        {"mng header", mngHeaderOnly(), readMNG,
         "readMNG - image larger than its data can hold (10000 x 10000)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        CodecByteStream in(c.bytes);
        GBitmap bitmap;
        EXPECT_FALSE(c.read(*in, &bitmap));
        // On a mismatch the first logged line is printed, or nothing when the log is empty, which
        // shows which other check refused the file.
        EXPECT_TRUE(log.contains(c.message)) << (log.lines().empty() ? "" : log.lines()[0].text);
        // A null pixel pointer shows that the bitmap was left without pixels, so the refusal has
        // to come before the claimed size is allocated in it.
        EXPECT_EQ(bitmap.getBits(0), nullptr);
    }
}

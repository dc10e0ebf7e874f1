// PNG files through libpng: reading with palette, grey and transparency
// expansion, writing whole images with a chosen level and row filter (or the
// smallest of them all), and writing in bands of rows. libpng reports errors
// by jumping back to png_jmpbuf; every jump lands inside the function that
// set it, and no object with a destructor lives across one.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "console/console.h"
#include "core/stream/stream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"

namespace
{
/// Where a trial write only counts its bytes, capped like a 4 MiB memory
/// stream that cannot grow.
constexpr std::uint32_t c_pngTrialCapacity = 4 * 1024 * 1024;

// Bytes of image allowed for each byte of file left. It lies a little above zlib's limit of about
// 1032 to 1, so the check in readPNG() stays on the generous side of that ratio.
constexpr std::uint64_t c_pngMaxInflation = 1100;

// The target behind libpng's I/O callbacks for readPNG() and writePNGOnce(). libpng keeps only a
// pointer to it, so it must live as long as the png structure.
struct PngIo
{
    Stream* stream = nullptr;
    // Grows only while `stream` is null; a write to a real stream leaves it at 0.
    std::uint64_t counted = 0;
};

// libpng requires that an error handler never returns. The jump goes to the latest setjmp on this
// structure, so each function that calls into libpng needs its own before the first call that can
// fail.
void pngErrorHandler(png_structp png, png_const_charp message)
{
    Con::errorLine("Error reading PNG file:\n %s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped and the work goes on.
void pngWarningHandler(png_structp, png_const_charp) {}

void pngReadData(png_structp png, png_bytep data, png_size_t length)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    // Stream takes 32-bit lengths, and a longer one would be cut by the cast: 0x100000001 would
    // read a single byte. png_error() doesn't come back, so reaching the end of this function
    // means that all the bytes arrived.
    if (length > 0xFFFFFFFFu || !io->stream->read(std::uint32_t(length), data))
        png_error(png, "Read Error");
}

void pngWriteData(png_structp png, png_bytep data, png_size_t length)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (io->stream)
    {
        if (!io->stream->write(std::uint32_t(length), data))
            png_error(png, "Write Error");
    }
    else
        io->counted += length;
}

// pngWriteData() and pngWriteToStream() hand each block on at once, so nothing is held back here
// to flush.
void pngFlushData(png_structp) {}

// Here the I/O pointer is the Stream itself and not a PngIo. An incremental write goes on after
// begin() has returned, when a PngIo on its stack would be gone.
void pngWriteToStream(png_structp png, png_bytep data, png_size_t length)
{
    if (!static_cast<Stream*>(png_get_io_ptr(png))->write(std::uint32_t(length), data))
        png_error(png, "Write Error");
}

// Must stay in step with pngSetHeader(), whose default branch takes any other format for 16-bit
// samples. The writers test this before they create a png structure.
bool pngWritableFormat(GFXFormat format)
{
    return format == GFXFormatA8 || format == GFXFormatR5G6B5 || format == GFXFormatR8G8B8 ||
           format == GFXFormatR8G8B8A8 || format == GFXFormatR8G8B8X8;
}

void pngSetHeader(png_structp png, png_infop info, GFXFormat format, std::uint32_t width,
                  std::uint32_t height)
{
    switch (format)
    {
    case GFXFormatR8G8B8:
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        break;
    // Both formats have four-byte pixels and are written with the same layout, so the X byte goes
    // out in the alpha channel.
    case GFXFormatR8G8B8A8:
    case GFXFormatR8G8B8X8:
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        break;
    case GFXFormatA8:
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        break;
    default: // GFXFormatR5G6B5: raw 16-bit grey samples, little-endian in memory
    {
        // The 5-6-5 pixel is stored as one 16-bit number and not split into colours, so readPNG()
        // gets the same value back from a 16-bit grey file.
        png_set_IHDR(png, info, width, height, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color_8 significant = {};
        // Declares all 16 bits of the sample significant. The chunk goes out with the header, so
        // it has to be set before png_write_info().
        significant.gray = 16;
        png_set_sBIT(png, info, &significant);
        break;
    }
    }
}

/// The bitmap's 16-bit samples are little-endian; the file's come most
/// significant byte first. libpng takes the swap only once the header is written.
void pngSwapSamplesAfterHeader(png_structp png, GFXFormat format)
{
    // The pixel 0xF800 lies in memory as 00 F8 and has to reach the file as F8 00.
    if (format == GFXFormatR5G6B5)
        png_set_swap(png);
}

/// One write with the level and filter flags; a null stream only counts.
bool writePNGOnce(const GBitmap& bitmap, Stream* stream, std::uint32_t level, int filter,
                  std::uint64_t* counted)
{
    PngIo io;
    io.stream = stream;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorHandler, pngWarningHandler);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // A libpng error in any call below lands here. `png` and `info` are not changed after the
    // setjmp, so their values still hold after the jump.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &io, pngWriteData, pngFlushData);
    // 15 bits give the largest window deflate has, 32 KiB.
    png_set_compression_window_bits(png, 15);
    png_set_compression_level(png, int(level));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filter);
    pngSetHeader(png, info, bitmap.getFormat(), bitmap.getWidth(), bitmap.getHeight());
    png_write_info(png, info);
    pngSwapSamplesAfterHeader(png, bitmap.getFormat());
    // libpng copies each row into its own buffer before it swaps or filters, so casting const away
    // doesn't let it change the bitmap.
    for (std::uint32_t y = 0; y < bitmap.getHeight(); ++y)
        png_write_row(png, const_cast<png_bytep>(bitmap.getAddress(0, std::int32_t(y))));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (counted)
        *counted = io.counted;
    return true;
}

// Five fixed filters, and last the full set, from which libpng picks one for each row by its own
// estimate. With ten levels this makes 60 trial writes in writePNG().
constexpr int c_pngFilterChoices[] = {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
                                      PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
} // namespace

bool readPNG(Stream& stream, GBitmap* bitmap)
{
    png_byte signature[8];
    // A stream that isn't PNG is turned away here, before the bitmap is touched. Failures from the
    // setjmp onward leave the bitmap empty instead.
    if (!stream.read(8, signature) || png_sig_cmp(signature, 0, 8) != 0)
        return false;

    PngIo io;
    io.stream = &stream;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorHandler, pngWarningHandler);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // The second structure is made only if the first exists, so one test of `endInfo` covers both
    // failures.
    png_infop endInfo = info ? png_create_info_struct(png) : nullptr;
    if (!endInfo)
    {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    // Row pointers live in libpng's memory, so a jump frees them with the structures.
    png_bytepp volatile rows = nullptr;
    // `rows` is assigned after this point, and a plain local changed between setjmp and longjmp
    // has no defined value afterwards; being volatile, it can be tested here.
    if (setjmp(png_jmpbuf(png)))
    {
        if (rows)
            png_free(png, rows);
        png_destroy_read_struct(&png, &info, &endInfo);
        bitmap->deleteImage();
        return false;
    }
    png_set_read_fn(png, &io, pngReadData);
    // The eight signature bytes are already consumed, and libpng has to know that or it would look
    // for them in the first chunk.
    png_set_sig_bytes(png, 8);
    // A header with a larger width or height then fails inside png_read_info().
    png_set_user_limits(png, GBitmap::c_maxDimension, GBitmap::c_maxDimension);
    png_read_info(png, info);

    bitmap->deleteImage();
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Sixteen bits survive only for grey without transparency, which has a 16-bit format to go to.
    // Everything else is cut to 8 bits a channel.
    if (bitDepth == 16 && (colorType != PNG_COLOR_TYPE_GRAY || hasTransparency))
        png_set_strip_16(png);
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);

    GFXFormat format = GFXFormatR8G8B8;
    // Each case chooses the transformations and the format together: the rows libpng delivers must
    // have exactly the pixel size of the bitmap.
    switch (colorType)
    {
    case PNG_COLOR_TYPE_GRAY:
        // Expansion widens grey of 1, 2 or 4 bits to a full byte, scaled to the whole range: a set
        // pixel of a 1-bit image becomes 255.
        png_set_expand(png);
        if (hasTransparency)
        {
            // Grey with alpha has no one-byte form: it becomes RGBA.
            png_set_gray_to_rgb(png);
            format = GFXFormatR8G8B8A8;
        }
        else if (bitDepth == 16)
        {
            // The bitmap holds native 16-bit values, as the writer expects
            // them; the file stores the most significant byte first.
            png_set_swap(png);
            format = GFXFormatR5G6B5;
        }
        else
            format = GFXFormatA8;
        break;
    case PNG_COLOR_TYPE_PALETTE:
    case PNG_COLOR_TYPE_RGB:
        // For palette images this replaces each index by its colour; with a tRNS chunk the alpha
        // is added and the pixel grows from three to four bytes.
        png_set_expand(png);
        format = hasTransparency ? GFXFormatR8G8B8A8 : GFXFormatR8G8B8;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_expand(png);
        png_set_gray_to_rgb(png);
        format = GFXFormatR8G8B8A8;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        png_set_expand(png);
        format = GFXFormatR8G8B8A8;
        break;
    default:
        break;
    }
    // Interlaced files are read whole by png_read_image.
    (void)png_set_interlace_handling(png);
    // Makes libpng work out the row layout after all the transformations, so it must follow the
    // last png_set call and precede png_get_rowbytes().
    png_read_update_info(png, info);

    // A row of 100 RGBA pixels has 400 bytes here. In the data each row carries one filter byte
    // more, which the size check below adds.
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != png_size_t(width) * GBitmap::getFormatBytesPerPixel(format))
        png_error(png, "row size does not match the bitmap's row");
    // zlib expands at most about 1032 to 1: an image larger than that of the
    // bytes left is refused before its bitmap is made.
    if (!bitmapFitsData(std::uint64_t(rowBytes + 1) * height, bitmapBytesLeft(stream), c_pngMaxInflation))
        png_error(png, "image larger than its data can hold");
    // The failure leaves through png_error(), so that the setjmp branch above cleans up for this
    // case too.
    if (!bitmap->allocate(width, height, false, format))
        png_error(png, "image too large");

    // png_malloc() jumps on failure instead of returning null, so the result needs no test.
    rows = static_cast<png_bytepp>(png_malloc(png, sizeof(png_bytep) * height));
    // The pointers lead straight into the bitmap, and png_read_image() decodes in place. The
    // earlier row size check is what keeps it from writing past a row.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = bitmap->getAddress(0, std::int32_t(y));
    png_read_image(png, rows);
    // Reads the chunks after the pixels. An error here still jumps, and the finished picture is
    // then discarded.
    png_read_end(png, endInfo);
    png_free(png, rows);
    png_destroy_read_struct(&png, &info, &endInfo);

    bitmap->scanForTransparency();
    return true;
}

// Writes with the exact level and filter flags given. Level is limited to zlib's 0 to 9;
// writePNG() is the function that takes a higher number, as a request to search.
bool writePNGWithFilter(const GBitmap& bitmap, Stream& stream, std::uint32_t level, int filter)
{
    if (!pngWritableFormat(bitmap.getFormat()) || !bitmap.getBits(0) || level > 9)
        return false;
    return writePNGOnce(bitmap, &stream, level, filter, nullptr);
}

bool writePNG(GBitmap* bitmap, Stream& stream, std::uint32_t compressionLevel)
{
    if (!bitmap || !pngWritableFormat(bitmap->getFormat()) || !bitmap->getBits(0))
        return false;
    if (compressionLevel <= 9)
        return writePNGOnce(*bitmap, &stream, compressionLevel, PNG_ALL_FILTERS, nullptr);

    std::uint32_t bestLevel = 0;
    int bestFilter = PNG_FILTER_NONE;
    // Starts above any possible size, so the first trial always becomes the best so far.
    std::uint64_t bestSize = ~std::uint64_t(0);
    for (std::uint32_t level = 0; level <= 9; ++level)
        for (int filter : c_pngFilterChoices)
        {
            std::uint64_t size = 0;
            // Trials only count, so a failure here leaves the caller's stream untouched.
            if (!writePNGOnce(*bitmap, nullptr, level, filter, &size))
                return false;
            // Sizes from 4 MiB up are made equal, and the strict comparison keeps the earlier of
            // two equals: after a trial of 5 MiB, one of 4.5 MiB changes nothing.
            size = std::min<std::uint64_t>(size, c_pngTrialCapacity);
            if (size < bestSize)
            {
                bestSize = size;
                bestLevel = level;
                bestFilter = filter;
            }
        }
    // The winning bytes were never kept, so the image is compressed once more with the same
    // settings, this time into the stream.
    return writePNGOnce(*bitmap, &stream, bestLevel, bestFilter, nullptr);
}

// Finishing may still write to the stream, so the stream given to begin() has to outlive the
// writer or an explicit end().
IncrementalPNGWriter::~IncrementalPNGWriter()
{
    if (mActive)
        end();
}

bool IncrementalPNGWriter::begin(GFXFormat format, std::uint32_t width, std::uint32_t height, Stream& stream)
{
    if (mActive || !pngWritableFormat(format))
        return false;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorHandler, pngWarningHandler);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // This landing place is valid only until begin() returns. That is why appendRows() and end()
    // each call setjmp again before they use the structure.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &stream, pngWriteToStream, pngFlushData);
    png_set_compression_window_bits(png, 15);
    png_set_compression_level(png, 0);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    pngSetHeader(png, info, format, width, height);
    png_write_info(png, info);
    pngSwapSamplesAfterHeader(png, format);
    // The members are set once the header is out, so a failed begin() leaves the writer inactive
    // and ready for another try.
    mPng = png;
    mInfo = info;
    mHeight = height;
    mActive = true;
    return true;
}

void IncrementalPNGWriter::appendRows(const GBitmap& bitmap, std::uint32_t count)
{
    if (!mActive || mFailed)
        return;
    auto png = static_cast<png_structp>(mPng);
    // Takes the smallest of the request, the band and the rows still due: with 96 of 100 rows
    // written, a band of 16 adds 4. mWritten never passes mHeight, so the subtraction can't wrap.
    const std::uint32_t rows = std::min({count, bitmap.getHeight(), mHeight - mWritten});
    if (setjmp(png_jmpbuf(png)))
    {
        // Later bands are ignored from here on, and the structures stay allocated until end()
        // frees them.
        mFailed = true;
        return;
    }
    // Each band starts at row 0 of its bitmap, wherever it lands in the file. The rows are taken
    // to have the width and format given to begin().
    for (std::uint32_t y = 0; y < rows; ++y)
        png_write_row(png, const_cast<png_bytep>(bitmap.getAddress(0, std::int32_t(y))));
    mWritten += rows;
}

void IncrementalPNGWriter::end()
{
    if (!mActive)
        return;
    auto png = static_cast<png_structp>(mPng);
    auto info = static_cast<png_infop>(mInfo);
    // libpng cannot end an image whose rows are missing.
    if (!mFailed && mWritten == mHeight)
    {
        // An error while ending comes back as a non-zero value and skips the write, so the
        // structures are freed below either way.
        if (setjmp(png_jmpbuf(png)) == 0)
            png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    mPng = mInfo = nullptr;
    // Clearing the state makes a second end() do nothing and lets begin() start a new file.
    mActive = false;
    mFailed = false;
    mWritten = 0;
}

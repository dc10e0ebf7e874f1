// JPEG files through libjpeg: grey and RGB images in, grey and RGB images out.
// A fatal library error jumps back into the reading or writing function that
// set the jump, which then fails alone.
#include <cstdio>
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>
// The library's own warning and error macros, after the types they use.
#include <jerror.h>

#include <algorithm>
#include <csetjmp>

#include "console/console.h"
#include "core/stream/stream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"
#include "platform/platformLibrary.h"

namespace
{
/// The JPEG codec's functions, from a library loaded at the first JPEG read
/// or write; null when it is missing.
struct JpegApi
{
    decltype(&jpeg_std_error) stdError = nullptr;
    decltype(&jpeg_CreateDecompress) createDecompress = nullptr;
    decltype(&jpeg_CreateCompress) createCompress = nullptr;
    decltype(&jpeg_destroy_compress) destroyCompress = nullptr;
    decltype(&jpeg_destroy_decompress) destroyDecompress = nullptr;
    decltype(&jpeg_finish_compress) finishCompress = nullptr;
    decltype(&jpeg_finish_decompress) finishDecompress = nullptr;
    decltype(&jpeg_read_header) readHeader = nullptr;
    decltype(&jpeg_read_scanlines) readScanlines = nullptr;
    decltype(&jpeg_set_defaults) setDefaults = nullptr;
    decltype(&jpeg_start_compress) startCompress = nullptr;
    decltype(&jpeg_start_decompress) startDecompress = nullptr;
    decltype(&jpeg_write_scanlines) writeScanlines = nullptr;
    decltype(&jpeg_resync_to_restart) resyncToRestart = nullptr;
};

// The static is initialised at the first call only, so the outcome is kept: after a failed load,
// later calls answer null without trying again. The create functions are bound by their real names
// because jpeg_create_decompress and jpeg_create_compress are macros around them.
const JpegApi* jpegApi()
{
    static const JpegApi api = []
    {
        JpegApi bound;
        DLibrary* library = Platform::systemLibrary("libjpeg.so.62");
        bound.stdError = Platform::bindFunction<decltype(&jpeg_std_error)>(library, "jpeg_std_error");
        bound.createDecompress =
            Platform::bindFunction<decltype(&jpeg_CreateDecompress)>(library, "jpeg_CreateDecompress");
        bound.createCompress =
            Platform::bindFunction<decltype(&jpeg_CreateCompress)>(library, "jpeg_CreateCompress");
        bound.destroyCompress =
            Platform::bindFunction<decltype(&jpeg_destroy_compress)>(library, "jpeg_destroy_compress");
        bound.destroyDecompress =
            Platform::bindFunction<decltype(&jpeg_destroy_decompress)>(library, "jpeg_destroy_decompress");
        bound.finishCompress =
            Platform::bindFunction<decltype(&jpeg_finish_compress)>(library, "jpeg_finish_compress");
        bound.finishDecompress =
            Platform::bindFunction<decltype(&jpeg_finish_decompress)>(library, "jpeg_finish_decompress");
        bound.readHeader = Platform::bindFunction<decltype(&jpeg_read_header)>(library, "jpeg_read_header");
        bound.readScanlines =
            Platform::bindFunction<decltype(&jpeg_read_scanlines)>(library, "jpeg_read_scanlines");
        bound.setDefaults =
            Platform::bindFunction<decltype(&jpeg_set_defaults)>(library, "jpeg_set_defaults");
        bound.startCompress =
            Platform::bindFunction<decltype(&jpeg_start_compress)>(library, "jpeg_start_compress");
        bound.startDecompress =
            Platform::bindFunction<decltype(&jpeg_start_decompress)>(library, "jpeg_start_decompress");
        bound.writeScanlines =
            Platform::bindFunction<decltype(&jpeg_write_scanlines)>(library, "jpeg_write_scanlines");
        bound.resyncToRestart =
            Platform::bindFunction<decltype(&jpeg_resync_to_restart)>(library, "jpeg_resync_to_restart");
        return bound;
    }();
    // One missing function makes the whole codec unavailable, so callers test the returned pointer
    // once and then call through any member.
    return api.stdError && api.createDecompress && api.createCompress && api.destroyCompress &&
                   api.destroyDecompress && api.finishCompress && api.finishDecompress && api.readHeader &&
                   api.readScanlines && api.setDefaults && api.startCompress && api.startDecompress &&
                   api.writeScanlines && api.resyncToRestart
               ? &api
               : nullptr;
}

constexpr std::uint32_t c_jpegBufferSize = 4096;
/// Decoder working memory is bounded, so a hostile progressive file cannot
/// make libjpeg allocate without limit.
constexpr long c_jpegMaxMemory = 512L * 1024 * 1024;

// `base` must stay the first member: libjpeg only knows the address of `base`, and jpegErrorExit
// casts it back to the whole struct to find `jump`.
struct JpegErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that this handler does not return. It reports the message while the codec
// object still exists, then lands in the setjmp branch of readJPEG or writeJPEG, which destroys
// that object.
[[noreturn]] void jpegErrorExit(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    Con::errorLine("JPEG error: %s", message);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Replaces the library's default, which prints to stderr. Fatal errors still reach the console
// through jpegErrorExit.
void jpegOutputMessage(j_common_ptr) {}

/// Huffman-coded data takes at least one bit for each 8 x 8 block of a scan
/// (a progressive file's first DC scan), so a byte decodes to at most 512
/// pixels. Arithmetic-coded files are held to the same bound.
constexpr std::uint64_t c_jpegMaxPixelsPerByte = 512;

// The library sees this as `info.src`, so `base` must come first for the callbacks' casts to hold.
// The buffer is part of the struct, so a jump out of the decoder leaves nothing extra to free.
struct JpegSource
{
    jpeg_source_mgr base;
    Stream* stream;
    /// The data ended before the decoder had what it needed.
    bool endOfData;
    JOCTET buffer[c_jpegBufferSize];
};

// Nothing to prepare: readJPEG zeroes the source, so `bytes_in_buffer` starts at 0 and the
// decoder's first demand calls jpegFillInputBuffer.
void jpegInitSource(j_decompress_ptr) {}

// Called when the decoder has used up the buffer. It always supplies at least two bytes and
// answers TRUE, so the decoder never suspends and the reading calls need no retry.
boolean jpegFillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    Stream& stream = *source->stream;
    std::uint32_t count = c_jpegBufferSize;
    // Trims the request to what the stream still holds. A stream with 5000 bytes left gives 4096,
    // then 904, and then a count of 0, which takes the end-of-data branch.
    if (stream.hasCapability(Stream::CanPosition))
        count =
            std::min(count, stream.getStreamSize() - std::min(stream.getPosition(), stream.getStreamSize()));
    if (count == 0 || !stream.read(count, source->buffer))
    {
        // The end of the data: a warning, then an end marker so that the
        // decoder finishes instead of asking again.
        WARNMS(info, JWRN_JPEG_EOF);
        // The warning does not stop the decoder, so this flag is how readJPEG learns that the
        // picture is incomplete.
        source->endOfData = true;
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->base.next_input_byte = source->buffer;
    source->base.bytes_in_buffer = count;
    return TRUE;
}

// A skip may run past the buffer: with 1000 bytes buffered, skipping 10000 drops those, then two
// refills of 4096, and moves 808 bytes into the third. After the data ends each refill still
// brings two bytes, so the loop finishes. A count of zero or less does nothing.
void jpegSkipInputData(j_decompress_ptr info, long count)
{
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    while (count > 0)
    {
        if (std::size_t(count) <= source->base.bytes_in_buffer)
        {
            source->base.next_input_byte += count;
            source->base.bytes_in_buffer -= std::size_t(count);
            return;
        }
        count -= long(source->base.bytes_in_buffer);
        source->base.bytes_in_buffer = 0;
        (void)jpegFillInputBuffer(info);
    }
}

// There is nothing to release. Bytes read ahead are not given back, so the stream may end up past
// the image's end.
void jpegTermSource(j_decompress_ptr) {}

// The writing counterpart of JpegSource, with `base` first for the same cast.
struct JpegDestination
{
    jpeg_destination_mgr base;
    Stream* stream;
    JOCTET buffer[c_jpegBufferSize];
};

// Marks the whole buffer as free. libjpeg calls it when compression starts, and
// jpegEmptyOutputBuffer reuses it after each flush.
void jpegInitDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JpegDestination*>(info->dest);
    destination->base.next_output_byte = destination->buffer;
    destination->base.free_in_buffer = c_jpegBufferSize;
}

// Called when the buffer is full. It writes all 4096 bytes without consulting `free_in_buffer`,
// which libjpeg does not promise to be up to date at this point. A failed write becomes a fatal
// error and ends up in writeJPEG's setjmp branch.
boolean jpegEmptyOutputBuffer(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JpegDestination*>(info->dest);
    if (!destination->stream->write(c_jpegBufferSize, destination->buffer))
        ERREXIT(info, JERR_FILE_WRITE);
    jpegInitDestination(info);
    return TRUE;
}

// Writes the partly filled last buffer: with 3096 bytes free, 1000 go out. libjpeg calls it from
// jpeg_finish_compress, so it does not run when an error ends the compression.
void jpegTermDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JpegDestination*>(info->dest);
    const std::uint32_t count = c_jpegBufferSize - std::uint32_t(destination->base.free_in_buffer);
    if (count && !destination->stream->write(count, destination->buffer))
        ERREXIT(info, JERR_FILE_WRITE);
}
} // namespace

bool readJPEG(Stream& stream, GBitmap* bitmap)
{
    if (!jpegApi())
    {
        Con::errorLine("readJPEG - the JPEG codec (libjpeg.so.62) is not available");
        return false;
    }
    // Zeroed, so that destroying it after a failed creation finds no memory manager to free.
    jpeg_decompress_struct info = {};
    JpegErrorManager errors = {};
    JpegSource source = {};
    // The error manager goes in before the decoder is created, because creation can already fail.
    // stdError fills in every handler, so the two replacements must follow it.
    info.err = jpegApi()->stdError(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.output_message = jpegOutputMessage;
    // The direct call yields 0 and goes on. A fatal error in any library call below returns here a
    // second time with 1, when the bitmap may be partly filled and is therefore emptied.
    if (setjmp(errors.jump))
    {
        jpegApi()->destroyDecompress(&info);
        bitmap->deleteImage();
        return false;
    }
    // The version and struct size let the library refuse a caller built against a different
    // layout. Creation clears `info` apart from a few fields such as `err`, and makes `info.mem`,
    // so the memory limit and the source can only be set afterwards.
    jpegApi()->createDecompress(&info, JPEG_LIB_VERSION, sizeof(info));
    info.mem->max_memory_to_use = c_jpegMaxMemory;
    source.stream = &stream;
    source.base.init_source = jpegInitSource;
    source.base.fill_input_buffer = jpegFillInputBuffer;
    source.base.skip_input_data = jpegSkipInputData;
    source.base.resync_to_restart = jpegApi()->resyncToRestart;
    source.base.term_source = jpegTermSource;
    info.src = &source.base;

    // TRUE makes a file that holds only tables a fatal error, so the result needs no check. The
    // call also picks the output colour space: grey stays grey, YCbCr becomes RGB, and
    // four-component files give CMYK, which is refused below.
    jpegApi()->readHeader(&info, TRUE);
    GFXFormat format = GFXFormatR8G8B8;
    if (info.out_color_space == JCS_GRAYSCALE)
        format = GFXFormatA8;
    else if (info.out_color_space != JCS_RGB)
    {
        // No jump happens on this path, so the decoder is destroyed by hand, as before every early
        // return below. The bitmap has not been touched yet.
        jpegApi()->destroyDecompress(&info);
        return false;
    }
    if (info.image_width > GBitmap::c_maxDimension || info.image_height > GBitmap::c_maxDimension)
    {
        Con::errorLine("readJPEG - image too large (%u x %u)", unsigned(info.image_width),
                       unsigned(info.image_height));
        jpegApi()->destroyDecompress(&info);
        return false;
    }
    // The frame header's size must fit the data that is left (read ahead or not).
    const std::uint64_t dataLeft = bitmapBytesLeft(stream) + source.base.bytes_in_buffer;
    // Buffered bytes count as data left because the stream has already moved past them. The bound
    // is in pixels, not bytes: 1000 x 1000 pixels, less the slack of 65536, need at least 1826
    // bytes at 512 pixels each.
    if (!bitmapFitsData(std::uint64_t(info.image_width) * info.image_height, dataLeft,
                        c_jpegMaxPixelsPerByte))
    {
        Con::errorLine("readJPEG - image larger than its data can hold (%u x %u)", unsigned(info.image_width),
                       unsigned(info.image_height));
        jpegApi()->destroyDecompress(&info);
        return false;
    }

    // Comes after the size checks because it allocates the decoder's working memory, and for a
    // progressive file it reads all the scans. It also settles the output size and component count
    // used next.
    jpegApi()->startDecompress(&info);
    // Scanlines are decoded straight into the bitmap's rows, so a component count other than its
    // bytes per pixel would misplace pixels or overrun a row.
    if (!bitmap->allocate(info.output_width, info.output_height, false, format) ||
        std::uint32_t(info.output_components) != bitmap->getBytesPerPixel())
    {
        jpegApi()->destroyDecompress(&info);
        bitmap->deleteImage();
        return false;
    }
    // readScanlines advances `output_scanline` itself, so the loop needs no counter of its own.
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = bitmap->getAddress(0, std::int32_t(info.output_scanline));
        jpegApi()->readScanlines(&info, &row, 1);
    }
    // Finishing reads on to the end marker and may itself run out of data, so `endOfData` is
    // tested only after this call.
    jpegApi()->finishDecompress(&info);
    jpegApi()->destroyDecompress(&info);
    // libjpeg fills what a cut file lacks with grey and only warns: a corrupt
    // file must fail the read.
    if (source.endOfData)
    {
        Con::errorLine("readJPEG - premature end of data");
        bitmap->deleteImage();
        return false;
    }
    bitmap->setHasTransparency(false);
    return true;
}

// Writes the top level only. The level argument is ignored, and the quality stays at the default
// that setDefaults chooses.
bool writeJPEG(GBitmap* bitmap, Stream& stream, std::uint32_t)
{
    if (!bitmap || !bitmap->getBits(0) ||
        (bitmap->getFormat() != GFXFormatR8G8B8 && bitmap->getFormat() != GFXFormatA8) ||
        bitmap->getHeight() > 4096)
        return false;

    if (!jpegApi())
    {
        Con::errorLine("writeJPEG - the JPEG codec (libjpeg.so.62) is not available");
        return false;
    }
    jpeg_compress_struct info = {};
    JpegErrorManager errors = {};
    JpegDestination destination = {};
    info.err = jpegApi()->stdError(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.output_message = jpegOutputMessage;
    // Reached again with 1 after a fatal error, including a failed stream write. Bytes already
    // written stay in the stream.
    if (setjmp(errors.jump))
    {
        jpegApi()->destroyCompress(&info);
        return false;
    }
    jpegApi()->createCompress(&info, JPEG_LIB_VERSION, sizeof(info));
    destination.stream = &stream;
    destination.base.init_destination = jpegInitDestination;
    destination.base.empty_output_buffer = jpegEmptyOutputBuffer;
    destination.base.term_destination = jpegTermDestination;
    info.dest = &destination.base;

    info.image_width = bitmap->getWidth();
    info.image_height = bitmap->getHeight();
    info.input_components = int(bitmap->getBytesPerPixel());
    info.in_color_space = bitmap->getFormat() == GFXFormatA8 ? JCS_GRAYSCALE : JCS_RGB;
    // Must follow `in_color_space`, from which it derives the file's colour space and component
    // settings, and precede startCompress, which uses them.
    jpegApi()->setDefaults(&info);
    // TRUE writes all the tables, so the file can be decoded on its own.
    jpegApi()->startCompress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        // Rows go out top-down and in the bitmap's own byte order, so no copy is needed, unlike in
        // the BMP writer.
        JSAMPROW row = bitmap->getAddress(0, std::int32_t(info.next_scanline));
        jpegApi()->writeScanlines(&info, &row, 1);
    }
    // Flushes the rest through jpegTermDestination. A write that fails there jumps to the branch
    // above, so reaching the final return means that no stream write reported a failure.
    jpegApi()->finishCompress(&info);
    jpegApi()->destroyCompress(&info);
    return true;
}

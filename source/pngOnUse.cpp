// The program's side of the PNG and zlib libraries: the program does not
// link them, so that a start that reads and writes no PNG picture, font
// file, packed archive or save (a plain script) does not load them. Each is
// loaded the first time the engine calls one of its functions, and each
// function below hands its call to the library's own. The tests and
// benchmarks link them through the engine library.
// A function the engine starts calling needs one here too: the program's
// link names it missing otherwise.
#include <cstdlib>

#include <png.h>
#include <zlib.h>

#include "libraryOnUse.h"

namespace
{
// The number after ".so." is the ABI number, so the loader is asked for the binary interface that
// the headers included above describe. Headers that move to another ABI number need the matching
// name here, or structures such as z_stream may be laid out differently on the two sides.
constexpr const char* kPng = "libpng16.so.16";
constexpr const char* kZlib = "libz.so.1";
} // namespace

// ---- libpng

extern "C" png_infop png_create_info_struct(png_const_structrp png_ptr)
{
    // The library's own function is picked by the same name that is defined here. With C linkage a
    // signature that drifts from the one in png.h is refused by the compiler, so the arguments can
    // be passed straight through.
    return QUENOR_ON_USE_BIND(kPng, png_create_info_struct)(png_ptr);
}

// The version text comes from the caller's png.h and has to reach the library unchanged. The
// library compares it with its own version and answers null when the two do not fit, which matters
// more than usual when the library is found at run time.
extern "C" png_structp png_create_read_struct(png_const_charp user_png_ver, png_voidp error_ptr,
                                              png_error_ptr error_fn, png_error_ptr warn_fn)
{
    return QUENOR_ON_USE_BIND(kPng, png_create_read_struct)(user_png_ver, error_ptr, error_fn, warn_fn);
}

extern "C" png_structp png_create_write_struct(png_const_charp user_png_ver, png_voidp error_ptr,
                                               png_error_ptr error_fn, png_error_ptr warn_fn)
{
    return QUENOR_ON_USE_BIND(kPng, png_create_write_struct)(user_png_ver, error_ptr, error_fn, warn_fn);
}

// The arguments are addresses of the caller's pointers because the library nulls those pointers
// after freeing. Passing copies would leave the caller holding stale ones.
extern "C" void png_destroy_read_struct(png_structpp png_ptr_ptr, png_infopp info_ptr_ptr,
                                        png_infopp end_info_ptr_ptr)
{
    QUENOR_ON_USE_BIND(kPng, png_destroy_read_struct)(png_ptr_ptr, info_ptr_ptr, end_info_ptr_ptr);
}

extern "C" void png_destroy_write_struct(png_structpp png_ptr_ptr, png_infopp info_ptr_ptr)
{
    QUENOR_ON_USE_BIND(kPng, png_destroy_write_struct)(png_ptr_ptr, info_ptr_ptr);
}

// Control leaves through the caller's error handler or a longjmp and passes over this frame. The
// body therefore must not hold an object whose destructor has to run. The abort keeps the promise
// in png.h that the function does not return.
extern "C" void png_error(png_const_structrp png_ptr, png_const_charp error_message)
{
    QUENOR_ON_USE_BIND(kPng, png_error)(png_ptr, error_message);
    // The library's own does not return either.
    std::abort();
}

// Memory from png_malloc has to come back here rather than go to free(), since the library may use
// an allocator of its own.
extern "C" void png_free(png_const_structrp png_ptr, png_voidp ptr)
{
    QUENOR_ON_USE_BIND(kPng, png_free)(png_ptr, ptr);
}

extern "C" png_uint_32 png_get_IHDR(png_const_structrp png_ptr, png_const_inforp info_ptr, png_uint_32* width,
                                    png_uint_32* height, int* bit_depth, int* color_type,
                                    int* interlace_method, int* compression_method, int* filter_method)
{
    return QUENOR_ON_USE_BIND(kPng, png_get_IHDR)(png_ptr, info_ptr, width, height, bit_depth, color_type,
                                                  interlace_method, compression_method, filter_method);
}

extern "C" png_voidp png_get_io_ptr(png_const_structrp png_ptr)
{
    return QUENOR_ON_USE_BIND(kPng, png_get_io_ptr)(png_ptr);
}

// The answer follows the requested conversions only after png_read_update_info. An 8-bit RGB row
// of 100 pixels takes 300 bytes, and the same row expanded to RGBA takes 400.
extern "C" size_t png_get_rowbytes(png_const_structrp png_ptr, png_const_inforp info_ptr)
{
    return QUENOR_ON_USE_BIND(kPng, png_get_rowbytes)(png_ptr, info_ptr);
}

extern "C" png_uint_32 png_get_valid(png_const_structrp png_ptr, png_const_inforp info_ptr, png_uint_32 flag)
{
    return QUENOR_ON_USE_BIND(kPng, png_get_valid)(png_ptr, info_ptr, flag);
}

extern "C" void png_longjmp(png_const_structrp png_ptr, int val)
{
    QUENOR_ON_USE_BIND(kPng, png_longjmp)(png_ptr, val);
    // The library's own does not return either.
    std::abort();
}

// A failed allocation is reported through png_error, so with a valid png_ptr the caller's error
// path runs instead of a null coming back.
extern "C" png_voidp png_malloc(png_const_structrp png_ptr, png_alloc_size_t size)
{
    return QUENOR_ON_USE_BIND(kPng, png_malloc)(png_ptr, size);
}

extern "C" void png_read_end(png_structrp png_ptr, png_inforp info_ptr)
{
    QUENOR_ON_USE_BIND(kPng, png_read_end)(png_ptr, info_ptr);
}

// The caller supplies one row pointer for each line of the picture, each with room for
// png_get_rowbytes bytes. Interlaced passes are handled inside the library.
extern "C" void png_read_image(png_structrp png_ptr, png_bytepp image)
{
    QUENOR_ON_USE_BIND(kPng, png_read_image)(png_ptr, image);
}

extern "C" void png_read_info(png_structrp png_ptr, png_inforp info_ptr)
{
    QUENOR_ON_USE_BIND(kPng, png_read_info)(png_ptr, info_ptr);
}

// Belongs after the png_set_ conversions and before the row buffers are sized, once for each
// picture.
extern "C" void png_read_update_info(png_structrp png_ptr, png_inforp info_ptr)
{
    QUENOR_ON_USE_BIND(kPng, png_read_update_info)(png_ptr, info_ptr);
}

extern "C" void png_set_IHDR(png_const_structrp png_ptr, png_inforp info_ptr, png_uint_32 width,
                             png_uint_32 height, int bit_depth, int color_type, int interlace_method,
                             int compression_method, int filter_method)
{
    QUENOR_ON_USE_BIND(kPng, png_set_IHDR)
    (png_ptr, info_ptr, width, height, bit_depth, color_type, interlace_method, compression_method,
     filter_method);
}

extern "C" void png_set_compression_level(png_structrp png_ptr, int level)
{
    QUENOR_ON_USE_BIND(kPng, png_set_compression_level)(png_ptr, level);
}

extern "C" void png_set_compression_window_bits(png_structrp png_ptr, int window_bits)
{
    QUENOR_ON_USE_BIND(kPng, png_set_compression_window_bits)(png_ptr, window_bits);
}

extern "C" void png_set_expand(png_structrp png_ptr)
{
    QUENOR_ON_USE_BIND(kPng, png_set_expand)(png_ptr);
}

extern "C" void png_set_filter(png_structrp png_ptr, int method, int filters)
{
    QUENOR_ON_USE_BIND(kPng, png_set_filter)(png_ptr, method, filters);
}

extern "C" void png_set_gray_to_rgb(png_structrp png_ptr)
{
    QUENOR_ON_USE_BIND(kPng, png_set_gray_to_rgb)(png_ptr);
}

// Returns the number of passes, 7 for an interlaced picture and 1 otherwise. A caller that works
// row by row has to go over all rows that many times.
extern "C" int png_set_interlace_handling(png_structrp png_ptr)
{
    return QUENOR_ON_USE_BIND(kPng, png_set_interlace_handling)(png_ptr);
}

// Callers reach this through the png_jmpbuf macro, so it is needed even where no source names it.
// Only the buffer's address is fetched here. The setjmp itself runs in the caller's frame, which
// is still alive when the library jumps back.
extern "C" jmp_buf* png_set_longjmp_fn(png_structrp png_ptr, png_longjmp_ptr longjmp_fn, size_t jmp_buf_size)
{
    return QUENOR_ON_USE_BIND(kPng, png_set_longjmp_fn)(png_ptr, longjmp_fn, jmp_buf_size);
}

extern "C" void png_set_read_fn(png_structrp png_ptr, png_voidp io_ptr, png_rw_ptr read_data_fn)
{
    QUENOR_ON_USE_BIND(kPng, png_set_read_fn)(png_ptr, io_ptr, read_data_fn);
}

extern "C" void png_set_sBIT(png_const_structrp png_ptr, png_inforp info_ptr, png_const_color_8p sig_bit)
{
    QUENOR_ON_USE_BIND(kPng, png_set_sBIT)(png_ptr, info_ptr, sig_bit);
}

// Tells the library how many signature bytes the caller has already consumed. After 8 bytes were
// read for png_sig_cmp the value is 8, otherwise png_read_info would look for the signature in the
// data behind it.
extern "C" void png_set_sig_bytes(png_structrp png_ptr, int num_bytes)
{
    QUENOR_ON_USE_BIND(kPng, png_set_sig_bytes)(png_ptr, num_bytes);
}

extern "C" void png_set_strip_16(png_structrp png_ptr)
{
    QUENOR_ON_USE_BIND(kPng, png_set_strip_16)(png_ptr);
}

extern "C" void png_set_swap(png_structrp png_ptr)
{
    QUENOR_ON_USE_BIND(kPng, png_set_swap)(png_ptr);
}

extern "C" void png_set_tRNS_to_alpha(png_structrp png_ptr)
{
    QUENOR_ON_USE_BIND(kPng, png_set_tRNS_to_alpha)(png_ptr);
}

extern "C" void png_set_user_limits(png_structrp png_ptr, png_uint_32 user_width_max,
                                    png_uint_32 user_height_max)
{
    QUENOR_ON_USE_BIND(kPng, png_set_user_limits)(png_ptr, user_width_max, user_height_max);
}

// With a null flush function the library falls back to one that treats io_ptr as a stdio FILE, so
// a caller with another kind of stream has to pass its own.
extern "C" void png_set_write_fn(png_structrp png_ptr, png_voidp io_ptr, png_rw_ptr write_data_fn,
                                 png_flush_ptr output_flush_fn)
{
    QUENOR_ON_USE_BIND(kPng, png_set_write_fn)(png_ptr, io_ptr, write_data_fn, output_flush_fn);
}

// Answers 0 on a match, as memcmp does. It needs no png_ptr, so it can be the very first libpng
// call a program makes.
extern "C" int png_sig_cmp(png_const_bytep sig, size_t start, size_t num_to_check)
{
    return QUENOR_ON_USE_BIND(kPng, png_sig_cmp)(sig, start, num_to_check);
}

extern "C" void png_write_end(png_structrp png_ptr, png_inforp info_ptr)
{
    QUENOR_ON_USE_BIND(kPng, png_write_end)(png_ptr, info_ptr);
}

extern "C" void png_write_info(png_structrp png_ptr, png_const_inforp info_ptr)
{
    QUENOR_ON_USE_BIND(kPng, png_write_info)(png_ptr, info_ptr);
}

extern "C" void png_write_row(png_structrp png_ptr, png_const_bytep row)
{
    QUENOR_ON_USE_BIND(kPng, png_write_row)(png_ptr, row);
}

// ---- zlib

extern "C" int compress2(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen, int level)
{
    // destLen goes in as the room in dest and comes out as the bytes written, so it has to be set
    // before each call.
    return QUENOR_ON_USE_BIND(kZlib, compress2)(dest, destLen, source, sourceLen, level);
}

// The result can be fed back in as crc for the next piece: the sum of "ab" equals the sum of "b"
// started from the sum of "a". The first call starts from 0.
extern "C" uLong crc32(uLong crc, const Bytef* buf, uInt len)
{
    return QUENOR_ON_USE_BIND(kZlib, crc32)(crc, buf, len);
}

extern "C" int deflate(z_streamp strm, int flush)
{
    return QUENOR_ON_USE_BIND(kZlib, deflate)(strm, flush);
}

extern "C" int deflateEnd(z_streamp strm)
{
    return QUENOR_ON_USE_BIND(kZlib, deflateEnd)(strm);
}

// The deflateInit2 macro calls this name and adds the header's version and the size of z_stream.
// The library checks both and refuses a stream laid out differently.
extern "C" int deflateInit2_(z_streamp strm, int level, int method, int windowBits, int memLevel,
                             int strategy, const char* version, int stream_size)
{
    return QUENOR_ON_USE_BIND(kZlib, deflateInit2_)(strm, level, method, windowBits, memLevel, strategy,
                                                    version, stream_size);
}

extern "C" int inflate(z_streamp strm, int flush)
{
    return QUENOR_ON_USE_BIND(kZlib, inflate)(strm, flush);
}

extern "C" int inflateEnd(z_streamp strm)
{
    return QUENOR_ON_USE_BIND(kZlib, inflateEnd)(strm);
}

// The sign and size of windowBits choose the format: 15 expects a zlib header, -15 raw deflate
// data, and 31 (15 + 16) a gzip header.
extern "C" int inflateInit2_(z_streamp strm, int windowBits, const char* version, int stream_size)
{
    return QUENOR_ON_USE_BIND(kZlib, inflateInit2_)(strm, windowBits, version, stream_size);
}

// The unpacked size is not stored in zlib data, so the caller must know it beforehand and pass it
// in destLen. Too little room gives an error code.
extern "C" int uncompress(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen)
{
    return QUENOR_ON_USE_BIND(kZlib, uncompress)(dest, destLen, source, sourceLen);
}

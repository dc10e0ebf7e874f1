// Portable mip reductions and pixel buffer converters.
#include "gfx/bitmap/bitmapUtils.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "platform/platformCPU.h"
#include "platform/platformImageHalve.h"

// Halves mip levels and repacks pixel buffers on the CPU. The two byte reductions share one loop
// and differ in their channel count; the 5551 reduction sends levels of at least 2 x 2 through
// bitmapHalve5551 and handles thinner ones itself. Rows are taken as tightly packed and no buffer
// size is checked, so callers must supply enough room. These pointers start out holding function
// addresses, so they are already set when static initialisers run.
BitmapReduceFunc bitmapReduceRGB = reduceMipRGB;
BitmapReduceFunc bitmapReduceRGBA = reduceMipRGBA;
BitmapHalve5551Func bitmapHalve5551 = halvePixels5551;

namespace
{
// The portable versions serve every processor.
void pointHalvingRoutines()
{
    bitmapReduceRGB = reduceMipRGB;
    bitmapHalve5551 = halvePixels5551;
}

// Installed while the library loads, before the processor is looked at.
const bool gHalvingHookInstalled = (Processor::setInitHook(pointHalvingRoutines), true);

/// Byte channels of `channels`-byte pixels.
void reduceBytes(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t srcHeight,
                 std::uint32_t srcWidth, std::uint32_t channels)
{
    const std::size_t rowBytes = std::size_t(srcWidth) * channels;
    if (srcWidth > 1)
    {
        // An odd last column or row is left out: a width of 5 gives 2 pixels, from columns 0 to 3.
        const std::uint32_t outWidth = srcWidth / 2;
        const std::uint32_t outHeight = srcHeight > 1 ? srcHeight / 2 : 1;
        for (std::uint32_t y = 0; y < outHeight; ++y)
        {
            const std::uint8_t* top = source + std::size_t(y) * 2 * rowBytes;
            // A 1-high level pairs its row with itself.
            const std::uint8_t* bottom = srcHeight > 1 ? top + rowBytes : top;
            for (std::uint32_t x = 0; x < outWidth; ++x)
            {
                const std::size_t left = std::size_t(x) * 2 * channels;
                for (std::uint32_t c = 0; c < channels; ++c)
                {
                    // Adding 2 before the shift rounds to nearest: 10, 11, 11 and 11 sum to 43,
                    // and 45 >> 2 is 11 where truncation would give 10.
                    const std::uint32_t sum = top[left + c] + top[left + channels + c] + bottom[left + c] +
                                              bottom[left + channels + c];
                    *destination++ = std::uint8_t((sum + 2) >> 2);
                }
            }
        }
        return;
    }
    // A one-pixel-wide level averages down its column, also rounding up a half: 10 and 11 give 11.
    // A 1 x 1 level comes out unchanged.
    const std::uint32_t outHeight = srcHeight > 1 ? srcHeight / 2 : 1;
    for (std::uint32_t y = 0; y < outHeight; ++y)
    {
        const std::uint8_t* a = source + std::size_t(y) * 2 * channels;
        const std::uint8_t* b = srcHeight > 1 ? a + channels : a;
        for (std::uint32_t c = 0; c < channels; ++c)
            *destination++ = std::uint8_t((a[c] + b[c] + 1) >> 1);
    }
}

std::uint32_t field5551(std::uint16_t pixel, std::uint32_t shift)
{
    return (pixel >> shift) & 0x1F;
}

// Averages the three five-bit fields apart, so that no carry runs from one into the next, and
// truncates: 31 and 30 give 30. Bit 0 of the result stays 0.
std::uint16_t averagePair5551(std::uint16_t a, std::uint16_t b)
{
    std::uint32_t result = 0;
    for (std::uint32_t shift : {11u, 6u, 1u})
        result |= ((field5551(a, shift) + field5551(b, shift)) >> 1) << shift;
    return std::uint16_t(result);
}
} // namespace

void reduceMipRGB(const void* source, void* destination, std::uint32_t srcHeight, std::uint32_t srcWidth)
{
    reduceBytes(static_cast<const std::uint8_t*>(source), static_cast<std::uint8_t*>(destination), srcHeight,
                srcWidth, 3);
}

void reduceMipRGBA(const void* source, void* destination, std::uint32_t srcHeight, std::uint32_t srcWidth)
{
    reduceBytes(static_cast<const std::uint8_t*>(source), static_cast<std::uint8_t*>(destination), srcHeight,
                srcWidth, 4);
}

void reduceMip5551(const void* source, void* destination, std::uint32_t srcHeight, std::uint32_t srcWidth)
{
    const auto* in = static_cast<const std::uint16_t*>(source);
    auto* out = static_cast<std::uint16_t*>(destination);
    if (srcWidth > 1 && srcHeight > 1)
    {
        // The routine takes the output's size, height first: a level 8 wide and 4 high passes 2
        // and 4.
        bitmapHalve5551(in, out, srcHeight / 2, srcWidth / 2);
        return;
    }
    if (srcWidth > 1)
    {
        // One row paired with itself: each block holds its two pixels twice,
        // so the truncated mean of four equals that of the pair.
        for (std::uint32_t x = 0; x < srcWidth / 2; ++x)
            out[x] = averagePair5551(in[2 * x], in[2 * x + 1]);
        return;
    }
    const std::uint32_t outHeight = srcHeight > 1 ? srcHeight / 2 : 1;
    // A 1 x 1 level is paired with itself, as in[1] would lie past its end.
    for (std::uint32_t y = 0; y < outHeight; ++y)
        out[y] = srcHeight > 1 ? averagePair5551(in[2 * y], in[2 * y + 1]) : averagePair5551(in[0], in[0]);
}

void convertRGBTo5551(const std::uint8_t* source, std::uint16_t* destination, std::uint32_t pixels)
{
    // In place is allowed: pixel i's two output bytes never pass its three input bytes.
    for (std::uint32_t i = 0; i < pixels; ++i)
    {
        const std::uint8_t* p = source + std::size_t(i) * 3;
        // Keeps the top five bits of each byte: 255, 128 and 8 become 31, 16 and 1, packed as
        // 0xFC03 with bit 0 set.
        const std::uint16_t value =
            std::uint16_t((p[0] >> 3) << 11 | (p[1] >> 3) << 6 | (p[2] >> 3) << 1 | 1);
        std::memcpy(destination + i, &value, sizeof(value));
    }
}

void convertRGBTo1555(const std::uint8_t* source, std::uint16_t* destination, std::uint32_t pixels)
{
    for (std::uint32_t i = 0; i < pixels; ++i)
    {
        const std::uint8_t* p = source + std::size_t(i) * 3;
        // Here the extra set bit is the top one: 255, 128 and 8 give 0xFE01.
        const std::uint16_t value =
            std::uint16_t(0x8000 | (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
        std::memcpy(destination + i, &value, sizeof(value));
    }
}

// Needs separate buffers: in place, the first pixel's fourth byte would overwrite the next pixel's
// first before it is read.
void convertRGBToRGBX(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t pixels)
{
    for (std::uint32_t i = 0; i < pixels; ++i, source += 3, destination += 4)
    {
        destination[0] = source[0];
        destination[1] = source[1];
        destination[2] = source[2];
        destination[3] = 255;
    }
}

// Drops the fourth byte. Writing stays behind reading, so this direction also works in place.
void convertRGBXToRGB(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t pixels)
{
    for (std::uint32_t i = 0; i < pixels; ++i, source += 4, destination += 3)
    {
        destination[0] = source[0];
        destination[1] = source[1];
        destination[2] = source[2];
    }
}

// Colour becomes black and the source byte the alpha. Needs separate buffers: in place, the zeros
// would wipe the first source byte before it is read.
void convertA8ToRGBA(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t pixels)
{
    for (std::uint32_t i = 0; i < pixels; ++i, destination += 4)
    {
        destination[0] = destination[1] = destination[2] = 0;
        destination[3] = source[i];
    }
}

// Portable 2x2 averaging of 16-bit 5-5-5-1 pixels.
#include "platform/platformImageHalve.h"

#include <cstddef>

namespace
{
constexpr std::uint32_t kRedShift = 11;
constexpr std::uint32_t kGreenShift = 6;
constexpr std::uint32_t kBlueShift = 1;
constexpr std::uint32_t kChannelMask = 0x1F;

std::uint32_t channel(std::uint16_t pixel, std::uint32_t shift)
{
    return (pixel >> shift) & kChannelMask;
}

std::uint32_t averagedChannel(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d,
                              std::uint32_t shift)
{
    const std::uint32_t sum = channel(a, shift) + channel(b, shift) + channel(c, shift) + channel(d, shift);
    // Dividing before the shift keeps the remainder out of the lower channel's bits: 31, 31, 30
    // and 30 sum to 122 and give 30.
    return (sum / 4) << shift;
}
} // namespace

void halvePixels5551(const std::uint16_t* source, std::uint16_t* destination, std::uint32_t rows,
                     std::uint32_t columns)
{
    if (rows == 0 || columns == 0)
        return;

    const std::size_t sourceWidth = std::size_t(columns) * 2;
    for (std::uint32_t y = 0; y < rows; ++y)
    {
        // Two source lines feed one output row: with columns = 3 a source line is 6 pixels, so y =
        // 2 starts at pixel 24. The cast widens before multiplying, where a 32-bit product could
        // wrap.
        const std::uint16_t* top = source + std::size_t(y) * 2 * sourceWidth;
        const std::uint16_t* bottom = top + sourceWidth;
        std::uint16_t* out = destination + std::size_t(y) * columns;
        for (std::uint32_t x = 0; x < columns; ++x)
        {
            // The four pixels are read before the write, and no write lands on a pixel still to be
            // read, so destination may equal source.
            const std::uint16_t a = top[2 * x];
            const std::uint16_t b = top[2 * x + 1];
            const std::uint16_t c = bottom[2 * x];
            const std::uint16_t d = bottom[2 * x + 1];
            out[x] = std::uint16_t(averagedChannel(a, b, c, d, kRedShift) |
                                   averagedChannel(a, b, c, d, kGreenShift) |
                                   averagedChannel(a, b, c, d, kBlueShift));
        }
    }
}

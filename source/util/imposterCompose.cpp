// Alpha from the black and white captures, the edge fill and the normal
// map's channels.
#include "util/imposterCompose.h"

#include <algorithm>

#include "gfx/bitmap/gBitmap.h"

namespace
{
// Size must match exactly, while extra channels are accepted. Callers take width and height from
// one of the bitmaps they check, so for that one only the channel count and the pixel pointer can
// fail.
bool imposterBitmapFits(const GBitmap& bitmap, std::uint32_t width, std::uint32_t height,
                        std::uint32_t minChannels)
{
    return bitmap.getWidth() == width && bitmap.getHeight() == height && bitmap.getBytesPerPixel() >= minChannels &&
           bitmap.getBits() != nullptr;
}
} // namespace

void ImposterCompose::composePixel(const std::uint8_t* overBlack, const std::uint8_t* overWhite, std::uint8_t* out)
{
    // Over black a pixel is alpha * colour; over white it gains
    // (1 - alpha) * 255 per channel, so the sums differ by (1 - alpha) * 765.
    const std::int32_t blackSum = overBlack[0] + overBlack[1] + overBlack[2];
    // Half-transparent red, for example, gives (128, 0, 0) over black and (255, 127, 127) over
    // white. The sums are 128 and 509, so coverage is 128 - 509 + 765 = 384, alpha is 384 / 3 =
    // 128 and red is 128 * 765 / 384 = 255.
    const std::int32_t whiteSum = overWhite[0] + overWhite[1] + overWhite[2];
    // A capture brighter over black than over white is noise: it is opaque.
    const std::int32_t coverage = std::min(blackSum - whiteSum + 765, 765);
    // Coverage reaches 0 only for pure black against pure white, where nothing was drawn.
    // Returning here also keeps the division below from dividing by zero.
    if (coverage <= 0)
    {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    // colour = black / (coverage / 765), truncated; in integers so that
    // exact quotients stay exact.
    for (int c = 0; c < 3; ++c)
        out[c] = std::uint8_t(std::min(std::int32_t(overBlack[c]) * 765 / coverage, 255));
    // Coverage is at most 765, so this fits in a byte. A coverage of 1 or 2 rounds down to alpha 0
    // although the colour has been written.
    out[3] = std::uint8_t(coverage / 3);
}

bool ImposterCompose::compose(const GBitmap& black, const GBitmap& white, GBitmap& composed)
{
    const std::uint32_t width = black.getWidth();
    const std::uint32_t height = black.getHeight();
    // All three checks come before the first write, so a refused call leaves composed as it was.
    if (!imposterBitmapFits(black, width, height, 3) || !imposterBitmapFits(white, width, height, 3) ||
        !imposterBitmapFits(composed, width, height, 4))
        return false;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            composePixel(black.getAddress(std::int32_t(x), std::int32_t(y)),
                         white.getAddress(std::int32_t(x), std::int32_t(y)),
                         composed.getAddress(std::int32_t(x), std::int32_t(y)));
    return true;
}

bool ImposterCompose::edgeFill(const GBitmap& composed, GBitmap& image)
{
    const std::int32_t width = std::int32_t(composed.getWidth());
    const std::int32_t height = std::int32_t(composed.getHeight());
    if (!imposterBitmapFits(composed, std::uint32_t(width), std::uint32_t(height), 4) ||
        !imposterBitmapFits(image, std::uint32_t(width), std::uint32_t(height), 4))
        return false;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
        {
            const std::uint8_t* source = composed.getAddress(x, y);
            std::uint8_t* dest = image.getAddress(x, y);
            if (source[3] >= OpaqueAlpha)
            {
                std::copy(source, source + 4, dest);
                continue;
            }
            // The last row and column are left out of the average.
            std::uint32_t sum[3] = {0, 0, 0};
            std::uint32_t count = 0;
            // Away from the borders the window is 13 by 13 pixels. In an image 64 wide, x = 60
            // gives u from 54 to 62. An image one pixel wide or high leaves the window empty.
            for (std::int32_t v = std::max(y - FillRadius, 0); v <= std::min(y + FillRadius, height - 2); ++v)
                for (std::int32_t u = std::max(x - FillRadius, 0); u <= std::min(x + FillRadius, width - 2); ++u)
                {
                    const std::uint8_t* near = composed.getAddress(u, v);
                    // Neighbours are read from composed, not image, so filled pixels never feed
                    // later averages and the scan order does not matter.
                    if (near[3] < OpaqueAlpha)
                        continue;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += near[c];
                    ++count;
                }
            // With no opaque neighbour the pixel becomes black, and the division by zero is
            // avoided.
            for (int c = 0; c < 3; ++c)
                dest[c] = count ? std::uint8_t(sum[c] / count) : 0;
            // Even a source alpha of 84 is cut to 0 here, so the output silhouette is decided by
            // the threshold alone.
            dest[3] = 0;
        }
    return true;
}

void ImposterCompose::moveBlueToAlpha(GBitmap& normals)
{
    if (normals.getBytesPerPixel() < 4 || !normals.getBits())
        return;
    const std::uint32_t pixels = normals.getWidth() * normals.getHeight();
    std::uint8_t* bits = normals.getBits();
    for (std::uint32_t i = 0; i < pixels; ++i)
    {
        // Blue has to be copied before it is cleared. The previous alpha is lost.
        bits[i * 4 + 3] = bits[i * 4 + 2];
        bits[i * 4 + 2] = 0;
    }
}

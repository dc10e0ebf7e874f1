#include "windowmanager/cursorFile.h"

namespace
{
std::uint32_t read16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

std::uint32_t read32(const std::uint8_t* p)
{
    return read16(p) | read16(p + 2) << 16;
}

bool fail(std::string* error, const char* reason)
{
    if (error)
        *error = reason;
    return false;
}
} // namespace

bool readCursorFile(const std::uint8_t* data, std::size_t size, CursorImage* image, std::string* error)
{
    // file -> header(6) entry(16)* ; header = reserved(0) type(2) count
    if (!data || size < 6 + 16)
        return fail(error, "truncated");
    if (read16(data) != 0 || read16(data + 2) != 2)
        return fail(error, "not a cursor file");
    if (read16(data + 4) == 0)
        return fail(error, "no images");
    const std::uint8_t* entry = data + 6;
    const std::uint32_t hotX = read16(entry + 4);
    const std::uint32_t hotY = read16(entry + 6);
    const std::uint32_t bytes = read32(entry + 8);
    const std::uint32_t offset = read32(entry + 12);
    if (offset > size || bytes > size - offset || bytes < 40)
        return fail(error, "image outside the file");
    // image -> info header(40) pixels mask
    const std::uint8_t* info = data + offset;
    if (read32(info) < 40 || read32(info) > bytes)
        return fail(error, "bad bitmap header");
    const std::int32_t width = std::int32_t(read32(info + 4));
    // The stored height covers the colour rows and the mask rows.
    const std::int32_t doubleHeight = std::int32_t(read32(info + 8));
    const std::uint32_t bits = read16(info + 14);
    if (read32(info + 16) != 0)
        return fail(error, "compressed bitmap");
    if (width <= 0 || width > 256 || doubleHeight <= 0 || doubleHeight > 512 || doubleHeight % 2 != 0)
        return fail(error, "bad size");
    if (bits != 24 && bits != 32)
        return fail(error, "unsupported colour depth");
    const std::int32_t height = doubleHeight / 2;
    const std::size_t colourStride = ((std::size_t(width) * bits + 31) / 32) * 4;
    const std::size_t maskStride = ((std::size_t(width) + 31) / 32) * 4;
    const std::size_t header = read32(info);
    const std::size_t needed = header + colourStride * height + maskStride * height;
    if (needed > bytes)
        return fail(error, "truncated");
    if (hotX >= std::uint32_t(width) || hotY >= std::uint32_t(height))
        return fail(error, "hot spot outside the image");

    const std::uint8_t* colours = info + header;
    const std::uint8_t* mask = colours + colourStride * height;
    image->width = width;
    image->height = height;
    image->hotX = std::int32_t(hotX);
    image->hotY = std::int32_t(hotY);
    image->rgba.assign(std::size_t(width) * height * 4, 0);
    for (std::int32_t row = 0; row < height; ++row)
    {
        // Bitmaps store the bottom row first.
        const std::uint8_t* source = colours + colourStride * (height - 1 - row);
        const std::uint8_t* maskRow = mask + maskStride * (height - 1 - row);
        std::uint8_t* target = image->rgba.data() + std::size_t(row) * width * 4;
        for (std::int32_t x = 0; x < width; ++x)
        {
            const std::uint8_t* pixel = source + std::size_t(x) * (bits / 8);
            const bool transparent = (maskRow[x / 8] >> (7 - x % 8)) & 1;
            target[x * 4 + 0] = pixel[2];
            target[x * 4 + 1] = pixel[1];
            target[x * 4 + 2] = pixel[0];
            target[x * 4 + 3] = transparent ? 0 : (bits == 32 ? pixel[3] : 255);
        }
    }
    return true;
}

// Drawing pictures pixel by pixel from a shading function and encoding them
// as PNG through the engine's bitmap writer.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "contentOutput.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"

namespace contentgen
{
/// A small generator of its own, so the pictures never depend on the C
/// library's.
class Noise
{
public:
    explicit Noise(std::uint32_t seed) : mState(seed) {}
    /// In [0, 1).
    float next()
    {
        mState = mState * 1664525u + 1013904223u;
        return float(mState >> 8) / 16777216.0f;
    }

private:
    std::uint32_t mState;
};

inline std::uint8_t toByte(float value)
{
    return std::uint8_t(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f));
}

struct Rgba
{
    float r, g, b, a;
};

/// Draws a picture of width x height by calling shade(u, v, x, y) for each
/// pixel centre and adds it as PNG.
template <typename Shade>
void drawPicture(ContentOutput& out, const std::string& relative, std::uint32_t width, std::uint32_t height,
                 bool alpha, Shade shade)
{
    GBitmap bitmap(width, height, false, alpha ? GFXFormatR8G8B8A8 : GFXFormatR8G8B8);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const Rgba c = shade((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height), x, y);
            std::uint8_t* pixel = bitmap.getAddress(std::int32_t(x), std::int32_t(y));
            pixel[0] = toByte(c.r);
            pixel[1] = toByte(c.g);
            pixel[2] = toByte(c.b);
            if (alpha)
                pixel[3] = toByte(c.a);
        }
    MemStream stream(64 * 1024);
    if (!bitmap.writeBitmap(String("png"), stream))
    {
        out.fail("cannot encode " + relative);
        return;
    }
    out.add(relative, stream);
}

/// A field of grain values in [0, 1] that tiles, for the surface textures.
std::vector<float> grainField(std::uint32_t size, std::uint32_t seed);
/// Value noise that tiles over size pixels, in [0, 1]: octaves of lattices
/// from firstCells cells a side, each of twice the cells and half the
/// weight of the one before.
std::vector<float> tiledNoise(std::uint32_t size, std::uint32_t seed, std::uint32_t firstCells,
                              std::uint32_t octaves);
} // namespace contentgen

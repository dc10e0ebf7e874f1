// The environment's pictures: the sky box's faces, the moon and the sun's
// corona, the cloud layer's normal and density texture, the water's
// ripples, foam and depth colours, and the roads' surfaces.
#include <cmath>
#include <cstdint>
#include <vector>

#include "contentParts.h"
#include "math/mPoint3.h"
#include "pictureDrawing.h"

namespace contentgen
{
std::vector<float> tiledNoise(std::uint32_t size, std::uint32_t seed, std::uint32_t firstCells,
                              std::uint32_t octaves)
{
    std::vector<float> field(std::size_t(size) * size, 0.0f);
    Noise noise(seed);
    float weight = 1.0f, total = 0.0f;
    for (std::uint32_t octave = 0, cells = firstCells; octave < octaves; ++octave, cells *= 2)
    {
        std::vector<float> lattice(std::size_t(cells) * cells);
        for (float& value : lattice)
            value = noise.next();
        for (std::uint32_t y = 0; y < size; ++y)
            for (std::uint32_t x = 0; x < size; ++x)
            {
                const float fx = float(x) * float(cells) / float(size);
                const float fy = float(y) * float(cells) / float(size);
                const std::uint32_t x0 = std::uint32_t(fx) % cells, y0 = std::uint32_t(fy) % cells;
                const std::uint32_t x1 = (x0 + 1) % cells, y1 = (y0 + 1) % cells;
                float tx = fx - std::floor(fx), ty = fy - std::floor(fy);
                tx = tx * tx * (3.0f - 2.0f * tx);
                ty = ty * ty * (3.0f - 2.0f * ty);
                const float top = lattice[x0 + y0 * cells] * (1 - tx) + lattice[x1 + y0 * cells] * tx;
                const float bottom = lattice[x0 + y1 * cells] * (1 - tx) + lattice[x1 + y1 * cells] * tx;
                field[x + y * size] += (top * (1 - ty) + bottom * ty) * weight;
            }
        total += weight;
        weight *= 0.5f;
    }
    for (float& value : field)
        value /= total;
    return field;
}

namespace
{
/// The normal of a tiling height field at a pixel, as a colour (x, y, z
/// from -1..1 to 0..1); bumps scales the slopes.
Rgba normalColour(const std::vector<float>& height, std::uint32_t size, std::uint32_t x, std::uint32_t y,
                  float bumps)
{
    const auto at = [&](std::int32_t px, std::int32_t py)
    {
        const std::uint32_t wx = std::uint32_t((px + std::int32_t(size)) % std::int32_t(size));
        const std::uint32_t wy = std::uint32_t((py + std::int32_t(size)) % std::int32_t(size));
        return height[wx + wy * size];
    };
    const float dx =
        (at(std::int32_t(x) + 1, std::int32_t(y)) - at(std::int32_t(x) - 1, std::int32_t(y))) * bumps;
    const float dy =
        (at(std::int32_t(x), std::int32_t(y) + 1) - at(std::int32_t(x), std::int32_t(y) - 1)) * bumps;
    Point3F normal(-dx, -dy, 1.0f);
    normal.normalize();
    return Rgba{normal.x * 0.5f + 0.5f, normal.y * 0.5f + 0.5f, normal.z * 0.5f + 0.5f, 1.0f};
}

Rgba mix(const Rgba& a, const Rgba& b, float t)
{
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The sky's colours: the zenith, the horizon's haze and the ground below it.
constexpr Rgba kZenith{0.30f, 0.50f, 0.85f, 1.0f};
constexpr Rgba kHorizon{0.78f, 0.86f, 0.95f, 1.0f};
constexpr Rgba kGroundHaze{0.55f, 0.60f, 0.62f, 1.0f};
constexpr Rgba kGroundFar{0.36f, 0.40f, 0.40f, 1.0f};

void drawSky(ContentOutput& out)
{
    // A side of the box runs from its top edge (towards the zenith) to its
    // bottom edge; the horizon is its middle row.
    drawPicture(out, "art/skies/skySide.png", 128, 128, false,
                [](float, float v, std::uint32_t, std::uint32_t)
                {
                    if (v < 0.5f)
                        return mix(kZenith, kHorizon, std::pow(v / 0.5f, 2.5f));
                    return mix(kGroundHaze, kGroundFar, (v - 0.5f) / 0.5f);
                });
    drawPicture(out, "art/skies/skyTop.png", 128, 128, false,
                [](float, float, std::uint32_t, std::uint32_t) { return kZenith; });
    drawPicture(out, "art/skies/skyBottom.png", 128, 128, false,
                [](float, float, std::uint32_t, std::uint32_t) { return kGroundFar; });
    // The moon: a pale disc with darker seas and a soft rim.
    const std::vector<float> seas = tiledNoise(64, 71, 4, 3);
    drawPicture(out, "art/skies/moon.png", 64, 64, true,
                [&](float u, float v, std::uint32_t x, std::uint32_t y)
                {
                    const float d = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
                    const float shade = 0.75f + 0.25f * (seas[x + y * 64] > 0.55f ? 0.4f : 1.0f);
                    const float a = std::fmin(std::fmax((1.0f - d) * 12.0f, 0.0f), 1.0f);
                    return Rgba{0.95f * shade, 0.95f * shade, 0.9f * shade, a};
                });
    // The sun's corona: a bright core fading out.
    drawPicture(out, "art/skies/corona.png", 64, 64, true,
                [](float u, float v, std::uint32_t, std::uint32_t)
                {
                    const float d = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
                    const float a = std::fmax(0.0f, 1.0f - d);
                    return Rgba{1.0f, 0.95f, 0.8f, a * a};
                });
    // The cloud layer: the density in alpha, its relief's normal in colour.
    const std::uint32_t size = 256;
    const std::vector<float> density = tiledNoise(size, 97, 4, 5);
    drawPicture(out, "art/skies/clouds.png", size, size, true,
                [&](float, float, std::uint32_t x, std::uint32_t y)
                {
                    Rgba c = normalColour(density, size, x, y, 12.0f);
                    c.a = std::fmin(std::fmax((density[x + y * size] - 0.3f) * 2.2f, 0.0f), 1.0f);
                    return c;
                });
}

void drawWater(ContentOutput& out)
{
    const std::uint32_t size = 128;
    const std::vector<float> waves = tiledNoise(size, 53, 8, 4);
    drawPicture(out, "art/water/ripples.png", size, size, false,
                [&](float, float, std::uint32_t x, std::uint32_t y)
                { return normalColour(waves, size, x, y, 6.0f); });
    const std::vector<float> foam = tiledNoise(64, 59, 8, 3);
    drawPicture(out, "art/water/foam.png", 64, 64, false,
                [&](float, float, std::uint32_t x, std::uint32_t y)
                {
                    const float f = std::fmin(std::fmax((foam[x + y * 64] - 0.45f) * 4.0f, 0.0f), 1.0f);
                    return Rgba{f, f, f, 1.0f};
                });
    // Shallow water is light green-blue, deep water dark blue.
    drawPicture(out, "art/water/depthColour.png", 64, 4, false,
                [](float u, float, std::uint32_t, std::uint32_t) {
                    return mix(Rgba{0.35f, 0.65f, 0.65f, 1.0f}, Rgba{0.02f, 0.10f, 0.25f, 1.0f}, u);
                });
}

void drawRoads(ContentOutput& out)
{
    // The decal road: packed earth with wheel ruts, fading out at both
    // edges (u), tiling along the road (v).
    const std::vector<float> earth = tiledNoise(64, 83, 8, 3);
    drawPicture(
        out, "art/roads/decalRoad.png", 64, 128, true,
        [&](float u, float, std::uint32_t x, std::uint32_t y)
        {
            const float g = earth[x + (y % 64) * 64];
            const float rut = (std::fabs(u - 0.3f) < 0.05f || std::fabs(u - 0.7f) < 0.05f) ? 0.8f : 1.0f;
            const float edge = std::fmin(u, 1.0f - u);
            const float a = std::fmin(edge / 0.15f, 1.0f);
            return Rgba{(0.50f + 0.15f * g) * rut, (0.40f + 0.12f * g) * rut, (0.28f + 0.1f * g) * rut, a};
        });
    // The mesh road's top: cobbles in rows.
    const std::vector<float> grit = tiledNoise(128, 89, 16, 3);
    drawPicture(out, "art/roads/roadTop.png", 128, 128, false,
                [&](float u, float v, std::uint32_t x, std::uint32_t y)
                {
                    const float row = v * 8.0f;
                    const float shift = std::fmod(std::floor(row), 2.0f) * 0.5f;
                    const float col = u * 8.0f + shift;
                    const bool joint = std::fmod(row, 1.0f) < 0.1f || std::fmod(col, 1.0f) < 0.1f;
                    const float g = grit[x + y * 128];
                    const float shade = joint ? 0.35f : 0.55f + 0.25f * g;
                    return Rgba{shade, shade * 0.97f, shade * 0.92f, 1.0f};
                });
    // Its bottom and sides: rough stone.
    const std::vector<float> stone = tiledNoise(64, 91, 8, 3);
    drawPicture(out, "art/roads/roadSide.png", 64, 64, false,
                [&](float, float, std::uint32_t x, std::uint32_t y)
                {
                    const float g = stone[x + y * 64];
                    return Rgba{0.42f + 0.2f * g, 0.38f + 0.18f * g, 0.33f + 0.15f * g, 1.0f};
                });
}

} // namespace

void makeEnvironment(ContentOutput& out)
{
    drawSky(out);
    drawWater(out);
    drawRoads(out);
}
} // namespace contentgen

// Gradient noise over a shuffled permutation of 256 unit gradients.
#include "util/noise2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "console/console.h"

// Builds a shuffled index table and unit gradients from a seed, then blends the gradients of the
// four surrounding lattice corners into smooth noise. setSeed must run first, since noise reads
// the tables it fills; fBm sums octaves of noise into a square table, which getMinMax can then
// scan for its range.
void Noise2D::setSeed(std::int32_t seed)
{
    if (seed == mSeed)
        return;
    mSeed = seed;
    mRandom.setSeed(seed);

    for (std::uint32_t i = 0; i < TableSize; ++i)
    {
        mPermutation[i] = static_cast<std::int32_t>(i);
        const float gx = 2.0f * mRandom.nextFloat() - 1.0f;
        const float gy = 2.0f * mRandom.nextFloat() - 1.0f;
        const float length = std::sqrt(gx * gx + gy * gy);
        mGradients[i] = length > 0.0f ? Point2F(gx / length, gy / length) : Point2F(1.0f, 0.0f);
    }
    // The mask gives k in 0..255 because TableSize is a power of two. Swapping only moves entries,
    // so each index stays present exactly once.
    for (std::uint32_t j = TableSize - 1; j > 0; --j)
    {
        const std::uint32_t k = mRandom.nextInt() & (TableSize - 1);
        std::swap(mPermutation[j], mPermutation[k]);
    }
    // The copy lets lookups add two table values without wrapping.
    for (std::uint32_t i = 0; i < TableSize + 2; ++i)
    {
        // Ascending order matters: entries 256 and 257 are written at i = 0 and 1, then read at i
        // = 256 and 257.
        mPermutation[TableSize + i] = mPermutation[i];
        mGradients[TableSize + i] = mGradients[i];
    }
}

float Noise2D::noise(float x, float y, std::int32_t period) const
{
    // A period outside 1..256 would divide by zero or never repeat.
    const std::int32_t repeat = std::clamp(period, 1, static_cast<std::int32_t>(TableSize));
    // The mask makes negative cells positive before the remainder: with a repeat of 64, -1 becomes
    // 255 and then 63.
    auto wrap = [repeat](std::int32_t a) { return (a & static_cast<std::int32_t>(TableSize - 1)) % repeat; };

    const auto x0 = static_cast<std::int32_t>(x);
    const auto y0 = static_cast<std::int32_t>(y);
    const float rx = x - static_cast<float>(x0);
    const float ry = y - static_cast<float>(y0);

    const std::int32_t i = mPermutation[wrap(x0)];
    const std::int32_t j = mPermutation[wrap(x0 + 1)];
    // Both terms are at most 255, so the index reaches 510 at most and stays inside the doubled
    // table.
    const Point2F& g00 = mGradients[mPermutation[wrap(y0) + i]];
    const Point2F& g10 = mGradients[mPermutation[wrap(y0) + j]];
    const Point2F& g01 = mGradients[mPermutation[wrap(y0 + 1) + i]];
    const Point2F& g11 = mGradients[mPermutation[wrap(y0 + 1) + j]];

    const float u00 = g00.x * rx + g00.y * ry;
    const float u10 = g10.x * (rx - 1.0f) + g10.y * ry;
    const float u01 = g01.x * rx + g01.y * (ry - 1.0f);
    const float u11 = g11.x * (rx - 1.0f) + g11.y * (ry - 1.0f);

    // Eases the blend so its slope is 0 at the cell edges; rx = 0.25 gives 0.15625.
    const float sx = rx * rx * (3.0f - 2.0f * rx);
    const float sy = ry * ry * (3.0f - 2.0f * ry);
    const float a = u00 + sx * (u10 - u00);
    const float b = u01 + sx * (u11 - u01);
    return a + sy * (b - a);
}

float Noise2D::octaveWeight(std::uint32_t index, float roughness)
{
    // Index 2 with roughness 0.5 gives 4^-0.5 = 0.5; roughness 0 weighs the octaves equally.
    return std::pow(std::ldexp(1.0f, static_cast<int>(index)), -roughness);
}

bool Noise2D::fBm(float* table, std::uint32_t size, std::uint32_t frequency, float roughness, float octaves)
{
    if (!table || size == 0 || (size & (size - 1)) != 0)
    {
        Con::errorLine("Noise2D::fBm - table size %u is not a power of two", size);
        return false;
    }
    octaves = std::clamp(octaves, 1.0f, 5.0f);
    roughness = std::clamp(roughness, 0.0f, 1.0f);
    frequency = std::clamp<std::uint32_t>(frequency, 1, 128);

    std::fill(table, table + static_cast<std::size_t>(size) * size, 0.0f);
    float step = static_cast<float>(frequency) / static_cast<float>(size);
    // A fractional count runs one more full octave: 2.5 gives o = 0, 1 and 2.
    for (std::uint32_t o = 0; static_cast<float>(o) < octaves; ++o)
    {
        const float weight = octaveWeight(o, roughness);
        for (std::uint32_t y = 0; y < size; ++y)
        {
            float* row = table + static_cast<std::size_t>(y) * size;
            for (std::uint32_t x = 0; x < size; ++x)
                row[x] += noise(static_cast<float>(x) * step, static_cast<float>(y) * step,
                                static_cast<std::int32_t>(frequency)) *
                          weight;
        }
        // Doubling both keeps step times size equal to frequency, so the table still spans a whole
        // number of cells.
        frequency *= 2;
        step *= 2.0f;
    }
    return true;
}

void Noise2D::getMinMax(const float* table, std::uint32_t size, float& min, float& max)
{
    const std::size_t count = static_cast<std::size_t>(size) * size;
    if (!table || count == 0)
    {
        min = max = 0.0f;
        return;
    }
    const auto [lo, hi] = std::minmax_element(table, table + count);
    min = *lo;
    max = *hi;
}

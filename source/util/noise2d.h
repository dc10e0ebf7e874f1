// Tileable two-dimensional gradient noise and fractal sums of it, for noise
// height fields of terrains and the terrain editor's noise brush.
//
// Contract: the tables are rebuilt from the seed only when it changes, so a
// new object stays unset until a seed other than 0 is given. fBm refuses a
// table size that is not a power of two. Not synchronised.
#pragma once

#include <cstdint>

#include "math/mPoint2.h"
#include "math/mRandom.h"

class Noise2D
{
public:
    static constexpr std::uint32_t TableSize = 256;

    Noise2D() = default;

    void setSeed(std::int32_t seed);
    std::int32_t getSeed() const { return mSeed; }

    /// Fills size x size floats (row-major) with octaves of noise that tile
    /// with the table. octaves is clamped to 1..5, roughness to 0..1 and
    /// frequency to 1..128. False, table untouched, when size is not a power
    /// of two.
    [[nodiscard]] bool fBm(float* table, std::uint32_t size, std::uint32_t frequency, float roughness,
                           float octaves);
    /// The smallest and largest of size x size values.
    static void getMinMax(const float* table, std::uint32_t size, float& min, float& max);

    /// Gradient noise at (x, y), repeating every period units (1..256).
    float noise(float x, float y, std::int32_t period) const;

    /// The weight of octave index in fBm: (2^index)^-roughness.
    static float octaveWeight(std::uint32_t index, float roughness);

private:
    std::int32_t mPermutation[TableSize * 2 + 2] = {};
    Point2F mGradients[TableSize * 2 + 2] = {};
    std::int32_t mSeed = 0;
    MRandomLCG mRandom;
};

/*
 * Exercises Noise2D for seeding, tiling and the fractal sum that fills a square table. A noise
 * object needs a seed other than 0 before it gives anything but zero, so the tests seed first and
 * then sample single points with noise() or a whole table with fBm(). The table checks rebuild
 * chosen cells from separate noise() calls, which ties the two methods to the same lattice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/logCapture.h"
#include "util/noise2d.h"

TEST(Noise2D, SeedRebuildsOnlyWhenItChanges)
{
    Noise2D fresh;
    // Seed 0 on a fresh object counts as no change, so no tables are built and even a point
    // between lattice corners gives exactly 0.
    fresh.setSeed(0);
    EXPECT_EQ(fresh.noise(1.5f, 2.5f, 256), 0.0f) << "tables unset until a seed other than 0";

    Noise2D a, b;
    a.setSeed(134208587);
    b.setSeed(134208587);
    const float before = a.noise(3.3f, 4.7f, 16);
    // Repeating the seed must leave the values as they were. Exact float equality is fair here,
    // since the same tables and inputs go through the same arithmetic.
    a.setSeed(134208587);
    EXPECT_EQ(a.noise(3.3f, 4.7f, 16), before);
    EXPECT_EQ(b.noise(3.3f, 4.7f, 16), before);
    EXPECT_EQ(a.getSeed(), 134208587);
    b.setSeed(7);
    EXPECT_NE(b.noise(3.3f, 4.7f, 16), before);
}

TEST(Noise2D, NoiseTilesWithItsPeriod)
{
    Noise2D noise;
    noise.setSeed(134208587);
    for (std::int32_t period : {1, 4, 16, 256})
        for (float x : {0.0f, 0.125f, 2.75f, 9.5f})
            for (float y : {0.0f, 0.625f, 3.25f})
            {
                const auto p = static_cast<float>(period);
                // Every coordinate is a multiple of 1/8, so adding a period of up to 256 is exact
                // in float and the tolerance covers just the arithmetic inside noise().
                EXPECT_NEAR(noise.noise(x, y, period), noise.noise(x + p, y, period), 1e-6f);
                EXPECT_NEAR(noise.noise(x, y, period), noise.noise(x, y + p, period), 1e-6f);
            }
    // Whole coordinates sit on the lattice, where gradient noise is zero.
    EXPECT_EQ(noise.noise(3.0f, 5.0f, 8), 0.0f);
}

TEST(Noise2D, FractalSumWeightsAndTiling)
{
    constexpr std::uint32_t Size = 256;
    Noise2D noise;
    noise.setSeed(134208587);
    // 99 is far beyond what the weighted octaves can reach, so a checked cell that fBm left
    // unwritten would stand out.
    std::vector<float> table(Size * Size, 99.0f);
    ASSERT_TRUE(noise.fBm(table.data(), Size, 4, 1.0f, 3.0f));

    EXPECT_FLOAT_EQ(Noise2D::octaveWeight(0, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(Noise2D::octaveWeight(1, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(Noise2D::octaveWeight(2, 1.0f), 0.25f);

    // Every cell is the three octaves weighted 1, 0.5 and 0.25.
    const float step = 4.0f / Size;
    for (std::uint32_t y : {0u, 17u, 128u, 255u})
        for (std::uint32_t x : {0u, 5u, 200u, 255u})
        {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // Each octave doubles both the coordinate and the period. For x = 5 the step of 4/256
            // gives 0.078125, 0.15625 and 0.3125 with periods 4, 8 and 16, so each octave repeats
            // exactly once per table width.
            float expected = noise.noise(fx * step, fy * step, 4);
            expected += noise.noise(fx * step * 2, fy * step * 2, 8) * 0.5f;
            expected += noise.noise(fx * step * 4, fy * step * 4, 16) * 0.25f;
            EXPECT_NEAR(table[y * Size + x], expected, 1e-6f);
        }

    // The table continues across its edge: the column after the last is column 0.
    for (std::uint32_t y = 0; y < Size; y += 31)
    {
        const float fy = static_cast<float>(y);
        // Size * step is 4, and the next octaves are sampled at 8 and 16. Each is that octave's
        // own period, so the sum must equal column 0 of the row.
        float wrapped = noise.noise(Size * step, fy * step, 4);
        wrapped += noise.noise(Size * step * 2, fy * step * 2, 8) * 0.5f;
        wrapped += noise.noise(Size * step * 4, fy * step * 4, 16) * 0.25f;
        EXPECT_NEAR(wrapped, table[y * Size], 1e-6f);
    }

    float lo = 0, hi = 0;
    Noise2D::getMinMax(table.data(), Size, lo, hi);
    EXPECT_LT(lo, 0.0f);
    EXPECT_GT(hi, 0.0f);
    // 1.75 is the sum of the weights 1, 0.5 and 0.25, which makes the bound about 2.47.
    EXPECT_LE(hi, 1.75f * std::sqrt(0.5f) * 2);
}

TEST(Noise2D, TableSizeMustBeAPowerOfTwo)
{
    Noise2D noise;
    noise.setSeed(3);
    std::vector<float> table(100 * 100, 5.0f);
    test::LogCapture log;
    EXPECT_FALSE(noise.fBm(table.data(), 100, 4, 1.0f, 3.0f));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Noise2D::fBm - table size 100 is not a power of two"));
    EXPECT_EQ(table[0], 5.0f);
    // Zero needs its own refusal, because the usual bit test n & (n - 1) also gives 0 for n = 0.
    EXPECT_FALSE(noise.fBm(table.data(), 0, 4, 1.0f, 3.0f));
}

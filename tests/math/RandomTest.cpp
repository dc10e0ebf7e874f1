/*
 * Checks the random generators against known sequences and against the standard library. The LCG
 * tests cover its steps and awkward seeds, and a stub generator isolates the conversion to floats
 * and ranges. The R250 test checks how its words are seeded and then stepped. Default-built
 * generators draw on a shared seed sequence, so the order of draws matters there.
 */
#include <gtest/gtest.h>

#include <random>

#include "math/mRandom.h"

TEST(MRandomLCG, MatchesMinimalStandardGenerator)
{
    MRandomLCG lcg(1);
    EXPECT_EQ(lcg.nextInt(), 16807u);
    EXPECT_EQ(lcg.nextInt(), 282475249u);
    EXPECT_EQ(lcg.nextInt(), 1622650073u);

    // Multiplying 127773 by 16807 stays just below 2^31 - 1, while 127774 goes past it, so these
    // seeds test both sides of the first reduction. The last seed is the largest that is not a
    // fixed point.
    for (std::int32_t seed : {1, 2, 127773, 127774, 1000000, 2147483646})
    {
        MRandomLCG a(seed);
        std::minstd_rand0 b(static_cast<std::uint_fast32_t>(seed));
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(a.nextInt(), b()) << "seed " << seed << " step " << i;
    }
}

TEST(MRandomLCG, SeedsThatWouldFreezeAreReplaced)
{
    // 0 and 2^31 - 1 are fixed points of the generator; both start from 1
    // instead, as the standard library's generator does.
    for (std::int32_t seed : {0, 0x7FFFFFFF})
    {
        MRandomLCG lcg(seed);
        EXPECT_EQ(lcg.nextInt(), 16807u) << seed;
        EXPECT_NE(lcg.nextInt(), 16807u);
        std::minstd_rand0 ref(static_cast<std::uint_fast32_t>(seed));
        MRandomLCG again(seed);
        EXPECT_EQ(again.nextInt(), ref());
    }
    setGlobalRandomSeed(0);
    // The seed is reported as it was given, although the generator itself starts from 1.
    EXPECT_EQ(getGlobalRandomSeed(), 0);
    const std::uint32_t first = globalRandom.nextInt();
    EXPECT_NE(first, 0u);
    EXPECT_NE(globalRandom.nextInt(), first);
}

TEST(MRandomLCG, NegativeSeedsStayNegative)
{
    MRandomLCG lcg(-1);
    EXPECT_EQ(std::int32_t(lcg.nextInt()), -16807);
    EXPECT_EQ(std::int32_t(lcg.nextInt()), -282475249);
}

TEST(MRandomGenerator, SeedSequence)
{
    std::uint32_t state = 0x5208DD0D;
    const std::uint32_t expected[] = {29377, 15336, 2525, 22453};
    for (std::uint32_t e : expected)
        EXPECT_EQ(nextSeedFromSequence(state), e);

    // Default construction takes the next value of the shared sequence.
    const std::uint32_t next = nextSeedFromSequence();
    // The sequence continues from the value it last handed out, so stepping a copy predicts the
    // next seed without using it up. Another draw before the generator is built would break the
    // match.
    std::uint32_t copy = next;
    const std::uint32_t following = nextSeedFromSequence(copy);
    MRandomLCG seeded;
    EXPECT_EQ(seeded.getSeed(), std::int32_t(following));
}

TEST(MRandomGenerator, FloatRounding)
{
    // Returns a chosen value for every draw, so the base class conversions can be tested at exact
    // inputs.
    struct Fixed : MRandomGenerator
    {
        std::uint32_t value = 0;
        void setSeed(std::int32_t s) override { value = std::uint32_t(s); }
        std::uint32_t nextInt() override { return value; }
    };
    Fixed f;
    // Floats just below 2^31 are 128 apart. 2^31 - 64 is a tie that rounds up to 2^31 and gives 1,
    // so the result can reach 1; one less rounds down.
    f.value = 0x80000000u - 64u;
    EXPECT_EQ(f.nextFloat(), 1.0f);
    f.value = 0x80000000u - 65u;
    EXPECT_EQ(f.nextFloat(), 0.99999994f);
    f.value = 0;
    EXPECT_EQ(f.nextFloat(), 0.0f);

    f.value = 17;
    // 17 modulo the 5 values of the range is 2, and 10 + 2 = 12. The full range has 2^32 values,
    // which wraps to 0 in 32 bits, so it cannot go through the same modulo.
    EXPECT_EQ(f.randRange(10u, 14u), 12u);
    EXPECT_EQ(f.randRange(0u, 0xFFFFFFFFu), 17u);
    f.value = 0x40000000u;
    EXPECT_FLOAT_EQ(f.randRange(2.0f, 4.0f), 3.0f);
}

TEST(MRandomR250, SeedingAndStepping)
{
    MRandomR250 r(12345);
    EXPECT_EQ(r.getWord(220), 1u);
    EXPECT_NE(r.getWord(3) & 0x80000000u, 0u);
    EXPECT_EQ(r.getWord(10) >> 30, 1u); // bit 30 set, bit 31 cleared
    EXPECT_EQ(r.getSeed(), 12345);

    // The first value xors word 103 into word 0.
    MRandomR250 copy = r;
    // Both words are read from a copy because the step overwrites word 0. The raw xor is stored,
    // and only the returned value is shifted to 31 bits.
    const std::uint32_t w0 = copy.getWord(0), w103 = copy.getWord(103);
    EXPECT_EQ(r.nextInt(), (w0 ^ w103) >> 1);
    EXPECT_EQ(r.getWord(0), w0 ^ w103);

    // With the step above this makes 249, leaving the index on the last word. Its partner wraps
    // round: 249 + 103 - 250 = 102.
    for (int i = 1; i < 249; ++i)
        r.nextInt();
    EXPECT_EQ(r.getIndex(), 249);
    const std::uint32_t w249 = r.getWord(249), w102 = r.getWord(102);
    EXPECT_EQ(r.nextInt(), (w249 ^ w102) >> 1);
    EXPECT_EQ(r.getIndex(), 0);

    // Words come from the LCG of the seed.
    MRandomR250 small(1);
    EXPECT_EQ(small.getWord(0) & 0x7FFFFFFFu, 16807u);
}

// Seedable pseudo-random generators behind one interface, and the global
// generators of the run. Generators are not synchronised; the global ones
// belong to the main thread.
#pragma once

#include <cstdint>

class MRandomGenerator
{
public:
    virtual ~MRandomGenerator() = default;
    /// Restarts the sequence.
    virtual void setSeed(std::int32_t seed) = 0;
    /// The next value, below 2^31 for non-negative seeds.
    virtual std::uint32_t nextInt() = 0;
    /// nextInt() x 2^-31 in single precision: [0, 1), where values from
    /// 2^31 - 64 up round to exactly 1.0.
    virtual float nextFloat();

    /// min + nextInt() mod (max - min + 1), on unsigned 32-bit values.
    std::uint32_t randRange(std::uint32_t min, std::uint32_t max);
    float randRange(float min, float max);
};

/// Park and Miller's minimal-standard generator (multiplier 16807, modulus
/// 2^31 - 1); seeded with 1 it gives the same values as std::minstd_rand0.
class MRandomLCG : public MRandomGenerator
{
public:
    /// Seeded from the shared seed sequence.
    MRandomLCG();
    explicit MRandomLCG(std::int32_t seed);
    /// A seed that is a multiple of 2^31 - 1 (0 or 0x7FFFFFFF) would repeat
    /// itself for ever, so it is replaced by 1 as the standard generator does.
    void setSeed(std::int32_t seed) override;
    std::uint32_t nextInt() override;
    std::int32_t getSeed() const { return mSeed; }

    /// One step of the generator from state.
    static std::int32_t step(std::int32_t state);

private:
    std::int32_t mSeed;
};

/// Shift-register generator over 250 words, feedback tap 103.
class MRandomR250 : public MRandomGenerator
{
public:
    /// Seeded from the shared seed sequence.
    MRandomR250();
    explicit MRandomR250(std::int32_t seed);
    void setSeed(std::int32_t seed) override;
    std::uint32_t nextInt() override;

    std::int32_t getSeed() const { return mSeed; }
    std::uint32_t getWord(std::uint32_t i) const { return mBuffer[i % 250]; }
    std::int32_t getIndex() const { return mIndex; }

private:
    std::int32_t mSeed;
    std::uint32_t mBuffer[250];
    std::int32_t mIndex;
};

/// The next value of the shared deterministic seed sequence (15 bits).
std::uint32_t nextSeedFromSequence();
/// One step of a seed sequence kept in state (the shared one starts at 0x5208DD0D).
std::uint32_t nextSeedFromSequence(std::uint32_t& state);

/// What script functions and game code draw from (main thread).
extern MRandomLCG globalRandom;
/// Seeded from the clock; only the math library's random functions draw from it.
extern MRandomLCG mathRandom;
/// Seeded from the sequence; nothing draws from it.
extern MRandomR250 globalR250;

/// Seeds globalRandom and remembers the seed.
void setGlobalRandomSeed(std::int32_t seed);
/// The last seed given to setGlobalRandomSeed (0 before the first).
std::int32_t getGlobalRandomSeed();

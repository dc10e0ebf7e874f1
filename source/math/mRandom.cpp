// Random generators and the global generators of the run.
#include "math/mRandom.h"

#include "core/stream/stream.h"
#include "core/util/journal/journal.h"

#include <ctime>

namespace
{
constexpr std::int32_t Modulus = 0x7FFFFFFF;
constexpr std::int32_t Multiplier = 16807;
// Schrage's decomposition: Quotient x Multiplier + Remainder = Modulus.
constexpr std::int32_t Quotient = 127773;
constexpr std::int32_t Remainder = 2836;

constinit std::uint32_t gSeedSequence = 0x5208DD0D;
std::int32_t gLastGlobalSeed = 0;
} // namespace

std::uint32_t nextSeedFromSequence(std::uint32_t& state)
{
    state = ((state * 22695477u + 1u) >> 16) & 0x7FFFu;
    return state;
}

std::uint32_t nextSeedFromSequence()
{
    return nextSeedFromSequence(gSeedSequence);
}

// ---------------------------------------------------------------------------

float MRandomGenerator::nextFloat()
{
    return float(nextInt()) * (1.0f / 2147483648.0f);
}

std::uint32_t MRandomGenerator::randRange(std::uint32_t min, std::uint32_t max)
{
    const std::uint32_t span = max - min + 1u;
    // A full-range span wraps to 0; every value is then in range.
    return span == 0 ? min + nextInt() : min + nextInt() % span;
}

float MRandomGenerator::randRange(float min, float max)
{
    return float(nextInt()) * (1.0f / 2147483648.0f) * (max - min) + min;
}

// ---------------------------------------------------------------------------

MRandomLCG::MRandomLCG()
{
    setSeed(std::int32_t(nextSeedFromSequence()));
}

MRandomLCG::MRandomLCG(std::int32_t seed)
{
    setSeed(seed);
}

void MRandomLCG::setSeed(std::int32_t seed)
{
    mSeed = (seed == 0 || seed == Modulus) ? 1 : seed;
}

std::int32_t MRandomLCG::step(std::int32_t seed)
{
    std::int32_t s;
    if (seed > Quotient)
    {
        s = Multiplier * (seed % Quotient) - Remainder * (seed / Quotient);
        if (s <= 0)
            s += Modulus;
    }
    else
    {
        // Positive seeds here keep the product within 32 bits; negative ones
        // wrap, which is done on unsigned values to stay defined.
        const auto product = std::int32_t(std::uint32_t(seed) * std::uint32_t(Multiplier));
        s = product % Modulus;
    }
    return s;
}

std::uint32_t MRandomLCG::nextInt()
{
    mSeed = step(mSeed);
    return std::uint32_t(mSeed);
}

// ---------------------------------------------------------------------------

MRandomR250::MRandomR250()
{
    setSeed(std::int32_t(nextSeedFromSequence()));
}

MRandomR250::MRandomR250(std::int32_t seed)
{
    setSeed(seed);
}

void MRandomR250::setSeed(std::int32_t seed)
{
    mSeed = seed;
    mIndex = 0;
    std::int32_t x = seed;
    for (std::uint32_t& word : mBuffer)
    {
        x = MRandomLCG::step(x);
        word = std::uint32_t(x);
    }
    for (std::uint32_t& word : mBuffer)
    {
        x = MRandomLCG::step(x);
        if (x > 0x40000000)
            word |= 0x80000000u;
    }
    for (std::uint32_t k = 0; k < 32; ++k)
    {
        std::uint32_t& word = mBuffer[3 + 7 * k];
        word = (word & (0xFFFFFFFFu >> k)) | (0x80000000u >> k);
    }
}

std::uint32_t MRandomR250::nextInt()
{
    const std::int32_t i = mIndex;
    const std::int32_t j = i < 147 ? i + 103 : i - 147;
    const std::uint32_t v = mBuffer[j] ^ mBuffer[i];
    mBuffer[i] = v;
    mIndex = mIndex > 248 ? 0 : mIndex + 1;
    return v >> 1;
}

// ---------------------------------------------------------------------------
// Global generators, constructed in this order at start-up.

MRandomLCG globalRandom;
MRandomLCG mathRandom(std::int32_t(std::uint32_t(std::time(nullptr))));
MRandomR250 globalR250;

void setGlobalRandomSeed(std::int32_t seed)
{
    // A replay draws the numbers of the run it replays: the recorded seed
    // takes the place of the one asked for.
    if (Journal::IsPlaying())
    {
        if (Stream* stream = Journal::getStream())
            (void)stream->read(&seed);
    }
    else if (Journal::IsRecording())
    {
        if (Stream* stream = Journal::getStream())
            (void)stream->write(seed);
    }
    gLastGlobalSeed = seed;
    globalRandom.setSeed(seed);
}

std::int32_t getGlobalRandomSeed()
{
    return gLastGlobalSeed;
}

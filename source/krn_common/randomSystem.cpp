// Plain random draws, the decks that deal prepared values, and the named
// deck registry.
#include "krn_common/randomSystem.h"

#include <cmath>
#include <ctime>
#include <utility>

#include "krn_common/gameIO.h"
#include "math/mRandom.h"

// Turns 15-bit draws from two seeded generators, one for the dice and one for presentation, into
// ranged numbers, chances and decks of values dealt in turn. Every roll goes through draw(), which
// picks the generator by whether a presentation scope is open, so filling a deck inside such a
// scope leaves the dice sequence where it was. A deck checks its parameters and fills itself on
// construction, then refills once its last value is dealt. The service object seeds both
// generators and keeps decks by name, while the static draws work on file-level state.
CRandomSystem* CRandomSystem::smInstance = nullptr;

namespace
{
/// The dice: a generator of the game's own. The runtime library's is shared
/// by the whole process, and libraries the program loads draw from it too
/// (the sound server's client does, on a thread of its own, at moments the
/// clock decides), so a seeded run would be dealt other rolls each time.
MRandomLCG gDiceGenerator(1);
/// The presentation's generator, apart from the dice.
MRandomLCG gPresentationGenerator(1);

/// A value 0 to SourceMax: the top 15 of the generator's 31 bits.
std::int32_t fifteenBits(MRandomLCG& generator)
{
    return static_cast<std::int32_t>(generator.nextInt() >> 16) & CRandomSystem::SourceMax;
}

std::int32_t diceSource()
{
    return fifteenBits(gDiceGenerator);
}

std::int32_t presentationSource()
{
    return fifteenBits(gPresentationGenerator);
}

/// The generators take 31 bits: the top bit of a seed is folded in.
std::int32_t generatorSeed(std::uint32_t seed)
{
    // Seed 0x80000000 becomes 1 and seed 0 stays 0, so the two still differ after the mask.
    return static_cast<std::int32_t>((seed ^ (seed >> 31)) & 0x7FFFFFFFu);
}

CRandomSystem::Source gSource = &diceSource;
CRandomSystem::Source gPresentation = &presentationSource;
/// Presentation scopes alive.
std::uint32_t gPresentationDepth = 0;

/// Attempts to draw a value that differs from its neighbour before the
/// equal one is kept: a range of one value can never differ.
constexpr std::int32_t kMaxRedraws = 64;
} // namespace

// ---------------------------------------------------------------------------
// Plain draws

void CRandomSystem::setSource(Source source)
{
    // Null puts the seeded generator back. Values already lying in a deck stay as they are; the
    // new source shows there from the next refill.
    gSource = source ? source : &diceSource;
}

void CRandomSystem::setPresentationSource(Source source)
{
    gPresentation = source ? source : &presentationSource;
}

std::int32_t CRandomSystem::draw()
{
    return gPresentationDepth > 0 ? gPresentation() : gSource();
}

CRandomSystem::PresentationScope::PresentationScope()
{
    // A count rather than a flag, so that leaving an inner scope keeps the outer one in force.
    ++gPresentationDepth;
}

CRandomSystem::PresentationScope::~PresentationScope()
{
    --gPresentationDepth;
}

std::int32_t CRandomSystem::getRandInt(std::int32_t min, std::int32_t max)
{
    if (min == max)
        return min;
    if (min > max)
    {
        CIO::warning("%s - wrong min/max pair.", "CRandomSystem::getRandInt");
        return min;
    }
    // The span of INT_MIN..INT_MAX does not fit 32 bits.
    const std::int64_t span = static_cast<std::int64_t>(max) - min + 1;
    // For 1 to 6 the span is 6, and a draw of 32767 leaves remainder 1, giving 2. The sum is done
    // in 64 bits because span is, and fits 32 bits again once reduced.
    return static_cast<std::int32_t>(min + draw() % span);
}

float CRandomSystem::getRandFloat(float min, float max)
{
    if (min == max)
        return min;
    if (min > max)
    {
        CIO::warning("%s - wrong min/max pair.", "CRandomSystem::getRandFloat");
        return min;
    }
    // Both ends can come up: a draw of 0 gives min and a draw of SourceMax gives max.
    return static_cast<float>(draw() / static_cast<double>(SourceMax)) * (max - min) + min;
}

bool CRandomSystem::getRandBool()
{
    return (draw() & 1) != 0;
}

std::int32_t CRandomSystem::getRandSign()
{
    return (draw() & 1) ? 1 : -1;
}

// The chance is a percentage, compared with where the roll falls in the range. With 0 to 100 and a
// chance of 25, a draw of 8191 passes (24.998) and 8192 fails (25.001). A draw is spent only when
// the range is positive.
bool CRandomSystem::testChance(float chance, float min, float max)
{
    if (!(min < max))
        CIO::warning("%s - wrong min/max pair.", "CRandomSystem::testChance");
    const float range = max - min;
    float roll = 0.0f;
    if (range < 0.0f)
        CIO::warning("%s - wrong min/max pair.", "CRandomSystem::getRandFloat");
    else if (range > 0.0f)
        roll = static_cast<float>(draw() / static_cast<double>(SourceMax)) * range;
    // A range of 0 compares 0 / 0, which is false.
    return chance >= roll / range * 100.0f;
}

// ---------------------------------------------------------------------------
// The generator interface

std::int32_t RandomGen::getInt()
{
    // The float bounds are cut towards zero: -1.5 to 2.9 draws from -1 to 2.
    return CRandomSystem::getRandInt(static_cast<std::int32_t>(mMin), static_cast<std::int32_t>(mMax));
}

float RandomGen::getFloat()
{
    return CRandomSystem::getRandFloat(mMin, mMax);
}

bool RandomGen::getBool()
{
    return CRandomSystem::getRandBool();
}

bool RandomGen::testChance(float chance)
{
    return CRandomSystem::testChance(chance, mMin, mMax);
}

// ---------------------------------------------------------------------------
// Decks

RandomDeck::RandomDeck(float min, float max, float size, DeckContentType type, const RandomDeckParams* params)
{
    if (min > max)
        CIO::warning("%s - wrong min/max pair.", "RandomDeck::RandomDeck");
    // Stored before the checks that may return early, because a deck of size 0 still answers with
    // mMin.
    mMin = min;
    mMax = max;
    if (size > static_cast<float>(MaxSize))
    {
        CIO::warning("%s - the deck is too big!", "RandomDeck::RandomDeck");
        return;
    }
    // A size below 1 truncates to no values: refused as zero-sized.
    if (!(size >= 1.0f))
    {
        // The negated test also brings a NaN size here.
        CIO::warning("%s - error, zero-sized deck!", "RandomDeck::RandomDeck");
        return;
    }
    mContentType = type;
    mSize = static_cast<std::uint32_t>(size);
    if (params)
        mParams = *params;
    if (mParams.subrangeCount > 1)
    {
        // A sub-range must be at least 1 wide: 0 to 10 allows up to 10 of them, and 4 are 2.5 wide
        // each. On refusal the size set above goes back to 0, which the getters take as an empty
        // deck.
        if (static_cast<float>(mParams.subrangeCount) > max - min)
        {
            mSize = 0;
            CIO::warning("%s - sub-ranges count is bigger than deck values range!", "RandomDeck::RandomDeck");
            return;
        }
        mSubrangeWidth = (max - min) / static_cast<float>(mParams.subrangeCount);
    }
    // Enumerating 1 to 6 yields six distinct values, so a size of 8 has to deal some twice. That
    // is accepted only with maxRepeats at -1, which switches the repeat limit off.
    if (mParams.enumerateRange && size > max - min + 1.0f && mParams.maxRepeats != -1)
    {
        CIO::warning("%s - wrong parameters for int deck!", "RandomDeck::RandomDeck");
        mSize = 0;
        return;
    }
    allocateDeck();
    fillDeck();
}

// Sizes the one array that matches the content type and leaves the other two empty, so the type
// must be checked before indexing. An unknown type sets the size to 0, and fillDeck() then does
// nothing.
void RandomDeck::allocateDeck()
{
    mInts.clear();
    mFloats.clear();
    mBools.clear();
    switch (mContentType)
    {
    case DeckInt:
        mInts.assign(mSize, 0);
        break;
    case DeckFloat:
        mFloats.assign(mSize, 0.0f);
        break;
    case DeckBool:
        mBools.assign(mSize, 0);
        break;
    default:
        CIO::error("%s - unknown deck content type.", "RandomDeck::allocateDeck");
        mSize = 0;
        break;
    }
}

bool RandomDeck::getSubrangeValue(std::int32_t k, std::uint32_t slot)
{
    if (k < 0 || k >= mParams.subrangeCount)
        CIO::error("%s - wrong subrange index.", "RandomDeck::getSubrangeValue");
    // With min 0 and width 25, sub-range 1 runs from 25 to 50. Whole-number sub-ranges share their
    // border, so 25 can come from sub-range 0 as well as 1.
    const float lo = static_cast<float>(k) * mSubrangeWidth + mMin;
    const float hi = static_cast<float>(k + 1) * mSubrangeWidth + mMin;
    switch (mContentType)
    {
    case DeckInt:
        mInts[slot] = CRandomSystem::getRandInt(static_cast<std::int32_t>(std::lround(lo)),
                                                static_cast<std::int32_t>(std::lround(hi)));
        return true;
    case DeckFloat:
        mFloats[slot] = CRandomSystem::getRandFloat(lo, hi);
        return true;
    default:
        CIO::error("%s - using for unsupported data type!", "RandomDeck::getSubrangeValue");
        return false;
    }
}

// The slot must be 1 or more, as it is compared with the one before it; the repeat rule in
// fillDeck() turns slot 0 away first.
bool RandomDeck::equalsPrevious(std::uint32_t slot) const
{
    switch (mContentType)
    {
    case DeckInt:
        return mInts[slot] == mInts[slot - 1];
    case DeckFloat:
        return mFloats[slot] == mFloats[slot - 1];
    default:
        return mBools[slot] == mBools[slot - 1];
    }
}

void RandomDeck::redraw(std::uint32_t slot, std::int32_t subrange)
{
    if (mContentType == DeckBool)
    {
        // Called when the two neighbours are equal, so flipping the value is enough to make them
        // differ.
        mBools[slot] = !mBools[slot];
        return;
    }
    for (std::int32_t attempt = 0; attempt < kMaxRedraws && equalsPrevious(slot); ++attempt)
    {
        // A sub-range of -1 means the whole range. Otherwise the new value comes from the same
        // sub-range, which keeps the shares between sub-ranges even.
        if (subrange >= 0)
            (void)getSubrangeValue(subrange, slot);
        else if (mContentType == DeckInt)
            mInts[slot] =
                CRandomSystem::getRandInt(static_cast<std::int32_t>(mMin), static_cast<std::int32_t>(mMax));
        else
            mFloats[slot] = CRandomSystem::getRandFloat(mMin, mMax);
    }
}

void RandomDeck::fillDeck()
{
    if (mSize == 0)
        return;
    // Equal neighbours since the last forced change; the first slot of a
    // fill is never compared with the previous fill.
    std::int32_t repeats = 0;
    auto repeatRule = [&](std::uint32_t slot, std::int32_t subrange)
    {
        if (mParams.maxRepeats == -1 || slot == 0 || !equalsPrevious(slot))
            return;
        // Counts equal pairs over the fill, and a differing pair between them does not reset it.
        // With maxRepeats 1, the run 3, 3, 5, 5 keeps the first pair and redraws the last 5; with
        // 0 each equal pair is redrawn.
        if (++repeats > mParams.maxRepeats)
        {
            redraw(slot, subrange);
            repeats = 0;
        }
    };

    if (mParams.enumerateRange)
    {
        const auto first = static_cast<std::int32_t>(mMin);
        if (mContentType == DeckInt)
        {
            std::int32_t value = first;
            for (std::uint32_t slot = 0; slot < mSize; ++slot)
            {
                mInts[slot] = value;
                // Starts over after the top value: 1 to 3 over five slots gives 1, 2, 3, 1, 2
                // before the shuffle.
                value = static_cast<float>(value) < mMax ? value + 1 : first;
            }
        }
        else if (mContentType == DeckFloat)
        {
            // A single slot draws from the whole range instead of one truncated step.
            if (mSize == 1)
            {
                mFloats[0] = CRandomSystem::getRandFloat(mMin, mMax);
                return;
            }
            // The step is a whole number: 0 to 10 over 4 slots gives 2, and the slots draw from
            // 0-2, 2-4, 4-6 and 6-8.
            const float step = std::trunc((mMax - mMin) / static_cast<float>(mSize));
            float current = static_cast<float>(first);
            for (std::uint32_t slot = 0; slot < mSize; ++slot)
            {
                const float next = current + step;
                mFloats[slot] = CRandomSystem::getRandFloat(current, next);
                current = next < mMax ? next : static_cast<float>(first);
            }
        }
        else
        {
            for (std::uint32_t slot = 0; slot < mSize; ++slot)
            {
                mBools[slot] = CRandomSystem::getRandBool();
                repeatRule(slot, -1);
            }
            // Leaves before the shuffle, which handles numbers only and could bring equal
            // neighbours back together.
            return;
        }
        // Fisher-Yates shuffle: slot i swaps with a random slot from i to the end, possibly
        // itself. The last slot has no partner left, hence the i + 1 bound, which also holds for a
        // size of 1.
        for (std::uint32_t i = 0; i + 1 < mSize; ++i)
        {
            const std::uint32_t j = i + static_cast<std::uint32_t>(CRandomSystem::draw()) % (mSize - i);
            if (mContentType == DeckInt)
                std::swap(mInts[i], mInts[j]);
            else
                std::swap(mFloats[i], mFloats[j]);
        }
        return;
    }

    if (mParams.subrangeCount > 1)
    {
        if (mContentType == DeckBool)
        {
            CIO::warning("%s - trying to fill bool deck using subranges.", "RandomDeck::fillDeck");
            return;
        }
        // Holds the sub-ranges not yet used in this round. Each is taken once before any comes
        // again: 3 sub-ranges over 7 slots get 2 values each, and one of them gets a third.
        std::vector<std::int32_t> bag;
        auto refillBag = [&]
        {
            for (std::int32_t k = 0; k < mParams.subrangeCount; ++k)
                bag.push_back(k);
        };
        refillBag();
        for (std::uint32_t slot = 0; slot < mSize; ++slot)
        {
            // The last sub-range in the bag is taken without spending a draw, so changing this
            // shifts the later rolls of a seeded run.
            const std::size_t pick =
                bag.size() == 1 ? 0 : static_cast<std::size_t>(CRandomSystem::draw()) % bag.size();
            const std::int32_t k = bag[pick];
            (void)getSubrangeValue(k, slot);
            if (mContentType == DeckFloat)
                repeatRule(slot, k);
            bag.erase(bag.begin() + static_cast<std::ptrdiff_t>(pick));
            if (bag.empty())
                refillBag();
        }
        return;
    }

    for (std::uint32_t slot = 0; slot < mSize; ++slot)
    {
        if (mContentType == DeckInt)
            mInts[slot] =
                CRandomSystem::getRandInt(static_cast<std::int32_t>(mMin), static_cast<std::int32_t>(mMax));
        else if (mContentType == DeckFloat)
            mFloats[slot] = CRandomSystem::getRandFloat(mMin, mMax);
        else
            mBools[slot] = CRandomSystem::getRandBool();
        repeatRule(slot, -1);
    }
}

void RandomDeck::advance()
{
    // A hold lasts for one deal: the position stays, the flag is cleared, and the next deal reads
    // the same value and moves on.
    if (mHoldNext)
    {
        mHoldNext = false;
        return;
    }
    // With 3 values, the deal from position 2 triggers a refill, so the next round is drawn at
    // that moment and not when it is first read. Callers make sure the size is not 0.
    if (++mPosition >= mSize)
    {
        fillDeck();
        mPosition = 0;
    }
}

std::int32_t RandomDeck::getInt()
{
    if (mContentType != DeckInt)
    {
        CIO::warning("%s - random deck is not of this type!", "RandomDeck::getInt");
        return 0;
    }
    if (mSize == 0)
        return static_cast<std::int32_t>(mMin);
    // Copied out before advance(), which may refill the deck and overwrite this slot.
    const std::int32_t value = mInts[mPosition];
    advance();
    return value;
}

float RandomDeck::getFloat()
{
    if (mContentType != DeckFloat)
    {
        CIO::warning("%s - random deck is not of this type!", "RandomDeck::getFloat");
        return 0.0f;
    }
    if (mSize == 0)
        return mMin;
    const float value = mFloats[mPosition];
    advance();
    return value;
}

bool RandomDeck::getBool()
{
    if (mContentType != DeckBool)
    {
        CIO::warning("%s - random deck is not of this type!", "RandomDeck::getBool");
        return false;
    }
    if (mSize == 0)
        return false;
    const bool value = mBools[mPosition] != 0;
    advance();
    return value;
}

// Takes the next value from the deck instead of a fresh roll, so the outcomes over a round follow
// the deck's contents. A bool deck fails without losing a value.
bool RandomDeck::testChance(float chance)
{
    float value = 0.0f;
    switch (mContentType)
    {
    case DeckInt:
        value = static_cast<float>(getInt());
        break;
    case DeckFloat:
        value = getFloat();
        break;
    case DeckBool:
        CIO::warning("%s - this doesn't work with bools.", "RandomDeck::testChance");
        return false;
    default:
        CIO::warning("%s - unknown deck content type.", "RandomDeck::testChance");
        return false;
    }
    // In a deck from 0 to 20 a value of 5 stands at 25 percent, so a chance of 25 passes and 24
    // fails. Equal bounds give 0 / 0, which compares false.
    return chance >= (value - mMin) / (mMax - mMin) * 100.0f;
}

// ---------------------------------------------------------------------------
// The service

CRandomSystem::CRandomSystem()
{
    smInstance = this;
    // Seeded from the clock, so a repeatable run needs its own setSeed() call afterwards.
    setSeed(static_cast<std::uint32_t>(std::time(nullptr)));
}

void CRandomSystem::setSeed(std::uint32_t seed)
{
    // Restarts both generators. Decks filled earlier keep their values until they refill, so a
    // repeatable run builds its decks after seeding.
    mSeed = seed;
    gDiceGenerator.setSeed(generatorSeed(mSeed));
    // Another stream than the dice's, from the same seed.
    gPresentationGenerator.setSeed(generatorSeed(mSeed ^ 0x2545F491u));
}

CRandomSystem::~CRandomSystem()
{
    // A newer service may have taken the pointer over; it is cleared only by the one it points to.
    if (smInstance == this)
        smInstance = nullptr;
}

bool CRandomSystem::hasRNG(const String& name) const
{
    return mDecks.count(name.c_str()) != 0;
}

void CRandomSystem::addRNG(const String& name, const RandomDeck& deck)
{
    // Replaces a deck already registered under the name, along with whatever it had left to deal.
    mDecks[name.c_str()] = deck;
}

std::int32_t CRandomSystem::getInt(const String& name, bool hold)
{
    const auto found = mDecks.find(name.c_str());
    if (found == mDecks.end())
    {
        CIO::warning("%s - requested RNG wasn't found: %s.", "CRandomSystem::getInt", name.c_str());
        return 0;
    }
    // Set before the deal so that this very call leaves the position alone: it returns the current
    // value, and the next call returns the same one again.
    if (hold)
        found->second.holdNext();
    return found->second.getInt();
}

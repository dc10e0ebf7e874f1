// TSIndexSet: a fixed set of the indices 0 to 2047 in 64 words, the form in
// which a sequence names the nodes and objects it animates. Bit i lives in
// bit (i mod 32) of word i / 32.
#pragma once

#include <bit>
#include <cstdint>

class TSIndexSet
{
public:
    static constexpr std::int32_t MaxWords = 64;
    static constexpr std::int32_t MaxIndices = MaxWords * 32;

    TSIndexSet() { clearAll(); }

    void clearAll()
    {
        for (std::uint32_t& word : mBits)
            word = 0;
    }
    /// Sets the indices [0, count) and clears the rest.
    void setAll(std::int32_t count)
    {
        clearAll();
        for (std::int32_t i = 0; i < count && i < MaxIndices; ++i)
            set(i);
    }
    bool testAll() const
    {
        for (std::uint32_t word : mBits)
            if (word)
                return true;
        return false;
    }
    bool test(std::int32_t index) const
    {
        return index >= 0 && index < MaxIndices && (mBits[index >> 5] & (1u << (index & 31))) != 0;
    }
    void set(std::int32_t index)
    {
        if (index >= 0 && index < MaxIndices)
            mBits[index >> 5] |= 1u << (index & 31);
    }
    void clear(std::int32_t index)
    {
        if (index >= 0 && index < MaxIndices)
            mBits[index >> 5] &= ~(1u << (index & 31));
    }
    /// Set bits below count.
    std::int32_t count(std::int32_t upTo) const
    {
        std::int32_t total = 0;
        for (std::int32_t w = 0; w < MaxWords && w * 32 < upTo; ++w)
        {
            std::uint32_t word = mBits[w];
            const std::int32_t rest = upTo - w * 32;
            if (rest < 32)
                word &= (1u << rest) - 1u;
            total += std::popcount(word);
        }
        return total;
    }
    void overlap(const TSIndexSet& other)
    {
        for (std::int32_t w = 0; w < MaxWords; ++w)
            mBits[w] |= other.mBits[w];
    }
    void difference(const TSIndexSet& other)
    {
        for (std::int32_t w = 0; w < MaxWords; ++w)
            mBits[w] ^= other.mBits[w];
    }
    void takeAway(const TSIndexSet& other)
    {
        for (std::int32_t w = 0; w < MaxWords; ++w)
            mBits[w] &= ~other.mBits[w];
    }
    /// MaxIndices when the set is empty.
    std::int32_t start() const
    {
        for (std::int32_t w = 0; w < MaxWords; ++w)
            if (mBits[w])
                return w * 32 + std::countr_zero(mBits[w]);
        return MaxIndices;
    }
    /// One past the highest set bit; 0 when the set is empty.
    std::int32_t end() const
    {
        for (std::int32_t w = MaxWords - 1; w >= 0; --w)
            if (mBits[w])
                return w * 32 + 32 - std::countl_zero(mBits[w]);
        return 0;
    }
    /// Moves index on to the next set bit (MaxIndices when none follows).
    void next(std::int32_t& index) const
    {
        ++index;
        if (index < 0)
            index = 0;
        // Whole zero words are skipped.
        for (std::int32_t w = index >> 5; w < MaxWords; ++w)
        {
            std::uint32_t word = mBits[w];
            if (w == index >> 5)
                word &= ~0u << (index & 31);
            if (word)
            {
                index = w * 32 + std::countr_zero(word);
                return;
            }
        }
        index = MaxIndices;
    }
    /// Inserts a cleared bit at position; the bits at and above it move up.
    void insert(std::int32_t position)
    {
        if (position < 0 || position >= MaxIndices)
            return;
        const std::int32_t first = position >> 5;
        for (std::int32_t w = MaxWords - 1; w > first; --w)
            mBits[w] = (mBits[w] << 1) | (mBits[w - 1] >> 31);
        const std::uint32_t below = (1u << (position & 31)) - 1u;
        const std::uint32_t word = mBits[first];
        mBits[first] = (word & below) | ((word & ~below) << 1);
    }
    /// Removes the bit at position; the higher bits move down.
    void erase(std::int32_t position)
    {
        if (position < 0 || position >= MaxIndices)
            return;
        const std::int32_t first = position >> 5;
        const std::uint32_t below = (1u << (position & 31)) - 1u;
        const std::uint32_t word = mBits[first];
        std::uint32_t upper = (word >> 1) & ~below;
        if (first + 1 < MaxWords)
            upper |= mBits[first + 1] << 31;
        mBits[first] = (word & below) | upper;
        for (std::int32_t w = first + 1; w < MaxWords; ++w)
            mBits[w] = (mBits[w] >> 1) | (w + 1 < MaxWords ? mBits[w + 1] << 31 : 0u);
    }

    std::uint32_t word(std::int32_t w) const { return mBits[w]; }
    void setWord(std::int32_t w, std::uint32_t value) { mBits[w] = value; }
    bool operator==(const TSIndexSet& other) const = default;

private:
    std::uint32_t mBits[MaxWords];
};

// The slot of a variable in the numbered variable index.
#pragma once

#include <cstdint>
#include <cstring>

struct VariableEntry;

/// A slot of the index: empty, a variable's entry, or the float of an array
/// element that has no entry yet. A loop on registers filling an array
/// stores a float into each element, and a slot holding it costs 8 bytes
/// where an entry costs 48 (and a page fault every 85 elements).
class ElementSlot
{
public:
    bool isEmpty() const { return mWord == 0; }
    bool holdsFloat() const { return (mWord & FloatTag) != 0; }
    /// The entry held; null when empty or holding a float.
    VariableEntry* entry() const
    {
        return (mWord & FloatTag) ? nullptr : reinterpret_cast<VariableEntry*>(mWord);
    }
    /// The float held (holdsFloat()).
    float getFloat() const
    {
        const auto bits = static_cast<std::uint32_t>(mWord >> 32);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    void setEntry(VariableEntry* entry) { mWord = reinterpret_cast<std::uintptr_t>(entry); }
    void setFloat(float value)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        mWord = (std::uint64_t(bits) << 32) | FloatTag;
    }
    void clear() { mWord = 0; }

private:
    // Entries are aligned, so an entry's address never has the tag bit.
    static constexpr std::uint64_t FloatTag = 1;
    std::uint64_t mWord = 0;
};
static_assert(sizeof(ElementSlot) == 8 && sizeof(void*) == 8, "a slot is one word");

// Variables named by a base and a decimal number ("$t" @ %i gives "$t17"):
// scripts use them as arrays, and looking every element up by its interned
// name costs a string-table walk per access. This index finds them by the
// base (without case, as names compare) and the number, in pages that
// neighbouring numbers share.
//
// Contract: the owner registers every entry it creates and unregisters every
// entry it removes, so a name the index can split is present exactly when
// the index has it. Names it cannot split (no trailing digits, a leading
// zero, a number of MaxNumber or more) are never indexed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct VariableEntry;

class NumberedVariableIndex
{
public:
    static constexpr std::uint32_t MaxNumber = 1u << 22;
    static constexpr std::uint32_t PageBits = 9;
    static constexpr std::uint32_t PageSize = 1u << PageBits;

    /// Splits a name into the length of its base and its number; false when
    /// the name is not indexed.
    static bool split(const char* name, std::size_t& baseLength, std::uint32_t& number);
    /// The same for the first length bytes of name.
    static bool splitn(const char* name, std::size_t length, std::size_t& baseLength, std::uint32_t& number);

    /// The entry registered for the base (the first baseLength bytes of name)
    /// and number, or null.
    VariableEntry* find(const char* name, std::size_t baseLength, std::uint32_t number);
    /// Registers an entry by its name; false when the name is a case variant
    /// of an older spelling in the string table or another entry already
    /// holds the same base and number, which the owner answers by no longer
    /// trusting the index.
    bool add(VariableEntry* entry);
    /// Registers an entry whose name is not interned yet under the base and
    /// number split from that name; the slot must be empty.
    void place(VariableEntry* entry, const char* name, std::size_t baseLength, std::uint32_t number);
    void remove(VariableEntry* entry);
    void clear();

private:
    struct Series
    {
        std::vector<std::unique_ptr<VariableEntry*[]>> pages;
    };

    Series* seriesOf(const char* name, std::size_t baseLength, bool create);
    VariableEntry** slotOf(Series& series, std::uint32_t number, bool create);

    std::unordered_map<std::string, Series> mSeries;
    // Array loops touch one base again and again.
    std::string mLastBase;
    Series* mLastSeries = nullptr;
};

// Variables named by a base and a decimal number.
#include "console/numberedVariableIndex.h"

#include <cstring>

#include "console/consoleInternal.h"

namespace
{
/// Names compare without regard to ASCII case, as the string table folds them.
char foldNameByte(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}
} // namespace

bool NumberedVariableIndex::split(const char* name, std::size_t& baseLength, std::uint32_t& number)
{
    return name && splitn(name, std::strlen(name), baseLength, number);
}

// Finds the series for a base without regard to case. Bases are stored folded, so two spellings
// that differ only in case lead to the same series.
NumberedVariableIndex::Series* NumberedVariableIndex::seriesOf(const char* name, std::size_t baseLength,
                                                               bool create)
{
    // mLastBase is already folded, so only the bytes of name need folding here. The saved pointer
    // stays valid while other bases are added, since unordered_map does not move its elements;
    // clear is what drops them.
    if (mLastSeries && mLastBase.size() == baseLength)
    {
        std::size_t i = 0;
        while (i < baseLength && foldNameByte(name[i]) == mLastBase[i])
            ++i;
        if (i == baseLength)
            return mLastSeries;
    }
    std::string base(name, baseLength);
    for (char& c : base)
        c = foldNameByte(c);
    auto found = mSeries.find(base);
    if (found == mSeries.end())
    {
        if (!create)
            return nullptr;
        found = mSeries.emplace(base, Series{}).first;
    }
    mLastBase = std::move(base);
    mLastSeries = &found->second;
    return mLastSeries;
}

// Returns the address of the slot, so callers can read or fill it. With create false, a page that
// was never allocated gives null, which means no entry.
VariableEntry** NumberedVariableIndex::slotOf(Series& series, std::uint32_t number, bool create)
{
    // The high bits choose the page and the low PageBits the slot: 1000 gives page 1 and slot 488.
    const std::uint32_t page = number >> PageBits;
    if (page >= series.pages.size())
    {
        if (!create)
            return nullptr;
        // Pages skipped over stay null pointers, so a lone high number allocates just one page.
        series.pages.resize(page + 1);
    }
    std::unique_ptr<VariableEntry*[]>& slots = series.pages[page];
    if (!slots)
    {
        if (!create)
            return nullptr;
        // make_unique zeroes the array, and a null slot is what marks a number as free.
        slots = std::make_unique<VariableEntry*[]>(PageSize);
    }
    return &slots[number & (PageSize - 1)];
}

VariableEntry* NumberedVariableIndex::find(const char* name, std::size_t baseLength, std::uint32_t number)
{
    Series* series = seriesOf(name, baseLength, false);
    if (!series)
        return nullptr;
    VariableEntry** slot = slotOf(*series, number, false);
    return slot ? *slot : nullptr;
}

VariableEntry** NumberedVariableIndex::slotFor(const char* name, std::size_t baseLength, std::uint32_t number,
                                               bool create)
{
    Series* series = seriesOf(name, baseLength, create);
    return series ? slotOf(*series, number, create) : nullptr;
}

bool NumberedVariableIndex::add(VariableEntry* entry)
{
    std::size_t baseLength;
    std::uint32_t number;
    // A name that cannot be split is not a failure: the index simply does not cover it.
    if (!split(entry->mName, baseLength, number))
        return true;
    // A name's text interns, without regard to case, to the oldest of its
    // spellings; a variable named by a later one (added case-sensitively)
    // is not the one its text selects, so the index cannot stand for it.
    if (StringTable::get().lookup(entry->mName) != entry->mName)
        return false;
    VariableEntry** slot = slotOf(*seriesOf(entry->mName, baseLength, true), number, true);
    // Adding the same entry twice succeeds; a different holder keeps its slot.
    if (*slot && *slot != entry)
        return false;
    *slot = entry;
    return true;
}

void NumberedVariableIndex::remove(VariableEntry* entry)
{
    std::size_t baseLength;
    std::uint32_t number;
    if (!split(entry->mName, baseLength, number))
        return;
    Series* series = seriesOf(entry->mName, baseLength, false);
    VariableEntry** slot = series ? slotOf(*series, number, false) : nullptr;
    // An entry that add refused can share its base and number with the registered one, so the slot
    // is emptied only if it holds this very entry.
    if (slot && *slot == entry)
        *slot = nullptr;
}

void NumberedVariableIndex::clear()
{
    mSeries.clear();
    mLastBase.clear();
    // The pointer would dangle into the emptied map; null makes seriesOf skip the remembered base.
    mLastSeries = nullptr;
}

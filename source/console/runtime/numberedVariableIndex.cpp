// Variables named by a base and a decimal number.
#include "console/runtime/numberedVariableIndex.h"

#include <cstring>

#include "console/runtime/scriptEvalState.h"

namespace
{
/// Names compare without regard to ASCII case, as the string table folds them.
char foldNameByte(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}
/// Eight bytes of a name with every ASCII capital folded as foldNameByte
/// folds it, all at once: a byte's bit 0x20 is set where its low seven bits
/// lie from 'A' to 'Z' and its top bit is clear. No byte's sum carries
/// into the next.
std::uint64_t foldEightBytes(std::uint64_t bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    const std::uint64_t low = bytes & (0x7F * ones);
    const std::uint64_t fromA = low + (0x80 - 'A') * ones;
    const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * ones;
    const std::uint64_t capitals = fromA & ~pastZ & ~bytes & (0x80 * ones);
    return bytes | (capitals >> 2);
}

/// The count bytes (at most eight) of text at, read as one word.
std::uint64_t wordAt(const char* text, std::size_t count)
{
    std::uint64_t word = 0;
    std::memcpy(&word, text, count);
    return word;
}

/// Whether name (length bytes) folds to folded, which is folded already:
/// a word at a time, the last word overlapping the one before it.
bool foldsTo(const char* name, const char* folded, std::size_t length)
{
    if (length < 8)
    {
        // Two words of four, or the bytes one by one, overlapping alike.
        if (length >= 4)
            return foldEightBytes(wordAt(name, 4)) == wordAt(folded, 4) &&
                   foldEightBytes(wordAt(name + length - 4, 4)) == wordAt(folded + length - 4, 4);
        for (std::size_t i = 0; i < length; ++i)
            if (foldNameByte(name[i]) != folded[i])
                return false;
        return true;
    }
    for (std::size_t at = 0; at + 8 <= length; at += 8)
        if (foldEightBytes(wordAt(name + at, 8)) != wordAt(folded + at, 8))
            return false;
    return length % 8 == 0 || foldEightBytes(wordAt(name + length - 8, 8)) == wordAt(folded + length - 8, 8);
}
} // namespace

bool NumberedVariableIndex::split(const char* name, std::size_t& baseLength, std::uint32_t& number)
{
    return name && splitn(name, std::strlen(name), baseLength, number);
}

std::size_t NumberedVariableIndex::FoldedHash::operator()(std::string_view text) const
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(foldNameByte(c))) * 1099511628211ull;
    return static_cast<std::size_t>(hash);
}

bool NumberedVariableIndex::FoldedEqual::operator()(std::string_view a, std::string_view b) const
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldNameByte(a[i]) != foldNameByte(b[i]))
            return false;
    return true;
}

NumberedVariableIndex::Series* NumberedVariableIndex::seriesOf(const char* name, std::size_t baseLength,
                                                               bool create)
{
    // The place of a recent base: by its length and its first, second and
    // last bytes, folded, so that the bases a loop reads in turn
    // ("$freeRow", "$freeMax") seldom share one.
    RecentBase* recent = nullptr;
    if (baseLength != 0 && baseLength <= RecentBaseLength)
    {
        const auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(foldNameByte(name[at])); };
        const std::uint32_t key = static_cast<std::uint32_t>(baseLength) * 131u + byte(0) * 31u +
                                  byte(baseLength > 1 ? 1 : 0) * 7u + byte(baseLength - 1) * 3u;
        recent = &mRecent[(key ^ (key >> 4)) & (RecentBaseCount - 1)];
        if (recent->series && recent->length == baseLength && foldsTo(name, recent->folded, baseLength))
            return recent->series;
    }
    return seriesByName(name, baseLength, create, recent);
}

NumberedVariableIndex::Series* NumberedVariableIndex::seriesByName(const char* name, std::size_t baseLength,
                                                                   bool create, RecentBase* recent)
{
    // Globals of many bases come and go (a formula's inputs): looked up by
    // a view, a base costs no allocation until it is new.
    const std::string_view base(name, baseLength);
    auto found = mSeries.find(base);
    if (found == mSeries.end())
    {
        if (!create)
            return nullptr;
        std::string folded(base);
        for (char& c : folded)
            c = foldNameByte(c);
        found = mSeries.emplace(std::move(folded), Series{}).first;
    }
    if (recent)
    {
        std::memcpy(recent->folded, found->first.data(), baseLength);
        recent->length = static_cast<std::uint8_t>(baseLength);
        recent->series = &found->second;
    }
    return &found->second;
}

const NumberedVariableIndex::Row* NumberedVariableIndex::rowOf(const char* base, std::uint32_t first)
{
    const auto found = mRowsByBase.find(base);
    if (found == mRowsByBase.end())
        return nullptr;
    rememberRowsOf(base, &found->second);
    return knownRow(base, first);
}

const NumberedVariableIndex::Row* NumberedVariableIndex::rememberRow(const char* base, std::uint32_t first,
                                                                     Series* series)
{
    if (first >= MaxRows)
        return nullptr;
    std::vector<Row>& rows = mRowsByBase[base];
    if (first >= rows.size())
        rows.resize(first + 1);
    rows[first] = Row{series, series->pages.empty() ? nullptr : series->pages[0].get()};
    rememberRowsOf(base, &rows);
    return &rows[first];
}

void NumberedVariableIndex::rememberRowsOf(const char* base, std::vector<Row>* rows)
{
    const std::uint32_t place = internedPlace(base);
    RowsOfBase& known = mRows[place].base == base ? mRows[place] : wayFor(mRows, RowBaseCount, place);
    known = {base, rows};
}

ElementSlot* NumberedVariableIndex::makeSlot(Series& series, std::uint32_t number, bool create)
{
    const std::uint32_t page = number >> PageBits;
    std::unique_ptr<FloatPage> floats;
    if (page < series.floatPages.size())
        floats = std::move(series.floatPages[page]);
    if (!floats && !create && (page >= series.pages.size() || !series.pages[page]))
        return nullptr;
    if (page >= series.pages.size())
        series.pages.resize(page + 1);
    std::unique_ptr<ElementSlot[]>& slots = series.pages[page];
    if (!slots)
    {
        slots = std::make_unique<ElementSlot[]>(PageSize);
        if (page == 0 && &series == mInternedSeries)
            mInternedFirstPage = slots.get();
        if (floats)
            for (std::uint32_t place = 0; place < PageSize; ++place)
                if (floats->has(place))
                    slots[place].setFloat(floats->values[place]);
    }
    return &slots[number & (PageSize - 1)];
}

NumberedVariableIndex::FloatPage* NumberedVariableIndex::floatPageForInterned(const char* base,
                                                                              std::size_t baseLength,
                                                                              std::uint32_t number, bool create,
                                                                              bool& takesFloats)
{
    takesFloats = false;
    Series* const series = internedSeries(base, baseLength, create);
    if (!series)
        return nullptr;
    takesFloats = takesFloatsOf(base);
    const std::uint32_t page = number >> PageBits;
    if (page < series->pages.size() && series->pages[page])
        return nullptr;
    if (page < series->floatPages.size() && series->floatPages[page])
        return series->floatPages[page].get();
    // A series carries one spelling of its base in its floats.
    if (!create || !takesFloats)
        return nullptr;
    if (page >= series->floatPages.size())
        series->floatPages.resize(page + 1);
    series->floatPages[page].reset(new FloatPage);
    return series->floatPages[page].get();
}

void NumberedVariableIndex::slotsOnly()
{
    for (auto& named : mSeries)
    {
        Series& series = named.second;
        for (std::uint32_t page = 0; page < series.floatPages.size(); ++page)
            if (series.floatPages[page])
                makeSlot(series, page << PageBits, false);
        series.floatPages.clear();
    }
}

ElementSlot NumberedVariableIndex::find(const char* name, std::size_t baseLength, std::uint32_t number)
{
    Series* series = seriesOf(name, baseLength, false);
    if (!series)
        return ElementSlot();
    ElementSlot* slot = slotOf(*series, number, false);
    return slot ? *slot : ElementSlot();
}

const char* NumberedVariableIndex::floatBaseOf(const char* name, std::size_t baseLength)
{
    Series* series = seriesOf(name, baseLength, false);
    return series ? series->floatBase : nullptr;
}

ElementSlot* NumberedVariableIndex::slotFor(const char* name, std::size_t baseLength, std::uint32_t number,
                                            bool create)
{
    Series* series = seriesOf(name, baseLength, create);
    return series ? slotOf(*series, number, create) : nullptr;
}

NumberedVariableIndex::KnownName& NumberedVariableIndex::knownOf(const char* name)
{
    if (!mKnown)
        mKnown = std::make_unique<KnownName[]>(KnownNameCount);
    const std::uint64_t key = reinterpret_cast<std::uintptr_t>(name);
    return mKnown[((key * 0x9E3779B97F4A7C15ull) >> 32) & (KnownNameCount - 1)];
}

bool NumberedVariableIndex::add(VariableEntry* entry)
{
    const char* name = entry->mName.c_str();
    KnownName& known = knownOf(name);
    ElementSlot* slot;
    if (known.name == name)
        slot = known.slot;
    else
    {
        std::size_t baseLength;
        std::uint32_t number;
        slot = split(name, baseLength, number) ? slotOf(*seriesOf(name, baseLength, true), number, true)
                                               : nullptr;
        known = {name, slot};
    }
    if (!slot)
        return true;
    // A name's text interns, without regard to case, to the oldest of its
    // spellings; a variable named by a later one (added case-sensitively)
    // is not the one its text selects, so the index cannot stand for it.
    const StringTable& names = StringTable::get();
    if (names.hasCaseVariants() && names.lookup(name) != entry->mName)
        return false;
    if (!slot->isEmpty() && slot->entry() != entry)
        return false;
    slot->setEntry(entry);
    return true;
}

void NumberedVariableIndex::remove(VariableEntry* entry)
{
    const char* name = entry->mName.c_str();
    KnownName& known = knownOf(name);
    ElementSlot* slot = nullptr;
    if (known.name == name)
        slot = known.slot;
    else
    {
        std::size_t baseLength;
        std::uint32_t number;
        if (!split(name, baseLength, number))
            return;
        Series* series = seriesOf(name, baseLength, false);
        slot = series ? slotOf(*series, number, false) : nullptr;
    }
    if (slot && slot->entry() == entry)
        slot->clear();
}

void NumberedVariableIndex::clear()
{
    mKnown.reset();
    mSeries.clear();
    mInternedBase = nullptr;
    mInternedSeries = nullptr;
    mInternedFirstPage = nullptr;
    for (InternedSeries& known : mInterned)
        known = InternedSeries{};
    for (PrefixSeries& known : mPrefixes)
        known = PrefixSeries{};
    for (TextRow& row : mTextRows)
        row = TextRow{};
    for (RowsOfBase& known : mRows)
        known = RowsOfBase{};
    mRowsByBase.clear();
    for (RecentBase& recent : mRecent)
        recent = RecentBase{};
}

void NumberedVariableIndex::emptySlots()
{
    for (auto& named : mSeries)
    {
        for (auto& page : named.second.pages)
            if (page)
                std::memset(static_cast<void*>(page.get()), 0, PageSize * sizeof(ElementSlot));
        named.second.floatPages.clear();
    }
}

std::size_t NumberedVariableIndex::pageCount() const
{
    std::size_t count = 0;
    for (const auto& named : mSeries)
    {
        for (const auto& page : named.second.pages)
            count += page ? 1 : 0;
        for (const auto& page : named.second.floatPages)
            count += page ? 1 : 0;
    }
    return count;
}

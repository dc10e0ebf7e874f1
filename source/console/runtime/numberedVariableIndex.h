// Variables named by a base and a decimal number ("$t" @ %i gives "$t17"):
// scripts use them as arrays, and looking every element up by its interned
// name costs a string-table walk per access. This index finds them by the
// base (without case, as names compare) and the number, in pages that
// neighbouring numbers share.
//
// Contract: the owner registers every entry it creates and unregisters every
// entry it removes, so a name the index can split is present exactly when
// the index has it. Names it cannot split (no trailing digits, a leading
// zero, a number of MaxNumber or more) are never indexed. The owner may also
// keep an unnamed element's float in its slot, with no entry at all, and
// makes the entry when one is needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/runtime/elementSlot.h"
#include "core/strings/stringTable.h"

struct VariableEntry;

class NumberedVariableIndex
{
public:
    static constexpr std::uint32_t MaxNumber = 1u << 22;
    static constexpr std::uint32_t PageBits = 9;
    static constexpr std::uint32_t PageSize = 1u << PageBits;

    /// Whether the first length bytes of a and b, both that long at least,
    /// are the same: names' texts are compared in two words that overlap
    /// where they are shorter than twice their size, with no call.
    [[gnu::always_inline]] static bool sameBytes(const char* a, const char* b, std::size_t length)
    {
        if (length > 16)
            return std::memcmp(a, b, length) == 0;
        if (length >= 8)
            return sameWords<std::uint64_t>(a, b, length);
        if (length >= 4)
            return sameWords<std::uint32_t>(a, b, length);
        for (std::size_t i = 0; i < length; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    /// Splits a name into the length of its base and its number; false when
    /// the name is not indexed.
    static bool split(const char* name, std::size_t& baseLength, std::uint32_t& number);
    /// The same for the first length bytes of name.
    static bool splitn(const char* name, std::size_t length, std::size_t& baseLength, std::uint32_t& number)
    {
        std::size_t start = length;
        while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
            --start;
        const std::size_t digits = length - start;
        // "$t05" and "$t5" are different variables: only the one spelling of a
        // number is indexed.
        if (start == 0 || digits == 0 || digits > 7 || (digits > 1 && name[start] == '0'))
            return false;
        std::uint32_t value = 0;
        for (std::size_t i = start; i < length; ++i)
            value = value * 10 + static_cast<std::uint32_t>(name[i] - '0');
        if (value >= MaxNumber)
            return false;
        baseLength = start;
        number = value;
        return true;
    }

    /// What the slot of the base (the first baseLength bytes of name) and
    /// number holds; empty when there is none.
    ElementSlot find(const char* name, std::size_t baseLength, std::uint32_t number);
    /// The slot of the base and number, made when missing with create (an
    /// empty slot then waits for place's entry); null without create when
    /// the base or the number's page has none.
    ElementSlot* slotFor(const char* name, std::size_t baseLength, std::uint32_t number, bool create);
    /// slotFor of a base that is a whole interned name (its text never
    /// changes): the series is remembered by the name's address.
    ElementSlot* slotForInterned(const char* base, std::size_t baseLength, std::uint32_t number, bool create)
    {
        Series* series = internedSeries(base, baseLength, create);
        return series ? slotOf(*series, number, create) : nullptr;
    }

    /// slotFor of a base that is the first baseLength bytes of a whole
    /// interned name going on in digits ("%perm" of "%perm1", whose
    /// element 5 is "%perm15"): the series is remembered by the name's
    /// address, apart from the bases slotForInterned remembers, whose
    /// numbers are the elements' own, with the number its digits spell.
    ElementSlot* slotForPrefixOfInterned(const char* name, std::size_t baseLength, std::uint32_t number,
                                         bool create)
    {
        PrefixSeries& known = mPrefixes[internedPlace(name) & (PrefixSeriesCount - 1)];
        Series* series = known.name == name && known.baseLength == baseLength ? known.series : nullptr;
        if (!series)
        {
            series = seriesOf(name, baseLength, create);
            if (!series)
                return nullptr;
            std::uint32_t leading = 0;
            std::uint32_t digits = 0;
            for (const char* at = name + baseLength; *at >= '0' && *at <= '9' && digits < 8; ++at, ++digits)
                leading = leading * 10 + static_cast<std::uint32_t>(*at - '0');
            // Only a name whose digits the element's own follow, as
            // knownElementOfDigits takes it.
            known = name[baseLength + digits] == 0 && digits != 0 && digits < 7 && name[baseLength] != '0'
                        ? PrefixSeries{name, baseLength, leading, digits, series}
                        : PrefixSeries{};
        }
        return slotOf(*series, number, create);
    }
    /// The length of a whole interned name ending in digits whose base
    /// slotForPrefixOfInterned found before; 0 for any other name.
    [[gnu::always_inline]] std::size_t knownDigitNameLength(const char* name) const
    {
        const PrefixSeries& known = mPrefixes[internedPlace(name) & (PrefixSeriesCount - 1)];
        return known.name == name ? known.baseLength + known.digits : 0;
    }
    /// The entry of the element number of a whole interned name ending in
    /// digits ("%perm1" @ 5, the element 15 of "%perm"), when
    /// slotForPrefixOfInterned found its base before and its slot holds an
    /// entry; null otherwise (the caller then goes that way). Nothing is
    /// written or made.
    [[gnu::always_inline]] VariableEntry* knownElementOfDigits(const char* name, std::uint32_t number) const
    {
        const PrefixSeries& known = mPrefixes[internedPlace(name) & (PrefixSeriesCount - 1)];
        if (known.name != name)
            return nullptr;
        std::uint32_t digits = 1;
        std::uint32_t scale = 10;
        while (scale <= number && digits < 8)
        {
            scale *= 10;
            ++digits;
        }
        if (known.digits + digits > 7)
            return nullptr;
        const std::uint64_t joined = std::uint64_t(known.leading) * scale + number;
        if (joined >= MaxNumber)
            return nullptr;
        const std::uint32_t page = static_cast<std::uint32_t>(joined >> PageBits);
        const auto& pages = known.series->pages;
        if (page >= pages.size() || !pages[page])
            return nullptr;
        return pages[page][joined & (PageSize - 1)].entry();
    }

    /// slotFor of the base an element of two indexes splits into: the
    /// interned base's text, the digits of first and "_" (joined, as
    /// written by the caller), with number the second index. The series of
    /// each row is remembered by the interned base and first, which spell
    /// the same joined base for good: a two-index array's loops find every
    /// row without its name.
    ElementSlot* slotForJoined(const char* base, std::uint32_t first, const char* joined,
                               std::size_t joinedLength, std::uint32_t number, bool create)
    {
        const Row* row = knownRow(base, first);
        if (!row && !(row = rowOf(base, first)))
        {
            Series* const series = seriesOf(joined, joinedLength, create);
            if (!series)
                return nullptr;
            row = rememberRow(base, first, series);
            if (!row)
                return slotOf(*series, number, create);
        }
        ElementSlot* const slot = slotOf(*row->series, number, create);
        if (!row->firstPage && !row->series->pages.empty())
            row->firstPage = row->series->pages[0].get();
        return slot;
    }
    /// The entry of the element of two indexes of the interned base, first
    /// and number, when its row was found before (see slotForJoined) and
    /// its slot holds an entry; null otherwise, when the caller goes the
    /// way of slotForJoined. Nothing is written or made.
    [[gnu::always_inline]] VariableEntry* knownElementOfTwo(const char* base, std::uint32_t first,
                                                            std::uint32_t number) const
    {
        const Row* const row = knownRow(base, first);
        if (!row)
            return nullptr;
        // Most rows are shorter than a page: their first page is at hand.
        if (number < PageSize && row->firstPage)
            return row->firstPage[number].entry();
        const Series* const series = row->series;
        const std::uint32_t page = number >> PageBits;
        if (page >= series->pages.size() || !series->pages[page])
            return nullptr;
        return series->pages[page][number & (PageSize - 1)].entry();
    }

    /// The entry of the element number of the row of a two-index base
    /// named by a text first index (`$t[%kind, %i]`: the interned base's
    /// text, the text's bytes and "_"), when rememberTextRow remembered that
    /// row with the same bytes and its slot holds an entry; null otherwise.
    /// Nothing is written or made. The text, most often a short word, is
    /// measured here only as far as a row's text may be long.
    [[gnu::always_inline]] VariableEntry* knownElementOfTextRow(const char* base, const char* text,
                                                                std::uint32_t number) const
    {
        std::size_t length = 0;
        while (text[length] != 0)
            if (++length > TextRowLength)
                return nullptr;
        const TextRow& row = mTextRows[textRowPlace(base, text, length)];
        if (row.base != base || row.length != length || !sameBytes(row.text, text, length))
            return nullptr;
        const std::uint32_t page = number >> PageBits;
        const auto& pages = row.series->pages;
        if (page >= pages.size() || !pages[page])
            return nullptr;
        return pages[page][number & (PageSize - 1)].entry();
    }
    /// Remembers the series of joined (joinedLength bytes: base's text,
    /// text's length bytes and "_") as the row of the interned base and
    /// text, for knownElementOfTextRow; nothing for a text too long to be
    /// remembered or a series that does not exist.
    void rememberTextRow(const char* base, const char* text, std::size_t length, const char* joined,
                         std::size_t joinedLength)
    {
        if (length > TextRowLength)
            return;
        Series* const series = seriesOf(joined, joinedLength, false);
        if (!series)
            return;
        TextRow& row = mTextRows[textRowPlace(base, text, length)];
        row.base = base;
        row.length = static_cast<std::uint8_t>(length);
        std::memcpy(row.text, text, length);
        row.series = series;
    }

    /// A page of elements that have no entry, each kept as its float alone
    /// (4 bytes where a slot takes 8), and which of them exist: a loop on
    /// registers filling an array makes its pages so, and a loop summing it
    /// reads them so. Any other use of a page makes it a page of slots
    /// first, the floats in their slots.
    struct FloatPage
    {
        /// Only the floats of the elements marked are ever read: the rest
        /// are left as the memory came, untouched until stored.
        float values[PageSize];
        std::uint64_t present[PageSize / 64] = {};
        bool has(std::uint32_t place) const { return (present[place >> 6] >> (place & 63)) & 1u; }
        void mark(std::uint32_t place) { present[place >> 6] |= std::uint64_t(1) << (place & 63); }
        /// The first place from first to last (inclusive) that holds no
        /// element; last + 1 when every one holds one.
        std::uint32_t firstMissing(std::uint32_t first, std::uint32_t last) const
        {
            for (std::uint32_t word = first >> 6; word <= last >> 6; ++word)
            {
                std::uint64_t missing = ~present[word];
                if (word == first >> 6)
                    missing &= ~std::uint64_t(0) << (first & 63);
                if (missing)
                {
                    const std::uint32_t place = (word << 6) + static_cast<std::uint32_t>(__builtin_ctzll(missing));
                    return place <= last ? place : last + 1;
                }
            }
            return last + 1;
        }
        /// Whether any of the places from first to last (inclusive) holds
        /// an element; with mark, marks them all.
        bool anyIn(std::uint32_t first, std::uint32_t last, bool markAll)
        {
            bool any = false;
            for (std::uint32_t word = first >> 6; word <= last >> 6; ++word)
            {
                const std::uint32_t from = word == first >> 6 ? first & 63 : 0;
                const std::uint32_t to = word == last >> 6 ? last & 63 : 63;
                const std::uint64_t bits = (~std::uint64_t(0) >> (63 - to)) & (~std::uint64_t(0) << from);
                any = any || (present[word] & bits) != 0;
                if (markAll)
                    present[word] |= bits;
            }
            return any;
        }
    };
    /// The float page of the interned base (as slotForInterned takes it)
    /// and number, made empty with create when the number's page does not
    /// exist and the base's series takes floats from it (takesFloatsOf);
    /// null when it is a page of slots, or missing and not made.
    /// Float pages stay where they are until their page is used otherwise
    /// or the index is cleared.
    /// takesFloats tells whether missing elements may be made there.
    FloatPage* floatPageForInterned(const char* base, std::size_t baseLength, std::uint32_t number, bool create,
                                    bool& takesFloats);
    /// The entry of an element of the interned base slotForInterned named
    /// last, or of one whose series it remembers (as it remembers a few),
    /// when its slot holds one; null otherwise (the caller then goes the
    /// way of slotForInterned, which also finds an element kept as a
    /// float, and the series of other bases named before). baseLength is
    /// set to the base's length when the base is one of those, and left as
    /// it is for any other. Reading an array through one base asks this for
    /// every element: it stays a few loads with no call, which the loops
    /// that read arrays keep in their registers.
    [[gnu::always_inline]] VariableEntry* knownElement(const char* base, std::uint32_t number,
                                                       std::size_t& baseLength) const
    {
        const ElementSlot* const slot = knownSlot(base, number, baseLength);
        return slot ? slot->entry() : nullptr;
    }
    /// The slot knownElement reads the entry from, whatever it holds (an
    /// entry, an element's float or nothing); null where knownElement gives
    /// null for want of the base's series or the number's page.
    [[gnu::always_inline]] ElementSlot* knownSlot(const char* base, std::uint32_t number,
                                                  std::size_t& baseLength) const
    {
        if (base != mInternedBase || !mInternedSeries)
        {
            // Code reading several arrays in turn finds each one's pages
            // where its series is remembered.
            const InternedSeries* const known = knownInterned(base);
            if (!known)
                return nullptr;
            const InternedSeries& other = *known;
            baseLength = other.baseLength;
            if (number < PageSize && other.firstPage)
                return &other.firstPage[number];
            const std::uint32_t page = number >> PageBits;
            const auto& pages = other.series->pages;
            if (page >= pages.size() || !pages[page])
                return nullptr;
            return &pages[page][number & (PageSize - 1)];
        }
        baseLength = mInternedBaseLength;
        // Most arrays are shorter than a page: their first page is at hand.
        if (number < PageSize && mInternedFirstPage)
            return &mInternedFirstPage[number];
        const std::uint32_t page = number >> PageBits;
        const auto& pages = mInternedSeries->pages;
        if (page >= pages.size() || !pages[page])
            return nullptr;
        return &pages[page][number & (PageSize - 1)];
    }
    /// The slots of the page that holds number, of the interned base
    /// slotForInterned named last, when that page exists; null otherwise.
    /// Pages stay where they are until clear: a loop over an array's
    /// elements looks its page up once per PageSize numbers.
    [[gnu::always_inline]] ElementSlot* knownPage(const char* base, std::uint32_t number) const
    {
        if (base != mInternedBase || !mInternedSeries)
            return nullptr;
        const std::uint32_t page = number >> PageBits;
        const auto& pages = mInternedSeries->pages;
        return page < pages.size() ? pages[page].get() : nullptr;
    }
    /// Whether the slots of the interned base slotForInterned named last may
    /// take floats of new elements: they all carry one spelling of the base
    /// (the series' own, given to the first), so the first base to ask has
    /// the series, and a later spelling of it is refused.
    bool takesFloatsOf(const char* base)
    {
        if (!mInternedSeries || base != mInternedBase)
            return false;
        if (!mInternedSeries->floatBase)
            mInternedSeries->floatBase = base;
        return mInternedSeries->floatBase == base;
    }
    /// The spelling of the base (the first baseLength bytes of name) that
    /// its slots holding floats carry; null when there is none.
    const char* floatBaseOf(const char* name, std::size_t baseLength);
    /// Registers an entry by its name; false when the name is a case variant
    /// of an older spelling in the string table or another entry already
    /// holds the same base and number, which the owner answers by no longer
    /// trusting the index.
    bool add(VariableEntry* entry);
    void remove(VariableEntry* entry);
    void clear();
    /// Empties every slot, keeping the bases' series, their pages and the
    /// names' slots known: a frame's next call finds its elements' places
    /// ready. Only for an owner whose entries are all gone.
    void emptySlots();
    /// The pages made for every base together.
    std::size_t pageCount() const;

    /// Calls visit(slot, number, floatBase) for every slot holding an entry
    /// or a float, with the spelling that the series gives its floats, until
    /// visit returns false; visit may change the slot.
    template <class Visit>
    void forEachSlot(Visit visit)
    {
        slotsOnly();
        forEachSlotOfEntries(visit);
    }
    /// forEachSlot of the pages of slots only, the pages kept as floats
    /// left as they are: for a visit of the entries alone, which those
    /// pages never hold.
    template <class Visit>
    void forEachSlotOfEntries(Visit visit)
    {
        for (auto& named : mSeries)
        {
            Series& series = named.second;
            for (std::uint32_t page = 0; page < series.pages.size(); ++page)
            {
                ElementSlot* slots = series.pages[page].get();
                for (std::uint32_t i = 0; slots && i < PageSize; ++i)
                    if (!slots[i].isEmpty() && !visit(slots[i], (page << PageBits) | i, series.floatBase))
                        return;
            }
        }
    }

private:
    /// sameBytes of a length from one to two words of Word.
    template <class Word>
    [[gnu::always_inline]] static bool sameWords(const char* a, const char* b, std::size_t length)
    {
        Word aHead, bHead, aTail, bTail;
        std::memcpy(&aHead, a, sizeof(Word));
        std::memcpy(&bHead, b, sizeof(Word));
        std::memcpy(&aTail, a + length - sizeof(Word), sizeof(Word));
        std::memcpy(&bTail, b + length - sizeof(Word), sizeof(Word));
        return ((aHead ^ bHead) | (aTail ^ bTail)) == 0;
    }

    struct Series
    {
        std::vector<std::unique_ptr<ElementSlot[]>> pages;
        /// Pages kept as floats, where pages has none.
        std::vector<std::unique_ptr<FloatPage>> floatPages;
        /// The interned base whose spelling the series' floats carry.
        const char* floatBase = nullptr;
    };

    /// An interned name's slot, or null for a name the index never holds.
    /// Slots never move and interned names live for good, so the answer
    /// holds until clear: the game adds and removes the same formula inputs
    /// on every call.
    struct KnownName
    {
        const char* name = nullptr;
        ElementSlot* slot = nullptr;
    };
    static constexpr std::uint32_t KnownNameCount = 512;
    KnownName& knownOf(const char* name);

    Series* seriesOf(const char* name, std::size_t baseLength, bool create);
    Series* internedSeries(const char* base, std::size_t baseLength, bool create)
    {
        if (base != mInternedBase || !mInternedSeries)
        {
            const std::uint32_t place = internedPlace(base);
            InternedSeries* known = &mInterned[place];
            if (known->base != base)
            {
                const bool second = mInterned[place + InternedSeriesCount].base == base;
                Series* const found = second ? nullptr : seriesOf(base, baseLength, create);
                if (!second && !found)
                    return nullptr;
                known = &wayFor(mInterned, InternedSeriesCount, place);
                if (!second)
                    *known = {base, baseLength, found, nullptr};
            }
            Series* const series = known->series;
            if (!known->firstPage && !series->pages.empty())
                known->firstPage = series->pages[0].get();
            mInternedBase = base;
            mInternedBaseLength = baseLength;
            mInternedSeries = series;
            mInternedFirstPage = series->pages.empty() ? nullptr : series->pages[0].get();
        }
        return mInternedSeries;
    }
    /// The series of an interned base are remembered by the hash its entry
    /// keeps, a few at once: code that reads several arrays in turn finds
    /// each one's series without looking its name up. Keyed by the text,
    /// not the address, which bases share a place does not move with where
    /// the heap puts the names; each place has two ways, so two hot bases
    /// of one place both stay (see wayFor).
    static constexpr std::uint32_t InternedSeriesCount = 64;
    // The place is the top six bits of the entry's hash.
    static_assert(InternedSeriesCount == 64);
    static std::uint32_t internedPlace(const char* base) { return StringTable::hashOfEntry(base) >> 26; }
    struct InternedSeries
    {
        const char* base = nullptr;
        std::size_t baseLength = 0;
        Series* series = nullptr;
        /// The series' first page of slots, once that exists and the base
        /// was named after (it stays where it is until clear).
        ElementSlot* firstPage = nullptr;
    };
    /// The remembered series of base in either way of its place; null when
    /// neither holds it.
    [[gnu::always_inline]] const InternedSeries* knownInterned(const char* base) const
    {
        const std::uint32_t place = internedPlace(base);
        if (mInterned[place].base == base)
            return &mInterned[place];
        const InternedSeries& second = mInterned[place + InternedSeriesCount];
        return second.base == base ? &second : nullptr;
    }
    /// The way of place (in a table of count places, the second ways after
    /// the first) where a key named now goes, found in the second way or
    /// new: the first, whose key moves to the second. The key named last
    /// and the one named before it stay at hand, an older one goes.
    template <class Entry>
    static Entry& wayFor(Entry* table, std::uint32_t count, std::uint32_t place)
    {
        if (table[place].base)
            std::swap(table[place + count], table[place]);
        return table[place];
    }
    InternedSeries mInterned[2 * InternedSeriesCount];
    /// The series of bases ending where an interned name's digits begin
    /// (see slotForPrefixOfInterned).
    static constexpr std::uint32_t PrefixSeriesCount = 8;
    struct PrefixSeries
    {
        const char* name = nullptr;
        std::size_t baseLength = 0;
        /// The number the name's digits spell, and how many they are.
        std::uint32_t leading = 0;
        std::uint32_t digits = 0;
        Series* series = nullptr;
    };
    PrefixSeries mPrefixes[PrefixSeriesCount];

    /// The rows of two-index bases: by interned base, the series of each
    /// first index below MaxRows (see slotForJoined), the rows of a few
    /// bases at hand. Larger first indexes find their series by the joined
    /// name.
    static constexpr std::uint32_t MaxRows = 4096;
    static constexpr std::uint32_t RowBaseCount = InternedSeriesCount;
    /// A row's series, and its first page of slots once that exists (it
    /// stays where it is until clear): an element of a row read in turn
    /// with other rows is then a load or two away.
    struct Row
    {
        Series* series = nullptr;
        mutable ElementSlot* firstPage = nullptr;
    };
    struct RowsOfBase
    {
        const char* base = nullptr;
        std::vector<Row>* rows = nullptr;
    };
    [[gnu::always_inline]] const Row* knownRow(const char* base, std::uint32_t first) const
    {
        const RowsOfBase* known = &mRows[internedPlace(base)];
        if (known->base != base) [[unlikely]]
        {
            known += RowBaseCount;
            if (known->base != base)
                return nullptr;
        }
        if (!known->rows || first >= known->rows->size())
            return nullptr;
        const Row& row = (*known->rows)[first];
        return row.series ? &row : nullptr;
    }
    /// knownRow of a base whose rows are not at hand: they are put at hand.
    const Row* rowOf(const char* base, std::uint32_t first);
    /// The row remembered for base and first, null when first is too large
    /// to be remembered.
    const Row* rememberRow(const char* base, std::uint32_t first, Series* series);
    /// Puts the rows of base at hand.
    void rememberRowsOf(const char* base, std::vector<Row>* rows);
    /// Two ways of each place, as the interned series have.
    RowsOfBase mRows[2 * RowBaseCount];
    std::unordered_map<const char*, std::vector<Row>> mRowsByBase;

    /// The rows of two-index bases named by text first indexes lately (see
    /// knownElementOfTextRow), by base and the text's bytes as written.
    static constexpr std::uint32_t TextRowCount = 16;
    static constexpr std::size_t TextRowLength = 23;
    struct TextRow
    {
        const char* base = nullptr;
        std::uint8_t length = 0;
        char text[TextRowLength];
        Series* series = nullptr;
    };
    TextRow mTextRows[TextRowCount];
    static std::uint32_t textRowPlace(const char* base, const char* text, std::size_t length)
    {
        const std::uint32_t last = length ? static_cast<unsigned char>(text[length - 1]) : 0;
        const std::uint32_t first = length ? static_cast<unsigned char>(text[0]) : 0;
        return (internedPlace(base) + static_cast<std::uint32_t>(length) * 7 + first * 3 + last) &
               (TextRowCount - 1);
    }

    /// A few bases looked up by their text lately, folded, each with its
    /// series: array elements whose names are built at run time come from
    /// a few arrays at a time.
    static constexpr std::uint32_t RecentBaseCount = 16;
    static constexpr std::size_t RecentBaseLength = 23;
    struct RecentBase
    {
        char folded[RecentBaseLength];
        std::uint8_t length = 0;
        Series* series = nullptr;
    };
    RecentBase mRecent[RecentBaseCount];
    /// seriesOf of a base that is not the recent one at its place (recent,
    /// null for a base too long to be remembered), which it then becomes.
    /// Out of line: the recent bases answer most lookups.
    [[gnu::noinline]] Series* seriesByName(const char* name, std::size_t baseLength, bool create,
                                           RecentBase* recent);

    /// Makes every float page a page of slots.
    void slotsOnly();
    ElementSlot* slotOf(Series& series, std::uint32_t number, bool create)
    {
        const std::uint32_t page = number >> PageBits;
        if (page < series.pages.size() && series.pages[page])
            return &series.pages[page][number & (PageSize - 1)];
        return makeSlot(series, number, create);
    }
    /// slotOf for a number whose page of slots does not exist yet: made
    /// from its float page, if any, or with create.
    ElementSlot* makeSlot(Series& series, std::uint32_t number, bool create);

    /// Bases compare without case; lookups take a view of the name itself.
    struct FoldedHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const;
    };
    struct FoldedEqual
    {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    std::unordered_map<std::string, Series, FoldedHash, FoldedEqual> mSeries;
    std::unique_ptr<KnownName[]> mKnown;
    // The series of the interned base an element selection in code named
    // last: series stay where they are until clear.
    const char* mInternedBase = nullptr;
    std::size_t mInternedBaseLength = 0;
    Series* mInternedSeries = nullptr;
    /// Its first page of slots, once that exists (it stays where it is
    /// until clear).
    ElementSlot* mInternedFirstPage = nullptr;
};

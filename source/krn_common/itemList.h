// ItemList: a named, ordered list of item stacks (inventories, container
// contents, the named lists scripts hand out) and its stream form, which
// character records, saves and the itemlist database files embed.
//
// Contract: a new stack goes to the front; an equal item (same id and
// properties) merges into the first equal stack, saturating at 2^31 - 1.
// loadFromStream checks every count and length against the bytes left and
// leaves the list as it was on failure. Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "qv/items/invItem.h"

class Stream;

class ItemList
{
public:
    /// The size of one item in the stream form (the whole record).
    static constexpr std::uint32_t ItemRecordSize = 136;
    static_assert(sizeof(CInvItem) == ItemRecordSize);

    String mName;
    std::vector<CInvItem> mItems;

    std::size_t size() const { return mItems.size(); }
    CInvItem& operator[](std::size_t index) { return mItems[index]; }
    const CInvItem& operator[](std::size_t index) const { return mItems[index]; }

    void setName(const String& name) { mName = name; }
    const String& getName() const { return mName; }

    /// Appends the entry as it is (readers and fillers that keep an order).
    void add(const CInvItem& item) { mItems.push_back(item); }
    /// Merges into the first equal stack, else inserts at the front. A loaded
    /// bow-like weapon (ranged, not class 6, with a magazine) is stored
    /// unloaded, its ammunition times its count added first, unless
    /// keepLoadedAmmo. A count of 0 or less is refused with a warning and
    /// false.
    bool addInvItem(const CInvItem& item, bool keepLoadedAmmo = false);
    /// Takes the item's count from equal stacks in order, then drops every
    /// stack left at 0.
    void removeInvItem(const CInvItem& item);
    /// Whether an equal stack exists (with checkAmount: whether the first one
    /// holds at least the item's count). A count of 0 or less warns, false.
    bool hasItem(const CInvItem& item, bool checkAmount) const;
    /// The count of the first equal stack, 0 when none.
    std::int32_t getItemCount(const CInvItem& item) const;
    /// Adds (removes) every set entry of the other list in its order.
    void addItems(const ItemList& other);
    void removeItems(const ItemList& other);
    /// Drops every entry equal in id and properties.
    void remove(const CInvItem& item)
    {
        std::erase_if(mItems, [&](const CInvItem& entry) { return entry.sameItem(item); });
    }
    /// Grows with empty items or shrinks to count entries.
    /// New places hold empty items, copied from one: made one by one, each
    /// would be cleared by a string instruction of its own, which costs more.
    void resize(std::size_t count) { mItems.resize(count, CInvItem()); }

    /// The name (when writeName) as a stream text, the entry count (uint32)
    /// and the 136-byte records.
    bool saveToStream(Stream& stream, bool writeName) const;
    /// Replaces the list by one in the stream form; the name is kept when
    /// readName is clear. False, with the list as it was, when the stream is
    /// short or a count exceeds the bytes left.
    [[nodiscard]] bool loadFromStream(Stream& stream, bool readName);

    /// Same name (with case) and the same items in order; counts are not
    /// compared.
    bool operator==(const ItemList& other) const
    {
        return mName == other.mName &&
               std::equal(mItems.begin(), mItems.end(), other.mItems.begin(), other.mItems.end(),
                          [](const CInvItem& a, const CInvItem& b) { return a.sameItem(b); });
    }
};

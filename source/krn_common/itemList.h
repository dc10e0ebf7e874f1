// ItemList: a named list of items (inventories, equipment). Only what the
// character base reads is here so far.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "qv/items/invItem.h"

class ItemList
{
public:
    String mName;
    std::vector<CInvItem> mItems;

    std::size_t size() const { return mItems.size(); }
    CInvItem& operator[](std::size_t index) { return mItems[index]; }
    const CInvItem& operator[](std::size_t index) const { return mItems[index]; }

    void add(const CInvItem& item) { mItems.push_back(item); }
    /// Drops every entry equal in id and properties.
    void remove(const CInvItem& item)
    {
        std::erase_if(mItems, [&](const CInvItem& entry) { return entry.sameItem(item); });
    }
    /// Grows with empty items or shrinks to count entries.
    void resize(std::size_t count) { mItems.resize(count); }

    /// Same name and the same items in order; counts are not compared.
    bool operator==(const ItemList& other) const
    {
        return mName == other.mName &&
               std::equal(mItems.begin(), mItems.end(), other.mItems.begin(), other.mItems.end(),
                          [](const CInvItem& a, const CInvItem& b) { return a.sameItem(b); });
    }
};

// ItemList: a named list of items (inventories, equipment). Only what the
// character base reads is here so far.
#pragma once

#include <algorithm>
#include <climits>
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
    /// Adds the item to an equal stack (same id and properties), else as a
    /// new entry. A count of 0 or less adds nothing and returns false.
    bool addInvItem(const CInvItem& item)
    {
        if (item.count <= 0)
            return false;
        for (CInvItem& entry : mItems)
            if (entry.sameItem(item))
            {
                entry.count = std::int32_t(std::min<std::int64_t>(std::int64_t(entry.count) + item.count, INT32_MAX));
                return true;
            }
        mItems.push_back(item);
        return true;
    }
    /// Takes the item's count from equal stacks in order and drops the
    /// stacks it empties.
    void removeInvItem(const CInvItem& given)
    {
        // A copy: the item may be one of this list's own entries.
        const CInvItem item = given;
        std::int64_t left = item.count;
        for (CInvItem& entry : mItems)
        {
            if (left <= 0)
                break;
            if (!entry.sameItem(item))
                continue;
            const std::int64_t taken = std::min<std::int64_t>(left, entry.count);
            entry.count -= std::int32_t(taken);
            left -= taken;
        }
        std::erase_if(mItems, [&](const CInvItem& entry) { return entry.sameItem(item) && entry.count <= 0; });
    }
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

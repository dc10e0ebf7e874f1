// Item list operations and the list's stream form.
#include "krn_common/itemList.h"

#include <climits>

#include "core/stream/stream.h"
#include "krn_common/gameIO.h"

namespace
{
// Keeps equal stacks merged: addInvItem and removeInvItem do the matching, and addItems and
// removeItems feed them one entry at a time, so whole-list changes follow the same rules as single
// ones. Lookups stop at the first equal stack. The stream pair writes and reads items as raw
// memory records, and loading builds the new content aside before it touches the list.
constexpr std::int32_t WeaponItemType = 1;
constexpr std::int32_t RepeaterWeaponClass = 6;

// Summing in 64 bits keeps the addition from overflowing before the clamp: 2147483000 + 1000 gives
// 2147483647.
std::int32_t saturatedSum(std::int64_t a, std::int64_t b)
{
    return std::int32_t(std::clamp<std::int64_t>(a + b, INT32_MIN, INT32_MAX));
}
} // namespace

bool ItemList::addInvItem(const CInvItem& given, bool keepLoadedAmmo)
{
    if (given.count <= 0)
    {
        CIO::warning("%s", "ItemList::addInvItem() - wrong \"amount\" parameter.");
        return false;
    }
    // A copy: the item may be one of this list's own entries.
    CInvItem item = given;
    if (!keepLoadedAmmo && item.getType() == WeaponItemType && item.isWeaponRanged() &&
        item.getWeaponClass() != RepeaterWeaponClass && item.getMagazineCapacity() > 0)
    {
        CInvItem ammo = item.getLoadedAmmo();
        // Three weapons loaded with 5 rounds each give one stack of 15 rounds. The product of two
        // 32-bit counts can pass 2^31, so it is formed in 64 bits and capped below.
        const std::int64_t total = std::int64_t(ammo.count) * item.count;
        if (total > 0)
        {
            ammo.count = std::int32_t(std::min<std::int64_t>(total, INT32_MAX));
            // Cleared only after getLoadedAmmo has read them; the emptied weapon can then merge
            // with unloaded stacks in the search below.
            for (std::uint32_t p = CInvItem::PropAmmoCount; p <= CInvItem::PropAmmoSharpenBonus; ++p)
                item.properties[p] = 0;
            (void)addInvItem(ammo, false);
        }
    }
    for (CInvItem& entry : mItems)
        if (entry.sameItem(item))
        {
            entry.count = saturatedSum(entry.count, item.count);
            return true;
        }
    mItems.insert(mItems.begin(), item);
    return true;
}

void ItemList::removeInvItem(const CInvItem& given)
{
    const CInvItem item = given;
    std::int64_t remaining = item.count;
    for (CInvItem& entry : mItems)
    {
        // Taking 5 from equal stacks of 3 and 4 leaves 0 and 2. A shortfall is not reported.
        if (remaining <= 0)
            break;
        if (!entry.sameItem(item))
            continue;
        const std::int64_t taken = std::min<std::int64_t>(remaining, entry.count);
        entry.count = std::int32_t(entry.count - taken);
        remaining -= taken;
    }
    // Erasing waits until the loop is done, because it would invalidate the iteration. Stacks of
    // other items standing at 0 go too.
    std::erase_if(mItems, [](const CInvItem& entry) { return entry.count == 0; });
}

bool ItemList::hasItem(const CInvItem& item, bool checkAmount) const
{
    if (item.count <= 0)
    {
        CIO::warning("%s - wrong \"amount\" parameter.", "ItemList::hasItem");
        return false;
    }
    for (const CInvItem& entry : mItems)
        if (entry.sameItem(item))
            return !checkAmount || entry.count >= item.count;
    return false;
}

std::int32_t ItemList::getItemCount(const CInvItem& item) const
{
    for (const CInvItem& entry : mItems)
        if (entry.sameItem(item))
            return entry.count;
    return 0;
}

void ItemList::addItems(const ItemList& other)
{
    // A copy: the other list may be this one.
    const std::vector<CInvItem> items = other.mItems;
    for (const CInvItem& item : items)
        if (item.isSet())
            (void)addInvItem(item, false);
}

void ItemList::removeItems(const ItemList& other)
{
    // When the other list is this one, removeInvItem erases from the vector being walked; the copy
    // keeps the walk valid.
    const std::vector<CInvItem> items = other.mItems;
    for (const CInvItem& item : items)
        if (item.isSet())
            removeInvItem(item);
}

bool ItemList::saveToStream(Stream& stream, bool writeName) const
{
    bool ok = !writeName || stream.writeString(mName);
    ok = ok && stream.write(std::uint32_t(mItems.size()));
    for (const CInvItem& item : mItems)
        ok = ok && stream.write(ItemRecordSize, &item);
    return ok;
}

bool ItemList::loadFromStream(Stream& stream, bool readName)
{
    String name = mName;
    if (readName && !stream.readString(name))
        return false;
    std::uint32_t count = 0;
    if (!stream.read(&count))
        return false;
    const std::uint32_t size = stream.getStreamSize();
    const std::uint32_t position = stream.getPosition();
    const std::uint64_t left = size > position ? size - position : 0;
    // The product needs 64 bits: 31580642 records would wrap to 16 bytes in 32 bits and pass the
    // check. Once it has passed, the 32-bit product in the read below cannot wrap.
    if (std::uint64_t(count) * ItemRecordSize > left)
        return false;
    // The records lie end to end as the items lie in memory: one read.
    std::vector<CInvItem> items(count);
    if (count > 0 && !stream.read(count * ItemRecordSize, items.data()))
        return false;
    mName = name;
    mItems = std::move(items);
    return true;
}

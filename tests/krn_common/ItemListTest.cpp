/*
 * Checks how a list of item stacks merges, splits, counts, compares and streams its entries. Items
 * go in either through addInvItem, which merges equal stacks and puts new ones at the front, or
 * through add, which appends them as they are and so can set up duplicates and zero counts.
 * Splitting a loaded weapon depends on weapon data, so a fixture first fills the item database
 * from a small file built in memory. Captured log lines show that bad counts are reported as well
 * as refused.
 */
#include "krn_common/itemList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "core/stream/memStream.h"
#include "qv/gameSystems.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/items/itemFixtures.h"
#include "support/logCapture.h"

namespace
{
/// Whether a captured line holds the text.
bool itemListLogged(const test::LogCapture& log, const std::string& text)
{
    for (const test::LoggedLine& line : log.lines())
        if (line.text.find(text) != std::string::npos)
            return true;
    return false;
}
constexpr std::uint32_t Arrow = 40;
constexpr std::uint32_t Bow = 41;
constexpr std::uint32_t Crossbow = 42;
constexpr std::uint32_t Sling = 43;

// The metal value lands in one property, which is enough to make two items of the same id unequal.
// The count is passed on unchecked, so tests can build zero and negative stacks.
CInvItem stack(std::uint32_t id, std::int32_t count, std::int32_t metal = 0)
{
    CInvItem item(id, count);
    item.properties[CInvItem::PropMetal] = metal;
    return item;
}

/// The game's managers with a bow (class 5, magazine 1), a crossbow
/// (class 6) and a sling (class 5 without a magazine).
class ItemListWorld : public testing::Test
{
protected:
    // Members are initialised before this body runs, so the game systems already exist when the
    // database is fetched here.
    ItemListWorld()
    {
        auto weapon = [](std::int32_t id, std::int16_t weaponClass, std::int32_t magazine) {
            InvItemInfo info = test::makeItemInfo(id, ItemType::Weapon);
            info.weaponClass = weaponClass;
            info.magazineCapacity = magazine;
            return info;
        };
        const std::string bytes = test::itemsFile({test::makeItemInfo(std::int32_t(Arrow), ItemType::Ammo),
                                                   weapon(Bow, 5, 1), weapon(Crossbow, 6, 1), weapon(Sling, 5, 0)});
        // The stream constructor takes a mutable pointer, hence the cast; the flags open it for
        // reading only.
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
        // Drops the lines logged while loading, so that the tests start from an empty log.
        mLog.clear();
    }

    // The arrow number is per weapon: two bows with 10 arrows each stand for 20 arrows. The
    // ammunition metal is fixed at 2, so the split-off arrows equal stack(Arrow, n, 2) and nothing
    // with another metal.
    static CInvItem loaded(std::uint32_t weapon, std::int32_t count, std::int32_t arrows)
    {
        CInvItem item(weapon, count);
        item.properties[CInvItem::PropAmmoCount] = arrows;
        item.properties[CInvItem::PropAmmoId] = std::int32_t(Arrow);
        item.properties[CInvItem::PropAmmoMetal] = 2;
        return item;
    }

    // Declared before the systems, so it is built first and destroyed last and captures during
    // their whole life.
    test::LogCapture mLog;
    CGameSystems mSystems;
};

TEST_F(ItemListWorld, NewStacksGoToTheFrontAndEqualOnesMerge)
{
    test::LogCapture log;
    ItemList list;
    EXPECT_TRUE(list.addInvItem(stack(5, 1)));
    EXPECT_TRUE(list.addInvItem(stack(6, 1)));
    // Finds the first stack behind the newer id 6 and raises it from 1 to 4 without moving it.
    EXPECT_TRUE(list.addInvItem(stack(5, 3)));
    EXPECT_TRUE(list.addInvItem(stack(5, 4, 1)));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].properties[CInvItem::PropMetal], 1) << "differs in one property: a stack of its own";
    EXPECT_EQ(list[1].id, 6u);
    EXPECT_EQ(list[2].count, 4) << "merged in place";
    EXPECT_FALSE(itemListLogged(log, "wrong"));

    // Zero and negative counts are both refused with a message, and the list keeps its three
    // stacks.
    for (std::int32_t count : {0, -2})
    {
        log.clear();
        EXPECT_FALSE(list.addInvItem(stack(7, count)));
        EXPECT_TRUE(itemListLogged(log, "ItemList::addInvItem() - wrong \"amount\" parameter."));
    }
    EXPECT_EQ(list.size(), 3u);
}

TEST(ItemList, MergesSaturate)
{
    ItemList list;
    // The sum would be nine past the largest 32-bit value; the merged count stops at the limit
    // instead of wrapping to a negative one.
    ASSERT_TRUE(list.addInvItem(stack(5, INT32_MAX - 1)));
    ASSERT_TRUE(list.addInvItem(stack(5, 10)));
    EXPECT_EQ(list[0].count, INT32_MAX);
}

TEST_F(ItemListWorld, LoadedBowSplitsIntoWeaponAndAmmunition)
{
    ItemList list;
    // Metal 2 matches the metal of the loaded arrows. With any other value the arrows would form a
    // third stack.
    list.add(stack(Arrow, 5, 2));
    ASSERT_TRUE(list.addInvItem(loaded(Bow, 2, 10)));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, Bow);
    EXPECT_EQ(list[0].count, 2);
    // The bow must lose its whole ammunition block, not just the count; otherwise it would not
    // merge with bows that were never loaded.
    for (std::uint32_t p = CInvItem::PropAmmoCount; p <= CInvItem::PropAmmoSharpenBonus; ++p)
        EXPECT_EQ(list[0].properties[p], 0) << p;
    EXPECT_EQ(list[1].id, Arrow);
    // 2 bows times 10 arrows give 20, and the 5 already held make 25.
    EXPECT_EQ(list[1].count, 25) << "20 arrows merged with the equal stack";

    ItemList fresh;
    ASSERT_TRUE(fresh.addInvItem(loaded(Bow, 2, 10)));
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0].id, Bow);
    EXPECT_EQ(fresh[1].id, Arrow) << "new ammunition lands just behind the weapon";
    EXPECT_EQ(fresh[1].count, 20);
    // The metal moves from the weapon's ammunition property to the arrow's own metal property.
    EXPECT_EQ(fresh[1].properties[CInvItem::PropMetal], 2);
}

TEST_F(ItemListWorld, WeaponsKeptWhole)
{
    struct Case
    {
        const char* what;
        CInvItem item;
        bool keepLoadedAmmo;
    };
    // Each row breaks exactly one condition for splitting: the weapon class is 6 instead of 5, no
    // arrows are loaded, the caller asks to keep them, or the magazine capacity is 0.
    const Case cases[] = {
        {"crossbow", loaded(Crossbow, 2, 10), false},
        {"unloaded bow", loaded(Bow, 2, 0), false},
        {"kept ammunition", loaded(Bow, 2, 10), true},
        {"no magazine", loaded(Sling, 2, 10), false},
    };
    for (const Case& c : cases)
    {
        ItemList list;
        ASSERT_TRUE(list.addInvItem(c.item, c.keepLoadedAmmo)) << c.what;
        ASSERT_EQ(list.size(), 1u) << c.what;
        // The count on the weapon must be the one passed in, which shows that the arrows were
        // neither dropped nor moved.
        EXPECT_EQ(list[0].properties[CInvItem::PropAmmoCount], c.item.properties[CInvItem::PropAmmoCount]) << c.what;
    }
}

TEST_F(ItemListWorld, AmmunitionProductSaturates)
{
    ItemList list;
    // 2^20 bows with 2^20 arrows each make 2^40 arrows, far beyond 32 bits, so the product has to
    // be limited before it is stored as a count.
    ASSERT_TRUE(list.addInvItem(loaded(Bow, 1 << 20, 1 << 20)));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].count, INT32_MAX);
}

TEST(ItemList, RemovingTakesCountsAndDropsEveryEmptyStack)
{
    ItemList list;
    // Uses add because addInvItem would merge the two stacks of id 5 and refuse the zero count.
    list.add(stack(5, 3));
    list.add(stack(6, 0));
    list.add(stack(5, 4));
    // Taking 5 from stacks of 3 and 4 crosses the stack border and leaves 2 in a single stack.
    list.removeInvItem(stack(5, 5));
    ASSERT_EQ(list.size(), 1u) << "the emptied stack and the stale zero go";
    EXPECT_EQ(list[0].id, 5u);
    EXPECT_EQ(list[0].count, 2);
    list.removeInvItem(stack(5, 10));
    EXPECT_EQ(list.size(), 0u) << "removing more than held empties the stacks";
}

TEST_F(ItemListWorld, HasItemLooksAtTheFirstEqualStack)
{
    test::LogCapture log;
    ItemList list;
    list.add(stack(5, 3));
    list.add(stack(5, 4));
    EXPECT_TRUE(list.hasItem(stack(5, 5), false));
    // The stacks hold 7 together, but only the first one, with 3, is compared with the wanted 5.
    // With false as the second argument the count is not compared at all.
    EXPECT_FALSE(list.hasItem(stack(5, 5), true));
    EXPECT_TRUE(list.hasItem(stack(5, 3), true));
    EXPECT_FALSE(list.hasItem(stack(5, 1, 1), false));
    EXPECT_EQ(list.getItemCount(stack(5, 1)), 3);
    EXPECT_EQ(list.getItemCount(stack(9, 1)), 0);
    // A wanted count of 0 is refused even when counts are to be ignored.
    EXPECT_FALSE(list.hasItem(stack(5, 0), false));
    EXPECT_TRUE(itemListLogged(log, "ItemList::hasItem - wrong \"amount\" parameter."));
}

TEST(ItemList, AddAndRemoveOtherListsSkipEmptyIds)
{
    test::LogCapture log;
    ItemList other;
    other.add(stack(5, 2));
    other.add(CInvItem(CInvItem::EmptyId, 4));
    other.add(CInvItem(0, 4));
    other.add(stack(6, 1));
    ItemList list;
    list.addItems(other);
    ASSERT_EQ(list.size(), 2u);
    // The source is walked from its start and each new stack goes to the front, so id 6, added
    // last, comes first.
    EXPECT_EQ(list[0].id, 6u);
    // The source is also the target here, so the walk must survive changes to the list it reads.
    list.addItems(list);
    EXPECT_EQ(list.getItemCount(stack(5, 1)), 4) << "adding itself doubles";
    list.removeItems(other);
    EXPECT_EQ(list.getItemCount(stack(5, 1)), 2);
    // Doubling made this 2, and removing the other list takes 1.
    EXPECT_EQ(list.getItemCount(stack(6, 1)), 1);
}

TEST(ItemList, EqualityComparesNamesWithCaseAndIgnoresCounts)
{
    ItemList a, b;
    a.setName("Loot");
    b.setName("Loot");
    a.add(stack(5, 1));
    b.add(stack(5, 9));
    EXPECT_TRUE(a == b);
    b.setName("loot");
    EXPECT_FALSE(a == b);
    b.setName("Loot");
    // The names match again at this point, so only the additional stack can make the lists differ.
    b.add(stack(6, 1));
    EXPECT_FALSE(a == b);
}

TEST(ItemList, StreamFormRoundTripsAndRefusesDamage)
{
    ItemList list;
    list.setName("chest");
    list.add(stack(5, 3, 7));
    list.add(stack(6, 1));
    char buffer[1024];
    MemStream out(sizeof(buffer), buffer, false, true);
    ASSERT_TRUE(list.saveToStream(out, true));
    const std::uint32_t size = out.getPosition();
    // A name length byte, the five letters of the name, a 4-byte entry count, then two records of
    // 136 bytes: id, count and 32 properties of 4 bytes each.
    ASSERT_EQ(size, 1 + 5 + 4 + 2 * 136u);

    MemStream in(size, buffer, true, false);
    ItemList read;
    ASSERT_TRUE(read.loadFromStream(in, true));
    // Equality ignores counts, so the next line checks one separately.
    EXPECT_TRUE(read == list);
    EXPECT_EQ(read[0].count, 3);

    // Without the name flag the name is kept; a count beyond the data or a
    // cut record changes nothing.
    ItemList keeps;
    keeps.setName("kept");
    keeps.add(stack(9, 1));
    // The count claims about two billion records while 12 bytes follow it. It has to be refused
    // against the remaining data.
    std::uint32_t huge = 0x7FFFFFFF;
    char damaged[16] = {};
    std::memcpy(damaged, &huge, 4);
    MemStream big(sizeof(damaged), damaged, true, false);
    EXPECT_FALSE(keeps.loadFromStream(big, false));
    // One byte short, so the name and the first record read well and only the second record fails.
    // Name and entries must still be the old ones.
    MemStream cut(size - 1, buffer, true, false);
    EXPECT_FALSE(keeps.loadFromStream(cut, true));
    EXPECT_EQ(keeps.getName(), String("kept"));
    ASSERT_EQ(keeps.size(), 1u);
    EXPECT_EQ(keeps[0].id, 9u);

    // Skips the length byte and the five letters, so the stream starts at the entry count, as the
    // form without a name does. A successful load replaces the old entry rather than adding to it.
    MemStream unnamed(size - 6, buffer + 6, true, false);
    ASSERT_TRUE(keeps.loadFromStream(unnamed, false));
    EXPECT_EQ(keeps.getName(), String("kept"));
    EXPECT_EQ(keeps.size(), 2u);
}
} // namespace

#include <gtest/gtest.h>

#include "krn_common/itemList.h"

namespace
{
CInvItem stack(std::uint32_t id, std::int32_t count, std::int32_t metal = 0)
{
    CInvItem item(id, count);
    item.properties[CInvItem::PropMetal] = metal;
    return item;
}

TEST(ItemList, EqualItemsShareOneStack)
{
    ItemList list;
    EXPECT_TRUE(list.addInvItem(stack(5, 3)));
    EXPECT_TRUE(list.addInvItem(stack(5, 4, 1)));
    EXPECT_TRUE(list.addInvItem(stack(5, 2)));
    EXPECT_FALSE(list.addInvItem(stack(5, 0)));
    EXPECT_FALSE(list.addInvItem(stack(5, -2)));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].count, 5);
    EXPECT_EQ(list[1].count, 4);
}

TEST(ItemList, RemovingTakesCountsAndDropsEmptiedStacks)
{
    ItemList list;
    list.add(stack(5, 2));
    list.add(stack(6, 1));
    list.add(stack(5, 3));
    list.removeInvItem(stack(5, 4));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, 6u);
    EXPECT_EQ(list[1].count, 1);
    list.removeInvItem(stack(5, 0));
    EXPECT_EQ(list.size(), 2u) << "nothing to take";
    list.removeInvItem(stack(6, 10));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 5u);
}
} // namespace

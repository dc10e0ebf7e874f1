/*
 * Checks a growable array whose storage comes in blocks of 16 elements. Size and capacity are
 * separate: shrinking the size keeps the storage, while compact and clear give it back. Element
 * types with destructors are used to show that removal, copying and growth keep object lifetimes
 * right.
 */
#include "core/util/tVector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(Vector, GrowsInBlocksOfSixteen)
{
    Vector<int> v;
    EXPECT_EQ(v.address(), nullptr);
    for (int i = 0; i < 17; ++i)
        v.push_back(i);
    EXPECT_EQ(v.capacity(), 32u);
    for (int i = 17; i < 32; ++i)
        v.push_back(i);
    EXPECT_EQ(v.capacity(), 32u);
    v.push_back(32);
    EXPECT_EQ(v.capacity(), 48u);
    ASSERT_EQ(v.size(), 33u);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(v[i], i);
}

TEST(Vector, ResizeStorageRule)
{
    struct Case
    {
        std::uint32_t newCount;
        std::uint32_t capacity;
    };
    // The rows run in order on the same storage. Counts round up to a multiple of 16, so 100 gives
    // 112, and the final 0 frees the array. The 8 passed below is the element size in bytes.
    const Case cases[] = {{1, 16}, {16, 16}, {17, 32}, {100, 112}, {0, 0}};
    std::uint32_t capacity = 0, count = 0;
    void* array = nullptr;
    for (const Case& c : cases)
    {
        EXPECT_TRUE(resizeVectorStorage(capacity, count, array, c.newCount, 8));
        EXPECT_EQ(capacity, c.capacity) << c.newCount;
        EXPECT_EQ(count, c.newCount);
    }
    EXPECT_EQ(array, nullptr);
}

TEST(Vector, SetSizeZeroThenCompactFrees)
{
    Vector<int> v;
    v.setSize(40);
    EXPECT_EQ(v.capacity(), 48u);
    EXPECT_EQ(v[39], 0);
    v.setSize(3);
    EXPECT_EQ(v.capacity(), 48u);
    v.compact();
    EXPECT_EQ(v.capacity(), 16u);
    v.setSize(0);
    EXPECT_NE(v.address(), nullptr);
    v.compact();
    EXPECT_EQ(v.address(), nullptr);
    EXPECT_EQ(v.capacity(), 0u);
}

TEST(Vector, EraseKeepsOrderEraseFastDoesNot)
{
    Vector<char> v;
    for (char c : {'a', 'b', 'c'})
        v.push_back(c);
    Vector<char> fast = v;
    // The last element fills the gap, so a b c becomes c b without shifting the rest.
    fast.erase_fast(0);
    ASSERT_EQ(fast.size(), 2u);
    EXPECT_EQ(fast[0], 'c');
    EXPECT_EQ(fast[1], 'b');

    v.erase(0);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0], 'b');
    EXPECT_EQ(v[1], 'c');
}

TEST(Vector, InsertMovesElementsUp)
{
    Vector<std::string> v;
    v.push_back("a");
    v.push_back("c");
    v.insert(1, "b");
    // An index equal to the size is valid and appends.
    v.insert(3, "d");
    // The argument refers to an element of the vector itself, so its value must survive the shift
    // that makes room at the front.
    v.insert(0, v[3]);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0], "d");
    EXPECT_EQ(v[1], "a");
    EXPECT_EQ(v[2], "b");
    EXPECT_EQ(v[3], "c");
    EXPECT_EQ(v[4], "d");
}

TEST(Vector, IncrementAndDecrement)
{
    Vector<int> v;
    v.increment(5);
    EXPECT_EQ(v.size(), 5u);
    v.decrement(2);
    EXPECT_EQ(v.size(), 3u);
    // Removing more than is there stops at zero instead of wrapping the unsigned count.
    v.decrement(10);
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.capacity(), 16u);
}

TEST(Vector, ElementsWithDestructorsAreDestroyed)
{
    auto shared = std::make_shared<int>(7);
    {
        Vector<std::shared_ptr<int>> v;
        for (int i = 0; i < 40; ++i)
            v.push_back(shared);
        EXPECT_EQ(shared.use_count(), 41);
        v.erase(0);
        v.erase_fast(0);
        v.decrement(8);
        // 40 elements less 1, 1 and 8 leave 30, plus the local pointer. The copy adds 30 more and
        // gets storage for its own count, 30 rounded up to 32.
        EXPECT_EQ(shared.use_count(), 31);
        Vector<std::shared_ptr<int>> copy;
        copy = v;
        EXPECT_EQ(shared.use_count(), 61);
        EXPECT_EQ(copy.capacity(), 32u);
        v.clear();
        EXPECT_EQ(shared.use_count(), 31);
        EXPECT_EQ(v.address(), nullptr);
    }
    EXPECT_EQ(shared.use_count(), 1);
}

TEST(Vector, PushBackOfOwnElementSurvivesGrowth)
{
    Vector<std::string> v;
    for (int i = 0; i < 16; ++i)
        v.push_back(std::string(40, char('a' + i)));
    // The 17th element forces a new block while the argument still refers to the old one. Strings
    // of 40 characters normally live on the heap, so reading one after its release would be likely
    // to show.
    v.push_back(v[0]);
    EXPECT_EQ(v[16], std::string(40, 'a'));
}

TEST(Vector, MoveLeavesSourceEmpty)
{
    Vector<int> v;
    v.push_back(1);
    Vector<int> moved(std::move(v));
    EXPECT_EQ(moved.size(), 1u);
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.address(), nullptr);
}

/*
 * Checks that a FifoQueue gives items back in the order they were added, whether read through
 * front, by index or by iteration. One test walks through small states by hand, the other compares
 * a long mix of adds and takes with a plain vector.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/util/fifoQueue.h"

namespace
{
// Reads the queue through its iterators, so comparing the result tests iteration separately from
// indexing.
std::vector<std::string> contents(const FifoQueue<std::string>& queue)
{
    return std::vector<std::string>(queue.begin(), queue.end());
}
} // namespace

TEST(FifoQueue, TakesFromTheFrontInTheOrderGiven)
{
    FifoQueue<std::string> queue;
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.size(), 0u);
    for (const char* item : {"a", "b", "c"})
        queue.push_back(item);
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue.front(), "a");
    EXPECT_EQ(queue[2], "c");
    queue.pop_front();
    EXPECT_EQ(contents(queue), (std::vector<std::string>{"b", "c"}));
    // Indexes count from the current front, so after one take index 0 means "b".
    EXPECT_EQ(queue[0], "b");
    queue.push_back("d");
    queue.pop_front();
    queue.pop_front();
    EXPECT_EQ(contents(queue), (std::vector<std::string>{"d"}));
    queue.pop_front();
    EXPECT_TRUE(queue.empty());
    // A queue emptied by takes must accept new items again.
    queue.push_back("e");
    EXPECT_EQ(queue.front(), "e");
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_TRUE(contents(queue).empty());
}

// Taking and adding in turns past the point where the taken part is let go
// keeps every item, in order.
TEST(FifoQueue, KeepsOrderAcrossManyTakesAndAdds)
{
    FifoQueue<std::string> queue;
    std::vector<std::string> expected;
    // The vector never drops items, so taken is the position in it of the queue's front.
    std::size_t next = 0, taken = 0;
    // Each round adds three and takes two, so the queue grows by one. After 200 rounds 600 items
    // were added, 400 taken and 200 remain.
    for (int round = 0; round < 200; ++round)
    {
        for (int i = 0; i < 3; ++i)
        {
            queue.push_back(std::to_string(next));
            expected.push_back(std::to_string(next++));
        }
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_EQ(queue.front(), expected[taken]) << round;
            queue.pop_front();
            ++taken;
        }
        ASSERT_EQ(queue.size(), expected.size() - taken);
        ASSERT_EQ(queue[0], expected[taken]);
        ASSERT_EQ(queue[queue.size() - 1], expected.back());
    }
    EXPECT_EQ(contents(queue), std::vector<std::string>(expected.begin() + std::ptrdiff_t(taken), expected.end()));
}

/*
 * Pushes numbered values at the back of a concurrent queue and pops them at the front, first on
 * one thread, then with several producers, then with several consumers. The values are chosen so
 * that a loss, a repeat or a change of order shows up in simple counters. Pops report through
 * their return value whether they got anything, and the tests read an empty answer differently:
 * while producers run it means try again, and once all values are queued it means the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/threads/lockFreeDeque.h"

TEST(LockFreeDeque, KeepsOrderAndAnswersFalseWhenEmpty)
{
    LockFreeDeque<int> deque;
    int value = -1;
    EXPECT_FALSE(deque.tryPopFront(value));
    EXPECT_TRUE(deque.isEmpty());
    for (int round = 0; round < 3; ++round) // the second and third rounds reuse nodes
    {
        for (int i = 0; i < 2000; ++i)
            ASSERT_TRUE(deque.pushBack(i));
        for (int i = 0; i < 2000; ++i)
        {
            ASSERT_TRUE(deque.tryPopFront(value));
            ASSERT_EQ(value, i);
        }
        EXPECT_FALSE(deque.tryPopFront(value));
        // A failed pop leaves the output as it was, so it still holds the last value of the round.
        EXPECT_EQ(value, 1999);
    }
}

// Four producers and one consumer: nothing lost, nothing twice, and each
// producer's values in its own order.
TEST(LockFreeDeque, ManyProducersLoseAndDuplicateNothing)
{
    constexpr std::uint32_t kProducers = 4;
    constexpr std::uint32_t kPerProducer = 1000000;
    LockFreeDeque<std::uint64_t> deque;
    std::vector<std::thread> producers;
    for (std::uint32_t p = 0; p < kProducers; ++p)
        producers.emplace_back([&deque, p] {
            // The upper half of a value names the producer and the lower half its index: producer
            // 2 at index 5 pushes 0x0000000200000005. A push that answers false is simply
            // repeated.
            for (std::uint32_t i = 0; i < kPerProducer; ++i)
                while (!deque.pushBack((std::uint64_t(p) << 32) | i))
                {
                }
        });

    std::vector<std::uint32_t> nextExpected(kProducers, 0);
    std::uint64_t received = 0;
    bool inOrder = true;
    while (received < std::uint64_t(kProducers) * kPerProducer)
    {
        std::uint64_t value = 0;
        if (!deque.tryPopFront(value))
        {
            // Empty only means that the producers are behind, so the consumer gives up its time
            // slice and tries again.
            std::this_thread::yield();
            continue;
        }
        const std::uint32_t producer = std::uint32_t(value >> 32);
        const std::uint32_t index = std::uint32_t(value);
        // The producer number is tested before it is used as an index, so a damaged value fails
        // the test without reading past nextExpected.
        inOrder = inOrder && producer < kProducers && index == nextExpected[producer];
        if (producer < kProducers)
            ++nextExpected[producer];
        ++received;
    }
    for (std::thread& producer : producers)
        producer.join();
    EXPECT_TRUE(inOrder);
    // The loop stops after exactly 4,000,000 values, so a repeated one would leave another behind
    // in the queue.
    std::uint64_t extra = 0;
    EXPECT_FALSE(deque.tryPopFront(extra));
    for (std::uint32_t p = 0; p < kProducers; ++p)
        EXPECT_EQ(nextExpected[p], kPerProducer);
}

// Two consumers racing for the same values each claim a value once.
TEST(LockFreeDeque, ConsumersClaimEachValueOnce)
{
    constexpr std::uint32_t kCount = 200000;
    LockFreeDeque<std::uint32_t> deque;
    // Everything is queued before the consumers start, which lets them treat a failed pop as the
    // end.
    for (std::uint32_t i = 0; i < kCount; ++i)
        ASSERT_TRUE(deque.pushBack(i));
    std::vector<std::uint8_t> seen(kCount, 0);
    // Each consumer fills its own list, so they share nothing but the deque, and the lists are
    // merged after the joins.
    std::vector<std::uint32_t> taken[2];
    std::vector<std::thread> consumers;
    for (int c = 0; c < 2; ++c)
        consumers.emplace_back([&deque, &taken, c] {
            std::uint32_t value = 0;
            while (deque.tryPopFront(value))
                taken[c].push_back(value);
        });
    for (std::thread& consumer : consumers)
        consumer.join();
    for (const std::vector<std::uint32_t>& values : taken)
        for (std::uint32_t value : values)
            ++seen[value];
    // A count of 0 means a lost value, and 2 means that both consumers got it.
    for (std::uint32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(seen[i], 1u) << i;
}

/*
 * Exercises the counting semaphore: an initial count can be taken at once, and every release lets
 * one acquire through, even across threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/threads/semaphore.h"

TEST(Semaphore, InitialCountIsTakenWithoutWaiting)
{
    Semaphore semaphore(2);
    EXPECT_TRUE(semaphore.acquire());
    EXPECT_TRUE(semaphore.acquire());
    semaphore.release();
    EXPECT_TRUE(semaphore.acquire());
}

TEST(Semaphore, HandsOverBetweenThreads)
{
    // Each worker releases once; the main thread must see every release exactly once.
    Semaphore done(0);
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i)
        workers.emplace_back(
            [&]
            {
                finished.fetch_add(1);
                done.release();
            });
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(done.acquire());
    // Each worker adds before it releases, so eight acquires prove eight adds although no worker
    // has been joined yet.
    EXPECT_EQ(finished.load(), 8);
    for (std::thread& worker : workers)
        worker.join();
}

TEST(Semaphore, WaiterWakesOnRelease)
{
    Semaphore gate(0);
    std::atomic<bool> passed{false};
    std::thread waiter(
        [&]
        {
            gate.acquire();
            passed = true;
        });
    // This may run before the waiter reaches its acquire; the count remembers it, so either order
    // ends.
    gate.release();
    waiter.join();
    EXPECT_TRUE(passed.load());
}

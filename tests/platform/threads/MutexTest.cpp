/*
 * Checks that the mutex excludes other threads, yet lets the thread holding it lock again. A probe
 * from the holding thread would therefore prove nothing, so the tests ask through a helper that
 * starts a second thread, tries without waiting and gives back what it took.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/threads/mutex.h"

namespace
{
// Asks from another thread whether the mutex can be taken right now; releases
// it again when it could.
bool otherThreadCanLock(Mutex& mutex)
{
    bool taken = false;
    std::thread other(
        [&]
        {
            // With false the call returns instead of waiting, so the join below cannot hang while
            // the caller holds the mutex.
            taken = mutex.lock(false);
            if (taken)
                mutex.unlock();
        });
    other.join();
    return taken;
}
} // namespace

TEST(Mutex, BlockingLockReturnsTrue)
{
    Mutex mutex;
    EXPECT_TRUE(mutex.lock(true));
    mutex.unlock();
    EXPECT_TRUE(otherThreadCanLock(mutex));
}

TEST(Mutex, TryLockFailsWhileAnotherThreadHoldsIt)
{
    Mutex mutex;
    ASSERT_TRUE(mutex.lock(true));
    EXPECT_FALSE(otherThreadCanLock(mutex));
    mutex.unlock();
    EXPECT_TRUE(otherThreadCanLock(mutex));
}

TEST(Mutex, HoldingThreadMayLockAgainAndEveryLockNeedsItsUnlock)
{
    Mutex mutex;
    ASSERT_TRUE(mutex.lock(true));
    EXPECT_TRUE(mutex.lock(false));
    EXPECT_TRUE(mutex.lock(true));

    // Three locks are held here, so two and then one remain after the first two unlocks, and the
    // other thread is still refused.
    mutex.unlock();
    EXPECT_FALSE(otherThreadCanLock(mutex));
    mutex.unlock();
    EXPECT_FALSE(otherThreadCanLock(mutex));
    mutex.unlock();
    EXPECT_TRUE(otherThreadCanLock(mutex));
}

TEST(Mutex, SerialisesUpdatesFromSeveralThreads)
{
    Mutex mutex;
    int counter = 0;
    auto work = [&]
    {
        for (int i = 0; i < 10000; ++i)
        {
            mutex.lock(true);
            // A plain int, so two unguarded threads could lose updates and end below 2 * 10000.
            ++counter;
            mutex.unlock();
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 20000);
}

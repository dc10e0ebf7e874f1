// Update lists and the threads that process them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/platformTime.h"
#include "platform/threads/asyncUpdate.h"
#include "platform/threads/semaphore.h"

namespace
{
// Logs its name each poll; answers true for its first `keep` polls.
struct LoggingItem : IPolled
{
    LoggingItem(std::string name, std::vector<std::string>& log, int keep, std::uint32_t sleepMs = 0)
        : mName(std::move(name)), mLog(log), mKeep(keep), mSleepMs(sleepMs)
    {
    }
    bool update() override
    {
        mLog.push_back(mName);
        if (mSleepMs)
            Platform::sleep(mSleepMs);
        return mPolls++ < mKeep;
    }
    std::string mName;
    std::vector<std::string>& mLog;
    int mKeep;
    std::uint32_t mSleepMs;
    std::atomic<int> mPolls{0};
};

// Counts passes; the first pass waits until released.
struct GatedItem : IPolled
{
    bool update() override
    {
        if (passes.fetch_add(1) == 0)
        {
            entered.release();
            proceed.acquire();
        }
        return true;
    }
    std::atomic<int> passes{0};
    Semaphore entered{0};
    Semaphore proceed{0};
};
} // namespace

TEST(AsyncUpdateList, PollsEachItemOnceAndDropsFinishedOnes)
{
    AsyncUpdateListRef list(new AsyncUpdateList);
    list->process(-1); // empty: returns at once

    std::vector<std::string> log;
    LoggingItem a("a", log, 10), b("b", log, 0), c("c", log, 10);
    list->add(&a);
    list->add(&b);
    list->add(&c);
    list->process(-1);
    list->process(-1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "a", "c"}));
    EXPECT_EQ(list->size(), 2u);
}

TEST(AsyncUpdateList, ATimeOutKeepsTheRemainingOrder)
{
    AsyncUpdateListRef list(new AsyncUpdateList);
    std::vector<std::string> log;
    LoggingItem a("a", log, 10, 30), b("b", log, 10), c("c", log, 10);
    list->add(&a);
    list->add(&b);
    list->add(&c);
    list->process(10); // the time runs out during a
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    log.clear();
    list->process(-1);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "a"}));
}

TEST(AsyncUpdateThread, TwoTriggersBeforeWakingGiveOnePass)
{
    AsyncUpdateListRef list(new AsyncUpdateList);
    GatedItem item;
    list->add(&item);
    {
        AsyncUpdateThread thread("test", list.ptr());
        thread.start();
        thread.triggerUpdate();
        item.entered.acquire(); // the first pass is running
        thread.triggerUpdate();
        thread.triggerUpdate();
        item.proceed.release();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (item.passes.load() < 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(item.passes.load(), 2);
        // Destroyed without an explicit stop: it must not hang.
    }
    SUCCEED();
}

TEST(AsyncUpdateThread, APeriodicThreadWakesByItself)
{
    AsyncUpdateListRef list(new AsyncUpdateList);
    std::vector<std::string> log;
    LoggingItem item("p", log, 1000);
    list->add(&item);
    AsyncPeriodicUpdateThread thread("periodic", list.ptr(), 5);
    thread.start();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (item.mPolls < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(item.mPolls, 2);
}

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
        // The old count is compared, so keep = 0 answers false on the very first poll, and keep =
        // 10 answers true for ten polls and false on the eleventh.
        return mPolls++ < mKeep;
    }
    std::string mName;
    // Held by reference, so the log has to outlive the item. It has no lock, so one thread at a
    // time may poll items that share it.
    std::vector<std::string>& mLog;
    int mKeep;
    std::uint32_t mSleepMs;
    // Atomic because APeriodicThreadWakesByItself reads it while the update thread counts.
    std::atomic<int> mPolls{0};
};

// Counts passes; the first pass waits until released.
struct GatedItem : IPolled
{
    bool update() override
    {
        // fetch_add returns the count before the addition, so just the first pass sees 0. It
        // reports through entered that it is running and then blocks until the test releases
        // proceed.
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
    // b answers false at once and leaves after the first pass, so the second pass polls a and c
    // alone. Ten polls are more than a and c get here.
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
    // The 30 ms sleep of a outlasts the 10 ms given to process, so b and c are not reached. They
    // stay ahead of a, which was queued again behind them, and the next pass runs b, c, a.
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

TEST(AsyncUpdateList, AnItemAddedDuringAPassIsPolledInIt)
{
    AsyncUpdateListRef list(new AsyncUpdateList);
    std::vector<std::string> log;
    LoggingItem b("b", log, 10), c("c", log, 10);
    struct Adder : LoggingItem
    {
        using LoggingItem::LoggingItem;
        bool update() override
        {
            // The base update raises mPolls afterwards, so it is 0 during the first poll alone and
            // mAdded is added once. The add happens inside process, on the same thread.
            if (mPolls == 0)
                mList->add(mAdded);
            return LoggingItem::update();
        }
        AsyncUpdateList* mList = nullptr;
        IPolled* mAdded = nullptr;
    } a("a", log, 10);
    a.mList = list.ptr();
    a.mAdded = &b;
    list->add(&a);
    // The pass polls a, which adds b, then polls b, and ends before a gets a second turn.
    list->process(-1); // b comes before a's second turn
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    log.clear();
    list->add(&c);
    list->process(-1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list->size(), 3u);
}

namespace
{
// Fails the test when polled twice at once or after it said it was done.
struct StressItem : IPolled
{
    // An item answers true three times and false on the fourth poll, so a correct run leaves
    // mPolls at exactly 4.
    static constexpr int Keep = 3;
    bool update() override
    {
        // exchange returns the previous value, so true means that another thread is still inside
        // this item's update.
        if (busy.exchange(true))
            overlapped = true;
        const int polls = mPolls.fetch_add(1) + 1;
        if (polls > Keep + 1)
            pastDone = true;
        busy.store(false);
        if (polls == Keep + 1)
        {
            finished->fetch_add(1);
            return false;
        }
        return true;
    }
    std::atomic<bool> busy{false};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> pastDone{false};
    std::atomic<int> mPolls{0};
    std::atomic<int>* finished = nullptr;
};
} // namespace

TEST(AsyncUpdateList, AddersAndOneProcessorLoseAndDoubleNothing)
{
    constexpr int Adders = 4;
    constexpr int PerAdder = 2000;
    AsyncUpdateListRef list(new AsyncUpdateList);
    std::atomic<int> finished{0};
    // The list keeps pointers to these items, so the vector gets its full size up front and is
    // never resized. The atomics make an item impossible to copy, which is why finished is set in
    // a loop.
    std::vector<StressItem> items(Adders * PerAdder);
    for (StressItem& item : items)
        item.finished = &finished;

    std::atomic<bool> addingDone{false};
    std::thread processor([&] {
        // Bounded, so a lost item fails the test instead of hanging it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (finished.load() < Adders * PerAdder && std::chrono::steady_clock::now() < end)
        {
            list->process(-1);
            // addingDone is read before the size: once it is true no add can follow, so an empty
            // list is final. If an item was lost, the loop ends here instead of running until the
            // deadline.
            if (addingDone.load() && list->size() == 0)
                break;
        }
    });
    std::vector<std::thread> adders;
    for (int t = 0; t < Adders; ++t)
        adders.emplace_back([&, t] {
            // Each thread adds its own block of items; thread 1, for example, adds 2000 to 3999.
            for (int i = 0; i < PerAdder; ++i)
                list->add(&items[std::size_t(t * PerAdder + i)]);
        });
    for (std::thread& adder : adders)
        adder.join();
    addingDone = true;
    processor.join();

    EXPECT_EQ(finished.load(), Adders * PerAdder);
    EXPECT_EQ(list->size(), 0u);
    // Both kinds of thread are joined by now, so the items no longer change. An item counts as
    // wrong once, even if several of its checks fail.
    int wrong = 0;
    for (const StressItem& item : items)
        wrong += item.overlapped || item.pastDone || item.mPolls != StressItem::Keep + 1;
    EXPECT_EQ(wrong, 0);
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
        // The first pass is held at proceed, so both triggers arrive while the thread is busy.
        // They must merge into one further pass, giving 2 in total and not 3.
        thread.triggerUpdate();
        thread.triggerUpdate();
        item.proceed.release();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (item.passes.load() < 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The loop above ends as soon as the second pass has begun; the extra wait gives an
        // unwanted third pass time to show up.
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
    // Nothing calls triggerUpdate here, so every pass comes from the thread's own period. It is
    // declared last and therefore destroyed first, while the list, the item and the log still
    // exist.
    AsyncPeriodicUpdateThread thread("periodic", list.ptr(), 5);
    thread.start();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (item.mPolls < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(item.mPolls, 2);
}

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/threads/semaphore.h"
#include "platform/threads/thread.h"

namespace
{
// Gives every test a registry, as the main loop does for the program.
class ThreadTest : public ::testing::Test
{
protected:
    ThreadRegistry mRegistry;
};

// A thread whose run reports that it started and then waits until the test
// lets it go, so the test can look at it while it runs.
class GatedThread : public Thread
{
public:
    ~GatedThread() override { join(); }

    void run(void*) override
    {
        ++mRuns;
        mSeenId = ThreadRegistry::currentThreadId();
        mFoundWhileRunning = ThreadRegistry::get()->findById(mSeenId);
        mStarted.release();
        mProceed.acquire();
    }

    Semaphore mStarted{0};
    Semaphore mProceed{0};
    std::atomic<int> mRuns{0};
    std::atomic<std::uint32_t> mSeenId{0};
    std::atomic<Thread*> mFoundWhileRunning{nullptr};
};

// A run that only ends when asked to stop. It keeps to the Thread part of
// itself once started, because that part is all that is left while the base
// destructor waits for it.
class PollingThread : public Thread
{
public:
    void run(void*) override
    {
        std::atomic<bool>* stopped = mStopped;
        const Thread* self = this;
        mStarted.release();
        while (self->stopRequested.load() == 0)
            std::this_thread::yield();
        *stopped = true;
    }

    Semaphore mStarted{0};
    std::atomic<bool>* mStopped = nullptr;
};

class SelfDeletingThread : public Thread
{
public:
    ~SelfDeletingThread() override { mDeleted->release(); }
    void run(void*) override {}

    Semaphore* mDeleted = nullptr;
};
} // namespace

TEST_F(ThreadTest, NeverStartedThreadIsUnfinishedWithIdZeroAndJoinsAtOnce)
{
    Thread thread;
    EXPECT_TRUE(thread.isUnfinished());
    EXPECT_EQ(thread.getId(), 0u);
    EXPECT_TRUE(thread.join());
    EXPECT_EQ(thread.stopRequested.load(), 0u);
    EXPECT_FALSE(thread.deleteWhenDone);
}

TEST_F(ThreadTest, BaseRunWithoutFunctionDoesNothing)
{
    Thread thread;
    thread.start();
    EXPECT_TRUE(thread.join());
    EXPECT_FALSE(thread.isUnfinished());
    EXPECT_NE(thread.getId(), 0u);
}

TEST_F(ThreadTest, RunningThreadIsListedUnderItsIdAndUnlistedAfterwards)
{
    GatedThread thread;
    thread.start();
    thread.mStarted.acquire();

    EXPECT_TRUE(thread.isUnfinished());
    const std::uint32_t id = thread.getId();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(id, thread.mSeenId.load());
    EXPECT_NE(id, ThreadRegistry::currentThreadId());
    EXPECT_EQ(thread.mFoundWhileRunning.load(), &thread);
    EXPECT_EQ(mRegistry.findById(id), &thread);

    thread.mProceed.release();
    EXPECT_TRUE(thread.join());
    EXPECT_FALSE(thread.isUnfinished());
    EXPECT_EQ(mRegistry.findById(id), nullptr);
    EXPECT_EQ(thread.getId(), id) << "the id of the last run is kept";
}

TEST_F(ThreadTest, SecondStartWaitsForTheFirstRunThenRunsAgain)
{
    GatedThread thread;
    thread.start();
    thread.mStarted.acquire();

    std::atomic<bool> secondStartReturned{false};
    std::thread starter(
        [&]
        {
            thread.start();
            secondStartReturned = true;
        });
    // The second start cannot have begun a run: only one run has counted.
    EXPECT_EQ(thread.mRuns.load(), 1);
    thread.mProceed.release();

    thread.mStarted.acquire();
    starter.join();
    EXPECT_TRUE(secondStartReturned.load());
    EXPECT_EQ(thread.mRuns.load(), 2);
    EXPECT_TRUE(thread.isUnfinished());
    thread.mProceed.release();
    thread.join();
    EXPECT_FALSE(thread.isUnfinished());
}

TEST_F(ThreadTest, DestructorAsksTheRunToStopAndWaitsForIt)
{
    std::atomic<bool> stopped{false};
    {
        PollingThread thread;
        thread.mStopped = &stopped;
        thread.start();
        thread.mStarted.acquire();
    }
    EXPECT_TRUE(stopped.load());
}

TEST_F(ThreadTest, ThreadWithDeleteWhenDoneDeletesItself)
{
    Semaphore deleted(0);
    auto* thread = new SelfDeletingThread;
    thread->mDeleted = &deleted;
    thread->deleteWhenDone = true;
    thread->start();
    deleted.acquire();
}

TEST(ThreadRegistry, ExistsOnlyWhileCreated)
{
    EXPECT_EQ(ThreadRegistry::get(), nullptr);
    {
        ThreadRegistry registry;
        EXPECT_EQ(ThreadRegistry::get(), &registry);
    }
    EXPECT_EQ(ThreadRegistry::get(), nullptr);
}

TEST(ThreadRegistry, IdsCompareByValue)
{
    EXPECT_TRUE(ThreadRegistry::idsEqual(7, 7));
    EXPECT_FALSE(ThreadRegistry::idsEqual(7, 8));
    EXPECT_EQ(ThreadRegistry::currentThreadId(), ThreadRegistry::currentThreadId());
}

// Pools of worker threads that run prioritised units of work, and the one
// main-thread work queue the main loop drains once per frame.
//
// Contract:
// - Any thread may queue work; workers sleep on the pool's semaphore while the
//   queue is empty. Higher priorities run first; equal priorities keep the
//   order they were queued in.
// - Every queued item's priority is re-evaluated (its own priority times its
//   context's accumulated bias) once per update interval while it waits.
// - A cancelled item is released without running; the pool never calls its
//   onCancelled. Items still queued at shutdown are released unrun.
// - shutdown() is called by the owner once no other thread queues work.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/util/str.h"
#include "platform/platformCPU.h"
#include "platform/threads/lockFreePriorityQueue.h"
#include "platform/threads/semaphore.h"
#include "platform/threads/thread.h"
#include "platform/threads/threadSafeRefCount.h"

class ThreadPool
{
public:
    /// A node of the tree that scales the priorities of the items attached to it.
    struct Context
    {
        Context(const char* name, Context* parent, float priorityBias);
        ~Context();
        Context(const Context&) = delete;
        Context& operator=(const Context&) = delete;

        /// The root context "ROOT" with bias 1.0.
        static Context* getRoot();

        /// The own bias times every ancestor's; computed and cached on first use.
        float getAccumulatedPriorityBias();

        const char* name;
        Context* parent = nullptr;
        Context* firstChild = nullptr;
        Context* nextSibling = nullptr;
        float priorityBias = 1.0f;
        /// 0 until computed. Workers taking items compute it at once, each
        /// storing the same product, so it is atomic (relaxed) rather than a
        /// plain float two threads write.
        std::atomic<float> accumulatedPriorityBias{0.0f};

    private:
        void refreshChildren();
    };

    /// The base of all work. Shared through ThreadSafeRef; the last release
    /// deletes it.
    class WorkItem : public ThreadSafeRefCount<WorkItem, DeleteSingle>
    {
    public:
        /// Null means the root context.
        explicit WorkItem(Context* context = nullptr);
        ~WorkItem() override = default;

        /// Called by subclasses themselves when they notice cancellation.
        virtual void onCancelled() {}
        /// The work.
        virtual void execute() = 0;
        virtual bool isCancelled() { return false; }
        /// Higher runs first.
        virtual float getPriority() { return 1.0f; }

        bool hasExecuted() const { return mExecuted.load(std::memory_order_acquire); }
        Context* getContext() const { return mContext; }

        /// Runs execute and marks the item executed.
        void process();

    private:
        Context* mContext;
        std::atomic<bool> mExecuted{false};
    };

    using WorkItemRef = ThreadSafeRef<WorkItem>;

    /// The queue the pools and the main thread take their work from: highest
    /// priority first, equal priorities in queue order, each item's priority
    /// re-evaluated once per update interval (256 ms by default) while it
    /// waits. A taken reference is null when the item was cancelled while it
    /// waited.
    using WorkQueue = UpdatingPriorityQueue<WorkItem, float, QueueOrder::HighestFirst>;

    /// Builds the pool and starts its workers. 0 threads means one per
    /// processor (the larger of the logical and core counts read from
    /// sources), or 2 when the counts cannot be read.
    ThreadPool(const char* name, std::uint32_t numThreads = 0,
               const ProcessorSources& sources = ProcessorSources());
    /// Shuts the pool down when its owner has not.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    /// Queues one item; with $_forceAllMainThread set it runs here and now.
    void queueWorkItem(WorkItem* item);
    /// Returns once the queue is empty (items already taken are not waited for).
    void flushWorkItems();
    /// Stops and deletes the workers (running items finish first) and
    /// releases queued items unrun.
    void shutdown();

    const String& getName() const { return mName; }
    std::uint32_t getNumThreads() const { return mNumThreads.load(); }
    std::uint32_t getNumThreadsAwake() const { return mNumThreadsAwake.load(); }
    std::uint32_t getNumThreadsReady() const { return mNumThreadsReady.load(); }
    std::uint32_t getNumPendingItems() const { return mNumPendingItems.load(); }

    /// The "GLOBAL" pool the main loop's start-up creates; null before and after.
    static ThreadPool* getGlobal();
    /// Set by the main loop's start-up and cleared at its shutdown.
    static void setGlobal(ThreadPool* pool);

    /// The storage of $_forceAllMainThread: runs every item on the thread
    /// that queues it.
    static bool sForceAllMainThread;

    /// The process-wide queue processMainThreadWorkItems drains.
    static WorkQueue& getMainThreadQueue();
    /// Milliseconds processMainThreadWorkItems may spend per frame; 0 runs
    /// at most one item.
    static std::uint32_t sMainThreadTimeBudgetMs;

private:
    class WorkerThread;

    void workerLoop(WorkerThread& worker);

    String mName;
    std::atomic<std::uint32_t> mNumThreads{0};
    std::atomic<std::uint32_t> mNumThreadsAwake{0};
    std::atomic<std::uint32_t> mNumThreadsReady{0};
    std::atomic<std::uint32_t> mNumPendingItems{0};
    std::unique_ptr<Semaphore> mSemaphore;
    std::unique_ptr<WorkQueue> mQueue;
    std::vector<std::unique_ptr<WorkerThread>> mThreads;
};

/// Drains the main-thread work queue for this frame (main loop, main thread).
void processMainThreadWorkItems();

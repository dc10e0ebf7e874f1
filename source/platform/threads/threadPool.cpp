// Worker pools over one shared prioritised queue.
#include "platform/threads/threadPool.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "core/util/wrapOrder.h"
#include "platform/platformTime.h"

namespace
{
// Workers and callers meet at one queue and one semaphore: queueWorkItem() inserts an item and
// then signals once, while workerLoop() runs items until the queue yields none and only then
// waits. Context supplies the factor that scales an item's priority through its chain of parents.
// shutdown() raises the stop flags, wakes the workers and joins them before it frees the queue and
// semaphore they use. Main-thread work goes through a separate static queue, which
// processMainThreadWorkItems() drains under a time budget.
std::atomic<ThreadPool*> gGlobalPool{nullptr};

/// The limit that takes every priority, infinite ones included.
constexpr float AnyPriority = -std::numeric_limits<float>::infinity();
} // namespace

bool ThreadPool::sForceAllMainThread = false;
std::uint32_t ThreadPool::sMainThreadTimeBudgetMs = 0;

// ---- Context ------------------------------------------------------------------

ThreadPool::Context::Context(const char* contextName, Context* parentContext, float bias)
    : name(contextName), parent(parentContext), priorityBias(bias)
{
    if (parent)
    {
        nextSibling = parent->firstChild;
        parent->firstChild = this;
    }
}

// Children keep a plain pointer to this node, so they must be destroyed before it.
ThreadPool::Context::~Context()
{
    if (!parent)
        return;
    // Walking the links rather than the nodes lets the first child and a later sibling be unhooked
    // by the same assignment.
    for (Context** link = &parent->firstChild; *link; link = &(*link)->nextSibling)
    {
        if (*link == this)
        {
            *link = nextSibling;
            break;
        }
    }
}

ThreadPool::Context* ThreadPool::Context::getRoot()
{
    static Context root("ROOT", nullptr, 1.0f);
    return &root;
}

float ThreadPool::Context::getAccumulatedPriorityBias()
{
    float cached = accumulatedPriorityBias.load(std::memory_order_relaxed);
    // 0 doubles as the "not computed" mark, so a chain with a zero bias is multiplied out on each
    // call. Biases of 0.5 here, 2.0 in the parent and 1.0 in the root give 1.0.
    if (cached == 0.0f)
    {
        cached = priorityBias;
        for (Context* ancestor = parent; ancestor; ancestor = ancestor->parent)
            cached *= ancestor->priorityBias;
        accumulatedPriorityBias.store(cached, std::memory_order_relaxed);
        refreshChildren();
    }
    return cached;
}

void ThreadPool::Context::refreshChildren()
{
    for (Context* child = firstChild; child; child = child->nextSibling)
    {
        // Stored before the recursion, because the grandchildren multiply by this value.
        child->accumulatedPriorityBias.store(
            child->priorityBias * accumulatedPriorityBias.load(std::memory_order_relaxed), std::memory_order_relaxed);
        child->refreshChildren();
    }
}

// ---- WorkItem -----------------------------------------------------------------

ThreadPool::WorkItem::WorkItem(Context* context) : mContext(context ? context : Context::getRoot()) {}

void ThreadPool::WorkItem::process()
{
    execute();
    // Pairs with the acquire load in hasExecuted(): a thread that sees true also sees what
    // execute() wrote.
    mExecuted.store(true, std::memory_order_release);
}

// ---- Pool ---------------------------------------------------------------------

class ThreadPool::WorkerThread final : public Thread
{
public:
    WorkerThread(std::uint32_t index, ThreadPool& pool) : mIndex(index), mPool(pool) {}
    // Joins here because run() uses mPool, and the base destructor would wait only after this part
    // of the object is gone.
    ~WorkerThread() override { join(); }

    void run(void*) override { mPool.workerLoop(*this); }

    std::uint32_t getIndex() const { return mIndex; }

private:
    std::uint32_t mIndex;
    ThreadPool& mPool;
};

ThreadPool::ThreadPool(const char* name, std::uint32_t numThreads, const ProcessorSources& sources)
    : mName(name), mSemaphore(std::make_unique<Semaphore>(0)), mQueue(std::make_unique<WorkQueue>())
{
    if (numThreads == 0)
    {
        // The start-up's count of the same folders is not read again.
        const ProcessorInfo& known = Processor::info;
        std::uint32_t logical = known.logicalCount;
        std::uint32_t cores = known.coreCount;
        std::uint32_t packages = known.packageCount;
        if (logical == 0 || known.countedFolder != sources.cpuFolder)
            Processor::countProcessors(logical, cores, packages, sources);
        // With 8 logical processors and 4 cores this gives 8 workers; 2 is used only when both
        // counts are 0.
        numThreads = std::max(logical, cores);
        if (numThreads == 0)
            numThreads = 2;
    }
    // The counters are set before the first start(), since a running worker changes them at once.
    mNumThreads = numThreads;
    mNumThreadsAwake = numThreads;
    mNumThreadsReady = numThreads;
    for (std::uint32_t index = 0; index < numThreads; ++index)
    {
        mThreads.push_back(std::make_unique<WorkerThread>(index, *this));
        mThreads.back()->start();
    }
}

ThreadPool::~ThreadPool()
{
    if (mQueue)
        shutdown();
    if (gGlobalPool == this)
        gGlobalPool = nullptr;
}

void ThreadPool::workerLoop(WorkerThread& worker)
{
    // The flag is read between items, so a stop request never interrupts a running one.
    while (!worker.stopRequested.load())
    {
        mNumThreadsReady.fetch_sub(1);
        // A worker with nothing queued waits without touching the queue,
        // whose first use on a thread allocates there: an idle pool's
        // threads make no heaps of their own.
        const bool queued = mNumPendingItems.load() != 0;
        if (queued)
            mQueue->updatePriorities();

        bool waitForSignal = true;
        WorkItemRef item;
        // At most one item runs per pass, so the stop flag and the priorities are looked at again
        // before the next; cancelled items are skipped within the pass.
        while (queued && mQueue->takeNext(item, AnyPriority))
        {
            if (!item || item->isCancelled())
            {
                item = nullptr;
                mNumPendingItems.fetch_sub(1);
                continue;
            }
            mNumThreadsReady.fetch_add(1);
            item->process();
            mNumPendingItems.fetch_sub(1);
            item = nullptr;
            waitForSignal = false;
            break;
        }

        if (waitForSignal)
        {
            mNumThreadsAwake.fetch_sub(1);
            // The count can exceed the queued items, because a worker that finds work takes it
            // without acquiring. A surplus signal only costs one more empty pass.
            mSemaphore->acquire();
            mNumThreadsAwake.fetch_add(1);
            mNumThreadsReady.fetch_add(1);
        }
    }
    mNumThreads.fetch_sub(1);
}

void ThreadPool::queueWorkItem(WorkItem* item)
{
    if (sForceAllMainThread)
    {
        // Keeps a caller that hands over its only reference from losing the
        // item during the call.
        WorkItemRef keep(item);
        item->process();
        return;
    }
    if (!mQueue)
    {
        // Shut down: the item is released unrun, like the ones left queued.
        WorkItemRef drop(item);
        return;
    }
    // Counted before the insert: a worker could otherwise take the item and decrement first,
    // wrapping the unsigned count below 0. A worker that sees the count too early finds nothing
    // and waits for the release below.
    mNumPendingItems.fetch_add(1);
    mQueue->insert(item->getPriority(), item);
    mSemaphore->release();
}

void ThreadPool::flushWorkItems()
{
    while (!mQueue->isEmpty())
        Platform::sleep(25);
}

void ThreadPool::shutdown()
{
    if (!mQueue)
        return;
    // The flags must be up before the signals, or a woken worker could go back to waiting with its
    // signal used up.
    for (auto& worker : mThreads)
        worker->stopRequested = 1;
    // A worker that has already left its loop is no longer counted and needs no signal; each
    // remaining one uses at most one before it sees its flag.
    const std::uint32_t count = mNumThreads.load();
    for (std::uint32_t i = 0; i < count; ++i)
        mSemaphore->release();
    // Newest first, as the workers were listed.
    for (auto it = mThreads.rbegin(); it != mThreads.rend(); ++it)
        (*it)->join();
    mThreads.clear();
    mNumThreads = 0;
    // Only now, with the workers joined, can nothing in workerLoop() still reach the queue or the
    // semaphore. An empty mQueue also marks the pool as shut down.
    mQueue.reset();
    mSemaphore.reset();
    mName = String();
}

ThreadPool* ThreadPool::getGlobal()
{
    return gGlobalPool.load();
}

void ThreadPool::setGlobal(ThreadPool* pool)
{
    gGlobalPool = pool;
}

ThreadPool::WorkQueue& ThreadPool::getMainThreadQueue()
{
    static WorkQueue queue;
    return queue;
}

void processMainThreadWorkItems()
{
    ThreadPool::WorkQueue& queue = ThreadPool::getMainThreadQueue();
    // The sum may wrap: 0xFFFFFFF0 plus 32 gives 0x10, which a plain >= would take as already
    // passed.
    const std::uint32_t deadline = Platform::getRealMilliseconds() + ThreadPool::sMainThreadTimeBudgetMs;
    for (;;)
    {
        queue.updatePriorities();
        ThreadPool::WorkItemRef item;
        if (!queue.takeNext(item, AnyPriority))
            return;
        if (!item || item->isCancelled())
            continue;
        item->process();
        item = nullptr;
        // Checked after an item has run, so one long item can overrun the budget, and cancelled
        // items do not end the drain.
        if (WrapOrder::isAtOrAfter(Platform::getRealMilliseconds(), deadline))
            return;
    }
}

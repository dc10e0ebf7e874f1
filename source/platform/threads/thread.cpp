// Thread over POSIX threads; the gate semaphore orders the end of a run
// against start, join and destruction.
#include "platform/threads/thread.h"

#include <mutex>
#include <pthread.h>
#include <unistd.h>

#include "platform/threads/semaphore.h"

namespace
{
std::atomic<ThreadRegistry*> gRegistry{nullptr};
} // namespace

// Shared between a Thread object and its native thread.
struct ThreadData
{
    Thread::ThreadRunFunction runFunction = nullptr;
    void* runArgument = nullptr;
    Thread* owner = nullptr;
    // The handle is written by the starting thread and cleared by the ending
    // one, which may get there first; the lock orders the two.
    std::mutex handleLock;
    pthread_t handle{};
    bool hasHandle = false;
    Semaphore gate{1};
    std::atomic<std::uint32_t> threadId{0};
    std::atomic<std::uint32_t> finished{0};
};

namespace
{
void* threadEntry(void* argument)
{
    ThreadData* data = static_cast<ThreadData*>(argument);
    Thread* owner = data->owner;
    data->threadId = ThreadRegistry::currentThreadId();
    if (ThreadRegistry* registry = ThreadRegistry::get())
        registry->add(owner);

    owner->run(data->runArgument);

    if (ThreadRegistry* registry = ThreadRegistry::get())
        registry->remove(owner);
    const bool deleteWhenDone = owner->deleteWhenDone;

    {
        std::lock_guard lock(data->handleLock);
        data->hasHandle = false;
    }
    std::uint32_t expected = 0;
    data->finished.compare_exchange_strong(expected, 1);
    // From here on the object may be destroyed by another thread; touch only
    // the locals.
    data->gate.release();

    if (deleteWhenDone)
        delete owner;
    return nullptr;
}
} // namespace

Thread::Thread() : mData(new ThreadData)
{
    mData->owner = this;
}

Thread::~Thread()
{
    stopRequested = 1;
    // Waited for even when the finished flag is already set: the ending
    // thread sets it just before it releases the gate, and the gate must not
    // be freed under that release.
    mData->gate.acquire();
    mData->gate.release();
    delete mData;
    mData = nullptr;
}

void Thread::run(void* argument)
{
    if (mData->runFunction != nullptr)
        mData->runFunction(argument);
}

void Thread::start()
{
    mData->gate.acquire();
    stopRequested = 0;
    mData->finished = 0;

    std::lock_guard lock(mData->handleLock);
    pthread_t handle{};
    if (pthread_create(&handle, nullptr, threadEntry, mData) != 0)
    {
        // No run will end to open the gate again; do it here so that join
        // and the destructor do not wait forever.
        mData->finished = 1;
        mData->gate.release();
        return;
    }
    pthread_detach(handle);
    mData->handle = handle;
    mData->hasHandle = true;
}

bool Thread::join()
{
    mData->gate.acquire();
    mData->gate.release();
    return true;
}

bool Thread::isUnfinished() const
{
    return mData->finished.load() == 0;
}

std::uint32_t Thread::getId() const
{
    return mData->threadId.load();
}

// ---- ThreadRegistry -----------------------------------------------------------

ThreadRegistry::ThreadRegistry()
{
    // Room for the threads a process makes: a thread lists itself from its
    // own start, where a first allocation would make the C library set up a
    // heap for a thread that may never need one.
    mThreads.reserve(kExpectedThreads);
    gRegistry = this;
}

ThreadRegistry::~ThreadRegistry()
{
    ThreadRegistry* self = this;
    gRegistry.compare_exchange_strong(self, nullptr);
}

ThreadRegistry* ThreadRegistry::get()
{
    return gRegistry.load();
}

void ThreadRegistry::add(Thread* thread)
{
    mMutex.lock(true);
    if (findById(thread->getId()) == nullptr)
        mThreads.push_back(thread);
    mMutex.unlock();
}

void ThreadRegistry::remove(Thread* thread)
{
    mMutex.lock(true);
    const std::uint32_t id = thread->getId();
    for (auto it = mThreads.begin(); it != mThreads.end(); ++it)
    {
        if (idsEqual((*it)->getId(), id))
        {
            mThreads.erase(it);
            break;
        }
    }
    mMutex.unlock();
}

Thread* ThreadRegistry::findById(std::uint32_t id)
{
    Thread* found = nullptr;
    mMutex.lock(true);
    for (auto it = mThreads.rbegin(); it != mThreads.rend(); ++it)
    {
        if (idsEqual((*it)->getId(), id))
        {
            found = *it;
            break;
        }
    }
    mMutex.unlock();
    return found;
}

std::uint32_t ThreadRegistry::currentThreadId()
{
    return static_cast<std::uint32_t>(gettid());
}

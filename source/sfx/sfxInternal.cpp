// The sound update list, update thread slot, retired buffers and stream
// pool.
#include "sfx/sfxInternal.h"

#include "sfx/sfxBuffer.h"

#include <atomic>

namespace
{
std::atomic<ThreadPool*> gSFXThreadPool{nullptr};
} // namespace

AsyncUpdateList* SFXInternal::getUpdateList()
{
    // The static reference keeps the list alive, so callers may use the raw pointer without
    // counting it.
    static ThreadSafeRef<AsyncUpdateList> sList(new AsyncUpdateList);
    return sList.ptr();
}

ThreadSafeRef<AsyncUpdateThread>& SFXInternal::updateThread()
{
    static ThreadSafeRef<AsyncUpdateThread> sThread;
    return sThread;
}

bool SFXInternal::wakeUpdateThread()
{
    // The local copy holds a count: if the main thread empties the slot after the null test, the
    // thread object still exists for triggerUpdate.
    const ThreadSafeRef<AsyncUpdateThread> thread = updateThread();
    if (thread.isNull())
        return false;
    thread->triggerUpdate();
    return true;
}

LockFreeDeque<SFXBuffer*>& SFXInternal::retiredBuffers()
{
    static LockFreeDeque<SFXBuffer*> sRetired;
    return sRetired;
}

void SFXInternal::deleteRetiredBuffers()
{
    SFXBuffer* buffer = nullptr;
    while (retiredBuffers().tryPopFront(buffer))
        delete buffer;
}

ThreadPool* SFXInternal::getThreadPool()
{
    // Loaded once, so the test and the result use the same pointer even if setThreadPool runs in
    // between.
    ThreadPool* pool = gSFXThreadPool.load();
    return pool ? pool : ThreadPool::getGlobal();
}

void SFXInternal::setThreadPool(ThreadPool* pool)
{
    gSFXThreadPool.store(pool);
}

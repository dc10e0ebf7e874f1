// Objects polled repeatedly off the main thread: an update thread sleeps
// until triggered (or, periodic, until its period passes) and then polls
// every object on its list once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "core/util/str.h"
#include "platform/threads/lockFreeDeque.h"
#include "platform/threads/thread.h"
#include "platform/threads/threadSafeRefCount.h"

/// One object an update thread polls.
class IPolled
{
public:
    virtual ~IPolled() = default;
    /// True to be polled again, false when done.
    virtual bool update() = 0;
};

/// The objects an update thread polls, in order; it does not own them. Any
/// thread may add while the update thread processes; nothing takes a lock.
///
/// The objects sit in a lock-free queue with counted links and a recycled node
/// pool (an object is claimed by moving the queue's head past its node), plus a
/// one-object front slot. Only processing ever puts an object at the front,
/// and only the one it took last, so a slot serves where a full double-ended
/// list would need back links, taken flags and reference counts on every node;
/// here a node holds only the object and its counted next link. The slot is
/// read before the queue, so the object in it comes first.
class AsyncUpdateList : public ThreadSafeRefCount<AsyncUpdateList, DeleteSingle>
{
public:
    ~AsyncUpdateList() override = default;

    /// Polls each object at most once, in order; the ones that stay keep their
    /// order. With a time-out (ms, -1 none) it stops after the object during
    /// which the time ran out; the rest come first next time.
    virtual void process(std::int32_t timeOutMs = -1);
    /// Appends an object.
    virtual void add(IPolled* item);

    std::uint32_t size();

private:
    bool takeFront(IPolled*& item);
    void pushFront(IPolled* item);

    bool pushBack(IPolled* item);

    std::atomic<IPolled*> mFront{nullptr};
    LockFreeDeque<IPolled*> mItems;
    std::atomic<std::uint32_t> mCount{0};
};

using AsyncUpdateListRef = ThreadSafeRef<AsyncUpdateList>;

/// A thread that processes its list each time it is triggered. The caller
/// starts it; destroying it stops it.
class AsyncUpdateThread : public Thread, public ThreadSafeRefCount<AsyncUpdateThread, DeleteSingle>
{
public:
    AsyncUpdateThread(const char* name, AsyncUpdateList* list);
    /// Sets the stop request and wakes the thread itself, then waits for it.
    ~AsyncUpdateThread() override;

    void run(void* argument = nullptr) override;
    /// Waits until triggered.
    virtual void waitForUpdate();
    /// Wakes the thread; triggers before it wakes merge into one pass.
    virtual void triggerUpdate();

    const String& getName() const { return mName; }

protected:
    /// Waits for a trigger, or until deadline when one is given; consumes the trigger.
    void waitForEvent(const std::chrono::steady_clock::time_point* deadline);

    /// Stops and waits for the run; subclass destructors call it first.
    void stopAndJoin();

private:
    String mName;
    std::mutex mEventMutex;
    std::condition_variable mEventCondition;
    bool mSignalled = false;
    AsyncUpdateListRef mList;
};

/// An update thread also woken every period.
class AsyncPeriodicUpdateThread : public AsyncUpdateThread
{
public:
    AsyncPeriodicUpdateThread(const char* name, AsyncUpdateList* list, std::uint32_t periodMs);
    ~AsyncPeriodicUpdateThread() override;

    void waitForUpdate() override;

private:
    std::chrono::milliseconds mPeriod;
    std::chrono::steady_clock::time_point mNextTick;
};

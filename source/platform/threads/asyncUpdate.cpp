// Update threads and their lists.
#include "platform/threads/asyncUpdate.h"

#include "core/util/wrapOrder.h"
#include "platform/platformTime.h"

// ---- AsyncUpdateList -----------------------------------------------------------

bool AsyncUpdateList::takeFront(IPolled*& item)
{
    item = mFront.exchange(nullptr);
    if (!item && !mItems.tryPopFront(item))
        return false;
    mCount.fetch_sub(1);
    return true;
}

void AsyncUpdateList::pushFront(IPolled* item)
{
    // The slot is empty unless another thread processes at the same time;
    // then the object goes to the back rather than being lost.
    IPolled* empty = nullptr;
    mCount.fetch_add(1);
    if (!mFront.compare_exchange_strong(empty, item) && !mItems.pushBack(item))
        mCount.fetch_sub(1);
}

bool AsyncUpdateList::pushBack(IPolled* item)
{
    // Counted first, so that the count never goes below zero while a taker
    // already has the object.
    mCount.fetch_add(1);
    if (mItems.pushBack(item))
        return true;
    mCount.fetch_sub(1);
    return false;
}

void AsyncUpdateList::add(IPolled* item)
{
    (void)pushBack(item); // fails only when no node can be had
}

std::uint32_t AsyncUpdateList::size()
{
    return mCount.load();
}

void AsyncUpdateList::process(std::int32_t timeOutMs)
{
    const std::uint32_t end = Platform::getRealMilliseconds() + static_cast<std::uint32_t>(timeOutMs);
    IPolled* first = nullptr;
    IPolled* item = nullptr;
    while (takeFront(item))
    {
        if (item == first)
        {
            pushFront(item); // every object has been polled once
            return;
        }
        if (item->update())
        {
            if (!pushBack(item))
            {
                pushFront(item); // no node to be had: keep it where it was
                return;
            }
            if (!first)
                first = item;
        }
        if (timeOutMs != -1 && WrapOrder::isAtOrAfter(Platform::getRealMilliseconds(), end))
            return;
    }
}

// ---- AsyncUpdateThread ---------------------------------------------------------

AsyncUpdateThread::AsyncUpdateThread(const char* name, AsyncUpdateList* list) : mName(name), mList(list) {}

AsyncUpdateThread::~AsyncUpdateThread()
{
    stopAndJoin();
}

void AsyncUpdateThread::stopAndJoin()
{
    // An owner that forgot to stop and wake the thread must not hang here.
    stopRequested = 1;
    triggerUpdate();
    join();
}

void AsyncUpdateThread::run(void*)
{
    while (!stopRequested.load())
    {
        waitForUpdate();
        if (stopRequested.load())
            break;
        mList->process(-1);
    }
}

void AsyncUpdateThread::waitForUpdate()
{
    waitForEvent(nullptr);
}

void AsyncUpdateThread::triggerUpdate()
{
    {
        std::lock_guard lock(mEventMutex);
        mSignalled = true;
    }
    mEventCondition.notify_one();
}

void AsyncUpdateThread::waitForEvent(const std::chrono::steady_clock::time_point* deadline)
{
    std::unique_lock lock(mEventMutex);
    if (deadline)
        mEventCondition.wait_until(lock, *deadline, [this] { return mSignalled; });
    else
        mEventCondition.wait(lock, [this] { return mSignalled; });
    mSignalled = false;
}

// ---- AsyncPeriodicUpdateThread -------------------------------------------------

AsyncPeriodicUpdateThread::AsyncPeriodicUpdateThread(const char* name, AsyncUpdateList* list,
                                                     std::uint32_t periodMs)
    // A period of 0 would never move the next tick past the present (the
    // wait below steps it on by whole periods): it is taken as 1 ms.
    : AsyncUpdateThread(name, list), mPeriod(periodMs == 0 ? 1 : periodMs),
      mNextTick(std::chrono::steady_clock::now() + mPeriod)
{
}

AsyncPeriodicUpdateThread::~AsyncPeriodicUpdateThread()
{
    // The run reads this object's timer; it must be over before that goes.
    stopAndJoin();
}

void AsyncPeriodicUpdateThread::waitForUpdate()
{
    const auto deadline = mNextTick;
    waitForEvent(&deadline);
    const auto now = std::chrono::steady_clock::now();
    while (mNextTick <= now)
        mNextTick += mPeriod;
}

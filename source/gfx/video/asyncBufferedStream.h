// Streams that keep a few elements read ahead from a slower source by work
// items of a thread pool, so the main thread only ever takes what is ready.
//
// Contract:
// - At most one request is in flight: an arrival asks for the next element
//   while fewer than the maximum wait, and a read that frees a place in a
//   full buffer asks again. Elements therefore arrive in request order.
// - read never waits; it hands out what is ready (possibly nothing).
// - After stop() an arrival asks for nothing more; a read of a full buffer
//   still does (the chain had stopped there, not because of stop()).
// - The stream is shared through ThreadSafeRef: the owner and every queued
//   read item hold a reference, so it lives until the last one lets go.
//   Elements still buffered then are discarded, not deleted: an element type
//   that owns memory drains the buffer in its own destructor.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "core/stream/ioInterfaces.h"
#include "platform/threads/lockFreeDeque.h"
#include "platform/threads/threadPool.h"
#include "platform/threads/threadSafeRefCount.h"

template <class T, class Source>
class AsyncBufferedInputStream : public IInputStreamFilter<T, Source>,
                                 public IInputStream<T>,
                                 public ThreadSafeRefCount<AsyncBufferedInputStream<T, Source>>
{
public:
    static constexpr std::uint32_t UnknownSize = 0xFFFFFFFFu;
    static constexpr std::uint32_t DefaultMaxBufferedElements = 6;

    /// A null pool means the global one.
    AsyncBufferedInputStream(const Source& source,
                             std::uint32_t maxBufferedElements = DefaultMaxBufferedElements,
                             bool looping = false, ThreadPool* pool = nullptr,
                             ThreadPool::Context* context = nullptr)
        : mSource(source), mLooping(looping), mRemainingSourceElements(sourceSize(source)),
          mMaxBufferedElements(maxBufferedElements), mThreadPool(pool ? pool : ThreadPool::getGlobal()),
          mThreadContext(context ? context : ThreadPool::Context::getRoot())
    {
    }

    const Source& getSourceStream() const override { return mSource; }

    /// Starts the chain of requests.
    void start() { requestNext(); }
    /// Arrivals from now on ask for nothing more. Never undone.
    void stop() { mStopped = true; }
    bool isStopped() const { return mStopped; }
    bool isLooping() const { return mLooping; }
    std::uint32_t getNumBufferedElements() const { return mNumBufferedElements.load(); }
    std::uint32_t getMaxBufferedElements() const { return mMaxBufferedElements; }
    ThreadPool* getThreadPool() const { return mThreadPool; }
    ThreadPool::Context* getThreadContext() const { return mThreadContext; }

    std::uint32_t read(T* buffer, std::uint32_t count) override
    {
        std::uint32_t taken = 0;
        while (taken < count && mBufferedElements.tryPopFront(buffer[taken]))
            ++taken;
        if (taken == 0)
            return 0;
        const std::uint32_t before = mNumBufferedElements.fetch_sub(taken);
        // A full buffer had ended the chain of requests: restart it.
        if (before == mMaxBufferedElements)
            requestNext();
        return taken;
    }

    /// Asks the source for one more element; it arrives through onArrival.
    virtual void requestNext() = 0;

    /// Called from any thread with each element the source produced.
    virtual void onArrival(const T& element)
    {
        mBufferedElements.pushBack(element);
        const std::uint32_t before = mNumBufferedElements.fetch_add(1);
        if (!mStopped && before + 1 < mMaxBufferedElements)
            requestNext();
    }

protected:
    Source mSource;
    bool mLooping;
    std::atomic<bool> mStopped{false};
    /// Elements the source still has. Plain: changed only by whichever
    /// thread requests, and requests come one at a time.
    std::uint32_t mRemainingSourceElements;
    std::atomic<std::uint32_t> mNumBufferedElements{0};
    std::uint32_t mMaxBufferedElements;
    LockFreeDeque<T> mBufferedElements;
    ThreadPool* mThreadPool;
    ThreadPool::Context* mThreadContext;

protected:
    /// The source's size when it tells one; a source of unknown size counts
    /// as endless here and ends by reading nothing.
    static std::uint32_t sourceSize(const Source& source)
    {
        if constexpr (std::is_pointer_v<Source>)
        {
            if (auto* sizeable = dynamic_cast<ISizeable<std::uint32_t>*>(source))
                return sizeable->getSize();
        }
        return UnknownSize;
    }
};

/// Reads through one work item per request. ReadItem is constructed with the
/// stream and, when it runs, reads one element from the source and hands it
/// to onArrival.
template <class T, class Source, class ReadItem>
class AsyncSingleBufferedInputStream : public AsyncBufferedInputStream<T, Source>
{
    using Parent = AsyncBufferedInputStream<T, Source>;

public:
    using Parent::Parent;

    void requestNext() override
    {
        if (this->mRemainingSourceElements == 0)
        {
            if (!this->mLooping)
                return;
            // A looping stream starts its source over; one that cannot be
            // started over ends the chain instead.
            IResettable* resettable = resettableSource();
            if (!resettable)
                return;
            resettable->reset();
            this->mRemainingSourceElements = Parent::sourceSize(this->mSource);
            if (this->mRemainingSourceElements == 0)
                return;
        }
        if (this->mRemainingSourceElements != Parent::UnknownSize)
            --this->mRemainingSourceElements;
        if (!this->mThreadPool)
            return;
        this->mThreadPool->queueWorkItem(newReadItem());
    }

protected:
    virtual ThreadPool::WorkItem* newReadItem() { return new ReadItem(this); }

private:
    IResettable* resettableSource()
    {
        if constexpr (std::is_pointer_v<Source>)
            return dynamic_cast<IResettable*>(this->mSource);
        else
            return nullptr;
    }
};

// Hands timed elements (video frames) to a consumer when there is room for
// them, dropping those whose time has already passed.
//
// Contract: main thread only. Times are milliseconds of the clock.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "core/stream/ioInterfaces.h"

template <class T>
class FramePlaybackQueue
{
public:
    /// Passed as the start: the element follows right after the last one.
    static constexpr float Continue = std::numeric_limits<float>::max();

    FramePlaybackQueue(std::uint32_t capacity, IPositionable<std::uint32_t>* clock,
                       IOutputStream<T>* consumer, bool dropLate = true, float endLimit = 0.0f)
        : mDropLate(dropLate), mEndLimit(endLimit), mCapacity(capacity ? capacity : 1), mRing(mCapacity),
          mClock(clock), mConsumer(consumer)
    {
    }

    /// True while the queue can take an element now.
    bool needsElement()
    {
        const float now = float(mClock->getPosition());
        if (mEndLimit != 0.0f && now >= mEndLimit && (mDropLate || mLastEndTime >= mEndLimit))
            return false;
        while (mCount == mCapacity && mRing[mReadIndex].end <= now)
        {
            mReadIndex = (mReadIndex + 1) % mCapacity;
            --mCount;
        }
        return mCount < mCapacity;
    }

    /// True when the element went to the consumer; false when it was dropped
    /// as late (its end is still taken as the last end time).
    bool submit(const T& element, float duration, float start = Continue)
    {
        if (start == Continue)
            start = mLastEndTime;
        const float end = start + duration;
        if (mDropLate && end <= float(mClock->getPosition()))
        {
            mLastEndTime = end;
            return false;
        }
        if (mCount == mCapacity) // a caller that did not ask first: the oldest span goes
        {
            mReadIndex = (mReadIndex + 1) % mCapacity;
            --mCount;
        }
        mRing[mWriteIndex] = {start, end};
        mWriteIndex = (mWriteIndex + 1) % mCapacity;
        ++mCount;
        mConsumer->write(&element, 1);
        mLastEndTime = end;
        return true;
    }

    float getLastEndTime() const { return mLastEndTime; }
    std::uint32_t getCount() const { return mCount; }

private:
    struct Span
    {
        float start = 0.0f;
        float end = 0.0f;
    };

    bool mDropLate;
    float mEndLimit;
    float mLastEndTime = 0.0f;
    std::uint32_t mCapacity;
    std::uint32_t mCount = 0;
    std::uint32_t mReadIndex = 0;
    std::uint32_t mWriteIndex = 0;
    std::vector<Span> mRing;
    IPositionable<std::uint32_t>* mClock;
    IOutputStream<T>* mConsumer;
};

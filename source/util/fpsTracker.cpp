// The frame-rate tracker and its script function.
#include "util/fpsTracker.h"

#include <chrono>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "core/util/str.h"
#include "platform/platformTime.h"

namespace
{
// A steady clock does not jump when the system time is changed, so frame times taken from it are
// never negative.
const std::chrono::steady_clock::time_point gProgramStart = std::chrono::steady_clock::now();

double programSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - gProgramStart).count();
}

double simulationSeconds()
{
    return Platform::getVirtualMilliseconds() / 1000.0;
}

void publishRate(const char* name, float frameTime)
{
    // No frame measured yet reads as 0 rather than infinity.
    const double rate = frameTime > 0.0f ? 1.0 / frameTime : 0.0;
    Con::setVariableText(name, String::format("%4.1f", rate).c_str());
}
} // namespace

FPSTracker& FPSTracker::get()
{
    static FPSTracker instance;
    return instance;
}

FPSTracker::FPSTracker()
{
    // Null clocks select the defaults. The constructor must go through here, because reset already
    // calls the real clock and an empty std::function throws when called.
    setClocks(nullptr, nullptr);
}

void FPSTracker::setClocks(Clock real, Clock virtualTime)
{
    mRealClock = real ? std::move(real) : Clock(&programSeconds);
    mVirtualClock = virtualTime ? std::move(virtualTime) : Clock(&simulationSeconds);
    reset();
}

void FPSTracker::reset()
{
    mRealLast = 0.0;
    mRealFrame = 0.0f;
    // The extremes start at opposite ends so that the first comparison replaces them: any usual
    // smoothed frame lies between 0.000001 and 1 second.
    mMaxFrame = 0.000001f;
    mMinFrame = 1.0f;
    mVirtualLast = 0.0;
    mVirtualFrame = 0.0f;
    mFrames = 0.0f;
    mNextPublish = mRealClock() + PublishInterval;
}

void FPSTracker::update()
{
    const double now = mRealClock();
    const double virtualNow = mVirtualClock();
    mFrames += 1.0f;

    // The first update after a reset has no earlier time to measure from; it only records the
    // clocks.
    if (mFrames > 1.0f)
    {
        // With a smoothed time of 0.020 s and a new frame of 0.030 s this gives 0.0021 + 0.0186 =
        // 0.0207 s, so a single slow frame barely shows.
        mRealFrame =
            NewFrameWeight * static_cast<float>(now - mRealLast) + (1.0f - NewFrameWeight) * mRealFrame;
        mVirtualFrame = NewFrameWeight * static_cast<float>(virtualNow - mVirtualLast) +
                        (1.0f - NewFrameWeight) * mVirtualFrame;
        if (mFrames > 10.0f)
        {
            if (mRealFrame > mMaxFrame)
                mMaxFrame = mRealFrame;
            if (mRealFrame < mMinFrame)
                mMinFrame = mRealFrame;
        }
    }
    mRealLast = now;
    mVirtualLast = virtualNow;

    const double late = now - mNextPublish;
    if (late > 0.5)
    {
        publish();
        mNextPublish = late > PublishInterval ? now + PublishInterval : mNextPublish + PublishInterval;
    }
}

void FPSTracker::publish() const
{
    publishRate("$fps::real", mRealFrame);
    // Rates are the inverse of times: the longest frame gives the lowest rate. A longest frame of
    // 0.05 s is published as 20.0.
    publishRate("$fps::realMin", mMaxFrame);
    publishRate("$fps::realMax", mMinFrame);
    publishRate("$fps::virtual", mVirtualFrame);
}

namespace
{
void scriptResetFPSTracker()
{
    FPSTracker::get().reset();
}
} // namespace

ENGINE_SCRIPT_FUNCTION0(resetFPSTracker, scriptResetFPSTracker, "void resetFPSTracker()",
                        "()@brief Reset FPS stats (fps::)\n\n@ingroup Game");

// Smoothed frame times in real and in virtual (simulation) time, with the
// slowest and fastest smoothed frame seen, published as frame rates in the
// script variables $fps::real, $fps::realMin, $fps::realMax and
// $fps::virtual a few times per second.
//
// Contract: update runs once per main-loop step. Real time counts from
// program start in double precision, so frame times stay exact however long
// the machine or the program has been running. Main thread only.
#pragma once

#include <functional>

class FPSTracker
{
public:
    /// Seconds; tests inject their own.
    using Clock = std::function<double()>;

    static constexpr float PublishInterval = 0.25f;
    /// Weight of the newest frame time in the smoothed one.
    static constexpr float NewFrameWeight = 0.07f;

    /// The process-wide tracker.
    static FPSTracker& get();

    FPSTracker();

    void reset();
    void update();

    /// Null restores the program clock (real) or the simulation clock (virtual).
    void setClocks(Clock real, Clock virtualTime);

    float getRealFrame() const { return mRealFrame; }
    float getVirtualFrame() const { return mVirtualFrame; }
    float getMaxFrame() const { return mMaxFrame; }
    float getMinFrame() const { return mMinFrame; }
    float getFrames() const { return mFrames; }
    double getNextPublish() const { return mNextPublish; }

private:
    void publish() const;

    double mRealLast = 0.0;
    float mRealFrame = 0.0f;
    float mMaxFrame = 0.000001f;
    float mMinFrame = 1.0f;
    double mVirtualLast = 0.0;
    float mVirtualFrame = 0.0f;
    double mNextPublish = 0.0;
    float mFrames = 0.0f;
    Clock mRealClock;
    Clock mVirtualClock;
};

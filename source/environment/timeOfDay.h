// TimeOfDay: a level's day and night. It keeps the time of day as a
// fraction of a day, advances it every 32 ms tick, turns it into the sun's
// azimuth and elevation and, on client copies, hands those to every sun and
// sky through sunMovedSignal. The server copy raises script events when the
// sun passes angles script registered, and can animate the time towards a
// target angle.
//
// Contract: main thread only. Times and rates that are not finite are
// refused wherever they come in (fields, methods, ghost updates); a
// truncated update changes nothing it did not read whole.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "core/util/tSignal.h"
#include "scene/sceneObject.h"

/// One angle at which script wants to hear from the time of day.
struct TimeOfDayEvent
{
    /// Degrees on the scale of the cycle angle, 0 .. 360.
    float angle = 0.0f;
    String identifier;
};

class TimeOfDay : public SceneObject
{
    using Parent = SceneObject;

public:
    enum TimeOfDayMasks : std::uint32_t
    {
        CycleMask = 1u << 4,
        AnimationMask = 1u << 5,
    };

    /// The length of one tick of the process lists, in seconds.
    static constexpr float TickSeconds = 0.032f;

    TimeOfDay();
    ~TimeOfDay() override;

    static ConcreteClassRep<TimeOfDay> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void processTick(const Move* move) override;

    /// Raised by client copies after every recomputation of the angles with
    /// the object and its time. Listeners read getAzimuth and getElevation.
    static Signal<void(TimeOfDay*, float)> sunMovedSignal;

    /// Stores a finite time, brought into 0 .. 1 by whole days, recomputes
    /// the angles, fires the events passed and marks the cycle for sending.
    void setTimeOfDay(float time);
    void setPlay(bool play);
    /// Values not above zero are ignored.
    void setDayLength(float seconds);
    /// Moves the time to the whole-degree angle elevation (0 .. 360) at
    /// degreesPerSecond, forward through 360 when the target lies behind.
    void animate(float elevation, float degreesPerSecond);
    /// Keeps the events in ascending order of angle; an elevation that is
    /// not a number is refused.
    void addTimeOfDayEvent(float elevation, const String& identifier);
    /// Recomputes the angles from the time; a client copy then raises
    /// sunMovedSignal.
    void updateSunAngles();

    float getTime() const { return mTime; }
    /// Radians.
    float getAzimuth() const { return mSunAzimuth; }
    float getElevation() const { return mSunElevation; }
    float getCycleAngle() const { return mCycleAngle; }
    bool isAnimating() const { return mAnimating; }
    const std::vector<TimeOfDayEvent>& getEvents() const { return mTimeEvents; }

    float mAxisTilt = 23.44f;
    float mDayLength = 120.0f;
    float mStartTime = 0.5f;
    float mTime = 0.0f;
    bool mPlay = true;
    float mAzimuthOverride = 1.0f;
    float mDayScale = 1.0f;
    float mNightScale = 1.5f;

private:
    static bool setTimeField(void* object, const char* index, const char* data);
    static bool setPlayField(void* object, const char* index, const char* data);
    static bool setDayLengthField(void* object, const char* index, const char* data);

    void fireCrossedEvents();
    void raiseTimeEvent(const TimeOfDayEvent& event);
    void onGhostAlwaysDone() { updateSunAngles(); }

    float mCycleAngle = 0.0f;
    float mPrevCycleAngle = 0.0f;
    float mSunAzimuth = 0.0f;
    float mSunElevation = 0.0f;
    float mAnimateTarget = 0.0f;
    float mAnimateRate = 0.0f;
    bool mAnimating = false;
    /// The running animation started beyond its target and has yet to pass 360.
    bool mAnimateWrapPending = false;
    std::vector<TimeOfDayEvent> mTimeEvents;
};

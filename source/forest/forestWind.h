// ForestWind: the gust model of one wind emitter. Each tick it may draw a
// gust and a yaw change and eases its direction toward a target; the wind
// manager reads strength and direction.
//
// Contract: main thread only; owned by its emitter. The random source is
// seeded from the seed source at construction (the monotonic millisecond
// tick + 1 unless a test replaced it).
#pragma once

#include <cstdint>

#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "math/mRandom.h"

class ForestWindEmitter;

class ForestWind
{
public:
    using SeedSource = std::uint32_t (*)();

    explicit ForestWind(ForestWindEmitter* emitter);
    virtual ~ForestWind();
    ForestWind(const ForestWind&) = delete;
    ForestWind& operator=(const ForestWind&) = delete;

    /// Nothing changes when both equal the current values.
    void setStrengthAndDirection(float strength, const Point3F& direction);
    float getStrength() const { return mStrength; }
    const Point3F& getDirection() const { return mDirection; }
    Point3F getTarget() const { return Point3F(mTarget.x, mTarget.y, 0.0f); }
    /// One tick at the simulation time now (milliseconds).
    void processTick(float now);

    /// Replaces the seed of winds made from now on; null restores the clock.
    static void setSeedSource(SeedSource source);

private:
    float mStrength = 0.0f;
    Point3F mDirection{1.0f, 0.0f, 0.0f};
    float mNextGustTime = 0.0f;
    float mNextYawTime = 0.0f;
    float mYaw = 0.0f;
    float mBlend = 0.0f;
    Point2F mTarget{0.0f, 0.0f};
    ForestWindEmitter* mEmitter;
    MRandomLCG mRandom;
};

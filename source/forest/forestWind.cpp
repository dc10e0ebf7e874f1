// The gust model: gusts, yaw changes and the easing toward the target.
#include "forest/forestWind.h"

#include <algorithm>
#include <cmath>

#include "forest/forestWindEmitter.h"
#include "platform/platformTime.h"

namespace
{
std::uint32_t forestClockSeed()
{
    return Platform::getRealMilliseconds() + 1;
}

ForestWind::SeedSource gForestWindSeed = &forestClockSeed;

constexpr float kForestPi = 3.1415927f;
constexpr float kForestTwoPi = 6.2831855f;
} // namespace

// The seed is read once, here, so replacing the source later leaves existing winds on their own
// sequence. The emitter is kept as a plain pointer and must outlive the wind, since processTick
// reads its settings through it.
ForestWind::ForestWind(ForestWindEmitter* emitter)
    : mEmitter(emitter), mRandom(std::int32_t(gForestWindSeed()))
{
}

ForestWind::~ForestWind() = default;

void ForestWind::setSeedSource(SeedSource source)
{
    gForestWindSeed = source ? source : &forestClockSeed;
}

void ForestWind::setStrengthAndDirection(float strength, const Point3F& direction)
{
    if (strength == mStrength && direction == mDirection)
        return;
    mStrength = strength;
    mDirection = direction;
}

// Draws come from one random sequence, so adding, removing or reordering them changes the results
// for a given seed. Times are in milliseconds while the emitter's frequencies are in seconds,
// hence the factors of 1000.
void ForestWind::processTick(float now)
{
    const ForestWindEmitter& e = *mEmitter;
    const Point3F& d = e.getWindDirection();
    Point2F gust(0.0f, 0.0f);
    if (now > mNextGustTime)
    {
        float turbulence = 0.0f;
        if (now + e.turbulenceFrequency * 1000.0f > mNextGustTime)
            turbulence = mRandom.nextFloat() * e.turbulenceStrength;
        mNextGustTime = now + e.gustFrequency * 1000.0f;
        const float wobble = mRandom.nextFloat() * e.gustWobbleStrength;
        const float g = wobble + mRandom.nextFloat() * e.gustStrength;
        gust = Point2F(g * d.x + turbulence * d.x, g * d.y + turbulence * d.y);
    }
    if (now > mNextYawTime)
    {
        mNextYawTime = now + e.gustYawFrequency * 1000.0f;
        const float wobble = mRandom.nextFloat() * e.gustWobbleStrength;
        float angle = wobble + mRandom.nextFloat() * e.gustYawAngle;
        // A second draw picks the side, so the yaw can go either way.
        if (mRandom.nextFloat() <= 0.5f)
            angle = -angle;
        mYaw = angle * kForestPi / 180.0f;
        if (mYaw > kForestTwoPi)
            mYaw -= kForestTwoPi;
        else if (mYaw < -kForestTwoPi)
            mYaw += kForestTwoPi;
        const float c = std::cos(mYaw);
        const float s = std::sin(mYaw);
        // The target is turned, not the direction itself; the direction follows through the easing
        // below. A target still at zero stays zero.
        mTarget = Point2F(mTarget.x * c - mTarget.y * s, mTarget.x * s + mTarget.y * c);
    }
    if ((mTarget.x != 0.0f || mTarget.y != 0.0f) && mBlend < 1.0f)
    {
        // The weight grows by 0.032 a tick: 0.032, 0.064 and so on, clamped to 1 on the 32nd tick,
        // when the direction equals the target exactly. The next tick then falls through to choose
        // a new target.
        mBlend = std::clamp(mBlend + 0.032f, 0.0f, 1.0f);
        mDirection = mDirection * (1.0f - mBlend) + Point3F(mTarget.x, mTarget.y, 0.0f) * mBlend;
        return;
    }
    // Reached while there is no target yet or once the easing is complete. The new target is the
    // horizontal direction at length 1 plus this tick's gust, if one was drawn.
    mBlend = 0.0f;
    Point2F flat(mDirection.x, mDirection.y);
    const double length = std::sqrt(double(flat.x) * flat.x + double(flat.y) * flat.y);
    // A nearly vertical or zero direction keeps its small horizontal part rather than being
    // divided by a length close to zero.
    if (length > 1e-4)
        flat = Point2F(float(flat.x / length), float(flat.y / length));
    mTarget = Point2F(flat.x + gust.x, flat.y + gust.y);
}

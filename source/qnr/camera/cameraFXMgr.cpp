// The process-wide camera effects manager.
#include "qnr/camera/cameraFXMgr.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "math/mRandom.h"

// A held shake outlives its duration, so the manager keeps it until the flag is taken back or the
// list is cleared.
bool CameraShake::isExpired() const
{
    return !mHeldAtFullAmplitude && CameraFX::isExpired();
}

void CameraShake::fadeAmplitude()
{
    if (mHeldAtFullAmplitude)
    {
        mAmplitude = mStartAmplitude;
        return;
    }
    // A shake without a duration has already run its course (no division
    // by zero reaches the view).
    const float p = mDuration > 0.0f ? std::min(1.0f, mElapsed / mDuration) : 1.0f;
    // With the default falloff of 10, half way through p is 0.5, k is 6 and the fade is 1/36; at
    // the end k is 11 and the fade 1/121, small but not zero.
    const float k = 1.0f + p * mFalloff;
    const float fade = 1.0f / (k * k);
    mAmplitude = Point3F(mStartAmplitude.x * fade, mStartAmplitude.y * fade, mStartAmplitude.z * fade);
}

void CameraShake::update(float dt)
{
    mElapsed += dt;
    // The fade comes first because the offsets below are scaled by mAmplitude, which it sets for
    // the new elapsed time.
    fadeAmplitude();

    Point3F offset;
    for (int axis = 0; axis < 3; ++axis)
    {
        // The phase is added to the time, so it counts in seconds: at frequency 2 a phase of 0.25
        // shifts the wave by half a cycle.
        const double angle = 2.0 * std::numbers::pi * double(mFrequency[axis]) *
                             (double(mElapsed) + double(mPhaseOffset[axis]));
        offset[axis] = float(double(mAmplitude[axis]) * std::sin(angle));
    }
    // Ten degrees of rotation per unit of offset.
    constexpr float kRadiansPerUnit = 10.0f * std::numbers::pi_v<float> / 180.0f;
    mTransform.set(
        Point3F(offset.x * kRadiansPerUnit, offset.y * kRadiansPerUnit, offset.z * kRadiansPerUnit));
    mTransform.setPosition(offset);
}

void CameraShake::randomizePhase()
{
    // Two named draws fix which one goes to y and which to z; as call arguments their order would
    // be unspecified.
    const float r1 = globalRandom.nextFloat();
    const float r2 = globalRandom.nextFloat();
    mPhaseOffset = Point3F(0.0f, r1, r2);
}

CameraEffectsManager& CameraEffectsManager::get()
{
    static CameraEffectsManager manager;
    return manager;
}

void CameraEffectsManager::addEffect(CameraFX* effect)
{
    if (effect)
        mEffects.push_back(effect);
}

void CameraEffectsManager::clear()
{
    for (CameraFX* effect : mEffects)
        delete effect;
    mEffects.clear();
}

void CameraEffectsManager::update(float dt)
{
    // Starting from the identity keeps one frame's shake out of the next. Effects are then
    // multiplied in list order, which matters where they rotate.
    mCombinedTransform.identity();
    for (auto it = mEffects.begin(); it != mEffects.end();)
    {
        CameraFX* effect = *it;
        effect->update(dt);
        mCombinedTransform.mul(effect->getTransform());
        if (effect->isExpired())
        {
            delete effect;
            it = mEffects.erase(it);
        }
        else
            ++it;
    }
}

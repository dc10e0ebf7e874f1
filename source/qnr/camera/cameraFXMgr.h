// Camera effects: short-lived transforms laid over the view of whatever
// camera the player looks through, kept by one process-wide manager on the
// client that the client process list advances once a frame.
//
// Contract: the manager owns the effects added to it and deletes each once
// it has expired (after its last frame's contribution). Main thread only.
#pragma once

#include <list>

#include "math/mMatrix.h"
#include "math/mPoint3.h"

class CameraFX
{
public:
    virtual ~CameraFX() = default;
    virtual bool isExpired() const { return mElapsed >= mDuration; }
    /// Advances the effect by dt seconds.
    virtual void update(float dt) { mElapsed += dt; }
    const MatrixF& getTransform() const { return mTransform; }

protected:
    MatrixF mTransform{true};
    float mElapsed = 0.0f;
    float mDuration = 1.0f;
};

/// A per-axis sine oscillation of the view, both as an offset and as a
/// rotation of ten degrees per unit of offset, whose amplitude fades with
/// time: amplitude = start / (1 + p x falloff)^2 at the part p of the
/// duration that has passed.
class CameraShake : public CameraFX
{
public:
    CameraShake() = default;
    bool isExpired() const override;
    void update(float dt) override;

    /// Amplitude = start amplitude x the fade factor of the elapsed time.
    void fadeAmplitude();
    /// Phase offsets (0, r1, r2) from two draws of the global generator.
    void randomizePhase();

    void setDuration(float seconds) { mDuration = seconds; }
    void setFrequency(const Point3F& frequency) { mFrequency = frequency; }
    void setAmplitude(const Point3F& amplitude) { mStartAmplitude = amplitude; }
    void setFalloff(float falloff) { mFalloff = falloff; }
    void setHeldAtFullAmplitude(bool held) { mHeldAtFullAmplitude = held; }
    void setPhaseOffset(const Point3F& phase) { mPhaseOffset = phase; }
    const Point3F& getAmplitude() const { return mAmplitude; }
    const Point3F& getPhaseOffset() const { return mPhaseOffset; }

private:
    Point3F mFrequency{0.0f, 0.0f, 0.0f};
    Point3F mStartAmplitude{0.0f, 0.0f, 0.0f};
    Point3F mAmplitude{0.0f, 0.0f, 0.0f};
    Point3F mPhaseOffset{0.0f, 0.0f, 0.0f};
    float mFalloff = 10.0f;
    bool mHeldAtFullAmplitude = false;
};

class CameraEffectsManager
{
public:
    CameraEffectsManager() = default;
    ~CameraEffectsManager() { clear(); }
    CameraEffectsManager(const CameraEffectsManager&) = delete;
    CameraEffectsManager& operator=(const CameraEffectsManager&) = delete;

    /// The process's manager.
    static CameraEffectsManager& get();

    /// Takes ownership.
    void addEffect(CameraFX* effect);
    /// Deletes every effect; the combined transform stays as it was.
    void clear();
    /// Recomputes the combined transform and retires the expired effects.
    void update(float dt);
    const MatrixF& combinedTransform() const { return mCombinedTransform; }
    std::size_t getEffectCount() const { return mEffects.size(); }
    /// The effects, oldest first; the manager keeps owning them.
    const std::list<CameraFX*>& getEffects() const { return mEffects; }

private:
    MatrixF mCombinedTransform{true};
    std::list<CameraFX*> mEffects;
};

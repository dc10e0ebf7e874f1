// Camera effects: short-lived transforms laid over the view of whatever
// camera the player looks through, kept by one process-wide manager on the
// client that the client process list advances once a frame.
//
// Contract: the manager owns the effects added to it and deletes each once
// it has expired (after its last frame's contribution). Main thread only.
#pragma once

#include <list>

#include "math/mMatrix.h"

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

private:
    MatrixF mCombinedTransform{true};
    std::list<CameraFX*> mEffects;
};

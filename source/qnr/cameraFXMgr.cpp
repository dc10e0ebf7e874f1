// The process-wide camera effects manager.
#include "qnr/cameraFXMgr.h"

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

// Rebuilds the product from identity, in the order the effects were added. An effect that expires
// in this call is still multiplied in before it is deleted.
void CameraEffectsManager::update(float dt)
{
    mCombinedTransform.identity();
    for (auto it = mEffects.begin(); it != mEffects.end();)
    {
        CameraFX* effect = *it;
        effect->update(dt);
        mCombinedTransform.mul(effect->getTransform());
        if (effect->isExpired())
        {
            delete effect;
            // erase returns the following element, so the iterator advances here or in the else
            // branch, not both.
            it = mEffects.erase(it);
        }
        else
            ++it;
    }
}

// The sound system's shared state.
#include "sfx/sfxSystem.h"

SFXSystem& SFXSystem::get()
{
    static SFXSystem system;
    return system;
}

SFXSystem::SFXSystem()
{
    reset();
}

void SFXSystem::reset()
{
    mListeners.assign(1, MatrixF(true));
    mDistanceModel = SFXDistanceModelLinear;
    mRolloffFactor = 1.0f;
}

const MatrixF& SFXSystem::getListenerTransform(std::uint32_t index) const
{
    return mListeners[index < mListeners.size() ? index : 0];
}

void SFXSystem::setListenerTransform(const MatrixF& transform, std::uint32_t index)
{
    if (index >= mListeners.size())
        mListeners.resize(index + 1, MatrixF(true));
    mListeners[index] = transform;
}

// SFXSystem: the sound system's shared state that sources read while they
// compute their levels - the listeners, the distance model and rolloff
// factor - and the source counts published as $SFX::numSources and
// $SFX::numSounds.
//
// Contract: main thread only. There is always exactly one listener at
// least; its translation is the position sources are heard from.
#pragma once

#include <cstdint>
#include <vector>

#include "math/mMatrix.h"
#include "sfx/sfxCommon.h"

class SFXSystem
{
public:
    static SFXSystem& get();

    const MatrixF& getListenerTransform(std::uint32_t index = 0) const;
    void setListenerTransform(const MatrixF& transform, std::uint32_t index = 0);
    std::uint32_t getNumListeners() const { return static_cast<std::uint32_t>(mListeners.size()); }

    SFXDistanceModel getDistanceModel() const { return mDistanceModel; }
    void setDistanceModel(SFXDistanceModel model) { mDistanceModel = model; }
    float getRolloffFactor() const { return mRolloffFactor; }
    void setRolloffFactor(float factor) { mRolloffFactor = factor; }

    /// Back to one identity listener, Linear, rolloff 1.
    void reset();

    std::int32_t statNumSources = 0;
    std::int32_t statNumSounds = 0;

private:
    SFXSystem();
    std::vector<MatrixF> mListeners;
    SFXDistanceModel mDistanceModel = SFXDistanceModelLinear;
    float mRolloffFactor = 1.0f;
};

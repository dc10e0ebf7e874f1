// TargetBinEffect: the post effect that reads a target bin's texture, found
// by its name on demand (again while there is none) and held weakly. Its
// "skip" field tells it whether the bin drew anything this frame.
//
// Contract: main thread only.
#pragma once

#include "console/sim/simObject.h"
#include "postFx/postEffect.h"

class TargetBinEffect
{
public:
    explicit TargetBinEffect(const char* name) : mName(name) {}
    /// The object of the name while it is a PostEffect, or null.
    PostEffect* find();
    bool isEnabled();
    /// Nothing without the effect.
    void setSkip(bool skip);
    void release() { mEffect = nullptr; }

private:
    const char* mName;
    SimObjectPtr<PostEffect> mEffect;
};

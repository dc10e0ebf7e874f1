// Script objects that describe render states for custom materials and
// post-effects: GFXSamplerStateData is one sampler stage, GFXStateBlockData
// a whole state-block description whose stages name sampler objects.
//
// Contract: main thread only. A state-block object copies the sampler
// objects its samplerStates name when it is added, once; later changes to
// those objects do not reach it.
#pragma once

#include "console/sim/simObject.h"
#include "console/sim/simObjectRef.h"
#include "gfx/gfxStateBlock.h"

class GFXSamplerStateData : public SimObject
{
public:
    static ConcreteClassRep<GFXSamplerStateData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    const GFXSamplerStateSpec& getState() const { return mState; }
    void setSamplerState(GFXSamplerStateSpec& out) const { out = mState; }

private:
    GFXSamplerStateSpec mState;
};

class GFXStateBlockData : public SimObject
{
public:
    static ConcreteClassRep<GFXStateBlockData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// Copies the named samplers into the description; always succeeds.
    bool onAdd() override;

    const GFXStateBlockSpec& getState() const { return mState; }

private:
    GFXStateBlockSpec mState;
    SimObjectRef mSamplerStates[GFXStateBlockSpec::SamplerCount];
};

extern std::int32_t TypeGFXSamplerStateDataRef;
extern std::int32_t TypeGFXStateBlockDataRef;

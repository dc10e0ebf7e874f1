// SFXEnvironment: the datablock describing a reverb environment (room size
// and diffusion, levels, decay, reflections, late reverberation, echo,
// modulation, air absorption). Ambiences name one; the device renders it.
//
// Contract: main thread only. Values are clamped at preload and after
// editing, not at registration; the network form is the 29 words raw.
#pragma once

#include <cstdint>

#include "console/sim/dataBlock.h"
#include "sfx/sfxCommon.h"

class SFXEnvironment : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    static ConcreteClassRep<SFXEnvironment> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// Joins "SFXEnvironmentSet".
    bool onAdd() override;
    void inspectPostApply() override;
    void packData(BitStream* stream) override;
    /// A stream that runs short leaves the rest of the block as it was.
    void unpackData(BitStream* stream) override;
    bool preload(bool server, String& errorText) override;

    const SFXReverbSettings& getReverb() const { return mReverb; }

    SFXReverbSettings mReverb;
};

/// Console type of an environment by name or id, held weakly.
extern std::int32_t TypeSFXEnvironmentName;
/// Console type of a reference to an environment by name or id.
extern std::int32_t TypeSFXEnvironmentRef;

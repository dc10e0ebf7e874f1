// The light bin of the advanced (deferred) lighting, registered as
// "AL_LightBinMgr" while that lighting is active. So far only what the
// shader generator reads: whether light maps go into the light buffer
// during the pre-pass, in which case lit surfaces take the light colour
// alone.
//
// Contract: main thread only.
#pragma once

#include "console/sim/simObject.h"

class AdvancedLightBinManager : public SimObject
{
public:
    /// The registered light bin, or null while the advanced lighting is off.
    static AdvancedLightBinManager* find();

    bool lightmapsInLightBuffer = false;
};

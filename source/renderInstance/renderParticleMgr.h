// RenderParticleMgr: the bin of the particle systems ("ParticleSystem").
// Other bins hand it single particle instances to draw in their own order
// (the translucent bin interleaves particles with translucent meshes). The
// bin does not draw particle systems itself yet: drawInstance is the hook
// through which such bins reach it.
//
// Contract: main thread only.
#pragma once

#include "renderInstance/renderBinManager.h"

class RenderParticleMgr : public RenderBinManager
{
    using Parent = RenderBinManager;

public:
    /// Type "ParticleSystem", orders 1 and 1.
    RenderParticleMgr();

    /// Draws one particle instance now, with the device state as the caller
    /// left it. Draws nothing so far.
    virtual void drawInstance(ParticleRenderInst* inst, SceneRenderState* state);
};

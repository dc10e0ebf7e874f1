// The particle bin's hook for drawing single instances.
#include "renderInstance/renderParticleMgr.h"

RenderParticleMgr::RenderParticleMgr() : RenderBinManager(RenderPassManager::RIT_ParticleSystem, 1.0f, 1.0f)
{
}

void RenderParticleMgr::drawInstance(ParticleRenderInst*, SceneRenderState*) {}

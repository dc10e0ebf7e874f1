// RenderTranslucentMgr: the bin of everything blended over the opaque
// scene - translucent meshes, objects drawing their translucent parts
// through a delegate, and particles. Elements are sorted back to front by
// the bits of their squared distance; runs of consecutive meshes that can
// share a material pass are drawn inside one pass (or one instanced draw);
// particles go to the pass's particle bin so that they interleave with the
// other translucent surfaces.
//
// Contract: main thread only. An empty bin touches no device state. The
// particle bin is not owned; it is looked up in the render pass and held
// weakly, so a particle bin deleted meanwhile is looked up again.
#pragma once

#include "console/sim/simObject.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderParticleMgr.h"

class RenderTranslucentMgr : public RenderBinManager
{
    using Parent = RenderBinManager;

public:
    static ConcreteClassRep<RenderTranslucentMgr> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Type "Translucent" with "ObjectTranslucent" and "Particle", orders 1
    /// and 1.
    RenderTranslucentMgr();
    ~RenderTranslucentMgr() override;

    /// Takes only instances marked for translucent sorting, and meshes only
    /// when their material is translucent; the key is the distance's bits.
    void addElement(RenderInst* inst) override;
    void render(SceneRenderState* state) override;
    /// The base's values without light map, back-buffer texture and scene
    /// cubemap, which translucent surfaces never sample.
    void setupSceneData(GeometryRenderInst* inst, MaterialSceneData& data) override;

    /// The particle bin found by the last render, or null.
    RenderParticleMgr* getParticleBin() const { return mParticleBin; }

private:
    /// The first bin of the pass whose type is "ParticleSystem" and that can
    /// draw single particles, or null.
    RenderParticleMgr* findParticleBin() const;

    SimObjectPtr<RenderParticleMgr> mParticleBin;
};

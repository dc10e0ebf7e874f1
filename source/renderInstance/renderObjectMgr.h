// RenderObjectMgr: the bin of scene objects that draw themselves. It keeps
// their delegate instances in sorted order and calls each delegate with the
// state and its override material; it sets no device state of its own.
//
// Contract: main thread only. Instances with an unbound delegate are
// skipped; the override material is not owned.
#pragma once

#include "renderInstance/renderBinManager.h"

class RenderObjectMgr : public RenderBinManager
{
    using Parent = RenderBinManager;

public:
    static ConcreteClassRep<RenderObjectMgr> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Type "Object", orders 1 and 1.
    RenderObjectMgr();
    RenderObjectMgr(const RenderInstType& type, float renderOrder, float processAddOrder);

    void render(SceneRenderState* state) override;
    /// Handed to every delegate; null clears it.
    virtual void setOverrideMaterial(BaseMatInstance* overrideMaterial)
    {
        mOverrideMaterial = overrideMaterial;
    }
    BaseMatInstance* getOverrideMaterial() const { return mOverrideMaterial; }

protected:
    BaseMatInstance* mOverrideMaterial = nullptr;
};

// ForcedMaterialMeshMgr: a mesh bin that draws every mesh it receives with
// one material of its own (script field "material") instead of the
// instance's. Kept for older scripts; the program's own rendering does not
// use it.
//
// Contract: main thread only. Without a material the bin draws nothing; the
// instance built from the material is rebuilt after every write of
// "material".
#pragma once

#include <memory>

#include "console/sim/simObject.h"
#include "renderInstance/renderMeshMgr.h"

#include "materials/material.h"

class ForcedMaterialMeshMgr : public RenderMeshMgr
{
    using Parent = RenderMeshMgr;

public:
    static ConcreteClassRep<ForcedMaterialMeshMgr> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    ForcedMaterialMeshMgr();
    ~ForcedMaterialMeshMgr() override;

    void render(SceneRenderState* state) override;

    /// The material (none for null); the built instance is dropped.
    void setMaterial(Material* material);
    Material* getMaterial() const { return mForcedMaterial; }
    BaseMatInstance* getForcedInstance() const { return mForcedMatInst.get(); }

private:
    static bool setMaterialField(void* object, const char* index, const char* data);
    static const char* getMaterialField(void* object, const char* data);

    std::unique_ptr<BaseMatInstance> mForcedMatInst;
    SimObjectPtr<Material> mForcedMaterial;
    /// What the field's type reads: always null, the getter answers.
    Material* mMaterialFieldStorage = nullptr;
};

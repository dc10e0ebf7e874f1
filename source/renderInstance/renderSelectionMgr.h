// RenderSelectionMgr: the render bin of the selected-objects pass. It
// gathers the mesh instances flagged as selected into the "#selection"
// offscreen target, which the "SelectionPostFx" effect turns into the
// highlights on screen. A material instance carries at most one selection
// variant, kept in a hook of the kind "Selection".
//
// Contract: main thread only. So far the bin is its class record and hook
// kind; gathering and drawing come with the selection pass.
#pragma once

#include "materials/matInstanceHook.h"
#include "renderInstance/renderTexTargetBinManager.h"

class RenderSelectionMgr : public RenderTexTargetBinManager
{
    using Parent = RenderTexTargetBinManager;

public:
    static ConcreteClassRep<RenderSelectionMgr> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Keeps the selection variant of one material instance.
    class SelectionMaterialHook : public MatInstanceHook
    {
    public:
        static const MatInstanceHookKind Type;
        const MatInstanceHookKind& getHookType() const override { return Type; }
    };

    ~RenderSelectionMgr() override;
};

extern std::int32_t TypeRenderSelectionMgrRef;

// RenderSelectionMgr: the render bin of the selected-objects pass. It
// gathers the mesh instances flagged as selected into the "#selection"
// offscreen target, which the "SelectionPostFx" effect turns into the
// highlights on screen. A material instance carries at most one selection
// variant, kept in a hook of the kind "Selection".
//
// Contract: main thread only. Whenever the effect exists, every draw call
// leaves its "skip" field set: false after a diffuse pass that drew into
// the target, true otherwise.
#pragma once

#include "console/sim/simObject.h"
#include "materials/matInstanceHook.h"
#include "postFx/postEffect.h"
#include "renderInstance/renderTexTargetBinManager.h"
#include "renderInstance/targetBinEffect.h"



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

    static constexpr const char* BufferName = "selection";
    static constexpr const char* EffectName = "SelectionPostFx";

    RenderSelectionMgr();
    ~RenderSelectionMgr() override;

    /// The "SelectionPostFx" post effect, looked up again while there is
    /// none; null when absent or not a PostEffect.
    PostEffect* findSelectionEffect();
    bool selectionEffectEnabled();

    /// Keeps only instances whose material carries the selection flag, and
    /// only while the effect is enabled.
    void addElement(RenderInst* inst) override;
    void render(SceneRenderState* state) override;

private:
    TargetBinEffect mSelectionEffect{EffectName};
};

extern std::int32_t TypeRenderSelectionMgrRef;

// RenderPrePassMgr: the render-to-texture bin that writes the opaque
// scene's linear eye depth into the target named "prepass", and
// LinearEyeDepthConditioner, the conditioner through which shaders read that
// target back ("#prepass"). This holds the bin's registration, its render
// signal and the conditioner's unpacking side.
//
// Contract: main thread only. The bin owns its conditioner.
#pragma once

#include <memory>

#include "core/util/tSignal.h"
#include "renderInstance/renderTexTargetBinManager.h"
#include "shadergen/conditionerFeature.h"

class SceneRenderState;
class RenderPrePassMgr;

/// Reads linear eye depth out of a pre-pass target of the buffer format;
/// the unpacked value is (0, 0, 1, depth).
class LinearEyeDepthConditioner : public ConditionerFeature
{
    using Parent = ConditionerFeature;

public:
    explicit LinearEyeDepthConditioner(GFXFormat bufferFormat) : ConditionerFeature(bufferFormat) {}

    String displayName() override { return "Linear Eye-Space Depth Conditioner"; }
    /// Unpacks by format into "_ppDepth"; the invalid format returns the
    /// sample itself.
    LangElement* unconditionInput(LangElement* input, MultiLine* meta) override;
    /// The uncondition method takes the pre-pass sampler and a screen
    /// coordinate and samples it (level 0 from shader model 3.0); returns
    /// the sample. The condition method keeps the generic header.
    Var* printMethodHeader(std::uint32_t methodType, const String& methodName, Stream& stream,
                           MultiLine* meta) override;
};

class RenderPrePassMgr : public RenderTexTargetBinManager
{
    using Parent = RenderTexTargetBinManager;

public:
    static ConcreteClassRep<RenderPrePassMgr> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// (state, bin, begin): raised with true before the bin draws and with
    /// false after.
    using RenderSignal = Signal<void(const SceneRenderState*, RenderPrePassMgr*, bool)>;
    static RenderSignal& getRenderSignal();

    static const RenderInstType RIT_PrePass;
    /// The name the bin's target is published under.
    static const String BufferName;

    /// Type "PrePass", orders 0.01, R16G16B16A16, 256 x 256, one entry;
    /// follows the window; publishes "prepass" with a linear depth
    /// conditioner.
    RenderPrePassMgr();
    ~RenderPrePassMgr() override;

    LinearEyeDepthConditioner* getConditioner() const { return mConditioner.get(); }

private:
    std::unique_ptr<LinearEyeDepthConditioner> mConditioner;
};

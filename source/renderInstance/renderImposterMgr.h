// RenderImposterMgr: draws far-away shapes as imposters, camera-facing quads
// textured with pre-rendered views. Single imposters ("Imposter") are staged
// four vertices each and drawn up to 999 per indexed call against one index
// buffer built once; forest cells submit whole vertex buffers
// ("ImposterBatch") that are drawn as they are. The same imposters are drawn
// into the pre-pass with the pre-pass variants of their materials when the
// pre-pass bin raises its render signal. Five script counters
// ("$ImposterStats::...") hold the current frame's totals.
//
// Contract: main thread only. The bin's sort keeps the producers' keys
// (single imposters before batches, then by material), so each material's
// records form one run.
#pragma once

#include <cstdint>

#include "gfx/gfxDevice.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"
#include "gfx/gfxVertexLayout.h"
#include "renderInstance/renderBinManager.h"
#include "ts/tsLastDetail.h"

class RenderPrePassMgr;

/// Type "Imposter": what a shape's billboard detail submits.
struct ImposterQuadRenderInst : RenderInst
{
    BaseMatInstance* mat;
    ImposterVertexRecord state;
};

/// Type "ImposterBatch": complete triangles of imposter vertices.
struct ImposterGroupRenderInst : RenderInst
{
    BaseMatInstance* mat;
    GFXVertexBufferRef* vertBuff;
};

class RenderImposterMgr : public RenderBinManager
{
    using Parent = RenderBinManager;

public:
    static ConcreteClassRep<RenderImposterMgr> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// The five counters and their reset at start of frame.
    static void registerFields();

    static const RenderInstType RIT_Imposter;
    static const RenderInstType RIT_ImposterBatch;

    /// Imposters drawn per staging flush at most.
    static constexpr std::uint32_t MaxImposters = 999;
    /// Room for 1000 quads in the staging array and the index buffer.
    static constexpr std::uint32_t StagingQuads = 1000;

    RenderImposterMgr() : RenderImposterMgr(1.0f, 1.0f) {}
    /// Type "Imposter" and "ImposterBatch"; listens to the pre-pass signal.
    RenderImposterMgr(float renderOrder, float processAddOrder);
    ~RenderImposterMgr() override;

    void render(SceneRenderState* state) override;

    /// Draws every element with its material, or with the pre-pass
    /// variants of the bin given.
    void drawImposters(SceneRenderState* state, RenderPrePassMgr* prePass);
    /// The pre-pass signal: draws into the pre-pass when it begins.
    void onPrePassRender(const SceneRenderState* state, RenderPrePassMgr* prePass, bool begin);

    /// Null until the first draw.
    GFXPrimitiveBuffer* getIndexBuffer() const { return mIndexBuffer.getPointer(); }

    static inline std::int32_t smRendered = 0;
    static inline std::int32_t smBatches = 0;
    static inline std::int32_t smDrawCalls = 0;
    static inline std::int32_t smPolyCount = 0;
    static inline std::int32_t smRTChanges = 0;

private:
    static bool clearStats(GFXDevice::GFXDeviceEventType event);
    void buildIndexBuffer(GFXDevice* device);
    /// Draws the staged imposters in one call from a new volatile buffer.
    void flush(GFXDevice* device, std::uint32_t count);

    ImposterVertexRecord mVertexStaging[StagingQuads * 4];
    GFXVertexLayout mLayout = ImposterVertexRecord::makeLayout();
    GFXPrimitiveBufferRef mIndexBuffer;
    GFXVertexBufferRef mVertexBuffer;
};

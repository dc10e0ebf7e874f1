// RenderTerrainMgr: the bin of terrain cells. Cells are drawn in the order
// terrain blocks submitted them, each with its multi-layer cell material
// (or, in a shadow pass, with the override material), and counted for the
// terrain statistics, which reset at every start of frame.
//
// Contract: main thread only. An empty bin touches no device state.
#pragma once

#include "core/util/tVector.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderPassManager.h"

class TerrainBlock;
class TerrainCellMaterial;

/// A terrain cell as a terrain block submits it ("Terrain").
struct TerrainCellRenderInst : RenderInst
{
    GFXVertexBufferRef* vertBuff;
    GFXPrimitiveBufferRef* primBuff;
    GFXPrimitiveRecord prim;
    const MatrixF* objectToWorld;
    TerrainBlock* terrain;
    TerrainCellMaterial* cellMat;
    /// What a pass that overrides materials (shadows) draws the cell with.
    BaseMatInstance* mat;
    LightInfo* lights[GeometryRenderInst::MaxLights];
};

class RenderTerrainMgr : public RenderBinManager
{
    using Parent = RenderBinManager;

public:
    static ConcreteClassRep<RenderTerrainMgr> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// The statistics and the wireframe switch, and their reset at start of
    /// frame.
    static void registerFields();

    /// Type "Terrain", orders 1 and 1.
    RenderTerrainMgr();
    RenderTerrainMgr(float renderOrder, float processAddOrder);
    ~RenderTerrainMgr() override;

    /// Cells stay in submission order.
    void sort() override {}
    void render(SceneRenderState* state) override;
    void clear() override;
    void pushElement(RenderInst* inst) override;

    std::uint32_t getInstanceCount() const { return mInstances.size(); }

    /// Script switch: every terrain cell in wireframe.
    static inline bool smRenderWireframe = false;
    static inline std::int32_t smCellsRendered = 0;
    static inline std::int32_t smOverrideCells = 0;
    static inline std::int32_t smDrawCalls = 0;

private:
    static bool onDeviceEvent(GFXDevice::GFXDeviceEventType event);
    /// The shadow pass: every cell in each pass of the first cell's
    /// override material.
    void renderOverride(SceneRenderState* state, MaterialSceneData& sceneData);

    Vector<TerrainCellRenderInst*> mInstances;
};

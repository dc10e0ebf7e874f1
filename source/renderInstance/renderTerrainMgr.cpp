// The terrain bin: cells in submission order through their cell materials,
// counted for the terrain statistics.
#include "renderInstance/renderTerrainMgr.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "materials/baseMatInstance.h"
#include "materials/materialSceneData.h"
#include "math/lazyMatrixSet.h"
#include "scene/sceneRenderState.h"
#include "terrain/terrCellMaterial.h"

namespace
{
constexpr const char* kRenderTerrainDoc =
    "@brief A render bin for terrain mesh rendering.\n\nThis bin renders terrain render instances from a "
    "TerrainBlock. Normally a mesh would render via the RenderMeshMgr, but terrain uses a TerrainMaterial "
    "designed for multi-layered surfaces which this bin can processs.\n\n@ingroup RenderBin\n";

std::int32_t gTypeRenderTerrainMgrRefId = -1;
SimObjectRefConsoleBaseType<RenderTerrainMgr> gTypeRenderTerrainMgrRef(&gTypeRenderTerrainMgrRefId,
                                                                       "TypeRenderTerrainMgrRef");

/// The cell's buffers current, stream 0 at frequency 0.
void bindCellBuffers(GFXDevice* device, const TerrainCellRenderInst* inst)
{
    // A cell with no buffer binds null instead of skipping the call, so each cell sets both
    // bindings and none relies on what the cell before it left behind.
    device->bindPrimitiveBuffer(inst->primBuff ? inst->primBuff->getPointer() : nullptr);
    device->bindVertexBuffer(inst->vertBuff ? inst->vertBuff->getPointer() : nullptr, 0, 0);
}

// Draws one range of whatever buffers are current, so bindCellBuffers has to run first for the
// same cell. The range comes from the cell's own primitive record, which lets cells share buffers.
void drawCell(GFXDevice* device, const TerrainCellRenderInst* inst)
{
    const GFXPrimitiveRecord& prim = inst->prim;
    device->drawIndexedPrimitive(prim.type, prim.startVertex, prim.minIndex, prim.numVertices,
                                 prim.startIndex, prim.numPrims);
}

// Returns a reference, never a temporary: render stores the address of the result in the scene
// data, where it must stay valid through all passes of the cell. That is why the fallback identity
// is a static.
const MatrixF& cellTransform(const TerrainCellRenderInst* inst)
{
    static const MatrixF sIdentity(true);
    return inst->objectToWorld ? *inst->objectToWorld : sIdentity;
}

using DeviceEventDelegate = GFXDevice::DeviceEventSignal::DelegateSig;
} // namespace

ConcreteClassRep<RenderTerrainMgr> RenderTerrainMgr::sClassRep("RenderTerrainMgr", "TypeRenderTerrainMgr",
                                                               &RenderBinManager::sClassRep, "",
                                                               kRenderTerrainDoc);

const EngineTypeInfo* RenderTerrainMgr::staticGetType()
{
    // Built on the first call. The parent's type info is an argument, so it is built before this
    // one.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RenderTerrainMgr, _Private::_ConcreteClassBase<RenderTerrainMgr>>>
        sType("RenderTerrainMgr", &EngineExportScope::root(), kRenderTerrainDoc,
              RenderBinManager::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RenderTerrainMgr::getType() const
{
    return staticGetType();
}

// Script gets the addresses of the static members, so it reads the live counters and its change to
// the wireframe switch takes effect at the next render.
void RenderTerrainMgr::registerFields()
{
    Con::addVariable("RenderTerrainMgr::renderWireframe", TypeBool, &smRenderWireframe,
                     "Used to enable wireframe rendering on terrain for debugging.\n@ingroup RenderBin\n");
    Con::addVariable("$TerrainBlock::cellsRendered", TypeS32, &smCellsRendered, "@internal");
    Con::addVariable("$TerrainBlock::overrideCells", TypeS32, &smOverrideCells, "@internal");
    Con::addVariable("$TerrainBlock::drawCalls", TypeS32, &smDrawCalls, "@internal");
    // Once per process however often the script engine starts.
    GFXDevice::getDeviceEventSignal().removeDelegate(DeviceEventDelegate(&onDeviceEvent));
    // The removal above matches because a delegate made from the same static function compares
    // equal. Without it, a second registration would leave two subscriptions.
    GFXDevice::getDeviceEventSignal().subscribe(DeviceEventDelegate(&onDeviceEvent), 0.5f);
    Parent::registerFields();
}

// Zeroes the counters at start of frame, so they add up over every terrain render within one
// frame, and a read in mid-frame gives a partial sum.
bool RenderTerrainMgr::onDeviceEvent(GFXDevice::GFXDeviceEventType event)
{
    if (event == GFXDevice::deStartOfFrame)
        smCellsRendered = smOverrideCells = smDrawCalls = 0;
    return true;
}

RenderTerrainMgr::RenderTerrainMgr() : RenderTerrainMgr(1.0f, 1.0f) {}

RenderTerrainMgr::RenderTerrainMgr(float renderOrder, float processAddOrder)
    : RenderBinManager(RenderPassManager::RIT_Terrain, renderOrder, processAddOrder)
{
}

RenderTerrainMgr::~RenderTerrainMgr() = default;

// The cast is unchecked: only a TerrainCellRenderInst may be pushed here. Just the pointer is
// kept, so the instance must stay alive until clear. No sort keys are made, which fits the empty
// sort.
void RenderTerrainMgr::pushElement(RenderInst* inst)
{
    mInstances.push_back(static_cast<TerrainCellRenderInst*>(inst));
}

void RenderTerrainMgr::clear()
{
    mInstances.setSize(0);
    Parent::clear();
}

// Needs at least one cell and a render pass; render checks both before it calls. The first cell's
// material serves for the whole bin, and the materials of later cells are not read.
void RenderTerrainMgr::renderOverride(SceneRenderState* state, MaterialSceneData& sceneData)
{
    GFXDevice* device = GFXDevice::get();
    LazyMatrixSet& matrices = mRenderPass->getMatrixSet();
    // Without an override material the cells are not drawn at all.
    BaseMatInstance* mat = mInstances[0]->mat;
    if (!mat)
        return;
    while (mat->nextPass(state, sceneData))
        for (TerrainCellRenderInst* inst : mInstances)
        {
            // Counts a cell once per pass: 10 cells under a material of 2 passes add 20. The other
            // two counters stay unchanged here.
            ++smOverrideCells;
            bindCellBuffers(device, inst);
            // The object matrix has to be in the set before applyTransforms reads it, or the cell
            // would be drawn at the previous cell's place.
            matrices.setObjectToWorld(cellTransform(inst));
            mat->applySceneInfo(state, sceneData);
            mat->applyTransforms(matrices, state);
            drawCell(device, inst);
        }
}

void RenderTerrainMgr::render(SceneRenderState* state)
{
    GFXDevice* device = GFXDevice::get();
    if (mInstances.empty() || !device || !mRenderPass)
        return;

    GFXTransformGuard guard;
    MaterialSceneData sceneData;
    initSceneData(sceneData, state, MaterialSceneData::Regular);
    // The script switch can only add wireframe; a scene that already asks for it keeps it.
    sceneData.wireframe = sceneData.wireframe || smRenderWireframe;

    LazyMatrixSet& matrices = mRenderPass->getMatrixSet();
    matrices.restoreSceneMatrices();
    // Read after the restore above, so that it is the scene's camera matrix and not one left over
    // from an earlier bin.
    const MatrixF worldToCamera = matrices.get(LazyMatrixSet::WorldToCamera);

    if (state && state->isShadowPass())
    {
        renderOverride(state, sceneData);
        return;
    }

    // A null state is accepted: it counts as a regular pass, with a far distance of 0.
    const float farDist = state ? state->getCameraFrustum().getFarDist() : 0.0f;
    for (TerrainCellRenderInst* inst : mInstances)
    {
        if (!inst->cellMat)
            continue;
        bindCellBuffers(device, inst);
        // Counted once per cell with a material, whereas draw calls are counted per pass: 5 cells
        // of 3 passes each give 5 cells and 15 draw calls.
        ++smCellsRendered;
        inst->cellMat->setViewTransforms(cellTransform(inst), worldToCamera,
                                          matrices.get(LazyMatrixSet::CameraToScreen), farDist);
        sceneData.objectToWorld = &cellTransform(inst);
        // Every slot is copied, empty ones too. The scene data is shared by all cells, so a light
        // of the previous cell would otherwise stay in a slot this cell leaves null.
        for (std::uint32_t i = 0; i < GeometryRenderInst::MaxLights; ++i)
            sceneData.lights[i] = inst->lights[i];
        // The buffers stay bound across the passes; each pass draws the same range again until the
        // material reports no further one.
        while (inst->cellMat->bindNextPass(state, sceneData))
        {
            ++smDrawCalls;
            drawCell(device, inst);
        }
    }
}

ENGINE_EXPORT_CREATE(RenderTerrainMgr);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderTerrainMgr);

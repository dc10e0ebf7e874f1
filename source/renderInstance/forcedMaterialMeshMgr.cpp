// The forced-material bin: every mesh through one material.
#include "renderInstance/forcedMaterialMeshMgr.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "materials/materialManager.h"

namespace
{
// Draws a bin's meshes with one material chosen by script or by code. Writing the material drops
// the instance built from the previous one, and the next render() builds a new one on demand.
// render() then walks the element list inherited from the base bin once per material pass, taking
// scene data from the first mesh and transforms, buffers and draw record from each mesh in turn.
constexpr const char* kForcedMaterialDoc =
    "@brief Basically the same as RenderMeshMgr, but will override the material of the instance. Exists for "
    "backwards compatibility, not currently used, soon to be deprecated\n\n@internal";

std::int32_t gTypeForcedMaterialMeshMgrRefId = -1;
SimObjectRefConsoleBaseType<ForcedMaterialMeshMgr>
    gTypeForcedMaterialMeshMgrRef(&gTypeForcedMaterialMeshMgrRefId, "TypeForcedMaterialMeshMgrRef");

/// The draw call of the mesh: its own record, else the record at its index
/// in its primitive buffer; null when there is none.
// The draw call of an instance is its own primitive record when it carries
// one, as in every other mesh bin; reading only the buffer's list would draw
// another primitive, or read past a buffer that lists none. An index past the
// buffer's list draws nothing.
const GFXPrimitiveRecord* forcedDrawRecord(const GeometryRenderInst* inst)
{
    if (inst->prim)
        return inst->prim;
    // Two levels can be null here: the instance may carry no buffer handle, and the handle may
    // hold no buffer.
    const GFXPrimitiveBuffer* buffer = inst->primBuff ? inst->primBuff->getPointer() : nullptr;
    // With three records, indices 0 to 2 are drawn and index 3 gives null.
    if (!buffer || inst->primBuffIndex >= buffer->mPrimitiveCount)
        return nullptr;
    return &buffer->mPrimitiveArray[inst->primBuffIndex];
}
} // namespace

ConcreteClassRep<ForcedMaterialMeshMgr> ForcedMaterialMeshMgr::sClassRep("ForcedMaterialMeshMgr",
                                                                         "TypeForcedMaterialMeshMgr",
                                                                         &RenderMeshMgr::sClassRep, "",
                                                                         kForcedMaterialDoc);

const EngineTypeInfo* ForcedMaterialMeshMgr::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ForcedMaterialMeshMgr, _Private::_ConcreteClassBase<ForcedMaterialMeshMgr>>>
        sType("ForcedMaterialMeshMgr", &EngineExportScope::root(), kForcedMaterialDoc,
              RenderMeshMgr::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ForcedMaterialMeshMgr::getType() const
{
    return staticGetType();
}

void ForcedMaterialMeshMgr::registerFields()
{
    // Reads and writes go through the two functions; the offset only gives the field a place of
    // the right type, not the material in use.
    addGuardedField("material", ConcreteClassRep<Material>::getTypeId(),
                    fieldOffset(&ForcedMaterialMeshMgr::mMaterialFieldStorage), &setMaterialField,
                    &getMaterialField, "Material used to draw all meshes in the render bin.");
    RenderMeshMgr::registerFields();
}

ForcedMaterialMeshMgr::ForcedMaterialMeshMgr() = default;

// Defined in this file because baseMatInstance.h is included here: the unique_ptr member needs the
// complete type to delete the instance.
ForcedMaterialMeshMgr::~ForcedMaterialMeshMgr() = default;

bool ForcedMaterialMeshMgr::setMaterialField(void* object, const char*, const char* data)
{
    // The pointer arrives as void*, so it goes back to SimObject first; the second cast can then
    // adjust the address to the derived class if needed.
    auto* bin = static_cast<ForcedMaterialMeshMgr*>(static_cast<SimObject*>(object));
    SimObject* found = data && *data ? Sim::lookupObject(data) : nullptr;
    // An empty value, an unknown name and an object that is no Material all end as null here, so
    // each of them clears the material.
    bin->setMaterial(dynamic_cast<Material*>(found));
    return false;
}

const char* ForcedMaterialMeshMgr::getMaterialField(void* object, const char*)
{
    auto* bin = static_cast<ForcedMaterialMeshMgr*>(static_cast<SimObject*>(object));
    Material* material = bin->mForcedMaterial;
    // Answers with the id, so a field written by name reads back as a number; no material reads as
    // "0".
    return material ? material->getIdString() : "0";
}

void ForcedMaterialMeshMgr::setMaterial(Material* material)
{
    mForcedMaterial = material;
    // Needed on every change: render() builds only when this pointer is null and would otherwise
    // go on drawing with the old material.
    mForcedMatInst.reset();
}

void ForcedMaterialMeshMgr::render(SceneRenderState* state)
{
    if (!mForcedMatInst)
    {
        if (Material* material = mForcedMaterial)
        {
            mForcedMatInst.reset(material->createMatInstance());
            MaterialManager* manager = MaterialManager::get();
            if (mForcedMatInst && manager)
                (void)mForcedMatInst->init(manager->getDefaultFeatures(),
                                           GFXVertexLayout::getPosNormalTangentBinormalTexVertex());
        }
    }
    GFXDevice* device = GFXDevice::get();
    // The empty test also guards mElementList[0] below, and the pass test guards the matrix set
    // taken from it.
    if (mElementList.empty() || !mForcedMatInst || !device || !mRenderPass)
        return;

    GFXTransformGuard guard;
    MaterialSceneData sceneData;
    initSceneData(sceneData, state, MaterialSceneData::Regular);
    // Lights, textures and visibility come from the first mesh and serve the whole bin; only
    // transforms, buffers and draw records change per mesh.
    setupSceneData(static_cast<GeometryRenderInst*>(mElementList[0].inst), sceneData);

    LazyMatrixSet& matrices = mRenderPass->getMatrixSet();
    BaseMatInstance* mat = mForcedMatInst.get();
    // Passes are the outer loop, so material state is set up once per pass. Two passes over five
    // drawable meshes make ten draws, and a third nextPass() call ends the loop.
    while (mat->nextPass(state, sceneData))
    {
        for (std::uint32_t i = 0; i < mElementList.size(); ++i)
        {
            auto* inst = static_cast<GeometryRenderInst*>(mElementList[i].inst);
            const GFXPrimitiveRecord* record = forcedDrawRecord(inst);
            if (!record || record->numPrims < 1)
                continue;
            // The matrices must be set before applyTransforms(), which is handed them for the
            // material; reversed, each mesh would be drawn with its predecessor's transform.
            setMeshTransforms(matrices, inst);
            mat->applyTransforms(matrices, state);
            mat->applyBuffers(inst->vertBuff, inst->primBuff);
            device->drawBufferPrimitive(*record);
        }
    }
}

ENGINE_EXPORT_CREATE(ForcedMaterialMeshMgr);
ENGINE_EXPORT_STATIC_GET_TYPE(ForcedMaterialMeshMgr);

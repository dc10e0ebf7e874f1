// The imposter bin: staged quads drawn in large batches, prebuilt batches,
// the pre-pass drawing and the frame counters.
#include "renderInstance/renderImposterMgr.h"

#include <cstring>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "lighting/lightManager.h"
#include "materials/baseMatInstance.h"
#include "materials/materialSceneData.h"
#include "math/lazyMatrixSet.h"
#include "renderInstance/renderPrePassMgr.h"

namespace
{
// Draws the bin's sorted elements run by run, a run being neighbouring elements that share one
// material. drawImposters serves two callers: render passes it no pre-pass bin, while
// onPrePassRender passes the signalling bin so that its material variants are used instead. Within
// a run, single imposters are copied into mVertexStaging and sent out by flush against one shared
// index buffer, and ImposterBatch buffers are drawn directly. The static counters grow with both
// kinds of drawing until clearStats zeroes them at the start of a frame.
constexpr const char* kRenderImposterDoc =
    "@brief A render bin for batch rendering imposters.\n\nThis render bin gathers imposter render instances "
    "and renders them in large batches.\n\nYou can type 'metrics( imposter )' in the console to see "
    "rendering statistics.\n\n@ingroup RenderBin\n";

std::int32_t gTypeRenderImposterMgrRefId = -1;
SimObjectRefConsoleBaseType<RenderImposterMgr> gTypeRenderImposterMgrRef(&gTypeRenderImposterMgrRefId,
                                                                         "TypeRenderImposterMgrRef");

using DeviceEventDelegate = GFXDevice::DeviceEventSignal::DelegateSig;
using PrePassDelegate = RenderPrePassMgr::RenderSignal::DelegateSig;

// The type hash decides which struct a RenderInst pointer may be cast to, so this has to be asked
// before any static_cast to the quad or the group instance.
bool isBatch(const RenderInst* inst)
{
    return inst->typeHash == RenderImposterMgr::RIT_ImposterBatch.getHash();
}

BaseMatInstance* materialOf(const RenderInst* inst)
{
    return isBatch(inst) ? static_cast<const ImposterGroupRenderInst*>(inst)->mat
                         : static_cast<const ImposterQuadRenderInst*>(inst)->mat;
}
} // namespace

const RenderInstType RenderImposterMgr::RIT_Imposter("Imposter");
const RenderInstType RenderImposterMgr::RIT_ImposterBatch("ImposterBatch");

ConcreteClassRep<RenderImposterMgr> RenderImposterMgr::sClassRep("RenderImposterMgr", "TypeRenderImposterMgr",
                                                                 &RenderBinManager::sClassRep, "",
                                                                 kRenderImposterDoc);

const EngineTypeInfo* RenderImposterMgr::staticGetType()
{
    // Built on the first call. The parent's staticGetType() is an argument here, so the parent's
    // type info exists before this one.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RenderImposterMgr, _Private::_ConcreteClassBase<RenderImposterMgr>>>
        sType("RenderImposterMgr", &EngineExportScope::root(), kRenderImposterDoc,
              RenderBinManager::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RenderImposterMgr::getType() const
{
    return staticGetType();
}

void RenderImposterMgr::registerFields()
{
    // An imposter drawn in both the pre-pass and the regular pass counts twice here. Only single
    // imposters count; elements of type ImposterBatch do not.
    Con::addVariable("$ImposterStats::rendered", TypeS32, &smRendered, "@internal");
    // Counts calls of flush, not elements of type ImposterBatch.
    Con::addVariable("$ImposterStats::batches", TypeS32, &smBatches, "@internal");
    Con::addVariable("$ImposterStats::drawCalls", TypeS32, &smDrawCalls, "@internal");
    Con::addVariable("$ImposterStats::polyCount", TypeS32, &smPolyCount, "@internal");
    Con::addVariable("$ImposterStats::rtChanges", TypeS32, &smRTChanges, "@internal");
    // Once per process however often the script engine starts.
    GFXDevice::getDeviceEventSignal().removeDelegate(DeviceEventDelegate(&clearStats));
    GFXDevice::getDeviceEventSignal().subscribe(DeviceEventDelegate(&clearStats), 0.5f);
    Parent::registerFields();
}

bool RenderImposterMgr::clearStats(GFXDevice::GFXDeviceEventType event)
{
    if (event == GFXDevice::deStartOfFrame)
        smRendered = smBatches = smDrawCalls = smPolyCount = smRTChanges = 0;
    return true;
}

RenderImposterMgr::RenderImposterMgr(float renderOrder, float processAddOrder)
    : RenderBinManager(RIT_Imposter, renderOrder, processAddOrder), mVertexStaging()
{
    addExtraType(RIT_ImposterBatch);
    // The delegate holds this bin's address, so the destructor has to remove the same delegate, or
    // the signal would call into a destroyed object.
    RenderPrePassMgr::getRenderSignal().subscribe(
        PrePassDelegate::fromMethod<&RenderImposterMgr::onPrePassRender>(this), 0.5f);
}

RenderImposterMgr::~RenderImposterMgr()
{
    RenderPrePassMgr::getRenderSignal().removeDelegate(
        PrePassDelegate::fromMethod<&RenderImposterMgr::onPrePassRender>(this));
}

void RenderImposterMgr::render(SceneRenderState* state)
{
    if (!mElementList.empty())
        drawImposters(state, nullptr);
}

void RenderImposterMgr::onPrePassRender(const SceneRenderState* state, RenderPrePassMgr* prePass, bool begin)
{
    // The signal's call with begin false is ignored, so the imposters enter the pre-pass once. The
    // const_cast is needed because drawImposters takes a non-const state for the material calls.
    if (begin && !mElementList.empty())
        drawImposters(const_cast<SceneRenderState*>(state), prePass);
}

// Fills the indices once for 1000 quads, two triangles each. Quad n uses the vertices 4n to 4n +
// 3, which is the order drawImposters stages them in; quad 2 gives 8, 9, 10 and 10, 11, 8.
void RenderImposterMgr::buildIndexBuffer(GFXDevice* device)
{
    mIndexBuffer.set(device, StagingQuads * 6, 0, StaticBuffer);
    std::uint16_t* index = mIndexBuffer.isNull() ? nullptr : mIndexBuffer->lock(0, StagingQuads * 6);
    if (!index)
        return;
    for (std::uint32_t n = 0; n < StagingQuads; ++n)
    {
        // The largest index is 999 * 4 + 3 = 3999, which fits 16 bits. A StagingQuads above 16384
        // would overflow them.
        const auto v = static_cast<std::uint16_t>(n * 4);
        const std::uint16_t quad[6] = {v,
                                       static_cast<std::uint16_t>(v + 1),
                                       static_cast<std::uint16_t>(v + 2),
                                       static_cast<std::uint16_t>(v + 2),
                                       static_cast<std::uint16_t>(v + 3),
                                       v};
        std::memcpy(index + n * 6, quad, sizeof(quad));
    }
    mIndexBuffer->unlock();
}

// Draws the first count quads of mVertexStaging. The caller keeps count between 1 and MaxImposters
// and binds the index buffer beforehand; the material pass must already be set up.
void RenderImposterMgr::flush(GFXDevice* device, std::uint32_t count)
{
    ++smBatches;
    mVertexBuffer.set(device, count * 4, &mLayout, sizeof(ImposterVertexRecord), VolatileBuffer);
    void* out = mVertexBuffer.isNull() ? nullptr : mVertexBuffer->lock(0, count * 4);
    if (!out)
        return;
    std::memcpy(out, mVertexStaging, static_cast<std::size_t>(count) * 4 * sizeof(ImposterVertexRecord));
    mVertexBuffer->unlock();
    device->applyVertexLayout(&mVertexBuffer->mVertexFormat);
    device->bindVertexBuffer(mVertexBuffer.getPointer(), 0, 0);
    // Every flush starts at vertex 0 of its own buffer, so the same indices fit each time. For 999
    // quads this is 3996 vertices and 1998 triangles.
    device->drawIndexedPrimitive(GFXTriangleList, 0, 0, count * 4, 0, count * 2);
}

void RenderImposterMgr::drawImposters(SceneRenderState* state, RenderPrePassMgr* prePass)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !mRenderPass)
        return;
    // Taken as a copy, so that the totals read after drawing can be compared with the state before
    // it.
    const GFXDeviceStatistics before = device->getDeviceStatistics();

    GFXTransformGuard guard;
    LazyMatrixSet& matrices = mRenderPass->getMatrixSet();
    matrices.restoreSceneMatrices();
    // The object transform stays the identity for the whole draw, as no element sets one of its
    // own.
    matrices.setObjectToWorld(MatrixF(true));

    if (mIndexBuffer.isNull())
        buildIndexBuffer(device);
    device->bindPrimitiveBuffer(mIndexBuffer.getPointer());

    MaterialSceneData sceneData;
    initSceneData(sceneData, state, prePass ? MaterialSceneData::PrePass : MaterialSceneData::Regular);
    if (LightManager* lights = LightManager::findActive())
        sceneData.lights[0] = lights->getSpecialLight(LightManager::slSunLightType, true);

    const std::uint32_t n = mElementList.size();
    for (std::uint32_t h = 0; h < n;)
    {
        BaseMatInstance* mat = materialOf(mElementList[h].inst);
        // Starting at h makes the first comparison one of an element with itself, so a run holds
        // at least one element and the outer loop always moves on. With the materials A, A, B the
        // runs are 0 to 2 and 2 to 3, the end excluded.
        std::uint32_t runEnd = h;
        while (runEnd < n && materialOf(mElementList[runEnd].inst) == mat)
            ++runEnd;
        // A null material is not handed to the pre-pass bin; setup stays null and the run is
        // skipped.
        BaseMatInstance* setup = prePass && mat ? prePass->prePassVariantOf(mat) : mat;

        // The first pass consumes the run: later passes of the material are
        // set up but find nothing left to draw. A material without a pass
        // (or without a variant) skips its run.
        std::uint32_t e = h;
        while (setup && setup->nextPass(state, sceneData))
        {
            setup->applySceneInfo(state, sceneData);
            setup->applyTransforms(matrices, state);
            while (e < runEnd)
            {
                RenderInst* inst = mElementList[e].inst;
                if (isBatch(inst))
                {
                    GFXVertexBufferRef* handle = static_cast<ImposterGroupRenderInst*>(inst)->vertBuff;
                    GFXVertexBuffer* buffer = handle ? handle->getPointer() : nullptr;
                    if (buffer)
                    {
                        device->applyVertexLayout(&buffer->mVertexFormat);
                        device->bindVertexBuffer(buffer, 0, 0);
                        device->drawPrimitive(GFXTriangleList, 0, buffer->mNumVerts / 3);
                    }
                    // Steps past the batch even when it had no buffer to draw; otherwise the loop
                    // over the run would not end.
                    ++e;
                    continue;
                }
                std::uint32_t staged = 0;
                // Gathers neighbouring single imposters and stops at a batch or at the end of the
                // run, so elements are drawn in their sorted order.
                for (; e < runEnd && !isBatch(mElementList[e].inst); ++e)
                {
                    ++smRendered;
                    // Flushes once 999 quads are staged, before the next is written. With 1000
                    // single imposters the last one finds staged at 999: one flush draws 999 quads
                    // and the flush after the loop draws the remaining one.
                    if (staged + 1 >= StagingQuads)
                    {
                        flush(device, staged);
                        staged = 0;
                    }
                    const ImposterVertexRecord& record =
                        static_cast<ImposterQuadRenderInst*>(mElementList[e].inst)->state;
                    ImposterVertexRecord* corners = mVertexStaging + staged * 4;
                    for (std::uint32_t c = 0; c < 4; ++c)
                    {
                        corners[c] = record;
                        // The four vertices of a quad are equal except for this number, 0 to 3,
                        // which is all that tells the corners apart.
                        corners[c].corner = static_cast<float>(c);
                    }
                    ++staged;
                }
                if (staged > 0)
                    flush(device, staged);
            }
        }
        h = runEnd;
    }

    const GFXDeviceStatistics& after = device->getDeviceStatistics();
    // Adds only what was drawn since the copy above, so drawing by other bins stays out of these
    // totals.
    smPolyCount += static_cast<std::int32_t>(after.polyCount - before.polyCount);
    smDrawCalls += static_cast<std::int32_t>(after.drawCalls - before.drawCalls);
    smRTChanges += static_cast<std::int32_t>(after.renderTargetChanges - before.renderTargetChanges);
    // Lets go of the last volatile buffer; flush sets a new one each time, so nothing needs it
    // between draws.
    mVertexBuffer = nullptr;
}

ENGINE_EXPORT_CREATE(RenderImposterMgr);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderImposterMgr);

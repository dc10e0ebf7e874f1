// The render bin base: subscription to a pass, the element list and its
// sort, scene data for drawing bins, and the bin's script fields.
#include "renderInstance/renderBinManager.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "materials/baseMatInstance.h"
#include "math/lazyMatrixSet.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace
{
// Collects render instances from a pass, puts them in order and gives derived bins the helpers to
// draw them. Joining a pass hooks addElement() to one signal per accepted type, and each instance
// received is appended to mElementList with copies of its keys. sort() reorders that list in
// place, so it belongs after the last add and before drawing. Drawing bins begin with
// initSceneData() and can walk the list with drawMeshRun(), whose result is the index to continue
// from. clear() then empties the list for the next round.
constexpr const char* kRenderBinDoc =
    "@brief The abstract base for all render bins.\n\nThe render bins are used by the engine as a high level "
    "method to order and batch rendering operations.\n@ingroup RenderBin\n";

std::int32_t gTypeRenderBinManagerRefId = -1;
SimObjectRefConsoleBaseType<RenderBinManager> gTypeRenderBinManagerRef(&gTypeRenderBinManagerRefId,
                                                                       "TypeRenderBinManagerRef");

// The field below lets the console treat mRenderInstType as a String. Standard layout puts the
// first member at offset 0, and equal size leaves no room for other data, so adding a member to
// the type must fail here.
static_assert(std::is_standard_layout_v<RenderInstType> && sizeof(RenderInstType) == sizeof(String),
              "the binType field is the type's String");

// Below this many elements insertion beats the radix passes.
constexpr std::uint32_t kRadixThreshold = 128;

/// The element's order as one ascending 64-bit key: the first key inverted
/// above the second.
std::uint64_t binSortKey(const RenderBinManager::SortElement& e)
{
    // Key 6 inverts to 0xFFFFFFF9 and key 5 to 0xFFFFFFFA, so 6 comes first in ascending order;
    // between equal first keys, the smaller key2 in the low half wins.
    return (std::uint64_t(~e.key) << 32) | e.key2;
}

/// Least-significant-digit radix sort by binSortKey, one byte at a time;
/// passes whose byte is the same in every element are skipped. Stable, so
/// elements with equal key pairs keep their order of addition.
void radixSortElements(RenderBinManager::SortElement* data, RenderBinManager::SortElement* scratch,
                       std::uint32_t count)
{
    // All eight tables are filled in one read of the data. They stay valid through the later
    // passes, since reordering elements does not change how often a byte value occurs.
    std::uint32_t histograms[8][256] = {};
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::uint64_t key = binSortKey(data[i]);
        for (std::uint32_t digit = 0; digit < 8; ++digit)
            ++histograms[digit][(key >> (digit * 8)) & 0xFF];
    }
    RenderBinManager::SortElement* from = data;
    RenderBinManager::SortElement* to = scratch;
    for (std::uint32_t digit = 0; digit < 8; ++digit)
    {
        std::uint32_t* counts = histograms[digit];
        // One element is enough for the test: if its byte value was counted count times, every
        // element has it and this pass would move nothing.
        const std::uint32_t first = (binSortKey(from[0]) >> (digit * 8)) & 0xFF;
        if (counts[first] == count)
            continue;
        std::uint32_t offset = 0;
        // Turns counts into start positions: counts 2, 0, 3 become 0, 2, 2.
        for (std::uint32_t b = 0; b < 256; ++b)
        {
            const std::uint32_t n = counts[b];
            counts[b] = offset;
            offset += n;
        }
        // Reading forward and advancing the slot after each write keeps equal bytes in their
        // previous order, which the later digits rely on.
        for (std::uint32_t i = 0; i < count; ++i)
            to[counts[(binSortKey(from[i]) >> (digit * 8)) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    // Each pass that ran swapped the two arrays, so after an odd number of them the result lies in
    // scratch and must be copied back.
    if (from != data)
        std::copy(from, from + count, data);
}
} // namespace

ConcreteClassRep<RenderBinManager> RenderBinManager::sClassRep("RenderBinManager", "TypeRenderBinManager",
                                                               &SimObject::sClassRep, "", kRenderBinDoc);

const EngineTypeInfo* RenderBinManager::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RenderBinManager, _Private::_ConcreteClassBase<RenderBinManager>>>
        sType("RenderBinManager", &EngineExportScope::root(), kRenderBinDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RenderBinManager::getType() const
{
    return staticGetType();
}

void RenderBinManager::registerFields()
{
    using M = RenderBinManager;
    addTypedField("binType", TypeRealString, fieldOffset(&M::mRenderInstType),
                  "Sets the render bin type which limits what render instances are added to this bin.");
    addTypedField("renderOrder", TypeF32, fieldOffset(&M::mRenderOrder),
                  "Defines the order for rendering in relation to other bins.");
    addTypedField("processAddOrder", TypeF32, fieldOffset(&M::mProcessAddOrder),
                  "Defines the order for adding instances in relation to other bins.");
    SimObject::registerFields();
}

RenderBinManager::RenderBinManager(const RenderInstType& type, float renderOrder, float processAddOrder)
    : mProcessAddOrder(processAddOrder), mRenderOrder(renderOrder), mRenderInstType(type)
{
    // At 16 bytes an element this is 32 KB per bin, taken up front so that ordinary adding need
    // not grow the list.
    mElementList.reserve(ReservedElements);
}

RenderBinManager::~RenderBinManager() = default;

void RenderBinManager::onRemove()
{
    // Must come before the object goes away: the pass's signals hold delegates bound to this bin
    // and would otherwise call into a removed object.
    if (mRenderPass)
        mRenderPass->removeManager(this);
    Parent::onRemove();
}

// ---- Pass subscription --------------------------------------------------------

void RenderBinManager::subscribe(RenderPassManager* pass, const RenderInstType& type)
{
    if (!type.isValid())
        return;
    using Add = RenderPassManager::AddInstSignal::DelegateSig;
    // The add order is handed over here, at subscription, which is why a later change to it waits
    // for the next one. addElement is virtual, so a derived bin's filter receives the instances.
    pass->getAddSignal(type.getHash())
        .subscribe(Add::fromMethod<&RenderBinManager::addElement>(this), mProcessAddOrder);
}

void RenderBinManager::unsubscribe(RenderPassManager* pass, const RenderInstType& type)
{
    if (!type.isValid())
        return;
    using Add = RenderPassManager::AddInstSignal::DelegateSig;
    // The delegate must be built from the same method and object as in subscribe() to match the
    // one stored there.
    pass->getAddSignal(type.getHash()).removeDelegate(Add::fromMethod<&RenderBinManager::addElement>(this));
}

void RenderBinManager::setRenderPass(RenderPassManager* pass)
{
    // Leaving first also covers being given the same pass again: the bin is unsubscribed and
    // rejoined, not subscribed twice.
    if (mRenderPass)
    {
        unsubscribe(mRenderPass, mRenderInstType);
        for (const RenderInstType& type : mExtraTypes)
            unsubscribe(mRenderPass, type);
    }
    mRenderPass = pass;
    if (mRenderPass)
    {
        subscribe(mRenderPass, mRenderInstType);
        for (const RenderInstType& type : mExtraTypes)
            subscribe(mRenderPass, type);
    }
}

void RenderBinManager::addExtraType(const RenderInstType& type)
{
    // A type held twice would be subscribed twice, and each of its instances would be listed and
    // drawn twice.
    if (!type.isValid() || type == mRenderInstType)
        return;
    for (const RenderInstType& extra : mExtraTypes)
        if (extra == type)
            return;
    mExtraTypes.push_back(type);
    // Outside a pass the type is only remembered; setRenderPass() subscribes it later.
    if (mRenderPass)
        subscribe(mRenderPass, type);
}

// ---- Elements -----------------------------------------------------------------

void RenderBinManager::addElement(RenderInst* inst)
{
    pushElement(inst);
}

void RenderBinManager::pushElement(RenderInst* inst)
{
    // The keys are copied at this moment, so changing an instance's keys after it was added does
    // not affect the sort.
    mElementList.push_back(SortElement{inst, inst->primaryKey, inst->secondaryKey});
}

void RenderBinManager::sort()
{
    const std::uint32_t count = mElementList.size();
    // Besides having nothing to order, an empty list must not reach the radix sort, which reads
    // element 0.
    if (count < 2)
        return;
    if (count < kRadixThreshold)
    {
        // Insertion: stable and without scratch memory.
        SortElement* data = mElementList.address();
        for (std::uint32_t i = 1; i < count; ++i)
        {
            const SortElement e = data[i];
            std::uint32_t j = i;
            // The comparison is strict, so an element stops behind its equals and keeps its order
            // of addition.
            for (; j > 0 && sortsBefore(e, data[j - 1]); --j)
                data[j] = data[j - 1];
            data[j] = e;
        }
    }
    else
    {
        // The scratch half lives behind the elements, so a steady scene
        // reuses it.
        mElementList.reserve(count * 2);
        // Both addresses are taken after the reserve, which may move the storage. With 200
        // elements, slots 200 to 399 are scratch; the list's size stays 200.
        radixSortElements(mElementList.address(), mElementList.address() + count, count);
    }
    // Both branches leave the same order by unsigned key, which this step requires.
    startAtWidestKeyGap(mElementList.address(), count);
}

void RenderBinManager::startAtWidestKeyGap(SortElement* data, std::uint32_t count)
{
    // Keys compare by their wrapped difference: on the circle of 32-bit
    // values the list starts after the widest empty stretch. For keys within
    // half the circle of each other (all producers' keys) this is the order
    // the signed difference gives pair by pair, so a key just below 0
    // (0xFFFFFFFF) sorts after 0; unlike that pairwise test it is one order
    // for every list. data is sorted by descending unsigned key.
    if (count < 2)
        return;
    // The stretch from the smallest key up through the wrap to the largest. Keys 1, 0 and
    // 0xFFFFFFFF sort as 0xFFFFFFFF, 1, 0: this gap is 1, the one after the first element is
    // 0xFFFFFFFE, so the list is rotated to 1, 0, 0xFFFFFFFF. 64 bits are needed because equal
    // keys throughout give 2^32.
    std::uint64_t widest = (std::uint64_t{data[count - 1].key} + (std::uint64_t{1} << 32)) - data[0].key;
    std::uint32_t start = 0;
    for (std::uint32_t i = 0; i + 1 < count; ++i)
    {
        const std::uint64_t gap = std::uint64_t{data[i].key} - data[i + 1].key;
        // widest starts at 1 or more and equal neighbours have gap 0, so a group of equal keys is
        // never split. On a tie the earlier choice stands.
        if (gap > widest)
        {
            widest = gap;
            start = i + 1;
        }
    }
    if (start != 0)
        std::rotate(data, data + start, data + count);
}

// Deliberately without effect, so a bin whose class does not override it collects and sorts but
// draws nothing.
void RenderBinManager::render(SceneRenderState*) {}

void RenderBinManager::clear()
{
    // Only the entries go; the instances they point to are not freed here, as the bin does not own
    // them.
    mElementList.setSize(0);
}

// ---- Scene data ---------------------------------------------------------------

void RenderBinManager::setupSceneData(GeometryRenderInst* inst, MaterialSceneData& data)
{
    for (std::uint32_t i = 0; i < GeometryRenderInst::MaxLights; ++i)
        data.lights[i] = inst->lights[i];
    // Copies the pointer, not the matrix, so the instance must stay alive while the scene data is
    // in use.
    data.objectToWorld = inst->objectToWorld;
    data.lightMapTex = inst->lightmap;
    data.backBufferTex = inst->backBuffTex;
    data.reflectionTex = inst->reflectTex;
    data.miscTex = inst->miscTex;
    data.accumulationTex = inst->accuTex;
    data.dynamicCubemap = inst->cubemap;
    data.visibility = inst->visibility;
    data.userData = inst->userData;
}

void RenderBinManager::setMeshTransforms(LazyMatrixSet& matrices, const GeometryRenderInst* inst)
{
    // A null source leaves the matrix as it was, so a mesh without its own keeps what was last
    // set.
    if (inst->objectToWorld)
        matrices.setObjectToWorld(*inst->objectToWorld);
    if (inst->worldToCamera)
        matrices.setWorldToCamera(*inst->worldToCamera);
    if (inst->projection)
        matrices.setCameraToScreen(*inst->projection);
}

void RenderBinManager::drawMeshPrimitive(GFXDevice* device, const GeometryRenderInst* inst)
{
    if (inst->prim)
        device->drawBufferPrimitive(*inst->prim);
    else
        device->drawBufferPrimitive(inst->primBuffIndex);
}

// The caller must pass a valid index, and the bin must be in a pass. If meshes 4 to 6 can share
// passes and 7 cannot, a call with i = 4 draws three meshes per pass and returns 7.
std::uint32_t RenderBinManager::drawMeshRun(std::uint32_t i, BaseMatInstance* mat, SceneRenderState* state,
                                            MaterialSceneData& sceneData, bool (*inRun)(const RenderInst*),
                                            RunSceneData perMesh)
{
    const std::uint32_t n = mElementList.size();
    GFXDevice* device = GFXDevice::get();
    LazyMatrixSet& matrices = mRenderPass->getMatrixSet();
    auto* first = static_cast<GeometryRenderInst*>(mElementList[i].inst);

    // Holds when the material offers no pass at all: the result is still past i, so a caller
    // looping on it moves on.
    std::uint32_t end = i + 1;
    // The first mesh is copied in again before each nextPass(), because PerMesh drawing leaves the
    // last mesh's values in sceneData.
    for (setupSceneData(first, sceneData); mat->nextPass(state, sceneData); setupSceneData(first, sceneData))
    {
        std::uint32_t j = i;
        for (; j < n; ++j)
        {
            RenderInst* element = mElementList[j].inst;
            // Asked before the cast below, so an element the filter refuses is not treated as a
            // mesh.
            if (inRun && !inRun(element))
                break;
            auto* p = static_cast<GeometryRenderInst*>(element);
            // Each mesh is compared with the first of the run, not with its neighbour; the first
            // itself is exempt.
            if (j != i && meshNeedsNewPass(first, p))
                break;

            if (perMesh == RunSceneData::PerMesh)
            {
                // The copy has to precede applySceneInfo(), or the material would be given the
                // previous mesh's lights and textures.
                setupSceneData(p, sceneData);
                mat->applySceneInfo(state, sceneData);
                setMeshTransforms(matrices, p);
                mat->applyTransforms(matrices, state);
            }
            else
            {
                setMeshTransforms(matrices, p);
                mat->applyTransforms(matrices, state);
                mat->applySceneInfo(state, sceneData);
            }

            if (mat->isInstanced())
            {
                // On false the batch ends with this mesh already in it, so j steps past it; the
                // meshes after it are left to the next run.
                if (!mat->advanceInstance())
                {
                    ++j;
                    break;
                }
                // An instanced mesh is only gathered here; the draw follows once, after the loop.
                continue;
            }
            mat->applyBuffers(p->vertBuff, p->primBuff);
            drawMeshPrimitive(device, p);
        }
        if (mat->isInstanced())
        {
            // A single draw with the first mesh's buffers stands for all gathered instances.
            mat->applyBuffers(first->vertBuff, first->primBuff);
            drawMeshPrimitive(device, first);
        }
        // If the very first element was refused, j still equals i; returning i + 1 keeps the
        // caller from looping on it.
        end = j > i ? j : i + 1;
    }
    return end;
}

void RenderBinManager::initSceneData(MaterialSceneData& data, SceneRenderState* state,
                                     MaterialSceneData::BinKind kind)
{
    // Static because the scene data keeps its address, which must outlive this call.
    static const MatrixF sIdentity(true);
    // Resets everything first, so a reused structure carries nothing over from an earlier render.
    data = MaterialSceneData();
    // A null state, or one without a scene manager, is accepted and leaves the fog at its default.
    if (state && state->getSceneManager())
        data.setFog(state->getSceneManager()->getFogData());
    data.wireframe = GFXDevice::smWireframe;
    data.binKind = kind;
    data.objectToWorld = &sIdentity;
    data.visibility = 1.0f;
    if (state)
        data.ambientColor = state->getAmbientLightColor();
}

// ---- Script interface ---------------------------------------------------------

namespace
{
String renderBinGetBinType(RenderBinManager* bin)
{
    // Returned by value, so the script receives a String of its own and not a pointer into the
    // bin.
    return bin->getRenderInstType().getName();
}
} // namespace

ENGINE_EXPORT_CREATE(RenderBinManager);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderBinManager);

ENGINE_SCRIPT_METHOD0(RenderBinManager, getBinType, renderBinGetBinType, "virtual const char* getBinType()",
                      "Returns the bin type string.");

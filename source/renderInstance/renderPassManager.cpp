// The render pass: bins in render order, instance routing by type, frame
// memory and the pass's script interface.
#include "renderInstance/renderPassManager.h"

#include <cstring>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/gfxVertexBuffer.h"
#include "materials/baseMatInstance.h"
#include "renderInstance/renderBinManager.h"

namespace
{
// Keeps an ordered list of bins and draws a frame through them. Callers take instances from the
// frame allocator, fill them in and hand them to addInst, which passes them to the listeners that
// getAddSignal holds for their type hash. renderBins then sorts the bins, renders them in list
// order, puts the device state back and ends in clearFrame, which releases the frame's memory and
// empties the bins. Instance pointers are therefore good for one frame only. The pass also owns
// its bins, and keeps the matrix set and the depth texture that its users share.
constexpr const char* kRenderPassDoc =
    "@brief A grouping of render bin managers which forms a render pass.\n";
} // namespace

const RenderInstType RenderInstType::Invalid("");

const RenderInstType RenderPassManager::RIT_Mesh("Mesh");
const RenderInstType RenderPassManager::RIT_ParticleSystem("ParticleSystem");
const RenderInstType RenderPassManager::RIT_Shadow("Shadow");
const RenderInstType RenderPassManager::RIT_Sky("Sky");
const RenderInstType RenderPassManager::RIT_Terrain("Terrain");
const RenderInstType RenderPassManager::RIT_Object("Object");
const RenderInstType RenderPassManager::RIT_ObjectTranslucent("ObjectTranslucent");
const RenderInstType RenderPassManager::RIT_Decal("Decal");
const RenderInstType RenderPassManager::RIT_Water("Water");
const RenderInstType RenderPassManager::RIT_Foliage("Foliage");
const RenderInstType RenderPassManager::RIT_Translucent("Translucent");
const RenderInstType RenderPassManager::RIT_Begin("Begin");
const RenderInstType RenderPassManager::RIT_Custom("Custom");
const RenderInstType RenderPassManager::RIT_Particle("Particle");
const RenderInstType RenderPassManager::RIT_Occluder("Occluder");
const RenderInstType RenderPassManager::RIT_Editor("Editor");

// ---- Shared record helpers ----------------------------------------------------

const char* renderInstTypeName(std::uint32_t typeHash)
{
    // A type missing from this table is still routed, since routing uses the hash alone. It only
    // loses its readable name: the result is then null, and addInst prints the hash in hex
    // instead.
    static const RenderInstType* const kKnown[] = {
        &RenderPassManager::RIT_Mesh,
        &RenderPassManager::RIT_ParticleSystem,
        &RenderPassManager::RIT_Shadow,
        &RenderPassManager::RIT_Sky,
        &RenderPassManager::RIT_Terrain,
        &RenderPassManager::RIT_Object,
        &RenderPassManager::RIT_ObjectTranslucent,
        &RenderPassManager::RIT_Decal,
        &RenderPassManager::RIT_Water,
        &RenderPassManager::RIT_Foliage,
        &RenderPassManager::RIT_Translucent,
        &RenderPassManager::RIT_Begin,
        &RenderPassManager::RIT_Custom,
        &RenderPassManager::RIT_Particle,
        &RenderPassManager::RIT_Occluder,
        &RenderPassManager::RIT_Editor,
    };
    for (const RenderInstType* type : kKnown)
        if (type->getHash() == typeHash)
            return type->getName().c_str();
    return nullptr;
}

// The type hash alone decides the cast, so an instance that carries one of these three types must
// really be a GeometryRenderInst. Other types give null, for instance Terrain or Object, as does a
// null instance.
BaseMatInstance* getRenderInstMaterial(const RenderInst* inst)
{
    if (!inst)
        return nullptr;
    const std::uint32_t type = inst->typeHash;
    if (type == RenderPassManager::RIT_Mesh.getHash() || type == RenderPassManager::RIT_Decal.getHash() ||
        type == RenderPassManager::RIT_Translucent.getHash())
        return static_cast<const GeometryRenderInst*>(inst)->matInst;
    return nullptr;
}

// Tells whether b can be drawn with the state already set up for a. Neither pointer may be null,
// unless both are.
bool meshNeedsNewPass(const GeometryRenderInst* a, const GeometryRenderInst* b)
{
    if (a == b)
        return false;
    // Sort texts compare as text, with case; a missing material sorts as none.
    const BaseMatInstance* matA = a->matInst;
    const BaseMatInstance* matB = b->matInst;
    // Two different material instances still share a pass when their sort texts are equal. If just
    // one of the two is missing, a new pass is needed; if both are missing, the pointers are equal
    // and the check moves on to the buffers.
    if (matA != matB)
    {
        if (!matA || !matB || !(matA->getSortText() == matB->getSortText()))
            return true;
    }
    if (a->vertBuff != b->vertBuff || a->primBuff != b->primBuff || a->prim != b->prim ||
        a->primBuffIndex != b->primBuffIndex)
        return true;
    // The light lists are compared as raw bytes, so the same lights in another order also count as
    // a difference.
    return std::memcmp(a->lights, b->lights, sizeof(a->lights)) != 0;
}

// ---- Class record -------------------------------------------------------------

ConcreteClassRep<RenderPassManager> RenderPassManager::sClassRep("RenderPassManager", "TypeRenderPassManager",
                                                                 &SimObject::sClassRep, "", kRenderPassDoc);

namespace
{
std::int32_t gTypeRenderPassManagerRefId = -1;
SimObjectRefConsoleBaseType<RenderPassManager> gTypeRenderPassManagerRef(&gTypeRenderPassManagerRefId,
                                                                         "TypeRenderPassManagerRef");
} // namespace

const EngineTypeInfo* RenderPassManager::staticGetType()
{
    // Built on the first call, which also makes the parent's type description exist before this
    // one refers to it, whatever order the program's globals start in.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RenderPassManager, _Private::_ConcreteClassBase<RenderPassManager>>>
        sType("RenderPassManager", &EngineExportScope::root(), kRenderPassDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RenderPassManager::getType() const
{
    return staticGetType();
}

// One signal serves all passes, so a listener hears the bins of each of them. The flag is true
// just before a bin renders and false just after.
RenderPassManager::RenderBinSignal& RenderPassManager::binSignal()
{
    static RenderBinSignal sSignal;
    return sSignal;
}

// ---- Life ---------------------------------------------------------------------

RenderPassManager::RenderPassManager() : mFrameAllocator(std::make_unique<ChunkAllocator>(FrameBlockSize)) {}

RenderPassManager::~RenderPassManager()
{
    // Taken out first: a deleted bin's onRemove looks for its pass.
    Vector<RenderBinManager*> bins;
    for (RenderBinManager* bin : mBins)
        bins.push_back(bin);
    mBins.setSize(0);
    for (RenderBinManager* bin : bins)
    {
        // Cut the link back first, so that the bin's removal code does not find a pass that is
        // half destroyed.
        bin->setRenderPass(nullptr);
        // A registered bin has to leave through the simulation, which knows it by name and id; a
        // plain delete is for one that is not registered.
        if (bin->isProperlyAdded())
            bin->deleteObject();
        else
            delete bin;
    }
    mDepthTexture = nullptr;
    // The map holds bare pointers made in getAddSignal, so clearing it alone would leak the
    // signals. References handed out by getAddSignal end here.
    for (auto& node : mTypeSignals)
        delete node.value;
    mTypeSignals.clear();
}

// ---- Bins ---------------------------------------------------------------------

void RenderPassManager::addManager(RenderBinManager* bin)
{
    if (!bin)
        return;
    // Registration comes before any change to the lists, so a bin that fails it leaves this pass
    // and its previous one as they were.
    if (!bin->isProperlyAdded() && !bin->addToSim())
    {
        Con::errorLine("RenderPassManager::addManager - could not register the bin");
        return;
    }
    // A bin is in one pass's list at most.
    if (RenderPassManager* previous = bin->getRenderPass(); previous && previous != this)
        previous->removeManager(bin);
    bin->setRenderPass(this);
    // Listed once: a bin added again takes its new place, and its deletion
    // leaves no second entry behind.
    for (std::uint32_t i = 0; i < mBins.size(); ++i)
        if (mBins[i] == bin)
        {
            mBins.erase(i);
            break;
        }
    std::uint32_t at = 0;
    // Passing over equal orders keeps bins of the same order in the sequence they were added. With
    // orders 0.2, 0.5 and 0.8 listed, a new 0.5 goes in at index 2, behind the old one. The order
    // is read only here, so a bin whose order changes later must be added again to move.
    while (at < mBins.size() && mBins[at]->getRenderOrder() <= bin->getRenderOrder())
        ++at;
    mBins.insert(at, bin);
}

// Unlists the bin without deleting it, so the caller has to look after it from then on. Stopping
// at the first match is enough because addManager lists a bin once.
void RenderPassManager::removeManager(RenderBinManager* bin)
{
    if (!bin)
        return;
    bin->setRenderPass(nullptr);
    for (std::uint32_t i = 0; i < mBins.size(); ++i)
        if (mBins[i] == bin)
        {
            mBins.erase(i);
            return;
        }
}

RenderBinManager* RenderPassManager::getManager(std::int32_t index) const
{
    // The range is checked while the index is still signed; after the cast, -1 would be a huge
    // positive number.
    if (index < 0 || index >= getManagerCount())
        return nullptr;
    return mBins[static_cast<std::uint32_t>(index)];
}

// ---- Instances ----------------------------------------------------------------

RenderPassManager::AddInstSignal& RenderPassManager::getAddSignal(std::uint32_t typeHash)
{
    // The signal is made on first request and lives on the heap, so the returned reference stays
    // good when the map grows.
    auto* node = mTypeSignals.findOrInsert(typeHash);
    if (!node->value)
        node->value = new AddInstSignal;
    return *node->value;
}

void RenderPassManager::addInst(RenderInst* inst)
{
    if (!inst)
        return;
    // A plain find, so that instances of unknown types do not fill the map with empty signals. A
    // signal may also exist with nobody connected, which counts as having no bin.
    auto* node = mTypeSignals.find(inst->typeHash);
    if (node && node->value && !node->value->isEmpty())
    {
        node->value->notify(inst);
        return;
    }
    // An instance no bin takes is not drawn. That is said rather than passed
    // over in silence, since an effect whose bin the render set-up left out
    // otherwise just never shows with no word why; and said once per type,
    // since a line per instance would come every frame for as long as the
    // effect is in view.
    if (!mUnbinnedTypesReported.insert(inst->typeHash).second)
        return;
    const char* name = renderInstTypeName(inst->typeHash);
    const char* passName = getName().isNull() || !*getName().c_str() ? "(unnamed)" : getName().c_str();
    if (name)
        Con::warnLine(
            "RenderPassManager::addInst - the pass %s has no bin for instances of type \"%s\"; they "
            "are not drawn",
            passName, name);
    else
        Con::warnLine(
            "RenderPassManager::addInst - the pass %s has no bin for instances of type 0x%08x; they "
            "are not drawn",
            passName, inst->typeHash);
}

// The memory is zeroed and lasts until clearFrame. It is never given back singly, so nothing may
// keep a pointer to it past the frame.
void* RenderPassManager::allocFrame(std::size_t size)
{
    void* memory = mFrameAllocator->alloc(size);
    std::memset(memory, 0, size);
    return memory;
}

GeometryRenderInst* RenderPassManager::allocMeshInst()
{
    GeometryRenderInst* inst = allocInst<GeometryRenderInst>();
    // Starts at full visibility, so that only callers that fade a mesh need to set it.
    inst->visibility = 1.0f;
    return inst;
}

DelegateRenderInst* RenderPassManager::allocObjectInst()
{
    return allocInst<DelegateRenderInst>();
}

void RenderPassManager::renderBins(SceneRenderState* state)
{
    // All bins are sorted before the first one renders. This loop, unlike the one below, walks the
    // list directly, so a bin's sort must not add or remove bins.
    for (RenderBinManager* bin : mBins)
        bin->sort();

    GFXDevice* device = GFXDevice::get();
    MatrixF projection(true);
    if (device)
    {
        device->pushWorldMatrix();
        // Only the world matrix is pushed, so the projection is copied here and set again by hand
        // after the bins have run.
        projection = device->getProjectionMatrix();
    }
    // Counted again each step: a bin's render may change the list.
    for (std::uint32_t i = 0; i < mBins.size(); ++i)
    {
        // The pointer is held across the render, so both notifications name the same bin even if
        // the list shifts meanwhile. A bin that removes itself must therefore not be deleted
        // before render returns.
        RenderBinManager* bin = mBins[i];
        binSignal().notify(bin, state, true);
        bin->render(state);
        binSignal().notify(bin, state, false);
    }
    if (device)
    {
        device->popWorldMatrix();
        device->setProjectionMatrix(projection);
        device->unbindShaders();
        // Empties each sampler, so that no texture a bin bound stays attached after the pass.
        for (std::uint32_t stage = 0; stage < device->samplerCount(); ++stage)
            device->bindTexture(stage, nullptr);
    }
    // Must come last, since the bins draw from instances that live in the frame memory.
    clearFrame();
}

void RenderPassManager::clearFrame()
{
    const std::size_t blocks = mFrameAllocator->getBlockCount();
    if (blocks > 1)
    {
        // The frame outgrew the block: one block of what it took (an upper
        // bound, blocks were full but for their tails) serves the next.
        const std::size_t size = blocks * mFrameAllocator->getBlockSize();
        // Three blocks of size s become one block of 3s, so an equal frame next time should fit in
        // a single block. The size only grows; nothing here reduces it. Replacing the allocator
        // also frees the old blocks at once.
        mFrameAllocator = std::make_unique<ChunkAllocator>(size);
        (void)mFrameAllocator->alloc(1);
    }
    mFrameAllocator->freeBlocks(true);
    // The instances are already gone at this point, so a bin's clear may drop its pointers to them
    // but must not follow them.
    for (RenderBinManager* bin : mBins)
        bin->clear();
}

// ---- Matrices and depth -------------------------------------------------------

const MatrixF* RenderPassManager::getMatrix(MatrixKind kind)
{
    // Every kind other than View means the projection, here and in setMatrix. The pointer leads
    // into the pass's own matrix set, so it must not outlive the pass.
    return &mMatrixSet.get(kind == View ? LazyMatrixSet::WorldToCamera : LazyMatrixSet::CameraToScreen);
}

void RenderPassManager::setMatrix(MatrixKind kind, const MatrixF& matrix)
{
    if (kind == View)
        mMatrixSet.setSceneWorldToCamera(matrix);
    else
        mMatrixSet.setSceneCameraToScreen(matrix);
}

// Outside OpenGL this returns the texture that was set, whatever its size, or else the marker for
// the device's default depth buffer. On OpenGL the pass makes a texture of its own that matches
// the active render target.
GFXTexHandle RenderPassManager::getDepthTargetTexture()
{
    GFXDevice* device = GFXDevice::get();
    const bool openGL = device && device->adapterType() == OpenGL;
    GFXTarget* target = device ? device->getActiveRenderTarget() : nullptr;
    if (!mDepthTexture.isNull())
    {
        if (!openGL)
            return mDepthTexture;
        // On OpenGL the sizes must agree: a 1280x720 texture is kept for a 1280x720 target, but
        // replaced once the target is 1920x1080.
        if (target && mDepthTexture->getWidth() == target->getSize().x &&
            mDepthTexture->getHeight() == target->getSize().y)
            return mDepthTexture;
    }
    if (!openGL)
        return GFXTexHandle(GFXTextureTarget::defaultDepthStencilMarker());
    // The old texture is let go before the new one is allocated. With no active target the handle
    // stays null, and callers receive that.
    mDepthTexture = nullptr;
    if (target)
    {
        const Point2I size = target->getSize();
        mDepthTexture.allocate(static_cast<std::uint32_t>(size.x), static_cast<std::uint32_t>(size.y),
                               GFXFormatD24S8, &GFXDefaultZTargetProfile,
                               "RenderPassManager::getDepthTargetTexture");
    }
    return mDepthTexture;
}

// Null clears the texture. On OpenGL a texture set here lasts only while its size matches the
// active target, as getDepthTargetTexture otherwise replaces it.
void RenderPassManager::setDepthTargetTexture(GFXTextureObject* texture)
{
    if (mDepthTexture.getPointer() != texture)
        mDepthTexture = texture;
}

// ---- Script interface ---------------------------------------------------------

namespace
{
// These plain functions give the script bindings below something to call. They forward to the
// members, so scripts get the same handling of null bins and of indices out of range.
std::int32_t renderPassGetManagerCount(RenderPassManager* pass)
{
    return pass->getManagerCount();
}
RenderBinManager* renderPassGetManager(RenderPassManager* pass, std::int32_t index)
{
    return pass->getManager(index);
}
void renderPassAddManager(RenderPassManager* pass, RenderBinManager* bin)
{
    pass->addManager(bin);
}
void renderPassRemoveManager(RenderPassManager* pass, RenderBinManager* bin)
{
    pass->removeManager(bin);
}
} // namespace

ENGINE_EXPORT_CREATE(RenderPassManager);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderPassManager);

// The signature is a hand-written text beside the bound function, so a change to one has to be
// carried over to the other.
ENGINE_SCRIPT_METHOD0(RenderPassManager, getManagerCount, renderPassGetManagerCount,
                      "virtual S32 getManagerCount()", "Returns the total number of bin managers.");
ENGINE_SCRIPT_METHOD(RenderPassManager, getManager, renderPassGetManager,
                     "virtual RenderBinManager* getManager( S32 index )",
                     "Returns the render bin manager at the index or null if the index is out of range.");
ENGINE_SCRIPT_METHOD(RenderPassManager, addManager, renderPassAddManager,
                     "virtual void addManager( RenderBinManager *renderBin )",
                     "Add as a render bin manager to the pass.");
ENGINE_SCRIPT_METHOD(RenderPassManager, removeManager, renderPassRemoveManager,
                     "virtual void removeManager( RenderBinManager *renderBin )",
                     "Removes a render bin manager.");

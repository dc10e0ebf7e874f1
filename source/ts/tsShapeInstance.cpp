// Shape instances: construction, the object instances and their draw step,
// the trigger counters, the level-of-detail preferences and the instanced
// material variants of shape meshes.
#include "ts/tsShapeInstance.h"

#include <algorithm>

#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "core/module.h"
#include "gfx/gfxDevice.h"
#include "materials/baseMatInstance.h"
#include "materials/baseMaterialDefinition.h"
#include "materials/materialFeatureTypes.h"
#include "math/viewFrustum.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsRenderState.h"

namespace
{
// Registered at start-up, so that every instance keeps the hook at one index.
const MatInstanceHookKind& sInstancingHookType = InstancingMaterialHook::type();

// Valid numbers run from 1 to MaxTriggerNumbers - 1. The number indexes the count arrays directly,
// so slot 0 is never counted in, while the state bit sits at number - 1.
bool validTriggerNumber(std::int32_t number)
{
    return number > 0 && number < TSShapeInstance::MaxTriggerNumbers;
}
} // namespace

// ---- Construction -------------------------------------------------------------------

TSShapeInstance::TSShapeInstance(const Resource<TSShape>& shape, bool loadMaterials) : mShapeResource(shape)
{
    // The resource member keeps its hold on the shape; mShape is the plain pointer that the rest
    // of the class works with.
    mShape = mShapeResource.getPointer();
    buildInstanceData(loadMaterials);
}

// With a bare pointer mShapeResource stays empty, so the caller must keep the shape alive for as
// long as this instance, and the billboard set-up in buildInstanceData is skipped.
TSShapeInstance::TSShapeInstance(TSShape* shape, bool loadMaterials) : mShape(shape)
{
    buildInstanceData(loadMaterials);
}

const TSShapeInstance::NodeSets TSShapeInstance::kNoNodeSets{};

// The sets are allocated on the first edit, so an instance that never edits them carries only a
// null pointer.
TSShapeInstance::NodeSets& TSShapeInstance::editNodeSets()
{
    if (!mNodeSets)
        mNodeSets = std::make_unique<NodeSets>();
    return *mNodeSets;
}

TSShapeInstance::~TSShapeInstance()
{
    mMeshObjects.clear();
    // The loop ends only because destroyThread takes the thread out of mThreadList; a version that
    // left it there would spin forever.
    while (!mThreadList.empty())
        destroyThread(mThreadList.back());
    // The list is deleted only when this instance owns it. Otherwise it belongs elsewhere, for
    // instance to the shape, and other instances may still draw with it.
    if (mOwnMaterialList)
        delete mMaterialList;
    mMaterialList = nullptr;
    mOwnMaterialList = false;
}

// Shared by both constructors. The plain fields and triggers are set before the null test, so an
// instance without a shape is still in a defined state, with no node transforms and no mesh
// objects.
void TSShapeInstance::buildInstanceData(bool loadMaterials)
{
    mCurrentDetailLevel = 0;
    mCurrentIntraDetailLevel = 1.0f;
    mAlphaAlways = false;
    mAlphaAlwaysValue = 1.0f;
    mOwnMaterialList = false;
    mMaterialList = nullptr;
    mScaleCurrentlyAnimated = false;
    resetTriggers();
    if (!mShape)
        return;

    if (loadMaterials)
        setMaterialList(mShape->materialList.get());

    initNodeTransforms();
    initMeshObjects();

    // One entry per sub-shape, all marked dirty. This has to come before animateSubtrees, which
    // would otherwise find no flags telling it that the fresh transforms are out of date.
    mDirtyFlags.assign(mShape->subShapeFirstNode.size(), AllDirtyMask);
    mGroundThread = nullptr;
    mCurrentDetailLevel = 0;
    // Each sub-shape animated once, by the first detail level that uses it.
    animateSubtrees();

    // Billboard details need a real graphics device and the path of the resource, so they are
    // skipped on a null device, without materials, or for a shape given by bare pointer.
    GFXDevice* device = GFXDevice::get();
    if (loadMaterials && !mShapeResource.isNull() && device && device->adapterType() != NullDevice)
        mShape->setupBillboardDetails(mShapeResource.getPath().getFullPath());
}

void TSShapeInstance::initNodeTransforms()
{
    // Until the first animation every node sits at the shape origin, so a
    // shape that is never animated (imposters only) still has sound matrices.
    mNodeTransforms.resize(mShape->nodes.size(), MatrixF(true));
}

void TSShapeInstance::initMeshObjects()
{
    const std::size_t count = mShape->objects.size();
    mMeshObjects.resize(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const TSShape::Object& object = mShape->objects[i];
        MeshObjectInstance& entry = mMeshObjects[i];
        // This is the address of the vector itself, not of its elements, so resizing
        // mNodeTransforms does no harm, but the entries are tied to this instance and must not be
        // copied into another.
        entry.mTransforms = &mNodeTransforms;
        entry.nodeIndex = object.nodeIndex;
        const bool hasMeshes = object.numMeshes > 0 && object.startMeshIndex >= 0 &&
                               std::size_t(object.startMeshIndex) < mShape->meshes.size();
        // The list points into the shape's own mesh array, as entry.object does into its object
        // array, so neither may be reallocated while instances exist. With startMeshIndex 4 and
        // numMeshes 3, object details 0 to 2 pick meshes 4 to 6.
        entry.meshList = hasMeshes ? mShape->meshes.data() + object.startMeshIndex : nullptr;
        entry.object = &object;
        entry.forceHidden = false;
    }
}

void TSShapeInstance::setMeshForceHidden(std::int32_t objectIndex, bool hidden)
{
    // An index out of range is ignored, so the result of a failed lookup such as -1 can be passed
    // straight in.
    if (objectIndex >= 0 && std::size_t(objectIndex) < mMeshObjects.size())
        mMeshObjects[std::size_t(objectIndex)].forceHidden = hidden;
}

// ---- Object instances ---------------------------------------------------------------

MatrixF TSShapeInstance::ObjectInstance::getTransform() const
{
    // An object with no node, or an index beyond the transforms, is placed at the shape origin.
    if (nodeIndex < 0 || !mTransforms || std::size_t(nodeIndex) >= mTransforms->size())
        return MatrixF(true);
    return (*mTransforms)[std::size_t(nodeIndex)];
}

TSMesh* TSShapeInstance::MeshObjectInstance::getMesh(std::int32_t objectDetail) const
{
    // A detail the object has no mesh for gives null, which render treats as nothing to draw.
    if (!meshList || !object || objectDetail < 0 || objectDetail >= object->numMeshes)
        return nullptr;
    return meshList[objectDetail];
}

void TSShapeInstance::MeshObjectInstance::render(std::int32_t objectDetail, TSMaterialList* materials,
                                                 const ShapeRenderState& state, float alpha)
{
    // The two factors multiply: visible 0.05 with alpha 0.1 gives 0.005 and is skipped, while 0.5
    // with 0.5 gives 0.25 and is drawn at that fade.
    if (forceHidden || visible * alpha <= 0.01f)
        return;
    TSMesh* mesh = getMesh(objectDetail);
    if (!mesh)
        return;

    const MatrixF transform = getTransform();
    if (state.culler)
    {
        // The box is copied because mul changes it in place, and the mesh bounds are shared by
        // every instance of the shape. Only the node transform is applied, so the culler is
        // expected in shape space, not world space.
        Box3F box = mesh->bounds;
        transform.mul(box);
        ViewFrustum culler = *state.culler;
        if (culler.isBoxOutside(box))
            return;
    }
    GFXDevice* device = GFXDevice::get();
    if (device)
    {
        // All early returns lie above this push, so it is always matched by the pop at the end. A
        // new return below it would leave the matrix stack unbalanced.
        device->pushWorldMatrix();
        device->setWorldMatrix(device->getWorldMatrix() * transform);
    }
    // A shape read before the graphics device came up (a datablock's, at
    // start-up) has no device buffers yet: they are made on its first draw.
    if (mesh->getMeshType() == TSMesh::StandardMeshType && mesh->vertexBuffer.isNull())
        mesh->createBuffers(mesh->vertexBuffer, mesh->primitiveBuffer);
    // The fade is stored on the shared mesh, so it must be written before each draw or the value
    // of the last instance drawn would be used.
    mesh->fade = visible * alpha;
    const std::uint32_t now = Sim::getCurrentTime();
    // Draws repeated at the same simulation time pass false, so skinning already done for that
    // time need not be repeated. The vertex and primitive buffers passed along belong to this
    // object instance, not to the mesh.
    const bool skinDirty = now != mLastTime;
    mesh->render(materials, state, skinDirty, *mTransforms, mVertexBuffer, mPrimitiveBuffer);
    mLastTime = now;
    if (device)
        device->popWorldMatrix();
}

// ---- Triggers -----------------------------------------------------------------------

void TSShapeInstance::resetTriggers()
{
    mTriggerStates = 0;
    std::fill(std::begin(mTriggerStateFiredCounts), std::end(mTriggerStateFiredCounts), 0);
    std::fill(std::begin(mTriggerStateConsumedCounts), std::end(mTriggerStateConsumedCounts), 0);
}

// Changes the bit alone and leaves both counts as they are. Trigger 3 uses bit 2, mask 4.
void TSShapeInstance::setTriggerStateBit(std::int32_t number, bool on)
{
    if (!validTriggerNumber(number))
        return;
    if (on)
        mTriggerStates |= 1u << (number - 1);
    else
        mTriggerStates &= ~(1u << (number - 1));
}

bool TSShapeInstance::getTriggerState(std::int32_t number, bool clear)
{
    if (!validTriggerNumber(number))
        return false;
    const bool on = (mTriggerStates & (1u << (number - 1))) != 0;
    // The state was read above, so the caller gets the value from before the clearing. The fired
    // and consumed counts do not change.
    if (clear)
        setTriggerStateBit(number, false);
    return on;
}

void TSShapeInstance::fireTrigger(std::int32_t number)
{
    if (!validTriggerNumber(number))
        return;
    ++mTriggerStateFiredCounts[number];
    setTriggerStateBit(number, true);
}

std::int32_t TSShapeInstance::getFiredCount(std::int32_t number) const
{
    return validTriggerNumber(number) ? mTriggerStateFiredCounts[number] : 0;
}

std::int32_t TSShapeInstance::getConsumedCount(std::int32_t number) const
{
    return validTriggerNumber(number) ? mTriggerStateConsumedCounts[number] : 0;
}

void TSShapeInstance::consumeTrigger(std::int32_t number)
{
    if (!validTriggerNumber(number))
        return;
    // The bit stays on until consumption catches up. With 3 fired and 1 consumed, this call makes
    // it 2 and the trigger stays on; the next makes it 3 and turns it off.
    if (++mTriggerStateConsumedCounts[number] >= mTriggerStateFiredCounts[number])
        setTriggerStateBit(number, false);
}

// Whole arrays are copied, slot 0 included, so both destinations must have room for
// MaxTriggerNumbers entries.
void TSShapeInstance::getTriggerData(std::uint32_t& state, std::int32_t fired[MaxTriggerNumbers],
                                     std::int32_t consumed[MaxTriggerNumbers]) const
{
    state = mTriggerStates;
    std::copy(std::begin(mTriggerStateFiredCounts), std::end(mTriggerStateFiredCounts), fired);
    std::copy(std::begin(mTriggerStateConsumedCounts), std::end(mTriggerStateConsumedCounts), consumed);
}

void TSShapeInstance::setTriggerData(std::uint32_t state, const std::int32_t fired[MaxTriggerNumbers],
                                     const std::int32_t consumed[MaxTriggerNumbers])
{
    // The state is taken as given and not worked out from the counts, so the three arguments
    // should come from one matching snapshot, as getTriggerData yields.
    mTriggerStates = state;
    std::copy(fired, fired + MaxTriggerNumbers, mTriggerStateFiredCounts);
    std::copy(consumed, consumed + MaxTriggerNumbers, mTriggerStateConsumedCounts);
}

// ---- Preferences --------------------------------------------------------------------

namespace _TSShapeInstance
{
struct _ModuleInst final : Module
{
    const char* getName() const override { return "TSShapeInstance"; }
    void initialize() override
    {
        // Each variable is bound to the address of a static member, so the type tag must match
        // that member's type, and a script write changes the value for all instances at once.
        Con::addVariable(
            "$pref::TS::detailAdjust", TypeF32, &TSShapeInstance::smDetailAdjust,
            "@brief User perference for scaling the TSShape level of detail.\nThe smaller the value "
            "the closer the camera must get to see the highest LOD.  This setting can have a huge "
            "impact on performance in mesh heavy scenes.  The default value is 1.\n@ingroup "
            "Rendering\n");
        Con::addVariable(
            "$pref::TS::skipLoadDLs", TypeS32, &TSShapeInstance::smNumSkipLoadDetails,
            "@brief User perference which causes TSShapes to skip loading higher lods.\nThis "
            "potentialy reduces the GPU resources and materials generated as well as limits the LODs "
            "rendered.  The default value is 0.\n@see $pref::TS::skipRenderDLs\n@ingroup "
            "Rendering\n");
        Con::addVariable(
            "$pref::TS::skipRenderDLs", TypeS32, &TSShapeInstance::smNumSkipRenderDetails,
            "@brief User perference which causes TSShapes to skip rendering higher lods.\nThis will "
            "reduce the number of draw calls and triangles rendered and improve rendering "
            "performance when proper LODs have been created for your models. The default value is "
            "0.\n@see $pref::TS::skipLoadDLs\n@ingroup Rendering\n");
        Con::addVariable(
            "$pref::TS::smallestVisiblePixelSize", TypeF32, &TSShapeInstance::smSmallestVisiblePixelSize,
            "@brief User perference which sets the smallest pixel size at which TSShapes will skip "
            "rendering.\nThis will force all shapes to stop rendering when they get smaller than "
            "this size. The default value is -1 which disables it.\n@ingroup Rendering\n");
        Con::addVariable(
            "$pref::TS::maxInstancingVerts", TypeS32, &TSShapeInstance::smMaxInstancingVerts,
            "@brief Enables mesh instancing on non-skin meshes that have less that this count of "
            "verts.\nThe default value is 200.  Higher values can degrade performance.\n@ingroup "
            "Rendering\n");
    }
} gModuleInst;
} // namespace _TSShapeInstance

// ---- Instanced material variants ----------------------------------------------------

const MatInstanceHookKind& InstancingMaterialHook::type()
{
    // A function-local static is built on first call, so the kind is ready even when another
    // file's static initialiser asks for it first.
    static const MatInstanceHookKind sType("Instancing");
    return sType;
}

InstancingMaterialHook::~InstancingMaterialHook()
{
    delete mInstancedMat;
}

// Returns the instanced twin of a material, made on first request and kept on the material's hook.
// The hook owns it, so callers must not delete it, and they must cope with null.
BaseMatInstance* getInstancingMaterial(BaseMatInstance* material)
{
    if (!material)
        return nullptr;
    (void)sInstancingHookType;
    if (auto* hook = static_cast<InstancingMaterialHook*>(material->getHook(InstancingMaterialHook::type())))
        return hook->mInstancedMat;

    auto* hook = new InstancingMaterialHook();
    // The hook is attached before the variant is known to work. If creation or init fails, it
    // keeps a null, and later calls return that at once instead of trying again.
    material->attachHook(hook);
    BaseMaterialDefinition* definition = material->getMaterial();
    BaseMatInstance* instanced = definition ? definition->createMatInstance() : nullptr;
    if (instanced)
    {
        // A copy of the feature set is extended, so the original material keeps its own features.
        MaterialFeatureSet features = material->getRequestedFeatures();
        features.insert(MFT_UseInstancing);
        // The flag is raised only around init and lowered on success and failure alike, so that
        // other material set-up does not run under it.
        ShapeMaterialInitFlag = true;
        if (!instanced->init(features, material->getVertexLayout()))
        {
            delete instanced;
            instanced = nullptr;
        }
        ShapeMaterialInitFlag = false;
    }
    hook->mInstancedMat = instanced;
    return instanced;
}

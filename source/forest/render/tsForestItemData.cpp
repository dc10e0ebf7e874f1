// The shape item type: loading and reloading its shape, single items drawn
// at their detail, the imposter choice, and the imposter batches.
#include "forest/render/tsForestItemData.h"

#include <cmath>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/resourceManager.h"
#include "core/util/path.h"
#include "forest/render/windDeformationHLSL.h"
#include "gfx/gfxDevice.h"
#include "materials/baseMatInstance.h"
#include "materials/materialManager.h"
#include "renderInstance/renderImposterMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"
#include "ts/tsLastDetail.h"
#include "ts/tsMaterialList.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr const char* kTSForestItemDataDoc =
    "@brief Concrete implementation of ForestItemData which loads and renders dts format shapeFiles.\n\n"
    "@ingroup Forest";

using FileChangedDelegate = Delegate<void(const Quenor::Path&)>;
} // namespace

std::int32_t TypeTSForestItemDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<TSForestItemData> gTypeTSForestItemDataRef(&TypeTSForestItemDataRef,
                                                                       "TypeTSForestItemDataRef");
} // namespace

ConcreteClassRep<TSForestItemData> TSForestItemData::sClassRep("TSForestItemData", "TypeTSForestItemData",
                                                               &ForestItemData::sClassRep, "",
                                                               kTSForestItemDataDoc,
                                                               AbstractClassRep::GameGroupMask,
                                                               AbstractClassRep::DataBlockKind);

const EngineTypeInfo* TSForestItemData::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<TSForestItemData, _Private::_ConcreteClassBase<TSForestItemData>>>
        sType("TSForestItemData", &EngineExportScope::root(), kTSForestItemDataDoc,
              ForestItemData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* TSForestItemData::getType() const
{
    return staticGetType();
}

void TSForestItemData::initPersistFields()
{
    Parent::registerFields();
}

TSForestItemData::TSForestItemData() = default;

TSForestItemData::~TSForestItemData()
{
    // The flag is still set only when onRemove has not run; a delegate left behind would call into
    // a destroyed object.
    if (mWatchingFiles)
        ResourceManager::get().getChangedSignal().removeDelegate(
            FileChangedDelegate::fromMethod<&TSForestItemData::onShapeFileChanged>(this));
}

bool TSForestItemData::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Subscribed only after the parent has accepted the object, so a failed add leaves no delegate
    // behind.
    ResourceManager::get().getChangedSignal().subscribe(
        FileChangedDelegate::fromMethod<&TSForestItemData::onShapeFileChanged>(this), 0.5f);
    mWatchingFiles = true;
    return true;
}

void TSForestItemData::onRemove()
{
    if (mWatchingFiles)
        ResourceManager::get().getChangedSignal().removeDelegate(
            FileChangedDelegate::fromMethod<&TSForestItemData::onShapeFileChanged>(this));
    mWatchingFiles = false;
    mShapeInstance.reset();
    Parent::onRemove();
}

bool TSForestItemData::preload(bool server, String&)
{
    // Has to be known before the shape is loaded, because loadShape reads it to decide whether to
    // set the material path.
    mIsClientObject = !server;
    return true;
}

void TSForestItemData::inspectPostApply()
{
    Parent::inspectPostApply();
    // The instance was built from the old shape, so it goes before loadShape replaces that shape;
    // getShapeInstance makes a new one when next asked.
    mShapeInstance.reset();
    loadShape();
    // The batches point at the old shape's imposters.
    changedSignal().notify();
}

// Everything is cleared first, so each early return leaves the same consistent state: no shape and
// two empty detail lists. The caller drops the shape instance and raises changedSignal where that
// is needed.
void TSForestItemData::loadShape()
{
    mShape = Resource<TSShape>();
    mCollisionDetails.clear();
    mLOSDetails.clear();
    if (shapeFile.isNull() || !*shapeFile.c_str())
        return;
    mShape = ResourceManager::get().load(Quenor::Path(shapeFile.c_str()));
    if (mShape.isNull())
        return;
    // Materials are looked up beside the shape file, and only the client's copy needs them.
    if (mIsClientObject && mShape->materialList)
        mShape->materialList->setLookupPath(Quenor::Path(shapeFile.c_str()).getRootAndPath());
    mShape->findColDetails(false, mCollisionDetails, &mLOSDetails);
}

void TSForestItemData::onShapeFileChanged(const Quenor::Path& path)
{
    // The signal reports other resources' files as well, so only a change to this type's own full
    // path goes on to reload.
    if (shapeFile.isNull() || path.getFullPath() != Quenor::Path(shapeFile.c_str()).getFullPath())
        return;
    mShapeInstance.reset();
    loadShape();
    changedSignal().notify();
}

Box3F TSForestItemData::getObjectBox() const
{
    if (mShape.isNull())
        return Box3F(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    return mShape->bounds;
}

// One instance serves all items of this type, so whatever is set on it for one item stays until
// the next item sets it again.
TSShapeInstance* TSForestItemData::getShapeInstance()
{
    if (mShapeInstance)
        return mShapeInstance.get();
    if (mShape.isNull())
        return nullptr;
    mShapeInstance = std::make_unique<TSShapeInstance>(mShape, true);
    // The vertex colours hold the bending weights, so a shape without them keeps its plain
    // materials. The choice is made once per instance: a new windScale counts only after the
    // instance is dropped, as inspectPostApply does.
    if (windScale > 0.0f && mShape->vertexLayout.hasColor())
    {
        MaterialManager* materials = MaterialManager::get();
        MaterialFeatureSet features;
        if (materials)
            features = materials->getDefaultFeatures();
        // The cloned materials carry this feature, and decideFeature in the wind code looks for it
        // before it turns bending on.
        features.insert(MFT_WindEffect, -1);
        mShapeInstance->cloneMaterialList(&features);
    }
    return mShapeInstance.get();
}

TSLastDetail* TSForestItemData::getImposter()
{
    if (!getShapeInstance())
        return nullptr;
    // A shape instance exists only when mShape is loaded, so the call above also covers the use of
    // mShape here.
    const std::int32_t detail = mShape->smallestVisibleDL;
    if (detail < 0 || std::size_t(detail) >= mShape->details.size())
        return nullptr;
    // A detail with a subshape number of 0 or more is real geometry, not a billboard. The
    // billboard list may be shorter than the detail list, so its length is checked separately.
    if (mShape->details[std::size_t(detail)].subShapeNum >= 0 ||
        std::size_t(detail) >= mShape->billboardDetails.size())
        return nullptr;
    return mShape->billboardDetails[std::size_t(detail)].get();
}

bool TSForestItemData::isImposterAt(const SceneRenderState* state, const ForestItem& item, float distance)
{
    TSShapeInstance* instance = getShapeInstance();
    if (!instance)
        return false;
    // Dividing by the scale turns the distance into the unscaled shape's terms: an item of scale 2
    // at 100 units gets the detail of a scale 1 item at 50.
    const std::int32_t detail = instance->chooseDetailForDistance(state, distance / item.scale);
    // No detail is left at this distance. Answering true sends the cell down the batch path of
    // prepareRender, which may still skip it by pixel size.
    if (detail < 0)
        return true;
    if (std::size_t(detail) >= mShape->details.size() ||
        mShape->details[std::size_t(detail)].subShapeNum >= 0)
        return false;
    return std::size_t(detail) < mShape->billboardDetails.size();
}

// Draws the item at once and returns true only if it was drawn, which is what prepareRender
// counts.
bool TSForestItemData::renderItem(ShapeRenderState& state, const ForestItem& item)
{
    TSShapeInstance* instance = getShapeInstance();
    GFXDevice* device = GFXDevice::get();
    // A scale of 0 (or worse) has no size to choose a detail by.
    if (!instance || !device || !state.sceneState || !(item.scale > 0.0f))
        return false;
    const Point3F camera = state.sceneState->getCameraTransform().getPosition();
    // Measured to the item's own position, whereas the cell's choice uses the distance to its box.
    // A near cell can therefore hold items for which no detail is chosen, and those are left out.
    const float distance = (item.getPosition() - camera).length() / item.scale;
    const std::int32_t detail = instance->chooseDetailForDistance(state.sceneState, distance);
    if (detail < 0)
        return false;
    MatrixF world = item.transform;
    // The scale goes onto a copy; item.transform itself stays unscaled, and the wind constants
    // rely on that when they invert it.
    world.scale(Point3F(item.scale, item.scale, item.scale));
    device->setWorldMatrix(world);
    // The wind's setConsts casts the draw's user data back to a ForestItem, so the hint has to be
    // the item itself and nothing else.
    state.materialHint = const_cast<ForestItem*>(&item);
    instance->updateAnimation(detail);
    instance->drawCurrentDetail(state);
    return true;
}

// Returns null when the shape has no billboard to draw; otherwise the new batch belongs to the
// caller.
ForestCellBatch* TSForestItemData::createBatch()
{
    TSLastDetail* imposter = getImposter();
    return imposter ? new TSForestCellBatch(imposter) : nullptr;
}

ENGINE_EXPORT_CREATE(TSForestItemData);
ENGINE_EXPORT_STATIC_GET_TYPE(TSForestItemData);

// ---- Imposter batches ------------------------------------------------------------------

TSForestCellBatch::TSForestCellBatch(TSLastDetail* imposter)
    : mImposter(imposter), mLayout(ImposterVertexRecord::makeLayout())
{
}

TSForestCellBatch::~TSForestCellBatch() = default;

bool TSForestCellBatch::acceptsItem(const ForestItem& item)
{
    auto* data = dynamic_cast<TSForestItemData*>(item.dataBlock);
    // Compares imposters rather than item types, so two types that share one loaded shape can
    // share a batch. The cast yields null for an item without a type or of another kind, and such
    // an item is refused.
    return data && data->getImposter() == mImposter;
}

void TSForestCellBatch::rebuild()
{
    // The old buffer goes first, so every early return below leaves none and submit then draws
    // nothing.
    mVertexBuffer = nullptr;
    GFXDevice* device = GFXDevice::get();
    if (mItems.empty() || !device)
        return;
    // There is no index buffer, so each quad takes two whole triangles: 100 items need 600
    // vertices.
    const std::uint32_t count = std::uint32_t(mItems.size()) * 6;
    mVertexBuffer.set(device, count, &mLayout, sizeof(ImposterVertexRecord), StaticBuffer);
    if (!mVertexBuffer.getPointer())
        return;
    auto* vertices = static_cast<ImposterVertexRecord*>(mVertexBuffer->lock(0, count));
    if (!vertices)
    {
        mVertexBuffer = nullptr;
        return;
    }
    // The triangles are 0, 1, 2 and 2, 3, 0, sharing the diagonal between corners 0 and 2. An
    // item's six vertices differ only in this number; the centre, size and axes are repeated in
    // each.
    constexpr float kCorners[6] = {0.0f, 1.0f, 2.0f, 2.0f, 3.0f, 0.0f};
    for (const ForestItem& item : mItems)
    {
        ImposterVertexRecord vertex;
        vertex.center = item.worldBox.getCenter();
        // The shape's imposter radius in world size: a radius of 5 at scale 2 gives 10.
        vertex.params[0] = mImposter->mRadius * item.scale;
        vertex.params[1] = 1.0f;
        // Column 2 is the item's up axis and column 0 its right axis, so the imposter keeps the
        // item's rotation.
        vertex.upVec = item.transform.getColumn3F(2);
        vertex.rightVec = item.transform.getColumn3F(0);
        for (float corner : kCorners)
        {
            vertex.corner = corner;
            *vertices++ = vertex;
        }
    }
    mVertexBuffer->unlock();
}

void TSForestCellBatch::submit(SceneRenderState* state)
{
    if (!mVertexBuffer.getPointer() || !state)
        return;
    if (state->isShadowPass() && !TSLastDetail::smCanShadow)
        return;
    BaseMatInstance* material = mImposter->getMatInstance();
    if (!material)
        return;
    // The pass may swap in a material of its own, and its delegate may return null, hence the
    // second check of material below.
    if (state->getMaterialDelegate())
        material = state->getMaterialDelegate()(material);
    RenderPassManager* pass = state->getRenderPass();
    if (!material || !pass)
        return;
    auto* inst = pass->allocInst<ImposterGroupRenderInst>();
    inst->setType(RenderImposterMgr::RIT_ImposterBatch);
    inst->mat = material;
    // The instance points at this batch's member and is read when the pass draws, so the batch
    // must be neither rebuilt nor destroyed before then.
    inst->vertBuff = &mVertexBuffer;
    inst->primaryKey = 0;
    // Batches with the same material sort text get the same key, so sorting can bring them
    // together and save material changes.
    inst->secondaryKey = material->getSortText().getHashCaseSensitive();
    pass->addInst(inst);
}

// TerrainBlock's drawing on the client: the cell quadtree, the frame's
// submission of the chosen cells to the render pass, the base and shadow
// materials, and the debug view of the cell bounds.
#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureProfile.h"
#include "lighting/lightManager.h"
#include "lighting/sceneLightQuery.h"
#include "materials/baseMatInstance.h"
#include "materials/materialManager.h"
#include "renderInstance/renderPassManager.h"
#include "renderInstance/renderTerrainMgr.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "terrain/terrCell.h"
#include "terrain/terrCellMaterial.h"
#include "terrain/terrCellVertex.h"
#include "terrain/terrData.h"

// One list serves all terrain blocks. submitCells clears and refills it at each call, so its
// contents hold only until the next submission, of this block or another. The pointers are
// borrowed from the quadtrees.
Vector<TerrCell*>& TerrainBlock::frameCells()
{
    static Vector<TerrCell*> sCells;
    return sCells;
}

void TerrainBlock::_rebuildQuadtree()
{
    delete mCell;
    mCell = nullptr;
    // These are bare pointers into the tree just deleted, so they must go with it.
    mDebugCells.clear();
    TerrainFile* file = getFile();
    if (!file)
        return;
    // A null mCell is the sign for a terrain that is not drawn: prepareRender and submitCells
    // return at once on it.
    if (file->getSize() < TerrCell::LeafSize)
    {
        Con::warnLine(
            "TerrainBlock::_rebuildQuadtree - a terrain of %u samples is below the %u of one cell; it is "
            "not drawn.",
            unsigned(file->getSize()), unsigned(TerrCell::LeafSize));
        return;
    }
    mCell = TerrCell::createQuadtree(this);
    // Built once and kept when the tree is rebuilt; cells without a primitive buffer of their own
    // are drawn with it.
    if (mSharedIndexBuffer.isNull())
        TerrCell::buildSharedIndexBuffer(mSharedIndexBuffer);
    // The new cells have no zone mask from this block yet; the next prepareRender gives them one.
    mZoningDirty = true;
}

void TerrainBlock::releaseCellMaterials()
{
    // Cleared as well as deleted, because submitCells makes a new base material when it finds
    // null.
    delete mBaseMaterial;
    mBaseMaterial = nullptr;
    if (mCell)
        mCell->releaseMaterials();
}

void TerrainBlock::onMaterialsFlushed()
{
    releaseCellMaterials();
}

void TerrainBlock::onTextureEvent(GFXTextureManager::GFXTexCallbackCode code)
{
    // Render targets and the layer texture do not survive a device reset;
    // the next draw makes them again.
    if (code != GFXTextureManager::GFXZombify)
        return;
    // A base texture that is not a render target is kept.
    if (mBaseTex && mBaseTex->getProfile() && mBaseTex->getProfile()->isRenderTarget())
        mBaseTex.free();
    // An empty handle is enough to make submitCells fill the layer texture again, and likewise the
    // base texture.
    mLayerTex.free();
    dropLightMapTexture();
}

void TerrainBlock::onZoningChanged(SceneZoneSpaceManager* manager)
{
    // Changes in the zones of another scene's manager are ignored.
    if (mCell && getSceneManager() && getSceneManager()->getZoneManager() == manager)
        mZoningDirty = true;
}

void TerrainBlock::releaseDrawing()
{
    // The shared list may hold cells of this tree, so it is emptied before the tree is deleted.
    // Other blocks lose nothing lasting, as each submission refills it.
    frameCells().clear();
    mDebugCells.clear();
    delete mCell;
    mCell = nullptr;
    delete mBaseMaterial;
    mBaseMaterial = nullptr;
    delete mDefaultShadowMat;
    mDefaultShadowMat = nullptr;
    mSharedIndexBuffer = nullptr;
    mBaseTex.free();
    mLayerTex.free();
}

void TerrainBlock::prepareRender(SceneRenderState* state)
{
    if (!mCell || !state)
        return;
    // Zoning changes only set the flag, so several between two draws cost a single update of the
    // masks.
    if (mZoningDirty)
    {
        mZoningDirty = false;
        SceneManager* scene = getSceneManager();
        mCell->updateZoneMask(scene ? scene->getZoneManager() : nullptr);
    }
    submitCells(state);
}

void TerrainBlock::submitCells(SceneRenderState* state)
{
    RenderPassManager* pass = state ? state->getRenderPass() : nullptr;
    if (!mCell || !pass)
        return;
    if (state->isShadowPass() && !mCastShadows)
        return;

    // The camera is brought into the terrain's own space, where the cells' bounding spheres lie,
    // so the distances below need no transform for each cell.
    MatrixF worldToObj = getTransform();
    worldToObj.inverse();
    Point3F lodPoint;
    worldToObj.mulP(state->getCameraTransform().getPosition(), lodPoint);

    // Looked up at the first submission of any pass; the instances of every
    // pass carry it.
    if (!mDefaultShadowMat && !mShadowMatMissing)
        if (MaterialManager* manager = MaterialManager::get())
        {
            // The manager names a missing material; that is said once, not at
            // every frame, as the block stops looking for it.
            if (!manager->findMaterialByName(String("AL_DefaultShadowMaterial")))
                mShadowMatMissing = true;
            else
            {
                mDefaultShadowMat = manager->instantiateMaterial(String("AL_DefaultShadowMaterial"),
                                                                 manager->getDefaultFeatures(),
                                                                 TerrainCellVertex::getLayout());
                // An invalid instance is dropped without setting mShadowMatMissing, so the next
                // submission tries again.
                if (mDefaultShadowMat && !mDefaultShadowMat->isValid())
                {
                    delete mDefaultShadowMat;
                    mDefaultShadowMat = nullptr;
                }
            }
        }
    // The order matters: _updateMaterials loads the diffuse textures, and the base texture is
    // rendered from those and the layer texture.
    if (mDetailsDirty)
    {
        _updateMaterials();
        mDetailsDirty = false;
    }
    if (!mLayerTex || mLayerTexDirty)
        _updateLayerTexture();
    // The flag is cleared only here, after both textures have seen it. While no base texture can
    // be made, each submission tries again.
    if (mLayerTexDirty || !mBaseTex)
    {
        updateBaseTexture(false);
        mLayerTexDirty = false;
    }
    // After the upkeep: rebuilding the detail materials releases the cell
    // materials, the base one among them (a terrain given another file, its
    // materials changed), which the cells below are drawn with.
    if (!mBaseMaterial)
    {
        mBaseMaterial = new TerrainCellMaterial;
        mBaseMaterial->init(this, 0, false, false, true);
    }

    Vector<TerrCell*>& cells = frameCells();
    cells.clear();
    mCell->collectVisibleCells(state, lodPoint, cells);

    // One matrix from the pass is shared by all instances of this block.
    MatrixF* objectToWorld = pass->allocMatrix(getRenderTransform());
    LightManager* lightManager = LightManager::findActive();
    // A delegate may put another material in its place for this pass; the member keeps the
    // default.
    BaseMatInstance* shadowMat = mDefaultShadowMat;
    if (shadowMat && state->getMaterialDelegate())
        shadowMat = state->getMaterialDelegate()(shadowMat);

    const float detailReach = mMaxDetailDistance;
    for (TerrCell* cell : cells)
    {
        auto* inst = pass->allocInst<TerrainCellRenderInst>();
        inst->setType(RenderPassManager::RIT_Terrain);
        inst->vertBuff = &cell->getVertexBuffer();
        const bool own = !cell->getPrimitiveBuffer().isNull();
        inst->primBuff = own ? &cell->getPrimitiveBuffer() : &mSharedIndexBuffer;
        inst->prim.type = GFXTriangleList;
        inst->prim.startIndex = 0;
        inst->prim.numVertices = TerrCell::VertexCount;
        inst->prim.numPrims = own ? cell->getPrimitiveCount() : TerrCell::TriangleCount;
        inst->mat = shadowMat;
        inst->objectToWorld = objectToWorld;
        inst->terrain = this;
        // Only the low 32 bits of the layer mask fit the key, so cells that differ in higher
        // layers alone share one.
        inst->primaryKey = std::uint32_t(cell->getLayerMask() & 0xFFFFFFFFu);

        const Sphere3F sphere = cell->getSphere();
        // Shadow passes need no lights. For the others the sphere's centre is moved to world space
        // before the query.
        if (!state->isShadowPass() && lightManager)
        {
            Point3F centre;
            getRenderTransform().mulP(sphere.center, centre);
            SceneLightQuery query(4);
            query.initFromSphere(centre, sphere.radius);
            query.copyLights(inst->lights, GeometryRenderInst::MaxLights);
        }
        if (state->isReflectPass())
            inst->cellMat = mBaseMaterial->obtainReflectionVariant();
        else if (state->isDiffusePass())
        {
            // The radius is added so that a cell counts as near when its closest edge may be, not
            // just its centre. With radius 50, detail reach 200 and scale 1, cells centred nearer
            // than 250 get their own material and the rest the base one.
            const float reach = (sphere.radius + detailReach) * smDetailScale;
            inst->cellMat =
                (sphere.center - lodPoint).length() < reach ? cell->obtainMaterial() : mBaseMaterial;
        }
        pass->addInst(inst);
    }

    if (state->isDiffusePass() && !cells.empty() && smDebugRender)
    {
        // The delegate runs later, when the shared list may already hold another block's cells, so
        // it needs its own copy.
        mDebugCells = cells;
        DelegateRenderInst* inst = pass->allocObjectInst();
        inst->setType(RenderPassManager::RIT_Editor);
        inst->renderDelegate = RenderDelegate::fromMethod<&TerrainBlock::renderDebugCells>(this);
        pass->addInst(inst);
    }
}

void TerrainBlock::renderDebugCells(DelegateRenderInst*, SceneRenderState*, BaseMatInstance*)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    // The bounds are drawn under the terrain's transform; the pop gives the device its former
    // world matrix back.
    device->pushWorldMatrix();
    device->setWorldMatrix(getRenderTransform());
    for (const TerrCell* cell : mDebugCells)
        cell->renderBounds();
    device->popWorldMatrix();
    mDebugCells.clear();
}

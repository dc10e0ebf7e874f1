// The forest on screen: cells culled against the pass's frustum and zones,
// near cells drawn item by item, far cells through their imposter batches,
// the frame's statistics and the cell-box debug drawing.
#include <cmath>
#include <cstdint>
#include <vector>

#include "forest/forest.h"
#include "forest/render/forestCellBatch.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "lighting/sceneLightQuery.h"
#include "math/viewFrustum.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr std::uint32_t kForestMaxLights = 4;

// Compares closed intervals on each axis, so boxes that merely touch count as overlapping and a
// flat box can still pass.
bool forestBoxesOverlap(const Box3F& a, const Box3F& b)
{
    return a.minExtents.x <= b.maxExtents.x && b.minExtents.x <= a.maxExtents.x &&
           a.minExtents.y <= b.maxExtents.y && b.minExtents.y <= a.maxExtents.y &&
           a.minExtents.z <= b.maxExtents.z && b.minExtents.z <= a.maxExtents.z;
}

/// -1 when the box lies wholly behind one plane, else the mask of the planes
/// it straddles (0: wholly inside).
std::int32_t forestPlaneMask(ViewFrustum& frustum, const Box3F& box)
{
    // Bit i stands for plane i: a box straddling planes 0 and 2 and inside the others gives 1 | 4
    // = 5.
    std::int32_t mask = 0;
    for (std::uint32_t i = 0; i < frustum.getNumPlanes(); ++i)
    {
        const int side = frustum.getPlane(i).classifyBox(box);
        // Being behind a single plane is enough to reject. A box outside near a frustum corner may
        // be behind none of them and still pass, so the result errs towards visible.
        if (side == -1)
            return -1;
        if (side == 0)
            mask |= 1 << i;
    }
    return mask;
}

float forestDistanceToBox(const Box3F& box, const Point3F& point)
{
    return std::sqrt(box.squaredDistanceTo(point));
}

// True when at least one zone the cell touches is visible. Bit b of byte n stands for zone n * 8 +
// b, so bit 3 of byte 1 is zone 11. Bits at or past the culling context's zone count are skipped
// before isZoneVisible is asked, and a cell without zone bits matches nothing.
bool forestZonesMatch(const ForestCell& cell, SceneCullingContext& culling)
{
    const std::uint8_t* bits = cell.getZoneBits();
    if (!bits)
        return false;
    const std::uint32_t zones = culling.getNumZones();
    for (std::uint32_t byte = 0; byte < cell.getZoneBitsCapacity(); ++byte)
    {
        if (!bits[byte])
            continue;
        for (std::uint32_t bit = 0; bit < 8; ++bit)
        {
            const std::uint32_t zone = byte * 8 + bit;
            if ((bits[byte] & (1u << bit)) && zone < zones && culling.isZoneVisible(zone))
                return true;
        }
    }
    return false;
}
} // namespace

// Walks the cell trees depth first with an explicit stack. A visible cell ends in one of three
// ways: it is split into its four children, drawn item by item as a near leaf, or drawn through
// its batches, in which case its children are not visited.
void Forest::prepareRender(SceneRenderState* state)
{
    if (!state || mData.isNull())
        return;
    // renderItem sets the device's world matrix for each item, so the guard has to span the whole
    // walk.
    GFXTransformGuard guard;

    const float farScale = state->isReflectPass() ? mLodReflectScalar : 1.0f;
    std::vector<ForestCell*> roots;
    mData->getCells(&roots);
    if (mZoningDirty)
    {
        // Only the roots are refreshed, and with a null zone manager when the state has no scene.
        // This has to come before the walk, which reads the cells' zone bits.
        mZoningDirty = false;
        SceneManager* scene = state->getSceneManager();
        SceneZoneSpaceManager* zones = scene ? scene->getZoneManager() : nullptr;
        for (ForestCell* cell : roots)
            cell->updateZones(zones);
    }

    // shapeState keeps a pointer to this query, so both live for the whole walk; the query is
    // refilled for each near leaf.
    SceneLightQuery lights(kForestMaxLights);
    ShapeRenderState shapeState(state);
    shapeState.lightQuery = &lights;

    // A copy, so that stretching the far distance for a reflection leaves the state's own frustum
    // alone.
    ViewFrustum culler = state->getCullingFrustum();
    const float scaleOffset = farScale - 1.0f;
    const bool farScaled = !(scaleOffset > -1e-6f && scaleOffset < 1e-6f);
    if (farScaled)
        culler.setFarDist(culler.getFarDist() * farScale);
    // Taken after the far distance is set, or a stretched reflection would be cut back to the
    // unstretched box.
    const Box3F cullerBounds = culler.getBounds();

    const Point3F camera = state->getCameraTransform().getPosition();
    // Holds a running sum during the walk and becomes a mean at the end. The other counters are
    // only added to here, so they carry on from one call to the next.
    smAverageCellItems = 0.0f;
    std::uint32_t visited = 0;
    SceneCullingContext& culling = state->getCullingContext();
    const std::uint32_t rootZone = 0;

    std::vector<ForestCell*> stack;
    for (ForestCell* cell : roots)
        if (!culler.isBoxOutside(cell->getBounds()))
            stack.push_back(cell);

    while (!stack.empty())
    {
        ForestCell* cell = stack.back();
        stack.pop_back();
        if (cell->isEmpty())
            continue;
        const Box3F bounds = cell->getBounds();
        // The cheap box test comes first and also drops some boxes near the frustum's corners that
        // the plane test would let through.
        if (!forestBoxesOverlap(bounds, cullerBounds))
            continue;
        const std::int32_t planeMask = forestPlaneMask(culler, bounds);
        if (planeMask < 0)
            continue;

        const bool zoneMatch = cell->getZoneCount() != 0 && forestZonesMatch(*cell, culling);
        // A cell that lies only inside zones has no outdoor part, so without a visible zone there
        // is nothing of it to see. With a match, the root zone tests below are skipped.
        if (cell->isInsideZonesOnly() && !zoneMatch)
            continue;
        if (!zoneMatch)
        {
            // The state's own frustum would cut a stretched reflection back
            // to the camera's far distance: then the copy, already tested
            // above, decides, and the root zone only has to be visible.
            if (farScaled)
            {
                if (!culling.isZoneCullingDisabled() && !culling.isZoneVisible(rootZone))
                    continue;
            }
            else if (culling.isZoneCullingDisabled())
            {
                if (state->getCullingFrustum().isBoxOutside(bounds))
                    continue;
            }
            else if (culling.testBox(bounds, &rootZone, 1) != ZoneCullingState::Visible)
                continue;
        }

        // Inner cells that are split further down count too: an inner cell with 40 items and one
        // visited leaf with 10 average 25.
        smAverageCellItems += float(cell->getItems().size());
        ++visited;

        const float dist = forestDistanceToBox(bounds, camera);
        // A mask of 0 means the cell is wholly inside, so its items and batches need no frustum
        // test of their own.
        ViewFrustum* itemCuller = planeMask != 0 ? &culler : nullptr;
        const ForestItem& largest = cell->getLargestItem();
        // The whole cell switches at once, judged by its largest item at the distance from the
        // camera to the cell's box. At distance 0 the cell is drawn in detail unless imposters are
        // forced.
        const bool batched = smForceImposters || (dist > 0.0f && largest.dataBlock &&
                                                  largest.dataBlock->isImposterAt(state, largest, dist));

        if (!batched)
        {
            if (!cell->isLeaf())
            {
                // The children are pushed untested; each goes through all the tests above when it
                // is popped.
                for (std::uint32_t i = 0; i < 4; ++i)
                    stack.push_back(cell->getSubCell(i));
                continue;
            }
            ++smCellsRendered;
            const Point3F centre = bounds.getCenter();
            // The sphere reaches from the box's centre to its corner and so encloses the whole
            // cell. One light query then serves all of the leaf's items.
            lights.initFromSphere(centre, (bounds.maxExtents - centre).length());
            std::int32_t drawn = 0;
            for (const ForestItem& item : cell->getItems())
            {
                if (itemCuller && itemCuller->isBoxOutside(item.worldBox))
                    continue;
                if (item.dataBlock && item.dataBlock->renderItem(shapeState, item))
                    ++drawn;
            }
            smCellItemsRendered += drawn;
            continue;
        }

        // A far cell then draws nothing at all; it does not fall back to detailed items.
        if (smDisableImposters)
            continue;
        if (TSShapeInstance::smSmallestVisiblePixelSize > TSShapeInstance::smLastPixelSize)
            continue;
        ++smCellsBatched;
        // Batches are made the first time the cell is seen from afar, and later frames reuse them.
        if (cell->getBatches().empty())
            cell->buildBatches();
        for (const std::unique_ptr<ForestCellBatch>& batch : cell->getBatches())
        {
            if (itemCuller && itemCuller->isBoxOutside(batch->getBounds()))
                continue;
            if (culling.isOccluded(batch->getBounds(), &rootZone, 1) == ZoneCullingState::Occluded)
                continue;
            batch->render(state);
            // Counts the batch's whole list, including items that lie outside the frustum.
            smCellItemsBatched += std::int32_t(batch->getItems().size());
        }
    }
    if (visited)
        smAverageCellItems /= float(visited);

    if (smDrawCells && state->isDiffusePass())
        if (RenderPassManager* pass = state->getRenderPass())
        {
            DelegateRenderInst* inst = pass->allocObjectInst();
            inst->setType(RenderPassManager::RIT_Editor);
            // The boxes are drawn later, when the pass runs this instance, so the forest has to
            // outlive the pass.
            inst->renderDelegate = RenderDelegate::fromMethod<&Forest::renderCellBounds>(this);
            pass->addInst(inst);
        }
}

void Forest::renderCellBounds(DelegateRenderInst*, SceneRenderState*, BaseMatInstance*)
{
    GFXDevice* device = GFXDevice::get();
    GFXDrawHelper* draw = device ? device->getDrawHelper() : nullptr;
    if (!draw || mData.isNull())
        return;
    GFXTransformGuard guard;
    MatrixF projection(true);
    // The near plane moves in to 0.001 so that boxes close to the viewer are not clipped away.
    ViewFrustum::copyAndMoveNear(0.001f, device->getFrustum(), projection);
    device->setProjectionMatrix(projection);

    GFXStateBlockSpec desc;
    desc.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    desc.setDepth(true, false);
    desc.fillMode = GFXFillWireframe;

    std::vector<ForestCell*> level;
    mData->getCells(&level);
    std::vector<ForestCell*> next;
    // Goes down the trees one level at a time: next collects the children of this level, and the
    // loop ends once a level has only leaves.
    while (!level.empty())
    {
        next.clear();
        for (ForestCell* cell : level)
        {
            // The helper takes a box's whole size, not its half extents.
            const Box3F& bounds = cell->getBounds();
            draw->drawWireCube(desc, bounds.maxExtents - bounds.minExtents, bounds.getCenter(),
                               ColorI(0, 255, 0, 255));
            const RectF& rect = cell->getRect();
            const Point3F rectCentre(rect.point.x + rect.extent.x * 0.5f, rect.point.y + rect.extent.y * 0.5f,
                                     bounds.minExtents.z);
            // The cell's ground rectangle, drawn flat in red at the bottom of its green bounds,
            // shows how far the items reach beyond their cell.
            draw->drawWireCube(desc, Point3F(rect.extent.x, rect.extent.y, 0.0f), rectCentre,
                               ColorI(255, 0, 0, 255));
            if (!cell->isLeaf())
                for (std::uint32_t i = 0; i < 4; ++i)
                    next.push_back(cell->getSubCell(i));
        }
        level.swap(next);
    }
}

// Ground cover drawing: billboard buffers and batches through the material
// system, shapes through their instances, the per-pass fade, wind and camera
// values for the shader, and the debug cell boxes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "console/sim/simEvents.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "lighting/sceneLightQuery.h"
#include "materials/baseMatInstance.h"
#include "math/mQuat.h"
#include "qnr/fx/groundCover.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"
#include "ts/tsRenderState.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// ---- Cells --------------------------------------------------------------------------

void CoverCell::fillBillboardBuffers()
{
    dirty = false;
    // An emptied cell keeps its old buffers and records; submitBillboards also tests the billboard
    // list, so they are not drawn.
    const std::uint32_t n = billboards.size();
    if (n == 0)
        return;
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    // Every billboard lands in some batch: ceil(n / k) per batch, at most kMaxBatch.
    const std::uint32_t k = (n + kMaxBatch - 1) / kMaxBatch;
    // Spreading the elements evenly avoids a tiny last batch. With 40000 billboards k is 3 and
    // batch is 13334, which gives batches of 13334, 13334 and 13332; the min below trims the last
    // one.
    const std::uint32_t batch = (n + k - 1) / k;
    vertexBuffers.setSize(k);
    primitives.setSize(k);
    std::uint32_t next = 0;
    for (std::uint32_t j = 0; j < k; ++j)
    {
        const std::uint32_t m = std::min(batch, n - next);
        GFXVertexBufferRef& buffer = vertexBuffers[j];
        // A buffer that is already large enough is refilled rather than replaced, so it may hold
        // more vertices than the batch uses. The record's counts, not the buffer's size, say how
        // much is drawn.
        if (!buffer || buffer->mNumVerts < 4 * m)
        {
            GFXVertexLayout layout = getCoverVertexFormat();
            buffer.set(device, 4 * m, &layout, sizeof(CoverVertex), StaticBuffer);
        }
        GFXPrimitiveRecord& prim = primitives[j];
        prim = GFXPrimitiveRecord();
        prim.type = GFXTriangleList;
        prim.numVertices = 4 * m;
        prim.numPrims = 2 * m;
        auto* vertices = buffer ? static_cast<CoverVertex*>(buffer->lock(0, 4 * m)) : nullptr;
        if (vertices)
        {
            for (std::uint32_t b = 0; b < m; ++b)
            {
                const CoverElement& e = billboards[next + b];
                // Clamps before scaling and rounds to nearest, so 0.5 gives 128 and anything above
                // 1 gives 255 instead of wrapping.
                const auto channel = [](float v)
                { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
                ColorI colour(channel(e.colour.red), channel(e.colour.green), channel(e.colour.blue), 255);
                GFXDevice::smGFXVertexColorSwizzle->applyInPlace(&colour, 4);
                for (std::uint32_t corner = 0; corner < 4; ++corner)
                {
                    CoverVertex& v = vertices[b * 4 + corner];
                    // All four corners get the same position and normal; the corner number and the
                    // signed size are what tell them apart, so the spreading into a quad is left
                    // to the shader.
                    v.point = e.position;
                    v.normal = e.normal;
                    // The fourth stored byte carries the corner number, whatever the device's order.
                    std::memcpy(v.color, &colour, 4);
                    v.color[3] = std::uint8_t(corner);
                    v.params[0] = e.size.x;
                    v.params[1] = e.size.y;
                    v.params[2] = float(e.type);
                    // Corners 0 and 1 have no wind weight and stay put, while 2 and 3 sway with
                    // the element's amplitude.
                    v.params[3] = corner < 2 ? 0.0f : e.windAmplitude;
                }
            }
            buffer->unlock();
        }
        next += m;
    }
}

void CoverCell::submitBillboards(SceneRenderState* state, BaseMatInstance* material,
                                 GFXPrimitiveBufferRef* indices)
{
    if (dirty)
        fillBillboardBuffers();
    RenderPassManager* pass = state->getRenderPass();
    if (billboards.empty() || vertexBuffers.empty() || !material || !pass)
        return;
    std::uint32_t left = billboards.size();
    for (std::uint32_t j = 0; j < vertexBuffers.size(); ++j)
    {
        // Two triangles make one billboard, so the record's primitive count gives the batch size
        // back for the statistics.
        const std::uint32_t m = std::min(left, primitives[j].numPrims / 2);
        left -= m;
        GeometryRenderInst* inst = pass->allocMeshInst();
        inst->setType(RenderPassManager::RIT_Mesh);
        inst->visibility = 1.0f;
        // The instance holds addresses into this cell's vectors, not copies. Neither vector may be
        // resized, nor the cell deleted, until the pass has drawn its instances.
        inst->vertBuff = &vertexBuffers[j];
        inst->primBuff = indices;
        // The vertices are already in world space, hence the identity matrix.
        inst->objectToWorld = pass->allocMatrix(MatrixF(true));
        inst->worldToCamera = pass->getMatrix(RenderPassManager::View);
        inst->projection = pass->getMatrix(RenderPassManager::Projection);
        inst->matInst = material;
        inst->primaryKey = material->getSortText().getHashCaseSensitive();
        inst->prim = &primitives[j];
        if (material->isForwardLit())
        {
            SceneLightQuery query(4);
            // Lights are gathered for the sphere around the whole cell: the box's centre and half
            // its diagonal. A cube with sides of 10 gives a radius of about 8.66.
            const Point3F centre = (box.minExtents + box.maxExtents) * 0.5f;
            query.initFromSphere(centre, std::sqrt((box.maxExtents - box.minExtents).lenSquared()) * 0.5f);
            query.copyLights(inst->lights, GeometryRenderInst::MaxLights);
        }
        pass->addInst(inst);
        ++GroundCover::smStatRenderedBatches;
        GroundCover::smStatRenderedBillboards += std::int32_t(m);
    }
    ++GroundCover::smStatRenderedCells;
}

// ---- Passes -------------------------------------------------------------------------

void GroundCover::computeCameraVectors(const Point3F& forward)
{
    const Point3F worldUp(0.0f, 0.0f, 1.0f);
    // Looking along (0, 1, 0) gives right (1, 0, 0) and up (0, 0, 1). Looking almost straight up
    // or down makes the cross product vanish, so a fixed right vector takes over; normalising
    // would otherwise divide by nearly zero.
    Point3F right = mCross(forward, worldUp);
    const float length = std::sqrt(right.lenSquared());
    if ((right.x * right.x <= 0.0001f && right.y * right.y <= 0.0001f && right.z * right.z <= 0.0001f) ||
        length == 0.0f)
        right = Point3F(0.0f, -1.0f, 0.0f);
    else if (length > 0.0001f)
        right *= 1.0f / length;
    Point3F up = mCross(right, forward);

    // The tilt is the angle between the level view direction and the up vector: 90 degrees for a
    // level camera, 45 when it looks 45 degrees down, 0 when it looks straight down. Looking up
    // gives 90 or more, which the limit below leaves alone.
    float tilt = 0.0f;
    if (forward.x * forward.x <= 0.0001f && forward.y * forward.y <= 0.0001f)
        tilt = forward.z < 0.0f ? 0.0f : std::numbers::pi_v<float> / 2;
    else
    {
        Point3F flat(forward.x, forward.y, 0.0f);
        flat *= 1.0f / std::sqrt(flat.lenSquared());
        // Rounding can push the dot product slightly past 1, where acos would return NaN.
        tilt = std::acos(std::clamp(mDot(flat, up), -1.0f, 1.0f));
    }
    const float maxTilt = mMaxBillboardTiltAngle * std::numbers::pi_v<float> / 180.0f;
    // With a maximum of 30 degrees the threshold is 60, so a camera looking 45 degrees down has
    // its up vector replaced by world up turned 30 degrees about the right axis. The default of 90
    // puts the threshold at about 0 and so hardly limits anything.
    if (tilt < std::numbers::pi_v<float> / 2 - maxTilt)
    {
        QuaternionF turn;
        turn.setFromAxisAngle(right, maxTilt);
        turn.mulP(Point3F(0.0f, 0.0f, 1.0f), up);
    }
    mCameraRight = right;
    mCameraUp = up;
}

void GroundCover::prepareRender(SceneRenderState* state)
{
    if (!state || !isClientObject())
        return;
    // Reset in the diffuse pass alone, so that the counts of the other passes add up until the
    // next one.
    if (state->isDiffusePass())
        smStatRenderedCells = smStatRenderedBillboards = smStatRenderedBatches = smStatRenderedShapes = 0;
    if (state->isReflectPass() && !(mReflectRadiusScale > 0.0f))
        return;
    if (state->isShadowPass() && !mShapesCastShadows)
        return;
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    GFXTransformGuard guard;

    if (!state->isShadowPass())
    {
        // A locked frustum stays where it was, except while its position is still within 0.01 of
        // the origin on each axis. That counts as not yet set, so locking before the first frame
        // still captures a camera. Shadow passes skip this and cull with the frustum of an earlier
        // pass.
        const Point3F& at = mCuller.getPosition();
        if (!mDebugLockFrustum ||
            (at.x * at.x <= 0.0001f && at.y * at.y <= 0.0001f && at.z * at.z <= 0.0001f))
            mCuller = state->getCameraFrustum();
    }
    if (state->isDiffusePass())
        _updateCells(mCuller);

    if (!state->isShadowPass() && !mDebugNoBillboards)
    {
        const float height = float(state->getCameraState().getViewport().extent.y);
        const float ratio = height > 0.0f ? state->getWorldToScreenScale().y / height : 1.0f;
        // The far distance is set on the shared frustum, and the shape section below sets it
        // again; each section must set its own before it culls.
        mCuller.setFarDist(mRadius * ratio);
        const float cullScale = state->isReflectPass() ? mReflectRadiusScale : 1.0f;
        // With the default radii and a ratio of 1 this is (50, 200), or (12.5, 50) in a reflection
        // at the default scale of 0.25.
        mFadeParams.set(cullScale * mFadeRadius * ratio, cullScale * mRadius * ratio);
        // Simulation time is in milliseconds: at 1500 the gust phase is 1.5 * 0.5 = 0.75 with the
        // default frequency.
        const float seconds = float(Sim::getCurrentTime()) * 0.001f;
        mGustInfo.set(mWindGustLength, seconds * mWindGustFrequency, mWindGustStrength);
        mTurbInfo.set(seconds * mWindTurbulenceFrequency, mWindTurbulenceStrength);
        Point3F forward;
        state->getCameraTransform().getColumn(1, forward);
        computeCameraVectors(forward);
        // Without a material there is nothing to draw billboards with.
        if (mMatInst && mMatInst->isValid())
            for (CoverCell* cell : mCellGrid)
                if (cell && !mCuller.isBoxOutside(cell->renderBounds))
                    cell->submitBillboards(state, mMatInst.get(), &mPrimBuffer);
    }

    if (!mDebugNoShapes)
    {
        mCuller.setFarDist(mShapeCullRadius);
        const Point3F camera = state->getCameraTransform().getPosition();
        std::int32_t drawn = 0;
        for (CoverCell* cell : mCellGrid)
        {
            // A cell in view counts though it holds no shapes: the statistic
            // tells how many cells the shape pass looked at.
            if (!cell)
                continue;
            // A cell wholly behind one plane is dropped. If it lies fully inside all of them, its
            // elements need no test of their own; only a cell that crosses a plane has each
            // shape's box checked.
            bool outside = false, straddles = false;
            for (std::uint32_t p = 0; p < ViewFrustum::PlaneCount; ++p)
            {
                const std::int32_t side = mCuller.getPlane(p).classifyBox(cell->renderBounds);
                outside = outside || side == -1;
                straddles = straddles || side == 0;
            }
            if (outside)
                continue;
            ++smStatRenderedCells;
            if (cell->shapes.empty())
                continue;
            SceneLightQuery query(4);
            const Box3F& bounds = cell->renderBounds;
            query.initFromSphere((bounds.minExtents + bounds.maxExtents) * 0.5f,
                                 std::sqrt((bounds.maxExtents - bounds.minExtents).lenSquared()) * 0.5f);
            ShapeRenderState shapeState(state);
            shapeState.lightQuery = &query;
            for (const CoverElement& element : cell->shapes)
            {
                TSShapeInstance* shape = mShapeInstances[element.type].get();
                if (!shape || (straddles && mCuller.isBoxOutside(element.worldBox)))
                    continue;
                // The floor of 0.01 keeps the distance positive when the camera stands on the
                // element.
                const float distance = std::max(std::sqrt((camera - element.position).lenSquared()), 0.01f);
                MatrixF world(Point3F(0.0f, 0.0f, element.rotation));
                world.setPosition(element.position);
                world.scale(element.size);
                device->setWorldMatrix(world);
                const float largest = std::max({element.size.x, element.size.y, element.size.z});
                // Detail is chosen as if the shape were unscaled: one of scale 2 at 40 units gets
                // the detail of a scale 1 shape at 20.
                shape->chooseDetailForDistance(state, largest > 0.0f ? distance / largest : distance);
                shape->drawCurrentDetail(shapeState);
                ++drawn;
            }
        }
        smStatRenderedShapes += drawn;
    }

    if (mDebugRenderCells)
        if (RenderPassManager* pass = state->getRenderPass())
        {
            DelegateRenderInst* inst = pass->allocObjectInst();
            inst->setType(RenderPassManager::RIT_Editor);
            // The boxes are drawn when the pass runs its instances, so _renderCellBoxes culls with
            // the frustum as it stands by then.
            inst->renderDelegate = RenderDelegate::fromMethod<&GroundCover::_renderCellBoxes>(this);
            pass->addInst(inst);
        }
}

void GroundCover::_renderCellBoxes(DelegateRenderInst*, SceneRenderState*, BaseMatInstance*)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    GFXDrawHelper* draw = device->getDrawHelper();
    GFXStateBlockSpec wire;
    wire.fillMode = GFXFillWireframe;
    for (CoverCell* cell : mCellGrid)
    {
        if (!cell || (cell->billboards.empty() && cell->shapes.empty()) ||
            mCuller.isBoxOutside(cell->renderBounds))
            continue;
        draw->drawBox(wire, cell->renderBounds, ColorI(0, 255, 0, 255));
    }
}

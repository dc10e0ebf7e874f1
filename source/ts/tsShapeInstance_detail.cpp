// Shape instances and their detail levels: the choice of a level from the
// size on screen or a screen-error tolerance, drawing a level with its
// cross-fade into the next coarser one, and the bounds of a level.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxUtil.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mBox.h"
#include "scene/sceneRenderState.h"
#include "ts/tsLastDetail.h"
#include "ts/tsMesh.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// The level the skip preference moves a visible choice to, or the choice.
std::int32_t applySkipRender(std::int32_t detail, std::int32_t smallestVisible)
{
    // Higher level numbers are coarser. With a skip of 3 and a smallest visible level of 5, level
    // 1 becomes 3 and level 4 stays; a skip of 9 is cut to 5, so the preference cannot push a
    // shape out of sight. A negative choice, meaning not drawn, is kept.
    const std::int32_t skip = TSShapeInstance::smNumSkipRenderDetails;
    if (skip <= 0 || detail < 0)
        return detail;
    const std::int32_t cutoff = std::min(skip, smallestVisible);
    return detail < cutoff ? cutoff : detail;
}
} // namespace

void TSShapeInstance::setCurrentDetail(std::int32_t detailLevel, float intraDetail)
{
    // Without a shape this is -1, which forces the level below to -1 as well.
    const std::int32_t smallest = mShape ? mShape->smallestVisibleDL : -1;
    // The upper limit is applied first and the lower one last, so the result never falls under -1
    // whatever smallest holds.
    std::int32_t dl = std::max(std::min(detailLevel, smallest), -1);
    float intra = std::clamp(intraDetail, 0.0f, 1.0f);
    const std::int32_t skipped = applySkipRender(dl, smallest);
    if (skipped != dl)
    {
        dl = skipped;
        // The fraction belonged to the level that was asked for. 1 is the end farthest from the
        // next coarser level, so the replacement starts there.
        intra = 1.0f;
    }
    mCurrentDetailLevel = dl;
    mCurrentIntraDetailLevel = intra;
}

std::int32_t TSShapeInstance::chooseDetailForDistance(const SceneRenderState* state, float distance)
{
    if (!mShape || mShape->detailLevelLookup.empty())
    {
        // Only the level is reset; the fraction keeps its old value, which drawCurrentDetail does
        // not use for a negative level.
        mCurrentDetailLevel = -1;
        return -1;
    }
    const auto& lookup = mShape->detailLevelLookup;
    // Handled apart because both size formulas below divide by the distance.
    if (distance <= 0.0f)
    {
        mCurrentDetailLevel = lookup[0].detail;
        mCurrentIntraDetailLevel = float(lookup[0].blend) / 255.0f;
        return mCurrentDetailLevel;
    }
    const float viewportHeight = state ? float(state->getCameraState().getViewport().extent.y) : 300.0f;
    const float worldToScreen = state ? state->getWorldToScreenScale().y : 1.0f;
    // Sizes are measured against a viewport 300 high: one of 600 doubles the scale. Without a
    // state the height defaults to 300, making the factor 1.
    const float pixelScale = viewportHeight / 300.0f;

    if (mShape->useDetailFromScreenError)
    {
        // The size on screen of one unit of length at this distance. It halves when the distance
        // doubles, so the tolerance passed on doubles and coarser levels become acceptable.
        const float pixelRadius = (1.0f / distance) * worldToScreen * pixelScale;
        return chooseDetailForScreenError(5.0f / pixelRadius);
    }

    // The projected radius of the whole shape. Radius 2 at distance 10 with a world-to-screen
    // scale of 300 and both other factors at 1 gives 60.
    float pixelSize = mShape->radius / distance * worldToScreen * pixelScale * smDetailAdjust;
    if (smSmallestVisiblePixelSize > pixelSize)
    {
        mCurrentDetailLevel = -1;
        return -1;
    }
    // Keeps a shape that is above the visibility limit from falling below its last visible level.
    // With a smallestVisibleSize of 20, a size of 12 becomes 20.01 and so picks entry 20 of the
    // table.
    if (pixelSize > smSmallestVisiblePixelSize && pixelSize <= mShape->smallestVisibleSize)
        pixelSize = mShape->smallestVisibleSize + 0.01f;
    // Holds the size after that raise, 20.01 and not 12 in the example; the earlier returns leave
    // the previous value in place.
    smLastPixelSize = pixelSize;

    const float last = float(lookup.size() - 1);
    // The table is indexed by whole size units. With 101 entries, 60.7 picks entry 60 and 250
    // picks entry 100. Clamping has to come before the cast, as converting a negative or oversized
    // float to an unsigned integer is undefined.
    const auto index = std::size_t(std::clamp(pixelSize, 0.0f, last));
    mCurrentDetailLevel = lookup[index].detail;
    // The stored blend is scaled so that 255 becomes a fraction of 1.
    mCurrentIntraDetailLevel = float(lookup[index].blend) / 255.0f;
    if (mCurrentDetailLevel >= 0)
    {
        const std::int32_t skipped = applySkipRender(mCurrentDetailLevel, mShape->smallestVisibleDL);
        if (skipped != mCurrentDetailLevel)
        {
            mCurrentDetailLevel = skipped;
            mCurrentIntraDetailLevel = 1.0f;
        }
    }
    return mCurrentDetailLevel;
}

std::int32_t TSShapeInstance::chooseDetailForScreenError(float errorTolerance)
{
    const std::int32_t s = mShape ? mShape->smallestVisibleDL : -1;
    // The coarsest level has no coarser neighbour to blend towards, so its range ends at 20 times
    // its own scaled error. The details are only indexed when s is not negative.
    float prev = s >= 0 ? 10.0f * 20.0f * mShape->details[std::size_t(s)].averageError : 0.0f;
    if (s < 0 || errorTolerance > prev)
    {
        mCurrentDetailLevel = s;
        mCurrentIntraDetailLevel = 0.0f;
        return s;
    }
    // Walks from coarse to fine and stops at the first level whose error is below the tolerance.
    // With average errors 0.02 and 0.1 for levels 0 and 1, the scaled errors are 0.2 and 1 and the
    // first prev is 20. A tolerance of 5 picks level 1; one of 0.5 picks level 0.
    for (std::int32_t i = s; i >= 0; --i)
    {
        const float err = 10.0f * mShape->details[std::size_t(i)].averageError;
        if (errorTolerance > err)
        {
            mCurrentDetailLevel = i;
            // Two details of the same error leave no room to blend in.
            const float range = prev - err;
            // Runs from 1 at this level's own error down to 0 at the coarser level's. In the
            // example above, 5 gives 1 - 4/19, about 0.79, and 0.5 gives 1 - 0.3/0.8, about 0.63.
            mCurrentIntraDetailLevel = range > 0.0f ? 1.0f - (errorTolerance - err) / range : 1.0f;
            return i;
        }
        prev = err;
    }
    // Even the finest level is too coarse for the tolerance, so it is used as the best there is,
    // with no blending.
    mCurrentDetailLevel = 0;
    mCurrentIntraDetailLevel = 1.0f;
    return 0;
}

std::int32_t TSShapeInstance::chooseDetailForPosition(const SceneRenderState* state, const Point3F& position,
                                                      const Point3F& scale)
{
    const Point3F camera = state ? state->getCameraTransform().getPosition() : Point3F(0.0f, 0.0f, 0.0f);
    const Point3F offset = position - camera;
    // The floor keeps the distance above zero, and so keeps this path out of the special case for
    // zero distance.
    float distance = std::max(offset.length(), 0.01f);
    const float largest = std::max({scale.x, scale.y, scale.z});
    if (largest > 0.0f)
        distance /= largest;
    return chooseDetailForDistance(state, distance);
}

void TSShapeInstance::drawCurrentDetail(const ShapeRenderState& state)
{
    const std::int32_t dl = mCurrentDetailLevel;
    if (dl < 0 || !mShape || std::size_t(dl) >= mShape->details.size())
        return;
    // Here a and b are the widths of two fade bands at the low end of the fraction. If both are
    // missing their sum is -2, below any fraction from 0 up, and the level is drawn alone.
    const float a = std::size_t(dl) < mShape->alphaIn.size() ? mShape->alphaIn[std::size_t(dl)] : -1.0f;
    const float b = std::size_t(dl) < mShape->alphaOut.size() ? mShape->alphaOut[std::size_t(dl)] : -1.0f;
    const float f = mCurrentIntraDetailLevel;
    // The alpha already set on the instance. The fades are multiplied by it and it is set again
    // after them, so a shape that is half faded as a whole stays so during a change of level.
    const float save = mAlphaAlways ? mAlphaAlwaysValue : 1.0f;
    const bool nextExists =
        std::size_t(dl + 1) < mShape->details.size() && mShape->details[std::size_t(dl + 1)].size > 0.0f;

    if (f > a + b)
    {
        drawDetail(state, dl);
    }
    else if (f > b)
    {
        // Upper band: this level is solid while the coarser one fades in. With a and b both 0.25
        // and a fraction of 0.4, the coarser is drawn at 0.1/0.25, or 0.4 of save.
        if (nextExists)
        {
            // a cannot be zero here: the fraction is above b yet not above a + b.
            setAlphaAlways((a + b - f) * save / a);
            drawDetail(state, dl + 1);
        }
        setAlphaAlways(save);
        drawDetail(state, dl);
    }
    else
    {
        // Lower band: the coarser level is now solid and this one fades out over it. With b at
        // 0.25, a fraction of 0.1 draws this level at 0.4 of save. The coarser one goes first,
        // before the alpha is lowered.
        if (nextExists)
            drawDetail(state, dl + 1);
        // A detail without fade-out range draws as it is.
        setAlphaAlways(b > 0.0f ? f * save / b : save);
        drawDetail(state, dl);
        setAlphaAlways(save);
    }
}

void TSShapeInstance::render(SceneRenderState* state, std::int32_t detailLevel)
{
    // Draws exactly the level given, with no fading between levels and without touching the
    // instance's current choice.
    const ShapeRenderState shapeState(state);
    drawDetail(shapeState, detailLevel);
}

void TSShapeInstance::drawDetail(const ShapeRenderState& state, std::int32_t detailLevel)
{
    if (!mShape || detailLevel < 0 || std::size_t(detailLevel) >= mShape->details.size())
        return;
    const TSShape::Detail& detail = mShape->details[std::size_t(detailLevel)];
    const float alpha = mAlphaAlways ? mAlphaAlwaysValue : 1.0f;
    const std::int32_t ss = detail.subShapeNum;
    if (ss < 0)
    {
        const bool shadowPass = state.sceneState && state.sceneState->isShadowPass();
        // An imposter counts as translucent, so it is left out of passes that skip translucent
        // geometry.
        if (state.noRenderTranslucent || (!TSLastDetail::smCanShadow && shadowPass))
            return;
        if (std::size_t(detailLevel) < mShape->billboardDetails.size())
            if (TSLastDetail* imposter = mShape->billboardDetails[std::size_t(detailLevel)].get())
                imposter->render(state, alpha);
        return;
    }
    if (std::size_t(ss) >= mShape->subShapeFirstObject.size())
        return;
    const std::int32_t start = mShape->subShapeFirstObject[std::size_t(ss)];
    const std::int32_t count = mShape->subShapeNumObjects[std::size_t(ss)];
    // Within a sub-shape the opaque objects come first and the translucent ones follow from this
    // index. Without an entry the split falls at the end, so all count as opaque.
    const std::int32_t translucent = std::size_t(ss) < mShape->subShapeFirstTranslucentObject.size()
                                         ? mShape->subShapeFirstTranslucentObject[std::size_t(ss)]
                                         : start + count;
    // With objects 10 to 15 and the split at 14, the opaque pass draws 10 to 13, the translucent
    // pass 14 and 15, and an unrestricted one all six. With both flags set the range is empty.
    const std::int32_t first = state.noRenderNonTranslucent ? translucent : start;
    const std::int32_t end = state.noRenderTranslucent ? translucent : start + count;
    const std::int32_t od = detail.objectDetailNum;
    for (std::int32_t i = std::max(first, 0); i < end && std::size_t(i) < mMeshObjects.size(); ++i)
        mMeshObjects[std::size_t(i)].render(od, mMaterialList, state, alpha);
}

void TSShapeInstance::markSkinsDirty()
{
    // Reaches only the objects of the level chosen at this moment, so the choice has to be made
    // first. A negative level marks nothing.
    const std::int32_t dl = mCurrentDetailLevel;
    if (!mShape || dl < 0 || std::size_t(dl) >= mShape->details.size())
        return;
    const std::int32_t ss = mShape->details[std::size_t(dl)].subShapeNum;
    if (ss < 0 || std::size_t(ss) >= mShape->subShapeFirstObject.size())
        return;
    const std::int32_t start = mShape->subShapeFirstObject[std::size_t(ss)];
    const std::int32_t end = start + mShape->subShapeNumObjects[std::size_t(ss)];
    for (std::int32_t i = start; i < end && std::size_t(i) < mMeshObjects.size(); ++i)
        mMeshObjects[std::size_t(i)].markSkinDirty();
}

void TSShapeInstance::computeBounds(std::int32_t detailLevel, Box3F& box) const
{
    // box keeps the caller's contents on this return.
    if (!mShape || detailLevel < 0 || std::size_t(detailLevel) >= mShape->details.size())
        return;
    const TSShape::Detail& detail = mShape->details[std::size_t(detailLevel)];
    const std::int32_t ss = detail.subShapeNum;
    if (ss < 0)
    {
        // A billboard detail has no objects to measure, so the bounds of the whole shape stand in.
        box = mShape->bounds;
        return;
    }
    // An inside-out box, so that the first mesh box replaces it entirely. If no mesh is found it
    // stays that way, with minimum above maximum, which is how a caller can tell that there was
    // nothing to measure.
    box.minExtents.set(1e31f, 1e31f, 1e31f);
    box.maxExtents.set(-1e31f, -1e31f, -1e31f);
    if (std::size_t(ss) >= mShape->subShapeFirstObject.size())
        return;
    const std::int32_t start = mShape->subShapeFirstObject[std::size_t(ss)];
    const std::int32_t end = start + mShape->subShapeNumObjects[std::size_t(ss)];
    for (std::int32_t i = start; i < end && std::size_t(i) < mMeshObjects.size(); ++i)
    {
        const MeshObjectInstance& object = mMeshObjects[std::size_t(i)];
        TSMesh* mesh = object.getMesh(detail.objectDetailNum);
        if (!mesh)
            continue;
        Box3F meshBox;
        // Uses the object's transform in the current pose, so the result follows the animation and
        // is in shape space.
        mesh->calcBounds(object.getTransform(), meshBox, 0, nullptr, nullptr);
        box.extend(meshBox);
    }
}

void TSShapeInstance::drawNormals(float length, std::int32_t detailLevel)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !mShape || detailLevel < 0 || std::size_t(detailLevel) >= mShape->details.size())
        return;
    const std::int32_t ss = mShape->details[std::size_t(detailLevel)].subShapeNum;
    if (ss < 0 || std::size_t(ss) >= mShape->subShapeFirstObject.size())
        return;

    // Plain coloured lines, depth tested, drawn over whatever is there. The
    // device keeps the block it makes for this description: made at the
    // first call and the same block after, for as long as the device lives
    // (a block kept here would outlive a device that is replaced).
    GFXStateBlockSpec spec;
    spec.zDefined = true;
    spec.zEnable = true;
    spec.zWriteEnable = false;
    spec.vertexColorEnable = true;
    device->setStateBlockBySpec(spec);
    device->useGenericShaders(GFXDevice::GSColor);

    struct LineVertex
    {
        // Three floats and four colour bytes, copied as raw memory into a position and colour
        // vertex buffer; the layout must match that format.
        float x, y, z;
        std::uint8_t color[4];
    };
    const std::int32_t start = mShape->subShapeFirstObject[std::size_t(ss)];
    const std::int32_t end = start + mShape->subShapeNumObjects[std::size_t(ss)];
    std::vector<LineVertex> lines;
    for (std::int32_t i = start; i < end && std::size_t(i) < mMeshObjects.size(); ++i)
    {
        const MeshObjectInstance& object = mMeshObjects[std::size_t(i)];
        if (!object.meshList || !object.object)
            continue;
        const MatrixF transform = object.getTransform();
        for (std::int32_t j = 0; j < object.object->numMeshes; ++j)
        {
            TSMesh* mesh = object.meshList[j];
            if (!mesh)
                break;
            const std::uint32_t count = mesh->vertexArray.size();
            if (count == 0)
                continue;
            // Emptied for each mesh but kept outside the loops, so its storage is reused.
            lines.clear();
            for (std::uint32_t v = 0; v < count; ++v)
            {
                Point3F from = mesh->vertexArray.position(v);
                transform.mulP(from);
                Point3F normal = mesh->vertexArray.normal(v);
                transform.mulV(normal);
                // length stretches the normal as it is, with no normalising, so a scaled node
                // gives longer or shorter lines.
                const Point3F to = from + normal * length;
                // A file's normal need not be unit length: its bytes wrap.
                ColorI color(std::uint8_t(truncatedChannelBits(std::fabs(normal.x) * 255.0, 8)),
                             std::uint8_t(truncatedChannelBits(std::fabs(normal.y) * 255.0, 8)),
                             std::uint8_t(truncatedChannelBits(std::fabs(normal.z) * 255.0, 8)), 255);
                // Puts the four bytes in the channel order the device expects, which has to happen
                // before they are copied into the vertices.
                GFXDevice::smGFXVertexColorSwizzle->applyInPlace(&color, 4);
                LineVertex a{from.x, from.y, from.z, {}};
                LineVertex b{to.x, to.y, to.z, {}};
                std::memcpy(a.color, &color, 4);
                std::memcpy(b.color, &color, 4);
                lines.push_back(a);
                lines.push_back(b);
            }
            GFXVertexBufferRef buffer;
            buffer.allocPositionColor(device, std::uint32_t(lines.size()), VolatileBuffer);
            void* out = buffer ? buffer->lock(0, std::uint32_t(lines.size())) : nullptr;
            // Without a buffer or a lock only this mesh is skipped; the others are still tried.
            if (!out)
                continue;
            std::memcpy(out, lines.data(), lines.size() * sizeof(LineVertex));
            buffer->unlock();
            device->bindVertexBuffer(buffer, 0);
            // Counts lines, not vertices: a mesh of 24 vertices fills 48 line vertices and draws
            // 24 lines.
            device->drawPrimitive(GFXLineList, 0, count);
        }
    }
}

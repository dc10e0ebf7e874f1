// Parallel-split shadow maps: atlas layout, split placement, per-split
// culling planes, the cropped light views and the shader constants.
#include "lighting/shadowMap/pssmLightShadowMap.h"

#include <algorithm>
#include <cmath>

#include "gfx/gfxDevice.h"
#include "gfx/gfxTransformSaver.h"
#include "lighting/shadowMap/shadowMapManager.h"
#include "math/mPlaneSet.h"
#include "math/mathUtils.h"
#include "math/viewFrustum.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"
#include "scene/sceneRenderState.h"
#include "ts/tsShapeInstance.h"

// Draws a directional view of the scene into an atlas with one tile per depth split of the camera
// frustum, and binds what a shader needs to find the right tile. drawShadow sizes the atlas,
// places the splits, builds culling planes and then renders the splits one by one, each with its
// own crop of a common light projection. The crop scale, offset and far plane scale found there
// are kept in members, and bindShaderParams turns them into constants, so it describes the last
// draw. The tile layout is written down twice, in setSplitCount and in bindShaderParams, and both
// must agree.
float PSSMLightShadowMap::smDetailAdjustScale = 0.85f;
// Takes the place of the shape code's own threshold during a shadow draw, whereas
// smDetailAdjustScale multiplies the current setting.
float PSSMLightShadowMap::smSmallestVisiblePixelSize = 25.0f;

// Saves the two global detail settings before changing them, so the destructor can put them back
// on whatever path the scope is left. A nested scope would scale the detail again: 1.0 becomes
// 0.85, then 0.7225.
ShadowDetailScope::ShadowDetailScope()
    : mDetailAdjust(TSShapeInstance::smDetailAdjust),
      mSmallestVisiblePixelSize(TSShapeInstance::smSmallestVisiblePixelSize)
{
    TSShapeInstance::smDetailAdjust *= PSSMLightShadowMap::smDetailAdjustScale;
    TSShapeInstance::smSmallestVisiblePixelSize = PSSMLightShadowMap::smSmallestVisiblePixelSize;
}

ShadowDetailScope::~ShadowDetailScope()
{
    TSShapeInstance::smDetailAdjust = mDetailAdjust;
    TSShapeInstance::smSmallestVisiblePixelSize = mSmallestVisiblePixelSize;
}

PSSMLightShadowMap::PSSMLightShadowMap(LightInfo* light) : LightShadowMap(light)
{
    // The splits are fitted to the camera frustum, so a map drawn for one view does not suit
    // another.
    mIsViewDependent = true;
}

// Lays out the atlas for a number of splits, with texelSize as the side of one tile. Three splits
// of 512 make a row of 1536 x 512 with tiles at x = 0, 512 and 1024; four make a 1024 x 1024
// square of two by two. The old textures are dropped first, so callers have to fetch a matching
// depth target afterwards.
void PSSMLightShadowMap::setSplitCount(std::uint32_t splitCount, std::uint32_t texelSize)
{
    dropTextures();
    mNumSplits = std::clamp(splitCount, 1u, MaxSplits);
    mTexSize = texelSize;
    const auto t = static_cast<std::int32_t>(texelSize);
    if (mNumSplits < 4)
    {
        mAtlasWidth = texelSize * mNumSplits;
        mAtlasHeight = texelSize;
        // Fills the viewports past mNumSplits as well; those lie outside the atlas and are not
        // drawn to.
        for (std::uint32_t i = 0; i < MaxSplits; ++i)
            mViewports[i] = RectI(t * static_cast<std::int32_t>(i), 0, t, t);
    }
    else
    {
        mAtlasWidth = mAtlasHeight = texelSize * 2;
        mViewports[0] = RectI(0, 0, t, t);
        mViewports[1] = RectI(t, 0, t, t);
        mViewports[2] = RectI(0, t, t, t);
        mViewports[3] = RectI(t, t, t, t);
    }
    (void)mShadowMapTex.allocate(mAtlasWidth, mAtlasHeight, GFXFormatR32F, &ShadowMapProfile,
                                 "PSSMLightShadowMap");
}

void PSSMLightShadowMap::placeSplits(const ViewFrustum& frustum)
{
    const float nearDist = 0.01f;
    const float farDist = frustum.getFarDist();
    const float w = std::clamp(mLogWeight, 0.0f, 1.0f);
    const auto n = static_cast<float>(mNumSplits);
    for (std::uint32_t i = 1; i < mNumSplits; ++i)
    {
        const float t = static_cast<float>(i) / n;
        const float logarithmic = nearDist * std::pow(farDist / nearDist, t);
        const float linear = nearDist + (farDist - nearDist) * t;
        mSplitDist[i] = w * logarithmic + (1.0f - w) * linear;
    }
    // The ends are stored directly, so rounding in pow cannot move them. One entry more than the
    // number of splits is in use.
    mSplitDist[0] = nearDist;
    mSplitDist[mNumSplits] = farDist;
}

// Builds, for each split, planes that enclose the view frustum swept along the light direction, so
// casters outside the view but towards the light are kept. The frustum's corners are flattened
// onto a plane across the light, their convex hull is taken, and each hull edge becomes a side
// plane. Needs the distances from placeSplits.
void PSSMLightShadowMap::buildCullPlanes(std::vector<std::vector<Plane3F>>& out, const ViewFrustum& frustum,
                                         const Point3F& lightDirection) const
{
    Point3F d = lightDirection;
    d.normalize();
    ViewFrustum view = frustum;
    const Point3F p = view.getPosition();
    const float e = view.getBounds().getExtents().length();

    // The two caps lie one bounds diagonal before and behind the camera along the light. Their
    // normals point at each other, which makes the positive side the inside.
    Plane3F nearPlane, farPlane;
    nearPlane.setPlaneFromPointNormal(p - d * e, d);
    const Point3F f = p + d * e;
    farPlane.setPlaneFromPointNormal(f, -d);

    MatrixF frame;
    // A frame on the far plane whose y axis runs along the light, so a point on the plane is
    // described by x and z alone.
    MathUtils::orientationFromDirection(frame, -d);
    frame.setPosition(f);
    MatrixF toFrame = frame;
    toFrame.inverse();

    std::vector<Point2F> points;
    for (std::uint32_t i = 0; i < view.getNumPoints(); ++i)
    {
        Point3F corner = view.getPoint(i);
        // Drops the corner onto the far plane along its normal; the y coordinate in the frame is
        // then zero.
        corner -= farPlane.getNormal() * farPlane.distToPlane(corner);
        toFrame.mulP(corner);
        points.emplace_back(corner.x, corner.z);
    }
    std::vector<Point2F> hull = MathUtils::convexHull2D(points);
    if (!hull.empty())
        hull.push_back(hull.front());

    std::vector<Plane3F> planes = {nearPlane, farPlane};
    for (std::size_t i = 0; i + 1 < hull.size(); ++i)
    {
        const Point2F& h = hull[i];
        const Point2F& k = hull[i + 1];
        Point3F a(h.x, 0.0f, h.y), b(k.x, 0.0f, k.y), m((h.x + k.x) * 0.5f, 0.0f, (h.y + k.y) * 0.5f);
        frame.mulP(a);
        frame.mulP(b);
        frame.mulP(m);
        // Perpendicular to both the light and the edge, so the plane runs along the light through
        // the edge. Which side is inside follows from the hull's winding; reversing the point
        // order would turn the side planes round.
        Point3F normal = mCross(d, b - a);
        // Coinciding hull points give a zero vector, which has no direction to normalise.
        if (normal.length() <= 0.0f)
            continue;
        normal.normalize();
        Plane3F plane;
        plane.setPlaneFromPointNormal(m, normal);
        planes.push_back(plane);
    }

    out.clear();
    for (std::uint32_t i = 0; i < mNumSplits; ++i)
    {
        ViewFrustum sub = frustum;
        // The planes cover more depth than the split itself, up to the shadow distance: with a far
        // distance of 100, a split ending at 10 is extended to 25 and one ending at 60 to 100.
        sub.setNearFarDist(mSplitDist[i], std::min(2.5f * mSplitDist[i + 1], frustum.getFarDist()));
        std::vector<Plane3F> moved = planes;
        for (Plane3F& plane : moved)
        {
            // Starting at zero means a plane can only move outwards. If the deepest corner is at
            // -3, d grows by 3 and that corner lies on the plane; with no corner behind, the plane
            // stays.
            float least = 0.0f;
            for (std::uint32_t c = 0; c < sub.getNumPoints(); ++c)
                least = std::min(least, plane.distToPlane(sub.getPoint(c)));
            // The plane moves back by the deepest corner behind it.
            plane.d -= least;
        }
        out.push_back(std::move(moved));
    }
}

void PSSMLightShadowMap::drawShadow(RenderPassManager* pass, const SceneRenderState* diffuseState)
{
    GFXDevice* device = GFXDevice::get();
    ShadowMapParams* params = getParams();
    SceneManager* scene = diffuseState->getSceneManager();
    if (!device || !params || !scene)
        return;
    const bool lightmapped = drawsLightmappedGeometry();
    // Clamped just as setSplitCount does it. Otherwise a count out of range, such as 0, would
    // differ from mNumSplits every time and rebuild the atlas on each draw.
    const std::uint32_t splits = std::clamp(params->numSplits, 1u, MaxSplits);
    // The argument is the number of tiles along the atlas width: three for three splits, but two
    // for the two-by-two layout.
    const std::uint32_t size = pickTextureSize(splits < 4 ? splits : 2);
    if (!mShadowMapTex || splits != mNumSplits || size != mTexSize)
    {
        setSplitCount(splits, size);
        mShadowMapDepth = _getDepthTarget(mAtlasWidth, mAtlasHeight);
    }
    if (!mShadowMapTex || !mShadowMapDepth)
        return;
    mLogWeight = params->logWeight;

    ViewFrustum view = diffuseState->getCameraFrustum();
    view.setFarDist(params->shadowDistance);

    GFXTransformSaver saver;
    // Read before the target is begun, since each split sets a viewport of its own and returns to
    // this one.
    const RectI savedViewport = device->getViewport();
    if (!beginTarget(mShadowMapTex.getPointer(), mShadowMapDepth.getPointer()))
        return;

    MatrixF lightMatrix;
    // Leaves the light's projection on the device as well as filling the matrix; the projection
    // and frustum read back below depend on this call coming first.
    setupLightProjection(lightMatrix, diffuseState->getCameraFrustum());
    MatrixF toLight = lightMatrix;
    toLight.inverse();
    MatrixF lightProj = device->getProjectionMatrix();
    lightProj.mul(toLight);
    float left = 0, right = 0, bottom = 0, top = 0, pnear = 0, pfar = 0;
    bool ortho = false;
    device->getFrustum(&left, &right, &bottom, &top, &pnear, &pfar, &ortho);
    device->setWorldMatrix(toLight);
    placeSplits(view);
    // The stored matrix is the uncropped one shared by the splits; what differs per split goes
    // into mScaleProj and mOffsetProj.
    mWorldToLightProj = lightProj;

    std::vector<std::vector<Plane3F>> cullPlanes;
    mLastSplitMasks.clear();
    {
        ShadowDetailScope detail;
        buildCullPlanes(cullPlanes, view, mLight->getDirection());
        // Half a tile in texels, because clip space is two units wide. Three splits of 512 give
        // 1536 / 3 / 2 = 256, four give 1024 / 2 / 2 = 256.
        const float tx =
            static_cast<float>((mNumSplits < 4 ? mAtlasWidth / mNumSplits : mAtlasWidth / 2) / 2);
        const float ty = static_cast<float>(mNumSplits < 4 ? mAtlasHeight / 2 : mAtlasHeight / 4);
        for (std::uint32_t i = 0; i < mNumSplits; ++i)
        {
            const MatrixF savedProjection = device->getProjectionMatrix();
            const ViewFrustum savedFrustum = device->getFrustum();

            ViewFrustum split = view;
            split.scaleToNearFar(mSplitDist[i], mSplitDist[i + 1]);
            // Starts inside out, so the first corner sets both the minimum and the maximum.
            Box3F clip(Point3F(1e30f, 1e30f, 1e30f), Point3F(-1e30f, -1e30f, -1e30f));
            for (std::uint32_t c = 0; c < split.getNumPoints(); ++c)
            {
                const Point3F& corner = split.getPoint(c);
                Point4F projected;
                lightProj.mul(Point4F(corner.x, corner.y, corner.z, 1.0f), projected);
                const float w = std::fabs(projected.w) > 0.0f ? std::fabs(projected.w) : 1.0f;
                const Point3F point(projected.x / w, projected.y / w, projected.z / w);
                clip.minExtents.set(std::min(clip.minExtents.x, point.x),
                                    std::min(clip.minExtents.y, point.y),
                                    std::min(clip.minExtents.z, point.z));
                clip.maxExtents.set(std::max(clip.maxExtents.x, point.x),
                                    std::max(clip.maxExtents.y, point.y),
                                    std::max(clip.maxExtents.z, point.z));
            }
            // Parts of the split outside the light's projection have nothing to show, so the crop
            // never reaches past it. Depth is not clamped.
            clip.minExtents.x = std::clamp(clip.minExtents.x, -1.0f, 1.0f);
            clip.minExtents.y = std::clamp(clip.minExtents.y, -1.0f, 1.0f);
            clip.maxExtents.x = std::clamp(clip.maxExtents.x, -1.0f, 1.0f);
            clip.maxExtents.y = std::clamp(clip.maxExtents.y, -1.0f, 1.0f);

            const float spanX = clip.maxExtents.x - clip.minExtents.x;
            const float spanY = clip.maxExtents.y - clip.minExtents.y;
            // The smaller of the two scales is used for both axes, so the whole split fits and
            // texels stay square. With x from -0.25 to 0.25 and y from -0.5 to 0.3 the scales are
            // 4 and 2.5, so s is 2.5; the y offset of 0.25 then maps y to exactly -1 to 1. An
            // empty span counts as scale 1.
            const float s = std::min(spanX > 0.0f ? 2.0f / spanX : 1.0f, spanY > 0.0f ? 2.0f / spanY : 1.0f);
            Point3F offset(-0.5f * (clip.maxExtents.x + clip.minExtents.x) * s,
                           -0.5f * (clip.maxExtents.y + clip.minExtents.y) * s, 0.0f);

            // Whole texels only, so the shadow does not crawl as the camera moves.
            MatrixF crop(true);
            crop.scale(Point3F(s, s, 1.0f));
            crop.setPosition(offset);
            MatrixF snapped = crop;
            snapped.mul(lightProj);
            Point4F origin;
            // The world origin does not move with the camera, so its position within a texel shows
            // how far the grid has slipped.
            snapped.mul(Point4F(0.0f, 0.0f, 0.0f, 1.0f), origin);
            if (origin.w != 0.0f && tx > 0.0f && ty > 0.0f)
            {
                const float u = origin.x / origin.w;
                const float v = origin.y / origin.w;
                // With tx = 256 and u = 0.1 the origin falls on texel 25.6; it is rounded to 26
                // and the offset grows by 0.4 / 256, about 0.0016.
                offset.x += (std::floor(u * tx + 0.5f) - u * tx) / tx;
                offset.y += (std::floor(v * ty + 0.5f) - v * ty) / ty;
            }
            mScaleProj[i].set(s, s, 1.0f);
            mOffsetProj[i] = offset;
            // Set again because the offset has changed since the trial matrix was built.
            crop.setPosition(offset);

            const float zf = clip.maxExtents.z;
            // Pulls the far plane in to just behind the split's farthest corner, which spends the
            // depth range on what the split holds.
            const float farPrime = zf * pfar + 1.0f;
            // Converts a depth of the common projection into one of this split: with pnear 0, pfar
            // 1000 and zf 0.5 the far plane is 501 and the factor about 1.996.
            mFarPlaneScale[i] = (pfar - pnear) / (farPrime - pnear);
            device->setOrtho(left, right, bottom, top, pnear, farPrime, true);
            MatrixF projection = crop;
            // Crop times projection: the crop acts on the projected position, so it has to stand
            // on the left.
            projection.mul(device->getProjectionMatrix());
            device->setProjectionMatrix(projection);
            device->setViewport(mViewports[i]);

            MatrixF cameraTransform = device->getWorldMatrix();
            cameraTransform.inverse();
            // Culling uses a frustum of its own in place of the cropped projection. With s = 4 the
            // divisor is 2, so a side at 100 becomes 50.
            const float half = s / 2.0f;
            ViewFrustum cull(true, left / half, right / half, top / half, bottom / half, pnear, farPrime,
                             cameraTransform);
            SceneRenderState state(scene, SPT_Shadow,
                                   SceneCameraView(diffuseState->getCameraState().getViewport(), cull,
                                                   device->getWorldMatrix(), device->getProjectionMatrix()),
                                   pass);
            struct Binder
            {
                const LightShadowMap* map;
                BaseMatInstance* override(BaseMatInstance* source) { return map->shadowMaterialFor(source); }
            } binder{this};
            // The delegate refers to the binder on the stack, so the state must not be used beyond
            // this turn of the loop.
            state.getMaterialDelegate() =
                SceneRenderState::MatDelegate::fromMethod<&Binder::override>(&binder);
            state.renderNonLightmappedMeshes(true);
            state.renderLightmappedMeshes(lightmapped);
            // The viewer's camera and screen scale, not the light's, so choices based on distance
            // or size on screen follow the main view.
            state.setCameraTransform(diffuseState->getCameraTransform());
            state.setWorldToScreenScale(diffuseState->getWorldToScreenScale());
            const std::vector<Plane3F>& planes = cullPlanes[i];
            // Built from a pointer into cullPlanes, so that list must not change while the state
            // renders.
            state.getCullingContext().setExtraPlanes(
                PlaneSet(planes.data(), static_cast<std::uint32_t>(planes.size())));

            std::uint32_t mask =
                (i + 1 == mNumSplits && params->lastSplitTerrainOnly)
                    ? static_cast<std::uint32_t>(TerrainObjectType)
                    : static_cast<std::uint32_t>(StaticShapeObjectType | DynamicShapeObjectType);
            mask &= ~mLight->getShadowFreeTypes();
            // One entry per split in drawing order, recorded after the light's excluded types are
            // removed.
            mLastSplitMasks.push_back(mask);
            scene->renderSceneObjectsAsCurrent(&state, mask);
            state.getCullingContext().setExtraPlanes(PlaneSet());

            // Puts the uncropped light projection back, so crops do not build up from split to
            // split.
            device->setFrustum(savedFrustum);
            device->setProjectionMatrix(savedProjection);
            device->setViewport(savedViewport);
        }
    }
    endTarget();
}

// Packs the per-split values into four-component constants, one component per split. Without
// constants nothing is bound.
void PSSMLightShadowMap::bindShaderParams(GFXShaderConstBuffer* buffer, LightShaderConstSet* constants)
{
    if (!constants)
        return;
    bindTapRotationTexture(constants);
    // Zeroed, so components of splits that are not in use are sent as 0.
    float sx[4] = {}, sy[4] = {}, ox[4] = {}, oy[4] = {}, aX[4] = {}, aY[4] = {};
    for (std::uint32_t i = 0; i < mNumSplits; ++i)
    {
        sx[i] = mScaleProj[i].x;
        sy[i] = mScaleProj[i].y;
        ox[i] = mOffsetProj[i].x;
        oy[i] = mOffsetProj[i].y;
    }
    Point2F atlasScale;
    if (mNumSplits < 4)
    {
        // Mirrors the tiles of setSplitCount as fractions of the atlas: three splits give a scale
        // of 1/3 and x offsets 0, 1/3 and 2/3. In the square layout, tiles 1 and 3 are on the
        // right and 2 and 3 in the second row.
        atlasScale.set(1.0f / static_cast<float>(mNumSplits), 1.0f);
        for (std::uint32_t i = 0; i < mNumSplits; ++i)
            aX[i] = static_cast<float>(i) / static_cast<float>(mNumSplits);
    }
    else
    {
        atlasScale.set(0.5f, 0.5f);
        aX[1] = aX[3] = 0.5f;
        aY[2] = aY[3] = 0.5f;
    }
    const auto four = [](const float(&v)[4]) { return Point4F(v[0], v[1], v[2], v[3]); };
    const Point4F farScale = four(mFarPlaneScale);
    // Static and dynamic maps write to separate constants, so binding one leaves the other's crops
    // in place. The atlas constants below are common to both.
    if (mIsDynamic)
    {
        setShadowConstant(buffer, constants->mDynamicScaleXSC, four(sx));
        setShadowConstant(buffer, constants->mDynamicScaleYSC, four(sy));
        setShadowConstant(buffer, constants->mDynamicOffsetXSC, four(ox));
        setShadowConstant(buffer, constants->mDynamicOffsetYSC, four(oy));
        setShadowConstant(buffer, constants->mDynamicFarPlaneScalePSSM, farScale);
    }
    else
    {
        setShadowConstant(buffer, constants->mScaleXSC, four(sx));
        setShadowConstant(buffer, constants->mScaleYSC, four(sy));
        setShadowConstant(buffer, constants->mOffsetXSC, four(ox));
        setShadowConstant(buffer, constants->mOffsetYSC, four(oy));
        setShadowConstant(buffer, constants->mFarPlaneScalePSSM, farScale);
    }
    setShadowConstant(buffer, constants->mAtlasXOffsetSC, four(aX));
    setShadowConstant(buffer, constants->mAtlasYOffsetSC, four(aY));
    setShadowConstant(buffer, constants->mAtlasScaleSC, atlasScale);

    const ShadowMapParams* params = getParams();
    const Point4F overDark = params ? params->overDarkFactor : Point4F(0, 0, 0, 0);
    setShadowConstant(buffer, constants->mLightParamsSC, Point4F(mLight->getRange().x, overDark.x, 0, 0));

    // Without a start of its own the fade begins in the middle of the last
    // split; a start at the last split's end fades over no distance, which
    // is kept finite.
    const float last = mSplitDist[mNumSplits];
    float start = params ? params->fadeStartDistance : 0.0f;
    // With the last split running from 50 to 100 the fade starts at 75 over a length of 25, and
    // the shader gets the inverse, 0.04.
    if (start == 0.0f)
        start = (mSplitDist[mNumSplits - 1] + last) / 2.0f;
    const float length = last - start;
    const float inverse = std::fabs(length) > 1e-6f ? 1.0f / length : 1e6f;
    setShadowConstant(buffer, constants->mFadeStartLength, Point2F(start, inverse));
    setShadowConstant(buffer, constants->mOverDarkFactorPSSM, overDark);
    // The size of one texel as a fraction of a tile, not of the atlas, which makes the softness
    // setting count in texels. A map that has no size yet yields 0.
    const float texel = mTexSize ? 1.0f / static_cast<float>(mTexSize) : 0.0f;
    setShadowConstant(buffer, constants->mShadowSoftnessConst,
                      texel * (params ? params->shadowSoftness : 0.0f));
}

// Foliage drawing: the shader and its constants, the fade lookup, the state
// blocks, and the per-frame draw of the visible leaf bins.
#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/sim/sim.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/immediatePrim.h"
#include "materials/shaderData.h"
#include "math/mPoint4.h"
#include "platform/platformTime.h"
#include "qnr/fx/fxFoliageReplicator.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"

// Draws the billboards of one replicator and prepares what that drawing needs. SetupShader fetches
// the shader variant and its constant handles, and buildAlphaLookup turns the fade fields into a
// texture; both hold results derived from fields and must run again when those fields change. Each
// frame prepareRender queues an instance whose delegate calls renderObject. That draws the editor
// rings, advances the shared sway and light phases, fills the constants, then draws the whole
// index buffer or lets drawCullingBins walk the quadtree for the visible leaf ranges. Without a
// shader renderObject returns at once, rings included.
void fxFoliageReplicator::SetupShader()
{
    // The lookup by name succeeds once and is then cached. On failure the pointer stays null, so
    // the next call searches again.
    if (!mShaderData)
    {
        mShaderData = dynamic_cast<ShaderData*>(Sim::lookupObject("fxFoliageReplicatorShader"));
        if (!mShaderData)
        {
            Con::errorLine("fxFoliageReplicator::SetupShader - could not find ShaderData named "
                           "fxFoliageReplicatorShader");
            return;
        }
    }
    Vector<ShaderMacro> macros;
    // The macro is compiled into the shader variant, so a change of mUseTrueBillboards takes
    // effect there only after another SetupShader call.
    if (mFieldData.mUseTrueBillboards)
        macros.push_back(ShaderMacro{String("TRUE_BILLBOARD"), String("")});
    mShader = mShaderData->getShader(macros);
    // Dropped before the shader is tested, so a failed load can't leave a constant buffer that
    // belongs to the previous shader.
    mFoliageShaderConsts = nullptr;
    if (!mShader)
        return;
    mFoliageShaderConsts = mShader->allocConstBuffer();
    GFXShader* s = mShader.getPointer();
    // Handles belong to the shader they were asked from, so all of them are fetched again whenever
    // mShader is replaced.
    mFoliageShaderProjectionSC = s->getShaderConstHandle("$projection");
    mFoliageShaderWorldSC = s->getShaderConstHandle("$world");
    mFoliageShaderGlobalSwayPhaseSC = s->getShaderConstHandle("$GlobalSwayPhase");
    mFoliageShaderSwayMagnitudeSideSC = s->getShaderConstHandle("$SwayMagnitudeSide");
    mFoliageShaderSwayMagnitudeFrontSC = s->getShaderConstHandle("$SwayMagnitudeFront");
    mFoliageShaderGlobalLightPhaseSC = s->getShaderConstHandle("$GlobalLightPhase");
    mFoliageShaderLuminanceMagnitudeSC = s->getShaderConstHandle("$LuminanceMagnitude");
    mFoliageShaderLuminanceMidpointSC = s->getShaderConstHandle("$LuminanceMidpoint");
    mFoliageShaderDistanceRangeSC = s->getShaderConstHandle("$DistanceRange");
    mFoliageShaderCameraPosSC = s->getShaderConstHandle("$CameraPos");
    mFoliageShaderTrueBillboardSC = s->getShaderConstHandle("$TrueBillboard");
    mFoliageShaderGroundAlphaSC = s->getShaderConstHandle("$groundAlpha");
    mFoliageShaderAmbientColorSC = s->getShaderConstHandle("$ambient");
    mDiffuseTextureSC = s->getShaderConstHandle("$diffuseMap");
    mAlphaMapTextureSC = s->getShaderConstHandle("$alphaMap");
}

// Maps a texel to a distance and fades at both ends. With the default fields the range is 50 + 10
// = 60: texel 0 is distance 0 and gives 0, texel 512 is distance 30 and gives 1, texel 1000 is
// distance 58.6 and gives about 0.14. It reads the gradients that buildAlphaLookup computes, so it
// returns stale values if a fade field changed since then.
float fxFoliageReplicator::alphaAt(std::uint32_t texel) const
{
    const FieldData& f = mFieldData;
    const float range = f.mViewDistance + f.mFadeInRegion;
    const float d = float(texel) / float(kAlphaLookupSize) * range;
    float a = 1.0f;
    // A fade region of 0 or less is a hard edge.
    if (d < f.mViewClosest)
        a = f.mFadeOutRegion > 0.0f ? 1.0f - (f.mViewClosest - d) * mFadeOutGradient : 0.0f;
    else if (d > f.mViewDistance)
        a = f.mFadeInRegion > 0.0f ? 1.0f - (d - f.mViewDistance) * mFadeInGradient : 0.0f;
    return std::clamp(a, 0.0f, 1.0f);
}

void fxFoliageReplicator::buildAlphaLookup()
{
    // The gradients come first because alphaAt, called in the loop below, multiplies by them. A
    // region of 10 gives 0.1 per unit; a region of 0 would divide by zero and gets 0 instead.
    mFadeInGradient = mFieldData.mFadeInRegion > 0.0f ? 1.0f / mFieldData.mFadeInRegion : 0.0f;
    mFadeOutGradient = mFieldData.mFadeOutRegion > 0.0f ? 1.0f / mFieldData.mFadeOutRegion : 0.0f;
    // The replicator owns this bitmap and replaces it on each rebuild, so a pointer obtained from
    // getAlphaLookup dangles after the next call.
    delete mAlphaLookup;
    mAlphaLookup = new GBitmap(kAlphaLookupSize, 1, false, GFXFormatR8G8B8);
    for (std::uint32_t i = 0; i < kAlphaLookupSize; ++i)
    {
        std::uint8_t* texel = mAlphaLookup->getAddress(std::int32_t(i), 0);
        // Only the red channel carries the fade. alphaAt clamps to 0..1, so the product always
        // fits a byte.
        texel[0] = std::uint8_t(alphaAt(i) * 255.0f);
        texel[1] = 0;
        texel[2] = 0;
    }
    // Without a device the bitmap is still built and can be read through getAlphaLookup; just the
    // texture is skipped.
    if (GFXDevice::get())
        mAlphaTexture.setFromBitmap(mAlphaLookup, &GFXDefaultStaticDiffuseProfile, false,
                                    "fxFoliage Replicator Alpha Texture");
}

void fxFoliageReplicator::buildStateBlocks()
{
    GFXDevice* device = GFXDevice::get();
    GFXStateBlockSpec debug;
    debug.samplersDefined = true;
    debug.samplers[0].textureColorOp = GFXTOPDisable;
    debug.samplers[1].textureColorOp = GFXTOPDisable;
    mDebugStateBlock = device->acquireStateBlock(debug);

    GFXStateBlockSpec foliage;
    foliage.samplersDefined = true;
    foliage.samplers[0].textureColorOp = GFXTOPModulate;
    foliage.samplers[1].textureColorOp = GFXTOPModulate;
    // Clamping makes a coordinate past the end repeat the last texel; wrapping would bring back
    // the values of the near end.
    foliage.samplers[1].addressModeU = GFXAddressClamp;
    foliage.samplers[1].addressModeV = GFXAddressClamp;
    foliage.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    // The default cutoff of 0.2 becomes 51, so pixels with an alpha of 51 or less are dropped. The
    // value is baked into the state block, which is why a changed cutoff needs a new block and not
    // just another draw.
    const auto cutoff = std::int32_t(std::int64_t(mFieldData.mAlphaCutoff * 255.0f) & 0xFF);
    foliage.setAlphaTesting(true, GFXCmpGreater, cutoff);
    // Each billboard is a flat quad that has to show from both sides.
    foliage.setCulling(GFXCullNone);
    mFoliageStateBlock = device->acquireStateBlock(foliage);
}

void fxFoliageReplicator::prepareRender(SceneRenderState* state)
{
    RenderPassManager* pass = state ? state->getRenderPass() : nullptr;
    if (!pass)
        return;
    // Nothing is drawn here. The pass calls the delegate later, so this object must outlive the
    // pass.
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_Foliage);
    inst->renderDelegate = RenderDelegate::fromMethod<&fxFoliageReplicator::renderObject>(this);
    pass->addInst(inst);
}

void fxFoliageReplicator::renderObject(DelegateRenderInst*, SceneRenderState* state,
                                       BaseMatInstance* overrideMaterial)
{
    GFXDevice* device = GFXDevice::get();
    // Foliage has its own shader and can't be drawn with a substitute material, so passes that
    // bring one skip it.
    if (overrideMaterial || !mShader || !device || !state)
        return;
    const FieldData& f = mFieldData;
    if (!mClientReplicationStarted)
    {
        Con::warnLine("fxFoliageReplicator::renderObject - tried to render a non replicated "
                      "fxFoliageReplicator; replicating it now...");
        // Set before placing and whatever the outcome, so a placement that yields nothing doesn't
        // repeat the warning and the search every frame.
        mClientReplicationStarted = true;
        if (isClientObject())
            placeFoliage();
    }
    const auto now = std::int32_t(Platform::getVirtualMilliseconds());
    const float elapsed = float(now - mLastRenderTime) * 0.001f;
    mLastRenderTime = now;
    // Drawn ahead of the count and hide tests, so the area stays visible in the editor even when
    // no billboard was placed or the foliage is hidden.
    mRings.draw(elapsed, f.mShowPlacementArea, getRenderTransform(), f.mInnerRadiusX, f.mInnerRadiusY,
                f.mOuterRadiusX, f.mOuterRadiusY, f.mPlacementBandHeight, f.mPlaceAreaColour);

    if (mCurrentFoliageCount == 0)
        return;
    // The blocks are built on first use and again when mDirty is set. The flag is cleared here, so
    // whoever changes a field baked into them must set it.
    if (!mFoliageStateBlock || mDirty)
    {
        mDirty = false;
        buildStateBlocks();
    }
    if (f.mHideFoliage)
        return;

    // The phases stand still while foliage is hidden. Because mLastRenderTime is updated above
    // regardless, they resume with one frame's step and no jump. A ratio of 0.5 over 0.016 seconds
    // adds 0.008.
    mGlobalSwayPhase += elapsed * mGlobalSwayTimeRatio;
    mGlobalLightPhase += elapsed * mGlobalLightTimeRatio;

    GFXShaderConstBuffer* consts = mFoliageShaderConsts.getPointer();
    if (consts)
    {
        // The shader gets the luminance range as a centre and a half width: 0.7 to 1.0 becomes
        // midpoint 0.85 and magnitude 0.15.
        const float midpoint = (f.mMinLuminance + f.mMaxLuminance) / 2.0f;
        consts->set(mFoliageShaderGlobalSwayPhaseSC, mGlobalSwayPhase);
        consts->set(mFoliageShaderSwayMagnitudeSideSC, f.mSwayMagnitudeSide);
        consts->set(mFoliageShaderSwayMagnitudeFrontSC, f.mSwayMagnitudeFront);
        consts->set(mFoliageShaderGlobalLightPhaseSC, mGlobalLightPhase);
        consts->set(mFoliageShaderLuminanceMagnitudeSC, f.mMaxLuminance - midpoint);
        consts->set(mFoliageShaderLuminanceMidpointSC, midpoint);
        consts->set(mFoliageShaderProjectionSC, device->getProjectionMatrix(), GFXSCT_Float4x4);
        consts->set(mFoliageShaderWorldSC, device->getWorldMatrix(), GFXSCT_Float4x4);
        // This must equal the range alphaAt spreads over the lookup texels; change both together
        // or the fade lands at other distances.
        consts->set(mFoliageShaderDistanceRangeSC, f.mViewDistance + f.mFadeInRegion);
        consts->set(mFoliageShaderCameraPosSC, state->getCameraTransform().getPosition());
        consts->set(mFoliageShaderTrueBillboardSC, f.mUseTrueBillboards ? 1.0f : 0.0f);
        consts->set(mFoliageShaderGroundAlphaSC,
                    Point4F(f.mGroundAlpha, f.mGroundAlpha, f.mGroundAlpha, f.mGroundAlpha));
        consts->set(mFoliageShaderAmbientColorSC, state->getAmbientLightColor());
        device->setShaderConstBuffer(consts);
    }

    device->setStateBlock(mFoliageStateBlock);
    device->bindShader(mShader.getPointer());
    // A variant may not use a given sampler, so each handle is tested before its register is used
    // as an index.
    if (mDiffuseTextureSC && mDiffuseTextureSC->isValid() && mDiffuseTextureSC->getSamplerRegister() >= 0)
        device->bindTexture(std::uint32_t(mDiffuseTextureSC->getSamplerRegister()),
                            f.mFoliageTexture.getPointer());
    if (mAlphaMapTextureSC && mAlphaMapTextureSC->isValid() && mAlphaMapTextureSC->getSamplerRegister() >= 0)
        device->bindTexture(std::uint32_t(mAlphaMapTextureSC->getSamplerRegister()),
                            mAlphaTexture.getPointer());
    if (!mVertexBuffer || !mPrimBuffer)
        return;
    device->bindVertexBuffer(mVertexBuffer.getPointer());
    device->bindPrimitiveBuffer(mPrimBuffer.getPointer());

    if (!f.mUseCulling)
    {
        // One draw covers every quad written, two triangles each: 100 billboards make 200
        // triangles.
        device->drawIndexedPrimitive(GFXTriangleList, 0, 0, mVertexBuffer->mNumVerts, 0, 2 * mWrittenCount);
        return;
    }

    const ViewFrustum& camera = state->getCameraFrustum();
    // Past this distance the fade is 0, so bins beyond it can be skipped. With the default fields
    // and a camera far distance of 1000 the frustum ends at 60. The near plane extents stay the
    // camera's, which keeps the viewing angles.
    const float farDist = std::min(f.mViewDistance + f.mFadeInRegion, camera.getFarDist());
    mViewVolume.frustum.setExtents(camera.isOrtho(), camera.getNearLeft(), camera.getNearRight(),
                                   camera.getNearTop(), camera.getNearBottom(), camera.getNearDist(), farDist,
                                   camera.getTransform());
    mViewVolume.box = mViewVolume.frustum.getBounds();
    fxFoliageCullingBin* root = mFoliageQuadTree.empty() ? nullptr : mFoliageQuadTree[0];
    drawCullingBins(root, false);
    // The boxes get a walk of their own after the foliage, so their immediate drawing and state
    // block don't disturb the bindings the leaf draws rely on.
    if (f.mUseDebugInfo)
    {
        device->setStateBlock(mDebugStateBlock);
        drawCullingBins(root, true);
    }
}

// Recursive walk from the root. A bin outside the frustum ends its whole branch, level 0 marks a
// leaf, and missing children are accepted as null. In the debug walk only boxes are drawn: orange
// for rejected bins, green for those entered.
void fxFoliageReplicator::drawCullingBins(fxFoliageCullingBin* bin, bool debug)
{
    if (!bin)
        return;
    if (mViewVolume.frustum.isBoxOutside(bin->box))
    {
        if (debug)
            drawBinBox(bin->box, ColorF(1.0f, 0.8f, 0.1f, 1.0f));
        return;
    }
    if (debug)
        drawBinBox(bin->box, ColorF(0.0f, 1.0f, 0.1f, 1.0f));
    if (bin->level != 0)
    {
        for (fxFoliageCullingBin* child : bin->children)
            drawCullingBins(child, debug);
        return;
    }
    // Leaf indices address the shared vertex buffer from its start, so the base vertex is 0 and
    // the full vertex count is passed. Only the index range differs between leaves.
    if (!debug && bin->primitiveCount > 0)
        GFXDevice::get()->drawIndexedPrimitive(GFXTriangleList, 0, 0, mVertexBuffer->mNumVerts,
                                               bin->startIndex, bin->primitiveCount);
}

void fxFoliageReplicator::drawBinBox(const Box3F& box, const ColorF& colour)
{
    const float low = box.minExtents.z;
    // Scales the drawn height from the bottom up: a box from 10 to 30 with a factor of 0.5 is
    // drawn from 10 to 20. Culling still uses the full box.
    const float high = low + (box.maxExtents.z - low) * mViewVolume.debugBoxHeight;
    const float xs[2] = {box.minExtents.x, box.maxExtents.x};
    const float ys[2] = {box.minExtents.y, box.maxExtents.y};
    const auto corner = [&](std::uint32_t x, std::uint32_t y, bool top)
    { return Point3F(xs[x], ys[y], top ? high : low); };
    // The corners of each face run around its edge, since the line strip below joins them in this
    // order.
    const Point3F faces[6][4] = {
        {corner(0, 0, false), corner(1, 0, false), corner(1, 1, false), corner(0, 1, false)},
        {corner(0, 0, true), corner(1, 0, true), corner(1, 1, true), corner(0, 1, true)},
        {corner(0, 0, false), corner(1, 0, false), corner(1, 0, true), corner(0, 0, true)},
        {corner(0, 1, false), corner(1, 1, false), corner(1, 1, true), corner(0, 1, true)},
        {corner(0, 0, false), corner(0, 1, false), corner(0, 1, true), corner(0, 0, true)},
        {corner(1, 0, false), corner(1, 1, false), corner(1, 1, true), corner(1, 0, true)},
    };
    const auto channel = [](float v) { return std::uint8_t(std::clamp(std::lround(v * 255.0f), 0L, 255L)); };
    const ColorI c(channel(colour.red), channel(colour.green), channel(colour.blue), channel(colour.alpha));
    for (const auto& face : faces)
    {
        ImmediatePrim::begin(GFXLineStrip, 5);
        ImmediatePrim::color(c);
        // Five points for four corners: the last index wraps to 0 and closes the outline.
        for (std::uint32_t i = 0; i < 5; ++i)
            ImmediatePrim::vertex3fv(face[i % 4]);
        ImmediatePrim::end();
    }
}

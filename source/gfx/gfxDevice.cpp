// The device-independent half of the device: the pending-state cache and
// the state-block cache.
#include "gfx/gfxDevice.h"

#include <algorithm>

#include "console/console.h"
#include "console/consoleVariables.h"
#include "gfx/gfxShader.h"

GFXDevice::GFXDevice()
{
    for (MatrixF& matrix : mWorldMatrix)
        matrix.identity();
    GFXShader::addGlobalMacro("QUENOR", "1");
    GFXShader::addGlobalMacro("QUENOR_VERSION", "3630");
    GFXShader::addGlobalMacro("QUENOR_OS_WIN");
    mStats.setPrefix("$GFXDeviceStatistics::");
}

GFXDevice::~GFXDevice()
{
    if (smActive == this)
        smActive = nullptr;
}

GFXStateBlockRef GFXDevice::buildStateBlock(const GFXStateBlockSpec& spec)
{
    return GFXStateBlockRef(new GFXStateBlock(spec));
}

GFXStateBlockRef GFXDevice::acquireStateBlock(const GFXStateBlockSpec& spec)
{
    const std::uint32_t hash = spec.computeHash();
    std::vector<GFXStateBlockRef>& bucket = mStateBlockCache[hash];
    // A CRC-32 can collide; sharing a block between different descriptions
    // would draw with the wrong states.
    for (const GFXStateBlockRef& block : bucket)
        if (block->description() == spec)
            return block;
    GFXStateBlockRef block = buildStateBlock(spec);
    if (block)
        bucket.push_back(block);
    return block;
}

std::uint32_t GFXDevice::getStateBlockCacheSize() const
{
    std::uint32_t count = 0;
    for (const auto& entry : mStateBlockCache)
        count += static_cast<std::uint32_t>(entry.second.size());
    return count;
}

void GFXDevice::setStateBlock(GFXStateBlock* block)
{
    if (block == mCurrentStateBlock.getPointer())
    {
        mStateBlockDirty = false;
        mNewStateBlock = mCurrentStateBlock;
        return;
    }
    mStateDirty = true;
    mStateBlockDirty = true;
    mNewStateBlock = block;
}

void GFXDevice::setStateBlockBySpec(const GFXStateBlockSpec& spec)
{
    const GFXStateBlockRef block = acquireStateBlock(spec);
    setStateBlock(block.getPointer());
}

void GFXDevice::pushWorldMatrix()
{
    if (mWorldStackIndex + 1 >= WorldStackSize)
    {
        Con::errorLine("GFXDevice::pushWorldMatrix - world matrix stack overflow");
        return;
    }
    mWorldMatrix[mWorldStackIndex + 1] = mWorldMatrix[mWorldStackIndex];
    ++mWorldStackIndex;
    mWorldMatrixDirty = true;
    mStateDirty = true;
}

void GFXDevice::popWorldMatrix()
{
    if (mWorldStackIndex == 0)
    {
        Con::errorLine("GFXDevice::popWorldMatrix - world matrix stack underflow");
        return;
    }
    --mWorldStackIndex;
    mWorldMatrixDirty = true;
    mStateDirty = true;
}

void GFXDevice::setWorldMatrix(const MatrixF& matrix)
{
    mWorldMatrix[mWorldStackIndex] = matrix;
    mWorldMatrixDirty = true;
    mStateDirty = true;
}

void GFXDevice::multiplyWorldMatrix(const MatrixF& matrix)
{
    mWorldMatrix[mWorldStackIndex].mul(matrix);
    mWorldMatrixDirty = true;
    mStateDirty = true;
}

void GFXDevice::setProjectionMatrix(const MatrixF& matrix)
{
    mProjectionMatrix = matrix;
    mProjectionMatrixDirty = true;
    mStateDirty = true;
}

void GFXDevice::setViewMatrix(const MatrixF& matrix)
{
    mViewMatrix = matrix;
    mViewMatrixDirty = true;
    mStateDirty = true;
}

void GFXDevice::setLight(std::uint32_t stage, const DeviceLight* light)
{
    if (stage >= LightStageCount)
    {
        Con::errorLine("GFXDevice::setLight - light stage %u out of range", stage);
        return;
    }
    if (!mLightDirty[stage])
    {
        mStateDirty = true;
        mLightsDirty = true;
        mLightDirty[stage] = true;
    }
    mLightEnable[stage] = light != nullptr;
    if (light)
        mLight[stage] = *light;
}

void GFXDevice::setLightMaterial(const DeviceLightMaterial& material)
{
    mLightMaterial = material;
    mLightMaterialDirty = true;
    mStateDirty = true;
}

void GFXDevice::setGlobalAmbientColor(const ColorF& color)
{
    if (mGlobalAmbientColor == color)
        return;
    mGlobalAmbientColor = color;
    mGlobalAmbientColorDirty = true;
}

void GFXDeviceStatistics::setPrefix(const String& prefix)
{
    polyCountVar = prefix;
    polyCountVar += "polyCount";
    drawCallsVar = prefix;
    drawCallsVar += "drawCalls";
    renderTargetChangesVar = prefix;
    renderTargetChangesVar += "renderTargetChanges";
}

void GFXDeviceStatistics::clear()
{
    polyCount = 0;
    drawCalls = 0;
    renderTargetChanges = 0;
}

void GFXDeviceStatistics::publish() const
{
    Con::setVariableInt(polyCountVar.c_str(), static_cast<std::int32_t>(polyCount));
    Con::setVariableInt(drawCallsVar.c_str(), static_cast<std::int32_t>(drawCalls));
    Con::setVariableInt(renderTargetChangesVar.c_str(), static_cast<std::int32_t>(renderTargetChanges));
}

void GFXDevice::setActiveRenderTarget(GFXTarget* target, bool updateViewport)
{
    if (!target)
    {
        Con::printLine("GFXDevice::setActiveRenderTarget - new render target is null!");
        return;
    }
    if (target == mCurrentRT.getPointer())
        return;
    if (!mRTDirty)
    {
        if (mRTDeactivate)
            mRTDeactivate->deactivate();
        mRTDeactivate = mCurrentRT;
    }
    mRTDirty = true;
    mCurrentRT = target;
    // A draw straight after the switch must reach the new target, so the
    // next application may not skip the target update.
    mStateDirty = true;
    if (updateViewport)
        setViewport(RectI(Point2I(0, 0), target->getSize()));
}

void GFXDevice::pushActiveRenderTarget()
{
    if (mCurrentRT)
        mRTStack.push_back(mCurrentRT);
}

void GFXDevice::popActiveRenderTarget()
{
    if (mRTStack.empty())
    {
        Con::warnLine("GFXDevice::popActiveRenderTarget() - stack is empty!");
        return;
    }
    const StrongRef<GFXTarget> top = mRTStack.back();
    setActiveRenderTarget(top.getPointer(), true);
    mRTStack.pop_back();
}

void GFXDevice::setViewport(const RectI& rect)
{
    Point2I bounds = rect.extent;
    if (mCurrentRT)
        bounds = mCurrentRT->getSize();
    else
        Con::warnLine("GFXDevice::setViewport - invalid render target.");

    RectI clipped;
    clipped.point.x = std::max(rect.point.x, 0);
    clipped.point.y = std::max(rect.point.y, 0);
    // Sizes are computed in 64 bits and never go negative: a rectangle
    // outside the target becomes empty rather than wrapping around.
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{rect.point.x} + rect.extent.x, bounds.x);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{rect.point.y} + rect.extent.y, bounds.y);
    clipped.extent.x = static_cast<std::int32_t>(std::max<std::int64_t>(right - clipped.point.x, 0));
    clipped.extent.y = static_cast<std::int32_t>(std::max<std::int64_t>(bottom - clipped.point.y, 0));

    if (clipped == mViewport)
        return;
    mViewport = clipped;
    mViewportDirty = true;
    mStateDirty = true;
}

void GFXDevice::updateRenderTargets()
{
    if (mRTDirty)
    {
        if (mRTDeactivate)
        {
            mRTDeactivate->deactivate();
            mRTDeactivate = nullptr;
        }
        ++mStats.renderTargetChanges;
        if (mCurrentRT)
            mCurrentRT->activate();
        mRTDirty = false;
    }
    mViewportDirty = false;
}

bool GFXDevice::beginScene()
{
    mStats.clear();
    return beginSceneInternal();
}

void GFXDevice::endScene()
{
    endSceneInternal();
    mStats.publish();
}

void GFXDevice::applyPendingState(bool force)
{
    if (force)
    {
        applyMatrix(MatrixProjection, mProjectionMatrix);
        applyMatrix(MatrixWorld, mWorldMatrix[mWorldStackIndex]);
        applyMatrix(MatrixView, mViewMatrix);
        if (mNewStateBlock)
        {
            applyStateBlock(mNewStateBlock, true);
            mCurrentStateBlock = mNewStateBlock;
        }
        applyLightMaterial(mLightMaterial);
        for (std::uint32_t i = 0; i < LightStageCount; ++i)
            applyLight(i, mLight[i], mLightEnable[i]);
        updateRenderTargets();
        return;
    }

    if (!mStateDirty)
        return;
    mStateDirty = false;

    if (mProjectionMatrixDirty)
    {
        applyMatrix(MatrixProjection, mProjectionMatrix);
        mProjectionMatrixDirty = false;
    }
    if (mWorldMatrixDirty)
    {
        applyMatrix(MatrixWorld, mWorldMatrix[mWorldStackIndex]);
        mWorldMatrixDirty = false;
    }
    if (mViewMatrixDirty)
    {
        applyMatrix(MatrixView, mViewMatrix);
        mViewMatrixDirty = false;
    }
    if (mStateBlockDirty)
    {
        if (mNewStateBlock)
            applyStateBlock(mNewStateBlock, false);
        mCurrentStateBlock = mNewStateBlock;
        mStateBlockDirty = false;
    }
    if (mLightMaterialDirty)
    {
        applyLightMaterial(mLightMaterial);
        mLightMaterialDirty = false;
    }
    if (mLightsDirty)
    {
        mLightsDirty = false;
        for (std::uint32_t i = 0; i < LightStageCount; ++i)
        {
            if (!mLightDirty[i])
                continue;
            mLightDirty[i] = false;
            applyLight(i, mLight[i], mLightEnable[i]);
        }
    }
    updateRenderTargets();
}

// The device-independent half of the device: the pending-state cache and
// the state-block cache.
#include "gfx/gfxDevice.h"

#include "console/console.h"
#include "gfx/gfxShader.h"

GFXDevice::GFXDevice()
{
    for (MatrixF& matrix : mWorldMatrix)
        matrix.identity();
    GFXShader::addGlobalMacro("QUENOR", "1");
    GFXShader::addGlobalMacro("QUENOR_VERSION", "3630");
    GFXShader::addGlobalMacro("QUENOR_OS_WIN");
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
}

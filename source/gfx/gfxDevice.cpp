// The device-independent half of the device: construction and teardown, the
// pending-state cache, the state-block cache and draw submission.
#include "gfx/gfxDevice.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxCardProfiler.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/immediatePrim.h"

// Holds the device state that draws depend on and sends it to a back end as late as possible.
// Binding and matrix calls record a value and raise dirty flags; prepareDraw then calls
// applyPendingState, which passes the flagged parts to the back end's apply functions. Without
// mStateDirty an unforced pass returns at once, whatever the specific flags say. State blocks are
// built once per distinct description and shared from a cache. One static pointer names the
// current device, and a signal that outlives it announces its start and its destruction.
GFXTexHandle GFXTexHandle::ONE;
GFXTexHandle GFXTexHandle::ZERO;
GFXTexHandle GFXTexHandle::ZUP;

// ---- Construction and teardown ----------------------------------------------

GFXDevice::GFXDevice()
{
    for (MatrixF& matrix : mWorldMatrix)
        matrix.identity();
    mFrustum.setExtents(false, -1.0f, 1.0f, 1.0f, -1.0f, 0.1f, 1.0f, MatrixF(true));
    smGFXDevice = this;
    mFrameTime = PlatformTimer::create();
    // Named from the start, so a device that never completes initialisation
    // (the null device) does not publish into bare global names.
    mStats.setPrefix("$GFXDeviceStatistics::");
    GFXShader::addGlobalMacro("QUENOR", "1");
    GFXShader::addGlobalMacro("QUENOR_VERSION", "3630");
    GFXShader::addGlobalMacro("QUENOR_OS_WIN");
}

// Teardown runs from users to owners: references to buffers, textures and the current target are
// dropped before the texture manager goes, and the state blocks before the remaining resources are
// unlinked. The profiler goes last.
GFXDevice::~GFXDevice()
{
    // The helper holds state blocks of this device.
    GFXDevice::releaseDrawHelper();
    // A device made later may have taken over the pointer; it must not be cleared by the older
    // one's destruction.
    if (smGFXDevice == this)
        smGFXDevice = nullptr;

    mCurrentPrimitiveBuffer = nullptr;
    for (GFXVertexBufferRef& buffer : mCurrentVertexBuffer)
        buffer = nullptr;
    for (std::uint32_t i = 0; i < TextureStageCount; ++i)
    {
        mCurrentTexture[i] = nullptr;
        mNewTexture[i] = nullptr;
        mCurrentCubemap[i] = nullptr;
        mNewCubemap[i] = nullptr;
    }
    mCurrentRT = nullptr;

    if (mTextureManager)
        mTextureManager->purgeReleasedTextures(0);
    delete mTextureManager;
    mTextureManager = nullptr;
    mFrameTime.reset();

    mStateBlockCache.clear();
    mCurrentStateBlock = nullptr;
    mNewStateBlock = nullptr;
    mCurrentShaderConstBuffer = nullptr;

    // Resources outlive the device in their owners' hands; they must not
    // reach back into it.
    while (mResourceListHead)
        mResourceListHead->unlinkFromDevice();

    mRTDeactivate = nullptr;
    mRTStack.clear();
    delete mCardProfiler;
    mCardProfiler = nullptr;
}

// Pointers handed out by getDrawHelper dangle after this. The reset to null allows a second call,
// which happens when destroyDevice and then the destructor both release the helper.
void GFXDevice::releaseDrawHelper()
{
    delete mDrawHelper;
    mDrawHelper = nullptr;
    mDrawBatchPending = false;
}

void GFXDevice::flushHeldDraws()
{
    // Lowered before the flush, so that draws made by flushBatch do not find a batch still marked
    // as pending.
    mDrawBatchPending = false;
    if (mDrawHelper)
        mDrawHelper->flushBatch();
}

// Records what the next draw would use, not what the back end last received: if block A is applied
// and B is waiting, B is captured. Of the textures and vertex streams just stage 0 and stream 0
// are covered, so code between capture and restore must leave the others alone or restore them
// itself.
GFXDevice::PendingState GFXDevice::capturePendingState() const
{
    PendingState state;
    state.stateBlock = mStateBlockDirty ? mNewStateBlock : mCurrentStateBlock;
    state.cubemapInStage0 = mTexType[0] == TexTypeCubemap;
    if (state.cubemapInStage0)
        state.cubemap0 = mTextureDirty[0] ? mNewCubemap[0] : mCurrentCubemap[0];
    else
        state.texture0 = mTextureDirty[0] ? mNewTexture[0] : mCurrentTexture[0];
    state.vertexBuffer0 = mCurrentVertexBuffer[0];
    state.frequency0 = mVertexBufferFrequency[0];
    state.vertexDecl = mCurrVertexDecl;
    state.shaderConstBuffer = mCurrentShaderConstBuffer;
    state.world = mWorldMatrix[mWorldStackIndex];
    state.view = mViewMatrix;
    state.projection = mProjectionMatrix;
    state.viewport = mViewport;
    state.clipRect = getClipRect();
    state.clipRectSpace = mClipRectSpace;
    return state;
}

void GFXDevice::restorePendingState(const PendingState& state)
{
    setStateBlock(state.stateBlock);
    if (state.cubemapInStage0)
        bindCubemap(0, state.cubemap0);
    else
        bindTexture(0, state.texture0);
    bindVertexBuffer(state.vertexBuffer0, 0, state.frequency0);
    // bindVertexBuffer may just have derived a declaration from the buffer's own format, so the
    // captured one, which can differ, goes in afterwards.
    if (mCurrVertexDecl != state.vertexDecl)
    {
        mCurrVertexDecl = state.vertexDecl;
        mVertexDeclDirty = true;
        mStateDirty = true;
    }
    mCurrentShaderConstBuffer = state.shaderConstBuffer;
    // The clip rectangle first: a device keeps it apart from the transforms
    // it derives from it, which are then set as they were.
    setViewMatrix(MatrixF(true));
    setClipRect(state.clipRect);
    // Replaces the current top of the world stack and leaves the depth alone, so pushes made since
    // the capture must be popped before this.
    setWorldMatrix(state.world);
    setViewMatrix(state.view);
    setProjectionMatrix(state.projection);
    setViewport(state.viewport);
    // Last, because the matrix setters above each clear this flag.
    mClipRectSpace = state.clipRectSpace;
}

GFXDrawHelper* GFXDevice::getDrawHelper()
{
    if (!mDrawHelper)
        mDrawHelper = new GFXDrawHelper(this);
    return mDrawHelper;
}

void GFXDevice::assignAdapter(const GFXAdapter& adapter)
{
    mAdapter = adapter;
}

void GFXDevice::completeInitialization()
{
    // Listeners run before the shared textures below are filled, so a deInit handler cannot count
    // on ONE, ZERO or ZUP.
    raiseDeviceEvent(deInit);
    mStats.setPrefix("$GFXDeviceStatistics::");

    // The common textures: opaque white, transparent black and the colour of
    // an up-pointing normal.
    GBitmap bitmap(2, 2, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(255, 255, 255, 255));
    GFXTexHandle::ONE.setFromBitmap(&bitmap, &GFXDefaultStaticDiffuseProfile, false, "GFXTexHandle::ONE");
    bitmap.fill(ColorI(0, 0, 0, 0));
    GFXTexHandle::ZERO.setFromBitmap(&bitmap, &GFXDefaultStaticDiffuseProfile, false, "GFXTexHandle::ZERO");
    // Read back as byte / 255 * 2 - 1, this is about (0.004, 0.004, 1): no byte gives exactly 0,
    // and 128 is one of the two nearest.
    bitmap.fill(ColorI(128, 128, 255, 255));
    GFXTexHandle::ZUP.setFromBitmap(&bitmap, &GFXDefaultStaticNormalMapProfile, false, "GFXTexHandle::ZUP");
}

bool GFXDevice::devicePresent()
{
    return smGFXDevice && smGFXDevice->adapterType() != NullDevice;
}

// The shared handles and ImmediatePrim let go of their resources first, then listeners hear
// deDestroy while the device still exists, and only then is it deleted. Without a device the event
// is still raised and the result is still true.
bool GFXDevice::destroyDevice()
{
    GFXTexHandle::ONE = nullptr;
    GFXTexHandle::ZERO = nullptr;
    GFXTexHandle::ZUP = nullptr;
    ImmediatePrim::shutdown();
    raiseDeviceEvent(deDestroy);
    if (smGFXDevice)
    {
        smGFXDevice->releaseDrawHelper();
        delete smGFXDevice;
    }
    smGFXDevice = nullptr;
    return true;
}

GFXDevice::DeviceEventSignal& GFXDevice::getDeviceEventSignal()
{
    // Made on first use and kept to exit: listeners subscribe before any
    // device exists and may outlive every one.
    static DeviceEventSignal* signal = new DeviceEventSignal();
    return *signal;
}

bool GFXDevice::raiseDeviceEvent(GFXDeviceEventType type)
{
    return getDeviceEventSignal().notify(type);
}

// ---- Textures ---------------------------------------------------------------

bool GFXDevice::checkTextureStage(std::uint32_t stage, const char* caller) const
{
    if (stage < TextureStageCount)
        return true;
    Con::errorLine("GFXDevice::%s - texture stage %u out of range", caller, stage);
    return false;
}

void GFXDevice::bindTexture(std::uint32_t stage, GFXTextureObject* texture)
{
    if (!checkTextureStage(stage, "bindTexture"))
        return;
    // Compares with the binding the next draw would see, so repeating a pending bind marks
    // nothing. A stage that held a cubemap skips this test, since even a null texture is then a
    // change.
    if (mTexType[stage] == TexTypeTexture)
    {
        const GFXTextureObject* held = mTextureDirty[stage] ? mNewTexture[stage] : mCurrentTexture[stage];
        if (held == texture)
            return;
    }
    mStateDirty = true;
    mTexturesDirty = true;
    mTextureDirty[stage] = true;
    mNewTexture[stage] = texture;
    mTexType[stage] = TexTypeTexture;
    // A stage holds one kind at a time; dropping both cubemap references keeps the stage from
    // holding on to a cubemap it no longer uses.
    mNewCubemap[stage] = nullptr;
    mCurrentCubemap[stage] = nullptr;
}

void GFXDevice::bindCubemap(std::uint32_t stage, GFXCubemap* cubemap)
{
    if (!checkTextureStage(stage, "bindCubemap"))
        return;
    if (mTexType[stage] == TexTypeCubemap)
    {
        const GFXCubemap* held = mTextureDirty[stage] ? mNewCubemap[stage] : mCurrentCubemap[stage];
        if (held == cubemap)
            return;
    }
    mStateDirty = true;
    mTexturesDirty = true;
    mTextureDirty[stage] = true;
    mNewCubemap[stage] = cubemap;
    mTexType[stage] = TexTypeCubemap;
    mNewTexture[stage] = nullptr;
    mCurrentTexture[stage] = nullptr;
}

// Moves the pending binding into the current slot before applying it. The forced pass also runs
// this for stages that are not dirty, where both slots already agree and the call just repeats the
// binding.
void GFXDevice::applyTextureStage(std::uint32_t stage)
{
    if (mTexType[stage] == TexTypeTexture)
    {
        if (mCurrentTexture[stage] != mNewTexture[stage])
            mCurrentTexture[stage] = mNewTexture[stage];
        applyTexture(stage, mCurrentTexture[stage]);
        return;
    }
    if (mCurrentCubemap[stage] != mNewCubemap[stage])
        mCurrentCubemap[stage] = mNewCubemap[stage];
    if (mCurrentCubemap[stage])
        mCurrentCubemap[stage]->setToTexUnit(stage);
    else
        applyTexture(stage, nullptr);
}

// ---- State blocks -----------------------------------------------------------

GFXStateBlockRef GFXDevice::acquireStateBlock(const GFXStateBlockSpec& spec)
{
    const std::uint32_t hash = spec.computeHash();
    // The hash only selects a bucket. Different descriptions may share one, so entries are
    // compared in full: if X and Y both hash to 7, the bucket holds two blocks.
    std::vector<CachedStateBlock>& bucket = mStateBlockCache[hash];
    for (const CachedStateBlock& entry : bucket)
        if (entry.spec == spec)
            return entry.block;
    // A failed build returns null and is not cached, so the next request for the same description
    // tries again.
    GFXStateBlockRef block = buildStateBlock(spec);
    if (!block)
        return block;
    block->linkToDevice(this);
    bucket.push_back(CachedStateBlock{spec, block});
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
    // Going back to the applied block cancels a waiting change: with A applied and B pending,
    // setting A leaves no block to send.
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

// ---- Vertex and index data ----------------------------------------------------

void GFXDevice::applyVertexLayout(GFXVertexLayout* layout)
{
    GFXVertexDecl* decl = layout ? layout->getDecl() : nullptr;
    if (decl == mCurrVertexDecl)
        return;
    mCurrVertexDecl = decl;
    mVertexDeclDirty = true;
    mStateDirty = true;
}

void GFXDevice::bindVertexBuffer(GFXVertexBuffer* buffer, std::uint32_t stream, std::uint32_t frequency)
{
    if (stream >= VertexStreamCount)
    {
        Con::errorLine("GFXDevice::bindVertexBuffer - vertex stream %u out of range", stream);
        return;
    }
    // Stream 0 alone decides the vertex declaration here. Binding null there, or a buffer on
    // another stream, keeps the declaration already chosen.
    if (buffer && stream == 0)
        applyVertexLayout(&buffer->mVertexFormat);
    if (mCurrentVertexBuffer[stream] != buffer)
    {
        mCurrentVertexBuffer[stream] = buffer;
        mVertexBufferDirty[stream] = true;
        mStateDirty = true;
    }
    if (mVertexBufferFrequency[stream] != frequency)
    {
        mVertexBufferFrequency[stream] = frequency;
        mVertexBufferFrequencyDirty[stream] = true;
        mStateDirty = true;
    }
}

GFXVertexBuffer* GFXDevice::getVertexBuffer(std::uint32_t stream) const
{
    return stream < VertexStreamCount ? mCurrentVertexBuffer[stream].getPointer() : nullptr;
}

void GFXDevice::bindPrimitiveBuffer(GFXPrimitiveBuffer* buffer)
{
    if (mCurrentPrimitiveBuffer == buffer)
        return;
    mCurrentPrimitiveBuffer = buffer;
    mPrimitiveBufferDirty = true;
    mStateDirty = true;
}

void GFXDevice::drawBufferPrimitive(std::uint32_t index)
{
    if (!mCurrentPrimitiveBuffer || index >= mCurrentPrimitiveBuffer->mPrimitiveCount)
    {
        Con::errorLine("GFXDevice::drawBufferPrimitive - no primitive record %u in the bound buffer", index);
        return;
    }
    drawBufferPrimitive(mCurrentPrimitiveBuffer->mPrimitiveArray[index]);
}

void GFXDevice::drawBufferPrimitive(const GFXPrimitiveRecord& record)
{
    drawIndexedPrimitive(record.type, record.startVertex, record.minIndex, record.numVertices,
                         record.startIndex, record.numPrims);
}

void GFXDevice::drawBufferPrimitives()
{
    // Held: a draw may rebind the buffer.
    const GFXPrimitiveBufferRef buffer = mCurrentPrimitiveBuffer;
    if (!buffer)
        return;
    for (std::uint32_t i = 0; i < buffer->mPrimitiveCount; ++i)
        drawBufferPrimitive(buffer->mPrimitiveArray[i]);
}

// Held draws go out first, since the state about to be applied belongs to the draw that follows
// them. The constants are applied on each call, even with nothing dirty, because their contents
// can change while the same buffer stays bound.
void GFXDevice::prepareDraw()
{
    flushDrawBatch();
    if (mStateDirty)
        applyPendingState(false);
    if (mCurrentShaderConstBuffer)
        applyShaderConstBuffer(mCurrentShaderConstBuffer);
}

void GFXDevice::countDraw(std::uint32_t primitiveCount)
{
    ++mStats.drawCalls;
    const std::uint32_t frequency = mVertexBufferFrequency[0];
    // A frequency of 2 or more multiplies the count: 100 primitives at frequency 3 add 300, while
    // 0 and 1 both add 100.
    mStats.polyCount += frequency >= 2 ? primitiveCount * frequency : primitiveCount;
}

// ---- Matrices and frustum -----------------------------------------------------

void GFXDevice::pushWorldMatrix()
{
    if (mWorldStackIndex + 1 >= WorldStackSize)
    {
        Con::errorLine("GFXDevice::pushWorldMatrix - world matrix stack overflow");
        return;
    }
    // The new top is a copy, so the world transform in effect is unchanged and mClipRectSpace can
    // stay as it is; popWorldMatrix, which may bring back a different matrix, clears it.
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
    mClipRectSpace = false;
}

void GFXDevice::setWorldMatrix(const MatrixF& matrix)
{
    mWorldMatrix[mWorldStackIndex] = matrix;
    mWorldMatrixDirty = true;
    mStateDirty = true;
    mClipRectSpace = false;
}

void GFXDevice::multiplyWorldMatrix(const MatrixF& matrix)
{
    mWorldMatrix[mWorldStackIndex].mul(matrix);
    mWorldMatrixDirty = true;
    mStateDirty = true;
    mClipRectSpace = false;
}

void GFXDevice::setProjectionMatrix(const MatrixF& matrix)
{
    mProjectionMatrix = matrix;
    mProjectionMatrixDirty = true;
    mStateDirty = true;
    mClipRectSpace = false;
}

void GFXDevice::setViewMatrix(const MatrixF& matrix)
{
    mViewMatrix = matrix;
    mViewMatrixDirty = true;
    mStateDirty = true;
    mClipRectSpace = false;
}

void GFXDevice::setFrustum(const ViewFrustum& frustum, bool rotate)
{
    // The frustum is kept beside the matrix because getFrustum and getWorldToScreenScale read it.
    // A direct setProjectionMatrix does not update it, so after such a call those two still
    // describe the earlier frustum.
    mFrustum = frustum;
    MatrixF projection(true);
    mFrustum.getProjectionMatrix(projection, rotate);
    setProjectionMatrix(projection);
}

void GFXDevice::setFrustum(float left, float right, float bottom, float top, float nearPlane, float farPlane,
                           bool rotate)
{
    ViewFrustum frustum;
    // setExtents takes top before bottom, the reverse of this function's parameters; its first
    // argument selects perspective (false) or orthographic (true).
    frustum.setExtents(false, left, right, top, bottom, nearPlane, farPlane, MatrixF(true));
    setFrustum(frustum, rotate);
}

void GFXDevice::setOrtho(float left, float right, float bottom, float top, float nearPlane, float farPlane,
                         bool rotate)
{
    ViewFrustum frustum;
    frustum.setExtents(true, left, right, top, bottom, nearPlane, farPlane, MatrixF(true));
    setFrustum(frustum, rotate);
}

void GFXDevice::getFrustum(float* left, float* right, float* bottom, float* top, float* nearPlane,
                           float* farPlane, bool* isOrtho) const
{
    if (left)
        *left = mFrustum.getNearLeft();
    if (right)
        *right = mFrustum.getNearRight();
    if (bottom)
        *bottom = mFrustum.getNearBottom();
    if (top)
        *top = mFrustum.getNearTop();
    if (nearPlane)
        *nearPlane = mFrustum.getNearDist();
    if (farPlane)
        *farPlane = mFrustum.getFarDist();
    if (isOrtho)
        *isOrtho = mFrustum.isOrtho();
}

Point2F GFXDevice::getWorldToScreenScale() const
{
    const float width = std::fabs(mFrustum.getNearRight() - mFrustum.getNearLeft());
    const float height = std::fabs(mFrustum.getNearTop() - mFrustum.getNearBottom());
    // A degenerate frustum has no scale rather than an infinite one.
    Point2F scale(width > 0.0f ? float(mViewport.extent.x) / width : 0.0f,
                  height > 0.0f ? float(mViewport.extent.y) / height : 0.0f);
    // Perspective gives pixels per world unit at distance 1: a viewport 800 wide over a near plane
    // 0.2 wide gives 4000, and a near distance of 0.1 turns that into 400. Orthographic size does
    // not change with distance, so no factor applies.
    if (!mFrustum.isOrtho())
    {
        scale.x *= mFrustum.getNearDist();
        scale.y *= mFrustum.getNearDist();
    }
    return scale;
}

// The world matrix is pushed whatever the flag says; with false the pop waits for an explicit
// restore.
GFXTransformGuard::GFXTransformGuard(bool restoreOnDestruction) : mRestoreOnDestruction(restoreOnDestruction)
{
    save();
}

GFXTransformGuard::~GFXTransformGuard()
{
    if (mRestoreOnDestruction)
        restore();
}

// The world matrix is saved on the device's own stack and the rest by copy, so pushes made during
// the guard's life must be popped before it restores. Without a device mSaved is not set and
// restore pops nothing.
void GFXTransformGuard::save()
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    mViewport = device->getViewport();
    mProjection = device->getProjectionMatrix();
    mView = device->getViewMatrix();
    device->pushWorldMatrix();
    mSaved = true;
}

void GFXTransformGuard::restore()
{
    GFXDevice* device = GFXDevice::get();
    if (device && mSaved)
    {
        device->popWorldMatrix();
        device->setViewMatrix(mView);
        device->setProjectionMatrix(mProjection);
        device->setViewport(mViewport);
    }
    // Both flags fall, so a restore by hand keeps the destructor from popping a second time.
    mSaved = false;
    mRestoreOnDestruction = false;
}

// ---- Fixed-function lighting --------------------------------------------------

void GFXDevice::setLight(std::uint32_t stage, const DeviceLight* light)
{
    if (stage >= LightStageCount)
    {
        Con::errorLine("GFXDevice::setLight - light stage %u out of range", stage);
        return;
    }
    // A raised stage flag means that mLightsDirty and mStateDirty are up too, since the unforced
    // pass clears all three; a second change before that pass needs no marking.
    if (!mLightDirty[stage])
    {
        mStateDirty = true;
        mLightsDirty = true;
        mLightDirty[stage] = true;
    }
    // Null switches the light off but keeps its last description, which applyLight still receives
    // along with the false.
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

// ---- Pending-state application --------------------------------------------------

void GFXDevice::applyPendingState(bool force)
{
    // The forced branch sends the bound state whatever the flags say and clears none of them
    // itself, so the next unforced pass may send pending parts again.
    if (force)
    {
        flushDrawBatch();
        // Opens a scene only when none is running and closes only that one, so a caller already
        // inside a scene stays inside it.
        const bool beganScene = !mCanCurrentlyRender;
        if (beganScene)
            beginScene();
        applyMatrix(MatrixProjection, mProjectionMatrix);
        applyMatrix(MatrixWorld, mWorldMatrix[mWorldStackIndex]);
        applyMatrix(MatrixView, mViewMatrix);
        setVertexDecl(mCurrVertexDecl);
        for (std::uint32_t i = 0; i < VertexStreamCount; ++i)
        {
            setVertexStream(i, mCurrentVertexBuffer[i]);
            setVertexStreamFrequency(i, mVertexBufferFrequency[i]);
        }
        if (mCurrentPrimitiveBuffer)
            mCurrentPrimitiveBuffer->bindIndices();
        if (mNewStateBlock)
        {
            applyStateBlock(mNewStateBlock, true);
            mCurrentStateBlock = mNewStateBlock;
        }
        // Bounded both ways: by the samplers the device has and by the length of the stage arrays.
        const std::uint32_t stages = std::min(samplerCount(), TextureStageCount);
        for (std::uint32_t i = 0; i < stages; ++i)
            applyTextureStage(i);
        applyLightMaterial(mLightMaterial);
        for (std::uint32_t i = 0; i < LightStageCount; ++i)
            applyLight(i, mLight[i], mLightEnable[i]);
        _updateRenderTargets();
        if (beganScene)
            endScene();
        return;
    }

    if (!mStateDirty)
        return;
    // Cleared before the work, so that a change made by one of the calls below stays marked for
    // the next pass.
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
    if (mVertexDeclDirty)
    {
        setVertexDecl(mCurrVertexDecl);
        mVertexDeclDirty = false;
    }
    for (std::uint32_t i = 0; i < VertexStreamCount; ++i)
    {
        if (mVertexBufferDirty[i])
        {
            setVertexStream(i, mCurrentVertexBuffer[i]);
            mVertexBufferDirty[i] = false;
        }
        if (mVertexBufferFrequencyDirty[i])
        {
            setVertexStreamFrequency(i, mVertexBufferFrequency[i]);
            mVertexBufferFrequencyDirty[i] = false;
        }
    }
    if (mPrimitiveBufferDirty)
    {
        if (mCurrentPrimitiveBuffer)
            mCurrentPrimitiveBuffer->bindIndices();
        mPrimitiveBufferDirty = false;
    }
    if (mStateBlockDirty)
    {
        // During the call mCurrentStateBlock still names the previous block. A null pending block
        // applies nothing but still becomes current, so setting the earlier block again counts as
        // a change.
        if (mNewStateBlock)
            applyStateBlock(mNewStateBlock, false);
        mCurrentStateBlock = mNewStateBlock;
        mStateBlockDirty = false;
    }
    if (mTexturesDirty)
    {
        mTexturesDirty = false;
        const std::uint32_t stages = std::min(samplerCount(), TextureStageCount);
        for (std::uint32_t i = 0; i < stages; ++i)
        {
            if (!mTextureDirty[i])
                continue;
            mTextureDirty[i] = false;
            applyTextureStage(i);
        }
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
    // Comes after the other state and is skipped by the early return above when mStateDirty is
    // down.
    _updateRenderTargets();
}

// The general fence: a draw into a tiny render target, waited on by locking
// the target's texture.
#include "gfx/gfxFence.h"

#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/immediatePrim.h"

// Marks a point in the device's work by drawing one triangle into a private 2 by 2 texture, and
// waits for it by locking that texture. Placing sets everything up on first use and subscribes to
// texture events, which drop and remake the texture around a device reset. The listening flag
// pairs that one subscription with its removal on destruction.
GFXGeneralFence::~GFXGeneralFence()
{
    // The texture-event signal is process-wide: it outlives every device.
    if (mListening)
        GFXTextureManager::getEventSignal().removeDelegate(
            GFXTextureManager::EventSignal::DelegateSig::fromMethod<&GFXGeneralFence::_onTextureEvent>(this));
    mRenderTarget = nullptr;
    mRTTexHandle = nullptr;
    mStateBlock = nullptr;
}

// The old handle goes first, so a missing manager or failed creation leaves null, which the
// callers can test.
void GFXGeneralFence::makeTexture()
{
    mRTTexHandle = nullptr;
    if (GFXTextureManager* manager = mDevice->getTextureManager())
        mRTTexHandle = manager->createSized(2, 2, GFXFormatR8G8B8X8, &GFXDefaultRenderTargetProfile, 1, 0);
}

void GFXGeneralFence::_init()
{
    GFXTextureManager* manager = mDevice->getTextureManager();
    // Kept apart from mInitialized, so a retry after a failed setup does not subscribe twice.
    if (!mListening && manager)
    {
        GFXTextureManager::getEventSignal().subscribe(
            GFXTextureManager::EventSignal::DelegateSig::fromMethod<&GFXGeneralFence::_onTextureEvent>(this),
            0.5f);
        mListening = true;
    }
    // Assumed true, then withdrawn if the texture or the target is missing.
    mInitialized = true;
    makeTexture();
    if (!mRTTexHandle)
        mInitialized = false;
    mRenderTarget = mDevice->allocTextureTarget();
    if (!mRenderTarget)
        mInitialized = false;
    mStateBlock = mDevice->acquireStateBlock(GFXStateBlockSpec());
}

void GFXGeneralFence::placeFence()
{
    if (!mInitialized)
        _init();
    if (!mInitialized)
        return;

    // Put back last, after the target is popped, so changes of target cannot leave another
    // viewport behind.
    const RectI viewport = mDevice->getViewport();
    mDevice->pushActiveRenderTarget();
    mRenderTarget->attachTexture(GFXTextureTarget::Color0, mRTTexHandle, 0);
    mDevice->setActiveRenderTarget(mRenderTarget);
    mDevice->setStateBlock(mStateBlock);
    mDevice->pushWorldMatrix();
    mDevice->setWorldMatrix(MatrixF(true));

    ImmediatePrim::begin(GFXTriangleList, 3);
    ImmediatePrim::vertex2f(0.0f, 0.0f);
    ImmediatePrim::vertex2f(0.0f, 1.0f);
    ImmediatePrim::vertex2f(1.0f, 0.0f);
    ImmediatePrim::end();

    mDevice->popWorldMatrix();
    mDevice->popActiveRenderTarget();
    mDevice->setViewport(viewport);
}

void GFXGeneralFence::waitForFence()
{
    // The handle is tested too: a reset clears it while mInitialized stays true.
    if (!mInitialized || !mRTTexHandle)
        return;
    // Unlocks only what was locked.
    if (mRTTexHandle->lock(0))
        mRTTexHandle->unlock(0);
}

void GFXGeneralFence::releaseForReset()
{
    mRTTexHandle = nullptr;
}

void GFXGeneralFence::resurrect()
{
    makeTexture();
}

void GFXGeneralFence::_onTextureEvent(GFXTextureManager::GFXTexCallbackCode code)
{
    // The signal is process-wide; only the fence's own device's textures
    // concern it, and a fence may outlive its device.
    if (mDevice != GFXDevice::get())
        return;
    if (code == GFXTextureManager::GFXZombify)
        mRTTexHandle = nullptr;
    else if (code == GFXTextureManager::GFXResurrect)
        makeTexture();
}

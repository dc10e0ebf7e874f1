// The three-slot back buffer read of VideoFrameGrabberD3D9.
#include "gfx/D3D9/videoFrameGrabberD3D9.h"

#include <iterator>

#include "gfx/D3D9/gfxD3D9Device.h"
#include "gfx/D3D9/gfxD3D9Failure.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureProfile.h"

namespace
{
// Turns back buffer grabs into bitmaps over several frames, so that the read comes well after the
// GPU's copy. captureBackBuffer puts a numbered grab into the current slot; produceBitmaps then
// moves the other two slots one stage on and makes the next slot current. With one grab per frame,
// grab 1 enters slot 0, reaches system memory in the second produceBitmaps call and becomes a
// bitmap in the third. Waiting frames are matched to finished grabs by number, so bitmaps come out
// in frame order. finishCaptures drains the slots at once.
IDirect3DDevice9* grabberDevice()
{
    auto* device = dynamic_cast<GFXD3D9Device*>(GFXDevice::get());
    return device ? device->getDevice() : nullptr;
}

using DeviceEventDelegate = GFXDevice::DeviceEventSignal::DelegateSig;
} // namespace

VideoFrameGrabberD3D9::VideoFrameGrabberD3D9()
{
    GFXDevice::getDeviceEventSignal().subscribe(
        DeviceEventDelegate::fromMethod<&VideoFrameGrabberD3D9::onDeviceEvent>(this), 0.5f);
}

VideoFrameGrabberD3D9::~VideoFrameGrabberD3D9()
{
    // The signal would otherwise go on calling a deleted object.
    GFXDevice::getDeviceEventSignal().removeDelegate(
        DeviceEventDelegate::fromMethod<&VideoFrameGrabberD3D9::onDeviceEvent>(this));
    dropTextures();
    // Bitmaps already handed out belong to the capture; deleting them here would free them twice.
    for (const FinishedGrab& finished : mFinished)
        if (!finished.handedOut)
            delete finished.bitmap;
}

bool VideoFrameGrabberD3D9::onDeviceEvent(GFXDevice::GFXDeviceEventType type)
{
    if (type == GFXDevice::deDestroy)
        dropTextures();
    return true;
}

void VideoFrameGrabberD3D9::captureBackBuffer()
{
    IDirect3DDevice9* d3d = grabberDevice();
    if (!d3d || mResolution.x <= 0 || mResolution.y <= 0)
        return;
    CaptureSlot& slot = mSlots[mCurrent];
    if (slot.videoTex.isNull() || slot.videoTex->getWidth() != mResolution.x ||
        slot.videoTex->getHeight() != mResolution.y)
    {
        slot.videoTex.allocate(
            std::uint32_t(mResolution.x), std::uint32_t(mResolution.y), GFXFormatR8G8B8X8,
            &GFXDefaultRenderTargetProfile,
            String::format("%s() - mVidMemTex (line %d)", "VideoFrameGrabberD3D9::captureBackBuffer", 58));
        if (slot.videoTex.isNull())
            return;
    }

    if (GFXDevice* device = GFXDevice::get())
        device->flushDrawBatch();
    D3D9SurfaceRef backBuffer;
    if (FAILED(d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.out())) || !backBuffer.get())
        return;
    const D3D9SurfaceRef target = GFXD3D9TextureObject::topSurfaceOf(slot.videoTex);
    if (!target.get())
        return;
    // A grab still in the slot from three frames ago was lost with its textures.
    if (slot.stage != StageEmpty)
        addFinished(slot.grab, nullptr);
    // The target has the capture's resolution, not the back buffer's, so this step also scales.
    d3d->StretchRect(backBuffer.get(), nullptr, target.get(), nullptr, D3DTEXF_LINEAR);
    slot.stage = StageVideoMemory;
    slot.grab = ++mGrabCount;
}

void VideoFrameGrabberD3D9::produceBitmaps()
{
    // The frame shows the latest grab, new or repeated.
    if (mGrabCount > 0)
        mFrames.push_back(mGrabCount);
    for (std::uint32_t index = 0; index < SlotCount; ++index)
    {
        // This slot holds the newest grab; reading it back now would wait for the GPU.
        if (index == mCurrent)
            continue;
        CaptureSlot& slot = mSlots[index];
        if (slot.stage == StageVideoMemory)
            copyToSystemMemory(slot);
        else if (slot.stage == StageSystemMemory)
            copyToBitmap(slot);
    }
    mCurrent = (mCurrent + 1) % SlotCount;
    emitFinishedFrames();
}

void VideoFrameGrabberD3D9::finishCaptures()
{
    // Oldest grab first: to system memory, then to a bitmap.
    for (;;)
    {
        CaptureSlot* oldest = nullptr;
        // The current slot counts here too, unlike in produceBitmaps.
        for (CaptureSlot& slot : mSlots)
            if (slot.stage != StageEmpty && (!oldest || slot.grab < oldest->grab))
                oldest = &slot;
        if (!oldest)
            break;
        if (oldest->stage == StageVideoMemory)
            copyToSystemMemory(*oldest);
        // A failed copy leaves the slot in video memory; without the exit below, the loop would
        // pick it again forever.
        if (oldest->stage == StageSystemMemory)
            copyToBitmap(*oldest);
        else
            break;
    }
    emitFinishedFrames();
    // Frames are left over when a slot that failed to copy still holds their grab; they go without
    // a bitmap.
    mFrames.clear();
}

// Searches from the back, which is short when grabs finish in order. dropTextures goes by slot
// index instead: with grabs 4, 2 and 3 in slots 0, 1 and 2, grab 4 goes in first and the others
// are then put before it.
void VideoFrameGrabberD3D9::addFinished(std::uint64_t grab, GBitmap* bitmap)
{
    auto at = mFinished.end();
    while (at != mFinished.begin() && std::prev(at)->grab > grab)
        --at;
    mFinished.insert(at, FinishedGrab{grab, bitmap, false});
}

// Stops at the first frame whose grab is still in a slot, even if later grabs are finished, to
// keep the order. A finished grab stays at the front after its frame, since the next frame may
// repeat it: frames 1, 1, 2 append grab 1's bitmap twice, and frame 2 then takes it off the list.
void VideoFrameGrabberD3D9::emitFinishedFrames()
{
    while (!mFrames.empty())
    {
        const std::uint64_t grab = mFrames.front();
        // Grabs no waiting frame needs any more: their bitmaps go, unless the
        // capture has them.
        while (!mFinished.empty() && mFinished.front().grab < grab)
        {
            if (!mFinished.front().handedOut)
                delete mFinished.front().bitmap;
            mFinished.pop_front();
        }
        if (mFinished.empty() || mFinished.front().grab != grab)
        {
            // Not finished yet, unless it was lost: then its frames are too.
            bool pending = false;
            for (const CaptureSlot& slot : mSlots)
                pending = pending || (slot.stage != StageEmpty && slot.grab == grab);
            if (pending)
                return;
            mFrames.pop_front();
            continue;
        }
        FinishedGrab& finished = mFinished.front();
        // A lost grab has no bitmap, so its frame is dropped.
        if (finished.bitmap)
        {
            mBitmaps.push_back(finished.bitmap);
            finished.handedOut = true;
        }
        mFrames.pop_front();
    }
}

// Without a device or a texture the stage stays as it was, which finishCaptures takes as a
// failure.
void VideoFrameGrabberD3D9::copyToSystemMemory(CaptureSlot& slot)
{
    IDirect3DDevice9* d3d = grabberDevice();
    if (!d3d || slot.videoTex.isNull())
        return;
    const std::int32_t width = slot.videoTex->getWidth(), height = slot.videoTex->getHeight();
    if (slot.systemTex.isNull() || slot.systemTex->getWidth() != width ||
        slot.systemTex->getHeight() != height)
    {
        slot.systemTex.allocate(
            std::uint32_t(width), std::uint32_t(height), GFXFormatR8G8B8X8, &GFXSystemMemProfile,
            String::format("%s() - tex (line %d)", "VideoFrameGrabberD3D9::copyToSystemMemory", 126));
        if (slot.systemTex.isNull())
            return;
    }
    const D3D9SurfaceRef source = GFXD3D9TextureObject::topSurfaceOf(slot.videoTex);
    const D3D9SurfaceRef destination = GFXD3D9TextureObject::topSurfaceOf(slot.systemTex);
    if (source.get() && destination.get())
        d3d->GetRenderTargetData(source.get(), destination.get());
    slot.stage = StageSystemMemory;
}

void VideoFrameGrabberD3D9::copyToBitmap(CaptureSlot& slot)
{
    const D3D9SurfaceRef surface = GFXD3D9TextureObject::topSurfaceOf(slot.systemTex);
    // A failed lock loses this frame instead of reading nothing as pixels.
    GBitmap* bitmap =
        surface.get()
            ? GFXD3D9TextureObject::readX8R8G8B8(surface.get(), std::uint32_t(slot.systemTex->getWidth()),
                                                 std::uint32_t(slot.systemTex->getHeight()))
            : nullptr;
    addFinished(slot.grab, bitmap);
    // The textures stay with the slot for its next grab.
    slot.stage = StageEmpty;
}

// Unfinished grabs enter the list without a bitmap, and the next emitFinishedFrames drops their
// frames. Bitmaps already finished are kept.
void VideoFrameGrabberD3D9::dropTextures()
{
    for (CaptureSlot& slot : mSlots)
    {
        if (slot.stage != StageEmpty)
            addFinished(slot.grab, nullptr);
        slot.systemTex = nullptr;
        slot.videoTex = nullptr;
        slot.stage = StageEmpty;
    }
}

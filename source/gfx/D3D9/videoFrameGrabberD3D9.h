// VideoFrameGrabberD3D9: reads the back buffer for video capture without
// waiting for the GPU. Three slots carry each grab over the following frames
// from video memory to system memory to a bitmap; the frames produced wait
// in order for the bitmaps of their grabs.
//
// Contract: made by the Direct3D 9 device at its initialisation and deleted
// with it; main thread only. The bitmaps it appends belong to the capture.
#pragma once

#include <cstdint>
#include <deque>

#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/video/videoFrameGrabber.h"

class VideoFrameGrabberD3D9 : public VideoFrameGrabber
{
public:
    enum CaptureStage : std::uint32_t
    {
        StageEmpty = 0,
        StageVideoMemory = 1,
        StageSystemMemory = 2,
    };
    struct CaptureSlot
    {
        GFXTexHandle videoTex;
        GFXTexHandle systemTex;
        CaptureStage stage = StageEmpty;
        /// Which grab the slot holds (grabs count from 1).
        std::uint64_t grab = 0;
    };
    static constexpr std::uint32_t SlotCount = 3;

    VideoFrameGrabberD3D9();
    ~VideoFrameGrabberD3D9() override;

    void captureBackBuffer() override;
    void produceBitmaps() override;
    void dropTextures() override;
    void finishCaptures() override;

    const CaptureSlot& getSlot(std::uint32_t index) const { return mSlots[index]; }
    std::uint32_t getCurrentSlot() const { return mCurrent; }

private:
    void copyToSystemMemory(CaptureSlot& slot);
    void copyToBitmap(CaptureSlot& slot);
    bool onDeviceEvent(GFXDevice::GFXDeviceEventType type);
    /// Keeps the finished grabs in grab order.
    void addFinished(std::uint64_t grab, GBitmap* bitmap);
    /// Moves the frames whose grabs are finished to the bitmap list, in order.
    void emitFinishedFrames();

    /// A finished grab; a null bitmap when its read failed or its textures went.
    struct FinishedGrab
    {
        std::uint64_t grab;
        GBitmap* bitmap;
        bool handedOut;
    };

    CaptureSlot mSlots[SlotCount];
    std::uint32_t mCurrent = 0;
    std::uint64_t mGrabCount = 0;
    /// The grab of each produced frame not yet in the list, oldest first.
    std::deque<std::uint64_t> mFrames;
    /// Finished grabs, oldest first, until no waiting frame needs them.
    std::deque<FinishedGrab> mFinished;
};

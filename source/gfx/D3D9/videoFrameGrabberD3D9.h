// VideoFrameGrabberD3D9: reads the back buffer for video capture without
// waiting for the GPU. Three slots carry each grab over the following frames
// from video memory to system memory to a bitmap.
//
// Contract: made by the Direct3D 9 device at its initialisation and deleted
// with it; main thread only. The bitmaps it appends belong to the capture.
#pragma once

#include <cstdint>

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
    };
    static constexpr std::uint32_t SlotCount = 3;

    VideoFrameGrabberD3D9();
    ~VideoFrameGrabberD3D9() override;

    void captureBackBuffer() override;
    void produceBitmaps() override;
    void dropTextures() override;

    const CaptureSlot& getSlot(std::uint32_t index) const { return mSlots[index]; }
    std::uint32_t getCurrentSlot() const { return mCurrent; }

private:
    void copyToSystemMemory(CaptureSlot& slot);
    void copyToBitmap(CaptureSlot& slot);
    bool onDeviceEvent(GFXDevice::GFXDeviceEventType type);

    CaptureSlot mSlots[SlotCount];
    std::uint32_t mCurrent = 0;
};

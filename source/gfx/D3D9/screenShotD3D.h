// ScreenShotD3D: the screenshot object of the Direct3D 9 device; it reads
// the back buffer through a render target and a system-memory copy.
//
// Contract: made by the device at its initialisation, used on the main thread
// while that device is the active one.
#pragma once

#include "gfx/screenShot.h"

class ScreenShotD3D : public ScreenShot
{
public:
    ScreenShotD3D() = default;
    ~ScreenShotD3D() override = default;

protected:
    GBitmap* _captureBackBuffer() override;
};

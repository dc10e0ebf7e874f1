// The graphics device as the window layer sees it: the video modes it
// offers and the render target it makes for a window.
#pragma once

#include "core/util/refBase.h"
#include "core/util/tVector.h"
#include "gfx/gfxStructs.h"

class PlatformWindow;

/// What the device renders a window into.
class GFXWindowTarget : public StrongRefBase
{
public:
    /// Adapts the target to the window's new size or mode.
    virtual void resetForWindow() {}
};

class GFXDevice
{
public:
    virtual ~GFXDevice() = default;
    /// The modes the device can show full screen.
    const Vector<GFXVideoMode>& getVideoModeList() const { return mVideoModeList; }
    /// A target for the window; null when the device cannot make one. The
    /// window keeps a counted reference.
    virtual GFXWindowTarget* createWindowTarget(PlatformWindow* window) = 0;

protected:
    Vector<GFXVideoMode> mVideoModeList;
};

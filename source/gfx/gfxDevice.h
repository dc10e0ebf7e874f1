// The graphics device: the one active device the engine draws through.
// Only what is used so far is declared: state blocks and drawing gathered
// vertices for immediate debug drawing; the video modes and the render
// target a window gets for the window layer.
//
// Contract: main thread only. Without an active device drawing calls do
// nothing. A device stays active until it is replaced or destroyed.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/tVector.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxStructs.h"
#include "math/mColor.h"
#include "math/mPoint3.h"

/// A position with a colour, the vertex of immediate drawing.
struct GFXVertexPC
{
    Point3F point;
    ColorI color;
};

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
    GFXDevice() = default;
    /// Stops being the active device.
    virtual ~GFXDevice();
    GFXDevice(const GFXDevice&) = delete;
    GFXDevice& operator=(const GFXDevice&) = delete;

    /// The active device, or null.
    static GFXDevice* get() { return smActive; }
    /// Makes device (or null) the active device.
    static void setActive(GFXDevice* device) { smActive = device; }

    /// A new state block; never null.
    virtual GFXStateBlockRef createStateBlock(const GFXStateBlockSpec& spec);
    /// Makes block current; the device keeps a reference while it is.
    virtual void setStateBlock(GFXStateBlock* block) { mCurrentStateBlock = block; }
    GFXStateBlock* getStateBlock() const { return mCurrentStateBlock; }

    /// Draws count vertices as one primitive of the type.
    virtual void drawImmediate(GFXPrimType type, const GFXVertexPC* vertices, std::uint32_t count) = 0;

    /// The modes the device can show full screen.
    const Vector<GFXVideoMode>& getVideoModeList() const { return mVideoModeList; }
    /// A target for the window; null when the device cannot make one. The
    /// window keeps a counted reference.
    virtual GFXWindowTarget* createWindowTarget(PlatformWindow* window) { return nullptr; }

protected:
    Vector<GFXVideoMode> mVideoModeList;

private:
    GFXStateBlockRef mCurrentStateBlock;
    static inline GFXDevice* smActive = nullptr;
};

// The one window manager: creates the windows for a device and a mode, keeps
// them newest first, describes the desktop and reads the window options of
// the command line.
//
// Contract: get() creates the manager on first use; destroy() deletes it
// with every window. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"
#include "gfx/gfxStructs.h"
#include "math/mRect.h"

class GFXDevice;
class PlatformWindow;

class PlatformWindowManager
{
public:
    virtual ~PlatformWindowManager() = default;

    virtual RectI getDesktopWorkArea() = 0;
    virtual std::int32_t getDesktopBitDepth() = 0;
    virtual Point2I getDesktopResolution() = 0;
    virtual std::int32_t getMonitorCount() { return 0; }
    virtual RectI getMonitorRect(std::int32_t index) { return RectI(); }

    /// Null on failure (error line).
    virtual PlatformWindow* createWindow(GFXDevice* device, const GFXVideoMode& mode) = 0;
    virtual void getWindows(Vector<PlatformWindow*>& windows) = 0;
    virtual PlatformWindow* getFocusedWindow() = 0;
    virtual PlatformWindow* getWindowById(std::uint32_t id) = 0;
    /// The most recently created window; null when none.
    virtual PlatformWindow* getFirstWindow() = 0;
    virtual void setDisplayWindow(bool display) {}
    virtual void handleCommandLine(std::int32_t argc, const char** argv) = 0;

    static PlatformWindowManager* get();
    /// The manager when one exists; never creates it.
    static PlatformWindowManager* find();
    /// Deletes the manager and its windows; the next get() makes a new one.
    static void destroy();
};

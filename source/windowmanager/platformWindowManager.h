// The one window manager: creates the windows for a device and a mode, keeps
// them newest first, describes the desktop and reads the window options of
// the command line.
//
// Contract: get() creates the manager on first use; destroy() deletes it
// with every window. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/str.h"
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
    /// Rebuilds the monitor list.
    virtual void enumerateMonitors() {}
    /// The first monitor whose name begins the text; -1 when none.
    virtual std::int32_t findMonitorByName(const char* name) { return -1; }
    virtual std::int32_t getMonitorCount() { return 0; }
    /// "" beyond the count.
    virtual String getMonitorName(std::int32_t index) { return String(); }
    /// All zero beyond the count.
    virtual RectI getMonitorRect(std::int32_t index) { return RectI(); }
    /// Appends every monitor's region as the system reports them now.
    virtual void collectMonitorRegions(Vector<RectI>& regions) = 0;

    /// Null on failure (error line).
    virtual PlatformWindow* createWindow(GFXDevice* device, const GFXVideoMode& mode) = 0;
    virtual void getWindows(Vector<PlatformWindow*>& windows) = 0;
    virtual PlatformWindow* getFocusedWindow() = 0;
    virtual PlatformWindow* getWindowById(std::uint32_t id) = 0;
    /// The most recently created window; null when none.
    virtual PlatformWindow* getFirstWindow() = 0;
    /// Windows made from now on are children of the window of that handle
    /// (an SDL window id; 0 for none).
    virtual void setParentWindow(std::uint32_t handle) = 0;
    virtual std::uint32_t getParentWindow() = 0;
    /// Covers the first window's monitor while a window changes between
    /// windowed and full screen; a second call adds no second curtain.
    virtual void showCurtainWindow() = 0;
    virtual void hideCurtainWindow() = 0;
    virtual void setDisplayWindow(bool display) {}
    virtual void handleCommandLine(std::int32_t argc, const char** argv) = 0;

    static PlatformWindowManager* get();
    /// The manager when one exists; never creates it.
    static PlatformWindowManager* find();
    /// Deletes the manager and its windows; the next get() makes a new one.
    static void destroy();
};

/// The native window (an SDL_Window) of the focused window, else of the
/// first window; null when there is no window.
void* getFocusedNativeWindowHandle();

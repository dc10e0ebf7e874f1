// The window manager over SDL's video subsystem: windows, monitors, the
// window options of the command line and the per-frame event pump.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "windowmanager/platformWindowManager.h"

struct SDL_Window;
class Win32Window;

/// One display.
struct WindowMonitor
{
    std::int32_t monitor = 0;
    RectI region;
    String name;
};

class Win32WindowManager : public PlatformWindowManager
{
public:
    Win32WindowManager();
    ~Win32WindowManager() override;

    RectI getDesktopWorkArea() override;
    std::int32_t getDesktopBitDepth() override;
    Point2I getDesktopResolution() override;
    void enumerateMonitors() override;
    std::int32_t findMonitorByName(const char* name) override;
    std::int32_t getMonitorCount() override;
    String getMonitorName(std::int32_t index) override;
    RectI getMonitorRect(std::int32_t index) override;
    void collectMonitorRegions(Vector<RectI>& regions) override;

    PlatformWindow* createWindow(GFXDevice* device, const GFXVideoMode& mode) override;
    void getWindows(Vector<PlatformWindow*>& windows) override;
    PlatformWindow* getFocusedWindow() override;
    PlatformWindow* getWindowById(std::uint32_t id) override;
    PlatformWindow* getFirstWindow() override;
    void setParentWindow(std::uint32_t handle) override;
    std::uint32_t getParentWindow() override { return mParentWindow; }
    void showCurtainWindow() override;
    void hideCurtainWindow() override;
    void setDisplayWindow(bool display) override { mDisplayWindow = display; }
    void handleCommandLine(std::int32_t argc, const char** argv) override;

    bool isOffscreen() const { return mOffscreen; }
    /// The curtain's window; null while none is shown.
    SDL_Window* getCurtainWindow() const { return mCurtainWindow; }
    /// True when SDL's video subsystem is up; the first call starts it.
    bool isVideoReady();

    /// Drains SDL's event queue into the windows' signals, then raises every
    /// window's idle signal.
    void pumpMessages();
    /// The window of an SDL window id; null when none.
    Win32Window* findWindowBySdlId(std::uint32_t sdlId);

private:
    friend class Win32Window;
    void unlinkWindow(Win32Window* window);

    std::uint32_t mCurrentId = 0;
    Win32Window* mWindowListHead = nullptr;
    std::uint32_t mParentWindow = 0;
    bool mOffscreen = false;
    bool mDisplayWindow = false;
    bool mVideoReady = false;
    bool mVideoTried = false;
    Vector<WindowMonitor> mMonitors;
    SDL_Window* mCurtainWindow = nullptr;
};

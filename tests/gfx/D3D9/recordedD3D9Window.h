// A window that exists only for the Direct3D 9 device tests: a native
// handle, a size and a video mode, nothing on screen.
#pragma once

#include "windowmanager/platformWindow.h"

namespace test
{
class RecordedD3D9Window : public PlatformWindow
{
public:
    void* getNativeHandle(std::int32_t kind) const override { return kind == 1 ? mHandle : nullptr; }
    GFXDevice* getDevice() override { return nullptr; }
    GFXWindowTarget* getTarget() override { return nullptr; }
    void setVideoMode(const GFXVideoMode& mode) override { mode_ = mode; }
    void setVideoModeFramed(const GFXVideoMode& mode, bool) override { mode_ = mode; }
    const GFXVideoMode& currentVideoMode() const override { return mode_; }
    bool isFullscreen() const override { return mode_.fullScreen; }
    void takeFocus() override {}
    bool setTitle(const char*) override { return true; }
    const char* getTitle() const override { return ""; }
    void minimize() override {}
    void maximize() override {}
    void hide() override {}
    void show() override {}
    void restore() override {}
    void resizeClientArea(const Point2I& size) override { mode_.resolution = size; }
    Point2I getClientSize() const override { return mode_.resolution; }
    void setWindowRect(const RectI&) override {}
    RectI getWindowRect() const override { return RectI(Point2I(0, 0), mode_.resolution); }
    void moveTo(const Point2I&) override {}
    Point2I getWindowPosition() const override { return Point2I(0, 0); }
    void centerOnMonitor() override {}
    bool setClientSizeCentered(const Point2I&) override { return true; }
    Point2I clientToScreen(const Point2I& point) const override { return point; }
    Point2I screenToClient(const Point2I& point) const override { return point; }
    bool isShowing() const override { return true; }
    bool hasFocus() const override { return true; }
    bool isMinimized() const override { return false; }
    bool isMaximized() const override { return false; }
    void lockMouse(bool) override {}

    GFXVideoMode mode_;
    void* mHandle = &mHandle;
};
} // namespace test

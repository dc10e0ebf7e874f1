// A platform window over an SDL window.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "gfx/gfxDevice.h"
#include "windowmanager/platformWindow.h"

struct SDL_Window;
class Win32WindowManager;

class Win32Window : public PlatformWindow
{
public:
    Win32Window();
    ~Win32Window() override;

    void* getNativeHandle(std::int32_t kind) const override;
    GFXDevice* getDevice() override { return mDevice; }
    GFXWindowTarget* getTarget() override { return mTarget.getPointer(); }

    void setVideoMode(const GFXVideoMode& mode) override;
    const GFXVideoMode& currentVideoMode() const override { return mVideoMode; }
    bool isFullscreen() const override { return mFullscreen; }

    bool setTitle(const char* title) override;
    const char* getTitle() const override;
    void show() override;
    void hide() override;

    Point2I getClientSize() const override;
    RectI getWindowRect() const override;
    bool setClientSizeCentered(const Point2I& size) override;
    Point2I clientToScreen(const Point2I& point) const override;
    Point2I screenToClient(const Point2I& point) const override;
    bool hasFocus() const override;
    void lockMouse(bool lock) override;

    Win32Window* nextWindow() const { return mNextWindow; }
    SDL_Window* getHwnd() const { return mWindowHandle; }
    bool isModeChanging() const { return mModeChanging; }
    /// Focus as the last window events reported it.
    void setNativeFocus(bool focus) { mNativeFocus = focus; }

private:
    friend class Win32WindowManager;

    Win32WindowManager* mOwningManager = nullptr;
    Win32Window* mNextWindow = nullptr;
    SDL_Window* mWindowHandle = nullptr;
    GFXDevice* mDevice = nullptr;
    StrongRef<GFXWindowTarget> mTarget;
    GFXVideoMode mVideoMode;
    Point2I mSavedCursorPos;
    bool mModeChanging = false;
    bool mFullscreen = false;
    bool mNativeFocus = false;
};

// A platform window over an SDL window.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/refBase.h"
#include "core/util/tVector.h"
#include "gfx/gfxDevice.h"
#include "shim/menus/nativeMenu.h"
#include "windowmanager/platformWindow.h"

struct SDL_Window;
struct AcceleratorBinding;
class NativeMenu;
class Win32Window;
class Win32WindowManager;

/// A window's native menus: the menus of its canvas attach here, and their
/// accelerators go into the window's own table.
class Win32WindowMenuHost final : public NativeMenuHost
{
public:
    explicit Win32WindowMenuHost(Win32Window& window) : mWindow(window) {}
    void addAccelerators(const std::vector<AcceleratorBinding>& bindings) override;
    void removeAccelerators(const std::vector<AcceleratorBinding>& bindings) override;

private:
    Win32Window& mWindow;
};

class Win32Window : public PlatformWindow
{
public:
    /// One entry of the accelerator table.
    struct Accelerator
    {
        enum Flags : std::uint8_t
        {
            VirtualKey = 0x1,
            Shift = 0x4,
            Control = 0x8,
            Alt = 0x10,
        };
        std::uint8_t flags = 0;
        std::uint16_t key = 0;
        std::uint16_t command = 0;
    };

    Win32Window();
    ~Win32Window() override;

    void* getNativeHandle(std::int32_t kind) const override;
    GFXDevice* getDevice() override { return mDevice; }
    GFXWindowTarget* getTarget() override { return mTarget.getPointer(); }

    void setVideoMode(const GFXVideoMode& mode) override;
    void setVideoModeFramed(const GFXVideoMode& mode, bool framed) override;
    const GFXVideoMode& currentVideoMode() const override { return mVideoMode; }
    bool isFullscreen() const override { return mFullscreen; }
    void setFullscreen(bool fullscreen) override;

    void takeFocus() override;
    bool setTitle(const char* title) override;
    const char* getTitle() const override;
    void minimize() override;
    void maximize() override;
    void hide() override;
    void show() override;
    void restore() override;

    void resizeClientArea(const Point2I& size) override;
    Point2I getClientSize() const override;
    void setWindowRect(const RectI& rect) override;
    RectI getWindowRect() const override;
    void moveTo(const Point2I& position) override;
    Point2I getWindowPosition() const override;
    void centerOnMonitor() override;
    bool setClientSizeCentered(const Point2I& size) override;
    Point2I clientToScreen(const Point2I& point) const override;
    Point2I screenToClient(const Point2I& point) const override;
    bool isShowing() const override;
    bool hasFocus() const override;
    bool isMinimized() const override;
    bool isMaximized() const override;
    void lockMouse(bool lock) override;
    /// Also switches SDL's text input, which makes the characters of
    /// presses and of input methods arrive.
    void setTextInput(bool textInput) override;

    void setMinimumSize(const Point2I& size) override;
    void setSizeLocked(bool locked) override;

    /// Adds menu accelerators: a binding whose command has one replaces it,
    /// one whose keys another command uses is dropped.
    void addAccelerators(const std::vector<AcceleratorBinding>& bindings);
    /// Removes the first accelerator of each binding's command.
    void removeAccelerators(const std::vector<AcceleratorBinding>& bindings);
    /// True when a key press matched an accelerator and its command went to
    /// the menu bar; the press is then finished.
    bool translateAccelerator(std::uint32_t virtualKey, std::uint32_t windowModifiers);
    const Vector<Accelerator>& getAccelerators() const { return mAccelerators; }
    /// A menu bar attached from outside (not owned); null uses the host's own.
    void setMenuBar(NativeMenu* menuBar) { mMenuBar = menuBar; }
    NativeMenu* getMenuBar() const { return mMenuBar ? mMenuBar : mMenuHost.getMenuBar(); }
    NativeMenuHost* getMenuHost() override { return &mMenuHost; }

    Win32Window* nextWindow() const { return mNextWindow; }
    SDL_Window* getHwnd() const { return mWindowHandle; }
    bool isModeChanging() const { return mModeChanging; }
    /// Whether the windowed form has its frame.
    bool isFramed() const { return mFramed; }
    /// Focus as the last window events reported it.
    void setNativeFocus(bool focus) { mNativeFocus = focus; }
    /// A size the user gave the window: a windowed mode takes it as its
    /// resolution and the target is reset. The size it has already changes nothing.
    void takeUserResize(const Point2I& size);

private:
    friend class Win32WindowManager;

    // The limits the system keeps the window's outer size in.
    void applySizeLimits();
    // Puts the window at (x, y) with outer size (width, height) on the
    // monitor work area's rules: centred, at least 0, and a window a little
    // larger than the area shrunk to end at its edge.
    void centreOnWorkArea(Point2I outer, bool shrinkAlways);

    Win32WindowManager* mOwningManager = nullptr;
    Win32Window* mNextWindow = nullptr;
    SDL_Window* mWindowHandle = nullptr;
    std::uint32_t mSavedParent = 0;
    bool mFramed = true;
    GFXDevice* mDevice = nullptr;
    StrongRef<GFXWindowTarget> mTarget;
    GFXVideoMode mVideoMode;
    Vector<Accelerator> mAccelerators;
    Point2I mSavedCursorPos;
    NativeMenu* mMenuBar = nullptr;
    Win32WindowMenuHost mMenuHost{*this};
    bool mModeChanging = false;
    bool mFullscreen = false;
    bool mNativeFocus = false;
};

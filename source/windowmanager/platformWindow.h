// One top-level window as the engine sees it: video mode, size and place,
// focus, cursor, mouse lock, and the journaled signals through which it
// reports input and application events.
//
// Contract: windows are made only by the window manager and live until
// close() or the manager's end. Every signal raise goes through the journal
// (trigger), so a recorded run replays its input exactly. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/journal/journaledSignal.h"
#include "gfx/gfxStructs.h"
#include "math/mRect.h"

class GFXDevice;
class GFXWindowTarget;
class IProcessInput;
class NativeMenuHost;
class PlatformCursorController;
class WindowInputGenerator;

/// Application event codes of appSignal.
enum WindowAppEvent : std::int32_t
{
    AppCloseRequest = 2,
    AppWindowDestroyed = 5,
    AppFocusGained = 8,
    AppFocusLost = 9,
    AppTimer = 13,
};

class PlatformWindow
{
public:
    using AppSignal = JournaledSignal<void(std::uint32_t id, std::int32_t code)>;
    using MouseMoveSignal = JournaledSignal<void(std::uint32_t id, std::uint32_t modifiers, std::int32_t x,
                                                 std::int32_t y, bool relative)>;
    using WheelSignal = JournaledSignal<void(std::uint32_t id, std::uint32_t modifiers,
                                             std::int32_t horizontal, std::int32_t vertical)>;
    using ButtonSignal = JournaledSignal<void(std::uint32_t id, std::uint32_t modifiers, std::uint32_t action,
                                              std::uint16_t button)>;
    using AxisSignal =
        JournaledSignal<void(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, float)>;
    using KeySignal = JournaledSignal<void(std::uint32_t id, std::uint32_t modifiers, std::uint32_t action,
                                           std::uint16_t key)>;
    using CharSignal =
        JournaledSignal<void(std::uint32_t id, std::uint32_t modifiers, std::uint16_t character)>;
    using PaintSignal = JournaledSignal<void(std::uint32_t id)>;
    using ResizeSignal = JournaledSignal<void(std::uint32_t id, std::int32_t width, std::int32_t height)>;
    using IdleSignal = JournaledSignal<void()>;

    PlatformWindow();
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;
    virtual ~PlatformWindow();

    /// Hands the consumer (the canvas) to the window's input generator.
    virtual void attachInputController(IProcessInput* consumer);
    virtual std::uint32_t getId() const { return mWindowId; }
    /// The native window for kind 1; null for other kinds.
    virtual void* getNativeHandle(std::int32_t kind) const = 0;
    virtual GFXDevice* getDevice() = 0;
    virtual GFXWindowTarget* getTarget() = 0;

    virtual void setVideoMode(const GFXVideoMode& mode) = 0;
    /// Framed adds the caption, system menu, sizing frame and the minimize
    /// and maximize boxes to the windowed form; then setVideoMode.
    virtual void setVideoModeFramed(const GFXVideoMode& mode, bool framed) = 0;
    virtual const GFXVideoMode& currentVideoMode() const = 0;
    virtual bool canChangeVideoMode() const { return true; }
    virtual bool isFullscreen() const = 0;
    /// Switches the frame between full screen and windowed without touching
    /// the display settings or the stored mode.
    virtual void setFullscreen(bool fullscreen) {}

    void setInBackground(bool background) { mBackground = background; }
    bool isInBackground() const { return mBackground; }
    void setOffscreen(bool offscreen) { mOffscreen = offscreen; }
    bool isOffscreen() const { return mOffscreen; }
    void setDisplayed(bool displayed) { mDisplayed = displayed; }
    bool isDisplayed() const { return mDisplayed; }

    /// Gives the window the keyboard focus.
    virtual void takeFocus() = 0;
    virtual bool setTitle(const char* title) = 0;
    /// Interned caption; null when empty.
    virtual const char* getTitle() const = 0;
    virtual void minimize() = 0;
    virtual void maximize() = 0;
    virtual void hide() = 0;
    virtual void show() = 0;
    /// Deletes the window.
    virtual void close();
    virtual void restore() = 0;

    /// Resizes the window so that its client area gets the size, without
    /// moving or activating it.
    virtual void resizeClientArea(const Point2I& size) = 0;
    virtual Point2I getClientSize() const = 0;
    /// Moves and sizes the outer rectangle.
    virtual void setWindowRect(const RectI& rect) = 0;
    virtual RectI getWindowRect() const = 0;
    virtual void moveTo(const Point2I& position) = 0;
    virtual Point2I getWindowPosition() const = 0;
    /// Centres the window, at its current size, on its monitor's work area.
    virtual void centerOnMonitor() = 0;
    virtual bool setClientSizeCentered(const Point2I& size) = 0;
    virtual Point2I clientToScreen(const Point2I& point) const = 0;
    virtual Point2I screenToClient(const Point2I& point) const = 0;
    virtual bool isAlive() const { return true; }
    /// The native menus of the window (its menu bar and accelerators); null
    /// for windows that have none.
    virtual NativeMenuHost* getMenuHost() { return nullptr; }
    /// Visible and not minimized (always, offscreen).
    virtual bool isShowing() const = 0;
    virtual bool hasFocus() const = 0;
    /// Offscreen: false.
    virtual bool isMinimized() const = 0;
    /// Offscreen: true.
    virtual bool isMaximized() const = 0;

    /// Whether key presses also produce characters (typed and composed text).
    virtual void setTextInput(bool textInput) { mTextInput = textInput; }
    bool isTextInput() const { return mTextInput; }
    /// Whether the first active action map binds the key on the keyboard.
    virtual bool isKeyBoundGlobally(std::uint32_t modifiers, std::uint16_t keyCode) const;

    void enableAccelerators(bool enable) { mAcceleratorsEnabled = enable; }
    bool acceleratorsEnabled() const { return mAcceleratorsEnabled; }
    /// (0, 0) means none.
    virtual void setMinimumSize(const Point2I& size) { mMinimumSize = size; }
    Point2I getMinimumSize() const { return mMinimumSize; }
    /// Locking keeps the window at its current outer size.
    virtual void setSizeLocked(bool locked);
    bool isSizeLocked() const { return mSizeLocked; }
    Point2I getLockedSize() const { return mLockedSize; }

    PlatformCursorController* getCursorController() const { return mCursorController; }
    void setCursorPosition(std::int32_t x, std::int32_t y);
    Point2I getCursorPosition() const;
    void setCursorVisible(bool visible);
    bool isCursorVisible() const;

    virtual void lockMouse(bool lock) = 0;
    bool isMouseLocked() const { return mMouseLocked; }
    bool isMouseLockRequested() const { return mMouseLockRequested; }

    WindowInputGenerator* getInputGenerator() const { return mInputGenerator; }

    // The ten journaled signals; their order fixes their journal ids.
    AppSignal appSignal;
    MouseMoveSignal mouseMoveSignal;
    WheelSignal wheelSignal;
    ButtonSignal buttonSignal;
    AxisSignal axisSignal;
    KeySignal keySignal;
    CharSignal charSignal;
    PaintSignal paintSignal;
    ResizeSignal resizeSignal;
    IdleSignal idleSignal;

protected:
    bool mTextInput = false;
    bool mAcceleratorsEnabled = true;
    Point2I mMinimumSize;
    Point2I mLockedSize;
    bool mSizeLocked = false;
    bool mBackground = false;
    PlatformCursorController* mCursorController = nullptr;
    std::uint32_t mWindowId = 0;
    WindowInputGenerator* mInputGenerator = nullptr;
    bool mOffscreen = false;
    bool mDisplayed = false;
    bool mMouseLocked = false;
    bool mMouseLockRequested = false;
};

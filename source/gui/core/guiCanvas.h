// GuiCanvas: the root control of an on-screen GUI. It owns the window, keeps
// the content control (child 0) and the dialogs after it in ascending layer
// order, the keyboard focus of the whole tree, the mouse lock, the
// accelerator list and the areas that need redrawing.
//
// Contract: main thread only. The canvas is awake from construction on, so a
// control added to it wakes at once. Without an adapter, or on the null
// device, it has no window: window operations then answer empty results.
// Controls reach the canvas through GuiControl::getRoot only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/refBase.h"
#include "core/util/tSignal.h"
#include "core/util/str.h"
#include "gfx/gfxTarget.h"
#include "gui/core/guiControl.h"
#include "math/mRect.h"
#include "platform/input/event.h"

class GFXFence;
struct GFXVideoMode;
class NativeMenuHost;
class PlatformWindow;

/// Console type of a canvas reference: set from one text (the name), found
/// by id, else by name, when first read.
extern std::int32_t TypeGuiCanvasRef;

class WindowInputGenerator;
class GuiCanvas;

/// The canvas's class record. A "TypeGuiCanvas" value reads as the canvas's
/// id text, whether or not the canvas has a name.
class GuiCanvasClassRep : public ConcreteClassRep<GuiCanvas>
{
public:
    using ConcreteClassRep<GuiCanvas>::ConcreteClassRep;
    const char* getData(const void* src, const EnumTable* table, std::uint32_t flags) override;
};

class GuiCanvas : public GuiControl, public IProcessInput
{
    using Parent = GuiControl;

public:
    static GuiCanvasClassRep sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// More fences than this would only let the processor run further
    /// ahead of the card than any frame needs; larger requests are cut.
    static constexpr std::int32_t kMaxFences = 16;

    GuiCanvas();
    ~GuiCanvas() override;

    /// Picks the adapter, makes the device and (off the null device) the
    /// window; registers without either when no adapter is found.
    bool onAdd() override;
    void onRemove() override;
    /// Tells the old and the new first responder of the change.
    void setFirstResponder(GuiControl* control) override;
    using GuiControl::setFirstResponder;

    /// The window's menu side: the host set from outside, else the canvas
    /// window's own; null when neither.
    NativeMenuHost* getMenuHost() const;
    void setMenuHost(NativeMenuHost* host) { mMenuHost = host; }

    /// One key that triggers a control's action from anywhere on the canvas.
    struct AccKeyMap
    {
        WeakRefPtr<GuiControl> ctrl;
        std::uint32_t index = 0;
        std::uint32_t keyCode = 0;
        std::uint32_t modifier = 0;
    };

    // ---- Content and dialogs ---------------------------------------------------

    /// Child 0; null without children.
    GuiControl* getContent() const;
    /// Makes control child 0; the other layer-0 children move to "GuiGroup".
    virtual void setContent(GuiControl* control);
    /// Adds control in front of every child of a higher layer.
    virtual void pushDialogControl(GuiControl* control, std::int32_t layer = 0, bool center = false);
    /// Removes control (the top child for null); a non-child does nothing.
    virtual void popDialogControl(GuiControl* control = nullptr);
    /// Removes the topmost child of the layer, if any.
    virtual void popDialogLayer(std::int32_t layer = 0);
    /// Adds the control that carries the menu bar as the last child.
    void setMenuBar(GuiControl* control);
    /// Registers the accelerators of a "menubar" control with a window's
    /// input generator; installed by the menu bar's class (the canvas knows
    /// no menu bar class of its own).
    using MenuBarAcceleratorHook = void (*)(GuiControl* menubar, WindowInputGenerator& generator);
    static void setMenuBarAcceleratorHook(MenuBarAcceleratorHook hook);
    /// Sizes the canvas and its children to the window's client area.
    void fitChildrenToWindow();

    // ---- Window -------------------------------------------------------------------

    PlatformWindow* getPlatformWindow() const { return mPlatformWindow; }
    /// A recording journal keeps the starting mode's size and full-screen
    /// flag; a replay takes them back from it.
    static void journalVideoMode(GFXVideoMode& mode);
    /// (-1, -1) without a window.
    virtual Point2I getWindowClientExtent() const;
    /// The window's resize signal: raises "onResize"; a replay first gives
    /// the window the recorded size.
    void onWindowResized(std::uint32_t windowId, std::int32_t width, std::int32_t height);
    /// Focus changes raise "onLoseFocus"/"onGainFocus"; a close or destroy
    /// raises "onWindowClose", else the global one, else quits with 0.
    void onWindowAppEvent(std::uint32_t windowId, std::int32_t event);

    // ---- Cursor state ----------------------------------------------------------------

    virtual void setCursor(GuiCursor* cursor) { mDefaultCursor = cursor; }
    GuiCursor* getCursor() const { return mDefaultCursor; }
    virtual bool isCursorOn() const { return mCursorEnabled; }
    /// Turning the cursor off also forgets the control under it.
    virtual void setCursorOn(bool on);
    virtual void setForceMouseToGui(bool force) { mForceMouseToGUI = force; }
    virtual void setClampCursor(bool clamp) { mClampCursor = clamp; }
    virtual bool getClampCursor() const { return mClampCursor; }
    virtual void showCursor(bool show);
    virtual bool isCursorShown() const;
    virtual void renderFront(bool front) { mRenderFront = front; }

    // ---- Input dispatch -------------------------------------------------------------

    /// The window's input generator hands every event here; false leaves
    /// it to the action maps.
    bool processInputEvent(InputEventInfo& event) override;
    virtual bool dispatchKeyboardEvent(const InputEventInfo& event);
    virtual bool dispatchMouseEvent(const InputEventInfo& event);
    virtual bool dispatchGamepadEvent(const InputEventInfo& event);
    virtual void updateMouseControl(const GuiInputEvent& event, std::uint32_t ignoreMask);
    /// Finds the control under the cursor again after the tree changed.
    virtual void refreshMouseControl();
    void trackLockedEnterLeave(const GuiInputEvent& event, std::uint32_t ignoreMask);

    virtual void routeMouseUp(const GuiInputEvent& event);
    virtual void routeMouseDown(const GuiInputEvent& event);
    virtual void routeMouseMove(const GuiInputEvent& event);
    virtual void routeMouseDragged(const GuiInputEvent& event);
    virtual void routeRightMouseDown(const GuiInputEvent& event);
    virtual void routeRightMouseUp(const GuiInputEvent& event);
    virtual void routeRightMouseDragged(const GuiInputEvent& event);
    virtual void routeMiddleMouseDown(const GuiInputEvent& event);
    virtual void routeMiddleMouseUp(const GuiInputEvent& event);
    virtual void routeMiddleMouseDragged(const GuiInputEvent& event);
    virtual bool routeMouseWheelUp(const GuiInputEvent& event);
    virtual bool routeMouseWheelDown(const GuiInputEvent& event);
    /// Focus moves within the topmost child; false when it stays.
    virtual bool tabToNext();
    virtual bool tabToPrevious();

    /// A synthetic press or release of button 0 (left), 1 or 2.
    void cursorClick(std::int32_t button, bool down);
    /// Synthetic relative movement; each axis only beyond 0.1.
    void cursorNudge(float x, float y);

    Point2F getCursorPoint() const { return mCursorPt; }
    const GuiInputEvent& getLastEvent() const { return mLastEvent; }

    // ---- Mouse lock and the control under the mouse ------------------------------

    virtual void lockMouse(GuiControl* control);
    /// Releases the lock only when control holds it.
    virtual void unlockMouse(GuiControl* control);
    virtual GuiControl* getMouseControl() const { return mMouseControl.getPointer(); }
    virtual GuiControl* getMouseLockControl() const { return mMouseCapturedControl.getPointer(); }
    virtual bool isMouseButtonDown() const { return mMouseButtonDown; }
    virtual bool isRightMouseButtonDown() const { return mMouseRightButtonDown; }
    bool isMiddleMouseButtonDown() const { return mMouseMiddleButtonDown; }

    // ---- Accelerators -------------------------------------------------------------------

    /// An entry with key code 0 or no control is not usable and is ignored.
    virtual void addAcceleratorEntry(GuiControl* control, std::int32_t index, std::uint32_t keyCode,
                                     std::uint32_t modifier);
    const std::vector<AccKeyMap>& getAcceleratorMap() const { return mAcceleratorMap; }

    // ---- Update regions --------------------------------------------------------------------

    /// Adds a canvas rectangle to the area redrawn next frame.
    virtual void addUpdateRegion(const Point2I& position, const Point2I& extent);
    /// Marks the whole canvas for the next three frames.
    virtual void resetUpdateRegions();
    /// The union of the last two frames' areas and the current one; shifts them.
    virtual void takeUpdateUnion(RectI& out);
    const RectI& getUpdateRegion() const { return mUpdateRegion; }

    // ---- Fences -------------------------------------------------------------------------------

    /// Rebuilds the frame fences from numFences; none without a device.
    virtual void createFences();
    std::int32_t getNumFences() const { return mNumFences; }
    std::size_t getFenceCount() const { return mFences.size(); }
    /// Stores count (cut to 0 .. kMaxFences) and rebuilds the fences.
    void setNumFences(std::int32_t count);

    /// Id of a platform cursor pushed on the window, -1 after a control
    /// popped it.
    std::int32_t getPushedCursor() const { return mPlatformCursorRecord; }
    void setPushedCursor(std::int32_t cursor) { mPlatformCursorRecord = cursor; }

    // ---- Frame rendering (guiCanvas_render.cpp) -----------------------------------------------

    using FrameSignal = Signal<void(bool)>;
    /// Raised with true when a canvas frame starts and false when it ends.
    static FrameSignal& frameSignal();
    /// The colour the window is cleared to before the GUI is drawn; the
    /// level sets it, opaque magenta until then.
    static ColorI getCanvasClearColor();
    static void setCanvasClearColor(const ColorI& color);
    /// Canvases drawing into textures; each is rendered inside the window's
    /// frame, before the window's own GUI. They add and remove themselves.
    static std::vector<GuiCanvas*>& offscreenCanvases();

    /// Renders one frame into the window; bufferSwap is not consulted.
    virtual void renderFrame(bool preRenderOnly, bool bufferSwap = true);
    /// Marks the whole canvas and asks the window to display a frame.
    virtual void paint();
    /// Renders at once when at least elapsedMs passed since the last frame.
    virtual void repaint(std::int32_t elapsedMs);
    /// Presents the window's target when the window is visible.
    virtual void swapBuffers();
    /// The window's display handler: captures, then renderFrame.
    void onWindowDisplay(std::uint32_t windowId);
    /// Takes over a window made elsewhere (a tool or a test) and hooks its
    /// display signal; the canvas deletes it.
    void adoptPlatformWindow(PlatformWindow* window);
    /// Connects paint to the process's per-frame signal; idempotent.
    void hookPaint();
    void unhookPaint();
    std::uint32_t getLastRenderTime() const { return mLastRenderMs; }
    GuiControl* getHoverControl() const { return mHoverControl; }
    bool isTooltipShown() const { return mHoverPositionSet; }

    // ---- Window and video modes ---------------------------------------------------
    // Without a window every one of these answers its empty result (nothing,
    // false, "", 0, the point unchanged) instead of stopping the program.

    /// Larger sides than this are no mode any card shows; they are refused
    /// like an unlisted one.
    static constexpr std::uint32_t kMaxVideoModeSide = 16384;

    /// Zero for width or height takes it from the first listed mode with the
    /// other; zero depth, rate or antialiasing keeps the current value.
    virtual void setVideoMode(std::uint32_t width, std::uint32_t height, bool fullscreen = false,
                              std::uint32_t bitDepth = 0, std::uint32_t refreshRate = 0,
                              std::uint32_t antialiasLevel = 0, bool border = true);
    virtual void toggleFullscreen();
    bool isFullscreen() const;
    /// The window's mode in the "$pref::Video::mode" text form; "" without window.
    String getVideoModeText() const;
    std::int32_t getModeCount() const;
    /// The listed mode's text form; "" with an error line when out of range.
    virtual String getResolution(std::int32_t index) const;
    Point2I clientToScreen(const Point2I& point) const;
    Point2I screenToClient(const Point2I& point) const;
    Point2I getWindowPosition() const;
    void setWindowPosition(const Point2I& position);
    void minimizeWindow();
    void maximizeWindow();
    void restoreWindow();
    void setWindowFocus();
    bool isWindowMinimized() const;
    bool isWindowMaximized() const;
    void showWindow();
    void hideWindow();
    virtual void setWindowTitle(const char* title);
    /// The native cursor in screen coordinates.
    virtual Point2I getCursorPos() const;
    /// The native cursor in the canvas's own coordinates, where controls
    /// receive their mouse events.
    Point2I getCursorPosInCanvas() const { return screenToClient(getCursorPos()); }
    /// The canvas's own cursor point, truncated.
    Point2I getRealCursorPos() const;
    /// Moves the native cursor, or only the canvas's point while the window
    /// holds the mouse locked.
    virtual void setCursorPos(const Point2I& point);
    virtual void setPlatformCursor(std::int32_t style);
    /// Pops the shape a control pushed, when one is showing.
    void dropPlatformCursor();
    virtual bool addPlatformCursor(const char* fileName, std::int32_t id);
    virtual bool hasPlatformCursor(std::int32_t id) const;
    virtual void enableKeyboardTranslation();
    virtual void disableKeyboardTranslation();
    virtual void setNativeAcceleratorsEnabled(bool enabled);

protected:
    // For canvases that draw somewhere other than a window.
    void setCursorPoint(const Point2F& point) { mCursorPt = point; }
    /// What the frame draws the cursor from: its point, the cursor and on.
    void rememberCursorState()
    {
        mLastCursorPt.set(static_cast<std::int32_t>(mCursorPt.x), static_cast<std::int32_t>(mCursorPt.y));
        mLastCursor = mDefaultCursor;
        mLastCursorEnabled = true;
    }
    void setLastRenderTime(std::uint32_t ms) { mLastRenderMs = ms; }

public:
protected:
    /// The real-time clock of the gamepad repeat; tests step their own.
    virtual std::uint32_t realMilliseconds() const;
    /// Shows the tooltip of the control under the mouse once it rested
    /// there for the control's hover time.
    void renderTooltipTiming(const Point2I& cursorPos);

private:
    bool findAccelerator(std::uint32_t keyCode, std::uint32_t modifier, bool press);
    static bool setNumFencesField(void* object, const char* index, const char* data);
    void rebuildAcceleratorsFrom(GuiControl* control);
    /// Moves the window's accelerators from the "menubar" found under from
    /// (searching all levels) to the one under to; either may be null.
    void handOverMenuBarAccelerators(GuiControl* from, GuiControl* to);
    void releaseFences();

    RectI mOldUpdateRect1{0, 0, 0, 0};
    RectI mOldUpdateRect2{0, 0, 0, 0};
    RectI mUpdateRegion{0, 0, 0, 0};
    std::uint32_t mLastRenderMs = 0;
    bool mCursorEnabled = true;
    bool mShowCursor = true;
    bool mRenderFront = false;
    Point2F mCursorPt{0.0f, 0.0f};
    Point2I mLastCursorPt{0, 0};
    GuiCursor* mDefaultCursor = nullptr;
    GuiCursor* mLastCursor = nullptr;
    bool mLastCursorEnabled = false;
    bool mForceMouseToGUI = false;
    bool mClampCursor = true;
    bool mAlwaysHandleMouseButtons = false;
    bool mDisplayWindow = true;
    WeakRefPtr<GuiControl> mMouseCapturedControl;
    WeakRefPtr<GuiControl> mMouseControl;
    bool mMouseButtonDown = false;
    bool mMouseRightButtonDown = false;
    bool mMouseMiddleButtonDown = false;
    GuiInputEvent mLastEvent;
    std::uint8_t mLastMouseClickCount = 0;
    std::int32_t mLastMouseDownTime = 0;
    bool mLeftMouseLast = false;
    bool mMiddleMouseLast = false;
    bool mRightMouseLast = false;
    Point2F mMouseDownPoint{0.0f, 0.0f};
    // Gamepad axis repeat, per axis group (x, y, trigger) and gamepad 0..3.
    float mAxisDecay[3][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    std::uint32_t mAxisLastRepeat[3][4] = {};
    std::vector<AccKeyMap> mAcceleratorMap;
    std::uint32_t mHoverControlStart = 0;
    GuiControl* mHoverControl = nullptr;
    Point2I mHoverPosition{0, 0};
    bool mHoverPositionSet = false;
    std::uint32_t mHoverLeftControlTime = 0;
    PlatformWindow* mPlatformWindow = nullptr;
    /// The target frames draw into on a null device the preferences asked
    /// for, which opens no window; null otherwise.
    StrongRef<GFXWindowTarget> mNullTarget;
    std::vector<GFXFence*> mFences;
    std::int32_t mNextFenceIdx = -1;
    std::int32_t mNumFences = 0;
    GuiControl* mMenuBarCtrl = nullptr;
    std::int32_t mPlatformCursorRecord = 0;
    NativeMenuHost* mMenuHost = nullptr;
    bool mPaintHooked = false;
};

// EditTSCtrl: the 3D editor view the level editors and the game's play view
// derive from. It places its camera by display type (six axis-aligned
// orthographic views, a perspective and an isometric one) on the camera of
// the connection to the server, turns the GUI's mouse events into 3D mouse
// events (the event with the world ray under the cursor) for the editor's
// 3D hooks, zooms and pans the orthographic views with the wheel, the right
// and middle buttons and at the screen border, captures the mouse while the
// right or middle button steers the camera, owns the editor's Gizmo, tells
// the editor when the world editor opens and closes, and holds what the
// game's tile grid needs of it.
//
// Contract: main thread only. Each view casts its rays through its own last
// camera; every camera query also publishes that camera in the shared
// lastCamera* state for the editors that read it.
#pragma once

#include "console/sim/simObject.h"
#include "console/sim/simObjectRef.h"
#include "gui/3d/guiTSControl.h"
#include "math/mBox.h"

class BaseMatInstance;
class Gizmo;
class GizmoProfile;
class SceneRenderState;
struct DelegateRenderInst;
class GuiCanvas;
class GuiCursor;
class PlatformWindow;
class TerrainBlock;

/// A GUI mouse event with the world ray under the cursor.
struct Editor3DMouseEvent : GuiInputEvent
{
    /// Either Shift key sets both bits, likewise either Ctrl key.
    static constexpr std::uint8_t ShiftBits = 0x03;
    static constexpr std::uint8_t CtrlBits = 0x0C;

    Point3F vec{0.0f, 0.0f, 0.0f};
    Point3F pos{0.0f, 0.0f, 0.0f};
};

class EditTSCtrl : public GuiTSCtrl
{
    using Parent = GuiTSCtrl;

public:
    static ConcreteClassRep<EditTSCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    /// The editor's grid, mission-area, border-movement and drawing fields,
    /// then those of the 3D view.
    static void registerFields();
    /// The editor camera preferences and the display-type constants; every
    /// derived editor class binds them again to the same storage.
    static void registerGlobals();
    static void consoleInit() { registerGlobals(); }

    enum DisplayType : std::int32_t
    {
        DisplayTypeTop = 0,
        DisplayTypeBottom = 1,
        DisplayTypeFront = 2,
        DisplayTypeBack = 3,
        DisplayTypeLeft = 4,
        DisplayTypeRight = 5,
        DisplayTypePerspective = 6,
        DisplayTypeIsometric = 7,
    };

    /// Screen-edge bits of the pan feedback.
    enum ScreenEdge : std::uint32_t
    {
        EdgeNone = 1,
        EdgeLeft = 2,
        EdgeRight = 4,
        EdgeTop = 8,
        EdgeBottom = 16,
    };

    EditTSCtrl();
    ~EditTSCtrl() override;

    /// Fails without a "gizmoProfile"; makes and registers the view's Gizmo.
    bool onAdd() override;
    void onRemove() override;
    /// Border movement and the editor's GUI update, then the 3D view.
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    /// The camera of the display type over the connection's control camera.
    bool queryCamera(ViewCameraQuery& query) override;
    /// The editor's cursor for the 3D event of the last GUI event.
    void chooseCursor(GuiCursor*& cursor, bool& showCursor, const GuiInputEvent& lastEvent) override;

    /// The 3D event of a GUI event through this view's last camera: a
    /// perspective view casts from the camera through the cursor (unit
    /// direction), an orthographic one along the view from the near plane.
    Editor3DMouseEvent make3DMouseEvent(const GuiInputEvent& event) const;
    const Editor3DMouseEvent& getLast3DEvent() const { return mLast3DEvent; }

    /// The raw release of a camera button ends its capture.
    bool onInputEvent(const InputEventInfo& event) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    bool onMouseWheelUp(const GuiInputEvent& event) override;
    bool onMouseWheelDown(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent& event) override;
    void onRightMouseUp(const GuiInputEvent& event) override;
    void onRightMouseDragged(const GuiInputEvent& event) override;
    void onMiddleMouseDown(const GuiInputEvent& event) override;
    void onMiddleMouseUp(const GuiInputEvent& event) override;
    void onMiddleMouseDragged(const GuiInputEvent& event) override;

    /// Called once per frame before the view renders.
    virtual void updateGuiInfo() {}
    /// The editor's own drawing inside the view.
    virtual void renderScene(const RectI&) {}
    /// The small axis cross at the lower left of the view, deepest axis first.
    virtual void renderCameraAxes();
    /// The plane grid of the six axis views; nothing in Perspective and
    /// Isometric.
    virtual void renderGrid();
    /// The level's mission-area box, while shown or selected.
    void renderMissionArea();

    /// Renders the client scene with one "Editor" instance in its diffuse
    /// pass, whose delegate draws the editor overlay.
    void drawWorld(const RectI& updateRect) override { renderWorldScene(updateRect); }
    void renderWorldScene(const RectI& updateRect);
    /// The overlay: the objects' "onEditorRender", the mission area, the
    /// grid, the editor's own drawing and the camera axes.
    void renderEditorOverlay(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* material);

    // Drawing for scripts: each does nothing outside "onEditorRender".
    void renderBox(const Point3F& pos, const Point3F& size);
    void renderSphere(const Point3F& pos, float radius);
    void renderCircle(const Point3F& pos, const Point3F& normal, float radius, std::int32_t segments);
    void renderTriangle(const Point3F& a, const Point3F& b, const Point3F& c);
    void renderLine(const Point3F& start, const Point3F& end);
    /// Whether the view is inside its objects' "onEditorRender" calls.
    bool isConsoleRendering() const { return mConsoleRendering; }
    /// The spacing renderGrid draws at for a base spacing and a world-to-
    /// screen scale: grown tenfold steps until a cell is bias pixels wide.
    static float gridDrawSpacing(float gridSize, float pixelsPerUnit, float pixelBias);
    /// The control camera of the connection to the server; false without one.
    virtual bool getCameraTransform(MatrixF* out);
    /// The world boxes of the client scene's placed objects; empty (min
    /// above max) when there are none.
    virtual void computeSceneBounds(Box3F& bounds);

    virtual void on3DMouseUp(const Editor3DMouseEvent&) {}
    virtual void on3DMouseDown(const Editor3DMouseEvent&) {}
    virtual void on3DMouseMove(const Editor3DMouseEvent&) {}
    virtual void on3DMouseDragged(const Editor3DMouseEvent&) {}
    virtual void on3DMouseEnter(const Editor3DMouseEvent&) {}
    virtual void on3DMouseLeave(const Editor3DMouseEvent&) {}
    virtual void on3DRightMouseDown(const Editor3DMouseEvent&) {}
    virtual void on3DRightMouseUp(const Editor3DMouseEvent&) {}
    virtual void on3DRightMouseDragged(const Editor3DMouseEvent&) {}
    virtual void on3DMouseWheelUp(const Editor3DMouseEvent&) {}
    virtual void on3DMouseWheelDown(const Editor3DMouseEvent&) {}
    /// The editor's cursor; the default is no GUI cursor, not shown.
    virtual void query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent& event);
    /// The cursor query of the editors that draw their own: no GUI cursor,
    /// and the platform's arrow back once the canvas had another pushed.
    void queryArrowCursor(GuiCursor*& cursor, bool& visible) { queryPlatformCursor(cursor, visible, 0); }
    /// The same with any platform cursor kind.
    void queryPlatformCursor(GuiCursor*& cursor, bool& visible, std::int32_t kind);
    virtual bool isMiddleMouseDown() { return mMiddleMouseDown; }
    /// Stores the type; only Perspective shows the gizmo's grid plane and
    /// move grid, and only Perspective and Isometric can rotate.
    virtual void setDisplayType(std::int32_t type);
    /// The first terrain block of "GhostAlwaysSet", or null.
    virtual TerrainBlock* getActiveTerrain();
    /// Moves the orthographic camera by a mouse delta, or turns the
    /// isometric view about its pivot with Ctrl.
    virtual void panOrRotate(float dx, float dy, std::uint8_t modifier);
    virtual void resetGizmoFlags();

    std::int32_t getDisplayType() const { return mDisplayType; }
    /// Stored as given; the camera query uses at least 1.
    void setOrthoFOV(float fov) { mOrthoFOV = fov; }
    float getOrthoFOV() const { return mOrthoFOV; }
    const Point3F& getOrthoCamOffset() const { return mOrthoCamOffset; }
    void setOrthoCamOffset(const Point3F& offset) { mOrthoCamOffset = offset; }
    /// Null before onAdd and after onRemove.
    Gizmo* getGizmo() const;
    GizmoProfile* getGizmoProfile();
    void setRender3D(bool render) { mRender3D = render; }
    bool getRender3D() const { return mRender3D; }
    std::uint32_t getScreenEdgeState() const { return mScreenEdgeState; }
    bool isLeftMouseDown() const { return mLeftMouseDown; }
    bool isRightMouseDown() const { return mRightMouseDown; }
    bool isMiddleMouseCapture() const { return mMiddleMouseCapture; }
    /// Whether this view holds the right-button camera capture.
    bool isRightMouseCapture() const { return mRightMouseCapture; }

    /// The perspective views' field of view, in radians
    /// ("$pref::WorldEditor::cameraFOV" is in degrees).
    static float getPerspectiveFov();

    /// The camera of the last camera query of any editor view.
    static MatrixF lastCameraMatrix;
    static Point3F lastCameraPosition;
    static bool lastCameraOrtho;

    /// The right button captures the mouse for camera control.
    bool rightMouseCamera = true;
    /// Kept equal to (display type is Perspective or Isometric).
    bool rotateCapable = true;

    /// The world editor opened or closed (every object hears it).
    void onEditorEnable() override { onEditorOpened(); }
    void onEditorDisable() override { onEditorClosed(); }
    virtual void onEditorOpened() {}
    virtual void onEditorClosed() {}

    // The grid members and the screen-edge feedback are defined by the game,
    // with its grid object and its camera, above the editor view: the view
    // reaches them only through smGame, which the game fills when the
    // program loads (without the game there is no grid and no feedback).
    struct GameHooks
    {
        void (*toggleGrid)();
        void (*screenEdgePan)(EditTSCtrl& view, const GuiInputEvent& event);
    };
    static inline GameHooks smGame{};
    /// Makes and registers "theGridObject"; an error line when one exists.
    static void registerGridObject();
    /// Deletes "theGridObject"; an error line when there is none.
    static void unregisterGridObject();
    /// Hides a shown grid and shows a hidden one; nothing without a grid.
    static void toggleGrid();
    /// Gives the grid its display mode (0 is none, which also drops its
    /// geometry); nothing without a grid.
    static void setGridVisibility(std::int32_t mode);
    /// The grid's display mode; 0 without a grid.
    static std::int32_t getGridVisibility();
    /// The screen-edge feedback of a mouse move, for the game's camera.
    void screenEdgePan(const GuiInputEvent& event);

protected:
    /// Widens (or narrows) the orthographic view, never below 1.
    void zoomOrtho(float delta);
    /// Pans the orthographic views while the cursor rests in a border band.
    void borderMovement();
    /// Ends the right-button capture this view began: unlocks the window's
    /// mouse, shows the cursor, releases the GUI capture.
    void endRightMouseCapture();
    /// Ends the middle-button capture: the window's saved mouse lock back,
    /// the cursor shown.
    void endMiddleMouseCapture();
    /// The canvas whose window can take a capture, or null.
    GuiCanvas* captureCanvas() const;
    /// Hears the focus of the canvas's window while a capture runs; null
    /// stops listening.
    void watchWindowFocus(GuiCanvas* canvas);
    void onWindowAppEvent(std::uint32_t windowId, std::int32_t code);

    /// A view that replays or rebuilds an event keeps it as the last one.
    void setLast3DEvent(const Editor3DMouseEvent& event) { mLast3DEvent = event; }

    float mGridSize = 1.0f;
    ColorI mGridColor{102, 102, 102, 100};
    ColorI mGridOriginColor{255, 255, 255, 100};
    ColorI mGridMinorTickColor{51, 51, 51, 100};
    bool mRenderOrthoGrid = true;
    float mRenderOrthoGridPixelBias = 10.0f;
    bool mRenderMissionArea = true;
    ColorI mMissionAreaFillColor{255, 0, 0, 20};
    ColorI mMissionAreaFrameColor{255, 0, 0, 128};
    float mMissionAreaHeightAdjust = 5.0f;
    bool mAllowBorderMove = false;
    std::int32_t mBorderMovePixelSize = 20;
    float mBorderMoveSpeed = 0.1f;
    ColorI mConsoleFrameColor{255, 0, 0, 255};
    ColorI mConsoleFillColor{255, 0, 0, 120};
    std::int32_t mConsoleSphereLevel = 1;
    std::int32_t mConsoleCircleSegments = 32;
    std::int32_t mConsoleLineWidth = 1;
    bool mPanEnabled = true;
    SimObjectRef mGizmoProfile;

    std::int32_t mDisplayType = DisplayTypePerspective;
    float mOrthoFOV = 50.0f;
    Point3F mOrthoCamOffset{0.0f, 0.0f, 0.0f};
    Point3F mIsoCamAngle{0.0f, 0.0f, 0.0f};
    float mIsoCamPitch = 0.7853982f;
    Point3F mIsoCamRotCenter{0.0f, 0.0f, 0.0f};
    Point3F mRawCamPos{0.0f, 0.0f, 0.0f};
    Point2I mLastMousePos{0, 0};
    bool mLastMouseClamping = false;
    std::uint32_t mLastBorderMoveTime = 0;
    GuiInputEvent mLastEvent;
    bool mLeftMouseDown = false;
    bool mRightMouseDown = false;
    bool mMiddleMouseDown = false;
    bool mMiddleMouseCapture = false;
    bool mRightMouseCapture = false;
    bool mMouseLeft = false;
    bool mConsoleRendering = false;
    std::int32_t mMinorTickCount = 9;
    std::uint32_t mScreenEdgeState = EdgeNone;
    bool mRender3D = true;
    bool mLastMouseLockState = false;
    /// The window whose focus loss ends the captures, while one runs, and
    /// the canvas that owns it (the window goes with its canvas).
    PlatformWindow* mWatchedWindow = nullptr;
    SimObjectPtr<GuiCanvas> mWatchedCanvas;
    SimObjectPtr<Gizmo> mGizmo;

private:
    /// Stores the event's 3D form as the last one and returns it.
    const Editor3DMouseEvent& store3DEvent(const GuiInputEvent& event);

    Editor3DMouseEvent mLast3DEvent;
};

extern std::int32_t TypeEditTSCtrlRef;

// EditTSCtrl: the 3D editor view the game's editors derive from. It turns
// the GUI's mouse events into 3D mouse events (the event with the world ray
// under the cursor) and hands them to the editor's 3D hooks, tells the
// editor when the world editor opens and closes, and holds what the game's
// tile grid needs of it: creating and removing the one grid object of a
// map, and the "toggleGrid" script method that hides or shows it.
//
// Contract: main thread only.
#pragma once

#include "gui/3d/guiTSControl.h"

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

    /// The 3D event of a GUI event through the last render's camera: a
    /// perspective view casts from the camera through the cursor (unit
    /// direction), an orthographic one along the view from the near plane.
    Editor3DMouseEvent make3DMouseEvent(const GuiInputEvent& event) const;
    const Editor3DMouseEvent& getLast3DEvent() const { return mLast3DEvent; }

    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent& event) override;
    void onRightMouseUp(const GuiInputEvent& event) override;
    void onRightMouseDragged(const GuiInputEvent& event) override;

    virtual void on3DMouseUp(const Editor3DMouseEvent&) {}
    virtual void on3DMouseDown(const Editor3DMouseEvent&) {}
    virtual void on3DMouseMove(const Editor3DMouseEvent&) {}
    virtual void on3DMouseDragged(const Editor3DMouseEvent&) {}
    virtual void on3DMouseEnter(const Editor3DMouseEvent&) {}
    virtual void on3DMouseLeave(const Editor3DMouseEvent&) {}
    virtual void on3DRightMouseDown(const Editor3DMouseEvent&) {}
    virtual void on3DRightMouseUp(const Editor3DMouseEvent&) {}
    virtual void on3DRightMouseDragged(const Editor3DMouseEvent&) {}

    /// The world editor opened or closed (every object hears it).
    void onEditorEnable() override { onEditorOpened(); }
    void onEditorDisable() override { onEditorClosed(); }
    virtual void onEditorOpened() {}
    virtual void onEditorClosed() {}

    // The grid members are defined with the grid object in the game's own
    // folder: the editor view sits below it.
    /// Makes and registers "theGridObject"; an error line when one exists.
    static void registerGridObject();
    /// Deletes "theGridObject"; an error line when there is none.
    static void unregisterGridObject();
    /// Hides a shown grid and shows a hidden one; nothing without a grid.
    static void toggleGrid();

protected:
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

private:
    /// Stores the event's 3D form as the last one and returns it.
    const Editor3DMouseEvent& store3DEvent(const GuiInputEvent& event);

    Editor3DMouseEvent mLast3DEvent;
};

extern std::int32_t TypeEditTSCtrlRef;

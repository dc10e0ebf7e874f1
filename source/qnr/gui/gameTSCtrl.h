// GameTSCtrl: the game's main 3D viewport. It renders the world from the
// connection's control or camera object through the "3D" module's FOV step
// and camera query, and reports mouse clicks to script with the ray under
// the cursor.
//
// Contract: main thread only. Without a connection to a server it renders no
// 3D view (its children still render) and its mouse callbacks use the camera
// of the last query.
#pragma once

#include "gui/3d/guiTSControl.h"

/// Flipped by snapToggle; while set, mouse movement over the view is not
/// processed.
extern bool gSnapLine;

class GameTSCtrl : public GuiTSCtrl
{
    using Parent = GuiTSCtrl;

public:
    static ConcreteClassRep<GameTSCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    bool onAdd() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;

    bool queryCamera(ViewCameraQuery& query) override;
    void drawWorld(const RectI& updateRect) override;

    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent& event) override;
    void onRightMouseUp(const GuiInputEvent& event) override;
    void onMiddleMouseDown(const GuiInputEvent& event) override;
    void onMiddleMouseUp(const GuiInputEvent& event) override;

    /// The unit vector of offset, or offset itself when each of its
    /// components lies within +-0.01.
    static Point3F rayDirection(const Point3F& offset);

private:
    /// Calls the script method name, when defined, with the cursor, the
    /// camera position and the direction of the ray under the cursor.
    void raiseMouseCallback(const char* name, const GuiInputEvent& event);
};

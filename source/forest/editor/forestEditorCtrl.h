// ForestEditorCtrl: the 3D view of the forest editor. It holds the active
// forest and the active tool and hands the tool every 3D mouse event, wheel
// event and drawing pass; it keeps the status bar up to date, deletes a
// whole item type with its items and brush elements as one undo step,
// answers whether any forest has unsaved changes, and refreshes a forest's
// collision after its items changed. The scripts make a forest active in
// answer to "onActiveForestUpdated"; the control never creates one.
//
// Contract: main thread only. Forest and tool are held weakly.
#pragma once

#include "console/sim/simObject.h"
#include "forest/editor/forestTool.h"
#include "forest/forest.h"
#include "gui/worldeditor/editTSCtrl.h"

class ForestItemData;

class ForestEditorCtrl : public EditTSCtrl
{
    using Parent = EditTSCtrl;

public:
    static ConcreteClassRep<ForestEditorCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { Parent::registerFields(); }
    static void consoleInit() { Parent::registerGlobals(); }

    ForestEditorCtrl();
    ~ForestEditorCtrl() override;

    bool onWake() override;
    void onSleep() override;

    void onMouseUp(const GuiInputEvent& event) override { Parent::onMouseUp(event); }
    bool onMouseWheelUp(const GuiInputEvent& event) override;
    bool onMouseWheelDown(const GuiInputEvent& event) override;
    void drawOverlay(const Point2I& offset, const RectI& updateRect) override;
    void updateGuiInfo() override;
    void renderScene(const RectI& updateRect) override;
    void on3DMouseDown(const Editor3DMouseEvent& event) override;
    void on3DMouseUp(const Editor3DMouseEvent& event) override;
    void on3DMouseMove(const Editor3DMouseEvent& event) override;
    void on3DMouseDragged(const Editor3DMouseEvent& event) override;
    void on3DMouseEnter(const Editor3DMouseEvent& event) override;
    void on3DMouseLeave(const Editor3DMouseEvent& event) override;
    void query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent& event) override;
    void resetGizmoFlags() override;

    /// Raises "onActiveForestUpdated" (forest id or "", create flag), then
    /// hands the tool the current forest; true when a forest is active.
    bool updateActiveForest(bool createNew);
    /// The tool is not told.
    void setActiveForest(Forest* forest) { mForest = forest; }
    void setActiveTool(ForestTool* tool);
    /// The type with its items and brush elements, as one undo step.
    void deleteMeshSafe(ForestItemData* data);
    /// Whether any forest of the server scene has unsaved items.
    bool isDirty() const;
    /// Rebuilds the active forest's physics bodies, and its client ghost's.
    void refreshForestCollision();

    Forest* getActiveForest() const { return mForest.getPointer(); }
    ForestTool* getActiveTool() const { return mActiveTool.getPointer(); }

private:
    SimObjectPtr<Forest> mForest;
    SimObjectPtr<ForestTool> mActiveTool;
};

extern std::int32_t TypeForestEditorCtrlRef;

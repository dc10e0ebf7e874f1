// ForestTool: the base of the forest editor's tools. The editor control
// hands a tool its forest, itself, every 3D mouse and wheel event and its
// drawing passes; every operation does nothing here. A tool hands its
// finished undo actions to "EUndoManager" through _submitUndo.
//
// Contract: main thread only. The tool holds the forest and the editor
// weakly: either may be deleted while the tool lives.
#pragma once

#include "console/sim/simObject.h"
#include "forest/forest.h"
#include "math/mRect.h"

class ForestEditorCtrl;
class UndoAction;
struct Editor3DMouseEvent;
struct GuiInputEvent;

class ForestTool : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<ForestTool> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { Parent::registerFields(); }

    ForestTool();
    ~ForestTool() override;

    virtual void setActiveForest(Forest* forest);
    virtual void setEditor(ForestEditorCtrl* editor);
    virtual void onActivated(const Editor3DMouseEvent&) {}
    virtual void onDeactivated() {}
    virtual void on3DMouseDown(const Editor3DMouseEvent&) {}
    virtual void on3DMouseUp(const Editor3DMouseEvent&) {}
    virtual void on3DMouseMove(const Editor3DMouseEvent&) {}
    virtual void on3DMouseDragged(const Editor3DMouseEvent&) {}
    virtual void on3DMouseEnter(const Editor3DMouseEvent&) {}
    virtual void on3DMouseLeave(const Editor3DMouseEvent&) {}
    /// True when the tool used the wheel event.
    virtual bool onWheel(const GuiInputEvent&) { return false; }
    virtual void render3D(const RectI&) {}
    virtual void render2D(const Point2I&, const RectI&) {}
    virtual void syncGizmo() {}
    /// True when the tool wrote the status bar itself.
    virtual bool updateGuiInfo() { return false; }
    /// After a forest undo action's undo or redo.
    virtual void afterUndo() {}

    Forest* getActiveForest() const { return mForest.getPointer(); }
    ForestEditorCtrl* getEditor() const;

protected:
    /// Into "EUndoManager", then the editor refreshes the forest's
    /// collision. Without the manager an error line, and the action is
    /// deleted unrecorded. Takes the action in every case.
    void _submitUndo(UndoAction* action);

    SimObjectPtr<Forest> mForest;
    /// The editor that activated the tool, held weakly.
    SimObjectPtr<SimObject> mEditor;
};

/// Calls the script method on the object with one text, as the status bar
/// and other editor objects are told; nothing for a null object.
void callEditorMethod(SimObject* object, const char* method, const char* text);

extern std::int32_t TypeForestToolRef;

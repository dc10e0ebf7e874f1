// GuiMeshRoadEditorCtrl: the 3D editor view for mesh roads. A click on the
// ground makes a road of two nodes, later clicks add nodes at either end or
// insert them into the road's surface, the gizmo moves, rotates and scales
// the selected node (a shift-drag on an end node drags a copy of it), and
// Return or a double click ends the road being laid. Node edits go to
// "EUndoManager" as GuiMeshRoadEditorUndoAction, road creation and deletion
// as the world editor's create and delete actions. The editor's scripts
// steer it through a mode text and hear of selection changes through
// callbacks.
//
// Contract: main thread only. The editor works on the server roads. Undo
// actions find their road by id and their editor through a weak reference,
// so either may be gone by the time an action runs.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "environment/meshRoad.h"
#include "gfx/gfxStateBlock.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "util/undo.h"

class SimSet;

class GuiMeshRoadEditorCtrl : public EditTSCtrl
{
    using Parent = EditTSCtrl;

public:
    static ConcreteClassRep<GuiMeshRoadEditorCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();
    static void consoleInit() { Parent::consoleInit(); }

    GuiMeshRoadEditorCtrl();
    ~GuiMeshRoadEditorCtrl() override;

    bool onAdd() override;
    void onSleep() override;
    bool onKeyDown(const GuiInputEvent& event) override;
    void updateGuiInfo() override {}
    void renderScene(const RectI& updateRect) override;
    /// The node squares and the gizmo's axis letters.
    void drawOverlay(const Point2I& offset, const RectI& updateRect) override;

    void on3DMouseDown(const Editor3DMouseEvent& event) override;
    void on3DMouseUp(const Editor3DMouseEvent& event) override;
    void on3DMouseMove(const Editor3DMouseEvent& event) override;
    void on3DMouseDragged(const Editor3DMouseEvent& event) override;
    void on3DMouseEnter(const Editor3DMouseEvent&) override {}
    void on3DMouseLeave(const Editor3DMouseEvent&) override {}
    void on3DRightMouseDown(const Editor3DMouseEvent&) override {}
    void on3DRightMouseUp(const Editor3DMouseEvent&) override {}
    void query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent& event) override;

    /// Raises "onRoadSelected"; another road also clears a node selection.
    void setSelectedRoad(MeshRoad* road);
    MeshRoad* getSelectedRoad() const { return mSelectedRoad.getPointer(); }
    MeshRoad* getHoverRoad() const { return mHoverRoad.getPointer(); }
    /// Places the gizmo on the node and announces it; the same index again
    /// does nothing.
    void setSelectedNode(std::int32_t node);
    std::int32_t getSelectedNode() const { return mSelectedNode; }
    std::int32_t getHoverNode() const { return mHoverNode; }
    std::int32_t getAddNodeIndex() const { return mAddNodeIndex; }
    /// With palette, "paletteSync" hears the new mode.
    void setMode(const String& mode, bool palette = false);
    const String& getMode() const { return mMode; }
    bool isDirty() const { return mIsDirty; }
    void setDirty(bool dirty) { mIsDirty = dirty; }

    /// Records the selected road's nodes under the action's name.
    void submitUndo(const char* name);
    void deleteSelectedNode();
    /// Undoable through "Deleted Road", or deleted at once.
    void deleteSelectedRoad(bool undoable = true);

    /// The selected node's values: 0 (zero vector) without a selection,
    /// -1 (zero vector) past the end of the node list.
    float getNodeWidth() const;
    void setNodeWidth(float width);
    float getNodeDepth() const;
    void setNodeDepth(float depth);
    Point3F getNodePosition() const;
    void setNodePosition(const Point3F& position);
    Point3F getNodeNormal() const;
    void setNodeNormal(const Point3F& normal);
    void regenerateSelected();

    /// Undo put road's nodes back: the selection only, no callbacks.
    void restoredRoad(MeshRoad* road);

    const String mSelectMode{"MeshRoadEditorSelectMode"};
    const String mAddRoadMode{"MeshRoadEditorAddRoadMode"};
    const String mAddNodeMode{"MeshRoadEditorAddNodeMode"};
    const String mInsertPointMode{"MeshRoadEditorInsertPointMode"};
    const String mRemovePointMode{"MeshRoadEditorRemovePointMode"};
    const String mMoveMode{"MeshRoadEditorMoveMode"};
    const String mScaleMode{"MeshRoadEditorScaleMode"};
    const String mRotateMode{"MeshRoadEditorRotateMode"};

    /// The nearest static shape point along the event's ray of that length.
    static bool pickGround(const Editor3DMouseEvent& event, float length, Point3F& point);
    /// The first node of road whose screen square holds the mouse, or -1.
    std::int32_t nodeAtScreenPos(const MeshRoad* road, const Point2I& mouse) const;

private:
    /// Whether the mode is one of the gizmo's.
    bool inGizmoMode() const { return mMode == mMoveMode || mMode == mScaleMode || mMode == mRotateMode; }
    /// A new road of two nodes at point, selected and recorded.
    void createRoad(const Point3F& point);
    /// The selected node from the gizmo's placement after a drag.
    void applyGizmo();
    /// Places the gizmo on the selected road's node.
    void placeGizmo(std::int32_t node);

    bool mDragUndoSubmitted = false;
    bool mIsDirty = false;
    SimObjectPtr<SimSet> mRoadSet;
    std::int32_t mSelectedNode = -1;
    std::int32_t mHoverNode = -1;
    std::int32_t mAddNodeIndex = 0;
    SimObjectPtr<MeshRoad> mSelectedRoad;
    SimObjectPtr<MeshRoad> mHoverRoad;
    String mMode;
    float mDefaultWidth = 10.0f;
    float mDefaultDepth = 5.0f;
    Point3F mDefaultNormal{0.0f, 0.0f, 1.0f};
    Point2I mNodeHalfSize{4, 4};
    ColorI mHoverSplineColor{255, 0, 0, 255};
    ColorI mSelectedSplineColor{0, 255, 0, 255};
    ColorI mHoverNodeColor{255, 255, 255, 255};
    bool mDragNodeAdded = false;
    const char* mTopMaterialName;
    const char* mBottomMaterialName;
    const char* mSideMaterialName;
    GFXStateBlockRef mDepthOffStateBlock;
};

/// One road's node list before an edit; undo and redo swap it with the
/// road's present one.
class GuiMeshRoadEditorUndoAction : public UndoAction
{
    using Parent = UndoAction;

public:
    GuiMeshRoadEditorUndoAction(const char* name, GuiMeshRoadEditorCtrl* editor, MeshRoad* road);

    void undo() override { swap(); }
    void redo() override { swap(); }

    const Vector<MeshRoadNode>& getNodes() const { return mNodes; }

private:
    void swap();

    SimObjectPtr<GuiMeshRoadEditorCtrl> mEditor;
    Vector<MeshRoadNode> mNodes;
    SimObjectId mObjectId = 0;
};

// GuiRiverEditorCtrl: the 3D editor view for rivers. A click on the ground
// asks the editor's script method "createRiver" for a new river and gives
// it two nodes, later clicks add nodes at either end or insert them into
// the river's surface, the gizmo moves, rotates and scales the selected
// node, and Return or a double click ends the river being laid. Nodes are
// picked by their screen distance to the mouse. Node edits go to
// "EUndoManager" as GuiRiverEditorUndoAction (with the river's segment
// length), river creation and deletion as the world editor's create and
// delete actions. While $River::EditorOpen is set the selected river's bed
// and walls are drawn in the scene.
//
// Contract: main thread only. The editor works on the server rivers. Undo
// actions find their river by id and their editor through a weak
// reference, so either may be gone by the time an action runs.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "environment/river.h"
#include "gfx/gfxStateBlock.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "util/undo.h"

class BaseMatInstance;
class SceneManager;
class SceneRenderState;
class SimSet;
struct DelegateRenderInst;

class GuiRiverEditorCtrl : public EditTSCtrl
{
    using Parent = EditTSCtrl;

public:
    static ConcreteClassRep<GuiRiverEditorCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();
    static void consoleInit() { Parent::consoleInit(); }

    GuiRiverEditorCtrl();
    ~GuiRiverEditorCtrl() override;

    bool onAdd() override;
    void onRemove() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override { Parent::onRender(offset, updateRect); }
    void onSleep() override;
    bool onKeyDown(const GuiInputEvent& event) override;
    void updateGuiInfo() override {}
    void renderScene(const RectI& updateRect) override;
    /// The node squares.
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

    /// Raises "onRiverSelected"; another river also clears the node
    /// selection.
    void setSelectedRiver(River* river);
    River* getSelectedRiver() const { return mSelectedRiver.getPointer(); }
    River* getHoverRiver() const { return mHoverRiver.getPointer(); }
    /// Places the gizmo on the node and announces it, also when unchanged.
    void setSelectedNode(std::int32_t node);
    std::int32_t getSelectedNode() const { return mSelectedNode; }
    std::int32_t getHoverNode() const { return mHoverNode; }
    std::int32_t getAddNodeIndex() const { return mAddNodeIndex; }
    /// With palette, "paletteSync" hears the new mode.
    void setMode(const String& mode, bool palette = false);
    const String& getMode() const { return mMode; }
    bool isDirty() const { return mIsDirty; }
    void setDirty(bool dirty) { mIsDirty = dirty; }

    /// Records the selected river's nodes and segment length.
    void submitUndo(const char* name);
    void deleteSelectedNode();
    /// Undoable through "Deleted River", or deleted at once.
    void deleteSelectedRiver(bool undoable = true);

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

    /// Undo put river's nodes back: the selection only, no callbacks.
    void restoredRiver(River* river);

    /// The node of river nearest the mouse on the screen, strictly closer
    /// than best, which it lowers; -1 when none is. The distance is taken
    /// in floating point, so far-off projections cannot overflow.
    std::int32_t nearestNode(const River* river, const Point2I& mouse, float& best) const;
    float getNodePickRadius() const { return mNodePickRadius; }

    /// The bed and walls of the selected river (the scene's "Editor" pass).
    void renderWalls(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* material);

    const String mSelectMode{"RiverEditorSelectMode"};
    const String mAddRiverMode{"RiverEditorAddRiverMode"};
    const String mAddNodeMode{"RiverEditorAddNodeMode"};
    const String mInsertPointMode{"RiverEditorInsertPointMode"};
    const String mRemovePointMode{"RiverEditorRemovePointMode"};
    const String mMoveMode{"RiverEditorMoveMode"};
    const String mScaleMode{"RiverEditorScaleMode"};
    const String mRotateMode{"RiverEditorRotateMode"};

private:
    bool inGizmoMode() const { return mMode == mMoveMode || mMode == mScaleMode || mMode == mRotateMode; }
    /// The editor's own steps of a press; the gizmo and focus follow.
    void mouseDown(const Editor3DMouseEvent& event);
    /// A river from "createRiver" with two nodes at point, selected and
    /// recorded.
    void createRiver(const Point3F& point);
    void placeGizmo(std::int32_t node);
    /// Before each scene render: the walls' render instance.
    void beforeSceneRender(SceneManager* scene, const SceneRenderState* state);

    bool mDragUndoSubmitted = false;
    bool mIsDirty = false;
    bool mSubscribed = false;
    SimObjectPtr<SimSet> mRiverSet;
    std::int32_t mSelectedNode = -1;
    std::int32_t mHoverNode = -1;
    std::int32_t mAddNodeIndex = 0;
    SimObjectPtr<River> mSelectedRiver;
    SimObjectPtr<River> mHoverRiver;
    String mMode;
    float mDefaultWidth = 10.0f;
    float mDefaultDepth = 5.0f;
    Point3F mDefaultNormal{0.0f, 0.0f, 1.0f};
    Point2I mNodeHalfSize{4, 4};
    float mNodePickRadius = 15.0f;
    ColorI mHoverSplineColor{255, 0, 0, 255};
    ColorI mSelectedSplineColor{0, 255, 0, 255};
    ColorI mHoverNodeColor{255, 255, 255, 255};
    GFXStateBlockRef mDepthOffStateBlock;
    GFXStateBlockRef mDepthOnStateBlock;
};

/// One river's node list and segment length before an edit; undo and redo
/// swap them with the river's present ones.
class GuiRiverEditorUndoAction : public UndoAction
{
    using Parent = UndoAction;

public:
    GuiRiverEditorUndoAction(const char* name, GuiRiverEditorCtrl* editor, River* river);

    void undo() override { swap(); }
    void redo() override { swap(); }

    const Vector<RiverNode>& getNodes() const { return mNodes; }
    float getSavedSegmentLength() const { return mSavedSegmentLength; }

private:
    void swap();

    SimObjectPtr<GuiRiverEditorCtrl> mEditor;
    Vector<RiverNode> mNodes;
    SimObjectId mObjectId = 0;
    float mSavedSegmentLength = 0.0f;
};

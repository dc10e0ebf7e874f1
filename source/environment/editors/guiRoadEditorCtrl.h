// GuiRoadEditorCtrl: the 3D editor view for decal roads. A click on the
// terrain makes a road of two nodes, later clicks add nodes at either end or
// insert them into a segment, drags move nodes or widen them, and Return or
// a double click ends the road being laid. Node edits go to "EUndoManager"
// as GuiRoadEditorUndoAction, road creation and deletion as the world
// editor's create and delete actions. The editor's scripts steer it through
// a mode text and hear of selection changes through callbacks.
//
// Contract: main thread only. The editor works on the server roads; their
// client copies draw and answer the containment test. Undo actions find
// their road by id and their editor through a weak reference, so either may
// be gone by the time an action runs.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "environment/decalRoad.h"
#include "gfx/gfxStateBlock.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "util/undo.h"

class SimSet;

class GuiRoadEditorCtrl : public EditTSCtrl
{
    using Parent = EditTSCtrl;

public:
    static ConcreteClassRep<GuiRoadEditorCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();
    static void consoleInit() { Parent::consoleInit(); }

    /// The mask every node change schedules and marks on a road.
    static constexpr std::uint32_t kNodeChangeMask = DecalRoad::NodeChangeMask;

    GuiRoadEditorCtrl();
    ~GuiRoadEditorCtrl() override;

    bool onAdd() override;
    void onSleep() override;
    bool onKeyDown(const GuiInputEvent& event) override;
    void drawOverlay(const Point2I& offset, const RectI& updateRect) override;
    void renderScene(const RectI& updateRect) override;

    void on3DMouseDown(const Editor3DMouseEvent& event) override;
    void on3DMouseUp(const Editor3DMouseEvent& event) override;
    void on3DMouseMove(const Editor3DMouseEvent& event) override;
    void on3DMouseDragged(const Editor3DMouseEvent& event) override;
    void query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent& event) override;

    /// Raises "onRoadSelected"; a callback that changed the selection also
    /// clears the node selection.
    void setSelectedRoad(DecalRoad* road);
    DecalRoad* getSelectedRoad() const { return mSelectedRoad.getPointer(); }
    DecalRoad* getHoverRoad() const { return mHoverRoad.getPointer(); }
    void setSelectedNode(std::int32_t node);
    std::int32_t getSelectedNode() const { return mSelectedNode; }
    std::int32_t getHoverNode() const { return mHoverNode; }
    std::int32_t getAddNodeIndex() const { return mAddNodeIndex; }
    /// With palette, "paletteSync" hears the new mode.
    void setMode(const String& mode, bool palette = false);
    const String& getMode() const { return mMode; }
    bool isDirty() const { return mIsDirty; }
    void setDirty(bool dirty) { mIsDirty = dirty; }

    /// Records the selected road's state under the action's name.
    void submitUndo(const char* name);
    void deleteSelectedNode();
    void deleteSelectedRoad();

    /// The width of the selected node: 0 without a selection, -1 past the end.
    float getNodeWidth() const;
    void setNodeWidth(float width);
    Point3F getNodePosition() const;
    void setNodePosition(const Point3F& position);

    /// Undo puts a road back: the weak selection only, no callbacks.
    void restoredRoad(DecalRoad* road);

    const String mSelectMode{"RoadEditorSelectMode"};
    const String mAddRoadMode{"RoadEditorAddRoadMode"};
    const String mAddNodeMode{"RoadEditorAddNodeMode"};
    const String mInsertPointMode{"RoadEditorInsertPointMode"};
    const String mRemovePointMode{"RoadEditorRemovePointMode"};
    const String mMoveMode{"RoadEditorMoveMode"};
    const String mScaleMode{"RoadEditorScaleMode"};

    /// The terrain point under a ray of that length; false without a hit.
    bool pickTerrain(const Editor3DMouseEvent& event, float length, Point3F& point) const;
    /// Whether the projected point's square of half size holds the mouse.
    static bool squareHolds(const Point3F& projected, const Point2I& mouse, const Point2I& halfSize);

private:
    /// Appends at the selected road's end and selects the new node.
    void appendAtEnd(const Point3F& point);
    /// A new road of two nodes at point, selected and recorded.
    void createRoad(const Point3F& point);
    /// Draws road's spline (and wireframe) in color through its client copy.
    void drawRoadSpline(DecalRoad* road, const ColorI& color);
    /// Node squares of road in color; hover marks the hover road.
    void drawNodeSquares(DecalRoad* road, const ColorI& color, bool hover, const RectI& bounds);

    const char* mMaterialName;
    bool mDragUndoSubmitted = false;
    bool mIsDirty = false;
    SimObjectPtr<SimSet> mRoadSet;
    std::int32_t mSelectedNode = -1;
    std::int32_t mHoverNode = -1;
    std::int32_t mAddNodeIndex = 0;
    SimObjectPtr<DecalRoad> mSelectedRoad;
    SimObjectPtr<DecalRoad> mHoverRoad;
    ColorI mHoverSplineColor{255, 0, 0, 255};
    ColorI mSelectedSplineColor{0, 255, 0, 255};
    ColorI mHoverNodeColor{255, 255, 255, 255};
    String mMode;
    float mDefaultWidth = 10.0f;
    float mDragStartWidth = -1.0f;
    std::int32_t mDragStartMouseX = 0;
    Point3F mDragStartPoint{0.0f, 0.0f, 0.0f};
    Point2I mNodeHalfSize{4, 4};
    GFXStateBlockRef mDepthOffStateBlock;
};

/// One road's nodes and look before an edit; undo and redo swap them with
/// the road's present ones.
class GuiRoadEditorUndoAction : public UndoAction
{
    using Parent = UndoAction;

public:
    GuiRoadEditorUndoAction(const char* name, GuiRoadEditorCtrl* editor, DecalRoad* road);

    void undo() override { swap(); }
    void redo() override { swap(); }

    const Vector<RoadNode>& getNodes() const { return mNodes; }

private:
    void swap();

    SimObjectPtr<GuiRoadEditorCtrl> mEditor;
    Vector<RoadNode> mNodes;
    SimObjectId mObjectId = 0;
    String mMaterial;
    float mBreakAngle = 0.0f;
    std::uint32_t mSegmentsPerBatch = 0;
    float mTextureLength = 0.0f;
};

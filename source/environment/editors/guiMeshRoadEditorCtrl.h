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

#include "core/util/tVector.h"
#include "environment/editors/solidNodeEditorCtrl.h"
#include "environment/meshRoad.h"
#include "util/undo.h"

struct MeshRoadEditorTraits
{
    using Object = MeshRoad;
    static constexpr const char* kEditorName = "GuiMeshRoadEditorCtrl";
    static constexpr const char* kSelectedCallback = "onRoadSelected";
    static constexpr const char* kKindName = "MeshRoad";
    static constexpr const char* kCreatedName = "Create MeshRoad";
    static constexpr const char* kDeletedName = "Deleted Road";
    static constexpr const char* kModes[8] = {
        "MeshRoadEditorSelectMode",      "MeshRoadEditorAddRoadMode",     "MeshRoadEditorAddNodeMode",
        "MeshRoadEditorInsertPointMode", "MeshRoadEditorRemovePointMode", "MeshRoadEditorMoveMode",
        "MeshRoadEditorScaleMode",       "MeshRoadEditorRotateMode"};
    static constexpr bool kAnnounceAlways = false;
};

class GuiMeshRoadEditorCtrl : public SolidNodeEditorCtrl<MeshRoadEditorTraits>
{
    using Parent = SolidNodeEditorCtrl<MeshRoadEditorTraits>;

public:
    static ConcreteClassRep<GuiMeshRoadEditorCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();
    static void consoleInit() { EditTSCtrl::consoleInit(); }

    GuiMeshRoadEditorCtrl();
    ~GuiMeshRoadEditorCtrl() override;

    bool onAdd() override;
    /// The node squares and the gizmo's axis letters.
    void drawOverlay(const Point2I& offset, const RectI& updateRect) override;

    void on3DMouseDown(const Editor3DMouseEvent& event) override;
    void on3DMouseMove(const Editor3DMouseEvent& event) override;
    void on3DMouseDragged(const Editor3DMouseEvent& event) override;

    void setSelectedRoad(MeshRoad* road) { setSelectedObject(road); }
    MeshRoad* getSelectedRoad() const { return getSelectedObject(); }
    MeshRoad* getHoverRoad() const { return getHoverObject(); }
    void deleteSelectedRoad(bool undoable = true) { deleteSelectedObject(undoable); }
    void restoredRoad(MeshRoad* road) { restoredObject(road); }
    void submitUndo(const char* name) override;

    const String& mAddRoadMode = mAddObjectMode;

    /// The nearest static shape point along the event's ray of that length.
    static bool pickGround(const Editor3DMouseEvent& event, float length, Point3F& point);
    /// The first node of road whose screen square holds the mouse, or -1.
    std::int32_t nodeAtScreenPos(const MeshRoad* road, const Point2I& mouse) const;

private:
    void createObject(const Point3F& far) override;

    bool mDragNodeAdded = false;
    const char* mTopMaterialName;
    const char* mBottomMaterialName;
    const char* mSideMaterialName;
};

/// The reference type that reads a mesh road editor by name or id.
extern std::int32_t TypeGuiMeshRoadEditorCtrlRef;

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

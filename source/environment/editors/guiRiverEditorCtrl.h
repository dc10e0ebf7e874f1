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

#include "core/util/tVector.h"
#include "environment/editors/solidNodeEditorCtrl.h"
#include "environment/river.h"
#include "util/undo.h"

class BaseMatInstance;
class SceneManager;
class SceneRenderState;
struct DelegateRenderInst;

struct RiverEditorTraits
{
    using Object = River;
    static constexpr const char* kEditorName = "GuiRiverEditorCtrl";
    static constexpr const char* kSelectedCallback = "onRiverSelected";
    static constexpr const char* kKindName = "River";
    static constexpr const char* kCreatedName = "Create River";
    static constexpr const char* kDeletedName = "Deleted River";
    static constexpr const char* kModes[8] = {
        "RiverEditorSelectMode",      "RiverEditorAddRiverMode",     "RiverEditorAddNodeMode",
        "RiverEditorInsertPointMode", "RiverEditorRemovePointMode", "RiverEditorMoveMode",
        "RiverEditorScaleMode",       "RiverEditorRotateMode"};
    static constexpr bool kAnnounceAlways = true;
};

class GuiRiverEditorCtrl : public SolidNodeEditorCtrl<RiverEditorTraits>
{
    using Parent = SolidNodeEditorCtrl<RiverEditorTraits>;

public:
    static ConcreteClassRep<GuiRiverEditorCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();
    static void consoleInit() { EditTSCtrl::consoleInit(); }

    GuiRiverEditorCtrl();
    ~GuiRiverEditorCtrl() override;

    bool onAdd() override;
    void onRemove() override;

    void on3DMouseDown(const Editor3DMouseEvent& event) override;
    void on3DMouseMove(const Editor3DMouseEvent& event) override;
    void on3DMouseDragged(const Editor3DMouseEvent& event) override;

    void setSelectedRiver(River* river) { setSelectedObject(river); }
    River* getSelectedRiver() const { return getSelectedObject(); }
    River* getHoverRiver() const { return getHoverObject(); }
    void deleteSelectedRiver(bool undoable = true) { deleteSelectedObject(undoable); }
    void restoredRiver(River* river) { restoredObject(river); }
    /// Records the selected river's nodes and segment length.
    void submitUndo(const char* name) override;

    const String& mAddRiverMode = mAddObjectMode;

    /// The node of river nearest the mouse on the screen, strictly closer
    /// than best, which it lowers; -1 when none is. The distance is taken
    /// in floating point, so far-off projections cannot overflow.
    std::int32_t nearestNode(const River* river, const Point2I& mouse, float& best) const;
    float getNodePickRadius() const { return mNodePickRadius; }

    /// The bed and walls of the selected river (the scene's "Editor" pass).
    void renderWalls(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* material);

private:
    /// The editor's own steps of a press; the gizmo and focus follow.
    void mouseDown(const Editor3DMouseEvent& event);
    /// The river comes from the script method "createRiver".
    void createObject(const Point3F& far) override;
    /// Before each scene render: the walls' render instance.
    void beforeSceneRender(SceneManager* scene, const SceneRenderState* state);

    bool mSubscribed = false;
    float mNodePickRadius = 15.0f;
    GFXStateBlockRef mDepthOnStateBlock;
};

/// The reference type that reads a river editor by name or id.
extern std::int32_t TypeGuiRiverEditorCtrlRef;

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

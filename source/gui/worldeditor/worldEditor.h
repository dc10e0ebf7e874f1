// WorldEditor: the level editor's main 3D view. It edits the objects of its
// active selection: moves them with its gizmo, records their transforms as
// undo steps on the undo manager "EUndoManager", copies, cuts and pastes
// them through a buffer of saved object texts, drops them into the world by
// one of eight rules, hides, locks and aligns them, and tells the editor's
// scripts of every selection change through callbacks on itself.
//
// Contract: main thread only. Every operation on the selection does nothing
// while no active selection is set. Undo steps hold the editor weakly: they
// still restore their objects after the editor is gone. The drag selection
// "EWorldEditorDragSelection" is made with the editor and stays in the root
// group after it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/sim/simObjectMemento.h"
#include "console/sim/simObjectRef.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "core/util/tSignal.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTextureObject.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "gui/worldeditor/worldEditorSelection.h"
#include "math/viewFrustum.h"
#include "scene/sceneObject.h"
#include "util/undo.h"

class ConvexShape;
class SceneObject;
namespace SimPath
{
class Path;
}

class WorldEditor : public EditTSCtrl
{
    using Parent = EditTSCtrl;

public:
    static ConcreteClassRep<WorldEditor> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    enum DropType : std::int32_t
    {
        DropAtOrigin = 0,
        DropAtCamera = 1,
        DropAtCameraWithRot = 2,
        DropBelowCamera = 3,
        DropAtScreenCenter = 4,
        DropAtCentroid = 5,
        DropToTerrain = 6,
        DropBelowSelection = 7,
    };

    enum AlignmentType : std::int32_t
    {
        AlignNone = 0,
        AlignPosX = 1,
        AlignPosY = 2,
        AlignPosZ = 3,
        AlignNegX = 4,
        AlignNegY = 5,
        AlignNegZ = 6,
    };

    /// Icons and the picking switch of one class.
    struct ClassEntry
    {
        InternedString name;
        bool ignore = false;
        GFXTexHandle mDefaultHandle;
        GFXTexHandle mSelectHandle;
        GFXTexHandle mLockedHandle;
    };

    /// The transforms and scales of a set of objects; undo and redo swap
    /// them with the objects' current ones.
    class WorldEditorUndoAction : public UndoAction
    {
        using Parent = UndoAction;

    public:
        struct Entry
        {
            MatrixF transform{true};
            Point3F scale{1.0f, 1.0f, 1.0f};
            SimObjectId objectId = 0;
        };

        explicit WorldEditorUndoAction(const char* actionName) : UndoAction(actionName) {}
        ~WorldEditorUndoAction() override;

        void undo() override;
        void redo() override { undo(); }

        SimObjectPtr<WorldEditor> mWorldEditor;
        std::vector<Entry> mEntries;
    };

    WorldEditor();
    ~WorldEditor() override;

    bool onAdd() override;
    void onEditorEnable() override;
    void updateGuiInfo() override;

    // ---- Selection -------------------------------------------------------
    void setActiveSelection(WorldEditorSelection* selection);
    /// Raises "onUnSelect" with the id of a selected object since deleted.
    void reportDeletedMember(SimObjectId id);
    WorldEditorSelection* getActiveSelection() const { return mSelected.getPointer(); }
    WorldEditorSelection* getDragSelection() const { return mDragSelection.getPointer(); }
    void clearSelection();
    void selectObject(SimObject* object);
    void unselectObject(SimObject* object);
    std::int32_t getSelectionSize() const;
    SimObjectId getSelectedObject(std::int32_t index) const;
    Point3F getSelectionCentroid();
    Box3F getSelectionExtent();
    float getSelectionRadius();
    void invalidateSelectionCentroid();

    // ---- Classes ---------------------------------------------------------
    void ignoreObjClass(const char* className);
    void clearIgnoreList();
    bool objClassIgnored(const SimObject* object);
    ClassEntry* findClassEntry(const char* className);
    const ClassEntry& getDefaultClassEntry() const { return mDefaultClassEntry; }

    // ---- Undo and callbacks ----------------------------------------------
    void redirectConsole(SimObjectId objectId) { mRedirectID = objectId; }
    void createUndo(WorldEditorSelection* selection, const char* actionName);
    void addUndoState();
    void setDirty() { mIsDirty = true; }
    bool isDirty() const { return mIsDirty; }
    /// The object that receives routed callbacks: the redirect object, else the editor.
    SimObject* callbackTarget();

    // ---- Operations on the selection -------------------------------------
    bool copySelection(WorldEditorSelection* selection);
    bool cutSelection(WorldEditorSelection* selection);
    bool pasteSelection(bool drop = true);
    bool canPasteSelection() const { return !mCopyBuffer.empty(); }
    void dropSelection(bool skipUndo = false);
    void dropSelection(WorldEditorSelection* selection);
    void snapToTerrain(WorldEditorSelection* selection, bool force);
    void hideObject(SceneObject* object, bool hide);
    void hideSelection(bool hide);
    void lockSelection(bool lock);
    bool alignByBounds(std::int32_t boundsAxis);
    bool alignByAxis(std::int32_t axis);
    std::size_t getCopyBufferSize() const { return mCopyBuffer.size(); }

    // ---- Commands --------------------------------------------------------
    /// Moves, turns and scales the selection by the numbers given, as one
    /// undo step "Transform Selection"; scaleType 1 scales by factors, 2 to
    /// sizes in world units, others not at all.
    void transformSelection(bool position, const Point3F& point, bool relativePos, bool rotate,
                            const Point3F& rotation, bool relativeRot, bool rotLocal, std::int32_t scaleType,
                            const Point3F& scale, bool sRelative, bool sLocal);
    void resetSelectedRotation();
    void resetSelectedScale();
    /// Mounts child on parent where it stands now.
    void mountRelative(SceneObject* parent, SceneObject* child);

    // ---- Prefabs and polyhedra -------------------------------------------
    /// Polygon-list context of the editor's geometry queries.
    static constexpr std::int32_t EditorPolyContext = 4;
    /// Writes the selection to the prefab file fileName and replaces it in
    /// "MissionGroup" by one Prefab loading that file.
    void makeSelectionPrefab(const char* fileName);
    /// Turns every selected prefab back into a group of level objects, as
    /// one undo step "Explode Prefab".
    void explodeSelectedPrefab();
    /// A new registered object of the polyhedral class className shaped as
    /// the provider's geometry, or null (with an error line).
    SceneObject* createPolyhedralObject(const char* className, SceneObject* geometryProvider);
    /// A new registered ConvexShape with one surface per face of the
    /// polyhedral object, or null (with an error line).
    ConvexShape* createConvexShapeFrom(SceneObject* polyObject);

    // ---- Export ----------------------------------------------------------
    /// Writes the geometry of the selected scene objects as one COLLADA file.
    void colladaExportObjectList(const String& path);

    // ---- Settings --------------------------------------------------------
    bool mGridSnap = false;
    bool mDropAtBounds = false;
    float mDropBelowCameraOffset = 15.0f;
    float mDropAtScreenCenterScalar = 1.0f;
    float mDropAtScreenCenterMax = 100.0f;
    std::int32_t mDropType = DropAtScreenCenter;
    ColorI mPopupBackgroundColor{100, 100, 100, 255};
    ColorI mPopupTextColor{255, 255, 0, 255};
    ColorI mObjectTextColor{255, 255, 255, 255};
    ColorI mSelectionBoxColor{255, 255, 0, 100};
    ColorI mObjSelectColor{255, 0, 0, 200};
    ColorI mObjMouseOverSelectColor{0, 0, 255, 255};
    ColorI mObjMouseOverColor{0, 255, 0, 255};
    ColorI mDragRectColor{255, 255, 0, 255};
    ColorI mFaceSelectColor{0, 0, 100, 100};
    bool mBoundingBoxCollision = true;
    bool mObjectMeshCollision = true;
    bool mSelectionLocked = false;
    bool mObjectsUseBoxCenter = true;
    InternedString mObjTextFormat;
    bool mRenderPopupBackground = true;
    bool mShowMousePopupInfo = true;
    bool mRenderObjText = true;
    bool mRenderObjHandle = true;
    bool mRenderSelectionBox = true;
    InternedString mSelectHandle;
    InternedString mDefaultHandle;
    InternedString mLockedHandle;
    bool mFadeIcons = true;
    float mFadeIconsDist = 8.0f;
    bool mIsDirty = false;
    bool mStickToGround = false;
    bool mToggleIgnoreList = false;

    bool mSoftSnap = false;
    float mSoftSnapSize = 2.0f;
    std::int32_t mSoftSnapAlignment = AlignNone;
    bool mSoftSnapSizeByBounds = false;
    float mSoftSnapBackfaceTolerance = 0.5f;
    bool mSoftSnapRender = true;
    bool mSoftSnapRenderTriangle = false;
    bool mSoftSnapDebugRender = false;
    std::int32_t mTerrainSnapAlignment = AlignNone;
    bool mTerrainSnapped = false;

    // ---- Mouse -----------------------------------------------------------
    /// A container query's visitor: appends the object to the
    /// std::vector<SimObjectPtr<SceneObject>> that key points to.
    static void collectInto(SceneObject* object, void* key);
    /// One icon drawn in the last frame; picking reads them back. The
    /// object is held by id: a callback may delete it before the next pick.
    struct IconRecord
    {
        SimObjectId objectId = 0;
        float depth = 0.0f;
        RectI rect;
        std::int32_t alpha = 255;
    };

    void on3DMouseMove(const Editor3DMouseEvent& event) override;
    void on3DMouseDown(const Editor3DMouseEvent& event) override;
    void on3DMouseDragged(const Editor3DMouseEvent& event) override;
    /// No GUI cursor: the platform cursor of the editor's kind.
    void query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent&) override
    {
        queryPlatformCursor(cursor, visible, mCursorKind);
    }
    void on3DMouseUp(const Editor3DMouseEvent& event) override;

    /// The object under the cursor: an icon of the last frame, else the
    /// nearest object box, else the nearest rendered surface; children of a
    /// prefab give the prefab. Selectability is the caller's test.
    SceneObject* pickObject(const Editor3DMouseEvent& event);
    /// A scene object that may be selected and whose class is not ignored.
    bool isSelectable(SimObject* object);
    /// Fills the drag selection with the objects behind dragRect.
    void collectRubberBand();

    SceneObject* getHitObject() const { return mHitObject.getPointer(); }
    SceneObject* getPossibleHitObject() const { return mPossibleHitObject.getPointer(); }
    bool isRubberBandActive() const { return mDragRectActive; }
    bool isMouseDown() const { return mMouseDown; }
    bool isGizmoGrabbed() const { return mGizmoGrabbed; }
    const RectI& getDragRect() const { return mDragRect; }
    const Editor3DMouseEvent& getLastMouseEvent() const { return mLastMouseEvent; }
    const std::vector<IconRecord>& getIconList() const { return mIconList; }
    std::int32_t getCursorKind() const { return mCursorKind; }

    // ---- Drawing ---------------------------------------------------------
    /// Heard with the editor at the start of every renderScene.
    static Signal<void(WorldEditor*)>& renderSignal();
    void renderScene(const RectI& updateRect) override;
    /// The caption of an object: the template with its "$token$" parts
    /// replaced; at most 1,023 characters, token names over 79 dropped.
    static std::string expandObjectText(SimObject* object, const char* textFormat);
    void renderPaths(SimObject* object);
    void renderSplinePath(SimPath::Path* path);
    void renderObjectBox(SceneObject* object);
    void renderSelectionBounds(WorldEditorSelection* selection);
    void renderObjectIcon(SceneObject* object, const Point3F& screen, const Point3F& world);
    void renderMousePopupInfo();

    // ---- Soft snap -------------------------------------------------------
    /// Puts the dragged selection onto the nearest level surface around the
    /// drag point, when the modifiers and softSnap ask for it.
    void softSnapStep(WorldEditorSelection* selection, std::uint8_t modifier, const Point3F& dragPoint);
    /// The rotation an alignment adds to a surface orientation.
    static MatrixF alignmentRotation(std::int32_t alignment);
    /// The snap box and triangle of the latest drag event.
    void renderSoftSnap();
    /// The search's triangles and the arrow to the snapped point.
    void renderSoftSnapDebug();

    bool mSoftSnapIsSnapping = false;
    bool mSoftSnapIsSnapped = false;
    Box3F mSoftSnapBounds;
    Box3F mSoftSnapPreBounds;
    Point3F mSoftSnapTriangle[3];
    Point3F mSoftSnapDebugPoint{0.0f, 0.0f, 0.0f};
    Point3F mSoftSnapDebugSnapTriangle[3];
    struct SnapTriangle
    {
        Point3F p[3];
    };
    std::vector<SnapTriangle> mSoftSnapDebugTriangles;

private:
    // Mouse state.
    SimObjectPtr<SceneObject> mHitObject;
    SimObjectPtr<SceneObject> mPossibleHitObject;
    RectI mDragRect{0, 0, 0, 0};
    Point2I mDragStart{0, 0};
    Editor3DMouseEvent mLastMouseEvent;
    Editor3DMouseEvent mMouseDownEvent;
    std::vector<IconRecord> mIconList;
    std::int32_t mCursorKind = 0;
    bool mMouseDown = false;
    bool mMouseDragged = false;
    bool mDragRectActive = false;
    bool mPossibleHit = false;
    bool mGizmoGrabbed = false;
    bool mDuplicated = false;
    bool mGridSnapInverted = false;
    /// Inverts gridSnap and the gizmo's grid snapping together.
    void invertGridSnap();
    /// Suspends the local control object's collision for its scope.
    class ControlObjectSuspension
    {
    public:
        explicit ControlObjectSuspension(bool active = true);
        ~ControlObjectSuspension();
        ControlObjectSuspension(const ControlObjectSuspension&) = delete;
        ControlObjectSuspension& operator=(const ControlObjectSuspension&) = delete;

    private:
        SimObjectPtr<SceneObject> mObject;
    };

    // Drawing state.
    ViewFrustum mRenderFrustum;
    GFXStateBlockRef mSelectionBoundsBlock;
    GFXStateBlockRef mObjectBracketsBlock;
    GFXStateBlockRef mSplineBlock;

protected:
    /// Raises method on target with the texts after it.
    static void raise(SimObject* target, const char* method, const char* arg = nullptr,
                      const char* arg2 = nullptr);
    void raiseWithId(const char* method, SimObject* object);
    /// The point a drop places: the bottom centre when dropAtBounds allows, else the reference.
    Point3F dropReference(WorldEditorSelection& selection, bool useBottom);
    float gridStep() const { return mGridSnap ? mGridSize : 0.0f; }

private:
    static bool setObjectsUseBoxCenter(void* object, const char* index, const char* data);
    /// A selected object was deleted (the undo of its making, or another
    /// editor): the script hears of it as of an object unselected, once
    /// the deletion is over.
    void onSelectionMemberDeleted(WorldEditorSelection* selection, SimObjectId id);

    SimObjectPtr<WorldEditorSelection> mSelected;
    SimObjectPtr<WorldEditorSelection> mDragSelection;
    std::vector<std::unique_ptr<SimObjectMemento>> mCopyBuffer;
    std::vector<ClassEntry> mClassInfo;
    ClassEntry mDefaultClassEntry;
    SimObjectId mRedirectID = 0;
};

const EngineTypeInfo& engineEnumType(WorldEditor::DropType);
const EngineTypeInfo& engineEnumType(WorldEditor::AlignmentType);
extern std::int32_t TypeWorldEditorDropType;
extern std::int32_t TypeWorldEditorAlignmentType;
extern std::int32_t TypeWorldEditorRef;

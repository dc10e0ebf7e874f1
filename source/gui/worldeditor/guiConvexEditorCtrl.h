// GuiConvexEditorCtrl: the level editor's sketch tool, an editor view in
// which convex shapes are made by dragging out boxes (Alt held) and then
// reshaped face by face through the gizmo: moving, rotating or scaling a
// whole shape changes its transform, doing so to a face changes that face's
// plane. Shift while dragging duplicates a shape or extrudes a new one from
// a face, Ctrl in rotation splits a new face off. Every change goes to
// "EUndoManager"; an edit that leaves an invalid shape is rolled back to the
// shape's last valid surfaces.
//
// Contract: main thread only. The editor works on the server shapes and
// mirrors every change to their client copies; its shape references are
// weak, so a deleted shape simply leaves the selection.
#pragma once

#include <cstdint>
#include <memory>

#include "console/sim/simObject.h"
#include "core/util/tVector.h"
#include "gui/worldeditor/convexEditorTools.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "gui/worldeditor/gizmoProfile.h"
#include "qnr/level/convexShapeGeometry.h"

class ConvexShape;
class UndoManager;

class GuiConvexEditorCtrl : public EditTSCtrl
{
    using Parent = EditTSCtrl;

public:
    static ConcreteClassRep<GuiConvexEditorCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    /// "materialName" and "isDirty", then the editor view's fields.
    static void registerFields();
    static void consoleInit() { Parent::consoleInit(); }

    /// Kinds of submitUndo.
    enum UndoKind : std::int32_t
    {
        ModifyShape = 0,
        CreateShape = 1,
        DeleteShape = 2,
        HollowShape = 3,
    };
    /// Surfaces past this count are not saved with a level.
    static constexpr std::uint32_t MaxSavedSurfaces = 100;
    static constexpr float HollowThickness = 0.15f;

    GuiConvexEditorCtrl();
    ~GuiConvexEditorCtrl() override;

    /// Fails when the editor view does; makes the box tool.
    bool onAdd() override;
    void onRemove() override;
    void setVisible(bool visible) override;
    /// Takes the level's first convex shape as the selection.
    bool onWake() override;
    void onSleep() override;
    /// Escape and Alt+A.
    bool onKeyDown(const GuiInputEvent& event) override;
    bool onKeyUp(const GuiInputEvent&) override { return false; }
    void renderScene(const RectI& updateRect) override;

    void on3DMouseUp(const Editor3DMouseEvent& event) override;
    void on3DMouseDown(const Editor3DMouseEvent& event) override;
    void on3DMouseMove(const Editor3DMouseEvent& event) override;
    void on3DMouseDragged(const Editor3DMouseEvent& event) override;
    /// No 3D cursor; the arrow is shown.
    void query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent& event) override;
    /// The gizmo's permissions for the selection and the held modifiers.
    void resetGizmoFlags() override;

    // ---- Selection ---------------------------------------------------------------
    /// Selects the shape (none: nothing) and face (-1: the whole shape),
    /// places the gizmo and raises "onSelectionChanged".
    void selectShapeFace(ConvexShape* shape, std::int32_t face);
    void placeGizmoOnSelection();
    ConvexShape* getActiveShape() const { return activeShape.getPointer(); }
    std::int32_t getActiveFace() const { return activeFace; }
    ConvexShape* getHoverShape() const { return hoverShape.getPointer(); }
    std::int32_t getHoverFace() const { return hoverFace; }
    void clearHighlight();
    /// The convex shape and face under the event's ray; false (outputs
    /// untouched) on a miss or a shape inside a prefab.
    bool pickShapeUnderCursor(const Editor3DMouseEvent& event, ConvexShape*& shape, std::int32_t& face) const;
    /// Puts the rotation pivot where the ray meets that face's plane.
    void placePivotOnFace(ConvexShape* shape, std::int32_t face, const Editor3DMouseEvent& event);

    // ---- Shapes ------------------------------------------------------------------
    /// Rebuilds with collision and mirrors to the client copy.
    void rebuildShape(ConvexShape* shape);
    /// The client copy takes the server shape's scale, transform and
    /// surfaces and rebuilds.
    static void mirrorToClient(ConvexShape* shape);
    /// False when the tool is already active.
    bool switchTool(ConvexEditorTool* tool);
    ConvexEditorTool* getActiveTool() const { return currentTool; }
    /// Stops the active tool, if any; none is active afterwards.
    void stopActiveTool();
    void submitUndo(UndoKind kind, ConvexShape* shape);
    void submitUndo(UndoKind kind, const Vector<ConvexShape*>& shapes);
    UndoAction* getRecentUndoAction() const { return recentUndoAction.getPointer(); }

    // ---- Face and shape operations ---------------------------------------------
    /// At least one point, every point on three faces, no two planes nearly
    /// parallel, every face with a triangle.
    static bool checkShapeValid(const ConvexShape* shape);
    /// Leaves an orthonormal affine matrix alone, else rebuilds its frame.
    static void orthonormalizeSurface(MatrixF& surface);
    /// New planes for every face touching the points of face faceIndex.
    void refitTouchingPlanes(ConvexShape* shape, std::int32_t faceIndex);
    /// Moves the face's points by a world offset from the drag's start.
    void offsetFacePoints(ConvexShape* shape, std::int32_t faceIndex, const Point3F& worldOffset);
    /// Scales the face's points in its own plane; scale.z becomes 1.
    void stretchFacePoints(ConvexShape* shape, std::int32_t faceIndex, Point3F& scale);
    /// Replaces the shape by slabs thickness deep behind each face.
    void shellShape(ConvexShape* shape, float thickness);
    /// Moves the origin to the faces' centre; a shape of no area stays.
    void centreShapeOrigin(ConvexShape* shape);

    // ---- Script methods ----------------------------------------------------------
    void hollowSelection();
    void recenterSelection();
    bool hasSelection() const { return getActiveShape() != nullptr; }
    void handleDelete();
    void handleDeselect();
    void dropSelectionAtScreenCenter();
    void splitSelectedFace();

    /// The status line of this frame, as last sent to the status bar.
    const String& getStatusText() const { return mStatusText; }
    const char* getMaterialName() const { return materialName; }
    bool isDirty() const { return dirty; }
    void setDirty(bool value) { dirty = value; }
    ConvexEditorCreateTool* getBoxTool() const { return boxTool.get(); }
    std::int32_t getGizmoFlagsBackup() const { return gizmoFlagsBackup; }

private:
    /// One step of the drag's face or whole-shape edit.
    void dragShape(ConvexShape* shape, const Editor3DMouseEvent& event);
    void dragFace(ConvexShape* shape, GizmoMode mode, const Editor3DMouseEvent& event);
    /// The face's surface follows the gizmo's frame.
    void orientFaceToGizmo(ConvexShape* shape, std::int32_t faceIndex);
    /// Stores the drag's start state once, or restores it.
    void restoreDragStart(ConvexShape* shape);
    void duplicateSelection();
    void extrudeSelectedFace(const Editor3DMouseEvent& event);
    void foldSelectedFace();
    /// Puts the rollback surfaces back and rebuilds.
    void rollBack(ConvexShape* shape);
    /// The shape's transform times its scale.
    static MatrixF scaledObjectToWorld(const ConvexShape* shape);
    void updateStatusText();
    void syncWorldEditorSelection();
    void drawShapes();
    void drawFaceOutline();

    const char* materialName;
    bool dirty = false;
    std::int32_t gizmoFlagsBackup = -1;
    SimObjectPtr<ConvexShape> activeShape;
    SimObjectPtr<ConvexShape> hoverShape;
    std::int32_t activeFace = -1;
    std::int32_t hoverFace = -1;
    ConvexShapeGeometry dragStartGeometry;
    Vector<MatrixF> dragStartSurfaces;
    Vector<MatrixF> rollbackSurfaces;
    Point3F pivotDragStart{0.0f, 0.0f, 0.0f};
    bool altTranslateHeld = false;
    bool dragUndoTaken = false;
    bool dragStartStored = false;
    bool geometryDragged = false;
    bool buttonHeld = false;
    bool dragSpawned = false;
    Point3F faceOriginOffset{0.0f, 0.0f, 0.0f};
    Point3F rotationPivot{0.0f, 0.0f, 0.0f};
    bool pivotActive = false;
    bool pivotDragging = false;
    SimObjectPtr<UndoAction> recentUndoAction;
    SimObjectPtr<UndoManager> foundUndoManager;
    ConvexEditorTool* currentTool = nullptr;
    std::unique_ptr<ConvexEditorCreateTool> boxTool;
    String mStatusText;
};

extern std::int32_t TypeGuiConvexEditorCtrlRef;

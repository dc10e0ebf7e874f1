// GuiEditCtrl: edits a GUI in place. It lies over the GUI being edited (the
// content control), takes the mouse and the keyboard while active, keeps an
// ordered selection, moves, sizes, aligns, copies and deletes controls, and
// tells the editor's scripts about every change through its callbacks. It
// keeps no undo history; its scripts do.
//
// Contract: main thread only. The selection holds plain pointers, so every
// entry point first drops selected controls that were deleted meanwhile
// (raising onRemoveSelected for each). The trash group owns what the delete
// key removed; the selection set only references the selected controls.
//
// Files: guiEditCtrl.cpp (records, state, selection, script face),
// guiEditCtrl_mouse.cpp (gestures, cursor), guiEditCtrl_snap.cpp (grid,
// guides, snapping), guiEditCtrl_commands.cpp (alignment, nudge, trash,
// clipboard), guiEditCtrl_render.cpp (overlay, keys).
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/simObjectRef.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxVertexBuffer.h"
#include "gui/core/guiControl.h"

class SimSet;
class SimGroup;

class GuiEditCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiEditCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    enum MouseMode : std::int32_t
    {
        Selecting = 0,
        MovingSelection = 1,
        SizingSelection = 2,
        DragSelecting = 3,
        DragGuide = 4,
        DragClone = 5,
    };

    enum SizingBits : std::int32_t
    {
        SizingLeft = 1,
        SizingRight = 2,
        SizingTop = 4,
        SizingBottom = 8,
    };

    GuiEditCtrl();
    ~GuiEditCtrl() override;

    bool onAdd() override;
    void onRemove() override;
    bool onWake() override;
    void onSleep() override;
    void beforeRender() override { invalidate(); }
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void chooseCursor(GuiCursor*& cursor, bool& showCursor, const GuiInputEvent& lastEvent) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent& event) override;
    bool onKeyDown(const GuiInputEvent& event) override;

    // ---- Callbacks, one raising operation each, in slot order ---------------------------

    virtual void callOnHierarchyChanged();
    virtual void callOnDelete();
    virtual void callOnPreEdit(SimSet* selection);
    virtual void callOnPostEdit(SimSet* selection);
    virtual void callOnClearSelected();
    virtual void callOnSelect(GuiControl* control);
    virtual void callOnAddSelected(GuiControl* control);
    virtual void callOnRemoveSelected(GuiControl* control);
    virtual void callOnPreSelectionNudged(SimSet* selection);
    virtual void callOnPostSelectionNudged(SimSet* selection);
    virtual void callOnSelectionMoved(GuiControl* control);
    virtual void callOnSelectionCloned(SimSet* selection);
    virtual void callOnTrashSelection(SimSet* selection);
    virtual void callOnAddNewCtrl(GuiControl* control);
    virtual void callOnAddNewCtrlSet(SimSet* selection);
    virtual void callOnSelectionResized(GuiControl* control);
    virtual void callOnFitIntoParent(bool width, bool height);
    virtual void callOnMouseModeChange();
    virtual void callOnControlInspectPreApply(GuiControl* control);
    virtual void callOnControlInspectPostApply(GuiControl* control);

    // ---- Content, add set and selection ----------------------------------------------

    GuiControl* getContentControl() const { return mContentControl.getPointer(); }
    void setContentControl(GuiControl* control);
    /// The add set, which becomes the content control when it was never set
    /// or was deleted; null without a content control.
    GuiControl* getCurrentAddSet();
    void setCurrentAddSet(GuiControl* control, bool clearSelection = true);
    void addNewCtrl(GuiControl* control);
    void addSelection(GuiControl* control);
    void removeSelection(GuiControl* control);
    void clearSelection();
    void select(GuiControl* control);
    void selectAll();
    void selectParents(bool addToSelection);
    void selectChildren(bool addToSelection);
    void setEditMode(bool active);
    bool isSelected(const GuiControl* control) const;
    /// The selected controls, in the order they joined; deleted ones dropped.
    const std::vector<GuiControl*>& getSelected();
    /// The selection set, refilled with the selection in order.
    SimSet* refreshSelectionSet();
    SimGroup* getTrash() const { return mTrash; }
    /// The union of the selected controls' rectangles in content coordinates;
    /// the empty rectangle at (0, 0) without a selection.
    RectI getSelectionBounds();
    /// The same in canvas coordinates; (0, 0, 0, 0) without a selection.
    RectI getSelectionGlobalBounds();
    bool selectionHasSelectedAncestor(const GuiControl* control) const;

    MouseMode getMouseMode() const { return mMouseMode; }
    void setMouseMode(MouseMode mode);
    static const char* mouseModeName(std::int32_t mode);

    // ---- Grid, guides and snapping (guiEditCtrl_snap.cpp) ----------------------------

    void setSnapToGrid(std::uint32_t gridSize);
    const Point2I& getGridSize() const { return mGridSize; }
    void readGuides(GuiControl* control, std::int32_t axis);
    void writeGuides(GuiControl* control, std::int32_t axis);
    void clearGuides(std::int32_t axis);
    std::vector<std::uint32_t>& guides(std::int32_t axis) { return mGuides[axis]; }
    /// The index of the first guide of axis within tolerance of the canvas
    /// point, -1 when none.
    std::int32_t findGuide(std::int32_t axis, const Point2I& canvasPoint, std::int32_t tolerance) const;
    /// Rounds delta to the grid and pulls it onto nearby lines; nothing
    /// without a selection.
    void doSnapping(const GuiInputEvent& event, const RectI& bounds, Point2I& delta);
    bool isSnapped(std::int32_t axis) const { return mSnapped[axis]; }
    std::int32_t getSnapOffset(std::int32_t axis) const { return mSnapOffset[axis]; }
    std::int32_t getSnapAlignment(std::int32_t axis) const { return mSnapAlignment[axis]; }
    /// Starts dragging guide index of axis (the ruler's press).
    void beginGuideDrag(std::int32_t axis, std::int32_t index);

    // ---- Commands (guiEditCtrl_commands.cpp) ------------------------------------------

    void justify(std::int32_t mode);
    void moveSelection(const Point2I& delta);
    void fitIntoParents(bool width, bool height);
    void bringToFront();
    void pushToBack();
    void deleteSelection();
    /// fileName null: the clipboard.
    void saveSelection(const char* fileName);
    void loadSelection(const char* fileName);

    // ---- Drawing (guiEditCtrl_render.cpp) ---------------------------------------------

    void drawNuts(const RectI& box, const ColorI& outline, const ColorI& fill);
    void drawNut(const Point2I& at, const ColorI& outline, const ColorI& fill);

protected:
    // ---- Gestures (guiEditCtrl_mouse.cpp) --------------------------------------------

    /// The content control and the resolved add set a drag or release works
    /// on; false (nothing to do) while inactive or without either.
    bool gestureTargets(GuiControl*& content, GuiControl*& addSet);
    void startDragMove(const Point2I& canvasPoint);
    void startDragRectangle(const Point2I& canvasPoint);
    void startDragClone(const Point2I& canvasPoint);
    void cloneSelection();
    void moveSelectionBy(const Point2I& delta, bool announce);
    void resizeSelection(const Point2I& delta);
    void moveSelectionInto(GuiControl* container);
    void setSelectionHittable(bool hittable);
    static std::int32_t getSizingHitKnobs(const Point2I& point, const RectI& box);
    Point2I toEditorCoord(const Point2I& canvasPoint) const { return canvasPoint - getGlobalPosition(); }
    RectI editorRectOf(GuiControl* control) const;

    // ---- Snapping steps (guiEditCtrl_snap.cpp) ----------------------------------------

    void registerSnap(std::int32_t axis, const Point2I& mousePoint, const Point2I& point,
                      std::int32_t alignment, GuiControl* control);
    void snapToGuidesStep(const GuiInputEvent& event, const RectI& bounds, const Point2I& delta);
    void snapToControlsStep(const GuiInputEvent& event, const RectI& bounds, const Point2I& delta);
    void snapToControlsOnAxis(std::int32_t axis, const Point2I& mousePoint, const RectI& nearRegion,
                              const RectI& centreRegion, const RectI& farRegion);

    /// Drops selected controls that were deleted or left the content's tree.
    void pruneSelection();

    bool mDrawBorderLines = true;
    bool mDrawGuides = true;
    bool mFullBoxSelection = false;
    std::vector<GuiControl*> mSelectedControls;
    /// Weak twins of mSelectedControls, so that a deleted one is noticed.
    std::vector<WeakRefPtr<GuiControl>> mSelectedRefs;
    WeakRefPtr<GuiControl> mCurrentAddSet;
    WeakRefPtr<GuiControl> mContentControl;
    Point2I mLastMousePos{0, 0};
    Point2I mLastDragPos{0, 0};
    Point2I mSelectionAnchor{0, 0};
    Point2I mGridSize{0, 0};
    Point2I mDragBeginPoint{-1, -1};
    std::vector<Point2I> mDragBeginPositions;
    bool mDragAddSelection = false;
    bool mDragMoveAnnounced = false;
    bool mSnapToGuides = true;
    bool mDragGuide[2] = {false, false};
    std::int32_t mDragGuideIndex[2] = {0, 0};
    std::vector<std::uint32_t> mGuides[2];
    bool mSnapToControls = true;
    bool mSnapToCanvas = true;
    bool mSnapToEdges = true;
    bool mSnapToCenters = true;
    std::int32_t mSnapSensitivity = 2;
    bool mSnapped[2] = {false, false};
    std::int32_t mSnapOffset[2] = {0, 0};
    std::vector<GuiControl*> mSnapHits[2];
    std::int32_t mSnapAlignment[2] = {0, 0};
    WeakRefPtr<GuiControl> mSnapTarget[2];
    SimGroup* mTrash = nullptr;
    SimSet* mSelectionSet = nullptr;
    GFXVertexBufferRef mGridPoints;
    std::uint32_t mGridPointCount = 0;
    /// Where the dots were laid out: rebuilt when any of these changes.
    Point2I mGridPointsOrigin{0, 0};
    Point2I mGridPointsSpacing{0, 0};
    GFXStateBlockRef mGridStateBlock;
    MouseMode mMouseMode = Selecting;
    std::int32_t mSizingMode = 0;
};

extern std::int32_t TypeGuiEditCtrlRef;

// The convex shape editor's companions: the tool interface that takes over
// the editor's mouse while a shape is being made, the box creation tool
// (press, drag the base, release, move for the height, click), which also
// builds slabs extruded from a face, and the undo step that swaps a shape's
// surfaces, transform and scale.
//
// Contract: main thread only. Tools belong to their editor and live as long
// as it. An undo step names its shape by id and its editor weakly: either may
// be gone when it runs, and then it does nothing (or skips the editor).
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/util/tVector.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint3.h"
#include "math/mRect.h"
#include "util/undo.h"

class ConvexShape;
class GuiConvexEditorCtrl;

class ConvexEditorTool
{
public:
    enum EventResult : std::int32_t
    {
        /// The editor handles the event itself.
        Ignored = 0,
        Consumed = 1,
        /// On a release: the editor stops the tool and has none active.
        Finished = 2,
        /// The tool gave up; it stays active.
        Aborted = 3,
    };

    explicit ConvexEditorTool(GuiConvexEditorCtrl* editor) : mEditor(editor) {}
    virtual ~ConvexEditorTool() = default;
    ConvexEditorTool(const ConvexEditorTool&) = delete;
    ConvexEditorTool& operator=(const ConvexEditorTool&) = delete;

    virtual void toolStarted(ConvexEditorTool*) {}
    virtual void toolStopped(ConvexEditorTool*) {}
    virtual EventResult on3DMouseDown(const Editor3DMouseEvent&) { return Ignored; }
    virtual EventResult on3DMouseUp(const Editor3DMouseEvent&) { return Ignored; }
    virtual EventResult on3DMouseMove(const Editor3DMouseEvent&) { return Ignored; }
    virtual EventResult on3DMouseDragged(const Editor3DMouseEvent&) { return Ignored; }
    /// In the editor's 3D pass, before its own shapes.
    virtual void drawInScene(const RectI&) {}
    /// In the editor's 2D pass.
    virtual void drawOverlay() {}

protected:
    GuiConvexEditorCtrl* mEditor;
};

class ConvexEditorCreateTool : public ConvexEditorTool
{
    using Parent = ConvexEditorTool;

public:
    /// Creation stages of `phase`.
    static constexpr std::int32_t PhaseBase = -1;
    static constexpr std::int32_t PhaseHeight = 0;
    /// The smallest side of a new box.
    static constexpr float MinimumSize = 0.1f;

    explicit ConvexEditorCreateTool(GuiConvexEditorCtrl* editor) : Parent(editor) {}
    /// An unfinished shape goes with the tool.
    ~ConvexEditorCreateTool() override;

    void toolStarted(ConvexEditorTool* previous) override;
    /// Destroys an unfinished shape and releases the mouse.
    void toolStopped(ConvexEditorTool* next) override;
    /// Starts a box at the pressed point (on a convex face, the ground or in
    /// the air 100 along the ray); always Consumed.
    EventResult on3DMouseDown(const Editor3DMouseEvent& event) override;
    /// Ends the base, or finishes the box: Finished, or Aborted (the shape
    /// stays in the level) without "EUndoManager".
    EventResult on3DMouseUp(const Editor3DMouseEvent& event) override;
    /// The height while the base is done.
    EventResult on3DMouseMove(const Editor3DMouseEvent& event) override;
    /// The base rectangle from the pressed point to the cursor.
    EventResult on3DMouseDragged(const Editor3DMouseEvent& event) override;

    /// A new registered shape of zero depth on face faceIndex of shape
    /// (surface 0 its outer cap, 1 the inner one, then one per face edge),
    /// added to "missionGroup"; null when there is no such face.
    ConvexShape* buildSlabOnFace(ConvexShape* shape, std::int32_t faceIndex);

    std::int32_t getPhase() const { return phase; }
    ConvexShape* getShapeInProgress() const { return shapeInProgress.getPointer(); }
    const Point3F& getBoxSize() const { return boxSize; }

private:
    /// The shape's transform keeps its rotation and moves its origin to at.
    void placeShapeAt(ConvexShape* shape, const Point3F& at);
    /// Where the event's ray meets dragPlane, in boxFrame's space; false
    /// on a miss.
    bool dragPlaneHitInFrame(const Editor3DMouseEvent& event, Point3F& local) const;
    /// Resizes the shape's planes to boxSize and rebuilds it.
    void applyBoxSize(ConvexShape* shape);

    std::int32_t phase = PhaseBase;
    SimObjectPtr<ConvexShape> shapeInProgress;
    Plane3F dragPlane;
    MatrixF boxFrame{true};
    Point3F boxSize{MinimumSize, MinimumSize, MinimumSize};
};

/// One shape's surfaces, transform and scale; undo and redo both swap them
/// with the shape's present ones.
class GuiConvexEditorUndoAction : public UndoAction
{
    using Parent = UndoAction;

public:
    GuiConvexEditorUndoAction(GuiConvexEditorCtrl* editor, ConvexShape* shape);

    void undo() override { swap(); }
    void redo() override { swap(); }

    SimObjectId getShapeId() const { return shapeId; }
    const Vector<MatrixF>& getStoredSurfaces() const { return storedSurfaces; }

private:
    void swap();

    SimObjectPtr<GuiConvexEditorCtrl> ownerEditor;
    SimObjectId shapeId = 0;
    Vector<MatrixF> storedSurfaces;
    MatrixF storedTransform{true};
    Point3F storedScale{1.0f, 1.0f, 1.0f};
};

/// Where a segment from start to end crosses the plane; false when it runs
/// parallel (within 1e-6) or crosses outside the segment.
bool convexEditorSegmentHitsPlane(const Plane3F& plane, const Point3F& start, const Point3F& end,
                                  Point3F& hit);

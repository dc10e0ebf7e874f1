// The convex shape editor's frame: keeping the world editor's selection on
// the selected shape, the status line, and drawing the shapes, the selected
// face's outline and the gizmo.
#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTransformSaver.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/guiConvexEditorCtrl.h"
#include "gui/worldeditor/worldEditor.h"
#include "gui/worldeditor/worldEditorSelection.h"
#include "qnr/level/convexShape.h"

namespace
{
// Each frame, renderScene first brings the world editor's selection and the status line in step
// with the active shape, then draws. The current tool draws in the scene ahead of the shapes, and
// its overlay comes after the selected face's outline. The gizmo is drawn last, once the clip
// rectangle has been put back. The selection, hover and drag state is read from the control's
// members, and activeFace or hoverFace of -1 means that no face is chosen.
const ColorI kConvexFaceColor(255, 50, 255, 255);
const ColorI kConvexFaceShapeColor(255, 255, 255, 100);
const ColorI kConvexShapeColor(255, 255, 255, 255);
constexpr float kConvexOutlineWidth = 3.0f;

/// Calls method of object with one text argument.
void convexCallStatusMethod(SimObject* object, const char* method, const char* text)
{
    // The argument layout is method name, object id, then the text, hence the count of 3.
    const char* argv[] = {method, object->getIdString(), text};
    (void)Con::executeTexts(object, 3, argv);
}

// Flattens values strictly inside 1e-4 of zero, so a drift of -0.00005 is shown as 0.00 and not as
// -0.00.
float convexStatusComponent(float value)
{
    return value > -1e-4f && value < 1e-4f ? 0.0f : value;
}
} // namespace

// Makes the active shape the one selected object of the world editor, or empties the selection
// when no shape is active.
void GuiConvexEditorCtrl::syncWorldEditorSelection()
{
    auto* worldEditor = dynamic_cast<WorldEditor*>(Sim::lookupObject("EWorldEditor"));
    WorldEditorSelection* selection = worldEditor ? worldEditor->getActiveSelection() : nullptr;
    if (!selection)
        return;
    ConvexShape* shape = getActiveShape();
    if (!shape)
    {
        if (selection->size() != 0)
            worldEditor->clearSelection();
        return;
    }
    // Compared first because this runs every frame: clearing and selecting again happens only when
    // the selection really differs.
    if (selection->size() != 1 || selection->at(0) != shape)
    {
        worldEditor->clearSelection();
        worldEditor->selectObject(shape);
    }
}

// Picks the text in order: the running drag's delta, the hint for creating a shape, or the help
// for the mode and the face or shape selected. The surface warning comes last and replaces
// whichever was chosen.
void GuiConvexEditorCtrl::updateStatusText()
{
    ConvexShape* shape = getActiveShape();
    Gizmo* gizmo = getGizmo();
    GizmoProfile* profile = getGizmoProfile();
    const GizmoMode mode = profile ? profile->mode : NoneMode;
    const bool faceSelected = activeFace != -1;
    char text[256] = "Sketch Tool.";
    if (buttonHeld && gizmo && shape && gizmo->getSelection() != Gizmo::None)
    {
        // Past this test profile is not null, since mode falls back to NoneMode without one. A
        // drag in NoneMode keeps the default text.
        if (mode != NoneMode)
        {
            Point3F delta = gizmo->scaleOffset;
            const char* what = "scale";
            if (mode == RotateMode && pivotDragging)
            {
                delta = gizmo->position - pivotDragStart;
                what = "position";
            }
            else if (mode == RotateMode)
            {
                delta = gizmo->currentRotation;
                what = "angle";
            }
            else if (mode == MoveMode)
            {
                delta = gizmo->totalOffset;
                what = "position";
            }
            // A world delta means little to a user working along the object's axes, so it is
            // turned first by the shape's transform and then, for a face being moved, by the
            // inverse of that face's frame. Scale offsets are left as they are.
            if (profile->alignment == Object && mode != ScaleMode)
            {
                shape->getWorldTransform().mulV(delta);
                if (faceSelected && mode != RotateMode && std::uint32_t(activeFace) < shape->surfaces.size())
                {
                    // A copy, because scaling and inverting it must not touch the shape's own
                    // surface.
                    MatrixF faceFrame = shape->surfaces[std::uint32_t(activeFace)];
                    faceFrame.scale(shape->getScale());
                    faceFrame.inverse();
                    faceFrame.mulV(delta);
                }
            }
            delta.set(convexStatusComponent(delta.x), convexStatusComponent(delta.y),
                      convexStatusComponent(delta.z));
            // Rotations arrive in radians and are shown in degrees: 1.5708 becomes 90.00. A pivot
            // drag is a distance, so it stays unconverted.
            if (mode == RotateMode && !pivotDragging)
                delta *= 180.0f / 3.1415927f;
            std::snprintf(text, sizeof(text), "Delta %s ( x: %4.2f, y: %4.2f, z: %4.2f ).", what,
                          double(delta.x), double(delta.y), double(delta.z));
        }
    }
    else if (!shape)
        std::snprintf(text, sizeof(text), "%s",
                      "Sketch Tool.  ALT + Click-Drag to create a new ConvexShape.");
    else
    {
        const char* help = "Sketch Tool.";
        if (!faceSelected)
            help = mode == MoveMode     ? "Move selection.  SHIFT while dragging duplicates objects."
                   : mode == RotateMode ? "Rotate selection."
                   : mode == ScaleMode  ? "Scale selection."
                                        : "Sketch Tool.";
        else
            help = mode == MoveMode
                       ? "Move face.  SHIFT while beginning a drag EXTRUDES a new convex. Press CTRL "
                         "for alternate translation mode."
                   : mode == RotateMode ? "Rotate face.  Gizmo/Pivot is draggable. CTRL while dragging "
                                          "splits/folds a new face. SHIFT "
                                          "while dragging extrudes a new convex."
                   : mode == ScaleMode  ? "Scale face."
                                        : "Sketch Tool.";
        std::snprintf(text, sizeof(text), "%s", help);
    }
    // Exactly MaxSavedSurfaces surfaces raise no warning; one more does. The text spells out the
    // limit as 100, so the two must change together.
    if (shape && shape->surfaces.size() > MaxSavedSurfaces)
        std::snprintf(
            text, sizeof(text), "%s",
            "WARNING: Reduce the number of surfaces on the selected ConvexShape, only the first 100 will "
            "be saved!");
    // Stored before the status bar is looked up, so the control has its text even when there is no
    // bar.
    mStatusText = text;
    if (SimObject* bar = Sim::lookupObject("EditorGuiStatusBar"))
    {
        convexCallStatusMethod(bar, "setInfo", text);
        convexCallStatusMethod(bar, "setSelectionObjectsByCount", shape ? "1" : "0");
    }
}

// A whole-shape selection gets box corners, a face selection gets faint edges of the shape. While
// geometryDragged is set the active shape gets neither, but another hovered shape is still drawn.
void GuiConvexEditorCtrl::drawShapes()
{
    ConvexShape* shape = getActiveShape();
    ConvexShape* hover = getHoverShape();
    Gizmo* gizmo = getGizmo();
    GFXDevice* device = GFXDevice::get();
    if (shape && !geometryDragged)
    {
        if (activeFace == -1)
        {
            if (device)
            {
                GFXStateBlockSpec spec;
                spec.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
                spec.zDefined = true;
                spec.zEnable = true;
                spec.zWriteEnable = true;
                const Box3F& box = shape->getObjBox();
                Point3F size = box.maxExtents - box.minExtents;
                const Point3F scale = shape->getScale();
                // The object box is unscaled: an extent of -1 to 1 with scale 2 gives a size of 4.
                size.set(size.x * scale.x, size.y * scale.y, size.z * scale.z);
                Point3F centre;
                // The box need not be centred on the object's origin, so its middle is taken
                // through the scaled transform.
                scaledObjectToWorld(shape).mulP((box.minExtents + box.maxExtents) * 0.5f, centre);
                device->getDrawHelper()->drawBoxCorners(spec, size, centre, shape->getTransform(),
                                                        kConvexShapeColor);
            }
        }
        else
            shape->drawFaceEdges(-1, kConvexFaceShapeColor);
        // The active face is left out because drawFaceOutline draws it, and nothing is highlighted
        // while the mouse is on a gizmo part.
        if (hover == shape && hoverFace != -1 && hoverFace != activeFace &&
            (!gizmo || gizmo->getSelection() == Gizmo::None))
        {
            // hoverFace is a surface index while drawFaceEdges takes an index into geometry.faces,
            // so it is translated here; the last matching face wins. With no match the call is
            // skipped, because -1 is the value passed for the whole shape.
            std::int32_t faceIndex = -1;
            for (std::uint32_t i = 0; i < shape->geometry.faces.size(); ++i)
                if (shape->geometry.faces[i].surfaceIndex == hoverFace)
                    faceIndex = std::int32_t(i);
            if (faceIndex != -1)
                shape->drawFaceEdges(faceIndex, kConvexFaceColor);
        }
    }
    if (hover && hover != shape)
        hover->drawFaceEdges(-1, kConvexShapeColor);
}

// Takes the outline in the shape's space and converts the local points in place before drawing
// them as lines.
void GuiConvexEditorCtrl::drawFaceOutline()
{
    ConvexShape* shape = getActiveShape();
    if (!shape || activeFace == -1)
        return;
    Vector<Point3F> outline;
    shape->getSurfaceOutline(activeFace, outline);
    const MatrixF objectToWorld = scaledObjectToWorld(shape);
    for (Point3F& point : outline)
        objectToWorld.mulP(point);
    drawLineList(outline, kConvexFaceColor, kConvexOutlineWidth);
}

void GuiConvexEditorCtrl::renderScene(const RectI& updateRect)
{
    syncWorldEditorSelection();
    updateStatusText();
    if (currentTool)
        currentTool->drawInScene(updateRect);
    drawShapes();

    Gizmo* gizmo = getGizmo();
    GizmoProfile* profile = getGizmoProfile();
    // The moved pivot belongs to rotate mode only. On leaving that mode the gizmo returns to the
    // selection, before anything below draws it.
    if (profile && profile->mode != RotateMode && pivotActive)
    {
        pivotActive = false;
        placeGizmoOnSelection();
    }
    // The gizmo is hidden while one of its parts is being dragged, except when the drag moves the
    // pivot itself.
    bool showGizmo = getActiveShape() != nullptr;
    if (showGizmo && buttonHeld && gizmo && gizmo->getSelection() != Gizmo::None)
        showGizmo = pivotDragging;

    GFXDevice* device = GFXDevice::get();
    if (device)
    {
        // Restores the device's transforms when the block ends; the clip rectangle is saved and
        // restored by hand.
        GFXTransformSaver saver;
        const RectI savedClip = device->getClipRect();
        device->setClipRect(updateRect);
        drawFaceOutline();
        if (gizmo && showGizmo && profile && profile->mode != NoneMode)
            gizmo->renderText(mSavedViewport, mSavedWorldMatrix, mSavedProjection);
        if (currentTool)
            currentTool->drawOverlay();
        device->setClipRect(savedClip);
    }
    if (gizmo && showGizmo)
        gizmo->render(mLastCameraQuery.cameraMatrix, mLastCameraQuery.fov);
}

// Gizmo: the on-screen handles with which the level editors move, rotate
// and scale a selection. It knows nothing of scene objects: each frame the
// editor places it on the selection, forwards the view's 3D mouse events,
// and after every drag step reads back the new object transform and the
// position, rotation or scale change of the step. Its settings come from
// its GizmoProfile on every call.
//
// Contract: main thread only. Hit tests and drags use the camera state that
// the last render cached; before the first render nothing can be picked.
#pragma once

#include <cstdint>

#include "gfx/gfxStateBlock.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "gui/worldeditor/gizmoProfile.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint2.h"
#include "math/mRect.h"

class Gizmo : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<Gizmo> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// Handle ids of `selection`.
    enum Handle : std::int32_t
    {
        None = -1,
        AxisX = 0,
        AxisY = 1,
        AxisZ = 2,
        PlaneXY = 3,
        PlaneXZ = 4,
        PlaneYZ = 5,
        Centroid = 6,
    };

    /// Fails without a profile; takes over the profile's mode and alignment.
    bool onAdd() override;

    void setProfile(GizmoProfile* newProfile) { profile = newProfile; }
    GizmoProfile* getProfile() const { return profile.getPointer(); }

    /// Places the handles on the selection; ignored during a drag.
    void placeAt(const MatrixF& objectMat, const Point3F& pos, const Point3F& objScale);
    /// Caches the camera state that hit tests and drags use (the device's
    /// matrices and viewport and the given camera), updates the state and
    /// the enabled handles for this frame, and draws the handles.
    void render(const MatrixF& cameraMat, float cameraFov);
    /// Labels the axis tips "x", "y" and "z" in the 2D pass.
    void renderText(const RectI& viewport, const MatrixF& worldMatrix, const MatrixF& projection);

    void handleMouseMove(const Editor3DMouseEvent& event);
    void handleMouseDown(const Editor3DMouseEvent& event);
    void handleMouseDrag(const Editor3DMouseEvent& event);
    void handleMouseUp(const Editor3DMouseEvent& event);

    /// -1 in the "None" mode, else the handle under the cursor or dragged.
    std::int32_t getSelection() const;
    /// "Object" in the "Scale" mode, else the profile's alignment.
    GizmoAlignment getAlignment() const;

    /// The nearest multiple of step; an exact half step rounds toward zero.
    static float snapFloat(float value, float step);

    // ---- Placement.
    WeakRefPtr<GizmoProfile> profile;
    GizmoMode mode = MoveMode;
    GizmoAlignment alignment = World;
    MatrixF transform{true};
    MatrixF objectMatrix{true};
    MatrixF objectMatrixInverse{true};
    MatrixF objectTransform{true};
    Point3F scale{1.0f, 1.0f, 1.0f};
    Point3F position{0.0f, 0.0f, 0.0f};
    Point3F axes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    float handleLength = 1.0f;

    // ---- Drag state.
    bool mouseDown = false;
    std::int32_t selection = None;
    MatrixF savedTransform{true};
    Point3F savedScale{1.0f, 1.0f, 1.0f};
    Point3F selectionLinePoint{0.0f, 0.0f, 0.0f};
    Point3F selectionLineDir{1.0f, 0.0f, 0.0f};
    Plane3F selectionPlane;
    Point3F dragStartPoint{0.0f, 0.0f, 0.0f};
    Point3F grabPoint{0.0f, 0.0f, 0.0f};
    Point3F grabTangent{0.0f, 0.0f, 0.0f};
    Editor3DMouseEvent lastEvent;

    // ---- Results of the last drag step.
    Point3F deltaPosition{0.0f, 0.0f, 0.0f};
    Point3F totalOffset{0.0f, 0.0f, 0.0f};
    Point3F deltaRotation{0.0f, 0.0f, 0.0f};
    Point3F currentRotation{0.0f, 0.0f, 0.0f};
    float currentAngle = 0.0f;
    float deltaAngle = 0.0f;
    Point3F deltaScale{0.0f, 0.0f, 0.0f};
    Point3F scaleOffset{0.0f, 0.0f, 0.0f};
    bool dirty = false;

    // ---- Enabled handles.
    bool axisEnabled[3] = {true, true, true};
    bool centerEnabled = true;

    // ---- Drawing switches and the camera cached by render.
    bool gridPlaneEnabled = true;
    bool moveGridEnabled = true;
    float moveGridSize = 20.0f;
    std::int32_t moveGridSpacing = 1;
    bool highlightCenter = false;
    bool highlightAll = false;
    MatrixF cameraTransform{true};
    Point3F cameraPosition{0.0f, 0.0f, 0.0f};
    MatrixF lastWorldMatrix{true};
    MatrixF lastProjection{true};
    RectI lastViewport{0, 0, 10, 10};
    Point2F lastWorldToScreenScale{1.0f, 1.0f};
    float lastCameraFov = 1.0f;
    bool lastCameraOrtho = false;
    /// Set by the first render: until then the camera is unknown.
    bool hasCamera = false;

    /// Mode changes, alignment switches; a mode change ends a drag.
    void updateState(bool collide);
    /// position, axes and handleLength from transform and the camera.
    void updateAxisInfo();
    /// axisEnabled and centerEnabled from the profile's mode and flags.
    void updateEnabledHandles();
    /// Sets selection to the handle under the event's cursor.
    void hitTest(const Editor3DMouseEvent& event);

private:
    /// A point of axis ring `axis` at the angle, in the gizmo's frame.
    static Point3F ringPoint(std::int32_t axis, float radius, float angle);
    /// Whether both ends lie on the viewer's side of the camera plane.
    static bool ringSegmentFacesCamera(const Plane3F& localCamera, const Point3F& a, const Point3F& b);
    /// The plane through the gizmo facing the camera, in the gizmo's frame.
    Plane3F localCameraPlane() const;

    // ---- Drawing (gizmo_render.cpp).
    void setRenderState();
    void drawAxisLines();
    void drawArrowCones();
    void drawScaleBoxes();
    void drawRotationRings();
    void drawPlaneHandles();
    void drawCenterBox();
    void drawReferencePlane();
    void drawMoveGrid();
    /// The cube of edge `edge` centred at `centre` as six fans.
    static void drawCube(float edge, const Point3F& centre, const ColorI& color);
    /// Whether the handle under the cursor involves axis i.
    bool selectionInvolvesAxis(std::int32_t i) const;

    GFXStateBlockRef mStateBlock;

    /// The world direction of each plane handle's normal: Z, Y, X.
    static std::int32_t planeNormalAxis(std::int32_t plane) { return 5 - plane; }
    Point3F rayOrigin(const Editor3DMouseEvent& event) const;
    Point3F projectToScreen(const Point3F& world) const;
    /// The candidate point of a move or scale drag.
    Point3F dragPoint(const Editor3DMouseEvent& event, bool snap);
    void dragMove(const Editor3DMouseEvent& event);
    void dragScale(const Editor3DMouseEvent& event);
    void dragRotate(const Editor3DMouseEvent& event);
};

extern std::int32_t TypeGizmoRef;

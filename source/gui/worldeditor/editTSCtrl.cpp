// The editor view's class records, camera placement and mouse navigation.
#include "gui/worldeditor/editTSCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "gfx/gfxDevice.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/worldeditor/gizmo.h"
#include "platform/input/event.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameConnection.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "terrain/terrData.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/platformWindow.h"
#include "windowmanager/platformWindowManager.h"

namespace
{
constexpr const char* kEditTSCtrlDoc = "@brief The 3D view of the editors.\n\n@internal";
} // namespace

std::int32_t TypeEditTSCtrlRef = -1;

namespace
{
SimObjectRefConsoleBaseType<EditTSCtrl> gTypeEditTSCtrlRef(&TypeEditTSCtrlRef, "TypeEditTSCtrlRef");
} // namespace

ConcreteClassRep<EditTSCtrl> EditTSCtrl::sClassRep("EditTSCtrl", "TypeEditTSCtrl", &GuiTSCtrl::sClassRep,
                                                   "Gui Editor", kEditTSCtrlDoc);

const EngineTypeInfo* EditTSCtrl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<EditTSCtrl, _Private::_ConcreteClassBase<EditTSCtrl>>>
        sType("EditTSCtrl", &EngineExportScope::root(), kEditTSCtrlDoc, GuiTSCtrl::staticGetType());
    return &*sType;
}

void EditTSCtrl::registerFields()
{
    using C = EditTSCtrl;
    beginFieldGroup("Grid");
    addTypedField("gridSize", TypeF32, fieldOffset(&C::mGridSize), nullptr);
    addTypedField("gridColor", TypeColorI, fieldOffset(&C::mGridColor), nullptr);
    addTypedField("gridOriginColor", TypeColorI, fieldOffset(&C::mGridOriginColor), nullptr);
    addTypedField("gridMinorTickColor", TypeColorI, fieldOffset(&C::mGridMinorTickColor), nullptr);
    addTypedField("renderOrthoGrid", TypeBool, fieldOffset(&C::mRenderOrthoGrid),
                  "Whether to render the grid in orthographic axial projections.");
    addTypedField("renderOrthoGridPixelBias", TypeF32, fieldOffset(&C::mRenderOrthoGridPixelBias),
                  "Grid patch pixel size below which to switch to coarser grid resolutions.");
    endFieldGroup("Grid");
    beginFieldGroup("Mission Area");
    addTypedField("renderMissionArea", TypeBool, fieldOffset(&C::mRenderMissionArea), nullptr);
    addTypedField("missionAreaFillColor", TypeColorI, fieldOffset(&C::mMissionAreaFillColor), nullptr);
    addTypedField("missionAreaFrameColor", TypeColorI, fieldOffset(&C::mMissionAreaFrameColor), nullptr);
    addTypedField("missionAreaHeightAdjust", TypeF32, fieldOffset(&C::mMissionAreaHeightAdjust),
                  "How high above and below the terrain to render the mission area bounds.");
    endFieldGroup("Mission Area");
    beginFieldGroup("BorderMovement");
    addTypedField("allowBorderMove", TypeBool, fieldOffset(&C::mAllowBorderMove), nullptr);
    addTypedField("borderMovePixelSize", TypeS32, fieldOffset(&C::mBorderMovePixelSize), nullptr);
    addTypedField("borderMoveSpeed", TypeF32, fieldOffset(&C::mBorderMoveSpeed), nullptr);
    endFieldGroup("BorderMovement");
    beginFieldGroup("Misc");
    addTypedField("consoleFrameColor", TypeColorI, fieldOffset(&C::mConsoleFrameColor), nullptr);
    addTypedField("consoleFillColor", TypeColorI, fieldOffset(&C::mConsoleFillColor), nullptr);
    addTypedField("consoleSphereLevel", TypeS32, fieldOffset(&C::mConsoleSphereLevel), nullptr);
    addTypedField("consoleCircleSegments", TypeS32, fieldOffset(&C::mConsoleCircleSegments), nullptr);
    addTypedField("consoleLineWidth", TypeS32, fieldOffset(&C::mConsoleLineWidth), nullptr);
    // onAdd refuses the control when this doesn't resolve to a GizmoProfile, so it has to be
    // assigned before the control is registered.
    addTypedField("gizmoProfile", TypeGizmoProfileRef, fieldOffset(&C::mGizmoProfile), nullptr);
    addTypedField("panEnabled", TypeBool, fieldOffset(&C::mPanEnabled), nullptr);
    endFieldGroup("Misc");
    // The parent's fields come last, which lists the editor's own groups ahead of the inherited
    // ones.
    Parent::registerFields();
}

namespace
{
// These two are shared by every editor view; registerGlobals binds them to preference variables,
// so a changed preference takes effect at the next camera query.
float gVisibleDistanceScale = 1.0f;
float gEditorCameraFov = 75.0f;

struct DisplayTypeConstant
{
    const char* name;
    std::int32_t value;
};

// The table has static storage because registerGlobals hands out the address of each value. A
// table local to that function would leave the constants pointing at dead memory.
const DisplayTypeConstant kDisplayTypeConstants[] = {
    {"$EditTsCtrl::DisplayTypeTop", EditTSCtrl::DisplayTypeTop},
    {"$EditTsCtrl::DisplayTypeBottom", EditTSCtrl::DisplayTypeBottom},
    {"$EditTsCtrl::DisplayTypeFront", EditTSCtrl::DisplayTypeFront},
    {"$EditTsCtrl::DisplayTypeBack", EditTSCtrl::DisplayTypeBack},
    {"$EditTsCtrl::DisplayTypeLeft", EditTSCtrl::DisplayTypeLeft},
    {"$EditTsCtrl::DisplayTypeRight", EditTSCtrl::DisplayTypeRight},
    {"$EditTsCtrl::DisplayTypePerspective", EditTSCtrl::DisplayTypePerspective},
    {"$EditTsCtrl::DisplayTypeIsometric", EditTSCtrl::DisplayTypeIsometric},
};
} // namespace

void EditTSCtrl::registerGlobals()
{
    Con::addVariable("$pref::WorldEditor::visibleDistanceScale", TypeF32, &gVisibleDistanceScale,
                     "Scale factor for the visible render distance.");
    Con::addVariable("$pref::WorldEditor::cameraFOV", TypeF32, &gEditorCameraFov,
                     "Field of view for editor's perspective camera, in degrees.");
    // Bound by reference on purpose: with a copy, the address passed on would be that of the loop
    // variable.
    for (const DisplayTypeConstant& constant : kDisplayTypeConstants)
        Con::addConstant(constant.name, &constant.value);
}

ConsoleMethod(EditTSCtrl, toggleGrid, void, 2, 2, "() Hides a shown tactical grid, shows a hidden one.")
{
    // The grid is reached through an optional hook, so without one installed the method does
    // nothing.
    if (EditTSCtrl::smGame.toggleGrid)
        EditTSCtrl::smGame.toggleGrid();
}

ENGINE_EXPORT_CREATE(EditTSCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(EditTSCtrl);

// One set for all views, rewritten by each successful queryCamera. It describes the view queried
// last, which need not be the one handling the current event.
MatrixF EditTSCtrl::lastCameraMatrix(true);
Point3F EditTSCtrl::lastCameraPosition(0.0f, 0.0f, 0.0f);
bool EditTSCtrl::lastCameraOrtho = false;

namespace
{
constexpr float kEditPi = 3.1415927f;
/// Raw input codes of the right and middle mouse buttons.
constexpr std::uint32_t kRightButtonCode = 257;
constexpr std::uint32_t kMiddleButtonCode = 258;

// These wrappers accept a null object and answer with a neutral value. Here that is 0, which is
// also the value of the top view.
std::int32_t exportGetDisplayType(EditTSCtrl* self)
{
    return self ? self->getDisplayType() : 0;
}

void exportSetDisplayType(EditTSCtrl* self, std::int32_t displayType)
{
    if (self)
        self->setDisplayType(displayType);
}

float exportGetOrthoFOV(EditTSCtrl* self)
{
    return self ? self->getOrthoFOV() : 0.0f;
}

void exportSetOrthoFOV(EditTSCtrl* self, float fov)
{
    if (self)
        self->setOrthoFOV(fov);
}

std::int32_t exportGetGizmo(EditTSCtrl* self)
{
    Gizmo* gizmo = self ? self->getGizmo() : nullptr;
    // Scripts get the gizmo's simulation id, with 0 standing for no gizmo.
    return gizmo ? std::int32_t(gizmo->getId()) : 0;
}

bool exportIsMiddleMouseDown(EditTSCtrl* self)
{
    return self && self->isMiddleMouseDown();
}

/// The camera's orientation columns in each axis view, and the world axis
/// along which it stands off: beyond the scene and at least 500 from the
/// control camera, on the side the sign gives.
struct AxisPlacement
{
    Point3F right;
    Point3F forward;
    Point3F up;
    std::int32_t axis;
    float side;
};

// Indexed directly by display type, so the order must stay that of the enum from Top to Right. In
// each row right x forward = up, and side points against forward: Top looks along -z, so its
// camera stands on the positive side of axis 2.
const AxisPlacement kAxisPlacements[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 2, 1.0f},  // Top
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, 2, -1.0f}, // Bottom
    {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, 1, 1.0f}, // Front
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, -1.0f},  // Back
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 0, -1.0f}, // Left
    {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, 0, 1.0f},  // Right
};

/// How a mouse delta moves the camera offset in each axis view.
struct AxisPan
{
    std::int32_t xAxis;
    float xSign;
    std::int32_t yAxis;
    float ySign;
};

// In the same order as kAxisPlacements. The signs move the camera against its right column for a
// positive x and along its up column for a positive y, which makes the scene follow the mouse.
// Front's right column is -x, so its x sign is +1 where Back's is -1.
const AxisPan kAxisPans[6] = {
    {0, -1.0f, 1, 1.0f},  // Top
    {0, -1.0f, 1, -1.0f}, // Bottom
    {0, 1.0f, 2, 1.0f},   // Front
    {0, -1.0f, 2, 1.0f},  // Back
    {1, 1.0f, 2, 1.0f},   // Left
    {1, -1.0f, 2, 1.0f},  // Right
};

// False for bounds to which no object contributed, since computeSceneBounds starts with the
// minimum above the maximum. A flat box with equal extents on an axis still counts.
bool isValidBox(const Box3F& box)
{
    return box.maxExtents.x >= box.minExtents.x && box.maxExtents.y >= box.minExtents.y &&
           box.maxExtents.z >= box.minExtents.z;
}

// Called once when a middle button capture starts and once when it ends, so a completed capture
// raises the counter by two.
void bumpMoveTrigger2()
{
    Con::setVariableInt("$mvTriggerCount2", Con::getVariableInt("$mvTriggerCount2") + 1);
}
} // namespace

ENGINE_SCRIPT_METHOD0(EditTSCtrl, getDisplayType, exportGetDisplayType, "virtual S32 getDisplayType()", "");
ENGINE_SCRIPT_METHOD(EditTSCtrl, setDisplayType, exportSetDisplayType,
                     "virtual void setDisplayType( S32 displayType )", "");
ENGINE_SCRIPT_METHOD0(EditTSCtrl, getOrthoFOV, exportGetOrthoFOV, "virtual F32 getOrthoFOV()",
                      "Return the FOV for orthographic views.");
ENGINE_SCRIPT_METHOD(EditTSCtrl, setOrthoFOV, exportSetOrthoFOV, "virtual void setOrthoFOV( F32 fov )",
                     "Set the FOV for to use for orthographic views.");
ENGINE_SCRIPT_METHOD0(EditTSCtrl, getGizmo, exportGetGizmo, "virtual S32 getGizmo()", "");
ENGINE_SCRIPT_METHOD0(EditTSCtrl, isMiddleMouseDown, exportIsMiddleMouseDown,
                      "virtual bool isMiddleMouseDown()", "");

EditTSCtrl::EditTSCtrl() = default;

EditTSCtrl::~EditTSCtrl()
{
    // A subscribed window would otherwise keep a delegate bound to a destroyed view.
    watchWindowFocus(nullptr);
}

GizmoProfile* EditTSCtrl::getGizmoProfile()
{
    return dynamic_cast<GizmoProfile*>(mGizmoProfile.resolve());
}

Gizmo* EditTSCtrl::getGizmo() const
{
    return mGizmo.getPointer();
}

bool EditTSCtrl::onAdd()
{
    if (!Parent::onAdd())
        return false;
    setModStaticFields(true);
    GizmoProfile* profile = getGizmoProfile();
    if (!profile)
    {
        Con::errorLine("EditTSCtrl::onadd - gizmoProfile was not assigned, cannot create control!");
        return false;
    }
    auto* gizmo = new Gizmo();
    gizmo->setProfile(profile);
    // A gizmo that failed to register isn't managed by the simulation, so it is deleted directly
    // here; a registered one goes through deleteObject in onRemove.
    if (!gizmo->addToSim())
    {
        delete gizmo;
        return false;
    }
    mGizmo = gizmo;
    // The display type may have been set before the gizmo existed, when setDisplayType had nothing
    // to update. The same rule is therefore applied here.
    gizmo->gridPlaneEnabled = mDisplayType == DisplayTypePerspective;
    gizmo->moveGridEnabled = mDisplayType == DisplayTypePerspective;
    return true;
}

void EditTSCtrl::onRemove()
{
    watchWindowFocus(nullptr);
    Parent::onRemove();
    // There is no gizmo when onAdd stopped before making one.
    if (Gizmo* gizmo = mGizmo.getPointer())
        gizmo->deleteObject();
    mGizmo = nullptr;
}

// The value is stored unchecked. The axis tables are indexed only after a range test, and
// queryCamera treats an unknown value like the isometric view.
void EditTSCtrl::setDisplayType(std::int32_t type)
{
    mDisplayType = type;
    // Decides whether the middle button may capture the mouse. The axis views don't capture; they
    // pan with a plain middle drag.
    rotateCapable = type == DisplayTypePerspective || type == DisplayTypeIsometric;
    if (Gizmo* gizmo = getGizmo())
    {
        gizmo->gridPlaneEnabled = type == DisplayTypePerspective;
        gizmo->moveGridEnabled = type == DisplayTypePerspective;
    }
}

void EditTSCtrl::resetGizmoFlags()
{
    if (GizmoProfile* profile = getGizmoProfile())
        profile->resetFlags();
}

// Returns the first terrain in the set's order; with several terrains the others are ignored.
TerrainBlock* EditTSCtrl::getActiveTerrain()
{
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("GhostAlwaysSet"));
    if (!set)
        return nullptr;
    for (SimObject* object : *set)
        if (auto* terrain = dynamic_cast<TerrainBlock*>(object))
            return terrain;
    return nullptr;
}

bool EditTSCtrl::getCameraTransform(MatrixF* out)
{
    GameConnection* connection = GameConnection::getConnectionToServer();
    // Without a connection the call is skipped, so the matrix keeps what it held and the caller
    // must check the result.
    return connection && connection->computeControlCameraTransform(0.032f, out);
}

void EditTSCtrl::computeSceneBounds(Box3F& bounds)
{
    // The inverted start lets the first box replace both ends: for an x range of 0 to 10,
    // min(1e10, 0) is 0 and max(-1e10, 10) is 10.
    bounds.minExtents.set(1e10f, 1e10f, 1e10f);
    bounds.maxExtents.set(-1e10f, -1e10f, -1e10f);
    constexpr std::uint32_t kSkipped =
        EnvironmentObjectType | TerrainObjectType | WaterObjectType | CameraObjectType;
    for (SceneObject* object = gClientContainer.getFirstObject(); object;
         object = gClientContainer.getNextObject(object))
    {
        const std::uint32_t mask = object->getTypeMask();
        // One object with global bounds would stretch the result over the whole world, and with it
        // the camera's stand-off and far distance. Objects without a type or with collision off
        // don't count either.
        if (mask == 0 || (mask & kSkipped) || !object->isCollisionEnabled() || object->isGlobalBounds())
            continue;
        const Box3F& box = object->getWorldBox();
        for (std::int32_t axis = 0; axis < 3; ++axis)
        {
            bounds.minExtents[axis] = std::min(bounds.minExtents[axis], box.minExtents[axis]);
            bounds.maxExtents[axis] = std::max(bounds.maxExtents[axis], box.maxExtents[axis]);
        }
    }
}

float EditTSCtrl::getPerspectiveFov()
{
    // Degrees to radians: the default 75 becomes about 1.309.
    return gEditorCameraFov * kEditPi / 180.0f;
}

// Starts from the control object's camera and, for every type but perspective, replaces its
// orientation and position. The meaning of fov changes with the projection: an angle in radians
// for perspective, a width in world units for orthographic views. On failure the shared
// last-camera state stays as it was.
bool EditTSCtrl::queryCamera(ViewCameraQuery& query)
{
    query.ortho = mDisplayType != DisplayTypePerspective;
    if (!getCameraTransform(&query.cameraMatrix))
        return false;
    // Without a scene graph the near and far distances remain those the caller put in the query.
    if (gClientSceneGraph)
    {
        query.farDist = gVisibleDistanceScale * gClientSceneGraph->getVisibleDistance();
        query.nearDist = gClientSceneGraph->getNearClip();
    }
    query.fov = getPerspectiveFov();

    if (query.ortho)
    {
        Point3F camPos = query.cameraMatrix.getPosition();
        float lift = 0.0f;
        if (mDisplayType == DisplayTypeIsometric)
        {
            const GFXDevice* device = GFXDevice::get();
            const float height = device ? float(device->getViewport().extent.y) : 0.0f;
            // Raises the isometric camera with its pitch. For a viewport 800 high and a pitch with
            // sine 0.5 the lift is 0.5 * 800 * 0.25 = 100.
            lift = std::sin(mIsoCamPitch) * height * 0.25f;
        }
        Box3F bounds;
        // With valid bounds the far distance covers the scene's diagonal: 1500 gives 1502 plus
        // lift, and small scenes get at least 1000. An empty scene gets a substitute box reaching
        // 500 to each side of the camera and keeps the far distance set above.
        computeSceneBounds(bounds);
        if (isValidBox(bounds))
            query.farDist = std::max(1000.0f, (bounds.maxExtents - bounds.minExtents).length() + 2.0f + lift);
        else
            bounds =
                Box3F(camPos - Point3F(500.0f, 500.0f, 500.0f), camPos + Point3F(500.0f, 500.0f, 500.0f));

        // Kept from before the pan offset is added, because panOrRotate needs the two separately
        // when it turns the camera about a pivot.
        mRawCamPos = camPos;
        camPos += mOrthoCamOffset;

        MatrixF orientation(true);
        if (mDisplayType >= DisplayTypeTop && mDisplayType <= DisplayTypeRight)
        {
            const AxisPlacement& placement = kAxisPlacements[mDisplayType];
            orientation.setColumn(0, placement.right);
            orientation.setColumn(1, placement.forward);
            orientation.setColumn(2, placement.up);
            // A reference, so the assignment moves the camera itself along the view axis. In the
            // top view with the camera at z 50, a scene ending at 800 gives max(550, 801) = 801
            // and one ending at 200 gives 550. The negative sides mirror this with min.
            float& along = camPos[placement.axis];
            along = placement.side > 0.0f
                        ? std::max(along + 500.0f, bounds.maxExtents[placement.axis] + 1.0f)
                        : std::min(along - 500.0f, bounds.minExtents[placement.axis] - 1.0f);
        }
        else
        {
            // Isometric, and any other stored type, looks down from the
            // isometric angles.
            orientation = MatrixF(mIsoCamAngle) * MatrixF(Point3F(mIsoCamPitch, 0.0f, 0.0f));
            camPos.z = bounds.maxExtents.z + 1.0f + lift;
        }
        orientation.setPosition(camPos);
        query.cameraMatrix = orientation;
        // A zero, negative or undefined width would make no projection.
        query.fov = std::isfinite(mOrthoFOV) && mOrthoFOV >= 1.0f ? mOrthoFOV : 1.0f;
    }

    // Written after the orthographic changes, so other code sees the camera this view draws with
    // and not the control object's.
    lastCameraMatrix = query.cameraMatrix;
    lastCameraPosition = query.cameraMatrix.getPosition();
    lastCameraOrtho = query.ortho;
    return true;
}

void EditTSCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    if (!mRender3D)
    {
        renderChildren(offset, updateRect);
        return;
    }
    // Runs before the parent draws. It tests lastCameraOrtho as the latest camera query left it,
    // since this method has made none yet.
    borderMovement();
    updateGuiInfo();
    Parent::onRender(offset, updateRect);
}

Editor3DMouseEvent EditTSCtrl::make3DMouseEvent(const GuiInputEvent& event) const
{
    Editor3DMouseEvent made;
    // Copies just the GUI part of the event; the ray in pos and vec is filled in below.
    static_cast<GuiInputEvent&>(made) = event;
    // This view's own camera: with several views on screen the shared
    // state holds the one drawn last.
    const ViewCameraQuery& camera = getCameraQuery();
    const float x = float(event.mousePoint.x);
    const float y = float(event.mousePoint.y);
    Point3F world(0.0f, 0.0f, 0.0f);
    if (camera.ortho)
    {
        (void)unproject(Point3F(x, y, 0.0f), &world);
        // Orthographic rays are parallel: each starts at the unprojected cursor point and runs
        // along the camera's forward column.
        made.pos = world;
        made.vec = camera.cameraMatrix.getColumn3F(1);
        return made;
    }
    (void)unproject(Point3F(x, y, 1.0f), &world);
    // In perspective all rays start at the camera and pass through the cursor's point at depth 1.
    made.pos = camera.cameraMatrix.getPosition();
    made.vec = world - made.pos;
    // A nearly zero vector is left as it is, since normalizing would divide by its length.
    if (made.vec.length() > 1e-4f)
        made.vec.normalize();
    return made;
}

// The returned reference is to the view's single stored event, so the next mouse or cursor call
// overwrites it. onRightMouseDown counts on it being current when it reads the ray direction.
const Editor3DMouseEvent& EditTSCtrl::store3DEvent(const GuiInputEvent& event)
{
    mLast3DEvent = make3DMouseEvent(event);
    return mLast3DEvent;
}

void EditTSCtrl::chooseCursor(GuiCursor*& cursor, bool& showCursor, const GuiInputEvent& lastEvent)
{
    // A cursor query refreshes the stored 3D event too, just as the mouse handlers do.
    query3DCursor(cursor, showCursor, store3DEvent(lastEvent));
}

void EditTSCtrl::query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent& event)
{
    // A view without a cursor of its own shows none of the GUI's: the
    // platform's pointer (the one a control may have pushed goes back to the
    // window's own) is what stays over the 3D scene.
    GuiControl::chooseCursor(cursor, visible, event);
    cursor = nullptr;
    visible = false;
}

void EditTSCtrl::queryPlatformCursor(GuiCursor*& cursor, bool& visible, std::int32_t kind)
{
    cursor = nullptr;
    visible = false;
    GuiCanvas* canvas = getRoot();
    // Asking for the shape already pushed changes nothing, so repeated cursor queries don't pile
    // up entries.
    if (!canvas || canvas->getPushedCursor() == kind)
        return;
    PlatformWindow* window = canvas->getPlatformWindow();
    if (PlatformCursorController* controller = window ? window->getCursorController() : nullptr)
    {
        // At most one shape of the canvas is on the controller's stack: the earlier one is popped
        // before the new one goes on. The value -1 means none is pushed.
        if (canvas->getPushedCursor() != -1)
            controller->popCursor();
        controller->pushCursorShape(std::uint32_t(kind));
    }
    canvas->setPushedCursor(kind);
}

// ---- Mouse buttons.

GuiCanvas* EditTSCtrl::captureCanvas() const
{
    // A non-null result promises a platform window with a cursor controller, which is why callers
    // use getPlatformWindow() without testing it.
    GuiCanvas* canvas = getRoot();
    if (!canvas)
        return nullptr;
    PlatformWindow* window = canvas->getPlatformWindow();
    return window && window->getCursorController() ? canvas : nullptr;
}

// Keeps one subscription at most, shared by the right and middle captures. Null ends it. Asking
// for the window already watched returns early, so two captures on one window don't subscribe
// twice.
void EditTSCtrl::watchWindowFocus(GuiCanvas* canvas)
{
    PlatformWindow* window = canvas ? canvas->getPlatformWindow() : nullptr;
    if (window == mWatchedWindow)
        return;
    using Delegate = PlatformWindow::AppSignal::DelegateSig;
    // A window is only touched while the canvas that owns it still holds it.
    if (GuiCanvas* owner = mWatchedCanvas.getPointer(); owner && owner->getPlatformWindow() == mWatchedWindow)
        mWatchedWindow->appSignal.removeDelegate(Delegate::fromMethod<&EditTSCtrl::onWindowAppEvent>(this));
    // Window and canvas are set and cleared together. The test above relies on this: with no
    // window watched the owner is null and the null window isn't touched.
    mWatchedWindow = window;
    mWatchedCanvas = window ? canvas : nullptr;
    if (window)
        window->appSignal.subscribe(Delegate::fromMethod<&EditTSCtrl::onWindowAppEvent>(this));
}

void EditTSCtrl::onWindowAppEvent(std::uint32_t, std::int32_t code)
{
    if (code != AppFocusLost)
        return;
    // Released buttons never reach a window without focus: the captures end.
    if (mRightMouseCapture)
        endRightMouseCapture();
    // The right capture was ended first and kept the focus watch for this one; with its flag now
    // clear, endMiddleMouseCapture drops the watch.
    if (mMiddleMouseCapture)
    {
        endMiddleMouseCapture();
        // Stands in for the count onMiddleMouseUp would make. Clearing the capture flag keeps a
        // late button release from counting again.
        bumpMoveTrigger2();
        mMiddleMouseCapture = false;
        mMiddleMouseDown = false;
    }
}

void EditTSCtrl::endRightMouseCapture()
{
    // Cleared even when the canvas is gone, so the view can't remain stuck in a capture it has no
    // window to release.
    mRightMouseCapture = false;
    if (GuiCanvas* canvas = captureCanvas())
    {
        canvas->getPlatformWindow()->lockMouse(false);
        canvas->setCursorOn(true);
        // Undoes what onRightMouseDown added for non-perspective views, including the cursor
        // clamping saved there.
        if (mDisplayType != DisplayTypePerspective)
        {
            unlockMouse();
            canvas->setForceMouseToGui(false);
            canvas->setClampCursor(mLastMouseClamping);
        }
    }
    // A middle capture still running needs the focus watch, so it is kept until that one ends.
    if (!mMiddleMouseCapture)
        watchWindowFocus(nullptr);
}

// Gives back the lock state saved at the press but leaves the capture flag set. The callers' next
// steps need it: onMiddleMouseUp still has to see the capture to count its release.
void EditTSCtrl::endMiddleMouseCapture()
{
    if (GuiCanvas* canvas = captureCanvas())
    {
        canvas->getPlatformWindow()->lockMouse(mLastMouseLockState);
        canvas->setCursorOn(true);
    }
    if (!mRightMouseCapture)
        watchWindowFocus(nullptr);
}

bool EditTSCtrl::onInputEvent(const InputEventInfo& event)
{
    const bool release = event.deviceType == MouseDeviceType && event.action == SI_BREAK;
    // Raw releases are looked at so that the lock and the hidden cursor end with the button
    // itself. The final false lets the event travel on to the ordinary handlers.
    if (release && event.objInst == kRightButtonCode && rightMouseCamera && mRightMouseCapture &&
        captureCanvas())
        endRightMouseCapture();
    if (release && event.objInst == kMiddleButtonCode && rotateCapable && captureCanvas())
        endMiddleMouseCapture();
    return false;
}

void EditTSCtrl::onMouseDown(const GuiInputEvent& event)
{
    // While this is set, right and middle presses start no capture and border movement stands
    // still.
    mLeftMouseDown = true;
    // Zero marks border movement as not running, so time spent with the button down isn't turned
    // into a jump afterwards.
    mLastBorderMoveTime = 0;
    on3DMouseDown(store3DEvent(event));
    setFirstResponder();
}

void EditTSCtrl::onMouseUp(const GuiInputEvent& event)
{
    mLeftMouseDown = false;
    on3DMouseUp(store3DEvent(event));
}

void EditTSCtrl::onMouseMove(const GuiInputEvent& event)
{
    on3DMouseMove(store3DEvent(event));
    // borderMovement works from this position in later frames, when no new mouse event need
    // arrive.
    mLastMousePos = event.mousePoint;
    mLastEvent = event;
    if (smGame.screenEdgePan)
        smGame.screenEdgePan(*this, event);
}

void EditTSCtrl::onMouseDragged(const GuiInputEvent& event)
{
    on3DMouseDragged(store3DEvent(event));
}

void EditTSCtrl::onMouseEnter(const GuiInputEvent& event)
{
    mMouseLeft = false;
    on3DMouseEnter(store3DEvent(event));
}

void EditTSCtrl::onMouseLeave(const GuiInputEvent& event)
{
    // Without this flag a pointer that left across an edge would keep panning, since its last
    // known position lies in the border band.
    mMouseLeft = true;
    mLastBorderMoveTime = 0;
    on3DMouseLeave(store3DEvent(event));
}

void EditTSCtrl::onRightMouseDown(const GuiInputEvent& event)
{
    mRightMouseDown = true;
    mLastBorderMoveTime = 0;
    // The 3D handler hears of each press, including those that start no camera capture because of
    // the conditions below.
    on3DRightMouseDown(store3DEvent(event));

    const GuiControlProfile* profile = getControlProfile();
    GuiCanvas* canvas = captureCanvas();
    if (mLeftMouseDown || !rightMouseCamera || !profile || !profile->mCanKeyFocus || !canvas)
        return;
    PlatformWindow* window = canvas->getPlatformWindow();
    window->lockMouse(true);
    canvas->setCursorOn(false);
    mRightMouseCapture = true;
    watchWindowFocus(canvas);
    if (mDisplayType != DisplayTypePerspective)
    {
        lockMouse();
        // The drag's starting point, so that the first zoom step measures from the press and not
        // from an older position.
        mLastMousePos = event.mousePoint;
        canvas->setForceMouseToGui(true);
        // Must be read before clamping is switched off; endRightMouseCapture restores this value.
        mLastMouseClamping = canvas->getClampCursor();
        canvas->setClampCursor(false);
    }
    if (mDisplayType == DisplayTypeIsometric)
    {
        // With shift the view turns about what lies under the cursor, otherwise about what lies at
        // its centre.
        const Point2I screen =
            (event.modifier & Editor3DMouseEvent::ShiftBits) ? event.mousePoint : getGlobalCenter();
        Point3F start(0.0f, 0.0f, 0.0f);
        (void)unproject(Point3F(float(screen.x), float(screen.y), 0.0f), &start);
        // Remains the pivot when the ray below misses the terrain.
        mIsoCamRotCenter = start;
        if (TerrainBlock* terrain = getActiveTerrain())
        {
            // The ray is 4000 units long. The hit's t is a fraction of it that holds in world
            // space too, so it is applied to the untransformed segment: t = 0.25 puts the pivot
            // 1000 units from start.
            const Point3F end = start + mLast3DEvent.vec * 4000.0f;
            Point3F localStart = start;
            Point3F localEnd = end;
            terrain->getWorldTransform().mulP(localStart);
            terrain->getWorldTransform().mulP(localEnd);
            RayHitInfo hit;
            if (terrain->castRayI(localStart, localEnd, &hit, false))
                mIsoCamRotCenter = start + (end - start) * hit.t;
        }
        else
        {
            // Without ground under the cursor to turn about, the view turns about its centre.
            const Point2I centre = getGlobalCenter();
            (void)unproject(Point3F(float(centre.x), float(centre.y), 0.0f), &mIsoCamRotCenter);
        }
    }
    setFirstResponder();
}

void EditTSCtrl::onRightMouseUp(const GuiInputEvent& event)
{
    mRightMouseDown = false;
    on3DRightMouseUp(store3DEvent(event));
}

void EditTSCtrl::onRightMouseDragged(const GuiInputEvent& event)
{
    on3DRightMouseDragged(store3DEvent(event));
    if (mDisplayType < DisplayTypeTop || mDisplayType > DisplayTypeRight)
        return;
    // A vertical drag changes the width by half a unit per pixel: ten pixels down widen the view
    // by 5, ten up narrow it by 5.
    zoomOrtho(float(event.mousePoint.y - mLastMousePos.y) * 0.5f);
    mLastMousePos = event.mousePoint;
}

void EditTSCtrl::onMiddleMouseDown(const GuiInputEvent&)
{
    mMiddleMouseDown = true;
    mMiddleMouseCapture = false;
    mLastBorderMoveTime = 0;
    const GuiControlProfile* profile = getControlProfile();
    GuiCanvas* canvas = captureCanvas();
    if (mLeftMouseDown || mRightMouseDown || !rotateCapable || !profile || !profile->mCanKeyFocus || !canvas)
        return;
    PlatformWindowManager* manager = PlatformWindowManager::get();
    PlatformWindow* first = manager ? manager->getFirstWindow() : nullptr;
    // Read before the lock below changes it, so that ending the capture returns to this state
    // instead of always unlocking.
    mLastMouseLockState = first && first->isMouseLocked();
    PlatformWindow* window = canvas->getPlatformWindow();
    window->lockMouse(true);
    canvas->setCursorOn(false);
    // The first of the capture's two counts; the second comes from onMiddleMouseUp or from losing
    // the focus.
    bumpMoveTrigger2();
    mMiddleMouseCapture = true;
    watchWindowFocus(canvas);
    setFirstResponder();
}

void EditTSCtrl::onMiddleMouseUp(const GuiInputEvent&)
{
    // False when the press started no capture or the lost focus already ended it, and then nothing
    // is counted.
    if (mMiddleMouseCapture)
    {
        bumpMoveTrigger2();
        mMiddleMouseCapture = false;
        mMiddleMouseDown = false;
        if (!mRightMouseCapture)
            watchWindowFocus(nullptr);
    }
    else
        mMiddleMouseDown = false;
}

void EditTSCtrl::onMiddleMouseDragged(const GuiInputEvent& event)
{
    // The other views take no pan from this handler; they only have their last position updated.
    if (mDisplayType >= DisplayTypeTop && mDisplayType <= DisplayTypeRight)
        panOrRotate(float(event.mousePoint.x - mLastMousePos.x), float(event.mousePoint.y - mLastMousePos.y),
                    event.modifier);
    mLastMousePos = event.mousePoint;
}

bool EditTSCtrl::onMouseWheelUp(const GuiInputEvent& event)
{
    if (mDisplayType == DisplayTypePerspective || mDisplayType == DisplayTypeIsometric || event.modifier)
    {
        on3DMouseWheelUp(store3DEvent(event));
        return false;
    }
    // One step makes the view 2 world units narrower, which enlarges the scene. True reports the
    // wheel as used here.
    zoomOrtho(-2.0f);
    return true;
}

bool EditTSCtrl::onMouseWheelDown(const GuiInputEvent& event)
{
    if (mDisplayType == DisplayTypePerspective || event.modifier)
    {
        on3DMouseWheelDown(store3DEvent(event));
        return false;
    }
    zoomOrtho(2.0f);
    return true;
}

// ---- Zoom and pan.

void EditTSCtrl::zoomOrtho(float delta)
{
    mOrthoFOV += delta;
    // Written as a negated comparison so that an undefined value is reset as well. A width of 2
    // with a delta of -2 ends at 1, not 0.
    if (!(mOrthoFOV >= 1.0f))
        mOrthoFOV = 1.0f;
}

void EditTSCtrl::panOrRotate(float dx, float dy, std::uint8_t modifier)
{
    // One pixel moves the camera by a hundredth of the view's width, so panning stays in
    // proportion to the zoom. At width 40, ten pixels move it 4 units.
    const float step = mOrthoFOV * 0.01f;
    Point3F& offset = mOrthoCamOffset;
    if (mDisplayType >= DisplayTypeTop && mDisplayType <= DisplayTypeRight)
    {
        const AxisPan& pan = kAxisPans[mDisplayType];
        offset[pan.xAxis] += pan.xSign * step * dx;
        offset[pan.yAxis] += pan.ySign * step * dy;
        return;
    }
    if (mDisplayType != DisplayTypeIsometric)
        return;
    // Turns one degree per pixel. The arm runs from pivot to camera; after its rotation the pivot
    // is added back and the raw position taken off, because the offset is relative to the control
    // camera. The view angle grows by the same amount, which keeps the pivot in place on screen.
    if (modifier & Editor3DMouseEvent::CtrlBits)
    {
        // About the pivot; dy does not turn the view.
        const float angle = dx * kEditPi / 180.0f;
        Point3F arm = mRawCamPos + offset - mIsoCamRotCenter;
        MatrixF(Point3F(0.0f, 0.0f, angle)).mulV(arm);
        offset = arm + mIsoCamRotCenter - mRawCamPos;
        mIsoCamAngle.z += angle;
        return;
    }
    // Pans along the ground in the view's own directions. At angle 0 this is the top view's rule:
    // x falls by step * dx and y rises by step * dy. Height isn't touched, as queryCamera sets it
    // from the scene bounds.
    const float c = std::cos(mIsoCamAngle.z);
    const float s = std::sin(mIsoCamAngle.z);
    offset.x -= c * step * dx - s * step * dy;
    offset.y += s * step * dx + c * step * dy;
}

// Pans while the pointer rests near an edge of an orthographic view. Distance follows elapsed time
// and not frame count, so the speed doesn't depend on the frame rate.
void EditTSCtrl::borderMovement()
{
    if (!mAllowBorderMove || !lastCameraOrtho || mLeftMouseDown || mRightMouseDown || mMouseLeft)
        return;
    const std::uint32_t now = Platform::getRealMilliseconds();
    const Point2I local = toLocalCoord(mLastMousePos);
    const Point2I& extent = getExtent();
    const std::int32_t band = mBorderMovePixelSize;
    // The first frame in the band moves nothing and just starts the clock. After that, 16 ms at a
    // speed of 0.5 give 8, which panOrRotate scales like 8 pixels of mouse movement.
    const float elapsed = mLastBorderMoveTime ? float(now - mLastBorderMoveTime) * mBorderMoveSpeed : 0.0f;
    bool moving = false;
    float dx = 0.0f;
    float dy = 0.0f;
    // With a band of 20 in a view 800 wide, x up to 20 or from 780 moves. The left edge gives a
    // positive dx, which shifts the camera left, so the view travels towards the edge the pointer
    // is at.
    if (local.x <= band || local.x >= extent.x - band)
    {
        moving = true;
        dx = local.x > band ? -elapsed : elapsed;
    }
    if (local.y <= band || local.y >= extent.y - band)
    {
        moving = true;
        dy = local.y > band ? -elapsed : elapsed;
    }
    if (!moving)
    {
        // Stops the clock, so the time spent in the middle isn't added up into one large step on
        // the next visit to the edge.
        mLastBorderMoveTime = 0;
        return;
    }
    mLastBorderMoveTime = now;
    // A modifier of 0 keeps the isometric view panning even if ctrl is held, which would otherwise
    // turn it.
    panOrRotate(dx, dy, 0);
}

// The editor view's class records.
#include "gui/worldeditor/editTSCtrl.h"

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"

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
    static EngineClassTypeInfo<EditTSCtrl, _Private::_ConcreteClassBase<EditTSCtrl>> sType(
        "EditTSCtrl", &EngineExportScope::root(), kEditTSCtrlDoc, GuiTSCtrl::staticGetType());
    return &sType;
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
    addTypedField("panEnabled", TypeBool, fieldOffset(&C::mPanEnabled), nullptr);
    endFieldGroup("Misc");
    Parent::registerFields();
}

namespace
{
float gVisibleDistanceScale = 1.0f;
float gEditorCameraFov = 75.0f;

struct DisplayTypeConstant
{
    const char* name;
    std::int32_t value;
};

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
    for (const DisplayTypeConstant& constant : kDisplayTypeConstants)
        Con::addConstant(constant.name, &constant.value);
}

ConsoleMethod(EditTSCtrl, toggleGrid, void, 2, 2, "() Hides a shown tactical grid, shows a hidden one.")
{
    EditTSCtrl::toggleGrid();
}

ENGINE_EXPORT_CREATE(EditTSCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(EditTSCtrl);

Editor3DMouseEvent EditTSCtrl::make3DMouseEvent(const GuiInputEvent& event) const
{
    Editor3DMouseEvent made;
    static_cast<GuiInputEvent&>(made) = event;
    const ViewCameraQuery& camera = getCameraQuery();
    const float x = float(event.mousePoint.x);
    const float y = float(event.mousePoint.y);
    Point3F world(0.0f, 0.0f, 0.0f);
    if (camera.ortho)
    {
        (void)unproject(Point3F(x, y, 0.0f), &world);
        made.pos = world;
        made.vec = camera.cameraMatrix.getColumn3F(1);
        return made;
    }
    (void)unproject(Point3F(x, y, 1.0f), &world);
    made.pos = camera.cameraMatrix.getPosition();
    made.vec = world - made.pos;
    if (made.vec.length() > 1e-4f)
        made.vec.normalize();
    return made;
}

const Editor3DMouseEvent& EditTSCtrl::store3DEvent(const GuiInputEvent& event)
{
    mLast3DEvent = make3DMouseEvent(event);
    return mLast3DEvent;
}

void EditTSCtrl::onMouseUp(const GuiInputEvent& event)
{
    on3DMouseUp(store3DEvent(event));
}

void EditTSCtrl::onMouseDown(const GuiInputEvent& event)
{
    on3DMouseDown(store3DEvent(event));
    setFirstResponder();
}

void EditTSCtrl::onMouseMove(const GuiInputEvent& event)
{
    on3DMouseMove(store3DEvent(event));
}

void EditTSCtrl::onMouseDragged(const GuiInputEvent& event)
{
    on3DMouseDragged(store3DEvent(event));
}

void EditTSCtrl::onMouseEnter(const GuiInputEvent& event)
{
    on3DMouseEnter(store3DEvent(event));
}

void EditTSCtrl::onMouseLeave(const GuiInputEvent& event)
{
    on3DMouseLeave(store3DEvent(event));
}

void EditTSCtrl::onRightMouseDown(const GuiInputEvent& event)
{
    on3DRightMouseDown(store3DEvent(event));
}

void EditTSCtrl::onRightMouseUp(const GuiInputEvent& event)
{
    on3DRightMouseUp(store3DEvent(event));
}

void EditTSCtrl::onRightMouseDragged(const GuiInputEvent& event)
{
    on3DRightMouseDragged(store3DEvent(event));
}

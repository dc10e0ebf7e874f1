// The game's main 3D viewport.
#include "qnr/gui/gameTSCtrl.h"

#include <cmath>
#include <cstdio>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "qnr/gameFunctions.h"

// Connects the 3D viewport to the game's camera and world drawing, and turns button events into
// script callbacks. For the view, queryCamera steps the field of view and fills the query, and
// drawWorld hands over to renderGameWorld. The handlers of the three buttons meet in
// raiseMouseCallback, which reads back the camera query, builds the ray under the cursor and
// passes the results to script as text. The remaining definitions register the class with the
// console and the engine's type system.
bool gSnapLine = false;

namespace
{
constexpr const char* kGameTSCtrlDoc =
    "@brief The main 3D viewport for a Quenor 3D game.\n\n@ingroup Gui3D\n";
const ConsoleExportHeader<void()> kSnapToggle{"void", "()", ""};

std::int32_t gTypeGameTSCtrlRefId = -1;
SimObjectRefConsoleBaseType<GameTSCtrl> gTypeGameTSCtrlRef(&gTypeGameTSCtrlRefId, "TypeGameTSCtrlRef");
} // namespace

ConcreteClassRep<GameTSCtrl>
    GameTSCtrl::sClassRep("GameTSCtrl", "TypeGameTSCtrl", &GuiTSCtrl::sClassRep, "Gui 3D",
                          "A control that renders a 3D view from the current control "
                          "object.");

const EngineTypeInfo* GameTSCtrl::staticGetType()
{
    // Made at the first call. Its construction asks GuiTSCtrl for its type, so the parent's
    // descriptor exists before this one.
    static EngineAPI::Lasting<EngineClassTypeInfo<GameTSCtrl, _Private::_ConcreteClassBase<GameTSCtrl>>>
        sType("GameTSCtrl", &EngineExportScope::root(), kGameTSCtrlDoc, GuiTSCtrl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GameTSCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GameTSCtrl);

bool GameTSCtrl::onAdd()
{
    return Parent::onAdd();
}

void GameTSCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    Parent::onRender(offset, updateRect);
}

bool GameTSCtrl::queryCamera(ViewCameraQuery& query)
{
    // The step comes before the fill, so a change it makes to the field of view is in place when
    // the query is filled.
    stepCameraFov();
    return fillGameCameraQuery(&query);
}

void GameTSCtrl::drawWorld(const RectI&)
{
    renderGameWorld();
}

Point3F GameTSCtrl::rayDirection(const Point3F& offset)
{
    constexpr float kTiny = 0.0001f;
    // The squares are compared, so the limit on a component is 0.01: (0.005, 0, 0) comes back
    // unscaled, while (0.02, 0, 0) becomes (1, 0, 0). This also keeps a zero vector away from the
    // division below, and it means callers can't rely on a length of 1.
    if (offset.x * offset.x <= kTiny && offset.y * offset.y <= kTiny && offset.z * offset.z <= kTiny)
        return offset;
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    return Point3F(offset.x / length, offset.y / length, offset.z / length);
}

void GameTSCtrl::raiseMouseCallback(const char* name, const GuiInputEvent& event)
{
    // Checked first so that nothing is formatted or unprojected when script defines no such
    // method.
    if (!isProperlyAdded() || !isMethod(name))
        return;
    char cursor[32];
    std::snprintf(cursor, sizeof(cursor), "%d %d", event.mousePoint.x, event.mousePoint.y);

    const Point3F camera = getCameraQuery().cameraMatrix.getPosition();
    char position[96];
    // %g keeps six significant digits, so script sees a coordinate of 1234.567 as 1234.57.
    std::snprintf(position, sizeof(position), "%g %g %g", camera.x, camera.y, camera.z);

    Point3F world(0.0f, 0.0f, 0.0f);
    // The depth of 1 puts the point away from the camera, so that the difference from the camera
    // position gives the ray's direction.
    unproject(Point3F(float(event.mousePoint.x), float(event.mousePoint.y), 1.0f), &world);
    const Point3F direction = rayDirection(world - camera);
    char ray[96];
    std::snprintf(ray, sizeof(ray), "%g %g %g", direction.x, direction.y, direction.z);
    raiseScriptCallback(name, {cursor, position, ray});
}

void GameTSCtrl::onMouseDown(const GuiInputEvent& event)
{
    // The control's command runs before the callback and needs a visible, awake control. The
    // callback doesn't depend on this test, just on the checks in raiseMouseCallback.
    if (isVisible() && isAwake())
        execCommand();
    raiseMouseCallback("onMouseDown", event);
}

void GameTSCtrl::onMouseUp(const GuiInputEvent& event)
{
    raiseMouseCallback("onMouseUp", event);
}

void GameTSCtrl::onMouseMove(const GuiInputEvent&)
{
    // Mouse movement has no effect on the view; gSnapLine keeps it that way.
}

void GameTSCtrl::onRightMouseDown(const GuiInputEvent& event)
{
    raiseMouseCallback("onRightMouseDown", event);
}

void GameTSCtrl::onRightMouseUp(const GuiInputEvent& event)
{
    raiseMouseCallback("onRightMouseUp", event);
}

void GameTSCtrl::onMiddleMouseDown(const GuiInputEvent& event)
{
    raiseMouseCallback("onMiddleMouseDown", event);
}

void GameTSCtrl::onMiddleMouseUp(const GuiInputEvent& event)
{
    raiseMouseCallback("onMiddleMouseUp", event);
}

ConsoleFunction(
    snapToggle, void, 0, 0,
    "@brief Prevents mouse movement from being processed\n\n"
    "In the source, whenever a mouse move event occurs GameTSCtrl::onMouseMove() is called. Whenever "
    "snapToggle() is called, it will flag a variable that can prevent this from happening: gSnapLine. "
    "This variable is not exposed to script, so you need to call this function to trigger it.\n\n"
    "@ingroup GuiGame",
    Exported, &kSnapToggle)
{
    gSnapLine = !gSnapLine;
}

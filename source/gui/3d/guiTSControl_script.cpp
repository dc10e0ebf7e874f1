// GuiTSCtrl's face to the script engine: the render style type and the
// methods that convert between screen and world through the last render.
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/3d/guiTSControl.h"
#include "gui/core/guiOffscreenCanvas.h"
#include "math/mathTypes.h"

namespace
{
// These strings are the script-side names of the render styles, so changing one breaks scripts
// that use it.
constexpr EnumTable::Value kRenderStyleValues[] = {
    {GuiTSCtrl::RenderStyleStandard, "standard", nullptr},
    {GuiTSCtrl::RenderStyleStereoSideBySide, "stereo side by side", nullptr},
};
// The count is written by hand and must grow with the array above.
constexpr EnumTable kRenderStyleTable{2, kRenderStyleValues};
} // namespace

// The unnamed parameter only selects the overload for this enum; its value is ignored.
const EngineTypeInfo& engineEnumType(GuiTSCtrl::RenderStyles)
{
    // A function-local static is built on the first call, so the console type object further down
    // can ask for it during static initialisation without depending on order.
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiTSCtrl::RenderStyles>> sType(
        "GuiTSRenderStyles", &EngineExportScope::root(),
        "Style of rendering for a GuiTSCtrl.\n\n@ingroup Gui3D", EngineTypeKindEnum, &kRenderStyleTable);
    return *sType;
}

// A constant initial value, in place before any constructor runs. The console type object below
// receives this variable's address, and registerFields passes the value on, so the fields must be
// registered after the real id is known.
std::int32_t TypeGuiTSRenderStyles = -1;

const EngineTypeInfo* GuiTSCtrl::staticGetType()
{
    // Asking the parent for its type here ensures that GuiContainer's type information exists
    // before this one is built on it.
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiTSCtrl, _Private::_ConcreteClassBase<GuiTSCtrl>>> sType(
        "GuiTSCtrl", &EngineExportScope::root(),
        "Abstract base class for controls that render a 3D viewport.", GuiContainer::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiTSCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiTSCtrl);

namespace
{
// The empty braces make a throwaway enum value just to pick the right engineEnumType overload.
EnumConsoleBaseType gTypeGuiTSRenderStyles(&TypeGuiTSRenderStyles, "TypeGuiTSRenderStyles",
                                           "GuiTSRenderStyles", &engineEnumType(GuiTSCtrl::RenderStyles{}));

// Points cross the script boundary as space-separated text.
Point3F readPoint(const String& text)
{
    // Text that cannot be parsed yields the origin; the point is reset on failure so that partly
    // read numbers do not leak through.
    Point3F point(0.0f, 0.0f, 0.0f);
    if (!fromScriptText(point, text.c_str()))
        point.set(0.0f, 0.0f, 0.0f);
    return point;
}

String exportUnproject(GuiTSCtrl* self, String screen)
{
    // Starts at zero so that a null control returns a zero point as text instead of uninitialised
    // values.
    Point3F world(0.0f, 0.0f, 0.0f);
    if (self)
        (void)self->unproject(readPoint(screen), &world);
    return String(toScriptText(world));
}

String exportProject(GuiTSCtrl* self, String world)
{
    // The in-view result of project is dropped, so a script gets coordinates for points outside
    // the view too and cannot tell them apart by this call alone.
    Point3F screen(0.0f, 0.0f, 0.0f);
    if (self)
        (void)self->project(readPoint(world), &screen);
    return String(toScriptText(screen));
}

String exportGetWorldToScreenScale(GuiTSCtrl* self)
{
    // A null control gives a scale of zero on both axes.
    const Point2F scale = self ? self->getWorldToScreenScale() : Point2F(0.0f, 0.0f);
    return String(toScriptText(scale));
}

float exportCalculateViewDistance(GuiTSCtrl* self, float radius)
{
    // Zero stands for a missing control here, so scripts should not take it as a real distance.
    return self ? self->calculateViewDistance(radius) : 0.0f;
}
} // namespace

ENGINE_SCRIPT_METHOD(GuiTSCtrl, unproject, exportUnproject, "( Point3F screenPosition )",
                     "Transform 3D screen-space coordinates (x, y, depth) to world space.");
ENGINE_SCRIPT_METHOD(GuiTSCtrl, project, exportProject, "( Point3F worldPosition )",
                     "Transform world-space coordinates to screen-space (x, y, depth) coordinates.");
ENGINE_SCRIPT_METHOD0(GuiTSCtrl, getWorldToScreenScale, exportGetWorldToScreenScale, "()",
                      "Get the ratio between world-space units and pixels.");
ENGINE_SCRIPT_METHOD(
    GuiTSCtrl, calculateViewDistance, exportCalculateViewDistance, "( F32 radius )",
    "Given the camera's current FOV, get the distance from the camera's viewpoint at which the "
    "given radius will fit in the render area.");

// Follows the same pattern as TypeGuiTSRenderStyles: -1 until the type object below, which holds
// its address, supplies an id.
std::int32_t TypeGuiTSCtrlRef = -1;

namespace
{
SimObjectRefConsoleBaseType<GuiTSCtrl> gTypeGuiTSCtrlRef(&TypeGuiTSCtrlRef, "TypeGuiTSCtrlRef");

// Anything but an offscreen canvas (a script name of another object, or
// none) clears the overlay.
void exportSetStereoGui(GuiTSCtrl* self, GuiOffscreenCanvas* canvas)
{
    // A null canvas is passed on deliberately, because that is how a script removes the overlay;
    // only a null control is ignored.
    if (self)
        self->setStereoGui(canvas);
}
} // namespace

ENGINE_SCRIPT_METHOD(GuiTSCtrl, setStereoGui, exportSetStereoGui, "( GuiOffscreenCanvas* canvas )",
                     "Sets the current stereo texture to an offscreen canvas");

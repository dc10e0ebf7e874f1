// The road and river editors' shared pieces.
#include "environment/editors/solidNodeEditing.h"

#include <cstdio>

#include "collision/rayHitInfo.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiCanvas.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/gizmoProfile.h"
#include "scene/sceneContainer.h"
#include "util/undo.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/platformWindow.h"

namespace solidedit
{
UndoManager* editorUndoManager()
{
    return dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager"));
}

GFXStateBlockRef editorStateBlock(bool depth)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return nullptr;
    GFXStateBlockSpec spec;
    spec.blendDefined = true;
    spec.blendEnable = false;
    spec.blendSrc = GFXBlendSrcAlpha;
    spec.blendDest = GFXBlendInvSrcAlpha;
    spec.cullDefined = true;
    spec.cullMode = GFXCullNone;
    spec.zDefined = true;
    spec.zEnable = depth;
    spec.zWriteEnable = depth;
    spec.fillMode = GFXFillSolid;
    return device->acquireStateBlock(spec);
}

bool pickGround(const Editor3DMouseEvent& event, float length, Point3F& point)
{
    RayHitInfo hit;
    if (!gServerContainer.castRay(event.pos, event.pos + event.vec * length, StaticShapeObjectType, &hit))
        return false;
    point = hit.point;
    return true;
}

void arrowCursor(GuiCanvas* canvas, GuiCursor*& cursor, bool& visible)
{
    cursor = nullptr;
    visible = false;
    if (!canvas || canvas->getPushedCursor() == 0)
        return;
    PlatformWindow* window = canvas->getPlatformWindow();
    if (PlatformCursorController* controller = window ? window->getCursorController() : nullptr)
    {
        if (canvas->getPushedCursor() != -1)
            controller->popCursor();
        controller->pushCursorShape(0);
    }
    canvas->setPushedCursor(0);
}

const char* pointText(const Point3F& point)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%g %g %g", double(point.x), double(point.y), double(point.z));
    return Con::copyToScratchText(text);
}

bool parsePoint(const char* text, Point3F& out)
{
    Point3F read(0.0f, 0.0f, 0.0f);
    if (!text || std::sscanf(text, "%g %g %g", &read.x, &read.y, &read.z) != 3)
        return false;
    out = read;
    return true;
}

void placeGizmo(Gizmo* gizmo, const MatrixF& frame, const Point3F& point, float width, float depth)
{
    gizmo->placeAt(frame, point, Point3F(width, 1.0f, depth));
}

bool takeGizmoChange(Gizmo* gizmo, SolidNode& out)
{
    if (!gizmo || !gizmo->dirty)
        return false;
    out.point = gizmo->transform.getPosition();
    out.width = gizmo->scale.x;
    out.depth = gizmo->scale.z;
    out.normal = gizmo->transform.getColumn3F(2);
    gizmo->dirty = false;
    return true;
}

void renderGizmo(EditTSCtrl& view, std::int32_t gizmoMode)
{
    Gizmo* gizmo = view.getGizmo();
    GizmoProfile* profile = view.getGizmoProfile();
    if (!gizmo || !profile)
        return;
    profile->mode = GizmoMode(gizmoMode);
    gizmo->render(view.getCameraQuery().cameraMatrix, view.getCameraQuery().fov);
}

void drawNodeSquares(const EditTSCtrl* view, const Vector<Point3F>& points, const NodeSquares& look,
                     const RectI& bounds)
{
    GFXDevice* device = GFXDevice::get();
    GFXDrawHelper* draw = device ? device->getDrawHelper() : nullptr;
    if (!draw)
        return;
    const std::uint32_t count = points.size();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        Point3F screen;
        (void)view->project(points[i], &screen);
        if (screen.z > 1.0f)
            continue;
        const Point2I at(std::int32_t(screen.x), std::int32_t(screen.y));
        if (!inside(bounds, at))
            continue;
        Point2I half = look.halfSize;
        if (std::int32_t(i) == look.hover)
            half = Point2I(half.x + 2, half.y + 2);
        ColorI fill = look.color;
        if (std::int32_t(i) == look.selected)
            fill = kSelectedNodeColor;
        else if (i == 0)
            fill = kFirstNodeColor;
        else if (i + 1 == count)
            fill = kLastNodeColor;
        draw->fillRect(at - half, at + half, fill);
    }
}
} // namespace solidedit

// What the road and river editors share.
#include "environment/editors/solidNodeEditing.h"

#include <cmath>
#include <cstdio>

#include "collision/rayHitInfo.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiCanvas.h"
#include "math/mathUtils.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/gizmoProfile.h"
#include "gui/worldeditor/meUndoActions.h"
#include "scene/sceneContainer.h"
#include "util/undo.h"

namespace solidedit
{
// Null both when no object has that name and when the object is not an undo manager.
UndoManager* editorUndoManager()
{
    return dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager"));
}

void addToMissionGroup(SimObject* object, const char* editor, const char* kind)
{
    // Without the group the object is neither removed nor freed; just the error is logged.
    if (auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup")))
        group->addObject(object);
    else
        Con::errorLine("%s - could not find MissionGroup to add new %s", editor, kind);
}

void recordCreation(SimObject* object, const char* editor, const char* actionName)
{
    UndoManager* manager = editorUndoManager();
    if (!manager)
    {
        Con::errorLine("%s::on3DMouseDown() - EUndoManager not found!", editor);
        return;
    }
    // The create action gets the finished object, so it must already be registered. The action is
    // handed to the manager and not freed here.
    auto* action = new MECreateUndoAction(actionName);
    action->addObject(object);
    manager->addAction(action);
}

// Null without a device, so users have to test the block before setting it.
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
    // Without culling, both faces are drawn and the winding of editor shapes does not matter.
    spec.cullMode = GFXCullNone;
    spec.zDefined = true;
    spec.zEnable = depth;
    // Depth writes follow the depth test. With depth false, shapes show through whatever is in
    // front and leave the depth buffer as it was.
    spec.zWriteEnable = depth;
    spec.fillMode = GFXFillSolid;
    return device->acquireStateBlock(spec);
}

bool pickGround(const Editor3DMouseEvent& event, float length, Point3F& point)
{
    // Terrain too, as the decal road editor's pick: a level's ground is
    // mostly terrain, and a pick of static shapes alone did nothing there.
    RayHitInfo hit;
    if (!gServerContainer.castRay(event.pos, event.pos + event.vec * length,
                                  StaticShapeObjectType | TerrainObjectType, &hit))
        return false;
    point = hit.point;
    return true;
}

const char* pointText(const Point3F& point)
{
    char text[96];
    // Each number keeps six significant digits, so 1234.567 is written as 1234.57 and does not
    // come back exactly through parsePoint. Three floats in this form fit the buffer with room to
    // spare.
    std::snprintf(text, sizeof(text), "%g %g %g", double(point.x), double(point.y), double(point.z));
    return Con::copyToScratchText(text);
}

bool parsePoint(const char* text, Point3F& out)
{
    Point3F read(0.0f, 0.0f, 0.0f);
    // All three numbers must be read before out is touched: "1 2" fails and leaves it alone. Text
    // after the third number is ignored, so "1 2 3 4" passes.
    if (!text || std::sscanf(text, "%g %g %g", &read.x, &read.y, &read.z) != 3)
        return false;
    out = read;
    return true;
}

ScreenProjector::ScreenProjector(const GuiTSCtrl& view) : mViewport(view.getSavedViewport())
{
    // The product is built once so that many points can share it. It holds the view's saved
    // matrices, so a projector kept after the camera moves gives old positions.
    mWorldToClip.mul(view.getSavedProjection(), view.getSavedWorldMatrix());
}

Point3F ScreenProjector::operator()(const Point3F& world) const
{
    Point3F screen;
    (void)MathUtils::projectToViewport(world, screen, mViewport, mWorldToClip);
    return screen;
}

// A cheap first test that may say yes too often: true only means the box might come within margin
// of the mouse. Cases it cannot judge also give true, so nothing under the mouse is ruled out by
// mistake.
bool ScreenProjector::boxMayReach(const Point3F& lo, const Point3F& hi, const Point2I& mouse, float margin) const
{
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three low bits of the counter choose the corner: 5 is binary 101 and takes hi.x,
        // lo.y and hi.z.
        const Point3F at((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        Point4F clip;
        mWorldToClip.mul(Point4F(at.x, at.y, at.z, 1.0f), clip);
        // Behind the eye (or not finite) the hull says nothing.
        if (!(clip.w > 0.0f))
            return true;
        Point3F screen;
        (void)MathUtils::projectToViewport(at, screen, mViewport, mWorldToClip);
        if (!std::isfinite(screen.x) || !std::isfinite(screen.y))
            return true;
        // Corner 0 sets all four bounds. Comparing with the initial zeros would stretch the
        // rectangle to the screen's origin.
        minX = corner == 0 || screen.x < minX ? screen.x : minX;
        maxX = corner == 0 || screen.x > maxX ? screen.x : maxX;
        minY = corner == 0 || screen.y < minY ? screen.y : minY;
        maxY = corner == 0 || screen.y > maxY ? screen.y : maxY;
    }
    // One pixel more each way for the truncation to whole pixels.
    const float mx = float(mouse.x), my = float(mouse.y);
    // With corners from 100 to 120 and a margin of 4, a mouse x from 95 to 125 passes.
    return mx >= minX - margin - 1.0f && mx <= maxX + margin + 1.0f && my >= minY - margin - 1.0f &&
           my <= maxY + margin + 1.0f;
}

void placeGizmo(Gizmo* gizmo, const MatrixF& frame, const Point3F& point, float width, float depth)
{
    // Width travels in the gizmo's x scale and depth in its z scale; takeGizmoChange reads them
    // back from the same places.
    gizmo->placeAt(frame, point, Point3F(width, 1.0f, depth));
}

bool takeGizmoChange(Gizmo* gizmo, SolidNode& out)
{
    // When there is nothing to take, out stays as it was.
    if (!gizmo || !gizmo->dirty)
        return false;
    out.point = gizmo->transform.getPosition();
    out.width = gizmo->scale.x;
    out.depth = gizmo->scale.z;
    // Column 2 is the transform's z axis, which serves as the node's normal.
    out.normal = gizmo->transform.getColumn3F(2);
    // Clearing the flag makes sure one change is taken only once.
    gizmo->dirty = false;
    return true;
}

void renderGizmo(EditTSCtrl& view, std::int32_t gizmoMode)
{
    Gizmo* gizmo = view.getGizmo();
    GizmoProfile* profile = view.getGizmoProfile();
    if (!gizmo || !profile)
        return;
    // The mode must be in the profile before the gizmo renders.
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
    const ScreenProjector project(*view);
    const std::uint32_t count = points.size();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const Point3F screen = project(points[i]);
        // A depth above 1 lies outside the visible range, so its screen position is not worth
        // drawing.
        if (screen.z > 1.0f)
            continue;
        const Point2I at(std::int32_t(screen.x), std::int32_t(screen.y));
        // Only the center is tested, so a square near the border is drawn whole or not at all.
        if (!inside(bounds, at))
            continue;
        Point2I half = look.halfSize;
        // Two more pixels on each side turn a half size of 4 into 6.
        if (std::int32_t(i) == look.hover)
            half = Point2I(half.x + 2, half.y + 2);
        // The selected color wins over the first and last node colors, and a lone node counts as
        // the first. The hover changes the size alone, so it can combine with any of them.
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

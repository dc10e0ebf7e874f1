// The decal editor's drawing: the gizmo and the clipped outlines and box
// corners of the selected and hovered instances in the 3D pass, and the
// selected instance's pixel size in the 2D overlay.
#include <cstdio>

#include "gfx/gFont.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTransformSaver.h"
#include "gui/core/guiControlProfile.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/gizmoProfile.h"
#include "gui/worldeditor/guiDecalEditorCtrl.h"
#include "math/mathUtils.h"
#include "qnr/decal/decalManager.h"

namespace
{
// Draws the decal editor's view of decal instances, in world space and as a screen label. The
// scene pass sends the selected and the hovered instance through one shared routine, each with its
// own outline buffer that is refilled on every draw. The overlay pass works on its own: it
// projects the selected instance's position with the saved view and centres the text under that
// point. Neither pass changes the instances, and a missing device, draw helper or decal just
// leaves its part undrawn.
const ColorI kDecalOutlineColor(255, 255, 255, 255);

GFXStateBlockSpec decalEditorDrawState()
{
    GFXStateBlockSpec spec;
    spec.blendDefined = true;
    spec.blendEnable = true;
    spec.blendSrc = GFXBlendSrcAlpha;
    spec.blendDest = GFXBlendInvSrcAlpha;
    // Depth is tested but not written, so nearer geometry hides the corner lines while the lines
    // hide nothing drawn after them.
    spec.zDefined = true;
    spec.zEnable = true;
    spec.zWriteEnable = false;
    return spec;
}
} // namespace

void GuiDecalEditorCtrl::renderScene(const RectI&)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    GFXTransformSaver saver;
    DecalInstance* selected = getSelectedDecal();
    if (selected)
    {
        if (Gizmo* gizmo = getGizmo())
            gizmo->render(getCameraQuery().cameraMatrix, getCameraQuery().fov);
        // The gizmo's drawing may not remove decals, but read it again all the same.
        selected = getSelectedDecal();
        drawInstance(selected, mSelectedOutline);
    }
    // With nothing hovered this passes null, which drawInstance accepts.
    drawInstance(getHoveredDecal(), mHoveredOutline);
}

void GuiDecalEditorCtrl::drawInstance(DecalInstance* decal, std::vector<Point3F>& outline)
{
    GFXDevice* device = GFXDevice::get();
    GFXDrawHelper* draw = device ? device->getDrawHelper() : nullptr;
    if (!decal || !draw || !gDecalManager)
        return;
    // Emptied first, so a decal that fails to clip keeps no points from an earlier draw.
    outline.clear();
    // Lines join neighbouring points, so five points give four lines; none or one gives no line.
    if (gDecalManager->clipDecal(decal, &outline))
        for (std::size_t i = 1; i < outline.size(); ++i)
            draw->drawLine(outline[i - 1], outline[i], kDecalOutlineColor);
    const GFXStateBlockSpec state = decalEditorDrawState();
    // The corners do not depend on the clip, so a decal without an outline still shows its box, a
    // cube with the decal's size on each side.
    draw->drawBoxCorners(state, Point3F(decal->size, decal->size, decal->size), decal->position,
                         instanceTransform(*decal, decal->position), kDecalOutlineColor);
}

void GuiDecalEditorCtrl::drawOverlay(const Point2I& offset, const RectI& updateRect)
{
    Parent::drawOverlay(offset, updateRect);
    DecalInstance* decal = getSelectedDecal();
    if (!smRenderPixelSize || !decal)
        return;
    GFXDevice* device = GFXDevice::get();
    GFXDrawHelper* draw = device ? device->getDrawHelper() : nullptr;
    GizmoProfile* gizmoProfile = getGizmoProfile();
    if (!draw || !gizmoProfile)
        return;
    const RectI& viewport = getSavedViewport();
    const float pixelSize =
        decal->calcPixelSize(std::uint32_t(viewport.extent.y), getCameraQuery().cameraMatrix.getPosition(),
                             getWorldToScreenScale().y);
    Point3F screen;
    // When the position cannot be projected there is no place for the label, so nothing is drawn.
    if (!MathUtils::projectWorldToScreen(decal->position, screen, viewport, getSavedWorldMatrix(),
                                         getSavedProjection()))
        return;
    char text[64];
    std::snprintf(text, sizeof(text), "%0.3f", double(pixelSize));
    GFont* labelFont = gizmoProfile->font.isNull() ? nullptr : gizmoProfile->font.getPointer();
    const std::int32_t width = labelFont ? std::int32_t(labelFont->measureText(text)) : 0;
    const std::int32_t height = labelFont ? std::int32_t(labelFont->getHeight()) : 0;
    const std::int32_t x = std::int32_t(screen.x);
    const std::int32_t y = std::int32_t(screen.y) + 12;
    const std::int32_t half = width / 2;
    // The box reaches two pixels past the measured text on each side: with x at 100 and a width of
    // 40 it runs from 78 to 122, and the text starts at 80.
    draw->fillRect(Point2I(x - half - 2, y - 1), Point2I(x + half + 2, y + height + 1),
                   gizmoProfile->inactiveColor);
    GuiControlProfile* profile = getControlProfile();
    GFont* textFont = profile && !profile->mFont.isNull() ? profile->mFont.getPointer() : nullptr;
    if (!textFont)
        return;
    draw->setSavedTextColor(gizmoProfile->activeColor);
    draw->setModulationColor(gizmoProfile->activeColor);
    (void)draw->drawText(textFont, Point2I(x - half, y), text);
    // The modulation colour is device-wide drawing state, so it is reset to keep later drawing
    // untinted.
    draw->resetModulationColor();
}

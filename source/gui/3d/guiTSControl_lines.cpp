// Wide screen-space lines between world points over a 3D view.
#include <cmath>
#include <cstring>

#include "gfx/gfxDevice.h"
#include "gui/3d/guiTSControl.h"
#include "math/mathUtils.h"

namespace
{
// Used on the world points before clipping and again on the screen points before drawing.
bool isFinitePoint(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Written straight into the locked vertex buffer, so field order and sizes must match the position
// and colour format that allocPositionColor sets up.
struct LineVertex
{
    float x, y, z;
    std::uint8_t color[4];
};
} // namespace

// Expands the segment into a rectangle of four corners and draws it as a two-triangle strip, which
// gives any width without relying on device line widths.
void drawScreenLine(const Point3F& p0In, const Point3F& p1In, const ColorI& color, float width)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    Point3F p0 = p0In;
    Point3F p1 = p1In;
    // Kept when both ends share the same x and y: there is no direction to normalise, and dividing
    // by the zero length would give NaN. The result is a dot 0.2 long and width high.
    Point2F side(0.0f, width / 2.0f);
    Point2F extend(0.1f, 0.0f);
    if (p0.x != p1.x || p0.y != p1.y)
    {
        // s is the direction turned by a right angle, so it has the same length as e. From (10,
        // 20) to (110, 20) with width 4, side is (0, 2) and extend (0.1, 0), giving corners at x
        // 9.9 and 110.1 and y 18 and 22.
        Point2F s(p0.y - p1.y, p1.x - p0.x);
        Point2F e(p1.x - p0.x, p1.y - p0.y);
        const float length = std::sqrt(s.x * s.x + s.y * s.y);
        side = Point2F(s.x / length * (width / 2.0f), s.y / length * (width / 2.0f));
        extend = Point2F(e.x / length * 0.1f, e.y / length * 0.1f);
    }
    p0.x -= extend.x;
    p0.y -= extend.y;
    p1.x += extend.x;
    p1.y += extend.y;

    GFXVertexBufferRef buffer;
    buffer.allocPositionColor(device, 4, VolatileBuffer);
    auto* out = buffer ? static_cast<LineVertex*>(buffer->lock(0, 4)) : nullptr;
    if (!out)
        return;
    ColorI deviceColor = color;
    // Reorders the channels to the device's layout on a local copy, leaving the caller's colour
    // alone.
    GFXDevice::smGFXVertexColorSwizzle->applyInPlace(&deviceColor, 4);
    // Strip order: both ends on one side, then both on the other, so corners 0-1-2 and 1-2-3 cover
    // the rectangle.
    const Point3F corners[4] = {
        Point3F(p0.x + side.x, p0.y + side.y, p0.z), Point3F(p1.x + side.x, p1.y + side.y, p1.z),
        Point3F(p0.x - side.x, p0.y - side.y, p0.z), Point3F(p1.x - side.x, p1.y - side.y, p1.z)};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        out[i] = LineVertex{corners[i].x, corners[i].y, corners[i].z, {}};
        std::memcpy(out[i].color, &deviceColor, 4);
    }
    buffer->unlock();

    device->bindVertexBuffer(buffer, 0);
    GFXStateBlockSpec spec;
    spec.cullDefined = true;
    spec.cullMode = GFXCullNone;
    spec.zDefined = true;
    // No depth test, so the line shows over world geometry already drawn.
    spec.zEnable = false;
    spec.zWriteEnable = true;
    spec.blendDefined = true;
    spec.blendEnable = true;
    spec.blendSrc = GFXBlendSrcAlpha;
    spec.blendDest = GFXBlendInvSrcAlpha;
    spec.blendOp = GFXBlendOpAdd;
    device->setStateBlockBySpec(spec);
    device->useGenericShaders(GFXDevice::GSColor);
    device->drawPrimitive(GFXTriangleStrip, 0, 2);
}

void GuiTSCtrl::drawLine(Point3F p0, Point3F p1, const ColorI& color, float width)
{
    // A NaN end would clip to nothing sensible and reach the device as a NaN vertex.
    if (!isFinitePoint(p0) || !isFinitePoint(p1) || !std::isfinite(width))
        return;
    // Shortens the by-value copies in world space. This has to precede projection, since a point
    // behind the camera would project to a misleading place.
    if (!mSavedFrustum.clipSegment(p0, p1))
        return;
    Point3F s0;
    Point3F s1;
    (void)MathUtils::projectWorldToScreen(p0, s0, mSavedViewport, mSavedWorldMatrix, mSavedProjection);
    (void)MathUtils::projectWorldToScreen(p1, s1, mSavedViewport, mSavedWorldMatrix, mSavedProjection);
    // The ends are kept inside the view's rectangle, where it lies on the
    // canvas: a view away from the canvas origin would otherwise cut its
    // lines off at a line as far from its left edge as the view is wide.
    const float left = float(mSavedViewport.point.x);
    const float top = float(mSavedViewport.point.y);
    const float right = left + float(mSavedViewport.extent.x);
    const float bottom = top + float(mSavedViewport.extent.y);
    for (Point3F* s : {&s0, &s1})
    {
        s->x = std::max(std::min(right, s->x), left);
        s->y = std::max(std::min(bottom, s->y), top);
        s->z = 0.0f;
    }
    if (!isFinitePoint(s0) || !isFinitePoint(s1))
        return;
    drawScreenLine(s0, s1, color, width);
}

void GuiTSCtrl::drawLineList(const Vector<Point3F>& points, const ColorI& color, float width)
{
    // Joins neighbours into an open path: four points give three lines, and an empty list or a
    // single point draws nothing.
    for (std::uint32_t i = 1; i < points.size(); ++i)
        drawLine(points[i - 1], points[i], color, width);
}

// Wide screen-space lines between world points over a 3D view.
#include <cmath>
#include <cstring>
#include <limits>

#include "gfx/gfxDevice.h"
#include "gui/3d/guiTSControl.h"
#include "math/mPlane.h"
#include "math/mathUtils.h"

namespace
{
bool insideAll(std::uint32_t count, const Plane3F* planes, const Point3F& p, float tolerance)
{
    for (std::uint32_t i = 0; i < count; ++i)
        if (planes[i].distToPlane(p) < -tolerance)
            return false;
    return true;
}

bool isFinitePoint(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

struct LineVertex
{
    float x, y, z;
    std::uint8_t color[4];
};
} // namespace

bool clipSegmentToPlanes(std::uint32_t planeCount, const Plane3F* planes, Point3F& a, Point3F& b)
{
    const float largest = std::numeric_limits<float>::max();
    float tMin = largest;
    float tMax = -largest;
    std::uint32_t hits = 0;
    const Point3F dir = b - a;
    for (std::uint32_t i = 0; i < planeCount; ++i)
    {
        const float t = planeIntersectSegment(planes[i], a, b);
        if (!(t >= 0.0f && t <= 1.0f))
            continue;
        const Point3F q = a + dir * t;
        if (!insideAll(planeCount, planes, q, 0.0001f))
            continue;
        tMax = std::max(tMax, t);
        tMin = std::min(tMin, t);
        ++hits;
    }
    if (hits == 0)
        return insideAll(planeCount, planes, a, 1e-6f);
    if (hits == 1)
    {
        if (insideAll(planeCount, planes, a, 1e-6f))
            b = a + dir * tMax;
        else
            a = a + dir * tMin;
        return true;
    }
    const Point3F start = a;
    if (tMin < largest)
        a = start + dir * tMin;
    if (tMax > -largest)
        b = start + dir * tMax;
    return true;
}

void drawScreenLine(const Point3F& p0In, const Point3F& p1In, const ColorI& color, float width)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    Point3F p0 = p0In;
    Point3F p1 = p1In;
    Point2F side(0.0f, width / 2.0f);
    Point2F extend(0.1f, 0.0f);
    if (p0.x != p1.x || p0.y != p1.y)
    {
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
    GFXDevice::smGFXVertexColorSwizzle->applyInPlace(&deviceColor, 4);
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
    mSavedFrustum.update();
    Plane3F planes[ViewFrustum::PlaneCount];
    for (std::uint32_t i = 0; i < ViewFrustum::PlaneCount; ++i)
        planes[i] = mSavedFrustum.getPlane(i);
    if (!clipSegmentToPlanes(ViewFrustum::PlaneCount, planes, p0, p1))
        return;
    Point3F s0;
    Point3F s1;
    (void)MathUtils::projectWorldToScreen(p0, s0, mSavedViewport, mSavedWorldMatrix, mSavedProjection);
    (void)MathUtils::projectWorldToScreen(p1, s1, mSavedViewport, mSavedWorldMatrix, mSavedProjection);
    const float width0 = float(mSavedViewport.extent.x);
    const float height0 = float(mSavedViewport.extent.y);
    for (Point3F* s : {&s0, &s1})
    {
        s->x = std::max(std::min(width0, s->x), 0.0f);
        s->y = std::max(std::min(height0, s->y), 0.0f);
        s->z = 0.0f;
    }
    if (!isFinitePoint(s0) || !isFinitePoint(s1))
        return;
    drawScreenLine(s0, s1, color, width);
}

void GuiTSCtrl::drawLineList(const Vector<Point3F>& points, const ColorI& color, float width)
{
    for (std::uint32_t i = 1; i < points.size(); ++i)
        drawLine(points[i - 1], points[i], color, width);
}

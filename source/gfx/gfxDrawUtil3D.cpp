// GFXDrawHelper: simple shapes in world space, each drawn with the caller's
// state-block description.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/immediatePrim.h"
#include "math/mSubdividedSphere.h"
#include "scene/polyhedron.h"

namespace
{
/// Corner k of the unit cube: x from bit 2, y from bit 1, z from bit 0.
Point3F drawCubeCorner(std::uint32_t k)
{
    // Corner 6 is binary 110, so it gives (1, 1, -1). The face table below and drawBoxCorners both
    // depend on this bit order.
    return Point3F(k & 4 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 1 ? 1.0f : -1.0f);
}

// Corner numbers of the six faces, in order around the perimeter, so neighbours in a row share a
// cube edge and the last joins the first. In right-handed axes the six rows run clockwise seen
// from outside; a row turned the other way would be culled differently from the rest. Row 0 (0, 4,
// 6, 2) is the z = -1 side.
constexpr std::uint32_t kDrawCubeFaces[6][4] = {{0, 4, 6, 2}, {0, 2, 3, 1}, {0, 1, 5, 4},
                                                {3, 2, 6, 7}, {7, 6, 4, 5}, {3, 7, 5, 1}};

/// Point i of the 16-point unit circle in the XY plane, at 45 - 22.5 i degrees.
Point3F drawCirclePoint(std::uint32_t i, float z)
{
    // The points run clockwise seen from +z: i = 0 is 45 degrees, i = 2 is 0 degrees, the point
    // (1, 0). The modulo makes point 16 exactly point 0, so a ring of 17 points closes without a
    // rounding gap.
    const double angle = (45.0 - 22.5 * double(i % 16)) * 3.14159265358979323846 / 180.0;
    return Point3F(float(std::cos(angle)), float(std::sin(angle)), z);
}

/// Vertices a primitive of the type takes in a list, or 0 for strips and fans.
std::uint32_t drawListVerticesPerPrimitive(GFXPrimType type)
{
    switch (type)
    {
    case GFXPointList:
        return 1;
    case GFXLineList:
        return 2;
    case GFXTriangleList:
        return 3;
    default:
        return 0;
    }
}

/// A rotation whose third column is axis (normalised, not zero).
MatrixF drawOrientAlong(const Point3F& axis)
{
    // A cross product with a parallel vector is zero and cannot be normalised, so an axis close to
    // z takes x as its helper instead.
    const Point3F helper = std::fabs(axis.z) < 0.999f ? Point3F(0.0f, 0.0f, 1.0f) : Point3F(1.0f, 0.0f, 0.0f);
    Point3F x = mCross(helper, axis);
    x.normalize();
    // Both factors are unit length and perpendicular, so y needs no normalising. The three columns
    // form a right-handed frame, which keeps the winding of the shapes turned by it.
    const Point3F y = mCross(axis, x);
    MatrixF m(true);
    m.setColumn(0, x);
    m.setColumn(1, y);
    m.setColumn(2, axis);
    return m;
}

/// The shared unit sphere mesh.
SubdividedSphere& drawSphereMesh()
{
    // Built on the first call and kept until the program ends, so the spheres drawn later share
    // its meshes.
    static SubdividedSphere sSphere;
    return sSphere;
}
} // namespace

// Draws in one piece when the vertices fit, else calls itself once for each piece. A list must
// hold exactly the vertices its primitives need, because the pieces are cut by primitive count and
// not by count.
void GFXDrawHelper::drawShape(const GFXStateBlockSpec& desc, const PosColorVertex* vertices,
                              std::uint32_t count, GFXPrimType type, std::uint32_t primitiveCount,
                              GFXDevice::GenericShadersType shading)
{
    if (count == 0 || primitiveCount == 0)
        return;
    const std::uint32_t limit = mDevice->maxDynamicVertices();
    if (count > limit)
    {
        // Lists split into whole primitives; a strip or fan cannot be cut
        // without repeating vertices, so it is refused.
        const std::uint32_t perPrimitive = drawListVerticesPerPrimitive(type);
        // With a limit of 1000, a triangle list takes 333 triangles (999 vertices) a piece, so 700
        // triangles go as 333, 333 and 34. The result is 0 for strips and fans, and also when the
        // limit is below one primitive, where a step of 0 would keep the loop below from ending.
        const std::uint32_t piecePrimitives = perPrimitive ? limit / perPrimitive : 0;
        if (piecePrimitives == 0)
        {
            Con::errorLine("GFXDrawHelper - a shape of %u vertices exceeds the device's %u dynamic vertices.",
                           count, limit);
            return;
        }
        for (std::uint32_t first = 0; first < primitiveCount; first += piecePrimitives)
        {
            const std::uint32_t primitives = std::min(piecePrimitives, primitiveCount - first);
            // A piece holds at most limit vertices, so the nested call goes straight to drawing
            // and the recursion is one level deep.
            drawShape(desc, vertices + std::size_t(first) * perPrimitive, primitives * perPrimitive, type,
                      primitives, shading);
        }
        return;
    }
    mDevice->setStateBlockBySpec(desc);
    mDevice->useGenericShaders(shading);
    drawColored(vertices, count, type, primitiveCount);
}

// ---- Flat shapes ------------------------------------------------------------------------

void GFXDrawHelper::drawTriangle(const GFXStateBlockSpec& desc, const Point3F& p0, const Point3F& p1,
                                 const Point3F& p2, const ColorI& color)
{
    const ColorI c = toDeviceColor(color);
    // Wireframe is drawn as real lines, with the first point repeated to close the outline. Unlike
    // a triangle in wireframe fill, lines are not subject to face culling, so the outline shows
    // from both sides.
    if (desc.fillMode == GFXFillWireframe)
    {
        const PosColorVertex vertices[4] = {makeVertex(p0, c), makeVertex(p1, c), makeVertex(p2, c),
                                            makeVertex(p0, c)};
        drawShape(desc, vertices, 4, GFXLineStrip, 3);
        return;
    }
    const PosColorVertex vertices[3] = {makeVertex(p0, c), makeVertex(p1, c), makeVertex(p2, c)};
    drawShape(desc, vertices, 3, GFXTriangleList, 1);
}

// Takes the points in order around the outline. The filled form is a fan from points[0], so it
// covers the polygon correctly when the polygon is convex.
void GFXDrawHelper::drawPolygon(const GFXStateBlockSpec& desc, const Point3F* points, std::uint32_t count,
                                const ColorI& color)
{
    if (!points || count == 0)
        return;
    const ColorI c = toDeviceColor(color);
    std::vector<PosColorVertex> vertices;
    for (std::uint32_t i = 0; i < count; ++i)
        vertices.push_back(makeVertex(points[i], c));
    if (desc.fillMode == GFXFillWireframe)
    {
        // The repeated first point makes count + 1 vertices and count lines: five points give six
        // vertices and five lines.
        vertices.push_back(vertices[0]);
        drawShape(desc, vertices.data(), count + 1, GFXLineStrip, count);
        return;
    }
    // Tested after the wireframe case, which can still draw one or two points as lines. Below
    // three points, count - 2 would be zero or wrap round to a huge unsigned number.
    if (count < 3)
        return;
    drawShape(desc, vertices.data(), count, GFXTriangleFan, count - 2);
}

// a and b are opposite corners. With b above a in both coordinates the triangles wind clockwise
// seen from +z; swapping the corners in just one coordinate reverses that and so changes which
// side is culled.
void GFXDrawHelper::drawRectAtZ(const GFXStateBlockSpec& desc, const Point2F& a, const Point2F& b, float z,
                                const ColorI& color)
{
    const ColorI c = toDeviceColor(color);
    const auto at = [&](float x, float y) { return makeVertex(Point3F(x, y, z), c); };
    if (desc.fillMode == GFXFillWireframe)
    {
        // Four outline edges as a strip, which leaves out the diagonal that the two triangles of
        // the filled form share.
        const PosColorVertex vertices[5] = {at(a.x, a.y), at(a.x, b.y), at(b.x, b.y), at(b.x, a.y),
                                            at(a.x, a.y)};
        drawShape(desc, vertices, 5, GFXLineStrip, 4);
        return;
    }
    const PosColorVertex vertices[6] = {at(a.x, a.y), at(a.x, b.y), at(b.x, b.y),
                                        at(a.x, a.y), at(b.x, b.y), at(b.x, a.y)};
    drawShape(desc, vertices, 6, GFXTriangleList, 2);
}

// The quad lies in the z = 0 plane around the origin, so the caller places it through the world
// matrix. A size of (4, 2) puts the corners at x = ±2 and y = ±1. The vertices are a fan whatever
// the fill mode, so wireframe is left to the description.
void GFXDrawHelper::drawPlaneQuad(const GFXStateBlockSpec& desc, const Point2F& size, const ColorI& color)
{
    const ColorI c = toDeviceColor(color);
    const float w = size.x / 2.0f, h = size.y / 2.0f;
    const PosColorVertex vertices[4] = {
        makeVertex(Point3F(-w, -h, 0.0f), c), makeVertex(Point3F(-w, h, 0.0f), c),
        makeVertex(Point3F(w, h, 0.0f), c), makeVertex(Point3F(w, -h, 0.0f), c)};
    drawShape(desc, vertices, 4, GFXTriangleFan, 2);
}

// ---- Cubes ---------------------------------------------------------------------------------

void GFXDrawHelper::drawBox(const GFXStateBlockSpec& desc, const Box3F& box, const ColorI& color,
                            const MatrixF* xfm)
{
    // The centre goes in as the position, which is added after xfm has been applied, so a rotation
    // in xfm turns the box about its own centre and not about the world origin.
    drawCube(desc, box.getExtents(), box.getCenter(), color, xfm);
}

void GFXDrawHelper::drawCube(const GFXStateBlockSpec& desc, const Point3F& size, const Point3F& position,
                             const ColorI& color, const MatrixF* xfm)
{
    if (desc.fillMode == GFXFillWireframe)
        drawWireCube(desc, size, position, color, xfm);
    else
        drawSolidCube(desc, size, position, color, xfm);
}

namespace
{
Point3F drawCubeVertex(std::uint32_t corner, const Point3F& size, const Point3F& position, const MatrixF* xfm)
{
    // The corner is scaled to half the size first, then transformed, then moved. Size (2, 4, 6)
    // with corner 6 gives (1, 2, -3) before xfm. Adding the position last keeps it out of any
    // rotation or scale in xfm.
    const Point3F unit = drawCubeCorner(corner);
    Point3F point(unit.x * size.x / 2.0f, unit.y * size.y / 2.0f, unit.z * size.z / 2.0f);
    if (xfm)
        xfm->mulP(point);
    return point + position;
}
} // namespace

// Draws each face as its own closed strip of five vertices, so an edge shared by two faces is
// drawn twice: 24 lines for 12 edges. With a blended colour the overlap can show.
void GFXDrawHelper::drawWireCube(const GFXStateBlockSpec& desc, const Point3F& size, const Point3F& position,
                                 const ColorI& color, const MatrixF* xfm)
{
    const ColorI c = toDeviceColor(color);
    PosColorVertex vertices[30];
    for (std::uint32_t face = 0; face < 6; ++face)
        for (std::uint32_t k = 0; k < 5; ++k)
            vertices[face * 5 + k] =
                makeVertex(drawCubeVertex(kDrawCubeFaces[face][k % 4], size, position, xfm), c);
    // Pairs of first vertex and line count. The starts step by 5 and the count is 4, so no line
    // joins one face to the next.
    const std::uint32_t runs[6][2] = {{0, 4}, {5, 4}, {10, 4}, {15, 4}, {20, 4}, {25, 4}};
    // The state block and shading are set here because the six runs go to drawColoredRuns
    // directly, without drawShape, which takes a single run.
    mDevice->setStateBlockBySpec(desc);
    mDevice->useGenericShaders(GFXDevice::GSColor);
    drawColoredRuns(vertices, 30, GFXLineStrip, runs, 6);
}

void GFXDrawHelper::drawSolidCube(const GFXStateBlockSpec& desc, const Point3F& size, const Point3F& position,
                                  const ColorI& color, const MatrixF* xfm)
{
    const ColorI c = toDeviceColor(color);
    // Splits a face into triangles 0, 1, 3 and 1, 2, 3, which share the diagonal from 1 to 3. Both
    // keep the winding of the face row, so the two halves are culled alike.
    static constexpr std::uint32_t kOrder[6] = {0, 1, 3, 1, 2, 3};
    PosColorVertex vertices[36];
    for (std::uint32_t face = 0; face < 6; ++face)
        for (std::uint32_t k = 0; k < 6; ++k)
            vertices[face * 6 + k] =
                makeVertex(drawCubeVertex(kDrawCubeFaces[face][kOrder[k]], size, position, xfm), c);
    drawShape(desc, vertices, 36, GFXTriangleList, 12);
}

// Draws three short lines inward along the edges from each corner of the box. The points are
// transformed here on the CPU and sent through ImmediatePrim, not through the helper's own vertex
// path.
void GFXDrawHelper::drawBoxCorners(const GFXStateBlockSpec& desc, const Point3F& size,
                                   const Point3F& position, const MatrixF& transform, const ColorI& color)
{
    GFXTransformGuard guard;
    mDevice->setStateBlockBySpec(desc);
    MatrixF m = transform;
    m.scale(size);
    // Replaces whatever translation transform carried: its rotation and scale are used, its
    // position is not.
    m.setPosition(position);
    ImmediatePrim::color(color);
    // 8 corners times 3 axes times 2 vertices is 48, so the count must follow any change to the
    // loops below.
    ImmediatePrim::begin(GFXLineList, 48);
    for (std::uint32_t k = 0; k < 8; ++k)
    {
        // Halving the ±1 corner gives a cube of side 1, so scaling by size yields the full
        // dimensions.
        const Point3F corner = drawCubeCorner(k) * 0.5f;
        for (std::uint32_t axis = 0; axis < 3; ++axis)
        {
            // Moving one coordinate from ±0.5 to ±0.4 makes the line a tenth of that edge: on a
            // side of 10 it is 1 long. Indexing from x relies on x, y and z lying next to each
            // other in the point.
            Point3F inner = corner;
            (&inner.x)[axis] *= 0.8f;
            Point3F a = corner, b = inner;
            m.mulP(a);
            m.mulP(b);
            ImmediatePrim::vertex3fv(a);
            ImmediatePrim::vertex3fv(b);
        }
    }
    ImmediatePrim::end();
}

// ---- Round shapes ----------------------------------------------------------------------

void GFXDrawHelper::drawSphere(const GFXStateBlockSpec& desc, float radius, const Point3F& center,
                               const ColorI& color)
{
    // The mesh is fetched before the world matrix is pushed, so the early return leaves the matrix
    // stack balanced.
    const SubdividedSphere::Mesh* mesh = drawSphereMesh().getLevel(2);
    if (!mesh)
        return;
    const ColorI c = toDeviceColor(color);
    std::vector<PosColorVertex> vertices;
    vertices.reserve(std::size_t(mesh->count) * 3);
    for (std::uint32_t i = 0; i < mesh->count; ++i)
        for (const Point3F& corner : mesh->triangles[i].corners)
            vertices.push_back(makeVertex(corner, c));
    // The vertices stay on the unit sphere; radius and centre are applied by the world matrix, on
    // top of the one already set. The push must be matched by the pop after the draw, or later
    // shapes would inherit this scale.
    MatrixF m(true);
    m.scale(Point3F(radius, radius, radius));
    m.setPosition(center);
    mDevice->pushWorldMatrix();
    mDevice->multiplyWorldMatrix(m);
    drawShape(desc, vertices.data(), std::uint32_t(vertices.size()), GFXTriangleList, mesh->count);
    mDevice->popWorldMatrix();
}

// Builds a unit cone, apex at z = 1 and rim at z = 0, and lets the matrix turn it along the axis
// and stretch it to size.
void GFXDrawHelper::drawCone(const GFXStateBlockSpec& desc, const Point3F& basePoint, const Point3F& tipPoint,
                             float baseRadius, const ColorI& color)
{
    Point3F axis = tipPoint - basePoint;
    const float height = axis.length();
    // When base and tip coincide there is no direction to normalise, so z stands in. The height
    // scale is then 0 and the cone collapses to a flat disc.
    if (height > 0.0f)
        axis *= 1.0f / height;
    else
        axis = Point3F(0.0f, 0.0f, 1.0f);
    MatrixF m = drawOrientAlong(axis);
    // The scale comes after the position, which requires that scale changes just the three axis
    // columns; a scaled translation would move the base away from basePoint.
    m.setPosition(basePoint);
    m.scale(Point3F(baseRadius, baseRadius, height));

    const ColorI c = toDeviceColor(color);
    // Vertex 0 is the apex and vertices 1 to 17 are the rim, whose last point repeats its first.
    PosColorVertex vertices[18];
    vertices[0] = makeVertex(Point3F(0.0f, 0.0f, 1.0f), c);
    for (std::uint32_t i = 0; i < 17; ++i)
        vertices[1 + i] = makeVertex(drawCirclePoint(i, 0.0f), c);

    GFXTransformGuard guard;
    mDevice->pushWorldMatrix();
    mDevice->multiplyWorldMatrix(m);
    mDevice->setStateBlockBySpec(desc);
    mDevice->useGenericShaders(GFXDevice::GSModColorTexture);
    // The first fan joins the apex to the rim: 18 vertices, 16 triangles. The second starts at rim
    // point 1 and fills the base from the same 17 rim vertices: 15 triangles, the last with no
    // area because vertex 17 equals vertex 1.
    const std::uint32_t runs[2][2] = {{0, 16}, {1, 15}};
    drawColoredRuns(vertices, 18, GFXTriangleFan, runs, 2);
    mDevice->popWorldMatrix();
}

void GFXDrawHelper::drawCylinder(const GFXStateBlockSpec& desc, const Point3F& basePoint,
                                 const Point3F& endPoint, float radius, const ColorI& color)
{
    Point3F axis = endPoint - basePoint;
    const float length = axis.length();
    if (length > 0.0f)
        axis *= 1.0f / length;
    else
        axis = Point3F(0.0f, 0.0f, 1.0f);
    MatrixF m = drawOrientAlong(axis);
    m.setPosition(basePoint);
    // The far ring lies at z = 0.5, so the length is doubled: a length of 3 scales z by 6, and 0.5
    // times 6 is 3 again.
    m.scale(Point3F(radius, radius, 2.0f * length));

    const ColorI c = toDeviceColor(color);
    // Vertices 0 to 16 are the ring at the end point, 17 to 33 the ring at the base, and 34 to 67
    // the side, alternating between the two rings.
    PosColorVertex vertices[68];
    for (std::uint32_t i = 0; i < 17; ++i)
    {
        vertices[i] = makeVertex(drawCirclePoint(i, 0.5f), c);
        vertices[17 + i] = makeVertex(drawCirclePoint(i, 0.0f), c);
        vertices[34 + 2 * i] = makeVertex(drawCirclePoint(i, 0.5f), c);
        vertices[35 + 2 * i] = makeVertex(drawCirclePoint(i, 0.0f), c);
    }

    GFXTransformGuard guard;
    mDevice->pushWorldMatrix();
    mDevice->multiplyWorldMatrix(m);
    mDevice->setStateBlockBySpec(desc);
    mDevice->useGenericShaders(GFXDevice::GSModColorTexture);
    // Filled by hand because fans and a strip are drawn from the same buffer, while
    // drawColoredRuns takes one primitive type for its runs.
    GFXVertexBufferRef buffer;
    buffer.allocPositionColor(mDevice, 68, VolatileBuffer);
    if (void* out = buffer ? buffer->lock(0, 68) : nullptr)
    {
        std::memcpy(out, vertices, sizeof(vertices));
        buffer->unlock();
        mDevice->bindVertexBuffer(buffer, 0);
        mDevice->drawPrimitive(GFXTriangleFan, 0, 16);
        mDevice->drawPrimitive(GFXTriangleFan, 17, 16);
        // The 34 side vertices make 32 triangles, two for each of the 16 segments; the repeated
        // ring point closes the seam.
        mDevice->drawPrimitive(GFXTriangleStrip, 34, 32);
    }
    mDevice->popWorldMatrix();
}

// Splits the span from start to end into a cylinder for the shaft and a cone for the head, meeting
// at headBase. A zero baseRadius or headLengthFraction asks for a default in proportion to the
// length.
void GFXDrawHelper::drawArrow(const GFXStateBlockSpec& desc, const Point3F& start, const Point3F& end,
                              const ColorI& color, float baseRadius, float headLengthFraction)
{
    GFXTransformGuard guard;
    const Point3F span = end - start;
    const float length = span.length();
    Point3F dir = span;
    // For a zero span dir stays zero, so headBase equals end and both shapes fall back to their z
    // axis.
    if (length > 0.0f)
        dir *= 1.0f / length;
    const bool defaults = baseRadius == 0.0f && headLengthFraction == 0.0f;
    // A length of 10 with the default fraction puts the head's base 0.6 before the end.
    const float fraction = headLengthFraction == 0.0f ? 0.06f : headLengthFraction;
    const Point3F headBase = end - dir * (length * fraction);
    const float headLength = (end - headBase).length();
    const float shaftRadius = baseRadius == 0.0f ? 0.025f * length : baseRadius;
    const float headRadius = defaults
                                 ? float(std::tan(25.0 * 3.14159265358979323846 / 180.0)) * headLength * 0.5f
                                 : shaftRadius * 4.0f * 0.5f;
    drawCone(desc, headBase, end, headRadius, color);
    drawCylinder(desc, start, headBase, shaftRadius, color);
}

// ---- Grid ------------------------------------------------------------------------------------

void GFXDrawHelper::drawGrid(const GFXStateBlockSpec& desc, const Point3F& center, const Point2F& size,
                             const Point2F& step, const ColorI& color, std::int32_t plane)
{
    if (plane < PlaneXY || plane > PlaneYZ)
        return;
    const auto lineCount = [](float extent, float stride) -> std::uint32_t
    {
        // Written as a negated comparison so that a NaN step is turned away along with zero and
        // negative ones.
        if (!(stride > 0.0f))
            return 0;
        // Rounds the number of steps to the nearest whole and adds the closing line: 10 over 2.5
        // is 4 steps, so 5 lines.
        const double count = std::floor(double(extent) / double(stride) + 0.5) + 1.0;
        // A step tiny against the size would ask for billions of lines.
        return count > 0.0 && count < 1e6 ? std::uint32_t(count) : 0u;
    };
    const std::uint32_t nu = lineCount(size.x, step.x);
    const std::uint32_t nv = lineCount(size.y, step.y);
    if (nu <= 1 || nv <= 1)
        return;

    // The corner of the grid with the lowest coordinates. size.x runs along the plane's first axis
    // and size.y along its second, so in PlaneYZ a size of (10, 4) covers 10 in y and 4 in z.
    Point3F origin = center;
    switch (plane)
    {
    case PlaneXY:
        origin = Point3F(center.x - size.x / 2, center.y - size.y / 2, center.z);
        break;
    case PlaneXZ:
        origin = Point3F(center.x - size.x / 2, center.y, center.z - size.y / 2);
        break;
    default:
        origin = Point3F(center.x, center.y - size.x / 2, center.z - size.y / 2);
        break;
    }
    // Rounds to the nearest multiple of the step, so the lines fall on the same world multiples as
    // the centre moves: 3.2 with a step of 2 becomes 4.
    const auto snapped = [](float value, float stride)
    { return float(std::floor(double(value) / double(stride) + 0.5) * double(stride)); };

    const ColorI c = toDeviceColor(color);
    std::vector<PosColorVertex> vertices;
    vertices.reserve(std::size_t(nu + nv) * 2);
    const float firstAxis = plane == PlaneYZ ? origin.y : origin.x;
    const float secondAxis = plane == PlaneXY ? origin.y : origin.z;
    float u = snapped(firstAxis, step.x);
    for (std::uint32_t i = 0; i < nu; ++i, u += step.x)
    {
        Point3F a, b;
        if (plane == PlaneXY)
            a = Point3F(u, origin.y, origin.z), b = Point3F(u, origin.y + size.y, origin.z);
        else if (plane == PlaneXZ)
            a = Point3F(u, origin.y, origin.z), b = Point3F(u, origin.y, origin.z + size.y);
        else
            a = Point3F(origin.x, u, origin.z), b = Point3F(origin.x, u, origin.z + size.y);
        vertices.push_back(makeVertex(a, c));
        vertices.push_back(makeVertex(b, c));
    }
    float v = snapped(secondAxis, step.y);
    for (std::uint32_t i = 0; i < nv; ++i, v += step.y)
    {
        Point3F a, b;
        if (plane == PlaneXY)
            a = Point3F(origin.x, v, origin.z), b = Point3F(origin.x + size.x, v, origin.z);
        else if (plane == PlaneXZ)
            a = Point3F(origin.x, origin.y, v), b = Point3F(origin.x + size.x, origin.y, v);
        else
            a = Point3F(origin.x, origin.y, v), b = Point3F(origin.x, origin.y + size.x, v);
        vertices.push_back(makeVertex(a, c));
        vertices.push_back(makeVertex(b, c));
    }
    // As a line list, a grid too large for one buffer is split by drawShape instead of being
    // refused.
    drawShape(desc, vertices.data(), std::uint32_t(vertices.size()), GFXLineList, nu + nv);
}

// ---- Polyhedra --------------------------------------------------------------------------------

std::uint32_t GFXDrawHelper::extractFaceLoop(const PolyhedronVectorData& polyhedron, std::uint32_t faceIndex,
                                             std::uint32_t* out, std::uint32_t capacity)
{
    // Walks from vertex to vertex through the edges that name the face until it comes back to the
    // edge it began with. Each step scans the whole edge list, so the cost grows with loop length
    // times edge count.
    const Vector<PolyhedronEdge>& edges = polyhedron.getEdges();
    const auto namesFace = [faceIndex](const PolyhedronEdge& edge)
    { return edge.face[0] == faceIndex || edge.face[1] == faceIndex; };
    std::uint32_t first = 0;
    while (first < edges.size() && !namesFace(edges[first]))
        ++first;
    if (first == edges.size() || capacity == 0)
        return 0;
    // The two faces of an edge start from its opposite ends, so they walk it in opposite
    // directions and neighbouring faces keep matching windings when the edges are ordered
    // consistently.
    std::uint32_t current =
        edges[first].face[0] == faceIndex ? edges[first].vertex[0] : edges[first].vertex[1];
    // Marking the first edge as just used sends the walk away from it. With edges (0,1), (1,2),
    // (2,0), all naming the face in face[0], it starts at 0, takes (2,0) to 2 and (1,2) to 1, then
    // finds the first edge again and returns 0, 2, 1.
    std::uint32_t previousEdge = first;
    std::uint32_t length = 0;
    while (length < capacity)
    {
        out[length++] = current;
        std::uint32_t found = edges.size();
        for (std::uint32_t e = 0; e < edges.size(); ++e)
            if (e != previousEdge && namesFace(edges[e]) &&
                (edges[e].vertex[0] == current || edges[e].vertex[1] == current))
            {
                found = e;
                break;
            }
        // No other edge of the face continues from this vertex, so the outline is open.
        if (found == edges.size())
            return 0;
        // Tested before moving on, so a loop that exactly fills the capacity still succeeds.
        if (found == first)
            return length;
        current = edges[found].vertex[0] == current ? edges[found].vertex[1] : edges[found].vertex[0];
        previousEdge = found;
    }
    // The capacity ran out before the loop closed. This also ends a walk caught in a cycle that
    // does not contain the first edge.
    return 0;
}

void GFXDrawHelper::drawPolyhedron(const GFXStateBlockSpec& desc, const PolyhedronVectorData& polyhedron,
                                   const ColorI& color)
{
    if (desc.fillMode == GFXFillWireframe)
        drawWirePolyhedron(desc, polyhedron, color);
    else
        drawSolidPolyhedron(desc, polyhedron, color);
}

void GFXDrawHelper::drawWirePolyhedron(const GFXStateBlockSpec& desc, const PolyhedronVectorData& polyhedron,
                                       const ColorI& color)
{
    const ColorI c = toDeviceColor(color);
    const Vector<Point3F>& points = polyhedron.getPoints();
    std::vector<PosColorVertex> vertices;
    for (const PolyhedronEdge& edge : polyhedron.getEdges())
    {
        // Edges read from outside may name points that do not exist.
        if (edge.vertex[0] >= points.size() || edge.vertex[1] >= points.size())
            continue;
        vertices.push_back(makeVertex(points[edge.vertex[0]], c));
        vertices.push_back(makeVertex(points[edge.vertex[1]], c));
    }
    // If no edge was usable both counts are 0 and drawShape returns without drawing.
    drawShape(desc, vertices.data(), std::uint32_t(vertices.size()), GFXLineList,
              std::uint32_t(vertices.size() / 2));
}

void GFXDrawHelper::drawSolidPolyhedron(const GFXStateBlockSpec& desc, const PolyhedronVectorData& polyhedron,
                                        const ColorI& color)
{
    const Vector<Point3F>& points = polyhedron.getPoints();
    const std::uint32_t edgeCount = polyhedron.getEdges().size();
    if (points.empty() || edgeCount == 0)
        return;
    // Indices are 16 bits wide, so 0x10000 points, with a highest index of 65535, is the most they
    // can address.
    if (points.size() > mDevice->maxDynamicVertices() || points.size() > 0x10000u)
    {
        Con::errorLine("GFXDrawHelper - a shape of %u vertices exceeds the device's %u dynamic vertices.",
                       points.size(), mDevice->maxDynamicVertices());
        return;
    }
    const ColorI c = toDeviceColor(color);
    std::vector<PosColorVertex> vertices;
    for (const Point3F& point : points)
        vertices.push_back(makeVertex(point, c));

    // An edge names two faces and so adds at most two entries over all the loops. A cube has 12
    // edges, giving 24 entries for 6 faces of 4.
    const std::uint32_t capacity = 2 * edgeCount;
    std::vector<std::uint32_t> indices(capacity);
    std::vector<std::uint32_t> loops;
    std::uint32_t used = 0;
    const MatrixF& view = mDevice->getViewMatrix();
    const Point3F viewVector(view[1], view[5], view[9]);
    for (std::uint32_t face = 0; face < polyhedron.getPlanes().size() && used < capacity; ++face)
    {
        // Faces are culled here one by one unless the description explicitly turns culling off.
        // The test reads planes[face], so the planes must be in the same order as the face numbers
        // in the edges.
        if (!(desc.cullDefined && desc.cullMode == GFXCullNone))
        {
            const Plane3F& plane = polyhedron.getPlanes()[face];
            if (plane.x * viewVector.x + plane.y * viewVector.y + plane.z * viewVector.z > 0.0f)
                continue;
        }
        const std::uint32_t length =
            extractFaceLoop(polyhedron, face, indices.data() + used, capacity - used);
        // A loop needs three points to make a triangle, and an index past the points would read
        // outside the vertex buffer. A rejected loop does not advance used, so the next face
        // overwrites it.
        bool valid = length >= 3;
        for (std::uint32_t i = 0; valid && i < length; ++i)
            valid = indices[used + i] < points.size();
        if (!valid)
            continue;
        loops.push_back(length);
        used += length;
    }
    if (loops.empty())
        return;

    GFXPrimitiveBufferRef indexBuffer;
    indexBuffer.set(mDevice, capacity, 0, VolatileBuffer);
    std::uint16_t* out = indexBuffer ? indexBuffer->lock(0, capacity) : nullptr;
    if (!out)
        return;
    // The casts lose nothing: the loop indices were checked against the point count, which is at
    // most 0x10000. Entries beyond used stay unwritten and no draw below reads them.
    for (std::uint32_t i = 0; i < used; ++i)
        out[i] = std::uint16_t(indices[i]);
    indexBuffer->unlock();

    GFXVertexBufferRef buffer;
    buffer.allocPositionColor(mDevice, std::uint32_t(vertices.size()), VolatileBuffer);
    void* vertexOut = buffer ? buffer->lock(0, std::uint32_t(vertices.size())) : nullptr;
    if (!vertexOut)
        return;
    std::memcpy(vertexOut, vertices.data(), vertices.size() * sizeof(PosColorVertex));
    buffer->unlock();

    mDevice->setStateBlockBySpec(desc);
    mDevice->useGenericShaders(GFXDevice::GSColor);
    mDevice->bindVertexBuffer(buffer, 0);
    mDevice->bindPrimitiveBuffer(indexBuffer);
    std::uint32_t start = 0;
    // One fan for each face, in the order the loops were stored, so start must advance by the full
    // loop length. A cube's quads begin at 0, 4, 8 and so on, with 2 triangles each; the minimum
    // length of 3 keeps length - 2 positive.
    for (const std::uint32_t length : loops)
    {
        mDevice->drawIndexedPrimitive(GFXTriangleFan, 0, 0, std::uint32_t(vertices.size()), start,
                                      length - 2);
        start += length;
    }
}

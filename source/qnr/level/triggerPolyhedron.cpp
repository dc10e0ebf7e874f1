// The volume shape: parallelepiped, text form, console type, wire block and
// the shared mechanics of the volume classes.
#include "qnr/level/triggerPolyhedron.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "collision/boxConvex.h"
#include "console/console.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/stringStack.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTransformSaver.h"
#include "math/mMatrix.h"
#include "scene/sceneObject.h"
#include "scene/sceneRenderState.h"

namespace TriggerPolyhedron
{
// Replaces whatever out held with eight corners, six planes and twelve edges. Point 0 is c itself
// and point 7 the corner opposite. formatText recovers the vectors from point 0 and the order of
// the edges, so the point numbers, the face order and the edge table below must change together.
void makeParallelepiped(PolyhedronImpl& out, const Point3F& c, const Point3F& e1, const Point3F& e2,
                        const Point3F& e3)
{
    out.mPointList.setSize(8);
    out.mPlaneList.setSize(6);
    out.mEdgeList.setSize(12);
    Point3F* p = out.mPointList.address();
    p[0] = c;
    p[1] = c + e1;
    p[2] = c + e2;
    p[3] = c + e3;
    p[4] = c + e1 + e2;
    p[5] = c + e1 + e3;
    p[6] = c + e2 + e3;
    p[7] = c + e1 + e2 + e3;

    // Faces 0 to 2 meet at point 0 and faces 3 to 5 at point 7, so those two corners are enough to
    // place all six planes. The edge table refers to faces by their index here.
    const struct
    {
        Point3F normal;
        std::uint32_t through;
    } faces[6] = {{mCross(e3, e1), 0}, {mCross(e1, e2), 0}, {mCross(e2, e3), 0},
                  {mCross(e2, e1), 7}, {mCross(e3, e2), 7}, {mCross(e1, e3), 7}};
    // These normals face out for a negative triple product; turn them all
    // for a positive one so the volume always encloses its space.
    const bool inward = mDot(e1, mCross(e2, e3)) > 0.0f;
    // With e1, e2, e3 along x, y, z the triple product is 1. Face 0 then gets z cross x, which is
    // +y and points into the box from point 0, so it is negated to -y.
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        Point3F normal = faces[i].normal;
        normal.normalize();
        Plane3F& plane = out.mPlaneList[i];
        plane.setPlaneFromPointNormal(p[faces[i].through], normal);
        if (inward)
            plane.neg();
    }

    // Each row holds two faces, then the two points of the edge they share: {0, 4, 1, 5} is the
    // edge from point 1 to point 5 between faces 0 and 4. The rows that touch point 0 come in the
    // order e1, e3, e2.
    static constexpr std::uint32_t kEdges[12][4] = {{0, 1, 0, 1}, {0, 4, 1, 5}, {0, 3, 5, 3}, {0, 2, 3, 0},
                                                    {3, 2, 3, 6}, {2, 5, 6, 2}, {2, 1, 2, 0}, {4, 1, 1, 4},
                                                    {1, 5, 4, 2}, {4, 5, 4, 7}, {3, 4, 5, 7}, {3, 5, 7, 6}};
    for (std::uint32_t i = 0; i < 12; ++i)
    {
        PolyhedronEdge& edge = out.mEdgeList[i];
        edge.face[0] = kEdges[i][0];
        edge.face[1] = kEdges[i][1];
        edge.vertex[0] = kEdges[i][2];
        edge.vertex[1] = kEdges[i][3];
    }
}

// Expects twelve numbers: the corner, then the three edge vectors. Text after the twelfth number
// is ignored. Null counts as empty text, and out is left untouched whenever false is returned.
bool parseText(const char* text, PolyhedronImpl& out)
{
    float v[12];
    const int read = std::sscanf(text ? text : "", "%g %g %g %g %g %g %g %g %g %g %g %g", &v[0], &v[1], &v[2],
                                 &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]);
    if (read < 12)
        return false;
    makeParallelepiped(out, Point3F(v[0], v[1], v[2]), Point3F(v[3], v[4], v[5]), Point3F(v[6], v[7], v[8]),
                       Point3F(v[9], v[10], v[11]));
    return true;
}

// The inverse of parseText for shapes built by makeParallelepiped. Only point 0 and three edges
// are written, so any other shape is reduced to the parallelepiped these span. The buffer ends up
// empty when point 0 has fewer than three edges, and values are rounded to seven decimals.
void formatText(const PolyhedronImpl& polyhedron, char* buffer, std::uint32_t size)
{
    if (size == 0)
        return;
    buffer[0] = '\0';
    const std::uint32_t numPoints = polyhedron.getNumPoints();
    if (numPoints == 0)
        return;
    // The three edges at point 0 give the edge vectors.
    std::uint32_t found[3];
    std::uint32_t count = 0;
    for (const PolyhedronEdge& edge : polyhedron.mEdgeList)
    {
        if (count == 3)
            break;
        std::uint32_t other;
        if (edge.vertex[0] == 0)
            other = edge.vertex[1];
        else if (edge.vertex[1] == 0)
            other = edge.vertex[0];
        else
            continue;
        // An edge that names a point beyond the list gives empty text instead of an out-of-range
        // read below.
        if (other >= numPoints)
            return;
        found[count++] = other;
    }
    if (count < 3)
        return;
    const Point3F& c = polyhedron.mPointList[0];
    const Point3F a = polyhedron.mPointList[found[0]] - c;
    // The second and third entries swap places because the edge table meets e3 before e2. For a
    // built box found is {1, 3, 2}, and the text must list e1, e2, e3 to parse back to the same
    // shape.
    const Point3F b = polyhedron.mPointList[found[2]] - c;
    const Point3F d = polyhedron.mPointList[found[1]] - c;
    std::snprintf(buffer, size, "%7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f %7.7f",
                  c.x, c.y, c.z, a.x, a.y, a.z, b.x, b.y, b.z, d.x, d.y, d.z);
}

// Each list is a 32-bit count followed by its entries: points, planes, edges, in the order
// readPolyhedron expects. A box takes 4 + 96, 4 + 96 and 4 + 192 bytes, 396 in all.
void write(BitStream* stream, const PolyhedronImpl& polyhedron)
{
    stream->write(polyhedron.getNumPoints());
    for (const Point3F& point : polyhedron.mPointList)
    {
        stream->write(point.x);
        stream->write(point.y);
        stream->write(point.z);
    }
    stream->write(polyhedron.getNumPlanes());
    for (const Plane3F& plane : polyhedron.mPlaneList)
    {
        stream->write(plane.x);
        stream->write(plane.y);
        stream->write(plane.z);
        stream->write(plane.d);
    }
    stream->write(polyhedron.getNumEdges());
    for (const PolyhedronEdge& edge : polyhedron.mEdgeList)
    {
        for (std::uint32_t value : {edge.face[0], edge.face[1], edge.vertex[0], edge.vertex[1]})
            stream->write(value);
    }
}

namespace
{
/// A list count: refused above MaxWireCount and when the bytes left cannot
/// hold count entries of entryBytes.
bool readWireCount(BitStream* stream, std::uint32_t entryBytes, std::uint32_t& count)
{
    if (!stream->read(&count))
        return false;
    // Checked before any list is resized, so a bad count cannot cause a huge allocation. The extra
    // byte makes this bound slightly generous; the entry reads still check themselves. The product
    // is formed in 64 bits because 268435456 entries of 16 bytes would wrap to 0 in 32.
    const std::int64_t bytesLeft = stream->getReadByteSize() + 1;
    if (count > MaxWireCount || static_cast<std::int64_t>(count) * entryBytes > bytesLeft)
        return false;
    return true;
}

bool readFloats(BitStream* stream, float* values, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        if (!stream->read(&values[i]))
            return false;
    return true;
}

// Fills out as it goes, so a failure can leave it half read; read clears it then. The entry sizes
// 12, 16 and 16 must match what write sends per point, plane and edge.
bool readPolyhedron(BitStream* stream, PolyhedronImpl& out)
{
    std::uint32_t count = 0;
    if (!readWireCount(stream, 12, count))
        return false;
    out.mPointList.setSize(count);
    for (Point3F& point : out.mPointList)
        if (!readFloats(stream, &point.x, 1) || !readFloats(stream, &point.y, 1) ||
            !readFloats(stream, &point.z, 1))
            return false;
    if (!readWireCount(stream, 16, count))
        return false;
    out.mPlaneList.setSize(count);
    for (Plane3F& plane : out.mPlaneList)
        if (!readFloats(stream, &plane.x, 1) || !readFloats(stream, &plane.y, 1) ||
            !readFloats(stream, &plane.z, 1) || !readFloats(stream, &plane.d, 1))
            return false;
    if (!readWireCount(stream, 16, count))
        return false;
    out.mEdgeList.setSize(count);
    for (PolyhedronEdge& edge : out.mEdgeList)
        for (std::uint32_t* value : {&edge.face[0], &edge.face[1], &edge.vertex[0], &edge.vertex[1]})
            if (!stream->read(value))
                return false;
    return true;
}
} // namespace

// Either the whole shape arrives or out is empty. On failure both the stream status and its error
// flag are set, so a caller that checks either one sees it.
bool read(BitStream* stream, PolyhedronImpl& out)
{
    if (readPolyhedron(stream, out) && stream->getStatus() != Stream::IOError && !stream->hasError())
        return true;
    out.clear();
    stream->setStatus(Stream::IOError);
    stream->setError();
    return false;
}

// A shape without points gets a unit cube around the origin. Otherwise the box starts inside out,
// so that the first point sets both its minimum and its maximum.
Box3F objectBoxOf(const PolyhedronImpl& polyhedron)
{
    if (polyhedron.mPointList.empty())
        return Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    Box3F box(1e10f, 1e10f, 1e10f, -1e10f, -1e10f, -1e10f);
    for (const Point3F& point : polyhedron.mPointList)
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            box.minExtents[i] = std::min(box.minExtents[i], point[i]);
            box.maxExtents[i] = std::max(box.maxExtents[i], point[i]);
        }
    return box;
}

// The planes are in the polyhedron's own unscaled space, so the list also needs the matrix from
// setClipTransform. Polygons collected earlier are dropped, and adding stops at the first plane
// the list does not accept.
void setClipPlanes(EarlyOutPolyList& list, const PolyhedronImpl& polyhedron)
{
    list.clear();
    list.clearClipPlanes();
    for (const Plane3F& plane : polyhedron.mPlaneList)
        if (!list.addClipPlane(plane))
            break;
}

// Builds the matrix from world space to unscaled object space: the world transform acts first,
// then the inverse scale. For an unrotated object at x = 10 with scale 2, world x = 12 becomes 2,
// then 1. A zero scale uses factor 1 to avoid dividing by zero. The matrix is a snapshot, so it
// must be rebuilt when the object moves or is rescaled.
void setClipTransform(EarlyOutPolyList& list, const SceneObject& object)
{
    const Point3F& scale = object.getScale();
    MatrixF base(true);
    base.scale(Point3F(scale.x != 0.0f ? 1.0f / scale.x : 1.0f, scale.y != 0.0f ? 1.0f / scale.y : 1.0f,
                       scale.z != 0.0f ? 1.0f / scale.z : 1.0f));
    base.mul(object.getWorldTransform());
    list.setBaseTransform(base);
}

void apply(SceneObject& object, PolyhedronImpl& own, const PolyhedronImpl& shape, EarlyOutPolyList& list)
{
    // Callers may pass the object's own polyhedron to refresh the derived state; the copy is then
    // skipped.
    if (&own != &shape)
        own = shape;
    object.setObjBox(objectBoxOf(own));
    // Set again to its present value so that setTransform runs with the new object box, which is
    // why the box comes first.
    object.setTransform(object.getTransform());
    setClipPlanes(list, own);
    setClipTransform(list, object);
}

// Offers the object's box, not the exact polyhedron, so a sheared shape is represented by its
// bounding box. The query box is taken into unscaled object space before the test.
void collectBoxConvex(SceneObject& object, Convex& convexList, const Box3F& box, Convex* querying)
{
    convexList.deleteUnreferenced();
    Box3F local = box;
    object.getWorldTransform().mul(local);
    const Point3F& scale = object.getScale();
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        if (scale[i] == 0.0f)
            continue;
        local.minExtents[i] /= scale[i];
        local.maxExtents[i] /= scale[i];
        // A negative scale reverses the interval: 2 to 4 divided by -2 gives -1 to -2, which would
        // fail the overlap test below unless swapped.
        if (local.minExtents[i] > local.maxExtents[i])
            std::swap(local.minExtents[i], local.maxExtents[i]);
    }
    const Box3F& objBox = object.getObjBox();
    for (std::uint32_t i = 0; i < 3; ++i)
        if (local.minExtents[i] > objBox.maxExtents[i] || objBox.minExtents[i] > local.maxExtents[i])
            return;
    WorkingListEntry& head = querying->getWorkingList();
    // The working list is a ring that ends back at its head. An object already in it is not added
    // twice, so repeated queries do not pile up convexes.
    for (WorkingListEntry* entry = head.wLink.mNext; entry != &head; entry = entry->wLink.mNext)
        if (entry->mConvex->getType() == Convex::BoxConvexType && entry->mConvex->getObject() == &object)
            return;
    // Linked into convexList, where deleteUnreferenced frees it on a later call once no working
    // list refers to it. mSize holds half extents: a box from -0.5 to 0.5 gives centre 0 and size
    // 0.5.
    auto* convex = new BoxConvex();
    convex->linkAfter(&convexList);
    convex->setObject(&object);
    convex->mCenter = objBox.getCenter();
    convex->mSize = objBox.getExtents() * 0.5f;
    querying->linkToWorkingList(convex);
}

void submitEditorInstance(SceneRenderState* state, const RenderDelegate& render, bool translucent,
                          std::uint32_t primaryKey, std::uint32_t secondaryKey)
{
    RenderPassManager* pass = state ? state->getRenderPass() : nullptr;
    if (!pass)
        return;
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_Editor);
    inst->renderDelegate = render;
    inst->isTranslucent = translucent;
    inst->primaryKey = primaryKey;
    inst->secondaryKey = secondaryKey;
    pass->addInst(inst);
}

// Draws a blended fill and then a black wireframe over it with the same state block. Culling is
// off so that the faces also show from inside the volume.
void renderVolume(const SceneObject& object, const PolyhedronImpl& polyhedron, const ColorI& fill)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    // Restores the device's matrices when the function returns, so the multiplied world matrix
    // does not leak into later drawing.
    GFXTransformSaver saver;
    MatrixF transform = object.getRenderTransform();
    transform.scale(object.getScale());
    device->multiplyWorldMatrix(transform);

    GFXStateBlockSpec desc;
    desc.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    desc.blendOp = GFXBlendOpAdd;
    desc.setDepth(true, false);
    desc.setCulling(GFXCullNone);
    GFXDrawHelper* draw = device->getDrawHelper();
    draw->drawPolyhedron(desc, polyhedron, fill);
    desc.fillMode = GFXFillWireframe;
    draw->drawPolyhedron(desc, polyhedron, ColorI(0, 0, 0, 255));
}
} // namespace TriggerPolyhedron

// ---- Console type ---------------------------------------------------------------

std::int32_t TypeTriggerPolyhedron = -1;

namespace
{
class TriggerPolyhedronType : public ConsoleBaseType
{
public:
    TriggerPolyhedronType()
        : ConsoleBaseType(sizeof(PolyhedronImpl), &TypeTriggerPolyhedron, "TypeTriggerPolyhedron")
    {
    }

    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        if (argc != 1)
        {
            Con::printLine("(TypeTriggerPolyhedron) multiple args not supported for polyhedra");
            return;
        }
        // Text that fails to parse leaves the field's previous value in place.
        if (!TriggerPolyhedron::parseText(argv[0], *static_cast<PolyhedronImpl*>(dest)))
            Con::printLine("Bad polyhedron!");
    }

    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        // Ample for formatText: twelve floats of at most 48 characters, eleven spaces and the
        // terminator make 588 bytes. The text lives in the script string stack, so the caller must
        // not free it.
        constexpr std::uint32_t kSize = 1024;
        char* text = gScriptStringStack.reserveScratch(kSize);
        if (!text)
            return "";
        TriggerPolyhedron::formatText(*static_cast<const PolyhedronImpl*>(src), text, kSize);
        return text;
    }

    const char* typeClassName() override { return "floatList"; }
    void* newNativeValue() override { return new PolyhedronImpl(); }
    void deleteNativeValue(void* value) override { delete static_cast<PolyhedronImpl*>(value); }
};

// The type registers through its constructor during static initialization. TypeTriggerPolyhedron
// already holds -1 by then, since constant initialization comes first and cannot overwrite an id
// stored later.
TriggerPolyhedronType gTriggerPolyhedronType;
} // namespace

// The convex shape object: its script interface and text form, registration
// and removal, saving, the ghost update, the rebuild of everything derived
// from the surfaces, and its physics body.
#include "qnr/level/convexShape.h"

#include <cmath>
#include <cstdio>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/baseMatInstance.h"
#include "math/mQuat.h"
#include "math/mathIO.h"
#include "qnr/physics/physicsCollision.h"
#include "qnr/physics/physicsObject.h"
#include "qnr/physics/physicsPlugin.h"

namespace
{
constexpr const char* kConvexShapeDoc =
    "@brief A renderable, collidable convex shape defined by a collection of surface planes.\n\n"
    "%ConvexShape is intended to be used as a temporary asset for quickly blocking out a scene or filling in "
    "approximate shapes to be later replaced with final assets. This is most easily done by using the "
    "WorldEditor's Sketch Tool.\n\n@ingroup enviroMisc";

constexpr const char* kDefaultMaterial = "Grid512_OrangeLines_Mat";

// Face colours by face index, repeating every 16 faces.
constexpr std::uint8_t kFaceColors[16][4] = {
    {239, 131, 201, 255}, {124, 255, 69, 255}, {255, 65, 77, 255},   {33, 118, 235, 255},
    {114, 227, 110, 255}, {197, 50, 237, 255}, {236, 255, 255, 255}, {139, 225, 192, 255},
    {215, 9, 65, 255},    {249, 114, 93, 255}, {255, 255, 90, 255},  {93, 104, 97, 255},
    {255, 214, 192, 255}, {122, 44, 198, 255}, {137, 141, 194, 255}, {164, 114, 43, 255},
};

/// A surface matrix from its text or wire form: the rotation of the
/// quaternion (the identity when x, y and z are all near zero) at the position.
MatrixF surfaceMatrix(const QuaternionF& rotation, const Point3F& position)
{
    MatrixF surface(true);
    rotation.setMatrix(surface);
    surface.setPosition(position);
    return surface;
}

// Guards both ways in for surfaces, text and network. A count of parsed numbers is not enough,
// since sscanf accepts "nan" and "inf" for %g, and one such value would spread through the planes
// into all the geometry.
bool allFinite(const float* values, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

/// The unit cube around the origin: tangent, binormal and normal per face.
struct CubeSurface
{
    // Become columns 0, 1 and 2 of a surface matrix. Tangent cross binormal must equal the normal,
    // as (1,0,0) x (0,0,-1) = (0,1,0) does for the front face: only then is the matrix a pure
    // rotation that the quaternion used for saving and sending can carry.
    Point3F tangent, binormal, normal;
};
constexpr CubeSurface kUnitCube[6] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},    // top
    {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},  // bottom
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   // front
    {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, // back
    {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}},  // left
    {{0, -1, 0}, {0, 0, -1}, {1, 0, 0}},  // right
};
} // namespace

std::int32_t TypeConvexShapeRef = -1;

namespace
{
SimObjectRefConsoleBaseType<ConvexShape> gTypeConvexShapeRef(&TypeConvexShapeRef, "TypeConvexShapeRef");
} // namespace

ConcreteClassRep<ConvexShape> ConvexShape::sClassRep("ConvexShape", "TypeConvexShape",
                                                     &SceneObject::sClassRep, "", kConvexShapeDoc,
                                                     AbstractClassRep::GameGroupMask,
                                                     AbstractClassRep::NetObjectKind);

const EngineTypeInfo* ConvexShape::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<ConvexShape, _Private::_ConcreteClassBase<ConvexShape>>>
        sType("ConvexShape", &EngineExportScope::root(), kConvexShapeDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ConvexShape::getType() const
{
    return staticGetType();
}

GFXVertexLayout* ConvexShape::getVertexLayout()
{
    // Built once, by the lambda on the first call, and shared by all shapes. The elements must
    // agree in order and type with the memory layout of ConvexShapeVertex, whose size is passed as
    // the stride when the vertex buffer is set.
    static GFXVertexLayout sLayout = []
    {
        GFXVertexLayout layout;
        layout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::COLOR, GFXDeclType_Color);
        layout.addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::TANGENT, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 0);
        return layout;
    }();
    return &sLayout;
}

ColorI ConvexShape::getFaceColor(std::uint32_t faceIndex)
{
    // The remainder keeps the index inside the table: face 17 gets entry 1, the same colour as
    // face 1.
    const std::uint8_t* c = kFaceColors[faceIndex % 16];
    return ColorI(c[0], c[1], c[2], c[3]);
}

ConvexShape::ConvexShape() : mMaterialName(kDefaultMaterial)
{
    setTypeMask(getTypeMask() | StaticObjectType | StaticShapeObjectType);
    mNetFlags |= Ghostable | ScopeAlways;
}

ConvexShape::~ConvexShape()
{
    mMaterialInstance.reset();
    mConvexList.deleteAll();
}

void ConvexShape::initPersistFields()
{
    beginFieldGroup("Rendering");
    addTypedField("material", TypeMaterialName, fieldOffset(&ConvexShape::mMaterialName),
                  "Material used to render the ConvexShape surface.");
    endFieldGroup("Rendering");
    beginFieldGroup("Internal");
    // There is no getter, and the setter appends instead of replacing, so a level holds one
    // "surface" line per face and reading them in turn builds the list.
    addGuardedField("surface", TypeRealString, fieldOffset(&ConvexShape::mSurfaceFieldText), &setSurfaceField,
                    nullptr, nullptr, 1, "Do not modify, for internal use.", 1);
    endFieldGroup("Internal");
    Parent::registerFields();
}

bool ConvexShape::setSurfaceField(void* object, const char*, const char* data)
{
    auto* shape = static_cast<ConvexShape*>(static_cast<SimObject*>(object));
    float v[7];
    // All seven numbers must parse and be finite, otherwise the list stays unchanged. The test for
    // null comes first because sscanf cannot take it.
    if (!data ||
        std::sscanf(data, "%g %g %g %g %g %g %g", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) != 7 ||
        !allFinite(v, 7))
    {
        Con::errorLine("ConvexShape::setSurface - bad surface \"%s\": seven numbers (rotation x y z w, "
                       "position x y z) expected",
                       data ? data : "");
        return false;
    }
    // Only the list grows here; planes, geometry and buffers follow at the next rebuildGeometry,
    // which onAdd runs for a shape being loaded.
    shape->surfaces.push_back(surfaceMatrix(QuaternionF(v[0], v[1], v[2], v[3]), Point3F(v[4], v[5], v[6])));
    // The field itself stores nothing.
    return false;
}

// ---- Registration ----------------------------------------------------------------------

bool ConvexShape::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Surfaces set by fields, or by a ghost update that came before registration, are kept; the
    // cube only fills an empty list.
    if (surfaces.empty())
        for (const CubeSurface& face : kUnitCube)
        {
            MatrixF surface(true);
            surface.setColumn(0, face.tangent);
            surface.setColumn(1, face.binormal);
            surface.setColumn(2, face.normal);
            // Half a unit along each normal gives edges of length 1: the top face sits at z = 0.5
            // and the bottom one at z = -0.5.
            surface.setPosition(face.normal * 0.5f);
            surfaces.push_back(surface);
        }
    if (isClientObject())
        updateMaterialInstance();
    // Comes before addToScene, so that the shape enters the scene with a box fitted to its
    // geometry.
    rebuildGeometry(true);
    addToScene();
    return true;
}

void ConvexShape::onRemove()
{
    // Undone in the opposite order to onAdd: the shape leaves the scene while its collision data
    // still exists, and the parent is called last.
    removeFromScene();
    mConvexList.deleteAll();
    mPhysicsBody.reset();
    Parent::onRemove();
}

void ConvexShape::inspectPostApply()
{
    Parent::inspectPostApply();
    // The server rebuilds its own geometry here; the dirty bit then makes the ghosts receive the
    // surfaces and rebuild theirs.
    rebuildGeometry(true);
    markDirtyBits(UpdateMask);
}

bool ConvexShape::fieldWriteFilter(InternedString slotName, const char* value)
{
    const char* name = slotName.c_str();
    // writeFieldLines writes the surfaces itself; letting the field through as well would add
    // another "surface" line, which a reload would take for one more face.
    if (name && strcasecmp(name, "surface") == 0)
        return false;
    return Parent::fieldWriteFilter(slotName, value);
}

void ConvexShape::writeFieldLines(Stream& stream, std::uint32_t tabStop)
{
    Parent::writeFieldLines(stream, tabStop);
    (void)stream.write(2, "\r\n");
    // Every surface is written: a level reloaded from fewer would lose faces.
    char line[1024];
    for (const MatrixF& surface : surfaces)
    {
        // The matrix is reduced to the seven numbers setSurfaceField reads back: an unrotated
        // surface at (0, 0, 0.5) gives "0 0 0 1 0 0 0.5". The %g format keeps six significant
        // digits, so a reload can differ slightly.
        const QuaternionF q(surface);
        const Point3F p = surface.getPosition();
        for (std::uint32_t i = 0; i < tabStop; ++i)
            (void)stream.write(3, "   ");
        const int length =
            std::snprintf(line, sizeof(line), "surface = \"%g %g %g %g %g %g %g\";", double(q.x), double(q.y),
                          double(q.z), double(q.w), double(p.x), double(p.y), double(p.z));
        // snprintf returns the length the full text needs, not what fitted. A cut line is
        // therefore limited to 1023 characters, the buffer less its terminator, and a negative
        // result writes nothing.
        if (length > 0)
            (void)stream.write(std::uint32_t(length < int(sizeof(line)) ? length : int(sizeof(line)) - 1),
                               line);
        (void)stream.write(2, "\r\n");
    }
}

// ---- Ghost update ------------------------------------------------------------------------

std::uint32_t ConvexShape::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t retMask = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag(mask & TransformMask))
    {
        (void)MathIO::writeMatrixF(*stream, getTransform());
        (void)MathIO::writePoint3F(*stream, getScale());
    }
    // Material name, surface count, then seven floats per surface, 7 x 4 = 28 bytes each.
    // unpackUpdate reads the same order and checks the count against that size, so the two must
    // change together.
    if (stream->writeFlag(mask & UpdateMask))
    {
        (void)stream->writeString(mMaterialName);
        (void)stream->write(std::uint32_t(surfaces.size()));
        for (const MatrixF& surface : surfaces)
        {
            const QuaternionF q(surface);
            const Point3F p = surface.getPosition();
            for (float value : {q.x, q.y, q.z, q.w, p.x, p.y, p.z})
                (void)stream->write(value);
        }
    }
    return retMask;
}

void ConvexShape::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->readFlag())
    {
        MatrixF transform(true);
        Point3F scale(1.0f, 1.0f, 1.0f);
        // Both values are read before either is applied, so a short stream leaves the old
        // transform and scale in place.
        if (!MathIO::readMatrixF(*stream, transform) || !MathIO::readPoint3F(*stream, scale))
        {
            stream->setError();
            return;
        }
        setTransform(transform);
        setScale(scale);
    }
    if (!stream->readFlag())
        return;

    String material;
    std::uint32_t count = 0;
    if (!stream->readString(material) || !stream->read(&count))
    {
        stream->setError();
        return;
    }
    // Each surface takes 28 bytes: a count beyond what is left is a lie.
    const std::int32_t bytesLeft = stream->getReadByteSize();
    // Tested before reserve, so a false count cannot cause a huge allocation. With 100 bytes left,
    // 100 / 28 = 3 surfaces are possible and a count of 4 is refused. Dividing the bytes avoids
    // the overflow that multiplying the count could bring.
    if (bytesLeft < 0 || count > std::uint32_t(bytesLeft) / SurfaceWireBytes)
    {
        stream->setError();
        return;
    }
    // Filled separately, so that an error halfway through leaves the current material and surfaces
    // untouched.
    Vector<MatrixF> received;
    received.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        float v[7];
        for (float& value : v)
            if (!stream->read(&value))
            {
                stream->setError();
                return;
            }
        if (!allFinite(v, 7))
        {
            stream->setError();
            return;
        }
        received.push_back(surfaceMatrix(QuaternionF(v[0], v[1], v[2], v[3]), Point3F(v[4], v[5], v[6])));
    }

    mMaterialName = material;
    surfaces = received;
    // An update that arrives before registration only stores the data; onAdd then creates the
    // material instance and the geometry.
    if (isProperlyAdded())
    {
        updateMaterialInstance();
        rebuildGeometry(true);
    }
}

void ConvexShape::onScaleChanged()
{
    if (isProperlyAdded())
        updatePhysicsBody();
}

void ConvexShape::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    // The existing body is moved along instead of being rebuilt: its points are in object space
    // and do not change with the transform.
    if (mPhysicsBody)
        mPhysicsBody->setTransform(transform);
    markDirtyBits(TransformMask);
}

// ---- Rebuilding ----------------------------------------------------------------------------

void ConvexShape::planesFromSurfaces()
{
    // Plane i belongs to surface i. rebuildGeometry relies on this when it uses a face's
    // surfaceIndex to find the surface again.
    planes.setSize(surfaces.size());
    for (std::uint32_t i = 0; i < surfaces.size(); ++i)
        planes[i].setPlaneFromPointNormal(surfaces[i].getPosition(), surfaces[i].getColumn3F(2));
}

// Derives everything from the surfaces: planes and tangents go into the generator, the resulting
// faces recentre their surfaces, and the box, physics body and client buffers follow. Call it
// after any change to the list, since none of these update by themselves.
void ConvexShape::rebuildGeometry(bool updatePhysics)
{
    planesFromSurfaces();
    Vector<Point3F> tangents;
    tangents.setSize(surfaces.size());
    for (std::uint32_t i = 0; i < surfaces.size(); ++i)
        tangents[i] = surfaces[i].getColumn3F(0);
    geometry.generate(planes, tangents);
    // Each surface is moved to the centre of the face it produced, which lies in the same plane,
    // so the shape stays the same while the position saved and sent becomes the face centre. A
    // surface without a face keeps its position.
    for (const ConvexShapeFace& face : geometry.faces)
        surfaces[std::uint32_t(face.surfaceIndex)].setPosition(face.centre);
    // Taken again so that the planes are computed from the moved points and match the stored
    // surfaces.
    planesFromSurfaces();
    fitObjectBox();

    mVertexBuffer = nullptr;
    mPrimitiveBuffer = nullptr;
    mVertexCount = 0;
    mPrimitiveCount = 0;
    if (updatePhysics)
        updatePhysicsBody();
    if (isClientObject())
        buildRenderBuffers();
}

void ConvexShape::buildRenderBuffers()
{
    // Cleared first and counted last: every early return below leaves a shape with no buffers and
    // zero counts, never a half-filled one.
    mVertexBuffer = nullptr;
    mPrimitiveBuffer = nullptr;
    mVertexCount = 0;
    mPrimitiveCount = 0;
    if (geometry.faces.empty())
        return;
    // 64 bits wide, so the sum cannot wrap round and slip under the limit.
    std::uint64_t triangles = 0;
    for (const ConvexShapeFace& face : geometry.faces)
        triangles += face.triangles.size();
    if (triangles > MaxDrawnTriangles)
    {
        Con::errorLine(
            "ConvexShape::rebuildGeometry - %llu triangles are more than %u can be drawn; the shape "
            "is not drawn",
            static_cast<unsigned long long>(triangles), MaxDrawnTriangles);
        return;
    }
    GFXDevice* device = GFXDevice::get();
    if (!device || triangles == 0)
        return;
    const auto primitives = std::uint32_t(triangles);
    // No vertex is shared, because colour, normal and tangent belong to the face. A cube with two
    // triangles per face has 12 triangles and takes 36 vertices, and as many indices.
    const std::uint32_t vertices = primitives * 3;
    mVertexBuffer.set(device, vertices, getVertexLayout(), sizeof(ConvexShapeVertex), StaticBuffer);
    mPrimitiveBuffer.set(device, vertices, primitives, StaticBuffer);
    auto* vertex =
        mVertexBuffer ? static_cast<ConvexShapeVertex*>(mVertexBuffer->lock(0, vertices)) : nullptr;
    if (!vertex)
    {
        mVertexBuffer = nullptr;
        mPrimitiveBuffer = nullptr;
        return;
    }
    for (std::uint32_t f = 0; f < geometry.faces.size(); ++f)
    {
        const ConvexShapeFace& face = geometry.faces[f];
        ColorI color = getFaceColor(f);
        // Reorders the four bytes of this one colour into the channel order the device expects. It
        // works on the local copy, so the table stays as it is.
        GFXDevice::smGFXVertexColorSwizzle->applyInPlace(&color, 4);
        for (const ConvexShapeTriangle& triangle : face.triangles)
            for (std::uint32_t corner : {triangle.p0, triangle.p1, triangle.p2})
            {
                // Two steps of indexing: a triangle corner selects an entry of face.points, and
                // that entry selects the shared point. The texture coordinates are stored per face
                // corner and need only the first step.
                vertex->position = geometry.points[face.points[corner]];
                vertex->color[0] = color.red;
                vertex->color[1] = color.green;
                vertex->color[2] = color.blue;
                vertex->color[3] = color.alpha;
                vertex->normal = face.normal;
                vertex->tangent = face.tangent;
                vertex->texCoord = face.texCoords[corner];
                ++vertex;
            }
    }
    mVertexBuffer->unlock();
    std::uint16_t* index = mPrimitiveBuffer ? mPrimitiveBuffer->lock(0, vertices) : nullptr;
    if (!index)
    {
        mVertexBuffer = nullptr;
        mPrimitiveBuffer = nullptr;
        return;
    }
    // Vertices already lie in drawing order, so index i is simply i. The indices have 16 bits; the
    // MaxDrawnTriangles check above is what bounds i.
    for (std::uint32_t i = 0; i < vertices; ++i)
        index[i] = std::uint16_t(i);
    mPrimitiveBuffer->unlock();
    mVertexCount = vertices;
    mPrimitiveCount = primitives;
}

// The mean of the face centres weighted by area, so that many small faces do not pull it to their
// side. Areas 1 and 3 with centres at x = 0 and x = 4 give (0 + 12) / 4 = 3. Without points or
// area it returns false and leaves the argument untouched.
bool ConvexShape::getFaceCentre(Point3F& centre) const
{
    if (geometry.points.empty())
        return false;
    float area = 0.0f;
    Point3F sum(0.0f, 0.0f, 0.0f);
    for (const ConvexShapeFace& face : geometry.faces)
    {
        area += face.area;
        sum += face.centre * face.area;
    }
    if (area == 0.0f)
        return false;
    centre = sum / area;
    return true;
}

void ConvexShape::fitObjectBox()
{
    Point3F centre;
    if (!getFaceCentre(centre))
        return;
    // Starts from the centre rather than the origin, so that a shape lying away from its origin
    // does not get a box stretched back to it. Without a centre the previous box stays.
    Box3F box(centre, centre);
    for (const Point3F& p : geometry.points)
        box.extend(Box3F(p, p));
    setObjBox(box);
}

void ConvexShape::updatePhysicsBody()
{
    // The old body goes first, so each early return below leaves the shape without one rather than
    // with one of outdated form.
    mPhysicsBody.reset();
    PhysicsPlugin* plugin = PhysicsPlugin::getSingleton();
    if (!plugin)
        return;
    StrongRef<PhysicsCollisionShape> shape(plugin->createCollision());
    if (!shape || geometry.points.empty() ||
        !shape->addConvex(geometry.points.address(), geometry.points.size(), MatrixF(true)))
        return;
    // Client and server objects can live in one process, so each side puts its body into its own
    // world.
    PhysicsWorld* world = plugin->getWorld(isClientObject() ? "client" : "server");
    if (!world)
        return;
    mPhysicsBody.reset(plugin->createBody());
    if (!mPhysicsBody)
        return;
    (void)mPhysicsBody->init(shape.getPointer(), 0.0f, 0u, this, world);
    // The hull was added in object space with an identity matrix; this call places it in the
    // world.
    mPhysicsBody->setTransform(getTransform());
}

ENGINE_EXPORT_CREATE(ConvexShape);
ENGINE_EXPORT_STATIC_GET_TYPE(ConvexShape);

// The ground plane: its script interface, ghost update, collision queries
// and the camera-following grid it draws.
#include "qnr/level/groundPlane.h"

#include <cmath>

#include "collision/abstractPolyList.h"
#include "collision/boxConvex.h"
#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxVertexLayout.h"
#include "lighting/sceneLightQuery.h"
#include "materials/baseMatInstance.h"
#include "materials/baseMaterialDefinition.h"
#include "materials/materialManager.h"
#include "math/mPlane.h"
#include "math/viewFrustum.h"
#include "qnr/physics/physicsCollision.h"
#include "qnr/physics/physicsObject.h"
#include "qnr/physics/physicsPlugin.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"
#include "sim/netConnection.h"

namespace
{
// Presents a horizontal plane at height zero to the network, physics, collision queries and the
// renderer. Script fields travel through packUpdate and unpackUpdate to the client copy, which
// then refreshes its material and drops its vertex buffer. At draw time prepareRender passes the
// camera frustum to refreshGeometry, which picks a square-aligned area and has fillGeometry write
// it when needed. Collision does not use that grid: rays are solved directly, and convexes and
// polygons are made from the query box or fixed extents. The grid arithmetic relies on
// checkSquareSize having run after a change to mSquareSize.
constexpr const char* kGroundPlaneDoc =
    "@brief An infinite plane extending in all direction.\n\n"
    "%GroundPlane is useful for setting up simple testing scenes, or it can be placed under an existing "
    "scene to keep objects from falling into 'nothing'.\n\n"
    "%GroundPlane may not be moved or rotated, it is always at the world origin.\n\n"
    "@ingroup Terrain";

// The collision extent of the plane in x and y, and its thickness.
constexpr float kPlaneExtent = 16000.0f;
// Reaches this far both above and below zero, so the collision box is 0.1 high in total.
constexpr float kPlaneThickness = 0.05f;

// One grid vertex as it lies in the vertex buffer. Field order and types must match the elements
// added in getVertexLayout, since the buffer is filled through a plain cast to this type.
struct GroundPlaneVertex
{
    Point3F position;
    Point3F normal;
    Point3F tangent;
    Point3F binormal;
    Point2F texCoord;
};
// Four vectors of three floats and one of two: 4 * 12 + 8 = 56 bytes. Padding or an extra field
// would break the stride given to the vertex buffer.
static_assert(sizeof(GroundPlaneVertex) == 56);
} // namespace

// Initialised with a constant, so it already holds -1 before the constructor of
// gTypeGroundPlaneRef receives its address, and no later initialisation overwrites what that may
// store.
std::int32_t TypeGroundPlaneRef = -1;

namespace
{
SimObjectRefConsoleBaseType<GroundPlane> gTypeGroundPlaneRef(&TypeGroundPlaneRef, "TypeGroundPlaneRef");
} // namespace

ConcreteClassRep<GroundPlane> GroundPlane::sClassRep("GroundPlane", "TypeGroundPlane",
                                                     &SceneObject::sClassRep, "", kGroundPlaneDoc,
                                                     AbstractClassRep::GameGroupMask,
                                                     AbstractClassRep::NetObjectKind);

const EngineTypeInfo* GroundPlane::staticGetType()
{
    // Built on the first call. The parent's type is fetched as a constructor argument, so it
    // exists before this one whatever order the types are asked for.
    static EngineAPI::Lasting<EngineClassTypeInfo<GroundPlane, _Private::_ConcreteClassBase<GroundPlane>>>
        sType("GroundPlane", &EngineExportScope::root(), kGroundPlaneDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GroundPlane::getType() const
{
    return staticGetType();
}

GFXVertexLayout* GroundPlane::getVertexLayout()
{
    // Built once by the lambda and shared by all callers, so the returned pointer stays valid
    // between calls and must not be freed. The elements follow the fields of GroundPlaneVertex in
    // order.
    static GFXVertexLayout sLayout = []
    {
        GFXVertexLayout layout;
        layout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::TANGENT, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::BINORMAL, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 0);
        return layout;
    }();
    return &sLayout;
}

GroundPlane::GroundPlane()
{
    // Adds to the type bits the base class has set instead of replacing them.
    setTypeMask(getTypeMask() | StaticObjectType | StaticShapeObjectType);
    mNetFlags |= Ghostable | ScopeAlways;
}

GroundPlane::~GroundPlane()
{
    mMaterialInstance.reset();
    // The convexes made in collectConvexes carry a pointer to this plane, so they are deleted
    // before the object goes.
    mConvexList.deleteAll();
}

void GroundPlane::initPersistFields()
{
    beginFieldGroup("Plane");
    addTypedField("squareSize", TypeF32, fieldOffset(&GroundPlane::mSquareSize),
                  "Square size in meters to which %GroundPlane subdivides its geometry.");
    addTypedField("scaleU", TypeF32, fieldOffset(&GroundPlane::mScaleU),
                  "Scale of texture repeat in the U direction.");
    addTypedField("scaleV", TypeF32, fieldOffset(&GroundPlane::mScaleV),
                  "Scale of texture repeat in the V direction.");
    addTypedField("material", TypeMaterialName, fieldOffset(&GroundPlane::mMaterialName),
                  "Name of Material used to render %GroundPlane's surface.");
    endFieldGroup("Plane");
    // The parent's fields are registered before the removals below, which would otherwise find
    // nothing to remove. Position, rotation and scale are withdrawn because setTransform and
    // setScale do nothing on this class.
    Parent::registerFields();
    (void)removeField("scale");
    (void)removeField("position");
    (void)removeField("rotation");
}

// Keeps mSquareSize at MinSquareSize or more, which the divisions and fmod calls in
// refreshGeometry depend on. A size of 0.5 becomes 16, while exactly 16 is left alone. Code that
// assigns the size from outside must call this afterwards.
void GroundPlane::checkSquareSize()
{
    // NaN compares false everywhere, so it is caught by the negated test.
    if (!(mSquareSize >= MinSquareSize))
    {
        Con::errorLine("GroundPlane - squareSize below threshold; re-setting to %.02f",
                       double(MinSquareSize));
        mSquareSize = MinSquareSize;
    }
}

bool GroundPlane::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The server copy needs no material. On a client this covers the name received before the
    // object was added, since unpackUpdate skips the material until then.
    if (isClientObject())
        updateMaterial();
    checkSquareSize();

    // The qualified calls are needed: this class overrides both methods with empty bodies, so
    // unqualified ones would leave the scale and transform unset.
    Parent::setScale(Point3F(1.0f, 1.0f, 1.0f));
    Parent::setTransform(MatrixF(true));
    // The bounds are set and the world box derived from them before the object enters the scene,
    // which would otherwise get it with stale extents.
    setGlobalBounds();
    updateWorldBox();
    addToScene();

    if (PhysicsPlugin* plugin = PhysicsPlugin::getSingleton())
    {
        StrongRef<PhysicsCollisionShape> shape(plugin->createCollision());
        // Server and client copies can live in one process, so each body goes into the world of
        // its own side.
        PhysicsWorld* world = plugin->getWorld(isServerObject() ? "server" : "client");
        if (shape && world)
        {
            // Normal (0, 0, 1) with offset 0: the same surface that intersectRay and the grid use.
            // Without a plugin, shape or world the body stays null and the object is still added.
            const float plane[4] = {0.0f, 0.0f, 1.0f, 0.0f};
            shape->addPlane(plane);
            mPhysicsBody.reset(plugin->createBody());
            if (mPhysicsBody)
                (void)mPhysicsBody->init(shape.getPointer(), 0.0f, 0u, this, world);
        }
    }
    return true;
}

void GroundPlane::onRemove()
{
    // Undoes onAdd in reverse: the body, which was given a pointer to this object, goes first,
    // then the scene entry, then the parent's registration.
    mPhysicsBody.reset();
    removeFromScene();
    Parent::onRemove();
}

void GroundPlane::inspectPostApply()
{
    Parent::inspectPostApply();
    // Sets all mask bits so that the edited fields are sent again. They are read when packUpdate
    // runs, so a size corrected on the next line is the one that goes out.
    markDirtyBits(0xFFFFFFFFu);
    checkSquareSize();
}

std::uint32_t GroundPlane::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t retMask = Parent::packUpdate(connection, mask, stream);
    // The four fields are written whatever the mask says, with no flag in front. unpackUpdate must
    // read them in this same order and with the same types, or everything after them in the stream
    // is misread.
    stream->write(mSquareSize);
    stream->write(mScaleU);
    stream->write(mScaleV);
    (void)stream->writeString(mMaterialName);
    return retMask;
}

void GroundPlane::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    // Values are read into locals and copied to the members once the whole set has arrived, so a
    // failed read cannot leave a new size beside an old material.
    float squareSize = 0.0f, scaleU = 0.0f, scaleV = 0.0f;
    String material;
    // A short update changes nothing.
    if (!stream->read(&squareSize) || !stream->read(&scaleU) || !stream->read(&scaleV) ||
        !stream->readString(material) || stream->hasError())
        return;
    mSquareSize = squareSize;
    mScaleU = scaleU;
    mScaleV = scaleV;
    mMaterialName = material;
    // A peer's size must not reach the grid arithmetic below the minimum.
    checkSquareSize();
    if (isProperlyAdded())
    {
        // Before the object is added this is left to onAdd.
        updateMaterial();
        // Forces a rebuild at the next draw. New texture scales change the vertices but not the
        // covered area, so the area test in refreshGeometry would otherwise keep the old grid.
        mVertexBuffer = nullptr;
    }
}

// Replaces the material instance when the name has changed, comparing without regard to case. If
// none can be made the member stays null, and prepareRender then draws nothing.
void GroundPlane::updateMaterial()
{
    if (mMaterialName.isEmpty())
    {
        Con::warnLine("GroundPlane::_updateMaterial - no material set; defaulting to 'WarningMaterial'");
        mMaterialName = "WarningMaterial";
    }
    if (mMaterialInstance)
        if (BaseMaterialDefinition* definition = mMaterialInstance->getMaterial();
            definition && String(definition->getName().c_str()).equal(mMaterialName, String::NoCase))
            return;
    mMaterialInstance.reset();
    if (MaterialManager* materials = MaterialManager::get())
        mMaterialInstance.reset(materials->instantiateMaterial(mMaterialName, materials->getDefaultFeatures(),
                                                               getVertexLayout()));
    if (!mMaterialInstance)
        Con::errorLine("GroundPlane::_updateMaterial - no material called '%s'",
                       NetConnection::printablePeerText(mMaterialName.c_str()).c_str());
}

// ---- Collision -----------------------------------------------------------------------

bool GroundPlane::intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    const float denominator = end.z - start.z;
    // A ray whose height changes by less than 0.000001 counts as parallel and misses, even when it
    // lies in the plane. This also keeps the division below away from zero.
    if (denominator > -0.000001f && denominator < 0.000001f)
        return false;
    // Solves start.z + t * denominator = 0. From z = 10 to z = -10 the denominator is -20 and t is
    // 0.5. The negated range test also rejects NaN, and info is written on a hit and left alone on
    // a miss. Rays from below hit too, with the normal still pointing up.
    const float t = -start.z / denominator;
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    *info = RayHitInfo();
    info->object = this;
    info->t = t;
    info->point = start + (end - start) * t;
    info->normal = Point3F(0.0f, 0.0f, 1.0f);
    info->material = mMaterialInstance.get();
    return true;
}

void GroundPlane::collectConvexes(const Box3F& box, Convex* convex)
{
    // Done before the extent test, so the list is tidied even by queries that miss the plane.
    mConvexList.deleteUnreferenced();
    const Point3F& mn = box.minExtents;
    const Point3F& mx = box.maxExtents;
    if (mx.x < -kPlaneExtent || mx.y < -kPlaneExtent || mx.z < -kPlaneThickness || mn.x > kPlaneExtent ||
        mn.y > kPlaneExtent || mn.z > kPlaneThickness)
        return;

    BoxConvex* piece = nullptr;
    WorkingListEntry& working = convex->getWorkingList();
    // The working list is a ring, so the walk ends on returning to its head. Reusing the piece
    // already there for this plane avoids adding a duplicate on repeated queries; the type test is
    // what makes the static_cast valid.
    for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
        if (e->mConvex->getType() == Convex::BoxConvexType && e->mConvex->getObject() == this)
        {
            piece = static_cast<BoxConvex*>(e->mConvex);
            break;
        }
    if (!piece)
    {
        piece = new BoxConvex;
        piece->setObject(this);
        // Linked into the plane's own list, which is what lets the destructor delete it, and into
        // the caller's working list, where the next query finds it.
        piece->linkAfter(&mConvexList);
        convex->linkToWorkingList(piece);
    }
    // The top face lies in the plane; the box reaches past the query box.
    piece->mCenter = Point3F((mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, -1.0f);
    // Read as half extents, a query from x = 10 to 14 gives centre 12 and a box from 8 to 16,
    // while z runs from -2 to 0.
    piece->mSize = Point3F(mx.x - mn.x, mx.y - mn.y, 1.0f);
}

bool GroundPlane::addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&)
{
    list->setCurrentObject(this);
    const MatrixF identity(true);
    list->setTransform(&identity, Point3F(1.0f, 1.0f, 1.0f));
    // This context gets two triangles that cover the query box at the plane's height; the others
    // get one thin box over the full fixed extent, whatever the query box is.
    if (context == 3)
    {
        const float z = getPosition().z;
        const Point3F corners[4] = {
            Point3F(box.minExtents.x, box.maxExtents.y, z), Point3F(box.maxExtents.x, box.maxExtents.y, z),
            Point3F(box.maxExtents.x, box.minExtents.y, z), Point3F(box.minExtents.x, box.minExtents.y, z)};
        // Just the first index is kept, so the polygons rely on the next three points receiving
        // consecutive indices. The corners run clockwise seen from above, as the grid's triangles
        // do.
        const std::uint32_t base = list->addPoint(corners[0]);
        for (std::uint32_t i = 1; i < 4; ++i)
            (void)list->addPoint(corners[i]);
        const std::uint32_t polygons[2][3] = {{0, 1, 2}, {2, 3, 0}};
        for (std::uint32_t p = 0; p < 2; ++p)
        {
            list->beginPolygon(nullptr, p);
            for (std::uint32_t v : polygons[p])
                list->addVertex(base + v);
            list->setPolygonPlane(base + polygons[p][0], base + polygons[p][1], base + polygons[p][2]);
            list->endPolygon();
        }
    }
    else
        list->addBox(Box3F(Point3F(-kPlaneExtent, -kPlaneExtent, -kPlaneThickness),
                           Point3F(kPlaneExtent, kPlaneExtent, kPlaneThickness)),
                     mMaterialInstance.get());
    return true;
}

// ---- Geometry and drawing ------------------------------------------------------------

void GroundPlane::refreshGeometry(const ViewFrustum& cameraFrustum)
{
    ViewFrustum frustum = cameraFrustum;
    frustum.update();
    const Box3F bounds = frustum.getBounds();
    float s = mSquareSize;
    float area[4] = {bounds.minExtents.x, bounds.minExtents.y, bounds.maxExtents.x, bounds.maxExtents.y};
    // Snaps the minimum to a multiple of the square size. Since fmod rounds towards zero, a
    // negative minimum moves inwards: with size 128, -100 becomes 0. The extra square subtracted
    // below then takes it to -128, so the view is still covered.
    area[0] -= std::fmod(area[0], s);
    area[1] -= std::fmod(area[1], s);
    // The maximum moves up to the next multiple, and one already on a multiple stays. With size
    // 128, 100 becomes 128 and then 256 with the margin; against a minimum of -128 that is a span
    // of 384, or 3 squares.
    for (std::uint32_t i = 2; i < 4; ++i)
        if (const float rest = std::fmod(area[i], s); rest != 0.0f)
            area[i] += s - rest;
    area[0] -= s;
    area[1] -= s;
    area[2] += s;
    area[3] += s;

    // Exact comparison works because snapped values repeat exactly while the camera stays within
    // the same squares. The buffer test comes first so that a dropped buffer forces a rebuild.
    if (mVertexBuffer && area[0] == mBuiltArea[0] && area[1] == mBuiltArea[1] && area[2] == mBuiltArea[2] &&
        area[3] == mBuiltArea[3])
        return;
    for (std::uint32_t i = 0; i < 4; ++i)
        mBuiltArea[i] = area[i];

    // Counts as unsigned: a negative or non-finite span also counts as too many.
    const auto squares = [](float span, float size)
    {
        const double count = std::ceil(double(span) / double(size));
        return count >= 0.0 && count < 4294967296.0 ? std::uint32_t(count) : 0xFFFFFFFFu;
    };
    // Caps the count by enlarging the squares. A span of 51200 at size 128 needs 400, so the size
    // becomes ceil(51200 / 255) = 201, and 255 * 201 = 51255 still covers it. The larger size
    // stays in mSquareSize, and later calls snap to it.
    const auto growSquares = [this](float span, std::uint32_t& count)
    {
        if (count > MaxSquares)
        {
            mSquareSize = std::ceil(span / float(MaxSquares));
            if (!(mSquareSize >= MinSquareSize))
                mSquareSize = MinSquareSize;
            count = MaxSquares;
        }
        if (count == 0)
            count = 1;
    };
    std::uint32_t nx = squares(area[2] - area[0], mSquareSize);
    growSquares(area[2] - area[0], nx);
    // Uses mSquareSize after the x axis may have enlarged it, so the order of these calls matters.
    std::uint32_t ny = squares(area[3] - area[1], mSquareSize);
    growSquares(area[3] - area[1], ny);
    // A size grown for the rows only widens the columns, which then still
    // cover their span.

    const std::uint32_t vertexCount = (nx + 1) * (ny + 1);
    const std::uint32_t triangleCount = 2 * nx * ny;
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    // Buffers are replaced when too small and otherwise reused, so they may hold more than the
    // current grid. The counts in mDrawPrimitive limit drawing to the part just filled.
    if (!mVertexBuffer || mVertexBuffer->mNumVerts < vertexCount)
        mVertexBuffer.set(device, vertexCount, getVertexLayout(), sizeof(GroundPlaneVertex), DynamicBuffer);
    if (!mPrimitiveBuffer || mPrimitiveBuffer->mIndexCount < triangleCount * 3)
        mPrimitiveBuffer.set(device, triangleCount * 3, triangleCount, DynamicBuffer);
    if (!mVertexBuffer || !mPrimitiveBuffer)
    {
        // Clearing the handle makes prepareRender skip drawing and lets the next call try again,
        // even for the same area.
        mVertexBuffer = nullptr;
        return;
    }
    // Passes mSquareSize and not the local s, which still holds the size from before any
    // enlargement; nx and ny fit the area only with the enlarged one.
    fillGeometry(nx, ny, mSquareSize, area);

    mDrawPrimitive = GFXPrimitiveRecord();
    mDrawPrimitive.type = GFXTriangleList;
    mDrawPrimitive.numPrims = triangleCount;
    mDrawPrimitive.numVertices = vertexCount;
}

void GroundPlane::fillGeometry(std::uint32_t nx, std::uint32_t ny, float s, const float area[4])
{
    const std::uint32_t vertexCount = (nx + 1) * (ny + 1);
    if (auto* vertex = static_cast<GroundPlaneVertex*>(mVertexBuffer->lock(0, vertexCount)))
    {
        // Each row holds nx + 1 vertices a square apart, so the index rows
        // below always address the vertices they mean.
        for (std::uint32_t j = 0; j <= ny; ++j)
            for (std::uint32_t i = 0; i <= nx; ++i)
            {
                const float x = area[0] + float(i) * s;
                const float y = area[1] + float(j) * s;
                vertex->position = Point3F(x, y, 0.0f);
                vertex->normal = Point3F(0.0f, 0.0f, 1.0f);
                vertex->tangent = Point3F(1.0f, 0.0f, 0.0f);
                vertex->binormal = Point3F(0.0f, 1.0f, 0.0f);
                // Taken from the world position and not the grid index, so the texture stays in
                // place as the grid follows the camera. One square spans one repeat at scale 1: x
                // = 256 with size 128 gives u = 2.
                vertex->texCoord = Point2F(x / s * mScaleU, -(y / s * mScaleV));
                ++vertex;
            }
        mVertexBuffer->unlock();
    }
    const std::uint32_t indexCount = 6 * nx * ny;
    if (std::uint16_t* index = mPrimitiveBuffer->lock(0, indexCount))
    {
        for (std::uint32_t j = 0; j < ny; ++j)
            for (std::uint32_t i = 0; i < nx; ++i)
            {
                // Corners a and b lie on this row, c and d on the next. With nx = 3, square (1, 1)
                // has a = 5, b = 6, c = 9 and d = 10, giving triangles 9, 6, 5 and 9, 10, 6. At
                // 255 squares each way the last d is 65535, the highest 16-bit value.
                const auto a = std::uint16_t(j * (nx + 1) + i);
                const auto b = std::uint16_t(a + 1);
                const auto c = std::uint16_t(a + nx + 1);
                const auto d = std::uint16_t(c + 1);
                *index++ = c;
                *index++ = b;
                *index++ = a;
                *index++ = c;
                *index++ = d;
                *index++ = b;
            }
        mPrimitiveBuffer->unlock();
    }
}

void GroundPlane::prepareRender(SceneRenderState* state)
{
    BaseMatInstance* material = mMaterialInstance.get();
    if (!material)
        return;
    if (state->getMaterialDelegate())
        material = state->getMaterialDelegate()(material);
    if (!material)
        return;
    // Must precede the buffer test, because this call creates the buffer or clears it on failure.
    refreshGeometry(state->getCameraFrustum());
    RenderPassManager* pass = state->getRenderPass();
    if (!mVertexBuffer || !pass)
        return;

    GeometryRenderInst* inst = pass->allocMeshInst();
    BaseMaterialDefinition* definition = material->getMaterial();
    const bool translucent = definition && definition->isTranslucent();
    inst->setType(translucent ? RenderPassManager::RIT_Translucent : RenderPassManager::RIT_Mesh);
    inst->isTranslucent = translucent;
    inst->vertBuff = &mVertexBuffer;
    inst->primBuff = &mPrimitiveBuffer;
    // Points at the member, as the buffer fields do, so the record must not change before the pass
    // is drawn.
    inst->prim = &mDrawPrimitive;
    inst->matInst = material;
    // The vertices already hold world coordinates, so the identity matrix is enough.
    inst->objectToWorld = pass->allocMatrix(MatrixF(true));
    inst->worldToCamera = pass->getMatrix(RenderPassManager::View);
    inst->projection = pass->getMatrix(RenderPassManager::Projection);
    inst->visibility = 1.0f;
    inst->primaryKey = material->getSortText().getHashCaseSensitive();
    if (material->isForwardLit())
    {
        SceneLightQuery query(4);
        query.initFromSphere(getWorldSphereCenter(), getWorldSphereRadius());
        query.copyLights(inst->lights, GeometryRenderInst::MaxLights);
    }
    pass->addInst(inst);
}

// ---- Script interface ----------------------------------------------------------------

namespace
{
// Gives the script binding a plain function to call; inspectPostApply is virtual, so an override
// in a derived class still runs.
void groundPlanePostApply(GroundPlane* plane)
{
    plane->inspectPostApply();
}
} // namespace

ENGINE_SCRIPT_METHOD0(GroundPlane, postApply, groundPlanePostApply, "virtual void postApply()",
                      "Intended as a helper to developers and editor scripts.\nForce trigger an "
                      "inspectPostApply. This will transmit material and other fields to client objects.");

ENGINE_EXPORT_CREATE(GroundPlane);
ENGINE_EXPORT_STATIC_GET_TYPE(GroundPlane);

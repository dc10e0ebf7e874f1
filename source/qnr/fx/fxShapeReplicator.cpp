// Shape replicators: class records, fields, the ghost update, the placement
// run over a seeded generator, the shared surface search and the editor rings.
#include "qnr/fx/fxShapeReplicator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/immediatePrim.h"
#include "math/mQuat.h"
#include "math/mathTypes.h"
#include "platform/platformTime.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/simPath.h"
#include "sim/netConnection.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Scatters copies of one shape over an elliptical ring around the object, repeatably from a seed.
// Settings travel from server to client through packUpdate and unpackUpdate, while the copies are
// not sent: each side makes its own. Inspector edits, received updates and startClientReplication
// lead to rebuildShapes, which deletes the old copies and has placeShapes draw random numbers in a
// fixed order and test spots with findReplicatorSurface. Equal settings and equal scenes therefore
// give equal layouts. The stream readers, the quad index filler, the surface search and the rings
// are helpers that don't depend on this class.
constexpr const char* kShapeReplicatorDoc =
    "@brief An emitter for objects to replicate across an area.\n@ingroup Foliage\n";
constexpr const char* kReplicatedStaticDoc =
    "@brief The object definition for shapes that will be replicated "
    "across an area using an fxShapeReplicator.\n@ingroup Foliage\n";

SimObjectRefConsoleBaseType<fxShapeReplicator> gTypeShapeReplicatorRef(&TypefxShapeReplicatorRef,
                                                                       "TypefxShapeReplicatorRef");
SimObjectRefConsoleBaseType<fxShapeReplicatedStatic>
    gTypeReplicatedStaticRef(&TypefxShapeReplicatedStaticRef, "TypefxShapeReplicatedStaticRef");

/// nextFloat scaled into [min, max).
float shapeRandF(MRandomLCG& generator, float min, float max)
{
    // Takes one number from the generator even when min equals max, so narrowing a range to a
    // single value doesn't shift the later draws of a placement. A draw of 0.25 in the range 2 to
    // 6 gives 3.
    return generator.nextFloat() * (max - min) + min;
}

// Reads in the order writeShapePoint writes. It stops at the first failure and may leave the point
// half filled, so callers must discard it on false.
bool readShapePoint(BitStream* stream, Point3F* point)
{
    return readReplicatorFloat(stream, &point->x) && readReplicatorFloat(stream, &point->y) &&
           readReplicatorFloat(stream, &point->z);
}

void writeShapePoint(BitStream* stream, const Point3F& point)
{
    stream->write(point.x);
    stream->write(point.y);
    stream->write(point.z);
}

// Sends a sign flag and then a 31-bit magnitude, so -5 travels as true and 5. readShapeSigned must
// keep the same order and width, or every later value in the packet is misread.
void writeShapeSigned(BitStream* stream, std::int32_t value)
{
    (void)stream->writeFlag(value < 0);
    // The negation is done unsigned because negating the most negative signed value is undefined.
    const std::uint32_t magnitude = value < 0 ? 0u - std::uint32_t(value) : std::uint32_t(value);
    stream->writeInt(std::int32_t(magnitude & 0x7FFFFFFFu), 31);
}

std::int32_t readShapeSigned(BitStream* stream)
{
    const bool negative = stream->readFlag();
    const std::int32_t magnitude = stream->readInt(31);
    // The magnitude has at most 31 bits, so negating it can't overflow.
    return negative ? -magnitude : magnitude;
}

void visitReplicatorSet(SimSet* set, void (*visit)(SimObject*))
{
    for (std::uint32_t i = 0; i < set->size(); ++i)
    {
        SimObject* object = set->at(i);
        // Nested sets are entered and not passed to visit, so the callback sees only the objects
        // in them, at whatever depth.
        if (auto* inner = dynamic_cast<SimSet*>(object))
            visitReplicatorSet(inner, visit);
        else
            visit(object);
    }
}
} // namespace

// These start as -1 by constant initialization, which happens before the constructors of the
// console type objects above run. A value stored through the addresses passed there is therefore
// not overwritten.
std::int32_t TypefxShapeReplicatorRef = -1;
std::int32_t TypefxShapeReplicatedStaticRef = -1;

// ---- The copies ---------------------------------------------------------------------

ConcreteClassRep<fxShapeReplicatedStatic>
    fxShapeReplicatedStatic::sClassRep("fxShapeReplicatedStatic", "TypefxShapeReplicatedStatic",
                                       &TSStatic::sClassRep, "", kReplicatedStaticDoc,
                                       AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* fxShapeReplicatedStatic::staticGetType()
{
    // A function-local static is built on the first call, and its initializer asks TSStatic for
    // its type first. The parent's information thus exists in time, whatever order the files are
    // initialized in.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<fxShapeReplicatedStatic, _Private::_ConcreteClassBase<fxShapeReplicatedStatic>>>
        sType("fxShapeReplicatedStatic", &EngineExportScope::root(), kReplicatedStaticDoc,
              TSStatic::staticGetType());
    return &*sType;
}

const EngineTypeInfo* fxShapeReplicatedStatic::getType() const
{
    return staticGetType();
}

void fxShapeReplicatedStatic::initPersistFields()
{
    Parent::registerFields();
}

// Calls SceneObject directly instead of going through Parent, and sets the render transform along
// with it, so a copy is drawn at its new place at once with nothing left to interpolate.
void fxShapeReplicatedStatic::setTransform(const MatrixF& transform)
{
    SceneObject::setTransform(transform);
    setRenderTransform(transform);
}

TSShape* fxShapeReplicatedStatic::getShape() const
{
    return mShapeInstance ? mShapeInstance->getShape() : nullptr;
}

// ---- Shared by the vegetation objects -----------------------------------------------

bool readReplicatorFloat(BitStream* stream, float* value)
{
    return stream->readFinite(value);
}

// Checks every matrix element, because a single NaN or infinity would spread into positions, boxes
// and ray casts. The output may already be overwritten when this returns false, so callers should
// read into a temporary.
bool readReplicatorTransform(BitStream* stream, MatrixF* transform)
{
    stream->readTransform(transform);
    if (stream->hasError())
        return false;
    for (const float value : transform->m)
        if (!std::isfinite(value))
            return false;
    return true;
}

// Builds a 16-bit index list of two triangles per quad, for vertices stored four to a quad. The
// old buffer is released first, so with no device or no quads the caller is left with a null
// reference and must test for it.
void fillQuadIndexBuffer(GFXPrimitiveBufferRef& buffer, std::uint32_t quads, const char* description)
{
    buffer = nullptr;
    GFXDevice* device = GFXDevice::get();
    if (!device || quads == 0)
        return;
    buffer.set(device, quads * 6, quads * 2, StaticBuffer, description);
    std::uint16_t* indices = buffer ? buffer->lock(0, quads * 6) : nullptr;
    if (!indices)
        return;
    for (std::uint32_t q = 0; q < quads; ++q)
    {
        // Quad 1 starts at vertex 4 and gets 4, 5, 6, 6, 7, 4. The cast limits this to 16384
        // quads, whose last vertex is 65535; with more, the indices would wrap and point at the
        // first vertices.
        const auto v = std::uint16_t(q * 4);
        const std::uint16_t quad[6] = {
            v, std::uint16_t(v + 1), std::uint16_t(v + 2), std::uint16_t(v + 2), std::uint16_t(v + 3), v};
        std::copy(quad, quad + 6, indices + q * 6);
    }
    buffer->unlock();
}

// ---- Surface search -----------------------------------------------------------------

bool findReplicatorSurface(SceneContainer& container, float x, float y, const ReplicatorSurfaceRules& rules,
                           Point3F* point, Point3F* normal)
{
    // The ray runs straight down through the given column, so the highest matching surface decides
    // the result. Ground beneath a static shape is not considered, even when statics are
    // disallowed.
    const Point3F start(x, y, ReplicatorLimits::kRayHeight);
    const Point3F end(x, y, -ReplicatorLimits::kRayHeight);
    RayHitInfo hit;
    if (!container.castRay(start, end, TerrainObjectType | WaterObjectType | StaticShapeObjectType, &hit) ||
        !hit.object)
        return false;
    const std::uint32_t type = hit.object->getTypeMask();
    if ((type & TerrainObjectType) && !rules.allowOnTerrain)
        return false;
    if ((type & StaticShapeObjectType) && !rules.allowOnStatics)
        return false;
    // Water is included in the first cast so that a covered spot can be recognized. If water is
    // allowed but its surface is not, a second cast that ignores water finds the bottom, and the
    // point and normal of that hit are used from here on.
    if (type & WaterObjectType)
    {
        if (!rules.allowOnWater)
            return false;
        if (!rules.allowWaterSurface)
        {
            RayHitInfo ground;
            if (!container.castRay(start, end, TerrainObjectType | StaticShapeObjectType, &ground))
                return false;
            hit = ground;
        }
    }
    // A surface tilted by s degrees has a normal whose z is cos(s), which equals sin(90 - s). An
    // allowed slope of 30 gives a limit of 0.866, so steeper ground with a smaller z is refused;
    // 90 gives 0 and accepts everything that doesn't overhang.
    const float limit = std::sin(float(90 - rules.allowedSlope) * std::numbers::pi_v<float> / 180.0f);
    // The outputs are written only after this last test, so a failed search leaves the caller's
    // point and normal as they were.
    if (limit > hit.normal.z)
        return false;
    *point = hit.point;
    *normal = hit.normal;
    return true;
}

// ---- Rings --------------------------------------------------------------------------

void ReplicatorRings::draw(float elapsed, bool show, const MatrixF& frame, std::uint32_t innerX,
                           std::uint32_t innerY, std::uint32_t outerX, std::uint32_t outerY,
                           std::int32_t height, const ColorF& colour)
{
    GFXDevice* device = GFXDevice::get();
    // The rings are an editing aid and cost nothing outside the mission editor. The early return
    // also leaves the angle unchanged.
    if (!gEditingMission || !show || !device)
        return;
    // The ring vertices are built around the origin, so the object's frame is multiplied in here.
    // The push must be matched by the pop below, or later draws inherit this frame.
    device->pushWorldMatrix();
    device->multiplyWorldMatrix(frame);
    // Acquired on the first visible draw and then kept. Depth is tested but not written, so the
    // translucent band is hidden by nearer geometry without hiding what is drawn after it.
    if (!stateBlock)
    {
        GFXStateBlockSpec spec;
        spec.setCulling(GFXCullNone);
        spec.setAlphaTesting(true);
        spec.setDepth(true, false);
        spec.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
        stateBlock = device->acquireStateBlock(spec);
    }
    device->setStateBlock(stateBlock);
    // A ring is skipped only when both of its radii are 0, the usual case for an inner ring when
    // the area has no hole.
    if (outerX != 0 || outerY != 0)
        drawRing(float(outerX), float(outerY), height, colour);
    if (innerX != 0 || innerY != 0)
        drawRing(float(innerX), float(innerY), height, colour);
    device->popWorldMatrix();
    // One degree per millisecond, wrapped at 360: angle 350 after a frame of 0.016 seconds gives
    // 366 and is stored as 6. The wrap also absorbs long pauses between draws.
    angle = std::uint32_t(std::fmod(double(angle) + double(elapsed) * 1000.0, 360.0));
}

// Draws an upright band as one triangle strip, a lower and an upper vertex for each of 360
// one-degree steps. That makes the 720 vertices announced to begin, so the step count and that
// number must change together. A height of 25 reaches from -12.5 to 12.5.
void ReplicatorRings::drawRing(float rx, float ry, std::int32_t height, const ColorF& colour) const
{
    const auto channel = [](float value)
    { return std::uint8_t(std::clamp(std::int32_t(value * 255.0f), 0, 255)); };
    const float half = float(height) / 2.0f;
    ImmediatePrim::begin(GFXTriangleStrip, 720);
    for (std::uint32_t i = 0; i < 360; ++i)
    {
        const float a = -float(angle + i) * std::numbers::pi_v<float> / 180.0f;
        // The opacity climbs from 0 at the first step to 254 at the last, which makes the turning
        // of the start angle visible. It replaces the alpha of the given colour, which is not
        // used.
        const auto alpha = std::uint8_t(float(i) / 360.0f * 255.0f);
        ImmediatePrim::color(ColorI(channel(colour.red), channel(colour.green), channel(colour.blue), alpha));
        ImmediatePrim::vertex3f(std::cos(a) * rx, std::sin(a) * ry, -half);
        ImmediatePrim::vertex3f(std::cos(a) * rx, std::sin(a) * ry, half);
    }
    ImmediatePrim::end();
}

// ---- The replicator -----------------------------------------------------------------

ConcreteClassRep<fxShapeReplicator> fxShapeReplicator::sClassRep("fxShapeReplicator", "TypefxShapeReplicator",
                                                                 &SceneObject::sClassRep, "",
                                                                 kShapeReplicatorDoc,
                                                                 AbstractClassRep::GameGroupMask,
                                                                 AbstractClassRep::NetObjectKind);

const EngineTypeInfo* fxShapeReplicator::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<fxShapeReplicator, _Private::_ConcreteClassBase<fxShapeReplicator>>>
        sType("fxShapeReplicator", &EngineExportScope::root(), kShapeReplicatorDoc,
              SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* fxShapeReplicator::getType() const
{
    return staticGetType();
}

void fxShapeReplicator::initPersistFields()
{
    using F = FieldData;
    const std::int32_t base = fieldOffset(&fxShapeReplicator::mFieldData);
    // The fields live inside the mFieldData member, so a field's place in the object is the offset
    // of that member plus the offset within FieldData. Registering the inner offset alone would
    // make the console write into the start of the object.
    const auto shapeFieldOffset = [base](auto member) { return base + fieldOffset(member); };
    beginFieldGroup("Debugging");
    addTypedField("HideReplications", TypeBool, shapeFieldOffset(&F::mHideReplications),
                  "Replicated shapes are hidden when set to true.");
    addTypedField("ShowPlacementArea", TypeBool, shapeFieldOffset(&F::mShowPlacementArea),
                  "Draw placement rings when set to true.");
    addTypedField("PlacementAreaHeight", TypeS32, shapeFieldOffset(&F::mPlacementBandHeight),
                  "Height of the placement ring in world units.");
    addTypedField("PlacementColour", TypeColorF, shapeFieldOffset(&F::mPlaceAreaColour),
                  "Color of the placement ring.");
    endFieldGroup("Debugging");

    beginFieldGroup("Media");
    addTypedField("ShapeFile", TypeShapeFilename, shapeFieldOffset(&F::mShapeFile),
                  "Filename of shape to replicate.");
    endFieldGroup("Media");

    beginFieldGroup("Replications");
    addTypedField("Seed", TypeS32, shapeFieldOffset(&F::mSeed), "Random seed for shape placement.");
    addTypedField("ShapeCount", TypeS32, shapeFieldOffset(&F::mShapeCount), "Maximum shape instance count.");
    addTypedField("ShapeRetries", TypeS32, shapeFieldOffset(&F::mShapeRetries),
                  "Number of times to try placing a shape instance before giving up.");
    endFieldGroup("Replications");

    beginFieldGroup("Placement Radius");
    addTypedField("InnerRadiusX", TypeS32, shapeFieldOffset(&F::mInnerRadiusX),
                  "Placement area inner radius on the X axis");
    addTypedField("InnerRadiusY", TypeS32, shapeFieldOffset(&F::mInnerRadiusY),
                  "Placement area inner radius on the Y axis");
    addTypedField("OuterRadiusX", TypeS32, shapeFieldOffset(&F::mOuterRadiusX),
                  "Placement area outer radius on the X axis");
    addTypedField("OuterRadiusY", TypeS32, shapeFieldOffset(&F::mOuterRadiusY),
                  "Placement area outer radius on the Y axis");
    endFieldGroup("Placement Radius");

    beginFieldGroup("Restraints");
    addTypedField("AllowOnTerrain", TypeBool, shapeFieldOffset(&F::mAllowOnTerrain),
                  "Shapes will be placed on terrain when set.");
    addTypedField("AllowOnStatics", TypeBool, shapeFieldOffset(&F::mAllowStatics),
                  "Shapes will be placed on Static shapes when set.");
    addTypedField("AllowOnWater", TypeBool, shapeFieldOffset(&F::mAllowOnWater),
                  "Shapes will be placed on/under water when set.");
    addTypedField("AllowWaterSurface", TypeBool, shapeFieldOffset(&F::mAllowWaterSurface),
                  "Shapes will be placed on water when set. Requires AllowOnWater.");
    addTypedField("AlignToTerrain", TypeBool, shapeFieldOffset(&F::mAlignToTerrain),
                  "Align shapes to surface normal when set.");
    addTypedField("Interactions", TypeBool, shapeFieldOffset(&F::mInteractions),
                  "Allow physics interactions with shapes.");
    addTypedField("AllowedTerrainSlope", TypeS32, shapeFieldOffset(&F::mAllowedTerrainSlope),
                  "Maximum surface angle allowed for shape instances.");
    addTypedField("TerrainAlignment", TypePoint3F, shapeFieldOffset(&F::mTerrainAlignment),
                  "Surface normals will be multiplied by these values when AlignToTerrain is enabled.");
    endFieldGroup("Restraints");

    beginFieldGroup("Object Transforms");
    addTypedField("ShapeScaleMin", TypePoint3F, shapeFieldOffset(&F::mShapeScaleMin), "Minimum shape scale.");
    addTypedField("ShapeScaleMax", TypePoint3F, shapeFieldOffset(&F::mShapeScaleMax), "Maximum shape scale.");
    addTypedField("ShapeRotateMin", TypePoint3F, shapeFieldOffset(&F::mShapeRotateMin),
                  "Minimum shape rotation angles.");
    addTypedField("ShapeRotateMax", TypePoint3F, shapeFieldOffset(&F::mShapeRotateMax),
                  "Maximum shape rotation angles.");
    addTypedField("OffsetZ", TypeS32, shapeFieldOffset(&F::mOffsetZ),
                  "Offset shapes by this amount vertically.");
    endFieldGroup("Object Transforms");

    // The inherited fields are registered last, so this class's groups come first in the field
    // list.
    Parent::registerFields();
}

fxShapeReplicator::fxShapeReplicator()
{
    setTypeMask(getTypeMask() | StaticObjectType);
    // ScopeAlways keeps the object ghosted to clients wherever they are, which matters because the
    // copies may stand far from the replicator itself.
    mNetFlags |= Ghostable | ScopeAlways;
}

fxShapeReplicator::~fxShapeReplicator()
{
    mRings.stateBlock = nullptr;
}

// Registers with the set that startClientReplication walks, with the scene and with the ghost
// signal. onRemove undoes each of these. When the parent refuses, none of them has happened yet.
bool fxShapeReplicator::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("fxReplicatorSet")))
        set->addObject(this);
    // A unit box around the object's own position, not around the placement area. The copies are
    // scene objects with bounds of their own.
    setObjBox(Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    updateWorldBox();
    setRenderTransform(getTransform());
    if (!getSceneManager())
        addToScene();
    NetConnection::ghostAlwaysDoneSignal().subscribe(
        Signal<void()>::DelegateSig::fromMethod<&fxShapeReplicator::onGhostAlwaysDone>(this), 0.5f);
    // Recorded so that onRemove takes the delegate off only if it was added.
    mSubscribed = true;
    return true;
}

void fxShapeReplicator::onRemove()
{
    if (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("fxReplicatorSet")))
        set->removeObject(this);
    // The signal holds a raw pointer to this object. Left subscribed, it would call into freed
    // memory the next time it fires.
    if (mSubscribed)
        NetConnection::ghostAlwaysDoneSignal().removeDelegate(
            Signal<void()>::DelegateSig::fromMethod<&fxShapeReplicator::onGhostAlwaysDone>(this));
    mSubscribed = false;
    if (getSceneManager())
        removeFromScene();
    // The copies are separate simulation objects that nothing else here deletes, so they go before
    // the parent finishes the removal.
    clearShapes();
    Parent::onRemove();
}

// The local copies are rebuilt right away, and the dirty bit then makes packUpdate send the edited
// fields so that clients do the same.
void fxShapeReplicator::inspectPostApply()
{
    Parent::inspectPostApply();
    rebuildShapes();
    markDirtyBits(ReplicationMask);
}

// The old copies are always removed, even if none follow. A client places them for display; a
// server does so only with mInteractions on, when it needs the shapes for collision.
void fxShapeReplicator::rebuildShapes()
{
    clearShapes();
    if (isClientObject() || mFieldData.mInteractions)
        placeShapes();
}

// Deletes the copies placed so far and empties the list. The loop is bounded by mCurrentShapeCount
// as well as by the list size, so the count must be up to date before the call. Calling it with
// nothing placed does no harm.
void fxShapeReplicator::clearShapes()
{
    for (std::uint32_t i = 0; i < mCurrentShapeCount && i < mReplicatedShapes.size(); ++i)
    {
        fxShapeReplicatedStatic* copy = mReplicatedShapes[i];
        // Takes back the lock that placeShapes put on the finished copy.
        copy->setLocked(false);
        copy->deleteObject();
    }
    mCurrentShapeCount = 0;
    mReplicatedShapes.clear();
}

// Places up to mShapeCount copies. Each try takes three random numbers, an unaligned rotation
// three and the scale three, so a copy that finds its spot on the second try uses 6 + 3 + 3 = 12.
// Adding, removing or reordering a draw changes every layout made from existing seeds. Expects
// clearShapes to have run, because the list is emptied here without deleting what it points to.
void fxShapeReplicator::placeShapes()
{
    FieldData& f = mFieldData;
    if (f.mHideReplications || f.mShapeFile.isNull() || !f.mShapeFile.c_str()[0])
        return;
    if (!f.mAllowOnTerrain && !f.mAllowStatics && !f.mAllowOnWater)
    {
        Con::warnLine("[%s] - Could not place object, All alloweds are off!", objectName());
        return;
    }
    mRandomGen.setSeed(std::int32_t(f.mSeed));
    mReplicatedShapes.clear();
    mCurrentShapeCount = 0;

    const ReplicatorSurfaceRules rules{f.mAllowOnTerrain, f.mAllowStatics, f.mAllowOnWater,
                                       f.mAllowWaterSurface, f.mAllowedTerrainSlope};
    // Each side tests against its own scene, so a client and a server agree on positions only as
    // far as their terrain and statics agree.
    SceneContainer& container = isClientObject() ? gClientContainer : gServerContainer;
    const InternedString shapeNameField = StringTable::get().insert("shapeName");
    // A retry count of 0 still allows one attempt.
    const std::uint32_t tries = f.mShapeRetries == 0 ? 1u : f.mShapeRetries;
    const float pi = std::numbers::pi_v<float>;

    for (std::uint32_t n = 0; n < f.mShapeCount; ++n)
    {
        auto* copy = new fxShapeReplicatedStatic();
        copy->setDataField(shapeNameField, nullptr, f.mShapeFile.c_str());
        // Set before addToSim, so the flags are in place when the copy is registered. Server
        // copies lose Ghostable because clients build theirs from the seed; sending them as well
        // would double every shape.
        if (isServerObject())
            copy->touchNetFlags(Ghostable, false);
        else
            copy->touchNetFlags(ClientGhost);
        // The copy is registered before a spot is searched, so a shape that can't be loaded ends
        // the run at once instead of failing again for each remaining copy.
        if (!copy->addToSim())
        {
            Con::warnLine("[%s] - Could not load shape file '%s'!", objectName(),
                          NetConnection::printablePeerText(f.mShapeFile.c_str()).c_str());
            // Registration failed, so the copy is freed directly. Registered copies must go
            // through deleteObject instead, as further down.
            delete copy;
            // The count is still 0 from the start of the run, and clearShapes stops at it. Without
            // this update the copies already placed would be dropped from the list but stay in the
            // scene.
            mCurrentShapeCount = mReplicatedShapes.size();
            clearShapes();
            return;
        }

        Point3F point, normal;
        bool found = false;
        const Point3F origin = getPosition();
        for (std::uint32_t t = 0; t < tries && !found; ++t)
        {
            const float u1 = mRandomGen.nextFloat();
            const float u2 = mRandomGen.nextFloat();
            const float u3 = mRandomGen.nextFloat();
            // Both radii are converted before the subtraction, since the unsigned difference would
            // wrap if the inner radius were the larger. With radii 10 and 50, a draw of 0.5 gives
            // 30. The X and Y radii use separate draws, so points fill the ring instead of lying
            // on one scaled ellipse.
            const float rx = u1 * (float(f.mOuterRadiusX) - float(f.mInnerRadiusX)) + float(f.mInnerRadiusX);
            const float ry = u2 * (float(f.mOuterRadiusY) - float(f.mInnerRadiusY)) + float(f.mInnerRadiusY);
            const float angle = u3 * ReplicatorLimits::kPlacementTurn;
            found = findReplicatorSurface(container, origin.x + std::cos(angle) * rx,
                                          origin.y + std::sin(angle) * ry, rules, &point, &normal);
        }
        if (!found)
        {
            Con::warnLine("[%s] - Could not find satisfactory position for shape '%s' on %s!", objectName(),
                          NetConnection::printablePeerText(f.mShapeFile.c_str()).c_str(),
                          isServerObject() ? "Server" : "Client");
            // A copy without a spot is dropped and the loop goes on, so the result may hold fewer
            // than mShapeCount. The generator keeps its state, and the next copy continues from
            // there.
            copy->deleteObject();
            continue;
        }
        // Applied after the search, so the surface and slope rules judge the ground itself and not
        // the shifted point.
        point.z += float(f.mOffsetZ);

        Point3F rotation;
        // The aligned branch draws no random numbers. Switching the option therefore also changes
        // the scale of this copy and everything about the later ones.
        if (f.mAlignToTerrain)
            rotation = Point3F(normal.x * f.mTerrainAlignment.x, normal.y * f.mTerrainAlignment.y,
                               normal.z * f.mTerrainAlignment.z);
        else
        {
            // The fields are in degrees and the quaternion takes radians: a draw that lands on 90
            // becomes about 1.571. The axes are drawn in the order z, y, x, which is part of what
            // a seed reproduces.
            rotation.z = shapeRandF(mRandomGen, f.mShapeRotateMin.z, f.mShapeRotateMax.z) * pi / 180.0f;
            rotation.y = shapeRandF(mRandomGen, f.mShapeRotateMin.y, f.mShapeRotateMax.y) * pi / 180.0f;
            rotation.x = shapeRandF(mRandomGen, f.mShapeRotateMin.x, f.mShapeRotateMax.x) * pi / 180.0f;
        }
        QuaternionF quat;
        quat.setFromEuler(rotation);
        MatrixF transform(true);
        // A vector part this small means practically no rotation, so the matrix simply stays the
        // identity.
        if (quat.x * quat.x + quat.y * quat.y + quat.z * quat.z >= 1e-19f)
            quat.setMatrix(transform);
        transform.setPosition(point);
        copy->setTransform(transform);

        Point3F scale;
        scale.z = shapeRandF(mRandomGen, f.mShapeScaleMin.z, f.mShapeScaleMax.z);
        scale.y = shapeRandF(mRandomGen, f.mShapeScaleMin.y, f.mShapeScaleMax.y);
        scale.x = shapeRandF(mRandomGen, f.mShapeScaleMin.x, f.mShapeScaleMax.x);
        copy->setScale(scale);

        copy->setLocked(true);
        mReplicatedShapes.push_back(copy);
    }
    // Counts only the copies that found a spot, which is the number clearShapes will delete.
    mCurrentShapeCount = mReplicatedShapes.size();
    // Starts the ring clock here, so the first draw after a placement measures from now.
    mLastRenderTime = std::int32_t(Platform::getVirtualMilliseconds());
}

// Rebuilds the client replicators in the set, including those in nested sets. Without the set it
// returns silently; with it, the closing message is printed even if no replicator was found.
void fxShapeReplicator::startClientReplication()
{
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("fxReplicatorSet"));
    if (!set)
        return;
    visitReplicatorSet(set,
                       [](SimObject* object)
                       {
                           // The set can hold server objects too, since onAdd adds both kinds.
                           // They are skipped, as are objects of other classes.
                           if (auto* replicator = dynamic_cast<fxShapeReplicator*>(object);
                               replicator && replicator->isClientObject())
                               replicator->rebuildShapes();
                       });
    Con::printLine("Client Replication Startup has Happened!");
}

// ---- Ghost update -------------------------------------------------------------------

std::uint32_t fxShapeReplicator::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t retMask = Parent::packUpdate(connection, mask, stream);
    // The flag tells the reader whether settings follow. When they do, all of them are sent
    // together, so no bits of this class are left over and the parent's mask is returned
    // unchanged.
    if (!stream->writeFlag((mask & ReplicationMask) != 0))
        return retMask;
    const FieldData& f = mFieldData;
    // From here on, the order and width of each value must match unpackUpdate exactly; the stream
    // carries no names or types that would reveal a mismatch.
    stream->writeTransform(getTransform());
    stream->write(f.mSeed);
    stream->write(f.mShapeCount);
    stream->write(f.mShapeRetries);
    (void)stream->writeString(f.mShapeFile.isNull() ? "" : f.mShapeFile.c_str(), 255);
    stream->write(f.mInnerRadiusX);
    stream->write(f.mInnerRadiusY);
    stream->write(f.mOuterRadiusX);
    stream->write(f.mOuterRadiusY);
    writeShapePoint(stream, f.mShapeScaleMin);
    writeShapePoint(stream, f.mShapeScaleMax);
    writeShapePoint(stream, f.mShapeRotateMin);
    writeShapePoint(stream, f.mShapeRotateMax);
    // Signed values go through the sign and magnitude pair, matched by readShapeSigned on the
    // other end.
    writeShapeSigned(stream, f.mOffsetZ);
    (void)stream->writeFlag(f.mAllowOnTerrain);
    (void)stream->writeFlag(f.mAllowStatics);
    (void)stream->writeFlag(f.mAllowOnWater);
    (void)stream->writeFlag(f.mAllowWaterSurface);
    writeShapeSigned(stream, f.mAllowedTerrainSlope);
    (void)stream->writeFlag(f.mAlignToTerrain);
    writeShapePoint(stream, f.mTerrainAlignment);
    (void)stream->writeFlag(f.mHideReplications);
    (void)stream->writeFlag(f.mInteractions);
    (void)stream->writeFlag(f.mShowPlacementArea);
    stream->write(f.mPlacementBandHeight);
    (void)stream->writeColorF(f.mPlaceAreaColour);
    return retMask;
}

// Reads everything into local copies, checks it, and only then changes the object. A refused
// packet sets the connection's error text and leaves the fields, transform and copies of this
// class as they were, though the parent's part has been applied by then.
void fxShapeReplicator::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (!stream->readFlag())
        return;
    const auto refuse = [](const char* what)
    { NetConnection::setLastErrorText("Invalid packet (%s).", what); };

    MatrixF transform(true);
    bool ok = readReplicatorTransform(stream, &transform);
    // Starts from the current settings, so each read replaces one value in the copy, not in the
    // live object.
    FieldData f = mFieldData;
    // One byte more than the 255 characters packUpdate allows, which leaves room for the
    // terminator.
    char shapeFile[256] = {};
    ok = ok && stream->read(&f.mSeed) && stream->read(&f.mShapeCount) && stream->read(&f.mShapeRetries) &&
         stream->readString(shapeFile);
    ok = ok && stream->read(&f.mInnerRadiusX) && stream->read(&f.mInnerRadiusY) &&
         stream->read(&f.mOuterRadiusX) && stream->read(&f.mOuterRadiusY);
    ok = ok && readShapePoint(stream, &f.mShapeScaleMin) && readShapePoint(stream, &f.mShapeScaleMax) &&
         readShapePoint(stream, &f.mShapeRotateMin) && readShapePoint(stream, &f.mShapeRotateMax);
    if (!ok || stream->hasError())
        return refuse("shape replicator settings");
    // The name comes from the network and will be used to open a file, so it is checked before it
    // is stored. An empty name is accepted and means that placeShapes makes nothing.
    if (shapeFile[0] && !TSStatic::isSafeShapeName(shapeFile))
        return refuse("shape replicator shape file");
    // These flag and integer reads report no failure of their own. The hasError test after the
    // last value catches a stream that ended among them.
    f.mOffsetZ = readShapeSigned(stream);
    f.mAllowOnTerrain = stream->readFlag();
    f.mAllowStatics = stream->readFlag();
    f.mAllowOnWater = stream->readFlag();
    f.mAllowWaterSurface = stream->readFlag();
    f.mAllowedTerrainSlope = readShapeSigned(stream);
    f.mAlignToTerrain = stream->readFlag();
    ok = readShapePoint(stream, &f.mTerrainAlignment);
    f.mHideReplications = stream->readFlag();
    f.mInteractions = stream->readFlag();
    f.mShowPlacementArea = stream->readFlag();
    ok = ok && stream->read(&f.mPlacementBandHeight) && stream->readColorF(&f.mPlaceAreaColour);
    if (!ok || stream->hasError())
        return refuse("shape replicator settings");

    // The count decides how many objects one packet can make this client create, so it is lowered
    // to the limit and the update still goes through. The retries are limited for the same reason:
    // they multiply the ray casts of each copy.
    if (f.mShapeCount > ReplicatorLimits::kMaxShapeCount)
    {
        Con::warnLine("fxShapeReplicator - ShapeCount %u is above %u; lowered.", f.mShapeCount,
                      ReplicatorLimits::kMaxShapeCount);
        f.mShapeCount = ReplicatorLimits::kMaxShapeCount;
    }
    if (f.mShapeRetries > ReplicatorLimits::kMaxRetries)
    {
        Con::warnLine("fxShapeReplicator - ShapeRetries %u is above %u; lowered.", f.mShapeRetries,
                      ReplicatorLimits::kMaxRetries);
        f.mShapeRetries = ReplicatorLimits::kMaxRetries;
    }
    f.mShapeFile = StringTable::get().insert(shapeFile);
    mFieldData = f;
    // The transform must be in place before the rebuild, because placeShapes takes the centre of
    // the ring from getPosition.
    setTransform(transform);
    rebuildShapes();
}

// ---- Drawing ------------------------------------------------------------------------

void fxShapeReplicator::prepareRender(SceneRenderState* state)
{
    RenderPassManager* pass = state ? state->getRenderPass() : nullptr;
    if (!pass)
        return;
    // Queues only the editor rings. The copies are scene objects of their own and don't depend on
    // this instance.
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_Foliage);
    inst->renderDelegate = RenderDelegate::fromMethod<&fxShapeReplicator::renderObject>(this);
    pass->addInst(inst);
}

void fxShapeReplicator::renderObject(DelegateRenderInst*, SceneRenderState*,
                                     BaseMatInstance* overrideMaterial)
{
    if (overrideMaterial || !mFieldData.mShowPlacementArea)
        return;
    const auto now = std::int32_t(Platform::getVirtualMilliseconds());
    // While the rings are switched off the clock isn't updated, so the first draw afterwards sees
    // a long interval. Only the ring angle uses it, and that wraps at 360.
    const float elapsed = float(now - mLastRenderTime) * 0.001f;
    mLastRenderTime = now;
    drawPlacementRings(elapsed);
}

void fxShapeReplicator::drawPlacementRings(float elapsed)
{
    const FieldData& f = mFieldData;
    // Uses the render transform, so the rings follow the object as it is drawn, while placement
    // works from its actual position.
    mRings.draw(elapsed, f.mShowPlacementArea, getRenderTransform(), f.mInnerRadiusX, f.mInnerRadiusY,
                f.mOuterRadiusX, f.mOuterRadiusY, f.mPlacementBandHeight, f.mPlaceAreaColour);
}

// ---- Script -------------------------------------------------------------------------

namespace
{
void scriptStartClientReplication()
{
    // Runs within the calling process only and sends nothing: it rebuilds the client objects found
    // here.
    fxShapeReplicator::startClientReplication();
}
} // namespace

ENGINE_SCRIPT_FUNCTION0(StartClientReplication, scriptStartClientReplication, "void StartClientReplication()",
                        "Activates the shape replicator.\n@zirazuzaz\n// Call the function\n"
                        "StartClientReplication()\n@devirurevade\n@ingroup Foliage");

ENGINE_EXPORT_CREATE(fxShapeReplicator);
ENGINE_EXPORT_STATIC_GET_TYPE(fxShapeReplicator);
ENGINE_EXPORT_CREATE(fxShapeReplicatedStatic);
ENGINE_EXPORT_STATIC_GET_TYPE(fxShapeReplicatedStatic);

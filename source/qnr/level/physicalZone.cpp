// Physical zones: registration, the limits checked when a zone is added,
// switching it on and off, and the ghost update.
#include "qnr/level/physicalZone.h"

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "math/mathTypes.h"
#include "qnr/level/triggerPolyhedron.h"

namespace
{
// Holds the settings of a box-shaped region, brings them into range when it is added, and copies
// them from the server object to its client ghosts. The registered fields fill the members first;
// onAdd then clamps them, applies the polyhedron and enters the scene. Later changes on the server
// raise dirty bits. packUpdate then writes the full description when ZoneMask is set and the
// active flag each time, and unpackUpdate reads the same sequence back. Shape, drawing and
// collision work goes through the TriggerPolyhedron helpers, which are handed this object's
// polyhedron, clipped list and convex list.
constexpr const char* kPhysicalZoneDoc =
    "@brief Physical Zones are areas that modify the player's gravity and/or velocity and/or applied "
    "force.\n\n"
    "A zone scales the gravity of the objects inside its box by gravityMod and pushes them with "
    "appliedForce. It can be switched on and off from script.\n\n"
    "@tsexample\n"
    "new PhysicalZone()\n"
    "{\n"
    "   velocityMod = \"1\";\n"
    "   gravityMod = \"0\";\n"
    "   appliedForce = \"0 0 20000\";\n"
    "   polyhedron = \"0.0000000 0.0000000 0.0000000 1.0000000 0.0000000 0.0000000 0.0000000 -1.0000000 "
    "0.0000000 0.0000000 0.0000000 1.0000000\";\n"
    "   position = \"273.559 -166.371 249.856\";\n"
    "   rotation = \"0 0 1 13.0216\";\n"
    "   scale = \"8.95646 11.682 20.4038\";\n"
    "};\n"
    "@endtsexample\n\n"
    "@ingroup enviroMisc\n";
} // namespace

// Being a constant, -1 is in place before any constructor of a static object runs, so it cannot
// overwrite an id stored through the pointer handed to the type object below.
std::int32_t TypePhysicalZoneRef = -1;

namespace
{
SimObjectRefConsoleBaseType<PhysicalZone> gTypePhysicalZoneRef(&TypePhysicalZoneRef, "TypePhysicalZoneRef");
} // namespace

ConcreteClassRep<PhysicalZone> PhysicalZone::sClassRep("PhysicalZone", "TypePhysicalZone",
                                                       &SceneObject::sClassRep, "", kPhysicalZoneDoc,
                                                       AbstractClassRep::GameGroupMask,
                                                       AbstractClassRep::NetObjectKind);

const EngineTypeInfo* PhysicalZone::staticGetType()
{
    // Built on the first call and reused afterwards; the parent's type info is requested while
    // building, so it exists before this one.
    static EngineAPI::Lasting<EngineClassTypeInfo<PhysicalZone, _Private::_ConcreteClassBase<PhysicalZone>>>
        sType("PhysicalZone", &EngineExportScope::root(), kPhysicalZoneDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* PhysicalZone::getType() const
{
    return staticGetType();
}

bool PhysicalZone::smRenderZones = false;

void PhysicalZone::initPersistFields()
{
    using Z = PhysicalZone;
    beginFieldGroup("Misc");
    // These fields are bound to member offsets with no setter of their own here, so a value
    // outside the limits stays in the member until onAdd clamps it.
    addTypedField("velocityMod", TypeF32, fieldOffset(&Z::mVelocityMod),
                  "Multiply velocity of objects entering zone by this value every tick.");
    addTypedField("gravityMod", TypeF32, fieldOffset(&Z::mGravityMod),
                  "Gravity in PhysicalZone. Multiplies against standard gravity.");
    addTypedField("appliedForce", TypePoint3F, fieldOffset(&Z::mAppliedForce),
                  "Three-element floating point value representing forces in three axes to apply to objects "
                  "entering PhysicalZone.");
    addTypedField(
        "polyhedron", TypeTriggerPolyhedron, fieldOffset(&Z::mPolyhedron),
        "The polyhedron type is really a quadrilateral and consists of a cornerpoint followed by three "
        "vectors representing the edges extending from the corner.");
    endFieldGroup("Misc");
    Parent::registerFields();
}

void PhysicalZone::consoleInit()
{
    Con::addVariable(
        "$PhysicalZone::renderZones", TypeBool, &smRenderZones,
        "If true, a box will render around the location of all PhysicalZones.\n@ingroup EnviroMisc\n");
}

PhysicalZone::PhysicalZone()
{
    // Ghostable lets the zone be copied to clients, and ScopeAlways keeps it in scope for them
    // wherever the player is.
    mNetFlags |= Ghostable | ScopeAlways;
    setTypeMask(getTypeMask() | PhysicalZoneObjectType);
}

PhysicalZone::~PhysicalZone()
{
    mConvexList.deleteAll();
}

namespace
{
// Returns value unchanged inside [-limit, limit], both ends included; otherwise it logs the given
// text and returns the nearer end. With a limit of 40, 55 becomes 40 and -41 becomes -40. A NaN
// fails both comparisons and so ends up as +limit.
float clampZoneValue(float value, float limit, const char* what)
{
    if (value >= -limit && value <= limit)
        return value;
    Con::errorLine("%s", what);
    return value < -limit ? -limit : limit;
}
} // namespace

bool PhysicalZone::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // All limits are enforced before addToScene, so the zone is never placed in the scene by this
    // method with an out-of-range factor or force.
    mVelocityMod =
        clampZoneValue(mVelocityMod, MaxMod, "PhysicalZone: velocity mod out of range.  [-40, 40]");
    mGravityMod = clampZoneValue(mGravityMod, MaxMod, "PhysicalZone: GravityMod out of range.  [-40, 40]");
    const char* names[3] = {"x", "y", "z"};
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        // A reference, so the clamp below writes straight into the member. Each axis is handled
        // alone: a force of (0, 0, 50000) logs one error for z and becomes (0, 0, 40000).
        float& component = mAppliedForce[static_cast<int>(i)];
        if (component >= -MaxForce && component <= MaxForce)
            continue;
        Con::errorLine("PhysicalZone: applied force: %s out of range.  [-40000, 40000]", names[i]);
        component = component < -MaxForce ? -MaxForce : MaxForce;
    }
    applyPolyhedron(mPolyhedron);
    addToScene();
    return true;
}

void PhysicalZone::onRemove()
{
    // The convexes go first, while the zone is still in the scene and fully registered; the
    // parent's removal comes last.
    mConvexList.deleteAll();
    removeFromScene();
    Parent::onRemove();
}

void PhysicalZone::inspectPostApply()
{
    // An edit may have replaced mPolyhedron directly, so it is applied again to bring the clipped
    // list and the rest of the object in line with it.
    applyPolyhedron(mPolyhedron);
    Parent::inspectPostApply();
}

void PhysicalZone::setActive(bool active)
{
    // A ghost ignores the call, since its flag comes from unpackUpdate; a local change would last
    // only until the next update.
    if (isClientObject())
        return;
    // Compared before the assignment, so switching on a zone that is already on sends nothing.
    if (mActive != active)
        markDirtyBits(ActiveMask);
    mActive = active;
}

void PhysicalZone::setTransform(const MatrixF& transform)
{
    // The parent stores the new matrix first, because setClipTransform is handed this object and
    // has to find the new placement in it.
    Parent::setTransform(transform);
    TriggerPolyhedron::setClipTransform(mClippedList, *this);
    if (isServerObject())
        markDirtyBits(ZoneMask);
}

// The parameter is taken by value so that callers can pass mPolyhedron itself, as onAdd does: the
// source is then a separate copy from the member passed next to it.
void PhysicalZone::applyPolyhedron(PolyhedronImpl polyhedron)
{
    TriggerPolyhedron::apply(*this, mPolyhedron, polyhedron, mClippedList);
}

void PhysicalZone::prepareRender(SceneRenderState* state)
{
    if (!smRenderZones && !isSelected())
        return;
    TriggerPolyhedron::submitEditorInstance(
        state, RenderDelegate::fromMethod<&PhysicalZone::renderObject>(this), false, 0, 0);
}

void PhysicalZone::renderObject(DelegateRenderInst*, SceneRenderState*, BaseMatInstance* overrideMat)
{
    // A pass that brings its own material draws nothing, which keeps the translucent green volume
    // out of it.
    if (!overrideMat)
        TriggerPolyhedron::renderVolume(*this, mPolyhedron, ColorI(0, 255, 0, 45));
}

void PhysicalZone::collectConvexes(const Box3F& box, Convex* convex)
{
    TriggerPolyhedron::collectBoxConvex(*this, mConvexList, box, convex);
}

// ---- Ghost update ---------------------------------------------------------------------

std::uint32_t PhysicalZone::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // The parent writes first and its result is returned as the bits still to send; the zone's own
    // bits are always completed in this one call.
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & ZoneMask) != 0))
    {
        const float* matrix = getTransform().m;
        for (std::uint32_t i = 0; i < 16; ++i)
            stream->write(matrix[i]);
        const Point3F& scale = getScale();
        for (float value : {scale.x, scale.y, scale.z})
            stream->write(value);
        TriggerPolyhedron::write(stream, mPolyhedron);
        // The order here is the wire format: matrix, scale, polyhedron, then these five floats. A
        // change must be made in unpackUpdate too, or everything read after it shifts.
        for (float value : {mVelocityMod, mGravityMod, mAppliedForce.x, mAppliedForce.y, mAppliedForce.z})
            stream->write(value);
    }
    // Written outside the ZoneMask block, so ActiveMask is never tested here: it only causes an
    // update to be sent. An update for the flag alone costs two bits after the parent's data, a
    // false and the flag.
    stream->writeFlag(mActive);
    return left;
}

void PhysicalZone::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->readFlag())
    {
        // Everything is read into locals and stored only once all reads have succeeded. A failed
        // read returns early and leaves the zone's previous description and active flag as they
        // were.
        MatrixF transform(true);
        float* matrix = transform.m;
        for (std::uint32_t i = 0; i < 16; ++i)
            if (!stream->read(&matrix[i]))
                return;
        Point3F scale;
        PolyhedronImpl polyhedron;
        if (!stream->read(&scale.x) || !stream->read(&scale.y) || !stream->read(&scale.z) ||
            !TriggerPolyhedron::read(stream, polyhedron))
            return;
        float values[5];
        for (float& value : values)
            if (!stream->read(&value))
                return;
        mVelocityMod = values[0];
        mGravityMod = values[1];
        mAppliedForce.set(values[2], values[3], values[4]);
        applyPolyhedron(polyhedron);
        // Scale is set before the transform, so that when setTransform refreshes the clipped list
        // this object already has its new scale. On a ghost that call marks no dirty bits.
        setScale(scale);
        setTransform(transform);
    }
    mActive = stream->readFlag();
}

// ---- Script interface --------------------------------------------------------------------

namespace
{
void physicalZoneActivate(PhysicalZone* zone)
{
    // Goes through setActive, so a script call on a client ghost has no effect.
    zone->activate();
}

void physicalZoneDeactivate(PhysicalZone* zone)
{
    zone->deactivate();
}
} // namespace

ENGINE_SCRIPT_METHOD0(PhysicalZone, activate, physicalZoneActivate, "virtual void activate()",
                      "Activate the physical zone's effects.\n@tsexample\n// Activate effects for a specific "
                      "physical zone.\n%thisPhysicalZone.activate();\n@endtsexample\n@ingroup Datablocks\n");
ENGINE_SCRIPT_METHOD0(
    PhysicalZone, deactivate, physicalZoneDeactivate, "virtual void deactivate()",
    "Deactivate the physical zone's effects.\n@tsexample\n// Deactivate effects for a specific "
    "physical zone.\n%thisPhysicalZone.deactivate();\n@endtsexample\n@ingroup Datablocks\n");
ENGINE_EXPORT_CREATE(PhysicalZone);
ENGINE_EXPORT_STATIC_GET_TYPE(PhysicalZone);

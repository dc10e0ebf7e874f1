// Physics debris: its datablock, fragment bodies made from the shape's
// collision meshes, the per-tick read-back of their poses, lifetime and
// drawing; and the container and impulse helpers physics shapes share.
#include "qnr/physics/physicsDebris.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "core/fileSystemFunctions.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "lighting/sceneLightQuery.h"
#include "math/mRandom.h"
#include "qnr/level/containerQuery.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/physics/physicsCollision.h"
#include "qnr/physics/physicsObject.h"
#include "qnr/physics/physicsWorld.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/simPath.h"
#include "ts/tsRenderState.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Turns the collision meshes of a shape into separately simulated bodies and moves the shape's
// visible nodes with them. The datablock receives its settings in unpackData and loads the shape
// in preload; spawn then sets up an object and registers it, and onAdd builds the fragments. From
// there processTick reads back the body poses and applies water and zone forces, advanceTime runs
// the lifetime down, and interpolateTick blends the last two poses into the node transforms. A
// fragment whose body could not be made keeps its entry with a null body, so loops that use bodies
// test for it.
constexpr const char* kPhysicsDebrisDataDoc =
    "@brief Defines the properties of a PhysicsDebris object.\n\n@see PhysicsDebris.\n@ingroup Physics";
constexpr const char* kPhysicsDebrisDoc =
    "@brief Represents one or more rigid bodies defined in a single mesh file with a limited lifetime.\n\n"
    "Each collision mesh of the shape becomes one rigid body. The visible meshes that follow a body are "
    "the siblings of its collision node under a common parent node or, when it has none, the collision "
    "node's parent. Collision meshes should be boxes, spheres, capsules or convex hulls, not triangle "
    "meshes.\n\nPhysicsDebris is a client-side object and should NOT be created on the server.\n\n"
    "@ingroup Physics";

/// The length of one tick in seconds.
constexpr float kTickSeconds = 0.032f;

// Tests each component on its own: a square of at most 0.0001 means up to 0.01 either way. (0.009,
// 0.009, 0.009) counts as negligible although its length is about 0.016, while 0.02 on one axis
// does not.
bool negligible(const Point3F& v)
{
    return v.x * v.x <= 0.0001f && v.y * v.y <= 0.0001f && v.z * v.z <= 0.0001f;
}

// An inside-out box, the starting value for growBox: its minimum is above and its maximum below
// any real extent, so the first box merged in replaces all six values.
Box3F invalidBox()
{
    return Box3F(Point3F(FLT_MAX, FLT_MAX, FLT_MAX), Point3F(-FLT_MAX, -FLT_MAX, -FLT_MAX));
}

// Widens the box to the union of both, axis by axis; the other box is left as it is.
void growBox(Box3F& box, const Box3F& other)
{
    box.minExtents.x = std::min(box.minExtents.x, other.minExtents.x);
    box.minExtents.y = std::min(box.minExtents.y, other.minExtents.y);
    box.minExtents.z = std::min(box.minExtents.z, other.minExtents.z);
    box.maxExtents.x = std::max(box.maxExtents.x, other.maxExtents.x);
    box.maxExtents.y = std::max(box.maxExtents.y, other.maxExtents.y);
    box.maxExtents.z = std::max(box.maxExtents.z, other.maxExtents.z);
}

InternedString readStreamName(BitStream* stream)
{
    // Zeroed first, so the buffer is a terminated string even if the read puts nothing in it.
    // Interning then gives the name a life beyond this local buffer.
    char buffer[256] = {};
    (void)stream->readString(buffer);
    return StringTable::get().insert(buffer);
}
} // namespace

// These ids get their -1 before any constructor runs, so the type objects below can take their
// addresses safely during start-up.
std::int32_t TypePhysicsDebrisRef = -1;
std::int32_t TypePhysicsDebrisDataRef = -1;
// Script-settable factor on how long debris lasts. At 2 a lifetime of 5 takes 10 seconds to run
// out; at 0 spawn refuses debris with a positive lifetime, and debris already running expires.
float PhysicsDebris::smLifetimeScale = 1.0f;

namespace
{
SimObjectRefConsoleBaseType<PhysicsDebris> gTypePhysicsDebrisRef(&TypePhysicsDebrisRef,
                                                                 "TypePhysicsDebrisRef");
SimObjectRefConsoleBaseType<PhysicsDebrisData> gTypePhysicsDebrisDataRef(&TypePhysicsDebrisDataRef,
                                                                         "TypePhysicsDebrisDataRef");
} // namespace

// ---- Shared helpers -----------------------------------------------------------------

void PhysicsGameObjects::applyContainerForces(SceneObject* object, PhysicsWorld* world, PhysicsBody* body,
                                              const Box3F& bounds, const PhysicsBodySettings& values)
{
    // With the world disabled nothing is touched, not even the damping, so the body keeps what it
    // was last given.
    if (!world || !body || !world->isEnabled())
        return;
    ContainerQueryInfo info;
    info.box = bounds;
    info.mass = values.mass;
    // Water and zones are gathered in one query over the body's bounds. An object outside any
    // container skips the query, and the code below goes on with the initial values of info.
    if (SceneContainer* container = object ? object->getContainer() : nullptr)
        container->findObjects(bounds, WaterObjectType | PhysicalZoneObjectType, findWaterAndPhysicalZones,
                               &info);
    const float waterCoverage = info.waterCoverage;
    const float waterDensity = info.waterDensity;
    const float waterViscosity = info.waterViscosity;
    const Point3F appliedForce = info.appliedForce;

    // Starts from the datablock's damping, not the body's current damping; otherwise the water
    // factor would multiply up tick after tick.
    float angular = values.angularDamping;
    float linear = values.linearDamping;
    const Point3F centre = body->getCenterOfMass();
    // A density of 0 or less turns off both the lift and the extra water damping, and this test
    // also protects the division below.
    if (values.buoyancyDensity > 0.0f)
    {
        if (waterCoverage > 0.0f)
        {
            const float s = waterViscosity * values.waterDampingScale;
            // The fourth root makes damping rise quickly at slight immersion: coverage 0.0625
            // already gives p = 0.5. With s = 3 and a damping of 0.2 the blend is 3 * 0.2 * 0.5 +
            // 0.5 * 0.2 = 0.4; at full coverage it would be 0.6.
            const float p = std::pow(waterCoverage, 0.25f);
            angular = s * angular * p + (1.0f - p) * angular;
            linear = s * linear * p + (1.0f - p) * linear;
        }
        // The share of gravity to cancel, falling with the square of the coverage. Water twice as
        // dense as the body gives b = 2 when fully covered, a net push upward, but only 0.5 when
        // half covered.
        const float b = (waterDensity / values.buoyancyDensity) * waterCoverage * waterCoverage;
        // Gravity times mass is a force; the tick length makes it the impulse for one tick. This
        // function therefore has to run once per tick for the lift to balance the weight.
        body->applyImpulse(centre, -world->gravity * b * kTickSeconds * values.mass);
    }
    // Set on every call, in water or not, so a body that leaves the water gets its plain datablock
    // damping back.
    body->setDamping(linear, angular);
    if (!negligible(appliedForce))
        body->applyImpulse(centre, appliedForce);
}

// Pushes away from the origin at full magnitude up to the radius, then weakens as radius /
// distance. With radius 5 a body 10 away gets half and one 20 away a quarter; there is no cut-off,
// so a caller that wants one must select the bodies itself.
Point3F PhysicsGameObjects::radialImpulse(const Point3F& centre, const Point3F& origin, float radius,
                                          float magnitude)
{
    Point3F v = centre - origin;
    // A centre practically at the origin counts as distance 0, which takes the branch without the
    // division by d.
    const float d = negligible(v) ? 0.0f : v.length();
    v.normalize();
    if (d == 0.0f)
        return v * magnitude;
    return v * std::clamp(radius / d, 0.0f, 1.0f) * magnitude;
}

// Draws whatever detail level is current on the instance, so the caller has to choose one first.
// The object supplies the position, the scale and the sphere used to look up lights.
void PhysicsGameObjects::drawShape(SceneObject* object, TSShapeInstance* instance, SceneRenderState* state,
                                   float fade)
{
    GFXDevice* device = GFX();
    if (!device)
        return;
    ShapeRenderState options(state);
    options.fade = fade;
    SceneLightQuery lights(4);
    lights.initFromSphere(object->getWorldSphereCenter(), object->getWorldSphereRadius());
    // The options keep only a pointer to this local query, so it must stay alive until the draw
    // call has returned.
    options.lightQuery = &lights;

    GFXTransformGuard guard;
    MatrixF world = object->getRenderTransform();
    world.scale(object->getScale());
    device->setWorldMatrix(world);
    instance->updateAnimation(instance->getCurrentDetail());
    instance->drawCurrentDetail(options);
}

// Writes ten bare floats with no names or count. unpack relies on the identical order, so a new
// setting has to go into both lists at the same place.
void PhysicsBodySettings::pack(BitStream* stream) const
{
    for (float value : {mass, friction, staticFriction, restitution, linearDamping, angularDamping,
                        linearSleepThreshold, angularSleepThreshold, waterDampingScale, buoyancyDensity})
        stream->write(value);
}

// Mirrors the list in pack one for one; swapping two entries would silently exchange their values,
// since all are floats.
void PhysicsBodySettings::unpack(BitStream* stream)
{
    for (float* value : {&mass, &friction, &staticFriction, &restitution, &linearDamping, &angularDamping,
                         &linearSleepThreshold, &angularSleepThreshold, &waterDampingScale, &buoyancyDensity})
        (void)stream->read(value);
}

// Registers the settings as fields of the class that embeds them. The offset is where the settings
// sit within that owner. restitutionDoc and buoyancyDoc are handed on as they are, so they should
// be string literals or text that lives as long.
void PhysicsBodySettings::addFields(std::int32_t offset, const char* massNote, const char* restitutionDoc,
                                    const char* buoyancyDoc)
{
    using S = PhysicsBodySettings;
    // Adds a member's place inside the settings to the place of the settings inside the owner:
    // settings at 200 and a member at 8 give 208.
    const auto at = [offset](float S::*member) { return offset + fieldOffset(member); };
    String massDoc("@brief Value representing the mass of the shape.\n\n");
    massDoc += massNote;
    // Field docs are kept for the program's life, as the literals are.
    ConsoleObject::addTypedField("mass", TypeF32, at(&S::mass),
                                 StringTable::get().insert(massDoc.c_str()).c_str());
    ConsoleObject::addTypedField("friction", TypeF32, at(&S::friction),
                                 "@brief Coefficient of kinetic %friction to be applied to the shape.\n\n"
                                 "Kinetic friction reduces the velocity of a moving object while it is in "
                                 "contact with a surface.");
    ConsoleObject::addTypedField(
        "staticFriction", TypeF32, at(&S::staticFriction),
        "@brief Coefficient of static %friction to be applied to the shape.\n\n"
        "Static friction determines the force needed to start moving an at-rest object.");
    ConsoleObject::addTypedField("restitution", TypeF32, at(&S::restitution), restitutionDoc);
    ConsoleObject::addTypedField("linearDamping", TypeF32, at(&S::linearDamping),
                                 "@brief Value that reduces an object's linear velocity over time.\n\n"
                                 "Larger values will cause velocity to decay quicker.\n\n");
    ConsoleObject::addTypedField("angularDamping", TypeF32, at(&S::angularDamping),
                                 "@brief Value that reduces an object's rotational velocity over time.\n\n"
                                 "Larger values will cause velocity to decay quicker.\n\n");
    ConsoleObject::addTypedField("linearSleepThreshold", TypeF32, at(&S::linearSleepThreshold),
                                 "@brief Minimum linear velocity before the shape can be put to sleep.\n\n"
                                 "A sleeping shape costs nothing until something wakes it.");
    ConsoleObject::addTypedField(
        "angularSleepThreshold", TypeF32, at(&S::angularSleepThreshold),
        "@brief Minimum rotational velocity before the shape can be put to sleep.\n\n"
        "A sleeping shape costs nothing until something wakes it.");
    ConsoleObject::addTypedField(
        "waterDampingScale", TypeF32, at(&S::waterDampingScale),
        "@brief Scale to apply to linear and angular dampening while underwater.\n\n "
        "@see angularDamping linearDamping");
    ConsoleObject::addTypedField("buoyancyDensity", TypeF32, at(&S::buoyancyDensity), buoyancyDoc);
}

// ---- PhysicsDebrisData ----------------------------------------------------------------

ConcreteClassRep<PhysicsDebrisData> PhysicsDebrisData::sClassRep("PhysicsDebrisData", "TypePhysicsDebrisData",
                                                                 &GameBaseData::sClassRep, "",
                                                                 kPhysicsDebrisDataDoc,
                                                                 AbstractClassRep::GameGroupMask,
                                                                 AbstractClassRep::DataBlockKind);

const EngineTypeInfo* PhysicsDebrisData::staticGetType()
{
    // Built on the first call and reused afterwards. The parent's description is an argument of
    // the constructor, so it is made before this one.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<PhysicsDebrisData, _Private::_ConcreteClassBase<PhysicsDebrisData>>>
        sType("PhysicsDebrisData", &EngineExportScope::root(), kPhysicsDebrisDataDoc,
              GameBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* PhysicsDebrisData::getType() const
{
    return staticGetType();
}

PhysicsDebrisData::PhysicsDebrisData() : shapeName(StringTable::get().getEmptyName()) {}

void PhysicsDebrisData::initPersistFields()
{
    using D = PhysicsDebrisData;
    beginFieldGroup("Display");
    addTypedField("shapeFile", TypeShapeFilename, fieldOffset(&D::shapeName),
                  "@brief Path to the .DAE or .DTS file to use for this shape.\n\n"
                  "Compatable with Live-Asset Reloading.");
    addTypedField("castShadows", TypeBool, fieldOffset(&D::castShadows),
                  "@brief Determines if the shape's shadow should be cast onto the environment.\n\n");
    endFieldGroup("Display");
    beginFieldGroup("Physical Properties");
    addTypedField("lifetime", TypeF32, fieldOffset(&D::lifetime),
                  "@brief Base time, in seconds, that debris persists after time of creation.\n\n"
                  "@note A %PhysicsDebris' lifetime multiplied by it's $pref::PhysicsDebris::lifetimeScale "
                  "must be equal to or greater than 1.0.\n\n");
    addTypedField("lifetimeVariance", TypeF32, fieldOffset(&D::lifetimeVariance),
                  "@brief Range of variation randomly applied to lifetime when debris is created.");
    // The settings are embedded in the datablock, so their own offset is passed as the base for
    // the ten fields.
    PhysicsBodySettings::addFields(
        fieldOffset(&D::body), "@note All PhysicsDebris objects are dynamic.",
        "@brief Bounce coeffecient applied to the shape in response to a collision.\n\n"
        "Values above 1 give more energy back than the collision took.",
        "@brief The density of this shape for purposes of calculating buoyant forces.\n\n"
        "A value of 0 or less turns buoyancy off.");
    endFieldGroup("Physical Properties");
    Parent::registerFields();
}

bool PhysicsDebrisData::onAdd()
{
    return SimDataBlock::onAdd();
}

// The order here is the stream format and unpackData reads it back step by step: parent, flag, two
// floats, body settings, name. Any change needs its twin there.
void PhysicsDebrisData::packData(BitStream* stream)
{
    Parent::packData(stream);
    stream->writeFlag(castShadows);
    stream->write(lifetime);
    stream->write(lifetimeVariance);
    body.pack(stream);
    // A null name is sent as an empty string, so the reader finds a string in this place in either
    // case.
    stream->writeString(shapeName.isNull() ? "" : shapeName.c_str());
}

// Only the shape's name travels, not the shape itself; preload has to run afterwards to load it.
void PhysicsDebrisData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    castShadows = stream->readFlag();
    (void)stream->read(&lifetime);
    (void)stream->read(&lifetimeVariance);
    body.unpack(stream);
    shapeName = readStreamName(stream);
}

// Loads the shape on the client only. Success does not promise a shape: a server or an empty name
// also returns true with nothing loaded, and onAdd later refuses debris without one.
bool PhysicsDebrisData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    if (server)
        return true;
    if (shapeName.isNull() || !*shapeName.c_str())
        return true;
    // An already loaded shape is kept, even if the name has changed since; the script method
    // clears it first to force a new load.
    if (!shape.isNull())
        return true;
    // A client loads only a file inside the mounted roots, whatever name
    // the server sent.
    const Quenor::Path path(shapeName.c_str());
    // A path that belongs to no file system leaves the shape null and so ends in the same error as
    // a file that fails to load.
    if (Quenor::FS::getFileSystem(path) != nullptr)
        shape = ResourceManager::get().load(path);
    if (shape.isNull())
    {
        errorText = String::format("PhysicsDebrisData::load: Couldn't load shape \"%s\"", shapeName.c_str());
        return false;
    }
    // Makes the shape's materials and shaders before the first debris draws.
    TSShapeInstance warmUp(shape, true);
    return true;
}

namespace
{
// The script entry point. It always takes the client path of preload and, having no result to
// return, reports a failure in the console.
void scriptDebrisDataPreload(PhysicsDebrisData* self)
{
    if (!self)
        return;
    // Dropping the held shape first is what makes preload load again; otherwise it would return
    // early.
    self->shape = Resource<TSShape>();
    String errorText;
    if (!self->preload(false, errorText))
        Con::errorLine("PhsysicsDebrisData::preload - error: %s", errorText.c_str());
}
} // namespace

ENGINE_SCRIPT_METHOD0(PhysicsDebrisData, preload, scriptDebrisDataPreload, "virtual void preload()",
                      "@brief Loads some information to have readily available at simulation time.\n\n"
                      "Forces generation of shaders, materials, and other data used by the %PhysicsDebris "
                      "object. This function should be used while a level is loading in order to shorten "
                      "the amount of time to create a PhysicsDebris in game.\n\n");
ENGINE_EXPORT_CREATE(PhysicsDebrisData);
ENGINE_EXPORT_STATIC_GET_TYPE(PhysicsDebrisData);

// ---- PhysicsDebris ----------------------------------------------------------------------

ConcreteClassRep<PhysicsDebris> PhysicsDebris::sClassRep("PhysicsDebris", "TypePhysicsDebris",
                                                         &GameBase::sClassRep, "", kPhysicsDebrisDoc,
                                                         AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::NetObjectKind);

const EngineTypeInfo* PhysicsDebris::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<PhysicsDebris, _Private::_ConcreteClassBase<PhysicsDebris>>>
        sType("PhysicsDebris", &EngineExportScope::root(), kPhysicsDebrisDoc, GameBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* PhysicsDebris::getType() const
{
    return staticGetType();
}

void PhysicsDebris::initPersistFields()
{
    // Binds the preference straight to the static, so a change from script affects running debris
    // at its next time step.
    Con::addVariable("$pref::PhysicsDebris::lifetimeScale", TypeF32, &smLifetimeScale,
                     "@brief Scales how long %PhysicsDebris will live before being removed.\n"
                     "@note A value of 0 will disable PhysicsDebris entirely.");
    Parent::registerFields();
}

PhysicsDebris::PhysicsDebris()
{
    // Adds to the inherited mask rather than replacing it, so queries for the parent's types still
    // find the object.
    setTypeMask(getTypeMask() | DebrisObjectType | DynamicShapeObjectType);
    // A client object from the start: debris is never ghosted.
    mNetFlags |= ClientGhost;
}

PhysicsDebris::~PhysicsDebris() = default;

// Creates and registers one debris object. Returns null, with nothing left behind, for a missing
// datablock, a scaled lifetime that is too short or a failed registration.
PhysicsDebris* PhysicsDebris::spawn(PhysicsDebrisData* data, const MatrixF& transform,
                                    const Point3F& linearVelocity)
{
    if (!data)
        return nullptr;
    // Debris that would last under a second is not worth creating: with a scale of 0.25 a lifetime
    // of 3 gives 0.75 and is refused, while 4 gives 1 and passes. A lifetime of 0 or less means no
    // limit and skips the test.
    if (data->lifetime > 0.0f && data->lifetime * smLifetimeScale < 1.0f)
        return nullptr;
    auto* debris = new PhysicsDebris();
    (void)debris->setDataBlock(data);
    // The transform and velocity must be in place before addToSim, because registration runs
    // onAdd, which starts the bodies from both.
    debris->setTransform(transform);
    debris->mInitialVelocity = linearVelocity;
    if (!debris->addToSim())
    {
        // A failed registration leaves the object with this function, so it is deleted here.
        delete debris;
        return nullptr;
    }
    return debris;
}

// Accepts only a PhysicsDebrisData. On null or another type it returns false and leaves the
// earlier datablock in place. Existing fragments are not rebuilt for a new one.
bool PhysicsDebris::onNewDataBlock(GameBaseData* data, bool)
{
    if (!data)
        return false;
    auto* debrisData = dynamic_cast<PhysicsDebrisData*>(data);
    if (!debrisData)
    {
        Con::errorLine("PhysicsDebris::onNewDataBlock - datablock ( %i ) is not of type PhysicsDebrisData.",
                       static_cast<int>(data->getId()));
        return false;
    }
    mDebrisData = debrisData;
    return true;
}

// Makes every refusal before Parent::onAdd, so there is nothing to undo at that point. Scene
// membership, the reset subscription and the fragments follow only once the parent has accepted
// the object.
bool PhysicsDebris::onAdd()
{
    if (!mDebrisData)
    {
        Con::errorLine("PhysicsDebris::onAdd - Fail - No datablock");
        return false;
    }
    // Without a client world, a connection to the server or a loaded shape
    // there would be no fragments to run: refuse instead.
    PhysicsPlugin* plugin = PhysicsPlugin::getSingleton();
    PhysicsWorld* world = plugin ? plugin->getWorld("client") : nullptr;
    GameConnection* connection = GameConnection::getConnectionToServer();
    if (!world || !connection || mDebrisData->shape.isNull())
        return false;
    if (!Parent::onAdd())
        return false;

    // Only a positive lifetime is counted down to an end. The expiry test and the fade repeat this
    // condition, so debris with 0 or less stays until something else removes it.
    if (mDebrisData->lifetime > 0.0f)
    {
        const float r = globalRandom.nextFloat();
        const float variance = mDebrisData->lifetimeVariance;
        mLifetimeRemaining = mDebrisData->lifetime + (2.0f * variance) * (2.0f * r - 1.0f) - variance;
    }
    // A provisional box from the resting shape; createFragments replaces it with the bodies' real
    // bounds when there are any.
    setObjBox(mDebrisData->shape->bounds);
    // The object may already be in a scene after the parent's step, and must not be added twice.
    if (!getSceneManager())
        addToScene();
    connection->addObject(this);
    PhysicsPlugin::getPhysicsResetSignal().subscribe(resetDelegate(), 0.5f);
    // Remembered so that onRemove takes back the subscription only if it was made.
    mResetSubscribed = true;
    return createFragments();
}

// Undoes onAdd: the subscription goes first, so that a reset can no longer reach an object being
// torn down, then the bodies, then the scene, with the parent last.
void PhysicsDebris::onRemove()
{
    if (mResetSubscribed)
        PhysicsPlugin::getPhysicsResetSignal().removeDelegate(resetDelegate());
    mResetSubscribed = false;
    destroyFragments();
    removeFromScene();
    Parent::onRemove();
}

// Clearing the list releases the bodies, which the fragments own. Calling it with nothing built is
// harmless, and createFragments relies on that.
void PhysicsDebris::destroyFragments()
{
    mFragments.clear();
    mShapeInstance.reset();
}

// Makes one body per collision mesh, all starting at the object's transform with the same initial
// velocity. It discards earlier fragments first, so it can be called again. A missing world or an
// empty list still returns true and simply leaves no fragments.
bool PhysicsDebris::createFragments()
{
    destroyFragments();
    PhysicsPlugin* plugin = PhysicsPlugin::getSingleton();
    mWorld = plugin ? plugin->getWorld("client") : nullptr;
    if (!mWorld)
        return true;
    TSShape* shape = mDebrisData->shape.getPointer();
    // Each debris object needs an instance of its own, because interpolateTick writes this
    // object's poses into its node transforms.
    mShapeInstance = std::make_unique<TSShapeInstance>(mDebrisData->shape, true);
    mShapeInstance->updateAnimation(mShapeInstance->getCurrentDetail());

    // Each entry brings a raw collision shape that must either go to a body through init or be
    // deleted in the loop.
    std::vector<TSShape::CollisionShapeInfo> list;
    shape->buildPhysicsCollisionShape(list);
    // Sized once before the loop so that entry i matches list[i] and the reference taken below
    // stays valid.
    mFragments.resize(list.size());

    const MatrixF mat = getTransform();
    Box3F worldBox = invalidBox();
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        DebrisFragment& fragment = mFragments[i];
        // A mesh without a node is reported but still gets its body; it then collides without
        // moving any visible node.
        if (list[i].colNode == -1)
            Con::errorLine("PhysicsDebris::_createFragments, Missing or couldnt find a colNode.");
        else
            collectFragmentNodes(list[i].colNode, fragment.nodeIds);

        PhysicsBody* body = plugin->createBody();
        if (!body)
        {
            // The collision shape was never handed to a body.
            delete list[i].colShape;
            continue;
        }
        (void)body->init(list[i].colShape, mDebrisData->body.mass, PhysicsBody::BF_DEBRIS, this, mWorld);
        body->setMaterial(mDebrisData->body.restitution, mDebrisData->body.friction,
                          mDebrisData->body.staticFriction);
        body->setDamping(mDebrisData->body.linearDamping, mDebrisData->body.angularDamping);
        body->setSleepThresholds(mDebrisData->body.linearSleepThreshold,
                                 mDebrisData->body.angularSleepThreshold);
        body->setTransform(mat);
        body->setLinearVelocity(mInitialVelocity);
        fragment.body.reset(body);
        // Both poses start equal, so a frame drawn before the first tick shows the starting place
        // instead of blending from an unset one.
        fragment.position = fragment.lastPosition = mat.getPosition();
        fragment.rotation.set(mat);
        fragment.lastRotation = fragment.rotation;
        growBox(worldBox, body->getWorldBounds());
    }
    // Without fragments worldBox is still inside out, so the box from the shape is kept.
    if (!mFragments.empty())
        finishBounds(worldBox);
    return true;
}

// Finds the visible nodes that follow a collision node. If node 2 has children 3, 4 and 5 and 3 is
// the collision node, the result is 4 and 5; if 3 is the only child, it is 2. A root or an index
// out of range adds nothing.
void PhysicsDebris::collectFragmentNodes(std::int32_t colNode, std::vector<std::uint32_t>& nodeIds) const
{
    const auto& nodes = mDebrisData->shape->nodes;
    if (colNode < 0 || std::size_t(colNode) >= nodes.size())
        return;
    const std::int32_t parent = nodes[std::size_t(colNode)].parentIndex;
    if (parent < 0 || std::size_t(parent) >= nodes.size())
        return;
    // Bounded by the node count, so a looping sibling chain cannot hang.
    std::int32_t child = nodes[std::size_t(parent)].firstChild;
    for (std::size_t steps = 0; child >= 0 && std::size_t(child) < nodes.size() && steps < nodes.size();
         ++steps)
    {
        if (child != colNode)
            nodeIds.push_back(std::uint32_t(child));
        child = nodes[std::size_t(child)].nextSibling;
    }
    // Falls back to the parent only when the list is empty, so the caller has to pass in an empty
    // one.
    if (nodeIds.empty())
        nodeIds.push_back(std::uint32_t(parent));
}

void PhysicsDebris::finishBounds(const Box3F& worldBox)
{
    // The fragments' box is the world box itself: carried back out of object space a rotated
    // box would grow. The object box only follows it.
    setWorldBox(worldBox);
}

// Ends the debris when its time is up; otherwise reads each body's pose, gathers the new bounds
// and applies the forces of water and zones.
void PhysicsDebris::processTick(const Move*)
{
    if (!mDebrisData)
        return;
    // advanceTime stops at exactly 0, which this narrow window around 0 catches. The first
    // condition spares debris without a limit.
    if (mDebrisData->lifetime > 0.0f && mLifetimeRemaining > -1.0e-6f && mLifetimeRemaining < 1.0e-6f)
    {
        deleteObject();
        // Nothing may touch the object's members after the deletion, so the tick ends here.
        return;
    }
    if (mFragments.empty())
        return;
    Box3F worldBox = invalidBox();
    for (DebrisFragment& fragment : mFragments)
    {
        if (!fragment.body)
            continue;
        // The old pose has to be saved before the new one is read, or interpolateTick would blend
        // a pose with itself and the motion would step.
        fragment.lastPosition = fragment.position;
        fragment.lastRotation = fragment.rotation;
        MatrixF pose(true);
        fragment.body->getTransform(&pose);
        fragment.position = pose.getPosition();
        fragment.rotation.set(pose);
        const Box3F bounds = fragment.body->getWorldBounds();
        growBox(worldBox, bounds);
        // Reuses the bounds just read for the water and zone query, so forces and the object's box
        // rest on the same pose.
        PhysicsGameObjects::applyContainerForces(this, mWorld, fragment.body.get(), bounds,
                                                 mDebrisData->body);
    }
    finishBounds(worldBox);
}

// Places the visible nodes between the last two ticks. A delta of 0 is the newest pose and 1 the
// one before: with x = 10 now and 8 before, 0.25 gives 10 * 0.75 + 8 * 0.25 = 9.5.
void PhysicsDebris::interpolateTick(float delta)
{
    if (!mShapeInstance)
        return;
    mShapeInstance->updateAnimation(mShapeInstance->getCurrentDetail());
    if (mShapeInstance->getCurrentDetail() < 0)
        return;
    // Body poses are in world space, but drawShape applies the object's render transform to the
    // nodes. Multiplying by the inverse first cancels that: with the object at x = 5 and a body at
    // x = 7, both unrotated, the node gets x = 2.
    MatrixF renderWorldToObject = getRenderTransform();
    renderWorldToObject.affineInverse();
    std::vector<MatrixF>& transforms = mShapeInstance->getNodeTransforms();
    for (const DebrisFragment& fragment : mFragments)
    {
        QuaternionF q;
        q.interpolate(fragment.rotation, fragment.lastRotation, delta);
        MatrixF m(true);
        q.setMatrix(m);
        m.setPosition(fragment.position * (1.0f - delta) + fragment.lastPosition * delta);
        MatrixF node;
        node.mul(renderWorldToObject, m);
        for (std::uint32_t index : fragment.nodeIds)
            if (index < transforms.size())
                transforms[index] = node;
    }
}

// Dividing by the scale slows the countdown: at scale 2 a step of 0.032 takes off only 0.016. A
// scale of 0 or less ends the lifetime at once and avoids the division. The stop at 0 is what
// processTick tests for.
void PhysicsDebris::advanceTime(float seconds)
{
    if (smLifetimeScale > 0.0f)
        mLifetimeRemaining = std::max(0.0f, mLifetimeRemaining - seconds / smLifetimeScale);
    else
        mLifetimeRemaining = 0.0f;
}

void PhysicsDebris::prepareRender(SceneRenderState* state)
{
    if (!mShapeInstance || !mDebrisData || (state->isShadowPass() && !mDebrisData->castShadows))
        return;
    // Chosen before drawShape, which draws the current level; a negative result means there is
    // nothing to draw at this distance.
    const std::int32_t detail =
        mShapeInstance->chooseDetailForPosition(state, getRenderPosition(), getScale());
    if (detail < 0)
        return;
    float fade = 1.0f;
    // Remaining lifetime times scale is the real time left in seconds, so debris fades during its
    // last second: 0.25 left at scale 2 is half a second and a fade of 0.5.
    if (mDebrisData->lifetime > 0.0f)
        fade = std::min(1.0f, smLifetimeScale * mLifetimeRemaining);
    PhysicsGameObjects::drawShape(this, mShapeInstance.get(), state, fade);
}

// Every body receives the whole impulse at the same point; it is not shared out among the
// fragments.
void PhysicsDebris::applyImpulse(const Point3F& position, const VectorF& impulse)
{
    for (DebrisFragment& fragment : mFragments)
        if (fragment.body)
            fragment.body->applyImpulse(position, impulse);
}

// Direction and strength are worked out per fragment from the centre of its bounds, so the pieces
// fly apart. With radius 5 and magnitude 8, a piece 10 away gets 4 and one 3 away the full 8.
void PhysicsDebris::applyRadialImpulse(const Point3F& origin, float radius, float magnitude)
{
    for (DebrisFragment& fragment : mFragments)
        if (fragment.body)
            fragment.body->applyImpulse(
                origin, PhysicsGameObjects::radialImpulse(fragment.body->getWorldBounds().getCenter(), origin,
                                                          radius, magnitude));
}

// Removes debris on any physics reset, but only while the mission is being edited.
void PhysicsDebris::handlePhysicsReset(PhysicsResetEvent)
{
    // Deletion is queued for just after the current time: deleting here would run onRemove, which
    // changes the subscriptions of the very signal that is calling.
    if (gEditingMission)
        (void)Sim::queueEvent(this, new SimObjectDeleteEvent, Sim::getCurrentTime() + 1);
}

ENGINE_EXPORT_CREATE(PhysicsDebris);
ENGINE_EXPORT_STATIC_GET_TYPE(PhysicsDebris);

// Physics shapes: the datablock and its collision shape, building the body
// on each side, the state update and its smoothing, destruction and
// restoration, and the script interface.
#include "qnr/physics/physicsShape.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/fileSystemFunctions.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "qnr/fx/explosion.h"
#include "qnr/physics/physicsCollision.h"
#include "qnr/physics/physicsDebris.h"
#include "qnr/physics/physicsWorld.h"
#include "scene/sceneRenderState.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr const char* kPhysicsShapeDataDoc =
    "@brief Defines the properties of a PhysicsShape.\n\n@see PhysicsShape.\n@ingroup Physics";
constexpr const char* kPhysicsShapeDoc =
    "@brief Represents a destructible physical object simulated through the plugin system.\n\n"
    "@see PhysicsShapeData.\n@ingroup Physics";

constexpr EnumTable::Value kSimTypeValues[] = {
    {PhysicsSimType_ClientOnly, "ClientOnly", "Only handle physics on the client.\n"},
    {PhysicsSimType_ServerOnly, "ServerOnly", "Only handle physics on the server.\n"},
    {PhysicsSimType_ClientServer, "ClientServer", "Handle physics on both the client and server.\n"},
};
// The count 3 must match the number of rows above; a new simulation type needs both, and must
// still fit the bits used on the wire.
constexpr EnumTable kSimTypeTable{3, kSimTypeValues};

// Shared by packData and unpackData, so both sides agree on the width. Three bits hold 0 to 7,
// while the enum uses 0 to 2.
constexpr std::uint32_t kSimTypeBits = 3;
constexpr std::uint32_t kLastDataBlockId = 16386;
// Tied to the factor 511 in packOrientation and readState, which is 2^9 - 1. Changing the width
// means changing that factor in both places.
constexpr std::int32_t kOrientationBits = 9;

// One infinite or NaN component is enough to reject the point. readState uses this on the received
// position and velocities before they reach the body.
bool finite(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Checks the whole matrix, not just the translation, because a NaN in the rotation part would
// spoil a transform just as much.
bool finite(const MatrixF& m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}

MatrixF stateTransform(const PhysicsBodyState& state)
{
    MatrixF m(true);
    state.getTransform(&m);
    return m;
}

std::uint32_t referenceId(const SimObject* resolved)
{
    // Only datablock ids fit the field; anything else travels as none.
    return resolved && resolved->getId() <= kLastDataBlockId ? resolved->getId() : 0;
}

// Counterpart of referenceId. Name and cached object are cleared so that the received id alone
// identifies the target, and 0 stands for no reference.
void readReference(BitStream* stream, SimObjectRef& ref)
{
    ref.name = StringTable::get().getEmptyName();
    const std::uint32_t id = stream->readRangedValue(0, kLastDataBlockId);
    // The id comes from the stream, so the range is tested again here: 16386 is kept, 16387
    // becomes 0.
    ref.id = id <= kLastDataBlockId ? id : 0;
    ref.object = nullptr;
}
} // namespace

// The type is built on the first call. That matters because gTypePhysicsSimType asks for it during
// static initialization, when the order across source files is not fixed.
const EngineTypeInfo& engineEnumType(PhysicsSimType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<PhysicsSimType>> sType(
        "PhysicsSimType", &EngineExportScope::root(),
        "How to handle the physics simulation with the client's and server.\n@ingroup Physics\n\n",
        EngineTypeKindEnum, &kSimTypeTable);
    return *sType;
}

// The type ids start at -1; the console type objects below are given their addresses.
std::int32_t TypePhysicsSimType = -1;
std::int32_t TypePhysicsShapeRef = -1;
std::int32_t TypePhysicsShapeDataRef = -1;
// These two switches are per process, so a server and a client running together share them.
// processTick reads both and readState reads the first.
bool PhysicsShape::smNoCorrections = false;
bool PhysicsShape::smNoSmoothing = false;

namespace
{
EnumConsoleBaseType gTypePhysicsSimType(&TypePhysicsSimType, "TypePhysicsSimType", "PhysicsSimType",
                                        &engineEnumType(PhysicsSimType{}));
SimObjectRefConsoleBaseType<PhysicsShape> gTypePhysicsShapeRef(&TypePhysicsShapeRef, "TypePhysicsShapeRef");
SimObjectRefConsoleBaseType<PhysicsShapeData> gTypePhysicsShapeDataRef(&TypePhysicsShapeDataRef,
                                                                       "TypePhysicsShapeDataRef");
} // namespace

// ---- PhysicsShapeData -----------------------------------------------------------------

ConcreteClassRep<PhysicsShapeData> PhysicsShapeData::sClassRep("PhysicsShapeData", "TypePhysicsShapeData",
                                                               &GameBaseData::sClassRep, "",
                                                               kPhysicsShapeDataDoc,
                                                               AbstractClassRep::GameGroupMask,
                                                               AbstractClassRep::DataBlockKind);

// The parent's type is an argument of the constructor, so it exists before this one is built.
const EngineTypeInfo* PhysicsShapeData::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<PhysicsShapeData, _Private::_ConcreteClassBase<PhysicsShapeData>>>
        sType("PhysicsShapeData", &EngineExportScope::root(), kPhysicsShapeDataDoc,
              GameBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* PhysicsShapeData::getType() const
{
    return staticGetType();
}

PhysicsShapeData::PhysicsShapeData() : shapeName(StringTable::get().getEmptyName())
{
    debris.name = explosion.name = destroyedShape.name = StringTable::get().getEmptyName();
}

PhysicsShapeData::~PhysicsShapeData() = default;

// The reference is looked up when asked for, by packData and by destroy, not during preload. A
// dynamic_cast of null gives null, so one test by the caller covers both a missing object and one
// of another class.
PhysicsDebrisData* PhysicsShapeData::getDebris()
{
    return dynamic_cast<PhysicsDebrisData*>(debris.resolve());
}

ExplosionData* PhysicsShapeData::getExplosion()
{
    return dynamic_cast<ExplosionData*>(explosion.resolve());
}

PhysicsShapeData* PhysicsShapeData::getDestroyedShape()
{
    return dynamic_cast<PhysicsShapeData*>(destroyedShape.resolve());
}

void PhysicsShapeData::initPersistFields()
{
    Parent::registerFields();
    using D = PhysicsShapeData;
    beginFieldGroup("Media");
    addTypedField("shapeName", TypeShapeFilename, fieldOffset(&D::shapeName),
                  "@brief Path to the .DAE or .DTS file to use for this shape.\n\n"
                  "Compatable with Live-Asset Reloading. ");
    addTypedField("debris", TypePhysicsDebrisDataRef, fieldOffset(&D::debris),
                  "@brief Name of a PhysicsDebrisData to spawn when this shape is destroyed (optional).");
    addTypedField("explosion", TypeExplosionDataRef, fieldOffset(&D::explosion),
                  "@brief Name of an ExplosionData to spawn when this shape is destroyed (optional).");
    addTypedField("destroyedShape", TypePhysicsShapeDataRef, fieldOffset(&D::destroyedShape),
                  "@brief Name of a PhysicsShapeData to spawn when this shape is destroyed (optional).");
    endFieldGroup("Media");
    beginFieldGroup("Physics");
    // The body settings register their own fields, shifted by the offset of the body member. The
    // three texts supply this class's wording for them.
    PhysicsBodySettings::addFields(
        fieldOffset(&D::body),
        "@note A mass of zero will create a kinematic shape while anything greater "
        "will create a dynamic shape.",
        "@brief Coeffecient of a bounce applied to the shape in response to a "
        "collision.\n\nValues above 1 give more energy back than the collision took.",
        "@brief The density of the shape for calculating buoyant forces.\n\n"
        "A value of 0 or less turns buoyancy off.");
    endFieldGroup("Physics");
    beginFieldGroup("Networking");
    addTypedField("simType", TypePhysicsSimType, fieldOffset(&D::simType),
                  "@brief Controls whether this shape is simulated on the server, client, or both physics "
                  "simulations.\n\n");
    endFieldGroup("Networking");
}

bool PhysicsShapeData::onAdd()
{
    if (!SimDataBlock::onAdd())
        return false;
    // The delegate holds a raw pointer to this datablock, so it has to be removed in onRemove
    // before the object goes away. Nothing is subscribed when the base registration fails.
    ResourceManager::get().getChangedSignal().subscribe(
        Delegate<void(const Quenor::Path&)>::fromMethod<&PhysicsShapeData::onResourceChanged>(this), 0.5f);
    // Remembers that the subscription exists, so onRemove takes away only what was added.
    mWatching = true;
    return true;
}

void PhysicsShapeData::onRemove()
{
    // A delegate made from the same method and object stands for the earlier subscription, so none
    // has to be stored.
    if (mWatching)
        ResourceManager::get().getChangedSignal().removeDelegate(
            Delegate<void(const Quenor::Path&)>::fromMethod<&PhysicsShapeData::onResourceChanged>(this));
    mWatching = false;
    SimObject::onRemove();
}

// The stream has no field tags: unpackData must read the same items in the same order and widths,
// namely parent data, name, body settings, simulation type, debris, explosion, replacement.
void PhysicsShapeData::packData(BitStream* stream)
{
    Parent::packData(stream);
    stream->writeString(shapeName.isNull() ? "" : shapeName.c_str());
    body.pack(stream);
    stream->writeInt(simType, kSimTypeBits);
    // Going through the getters turns a reference given by name into an id, and sends 0 for an
    // object of the wrong class.
    stream->writeRangedValue(referenceId(getDebris()), 0, kLastDataBlockId);
    stream->writeRangedValue(referenceId(getExplosion()), 0, kLastDataBlockId);
    stream->writeRangedValue(referenceId(getDestroyedShape()), 0, kLastDataBlockId);
}

void PhysicsShapeData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    // Zeroed first, so that a read which stores nothing still leaves a terminated string to
    // intern.
    char buffer[256] = {};
    (void)stream->readString(buffer);
    shapeName = StringTable::get().insert(buffer);
    body.unpack(stream);
    // Values 3 to 7 of the three bits name no simulation type: both sides
    // then simulate, as by default.
    const std::int32_t type = stream->readInt(kSimTypeBits) & 7;
    simType = type <= PhysicsSimType_ClientServer ? PhysicsSimType(type) : PhysicsSimType_ClientServer;
    readReference(stream, debris);
    readReference(stream, explosion);
    readReference(stream, destroyedShape);
}

// Runs its checks from cheap to costly and stops at the first failure, with the reason in
// errorText. Objects depend on the result: buildShape refuses a datablock whose shape is null and
// hands the collision shape made here to the body.
bool PhysicsShapeData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    if (!PhysicsPlugin::isPresent())
    {
        errorText = "PhysicsShapeData::preload - No physics plugin is active!";
        return false;
    }
    if (shapeName.isNull() || !*shapeName.c_str())
    {
        errorText = "PhysicsShapeData::preload - No shape name defined.";
        return false;
    }
    const Quenor::Path path(shapeName.c_str());
    // A client loads only a file inside the mounted roots, whatever name
    // the server sent.
    if (server || Quenor::FS::getFileSystem(path) != nullptr)
        shape = ResourceManager::get().load(path);
    // Also reached when a client skipped the load above because no file system serves the path, so
    // both cases give the same message.
    if (shape.isNull())
    {
        errorText =
            String::format("PhysicsShapeData::preload - Unable to load shape '%s'.", shapeName.c_str());
        return false;
    }
    // A repeated preload keeps the collision shape it already has and does not build it again.
    if (collisionShape)
        return true;
    // Built at unit scale, once per datablock. Objects can share it because PhysicsShape::setScale
    // does nothing.
    collisionShape = shape->buildPhysicsCollisionShape(false, Point3F(1.0f, 1.0f, 1.0f));
    if (!collisionShape)
    {
        errorText = String::format("PhysicsShapeData::preload - No collision found for shape '%s'.",
                                   shapeName.c_str());
        return false;
    }
    return true;
}

void PhysicsShapeData::onResourceChanged(const Quenor::Path& path)
{
    // The signal reports changes of other files too. Both sides are compared as full paths, so the
    // name is put through the same path class before the test.
    if (shapeName.isNull() || path.getFullPath() != Quenor::Path(shapeName.c_str()).getFullPath())
        return;
    Resource<TSShape> reloaded = ResourceManager::get().load(path);
    // A failed load leaves the current shape and collision shape in use and sends no reload
    // signal.
    if (reloaded.isNull())
    {
        Con::warnLine("PhysicsShapeData::_onResourceChanged: Could not reload %s.",
                      path.getFullFileName().c_str());
        return;
    }
    StrongRef<PhysicsCollisionShape> rebuilt =
        shape.isNull() ? nullptr : shape->buildPhysicsCollisionShape(false, Point3F(1.0f, 1.0f, 1.0f));
    if (collisionShape)
    {
        shape = reloaded;
        collisionShape = rebuilt;
    }
    mReloadSignal.notify();
}

ENGINE_EXPORT_CREATE(PhysicsShapeData);
ENGINE_EXPORT_STATIC_GET_TYPE(PhysicsShapeData);

// ---- PhysicsShape ------------------------------------------------------------------------

ConcreteClassRep<PhysicsShape> PhysicsShape::sClassRep("PhysicsShape", "TypePhysicsShape",
                                                       &GameBase::sClassRep, "", kPhysicsShapeDoc,
                                                       AbstractClassRep::GameGroupMask,
                                                       AbstractClassRep::NetObjectKind);

const EngineTypeInfo* PhysicsShape::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<PhysicsShape, _Private::_ConcreteClassBase<PhysicsShape>>>
        sType("PhysicsShape", &EngineExportScope::root(), kPhysicsShapeDoc, GameBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* PhysicsShape::getType() const
{
    return staticGetType();
}

void PhysicsShape::initPersistFields()
{
    beginFieldGroup("PhysicsShape");
    addTypedField("playAmbient", TypeBool, fieldOffset(&PhysicsShape::mPlayAmbient),
                  "@brief Enables or disables playing of an ambient animation upon loading the shape.\n\n"
                  "@note The ambient animation must be named \"ambient\".");
    endFieldGroup("PhysicsShape");
    // The parent registers its fields before "scale" is taken out below; the other way round there
    // would be nothing to remove yet.
    Parent::registerFields();
    (void)removeField("scale");
    Con::addVariable(
        "$PhysicsShape::noCorrections", TypeBool, &smNoCorrections,
        "@brief Determines if the shape will recieve corrections from the server or will instead "
        "be allowed to diverge.\n\nIf true, clients do not apply the server's state to their "
        "shapes and the server stops sending state after its ticks.\n\n");
    Con::addVariable(
        "$PhysicsShape::noSmoothing", TypeBool, &smNoSmoothing,
        "@brief Determines if client-side shapes will attempt to smoothly transition to their new "
        "position after reciving a correction.\n\nIf true, shapes will immediately render at the "
        "position they are corrected to.\n\n");
}

PhysicsShape::PhysicsShape()
{
    // Ghostable lets the object be sent to clients, and ScopeAlways keeps it in scope for them
    // wherever they are.
    mNetFlags |= Ghostable | ScopeAlways;
    // Adds to the base class's bits instead of replacing them, so searches by the older types
    // still find the shape.
    setTypeMask(getTypeMask() | DynamicShapeObjectType);
}

PhysicsShape::~PhysicsShape() = default;

// Null when no datablock is set or it has another class, so callers test the result before using
// it.
PhysicsShapeData* PhysicsShape::shapeData() const
{
    return dynamic_cast<PhysicsShapeData*>(mDataBlock);
}

// The quotient is clamped at both ends: an error of 1 unit gives 0.05, raised to 0.1; 10 units
// give 0.5; 30 units give 1.5, lowered to 0.9. The factor stays below 1, so a correction makes
// progress on every smoothed tick.
float PhysicsShape::smoothingFactor(float errorLength)
{
    return std::clamp(errorLength / 20.0f, 0.1f, 0.9f);
}

// Maps -1..1 onto 0..511 and drops the fraction: -1 gives 0, 1 gives 511, and 0 gives 255.5,
// stored as 255. Reading that back yields about -0.002, so an identity rotation does not return
// exactly.
std::uint32_t PhysicsShape::packOrientation(float component)
{
    return static_cast<std::uint32_t>((double(component) + 1.0) * 0.5 * 511.0);
}

// The thread was created by the shape instance and the world belongs to the plug-in, so these two
// pointers are only cleared. Clearing the thread matters because it would otherwise point into the
// destroyed instance.
void PhysicsShape::destroyBodyAndInstance()
{
    mBody.reset();
    mShapeInstance.reset();
    mAmbientThread = nullptr;
    mWorld = nullptr;
    mAmbientSequence = -1;
}

// Drops what an earlier datablock left and builds again, so it serves both registration and a
// datablock change. True does not promise a body: a server object of a ClientOnly shape and a
// client object of a ServerOnly shape succeed without one, which is why other methods test mBody
// first.
bool PhysicsShape::buildShape()
{
    destroyBodyAndInstance();
    PhysicsShapeData* data = shapeData();
    if (!data)
        return false;
    // Preload loads the shape; a datablock that never preloaded has none.
    if (data->shape.isNull())
        return false;
    // Set before the early returns below, so a shape without a body still has its bounds.
    setObjBox(data->shape->bounds);
    if (isServerObject() && data->simType == PhysicsSimType_ClientOnly)
    {
        enableTicking(false);
        return true;
    }
    mShapeInstance = std::make_unique<TSShapeInstance>(data->shape, isClientObject());
    if (isClientObject())
    {
        // Must follow the creation of the instance and come before updateAmbient, which needs
        // both. An index of -1 means the shape has no such sequence.
        mAmbientSequence = data->shape->getSequenceIndex("ambient");
        updateAmbient();
    }
    // The mass alone decides: 5 gives a dynamic body with flags 0, while 0 or a negative mass
    // gives a kinematic one.
    const bool dynamic = data->body.mass > 0.0f;
    enableTicking(dynamic || mPlayAmbient);
    // The instance for drawing exists by now; what is left out is the client's own body.
    if (isClientObject() && data->simType == PhysicsSimType_ServerOnly)
        return true;

    PhysicsPlugin* plugin = PhysicsPlugin::getSingleton();
    if (!plugin)
        return false;
    // Server and client simulate in separate worlds, chosen by name, even when both run in one
    // process.
    mWorld = plugin->getWorld(isServerObject() ? "server" : "client");
    if (!mWorld)
        return false;
    // The shape takes ownership of the new body and destroys it in destroyBodyAndInstance.
    mBody.reset(plugin->createBody());
    if (!mBody)
        return false;
    (void)mBody->init(data->collisionShape.getPointer(), data->body.mass,
                      dynamic ? 0u : PhysicsBody::BF_KINEMATIC, this, mWorld);
    mBody->setMaterial(data->body.restitution, data->body.friction, data->body.staticFriction);
    if (dynamic)
    {
        mBody->setDamping(data->body.linearDamping, data->body.angularDamping);
        mBody->setSleepThresholds(data->body.linearSleepThreshold, data->body.angularSleepThreshold);
    }
    // Earlier setTransform calls found no body and moved only the object, so the new body is
    // brought to the object's present place here.
    mBody->setTransform(getTransform());
    return true;
}

// Brings the animation thread in line with mPlayAmbient. It is called whenever the instance is new
// or the flag has arrived from the server.
void PhysicsShape::updateAmbient()
{
    if (isServerObject() || !mShapeInstance)
        return;
    if (mPlayAmbient && mAmbientSequence != -1)
    {
        // An existing thread is reused and set back to the start of the sequence, so repeated
        // calls do not pile up threads.
        if (!mAmbientThread)
            mAmbientThread = mShapeInstance->createThread();
        mShapeInstance->setThreadSequence(mAmbientThread, mAmbientSequence, 0.0f);
        // A kinematic shape would otherwise have ticking off; playing the animation is its reason
        // to tick.
        enableTicking(true);
        return;
    }
    if (mAmbientThread)
    {
        mShapeInstance->destroyThread(mAmbientThread);
        mAmbientThread = nullptr;
    }
}

bool PhysicsShape::onNewDataBlock(GameBaseData* data, bool reload)
{
    // Tested before the parent sees the datablock, so one of another class is refused without
    // being stored by this call.
    if (!dynamic_cast<PhysicsShapeData*>(data))
        return false;
    if (!Parent::onNewDataBlock(data, reload))
        return false;
    // Before registration the datablock is just accepted; onAdd builds the shape later, when the
    // side and the placement are known.
    if (!isProperlyAdded())
        return true;
    if (!PhysicsPlugin::isPresent())
    {
        Con::errorLine("PhysicsShape::onNewDataBlock - No physics plugin is active!");
        return false;
    }
    if (!buildShape())
    {
        Con::errorLine("PhysicsShape::onNewDataBlock() - Shape creation failed!");
        return false;
    }
    return true;
}

bool PhysicsShape::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (!PhysicsPlugin::isPresent())
    {
        Con::errorLine("PhysicsShape::onAdd - No physics plugin is active!");
        return false;
    }
    // An existing body means the shape is already built. A shape that has no body by design passes
    // through buildShape here and succeeds.
    if (!mBody && !buildShape())
    {
        Con::errorLine("PhysicsShape::onAdd() - Shape creation failed!");
        return false;
    }
    // GameBase's registration switches ticking on; only dynamic and
    // animated shapes tick, and a server shape simulated by the clients alone
    // never does.
    PhysicsShapeData* data = shapeData();
    const bool clientSimulated = isServerObject() && data && data->simType == PhysicsSimType_ClientOnly;
    // Overrides what buildShape chose. The thread is tested instead of mPlayAmbient: a massless
    // shape asked to animate but lacking the sequence has no thread and does not tick, and neither
    // does a massless server shape, since threads are made on clients.
    enableTicking(!clientSimulated && ((data && data->body.mass > 0.0f) || mAmbientThread));
    if (isServerObject())
    {
        // The starting placement is the restore point until a Store event or setRestoreTransform
        // replaces it. Only server objects listen for resets; handlePhysicsReset passes the
        // restore on to a client object in the same process.
        mResetTransform = getTransform();
        PhysicsPlugin::getPhysicsResetSignal().subscribe(resetDelegate(), 0.5f);
        mResetSubscribed = true;
    }
    // A client object already destroyed stays out of the scene, while a server object is added in
    // either case. This matches destroy, which removes only client objects.
    if (!getSceneManager() && (isServerObject() || !mDestroyed))
        addToScene();
    // unpackUpdate may have set mDestroyed before registration. destroy would return at once
    // because of the flag, so its lasting effects are applied here. As a result, a client that
    // joins late sees no debris or explosion for an old destruction.
    if (isClientObject() && mDestroyed)
    {
        if (mBody)
            mBody->enableSimulation(false);
        enableTicking(false);
    }
    return true;
}

void PhysicsShape::onRemove()
{
    removeFromScene();
    destroyBodyAndInstance();
    // The delegate points at this object, so it must be gone before the object is. The flag covers
    // client objects and failed registrations, which never subscribed.
    if (mResetSubscribed)
        PhysicsPlugin::getPhysicsResetSignal().removeDelegate(resetDelegate());
    mResetSubscribed = false;
    // The server made the replacement and removes it together with the original. The reference is
    // weak, so a replacement deleted earlier reads as null.
    if (isServerObject())
        if (PhysicsShape* replacement = mDestroyedShapeObject.getPointer())
            replacement->deleteObject();
    mDestroyedShapeObject = nullptr;
    Parent::onRemove();
}

void PhysicsShape::inspectPostApply()
{
    Parent::inspectPostApply();
    // playAmbient travels only in the initial section of packUpdate, so an edit has to request
    // that section again to reach clients.
    markDirtyBits(InitialUpdateMask);
}

float PhysicsShape::getObjectMass() const
{
    PhysicsShapeData* data = shapeData();
    return data ? data->body.mass : 0.0f;
}

// Places the shape at once, without smoothing. Both render states are set to the new state, so
// interpolation has no distance to cover and the next tick sees no error. Velocities in mState are
// left as they were. processTick calls the parent's version instead, to avoid resetting the render
// states and pushing the pose back into the body.
void PhysicsShape::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    mState.position = getPosition();
    mState.orientation.set(transform);
    mRenderStates[0] = mRenderStates[1] = mState;
    markDirtyBits(ShapeStateMask);
    if (mBody)
        mBody->setTransform(transform);
}

// The datablock's collision shape is built at unit scale and shared, so a scaled object would no
// longer match its body.
void PhysicsShape::setScale(const Point3F&) {}

// ---- Network ------------------------------------------------------------------------

std::uint32_t PhysicsShape::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // The parent's part comes first on both sides, and its returned mask is passed on unchanged.
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    // The initial section already carries placement and destroyed flag, so the two smaller
    // sections are left out. unpackUpdate returns at the same point; otherwise it would read flags
    // that were not written.
    if (stream->writeFlag(mask & InitialUpdateMask))
    {
        stream->writeTransform(getTransform());
        stream->writeFlag(mPlayAmbient);
        stream->writeFlag(mDestroyed);
        return left;
    }
    if (stream->writeFlag(mask & ShapeStateMask))
    {
        // The precision must equal the one in readState, here 0.001 units.
        stream->writeCompressedPoint(mState.position, 0.001f);
        // Only x, y and z are sent, at 9 bits each. The length of a unit quaternion is 1, so the
        // reader can work out the size of w and needs just its sign: 28 bits in all.
        stream->writeInt(std::int32_t(packOrientation(mState.orientation.x)), kOrientationBits);
        stream->writeInt(std::int32_t(packOrientation(mState.orientation.y)), kOrientationBits);
        stream->writeInt(std::int32_t(packOrientation(mState.orientation.z)), kOrientationBits);
        stream->writeFlag(mState.orientation.w < 0.0f);
        // A sleeping body sends no velocities. The flag tells the reader whether they follow.
        if (!stream->writeFlag(mState.sleeping))
        {
            stream->writeVector(mState.linVelocity, 1000.0f, 16);
            stream->writeVector(mState.angVelocity, 10.0f, 10);
        }
    }
    if (stream->writeFlag(mask & ShapeDamageMask))
        stream->writeFlag(mDestroyed);
    return left;
}

// Reads the whole section into a local state before judging it, so a refused update changes
// nothing in the shape.
void PhysicsShape::readState(BitStream* stream)
{
    PhysicsBodyState received;
    stream->readCompressedPoint(&received.position, 0.001f);
    // Inverse of packOrientation: 0 gives -1, 511 gives 1, and 255 gives about -0.002.
    const double x = 2.0 * stream->readInt(kOrientationBits) / 511.0 - 1.0;
    const double y = 2.0 * stream->readInt(kOrientationBits) / 511.0 - 1.0;
    const double z = 2.0 * stream->readInt(kOrientationBits) / 511.0 - 1.0;
    // Rounding can push the sum of squares slightly above 1; the limit keeps the root from
    // becoming NaN. With x, y and z all near -0.002, w comes out just under 1.
    double w = std::sqrt(1.0 - std::min(1.0, x * x + y * y + z * z));
    if (stream->readFlag())
        w = -w;
    received.orientation.set(float(x), float(y), float(z), float(w));
    received.sleeping = stream->readFlag();
    if (!received.sleeping)
    {
        stream->readVector(&received.linVelocity, 1000.0f, 16);
        stream->readVector(&received.angVelocity, 10.0f, 10);
    }
    if (stream->hasError() || !finite(received.position) || !finite(received.linVelocity) ||
        !finite(received.angVelocity))
    {
        NetConnection::setLastErrorText("Invalid packet. (physics shape state with a non-finite value)");
        return;
    }
    // Three outcomes follow. A dynamic body is corrected; with corrections off or the shape
    // destroyed, it ignores the update; without a dynamic body the received state is stored
    // directly in mState.
    const bool dynamicBody = mBody && mBody->isDynamic();
    if (!smNoCorrections && dynamicBody && !mDestroyed)
    {
        mBody->correctTransform(stateTransform(received));
        mBody->setSleeping(received.sleeping);
        if (!received.sleeping)
        {
            mBody->setLinearVelocity(received.linVelocity);
            mBody->setAngularVelocity(received.angVelocity);
        }
        // Taking the corrected pose into mState while mRenderStates[1] keeps the old shown one
        // creates the gap that processTick measures and smooths.
        mBody->getState(&mState);
    }
    else if (!dynamicBody)
        mState = received;
}

void PhysicsShape::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->readFlag())
    {
        MatrixF transform(true);
        stream->readTransform(&transform);
        // A non-finite placement reaches neither the object nor its body.
        if (finite(transform))
            setTransform(transform);
        else
            NetConnection::setLastErrorText(
                "Invalid packet. (physics shape transform with a non-finite value)");
        // Read even when the transform was refused, because the bits that follow must stay aligned
        // with what packUpdate wrote.
        mPlayAmbient = stream->readFlag();
        // Before registration there is no instance to animate; buildShape calls updateAmbient once
        // it has made one.
        if (isProperlyAdded())
            updateAmbient();
        if (stream->readFlag())
        {
            // A registered shape goes through destroy with its effects. An unregistered one only
            // notes the flag, which onAdd acts upon.
            if (isProperlyAdded())
                destroy();
            else
                mDestroyed = true;
        }
        return;
    }
    if (stream->readFlag())
        readState(stream);
    if (stream->readFlag())
    {
        // destroy and restore both return early when the shape is already in that condition, so a
        // repeated flag has no effect.
        if (stream->readFlag())
            destroy();
        else
            restore();
    }
}

// ---- Simulation -----------------------------------------------------------------------

void PhysicsShape::processTick(const Move*)
{
    // A kinematic shape may tick for its ambient animation, but it has no simulated motion to
    // follow.
    if (!mBody || !mBody->isDynamic())
        return;
    if (PhysicsPlugin::smSinglePlayer && isClientObject())
        if (auto* server = dynamic_cast<PhysicsShape*>(getServerObject()))
        {
            // With both sides in one process the client copies the server object and does no
            // smoothing of its own. setTransform makes both render states equal, so the server's
            // pair has to be copied after it.
            setTransform(stateTransform(server->mState));
            mRenderStates[0] = server->mRenderStates[0];
            mRenderStates[1] = server->mRenderStates[1];
            return;
        }
    // Index 0 holds the pose shown for the previous tick and index 1 the newest, the pair
    // interpolateTick blends.
    mRenderStates[0] = mRenderStates[1];
    // Measured before getState overwrites mState. At this point the two differ only by a
    // correction or by smoothing not yet finished; taken later, the ordinary motion of this tick
    // would count as error.
    const Point3F errorDelta = mRenderStates[1].position - mState.position;
    // The squares are compared per axis, so the limit is 0.01 units: a gap of 0.02 gives 0.0004
    // and is smoothed, one of 0.005 gives 0.000025 and is dropped at once.
    const bool smoothing =
        !smNoSmoothing && (errorDelta.x * errorDelta.x > 0.0001f || errorDelta.y * errorDelta.y > 0.0001f ||
                           errorDelta.z * errorDelta.z > 0.0001f);
    const bool wasSleeping = mState.sleeping;
    mBody->getState(&mState);
    if (PhysicsShapeData* data = shapeData())
        PhysicsGameObjects::applyContainerForces(this, mWorld, mBody.get(), getWorldBox(), data->body);
    mRenderStates[1] = mState;
    if (smoothing)
    {
        // For a body at rest and a gap of 10 units along one axis, the factor is 0.5 and 5 units
        // remain; the next tick uses 0.25 and leaves 1.25, then the floor of 0.1 leaves 0.125,
        // 0.0125 and 0.00125, where smoothing ends.
        const float c = smoothingFactor(errorDelta.length());
        mRenderStates[1].position = mState.position * (1.0f - c) + mRenderStates[0].position * c;
        mRenderStates[1].orientation.interpolate(mState.orientation, mRenderStates[0].orientation, c);
    }
    // A body asleep before and after this tick has not moved, so neither scene nor network is
    // touched. The tick on which it falls asleep still passes, which lets the sleeping flag reach
    // the clients.
    if (!(wasSleeping && mState.sleeping))
    {
        // The object follows the true simulated pose; the smoothed one lives in the render states
        // alone.
        Parent::setTransform(stateTransform(mState));
        if (isServerObject() && !smNoCorrections && !PhysicsPlugin::smSinglePlayer)
            markDirtyBits(ShapeStateMask);
    }
}

void PhysicsShape::interpolateTick(float delta)
{
    if (!mBody || !mBody->isDynamic())
        return;
    const PhysicsBodyState shown = PhysicsBodyState::interpolate(mRenderStates[1], mRenderStates[0], delta);
    // Moves only the render transform, so frames between ticks do not disturb the object's
    // position or its body.
    setRenderTransform(stateTransform(shown));
}

void PhysicsShape::advanceTime(float seconds)
{
    if (!isClientObject() || !mPlayAmbient || !mAmbientThread)
        return;
    const float duration = mAmbientThread->getDuration();
    // The position advances as a share of the sequence: half a second at time scale 1 in a
    // sequence of 2 seconds adds 0.25. The test above avoids dividing by zero.
    if (duration > 0.0f)
        mAmbientThread->advancePosition(seconds * mAmbientThread->getTimeScale() / duration);
}

void PhysicsShape::prepareRender(SceneRenderState* state)
{
    if (!mShapeInstance)
        return;
    // The lower limit keeps the distance above zero when the camera sits at the shape's position.
    const float distance =
        std::max(0.01f, (getRenderPosition() - state->getCameraTransform().getPosition()).length());
    const Point3F& scale = getScale();
    const float largest = std::max(scale.x, std::max(scale.y, scale.z));
    // A negative detail level means there is nothing to draw at this distance.
    if (mShapeInstance->chooseDetailForDistance(state, distance / largest) < 0)
        return;
    PhysicsGameObjects::drawShape(this, mShapeInstance.get(), state, 1.0f);
}

void PhysicsShape::applyImpulse(const Point3F& position, const VectorF& impulse)
{
    if (mBody && mBody->isDynamic())
        mBody->applyImpulse(position, impulse);
}

void PhysicsShape::applyRadialImpulse(const Point3F& origin, float radius, float magnitude)
{
    if (mBody && mBody->isDynamic())
        mBody->applyImpulse(
            origin, PhysicsGameObjects::radialImpulse(getWorldBox().getCenter(), origin, radius, magnitude));
}

// ---- Destruction ----------------------------------------------------------------------

void PhysicsShape::destroy()
{
    // Keeps a second call from spawning another set of debris, explosion or replacement.
    if (mDestroyed)
        return;
    mDestroyed = true;
    markDirtyBits(ShapeDamageMask);
    Point3F lastVelocity(0.0f, 0.0f, 0.0f);
    if (mBody)
    {
        // The velocity is read before simulation stops, so the debris can carry on the shape's
        // motion. A kinematic body leaves it at zero.
        if (mBody->isDynamic())
            lastVelocity = mBody->getLinearVelocity();
        mBody->enableSimulation(false);
    }
    // The server object stays in its scene, and the damage bit marked above tells clients to run
    // their own destroy.
    if (isClientObject())
        removeFromScene();
    enableTicking(false);
    PhysicsShapeData* data = shapeData();
    if (!data)
        return;
    const MatrixF mat = getTransform();
    // The work is split by side: clients make the short-lived effects, the server makes the
    // replacement, which is a networked object and reaches clients through its own ghost.
    if (isClientObject())
    {
        // The debris lives on its own; it is not kept.
        if (PhysicsDebrisData* debris = data->getDebris())
            (void)PhysicsDebris::spawn(debris, mat, lastVelocity);
        if (ExplosionData* explosionData = data->getExplosion())
        {
            auto* explosion = new Explosion();
            (void)explosion->setDataBlock(explosionData);
            explosion->setTransform(mat);
            // Column 2 of the matrix is the shape's own z axis, so the explosion is oriented with
            // the shape and not with the world.
            explosion->setInitialState(getPosition(), mat.getColumn3F(2), 1.0f);
            // A refused registration leaves ownership here, so the object has to be deleted by
            // hand.
            if (!explosion->addToSim())
                delete explosion;
        }
        return;
    }
    if (PhysicsShapeData* replacementData = data->getDestroyedShape())
    {
        auto* replacement = new PhysicsShape();
        (void)replacement->setDataBlock(replacementData);
        // Placed before registration, so that its onAdd builds the body there and records this
        // transform as its own restore point.
        replacement->setTransform(mat);
        if (replacement->addToSim())
            mDestroyedShapeObject = replacement;
        else
            delete replacement;
    }
}

void PhysicsShape::restore()
{
    // Also makes a reset cheap for a shape that was never destroyed: it is moved back and nothing
    // more.
    if (!mDestroyed)
        return;
    PhysicsShapeData* data = shapeData();
    const bool dynamic = data && data->body.mass > 0.0f;
    // The replacement goes before the original's body is switched on again, since both may occupy
    // the same space. The weak reference is null if it was already deleted, and on clients, which
    // make none.
    if (PhysicsShape* replacement = mDestroyedShapeObject.getPointer())
        replacement->deleteObject();
    mDestroyedShapeObject = nullptr;
    enableTicking(dynamic || mPlayAmbient);
    // Client objects alone left the scene in destroy, and the test avoids adding one twice.
    if (isClientObject() && !getSceneManager())
        addToScene();
    if (mBody)
        mBody->enableSimulation(true);
    mDestroyed = false;
    // Sends the cleared flag to clients, whose unpackUpdate then calls their own restore.
    markDirtyBits(ShapeDamageMask);
}

void PhysicsShape::handlePhysicsReset(PhysicsResetEvent event)
{
    if (event == PhysicsResetEvent_Store)
    {
        mResetTransform = getTransform();
        return;
    }
    if (event != PhysicsResetEvent_Restore)
        return;
    // restore does not move anything, so the placement is set first; the body then resumes
    // simulation at the stored place and not where it was destroyed.
    setTransform(mResetTransform);
    restore();
    // Finds the client's counterpart when both run in one process and is null otherwise. It is
    // reset directly, so it jumps to the stored place without waiting for an update or smoothing
    // the distance.
    if (auto* client = dynamic_cast<PhysicsShape*>(getClientObject()))
    {
        client->setTransform(mResetTransform);
        client->restore();
    }
}

// ---- Script interface ------------------------------------------------------------------

namespace
{
// A missing object reads as not destroyed; the two functions below do nothing for one.
bool scriptIsDestroyed(PhysicsShape* self)
{
    return self && self->isDestroyed();
}

void scriptDestroy(PhysicsShape* self)
{
    if (self)
        self->destroy();
}

void scriptRestore(PhysicsShape* self)
{
    if (self)
        self->restore();
}
} // namespace

ENGINE_SCRIPT_METHOD0(PhysicsShape, isDestroyed, scriptIsDestroyed, "virtual bool isDestroyed()",
                      "@brief Returns if a PhysicsShape has been destroyed or not.\n\n");
ENGINE_SCRIPT_METHOD0(
    PhysicsShape, destroy, scriptDestroy, "virtual void destroy()",
    "@brief Disables rendering and physical simulation.\n\n"
    "Calling destroy() will also spawn any explosions, debris, and/or destroyedShape defined "
    "for it, as well as remove it from the scene graph.\n\n"
    "Destroyed objects are only created on the server. Ghosting will later update the "
    "client.\n\n@note This does not actually delete the PhysicsShape.");
ENGINE_SCRIPT_METHOD0(
    PhysicsShape, restore, scriptRestore, "virtual void restore()",
    "@brief Restores the shape to its state before being destroyed.\n\n"
    "Re-enables rendering and physical simulation on the object and adds it to the client's "
    "scene graph. Has no effect if the shape is not destroyed.\n\n");
ENGINE_EXPORT_CREATE(PhysicsShape);
ENGINE_EXPORT_STATIC_GET_TYPE(PhysicsShape);

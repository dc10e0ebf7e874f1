// Spawn spheres: their fields, spawning, following a mount and the update.
#include "qnr/shapes/spawnSphere.h"

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/library/engineDoc.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/stream/bitStream.h"

// Creates game objects from text settings, once while the sphere is registered or whenever a
// script asks. Both ways meet in spawnObject, which passes the settings to Sim::spawnObject, then
// places the result and files it for cleanup. The settings reach clients under the single bit
// SpawnMask, and packUpdate and unpackUpdate have to keep the same order. Apart from that the
// sphere trails the object it is mounted on, through followMount, on server ticks and on frames.
static_assert(SpawnSphere::SpawnMask == 0x1000000u, "the spawn settings' bit follows the marker's");

namespace
{
constexpr const char* kSpawnSphereDoc =
    "@brief A marker that creates game objects of a given class, with a datablock, properties and a script "
    "run after each object is created.\n\n"
    "The spawnClass field names the object type, spawnDatablock the datablock each object receives, "
    "spawnProperties further field assignments and spawnScript a script that sees the new object in "
    "$SpawnObject. With autoSpawn the sphere creates one object when it is registered.\n\n"
    "@tsexample\n"
    "new SpawnSphere(DefaultSpawnSphere)\n"
    "{\n"
    "   spawnClass = \"Player\";\n"
    "   spawnDatablock = \"DefaultPlayerData\";\n"
    "   autoSpawn = \"1\";\n"
    "   dataBlock = \"SpawnSphereMarker\";\n"
    "   position = \"-0.77266 -19.882 17.8153\";\n"
    "};\n"
    "@endtsexample\n\n"
    "@see MissionMarker\n@see MissionMarkerData\n@ingroup gameObjects\n@ingroup enviroMisc\n";
} // namespace

std::int32_t TypeSpawnSphereRef = -1;

namespace
{
SimObjectRefConsoleBaseType<SpawnSphere> gTypeSpawnSphereRef(&TypeSpawnSphereRef, "TypeSpawnSphereRef");
} // namespace

ConcreteClassRep<SpawnSphere> SpawnSphere::sClassRep("SpawnSphere", "TypeSpawnSphere",
                                                     &MissionMarker::sClassRep, "", kSpawnSphereDoc,
                                                     AbstractClassRep::GameGroupMask,
                                                     AbstractClassRep::NetObjectKind);

const EngineTypeInfo* SpawnSphere::staticGetType()
{
    // Built on the first call, so it does not depend on the order in which globals are
    // initialised. The parent's staticGetType is an argument, which makes the parent's type
    // description exist before this one.
    static EngineAPI::Lasting<EngineClassTypeInfo<SpawnSphere, _Private::_ConcreteClassBase<SpawnSphere>>>
        sType("SpawnSphere", &EngineExportScope::root(), kSpawnSphereDoc, MissionMarker::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SpawnSphere::getType() const
{
    return staticGetType();
}

ENGINE_CALLBACK(
    SpawnSphere, onAdd, void, "virtual void onAdd( U32 objectId )",
    "Called when the SpawnSphere is being created.\n@param objectId The unique SimObjectId generated "
    "when SpawnSphere is created (%%this in script)\n",
    std::uint32_t);

void SpawnSphere::initPersistFields()
{
    using S = SpawnSphere;
    beginFieldGroup("Spawn");
    addTypedField("spawnCondition", TypeRealString, fieldOffset(&S::spawnCondition),
                  "Scripted condition to check before creating");
    addTypedField("spawnClass", TypeRealString, fieldOffset(&S::spawnClass),
                  "Object class to create (eg. Player, AIPlayer, Debris etc)");
    addTypedField("spawnDatablock", TypeRealString, fieldOffset(&S::spawnDatablock),
                  "Predefined datablock assigned to the object when created");
    addTypedField("spawnProperties", TypeRealString, fieldOffset(&S::spawnProperties),
                  "String containing semicolon (;) delimited properties to set when the object is created.");
    addTypedField("spawnScript", TypeCommand, fieldOffset(&S::spawnScript),
                  "Command to execute immediately after spawning an object. New object id is stored in "
                  "$SpawnObject.  Max 255 characters.");
    addTypedField(
        "autoSpawn", TypeBool, fieldOffset(&S::autoSpawn),
        "Flag to spawn object as soon as SpawnSphere is created, true to enable or false to disable.");
    addTypedField("spawnTransform", TypeBool, fieldOffset(&S::spawnTransform),
                  "Flag to set the spawned object's transform to the SpawnSphere's transform.");
    addTypedField("spawnDirection", TypeRealString, fieldOffset(&S::spawnDirection));
    endFieldGroup("Spawn");
    beginFieldGroup("Dimensions");
    addTypedField("radius", TypeF32, fieldOffset(&S::radius), "Deprecated");
    endFieldGroup("Dimensions");
    beginFieldGroup("Weight");
    addTypedField("sphereWeight", TypeF32, fieldOffset(&S::sphereWeight), "Deprecated");
    addTypedField("indoorWeight", TypeF32, fieldOffset(&S::indoorWeight), "Deprecated");
    addTypedField("outdoorWeight", TypeF32, fieldOffset(&S::outdoorWeight), "Deprecated");
    endFieldGroup("Weight");
    Parent::registerFields();
}

bool SpawnSphere::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // A client's copy takes its settings from unpackUpdate and must not spawn, or the object would
    // exist once per side.
    if (isClientObject())
        return true;
    markDirtyBits(SpawnMask);
    // Raised before autoSpawn is read: a handler can still change the settings, or switch
    // autoSpawn itself, and the spawn below goes by the new values.
    onAdd_callback(getId());
    // The result is dropped, so a spawn that creates nothing does not fail the registration.
    if (autoSpawn)
        (void)spawnObject(String());
    return true;
}

void SpawnSphere::onAdd_callback(std::uint32_t objectId)
{
    SpawnSphere_onAdd_callback.raise(this, objectId);
}

SimObject* SpawnSphere::spawnObject(const String& additionalProps)
{
    // The joining space ends no assignment, so spawnProperties needs its own last semicolon when
    // additions follow: "a = 1;" and "a = 2;" give "a = 1; a = 2;", where the later value counts.
    const String properties = spawnProperties + " " + additionalProps;
    SimObject* object = Sim::spawnObject(spawnClass, spawnDatablock, spawnName, properties, spawnScript);
    if (!object)
        return nullptr;
    if (spawnTransform)
    {
        // Only scene objects have a transform; anything else that was spawned is kept as it is.
        if (auto* placed = dynamic_cast<SceneObject*>(object))
            placed->setTransform(getTransform());
    }
    // dynamic_cast turns null into null, so one test covers both a missing MissionCleanup and an
    // object of that name that is no group.
    if (auto* cleanup = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionCleanup")))
        cleanup->addObject(object);
    return object;
}

void SpawnSphere::followMount()
{
    SceneObject* mount = getMountObject();
    if (!mount)
        return;
    MatrixF transform(true);
    mount->computeRenderMountTransform(0.0f, getMountNode(), getMountTransform(), &transform);
    setTransform(transform);
}

void SpawnSphere::processTick(const Move* move)
{
    Parent::processTick(move);
    if (isServerObject())
        followMount();
}

void SpawnSphere::advanceTime(float seconds)
{
    Parent::advanceTime(seconds);
    followMount();
}

void SpawnSphere::inspectPostApply()
{
    Parent::inspectPostApply();
    // The editor writes the fields straight into memory, so the bit has to be set here for the new
    // settings to be sent.
    markDirtyBits(SpawnMask);
}

std::uint32_t SpawnSphere::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    // writeFlag returns the bit it wrote, so the block runs exactly when the reader will expect
    // it; without SpawnMask the settings cost one bit.
    if (stream->writeFlag((mask & SpawnMask) != 0))
    {
        stream->writeFlag(autoSpawn);
        stream->writeFlag(spawnTransform);
        // The texts' own form: a length byte, or 255 and a 16-bit length.
        Stream& texts = *stream;
        // Nothing in the stream marks which text is which. unpackUpdate lists the same seven in
        // the same order, and a change to one list needs the same change in the other.
        for (const String* text : {&spawnClass, &spawnDatablock, &spawnName, &spawnProperties, &spawnScript,
                                   &spawnDirection, &spawnCondition})
            texts.writeString(*text);
    }
    return left;
}

void SpawnSphere::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (!stream->readFlag())
        return;
    autoSpawn = stream->readFlag();
    spawnTransform = stream->readFlag();
    Stream& texts = *stream;
    for (String* text : {&spawnClass, &spawnDatablock, &spawnName, &spawnProperties, &spawnScript,
                         &spawnDirection, &spawnCondition})
    {
        // The first failed read ends the update; texts before it are already replaced, later ones
        // keep their values.
        if (!texts.readString(*text))
            return;
    }
}

// The reference documentation's form of spawnObject.
ConsoleDocFragment gSpawnObjectDoc("@brief Spawns the object based on the SpawnSphere's class, datablock, "
                                   "properties, and script settings. Allows you to pass in extra properties.\n\n",
                                   "SpawnSphere", "bool spawnObject(string additionalProps);");

ConsoleMethod(SpawnSphere, spawnObject, std::int32_t, 3, 3,
              "([string additionalProps]) Spawns the object based on the SpawnSphere's class, datablock, "
              "properties, and script settings. Allows you to pass in extra properties.@hide")
{
    // The object and the method name take the first two arguments, so the caller's only one is
    // argv[2], and the count of exactly 3 guarantees it.
    SimObject* spawned = static_cast<SpawnSphere*>(object)->spawnObject(String(argv[2].getText()));
    // -1 tells the script that nothing was created.
    return spawned ? static_cast<std::int32_t>(spawned->getId()) : -1;
}

ENGINE_EXPORT_CREATE(SpawnSphere);
ENGINE_EXPORT_STATIC_GET_TYPE(SpawnSphere);

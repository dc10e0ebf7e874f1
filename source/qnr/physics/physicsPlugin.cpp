// The active physics plug-in, the registry of back-ends and the reset signal.
#include "qnr/physics/physicsPlugin.h"

#include "console/sim/simObject.h"
#include "qnr/physics/physicsObject.h"
#include "scene/sceneObject.h"

// Keeps at most one back-end active, finds worlds by name and makes bodies for scene objects.
// Creation functions wait in a registry until activate ends the current plug-in and calls one of
// them. The destructor withdraws the active pointer, and the base versions of the optional
// virtuals do nothing or report failure, leaving a back-end to override what it supports.
PhysicsPlugin* PhysicsPlugin::smSingleton = nullptr;
bool PhysicsPlugin::smSinglePlayer = false;
std::int32_t PhysicsPlugin::smThreadCount = 2;

PhysicsPlugin::~PhysicsPlugin()
{
    if (mPhysicsCleanup)
        mPhysicsCleanup->deleteObject();
    mPhysicsCleanup = nullptr;
    // A plug-in that is not the active one may be deleted too, and must leave the active pointer
    // alone.
    if (smSingleton == this)
        smSingleton = nullptr;
    mPhysicsWorldLookup.clear();
}

void PhysicsPlugin::destroy()
{
    // Needs a plug-in made with new; the caller must not touch it afterwards.
    delete this;
}

void PhysicsPlugin::restoreState()
{
    getPhysicsResetSignal().notify(PhysicsResetEvent_Restore);
}

PhysicsBody* PhysicsPlugin::createBody()
{
    return nullptr;
}

void PhysicsPlugin::setSimulationEnabled(const String&, bool) {}

void PhysicsPlugin::setTimeScale(float) {}

bool PhysicsPlugin::initWorld(const String&)
{
    return false;
}

void PhysicsPlugin::destroyWorld(const String& worldName)
{
    // Removes just the map entry; the world itself is not deleted here.
    mPhysicsWorldLookup.erase(worldName.toLower().c_str());
}

PhysicsWorld* PhysicsPlugin::getWorld(const String& worldName) const
{
    const auto it = mPhysicsWorldLookup.find(worldName.toLower().c_str());
    return it == mPhysicsWorldLookup.end() ? nullptr : it->second;
}

void PhysicsPlugin::onDebugDrawEnabled(bool) {}

PhysicsResetSignal& PhysicsPlugin::getPhysicsResetSignal()
{
    // Made on first use and independent of any plug-in, so objects can subscribe before one is
    // active.
    static PhysicsResetSignal sSignal;
    return sSignal;
}

PhysicsPlugin::Registry& PhysicsPlugin::getRegistry()
{
    static Registry sRegistry;
    return sRegistry;
}

void PhysicsPlugin::registerPlugin(const String& name, CreateFn create)
{
    getRegistry()[name.toLower().c_str()] = create;
}

bool PhysicsPlugin::activate(const String& library)
{
    // The old plug-in ends before the new one is looked up, so a failed activation leaves none
    // active.
    if (smSingleton)
        smSingleton->destroy();
    // An overridden destroy need not clear the pointer itself.
    smSingleton = nullptr;

    Registry& registry = getRegistry();
    PhysicsPlugin* plugin = nullptr;
    const auto it = registry.find(library.toLower().c_str());
    if (it != registry.end() && it->second)
        plugin = it->second();
    if (!plugin)
    {
        if (registry.empty())
            return false;
        // The map is sorted by name, so the fallback is the alphabetically first entry: "alpha" is
        // taken before "beta" even if it was registered later.
        if (registry.begin()->second)
            plugin = registry.begin()->second();
        if (!plugin)
            return false;
    }
    smSingleton = plugin;
    return true;
}

PhysicsBody* PhysicsPlugin::createOwnedBody(PhysicsCollisionShape* collision, std::uint32_t bodyFlags,
                                            SceneObject* owner)
{
    if (!collision || !owner)
        return nullptr;
    PhysicsWorld* world = getWorld(String(owner->isServerObject() ? "server" : "client"));
    PhysicsBody* body = createBody();
    if (!body)
        return nullptr;
    if (!body->init(collision, 0.0f, bodyFlags, owner, world))
    {
        // The caller receives null and so owns nothing; the body that failed to start has to be
        // deleted here.
        delete body;
        return nullptr;
    }
    body->setTransform(owner->getTransform());
    return body;
}

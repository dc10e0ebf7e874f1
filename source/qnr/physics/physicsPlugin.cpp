// The active physics plug-in and the registry of back-ends.
#include "qnr/physics/physicsPlugin.h"

PhysicsPlugin* PhysicsPlugin::smSingleton = nullptr;

PhysicsPlugin::~PhysicsPlugin()
{
    if (smSingleton == this)
        smSingleton = nullptr;
}

void PhysicsPlugin::destroy()
{
    delete this;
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
    if (smSingleton)
        smSingleton->destroy();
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
        if (registry.begin()->second)
            plugin = registry.begin()->second();
        if (!plugin)
            return false;
    }
    smSingleton = plugin;
    return true;
}

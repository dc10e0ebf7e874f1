// PhysicsPlugin: the active physics back-end, if any, and the registry back-
// ends enter themselves in by name. The program registers no back-end, so
// none is ever active and every user skips its physics; tests register one
// of their own.
//
// Contract: main thread only. The registry is a function-local static that
// back-ends add to during static initialisation and that lives to exit.
#pragma once

#include <map>
#include <string>

#include "core/util/str.h"

class PhysicsCollisionShape;

class PhysicsPlugin
{
public:
    /// Makes a new back-end, or null when it cannot start.
    using CreateFn = PhysicsPlugin* (*)();
    /// Registered creation functions by lower-cased name.
    using Registry = std::map<std::string, CreateFn>;

    PhysicsPlugin() = default;
    /// Stops being the active plug-in when it is.
    virtual ~PhysicsPlugin();
    PhysicsPlugin(const PhysicsPlugin&) = delete;
    PhysicsPlugin& operator=(const PhysicsPlugin&) = delete;

    /// Ends the plug-in (by default it deletes itself); afterwards no
    /// plug-in is active.
    virtual void destroy();
    /// A new empty collision shape, owned by the caller.
    virtual PhysicsCollisionShape* createCollision() = 0;

    /// The active plug-in, or null.
    static PhysicsPlugin* smSingleton;
    static PhysicsPlugin* getSingleton() { return smSingleton; }
    static bool isPresent() { return smSingleton != nullptr; }

    static Registry& getRegistry();
    /// Adds a creation function under name (case-insensitive).
    static void registerPlugin(const String& name, CreateFn create);
    /// Ends the active plug-in, then activates the one registered under
    /// library, or else the first registered; false (none active) when
    /// nothing is registered or the creation function fails.
    static bool activate(const String& library);
};

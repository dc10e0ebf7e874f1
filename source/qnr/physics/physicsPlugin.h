// PhysicsPlugin: the active physics back-end, if any, and the registry back-
// ends enter themselves in by name. The program registers no back-end, so
// none is ever active and every user skips its physics; tests register one
// of their own.
//
// Contract: main thread only. The registry is a function-local static that
// back-ends add to during static initialisation and that lives to exit. The
// worlds named in the world map belong to the back-end.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/util/str.h"
#include "core/util/tSignal.h"

class PhysicsBody;
class PhysicsCollisionShape;
class PhysicsWorld;
class SceneObject;
class SimObject;

/// What the physics reset signal asks of its subscribers.
enum PhysicsResetEvent
{
    PhysicsResetEvent_Store = 0,
    PhysicsResetEvent_Restore = 1,
};

using PhysicsResetSignal = Signal<void(PhysicsResetEvent)>;

class PhysicsPlugin
{
public:
    /// Makes a new back-end, or null when it cannot start.
    using CreateFn = PhysicsPlugin* (*)();
    /// Registered creation functions by lower-cased name.
    using Registry = std::map<std::string, CreateFn>;

    PhysicsPlugin() = default;
    /// Deletes the owned object, stops being the active plug-in when it is
    /// and empties the world map.
    virtual ~PhysicsPlugin();
    PhysicsPlugin(const PhysicsPlugin&) = delete;
    PhysicsPlugin& operator=(const PhysicsPlugin&) = delete;

    /// Ends the plug-in (by default it deletes itself); afterwards no
    /// plug-in is active.
    virtual void destroy();
    /// Puts the worlds back to the last stored state, then raises the reset
    /// signal with restore.
    virtual void restoreState();
    /// A new empty collision shape, owned by the caller.
    virtual PhysicsCollisionShape* createCollision() = 0;
    /// A new uninitialised body, owned by the caller; null by default.
    virtual PhysicsBody* createBody();
    virtual bool isSimulationEnabled() const { return false; }
    virtual void setSimulationEnabled(const String& worldName, bool enabled);
    virtual void setTimeScale(float scale);
    virtual float getTimeScale() const { return 0.0f; }
    /// Creates the named world and enters it in the world map.
    virtual bool initWorld(const String& worldName);
    virtual void destroyWorld(const String& worldName);
    /// The named world (any letter case), or null.
    virtual PhysicsWorld* getWorld(const String& worldName) const;
    /// Told when debug drawing is switched.
    virtual void onDebugDrawEnabled(bool enabled);
    /// A body of mass 0 made of collision for owner, in the world of its
    /// side ("server" or "client"), at the owner's transform; null when none
    /// is made or it does not start. The caller owns it.
    PhysicsBody* createOwnedBody(PhysicsCollisionShape* collision, std::uint32_t bodyFlags, SceneObject* owner);

    /// The active plug-in, or null.
    static PhysicsPlugin* smSingleton;
    static PhysicsPlugin* getSingleton() { return smSingleton; }
    static bool isPresent() { return smSingleton != nullptr; }
    /// Raised with store by physicsStoreState and with restore by a
    /// plug-in's restoreState; subscribers attach at order 0.5.
    static PhysicsResetSignal& getPhysicsResetSignal();

    static Registry& getRegistry();
    /// Adds a creation function under name (case-insensitive).
    static void registerPlugin(const String& name, CreateFn create);
    /// Ends the active plug-in, then activates the one registered under
    /// library, or else the first registered; false (none active) when
    /// nothing is registered or the creation function fails.
    static bool activate(const String& library);

    /// $Physics::isSinglePlayer.
    static bool smSinglePlayer;
    /// $pref::Physics::threadCount.
    static std::int32_t smThreadCount;

protected:
    /// Worlds by lower-cased name.
    std::map<std::string, PhysicsWorld*> mPhysicsWorldLookup;
    /// A simulation object the plug-in owns, deleted with it.
    SimObject* mPhysicsCleanup = nullptr;
};

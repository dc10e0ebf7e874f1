// SpawnSphere: the mission marker that creates game objects - of its class,
// with its datablock, properties and script - when it is registered (with
// autoSpawn) or whenever a script asks. It is also the game's spawn point:
// the game controller reads its spawnCondition and spawnDirection.
//
// Contract: main thread only. A client copy never spawns.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "qnr/shapes/missionMarker.h"

class SpawnSphere : public MissionMarker
{
    using Parent = MissionMarker;

public:
    static ConcreteClassRep<SpawnSphere> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Dirty bit of the spawn settings.
    static constexpr std::uint32_t SpawnMask = NextFreeMask;

    /// On the server raises onAdd, then spawns once with autoSpawn.
    bool onAdd() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// Server ticks follow the object the sphere is mounted on.
    void processTick(const Move* move) override;
    /// Frames follow it on both sides.
    void advanceTime(float seconds) override;

    /// Raises the script callback onAdd (or the engine interface's handler).
    virtual void onAdd_callback(std::uint32_t objectId);

    /// Creates an object from the spawn settings with additionalProps
    /// applied last; it joins "MissionCleanup" when that group exists. Null
    /// when nothing was created.
    SimObject* spawnObject(const String& additionalProps);

    String spawnClass;
    String spawnDatablock;
    /// No field sets it.
    String spawnName;
    String spawnProperties;
    String spawnScript;
    String spawnDirection;
    bool autoSpawn = false;
    bool spawnTransform = false;
    String spawnCondition;
    // Kept for old levels; neither sent nor used.
    float radius = 100.0f;
    float sphereWeight = 100.0f;
    float indoorWeight = 100.0f;
    float outdoorWeight = 100.0f;

private:
    void followMount();
};

extern std::int32_t TypeSpawnSphereRef;

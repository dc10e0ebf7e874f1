// TriggerPC: a trigger that admits only the units of player characters,
// and only on the server. Everything else (entry, stay and exit, commands,
// callbacks) is Trigger's.
#pragma once

#include <cstdint>

#include "qnr/level/trigger.h"

extern std::int32_t TypeTriggerPCRef;

class TriggerPC : public Trigger
{
    using Parent = Trigger;

public:
    static ConcreteClassRep<TriggerPC> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields() { Parent::registerFields(); }
    static void registerFields() { initPersistFields(); }

    /// Passes on a unit whose character (alive, or dead and still on the
    /// map) carries the player-character flag; nothing on a client copy.
    void potentialEnterObject(GameBase* object) override;
};

// TriggerControlledChar: a trigger that admits only the unit of the
// character the player controls at the moment. Everything after admission
// (commands, callbacks, ticks, leaving) is the base trigger's.
//
// Control is tested on entry only: a listed unit stays under the base
// trigger's rules when control passes on, and a refused unit enters at a
// later offer once it is controlled. Main thread only.
#pragma once

#include "qnr/level/trigger.h"

class TriggerControlledChar : public Trigger
{
    using Parent = Trigger;

public:
    static ConcreteClassRep<TriggerControlledChar> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    ~TriggerControlledChar() override;

    /// Non-units are ignored silently; a unit whose character cannot be
    /// found is refused with a warning; a unit whose character is not the
    /// controlled one is refused silently. The rest goes to the base.
    void potentialEnterObject(GameBase* object) override;
};

extern std::int32_t TypeTriggerControlledCharRef;

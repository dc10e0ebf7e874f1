// TimeObject: the game clock. Outside combat it counts fixed spans of
// simulation time as combat turns and gives the living characters the
// upkeep of those turns (hit-point regeneration). It ticks in the server
// process list, draws nothing and is never sent to a client.
//
// Contract: the game controller creates one when play first starts and
// deletes it at its own end. The turn length is read once, at construction,
// from $REALTIME_MS_PER_COMBAT_TURN; a length of 0 or below counts nothing.
// Main thread only.
#pragma once

#include <cstdint>

#include "qnr/gamebase/gameBase.h"

class TimeObject : public GameBase
{
    using Parent = GameBase;

public:
    static ConcreteClassRep<TimeObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    TimeObject();

    /// Marks the current simulation time; false when the base refuses.
    bool onAdd() override;
    void prepareRender(SceneRenderState*) override {}
    void processTick(const Move* move) override;

    /// Simulation milliseconds up to which whole turns have been counted;
    /// the controller sets it to 0 when play starts again.
    std::uint32_t mTurnMark = 0;
    std::int32_t mMsPerCombatTurn = 0;

private:
    /// One regeneration step per turn to each living character, stopping
    /// once a character's steps can change nothing more.
    static void regenerateCharacters(std::uint32_t turns);
};

extern std::int32_t TypeTimeObjectRef;

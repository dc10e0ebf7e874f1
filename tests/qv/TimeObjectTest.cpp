/*
 * Checks how the game clock turns simulation time into combat turns and what those turns give the
 * characters. start() sets the turn length and begins gameplay, then tickAt() moves the simulation
 * time and runs one tick of the server list, on which the clock lives. Outside combat, a tick
 * counts the whole turns since mTurnMark, moves the mark on by them and leaves the rest for later;
 * in combat the mark stands still. Counted turns restore hit points, and the resulting window
 * calls are recorded in order.
 */
#include "qv/timeObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "core/processList.h"
#include "qv/partySystem.h"
#include "support/exportedFunction.h"

namespace
{
/// Counts what the clock asks of the HUD and the combat queue strip.
class ClockWindows : public CWindowManager
{
public:
    // Both overrides write to the same list, so a test can check how the two kinds of call
    // alternate. The flags appear as 0 or 1.
    void updateInterface(bool first, bool second) override
    {
        mCalls.push_back("interface " + std::to_string(first) + " " + std::to_string(second));
    }
    void combatQueueUpdateCharHP(std::int32_t id, std::int32_t hitPoints, std::int32_t) override
    {
        mCalls.push_back("hp " + std::to_string(id) + " " + std::to_string(hitPoints));
    }
    std::vector<std::string> mCalls;
};

/// A server whose simulation time the test sets before each tick.
class GameClock : public test::CharacterGame
{
protected:
    GameClock()
    {
        // The global list is swapped for the fixture's own, so a tick reaches just the objects of
        // this test; the destructor puts the saved one back.
        mSavedServer = gServerProcessList;
        gServerProcessList = &mServer;
        // Gameplay starts here without a save folder to write to.
        Con::setVariableText("Qel::NoAutoSave", "1");
    }
    ~GameClock() override
    {
        // Off the list before the list goes.
        if (TimeObject* clock = CGC::get()->getGameClock())
            clock->deleteObject();
        gServerProcessList = mSavedServer;
        Con::evaluateText("deleteVariables(\"$REALTIME_MS_PER_COMBAT_TURN\");");
        Con::setVariableText("Qel::NoAutoSave", "");
    }

    TimeObject& start(const char* msPerTurn)
    {
        // The variable must be set before gameplay starts, because the clock reads it when it is
        // made. It is passed as text so that an empty value can be tested too.
        Con::setVariableText("$REALTIME_MS_PER_COMBAT_TURN", msPerTurn);
        CGC::get()->startGameplay();
        TimeObject* clock = CGC::get()->getGameClock();
        EXPECT_NE(clock, nullptr);
        return *clock;
    }
    /// One server tick with the simulation at the time given.
    void tickAt(SimTime time)
    {
        // Time moves first because the clock compares the simulation time with its mark during the
        // tick. The 32 ms make one tick, however far the time has jumped.
        Sim::advanceToTime(time);
        mServer.advanceTime(32);
    }
    CCharacter& wounded(std::int32_t id, std::int32_t below)
    {
        CCharacter& character = add(id);
        character.setHP(character.getMaxHP() - below);
        // One point per turn makes the hit points gained equal to the turns counted, up to the
        // maximum.
        character.setHpRegen(1);
        return character;
    }

    StdServerProcessList mServer;
    ProcessList* mSavedServer = nullptr;
    ClockWindows mWindows;
};
} // namespace

TEST_F(GameClock, IsAServerObjectOfTheServerListMarkedAtItsStart)
{
    Sim::advanceToTime(500);
    TimeObject& clock = start("6000");
    EXPECT_EQ(clock.mMsPerCombatTurn, 6000);
    EXPECT_EQ(clock.mTurnMark, 500u);
    EXPECT_TRUE(clock.isServerObject());
    EXPECT_FALSE(clock.isGhostable());
    EXPECT_FALSE(clock.isScopeAlways());
    Con::setVariableText("$REALTIME_MS_PER_COMBAT_TURN", "10");
    // The second start keeps the clock and its turn length of 6000, but sets the mark to 0 instead
    // of the current time, 500.
    CGC::get()->startGameplay();
    EXPECT_EQ(CGC::get()->getGameClock(), &clock) << "one clock for the run";
    EXPECT_EQ(clock.mTurnMark, 0u);
    EXPECT_EQ(clock.mMsPerCombatTurn, 6000) << "read once, when the clock is made";
}

TEST_F(GameClock, IsAnEngineClassOfItsOwn)
{
    // Just the presence of each exported name is checked here. The functions are not called, so
    // one plain function type serves for them all.
    for (const char* name : {"fnTimeObject_create", "fnTimeObject_staticGetType", "fnGameWorld_create",
                             "fnGameWorld_staticGetType", "fnLocation_create", "fnLocation_staticGetType"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    Con::setVariableText("$REALTIME_MS_PER_COMBAT_TURN", "250");
    const auto create = test::exportedFunction<TimeObject* (*)()>("fnTimeObject_create");
    ASSERT_NE(create, nullptr);
    // Creating the object directly reads the turn length as well, without a gameplay start.
    TimeObject* made = create();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isProperlyAdded());
    EXPECT_EQ(made->mMsPerCombatTurn, 250);
    EXPECT_STREQ(made->getClassName(), "TimeObject");
    EXPECT_EQ(made->getClassRep()->getParentClass(), &GameBase::sClassRep);
    // This object was not made through start(), so the fixture's destructor would not find it as
    // the game clock; it is deleted here.
    made->deleteObject();
}

TEST_F(GameClock, TurnsCountedByTheTickTable)
{
    // Each row: the turn length, the times of the ticks after a start at 1000
    // (a 0 time marks a combat tick at the previous time + 1), and the marks
    // after each tick.
    const struct
    {
        const char* msPerTurn;
        std::vector<SimTime> ticks;
        std::vector<std::uint32_t> marks;
        std::vector<bool> inCombat;
    } rows[] = {
        // Not strictly past one turn: nothing; the next tick one turn.
        {"6000", {7000, 7032}, {1000, 7000}, {false, false}},
        // Two turns, 3000 carried.
        {"6000", {16000, 16032, 19001}, {13000, 13000, 19000}, {false, false, false}},
        // Combat counts nothing however long, then all at once.
        {"6000", {40000, 40032}, {1000, 37000}, {true, false}},
        {"0", {90000}, {1000}, {false}},
        {"-5", {90000}, {1000}, {false}},
        {"", {90000}, {1000}, {false}},
    };
    // In the second row, 15000 ms pass by the first tick: two turns of 6000 move the mark to
    // 13000. At 16032 just 3032 have gathered, and at 19001 it is 6001, so one more turn is
    // counted. In the combat row, 39032 ms hold six turns, which gives 37000. A zero, negative or
    // empty turn length never moves the mark.
    SimTime base = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.msPerTurn);
        // A fresh clock per row: the mark starts at the row's start.
        if (TimeObject* old = CGC::get()->getGameClock())
            old->deleteObject();
        // Simulation time runs on across the rows, so each gets its own stretch of 100000 ms,
        // longer than the latest tick at 90000. Times and marks in the table are relative to it.
        base += 100000;
        Sim::advanceToTime(base + 1000);
        TimeObject& clock = start(row.msPerTurn);
        for (std::size_t i = 0; i < row.ticks.size(); ++i)
        {
            // The flag is set directly, without starting a fight, since it alone decides whether
            // the tick counts.
            CGC::get()->mInCombat = row.inCombat[i];
            tickAt(base + row.ticks[i]);
            EXPECT_EQ(clock.mTurnMark, base + row.marks[i]) << "tick " << i;
        }
        CGC::get()->mInCombat = false;
    }
}

TEST_F(GameClock, LivingCharactersRegenerateOneStepATurnUpToTheirMaximum)
{
    CCharacter& twoBelow = wounded(1, 2);
    CCharacter& full = wounded(2, 0);
    CCharacter& dead = wounded(3, 0);
    // Hit points of 0 make this one dead; regeneration is still set to 1, so it is being dead that
    // keeps it at 0.
    dead.setHP(0);
    CGC::get()->mControlledCharId = 1;
    Sim::advanceToTime(1000);
    start("100");
    // The setup may have caused window calls of its own; just those of the tick are compared.
    mWindows.mCalls.clear();
    // 550 ms at 100 ms a turn are five turns, but the first character lacks two points, so two
    // steps are made and reported.
    tickAt(1000 + 550);
    const std::int32_t maximum = twoBelow.getMaxHP();
    EXPECT_EQ(twoBelow.getHP(), maximum);
    EXPECT_EQ(full.getHP(), maximum);
    EXPECT_EQ(dead.getHP(), 0) << "the dead get nothing";
    EXPECT_EQ(mWindows.mCalls,
              (std::vector<std::string>{"hp 1 " + std::to_string(maximum - 1), "interface 0 0",
                                        "hp 1 " + std::to_string(maximum), "interface 0 0"}))
        << "two steps, and nothing for the one at its maximum";
}

TEST_F(GameClock, ALongGapAtOneMillisecondATurnEndsAtTheMaximum)
{
    CCharacter& character = wounded(1, 3);
    start("1");
    // Three billion does not fit a signed 32-bit number, so the times must stay unsigned
    // throughout. The mark takes in all the turns, although three were enough to heal the
    // character.
    tickAt(3000000000u);
    EXPECT_EQ(character.getHP(), character.getMaxHP());
    EXPECT_EQ(CGC::get()->getGameClock()->mTurnMark, 3000000000u);
}

TEST_F(GameClock, ASecondGameplayStartCountsEveryTurnSinceTheSimulationBegan)
{
    CCharacter& character = add(1);
    character.setHpRegen(1);
    // 60 below the maximum, so the count of steps shows the count of turns.
    character.setMaxHpMod(100);
    const std::int32_t start60 = character.getMaxHP() - 60;
    character.setHP(start60);
    Sim::advanceToTime(50000);
    start("1000");
    // Just 500 ms have passed since the mark at 50000, less than one turn.
    tickAt(50500);
    EXPECT_EQ(character.getHP(), start60);
    CGC::get()->startGameplay();
    // The restart has put the mark at 0, so 50532 ms are counted: 50 turns, with 532 ms carried
    // over.
    tickAt(50532);
    EXPECT_EQ(character.getHP(), start60 + 50) << "50 turns since time 0";
    EXPECT_EQ(CGC::get()->getGameClock()->mTurnMark, 50000u);
}

TEST_F(GameClock, TheFirstTickAfterAFightCountsTheFightsTimeToo)
{
    Con::evaluateText("function getInitiative() { return 1; }");
    CPartySystem* parties = CPartySystem::get();
    const std::int32_t heroes = parties->addParty("ClockHeroes", 0);
    const std::int32_t bandits = parties->addParty("ClockBandits", 0);
    // Hostility is entered once in each direction, as each call names one party as the enemy of
    // the other.
    parties->addEnemyParty(bandits, heroes);
    parties->addEnemyParty(heroes, bandits);
    CCharacter& hero = add(1, true, heroes);
    parties->addMemberToParty(1, heroes, 0);
    add(2, false, bandits);
    parties->addMemberToParty(2, bandits, 0);
    hero.setHpRegen(1);
    hero.setMaxHpMod(100);
    const std::int32_t wounded = hero.getMaxHP() - 60;
    hero.setHP(wounded);
    CGC& controller = *CGC::get();
    controller.mControlledCharId = 1;

    Sim::advanceToTime(1000);
    start("1000");
    controller.startCombat(1, false, "");
    ASSERT_TRUE(controller.mInCombat);
    // 5500 ms hold five whole turns, so an unchanged value shows that combat holds the count back.
    tickAt(1000 + 5500);
    EXPECT_EQ(hero.getHP(), wounded) << "nothing is counted while the fight lasts";
    controller.endCombat();
    ASSERT_FALSE(controller.mInCombat);
    // Ending the fight does not pay out the waiting turns by itself; that is left to the next
    // tick.
    EXPECT_EQ(hero.getHP(), wounded);
    tickAt(1000 + 5532);
    EXPECT_EQ(hero.getHP(), wounded + 5) << "five turns since the mark, the fight's included";
    // 5532 ms since the mark at 1000 give five turns, so it moves to 6000 and 532 ms remain.
    EXPECT_EQ(controller.getGameClock()->mTurnMark, 6000u);

    // The controller and the party system are reached through global access, so the fight's
    // leftovers are cleared by hand: the turn order, the ids, with -1 for none, and the parties.
    controller.mCombatTurn.mInitiativeOrder.clear();
    controller.mCombatTurn.mActiveIndex = -1;
    controller.mCombatStarterId = -1;
    controller.mControlledCharId = -1;
    controller.mPreferredControlledCharId = -1;
    parties->setParties({});
}

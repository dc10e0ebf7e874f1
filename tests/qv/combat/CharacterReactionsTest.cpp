/*
 * Walks a character past enemies and follows their reactions from the planned path to the blow's
 * effect. scanPathForInterrupts turns the path into movement events, combatThinkEvents at an
 * event's tile hands the turn to the enemy, combatAiUpdate lets it strike, and the animation's
 * impact trigger settles whether the walker stops, goes back or walks on. Chance is removed by
 * queues of forced rolls and by a script function that gives a fixed number. The turn order in the
 * CGC singleton is shared by all of these steps, so tests that fill it by hand clear it again.
 * Other tests cover the victims of area attacks, counter-attacks and the end of a reaction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "combatKitGame.h"
#include "console/runtime/consoleVariables.h"
#include "qv/combat/attackObject.h"
#include "qv/pathfinder2.h"
#include "support/tsShapeFixture.h"
#include "support/turnOrder.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace reactions_test
{
using namespace test;

/// Records the text box's lines as well.
class TextboxWindows : public WindowsDouble
{
public:
    // These lines get a list of their own instead of joining mCalls, so a test can compare the
    // whole text box output at once.
    void addTextboxMessage(const String& text) override { mLines.push_back(text.c_str()); }
    std::vector<std::string> mLines;
};

/// A fighter's body on a shape of its own, whose animation triggers the
/// test raises.
class StrikingBody : public SightBody
{
public:
    StrikingBody() : mShape(makeSampleShape())
    {
        mNetFlags |= ClientGhost;
        // The instance is built on the shape that mShape owns and refers to it from then on, so
        // the shape has to outlive it.
        mShapeInstance = std::make_unique<TSShapeInstance>(mShape.get(), false);
    }
    // mShapeInstance belongs to the base class, whose members are destroyed after those of this
    // class. Left alone it would outlive mShape, so it is released here first.
    ~StrikingBody() override { mShapeInstance.reset(); }
    StrikingBody(const StrikingBody&) = delete;
    StrikingBody& operator=(const StrikingBody&) = delete;

    /// The impact of the character's blow.
    void impact(CCharacter& striker)
    {
        // The trigger is raised first and then picked up by handleTriggers, which is given the
        // striker so that the impact is applied to its current attack.
        mShapeInstance->fireTrigger(4);
        handleTriggers(striker);
    }

private:
    std::unique_ptr<TSShape> mShape;
};

// The walker has id 1, carries a sword, stands on (20, 20, 0) and is the controlled character. The
// tests place enemies around it and pass a path to walk().
class CharacterReactions : public CombatKitGame
{
protected:
    CharacterReactions()
    {
        useKitAttacks();
        Con::evaluateText("function getOAC() { return 50; }");
        CGC::get()->mControlledCharId = 1;
    }
    ~CharacterReactions() override
    {
        // Tests redefine getOAC, and a script function stays defined after the test that wrote it,
        // so the usual answer of 50 is put back.
        Con::evaluateText("function getOAC() { return 50; }");
        Con::setVariableText("$msg_npc_aoo_pc0", "");
        Con::setVariableText("$msg_npc_interrupts_pc0", "");
    }

    /// An enemy of the walker in combat with the weapon, its reactions forced
    /// to succeed.
    CCharacter& enemy(std::int32_t id, const TilePos& tile, std::uint32_t weapon)
    {
        CCharacter& made = fighter(id, tile, weapon);
        hostile(made, mWalker);
        // Forced rolls are used up from the front: a queue of {false, true} gives a failure and
        // then a success. Each enemy so has three sure successes of each kind.
        made.mNextOpportunity = {true, true, true};
        made.mNextWeaponPassive = {true, true, true};
        return made;
    }
    // Only plans: the path is set and scanned from the walker's present tile, but no step is
    // taken. A test that needs the walker at a later event's tile moves it there itself.
    void walk(std::vector<TilePoint> path)
    {
        mWalker.getMovePath() = std::move(path);
        mWalker.scanPathForInterrupts();
    }

    ControllerDouble mController;
    TextboxWindows mWindows;
    // Declared last so that the doubles are in place before fighter() creates the walker.
    CCharacter& mWalker = fighter(1, {20, 20, 0}, KitSword, true);
};

TEST_F(CharacterReactions, LeavingTwoReachesAtOneTileDrawsTwoAttacksInTileOrder)
{
    // Enemy 3 is made before enemy 2, so the expected order of 2 and then 3 can't be the order of
    // creation; it follows their tiles, x 19 before x 21. Both events lie on (20, 20), the tile
    // being left.
    enemy(3, {21, 20, 0}, KitSword);
    enemy(2, {19, 20, 0}, KitSword);
    walk({{20, 21}, {20, 22}});
    const std::vector<MovementEvent> expected = {{20, 20, 2, MovementEvent::KindOpportunity},
                                                 {20, 20, 3, MovementEvent::KindOpportunity}};
    EXPECT_EQ(mWalker.mMovementEvents, expected);
}

TEST_F(CharacterReactions, AFirstStepIntoASpearsReachIsInterruptedOnce)
{
    // The spear reaches two tiles, so from (20, 23) it first covers the path at (20, 21). The next
    // two tiles are inside its reach as well, but only the step into it counts.
    enemy(2, {20, 23, 0}, KitSpear);
    walk({{20, 21}, {20, 22}, {21, 22}});
    const std::vector<MovementEvent> expected = {{20, 21, 2, MovementEvent::KindInterrupt}};
    EXPECT_EQ(mWalker.mMovementEvents, expected);

    // The preview finds the same tile without rolling anything.
    CCharacter& spear = *findCharacter(2, CCharacterCommon::Alive);
    // With the forced rolls gone, a real roll could fail. The preview still reports the tile
    // because it gives chances and not results. Its lists run in parallel: entry 0 of tiles, kinds
    // and chances describes the same event.
    spear.mNextWeaponPassive.clear();
    const PossibleInterrupts preview = mWalker.getPossibleInterruptTiles({20, 20}, {{20, 21}, {20, 22}});
    ASSERT_EQ(preview.tiles.size(), 1u);
    EXPECT_EQ(preview.tiles[0], (TilePoint{20, 21}));
    EXPECT_EQ(preview.kinds[0], MovementEvent::KindInterrupt);
    EXPECT_GT(preview.chances[0], 0);
}

TEST_F(CharacterReactions, AnInterruptEndsTheScanBeforeLaterAttacks)
{
    // The sword's attack of opportunity at the first tile comes first; the
    // spear's interrupt at the second ends the walk's reactions.
    enemy(2, {19, 20, 0}, KitSword);
    enemy(3, {20, 23, 0}, KitSpear);
    enemy(4, {21, 22, 0}, KitSword);
    walk({{20, 21}, {20, 22}, {20, 23}});
    ASSERT_FALSE(mWalker.mMovementEvents.empty());
    // Only the last event is fixed, so the number of attacks drawn before the interrupt is left
    // open.
    EXPECT_EQ(mWalker.mMovementEvents.back(), (MovementEvent{20, 21, 3, MovementEvent::KindInterrupt}));
    for (const MovementEvent& event : mWalker.mMovementEvents)
        EXPECT_NE(event.enemyId, 4) << "nothing after the interrupt";
}

TEST_F(CharacterReactions, DownedChokingAndImpaledEnemiesNeverReact)
{
    struct Case
    {
        const char* what;
        void (*disable)(CCharacter&);
    };
    const Case cases[] = {
        {"knocked down", [](CCharacter& c) { c.setKnockdownTurns(1); }},
        {"choking", [](CCharacter& c) { c.setChokingTurns(1); }},
        {"impaled", [](CCharacter& c) { c.setImpaledTurns(1); }},
    };
    // The same tiles and weapons do react in the tests above, and their rolls are forced to
    // succeed here too, so the silence can only come from the condition set below.
    CCharacter& sword = enemy(2, {21, 20, 0}, KitSword);
    CCharacter& spear = enemy(3, {20, 23, 0}, KitSpear);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All three conditions are cleared before one is set, so each case shows that its
        // condition is enough by itself.
        for (CCharacter* each : {&sword, &spear})
        {
            each->setKnockdownTurns(0);
            each->setChokingTurns(0);
            each->setImpaledTurns(0);
            c.disable(*each);
        }
        walk({{20, 21}, {20, 22}});
        EXPECT_TRUE(mWalker.mMovementEvents.empty());
        // With true as the last argument the odds are asked for without rolling, and even these
        // are 0: the enemy is ruled out before chance comes into it.
        EXPECT_EQ(sword.opportunityOdds(mWalker, {20, 20}, true), 0);
        EXPECT_EQ(spear.interruptOdds(mWalker, {20, 21}, true), 0);
    }
}

TEST_F(CharacterReactions, TheEnemyActsAtTheTileWithJustTheAttacksPoints)
{
    CCharacter& sword = enemy(2, {21, 20, 0}, KitSword);
    // Nine points are more than the blow needs. The 2 found after the reaction starts shows that
    // the points were replaced by the attack's own cost and not left as they were.
    sword.setAP(9);
    Con::setVariableText("$msg_npc_aoo_pc0", "strikes as you pass");
    walk({{20, 21}, {20, 22}});
    ASSERT_TRUE(mWalker.hasMovementEventHere());
    mWalker.combatThinkEvents();
    EXPECT_TRUE(sword.getCombatState().reactionPending);
    // The second follow-up marks a blow in passing, the first an interrupt; just one of them is
    // set for a reaction.
    EXPECT_TRUE(sword.hasFollowUp2());
    EXPECT_FALSE(sword.hasFollowUp1());
    EXPECT_EQ(sword.getAP(), 2);
    EXPECT_EQ(CGC::get()->mCombatTurn.mCurrentCharId, 2);
    EXPECT_EQ(sword.getCombatTarget(), &mWalker);
    EXPECT_TRUE(mWalker.getCombatState().aiEventFlag);
    EXPECT_EQ(mWindows.mLines, std::vector<std::string>{"strikes as you pass"});
    EXPECT_TRUE(mWalker.mMovementEvents.empty()) << "every event handled";
    EXPECT_FALSE(mWalker.hasMovementEventHere());
}

// The enemy's blow carries what it does to the walker: a spear's interrupt
// sends it back, a blow in passing ends the walk it paused.
TEST_F(CharacterReactions, TheReactingEnemysFollowUpIsItsReactionsKind)
{
    struct Case
    {
        const char* what;
        std::uint32_t weapon;
        TilePos enemyTile;
        std::vector<TilePoint> path;
        TilePos walkerAt;
        bool interrupt;
    };
    // The walker must be on the event's tile when it thinks. The spear's event is at (20, 21), one
    // step along the path, and the sword's is at (20, 20), where the walk begins.
    const Case cases[] = {
        {"interrupt", KitSpear, {20, 23, 0}, {{20, 21}, {20, 22}, {21, 22}}, {20, 21, 0}, true},
        {"attack of opportunity", KitSword, {21, 20, 0}, {{20, 21}, {20, 22}}, {20, 20, 0}, false},
    };
    std::int32_t id = 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The scan starts from the walker's tile, so it is put back at the start before the path
        // is planned and moved to the event's tile afterwards.
        mWalker.setGridPosRaw({20, 20, 0});
        // Each case makes an enemy with a new id, since the one before it still exists.
        CCharacter& reacting = enemy(id++, c.enemyTile, c.weapon);
        reacting.setAP(9);
        walk(c.path);
        mWalker.setGridPosRaw(c.walkerAt);
        ASSERT_TRUE(mWalker.hasMovementEventHere());
        EXPECT_FALSE(reacting.getFollowUpFlag());
        mWalker.combatThinkEvents();
        EXPECT_TRUE(reacting.getFollowUpFlag()) << "the reaction is pending";
        EXPECT_EQ(reacting.hasFollowUp1(), c.interrupt);
        EXPECT_EQ(reacting.hasFollowUp2(), !c.interrupt);
        EXPECT_EQ(mWalker.getCombatState().aiEventFlag, !c.interrupt) << "only a blow in passing pauses";
        EXPECT_FALSE(mWalker.getFollowUpFlag());
        mWalker.getCombatState().aiEventFlag = false;
        // Out of combat and without hit points, this enemy can't add an event of its own to the
        // next case's path.
        reacting.setInCombat(false);
        reacting.setHP(0);
    }
}

// The impact of a blow at a passing walker that lands stops the walk; one
// that meets the shield lets the walker go on once the blow is over.
TEST_F(CharacterReactions, AWalkerStruckInPassingDoesNotWalkOn)
{
    struct Case
    {
        const char* what;
        std::int32_t outcome;
        bool walksOn;
        TilePos tile;
    };
    // Each case has its own tile and id, as the first enemy is only put out of the fight and not
    // removed.
    const Case cases[] = {
        {"struck", AttackObject::Hit, false, {21, 20, 0}},
        {"on the shield", AttackObject::HitShield, true, {19, 20, 0}},
    };
    std::int32_t id = 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mWalker.clearCmds();
        CCharacter& sword = enemy(id++, c.tile, KitSword);
        sword.setAP(9);
        walk({{20, 21}, {20, 22}});
        mWalker.combatThinkEvents();
        ASSERT_TRUE(mWalker.getCombatState().aiEventFlag);

        sword.combatAiUpdate();
        ASSERT_EQ(sword.mAttacksThisTurn.size(), 1u) << "the blow is struck";
        AttackObject& blow = *sword.getCurrentAttack();
        // The outcome is written into the attack before the impact, so whether the blow lands is
        // the test's choice and not a roll.
        blow.setAttackAttemptResult(mWalker.getID(), c.outcome);
        StrikingBody body;
        body.standOn(c.tile);
        body.impact(sword);
        EXPECT_EQ(mWalker.getCombatState().aiEventFlag, c.walksOn);
        // A hit uses up the reaction's kind, which drops to 0, and ends the pause along with the
        // walk. On the shield both stay, and that is what lets the walker go on later.
        EXPECT_EQ(sword.getCombatState().reactionKind, c.walksOn ? MovementEvent::KindOpportunity : 0);
        EXPECT_EQ(sword.hasFollowUp2(), c.walksOn);
        EXPECT_TRUE(sword.getCombatState().reactionPending) << "the striker's step ends it";

        // The walker's turn again: it goes on only when the blow missed it.
        mWalker.clearCmds();
        // The turn is handed back by hand here, because the enemy's closing step is not run in
        // this test.
        CGC::get()->mCombatTurn.mCurrentCharId = mWalker.getID();
        mWalker.combatAiUpdate();
        // A reserved move command in the queue is the sign that the walk was taken up again.
        EXPECT_EQ(mWalker.findCmd(unitCmd::CodeMove, unitCmd::CategoryMovement, unitCmd::ReservedKey) !=
                      nullptr,
                  c.walksOn);
        sword.setInCombat(false);
        sword.setHP(0);
    }
}

// The player's own character walking in its turn meets a spear: the spear
// strikes out of the walker's turn, and its interrupt that lands still
// sends the walker back to the tile it came from.
TEST_F(CharacterReactions, ThePlayersWalkerStruckByAnInterruptGoesBackThoughItIsNotItsMove)
{
    // The way back has to be found as a path, so the pathfinder needs its map size before the blow
    // lands.
    ASSERT_TRUE(CPathfinder2::get()->init(64, 64));
    CGC* controller = CGC::get();
    CombatTurn& turn = controller->mCombatTurn;
    controller->mInCombat = true;
    turn.mTurnNumber = 1;
    // The order is 1, 2 with the active place at 0, so this is the walker's turn in the full
    // sense. The reaction changes mCurrentCharId to 2 on top of that.
    setInitiativeIds(turn, {1, 2});
    turn.mActiveIndex = 0;
    turn.mCurrentCharId = 1;
    ASSERT_EQ(controller->getControlledChar(), &mWalker);
    CCharacter& spear = enemy(2, {20, 23, 0}, KitSpear);
    spear.setAP(9);
    mWalker.setAP(12);
    walk({{20, 21}, {20, 22}, {21, 22}});
    // A step along the path: the tile it left is free again.
    mWalker.setPos({20, 21, 0}, false);
    mWalker.combatThinkEvents();
    ASSERT_TRUE(spear.hasFollowUp1());
    ASSERT_EQ(turn.mCurrentCharId, 2) << "the spear acts in the walker's turn";

    spear.combatAiUpdate();
    ASSERT_EQ(spear.mAttacksThisTurn.size(), 1u) << "the interrupt is struck";
    AttackObject& blow = *spear.getCurrentAttack();
    blow.setAttackAttemptResult(mWalker.getID(), AttackObject::Hit);
    StrikingBody body;
    body.standOn({20, 23, 0});
    body.impact(spear);

    EXPECT_EQ(spear.getCombatState().reactionKind, 0);
    EXPECT_TRUE(mWalker.isBeingPushed());
    const std::vector<TilePoint>& path = mWalker.getMovePath();
    ASSERT_FALSE(path.empty()) << "the walk back was refused";
    // The walker stepped from (20, 20) to (20, 21) and was struck there, so the path back must end
    // on (20, 20).
    EXPECT_EQ(path.back(), (TilePoint{20, 20}));
    EXPECT_NE(mWalker.findCmd(unitCmd::CodeMove, unitCmd::CategoryMovement, unitCmd::ReservedKey), nullptr);

    // This test filled in the whole turn state of the singleton, so it is emptied again: -1 means
    // that nobody is active and turn 0 that no round is running.
    controller->mInCombat = false;
    turn.mInitiativeOrder.clear();
    turn.mActiveIndex = -1;
    turn.mCurrentCharId = -1;
    turn.mTurnNumber = 0;
    spear.setInCombat(false);
    spear.setHP(0);
    mWalker.clearCmds();
}

TEST_F(CharacterReactions, TheOpportunityChanceIsTheScriptsNumber)
{
    CCharacter& sword = enemy(2, {21, 20, 0}, KitSword);
    struct Case
    {
        const char* body;
        std::int32_t chance;
    };
    // Only a proper number counts as a chance. The text "nan" needs care because C's number
    // parsing accepts it, and converting the result to an integer is undefined in C++; here it
    // gives 0, like a word or no answer.
    const Case cases[] = {
        {"return 37;", 37},
        {"return \"nan\";", 0},
        {"return \"abc\";", 0},
        {"return;", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        Con::evaluateText((std::string("function getOAC() { ") + c.body + " }").c_str());
        EXPECT_EQ(sword.opportunityOdds(mWalker, {20, 20}, true), c.chance);
    }
    // Each roll counts the attacks on the victim for the script to see.
    Con::evaluateText("function getOAC() { $seen = $seen @ $oa_attacker::numAttacksPerformed; return 50; }");
    Con::setVariableText("$seen", "");
    // With false as the last argument the odds are rolled: the forced failure gives 0, the success
    // the script's 50. The count moves on after a failed roll too, so the script sees 0 and then 1
    // and $seen ends as "01".
    sword.mNextOpportunity = {false, true};
    EXPECT_EQ(sword.opportunityOdds(mWalker, {20, 20}, false), 0);
    EXPECT_EQ(sword.opportunityOdds(mWalker, {20, 20}, false), 50);
    EXPECT_STREQ(Con::getVariableText("$seen"), "01");
    Con::setVariableText("$seen", "");
}

TEST_F(CharacterReactions, AnAreaAttackAimsAtTheCharacterOfEachTile)
{
    CCharacter& attacker = fighter(5, {30, 30, 0}, KitSword);
    CCharacter& target = fighter(6, {31, 30, 0}, KitSword);
    CGC::get()->mAttacks[KitBurst].attackType = 2;
    Con::evaluateText("function PenData_() { return \"x7a\"; }");
    AttackObject attack;
    attack.mAttackIndex = KitBurst;
    // The attack starts with a target and a sequence that differ from what the cases set, so a
    // change shows.
    attack.mTarget = &mWalker;
    attack.mMultiPenIndex = 4;
    attacker.setCurrentAttack(&attack);
    struct Case
    {
        std::int32_t index;
        CCharacter* victim;
        std::int32_t sequence;
    };
    // Tiles (0,0), (1,0), (0,1) of the attacker; the hit sequence is the
    // digit at the index of the script's answer.
    const Case cases[] = {{0, &attacker, 4}, {1, &target, 7}, {2, nullptr, 7}, {3, nullptr, 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        attacker.setAreaAttackVictim(c.index);
        EXPECT_EQ(attack.mTarget, c.victim);
        EXPECT_EQ(attack.mMultiPenIndex, c.sequence);
    }
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::setAreaAttackVictim - tile num does not fit."));
    Con::evaluateText("function PenData_() { return \"ab\"; }");
    attacker.setAreaAttackVictim(1);
    EXPECT_EQ(attack.mMultiPenIndex, 0) << "a letter reads as 0";
    // The attack lives on this test's stack, so the attacker must let go of it before the function
    // ends.
    attacker.setCurrentAttack(nullptr);
}
TEST_F(CharacterReactions, AHitSequenceComesOnlyFromAFunctionByName)
{
    CCharacter& attacker = fighter(5, {30, 30, 0}, KitSword);
    fighter(6, {31, 30, 0}, KitSword);
    CGC::get()->mAttacks[KitBurst].attackType = 2;
    AttackObject attack;
    attack.mAttackIndex = KitBurst;
    attacker.setCurrentAttack(&attack);
    // A very long answer is read like a short one: just the character at index 1, a 3, matters out
    // of the 200.
    Con::evaluateText(
        (std::string("function PenData_() { return \"") + std::string(200, '3') + "\"; }").c_str());
    attacker.setAreaAttackVictim(1);
    EXPECT_EQ(attack.mMultiPenIndex, 3);
    Con::evaluateText("function PenData_() { return \"\"; }");
    attacker.setAreaAttackVictim(1);
    EXPECT_EQ(attack.mMultiPenIndex, 3) << "an empty answer changes nothing";
    // An animation name that is no script name calls nothing.
    CGC::get()->mAttacks[KitBurst].animations[String("")] = String("x();quit");
    // None of the answers above gave 5, so finding it unchanged shows that nothing was written.
    attack.mMultiPenIndex = 5;
    attacker.setAreaAttackVictim(1);
    EXPECT_EQ(attack.mMultiPenIndex, 5);
    EXPECT_TRUE(
        mLog.contains("Warning: CCharacter::setAreaAttackVictim - \"PenData_x();quit\" is not a script "
                      "function name."));
    attacker.setCurrentAttack(nullptr);
}

// A dodge answered by a weapon without a counter is skipped without a word.
TEST_F(CharacterReactions, ACounterattackNeedsAFittingAttack)
{
    CCharacter& sword = enemy(2, {21, 20, 0}, KitSword);
    // The name makes the start of a warning predictable, "Sword (2)", so that its absence from the
    // log can be checked.
    sword.setName("Sword");
    sword.setAP(7);
    sword.counterAttack(mWalker);
    EXPECT_EQ(sword.getAP(), 7);
    EXPECT_FALSE(sword.getCombatState().reactionPending);
    EXPECT_FALSE(mLog.contains("Warning: Sword (2) failed to counterattack, the weapon doesn't support "
                               "required attack mode."));
    for (const test::LoggedLine& line : mLog.lines())
        EXPECT_EQ(line.text.find("counter-attacks"), std::string::npos) << line.text;
}

TEST_F(CharacterReactions, AWaitingCharacterKeepsItsPointsForLater)
{
    CCharacter& spear = enemy(2, {20, 23, 0}, KitSpear);
    spear.setAP(8);
    spear.mWaitingTurn = true;
    spear.setFollowUp(MovementEvent::KindInterrupt);
    CGC::get()->mCombatTurn.mTurnNumber = 3;
    spear.getCombatState().actedTurn = 3;
    ASSERT_TRUE(spear.startReaction(mWalker));
    // The 8 points held back for the later turn are saved, and the reaction itself gets only its
    // own 2.
    EXPECT_EQ(spear.mSavedAP, 8);
    EXPECT_EQ(spear.getAP(), 2);
    // The turn number is 3, so an acted turn of 2 no longer matches it and the character counts as
    // not having acted yet.
    EXPECT_EQ(spear.getCombatState().actedTurn, 2) << "its turn start runs again";
    CGC::get()->mCombatTurn.mTurnNumber = 0;
}

// The reaction's attacks cost nothing, as the game's counters and blows at
// a passing enemy do: only its end keeps a reacting fighter from striking
// again each time its queue runs empty.
TEST_F(CharacterReactions, AReactionStrikesOneBlowAndEndsItsStep)
{
    struct Case
    {
        const char* what;
        std::int32_t kind;
        std::uint32_t weapon;
        TilePos tile;
    };
    const Case cases[] = {
        {"counter-attack", 0, KitSword, {21, 20, 0}},
        {"attack of opportunity", MovementEvent::KindOpportunity, KitSword, {21, 20, 0}},
        {"interrupt", MovementEvent::KindInterrupt, KitSpear, {20, 22, 0}},
    };
    std::vector<AttackData>& attacks = CGC::get()->mAttacks;
    // With a cost of 0, points can't stop a second blow, so the test shows that the end of the
    // reaction does.
    for (const std::int32_t reaction : {std::int32_t(KitInterrupt), std::int32_t(KitOpportunity)})
        attacks[reaction].fixedApCost = 0;
    // The sword's counter is its blow at a passing enemy as well.
    const CInvItem sword(KitSword, 1);
    // A tag is a bit position in a 64-bit mask, so the 1 is widened before the shift. Without this
    // bit the sword has no fitting counter, and counterAttack would skip it as in the test above.
    attacks[KitOpportunity].tags |= std::uint64_t(1) << AttackData::weapToCounteratackTag(&sword);
    std::int32_t id = 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CCharacter& reacting = enemy(id++, c.tile, c.weapon);
        reacting.setAP(6);
        // A counter starts by its own call. The other two kinds need their follow-up set first, as
        // that tells startReaction which attack to use.
        if (c.kind == 0)
            reacting.counterAttack(mWalker);
        else
        {
            reacting.setFollowUp(c.kind);
            ASSERT_TRUE(reacting.startReaction(mWalker));
        }
        ASSERT_TRUE(reacting.getCombatState().reactionPending);
        ASSERT_EQ(CGC::get()->mCombatTurn.mCurrentCharId, reacting.getID());

        reacting.combatAiUpdate();
        ASSERT_EQ(reacting.mAttacksThisTurn.size(), 1u) << "the blow is struck";
        EXPECT_GT(reacting.getCmdCount(), 0u);
        EXPECT_TRUE(reacting.getCombatState().reactionPending) << "until its commands are done";

        // Its animation over, the fighter's next step ends the reaction.
        reacting.clearCmds();
        reacting.combatAiUpdate();
        EXPECT_EQ(reacting.getCmdCount(), 0u) << "no second blow";
        EXPECT_FALSE(reacting.getCombatState().reactionPending);
        reacting.setInCombat(false);
        reacting.setHP(0);
    }
}
// When the reaction is over, the turn goes back to the character at the
// order's active place; a party member there is shown in the panels, also
// when the enemy's blow left it in control all along.
TEST_F(CharacterReactions, AReactionsEndHandsTheTurnBackAndShowsTheMemberInControl)
{
    std::vector<AttackData>& attacks = CGC::get()->mAttacks;
    attacks[KitInterrupt].fixedApCost = 0;
    CCharacter& spear = enemy(2, {20, 22, 0}, KitSpear);
    spear.setAP(6);
    CGC* controller = CGC::get();
    test::setInitiativeIds(controller->mCombatTurn, {1, 2});
    controller->mCombatTurn.mActiveIndex = 0;
    ASSERT_EQ(controller->mControlledCharId, 1);
    spear.setFollowUp(MovementEvent::KindInterrupt);
    ASSERT_TRUE(spear.startReaction(mWalker));
    ASSERT_EQ(controller->mCombatTurn.mCurrentCharId, 2);
    spear.combatAiUpdate();
    spear.clearCmds();
    // The log is emptied between the two updates, so an entry found afterwards must come from the
    // end of the reaction and not from its start.
    mWindows.mCalls.clear();
    spear.combatAiUpdate();
    EXPECT_FALSE(spear.getCombatState().reactionPending);
    // The active place never moved from 0, which is id 1 in the order {1, 2}, so the turn goes
    // back there.
    EXPECT_EQ(controller->mCombatTurn.mCurrentCharId, 1) << "the walker goes on";
    EXPECT_EQ(controller->mControlledCharId, 1);
    // The controlled id was 1 all along, so showing the panels can't depend on that id changing.
    // Other window calls may surround this one, hence the search.
    EXPECT_NE(std::find(mWindows.mCalls.begin(), mWindows.mCalls.end(), "interface 1 1"),
              mWindows.mCalls.end())
        << ::testing::PrintToString(mWindows.mCalls);
    spear.setInCombat(false);
    spear.setHP(0);
}
} // namespace reactions_test

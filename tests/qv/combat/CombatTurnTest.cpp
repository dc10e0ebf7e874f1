/*
 * Drives the combat turn order by hand and checks four results: the order of ids, the active
 * index, the characters' own turn values and the calls made to the windows. The tests reach the
 * turn object through the one game controller, so they write its fields directly to set a scene,
 * then call one turn method. A recording window manager keeps the queue strip and interface calls
 * in sequence, and the tests compare that list as a whole. The order for the running turn and the
 * ranking for the next one are separate lists. Script functions supply the initiative, so a test
 * can change the ranking rule without touching the turn code.
 */
#include "qv/combat/combatTurn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../character/characterFixture.h"
#include "combatBody.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/factionSystem.h"
#include "qv/partySystem.h"
#include "support/logCapture.h"
#include "support/turnOrder.h"

namespace
{
/// Records what the turn code asks of the combat queue strip and the HUD.
class TurnWindows : public CWindowManager
{
public:
    void combatQueueUpdateAll() override { mCalls.emplace_back("queueAll"); }
    void combatQueueRemoveChar(std::int32_t id) override
    {
        mCalls.push_back("queueRemove " + std::to_string(id));
    }
    // The after value is kept as a plain number because it is not always a character id: -2 is
    // recorded when nobody ranks ahead of the moved character.
    void combatQueueMoveChar(std::int32_t id, std::int32_t after) override
    {
        mCalls.push_back("queueMove " + std::to_string(id) + " after " + std::to_string(after));
    }
    void updateInterface(bool first, bool second) override
    {
        // std::to_string has no overload for bool, so the flags print as integers and "interface 1
        // 1" means both were true.
        mCalls.push_back("interface " + std::to_string(first) + " " + std::to_string(second));
    }

    // Calls stay in the order they were made and pile up until a test clears them, so a comparison
    // also covers whatever ran since the last clear.
    std::vector<std::string> mCalls;
};

class CombatTurnOrder : public test::CharacterGame
{
protected:
    CombatTurnOrder()
    {
        // Initiative is the sword skill, so each test ranks characters as it likes.
        Con::evaluateText("function getInitiative() { return $calc_initiative::skills[1]; }");
        // Parties 0..7, with 2 and 7 at war, so the fights below go on.
        for (const char* name : {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7"})
            CPartySystem::get()->addParty(name, 0);
        // Enmity is entered once for each direction, so both sides count the other as an enemy.
        CPartySystem::get()->addEnemyParty(7, 2);
        CPartySystem::get()->addEnemyParty(2, 7);
        // Everyone is of the one neutral faction.
        CFactionSystem::get()->startFactionsInit();
        CFactionSystem::get()->addFaction("Folk");
        CFactionSystem::get()->endFactionsInit();
    }
    // This body runs before the members and the base class are torn down, so the controller is
    // still reachable. The script variables and parties are global too and are emptied here so
    // that the next test starts without them.
    ~CombatTurnOrder() override
    {
        Con::evaluateText("deleteVariables(\"$turnTest*\");");
        CGC::get()->mCombatTurn.mInitiativeOrder.clear();
        CPartySystem::get()->setParties({});
    }

    // Puts the character in combat directly, not through addCharacter, so it gets no place in the
    // order and no window call is recorded. A test that needs it in the order must list it with
    // setInitiativeIds or let start() rank it. The party comes before the pc flag here, while
    // add() takes them the other way round.
    CCharacter& fighter(std::int32_t id, std::int32_t party, std::int32_t initiative, bool pc = false)
    {
        CCharacter& character = add(id, pc, party);
        character.setInCombat(true);
        // Skill 1 is the one the fixture's getInitiative returns, so fighter(2, 7, 9) ranks with
        // initiative 9.
        character.getSkillEntry(1)->level = initiative;
        return character;
    }

    CGC& controller() { return *CGC::get(); }
    CombatTurn& turn() { return CGC::get()->mCombatTurn; }
    TurnWindows mWindows;
};

TEST_F(CombatTurnOrder, ANewcomerActsLastWithItsTurnValuesCleared)
{
    fighter(1, 2, 5);
    fighter(2, 7, 5);
    test::setInitiativeIds(controller().mCombatTurn, {1, 2});
    CCharacter& newcomer = add(3, false, 7);
    // The turn values are made dirty first; otherwise the checks for false and 0 would pass even
    // if joining reset nothing.
    newcomer.getCombatState().waitedThisTurn = true;
    newcomer.getCombatState().actedThisTurn = true;
    newcomer.getCombatState().attacksThisTurn = 2;

    turn().addCharacter(newcomer, true);
    EXPECT_TRUE(newcomer.isInCombat());
    EXPECT_EQ(controller().mCombatTurn.getInitiativeIds(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_FALSE(newcomer.getCombatState().waitedThisTurn);
    EXPECT_FALSE(newcomer.getCombatState().actedThisTurn);
    EXPECT_EQ(newcomer.getCombatState().attacksThisTurn, 0);
    // Stops the test on a wrong count, since the lines below index both commands.
    ASSERT_EQ(newcomer.getCmdCount(), 2u);
    EXPECT_EQ(newcomer.getCmd(0).getCode(), 11);
    EXPECT_EQ(newcomer.getCmd(0).getCategory(), unitCmd::CategoryAnimation);
    EXPECT_EQ(newcomer.getCmd(1).getCode(), unitCmd::CodeUpdateBounds);
    EXPECT_EQ(mWindows.mCalls, (std::vector<std::string>{"queueAll"}));

    // Already in combat: nothing changes, not even its turn values.
    newcomer.getCombatState().waitedThisTurn = true;
    // The repeated call must return before the reset: the flag just raised stays up, no third
    // command is queued and the order keeps three entries.
    turn().addCharacter(newcomer, true);
    EXPECT_TRUE(newcomer.getCombatState().waitedThisTurn);
    EXPECT_EQ(newcomer.getCmdCount(), 2u);
    EXPECT_EQ(controller().mCombatTurn.mInitiativeOrder.size(), 3u);

    CCharacter& quiet = add(4, false, 7);
    // With false as the second argument the character still joins at the end, but the strip is not
    // rebuilt. The count of one call below also shows that the repeated add above recorded
    // nothing.
    turn().addCharacter(quiet, false);
    EXPECT_EQ(controller().mCombatTurn.getInitiativeIds(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(mWindows.mCalls.size(), 1u);
}

TEST_F(CombatTurnOrder, MovingToTheEndKeepsTheCurrentCharacter)
{
    struct Case
    {
        // A zero-based index into {1, 2, 3, 4}, so position 1 means that character 2 has the turn.
        std::int32_t position;
        std::int32_t moved;
        std::vector<std::int32_t> order;
        // The index drops by one only when the moved character stood before the current one. With
        // position 2 the current character is 3; moving 1 away gives {2, 3, 4, 1}, and index 1
        // still points at 3. Moving the current character itself leaves the index alone, so {1, 3,
        // 4, 2} hands place 1 to character 3.
        std::int32_t newPosition;
        // True only for a character ahead of the active index; moving the current one does not
        // warn.
        bool warned;
    };
    const Case cases[] = {
        {1, 3, {1, 2, 4, 3}, 1, false}, {1, 2, {1, 3, 4, 2}, 1, false}, {2, 1, {2, 3, 4, 1}, 1, true},
        {0, 4, {1, 2, 3, 4}, 0, false}, {1, 9, {1, 2, 3, 4}, 1, false},
    };
    for (const Case& c : cases)
    {
        test::setInitiativeIds(controller().mCombatTurn, {1, 2, 3, 4});
        controller().mCombatTurn.mActiveIndex = c.position;
        mWindows.mCalls.clear();
        // Created inside the loop so that each case looks at its own log lines.
        test::LogCapture log;
        turn().moveInitiativeToEnd(c.moved);
        EXPECT_EQ(controller().mCombatTurn.getInitiativeIds(), c.order) << c.moved;
        EXPECT_EQ(controller().mCombatTurn.mActiveIndex, c.newPosition) << c.moved;
        EXPECT_EQ(log.contains(ConsoleLogEntry::Warning,
                               "Warning: CombatTurn::moveInitiativeToEnd - a character "
                               "who already had his turn is moved to an end."),
                  c.warned)
            << c.moved;
        // The moved card goes behind the card that was last.
        const std::vector<std::string> moved = {"queueMove " + std::to_string(c.moved) + " after 4"};
        // Character 4 is already last, yet its move is still sent, as "queueMove 4 after 4". Id 9
        // is not in the order, so it causes no call, no warning and no change.
        EXPECT_EQ(mWindows.mCalls, c.moved == 9 ? std::vector<std::string>{} : moved) << c.moved;
    }
}

TEST_F(CombatTurnOrder, AStatChangeRanksTheCharacterAnewForTheNextTurn)
{
    // Initiative follows dexterity here; the stat values show their level.
    Con::evaluateText("function getInitiative() { return $calc_initiative::stats[1]; }");
    CCharacter& slow = fighter(1, 2, 1);
    fighter(2, 7, 1).getStatEntry(CCharacter::StatDex)->base = 6;
    fighter(3, 7, 1).getStatEntry(CCharacter::StatDex)->base = 8;
    test::setInitiativeIds(controller().mCombatTurn, {1, 2, 3});
    // Stat changes are ranked only while this flag is set; the end of the test clears it to show
    // the other side.
    controller().mInCombat = true;
    for (const std::int32_t id : {1, 2, 3})
        findCharacter(id, CCharacterCommon::Alive)->refreshStats();
    // The ranking for the next turn is a list of its own: it is sorted by the refreshes, while the
    // running order was set to {1, 2, 3}.
    EXPECT_EQ(turn().getNextTurnIds(), (std::vector<std::int32_t>{3, 2, 1}));

    struct Case
    {
        // Ranked against 8 for character 3 and 6 for character 2. A 7 falls between them, so the
        // card goes after 3; a 9 leads, so there is no card to follow and -2 is sent; a 2 comes
        // last, after character 2.
        std::int32_t dexterity;
        std::vector<std::int32_t> order;
        const char* moved;
    };
    const Case cases[] = {
        {7, {3, 1, 2}, "queueMove 1 after 3"},
        {9, {1, 3, 2}, "queueMove 1 after -2"},
        {2, {3, 2, 1}, "queueMove 1 after 2"},
    };
    for (const Case& c : cases)
    {
        mWindows.mCalls.clear();
        slow.getStatEntry(CCharacter::StatDex)->base = c.dexterity;
        slow.refreshStats();
        EXPECT_EQ(turn().getNextTurnIds(), c.order) << c.dexterity;
        EXPECT_EQ(mWindows.mCalls, std::vector<std::string>{c.moved}) << c.dexterity;
    }
    // Out of the order, or out of combat, a stat change ranks nobody.
    mWindows.mCalls.clear();
    CCharacter& outsider = add(4, false, 7);
    outsider.refreshStats();
    controller().mInCombat = false;
    // A 9 put character 1 first in the cases above, so an unchanged {3, 2, 1} shows that no
    // ranking took place.
    slow.getStatEntry(CCharacter::StatDex)->base = 9;
    slow.refreshStats();
    EXPECT_EQ(turn().getNextTurnIds(), (std::vector<std::int32_t>{3, 2, 1}));
    EXPECT_TRUE(mWindows.mCalls.empty());
    // The fixture's destructor empties only the running order, so the ranks made here are removed
    // by hand.
    turn().mNextTurnOrder.clear();
}

TEST_F(CombatTurnOrder, TurnsEndAndStartRankedByInitiative)
{
    CCharacter& pc = fighter(1, 2, 4, true);
    CCharacter& enemy = fighter(2, 7, 9);
    add(3, false, 7); // not in combat; its party brings it in
    // Its initiative of 20 would put it first, so its absence from the new order shows that the
    // dead are left out.
    fighter(4, 7, 20).setHP(0);
    // Ties with character 2 at 9 and is missing from the order set below, so it can only enter the
    // new turn through start().
    fighter(5, 2, 9);
    pc.getCombatState().waitedThisTurn = true;
    enemy.getCombatState().actedThisTurn = true;
    test::setInitiativeIds(controller().mCombatTurn, {1, 2});
    controller().mCombatTurn.mActiveIndex = 1;
    controller().mCombatTurn.mTurnNumber = 3;
    controller().mControlledCharId = 1;

    Con::evaluateText("function onEndTurn(%turn) { $turnTestEnded = %turn; }");
    // Ends the turn without starting another: the order is emptied, the index becomes -1 and the
    // script hook gets the number of the turn that ended, 3. The number goes up to 4 only in
    // start().
    turn().endTurn();
    EXPECT_TRUE(controller().mCombatTurn.mInitiativeOrder.empty());
    EXPECT_EQ(controller().mCombatTurn.mActiveIndex, -1);
    EXPECT_EQ(std::string(Con::getVariableText("$turnTestEnded")), "3");

    const std::uint32_t inputUpdates = controller().mInputStateUpdates;
    test::LogCapture log;
    turn().start();
    EXPECT_EQ(controller().mCombatTurn.mTurnNumber, 4);
    // Ties keep the order of the character list; 3 came in with its party.
    EXPECT_EQ(controller().mCombatTurn.getInitiativeIds(), (std::vector<std::int32_t>{2, 5, 1, 3}));
    EXPECT_EQ(controller().mCombatTurn.mActiveIndex, 0);
    EXPECT_EQ(controller().mControlledCharId, 1) << "the enemy acts first; control stays";
    EXPECT_FALSE(pc.getCombatState().waitedThisTurn);
    EXPECT_FALSE(enemy.getCombatState().actedThisTurn);
    // Once for the new current character, once for the new turn.
    EXPECT_EQ(controller().mInputStateUpdates, inputUpdates + 2);
    // The list was not cleared after endTurn(), so this also shows that ending the turn made no
    // window call.
    EXPECT_EQ(mWindows.mCalls, (std::vector<std::string>{"interface 1 1", "queueAll"}));
    std::vector<std::string> lines;
    for (const auto& line : log.lines())
        lines.push_back(line.text);
    // Compares every captured line, so any further message logged by start() breaks this check.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Test: CombatTurn::start - combat turn #4 has started, because:",
                                        "Test:  (1) has an enemy  (2).", "Test:  (1) has an enemy  (3).",
                                        "Test: 2", "Test: 5", "Test: 1", "Test: 3"}));

    // Passing the turn on reaches the party member, who takes control; the
    // strip is rebuilt to lead with it.
    mWindows.mCalls.clear();
    // With false the character who had the turn is not ranked for the next one, so no queueMove is
    // recorded. The index goes from 0 to 1, which is character 5 of the player's party.
    EXPECT_TRUE(controller().nextCombatChar(false));
    EXPECT_EQ(controller().mCombatTurn.mActiveIndex, 1);
    EXPECT_EQ(controller().mControlledCharId, 5);
    EXPECT_EQ(mWindows.mCalls, (std::vector<std::string>{"interface 1 1", "queueAll"}));
}

TEST_F(CombatTurnOrder, PassingTheTurnSkipsTheDeadAndStopsAtTheEnd)
{
    fighter(1, 2, 5, true);
    CCharacter& second = fighter(2, 7, 5);
    fighter(3, 7, 5);
    test::setInitiativeIds(controller().mCombatTurn, {1, 2, 3});
    controller().mCombatTurn.mActiveIndex = 0;
    // Set together with the index, since the turn code must know whose turn is ending in order to
    // rank that character or drop its card.
    controller().mCombatTurn.mCurrentCharId = 1;
    second.setHP(0);

    EXPECT_TRUE(controller().nextCombatChar(true));
    EXPECT_EQ(controller().mCombatTurn.mActiveIndex, 2) << "the dead one is skipped";
    EXPECT_EQ(mWindows.mCalls, (std::vector<std::string>{"queueMove 1 after -2", "queueAll"}))
        << "the previous character is alive: its card goes where it ranks";
    // The entry pairs the id with its initiative, here character 1 with its skill level of 5.
    EXPECT_EQ(turn().mNextTurnOrder, (std::vector<InitiativeEntry>{{1, 5}})) << "ranked for the next turn";
    // Character 3 holds the last place, so there is nobody to pass to: the call returns false and
    // the index stays at 2.
    EXPECT_FALSE(controller().nextCombatChar(true));
    EXPECT_EQ(controller().mCombatTurn.mActiveIndex, 2);

    // A dead previous character leaves the queue strip when re-ranking.
    mWindows.mCalls.clear();
    controller().mCombatTurn.mActiveIndex = 1;
    controller().mCombatTurn.mCurrentCharId = 2;
    test::setInitiativeIds(controller().mCombatTurn, {1, 2, 3});
    EXPECT_TRUE(controller().nextCombatChar(true));
    EXPECT_EQ(controller().mCombatTurn.mCurrentCharId, 3);
    EXPECT_EQ(mWindows.mCalls, (std::vector<std::string>{"queueRemove 2", "queueAll"}));

    // An empty order is a valid state between turns; passing the turn then returns false and
    // leaves the index at -1.
    controller().mCombatTurn.mInitiativeOrder.clear();
    controller().mCombatTurn.mActiveIndex = -1;
    EXPECT_FALSE(controller().nextCombatChar(false));
    EXPECT_EQ(controller().mCombatTurn.mActiveIndex, -1);
}
} // namespace

namespace combat_turn_allies
{
// The body the player sees follows the fight: a joining fighter puts away
// what it carries, and leaving the fight takes off a net that still holds.
TEST_F(CombatTurnOrder, TheBodyPutsAwayItsTorchAndLosesItsNetWithTheFight)
{
    test::CombatBody bodies(300, 301);
    CCharacter& fighter = add(5);
    fighter.getSkillEntry(1)->level = 3;
    RTSUnit& body = bodies.dress(fighter);
    body.mCarriedObjectName = "torch";
    body.updateModel(false);
    // Proves the torch was visible beforehand, without which the later check that it is gone would
    // mean nothing.
    ASSERT_TRUE(test::CombatBody::shows(body, "i_torch"));

    // No updateModel call follows, so joining the fight must refresh the body itself.
    CGC::get()->mCombatTurn.addCharacter(fighter, false);
    EXPECT_FALSE(test::CombatBody::shows(body, "i_torch")) << "put away for the fight";

    fighter.getCombatState().nettedTurns = 2;
    // Writing the turn count alone does not redraw the body, so the net needs this update to
    // appear; removeCharacter has to do both, clear the count and refresh the model.
    body.updateModel(false);
    ASSERT_TRUE(test::CombatBody::shows(body, "v_net"));
    CombatTurn::removeCharacter(fighter);
    EXPECT_EQ(fighter.getCombatState().nettedTurns, 0);
    EXPECT_FALSE(test::CombatBody::shows(body, "v_net")) << "the net is gone from the body too";
}

// Adds nothing to the fixture; it gives the test below a suite name of its own with the same
// setup.
class CombatTurnAllies : public CombatTurnOrder
{
};

TEST_F(CombatTurnAllies, FriendsWithinTenTilesJoinTheNewcomer)
{
    struct Case
    {
        // The newcomer stands at the origin and the limit is a straight-line distance that
        // includes 10. Tile (6, 8) is exactly 10 away and joins, while (10, 1) is just over and
        // stays out.
        TilePos friendTile;
        std::int32_t attitude;
        // How the bystander regards the newcomer's target. A 3 makes it the target's friend as
        // well and keeps it out; -3 does not hold it back.
        std::int32_t targetAttitude;
        bool joins;
    };
    // Attitude 3 makes a friend (relation 1); 8 an ally (2), who stays out
    // unless of the same party; a friend of the newcomer's target stays out.
    const Case cases[] = {
        {{10, 0, 0}, 3, 0, true}, {{10, 1, 0}, 3, 0, false}, {{0, 10, 0}, 3, 0, true},
        {{6, 8, 0}, 3, 0, true},  {{2, 2, 0}, 8, 0, false},  {{2, 2, 0}, 3, 3, false},
        {{2, 2, 0}, 3, -3, true}, {{2, 2, 0}, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        // Each case adds ids 1 to 3 afresh, so the characters and the order that named them are
        // dropped first.
        controller().mCharacters.clear();
        controller().mCombatTurn.mInitiativeOrder.clear();
        CCharacter& newcomer = add(1, false, -1);
        newcomer.setPos({0, 0, 0}, false);
        CCharacter& target = add(3, false, -1);
        target.setPos({30, 30, 0}, false);
        newcomer.setCombatTarget(3);
        // No real party is given, so the same-party exception for allies cannot decide a case and
        // the attitudes alone count.
        CCharacter& bystander = add(2, false, -1);
        bystander.setPos(c.friendTile, false);
        bystander.setAttitude(1, c.attitude);
        bystander.setAttitude(3, c.targetAttitude);
        turn().addCharacter(newcomer, false);
        EXPECT_EQ(bystander.isInCombat(), c.joins)
            << c.friendTile.x << "," << c.friendTile.y << " " << c.attitude;
        EXPECT_FALSE(target.isInCombat());
        for (CCharacter* character : {&newcomer, &target, &bystander})
            character->setInCombat(false);
    }
}
} // namespace combat_turn_allies

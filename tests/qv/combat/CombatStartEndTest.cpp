// Starting and ending a fight, the first turn's order, and who keeps the
// fight going.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../character/characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/gameMap.h"
#include "qv/combat/combatSettings.h"
#include "qv/combat/combatTurn.h"
#include "qv/partySystem.h"
#include "support/logCapture.h"

namespace
{
// Fixture with two parties that are enemies of each other and characters whose initiative a test
// picks directly. The fight's state lives in the CGC and CPartySystem singletons, not in the
// fixture, so the destructor has to put back each value a test may leave changed.
class CombatStartEnd : public test::CharacterGame
{
protected:
    CombatStartEnd()
    {
        // Initiative is taken straight from the level of skill 1, the level that member() sets.
        // The number a test passes is therefore the one that ranks the character.
        Con::evaluateText("function getInitiative() { return $calc_initiative::skills[1]; }");
        mHeroes = CPartySystem::get()->addParty("Heroes", 0);
        mBandits = CPartySystem::get()->addParty("Bandits", 0);
        // Enmity is entered once in each direction, so either party counts the other as its enemy.
        CPartySystem::get()->addEnemyParty(mBandits, mHeroes);
        CPartySystem::get()->addEnemyParty(mHeroes, mBandits);
    }
    ~CombatStartEnd() override
    {
        Con::evaluateText("deleteVariables(\"$startEndTest*\");");
        // Script functions outlive the test that defines them. Empty bodies stop the recording
        // callbacks of one test from running in the next.
        for (const char* name : {"onAnyStartCombat", "onStartCombat", "onAnyEndCombat", "onEndCombat"})
            Con::evaluateFormatted("function %s() {}", name);
        CGC& c = controller();
        c.mInCombat = false;
        c.mCombatPlacement = false;
        c.mCombatTurn.mInitiativeOrder.clear();
        c.mCombatTurn.mActiveIndex = -1;
        c.mCombatTurn.mTurnNumber = 0;
        c.mCombatStarterId = -1;
        c.mControlledCharId = -1;
        c.mPreferredControlledCharId = -1;
        c.mCombatSettingsName = String();
        c.mIronMan = false;
        c.mIronManFailed = false;
        c.mCharacterMarkersMode = 2;
        c.mQueueMarkersMode = 1;
        CPartySystem::get()->setParties({});
    }

    // Adds the character to the game and to its party, then sets the skill level that
    // getInitiative returns, so the level must be in place before a turn sorts its order.
    CCharacter& member(std::int32_t id, std::int32_t party, std::int32_t initiative, bool pc = false)
    {
        CCharacter& character = add(id, pc, party);
        CPartySystem::get()->addMemberToParty(id, party, 0);
        character.getSkillEntry(1)->level = initiative;
        return character;
    }

    static CGC& controller() { return *CGC::get(); }
    static std::string var(const char* name) { return Con::getVariableText(name); }

    std::int32_t mHeroes = -1;
    std::int32_t mBandits = -1;
};

TEST_F(CombatStartEnd, TheInitiatorOpensAndTiesKeepListOrder)
{
    member(1, mHeroes, 5, true).setInCombat(true);
    member(2, mBandits, 5).setInCombat(true);
    member(3, mBandits, 5);
    member(4, mBandits, 8);
    controller().mControlledCharId = 1;

    // The turn itself: the start of a fight would reset who is in it.
    controller().mCombatStarterId = 3;
    controller().mCombatTurn.start();
    // 4 ranks above all; 3 started the fight so leads the equal fives,
    // then the list order. 4 came in with 3's party.
    EXPECT_EQ(controller().mCombatTurn.getInitiativeIds(), (std::vector<std::int32_t>{4, 3, 1, 2}));
    EXPECT_EQ(controller().mCombatTurn.mActiveIndex, 0);
    EXPECT_EQ(controller().mCombatTurn.mTurnNumber, 1);
    EXPECT_EQ(controller().mCombatStarterId, 3);

    // Someone joining mid-turn acts after everyone listed.
    CCharacter& late = add(9, false, -1);
    // 50 is higher than any listed initiative, yet the newcomer goes last: joining appends to the
    // running turn's order and does not sort it again.
    late.getSkillEntry(1)->level = 50;
    controller().mCombatTurn.addCharacter(late, false);
    EXPECT_EQ(controller().mCombatTurn.mInitiativeOrder.back().charId, 9);
}

TEST_F(CombatStartEnd, MissingOrNonNumericInitiativeCountsZero)
{
    // The first body returns text that is not a number and the second returns nothing; both must
    // count as 0.
    for (const char* body : {"return \"abc\";", ""})
    {
        Con::evaluateFormatted("function getInitiative() { %s }", body);
        CCharacter& one = add(20, false, -1);
        EXPECT_EQ(one.calcInitiative(0), 0) << body;
        // Clearing the list lets the next round add a character with id 20 again.
        controller().mCharacters.clear();
    }
}

TEST_F(CombatStartEnd, ALoneCombatantStillGetsItsFirstTurn)
{
    CCharacter& pc = member(1, mHeroes, 5, true);
    controller().mControlledCharId = 1;
    test::LogCapture log;
    controller().startCombat(1, false, "");
    EXPECT_TRUE(controller().mInCombat);
    EXPECT_TRUE(pc.isInCombat());
    EXPECT_TRUE(log.contains("Test: CombatTurn::start - combat turn #1 has started, because:"));
    // With no enemy about, the fight already counts as over during turn 1, but that is acted on
    // only when a later turn starts. The end and start below open turn 2, which closes the fight.
    EXPECT_TRUE(controller().mCombatTurn.isCombatOver(false));

    // From the second turn on a fight without enemies ends itself.
    controller().mCombatTurn.endTurn();
    controller().mCombatTurn.start();
    EXPECT_FALSE(controller().mInCombat);
    EXPECT_FALSE(pc.isInCombat());
}

TEST_F(CombatStartEnd, EnemiesKeepTheFightGoingAndAreLogged)
{
    member(1, mHeroes, 5, true);
    CCharacter& bandit = member(2, mBandits, 3);
    controller().mControlledCharId = 1;
    controller().startCombat(1, false, "");
    // The start brings in only the starter's own party, so the bandit is added by hand. Without
    // it, turn 2 would find no enemy and end the fight, as it does for a lone combatant.
    controller().mCombatTurn.addCharacter(bandit, false);
    EXPECT_FALSE(controller().mCombatTurn.isCombatOver(false));
    test::LogCapture log;
    controller().mCombatTurn.endTurn();
    controller().mCombatTurn.start();
    EXPECT_TRUE(controller().mInCombat);
    EXPECT_EQ(controller().mCombatTurn.mTurnNumber, 2);
    EXPECT_TRUE(log.contains("Test:  (1) has an enemy  (2)."));
}

TEST_F(CombatStartEnd, PartyMembersArePulledIn)
{
    member(1, mHeroes, 5, true);
    member(2, mHeroes, 4);
    CCharacter& bandit = member(3, mBandits, 3);
    CCharacter& stranger = add(4, false, -1);
    controller().mControlledCharId = 1;
    controller().startCombat(1, false, "");
    // The starter's party joins, while enemies and characters without a party stay out until
    // something adds them.
    EXPECT_EQ(controller().mCombatTurn.getInitiativeIds(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_FALSE(bandit.isInCombat());
    EXPECT_FALSE(stranger.isInCombat());

    // A bandit joining brings its whole party along.
    member(5, mBandits, 9);
    // Passing true brings the rest of the bandit's party too. Character 5 has the highest
    // initiative, 9, but still follows 3, because those who join a running turn are appended.
    controller().mCombatTurn.addCharacter(bandit, true);
    EXPECT_EQ(controller().mCombatTurn.getInitiativeIds(), (std::vector<std::int32_t>{1, 2, 3, 5}));
}

TEST_F(CombatStartEnd, StartingTwiceOrWithoutALivingPlayerChangesNothing)
{
    CCharacter& pc = member(1, mHeroes, 5, true);
    member(2, mBandits, 3);
    controller().mControlledCharId = 1;

    // The controlled character is dead, so the start must be refused outright.
    pc.setHP(0);
    controller().startCombat(1, false, "");
    EXPECT_FALSE(controller().mInCombat);
    pc.setHP(10);

    controller().startCombat(1, false, "");
    // 7 is a marker value: a second start that refilled action points would overwrite it.
    pc.setAP(7);
    const std::vector<std::int32_t> order = controller().mCombatTurn.getInitiativeIds();
    // Each argument differs from the first start, so a new starter or an autosave slipping through
    // would show in the checks below.
    controller().startCombat(2, true, "Other");
    EXPECT_EQ(controller().mCombatTurn.getInitiativeIds(), order);
    EXPECT_EQ(controller().mCombatStarterId, 1);
    EXPECT_EQ(pc.getAP(), 7);
    EXPECT_TRUE(controller().getDeferredCommands().empty());
}

TEST_F(CombatStartEnd, TheAutosaveStatementQuotesTheAreaAndIronmanSkipsIt)
{
    struct Case
    {
        bool ironMan;
        bool ironManFailed;
        const char* area;
        std::vector<std::string> statements;
    };
    // A quote inside the area name must be escaped, or it would end the string early when the
    // statement is run. Ironman alone suppresses the statement, but ironman already failed behaves
    // like an ordinary game.
    const Case cases[] = {
        {false, false, "CS_Arena", {"dlgStartCombat(1, false, \"CS_Arena\");"}},
        {false, false, "a\"b, c d", {"dlgStartCombat(1, false, \"a\\\"b, c d\");"}},
        {true, true, "CS_Arena", {"dlgStartCombat(1, false, \"CS_Arena\");"}},
        {true, false, "CS_Arena", {}},
    };
    member(1, mHeroes, 5, true);
    for (const Case& c : cases)
    {
        controller().mIronMan = c.ironMan;
        controller().mIronManFailed = c.ironManFailed;
        // Deferred statements pile up from row to row, so only those added after this point belong
        // to the current one.
        const std::size_t before = controller().getDeferredCommands().size();
        controller().startCombat(1, true, c.area);
        std::vector<std::string> statements;
        for (std::size_t i = before; i < controller().getDeferredCommands().size(); ++i)
            statements.emplace_back(controller().getDeferredCommands()[i].c_str());
        EXPECT_EQ(statements, c.statements) << c.area << c.ironMan;
        EXPECT_EQ(std::string(controller().mCombatSettingsName.c_str()), c.area);
        // While placement is on, endCombat ends just the placement and keeps the fight. Clearing
        // the flag first makes it end the fight, without which the next row's startCombat would do
        // nothing.
        controller().mCombatPlacement = false;
        controller().endCombat();
    }
}

TEST_F(CombatStartEnd, CallbacksComeInOrderAndControlReturnsToThePreferred)
{
    CCharacter& pc = member(1, mHeroes, 5, true);
    member(2, mHeroes, 9);
    member(3, mBandits, 1);
    controller().mControlledCharId = 1;
    // Each callback appends its own name to one variable, so a single string records which ran, in
    // what order and how often.
    for (const char* name : {"onAnyStartCombat", "onStartCombat", "onAnyEndCombat", "onEndCombat"})
        Con::evaluateFormatted("function %s() { $startEndTest = $startEndTest @ \"%s \"; }", name, name);

    controller().startCombat(1, false, "");
    EXPECT_EQ(controller().mPreferredControlledCharId, 1);
    EXPECT_EQ(controller().mControlledCharId, 2) << "the faster party member acts first";
    // Three netted turns are still pending when the fight ends, and each must be played out with
    // its own log line, hence the count of 3 below.
    pc.getCombatState().nettedTurns = 3;
    test::LogCapture log;
    controller().endCombat();
    EXPECT_FALSE(controller().mInCombat);
    EXPECT_EQ(controller().mControlledCharId, 1);
    EXPECT_EQ(controller().mCombatStarterId, -1);
    EXPECT_TRUE(controller().mCombatTurn.mInitiativeOrder.empty());
    EXPECT_EQ(var("$startEndTest"), "onAnyStartCombat onStartCombat onAnyEndCombat onEndCombat ");
    EXPECT_FALSE(pc.isInCombat());
    EXPECT_EQ(pc.getAP(), pc.getMaxAP());
    std::size_t netted = 0;
    for (const auto& line : log.lines())
        netted += line.text == "Test:  (1) is netted.";
    EXPECT_EQ(netted, 3u);

    // Ending again does nothing.
    controller().endCombat();
    EXPECT_EQ(var("$startEndTest"), "onAnyStartCombat onStartCombat onAnyEndCombat onEndCombat ");
}

TEST_F(CombatStartEnd, EndingThePlacementKeepsTheFight)
{
    member(1, mHeroes, 5, true);
    CCharacter& bandit = member(2, mBandits, 9);
    controller().mControlledCharId = 1;
    controller().startCombat(1, false, "CS_Arena");
    controller().mCombatTurn.addCharacter(bandit, false);
    // The order is 1 then 2, so index 1 makes the bandit the active character. Control must move
    // to it once the placement ends, although character 1 was controlled until then.
    controller().mCombatTurn.mActiveIndex = 1;
    controller().mCombatPlacement = true;
    controller().endCombat();
    EXPECT_TRUE(controller().mInCombat);
    EXPECT_FALSE(controller().mCombatPlacement);
    EXPECT_TRUE(controller().mCombatSettingsName.isEmpty());
    EXPECT_EQ(controller().mControlledCharId, 2) << "the active character";
}

TEST_F(CombatStartEnd, TheAreaTakesThePartyToItsNearestFreeTiles)
{
    gGameMap->setGridSize(16, 16, 1);
    gGameMap->fillPassable(0, true);
    gGameMap->setTilePassable(2, 0, 0, false);
    CCharacter& pc = member(1, mHeroes, 5, true);
    pc.setPos({0, 0, 0}, false);
    CCharacter& onTile = member(2, mHeroes, 5);
    onTile.setPos({9, 9, 0}, false);
    CCharacter& far = member(3, mHeroes, 5);
    far.setPos({15, 15, 0}, false);
    CCharacter& locked = member(4, mBandits, 5);
    locked.setPos({1, 12, 0}, false);

    // This area is never placed in the game, so its lock text is parsed by an explicit call below.
    CombatSettings area;
    // (2, 0) is blocked and (40, 0) off the map; (0, 3) and (3, 0) tie for
    // the player character, and the first listed wins.
    ASSERT_TRUE(area.addTiles({{2, 0, 0}, {40, 0, 0}, {0, 3, 0}, {3, 0, 0}, {9, 9, 0}, {12, 12, 0}}));
    area.setDataField(StringTable::get().insert("tileLockedChars"), nullptr,
                      "4=(6,7,0);9=(1,1,0);4=(70,1,0)");
    area.parseTileLocks();
    // Parsing keeps all three locks, including the one off the map and the one for character 9,
    // who does not exist here. Tiles are checked against the map only when characters are placed.
    ASSERT_EQ(area.getTileLocks().size(), 3u);

    test::LogCapture log;
    controller().placeInCombatArea(area);
    EXPECT_TRUE(controller().mCombatPlacement);
    EXPECT_TRUE(area.isCombatActive());
    // (0, 3) and (3, 0) are both three tiles from (0, 0). The second character already stands on
    // an area tile and keeps it, which leaves (12, 12) as the nearest free one for the third at
    // (15, 15).
    EXPECT_EQ(pc.getGridPos(), (TilePos{0, 3, 0}));
    EXPECT_EQ(onTile.getGridPos(), (TilePos{9, 9, 0}));
    EXPECT_EQ(far.getGridPos(), (TilePos{12, 12, 0}));
    EXPECT_EQ(locked.getGridPos(), (TilePos{6, 7, 0})) << "the lock off the map is passed over";
    EXPECT_TRUE(log.contains("Test:  has found a CS tile to move to: 0 3"));
    EXPECT_TRUE(
        log.contains("Warning: CGC::startCombat - the area tile 40 0 0 lies off the map and is skipped."));
    EXPECT_TRUE(
        log.contains("Warning: CGC::startCombat - the lock tile 70 1 0 lies off the map and is skipped."));

    // Without a free tile on the map nobody moves.
    CombatSettings blocked;
    // One tile is impassable and the other has a negative coordinate, so neither can be used.
    ASSERT_TRUE(blocked.addTiles({{2, 0, 0}, {-1, 4, 0}}));
    pc.setPos({5, 5, 0}, false);
    controller().placeInCombatArea(blocked);
    EXPECT_EQ(pc.getGridPos(), (TilePos{5, 5, 0}));
    EXPECT_TRUE(log.contains("Test:  has NOT found a CS tile to move to"));
    controller().setPlacementMode(false);
    EXPECT_FALSE(controller().mCombatPlacement);
}

TEST_F(CombatStartEnd, ControlReturnsWithoutTheFollowingPartySwappingTiles)
{
    gGameMap->Create(16, 16, 1);
    gGameMap->fillPassable(0, true);
    CCharacter& pc = member(1, mHeroes, 5, true);
    CCharacter& fast = member(2, mHeroes, 9);
    member(3, mBandits, 1);
    pc.setPos({2, 2, 0}, false);
    fast.setPos({4, 4, 0}, false);
    controller().mControlledCharId = 1;
    controller().mPartyFollowMode = true;
    controller().startCombat(1, false, "");
    // The test depends on control having moved to the faster character. Otherwise endCombat would
    // have no control to hand back and the tile checks would prove nothing.
    ASSERT_EQ(controller().mControlledCharId, 2);

    controller().endCombat();
    EXPECT_EQ(controller().mControlledCharId, 1);
    EXPECT_EQ(pc.getGridPos(), (TilePos{2, 2, 0}));
    EXPECT_EQ(fast.getGridPos(), (TilePos{4, 4, 0}));
    // The suppression must be lifted again when the fight has ended, or the ordinary swap tested
    // next would not happen.
    EXPECT_FALSE(CGC::smSuppressPartySwap);

    // Out of combat the same change of control swaps them.
    controller().setControlledChar(2);
    EXPECT_EQ(pc.getGridPos(), (TilePos{4, 4, 0}));
    controller().mPartyFollowMode = false;
}
} // namespace

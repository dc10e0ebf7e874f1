// The combat turn as the game plays it: characters whose units are ghosted
// over a local game connection pair, the game's initiative formula as a
// script, and fights started and joined through the controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/factionSystem.h"
#include "qv/partySystem.h"
#include "qv/units/unitGame.h"
#include "support/logCapture.h"

namespace combat_turn_pair_test
{
/// Initiative is the sword skill. The heroes (with the player character 1)
/// and the bandits are at war; everyone is of the one faction.
class CombatTurnPair : public test::UnitGame
{
protected:
    CombatTurnPair() : UnitGame("combatturnpair", "TurnPairBody", test::unitShapeBytes("obj_", {}))
    {
        Con::evaluateText("function getInitiative() { return $calc_initiative::skills[1]; }");
        CFactionSystem::get()->startFactionsInit();
        CFactionSystem::get()->addFaction("Folk");
        CFactionSystem::get()->endFactionsInit();
        mHeroes = CPartySystem::get()->addParty("Heroes", 0);
        mBandits = CPartySystem::get()->addParty("Bandits", 0);
        CPartySystem::get()->addEnemyParty(mBandits, mHeroes);
        CPartySystem::get()->addEnemyParty(mHeroes, mBandits);
    }

    /// A character of the party (-1 none) with the initiative on the tile,
    /// its unit spawned and ghosted to the client.
    CCharacter& fighter(std::int32_t id, std::int32_t party, std::int32_t initiative, const TilePos& tile)
    {
        CCharacter& made = character(id, tile);
        made.setPartyID(party);
        if (party != -1)
            CPartySystem::get()->addMemberToParty(id, party, 0);
        made.getSkillEntry(1)->level = initiative;
        RTSUnit* server = nullptr;
        RTSUnit* ghost = nullptr;
        mBodies.spawnOverPair(mPair, made, server, ghost);
        EXPECT_NE(ghost, nullptr) << id;
        return made;
    }

    CGC& controller() { return *CGC::get(); }
    std::vector<std::int32_t> order() { return controller().mCombatTurn.getInitiativeIds(); }

    test::GamePair mPair;
    std::int32_t mHeroes = -1;
    std::int32_t mBandits = -1;
};

TEST_F(CombatTurnPair, TheInitiatorOpensTiesKeepListOrderAndJoinersActLast)
{
    ASSERT_NE(mData, nullptr);
    ASSERT_TRUE(mPair.connect());
    CCharacter& pc = fighter(1, mHeroes, 5, {10, 10, 0});
    pc.setPC(true);
    fighter(2, mBandits, 5, {12, 10, 0});
    fighter(3, mBandits, 5, {13, 10, 0});
    fighter(4, mHeroes, 9, {10, 12, 0});
    controller().mControlledCharId = 1;

    test::LogCapture log;
    controller().startCombat(3, false, String());
    // 4 ranks highest; the initiator leads the equal fives and brings its
    // party member 2 in before the list is walked.
    EXPECT_EQ(order(), (std::vector<std::int32_t>{4, 3, 2, 1}));
    EXPECT_EQ(controller().mCombatTurn.mCurrentCharId, 4);
    EXPECT_EQ(controller().mControlledCharId, 4) << "the party member whose turn it is takes control";
    EXPECT_TRUE(log.contains("Test: CombatTurn::start - combat turn #1 has started, because:"));

    // A latecomer acts after everyone of this turn, then takes its rank.
    CCharacter& late = fighter(5, mBandits, 50, {14, 10, 0});
    controller().mCombatTurn.addCharacter(late, true);
    EXPECT_EQ(order(), (std::vector<std::int32_t>{4, 3, 2, 1, 5}));
    // From the second turn on equal initiatives follow the character list.
    controller().restartCombatTurn();
    EXPECT_EQ(order(), (std::vector<std::int32_t>{5, 4, 1, 2, 3}));
    EXPECT_EQ(controller().mCombatTurn.mTurnNumber, 2);
    mPair.step(2);
    controller().endCombat();
    EXPECT_EQ(controller().mControlledCharId, 1) << "control returns to the one who had it";
}

TEST_F(CombatTurnPair, FriendsWithinTenTilesComeAndALoneFighterStillGetsItsTurn)
{
    ASSERT_NE(mData, nullptr);
    ASSERT_TRUE(mPair.connect());
    CCharacter& pc = fighter(1, -1, 5, {0, 0, 0});
    pc.setPC(true);
    controller().mControlledCharId = 1;
    CCharacter& near = fighter(2, -1, 5, {10, 0, 0});
    CCharacter& far = fighter(3, -1, 5, {10, 1, 0});
    near.setAttitude(1, 3);
    far.setAttitude(1, 3);

    test::LogCapture log;
    controller().startCombat(1, false, String());
    EXPECT_TRUE(near.isInCombat());
    EXPECT_FALSE(far.isInCombat());
    EXPECT_EQ(order(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(log.contains("Test: CombatTurn::start - combat turn #1 has started, because:"));
    EXPECT_TRUE(controller().mCombatTurn.isCombatOver(false)) << "nobody has an enemy";
    controller().endCombat();
    EXPECT_FALSE(near.isInCombat());
}
TEST_F(CombatTurnPair, ADeadCharacterPassesTheTurnOnlyWhenItWasActing)
{
    ASSERT_NE(mData, nullptr);
    ASSERT_TRUE(mPair.connect());
    CCharacter& pc = fighter(1, mHeroes, 9, {10, 10, 0});
    pc.setPC(true);
    CCharacter& friendly = fighter(4, mHeroes, 7, {10, 12, 0});
    CCharacter& reacting = fighter(2, mBandits, 5, {12, 10, 0});
    fighter(3, mBandits, 1, {13, 10, 0});
    controller().mControlledCharId = 1;
    controller().startCombat(2, false, String());
    ASSERT_EQ(order(), (std::vector<std::int32_t>{1, 4, 2, 3}));
    Con::setVariableText("Qel::GameRunning", "1");
    controller().aiDisabled = true;

    // A bandit's reaction runs during the player character's turn when the
    // player character falls: the reaction goes on.
    controller().mCombatTurn.mCurrentCharId = 2;
    pc.setHP(0);
    mPair.step(2);
    EXPECT_EQ(controller().mCombatTurn.mActiveIndex, 0);
    EXPECT_EQ(controller().mCombatTurn.mCurrentCharId, 2);

    // The reacting bandit falls: the turn goes to the next living one.
    reacting.setHP(0);
    mPair.step(2);
    EXPECT_EQ(controller().mCombatTurn.mActiveIndex, 1);
    EXPECT_EQ(controller().mCombatTurn.mCurrentCharId, friendly.getID());

    controller().aiDisabled = false;
    Con::setVariableText("Qel::GameRunning", "");
    controller().endCombat();
}
TEST_F(CombatTurnPair, TheActiveFightersClientUnitShowsItsMarkerUntilTheFightEnds)
{
    ASSERT_NE(mData, nullptr);
    test::defineReadyBodies(mFolder);
    ASSERT_TRUE(mPair.connect());
    CCharacter& pc = fighter(1, mHeroes, 9, {10, 10, 0});
    pc.setPC(true);
    CCharacter& friendly = fighter(4, mHeroes, 7, {10, 12, 0});
    CCharacter& bandit = fighter(2, mBandits, 5, {12, 10, 0});
    controller().mControlledCharId = 1;
    mPair.step(2);
    const std::vector<CCharacter*> fighters = {&pc, &friendly, &bandit};
    for (CCharacter* each : fighters)
    {
        RTSUnit* client = each->getClientUnit(false);
        ASSERT_NE(client, nullptr) << each->getID();
        ASSERT_TRUE(client->hasCombatMarkerShape()) << each->getID();
    }
    // The kind each client unit shows where its marker's ghost draws, "-"
    // where it does not.
    const auto shown = [&fighters]
    {
        std::string kinds;
        for (CCharacter* each : fighters)
        {
            const RTSUnit* client = each->getClientUnit(false);
            const auto* ghost = dynamic_cast<SceneObject*>(client->getCombatMarkerObject()->getClientObject());
            kinds += kinds.empty() ? "" : " ";
            kinds += ghost->isRenderEnabled() ? std::to_string(client->mCombatMarker) : "-";
        }
        return kinds;
    };
    EXPECT_EQ(shown(), "- - -") << "no marker before the fight";

    Con::setVariable("$pref::KRN::characterMarkers", "2");
    controller().startCombat(2, false, String());
    ASSERT_EQ(order(), (std::vector<std::int32_t>{1, 4, 2}));
    EXPECT_EQ(shown(), "1 2 3") << "the active one, an ally, an enemy";
    ASSERT_TRUE(controller().nextCombatChar(false));
    EXPECT_EQ(shown(), "2 1 3") << "the active marker moves with the turn";
    ASSERT_TRUE(controller().nextCombatChar(false));
    EXPECT_EQ(shown(), "2 2 1");

    // The highlight a hover set on a client unit goes when the queue's
    // highlights are switched off (the strip is missing, which it reports).
    bandit.getClientUnit(false)->setCombatQueueMarker(true);
    controller().mQueueMarkersMode = 1;
    {
        test::LogCapture log;
        EXPECT_TRUE(controller().setCombatQueueMarkersMode(0));
        EXPECT_TRUE(log.contains("Warning: CWindowManager::combatQueueUpdateMarker - failed to find PlayGUI."));
    }
    controller().endCombat();
    EXPECT_EQ(shown(), "- - -") << "no marker after the fight";

    // Markers of mode 1 show only whose turn it is.
    Con::setVariable("$pref::KRN::characterMarkers", "1");
    controller().startCombat(2, false, String());
    EXPECT_EQ(shown(), "1 - -");
    ASSERT_TRUE(controller().nextCombatChar(false));
    EXPECT_EQ(shown(), "- 1 -");
    controller().endCombat();
    EXPECT_EQ(shown(), "- - -");
    Con::setVariable("$pref::KRN::characterMarkers", "");
}
} // namespace combat_turn_pair_test

/*
 * Checks how a fighter decides whom to fight. combatUpdateEnemies() builds the list from the
 * party's enemies, combatSetEnemyPriorities() has the script function getEnemyPriority() rate the
 * entries, and combatChooseTarget() picks the highest. combatGetThreat() needs none of these calls
 * first and works on the separate mThreatList. The facts reach the script as $pri_attacker and
 * $pri_victim variables, which exist only around the rating. The last two tests cover when a
 * party's master gets enemies and how a hit outside combat creates one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/factionSystem.h"
#include "qv/partySystem.h"
#include "support/logCapture.h"

namespace threat_test
{
/// A fighter (id 1) of the party "Watch" and characters the test makes its
/// enemies. The script's priority for a victim is $thrTest::p[<its designer
/// priority>], so each test hands out priorities by index.
class CharacterThreat : public test::CharacterGame
{
protected:
    CharacterThreat()
    {
        CFactionSystem::get()->startFactionsInit();
        CFactionSystem::get()->addFaction("Folk");
        CFactionSystem::get()->endFactionsInit();
        mWatch = CPartySystem::get()->addParty("Watch", 0);
        mFighter = &add(1, false, mWatch);
        CPartySystem::get()->addMemberToParty(1, mWatch, 0);
        mFighter->setPos({10, 10, 0}, false);
        // The function looks the priority up at call time, so a test can change $thrTest::p
        // between ratings without defining it again.
        Con::evaluateText(
            "function getEnemyPriority() { return $thrTest::p[$pri_victim::designerPriority]; }");
    }
    ~CharacterThreat() override
    {
        // Console variables outlive the test object; left in place, priorities set by one test
        // would still rate enemies in the next.
        Con::evaluateText("deleteVariables(\"$thrTest::*\"); deleteVariables(\"$pri_*\");");
        // The turn order belongs to the shared controller, and a test that makes the fighter join
        // combat leaves its id there.
        CGC::get()->mCombatTurn.mInitiativeOrder.clear();
    }

    CCharacter& enemy(std::int32_t id, std::int32_t priorityIndex, std::int32_t floor = 0)
    {
        CCharacter& character = add(id, false, -1);
        // The row is 10 + id, which gives each enemy a tile of its own: id 2 stands at (12, 12),
        // id 3 at (12, 13).
        character.setPos({12, 10 + id, floor}, false);
        character.mCombatTargetPriority = priorityIndex;
        // The character has no party and no hostile attitude of its own; this entry is what makes
        // it an enemy of the Watch.
        CPartySystem::get()->addEnemyToParty(id, mWatch);
        return character;
    }
    static void priority(std::int32_t index, const char* value)
    {
        // The value is pasted in as script source, so a number goes in bare and text must bring
        // its own quotes, as "\"inf\"" does.
        Con::evaluateFormatted("$thrTest::p[%d] = %s;", index, value);
    }

    std::int32_t mWatch = -1;
    CCharacter* mFighter = nullptr;
};

TEST_F(CharacterThreat, TheScriptSeesOnlyTheFactsOfItsBranch)
{
    // Without a weapon: no range, reach, path, hit points or to-hit facts.
    Con::evaluateText(
        "function getEnemyPriority() {"
        "  $thrTest::seen = \"\";"
        "  foreach$ (%n in \"forThreats turnNumber weaponAvailable weaponMelee weaponRange "
        "gridDistanceToEnemy "
        "weaponReachesDist pathCostToEnemyWithDangers pathToEnemyExists weaponReachesDistCol thc stats0 "
        "skills12\")"
        "    $thrTest::seen = $thrTest::seen @ (isDefined(\"$pri_attacker::\" @ %n) ? %n @ \" \" : \"\");"
        "  foreach$ (%n in \"inflictedDamage HP designerPriority perTargetPriority isCurrentEnemy stats5 "
        "skills0\")"
        "    $thrTest::seen = $thrTest::seen @ (isDefined(\"$pri_victim::\" @ %n) ? \"v.\" @ %n @ \" \" : "
        "\"\");"
        "  return $pri_victim::perTargetPriority + $pri_attacker::forThreats;"
        "}");
    enemy(2, 0);
    // The pair is victim id and priority, so enemy 2 is rated 7 for this fighter alone.
    mFighter->mPerTargetPriorities = {{2, 7}};
    mFighter->combatUpdateEnemies(false);
    mFighter->combatSetEnemyPriorities(false);
    EXPECT_STREQ(Con::getVariableText("$thrTest::seen"),
                 "forThreats turnNumber weaponAvailable stats0 skills12 v.inflictedDamage v.designerPriority "
                 "v.perTargetPriority v.isCurrentEnemy v.stats5 v.skills0 ");
    ASSERT_EQ(mFighter->mEnemyList.size(), 1u);
    // The script returned 7 for the per-target priority plus 0 for forThreats, which also shows
    // that false selected the rating of enemies and not of threats.
    EXPECT_FLOAT_EQ(mFighter->mEnemyList[0].priority, 7.0f);
    // The facts are gone afterwards.
    EXPECT_FALSE(Con::evaluateText("return isDefined(\"$pri_attacker::forThreats\");").getInt());
    EXPECT_FALSE(Con::evaluateText("return isDefined(\"$pri_victim::designerPriority\");").getInt());
}

TEST_F(CharacterThreat, TheTargetIsTheHighestPriorityTiesTakingTheFirstPushed)
{
    struct Case
    {
        std::vector<const char*> priorities;
        std::int32_t chosen;
    };
    // Enemies 2, 3, 4 get the priorities in order.
    const Case cases[] = {
        {{"1", "1", "1"}, 2},
        {{"1", "2", "2"}, 3},
        {{"3", "1", "3"}, 2},
        {{"0", "5", "4"}, 3},
        {{"\"inf\"", "1", "0"}, 3},
        {{"\"nan\"", "0", "-1"}, 2},
        {{"\"abc\"", "\"\"", "0.5"}, 4},
    };
    enemy(2, 0);
    enemy(3, 1);
    enemy(4, 2);
    // Text without a usable number behaves like 0: "inf" loses to 1, "nan" ties with 0 and wins as
    // the first pushed, and "abc" and the empty text lose to 0.5.
    for (const Case& c : cases)
    {
        for (std::int32_t i = 0; i < 3; ++i)
            priority(i, c.priorities[std::size_t(i)]);
        // The order matters: the list is filled, then rated, then searched. The choice works on
        // the ratings stored in the list, so new script values count only after another rating.
        mFighter->combatUpdateEnemies(false);
        mFighter->combatSetEnemyPriorities(false);
        ASSERT_TRUE(mFighter->combatChooseTarget());
        ASSERT_NE(mFighter->getCombatTarget(), nullptr);
        EXPECT_EQ(mFighter->getCombatTarget()->getID(), c.chosen)
            << c.priorities[0] << " " << c.priorities[1];
    }

    // Unreachable ones are passed over while others remain.
    mFighter->mUnreachableTargets = {3, 4};
    priority(0, "0");
    priority(1, "9");
    // Enemy 4 still has 0.5 from the last row above. Enemy 2 is therefore the lowest of the three
    // and can win only because 3 and 4 are passed over.
    mFighter->combatSetEnemyPriorities(false);
    ASSERT_TRUE(mFighter->combatChooseTarget());
    EXPECT_EQ(mFighter->getCombatTarget()->getID(), 2);
}

TEST_F(CharacterThreat, TheTopThreatTakesTheFirstOfTheHighestAndSkipsOtherFloors)
{
    struct Case
    {
        const char* first;
        const char* second;
        std::int32_t secondFloor;
        std::int32_t threat;
    };
    // Fractions count, since 2.7 beats 2.2 in either position. A highest rating below zero means
    // no threat at all, so -3 and -1 give none, while 0 is enough. On another floor the 90 is not
    // used, which leaves the first enemy's own rating to decide.
    const Case cases[] = {
        {"2.7", "2.2", 0, 2}, {"2.2", "2.7", 0, 3}, {"-3", "-1", 0, -1},
        {"-1", "90", 1, -1},  {"0", "90", 1, 2},
    };
    CCharacter& first = enemy(2, 0);
    CCharacter& second = enemy(3, 1);
    (void)first;
    for (const Case& c : cases)
    {
        priority(0, c.first);
        priority(1, c.second);
        // Only the floor changes between rows; the tile stays the one enemy() gave to id 3.
        second.setPos({12, 13, c.secondFloor}, false);
        CCharacter* threat = mFighter->combatGetThreat();
        EXPECT_EQ(threat ? threat->getID() : -1, c.threat) << c.first << " " << c.second;
    }
    // The priority of 90 on the other floor became -10.
    ASSERT_EQ(mFighter->mThreatList.size(), 2u);
    // The enemy on the other floor is not removed from the list, only rated too low to be chosen.
    EXPECT_FLOAT_EQ(mFighter->mThreatList[1].priority, -10.0f);
}

TEST_F(CharacterThreat, AMasterStaysOutWhileItsFightersLive)
{
    CCharacter& master = add(5, false, mWatch);
    // The last argument is the member's role: 0 made the fighter in the constructor, 1 makes this
    // one the master.
    CPartySystem::get()->addMemberToParty(5, mWatch, 1);
    enemy(2, 0);
    test::LogCapture log;
    master.combatUpdateEnemies(false);
    EXPECT_TRUE(master.mEnemyList.empty());
    EXPECT_EQ(master.countEnemies(true), 0);
    // With true the call fills mThreatList, and there the master gets its entry even while the
    // fighter lives.
    master.combatUpdateEnemies(true);
    EXPECT_EQ(master.mThreatList.size(), 1u);

    // With no hit points the party's only fighter no longer counts as living, so the same call
    // with false now gives the master an enemy.
    mFighter->setHP(0);
    master.combatUpdateEnemies(false);
    EXPECT_EQ(master.mEnemyList.size(), 1u);
    EXPECT_EQ(master.countEnemies(true), 1);
    EXPECT_TRUE(log.contains("Test:  (5) has an enemy  (2)."));
}

TEST_F(CharacterThreat, BeingHitOutsideCombatMakesAnEnemyAndJoins)
{
    CCharacter& stranger = add(7, false, -1);
    mFighter->onAttacked(&stranger);
    EXPECT_EQ(mFighter->getAttitude(7), -10);
    EXPECT_TRUE(mFighter->isInCombat());
    EXPECT_TRUE(CPartySystem::get()->isEnemyToParty(7, mWatch));
    // A second blow neither lowers the attitude further nor enters the fighter in the turn order
    // twice. The order holds only id 1, so the attacker was not added by being named an enemy.
    mFighter->onAttacked(&stranger);
    EXPECT_EQ(mFighter->getAttitude(7), -10);
    EXPECT_EQ(CGC::get()->mCombatTurn.getInitiativeIds(), (std::vector<std::int32_t>{1}));

    // Party members, the never-hostile and the invincible shrug it off.
    struct Case
    {
        bool sameParty;
        bool neverHostile;
        bool invincible;
    };
    // Each row sets one reason alone, so an exemption that stopped working could not hide behind
    // another.
    for (const Case c : {Case{true, false, false}, Case{false, true, false}, Case{false, false, true}})
    {
        CCharacter& victim = add(20, false, c.sameParty ? mWatch : -1);
        CCharacter& attacker = add(21, false, mWatch);
        victim.setNeverHostile(c.neverHostile);
        victim.setInvincible(c.invincible);
        victim.onAttacked(&attacker);
        EXPECT_EQ(victim.getAttitude(21), 0);
        EXPECT_FALSE(victim.isInCombat());
        // Takes this row's two characters out of the controller's list again, since the next row
        // adds 20 and 21 anew.
        CGC::get()->mCharacters.pop_back();
        CGC::get()->mCharacters.pop_back();
    }
    // A hit without an attacker has to be tolerated; returning without a crash is all that is
    // tested here.
    mFighter->onAttacked(nullptr);
}
} // namespace threat_test

/*
 * Checks how one character judges another and what it does about it: relations, attitudes, the
 * proximity that grows while it sees the player, and the combat or greeting that follows. The
 * fixture replaces the script functions the AI asks with fixed answers, and seenPoints lets a test
 * choose how many points a step of feelProximity brings. Phrases are not spoken but collected in a
 * script variable that said reads back. The tests drive mWatcher, usually by setting its proximity
 * and calling feelProximity once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/converterCommon.h"
#include "krn_common/unitCmd.h"
#include "platform/platformTime.h"
#include "qv/factionSystem.h"
#include "qv/partySystem.h"
#include "sightScene.h"
#include "support/logCapture.h"

namespace relations_test
{
/// The controlled player character at (32, 36) and the watcher at (32, 32)
/// looking at it along +y, on an open 64 x 64 map. Two factions, "Folk"
/// and "Guards".
class CharacterRelations : public test::CharacterGame
{
protected:
    CharacterRelations()
    {
        gGameMap->setGridSize(64, 64, 1);
        // Both ray casters get the same scene, so either kind of query meets the same bodies.
        gGameMap->setRayCaster(false, &mScene);
        gGameMap->setRayCaster(true, &mScene);
        CConverter::get()->addCreatureType(0, "Human", "humanoid");
        // Sight reaches 10 tiles, and the player stands 4 away. The phrase function appends each
        // requested type and a semicolon to $relTest::said and returns an empty name.
        Con::evaluateText("function getSightDist(%perception, %key) { return 10; }"
                          "function getCustomPhraseVarname(%type, %creature, %id, %party, %bark)"
                          "{ $relTest::said = $relTest::said @ %type @ \";\"; return \"\"; }"
                          "function getAiDetectionPointsUnseen(%d, %s, %m, %los, %x) { return -50; }");
        Con::setVariableText("$AI_speakingDelay", "0");
        CFactionSystem& factions = *CFactionSystem::get();
        // Factions are added between start and end. The tests use them as 0 for "Folk" and 1 for
        // "Guards".
        factions.startFactionsInit();
        factions.addFaction("Folk");
        factions.addFaction("Guards");
        factions.endFactionsInit();
        mPc = &embodied(1, true, {32, 36, 0});
        mWatcher = &embodied(2, false, {32, 32, 0});
        CGC::get()->mControlledCharId = 1;
    }
    ~CharacterRelations() override
    {
        // The characters belong to the base fixture and outlive mBodies, so they have to let go of
        // their units before the members of this class are destroyed.
        for (const auto& character : mOwned)
            character->clearUnits();
        Con::evaluateText("deleteVariables(\"$relTest::*\"); deleteVariables(\"$AI_*\");");
        CGC::get()->mControlledCharId = -1;
        CGC::get()->mInCombat = false;
    }

    CCharacter& embodied(std::int32_t id, bool pc, const TilePos& tile)
    {
        CCharacter& character = add(id, pc, -1);
        // Held by pointer so that a body keeps its address when the vector grows.
        mBodies.push_back(std::make_unique<test::SightBody>());
        test::embody(character, *mBodies.back(), tile, mScene);
        return character;
    }

    /// The watcher counts as hostile toward the player's party.
    void makeHostile()
    {
        // The party has to exist first, as its id is needed both to put the watcher in it and to
        // name it as an enemy of party 1.
        const std::int32_t party = CPartySystem::get()->addParty("Bandits", 0);
        mWatcher->setPartyID(party);
        CPartySystem::get()->addMemberToParty(2, party, 0);
        CPartySystem::get()->addEnemyToParty(1, party);
    }

    // The answer is pasted into the function as script source, so 7 becomes "return 7;" and a text
    // needs its own quotes. The doubled percent signs come out of the formatting as the single
    // ones script parameters need.
    static void seenPoints(const char* answer)
    {
        Con::evaluateFormatted("function getAiDetectionPointsSeen(%%d, %%s, %%m, %%x) { return %s; }",
                               answer);
    }
    static std::string said() { return Con::getVariableText("$relTest::said"); }

    test::BoxSightScene mScene;
    std::vector<std::unique_ptr<test::SightBody>> mBodies;
    CCharacter* mPc = nullptr;
    CCharacter* mWatcher = nullptr;
};

TEST_F(CharacterRelations, RelationsComeFromFactionsAttitudesAndParties)
{
    struct Case
    {
        std::int32_t factionRelation;
        std::int32_t attitude;
        std::int32_t expected;
    };
    // The rows fit twice the faction relation plus a fifth of the attitude, rounded down: 1 and
    // -10 give 2 - 2 = 0, while -5 gives -1 and -6 already gives -2.
    const Case cases[] = {
        {1, -10, 0}, {1, 0, 2}, {0, -5, -1}, {0, -6, -2}, {-1, 0, -2}, {0, 5, 1}, {0, 0, 0}, {-1, 10, 0},
    };
    CCharacter& other = add(5, false, -1);
    other.setFactionId(1);
    mWatcher->setFactionId(0);
    for (const Case& c : cases)
    {
        CFactionSystem::get()->setFactionRelations(0, 1, c.factionRelation);
        mWatcher->setAttitude(5, c.attitude);
        EXPECT_EQ(mWatcher->getFactionRelationsWith(other), c.expected)
            << c.factionRelation << " " << c.attitude;
    }

    // The player's party has no faction to count; its enemies are hostile.
    CFactionSystem::get()->setFactionRelations(0, 0, -1);
    mWatcher->setAttitude(5, 0);
    EXPECT_EQ(mWatcher->getFactionRelationsWith(*mPc), 0);
    makeHostile();
    EXPECT_EQ(mWatcher->getFactionRelationsWith(*mPc), -2);
}

// Lowering takes off 10 and stops at -10. An attitude that reaches 0 loses its entry, whether it
// was lowered or set there, so the list holds only ids with an opinion: after 7 is set to 0, just
// the pair 8 and 3 is left.
TEST_F(CharacterRelations, AttitudesStayWithinTenAndZeroEntriesGo)
{
    CCharacter& c = *mWatcher;
    c.setAttitude(7, 25);
    EXPECT_EQ(c.getAttitude(7), 10);
    c.lowerAttitude(7);
    EXPECT_EQ(c.getAttitude(7), 0);
    EXPECT_TRUE(c.getPersonalRelations().empty());
    c.lowerAttitude(7);
    EXPECT_EQ(c.getAttitude(7), -10);
    c.lowerAttitude(7);
    EXPECT_EQ(c.getAttitude(7), -10);
    c.setAttitude(8, 3);
    c.setAttitude(7, 0);
    ASSERT_EQ(c.getPersonalRelations().size(), 1u);
    EXPECT_EQ(c.getPersonalRelations()[0], std::make_pair(8, 3));
}

TEST_F(CharacterRelations, DetectionPointsMoveTheProximityWithinItsBounds)
{
    struct Case
    {
        const char* answer;
        std::int32_t before;
        std::int32_t after;
    };
    // Nothing, zero and text all count as the one point lost per step.
    const Case cases[] = {
        {"0", 10, 9}, {"\"abc\"", 10, 9}, {"\"\"", 0, 0}, {"-30", 20, 0}, {"7", 95, 100}, {"12", 3, 15},
    };
    for (const Case& c : cases)
    {
        seenPoints(c.answer);
        mWatcher->setProximity(c.before);
        mWatcher->feelProximity();
        EXPECT_EQ(mWatcher->getProximity(), c.after) << c.answer;
    }

    // Out of sight distance the proximity drops at once.
    seenPoints("5");
    // Now 18 tiles away against a sight distance of 10. Were the player still seen, 40 would have
    // risen to 45.
    mPc->setPos({32, 50, 0}, false);
    mWatcher->setProximity(40);
    mWatcher->feelProximity();
    EXPECT_EQ(mWatcher->getProximity(), 0);
}

// At 25 points a step the proximity reads 25, 50 and 75 without a fight, and the fourth step
// reaches 100, where combat starts with the watcher named as the starter.
TEST_F(CharacterRelations, AHostileStartsCombatAtItsFourthStep)
{
    makeHostile();
    seenPoints("25");
    for (std::int32_t step = 1; step <= 3; ++step)
    {
        mWatcher->feelProximity();
        EXPECT_EQ(mWatcher->getProximity(), 25 * step);
        EXPECT_FALSE(CGC::get()->mInCombat) << step;
    }
    mWatcher->feelProximity();
    EXPECT_TRUE(CGC::get()->mInCombat);
    EXPECT_EQ(CGC::get()->mCombatStarterId, 2);
    EXPECT_TRUE(mWatcher->isInCombat());
}

TEST_F(CharacterRelations, GreetingsWaitForSpeechAndBehaviour)
{
    struct Case
    {
        std::int32_t behaviour;
        std::int32_t speechMode;
        std::int32_t attitude;
        const char* said;
        bool turned;
    };
    // Attitude 5 lifts the relation from 0 to 1, which turns the neutral greeting into the
    // friendly one.
    const Case cases[] = {
        {4, 0, 0, "neutral_greeting;", true},
        {4, 0, 5, "friendly_greeting;", true},
        {1, 0, 0, "", true},  // serious: turns toward the intruder, no greeting
        {4, 1, 0, "", false}, // silent: never greets, not even at 100
        {0, 0, 0, "", false}, // funny ones do not watch
    };
    // The tuning globals are kept from their first read on.
    Con::setVariableText("$AI_phraseGreetingChance", "100");
    // Needed after the chance is set, or a value read earlier would stay in use. A chance of 100
    // takes the luck out of the greeting.
    CCharacter::forgetAiSettings();
    seenPoints("50");
    for (const Case& c : cases)
    {
        // What an earlier row left behind is cleared: the collected phrases, the queued commands
        // and the times of the last sighting and notice, which are moved well into the past so
        // that no waiting time holds the watcher back.
        Con::setVariableText("$relTest::said", "");
        mWatcher->clearCmds();
        mWatcher->getCivilAi().civilBehaviour = c.behaviour;
        mWatcher->getCivilAi().lastSeen[0] = -100.0f;
        mWatcher->mSpeechMode = c.speechMode;
        mWatcher->mLastNoticeTime = Platform::getVirtualMilliseconds() - 20000u;
        mWatcher->setAttitude(1, c.attitude);
        // 60 plus the 50 points of the step reaches the top of 100.
        mWatcher->setProximity(60);
        mWatcher->feelProximity();
        EXPECT_EQ(said(), c.said) << c.behaviour << " " << c.speechMode;
        // The rotation must be the only command in the queue, which is why the queue is emptied
        // for each row.
        const bool turned =
            mWatcher->getCmdCount() == 1 && mWatcher->getCmd(0).getCode() == unitCmd::CodeRotate;
        EXPECT_EQ(turned, c.turned) << c.behaviour << " " << c.speechMode;
    }
}

// The party name and the bark name hold quotes, a comma and brackets that would end a string or a
// call if they were put into script text unquoted. Both must reach the script function as single
// arguments, letter for letter.
TEST_F(CharacterRelations, ThePhraseQuestionQuotesThePartyAndBarkFunction)
{
    Con::evaluateText("function getCustomPhraseVarname(%type, %creature, %id, %party, %bark)"
                      "{ $relTest::asked = %type @ \"|\" @ %party @ \"|\" @ %bark; return \"\"; }");
    const std::int32_t party = CPartySystem::get()->addParty("Odd \"one\", x", 0);
    mWatcher->setPartyID(party);
    mWatcher->setBarkName(String("bark\"); quit(); ("));
    mWatcher->SayPhraseType("bored");
    EXPECT_STREQ(Con::getVariableText("$relTest::asked"), "bored|Odd \"one\", x|bark\"); quit(); (");
}
} // namespace relations_test

/*
 * Checks who speaks after a hit, and that the random draws are used up in a fixed order. A hit
 * passes through onHit, which draws for blood and then for the attacker's and the victim's bark; a
 * script function names the phrase list, and the windows double records the line spoken. The
 * ScriptedRandom queue supplies the draws, so its contents must match what onHit asks for. The
 * chances and the speaking delay come from script globals that the character class caches, so a
 * test that changes them must call forgetAiSettings.
 */
#include <gtest/gtest.h>

#include "combatDoubles.h"
#include "combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/converterCommon.h"
#include "platform/platformTime.h"

namespace barks_test
{
using namespace test;

class CharacterHitsBarks : public CombatGame
{
protected:
    CharacterHitsBarks()
    {
        setAttacks();
        // A creature name with a quote: it reaches the script as text.
        CConverter::get()->addCreatureType(0, "Hu\"man", "humanoid");
        // The replaced script function notes each request in $asked and returns only the start of
        // a variable name. The phrase is found under that name with an index added, as in
        // $bark_combat_pain0.
        Con::evaluateText("function getCustomPhraseVarname(%type, %creature, %id, %party, %bark)"
                          "{ $asked = $asked @ %type @ \"/\" @ %creature @ \"/\" @ %id @ \";\";"
                          "  return \"$bark_\" @ %type; }"
                          "$bark_combat_pain0 = \"Ouch\";"
                          "$bark_combat_good_attack0 = \"Take that\";"
                          "$AI_speakingDelay = 0;");
        // The barks go through the client units, so both sides need one.
        mAttacker.setClientUnit(&mAttackerUnit);
        mVictim.setClientUnit(&mVictimUnit);
        mVictim.setHP(30);
    }
    ~CharacterHitsBarks() override
    {
        // The unit doubles are members of this fixture and are destroyed before its base part, so
        // the characters must drop them here.
        mAttacker.setClientUnit(nullptr);
        mVictim.setClientUnit(nullptr);
        // Script globals outlive a test and would otherwise leak phrases and chances into the next
        // one.
        Con::evaluateText("deleteVariables(\"$bark_*\"); deleteVariables(\"$asked\");"
                          "deleteVariables(\"$AI_*\");");
    }

    HitData hit(std::int32_t damage, bool critical = false)
    {
        HitData landed;
        landed.attacker = &mAttacker;
        landed.weapon = CInvItem(CombatSword, 1);
        landed.weaponClass = 1;
        landed.attackIndex = 1;
        landed.damage = damage;
        landed.critical = critical;
        return landed;
    }

    /// The draws of a hit: the blood draw (even: no blood) when the blow is
    /// heavy enough for one, then the two bark rolls.
    std::deque<std::int32_t> draws(std::int32_t damage, std::int32_t attackerRoll, std::int32_t victimRoll)
    {
        std::deque<std::int32_t> values{attackerRoll, victimRoll};
        // The share is taken in doubles, since whole-number division would make it 0 for any
        // damage below the maximum. The blood draw goes to the front because it is made before the
        // rolls.
        if (double(damage) / double(mVictim.getMaxHP()) >= 0.1)
            values.push_front(0);
        return values;
    }

    // The doubles are declared before the characters, so they are already in place when add runs.
    ControllerDouble mController;
    WindowsDouble mWindows;
    AudioDouble mAudio;
    UnitDouble mAttackerUnit;
    UnitDouble mVictimUnit;
    CCharacter& mAttacker = add(1);
    CCharacter& mVictim = add(5);
};

TEST_F(CharacterHitsBarks, BothSidesSpeakWhenTheirRollsSucceed)
{
    // Rolls of 0 always pass.
    ScriptedRandom random(draws(4, 0, 0));
    HitData landed = hit(4);
    mVictim.onHit(landed, false);
    // The attacker speaks first, then the victim, matching the order of their rolls.
    EXPECT_EQ(mWindows.mCalls, (CallLog{"bark 1 Take that 1", "bark 5 Ouch 1"}));
    EXPECT_STREQ(Con::getVariableText("$asked"), "combat_good_attack/Hu\"man/1;combat_pain/Hu\"man/5;");
}

TEST_F(CharacterHitsBarks, RollsAreDrawnEvenWhenNobodyMaySpeak)
{
    struct Case
    {
        const char* name;
        std::int32_t damage;
        bool attackerIsPc;
        std::int32_t victimSpeechMode;
        std::int32_t firstDraw, secondDraw;
        // Draws still queued after the hit. Zero proves that a side which may not speak has used
        // up its roll all the same, so the other side's roll does not shift.
        std::size_t drawsLeft;
        CallLog barks;
    };
    // 32767 rolls 100: it fails every chance below 100.
    const Case cases[] = {
        {"no damage, no rolls", 0, false, 0, 5, 5, 2, {}},
        {"a failed attacker roll", 4, false, 0, 32767, 0, 0, {"bark 5 Ouch 1"}},
        {"a player character never barks", 4, true, 0, 0, 0, 0, {"bark 5 Ouch 1"}},
        {"a silent victim", 4, false, 1, 0, 0, 0, {"bark 1 Take that 1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mWindows.mCalls.clear();
        mAttacker.setPC(c.attackerIsPc);
        mVictim.mSpeechMode = c.victimSpeechMode;
        // Built after the case's settings are in place and refilled for each case, so the leftover
        // count belongs to this hit alone.
        ScriptedRandom random(draws(c.damage, c.firstDraw, c.secondDraw));
        HitData landed = hit(c.damage);
        mVictim.onHit(landed, false);
        EXPECT_EQ(mWindows.mCalls, c.barks);
        EXPECT_EQ(ScriptedRandom::queue().size(), c.drawsLeft);
    }
}

TEST_F(CharacterHitsBarks, TheSpeakingDelayAndTheCriticalChances)
{
    // The tuning globals are kept from their first read on.
    Con::evaluateText("$AI_speakingDelay = 100000;");
    // An earlier test may already have caused the settings to be read, and the new delay would
    // then go unnoticed.
    CCharacter::forgetAiSettings();
    // Speaking just now puts the attacker well inside the delay of 100000 milliseconds.
    mAttacker.mLastSpeechTime = Platform::getVirtualMilliseconds();
    EXPECT_FALSE(mAttacker.canSpeak());
    Con::evaluateText("$AI_speakingDelay = 0;");
    EXPECT_FALSE(mAttacker.canSpeak()) << "the delay is the one first read";

    // A critical hit uses the critical chances: 25 passes a roll of 20 only
    // there. 6553 draws a roll of 20.
    Con::evaluateText("$AI_speakingDelay = 0; $AI_phraseCombatGoodAttackChance = 10;"
                      "$AI_phraseCombatGoodAttackCritChance = 25; $AI_phraseCombatPainChance = 10;"
                      "$AI_phraseCombatPainCritChance = 25;");
    CCharacter::forgetAiSettings();
    // The same draws serve both hits. A roll of 20 fails the normal chance of 10 and passes the
    // critical chance of 25, so only the critical flag makes the difference.
    ScriptedRandom plain(draws(4, 6553, 6553));
    HitData normal = hit(4);
    mVictim.onHit(normal, false);
    EXPECT_EQ(mWindows.mCalls, CallLog{});
    ScriptedRandom critical(draws(4, 6553, 6553));
    HitData hard = hit(4, true);
    mVictim.onHit(hard, false);
    EXPECT_EQ(mWindows.mCalls, (CallLog{"bark 1 Take that 1", "bark 5 Ouch 1"}));
    // A bark stamps the speaker with the current virtual time. The equality relies on that clock
    // not moving between the bark and this read.
    EXPECT_EQ(mAttacker.mLastSpeechTime, Platform::getVirtualMilliseconds());
}

TEST_F(CharacterHitsBarks, APhraseListNameMustBeAGlobal)
{
    // The returned text is an assignment and not a variable name. If it were evaluated as script,
    // $ran would get a value; instead nobody speaks and $ran stays empty.
    Con::evaluateText("function getCustomPhraseVarname(%type) { return \"$ran = 1 + $bark_combat_pain\"; }");
    ScriptedRandom random(draws(4, 0, 0));
    HitData landed = hit(4);
    mVictim.onHit(landed, false);
    EXPECT_EQ(mWindows.mCalls, CallLog{});
    EXPECT_STREQ(Con::getVariableText("$ran"), "");
    // The fixture's destructor does not cover this name.
    Con::evaluateText("deleteVariables(\"$ran\");");
}
} // namespace barks_test

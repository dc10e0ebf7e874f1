/*
 * Checks the text lines that combat reports write: misses, blocks, hits, deaths, dodges, effects
 * and regeneration. A report builds a script variable name from the event and the two sides, picks
 * one of its numbered variants, fills in the tags and passes the line to the active text box. The
 * fixture replaces that box with a script object that stores its lines in globals, which lines()
 * reads back. These globals outlive a test, so the destructor has to remove them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../character/combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"

namespace combat_log_test
{
using namespace test;

/// A game whose text box is a script object that records its lines.
class CombatLog : public CombatGame
{
protected:
    // The names and body settings differ between the two so that possessives and pronouns can be
    // told apart. The single attack has name index 12, which becomes part of the message variable,
    // while the hits refer to it by attack index 3.
    CombatLog()
    {
        Con::evaluateText(
            "new ScriptObject(TestTextBox); $activeTextBox = \"TestTextBox\"; $testLineCount = 0;"
            "function TestTextBox::addline(%this, %text) {"
            " $testLine[$testLineCount] = %text; $testLineCount++; }");
        mPc.setName("Marcus");
        mPc.setBodySetting(0, 1);
        mEnemy.setName("Ann");
        mEnemy.setBodySetting(0, 2);
        AttackData plain;
        plain.nameIndex = 12;
        plain.effects = {effect(AttackData::EffectBleeding, 2.0f, 3.0f)};
        plain.criticalEffects = {effect(AttackData::EffectCripple, 0.25f)};
        setAttacks({plain});
    }
    // The pattern $testLine* also covers $testLineCount. Converter texts and passive effects are
    // held in shared objects, so what one test registers would otherwise change the messages of
    // the next.
    ~CombatLog() override
    {
        Con::evaluateText(
            "TestTextBox.delete(); deleteVariables(\"$testLine*\"); deleteVariables(\"$msg_*\");"
            "deleteVariables(\"$phrase_*\");");
        CConverter::get()->clearGenderTextVariables();
        for (auto& list : CGC::get()->mPassiveEffects)
            list.clear();
    }

    // Script array elements are plain globals with the index appended, so element 0 of $testLine
    // is read as $testLine0. An unset counter reads as 0 and gives an empty list.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        const std::int32_t count = Con::getVariableInt("$testLineCount", 0);
        for (std::int32_t i = 0; i < count; ++i)
            out.emplace_back(Con::getVariableText(("$testLine" + std::to_string(i)).c_str()));
        return out;
    }

    // The attacker is fixed to mPc, so these hits use the pc_npc message variables when mEnemy is
    // the victim.
    HitData hitBy(std::int32_t attackIndex, std::int32_t damage, std::int32_t dr)
    {
        HitData hit;
        hit.attacker = &mPc;
        hit.attackIndex = attackIndex;
        hit.damage = damage;
        hit.dr = dr;
        return hit;
    }

    CCharacter& mPc = add(1, true);
    CCharacter& mEnemy = add(2);
};

TEST_F(CombatLog, AnUndefinedMessageStillWritesTheDash)
{
    CGC::get()->reportMiss(&mPc, &mEnemy);
    EXPECT_EQ(lines(), std::vector<std::string>{" - "});
}

TEST_F(CombatLog, VariantsComeEachOnceBeforeARepeat)
{
    // Three reports on three variants must give all three texts. The order is left open, which is
    // why the lines are compared as a set; a repeat would leave the set one short.
    Con::evaluateText(
        "$msg_pc_misses_npc0 = \"a\"; $msg_pc_misses_npc1 = \"b\"; $msg_pc_misses_npc2 = \"c\";");
    for (std::int32_t i = 0; i < 3; ++i)
        CGC::get()->reportMiss(&mPc, &mEnemy);
    const std::vector<std::string> first = lines();
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()),
              (std::set<std::string>{" - a", " - b", " - c"}));
}

TEST_F(CombatLog, TagsNameBothSidesWithTheirPossessivesAndPronouns)
{
    // Only this pronoun pair is overridden. The others keep their English defaults, so the
    // expected line mixes "er, sie" with "her, him". A name ending in s takes just an apostrophe.
    CConverter::get()->addGenderTextVariable("<he/she>", "er", "sie");
    Con::evaluateText("$msg_pc_misses_npc0 = \"<attacker_s> blow misses <victim_s> arm; <attacker_heshe>, "
                      "<victim_heshe>, <victim_hisher>, <attacker_himher>\";");
    CGC::get()->reportMiss(&mPc, &mEnemy);
    EXPECT_EQ(lines(), std::vector<std::string>{" - Marcus' blow misses Ann's arm; er, sie, her, him"});
    // With no attacker given, its tag stays in the text unreplaced, while the victim's tag is
    // still filled.
    EXPECT_EQ(CGC::replaceMessageTags("<attacker> <victim_s>", nullptr, &mPc), String("<attacker> Marcus'"));
}

TEST_F(CombatLog, NamesAreShownAsTheyAre)
{
    // Percent signs, quotes and apostrophes have a meaning in format or script strings. They must
    // reach the text box unchanged.
    mEnemy.setName("100%s \"Bo\" O'Hara");
    Con::evaluateText("$msg_pc_misses_npc0 = \"<attacker> misses <victim>\";");
    CGC::get()->reportMiss(&mPc, &mEnemy);
    EXPECT_EQ(lines(), std::vector<std::string>{" - Marcus misses 100%s \"Bo\" O'Hara"});
}

TEST_F(CombatLog, AnExpertBlockHasNoNumbers)
{
    Con::evaluateText("$msg_pc_exp_blocks_npc0 = \"<victim> parries\"; $msg_pc_blocks_npc0 = "
                      "\"<victim> blocks <amount>/<DR>\";");
    // The attacker is passed first and the blocker second, but the variable name starts with the
    // blocker: pc blocks npc. The tag <victim> therefore stands for Marcus. The last argument
    // selects the expert variant.
    CGC::get()->reportBlock(&mEnemy, &mPc, 6, 2, true);
    CGC::get()->reportBlock(&mEnemy, &mPc, 6, 2, false);
    EXPECT_EQ(lines(), (std::vector<std::string>{" - Marcus parries", " - Marcus blocks 6/2"}));
}

TEST_F(CombatLog, ACriticalHitReadsTheCriticalVariablesAndItsEffects)
{
    Con::evaluateText(
        "$msg_attack_12_crit_pc_npc0 = \"<attacker> cripples <victim> (<eff_val1_1>) for <amount> "
        "against <DR>\"; $msg_attack_12_pc_npc0 = \"plain\";");
    // The same hit is reported twice and only the critical flag changes. The value 0.25 comes from
    // the critical effects; the first value of the ordinary bleeding effect would be 2.
    HitData hit = hitBy(3, 9, 4);
    hit.critical = true;
    CGC::get()->reportDamage(&mPc, mEnemy, hit, {});
    hit.critical = false;
    CGC::get()->reportDamage(&mPc, mEnemy, hit, {});
    EXPECT_EQ(lines(),
              (std::vector<std::string>{" - Marcus cripples Ann (0.25) for 9 against 4", " - plain"}));
}

TEST_F(CombatLog, PassiveEffectsAddTheirTextsButAKnockdownNeedsADistance)
{
    CGC::get()->setWeaponPassiveEffects("sword", "knockdown(1);bleeding(4)");
    Con::evaluateText("$msg_attack_12_pc_npc0 = \"hit\"; $msg_ae_bleeding0 = \"bleeds <eff_val1>\";"
                      "$msg_ae_knockdown0 = \"falls\";");
    // Weapon class 1 selects the effects registered for "sword". At distance 0 the knockdown text
    // is skipped and the bleeding text still follows; at distance 2 both appear in registration
    // order. The 4 is the passive effect's value, not the attack's own 2.
    HitData hit = hitBy(3, 5, 0);
    hit.passiveTriggered = true;
    hit.weaponClass = 1;
    CGC::get()->reportDamage(&mPc, mEnemy, hit, {});
    hit.knockbackDistance = 2;
    CGC::get()->reportDamage(&mPc, mEnemy, hit, {});
    EXPECT_EQ(lines(), (std::vector<std::string>{" - hit bleeds 4", " - hit falls bleeds 4"}));
}

TEST_F(CombatLog, ABleedingTickWritesItsSingleMessage)
{
    Con::evaluateText("$msg_bleeding = \"<victim> bleeds <amount>\";");
    HitData hit;
    // This flag lets a report through without an attacker. The second, default hit lacks it and
    // writes nothing. The message is a single variable without a number, unlike the variant lists.
    hit.reportWithoutAttacker = true;
    hit.damage = 3;
    CGC::get()->reportDamage(nullptr, mEnemy, hit, {});
    HitData none;
    CGC::get()->reportDamage(nullptr, mEnemy, none, {});
    EXPECT_EQ(lines(), std::vector<std::string>{" - Ann bleeds 3"});
}

TEST_F(CombatLog, AMissingAttackWarnsWithoutALine)
{
    CGC::get()->reportDamage(&mPc, mEnemy, hitBy(40, 1, 1), {});
    EXPECT_TRUE(mLog.contains("Warning: CGC::reportDamage - attack data not found"));
    EXPECT_TRUE(lines().empty());
}

TEST_F(CombatLog, DeathsAndDodgesFollowTheCreatureType)
{
    Con::evaluateText("$msg_death_ant0 = \"ant\"; $msg_death0 = \"pc dies\"; $msg_death_npc0 = \"npc dies\";"
                      "$msg_ant_dodges_pc0 = \"ant dodges\"; $msg_npc_exp_dodges_pc0 = \"expert\";");
    // Creature type 8 has its own death and dodge texts, and its dodge uses the plain ant text
    // even though the expert flag is passed. Back at type 0 the same dodge call gives the expert
    // text.
    mEnemy.setCreatureType(8);
    CGC::get()->reportDeath(mPc, mEnemy);
    CGC::get()->reportDodge(&mPc, &mEnemy, true);
    mEnemy.setCreatureType(0);
    // The second argument is the one who dies: the player character uses $msg_death, other
    // characters $msg_death_npc.
    CGC::get()->reportDeath(mEnemy, mPc);
    CGC::get()->reportDeath(mPc, mEnemy);
    CGC::get()->reportDodge(&mPc, &mEnemy, true);
    EXPECT_EQ(lines(), (std::vector<std::string>{" - ant", " - ant dodges", " - pc dies", " - npc dies",
                                                 " - expert"}));
}

TEST_F(CombatLog, EffectReportsCutLongPrefixesAndNameUnknownPotions)
{
    // "$msg_pc_" + name + "_npc" cut to 30 characters.
    Con::evaluateText(
        "$msg_pc_a_very_long_effect_nam0 = \"cut\"; $msg_npc_regens_hp0 = \"<charname> +<amount> "
        "<victim>\";");
    // "$msg_pc_" has 8 characters, so 22 of the name's 23 fit and the final "e" and "_npc" are
    // lost. The variant number is appended after the cut.
    CGC::get()->reportAttackEffect(&mPc, mEnemy, "a_very_long_effect_name", {}, HitData(), 0);
    // A regeneration message fills only <charname> and <amount>, so <victim> remains as written.
    // The potion report that follows adds a warning but no line.
    CGC::get()->reportRegeneration(mEnemy, 4);
    CGC::get()->reportPotionDamage(mEnemy, 2, 5);
    EXPECT_TRUE(mLog.contains("Warning: CGC::reportPotionDamage - unknown potion type."));
    EXPECT_EQ(lines(), (std::vector<std::string>{" - cut", " - Ann +4 <victim>"}));
}

TEST_F(CombatLog, VariantCountsStopAtAThousand)
{
    Con::evaluateText("for (%i = 0; %i < 1005; %i++) $msg_pc_misses_npc[%i] = \"v\" @ %i;");
    CGC::get()->reportMiss(&mPc, &mEnemy);
    EXPECT_EQ(CIO::get()->getScriptArraySize("$msg_pc_misses_npc"), 1000);
    ASSERT_EQ(lines().size(), 1u);
    // The text begins with " - v", so the variant number starts at position 4 and the line needs
    // at least 5 characters. With 1000 variants counted, the highest index that can be drawn is
    // 999.
    const std::string line = lines()[0];
    ASSERT_GE(line.size(), 5u);
    EXPECT_LT(std::stoi(line.substr(4)), 1000) << line;
}
} // namespace combat_log_test

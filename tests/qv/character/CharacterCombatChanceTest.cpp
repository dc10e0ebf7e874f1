/*
 * Checks the combat chances around a hit: critical hits, a weapon's passive effect, damage to
 * armour, and the bonus for height. The fixture puts one specially built attack at index 3, after
 * the three that setAttacks supplies, and the tests pass that index around. Small console
 * functions stand in for the formulas, with return values chosen so that the C++ share of a sum
 * can be read off the result.
 */
#include <gtest/gtest.h>

#include "combatDoubles.h"
#include "combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"

namespace combat_chance_test
{
using namespace test;

// Gives both characters their equipment and builds the attack whose effect values the expected
// sums below are made of.
class CharacterCombatChance : public CombatGame
{
protected:
    CharacterCombatChance()
    {
        AttackData critical;
        // Effect 2 is the critical modifier and 3 its coefficient, 17 feeds the passive effect
        // chance, and 24 the armour damage chance.
        critical.effects = {effect(2, 4), effect(3, 2), effect(17, 30), effect(24, 5)};
        critical.criticalEffects = {effect(24, 50)};
        // Keyed by creature type. The entries use 0, the type the victim has here without being
        // given one.
        critical.creatureCriticalModifier = {{0, 7}};
        critical.creatureArmourDamageChance = {{0, 10}};
        setAttacks({critical});
        mAttacker.getEquipment()[6] = CInvItem(CombatSword, 1);
        mVictim.getEquipment()[3] = CInvItem(CombatArmour, 1);
    }

    ControllerDouble mController;
    CCharacter& mAttacker = add(1);
    CCharacter& mVictim = add(2);
};

TEST_F(CharacterCombatChance, CriticalFormulaSeesItsInputsAndTheyGoAfterwards)
{
    // Each input gets its own decimal place, so the result shows which one is wrong: 4, 2, 7 and 1
    // come out as 4271.
    Con::evaluateText("function getCSC() { return $cs_attacker::attackCS_Mod * 1000 + $cs_attacker::attackCS_Coef * 100"
                      " + $cs_attacker::attackCreatureCS_Mod * 10 + $cs_victim::isKnockedDown; }");
    mVictim.setKnockdownTurns(1);
    EXPECT_EQ(CCharacter::getChanceToCritical(&mAttacker, &mVictim, 3), 4000 + 200 + 70 + 1);
    EXPECT_STREQ(Con::getVariableText("$cs_attacker::attackCS_Mod"), "");
    EXPECT_STREQ(Con::getVariableText("$cs_victim::stats0"), "");
    EXPECT_STREQ(Con::getVariableText("$cs_victim::vsCS"), "");

    // A passive entry adds to the attack's modifier and scales its coefficient.
    CGC::get()->mPassiveEffects[1] = {effect(2, 6), effect(3, 3)};
    EXPECT_EQ(CCharacter::getChanceToCritical(&mAttacker, &mVictim, 3), 10000 + 600 + 70 + 1);
}

// Each failure must return 0 and log its own warning. The first call relies on getCSC not being
// defined yet.
TEST_F(CharacterCombatChance, CriticalChanceFailsQuietlyToZero)
{
    EXPECT_EQ(CCharacter::getChanceToCritical(&mAttacker, &mVictim, 3), 0);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::getChanceToCritical - THC function getCSC() wasn't found!"));
    Con::evaluateText("function getCSC() { return \"lots\"; }");
    EXPECT_EQ(CCharacter::getChanceToCritical(&mAttacker, &mVictim, 3), 0);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::getChanceToCritical - THC function getCSC() returned no number."));
    EXPECT_EQ(CCharacter::getChanceToCritical(&mAttacker, nullptr, 3), 0);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::getChanceToCritical - no victim!"));
    EXPECT_EQ(CCharacter::getChanceToCritical(&mAttacker, &mVictim, 50), 0);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::getChanceToCritical - attack data not found"));
    // A newly added character has no weapon, so this call stops before the formula.
    CCharacter& unarmed = add(3);
    EXPECT_EQ(CCharacter::getChanceToCritical(&unarmed, &mVictim, 3), 0);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::getChanceToCritical - no weapon!"));
    EXPECT_STREQ(Con::getVariableText("$cs_attacker::training"), "");
}

TEST_F(CharacterCombatChance, PassiveChanceByModeAndShield)
{
    ProgressionTables::get()->mSkills.setEffect(1, 1, 20);
    mAttacker.getSkillEntry(1)->setRaw(0);
    EXPECT_EQ(mAttacker.getChanceToWeaponPassiveEffect(-1), 20);
    // 20 from the skill table plus the attack's 30. Mode -1 above stands for no attack, so the 20
    // remains alone.
    EXPECT_EQ(mAttacker.getChanceToWeaponPassiveEffect(3), 50) << "the attack adds 30";
    ProgressionTables::get()->mSkills.setWeaponClassEffects(1, false);
    EXPECT_EQ(mAttacker.getChanceToWeaponPassiveEffect(3), 100) << "scaled: always, clamped";
    const CInvItem shield(CombatShield, 1);
    mAttacker.getStatEntry(CCharacter::StatStr)->current = 1;
    // The shield's chance follows strength: from 1 to 30 it rises by 145, or 5 a point. Neither -5
    // nor 140 is clamped, unlike the weapon's 100 above, so callers must accept values outside 0
    // to 100.
    EXPECT_EQ(mAttacker.getChanceToWeaponPassiveEffect(3, &shield), -5);
    mAttacker.getStatEntry(CCharacter::StatStr)->current = 30;
    EXPECT_EQ(mAttacker.getChanceToWeaponPassiveEffect(3, &shield), 140);
}

TEST_F(CharacterCombatChance, ArmourDamageChanceAddsTheBonusesAndClamps)
{
    Con::evaluateText("function getArmourDamageChance(%weapon, %armour) { return 20; }");
    const CInvItem sword(CombatSword, 1);
    const AttackData& attack = CGC::get()->mAttacks[3];
    // 10 for the creature type, 5 from the attack's effect 24 and 20 from the script.
    EXPECT_EQ(mVictim.getArmourDamageChance(sword, &attack, nullptr, true), 10 + 5 + 20);
    EXPECT_TRUE(mLog.contains("Test: Natural armour damage chance from weapon + attack effect bonus: 0 + 5 = 15"));
    EXPECT_TRUE(mLog.contains("Test: Final armour damage chance(natural + vsMetal - armour hardness + weap hardened "
                              "bonus): 15 + 20 - 0 + 0 = 35"));
    HitData critical;
    critical.critical = true;
    Con::evaluateText("function getArmourDamageChance(%weapon, %armour) { return 80; }");
    // The critical effects are needed to reach the limit: 10 + 5 + 80 is 95, and the further 50
    // takes the sum past 100.
    EXPECT_EQ(mVictim.getArmourDamageChance(sword, &attack, &critical, false), 100);
    EXPECT_EQ(mVictim.getArmourDamageChance(sword, nullptr, nullptr, false), 0);
    mVictim.getEquipment()[3] = CInvItem();
    // With slot 3 empty there is no armour to damage, whatever the attack adds.
    EXPECT_EQ(mVictim.getArmourDamageChance(sword, &attack, nullptr, false), 0);
}

TEST_F(CharacterCombatChance, ElevationCountsFloorsBelowUpToFive)
{
    mAttacker.setGridPosRaw({1, 1, 7});
    // Each floor below the attacker's 7 is worth 5: floor 4 gives 3 x 5 = 15. Floor 0 is seven
    // down but counts as five, so 25 is the most.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{7, 0}, {8, 0}, {6, 5}, {4, 15}, {0, 25}, {-100, 25}};
    for (const auto& [floor, bonus] : cases)
        EXPECT_EQ(mAttacker.getElevationBonus(floor), bonus) << floor;
}

TEST_F(CharacterCombatChance, ARollWithinTheChanceDamagesTheArmour)
{
    // A chance of 100 makes the roll succeed each time, so the test does not depend on the random
    // numbers.
    Con::evaluateText("function getArmourDamageChance(%weapon, %armour) { return 100; }"
                      "function getArmourDamageFromAttacks(%value, %metal) { return 2; }");
    AttackData plain;
    plain.effects = {effect(25, 1)};
    CGC::get()->mAttacks.push_back(plain);
    HitData hit;
    hit.attacker = &mAttacker;
    hit.weapon = CInvItem(CombatSword, 1);
    // The attack just appended comes after the three standard ones and the fixture's own at 3.
    hit.attackIndex = 4;
    hit.damage = 1;
    mVictim.onHit(hit, false);
    // The script's 2 plus 1 from the attack's effect 25. The log line below names the 2 alone.
    EXPECT_EQ(mVictim.getEquipment()[3].properties[CInvItem::PropDamageTaken], 3);
    EXPECT_TRUE(mLog.contains("Test: Armour damage: Success. Damage to <armour> = 2"));
    EXPECT_EQ(mController.mCalls.back(), "armour 1>2 armour 3");
}
} // namespace combat_chance_test

/*
 * Checks the values a character brings into a fight: damage range, damage reduction, protection
 * from criticals, and the weight carried. The fixture loads the standard attacks, and tests that
 * need special ones call setAttacks again, which places them from index 3 on. Most expected
 * numbers are sums of separate contributions, so a wrong total points to the part that went
 * missing.
 */
#include <gtest/gtest.h>

#include "combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"

namespace combat_values_test
{
using namespace test;

class CharacterCombat : public CombatGame
{
protected:
    CharacterCombat() { setAttacks(); }

    // Returns the range as a pair so that one comparison covers both ends. Starting from -1 shows
    // whether a failed call really writes 0 to both.
    std::pair<std::int32_t, std::int32_t> damage(CCharacter& who, std::int32_t attack, const CInvItem* weapon = nullptr,
                                                 HitData* hit = nullptr, const CCharacter* victim = nullptr)
    {
        std::int32_t low = -1;
        std::int32_t high = -1;
        who.getDamageOutput(attack, low, high, weapon, hit, victim);
        return {low, high};
    }
};

TEST_F(CharacterCombat, DamageRangeFollowsStrengthBerserkAndTheWeapon)
{
    CCharacter& fighter = add(1);
    fighter.getStatEntry(CCharacter::StatStr)->derived = 10;
    fighter.getEquipment()[6] = CInvItem(CombatSword, 1);
    using Range = std::pair<std::int32_t, std::int32_t>;
    // 8 x 1.1 = 8.8 rounds up; 4.4 rounds down.
    EXPECT_EQ(damage(fighter, 1), Range(4, 9));
    // Fast attacks read group 1: 2.2 -> 2, 5.5 -> 6.
    EXPECT_EQ(damage(fighter, 0), Range(2, 6));

    fighter.getCombatState().berserkTurns = 2;
    fighter.getCombatState().berserkDamage = 50;
    // The half again is applied to the rounded range: 4 x 1.5 = 6 and 9 x 1.5 = 13.5, rounded to
    // 14. Scaling the unrounded 4.4 and 8.8 would give 7 and 13.
    EXPECT_EQ(damage(fighter, 1), Range(6, 14));

    const CInvItem crossbow(CombatCrossbow, 1);
    // The fighter is still strong and berserk, yet the range is 4 to 8 and not the sword's 6 to
    // 14.
    EXPECT_EQ(damage(fighter, 1, &crossbow), Range(4, 8));
}

TEST_F(CharacterCombat, DamageWithoutWeaponOrAttackIsZero)
{
    CCharacter& fighter = add(1);
    fighter.getStatEntry(CCharacter::StatStr)->derived = 0;
    using Range = std::pair<std::int32_t, std::int32_t>;
    EXPECT_EQ(damage(fighter, 1), Range(0, 0));
    fighter.getEquipment()[8] = CInvItem(CombatSword, 1);
    EXPECT_EQ(damage(fighter, 1), Range(4, 8)) << "the first weapon slot holding a weapon";
    EXPECT_EQ(damage(fighter, -1), Range(0, 0));
    // Drops earlier messages, so the warning checked next must come from attack 40.
    mLog.clear();
    EXPECT_EQ(damage(fighter, 40), Range(0, 0));
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::getDamageOutput - attack data not found"));
    const CInvItem unknown(999, 1);
    EXPECT_EQ(damage(fighter, 1, &unknown), Range(0, 0));
}

// Covers flat, proportional and extra damage from attack effects, and checks that HitData records
// each share separately.
TEST_F(CharacterCombat, AttackEffectsShapeTheRange)
{
    AttackData coefficient;
    coefficient.damageType = 2;
    coefficient.effects = {effect(19, 1.0f), effect(18, 0.5f)};
    AttackData sameExtra;
    sameExtra.damageType = 2;
    sameExtra.effects = {effect(20, 1.0f)};
    AttackData extra;
    extra.damageType = 2;
    extra.effects = {effect(20, -1.0f)};
    extra.creatureDamageModifier = {{3, -2}};
    // The three attacks get the indexes 3, 4 and 5 in this order.
    setAttacks({coefficient, sameExtra, extra});
    CCharacter& fighter = add(1);
    fighter.getStatEntry(CCharacter::StatStr)->derived = 0;
    fighter.getEquipment()[6] = CInvItem(CombatSword, 1);
    CCharacter& scorpion = add(2);
    scorpion.setCreatureType(3);
    using Range = std::pair<std::int32_t, std::int32_t>;

    HitData hit;
    // 4-8 plus 1 is 5-9; halved, 2.5 -> 3 and 4.5 -> 5.
    EXPECT_EQ(damage(fighter, 3, nullptr, &hit), Range(3, 5));
    EXPECT_EQ(hit.damageModifier, 1);
    // The coefficient's share is kept as a difference from the range before it: 3 - 5 = -2 and 5 -
    // 9 = -4.
    EXPECT_EQ(hit.coefficientMin, -2);
    EXPECT_EQ(hit.coefficientMax, -4);
    EXPECT_EQ(damage(fighter, 4), Range(4, 8)) << "a range of one value adds nothing";
    HitData extraHit;
    // 4 to 8 plus an extra 2 to 5 is 6 to 13. The modifier of -2 for creature type 3 makes it 4 to
    // 11, and it needs the victim to be passed in.
    EXPECT_EQ(damage(fighter, 5, nullptr, &extraHit, &scorpion), Range(4, 11));
    EXPECT_EQ(extraHit.extraDamageMin, 2);
    EXPECT_EQ(extraHit.extraDamageMax, 5);
}

// Checks which armour pieces count for an attack. Target type 1 makes attack 3 meet the helmet in
// place of the body armour.
TEST_F(CharacterCombat, ReductionCountsThePiecesTheAttackMeets)
{
    AttackData head;
    head.targetType = 1;
    head.creatureReductionModifier = {{0, 1}};
    setAttacks({head});
    CCharacter& target = add(1);
    target.getEquipment()[3] = CInvItem(CombatArmour, 1);
    target.getEquipment()[1] = CInvItem(CombatHelmet, 1);
    target.getEquipment()[7] = CInvItem(CombatShield, 1);
    target.getEquipment()[3].properties[CInvItem::PropDamageTaken] = 1;
    target.getCombatState().berserkReduction = 10;

    // Berserk gives 10 and the armour 4. Passing true adds 1 more, as the 15 below and the 11 for
    // attack -1 show.
    EXPECT_EQ(target.getDamageReduction(1, false), 14);
    EXPECT_EQ(target.getDamageReduction(1, true), 15);
    // 10 for berserk, 2 for the helmet and 1 for the attack's entry for creature type 0.
    EXPECT_EQ(target.getDamageReduction(3, false), 13) << "helmet and the creature modifier, no armour";
    EXPECT_EQ(target.getDamageReduction(-1, true), 11);
    std::int32_t body = 0;
    std::int32_t helmet = 0;
    target.getBodyAndHeadReduction(body, helmet);
    EXPECT_EQ(body, 14);
    // 10 + 2: the creature modifier belongs to an attack, and none is given here.
    EXPECT_EQ(helmet, 12);
}

TEST_F(CharacterCombat, CriticalProtectionAddsNaturalShieldAndThePiece)
{
    AttackData head;
    head.targetType = 1;
    setAttacks({head});
    Con::evaluateText("function getNaturalVsCS(%con) { return %con * 2; }");
    CCharacter& target = add(1);
    target.getStatEntry(CCharacter::StatCon)->current = 5;
    target.getEquipment()[3] = CInvItem(CombatArmour, 1);
    target.getEquipment()[1] = CInvItem(CombatHelmet, 1);
    target.getEquipment()[7] = CInvItem(CombatShield, 1);
    // Natural 10 is constitution 5 doubled by the script, the shield gives 6 and the body armour
    // 4. Attack 3 aims at the head, so the helmet's 3 takes the armour's place.
    EXPECT_EQ(target.getVsCritical(1), 10 + 6 + 4);
    EXPECT_EQ(target.getVsCritical(3), 10 + 6 + 3);
    EXPECT_EQ(target.getVsCritical(-1), 10 + 6);
    std::int32_t parts[4] = {};
    target.getVsCriticalParts(parts[0], parts[1], parts[2], parts[3]);
    // The four parts come back as armour, shield, helmet and natural. Their values all differ, so
    // a swapped pair would be noticed.
    EXPECT_EQ(parts[0], 4);
    EXPECT_EQ(parts[1], 6);
    EXPECT_EQ(parts[2], 3);
    EXPECT_EQ(parts[3], 10);
}

TEST_F(CharacterCombat, WeightCountsStacksAndEquipment)
{
    CCharacter& carrier = add(1);
    carrier.getEquipment()[6] = CInvItem(CombatBow, 1);
    carrier.getInventory().add(CInvItem(CombatArrow, 3));
    CInvItem sharp(CombatArrow, 3);
    sharp.properties[CInvItem::PropSharpened] = 1;
    carrier.getInventory().add(sharp);
    EXPECT_NEAR(carrier.getWeight(), 2.1f, 1e-5f);
    carrier.getInventory().add(CInvItem(999, 4));
    mLog.clear();
    // An item without a known definition weighs nothing but is reported, so one bad entry does not
    // spoil the total.
    EXPECT_NEAR(carrier.getWeight(), 2.1f, 1e-5f);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::getWeight - invalid inv item 999."));
}

TEST_F(CharacterCombat, CarryingCapacityFallsBackWithoutTheFormula)
{
    CCharacter& carrier = add(1);
    carrier.getStatEntry(CCharacter::StatStr)->current = 6;
    EXPECT_FLOAT_EQ(carrier.getMaxWeight(), 175.0f);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::getMaxWeight - getMaxCarryWeight() is not exposed to script, "
                              "using default formula."));
    // Strength is 6, so 6 * 10 + 0.5 is 60.5. The half shows that the script's result is not cut
    // down to a whole number.
    Con::evaluateText("function getMaxCarryWeight() { return $ownStats[0] * 10 + 0.5; }");
    EXPECT_FLOAT_EQ(carrier.getMaxWeight(), 60.5f);
}
} // namespace combat_values_test

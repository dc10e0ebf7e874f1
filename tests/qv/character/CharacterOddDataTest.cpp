/*
 * Sends a creature type, an item and attack numbers that the rules have no data for through the
 * hit, damage and hit-chance code, and expects zeros or empty lists in return. The fixture sets up
 * one armed attacker and one victim, and the tests drive them through onHit or through the query
 * methods. Plain damage still has to come off the victim's hit points in both hit tests.
 */
#include <gtest/gtest.h>

#include "combatDoubles.h"
#include "combatFixture.h"

namespace odd_data_test
{
using namespace test;

/// Item records and attack tables are the designers' data: values outside
/// what the rules know give neutral answers and a warning, never a fault.
class CharacterOddData : public CombatGame
{
protected:
    CharacterOddData()
    {
        // One attack carries seven effects, so a single hit shows whether any of those checked
        // later gets through.
        AttackData everything;
        everything.damageType = 2;
        everything.effects = {effect(6, 2, 5),  effect(9, 0, 3), effect(14, 2), effect(15, 2),
                              effect(22, 2, 3), effect(26, 3),   effect(29, 2)};
        setAttacks({everything});
        // Both hit tests count down from 30: 6 damage leaves 24, and 5 damage leaves 25.
        mVictim.setHP(30);
        mAttacker.getEquipment()[6] = CInvItem(CombatSword, 1);
    }

    ControllerDouble mController;
    WindowsDouble mWindows;
    AudioDouble mAudio;
    // Members are initialised before the constructor body runs, so the body can already use both
    // characters.
    CCharacter& mAttacker = add(1);
    CCharacter& mVictim = add(5);
};

TEST_F(CharacterOddData, AnUnknownCreatureTypeTakesTheDamageButNoEffects)
{
    mVictim.setCreatureType(10);
    HitData hit;
    hit.attacker = &mAttacker;
    hit.weapon = CInvItem(CombatSword, 1);
    hit.weaponClass = 1;
    hit.attackIndex = 3;
    hit.damage = 6;
    mVictim.onHit(hit, true);
    EXPECT_EQ(mVictim.getHP(), 24);
    const CombatState& state = mVictim.getCombatState();
    EXPECT_TRUE(state.thcPenalties.empty());
    EXPECT_TRUE(state.bleeding.empty());
    EXPECT_EQ(state.impaledTurns, 0);
    EXPECT_EQ(state.immobilizedTurns, 0);
    EXPECT_TRUE(
        mLog.contains("Warning: CCharacter::creatureIsAttackEffectApplicable - unknown creature type 10."));
}

TEST_F(CharacterOddData, AWeaponWithoutARecordIsNeutral)
{
    const CInvItem ghost(4242, 1);
    // The outputs start at -1, so reading 0 afterwards proves that the call wrote them and did not
    // just return early.
    std::int32_t low = -1;
    std::int32_t high = -1;
    mAttacker.getDamageOutput(1, low, high, &ghost);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);

    std::int32_t chance = -1;
    bool dodge = true;
    CCharacter::getChanceToHit(&mAttacker, &mVictim, 1, chance, dodge, -1, -1, &ghost);
    EXPECT_EQ(chance, 0);
    EXPECT_EQ(CCharacter::getChanceToCritical(&mAttacker, &mVictim, 1, &ghost), 0);

    // A hit with it still lands, but brings no poison, acid or special
    // effect, and no weapon report.
    HitData hit;
    hit.attacker = &mAttacker;
    hit.weapon = ghost;
    hit.attackIndex = 1;
    hit.damage = 5;
    mVictim.onHit(hit, false);
    EXPECT_EQ(mVictim.getHP(), 25);
    EXPECT_TRUE(mVictim.getCombatState().poison.empty());
    EXPECT_EQ(mController.mCalls, CallLog{});
}

TEST_F(CharacterOddData, AttackIndicesOutsideTheTableAskNothing)
{
    // One index below zero, one small and one far too large, so both ends of the range check are
    // covered.
    for (const std::int32_t attack : {-5, 4, 1000})
    {
        std::int32_t low = -1;
        std::int32_t high = -1;
        mAttacker.getDamageOutput(attack, low, high);
        EXPECT_EQ(low, 0) << attack;
        EXPECT_EQ(high, 0) << attack;
        EXPECT_EQ(mVictim.getDamageReduction(attack, true), 0) << attack;
        std::int32_t chance = -1;
        bool dodge = true;
        CCharacter::getChanceToHit(&mAttacker, &mVictim, attack, chance, dodge);
        EXPECT_EQ(chance, 0) << attack;
    }
}
} // namespace odd_data_test

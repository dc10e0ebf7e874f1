/*
 * Checks how gatherHitInfo turns an attack and its outcome for one victim into a HitData record.
 * The attack double returns a fixed impact and logs the flags it was asked with, so a test sees
 * both what went into the calculation and what came out in the record. Each test picks an attack
 * index, usually stores an attempt result under the victim's ID 5, and then gathers the hit. The
 * record combines the impact, the attack's own fields and what is decided on the victim's side:
 * whether the shield was struck and which material the blow met.
 */
#include <gtest/gtest.h>

#include "../items/itemFixtures.h"
#include "combatDoubles.h"
#include "combatFixture.h"
#include "core/stream/memStream.h"
#include "qv/combat/attackObject.h"

namespace hit_info_test
{
using namespace test;

// These must follow the order of the list passed to setAttacks in the fixture, which puts its
// entries after the plain ones.
enum : std::int32_t
{
    // Attack indices after the three plain ones.
    Reroll = 3,
    Area = 4,
    Head = 5,
};

/// An attack whose impact is set by the test; it notes how it was asked.
class AttackDouble : public AttackObject
{
public:
    void calcHitData(HitResult& result, CCharacter* victim, bool preview, bool reroll, bool blocked) override
    {
        // The flags are logged before the result is written; a null victim is logged as -1.
        mCalls.push_back(callLine("calc %d preview %d reroll %d blocked %d", victim ? victim->getID() : -1,
                                  preview, reroll, blocked));
        result = mImpact;
    }

    HitResult mImpact;
    CallLog mCalls;
};

// Holds one attack that every test adjusts. The attacker has ID 1 and the victim ID 5, and those
// IDs appear in the call log and in the attempt results.
class CharacterHitInfo : public CombatGame
{
protected:
    CharacterHitInfo()
    {
        AttackData reroll;
        // Tags are a 64-bit mask indexed by tag number, hence the unsigned long long one in the
        // shift.
        reroll.tags = 1ull << AttackData::TagReroll;
        AttackData area;
        area.attackType = 2;
        AttackData head;
        head.targetType = 1;
        setAttacks({reroll, area, head});
        mAttack.mAttacker = &mAttacker;
        mAttack.mWeapon = CInvItem(CombatSword, 1);
        mAttack.mTargetTile[0] = 7;
        mAttack.mTargetTile[1] = 5;
        mAttack.mTargetTile[2] = 1;
        mAttack.mImpact.critical = true;
        mAttack.mImpact.passiveEffect = true;
        // The values differ from one another so that a mixed-up field shows. The distance is
        // negative to check that its sign survives the copy.
        mAttack.mImpact.damage = 9;
        mAttack.mImpact.knockdown = 2;
        mAttack.mImpact.knockdownDist = -1;
    }

    AttackDouble mAttack;
    CCharacter& mAttacker = add(1);
    CCharacter& mVictim = add(5);
};

TEST_F(CharacterHitInfo, TheImpactAndTheAttackFillTheRecord)
{
    mAttack.mAttackIndex = Reroll;
    // The attempt result is looked up by character ID, so 5 has to match mVictim. A shield hit
    // reaches the calculation as blocked 1, and the attack's reroll tag as reroll 1.
    mAttack.setAttackAttemptResult(5, AttackObject::HitShield);
    HitData hit;
    mVictim.gatherHitInfo(hit, mAttack);
    EXPECT_EQ(mAttack.mCalls, CallLog{"calc 5 preview 0 reroll 1 blocked 1"});
    EXPECT_TRUE(hit.shieldStruck);
    EXPECT_TRUE(hit.critical);
    EXPECT_TRUE(hit.passiveTriggered);
    EXPECT_EQ(hit.damage, 9);
    EXPECT_EQ(hit.knockdownTurns, 2);
    EXPECT_EQ(hit.knockbackDistance, -1);
    EXPECT_EQ(hit.attacker, &mAttacker);
    EXPECT_EQ(hit.weapon.id, std::uint32_t(CombatSword));
    EXPECT_EQ(hit.weaponClass, 1);
    EXPECT_EQ(hit.attackIndex, Reroll);
    EXPECT_EQ(hit.targetTile[0], 7);
    EXPECT_EQ(hit.targetTile[1], 5);
    EXPECT_EQ(hit.targetTile[2], 1);
    EXPECT_EQ(hit.materialKind, 2) << "no metal protection";
}

TEST_F(CharacterHitInfo, OnlySingleTargetAttacksMeetAShield)
{
    struct Case
    {
        std::int32_t attack;
        std::int32_t result;
        bool struck;
    };
    // HitShield and Block both count as striking the shield, but only for a single-target attack.
    // An area attack with the same results leaves the shield out, and the calculation is then told
    // that nothing was blocked.
    const Case cases[] = {
        {1, AttackObject::Hit, false},      {1, AttackObject::HitShield, true},
        {1, AttackObject::Block, true},     {1, AttackObject::Dodge, false},
        {Area, AttackObject::Block, false}, {Area, AttackObject::HitShield, false},
    };
    for (const Case& c : cases)
    {
        mAttack.mAttackIndex = c.attack;
        mAttack.setAttackAttemptResult(5, c.result);
        // The double is shared by all cases, so its log is emptied to leave one call to compare.
        mAttack.mCalls.clear();
        HitData hit;
        mVictim.gatherHitInfo(hit, mAttack);
        EXPECT_EQ(hit.shieldStruck, c.struck) << c.attack << " " << c.result;
        EXPECT_EQ(mAttack.mCalls, CallLog{callLine("calc 5 preview 0 reroll 0 blocked %d", c.struck)});
    }
}

TEST_F(CharacterHitInfo, AlchemyMakesNoHitSoundAndAMissingAttackIsPlain)
{
    mAttack.mAttackIndex = 1;
    mAttack.mWeapon = CInvItem(CombatAcidFlask, 1);
    HitData hit;
    mVictim.gatherHitInfo(hit, mAttack);
    EXPECT_EQ(hit.materialKind, 0);
    EXPECT_EQ(hit.weaponClass, 7);

    // No attack has index 40, so default attack data stands in after a warning. The record still
    // keeps the index it was given, and the damage still comes from the impact.
    mAttack.mAttackIndex = 40;
    mAttack.mWeapon = CInvItem(CombatSword, 1);
    mAttack.setAttackAttemptResult(5, AttackObject::Block);
    HitData plain;
    mVictim.gatherHitInfo(plain, mAttack);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::gatherHitInfo - attack data not found"));
    EXPECT_TRUE(plain.shieldStruck) << "the default attack is a single-target one";
    EXPECT_EQ(plain.attackIndex, 40);
    EXPECT_EQ(plain.damage, 9);
}
TEST_F(CharacterHitInfo, MetalOnThePieceTheBlowMeetsRings)
{
    // A helmet mostly of the metal material.
    InvItemInfo helmet = makeItemInfo(CombatHelmet, ItemType::Helmet);
    // The remaining material slots get -1, so the helmet's only material is the one in slot 0,
    // with a share of 80.
    for (std::size_t slot = 1; slot < InvItemInfo::MaterialSlots; ++slot)
        helmet.materials[slot] = -1;
    helmet.materials[0] = 1400;
    helmet.materialShares[0] = 80;
    const std::string bytes = itemsFile({helmet});
    // The stream reads straight from the string's memory, so bytes has to live until the load is
    // done.
    MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
    ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
    mVictim.getEquipment()[1] = CInvItem(CombatHelmet, 1);
    mVictim.getEquipment()[3] = CInvItem(CombatArmour, 1);

    // Both attacks meet the same victim. The head attack is judged by the helmet in slot 1 and
    // gives 1; the plain attack does not look at the helmet and gives 2.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{Head, 1}, {1, 2}};
    for (const auto& [attack, kind] : cases)
    {
        mAttack.mAttackIndex = attack;
        HitData hit;
        mVictim.gatherHitInfo(hit, mAttack);
        EXPECT_EQ(hit.materialKind, kind) << attack;
    }
}
} // namespace hit_info_test

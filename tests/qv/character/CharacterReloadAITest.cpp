/*
 * Checks which ammunition reloadWeaponAI puts into a weapon and what it reports when something is
 * missing. The fixture arms an archer with a bow, a target and three kinds of arrows, and a combat
 * profile with two thresholds decides between them: low protection calls for barbed arrows, high
 * protection for piercing ones, the range between for regular ones. The tests vary the planned
 * attack and the target's protection, then read the loaded id from equipment slot 6. The last test
 * looks at the profile lookup itself.
 */
#include <gtest/gtest.h>

#include "combatDoubles.h"
#include "combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"

namespace reload_ai_test
{
using namespace test;

/// A profile that sets only the two arrow thresholds.
CombatProfile arrowProfile(const char* name, std::int32_t barbed, std::int32_t piercing)
{
    CombatProfile profile;
    profile.name = name;
    profile.drReqBarbedArrow = barbed;
    profile.drReqPiercingArrow = piercing;
    return profile;
}

class CharacterReloadAI : public CombatGame
{
protected:
    CharacterReloadAI()
    {
        AttackData body;
        body.targetType = 0;
        AttackData head;
        head.targetType = 1;
        AttackData odd;
        odd.targetType = 4;
        // Planned attacks 3, 4 and 5 reach these three entries, so 3 aims at the body, 4 at the
        // head and 5 at a target type that the reload refuses.
        setAttacks({body, head, odd});
        // The reload finds its arrow kinds through these script variables. They are global, so the
        // destructor sets them back to 0.
        Con::setVariableInt("$ammo_id_regular", CombatArrow);
        Con::setVariableInt("$ammo_id_piercing", CombatPiercingArrow);
        Con::setVariableInt("$ammo_id_barbed", CombatBarbedArrow);
        CGC::get()->mCombatProfiles = {arrowProfile("default", 2, 6)};
        // Works on mArcher and reads mTarget, which is possible here because the members are bound
        // before the constructor body runs.
        arm(mArcher);
    }
    void arm(CCharacter& archer)
    {
        archer.setCombatProfile("default");
        archer.setCombatTarget(mTarget.getID());
        archer.getEquipment()[6] = CInvItem(CombatBow, 1);
        fillQuiver(archer);
    }
    void fillQuiver() { fillQuiver(mArcher); }
    // Three stacks of equal size, so the kind that gets loaded depends on the protection and not
    // on which stack is larger.
    static void fillQuiver(CCharacter& archer)
    {
        ItemList& pack = archer.getInventory();
        pack.mItems.clear();
        pack.addInvItem(CInvItem(CombatArrow, 4));
        pack.addInvItem(CInvItem(CombatPiercingArrow, 4));
        pack.addInvItem(CInvItem(CombatBarbedArrow, 4));
    }
    ~CharacterReloadAI() override
    {
        for (const char* name : {"$ammo_id_regular", "$ammo_id_piercing", "$ammo_id_barbed"})
            Con::setVariableInt(name, 0);
    }

    // Reads 0 as long as nothing is loaded.
    std::uint32_t loadedId() const
    {
        return std::uint32_t(mArcher.getEquipment()[6].properties[CInvItem::PropAmmoId]);
    }

    ControllerDouble mController;
    CCharacter& mArcher = add(1);
    CCharacter& mTarget = add(2);
};

TEST_F(CharacterReloadAI, TheBowTakesTheArrowTheTargetsProtectionCallsFor)
{
    struct Case
    {
        const char* name;
        std::int32_t attack;
        std::uint32_t armour;
        std::uint32_t helmet;
        std::uint32_t arrow;
    };
    // The armour protects 5, the helmet 2; barbed up to 2, piercing from 6.
    const Case cases[] = {
        {"no chosen attack keeps regular", -1, CombatArmour, 0, CombatArrow},
        {"attack 0 is no choice", 0, CombatArmour, 0, CombatArrow},
        {"body between the thresholds", 3, CombatArmour, 0, CombatArrow},
        {"bare body", 3, 0, 0, CombatBarbedArrow},
        {"head under a helmet", 4, CombatArmour, CombatHelmet, CombatBarbedArrow},
        {"an attack index past the table", 40, CombatArmour, 0, CombatArrow},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        fillQuiver();
        // A fresh bow and a full pack for each row, because the row before has loaded the bow.
        mArcher.getEquipment()[6] = CInvItem(CombatBow, 1);
        // Slot 3 holds the armour and slot 1 the helmet. An id of 0 in the row empties the slot.
        mTarget.getEquipment()[3] = entry.armour ? CInvItem(entry.armour, 1) : CInvItem();
        mTarget.getEquipment()[1] = entry.helmet ? CInvItem(entry.helmet, 1) : CInvItem();
        mArcher.getCombatAi().plannedAttack = entry.attack;
        // Starts as false so that the check below shows that the call sets it.
        bool enough = false;
        mArcher.reloadWeaponAI(enough, true);
        EXPECT_TRUE(enough);
        EXPECT_EQ(loadedId(), entry.arrow);
    }
}

TEST_F(CharacterReloadAI, HeavyArmourCallsForPiercingArrows)
{
    mTarget.getEquipment()[3] = CInvItem(CombatArmour, 1);
    // Raises the armour's 5 to 6, which is exactly where piercing arrows begin.
    mTarget.getCombatState().berserkReduction = 1;
    mArcher.getCombatAi().plannedAttack = 3;
    bool enough = false;
    mArcher.reloadWeaponAI(enough, true);
    EXPECT_EQ(loadedId(), std::uint32_t(CombatPiercingArrow));
    // The whole stack of 4 goes into the bow.
    EXPECT_EQ(mArcher.getEquipment()[6].properties[CInvItem::PropAmmoCount], 4);
}

TEST_F(CharacterReloadAI, TheCrossbowIsPaidAndReloadedOnlyWhenEmpty)
{
    // A character without a script object of its own, so the unit binds to none.
    CCharacter& shooter = add(CCharacterCommon::NoProxyId);
    arm(shooter);
    UnitDouble unit;
    shooter.setClientUnit(&unit);
    shooter.getEquipment()[6] = CInvItem(CombatHeavyCrossbow, 1);
    // Above the piercing threshold of 6, so piercing ammunition is expected although no attack is
    // planned.
    shooter.mTargetArmourDR = 9;
    const auto loaded = [&shooter]
    { return std::uint32_t(shooter.getEquipment()[6].properties[CInvItem::PropAmmoId]); };

    // Two points are too few: the call reports false, loads nothing and takes nothing.
    shooter.setAP(2);
    bool enough = true;
    shooter.reloadWeaponAI(enough, false);
    EXPECT_FALSE(enough);
    EXPECT_EQ(loaded(), 0u);
    EXPECT_EQ(shooter.getAP(), 2);

    // The reload costs 3, so 5 points leave 2. The unit is then told once to show the weapon.
    shooter.setAP(5);
    shooter.reloadWeaponAI(enough, false);
    EXPECT_TRUE(enough);
    EXPECT_EQ(loaded(), std::uint32_t(CombatPiercingArrow));
    EXPECT_EQ(shooter.getAP(), 2);
    EXPECT_EQ(unit.mCalls, CallLog{"showWeapon 218"});

    // Loaded, or asked as a bow shot: nothing more happens.
    shooter.reloadWeaponAI(enough, false);
    shooter.reloadWeaponAI(enough, true);
    EXPECT_EQ(shooter.getAP(), 2);
    EXPECT_EQ(unit.mCalls.size(), 1u);
    // The unit is a local object, while the shooter belongs to the fixture and lives on, so the
    // link has to be cut before the test returns.
    shooter.setClientUnit(nullptr);
}

// The pieces are taken away one after another: profile, valid attack target, enemy, weapon.
// Earlier losses stay in place, and the log is not cleared, so each check looks for a text of its
// own.
TEST_F(CharacterReloadAI, MissingPiecesStopWithTheirWarning)
{
    bool enough = false;
    mArcher.setCombatProfile("archer");
    CGC::get()->mCombatProfiles.clear();
    mArcher.reloadWeaponAI(enough, true);
    // A missing profile is no lack of action points, so the flag comes back true although nothing
    // was loaded.
    EXPECT_TRUE(enough);
    EXPECT_TRUE(
        mLog.contains("Warning: CCharacter::reloadWeaponAI - character has wrong combat profile. Can't "
                      "find the archer profile."));
    EXPECT_EQ(loadedId(), 0u);

    // An unknown name falls back to "default".
    CGC::get()->mCombatProfiles = {arrowProfile("default", 2, 6)};
    // Attack 5 is the entry with target type 4, which is neither body nor head.
    mArcher.getCombatAi().plannedAttack = 5;
    mArcher.reloadWeaponAI(enough, true);
    EXPECT_TRUE(
        mLog.contains("Warning: CGC::getCombatProfile - archer profile is not found. Trying to get the "
                      "default profile..."));
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::reloadWeaponAI - incorrect attack target."));

    mArcher.setCombatTarget(-1);
    mArcher.reloadWeaponAI(enough, true);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::reloadWeaponAI - enemy is not found."));

    mArcher.getEquipment()[6] = CInvItem();
    mArcher.reloadWeaponAI(enough, true);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::reloadWeaponAI - weap is not found."));
}

// The pack holds three arrows, but their id is registered only as plant ammunition while the
// regular id is 0. The archer must count as out of ammunition instead of taking them.
TEST_F(CharacterReloadAI, WithoutArrowsTheArcherIsOutOfAmmunition)
{
    mArcher.getInventory().mItems.clear();
    // Plant arrows count for plants only.
    Con::setVariableInt("$ammo_id_plant", CombatArrow);
    Con::setVariableInt("$ammo_id_regular", 0);
    mArcher.getInventory().addInvItem(CInvItem(CombatArrow, 3));
    bool enough = false;
    mArcher.reloadWeaponAI(enough, true);
    // The fixture's destructor does not reset this variable, so the test has to.
    Con::setVariableInt("$ammo_id_plant", 0);
    EXPECT_TRUE(mArcher.mOutOfAmmo);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::reloadWeaponAI - no ammo found."));
    EXPECT_EQ(loadedId(), 0u);
}

TEST_F(CharacterReloadAI, TheBiggestStackOfTheKindIsLoaded)
{
    CInvItem small(CombatArrow, 2);
    CInvItem big(CombatArrow, 9);
    // The metal marks the larger stack, since both have the same id. The smaller one is added
    // first, so taking the first match would load metal 0 and fail the last check.
    big.properties[CInvItem::PropMetal] = 3;
    ItemList& pack = mArcher.getInventory();
    pack.mItems.clear();
    pack.addInvItem(small);
    pack.addInvItem(big);
    bool enough = false;
    mArcher.reloadWeaponAI(enough, true);
    EXPECT_EQ(loadedId(), std::uint32_t(CombatArrow));
    EXPECT_EQ(mArcher.getEquipment()[6].properties[CInvItem::PropAmmoMetal], 3);
}
} // namespace reload_ai_test

namespace reload_ai_test
{
// Upper and lower case count, also for the fallback. The second argument decides whether an
// unknown name may fall back to "default" and log the warning.
TEST_F(CharacterReloadAI, ProfilesAreFoundByTheirExactName)
{
    CGC& controller = *CGC::get();
    controller.mCombatProfiles = {arrowProfile("default", 1, 2), arrowProfile("Default", 3, 4)};
    EXPECT_EQ(controller.getCombatProfile("Default", false)->drReqBarbedArrow, 3);
    EXPECT_EQ(controller.getCombatProfile("DEFAULT", false), nullptr);
    // Has to come before the call with true, because the log keeps what that call writes.
    EXPECT_FALSE(
        mLog.contains("Warning: CGC::getCombatProfile - DEFAULT profile is not found. Trying to get the "
                      "default profile..."));
    EXPECT_EQ(controller.getCombatProfile("DEFAULT", true)->drReqBarbedArrow, 1);
    EXPECT_TRUE(
        mLog.contains("Warning: CGC::getCombatProfile - DEFAULT profile is not found. Trying to get the "
                      "default profile..."));
    // Only "Default" is left now, and the fallback does not accept it in place of "default", so
    // the result is null.
    controller.mCombatProfiles.erase(controller.mCombatProfiles.begin());
    EXPECT_EQ(controller.getCombatProfile("DEFAULT", true), nullptr);
}
} // namespace reload_ai_test

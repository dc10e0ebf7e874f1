/*
 * Checks which tiles a character can strike with a given weapon and attack. The fixture loads item
 * records from a byte string, fills the attack table and defines script functions that return the
 * tiles of area attacks. The tests then go from the plain distance rule, through the choice of
 * weapon and attack when none is named, to the variants that take another character into account.
 * Item ids and attack numbers must agree between the records, the table and the cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "../items/itemFixtures.h"
#include "characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "core/stream/memStream.h"
#include "qv/items/invItem.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/units/rtsUnit.h"
#include "support/logCapture.h"

namespace reach_test
{
// These ids are written into the item records and used again to make the items, which is how an
// item finds its record.
enum : std::uint32_t
{
    Sword = 100,
    Bow = 101,
    CloseBow = 102,
    Spear = 103,
    SquareBlade = 104,
    Shield = 105,
};

// Each value is both an index into the controller's attack table and a bit position in a weapon's
// allowed attacks. Sweep, for example, is entry 5 and bit 1 << 5. A new attack needs the same
// place in both.
enum : std::int32_t
{
    Stab = 0,
    Shoot = 1,
    Throw = 2,
    Burst = 3,
    Ring = 4,
    Sweep = 5,
    Lunge = 6,
};

// The attacks argument is a bit mask, not an attack number: a weapon that can only Shoot passes 1u
// << Shoot.
InvItemInfo weapon(std::int32_t id, std::int16_t weaponClass, std::int16_t range, std::uint64_t attacks,
                   std::uint32_t flags = 0)
{
    InvItemInfo info = test::makeItemInfo(id, ItemType::Weapon);
    info.weaponClass = weaponClass;
    info.range = range;
    info.allowedAttacks = attacks;
    info.flags = flags;
    return info;
}

class CharacterReach : public test::CharacterGame
{
protected:
    CharacterReach()
    {
        // Has the same class, range and attack as the plain bow, so the point-blank value alone
        // explains why it can hit an adjacent target.
        InvItemInfo closeBow = weapon(CloseBow, 5, 8, 1u << Shoot);
        closeBow.pointBlank = 1;
        InvItemInfo shield = test::makeItemInfo(Shield, ItemType::Shield);
        shield.range = 1;
        shield.allowedAttacks = 1u << Stab;
        const std::string bytes = test::itemsFile({
            weapon(Sword, 1, 1, (1u << Stab) | (1u << Throw) | (1u << Burst) | (1u << Ring) | (1u << Sweep)),
            weapon(Bow, 5, 8, 1u << Shoot),
            closeBow,
            weapon(Spear, 4, 2, (1u << Stab) | (1u << Lunge), ItemFlag::TwoHanded),
            weapon(SquareBlade, 1, 2, 1u << Stab, ItemFlag::SquareRange),
            shield,
        });
        // The stream is given a pointer into bytes, so the string is kept in a local that lives
        // until loading is done.
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");

        AttackData stab, shoot, thrown, burst, ring, sweep, lunge;
        // The shift is done in 64 bits, because the tag number may lie beyond the width of an int.
        thrown.tags = std::uint64_t(1) << AttackData::TagForceRanged;
        burst.attackType = 1;
        burst.forcedRange = 3;
        ring.attackType = AttackData::CharCentricFixed;
        ring.tilesFunction = "ringTiles";
        sweep.attackType = AttackData::CharCentricDir;
        sweep.tilesFunction = "aheadTiles";
        lunge.forcedRange = 3;
        // The order must follow the attack enum, because attacks are looked up by position.
        CGC::get()->mAttacks = {stab, shoot, thrown, burst, ring, sweep, lunge};
        // Offsets from the attacker's tile: from (10, 10) they mean (11, 10) and (9, 10). A fixed
        // area is not turned toward the target, so (10, 11) stays out of reach.
        Con::evaluateText("function ringTiles(%size) { return \"1,0,0;-1,0,0\"; }");
        // Drawn facing +y: the two tiles straight ahead.
        Con::evaluateText("function aheadTiles(%size) { return \"0,1,0;0,2,0\"; }");
    }

    test::LogCapture mLog;
};

TEST_F(CharacterReach, RangeShapesAndMinimumDistances)
{
    struct Case
    {
        const char* what;
        // A bow's range of 8 counts both axes together, so (14, 14) at 4 + 4 is reached and (14,
        // 15) at 9 is not. The square blade takes the larger axis instead: (12, 12) counts as 2.
        // The spear's range of 2 also takes in offsets such as (1, 2), but not (0, 3).
        std::uint32_t item;
        std::int32_t attack;
        // Height adds 5 tiles of range per floor above the target, up to 25. Two floors up, the
        // bow reaches 8 + 10 = 18 tiles. Eight floors up it reaches 8 + 25 = 33 and not 8 + 40, so
        // x = 43 is the last tile in that row.
        std::int32_t ownFloor;
        // A directed area is turned to face the target: the offsets (0, 1) and (0, 2) become (1,
        // 0) and (2, 0) for a target toward +x, which covers (12, 10).
        TilePos target;
        bool reaches;
    };
    // Every attack is made from (10, 10) on the character's own floor.
    const Case cases[] = {
        {"the from tile itself, even by an area attack", Sword, Burst, 0, {10, 10, 0}, false},
        {"a sword's adjacent tile", Sword, Stab, 0, {10, 11, 0}, true},
        {"a sword's diagonal is two tiles", Sword, Stab, 0, {11, 11, 0}, false},
        {"melee never reaches another floor", Sword, Stab, 1, {10, 11, 0}, false},
        {"a bow's full range", Bow, Shoot, 0, {14, 14, 0}, true},
        {"beyond a bow's range", Bow, Shoot, 0, {14, 15, 0}, false},
        {"two floors up add ten tiles", Bow, Shoot, 2, {20, 18, 0}, true},
        {"two floors up, one tile more", Bow, Shoot, 2, {20, 19, 0}, false},
        {"one floor below adds nothing", Bow, Shoot, 0, {14, 15, 1}, false},
        {"eight floors up add at most 25", Bow, Shoot, 8, {43, 10, 0}, true},
        {"eight floors up, one more", Bow, Shoot, 8, {44, 10, 0}, false},
        {"a bow cannot shoot an adjacent target", Bow, Shoot, 0, {11, 10, 0}, false},
        {"a point-blank bow can", CloseBow, Shoot, 0, {11, 10, 0}, true},
        {"a thrown sword hits an adjacent target", Sword, Throw, 0, {9, 10, 0}, true},
        {"a long spear reaches (1, 2)", Spear, Stab, 0, {11, 12, 0}, true},
        {"a long spear reaches (2, 1)", Spear, Stab, 0, {12, 11, 0}, true},
        {"a long spear reaches (2, 0)", Spear, Stab, 0, {12, 10, 0}, true},
        {"a long spear's (0, 3) is too far", Spear, Stab, 0, {10, 13, 0}, false},
        {"a long spear cannot stab adjacent", Spear, Stab, 0, {10, 9, 0}, false},
        {"a spear's forced range replaces its own", Spear, Lunge, 0, {10, 13, 0}, true},
        {"a forced range ends the spear's extra diagonal", Spear, Lunge, 0, {12, 12, 0}, false},
        {"a spear with a forced range stabs adjacent", Spear, Lunge, 0, {10, 9, 0}, true},
        {"a square range reaches its corner", SquareBlade, Stab, 0, {12, 12, 0}, true},
        {"a square range ends at its edge", SquareBlade, Stab, 0, {13, 10, 0}, false},
        {"a shield strikes adjacent", Shield, Stab, 0, {10, 11, 0}, true},
        {"a cursor area within its forced range", Sword, Burst, 0, {12, 11, 0}, true},
        {"a cursor area beyond it", Sword, Burst, 0, {12, 12, 0}, false},
        {"a fixed area's offset", Sword, Ring, 0, {9, 10, 0}, true},
        {"a fixed area's other tile", Sword, Ring, 0, {10, 11, 0}, false},
        {"a directed area ahead toward +y", Sword, Sweep, 0, {10, 12, 0}, true},
        {"a directed area turned toward +x", Sword, Sweep, 0, {12, 10, 0}, true},
        {"a directed area turned toward -x", Sword, Sweep, 0, {8, 10, 0}, true},
        {"a directed area's diagonal", Sword, Sweep, 0, {11, 11, 0}, false},
    };
    CCharacter& fighter = add(1);
    for (const Case& c : cases)
    {
        // The floor goes into both the character's position and the from tile passed below, so the
        // two never disagree about the height.
        fighter.setGridPosRaw({10, 10, c.ownFloor});
        const CInvItem item(c.item, 1);
        EXPECT_EQ(fighter.reachesWithWeaponDist(c.target, {10, 10, c.ownFloor}, c.attack, &item), c.reaches)
            << c.what;
    }
}

TEST_F(CharacterReach, TheWeaponInHandAndItsAttackAreChosen)
{
    CCharacter& fighter = add(1);
    fighter.setGridPosRaw({5, 5, 0});
    EXPECT_FALSE(fighter.reachesWithWeapon({5, 6, 0}, Stab)) << "nothing in hand";

    // Slot 7 is filled while slot 6 stays empty, so the search has to go on to the hand that holds
    // something. Its usage mode then stands in for the attack given as -1.
    fighter.getEquipment()[7] = CInvItem(Bow, 1);
    fighter.setSlotUsageMode(7, Shoot);
    EXPECT_TRUE(fighter.reachesWithWeapon({5, 12, 0}, -1)) << "the first hand slot's weapon and usage mode";
    EXPECT_FALSE(fighter.reachesWithWeapon({5, 6, 0}, -1));

    // A weapon not in hand uses its first allowed attack.
    const CInvItem spear(Spear, 1);
    EXPECT_TRUE(fighter.reachesWithWeapon({6, 7, 0}, -1, &spear));

    // With no usage mode and no attack named there is nothing to judge the range by, so the answer
    // turns to false for a tile reached a moment ago.
    fighter.setSlotUsageMode(7, -1);
    EXPECT_FALSE(fighter.reachesWithWeapon({5, 12, 0}, -1));
    const String name = CInvItem(Bow, 1).getName();
    EXPECT_TRUE(mLog.contains(std::string("Warning: CCharacter::reachesWithWeaponDist - couldn't find an attack mode ") +
                              "for weapon " + name.c_str() + "."));

    // The active slot's weapon comes before the other hands.
    fighter.getEquipment()[6] = CInvItem(Sword, 1);
    // The bow is still in slot 7. The adjacent tile is now in reach and the one seven tiles off is
    // not, which is the sword's answer and not the bow's.
    fighter.setActiveWeaponSlot(6);
    fighter.setSlotUsageMode(6, Stab);
    EXPECT_TRUE(fighter.reachesWithWeapon({5, 6, 0}, -1));
    EXPECT_FALSE(fighter.reachesWithWeapon({5, 12, 0}, -1));
}

TEST_F(CharacterReach, DirectionCodesOfASteps)
{
    struct Case
    {
        TilePos a;
        // The code tells where the first tile lies as seen from the second: 0 is +y, 2 is +x, 4 is
        // -y and 6 is -x. The longer axis decides, so (6, 9), at offset (1, 4), gives 0. On the
        // three exact diagonals listed, the tie goes to the later code: +x +y gives 2, +x -y gives
        // 4 and -x -y gives 6.
        std::int32_t code;
    };
    const Case cases[] = {
        {{5, 9, 0}, 0}, {{9, 5, 0}, 2}, {{5, 1, 0}, 4}, {{1, 5, 0}, 6},
        {{6, 9, 0}, 0}, {{9, 9, 0}, 2}, {{1, 1, 0}, 6}, {{9, 1, 0}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tileDirectionCode(c.a, {5, 5, 0}), c.code) << c.a.x << "," << c.a.y;
}

TEST_F(CharacterReach, LineOfFireVariantsRefuseDeletedCharacters)
{
    CCharacter& fighter = add(1);
    CCharacter& enemy = add(2);
    fighter.setGridPosRaw({5, 5, 0});
    // The enemy stands next to the fighter, within the sword's reach, so distance cannot be the
    // reason for the refusals below.
    enemy.setGridPosRaw({5, 6, 0});
    fighter.getEquipment()[6] = CInvItem(Sword, 1);
    fighter.setSlotUsageMode(6, Stab);

    EXPECT_FALSE(fighter.reachesWithWeaponCol(&fighter, -1)) << "never itself";
    EXPECT_FALSE(fighter.reachesWithWeaponCol(nullptr, -1));

    // Neither character has a unit here, and at zero hit points the enemy is reported as deleted.
    enemy.setHP(0);
    EXPECT_FALSE(fighter.reachesWithWeaponCol(&enemy, -1));
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::reachesWithWeaponDistCol - enemy is a deleted character (2)."));
    EXPECT_FALSE(fighter.reachesWithWeaponDistColExChar({5, 6, 0}, &enemy, -1));
    EXPECT_TRUE(mLog.contains(
        "Warning: CCharacter::reachesWithWeaponDistColExChar - exception_char is a deleted character (2)."));

    fighter.setHP(0);
    EXPECT_FALSE(fighter.reachesWithWeaponCol(&enemy, -1));
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::reachesWithWeaponDistCol - executing for a deleted character (1)."));
    // No character is excepted this time, so the refusal can only come from the fighter itself
    // being deleted.
    EXPECT_FALSE(fighter.reachesWithWeaponDistColExChar({5, 6, 0}, nullptr, -1));
    EXPECT_TRUE(
        mLog.contains("Warning: CCharacter::reachesWithWeaponDistColExChar - executing for a deleted character (1)."));
}

TEST_F(CharacterReach, AnIgnoredCharactersSuspensionIsKeptOrUndone)
{
    CCharacter& fighter = add(1);
    CCharacter& ignored = add(2);
    fighter.setGridPosRaw({5, 5, 0});
    fighter.getEquipment()[6] = CInvItem(Sword, 1);
    fighter.setSlotUsageMode(6, Stab);
    // The unit provides the collision state to observe. What the calls below return does not
    // matter here, only the state they leave behind.
    RTSUnit unit;
    ignored.setClientUnit(&unit);

    fighter.reachesWithWeaponDistColExChar({5, 6, 0}, &ignored, -1);
    EXPECT_TRUE(unit.isCollisionEnabled()) << "its own suspension is undone";

    // Suspensions nest: the call adds its own and takes back just that one. If it simply switched
    // collision on at the end, it would cancel the suspension made here.
    unit.suspendCollision();
    fighter.reachesWithWeaponDistColExChar({5, 6, 0}, &ignored, -1);
    EXPECT_FALSE(unit.isCollisionEnabled()) << "an outer suspension stays";
    unit.resumeCollision();
    // The unit is a local and the character outlives it, so it must be detached before the test
    // returns or the character would keep a dangling pointer.
    ignored.setClientUnit(nullptr);
}
} // namespace reach_test

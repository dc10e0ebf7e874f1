// A small fight for the attack, reaction and equipment tests: a 64 x 64
// map with a box scene for lines of fire, weapons, shields, helmets and
// potions of their own, an attack table whose costs are fixed, and
// characters standing on tiles with bodies the lines of fire can meet.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../character/characterFixture.h"
#include "../character/combatDoubles.h"
#include "../character/sightScene.h"
#include "../items/itemFixtures.h"
#include "console/runtime/consoleEval.h"
#include "core/stream/memStream.h"
#include "qv/items/invItemInfo.h"
#include "qv/items/itemDatabaseQel.h"
#include "support/logCapture.h"

namespace test
{
// Builds the fight in the constructor: one list of item records goes both to the fixture's own
// items and to the item database, and a table of eight attacks goes to the current controller. The
// grid's ray casters and the bodies of fighters share one box scene, so a character made by
// fighter() stands where lines of fire are tested. The attack table belongs to the controller, so
// a test that installs another controller must call useKitAttacks() again. The destructor detaches
// the units while their bodies still exist.
enum KitItem : std::uint32_t
{
    KitSword = 300,
    KitSpear = 301,
    KitBow = 302,
    KitArrow = 303,
    KitShield = 304,
    KitBigShield = 305,
    KitLowHelmet = 306,
    KitMidHelmet = 307,
    KitHighHelmet = 308,
    KitArmour = 309,
    KitAntidote = 310,
    KitHealing = 311,
    KitBerserk = 312,
    KitBomb = 313,
    KitAxe = 314,
    KitClaw = 315,
    KitDagger = 316,
};

/// Attack indices of the kit's table.
enum KitAttack : std::int32_t
{
    // These values index mAttacks and are also bit positions in allowedAttacks. The tag and cost
    // arrays in the constructor follow the same order, so a new attack needs an entry in each.
    KitFast = 0,
    KitRegular = 1,
    KitPower = 2,
    KitInterrupt = 3,
    KitOpportunity = 4,
    KitFeint = 5,
    KitBurst = 6,
    KitShot = 7,
};

class CombatKitGame : public CharacterGame
{
protected:
    CombatKitGame()
    {
        // Weapons made here share a damage range of 4 to 6; they differ in class, range, flags and
        // the mask of attacks they allow.
        const auto weapon = [](std::uint32_t id, std::int16_t weaponClass, std::int16_t range,
                               std::uint64_t attacks, std::uint32_t flags = 0)
        {
            InvItemInfo info = makeItemInfo(std::int32_t(id), ItemType::Weapon);
            info.weaponClass = weaponClass;
            info.range = range;
            info.allowedAttacks = attacks;
            info.flags = flags;
            info.damageMin2 = 4;
            info.damageMax2 = 6;
            return info;
        };
        const auto kind = [](std::uint32_t id, std::int16_t type, std::int16_t reduction = 0)
        {
            InvItemInfo info = makeItemInfo(std::int32_t(id), type);
            info.damageReduction = reduction;
            return info;
        };
        // The 1 is widened to 64 bits before the shift, to match the width of allowedAttacks.
        // bit(KitShot) is 1 << 7, or 128.
        const auto bit = [](std::int32_t attack) { return std::uint64_t(1) << attack; };
        InvItemInfo bow = weapon(KitBow, 5, 8, bit(KitShot));
        // The arrow record below carries the same ammoKind, 1; keep the two equal when changing
        // either.
        bow.ammoKind = 1;
        bow.magazineCapacity = 5;
        // The spear is the one weapon here that allows KitInterrupt, and the one with a
        // passiveChance. A test of interrupts needs a fighter holding it.
        InvItemInfo spear = weapon(KitSpear, 4, 2, bit(KitRegular) | bit(KitInterrupt) | bit(KitOpportunity));
        spear.passiveChance = 60;
        InvItemInfo arrow = kind(KitArrow, ItemType::Ammo);
        arrow.ammoKind = 1;
        std::vector<InvItemInfo> records = {
            weapon(KitSword, 1, 1,
                   bit(KitFast) | bit(KitRegular) | bit(KitPower) | bit(KitOpportunity) | bit(KitFeint) |
                       bit(KitBurst)),
            spear,
            bow,
            arrow,
            kind(KitShield, ItemType::Shield, 3),
            kind(KitBigShield, ItemType::Shield, 5),
            kind(KitLowHelmet, ItemType::Helmet, 1),
            kind(KitMidHelmet, ItemType::Helmet, 3),
            kind(KitHighHelmet, ItemType::Helmet, 6),
            kind(KitArmour, ItemType::Armour, 7),
            weapon(KitBomb, 7, 4, bit(KitRegular), ItemFlag::BlackPowder),
            weapon(KitAxe, 2, 1, bit(KitRegular), ItemFlag::TwoHanded),
            weapon(KitClaw, 0, 1, bit(KitRegular)),
            weapon(KitDagger, 0, 1, bit(KitFast)),
        };
        // The second number of each pair is stored as alchemyKind, so the three potions differ in
        // id and effect alone.
        for (const auto& [id, effect] :
             {std::pair{KitAntidote, 3}, std::pair{KitHealing, 0}, std::pair{KitBerserk, 1}})
        {
            InvItemInfo potion = kind(id, ItemType::Alchemy);
            potion.alchemyKind = std::int16_t(effect);
            records.push_back(potion);
        }
        // The fixture's items take just id, type and weapon class from the records. Range,
        // reduction and the other fields travel through the database load below.
        for (const InvItemInfo& record : records)
            item(std::uint32_t(record.id), record.type).weaponClass = record.weaponClass;
        // The bytes stay in a named string so that the buffer handed to the stream is alive for
        // the whole load.
        const std::string bytes = itemsFile(records);
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");

        std::vector<AttackData> attacks(8);
        // Entry i belongs to attack i. KitBurst and KitShot carry the regular tag too, so a search
        // by that tag can match three rows.
        const std::uint32_t tags[] = {AttackData::TagFast,      AttackData::TagRegular, AttackData::TagPower,
                                      AttackData::TagInterrupt, AttackData::TagAoO,     AttackData::TagFeint,
                                      AttackData::TagRegular,   AttackData::TagRegular};
        const std::int32_t costs[] = {1, 3, 5, 2, 2, 3, 3, 4};
        for (std::size_t i = 0; i < attacks.size(); ++i)
        {
            // The tag constants are bit numbers, not masks, hence the shift.
            attacks[i].tags = std::uint64_t(1) << tags[i];
            attacks[i].fixedApCost = costs[i];
            attacks[i].damageType = 2;
        }
        // Critical hits are rolled only for attacks that have critical effects.
        AttackEffect harder;
        harder.type = AttackData::EffectDamageMod;
        harder.value1 = 1.0f;
        attacks[KitRegular].criticalEffects.push_back(harder);
        attacks[KitBurst].attackType = 1;
        // The burst finds its tiles through the script function defined below, which ignores its
        // size argument and returns three offsets: 0,0,0 then 1,0,0 then 0,1,0.
        attacks[KitBurst].tilesFunction = "kitBurstTiles";
        attacks[KitBurst].forcedRange = 4;
        // The copy must be filled before useKitAttacks(), which assigns from it.
        mKitAttacks = attacks;
        useKitAttacks();
        Con::evaluateText("function kitBurstTiles(%size) { return \"0,0,0;1,0,0;0,1,0\"; }");

        gGameMap->setGridSize(64, 64, 1);
        gGameMap->fillPassable(0, true);
        // Both casters get the same scene, so a body added to it counts for either one.
        gGameMap->setRayCaster(false, &mScene);
        gGameMap->setRayCaster(true, &mScene);
    }
    ~CombatKitGame() override
    {
        // This body runs before mBodies is destroyed, so the characters let go of their units
        // first.
        for (const auto& character : mOwned)
            character->clearUnits();
    }

    /// A living character in combat on the tile, with a body and the item
    /// in its first hand slot.
    CCharacter& fighter(std::int32_t id, const TilePos& tile, std::uint32_t weapon, bool pc = false)
    {
        CCharacter& character = add(id, pc);
        character.setHP(20);
        character.setInCombat(true);
        // Equal raw skills keep fighters comparable; a test raises or lowers just the skill it is
        // about.
        for (std::int32_t skill = 0; skill < CCharacter::SkillCount; ++skill)
            character.getSkillEntry(skill)->setRaw(4);
        embodyOnTile(character, tile, mBodies, mScene);
        // A weapon id of 0 leaves the hand empty.
        if (weapon != 0)
            character.getEquipment()[6] = CInvItem(weapon, 1);
        return character;
    }

    /// The table goes to the controller published last: a test's double
    /// calls this once it exists.
    void useKitAttacks() { CGC::get()->mAttacks = mKitAttacks; }

    /// hater counts other as an enemy to fight.
    static void hostile(CCharacter& hater, const CCharacter& other)
    {
        // The relation is one-way: other gets no entry about hater, so a mutual fight takes two
        // calls.
        hater.getPersonalRelations().push_back({other.getID(), -10});
    }

    std::vector<AttackData> mKitAttacks;
    BoxSightScene mScene;
    std::vector<std::unique_ptr<SightBody>> mBodies;
    LogCapture mLog;
};
} // namespace test

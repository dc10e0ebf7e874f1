// Items and attacks shared by the combat tests: a sword, a crossbow, a bow
// with arrows, armour, a helmet and a shield, loaded as an items file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../items/itemFixtures.h"
#include "characterFixture.h"
#include "core/stream/memStream.h"
#include "qv/items/invItem.h"
#include "qv/items/itemDatabaseQel.h"
#include "support/logCapture.h"

namespace test
{
// Item ids that tests pass to CInvItem. The CombatGame constructor defines a record for each of
// them, so a new id needs a define call there as well, before the records are written to the
// stream.
enum CombatItem : std::uint32_t
{
    CombatSword = 200,
    CombatCrossbow = 201,
    CombatBow = 202,
    CombatArrow = 203,
    CombatArmour = 204,
    CombatHelmet = 205,
    CombatShield = 206,
    CombatAcidFlask = 207,
    CombatNet = 208,
    CombatAxe = 209,
    CombatRing = 210,
    CombatPoison = 211,
    CombatHealing = 212,
    CombatWhetstone = 213,
    CombatBerserk = 214,
    CombatBomb = 215,
    CombatPiercingArrow = 216,
    CombatBarbedArrow = 217,
    CombatHeavyCrossbow = 218,
    CombatLockedHelmet = 219,
    CombatLockedTool = 220,
};

// The constructor collects the records in a vector, turns them into the bytes of an items file and
// loads them through the real database loader. Derived fixtures therefore start with working
// items, but must call setAttacks themselves to get an attack table.
class CombatGame : public CharacterGame
{
protected:
    CombatGame()
    {
        std::vector<InvItemInfo> records;
        define(records, CombatSword, ItemType::Weapon,
               [](InvItemInfo& sword)
               {
                   // The three damage ranges differ on purpose: 2 to 5, 4 to 8 and a fixed 7. A
                   // result can then be traced back to the range it came from.
                   sword.weaponClass = 1;
                   sword.range = 1;
                   sword.damageMin2 = 4;
                   sword.damageMax2 = 8;
                   sword.damageMin1 = 2;
                   sword.damageMax1 = 5;
                   sword.damageMin3 = 7;
                   sword.damageMax3 = 7;
                   sword.weight = 3.0f;
                   // One bit per attack index: 7 is binary 111, which allows attacks 0, 1 and 2 of
                   // setAttacks. The axe below has 2, binary 10, and so allows attack 1 alone.
                   sword.allowedAttacks = 7;
               });
        define(records, CombatCrossbow, ItemType::Weapon,
               [](InvItemInfo& crossbow)
               {
                   crossbow.weaponClass = 6;
                   crossbow.range = 8;
                   crossbow.damageMin2 = 4;
                   crossbow.damageMax2 = 8;
               });
        define(records, CombatBow, ItemType::Weapon,
               [](InvItemInfo& bow)
               {
                   bow.weaponClass = 5;
                   bow.range = 8;
                   // Holds five shots of ammunition kind 1. The arrows below carry the same kind,
                   // and that shared number is what pairs them with the bow, so change both
                   // together.
                   bow.magazineCapacity = 5;
                   bow.ammoKind = 1;
                   bow.weight = 1.5f;
               });
        define(records, CombatArrow, ItemType::Ammo,
               [](InvItemInfo& arrow)
               {
                   arrow.ammoKind = 1;
                   arrow.weight = 0.1f;
                   arrow.damageMin2 = 1;
                   arrow.damageMax2 = 2;
               });
        define(records, CombatArmour, ItemType::Armour,
               [](InvItemInfo& armour)
               {
                   // AttackRoll's tests do their sums with this 5: a blow of 4 is resisted
                   // completely, and a coefficient of 0.5 brings the resistance to 3.
                   armour.damageReduction = 5;
                   armour.vsCritical = 4;
                   armour.weight = 10.0f;
               });
        define(records, CombatHelmet, ItemType::Helmet,
               [](InvItemInfo& helmet)
               {
                   helmet.damageReduction = 2;
                   helmet.vsCritical = 3;
               });
        define(records, CombatShield, ItemType::Shield,
               [](InvItemInfo& shield)
               {
                   shield.damageReduction = 1;
                   shield.vsCritical = 6;
               });
        define(records, CombatAcidFlask, ItemType::Weapon,
               [](InvItemInfo& acid)
               {
                   acid.weaponClass = 7;
                   // The flag makes the difference in AttackRoll: against armour 5 a blow of 4 by
                   // this item has nothing resisted.
                   acid.flags = ItemFlag::Acid;
               });
        define(records, CombatNet, ItemType::Weapon,
               [](InvItemInfo& net)
               {
                   net.weaponClass = 7;
                   net.flags = ItemFlag::Net;
               });
        define(records, CombatAxe, ItemType::Weapon,
               [](InvItemInfo& axe)
               {
                   axe.weaponClass = 2;
                   axe.flags = ItemFlag::TwoHanded;
                   axe.allowedAttacks = 2;
               });
        define(records, CombatRing, 9, [](InvItemInfo&) {});
        // Both get the bow's ammunition kind and otherwise keep what makeItemInfo fills in, so
        // they differ from each other by id only.
        for (const CombatItem id : {CombatPiercingArrow, CombatBarbedArrow})
            define(records, id, ItemType::Ammo, [](InvItemInfo& arrow) { arrow.ammoKind = 1; });
        define(records, CombatLockedHelmet, ItemType::Helmet, [](InvItemInfo& helmet) { helmet.locked = 1; });
        define(records, CombatLockedTool, ItemType::Tool, [](InvItemInfo& tool) { tool.locked = 1; });
        define(records, CombatHeavyCrossbow, ItemType::Weapon,
               [](InvItemInfo& crossbow)
               {
                   crossbow.weaponClass = 6;
                   crossbow.range = 8;
                   // A single-shot magazine with its own reload cost, fed by the same ammunition
                   // kind as the bow. The plain crossbow sets none of these three fields.
                   crossbow.magazineCapacity = 1;
                   crossbow.reloadApCost = 3;
                   crossbow.ammoKind = 1;
               });
        define(records, CombatBomb, ItemType::Weapon,
               [](InvItemInfo& bomb)
               {
                   bomb.weaponClass = 7;
                   bomb.flags = ItemFlag::BlackPowder;
               });
        // Potions and the whetstone are known to the database only.
        const std::pair<CombatItem, std::int16_t> potions[] = {
            {CombatPoison, 3}, {CombatHealing, 0}, {CombatBerserk, 1}};
        // The kind is captured as a copy: clang 14 cannot capture a structured binding.
        for (const auto& [id, kind] : potions)
            define(
                records, id, ItemType::Alchemy,
                [kind = kind](InvItemInfo& potion) { potion.alchemyKind = kind; }, false);
        define(
            records, CombatWhetstone, ItemType::Tool, [](InvItemInfo&) {}, false);
        // The stream is given a raw pointer into this string, so the string has to be a named
        // local that outlives the load. All define calls must come before this line, since later
        // records would not be in the bytes.
        const std::string bytes = itemsFile(records);
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
    }

    /// One item: its database record (shaped by `setup`) and, unless `facts`
    /// is false, the character-side facts taken from that same record.
    template <typename Setup>
    void define(std::vector<InvItemInfo>& records, std::uint32_t id, std::int16_t type, Setup setup,
                bool facts = true)
    {
        // The order matters: setup changes the record first, so that both the stored copy and the
        // character-side weapon class below see the finished values.
        InvItemInfo info = makeItemInfo(std::int32_t(id), type);
        setup(info);
        records.push_back(info);
        // With facts off, the record still reaches the database but no character-side entry is
        // made here, which is how the potions and the whetstone are set up.
        if (facts)
            item(id, type).weaponClass = info.weaponClass;
    }

    /// Attack 0 fast, 1 regular, 2 power; more appended by the test.
    void setAttacks(std::vector<AttackData> extra = {})
    {
        std::vector<AttackData> attacks(3);
        // Damage type is index plus one: attack 0 gets type 1, attack 2 gets type 3. Extra attacks
        // follow from index 3, in the order given, and tests rely on those positions.
        for (std::int32_t type = 1; type <= 3; ++type)
            attacks[std::size_t(type - 1)].damageType = type;
        attacks.insert(attacks.end(), extra.begin(), extra.end());
        // Replaces the whole table held by the CGC singleton, so a second call drops the extras of
        // the first, and edits a test made to the table are gone too.
        CGC::get()->mAttacks = attacks;
    }

    // Fills the four fields that the tests need and leaves the rest of the entry as its default
    // constructor sets it.
    static AttackEffect effect(std::int32_t type, float value1, float value2 = 0.0f,
                               const char* function = "")
    {
        AttackEffect entry;
        entry.type = type;
        entry.value1 = value1;
        entry.value2 = value2;
        entry.function = function;
        return entry;
    }

    // As a member it is constructed before the constructor body runs, so it already exists while
    // the item file is being loaded.
    LogCapture mLog;
};
} // namespace test

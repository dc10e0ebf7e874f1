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
};

class CombatGame : public CharacterGame
{
protected:
    CombatGame()
    {
        std::vector<InvItemInfo> records;
        InvItemInfo sword = makeItemInfo(CombatSword, ItemType::Weapon);
        sword.weaponClass = 1;
        sword.range = 1;
        sword.damageMin2 = 4;
        sword.damageMax2 = 8;
        sword.damageMin1 = 2;
        sword.damageMax1 = 5;
        sword.damageMin3 = 7;
        sword.damageMax3 = 7;
        sword.weight = 3.0f;
        sword.allowedAttacks = 7;
        records.push_back(sword);
        InvItemInfo crossbow = makeItemInfo(CombatCrossbow, ItemType::Weapon);
        crossbow.weaponClass = 6;
        crossbow.range = 8;
        crossbow.damageMin2 = 4;
        crossbow.damageMax2 = 8;
        records.push_back(crossbow);
        InvItemInfo bow = makeItemInfo(CombatBow, ItemType::Weapon);
        bow.weaponClass = 5;
        bow.range = 8;
        bow.magazineCapacity = 5;
        bow.ammoKind = 1;
        bow.weight = 1.5f;
        records.push_back(bow);
        InvItemInfo arrow = makeItemInfo(CombatArrow, ItemType::Ammo);
        arrow.ammoKind = 1;
        arrow.weight = 0.1f;
        arrow.damageMin2 = 1;
        arrow.damageMax2 = 2;
        records.push_back(arrow);
        InvItemInfo armour = makeItemInfo(CombatArmour, ItemType::Armour);
        armour.damageReduction = 5;
        armour.vsCritical = 4;
        armour.weight = 10.0f;
        records.push_back(armour);
        InvItemInfo helmet = makeItemInfo(CombatHelmet, ItemType::Helmet);
        helmet.damageReduction = 2;
        helmet.vsCritical = 3;
        records.push_back(helmet);
        InvItemInfo shield = makeItemInfo(CombatShield, ItemType::Shield);
        shield.damageReduction = 1;
        shield.vsCritical = 6;
        records.push_back(shield);
        InvItemInfo acid = makeItemInfo(CombatAcidFlask, ItemType::Weapon);
        acid.weaponClass = 7;
        acid.flags = ItemFlag::Acid;
        records.push_back(acid);
        InvItemInfo net = makeItemInfo(CombatNet, ItemType::Weapon);
        net.weaponClass = 7;
        net.flags = ItemFlag::Net;
        records.push_back(net);
        InvItemInfo axe = makeItemInfo(CombatAxe, ItemType::Weapon);
        axe.weaponClass = 2;
        axe.flags = ItemFlag::TwoHanded;
        axe.allowedAttacks = 2;
        records.push_back(axe);
        records.push_back(makeItemInfo(CombatRing, 9));
        const std::pair<CombatItem, std::int16_t> potions[] = {
            {CombatPoison, 3}, {CombatHealing, 0}, {CombatBerserk, 1}};
        for (const auto& [id, kind] : potions)
        {
            InvItemInfo potion = makeItemInfo(id, ItemType::Alchemy);
            potion.alchemyKind = kind;
            records.push_back(potion);
        }
        records.push_back(makeItemInfo(CombatWhetstone, ItemType::Tool));
        const std::string bytes = itemsFile(records);
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
        item(CombatSword, 1).weaponClass = 1;
        item(CombatCrossbow, 1).weaponClass = 6;
        item(CombatBow, 1).weaponClass = 5;
        item(CombatArrow, 2);
        item(CombatArmour, 3);
        item(CombatHelmet, 8);
        item(CombatShield, 13);
        item(CombatAcidFlask, 1).weaponClass = 7;
        item(CombatNet, 1).weaponClass = 7;
        item(CombatAxe, 1).weaponClass = 2;
        item(CombatRing, 9);
    }

    /// Attack 0 fast, 1 regular, 2 power; more appended by the test.
    void setAttacks(std::vector<AttackData> extra = {})
    {
        std::vector<AttackData> attacks(3);
        for (std::int32_t type = 1; type <= 3; ++type)
            attacks[std::size_t(type - 1)].damageType = type;
        attacks.insert(attacks.end(), extra.begin(), extra.end());
        CGC::get()->mAttacks = attacks;
    }

    static AttackEffect effect(std::int32_t type, float value1, float value2 = 0.0f, const char* function = "")
    {
        AttackEffect entry;
        entry.type = type;
        entry.value1 = value1;
        entry.value2 = value2;
        entry.function = function;
        return entry;
    }

    LogCapture mLog;
};
} // namespace test

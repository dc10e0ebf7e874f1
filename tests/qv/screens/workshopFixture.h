// A party and a small item database for the item workshop screens: two
// herbs, a potion they brew into, metals, leather, a sword schematic and
// rations, with the workshop controls the screens look up by name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../character/characterFixture.h"
#include "../items/itemFixtures.h"
#include "console/runtime/consoleEval.h"
#include "core/stream/memStream.h"
#include "qv/items/itemDatabaseQel.h"
#include "support/logCapture.h"

namespace test
{
enum WorkshopItem : std::uint32_t
{
    WorkshopHerb = 300,
    WorkshopRoot = 301,
    WorkshopPotion = 302,
    WorkshopSword = 303,
    WorkshopJunk = 304,
    WorkshopRation = 305,
};

class WorkshopGame : public CharacterGame
{
protected:
    WorkshopGame()
    {
        std::vector<InvItemInfo> records;
        auto define = [&records](std::uint32_t id, std::int16_t type, const char* alchemy = "")
        {
            InvItemInfo info = makeItemInfo(std::int32_t(id), type);
            std::strncpy(info.alchemyText, alchemy, sizeof(info.alchemyText) - 1);
            records.push_back(info);
        };
        define(WorkshopHerb, ItemType::Ingredient, "Healing");
        define(WorkshopRoot, ItemType::Ingredient, "Strength");
        define(WorkshopPotion, ItemType::Alchemy, "Healing");
        define(WorkshopSword, ItemType::Weapon);
        define(WorkshopJunk, 20);
        define(WorkshopRation, 15);
        loadRecords(records);

        const std::int32_t party = CPartySystem::get()->addParty("WorkshopParty", 0);
        for (CCharacter* member : {&mPc, &mSecond})
        {
            member->setPartyID(party);
            CPartySystem::get()->addMemberToParty(member->getID(), party, 0);
        }
        CGC::get()->mControlledCharId = mPc.getID();
    }
    ~WorkshopGame() override { CWindowManager::get()->mPickedItem = CInvItem(); }

    /// Adds the records to the item database.
    static void loadRecords(const std::vector<InvItemInfo>& records)
    {
        const std::string bytes = itemsFile(records);
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
    }
    /// A 5 lb one-handed sword schematic of 40 % leather and 60 % metal,
    /// with the two material items (metal 1400, leather 1401).
    static void addSwordRecords(std::vector<InvItemInfo>& records, std::uint32_t id)
    {
        InvItemInfo sword = makeItemInfo(std::int32_t(id), ItemType::Weapon);
        sword.weaponClass = 1;
        sword.weight = 5.0f;
        sword.isSchematic = 1;
        sword.decomposable = 1;
        setMaterials(sword, {{1401, 40}, {1400, 60}});
        records.push_back(sword);
        records.push_back(makeItemInfo(1400, ItemType::Material));
        records.push_back(makeItemInfo(1401, ItemType::Material));
    }

    static std::string eval(const std::string& expression)
    {
        return Con::evaluateText(("return " + expression + ";").c_str()).getText();
    }

    CCharacter& mPc = add(1, true);
    CCharacter& mSecond = add(2);
    LogCapture mLog;
};
} // namespace test

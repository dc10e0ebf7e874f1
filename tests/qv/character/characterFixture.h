// A running game for the character tests: the script engine, the kernel,
// the game singleton, and item kinds and progression values the test sets.
// Characters made through add() join the controller's list and leave it
// with the test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "../../console/simTestSupport.h"
#include "qv/character/character.h"
#include "qv/character/characterData.h"
#include "qv/gameSystems.h"

namespace test
{
class CharacterGame : public ::testing::Test
{
protected:
    CharacterGame()
    {
        mData.itemFacts = [this](const CInvItem& item, CharacterItemFacts& facts) {
            const auto found = mItems.find(item.id);
            if (found == mItems.end())
                return false;
            facts = found->second;
            return true;
        };
        // Stat values that show the level they belong to: 10 x level + stat.
        for (std::int32_t stat = 0; stat < 6; ++stat)
            for (std::int32_t level = 1; level <= 15; ++level)
                mData.statValues[stat][level - 1] = 10 * level + stat;
    }
    ~CharacterGame() override { CGC::get()->mCharacters.clear(); }

    CCharacter& add(std::int32_t id, bool pc = false, std::int32_t party = -1)
    {
        mOwned.push_back(std::make_unique<CCharacter>());
        CCharacter& character = *mOwned.back();
        character.setID(id);
        character.setPC(pc);
        character.setPartyID(party);
        character.setHP(10);
        CGC::get()->mCharacters.push_back(&character);
        return character;
    }

    /// An item kind of the type with stat bonuses.
    CharacterItemFacts& item(std::uint32_t id, std::int16_t type)
    {
        CharacterItemFacts& facts = mItems[id];
        facts.type = type;
        return facts;
    }

public:
    static CInvItem make(std::uint32_t id, std::int32_t count = 1)
    {
        CInvItem item;
        item.id = id;
        item.count = count;
        return item;
    }

protected:
    ScriptEngine mEngine;
    SimKernel mKernel;
    CGameSystems mSystems;
    std::map<std::uint32_t, CharacterItemFacts> mItems;
    CharacterDataSource mData;
    CharacterDataScope mScope{mData};
    std::vector<std::unique_ptr<CCharacter>> mOwned;
};
} // namespace test

// The character the player acts through: switching it along the party, the
// tile swap of a following party, the cursor slots and their enumeration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characterFixture.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "gui/core/guiCursor.h"
#include "krn_common/gameMap.h"
#include "krn_common/virtualObjectCollision.h"
#include "qv/partySystem.h"
#include "support/logCapture.h"

namespace
{
class ControlledCharacter : public test::CharacterGame
{
protected:
    ControlledCharacter()
    {
        gGameMap->Create(10, 10, 1);
        gGameMap->fillPassable(0, true);
        const std::int32_t party = CPartySystem::get()->addParty("Band", 0);
        for (std::int32_t id : {1, 2, 3})
        {
            add(id, id == 1).setPos({id, id, 0}, false);
            CPartySystem::get()->addMemberToParty(id, party, CPartySystem::Fighter);
        }
    }
    ~ControlledCharacter() override
    {
        CGC& controller = *CGC::get();
        controller.mControlledCharId = -1;
        controller.mPartyFollowMode = false;
        controller.mInCombat = false;
        controller.mCombatPlacement = false;
        controller.mCurrentCursor = 0;
        for (auto& slot : controller.mCursors)
            slot = nullptr;
        gGameMap->Destroy();
    }

    CCharacter& character(std::int32_t id) { return *mOwned[std::size_t(id - 1)]; }
    CGC& controller = *CGC::get();
};
} // namespace

TEST_F(ControlledCharacter, NextAndPreviousWalkThePartyAndWrap)
{
    const struct
    {
        std::int32_t controlled;
        bool reverse;
        std::int32_t deadId;
        std::int32_t expected;
    } cases[] = {
        {2, false, 0, 3}, {2, true, 0, 1}, {3, false, 0, 1}, {1, true, 0, 3},
        {2, false, 3, 1}, {7, false, 0, 1}, {7, true, 0, 3},
    };
    for (const auto& c : cases)
    {
        for (std::int32_t id : {1, 2, 3})
            character(id).setHP(id == c.deadId ? 0 : 10);
        controller.mControlledCharId = c.controlled;
        controller.setNextControlledChar(c.reverse);
        EXPECT_EQ(controller.mControlledCharId, c.expected)
            << "from " << c.controlled << (c.reverse ? " back" : " on") << ", dead " << c.deadId;
    }

    // With every other member dead, control stays.
    character(1).setHP(0);
    character(3).setHP(0);
    controller.mControlledCharId = 2;
    controller.setNextControlledChar(false);
    EXPECT_EQ(controller.mControlledCharId, 2);

    // In a fight outside the placement phase nothing switches.
    character(1).setHP(10);
    controller.mInCombat = true;
    controller.setNextControlledChar(false);
    EXPECT_EQ(controller.mControlledCharId, 2);
}

TEST_F(ControlledCharacter, AFollowingPartySwapsTilesOutOfCombatOnly)
{
    controller.mPartyFollowMode = true;
    controller.mControlledCharId = 1;
    controller.setControlledChar(2);
    EXPECT_EQ(controller.mControlledCharId, 2);
    EXPECT_EQ(character(2).getGridPos(), TilePos({1, 1, 0}));
    EXPECT_EQ(character(1).getGridPos(), TilePos({2, 2, 0}));

    controller.mInCombat = true;
    controller.setControlledChar(3);
    EXPECT_EQ(character(3).getGridPos(), TilePos({3, 3, 0}));
    EXPECT_EQ(character(2).getGridPos(), TilePos({1, 1, 0}));
    controller.mInCombat = false;

    // A floor the map does not have is never written.
    character(1).setGridPosRaw({2, 2, 1});
    controller.setControlledChar(1);
    EXPECT_EQ(controller.mControlledCharId, 1);
    EXPECT_EQ(character(1).getGridPos(), TilePos({2, 2, 1}));
    EXPECT_EQ(character(3).getGridPos(), TilePos({3, 3, 0}));

    // Without the follow flag the tiles stay.
    controller.mPartyFollowMode = false;
    controller.setControlledChar(3);
    EXPECT_EQ(character(3).getGridPos(), TilePos({3, 3, 0}));
}

TEST_F(ControlledCharacter, CursorSlotsComeFromTheScriptNames)
{
    std::vector<SimObjectPtr<SimObject>> made;
    for (std::int32_t i = 0; i < CGC::CursorCount; ++i)
    {
        if (i == 5)
            continue;
        auto* cursor = new GuiCursor;
        const std::string name = "TestCursorSlot" + std::to_string(i);
        ASSERT_TRUE(cursor->addToSim(name.c_str()));
        made.emplace_back(cursor);
        (void)Con::evaluateText(("$krnCursor[" + std::to_string(i) + "] = \"" + name + "\";").c_str());
    }
    (void)Con::evaluateText("$krnCursor[5] = \"\";");
    test::LogCapture log;
    controller.initCursors();
    std::int32_t warnings = 0;
    for (const auto& line : log.lines())
        warnings += line.text == "Warning: CGC::initCursors - cursor not found." ? 1 : 0;
    EXPECT_EQ(warnings, 1);
    for (std::int32_t i = 0; i < CGC::CursorCount; ++i)
        EXPECT_EQ(controller.mCursors[i].getPointer() == nullptr, i == 5) << i;

    controller.setCursor(13);
    EXPECT_EQ(controller.mCurrentCursor, 13);
    controller.setCursor(19);
    controller.setCursor(-1);
    EXPECT_EQ(controller.mCurrentCursor, 13);
    for (auto& object : made)
        if (object)
            object->deleteObject();
}

TEST_F(ControlledCharacter, TheCursorEnumerationReadsAndWritesNames)
{
    ConsoleBaseType* type = ConsoleBaseType::getType(TypeVcoCursor);
    ASSERT_NE(type, nullptr);
    const struct
    {
        const char* text;
        std::int32_t value;
    } cases[] = {{"stairs", 13}, {"Default Highlighted", 1}, {"SNEAK", 18}, {"x", 0}};
    for (const auto& c : cases)
    {
        std::int32_t value = -1;
        const char* argv[] = {c.text};
        type->setData(&value, 1, argv, nullptr, 0);
        EXPECT_EQ(value, c.value) << c.text;
    }
    std::int32_t stairs = 13;
    EXPECT_STREQ(type->getData(&stairs, nullptr, 0), "Stairs");
    std::int32_t outside = 19;
    EXPECT_STREQ(type->getData(&outside, nullptr, 0), "");
}

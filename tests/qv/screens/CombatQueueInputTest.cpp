// The combat queue cards' mouse handlers: hovering a card hovers its
// character's unit in the play view, a click picks the member to place
// during placement and otherwise turns the camera.
#include <gtest/gtest.h>

#include <string>

#include "../playViewFixture.h"
#include "support/logCapture.h"

namespace combat_queue_input_test
{
using playview::PlayWorld;

std::string cardFor(std::int32_t characterId)
{
    return Con::evaluateFormatted("return new ScriptObject() { charID = %d; }.getId();", characterId)
        .getText();
}

TEST(CombatQueueInput, HoveringACardHoversItsCharactersUnit)
{
    PlayWorld w;
    ASSERT_NE(w.view, nullptr);
    RTSUnit* living = w.unitOn(10, 4, 4, 0.0f, 2.0f).getClientUnit(false);
    RTSUnit* body = w.unitOn(11, 5, 5, 0.0f, 2.0f, false).getClientUnit(false);
    CCharacter& unitless = w.world.character(12, 6, 6);
    unitless.setClientUnit(nullptr);
    const std::string cards[] = {cardFor(10), cardFor(11), cardFor(12), cardFor(99)};

    struct Case
    {
        const std::string& card;
        std::uint32_t hovered;
    };
    const Case cases[] = {
        {cards[0], living->getId()},
        {cards[1], body->getId()}, // a body that still lies there
        {cards[2], 0},             // no unit to show
        {cards[3], 0},             // no such character
        {"0", 0},                  // no such card
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.card);
        w.view->hoveredUnitId = 0;
        Con::evaluateText(("PG_CombatQueueItemOnMouseEnter(" + c.card + ");").c_str());
        EXPECT_EQ(w.view->hoveredUnitId, c.hovered);
        Con::evaluateText(("PG_CombatQueueItemOnMouseLeave(" + c.card + ");").c_str());
        EXPECT_EQ(w.view->hoveredUnitId, 0u);
    }
    for (const std::string& card : cards)
        Con::evaluateFormatted("%s.delete();", card.c_str());
}

TEST(CombatQueueInput, AClickPicksAMemberToPlaceOnlyDuringPlacement)
{
    PlayWorld w;
    CCharacter& pc = w.unitOn(10, 4, 4, 0.0f, 2.0f);
    pc.setPC(true);
    w.unitOn(11, 5, 5, 0.0f, 2.0f);
    w.unitOn(12, 6, 6, 0.0f, 2.0f);
    CGC* controller = CGC::get();
    controller->mControlledCharId = 11;
    struct Case
    {
        bool combat, placement;
        std::int32_t clicked, controlled;
    };
    const Case cases[] = {
        {true, true, 10, 10},  // the player's party places its member
        {true, true, 12, 11},  // not of the party: only the camera would turn
        {true, false, 10, 11}, // the fight is on
        {false, false, 10, 11}, {true, true, 99, 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clicked);
        controller->mControlledCharId = 11;
        controller->mInCombat = c.combat;
        controller->mCombatPlacement = c.placement;
        test::LogCapture log;
        Con::evaluateText(("PG_combatQueue_click(" + std::to_string(c.clicked) + ");").c_str());
        EXPECT_EQ(controller->mControlledCharId, c.controlled);
        EXPECT_TRUE(log.contains("OMG, can't find a camera!")) << "the level has no game camera";
    }
    controller->mControlledCharId = -1;
}
} // namespace combat_queue_input_test

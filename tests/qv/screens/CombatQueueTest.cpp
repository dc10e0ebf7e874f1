// The combat queue strip: cards from the turn order, pooled and wrapped
// into rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../combat/combatKitGame.h"
#include "hudProfiles.h"
#include "console/sim/simFindObject.h"
#include "gui/core/guiControl.h"
#include "gui/controls/guiTextCtrl.h"
#include "qv/gameLanguage.h"
#include "support/turnOrder.h"

namespace combat_queue_test
{
// Builds the strip's controls by script, gives the combat six fighters and reads the strip back as
// lists of character ids. A test sets the turn order with order(), calls one of the window
// manager's combatQueue functions and compares rows(). The separator between this round and the
// next appears in those lists as -2.
class CombatQueueStrip : public test::CombatKitGame
{
protected:
    CombatQueueStrip()
    {
        test::addHudProfiles();
        // The sizes decide how the strip wraps. The holder is 200 wide, a card 50 and the
        // separator 20, so four cards fill a row exactly, while three cards and the separator take
        // 170.
        Con::evaluateText(
            "new GuiControl(PlayGui) {"
            "  new GuiControl(CqsHolder) { extent = \"200 100\";"
            "    new GuiStackControl(PG_CombatQueue) { position = \"7 30\"; }; };"
            "  new GuiStackControl(PG_CombatQueueRow) { stackingType = \"Horizontal\"; };"
            "  new GuiControl(PG_CombatQueueItem) { extent = \"50 40\";"
            "    new fbScriptLayerCtrl() { internalName = \"script_layer\";"
            "      new GuiBitmapCtrl() { internalName = \"portrait\"; };"
            "      new GuiTextCtrl() { internalName = \"hp\"; };"
            "      new GuiProgressCtrl() { internalName = \"progress\"; }; };"
            "    new GuiControl() { internalName = \"status_icon_container\"; };"
            "    new GuiBitmapCtrl() { internalName = \"combat_marker\"; }; };"
            "  new GuiControl(PG_CombatQueueSepItem) { extent = \"20 40\"; };"
            "  new GuiControl(PG_CombatQueueStorage);"
            "};");
        CGC::get()->mInCombat = true;
        // Fighter ids run from 1 to 6 and stand two tiles apart on one line, at x = 2, 4 and so on
        // up to 12, so no two share a tile.
        for (std::int32_t id = 1; id <= 6; ++id)
            fighter(id, {2 * id, 2, 0}, 0).setName(("Cqsfighter" + std::to_string(id)).c_str());
    }
    ~CombatQueueStrip() override
    {
        // Deleting PlayGui takes its child controls along. The tips are script globals that one
        // test fills, and they would otherwise stay set for later tests.
        Con::evaluateText("PlayGui.delete(); for (%i = 0; %i < 9; %i++) $cqsTip[%i] = \"\";");
        CGC::get()->mInCombat = false;
    }

    // Returns null when no object of that name and type exists.
    static GuiControl* control(const char* name)
    {
        GuiControl* found = nullptr;
        Sim::findObject(name, found);
        return found;
    }
    /// The ids the strip shows, row by row, in order.
    std::vector<std::vector<std::int32_t>> rows() const
    {
        std::vector<std::vector<std::int32_t>> result;
        GuiControl* strip = control("PG_CombatQueue");
        for (std::uint32_t r = 0; r < strip->size(); ++r)
        {
            // A hidden row stays a child of the strip, so it is skipped here instead of being
            // reported as an empty row.
            auto* row = dynamic_cast<GuiControl*>(strip->at(r));
            if (!row->isVisible())
                continue;
            result.emplace_back();
            for (std::uint32_t c = 0; c < row->size(); ++c)
                result.back().push_back(idOf(row->at(c)->getId()));
        }
        return result;
    }
    // Finds the character through the window manager's list of shown cards, as the control itself
    // is not asked for it. A control missing from that list gives 0, which matches no fighter and
    // no separator, so a leftover card makes the comparison fail.
    std::int32_t idOf(SimObjectId card) const
    {
        for (const auto& entry : windows().mQueueShown)
            if (entry.card == card)
                return entry.characterId;
        return 0;
    }
    static CWindowManager& windows() { return *CWindowManager::get(); }
    // Writes both rounds straight into the combat turn. The active index counts from 0 within the
    // current round and may equal its size, meaning that everyone has acted. Nothing on screen
    // changes until an update is called.
    void order(const std::vector<std::int32_t>& current, const std::vector<std::int32_t>& next,
               std::int32_t active)
    {
        CombatTurn& turn = CGC::get()->mCombatTurn;
        test::setInitiativeIds(turn, current);
        turn.mNextTurnOrder.clear();
        for (std::int32_t id : next)
            turn.mNextTurnOrder.push_back({id, 0});
        turn.mActiveIndex = active;
    }
    static std::int32_t objectCount()
    {
        return std::int32_t(Sim::getRootGroup()->size());
    }
};

using Rows = std::vector<std::vector<std::int32_t>>;

TEST_F(CombatQueueStrip, TheRoundAndTheNextOneAroundTheSeparator)
{
    // Index 0 means that nobody has acted. Three cards and the separator take 170 of the 200
    // available, so the row starts at x = 15.
    order({1, 2, 3}, {3, 2, 1}, 0);
    windows().combatQueueUpdateAll();
    EXPECT_EQ(rows(), (Rows{{1, 2, 3, -2}})) << "the next round waits until someone has acted";
    EXPECT_EQ(control("PG_CombatQueue")->getPosition(), Point2I((200 - 170) / 2, 30)) << "one row is centred";

    // With index 2 only fighter 3 is left of this round. That card, the separator and the next
    // round's 3 and 2 take 170; fighter 1 would make it 220 and wraps. A strip of more than one
    // row starts at x = 0.
    order({1, 2, 3}, {3, 2, 1}, 2);
    windows().combatQueueUpdateAll();
    EXPECT_EQ(rows(), (Rows{{3, -2, 3, 2}, {1}}));
    EXPECT_EQ(control("PG_CombatQueue")->getPosition().x, 0);

    // Index 3 is past the last fighter, so the current round adds no card and the separator would
    // lead the strip.
    order({1, 2, 3}, {2}, 3);
    windows().combatQueueUpdateAll();
    EXPECT_EQ(rows(), (Rows{{2, -2}})) << "a separator that comes first goes last";
}

TEST_F(CombatQueueStrip, SixCardsInRoomForFourMakeTwoRowsAndRebuildsReuseThem)
{
    // Four cards use the 200 exactly, so the limit itself still fits. The other two and the
    // separator go to the second row.
    order({1, 2, 3, 4, 5, 6}, {}, 0);
    windows().combatQueueUpdateAll();
    EXPECT_EQ(rows(), (Rows{{1, 2, 3, 4}, {5, 6, -2}}));
    EXPECT_EQ(control("PG_CombatQueue")->getPosition().x, 0);

    GuiControl* storage = control("PG_CombatQueueStorage");
    const std::uint32_t parked = storage->size();
    // Shown and free cards are counted together, because a rebuild may move cards between the two
    // lists. A sum that grows would mean that each update creates controls.
    const std::size_t pooled = windows().mQueueShown.size() + windows().mQueueFree.size();
    windows().combatQueueUpdateAll();
    EXPECT_EQ(windows().mQueueShown.size() + windows().mQueueFree.size(), pooled) << "no new card";
    EXPECT_EQ(storage->size(), parked);
}

TEST_F(CombatQueueStrip, MovesPutTheCardAfterItsPredecessorOrLast)
{
    // The strip starts as 1, 2, 3, -2. All the expected strips below hold three cards and the
    // separator, 170 wide, and so stay in one row.
    order({1, 2, 3}, {}, 0);
    windows().combatQueueUpdateAll();
    struct Move
    {
        std::int32_t id;
        std::int32_t after;
        Rows expected;
    };
    // Each move starts from where the one before left the strip.
    const Move moves[] = {
        {1, 3, {{2, 3, 1, -2}}},
        {3, 99, {{2, 1, -2, 3}}},
        {2, -1, {{1, -2, 3, 2}}},
        {2, -2, {{1, -2, 2, 3}}}, // first of the next round, not of this one
    };
    for (const Move& move : moves)
    {
        windows().combatQueueMoveChar(move.id, move.after);
        EXPECT_EQ(rows(), move.expected) << move.id << " after " << move.after;
    }
    windows().combatQueueRemoveChar(3);
    EXPECT_EQ(rows(), (Rows{{1, -2, 2}}));
}

TEST_F(CombatQueueStrip, CardsShowHitPointsAndStatusIcons)
{
    order({1, 2}, {}, 0);
    // Fighter 2 gets two separate effects, bleeding and crippled, and should show two icons.
    // Fighter 1 has none and serves as the comparison.
    CCharacter* bleeding = dynamic_cast<CCharacter*>(CGC::get()->getCharacter(2, CCharacterCommon::Alive));
    bleeding->addBleeding(2, 3, 1);
    bleeding->setCrippledTurns(2);
    Con::evaluateText("for (%i = 0; %i < 9; %i++) $cqsTip[%i] = \"tip\" @ %i;");
    GameLanguage::get()->loadStringCollection(String("Status Effect Icon Tooltips"), "cqsTip");
    windows().combatQueueUpdateAll();
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::_updateCombatQueueItemStatusIcons - \"Status Effect Icon Tooltips\" string collection size is different from sitCount"));
    const auto& shown = windows().mQueueShown;
    // Two fighters and the separator make three entries, in strip order: index 0 is fighter 1 and
    // index 1 is fighter 2.
    ASSERT_EQ(shown.size(), 3u);
    auto* first = dynamic_cast<GuiControl*>(Sim::lookupObjectById(shown[0].card));
    auto* second = dynamic_cast<GuiControl*>(Sim::lookupObjectById(shown[1].card));
    const auto container = [](GuiControl* card)
    { return dynamic_cast<GuiControl*>(card->findObjectByInternalName(StringTable::get().insert("status_icon_container"), true)); };
    EXPECT_EQ(container(first)->size(), 0u) << "no effects, no icons";
    EXPECT_EQ(container(second)->size(), 2u);

    // Crippled remains, so one icon must be left. Icons that were only added and not cleared first
    // would give three.
    bleeding->getCombatState().bleeding.clear();
    windows().combatQueueUpdateStatusIcons(*bleeding);
    EXPECT_EQ(container(second)->size(), 1u) << "icons left from before go";

    windows().combatQueueUpdateCharHP(1, 5, 20);
    auto* hp = dynamic_cast<GuiTextCtrl*>(first->findObjectByInternalName(StringTable::get().insert("hp"), true));
    ASSERT_NE(hp, nullptr);
    EXPECT_STREQ(hp->getText(), "5 / 20");

    Con::evaluateText("new GuiTextCtrl(CqsStray);");
    // A text control among the icons must be reported when the icons are refreshed. The refresh
    // runs on fighter 1's card with fighter 2's effects, because the function takes the card and
    // the character separately.
    container(first)->addObject(control("CqsStray"));
    bleeding->setCrippledTurns(0);
    bleeding->setNettedTurns(1);
    windows()._updateCombatQueueItemStatusIcons(*first, *bleeding);
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::_updateCombatQueueItemStatusIcons - found a non-bitmap control."));
}

TEST_F(CombatQueueStrip, PartialUpdatesRefuseARebuiltPlayScreenAndMissingControlsAreReported)
{
    order({1, 2}, {}, 0);
    windows().combatQueueUpdateAll();
    // The new PlayGui has the same name but is another object, so the cards known to the window
    // manager belong to the deleted one. A partial update must notice this; a full update starts
    // afresh and reports the controls it cannot find.
    Con::evaluateText("PlayGui.delete(); new GuiControl(PlayGui);");
    windows().combatQueueRemoveChar(1);
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::combatQueueRemoveChar - outdated PlayGUI."));
    windows().combatQueueUpdateAll();
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::combatQueueUpdateAll - failed to find combat queue controls."));
    Con::evaluateText("PlayGui.delete();");
    windows().combatQueueUpdateMarker(1, true);
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::combatQueueUpdateMarker - failed to find PlayGUI."));
    // Leaves a PlayGui for the fixture's destructor to delete.
    Con::evaluateText("new GuiControl(PlayGui);");
}
} // namespace combat_queue_test

// The play view's mouse orders: walk markers and the run flag, the combat
// placement, the turn-to-face drag and its menu, and the loot choice over a
// pile of bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "playViewFixture.h"
#include "qv/combat/combatSettings.h"
#include "qv/partySystem.h"
#include "support/logCapture.h"

namespace play_view_orders_test
{
using playview::PlayWorld;

/// Whether some captured line holds the text.
bool mentions(const test::LogCapture& log, const char* text)
{
    // The text must lie within one line; a match split across two lines is not found.
    for (const test::LoggedLine& line : log.lines())
        if (line.text.find(text) != std::string::npos)
            return true;
    return false;
}

/// The controlled character on (3, 3), a party member on (5, 3) and the
/// walk markers' datablocks.
struct Orders
{
    Orders() : hero(w.world.character(7, 3, 3)), member(w.world.character(9, 5, 3))
    {
        // Both characters go into the same party, so a press on (5, 3) meets a party member and
        // not a stranger.
        const std::int32_t party = CPartySystem::get()->addParty("PvParty", 0);
        CPartySystem::get()->addMemberToParty(7, party, 0);
        CPartySystem::get()->addMemberToParty(9, party, 0);
        CGC::get()->mControlledCharId = 7;
        Con::evaluateText(
            "datablock ShapeBaseData(MarkerWalkOk) {}; datablock ShapeBaseData(MarkerWalkNo) {};");
    }
    ~Orders()
    {
        // The settings name and the parties live in singletons that outlast this struct, so they
        // would carry over into the next test.
        CGC::get()->mCombatSettingsName = String();
        CPartySystem::get()->setParties({});
    }
    /// The datablock name of the marker the last spawn made; empty for none.
    static std::string lastMarker()
    {
        // An unknown name, an object that is no GameBase and one without a datablock all give the
        // empty text.
        auto* marker = dynamic_cast<GameBase*>(Sim::lookupObject(Con::getVariableText("$SpawnObject")));
        return marker && marker->getDataBlock() ? marker->getDataBlock()->getName() : "";
    }
    void rightClick(std::int32_t x, std::int32_t y)
    {
        // Cleared before the press, so lastMarker cannot report a marker left by an earlier one.
        Con::setVariableText("$SpawnObject", "");
        w.view->on3DRightMouseDown(w.downOnto(x, y));
    }
    // Has to stay above hero and member: members are built in declaration order, and both
    // references come from this world.
    PlayWorld w;
    CCharacter& hero;
    CCharacter& member;
};

TEST(GuiRTSTSCtrlOrders, AMembersTileIsRefusedAndADoubleClickOnThePathsEndRuns)
{
    Orders o;
    // Clear of the clock's start, where any press is within 500 ms of 0.
    Sim::advanceTime(1000);
    o.rightClick(5, 3);
    EXPECT_EQ(Orders::lastMarker(), "MarkerWalkNo");
    EXPECT_TRUE(o.hero.getMovePath().empty()) << "no walk ordered";
    EXPECT_FALSE(o.hero.isRunning());

    // A walk under way to (8, 3): a second click there within 500 ms runs.
    o.hero.getMovePath() = {TilePoint{8, 3}};
    // The presses come at 1000 and 1200 ms, inside the 500 ms window. The first one was on (5, 3),
    // so two quick presses count as a double click even on different tiles.
    Sim::advanceTime(200);
    o.rightClick(8, 3);
    EXPECT_EQ(Orders::lastMarker(), "MarkerWalkOk");
    EXPECT_TRUE(o.hero.isRunning());
    EXPECT_EQ(o.hero.getMovePath().size(), 1u) << "no new order";

    // One millisecond past the window. The press is on the member's tile, so it also shows that a
    // refused walk still ends the run.
    Sim::advanceTime(501);
    o.rightClick(5, 3);
    EXPECT_FALSE(o.hero.isRunning()) << "501 ms later it is a single press";
}

TEST(GuiRTSTSCtrlOrders, ADoubleClickWhileWalkingRunsAtOnce)
{
    Orders o;
    // The hero's body on the client, walking toward (8, 3).
    auto* body = new playview::BoxUnit(7, Box3F(Point3F(-0.4f, -0.4f, 0.0f), Point3F(0.4f, 0.4f, 2.0f)));
    ASSERT_TRUE(body->addToSim());
    o.w.world.owned.emplace_back(body);
    o.hero.setClientUnit(body);
    o.hero.getMovePath() = {TilePoint{4, 3}, TilePoint{8, 3}};
    // Without a movement command the hero would have a path but not count as walking, which the
    // assertion below checks.
    o.hero.addCmd(unitCmd(unitCmd::CodeMove, unitCmd::CategoryMovement));
    ASSERT_TRUE(o.hero.isWalking());
    Sim::advanceTime(1000);
    o.rightClick(8, 3);
    EXPECT_EQ(o.hero.getMovementState(), 0) << "a single click walks";

    // Capturing starts after the single click, so only messages from the double click are
    // searched.
    test::LogCapture log;
    Sim::advanceTime(200);
    // The second click names a new tile, (3, 8), away from the path's end, and the run must still
    // start.
    o.rightClick(3, 8);
    EXPECT_TRUE(o.hero.isRunning());
    EXPECT_EQ(o.hero.getMovementState(), 1) << "the walker runs at once";
    EXPECT_FALSE(mentions(log, "not usable on server side"));
}

/// The lines the text box took.
std::vector<std::string> gTold;

ConsoleFunction(ordersToldLine, void, 2, 2, "(line)")
{
    // Script's addline passes each line here, and the list is global, so every case clears it
    // first. argv[0] is the function's own name, which is why one argument is declared as 2, 2.
    gTold.emplace_back(argv[1].getText());
}

TEST(GuiRTSTSCtrlOrders, PlacementMovesAtOnceOntoAFreeCombatTileAndSaysWhyNotElsewhere)
{
    struct Case
    {
        const char* name;
        // Put into the area's tileLockedChars field; "7=3,3,0" names the hero and the tile it
        // stands on.
        const char* locks;
        std::int32_t x;
        bool moved;
        const char* told;
    };
    // The other member stands on (5, 3), one of the area's tiles.
    const Case cases[] = {
        {"a combat tile", "", 6, true, ""},
        {"a further placement tile", "", 8, true, ""},
        {"not a combat tile", "", 7, false, " - not here"},
        {"a combat tile another member stands on", "", 5, false, " - taken"},
        {"a locked character", "7=3,3,0", 6, false, " - locked"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Orders o;
        gTold.clear();
        // The text is a format string: %s takes the case's locks, and script's own percent signs
        // must be doubled to survive.
        Con::evaluateFormatted(
            "datablock CombatSettingsData(PvAreaData) {};"
            "new CombatSettings(PvArea) { dataBlock = PvAreaData; tiles = \"6,3,0;6,4,0;5,3,0\"; placementTiles = \"8,3,0\"; "
            "tileLockedChars = \"%s\"; };"
            "$msg_placement_not_here = \"not here\"; $msg_placement_taken = \"taken\";"
            "$msg_placement_locked = \"locked\";"
            "new ScriptObject(OrdersBox) {}; $activeTextBox = \"OrdersBox\";"
            "function OrdersBox::addline(%%this, %%line) { ordersToldLine(%%line); }",
            k.locks);
        auto* area = dynamic_cast<CombatSettings*>(Sim::lookupObject("PvArea"));
        ASSERT_NE(area, nullptr);
        o.w.world.owned.emplace_back(area);
        CGC::get()->mCombatSettingsName = String("PvArea");
        CGC::get()->mInCombat = true;
        CGC::get()->mCombatPlacement = true;
        o.w.view->cursorTile = GuiRTSTSCtrl::CursorTile{k.x, 3, 0};
        o.rightClick(k.x, 3);
        // The clock has not moved since the press, so a changed position means the hero was put
        // there directly and did not walk.
        EXPECT_EQ(o.hero.getGridPos().x, k.moved ? k.x : 3);
        EXPECT_EQ(Orders::lastMarker(), "") << "no marker";
        EXPECT_EQ(gTold.empty() ? "" : gTold.back(), std::string(k.told));
        // The next case makes another OrdersBox, so this one has to go first, along with the
        // global that names it.
        Con::evaluateText("OrdersBox.delete(); $activeTextBox = \"\";");
    }
}

/// A play view whose stored mouse event the test places.
class MarkerView : public GuiRTSTSCtrl
{
public:
    void rest(const Editor3DMouseEvent& event) { setLast3DEvent(event); }
};

TEST(GuiRTSTSCtrlOrders, ThePlacementMarkerShowsOnlyOnAFreeCombatTile)
{
    Orders o;
    auto* view = new MarkerView;
    view->setDataField(StringTable::get().insert("profile"), nullptr, "PlayViewTestProfile");
    view->setDataField(StringTable::get().insert("extent"), nullptr, "1024 768");
    ASSERT_TRUE(view->addToSim());
    o.w.world.owned.emplace_back(view);
    o.w.canvas->setContent(view);
    Con::evaluateText(
        "datablock StaticShapeData(MarkerCombatPlacement) {}; new SimGroup(MissionGroup);"
        "datablock CombatSettingsData(PvMarkData) {};"
        "new CombatSettings(PvMark) { dataBlock = PvMarkData; tiles = \"3,3,0;5,3,0;6,3,0\"; };");
    for (const char* name : {"MissionGroup", "PvMark"})
        o.w.world.owned.emplace_back(Sim::lookupObject(name));
    CGC::get()->mCombatSettingsName = String("PvMark");
    CGC::get()->mInCombat = true;
    CGC::get()->mCombatPlacement = true;
    struct Case
    {
        const char* name;
        std::int32_t x;
        bool shown;
    };
    // The hero stands on (3, 3), the other member on (5, 3).
    const Case cases[] = {{"a free combat tile", 6, true},
                          {"the controlled character's own tile", 3, false},
                          {"another member's tile", 5, false}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // The fixture's map was not made from a level, so the move keeps
        // the tile the test puts under the cursor.
        view->cursorTile = GuiRTSTSCtrl::CursorTile{k.x, 3, 0};
        view->rest(o.w.downOnto(k.x, 3));
        view->on3DMouseMove(o.w.downOnto(k.x, 3));
        // No object is hovered even on the occupied tiles, so it is the tile's occupant that hides
        // the marker.
        EXPECT_EQ(view->hoveredObject, nullptr);
        auto* marker = dynamic_cast<SceneObject*>(Sim::lookupObject("CombatPosMarker"));
        ASSERT_NE(marker, nullptr);
        // A hidden marker still exists under its name; only its rendering is switched off.
        EXPECT_EQ(marker->isRenderEnabled(), k.shown);
    }
}

TEST(GuiRTSTSCtrlOrders, APlacementPressOnTheGroundDragsAndTheReleaseTurns)
{
    Orders o;
    CGC::get()->mInCombat = true;
    CGC::get()->mCombatPlacement = true;
    o.w.view->on3DMouseDown(o.w.downOnto(3, 9));
    EXPECT_TRUE(o.w.view->dragActive) << "at once";
    const Point3F centre = gGameMap->tileToWorld2D(3, 3);
    // The press is six tiles from the hero, yet the drag point lies 1.5 units from the hero's tile
    // centre: the press gives the direction, not the distance.
    EXPECT_FLOAT_EQ(o.w.view->dragPoint.y, centre.y + 1.5f);
    // Counted after the press, so the one extra command comes from the release.
    const std::uint32_t before = o.hero.getCmdCount();
    o.w.view->on3DMouseUp(o.w.downOnto(3, 9));
    EXPECT_FALSE(o.w.view->dragActive);
    EXPECT_EQ(o.hero.getCmdCount(), before + 1) << "a turn is queued";
}

TEST(GuiRTSTSCtrlOrders, ACombatDragOpensTheRotationMenuOnlyAfterHalfASecond)
{
    struct Case
    {
        // Milliseconds between the drag and the next rendered frame.
        std::uint32_t held;
        bool menu;
    };
    for (const Case& k : {Case{600, true}, Case{100, false}})
    {
        SCOPED_TRACE(k.held);
        Orders o;
        CGC::get()->mInCombat = true;
        o.w.view->on3DMouseDown(o.w.downOnto(3, 9));
        // Placement is off here, so press and drag leave the turn pending, where a placement press
        // would start it at once.
        o.w.view->on3DMouseDragged(o.w.downOnto(3, 9));
        EXPECT_TRUE(o.w.view->dragPending);
        EXPECT_FALSE(o.w.view->dragActive);
        Sim::advanceTime(k.held);
        // A frame is rendered between the wait and the check. After 600 ms the drag has become
        // active by then; after 100 ms it has not.
        o.w.view->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
        EXPECT_EQ(o.w.view->dragActive, k.menu);
        // Starts just before the release, so a menu request found in it was made by the release.
        test::LogCapture log;
        o.w.view->on3DMouseUp(o.w.downOnto(3, 9));
        // The test screen has no menu controls: opening one is refused by name.
        EXPECT_EQ(mentions(log, "CWindowManager::_startPlayguiMenu"), k.menu);
    }
}

TEST(GuiRTSTSCtrlOrders, APileOfBodiesOpensTheLootChoice)
{
    Orders o;
    RTSUnit* a = o.w.unitOn(20, 6, 6, 0.0f, 2.0f, false).getClientUnit(false);
    RTSUnit* b = o.w.unitOn(21, 6, 6, 0.0f, 1.8f, false).getClientUnit(false);
    ASSERT_TRUE(o.w.view->collideCursor(o.w.downOnto(6, 6)));
    // The order counts: a comes before b. Checking the pile before the press separates a failure
    // to gather it from a failure to offer the choice.
    ASSERT_EQ(o.w.view->pileUnits, (std::vector<RTSUnit*>{a, b}));
    test::LogCapture log;
    o.w.view->on3DMouseDown(o.w.downOnto(6, 6));
    EXPECT_TRUE(mentions(log, "CWindowManager::_startPlayguiMenu"));
    EXPECT_EQ(CWindowManager::get()->mContextTarget, 0u) << "no interaction with one body";
}
} // namespace play_view_orders_test

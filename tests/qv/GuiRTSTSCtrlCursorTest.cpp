// The play view's cursor choice and hint lines: the game's state, enemies,
// the never-hostile, locked doors, area attacks, the resting path preview
// and the to-hit hint's timer.
#include <gtest/gtest.h>

#include <algorithm>

#include "krn_common/mapDoorQel.h"
#include "krn_common/mapTeleporter.h"
#include "krn_common/trapObject.h"
#include "krn_common/virtualObjectCollision.h"
#include "platform/input/event.h"
#include "playViewFixture.h"
#include "qv/combat/combatTurn.h"
#include "qv/pathfinder2.h"
#include "support/logCapture.h"

namespace play_view_cursor_test
{
using playview::PlayWorld;

/// The controlled character on (3, 3) with a sword, an enemy on the given
/// tile, in combat. The hero's own body is out of the scene: its line of
/// fire starts inside it.
struct Fight
{
    explicit Fight(std::int32_t enemyX, std::int32_t enemyY)
        : hero(w.world.character(7, 3, 3)), enemy(w.unitOn(8, enemyX, enemyY, 0.0f, 2.0f))
    {
        w.loadHints();
        w.arm(hero, playview::Sword);
        hero.setName("Hero");
        // Lines of fire start at the body's nodes, which its datablock names.
        hero.getClientUnit(false)->mDataBlock = w.world.data<RTSUnitData>();
        enemy.setName("Orc");
        CGC::get()->mControlledCharId = 7;
        CGC::get()->mInCombat = true;
        gGameMap->setTileOccupant(3, 3, 0, CGameMap::OccupantCharacter, 7);
        gGameMap->setTileOccupant(enemyX, enemyY, 0, CGameMap::OccupantCharacter, 8);
    }
    void hover(SceneObject* object)
    {
        w.view->hoveredObject = object;
        w.view->updateCursor();
    }
    PlayWorld w;
    CCharacter& hero;
    CCharacter& enemy;
};

TEST(GuiRTSTSCtrlCursor, TheGameStateComesBeforeWhatIsHovered)
{
    struct Case
    {
        const char* name;
        const char* running;
        std::int32_t input;
        std::int32_t cursor;
    };
    const Case cases[] = {
        {"the game not running", "0", CGC::InputFree, 0},
        {"input blocked", "1", CGC::InputBlocked, 3},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Fight f(9, 9);
        Con::setVariable("Qel::GameRunning", k.running);
        CGC::get()->mInputState = k.input;
        CGC::get()->mCurrentCursor = 1;
        f.hover(f.enemy.getClientUnit(false));
        EXPECT_EQ(CGC::get()->mCurrentCursor, k.cursor);
        EXPECT_TRUE(f.w.hintLines().empty());
    }
}

TEST(GuiRTSTSCtrlCursor, EnemiesShowNameAndHitPointsAndTheNeverHostileNoAttack)
{
    {
        Fight f(9, 9);
        f.hover(f.enemy.getClientUnit(false));
        EXPECT_EQ(CGC::get()->mCurrentCursor, 1) << "out of the sword's reach";
        EXPECT_EQ(f.w.hintLines(), (std::vector<std::string>{"Orc", "10 HP"}));
        EXPECT_EQ(f.w.view->hoveredUnitId, f.enemy.getClientUnit(false)->getId());
    }
    {
        Fight f(4, 3);
        f.enemy.setNeverHostile(true);
        f.hover(f.enemy.getClientUnit(false));
        EXPECT_EQ(CGC::get()->mCurrentCursor, 0);
        EXPECT_EQ(f.w.hintLines(), (std::vector<std::string>{"Orc", "10 HP"}));
    }
}

TEST(GuiRTSTSCtrlCursor, ALockedDoorShowsBarredOrLockpick)
{
    struct Case
    {
        std::int32_t pick;
        std::int32_t cursor;
        const char* line;
    };
    const Case cases[] = {{-1, 1, "barred"}, {30, 5, "pick it"}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.pick);
        Fight f(9, 9);
        CGC::get()->mInCombat = false;
        Con::setVariable("$door_locked_barred", "barred");
        Con::setVariable("$door_locked_lockpick", "pick it");
        MapDoorQel door;
        door.mDoorLocked = true;
        door.mKeyId = MapDoorQel::NoKey;
        door.mLockpickSkillReq = k.pick;
        f.hover(&door);
        f.w.view->hoveredObject = nullptr;
        EXPECT_EQ(CGC::get()->mCurrentCursor, k.cursor);
        EXPECT_EQ(f.w.hintLines(), (std::vector<std::string>{k.line}));
    }
}

// Any other object of the game: what the map says cannot be used shows the
// plain cursor, a usable volume (stairs among them) its own cursor and
// text, and a trap not yet found nothing.
TEST(GuiRTSTSCtrlCursor, OtherObjectsShowAUseOnlyWhereTheMapSaysTheyHaveOne)
{
    GameBase plain;
    MapTeleporter stairs;
    VirtualObjectCollision lever;
    lever.setCursorIndex(7);
    lever.mCursorText = "Pull";
    TrapObject trap;
    struct Case
    {
        const char* name;
        SceneObject* object;
        std::int32_t cursor;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"an object the map cannot use", &plain, 0, {}},
        {"stairs, a volume of the highlighted cursor", &stairs, 1, {""}},
        {"a usable volume", &lever, 7, {"Pull"}},
        {"a trap not found", &trap, 0, {}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Fight f(9, 9);
        CGC::get()->mInCombat = false;
        CGC::get()->mCurrentCursor = 5;
        f.hover(k.object);
        f.w.view->hoveredObject = nullptr;
        EXPECT_EQ(CGC::get()->mCurrentCursor, k.cursor);
        EXPECT_EQ(f.w.hintLines(), k.lines);
    }
}

TEST(GuiRTSTSCtrlCursor, AnAreaAttackOnAnEmptyTileInReachAimsWithoutLines)
{
    Fight f(9, 9);
    f.w.arm(f.hero, playview::Bomb);
    f.w.view->cursorTile = GuiRTSTSCtrl::CursorTile{5, 3, 0};
    f.hover(nullptr);
    EXPECT_EQ(CGC::get()->mCurrentCursor, 2);
    EXPECT_TRUE(f.w.hintLines().empty());
    f.w.view->cursorTile = GuiRTSTSCtrl::CursorTile{15, 15, 0};
    f.hover(nullptr);
    EXPECT_EQ(CGC::get()->mCurrentCursor, 0) << "out of reach";
}

TEST(GuiRTSTSCtrlCursor, TheTilePreviewShowsTheWalkCost)
{
    Fight f(12, 12);
    ASSERT_TRUE(CPathfinder2::get()->init(playview::kMapSide, playview::kMapSide));
    f.w.view->cursorTile = GuiRTSTSCtrl::CursorTile{6, 3, 0};
    f.w.view->cursorTileValid = true;
    f.hover(nullptr);
    // Three straight steps of 2 each.
    EXPECT_EQ(f.w.hintLines(), (std::vector<std::string>{"6 AP"}));
    f.w.view->cursorTileValid = false;
    f.hover(nullptr);
    EXPECT_TRUE(f.w.hintLines().empty()) << "no preview before the rest";
}

TEST(GuiRTSTSCtrlCursor, TheToHitTimerStartsOncePerHoveredCharacter)
{
    Fight f(9, 9);
    CCharacter& other = f.w.unitOn(9, 10, 10, 0.0f, 2.0f);
    Sim::advanceTime(50);
    f.hover(f.enemy.getClientUnit(false));
    // The hint is scheduled; moving on before it shows keeps the first timer.
    CWindowManager* windows = CWindowManager::get();
    const std::int32_t started = windows->mThcHintTimer;
    EXPECT_NE(started, 0);
    EXPECT_EQ(windows->mThcHintTarget, 8);
    f.hover(other.getClientUnit(false));
    EXPECT_EQ(windows->mThcHintTimer, started) << "the first timer runs on";
    EXPECT_EQ(windows->mThcHintTarget, 8);
    f.hover(nullptr);
    EXPECT_EQ(windows->mThcHintTimer, 0);
    EXPECT_EQ(windows->mThcHintTarget, -1);
}

TEST(GuiRTSTSCtrlCursor, TheToHitHintShowsWithoutWaitingForTheMouse)
{
    // A blast aimed at the enemy's tile, in reach.
    Fight f(5, 3);
    f.w.arm(f.hero, playview::Bomb);
    f.w.view->cursorTile = GuiRTSTSCtrl::CursorTile{5, 3, 0};
    Sim::advanceTime(50);
    f.hover(nullptr);
    ASSERT_EQ(CWindowManager::get()->mThcHintTarget, 8);
    Con::evaluateText("addThcHint(\"Flanking\", 10, true);");
    // The scheduled call, with the mouse resting where it was.
    Con::evaluateText("showThcHint();");
    const std::vector<std::string> lines = f.w.hintLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), " Flanking: 10%"), lines.end())
        << ::testing::PrintToString(lines);
    Con::evaluateText(
        "function clearCursorThcHintVars() {} clearThcHint(); deleteFunction(\"clearCursorThcHintVars\");");
}
} // namespace play_view_cursor_test

namespace play_view_cursor_test
{
TEST(GuiRTSTSCtrlCursor, AnEffectsNameReachesTheScriptAsAnArgument)
{
    PlayWorld w;
    Con::evaluateText(
        "function getEffectCursorString(%name, %a, %b) { return %name @ \"|\" @ %a @ \"|\" @ %b; }");
    AttackEffect bleeding;
    bleeding.type = AttackData::EffectBleeding;
    bleeding.value1 = 2.5f;
    bleeding.value2 = 1.0f;
    w.view->addEffectHint(bleeding);
    const std::string expected =
        std::string(AttackData::effectName(AttackData::EffectBleeding).c_str()) + "|2.500000|1.000000";
    EXPECT_EQ(w.hintLines(), (std::vector<std::string>{expected}));
    AttackEffect unknown;
    unknown.type = 999;
    w.view->addEffectHint(unknown);
    EXPECT_EQ(w.hintLines().size(), 1u) << "an unknown effect adds nothing";
    Con::evaluateText("deleteFunction(\"getEffectCursorString\");");
}
} // namespace play_view_cursor_test

namespace play_view_cursor_test
{
/// A play view whose stored mouse event the test places.
class RestingView : public GuiRTSTSCtrl
{
public:
    void rest(const Editor3DMouseEvent& event) { setLast3DEvent(event); }
};

TEST(GuiRTSTSCtrlCursor, ThePathPreviewWaitsForTheMouseToRestOnTheOwnTurn)
{
    Fight f(12, 12);
    ASSERT_TRUE(CPathfinder2::get()->init(playview::kMapSide, playview::kMapSide));
    auto* view = new RestingView;
    view->setDataField(StringTable::get().insert("profile"), nullptr, "PlayViewTestProfile");
    ASSERT_TRUE(view->addToSim());
    f.w.world.owned.emplace_back(view);
    f.w.canvas->setContent(view);
    CombatTurn& turn = CGC::get()->mCombatTurn;
    turn.addCharacter(f.hero, false);
    turn.start();
    ASSERT_TRUE(turn.isTurnOf(7));
    // The turn's start finds the hero without action points: the test
    // lets it act.
    CGC::get()->mInputState = CGC::InputFree;
    CGC::get()->mCurrentCursor = 0;
    // Its refresh requests would rebuild the stored event from the canvas's
    // last mouse event, which this view never had.
    view->cursorUpdateRequests = 0;
    view->rest(f.w.downOnto(6, 3));
    const auto frame = [&] { view->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768)); };
    view->lastMoveTime = Sim::getCurrentTime();
    frame();
    EXPECT_FALSE(view->cursorTileValid) << "the mouse has not rested";
    Sim::advanceTime(300);
    frame();
    EXPECT_TRUE(view->cursorTileValid);
    ASSERT_EQ(view->hintLines.size(), 1u);
    EXPECT_STREQ(view->hintLines[0].c_str(), "6 AP");
    frame();
    EXPECT_FALSE(view->cursorTileValid) << "every second frame computes it";
    CGC::get()->mCombatPlacement = true;
    frame();
    frame();
    EXPECT_FALSE(view->cursorTileValid) << "never in the placement phase";
    CGC::get()->mCombatPlacement = false;
    turn.endTurn();
}
} // namespace play_view_cursor_test

namespace play_view_cursor_test
{
/// Enemies that react to the hero's walk: reloads the item records with a
/// sword that strikes at those leaving its reach and a spear that stops
/// those entering it.
struct ReactingEnemies
{
    enum : std::uint32_t
    {
        GuardSword = 310,
        Spear = 311,
    };
    enum : std::int32_t
    {
        Opportunity = 2,
        Interrupt = 3,
    };

    explicit ReactingEnemies(Fight& fight) : f(fight)
    {
        InvItemInfo spear = playview::weaponRecord(Spear, 4, 2, 1u << Interrupt);
        spear.passiveChance = 60;
        playview::loadItemRecords(
            {playview::weaponRecord(playview::Sword, 1, 1, 1u << playview::Slash),
             playview::weaponRecord(GuardSword, 1, 1, (1u << playview::Slash) | (1u << Opportunity)), spear});
        AttackData slash, blast, opportunity, interrupt;
        blast.attackType = 1;
        opportunity.tags = std::uint64_t(1) << AttackData::TagAoO;
        interrupt.tags = std::uint64_t(1) << AttackData::TagInterrupt;
        CGC::get()->mAttacks = {slash, blast, opportunity, interrupt};
        Con::evaluateText("function getOAC() { return 40; }");
    }
    ~ReactingEnemies() { Con::evaluateText("deleteFunction(\"getOAC\");"); }
    ReactingEnemies(const ReactingEnemies&) = delete;
    ReactingEnemies& operator=(const ReactingEnemies&) = delete;

    /// An enemy of the hero in combat on the tile holding the weapon.
    CCharacter& enemy(std::int32_t id, std::int32_t x, std::int32_t y, std::uint32_t weapon)
    {
        CCharacter& made = f.w.unitOn(id, x, y, 0.0f, 2.0f);
        made.getClientUnit(false)->mDataBlock = f.w.world.data<RTSUnitData>();
        made.setInCombat(true);
        // A skill level of 0 is none the progression lists know.
        for (std::int32_t skill = 0; skill < CCharacter::SkillCount; ++skill)
            made.getSkillEntry(skill)->setRaw(4);
        made.getEquipment()[6] = CInvItem(weapon, 1);
        made.setActiveWeaponSlot(6);
        made.getPersonalRelations().push_back({f.hero.getID(), -10});
        gGameMap->setTileOccupant(x, y, 0, CGameMap::OccupantCharacter, id);
        return made;
    }

    Fight& f;
};

// Walking from (3, 3) to (6, 3): the guard behind the hero strikes as it
// leaves, the spear ahead stops it on the last tile. One line tells of the
// danger, and the stop wins.
TEST(GuiRTSTSCtrlCursor, OneInterruptLineAndTheStopWins)
{
    Fight f(12, 12);
    ASSERT_TRUE(CPathfinder2::get()->init(playview::kMapSide, playview::kMapSide));
    ReactingEnemies reacting(f);
    CCharacter& guard = reacting.enemy(20, 2, 3, ReactingEnemies::GuardSword);
    f.w.view->cursorTile = GuiRTSTSCtrl::CursorTile{6, 3, 0};
    f.w.view->cursorTileValid = true;

    // The guard alone: its strike is the one line.
    f.hover(nullptr);
    const std::vector<std::string> guardOnly = f.w.hintLines();
    ASSERT_EQ(guardOnly.size(), 2u);
    EXPECT_EQ(guardOnly[0], "6 AP");
    EXPECT_EQ(guardOnly[1], "React: 40%");

    // With the spear as well, the stop is the one line shown.
    CCharacter& spear = reacting.enemy(21, 8, 3, ReactingEnemies::Spear);
    f.hover(nullptr);
    const std::vector<std::string> both = f.w.hintLines();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], "6 AP");
    EXPECT_EQ(both[1], "Stop: 60%");

    // Out of combat neither reacts.
    guard.setInCombat(false);
    spear.setInCombat(false);
    f.hover(nullptr);
    EXPECT_EQ(f.w.hintLines(), (std::vector<std::string>{"6 AP"}));
}
} // namespace play_view_cursor_test

namespace play_view_cursor_test
{
// A left press in combat with an area attack hands the aimed tile to the
// hero's combat tactics: its next decision throws at it.
TEST(GuiRTSTSCtrlCursor, ALeftPressWithAnAreaAttackIsCarriedOutByTheTactics)
{
    Fight f(9, 9);
    f.w.arm(f.hero, playview::Bomb);
    f.hero.setInCombat(true);
    f.hero.setAP(10);
    CGC::get()->mInputState = CGC::InputFree;
    f.w.view->cursorTile = GuiRTSTSCtrl::CursorTile{5, 3, 0};
    f.w.view->on3DMouseDown(f.w.downOnto(5, 3));
    f.w.view->on3DMouseUp(f.w.downOnto(5, 3));
    EXPECT_EQ(f.hero.getCombatTarget(), nullptr);
    EXPECT_EQ(f.hero.mTargetTile, (TilePos{5, 3, 0}));
    EXPECT_EQ(f.hero.mAreaAttackDir, 2) << "toward +x";
    EXPECT_EQ(f.hero.getCmdCount(), 0u) << "the press only gives the order";
    f.hero.combatThinkTactics();
    EXPECT_GT(f.hero.getCmdCount(), 0u) << "the throw is queued on the unit";
    f.hero.clearCmds();
}
} // namespace play_view_cursor_test

namespace play_view_cursor_test
{
/// A play view filling the fight's 1024 x 768 canvas, as its content.
RestingView* screenView(Fight& f)
{
    auto* view = new RestingView;
    view->setDataField(StringTable::get().insert("profile"), nullptr, "PlayViewTestProfile");
    view->setExtent(Point2I(1024, 768));
    if (!view->addToSim())
    {
        delete view;
        return nullptr;
    }
    f.w.world.owned.emplace_back(view);
    f.w.canvas->setContent(view);
    return view;
}

/// The block's farthest corner from the view's origin, drawn by the view for
/// one hint line.
Point2F hintBlockFarEdge(GuiRTSTSCtrl& view, test::GFXRecordingDevice& device)
{
    view.hintLines = {String("6 AP")};
    device.draws.clear();
    view.renderHintLines();
    EXPECT_FALSE(device.draws.empty());
    Point2F farthest(0.0f, 0.0f);
    for (const auto& draw : device.draws)
    {
        for (const ImmediatePrimVertex& vertex : draw.vertices)
        {
            farthest.x = std::max(farthest.x, vertex.x);
            farthest.y = std::max(farthest.y, vertex.y);
        }
    }
    return farthest;
}

/// A mouse axis input as the platform sends it to the canvas.
InputEventInfo axisTo(std::uint32_t axis, float value)
{
    InputEventInfo event;
    event.deviceType = MouseDeviceType;
    event.objType = SI_AXIS;
    event.objInst = axis;
    event.action = SI_MAKE;
    event.fValue = value;
    return event;
}

TEST(GuiRTSTSCtrlCursor, TheViewKeepsItsOwnMouseEventWhenTheMouseMovesOnToAnotherControl)
{
    Fight f(12, 12);
    ASSERT_TRUE(CPathfinder2::get()->init(playview::kMapSide, playview::kMapSide));
    RestingView* view = screenView(f);
    ASSERT_NE(view, nullptr);
    // A panel on the canvas's right edge: the mouse moving over it is
    // another control's event, which the canvas keeps as its last one.
    auto* panel = new GuiControl;
    panel->setDataField(StringTable::get().insert("profile"), nullptr, "GuiTooltipProfile");
    ASSERT_TRUE(panel->addToSim());
    f.w.world.owned.emplace_back(panel);
    f.w.canvas->pushDialogControl(panel, 1);
    panel->setPosition(Point2I(800, 0));
    panel->setExtent(Point2I(224, 768));
    CombatTurn& turn = CGC::get()->mCombatTurn;
    turn.addCharacter(f.hero, false);
    turn.start();
    ASSERT_TRUE(turn.isTurnOf(7));
    CGC::get()->mInputState = CGC::InputFree;
    CGC::get()->mCurrentCursor = 0;

    // The mouse moves over the view, then on to the panel.
    const Point2I own(100, 120);
    const std::pair<std::uint32_t, float> moves[] = {
        {SI_XAXIS, 100.0f}, {SI_YAXIS, 120.0f}, {SI_XAXIS, 900.0f}, {SI_YAXIS, 700.0f}};
    for (const auto& [axis, value] : moves)
    {
        InputEventInfo event = axisTo(axis, value);
        (void)f.w.canvas->processInputEvent(event);
        if (axis == SI_YAXIS && value == 120.0f)
        {
            ASSERT_EQ(f.w.canvas->getMouseControl(), view);
        }
    }
    ASSERT_EQ(f.w.canvas->getMouseControl(), panel);
    ASSERT_EQ(f.w.canvas->getLastEvent().mousePoint, Point2I(900, 700));
    ASSERT_EQ(f.w.canvas->findHitControl(Point2I(900, 700)), panel);

    const auto frame = [&] { view->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768)); };
    // A refresh request replays the view's last mouse event.
    view->cursorUpdateRequests = 1;
    frame();
    EXPECT_EQ(view->getLast3DEvent().mousePoint, own);

    // The path preview is for the point the mouse rests on over the view,
    // not the one over the panel.
    view->rest(f.w.downOnto(6, 3));
    view->lastMoveTime = Sim::getCurrentTime();
    Sim::advanceTime(300);
    frame();
    EXPECT_TRUE(view->cursorTileValid) << "the view's own point is over the view";

    // Hint lines stand beside the view's own point (the real cursor on the
    // panel leaves the view none of its own: the test gives it one).
    const Point2F farthest = hintBlockFarEdge(*view, f.w.device);
    EXPECT_GT(farthest.x, float(own.x));
    EXPECT_LT(farthest.x, 400.0f) << "not beside the panel's point";
    EXPECT_LT(farthest.y, 400.0f) << "not beside the panel's point";
    turn.endTurn();
    f.w.canvas->popDialogControl(panel);
}
// While a button is held the hint lines go with the pointer: after a right
// drag they stand beside where the pointer is, not where the press was.
TEST(GuiRTSTSCtrlCursor, HintLinesGoWithThePointerWhileTheRightButtonIsHeld)
{
    Fight f(12, 12);
    CGC::get()->mInCombat = false;
    ASSERT_TRUE(CPathfinder2::get()->init(playview::kMapSide, playview::kMapSide));
    RestingView* view = screenView(f);
    ASSERT_NE(view, nullptr);
    CGC::get()->mInputState = CGC::InputFree;
    CGC::get()->mCurrentCursor = 0;
    const auto button = [&](std::int32_t action)
    {
        InputEventInfo event;
        event.deviceType = MouseDeviceType;
        event.objType = SI_BUTTON;
        event.objInst = KEY_BUTTON0 + 1;
        event.action = action;
        event.fValue = action == SI_MAKE ? 1.0f : 0.0f;
        (void)f.w.canvas->processInputEvent(event);
    };
    const auto moveTo = [&](float x, float y)
    {
        for (const auto& [axis, value] : {std::pair{SI_XAXIS, x}, std::pair{SI_YAXIS, y}})
        {
            InputEventInfo event = axisTo(axis, value);
            (void)f.w.canvas->processInputEvent(event);
        }
    };
    moveTo(100.0f, 120.0f);
    button(SI_MAKE);
    moveTo(600.0f, 450.0f);
    ASSERT_EQ(f.w.canvas->getLastEvent().mousePoint, Point2I(600, 450));

    const Point2F farthest = hintBlockFarEdge(*view, f.w.device);
    EXPECT_GT(farthest.x, 600.0f) << "beside the pointer, not the press";
    EXPECT_GT(farthest.y, 450.0f) << "beside the pointer, not the press";
    EXPECT_LT(farthest.y, 480.0f);
    button(SI_BREAK);
}

// The hint's block stands where nothing the view draws over it hides it:
// beside the cursor, clear of the panels, the text box and the view's edge.
TEST(GuiRTSTSCtrlCursor, HintLinesStandClearOfThePanelsAndTheEdge)
{
    const RectI view(0, 0, 800, 600);
    const RectI textBox(540, 330, 254, 104), panel(0, 480, 800, 120), allies(8, 440, 500, 34);
    const Point2I extent(150, 14);
    const struct
    {
        const char* what;
        Point2I pointer;
        std::vector<RectI> covers;
        Point2I expected;
    } kCases[] = {
        {"room on the right", {300, 200}, {textBox, panel}, {316, 200}},
        {"the text box on the right: to the left", {450, 360}, {textBox, panel}, {300, 360}},
        {"the view's right edge: to the left", {790, 100}, {textBox, panel}, {640, 100}},
        {"the panel below both sides: raised", {300, 470}, {panel}, {316, 456}},
        {"the party's buttons and the text box: raised on the left",
         {520, 430},
         {textBox, panel, allies},
         {370, 416}},
        {"the view's top edge: moved down inside it", {300, -5}, {}, {316, 0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        const RectI cursor(c.pointer, Point2I(16, 16));
        EXPECT_EQ(GuiRTSTSCtrl::placeHintBlock(cursor, extent, view, c.covers), c.expected);
    }
    // Hidden wherever it goes: where the least of it is hidden.
    const std::vector<RectI> most = {RectI(0, 0, 800, 330), RectI(0, 344, 800, 256)};
    const Point2I at = GuiRTSTSCtrl::placeHintBlock(RectI(400, 330, 16, 16), extent, view, most);
    EXPECT_EQ(at, Point2I(416, 330));
}

// The view's children that hide what it draws: the filled or framed ones,
// found inside the clear layers that hold them; hidden ones hide nothing.
TEST(GuiRTSTSCtrlCursor, TheCoveringChildrenAreTheFilledOrFramedOnes)
{
    PlayWorld w;
    Con::evaluateText("new GuiControlProfile(HintCoverFilledProfile) { opaque = true; border = 0; };"
                      "new GuiControlProfile(HintCoverClearProfile) { opaque = false; border = 0; };");
    const auto add = [&](GuiControl* parent, const char* profile, RectI bounds, bool visible)
    {
        auto* control = new GuiControl;
        control->setDataField(StringTable::get().insert("profile"), nullptr, profile);
        EXPECT_TRUE(control->addToSim());
        parent->addObject(control);
        control->resize(bounds.point, bounds.extent);
        control->setVisible(visible);
        return control;
    };
    GuiControl* layer = add(w.view, "HintCoverClearProfile", RectI(10, 20, 700, 500), true);
    add(layer, "HintCoverFilledProfile", RectI(5, 5, 100, 50), true);
    add(layer, "HintCoverFilledProfile", RectI(200, 5, 100, 50), false);
    add(layer, "HintCoverClearProfile", RectI(300, 5, 100, 50), true);
    const std::vector<RectI> covers = w.view->coveringChildren();
    const RectI viewAt(w.view->getGlobalPosition(), Point2I(0, 0));
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_EQ(covers[0], RectI(viewAt.point.x + 15, viewAt.point.y + 25, 100, 50));
    layer->deleteObject();
    Con::evaluateText("HintCoverFilledProfile.delete(); HintCoverClearProfile.delete();");
}
} // namespace play_view_cursor_test

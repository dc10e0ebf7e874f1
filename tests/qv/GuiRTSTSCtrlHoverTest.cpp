// The play view's hover state on a local connection pair: the cursor ray
// through stacked units and piles of bodies, static boxes in front, the
// tile under the cursor, the drag point and the lookup by name.
#include <gtest/gtest.h>

#include "krn_common/mapTeleporter.h"
#include "playViewFixture.h"
#include "support/logCapture.h"

namespace play_view_hover_test
{
using playview::PlayWorld;

/// Stairs of the client's world, knee-high over their tile, never ghosted.
class ClientStairs : public MapTeleporter
{
public:
    // The flags are set in the constructor so that they already hold when addToSim registers the
    // stairs. ClientGhost makes the object count as one of the client's, although no server object
    // stands behind it.
    ClientStairs()
    {
        mNetFlags &= ~static_cast<std::uint32_t>(Ghostable | ScopeAlways);
        mNetFlags |= ClientGhost;
    }
};

// Each case casts the same downward ray twice, first at the bare stairs and then with a body on
// their tile, so the second result can only come from the body. A living party member gives way
// only to stairs that list its tile, a living stranger does not, and among the fallen it is the
// stranger that gives way.
TEST(GuiRTSTSCtrlHover, ThePartyStandingOnStairsLetsTheRayReachThem)
{
    struct Case
    {
        const char* name;
        bool inParty;
        bool alive;
        // Tiles from which the stairs are entered, each as "x,y,floor;". The stairs stand on (8,
        // 8) in every case, so "9,9,0;" changes only the entry and not what the ray meets.
        const char* entryTiles;
        bool stairsHovered;
    };
    const Case cases[] = {
        {"a living member of the party", true, true, "8,8,0;", true},
        {"a stranger", false, true, "8,8,0;", false},
        {"a fallen member of the party", true, false, "8,8,0;", false},
        {"a fallen stranger", false, false, "8,8,0;", true},
        {"stairs entered from another tile", true, true, "9,9,0;", false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        PlayWorld w;
        // The datablock is registered first because the stairs receive it before they are added
        // themselves.
        auto* data = new TriggerData();
        ASSERT_TRUE(data->addToSim());
        w.world.owned.emplace_back(data);
        auto* stairs = new ClientStairs();
        MatrixF at(true);
        at.setPosition(gGameMap->tileToWorld2D(8, 8));
        stairs->setTransform(at);
        // A corner followed by three edge vectors: from (-0.5, -0.5, 0) the box runs 1 along x, 1
        // along y and 0.6 up, so it is centred on the tile.
        stairs->setDataField(StringTable::get().insert("polyhedron"), nullptr,
                             "-0.5 -0.5 0 1 0 0 0 1 0 0 0 0.6");
        ASSERT_TRUE(stairs->setDataBlock(data));
        ASSERT_TRUE(stairs->addToSim());
        w.world.owned.emplace_back(stairs);
        // The text is assigned directly to the field, so parseTiles has to run afterwards to read
        // the tiles from it.
        stairs->mSrcTilesText = k.entryTiles;
        stairs->parseTiles();
        EXPECT_TRUE(w.view->collideCursor(w.downOnto(8, 8)));
        EXPECT_EQ(w.view->hoveredObject, stairs) << "the stairs alone";

        // The body reaches up to 2.0 and the stairs only to 0.6, so the ray from above meets the
        // body first. Stairs can be hovered only if the pick looks past it.
        CCharacter& standing = w.unitOn(10, 8, 8, 0.0f, 2.0f, k.alive);
        standing.setPC(k.inParty);
        RTSUnit* unit = standing.getClientUnit(false);
        EXPECT_TRUE(w.view->collideCursor(w.downOnto(8, 8)));
        EXPECT_EQ(w.view->hoveredObject, k.stairsHovered ? static_cast<SceneObject*>(stairs) : unit);
        EXPECT_TRUE(unit->isCollisionEnabled()) << "the body is back in the rays";
        // The member's own body is hovered where no stairs lie under it.
        standing.setGridPosRaw(TilePos{9, 8, 0});
        // The character's tile and its unit's transform are set separately, so both are moved to
        // (9, 8) before the ray is cast there.
        MatrixF aside(true);
        aside.setPosition(gGameMap->tileToWorld2D(9, 8));
        unit->setTransform(aside);
        EXPECT_TRUE(w.view->collideCursor(w.downOnto(9, 8)));
        EXPECT_EQ(w.view->hoveredObject, unit);
    }
}

// Index 0 is the topmost unit. The pick goes down the stack to the first living unit, and only
// when there is none does it take the top body and list them all as a pile.
TEST(GuiRTSTSCtrlHover, StackedUnitsGiveTheFirstLivingOneAndDeadOnesAPile)
{
    struct Case
    {
        const char* name;
        bool alive[3];
        std::int32_t hovered; // index of the hovered unit
        bool pile;
    };
    const Case cases[] = {
        {"two living", {true, true, true}, 0, false},
        {"a body over the living", {false, true, true}, 1, false},
        {"three bodies", {false, false, false}, 0, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        PlayWorld w;
        ASSERT_TRUE(w.world.connected);
        ASSERT_NE(w.view, nullptr);
        // Each box reaches higher than the one beneath, so the ray meets the
        // top one first and each lower one within a unit of the first hit.
        RTSUnit* units[3];
        // The tops lie at 2.0, 1.8 and 1.6, so the lowest is 0.4 beneath the first hit.
        for (std::int32_t i = 0; i < 3; ++i)
            units[i] = w.unitOn(10 + i, 8, 8, 0.0f, 2.0f - 0.2f * float(i), k.alive[i]).getClientUnit(false);
        test::LogCapture log;
        EXPECT_TRUE(w.view->collideCursor(w.downOnto(8, 8)));
        EXPECT_EQ(w.view->hoveredObject, units[k.hovered]);
        // The point belongs to the hovered unit and not to the first hit: with a body over the
        // living, index 1 is hovered and z is 1.8, not 2.0.
        EXPECT_NEAR(w.view->hoverPoint.z, 2.0f - 0.2f * float(k.hovered), 1e-4f);
        // A pile is listed in the order the ray meets it, top first. One living unit in the stack
        // is enough to leave the list empty.
        if (k.pile)
            EXPECT_EQ(w.view->pileUnits, (std::vector<RTSUnit*>{units[0], units[1], units[2]}));
        else
            EXPECT_TRUE(w.view->pileUnits.empty());
        EXPECT_FALSE(log.contains("didn't get target unit twice"));
        for (RTSUnit* unit : units)
            EXPECT_TRUE(unit->isCollisionEnabled()) << "every suspended unit is back";
        EXPECT_TRUE(RayCastState::get()->mHitAllUnits) << "the cursor switch is on again";
        // The switch is static, so a value left changed by this pick would carry over into later
        // rays and tests.
        EXPECT_TRUE(RTSUnit::smPicking.anyUnit);
    }
}

TEST(GuiRTSTSCtrlHover, AUnitBehindAStaticBoxIsNotHovered)
{
    PlayWorld w;
    w.unitOn(10, 8, 8, 0.0f, 2.0f);
    EXPECT_TRUE(w.view->collideCursor(w.downOnto(8, 8))) << "in the open";
    // The box hangs 5 above the tile, over the unit's top at 2.0, so the same ray now meets it
    // first.
    ASSERT_NE(w.world.box(gGameMap->tileToWorld2D(8, 8) + Point3F(0, 0, 5), Point3F(1, 1, 0.5f), true),
              nullptr);
    EXPECT_FALSE(w.view->collideCursor(w.downOnto(8, 8)));
    EXPECT_EQ(w.view->hoveredObject, nullptr);
    // A miss also clears the result of the earlier hit, so no stale point is left from the ray in
    // the open.
    EXPECT_TRUE(GuiRTSTSCtrl::isNoPoint(w.view->hoverPoint));
    EXPECT_FALSE(w.view->collideCursor(w.downOnto(2, 2))) << "nothing there at all";
}

// The two failures differ: without a controlled character the old tile is kept, while a ray that
// meets no floor overwrites it with x = -1. Both return false.
TEST(GuiRTSTSCtrlHover, TheTileUnderTheCursorNeedsAControlledCharacter)
{
    PlayWorld w;
    w.view->cursorTile = GuiRTSTSCtrl::CursorTile{1, 2, 0};
    EXPECT_FALSE(w.view->tileUnderCursor(w.downOnto(5, 6)));
    EXPECT_EQ(w.view->cursorTile.x, 1) << "left as it was";
    w.unitOn(7, 3, 3, 0.0f, 2.0f);
    CGC::get()->mControlledCharId = 7;
    EXPECT_TRUE(w.view->tileUnderCursor(w.downOnto(5, 6)));
    EXPECT_EQ(w.view->cursorTile.x, 5);
    EXPECT_EQ(w.view->cursorTile.y, 6);
    EXPECT_EQ(w.view->cursorTile.floor, 0);
    // Up into the sky meets no floor.
    Editor3DMouseEvent up = w.downOnto(5, 6);
    up.vec = Point3F(0, 0, 1);
    EXPECT_FALSE(w.view->tileUnderCursor(up));
    EXPECT_EQ(w.view->cursorTile.x, -1);
}

// The hero is on (3, 3) and the cursor over (3, 9), so the direction is purely +y: x stays at the
// centre's and y grows by 1.5, although the cursor is six tiles away.
TEST(GuiRTSTSCtrlHover, TheDragPointLiesOneAndAHalfFromTheTileCentreTowardTheCursor)
{
    PlayWorld w;
    w.unitOn(7, 3, 3, 0.0f, 2.0f);
    CGC::get()->mControlledCharId = 7;
    w.view->updateDragPoint(w.downOnto(3, 9));
    const Point3F centre = gGameMap->tileToWorld2D(3, 3);
    EXPECT_FLOAT_EQ(w.view->dragOrigin.x, centre.x);
    EXPECT_FLOAT_EQ(w.view->dragPoint.x, centre.x);
    EXPECT_FLOAT_EQ(w.view->dragPoint.y, centre.y + 1.5f);
    Editor3DMouseEvent level = w.downOnto(3, 9);
    // A horizontal direction runs parallel to the ground plane and never crosses it. The drag
    // point found before must then be cleared, not kept.
    level.vec = Point3F(1, 0, 0);
    w.view->updateDragPoint(level);
    EXPECT_TRUE(GuiRTSTSCtrl::isNoPoint(w.view->dragPoint)) << "a level ray meets no plane";
}

TEST(GuiRTSTSCtrlHover, ThePlayViewIsFoundByNameAgainAfterTheLastIsGone)
{
    {
        // A bare CameraWorld is used because PlayWorld brings a play view of its own, and the
        // first lookup must find none.
        camtest::CameraWorld world(4, 4);
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);");
        EXPECT_EQ(getPlayGui(), nullptr) << "none lives";
        auto* first = new GuiRTSTSCtrl;
        ASSERT_TRUE(first->addToSim("PlayGui"));
        EXPECT_EQ(getPlayGui(), first);
        first->deleteObject();
        EXPECT_EQ(getPlayGui(), nullptr);
        auto* second = new GuiRTSTSCtrl;
        ASSERT_TRUE(second->addToSim("PlayGui"));
        EXPECT_EQ(getPlayGui(), second) << "looked up by name, not the old cache";
        second->deleteObject();
        auto* unnamed = new GuiRTSTSCtrl;
        ASSERT_TRUE(unnamed->addToSim());
        // The capture starts after the earlier lookups that returned null, so the error it holds
        // comes from the one below.
        test::LogCapture log;
        EXPECT_EQ(getPlayGui(), nullptr);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "OMG, can't find a renderer!"))
            << "a view lives, but none is the play view";
        unnamed->deleteObject();
    }
}

// The hovered unit is remembered by id. Changing it looks up the previous unit to take its mark
// away, and an id whose unit was deleted simply finds nothing.
TEST(GuiRTSTSCtrlHover, TheHoveredUnitIsHighlightedInTheQueueAndAGoneOneSkipped)
{
    PlayWorld w;
    RTSUnit* a = w.unitOn(10, 4, 4, 0.0f, 2.0f).getClientUnit(false);
    RTSUnit* b = w.unitOn(11, 5, 5, 0.0f, 2.0f).getClientUnit(false);
    CGC::get()->mQueueMarkersMode = 1;
    w.view->setHoveredUnit(a);
    EXPECT_EQ(w.view->hoveredUnitId, a->getId());
    EXPECT_TRUE(a->isCombatQueueMarked());
    w.view->setHoveredUnit(b);
    EXPECT_FALSE(a->isCombatQueueMarked());
    EXPECT_TRUE(b->isCombatQueueMarked());
    b->deleteObject();
    w.view->setHoveredUnit(nullptr);
    EXPECT_EQ(w.view->hoveredUnitId, 0u) << "a unit gone meanwhile is skipped";
}
// Three bodies with tops at 2.0, 1.8 and 1.6 form a pile with the top one hovered. Each deletion
// shrinks the pile, from 3 to 2 to 1, and updateCursor has to drop the dead pointers before
// anything uses them.
TEST(GuiRTSTSCtrlHover, UnitsDeletedAfterTheRayAreForgotten)
{
    PlayWorld w;
    w.world.character(7, 3, 3);
    CGC::get()->mControlledCharId = 7;
    RTSUnit* a = w.unitOn(10, 8, 8, 0.0f, 2.0f, false).getClientUnit(false);
    RTSUnit* b = w.unitOn(11, 8, 8, 0.0f, 1.8f, false).getClientUnit(false);
    w.unitOn(12, 8, 8, 0.0f, 1.6f, false);
    ASSERT_TRUE(w.view->collideCursor(w.downOnto(8, 8)));
    ASSERT_EQ(w.view->pileUnits.size(), 3u);
    b->deleteObject();
    w.view->updateCursor();
    EXPECT_EQ(w.view->pileUnits.size(), 2u);
    EXPECT_EQ(w.view->hoveredObject, a);
    a->deleteObject();
    w.view->updateCursor();
    // Losing the hovered body leaves nothing hovered: the third body stays in the pile but does
    // not take its place.
    EXPECT_EQ(w.view->hoveredObject, nullptr);
    // The press works on what is left: no order on a vanished body.
    w.view->on3DMouseDown(w.downOnto(8, 8));
    EXPECT_EQ(w.view->pileUnits.size(), 1u);
}
} // namespace play_view_hover_test

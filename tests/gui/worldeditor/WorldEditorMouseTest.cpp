// The world editor's mouse: click against rubber band, toggling with the
// modifiers, rubber bands, gizmo drags with duplicate and grid-snap
// inversion, the locked selection and picking through last frame's icons.
#include "gui/worldeditor/WorldEditorMouseWorld.h"

#include <algorithm>
#include <cmath>

namespace
{
using worldeditor::WorldEditorMouseTest;

// The three masks share no bits, so modifiers can be told apart and combined. Each sets two bits,
// and the events here send both at once.
constexpr std::uint8_t kMouseShift = 0x03;
constexpr std::uint8_t kMouseCtrl = 0x0C;
constexpr std::uint8_t kMouseAlt = 0x30;

TEST_F(WorldEditorMouseTest, APressMovedTwoPixelsStaysAClickAndThreeStartsARubberBand)
{
    struct Case
    {
        std::int32_t moved;
        bool band;
        const char* log;
    };
    // The pointer moves by the same amount in x and y. At 2 pixels the release still selects and
    // clicks red; at 3 the press has become a band, and red is neither selected nor clicked.
    const Case cases[] = {
        {2, false, "select WeRed;click WeRed;"},
        // Each clearing of the (empty) selection is heard.
        {3, true, "clear;clear;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.moved);
        // The first case leaves red selected, so the selection is emptied before each round, and
        // the log after it, to keep that clearing out of the expected text.
        run("EWorldEditor.clearSelection();");
        clearLog();
        const Point2I p = pixelOf(red->getPosition());
        we->onMouseMove(at(p));
        we->onMouseDown(at(p));
        // The press only notes red as a candidate; how far the pointer then moves decides between
        // click and band.
        EXPECT_EQ(we->getPossibleHitObject(), red);
        we->onMouseDragged(at(Point2I(p.x + c.moved, p.y - c.moved)));
        EXPECT_EQ(we->isRubberBandActive(), c.band);
        we->onMouseUp(at(Point2I(p.x + c.moved, p.y - c.moved)));
        EXPECT_EQ(log(), c.log);
        EXPECT_EQ(we->getSelectionSize(), c.band ? 0 : 1);
        EXPECT_FALSE(we->isRubberBandActive());
    }
}

TEST_F(WorldEditorMouseTest, APlainClickInsideAMultipleSelectionKeepsItAndOnlyClicks)
{
    run("EWorldEditor.selectObject(WeRed); EWorldEditor.selectObject(WeGreen);");
    // Draws the gizmo for the new selection, halfway between red at x = 0 and green at x = -4. The
    // click below goes to x = -4.3, well clear of it.
    frame();
    clearLog();
    // Away from the gizmo, which sits between the two.
    click(pixelOf(green->getPosition() + Point3F(-0.3f, 0, 0.3f)));
    // No select or unselect entry: the members weren't dropped and added again.
    EXPECT_EQ(log(), "click WeGreen;");
    EXPECT_EQ(we->getSelectionSize(), 2);
    EXPECT_EQ(we->getHitObject(), green);
}

TEST_F(WorldEditorMouseTest, ShiftAndCtrlClicksToggleTheObject)
{
    for (const std::uint8_t modifier : {kMouseShift, kMouseCtrl})
    {
        SCOPED_TRACE(int(modifier));
        // Both modifiers start from red alone, since the round before has changed the selection.
        run("EWorldEditor.clearSelection(); EWorldEditor.selectObject(WeRed);");
        clearLog();
        const Point2I p = pixelOf(blue->getPosition());
        click(p, modifier);
        EXPECT_EQ(log(), "select WeBlue;click WeBlue;");
        EXPECT_EQ(we->getSelectionSize(), 2);
        clearLog();
        // The same click again takes blue out, while red, which wasn't clicked, stays a member
        // throughout.
        click(p, modifier);
        EXPECT_EQ(log(), "unselect WeBlue;click WeBlue;");
        EXPECT_EQ(we->getSelectionSize(), 1);
        EXPECT_TRUE(we->getActiveSelection()->holdsObject(red));
    }
}

TEST_F(WorldEditorMouseTest, APlainClickOnAnotherObjectReplacesTheSelectionAndTwoClicksAreADoubleClick)
{
    run("EWorldEditor.selectObject(WeRed); EWorldEditor.selectObject(WeBlue);");
    clearLog();
    const Point2I p = pixelOf(green->getPosition());
    we->onMouseDown(at(p));
    // The click count of 2 is carried by the release alone, and that is enough for a dblclick
    // entry in place of the click entry.
    we->onMouseUp(at(p, 0, 2));
    // Members leave last first.
    EXPECT_EQ(log(), "unselect WeBlue;unselect WeRed;select WeGreen;dblclick WeGreen;");
    EXPECT_EQ(we->getSelectionSize(), 1);
}

TEST_F(WorldEditorMouseTest, AShiftBandOverTwoShapesAddsBothAndRaisesMultiSelectWithOne)
{
    run("EWorldEditor.selectObject(WeRed);");
    clearLog();
    // From the upper left of green to the lower right of blue, which takes in red standing between
    // them.
    const Point2I start = pixelOf(green->getPosition() + Point3F(-1.5f, 0, 1.5f));
    const Point2I end = pixelOf(blue->getPosition() + Point3F(1.5f, 0, -1.5f));
    // Above the shapes' row: empty space starts the band at once.
    we->onMouseDown(at(start, kMouseShift));
    // Active before any drag: the three-pixel threshold applies to a press on an object, not to
    // one on empty space.
    EXPECT_TRUE(we->isRubberBandActive());
    we->onMouseDragged(at(end, kMouseShift));
    EXPECT_EQ(we->getDragRect().extent.x, std::abs(end.x - start.x));
    // A band's drag is not kept as the last event: the press stays.
    EXPECT_EQ(we->getLastMouseEvent().mousePoint, start);
    frame();
    // The band catches all three; red, held already, stays once.
    EXPECT_EQ(we->getDragSelection()->size(), 3u);
    we->onMouseUp(at(end, kMouseShift));
    // Two objects joined, yet there is a single multi entry and no select for either. The click
    // entry names red, the member held from before.
    EXPECT_EQ(log(), "multi 3 1;click WeRed;");
    EXPECT_EQ(we->getSelectionSize(), 3);
    // The release empties the band's catch, so nothing carries over into the next band.
    EXPECT_EQ(we->getDragSelection()->size(), 0u);

    // Without a modifier the band replaces the selection; one object is a select.
    clearLog();
    const Point2I a = pixelOf(blue->getPosition() + Point3F(-0.8f, 0, 0.8f));
    const Point2I b = pixelOf(blue->getPosition() + Point3F(0.8f, 0, -0.8f));
    // Starting 60 pixels higher puts the press on empty space, so the band opens at once and still
    // covers blue when dragged down to b.
    we->onMouseDown(at(Point2I(a.x, a.y - 60)));
    we->onMouseDragged(at(b));
    frame();
    we->onMouseUp(at(b));
    // The three members leave last first, before the band is drawn. One caught object then gives a
    // select entry where several gave multi.
    EXPECT_EQ(log(), "unselect WeBlue;unselect WeGreen;unselect WeRed;clear;clear;select WeBlue;click WeBlue;");
    EXPECT_EQ(we->getSelectionSize(), 1);
}

TEST_F(WorldEditorMouseTest, ABandOfOnePixelSelectsNothing)
{
    const Point2I p = pixelOf(red->getPosition() + Point3F(0, 0, 2.0f));
    we->onMouseDown(at(p));
    // One pixel wide but 40 high: being too thin in one direction is enough for the band to catch
    // nothing.
    we->onMouseDragged(at(Point2I(p.x + 1, p.y + 40)));
    frame();
    we->onMouseUp(at(Point2I(p.x + 1, p.y + 40)));
    EXPECT_EQ(we->getSelectionSize(), 0);
    EXPECT_EQ(log(), "clear;clear;");
}

TEST_F(WorldEditorMouseTest, AShiftGizmoMoveDuplicatesOnceAndMovesTheCopies)
{
    run("EWorldEditor.selectObject(WeRed);");
    const std::int32_t before = missionCount();
    const Point2I grab = xArrow();
    // The pointer goes onto the arrow before the button is pressed, so that the press takes hold
    // of the gizmo; the assertion ends the test if it missed.
    we->onMouseMove(at(grab));
    we->onMouseDown(at(grab, kMouseShift));
    ASSERT_TRUE(we->isGizmoGrabbed());
    // Four drag events with Shift held throughout. Duplicating on each of them would add four
    // objects, but the count below rises by one.
    for (std::int32_t step = 1; step <= 4; ++step)
        we->onMouseDragged(at(Point2I(grab.x + step * 20, grab.y), kMouseShift));
    we->onMouseUp(at(Point2I(grab.x + 80, grab.y), kMouseShift));
    EXPECT_EQ(missionCount(), before + 1);
    // The original hasn't moved. The copy has taken its place in the selection and is what the
    // gizmo drags.
    expectNear(red->getPosition(), Point3F(0, 10, 10));
    auto* copy = dynamic_cast<SceneObject*>(we->getActiveSelection()->at(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, red);
    EXPECT_GT(copy->getPosition().x, 0.5f);
    // Dragging the x arrow leaves y as it was.
    EXPECT_NEAR(copy->getPosition().y, 10.0f, 1e-4f);
    EXPECT_NE(log().find("enddrag"), std::string::npos);
}

TEST_F(WorldEditorMouseTest, AltInvertsGridSnapUntilItOrTheButtonIsReleased)
{
    run("EWorldEditor.selectObject(WeRed); EWorldEditor.gridSnap = false;");
    GizmoProfile* profile = we->getGizmoProfile();
    const Point2I grab = xArrow();
    we->onMouseMove(at(grab));
    we->onMouseDown(at(grab));
    ASSERT_TRUE(we->isGizmoGrabbed());
    // Alt is held over two events in a row to show that snapping is inverted when the key goes
    // down and not flipped again by every event. Letting go restores it, and the last step leaves
    // it inverted for the release below.
    const struct
    {
        std::uint8_t modifier;
        bool snapping;
    } steps[] = {{kMouseAlt, true}, {kMouseAlt, true}, {0, false}, {kMouseAlt, true}};
    std::int32_t x = grab.x;
    for (const auto& step : steps)
    {
        x += 10;
        we->onMouseDragged(at(Point2I(x, grab.y), step.modifier));
        // The editor's own flag and the gizmo profile's have to change together.
        EXPECT_EQ(we->mGridSnap, step.snapping);
        EXPECT_EQ(profile->snapToGrid, step.snapping);
    }
    // The button comes up with Alt still down, and both flags must go back to the false set at the
    // start.
    we->onMouseUp(at(Point2I(x, grab.y), kMouseAlt));
    EXPECT_FALSE(we->mGridSnap);
    EXPECT_FALSE(profile->snapToGrid);
}

TEST_F(WorldEditorMouseTest, WithStickToGroundAGizmoMoveKeepsTheSelectionOnTheTerrain)
{
    // Ground at z = 3 under the red cube, which stands at z = 10.
    ASSERT_NE(flatGround("WeGround", 3.0f, Point3F(-16, -6, 0)), nullptr);
    run("EWorldEditor.selectObject(WeRed); EWorldEditor.stickToGround = true;");
    const Point2I grab = xArrow();
    we->onMouseMove(at(grab));
    we->onMouseDown(at(grab));
    ASSERT_TRUE(we->isGizmoGrabbed());
    // The height is checked after every drag event, so red has to be on the ground during the move
    // and not just once it ends.
    for (std::int32_t step = 1; step <= 3; ++step)
    {
        we->onMouseDragged(at(Point2I(grab.x + step * 10, grab.y)));
        // It is red's position that lands at 3, down from 10 in the first step, not the underside
        // of its box.
        EXPECT_NEAR(red->getPosition().z, 3.0f, 1e-4f) << step;
    }
    EXPECT_GT(red->getPosition().x, 0.1f);
    we->onMouseUp(at(Point2I(grab.x + 30, grab.y)));

    // Without the switch the move leaves the height alone.
    red->setTransform(MatrixF(Point3F(0, 0, 0), Point3F(0, 10, 10)));
    // Red was put back directly and not through the editor, so the centroid from the drag has to
    // be dropped before the arrow's place is worked out again.
    we->invalidateSelectionCentroid();
    run("EWorldEditor.stickToGround = false;");
    const Point2I again = xArrow();
    we->onMouseMove(at(again));
    we->onMouseDown(at(again));
    we->onMouseDragged(at(Point2I(again.x + 10, again.y)));
    we->onMouseUp(at(Point2I(again.x + 10, again.y)));
    EXPECT_NEAR(red->getPosition().z, 10.0f, 1e-4f);
}

TEST_F(WorldEditorMouseTest, ALockedSelectionKeepsItsMembersButStillRaisesClick)
{
    run("EWorldEditor.selectObject(WeRed); EWorldEditor.selectionLocked = true;");
    frame();
    clearLog();
    click(pixelOf(green->getPosition()));
    click(pixelOf(blue->getPosition()), kMouseShift);
    // Both clicks are reported, but neither the plain one nor the Shift one adds a select or
    // unselect entry.
    EXPECT_EQ(log(), "click WeGreen;click WeBlue;");
    EXPECT_EQ(we->getSelectionSize(), 1);

    // Empty space starts no band.
    we->onMouseDown(at(pixelOf(red->getPosition() + Point3F(0, 0, 3.0f))));
    EXPECT_FALSE(we->isRubberBandActive());
    we->onMouseUp(at(pixelOf(red->getPosition() + Point3F(0, 0, 3.0f))));

    // A press on an object dragged past the threshold does band, and its
    // catch joins the selection at the release.
    clearLog();
    const Point2I p = pixelOf(blue->getPosition());
    // Unlike the press on empty space above, this one lands on blue and turns into a band once the
    // pointer has moved more than the click threshold, here 30 pixels each way.
    we->onMouseDown(at(p));
    we->onMouseDragged(at(Point2I(p.x + 30, p.y + 30)));
    EXPECT_TRUE(we->isRubberBandActive());
    frame();
    we->onMouseUp(at(Point2I(p.x + 30, p.y + 30)));
    EXPECT_EQ(we->getSelectionSize(), 2);
    // Blue is the object selected, but the click entry names red, which was a member already.
    EXPECT_EQ(log(), "select WeBlue;click WeRed;");
}

TEST_F(WorldEditorMouseTest, AScaleDragFollowsTheGizmosOwnScaleDownToItsFloor)
{
    GizmoProfile* profile = we->getGizmoProfile();
    // The mode is set before the arrow is located and grabbed, so the drag scales from its first
    // event.
    profile->mode = ScaleMode;
    run("EWorldEditor.objectsUseBoxCenter = false; EWorldEditor.selectObject(WeRed);");
    const Point2I grab = xArrow();
    we->onMouseMove(at(grab));
    we->onMouseDown(at(grab));
    ASSERT_TRUE(we->isGizmoGrabbed());
    Gizmo* gizmo = we->getGizmo();
    // Far past the centre: the gizmo's scale stops at its floor.
    for (const std::int32_t dx : {-20, -60, -200, -400})
    {
        // The offsets are measured from the grab point and don't add up: the last event lies 400
        // pixels to its left.
        we->onMouseDragged(at(Point2I(grab.x + dx, grab.y)));
        // Compared with the gizmo's own scale and not with fixed numbers, so the check holds
        // before and at the floor, whatever the floor's value.
        EXPECT_NEAR(red->getScale().x, gizmo->scale.x, 1e-4f) << dx;
    }
    // Even at the far end the scale must not reach zero or turn negative.
    EXPECT_GT(red->getScale().x, 0.0f);
    we->onMouseUp(at(Point2I(grab.x - 400, grab.y)));
}

TEST_F(WorldEditorMouseTest, AnIconWhoseObjectWasDeletedIsNoLongerPicked)
{
    // Icons of unselected shapes are drawn and recorded.
    ASSERT_FALSE(we->getIconList().empty());
    // A copy, so the record found in it stays valid whatever later happens to the editor's own
    // list.
    const std::vector<WorldEditor::IconRecord> icons = we->getIconList();
    SimObjectId greenId = green->getId();
    const auto found = std::find_if(icons.begin(), icons.end(),
                                    [greenId](const WorldEditor::IconRecord& r) { return r.objectId == greenId; });
    ASSERT_NE(found, icons.end());
    // One pixel inside the corner of the icon as it was last drawn.
    const Point2I p(found->rect.point.x + 1, found->rect.point.y + 1);
    // The same event serves the pick before the deletion and the one after it, so only green's
    // absence can change the result.
    Editor3DMouseEvent event = we->make3DMouseEvent(at(p));
    EXPECT_EQ(we->pickObject(event), green);

    // A select callback deletes what it hears about; the next pick must not touch it.
    run("function EWorldEditor::onSelect(%this, %id) { %id.delete(); }");
    click(p);
    // The handler has deleted the object during the click, so the fixture's pointer to it must not
    // be used again.
    green = nullptr;
    EXPECT_EQ(Sim::lookupObject("WeGreen"), nullptr);
    // An icon record holds an object id, not a pointer. An id that no longer leads to an object
    // gives no hit, and hovering over the same spot finds nothing either.
    EXPECT_EQ(we->pickObject(event), nullptr);
    we->onMouseMove(at(p));
    EXPECT_EQ(we->getHitObject(), nullptr);
}
} // namespace

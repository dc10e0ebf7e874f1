// The world map's location buttons and the drag layer over the map: the
// buttons' fields in GUI files, the layer's scrolling and how presses,
// releases and hovering pass through it.
#include <gtest/gtest.h>

#include <string>

#include "gui/controls/guiScrollCtrl.h"
#include "gui/guiScreenTest.h"
#include "krn_common/fbMapButtonCtrl.h"
#include "krn_common/fbMapScroller.h"
#include "support/mountedFolder.h"

namespace fb_map_controls_test
{
// The map is loaded by each test through loadMap(), not by the constructor, because some tests
// need other layer fields and others only a bare button. Until loadMap() has run, mScroll and
// mScroller are null.
class FbMapControlsTest : public test::GuiScreenTest
{
protected:
    FbMapControlsTest() : mFolder("fbMapControls") {}

    /// A 400 x 300 view of a 1200 x 900 map with one button and the layer
    /// on top; the button and the probe note their events in $mapLog.
    void loadMap(const std::string& scrollerFields = "myScroll = \"mcScroll\";")
    {
        // Order matters under mcRoot: the layer comes last and covers the same 400 x 300 area as
        // the scroll control, so the mouse meets it before the map and its button. mcLocker starts
        // at x 600, clear of both. The caller's fields go in verbatim and must carry their own
        // semicolons; an empty string leaves myScroll unset.
        mFolder.write("map.gui",
                      "new GuiControl(mcRoot) { extent = \"1024 768\";\n"
                      "  new GuiScrollCtrl(mcScroll) { extent = \"400 300\"; hScrollBar = \"alwaysOff\";\n"
                      "      vScrollBar = \"alwaysOff\";\n"
                      "    new GuiControl(mcMap) { extent = \"1200 900\";\n"
                      "      new fbMapButtonCtrl(mcButton) { position = \"100 100\"; extent = \"50 50\";\n"
                      "        location = \"Crypt\"; command = \"$mapLog = $mapLog @ \\\"click;\\\";\"; };\n"
                      "    };\n"
                      "  };\n"
                      "  new GuiControl(mcLocker) { position = \"600 0\"; extent = \"50 50\"; };\n"
                      "  new fbMapScroller(mcScroller) { extent = \"400 300\"; " +
                          scrollerFields + " };\n};\n");
        Con::evaluateText(("exec(\"" + mFolder.path("map.gui") + "\");").c_str());
        // Log and counter start afresh here, so a test that calls loadMap() several times doesn't
        // see the events of an earlier map.
        Con::evaluateText("$mapLog = \"\"; $mapScrolls = 0;"
                          "function mcButton::onMouseDown(%this) { $mapLog = $mapLog @ \"down;\"; }"
                          "function mcButton::onMouseUp(%this) { $mapLog = $mapLog @ \"up;\"; }"
                          "function mcButton::onMouseEnter(%this) { $mapLog = $mapLog @ \"enter;\"; }"
                          "function mcScroll::onScroll(%this) { $mapScrolls++; }");
        auto* root = object<GuiControl>("mcRoot");
        // A failed ASSERT returns from loadMap() alone, not from the calling test, and it needs
        // the function to return void.
        ASSERT_NE(root, nullptr);
        mCanvas->addObject(root);
        mScroll = object<GuiScrollCtrl>("mcScroll");
        mScroller = object<fbMapScroller>("mcScroller");
        ASSERT_NE(mScroll, nullptr);
        ASSERT_NE(mScroller, nullptr);
        // The tests read offsets, child bounds and content size straight after loading, so the
        // sizes are worked out here, once the tree hangs on the canvas.
        mScroll->computeSizes();
    }
    static GuiInputEvent at(std::int32_t x, std::int32_t y)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        event.mouseClickCount = 1;
        return event;
    }
    static std::string log() { return Con::getVariableText("$mapLog"); }

    test::MountedFolder mFolder;
    // Neither pointer owns its control: the script tree does. Deleting mcRoot or mcScroll from
    // script leaves them stale until loadMap() looks the names up again.
    GuiScrollCtrl* mScroll = nullptr;
    fbMapScroller* mScroller = nullptr;
};

TEST_F(FbMapControlsTest, AFreshButtonPassesMouseEventsAndHasNoLocation)
{
    // The button lives on the stack and is given no name or parent, so the values read are those
    // its constructor sets.
    fbMapButtonCtrl button;
    EXPECT_TRUE(button.usesMouseEvents());
    EXPECT_EQ(button.getLocationType(), 0);
    EXPECT_TRUE(button.getLocation().isEmpty());
    EXPECT_TRUE(button.getAppearCheckScript().isEmpty());
}

TEST_F(FbMapControlsTest, TheButtonFieldsRoundTripThroughAGuiFile)
{
    // After the C++ escapes the file holds \"Mill\" inside a script string, so the field's value
    // has real quotes. Saving must escape them again, or the saved file would not read back.
    mFolder.write("button.gui", "new fbMapButtonCtrl(mcSaved) { location = \"Old \\\"Mill\\\"\"; locationType = 3;\n"
                                "  appearCheckScript = \"return $questDone;\"; };\n");
    Con::evaluateText(("exec(\"" + mFolder.path("button.gui") + "\");").c_str());
    ASSERT_NE(object<fbMapButtonCtrl>("mcSaved"), nullptr);
    // Deleting the object frees its name and makes sure that the button found after the second
    // exec was built from the saved file alone.
    Con::evaluateText(("mcSaved.save(\"" + mFolder.path("saved.gui") + "\"); mcSaved.delete();").c_str());
    ASSERT_EQ(object<fbMapButtonCtrl>("mcSaved"), nullptr);
    Con::evaluateText(("exec(\"" + mFolder.path("saved.gui") + "\");").c_str());
    auto* button = object<fbMapButtonCtrl>("mcSaved");
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->getLocation().c_str(), "Old \"Mill\"");
    // The 3 written in the file is the number behind kFishingLocation.
    EXPECT_EQ(button->getLocationType(), fbMapButtonCtrl::kFishingLocation);
    EXPECT_STREQ(button->getAppearCheckScript().c_str(), "return $questDone;");
    EXPECT_TRUE(button->usesMouseEvents());
}

TEST_F(FbMapControlsTest, AFirstDragWithoutAPressOnlyRecordsThePosition)
{
    loadMap();
    const Point2I start = mScroll->getScrollOffset();
    // No press came first, so there is no earlier point to measure a distance from: the drag may
    // only store (200, 200).
    mCanvas->routeMouseDragged(at(200, 200));
    EXPECT_EQ(mScroll->getScrollOffset(), start);
    EXPECT_EQ(mScroller->getLastMousePos(), Point2I(200, 200));
    // Measured from the stored point: 200 - 190 = 10 and 200 - 195 = 5. The offset grows as the
    // mouse goes left and up.
    mCanvas->routeMouseDragged(at(190, 195));
    EXPECT_EQ(mScroll->getScrollOffset(), start + Point2I(10, 5)) << "the map follows the mouse";
}

TEST_F(FbMapControlsTest, DragsScrollByTheMouseDistanceAndStayInRange)
{
    loadMap();
    // Each step starts from the mouse point and offset the one before it left, so the rows can't
    // be reordered or run alone.
    struct Step
    {
        Point2I to;
        Point2I offset;
        // The scroll control tells of a move, and the layer of every drag.
        std::int32_t scrolls;
    };
    const Point2I start = mScroll->getScrollOffset();
    // The largest offset is the map's size less the visible part, since scrolling further would
    // show space beyond the map.
    const Point2I end = mScroll->getChildBoundsSize() - mScroll->getContentSize();
    // With more than 200 pixels of range on both axes, the 100 pixel step below can't be cut short
    // by the limit.
    ASSERT_GT(end.x, start.x + 200);
    ASSERT_GT(end.y, start.y + 200);
    // Rows three and four show the clamping. From (200, 150) to (-5000, -5000) asks for 5200 and
    // 5150 more, and the offset stops at end. Moving back by 100 and 50 then scrolls at once,
    // because the distance is taken from the last mouse point and not from the unreached offset. A
    // count of 1 means the offset stayed put and just the layer reported the drag.
    const Step steps[] = {
        {{300, 250}, start, 1},                     // the press point: nothing moves
        {{200, 150}, start + Point2I(100, 100), 2}, // dragging left and up shows the right and bottom
        {{-5000, -5000}, end, 2},
        {{-4900, -4950}, end - Point2I(100, 50), 2}, // overshoot is not remembered
        {{5000, 5000}, Point2I(0, 0), 2},
        {{5100, 5100}, Point2I(0, 0), 1}, // held at the range's start
    };
    // The press stores (300, 250) as the point the first step measures from. It lies off the
    // button, which covers 100 to 150 on both axes.
    mCanvas->routeMouseDown(at(300, 250));
    mCanvas->routeMouseUp(at(300, 250));
    for (const Step& step : steps)
    {
        // Zeroed for each step, so the count covers a single drag.
        Con::setVariable("$mapScrolls", "0");
        // Straight to the layer: the canvas sends drags off the window nowhere.
        mScroller->onMouseDragged(at(step.to.x, step.to.y));
        EXPECT_EQ(mScroll->getScrollOffset(), step.offset) << step.to.x << "," << step.to.y;
        EXPECT_EQ(Con::getVariableInt("$mapScrolls"), step.scrolls) << step.to.x << "," << step.to.y;
    }
}

TEST_F(FbMapControlsTest, PressReleaseAndHoverOverAButtonReachTheButton)
{
    loadMap();
    // (120, 120) is inside the button but also under the layer, so what the button logs has come
    // through the layer. The expected log fixes the order too: the command runs after the release
    // callback.
    mCanvas->routeMouseMove(at(120, 120));
    mCanvas->routeMouseDown(at(120, 120));
    mCanvas->routeMouseUp(at(120, 120));
    EXPECT_EQ(log(), "enter;down;up;click;");
    EXPECT_EQ(mScroller->getLastMousePos(), Point2I(120, 120));
    // The bit left set would keep later presses from finding the layer, and the map could no
    // longer be dragged.
    EXPECT_EQ(mScroller->getIgnoreMask() & GuiControl::IgnoreMouseDown, 0u) << "presses reach the layer again";
}

TEST_F(FbMapControlsTest, WithTheMouseLockedThePressGoesToTheLockingControl)
{
    loadMap();
    Con::evaluateText("function mcLocker::onMouseDown(%this) { $mapLog = $mapLog @ \"locker;\"; }");
    auto* locker = object<GuiControl>("mcLocker");
    ASSERT_NE(locker, nullptr);
    mCanvas->lockMouse(locker);
    // Called directly, so that canvas routing doesn't decide the matter before the layer does. The
    // point lies on the button, which would log "down;" if the lock were ignored. The position is
    // still recorded for a drag that may follow.
    mScroller->onMouseDown(at(120, 120));
    mCanvas->unlockMouse(locker);
    EXPECT_EQ(log().find("down;"), std::string::npos) << "the button under the layer was not pressed";
    EXPECT_EQ(mScroller->getLastMousePos(), Point2I(120, 120));
}

TEST_F(FbMapControlsTest, DragsDoNothingWithoutAScrollControlToMove)
{
    // Three ways to have no target: no name at all, the name of a control that is not a scroll
    // control, and a name that belongs to nothing.
    for (const char* fields : {"", "myScroll = \"mcMap\";", "myScroll = \"mcNoSuchControl\";"})
    {
        SCOPED_TRACE(fields);
        loadMap(fields);
        const Point2I start = mScroll->getScrollOffset();
        mCanvas->routeMouseDown(at(300, 250));
        mCanvas->routeMouseDragged(at(200, 150));
        EXPECT_EQ(mScroll->getScrollOffset(), start);
        EXPECT_EQ(Con::getVariableInt("$mapScrolls"), 0);
        mCanvas->routeMouseUp(at(200, 150));
        // The next round creates controls with the same names, so the whole tree has to go first
        // or the lookups by name could find the old ones.
        Con::evaluateText("mcRoot.delete();");
    }
}

TEST_F(FbMapControlsTest, ADeletedTargetIsLookedUpAgainAtTheNextDrag)
{
    loadMap();
    mCanvas->routeMouseDown(at(300, 250));
    mCanvas->routeMouseDragged(at(290, 250));
    EXPECT_EQ(mScroller->getScrollTarget(), mScroll);
    Con::evaluateText("mcScroll.delete();");
    // The layer must drop its cached target when that control dies; a stale pointer here would be
    // used by the next drag.
    EXPECT_EQ(mScroller->getScrollTarget(), nullptr);
    mScroller->onMouseDragged(at(280, 250));
    // The new control takes the old name because the layer finds its target by the name in
    // myScroll.
    Con::evaluateText("new GuiScrollCtrl(mcScroll) { extent = \"400 300\"; hScrollBar = \"alwaysOff\";"
                      " vScrollBar = \"alwaysOff\"; new GuiControl() { extent = \"1200 900\"; }; };");
    auto* fresh = object<GuiScrollCtrl>("mcScroll");
    ASSERT_NE(fresh, nullptr);
    object<GuiControl>("mcRoot")->addObject(fresh);
    fresh->computeSizes();
    const Point2I start = fresh->getScrollOffset();
    mScroller->onMouseDragged(at(270, 250));
    EXPECT_EQ(mScroller->getScrollTarget(), fresh);
    // The last recorded point is still (290, 250): the drag to 280 had no target and stored
    // nothing. Hence 290 - 270 = 20, not 10.
    EXPECT_EQ(fresh->getScrollOffset(), start + Point2I(20, 0)) << "a drag without a target records nothing";
}
} // namespace fb_map_controls_test

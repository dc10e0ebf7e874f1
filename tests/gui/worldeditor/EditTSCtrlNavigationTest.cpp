// The editor view's mouse navigation: wheel and right-button zoom, middle
// button and border pan, the 3D events the editors receive, and the move
// trigger of the middle-button capture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "gui/worldeditor/editViewWorld.h"
#include "platform/platformTime.h"

namespace editview
{
namespace
{
/// Records the 3D operations it hears.
class HeardView : public EditTSCtrl
{
public:
    // Registered under its own script name with EditTSCtrl's class as parent, so the fixture can
    // create the view by the name "EvHeardView" and still get a full editor view.
    static ConcreteClassRep<HeardView> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    // None of these overrides calls its base, so the list holds what the view passed on, in order
    // of arrival.
    void on3DMouseWheelUp(const Editor3DMouseEvent&) override { heard.push_back("wheel up"); }
    void on3DMouseWheelDown(const Editor3DMouseEvent&) override { heard.push_back("wheel down"); }
    void on3DRightMouseDown(const Editor3DMouseEvent&) override { heard.push_back("right down"); }
    void on3DRightMouseDragged(const Editor3DMouseEvent&) override { heard.push_back("right drag"); }
    void on3DMouseMove(const Editor3DMouseEvent&) override { heard.push_back("move"); }
    void updateGuiInfo() override { heard.push_back("gui info"); }

    // Grows for the whole life of the view. A test that checks one step clears it just before that
    // step.
    std::vector<std::string> heard;
};
ConcreteClassRep<HeardView> HeardView::sClassRep("EvHeardView", "TypeEvHeardView", &EditTSCtrl::sClassRep, "",
                                                 "");

// Time in milliseconds, shared by the tests here. The fixture does not reset it, so a test either
// sets its own start or relies on differences alone.
std::uint32_t gNavClock = 1000;
// Handed to the platform as its time source. Time then stands still between frames unless a test
// adds to gNavClock, which makes pan distances exact.
std::uint32_t navClock()
{
    return gNavClock;
}

GuiInputEvent navAt(std::int32_t x, std::int32_t y, std::uint8_t modifier = 0)
{
    GuiInputEvent event;
    event.mousePoint = Point2I(x, y);
    event.modifier = modifier;
    return event;
}
} // namespace

class EditTSCtrlNavigation : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests use view without
    // checking it for null.
    void SetUp() override
    {
        ASSERT_TRUE(world.connected);
        view = world.view<HeardView>("EvNav", "EvHeardView");
        ASSERT_NE(view, nullptr);
    }
    // Runs after a failed test too, so navClock does not stay installed for the next one.
    void TearDown() override { Platform::setRealMillisecondsSource(nullptr); }

    EditViewWorld world;
    HeardView* view = nullptr;
};

TEST_F(EditTSCtrlNavigation, TheWheelZoomsAxisViewsAndNeverBelowOne)
{
    view->setDisplayType(EditTSCtrl::DisplayTypeTop);
    // Wheel down adds 2, as 2.5 to 4.5 shows below. The same step upwards would give 0.5, and the
    // lower limit turns that into 1.
    view->setOrthoFOV(2.5f);
    EXPECT_TRUE(view->onMouseWheelUp(navAt(10, 10)));
    EXPECT_FLOAT_EQ(view->getOrthoFOV(), 1.0f);
    view->setOrthoFOV(2.5f);
    EXPECT_TRUE(view->onMouseWheelDown(navAt(10, 10)));
    EXPECT_FLOAT_EQ(view->getOrthoFOV(), 4.5f);
    // In an axis view the wheel is used up by the zoom; the editor's 3D handlers hear nothing.
    EXPECT_TRUE(view->heard.empty());
}

TEST_F(EditTSCtrlNavigation, TheWheelReachesTheEditorInRotatingViewsOrWithAModifier)
{
    // A null heard means the view zooms by itself. Wheel down in the isometric view is such a row:
    // it widens 50 to 52, while wheel up in the same view goes to the editor and leaves the width
    // alone. The axis rows carry a modifier, which sends the wheel to the editor instead of
    // zooming.
    const struct
    {
        std::int32_t type;
        std::uint8_t modifier;
        bool up;
        const char* heard;
        float fov;
    } cases[] = {
        {EditTSCtrl::DisplayTypeIsometric, 0, true, "wheel up", 50.0f},
        {EditTSCtrl::DisplayTypeIsometric, 0, false, nullptr, 52.0f},
        {EditTSCtrl::DisplayTypePerspective, 0, false, "wheel down", 50.0f},
        {EditTSCtrl::DisplayTypeTop, 0x0C, true, "wheel up", 50.0f},
        {EditTSCtrl::DisplayTypeFront, 0x03, false, "wheel down", 50.0f},
        {EditTSCtrl::DisplayTypeLeft, 0x30, true, "wheel up", 50.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        // One view serves all the rows, so the list, the display type and the width are set afresh
        // for each.
        view->heard.clear();
        view->setDisplayType(c.type);
        view->setOrthoFOV(50.0f);
        const GuiInputEvent event = navAt(10, 10, c.modifier);
        const bool consumed = c.up ? view->onMouseWheelUp(event) : view->onMouseWheelDown(event);
        // The handler returns true just when the view kept the event; an event passed to the
        // editor comes back as not consumed.
        EXPECT_EQ(consumed, c.heard == nullptr);
        EXPECT_EQ(view->heard, c.heard ? std::vector<std::string>{c.heard} : std::vector<std::string>{});
        EXPECT_FLOAT_EQ(view->getOrthoFOV(), c.fov);
    }
}

TEST_F(EditTSCtrlNavigation, ARightDragZoomsTheAxisViewsOnly)
{
    view->setDisplayType(EditTSCtrl::DisplayTypeFront);
    // The move gives the drag its starting point. No width is set here: the view starts at 50, and
    // 10 pixels down at half a unit a pixel make 55.
    view->onMouseMove(navAt(100, 100));
    view->onRightMouseDragged(navAt(100, 110));
    EXPECT_FLOAT_EQ(view->getOrthoFOV(), 55.0f);
    // Measured from the last drag point, y 110, not from where the drag began: 110 pixels up take
    // off 55, and the result of 0 is held at 1. From y 100 the width would have ended at 5.
    view->onRightMouseDragged(navAt(100, 0));
    EXPECT_FLOAT_EQ(view->getOrthoFOV(), 1.0f);

    view->heard.clear();
    view->setDisplayType(EditTSCtrl::DisplayTypePerspective);
    view->setOrthoFOV(50.0f);
    // In the perspective view the same drag becomes a 3D event for the editor and the width stays
    // as it was.
    view->onRightMouseDragged(navAt(100, 200));
    EXPECT_FLOAT_EQ(view->getOrthoFOV(), 50.0f);
    EXPECT_EQ(view->heard, std::vector<std::string>{"right drag"});
}

TEST_F(EditTSCtrlNavigation, AMiddleDragPansTheAxisViewsByTheirTable)
{
    // Expected offsets for a drag of 10 pixels right and 5 down at the starting width of 50. A
    // pixel is worth 50 x 0.01 = 0.5, hence 5 and 2.5. Each axis view moves two axes and leaves
    // the third at zero, and opposite views differ in the sign of one axis. The perspective view
    // does not pan.
    const struct
    {
        std::int32_t type;
        Point3F offset;
    } cases[] = {
        {EditTSCtrl::DisplayTypeTop, {-5.0f, 2.5f, 0.0f}},
        {EditTSCtrl::DisplayTypeBottom, {-5.0f, -2.5f, 0.0f}},
        {EditTSCtrl::DisplayTypeFront, {5.0f, 0.0f, 2.5f}},
        {EditTSCtrl::DisplayTypeBack, {-5.0f, 0.0f, 2.5f}},
        {EditTSCtrl::DisplayTypeLeft, {0.0f, 5.0f, 2.5f}},
        {EditTSCtrl::DisplayTypeRight, {0.0f, -5.0f, 2.5f}},
        {EditTSCtrl::DisplayTypePerspective, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        view->setDisplayType(c.type);
        // Pans add to the offset, so it goes back to zero before each row.
        view->setOrthoCamOffset(Point3F(0.0f, 0.0f, 0.0f));
        // The previous row left the mouse at (210, 205). Moving it back makes every drag cover the
        // same distance.
        view->onMouseMove(navAt(200, 200));
        view->onMiddleMouseDown(navAt(200, 200));
        view->onMiddleMouseDragged(navAt(210, 205));
        view->onMiddleMouseUp(navAt(210, 205));
        const Point3F& offset = view->getOrthoCamOffset();
        EXPECT_NEAR(offset.x, c.offset.x, 1e-4f);
        EXPECT_NEAR(offset.y, c.offset.y, 1e-4f);
        EXPECT_NEAR(offset.z, c.offset.z, 1e-4f);
    }
}

TEST_F(EditTSCtrlNavigation, AMiddlePressWithoutAWindowOnlySetsItsFlag)
{
    // Starting from 4 rather than 0 lets the checks catch a reset of the counter as well as a step
    // up.
    Con::setVariable("$mvTriggerCount2", "4");
    view->setDisplayType(EditTSCtrl::DisplayTypePerspective);
    view->onMiddleMouseDown(navAt(10, 10));
    EXPECT_TRUE(view->isMiddleMouseDown());
    EXPECT_FALSE(view->isMiddleMouseCapture());
    EXPECT_EQ(Con::getVariableInt("$mvTriggerCount2"), 4);
    // The release must leave the counter alone too, as the press captured nothing.
    view->onMiddleMouseUp(navAt(10, 10));
    EXPECT_FALSE(view->isMiddleMouseDown());
    EXPECT_EQ(Con::getVariableInt("$mvTriggerCount2"), 4);
}

TEST_F(EditTSCtrlNavigation, TheBorderPansFromTheSecondFrameUnlessAButtonIsHeld)
{
    Platform::setRealMillisecondsSource(&navClock);
    gNavClock = 1000;
    Con::evaluateText("EvNav.allowBorderMove = true;");
    view->setDisplayType(EditTSCtrl::DisplayTypeTop);
    const RectI whole(0, 0, 800, 600);
    // One frame in the top view marks the last camera as orthographic. The rest of the test has no
    // meaning without that, so it stops here if the mark is not set.
    view->onRender(Point2I(0, 0), whole);
    ASSERT_TRUE(EditTSCtrl::lastCameraOrtho);
    // Resting in the left band: the first frame records the time only.
    view->onMouseMove(navAt(10, 300));
    view->onRender(Point2I(0, 0), whole);
    EXPECT_FLOAT_EQ(view->getOrthoCamOffset().x, 0.0f);
    gNavClock += 100;
    view->onRender(Point2I(0, 0), whole);
    // 100 ms at 0.1 a millisecond, times 50 x 0.01.
    EXPECT_NEAR(view->getOrthoCamOffset().x, -5.0f, 1e-4f);
    // y 300 is the middle of a view 600 high, away from the upper and lower borders, so the pan
    // runs along x alone.
    EXPECT_NEAR(view->getOrthoCamOffset().y, 0.0f, 1e-4f);

    // With the button held, another 100 ms in the same band add nothing.
    view->onMouseDown(navAt(10, 300));
    gNavClock += 100;
    view->onRender(Point2I(0, 0), whole);
    EXPECT_NEAR(view->getOrthoCamOffset().x, -5.0f, 1e-4f);
    view->onMouseUp(navAt(10, 300));

    // The press forgot the time: panning starts again one frame later.
    gNavClock += 100;
    view->onRender(Point2I(0, 0), whole);
    EXPECT_NEAR(view->getOrthoCamOffset().x, -5.0f, 1e-4f);
    gNavClock += 100;
    view->onRender(Point2I(0, 0), whole);
    EXPECT_NEAR(view->getOrthoCamOffset().x, -10.0f, 1e-4f);
}

TEST_F(EditTSCtrlNavigation, ThePerspectiveViewNeverPansAtTheBorder)
{
    Platform::setRealMillisecondsSource(&navClock);
    Con::evaluateText("EvNav.allowBorderMove = true;");
    const RectI whole(0, 0, 800, 600);
    // Close to both the right and the bottom border, where an axis view could pan along two axes.
    // The display type is the one the view was made with.
    view->onMouseMove(navAt(790, 590));
    // A single frame would prove nothing, because the first one only records the time; the second
    // and third are those that could pan.
    for (std::int32_t frame = 0; frame < 3; ++frame)
    {
        gNavClock += 100;
        view->onRender(Point2I(0, 0), whole);
    }
    EXPECT_EQ(view->getOrthoCamOffset(), Point3F(0.0f, 0.0f, 0.0f));
}

TEST_F(EditTSCtrlNavigation, AViewThatDrawsNoWorldSkipsItsFrameWork)
{
    view->setRender3D(false);
    // Setting the view up may already have called the handlers, so the list is emptied before the
    // frame under test.
    view->heard.clear();
    view->onRender(Point2I(0, 0), RectI(0, 0, 800, 600));
    EXPECT_TRUE(view->heard.empty());
    view->setRender3D(true);
    view->onRender(Point2I(0, 0), RectI(0, 0, 800, 600));
    // The list is compared whole: the frame updates the GUI info once and raises no mouse event.
    EXPECT_EQ(view->heard, std::vector<std::string>{"gui info"});
}

TEST_F(EditTSCtrlNavigation, AViewWithoutACursorOfItsOwnShowsNoGuiCursor)
{
    // The canvas asks the control under the mouse; a view whose editor
    // chooses no cursor answers none, hidden, for its last 3D event.
    GuiCursor* cursor = reinterpret_cast<GuiCursor*>(view);
    // Both values start as the opposite of the expected answer, so a call that wrote neither of
    // them would fail.
    bool show = true;
    view->chooseCursor(cursor, show, navAt(40, 30));
    EXPECT_EQ(cursor, nullptr);
    EXPECT_FALSE(show);
    // Choosing the cursor also stores the event as the view's last 3D event.
    EXPECT_EQ(view->getLast3DEvent().mousePoint, Point2I(40, 30));
}

} // namespace editview

// The editor view's camera captures on a canvas with a recording window:
// the right button locks the mouse and hides the cursor until its raw
// release, the middle button in a rotating view steers through the move
// trigger, and a lost window focus ends both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "gui/core/guiCanvas.h"
#include "gui/worldeditor/editViewWorld.h"
#include "platform/input/event.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/platformWindow.h"

namespace editview
{
namespace
{
// Answers with fixed values and remembers nothing. The tests therefore read the cursor's state
// from the canvas, since isCursorVisible here is true whatever happens.
class StubCursor : public PlatformCursorController
{
public:
    using PlatformCursorController::PlatformCursorController;
    bool setCursorPosition(std::int32_t, std::int32_t) override { return true; }
    Point2I getCursorPosition() override { return Point2I(0, 0); }
    void setCursorVisible(bool) override {}
    bool isCursorVisible() override { return true; }
    void setCursorFromFile(const char*, bool) override {}
    void setCursorShape(std::uint32_t) override {}
    std::int32_t getDoubleClickTime() override { return 500; }
    std::int32_t getDoubleClickWidth() override { return 4; }
    std::int32_t getDoubleClickHeight() override { return 4; }
    bool addCustomCursor(const char*, std::uint32_t) override { return false; }
    bool hasCustomCursor(std::uint32_t) const override { return false; }
};

/// A window that notes its mouse locks.
class RecordingWindow : public PlatformWindow
{
public:
    // The controller is built on the window itself, so cursor requests made during a capture have
    // something to reach.
    RecordingWindow() { mCursorController = new StubCursor(this); }
    void* getNativeHandle(std::int32_t) const override { return nullptr; }
    GFXDevice* getDevice() override { return GFXDevice::get(); }
    GFXWindowTarget* getTarget() override { return nullptr; }
    void setVideoMode(const GFXVideoMode& mode) override { mMode = mode; }
    void setVideoModeFramed(const GFXVideoMode& mode, bool) override { mMode = mode; }
    const GFXVideoMode& currentVideoMode() const override { return mMode; }
    bool isFullscreen() const override { return false; }
    void takeFocus() override {}
    bool setTitle(const char*) override { return true; }
    const char* getTitle() const override { return ""; }
    void minimize() override {}
    void maximize() override {}
    void hide() override {}
    void show() override {}
    void restore() override {}
    void resizeClientArea(const Point2I&) override {}
    Point2I getClientSize() const override { return Point2I(800, 600); }
    void setWindowRect(const RectI&) override {}
    RectI getWindowRect() const override { return RectI(0, 0, 800, 600); }
    void moveTo(const Point2I&) override {}
    Point2I getWindowPosition() const override { return Point2I(0, 0); }
    void centerOnMonitor() override {}
    bool setClientSizeCentered(const Point2I&) override { return true; }
    // With the window at (0, 0), client and screen coordinates are the same, so the points the
    // tests press at need no conversion.
    Point2I clientToScreen(const Point2I& point) const override { return point; }
    Point2I screenToClient(const Point2I& point) const override { return point; }
    bool isShowing() const override { return true; }
    // Stays true even after a test announces lost focus; the view can learn of the loss only
    // through the window's signal.
    bool hasFocus() const override { return true; }
    bool isMinimized() const override { return false; }
    bool isMaximized() const override { return false; }
    // Sets the current state and also appends to a history. The history records unlocks and
    // repeated calls too, so an empty list proves that the window was not touched at all.
    void lockMouse(bool lock) override
    {
        mMouseLocked = lock;
        locks.push_back(lock);
    }

    GFXVideoMode mMode;
    std::vector<bool> locks;
};

class CaptureCanvas : public GuiCanvas
{
public:
    // Matches the window's client size and the extent given in SetUp, so canvas and window agree
    // on 800 by 600.
    Point2I getWindowClientExtent() const override { return Point2I(800, 600); }
};

// Only the position and the modifiers are filled in, so the same event also serves for the GUI's
// button releases.
GuiInputEvent pressAt(std::int32_t x, std::int32_t y, std::uint8_t modifier = 0)
{
    GuiInputEvent event;
    event.mousePoint = Point2I(x, y);
    event.modifier = modifier;
    return event;
}

// A raw device event, as opposed to the GUI's mouse-up call. The code selects the button:
// KEY_BUTTON0 + 1 ends the right capture and KEY_BUTTON0 + 2 the middle one.
InputEventInfo release(std::uint32_t code)
{
    InputEventInfo event;
    event.deviceType = MouseDeviceType;
    event.objType = SI_BUTTON;
    event.objInst = code;
    event.action = SI_BREAK;
    return event;
}
} // namespace

class EditTSCtrlCapture : public ::testing::Test
{
protected:
    // The canvas is registered and handed to the world's owned list, then gets its window and
    // size, and only then the view as content. The view reaches cursor and window through that
    // canvas, so it must sit in a complete one before a test presses a button.
    void SetUp() override
    {
        canvas = new CaptureCanvas();
        ASSERT_TRUE(canvas->addToSim("Canvas"));
        world.owned.emplace_back(canvas);
        window = new RecordingWindow();
        canvas->adoptPlatformWindow(window);
        canvas->setExtent(Point2I(800, 600));
        view = world.view("EvCapture");
        ASSERT_NE(view, nullptr);
        canvas->setContent(view);
        // The move trigger is a running count, so it starts from a known 0 and the tests can
        // compare exact numbers.
        Con::setVariable("$mvTriggerCount2", "0");
    }
    // The console variable belongs to no object, so destroying the fixture's objects would leave
    // it behind for the next test.
    void TearDown() override { (void)Con::removeVariable("$mvTriggerCount2"); }

    EditViewWorld world;
    CaptureCanvas* canvas = nullptr;
    RecordingWindow* window = nullptr;
    EditTSCtrl* view = nullptr;
};

TEST_F(EditTSCtrlCapture, TheRightButtonCapturesUntilItsRawRelease)
{
    view->setDisplayType(EditTSCtrl::DisplayTypeTop);
    // Clamping is switched on first so that both halves can be seen: the capture turns it off and
    // the end of the capture restores it.
    canvas->setClampCursor(true);
    view->onRightMouseDown(pressAt(100, 100));
    EXPECT_TRUE(window->isMouseLocked());
    EXPECT_FALSE(canvas->isCursorOn());
    EXPECT_EQ(canvas->getMouseLockControl(), view);
    EXPECT_FALSE(canvas->getClampCursor());
    EXPECT_TRUE(view->isRightMouseCapture());

    // The GUI release leaves the capture; the raw one ends it.
    view->onRightMouseUp(pressAt(100, 100));
    EXPECT_TRUE(window->isMouseLocked());
    // The release ends the capture and is still reported as not handled.
    EXPECT_FALSE(view->onInputEvent(release(KEY_BUTTON0 + 1)));
    EXPECT_FALSE(window->isMouseLocked());
    EXPECT_TRUE(canvas->isCursorOn());
    EXPECT_EQ(canvas->getMouseLockControl(), nullptr);
    EXPECT_TRUE(canvas->getClampCursor());
    EXPECT_FALSE(view->isRightMouseCapture());
}

TEST_F(EditTSCtrlCapture, ThePerspectiveRightCaptureKeepsTheGuiFree)
{
    // The view is still in its starting perspective type. Window lock and hidden cursor are the
    // same as in the top view, but the canvas gets no mouse lock control.
    view->onRightMouseDown(pressAt(100, 100));
    EXPECT_TRUE(window->isMouseLocked());
    EXPECT_FALSE(canvas->isCursorOn());
    EXPECT_EQ(canvas->getMouseLockControl(), nullptr);
    (void)view->onInputEvent(release(KEY_BUTTON0 + 1));
    EXPECT_FALSE(window->isMouseLocked());
    EXPECT_TRUE(canvas->isCursorOn());
}

TEST_F(EditTSCtrlCapture, ARightClickDuringALeftDragLeavesTheCanvasLockAlone)
{
    view->setDisplayType(EditTSCtrl::DisplayTypeTop);
    view->onMouseDown(pressAt(100, 100));
    // The lock a left drag holds on the canvas. It was taken by the test and not by a right
    // capture, so the right button's press and release must both leave it in place.
    canvas->lockMouse(view);
    view->onRightMouseDown(pressAt(100, 100));
    EXPECT_FALSE(view->isRightMouseCapture());
    EXPECT_TRUE(window->locks.empty());
    (void)view->onInputEvent(release(KEY_BUTTON0 + 1));
    EXPECT_EQ(canvas->getMouseLockControl(), view);
    // Not even an unlock may have been sent: the raw release has no capture of its own to end
    // here.
    EXPECT_TRUE(window->locks.empty());
    EXPECT_TRUE(canvas->isCursorOn());
}

TEST_F(EditTSCtrlCapture, ThePlayViewsRightButtonOnlyReachesTheEditor)
{
    // With this switch off the press is still noted as a button held down, but it starts no
    // capture, so neither window nor cursor changes.
    view->rightMouseCamera = false;
    view->onRightMouseDown(pressAt(100, 100));
    EXPECT_TRUE(view->isRightMouseDown());
    EXPECT_TRUE(window->locks.empty());
    EXPECT_TRUE(canvas->isCursorOn());
}

TEST_F(EditTSCtrlCapture, TheMiddleButtonSteersRotatingViewsThroughTheMoveTrigger)
{
    view->onMiddleMouseDown(pressAt(100, 100));
    EXPECT_TRUE(view->isMiddleMouseCapture());
    EXPECT_TRUE(window->isMouseLocked());
    EXPECT_FALSE(canvas->isCursorOn());
    // The press and the release each add one, so the count is odd while the button is held: 1 now,
    // 2 after the release.
    EXPECT_EQ(Con::getVariableInt("$mvTriggerCount2"), 1);
    view->onMiddleMouseUp(pressAt(100, 100));
    EXPECT_EQ(Con::getVariableInt("$mvTriggerCount2"), 2);
    EXPECT_FALSE(view->isMiddleMouseDown());
    // The raw release gives the window back the lock it had before.
    (void)view->onInputEvent(release(KEY_BUTTON0 + 2));
    EXPECT_FALSE(window->isMouseLocked());
    EXPECT_TRUE(canvas->isCursorOn());

    // An axis view only notes the button.
    window->locks.clear();
    view->setDisplayType(EditTSCtrl::DisplayTypeFront);
    view->onMiddleMouseDown(pressAt(100, 100));
    EXPECT_TRUE(view->isMiddleMouseDown());
    EXPECT_FALSE(view->isMiddleMouseCapture());
    EXPECT_TRUE(window->locks.empty());
    // Still 2: neither the raw release nor the press in the axis view moved the trigger.
    EXPECT_EQ(Con::getVariableInt("$mvTriggerCount2"), 2);
}

TEST_F(EditTSCtrlCapture, ALostWindowFocusEndsBothCaptures)
{
    view->setDisplayType(EditTSCtrl::DisplayTypeIsometric);
    view->onMiddleMouseDown(pressAt(100, 100));
    view->onMiddleMouseUp(pressAt(100, 100));
    view->onRightMouseDown(pressAt(100, 100));
    ASSERT_TRUE(view->isRightMouseCapture());
    view->onMiddleMouseDown(pressAt(100, 100));
    // A held right button keeps the middle one from capturing. The GUI release further down clears
    // only the held state and leaves the right capture running, so the next middle press can
    // capture beside it and both are active when the focus goes.
    EXPECT_FALSE(view->isMiddleMouseCapture()) << "the right button is down";
    view->onRightMouseUp(pressAt(100, 100));
    view->onMiddleMouseDown(pressAt(100, 100));
    ASSERT_TRUE(view->isMiddleMouseCapture());
    // Read here rather than assumed, because the presses above have already moved the count.
    const std::int32_t triggers = Con::getVariableInt("$mvTriggerCount2");

    window->appSignal.notify(window->getId(), AppFocusLost);
    EXPECT_FALSE(view->isRightMouseCapture());
    EXPECT_FALSE(view->isMiddleMouseCapture());
    EXPECT_FALSE(view->isMiddleMouseDown());
    EXPECT_FALSE(window->isMouseLocked());
    EXPECT_TRUE(canvas->isCursorOn());
    EXPECT_EQ(canvas->getMouseLockControl(), nullptr);
    // The lost focus stands in for the missing middle release and adds exactly one, which brings
    // the count back to even.
    EXPECT_EQ(Con::getVariableInt("$mvTriggerCount2"), triggers + 1);

    // Nothing is listening any more.
    view->onRightMouseDown(pressAt(100, 100));
    // The view is deleted in the middle of a capture. If it were still connected to the window's
    // signal, the notification below would call into a destroyed object.
    view->deleteObject();
    window->appSignal.notify(window->getId(), AppFocusLost);
}
TEST_F(EditTSCtrlCapture, CtrlRotatesTheIsometricViewAboutItsPivot)
{
    view->setDisplayType(EditTSCtrl::DisplayTypeIsometric);
    // One render gives the view a current camera, from which the pivot can be placed before the
    // drag starts.
    view->onRender(Point2I(0, 0), RectI(0, 0, 800, 600));
    // The pivot is the view's centre on the near plane; the camera keeps
    // its distance from it while it turns.
    view->onRightMouseDown(pressAt(400, 300));
    view->panOrRotate(90.0f, 0.0f, 0x0C);
    const Point3F after = view->getOrthoCamOffset();
    // The opposite turn must bring the offset back to its start, because both turns go about the
    // same pivot.
    view->panOrRotate(-90.0f, 0.0f, 0x0C);
    EXPECT_NEAR(view->getOrthoCamOffset().x, 0.0f, 1e-3f);
    EXPECT_NEAR(view->getOrthoCamOffset().y, 0.0f, 1e-3f);
    // Guards the round trip above: if the turn had moved nothing, returning to zero would pass
    // without proving anything.
    EXPECT_NE(after, Point3F(0.0f, 0.0f, 0.0f));
    // Without Ctrl the pan follows the yaw.
    view->panOrRotate(10.0f, 0.0f, 0);
    // The two turns cancel, so the yaw is back where it began and a pan of 10 lands wholly on x,
    // as -5.
    EXPECT_NEAR(view->getOrthoCamOffset().x, -5.0f, 1e-3f);
}
} // namespace editview

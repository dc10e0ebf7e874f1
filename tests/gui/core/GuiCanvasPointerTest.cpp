// Where the canvas believes the pointer is before it has seen any motion:
// a window that opens under a resting pointer, or gains the focus with the
// pointer over it, tells the canvas the position, so the first press lands
// there and not at the corner.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "support/headlessAdapters.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/platformWindow.h"
#include "windowmanager/windowKeys.h"

namespace
{
/// A cursor resting at a screen point the test chooses.
class RestingCursor : public PlatformCursorController
{
public:
    using PlatformCursorController::PlatformCursorController;
    // Moves only the stored point, so no real pointer is touched and a test is not disturbed by
    // the desktop.
    bool setCursorPosition(std::int32_t x, std::int32_t y) override
    {
        screen.set(x, y);
        return true;
    }
    Point2I getCursorPosition() override { return screen; }
    void setCursorVisible(bool) override {}
    bool isCursorVisible() override { return true; }
    void setCursorFromFile(const char*, bool) override {}
    void setCursorShape(std::uint32_t) override {}
    std::int32_t getDoubleClickTime() override { return 500; }
    std::int32_t getDoubleClickWidth() override { return 4; }
    std::int32_t getDoubleClickHeight() override { return 4; }
    bool addCustomCursor(const char*, std::uint32_t) override { return false; }
    bool hasCustomCursor(std::uint32_t) const override { return false; }

    Point2I screen{0, 0};
};

/// An 800 x 600 window whose client area starts at (100, 50) on the screen.
class PointerWindow : public PlatformWindow
{
public:
    // The cursor is stored in the base class's mCursorController, and cursor() casts it back
    // without a check. Putting another controller type there would break that cast.
    explicit PointerWindow(const Point2I& pointer)
    {
        auto* cursor = new RestingCursor(this);
        cursor->screen = pointer;
        mCursorController = cursor;
    }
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
    // The rectangle has the same origin and size as the client area: this window has no frame, so
    // window and client coordinates differ from the screen's by one offset.
    RectI getWindowRect() const override { return RectI(100, 50, 800, 600); }
    void moveTo(const Point2I&) override {}
    Point2I getWindowPosition() const override { return Point2I(100, 50); }
    void centerOnMonitor() override {}
    bool setClientSizeCentered(const Point2I&) override { return true; }
    Point2I clientToScreen(const Point2I& point) const override { return point + Point2I(100, 50); }
    // Screen (400, 350) becomes client (300, 300). A point left of or above the window comes out
    // negative, for example (50, 40) as (-50, -10).
    Point2I screenToClient(const Point2I& point) const override { return point - Point2I(100, 50); }
    bool isShowing() const override { return true; }
    // Answers true even before gainFocus(). The first test still sees no position until the signal
    // is raised, so it is the signal that counts there.
    bool hasFocus() const override { return true; }
    bool isMinimized() const override { return false; }
    bool isMaximized() const override { return false; }
    // Only sets the flag; the resting point stays where it is.
    void lockMouse(bool lock) override { mMouseLocked = lock; }

    RestingCursor* cursor() const { return static_cast<RestingCursor*>(mCursorController); }
    // Raises the focus signal with this window's own id. Whoever is to hear it must be connected
    // by then, so a call before adopt() does not reach the canvas as a signal.
    void gainFocus() { appSignal.trigger(getId(), AppFocusGained); }
    // The signal carries no position, so a press can only land at the point the canvas already
    // holds.
    void press(std::uint16_t button) { buttonSignal.trigger(getId(), 0, 1, button); }

    GFXVideoMode mMode;
};

/// A control that notes where its presses land.
class GuiPointerProbeCtrl : public GuiControl
{
public:
    static ConcreteClassRep<GuiPointerProbeCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { GuiControl::registerFields(); }
    void onMouseDown(const GuiInputEvent& event) override
    {
        log += std::to_string(event.mousePoint.x) + "," + std::to_string(event.mousePoint.y) + " ";
    }
    void onMouseMove(const GuiInputEvent& event) override
    {
        moves += std::to_string(event.mousePoint.x) + "," + std::to_string(event.mousePoint.y) + " ";
    }
    // Shares its string with onMouseMove(), so the order of an enter and the move that follows it
    // can be compared too.
    void onMouseEnter(const GuiInputEvent& event) override
    {
        moves += "enter " + std::to_string(event.mousePoint.x) + "," + std::to_string(event.mousePoint.y) + " ";
    }
    std::string log;
    std::string moves;
};
} // namespace

// Built during static initialisation, before a fixture starts the script engine, so scripts can
// create the control by its class name.
ConcreteClassRep<GuiPointerProbeCtrl>
    GuiPointerProbeCtrl::sClassRep("GuiPointerProbeCtrl", "TypeGuiPointerProbeCtrl", &GuiControl::sClassRep);

namespace
{
class GuiCanvasPointerTest : public ::testing::Test
{
protected:
    test::HeadlessAdapters mAdapters;

    GuiCanvasPointerTest()
    {
        Con::initScriptEngine();
        Sim::init();
        // Order matters in this script: the group and the profiles exist before the controls that
        // use them, and the content is made before it is set on the canvas.
        Con::evaluateText("new SimGroup(GuiGroup);"
                          "new GuiControlProfile(GuiDefaultProfile) { modal = true; };"
                          "new GuiControlProfile(GuiTooltipProfile);"
                          "new GuiCanvas(Canvas);"
                          "new GuiPointerProbeCtrl(PointerProbe) { extent = \"800 600\"; };"
                          "Canvas.setContent(PointerProbe);");
        // There is no window yet to take a size from. The extent matches PointerWindow's client
        // size, so every client point lies on the canvas.
        canvas()->setExtent(Point2I(800, 600));
    }
    ~GuiCanvasPointerTest() override
    {
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::shutdownScriptEngine();
    }

    // Looks the canvas up afresh at each call, and gives null when there is no such object.
    static GuiCanvas* canvas() { return dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas")); }
    /// The window made the canvas's own, its input going to the canvas.
    static void adopt(PointerWindow* window)
    {
        // Both steps are needed: adoption makes the window the canvas's own, and the controller
        // then routes the window's signals to it.
        canvas()->adoptPlatformWindow(window);
        window->attachInputController(canvas());
    }
    static GuiPointerProbeCtrl* probe()
    {
        return dynamic_cast<GuiPointerProbeCtrl*>(Sim::lookupObject("PointerProbe"));
    }
};
} // namespace

TEST_F(GuiCanvasPointerTest, TheFocusGivesTheRestingPointerAndThePressLandsThere)
{
    // Less the client origin (100, 50), this screen point is (300, 300) on the canvas.
    auto* window = new PointerWindow(Point2I(400, 350));
    adopt(window);
    // A window not yet focused routes no input.
    EXPECT_EQ(canvas()->getCursorPoint(), Point2F(0.0f, 0.0f));

    window->gainFocus();
    EXPECT_EQ(canvas()->getCursorPoint(), Point2F(300.0f, 300.0f));
    window->press(0);
    EXPECT_EQ(probe()->log, "300,300 ");

    // Motion after that moves on from the position learned.
    window->mouseMoveSignal.trigger(window->getId(), 0, 310, 305, false);
    // The motion signal carries client coordinates, so the offset of the window is not taken off
    // here.
    EXPECT_EQ(canvas()->getCursorPoint(), Point2F(310.0f, 305.0f));
}

TEST_F(GuiCanvasPointerTest, APointerOutsideTheWindowOrALockedMouseGivesNoPosition)
{
    // In client coordinates these are (-50, -10), (800, 600) and (300, 300). The second is outside
    // because an 800 x 600 area ends at (799, 599); the third would count but for the lock.
    const struct
    {
        Point2I screen;
        bool locked;
    } cases[] = {
        {{50, 40}, false},   // left of and above the client area
        {{900, 650}, false}, // the first point past its corner
        {{400, 350}, true},  // inside, but the mouse is locked
    };
    for (const auto& c : cases)
    {
        // Each case has its own window, so the lock and focus of one do not carry over to the
        // next.
        auto* window = new PointerWindow(c.screen);
        window->lockMouse(c.locked);
        adopt(window);
        // Places the canvas's pointer at (7, 9) first, one event for each axis. A position wrongly
        // taken from the window would overwrite it, while a pointer left at (0, 0) could hide a
        // reset to the corner.
        for (const auto& [axis, at] : {std::pair{SI_XAXIS, 7.0f}, std::pair{SI_YAXIS, 9.0f}})
        {
            InputEventInfo event;
            event.deviceType = MouseDeviceType;
            event.objType = SI_AXIS;
            event.objInst = axis;
            event.action = SI_MAKE;
            event.fValue = at;
            canvas()->processInputEvent(event);
        }
        window->gainFocus();
        EXPECT_EQ(canvas()->getCursorPoint(), Point2F(7.0f, 9.0f)) << c.screen.x << "," << c.screen.y;
    }
}

TEST_F(GuiCanvasPointerTest, AWindowAlreadyActiveTellsTheCanvasAtOnce)
{
    // Client point (20, 40) once the origin is taken off.
    auto* window = new PointerWindow(Point2I(120, 90));
    // The focus comes before the canvas is attached, so the signal itself is missed and the
    // position must come from the adoption.
    window->gainFocus();
    adopt(window);
    EXPECT_EQ(canvas()->getCursorPoint(), Point2F(20.0f, 40.0f));
}

TEST_F(GuiCanvasPointerTest, ADiagonalMotionReachesTheControlsOnlyWhereThePointerEnds)
{
    // A control in the top corner, beside where the pointer rests: a jump
    // down and to the right ends below it and never crosses it.
    Con::evaluateText("new GuiPointerProbeCtrl(CornerProbe) { position = \"200 0\"; extent = \"200 100\"; };"
                      "PointerProbe.add(CornerProbe);");
    // The corner control covers x from 200 to 399 and y from 0 to 99.
    auto* corner = dynamic_cast<GuiPointerProbeCtrl*>(Sim::lookupObject("CornerProbe"));
    ASSERT_NE(corner, nullptr);
    // The pointer rests at client (100, 50), level with the corner control and to the left of it.
    auto* window = new PointerWindow(Point2I(200, 100));
    adopt(window);
    window->gainFocus();
    ASSERT_EQ(canvas()->getCursorPoint(), Point2F(100.0f, 50.0f));
    // Gaining the focus may already have noted an enter or a move, so only what follows counts.
    probe()->moves.clear();

    // Taking x alone first would put the pointer at (300, 50), inside the corner control. Its
    // empty string shows that both axes are applied before the controls hear of the motion.
    window->mouseMoveSignal.trigger(window->getId(), 0, 300, 300, false);
    EXPECT_EQ(canvas()->getCursorPoint(), Point2F(300.0f, 300.0f));
    EXPECT_EQ(corner->moves, "");
    EXPECT_EQ(probe()->moves, "300,300 ");

    // Along one axis the motion arrives at once, into the corner and out.
    probe()->moves.clear();
    // Only y changes here, from 300 to 50, which enters the corner; the next motion changes only x
    // and leaves it again.
    window->mouseMoveSignal.trigger(window->getId(), 0, 300, 50, false);
    window->mouseMoveSignal.trigger(window->getId(), 0, 100, 50, false);
    EXPECT_EQ(corner->moves, "enter 300,50 300,50 ");
    EXPECT_EQ(probe()->moves, "enter 100,50 100,50 ");
}

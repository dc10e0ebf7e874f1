// The pan control: Ctrl at the edges pans the game camera, without Ctrl the
// scripts hear of the edge, leaving the edges stops and reports, presses
// fall through to the control beneath, and a missing camera is told once.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/guiPanCtrl.h"
#include "qv/camera/cameraFixture.h"
#include "support/logCapture.h"

namespace gui_pan_ctrl_test
{
// The modifier bit that the control takes for Ctrl; move() passes it on in the event.
constexpr std::uint8_t kCtrl = 0x04;

/// A 100 x 80 pan control over a plain control, both in a 100 x 80 root,
/// and a client game camera.
class PanWorld
{
public:
    explicit PanWorld(bool withCamera = true)
    {
        // The profiles are made before the controls that need them. PvPan is added after PvBelow
        // and so lies on top of it. The callback appends "shown:edges " to $pvPan, so the variable
        // keeps each report in order.
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile) { modal = true; };"
                          "new GuiControlProfile(GuiTooltipProfile);"
                          "$pvPan = \"\";"
                          "function PvPan::onMousePanDisplay(%this, %shown, %edges)"
                          "{ $pvPan = $pvPan @ %shown @ \":\" @ %edges @ \" \"; }"
                          "new GuiControl(PvPanRoot) { position = \"0 0\"; extent = \"100 80\"; "
                          "  new GuiControl(PvBelow) { position = \"0 0\"; extent = \"100 80\"; };"
                          "  new GuiPanCtrl(PvPan) { position = \"0 0\"; extent = \"100 80\"; }; };");
        root = dynamic_cast<GuiControl*>(Sim::lookupObject("PvPanRoot"));
        pan = dynamic_cast<GuiPanCtrl*>(Sim::lookupObject("PvPan"));
        if (root)
            world.owned.emplace_back(root);
        if (!withCamera)
            return;
        // The camera under test is the client's ghost of a server camera. If a step fails the
        // pointer stays null, which is why the tests assert it before use.
        auto* data = world.data<CameraKRNData>();
        CameraKRN* server = data ? world.serverCamera<CameraKRN>(data, Point3F(0, 0, 10)) : nullptr;
        camera = server ? world.ghostOf<CameraKRN>(server) : nullptr;
    }
    // The variable is global to the console and would otherwise outlive this world.
    ~PanWorld() { (void)Con::removeVariable("$pvPan"); }

    // Hands the event straight to the pan control, without a search for the control under the
    // mouse.
    void move(std::int32_t x, std::int32_t y, std::uint8_t modifier = 0)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        event.modifier = modifier;
        pan->onMouseMove(event);
    }
    static std::string reports() { return Con::getVariableText("$pvPan"); }

    camtest::CameraWorld world{8, 8};
    GuiControl* root = nullptr;
    GuiPanCtrl* pan = nullptr;
    CameraKRN* camera = nullptr;
};

TEST(GuiPanCtrl, CtrlAtTheTopLeftCornerPansLeftAndUpAndLeavingReports)
{
    PanWorld w;
    ASSERT_NE(w.pan, nullptr);
    ASSERT_NE(w.camera, nullptr);
    ASSERT_EQ(CameraKRN::current(), w.camera);
    w.move(2, 3, kCtrl);
    EXPECT_TRUE(w.camera->panX);
    EXPECT_FALSE(w.camera->panXPositive) << "toward the left edge";
    EXPECT_TRUE(w.camera->panY);
    EXPECT_TRUE(w.camera->panYPositive) << "toward the top edge";
    EXPECT_EQ(PanWorld::reports(), "") << "panning raises no callback";

    // The middle of the control touches no edge. The report says 0 for no longer shown, and 10 is
    // the edge state just left, not a new one.
    w.move(50, 40, kCtrl);
    EXPECT_FALSE(w.camera->panX);
    EXPECT_FALSE(w.camera->panY);
    EXPECT_EQ(PanWorld::reports(), "0:10 ");
    EXPECT_EQ(w.pan->panState, 1u);
    w.move(50, 41, kCtrl);
    EXPECT_EQ(PanWorld::reports(), "0:10 ") << "nothing was going on";
}

TEST(GuiPanCtrl, WithoutCtrlEachMoveAlongTheBottomIsReportedAndTheCameraStays)
{
    PanWorld w;
    ASSERT_NE(w.camera, nullptr);
    // Set by hand as if a pan were running, so the checks below prove that a move without Ctrl
    // stops it.
    w.camera->panX = true;
    // Both points are within two pixels of the bottom at 80. The edge state does not change
    // between them, yet each move gives its own "1:16 ".
    w.move(40, 78);
    w.move(41, 79);
    EXPECT_EQ(PanWorld::reports(), "1:16 1:16 ");
    EXPECT_FALSE(w.camera->panX);
    EXPECT_FALSE(w.camera->panY);
}

TEST(GuiPanCtrl, AlongAnEdgeIntoACornerKeepsTheDirectionAlreadyTaken)
{
    PanWorld w;
    ASSERT_NE(w.camera, nullptr);
    // At (2, 40) just the left edge is touched. The corner (2, 2) then adds the vertical pan and
    // keeps the horizontal one, and (40, 2) drops the horizontal one.
    w.move(2, 40, kCtrl);
    EXPECT_TRUE(w.camera->panX);
    EXPECT_FALSE(w.camera->panY);
    w.move(2, 2, kCtrl);
    EXPECT_TRUE(w.camera->panX);
    EXPECT_FALSE(w.camera->panXPositive);
    EXPECT_TRUE(w.camera->panY);
    w.move(40, 2, kCtrl);
    EXPECT_FALSE(w.camera->panX) << "along the top edge alone";
    EXPECT_TRUE(w.camera->panY);
}

TEST(GuiPanCtrl, PressesReachTheControlBeneath)
{
    PanWorld w;
    ASSERT_NE(w.root, nullptr);
    auto* below = dynamic_cast<GuiControl*>(Sim::lookupObject("PvBelow"));
    // A search without a mask must still give the pan control, or it would get no moves; just a
    // search with one of the press masks passes through to PvBelow.
    EXPECT_EQ(w.root->findHitControl(Point2I(50, 40)), w.pan) << "moves still find it";
    for (std::uint32_t mask : {GuiControl::IgnoreMouseDown, GuiControl::IgnoreMouseUp,
                               GuiControl::IgnoreRightMouseDown, GuiControl::IgnoreMiddleMouseUp})
        EXPECT_EQ(w.root->findHitControl(Point2I(50, 40), -1, mask), below) << mask;
}

TEST(GuiPanCtrl, AMissingCameraIsToldOnce)
{
    // Without a camera the constructor stops after building the controls, so no current camera
    // exists.
    PanWorld w(false);
    ASSERT_EQ(CameraKRN::current(), nullptr);
    test::LogCapture log;
    w.move(2, 2, kCtrl);
    w.move(3, 3, kCtrl);
    // Both moves ask for a pan at the corner, so each one misses the camera. Counting lines with
    // the exact text shows that the second stays silent.
    std::int32_t told = 0;
    for (const test::LoggedLine& line : log.lines())
        told += line.text == "OMG, can't find a camera!" ? 1 : 0;
    EXPECT_EQ(told, 1);
}
} // namespace gui_pan_ctrl_test

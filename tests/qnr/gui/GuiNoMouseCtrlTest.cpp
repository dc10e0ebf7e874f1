// The container the mouse passes through: hits fall to what lies behind it,
// while its children still draw and follow resizes.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "qnr/gui/guiNoMouseCtrl.h"
#include "support/gfxRecordingDevice.h"

namespace
{
// Counts the frames it was asked to draw.
class GuiNoMouseProbeCtrl : public GuiControl
{
public:
    // The class needs its own class rep because the fixture creates it by name in script, inside
    // nmCover.
    static ConcreteClassRep<GuiNoMouseProbeCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { GuiControl::registerFields(); }
    void onRender(const Point2I& offset, const RectI& updateRect) override
    {
        // Counted before the base draws, which still has to run so that the control behaves like a
        // normal one.
        ++mRenders;
        GuiControl::onRender(offset, updateRect);
    }
    int mRenders = 0;
};
} // namespace

// Gives the script class name, the console type name and the parent's rep. It stands at global
// scope, which encloses the unnamed namespace, and is built before any test runs.
ConcreteClassRep<GuiNoMouseProbeCtrl>
    GuiNoMouseProbeCtrl::sClassRep("GuiNoMouseProbeCtrl", "TypeGuiNoMouseProbeCtrl", &GuiControl::sClassRep);

namespace
{
class GuiNoMouse : public ::testing::Test
{
protected:
    GuiNoMouse()
    {
        // The script engine has to be up before the simulation, and both before the objects are
        // created.
        Con::initScriptEngine();
        Sim::init();
        // nmCover is added after nmBehind and has the same size, so it lies on top everywhere, and
        // any hit on nmBehind has passed through it. nmInner fills the cover's top left 100 x 100.
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { modal = true; border = 0; };"
            "new GuiControlProfile(GuiTooltipProfile);"
            "$nmBehind = 0; $nmInside = 0;"
            "new GuiControl(nmRoot) { extent = \"200 200\";"
            "  new GuiControl(nmBehind) { extent = \"200 200\"; command = \"$nmBehind++;\"; };"
            "  new GuiNoMouseCtrl(nmCover) { extent = \"200 200\"; horizSizing = \"width\";"
            "    new GuiNoMouseProbeCtrl(nmInner) { extent = \"100 100\"; horizSizing = \"width\";"
            "      command = \"$nmInside++;\"; };"
            "  };"
            "};");
    }
    // Shuts down in the reverse order of the constructor. The recording device is a member, so it
    // is destroyed after this body and outlives the controls.
    ~GuiNoMouse() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }
    static GuiControl* control(const char* name)
    {
        return dynamic_cast<GuiControl*>(Sim::lookupObject(name));
    }

    test::GFXRecordingDevice mDevice;
};
} // namespace

TEST_F(GuiNoMouse, ClicksFallThroughToTheControlBehind)
{
    GuiControl* root = control("nmRoot");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(dynamic_cast<GuiNoMouseCtrl*>(control("nmCover")), nullptr);
    root->awaken();
    // The first two points lie over both the cover and its child, the third over the cover alone.
    // All three must reach nmBehind, so the children are passed through as well.
    for (const Point2I point : {Point2I(10, 10), Point2I(99, 99), Point2I(150, 150)})
    {
        GuiControl* hit = root->findHitControl(point);
        EXPECT_EQ(hit, control("nmBehind")) << point.x << "," << point.y;
        hit->onMouseDown(GuiInputEvent());
    }
    // One command per point gives 3, and the inner control's own command never ran.
    EXPECT_EQ(Con::getVariableInt("nmBehind"), 3);
    EXPECT_EQ(Con::getVariableInt("nmInside"), 0);
    // The point is inside the cover's 200 x 200 extent, yet the control denies containing it.
    EXPECT_FALSE(control("nmCover")->pointInControl(Point2I(5, 5)));
}

TEST_F(GuiNoMouse, ChildrenStillDrawAndResize)
{
    GuiControl* root = control("nmRoot");
    root->awaken();
    auto* inner = dynamic_cast<GuiNoMouseProbeCtrl*>(control("nmInner"));
    ASSERT_NE(inner, nullptr);
    root->onRender(Point2I(0, 0), RectI(0, 0, 200, 200));
    // The frame must come down from the root through the cover, exactly once.
    EXPECT_EQ(inner->mRenders, 1);
    // The root grows by 100 in width. The cover's "width" sizing takes it from 200 to 300, and the
    // cover must pass the change on for the inner control to go from 100 to 200. Heights stay as
    // they were.
    ASSERT_TRUE(root->resize(Point2I(0, 0), Point2I(300, 200)));
    EXPECT_EQ(control("nmCover")->getExtent(), Point2I(300, 200));
    EXPECT_EQ(inner->getExtent(), Point2I(200, 100));
}

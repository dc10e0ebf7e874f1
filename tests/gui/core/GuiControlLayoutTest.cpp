/*
 * Checks how GUI controls take on positions and sizes, and how a parent's resize moves or
 * stretches its child. The fixture starts the script engine, then the Sim, and creates two
 * profiles before a test makes a control; teardown runs in the reverse order. Three tests build a
 * parent and child through makePair, change one of them and read the child back. Boolean results
 * matter as well: they report a change of extent, not of position.
 */
#include <gtest/gtest.h>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/core/guiControl.h"

namespace
{
class GuiControlLayoutTest : public ::testing::Test
{
protected:
    GuiControlLayoutTest()
    {
        Con::initScriptEngine();
        Sim::init();
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile);"
                          "new GuiControlProfile(GuiTooltipProfile);");
    }
    ~GuiControlLayoutTest() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    // A parent at (0, 0, width, height) with one child at the given bounds.
    GuiControl* makePair(std::int32_t parentWidth, std::int32_t parentHeight, const RectI& childBounds,
                         GuiHorizontalSizing h, GuiVerticalSizing v)
    {
        mParent = new GuiControl;
        EXPECT_TRUE(mParent->addToSim());
        (void)mParent->resize(Point2I(0, 0), Point2I(parentWidth, parentHeight));
        auto* child = new GuiControl;
        EXPECT_TRUE(child->addToSim());
        // The child joins after the parent has its size, so that first resize cannot disturb it
        // and the child starts at exactly the bounds passed in.
        mParent->addObject(child);
        (void)child->setBounds(childBounds);
        child->setSizing(h, v);
        return child;
    }

    // Set by makePair and deleted by the test itself. A second makePair overwrites the pointer, so
    // the earlier parent must be deleted first.
    GuiControl* mParent = nullptr;
};
} // namespace

TEST_F(GuiControlLayoutTest, ResizeRaisesTheExtentToTheMinimum)
{
    auto* control = new GuiControl;
    ASSERT_TRUE(control->addToSim());
    // The request is raised to (8, 2), which still differs from the new control's extent, hence
    // true. Asking again lands on the same (8, 2), so nothing changes and the result is false.
    EXPECT_TRUE(control->setExtent(Point2I(1, 1)));
    EXPECT_EQ(control->getExtent(), Point2I(8, 2));
    EXPECT_FALSE(control->setExtent(Point2I(1, 1)));
    EXPECT_FALSE(control->resize(control->getPosition(), control->getExtent()));
    control->deleteObject();
}

TEST_F(GuiControlLayoutTest, ParentResizesApplyTheSizingModes)
{
    // Expected bounds for a parent that starts at 400 by 300. Centring halves the space left over:
    // (641 - 100) / 2 = 270.5 gives 270, and a parent of 50 gives -25. Relative sizing scales by
    // new over old: at 601 / 400, 100 becomes 150.25 and 200 becomes 300.5, expected as 150 and
    // 301. Width sizing adds the growth to the extent, 100 + 100 = 200; left sizing adds it to the
    // position, 10 + 100 = 110.
    const struct
    {
        GuiHorizontalSizing h;
        GuiVerticalSizing v;
        RectI child;
        Point2I newParent;
        RectI expected;
    } cases[] = {
        {horizResizeCenter, vertResizeBottom, {0, 0, 100, 20}, {641, 300}, {270, 0, 100, 20}},
        {horizResizeCenter, vertResizeBottom, {0, 0, 100, 20}, {50, 300}, {-25, 0, 100, 20}},
        {horizResizeRelative, vertResizeBottom, {100, 0, 200, 20}, {600, 300}, {150, 0, 300, 20}},
        {horizResizeRelative, vertResizeBottom, {100, 0, 200, 20}, {601, 300}, {150, 0, 301, 20}},
        {horizResizeWidth, vertResizeHeight, {10, 10, 100, 50}, {500, 350}, {10, 10, 200, 100}},
        {horizResizeLeft, vertResizeTop, {10, 10, 100, 50}, {500, 350}, {110, 60, 100, 50}},
        {horizResizeRight, vertResizeCenter, {10, 10, 100, 51}, {400, 100}, {10, 24, 100, 51}},
        {horizResizeRight, vertResizeRelative, {0, 30, 10, 60}, {400, 600}, {0, 60, 10, 120}},
        {horizResizeWindowRelative,
         vertResizeWindowRelative,
         {10, 10, 100, 50},
         {800, 900},
         {10, 10, 100, 50}},
        // Too narrow for the minimum: nothing changes, not even the vertical move.
        {horizResizeWidth, vertResizeTop, {10, 10, 100, 50}, {300, 400}, {10, 10, 100, 50}},
    };
    for (const auto& c : cases)
    {
        GuiControl* child = makePair(400, 300, c.child, c.h, c.v);
        (void)mParent->setExtent(c.newParent);
        EXPECT_EQ(child->getBounds(), c.expected) << c.h << "/" << c.v << " to " << c.newParent.x;
        mParent->deleteObject();
    }
}

TEST_F(GuiControlLayoutTest, AParentThatDoesNotNotifyLeavesItsChildren)
{
    GuiControl* child = makePair(400, 300, RectI(10, 10, 100, 50), horizResizeWidth, vertResizeHeight);
    mParent->setNotifyChildrenResized(false);
    (void)mParent->setExtent(Point2I(500, 400));
    EXPECT_EQ(child->getBounds(), RectI(10, 10, 100, 50));
    mParent->deleteObject();
}

TEST_F(GuiControlLayoutTest, OnlyAChangeOfExtentCallsRescaleCustom)
{
    Con::evaluateText("function rcProbe::rescaleCustom(%this) { $rcCalls++; }"
                      "$rcCalls = 0;"
                      "new GuiControl(rcProbe);");
    auto* control = dynamic_cast<GuiControl*>(Sim::lookupObject("rcProbe"));
    ASSERT_NE(control, nullptr);
    // The move succeeds although the call returns false, and the script callback stays silent,
    // because the extent is unchanged.
    EXPECT_FALSE(control->setPosition(Point2I(5, 7)));
    EXPECT_EQ(control->getPosition(), Point2I(5, 7));
    EXPECT_EQ(Con::getVariableInt("rcCalls"), 0);
    EXPECT_TRUE(control->setWidth(90));
    EXPECT_EQ(Con::getVariableInt("rcCalls"), 1);
}

TEST_F(GuiControlLayoutTest, CoordinatesWalkTheControlParents)
{
    GuiControl* child = makePair(400, 300, RectI(10, 20, 100, 50), horizResizeRight, vertResizeBottom);
    (void)mParent->setPosition(Point2I(3, 4));
    // Each level adds its position: 1 + 10 + 3 = 14 and 1 + 20 + 4 = 25.
    EXPECT_EQ(child->toGlobalCoord(Point2I(1, 1)), Point2I(14, 25));
    for (const Point2I p : {Point2I(0, 0), Point2I(-7, 9), Point2I(500, -3)})
        EXPECT_EQ(child->toLocalCoord(child->toGlobalCoord(p)), p);
    EXPECT_EQ(child->getGlobalCenter(), Point2I(63, 49));
    // Subtracting the parent's (3, 4) turns the global point into the local position (97, 96).
    child->setPositionGlobal(Point2I(100, 100));
    EXPECT_EQ(child->getPosition(), Point2I(97, 96));
    // Half of the 100 by 50 extent comes off the point: 50 - 50 = 0 and 50 - 25 = 25.
    child->setCenter(Point2I(50, 50));
    EXPECT_EQ(child->getPosition(), Point2I(0, 25));
    EXPECT_FLOAT_EQ(child->getAspect(), 2.0f);
    mParent->deleteObject();
}

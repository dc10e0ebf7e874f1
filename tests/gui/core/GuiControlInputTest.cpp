/*
 * Checks which control a point, a rectangle or an input event ends up at, using small trees built
 * by script. Hit tests go from a single box to the topmost control under a point and then to lists
 * of controls in a rectangle, compared by name. Event tests call a leaf and expect the event to
 * climb through its parents until one consumes it, a part played by GuiKeySinkCtrl. The fixture's
 * default profile is modal, because a control with a non-modal profile lets a hit fall through.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"

namespace
{
// A control that consumes every key press and counts them.
class GuiKeySinkCtrl : public GuiControl
{
public:
    static ConcreteClassRep<GuiKeySinkCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { GuiControl::registerFields(); }
    // Returning true ends the event's way up here; the count shows how many events arrived as key
    // presses.
    bool onKeyDown(const GuiInputEvent&) override
    {
        ++mKeys;
        return true;
    }
    // Only the upward wheel is consumed, so a downward one shows what happens when no parent wants
    // the event.
    bool onMouseWheelUp(const GuiInputEvent&) override { return true; }
    int mKeys = 0;
};
} // namespace

ConcreteClassRep<GuiKeySinkCtrl> GuiKeySinkCtrl::sClassRep("GuiKeySinkCtrl", "TypeGuiKeySinkCtrl",
                                                           &GuiControl::sClassRep);

namespace
{
class GuiHitTest : public ::testing::Test
{
protected:
    GuiHitTest()
    {
        Con::initScriptEngine();
        Sim::init();
        // Controls that name no profile are expected to be hit, so the default one is modal.
        // HitPassProfile is for the control that must be passed through.
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile) { modal = true; };"
                          "new GuiControlProfile(GuiTooltipProfile);"
                          "new GuiControlProfile(HitPassProfile) { modal = false; };");
    }
    ~GuiHitTest() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    static GuiControl* control(const char* name)
    {
        return dynamic_cast<GuiControl*>(Sim::lookupObject(name));
    }

    // Joins the names in the order of the hits with single spaces and none at the end, so "fsB
    // fsAInner" checks order and content at once.
    static std::string names(const Vector<GuiControl*>& hits)
    {
        std::string out;
        for (GuiControl* hit : hits)
            out += std::string(out.empty() ? "" : " ") + hit->getName().c_str();
        return out;
    }
};
} // namespace

TEST_F(GuiHitTest, PointInControlTakesTheLeftAndTopEdgesOnly)
{
    Con::evaluateText("new GuiControl(piBox) { position = \"10 20\"; extent = \"30 40\"; };");
    GuiControl* box = control("piBox");
    // The box starts at (10, 20) and measures 30 by 40, so it covers x from 10 to 39 and y from 20
    // to 59. Each point outside misses on one axis only, which ties a failure to one edge.
    const struct
    {
        Point2I point;
        bool inside;
    } cases[] = {
        {{10, 20}, true},  {{39, 59}, true}, {{40, 30}, false},
        {{20, 60}, false}, {{9, 30}, false}, {{20, 19}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(box->pointInControl(c.point), c.inside) << c.point.x << "," << c.point.y;
}

TEST_F(GuiHitTest, FindHitControlTakesTheTopmostModalControlThatWantsTheEvent)
{
    Con::evaluateText(
        "new GuiControl(fhRoot) { extent = \"200 200\";"
        "  new GuiControl(fhLow) { extent = \"100 100\"; new GuiControl(fhLowInner) { position = "
        "\"50 50\"; extent = \"10 10\"; }; };"
        "  new GuiControl(fhHigh) { position = \"20 20\"; extent = \"100 100\"; };"
        "  new GuiControl(fhPass) { position = \"150 0\"; extent = \"50 50\"; profile = "
        "\"HitPassProfile\"; };"
        "  new GuiControl(fhWheel) { position = \"150 100\"; extent = \"50 50\"; ihWheelUp = true; };"
        "  new GuiControl(fhHidden) { position = \"0 150\"; extent = \"50 50\"; visible = false; };"
        "};");
    GuiControl* root = control("fhRoot");
    // The mask names the events a caller is looking for a taker of. fhWheel sets ihWheelUp, so it
    // is skipped for IgnoreWheelUp and still found for IgnoreMouseDown at the same point.
    const struct
    {
        Point2I point;
        std::uint32_t mask;
        const char* expected;
    } cases[] = {
        {{30, 30}, 0, "fhHigh"},                           // the later of two overlapping children
        {{10, 10}, 0, "fhLow"},                            // only the lower one covers it
        {{55, 55}, 0, "fhHigh"},                           // the higher sibling covers the lower one's child
        {{160, 10}, 0, "fhRoot"},                          // a non-modal child lets the click fall through
        {{160, 110}, GuiControl::IgnoreWheelUp, "fhRoot"}, // the wheel passes to the control below
        {{160, 110}, GuiControl::IgnoreMouseDown, "fhWheel"}, // a click still finds it
        {{10, 160}, 0, "fhRoot"},                             // invisible controls are passed over
    };
    for (const auto& c : cases)
    {
        GuiControl* hit = root->findHitControl(c.point, -1, c.mask);
        // The name is read from the hit on the next line, so a null result has to end the test
        // here.
        ASSERT_NE(hit, nullptr);
        EXPECT_STREQ(hit->getName().c_str(), c.expected) << c.point.x << "," << c.point.y;
    }
    // Without the higher sibling in the way the lower one's child is found.
    control("fhHigh")->setCanHit(false);
    // fhLowInner covers 50 to 59 on both axes. It was hidden by fhHigh, which covers 20 to 119 and
    // is now left out of the search.
    EXPECT_EQ(root->findHitControl(Point2I(55, 55)), control("fhLowInner"));
    // The initial layer filters the top level only.
    control("fhLow")->setLayer(1);
    // fhLow now sits in layer 1, so a search starting with layer 0 passes it and ends at the root,
    // while one starting with 1 finds it.
    EXPECT_EQ(root->findHitControl(Point2I(10, 10), 0), root);
    EXPECT_EQ(root->findHitControl(Point2I(10, 10), 1), control("fhLow"));
    root->setCanHit(false);
    // No child covers (190, 190), and the root itself can no longer be hit, so the search gives
    // null.
    EXPECT_EQ(root->findHitControl(Point2I(190, 190)), nullptr);
}

TEST_F(GuiHitTest, FindHitControlsListsChildrenBeforeTheirParent)
{
    Con::evaluateText(
        "new GuiControl(fsRoot) { extent = \"100 100\";"
        "  new GuiControl(fsA) { extent = \"40 40\"; new GuiControl(fsAInner) { position = \"5 5\"; "
        "extent = \"10 10\"; }; };"
        "  new GuiControl(fsB) { position = \"30 30\"; extent = \"40 40\"; };"
        "};");
    GuiControl* root = control("fsRoot");
    // Later children come first, so fsB stands before anything from fsA. In the last row the
    // rectangle starts at 80, beyond fsB, which ends at 69, and only the root is left.
    const struct
    {
        RectI rect;
        std::uint32_t flags;
        const char* expected;
    } cases[] = {
        // A control whose children were found is left out without flag 4.
        {RectI(0, 0, 100, 100), 0, "fsB fsAInner"},
        {RectI(0, 0, 100, 100), GuiControl::HitAddParentHits, "fsB fsAInner fsA fsRoot"},
        // fsA is covered only partly; its child lies fully inside.
        {RectI(0, 0, 20, 20), GuiControl::HitFullBoxOnly, "fsAInner"},
        {RectI(0, 0, 100, 100), GuiControl::HitParentPreventsChildHit, "fsB fsA"},
        {RectI(80, 80, 10, 10), 0, "fsRoot"},
    };
    for (const auto& c : cases)
    {
        // A new list for each row, so that no hits of an earlier row are mixed in.
        Vector<GuiControl*> hits;
        (void)root->findHitControls(c.rect, hits, c.flags);
        EXPECT_EQ(names(hits), c.expected) << c.flags;
    }
    // The script form leaves out a list that holds only the control itself.
    Con::evaluateText("$fsAll = fsRoot.findHitControls(0, 0, 100, 100);"
                      "$fsSelf = fsRoot.findHitControls(80, 80, 10, 10);");
    // The script form returns ids separated by spaces, in the same order as the native list.
    EXPECT_EQ(std::string(Con::getVariableText("fsAll")),
              std::string(control("fsB")->getIdString()) + " " + control("fsAInner")->getIdString());
    EXPECT_STREQ(Con::getVariableText("fsSelf"), "");
}

TEST_F(GuiHitTest, UnconsumedEventsTravelUpToTheParent)
{
    Con::evaluateText("new GuiKeySinkCtrl(evSink) { new GuiControl(evMid) { new GuiControl(evLeaf); }; };"
                      "new GuiControl(evAlone);");
    auto* sink = dynamic_cast<GuiKeySinkCtrl*>(control("evSink"));
    GuiControl* leaf = control("evLeaf");
    GuiControl* alone = control("evAlone");
    const GuiInputEvent event;
    EXPECT_TRUE(leaf->onKeyDown(event));
    EXPECT_TRUE(leaf->onKeyRepeat(event));
    EXPECT_TRUE(leaf->onGamepadButtonDown(event));
    // The sink overrides neither the repeat nor the gamepad method, yet it counts three: an
    // unhandled repeat or button press is treated as a key press on the way up.
    EXPECT_EQ(sink->mKeys, 3);
    // Nothing in the chain consumes a key release, so the answer from the top is false.
    EXPECT_FALSE(leaf->onKeyUp(event));
    EXPECT_FALSE(alone->onKeyDown(event));
    EXPECT_FALSE(alone->onGamepadAxisLeft(event));

    // The wheel ends at a control that is not shown; an awake one asks its parent.
    EXPECT_TRUE(alone->onMouseWheelUp(event));
    alone->awaken();
    // Once awake the control passes the wheel on, and with no parent to take it the answer turns
    // from true to false.
    EXPECT_FALSE(alone->onMouseWheelUp(event));
    sink->awaken();
    EXPECT_TRUE(leaf->onMouseWheelUp(event));
    // Waking the sink also woke its subtree. A leaf still asleep would have answered true here as
    // well, so the false shows that the event really went up.
    EXPECT_FALSE(leaf->onMouseWheelDown(event));

    std::int32_t rows = 0, columns = 0;
    // A plain control supplies a step of 30 for both rows and columns.
    leaf->getScrollStep(rows, columns);
    EXPECT_EQ(rows, 30);
    EXPECT_EQ(columns, 30);
}

TEST_F(GuiHitTest, AClickRunsTheCommandOfAShownControl)
{
    Con::evaluateText("$mdClicks = 0;"
                      "new GuiControl(mdButton) { command = \"$mdClicks++;\"; active = false; };");
    GuiControl* button = control("mdButton");
    const GuiInputEvent event;
    // The control is not awake yet, so the click does nothing. It is inactive from the start,
    // which leaves waking as the only difference between the two clicks.
    button->onMouseDown(event);
    EXPECT_EQ(Con::getVariableInt("mdClicks"), 0);
    button->awaken();
    // Unlike an action, a click does not ask for the control to be active.
    button->onMouseDown(event);
    EXPECT_EQ(Con::getVariableInt("mdClicks"), 1);
}

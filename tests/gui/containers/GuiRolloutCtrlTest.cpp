/*
 * Checks how a rollout folds to its header and unfolds around its child, at once or by animation,
 * and what its clicks, script methods and callbacks do. Tests put a rollout named roA on a canvas,
 * trigger it through script, C++ calls or routed mouse events, and advance the tick clock one tick
 * at a time to watch the height. Callbacks add words to $roLog, which many tests clear after the
 * setup because waking or folding the rollout may already have logged something. Without a skin
 * the header is 20 high, so an unfolded rollout measures 20 plus its child and margins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/iTickable.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/containers/guiRolloutCtrl.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/gfxDrawText.h"
#include "support/mountedFolder.h"

namespace
{
// Every callback appends a word to $roLog.
constexpr const char* kRolloutLogScript =
    "function GuiRolloutCtrl::onExpanded(%this) { $roLog = $roLog @ %this.getName() @ \":expanded \"; }"
    "function GuiRolloutCtrl::onCollapsed(%this) { $roLog = $roLog @ %this.getName() @ \":collapsed \"; }"
    "function GuiRolloutCtrl::onHeaderRightClick(%this) { $roLog = $roLog @ %this.getName() @ \":right \"; }";

class GuiRolloutCtrlTest : public test::GuiScreenTest
{
protected:
    GuiRolloutCtrlTest()
    {
        ITickable::resetTime();
        Con::evaluateText(kRolloutLogScript);
        Con::setVariable("$roLog", "");
    }
    ~GuiRolloutCtrlTest() override
    {
        // Some tests set the time scale to 0. It is put back here, in the derived destructor,
        // which runs before the base fixture's own.
        Con::setVariable("$timeScale", "1");
        ITickable::resetTime();
    }

    static std::string log() { return Con::getVariableText("$roLog"); }
    static void clearLog() { Con::setVariable("$roLog", ""); }
    static GuiInputEvent at(std::int32_t x, std::int32_t y, std::uint8_t modifier = 0)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        event.mouseClickCount = 1;
        event.modifier = modifier;
        return event;
    }
    void click(std::int32_t x, std::int32_t y, std::uint8_t modifier = 0)
    {
        // Goes through the canvas rather than the rollout, so hit testing and the mouse lock take
        // part. The move comes first so that the canvas knows what is under the pointer before the
        // press.
        mCanvas->routeMouseMove(at(x, y, modifier));
        mCanvas->routeMouseDown(at(x, y, modifier));
        mCanvas->routeMouseUp(at(x, y, modifier));
    }
    /// The heights after each of ticks ticks.
    static std::vector<std::int32_t> tickHeights(GuiControl* control, int ticks)
    {
        std::vector<std::int32_t> heights;
        for (int i = 0; i < ticks; ++i)
        {
            (void)ITickable::advanceAll(ITickable::TickMs);
            heights.push_back(control->getExtent().y);
        }
        return heights;
    }
};
} // namespace

TEST_F(GuiRolloutCtrlTest, AChildAddedToAFoldedRolloutUnfoldsItAtOnce)
{
    auto* rollout = onScreen<GuiRolloutCtrl>(
        "roA", "new GuiRolloutCtrl(roA) { extent = \"100 60\"; margin = \"2 3 4 5\"; };");
    ASSERT_NE(rollout, nullptr);
    EXPECT_FALSE(rollout->isExpanded());
    // The declared height of 60 is gone: an empty rollout folds when it wakes, and this also logs
    // a callback, hence the clearLog() before the child is added.
    EXPECT_EQ(rollout->getExtent().y, 20);
    clearLog();
    Con::evaluateText("roA.add(new GuiControl(roChild) { extent = \"10 50\"; });");
    EXPECT_TRUE(rollout->isExpanded());
    EXPECT_EQ(log(), "roA:expanded ");
    // Header 20, child 50, margin top 3 and bottom 5.
    EXPECT_EQ(rollout->getExtent().y, 78);
    // The margin reads left 2, top 3, right 4, bottom 5. The child starts at 20 + 3 = 23 and is
    // stretched to 100 - 2 - 4 = 94; its own width of 10 is not kept.
    const RectI& child = object<GuiControl>("roChild")->getBounds();
    EXPECT_EQ(child, RectI(2, 23, 94, 50));
}

// The rollout already has the extent its child unfolds it to (header 20
// and a new control's 64): the child is placed below the header all the same.
TEST_F(GuiRolloutCtrlTest, AChildThatLeavesTheExtentAsItWasIsStillPlacedBelowTheHeader)
{
    auto* rollout = onScreen<GuiRolloutCtrl>("roA", "new GuiRolloutCtrl(roA) { extent = \"300 84\"; };");
    ASSERT_NE(rollout, nullptr);
    (void)rollout->resize(rollout->getPosition(), Point2I(300, 84));
    // Waking folded the empty rollout to 20, so the height was set to 84 by hand. Unfolding then
    // changes no extent, and child placement that relied on a size change would not happen.
    ASSERT_EQ(rollout->getExtent(), Point2I(300, 84));
    Con::evaluateText("roA.add(new GuiControl(roChild));");
    EXPECT_TRUE(rollout->isExpanded());
    EXPECT_EQ(rollout->getExtent(), Point2I(300, 84));
    EXPECT_EQ(object<GuiControl>("roChild")->getBounds(), RectI(0, 20, 300, 64));
}

TEST_F(GuiRolloutCtrlTest, WakingAnExpandedRolloutWithoutAChildFoldsIt)
{
    auto* rollout = onScreen<GuiRolloutCtrl>("roA", "new GuiRolloutCtrl(roA) { extent = \"100 60\"; };");
    ASSERT_NE(rollout, nullptr);
    EXPECT_EQ(log(), "roA:collapsed ");
    EXPECT_FALSE(rollout->isExpanded());
    EXPECT_EQ(rollout->getExtent().y, 20);
}

TEST_F(GuiRolloutCtrlTest, AnimationsStepAThirdOfTheDistanceAndEndOnTheTarget)
{
    struct Case
    {
        const char* childExtent;
        bool fold;
        // Heights expected after successive ticks. The list may be longer than the animation,
        // since the loop stops at the tick that ends it.
        std::vector<std::int32_t> heights;
        // The step as computed when the animation starts. It is a magnitude, positive for folding
        // too, and is still 0 for a distance of 2; the raise to 1 shows in the heights.
        std::int32_t firstStep;
    };
    const Case cases[] = {
        // 100 pixels: steps of 33, the fourth tick lands on the header.
        {"10 100", true, {87, 54, 21, 20}, 33},
        // 2 pixels: a step of 0 becomes 1.
        {"10 2", false, {21, 22, 22}, 0},
    };
    for (const Case& c : cases)
    {
        auto* rollout = onScreen<GuiRolloutCtrl>(
            "roA",
            std::string("new GuiRolloutCtrl(roA) { extent = \"100 60\"; new GuiControl() { extent = \"") +
                c.childExtent + "\"; }; };");
        ASSERT_NE(rollout, nullptr);
        // A rollout with a child starts unfolded, so the unfolding case has to fold it first. The
        // callback this raises is cleared below.
        if (!c.fold)
            rollout->instantCollapse();
        clearLog();
        if (c.fold)
            rollout->collapse();
        else
            rollout->expand();
        EXPECT_TRUE(rollout->isAnimating()) << c.childExtent;
        EXPECT_EQ(rollout->getAnimationStep(), c.firstStep) << c.childExtent;
        std::vector<std::int32_t> heights;
        for (std::size_t i = 0; i < c.heights.size(); ++i)
        {
            // The callback comes on the tick the animation ends, not before.
            EXPECT_EQ(log(), "") << c.childExtent << " tick " << i;
            heights.push_back(tickHeights(rollout, 1).front());
            if (!rollout->isAnimating())
                break;
        }
        // Compares just the ticks that were run. For the 2 pixel case this accepts an end on the
        // tick that reaches 22 or on the one after it.
        EXPECT_EQ(heights, std::vector<std::int32_t>(c.heights.begin(), c.heights.begin() + heights.size()))
            << c.childExtent;
        EXPECT_EQ(log(), c.fold ? "roA:collapsed " : "roA:expanded ") << c.childExtent;
        EXPECT_EQ(rollout->isExpanded(), !c.fold);
        rollout->deleteObject();
    }
}

TEST_F(GuiRolloutCtrlTest, FoldingAFoldedRolloutLeavesItFoldedAndRaisesNothing)
{
    auto* rollout = onScreen<GuiRolloutCtrl>(
        "roA", "new GuiRolloutCtrl(roA) { extent = \"100 60\"; new GuiControl() { extent = \"10 40\"; }; };");
    ASSERT_NE(rollout, nullptr);
    Con::evaluateText("roA.instantCollapse();");
    clearLog();
    // The first two calls find the rollout already folded and raise nothing. The third starts to
    // unfold it and then cancels that at once, which accounts for the single collapsed callback
    // expected at the end.
    for (const char* call :
         {"roA.collapse();", "roA.collapse();", "roA.toggleCollapse(); roA.instantCollapse();"})
    {
        Con::evaluateText(call);
        (void)ITickable::advanceAll(ITickable::TickMs);
        EXPECT_FALSE(rollout->isExpanded()) << call;
        EXPECT_FALSE(rollout->isAnimating()) << call;
        EXPECT_EQ(rollout->getExtent().y, 20) << call;
    }
    EXPECT_EQ(log(), "roA:collapsed ");
    EXPECT_STREQ(Con::evaluateText("return roA.isExpanded();").getText(), "0");
}

TEST_F(GuiRolloutCtrlTest, TheExpandedFieldSwitchesAtOnceAndIsNeverStoredAsText)
{
    auto* rollout = onScreen<GuiRolloutCtrl>(
        "roA", "new GuiRolloutCtrl(roA) { extent = \"100 60\"; new GuiControl() { extent = \"10 40\"; }; };");
    ASSERT_NE(rollout, nullptr);
    const struct
    {
        // The text is read as a boolean: "abc" counts as false and "5" as true. Reading the field
        // back gives "1" or "0", so it reflects the current state and not the text that was
        // assigned.
        const char* value;
        bool expanded;
        std::int32_t height;
    } cases[] = {
        {"0", false, 20}, {"TRUE", true, 60}, {"abc", false, 20}, {"5", true, 60}, {"false", false, 20}};
    for (const auto& c : cases)
    {
        Con::evaluateText((std::string("roA.expanded = \"") + c.value + "\";").c_str());
        EXPECT_EQ(rollout->isExpanded(), c.expanded) << c.value;
        EXPECT_EQ(rollout->getExtent().y, c.height) << c.value;
        EXPECT_STREQ(Con::evaluateText("return roA.expanded;").getText(), c.expanded ? "1" : "0") << c.value;
    }
}

TEST_F(GuiRolloutCtrlTest, HeaderClicksAnimateOrSwitchAtOnceWithoutTimeScale)
{
    auto* rollout =
        onScreen<GuiRolloutCtrl>("roA", "new GuiRolloutCtrl(roA) { position = \"10 10\"; extent = \"100 60\";"
                                        " new GuiControl() { extent = \"10 40\"; }; };");
    ASSERT_NE(rollout, nullptr);
    clearLog();
    // Below the header the click is not taken.
    click(20, 50);
    EXPECT_TRUE(rollout->isExpanded());
    EXPECT_FALSE(rollout->isAnimating());
    // The header covers y 10 to 29 on the canvas. The click starts the animation, but the height
    // stays 60 until the first tick; the four ticks that follow give 47, 34, 21 and 20.
    click(20, 15);
    EXPECT_TRUE(rollout->isAnimating());
    EXPECT_EQ(rollout->getExtent().y, 60);
    (void)tickHeights(rollout, 4);
    EXPECT_EQ(log(), "roA:collapsed ");
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);

    Con::setVariable("$timeScale", "0");
    clearLog();
    click(20, 15);
    // With the time scale at 0 the click unfolds the rollout directly, callback included, and no
    // tick is needed.
    EXPECT_FALSE(rollout->isAnimating());
    EXPECT_EQ(rollout->getExtent().y, 60);
    EXPECT_EQ(log(), "roA:expanded ");

    // A right click on the header, and only there, raises its callback.
    clearLog();
    // This point lies below the header and must add nothing, so the log holds one word after both
    // calls.
    rollout->onRightMouseUp(at(20, 50));
    rollout->onRightMouseUp(at(20, 12));
    EXPECT_EQ(log(), "roA:right ");
}

TEST_F(GuiRolloutCtrlTest, SiblingsFoldByTheSiblingRuleUnlessCtrlSaysOtherwise)
{
    // A time scale of 0 makes clicks take effect at once, so both states can be read right after
    // the click.
    Con::setVariable("$timeScale", "0");
    struct Case
    {
        bool autoCollapse;
        bool ctrl;
        bool siblingExpanded;
    };
    // A is folded and clicked; B is its expanded sibling.
    const Case cases[] = {
        {true, false, false}, {true, true, true}, {false, true, false}, {false, false, true}};
    for (const Case& c : cases)
    {
        onScreen<GuiControl>(
            "roParent",
            std::string("new GuiControl(roParent) { extent = \"200 300\";"
                        " new GuiRolloutCtrl(roA) { extent = \"100 60\"; autoCollapseSiblings = ") +
                (c.autoCollapse ? "1" : "0") +
                "; new GuiControl() { extent = \"10 40\"; }; };"
                " new GuiRolloutCtrl(roB) { position = \"0 100\"; extent = \"100 60\";"
                " new GuiControl() { extent = \"10 40\"; }; }; };");
        auto* a = object<GuiRolloutCtrl>("roA");
        auto* b = object<GuiRolloutCtrl>("roB");
        a->instantCollapse();
        click(20, 5, c.ctrl ? 0x4 : 0);
        EXPECT_TRUE(a->isExpanded()) << c.autoCollapse << c.ctrl;
        EXPECT_EQ(b->isExpanded(), c.siblingExpanded) << c.autoCollapse << c.ctrl;
        // Both rollouts go with their parent, which frees the names for the next case; a and b
        // must not be used after this.
        object<GuiControl>("roParent")->deleteObject();
    }
}

TEST_F(GuiRolloutCtrlTest, AnimatingInAStackInAScrollControlKeepsTheRolloutInView)
{
    auto* scroll = onScreen<GuiScrollCtrl>(
        "roScroll",
        "new GuiScrollCtrl(roScroll) { extent = \"200 100\"; hScrollBar = \"alwaysOff\";"
        " vScrollBar = \"alwaysOff\";"
        " new GuiStackControl(roStack) { extent = \"200 10\";"
        "  new GuiControl(roTall) { extent = \"200 300\"; };"
        "  new GuiRolloutCtrl(roA) { extent = \"200 60\"; new GuiControl() { extent = \"10 100\"; }; };"
        " }; };");
    ASSERT_NE(scroll, nullptr);
    auto* rollout = object<GuiRolloutCtrl>("roA");
    // Start folded and scrolled to the top. The folded rollout ends at 300 + 20 = 320, far below
    // the 100 visible pixels, so the view has to travel to show it.
    rollout->instantCollapse();
    scroll->setScrollPosition(0, 0);
    renderFrame();
    rollout->expand();
    std::vector<std::int32_t> bottoms;
    std::vector<std::int32_t> shown;
    for (int tick = 0; tick < 4; ++tick)
    {
        (void)ITickable::advanceAll(ITickable::TickMs);
        bottoms.push_back(rollout->getPosition().y + rollout->getExtent().y);
        // The scroll offset plus the control's height of 100 is the lowest content line in view,
        // which can be compared directly with the rollout's bottom.
        shown.push_back(scroll->getScrollOffset().y + 100);
    }
    // The child's 100 pixels are covered in steps of 33 from 320, and the last tick adds the
    // remaining 1.
    EXPECT_EQ(bottoms, (std::vector<std::int32_t>{353, 386, 419, 420}));
    // Each tick the view follows the growing rollout's bottom (past the
    // frame's border) as far as the content measured so far reaches.
    EXPECT_EQ(shown[0], bottoms[0] + 2);
    EXPECT_EQ(shown[1], bottoms[1] + 2);
    // From the third tick on the test asks just that the view keeps moving down, not that it
    // reaches the exact bottom.
    EXPECT_LT(shown[1], shown[2]);
}

namespace
{
// Four bands of three 3 x 3 pieces, parted by separator rows and columns:
// a skin of 12 entries.
std::string rolloutSkinPng()
{
    GBitmap bitmap(11, 16, false, GFXFormatR8G8B8A8);
    // The whole bitmap starts in the separator colour and the pieces are painted over it. Row 0
    // and every fourth row after it stay separators, as do columns 3 and 7, so the top left pixel
    // has that colour too.
    bitmap.fill(ColorI(255, 0, 255, 255));
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 11; ++x)
            if (y % 4 != 0 && x % 4 != 3)
                (void)bitmap.setPixel(x, y, ColorI(9, 9, 9, 255));
    MemStream stream(4096);
    if (!bitmap.writeBitmap("png", stream))
        return {};
    // PNG data contains zero bytes, so the length is passed explicitly. The string copies the
    // bytes before the stream goes out of scope.
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

std::size_t countBitmapDraws(const std::string& drawn)
{
    std::size_t count = 0;
    // Each search starts one past the previous match, so the loop moves forward and ends when
    // find() reports npos.
    for (std::size_t at = drawn.find("bitmap"); at != std::string::npos; at = drawn.find("bitmap", at + 1))
        ++count;
    return count;
}
} // namespace

TEST_F(GuiRolloutCtrlTest, AHiddenHeaderWithATwelveEntrySkinDrawsNoFrameAndTakesNoClick)
{
    test::MountedFolder folder("roskin");
    // The skin has to be in the mounted folder before the profile that names it is used.
    folder.write("skin.png", rolloutSkinPng());
    Con::evaluateText("new GuiControlProfile(RoSkin) { fontType = \"GuiTest\"; fontSize = 16;"
                      " bitmap = \"roskin:/skin.png\"; hasBitmapArray = true; };");
    const struct
    {
        bool hideHeader;
        // With a header, entries 3 to 11 make nine pieces. Without one, entries 12 to 14 would be
        // needed but the skin ends at 11, so no part of the frame is drawn.
        std::size_t pieces;
        std::int32_t height;
    } cases[] = {
        // The frame with a header takes entries 3 to 11; the one without
        // would need 6 to 14. Skin pieces are 3 high.
        {false, 9, 43},
        {true, 0, 40},
    };
    for (const auto& c : cases)
    {
        auto* rollout = onScreen<GuiRolloutCtrl>(
            "roA",
            std::string("new GuiRolloutCtrl(roA) { profile = RoSkin; extent = \"100 60\"; hideHeader = ") +
                (c.hideHeader ? "1" : "0") + "; new GuiControl() { extent = \"10 40\"; }; };");
        ASSERT_NE(rollout, nullptr);
        // The header takes its height from the skin here, so the rollout measures 3 + 40 = 43
        // rather than 60; hiding it leaves the child's 40.
        EXPECT_EQ(rollout->getExtent().y, c.height) << c.hideHeader;
        const std::size_t seen = mDevice->draws.size();
        renderFrame();
        GFXDevice::get()->getDrawHelper()->flushBatch();
        EXPECT_EQ(countBitmapDraws(test::drawsText(*mDevice, seen)), c.pieces) << c.hideHeader;
        // y 1 lies within the 3 pixel header. With the header hidden the same point belongs to the
        // content and starts nothing.
        click(20, 1);
        EXPECT_EQ(rollout->isAnimating(), !c.hideHeader) << c.hideHeader;
        rollout->deleteObject();
    }
}

TEST_F(GuiRolloutCtrlTest, ScriptMethodsFoldAtOnceOrByAnimation)
{
    auto* rollout = onScreen<GuiRolloutCtrl>(
        "roA", "new GuiRolloutCtrl(roA) { extent = \"100 60\"; new GuiControl() { extent = \"10 40\"; }; };");
    ASSERT_NE(rollout, nullptr);
    // The cases run in order on one rollout, each starting where the last one ended. Passing true
    // to toggleExpanded() skips the animation. While an animation runs, isExpanded() and the
    // height still give the old state; the four ticks after each case let it finish.
    const struct
    {
        const char* call;
        bool animating;
        bool expanded;
        std::int32_t height;
    } cases[] = {
        {"roA.toggleExpanded(true);", false, false, 20},
        {"roA.toggleExpanded(true);", false, true, 60},
        {"roA.toggleExpanded();", true, true, 60},
        {"roA.instantCollapse();", false, false, 20},
        {"roA.toggleCollapse();", true, false, 20},
        {"roA.instantExpand(); roA.sizeToContents();", false, true, 60},
    };
    for (const auto& c : cases)
    {
        Con::evaluateText(c.call);
        EXPECT_EQ(rollout->isAnimating(), c.animating) << c.call;
        EXPECT_EQ(rollout->isExpanded(), c.expanded) << c.call;
        EXPECT_EQ(rollout->getExtent().y, c.height) << c.call;
        (void)tickHeights(rollout, 4);
    }
}

TEST_F(GuiRolloutCtrlTest, WhileTheGuiIsEditedOnlyAnAltClickFoldsTheRollout)
{
    auto* rollout = onScreen<GuiRolloutCtrl>(
        "roA", "new GuiRolloutCtrl(roA) { extent = \"100 60\"; new GuiControl() { extent = \"10 40\"; }; };");
    ASSERT_NE(rollout, nullptr);
    // The return value tells whether the click was taken. A plain click on the header is refused
    // while editing, and the same click with the alt modifier, 0x10, starts the fold.
    EXPECT_FALSE(rollout->onMouseUpEditor(at(10, 5), Point2I(0, 0)));
    EXPECT_FALSE(rollout->isAnimating());
    EXPECT_TRUE(rollout->onMouseUpEditor(at(10, 5, 0x10), Point2I(0, 0)));
    EXPECT_TRUE(rollout->isAnimating());
}

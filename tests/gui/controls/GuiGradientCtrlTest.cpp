// The gradient editor: its stops, swatches and drawing, with picks read
// back from a scripted frame.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "gui/controls/colorFieldScreen.h"
#include "gui/controls/guiGradientCtrl.h"

namespace
{
// Each test starts from one gradient control that has already been through a frame. Presses go
// straight to the control's handlers, and results are read back through script or from the stop
// list.
class GuiGradientCtrlTest : public test::ColorFieldScreen
{
protected:
    GuiGradientCtrlTest()
    {
        // Both profiles are created before the control, whose script refers to GcProfile by name.
        Con::evaluateText(
            "new GuiControlProfile(GcProfile) { fontType = \"GuiTest\"; fontSize = 16; border = 0; };"
            "new GuiControlProfile(GuiInspectorSwatchButtonProfile) { fontType = \"GuiTest\"; "
            "fontSize = 16; };");
        mGradient = onScreen<GuiGradientCtrl>("GcGradient",
                                              "new GuiGradientCtrl(GcGradient) { profile = GcProfile; };");
        // The first stop and its swatch exist only after a frame has been rendered, so tests may
        // use swatch(0) at once.
        renderFrame();
    }
    ~GuiGradientCtrlTest() override
    {
        // Script variables are global and would carry over into the next test.
        Con::removeVariable("$gcOrder");
        Con::removeVariable("$gcResult");
    }

    static GuiInputEvent at(std::int32_t x, std::int32_t y, std::uint8_t clicks = 1)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        event.mouseClickCount = clicks;
        return event;
    }
    /// The value of a script expression.
    static std::string script(const char* expression)
    {
        // The expression is assigned to a global and read back as text, so a colour comes back as
        // "1 0 0 1". The std::string result is a copy that later calls cannot change.
        Con::evaluateText((std::string("$gcResult = ") + expression + ";").c_str());
        return Con::getVariableText("$gcResult");
    }
    GuiGradientSwatchCtrl* swatch(std::uint32_t index) const
    {
        // The index must be below currentList().size(). The pointer is null for a stop that has no
        // swatch.
        return mGradient->currentList()[index].swatch.getPointer();
    }
    std::vector<std::int32_t> stopPlaces() const
    {
        // Left edges in list order, with -1000 marking a stop that has no swatch, a value no
        // expected list contains.
        std::vector<std::int32_t> places;
        for (const auto& stop : mGradient->currentList())
            places.push_back(stop.swatch ? stop.swatch->getPosition().x : -1000);
        return places;
    }

    // Dangles once a test deletes GcGradient, so that test looks the object up by name afterwards.
    GuiGradientCtrl* mGradient = nullptr;
};

TEST_F(GuiGradientCtrlTest, ANewGradientIsOneRedStopAfterOneRender)
{
    ASSERT_NE(mGradient, nullptr);
    // The blend runs from 7 to 133, half a 14-pixel swatch in from the first swatch's left edge. A
    // swatch at x 0 is therefore centred on the blend's start.
    EXPECT_EQ(mGradient->getBlendStart(), Point2I(7, 0));
    EXPECT_EQ(mGradient->getBlendEnd(), Point2I(133, 23));
    EXPECT_EQ(script("GcGradient.getColorCount()"), "1");
    EXPECT_EQ(script("GcGradient.getColor(0)"), "1 0 0 1");
    // An index on either side of the list yields opaque white.
    EXPECT_EQ(script("GcGradient.getColor(-1)"), "1 1 1 1");
    EXPECT_EQ(script("GcGradient.getColor(1)"), "1 1 1 1");
    ASSERT_NE(swatch(0), nullptr);
    EXPECT_EQ(swatch(0)->getPosition(), Point2I(0, 16));
    EXPECT_EQ(swatch(0)->getExtent(), Point2I(14, 14));

    // Draws of the constructor's frame are dropped, so front() is the first draw of this frame.
    mDevice->draws.clear();
    renderFrame();
    ASSERT_FALSE(mDevice->draws.empty());
    const auto& fan = mDevice->draws.front();
    ASSERT_EQ(fan.type, GFXTriangleFan);
    ASSERT_GE(fan.vertices.size(), fan.startVertex + 4u);
    // One stop means one colour over the whole blend: all four corners must be red, and their x
    // values must span exactly 7 to 133.
    float lowest = 1e9f, highest = -1e9f;
    for (std::uint32_t i = fan.startVertex; i < fan.startVertex + 4; ++i)
    {
        const auto& v = fan.vertices[i];
        lowest = std::min(lowest, v.x);
        highest = std::max(highest, v.x);
        EXPECT_EQ(v.color[0], 255);
        EXPECT_EQ(v.color[1], 0);
        EXPECT_EQ(v.color[2], 0);
    }
    EXPECT_EQ(lowest, 7.0f);
    EXPECT_EQ(highest, 133.0f);
}

TEST_F(GuiGradientCtrlTest, AssigningTheModeRebuildsTheSwatches)
{
    // getColorCount and getColor look at colour stops alone, so they report 0 and white while the
    // two alpha stops are the shown list.
    Con::evaluateText("GcGradient.displayMode = HorizAlpha;");
    EXPECT_EQ(script("GcGradient.getColorCount()"), "0");
    EXPECT_EQ(script("GcGradient.getColor(0)"), "1 1 1 1");
    ASSERT_EQ(mGradient->currentList().size(), 2u);
    ASSERT_NE(swatch(0), nullptr);
    ASSERT_NE(swatch(1), nullptr);
    // The end swatch sits at 126 because 126 + 7 = 133, the end of the blend.
    EXPECT_EQ(stopPlaces(), (std::vector<std::int32_t>{0, 126}));
    EXPECT_EQ(mGradient->size(), 2u) << "only the shown list has swatches";

    Con::evaluateText("GcGradient.displayMode = HorizColor;");
    EXPECT_EQ(mGradient->size(), 1u);
    EXPECT_EQ(script("GcGradient.getColor(0)"), "1 0 0 1");
}

TEST_F(GuiGradientCtrlTest, PressesAddStopsOrderedByPlaceWithinTheRange)
{
    // Each pixel read back is now green, which makes added stops distinguishable from the red
    // first one.
    mFrame->color = ColorI(0, 255, 0, 255);
    // A new swatch is centred on the press: 80 - 7 = 73 and 40 - 7 = 33. The later press at 40
    // still comes before 73 in the list, and the press at 127 adds nothing.
    mGradient->onMouseDown(at(80, 5));
    mGradient->onMouseUp(at(80, 5));
    mGradient->onMouseDown(at(40, 5));
    mGradient->onMouseUp(at(40, 5));
    mGradient->onMouseDown(at(127, 5));
    mGradient->onMouseUp(at(127, 5));
    EXPECT_EQ(script("GcGradient.getColorCount()"), "3");
    EXPECT_EQ(stopPlaces(), (std::vector<std::int32_t>{0, 33, 73}));
    EXPECT_EQ(script("GcGradient.getColor(1)"), "0 1 0 1");
}

TEST_F(GuiGradientCtrlTest, APressWhosePixelCannotBeReadAddsNoStop)
{
    Con::evaluateText("GcGradient.position = \"950 0\";");
    renderFrame();
    // Relative to the control this is x 100, inside the blend, so the unreadable pixel is what
    // keeps the stop from being added.
    mGradient->onMouseDown(at(950 + 100, 5));
    EXPECT_EQ(script("GcGradient.getColorCount()"), "1");
}

TEST_F(GuiGradientCtrlTest, ARightClickDropsAStopButNeverTheLast)
{
    swatch(0)->onRightMouseDown(at(5, 20));
    EXPECT_EQ(script("GcGradient.getColorCount()"), "1");

    mGradient->onMouseDown(at(40, 5));
    ASSERT_EQ(script("GcGradient.getColorCount()"), "2");
    // A SimObjectPtr turns null when its object is deleted, so it can be tested after the deletion
    // where a raw pointer could not.
    const SimObjectPtr<GuiGradientSwatchCtrl> dropped(swatch(1));
    dropped->onRightMouseDown(at(40, 20));
    EXPECT_EQ(script("GcGradient.getColorCount()"), "1");
    EXPECT_NE(dropped.getPointer(), nullptr) << "the swatch outlives its own handler";
    // Deletion is scheduled rather than immediate, and advancing the simulation time carries it
    // out.
    Sim::advanceTime(2);
    EXPECT_EQ(dropped.getPointer(), nullptr);
}

TEST_F(GuiGradientCtrlTest, ADroppedSwatchWhoseGradientIsDeletedFirstDiesOnce)
{
    mGradient->onMouseDown(at(40, 5));
    // The order is the point here: the swatch is waiting to be deleted, the gradient goes first,
    // and only then does the waiting deletion come due.
    swatch(1)->onRightMouseDown(at(40, 20));
    Con::evaluateText("GcGradient.delete();");
    Sim::advanceTime(2);
    EXPECT_EQ(Sim::lookupObject("GcGradient"), nullptr);
}

TEST_F(GuiGradientCtrlTest, DraggingMovesASwatchOnlyWithinTheRange)
{
    GuiGradientSwatchCtrl* s = swatch(0);
    s->onMouseDown(at(5, 20));
    // The grab at 5 and the move to 45 shift the swatch by 40. The vertical movement from 20 to 40
    // is ignored, so y stays 16.
    s->onMouseDragged(at(45, 40));
    EXPECT_EQ(s->getPosition(), Point2I(40, 16));
    s->onMouseDragged(at(200, 20));
    EXPECT_EQ(s->getPosition(), Point2I(40, 16)) << "beyond the range it stays where it was";
    s->onMouseUp(at(45, 20));
}

TEST_F(GuiGradientCtrlTest, ADoubleClickRaisesItsCallbackThenAsksForAColour)
{
    // Both script functions append to $gcOrder, "d" for the callback and "g:" for the colour
    // request, so the string shows the order as well as the arguments.
    Con::evaluateText("$gcOrder = \"\";"
                      "function GuiGradientSwatchCtrl::onDoubleClick(%this) { $gcOrder = $gcOrder @ \"d\"; }"
                      "function getColorF(%color, %setter) { $gcOrder = $gcOrder @ \"g:\" @ %color @ \":\" @ "
                      "%setter; }");
    GuiGradientSwatchCtrl* s = swatch(0);
    // The click count of 2 on the press triggers everything, as the text is checked before the
    // release.
    s->onMouseDown(at(5, 20, 2));
    const std::string id = std::to_string(s->getId());
    // The dialog gets the colour field's own text and the setter of this swatch.
    EXPECT_EQ(std::string(Con::getVariableText("$gcOrder")),
              "dg:" + script((id + ".color").c_str()) + ":" + id + ".setColor");
    s->onMouseUp(at(5, 20));
}
} // namespace

/*
 * Checks how the layer control turns mouse events into drag distances and hands them to script
 * callbacks. Each event stores its point, and a drag reports the difference between its own point
 * and the one stored before it, so the result depends on the order of the calls. The script
 * callbacks append what they see to one log variable, which records both the order and the values.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/guiScreenTest.h"
#include "krn_common/fbCmdLayerCtrl.h"

namespace
{
using FbCmdLayerCtrlTest = test::GuiScreenTest;

GuiInputEvent cmdLayerEvent(std::int32_t x, std::int32_t y)
{
    GuiInputEvent e;
    e.mousePoint = Point2I(x, y);
    return e;
}
} // namespace

TEST_F(FbCmdLayerCtrlTest, DragsMeasureFromTheLastStoredEventAndRunNoCommand)
{
    // The command would overwrite the log with "ran", so the search at the end of the test can
    // tell whether it was run by any event.
    auto* layer = onScreen<fbCmdLayerCtrl>(
        "cmdLayer",
        "$cmdLayerLog = \"\"; new fbCmdLayerCtrl(cmdLayer) { command = \"$cmdLayerLog = \\\"ran\\\";\"; };"
        "function cmdLayer::OnMouseDragged(%this) { $cmdLayerLog = $cmdLayerLog @ %this.dragValues @ \";\"; }"
        "function cmdLayer::OnMouseDown(%this) { $cmdLayerLog = $cmdLayerLog @ \"down \" @ %this.mousePos @ "
        "\";\"; }");
    ASSERT_NE(layer, nullptr);
    // A drag before any other event measures from (0, 0).
    layer->onMouseDragged(cmdLayerEvent(3, 4));
    EXPECT_EQ(layer->getDragValues(), Point2I(3, 4));
    // Drops the "3 4;" that the first drag has already logged.
    Con::setVariable("$cmdLayerLog", "");
    layer->onMouseDown(cmdLayerEvent(100, 80));
    layer->onMouseDragged(cmdLayerEvent(104, 77));
    EXPECT_EQ(layer->getDragValues(), Point2I(4, -3));
    layer->onMouseDragged(cmdLayerEvent(110, 77));
    // 110 - 104 = 6: the distance runs from the previous drag, not from the press at 100.
    EXPECT_EQ(layer->getDragValues(), Point2I(6, 0));
    EXPECT_EQ(layer->getMousePos(), Point2I(110, 77));
    EXPECT_EQ(std::string(Con::getVariableText("$cmdLayerLog")), "down 100 80;4 -3;6 0;");

    // Every other event moves the point too, and so does the script.
    const struct
    {
        void (fbCmdLayerCtrl::*handler)(const GuiInputEvent&);
        const char* name;
    } others[] = {
        {&fbCmdLayerCtrl::onMouseMove, "move"},
        {&fbCmdLayerCtrl::onMouseEnter, "enter"},
        {&fbCmdLayerCtrl::onMouseLeave, "leave"},
        {&fbCmdLayerCtrl::onMouseUp, "up"},
        {&fbCmdLayerCtrl::onRightMouseDown, "right down"},
        {&fbCmdLayerCtrl::onRightMouseUp, "right up"},
    };
    for (const auto& other : others)
    {
        (layer->*other.handler)(cmdLayerEvent(50, 50));
        layer->onMouseDragged(cmdLayerEvent(51, 52));
        // The previous round ended at (51, 52). A handler that failed to store (50, 50) would
        // therefore give (0, 0) here instead of (1, 2).
        EXPECT_EQ(layer->getDragValues(), Point2I(1, 2)) << other.name;
    }
    // The field is writable from script and becomes the next starting point: 15 - 10 = 5 and 5 -
    // 10 = -5.
    Con::evaluateText("cmdLayer.mousePos = \"10 10\";");
    layer->onMouseDragged(cmdLayerEvent(15, 5));
    EXPECT_EQ(layer->getDragValues(), Point2I(5, -5));
    EXPECT_EQ(std::string(Con::getVariableText("$cmdLayerLog")).find("ran"), std::string::npos);
}

/*
 * Drags a GuiDragAndDropControl with a payload over two target controls and checks the enter,
 * drag, exit and drop callbacks. The cursor is moved through the canvas, the script callbacks
 * append to $dnLog, and the tests compare that log, which shows the order as well as the
 * arguments. carrier() adds the dragged control to the canvas before it starts the drag, because a
 * start outside a canvas is an error. The drop point is the centre of the carrier, not the
 * pointer.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/guiScreenTest.h"
#include "gui/utility/guiDragAndDropControl.h"
#include "support/logCapture.h"

namespace
{
// Targets dnA (100, 100) and dnB (300, 100), 100 x 100, with a child dnInA
// in A, under a content control dnContent; the carrier dnCarrier (40 x 20)
// holds a payload dnPayload.
class GuiDragAndDropControlTest : public test::GuiScreenTest
{
protected:
    GuiDragAndDropControlTest()
    {
        // Each callback logs what happened, the target, the payload and the drop point, as in
        // "enter dnA dnPayload 150 160;". dnA has no drop callback and dnB has no drag callback,
        // so the log also shows that a missing one is passed over.
        Con::evaluateText(
            "$dnLog = \"\";"
            "function dnNote(%what, %target, %payload, %point) {"
            "  $dnLog = $dnLog @ %what @ \" \" @ %target.getName() @ \" \" @ %payload.getName() @ \" \" @ "
            "%point @ \";\"; }"
            "function dnA::onControlDragEnter(%this, %c, %p) { dnNote(\"enter\", %this, %c, %p); }"
            "function dnA::onControlDragExit(%this, %c, %p) { dnNote(\"exit\", %this, %c, %p); }"
            "function dnA::onControlDragged(%this, %c, %p) { dnNote(\"drag\", %this, %c, %p); }"
            "function dnB::onControlDragEnter(%this, %c, %p) { dnNote(\"enter\", %this, %c, %p); }"
            "function dnB::onControlDragExit(%this, %c, %p) { dnNote(\"exit\", %this, %c, %p); }"
            "function dnB::onControlDropped(%this, %c, %p) { dnNote(\"drop\", %this, %c, %p); }");
        mContent = onScreen<GuiControl>(
            "dnContent", "new GuiControl(dnContent) { extent = \"1024 768\";"
                         "  new GuiControl(dnA) { position = \"100 100\"; extent = \"100 100\";"
                         "    new GuiControl(dnInA) { position = \"10 10\"; extent = \"30 30\"; }; };"
                         "  new GuiControl(dnB) { position = \"300 100\"; extent = \"100 100\"; };"
                         "};");
    }
    // $dnLog is a script global and would otherwise carry over into the next test.
    ~GuiDragAndDropControlTest() override { Con::evaluateText("$dnLog = \"\";"); }

    /// A carrier under the content control, picked up with the offset.
    GuiDragAndDropControl* carrier(const Point2I& offset, bool deleteOnMouseUp = false)
    {
        const std::string script = std::string("new GuiDragAndDropControl(dnCarrier) { extent = \"40 20\"; "
                                               "deleteOnMouseUp = ") +
                                   (deleteOnMouseUp ? "true" : "false") +
                                   "; new GuiControl(dnPayload) { extent = \"40 20\"; }; };"
                                   "dnContent.add(dnCarrier);";
        Con::evaluateText(script.c_str());
        auto* c = object<GuiDragAndDropControl>("dnCarrier");
        // The drag starts only now that the carrier is under dnContent and so on a canvas.
        if (c)
            c->startDragging(offset);
        return c;
    }
    void moveTo(std::int32_t x, std::int32_t y)
    {
        const Point2F at = mCanvas->getCursorPoint();
        // The cursor takes relative moves, so this passes the difference from where it is.
        mCanvas->cursorNudge(static_cast<float>(x) - at.x, static_cast<float>(y) - at.y);
    }
    static std::string log() { return Con::getVariableText("$dnLog"); }
    static void clearLog() { Con::evaluateText("$dnLog = \"\";"); }

    GuiControl* mContent = nullptr;
};
} // namespace

TEST_F(GuiDragAndDropControlTest, TheCarrierKeepsItsOffsetFromThePointer)
{
    Con::evaluateText("new GuiDragAndDropControl(dnFresh);");
    // deleteOnMouseUp is off unless a script sets it.
    EXPECT_STREQ(Con::evaluateText("return dnFresh.deleteOnMouseUp;").getText(), "0");

    moveTo(500, 500);
    mCanvas->cursorClick(0, true);
    GuiDragAndDropControl* c = carrier(Point2I(16, 8));
    ASSERT_NE(c, nullptr);
    // Starting the drag locks the mouse to the carrier, so it gets the moves and the release
    // wherever the pointer goes.
    EXPECT_EQ(mCanvas->getMouseLockControl(), c);
    for (const Point2I& p : {Point2I(520, 510), Point2I(600, 300), Point2I(700, 650)})
    {
        moveTo(p.x, p.y);
        // The offset is the pointer's place inside the carrier: at (520, 510) the carrier stands
        // at (504, 502). dnContent starts at the canvas corner, so its coordinates equal the
        // canvas's.
        EXPECT_EQ(c->getPosition(), p - Point2I(16, 8));
    }
    // The last point, (700, 650), lies outside both targets.
    mCanvas->cursorClick(0, false);
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);
    // Released over nothing: no callback, and the carrier stays.
    EXPECT_EQ(log(), "");
    EXPECT_NE(object<GuiDragAndDropControl>("dnCarrier"), nullptr);
}

TEST_F(GuiDragAndDropControlTest, FromAToBExitsAEntersBThenDrags)
{
    moveTo(150, 150);
    mCanvas->cursorClick(0, true);
    ASSERT_NE(carrier(Point2I(20, 10)), nullptr);
    // The pointer is the carrier's centre, so it is the drop point too.
    moveTo(150, 160);
    moveTo(120, 160);
    // Over the child of A: the search walks up to A, which alone has the methods.
    moveTo(120, 120);
    EXPECT_EQ(log(), "enter dnA dnPayload 150 160;drag dnA dnPayload 150 160;drag dnA dnPayload 120 160;"
                     "drag dnA dnPayload 120 120;");
    clearLog();
    // The exit comes before the enter, and both carry the new point over dnB, not the last one
    // over dnA.
    moveTo(350, 120);
    // B has no onControlDragged.
    EXPECT_EQ(log(), "exit dnA dnPayload 350 120;enter dnB dnPayload 350 120;");
    clearLog();
    // A drop ends the drag without an exit for the same target.
    mCanvas->cursorClick(0, false);
    EXPECT_EQ(log(), "drop dnB dnPayload 350 120;");
}

TEST_F(GuiDragAndDropControlTest, ATargetDeletedDuringTheDragGetsNoExit)
{
    moveTo(150, 150);
    mCanvas->cursorClick(0, true);
    GuiDragAndDropControl* c = carrier(Point2I(0, 0));
    ASSERT_NE(c, nullptr);
    moveTo(150, 160);
    ASSERT_EQ(c->getLastTarget(), object<GuiControl>("dnA"));
    Con::evaluateText("dnA.delete();");
    // Deleting the target also clears the carrier's reference to it, so the next move has no old
    // target to call.
    EXPECT_EQ(c->getLastTarget(), nullptr);
    clearLog();
    moveTo(350, 160);
    // With a zero offset the carrier's corner is at the pointer, (350, 160), and its centre is
    // half of 40 x 20 further on: (370, 170).
    EXPECT_EQ(log(), "enter dnB dnPayload 370 170;");
    mCanvas->cursorClick(0, false);
}

TEST_F(GuiDragAndDropControlTest, ReleasingWithDeleteOnMouseUpDeletesCarrierAndPayloadOnce)
{
    struct Case
    {
        const char* dropHandler;
        const char* logged;
    };
    // A handler that deletes the carrier itself, or takes the payload out.
    const Case cases[] = {
        {"", "drop dnB dnPayload 350 120;"},
        {"function dnB::onControlDropped(%this, %c, %p) { dnNote(\"drop\", %this, %c, %p); "
         "dnCarrier.delete(); }",
         "drop dnB dnPayload 350 120;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dropHandler);
        // A later definition replaces the earlier one, so a case's handler takes the place of the
        // fixture's for dnB.
        Con::evaluateText(c.dropHandler);
        clearLog();
        moveTo(500, 500);
        mCanvas->cursorClick(0, true);
        // This pointer turns null when the carrier is deleted, so it can be tested after the
        // release, where a plain pointer would dangle.
        SimObjectPtr<GuiDragAndDropControl> held(carrier(Point2I(20, 10), true));
        ASSERT_TRUE(held);
        moveTo(350, 120);
        // Drops the enter logged by the move, leaving the log to the release alone.
        clearLog();
        mCanvas->cursorClick(0, false);
        // One entry means one drop call, also when the handler has already deleted the carrier and
        // the release must not delete it again.
        EXPECT_EQ(log(), c.logged);
        EXPECT_EQ(held.getPointer(), nullptr);
        // The payload is a child of the carrier and is deleted with it.
        EXPECT_EQ(Sim::lookupObject("dnPayload"), nullptr);
    }
}

TEST_F(GuiDragAndDropControlTest, StartingOutsideACanvasIsAnError)
{
    const std::string message =
        "GuiDragAndDropControl::startDragging - GuiDragAndDropControl wasn't added to the "
        "gui before the drag started.";
    test::LogCapture captured;
    Con::evaluateText("new GuiDragAndDropControl(dnLoose); dnLoose.startDragging(3, 4);");
    EXPECT_TRUE(captured.contains(ConsoleLogEntry::Error, message));
    EXPECT_NE(Sim::lookupObject("dnLoose"), nullptr);
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);

    captured.clear();
    // With deleteOnMouseUp set, the failed start deletes the control, since no release will come
    // to do it. Without it, dnLoose above stays.
    Con::evaluateText("new GuiDragAndDropControl(dnLooseGone) { deleteOnMouseUp = true; };"
                      "dnLooseGone.startDragging();");
    EXPECT_TRUE(captured.contains(ConsoleLogEntry::Error, message));
    EXPECT_EQ(Sim::lookupObject("dnLooseGone"), nullptr);
    // dnLoose has no parent to delete it.
    Con::evaluateText("dnLoose.delete();");
}

TEST_F(GuiDragAndDropControlTest, StartingTakesTheMouseFromItsHolder)
{
    GuiControl* holder = object<GuiControl>("dnB");
    holder->lockMouse();
    ASSERT_EQ(mCanvas->getMouseLockControl(), holder);
    GuiDragAndDropControl* c = carrier(Point2I(1, 1));
    ASSERT_NE(c, nullptr);
    // The new drag replaces the lock of dnB instead of being refused.
    EXPECT_EQ(mCanvas->getMouseLockControl(), c);
    // No button was pressed here, so no release will end the drag; the lock is given back by hand.
    c->unlockMouse();
}

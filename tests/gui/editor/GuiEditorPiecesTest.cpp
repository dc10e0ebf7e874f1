// The ease preview, the handle box and the object name check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/editor/editorControlFixture.h"
#include "gui/editor/guiDebugger.h"
#include "gui/editor/guiEaseViewCtrl.h"
#include "gui/editor/guiImageList.h"
#include "gui/editor/guiRectHandles.h"
#include "platform/dialogs/platformMessageBox.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "support/exportedFunction.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
using GuiEditorPiecesTest = test::EditorControlTest;

// ---- Ease view ----------------------------------------------------------------------------

TEST_F(GuiEditorPiecesTest, EaseViewDrawsOneSegmentPerColumnAfterTheAxes)
{
    // The axis and curve colours differ so the lines can be told apart below. The zero minExtent
    // is there so that the later resize to width 0 is not held at some minimum.
    auto* view = make<GuiEaseViewCtrl>("new GuiEaseViewCtrl(EaseWide) { extent = \"100 50\"; minExtent = \"0 0\";"
                                       " axisColor = \"1 0 0 1\"; easeColor = \"0 0 1 1\"; };",
                                       "EaseWide");
    ASSERT_NE(view, nullptr);
    // The draw helper moves line ends an eighth of a pixel back along the line.
    const auto drawn = lines(view, Point2I(10, 20));
    // Two axes come first, then one segment per pixel column: 2 + 100 for a width of 100. The
    // indexes below rely on this order.
    ASSERT_EQ(drawn.size(), 102u);
    // The vertical axis on the second column, the horizontal one on the row below.
    EXPECT_NEAR(drawn[0][0].x, 11.0f, 0.2);
    // Expected points are the draw offset (10, 20) plus the local position. The vertical axis is
    // at x = 10 + 1 and runs from y = 20 to 20 + 50. The tolerance of 0.2 leaves room for the
    // eighth of a pixel that line ends are moved.
    EXPECT_NEAR(drawn[0][0].y, 20.0f, 0.2);
    EXPECT_NEAR(drawn[0][1].x, 11.0f, 0.2);
    EXPECT_NEAR(drawn[0][1].y, 70.0f, 0.2);
    EXPECT_NEAR(drawn[1][0].y, 70.0f, 0.2);
    EXPECT_NEAR(drawn[1][1].x, 111.0f, 0.2);
    EXPECT_NEAR(drawn[1][1].y, 70.0f, 0.2);
    // The default curve, cubic in, ends at the top right.
    EXPECT_NEAR(drawn[2][0].x, 11.0f, 0.2);
    // The curve starts where the axes meet, at value 0 on the bottom row, y = 70. Larger values go
    // up the screen, so value 1 ends at y = 20.
    EXPECT_NEAR(drawn[2][0].y, 70.0f, 0.2);
    EXPECT_NEAR(drawn.back()[1].x, 111.0f, 0.2);
    EXPECT_NEAR(drawn.back()[1].y, 20.0f, 0.2);
    // Summing bytes 0 and 2 finds the axis's red whether the vertex colour is stored red first or
    // blue first.
    EXPECT_NE(drawn[0][0].color[0] + drawn[0][0].color[2], 0);
    // All four bytes are compared as vectors, since comparing the arrays themselves would compare
    // addresses.
    EXPECT_NE(std::vector<std::uint8_t>(drawn[0][0].color, drawn[0][0].color + 4),
              std::vector<std::uint8_t>(drawn[2][0].color, drawn[2][0].color + 4));

    // With no columns there are no curve segments, and only the two axes remain. The horizontal
    // one has shrunk to a point, so both of its ends share one x.
    view->setExtent(Point2I(0, 50));
    const auto narrow = lines(view, Point2I(10, 20));
    ASSERT_EQ(narrow.size(), 2u);
    EXPECT_NEAR(narrow[1][0].x, narrow[1][1].x, 0.2);
}

TEST_F(GuiEditorPiecesTest, EaseViewLinearIsTheDiagonalWhateverTheDirection)
{
    auto* view = make<GuiEaseViewCtrl>("new GuiEaseViewCtrl(EaseLinear) { extent = \"40 30\"; };", "EaseLinear");
    ASSERT_NE(view, nullptr);
    // A linear ease gives the same line for each of the three direction values, so one set of
    // expected points serves them all.
    for (std::int32_t direction : {0, 1, 2})
    {
        view->mEase = EaseF(direction, EaseF::Linear);
        const auto drawn = lines(view, Point2I(5, 7));
        ASSERT_EQ(drawn.size(), 42u) << direction;
        for (std::size_t i = 2; i < drawn.size(); ++i)
        {
            // Entries 0 and 1 are the axes, so entry i ends at column i - 1. For i = 2, t = 1/40
            // and the end is at (7, 36.25). For the last entry, i = 41, t = 1 and the end is at
            // (46, 7).
            const float t = static_cast<float>(i - 1) / 40.0f;
            EXPECT_NEAR(drawn[i][1].x, 6.0f + 40.0f * t, 0.2) << direction << " " << i;
            EXPECT_NEAR(drawn[i][1].y, 37.0f - 30.0f * t, 0.2) << direction << " " << i;
        }
        EXPECT_NEAR(drawn.back()[1].y, 7.0f, 0.2);
    }
    // An unknown kind is a flat curve along the bottom.
    Con::evaluateText("EaseLinear.ease = \"1 99 -1 -1\";");
    // The segment count still follows the width of 40. The last end stays on the bottom row, 7 +
    // 30 = 37, where the linear curve reached 7.
    const auto flat = lines(view, Point2I(5, 7));
    ASSERT_EQ(flat.size(), 42u);
    EXPECT_NEAR(flat.back()[1].y, 37.0f, 0.2);
}

// ---- Rectangle handles -------------------------------------------------------------------

GuiInputEvent handlesEvent(Point2I point)
{
    // Only the point and the click count are set here. The point is in the same space as the
    // control's position, so a control that isn't at the origin needs its position added.
    GuiInputEvent event;
    event.mousePoint = point;
    event.mouseClickCount = 1;
    return event;
}

// Handles are numbered clockwise from 1 at the top left to 8 at the middle left, 9 is the centre,
// and 0 means no handle. No handleRect is given, and the cases show the box then covering the
// whole control.
TEST_F(GuiEditorPiecesTest, RectHandlesPickTheHandleUnderThePress)
{
    auto* handles = make<GuiRectHandles>("new GuiRectHandles(HandlesPick) { position = \"30 40\";"
                                         " extent = \"200 100\"; };",
                                         "HandlesPick");
    ASSERT_NE(handles, nullptr);
    struct Case
    {
        Point2I local;
        std::int32_t handle;
    };
    // A point inside the box but between handles, such as (50, 50), gives 0. So do x = 200, the
    // first column past a width of 200, and x = -1.
    const Case cases[] = {
        {{5, 5}, 1},     {{100, 50}, 9}, {{100, 5}, 2}, {{50, 50}, 0},   {{195, 5}, 3},
        {{195, 50}, 4},  {{195, 95}, 5}, {{100, 95}, 6}, {{5, 95}, 7},   {{5, 50}, 8},
        {{200, 50}, 0},  {{-1, 5}, 0},
    };
    for (const Case& c : cases)
    {
        // The release ends the previous case's press, so a case expecting 0 is not judged with a
        // handle still held.
        handles->onMouseUp(handlesEvent(Point2I(0, 0)));
        handles->onMouseDown(handlesEvent(Point2I(30 + c.local.x, 40 + c.local.y)));
        EXPECT_EQ(handles->getActiveHandle(), c.handle) << c.local.x << "," << c.local.y;
    }
}

TEST_F(GuiEditorPiecesTest, RectHandlesDragKeepTheBoxInside)
{
    // The callback is found through the object's name, so the function's namespace must match
    // HandlesDrag. It counts the change notifications.
    Con::evaluateText("function HandlesDrag::onHandleRectChange(%this) { $handlesChanged++; }");
    auto* handles = make<GuiRectHandles>("new GuiRectHandles(HandlesDrag) { extent = \"200 100\";"
                                         " handleRect = \"0.25 0.25 0.5 0.5\"; };",
                                         "HandlesDrag");
    ASSERT_NE(handles, nullptr);
    Con::setVariable("$handlesChanged", "0");
    // Middle-left handle at local (50, 50).
    auto dragLeft = [&](std::int32_t dx)
    {
        // Each drag starts from the same box, in fractions of the control: pixels 50 to 150 across
        // and 25 to 75 down. Without the reset the second drag would start from the first one's
        // result.
        handles->mHandleRect = RectF(0.25f, 0.25f, 0.5f, 0.5f);
        handles->onMouseDown(handlesEvent(Point2I(52, 50)));
        EXPECT_EQ(handles->getActiveHandle(), 8);
        handles->onMouseDragged(handlesEvent(Point2I(52 + dx, 50)));
        handles->onMouseUp(handlesEvent(Point2I(52 + dx, 50)));
    };
    // The left edge would go to 50 - 100 = -50 and stops at 0. The right edge stays at 0.75, so
    // the width grows from 0.5 to 0.75.
    dragLeft(-100);
    EXPECT_FLOAT_EQ(handles->mHandleRect.point.x, 0.0f);
    EXPECT_FLOAT_EQ(handles->mHandleRect.extent.x, 0.75f);
    // The left edge goes to 50 + 120 = 170, or 0.85, past the right edge at 0.75. The width stops
    // at 0 instead of turning negative.
    dragLeft(120);
    EXPECT_NEAR(handles->mHandleRect.point.x, 0.85f, 1e-6);
    EXPECT_FLOAT_EQ(handles->mHandleRect.extent.x, 0.0f);
    // One notification per drag step. The presses and releases add none.
    EXPECT_STREQ(Con::getVariableText("$handlesChanged"), "2");

    // The centre stops at the right edge with its size kept.
    handles->mHandleRect = RectF(0.25f, 0.25f, 0.5f, 0.5f);
    handles->onMouseDown(handlesEvent(Point2I(100, 50)));
    // A move of 200 pixels is a full control width, which would put the left edge at 1.25. It
    // stops at 1 - 0.5 = 0.5.
    handles->onMouseDragged(handlesEvent(Point2I(300, 50)));
    EXPECT_FLOAT_EQ(handles->mHandleRect.point.x, 0.5f);
    EXPECT_FLOAT_EQ(handles->mHandleRect.extent.x, 0.5f);
    handles->onMouseUp(handlesEvent(Point2I(300, 50)));

    // Bottom-right beyond both edges.
    handles->mHandleRect = RectF(0.25f, 0.25f, 0.5f, 0.5f);
    handles->onMouseDown(handlesEvent(Point2I(148, 73)));
    ASSERT_EQ(handles->getActiveHandle(), 5);
    handles->onMouseDragged(handlesEvent(Point2I(900, 900)));
    // The top-left corner stays at 0.25, so the far corner stopping at 1 leaves 0.75 each way.
    EXPECT_FLOAT_EQ(handles->mHandleRect.extent.x, 0.75f);
    EXPECT_FLOAT_EQ(handles->mHandleRect.extent.y, 0.75f);
    handles->onMouseUp(handlesEvent(Point2I(0, 0)));

    // A box from a script outside 0..1 is clamped by the first drag step.
    Con::evaluateText("HandlesDrag.handleRect = \"-1 -1 5 5\";");
    // The box spans -200 to 800 across and -100 to 400 down, so its centre handle is at (300,
    // 150), outside the control itself.
    handles->onMouseDown(handlesEvent(Point2I(300, 150)));
    ASSERT_EQ(handles->getActiveHandle(), 9);
    handles->onMouseDragged(handlesEvent(Point2I(301, 150)));
    EXPECT_GE(handles->mHandleRect.point.x, 0.0f);
    EXPECT_LE(handles->mHandleRect.point.x + handles->mHandleRect.extent.x, 1.0f);
    EXPECT_LE(handles->mHandleRect.point.y + handles->mHandleRect.extent.y, 1.0f);
    // This release must come before the next step, which needs no handle to be active.
    handles->onMouseUp(handlesEvent(Point2I(0, 0)));

    // Without a press on a handle a drag does nothing.
    Con::setVariable("$handlesChanged", "0");
    const RectF before = handles->mHandleRect;
    handles->onMouseDragged(handlesEvent(Point2I(10, 10)));
    EXPECT_EQ(handles->mHandleRect, before);
    EXPECT_STREQ(Con::getVariableText("$handlesChanged"), "0");
}

TEST_F(GuiEditorPiecesTest, RectHandlesDrawTheOutlineAndNineSquares)
{
    auto* handles = make<GuiRectHandles>("new GuiRectHandles(HandlesDraw) { extent = \"200 100\";"
                                         " handleRect = \"0.25 0.25 0.5 0.5\"; };",
                                         "HandlesDraw");
    ASSERT_NE(handles, nullptr);
    // The device keeps earlier draws too, so the count taken here limits the text to what this
    // render adds.
    const std::size_t first = mDevice->draws.size();
    handles->onRender(Point2I(10, 20), RectI(0, 0, 1024, 768));
    const std::string drawn = test::drawsText(*mDevice, first);
    // The box begins at 10 + 50 = 60 and 20 + 25 = 45 and is 100 by 50 pixels. The last pixel is
    // included, hence 159 and 94.
    EXPECT_NE(drawn.find("outline 60,45-159,94 7,8,9"), std::string::npos) << drawn;
    // The corner square lies inside the box, 10 pixels a side, from 60 to 69.
    EXPECT_NE(drawn.find("fill 60,45-69,54 7,8,9"), std::string::npos) << drawn;
    // The centre square is placed around (110, 70), starting 5 pixels before it each way.
    EXPECT_NE(drawn.find("fill 105,65-114,74 7,8,9"), std::string::npos) << drawn;
    std::size_t fills = 0;
    for (std::size_t at = drawn.find("fill "); at != std::string::npos; at = drawn.find("fill ", at + 1))
        ++fills;
    EXPECT_EQ(fills, 9u) << drawn;

    Con::evaluateText("HandlesDraw.handleSize = -4; HandlesDraw.useCustomColor = true;"
                      "HandlesDraw.handleColor = \"1 2 3 255\";");
    const std::size_t second = mDevice->draws.size();
    handles->onRender(Point2I(10, 20), RectI(0, 0, 1024, 768));
    const std::string custom = test::drawsText(*mDevice, second);
    // handleColor replaces 7,8,9 once useCustomColor is true. A negative handle size removes all
    // the squares but leaves the outline.
    EXPECT_NE(custom.find("outline 60,45-159,94 1,2,3"), std::string::npos) << custom;
    EXPECT_EQ(custom.find("fill "), std::string::npos) << custom;
}

// ---- Object name check -------------------------------------------------------------------

struct RecordedBox
{
    std::string title;
    std::string text;
};
// Shared by the name check tests. It has to be cleared before each check whose boxes are counted.
std::vector<RecordedBox> gNameBoxes;

// Answers Ok at once, so a refused name leaves a record and the test does not wait for a user.
Platform::NativeAnswer recordNameBox(const Platform::MessageBoxRequest& request)
{
    gNameBoxes.push_back({request.title, request.text});
    return Platform::NativeAnswer::Ok;
}

TEST_F(GuiEditorPiecesTest, ObjectNameCheckRefusesWithTheRightMessage)
{
    // Begins with the closing quote, so an expected message is an opening quote, the name and then
    // this text.
    const std::string a = "' is not a valid object name.  Please choose a name that begins with a letter or "
                          "underscore and is otherwise comprised exclusively of letters, digits, and/or "
                          "underscores.";
    Con::evaluateText("new ScriptObject(NameCheckHeld);", false, "tests/nameCheck.cs");
    Con::evaluateText("new SimSet(NameCheckLoose);");
    SimObject* held = Sim::lookupObject("NameCheckHeld");
    ASSERT_NE(held, nullptr);
    held->setFilename("tests/nameCheck.cs");
    SimObject* loose = Sim::lookupObject("NameCheckLoose");
    ASSERT_NE(loose, nullptr);
    // An empty file name is what makes the message say "an unknown file".
    loose->setFilename("");
    // An object may carry a class's name when made from native code.
    auto* clash = new SimSet;
    ASSERT_TRUE(clash->addToSim("GuiRectHandles"));
    Platform::setMessageBoxResponder(recordNameBox);

    struct Case
    {
        const char* name;
        SimObject* exclude;
        bool ok;
        std::string text;
    };
    // Null and empty names pass. Letters are ASCII only, so the two-byte accented one is refused.
    // Objects and classes are both matched without regard to case, while the message repeats the
    // name as typed. An excluded object is skipped only when it is the one holding the name. For
    // GuiRectHandles the object message wins over the class message, so objects are looked up
    // first.
    const Case cases[] = {
        {"", nullptr, true, ""},
        {nullptr, nullptr, true, ""},
        {"_", nullptr, true, ""},
        {"_1", nullptr, true, ""},
        {"1a", nullptr, false, "'1a" + a},
        {"a b", nullptr, false, "'a b" + a},
        {"a-b", nullptr, false, "'a-b" + a},
        {"a.b", nullptr, false, "'a.b" + a},
        {"\xc3\xa9", nullptr, false, "'\xc3\xa9" + a},
        {"namecheckheld", nullptr, false,
         "Object names must be unique, and there is an existing ScriptObject object with the name "
         "'namecheckheld' (defined in tests/nameCheck.cs).  Please choose another name."},
        {"NameCheckLoose", nullptr, false,
         "Object names must be unique, and there is an existing SimSet object with the name "
         "'NameCheckLoose' (defined in an unknown file).  Please choose another name."},
        {"NameCheckHeld", held, true, ""},
        {"NameCheckHeld", loose, false,
         "Object names must be unique, and there is an existing ScriptObject object with the name "
         "'NameCheckHeld' (defined in tests/nameCheck.cs).  Please choose another name."},
        {"guicontrol", nullptr, false,
         "'guicontrol' is the name of an existing QuenorScript class.  Please choose another name."},
        {"GuiRectHandles", nullptr, false,
         "Object names must be unique, and there is an existing SimSet object with the name "
         "'GuiRectHandles' (defined in an unknown file).  Please choose another name."},
    };
    for (const Case& c : cases)
    {
        gNameBoxes.clear();
        EXPECT_EQ(checkObjectName(c.name, c.exclude), c.ok) << (c.name ? c.name : "(null)");
        if (c.ok)
        {
            EXPECT_TRUE(gNameBoxes.empty()) << c.name;
            continue;
        }
        // Exactly one box per refusal, even for a name that breaks two rules.
        ASSERT_EQ(gNameBoxes.size(), 1u) << c.name;
        EXPECT_EQ(gNameBoxes[0].title, "Invalid Object Name");
        EXPECT_EQ(gNameBoxes[0].text, c.text);
    }
    // The object itself keeps a name that is also a class's.
    SimObject* set = Sim::lookupObject("GuiRectHandles");
    ASSERT_NE(set, nullptr);
    gNameBoxes.clear();
    // Excluding the set gets past the object lookup, so the class check that it hid in the table
    // now decides.
    EXPECT_FALSE(checkObjectName("GuiRectHandles", set));
    ASSERT_EQ(gNameBoxes.size(), 1u);
    EXPECT_EQ(gNameBoxes[0].text,
              "'GuiRectHandles' is the name of an existing QuenorScript class.  Please choose another name.");
    clash->deleteObject();
}

TEST_F(GuiEditorPiecesTest, ObjectNameCheckCutsALongMessageToTheBox)
{
    Platform::setMessageBoxResponder(recordNameBox);
    gNameBoxes.clear();
    const std::string name = "1" + std::string(1999, 'x');
    EXPECT_FALSE(checkObjectName(name.c_str(), nullptr));
    ASSERT_EQ(gNameBoxes.size(), 1u);
    // The 2000-character name alone is over the limit, so the cut falls inside it and the
    // explanation after it is lost.
    EXPECT_EQ(gNameBoxes[0].text.size(), 1023u);
    EXPECT_EQ(gNameBoxes[0].text.substr(0, 5), "'1xxx");

    // A cut never splits a character.
    gNameBoxes.clear();
    std::string accented = "1";
    for (int i = 0; i < 1100; ++i)
        accented += "\xc3\xa9";
    EXPECT_FALSE(checkObjectName(accented.c_str(), nullptr));
    ASSERT_EQ(gNameBoxes.size(), 1u);
    // The limit counts characters, not bytes. The quote and the 1 take two of the 1023, leaving
    // 1021 accented letters of two bytes each, 2044 bytes in all.
    EXPECT_EQ(gNameBoxes[0].text.size(), 2u + 1021u * 2u);
}
// ---- Image list ---------------------------------------------------------------------------

void writeListImage(const test::MountedFolder& folder, const char* file)
{
    GBitmap bitmap(4, 4, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(9, 9, 9, 255));
    MemStream stream(1 << 14);
    ASSERT_TRUE(bitmap.writeBitmap("png", stream));
    // The size is passed explicitly because PNG data contains zero bytes, which would end a plain
    // C string early.
    folder.write(file, std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
}

TEST_F(GuiEditorPiecesTest, ImageListGivesIdsThatSurviveRemoval)
{
    test::MountedFolder folder("imglist");
    writeListImage(folder, "ImgA.png");
    writeListImage(folder, "imgB.png");
    folder.write("notAnImage.png", "plain text");
    const std::string a = folder.path("ImgA.png");
    const std::string b = folder.path("imgB.png");
    Con::evaluateText("new GuiImageList(ImgList);");
    auto* list = dynamic_cast<GuiImageList*>(Sim::lookupObject("ImgList"));
    ASSERT_NE(list, nullptr);
    // Goes through a script global, so every result is compared as text and a bool reads "1" or
    // "0".
    auto run = [](const std::string& call)
    {
        Con::evaluateText(("$imgResult = ImgList." + call + ";").c_str());
        return std::string(Con::getVariableText("$imgResult"));
    };
    EXPECT_EQ(run("insert(\"" + a + "\")"), "1");
    EXPECT_EQ(run("insert(\"" + b + "\")"), "2");
    // An empty path, a missing file and a file that is not an image each give -1. None of them
    // uses up an id: the next successful insert gets 3.
    EXPECT_EQ(run("insert(\"\")"), "-1");
    EXPECT_EQ(run("insert(\"" + folder.path("missing.png") + "\")"), "-1");
    EXPECT_EQ(run("insert(\"" + folder.path("notAnImage.png") + "\")"), "-1");
    EXPECT_EQ(run("remove(1)"), "1");
    // Id 2 still finds its image after id 1 is removed, so an id is not a position in the list. A
    // removed id gives an empty string.
    EXPECT_EQ(run("getImage(2)"), b);
    EXPECT_EQ(run("getImage(1)"), "");
    EXPECT_EQ(run("count()"), "1");
    EXPECT_EQ(run("remove(7)"), "0");
    // The freed id 1 is not handed out again, and inserting the same file twice gives two separate
    // entries.
    EXPECT_EQ(run("insert(\"" + a + "\")"), "3");
    EXPECT_EQ(run("insert(\"" + a + "\")"), "4");
    std::string upper = a;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // The path is matched without regard to case, and the lower of the two ids holding it is
    // returned.
    EXPECT_EQ(run("getIndex(\"" + upper + "\")"), "3");
    EXPECT_EQ(run("getIndex(\"nothing\")"), "-1");
    EXPECT_EQ(run("clear()"), "1");
    EXPECT_EQ(run("count()"), "0");
    // Clearing an already empty list also reports success. Only clearing restarts the numbering,
    // so the next insert gets 1.
    EXPECT_EQ(run("clear()"), "1");
    EXPECT_EQ(run("insert(\"" + b + "\")"), "1");
}

TEST_F(GuiEditorPiecesTest, ImageListExportsRefuseBeforeTheEngineRuns)
{
    const auto insert = test::MethodExport<std::int32_t(GuiImageList*, const char16_t*)>("fnGuiImageList_insert");
    const auto count = test::MethodExport<std::int32_t(GuiImageList*)>("fnGuiImageList_count");
    const auto remove = test::MethodExport<bool(GuiImageList*, std::int32_t)>("fnGuiImageList_remove");
    ASSERT_TRUE(insert && count && remove);
    // These exports are only checked for being present. The pointer type is a placeholder and must
    // not be used to call them.
    for (const char* name : {"fnGuiImageList_getImage", "fnGuiImageList_getIndex", "fnGuiImageList_clear",
                             "fnGuiImageList_create", "fnGuiImageList_staticGetType"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    Con::evaluateText("new GuiImageList(ImgListExport);");
    auto* list = dynamic_cast<GuiImageList*>(Sim::lookupObject("ImgListExport"));
    ASSERT_NE(list, nullptr);
    // The capture has to exist before the calls whose messages are searched for.
    test::LogCapture log;
    // A refused call returns a zero value, not the -1 that a failed insert gives in script. As ids
    // start at 1, 0 is never a valid one.
    EXPECT_EQ(insert(list, u"x.png"), 0);
    EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling GuiImageList::insert"));
    EXPECT_EQ(count(list), 0);
    EXPECT_FALSE(remove(list, 1));
    EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling GuiImageList::remove"));
}
} // namespace

/*
 * Checks the text edit through its mouse, focus, script, drawing and export entry points. The
 * fixture makes a profile with a fixed-advance font, so a mouse position or a drawn x can be
 * worked out by hand from the number of characters. Tests put an edit on the screen, send it
 * events directly and compare the cursor, the selection or the recorded draw calls. Rendering
 * matters to the state as well: held drags scroll, the caret blinks and the text offset moves from
 * frame to frame.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/guiScreenTest.h"
#include "platform/platformTime.h"
#include "support/exportedFunction.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"

namespace
{
// An edit at (100, 50), 200 x 20, in the fixed-advance test font (advance 7,
// the text starting 3 pixels in).
class GuiTextEditCtrlTest : public test::GuiScreenTest
{
protected:
    // The cursor, the selection fill and the selected text each get a colour of their own, so a
    // recorded draw shows which part it belongs to.
    GuiTextEditCtrlTest()
    {
        Con::evaluateText("new GuiControlProfile(TeProfile) { fontType = \"GuiTest\"; fontSize = 16; "
                          "canKeyFocus = true; cursorColor = \"0 250 0\"; fontColorSEL = \"0 0 240\"; "
                          "fontColorHL = \"9 9 9\"; border = 0; };");
    }
    // Script variables outlive a test, so the one that several tests share is removed here.
    ~GuiTextEditCtrlTest() override { Con::removeVariable("$teOrder"); }

    // The caller's fields come last and therefore override the defaults before them; the padding
    // test passes its own profile this way.
    GuiTextEditCtrl* edit(const char* name, const std::string& fields = "")
    {
        return onScreen<GuiTextEditCtrl>(name, "new GuiTextEditCtrl(" + std::string(name) +
                                                   ") { profile = TeProfile; position = \"100 50\"; "
                                                   "extent = \"200 20\"; " +
                                                   fields + "};");
    }
    static GuiInputEvent mouseAt(std::int32_t x, std::uint8_t clicks = 1)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, 60);
        event.mouseClickCount = clicks;
        return event;
    }
};
} // namespace

TEST_F(GuiTextEditCtrlTest, ClicksPlaceTheCursorAndADoubleClickSelectsAll)
{
    GuiTextEditCtrl* e = edit("teClicks", "text = \"hello\";");
    ASSERT_NE(e, nullptr);
    renderFrame();
    // The first unit spans 103..109; a click inside it lands before it.
    e->onMouseDown(mouseAt(105));
    e->onMouseUp(mouseAt(105));
    EXPECT_EQ(e->getCursorPos(), 0);
    EXPECT_EQ(e->getSelEnd(), 0);
    // The text starts at 103 and 117 is 14 pixels further, two advances of 7, so the cursor lands
    // before the third character.
    e->onMouseDown(mouseAt(117));
    e->onMouseUp(mouseAt(117));
    EXPECT_EQ(e->getCursorPos(), 2);
    // Far right of the text, and right of the control: the end.
    e->onMouseDown(mouseAt(250));
    e->onMouseUp(mouseAt(250));
    EXPECT_EQ(e->getCursorPos(), 5);
    e->onMouseDown(mouseAt(117, 2));
    e->onMouseUp(mouseAt(117, 2));
    EXPECT_EQ(e->getSelStart(), 0);
    EXPECT_EQ(e->getSelEnd(), 5);
    // The double click selects the whole text but leaves the cursor where the click fell, not at
    // an end of the selection.
    EXPECT_EQ(e->getCursorPos(), 2);
    EXPECT_TRUE(e->isFirstResponder());
}

TEST_F(GuiTextEditCtrlTest, ADragHeldLeftOfTheControlMovesTheCursorOnePerFrame)
{
    GuiTextEditCtrl* e = edit("teDrag", "text = \"abcdef\";");
    ASSERT_NE(e, nullptr);
    renderFrame();
    // From 103 to 140 are 37 pixels, five whole advances and a part of the sixth, which gives
    // position 5.
    e->onMouseDown(mouseAt(140));
    ASSERT_EQ(e->getCursorPos(), 5);
    e->onMouseDragged(mouseAt(40));
    // The drag event itself does not move the cursor when the mouse is left of the control; the
    // frames rendered while it is held there do, one position each. The sixth frame finds the
    // cursor at 0 and leaves it there.
    EXPECT_EQ(e->getCursorPos(), 5);
    for (std::int32_t expected : {4, 3, 2, 1, 0, 0})
    {
        renderFrame();
        EXPECT_EQ(e->getCursorPos(), expected);
    }
    // The selection follows at the next drag event.
    EXPECT_EQ(e->getSelEnd(), 0);
    e->onMouseDragged(mouseAt(40));
    EXPECT_EQ(e->getSelStart(), 0);
    EXPECT_EQ(e->getSelEnd(), 5);
    e->onMouseUp(mouseAt(40));
    renderFrame();
    EXPECT_EQ(e->getCursorPos(), 0);
}

TEST_F(GuiTextEditCtrlTest, LosingTheFocusValidatesOnceThenCallsOnValidate)
{
    Con::evaluateText("function teFocus::onValidate(%this) { $teOrder = $teOrder @ \"o\"; }");
    // The validate command adds "v" and the script callback "o", so the string records both the
    // order and the number of calls.
    GuiTextEditCtrl* e = edit("teFocus", "text = \"abc\"; validate = \"$teOrder = $teOrder @ \\\"v\\\";\";");
    ASSERT_NE(e, nullptr);
    // Emptied after the edit is on the screen, so that what follows counts from a known start.
    Con::setVariable("$teOrder", "");
    e->setFirstResponder();
    ASSERT_TRUE(e->isFirstResponder());
    e->selectAllText();
    // Taking the focus and selecting the text validate nothing; losing the focus does.
    EXPECT_EQ(Con::getVariableText("$teOrder"), std::string());
    e->clearFirstResponder();
    EXPECT_FALSE(e->isFirstResponder());
    EXPECT_EQ(Con::getVariableText("$teOrder"), std::string("vo"));
    // No selection survives the next render of an unfocused edit.
    renderFrame();
    EXPECT_EQ(e->getSelEnd(), 0);
}

TEST_F(GuiTextEditCtrlTest, CursorPositionsAreClampedToTheText)
{
    GuiTextEditCtrl* e = edit("teCursor", "text = \"abcd\";");
    ASSERT_NE(e, nullptr);
    const struct
    {
        const char* script;
        std::int32_t expected;
    } cases[] = {
        {"teCursor.setCursorPos(-5);", 0},
        {"teCursor.setCursorPos(1000);", 4},
        {"teCursor.setCursorPos(2);", 2},
    };
    for (const auto& c : cases)
    {
        Con::evaluateText(c.script);
        EXPECT_EQ(e->getCursorPos(), c.expected) << c.script;
        // The position is read back through script too, so the script method has to agree with the
        // C++ one.
        Con::evaluateText("$teOrder = teCursor.getCursorPos();");
        EXPECT_EQ(Con::getVariableText("$teOrder"), std::to_string(c.expected));
    }
}

TEST_F(GuiTextEditCtrlTest, ScriptTextReachesTheEditTheBaseAndTheVariable)
{
    // Made without a canvas, the edit is not awake yet: it takes its text field, and the variable
    // is left for later.
    Con::evaluateText("new GuiTextEditCtrl(teScript) { profile = TeProfile; variable = \"$teBound\"; "
                      "text = \"first\"; };");
    auto* e = object<GuiTextEditCtrl>("teScript");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->getEditText(), "first");
    // Waking takes the variable's text into the edit.
    Con::setVariable("$teBound", "start");
    mCanvas->addObject(e);
    EXPECT_STREQ(e->getEditText(), "start");
    EXPECT_EQ(e->getCursorPos(), 5);
    Con::evaluateText("teScript.setText(\"grüße\");");
    Con::evaluateText("$teOrder = teScript.getText();");
    EXPECT_EQ(Con::getVariableText("$teOrder"), std::string("grüße"));
    EXPECT_EQ(Con::getVariableText("$teBound"), std::string("grüße"));
    // The text is 7 bytes long in UTF-8 but 5 characters, and the cursor counts characters.
    EXPECT_EQ(e->getCursorPos(), 5);
    Con::evaluateText("teScript.setText(\"\");");
    EXPECT_STREQ(e->getEditText(), "");
    // The qualified call reads the text that the base class holds, which has to follow the edit's
    // own buffer.
    EXPECT_STREQ(e->GuiTextCtrl::getText(), "");
    EXPECT_EQ(Con::getVariableText("$teBound"), std::string());
    EXPECT_EQ(e->getCursorPos(), 0);
    Con::removeVariable("$teBound");
}

TEST_F(GuiTextEditCtrlTest, APasswordDrawsTheMaskOncePerCharacter)
{
    // Renders one edit and returns the u coordinate of the first corner of each glyph drawn. A
    // glyph is two triangles, so six points; u says where in the font texture it comes from, and
    // equal values mean the same glyph.
    const auto glyphSources = [this](GuiTextEditCtrl* e)
    {
        // Draws are recorded one after another for the whole test, so those from this index on
        // belong to this render.
        const std::size_t before = mDevice->draws.size();
        e->onRender(e->getPosition(), RectI(0, 0, 1024, 768));
        std::vector<float> sources;
        for (std::size_t i = before; i < mDevice->draws.size(); ++i)
        {
            const test::GFXRecordingDevice::Draw& draw = mDevice->draws[i];
            if (draw.vertexSize != 24 || draw.type != GFXTriangleList)
                continue;
            const std::vector<test::DrawPoint> points = test::drawPoints(draw);
            for (std::size_t v = 0; v + 5 < points.size(); v += 6)
                sources.push_back(points[v].u);
        }
        return sources;
    };
    GuiTextEditCtrl* secret = edit("teSecret", "text = \"abc\"; password = true;");
    GuiTextEditCtrl* star = edit("teStar", "text = \"*\";");
    GuiTextEditCtrl* plain = edit("tePlain", "text = \"abc\";");
    ASSERT_NE(secret, nullptr);
    ASSERT_NE(star, nullptr);
    ASSERT_NE(plain, nullptr);
    const std::vector<float> masked = glyphSources(secret);
    const std::vector<float> mask = glyphSources(star);
    ASSERT_EQ(masked.size(), 3u);
    ASSERT_EQ(mask.size(), 1u);
    // The edit holding a plain star supplies the expected glyph, so no texture position has to be
    // written down here.
    for (float u : masked)
        EXPECT_EQ(u, mask[0]);
    const std::vector<float> shown = glyphSources(plain);
    ASSERT_EQ(shown.size(), 3u);
    // Three different letters must give three different values; otherwise the equal values of the
    // masked text would prove nothing.
    EXPECT_EQ(std::set<float>(shown.begin(), shown.end()).size(), 3u);
    EXPECT_STREQ(secret->getEditText(), "abc");
}

TEST_F(GuiTextEditCtrlTest, AFocusedEditShowsItsSelectionAndBlinkingCursor)
{
    GuiTextEditCtrl* e = edit("teDraw", "text = \"abcd\";");
    ASSERT_NE(e, nullptr);
    e->setFirstResponder();
    e->setCursorPos(1);
    // Shift with the right key, pressed twice from position 1, selects 1 to 3 and leaves the
    // cursor at 3.
    e->onKeyDown(GuiInputEvent{0, 1, 17});
    e->onKeyDown(GuiInputEvent{0, 1, 17});
    ASSERT_EQ(e->getSelStart(), 1);
    ASSERT_EQ(e->getSelEnd(), 3);
    // A toggle needs more than 500 ms and more than three frames since the last.
    const auto blink = [e]
    {
        for (int frame = 0; frame < 5; ++frame)
            e->beforeRender();
        Platform::advanceTime(501);
        for (int frame = 0; frame < 5; ++frame)
            e->beforeRender();
    };
    blink();
    const bool before = e->isCaretVisible();
    blink();
    EXPECT_NE(e->isCaretVisible(), before);
    // The caret may be in either state by now, and the drawing below needs it visible, so a hidden
    // one gets another blink.
    if (!e->isCaretVisible())
        blink();
    ASSERT_TRUE(e->isCaretVisible());
    const std::size_t first = mDevice->draws.size();
    e->onRender(Point2I(100, 50), RectI(0, 0, 1024, 768));
    // The selection starts at 103 + 7 = 110 and is two glyphs wide, so it ends at 124, where the
    // cursor stands. The fill has to come before the selected text, or it would cover it.
    EXPECT_EQ(test::drawsText(*mDevice, first), "text 1 at 103,52 200,10,20\n"
                                                "fill 110,50-124,69 0,0,240\n"
                                                "text 2 at 110,52 9,9,9\n"
                                                "text 1 at 124,52 200,10,20\n"
                                                "line 124,52-124,68 0,250,0\n");
}

TEST_F(GuiTextEditCtrlTest, ALongTextScrollsToKeepTheCursorInView)
{
    GuiTextEditCtrl* e = edit("teScroll", "text = \"" + std::string(40, 'x') + "\";");
    ASSERT_NE(e, nullptr);
    e->setFirstResponder();
    // 40 x 7 = 280 pixels in a 200-pixel control: the end comes to the padding.
    const std::size_t first = mDevice->draws.size();
    e->onRender(Point2I(100, 50), RectI(0, 0, 1024, 768));
    const std::string drawn = test::drawsText(*mDevice, first);
    // The right edge 300 less 3 of padding less 280 of text gives 17. The comparison stops at the
    // first line, since a focused edit may draw its cursor after the text.
    EXPECT_EQ(drawn.substr(0, drawn.find('\n')), "text 40 at 17,52 200,10,20");
    // A control under 4 pixels wide still draws (its jump is at least 1).
    e->setExtent(Point2I(3, 20));
    e->onRender(Point2I(100, 50), RectI(0, 0, 1024, 768));
    // Going back to the start makes the narrow control scroll the other way as well; these calls
    // just have to return.
    e->setCursorPos(0);
    e->onRender(Point2I(100, 50), RectI(0, 0, 1024, 768));
}

// Each control class has a value type and a type with the suffix Ref, and the latter has to name
// the class it refers to. Looking up types needs no screen, so this is a plain test.
TEST(GuiTextEditReferenceTypes, TheEntryControlsHaveTheirReferenceTypes)
{
    for (const char* name :
         {"GuiTextEditCtrl", "GuiTextEditSliderCtrl", "GuiTextEditSliderBitmapCtrl", "GuiSliderCtrl"})
    {
        SCOPED_TRACE(name);
        const std::string typeName = std::string("Type") + name;
        ASSERT_NE(ConsoleBaseType::getTypeByName(typeName.c_str()), nullptr);
        ConsoleBaseType* refType = ConsoleBaseType::getTypeByName((typeName + "Ref").c_str());
        ASSERT_NE(refType, nullptr);
        EXPECT_STREQ(refType->typeClassName(), name);
    }
}

TEST_F(GuiTextEditCtrlTest, PaddingAndJustifyPlaceTheText)
{
    // An offset of 0 still leaves the 3 pixels of padding, and the second number of textOffset
    // does not move the text down. "abc" is 21 wide: right gives 300 - 3 - 21 = 276 and centre 100
    // + 179 / 2 = 189. The long text is 280 wide, so centring starts it 40 left of the control, at
    // 60.
    const struct
    {
        const char* profile;
        const char* text;
        const char* drawn;
    } cases[] = {
        {"textOffset = \"0 0\";", "abc", "text 3 at 103,52 200,10,20"},
        {"textOffset = \"5 2\";", "abc", "text 3 at 105,52 200,10,20"},
        {"justify = \"right\";", "abc", "text 3 at 276,52 200,10,20"},
        {"justify = \"center\";", "abc", "text 3 at 189,52 200,10,20"},
        // Wider than the control and unfocused: centred, over both edges.
        {"justify = \"center\";", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "text 40 at 60,52 200,10,20"},
    };
    int serial = 0;
    for (const auto& c : cases)
    {
        const std::string profile = "TePad" + std::to_string(serial);
        // Script names ignore case, so without the suffix the edit would have the same name as its
        // profile.
        const std::string name = "tePad" + std::to_string(serial) + "Edit";
        ++serial;
        Con::evaluateText(
            ("new GuiControlProfile(" + profile + " : TeProfile) { " + c.profile + " };").c_str());
        GuiTextEditCtrl* e = edit(name.c_str(), "profile = " + profile + "; text = \"" + c.text + "\";");
        ASSERT_NE(e, nullptr) << c.profile;
        const std::size_t first = mDevice->draws.size();
        e->onRender(Point2I(100, 50), RectI(0, 0, 1024, 768));
        const std::string drawn = test::drawsText(*mDevice, first);
        EXPECT_EQ(drawn.substr(0, drawn.find('\n')), c.drawn) << c.profile;
    }
}

TEST_F(GuiTextEditCtrlTest, ExportsRefuseUntilTheEngineRunsAndHooksReplaceCallbacks)
{
    GuiTextEditCtrl* e = edit("teExports", "text = \"abcd\";");
    ASSERT_NE(e, nullptr);
    for (const char* name : {"fnGuiTextEditCtrl_create", "fnGuiTextEditCtrl_staticGetType",
                             "fnGuiTextEditCtrl_getText", "fnGuiTextEditCtrl_setText",
                             "fnGuiTextEditCtrl_isAllTextSelected", "fnGuiTextEditCtrl_selectAllText",
                             "fnGuiTextEditCtrl_clearSelectedText", "fnGuiTextEditCtrl_forceValidateText",
                             "fnGuiTextEditSliderCtrl_create", "fnGuiTextEditSliderBitmapCtrl_staticGetType",
                             "fnGuiSliderCtrl_getValue", "fnGuiSliderCtrl_setValue",
                             "fnGuiSliderCtrl_isThumbBeingDragged", "set_cbGuiSliderCtrl_onMouseDragged"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    using SetCursor = test::MethodExport<void(GuiTextEditCtrl*, std::int32_t)>;
    // Unlike the exports above, which are just looked up under a dummy signature, this one is
    // called and needs its real one.
    const auto setCursor = SetCursor("fnGuiTextEditCtrl_setCursorPos");
    ASSERT_NE(setCursor, nullptr);
    {
        test::LogCapture log;
        setCursor(e, 1);
        EXPECT_TRUE(
            log.contains("EngineAPI: Engine not initialized when calling GuiTextEditCtrl::setCursorPos"));
    }
    // The refused call changed nothing: the cursor is still at the end of "abcd".
    EXPECT_EQ(e->getCursorPos(), 4);
    // The flag is global to the process, so it is raised for this one call and lowered at once.
    EngineAPI::setEngineInitialized(true);
    setCursor(e, 1);
    EngineAPI::setEngineInitialized(false);
    EXPECT_EQ(e->getCursorPos(), 1);

    // A hook set by the host takes onValidate instead of the script.
    using Hook = void (*)(GuiTextEditCtrl*);
    using SetHook = void (*)(Hook);
    const auto setValidateHook = test::exportedFunction<SetHook>("set_cbGuiTextEditCtrl_onValidate");
    ASSERT_NE(setValidateHook, nullptr);
    // The hook is a plain function pointer, which a lambda converts to only without captures; a
    // static can be used without one.
    static GuiTextEditCtrl* hooked = nullptr;
    setValidateHook([](GuiTextEditCtrl* control) { hooked = control; });
    e->onValidate();
    // The hook stays set for every edit until it is replaced, so it is cleared before later tests
    // expect their script callback.
    setValidateHook(nullptr);
    EXPECT_EQ(hooked, e);
    hooked = nullptr;
}

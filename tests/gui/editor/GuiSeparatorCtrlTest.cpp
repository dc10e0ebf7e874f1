// The separator's etched line, plain or around its caption, on the recording
// device.
#include <gtest/gtest.h>

#include <string>

#include "console/engine/consoleObject.h"
#include "gui/editor/guiSeparatorCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/gfxDrawText.h"

namespace
{
// Each test hands script fields to drawn(), which builds a separator by script, renders it on its
// own and returns the recorded draws as text. The tests then search that text for exact pieces, so
// they depend on coordinates and colours but not on the order of the draws.
class GuiSeparatorCtrlTest : public test::GuiScreenTest
{
protected:
    GuiSeparatorCtrlTest()
    {
        // The three colours differ, so a colour in the draw text tells the part: 11,22,33 is a
        // fill, 44,55,66 an edge, 7,8,9 a caption.
        Con::evaluateText("new GuiControlProfile(SepProfile) { fontType = \"GuiTest\"; fontSize = 16; "
                          "fillColor = \"11 22 33\"; borderColor = \"44 55 66\"; fontColor = \"7 8 9\"; "
                          "border = 0; };");
    }
    // Draws a separator at (100, 200) and returns its draws.
    std::string drawn(const std::string& fields)
    {
        // The case's fields come last, so they add to the profile and position. Each field must
        // bring its own semicolon; an empty string leaves the defaults.
        Con::evaluateText(("new GuiSeparatorCtrl(sepCtrl) { profile = \"SepProfile\"; position = \"100 200\"; " +
                           fields + " };")
                              .c_str());
        auto* separator = object<GuiSeparatorCtrl>("sepCtrl");
        EXPECT_NE(separator, nullptr);
        // EXPECT_NE does not leave the function, so a null separator must return here. The empty
        // text then fails the callers' searches for a draw.
        if (!separator)
            return "";
        mCanvas->addObject(separator);
        // Cleared after the control joins the canvas, so the text holds just what onRender
        // records.
        mDevice->draws.clear();
        separator->onRender(separator->getPosition(), RectI(0, 0, 1024, 768));
        const std::string text = test::drawsText(*mDevice);
        separator->deleteObject();
        return text;
    }
    // The inset box's fill at canvas (x, y), w by h.
    static std::string box(int x, int y, int w, int h)
    {
        // Corners are inclusive, hence the - 1: box(106, 202, 2, 31) gives "fill 106,202-107,232
        // 11,22,33".
        return "fill " + std::to_string(x) + "," + std::to_string(y) + "-" + std::to_string(x + w - 1) + "," +
               std::to_string(y + h - 1) + " 11,22,33";
    }
};
} // namespace

TEST_F(GuiSeparatorCtrlTest, PlainLinesRunAcrossTheMiddleInsideTheMargin)
{
    // The default 12 by 35 control with margin 2 has its line at x = 100 + 12 / 2 = 106, from y
    // 202, 35 - 4 = 31 high. A margin of 10 on a width of 100 leaves 80.
    const struct
    {
        const char* fields;
        std::string box;
    } cases[] = {
        {"", box(106, 202, 2, 31)},
        {"type = \"Horizontal\"; extent = \"100 20\";", box(102, 210, 96, 2)},
        {"type = \"horizontal\"; extent = \"100 20\"; borderMargin = 10;", box(110, 210, 80, 2)},
        // A vertical separator ignores its caption; an unknown type name is Vertical.
        {"caption = \"Hi\";", box(106, 202, 2, 31)},
        {"type = \"Diagonal\"; extent = \"12 35\";", box(106, 202, 2, 31)},
    };
    for (const auto& c : cases)
    {
        const std::string text = drawn(c.fields);
        EXPECT_NE(text.find(c.box), std::string::npos) << c.fields << "\n" << text;
        // A caption's draw begins with the word "text", so its absence shows that none was drawn.
        EXPECT_EQ(text.find("text"), std::string::npos) << c.fields << "\n" << text;
        EXPECT_NE(text.find("44,55,66"), std::string::npos) << c.fields << "\n" << text;
    }
}

TEST_F(GuiSeparatorCtrlTest, TheInsetBoxEtchesItsEdgesInTheBorderColour)
{
    // The edges run between inclusive corners: the last column is 102 + 96 - 1 = 197 and the last
    // row 210 + 2 - 1 = 211.
    const std::string text = drawn("type = \"Horizontal\"; extent = \"100 20\";");
    // Box (102, 210) 96 x 2: bottom, right, left and top lines.
    for (const char* line : {"line 103,211-197,211 44,55,66", "line 197,211-197,210 44,55,66",
                             "line 103,211-103,210 44,55,66", "line 104,211-196,211 44,55,66"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST_F(GuiSeparatorCtrlTest, CaptionsSitBetweenTheLinePieces)
{
    // Font height 16: the line runs at y + 7; "Ab" advances 14.
    std::string text = drawn("type = \"Horizontal\"; extent = \"100 20\"; caption = \"Ab\";");
    EXPECT_NE(text.find("text 2 at 102,200"), std::string::npos) << text;
    // The text ends at 102 + 14 = 116 and the line resumes 2 further on. Its width of 82 ends at
    // column 199, the control's last.
    EXPECT_NE(text.find(box(118, 207, 200 - 2 - 116, 2)), std::string::npos) << text;
    // Without a leftMargin the piece before the text would be 0 wide, and it must not be drawn at
    // all.
    EXPECT_EQ(text.find(box(102, 207, 0, 2)), std::string::npos) << text;

    text = drawn("type = \"Horizontal\"; extent = \"100 20\"; caption = \"Ab\"; leftMargin = 10;");
    EXPECT_NE(text.find(box(102, 207, 10, 2)), std::string::npos) << text;
    EXPECT_NE(text.find("text 2 at 112,200"), std::string::npos) << text;

    // Wider than the control: no line after the text.
    text = drawn("type = \"Horizontal\"; extent = \"30 20\"; caption = \"Abcdefgh\";");
    EXPECT_EQ(text.find("11,22,33"), std::string::npos) << text;
}

TEST_F(GuiSeparatorCtrlTest, AnInvisibleSeparatorDrawsOnlyThePlainLook)
{
    // With an opaque profile the plain look is a fill of the whole control. It shares its colour
    // with the line, so the missing border colour is what proves that no line was etched.
    Con::evaluateText("SepProfile.opaque = true;");
    const std::string text = drawn("type = \"Horizontal\"; extent = \"100 20\"; invisible = true; caption = \"Ab\";");
    EXPECT_NE(text.find("fill 100,200-199,219 11,22,33"), std::string::npos) << text;
    EXPECT_EQ(text.find("44,55,66"), std::string::npos) << text;
    EXPECT_EQ(text.find("text"), std::string::npos) << text;
}

TEST_F(GuiSeparatorCtrlTest, TheTypeNamesAndFieldsAreRegistered)
{
    auto* separator = new GuiSeparatorCtrl;
    EXPECT_EQ(separator->getExtent(), Point2I(12, 35));
    EXPECT_TRUE(separator->addToSim("sepFields"));
    EXPECT_EQ(std::string(separator->getDataField(StringTable::get().insert("type"), nullptr)), "Vertical");
    EXPECT_EQ(std::string(separator->getDataField(StringTable::get().insert("borderMargin"), nullptr)), "2");
    // The name is matched in any letter case, and reading it back gives the registered spelling.
    separator->setDataField(StringTable::get().insert("type"), nullptr, "HORIZONTAL");
    EXPECT_EQ(std::string(separator->getDataField(StringTable::get().insert("type"), nullptr)), "Horizontal");
    separator->deleteObject();
}

/*
 * Checks where a text control gets its text from and how it shows it: the text field, a bound
 * script variable or a language table, then cutting, auto-sizing and drawing. Most tests make the
 * control through the fixture's helper, which puts it on the screen and so wakes it, since several
 * sources are read at that moment. Later changes go through setText, setTextID or the check before
 * each render.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/controls/guiTextCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/guiScreenTest.h"
#include "module/lang/langTable.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"

namespace
{
class GuiTextCtrlTest : public test::GuiScreenTest
{
protected:
    // The fields stand inside the braces of the script's new statement, so they are set before the
    // control is added and wakes.
    GuiTextCtrl* label(const char* name, const std::string& fields)
    {
        return onScreen<GuiTextCtrl>(name, "new GuiTextCtrl(" + std::string(name) + ") {" + fields + "};");
    }
};
} // namespace

TEST_F(GuiTextCtrlTest, ATextAssignedBeforeAddingShowsOnceAdded)
{
    auto* control = new GuiTextCtrl;
    control->setDataField(StringTable::get().insert("text"), nullptr, "Early");
    // Before the control is added the field value is held back and getText() is still empty;
    // addToSim is what turns it into the shown text.
    EXPECT_STREQ(control->getText(), "");
    ASSERT_TRUE(control->addToSim("tcEarly"));
    EXPECT_STREQ(control->getText(), "Early");
    mCanvas->addObject(control);
    EXPECT_STREQ(control->getDataField(StringTable::get().insert("text"), nullptr), "Early");

    // Shown in the profile's font colour, vertically centred.
    const std::size_t before = mDevice->draws.size();
    control->setExtent(Point2I(100, 30));
    control->onRender(Point2I(10, 20), RectI(0, 0, 1024, 768));
    // The y of 27 is the offset 20 plus 7, the space left above the line of text in a height of
    // 30.
    EXPECT_EQ(test::drawsText(*mDevice, before), "text 5 at 10,27 200,10,20\n");
}

TEST_F(GuiTextCtrlTest, TextsAreCutAt1024BytesOnACharacterBoundary)
{
    GuiTextCtrl* control = label("tcLong", "");
    // The limit counts bytes, and shown is how many of them stay. With 1022 letters a two-byte
    // character ends exactly at 1024 and fits, while a three-byte one would end at 1025 and is
    // dropped whole, leaving 1022.
    const struct
    {
        std::string text;
        std::size_t shown;
    } cases[] = {
        {std::string(1500, 'x'), 1024},
        // A two-byte character across the limit goes whole.
        {std::string(1023, 'x') + "\xC3\xA9" + "yy", 1023},
        {std::string(1022, 'x') + "\xC3\xA9" + "yy", 1024},
        {std::string(1022, 'x') + "\xE2\x82\xAC", 1022},
        // Broken UTF-8 does no harm: at most three bytes are dropped.
        {std::string(5000, '\x80'), 1021},
        {"short", 5},
    };
    for (const auto& c : cases)
    {
        Con::evaluateText(("tcLong.setText(\"" + c.text + "\");").c_str());
        EXPECT_EQ(std::string(control->getText()), c.text.substr(0, c.shown)) << c.text.size();
        EXPECT_STREQ(control->getValue(), control->getText());
    }
}

TEST_F(GuiTextCtrlTest, TheBoundVariableIsCutToMaxLengthOnlyAtWake)
{
    Con::setVariable("$tcVar", "abcdefgh");
    GuiTextCtrl* control = label("tcBound", "maxLength = 5; variable = \"$tcVar\";");
    EXPECT_STREQ(control->getText(), "abcde");
    // Waking cuts the text to 5 and writes the cut text back, so the variable loses its tail too.
    EXPECT_STREQ(Con::getVariableText("$tcVar"), "abcde");

    Con::setVariable("$tcVar", "abcdefghij");
    // The check before a render copies the variable without applying maxLength, so all ten letters
    // show.
    control->runBeforeRender();
    EXPECT_STREQ(control->getText(), "abcdefghij");
    // A change of case alone and an emptied variable keep the text.
    Con::setVariable("$tcVar", "ABCDEFGHIJ");
    control->runBeforeRender();
    Con::setVariable("$tcVar", "");
    control->runBeforeRender();
    EXPECT_STREQ(control->getText(), "abcdefghij");

    // setText writes back, so the next render finds nothing new.
    control->setText("typed");
    EXPECT_STREQ(Con::getVariableText("$tcVar"), "typed");
}

TEST_F(GuiTextCtrlTest, AMissingVariableEmptiesTheTextAtWake)
{
    GuiTextCtrl* control = label("tcMissing", "text = \"Start\"; variable = \"$tcNoSuchVariable\";");
    EXPECT_STREQ(control->getText(), "");
}

TEST_F(GuiTextCtrlTest, LocalisedTextsComeFromTheLanguageTable)
{
    Con::evaluateText("new LangTable(tcTable);");
    auto* table = object<LangTable>("tcTable");
    ASSERT_NE(table, nullptr);
    auto* english = new LangFile("english");
    // Strings are numbered from 0 in the order they are added, so id 3 is "three".
    for (const char* text : {"zero", "one", "two", "three"})
        (void)english->addString(text);
    table->setDefaultLanguage(table->addLanguage(english));
    // A control finds its table through the variable named after its langTableMod, which holds the
    // table's object id.
    Con::setVariableInt("$I18N::tcMod", static_cast<std::int32_t>(table->getId()));

    Con::setVariableInt("$tcStringId", 2);
    Con::setVariable("$tcLabelVar", "from the variable");
    GuiTextCtrl* both =
        label("tcBoth", "langTableMod = \"tcMod\"; textID = \"$tcStringId\"; variable = \"$tcLabelVar\";");
    // With both a text id and a variable set, the variable wins, although id 2 would give "two".
    EXPECT_STREQ(both->getText(), "from the variable");

    GuiTextCtrl* control = label("tcLocal", "langTableMod = \"tcMod\"; text = \"plain\";");
    Con::evaluateText("tcLocal.setTextID(\"$tcUnset\");");
    EXPECT_STREQ(control->getText(), "plain");
    // Comparing with nullptr passes only for a null pointer, so the refused id was not stored, not
    // even as an empty string.
    EXPECT_STREQ(control->getTextID().c_str(), nullptr);
    Con::setVariableInt("$tcThree", 3);
    Con::evaluateText("tcLocal.setTextID(\"$tcThree\");");
    EXPECT_STREQ(control->getText(), "three");
    EXPECT_STREQ(control->getTextID().c_str(), "$tcThree");
    Con::setVariableInt("$tcMinus", -1);
    control->setTextID("$tcMinus");
    // A negative id is refused like an unset one, and the id set before it stays.
    EXPECT_STREQ(control->getTextID().c_str(), "$tcThree");
}

TEST_F(GuiTextCtrlTest, AutoSizeFollowsTheFontAndText)
{
    Con::evaluateText("new GuiControlProfile(TcSizedProfile : GuiDefaultProfile) { fontSize = 14; "
                      "autoSizeWidth = true; autoSizeHeight = true; };");
    // The small minExtent lets the width follow the text down; an empty text has no advance and
    // stops at that minimum of 3.
    GuiTextCtrl* control = label("tcSized", "profile = TcSizedProfile; minExtent = \"3 2\"; text = \"abc\";");
    // Three glyphs advance 7 each; the height is the font's and 4.
    EXPECT_EQ(control->getExtent(), Point2I(21, 18));
    control->setText("");
    EXPECT_EQ(control->getExtent(), Point2I(3, 18));
}

TEST_F(GuiTextCtrlTest, AProfileWithoutAFontFailsTheWake)
{
    Con::evaluateText("new GuiControlProfile(TcNoFontProfile) { fontType = \"MissingFace\"; };");
    // The capture has to begin before the control is made, because the message is logged while the
    // control wakes.
    test::LogCapture log;
    auto* control =
        onScreen<GuiTextCtrl>("tcNoFont", "new GuiTextCtrl(tcNoFont) { profile = TcNoFontProfile; };");
    EXPECT_FALSE(control->isAwake());
    EXPECT_TRUE(log.contains("GuiTextCtrl::onWake() - no valid font in profile 'TcNoFontProfile'"));
}

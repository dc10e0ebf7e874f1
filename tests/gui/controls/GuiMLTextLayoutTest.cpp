/*
 * Checks how marked-up text is laid out into lines and runs, and how these are drawn. The fixture
 * creates one control from script, and its layout helper sets width and text, lays out and writes
 * the runs as a short string that tests compare with tables. Other tests read the lines, runs,
 * styles, links, tags and bitmaps of the control directly after such a layout. Tests that need a
 * picture or drawing create a recording device first, which the fixture's destructor destroys.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/core/guiTestFont.h"
#include "support/gfxRecordingDevice.h"
#include "support/headlessAdapters.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// The test font: glyphs 6 wide advancing 7, spaces advancing 4, height
// and baseline 16.
class GuiMLTextLayoutTest : public ::testing::Test
{
protected:
    test::HeadlessAdapters mAdapters;
    test::GuiTestFontScope mFonts;

    GuiMLTextLayoutTest()
    {
        Con::initScriptEngine();
        Sim::init();
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { fontType = \"GuiTest\"; fontSize = 16; };"
            "new GuiControlProfile(GuiTooltipProfile);"
            "new GuiMLTextCtrl(mlLayout) { extent = \"300 10\"; lineSpacing = 0; };");
        mCtrl = dynamic_cast<GuiMLTextCtrl*>(Sim::lookupObject("mlLayout"));
    }
    ~GuiMLTextLayoutTest() override
    {
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::setVariable("$pref::GUI::disableFontCache", "");
        GFont::refreshPreferences();
        Con::shutdownScriptEngine();
    }

    /// "x:text" per run, runs joined by ' ', lines by '|'; a clipped run
    /// ends in "...".
    std::string layout(const std::string& text, std::int32_t width = 300)
    {
        // The layout replaces the height with that of the text, so each call sets the extent again
        // and starts from the same state. The explicit reflow makes the lines match the new text
        // before they are read.
        mCtrl->setExtent(Point2I(width, 10));
        mCtrl->setText(text.c_str());
        mCtrl->reflow();
        std::string out;
        // Runs hold no text of their own but an index and a length into this string, which still
        // contains the tags.
        const std::u16string& wide = mCtrl->getWideText();
        for (const auto& line : mCtrl->getLines())
        {
            // Comparing addresses finds the first element, so the loops must take their elements
            // by reference; a copy would never match.
            if (&line != &mCtrl->getLines().front())
                out += '|';
            for (const auto& run : line.runs)
            {
                if (&run != &line.runs.front())
                    out += ' ';
                out += std::to_string(run.x) + ':';
                for (std::uint32_t i = 0; i < run.length; ++i)
                    out += static_cast<char>(wide[run.textIndex + i]);
                if (run.clipped)
                    out += "...";
            }
        }
        return out;
    }

    GuiMLTextCtrl* mCtrl = nullptr;
};

// A run of n letters is 7 (n - 1) + 6 pixels wide. At width 30 four letters take 27 and five would
// take 34, so the line breaks after four. A right margin of 50 holds seven letters, 48 pixels, but
// not eight, 55. In "ab cdef" the break falls at the space, which stays with the first line.
TEST_F(GuiMLTextLayoutTest, TagsAndBreaksPlaceRuns)
{
    ASSERT_NE(mCtrl, nullptr);
    // A tag with a value out of range stays visible as text: font size 64 is taken, 0 and 65 are
    // not. Tab stops place B at 100 and C at 200; with no stop left, D follows C directly at 200 +
    // 6. Clipped text gives up letters for the dots, and the text after it starts at the full clip
    // width of 50.
    const struct
    {
        const char* text;
        std::int32_t width;
        const char* runs;
    } cases[] = {
        {"a<b", 300, "0:a 6:<b"},
        {"<color:FF00>x", 300, "0:<color:FF00>x"},
        {"<font:Arial:0>", 300, "0:<font:Arial:0>"},
        {"<font:Arial:65>", 300, "0:<font:Arial:65>"},
        {"<font:Arial:64>x", 300, "0:x"},
        {"<spop>x", 300, "0:x"},
        {"<a:help:intro>t</a>", 300, "0:t"},
        {"<tab:100,200>A\tB\tC\tD\tE", 300, "0:A 100:B 200:C 206:D 212:E"},
        {"<tab:10,,20>", 300, "0:20>"},
        {"<clip:50>abcdefghijkl</clip>more", 300, "0:abcd... 50:more"},
        {"<clip:50>abcdefghijkl", 300, "0:abcd..."},
        {"abcdefghij", 30, "0:abcd|0:efgh|0:ij"},
        {"ab cdef", 30, "0:ab |0:cdef"},
        {"<rmargin:50>abcdefghij", 300, "0:abcdefg|0:hij"},
        {"<lmargin:100>ab", 300, "100:ab"},
        {"<lmargin%:50>ab", 300, "150:ab"},
        {"<lmargin%:99999999>ab<lmargin:-1>cd", 300, "||"},
        // A negative share is a margin past the width: the last column.
        {"<lmargin%:-10>ab", 300, "|"},
        {"<rmargin%:10>abcdefghij", 300, "0:abcd|0:efgh|0:ij"},
        {"<just:right>ab", 300, "287:ab"},
        {"<just:center>ab", 300, "143:ab"},
        {"a\nb", 300, "0:a|0:b"},
        {"a\n", 300, "0:a|"},
        {"a<br>b", 300, "0:a|0:b"},
        {"", 300, ""},
        {"<bitmap:/etc/passwd>x<bitmap:../../x>y", 300, "0:x 6:y"},
        {"<unknown>", 300, "0:<unknown>"},
        // A space ending a run keeps the next run, in another colour, one
        // space further on; at a line's end it counts for no justification.
        {"also trains: <color:00FF00>Sword", 300, "0:also trains:  85:Sword"},
        {"Gives: <color:00FF00>+10", 300, "0:Gives:  46:+10"},
        {"<just:right>ab <color:FF0000>cd", 300, "269:ab  287:cd"},
        {"<just:right>ab <color:FF0000>cd ", 300, "268:ab  286:cd "},
        {"<just:center>ab <color:FF0000>cd", 300, "134:ab  152:cd"},
        // The word after the space no longer fits beside it.
        {"ab <color:FF0000>cd ef", 30, "0:ab |0:cd |0:ef"},
    };
    // Justified lines are moved by the space left over: "ab" is 13 wide, so right is 300 - 13 =
    // 287 and centre is half of that, rounded down to 143. In "also trains: " eleven letters and
    // two spaces make 11 * 7 + 2 * 4 = 85, the start of the next run. "ab cd" takes 18 + 13 = 31
    // and starts at 269; a space at the end makes d count with its full advance, hence 268.
    for (const auto& c : cases)
        EXPECT_EQ(layout(c.text, c.width), c.runs) << c.text;
}

TEST_F(GuiMLTextLayoutTest, TagsStayTextWhenNotProcessed)
{
    ASSERT_NE(mCtrl, nullptr);
    Con::evaluateText("mlLayout.processTags = false;");
    EXPECT_EQ(layout("<b>x"), "0:<b>x");
}

TEST_F(GuiMLTextLayoutTest, AppendingWaitsForTheNextChangeUnlessReformatted)
{
    ASSERT_NE(mCtrl, nullptr);
    layout("ab");
    // The layout changed the height, which asks for one more.
    mCtrl->reflow();
    // Without the reformat flag the text grows but the control stays clean, so the old lines
    // remain in use.
    mCtrl->addText("cd", false);
    EXPECT_FALSE(mCtrl->isDirty());
    mCtrl->addText("ef", true);
    EXPECT_TRUE(mCtrl->isDirty());
    mCtrl->reflow();
    // The one layout picks up both additions, and as no tag lies between them all six letters form
    // a single run.
    EXPECT_EQ(mCtrl->getLines().at(0).runs.at(0).length, 6u);
}

TEST_F(GuiMLTextLayoutTest, EmptyTextIsOneLineAsHighAsTheFont)
{
    ASSERT_NE(mCtrl, nullptr);
    layout("");
    ASSERT_EQ(mCtrl->getLines().size(), 1u);
    // A line without runs still takes the height of the font, so the control does not shrink to
    // nothing.
    EXPECT_EQ(mCtrl->getLines()[0].height, 16);
    EXPECT_EQ(mCtrl->getExtent().y, 16);
}

TEST_F(GuiMLTextLayoutTest, EachRunKeepsTheColourItWasMadeWith)
{
    ASSERT_NE(mCtrl, nullptr);
    // Each colour tag starts a new run. Six digits give an opaque colour; eight also set the
    // alpha, where 80 is 128.
    layout("<color:FF0000>red<color:00FF00>green<color:FF000080>x<color:zz0000>y");
    const auto& runs = mCtrl->getLines().at(0).runs;
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].style->color, ColorI(255, 0, 0, 255));
    EXPECT_EQ(runs[1].style->color, ColorI(0, 255, 0, 255));
    EXPECT_EQ(runs[2].style->color, ColorI(255, 0, 0, 128));
    // Letters count 10 to 35, so 'zz' is (16 * 35 + 35) mod 256.
    EXPECT_EQ(runs[3].style->color.red, (16 * 35 + 35) % 256);
}

TEST_F(GuiMLTextLayoutTest, BoldTagsSwitchToTheBoldFaceAndBack)
{
    ASSERT_NE(mCtrl, nullptr);
    // The second closing tag has no opening one to match and leaves the plain face in place. It
    // still ends the run, which is why y and z are two runs of the same face.
    layout("<b>x</b>y</b>z");
    const auto& runs = mCtrl->getLines().at(0).runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].style->font->face, "GuiTest bold");
    EXPECT_EQ(runs[1].style->font->face, "GuiTest");
    EXPECT_EQ(runs[2].style->font->face, "GuiTest");
}

TEST_F(GuiMLTextLayoutTest, LinkTargetsKeepTheirColons)
{
    ASSERT_NE(mCtrl, nullptr);
    layout("<a:help:intro>t</a>u<a:gamelink 4>v");
    const auto& runs = mCtrl->getLines().at(0).runs;
    ASSERT_EQ(runs.size(), 3u);
    ASSERT_NE(runs[0].link, nullptr);
    const std::u16string& text = mCtrl->getWideText();
    // The link points into the text behind "a:", and only that first colon separates; the one in
    // "help:intro" belongs to the target.
    EXPECT_EQ(text.substr(runs[0].link->textIndex, runs[0].link->length), u"help:intro");
    EXPECT_FALSE(runs[0].link->gameLink);
    EXPECT_EQ(runs[1].link, nullptr);
    ASSERT_NE(runs[2].link, nullptr);
    EXPECT_TRUE(runs[2].link->gameLink);
}

TEST_F(GuiMLTextLayoutTest, DuplicateLineTagsWarnOnceAndKeepTheFirst)
{
    ASSERT_NE(mCtrl, nullptr);
    test::LogCapture log;
    // The second tag would lie at y 16. The first one at 0 must win, or scrolling to the tag would
    // end up on another line.
    layout("<tag:4>a\nb<tag:4>c");
    // The warnings are counted, since a search for the text alone would not notice a second one.
    std::size_t warnings = 0;
    for (const auto& line : log.lines())
        warnings += line.text == "GuiMLTextCtrl - can't add duplicate line tags!";
    EXPECT_EQ(warnings, 1u);
    ASSERT_EQ(mCtrl->getScrollTags().size(), 1u);
    EXPECT_EQ(mCtrl->getScrollTags()[0].y, 0);
}

TEST_F(GuiMLTextLayoutTest, HostileTextsFinish)
{
    ASSERT_NE(mCtrl, nullptr);
    // A name of 5000 characters is still read as one tag: none of it shows up as text.
    const std::string longName = "<bitmap:" + std::string(5000, 'n') + ">x";
    EXPECT_EQ(layout(longName), "0:x");
    // Broken UTF-8, a tag cut by a stray byte and breaks with no bitmap to pass. What counts is
    // that the layout returns and leaves at least one line.
    layout("\xff\xfe<b\xc3>\xe2\x82<sbreak><sbreak>");
    EXPECT_GE(mCtrl->getLines().size(), 1u);
    // At width 0 no glyph fits. The layout must still move on through the text, or it would never
    // end.
    mCtrl->setExtent(Point2I(0, 10));
    mCtrl->setText("abc<bitmap:x>def\tg");
    mCtrl->reflow();
    EXPECT_GE(mCtrl->getLines().size(), 1u);
}

TEST_F(GuiMLTextLayoutTest, TextFlowsBesideFloatingBitmaps)
{
    ASSERT_NE(mCtrl, nullptr);
    // The device has to exist before a bitmap tag is laid out. It is not deleted here: the
    // fixture's destructor calls destroyDevice.
    new test::GFXRecordingDevice;
    test::MountedFolder folder("mllayout");
    // The size matters for the table below: 40 wide leaves 60 of 100 pixels for text, and 20 high
    // reaches into a second line of 16.
    GBitmap bitmap(40, 20, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(9, 9, 9, 255));
    MemStream stream(1 << 16);
    ASSERT_TRUE(bitmap.writeBitmap("png", stream));
    folder.write("pic.png",
                 std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));

    // Beside the bitmap eight letters fit, 55 pixels, and nine would need 62. The second line
    // starts at y 16, still above the bitmap's end at 20, so it is indented too. On the right the
    // bitmap starts at 100 - 40 = 60 and the text ends there: 60 - 13 = 47. A column of 30 is too
    // narrow for the bitmap, which is left out; -1 marks that case.
    const struct
    {
        const char* text;
        const char* runs;
        std::int32_t bitmapX, bitmapY;
    } cases[] = {
        {"<bitmap:pic.png>abcdefghijklmnop", "40:abcdefgh|40:ijklmnop", 0, 0},
        {"<bitmap:pic.png>ab<sbreak>cd", "40:ab||0:cd", 0, 0},
        {"ab\n<bitmapk:pic.png>cd", "0:ab|40:cd", 0, 16},
        {"<just:right><bitmap:pic.png>ab", "47:ab", 60, 0},
        {"<rmargin:30><bitmap:pic.png>ab", "0:ab", -1, -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(layout(c.text, 100), c.runs) << c.text;
        if (c.bitmapX < 0)
        {
            EXPECT_TRUE(mCtrl->getBitmaps().empty()) << c.text;
            continue;
        }
        ASSERT_EQ(mCtrl->getBitmaps().size(), 1u) << c.text;
        EXPECT_EQ(mCtrl->getBitmaps()[0].x, c.bitmapX) << c.text;
        EXPECT_EQ(mCtrl->getBitmaps()[0].y, c.bitmapY) << c.text;
        // The bitmap can reach below the last line of text, so the lowest point of the layout has
        // to include it.
        EXPECT_GE(mCtrl->getMaxY(), c.bitmapY + 20) << c.text;
    }
    mCtrl->releaseResources();
}

TEST_F(GuiMLTextLayoutTest, DrawsTheSelectionAndTheLinkInTheirColours)
{
    ASSERT_NE(mCtrl, nullptr);
    auto* device = new test::GFXRecordingDevice;
    Con::evaluateText("GuiDefaultProfile.fontColorHL = \"1 2 3 255\";"
                      "GuiDefaultProfile.fontColorLink = \"200 0 10 255\";");
    layout("ab<a:x>link</a>cd");
    // The inclusive range 0 to 1 covers "ab" and stops before the link, so both colours must
    // appear in one drawing.
    mCtrl->setSelectionStart(0);
    mCtrl->setSelectionEnd(1);
    mCtrl->setSelectionActive(true);
    mCtrl->onRender(Point2I(0, 0), RectI(0, 0, 300, 100));
    // Vertex colours are in the device's byte order: compare as sets.
    const auto drawnIn = [device](std::uint8_t a, std::uint8_t b, std::uint8_t c) {
        for (const auto& draw : device->draws)
            for (const auto& vertex : draw.vertices)
            {
                // A multiset ignores the order of the channels but keeps equal values, so 200, 0,
                // 0 is not mistaken for 200, 0, 10 or 200, 200, 0. The fourth byte is left out.
                std::multiset<std::uint8_t> seen(vertex.color, vertex.color + 3);
                if (seen == std::multiset<std::uint8_t>{a, b, c})
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(drawnIn(1, 2, 3));
    EXPECT_TRUE(drawnIn(200, 0, 10));
}

TEST_F(GuiMLTextLayoutTest, ScriptSelectionAndAlphaStayDrawable)
{
    ASSERT_NE(mCtrl, nullptr);
    auto* device = new test::GFXRecordingDevice;
    layout("abcdef");
    // Values from script are cut to the range 0 to 1, and one that is not a number becomes 1. Each
    // is followed by a drawing, so a stored value that upsets the renderer shows up here.
    const struct
    {
        const char* alpha;
        float stored;
    } alphas[] = {{"0.5", 0.5f}, {"5", 1.0f}, {"-2", 0.0f}, {"nan", 1.0f}};
    for (const auto& c : alphas)
    {
        Con::evaluateFormatted("mlLayout.setAlpha(\"%s\");", c.alpha);
        EXPECT_FLOAT_EQ(mCtrl->getAlpha(), c.stored) << c.alpha;
        mCtrl->onRender(Point2I(0, 0), RectI(0, 0, 300, 100));
    }
    // An end given before the start selects the characters between them.
    Con::evaluateText("mlLayout.setSelectionStart(4); mlLayout.setSelectionEnd(1);"
                      "mlLayout.setSelectionActive(true);");
    // The ends are stored in rising order: 4 and then 1 give 1 to 4.
    EXPECT_EQ(mCtrl->getSelectionStart(), 1);
    EXPECT_EQ(mCtrl->getSelectionEnd(), 4);
    mCtrl->onRender(Point2I(0, 0), RectI(0, 0, 300, 100));
    EXPECT_FALSE(device->draws.empty());
}

// Uses no fixture, since the function is static and needs neither script engine nor control.
TEST(GuiMLTextCtrl, StripControlCharsOfTheDocumentedExample)
{
    EXPECT_EQ(
        GuiMLTextCtrl::stripControlChars("<font:Arial:24>How Now <color:c43c12>Brown <color:000000>Cow"),
        "How Now Brown Cow");
}
} // namespace

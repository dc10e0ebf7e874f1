/*
 * Checks how GUI text is placed, shortened and drawn as tooltips, and when a profile's font is
 * loaded, by reading back what a recording device was asked to draw. Most tests share a fixture
 * that starts the script engine, creates the device and the two profiles the controls need, and
 * puts a canvas on top. A test builds a control from a script block, calls its drawing methods and
 * compares the lines from drawn(), which holds only what came since the previous call. The
 * expected numbers rest on the test font, whose glyphs advance 7 pixels.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxInit.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiTestFont.h"
#include "support/gfxDrawText.h"
#include "support/gfxRecordingDevice.h"
#include "support/headlessAdapters.h"
#include "support/logCapture.h"

namespace
{
// A canvas whose window is a 1024 x 768 screen.
class ScreenCanvas : public GuiCanvas
{
public:
    // Fixes the screen size without a window. The tooltip test depends on it: a hover point at y
    // 740 has to be too low for a 36 pixel box under it.
    Point2I getWindowClientExtent() const override { return Point2I(1024, 768); }
};

class GuiControlTextTest : public ::testing::Test
{
protected:
    // Constructed first: a canvas finds only the null adapter and opens no window.
    test::HeadlessAdapters mAdapters;

    // The order matters. Scripts need the engine and Sim, the font preference has to be set before
    // refreshPreferences reads it, and the device and both profiles have to exist before the
    // canvas that uses them. mFonts is a member, so the test font is already there when this body
    // runs.
    GuiControlTextTest()
    {
        Con::initScriptEngine();
        Sim::init();
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        // The canvas draws on this device; destroyDevice deletes it.
        mDevice = new test::GFXRecordingDevice;
        // The colours differ in every digit, so a drawn line shows which field it came from. The
        // first profile sets fontColors[0], which a colour code selects; the second sets the fill,
        // border and text colours of tooltips.
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { fontType = \"GuiTest\"; fontSize = 16; "
            "justify = \"Bottom\"; fontColors[0] = \"1 2 3\"; };"
            "new GuiControlProfile(GuiTooltipProfile) { fontType = \"GuiTest\"; fontSize = 16; "
            "fillColor = \"10 20 30\"; borderColor = \"40 50 60\"; fontColor = \"70 80 90\"; };");
        mCanvas = new ScreenCanvas;
        EXPECT_TRUE(mCanvas->addToSim("Canvas"));
    }
    // Objects go first, while the device they draw with still exists. The preference is emptied
    // and read again so that the setting does not leak into later tests, and this has to happen
    // before the script engine holding the variable ends.
    ~GuiControlTextTest() override
    {
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::setVariable("$pref::GUI::disableFontCache", "");
        GFont::refreshPreferences();
        Con::shutdownScriptEngine();
    }

    /// A control on the canvas, awake, built from a script block.
    GuiControl* awakeControl(const char* name, const char* block)
    {
        // The block is pasted between the braces, so it has to be complete field assignments, each
        // with its semicolon. The control is then found by its name, which therefore has to be
        // unique among the live objects.
        Con::evaluateText((std::string("new GuiControl(") + name + ") {" + block + "};").c_str());
        auto* control = dynamic_cast<GuiControl*>(Sim::lookupObject(name));
        mCanvas->addObject(control);
        return control;
    }

    // Returns the draws since the last call, one per line, and moves mSeen past them. Calling it
    // twice in a row gives an empty second result.
    std::string drawn()
    {
        std::string text = test::drawsText(*mDevice, mSeen);
        mSeen = mDevice->draws.size();
        return text;
    }

    test::GuiTestFontScope mFonts;
    // Not owned here: it dangles once the destructor has called destroyDevice.
    test::GFXRecordingDevice* mDevice = nullptr;
    GuiCanvas* mCanvas = nullptr;
    // Index of the first recorded draw that drawn() has not yet reported.
    std::size_t mSeen = 0;
};
} // namespace

TEST_F(GuiControlTextTest, JustifiedTextStartsWhereTheProfileSays)
{
    GuiControl* control = awakeControl("txLabel", "extent = \"100 30\";");
    ASSERT_FALSE(control->getControlProfile()->mFont.isNull());
    EXPECT_EQ(control->getControlProfile()->mFont->getHeight(), 16u);
    // Text without a colour code is drawn in the device's modulation colour, so 5,6,7 is expected
    // below and not a profile colour.
    mDevice->getDrawHelper()->setModulationColor(ColorI(5, 6, 7, 255));
    // "Bottom" is six glyphs, 41 pixels measured tightly: centred, 13 down.
    control->drawJustifiedText(Point2I(0, 0), Point2I(100, 30), "Bottom");
    // An explicit justification overrides the horizontal part only; the text still sits 13 down
    // from the given offset, at 20 + 13 = 33. Right justified text starts at 100 - 41 = 59, and
    // centred text at 59 / 2, cut to 29.
    control->drawJustifiedText(Point2I(10, 20), Point2I(100, 30), "Bottom", GuiControlProfile::LeftJustify);
    control->drawJustifiedText(Point2I(0, 0), Point2I(100, 30), u"Bottom", GuiControlProfile::RightJustify);
    // Null text draws nothing, which is why four calls leave three lines.
    control->drawJustifiedText(Point2I(0, 0), Point2I(100, 30), static_cast<const char16_t*>(nullptr),
                               GuiControlProfile::RightJustify);
    EXPECT_EQ(drawn(), "text 6 at 29,13 5,6,7\ntext 6 at 10,33 5,6,7\ntext 6 at 59,13 5,6,7\n");

    // A colour code picks from the profile's colours.
    control->drawJustifiedText(Point2I(0, 0), Point2I(100, 30), "\x01Hi", GuiControlProfile::LeftJustify);
    // The code byte selects fontColors[0] and is not drawn itself, so two glyphs remain.
    EXPECT_EQ(drawn(), "text 2 at 0,13 1,2,3\n");
}

TEST_F(GuiControlTextTest, TruncationMeasuresInTheProfileFont)
{
    GuiControl* control = awakeControl("txShort", "extent = \"40 20\";");
    // n glyphs measure 7n - 1 pixels tightly: "ab..." is the longest under 40.
    String text("abcdefghij");
    // The string is shortened in place and the width of what is left is returned: five glyphs give
    // 7 * 5 - 1 = 34, while six would give 41.
    EXPECT_EQ(control->truncateTextToWidth(text, 40), 34);
    EXPECT_STREQ(text.c_str(), "ab...");
    String fits("abc");
    // Three glyphs measure 7 * 3 - 1 = 20, so the text fits and stays as it was.
    EXPECT_EQ(control->truncateTextToWidth(fits, 40), 20);
    EXPECT_STREQ(fits.c_str(), "abc");
}

// Needs no fixture because tooltipBox works from its arguments alone. The box adds 8 pixels to the
// text width and 4 to its height, and normally starts 20 pixels below the hover point: 42 by 32 at
// (100, 100) becomes 50 by 36 at (100, 120).
TEST(GuiTooltipPlacement, TheBoxStaysOnTheScreen)
{
    const Point2I screen(1024, 768);
    const struct
    {
        // The middle case would end at 740 + 20 + 36 = 796, past 768, so it flips above the point.
        // The last would end at 1000 + 58 = 1058, so its left side moves to 1024 - 5 - 58 = 961.
        Point2I hover;
        std::int32_t maxWidth, textHeight;
        RectI expected;
    } cases[] = {
        {{100, 100}, 42, 32, RectI(100, 120, 50, 36)},
        // Too low: above the hover point, 740 - 32 - 9.
        {{100, 740}, 42, 32, RectI(100, 699, 50, 36)},
        // Too far right: the right side ends 5 pixels before the edge.
        {{1000, 100}, 50, 16, RectI(961, 120, 58, 20)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GuiControl::tooltipBox(c.hover, c.maxWidth, c.textHeight, screen), c.expected)
            << c.hover.x << "," << c.hover.y;
}

TEST_F(GuiControlTextTest, TheDefaultTooltipDrawsItsBoxAndLines)
{
    GuiControl* control = awakeControl("txTipped", "tooltip = \"first\\nsecond\";");
    const RectI clip = mDevice->getClipRect();
    // Goes through the delegate and not the method, which shows that a control starts with the
    // default tooltip attached to it.
    EXPECT_TRUE(control->mRenderTooltipDelegate(Point2I(100, 740), Point2I(0, 0), nullptr));
    // Two 16-pixel lines, "second" 42 pixels wide, above the hover point.
    EXPECT_EQ(drawn(), "fill 100,699-149,734 10,20,30\noutline 100,699-149,734 40,50,60\n"
                       "text 5 at 104,701 70,80,90\ntext 6 at 104,717 70,80,90\n");
    // Drawing a tooltip must leave the clip rectangle as it found it, or later controls would be
    // cut to the wrong area.
    EXPECT_EQ(mDevice->getClipRect(), clip);

    // A text argument replaces the tooltip; without either nothing is drawn.
    EXPECT_TRUE(control->renderTooltip(Point2I(10, 10), Point2I(0, 0), "x"));
    // One glyph advances 7 pixels, so the box is 7 + 8 = 15 wide and runs from 10 to 24.
    EXPECT_EQ(drawn(), "fill 10,30-24,49 10,20,30\noutline 10,30-24,49 40,50,60\ntext 1 at 14,32 70,80,90\n");
    GuiControl* plain = awakeControl("txPlain", "");
    EXPECT_FALSE(plain->renderTooltip(Point2I(10, 10), Point2I(0, 0), nullptr));
    EXPECT_FALSE(plain->renderTooltip(Point2I(10, 10), Point2I(0, 0), ""));
    mCanvas->removeObject(control);
    // Off the canvas the control is asleep, and even explicit text is refused.
    EXPECT_FALSE(control->renderTooltip(Point2I(10, 10), Point2I(0, 0), "asleep"));
    control->deleteObject();
    // Covers the three refused calls together.
    EXPECT_EQ(drawn(), "");
}

TEST_F(GuiControlTextTest, FontsComeWithTheFirstLoadAndFollowTheirFields)
{
    test::LogCapture log;
    // Sizes are strings because they are pasted into the script and also looked for in the error
    // message. Since the message holds the size, an error logged in an earlier round cannot
    // satisfy a later one.
    const struct
    {
        const char* size;
        bool loads;
    } cases[] = {{"0", false}, {"-5", false}, {"100000", false}, {"12", true}};
    for (const auto& c : cases)
    {
        Con::evaluateText(
            (std::string("new GuiControlProfile(TxSized) { fontType = \"GuiTest\"; fontSize = ") + c.size + "; };")
                .c_str());
        auto* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("TxSized"));
        ASSERT_NE(profile, nullptr);
        // Creating the profile loads no font; the first incLoadCount does.
        EXPECT_TRUE(profile->mFont.isNull());
        profile->incLoadCount();
        EXPECT_EQ(!profile->mFont.isNull(), c.loads) << c.size;
        EXPECT_EQ(log.contains(ConsoleLogEntry::Error,
                               std::string("GuiControlProfile::loadFont - Failed to load/create profile font "
                                           "(GuiTest/") +
                                   c.size + ")"),
                  !c.loads)
            << c.size;
        // Without a font the width is 0. With one it counts full advances, 2 * 7 = 14, and not the
        // tight 13 used for truncation.
        EXPECT_EQ(profile->getStringWidth("ab"), c.loads ? 14 : 0);
        EXPECT_EQ(std::string(Con::evaluateText("return TxSized.getStringWidth(\"abc\");").getText()),
                  c.loads ? "21" : "0");
        profile->decLoadCount();
        // Frees the name TxSized, so that the next round's lookup finds its own profile.
        profile->deleteObject();
    }

    // A face the platform cannot make falls back to another face, or to none.
    Con::evaluateText("new GuiControlProfile(TxUnknown) { fontType = \"MissingFace\"; fontSize = 12; };");
    auto* unknown = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("TxUnknown"));
    unknown->incLoadCount();
    EXPECT_TRUE(unknown->mFont.isNull() || unknown->mFont->getHeight() == 12u);
    EXPECT_EQ(unknown->getStringWidth(nullptr), 0);
    unknown->decLoadCount();

    // A loaded profile takes a new size at once; an unloaded one keeps its font.
    Con::evaluateText("new GuiControlProfile(TxLive) { fontType = \"GuiTest\"; fontSize = 14; };");
    auto* live = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("TxLive"));
    live->incLoadCount();
    Con::evaluateText("TxLive.fontSize = 20;");
    ASSERT_FALSE(live->mFont.isNull());
    EXPECT_EQ(live->mFont->getHeight(), 20u);
    live->decLoadCount();
    Con::evaluateText("TxLive.fontSize = 30;");
    // The field now says 30, but with a load count of zero the old font of height 20 stays.
    EXPECT_EQ(live->mFont->getHeight(), 20u);
    log.clear();
    live->incLoadCount();
    Con::evaluateText("TxLive.fontSize = -1;");
    // A size that cannot be loaded drops the previous font and does not keep it as a fallback.
    EXPECT_TRUE(live->mFont.isNull());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Failed to load/create profile font (GuiTest/-1)"));
    live->decLoadCount();
}

// Compares two overloads: one takes the font itself, the other measures through a callback. For
// the same text and width both must leave the same string and return the same width.
TEST_F(GuiControlTextTest, FontTruncationMatchesTheOneByOneShortening)
{
    GuiControl* control = awakeControl("txSame", "");
    GFont& font = *control->getControlProfile()->mFont.getPointer();
    const GuiControl::TextMeasure measure = [&font](const char* text, std::uint32_t bytes)
    { return static_cast<std::int32_t>(font.measureTextTight(text, bytes)); };
    // Includes empty text, multi-byte UTF-8 and incomplete sequences, where cutting by bytes and
    // cutting by characters could differ.
    const char* texts[] = {"",
                           "a",
                           "short",
                           "a text with spaces in it",
                           "tab\tinside",
                           "\xc3\xa9t\xc3\xa9 20\xe2\x82\xac na\xc3\xafve",
                           "broken \xc3 and \x80 bytes \xe2\x82",
                           "\x01colour\x02codes"};
    for (const char* sample : texts)
    {
        // Runs from -1 through 2 and 5 up to 179, so it includes widths with no room for any text.
        for (std::int32_t width = -1; width <= 180; width += 3)
        {
            // Fresh copies each time, because truncation changes the string it is given.
            String fast(sample);
            String slow(sample);
            const std::int32_t fastWidth = GuiControl::truncateTextToWidth(fast, width, font);
            const std::int32_t slowWidth = GuiControl::truncateTextToWidth(slow, width, measure);
            EXPECT_EQ(fastWidth, slowWidth) << sample << " in " << width;
            EXPECT_STREQ(fast.c_str(), slow.c_str()) << sample << " in " << width;
        }
    }
}

/*
 * Checks the static function that strips markup tags and control characters from a text, directly
 * and through its exported UTF-16 form. Tables pair an input with its expected output, and the
 * exported form is called with the engine flag off and on.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/engine/engineAPI.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

TEST(GuiMLTextCtrl, StripControlCharsRemovesStyleLayoutAndLinkTags)
{
    struct Case
    {
        const char* text;
        const char* stripped;
    };
    // A tag goes only if its whole form is right: a colour needs exactly six digits, so three or
    // eight leave it as text, and a font needs a size. Case does not matter. Tabs, line breaks and
    // other control characters go without a space in their place, so "a\tb" becomes "ab".
    const Case cases[] = {
        {"<font:Arial:24>How Now <color:c43c12>Brown <color:000000>Cow", "How Now Brown Cow"},
        {"", ""},
        {"a\tb\nc\x01", "abc"},
        {"<SPUSH>x<spop><sbreak><just:left>y<just:CENTER><just:right>", "xy"},
        {"<a:gamelink_1>go</a> <bitmap:icons/x> <tag:4><div:2><clip:10>c</clip>", "go  c"},
        {"<lmargin%:10><lmargin:5><rmargin%:90><rmargin:50><tab:10,20,30>t", "t"},
        // Tags the stripping leaves alone, and tags that are not well formed.
        {"<br><b>b</b><i>i</i>", "<br><b>b</b><i>i</i>"},
        {"<color:c43c12ff>x", "<color:c43c12ff>x"},
        {"<color:abc>x", "<color:abc>x"},
        {"<bitmapk:x>y", "<bitmapk:x>y"},
        {"<a:http://x>y", "<a:http://x>y"},
        {"<font:Arial>x", "<font:Arial>x"},
        {"<tab:10,,20>x", "<tab:10,,20>x"},
        {"<tag:>x", "<tag:>x"},
        {"<spush", "<spush"},
        {"1 < 2", "1 < 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuiMLTextCtrl::stripControlChars(c.text), c.stripped) << c.text;
    EXPECT_EQ(GuiMLTextCtrl::stripControlChars(nullptr), "");
}

TEST(GuiMLTextCtrl, StripControlCharsKeepsAtMost63BytesOfWholeCharacters)
{
    EXPECT_EQ(GuiMLTextCtrl::stripControlChars(std::string(100, 'x').c_str()), std::string(63, 'x'));
    // 62 letters and a two-byte letter: the letter would not fit whole.
    const std::string text = std::string(62, 'x') + "\xc3\xa9" + "y";
    EXPECT_EQ(GuiMLTextCtrl::stripControlChars(text.c_str()), std::string(62, 'x'));
    // The limit counts the bytes that are kept, not those read: the tags around the 63 letters
    // take nothing from it.
    const std::string tagged = "<spush>" + std::string(63, 'z') + "<spop>";
    EXPECT_EQ(GuiMLTextCtrl::stripControlChars(tagged.c_str()), std::string(63, 'z'));
}

TEST(GuiMLTextCtrl, ExportedStripTakesAndGivesUtf16OnceTheEngineRuns)
{
    const test::FunctionExport<const char16_t*(const char16_t*)> strip("fnStripMLControlChars");
    ASSERT_NE(strip, nullptr);
    // The flag is shared by the whole process, so it is put back at the end for the tests that
    // follow.
    const bool wasInitialized = EngineAPI::isEngineInitialized();
    EngineAPI::setEngineInitialized(false);
    {
        test::LogCapture capture;
        // Before the engine runs, the call gives an empty text and logs the name of the function.
        EXPECT_EQ(test::fromUtf16(strip(u"<spush>x")), "");
        EXPECT_TRUE(capture.contains("EngineAPI: Engine not initialized when calling StripMLControlChars"));
    }
    EngineAPI::setEngineInitialized(true);
    EXPECT_EQ(test::fromUtf16(strip(u"<font:Arial:24>How Now <color:c43c12>Brown \u00e9<color:000000>Cow")),
              "How Now Brown \xc3\xa9"
              "Cow");
    EngineAPI::setEngineInitialized(wasInitialized);
}

/*
 * Checks the CIO helpers: log printing, string splitting, colour loading, file naming, script
 * arrays, the buffered log and font registration. The tests that need scripts build their own
 * engine, set up variables or objects through the console, then call CIO and compare its result.
 * Printed output is read back through a LogCapture, which has to exist before the call it
 * observes. The fatal assertion test swaps in a responder that records into two shared vectors, so
 * it empties them first.
 */
#include "krn_common/gameIO.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/randomSystem.h"
#include "platform/platformAssert.h"
#include "support/logCapture.h"

namespace
{
// One assertion adds an entry to both vectors, so equal indices belong to the same report.
std::vector<std::string> gAssertTitles;
std::vector<std::string> gAssertMessages;

PlatformAssert::Answer recordAssert(PlatformAssert::Buttons, const char* title, const char* message)
{
    gAssertTitles.emplace_back(title);
    gAssertMessages.emplace_back(message);
    // Ignore lets the run go on after a fatal report, so that CIO::error can return to its caller.
    return PlatformAssert::Answer::Ignore;
}

TEST(CIO, PrintersWrapTheMessageOnce)
{
    test::LogCapture log;
    CIO::warning("%s - wrong index.", "VirtualShapes::getShape");
    // The percent sign arrives as an argument and must come out unchanged; formatting the finished
    // message a second time would read it as a directive.
    CIO::info("%s", "100%");
    CIO::test("%d", 7);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Warning: VirtualShapes::getShape - wrong index."));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal, "Info: 100%"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal, "Test: 7"));

    const std::string longText(5000, 'x');
    CIO::info("%s", longText.c_str());
    // The limit applies to the message without its prefix: of 5000 characters, 4095 are expected
    // after "Info: ".
    EXPECT_TRUE(log.contains("Info: " + longText.substr(0, 4095)));
}

TEST(CIO, ErrorReportsAFatalAssertionAndReturns)
{
    PlatformAssert::create();
    PlatformAssert::setResponder(&recordAssert);
    gAssertTitles.clear();
    gAssertMessages.clear();
    {
        test::LogCapture log;
        CIO::error("%s - bad data.", "CGC::load");
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Error: CGC::load - bad data."));
    }
    // The responder and the assert system are taken down before the checks, because a failing
    // ASSERT leaves the test at once and would skip this.
    PlatformAssert::setResponder(nullptr);
    PlatformAssert::destroy();
    // An ASSERT, since the next lines read element 0, which an empty vector lacks.
    ASSERT_EQ(gAssertTitles.size(), 1u);
    EXPECT_EQ(gAssertTitles[0], "Fatal: (source/krn_common/gameio @ 100)");
    EXPECT_EQ(gAssertMessages[0], "CGC::load - bad data.");
}

TEST(CIO, SplitStringKeepsInnerEmptyPieces)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> pieces;
    };
    // An empty piece survives unless it comes after the last separator: "a,,b," gives three
    // pieces, "," gives one empty piece and "" gives none.
    const Case cases[] = {
        {"a,,b,", {"a", "", "b"}}, {",a", {"", "a"}}, {"", {}}, {"abc", {"abc"}}, {",", {""}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> pieces;
        for (const String& piece : CIO::splitString(c.text, ","))
            pieces.emplace_back(piece.c_str());
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

TEST(CIO, LoadsColoursFromScriptVariables)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    struct Case
    {
        const char* value;
        ColorI colour;
        bool warns;
    };
    // Channels wrap at 256, so 300 becomes 44, and one trailing space is accepted. Two or four
    // numbers, or a doubled space, warn and give opaque black. Text that is no number does not
    // warn: "x" reads as 0 and "2y" as 2.
    const Case cases[] = {
        {"10 20 30", ColorI(10, 20, 30, 255), false}, {"300 20 30 ", ColorI(44, 20, 30, 255), false},
        {"10 20", ColorI(0, 0, 0, 255), true},        {"10 20 30 40", ColorI(0, 0, 0, 255), true},
        {"10  20 30", ColorI(0, 0, 0, 255), true},    {"x 2y 3", ColorI(0, 2, 3, 255), false},
    };
    for (const Case& c : cases)
    {
        Con::setVariable("$gridColourTest", c.value);
        // A new capture for each case keeps one case's warning from satisfying the next.
        test::LogCapture log;
        const ColorI colour = CIO::loadColor3i("gridColourTest");
        EXPECT_EQ(colour, c.colour) << c.value;
        EXPECT_EQ(log.contains(ConsoleLogEntry::Warning, "Warning: CIO::loadColor3i - wrong color format."),
                  c.warns)
            << c.value;
    }
    Con::evaluateText("new ScriptObject(GridColours) { fill = \"1 2 3\"; };");
    EXPECT_EQ(CIO::loadColor3i("GridColours.fill"), ColorI(1, 2, 3, 255));
}

TEST(CIO, MakesValidFileNames)
{
    // A device name is matched in any case but as a whole, so "con" gets the suffix and "CON.x"
    // does not. Forbidden characters turn into one underscore apiece.
    const std::pair<const char*, const char*> cases[] = {
        {"Lpt1", "Lpt1save"},
        {"a:b?c", "a_b_c"},
        {"...", "...save"},
        {"CON.x", "CON.x"},
        {"", ""},
        {"con", "consave"},
        {"clock$", "clock$save"},
        {"a/b\\c*\"<>|", "a_b_c_____"},
    };
    for (const auto& [input, expected] : cases)
    {
        String name(input);
        CIO::makeValidFileName(name);
        EXPECT_STREQ(name.c_str(), expected) << input;
    }
    EXPECT_EQ(CIO::findLastDot("a.b.c") - "a.b.c", 3);
}

TEST(CIO, ScriptArraysAreCountedOnceAndDealtFromADeck)
{
    test::ScriptEngine engine;
    CIO io;
    CRandomSystem random;
    Con::evaluateText(
        "$cioArrA0 = \"zero\"; $cioArrA1 = \"one\"; $cioArrA2 = \"two\"; $cioArrA5 = \"five\";");
    // Counting stops at the first gap: index 3 is unset, so the entry at index 5 is not counted.
    EXPECT_EQ(io.getScriptArraySize("$cioArrA"), 3);
    EXPECT_EQ(io.getScriptArraySize("$cioArrB"), 0);
    Con::evaluateText("$cioArrB0 = \"late\";");
    EXPECT_EQ(io.getScriptArraySize("$cioArrB"), 0) << "the size is cached";

    // The caller's count of 1 decides here, not the cached 0, and the entry is read live. One
    // entry needs no shuffling, so no generator is made for this array.
    EXPECT_STREQ(io.getRandomScriptArrayEntry("$cioArrB", 1).c_str(), "late");
    EXPECT_FALSE(random.hasRNG(String("$cioArrB")));
    std::vector<std::string> dealt;
    for (int i = 0; i < 3; ++i)
        dealt.emplace_back(io.getRandomScriptArrayEntry("$cioArrA", 3).c_str());
    // Three draws from three entries must give each once, in an order left to chance, hence the
    // sort before comparing.
    std::sort(dealt.begin(), dealt.end());
    EXPECT_EQ(dealt, (std::vector<std::string>{"one", "two", "zero"}));
    EXPECT_TRUE(random.hasRNG(String("$cioArrA")));
}

TEST(CIO, BufferedLogScriptFunctions)
{
    test::ScriptEngine engine;
    CIO io;
    test::LogCapture log;
    Con::evaluateText("printBufferedLog(0); clearBufferedLog();");
    EXPECT_TRUE(io.getBufferedLog().empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST(CIO, AddGameFontRegistersFontFiles)
{
    test::ScriptEngine engine;
    // Needs the DejaVu font installed at this path on the machine running the test.
    EXPECT_STREQ(Con::evaluateText("return addGameFont(\"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\");")
                     .getText(),
                 "1");
    EXPECT_STREQ(Con::evaluateText("return addGameFont(\"/nonexistent/font.ttf\");").getText(), "0");
    // A folder of fonts is not a font file.
    EXPECT_STREQ(Con::evaluateText("return addGameFont(\"/usr/share/fonts/truetype/dejavu\");").getText(),
                 "0");
}
} // namespace

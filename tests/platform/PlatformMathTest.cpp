/*
 * Tests which maths extensions are reported as installed and how extension words are turned into
 * flags. The first test overwrites the global processor properties, so a small guard object puts
 * them back when the test ends.
 */
#include <gtest/gtest.h>

#include "platform/platformCPU.h"
#include "platform/platformMath.h"
#include "support/logCapture.h"

namespace
{
std::vector<std::string> texts(const test::LogCapture& log)
{
    std::vector<std::string> out;
    for (const test::LoggedLine& line : log.lines())
        out.push_back(line.text);
    return out;
}

// Takes the properties at construction and restores them in the destructor, so an early exit from
// the test cannot leave invented processor flags behind.
struct SavedProperties
{
    std::uint32_t saved = Processor::info.properties;
    ~SavedProperties() { Processor::info.properties = saved; }
};
} // namespace

TEST(PlatformMath, ReportsOnlyExtensionsTheProcessorHas)
{
    SavedProperties restore;
    struct Case
    {
        std::uint32_t detected;
        std::uint32_t requested;
        std::vector<std::string> extensionLines;
    };
    // A request of 0 means everything detected. Otherwise a line appears only for flags both
    // requested and detected: SSE asked for on a processor with PropC alone adds none.
    const Case cases[] = {
        {PropC, 0, {}},
        {PropC | PropFPU | PropMMX | Prop3DNow | PropSSE, 0,
         {"   Installing FPU extensions", "   Installing MMX extensions", "   Installing 3DNow extensions",
          "   Installing SSE extensions"}},
        {PropC | PropSSE, PropSSE, {"   Installing SSE extensions"}},
        {PropC, PropSSE, {}},
        {PropC | Prop3DNow, Prop3DNow, {}}, // 3DNow is reported only together with MMX
    };
    for (const Case& c : cases)
    {
        Processor::info.properties = c.detected;
        test::LogCapture log;
        installMathFunctions(c.requested);
        // These three lines come first in every case, whatever is detected, and a line with a
        // single space closes the list.
        std::vector<std::string> expected = {"Math Init:", "   Installing Standard C extensions",
                                             "   Installing Assembly extensions"};
        expected.insert(expected.end(), c.extensionLines.begin(), c.extensionLines.end());
        expected.push_back(" ");
        EXPECT_EQ(texts(log), expected) << "detected " << c.detected << " requested " << c.requested;
    }
}

TEST(PlatformMath, ParsesExtensionWordsWithoutCase)
{
    test::LogCapture log;
    const char* sseAndUnknown[] = {"sse", "bogus"};
    // An unknown word is logged and skipped; the words around it still count.
    EXPECT_EQ(Platform::parseMathExtensions(2, sseAndUnknown), PropSSE);
    EXPECT_TRUE(log.contains("Error: MathInit(): ignoring unknown math extension 'bogus'"));

    const char* detectFirst[] = {"DETECT", "MMX"};
    // The word detect gives 0 even with MMX after it, and 0 is the request for everything
    // detected.
    EXPECT_EQ(Platform::parseMathExtensions(2, detectFirst), 0u);
    EXPECT_EQ(Platform::parseMathExtensions(0, nullptr), 0u);

    const char* all[] = {"c", "Fpu", "MMX", "3dnow"};
    EXPECT_EQ(Platform::parseMathExtensions(4, all), PropC | PropFPU | PropMMX | Prop3DNow);
}

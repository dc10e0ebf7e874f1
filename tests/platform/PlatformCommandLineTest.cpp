/*
 * Checks how a command line becomes the argument list of the program, whose first entry is the
 * path of the executable. One route splits a single string at white space, the other takes an argv
 * array that is split already and replaces its first entry.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/platformCommandLine.h"

TEST(PlatformCommandLine, SplitsAtAsciiWhiteSpaceOnly)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> rest;
    };
    // Quotes and backslashes have no special meaning to the splitter, so a quoted "a b" comes out
    // as two tokens that keep their quote marks.
    const Case cases[] = {
        {"", {}},
        {" \t\r\n ", {}},
        {"-project \"a b\"", {"-project", "\"a", "b\""}},
        {"a\\ b", {"a\\", "b"}},
        // 0xA0 is a blank in some code pages; here it is part of the token.
        {"x\xA0y \xC3\xA9t\xC3\xA9", {"x\xA0y", "\xC3\xA9t\xC3\xA9"}},
        {"  one\t\ttwo  ", {"one", "two"}},
    };
    for (const Case& c : cases)
    {
        // The path is present even when the line is empty or blank, so the result always has at
        // least one entry here.
        std::vector<std::string> expected{"/bin/vorlith"};
        expected.insert(expected.end(), c.rest.begin(), c.rest.end());
        EXPECT_EQ(Platform::splitCommandLine("/bin/vorlith", c.line), expected) << c.line;
    }
}

TEST(PlatformCommandLine, CutsTheExecutablePathTo255Bytes)
{
    const std::string ascii(300, 'a');
    EXPECT_EQ(Platform::splitCommandLine(ascii.c_str(), "")[0], std::string(255, 'a'));
    // A two-byte character straddling the limit goes whole.
    const std::string wide = std::string(254, 'a') + "\xC3\xA9";
    // The text is 254 + 2 = 256 bytes. A plain cut at 255 would keep half of the last character,
    // so 254 remain. A null line counts as no arguments.
    EXPECT_EQ(Platform::splitCommandLine(wide.c_str(), nullptr)[0], std::string(254, 'a'));
}

TEST(PlatformCommandLine, TheProgramsArgumentsStartWithTheExecutablesFullPath)
{
    char path[PATH_MAX];
    // readlink does not terminate its result, so one byte is held back for the zero written below.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    ASSERT_GT(length, 0);
    path[length] = '\0';
    // Going through splitCommandLine applies the same 255-byte limit to the expected path, so the
    // test also holds in a deeply nested build folder.
    const std::vector<std::string> expected = Platform::splitCommandLine(path, "");
    ASSERT_EQ(expected.size(), 1u);
    const char* argv[] = {"test_platform", "-project", "a b"};
    // The rest arrives split already and stays as it came.
    EXPECT_EQ(Platform::programArguments(3, argv),
              (std::vector<std::string>{expected[0], "-project", "a b"}));
    EXPECT_EQ(Platform::programArguments(1, argv), expected);
}

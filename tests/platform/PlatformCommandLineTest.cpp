#include <gtest/gtest.h>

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
    EXPECT_EQ(Platform::splitCommandLine(wide.c_str(), nullptr)[0], std::string(254, 'a'));
}

/*
 * Checks two command line helpers: one takes the user folder out of a single argument, the other
 * looks for the project option.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/commandLine.h"

// The option name matches in any case, and the folder comes back with exactly one closing slash. A
// missing or empty value, or a second equals sign, yields an empty text.
TEST(CommandLine, UserPathOption)
{
    struct Case
    {
        const char* argument;
        const char* folder;
    };
    const Case cases[] = {
        {"-user_path=/tmp/u", "/tmp/u/"},
        {"-USER_PATH=/tmp/u/", "/tmp/u/"},
        {"-User_Path=saves", "saves/"},
        {"-user_path", ""},
        {"-user_path=a=b", ""},
        {"-user_path=", ""},
        {"-user_pat=/tmp/u", ""},
        {"main.cs", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CommandLine::userPathFrom(c.argument).c_str(), c.folder) << c.argument;
    EXPECT_STREQ(CommandLine::userPathFrom(nullptr).c_str(), "");
}

// The option counts only directly after the program name and with another argument behind it.
TEST(CommandLine, ProjectOptionNeedsAFolder)
{
    const char* withFolder[] = {"vorlith", "-PROJECT", "/tmp/p", "x.cs"};
    const char* last[] = {"vorlith", "-project"};
    const char* elsewhere[] = {"vorlith", "x.cs", "-project", "/tmp/p"};
    EXPECT_TRUE(CommandLine::hasProjectOption(4, withFolder));
    EXPECT_TRUE(CommandLine::hasProjectOption(3, withFolder));
    EXPECT_FALSE(CommandLine::hasProjectOption(2, last));
    EXPECT_FALSE(CommandLine::hasProjectOption(4, elsewhere));
}

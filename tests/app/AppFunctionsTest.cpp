#include <gtest/gtest.h>

#include <string>

#include "app/appFunctions.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"

TEST(AppFunctions, PlayerNameFilter)
{
    struct Case
    {
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {"  __Bob..O'Neil", "BobONeil"},
        {"a  _ b", "a b"},
        {"abcdefghijklmnopqrstuvwxyzABCD", "abcdefghijklmnop"},
        {"  __ ", ""},
        {"", ""},
        {"tab\there`,", "tabhere"},
        {"_x__y", "x_y"},
        // 15 letters then a two-byte letter: it would not fit whole.
        {"abcdefghijklmno\xc3\xa9z", "abcdefghijklmno"},
        {"abcdefghijklmn\xc3\xa9z", "abcdefghijklmn\xc3\xa9"},
        {"abcdefghijklm\xe2\x82\xac\xe2\x82\xac", "abcdefghijklm\xe2\x82\xac"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(PlayerName::filter(c.text).c_str(), c.name) << c.text;
}

TEST(AppFunctions, ScriptFunctionsAndVersionData)
{
    test::startScriptEngine();
    EXPECT_EQ(test::callScriptFunction("strToPlayerName", {"  __Bob..O'Neil"}), "BobONeil");
    EXPECT_EQ(test::callScriptFunction("getVersionNumber", {}), "3630");
    EXPECT_EQ(test::callScriptFunction("getAppVersionNumber", {}), "2016");
    EXPECT_EQ(test::callScriptFunction("getVersionString", {}), "3.6.3");
    EXPECT_EQ(test::callScriptFunction("getAppVersionString", {}), "2016");
    EXPECT_EQ(test::callScriptFunction("getEngineName", {}), "Quenor 3D ZOZ");
    EXPECT_EQ(test::callScriptFunction("getCompileTimeString", {}), "Sep 28 2021 at 19:33:30");
    EXPECT_EQ(test::callScriptFunction("getBuildString", {}), "Release");
    {
        test::LogCapture log;
        EXPECT_EQ(test::callScriptFunction("setNetPort", {"70000"}), "0");
        EXPECT_EQ(test::callScriptFunction("setNetPort", {"-1"}), "0");
        EXPECT_TRUE(log.contains("setNetPort - the port 70000 is outside 0-65535"));
    }
    test::stopScriptEngine();
}

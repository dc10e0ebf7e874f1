/*
 * Checks script-facing helpers in two ways: by calling the C++ functions directly with tables of
 * cases, and by calling script functions by name and comparing the text they return. The script
 * cases need the script engine, so each of those tests starts it first and stops it last. Refused
 * input is judged by the returned text and by the log lines a capture collects while it is in
 * scope.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/appFunctions.h"
#include "core/util/journal/journal.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"

// Leading blanks and underscores go, a run of them inside a name shrinks to its first character,
// and dots, quotes, tabs, backquotes and commas vanish. The result is cut to 16 bytes without
// splitting a UTF-8 character: 14 letters plus a two-byte letter fit, 15 do not. The cut comes
// before markup is removed, so the 14 bytes of "<color:ff0000>" use up the room and only "Re" is
// left of the name.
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
        // Markup goes after the cut; a tag the cut broke stays text.
        {"<spush>Bob<spop>", "Bob"},
        {"<color:ff0000>Redbeard", "Re"},
        {"Bobbyjoe<just:center>", "Bobbyjoe<just:ce"},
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
        // The capture has to exist before the calls, since it is asked afterwards for the message
        // of the first one.
        test::LogCapture log;
        EXPECT_EQ(test::callScriptFunction("setNetPort", {"70000"}), "0");
        EXPECT_EQ(test::callScriptFunction("setNetPort", {"-1"}), "0");
        EXPECT_TRUE(log.contains("setNetPort - the port 70000 is outside 0-65535"));
    }
    test::stopScriptEngine();
}

TEST(AppFunctions, MouseLockFollowsTheForcedPreference)
{
    struct Case
    {
        bool requested;
        std::int32_t forced;
        bool locked;
    };
    // A forced value of 0 leaves the decision to the request and 1 locks whatever was requested.
    // The other values tried, 2 and -1, keep the mouse free even when a lock is requested.
    const Case cases[] = {
        {true, 0, true}, {false, 0, false}, {false, 1, true},
        {true, 1, true}, {true, 2, false},  {true, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppInput::mouseLockFor(c.requested, c.forced), c.locked) << c.requested << " " << c.forced;
}

TEST(AppFunctions, InputAndJournalFunctionsWithoutWindowOrJournal)
{
    test::startScriptEngine();
    // Without a window the mouse stays free and locking does nothing.
    EXPECT_EQ(test::callScriptFunction("lockMouse", {"TRUE"}), "");
    EXPECT_EQ(test::callScriptFunction("isMouseLocked", {}), "0");
    // Another test's connection has not locked the journal of this one.
    Journal::undoDisableForTests();
    {
        test::LogCapture log;
        test::callScriptFunction("playJournal", {"no/such/journal.jrn"});
        EXPECT_FALSE(Journal::IsPlaying());
        test::callScriptFunction("saveJournal", {"no/such/folder/out.jrn"});
        EXPECT_FALSE(Journal::IsRecording());
        EXPECT_TRUE(log.contains("Journal: Could not open journal file 'no/such/journal.jrn'"));
        EXPECT_TRUE(log.contains("Journal: Could not create journal file 'no/such/folder/out.jrn'"));
    }
    Journal::Stop();
    test::stopScriptEngine();
}

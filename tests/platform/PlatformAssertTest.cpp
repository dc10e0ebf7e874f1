/*
 * Drives the assertion reporter without real dialogs: a scripted responder takes the place of the
 * message box, notes what it was shown and returns a chosen answer. The tests then compare that
 * answer with the result of platformAssert, where true asks the caller to break, and with the log.
 * Reporter, responder, console variables and the globals below are shared by the whole process, so
 * a test has to put back what it changes. Cases that end the process run as death tests in a
 * child.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "platform/platformAssert.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"

namespace
{
// One box as the responder saw it. The texts are copied, so they can be checked after the
// assertion has returned.
struct Shown
{
    PlatformAssert::Buttons buttons;
    std::string title;
    std::string message;
};

// Globals, because the responders are plain functions with no state of their own.
std::vector<Shown> gShown;
PlatformAssert::Answer gAnswer = PlatformAssert::Answer::Ignore;

PlatformAssert::Answer scriptedBox(PlatformAssert::Buttons buttons, const char* title, const char* message)
{
    gShown.push_back({buttons, title, message});
    return gAnswer;
}

// Installs a reporter and a scripted box for the length of a test.
class ScriptedAsserts
{
public:
    // Clears the record and sets the answer before the responder is installed, so each instance
    // starts from an empty gShown.
    explicit ScriptedAsserts(PlatformAssert::Answer answer)
    {
        gShown.clear();
        gAnswer = answer;
        PlatformAssert::create();
        PlatformAssert::setResponder(scriptedBox);
    }
    // Leaves no reporter behind. WithoutReporterPrintsFallbackLineAndBreaks relies on this, as it
    // requires PlatformAssert::get() to be null.
    ~ScriptedAsserts()
    {
        PlatformAssert::setResponder(nullptr);
        PlatformAssert::destroy();
    }
};

// -1 means the inner assertion never returned, 0 that it was ignored, 1 that it asked for a break.
int gNestedResult = -1;
PlatformAssert::Answer nestingBox(PlatformAssert::Buttons buttons, const char* title, const char* message)
{
    gShown.push_back({buttons, title, message});
    // The box was recorded just above, so a size of 1 marks the outer assertion. scriptedBox
    // answers the inner one, which prevents further nesting.
    if (gShown.size() == 1)
    {
        // The inner assertion is handled fully although the outer one is open.
        PlatformAssert::setResponder(scriptedBox);
        gNestedResult = platformAssert(PlatformAssert::Fatal, "inner.cpp", 2, "inner") ? 1 : 0;
        PlatformAssert::setResponder(nestingBox);
        // Differs from the Ignore given to the inner assertion, so the outer result (true) cannot
        // be mistaken for the inner one (0).
        return PlatformAssert::Answer::Retry;
    }
    return PlatformAssert::Answer::Ignore;
}
} // namespace

TEST(PlatformAssert, TypeNamesComeFromTheFixedTable)
{
    EXPECT_STREQ(PlatformAssert::getTypeName(PlatformAssert::Unknown), "Unknown");
    EXPECT_STREQ(PlatformAssert::getTypeName(PlatformAssert::FatalISV), "Fatal-ISV");
    EXPECT_STREQ(PlatformAssert::getTypeName(PlatformAssert::Fatal), "Fatal");
    EXPECT_STREQ(PlatformAssert::getTypeName(PlatformAssert::Warning), "Warning");
    // A value outside the enumeration must fall back to "Unknown" instead of reading past the
    // table.
    EXPECT_STREQ(PlatformAssert::getTypeName(static_cast<PlatformAssert::AssertType>(9)), "Unknown");
}

TEST(PlatformAssert, WarningOnlyLogs)
{
    // Retry would turn the result true if a box were asked, so the false below also shows that the
    // answer was not used.
    ScriptedAsserts asserts(PlatformAssert::Answer::Retry);
    test::LogCapture log;
    EXPECT_FALSE(platformAssert(PlatformAssert::Warning, "a/b.cpp", 12, "careful"));
    EXPECT_TRUE(gShown.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "a/b.cpp(12,0): {Warning} - careful"));
}

TEST(PlatformAssert, BoxAnswerDecidesTheResult)
{
    const std::pair<PlatformAssert::Answer, bool> cases[] = {{PlatformAssert::Answer::Retry, true},
                                                             {PlatformAssert::Answer::Ignore, false}};
    for (auto [answer, breaks] : cases)
    {
        // Built anew on each turn, which empties gShown and keeps the expected size at 1.
        ScriptedAsserts asserts(answer);
        test::LogCapture log;
        EXPECT_EQ(platformAssert(PlatformAssert::Fatal, "x.cpp", 7, "broken"), breaks);
        ASSERT_EQ(gShown.size(), 1u);
        EXPECT_EQ(gShown[0].buttons, PlatformAssert::Buttons::AbortRetryIgnore);
        EXPECT_EQ(gShown[0].title, "Fatal: (x.cpp @ 7)");
        EXPECT_EQ(gShown[0].message, "broken");
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "x.cpp(7,0): {Fatal} - broken"));
    }
}

TEST(PlatformAssert, BoxWithoutConsoleStillShows)
{
    ScriptedAsserts asserts(PlatformAssert::Answer::Ignore);
    // A precondition, not a result: without an active console the box is the only output this test
    // can check.
    ASSERT_FALSE(Con::isActive());
    EXPECT_FALSE(platformAssert(PlatformAssert::FatalISV, "y.cpp", 1, "m"));
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].title, "Fatal-ISV: (y.cpp @ 1)");
}

TEST(PlatformAssertDeathTest, AbortEndsTheProcessWithCodeOne)
{
    // In this style the child process starts the test binary again and runs up to the statement,
    // instead of merely forking a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ScriptedAsserts asserts(PlatformAssert::Answer::Abort);
            platformAssert(PlatformAssert::Fatal, "z.cpp", 3, "stop");
        },
        testing::ExitedWithCode(1), "");
}

#ifdef QUENOR_DEBUG
TEST(PlatformAssertDeathTest, HeadlessDebugBuildAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EQ(PlatformAssert::getHeadlessAnswer(), PlatformAssert::Answer::Abort);
    EXPECT_EXIT(
        {
            PlatformAssert::create();
            QUENOR_ASSERT_FATAL(1 + 1 == 3, "arithmetic");
        },
        testing::ExitedWithCode(1), "Fatal: \\(.*PlatformAssertTest.cpp @ [0-9]+\\): arithmetic");
}
#else
TEST(PlatformAssert, HeadlessReleaseBuildIgnores)
{
    EXPECT_EQ(PlatformAssert::getHeadlessAnswer(), PlatformAssert::Answer::Ignore);
}
#endif

TEST(PlatformAssert, HeadlessAnswerIsASetting)
{
    PlatformAssert::create();
    const PlatformAssert::Answer previous = PlatformAssert::getHeadlessAnswer();
    PlatformAssert::setHeadlessAnswer(PlatformAssert::Answer::Ignore);
    testing::internal::CaptureStderr();
    const bool result = platformAssert(PlatformAssert::Fatal, "h.cpp", 5, "headless");
    const std::string err = testing::internal::GetCapturedStderr();
    // The setting and the reporter are put back before the checks, and the capture has already
    // ended, so failure messages are not swallowed.
    PlatformAssert::setHeadlessAnswer(previous);
    PlatformAssert::destroy();
    EXPECT_FALSE(result);
    EXPECT_EQ(err, "Fatal: (h.cpp @ 5): headless\n");
}

TEST(PlatformAssert, WithoutReporterPrintsFallbackLineAndBreaks)
{
    ASSERT_EQ(PlatformAssert::get(), nullptr);
    // Without a reporter even a warning returns true, unlike WarningOnlyLogs, and the line goes to
    // stdout rather than stderr.
    for (auto type : {PlatformAssert::Warning, PlatformAssert::Fatal})
    {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(platformAssert(type, "f.cpp", 42, "no reporter"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("\n") + PlatformAssert::getTypeName(type) + ": (f.cpp @ 42) no reporter\n");
    }
}

TEST(PlatformAssert, AssertionInsideAnotherIsStillHandled)
{
    ScriptedAsserts asserts(PlatformAssert::Answer::Ignore);
    // Replaces the responder the constructor installed; the destructor clears whichever one is
    // set.
    PlatformAssert::setResponder(nestingBox);
    gNestedResult = -1;
    test::LogCapture log;
    EXPECT_TRUE(platformAssert(PlatformAssert::Fatal, "outer.cpp", 1, "outer"));
    EXPECT_EQ(gNestedResult, 0);
    ASSERT_EQ(gShown.size(), 2u);
    EXPECT_EQ(gShown[1].message, "inner");
    EXPECT_TRUE(log.contains("inner.cpp(2,0): {Fatal} - inner"));
}

TEST(PlatformAssert, LongTitleAndMessageAreCutForTheBox)
{
    ScriptedAsserts asserts(PlatformAssert::Answer::Ignore);
    // The message is cut from 3000 to 1023 characters. The full title would be 8 + 600 + 5 = 613
    // characters, counting "Fatal: (" and " @ 1)", and is cut to 511.
    const std::string message(3000, 'm');
    const std::string file(600, 'f');
    platformAssert(PlatformAssert::Fatal, file.c_str(), 1, message.c_str());
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].message, std::string(1023, 'm'));
    EXPECT_EQ(gShown[0].title.size(), 511u);

    // Two-byte characters count as one unit each.
    gShown.clear();
    std::string accented;
    for (int i = 0; i < 1500; ++i)
        accented += "\xC3\xA9";
    platformAssert(PlatformAssert::Fatal, "g.cpp", 1, accented.c_str());
    // The limit counts characters, not bytes: 1023 of the 1500 are kept, which is 2046 bytes, and
    // no character is split.
    EXPECT_EQ(gShown[0].message.size(), 1023u * 2);
}

TEST(PlatformAssert, ShowAssertBox)
{
    ScriptedAsserts asserts(PlatformAssert::Answer::Retry);
    PlatformAssert* reporter = PlatformAssert::get();
    // With false as the last argument the box has just an Ok button, and the result is false even
    // though the scripted answer is Retry.
    EXPECT_FALSE(reporter->showAssertBox("t", "info", false));
    EXPECT_TRUE(reporter->showAssertBox("t", "again?", true));
    gAnswer = PlatformAssert::Answer::Ignore;
    EXPECT_FALSE(reporter->showAssertBox("t", "again?", true));
    ASSERT_EQ(gShown.size(), 3u);
    EXPECT_EQ(gShown[0].buttons, PlatformAssert::Buttons::Ok);
    EXPECT_EQ(gShown[1].buttons, PlatformAssert::Buttons::RetryCancel);
}

TEST(PlatformAssert, IsvChecksCarryTheSiteFileAndLine)
{
    ScriptedAsserts asserts(PlatformAssert::Answer::Ignore);
    test::LogCapture log;
    // Has to stay directly above the failing check, because the expected log line is computed as
    // the next source line.
    const int line = __LINE__ + 1;
    QUENOR_ASSERT_ISV(false, "bad data");
    QUENOR_ASSERT_ISV(true, "fine");
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_TRUE(
        log.contains(std::string(__FILE__) + "(" + std::to_string(line) + ",0): {Fatal-ISV} - bad data"));
}

TEST(Platform, OutputDebugStrCutsAndEndsWithLineFeed)
{
    // Pairs of input length and characters kept. At most 2046 survive and the line feed comes on
    // top, so 2047 loses one character and an empty text still prints the line feed.
    const std::pair<std::size_t, std::size_t> cases[] = {
        {3000, 2046}, {2047, 2046}, {2046, 2046}, {5, 5}, {0, 0}};
    for (auto [length, kept] : cases)
    {
        const std::string text(length, 'x');
        testing::internal::CaptureStderr();
        Platform::OutputDebugStr("%s", text.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(kept, 'x') + "\n") << length;
    }
}

TEST(Platform, FormatToStaticBufferCutsToFit)
{
    // Both calls return the same buffer, so the first text has to be checked before the second
    // call overwrites it. The result holds at most 4095 characters.
    const char* first = formatToStaticBuffer("%d-%s", 12, "ab");
    EXPECT_STREQ(first, "12-ab");
    const std::string longText(5000, 'y');
    const char* second = formatToStaticBuffer("%s", longText.c_str());
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::string(second), std::string(4095, 'y'));
}

TEST(Platform, DebugBreakWithoutDebuggerReturns)
{
    // With a debugger attached the break would stop the run there instead of returning.
    if (Platform::isDebuggerPresent())
        GTEST_SKIP() << "running under a debugger";
    Platform::debugBreak();
    SUCCEED();
}

TEST(PlatformAssertDeathTest, DisableAssertsEndsWithoutABox)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ScriptedAsserts asserts(PlatformAssert::Answer::Ignore);
            Con::setVariableText("$FP::DisableAsserts", "1");
            platformAssert(PlatformAssert::Fatal, "z.cpp", 3, "stop");
            // Reached only when the variable was not honoured.
            std::_Exit(gShown.empty() ? 3 : 4);
        },
        testing::ExitedWithCode(1), "");
}

TEST(PlatformAssert, DisableAssertsLeavesWarningsAlone)
{
    ScriptedAsserts asserts(PlatformAssert::Answer::Ignore);
    Con::setVariableText("$FP::DisableAsserts", "1");
    EXPECT_FALSE(platformAssert(PlatformAssert::Warning, "w.cpp", 2, "note"));
    // ScriptedAsserts does not reset console variables. Left at "1", this one would end the
    // process at the next fatal assertion.
    Con::setVariableText("$FP::DisableAsserts", "0");
    EXPECT_TRUE(gShown.empty());
}

TEST(PlatformAssert, ScriptAssertRaisesOnlyForAFalseCondition)
{
    struct Case
    {
        const char* condition;
        bool raises;
    };
    // "true" in any case and numbers other than zero hold, including -0.5 and nan. Zero in any
    // spelling, the empty text and other words count as false and raise.
    const Case cases[] = {
        {"true", false}, {"TRUE", false}, {"1", false}, {"-0.5", false}, {"nan", false},
        {"0", true},     {"", true},      {"false", true}, {"abc", true}, {"0.0", true},
    };
    for (const Case& c : cases)
    {
        ScriptedAsserts asserts(PlatformAssert::Answer::Ignore);
        test::callVoid("Assert", {c.condition, "script check"});
        ASSERT_EQ(gShown.size(), c.raises ? 1u : 0u) << "condition '" << c.condition << "'";
        if (c.raises)
        {
            EXPECT_EQ(gShown[0].message, "script check");
            EXPECT_NE(gShown[0].title.find("Fatal-ISV: ("), std::string::npos);
            EXPECT_NE(gShown[0].title.find(" @ 191)"), std::string::npos);
        }
    }
}

/*
 * Checks where log lines go: to an installed sink, to standard error when there is none, and to
 * the console once that runs. The sink is global, so the fixture saves it before a test and
 * restores it afterwards, and it empties the shared list of recorded lines on both sides.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "core/log/log.h"
#include "support/logCapture.h"
#include "support/recordingLogSink.h"

namespace
{
// Puts the sink of a test in place and the one before it back afterwards.
class LogSinkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mSaved = Log::getSink();
        test::sunkLines().clear();
    }
    void TearDown() override
    {
        Log::setSink(mSaved);
        test::sunkLines().clear();
    }

private:
    Log::Sink mSaved = nullptr;
};
} // namespace

TEST_F(LogSinkTest, EveryLevelReachesTheSinkFormatted)
{
    Log::setSink(test::recordingLogSink);
    Log::printLine("plain %d", 1);
    Log::warnLine("warned %s", "twice");
    Log::errorLine("failed at %u%%", 50u);
    // ASSERT stops the test before the loop indexes lines that did not arrive.
    ASSERT_EQ(test::sunkLines().size(), 3u);
    const test::SunkLine expected[] = {{Log::Level::Normal, "plain 1"},
                                       {Log::Level::Warning, "warned twice"},
                                       {Log::Level::Error, "failed at 50%"}};
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(test::sunkLines()[i].level, expected[i].level) << i;
        EXPECT_EQ(test::sunkLines()[i].text, expected[i].text) << i;
    }
}

TEST_F(LogSinkTest, WithoutASinkLinesGoToStandardError)
{
    Log::setSink(nullptr);
    testing::internal::CaptureStderr();
    Log::warnLine("no console yet: %s", "first");
    Log::errorLine("second");
    // The lines come out in order with a line feed added to each, and without a mark for the
    // level.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no console yet: first\nsecond\n");
    EXPECT_TRUE(test::sunkLines().empty());
}

TEST_F(LogSinkTest, TheConsoleIsTheSinkOnceItStarts)
{
    // The capture starts the console when it is not running; a running one
    // has been the sink since it started.
    if (!Con::isActive())
        Log::setSink(nullptr);
    // Created before the sink is checked, since this is the step that starts the console when
    // needed.
    test::LogCapture capture;
    ASSERT_NE(Log::getSink(), nullptr);
    Log::warnLine("LogSinkTest - a %s line", "console");
    // The same text sent straight to the console. Its entry must match the one that came through
    // the log in level and text.
    Con::warnLine("LogSinkTest - a %s line", "console");
    Log::errorLine("LogSinkTest - error %d", 7);
    ASSERT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(capture.lines()[0].level, ConsoleLogEntry::Warning);
    EXPECT_EQ(capture.lines()[0].text, "LogSinkTest - a console line");
    EXPECT_EQ(capture.lines()[1].level, capture.lines()[0].level);
    EXPECT_EQ(capture.lines()[1].text, capture.lines()[0].text);
    EXPECT_TRUE(capture.contains(ConsoleLogEntry::Error, "LogSinkTest - error 7"));
}

/*
 * Printed lines must reach the consumers formatted and with their level, while a line printed by a
 * consumer during delivery is dropped.
 */
#include <gtest/gtest.h>

#include "support/logCapture.h"

namespace
{
int gNestedCalls = 0;

// Prints while it is being called; a count of one shows that its own line did not call it again.
void printingConsumer(std::uint32_t, const char*)
{
    ++gNestedCalls;
    Con::printLine("nested");
}
} // namespace

TEST(Console, ConsumersReceiveFormattedTextAtItsLevel)
{
    test::LogCapture log;
    Con::printLine("a %d", 1);
    Con::warnLine("b %s", "x");
    Con::errorLine("c");
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal, "a 1"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "b x"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "c"));
}

TEST(Console, PrintFromInsideConsumerIsDropped)
{
    test::LogCapture log;
    gNestedCalls = 0;
    Con::addConsumer(printingConsumer);
    Con::printLine("outer");
    Con::removeConsumer(printingConsumer);
    EXPECT_EQ(gNestedCalls, 1);
    EXPECT_TRUE(log.contains("outer"));
    EXPECT_FALSE(log.contains("nested"));
}

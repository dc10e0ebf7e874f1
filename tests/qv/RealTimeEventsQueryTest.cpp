/*
 * Tests a list of script statements that become due after a delay in milliseconds, using a clock
 * that moves only when a test changes mNow. addEvent, or the script function scheduleRealTime,
 * puts a statement on the list; checkEvents takes the due ones off and runs them. What ran, and in
 * which order, is read back from script variables that the statements change.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/realTimeEventsQuery.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"

namespace
{
class RealTimeEventsQueryTest : public testing::Test
{
protected:
    // The query is a member, so it is built before the script engine starts and destroyed after it
    // stops. The clock captures this and reads mNow afresh on each call, so changing mNow is
    // enough to move time.
    void SetUp() override
    {
        test::startScriptEngine();
        mQuery.setClock([this] { return mNow; });
    }
    void TearDown() override { test::stopScriptEngine(); }

    // Starting above zero leaves room to set the clock back before an event's creation time, as
    // the wrap tests do.
    std::uint32_t mNow = 1000;
    RealTimeEventsQuery mQuery;
};
} // namespace

TEST_F(RealTimeEventsQueryTest, IsTheOneQueryWhileItExists)
{
    EXPECT_EQ(gRealTimeEventsQuery, &mQuery);
    {
        RealTimeEventsQuery other;
        EXPECT_EQ(gRealTimeEventsQuery, &other);
    }
    // The newest query takes over the global pointer, and its end clears the pointer. It does not
    // go back to mQuery, although that one is still alive.
    EXPECT_EQ(gRealTimeEventsQuery, nullptr);
}

TEST_F(RealTimeEventsQueryTest, DueEventsRunInSchedulingOrderAfterTheWalk)
{
    Con::setVariableText("$rteLog", "");
    // $rtePending is not set here, so it adds empty text to the log. Ids count up from 1, and the
    // empty statement below receives one too.
    EXPECT_EQ(mQuery.addEvent(50, String("$rteLog = $rteLog @ \"a\" @ $rtePending;")), 1u);
    EXPECT_EQ(mQuery.addEvent(10, String("$rteLog = $rteLog @ \"b\";")), 2u);
    EXPECT_EQ(mQuery.addEvent(500, String("$rteLog = $rteLog @ \"late\";")), 3u);
    EXPECT_EQ(mQuery.addEvent(0, String("")), 4u);

    // At 1020 the delays of 10 and 0 have passed, while those of 50 and 500 have not, so two
    // events stay.
    mNow += 20;
    mQuery.checkEvents();
    EXPECT_STREQ(Con::getVariableText("$rteLog"), "b");
    EXPECT_EQ(mQuery.getPendingCount(), 2u) << "the empty statement left without running";

    mNow += 40;
    mQuery.checkEvents();
    EXPECT_STREQ(Con::getVariableText("$rteLog"), "ba");
    EXPECT_EQ(mQuery.getPendingCount(), 1u);
}

TEST_F(RealTimeEventsQueryTest, TwoDueEventsRunInListOrderEvenWhenTheLaterWasDueFirst)
{
    Con::setVariableText("$rteOrder", "");
    mQuery.addEvent(30, String("$rteOrder = $rteOrder @ \"1\";"));
    mQuery.addEvent(0, String("$rteOrder = $rteOrder @ \"2\";"));
    // Exactly 30 ms have passed, which already counts as due for the first event. The second was
    // due from the start, but list order decides.
    mNow += 30;
    mQuery.checkEvents();
    EXPECT_STREQ(Con::getVariableText("$rteOrder"), "12");
}

TEST_F(RealTimeEventsQueryTest, AStatementSchedulingAgainWaitsForTheNextCheck)
{
    Con::setVariableInt("$rteRuns", 0);
    mQuery.addEvent(0, String("$rteRuns++; $rteCount = 0;"));
    mQuery.checkEvents();
    EXPECT_EQ(Con::getVariableInt("$rteRuns"), 1);
    // The clock has not moved, so a delay of 0 is due at the very next check. A total of 2 also
    // shows that the first event was removed after running; otherwise it would have counted again.
    mQuery.addEvent(0, String("$rteRuns++;"));
    mQuery.checkEvents();
    EXPECT_EQ(Con::getVariableInt("$rteRuns"), 2);
    EXPECT_EQ(mQuery.getPendingCount(), 0u);
}

TEST_F(RealTimeEventsQueryTest, WrappedOrNegativeDelaysNeverRun)
{
    Con::setVariableInt("$rteNever", 0);
    // As an unsigned 32-bit number, -1 is 4294967295 ms, far more than the 100000 ms that pass
    // below.
    mQuery.addEvent(-1, String("$rteNever = 1;"));
    mNow += 100000;
    mQuery.checkEvents();
    EXPECT_EQ(mQuery.getPendingCount(), 1u) << "a negative delay is a huge unsigned one";

    test::LogCapture log;
    // The event was created at 1000, which now lies ahead of the clock. Such an event is dropped
    // with a warning instead of being run.
    mNow = 5;
    mQuery.checkEvents();
    EXPECT_EQ(mQuery.getPendingCount(), 0u);
    EXPECT_EQ(Con::getVariableInt("$rteNever"), 0);
    EXPECT_TRUE(log.contains("Warning: RealTimeEventsQuery::checkEvents - incorrect creation time"));
}

TEST_F(RealTimeEventsQueryTest, ScriptsScheduleStatementsOnTheWallClock)
{
    test::LogCapture log;
    Con::setVariableText("$rteScript", "");
    // The quotes are escaped once for C++ and once for the script, so the stored statement holds
    // plain quotes around its letter.
    Con::evaluateText("scheduleRealTime(0, \"$rteScript = $rteScript @ \\\"a\\\";\");");
    Con::evaluateText("scheduleRealTime(0, \"$rteScript = $rteScript @ \\\"b\\\";\");");
    Con::evaluateText("scheduleRealTime(-1, \"$rteScript = $rteScript @ \\\"never\\\";\");");
    EXPECT_EQ(mQuery.getPendingCount(), 3u);
    EXPECT_STREQ(Con::getVariableText("$rteScript"), "") << "nothing runs before the next time step";

    mQuery.checkEvents();
    EXPECT_STREQ(Con::getVariableText("$rteScript"), "ab");
    EXPECT_EQ(mQuery.getPendingCount(), 1u);

    // The tick count wraps: the negative delay is dropped unrun.
    mNow = 3;
    mQuery.checkEvents();
    EXPECT_EQ(mQuery.getPendingCount(), 0u);
    EXPECT_STREQ(Con::getVariableText("$rteScript"), "ab");
    EXPECT_TRUE(log.contains("Warning: RealTimeEventsQuery::checkEvents - incorrect creation time"));
}

TEST_F(RealTimeEventsQueryTest, ScheduleRealTimeTakesExactlyTwoArguments)
{
    test::LogCapture log;
    Con::evaluateText("scheduleRealTime(5);");
    Con::evaluateText("scheduleRealTime(5, \"echo(1);\", 7);");
    EXPECT_EQ(mQuery.getPendingCount(), 0u);
    EXPECT_EQ(test::callScriptFunction("scheduleRealTime", {"5"}), "<wrong number of arguments>");
    // The number of arguments is checked, not their content: an empty second argument still
    // counts, and a third is refused.
    EXPECT_EQ(test::callScriptFunction("scheduleRealTime", {"5", "", "7"}), "<wrong number of arguments>");
    EXPECT_EQ(test::callScriptFunction("scheduleRealTime", {"5", ""}), "");
    EXPECT_EQ(mQuery.getPendingCount(), 1u) << "an empty statement is accepted";
    // Registrations form a linked list. A null class name marks a plain function rather than a
    // method, and the function name is tested before use because std::string must not be built
    // from null.
    const ConsoleConstructor* record = ConsoleConstructor::getFirst();
    while (record && !(record->mClassName == nullptr && record->mFuncName &&
                       std::string(record->mFuncName) == "scheduleRealTime"))
        record = record->mNext;
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->mUsage, "") << "no usage text";
}

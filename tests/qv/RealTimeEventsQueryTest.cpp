#include <gtest/gtest.h>

#include "console/runtime/consoleVariables.h"
#include "qv/realTimeEventsQuery.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"

namespace
{
class RealTimeEventsQueryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        test::startScriptEngine();
        mQuery.setClock([this] { return mNow; });
    }
    void TearDown() override { test::stopScriptEngine(); }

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
    EXPECT_EQ(gRealTimeEventsQuery, nullptr);
}

TEST_F(RealTimeEventsQueryTest, DueEventsRunInSchedulingOrderAfterTheWalk)
{
    Con::setVariableText("$rteLog", "");
    EXPECT_EQ(mQuery.addEvent(50, String("$rteLog = $rteLog @ \"a\" @ $rtePending;")), 1u);
    EXPECT_EQ(mQuery.addEvent(10, String("$rteLog = $rteLog @ \"b\";")), 2u);
    EXPECT_EQ(mQuery.addEvent(500, String("$rteLog = $rteLog @ \"late\";")), 3u);
    EXPECT_EQ(mQuery.addEvent(0, String("")), 4u);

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
    mQuery.addEvent(0, String("$rteRuns++;"));
    mQuery.checkEvents();
    EXPECT_EQ(Con::getVariableInt("$rteRuns"), 2);
    EXPECT_EQ(mQuery.getPendingCount(), 0u);
}

TEST_F(RealTimeEventsQueryTest, WrappedOrNegativeDelaysNeverRun)
{
    Con::setVariableInt("$rteNever", 0);
    mQuery.addEvent(-1, String("$rteNever = 1;"));
    mNow += 100000;
    mQuery.checkEvents();
    EXPECT_EQ(mQuery.getPendingCount(), 1u) << "a negative delay is a huge unsigned one";

    test::LogCapture log;
    mNow = 5;
    mQuery.checkEvents();
    EXPECT_EQ(mQuery.getPendingCount(), 0u);
    EXPECT_EQ(Con::getVariableInt("$rteNever"), 0);
    EXPECT_TRUE(log.contains("Warning: RealTimeEventsQuery::checkEvents - incorrect creation time"));
}

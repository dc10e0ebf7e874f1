// The version and real-time script functions as a modder's script uses them:
// "vorlith t.cs" in a folder of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

TEST(GameFlowProgram, AScriptReadsTheVersionAndWaitsOnTheWallClock)
{
    const std::filesystem::path folder = test::freshFolder("gameflowprogram");
    {
        std::ofstream script(folder / "t.cs");
        script << "echo(getKRNVersion());\n"
                  "echo(KRNVersionTextToNum(\"1.0.6.57\"));\n"
                  "echo(\"scheduled at \" @ getRealTime());\n"
                  "scheduleRealTime(100, \"echo(\\\"due\\\"); echo(\\\"due at \\\" @ getRealTime()); "
                  "quit();\");\n";
    }
    const test::ProgramRun run = test::runProgram(folder, "t.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::size_t version = run.output.find("\n1.0.6.0057\n");
    const std::size_t number = run.output.find("\n1060057\n");
    const std::size_t due = run.output.find("\ndue\n");
    ASSERT_NE(version, std::string::npos) << run.output;
    ASSERT_NE(number, std::string::npos) << run.output;
    ASSERT_NE(due, std::string::npos) << run.output;
    EXPECT_LT(version, number);
    EXPECT_LT(number, due);
    // The two readings are printed as the clock gives them and subtracted
    // here: a script number is a float, which past 2^24 ms of uptime (four
    // and a half hours) no longer holds every millisecond.
    const std::size_t scheduledAt = run.output.find("\nscheduled at ");
    const std::size_t dueAt = run.output.find("\ndue at ", due);
    ASSERT_NE(scheduledAt, std::string::npos) << run.output;
    ASSERT_NE(dueAt, std::string::npos) << run.output;
    const long long elapsed = std::atoll(run.output.c_str() + dueAt + 8) -
                              std::atoll(run.output.c_str() + scheduledAt + 14);
    // The script's clock and the events' clock each drop their own fraction
    // of a millisecond, so they may differ by one.
    EXPECT_GE(elapsed, 99) << "never before its delay\n" << run.output;
    std::filesystem::remove_all(folder);
}

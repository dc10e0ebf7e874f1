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
                  "$scheduledAt = getRealTime();\n"
                  "scheduleRealTime(100, \"echo(\\\"due\\\"); echo(\\\"after \\\" @ getRealTime() - "
                  "$scheduledAt); "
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
    const std::size_t after = run.output.find("\nafter ", due);
    ASSERT_NE(after, std::string::npos) << run.output;
    // The script's clock and the events' clock each drop their own fraction
    // of a millisecond, so they may differ by one.
    EXPECT_GE(std::atoi(run.output.c_str() + after + 7), 99) << "never before its delay";
    std::filesystem::remove_all(folder);
}

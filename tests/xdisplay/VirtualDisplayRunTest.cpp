// How a program run on a virtual X display is judged: a run that outlives
// its limit fails; it is never taken for a display or an adapter missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/xdisplayProgram.h"

namespace virtual_display_run_test
{
TEST(VirtualDisplayRun, ARunCutOffAtItsLimitIsNotSkipped)
{
    if (test::runCommand("command -v xvfb-run").status != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const test::TempFolder folder("virtual_display_run");
    // Nothing is printed, as a run killed before its output is gathered.
    test::writeFile(folder / "drive.sh", "sleep 60\n");
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 2, skip);
    EXPECT_EQ(run.status, 124) << run.output;
    EXPECT_TRUE(skip.empty()) << skip;
}
} // namespace virtual_display_run_test

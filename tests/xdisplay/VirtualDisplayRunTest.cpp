// How a program run on a virtual X display is judged: a run that outlives
// its limit fails; it is never taken for a display or an adapter missing,
// and it leaves nothing in the temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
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
    // The run's temporary folder is one of the test's own, to be looked at
    // after the run.
    const test::TempFolder temp("virtual_display_run_temp");
    const char* const saved = std::getenv("TMPDIR");
    const std::string savedTemp = saved ? saved : "";
    setenv("TMPDIR", temp.c_str(), 1);
    std::string skip;
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, 2, skip);
    if (saved)
        setenv("TMPDIR", savedTemp.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(run.status, 124) << run.output;
    EXPECT_TRUE(skip.empty()) << skip;
    // xvfb-run, stopped at the limit, cannot remove a folder of its own.
    EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << run.output;
}
} // namespace virtual_display_run_test

// The tool services run by the program itself, without a display: menus,
// a file dialog that cannot show, and CD audio without a drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithTools, HeadlessToolServicesScript)
{
    const fs::path folder = test::freshFolder("vorlith_tools");
    const fs::path data = fs::path(test::dataFolder()) / "app";
    fs::copy_file(data / "toolServices.cs", folder / "run.cs");
    // No display and no zenity: the dialog must answer false at once.
    const test::ProgramRun run =
        test::runProgram(folder, "run.cs", "env -u DISPLAY -u WAYLAND_DISPLAY PATH=/nonexistent ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;

    // Every expected line appears, in order.
    EXPECT_EQ(test::linesMissingInOrder(output, data / "toolServices.out"), std::vector<std::string>())
        << output;
    fs::remove_all(folder);
}

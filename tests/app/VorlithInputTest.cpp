// The input functions of the program itself on a machine without
// controllers: every expected line appears, in order.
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

TEST(VorlithInput, InputStateScript)
{
    const fs::path folder = test::freshFolder("vorlith_input");
    const fs::path data = fs::path(test::dataFolder()) / "app";
    fs::copy_file(data / "inputState.cs", folder / "run.cs");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "env -u DISPLAY -u WAYLAND_DISPLAY ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;

    // Every expected line appears, in order.
    EXPECT_EQ(test::linesMissingInOrder(output, data / "inputState.out"), std::vector<std::string>())
        << output;
    fs::remove_all(folder);
}

// The input functions of the program itself on a machine without
// controllers: every expected line appears, in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

    std::ifstream expectedFile(data / "inputState.out");
    std::stringstream expected;
    expected << expectedFile.rdbuf();
    std::size_t at = 0;
    std::istringstream lines(expected.str());
    for (std::string line; std::getline(lines, line);)
    {
        const std::size_t found = output.find("\n" + line + "\n", at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << output;
        if (found != std::string::npos)
            at = found + line.size() + 1;
    }
    fs::remove_all(folder);
}

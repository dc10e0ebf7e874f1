// The input functions of the program itself on a machine without
// controllers: every expected line appears, in order.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithInput, InputStateScript)
{
    const fs::path folder = test::freshFolder("vorlith_input");
    const fs::path data = fs::path(test::dataFolder()) / "app";
    fs::copy_file(data / "inputState.cs", folder / "run.cs");
    const std::string command = "cd '" + folder.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY '" +
                                std::string(test::vorlithPath()) + "' run.cs 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, count);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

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

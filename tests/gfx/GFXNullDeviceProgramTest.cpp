// The program on a machine without graphics: a script makes the null device
// and reads the adapter registry.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/tempFolder.h"
#include "support/testPaths.h"

TEST(GFXNullDeviceProgram, ScriptCreatesTheNullDevice)
{
    const std::filesystem::path folder = test::freshFolder("gfx_null_program");
    test::writeFile(folder / "run.cs", "GFXInit::createNullDevice();\n"
                                       "echo(GFXInit::getAdapterCount());\n"
                                       "echo(GFXInit::getAdapterName(0));\n"
                                       "echo(GFXInit::getAdapterMode(0, 0));\n"
                                       "echo(getDisplayDeviceInformation());\n");
    const std::string command =
        "cd '" + folder.string() + "' && SDL_VIDEODRIVER=dummy '" + test::vorlithPath() + "' run.cs 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, count);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("\n1\nGFX Null Device\n800 600 false 32 60 0\n(no device)\n"), std::string::npos)
        << output;
}

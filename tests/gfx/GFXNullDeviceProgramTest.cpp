// The program on a machine without graphics: a script makes the null device
// and reads the adapter registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
// Runs vorlith on a script in a fresh folder; the exit status and the output.
int runScript(const char* folderName, const std::string& script, std::string& output)
{
    // A folder named for each test keeps the runs apart, as each writes its script under the same
    // file name.
    const std::filesystem::path folder = test::freshFolder(folderName);
    test::writeFile(folder / "run.cs", script);
    // The setting in front selects SDL's dummy video driver, so the program needs no display.
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    output = run.output;
    // The status and the output are already held in memory, so the folder can go before the caller
    // checks them.
    std::filesystem::remove_all(folder);
    return run.status;
}
} // namespace

TEST(GFXNullDeviceProgram, ScriptCreatesTheNullDevice)
{
    std::string output;
    EXPECT_EQ(runScript("gfx_null_program",
                        "GFXInit::createNullDevice();\n"
                        "echo(GFXInit::getAdapterCount());\n"
                        "echo(GFXInit::getAdapterName(0));\n"
                        "echo(GFXInit::getAdapterMode(0, 0));\n"
                        "echo(getDisplayDeviceInformation());\n",
                        output),
              0)
        << output;
    // Matched as one block, so the order of the lines counts, and the newlines around the 1 keep
    // it from being part of a longer number. The last line reads "(no device)" even though the
    // null device was just made.
    EXPECT_NE(output.find("\n1\nGFX Null Device\n800 600 false 32 60 0\n(no device)\n"), std::string::npos)
        << output;
}

TEST(GFXNullDeviceProgram, ScriptDeclaresStatesFlushesTexturesAndPrintsProfiles)
{
    std::string output;
    // The script declares the sampler state first, because the state block then refers to it by
    // name.
    EXPECT_EQ(
        runScript("gfx_null_states",
                  "GFXInit::createNullDevice();\n"
                  "singleton GFXSamplerStateData(RunSamplerClamp) { addressModeU = GFXAddressClamp; };\n"
                  "singleton GFXStateBlockData(RunStateBlock) { samplerStates[0] = RunSamplerClamp; };\n"
                  "echo(RunStateBlock.samplerStates[0]);\n"
                  "flushTextureCache();\n"
                  "echo(getTextureProfileStats());\n",
                  output),
        0)
        << output;
    EXPECT_NE(output.find("RunSamplerClamp\n"), std::string::npos) << output;
    // A profile is listed even when its figures are zero.
    EXPECT_NE(output.find("GFXDefaultRenderTargetProfile 0 0.00\n"), std::string::npos) << output;
}

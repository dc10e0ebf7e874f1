// Sound descriptions, parameters, states and sources as a modder's script meets them
// in the running program: each golden script's lines, in order.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace
{
namespace fs = std::filesystem;

TEST(SFXProgram, GoldenScriptsRunInTheProgram)
{
    const fs::path scripts = fs::path(test::dataFolder()).parent_path() / "scripts" / "sfx";
    for (const char* name : {"descriptions", "states", "sources"})
    {
        SCOPED_TRACE(name);
        const fs::path folder = test::freshFolder("vorlith_sfx");
        fs::copy_file(scripts / (std::string(name) + ".cs"), folder / "t.cs");
        const test::ProgramRun run = test::runProgram(folder, "t.cs");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(test::linesMissingInOrder(run.output, scripts / (std::string(name) + ".out")),
                  std::vector<std::string>{})
            << run.output;
        fs::remove_all(folder);
    }
}
} // namespace

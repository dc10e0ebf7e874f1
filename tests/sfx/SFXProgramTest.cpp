// Sound descriptions, parameters, states, sources, profiles and play lists as
// a modder's script meets them in the running program: each golden script's
// lines, in order.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sfx/sfxTestClips.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace
{
namespace fs = std::filesystem;

TEST(SFXProgram, GoldenScriptsRunInTheProgram)
{
    // The golden scripts also run without the program's modules; the
    // sources need the sound system the program starts, so they live apart.
    const fs::path golden = fs::path(test::dataFolder()).parent_path() / "scripts" / "sfx";
    const fs::path data = fs::path(test::dataFolder()) / "sfx";
    // The profiles' script reads a sound file another tool wrote.
    const struct
    {
        fs::path where;
        const char* name;
        const char* soundFile;
    } scripts[] = {{golden, "descriptions", nullptr}, {golden, "states", nullptr},
                   {golden, "playLists", nullptr},    {golden, "spaces", nullptr},
                   {golden, "emitters", nullptr},     {data, "sources", nullptr},
                   {data, "profiles", "tenth.wav"},   {data, "scriptFunctions", "tenth.wav"}};
    for (const auto& [where, name, soundFile] : scripts)
    {
        SCOPED_TRACE(name);
        const fs::path folder = test::freshFolder("vorlith_sfx");
        fs::copy_file(where / (std::string(name) + ".cs"), folder / "t.cs");
        if (soundFile)
            fs::copy_file(where / soundFile, folder / soundFile);
        const test::ProgramRun run = test::runProgram(folder, "t.cs");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(test::linesMissingInOrder(run.output, where / (std::string(name) + ".out")),
                  std::vector<std::string>{})
            << run.output;
        fs::remove_all(folder);
    }
}
} // namespace

// The program run as a player or modder runs it: a script in, console lines
// on standard output, the script's status out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace
{
namespace fs = std::filesystem;

struct ProgramRun
{
    std::string output;
    int status = -1;
};

// Runs the program in folder with the given arguments (already quoted).
ProgramRun runVorlith(const fs::path& folder, const std::string& arguments)
{
    const std::string command =
        "cd '" + folder.string() + "' && '" + test::vorlithPath() + "' " + arguments + " 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.output.append(buffer, count);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

bool hasLine(const std::string& output, const std::string& line)
{
    return ("\n" + output).find("\n" + line + "\n") != std::string::npos;
}
} // namespace

TEST(VorlithProgram, RunsTheGameFolderMainScript)
{
    const fs::path game = test::freshFolder("vorlith_game");
    fs::copy(test::gameFolder(), game, fs::copy_options::recursive);
    const ProgramRun run = runVorlith(game, "");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(hasLine(run.output, "Party of 3: ARVID BRENNA CATO")) << run.output;
    EXPECT_TRUE(hasLine(run.output, "Welcome to Vorlith, traveller.")) << run.output;
    // exec compiled the second script beside its source.
    EXPECT_TRUE(fs::exists(game / "scripts" / "greeting.cs.dso"));
    fs::remove_all(game);
}

TEST(VorlithProgram, ScriptArgumentSetsTheExitStatus)
{
    const fs::path folder = test::freshFolder("vorlith_args");
    struct Case
    {
        const char* script;
        int status;
        const char* line;
    };
    const Case cases[] = {
        {"echo(\"argc \" @ $Game::argc SPC $Game::argv2);\n", 0, "argc 3 extra"},
        {"echo(\"leaving\");\nquitWithStatus(3);\n", 3, "leaving"},
        {"echo(\"x\" ;\n", 1, "run.cs Line: 1 - parse error"},
    };
    for (const Case& c : cases)
    {
        test::writeFile(folder / "run.cs", c.script);
        const ProgramRun run = runVorlith(folder, "run.cs extra");
        EXPECT_EQ(run.status, c.status) << c.script << run.output;
        EXPECT_TRUE(hasLine(run.output, c.line)) << c.script << run.output;
    }
    const ProgramRun missing = runVorlith(folder, "missing.cs");
    EXPECT_EQ(missing.status, 1) << missing.output;
    fs::remove_all(folder);
}

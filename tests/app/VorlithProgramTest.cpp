// The program run as a player or modder runs it: a script in, console lines
// on standard output, the script's status out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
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
        {"quitWithErrorMessage(\"broken %s\", 4);\n", 4, "broken %s"},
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

// A game archive as modders make them: a member named with a doubled slash,
// a stored member that is itself a zip, and an archive comment. The program
// mounts it, lists its scripts through the pattern search and runs them.
TEST(VorlithProgram, RunsScriptsFromAGameArchive)
{
    const fs::path game = test::freshFolder("vorlith_archive");
    test::writeFile(game / "make.py",
                    "import io, zipfile\n"
                    "inner = io.BytesIO()\n"
                    "with zipfile.ZipFile(inner, 'w') as z:\n"
                    "    z.writestr('inner.txt', 'nested')\n"
                    "with zipfile.ZipFile('pack.qel', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                    "    z.writestr('a//b.cs', 'echo(\"ran b from the archive\");\\n')\n"
                    "    z.writestr('a\\\\c\\\\', '')\n"
                    "    z.writestr('tools/c.cs', 'echo(\"ran c from the archive\");\\n')\n"
                    "    z.writestr(zipfile.ZipInfo('nested.zip'), inner.getvalue(), zipfile.ZIP_STORED)\n"
                    "    z.comment = b'a game archive'\n");
    ASSERT_EQ(std::system(("cd '" + game.string() + "' && python3 make.py").c_str()), 0);
    fs::remove(game / "make.py");
    test::writeFile(game / "main.cs",
                    "$Scripts::ignoreDSOs = true;\n"
                    "for (%f = findFirstFile(\"*.cs\"); %f !$= \"\"; %f = findNextFile(\"*.cs\"))\n"
                    "{\n"
                    "   echo(\"script \" @ %f);\n"
                    "   if (%f !$= \"main.cs\")\n"
                    "      exec(%f);\n"
                    "}\n"
                    "echo(\"nested \" @ isFile(\"pack/nested.zip\"));\n");
    const ProgramRun run = runVorlith(game, "");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line : {"script main.cs", "script pack/a/b.cs", "script pack/tools/c.cs",
                             "ran b from the archive", "ran c from the archive", "nested 1"})
        EXPECT_TRUE(hasLine(run.output, line)) << line << "\n" << run.output;
    fs::remove_all(game);
}

TEST(VorlithProgram, PrecisionTimersAndFreeMemoryDump)
{
    const fs::path folder = test::freshFolder("vorlith_process_services");
    test::writeFile(folder / "run.cs", "echo(\"start \" @ startPrecisionTimer());\n"
                                       "echo(\"stop \" @ stopPrecisionTimer(99));\n"
                                       "freeMemoryDump();\n");
    const ProgramRun run = runVorlith(folder, "run.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(hasLine(run.output, "start 1")) << run.output;
    EXPECT_TRUE(hasLine(run.output, "stop -1")) << run.output;
    EXPECT_TRUE(hasLine(run.output, "Total free blocks: 0  Max Depth: 0  Min Depth: 1000  Average Depth: 0"))
        << run.output;
    EXPECT_EQ(run.output.find("Size: "), std::string::npos) << run.output;
    fs::remove_all(folder);
}

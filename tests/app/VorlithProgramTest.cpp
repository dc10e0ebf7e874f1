// The program run as a player or modder runs it: a script in, console lines
// on standard output, the script's status out.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platformInstance.h"
#include "shim/sdlHeaders.h"
#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace
{
namespace fs = std::filesystem;

using test::hasLine;
using test::ProgramRun;

// Runs the program in folder with the given arguments (already quoted).
ProgramRun runVorlith(const fs::path& folder, const std::string& arguments,
                      const std::string& environment = "")
{
    return test::runProgram(folder, arguments, environment);
}
} // namespace

// The game folder as the build assembles it: without a display its main
// script draws the showcase's frames on the null device and reports them.
TEST(VorlithProgram, RunsTheGameFolderMainScript)
{
    const fs::path game = test::builtGameCopy("vorlith_game");
    const ProgramRun run = runVorlith(game, "", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Vorlith - 300 frames on NullDevice with "), std::string::npos) << run.output;
    EXPECT_TRUE(hasLine(run.output, "Vorlith - goodbye.")) << run.output;
    // exec compiled the start-up scripts beside their sources.
    EXPECT_TRUE(fs::exists(game / "core" / "scripts" / "session.cs.dso"));
    fs::remove_all(game);
}

// A wrong command line says what it expects and ends with status 2.
TEST(VorlithProgram, TheMainScriptRefusesAnUnknownArgument)
{
    const fs::path game = test::builtGameCopy("vorlith_game_arguments");
    const ProgramRun run = runVorlith(game, "main.cs -lighting sideways", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_TRUE(hasLine(
        run.output, "Vorlith - unknown argument '-lighting'; expected -level NAME, -lighting "
                    "basic|advanced, -frames N, -shot NAME, -contentcheck NAMESFILE, -play SCRIPT, -seed N, -editor"))
        << run.output;
    fs::remove_all(game);
}

// -editor opens the showcase in the level editor; without a display the
// editor's views draw on the null device. A quiet run says only what went
// wrong; a play script asks whether the editor is open.
TEST(VorlithProgram, TheEditorOpensTheShowcaseWithoutADisplay)
{
    const fs::path game = test::builtGameCopy("vorlith_game_editor");
    const ProgramRun quiet = runVorlith(game, "main.cs -editor", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_NE(quiet.output.find("Vorlith - 300 frames on NullDevice"), std::string::npos) << quiet.output;
    // Even a quiet run says that nothing shows the editor.
    EXPECT_TRUE(hasLine(quiet.output, "Level editor - there is no display: the editor opens where nothing shows it"))
        << quiet.output;
    test::writeFile(game / "editorOpen.cs",
                    "function editorOpen(%tries)\n"
                    "{\n"
                    "   if (!isLevelEditorOpen() && %tries < 600)\n"
                    "      return schedule(50, 0, editorOpen, %tries + 1);\n"
                    "   echo(\"open \" @ isLevelEditorOpen() @ \" \" @ $LevelEditor::tool);\n"
                    "   quit();\n"
                    "}\n"
                    "editorOpen(0);\n");
    const ProgramRun run = runVorlith(game, "main.cs -editor -play editorOpen.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(hasLine(run.output, "Level editor - editing levels/showcase.mis")) << run.output;
    EXPECT_TRUE(hasLine(run.output, "open 1 World")) << run.output;
    for (const ProgramRun* each : {&quiet, &run})
        for (const char* fault : {"Register object failed", "Unable to find", "Unknown command"})
            EXPECT_EQ(each->output.find(fault), std::string::npos) << fault << "\n" << each->output;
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

TEST(VorlithProgram, OnExitRunsAtShutdownAfterTheScript)
{
    const fs::path folder = test::freshFolder("vorlith_onexit");
    test::writeFile(folder / "main.cs", "function onExit() { echo(\"bye\"); }\necho(\"hello\");\n");
    const ProgramRun run = runVorlith(folder, "");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::size_t hello = run.output.find("hello\n");
    const std::size_t bye = run.output.find("bye\n");
    ASSERT_NE(hello, std::string::npos) << run.output;
    ASSERT_NE(bye, std::string::npos) << run.output;
    EXPECT_LT(hello, bye);
    fs::remove_all(folder);
}

TEST(VorlithProgram, ProjectUserPathAndMissingScripts)
{
    const fs::path folder = test::freshFolder("vorlith_project");
    const fs::path project = folder / "project";
    fs::create_directories(project);
    test::writeFile(project / "x.cs", "echo(\"argc \" @ $Game::argc SPC $Game::argv1 SPC getUserPath());\n"
                                      "echo(\"archive \" @ isFile(\"pack/in.cs\") @ isFile(\"in.cs\"));\n");
    // Archives are searched for in the game folder the program starts in,
    // never again in a project's.
    test::writeFile(project / "make.py", "import zipfile\n"
                                         "with zipfile.ZipFile('pack.qel', 'w') as z:\n"
                                         "    z.writestr('in.cs', 'echo(1);')\n");
    ASSERT_EQ(std::system(("cd '" + project.string() + "' && python3 make.py").c_str()), 0);

    const ProgramRun run = runVorlith(folder, "-project project x.cs -USER_PATH=" + (folder / "u").string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(hasLine(run.output, "argc 5 -project " + (folder / "u").string() + "/")) << run.output;
    EXPECT_TRUE(hasLine(run.output, "archive 00")) << run.output;

    const ProgramRun plain = runVorlith(folder, "-project project x.cs");
    EXPECT_EQ(plain.status, 0) << plain.output;
    EXPECT_NE(plain.output.find("argc 4 -project "), std::string::npos) << plain.output;

    // Two '=' make no user folder option; the named script falls back to main.cs.
    test::writeFile(folder / "main.cs", "echo(\"main ran\");\n");
    const ProgramRun fallback = runVorlith(folder, "nothere.cs '-user_path=a=b'");
    EXPECT_EQ(fallback.status, 0) << fallback.output;
    EXPECT_TRUE(hasLine(fallback.output, "main ran")) << fallback.output;
    // It falls back without a word.
    EXPECT_EQ(fallback.output.find("trying \"main.cs\""), std::string::npos) << fallback.output;

    // "-project" as the last argument is a script name that does not open.
    const ProgramRun last = runVorlith(folder, "-project");
    EXPECT_EQ(last.status, 0) << last.output;
    EXPECT_TRUE(hasLine(last.output, "main ran")) << last.output;
    EXPECT_EQ(last.output.find("trying \"main.cs\""), std::string::npos) << last.output;

    fs::remove(folder / "main.cs");
    const ProgramRun missing = runVorlith(folder, "\"\"");
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_TRUE(hasLine(missing.output, "Error: Failed to open \"main.cs\".")) << missing.output;
    EXPECT_TRUE(hasLine(missing.output, "Error: Failed to initialize game, shutting down."))
        << missing.output;
    EXPECT_EQ(missing.output.find("isn't properly out of the bins"), std::string::npos) << missing.output;

    const ProgramRun tooLong = runVorlith(folder, "-project " + std::string(1100, 'p') + " x.cs");
    EXPECT_EQ(tooLong.status, 1) << tooLong.output;
    EXPECT_NE(tooLong.output.find("the project folder path is too long"), std::string::npos)
        << tooLong.output;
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

// Damaged archives in the game folder are refused as the folder mounts,
// before the console prints on standard output: the refusals are said there
// all the same, after the banner, in a game run and in a plain script's run,
// and the game goes on without the archives.
TEST(VorlithProgram, ARefusedArchiveIsSaidOnStandardOutputInEveryRun)
{
    const fs::path game = test::builtGameCopy("vorlith_bad_archive");
    // One archive whose central directory claims the zip64 form, one with a
    // member whose name leaves the archive beside a good one.
    test::writeFile(game / "make.py", "import zipfile\n"
                                      "with zipfile.ZipFile('wide.qel', 'w') as z:\n"
                                      "    z.writestr('wide.txt', 'wide')\n"
                                      "data = bytearray(open('wide.qel', 'rb').read())\n"
                                      "end = data.rfind(b'PK\\x05\\x06')\n"
                                      "data[end + 16:end + 20] = b'\\xff\\xff\\xff\\xff'\n"
                                      "open('wide.qel', 'wb').write(bytes(data))\n"
                                      "with zipfile.ZipFile('escape.qel', 'w') as z:\n"
                                      "    z.writestr('../../outside_z.txt', 'out')\n"
                                      "    z.writestr('inside_z.txt', 'in')\n");
    ASSERT_EQ(std::system(("cd '" + game.string() + "' && python3 make.py").c_str()), 0);
    fs::remove(game / "make.py");
    test::writeFile(game / "plain.cs", "echo(\"plain ran \" @ isFile(\"escape/inside_z.txt\"));\n");
    const struct
    {
        const char* arguments;
        const char* ran;
    } runs[] = {{"main.cs -frames 3", "Vorlith - goodbye."}, {"plain.cs", "plain ran 1"}};
    for (const auto& row : runs)
    {
        SCOPED_TRACE(row.arguments);
        const ProgramRun run = runVorlith(game, row.arguments, "SDL_VIDEODRIVER=dummy env -u DISPLAY ");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(hasLine(run.output, row.ran)) << run.output;
        EXPECT_EQ(run.output.rfind("Quenor 3D ", 0), 0u) << "the banner comes first\n" << run.output;
        std::size_t zip64 = 0, escape = 0;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
        {
            zip64 += line.find("wide.qel: Zip64 archives are not supported.") != std::string::npos;
            escape += line.find("Ignoring member ../../outside_z.txt") != std::string::npos;
        }
        EXPECT_EQ(zip64, 1u) << run.output;
        EXPECT_EQ(escape, 1u) << run.output;
        EXPECT_FALSE(fs::exists(game.parent_path() / "outside_z.txt"));
    }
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

TEST(VorlithProgram, FailedCommandLineShowsTheErrorBoxAndSkipsShutdown)
{
    const fs::path folder = test::freshFolder("vorlith_fail");
    // The named script is missing, so main.cs is tried, and it does not compile.
    test::writeFile(folder / "main.cs", "function onExit() { echo(\"shut down\"); }\necho(\"x\" ;\n");
    const ProgramRun run = runVorlith(folder, "missing.cs");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output.find("trying \"main.cs\""), std::string::npos) << run.output;
    EXPECT_TRUE(hasLine(run.output, "Error: Failed to initialize game, shutting down.")) << run.output;
    EXPECT_FALSE(hasLine(run.output, "shut down")) << run.output;
    // What the engine's modules put into the scenes left them before the end.
    EXPECT_EQ(run.output.find("isn't properly out of the bins"), std::string::npos) << run.output;
    fs::remove_all(folder);
}

TEST(VorlithProgram, SecondInstanceIsExcluded)
{
    const fs::path folder = test::freshFolder("vorlith_instance");
    // The first instance: this test process holds the identifier.
    ASSERT_TRUE(Platform::excludeOtherInstances("QuenorTest"));
    test::writeFile(folder / "run.cs", "echo(\"exclusive\" SPC excludeOtherInstance(\"QuenorTest\"));\n"
                                       "echo(\"other\" SPC excludeOtherInstance(\"QuenorOther\"));\n"
                                       "echo(\"path\" SPC excludeOtherInstance(\"../x\"));\n");
    ProgramRun run = runVorlith(folder, "run.cs");
    EXPECT_TRUE(hasLine(run.output, "exclusive 0")) << run.output;
    EXPECT_TRUE(hasLine(run.output, "other 1")) << run.output;
    EXPECT_TRUE(hasLine(run.output, "path 0")) << run.output;
    Platform::releaseInstanceLock();
    run = runVorlith(folder, "run.cs");
    EXPECT_TRUE(hasLine(run.output, "exclusive 1")) << run.output;
    fs::remove_all(folder);
}

TEST(VorlithProgram, RestartRelaunchesOnceWithoutArguments)
{
    const fs::path folder = test::freshFolder("vorlith_restart");
    test::writeFile(folder / "run.cs", "echo(\"restarting\");\nrestartInstance();\n");
    // The relaunched copy has no arguments, so it runs main.cs. It inherits
    // standard output, so its lines arrive in this run's output too.
    test::writeFile(folder / "main.cs", "echo(\"relaunched with\" SPC $Game::argc);\n");
    const ProgramRun run = runVorlith(folder, "run.cs extra");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(hasLine(run.output, "relaunched with 1")) << run.output;
    const auto first = run.output.find("restarting");
    EXPECT_EQ(run.output.find("restarting", first + 1), std::string::npos) << run.output;
    fs::remove_all(folder);
}

TEST(VorlithProgram, ClipboardSplashAndBoxesEndToEnd)
{
    const fs::path folder = test::freshFolder("vorlith_windows");
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(SDL_SaveBMP(picture, (folder / "splash.bmp").string().c_str()), 0);
    SDL_FreeSurface(picture);
    test::writeFile(
        folder / "run.cs",
        "echo(\"set\" SPC setClipboard(\"Grüße, 世界\"));\n"
        "echo(\"clip\" SPC getClipboard());\n"
        "echo(\"splash\" SPC displaySplashWindow(\"splash.bmp\"));\n"
        "closeSplashWindow();\n"
        "echo(\"bad splash\" SPC displaySplashWindow(\"run.cs\"));\n"
        "$Platform::headlessBoxAnswer = \"No\";\n"
        "echo(\"answer\" SPC messageBox(\"Save?\", \"Keep the map?\", \"SaveDontSave\", \"Question\"));\n"
        "quitWithErrorMessage(\"The end %s\");\n");
    const ProgramRun run = runVorlith(folder, "run.cs", "SDL_VIDEODRIVER=offscreen ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(hasLine(run.output, "set 1")) << run.output;
    EXPECT_TRUE(hasLine(run.output, "clip Grüße, 世界")) << run.output;
    EXPECT_TRUE(hasLine(run.output, "splash 1")) << run.output;
    EXPECT_TRUE(hasLine(run.output, "bad splash 0")) << run.output;
    EXPECT_TRUE(hasLine(run.output, "Save?: Keep the map?")) << run.output;
    EXPECT_TRUE(hasLine(run.output, "answer 4")) << run.output;
    EXPECT_TRUE(hasLine(run.output, "Error: The end %s")) << run.output;
    fs::remove_all(folder);
}

// The frame loop runs until the script quits: a scheduled line arrives some
// frames after the main script's, and "onExit" comes last, on standard
// output and in the log file alike.
TEST(VorlithProgram, FrameLoopRunsScheduledScriptsUntilQuit)
{
    const fs::path folder = test::freshFolder("vorlith_frames");
    test::writeFile(folder / "main.cs", "setLogMode(2);\n"
                                        "function onExit() { echo(\"exit line\"); }\n"
                                        "function later(%start)\n"
                                        "{\n"
                                        "   echo(\"later line\" SPC (getSimTime() - %start >= 100));\n"
                                        "   quit();\n"
                                        "}\n"
                                        "echo(\"first line\");\n"
                                        "schedule(100, 0, \"later\", getSimTime());\n");
    const ProgramRun run = runVorlith(folder, "main.cs -user_path=" + (folder / "u").string(),
                                      "SDL_VIDEODRIVER=dummy env -u DISPLAY ");
    EXPECT_EQ(run.status, 0) << run.output;
    std::ifstream logFile(folder / "u" / "console.log");
    std::stringstream log;
    log << logFile.rdbuf();
    std::string logText = log.str();
    std::erase(logText, '\r');
    for (const std::string& text : {run.output, logText})
    {
        const std::size_t first = text.find("first line\n");
        const std::size_t later = text.find("later line 1\n");
        const std::size_t exit = text.find("exit line\n");
        ASSERT_NE(first, std::string::npos) << text;
        ASSERT_NE(later, std::string::npos) << text;
        ASSERT_NE(exit, std::string::npos) << text;
        EXPECT_LT(first, later);
        EXPECT_LT(later, exit);
    }
    fs::remove_all(folder);
}

TEST(VorlithProgram, RestartRunsTheWholeShutdownFirst)
{
    const fs::path folder = test::freshFolder("vorlith_restart_order");
    test::writeFile(folder / "run.cs",
                    "function onExit() { echo(\"shut down\" SPC isObject(GlobalActionMap)); }\n"
                    "restartInstance();\n");
    test::writeFile(folder / "main.cs", "echo(\"relaunched\");\n");
    const ProgramRun run = runVorlith(folder, "run.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::size_t shutDown = run.output.find("shut down 1\n");
    const std::size_t relaunched = run.output.find("relaunched\n");
    ASSERT_NE(shutDown, std::string::npos) << run.output;
    ASSERT_NE(relaunched, std::string::npos) << run.output;
    EXPECT_LT(shutDown, relaunched);
    fs::remove_all(folder);
}

namespace
{
// A loopback port that was free a moment ago.
int freeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// One connection to the program's port on this machine; -1 when refused.
int connectLoopback(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

// Connects once the program listens; -1 after twenty seconds.
int connectWhenListening(int port)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (const int fd = connectLoopback(port); fd >= 0)
            return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// What arrives on fd until the program hangs up, for at most five seconds.
std::string readUntilClosed(int fd)
{
    const timeval wait{0, 200 * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    std::string text;
    char buffer[256];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline)
    {
        const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
            break;
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Connects once the program listens, logs in and asks the program to quit,
// then waits for it to hang up.
void quitThroughTheRemoteConsole(int port)
{
    const int fd = connectWhenListening(port);
    if (fd < 0)
        return;
    const std::string lines = "pass\nquit();\n";
    if (::send(fd, lines.data(), lines.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(lines.size()))
        readUntilClosed(fd);
    close(fd);
}
} // namespace

// The engine's modules start with the program: the remote console listens,
// keeps the loop running and runs what a logged-in client types.
TEST(VorlithProgram, TheRemoteConsoleListensInTheProgram)
{
    const fs::path folder = test::freshFolder("vorlith_telnet");
    const int port = freeLoopbackPort();
    ASSERT_GT(port, 0);
    test::writeFile(folder / "run.cs", "telnetSetParameters(" + std::to_string(port) +
                                           ", \"pass\", \"listen\");\n"
                                           "schedule(30000, 0, \"quit\");\n");
    std::thread client(quitThroughTheRemoteConsole, port);
    const ProgramRun run = runVorlith(folder, "run.cs");
    client.join();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(hasLine(run.output, "Telnet connection from 127.0.0.1")) << run.output;
    fs::remove_all(folder);
}

// Without windows, a run with nothing left to wait for ends by itself once
// its last scheduled event has run, with the status the script set.
TEST(VorlithProgram, AHeadlessRunEndsWhenNothingIsLeftToWaitFor)
{
    const fs::path folder = test::freshFolder("vorlith_idle");
    test::writeFile(folder / "run.cs", "function step(%n)\n"
                                       "{\n"
                                       "   echo(\"step \" @ %n);\n"
                                       "   if (%n < 3)\n"
                                       "      schedule(20, 0, \"step\", %n + 1);\n"
                                       "   else\n"
                                       "      $Game::done = 1;\n"
                                       "}\n"
                                       "function onExit() { echo(\"done \" @ $Game::done); }\n"
                                       "step(1);\n");
    const ProgramRun run = runVorlith(folder, "run.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::size_t third = run.output.find("step 3\n");
    const std::size_t done = run.output.find("done 1\n");
    ASSERT_NE(third, std::string::npos) << run.output;
    ASSERT_NE(done, std::string::npos) << run.output;
    EXPECT_LT(third, done);
    fs::remove_all(folder);
}

// A script run outside the game's folder on a machine without a display
// prints the banner and its own lines, nothing else: tools read that output.
TEST(VorlithProgram, AHeadlessScriptRunPrintsOnlyTheBannerAndItsLines)
{
    const fs::path folder = test::freshFolder("vorlith_quiet");
    test::writeFile(folder / "run.cs", "echo(\"only this\");\n");
    const ProgramRun run = runVorlith(
        folder, "run.cs", "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR ");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::size_t banner = run.output.find('\n');
    ASSERT_NE(banner, std::string::npos) << run.output;
    // The banner names the version the build was made from: the project's
    // version and, in a git checkout, its commit.
    EXPECT_TRUE(std::regex_match(run.output.substr(0, banner),
                                 std::regex(R"(Quenor 3D [0-9]+\.[0-9]+\.[0-9]+( \([0-9a-f]+(-dirty)?\))?)")))
        << run.output;
    // A plain script reads none of the game's files.
    EXPECT_EQ(run.output.substr(banner + 1), "only this\n");
    fs::remove_all(folder);
}

// A folder that holds a game's main script is the game's, whichever of its
// scripts runs: one without the game's item database and item lists says so
// once each, before the script runs.
TEST(VorlithProgram, AScriptInAGameFolderReadsTheGameFilesBeforeItRuns)
{
    const fs::path folder = test::freshFolder("vorlith_gamefiles");
    test::writeFile(folder / "main.cs", "echo(\"main\");\n");
    test::writeFile(folder / "mod.cs", "echo(\"mod\");\n");
    for (const char* name : {"main", "mod"})
    {
        const std::string script = name;
        const ProgramRun run =
            runVorlith(folder, script + ".cs",
                       "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR ");
        EXPECT_EQ(run.status, 0) << run.output;
        const std::size_t banner = run.output.find('\n');
        ASSERT_NE(banner, std::string::npos) << run.output;
        EXPECT_EQ(
            run.output.substr(banner + 1),
            "Warning: ItemDatabaseQel::loadFromFile - could not open dat file: scripts/data/core/items.dat.\n"
            "Warning: ItemlistDatabase::openItemlistFile - Error opening itemlist "
            "database scripts/data/core/itemlists.dat.\n" +
                script + "\n");
    }
    fs::remove_all(folder);
}

// Ctrl-C or SIGTERM from outside: the first asks the program to quit, so an
// idle run says goodbye through onExit; a script that never returns cannot
// read that request, and the next signal ends it.
TEST(VorlithProgram, QuitSignalsEndIdleAndRunawayRuns)
{
    const fs::path folder = test::freshFolder("vorlith_signals");
    test::writeFile(folder / "idle.cs", "function onExit() { echo(\"bye from onExit\"); }\n"
                                        "schedule(60000, 0, \"quit\");\n"
                                        "echo(\"ready\");\n");
    test::writeFile(folder / "runaway.cs", "function onExit() { echo(\"bye from onExit\"); }\n"
                                           "function spin() { echo(\"ready\"); while (1) {} }\n"
                                           "schedule(1, 0, \"spin\");\n");
    struct Case
    {
        const char* script;
        const char* signals; // shell words: what to send once the script is ready
        const char* status;
        bool onExit;
    };
    const Case cases[] = {
        {"idle.cs", "kill -INT $p", "status=0", true},
        {"idle.cs", "kill -TERM $p", "status=0", true},
        {"runaway.cs", "kill -INT $p; taken; kill -INT $p", "status=130", false},
    };
    for (const Case& c : cases)
    {
        // Two signals pending at once arrive as one, so the second is sent
        // only once the kernel has handed the first to the program (its
        // bit has left the process's pending set, /proc's ShdPnd; SIGINT is
        // bit 1). The last case's output goes first: its "ready" line would
        // send the signal before the new run has even started. Bounded waits: 30 s for the ready line, 10 s for the
        // first signal to be taken, 60 s for the end.
        const std::string command =
            "taken() { for i in $(seq 1000); do "
            "v=$(sed -n 's/^ShdPnd:[[:space:]]*//p' /proc/$p/status 2>/dev/null); "
            "[ -n \"$v\" ] && [ $((0x$v & 2)) -eq 0 ] && return 0; sleep 0.01; done; }; "
            "cd '" +
            folder.string() + "' || exit 9; rm -f out.txt; SDL_VIDEODRIVER=dummy '" + test::vorlithPath() + "' " + c.script +
            " >out.txt 2>&1 & p=$!; "
            "for i in $(seq 600); do grep -qs '^ready$' out.txt && break; sleep 0.05; done; " +
            c.signals +
            "; ( sleep 60; kill -KILL $p ) >/dev/null 2>&1 & w=$!; "
            "wait $p; echo status=$?; kill $w 2>/dev/null; cat out.txt";
        const ProgramRun run = test::runCommand(command);
        EXPECT_TRUE(hasLine(run.output, c.status)) << c.script << " " << c.signals << "\n" << run.output;
        EXPECT_TRUE(hasLine(run.output, "ready")) << run.output;
        EXPECT_EQ(hasLine(run.output, "bye from onExit"), c.onExit) << c.script << "\n" << run.output;
    }
    fs::remove_all(folder);
}

// A program the game starts holds none of its sockets, and a run without
// windows waits for the program's end to be reported before it ends.
TEST(VorlithProgram, LaunchedProgramsHoldNoSocketAndAreWaitedFor)
{
    const fs::path folder = test::freshFolder("vorlith_launch");
    const int port = freeLoopbackPort();
    ASSERT_GT(port, 0);
    test::writeFile(folder / "fds.sh",
                    "sleep 0.5\nfor f in /proc/$$/fd/*; do readlink \"$f\"; done > fds.txt\n");
    test::writeFile(folder / "sockets.cs",
                    "telnetSetParameters(" + std::to_string(port) +
                        ", \"pass\", \"listen\");\n"
                        "setNetPort(0);\n"
                        "function onExecuteDone(%ended)\n"
                        "{\n"
                        "   echo(\"execute done \" @ %ended);\n"
                        "   quit();\n"
                        "}\n"
                        "echo(\"started \" @ shellExecute(\"/bin/sh\", \"fds.sh\"));\n");
    const ProgramRun sockets = runVorlith(folder, "sockets.cs");
    EXPECT_EQ(sockets.status, 0) << sockets.output;
    EXPECT_TRUE(hasLine(sockets.output, "started 1")) << sockets.output;
    EXPECT_TRUE(hasLine(sockets.output, "execute done 1")) << sockets.output;
    std::ifstream listing(folder / "fds.txt");
    std::stringstream fds;
    fds << listing.rdbuf();
    EXPECT_FALSE(fds.str().empty());
    EXPECT_EQ(fds.str().find("socket:"), std::string::npos) << fds.str();

    // Nothing else keeps this run going: only the program it started.
    test::writeFile(folder / "wait.cs",
                    "function onExecuteDone(%ended) { echo(\"execute done \" @ %ended); }\n"
                    "function onExit() { echo(\"exit\"); }\n"
                    "shellExecute(\"/bin/sleep\", \"0.5\");\n");
    const ProgramRun waited = runVorlith(folder, "wait.cs");
    EXPECT_EQ(waited.status, 0) << waited.output;
    const std::size_t done = waited.output.find("execute done 1\n");
    const std::size_t exit = waited.output.find("exit\n");
    ASSERT_NE(done, std::string::npos) << waited.output;
    ASSERT_NE(exit, std::string::npos) << waited.output;
    EXPECT_LT(done, exit);
    fs::remove_all(folder);
}

// The remote console in the program: without a console password a bare
// Enter gives no access, and a crowd of silent connections cannot take the
// descriptors the engine needs to open files.
TEST(VorlithProgram, TheRemoteConsoleLetsNoOneInAndSilentCrowdsOut)
{
    const fs::path folder = test::freshFolder("vorlith_telnet_locked");
    const int port = freeLoopbackPort();
    ASSERT_GT(port, 0);
    test::writeFile(folder / "run.cs", "telnetSetParameters(" + std::to_string(port) +
                                           ", \"\", \"listen\");\n"
                                           "$start = getRealTime();\n"
                                           "function probe()\n"
                                           "{\n"
                                           "   // Before a silent client's time is up.\n"
                                           "   if (!isFile(\"crowd.txt\") && getRealTime() - $start < 7000)\n"
                                           "      return schedule(50, 0, probe);\n"
                                           "   %file = new FileObject();\n"
                                           "   echo(\"opened \" @ %file.openForWrite(\"probe.txt\"));\n"
                                           "   %file.close();\n"
                                           "   %file.delete();\n"
                                           "   quit();\n"
                                           "}\n"
                                           "probe();\n"
                                           "schedule(60000, 0, quit);\n");
    std::string bareEnter;
    std::atomic<bool> programDone{false};
    std::thread clients(
        [&]
        {
            const int first = connectWhenListening(port);
            if (first < 0)
                return;
            ::send(first, "\n\n\n", 3, MSG_NOSIGNAL);
            bareEnter = readUntilClosed(first);
            close(first);
            std::vector<int> crowd;
            // Well within the time a silent client is given: the cap alone must hold.
            const auto crowdDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            for (int i = 0; i < 70 && std::chrono::steady_clock::now() < crowdDeadline; ++i)
            {
                if (const int fd = connectLoopback(port); fd >= 0)
                    crowd.push_back(fd);
                // The program takes one a frame: a full backlog would delay the next by a second.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // Time for the program to take in the last of them.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            test::writeFile(folder / "crowd.txt", std::to_string(crowd.size()));
            // The crowd stays until the program has probed and gone.
            const auto holdDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!programDone && std::chrono::steady_clock::now() < holdDeadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            for (const int fd : crowd)
                close(fd);
        });
    // Fewer descriptors than silent peers: the program itself needs about ten.
    const ProgramRun run = runVorlith(folder, "run.cs", "ulimit -n 64; ");
    programDone = true;
    clients.join();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("TelnetConsole - no console password is set: full access is off."),
              std::string::npos)
        << run.output;
    EXPECT_NE(bareEnter.find("Too many tries... cya."), std::string::npos) << bareEnter;
    EXPECT_EQ(bareEnter.find("\r\n%"), std::string::npos) << bareEnter;
    EXPECT_TRUE(hasLine(run.output, "opened 1")) << run.output;
    fs::remove_all(folder);
}

// A server that allows connections, flooded with handshakes from one host by
// a Python peer: it keeps its memory, refuses past its limit with a line
// that says so, and a real client (a second program) still connects.
TEST(VorlithProgram, AHandshakeFloodLeavesTheServerWholeAndOpen)
{
    const fs::path folder = test::freshFolder("vorlith_net_server");
    const fs::path clientFolder = test::freshFolder("vorlith_net_client");
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(udp, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(udp, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    close(udp);
    ASSERT_GT(port, 0);
    test::writeFile(folder / "run.cs",
                    "setNetPort(" + std::to_string(port) +
                        ");\n"
                        "allowConnections(true);\n"
                        "$seen = -1;\n"
                        "function watch()\n"
                        "{\n"
                        "   if (ClientGroup.getCount() != $seen)\n"
                        "   {\n"
                        "      $seen = ClientGroup.getCount();\n"
                        "      echo(\"clients \" @ $seen);\n"
                        "   }\n"
                        "   if ($done $= \"\" && isFile(\"client.done\"))\n"
                        "      $done = getRealTime();\n"
                        "   if ($done !$= \"\" && $seen == 0)\n"
                        "   {\n"
                        "      echo(\"dropped in time \" @ (getRealTime() - $done < 5000));\n"
                        "      quit();\n"
                        "      return;\n"
                        "   }\n"
                        "   schedule(20, 0, watch);\n"
                        "}\n"
                        "watch();\n"
                        "schedule(120000, 0, quit);\n");
    // The client stays long enough for the server's watch to count it, then
    // quits, saying goodbye.
    test::writeFile(clientFolder / "run.cs", "setNetPort(0);\n"
                                             "function Link::onConnectionAccepted(%this) { schedule(500, 0, quit); }\n"
                                             "%c = new GameConnection(Link);\n"
                                             "%c.connect(\"IP:127.0.0.1:" +
                                                 std::to_string(port) +
                                                 "\");\n"
                                                 "schedule(20000, 0, quit);\n");
    std::string report;
    test::ProgramRun client;
    std::thread peer(
        [&]
        {
            const std::string script = std::string(test::dataFolder()) + "/net/handshakeFlood.py";
            const test::ProgramRun flood = test::runCommand(
                "python3 '" + script + "' " + std::to_string(port) + " '" + fs::canonical(folder).string() +
                "' 200 '" + (folder / "flood.txt").string() + "'");
            std::ifstream in(folder / "flood.txt");
            std::getline(in, report);
            report += flood.output;
            client = runVorlith(clientFolder, "run.cs");
            test::writeFile(folder / "client.done", "");
        });
    // Freed memory counts as freed: the sanitizer's quarantine would
    // otherwise grow the resident size with every frame.
    const ProgramRun run =
        runVorlith(folder, "run.cs", "ASAN_OPTIONS=\"${ASAN_OPTIONS}:quarantine_size_mb=0\" ");
    peer.join();
    EXPECT_EQ(run.status, 0) << run.output;
    // Sixteen from one host by default, none of them costing much. The
    // resident size may as well shrink meanwhile, when freed pages go back.
    int grew = 0;
    EXPECT_EQ(std::sscanf(report.c_str(), "server True accepted 16 refused 184 lost 0 grew %d MB", &grew), 1)
        << report;
    EXPECT_LT(grew, 50) << report;
    EXPECT_NE(run.output.find("Refused a connection from IP:127.0.0.1:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("the server keeps 16 connections from this host"), std::string::npos)
        << run.output;
    // The flood's sixteen, gone when it said goodbye; then the real client,
    // which said goodbye too when it quit.
    std::size_t at = 0;
    for (const char* line :
         {"clients 16\n", "clients 0\n", "clients 1\n", "clients 0\n", "dropped in time 1\n"})
    {
        at = run.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << run.output << client.output;
    }
    fs::remove_all(folder);
    fs::remove_all(clientFolder);
}

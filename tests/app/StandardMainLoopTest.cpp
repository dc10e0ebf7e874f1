// The whole start-up, frame loop and shutdown inside this test program. Each
// run happens in a forked child, so the engine it starts and stops leaves
// nothing behind in the test process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/mainLoop.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/sim/sim.h"
#include "core/process.h"
#include "platform/platformCPU.h"
#include "platform/threads/thread.h"
#include "platform/threads/threadPool.h"
#include "qv/gameSystems.h"
#include "shim/win32/win32WindowManager.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

bool gManagersSeenByOnExit = false;

std::size_t threadCount()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

bool allManagersPublished()
{
    return gGameSystems && gGameMap && gRealTimeEventsQuery && CWindowManager::get() && CInvManager::get() &&
           CDialogueManager::get() && CCraftManager::get() && ProgressionTables::get() &&
           CPathfinder2::get() && CPartySystem::get() && GameLanguage::get() && CConverter::get() &&
           CGC::get() && CFactionSystem::get() && RayCastState::get() && CAudioSystem::get() &&
           CRandomSystem::get() && CAnimationSystem::get() && CAlchemyManager::get();
}

bool noManagerPublished()
{
    return !gGameSystems && !gGameMap && !gRealTimeEventsQuery && !CWindowManager::get() &&
           !CInvManager::get() && !CDialogueManager::get() && !CCraftManager::get() &&
           !ProgressionTables::get() && !CPathfinder2::get() && !CPartySystem::get() &&
           !GameLanguage::get() && !CConverter::get() && !CGC::get() && !CFactionSystem::get() &&
           !RayCastState::get() && !CAudioSystem::get() && !CRandomSystem::get() &&
           !CAnimationSystem::get() && !CAlchemyManager::get();
}

// Exit codes of the child: 0 when every check held, else the first that failed.
int runWholeProgram(const fs::path& folder)
{
    if (chdir(folder.c_str()) != 0)
        return 10;
    const char* argv[] = {"vorlith", "main.cs", "-offscreen"};
    StandardMainLoop::init();
    // Start-up lists threads and knows its processor.
    if (!ThreadRegistry::get() || Processor::info.mhz == 0)
        return 18;
    // The worker pool is there with its workers running: asking for it starts none.
    const std::size_t threadsAfterStartUp = threadCount();
    ThreadPool* pool = ThreadPool::getGlobal();
    if (!pool || pool->getName() != String("GLOBAL") || pool->getNumThreads() == 0 ||
        threadCount() > threadsAfterStartUp)
        return 21;
    if (!StandardMainLoop::handleCommandLine(3, argv))
        return 11;
    // The window manager is there from start-up and read its own option.
    auto* windows = static_cast<Win32WindowManager*>(PlatformWindowManager::find());
    if (!windows || !windows->isOffscreen() || windows->getFirstWindow())
        return 15;
    std::int32_t frames = 0;
    while (StandardMainLoop::runFrame())
        if (++frames > 100000)
            return 12;
    StandardMainLoop::shutdown();
    if (!gManagersSeenByOnExit)
        return 13;
    if (!noManagerPublished())
        return 14;
    if (PlatformWindowManager::find())
        return 17;
    if (ThreadRegistry::get())
        return 19;
    return Process::getReturnStatus() == 0 ? 0 : 16;
}
} // namespace

ConsoleFunction(testLoopManagersAtExit, bool, 1, 1, "()")
{
    gManagersSeenByOnExit = allManagersPublished();
    return gManagersSeenByOnExit;
}

TEST(StandardMainLoop, OnExitSeesTheWholeEngineAndShutdownClearsIt)
{
    const fs::path folder = test::freshFolder("main_loop_whole");
    test::writeFile(folder / "main.cs",
                    "function onExit()\n"
                    "{\n"
                    "   echo(\"at exit\" SPC isObject(ModuleDatabase) SPC isObject(AssetDatabase) SPC\n"
                    "        isObject(GlobalActionMap) SPC testLoopManagersAtExit());\n"
                    "}\n"
                    "schedule(50, 0, \"quit\");\n");
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Standard output is the test's own; the child's lines go to a file.
        if (!std::freopen((folder / "out.txt").c_str(), "w", stdout))
            _exit(20);
        // The user data folder the program makes in the home stays in the scratch folder.
        setenv("HOME", folder.c_str(), 1);
        const int code = runWholeProgram(folder);
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    std::FILE* out = std::fopen((folder / "out.txt").c_str(), "r");
    std::string text;
    if (out)
    {
        char buffer[4096];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof(buffer), out)) > 0)
            text.append(buffer, count);
        std::fclose(out);
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("\nat exit 1 1 1 1\n"), std::string::npos) << text;
    fs::remove_all(folder);
}

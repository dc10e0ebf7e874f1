// Linked with the engine's folders and none of the game's (source/qv,
// source/krn_common): the engine starts, runs a plain script through its main
// loop and shuts down on its own, and nothing of the game is there. Each run
// happens in a forked child, so the engine it starts and stops leaves nothing
// behind in the test process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/gamePhase.h"
#include "app/mainLoop.h"
#include "console/sim/simSet.h"
#include "core/process.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/level/trigger.h"
#include "qnr/shapes/shapeImage.h"
#include "support/tempFolder.h"
#include "ts/tsShapeInstance.h"

namespace
{
namespace fs = std::filesystem;

// Exit codes of the child: 0 when the run went through, else the step that failed.
int runScript(const fs::path& folder, const char* script)
{
    if (chdir(folder.c_str()) != 0)
        return 10;
    const char* argv[] = {"vorlith", script, "-offscreen"};
    StandardMainLoop::init();
    if (!StandardMainLoop::handleCommandLine(3, argv))
        return 11;
    std::int32_t frames = 0;
    while (StandardMainLoop::runFrame())
        if (++frames > 100000)
            return 12;
    StandardMainLoop::shutdown();
    return Process::getReturnStatus() == 0 ? 0 : 13;
}

struct ChildRun
{
    int code = -1;
    std::string output;
};

ChildRun runInChild(const fs::path& folder, const char* script)
{
    ChildRun run;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return run;
    if (child == 0)
    {
        // Standard output is the test's own; the child's lines go to a file.
        if (!std::freopen((folder / "out.txt").c_str(), "w", stdout))
            _exit(20);
        setenv("HOME", folder.c_str(), 1);
        const int code = runScript(folder, script);
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return run;
    run.code = WEXITSTATUS(status);
    run.output = test::fileBytes(folder / "out.txt");
    return run;
}
} // namespace

TEST(EngineAlone, NothingFillsTheCallsUpToTheGame)
{
    const GamePhase& phase = gamePhase();
    EXPECT_FALSE(phase.start || phase.stop || phase.checkEvents || phase.hasPendingEvents);
    EXPECT_FALSE(SimSet::smVisibilityRecorder);
    EXPECT_FALSE(TSShapeInstance::smIsKnownMetal || TSShapeInstance::smIsKnownColor);
    EXPECT_FALSE(GameBase::smGameMap.assignToFloor || GameBase::smGameMap.floorAt ||
                 GameBase::smGameMap.recordPersistentId);
    EXPECT_FALSE(Trigger::smHoldForGameplay);
    EXPECT_FALSE(ShapeBaseImageData::smProjectiles.dataType || ShapeBaseImageData::smProjectiles.findData);
    EXPECT_FALSE(EditTSCtrl::smGame.toggleGrid || EditTSCtrl::smGame.screenEdgePan);
}

// A script of nothing but a comment (a file of no bytes is no script to exec).
TEST(EngineAlone, AnEmptyScriptRunsAndEnds)
{
    const fs::path folder = test::freshFolder("engine_alone_empty");
    test::writeFile(folder / "empty.cs", "// nothing\n");
    const ChildRun run = runInChild(folder, "empty.cs");
    EXPECT_EQ(run.code, 0) << run.output;
    fs::remove_all(folder);
}

TEST(EngineAlone, AScriptRunsOnTheEngineAndFindsNothingOfTheGame)
{
    const fs::path folder = test::freshFolder("engine_alone_script");
    test::writeFile(folder / "run.cs",
                    "new SimSet(Shown);\n"
                    "Shown.hideObjects();\n"
                    "%unnamed = new SimSet();\n"
                    "%unnamed.showObjects();\n"
                    "echo(\"engine\" SPC isClass(SimSet) SPC isClass(Trigger) SPC isClass(ShapeBaseImageData));\n"
                    "echo(\"game\" SPC isClass(RTSUnit) SPC isClass(ProjectileData) SPC isClass(GridObject)"
                    " SPC isFunction(connectQelGame));\n"
                    "schedule(20, 0, \"quit\");\n");
    const ChildRun run = runInChild(folder, "run.cs");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("\nengine 1 1 1\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\ngame 0 0 0 0\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Warning: SimSet::showObjects - object "), std::string::npos) << run.output;
    fs::remove_all(folder);
}

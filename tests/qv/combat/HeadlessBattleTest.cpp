// The fight of the battle folder run inside this test program: the whole
// engine started in a forked child on the folder (the null device, the
// level's local game connection, the test's formulas), the game's random
// source seeded by the test, and a watchdog in the frame loop that fails any
// character's turn that lasts over 200 AI steps.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/mainLoop.h"
#include "battleFolder.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/sim.h"
#include "core/process.h"
#include "krn_common/randomSystem.h"
#include "platform/platformTimer.h"
#include "platform/timeManager.h"
#include "qv/gameSystems.h"

namespace fs = std::filesystem;

namespace headless_battle_test
{
constexpr std::uint32_t kAiStepMs = 333;
constexpr std::uint32_t kStepsPerTurn = 200;

std::uint32_t gSeedState = 0;
/// The game time each frame of the child lasts.
std::uint32_t gFrameMs = 16;

/// The runtime library's range from a generator of the test's own.
std::int32_t seededDraw()
{
    gSeedState = gSeedState * 1103515245u + 12345u;
    return std::int32_t((gSeedState >> 16) & 0x7FFF);
}

/// A timer whose every frame lasts the same, so the fight does not follow
/// how busy the machine is.
class FixedFrames final : public PlatformTimer
{
public:
    std::uint32_t getElapsedMs() override { return gFrameMs; }
    void reset() override {}
};

/// Runs the fight in this (child) process; the exit code the child leaves
/// with: the program's status, or 3 after the watchdog's line.
int runBattle(const fs::path& folder, std::uint32_t seed)
{
    if (chdir(folder.c_str()) != 0)
        return 10;
    const char* argv[] = {"vorlith", "main.cs", "-level", "battle", "-play", "battle.cs"};
    // The child is a copy of this test program, after whatever its earlier
    // tests did: a quit one of them asked for would end the first frame, and
    // the user folder they chose would take the run's files.
    Process::requestShutdown(0);
    (void)Process::processEvents();
    std::error_code made;
    fs::create_directories(folder / "user", made);
    Con::setUserDataPathForTesting((folder / "user").c_str());
    StandardMainLoop::init();
    if (!StandardMainLoop::handleCommandLine(6, argv))
        return 11;
    if (TimeManager* pacer = MainLoop::getTimeManager())
        pacer->setTimer(std::make_unique<FixedFrames>());
    // The level is loaded; the fight starts from a scheduled event, after
    // the source is in place.
    gSeedState = seed;
    CRandomSystem::setSource(&seededDraw);
    std::int32_t turnOf = -1;
    std::uint32_t turnSince = Sim::getCurrentTime();
    std::int64_t frames = 0;
    while (StandardMainLoop::runFrame())
    {
        if (++frames > 2000000)
            return 12;
        const CGC* controller = CGC::get();
        if (!controller || !controller->mInCombat)
            continue;
        const std::uint32_t now = Sim::getCurrentTime();
        if (controller->mCombatTurn.mCurrentCharId != turnOf)
        {
            turnOf = controller->mCombatTurn.mCurrentCharId;
            turnSince = now;
        }
        else if (now - turnSince > kStepsPerTurn * kAiStepMs)
        {
            std::printf("watchdog: the turn of %d took over %u steps\n", turnOf, kStepsPerTurn);
            std::fflush(nullptr);
            return 3;
        }
    }
    StandardMainLoop::shutdown();
    return Process::getReturnStatus();
}

struct ChildRun
{
    int status = -1;
    std::string output;
};

ChildRun runInChild(const fs::path& folder, std::uint32_t seed)
{
    ChildRun run;
    const fs::path log = folder / "out.txt";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return run;
    if (child == 0)
    {
        // The child's lines go to a file, both streams in their order.
        if (!std::freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), fileno(stderr)) < 0)
            _exit(20);
        setenv("HOME", folder.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        const int code = runBattle(folder, seed);
        std::fflush(nullptr);
        _exit(code);
    }
    int raw = 0;
    if (waitpid(child, &raw, 0) != child)
        return run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (std::FILE* out = std::fopen(log.c_str(), "r"))
    {
        char buffer[4096];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof(buffer), out)) > 0)
            run.output.append(buffer, count);
        std::fclose(out);
    }
    return run;
}

/// The outcome of every blow in order, and how the fight ended.
std::string blowByBlow(const std::string& output)
{
    std::string text;
    for (const std::string& line : test::battle_folder::linesStarting(output, "Test: Hit "))
        text += line + " ";
    for (const std::string& line : test::battle_folder::linesStarting(output, "battle over "))
        text += line;
    return text;
}

TEST(HeadlessBattle, TheSidesFightUntilOneIsGoneWithinTheWatchdog)
{
    // Every frame lasts 16 ms of game time over the local connection, so the
    // seed alone decides the fight: its first seed is fought twice.
    std::string fought[3];
    const std::uint32_t seeds[3] = {165u, 165u, 2026u};
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(seeds[i]);
        const test::TempFolder game(test::writeBattleFolder("headless_battle"),
                                    test::TempFolder::KeptIfFailed);
        ASSERT_FALSE(game.empty());
        const ChildRun run = runInChild(game, seeds[i]);
        EXPECT_EQ(run.status, 0) << run.output;
        test::expectFoughtOut(run.output);
        fought[i] = blowByBlow(run.output);
    }
    EXPECT_EQ(fought[0], fought[1]);
}

TEST(HeadlessBattle, TheSameSeedFightsTheSameWhateverTheFramesAndTheWaitBeforeIt)
{
    // The second run shows frames of another length and lets the fighters
    // stand seven seconds longer before the fight, their stances looping
    // and varying, and yet the same seed deals the same blows.
    struct Run
    {
        std::uint32_t frameMs;
        std::uint32_t startMs;
    };
    const Run runs[2] = {{16u, 500u}, {41u, 7500u}};
    std::string fought[2];
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(runs[i].frameMs);
        const fs::path game = test::writeBattleFolder("headless_battle_frames");
        ASSERT_FALSE(game.empty());
        {
            std::ofstream play(game / "battle.cs", std::ios::app);
            play << "cancel($battleStartEvent);\n$battleStartEvent = schedule(" << runs[i].startMs
                 << ", 0, battleStart);\n";
        }
        gFrameMs = runs[i].frameMs;
        const ChildRun run = runInChild(game, 165u);
        gFrameMs = 16;
        EXPECT_EQ(run.status, 0) << run.output;
        test::expectFoughtOut(run.output);
        fought[i] = blowByBlow(run.output);
        if (!HasFailure())
            fs::remove_all(game);
    }
    EXPECT_EQ(fought[0], fought[1]);
}

TEST(HeadlessBattle, ATurnThatNeverEndsTripsTheWatchdog)
{
    // With the AI switched off once the fight is on, whoever has the turn
    // keeps it.
    const test::TempFolder game(test::writeBattleFolder("headless_battle_stall"),
                                test::TempFolder::KeptIfFailed);
    ASSERT_FALSE(game.empty());
    {
        std::ofstream play(game / "battle.cs", std::ios::app);
        play << "schedule(1000, 0, disableAI, true);\n";
    }
    const ChildRun run = runInChild(game, 165u);
    EXPECT_EQ(run.status, 3) << run.output;
    const bool tripped = run.output.find("\nwatchdog: the turn of ") != std::string::npos ||
                         run.output.find("\nbattle watchdog: turn ") != std::string::npos;
    EXPECT_TRUE(tripped) << run.output;
    EXPECT_EQ(run.output.find("\nbattle over "), std::string::npos) << run.output;
}
} // namespace headless_battle_test

/*
 * Checks the process-wide signals for init, frame processing, command line and shutdown, using
 * plain functions that leave their trace in globals. The signals outlive a test, so each test
 * removes what it subscribed and resets the globals it counts on.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/process.h"

namespace
{
std::string gCalls;
std::int32_t gFrames = 0;

void tick()
{
    gCalls += 'T';
}
void net()
{
    gCalls += 'N';
}
// Requests the shutdown from inside the second frame, so that same processEvents() call must
// already return false.
void shutdownOnSecondFrame()
{
    if (++gFrames == 2)
        Process::requestShutdown(3);
}
bool refuse()
{
    gCalls += 'R';
    return false;
}
bool accept()
{
    gCalls += 'A';
    return true;
}
std::int32_t gArgc = 0;
const char** gArgv = nullptr;
// Keeps the caller's pointer rather than a copy, so it may be used only while that array lives.
void commandLine(std::int32_t argc, const char** argv)
{
    gArgc = argc;
    gArgv = argv;
}
} // namespace

TEST(Process, ShutdownRequestEndsOneFrameWithItsStatus)
{
    gFrames = 0;
    Process::notifyProcess(&shutdownOnSecondFrame);
    EXPECT_TRUE(Process::processEvents());
    EXPECT_FALSE(Process::processEvents());
    EXPECT_EQ(Process::getReturnStatus(), 3);
    // The request is consumed.
    EXPECT_TRUE(Process::processEvents());
    // The status outlasts the request: it stays 3 until a new request replaces it, as the call
    // without an argument does with 0.
    EXPECT_EQ(Process::getReturnStatus(), 3);
    Process::processSignal().removeDelegate(&shutdownOnSecondFrame);

    Process::requestShutdown();
    EXPECT_FALSE(Process::processEvents());
    EXPECT_EQ(Process::getReturnStatus(), 0);
}

// The lower order value runs first, so net at 0.35 precedes tick at 0.75 although it subscribed
// later.
TEST(Process, ProcessingRunsSubscribersByOrder)
{
    gCalls.clear();
    Process::notifyProcess(&tick, 0.75f);
    Process::notifyProcess(&net, 0.35f);
    EXPECT_TRUE(Process::processEvents());
    EXPECT_EQ(gCalls, "NT");
    Process::processSignal().removeDelegate(&tick);
    Process::processSignal().removeDelegate(&net);
}

TEST(Process, InitAndShutdownStopAtTheFirstRefusal)
{
    gCalls.clear();
    EXPECT_TRUE(Process::init());
    Process::notifyInit(&refuse, 0.1f);
    Process::notifyInit(&accept);
    EXPECT_FALSE(Process::init());
    // The refusal at 0.1 comes before the default order, so accept is never called and leaves no
    // "A".
    EXPECT_EQ(gCalls, "R");
    Process::initSignal().removeDelegate(&refuse);
    Process::initSignal().removeDelegate(&accept);

    gCalls.clear();
    Process::notifyShutdown(&accept);
    EXPECT_TRUE(Process::shutdown());
    EXPECT_EQ(gCalls, "A");
    Process::shutdownSignal().removeDelegate(&accept);
}

TEST(Process, CommandLineReachesSubscribers)
{
    const char* argv[] = {"vorlith", "-level", "x"};
    Process::notifyCommandLine(&commandLine);
    Process::handleCommandLine(3, argv);
    Process::commandLineSignal().removeDelegate(&commandLine);
    EXPECT_EQ(gArgc, 3);
    EXPECT_EQ(gArgv, argv);
}

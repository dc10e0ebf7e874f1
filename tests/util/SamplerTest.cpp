/*
 * Checks the frame sampler from key registration to the CSV file it writes. Keys are registered,
 * then enabled by pattern, and sampling fixes the enabled keys as columns; samples given between
 * beginFrame and endFrame become cells of a row. Stopping comes before the file is read back. Some
 * tests drive the same steps through script functions, with log lines as evidence of what was
 * switched or refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "util/sampler.h"

namespace
{
// The sampler is static state, so it is set up and torn down around each test and no keys carry
// over. SetUp runs after the script engine and the mounted folder are built, and TearDown runs
// before they go.
class Samplers : public ::testing::Test
{
protected:
    void SetUp() override { Sampler::init(); }
    void TearDown() override { Sampler::destroy(); }

    // Runs frames without samples, for tests that care about the rows and not their values.
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Sampler::beginFrame();
            Sampler::endFrame();
        }
    }

    test::ScriptEngine mEngine;
    test::MountedFolder mFolder{"samplerfs"};
};
} // namespace

TEST(SamplerPattern, MatchesBySegments)
{
    const struct
    {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"render", "render/fps", true},
        {"render", "render/gpu/fps", true},
        {"*/fps", "render/fps", true},
        {"*/fps", "render/gpu/fps", false},
        {"*/*/fps", "render/gpu/fps", true},
        {"RENDER/FPS", "render/fps", true},
        {"render/", "render", false},
        {"render*", "render", true},
        {"*", "anything/at/all", true},
        {"audio", "render/fps", false},
        {"", "render", true},
        {"*", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sampler::patternMatches(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

TEST_F(Samplers, EnableSwitchesMatchingKeysAndNotWhileSampling)
{
    Sampler::registerKey("render/fps");
    Sampler::registerKey("render/gpu/fps");
    test::LogCapture log;
    Con::evaluateText("enableSamples(\"render\");");
    EXPECT_TRUE(log.contains("Sampler::enableKeys -- enabling render/fps"));
    EXPECT_TRUE(log.contains("Sampler::enableKeys -- enabling render/gpu/fps"));
    log.clear();
    // The second argument switches keys off; left out, it switches them on. One log line is
    // expected, because render/gpu/fps does not match and stays enabled.
    Con::evaluateText("enableSamples(\"*/fps\", false);");
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("Sampler::enableKeys -- disabling render/fps"));

    Con::evaluateText("beginSampling(\"on.csv\");");
    ASSERT_TRUE(Sampler::isSampling());
    log.clear();
    // The set of columns is fixed once sampling has begun, so the call is refused. The file below
    // shows it: its header holds just the key that was still enabled at the start.
    Con::evaluateText("enableSamples(\"render\");");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "Sampler::enableKeys -- cannot change key states while sampling"));
    Con::evaluateText("stopSampling();");
    EXPECT_EQ(mFolder.read("on.csv"), "render/gpu/fps\n");
}

TEST_F(Samplers, WritesHeaderAndEveryNthFrame)
{
    const std::uint32_t fps = Sampler::registerKey("render/fps");
    // Registered between the others but never enabled, so it gets no column and the later keys'
    // ids do not line up with column positions.
    Sampler::registerKey("audio/voices");
    const std::uint32_t name = Sampler::registerKey("scene/name");
    const std::uint32_t flag = Sampler::registerKey("scene/visible");
    Sampler::enableKeys("render", true);
    Sampler::enableKeys("scene", true);
    // The frequency is set before sampling begins, and the backend is found by a lower-case name
    // here and an upper-case one in a later test.
    Con::evaluateText("$Sampler::frequency = 3; beginSampling(\"log.csv\", \"csv\");");
    ASSERT_TRUE(Sampler::isSampling());

    // With a frequency of 3, seven frames give rows for frames 3 and 6. Frame 7 starts another
    // interval that never completes, so its sample is not written.
    for (int frame = 1; frame <= 7; ++frame)
    {
        Sampler::beginFrame();
        Sampler::sample(fps, static_cast<float>(frame));
        if (frame == 3)
        {
            Sampler::sample(name, "first");
            // A second sample of a key in the same frame replaces the first. The text holds
            // quotes, a comma and a newline, so the cell must be quoted with its inner quotes
            // doubled.
            Sampler::sample(name, "a \"quoted\", split\nvalue");
            Sampler::sample(flag, true);
        }
        // The key held a bool in frame 3 and takes an integer now, so a key is not tied to one
        // type. scene/name gets no sample in this frame, and its cell is empty instead of
        // repeating the old text.
        if (frame == 6)
            Sampler::sample(flag, std::uint32_t{42});
        Sampler::endFrame();
    }
    Sampler::stopSampling();
    EXPECT_EQ(mFolder.read("log.csv"), "render/fps,scene/name,scene/visible\n"
                                       "3.000000,\"a \"\"quoted\"\", split\nvalue\",true\n"
                                       "6.000000,,42\n");
}

TEST_F(Samplers, FailuresLeaveSamplingOff)
{
    test::LogCapture log;
    Con::evaluateText("beginSampling(\"first.csv\");");
    ASSERT_TRUE(Sampler::isSampling());
    // The running sampling ends before the unknown backend name is reported, so a failed start
    // leaves nothing running.
    Con::evaluateText("beginSampling(\"x.csv\", \"XML\");");
    EXPECT_FALSE(Sampler::isSampling()) << "the earlier sampling stops all the same";
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "beginSampling -- No backend called 'XML'"));

    std::filesystem::create_directories(mFolder.native("locked"));
    // Without write permission on the folder the backend cannot create its file in it.
    std::filesystem::permissions(mFolder.native("locked"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    log.clear();
    Con::evaluateText("beginSampling(\"locked/x.csv\");");
    // Write access comes back before the expectations run, so the folder can be cleaned up
    // whatever they find.
    std::filesystem::permissions(mFolder.native("locked"), std::filesystem::perms::owner_all);
    // Root ignores the permission bits, so the open can succeed there and the failure cannot be
    // expected. The stop below then ends that sampling.
    if (getuid() != 0)
    {
        EXPECT_FALSE(Sampler::isSampling());
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "CSVSamplerBackend::init -- could not open 'locked/x.csv' for writing"));
    }
    Sampler::stopSampling();
}

TEST_F(Samplers, NoEnabledKeyWritesEmptyRows)
{
    Sampler::registerKey("quiet/key");
    Sampler::beginSampling("empty.csv", "CSV");
    frames(2);
    Sampler::stopSampling();
    // One newline is the empty header and the other two are the rows of the two frames.
    EXPECT_EQ(mFolder.read("empty.csv"), "\n\n\n");
}

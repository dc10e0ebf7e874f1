// A scene lighting run over a terrain: one step per advance of simulation
// time, the vector pass, progress, the modes and the cache it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gfx/bitmap/gBitmap.h"
#include "lighting/basic/blTerrainSystem.h"
#include "lighting/sceneLightingFixture.h"
#include "support/logCapture.h"

namespace
{
// The tests start a lighting run over a small terrain and step it by advancing simulation time
// until it ends, checking the log, the script variables, the callback and the cache file on the
// way. A true result from lightScene means that a run is now in progress and needs stepping; false
// covers a refusal, nothing to light and a finished load from the cache, so those tests read the
// log or the callback count to tell which it was. One run exists at a time, reached through
// SceneLighting::running().
class SceneLightingTest : public test::SceneLightingFixture
{
};

// Matches the beginning of a line only, for messages whose tail varies, such as a duration or a
// file name. The second argument of rfind limits the search to position 0.
std::uint32_t countLinesStartingWith(const test::LogCapture& log, const std::string& start)
{
    std::uint32_t count = 0;
    for (const auto& entry : log.lines())
        if (entry.text.rfind(start, 0) == 0)
            ++count;
    return count;
}
} // namespace

TEST_F(SceneLightingTest, ARunStepsOncePerAdvanceAndLightsOnlyWithVectorLightsInTheVectorPass)
{
    test::LogCapture log;
    addTerrain("run.ter", 8);
    addLight(LightInfo::Point);
    test::PlacedLight* sun = addLight(LightInfo::Vector);
    // The callback copies the progress at the moment it is called, because the variable is back at
    // 0 once the run is over and could not be checked afterwards.
    Con::evaluateText("function slOnLit() { $slProgressAtEnd = $sceneLighting::lightingProgress; "
                      "$slCalls++; }");
    Con::setVariable("$slCalls", "0");

    ASSERT_TRUE(lightScene("forceAlways", "slOnLit"));
    EXPECT_EQ(Con::getVariableFloat("$sceneLighting::lightingProgress"), 0.0f);
    // The run decides the order of its lights, so the sun's position is looked up. The log counts
    // from 1, hence the index plus one further down.
    const std::vector<LightInfo*> lights = SceneLighting::running()->getLights();
    ASSERT_EQ(lights.size(), 2u);
    const std::size_t sunIndex = lights[0] == &sun->light ? 0 : 1;
    // Start, vector pass, the two lights and the end of the lights; the
    // vector light's one object and the end of its objects; its end; the
    // object pass, the object with both its lights, the end of its lights,
    // the end of the objects and the finish.
    EXPECT_EQ(runToTheEnd(), 14);
    EXPECT_EQ(Con::getVariableInt("$slCalls"), 1);
    EXPECT_FLOAT_EQ(Con::getVariableFloat("$slProgressAtEnd"), 1.0f);
    EXPECT_EQ(Con::getVariableFloat("$sceneLighting::lightingProgress"), 0.0f);

    // Two lights take part, yet one such line appears: the point light is passed over in the
    // vector pass.
    EXPECT_EQ(countLinesStartingWith(log, "    Lighting with light #"), 1u);
    EXPECT_TRUE(
        log.contains("    Lighting with light #" + std::to_string(sunIndex + 1) + " (QNG vector light)..."));
    EXPECT_TRUE(log.contains("      Lighting object 1 of 1..."));
    EXPECT_TRUE(log.contains("Starting scene lighting..."));
    EXPECT_EQ(countLinesStartingWith(log, "    = terrain lit in "), 1u);
    EXPECT_TRUE(log.contains("//-----------------------------------------------"));
}

TEST_F(SceneLightingTest, ASecondRunIsRefusedWhileOneIsInProgress)
{
    test::LogCapture log;
    addTerrain("second.ter", 8);
    addLight(LightInfo::Vector);
    ASSERT_TRUE(lightScene("forceAlways"));
    SceneLighting* first = SceneLighting::running();
    // The run is moved off its start first, so the refusal is checked against one that is under
    // way: same object, same progress, and still able to finish.
    Sim::advanceTime(1);
    const float progress = Con::getVariableFloat("$sceneLighting::lightingProgress");
    EXPECT_FALSE(lightScene("forceAlways"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Lighting is already in progress!"));
    EXPECT_EQ(SceneLighting::running(), first);
    EXPECT_EQ(Con::getVariableFloat("$sceneLighting::lightingProgress"), progress);
    EXPECT_GT(runToTheEnd(), 0);
}

TEST_F(SceneLightingTest, NothingToLightEndsTheRunAtOnceAndStillCallsBack)
{
    Con::evaluateText("function slNothing() { $slNothingCalls++; }");
    Con::setVariable("$slNothingCalls", "0");
    // No lights.
    addTerrain("nothing.ter", 8);
    // No time is advanced before the count is read, so the callback must come from within the call
    // itself, even though it returns false.
    EXPECT_FALSE(lightScene("forceAlways", "slNothing"));
    EXPECT_EQ(Con::getVariableInt("$slNothingCalls"), 1);
    EXPECT_EQ(SceneLighting::running(), nullptr);
    // A light but no terrain.
    remove(mTerrains.back().get());
    addLight(LightInfo::Vector);
    EXPECT_FALSE(lightScene("", "slNothing"));
    EXPECT_EQ(Con::getVariableInt("$slNothingCalls"), 2);
}

TEST_F(SceneLightingTest, LoadOnlyWithoutACacheLightsNothing)
{
    test::LogCapture log;
    TerrainBlock* terrain = addTerrain("loadonly.ter", 8);
    addLight(LightInfo::Vector);
    addBox(Box3F(2, 2, 20, 6, 6, 21));
    // The mode is matched without regard to case: the cache test spells the same mode loadOnly.
    EXPECT_FALSE(lightScene("LOADONLY"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Failed to load mission lighting!"));
    EXPECT_EQ(SceneLighting::running(), nullptr);
    // The map is still the white one it was.
    ColorI texel;
    ASSERT_TRUE(terrain->getLightMap()->getPixel(4, 4, texel));
    EXPECT_EQ(texel, ColorI(255, 255, 255, 255));
}

TEST_F(SceneLightingTest, TheCacheIsSavedUnlessCachingIsOffAndAValidOneIsLoadedNextTime)
{
    struct Case
    {
        const char* cacheLighting;
        bool saved;
    };
    // An empty setting counts as on; only an explicit 0 or false turns saving off. A saving case
    // has to stay last, because the load at the end of the test uses its file.
    const Case cases[] = {{"0", false}, {"false", false}, {"", true}, {"1", true}};
    addTerrain("cache.ter", 8);
    addLight(LightInfo::Vector);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cacheLighting);
        // Starting each case without the folder means that any file found afterwards was written
        // by this run.
        std::filesystem::remove_all(mFolder.native("levels"));
        Con::setVariable("$sceneLighting::cacheLighting", c.cacheLighting);
        ASSERT_TRUE(lightScene("forceWritable"));
        const std::string file = cacheFile();
        ASSERT_GT(runToTheEnd(), 0);
        EXPECT_EQ(std::filesystem::exists(mFolder.native(file)), c.saved) << file;
        // Only the cache file itself, no partial file beside it.
        std::uint32_t files = 0;
        if (std::filesystem::exists(mFolder.native("levels")))
            for ([[maybe_unused]] const auto& entry :
                 std::filesystem::directory_iterator(mFolder.native("levels")))
                ++files;
        EXPECT_EQ(files, c.saved ? 1u : 0u);
    }

    // The last run saved: a load-only run now finds the cache.
    test::LogCapture log;
    // A successful load also returns false, since no run is left to step. The log lines tell it
    // from a failed load.
    EXPECT_FALSE(lightScene("loadOnly"));
    EXPECT_EQ(countLinesStartingWith(log, " Successfully loaded mission lighting file: 'levels/keep_"), 1u);
    EXPECT_FALSE(log.contains(ConsoleLogEntry::Error, "Failed to load mission lighting!"));
}

TEST_F(SceneLightingTest, AMissionNameThatLeavesItsFolderIsRefused)
{
    addTerrain("names.ter", 8);
    addLight(LightInfo::Vector);
    // One name climbs out at once, one goes into a folder and then climbs two levels, one is
    // absolute and one names a drive.
    for (const char* name : {"../outside.mis", "levels/../../up.mis", "/etc/abs.mis", "c:/drive.mis"})
    {
        SCOPED_TRACE(name);
        test::LogCapture log;
        Con::setVariable("$Client::MissionFile", name);
        EXPECT_FALSE(lightScene("forceAlways"));
        EXPECT_EQ(SceneLighting::running(), nullptr);
        EXPECT_EQ(countLinesStartingWith(log, "SceneLighting::light: refusing the mission file name"), 1u);
    }
}

TEST_F(SceneLightingTest, WithoutAConnectionTheRunIsRefused)
{
    test::LogCapture log;
    GameConnection::setConnectionToServer(nullptr);
    EXPECT_FALSE(lightScene("loadOnly"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "SceneLighting:: no GameConnection"));
    EXPECT_EQ(SceneLighting::running(), nullptr);
}

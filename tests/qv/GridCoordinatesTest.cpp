// The grid coordinate functions for scripts and for hosts of the engine
// interface, over 64 x 48 and 63 x 48 maps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "qv/gameSystems.h"
#include "support/exportedFunction.h"
#include "support/fatalRecorder.h"
#include "support/logCapture.h"

namespace
{
class GridCoordinates : public ::testing::Test
{
protected:
    // Half the size, (32, 24), is the tile whose lower corner lies on the world's origin.
    void SetUp() override { gGameMap->setGridSize(64, 48, 1); }
    void TearDown() override { EngineAPI::setEngineInitialized(mWasInitialized); }

    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CGameSystems mSystems;
    // Declared last, so it records the flag as it stands once the engine members are up. TearDown
    // puts it back because one test switches it.
    bool mWasInitialized = EngineAPI::isEngineInitialized();
};
} // namespace

TEST_F(GridCoordinates, WorldPositionsFallInTheMapsTiles)
{
    struct Case
    {
        const char* world;
        const char* tile;
    };
    // A negative coordinate is lowered by one, cut toward zero, then moved by half the map: -0.5
    // gives -1.5, -1, then 31. A whole negative therefore lands a tile lower, as -1.0 gives -2,
    // then 30. Results are not clipped to the map, so 32.0 gives column 64.
    const Case cases[] = {
        {"0 0 5", "32 24"},
        {"0.99 0.99 0", "32 24"},
        {"-0.5 0.2 0", "31 24"},
        {"-1.0 0 0", "30 24"},
        {"-2 -1 0", "29 22"},
        {"31.9 23.9 0", "63 47"},
        {"32.0 0 0", "64 24"},
        // Values no int holds saturate instead of being undefined.
        {"2147483520 0 0", "2147483552 24"},
        {"2147483647 0 0", "2147483647 24"},
        {"1e30 -1e30 0", "2147483647 -2147483624"},
        {"nan inf 0", "-2147483616 2147483647"},
        {"-inf 0 0", "-2147483616 24"},
    };
    test::LogCapture log;
    for (const Case& c : cases)
        EXPECT_EQ(eval(std::string("return worldToGridCoord(\"") + c.world + "\");"), c.tile) << c.world;
    // Positions off the map are converted silently in this direction, unlike in gridToWorldCoord.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GridCoordinates, TilesGiveTheirCentreAtTheFloorHeight)
{
    gGameMap->setFloorHeight(32, 24, 0, 2.5f);
    // The tile index less half the map plus 0.5 gives the centre: 0 - 32 + 0.5 = -31.5 and 47 - 24
    // + 0.5 = 23.5.
    EXPECT_EQ(eval("return gridToWorldCoord(\"32 24\");"), "0.5 0.5 2.5");
    EXPECT_EQ(eval("return gridToWorldCoord(\"0 47\");"), "-31.5 23.5 0");

    {
        test::FatalRecorder fatal;
        test::LogCapture log;
        // A tile off the map still gets its x and y, 70 - 32 + 0.5 = 38.5, but a height of 0, and
        // the range check reports a fatal error that the recorder catches.
        EXPECT_EQ(eval("return gridToWorldCoord(\"70 -1\");"), "38.5 -24.5 0");
        EXPECT_TRUE(log.contains(
            "Error: CGameMap::checkRange - wrong parameters: x = 70, y = -1. mWidth: 64, mHeight: 48."));
        EXPECT_EQ(eval("return gridToWorldCoord(\"-2147483648 2147483647\");"), "-2.14748e+09 2.14748e+09 0");
        // One for each of the two calls off the map.
        EXPECT_EQ(fatal.messages().size(), 2u);
    }

    // On 63 tiles the half size is 31.
    gGameMap->setGridSize(63, 48, 1);
    EXPECT_EQ(eval("return worldToGridCoord(\"0 0 0\");"), "31 24");
    EXPECT_EQ(eval("return worldToGridCoord(\"0.999 0 0\");"), "31 24");
    EXPECT_EQ(eval("return gridToWorldCoord(\"31 24\");"), "0.5 0.5 0");
}

TEST_F(GridCoordinates, GridDistCountsManhattanSteps)
{
    struct Case
    {
        const char* a;
        const char* b;
        const char* dist;
    };
    // The first row is |1 - 4| + |2 + 2| = 7. In the last the true distance, 4294967295, does not
    // fit and is held at the largest int.
    const Case cases[] = {
        {"1 2", "4 -2", "7"},
        {"5 5", "5 5", "0"},
        {"0 0", "1 1", "2"},
        {"2147483647 0", "-2147483648 0", "2147483647"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(std::string("return gridDist(\"") + c.a + "\", \"" + c.b + "\");"), c.dist) << c.a;
    // Each takes exactly its arguments.
    test::LogCapture log;
    eval("return gridDist(\"1 2\");");
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(GridCoordinates, ExportsRefuseBeforeStartUp)
{
    using ToGrid = Point2I (*)(const Point3F*);
    using ToWorld = Point3F (*)(const Point2I*);
    const auto toGrid = test::exportedFunction<ToGrid>("fnworldToGridCoord");
    const auto toWorld = test::exportedFunction<ToWorld>("fngridToWorldCoord");
    const test::FunctionExport<std::int32_t(const Point2I*, const Point2I*)> dist("fngridDist");
    ASSERT_NE(toGrid, nullptr);
    ASSERT_NE(toWorld, nullptr);
    ASSERT_NE(dist, nullptr);
    const Point3F world(-0.5f, 0.2f, 0.0f);
    const Point2I a(1, 2);
    const Point2I b(4, -2);

    // With the flag off each export returns a zero value and logs an error under its script name,
    // without the "fn" prefix.
    EngineAPI::setEngineInitialized(false);
    {
        test::LogCapture log;
        EXPECT_EQ(dist(&a, &b), 0);
        EXPECT_EQ(toGrid(&world), Point2I(0, 0));
        EXPECT_EQ(toWorld(&a), Point3F(0, 0, 0));
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error, "EngineAPI: Engine not initialized when calling gridDist"));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling worldToGridCoord"));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling gridToWorldCoord"));
    }
    EngineAPI::setEngineInitialized(true);
    // The same arguments now give real results: for tile (1, 2), 1 - 32 + 0.5 = -30.5 and 2 - 24 +
    // 0.5 = -21.5.
    EXPECT_EQ(dist(&a, &b), 7);
    EXPECT_EQ(toGrid(&world), Point2I(31, 24));
    EXPECT_EQ(toWorld(&a), Point3F(-30.5f, -21.5f, 0.0f));
}

// AI objects on the game map: which interaction point is ready, where a
// point lies for a turned object, points off the map, and the kind of
// interaction the game's objects name.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "krn_common/aiObjectQel.h"
#include "krn_common/mapObjectGame.h"

namespace
{
// Places AI objects on a game map and checks which of their interaction points are defined, where
// they lie in the world and whether their tile is free. A test builds a datablock with points(),
// places an object that uses it, then asks the object directly or through script. Tile occupants
// set on the global map turn a ready point into a busy one. The remaining tests cover the registry
// listing, the datablock callbacks and the arrows drawn in the editor.
class AiObjectGame : public test::MapObjectGame
{
protected:
    AiObjectGame() : MapObjectGame("aiobjectgame") {}

    /// A shapeless datablock with the points given as "index x y z r".
    AiObjectQelData* points(const char* name, const std::vector<std::pair<std::int32_t, Point4F>>& defined)
    {
        auto* data = datablock<AiObjectQelData>(name, false);
        // Points are stored under their own index, so a datablock may leave gaps, and indices not
        // listed keep what the datablock started with.
        for (const auto& [index, point] : defined)
            data->interactivePoints[index] = point;
        return data;
    }

    // The text in what names the case, since a failure is reported at these shared lines and not
    // at the caller's.
    static void expectNear(const Point3F& actual, const Point3F& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
    }
};
} // namespace

TEST_F(AiObjectGame, OnlyADefinedPointWhoseTileIsFreeIsReady)
{
    // Point 2 sits at the object's origin and so is never defined.
    AiObjectQelData* data = points("AiOnlyPointThree", {{3, Point4F(1, 0, 0, 0)}, {2, Point4F(0, 0, 0, 90)}});
    auto* object = place<AiObjectQel>("Bench", data, Point3F(0.5f, 0.5f, 0.0f));
    // An offset of zero marks a point as undefined, and the heading of 90 given with it does not
    // change that.
    EXPECT_FALSE(object->isPointDefined(2));
    EXPECT_TRUE(object->isPointDefined(3));
    // Point 3 lies one unit along x from the object, so 0.5 + 1 gives 1.5.
    expectNear(object->getReadyInteractivePointPos(), Point3F(1.5f, 0.5f, 0.0f), "free");
    EXPECT_TRUE(object->hasAnyInteractivePointReady());
    EXPECT_EQ(eval("Bench.getReadyInteractivePointPos()"), "1.5 0.5 0");

    // World position (1.5, 0.5) falls on tile (6, 5), as tile indices run five ahead of world
    // units on this map. Occupying that tile takes the object's only defined point.
    gGameMap->setTileOccupant(6, 5, 0, CGameMap::OccupantCharacter, 4);
    // With no point ready the object's own position comes back. The position alone therefore does
    // not tell a caller that a point was found; hasAnyInteractivePointReady() does.
    expectNear(object->getReadyInteractivePointPos(), Point3F(0.5f, 0.5f, 0.0f), "taken");
    EXPECT_FALSE(object->hasAnyInteractivePointReady());
    EXPECT_EQ(eval("Bench.hasAnyInteractivePointReady()"), "0");
}

TEST_F(AiObjectGame, PointsTurnWithTheObjectsHeading)
{
    AiObjectQelData* data = points("AiTurnedPoint", {{0, Point4F(0, 1, 0, 0)}});
    auto* object = place<AiObjectQel>(nullptr, data, Point3F(0.5f, 0.5f, 0.0f));
    MatrixF turned(true);
    // The columns are the object's axes in the world. Its y axis becomes world +x, so all three
    // are set together to keep the matrix a pure rotation.
    turned.setColumn(0, Point3F(0, -1, 0));
    turned.setColumn(1, Point3F(1, 0, 0)); // forward along +x
    turned.setColumn(2, Point3F(0, 0, 1));
    turned.setPosition(Point3F(0.5f, 0.5f, 0.0f));
    object->setTransform(turned);
    // The point (0, 1, 0) is one step forward. Forward is now +x, which gives (0.5 + 1, 0.5, 0).
    expectNear(object->getInteractivePointPos(0), Point3F(1.5f, 0.5f, 0.0f), "yaw 90");
}

TEST_F(AiObjectGame, APointOffTheMapIsNeverReadyAndNotReported)
{
    AiObjectQelData* data = points("AiFarPoint", {{0, Point4F(50, 0, 0, 0)}});
    auto* object = place<AiObjectQel>(nullptr, data, Point3F(0.5f, 0.5f, 0.0f));
    // The capture starts after the object is placed, so the check for an empty log covers just the
    // two queries.
    test::LogCapture log;
    EXPECT_FALSE(object->isInteractivePointReady(0));
    expectNear(object->getReadyInteractivePointPos(), Point3F(0.5f, 0.5f, 0.0f), "off the map");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AiObjectGame, TheGamesObjectsAreListedAsAiObjectsAndNameTheirKind)
{
    // The registry is shared, so its size is taken first and the test checks the growth, not an
    // absolute count.
    const std::size_t before = KrnRegistry::getOrCreateVec(typeid(AiObject)).size();
    auto* unknown = place<AiObjectQel>(nullptr, points("AiKindUnset", {}), Point3F(0.5f, 0.5f, 0.0f));
    AiObjectQelData* wellData = points("AiKindWell", {});
    wellData->interactiveType = "Well";
    auto* well = place<AiObjectQel>(nullptr, wellData, Point3F(1.5f, 0.5f, 0.0f));
    // A datablock that names no kind gives the text "Unknown", not an empty one.
    EXPECT_STREQ(unknown->getInteractiveType().c_str(), "Unknown");
    EXPECT_STREQ(well->getInteractiveType().c_str(), "Well");
    EXPECT_EQ(KrnRegistry::getOrCreateVec(typeid(AiObject)).size(), before + 2);
    // New objects go to the end of the list, so the last one placed is at the back.
    EXPECT_EQ(KrnRegistry::getTypedVec<AiObject>().back(), well);
    // The objects are filed under the base type only; looking them up by their own class finds
    // nothing.
    EXPECT_EQ(KrnRegistry::getOrCreateVec(typeid(AiObjectQel)).size(), 0u);
}

// Each class's datablock step raises the callback on the server copy: the
// static shape's before the points are known, the AI object's after, and the
// game's kind once more.
TEST_F(AiObjectGame, EachDatablockStepRaisesTheCallbackTheAiObjectsOnceItsPointsAreKnown)
{
    // Each call appends 0 or 1, so the finished text records both how often the callback ran and
    // whether a point was ready each time.
    Con::evaluateText("function AiCallbackPlain::onNewDataBlock(%data, %object)"
                      "{ $aiCallbacks = $aiCallbacks @ %object.hasAnyInteractivePointReady(); }"
                      "function AiCallbackQel::onNewDataBlock(%data, %object)"
                      "{ $aiCallbacks = $aiCallbacks @ %object.hasAnyInteractivePointReady(); }");
    auto* plain = datablock<AiObjectData>("AiCallbackPlain", false);
    // The points() helper makes the game's kind of datablock, so the plain kind gets its point set
    // by hand.
    plain->interactivePoints[1] = Point4F(1, 0, 0, 0);
    const struct
    {
        const char* what;
        std::function<void()> placeIt;
        const char* calls;
    } cases[] = {
        {"AiObject", [&] { place<AiObject>(nullptr, plain, Point3F(0.5f, 0.5f, 0.0f)); }, "01"},
        {"AiObjectQel",
         [&]
         {
             place<AiObjectQel>(nullptr, points("AiCallbackQel", {{1, Point4F(1, 0, 0, 0)}}),
                                Point3F(0.5f, 0.5f, 0.0f));
         },
         "011"},
    };
    for (const auto& c : cases)
    {
        // The callbacks append to this variable, so without the reset the second case would begin
        // with the first one's "01".
        Con::setVariableText("$aiCallbacks", "");
        c.placeIt();
        // "01" means two calls, with the point unknown in the first and ready in the second. The
        // game's class adds a third call that also sees it ready.
        EXPECT_STREQ(Con::getVariableText("$aiCallbacks"), c.calls) << c.what;
    }
}

TEST_F(AiObjectGame, TheEditorSeesAnArrowPerDefinedPointInItsStateColour)
{
    AiObjectQelData* data = points("AiDrawnPoints", {{1, Point4F(1, 0, 0, 90)}, {4, Point4F(0, 1, 0, 0)}});
    auto* object = place<AiObjectQel>(nullptr, data, Point3F(0.5f, 0.5f, 0.0f));
    // Point 4 lies at world (0.5, 1.5), which is tile (5, 6). Point 1 has tile (6, 5), which stays
    // free.
    gGameMap->setTileOccupant(5, 6, 0, CGameMap::OccupantCharacter, 2); // point 4's tile
    EXPECT_TRUE(test::editorDrawing(*object, false).empty());
    const auto drawn = test::editorDrawing(*object, true);
    ASSERT_EQ(drawn.size(), 1u);
    const std::size_t draws = drawn[0].size();
    // Both arrows use the same number of draws, so the first half belongs to point 1 and the
    // second half to point 4. An odd count would break that split.
    ASSERT_TRUE(draws > 0 && draws % 2 == 0) << "two arrows of the same draws";
    // Green sits second in either colour order a device uses, alpha last.
    for (std::size_t draw = 0; draw < draws; ++draw)
    {
        const std::vector<test::DrawnVertex> vertices = test::drawnVertices(drawn[0][draw]);
        ASSERT_FALSE(vertices.empty()) << draw;
        // Full green marks the ready point and no green the busy one; both arrows are half
        // transparent.
        EXPECT_EQ(vertices[0].color[1], draw < draws / 2 ? 255 : 0)
            << "point 1 ready, point 4 busy: " << draw;
        EXPECT_EQ(vertices[0].color[3], 128) << draw;
    }
}

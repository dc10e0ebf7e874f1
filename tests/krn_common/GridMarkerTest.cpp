// Grid markers: a marker lives as long as its start animation and then
// deletes itself outside the process list's walk; a missing sequence gives
// one second; a moved marker reaches its ghost.
#include <gtest/gtest.h>

#include <cstdint>

#include "console/sim/simEvents.h"
#include "krn_common/gridMarker.h"
#include "krn_common/mapObjectGame.h"

namespace
{
class GridMarkerGame : public test::MapObjectGame
{
protected:
    GridMarkerGame() : MapObjectGame("gridmarkergame") {}

    // startAnim gets the string table's pointer, not the caller's text. The name of a sequence
    // that the shape lacks is allowed and leads to the one-second lifetime.
    ShapeBaseData* markerData(const char* name, const char* startAnim)
    {
        auto* data = datablock<ShapeBaseData>(name);
        data->startAnim = StringTable::get().insert(startAnim);
        return data;
    }
};
} // namespace

TEST_F(GridMarkerGame, AMarkerGoesAtTheFirstTickAfterItsAnimationHasPlayed)
{
    ShapeBaseData* data = markerData("MarkerWalkOkTest", "start");
    connect();
    // The markers delete themselves, so they are held by SimObjectPtr, which turns null when its
    // object goes. A plain pointer would dangle in the loop below.
    SimObjectPtr<GridMarker> first = place<GridMarker>(nullptr, data, Point3F(0.5f, 0.5f, 0.0f));
    SimObjectPtr<GridMarker> second = place<GridMarker>(nullptr, data, Point3F(1.5f, 0.5f, 0.0f));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getLifetime(), 750);
    const std::uint32_t start = first->getStartTime();
    std::uint32_t goneAt = 0;
    for (std::int32_t step = 0; step < 60 && (first || second); ++step)
    {
        // The time is read before the pump, so both markers must still be there at any moment up
        // to start + 750.
        const std::uint32_t now = Sim::getCurrentTime();
        if (now <= start + 750)
        {
            EXPECT_TRUE(first && second) << now - start;
        }
        pump(1);
        if (!first && !goneAt)
        {
            goneAt = Sim::getCurrentTime();
            EXPECT_FALSE(second) << "the walk went on to the second marker";
        }
    }
    // 750 is no multiple of a 32 ms tick: 23 ticks make 736, 24 make 768. Two ticks of slack allow
    // up to 814. If no marker ever went, goneAt is still 0 and this check fails.
    EXPECT_GT(goneAt, start + 750);
    EXPECT_LE(goneAt, start + 750 + 2 * 32);
}

TEST_F(GridMarkerGame, AMissingStartSequenceWarnsAndGivesOneSecond)
{
    ShapeBaseData* data = markerData("MarkerWalkNoTest", "nothing");
    test::LogCapture log;
    SimObjectPtr<GridMarker> marker = place<GridMarker>(nullptr, data, Point3F(0.5f, 0.5f, 0.0f));
    ASSERT_TRUE(marker);
    EXPECT_TRUE(log.contains("Warning: GridMarker::onAdd - root sequence not found."));
    EXPECT_EQ(marker->getLifetime(), 1000);
}

TEST_F(GridMarkerGame, AMovedMarkerSendsItsPlaceAndScale)
{
    ShapeBaseData* data = markerData("MarkerMovedTest", "nothing");
    connect();
    // Plain pointers serve here because the missing sequence gives the marker 1000 ms; the pumps
    // of this test must stay within that time.
    GridMarker* server = place<GridMarker>(nullptr, data, Point3F(0.5f, 0.5f, 0.0f));
    GridMarker* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    MatrixF moved(true);
    moved.setPosition(Point3F(2.5f, 3.5f, 1.0f));
    server->setTransform(moved);
    server->setScale(Point3F(2.0f, 2.0f, 2.0f));
    pump(2);
    EXPECT_EQ(ghost->getPosition(), Point3F(2.5f, 3.5f, 1.0f));
    EXPECT_EQ(ghost->getScale(), Point3F(2.0f, 2.0f, 2.0f));
    // The object box stays unscaled: at scale 2 its far corner is still at 0.5.
    EXPECT_EQ(ghost->getObjBox().maxExtents, Point3F(0.5f, 0.5f, 0.5f));
}

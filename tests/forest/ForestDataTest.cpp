// The forest's items: buckets, moves and removals, the queries, regenerating
// the cells, and what becomes of items whose type is deleted.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/sim/simSet.h"
#include "forest/forestDataFile.h"
#include "forest/forestFixture.h"
#include "support/logCapture.h"

namespace
{
// Checks a cell store that files items under square buckets by position and finds them again by
// key, shape or type. Each test builds its own ForestData on the stack and fills it with items of
// mType, the box type that the base fixture sets up under the name passed here. Since bucket
// lookup goes by position, calls that move or remove an item must also pass where it stands now.
// Tests that watch isDirty reset it after the setup, so that what they see comes from the call
// under test.
class ForestDataTest : public test::ForestTypeTest
{
protected:
    ForestDataTest() : ForestTypeTest("forestDataBoxType") {}
};
} // namespace

TEST_F(ForestDataTest, BucketsStartAtTheirLowerCorner)
{
    struct Case
    {
        float x, y;
        Point2I corner;
    };
    // Buckets are 2000 units wide and corners round down, not towards zero. So -0.1 lands in the
    // bucket at -2000, and -4000.5 / 2000 = -2.0003 goes down to -3, which gives -6000.
    const Case cases[] = {{2000, 0, {2000, 0}},
                          {1999.9f, 0, {0, 0}},
                          {-0.1f, 0, {-2000, 0}},
                          {0, -4000, {0, -4000}},
                          {-4000.5f, 3999, {-6000, 2000}}};
    for (const Case& c : cases)
    {
        const Point2I corner = ForestData::getBucketKey(Point3F(c.x, c.y, 0));
        EXPECT_EQ(corner.x, c.corner.x) << c.x;
        EXPECT_EQ(corner.y, c.corner.y) << c.y;
    }
    ForestData data;
    ASSERT_NE(data.addItem(1, mType, test::transformAt(2000, 10), 1.0f), nullptr);
    // This point is far from the item at (2000, 10) but shares its bucket, because x from 2000 up
    // to 4000 and y from 0 up to 2000 have one corner.
    const ForestCell* bucket = data.getBucket(Point3F(3999, 1999, 0));
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(bucket->getRect(), RectF(2000, 0, 2000, 2000));
    EXPECT_EQ(data.getBucket(Point3F(1999.9f, 10, 0)), nullptr);
}

TEST_F(ForestDataTest, UpdateKeepsTheKeyAndDeletesTheBucketItEmpties)
{
    ForestData data;
    (void)data.addItem(7, mType, test::transformAt(10, 10), 1.0f);
    data.isDirty = false;
    // The old position picks the bucket to search and the key picks the item in it. The result is
    // a reference, so it is read before the data changes again.
    const ForestItem& moved =
        data.updateItem(7, Point3F(10, 10, 0), mType, test::transformAt(2500, 10), 2.0f);
    EXPECT_EQ(moved.key, 7u);
    EXPECT_EQ(moved.scale, 2.0f);
    EXPECT_TRUE(data.isDirty);
    // The move from x = 10 to x = 2500 leaves the bucket at 0 empty and makes one at 2000, so the
    // count stays at one.
    EXPECT_EQ(data.getBucketCount(), 1u);
    EXPECT_EQ(data.getBucket(Point3F(10, 10, 0)), nullptr);
    EXPECT_EQ(data.findItem(7).getPosition(), Point3F(2500, 10, 0));

    // Not at the old position: nothing happens.
    EXPECT_FALSE(data.updateItem(7, Point3F(10, 10, 0), mType, test::transformAt(0, 0), 1.0f).isValid());
    EXPECT_EQ(data.findItem(7).getPosition(), Point3F(2500, 10, 0));
}

TEST_F(ForestDataTest, RemovingWithAPositionInAnotherBucketFails)
{
    ForestData data;
    (void)data.addItem(3, mType, test::transformAt(10, 10), 1.0f);
    (void)data.addItem(4, mType, test::transformAt(2010, 10), 1.0f);
    data.isDirty = false;
    // Two ways to miss: x = 2010 leads to a bucket that exists but holds only item 4, while x =
    // -10 leads to the corner -2000, where there is no bucket.
    EXPECT_FALSE(data.removeItem(3, Point3F(2010, 10, 0)));
    EXPECT_FALSE(data.removeItem(3, Point3F(-10, 10, 0)));
    EXPECT_FALSE(data.isDirty);
    EXPECT_TRUE(data.removeItem(3, Point3F(10, 10, 0)));
    EXPECT_TRUE(data.isDirty);
    EXPECT_FALSE(data.findItem(3).isValid());
    EXPECT_EQ(data.getBucketCount(), 1u);
}

TEST_F(ForestDataTest, QueriesFindWhatTheirShapeTouches)
{
    ForestData data;
    // Boxes 1 x 1 x 2 at x = 0, 10, 20, ... 90 on y = 0.
    for (std::uint32_t i = 0; i < 10; ++i)
        (void)data.addItem(100 + i, mType, test::transformAt(float(i) * 10, 0), 1.0f);
    std::vector<ForestItem> found;
    // Touching faces count for boxes.
    EXPECT_EQ(data.getItems(Box3F(10.5f, -1, 0, 19.5f, 1, 1), &found), 2u);
    // The boxes at 10 and 20 span 9.5 to 10.5 and 19.5 to 20.5, so a query from 11 to 19 fits in
    // the gap. With a null list the call only counts.
    EXPECT_EQ(data.getItems(Box3F(11, -1, 0, 19, 1, 1), nullptr), 0u);
    EXPECT_EQ(data.getItems(Box3F(0, 0, 0, 100, 0, 0), nullptr), 1u);
    found.clear();
    // The sphere reaches the nearest face, strictly inside the radius.
    EXPECT_EQ(data.getItems(Point3F(30, 3, 1), 2.6f, &found), 1u);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].key, 103u);
    // The box at x = 30 has its near face at y = 0.5, which is 2.5 from the centre at y = 3. A
    // radius of 2.6 reaches it and one of exactly 2.5 does not.
    EXPECT_EQ(data.getItems(Point3F(30, 3, 1), 2.5f, nullptr), 0u);
    // In 2D the type's placement radius (1) adds to the reach.
    found.clear();
    // The items at 40 and 50 are both 5 away. The reach is 4.1 + 1 = 5.1 here, but 4.0 + 1 = 5 in
    // the next call, which is not enough because the limit itself is excluded.
    EXPECT_EQ(data.getItems(Point2F(45, 0), 4.1f, &found), 2u);
    EXPECT_EQ(data.getItems(Point2F(45, 0), 4.0f, nullptr), 0u);
    EXPECT_EQ(data.getItems(mType, nullptr), 10u);
    EXPECT_EQ(data.getItems(nullptr), 10u);
    std::vector<ForestItemData*> types{mType};
    // The list already holds mType, the one type in use, so no new type is counted.
    EXPECT_EQ(data.getDatablocks(&types), 0u);
}

TEST_F(ForestDataTest, RegenCellsKeepsEveryKeyAndMarksTheDataDirty)
{
    ForestData data;
    // Keys 1001 to 1500 are laid out on a grid with x up to 3900 and y up to 1200, so the items
    // fall into two buckets.
    for (std::uint32_t key = 1; key <= 500; ++key)
        (void)data.addItem(key + 1000, mType, test::transformAt(float(key % 40) * 100, float(key / 40) * 100),
                           1.0f);
    // These are copies of the items, so they stay valid as a reference while the cells are
    // rebuilt.
    std::vector<ForestItem> before;
    (void)data.getItems(&before);
    data.isDirty = false;
    data.regenCells();
    EXPECT_TRUE(data.isDirty);
    for (const ForestItem& item : before)
        EXPECT_EQ(data.findItem(item.key).getPosition(), item.getPosition());
    EXPECT_EQ(data.getItems(nullptr), 500u);
    data.clear();
    EXPECT_EQ(data.getBucketCount(), 0u);
    EXPECT_TRUE(data.isDirty);
}

TEST_F(ForestDataTest, PositionsBeyondTheBucketRangeAreRefused)
{
    ForestData data;
    test::LogCapture log;
    // A bucket corner is a pair of integers, and 1e13 is far beyond what 32 bits hold. NaN and
    // infinity have no integer value at all, so such positions must be turned away before they are
    // converted.
    for (float x :
         {1e13f, -1e13f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(data.addItem(9, mType, test::transformAt(x, 0), 1.0f), nullptr);
    // A refused item must not leave an empty bucket behind.
    EXPECT_EQ(data.getBucketCount(), 0u);
    EXPECT_FALSE(data.removeItem(9, Point3F(1e13f, 0, 0)));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "ForestData::addItem - item 9 lies outside the forest's range."));
}

TEST_F(ForestDataTest, DeletingATypeFirstRemovesItsItemsFromEveryForest)
{
    test::BoxForestItemData* doomed = test::registeredBoxType("forestDataDoomedType");
    ASSERT_NE(doomed, nullptr);
    ForestData first, second;
    (void)first.addItem(ForestItem::takeNextKey(), doomed, test::transformAt(1, 1), 1.0f);
    (void)first.addItem(ForestItem::takeNextKey(), mType, test::transformAt(2, 2), 1.0f);
    (void)second.addItem(ForestItem::takeNextKey(), doomed, test::transformAt(3000, 3), 1.0f);
    test::LogCapture log;
    // Both forests still hold items of this type here. They must drop them during the deletion, or
    // their items would keep pointers to a dead type.
    doomed->deleteObject();
    EXPECT_EQ(first.getItems(nullptr), 1u);
    EXPECT_EQ(second.getItems(nullptr), 0u);
    EXPECT_EQ(second.getBucketCount(), 0u);
    // One warning covers all forests: one item from the first and one from the second make 2.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "ForestItemData::onRemove - 2 forest items of the removed type "
                             "forestDataDoomedType were deleted."));
}

TEST_F(ForestDataTest, AnUnregisteredTypeTakesItsItemsWithItWhenDestroyed)
{
    ForestData data;
    (void)data.addItem(ForestItem::takeNextKey(), mType, test::transformAt(1, 1), 1.0f);
    {
        // This type never joins the simulation, so its destructor at the end of the block has to
        // remove the item. The data is declared outside the block and outlives it.
        test::BoxForestItemData loose;
        (void)data.addItem(ForestItem::takeNextKey(), &loose, test::transformAt(2, 2), 1.0f);
        EXPECT_EQ(data.getItems(nullptr), 2u);
    }
    std::vector<ForestItem> items;
    (void)data.getItems(&items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].dataBlock, mType);
}

// The cell tree: splits at the 202nd insertion, quadrant choice, merges,
// key order, cached bounds, zone bits and the resource load of a type.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "forest/forestCell.h"
#include "forest/forestFixture.h"
#include "forest/render/forestCellBatch.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "scene/zones/sceneZoneSpace.h"
#include "scene/zones/sceneZoneSpaceManager.h"

namespace
{
// The base class provides the box type mType under the name passed below. Each test builds its own
// cell or forest data around it, so no items carry over from one test to the next.
class ForestCellTest : public test::ForestTypeTest
{
protected:
    ForestCellTest() : ForestTypeTest("forestCellBoxType") {}
};

/// A leaf's box list follows its items one for one.
void expectBoxesInStep(const ForestCell& leaf)
{
    // The sizes must match before the loop indexes both lists. A failed ASSERT returns from this
    // helper only; the calling test goes on.
    ASSERT_EQ(leaf.getItemBoxes().size(), leaf.getItems().size());
    for (std::size_t i = 0; i < leaf.getItems().size(); ++i)
        EXPECT_EQ(leaf.getItemBoxes()[i], leaf.getItems()[i].worldBox) << i;
}
} // namespace

TEST_F(ForestCellTest, ALeafTakesA201stItemAndSplitsAtTheNextInsertion)
{
    // The cell divides at x = 1000 and y = 1000. Keys 1 to 201 stand at (key, key), so all of them
    // belong to the lower left quadrant.
    ForestCell cell(RectF(0, 0, 2000, 2000));
    for (std::uint32_t key = 1; key <= 201; ++key)
        ASSERT_NE(cell.insertItem(key, mType, test::transformAt(float(key), float(key)), 1.0f), nullptr);
    EXPECT_TRUE(cell.isLeaf());
    EXPECT_EQ(cell.getItems().size(), 201u);

    // Overwriting key 5 still splits first.
    const ForestItem* moved = cell.insertItem(5, mType, test::transformAt(1500, 1500), 2.0f);
    // The item count decides on the split before the key is looked up, so a call that adds no new
    // key still splits a leaf of 201 items.
    ASSERT_FALSE(cell.isLeaf());
    EXPECT_TRUE(cell.getItems().empty());
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->key, 5u);
    EXPECT_EQ(moved->scale, 2.0f);
    // Key 5 was re-inserted in the lower left at the split and then written
    // again in the upper right: keys are unique only within a leaf.
    EXPECT_NE(cell.getSubCell(3)->findItem(5), nullptr);
    EXPECT_NE(cell.getSubCell(0)->findItem(5), nullptr);
    std::size_t total = 0;
    // The split puts 201 items in child 0 and the overwrite puts one in child 3, which makes the
    // total of 202 although there are only 201 different keys.
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        const std::vector<ForestItem>& items = cell.getSubCell(i)->getItems();
        total += items.size();
        // Strictly rising keys show two things at once: the child is sorted, and it holds no key
        // twice.
        for (std::size_t j = 1; j < items.size(); ++j)
            EXPECT_LT(items[j - 1].key, items[j].key);
        for (const ForestItem& item : items)
            EXPECT_EQ(cell.getSubCellIndex(item.getPosition()), i);
        expectBoxesInStep(*cell.getSubCell(i));
    }
    EXPECT_EQ(total, 202u);
}

TEST_F(ForestCellTest, APointOnADividingLineGoesUpOrRight)
{
    // The index comes from the rectangle alone, so an unsplit cell can answer. Right adds 2 and up
    // adds 1: (1000, 0) is right and low and gives 2, (0, 1000) is left and high and gives 1.
    ForestCell cell(RectF(0, 0, 2000, 2000));
    struct Case
    {
        float x, y;
        std::uint32_t child;
    };
    const Case cases[] = {
        {999.9f, 999.9f, 0}, {1000, 0, 2}, {0, 1000, 1}, {1000, 1000, 3}, {999.9f, 1000, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(cell.getSubCellIndex(Point3F(c.x, c.y, -50)), c.child) << c.x << " " << c.y;
}

TEST_F(ForestCellTest, FourEmptiedChildrenMergeAndOneHeldChildKeepsThem)
{
    ForestCell cell(RectF(0, 0, 2000, 2000));
    // Keys 1 to 201 share (10, 10) in child 0, and key 202 stands at (1500, 10) in child 2. Child
    // 0 gets exactly 201 items, so it stays a leaf and the tree is one level deep.
    for (std::uint32_t key = 1; key <= 202; ++key)
        (void)cell.insertItem(key, mType, test::transformAt(key <= 201 ? 10.0f : 1500.0f, 10), 1.0f);
    ASSERT_FALSE(cell.isLeaf());
    for (std::uint32_t key = 1; key <= 201; ++key)
        ASSERT_TRUE(cell.removeItem(key, Point3F(10, 10, 0)));
    // The upper-right item still holds its child.
    EXPECT_FALSE(cell.isLeaf());
    // Removal goes down by position, not by key. The point (10, 10) leads to child 0, which does
    // not hold key 202, so the call fails and changes nothing.
    EXPECT_FALSE(cell.removeItem(202, Point3F(10, 10, 0)));
    EXPECT_TRUE(cell.removeItem(202, Point3F(1500, 10, 0)));
    // The last removal empties the fourth child, and only then does the parent drop its children.
    // With no items left, its bounds fall back to the invalid box.
    EXPECT_TRUE(cell.isLeaf());
    EXPECT_TRUE(cell.isEmpty());
    EXPECT_EQ(cell.getBounds(), ForestCell::invalidBox());
}

TEST_F(ForestCellTest, ReinsertingAKeyKeepsItsPlaceAndRecomputesItsBox)
{
    ForestCell cell(RectF(0, 0, 2000, 2000));
    // The keys arrive out of order so that the checks below can tell sorting by key from order of
    // insertion.
    for (std::uint32_t key : {30u, 10u, 20u})
        (void)cell.insertItem(key, mType, test::transformAt(float(key), 0), 1.0f);
    (void)cell.insertItem(20, mType, test::transformAt(100, 100, 5), 3.0f);
    // This reference stays bound to the cell's own list, so the later checks through it see the
    // removal and the new insertion of key 10.
    const std::vector<ForestItem>& items = cell.getItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].key, 10u);
    EXPECT_EQ(items[1].key, 20u);
    EXPECT_EQ(items[2].key, 30u);
    // The type's box is 1 x 1 x 2 at scale 1 and stands on its position. Scale 3 at (100, 100, 5)
    // gives 100 - 1.5 to 100 + 1.5 across and 5 to 5 + 6 in height.
    EXPECT_EQ(items[1].worldBox, Box3F(98.5f, 98.5f, 5.0f, 101.5f, 101.5f, 11.0f));
    expectBoxesInStep(cell);
    // Taking out the first item moves the others down one place, so a box list that missed the
    // removal would be off by one from here on.
    ASSERT_TRUE(cell.removeItem(10, Point3F(10, 0, 0)));
    expectBoxesInStep(cell);
    (void)cell.insertItem(10, mType, test::transformAt(10, 0), 1.0f);
    EXPECT_FLOAT_EQ(items[1].radius, 0.5f * Point3F(3, 3, 6).length());

    // Bounds and the largest item follow the change.
    EXPECT_EQ(cell.getBounds(), Box3F(9.5f, -0.5f, 0.0f, 101.5f, 101.5f, 11.0f));
    EXPECT_EQ(cell.getLargestItem().key, 20u);
}

TEST_F(ForestCellTest, ATypeLoadsItsResourcesOnceAtItsFirstStoredItem)
{
    ForestCell cell(RectF(0, 0, 2000, 2000));
    EXPECT_EQ(mType->loads, 0);
    (void)cell.insertItem(1, mType, test::transformAt(1, 1), 1.0f);
    EXPECT_EQ(mType->loads, 1);
    // The cell is empty again after this, yet the next insertion must not load again: the loaded
    // state belongs to the type, not to the cell.
    ASSERT_TRUE(cell.removeItem(1, Point3F(1, 1, 0)));
    (void)cell.insertItem(2, mType, test::transformAt(2, 2), 1.0f);
    EXPECT_EQ(mType->loads, 1);
    EXPECT_FALSE(mType->resourcesPending);
}

TEST_F(ForestCellTest, ItemsPiledOnOneSpotStopSplittingAtTheSmallestQuadrant)
{
    ForestCell cell(RectF(0, 0, 2000, 2000));
    for (std::uint32_t key = 1; key <= 202; ++key)
        (void)cell.insertItem(key, mType, test::transformAt(7, 7), 1.0f);
    // Follows the one path that holds the pile, counting a level for each split.
    const ForestCell* leaf = &cell;
    std::uint32_t depth = 0;
    while (!leaf->isLeaf())
    {
        leaf = leaf->getSubCell(leaf->getSubCellIndex(Point3F(7, 7, 0)));
        ++depth;
    }
    EXPECT_EQ(leaf->getItems().size(), 202u);
    EXPECT_GE(leaf->getRect().extent.x, ForestCell::MinQuadrantSize);
    // The leaf holds 202 items, more than would normally split it, but halving it once more would
    // fall below the limit. That limit is what ends the recursion for items no split can separate.
    EXPECT_LT(leaf->getRect().extent.x * 0.5f, ForestCell::MinQuadrantSize);
    // Ten halvings of 2000 give 2000 / 1024, about 1.95; an eleventh would give about 0.98.
    EXPECT_EQ(depth, 10u);
}

namespace
{
/// A zone space that claims a number of zone ids and no volume.
class CountedZoneSpace : public SceneZoneSpace
{
public:
    // No point lies in these zones, so whatever the cell holds is left to the root zone.
    std::int32_t getPointZone(const Point3F&) override { return -1; }
    void traverseZones(ZoneTraversal&, std::uint32_t) override {}
    void traverseZones(ZoneTraversal&) override {}
    bool getOverlappingZones(const Box3F&, std::uint32_t*, std::uint32_t& count) override
    {
        // Callers read the count along with the result, so it is set to zero even though the
        // answer is false.
        count = 0;
        return false;
    }
};
} // namespace

TEST_F(ForestCellTest, ZonesOf33IdsTakeTwoWordsAndTheRootZoneClearsInsideOnly)
{
    test::SceneManagers scenes;
    SceneZoneSpaceManager* zones = gClientSceneGraph->getZoneManager();
    ASSERT_NE(zones, nullptr);
    CountedZoneSpace space;
    // The manager may already hold zones, such as the root zone, so only the difference is
    // registered and the total comes to 33 whatever was there.
    zones->registerZones(&space, 33 - zones->getNumZones());
    ASSERT_EQ(zones->getNumZones(), 33u);

    ForestCell cell(RectF(0, 0, 2000, 2000));
    cell.updateZones(zones);
    // One 32-bit word covers ids 0 to 31. The 33rd id needs a second word, hence 8 bytes.
    EXPECT_EQ(cell.getZoneBitsCapacity(), 8u);
    EXPECT_EQ(cell.getZoneCount(), 33u);
    // An empty cell touches no zone, so the flag starts out true. The item added next lies in no
    // claimed volume, falls to the root zone and clears it.
    EXPECT_TRUE(cell.isInsideZonesOnly());
    (void)cell.insertItem(1, mType, test::transformAt(5, 5), 1.0f);
    cell.updateZones(zones);
    EXPECT_FALSE(cell.isInsideZonesOnly());
    // The space lives on this test's stack, so it has to leave the manager before the test
    // returns.
    zones->unregisterZones(&space);
    cell.updateZones(nullptr);
    EXPECT_EQ(cell.getZoneBitsCapacity(), 0u);
}

namespace
{
class BatchedBoxType : public test::BoxForestItemData
{
public:
    // Defined below TripleBatch, because it creates one and needs the complete type.
    ForestCellBatch* createBatch() override;
};

/// Takes at most three items of the batched type.
class TripleBatch : public ForestCellBatch
{
protected:
    bool acceptsItem(const ForestItem& item) override
    {
        // Refusing a fourth item makes the cell ask for a new batch. The cast gives null for
        // another type, which keeps plain items out.
        return getItems().size() < 3 && dynamic_cast<BatchedBoxType*>(item.dataBlock);
    }
    void rebuild() override {}
    void submit(SceneRenderState*) override {}
};

ForestCellBatch* BatchedBoxType::createBatch()
{
    return new TripleBatch;
}
} // namespace

TEST_F(ForestCellTest, BatchesTakeTheItemsBelowAndGoWhenTheItemsOrTheirTypesChange)
{
    // Declared before the data, so it is destroyed after it; the items in the data point at this
    // type.
    BatchedBoxType batched;
    ForestData data;
    for (std::uint32_t key = 1; key <= 7; ++key)
        (void)data.addItem(key, key <= 5 ? static_cast<ForestItemData*>(&batched) : mType,
                           test::transformAt(float(key) * 10, 10), 1.0f);
    std::vector<ForestCell*> cells;
    data.getCells(&cells);
    ASSERT_EQ(cells.size(), 1u);
    ForestCell* cell = cells[0];
    cell->buildBatches();
    // Five batched items fill two batches; the plain type stays unbatched.
    ASSERT_EQ(cell->getBatches().size(), 2u);
    EXPECT_EQ(cell->getBatches()[0]->getItems().size(), 3u);
    EXPECT_EQ(cell->getBatches()[1]->getItems().size(), 2u);
    EXPECT_TRUE(cell->getBatches()[0]->isDirty());
    // The first batch holds keys 1 to 3 at x = 10, 20 and 30, each half a unit wide to either
    // side, hence 9.5 to 30.5.
    EXPECT_EQ(cell->getBatches()[0]->getBounds(), Box3F(9.5f, 9.5f, 0.0f, 30.5f, 10.5f, 2.0f));
    // A null state will do because this batch's submit ignores it. Rendering rebuilds a dirty
    // batch first and so clears the flag.
    cell->getBatches()[0]->render(nullptr);
    EXPECT_FALSE(cell->getBatches()[0]->isDirty());

    ForestItemData::changedSignal().notify();
    EXPECT_TRUE(cell->getBatches().empty());
    // Builds the batches again, so that the insertion that follows has something to drop.
    cell->buildBatches();
    (void)data.addItem(8, &batched, test::transformAt(90, 10), 1.0f);
    EXPECT_TRUE(cell->getBatches().empty());
    data.clear();
}

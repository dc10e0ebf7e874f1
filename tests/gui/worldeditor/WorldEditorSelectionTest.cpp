// The world editor's selection set: refused adds, nested membership, the
// centroid cache, bulk transforms and the union and subtract methods.
#include "gui/worldeditor/worldEditorWorld.h"

#include <string>
#include <vector>

namespace
{
using worldeditor::WorldEditorTest;
using WorldEditorSelectionTest = WorldEditorTest;

TEST_F(WorldEditorSelectionTest, RefusedAddsChangeNothing)
{
    zone("WsA", Point3F(0, 0, 0));
    run("new SimGroup(WsOuter); new WorldEditorSelection(WsSet); WsOuter.add(WsSet);"
        "new WorldEditorSelection(WsHolder); WsHolder.add(WsSet);"
        "new WorldEditorSelection(WsLocked); WsLocked.setLocked(true);"
        "WsSet.add(WsA);");
    for (const char* name : {"WsOuter", "WsSet", "WsHolder", "WsLocked"})
        world.owned.emplace_back(Sim::lookupObject(name));
    WorldEditorSelection* set = selection("WsSet");
    ASSERT_NE(set, nullptr);
    for (const char* add : {"WsSet.add(WsA);", "WsSet.add(WsSet);", "WsSet.add(WsOuter);",
                            "WsSet.add(WsHolder);", "WsLocked.add(WsA);"})
    {
        run(add);
        EXPECT_EQ(set->size(), 1u) << add;
    }
    EXPECT_EQ(selection("WsLocked")->size(), 0u);

    // Membership through a member selection counts.
    EXPECT_TRUE(selection("WsHolder")->holdsObject(Sim::lookupObject("WsA")));
    run("WsHolder.add(WsA);");
    EXPECT_EQ(selection("WsHolder")->size(), 1u);
}

TEST_F(WorldEditorSelectionTest, ADeletedMemberLeavesEvenALockedSet)
{
    SceneObject* a = zone("WsA", Point3F(0, 0, 0));
    run("new WorldEditorSelection(WsSet); WsSet.add(WsA); WsSet.setLocked(true); WsSet.remove(WsA);");
    world.owned.emplace_back(Sim::lookupObject("WsSet"));
    WorldEditorSelection* set = selection("WsSet");
    EXPECT_EQ(set->size(), 1u);
    a->deleteObject();
    EXPECT_EQ(set->size(), 0u);
}

TEST_F(WorldEditorSelectionTest, CentroidAndBounds)
{
    run("new WorldEditorSelection(WsSet);");
    world.owned.emplace_back(Sim::lookupObject("WsSet"));
    WorldEditorSelection* set = selection("WsSet");
    expectNear(set->getCentroid(), Point3F(0, 0, 0));
    EXPECT_EQ(set->getBounds().minExtents, Point3F(1e10f, 1e10f, 1e10f));
    EXPECT_EQ(set->getBounds().maxExtents, Point3F(-1e10f, -1e10f, -1e10f));

    run("new ScriptObject(WsPlain); WsSet.add(WsPlain);");
    world.owned.emplace_back(Sim::lookupObject("WsPlain"));
    EXPECT_EQ(value("WsSet.getCentroid()"), "0 0 0");

    zone("WsA", Point3F(0, 0, 0));
    zone("WsB", Point3F(2, 0, 0));
    run("WsSet.add(WsA); WsSet.add(WsB);");
    expectNear(set->getCentroid(), Point3F(2.0f / 3.0f, 0, 0));
    expectNear(set->getBoxCentroid(), Point3F(1, 0, 0));
    EXPECT_EQ(value("WsSet.getBoxCentroid()"), "1 0 0");
    EXPECT_FALSE(set->containsGlobalBounds());
    expectNear(set->getBottomCenter(), Point3F(1, 0, -0.5f));
}

// Selecting one by one keeps the cache current: after each add it reads
// the same centroid, box centroid, bounds and global-bounds flag, to the
// last bit, as a full walk of the members does; a removal, a refused add
// and an add to a cache already stale leave the walk to do.
TEST_F(WorldEditorSelectionTest, OneByOneTheCacheMatchesAFullWalkExactly)
{
    run("new WorldEditorSelection(WsSet); new ScriptObject(WsPlain);");
    for (const char* name : {"WsSet", "WsPlain"})
        world.owned.emplace_back(Sim::lookupObject(name));
    WorldEditorSelection* set = selection("WsSet");
    std::vector<SimObject*> members;
    for (int i = 0; i < 7; ++i)
    {
        const std::string name = "WsOne" + std::to_string(i);
        members.push_back(zone(name.c_str(),
                               Point3F(0.1f * float(i * i), -1.3f * float(i), 0.7f + float(i) / 3.0f),
                               Point3F(1.0f + float(i) * 0.25f, 1.0f, 2.0f)));
        if (i == 3)
            members.push_back(Sim::lookupObject("WsPlain"));
    }
    const auto expectWalkAgrees = [&](const char* step)
    {
        SCOPED_TRACE(step);
        ASSERT_TRUE(set->isCentroidValid());
        const Point3F centroid = set->getCentroid();
        const Point3F boxCentroid = set->getBoxCentroid();
        const Box3F bounds = set->getBounds();
        const bool global = set->containsGlobalBounds();
        set->markCentroidStale();
        EXPECT_EQ(set->getCentroid(), centroid);
        EXPECT_EQ(set->getBoxCentroid(), boxCentroid);
        EXPECT_EQ(set->getBounds().minExtents, bounds.minExtents);
        EXPECT_EQ(set->getBounds().maxExtents, bounds.maxExtents);
        EXPECT_EQ(set->containsGlobalBounds(), global);
    };
    set->refreshCentroid();
    for (SimObject* member : members)
    {
        set->addObject(member);
        expectWalkAgrees(member->getName());
    }
    set->addObject(members[0]);
    EXPECT_TRUE(set->isCentroidValid()) << "a refused add changes nothing";
    set->removeObject(members[1]);
    EXPECT_FALSE(set->isCentroidValid());
    set->addObject(members[1]);
    EXPECT_FALSE(set->isCentroidValid()) << "a stale cache stays stale";
    set->refreshCentroid();
    expectWalkAgrees("after the walk");
}

// An add after any scene object has moved leaves the cache stale, so the
// next read walks the members again: a member moved since the last walk by
// anything but the set (here its position field) is read where it stands
// now. A refused add changes nothing; a removal leaves the walk to do too.
TEST_F(WorldEditorSelectionTest, AnAddLeavesTheCacheToTheNextWalk)
{
    run("new WorldEditorSelection(WsSet); new ScriptObject(WsPlain);");
    for (const char* name : {"WsSet", "WsPlain"})
        world.owned.emplace_back(Sim::lookupObject(name));
    WorldEditorSelection* set = selection("WsSet");
    SimObject* a = zone("WsA", Point3F(0, 0, 0));
    SimObject* b = zone("WsB", Point3F(2, 0, 0));
    set->addObject(a);
    EXPECT_FALSE(set->isCentroidValid());
    expectNear(set->getCentroid(), Point3F(0, 0, 0));
    ASSERT_TRUE(set->isCentroidValid());

    run("WsA.position = \"10 0 0\";");
    set->addObject(b);
    EXPECT_FALSE(set->isCentroidValid());
    expectNear(set->getCentroid(), Point3F(6, 0, 0));
    expectNear(set->getBoxCentroid(), Point3F(6, 0, 0));
    EXPECT_EQ(set->getBounds().maxExtents.x, 10.5f);

    set->addObject(a);
    EXPECT_TRUE(set->isCentroidValid()) << "a refused add changes nothing";
    // Nothing has moved since the last walk: the plain member is folded in.
    set->addObject(Sim::lookupObject("WsPlain"));
    EXPECT_TRUE(set->isCentroidValid());
    expectNear(set->getCentroid(), Point3F(4, 0, 0));
    set->removeObject(b);
    EXPECT_FALSE(set->isCentroidValid());
    expectNear(set->getCentroid(), Point3F(5, 0, 0));
}

// Only a member's move leaves the next add to the walk: an object outside
// the set moving between clicks leaves the add folded in. A member let go
// of, by removal or with a deleted set, is no longer watched.
TEST_F(WorldEditorSelectionTest, OnlyAMembersMoveLeavesTheAddToTheWalk)
{
    run("new WorldEditorSelection(WsSet);");
    world.owned.emplace_back(Sim::lookupObject("WsSet"));
    WorldEditorSelection* set = selection("WsSet");
    SimObject* a = zone("WsA", Point3F(0, 0, 0));
    SimObject* b = zone("WsB", Point3F(2, 0, 0));
    SimObject* c = zone("WsC", Point3F(7, 0, 0));
    zone("WsElsewhere", Point3F(9, 9, 9));
    set->addObject(a);
    set->refreshCentroid();
    run("WsElsewhere.position = \"20 0 0\";");
    set->addObject(b);
    EXPECT_TRUE(set->isCentroidValid()) << "only an object outside the set moved";
    expectNear(set->getCentroid(), Point3F(1, 0, 0));
    run("WsA.position = \"-3 0 0\";");
    set->addObject(c);
    EXPECT_FALSE(set->isCentroidValid()) << "a member moved";
    expectNear(set->getCentroid(), Point3F(2, 0, 0));

    run("new WorldEditorSelection(WsOther); WsOther.add(WsElsewhere); WsOther.delete();");
    set->removeObject(c);
    set->refreshCentroid();
    run("WsElsewhere.position = \"30 0 0\"; WsC.position = \"5 0 0\";");
    set->addObject(c);
    EXPECT_TRUE(set->isCentroidValid()) << "only objects let go of moved";
    expectNear(set->getCentroid(), Point3F(4.0f / 3.0f, 0, 0));
}

// A member selection is held through every way of coming and going: added,
// removed, deleted, and the set cleared.
TEST_F(WorldEditorSelectionTest, NestedMembershipFollowsEveryChange)
{
    zone("WsA", Point3F(0, 0, 0));
    run("new WorldEditorSelection(WsOuterSet); new WorldEditorSelection(WsInner); WsInner.add(WsA);");
    world.owned.emplace_back(Sim::lookupObject("WsOuterSet"));
    WorldEditorSelection* outer = selection("WsOuterSet");
    SimObject* a = Sim::lookupObject("WsA");
    EXPECT_FALSE(outer->holdsObject(a));
    run("WsOuterSet.add(WsInner);");
    EXPECT_TRUE(outer->holdsObject(a));
    run("WsOuterSet.remove(WsInner);");
    EXPECT_FALSE(outer->holdsObject(a));
    run("WsOuterSet.add(WsInner); WsOuterSet.clear();");
    EXPECT_FALSE(outer->holdsObject(a));
    run("WsOuterSet.add(WsInner);");
    EXPECT_TRUE(outer->holdsObject(a));
    run("WsInner.delete();");
    EXPECT_FALSE(outer->holdsObject(a));
    run("WsOuterSet.add(WsA);");
    EXPECT_TRUE(outer->holdsObject(a));
}

TEST_F(WorldEditorSelectionTest, BulkTransforms)
{
    SceneObject* a = zone("WsA", Point3F(1, -1, 0.5f));
    run("new WorldEditorSelection(WsSet); WsSet.add(WsA);");
    world.owned.emplace_back(Sim::lookupObject("WsSet"));
    WorldEditorSelection* set = selection("WsSet");

    run("WsSet.offset(\"2 -2 0\", 2);");
    expectNear(a->getPosition(), Point3F(2, -2, 0));
    // Missing components are 0.
    run("WsSet.offset(\"1\");");
    expectNear(a->getPosition(), Point3F(3, -2, 0));

    set->refreshCentroid();
    struct Case
    {
        Point3F factors;
        Point3F scale;
    };
    for (const Case& c : {Case{{1e-6f, 1, 1}, {0.01f, 1, 1}}, Case{{1e9f, 1e9f, 1}, {1000, 1000, 1}}})
    {
        a->setScale(Point3F(1, 1, 1));
        set->scaleEach(c.factors);
        expectNear(a->getScale(), c.scale);
    }
    EXPECT_FALSE(set->isCentroidValid());

    // Each transform marks the cache stale.
    a->setScale(Point3F(1, 1, 1));
    const auto stale = [&](auto&& transform)
    {
        set->refreshCentroid();
        transform();
        return !set->isCentroidValid();
    };
    EXPECT_TRUE(stale([&] { set->rotateLocal(Point3F(0, 0, 1)); }));
    EXPECT_TRUE(stale([&] { set->setRotation(Point3F(0, 0, 0)); }));
    EXPECT_TRUE(stale([&] { set->scaleAbout(Point3F(2, 2, 2), Point3F(0, 0, 0)); }));
    EXPECT_TRUE(stale([&] { set->setScaleAbout(Point3F(1, 1, 1), a->getPosition()); }));
    EXPECT_TRUE(stale([&] { set->growSize(Point3F(1, 0, 0)); }));
    expectNear(a->getScale(), Point3F(2, 1, 1));
    EXPECT_TRUE(stale([&] { set->fitSize(Point3F(3, 3, 3)); }));
    expectNear(a->getScale(), Point3F(3, 3, 3));

    set->moveCentroidTo(true, Point3F(10, 10, 10));
    expectNear(set->getBoxCentroid(), Point3F(10, 10, 10));
}

TEST_F(WorldEditorSelectionTest, ClearKeepsSelectedFlagsAndUnionSubtract)
{
    SceneObject* a = zone("WsA", Point3F(0, 0, 0));
    zone("WsB", Point3F(1, 0, 0));
    run("new WorldEditorSelection(WsSet);"
        "new SimSet(WsPlainSet); WsPlainSet.add(WsA); WsPlainSet.add(WsB);");
    world.owned.emplace_back(Sim::lookupObject("WsSet"));
    world.owned.emplace_back(Sim::lookupObject("WsPlainSet"));
    WorldEditorSelection* set = selection("WsSet");
    set->setAutoMark(true);
    run("WsSet.union(WsPlainSet);");
    EXPECT_EQ(set->size(), 2u);
    EXPECT_TRUE(a->isSelected());
    run("WsSet.subtract(WsPlainSet);");
    EXPECT_EQ(set->size(), 0u);
    EXPECT_FALSE(a->isSelected());

    run("WsSet.union(WsPlainSet); WsSet.subtract(WsSet);");
    EXPECT_EQ(set->size(), 0u) << "subtracting itself empties the selection";
    EXPECT_FALSE(a->isSelected());

    run("WsSet.union(WsPlainSet); WsSet.clear();");
    EXPECT_EQ(set->size(), 0u);
    EXPECT_TRUE(a->isSelected());

    test::LogCapture log;
    run("WsSet.union(\"nope\"); WsSet.subtract(WsA);");
    EXPECT_TRUE(log.contains("WorldEditorSelection::union - no SimSet 'nope'"));
    EXPECT_TRUE(
        log.contains("WorldEditorSelection::subtract - no SimSet '" + std::to_string(a->getId()) + "'") ||
        log.contains("WorldEditorSelection::subtract - no SimSet 'WsA'"));
}
} // namespace

// Collision against forest items of a shape type: polygon lists (none for
// decals), convexes per collision hull, ray casts against line-of-sight or
// rendered geometry with the first of equal hits, the hit item handed back,
// and fresh items hit at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collision/concretePolyList.h"
#include "collision/rayHitInfo.h"
#include "console/simTestSupport.h"
#include "core/strings/stringTable.h"
#include "forest/forest.h"
#include "forest/forestCollision.h"
#include "forest/forestFixture.h"
#include "forest/render/tsForestItemData.h"
#include "scene/sceneTestSupport.h"
#include "support/mountedFolder.h"
#include "support/testPhysics.h"
#include "support/tsCollisionFixture.h"

namespace
{
/// A 1 x 1 x 4 trunk standing on the origin, drawn by detail 0; with the
/// hulls, "Collision-1" over a box of the same size, and "LOS-1" when asked.
std::string forestTreeBytes(bool withCollision, bool withLOS)
{
    const Point3F min(-0.5f, -0.5f, 0.0f);
    const Point3F max(0.5f, 0.5f, 4.0f);
    test::ShapeBuilder b;
    // Both meshes hang on this one node, so the trunk and its hull share the same space.
    const std::int32_t root = b.node("root");
    const std::int32_t visible = b.subShape();
    b.object("Trunk", root, test::makeBoxMesh(min, max));
    b.detail("detail2", visible, 2);
    if (withCollision || withLOS)
    {
        // One sub-shape carries the hull for both details: "Collision-1" and "LOS-1" name the same
        // mesh, and the two flags only decide which names exist.
        const std::int32_t hulls = b.subShape();
        b.object("Hull", root, test::makeBoxMesh(min, max));
        if (withCollision)
            b.detail("Collision-1", hulls, -1);
        if (withLOS)
            b.detail("LOS-1", hulls, -1);
    }
    // The bounds are set by hand to the trunk's box and must follow if the mesh changes size.
    b.shape->bounds = Box3F(min, max);
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(b.finish());
    return std::string(bytes.begin(), bytes.end());
}

// Each test gets a forest in the simulation with an empty planting, and plants into its data
// directly. The shape types come from files written on the way and are kept in a list for the
// clean-up.
class ForestCollision : public testing::Test
{
protected:
    void SetUp() override
    {
        // The forest takes its data from a planting file, so an empty one has to exist before the
        // forest is pointed at it and registered.
        ForestData empty;
        ASSERT_TRUE(ForestDataFile::write(empty, mFolder.path("collision.forest").c_str()));
        mForest = new Forest;
        ASSERT_TRUE(mForest->setDataFile(mFolder.path("collision.forest").c_str()));
        ASSERT_TRUE(mForest->addToSim());
    }
    void TearDown() override
    {
        // The forest goes first: its items point at the types deleted after it.
        mForest->deleteObject();
        for (TSForestItemData* type : mTypes)
            type->deleteObject();
    }
    // The shape file is named after the type, so two types in one test need different names or the
    // second would overwrite the first one's shape.
    TSForestItemData* treeType(const char* name, bool withCollision, bool withLOS)
    {
        const std::string file = std::string(name) + ".dts";
        mFolder.write(file.c_str(), forestTreeBytes(withCollision, withLOS));
        auto* type = new TSForestItemData;
        type->assignName(name);
        // The type keeps a plain pointer to the path. The string table's copy lasts, while the
        // temporary string is gone at the end of this line.
        type->shapeFile = StringTable::get().insert(mFolder.path(file.c_str()).c_str());
        // EXPECT instead of ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. The same holds in plant.
        EXPECT_TRUE(type->addToSim());
        mTypes.push_back(type);
        return type;
    }
    // Adds to the data without any refresh of the forest, and returns the key so that a test can
    // find the item again.
    std::uint32_t plant(TSForestItemData* type, float x, float y, float scale = 1.0f)
    {
        const std::uint32_t key = ForestItem::takeNextKey();
        EXPECT_NE(mForest->getData()->addItem(key, type, test::transformAt(x, y), scale), nullptr);
        return key;
    }
    std::size_t convexCount(const Box3F& box)
    {
        Convex query;
        mForest->collectConvexes(box, &query);
        std::size_t n = 0;
        // The list is a ring that starts and ends at the query's own entry. The walk stops on
        // coming back to it, so an empty list counts zero.
        WorkingListEntry& working = query.getWorkingList();
        for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
            ++n;
        return n;
    }

    // Members are built in this order and destroyed in reverse. TearDown runs before any of them
    // goes, so the forest and the types are deleted while the script engine and the simulation
    // still stand.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::MountedFolder mFolder{"forestcollision"};
    Forest* mForest = nullptr;
    std::vector<TSForestItemData*> mTypes;
};
} // namespace

TEST_F(ForestCollision, PolygonsGoToEveryContextButDecalClipping)
{
    plant(treeType("fcPolyTree", true, true), 10.0f, 10.0f);
    const Box3F around(5.0f, 5.0f, -1.0f, 15.0f, 15.0f, 6.0f);
    ConcretePolyList decals;
    // Context 1 is the decal clipping one. It is turned down although a tree stands inside the
    // box, and the list stays empty.
    EXPECT_FALSE(mForest->addToPolyList(1, &decals, around, Sphere3F()));
    EXPECT_TRUE(decals.isEmpty());
    ConcretePolyList list;
    EXPECT_TRUE(mForest->addToPolyList(0, &list, around, Sphere3F()));
    // A box has six faces of two triangles each.
    EXPECT_EQ(list.mPolyList.size(), 12u);
    // Polygons stand where the item does.
    for (const Point3F& p : list.mVertexList)
        EXPECT_NEAR(p.x, 10.0f, 0.51f);
    // The list still holds the twelve polygons from before, so the result tells what this call
    // added, not whether the list has content.
    EXPECT_FALSE(mForest->addToPolyList(0, &list, Box3F(100, 100, 0, 110, 110, 5), Sphere3F()));
}

TEST_F(ForestCollision, OneConvexPerItemAndHullAndNoneWithoutCollisionDetails)
{
    TSForestItemData* hulls = treeType("fcConvexTree", true, true);
    TSForestItemData* bare = treeType("fcBareTree", false, true);
    plant(hulls, 10.0f, 10.0f);
    plant(hulls, 12.0f, 10.0f);
    // Has only a "LOS-1" detail, which rays can use but which gives no convex.
    plant(bare, 14.0f, 10.0f);
    const Box3F around(5.0f, 5.0f, -1.0f, 20.0f, 15.0f, 6.0f);
    Convex query;
    mForest->collectConvexes(around, &query);
    // The second pass over the same box must find the convexes of the first again. Creating new
    // ones would make the count below four instead of two.
    mForest->collectConvexes(around, &query);
    std::size_t n = 0;
    WorkingListEntry& working = query.getWorkingList();
    for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
    {
        ++n;
        ASSERT_EQ(e->mConvex->getType(), ForestConvex::ForestConvexType);
        EXPECT_EQ(e->mConvex->getObject(), mForest);
    }
    EXPECT_EQ(n, 2u);
    // This box reaches only the bare tree, which spans x = 13.5 to 14.5. The nearest hull tree
    // ends at 12.5.
    EXPECT_EQ(convexCount(Box3F(13.6f, 9.0f, 0.0f, 14.4f, 11.0f, 1.0f)), 0u);
}

TEST_F(ForestCollision, AScaledTreesSupportPointsAreThoseOfTheTreeAsDrawn)
{
    TSForestItemData* type = treeType("fcScaledTree", true, true);
    plant(type, 10.0f, 10.0f, 2.0f);
    Convex query;
    mForest->collectConvexes(Box3F(5.0f, 5.0f, -1.0f, 15.0f, 15.0f, 9.0f), &query);
    WorkingListEntry& working = query.getWorkingList();
    // An empty list would link back to itself, and the cast below would then read an entry without
    // a convex.
    ASSERT_NE(working.wLink.mNext, &working);
    auto* convex = static_cast<ForestConvex*>(working.wLink.mNext->mConvex);
    // The trunk is 4 high and reaches 0.5 to each side, so scale 2 gives 8 and 1. Support points
    // are in the tree's own space: x is 1, not 11.
    EXPECT_FLOAT_EQ(convex->support(VectorF(0, 0, 1)).z, 8.0f);
    EXPECT_FLOAT_EQ(convex->support(VectorF(1, 0, 0)).x, 1.0f);
    // The world box adds the position: the low x is 10 - 1 = 9.
    const Box3F world = convex->getOwnerWorldBox();
    EXPECT_FLOAT_EQ(world.maxExtents.z, 8.0f);
    EXPECT_FLOAT_EQ(world.minExtents.x, 9.0f);
}

TEST_F(ForestCollision, WithoutLineOfSightDetailsOnlyTheRenderedRayHits)
{
    struct Case
    {
        const char* name;
        bool withHulls;
        bool collidable;
        bool plainHits;
    } cases[] = {
        {"fcLosTree", true, true, true},
        // No "Collision" and no "LOS" detail: nothing to see the tree by.
        {"fcNoLosTree", false, true, false},
        // collidable only chooses physics bodies.
        {"fcGhostTree", true, false, true},
    };
    float x = 10.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One flag drives both hull details here, so a case has either both "Collision-1" and
        // "LOS-1" or neither.
        TSForestItemData* type = treeType(c.name, c.withHulls, c.withHulls);
        type->collidable = c.collidable;
        plant(type, x, 10.0f);
        // The ray runs along y at height 1, straight at the middle of the trunk, which spans y =
        // 9.5 to 10.5.
        const Point3F start(x, 0.0f, 1.0f);
        const Point3F end(x, 20.0f, 1.0f);
        RayHitInfo plain;
        EXPECT_EQ(mForest->intersectRay(start, end, &plain), c.plainHits);
        RayHitInfo rendered;
        ASSERT_TRUE(mForest->intersectRayRendered(start, end, &rendered));
        EXPECT_EQ(rendered.object, mForest);
        // World space: the trunk's near face at y = 9.5.
        EXPECT_NEAR(rendered.point.y, 9.5f, 1e-3f);
        EXPECT_NEAR(rendered.point.x, x, 1e-3f);
        // The hit parameter is a fraction of the ray's length, not a distance: 9.5 of 20 units is
        // 0.475.
        EXPECT_NEAR(rendered.t, 9.5f / 20.0f, 1e-4f);
        EXPECT_NEAR(rendered.normal.y, -1.0f, 1e-3f);
        // The trees of earlier cases stay planted, so each new case moves 10 units on, where its
        // ray can meet only its own tree.
        x += 10.0f;
    }
    RayHitInfo none;
    EXPECT_FALSE(mForest->intersectRay(Point3F(0, 50, 1), Point3F(50, 50, 1), &none));
}

TEST_F(ForestCollision, TheHitItemIsCopiedWholeAndOfEqualHitsTheFirstWins)
{
    TSForestItemData* type = treeType("fcPickTree", true, true);
    // Two identical trees on one spot give hits at exactly the same distance. Only the key tells
    // which of them was kept.
    const std::uint32_t first = plant(type, 10.0f, 10.0f, 1.5f);
    (void)plant(type, 10.0f, 10.0f, 1.5f);
    ForestItem picked;
    RayHitInfo info;
    // The caller passes its own item record through userData. The ray cast fills the record and
    // leaves the pointer as it is.
    info.userData = &picked;
    ASSERT_TRUE(mForest->intersectRay(Point3F(10, 0, 1), Point3F(10, 20, 1), &info));
    EXPECT_EQ(info.userData, &picked);
    EXPECT_EQ(picked.key, first);
    EXPECT_EQ(picked.dataBlock, type);
    EXPECT_FLOAT_EQ(picked.scale, 1.5f);
    EXPECT_EQ(picked.getPosition(), Point3F(10, 10, 0));
    EXPECT_EQ(picked.worldBox, mForest->getData()->findItem(first).worldBox);
    // Without a hit the caller's record is left as it was.
    picked.key = 0;
    EXPECT_FALSE(mForest->intersectRay(Point3F(50, 0, 1), Point3F(50, 20, 1), &info));
    EXPECT_EQ(picked.key, 0u);
}

TEST_F(ForestCollision, ATreeIsHitRightAfterItIsPlanted)
{
    TSForestItemData* type = treeType("fcFreshTree", true, true);
    plant(type, 10.0f, 10.0f);
    RayHitInfo info;
    // This first cast makes the cell compute and keep its bounds, about x = 9.5 to 10.5.
    ASSERT_TRUE(mForest->intersectRay(Point3F(10, 0, 1), Point3F(10, 20, 1), &info));
    // The cell's bounds were computed above; the new tree lies outside them.
    plant(type, 30.0f, 10.0f);
    RayHitInfo fresh;
    // With the old bounds still in place the cell would be passed over at x = 30, so planting has
    // to make them invalid.
    ASSERT_TRUE(mForest->intersectRay(Point3F(30, 0, 1), Point3F(30, 20, 1), &fresh));
    EXPECT_NEAR(fresh.point.x, 30.0f, 1e-3f);
}

TEST_F(ForestCollision, OneStaticBodyPerLeafHoldsTheCollidableItemsOnly)
{
    TSForestItemData* tree = treeType("FcBodyTree", true, false);
    TSForestItemData* grass = treeType("FcBodyGrass", true, false);
    grass->collidable = false;
    (void)plant(tree, 1, 1);
    (void)plant(tree, 5, 1);
    (void)plant(grass, 9, 1);
    // The physics has to be active before the update below, which creates the body in its world.
    test::ActiveTestPhysics physics("forestBodies");
    mForest->updateCollision();
    // A reference to the world's own list, so the checks after later updates see bodies come and
    // go.
    const std::vector<test::TestPhysicsBody*>& bodies =
        test::TestPhysics::active()->testWorld(String("server"))->bodies;
    test::RecordingCollision* mesh = test::soleStaticBodyCollision(bodies, mForest);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->parts[0].kind, "mesh");
    EXPECT_EQ(mesh->parts[0].count, 24u) << "two boxes of twelve triangles";
    // The trees at x = 1 and 5 end at 5.5 and the grass at 9 begins at 8.5, so 6 separates them.
    for (const Point3F& p : mesh->meshPoints)
        EXPECT_LT(p.x, 6.0f) << "the grass is left out";
    // Built once: a second refresh keeps the body.
    mForest->updateCollision();
    EXPECT_EQ(bodies.size(), 1u);

    // A forest of grass alone has no body.
    EXPECT_EQ(mForest->getData()->removeItemsOf(tree), 2u);
    mForest->updateCollision();
    EXPECT_TRUE(bodies.empty());
}

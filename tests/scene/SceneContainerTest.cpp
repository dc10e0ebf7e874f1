/*
 * Checks the scene container, which files objects by world box into a wrapping grid of 16 by 16
 * bins, each 64 units wide, and keeps those too large or not finite in an overflow list. Objects
 * are usually placed first and then added; moving or retyping one afterwards has to re-file it,
 * and destroying it takes it out. Box, type, polygon, ray, sweep and radius queries then run over
 * those lists, and the tests compare the answers with boxes and fractions worked out beforehand
 * or, for the sweep, with a plain loop over all objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "collision/concretePolyList.h"
#include "collision/rayHitInfo.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"

namespace
{
using test::BoxSceneObject;
using test::collectSceneObject;

const Box3F kUnitBox(-1, -1, -1, 1, 1, 1);
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

SceneObject* placed(SceneObject& object, const Point3F& position, std::uint32_t mask)
{
    object.setObjBox(kUnitBox);
    MatrixF m(true);
    m.setPosition(position);
    object.setTransform(m);
    object.setTypeMask(mask);
    return &object;
}

/// Every hit lies at one fixed fraction, so ties can be arranged.
class FixedHitObject : public SceneObject
{
public:
    // Reports a hit halfway along whatever segment it is given, so several of these tie exactly
    // and the order in which the container asks them decides. Point and distance stay unset.
    bool intersectRay(const Point3F&, const Point3F&, RayHitInfo* info) override
    {
        info->t = 0.5f;
        info->normal.set(0.0f, 0.0f, 1.0f);
        info->object = this;
        return true;
    }
};

/// Notes the box and sphere a polygon query hands it, and offers its box.
class PolyQueryObject : public SceneObject
{
public:
    bool addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box,
                       const Sphere3F& sphere) override
    {
        lastContext = context;
        lastBox = box;
        lastSphere = sphere;
        list->setTransform(&getTransform(), getScale());
        list->setCurrentObject(this);
        list->addBox(getObjBox());
        return true;
    }
    std::int32_t lastContext = -1;
    Box3F lastBox;
    Sphere3F lastSphere;
};

std::vector<SceneObject*> findInBox(SceneContainer& container, const Box3F& box, std::uint32_t mask)
{
    std::vector<SceneObject*> found;
    container.findObjects(box, mask, collectSceneObject, &found);
    return found;
}
} // namespace

TEST(SceneObject, WorldBoxFollowsTransformAndScale)
{
    SceneObject object;
    placed(object, Point3F(10, 0, 0), 1);
    EXPECT_EQ(object.getWorldBox(), Box3F(9, -1, -1, 11, 1, 1));
    // Scaling acts on the object's own box before it is moved: the half width of 1 becomes 2
    // around x = 10, giving 8 to 12. No transform has to be set again for the world box to follow.
    object.setScale(Point3F(2, 1, 1));
    EXPECT_EQ(object.getWorldBox(), Box3F(8, -1, -1, 12, 1, 1));
}

TEST(SceneObject, CollisionCounterNeverGoesBelowZero)
{
    SceneObject object;
    EXPECT_TRUE(object.isCollisionEnabled());
    object.suspendCollision();
    object.suspendCollision();
    // resumeCollision returns how many suspensions are left. Two suspends need two resumes, so the
    // object stays disabled here; the surplus one further down stays at 0, where an unsigned count
    // would otherwise wrap to a huge value.
    EXPECT_EQ(object.resumeCollision(), 1u);
    EXPECT_FALSE(object.isCollisionEnabled());
    object.resumeCollision();
    EXPECT_EQ(object.resumeCollision(), 0u);
    EXPECT_EQ(object.getCollisionSuspendCount(), 0u);
}

TEST(SceneContainer, BinRangesWrapAroundThePeriod)
{
    struct Case
    {
        float min, max;
        std::int32_t minBin, maxBin;
    };
    // An axis repeats after 1024 units and has 16 bins of 64. 1000 / 64 falls in bin 15, and 1100
    // wraps to 76, which is bin 1. The upper bin is given as 1 + 16 = 17, so that a loop from
    // minBin to maxBin runs through the seam, with each step taken modulo 16.
    const Case cases[] = {
        {1000.0f, 1100.0f, 15, 17}, // bins 15, 0 and 1
        {0.0f, 960.0f, 0, 15},      // 960 units cover the whole axis
        {-1024.0f, -1024.0f, 0, 0},
        {-0.00001f, -0.00001f, 15, 15}, // a remainder of exactly 1024 maps to the last bin
        {64.0f, 127.0f, 1, 1},
        {-10.0f, 10.0f, 15, 16},
    };
    for (const Case& c : cases)
    {
        std::int32_t minBin = -1, maxBin = -1;
        SceneContainer::getBinRange(c.min, c.max, minBin, maxBin);
        EXPECT_EQ(minBin, c.minBin) << c.min << " " << c.max;
        EXPECT_EQ(maxBin, c.maxBin) << c.min << " " << c.max;
    }
    EXPECT_EQ(SceneContainer::wrapCoordinate(-1024.0f), 0.0f);
    // Just below 1024 floats are about 0.00006 apart, so 1024 - 0.00001 rounds to 1024 itself.
    // That would be bin 16, one past the last, and is therefore pulled back to 1023.99.
    EXPECT_FLOAT_EQ(SceneContainer::wrapCoordinate(-0.00001f), 1023.99f);
}

TEST(SceneContainer, WideObjectsStayInTheGridUnlessTheyCoverIt)
{
    SceneContainer container;
    BoxSceneObject wideInX(Box3F(0, 0, 0, 1000, 150, 1), Point3F(0, 0, 0), 1);
    BoxSceneObject everywhere(Box3F(0, 0, 0, 2000, 2000, 1), Point3F(0, 0, 0), 1);
    container.addObject(&wideInX);
    container.addObject(&everywhere);

    // Starts with the opposite of the expected answer, so the check below fails unless the call
    // writes it. From 0 to 1000 are 16 bins and from 0 to 150 are 3, one reference for each of the
    // 48; the 2000 by 2000 box would fill both axes and takes a single overflow entry instead.
    bool overflow = true;
    EXPECT_EQ(SceneContainer::getBinRefCount(&wideInX, &overflow), 16u * 3u);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(SceneContainer::getBinRefCount(&everywhere, &overflow), 1u);
    EXPECT_TRUE(overflow);

    // Re-binning after a move keeps the wide object in the grid.
    MatrixF moved(true);
    moved.setPosition(Point3F(0, 70, 0));
    wideInX.setTransform(moved);
    EXPECT_EQ(SceneContainer::getBinRefCount(&wideInX, &overflow), 16u * 3u);
    EXPECT_FALSE(overflow);

    for (const Point3F at : {Point3F(5, 5, 0), Point3F(700, 1900, 0), Point3F(1990, 10, 0)})
    {
        const auto found = findInBox(container, Box3F(at, at + Point3F(1, 1, 1)), 1);
        EXPECT_NE(std::find(found.begin(), found.end(), &everywhere), found.end()) << at.x << " " << at.y;
    }
    container.removeObject(&wideInX);
    container.removeObject(&everywhere);
}

TEST(SceneContainer, FindObjectsMatchesMaskOverlapAndCollision)
{
    SceneContainer container;
    SceneObject near, touching, far, otherType, suspended, wrapped;
    container.addObject(placed(near, {0, 0, 0}, 1));
    container.addObject(placed(touching, {3, 0, 0}, 1)); // box starts at x = 2
    container.addObject(placed(far, {10, 0, 0}, 1));
    container.addObject(placed(otherType, {0, 0, 0}, 2));
    container.addObject(placed(suspended, {0, 0, 0}, 1));
    container.addObject(placed(wrapped, {1024, 0, 0}, 1)); // same bin, a period away
    suspended.suspendCollision();

    // Two of six qualify. touching counts because boxes that share just a face overlap, here at x
    // = 2. wrapped sits in the same bins as near, so nothing but the comparison of real world
    // boxes keeps it out.
    const auto found = findInBox(container, Box3F(-2, -2, -2, 2, 2, 2), 1);
    EXPECT_EQ(found.size(), 2u);
    EXPECT_NE(std::find(found.begin(), found.end(), &near), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), &touching), found.end());
    EXPECT_EQ(near.getContainer(), &container);

    Vector<SceneObject*> list;
    container.findObjectList(Box3F(-2, -2, -2, 2, 2, 2), 1, &list);
    EXPECT_EQ(list.size(), 2u);
    for (SceneObject* object : {&near, &touching, &far, &otherType, &suspended, &wrapped})
        container.removeObject(object);
}

TEST(SceneContainer, APolygonQueryHandsEachObjectItsBoxAndTheSphereAroundIt)
{
    SceneContainer container;
    PolyQueryObject inside, outside;
    container.addObject(placed(inside, {1, 0, 0}, 1));
    container.addObject(placed(outside, {20, 0, 0}, 1));
    const Box3F query(-2, -1, 0, 4, 3, 4);
    ConcretePolyList list;
    EXPECT_TRUE(container.buildPolyList(3, query, 1, &list));
    EXPECT_EQ(inside.lastContext, 3);
    EXPECT_EQ(inside.lastBox.minExtents, query.minExtents);
    EXPECT_EQ(inside.lastBox.maxExtents, query.maxExtents);
    // Centre (1, 1, 2), out to the corner (4, 3, 4): sqrt(9 + 4 + 4).
    EXPECT_EQ(inside.lastSphere.center, Point3F(1, 1, 2));
    EXPECT_FLOAT_EQ(inside.lastSphere.radius, std::sqrt(17.0f));
    EXPECT_EQ(outside.lastContext, -1);

    // Nothing in the box: no polygons, false.
    ConcretePolyList empty;
    EXPECT_FALSE(container.buildPolyList(0, Box3F(50, 50, 50, 51, 51, 51), 1, &empty));
    for (SceneObject* object : {static_cast<SceneObject*>(&inside), static_cast<SceneObject*>(&outside)})
        container.removeObject(object);
}

TEST(SceneContainer, AQueryForTypesNoObjectHasHadFindsNothingAndATypeGivenLaterIsFound)
{
    // Bits without a list of their own in the container.
    constexpr std::uint32_t kTypeA = 1u << 4, kTypeB = 1u << 5;
    SceneContainer container;
    SceneObject first, second;
    container.addObject(placed(first, {0, 0, 0}, 1));
    container.addObject(placed(second, {1, 0, 0}, 1));
    const Box3F around(-2, -2, -2, 2, 2, 2);
    Vector<SceneObject*> list;
    container.findObjectList(around, kTypeA | kTypeB, &list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(findInBox(container, around, kTypeA | kTypeB).empty());
    // A type given inside the container, and one an object keeps after
    // another left.
    second.setTypeMask(1 | kTypeB);
    container.findObjectList(around, kTypeB, &list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], &second);
    EXPECT_EQ(findInBox(container, around, kTypeB), std::vector<SceneObject*>{&second});
    container.removeObject(&first);
    first.setTypeMask(kTypeA);
    container.addObject(&first);
    EXPECT_EQ(findInBox(container, around, kTypeA), std::vector<SceneObject*>{&first});
    for (SceneObject* object : {&first, &second})
        container.removeObject(object);
}

TEST(SceneContainer, TerrainOnlyQueriesUseTheTerrainList)
{
    SceneContainer container;
    SceneObject terrain;
    container.addObject(placed(terrain, {0, 0, 0}, TerrainObjectType));
    // Suspended collision normally hides an object. A mask of terrain alone still returns it, as
    // it is answered from the terrain list; adding StaticObjectType to the mask takes the ordinary
    // path, where the suspension counts.
    terrain.suspendCollision();
    const Box3F box(-5, -5, -5, 5, 5, 5);
    EXPECT_EQ(findInBox(container, box, TerrainObjectType), std::vector<SceneObject*>{&terrain});
    EXPECT_TRUE(findInBox(container, box, TerrainObjectType | StaticObjectType).empty());
    EXPECT_EQ(container.getTerrainObjects().size(), 1u);
    container.removeObject(&terrain);
    EXPECT_EQ(container.getTerrainObjects().size(), 0u);
}

TEST(SceneContainer, ObjectsLeaveWhenDestroyed)
{
    SceneContainer container;
    {
        SceneObject object;
        EXPECT_TRUE(container.addObject(&object));
        EXPECT_FALSE(container.addObject(&object));
        EXPECT_EQ(container.getObjectCount(), 1u);
    }
    EXPECT_EQ(container.getObjectCount(), 0u);
    SceneObject kept;
    placed(kept, {32, 32, 0}, 1);
    {
        test::LogCapture log;
        auto shortLived = std::make_unique<SceneContainer>();
        shortLived->addObject(&kept);
        kept.setPosition(Point3F(64, 32, 0)); // now across two x bins
        EXPECT_EQ(SceneContainer::getBinRefCount(&kept), 2u);
        // Ends the container while the object is still in it, the reverse of the usual order.
        // Moved to x = 64 the box spans 63 to 65 and holds two bin references, and each of them
        // brings one warning; the object must come out with no container, or it would point at
        // freed memory.
        shortLived.reset();
        std::size_t warnings = 0;
        for (const auto& line : log.lines())
            if (line.text.find("isn't properly out of the bins!") != std::string::npos)
                ++warnings;
        EXPECT_EQ(warnings, 2u);
    }
    EXPECT_EQ(kept.getContainer(), nullptr);
    EXPECT_FALSE(container.removeObject(&kept));
}

TEST(SceneContainer, CastRayReportsTheFirstHitAndBreaksTiesByOrder)
{
    SceneContainer container;
    BoxSceneObject nearBox(kUnitBox, Point3F(5, 0, 0), 1);
    BoxSceneObject farBox(kUnitBox, Point3F(20, 0, 0), 1);
    container.addObject(&farBox);
    container.addObject(&nearBox);

    RayHitInfo info;
    ASSERT_TRUE(container.castRay(Point3F(0, 0, 0), Point3F(30, 0, 0), 1, &info));
    EXPECT_EQ(info.object, &nearBox);
    EXPECT_NEAR(info.point.x, 4.0f, 1e-4f);
    EXPECT_NEAR(info.distance, 4.0f, 1e-4f);
    EXPECT_NEAR(info.normal.x, -1.0f, 1e-5f);

    // Refusing every hit leaves nothing.
    RayHitInfo refused;
    EXPECT_FALSE(container.castRay(Point3F(0, 0, 0), Point3F(30, 0, 0), 1, &refused,
                                   [](RayHitInfo*) { return false; }));
    container.removeObject(&nearBox);
    container.removeObject(&farBox);

    // Ties: the overflow list first, then the newest object of a bin.
    FixedHitObject older, newer, overflow;
    // All three report 0.5. A later hit has to be strictly nearer to replace an earlier one, so
    // whichever is asked first wins: newer over older within the bin, and the overflow list before
    // both.
    placed(older, {10, 0, 0}, 1);
    placed(newer, {10, 0, 0}, 1);
    placed(overflow, {10, 0, 0}, 1);
    overflow.setGlobalBounds();
    container.addObject(&older);
    container.addObject(&newer);
    RayHitInfo tie;
    ASSERT_TRUE(container.castRay(Point3F(0, 0, 0), Point3F(20, 0, 0), 1, &tie));
    EXPECT_EQ(tie.object, &newer);
    container.addObject(&overflow);
    ASSERT_TRUE(container.castRay(Point3F(0, 0, 0), Point3F(20, 0, 0), 1, &tie));
    EXPECT_EQ(tie.object, &overflow);
    for (SceneObject* object : {&older, &newer, &overflow})
        container.removeObject(object);
}

TEST(SceneContainer, CastRayWalksLongAndWrappedSegments)
{
    SceneContainer container;
    BoxSceneObject target(kUnitBox, Point3F(2500, 1300, 0), 1);
    container.addObject(&target);
    const struct
    {
        // The target is at (2500, 1300), past the second period in x and the first in y, so the
        // segments that reach it wrap. The diagonal has slope 2600 / 5000 and meets its centre
        // exactly. At 1e12 neighbouring floats are 65536 apart, so adding 1024 changes nothing and
        // a walk by steps would not advance; NaN and infinite ends give no hit.
        Point3F start, end;
        bool hit;
    } cases[] = {
        {{0, 1300, 0}, {4000, 1300, 0}, true},    // a row
        {{2500, -500, 0}, {2500, 3000, 0}, true}, // a column
        {{0, 0, 0}, {5000, 2600, 0}, true},       // diagonal through many bins
        {{5000, 2600, 0}, {0, 0, 0}, true},       // the same, reversed
        {{0, 0, 0}, {5000, 0, 0}, false},
        {{-1e30f, 1300, 0}, {1e30f, 1300, 0}, true},    // longer than any walk
        {{1e12f, 0, 0}, {1e12f + 60000, 10, 0}, false}, // a period step no longer moves a float
        {{kNaN, 0, 0}, {10, 0, 0}, false},
        {{0, 0, 0}, {std::numeric_limits<float>::infinity(), 0, 0}, false},
    };
    for (const auto& c : cases)
    {
        RayHitInfo info;
        EXPECT_EQ(container.castRay(c.start, c.end, 1, &info), c.hit) << c.start.x << " -> " << c.end.x;
    }
    container.removeObject(&target);
}

TEST(SceneContainer, CollideBoxSweepsObjectBoxes)
{
    SceneContainer container;
    SceneObject turned;
    turned.setTypeMask(1);
    turned.setObjBox(kUnitBox);
    MatrixF rotation(Point3F(0, 0, static_cast<float>(M_PI / 2)));
    turned.setTransform(rotation);
    container.addObject(&turned);

    RayHitInfo inside;
    EXPECT_FALSE(container.collideBox(Point3F(0, 0, 0), Point3F(0, 5, 0), 1, &inside));
    // World +y is the object's +x: the object's minimum x face is met, its
    // normal (-1, 0, 0) turned into the world.
    RayHitInfo info;
    ASSERT_TRUE(container.collideBox(Point3F(0, -5, 0), Point3F(0, 5, 0), 1, &info));
    EXPECT_EQ(info.object, &turned);
    EXPECT_NEAR(info.t, 0.4f, 1e-5f);
    EXPECT_NEAR(info.normal.x, 0.0f, 1e-5f);
    EXPECT_NEAR(info.normal.y, -1.0f, 1e-5f);
    EXPECT_NEAR(info.point.y, -1.0f, 1e-4f);
    container.removeObject(&turned);
}

// The box sweep walks only the bins the segment crosses: on seeded levels
// of boxes over several periods (turned, scaled, one of global bounds,
// some of another type) it finds the same nearest box, fraction and normal
// as testing every object's box does.
TEST(SceneContainer, CollideBoxThroughTheBinsMatchesTestingEveryObject)
{
    SceneContainer container;
    // The seed fixes the generator's numbers, but what the distributions make of them is up to the
    // standard library. Nothing below depends on a particular level, as both searches run on the
    // same one and are compared.
    std::mt19937 random(4711);
    std::uniform_real_distribution<float> place(-2500.0f, 2500.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<std::unique_ptr<SceneObject>> objects;
    for (int i = 0; i < 997; ++i)
    {
        auto object = std::make_unique<SceneObject>();
        const float size = 0.5f + 40.0f * unit(random) * unit(random);
        object->setObjBox(Box3F(-size, -size * 0.5f, -size, size, size * 0.5f, size));
        MatrixF at(Point3F(0.0f, 0.0f, 6.28f * unit(random)));
        at.setPosition(Point3F(place(random), place(random), 20.0f * unit(random)));
        object->setTransform(at);
        object->setScale(Point3F(1.0f + unit(random), 1.0f, 1.0f + unit(random)));
        object->setTypeMask(i % 7 == 0 ? 2u : 1u);
        container.addObject(object.get());
        objects.push_back(std::move(object));
    }
    auto global = std::make_unique<SceneObject>();
    global->setObjBox(Box3F(-1, -1, -1, 1, 1, 1));
    global->setTypeMask(1);
    global->setGlobalBounds();
    container.addObject(global.get());
    objects.push_back(std::move(global));

    const auto everyObject =
        [&](const Point3F& start, const Point3F& end, std::uint32_t mask, RayHitInfo& best)
    {
        // A hit lies at a fraction of at most 1, so 2 means no hit yet and the first one is taken
        // whatever its fraction.
        best.t = 2.0f;
        best.object = nullptr;
        for (const std::unique_ptr<SceneObject>& object : objects)
        {
            if (!(object->getTypeMask() & mask))
                continue;
            Point3F xStart, xEnd;
            // Brings the segment into the object's space in the reverse of the order that placed
            // the object: first the transform is undone, then the scale divided out. Swapping the
            // two would give wrong results for turned boxes, whose x and y scales differ.
            object->getWorldTransform().mulP(start, xStart);
            object->getWorldTransform().mulP(end, xEnd);
            const Point3F& scale = object->getScale();
            xStart.set(xStart.x / scale.x, xStart.y / scale.y, xStart.z / scale.z);
            xEnd.set(xEnd.x / scale.x, xEnd.y / scale.y, xEnd.z / scale.z);
            RayHitInfo hit;
            if (object->collideBox(xStart, xEnd, &hit) && hit.t < best.t)
            {
                best = hit;
                best.object = object.get();
            }
        }
        return best.t < 2.0f;
    };
    int hits = 0;
    for (int i = 0; i < 400; ++i)
    {
        // Straight down, short, slanted across bins and across periods.
        const Point3F start(place(random), place(random), 60.0f);
        Point3F end = start;
        // Lengths on the ground go from none, to under a bin on each axis, to about 14 bins, to
        // nearly four periods. The modulus of 4 for the shape and 5 for the mask have no common
        // factor, so each shape meets both masks.
        switch (i % 4)
        {
        case 0:
            end.z = -10.0f;
            break;
        case 1:
            end += Point3F(30.0f * unit(random), -30.0f * unit(random), -70.0f);
            break;
        case 2:
            end += Point3F(900.0f * unit(random), 700.0f * unit(random), -70.0f);
            break;
        default:
            end += Point3F(-4000.0f * unit(random), 3000.0f * unit(random), -70.0f);
            break;
        }
        const std::uint32_t mask = i % 5 == 0 ? 2u : 3u;
        SCOPED_TRACE(i);
        RayHitInfo binned;
        RayHitInfo plain;
        const bool found = container.collideBox(start, end, mask, &binned);
        ASSERT_EQ(found, everyObject(start, end, mask, plain));
        if (!found)
            continue;
        ++hits;
        EXPECT_EQ(binned.object, plain.object);
        // Exact equality, with no tolerance: the bins may narrow down which objects are asked, but
        // must not alter the answer in any bit.
        EXPECT_EQ(binned.t, plain.t);
        EXPECT_EQ(binned.normal, plain.normal);
    }
    EXPECT_GT(hits, 50);
    for (const std::unique_ptr<SceneObject>& object : objects)
        container.removeObject(object.get());
}

TEST(SceneContainer, RadiusSearchIsNearestFirstAndSkipsDeletedObjects)
{
    SceneContainer container;
    auto a = std::make_unique<SceneObject>();
    SceneObject b, c, outside;
    container.addObject(placed(*a, {3, 0, 0}, 1));
    container.addObject(placed(b, {6, 0, 0}, 1));
    container.addObject(placed(c, {1, 0, 0}, 1));
    container.addObject(placed(outside, {50, 0, 0}, 1));

    container.initRadiusSearch(Point3F(0, 0, 0), 10.0f, 1);
    EXPECT_EQ(container.searchNext(), &c);
    EXPECT_FLOAT_EQ(container.getCurrSearchDist(), 1.0f);
    // The radius distance is 2 less than the centre distance and stops at 0: 1 - 2 gives 0 here,
    // and for b 6 - 2 gives 4.
    EXPECT_FLOAT_EQ(container.getCurrSearchRadiusDist(), 0.0f);
    EXPECT_EQ(container.searchNext(), a.get());
    // Deletes the object the search has just returned. Its distance then reads 0, and the search
    // goes on to b instead of following a dangling pointer.
    a.reset();
    EXPECT_EQ(container.getCurrSearchDist(), 0.0f);
    EXPECT_EQ(container.searchNext(), &b);
    EXPECT_FLOAT_EQ(container.getCurrSearchRadiusDist(), 4.0f);
    EXPECT_EQ(container.searchNext(), nullptr);
    EXPECT_EQ(container.searchNext(), nullptr);

    // A type search sorts by the last radius search's centre.
    container.initRadiusSearch(Point3F(60, 0, 0), 1.0f, 1);
    container.initTypeSearch(1);
    EXPECT_EQ(container.searchNext(), &outside);

    for (const float radius : {-1.0f, kNaN})
    {
        container.initRadiusSearch(Point3F(0, 0, 0), radius, 1);
        EXPECT_EQ(container.searchNext(), nullptr) << radius;
    }
    container.initRadiusSearch(Point3F(0, 0, 0), 1e30f, 1);
    std::uint32_t count = 0;
    while (container.searchNext())
        ++count;
    EXPECT_EQ(count, 3u);
    for (SceneObject* object : {&b, &c, &outside})
        container.removeObject(object);
}

TEST(SceneContainer, NonFiniteBoxesWaitInTheOverflowList)
{
    SceneContainer container;
    SceneObject lost, fine;
    container.addObject(placed(fine, {0, 0, 0}, 1));
    container.addObject(placed(lost, {0, 0, 0}, 1));
    // The object is already filed at the origin when its box becomes NaN, so it has to leave its
    // bin for the overflow list, since no bin can be worked out from NaN.
    lost.setPosition(Point3F(kNaN, 0, 0));
    bool overflow = false;
    EXPECT_EQ(SceneContainer::getBinRefCount(&lost, &overflow), 1u);
    EXPECT_TRUE(overflow);

    // Being in the overflow list does not make an object part of the answer. Comparisons with NaN
    // are false, so the box of lost overlaps nothing, and even the query without a box leaves it
    // out.
    EXPECT_EQ(findInBox(container, Box3F(-1e30f, -1e30f, -1e30f, 1e30f, 1e30f, 1e30f), 1),
              std::vector<SceneObject*>{&fine});
    EXPECT_TRUE(findInBox(container, Box3F(kNaN, 0, 0, 1, 1, 1), 1).empty());
    std::vector<SceneObject*> all;
    container.findObjects(1, collectSceneObject, &all);
    EXPECT_EQ(all, std::vector<SceneObject*>{&fine});
    container.initTypeSearch(1);
    EXPECT_EQ(container.searchNext(), &fine);
    EXPECT_EQ(container.searchNext(), nullptr);

    // A finite position brings it back: x from 99 to 101 is bin 1 and y from 9 to 11 is bin 0, one
    // reference in the grid.
    lost.setPosition(Point3F(100, 10, 0));
    EXPECT_EQ(SceneContainer::getBinRefCount(&lost, &overflow), 1u);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(findInBox(container, Box3F(99, 9, -1, 101, 11, 1), 1), std::vector<SceneObject*>{&lost});
    container.removeObject(&lost);
    container.removeObject(&fine);
}

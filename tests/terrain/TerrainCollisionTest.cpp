// Terrain collision: convex pieces, triangles into polygon lists and ray
// casts through the grid map, holes included.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "collision/concretePolyList.h"
#include "collision/rayHitInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/resourceManager.h"
#include "materials/baseMatInstance.h"
#include "materials/baseMaterialDefinition.h"
#include "materials/materialManager.h"
#include "math/mMatrix.h"
#include "scene/sceneTestSupport.h"
#include "terrain/terrCollision.h"
#include "terrain/terrData.h"
#include "terrain/terrMaterial.h"

namespace
{
constexpr float kSquare = 2.0f;

/// A flat terrain at 10 m, 16 samples per side, squares 2 m apart.
void flatTerrain(TerrainBlock& block, const char* name, std::uint32_t size = 16)
{
    auto* file = new TerrainFile;
    file->setSize(size);
    std::fill(file->mHeightMap.begin(), file->mHeightMap.end(), TerrainFile::metresToHeight(10.0f));
    file->_buildGridMap();
    Resource<TerrainFile> handle;
    handle.assignAndCreate(ResourceManager::get().load(name), file);
    block.setFile(handle);
    block.setSquareSize(kSquare);
    block._updateBounds();
}

void makeHole(TerrainBlock& block, std::uint32_t x, std::uint32_t y)
{
    block.getFile()->setLayerIndex(x, y, TerrainFile::HoleLayer);
    // The layer value alone changes the file's sample; updateGrid carries it into the grid map
    // that the ray casts walk. Both corners name the same square, so the range includes its end.
    block.updateGrid(Point2I(x, y), Point2I(x, y));
}

// The working list is a ring closed by the convex's own entry, so the walk ends when it comes back
// to that entry, which is not counted.
std::uint32_t workingCount(Convex& convex)
{
    std::uint32_t count = 0;
    WorkingListEntry& list = convex.getWorkingList();
    for (WorkingListEntry* e = list.wLink.mNext; e != &list; e = e->wLink.mNext)
        ++count;
    return count;
}

/// A box over square (x, y) from low to high metres.
Box3F squareBox(std::uint32_t x, std::uint32_t y, float low, float high)
{
    // The 0.2 m inset keeps the box off the shared edges, so that neighbouring squares stay out of
    // the result: square (1, 0) gives x from 2.2 to 3.8 and y from 0.2 to 1.8.
    return Box3F(x * kSquare + 0.2f, y * kSquare + 0.2f, low, (x + 1) * kSquare - 0.2f,
                 (y + 1) * kSquare - 0.2f, high);
}
} // namespace

TEST(TerrainCollision, SquaresBecomeConvexPieces)
{
    TerrainBlock block;
    flatTerrain(block, "memory/collisionConvex.ter");
    {
        Convex query;
        block.collectConvexes(squareBox(1, 0, 9.0f, 11.0f), &query);
        ASSERT_EQ(workingCount(query), 1u);
        auto* piece = static_cast<TerrainConvex*>(query.getWorkingList().wLink.mNext->mConvex);
        EXPECT_EQ(piece->getType(), TerrainConvex::TerrainConvexType);
        // A flat square is one convex piece, so it has no partner half. Its id holds x in the
        // upper 16 bits and y in the lower ones.
        EXPECT_EQ(piece->square, nullptr);
        EXPECT_EQ(piece->squareId, (1u << 16) | 0u);
        EXPECT_EQ(piece->support(VectorF(1, 1, 0)), Point3F(4, 2, 10));
        ContactFeatures features;
        piece->getFeatures(MatrixF(true), VectorF(0, 0, 1), &features);
        EXPECT_EQ(features.mVertexList.size(), 4u);
        EXPECT_EQ(features.mEdgeList.size(), 3u);
        EXPECT_EQ(features.mFaceList.size(), 2u);
        EXPECT_NEAR(features.mFaceList[0].normal.z, 1.0f, 1e-6f);
        // A second pass over the same box adds nothing new.
        block.collectConvexes(squareBox(1, 0, 9.0f, 11.0f), &query);
        EXPECT_EQ(workingCount(query), 1u);
    }
    {
        // Square (1, 0) splits along (x + 1, y)-(x, y + 1): raising its far
        // corner above triangle 0 makes it two linked halves.
        block.getFile()->setHeight(2, 1, TerrainFile::metresToHeight(14.0f));
        block.updateGrid(Point2I(2, 1), Point2I(2, 1));
        Convex query;
        block.collectConvexes(squareBox(1, 0, 9.0f, 15.0f), &query);
        ASSERT_EQ(workingCount(query), 2u);
        auto* a = static_cast<TerrainConvex*>(query.getWorkingList().wLink.mNext->mConvex);
        auto* b = static_cast<TerrainConvex*>(query.getWorkingList().wLink.mNext->wLink.mNext->mConvex);
        EXPECT_EQ(a->square, b);
        EXPECT_EQ(b->square, a);
        EXPECT_NE(a->halfA, b->halfA);
        ContactFeatures features;
        b->getFeatures(MatrixF(true), VectorF(0, 0, 1), &features);
        EXPECT_EQ(features.mVertexList.size(), 3u);
        EXPECT_EQ(features.mFaceList.size(), 1u);
    }
    // Both queries are out of scope, so their working lists no longer refer to the pieces and the
    // shared list can let them go.
    TerrainConvex::getList().deleteUnreferenced();
}

TEST(TerrainCollision, PiecesGoWithTheirTerrain)
{
    // Declared outside the block's scope so that it outlives the terrain: the pieces have to leave
    // this working list when their block is destroyed, or its entries would point at a freed
    // terrain's convexes.
    Convex query;
    {
        TerrainBlock block;
        flatTerrain(block, "memory/collisionLifetime.ter");
        block.collectConvexes(squareBox(2, 2, 9.0f, 11.0f), &query);
        ASSERT_EQ(workingCount(query), 1u);
    }
    EXPECT_EQ(workingCount(query), 0u);
    EXPECT_EQ(TerrainConvex::getList().getNext(), &TerrainConvex::getList());
}

TEST(TerrainCollision, BoxesAboveOrBelowGetNothing)
{
    TerrainBlock block;
    flatTerrain(block, "memory/collisionBoxes.ter");
    const Box3F boxes[] = {squareBox(3, 3, -5.0f, -0.6f), squareBox(3, 3, 10.1f, 20.0f),
                           Box3F(-40, -40, 9, -2, -2, 11)};
    for (const Box3F& box : boxes)
    {
        Convex query;
        block.collectConvexes(box, &query);
        EXPECT_EQ(workingCount(query), 0u) << box.minExtents.z;
        ConcretePolyList list;
        EXPECT_FALSE(block.addToPolyList(0, &list, box, Sphere3F())) << box.minExtents.z;
        EXPECT_TRUE(list.mPolyList.empty());
    }
    // A box top far above the highest point still takes the ground.
    ConcretePolyList list;
    // 3000 m is beyond the largest 16-bit height: 320 units are 10 m, so 65535 are just under 2048
    // m. The ground must be found all the same.
    EXPECT_TRUE(block.addToPolyList(0, &list, squareBox(3, 3, 9.0f, 3000.0f), Sphere3F()));
    EXPECT_EQ(list.mPolyList.size(), 2u);
    // For square (3, 3) the key is 393216 + 6 = 393222. Two triangles with a common diagonal need
    // four points, not six.
    EXPECT_EQ(list.mPolyList[0].surfaceKey, 3u * 131072u + 3u * 2u);
    EXPECT_EQ(list.mVertexList.size(), 4u);
    TerrainConvex::getList().deleteUnreferenced();
}

TEST(TerrainCollision, PolygonListsStopAt256Columns)
{
    TerrainBlock block;
    flatTerrain(block, "memory/collisionColumns.ter", 512);
    block.setSquareSize(1.0f);
    ConcretePolyList list;
    // The box crosses 301 squares of 1 m in a single row, but the list stops after 256 of them,
    // which gives 512 triangles. Their corners form two rows of 257 points.
    ASSERT_TRUE(block.addToPolyList(0, &list, Box3F(0.2f, 0.2f, 0.0f, 300.0f, 0.8f, 20.0f), Sphere3F()));
    EXPECT_EQ(list.mPolyList.size(), 2u * 256u);
    // Neighbouring squares share their corner points.
    EXPECT_EQ(list.mVertexList.size(), 2u * 257u);
}

TEST(TerrainCollision, RaysHitTheGroundAndPassHoles)
{
    TerrainBlock block;
    flatTerrain(block, "memory/collisionRays.ter");
    const float s = kSquare;
    RayHitInfo info;
    // The fall from 100 m to -100 m reaches the ground at 10 m after 90 of 200 m, hence 0.45.
    ASSERT_TRUE(block.castRayI(Point3F(s / 2, s / 2, 100), Point3F(s / 2, s / 2, -100), &info, false));
    EXPECT_FLOAT_EQ(info.t, 0.45f);
    EXPECT_NEAR(info.normal.z, 1.0f, 1e-6f);
    EXPECT_EQ(info.object, &block);

    // From outside the terrain into it, and a ray that stops short.
    RayHitInfo entering;
    // The ray drops 20 m in all and meets the 10 m ground halfway, at x = 10, which is inside the
    // terrain although the start is not.
    ASSERT_TRUE(block.castRayI(Point3F(-10, 5, 20), Point3F(30, 5, 0), &entering, false));
    EXPECT_NEAR(entering.t, 0.5f, 1e-5f);
    EXPECT_NEAR(entering.normal.z, 1.0f, 1e-5f);
    RayHitInfo shortRay;
    EXPECT_FALSE(block.castRayI(Point3F(-10, 5, 20), Point3F(-2, 5, 15), &shortRay, false));
    RayHitInfo above;
    EXPECT_FALSE(block.castRayI(Point3F(1, 1, 20), Point3F(30, 29, 11), &above, false));

    // A hole: a vertical ray misses either way, a slanted one passes it
    // unless holes are solid.
    makeHole(block, 5, 5);
    const float cx = 5 * s + s / 2, cy = 5 * s + s / 2;
    RayHitInfo vertical;
    EXPECT_FALSE(block.castRayI(Point3F(cx, cy, 50), Point3F(cx, cy, -50), &vertical, true));
    // The ray descends from x = 10.2 to x = 11.8 and crosses 10 m in the middle, at x = 11, so the
    // crossing falls within the hole, which spans 10 to 12.
    const Point3F from(5 * s + 0.2f, cy, 11), to(6 * s - 0.2f, cy, 9);
    RayHitInfo slanted;
    EXPECT_FALSE(block.intersectRay(from, to, &slanted));
    EXPECT_TRUE(block.castRayI(from, to, &slanted, true));
    EXPECT_NEAR(slanted.t, 0.5f, 1e-5f);
    // Beside the hole the same ray hits.
    RayHitInfo beside;
    ASSERT_TRUE(block.intersectRay(from + Point3F(0, s, 0), to + Point3F(0, s, 0), &beside));
    EXPECT_NEAR(beside.point.z, 10.0f, 1e-4f);
}

TEST(TerrainCollision, TheLookupFindsTerrainOverHoles)
{
    test::ScriptEngine engine;
    test::SceneManagers scenes;
    test::SimKernel kernel;
    auto* block = new TerrainBlock;
    flatTerrain(*block, "memory/collisionLookup.ter");
    // Tilted a little, so that a plumb line is a slanted ray to the terrain.
    MatrixF tilt(Point3F(0.05f, 0.0f, 0.0f));
    tilt.setPosition(Point3F(100, 100, 0));
    block->setTransform(tilt);
    ASSERT_TRUE(block->addToSim());
    Sim::getRootGroup()->addObject(block);
    makeHole(*block, 5, 5);

    const std::string id = std::to_string(block->getId());
    // Straight above the hole's middle.
    Point3F hole(11, 11, 10);
    tilt.mulP(hole);
    EXPECT_EQ(std::string(Con::evaluateFormatted("return getTerrainUnderWorldPoint(\"%g %g %g\");", hole.x,
                                                 hole.y, hole.z + 40.0f)
                              .getText()),
              id);
    EXPECT_EQ(std::string(Con::evaluateText("return getTerrainUnderWorldPoint(101, 101, 50);").getText()),
              id);
    // The terrain's corner was moved to (100, 100), so nothing lies under the origin. The answer
    // is then "0", the same as for coordinates that are not numbers.
    EXPECT_EQ(std::string(Con::evaluateText("return getTerrainUnderWorldPoint(\"0 0 50\");").getText()), "0");
    EXPECT_EQ(std::string(Con::evaluateText("return getTerrainUnderWorldPoint(\"nan nan nan\");").getText()),
              "0");
    // The 10 m is the height in the terrain's own space. In the world the tilt shifts the surface
    // at this spot by some hundredths of a metre, far more than the tolerance of 1e-3.
    EXPECT_NEAR(std::stof(Con::evaluateText("return getTerrainHeight(\"101 101\");").getText()), 10.0f,
                1e-3f);
    EXPECT_EQ(std::string(Con::evaluateText("return getTerrainHeight(\"words\");").getText()), "0");
    block->deleteObject();
}

namespace
{
/// The first hit of a segment with any triangle of the terrain, square by
/// square: the plain form the grid-map walk must agree with.
float plainFirstHit(const TerrainBlock& block, const Point3F& start, const Point3F& end)
{
    const TerrainFile& file = *block.getFile();
    const float s = block.getSquareSize();
    const Point3F d = end - start;
    // 2 stands for no hit: a real one has t from 0 to 1, and the caller tests for a result of at
    // most 1.
    float best = 2.0f;
    // Solves for the hit's position u, v along the two edges and for t along the segment. The sign
    // of det is not tested, so a hit from below counts as well.
    auto triangle = [&](const Point3F& a, const Point3F& b, const Point3F& c)
    {
        const Point3F e1 = b - a, e2 = c - a;
        const Point3F p = mCross(d, e2);
        const float det = mDot(e1, p);
        if (std::fabs(det) < 1e-9f)
            return;
        const Point3F tv = start - a;
        const float u = mDot(tv, p) / det;
        const Point3F q = mCross(tv, e1);
        const float v = mDot(d, q) / det;
        const float t = mDot(e2, q) / det;
        // The slack of 1e-5 keeps a ray through a shared edge from slipping between the two
        // triangles because of rounding.
        if (u >= -1e-5f && v >= -1e-5f && u + v <= 1.0f + 1e-5f && t >= 0.0f && t <= 1.0f)
            best = std::min(best, t);
    };
    for (std::uint32_t y = 0; y < file.getSize(); ++y)
        for (std::uint32_t x = 0; x < file.getSize(); ++x)
        {
            const TerrainSquare* square = file.findSquare(0, x, y);
            if (square->flags & TerrainSquare::Empty)
                continue;
            auto at = [&](std::uint32_t px, std::uint32_t py)
            { return Point3F(px * s, py * s, TerrainFile::heightToMetres(file.getHeight(px, py))); };
            const Point3F p0 = at(x, y), p1 = at(x, y + 1), p2 = at(x + 1, y + 1), p3 = at(x + 1, y);
            // Split45 joins p0 and p2, otherwise the diagonal runs from p1 to p3. The choice has
            // to match the terrain's: on uneven ground the other diagonal gives a different
            // surface and other values of t.
            if (square->flags & TerrainSquare::Split45)
            {
                triangle(p0, p1, p2);
                triangle(p0, p2, p3);
            }
            else
            {
                triangle(p0, p1, p3);
                triangle(p1, p2, p3);
            }
        }
    return best;
}
} // namespace

TEST(TerrainCollision, TheGridWalkAgreesWithEveryTriangle)
{
    TerrainBlock block;
    flatTerrain(block, "memory/collisionPlain.ter", 32);
    TerrainFile& file = *block.getFile();
    std::uint32_t seed = 12345;
    auto next = [&seed](float low, float high)
    {
        // Unsigned arithmetic wraps at 2^32 by definition. Dropping the low 8 bits leaves 24,
        // which a float holds exactly, so the fraction stays below 1.
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * float(seed >> 8) / float(1u << 24);
    };
    for (std::uint16_t& height : file.mHeightMap)
        height = TerrainFile::metresToHeight(next(0.0f, 30.0f));
    for (int i = 0; i < 12; ++i)
        file.setLayerIndex(std::uint32_t(next(0, 31)), std::uint32_t(next(0, 31)), TerrainFile::HoleLayer);
    // Heights and holes were written straight into the file, so the grid map and the bounds are
    // brought up to date before the first ray.
    file._buildGridMap();
    block._updateBounds();
    int hits = 0;
    for (int i = 0; i < 400; ++i)
    {
        // The terrain covers 0 to 64 m, so rays can also begin or end outside it. With heights up
        // to 30 m, a start at 20 m can even lie below the ground.
        const Point3F start(next(-10, 74), next(-10, 74), next(20, 40));
        const Point3F end(next(-10, 74), next(-10, 74), next(-5, 15));
        RayHitInfo info;
        const float plain = plainFirstHit(block, start, end);
        const bool hit = block.castRayI(start, end, &info, false);
        ASSERT_EQ(hit, plain <= 1.0f) << i << " plain " << plain;
        if (hit)
        {
            ++hits;
            EXPECT_NEAR(info.t, plain, 1e-3f) << i;
        }
    }
    // Guards against a run in which both methods agree merely because nearly all rays miss.
    EXPECT_GT(hits, 100);
}

TEST(TerrainCollision, ARayHitReportsTheMaterialOfItsLayer)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    MaterialManager manager;
    // The texture name ties the two together: the last part of the layer's diffuseMap equals the
    // mapTo of the Material that a hit should report.
    Con::evaluateText(
        "new Material(tcRayRockMat) { mapTo = \"tcRayRock\"; };"
        "new TerrainMaterial() { internalName = \"tcRayRockLayer\"; diffuseMap = \"art/tcRayRock\"; };");
    TerrainBlock block;
    flatTerrain(block, "memory/collisionMaterials.ter");
    TerrainFile* file = block.getFile();
    file->mMaterials.clear();
    file->mMaterials.push_back(TerrainMaterial::lookupOrCreate("tcRayRockLayer"));
    file->_initMaterialList();
    // One material: layer 1 names none.
    file->setLayerIndex(3, 3, 1);

    // Hits take the layer of the grid sample nearest to them.
    RayHitInfo rock;
    // 2.1 m / 2 m = 1.05, so the nearest sample is (1, 1), whose layer 0 is the rock.
    ASSERT_TRUE(block.intersectRay(Point3F(2.1f, 2.1f, 50), Point3F(2.1f, 2.1f, -50), &rock));
    ASSERT_NE(rock.material, nullptr);
    EXPECT_EQ(rock.material->getMaterial(), Sim::lookupObject("tcRayRockMat"));
    RayHitInfo beyond;
    // 6.1 m / 2 m = 3.05 leads to sample (3, 3) with layer 1, past the end of the one-entry list.
    // The ray still hits, but the material stays null.
    ASSERT_TRUE(block.intersectRay(Point3F(6.1f, 6.1f, 50), Point3F(6.1f, 6.1f, -50), &beyond));
    EXPECT_EQ(beyond.material, nullptr);
}

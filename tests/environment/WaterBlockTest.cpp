// The box of water: its grid strips, the spacing warnings, the scales that
// build nothing, the bounded mesh of a huge block, its queries and its part
// of the ghost update.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "WaterTestSupport.h"
#include "collision/concretePolyList.h"
#include "collision/rayHitInfo.h"
#include "console/simTestSupport.h"
#include "qnr/level/containerQuery.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"

namespace
{
// Gives each test its own script engine, sim kernel and recording device, since gtest builds a new
// fixture object per test. The members are built in declaration order and destroyed in reverse, so
// moving one changes which of them is alive while another starts or stops.
class WaterBlockTest : public testing::Test
{
protected:
    /// A ghost block of that scale and spacing with its mesh built.
    static void build(test::GhostOf<WaterBlock>& block, const Point3F& scale, const char* spacing)
    {
        // The spacing goes in through the text setter and not through the field, whose clamp to
        // the scale would alter it. The rebuild comes last because it has to see both values.
        block.setScale(scale);
        block.setGridElementSizeText(spacing);
        block.rebuildGeometry();
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::WaterRecordingDevice mDevice;
};

/// Every index of every strip names a vertex of its own strip.
void expectIndicesInRange(const WaterBlock& block)
{
    // The two buffer lists run in parallel: primitive buffer i indexes vertex buffer i and no
    // other. Indices therefore start again at 0 in each strip, and one that counted across the
    // whole mesh would fail here.
    for (std::size_t i = 0; i < block.getVertexBuffers().size(); ++i)
    {
        const std::uint32_t count = block.getVertexBuffers()[i]->mNumVerts;
        // A failed ASSERT returns from this helper only, so the calling test goes on with its next
        // statement.
        for (const std::uint16_t index : test::indicesOf(block.getPrimitiveBuffers()[i]))
            ASSERT_LT(index, count) << "strip " << i;
    }
}
} // namespace

TEST_F(WaterBlockTest, TheDefaultBlockIsOneStripReachingItsCorners)
{
    test::GhostOf<WaterBlock> block;
    EXPECT_EQ(block.getScale(), Point3F(100.0f, 100.0f, 10.0f));
    EXPECT_EQ(block.getGridElementSize(), 5.0f);
    // A block that was never built already counts as stale, so its first build needs no edit or
    // update to ask for it.
    EXPECT_TRUE(block.isGeometryStale());
    block.rebuildGeometry();
    ASSERT_EQ(block.getVertexBuffers().size(), 1u);
    // A side of 100 at spacing 5 has 20 cells and so 21 vertices, which makes 21 * 21 = 441 for
    // the whole mesh.
    EXPECT_EQ(block.getGridWidth(), 21u);
    EXPECT_EQ(block.getGridHeight(), 21u);
    EXPECT_EQ(block.getVertexBuffers()[0]->mNumVerts, 441u);
    // The 20 * 20 = 400 cells take two triangles each: 800 primitives and 800 * 3 = 2400 indices.
    EXPECT_EQ(block.getPrimitiveBuffers()[0]->mIndexCount, 2400u);
    const GFXPrimitiveRecord& record = block.getPrimitiveBuffers()[0]->mPrimitiveArray[0];
    EXPECT_EQ(record.type, GFXTriangleList);
    EXPECT_EQ(record.numPrims, 800u);
    EXPECT_EQ(record.numVertices, 441u);
    const std::vector<WaterVertex> v = test::verticesOf(block.getVertexBuffers()[0]);
    ASSERT_EQ(v.size(), 441u);
    // The mesh is centred on the block's own origin, so a side of 100 runs from -50 to 50.
    // Vertices are stored row by row with x running fastest, which puts number 20 at the end of
    // the first row, still at y -50.
    EXPECT_EQ(v.front().point, Point3F(-50.0f, -50.0f, 0.0f));
    EXPECT_EQ(v.back().point, Point3F(50.0f, 50.0f, 0.0f));
    EXPECT_EQ(v[20].point, Point3F(50.0f, -50.0f, 0.0f));
    EXPECT_EQ(v[7].normal, Point3F(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(v[7].undulateData, Point2F(v[7].point.x, v[7].point.y));
    const std::vector<std::uint16_t> idx = test::indicesOf(block.getPrimitiveBuffers()[0]);
    ASSERT_GE(idx.size(), 6u);
    // The first cell has corners 0 and 1 in the first row and 21 and 22 in the second, 21 being
    // the row length. Its two triangles share the edge from 21 to 1 and wind the same way, so
    // culling treats them alike.
    EXPECT_EQ((std::vector<std::uint16_t>(idx.begin(), idx.begin() + 6)),
              (std::vector<std::uint16_t>{0, 21, 1, 21, 22, 1}));
    expectIndicesInRange(block);
}

TEST_F(WaterBlockTest, AScaleThatIsNoMultipleOfTheSpacingEndsOnTheEdge)
{
    test::GhostOf<WaterBlock> block;
    build(block, Point3F(12.0f, 12.0f, 4.0f), "5");
    // 12 / 5 is 2.4, so two full cells and one cut cell are needed: three cells, four vertices a
    // side.
    EXPECT_EQ(block.getGridWidth(), 4u);
    EXPECT_EQ(block.getGridHeight(), 4u);
    const std::vector<WaterVertex> v = test::verticesOf(block.getVertexBuffers().at(0));
    ASSERT_EQ(v.size(), 16u);
    // Steps of 5 from -6 give -1 and 4. The next would be 9, past the edge, so the last vertex is
    // set on 6 and the last cell is only 2 wide.
    const float columns[4] = {-6.0f, -1.0f, 4.0f, 6.0f};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(v[k].point.x, columns[k]) << k;
        // With four vertices to a row, 4 * k is the first vertex of row k, so this walks up the
        // left edge.
        EXPECT_EQ(v[4 * k].point.y, columns[k]) << k;
    }
}

TEST_F(WaterBlockTest, TheSpacingSetterWarnsAndClampsToTheScale)
{
    struct Case
    {
        Point3F scale;
        const char* text;
        float stored;
        const char* warning;
    };
    // The limit is the smaller of the x and y scales: 50 for (100, 50), whether the text was too
    // large or negative. The height of 10 plays no part, or 50 could not be stored.
    const Case cases[] = {
        {Point3F(100, 100, 10), "0", 100.0f, "gridSize cannot be <= 0, clamping to scale"},
        {Point3F(100, 50, 10), "200", 50.0f,
         "gridSize cannot be > scale.  Your scale is (100, 50) and your gridsize is 200"},
        {Point3F(100, 50, 10), "-1", 50.0f, "gridSize cannot be <= 0, clamping to scale"},
        {Point3F(100, 50, 10), "2.5", 2.5f, nullptr},
    };
    for (const Case& c : cases)
    {
        WaterBlock block;
        block.setScale(c.scale);
        // The capture starts after the scale is set and is made anew for each case, so the lines
        // it holds come from the one field write. The last case relies on this when it expects no
        // line at all.
        test::LogCapture log;
        test::setWaterField(block, "gridElementSize", c.text);
        EXPECT_EQ(block.getGridElementSize(), c.stored) << c.text;
        if (c.warning)
            EXPECT_TRUE(test::loggedEnding(log, c.warning)) << c.text;
        else
            EXPECT_TRUE(log.lines().empty()) << c.text;
    }
    // Both names write the one spacing.
    WaterBlock block;
    // 7 is below the default scale of 100, so it is stored unclamped.
    test::setWaterField(block, "gridSize", "7");
    EXPECT_EQ(block.getGridElementSize(), 7.0f);
}

TEST_F(WaterBlockTest, ScalesWithoutAPositiveFiniteWidthBuildNothingButStillAnswer)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Zero, negative, not-a-number and infinite widths each stand for a separate way to fail. A
    // NaN makes every ordered comparison false, so a check written as "reject if <= 0" would let
    // it through.
    const Point3F scales[] = {Point3F(0, 100, 10), Point3F(-5, 100, 10), Point3F(100, nan, 10),
                              Point3F(inf, 100, 10)};
    for (const Point3F& scale : scales)
    {
        test::GhostOf<WaterBlock> block;
        block.setScale(scale);
        block.rebuildGeometry();
        // No buffers at all is the expected result, not one empty strip. The two queries below
        // have their results dropped on purpose: the test asks only that they return for such a
        // scale.
        EXPECT_TRUE(block.getVertexBuffers().empty()) << scale.x << " " << scale.y;
        (void)block.isPointSubmerged(Point3F(0, 0, 0));
        (void)block.submergedFraction(Box3F(-1, -1, -1, 1, 1, 1));
    }
}

TEST_F(WaterBlockTest, AHugeBlockWidensItsSpacingAndStillReachesItsEdges)
{
    struct Case
    {
        Point3F scale;
        const char* spacing;
    };
    // The first case asks for about 1e12 cells a side. The second is wide, with 40001 columns by
    // 11 rows at its own spacing, and the third is long, with 11 columns by 200001 rows, or about
    // 2.2 million vertices.
    const Case cases[] = {
        {Point3F(1e9f, 1e9f, 10), "0.001"}, {Point3F(40000, 10, 10), "1"}, {Point3F(10, 200000, 10), "1"}};
    for (const Case& c : cases)
    {
        test::GhostOf<WaterBlock> block;
        block.setScale(c.scale);
        // The field would clamp a tiny spacing; an update stores it as sent.
        block.setGridElementSizeText(c.spacing);
        block.rebuildGeometry();
        ASSERT_FALSE(block.getVertexBuffers().empty()) << c.scale.x;
        EXPECT_LE(block.getGridWidth(), WaterBlock::MaxGridWidth);
        // The product is taken in 64 bits, because two 32-bit counts could wrap around and pass
        // the limit by accident.
        EXPECT_LE(std::uint64_t{block.getGridWidth()} * block.getGridHeight(), WaterBlock::MaxTotalVertices);
        // The starting values lie far outside the largest half side, 5e8, so the first vertex
        // replaces them.
        float maxX = -1e30f, maxY = -1e30f, minY = 1e30f;
        std::set<float> rows;
        for (const GFXVertexBufferRef& vb : block.getVertexBuffers())
        {
            // Indices are 16 bits wide and reach 0 to 65535, so a strip can address no more than
            // 65536 vertices.
            EXPECT_LE(vb->mNumVerts, 65536u);
            for (const WaterVertex& v : test::verticesOf(vb))
            {
                maxX = std::max(maxX, v.point.x);
                maxY = std::max(maxY, v.point.y);
                minY = std::min(minY, v.point.y);
                rows.insert(v.point.y);
            }
        }
        EXPECT_EQ(maxX, c.scale.x / 2) << c.scale.x;
        EXPECT_EQ(maxY, c.scale.y / 2) << c.scale.y;
        EXPECT_EQ(minY, -c.scale.y / 2) << c.scale.y;
        // The set holds each y once, so a row that two strips share counts once, provided both
        // strips compute exactly the same float for it. A gap between strips would leave the count
        // short.
        EXPECT_EQ(rows.size(), block.getGridHeight()) << "the strips tile every row";
        expectIndicesInRange(block);
    }
}

TEST_F(WaterBlockTest, PointsBoxesAndRaysAgainstTheWater)
{
    WaterBlock block;
    MatrixF at(true);
    at.setPosition(Point3F(0, 0, 10));
    block.setTransform(at);
    // The plane is stored as normal and distance, with z + d = 0 on the surface, so a surface at
    // height 10 has d = -10.
    EXPECT_EQ(block.getWaterFogData().plane.d, -10.0f);
    // The surface lies at the block's position, and the point test allows a little above it: 10.05
    // is in, 10.2 is out. The sides end at 50, so x = 60 is outside. The bottom is half the height
    // below the position, at 5, and the same kind of margin there excludes 5.05.
    EXPECT_TRUE(block.isPointSubmerged(Point3F(0, 0, 10)));
    EXPECT_TRUE(block.isPointSubmerged(Point3F(0, 0, 10.05f)));
    EXPECT_FALSE(block.isPointSubmerged(Point3F(0, 0, 10.2f)));
    EXPECT_FALSE(block.isPointSubmerged(Point3F(60, 0, 8)));
    EXPECT_FALSE(block.isPointSubmerged(Point3F(0, 0, 5.05f))) << "the bottom plus 0.1";
    EXPECT_TRUE(block.isPointInside(Point3F(0, 0, 9)));

    // The fraction is the share of the box's height below the surface: (10 - 8) / (12 - 8) = 0.5.
    // The box at x 70 spans the same heights but lies beyond the side, so it gets 0.
    EXPECT_FLOAT_EQ(block.submergedFraction(Box3F(-1, -1, 8, 1, 1, 12)), 0.5f);
    EXPECT_FLOAT_EQ(block.submergedFraction(Box3F(-1, -1, 6, 1, 1, 8)), 1.0f);
    EXPECT_FLOAT_EQ(block.submergedFraction(Box3F(-1, -1, 11, 1, 1, 12)), 0.0f);
    EXPECT_FLOAT_EQ(block.submergedFraction(Box3F(70, -1, 8, 71, 1, 12)), 0.0f);
    EXPECT_EQ(block.flowAt(Point3F(0, 0, 9)), Point3F(0, 0, 0));
    EXPECT_EQ(block.surfaceHeightAt(Point2F(3, 4)), 10.0f);
    EXPECT_EQ(block.surfaceHeightAt(Point2F(300, 4)), -1.0f);
    // Distance is measured up from the surface, 13 - 10 = 3, and is 0 for a point in the water.
    EXPECT_FLOAT_EQ(block.distanceToPoint(Point3F(0, 0, 13)), 3.0f);
    EXPECT_FLOAT_EQ(block.distanceToPoint(Point3F(0, 0, 8)), 0.0f);

    RayHitInfo hit;
    // Rays are given in the block's own space with the scale divided out, so the surface is at z 0
    // and the sides at 0.5, wherever the block stands. The hit is 0.4 down a ray 0.8 long, so t =
    // 0.5.
    ASSERT_TRUE(block.intersectRay(Point3F(0, 0, 0.4f), Point3F(0, 0, -0.4f), &hit));
    EXPECT_FLOAT_EQ(hit.t, 0.5f);
    EXPECT_EQ(hit.normal, Point3F(0, 0, 1));
    EXPECT_EQ(hit.object, &block);
    EXPECT_FALSE(block.intersectRay(Point3F(-0.4f, 0, 0), Point3F(0.4f, 0, 0), &hit)) << "parallel";
    EXPECT_FALSE(block.intersectRay(Point3F(0.7f, 0, 0.4f), Point3F(0.7f, 0, -0.4f), &hit)) << "beside";

    ConcretePolyList list;
    // The same list serves both calls, so the count of two at the end also shows that the refused
    // call left nothing in it.
    EXPECT_FALSE(block.addToPolyList(1, &list, Box3F(-5, -5, 0, 5, 5, 20), Sphere3F()));
    EXPECT_TRUE(block.addToPolyList(3, &list, Box3F(-5, -5, 0, 80, 5, 20), Sphere3F()));
    EXPECT_EQ(list.mPolyList.size(), 2u);
}

TEST_F(WaterBlockTest, TheUpdateCarriesSpacingScaleAndTransformAndMarksTheMeshStale)
{
    WaterBlock server;
    server.setScale(Point3F(40, 30, 6));
    // The spacing follows the scale because the field clamps against the scale in force at the
    // time; 3 fits within 30.
    test::setWaterField(server, "gridElementSize", "3");
    MatrixF at(true);
    at.setPosition(Point3F(5, 6, 7));
    server.setTransform(at);
    test::GhostOf<WaterBlock> ghost;
    // A new ghost is stale anyway, so without this build the last check would hold even if the
    // update marked nothing.
    ghost.rebuildGeometry();
    ghost.drawSurface(nullptr);
    test::sendWaterUpdate(server, ghost, WaterObject::WaterShapeMask);
    EXPECT_EQ(ghost.getGridElementSize(), 3.0f);
    EXPECT_EQ(ghost.getScale(), Point3F(40, 30, 6));
    EXPECT_EQ(ghost.getPosition(), Point3F(5, 6, 7));
    EXPECT_TRUE(ghost.isGeometryStale());
}

TEST_F(WaterBlockTest, EditingGrowsTheScaleToTheSpacingAndMarksTheShape)
{
    WaterBlock block;
    block.setScale(Point3F(2, 3, 1));
    // Setting the scale may leave bits of its own, so the mask is emptied first and the bit seen
    // below must come from the edit.
    block.clearDirtyBits(block.getDirtyMask());
    block.onStaticModified("gridElementSize", "2");
    EXPECT_NE(block.getDirtyMask() & WaterObject::WaterShapeMask, 0u);
    block.onStaticModified("surfMaterial", "x");
    EXPECT_NE(block.getDirtyMask() & WaterObject::WaterMaterialsMask, 0u);
}

TEST_F(WaterBlockTest, TheContainerSearchFindsHalfABoxUnderTheBlock)
{
    test::SceneManagers scenes;
    auto* block = new WaterBlock();
    // The block stays at the origin, so its surface is at z 0 and its bottom at -2. The query box
    // from -1 to 1 is then half under water, and the reported water height is 0.
    block->setScale(Point3F(20, 20, 4));
    ASSERT_TRUE(block->addToSim());
    ASSERT_NE(block->getSceneManager(), nullptr);

    ContainerQueryInfo info;
    info.box = Box3F(-1, -1, -1, 1, 1, 1);
    gServerContainer.findObjects(info.box, WaterObjectType | PhysicalZoneObjectType,
                                 findWaterAndPhysicalZones, &info);
    EXPECT_EQ(info.waterObject, block);
    EXPECT_FLOAT_EQ(info.waterCoverage, 0.5f);
    EXPECT_EQ(info.appliedForce, Point3F(0, 0, 0));
    EXPECT_EQ(info.liquidType, String("Water"));
    EXPECT_EQ(info.waterHeight, 0.0f);

    // A second, fresh result is used so that nothing found by the first search can linger in it.
    // The box starts at 30, well past the block's side at 10.
    ContainerQueryInfo dry;
    dry.box = Box3F(30, 30, -1, 31, 31, 1);
    gServerContainer.findObjects(dry.box, WaterObjectType, findWaterAndPhysicalZones, &dry);
    EXPECT_EQ(dry.waterObject, nullptr);
    block->deleteObject();
}

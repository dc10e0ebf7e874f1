// Lightning bolts on the seeded global generator: the random walk of a
// path, the branch tree, the ageing of a bolt and the strip it draws on the
// recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/immediatePrim.h"
#include "math/mRandom.h"
#include "qnr/fx/lightningBolt.h"
#include "support/gfxRecordingDevice.h"

namespace
{
/// A main bolt as a strike makes it: 10 major and 4 minor nodes.
Bolt mainBolt(const Point3F& start, const Point3F& end)
{
    // The end points, node counts and angles are set before generate(), which lays the paths from
    // them. Branches are not made here, so a test that needs them calls spawnBranches() on the
    // result.
    Bolt bolt;
    bolt.startPoint = start;
    bolt.endPoint = end;
    bolt.width = 2.5f;
    bolt.numMajorNodes = 10;
    bolt.maxMajorAngle = 30.0f;
    bolt.numMinorNodes = 4;
    bolt.maxMinorAngle = 15.0f;
    bolt.lifetime = 1.0f;
    bolt.fadeTime = 0.2f;
    bolt.renderTime = 0.1f;
    bolt.generate();
    return bolt;
}

std::vector<ImmediatePrimVertex> drawnVertices(const test::GFXRecordingDevice::Draw& draw)
{
    // A strip of n triangles has n + 2 vertices, so 54 triangles give 56. Copying just that many
    // from the front keeps reserved but undrawn vertices out of a comparison. The recorded buffer
    // must hold at least this count.
    const std::size_t count = draw.primitiveCount + 2;
    return std::vector<ImmediatePrimVertex>(draw.vertices.begin(),
                                            draw.vertices.begin() + static_cast<std::ptrdiff_t>(count));
}

bool sameVertices(const std::vector<ImmediatePrimVertex>& a, const std::vector<ImmediatePrimVertex>& b)
{
    // The size check comes first because the loop indexes b by the length of a. Positions and
    // texture coordinates are compared bit for bit, without a tolerance, and colours are left out.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z || a[i].u != b[i].u || a[i].v != b[i].v)
            return false;
    return true;
}
} // namespace

TEST(LightningBolt, ATwoNodePathIsItsEndsAndDrawsNoRandomNumber)
{
    setGlobalRandomSeed(7);
    // Read after seeding and before generate(): a random draw moves the generator's seed, so an
    // equal seed afterwards shows that none was made.
    const std::int32_t seed = globalRandom.getSeed();
    BoltPath path;
    path.start = Point3F(1, 2, 3);
    path.end = Point3F(4, 5, -6);
    path.numNodes = 2;
    path.maxAngle = 30.0f;
    path.generate();
    EXPECT_EQ(path.nodes[0].point, path.start);
    EXPECT_EQ(path.nodes[1].point, path.end);
    EXPECT_EQ(globalRandom.getSeed(), seed);
}

TEST(LightningBolt, AngleZeroSpacesTheNodesEvenlyOnTheLine)
{
    setGlobalRandomSeed(3);
    BoltPath path;
    path.start = Point3F(0, 0, 90);
    path.end = Point3F(0, 0, 0);
    path.numNodes = 10;
    path.maxAngle = 0.0f;
    path.generate();
    for (std::uint32_t i = 0; i < 10; ++i)
    {
        EXPECT_NEAR(path.nodes[i].point.x, 0.0f, 1e-4f);
        EXPECT_NEAR(path.nodes[i].point.y, 0.0f, 1e-4f);
        // Ten nodes leave nine gaps over 90 units, so a step is 10 units: node 3 sits at z 60 and
        // node 9 at 0.
        EXPECT_NEAR(path.nodes[i].point.z, 90.0f - 10.0f * static_cast<float>(i), 1e-3f);
    }
}

TEST(LightningBolt, EveryPathStartsAtItsStartAndEndsExactlyAtItsEnd)
{
    for (std::int32_t seed = 1; seed <= 20; ++seed)
    {
        setGlobalRandomSeed(seed);
        Bolt bolt = mainBolt(Point3F(10, -20, 150), Point3F(3, 4, 0));
        bolt.spawnBranches();
        EXPECT_EQ(bolt.majorPath.nodes[0].point, bolt.startPoint);
        EXPECT_EQ(bolt.majorPath.nodes[9].point, bolt.endPoint);
        // Ten major nodes leave nine gaps, with one minor path to a gap. Minor path k runs from
        // major node k to k + 1, and with four nodes its last is nodes[3]. The exact comparison
        // fails if a walk merely comes close to its end.
        ASSERT_EQ(bolt.minorPaths.size(), 9u);
        for (std::uint32_t k = 0; k < 9; ++k)
        {
            const BoltPath& minor = bolt.minorPaths[k];
            EXPECT_EQ(minor.nodes[0].point, bolt.majorPath.nodes[k].point);
            EXPECT_EQ(minor.nodes[3].point, bolt.majorPath.nodes[k + 1].point);
        }
        // A branch has its end at major node 2. A seed that gives no branches passes this loop
        // with nothing checked.
        for (const Bolt& branch : bolt.branches)
            EXPECT_EQ(branch.majorPath.nodes[2].point, branch.endPoint);
    }
}

TEST(LightningBolt, OneStartGivesAtMostFifteenBranchesAllInTheTopList)
{
    std::size_t most = 0;
    for (std::int32_t seed = 1; seed <= 400; ++seed)
    {
        setGlobalRandomSeed(seed);
        Bolt bolt;
        bolt.startPoint = Point3F(0, 0, 100);
        bolt.endPoint = Point3F(0, 0, 0);
        bolt.width = 2.5f;
        // Two major nodes leave a single gap, so the limit of 15 holds for one starting place. A
        // ten-node bolt has nine gaps and may carry more.
        bolt.numMajorNodes = 2;
        bolt.numMinorNodes = 2;
        bolt.generate();
        bolt.spawnBranches();
        EXPECT_LE(bolt.branches.size(), 15u);
        // Keeps the largest count over the 400 seeds. Without the check on it after the loop, the
        // test would also pass if no branch were ever made.
        most = std::max(most, bolt.branches.size());
        for (const Bolt& branch : bolt.branches)
        {
            // A branch that grew from another branch sits in the top bolt's list too, so the tree
            // is stored flat and one loop reaches it whole.
            EXPECT_TRUE(branch.branches.empty());
            EXPECT_GE(branch.width, 0.75f);
            EXPECT_TRUE(branch.startRender);
        }
    }
    EXPECT_GT(most, 3u);
}

TEST(LightningBolt, ASingleMajorNodeHasNoMinorPathsAndNoBranches)
{
    setGlobalRandomSeed(5);
    Bolt bolt;
    // One node has no gap to its neighbour, so no minor path is laid although four minor nodes are
    // asked for, and branches have nowhere to start.
    bolt.numMajorNodes = 1;
    bolt.numMinorNodes = 4;
    bolt.generate();
    bolt.spawnBranches();
    EXPECT_TRUE(bolt.minorPaths.empty());
    EXPECT_TRUE(bolt.branches.empty());
}

TEST(LightningBolt, AMainBoltDrawsFiftySixVerticesWithSeventyTwoReserved)
{
    test::GFXRecordingDevice device;
    setGlobalRandomSeed(11);
    Bolt bolt = mainBolt(Point3F(0, 0, 150), Point3F(0, 0, 0));
    const Point3F camera(50, 0, 20);

    bolt.render(camera);
    EXPECT_TRUE(device.draws.empty()) << "an unstarted bolt draws nothing";

    bolt.startRender = true;
    bolt.render(camera);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].type, GFXTriangleStrip);
    // Nine minor paths of four nodes make 36 nodes. Neighbouring paths share an end, which is
    // drawn once, so 36 - 8 = 28 nodes remain, with two vertices apiece: 56.
    EXPECT_EQ(device.draws[0].primitiveCount + 2, 56u);
    // The reservation counts the shared ends twice: 9 * 4 * 2 = 72, so index 71 is the last valid
    // one and 72 gives null.
    EXPECT_NE(ImmediatePrim::getVertex(71), nullptr);
    EXPECT_EQ(ImmediatePrim::getVertex(72), nullptr);
    const std::vector<ImmediatePrimVertex> vertices = drawnVertices(device.draws[0]);
    for (std::size_t i = 0; i < vertices.size(); i += 2)
    {
        EXPECT_EQ(vertices[i].v, 1.0f);
        EXPECT_EQ(vertices[i + 1].v, 0.0f);
        // Each pair straddles its node by the width.
        const float dx = vertices[i].x - vertices[i + 1].x;
        const float dy = vertices[i].y - vertices[i + 1].y;
        const float dz = vertices[i].z - vertices[i + 1].z;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 2.5f, 1e-3f);
    }
    ImmediatePrim::shutdown();
}

TEST(LightningBolt, HiddenForItsDelayFullForAFifthThenFading)
{
    Bolt bolt;
    bolt.lifetime = 1.0f;
    bolt.fadeTime = 0.2f;
    bolt.renderTime = 0.1f;
    // The delay is 0.1 s. After 0.05 the bolt is still hidden; 0.05 + 0.06 = 0.11 passes the delay
    // and starts it. The elapsed time then restarts at exactly 0, so the extra 0.01 is dropped.
    bolt.update(0.05f);
    EXPECT_FALSE(bolt.startRender);
    bolt.update(0.06f);
    EXPECT_TRUE(bolt.startRender);
    EXPECT_FALSE(bolt.isFading);
    EXPECT_EQ(bolt.elapsedTime, 0.0f);

    // Exactly fadeTime is not yet fading, as the limit has to be passed; the next 0.001 does it.
    bolt.update(0.2f);
    EXPECT_FALSE(bolt.isFading);
    bolt.update(0.001f);
    ASSERT_TRUE(bolt.isFading);
    // The opacity drops to about 0.6 as soon as fading begins. The readings fit 1 - (elapsed +
    // fadeTime) / lifetime: 0.599 at 0.201 s and 0 at 0.8 s.
    EXPECT_NEAR(1.0f - bolt.percentFade, 0.6f, 1e-2f);
    bolt.update(0.6f - 0.001f);
    EXPECT_NEAR(1.0f - bolt.percentFade, 0.0f, 1e-4f);
}

TEST(LightningBolt, FadingFreezesTheShapeWhileLiveBoltsFlicker)
{
    test::GFXRecordingDevice device;
    setGlobalRandomSeed(13);
    Bolt bolt = mainBolt(Point3F(0, 0, 150), Point3F(0, 0, 0));
    bolt.startRender = true;
    const Point3F camera(50, 0, 20);
    // A copy taken before rendering, to show that the flicker comes from the minor paths while the
    // major nodes stay put.
    const BoltPath major = bolt.majorPath;

    bolt.render(camera);
    bolt.render(camera);
    ASSERT_GE(device.draws.size(), 2u);
    EXPECT_FALSE(sameVertices(drawnVertices(device.draws[0]), drawnVertices(device.draws[1])));
    for (std::uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(bolt.majorPath.nodes[i].point, major.nodes[i].point);

    bolt.isFading = true;
    // Emptied so that draws 0 and 1 below are the two fading renders and not the live ones.
    device.draws.clear();
    bolt.render(camera);
    bolt.render(camera);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_TRUE(sameVertices(drawnVertices(device.draws[0]), drawnVertices(device.draws[1])));
    ImmediatePrim::shutdown();
}

TEST(LightningBolt, BranchesFollowTheTopBoltIntoTheFade)
{
    test::GFXRecordingDevice device;
    Bolt bolt;
    // Branching is random, so seeds are tried until one gives a branch. The bolt is replaced on
    // each round, and the assertion after the loop catches a search that found nothing.
    for (std::int32_t seed = 1; seed < 200 && bolt.branches.empty(); ++seed)
    {
        setGlobalRandomSeed(seed);
        bolt = mainBolt(Point3F(0, 0, 150), Point3F(0, 0, 0));
        bolt.spawnBranches();
    }
    ASSERT_FALSE(bolt.branches.empty());
    // The flags are set on the top bolt alone. Its render() hands the fading state to the
    // branches, which makes one draw for the bolt and one for each branch.
    bolt.startRender = true;
    bolt.isFading = true;
    bolt.render(Point3F(50, 0, 20));
    EXPECT_EQ(device.draws.size(), 1u + bolt.branches.size());
    for (const Bolt& branch : bolt.branches)
        EXPECT_TRUE(branch.isFading);
    ImmediatePrim::shutdown();
}

/*
 * Checks how a skinned mesh turns its flat list of influences into one batch per bone and how
 * those batches move the vertices. Vertex, bone and weight lists run in parallel, one entry per
 * influence. Building the batches drops unusable entries, limits a vertex to sixteen and sorts by
 * vertex. Skinning then reads the batches and the initial positions and writes the vertex array,
 * so both must be built first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/logCapture.h"
#include "ts/tsSkinMesh.h"

namespace
{
// Null when the bone has no batch, which the tests use to show that a bone was dropped altogether.
const TSSkinMesh::BatchData::BatchedTransform* batchOf(const TSSkinMesh& mesh, std::int32_t bone)
{
    return mesh.batchData.find(bone);
}
} // namespace

TEST(TSSkinMesh, InfluencesWithoutWeightOrVertexAreSkipped)
{
    TSSkinMesh mesh;
    mesh.batchData.initialPositions.assign(6, Point3F(0, 0, 0));
    mesh.batchData.initialNormals.assign(6, Point3F(0, 0, 1));
    mesh.vertexIndices = {5, -1, 3, 3, 4, 3};
    mesh.boneIndices = {2, 0, 1, 0, 1, 1};
    // The first influence has weight 0 and the second has vertex -1, so both go and bone 2 is left
    // with nothing. Of the other four, bone 1 gets three and bone 0 one.
    mesh.weights = {0.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.25f};
    mesh.buildBatches();
    // Bones are listed in order of first use, not by number.
    EXPECT_EQ(mesh.batchData.boneKeys, (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(batchOf(mesh, 2), nullptr);
    const auto* bone1 = batchOf(mesh, 1);
    ASSERT_NE(bone1, nullptr);
    // Vertex 3 comes twice (3, 4, 3 are three entries); sorted by vertex.
    ASSERT_EQ(bone1->entryCount, 3u);
    EXPECT_EQ(bone1->alignedEntries[0].vertexIndex, 3);
    EXPECT_EQ(bone1->alignedEntries[1].vertexIndex, 3);
    EXPECT_EQ(bone1->alignedEntries[2].vertexIndex, 4);
    // The entries must begin on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bone1->alignedEntries) % 16, 0u);
    EXPECT_EQ(batchOf(mesh, 0)->entryCount, 1u);
}

TEST(TSSkinMesh, SeventeenInfluencesKeepTheLargestSixteen)
{
    TSSkinMesh mesh;
    mesh.batchData.initialPositions.assign(1, Point3F(0, 0, 0));
    mesh.batchData.initialNormals.assign(1, Point3F(0, 0, 1));
    mesh.vertexIndices.assign(17, 0);
    // One strong influence of 0.5 and sixteen equal ones of 0.03 make one too many.
    mesh.weights.push_back(0.5f);
    mesh.boneIndices.push_back(0);
    for (std::int32_t i = 1; i < 17; ++i)
    {
        mesh.weights.push_back(0.03f);
        mesh.boneIndices.push_back(i);
    }
    test::LogCapture log;
    mesh.buildBatches();
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "At least one vertex has too many bone weights - limiting to the largest 16 "
                             "influences (see maxBonePerVert in tsMesh)."));
    EXPECT_EQ(mesh.batchData.boneKeys.size(), 16u);
    // Among equal weights the last one is dropped.
    EXPECT_EQ(batchOf(mesh, 16), nullptr);
    // The kept weights add up to 0.5 + 15 * 0.03 = 0.95 and are divided by that, so they sum to 1
    // again.
    EXPECT_NEAR(batchOf(mesh, 0)->alignedEntries[0].weight, 0.5f / 0.95f, 1e-5f);
    EXPECT_NEAR(batchOf(mesh, 15)->alignedEntries[0].weight, 0.03f / 0.95f, 1e-5f);
}

TEST(TSSkinMesh, BentArmMovesItsVertex)
{
    // Two bones: the upper arm at the origin, the forearm at (0, 0, 2). The
    // vertex at (0, 0, 3) follows the forearm alone, the one at (0, 0, 2)
    // both halves.
    TSSkinMesh mesh;
    mesh.batchData.initialPositions = {Point3F(0, 0, 3), Point3F(0, 0, 2)};
    mesh.batchData.initialNormals = {Point3F(0, 1, 0), Point3F(0, 1, 0)};
    mesh.texCoords.assign(2, Point2F(0, 0));
    MatrixF bindInverse(true);
    // Takes a vertex from mesh space into the forearm's own space: the tip at z = 3 lands at z =
    // 1, one unit from the joint.
    bindInverse.setPosition(Point3F(0, 0, -2));
    mesh.batchData.initialTransforms = {MatrixF(true), bindInverse};
    mesh.batchData.nodeIndices = {0, 1};
    mesh.vertexIndices = {0, 1, 1};
    mesh.boneIndices = {1, 0, 1};
    mesh.weights = {1.0f, 0.5f, 0.5f};
    mesh.buildVertexArray();
    mesh.buildBatches();

    // The forearm bent 90 degrees about x at its joint.
    MatrixF forearm(Point3F(std::numbers::pi_v<float> / 2, 0, 0));
    forearm.setPosition(Point3F(0, 0, 2));
    mesh.applySkin({MatrixF(true), forearm});
    const Point3F moved = mesh.vertexArray.position(0);
    const Point3F joint = mesh.vertexArray.position(1);
    // The tip lies one unit from the joint along the rotated z axis.
    Point3F expected(0, 0, 1);
    forearm.mulV(expected);
    expected += Point3F(0, 0, 2);
    EXPECT_NEAR(moved.x, expected.x, 1e-5f);
    EXPECT_NEAR(moved.y, expected.y, 1e-5f);
    EXPECT_NEAR(moved.z, expected.z, 1e-5f);
    // A quarter turn about x lays that unit along y, in either direction, and leaves the tip at
    // the joint's height of 2.
    EXPECT_NEAR(std::fabs(moved.y), 1.0f, 1e-5f);
    EXPECT_NEAR(moved.z, 2.0f, 1e-5f);
    // Both bones leave the joint where it was, so the blend is 0.5 * 2 + 0.5 * 2 = 2.
    EXPECT_NEAR(joint.z, 2.0f, 1e-5f);
    Box3F box;
    mesh.calcBounds(MatrixF(true), box, -1, nullptr, nullptr);
    // The bounds still reach z = 3 although the bent tip is now at 2: they come from the initial
    // positions, not the skinned ones.
    EXPECT_EQ(box.maxExtents, Point3F(0, 0, 3));
}

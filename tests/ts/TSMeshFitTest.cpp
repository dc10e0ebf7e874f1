/*
 * Checks the chain that turns a shape's geometry into collision meshes. FittedPrimitives computes
 * a box, sphere or capsule around raw points through the convex kit. MeshFit gathers source
 * vertices from a shape, fits plane sets, hulls or primitives to them, and collects the results as
 * records of type, transform and mesh. Some cases replace the kit's results with fixed answers, so
 * that volumes and limits can be worked out by hand. Records own nothing by themselves, so tests
 * that make meshes without adding them to a shape free them explicitly. The last test covers
 * copying a mesh into another shape.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/module.h"
#include "module/moduleTestSupport.h"
#include "shim/convexkit/convexKit.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "support/tsFitShapes.h"
#include "support/tsShapeFixture.h"
#include "ts/tsMesh.h"
#include "ts/tsMeshFit.h"
#include "ts/tsShape.h"
#include "ts/tsShapeConstruct.h"
#include "ts/tsSkinMesh.h"

namespace
{
// Bits 0, 1 and 2 of the index choose the sign of x, y and z, so corner 0 is the lowest, corner 7
// the highest, and corner 5 (binary 101) has +x, -y, +z. The half extents are distances from the
// centre, so a fitted side should be twice as long.
std::vector<Point3F> boxCorners(const Point3F& center, const Point3F& half)
{
    std::vector<Point3F> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(center + Point3F((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                       (i & 4) ? half.z : -half.z));
    return out;
}

void expectIdentity(const MatrixF& m)
{
    EXPECT_TRUE(m.isIdentity());
}
} // namespace

TEST(FittedPrimitives, VolumesOfFreshAndGivenRecords)
{
    FittedPrimitives fresh;
    // A fresh record is a unit box, a sphere of radius 1 and a capsule of radius 1 and height 1.
    // The capsule's volume is a cylinder plus a full sphere: 3.14159 + 4.18879 = 7.33038.
    EXPECT_FLOAT_EQ(fresh.boxVolume(), 1.0f);
    EXPECT_NEAR(fresh.sphereVolume(), 4.18879f, 1e-4f);
    EXPECT_NEAR(fresh.capsuleVolume(), 7.33038f, 1e-4f);
    const struct
    {
        // Height measures only the straight part between the round ends. Height 0 therefore leaves
        // a sphere (radius 2 gives 33.5103), radius 1 with height 3 gives 9.42478 + 4.18879, and
        // radius 0 gives no volume however tall the capsule is.
        float radius, height, volume;
    } capsules[] = {{2, 0, 33.5103f}, {1, 3, 13.6136f}, {0, 5, 0}};
    for (const auto& c : capsules)
    {
        FittedPrimitives p;
        p.capsuleRadius = c.radius;
        p.capsuleHeight = c.height;
        EXPECT_NEAR(p.capsuleVolume(), c.volume, 1e-3f) << c.radius << " " << c.height;
    }
}

TEST(FittedPrimitives, TheKitsBoxMatrixIsTransposedIntoATransform)
{
    ConvexKit::FakeAnswers answers;
    answers.boxSides[0] = 2;
    answers.boxSides[1] = 4;
    answers.boxSides[2] = 8;
    // The kit keeps the translation in elements 12 to 14, while the engine's matrix holds it in 3,
    // 7 and 11. The lone 0.6 at element 1 shows that the rotation part is transposed as well: it
    // must arrive at element 4, leaving element 1 zero.
    answers.boxMatrix[12] = 2;
    answers.boxMatrix[13] = 4;
    answers.boxMatrix[14] = 7;
    answers.boxMatrix[1] = 0.6f;
    ConvexKit::FakeAnswerScope scope(answers);
    FittedPrimitives p;
    // One point is enough because the box comes from the prepared answers, but the count can't be
    // zero, since an empty fit is refused before it changes the record.
    const Point3F one(0, 0, 0);
    p.fitBox(1, &one);
    EXPECT_FLOAT_EQ(p.boxTransform[3], 2.0f);
    EXPECT_FLOAT_EQ(p.boxTransform[7], 4.0f);
    EXPECT_FLOAT_EQ(p.boxTransform[11], 7.0f);
    EXPECT_FLOAT_EQ(p.boxTransform[4], 0.6f);
    EXPECT_FLOAT_EQ(p.boxTransform[1], 0.0f);
    EXPECT_FLOAT_EQ(p.boxVolume(), 64.0f);
    // Only the box changed.
    expectIdentity(p.capsuleTransform);
    EXPECT_FLOAT_EQ(p.sphereRadius, 1.0f);
}

TEST(FittedPrimitives, FitsThroughTheKitHoldTheirPoints)
{
    FittedPrimitives box;
    // Each axis has its own half extent and centre coordinate, so a fit that swapped two axes
    // would fail. The expected sides are 2, 4 and 8, twice the half extents.
    const std::vector<Point3F> corners = boxCorners(Point3F(2, 4, 7), Point3F(1, 2, 4));
    box.fitBox(8, corners.data());
    EXPECT_NEAR(box.boxSize.x, 2.0f, 1e-4f);
    EXPECT_NEAR(box.boxSize.y, 4.0f, 1e-4f);
    EXPECT_NEAR(box.boxSize.z, 8.0f, 1e-4f);
    EXPECT_NEAR(box.boxTransform[3], 2.0f, 1e-4f);
    EXPECT_NEAR(box.boxTransform[7], 4.0f, 1e-4f);
    EXPECT_NEAR(box.boxTransform[11], 7.0f, 1e-4f);

    FittedPrimitives sphere;
    const std::vector<Point3F> cube = boxCorners(Point3F(0, 0, 0), Point3F(1, 1, 1));
    sphere.fitSphere(8, cube.data());
    // The sphere must reach the cube's corners, which lie sqrt(1 + 1 + 1) from the centre, not
    // just its faces at distance 1.
    EXPECT_NEAR(sphere.sphereRadius, std::sqrt(3.0f), 1e-4f);
    // A sphere fit leaves the box and capsule as they were.
    expectIdentity(sphere.boxTransform);
    EXPECT_EQ(sphere.boxSize, Point3F(1, 1, 1));
    expectIdentity(sphere.capsuleTransform);
    EXPECT_FLOAT_EQ(sphere.capsuleRadius, 1.0f);
    EXPECT_FLOAT_EQ(sphere.capsuleHeight, 1.0f);

    // The constant seed makes the cloud repeatable. Its spread is 0.5 in x and y but 3 in z,
    // around z = 2, so a good capsule has to lie along z and away from the origin.
    std::mt19937 random(9);
    std::normal_distribution<float> n(0.0f, 1.0f);
    std::vector<Point3F> points;
    for (int i = 0; i < 200; ++i)
        points.push_back(Point3F(n(random) * 0.5f, n(random) * 0.5f, n(random) * 3.0f + 2.0f));
    FittedPrimitives capsule;
    capsule.fitCapsule(std::uint32_t(points.size()), points.data());
    FittedPrimitives round;
    round.fitSphere(std::uint32_t(points.size()), points.data());
    // The capsule's length runs along the y axis of its own transform, so column 1 gives its
    // direction in the space of the points.
    const Point3F axis = capsule.capsuleTransform.getColumn3F(1);
    const Point3F centre = capsule.capsuleTransform.getPosition();
    // The axis may point either way along z, so only its magnitude counts.
    EXPECT_GT(std::fabs(axis.z), 0.9f) << "along the long spread";
    for (const Point3F& p : points)
    {
        EXPECT_LE(std::sqrt((p - round.sphereCenter).lenSquared()), round.sphereRadius);
        // Clamping the projection to half the height on either side finds the nearest point of the
        // capsule's inner segment. With height 4, a point projecting to 3 is measured from 2, the
        // centre of the round end, and one projecting to 1 is measured from 1.
        const float along =
            std::max(-capsule.capsuleHeight / 2, std::min(capsule.capsuleHeight / 2, mDot(p - centre, axis)));
        // The capsule gets a small relative slack for rounding, whereas the sphere check above is
        // exact.
        EXPECT_LE(std::sqrt((p - (centre + axis * along)).lenSquared()), capsule.capsuleRadius * 1.00001f);
    }
    EXPECT_LT(capsule.capsuleVolume(), round.sphereVolume());
}

TEST(FittedPrimitives, AFitOfNoPointsIsRefusedAndChangesNothing)
{
    // The capture has to exist before the fits run, or their errors would not be recorded. With a
    // count of zero the null pointer is never a source of points: each fit logs its own message
    // and leaves the record at its defaults.
    test::LogCapture log;
    FittedPrimitives p;
    p.fitBox(0, nullptr);
    p.fitSphere(0, nullptr);
    p.fitCapsule(0, nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "FittedPrimitives::fitBox - no points to fit"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "FittedPrimitives::fitSphere - no points to fit"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "FittedPrimitives::fitCapsule - no points to fit"));
    EXPECT_EQ(p.boxSize, Point3F(1, 1, 1));
    EXPECT_FLOAT_EQ(p.sphereRadius, 1.0f);
    EXPECT_FLOAT_EQ(p.capsuleHeight, 1.0f);
}

TEST(MeshFit, ReadyFlagAndFittedMeshRecords)
{
    // The record list and the ready flag work without a shape, so a null one will do as long as
    // nothing is gathered or fitted.
    MeshFit fit(nullptr);
    EXPECT_FALSE(fit.isReady());
    EXPECT_EQ(fit.fittedMeshCount(), 0u);
    EXPECT_EQ(fit.fittedMesh(0), nullptr);
    fit.markReady();
    EXPECT_TRUE(fit.isReady());
    for (std::uint32_t type : {0u, 2u, 3u})
    {
        MeshFit::FittedMesh record;
        record.type = type;
        fit.fittedMeshes.push_back(record);
    }
    ASSERT_EQ(fit.fittedMeshCount(), 3u);
    EXPECT_EQ(fit.fittedMesh(fit.fittedMeshCount() - 1)->type, 3u);
    // The accessor returns a pointer to the stored record, not to a copy, so the write shows up in
    // the list itself. As the records sit in a growable list, such a pointer should not be kept
    // across another push.
    fit.fittedMesh(1)->type = 1;
    EXPECT_EQ(fit.fittedMeshes[1].type, 1u);
    // An index equal to the count is already out of range and yields null, as index 0 did on the
    // empty list.
    EXPECT_EQ(fit.fittedMesh(3), nullptr);
}

TEST(MeshFit, TheUnitShapePathsFollowTheScriptSettings)
{
    test::ScriptEngine engine;
    Module* module = EngineModuleManager::findModule("TSShapeConstructor");
    ASSERT_NE(module, nullptr);
    // The script variables are read only after the module has been initialized. From then on a
    // script assignment changes what the path getters return.
    module->initialize();
    EXPECT_STREQ(MeshFit::getCubeShapePath().c_str(), "core/art/shapes/unit_cube.dts");
    EXPECT_STREQ(Con::getVariableText("$pref::TSShapeConstructor::SphereShapePath"),
                 "core/art/shapes/unit_sphere.dts");
    EXPECT_STREQ(Con::getVariableText("$pref::TSShapeConstructor::CapsuleShapePath"),
                 "core/art/shapes/unit_capsule.dts");
    Con::evaluateText("$pref::TSShapeConstructor::CubeShapePath = \"art/shapes/crate.dts\";");
    EXPECT_STREQ(MeshFit::getCubeShapePath().c_str(), "art/shapes/crate.dts");
    // The path is a static member, so the script's change would carry over into later tests if it
    // were not put back.
    TSShapeConstructor::smCubeShapePath = "core/art/shapes/unit_cube.dts";
    EXPECT_STREQ(MeshFit::getSphereShapePath().c_str(), "core/art/shapes/unit_sphere.dts");
    EXPECT_STREQ(MeshFit::getCapsuleShapePath().c_str(), "core/art/shapes/unit_capsule.dts");
}

namespace
{
// Gives each test a folder of its own holding the unit shape files that the primitives are copied
// from. The engine and the folder are members and so exist before SetUp writes the files.
class MeshFitShapes : public ::testing::Test
{
protected:
    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    std::filesystem::path mRoot = test::freshFolder("meshfit");
    std::unique_ptr<test::UnitShapeFiles> mUnits;

    void SetUp() override
    {
        mUnits = std::make_unique<test::UnitShapeFiles>(mRoot);
        // A fatal failure in SetUp skips the test body, so no test runs without its unit shapes,
        // while TearDown still removes the folder.
        ASSERT_TRUE(mUnits->written());
    }
    void TearDown() override
    {
        // The unit files object goes first, while the folder it was built on still exists.
        mUnits.reset();
        std::filesystem::remove_all(mRoot);
    }
};

// A mesh keeps its positions either in the interleaved vertex array or in a separate list. The
// array is preferred once it is ready, so callers need not know which form a mesh is in.
std::vector<Point3F> meshPositions(const TSMesh& mesh)
{
    std::vector<Point3F> out;
    if (mesh.vertexArray.isReady())
        for (std::uint32_t i = 0; i < mesh.vertexArray.size(); ++i)
            out.push_back(mesh.vertexArray.position(i));
    else
        out = mesh.positions;
    return out;
}

void expectFinite(const TSMesh& mesh, const char* what)
{
    for (const Point3F& p : meshPositions(mesh))
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << what;
}

// Compares the bounds stored in the mesh rather than recomputing them from its vertices, so it
// also checks that whoever built the mesh filled them in.
void expectBounds(const TSMesh& mesh, const Point3F& low, const Point3F& high, float tolerance,
                  const char* what)
{
    EXPECT_NEAR(mesh.bounds.minExtents.x, low.x, tolerance) << what;
    EXPECT_NEAR(mesh.bounds.minExtents.y, low.y, tolerance) << what;
    EXPECT_NEAR(mesh.bounds.minExtents.z, low.z, tolerance) << what;
    EXPECT_NEAR(mesh.bounds.maxExtents.x, high.x, tolerance) << what;
    EXPECT_NEAR(mesh.bounds.maxExtents.y, high.y, tolerance) << what;
    EXPECT_NEAR(mesh.bounds.maxExtents.z, high.z, tolerance) << what;
}

// Exposes the exact bit pattern for comparisons that must not forgive rounding. The copy avoids
// reading a float through an integer pointer, which the language does not allow.
std::uint32_t floatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

/// Frees the meshes of records that never reached a shape.
void freeFitted(MeshFit& fit)
{
    // The records hold plain pointers, so clearing the list alone would leak the meshes. Emptying
    // it afterwards leaves no record pointing at freed memory.
    for (std::uint32_t i = 0; i < fit.fittedMeshCount(); ++i)
        delete fit.fittedMesh(i)->mesh;
    fit.fittedMeshes.clear();
}
} // namespace

TEST_F(MeshFitShapes, GatheringTakesDetailZeroOrOneNamedObjectInShapeSpace)
{
    std::unique_ptr<TSShape> shape = test::makeTwoObjectShape();
    MeshFit fit(shape.get());
    // The upper-case spelling shows that the target's case does not matter. This target takes both
    // objects: two boxes of 8 vertices and 12 triangles give 16 vertices and 2 * 12 * 3 = 72
    // indices.
    fit.gatherSource(String("BOUNDS"));
    ASSERT_TRUE(fit.isReady());
    EXPECT_EQ(fit.sourceVertices.size(), 16u);
    EXPECT_EQ(fit.sourceIndices.size(), 72u);
    float highX = -1e9f;
    for (std::uint32_t i = 0; i < fit.sourceVertices.size(); ++i)
        highX = std::max(highX, fit.sourceVertices[i].x);
    EXPECT_FLOAT_EQ(highX, 2.0f) << "the arm's node moves it";
    // The first box fills indices 0 to 35, so 36 is the second box's first index. Its own value 0
    // is shifted by the 8 vertices already gathered.
    EXPECT_EQ(fit.sourceIndices[36], 8u) << "the second mesh's indices follow the first's vertices";

    // Gathering again replaces the earlier source instead of adding to it: 8 vertices remain, not
    // 24.
    fit.gatherSource(String("arm"));
    ASSERT_TRUE(fit.isReady());
    EXPECT_EQ(fit.sourceVertices.size(), 8u);
    EXPECT_FLOAT_EQ(fit.sourceVertices[0].x, 0.0f);

    for (const char* target : {"nothing", "Shoulder", ""})
    {
        fit.gatherSource(String(target));
        EXPECT_FALSE(fit.isReady()) << target;
        // A target that is not found also clears what the previous gather left behind, so stale
        // vertices can't be fitted by mistake.
        EXPECT_TRUE(fit.sourceVertices.empty()) << target;
    }
    TSShape empty;
    MeshFit none(&empty);
    none.gatherSource(String("bounds"));
    EXPECT_FALSE(none.isReady());
}

TEST_F(MeshFitShapes, StripsAndFansUnrollWithoutDegenerateTriangles)
{
    TSMesh* mesh = test::makeFitMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                                     {0, 1, 2, 2, 3, 4, 0, 1, 2, 3});
    // The strip 0 1 2 2 3 4 yields (0 1 2), two triangles dropped for repeating vertex 2, and (2 3
    // 4). The last is at odd position 3, so it is turned to (3 2 4): dropped triangles still count
    // for the alternation. The fan 0 1 2 3 turns around its first index, giving (0 1 2) and (0 2
    // 3).
    mesh->primitives = {{0, 6, MeshPrimitive::Strip}, {6, 4, MeshPrimitive::Fan}};
    std::unique_ptr<TSShape> shape = test::makeOneMeshShape(mesh);
    MeshFit fit(shape.get());
    fit.gatherSource(String("unit"));
    ASSERT_TRUE(fit.isReady());
    const std::vector<std::uint32_t> got(fit.sourceIndices.address(),
                                         fit.sourceIndices.address() + fit.sourceIndices.size());
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0, 1, 2, 3, 2, 4, 0, 1, 2, 0, 2, 3}));
}

TEST(MeshFit, PlaneNormalsAreTheWrittenDecimals)
{
    // The components are the rounded decimals 0.7071 and 0.5774, not values computed from square
    // roots. The bit comparison would reject a more precise constant, which would shift the fitted
    // planes slightly.
    EXPECT_EQ(floatBits(MeshFit::kDopXNormals[3].y), 0x3F350481u);
    EXPECT_EQ(floatBits(MeshFit::kDopZNormals[3].x), 0x3F350481u);
    EXPECT_EQ(floatBits(MeshFit::kDopCornerNormals[7].z), 0x3F13D07Du);
    EXPECT_EQ(MeshFit::kDopYNormals[0], Point3F(-0.7071f, 0, -0.7071f));
    EXPECT_EQ(MeshFit::kDopCornerNormals[1], Point3F(-0.5774f, -0.5774f, 0.5774f));
    EXPECT_EQ(MeshFit::kDopAxisNormals[5], Point3F(0, 0, 1));
}

// Index 0 gets no suffix. Other indices are written in base 26 with the lowest digit first: 26 is
// 0 + 1 * 26 and gives "AB", 27 gives "BB", and 52 is 0 + 2 * 26 and gives "AC".
TEST(MeshFit, FittedObjectNamesCountInLetters)
{
    const struct
    {
        std::uint32_t type, index;
        const char* name;
    } cases[] = {{MeshFit::Hull, 0, "ColConvex"},    {MeshFit::Hull, 1, "ColConvexB"},
                 {MeshFit::Hull, 2, "ColConvexC"},   {MeshFit::Hull, 25, "ColConvexZ"},
                 {MeshFit::Hull, 26, "ColConvexAB"}, {MeshFit::Hull, 27, "ColConvexBB"},
                 {MeshFit::Hull, 52, "ColConvexAC"}, {MeshFit::Box, 0, "ColBox"},
                 {MeshFit::Sphere, 3, "ColSphereD"}, {MeshFit::Capsule, 0, "ColCapsule"}};
    for (const auto& c : cases)
        EXPECT_STREQ(MeshFit::fittedObjectName(c.type, c.index).c_str(), c.name) << c.index;
}

TEST_F(MeshFitShapes, PlaneSetsWrapTheSourceAndDegenerateOnesStayFinite)
{
    std::unique_ptr<TSShape> shape = test::makeTwoObjectShape();
    MeshFit fit(shape.get());
    fit.gatherSource(String("body"));
    // The result is the largest dot product of the direction with a source vertex. For the cube
    // from -1 to 1 that is a corner with x = y = 1: 0.7071 + 0.7071 = 1.4142.
    EXPECT_FLOAT_EQ(fit.projectMax(Point3F(0.7071f, 0.7071f, 0)), 1.4142f);
    fit.fitDop26();
    fit.fitDop18();
    fit.fitDop10X();
    fit.fitDop10Y();
    fit.fitDop10Z();
    ASSERT_EQ(fit.fittedMeshCount(), 5u);
    for (std::uint32_t i = 0; i < 5; ++i)
    {
        const MeshFit::FittedMesh& record = *fit.fittedMesh(i);
        EXPECT_EQ(record.type, MeshFit::Hull);
        EXPECT_TRUE(record.transform.isIdentity());
        // The tolerance leaves room for plane normals that are rounded to four decimals.
        expectBounds(*record.mesh, Point3F(-1, -1, -1), Point3F(1, 1, 1), 0.01f, "cube");
    }
    freeFitted(fit);
    MeshFit empty(shape.get());
    // A new MeshFit has no vertices until it gathers, even if its shape has some. The maximum then
    // stays at its starting value, the lowest finite float, so callers must check for an empty
    // source.
    EXPECT_EQ(empty.projectMax(Point3F(1, 0, 0)), -3.4028235e38f);

    const struct
    {
        const char* what;
        std::vector<Point3F> points;
    } flat[] = {{"one point", {{1, 2, 3}}},
                {"two points", {{0, 0, 0}, {1, 2, 3}}},
                {"a line", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}},
                {"a plane", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}}};
    for (const auto& c : flat)
    {
        MeshFit degenerate(shape.get());
        // The points go straight into the source list, bypassing the gathering, because no object
        // of the shape is this flat.
        for (const Point3F& p : c.points)
            degenerate.sourceVertices.push_back(p);
        degenerate.fitDop26();
        degenerate.fitBox();
        degenerate.fitBoundingSphere();
        degenerate.fitBestCapsule();
        // Input without volume still gives one record per fit. What must not appear are infinities
        // or NaNs from dividing by a zero extent, in either the mesh or the transform.
        EXPECT_EQ(degenerate.fittedMeshCount(), 4u) << c.what;
        for (std::uint32_t i = 0; i < degenerate.fittedMeshCount(); ++i)
        {
            expectFinite(*degenerate.fittedMesh(i)->mesh, c.what);
            for (int e = 0; e < 16; ++e)
                EXPECT_TRUE(std::isfinite(degenerate.fittedMesh(i)->transform[e])) << c.what;
        }
        freeFitted(degenerate);
    }
}

TEST(MeshFit, HullMeshesTurnTheirTrianglesAndSmoothTheirNormals)
{
    test::ScriptEngine engine;
    TSShape shape;
    MeshFit fit(&shape);
    const float corners[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The corners are packed x, y, z triples and the triangles index triples. The first four
    // triangles close a tetrahedron; the fifth names vertex 9 of only 4 and must be dropped rather
    // than read past the end.
    const std::uint32_t triangles[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3, 0, 1, 9};
    std::unique_ptr<TSMesh> mesh(fit.buildHullMesh(corners, 4, triangles, 5));
    // The mesh points at the shape's own layout instead of holding a copy, so the shape has to
    // outlive it. It does, being declared first.
    EXPECT_EQ(mesh->vertexLayout, &shape.vertexLayout);
    EXPECT_EQ(mesh->vertexSize, shape.vertexSize);
    EXPECT_EQ(mesh->frameCount, 1);
    EXPECT_EQ(mesh->matFrameCount, 1);
    EXPECT_EQ(mesh->frameVertexCount, 4);
    EXPECT_EQ(mesh->vertexCount, 4u);
    // Each triangle has its last two corners exchanged, which reverses its winding: (0 2 1)
    // becomes (0 1 2) and (1 2 3) becomes (1 3 2).
    EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2}))
        << "turned, and the triangle past the vertices left out";
    ASSERT_EQ(mesh->primitives.size(), 1u);
    EXPECT_EQ(mesh->primitives[0], (MeshPrimitive{0, 12, 0x30000000u}));
    ASSERT_EQ(mesh->normals.size(), 4u);
    for (const Point3F& n : mesh->normals)
        EXPECT_NEAR(std::sqrt(n.lenSquared()), 1.0f, 1e-5f);
    // The corner at the origin sees three faces pointing away along the axes.
    EXPECT_NEAR(mesh->normals[0].x, -0.57735f, 1e-4f);
    EXPECT_EQ(mesh->texCoords, std::vector<Point2F>(4, Point2F(0, 0)));
    EXPECT_EQ(mesh->tangents.size(), 4u);
    EXPECT_TRUE(mesh->packedNormals.empty());
}

TEST_F(MeshFitShapes, PrimitivesAreScaledCopiesOfTheUnitShapes)
{
    TSShape shape;
    MeshFit fit(&shape);
    MatrixF moved(true);
    moved.setPosition(Point3F(4, 5, 6));
    // The size means full sides, so 1, 2, 3 gives bounds of plus and minus 0.5, 1 and 1.5. The
    // placement stays in the record's transform: the mesh itself remains centred on the origin,
    // although the box is moved to (4, 5, 6).
    fit.pushBox(Point3F(1, 2, 3), moved);
    fit.pushSphere(2.0f, Point3F(1, 2, 3));
    fit.pushCapsule(2.0f, 5.0f, MatrixF(true));
    fit.pushCapsule(2.0f, 0.0f, MatrixF(true));
    fit.pushCapsule(2.0f, -3.0f, MatrixF(true));
    fit.pushCapsule(0.0f, 4.0f, MatrixF(true));
    ASSERT_EQ(fit.fittedMeshCount(), 6u);
    const struct
    {
        std::uint32_t type;
        Point3F low, high;
    } expected[] = {
        {MeshFit::Box, {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}}, {MeshFit::Sphere, {-2, -2, -2}, {2, 2, 2}},
        {MeshFit::Capsule, {-2, -4.5f, -2}, {2, 4.5f, 2}},   {MeshFit::Capsule, {-2, -2, -2}, {2, 2, 2}},
        {MeshFit::Capsule, {-2, -2, -2}, {2, 2, 2}},         {MeshFit::Capsule, {0, -2, 0}, {0, 2, 0}}};
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        const MeshFit::FittedMesh& record = *fit.fittedMesh(i);
        EXPECT_EQ(record.type, expected[i].type) << i;
        expectBounds(*record.mesh, expected[i].low, expected[i].high, 1e-4f, "primitive");
        expectFinite(*record.mesh, "primitive");
        EXPECT_EQ(record.mesh->vertexLayout, &shape.vertexLayout);
    }
    EXPECT_EQ(fit.fittedMesh(0)->transform.getPosition(), Point3F(4, 5, 6));
    EXPECT_EQ(fit.fittedMesh(1)->transform.getPosition(), Point3F(1, 2, 3));
    // Clearing the records first lets the zero count below prove that a failed load adds nothing.
    freeFitted(fit);

    // The path is looked up at each push, so the change takes effect even though an earlier sphere
    // was already made from the old file.
    TSShapeConstructor::smSphereShapePath = "c:/nowhere/unit_sphere.dts";
    test::LogCapture log;
    fit.pushSphere(1.0f, Point3F(0, 0, 0));
    EXPECT_EQ(fit.fittedMeshCount(), 0u);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "TSShape::createMesh: Could not load source mesh from c:/nowhere/unit_sphere.dts"));
}

TEST_F(MeshFitShapes, HullsBecomeTheClosestPrimitiveUnderItsLimit)
{
    std::unique_ptr<TSShape> shape = test::makeTwoObjectShape();
    // Runs a whole fit with the given limits, in percent, and returns the type shared by all
    // pieces. The values 99 for no pieces and 98 for mixed pieces differ from the types expected
    // below, so either one fails the comparison.
    const auto typesOf = [&](float box, float sphere, float capsule)
    {
        MeshFit fit(shape.get());
        fit.gatherSource(String("body"));
        fit.fitHulls(4, 30, 30, 32, box, sphere, capsule);
        // The kit may cut even a box in pieces: each piece is one kind.
        std::uint32_t kind = fit.fittedMeshCount() ? fit.fittedMesh(0)->type : 99;
        for (std::uint32_t i = 1; i < fit.fittedMeshCount(); ++i)
            if (fit.fittedMesh(i)->type != kind)
                kind = 98;
        freeFitted(fit);
        return kind;
    };
    // No limit keeps the hulls. A hull fills less than all of any primitive
    // around it, so a limit above 100% always takes that primitive.
    EXPECT_EQ(typesOf(0, 0, 0), std::uint32_t(MeshFit::Hull));
    EXPECT_EQ(typesOf(101, 0, 0), std::uint32_t(MeshFit::Box));
    EXPECT_EQ(typesOf(0, 101, 0), std::uint32_t(MeshFit::Sphere));
    EXPECT_EQ(typesOf(0, 0, 101), std::uint32_t(MeshFit::Capsule));

    // Kit answers: the box and the sphere enclose the same volume.
    ConvexKit::FakeAnswers answers;
    answers.sphereRadius = 1.0f;
    answers.boxSides[2] = FittedPrimitives().sphereVolume();
    // A hull of volume 2 inside a primitive of 4.18879 leaves 52.3% of it empty. A limit of 60
    // accepts that and a limit of 40 refuses it. When box and sphere both qualify with equal
    // volumes, the box wins.
    answers.meshVolume = 2.0f;
    answers.capsuleRadius = 0.0f;
    ConvexKit::FakeAnswerScope scope(answers);
    EXPECT_EQ(typesOf(60, 60, 0), std::uint32_t(MeshFit::Box));
    EXPECT_EQ(typesOf(40, 60, 0), std::uint32_t(MeshFit::Sphere));
    EXPECT_EQ(typesOf(40, 40, 0), std::uint32_t(MeshFit::Hull));
    // A capsule without volume never matches.
    EXPECT_EQ(typesOf(0, 0, 99), std::uint32_t(MeshFit::Hull));
}

TEST_F(MeshFitShapes, ACapsuleIsWeighedAtTwiceItsVolume)
{
    std::unique_ptr<TSShape> shape = test::makeTwoObjectShape();
    // A capsule of radius 1 and height 1 holds 7.33; weighed as 14.66, a
    // hull of 5 leaves 65.9% of it empty (31.8% of the true volume).
    ConvexKit::FakeAnswers answers;
    answers.capsuleRadius = 1.0f;
    answers.capsuleHeight = 1.0f;
    answers.meshVolume = 5.0f;
    ConvexKit::FakeAnswerScope scope(answers);
    // {capsule limit, every piece a capsule}
    const std::pair<float, bool> cases[] = {{50.0f, false}, {65.0f, false}, {66.0f, true}};
    for (const auto& [limit, capsules] : cases)
    {
        MeshFit fit(shape.get());
        fit.gatherSource(String("body"));
        fit.fitHulls(4, 30, 30, 32, 0, 0, limit);
        // Without this check a fit that produced nothing would skip the loop and pass unnoticed.
        ASSERT_GT(fit.fittedMeshCount(), 0u);
        for (std::uint32_t i = 0; i < fit.fittedMeshCount(); ++i)
            EXPECT_EQ(fit.fittedMesh(i)->type, std::uint32_t(capsules ? MeshFit::Capsule : MeshFit::Hull))
                << limit;
        freeFitted(fit);
    }
}

TEST(MeshFit, CopiedMeshesBindToTheirNewShape)
{
    test::ScriptEngine engine;
    std::unique_ptr<TSShape> source = test::makeSampleShape();
    TSShape target;
    target.vertexSize = 64;

    // Copying no mesh still returns an empty mesh bound to the target's layout, which the caller
    // owns like any other copy.
    std::unique_ptr<TSMesh> empty(target.copyMesh(nullptr));
    EXPECT_EQ(empty->vertexLayout, &target.vertexLayout);
    EXPECT_TRUE(empty->indices.empty());

    // A mesh of separate arrays comes out interleaved at the target's size.
    TSMesh* box = test::makeFitBox(Point3F(-1, -2, -3), Point3F(1, 2, 3));
    // The extra flag makes the comparison of flags below meaningful, as it shows that more than
    // the mesh type is carried over.
    box->typeAndFlags |= TSMesh::Billboard;
    std::unique_ptr<TSMesh> plain(box);
    std::unique_ptr<TSMesh> copy(target.copyMesh(plain.get()));
    EXPECT_EQ(dynamic_cast<TSSkinMesh*>(copy.get()), nullptr);
    EXPECT_TRUE(copy->vertexArray.isReady());
    EXPECT_EQ(copy->vertexArray.stride(), 64u);
    EXPECT_EQ(copy->vertexCount, 8u);
    EXPECT_EQ(copy->typeAndFlags, plain->typeAndFlags);
    EXPECT_EQ(copy->indices, plain->indices);
    EXPECT_EQ(copy->primitives, plain->primitives);
    EXPECT_EQ(copy->vertexArray.position(7), Point3F(1, 2, 3));
    expectBounds(*copy, Point3F(-1, -2, -3), Point3F(1, 2, 3), 0.0f, "copy");

    // An interleaved one is copied record by record into the wider records.
    std::unique_ptr<TSMesh> again(target.copyMesh(copy.get()));
    EXPECT_EQ(again->vertexArray.position(7), Point3F(1, 2, 3));
    EXPECT_EQ(again->vertexArray.normal(7), copy->vertexArray.normal(7));

    // A skin keeps its weights, bones and initial data.
    const TSMesh* skinSource = nullptr;
    // The shape's mesh list may contain null entries, so each pointer is tested before its type is
    // asked for.
    for (TSMesh* mesh : source->meshes)
        if (mesh && mesh->getMeshType() == TSMesh::SkinMeshType)
            skinSource = mesh;
    ASSERT_NE(skinSource, nullptr);
    std::unique_ptr<TSMesh> skinCopy(target.copyMesh(skinSource));
    const auto* skin = dynamic_cast<const TSSkinMesh*>(skinCopy.get());
    const auto* original = dynamic_cast<const TSSkinMesh*>(skinSource);
    // The dynamic type has to survive the copy. A plain mesh made from a skin would lose the
    // weights and bones compared below.
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->weights, original->weights);
    EXPECT_EQ(skin->boneIndices, original->boneIndices);
    EXPECT_EQ(skin->vertexIndices, original->vertexIndices);
    EXPECT_EQ(skin->batchData.nodeIndices, original->batchData.nodeIndices);
    EXPECT_EQ(skin->batchData.initialPositions, original->batchData.initialPositions);
    EXPECT_EQ(skin->batchData.initialTransforms.size(), 2u);
}

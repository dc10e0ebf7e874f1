#include "support/tsFitShapes.h"

#include <cmath>
#include <numbers>

#include "math/mQuat.h"
#include "support/tsShapeFixture.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsMeshFit.h"
#include "ts/tsShape.h"
#include "ts/tsShapeConstruct.h"

#include <cstdio>

namespace test
{
namespace
{
/// Rings of a sphere of radius 1 from the top pole to the bottom one;
/// a capsule's upper rings move up by 0.5 and its lower ones down, with
/// the equator once in each half.
TSMesh* makeRound(bool capsule)
{
    constexpr int kSlices = 12, kRings = 8;
    std::vector<Point3F> points;
    std::vector<std::vector<std::uint32_t>> rings;
    points.push_back(Point3F(0, capsule ? 1.5f : 1.0f, 0));
    for (int r = 1; r < kRings; ++r)
    {
        const float phi = std::numbers::pi_v<float> * float(r) / float(kRings);
        const bool equator = 2 * r == kRings;
        for (int copy = 0; copy < ((capsule && equator) ? 2 : 1); ++copy)
        {
            float offset = 0.0f;
            if (capsule)
                offset = (r * 2 < kRings || (equator && copy == 0)) ? 0.5f : -0.5f;
            std::vector<std::uint32_t> ring;
            for (int s = 0; s < kSlices; ++s)
            {
                const float theta = 2.0f * std::numbers::pi_v<float> * float(s) / float(kSlices);
                const float y = equator ? 0.0f : std::cos(phi);
                ring.push_back(std::uint32_t(points.size()));
                points.push_back(
                    Point3F(std::sin(phi) * std::cos(theta), y + offset, std::sin(phi) * std::sin(theta)));
            }
            rings.push_back(ring);
        }
    }
    const std::uint32_t bottom = std::uint32_t(points.size());
    points.push_back(Point3F(0, capsule ? -1.5f : -1.0f, 0));
    std::vector<std::uint32_t> triangles;
    for (int s = 0; s < kSlices; ++s)
    {
        const int t = (s + 1) % kSlices;
        triangles.insert(triangles.end(), {0, rings.front()[std::size_t(t)], rings.front()[std::size_t(s)]});
        triangles.insert(triangles.end(),
                         {bottom, rings.back()[std::size_t(s)], rings.back()[std::size_t(t)]});
        for (std::size_t r = 0; r + 1 < rings.size(); ++r)
        {
            const std::uint32_t a = rings[r][std::size_t(s)], b = rings[r][std::size_t(t)];
            const std::uint32_t c = rings[r + 1][std::size_t(s)], d = rings[r + 1][std::size_t(t)];
            triangles.insert(triangles.end(), {a, b, d, a, d, c});
        }
    }
    return makeFitMesh(points, triangles);
}

bool writeFitShape(TSMesh* mesh, const std::filesystem::path& path)
{
    std::unique_ptr<TSShape> shape = makeOneMeshShape(mesh);
    const std::vector<std::uint8_t> bytes = writeShapeBytes(*shape);
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file)
        return false;
    const bool ok = !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}
} // namespace

TSMesh* makeFitMesh(const std::vector<Point3F>& points, const std::vector<std::uint32_t>& triangles)
{
    auto* mesh = new TSMesh;
    for (const Point3F& p : points)
    {
        mesh->positions.push_back(p);
        Point3F n = p;
        n.normalize();
        mesh->normals.push_back(n);
        mesh->texCoords.push_back(Point2F(0.0f, 0.0f));
    }
    mesh->indices = triangles;
    mesh->primitives.push_back({0, std::int32_t(triangles.size()), MeshPrimitive::Triangles});
    mesh->frameVertexCount = std::int32_t(points.size());
    mesh->frameCount = 1;
    mesh->matFrameCount = 1;
    mesh->buildTangents(mesh->positions, mesh->normals);
    mesh->updateBounds();
    return mesh;
}

TSMesh* makeFitBox(const Point3F& low, const Point3F& high)
{
    std::vector<Point3F> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(
            Point3F((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z));
    return makeFitMesh(corners, {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3});
}

std::unique_ptr<TSShape> makeOneMeshShape(TSMesh* mesh)
{
    auto shape = std::make_unique<TSShape>();
    shape->materialList = std::make_unique<TSMaterialList>();
    shape->materialList->push_back("unit", TSMaterialList::S_Wrap | TSMaterialList::T_Wrap);
    shape->insertMesh(mesh, String("unit2"));
    shape->rebuildTables();
    return shape;
}

UnitShapeFiles::UnitShapeFiles(const std::filesystem::path& folder)
    : mCube(TSShapeConstructor::smCubeShapePath), mSphere(TSShapeConstructor::smSphereShapePath),
      mCapsule(TSShapeConstructor::smCapsuleShapePath)
{
    std::filesystem::create_directories(folder);
    mWritten = writeFitShape(makeFitBox(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)),
                             folder / "unit_cube.dts") &&
               writeFitShape(makeRound(false), folder / "unit_sphere.dts") &&
               writeFitShape(makeRound(true), folder / "unit_capsule.dts");
    const auto path = [&](const char* name) { return String(("c:" + (folder / name).string()).c_str()); };
    TSShapeConstructor::smCubeShapePath = path("unit_cube.dts");
    TSShapeConstructor::smSphereShapePath = path("unit_sphere.dts");
    TSShapeConstructor::smCapsuleShapePath = path("unit_capsule.dts");
}

UnitShapeFiles::~UnitShapeFiles()
{
    TSShapeConstructor::smCubeShapePath = mCube;
    TSShapeConstructor::smSphereShapePath = mSphere;
    TSShapeConstructor::smCapsuleShapePath = mCapsule;
}

std::unique_ptr<TSShape> makeTwoObjectShape()
{
    auto shape = std::make_unique<TSShape>();
    shape->materialList = std::make_unique<TSMaterialList>();
    shape->materialList->push_back("unit", TSMaterialList::S_Wrap | TSMaterialList::T_Wrap);
    shape->addNode(String("Shoulder"), String(), Point3F(1, 0, 0), QuaternionF(0, 0, 0, 1));
    shape->insertMesh(makeFitBox(Point3F(-1, -1, -1), Point3F(1, 1, 1)), String("body2"));
    shape->insertMesh(makeFitBox(Point3F(-1, -0.5f, -0.5f), Point3F(1, 0.5f, 0.5f)), String("arm2"));
    // New objects take the first node: only the arm hangs from it.
    shape->setObjectNode(String("body"), String());
    shape->setObjectNode(String("arm"), String("Shoulder"));
    shape->rebuildTables();
    return shape;
}
} // namespace test

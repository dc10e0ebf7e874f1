/*
 * Builds small shapes in memory for the fitting tests and points the fitter at copies of the unit
 * shape files. makeFitMesh turns points and triangles into a mesh, and makeFitBox feeds it eight
 * corners. The shape makers insert such meshes under a material list and call rebuildTables last.
 * UnitShapeFiles swaps the paths MeshFit holds for as long as it lives, so instances that overlap
 * must end in reverse order.
 */
#include "support/tsFitShapes.h"

#include "math/mQuat.h"
#include "support/testPaths.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsMeshFit.h"
#include "ts/tsShape.h"

namespace test
{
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
    // The count is in indices, not triangles: the 12 triangles of a box give 36.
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
    // Bit 0 of i picks x, bit 1 picks y and bit 2 picks z, so corner 5 (binary 101) is (high.x,
    // low.y, high.z). The triangle list below depends on this numbering.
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

std::filesystem::path builtUnitShapeFile(const char* name)
{
    return std::filesystem::path(builtGameFolder()) / "core/art/shapes" / name;
}

UnitShapeFiles::UnitShapeFiles(const std::filesystem::path& folder)
    : mCube(MeshFit::getCubeShapePath()), mSphere(MeshFit::getSphereShapePath()),
      mCapsule(MeshFit::getCapsuleShapePath())
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    mWritten = true;
    // The copy stands left of && so that it runs even after an earlier one failed; one failure
    // still leaves mWritten false to the end.
    for (const char* name : {"unit_cube.dts", "unit_sphere.dts", "unit_capsule.dts"})
        mWritten = std::filesystem::copy_file(builtUnitShapeFile(name), folder / name,
                                              std::filesystem::copy_options::overwrite_existing, error) &&
                   mWritten;
    const auto path = [&](const char* name) { return String(("c:" + (folder / name).string()).c_str()); };
    MeshFit::setUnitShapePaths(path("unit_cube.dts"), path("unit_sphere.dts"), path("unit_capsule.dts"));
}

UnitShapeFiles::~UnitShapeFiles()
{
    MeshFit::setUnitShapePaths(mCube, mSphere, mCapsule);
}

std::unique_ptr<TSShape> makeTwoObjectShape()
{
    auto shape = std::make_unique<TSShape>();
    shape->materialList = std::make_unique<TSMaterialList>();
    shape->materialList->push_back("unit", TSMaterialList::S_Wrap | TSMaterialList::T_Wrap);
    shape->addNode(String("Shoulder"), String(), Point3F(1, 0, 0), QuaternionF(0, 0, 0, 1));
    shape->insertMesh(makeFitBox(Point3F(-1, -1, -1), Point3F(1, 1, 1)), String("body2"));
    // The box is given in the node's space: x from -1 to 1, moved by Shoulder's 1, spans 0 to 2 in
    // the shape.
    shape->insertMesh(makeFitBox(Point3F(-1, -0.5f, -0.5f), Point3F(1, 0.5f, 0.5f)), String("arm2"));
    // New objects take the first node: only the arm hangs from it.
    shape->setObjectNode(String("body"), String());
    shape->setObjectNode(String("arm"), String("Shoulder"));
    shape->rebuildTables();
    return shape;
}
} // namespace test

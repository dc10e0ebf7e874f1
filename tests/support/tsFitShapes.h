// Shapes the collision fitting tests work on: meshes from points and
// triangles, the three unit shapes the build ships in the game folder (edge
// 1, radius 1, radius 1 with cap centres at y = +-0.5) for the fitter to
// load, and a target shape whose first detail level holds two objects.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/util/str.h"
#include "math/mPoint3.h"

class TSMesh;
class TSShape;

namespace test
{
/// A one-frame triangle-list mesh (material 0, unit normals from the origin).
TSMesh* makeFitMesh(const std::vector<Point3F>& points, const std::vector<std::uint32_t>& triangles);
/// Corners and the 12 triangles of the axis-aligned box from low to high.
TSMesh* makeFitBox(const Point3F& low, const Point3F& high);
/// The built game folder's files of the three unit shapes.
std::filesystem::path builtUnitShapeFile(const char* name);

/// A shape holding the one mesh as object "unit" of detail "detail2".
std::unique_ptr<TSShape> makeOneMeshShape(TSMesh* mesh);

/// The built game folder's unit_cube.dts, unit_sphere.dts and
/// unit_capsule.dts (under core/art/shapes), copied into folder; the
/// fitter's unit shape settings point at the copies for its lifetime.
class UnitShapeFiles
{
public:
    explicit UnitShapeFiles(const std::filesystem::path& folder);
    ~UnitShapeFiles();
    UnitShapeFiles(const UnitShapeFiles&) = delete;
    UnitShapeFiles& operator=(const UnitShapeFiles&) = delete;
    bool written() const { return mWritten; }

private:
    String mCube, mSphere, mCapsule;
    bool mWritten = false;
};

/// Detail 0 ("detail2") holds object "body", the box (-1,-1,-1)-(1,1,1), and
/// object "arm", the box (0,-0.5,-0.5)-(2,0.5,0.5) on node "Shoulder" at (1, 0, 0).
std::unique_ptr<TSShape> makeTwoObjectShape();
} // namespace test

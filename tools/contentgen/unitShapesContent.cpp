// The unit shapes the collision fitter copies its boxes, spheres and
// capsules from: a cube of edge 1, a sphere of radius 1 and a capsule of
// radius 1 along y with its cap centres at y = +-0.5, all centred on the
// origin. Each holds one mesh, object "unit".
#include <cmath>
#include <numbers>

#include "contentParts.h"
#include "shapeBuilder.h"

namespace contentgen
{
namespace
{
/// The cube's eight corners, corner i at +0.5 along the axes of its bits
/// (x 1, y 2, z 4), and its twelve triangles.
void cubeGeometry(MeshGeometry& geometry)
{
    std::vector<Point3F> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(Point3F((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    geometry.triangles(corners, {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3});
}

/// Rings of a sphere of radius 1 from the top pole to the bottom one; a
/// capsule's upper rings move up by 0.5 and its lower ones down, with the
/// equator once in each half.
void roundGeometry(MeshGeometry& geometry, bool capsule)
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
    std::vector<std::uint32_t> indices;
    for (int s = 0; s < kSlices; ++s)
    {
        const int t = (s + 1) % kSlices;
        indices.insert(indices.end(), {0, rings.front()[std::size_t(t)], rings.front()[std::size_t(s)]});
        indices.insert(indices.end(), {bottom, rings.back()[std::size_t(s)], rings.back()[std::size_t(t)]});
        for (std::size_t r = 0; r + 1 < rings.size(); ++r)
        {
            const std::uint32_t a = rings[r][std::size_t(s)], b = rings[r][std::size_t(t)];
            const std::uint32_t c = rings[r + 1][std::size_t(s)], d = rings[r + 1][std::size_t(t)];
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    }
    geometry.triangles(points, indices);
}

void makeUnitShape(ContentOutput& out, const std::string& relative, const MeshGeometry& geometry)
{
    ShapeBuilder shape(false);
    const std::int32_t root = shape.node("Root", -1, Point3F(0, 0, 0));
    shape.object("unit", root, geometry.rigid(shape.material("unit")));
    shape.write(out, relative);
}
} // namespace

void makeUnitShapes(ContentOutput& out)
{
    MeshGeometry cube, sphere, capsule;
    cubeGeometry(cube);
    roundGeometry(sphere, false);
    roundGeometry(capsule, true);
    makeUnitShape(out, "core/art/shapes/unit_cube.dts", cube);
    makeUnitShape(out, "core/art/shapes/unit_sphere.dts", sphere);
    makeUnitShape(out, "core/art/shapes/unit_capsule.dts", capsule);
}
} // namespace contentgen
